// The windows of parameter-value files: the group dialog with its button
// rule and the swap, the error window with its rows, sizes and copy; and the
// parameter page's tool buttons end to end, as a user drives them, against a
// simulated drive through the real library: save, a refused write, load, the
// error window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "Live_Program.h"
#include "Def_Comm.h"
#include "DriveSim.h"
#include "Funkce_Jazyku.h"
#include "KRV_Program.h"
#include "Load_Save_Funkce.h"
#include "Message_Box_Recorder.h"
#include "Monitoring_Funkce.h"
#include "Param_File_Dialogs.h"
#include "Param_File_Forms.h"
#include "Qt_Test_Sanitizers.h"
#include "Real_Comm_Library.h"
#include "Scan_BUS_Funkce.h"
#include "TForm1.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

// Shows a dialog as exec would, lets it lay itself out, takes its picture
// and closes it with the result.
int Show_And_Close(QDialog& d, const QString& screenshot, int result) {
  // Hands back the same result it passes to done, so a Runner can return it as if exec had
  // returned it; an empty picture name skips the screenshot.
  d.show();
  // A window that is never exposed only raises a warning; the dialog is still pictured and closed.
  if (!QTest::qWaitForWindowExposed(&d)) qWarning("dialog not exposed");
  // Pending layout and paint events run here, so the picture shows the laid-out dialog rather than
  // its first frame.
  QApplication::processEvents();
  if (!screenshot.isEmpty()) Save_Screenshot(&d, screenshot);
  d.done(result);
  return result;
}

// One load case: which groups the file holds, which axes the drive has, what the user ticks,
// whether the swap is pressed, and whether the Load button ends up enabled.
struct Rule_Case {
  const char* name;
  bool in_common, in_1, in_2;  // groups of the file
  bool first, second;          // axes of the drive
  bool tick_common, tick_1, tick_2, swap;
  // Because the load Runner returns Accepted only when the button is enabled, this is also the
  // expected return value of the load call.
  bool enabled;
};

}  // namespace

// Each private slot is one test that drives a window directly; program_ is set by Connect so that
// Log can read the main window's debug text in failure messages.
class tst_Param_File_Windows : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the slots, so every window below is built from the same freshly defined
  // default texts.
  void initTestCase() {
    Clear_Text_Table();
    Define_Default_Texts();
  }

  // Saving: boxes by the drive's axes, no swap; loading: boxes by the file's
  // groups, the swap, and the button rule over every state a user can reach.
  void Select_Axis_Boxes_And_Button_Rule() {
    QWidget main;
    main.resize(800, 600);
    TForm_Select_Axis d(&main);
    QCOMPARE(d.windowTitle(), QStringLiteral("Select Parameters Groups"));
    // What the user sees when the dialog opens: enabled and ticked boxes, the button.
    struct TSeen {
      bool shown = false;
      bool common[2], axis_1[2], axis_2[2], button = false;
    } seen;
    // Stands in for exec: it records the dialog's state before any click, then unticks axis 1 and
    // accepts, as a user would.
    d.Runner = [&](TForm_Select_Axis& w) {
      seen = {true,
              {w.CheckBox_Spolecne_Param->isEnabled(), w.CheckBox_Spolecne_Param->isChecked()},
              {w.CheckBox_Param_Osy_1->isEnabled(), w.CheckBox_Param_Osy_1->isChecked()},
              {w.CheckBox_Param_Osy_2->isEnabled(), w.CheckBox_Param_Osy_2->isChecked()},
              w.BitBtn_Load_Save->isEnabled()};
      w.CheckBox_Param_Osy_1->click();
      return Show_And_Close(w, QStringLiteral("select_axis_save"), QDialog::Accepted);
    };
    // The incoming values do not decide the boxes: common starts false yet its box opens ticked,
    // and the drive has only a first axis, so axis 2 opens disabled.
    bool common = false, a1 = true, a2 = true;
    QVERIFY(d.Vyber_Skupin_s_Parametry_Pro_Ulozeni(common, a1, a2, true, false));
    QVERIFY(seen.shown);
    QVERIFY(seen.common[0] && seen.common[1]);
    QVERIFY(seen.axis_1[0] && seen.axis_1[1]);
    QVERIFY(!seen.axis_2[0] && !seen.axis_2[1]);
    QVERIFY(seen.button);
    // The outputs follow the boxes as the user left them: common ticked, axis 1 cleared by the
    // click, axis 2 off because the drive lacks it.
    QVERIFY(common && !a1 && !a2);
    // The swap button is only for loading, so it stays hidden when saving.
    QVERIFY(d.SpeedButton_Zamena_Os->isHidden());
    QCOMPARE(d.BitBtn_Load_Save->text(), QStringLiteral("Save..."));
    QVERIFY(d.width() >= 205 && d.height() >= 115);
    // Closed without the button: nothing chosen.
    d.Runner = [](TForm_Select_Axis&) { return int(QDialog::Rejected); };
    QVERIFY(!d.Vyber_Skupin_s_Parametry_Pro_Ulozeni(common, a1, a2, true, true));

    // Example: "axis 1 swapped onto a one-axis drive" has a file with only the axis 1 group and a
    // drive with only a first axis; the swap sends that group to the missing second axis, so the
    // case expects a disabled button.
    const Rule_Case cases[] = {
        {"all ticked", true, true, true, true, true, true, true, true, false, true},
        {"nothing ticked", true, true, true, true, true, false, false, false, false, false},
        {"common alone on a drive without axes", true, false, false, false, false, true, false, false, false, true},
        {"axis 1 onto a one-axis drive", false, true, false, true, false, false, true, false, false, true},
        {"axis 1 swapped onto a one-axis drive", false, true, false, true, false, false, true, false, true, false},
        {"axis 1 swapped onto the second axis", false, true, false, true, true, false, true, false, true, true},
        {"axis 2 onto a one-axis drive", false, false, true, true, false, false, false, true, false, false},
        {"axis 2 swapped onto the first axis", false, false, true, true, false, false, false, true, true, true},
        {"both swapped onto a one-axis drive", true, true, true, true, false, true, true, true, true, false},
    };
    for (const Rule_Case& c : cases) {
      struct TSeen {
        bool shown = false;
        bool common_enabled = false, axis_1_ticked = false, swap_shown = false, label_0 = false, label_1 = false;
        QString caption;
      } seen;
      // Only boxes whose state differs from the case are clicked, so each click toggles the box to
      // the wanted value and runs the button rule once.
      d.Runner = [&](TForm_Select_Axis& w) {
        // Boxes as the file has its groups, each ticked when enabled.
        seen = {true,
                w.CheckBox_Spolecne_Param->isEnabled(),
                w.CheckBox_Param_Osy_1->isChecked(),
                !w.SpeedButton_Zamena_Os->isHidden(),
                w.Label_Out_Osa_0->isEnabled(),
                w.Label_Out_Osa_1->isEnabled(),
                w.BitBtn_Load_Save->text()};
        // The user's clicks, each running the rule.
        if (w.CheckBox_Spolecne_Param->isChecked() != c.tick_common) w.CheckBox_Spolecne_Param->click();
        if (w.CheckBox_Param_Osy_1->isChecked() != c.tick_1) w.CheckBox_Param_Osy_1->click();
        if (w.CheckBox_Param_Osy_2->isChecked() != c.tick_2) w.CheckBox_Param_Osy_2->click();
        if (c.swap) w.SpeedButton_Zamena_Os->click();
        // Only one case saves a picture; every other case passes an empty name, which skips the
        // screenshot.
        const QString picture = QLatin1String(c.name) == QLatin1String("axis 1 swapped onto the second axis")
                                    ? QStringLiteral("select_axis_load_swapped")
                                    : QString();
        const bool enabled = w.BitBtn_Load_Save->isEnabled();
        // The dialog itself is always closed as Rejected; the Runner's return value is what the
        // call sees, Accepted only when a user could have pressed the enabled button.
        Show_And_Close(w, picture, QDialog::Rejected);
        return int(enabled ? QDialog::Accepted : QDialog::Rejected);
      };
      // The swap output starts false, so a true value after the call can only come from the
      // dialog.
      bool s_common = c.in_common, s1 = c.in_1, s2 = c.in_2, swap = false;
      const bool ok = d.Vyber_Skupin_s_Parametry_Pro_Nacteni(s_common, s1, s2, swap, c.first, c.second);
      QVERIFY2(seen.shown, c.name);
      // The common box is enabled exactly when the file holds the common group.
      QVERIFY2(seen.common_enabled == c.in_common, c.name);
      // When the dialog opens, the axis 1 box is ticked exactly when the file has that group, so
      // enabled boxes start ticked.
      QVERIFY2(seen.axis_1_ticked == c.in_1, c.name);
      QVERIFY2(seen.swap_shown, c.name);
      // The output labels follow the drive's axes, not the file's groups.
      QVERIFY2(seen.label_0 == c.first && seen.label_1 == c.second, c.name);
      QCOMPARE(seen.caption, QStringLiteral("Load..."));
      QVERIFY2(ok == c.enabled, c.name);
      // The outputs are compared only for accepted cases; after a refusal they carry nothing to
      // check.
      if (ok) {
        QCOMPARE(swap, c.swap);
        QCOMPARE(s1, c.tick_1);
      }
    }
  }

  // Rows with their short texts, the copy of all rows, the header and the
  // height that follows the rows.
  void Load_Error_Window_Rows_And_Copy() {
    QWidget main;
    main.resize(900, 700);
    TForm_Load_Error_Info w(&main);
    // An empty window reports no rows, yet its grid keeps a single blank row.
    QCOMPARE(w.Row_Count(), 0);
    QCOMPARE(w.StringGrid_Info->rowCount(), 1);
    // Each row gives the address text, the description and a code; the texts array below pairs
    // each code with the short text expected in column 1, row by row. The second row has an empty
    // description.
    const std::vector<T_Load_Error_Row> rows = {
        {QStringLiteral("005_001_0"), QStringLiteral("Motor -> Pole pairs"), 6},
        {QStringLiteral("031_200_0"), QString(), 7},
        {QStringLiteral("009_004_1"), QStringLiteral("Speed loop -> Gain"), 103},
        {QStringLiteral("009_005_1"), QStringLiteral("Speed loop -> Mode"), 104},
        {QStringLiteral("031_201_0"), QStringLiteral("Raw"), 102},
        {QStringLiteral("009_006_1"), QStringLiteral("Speed loop -> Filter"), 101},
    };
    w.Fill(rows);
    QCOMPARE(w.Row_Count(), 6);
    QCOMPARE(w.StringGrid_Info->rowCount(), 6);
    const char* texts[] = {"value range", "APP support", "range / RO", "invalid data", "invalid address", "other error"};
    for (int r = 0; r < 6; ++r) {
      QCOMPARE(w.StringGrid_Info->item(r, 0)->text(), rows[size_t(r)].Popis);
      QCOMPARE(w.StringGrid_Info->item(r, 1)->text(), QString::fromLatin1(texts[r]));
      QCOMPARE(w.StringGrid_Info->item(r, 2)->text(), rows[size_t(r)].Oznaceni);
    }
    // A copied row is description, short text and address joined by " | ".
    QCOMPARE(w.Clipboard_Text().split(QStringLiteral("\r\n")).first(),
             QStringLiteral("Motor -> Pole pairs | value range | 005_001_0"));
    // Six rows give six CRLFs, so every row, the last included, ends with one.
    QCOMPARE(w.Clipboard_Text().count(QStringLiteral("\r\n")), 6);
    // The action puts on the system clipboard the same text that Clipboard_Text builds.
    w.Copy_To_Clipboard->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), w.Clipboard_Text());

    bool scroll_bar = true;
    // If the window is never exposed, scroll_bar keeps its true start value and the later check
    // fails.
    w.Runner = [&](TForm_Load_Error_Info& d) {
      d.show();
      if (QTest::qWaitForWindowExposed(&d)) scroll_bar = d.StringGrid_Info->verticalScrollBar()->isVisible();
      return Show_And_Close(d, QStringLiteral("load_error_info"), QDialog::Accepted);
    };
    w.Run();
    QCOMPARE(w.windowTitle(), QStringLiteral("Incorrectly uploaded parameters"));
    QCOMPARE(w.StringGrid_Info->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Error"));
    QCOMPARE(w.BitBtn_OK->text(), QStringLiteral("OK"));
    // Six rows need less than the designed 300 pixels; the columns fill the width.
    QVERIFY(w.height() < 300);
    QVERIFY(w.height() >= 154);
    QVERIFY(w.StringGrid_Info->columnWidth(1) >= 111);
    QVERIFY(w.StringGrid_Info->columnWidth(2) >= 71);
    // The three columns together span the viewport exactly, with no gap and no overflow.
    QCOMPARE(w.StringGrid_Info->columnWidth(0) + w.StringGrid_Info->columnWidth(1) + w.StringGrid_Info->columnWidth(2),
             w.StringGrid_Info->viewport()->width());
    // Every row shows without scrolling.
    QVERIFY(!scroll_bar);
    // Every short text and address is narrower than its column, so no cell is cut off.
    for (int c = 1; c < 3; ++c)
      for (int r = 0; r < 6; ++r)
        QVERIFY(w.StringGrid_Info->fontMetrics().horizontalAdvance(w.StringGrid_Info->item(r, c)->text()) <
                w.StringGrid_Info->columnWidth(c));
    // Back to one empty row.
    w.Smazani_Info_Tabulky();
    QCOMPARE(w.StringGrid_Info->rowCount(), 1);
    QCOMPARE(w.Clipboard_Text(), QString());
  }

  // The tool buttons of the parameter page against a drive: save, then a
  // load whose last row the drive refuses.
  void Save_And_Load_Through_The_Tool_Buttons() {
    DriveSim drive(1);
    std::string error;
    // The error text fills the failure message when the definitions do not load.
    QVERIFY2(drive.load_definitions(KRV_DEF_PARAMETERS, false, &error), error.c_str());
    TLive_Folder folder;
    TBox_Recorder boxes;
    // Message boxes go to the recorder; the empty checks below prove none was raised.
    TDefault_Runner runner(boxes);
    TProgram p;
    p.Form1->show();
    // Form_Show returns at once with Exit_Running, leaving the main window open for the test.
    QCOMPARE(p.Form_Show({}), int(Exit_Running));
    QVERIFY(QTest::qWaitForWindowExposed(p.Form1));
    Connect(p);

    const QString file = folder.Path(QStringLiteral("drive.KRvP"));
    // Only the expected title and filter get the temporary file; any other request gets an empty
    // name.
    p.Param_File_Dialogs->File_Dialog_Runner = [&](bool save, const QString& title, const QString& filter,
                                                    const QString&) {
      (void)save;
      if (title != QStringLiteral("File with the parameter values") || filter != QStringLiteral("KRV Parameters (*.KRvP)"))
        return QString();
      return file;
    };
    int dialogs = 0;
    // The first selection dialog comes from saving, the second from loading; only the load dialog
    // is pictured.
    p.Form_Select_Axis->Runner = [&](TForm_Select_Axis& d) {
      ++dialogs;
      return Show_And_Close(d, dialogs == 2 ? QStringLiteral("select_axis_load_live") : QString(), QDialog::Accepted);
    };
    p.Form1->ToolButton_Save_Param->click();
    // On failure the debug log is shown, since it tells why no file was written.
    QVERIFY2(QFileInfo::exists(file), qPrintable(Log()));
    QVERIFY(Log().contains(QStringLiteral(">>>>> Saving completed <<<<<")));
    QVERIFY(boxes.boxes.empty());

    // The drive refuses the file's last line.
    T_Pole_Load_Param rows(1);
    QStringList lines;
    QVERIFY(Load_Param_File_Lines(file, lines));
    QString last;
    // The loop keeps overwriting last, so it ends with the file's final data line.
    for (const QString& l : lines)
      if (Is_Param_File_Data_Line(l)) last = l.trimmed();
    Parse_Param_File_Line(last, rows[0]);
    // The drive refuses writes to that line's address, so the load should report exactly one row,
    // with the "range / RO" text.
    drive.set_status(rows[0].Adr_Group, rows[0].Adr_Item, St_Write_Refused);
    int errors_shown = 0;
    QStringList error_rows;
    p.Form_Load_Error_Info->Runner = [&](TForm_Load_Error_Info& d) {
      ++errors_shown;
      error_rows = d.Clipboard_Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      return Show_And_Close(d, QStringLiteral("load_error_info_after_load"), QDialog::Accepted);
    };
    p.Form1->ToolButton_Load_Param->click();
    // Two selection dialogs ran: one for the save, one for the load.
    QCOMPARE(dialogs, 2);
    QCOMPARE(errors_shown, 1);
    QCOMPARE(error_rows, QStringList{rows[0].Popis + QStringLiteral(" | range / RO | ") + rows[0].Oznaceni});
    // A refused row still lets the load reach its closing log line, and the link stays online.
    QVERIFY2(Log().endsWith(QStringLiteral(">>>>> Reading completed <<<<<\n")), qPrintable(Log().right(300)));
    QVERIFY(Link_State().Comm_Online);
    QVERIFY(boxes.boxes.empty());
    // No file pause of monitoring is left active once the load ends.
    QCOMPARE(Monitoring_Pause_Count(TPause_Kind::Files), 0);
    Save_Screenshot(p.Form1, QStringLiteral("param_file_loaded_main_window"));
  }

 private:
  static QString Log_Of(TProgram& p) { return p.Form1->RichEdit_Debug->toPlainText(); }
  // Before Connect has run there is no program to read, so the log is empty.
  QString Log() const { return program_ ? Log_Of(*program_) : QString(); }

  // Stores the program first, so Log works even if a check below fails, then selects the "lo"
  // adapter, starts the bus scan and connects to the single device found.
  void Connect(TProgram& p) {
    program_ = &p;
    TForm1& f = *p.Form1;
    QTreeWidget* adapters = f.ListView_Adaptery;
    for (int i = 0; i < adapters->topLevelItemCount(); ++i)
      if (adapters->topLevelItem(i)->text(0) == QLatin1String("lo")) adapters->setCurrentItem(adapters->topLevelItem(i));
    f.TabSheet_Hl_Pripojeni->findChild<QPushButton*>(QStringLiteral("BitBtn_Vyber_Adapteru"))->click();
    // Events are served while the scan thread runs; the wait ends once the thread has stopped and
    // the list shows exactly one device.
    QVERIFY(Serve_Events_Until([&] {
      return !p.Bus_Scan->Thread_Running() && f.ListView_Zarizeni_na_Sbernici->topLevelItemCount() == 1;
    }));
    f.ListView_Zarizeni_na_Sbernici->setCurrentItem(f.ListView_Zarizeni_na_Sbernici->topLevelItem(0));
    f.TabSheet_Hl_Pripojeni->findChild<QPushButton*>(QStringLiteral("BitBtn_Pripojeni_k_Zarizeni"))->click();
    QVERIFY(Link_State().Comm_Online);
  }

  TProgram* program_ = nullptr;
};

// Creates the application object and runs every private slot in order, with initTestCase first.
QTEST_MAIN(tst_Param_File_Windows)
#include "tst_param_file_windows.moc"
