// The settings dialog on the real program: number edits with Enter and Esc,
// options applied at once and changed only by a choice, the language list with flags, the folder pickers
// and Save.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "Choice_Gestures.h"
#include "Global_Param.h"
#include "INI_Parametry.h"
#include "KRV_Program.h"
#include "Prevodni_Funkce.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"

namespace {

// Decoded the way the program reads it, so contains() checks match the text the program wrote.
QString Ini(const TProgram_Folder& f) { return f.Read_Text(QStringLiteral("Parameters.ini")); }

// The tests read a yellow base colour as a value that is typed but not yet confirmed.
bool Yellow(QLineEdit* e) { return e->palette().color(QPalette::Base) == QColor(Qt::yellow); }

// A plain 18 x 14 picture is enough, because the list test only checks whether an item has an
// icon.
void Png(const QString& path, QColor c) {
  QImage img(18, 14, QImage::Format_ARGB32);
  img.fill(c);
  img.save(path, "PNG");
}

}  // namespace

class tst_Global_Param : public QObject {
  Q_OBJECT

 private slots:
  // Every file is written before TProgram is made, so start-up reads these languages, flags and
  // settings.
  void init() {
    folder_ = std::make_unique<TProgram_Folder>();
    folder_->Write(QStringLiteral("Language/English.lang"), "");
    folder_->Write(QStringLiteral("Language/Czech.lang"), "04_050=Nastaven\xC3\xAD\r\n");
    folder_->Write(QStringLiteral("Language/Deutsch.lang"), "");
    Png(folder_->Path(QStringLiteral("Language/English.png")), Qt::blue);
    // Lower-case name with an upper-case extension: language_list_with_flags expects Czech (index
    // 0) to get this icon all the same.
    Png(folder_->Path(QStringLiteral("Language/czech.PNG")), Qt::red);  // case differs from its language
    // Only Comm_TimeOut is given; the test expecting "1 000" shows it was read, while 200 and 100
    // for the other edits come from elsewhere.
    folder_->Write(QStringLiteral("Parameters.ini"), "[Communication]\r\nComm_TimeOut=1000\r\n");
    // Made before the program, so message boxes shown during start-up are already answered and
    // recorded in boxes_.
    runner_ = std::make_unique<TDefault_Runner>(boxes_);
    p_ = std::make_unique<TProgram>();
    p_->Form1->show();
    QCOMPARE(p_->Form_Show({}), int(Exit_Running));
    d_ = p_->Form_Global_Param;
  }
  // Reverse of the order of creation: the program goes before the runner that answers its boxes
  // and the folder it works in. The recorded boxes are cleared so each test counts from zero.
  void cleanup() {
    p_.reset();
    runner_.reset();
    folder_.reset();
    boxes_.boxes.clear();
  }

  void opens_with_the_settings();
  void unconfirmed_value_is_not_saved();
  void enter_confirms_and_save_writes();
  void invalid_value_keeps_the_edit_yellow_and_esc_restores();
  void enter_and_esc_never_close_the_dialog();
  void reopening_drops_unconfirmed_values();
  void options_apply_at_once_and_reach_the_file_on_save();
  void only_a_choice_changes_the_csv_encoding_and_the_decimals();
  void language_list_with_flags();
  void language_kept_when_not_in_the_list();
  void folder_buttons();
  void screenshot();

 private:
  std::unique_ptr<TProgram_Folder> folder_;
  TBox_Recorder boxes_;
  std::unique_ptr<TDefault_Runner> runner_;
  std::unique_ptr<TProgram> p_;
  TForm_Global_Param* d_ = nullptr;
};

void tst_Global_Param::opens_with_the_settings() {
  d_->show();
  QCOMPARE(d_->Edit_Scan_TimeOut->text(), QStringLiteral("200"));
  // Thousands are shown with a space separator.
  QCOMPARE(d_->Edit_Comm_TimeOut->text(), QStringLiteral("1 000"));
  QCOMPARE(d_->Edit_Monitor_Time->text(), QStringLiteral("100"));
  QVERIFY(d_->CheckBox_Hide_Invalid_Net_Adapters->isChecked());
  QCOMPARE(d_->SpinEdit_Desetin_Real_Hodnot->value(), 4);
  QCOMPARE(d_->Folder_Edits[0]->text(), Program_Folder());
  QCOMPARE(d_->ComboBoxEx_Jazyky->currentText(), QStringLiteral("English"));
  QCOMPARE(d_->windowTitle(), QStringLiteral("Global Parameters"));
  // Every record has the same range of 10 to 10000, the bounds the error messages below quote.
  for (const auto& r : d_->Records) {
    QCOMPARE(r.minimum, 10);
    QCOMPARE(r.maximum, 10000);
  }
}

// 50 lies within the range, so the only reason it is not saved is that Enter never confirmed it.
void tst_Global_Param::unconfirmed_value_is_not_saved() {
  d_->show();
  d_->Edit_Scan_TimeOut->clear();
  QTest::keyClicks(d_->Edit_Scan_TimeOut, QStringLiteral("50"));
  QVERIFY(Yellow(d_->Edit_Scan_TimeOut));
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  QCOMPARE(int(Global_Parameters().Scan_TimeOut), 200);
  QVERIFY(Ini(*folder_).contains(QStringLiteral("Scan_TimeOut=200")));
}

void tst_Global_Param::enter_confirms_and_save_writes() {
  d_->show();
  d_->Edit_Scan_TimeOut->clear();
  QTest::keyClicks(d_->Edit_Scan_TimeOut, QStringLiteral("5000"));
  QTest::keyClick(d_->Edit_Scan_TimeOut, Qt::Key_Return);
  QVERIFY(!Yellow(d_->Edit_Scan_TimeOut));
  QCOMPARE(d_->Edit_Scan_TimeOut->text(), QStringLiteral("5 000"));
  QCOMPARE(d_->Records[0].value, 5000);
  // Enter stores the value in the record (Records[0]); only Save copies it into Global_Parameters
  // and the file.
  QCOMPARE(int(Global_Parameters().Scan_TimeOut), 200);  // only Save takes it
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  QCOMPARE(int(Global_Parameters().Scan_TimeOut), 5000);
  QVERIFY(Ini(*folder_).contains(QStringLiteral("Scan_TimeOut=5000")));
  QVERIFY(d_->isVisible());  // Save keeps the dialog open
}

void tst_Global_Param::invalid_value_keeps_the_edit_yellow_and_esc_restores() {
  d_->show();
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {{"5", "'5' is over range (10 .. 10000)."}, {"10001", "'10001' is over range (10 .. 10000)."},
               {"abc", "'abc' is not valid value."}};
  // Below the range, above it, and not a number. Each time, Enter shows exactly one box, the typed
  // text stays and the edit stays yellow, and Records[2] keeps 100.
  for (const auto& c : cases) {
    boxes_.boxes.clear();
    d_->Edit_Monitor_Time->clear();
    QTest::keyClicks(d_->Edit_Monitor_Time, QLatin1String(c.typed));
    QTest::keyClick(d_->Edit_Monitor_Time, Qt::Key_Enter);
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    // Every case is checked on the first five characters of its message; only the two numeric
    // cases are compared in full below.
    QVERIFY2(boxes_.boxes[0].text.startsWith(QLatin1String(c.message).left(5)), qPrintable(boxes_.boxes[0].text));
    if (QLatin1String(c.typed) != QLatin1String("abc")) QCOMPARE(boxes_.boxes[0].text, QLatin1String(c.message));
    QVERIFY(Yellow(d_->Edit_Monitor_Time));
    QCOMPARE(d_->Edit_Monitor_Time->text(), QLatin1String(c.typed));
    QCOMPARE(d_->Records[2].value, 100);
  }
  // Esc brings back the last confirmed value, 100, and clears the yellow.
  QTest::keyClick(d_->Edit_Monitor_Time, Qt::Key_Escape);
  QCOMPARE(d_->Edit_Monitor_Time->text(), QStringLiteral("100"));
  QVERIFY(!Yellow(d_->Edit_Monitor_Time));
}

void tst_Global_Param::enter_and_esc_never_close_the_dialog() {
  // open() shows it as a dialog, which on its own would close on Esc or on Enter at a default
  // button; the visibility checks show that neither key closes it.
  d_->open();
  QTest::keyClick(d_->Edit_Comm_TimeOut, Qt::Key_Escape);
  QVERIFY(d_->isVisible());
  QTest::keyClick(d_->Edit_Comm_TimeOut, Qt::Key_Return);
  QVERIFY(d_->isVisible());
  QCOMPARE(d_->result(), 0);
  d_->close();
}

void tst_Global_Param::reopening_drops_unconfirmed_values() {
  d_->show();
  d_->Edit_Comm_TimeOut->clear();
  QTest::keyClicks(d_->Edit_Comm_TimeOut, QStringLiteral("77"));
  d_->close();
  d_->show();
  QCOMPARE(d_->Edit_Comm_TimeOut->text(), QStringLiteral("1 000"));
  QVERIFY(!Yellow(d_->Edit_Comm_TimeOut));
  // A value confirmed but not saved is dropped too.
  QTest::keyClicks(d_->Edit_Comm_TimeOut, QStringLiteral("0"));
  QTest::keyClick(d_->Edit_Comm_TimeOut, Qt::Key_Return);
  d_->close();
  d_->show();
  QCOMPARE(d_->Edit_Comm_TimeOut->text(), QStringLiteral("1 000"));
}

void tst_Global_Param::options_apply_at_once_and_reach_the_file_on_save() {
  d_->show();
  QVERIFY(!Global_Parameters().Swap_Scan_IP);
  // Each option reaches Global_Parameters on the click itself; Hide_Invalid_Adapters starts
  // checked, so its click clears it.
  d_->CheckBox_Swap_Scan_IP->click();
  QVERIFY(Global_Parameters().Swap_Scan_IP);
  d_->CheckBox_Hide_Invalid_Net_Adapters->click();
  QVERIFY(!Global_Parameters().Hide_Invalid_Adapters);
  d_->CheckBox_Past_Inupt_Param_Mode->click();
  QVERIFY(Global_Parameters().Fast_Input_Mode);
  d_->SpinEdit_Desetin_Real_Hodnot->setValue(6);
  QCOMPARE(Global_Parameters().Float_Dec_Place, 6);
  QCOMPARE(Float_Dec_Place(), 6);
  d_->ComboBox_Osc_Csv_Encoding->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, so the signal is emitted to act as the user's choice;
  // only a choice changes the encoding.
  emit d_->ComboBox_Osc_Csv_Encoding->activated(1);
  QCOMPARE(Global_Parameters().File_Encoding, 1);
  // The file still holds the old value until Save.
  QVERIFY(Ini(*folder_).contains(QStringLiteral("Swap_Scan_IP=0")));  // not yet written
  d_->close();
  QVERIFY(Global_Parameters().Swap_Scan_IP);  // closing without Save keeps it
  d_->show();
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  const QString ini = Ini(*folder_);
  // Booleans are written as -1 for true and 0 for false, as in Swap_Scan_IP=-1 and
  // Hide_Invalid_Adapters=0.
  for (const char* k : {"Swap_Scan_IP=-1", "Hide_Invalid_Adapters=0", "Fast_Input_Mode=-1", "Float_Dec_Place=6",
                        "File_Encoding=1"})
    QVERIFY2(ini.contains(QLatin1String(k)), k);
}

// "CSV encoding" and the decimals apply at once, and change only by a
// choice: not by the wheel over the closed box, a right or middle click on
// an entry of its open list, Esc in the list and then the wheel, nor by the
// wheel over the spin box while another control has the focus. A left
// click on an entry, Down on the focused box and the wheel over the focused
// spin box change them.
void tst_Global_Param::only_a_choice_changes_the_csv_encoding_and_the_decimals() {
  d_->show();
  // The gestures are sent to the shown widgets, so the dialog must be exposed first.
  QVERIFY(QTest::qWaitForWindowExposed(d_));
  auto* csv = d_->findChild<QComboBox*>(QStringLiteral("ComboBox_Osc_Csv_Encoding"));
  auto* decimals = d_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_Desetin_Real_Hodnot"));
  QVERIFY(csv && decimals);
  // applied reads the value in force and reset restores it before each gesture. The encoding box
  // needs Global_Parameters set by hand, since setCurrentIndex alone does not apply it, while
  // setValue on the decimals applies itself (as seen above).
  const struct {
    QWidget* box;
    std::function<int()> applied;
    std::function<void()> reset;
  } controls[] = {
      {csv, [] { return Global_Parameters().File_Encoding; },
       [csv] {
         csv->setCurrentIndex(0);
         Global_Parameters().File_Encoding = 0;
       }},
      {decimals, [] { return Global_Parameters().Float_Dec_Place; }, [decimals] { decimals->setValue(4); }},
  };
  for (const auto& c : controls) {
    const bool spin = qobject_cast<QSpinBox*>(c.box);
    const std::vector<TGesture> gestures =
        spin ? std::vector<TGesture>(std::begin(Spin_Box_Gestures), std::end(Spin_Box_Gestures))
             : std::vector<TGesture>(std::begin(Combo_Box_Gestures), std::end(Combo_Box_Gestures));
    for (TGesture g : gestures) {
      const QString what = c.box->objectName() + QStringLiteral(", ") + QLatin1String(Gesture_Name(g));
      c.reset();
      const int before = c.applied();
      // The check box is the other control that takes the focus for the unfocused-box gestures.
      Run_Gesture(c.box, g, d_->CheckBox_Past_Inupt_Param_Mode);
      // Run_Gesture reports its failures through QTest, so the loop stops at the first one.
      if (QTest::currentTestFailed()) return;
      if (Gesture_Chooses(g))
        QVERIFY2(c.applied() != before, qPrintable(what));
      else
        QVERIFY2(c.applied() == before, qPrintable(what + QStringLiteral(": %1 became %2").arg(before).arg(c.applied())));
      if (g == TGesture::Wheel_Over_Unfocused_Spin_Box)
        Save_Screenshot(d_, QStringLiteral("settings_after_wheel_over_unfocused_decimals"));
    }
  }
  // None of the gestures may bring up a message box.
  QVERIFY(boxes_.boxes.empty());
}

void tst_Global_Param::language_list_with_flags() {
  QComboBox* c = d_->ComboBoxEx_Jazyky;
  // Listed alphabetically, not in the order the files were written, and with no entry for the
  // flags without a .lang file.
  QCOMPARE(c->count(), 3);
  QCOMPARE(c->itemText(0), QStringLiteral("Czech"));
  QCOMPARE(c->itemText(1), QStringLiteral("Deutsch"));
  QCOMPARE(c->itemText(2), QStringLiteral("English"));
  QVERIFY(!c->itemIcon(0).isNull());  // czech.PNG
  // Deutsch has no picture in the folder.
  QVERIFY(c->itemIcon(1).isNull());   // no picture
  QVERIFY(!c->itemIcon(2).isNull());
  // Choosing a language and saving sets the file of the next start.
  d_->show();
  c->setCurrentIndex(0);
  emit c->activated(0);
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  QCOMPARE(Global_Parameters().Language_File, Program_Folder() + QStringLiteral("Language/Czech.lang"));
  // The file stores the path relative to %App_Dir% with backslashes, while Global_Parameters holds
  // the full path with forward slashes.
  QVERIFY(Ini(*folder_).contains(QStringLiteral("File=%App_Dir%\\Language\\Czech.lang")));
}

// A language file that is not in the list survives Save as long as no entry is chosen.
void tst_Global_Param::language_kept_when_not_in_the_list() {
  Global_Parameters().Language_File = Program_Folder() + QStringLiteral("Language/Klingon.lang");
  d_->show();
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  QCOMPARE(Global_Parameters().Language_File, Program_Folder() + QStringLiteral("Language/Klingon.lang"));
  // A picked language is taken.
  d_->ComboBoxEx_Jazyky->setCurrentIndex(1);
  emit d_->ComboBoxEx_Jazyky->activated(1);
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  QCOMPARE(Global_Parameters().Language_File, Program_Folder() + QStringLiteral("Language/Deutsch.lang"));
}

void tst_Global_Param::folder_buttons() {
  QString asked_title, asked_start;
  // Replaces the folder picker, so no real dialog opens; it gets the start folder by reference and
  // writes the pick back into it.
  d_->Select_Directory = [&](const QString& title, QString& folder) {
    asked_title = title;
    asked_start = folder;
    folder = QStringLiteral("/data/Records");
    return true;
  };
  d_->show();
  QTest::mouseClick(d_->findChild<QPushButton*>(QStringLiteral("BitBtn_Vyber_Adresar_OSC_Zaznamy")), Qt::LeftButton);
  QCOMPARE(asked_title, QStringLiteral("Select Directory"));
  QCOMPARE(asked_start, Program_Folder());
  // A trailing slash is added: "/data/Records" becomes "/data/Records/".
  QCOMPARE(d_->Folder_Edits[1]->text(), QStringLiteral("/data/Records/"));
  QCOMPARE(Global_Parameters().Osciloscope_Dir, Program_Folder());  // only Save takes it
  // A cancelled picker changes nothing.
  d_->Select_Directory = [](const QString&, QString&) { return false; };
  QTest::mouseClick(d_->findChild<QPushButton*>(QStringLiteral("BitBtn_Vyber_Adresar_Firmware")), Qt::LeftButton);
  // A cancelled picker leaves the firmware edit on the program folder.
  QCOMPARE(d_->Folder_Edits[2]->text(), Program_Folder());
  QTest::mouseClick(d_->BitBtn_Save, Qt::LeftButton);
  // Save takes the path picked earlier from the edit.
  QCOMPARE(Global_Parameters().Osciloscope_Dir, QStringLiteral("/data/Records/"));
}

void tst_Global_Param::screenshot() {
  d_->show();
  // Pending layout and paint events are handled first, so the screenshot shows the finished
  // dialog.
  QApplication::processEvents();
  Save_Screenshot(d_, QStringLiteral("settings_dialog"));
}

QTEST_MAIN(tst_Global_Param)
#include "tst_Global_Param.moc"
