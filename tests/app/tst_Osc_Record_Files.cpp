// The oscilloscope page's file buttons in the started program (offline): a
// held record saved through the progress window, read back with the
// data-loss question answered, its header in the time-base controls, the
// grid's column widths restored and the curves drawn, then exported as CSV;
// a save that its reader would refuse is refused with its reason.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

#include "Connection.h"
#include "Def_Params.h"
#include "KRV_Program.h"
#include "MemTextFile.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Func.h"
#include "Osc_Record_Texts.h"
#include "Osc_Trigger_Func.h"
#include "Funkce_Jazyku.h"
#include "Osc_Record_File.h"
#include "Osc_Record_Wiring.h"
#include "Layout_Forms.h"
#include "Param_File_Dialogs.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"

namespace {

// The first row of the definition file with the value type.
int Row_Of_Type(int type) {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r)
    if (t.T_Pole_Param[r].Unit_Type == type) return r;
  return -1;
}

// Answers the next file dialog as a user would: the name typed and accepted.
// Notes whether the dialog was told not to ask about overwriting and whether
// it asked all the same (its own box, answered Yes).
class TFile_Dialog_Answer {
 public:
  explicit TFile_Dialog_Answer(const QString& name) : name_(name) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
    timer_.start();
  }
  bool Seen() const { return seen_; }
  bool Dont_Confirm() const { return dont_confirm_; }
  bool Own_Question() const { return own_question_; }

 private:
  void Step() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && qobject_cast<QFileDialog*>(box->parentWidget())) {
      own_question_ = true;
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    if (!seen_) Save_Screenshot(dialog, QStringLiteral("save_file_dialog"));
    seen_ = true;
    dont_confirm_ = dialog->testOption(QFileDialog::DontConfirmOverwrite);
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name_);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  }

  QString name_;
  QTimer timer_;
  bool seen_ = false;
  bool dont_confirm_ = false;
  bool own_question_ = false;
};

// A saved record as another writer may leave it (see Stripped_Record_Lines),
// the first trigger's level text longer by `pad` characters.
QByteArray Stripped_Record(const QString& text, qsizetype pad) {
  return TMemTextFile::Encode_Lines(Stripped_Record_Lines(text, 1, pad), cfUNICODE);
}
qsizetype Settings_Characters(const QString& text) { return Settings_Size_Of(text).characters; }

// The program in a folder of its own, its message boxes recorded.
struct TStarted_Program {
  TProgram_Folder folder;
  bool language = folder.Write(QStringLiteral("Language/English.lang"), "");
  TBox_Recorder boxes;
  TDefault_Runner runner{boxes};
  TProgram p;
  // Shows the main window and runs the start-up.
  bool Start() {
    p.Form1->show();
    return p.Form_Show({}) == int(Exit_Running);
  }
};

}  // namespace

class tst_Osc_Record_Files : public QObject {
  Q_OBJECT

 private slots:
  void filters_for_qt_dialogs();
  void save_open_and_export_through_the_buttons();
  void save_dialogs_leave_the_overwrite_question_to_the_program();
  void a_save_its_reader_would_refuse_keeps_the_old_file();
};

void tst_Osc_Record_Files::filters_for_qt_dialogs() {
  QCOMPARE(Osc_Qt_File_Filter(QStringLiteral("Osc_KRV (*.Osc_KRV)|*.Osc_KRV")), QStringLiteral("Osc_KRV (*.Osc_KRV)"));
  QCOMPARE(Osc_Qt_File_Filter(QStringLiteral("CSV (*.CSV)|*.CSV")), QStringLiteral("CSV (*.CSV)"));
}

void tst_Osc_Record_Files::save_open_and_export_through_the_buttons() {
  TStarted_Program started;
  QVERIFY(started.Start());
  TProgram_Folder& folder = started.folder;
  TBox_Recorder& boxes = started.boxes;
  TProgram& p = started.p;
  TForm1& f = *p.Form1;
  QVERIFY(p.Connection->Connect_To_Device(false));
  // Boxes are answered with their default button, as Enter would.
  f.Message_Box_Runner = [&boxes](QMessageBox& b) {
    boxes.Runner()(b);
    if (b.defaultButton()) b.defaultButton()->click();
  };
  auto button = [&f](const char* name) { return f.findChild<QPushButton*>(QString::fromLatin1(name)); };
  QVERIFY(button("BitBtn_Osc_Open_Osc_File") && button("BitBtn_Osc_Save_Osc_File") &&
          button("BitBtn_Osc_Export_Osc_File_as_CSV"));
  auto* channels_grid = f.findChild<QTableView*>(QStringLiteral("StringGrid_Osc_Channels"));
  auto* time_source = f.findChild<QComboBox*>(QStringLiteral("ComboBox_Time_Source"));
  auto* periods = f.findChild<QSpinBox*>(QStringLiteral("SpinEdit_Osc_Number_Periods"));
  QVERIFY(channels_grid && time_source && periods);

  // A held record of two channels, one and two words per sample.
  const int int_row = Row_Of_Type(0), long_row = Row_Of_Type(7);
  QVERIFY(int_row >= 0 && long_row >= 0);
  T_Osc_Channel_List& channels = Osc_Channels();
  QCOMPARE(Add_Osc_Channel(int_row, 0, false), 0);
  QCOMPARE(Add_Osc_Channel(long_row, 0, false), 0);
  channels.Channel(1).Enable = channels.Channel(2).Enable = true;
  T_Osc_Buffer& b = Osc_Buffer();
  b.Set_Length(300);
  for (int i = 0; i < 300; ++i) b.Set_Word(i, i % 3 == 2 ? 0 : i * 11 - 500);
  QVERIFY(b.Start(100, 0, 100, 0, 50, 3));
  T_Osc_Record_Info info;
  info.Value = {300, 50, 3, 100, 3, 100, 0, 1, 0, 40};
  Osc_Recorder().Set_File_Record(info);
  channels_grid->setColumnWidth(2, 123);

  const QString record = folder.Path(QStringLiteral("rec.Osc_KRV"));
  const QString csv = folder.Path(QStringLiteral("rec.CSV"));
  Osc_Record_Hooks().Save_File = [&](const T_Osc_File_Dialog& d) {
    return d.Filter.startsWith(QLatin1String("CSV")) ? csv : record;
  };
  Osc_Record_Hooks().Open_File = [&](const T_Osc_File_Dialog&) { return record; };

  button("BitBtn_Osc_Save_Osc_File")->click();
  QVERIFY(QFileInfo::exists(record));
  QVERIFY(boxes.boxes.empty());
  QVERIFY(f.RichEdit_Debug->toPlainText().contains(QStringLiteral("Saving completed")));

  // Other settings meanwhile; the file brings them back.
  channels_grid->setColumnWidth(2, 50);
  time_source->setCurrentIndex(0);
  periods->setValue(7);
  button("BitBtn_Osc_Open_Osc_File")->click();
  QCOMPARE(boxes.boxes.size(), size_t(1));  // the data-loss question, answered Yes
  QVERIFY(f.RichEdit_Debug->toPlainText().contains(QStringLiteral("Reading completed")));
  QVERIFY(Osc_Recorder().Record_Valid());
  QVERIFY(Osc_Recorder().Record_From_File());
  QCOMPARE(Osc_Recorder().Record_Info(), info);
  QCOMPARE(channels_grid->columnWidth(2), 123);
  QCOMPARE(time_source->currentIndex(), 1);
  QCOMPARE(periods->value(), 3);
  QCOMPARE(Osc_Series().Count(), 2);
  QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(100));
  p.Form1->IceTabSet_HlTabSelected(2);
  QApplication::processEvents();
  Save_Screenshot(&f, QStringLiteral("osc_record_read_from_file"));

  button("BitBtn_Osc_Export_Osc_File_as_CSV")->click();
  const QByteArray bytes = folder.Read(QStringLiteral("rec.CSV"));
  QVERIFY(bytes.startsWith("\xFF\xFE"));
  const QStringList lines = TMemTextFile::Split_Lines(TMemTextFile::Decode_Bytes(bytes));
  QCOMPARE(lines.size(), 4 + 2 * 100);
  QVERIFY(lines[2].startsWith(QStringLiteral("\"Time [s]\";\"")));
  // Sample 0: -500, and the two-word value of low word -489 (unsigned) and high word 0.
  QCOMPARE(lines[4], QStringLiteral("0.000000;-500;") + QString::number(uint32_t(-489)));
  QVERIFY(f.RichEdit_Debug->toPlainText().contains(QStringLiteral("Exporting completed")));
}

// Every save that asks its own overwrite question (record and CSV, value
// file, layout) opens Qt's file dialog without its question: a name typed
// with the extension in another letter case that exists already is asked
// about once, by the program, under the name typed.
void tst_Osc_Record_Files::save_dialogs_leave_the_overwrite_question_to_the_program() {
  TStarted_Program started;
  QVERIFY(started.Start());
  TProgram_Folder& folder = started.folder;
  TBox_Recorder& boxes = started.boxes;
  TProgram& p = started.p;
  TForm1& f = *p.Form1;
  const auto& wired_save = Osc_Record_Hooks().Save_File;
  QVERIFY(wired_save);
  TParam_File_Dialogs param_dialogs(&f, nullptr, nullptr, nullptr);

  struct Case {
    const char* name;  // an existing file, typed as it is
    std::function<QString()> save;
  };
  const Case cases[] = {
      {"rec.csv",
       [&] { return wired_save({QStringLiteral("Export"), QStringLiteral("CSV (*.CSV)|*.CSV"), folder.Path()}); }},
      {"values.krvp",
       [&] { return param_dialogs.Save_File_Name(QStringLiteral("Save"), QStringLiteral("KRvP (*.KRvP)"), folder.Path()); }},
      {"work.Layout",
       [&] {
         p.Layout_Forms->Save_Layout(false);
         return QString();
       }},
  };
  for (const Case& c : cases) {
    const QString typed = folder.Path(QString::fromLatin1(c.name));
    QVERIFY(folder.Write(QString::fromLatin1(c.name), "old"));
    boxes.boxes.clear();
    TFile_Dialog_Answer answer(typed);
    const QString chosen = c.save();
    QVERIFY2(answer.Seen(), c.name);
    QVERIFY2(answer.Dont_Confirm(), c.name);
    QVERIFY2(!answer.Own_Question(), c.name);
    if (!chosen.isEmpty()) QCOMPARE(chosen, typed);
  }
  // The layout save asked its own question once, for the name typed, and
  // the answer No (as Esc) kept the file.
  QCOMPARE(boxes.boxes.size(), size_t(1));
  QVERIFY(boxes.boxes[0].text.startsWith(QStringLiteral("File with the same name already exists.")));
  QCOMPARE(folder.Read(QStringLiteral("work.Layout")), QByteArray("old"));
  QVERIFY(!QFileInfo::exists(folder.Path(QStringLiteral("work.layout"))));
}

// A record opens whose settings part lies under the reader's bound; a save
// writes its names, units and column widths back. Through the buttons: the
// save that would pass the bound by one character shows the reason in an
// error box and the log, and the old file stays; the save that reaches the
// bound completes and the file opens again.
void tst_Osc_Record_Files::a_save_its_reader_would_refuse_keeps_the_old_file() {
  TStarted_Program started;
  QVERIFY(started.Start());
  TProgram_Folder& folder = started.folder;
  TBox_Recorder& boxes = started.boxes;
  TProgram& p = started.p;
  TForm1& f = *p.Form1;
  QVERIFY(p.Connection->Connect_To_Device(false));
  // Boxes are answered from the queue, else with their default button; the
  // refusal is photographed as it shows.
  bool shot = false;
  f.Message_Box_Runner = [&](QMessageBox& b) {
    if (!shot && b.text().startsWith(Lang_Text(8, 91))) {
      b.show();
      QApplication::processEvents();
      Save_Screenshot(&b, QStringLiteral("osc_record_save_refused_box"));
      shot = true;
    }
    boxes.Runner()(b);
    if (!b.clickedButton() && b.defaultButton()) b.defaultButton()->click();
  };
  auto button = [&f](const char* name) { return f.findChild<QPushButton*>(QString::fromLatin1(name)); };
  auto log = [&f] { return f.RichEdit_Debug->toPlainText(); };
  QString target;
  Osc_Record_Hooks().Save_File = Osc_Record_Hooks().Open_File = [&target](const T_Osc_File_Dialog&) { return target; };
  auto save = [&](const QString& name) {
    target = folder.Path(name);
    button("BitBtn_Osc_Save_Osc_File")->click();
  };
  auto open = [&](const QString& name) {
    target = folder.Path(name);
    const qsizetype before = log().count(QStringLiteral("Reading completed"));
    button("BitBtn_Osc_Open_Osc_File")->click();  // the data-loss question: Yes, its default
    return log().count(QStringLiteral("Reading completed")) == before + 1;
  };

  // A held record of one channel, with a trigger.
  const int int_row = Row_Of_Type(0);
  QVERIFY(int_row >= 0);
  QCOMPARE(Add_Osc_Channel(int_row, 0, false), 0);
  Osc_Channels().Channel(1).Enable = true;
  QCOMPARE(Add_Osc_Trigger(int_row, 0, false), 0);
  T_Osc_Buffer& b = Osc_Buffer();
  b.Set_Length(300);
  for (int i = 0; i < 300; ++i) b.Set_Word(i, i * 7 - 100);
  QVERIFY(b.Start(100, 0, 100, 0, 50, 1));
  T_Osc_Record_Info info;
  info.Value = {300, 50, 3, 100, 1, 100, 0, 0, 0, 40};
  Osc_Recorder().Set_File_Record(info);
  save(QStringLiteral("small.Osc_KRV"));
  const QString small = folder.Read_Text(QStringLiteral("small.Osc_KRV"));
  QVERIFY(!small.isEmpty());

  // How much a save of the stripped record writes back.
  QVERIFY(folder.Write(QStringLiteral("stripped.Osc_KRV"), Stripped_Record(small, 0)));
  QVERIFY(open(QStringLiteral("stripped.Osc_KRV")));
  save(QStringLiteral("probe.Osc_KRV"));
  const qsizetype grown = Settings_Characters(folder.Read_Text(QStringLiteral("probe.Osc_KRV")));
  QVERIFY(grown > Settings_Characters(TMemTextFile::Decode_Bytes(Stripped_Record(small, 0))) + 50);
  QVERIFY(boxes.Texts().filter(Lang_Text(8, 91)).isEmpty());

  // One character past the bound: refused, shown and logged; the file stays.
  const QByteArray over = Stripped_Record(small, Osc_Max_Settings_Size - grown + 1);
  QVERIFY(folder.Write(QStringLiteral("near.Osc_KRV"), over));
  QVERIFY(open(QStringLiteral("near.Osc_KRV")));
  boxes.boxes.clear();
  boxes.answers = {QStringLiteral("Yes")};  // replace the file
  save(QStringLiteral("near.Osc_KRV"));
  QCOMPARE(boxes.boxes.size(), size_t(2));
  QCOMPARE(boxes.boxes[0].text, Lang_Text(0, 21));
  const QString why = boxes.boxes[1].text.mid(boxes.boxes[1].text.indexOf(QStringLiteral("   - ")));
  QCOMPARE(boxes.boxes[1].text, Lang_Text(8, 91) + QStringLiteral("\n\n") + why);
  QVERIFY2(why.startsWith(QStringLiteral("   - The settings part of the record would hold %1 characters")
                              .arg(Osc_Max_Settings_Size + 1)),
           qPrintable(why));
  QCOMPARE(boxes.boxes[1].icon, QMessageBox::Critical);
  QVERIFY(shot);
  QVERIFY(log().contains(why + QLatin1Char('\n')));
  QVERIFY(log().endsWith(QStringLiteral(">>>>> Saving canceled <<<<<\n")));
  QVERIFY(folder.Read(QStringLiteral("near.Osc_KRV")) == over);
  f.IceTabSet_Hl->setCurrentIndex(2);
  QApplication::processEvents();
  Save_Screenshot(&f, QStringLiteral("osc_record_save_refused"));

  // At the bound: saved over the file, which opens again.
  QVERIFY(folder.Write(QStringLiteral("within.Osc_KRV"), Stripped_Record(small, Osc_Max_Settings_Size - grown)));
  QVERIFY(open(QStringLiteral("within.Osc_KRV")));
  boxes.boxes.clear();
  boxes.answers = {QStringLiteral("Yes")};
  save(QStringLiteral("within.Osc_KRV"));
  QCOMPARE(boxes.Texts(), QStringList{Lang_Text(0, 21)});
  QVERIFY(log().endsWith(QStringLiteral(">>>>> Saving completed <<<<<\n")));
  QCOMPARE(Settings_Characters(folder.Read_Text(QStringLiteral("within.Osc_KRV"))), Osc_Max_Settings_Size);
  QVERIFY(open(QStringLiteral("within.Osc_KRV")));
  QVERIFY(Osc_Recorder().Record_Valid());
}

QTEST_MAIN(tst_Osc_Record_Files)
#include "tst_Osc_Record_Files.moc"
