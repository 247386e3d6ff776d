// Window layouts on the real program (library stand-in, shipped definition
// file): the layout menu's load, save and default layout, the automatic
// file at close, start-up and the first connection, and the external
// user-program window; a layout whose oscilloscope part can not be kept is
// saved without it, and a layout whose oscilloscope settings are refused
// loads the rest and says so.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "Connection_View.h"
#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Funkce_Rozlozeni.h"
#include "Hostile_Files.h"
#include "INI_Parametry.h"
#include "Ini_Document.h"
#include "KRV_Program.h"
#include "Layout_Forms.h"
#include "Monitor_Func.h"
#include "Monitor_Grid.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Externi_Form.h"
#include "Osc_Record_Format.h"
#include "Osc_Record_File.h"
#include "Osc_Trigger_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Axis_Func.h"
#include "Connection.h"
#include "Param_Func.h"
#include "Param_Grid.h"
#include "Secondary_Forms.h"
#include "Parameter_Page.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"
#include "Vcl_Controls.h"

namespace {

const char* const Auto_Items[4] = {"MenuItem_AutoLoadSave_Layout_Okna", "MenuItem_AutoLoadSave_Layout_Minitor",
                                   "MenuItem_AutoLoadSave_Layout_Osc", "MenuItem_AutoLoadSave_Layout_User_Prog"};

QByteArray Settings_With_Flags(bool forms, bool monitors, bool osc, bool user_prog) {
  auto b = [](bool v) { return v ? QByteArray("-1") : QByteArray("0"); };
  return "[Layout]\r\nAuto_Load_Save_Forms=" + b(forms) + "\r\nAuto_Load_Save_Monitors=" + b(monitors) +
         "\r\nAuto_Load_Save_Osc=" + b(osc) + "\r\nAuto_Load_Save_User_Prog=" + b(user_prog) + "\r\n";
}

// The program started in a folder of its own, its boxes and file dialogs
// answered by the test.
struct TLayout_Program {
  TProgram_Folder folder;
  TBox_Recorder boxes;
  std::unique_ptr<TDefault_Runner> runner;
  std::unique_ptr<TProgram> p;
  struct TDialog {
    bool save;
    QString title, filter, folder;
  };
  std::vector<TDialog> dialogs;
  std::deque<QString> files;  // the dialogs' answers (empty: cancel)

  bool Start(const QByteArray& settings = QByteArray()) {
    folder.Write(QStringLiteral("Language/English.lang"), QByteArray());
    if (!settings.isEmpty()) folder.Write(QStringLiteral("Parameters.ini"), settings);
    Clear_Monitor_Grids(Monitor_Lists());
    runner = std::make_unique<TDefault_Runner>(boxes);
    TLayout_Forms::File_Dialog_Runner() = [this](bool save, const QString& title, const QString& filter,
                                                 const QString& start) {
      dialogs.push_back({save, title, filter, start});
      if (files.empty()) return QString();
      const QString f = files.front();
      files.pop_front();
      return f;
    };
    p = std::make_unique<TProgram>();
    p->Form1->show();
    if (p->Form_Show({}) != Exit_Running) return false;
    if (!QTest::qWaitForWindowExposed(p->Form1)) return false;
    QApplication::processEvents();
    return true;
  }
  ~TLayout_Program() {
    p.reset();
    Osc_Recorder().Drop_Record();
    Osc_Channels().Delete_All();
    Clear_Monitor_Grids(Monitor_Lists());
    TLayout_Forms::File_Dialog_Runner() = nullptr;
  }
  TForm1& F() const { return *p->Form1; }
  TLayout_Forms& L() const { return *p->Layout_Forms; }
  QAction* Action(const char* name) const { return F().findChild<QAction*>(QString::fromLatin1(name)); }
  QLineEdit* User_Prog_File() const {
    return F().Panel_Podklad_User_Program->findChild<QLineEdit*>(QStringLiteral("Edit_User_Prog_File"));
  }
  QWidget* Osc_Settings() const { return F().Panel_Podklad_Osc->findChild<QWidget*>(QStringLiteral("Panel_Podklad_Osc_Nastaveni")); }
  TIni_Document Layout(const QString& name) const {
    TIni_Document ini;
    ini.Load_From_File(folder.Path(name));
    return ini;
  }
};

// Parameters whose first-axis address leads back to them, for the monitor lists.
std::vector<int> Addressable_Params(int n) {
  std::vector<int> rows;
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count() && int(rows.size()) < n; ++r) {
    const T_Param_Axis& a = t.T_Pole_Param[size_t(r)].Axis_Param[0];
    int row = -1, axis = -1;
    if (Find_Param_By_Address(a.Adr_Group, a.Adr_Item, t.T_Pole_Param[size_t(r)].Unit_Type, row, axis) && row == r &&
        axis == 0)
      rows.push_back(r);
  }
  return rows;
}

}  // namespace

class tst_Layouts : public QObject {
  Q_OBJECT

 private slots:
  void saved_layout_comes_back_by_the_menu();
  void overwrite_is_asked_and_no_keeps_the_file();
  void failed_manual_save_keeps_the_old_file();
  void refused_automatic_save_at_close_is_logged();
  void unknown_parameters_and_missing_files();
  void full_monitor_grid_stops_only_its_list();
  void maximised_window_saves_normal_bounds_and_comes_back_maximised();
  void closing_writes_the_blocks_of_the_flags();
  void automatic_load_runs_once_at_the_first_connection();
  void oscilloscope_block_asks_once_before_it_changes_anything();
  void default_layout_empties_grids_and_clears_flags();
  void check_items_save_the_flags();
  void external_user_program_window();
  void hostile_layout_files_and_values();
  void a_layout_whose_oscilloscope_part_can_not_be_kept_is_saved_without_it();
  void a_refused_oscilloscope_part_is_said_and_the_other_blocks_load();
};

void tst_Layouts::saved_layout_comes_back_by_the_menu() {
  TLayout_Program t;
  QVERIFY(t.Start());
  TForm1& f = t.F();
  f.resize(1366, 740);
  QApplication::processEvents();
  // An arrangement of every block.
  f.ToolButton_Messages->setChecked(true);
  f.ToolButton_MessagesClick();
  f.Panel_Dolni_1->setFixedHeight(120);
  f.Panel_Dolni_2->setFixedHeight(170);
  f.Parameter_Page->StringGrid_Param_Hl->setColumnWidth(1, 133);
  f.Parameter_Page->Panel_Pravy->setFixedWidth(350);
  const std::vector<int> params = Addressable_Params(3);
  QCOMPARE(int(params.size()), 3);
  for (int r : params) QVERIFY(!Add_Monitor_Param(r, 0));
  QVERIFY(Osc_Channels().Add(params[0], 0, false) == 0);
  t.Osc_Settings()->setFixedHeight(250);
  t.User_Prog_File()->setText(QStringLiteral("/data/My program.krvu"));

  // Save under a name without its extension.
  t.files.push_back(t.folder.Path(QStringLiteral("layouts/mine")));
  QDir().mkpath(t.folder.Path(QStringLiteral("layouts")));
  t.Action("MenuItem_Save_Layout")->trigger();
  QCOMPARE(t.dialogs.size(), size_t(1));
  QVERIFY(t.dialogs[0].save);
  QCOMPARE(t.dialogs[0].title, QStringLiteral("File with the layout"));
  QCOMPARE(t.dialogs[0].filter, QStringLiteral("Layouts (.layout)|*.layout"));
  QCOMPARE(t.dialogs[0].folder, t.folder.Path());
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  QVERIFY(QFileInfo::exists(t.folder.Path(QStringLiteral("layouts/mine.layout"))));
  QCOMPARE(Global_Parameters().Layout_Dir, t.folder.Path(QStringLiteral("layouts/")));
  QCOMPARE(t.L().Current_File(), t.folder.Path(QStringLiteral("layouts/mine.layout")));
  // UTF-16 with its mark; the panel heights under each other's names.
  QVERIFY(t.folder.Read(QStringLiteral("layouts/mine.layout")).startsWith("\xFF\xFE"));
  const TIni_Document ini = t.Layout(QStringLiteral("layouts/mine.layout"));
  QCOMPARE(ini.Read_Integer("Messages", "Height", 0), 170);
  QCOMPARE(ini.Read_Integer("Servis_Motion", "Height", 0), 120);
  QCOMPARE(ini.Read_Integer("Menu_Buttons", "Messages", 0), -1);
  QCOMPARE(ini.Read_Integer("Monitor_1", "Count", -1), 3);
  QCOMPARE(ini.Read_Integer("Monitor_2", "Count", -1), 0);
  QVERIFY(ini.Read_String("Monitor_1", "Item_01__Info", "").endsWith(QLatin1Char(']')));
  QCOMPARE(ini.Read_String("User_Prog", "File", ""), QStringLiteral("/data/My program.krvu"));
  QVERIFY(ini.Value_Exists("Oscilloscope", "Channels_Row_001"));

  // Everything else, then the layout back by the menu.
  t.Action("MenuItem_Default_Layout")->trigger();
  f.Panel_Dolni_1->setFixedHeight(60);
  f.Parameter_Page->StringGrid_Param_Hl->setColumnWidth(1, 70);
  t.Osc_Settings()->setFixedHeight(200);
  t.User_Prog_File()->setText(QString());
  QCOMPARE(Monitor_Lists().A1.Count(), 0);
  t.files.push_back(t.folder.Path(QStringLiteral("layouts/mine.layout")));
  const bool timer_was_on = f.Refresh_Timer_On();
  t.Action("MenuItem_Load_Layout")->trigger();
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  QCOMPARE(t.dialogs.back().save, false);
  QVERIFY(f.ToolButton_Messages->isChecked());
  QVERIFY(f.Panel_Dolni_1->isVisibleTo(&f));
  QCOMPARE(f.Panel_Dolni_1->height(), 120);
  QCOMPARE(f.Panel_Dolni_2->height(), 170);
  QCOMPARE(f.Parameter_Page->StringGrid_Param_Hl->columnWidth(1), 133);
  QCOMPARE(f.Parameter_Page->Panel_Pravy->width(), 350);
  QCOMPARE(Monitor_Lists().A1.Params(), params);
  QCOMPARE(Monitor_Lists().A2.Count(), 0);
  QCOMPARE(t.Osc_Settings()->height(), 250);
  QCOMPARE(Osc_Channels().Count(), 1);
  QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("/data/My program.krvu"));
  // The guard gave everything back.
  QCOMPARE(f.Refresh_Timer_On(), timer_was_on);
  QVERIFY(f.updatesEnabled());
  // Cancel loads nothing.
  t.User_Prog_File()->setText(QStringLiteral("kept"));
  t.Action("MenuItem_Load_Layout")->trigger();
  QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("kept"));
}

void tst_Layouts::overwrite_is_asked_and_no_keeps_the_file() {
  TLayout_Program t;
  QVERIFY(t.Start());
  const QByteArray old("old bytes");
  t.folder.Write(QStringLiteral("x.layout"), old);
  // "x.txt" is stored as "x.layout", which exists: asked, No (and Esc) keep it.
  for (const char* answer : {"No", ""}) {
    t.files.push_back(t.folder.Path(QStringLiteral("x.txt")));
    t.boxes.answers.push_back(QString::fromLatin1(answer));
    t.Action("MenuItem_Save_Layout")->trigger();
    QCOMPARE(t.boxes.boxes.back().text, Lang_Text(0, 21));
    QCOMPARE(t.boxes.boxes.back().default_button, QStringLiteral("No"));
    QCOMPARE(t.folder.Read(QStringLiteral("x.layout")), old);
  }
  QVERIFY(!QFileInfo::exists(t.folder.Path(QStringLiteral("x.txt"))));
  t.files.push_back(t.folder.Path(QStringLiteral("x.txt")));
  t.boxes.answers.push_back(QStringLiteral("Yes"));
  t.Action("MenuItem_Save_Layout")->trigger();
  QVERIFY(t.folder.Read(QStringLiteral("x.layout")).startsWith("\xFF\xFE"));
}

// A refused save says which file and why, in its box and in the message log.
void tst_Layouts::failed_manual_save_keeps_the_old_file() {
  TLayout_Program t;
  QVERIFY(t.Start());
  TForm1& f = t.F();
  f.ToolButton_Messages->setChecked(true);
  f.ToolButton_MessagesClick();
  const QString file = t.folder.Path(QStringLiteral("big.layout"));
  const QByteArray old("old layout");
  t.folder.Write(QStringLiteral("big.layout"), old);
  t.files.push_back(file);
  t.boxes.answers.push_back(QStringLiteral("Yes"));
  // The error box as it is shown (kept until the file-size limit is gone),
  // then answered by the recorder.
  QPixmap shot;
  const auto answer = f.Message_Box_Runner;
  f.Message_Box_Runner = [answer, &shot](QMessageBox& box) {
    if (box.icon() == QMessageBox::Critical) {
      box.show();  // sized as shown
      shot = box.grab();
    }
    answer(box);
  };
  // The file-size limit of the process stops the write half-way.
  {
    TFile_Size_Limit limit(1024);
    QVERIFY(limit.Set());
    t.Action("MenuItem_Save_Layout")->trigger();
  }
  const QString reason = file + QStringLiteral(" could not be written: ") + QString::fromLocal8Bit(std::strerror(EFBIG));
  const QString text =
      Lang_Text(0, 19) + QStringLiteral("\n\n") + Lang_Text(0, 10) + QLatin1Char(' ') + file + QLatin1Char('\n') + reason;
  QCOMPARE(t.boxes.Texts().join('|'), QStringList({Lang_Text(0, 21), text}).join('|'));
  QCOMPARE(t.boxes.boxes.back().icon, QMessageBox::Critical);
  QVERIFY2(f.RichEdit_Debug->toPlainText().contains(text), qPrintable(f.RichEdit_Debug->toPlainText()));
  QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
  QVERIFY(shot.save(QStringLiteral(KRV_SCREENSHOT_DIR "/layout_save_refused.png")));
  Save_Screenshot(&f, QStringLiteral("layout_save_refused_log"));
  QCOMPARE(t.folder.Read(QStringLiteral("big.layout")), old);
  QVERIFY(t.L().Current_File().isEmpty());
}

namespace {

// What the program writes to its standard error while this lives.
class TStderr_Capture {
 public:
  explicit TStderr_Capture(const QString& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved_ >= 0 && fd >= 0) ::dup2(fd, STDERR_FILENO);
    if (fd >= 0) ::close(fd);
  }
  ~TStderr_Capture() { Stop(); }
  TStderr_Capture(const TStderr_Capture&) = delete;
  TStderr_Capture& operator=(const TStderr_Capture&) = delete;
  // Gives standard error back; the text written meanwhile.
  QString Stop() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    QFile f(file_);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
  }

 private:
  QString file_;
  int saved_ = -1;
};

}  // namespace

// The automatic file that can not be saved when the window closes (its name
// is taken by a folder): the message log and standard error say which file
// and why.
void tst_Layouts::refused_automatic_save_at_close_is_logged() {
  TLayout_Program t;
  QVERIFY(t.Start(Settings_With_Flags(true, false, false, false)));
  TForm1& f = t.F();
  f.ToolButton_Messages->setChecked(true);
  f.ToolButton_MessagesClick();
  const QString file = t.folder.Path(QStringLiteral("AutoSave.layout"));
  QVERIFY(QDir().mkdir(file));
  QString errors;
  {
    TStderr_Capture capture(t.folder.Path(QStringLiteral("stderr.txt")));
    QVERIFY(f.close());
    errors = capture.Stop();
  }
  const QString text = Lang_Text(0, 19) + QStringLiteral("\n\n") + Lang_Text(0, 10) + QLatin1Char(' ') + file +
                       QStringLiteral("\nThe name is a folder.");
  QVERIFY2(f.RichEdit_Debug->toPlainText().contains(text), qPrintable(f.RichEdit_Debug->toPlainText()));
  QVERIFY2(errors.contains(QStringLiteral("KRV_GUI: ") + text), qPrintable(errors));
  QVERIFY(t.boxes.boxes.empty());
  QVERIFY(QFileInfo(file).isDir());
  Save_Screenshot(&f, QStringLiteral("layout_auto_save_refused_log"));
}

void tst_Layouts::unknown_parameters_and_missing_files() {
  TLayout_Program t;
  QVERIFY(t.Start());
  const std::vector<int> params = Addressable_Params(2);
  const T_Param_Axis& a = Param_Table().T_Pole_Param[size_t(params[1])].Axis_Param[0];
  TIni_Document ini(QStringList{"[Monitor_1]", "Count=3", "Item_01__Adr_Group=250", "Item_01__Adr_Item=251",
                                "Item_01__Unit_Type=3", QStringLiteral("Item_02__Adr_Group=%1").arg(a.Adr_Group),
                                QStringLiteral("Item_02__Adr_Item=%1").arg(a.Adr_Item), "Item_03__Adr_Group=1"});
  QVERIFY(ini.Save_To_File(t.folder.Path(QStringLiteral("hand.layout")), cfUTF8));
  QVERIFY(!Add_Monitor_Param(params[0], 1));  // emptied by the load
  t.files.push_back(t.folder.Path(QStringLiteral("hand.layout")));
  t.Action("MenuItem_Load_Layout")->trigger();
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  QCOMPARE(Monitor_Lists().A1.Params(), std::vector<int>{params[1]});
  QCOMPARE(Monitor_Lists().A2.Count(), 0);

  // A file that does not exist: its message, nothing changes.
  t.files.push_back(t.folder.Path(QStringLiteral("gone/none.layout")));
  t.Action("MenuItem_Load_Layout")->trigger();
  QCOMPARE(t.boxes.Texts(), QStringList{Lang_Text(0, 20)});
  QCOMPARE(t.boxes.boxes.back().icon, QMessageBox::Critical);
  QCOMPARE(Monitor_Lists().A1.Count(), 1);
}

void tst_Layouts::full_monitor_grid_stops_only_its_list() {
  TLayout_Program t;
  QVERIFY(t.Start());
  // 30 entries on the second axis under Monitor_1 fill the second grid with
  // Monitor_2's first entry still to come: that one is refused (its message)
  // and the rest of Monitor_2 stays out; the column widths still load.
  const std::vector<int> params = Addressable_Params(32);
  QCOMPARE(int(params.size()), 32);
  QStringList lines{"[Monitor_1]", "Count=40"};
  int n = 0;
  const T_Param_Table& tab = Param_Table();
  for (int r = 0; r < tab.Count() && n < 30; ++r) {
    const T_Def_Param& d = tab.T_Pole_Param[size_t(r)];
    int row = -1, axis = -1;
    if (!Find_Param_By_Address(d.Axis_Param[1].Adr_Group, d.Axis_Param[1].Adr_Item, d.Unit_Type, row, axis) ||
        axis != 1 || row != r)
      continue;
    ++n;
    lines << QStringLiteral("Item_%1__Adr_Group=%2").arg(n, 2, 10, QLatin1Char('0')).arg(d.Axis_Param[1].Adr_Group)
          << QStringLiteral("Item_%1__Adr_Item=%2").arg(n, 2, 10, QLatin1Char('0')).arg(d.Axis_Param[1].Adr_Item);
  }
  QCOMPARE(n, 30);
  lines << "[Monitor_2]" << "Count=2";
  const T_Param_Axis& b = tab.T_Pole_Param[size_t(params[31])].Axis_Param[0];
  // Entry 1 names a second-axis parameter again (refused), entry 2 a first-axis one (never tried).
  lines << QStringLiteral("Item_01__Adr_Group=%1").arg(lines[2].section('=', 1))
        << QStringLiteral("Item_01__Adr_Item=%1").arg(lines[3].section('=', 1))
        << QStringLiteral("Item_02__Adr_Group=%1").arg(b.Adr_Group) << QStringLiteral("Item_02__Adr_Item=%1").arg(b.Adr_Item)
        << "Col_1_Width=77";
  QVERIFY(TIni_Document(lines).Save_To_File(t.folder.Path(QStringLiteral("full.layout")), cfUNICODE));
  t.files.push_back(t.folder.Path(QStringLiteral("full.layout")));
  t.Action("MenuItem_Load_Layout")->trigger();
  QCOMPARE(Monitor_Lists().A2.Count(), 30);
  QCOMPARE(Monitor_Lists().A1.Count(), 0);
  QCOMPARE(t.boxes.boxes.size(), size_t(1));  // the full grid's own message
  QCOMPARE(static_cast<QTableView*>(t.F().Parameter_Page->StringGrid_Monitor_A2)->columnWidth(1), 77);
}

void tst_Layouts::maximised_window_saves_normal_bounds_and_comes_back_maximised() {
  TLayout_Program t;
  QVERIFY(t.Start(Settings_With_Flags(true, false, true, false)));
  TForm1& f = t.F();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  auto bounds = [](const T_Form_Position& p) { return QRect(p.Left, p.Top, p.Width, p.Height); };
  auto stored = [](const TIni_Document& ini, const char* section) {
    return QRect(ini.Read_Integer(section, "Left", 0), ini.Read_Integer(section, "Top", 0),
                 ini.Read_Integer(section, "Width", 0), ini.Read_Integer(section, "Height", 0));
  };
  // The main window and the oscilloscope window maximised: their normal
  // bounds and state 2 are stored.
  const QRect normal(work.x() + 20, work.y() + 30, 1000, 600);
  f.setGeometry(normal);
  QApplication::processEvents();
  f.showMaximized();
  QTRY_VERIFY(f.isMaximized());
  TForm_Externi_Osc& o = *t.p->Form_Externi_Osc;
  const QRect osc_normal(work.x() + 40, work.y() + 50, 500, 400);
  o.setGeometry(osc_normal);
  o.show();
  QVERIFY(QTest::qWaitForWindowExposed(&o));
  o.showMaximized();
  QTRY_VERIFY(o.isMaximized());
  QVERIFY(f.geometry() != normal);  // maximised: the record keeps the normal bounds
  t.L().Auto_Save_Layout();
  const TIni_Document ini = t.Layout(QStringLiteral("AutoSave.layout"));
  QCOMPARE(stored(ini, "Main_Window"), normal);
  QCOMPARE(ini.Read_Integer("Main_Window", "WinState", 0), 2);
  QCOMPARE(stored(ini, "Oscilloscope"), osc_normal);
  QCOMPARE(ini.Read_Integer("Oscilloscope", "WinState", 0), 2);

  // Loaded back: maximised, the normal bounds underneath.
  f.showNormal();
  QTRY_VERIFY(!f.isMaximized());
  t.L().Auto_Load_Main_Window_Position();
  QTRY_VERIFY(f.isMaximized());
  QCOMPARE(f.Main_Window_Position.WinState, int(Win_Maximised));
  o.showNormal();
  QTRY_VERIFY(!o.isMaximized());
  o.setGeometry(work.x() + 5, work.y() + 5, 600, 450);
  QApplication::processEvents();
  t.L().Load_Layout(true);
  QTRY_VERIFY(o.isMaximized());
  QCOMPARE(bounds(o.Position), osc_normal);
  QCOMPARE(o.Position.WinState, int(Win_Maximised));

  // Stored off the desktop and minimised: 5 px inside the edges, normal.
  TIni_Document off(QStringList{"[Oscilloscope]", "Left=-400", "Top=-300", "Width=500", "Height=400", "WinState=1"});
  QVERIFY(off.Save_To_File(t.folder.Path(QStringLiteral("AutoSave.layout")), cfUNICODE));
  t.L().Load_Layout(true);
  QTRY_VERIFY(!o.isMaximized());
  QVERIFY(!o.isMinimized());
  QCOMPARE(o.geometry(), QRect(work.x() + 5, work.y() + 5, 500, 400));
  QCOMPARE(bounds(o.Position), QRect(work.x() + 5, work.y() + 5, 500, 400));
  o.close();
}

void tst_Layouts::closing_writes_the_blocks_of_the_flags() {
  struct Case {
    QByteArray settings;
    QStringList sections;  // empty: no file
  } cases[] = {
      {Settings_With_Flags(false, false, false, false), {}},
      {Settings_With_Flags(false, false, true, false), {"Oscilloscope"}},
      {Settings_With_Flags(false, true, false, true), {"Monitors", "Monitor_1", "Monitor_2", "User_Prog"}},
  };
  for (const Case& c : cases) {
    TLayout_Program t;
    QVERIFY(t.Start(c.settings));
    QVERIFY(t.F().close());
    const QString file = t.folder.Path(QStringLiteral("AutoSave.layout"));
    QCOMPARE(QFileInfo::exists(file), !c.sections.isEmpty());
    if (!c.sections.isEmpty()) QCOMPARE(t.Layout(QStringLiteral("AutoSave.layout")).Read_Sections(), c.sections);
  }
}

void tst_Layouts::automatic_load_runs_once_at_the_first_connection() {
  TLayout_Program t;
  // Monitors and user program automatic; the file also holds forms, which stay out.
  QVERIFY(t.Start(Settings_With_Flags(false, true, false, true)));
  const std::vector<int> params = Addressable_Params(2);
  const T_Param_Axis& a = Param_Table().T_Pole_Param[size_t(params[1])].Axis_Param[0];
  TIni_Document ini(QStringList{"[Menu_Buttons]", "Messages=-1", "[Monitor_1]", "Count=1",
                                QStringLiteral("Item_01__Adr_Group=%1").arg(a.Adr_Group),
                                QStringLiteral("Item_01__Adr_Item=%1").arg(a.Adr_Item), "[User_Prog]",
                                "File=auto.krvu"});
  QVERIFY(ini.Save_To_File(t.folder.Path(QStringLiteral("AutoSave.layout")), cfUNICODE));
  // From start-up on, the marks show the flags.
  const bool marks[4] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) QCOMPARE(t.Action(Auto_Items[i])->isChecked(), marks[i]);
  QVERIFY(!t.L().Auto_Load_Done());
  // The connect sequence's call.
  t.p->Connection_View->Auto_Load_Layout();
  QVERIFY(t.L().Auto_Load_Done());
  QVERIFY(t.boxes.boxes.empty());
  QCOMPARE(Monitor_Lists().A1.Params(), std::vector<int>{params[1]});
  QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("auto.krvu"));
  QVERIFY(!t.F().ToolButton_Messages->isChecked());
  // Only once per run.
  t.User_Prog_File()->setText(QStringLiteral("changed"));
  QVERIFY(!t.L().Auto_Load_Layout_Once());
  t.p->Connection_View->Auto_Load_Layout();
  QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("changed"));
}

void tst_Layouts::oscilloscope_block_asks_once_before_it_changes_anything() {
  TLayout_Program t;
  QVERIFY(t.Start(Settings_With_Flags(false, false, true, false)));
  const std::vector<int> params = Addressable_Params(2);
  QVERIFY(Osc_Channels().Add(params[0], 0, false) == 0);
  QVERIFY(Osc_Channels().Add(params[1], 0, false) == 0);
  t.Osc_Settings()->setFixedHeight(260);
  t.L().Save_Layout(true);
  QVERIFY(QFileInfo::exists(t.folder.Path(QStringLiteral("AutoSave.layout"))));
  Osc_Channels().Delete_All();
  t.Osc_Settings()->setFixedHeight(210);
  T_Osc_Record_Info info;
  Osc_Recorder().Set_File_Record(info);

  // No: the whole block stays as it is (one question).
  t.boxes.answers.push_back(QStringLiteral("No"));
  t.files.push_back(t.folder.Path(QStringLiteral("AutoSave.layout")));
  t.Action("MenuItem_Load_Layout")->trigger();
  QCOMPARE(t.boxes.Texts(), QStringList{Lang_Text(7, 15)});
  QCOMPARE(Osc_Channels().Count(), 0);
  QCOMPARE(t.Osc_Settings()->height(), 210);
  QVERIFY(Osc_Recorder().Record_Valid());

  // The automatic load at connect asks too; Yes: applied, asked once.
  t.boxes.answers.push_back(QStringLiteral("Yes"));
  QVERIFY(t.L().Auto_Load_Layout_Once());
  QCOMPARE(t.boxes.Texts(), QStringList({Lang_Text(7, 15), Lang_Text(7, 15)}));
  QCOMPARE(Osc_Channels().Count(), 2);
  QCOMPARE(t.Osc_Settings()->height(), 260);
  QVERIFY(!Osc_Recorder().Record_Valid());
}

void tst_Layouts::default_layout_empties_grids_and_clears_flags() {
  TLayout_Program t;
  QVERIFY(t.Start(Settings_With_Flags(true, true, true, true)));
  TForm1& f = t.F();
  const T_Layout d = t.L().Default_Layout();
  // The snapshot is the window as designed, before start-up closed the lower panels.
  QCOMPARE(d.Panel_Dolni_1_Height, 80);
  QCOMPARE(d.Panel_Dolni_2_Height, 160);
  QCOMPARE(d.Panel_Pravy_Width, 299);
  QCOMPARE(d.Buttons, (std::array<bool, 5>{true, false, false, false, false}));
  const std::vector<int> params = Addressable_Params(2);
  QVERIFY(!Add_Monitor_Param(params[0], 0));
  QVERIFY(!Add_Monitor_Param(params[1], 1));
  f.Parameter_Page->Panel_Pravy->setFixedWidth(420);
  f.Parameter_Page->StringGrid_Param_Hl->setColumnWidth(0, 300);
  f.ToolButton_Monitor->setChecked(false);  // the monitor panel closed
  f.ToolButton_MonitorClick();
  QVERIFY(f.Parameter_Page->Panel_Pravy->isHidden());
  t.Action("MenuItem_Default_Layout")->trigger();
  QCOMPARE(Monitor_Lists().A1.Count(), 0);
  QCOMPARE(Monitor_Lists().A2.Count(), 0);
  QCOMPARE(f.Parameter_Page->Panel_Pravy->width(), 299);
  QCOMPARE(f.Parameter_Page->StringGrid_Param_Hl->columnWidth(0), d.Param_Col_Width[0]);
  QCOMPARE(f.Panel_Dolni_1->height(), 80);
  QVERIFY(f.ToolButton_Monitor->isChecked() && !f.Parameter_Page->Panel_Pravy->isHidden());
  const TGlobal_Parameters& g = Global_Parameters();
  QVERIFY(!g.Auto_Load_Save_Forms && !g.Auto_Load_Save_Monitors && !g.Auto_Load_Save_Osc &&
          !g.Auto_Load_Save_User_Prog);
  for (const char* item : Auto_Items) QVERIFY(!t.Action(item)->isChecked());
  const QString settings = t.folder.Read_Text(QStringLiteral("Parameters.ini"));
  for (const char* key : {"Auto_Load_Save_Forms=0", "Auto_Load_Save_Monitors=0", "Auto_Load_Save_Osc=0",
                          "Auto_Load_Save_User_Prog=0"})
    QVERIFY2(settings.contains(QLatin1String(key)), key);
  // With every flag off, closing writes no file.
  QVERIFY(f.close());
  QVERIFY(!QFileInfo::exists(t.folder.Path(QStringLiteral("AutoSave.layout"))));
}

void tst_Layouts::check_items_save_the_flags() {
  TLayout_Program t;
  QVERIFY(t.Start());
  QAction* osc = t.Action("MenuItem_AutoLoadSave_Layout_Osc");
  osc->trigger();  // checks it, then its handler runs
  QVERIFY(osc->isChecked());
  QVERIFY(Global_Parameters().Auto_Load_Save_Osc);
  QVERIFY(!Global_Parameters().Auto_Load_Save_Forms);
  QVERIFY(t.folder.Read_Text(QStringLiteral("Parameters.ini")).contains(QStringLiteral("Auto_Load_Save_Osc=-1")));
  osc->trigger();
  QVERIFY(!Global_Parameters().Auto_Load_Save_Osc);
  QVERIFY(t.folder.Read_Text(QStringLiteral("Parameters.ini")).contains(QStringLiteral("Auto_Load_Save_Osc=0")));
}

void tst_Layouts::external_user_program_window() {
  TLayout_Program t;
  QVERIFY(t.Start());
  TForm1& f = t.F();
  TForm_Externi_User_Prog& w = *t.p->Form_Externi_User_Prog;
  // Created 1000 x 700, centred on the primary monitor, its position kept.
  QCOMPARE(w.size(), QSize(1000, 700));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QVERIFY((w.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
  QCOMPARE(QRect(w.Position.Left, w.Position.Top, w.Position.Width, w.Position.Height), w.geometry());

  // The user-program page is shown; the button moves it out.
  for (int tab = 1; tab < f.IceTabSet_Hl->count(); ++tab) f.IceTabSet_Hl->Set_Modified(tab, false);
  f.IceTabSet_Hl->setCurrentIndex(3);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_User_Program);
  f.ToolButton_Externi_User_Prog->setEnabled(true);
  f.ToolButton_Externi_User_Prog->click();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(w.Holds_Page());
  QCOMPARE(w.windowTitle(), Lang_Text(4, 4));
  QVERIFY(f.IceTabSet_Hl->Modified(3));
  QCOMPARE(f.IceTabSet_Hl->currentIndex(), 1);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);
  // Tab 3 is refused while the window holds the page.
  f.IceTabSet_Hl->setCurrentIndex(3);
  QCOMPARE(f.IceTabSet_Hl->currentIndex(), 1);
  // A second switch keeps the one page.
  w.Prepnuti_Do_Externiho_Okna();
  QCOMPARE(w.findChildren<TPanel*>(QStringLiteral("Panel_Podklad_User_Program"), Qt::FindDirectChildrenOnly).size(), 1);

  // Moved and resized: the record follows; a layout keeps it.
  w.setGeometry(screen.x() + 100, screen.y() + 20, 1366, 768);
  QApplication::processEvents();
  Save_Screenshot(&w, QStringLiteral("external_user_program"));
  QCOMPARE(QRect(w.Position.Left, w.Position.Top, w.Position.Width, w.Position.Height),
           QRect(screen.x() + 100, screen.y() + 20, 1366, 768));
  t.files.push_back(t.folder.Path(QStringLiteral("u.layout")));
  t.Action("MenuItem_Save_Layout")->trigger();
  const TIni_Document ini = t.Layout(QStringLiteral("u.layout"));
  QCOMPARE(ini.Read_Integer("Menu_Buttons", "External_Prog", 0), -1);
  QCOMPARE(ini.Read_Integer("User_Prog", "Width", 0), 1366);

  // Closing gives the page back, releases the button and unmarks tab 3.
  w.close();
  QVERIFY(!w.Holds_Page());
  QCOMPARE(f.Panel_Podklad_User_Program->parentWidget(), f.TabSheet_Hl_User_Program);
  QVERIFY(!f.ToolButton_Externi_User_Prog->isChecked());
  QVERIFY(!f.IceTabSet_Hl->Modified(3));
  f.IceTabSet_Hl->setCurrentIndex(3);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_User_Program);

  // The layout opens the window again where it was.
  w.setGeometry(screen.x() + 10, screen.y() + 10, 1000, 700);
  t.files.push_back(t.folder.Path(QStringLiteral("u.layout")));
  t.Action("MenuItem_Load_Layout")->trigger();
  QVERIFY(w.isVisible());
  QVERIFY(w.Holds_Page());
  QVERIFY(f.ToolButton_Externi_User_Prog->isChecked());
  QCOMPARE(w.geometry().size(), QSize(1366, 768));
  QCOMPARE(f.IceTabSet_Hl->currentIndex(), 1);
  // Esc in the window closes it like its close button.
  QTest::keyClick(&w, Qt::Key_Escape);
  QVERIFY(!w.isVisible());
  QCOMPARE(f.Panel_Podklad_User_Program->parentWidget(), f.TabSheet_Hl_User_Program);
  QVERIFY(!f.ToolButton_Externi_User_Prog->isChecked());
  QVERIFY(!f.IceTabSet_Hl->Modified(3));
}

// What a damaged or hostile layout holds: a file too large or no regular
// file is refused with its reason and changes nothing; a monitored entry
// whose address is no register byte is left out (261, 257 would otherwise
// name the register 5, 1); window bounds no screen has come back on it.
void tst_Layouts::hostile_layout_files_and_values() {
  TLayout_Program t;
  QVERIFY(t.Start());
  const std::vector<int> params = Addressable_Params(2);
  const T_Param_Axis& a = Param_Table().T_Pole_Param[size_t(params[0])].Axis_Param[0];
  const T_Param_Axis& b = Param_Table().T_Pole_Param[size_t(params[1])].Axis_Param[0];
  QVERIFY(!Add_Monitor_Param(params[1], 0));

  const QByteArray monitor = "[Monitor_1]\r\nCount=1\r\nItem_01__Adr_Group=" + QByteArray::number(a.Adr_Group) +
                             "\r\nItem_01__Adr_Item=" + QByteArray::number(a.Adr_Item) + "\r\n";
  int n = 0;
  for (const THostile_File& c : Hostile_Files(Layout_File_Max_Bytes, "4 MiB", monitor)) {
    const QString path = t.folder.Path(QStringLiteral("hostile_%1.layout").arg(++n));
    QVERIFY(c.make(path));
    t.boxes.boxes.clear();
    t.files.push_back(path);
    THang_Guard guard("loading a layout");
    t.Action("MenuItem_Load_Layout")->trigger();
    // What is no regular file the dialog's own check refuses; a file that
    // cannot be read whole is named with the reason.
    const QString detail = QFileInfo(path).isFile() ? QStringLiteral("\n\nFile: ") + path + '\n' + c.reason : QString();
    QCOMPARE(t.boxes.Texts(), QStringList{Lang_Text(0, 20) + detail});
    QCOMPARE(Monitor_Lists().A1.Params(), std::vector<int>{params[1]});
  }

  // Entries: the first names a parameter's register bytes plus 256, the
  // second the next parameter as it is.
  const int Min = std::numeric_limits<int>::min();
  TIni_Document ini(QStringList{
      "[Monitor_1]", "Count=2", QStringLiteral("Item_01__Adr_Group=%1").arg(a.Adr_Group + 256),
      QStringLiteral("Item_01__Adr_Item=%1").arg(a.Adr_Item + 256), QStringLiteral("Item_02__Adr_Group=%1").arg(b.Adr_Group),
      QStringLiteral("Item_02__Adr_Item=%1").arg(b.Adr_Item), "[User_Prog]",
      QStringLiteral("Left=%1").arg(std::numeric_limits<int>::max()), QStringLiteral("Top=%1").arg(Min),
      QStringLiteral("Width=%1").arg(Min), QStringLiteral("Height=%1").arg(Min)});
  QVERIFY(ini.Save_To_File(t.folder.Path(QStringLiteral("values.layout")), cfUNICODE));
  t.boxes.boxes.clear();
  t.files.push_back(t.folder.Path(QStringLiteral("values.layout")));
  t.Action("MenuItem_Load_Layout")->trigger();
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  QCOMPARE(Monitor_Lists().A1.Params(), std::vector<int>{params[1]});
  // The window (hidden) takes its bounds on the work area.
  TForm_Externi_User_Prog& w = *t.p->Form_Externi_User_Prog;
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY2(work.contains(w.geometry().topLeft()), qPrintable(QStringLiteral("%1,%2").arg(w.x()).arg(w.y())));
  QCOMPARE(QRect(w.Position.Left, w.Position.Top, w.Position.Width, w.Position.Height).topLeft(), w.geometry().topLeft());
  Save_Screenshot(t.F().Parameter_Page->StringGrid_Monitor_A1, QStringLiteral("layout_hostile_values_monitor"));
}

namespace {

// The first parameter of the value type (a record's channel).
int Row_Of_Type(int type) {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r)
    if (t.T_Pole_Param[size_t(r)].Unit_Type == type) return r;
  return -1;
}

}  // namespace

// A held record whose oscilloscope part a layout can not keep: its header is
// one the reader refuses (the internal timer without a base period, as a
// drive that reports none used to leave it), or it was opened with a Y-axis
// caption of 2,200,000 characters, which its record file holds but which
// takes a layout file past 4 MiB. The menu's save and the automatic save at
// close write every other block (windows, monitor lists, user program)
// without the section "Oscilloscope" and say so: the menu's save in a box and
// the message log, the one at close in the message log and on standard
// error. The file loads those blocks back and leaves the oscilloscope as it
// is, without a question about the held record. On the second time source,
// which does not use the base period, the same header is saved and reads back.
void tst_Layouts::a_layout_whose_oscilloscope_part_can_not_be_kept_is_saved_without_it() {
  const struct {
    const char* name;
    int32_t base_period;
    int caption_length;  // 0: the caption as it is
    QString (*why)();  // once the program has its texts
    const char* screenshot;
  } cases[] = {
      {"a header the reader refuses", 0, 0,
       [] {
         return QStringLiteral("The layout's oscilloscope part could not be loaded again: ") + Lang_Text(8, 93) +
                QStringLiteral(" (a base period of 0 \u00B5s (1 \u00B5s or more allowed))");
       },
       "layout_saved_without_oscilloscope_box"},
      {"a caption of 2,200,000 characters", 50, 2200000,
       [] { return QStringLiteral("With that part the file would be larger than 4 MiB, the most a layout file holds."); },
       "layout_saved_without_oscilloscope_too_large_box"},
  };
  const QStringList other_blocks{"Main_Window", "Menu_Buttons", "Messages", "Servis_Motion", "Parameters",
                                 "Monitors",    "Monitor_1",    "Monitor_2", "User_Prog"};
  for (const auto& c : cases) {
    const QString tag = QString::fromLatin1(c.name) + QStringLiteral(": ");
    TLayout_Program t;
    QVERIFY(t.Start(Settings_With_Flags(true, true, true, true)));
    TForm1& f = t.F();
    f.resize(1366, 740);
    QVERIFY(t.p->Connection->Connect_To_Device(false));
    bool shot = false;
    f.Message_Box_Runner = [&](QMessageBox& b) {
      if (!shot && b.text().startsWith(QStringLiteral("The layout was saved without"))) {
        b.show();
        QApplication::processEvents();
        Save_Screenshot(&b, QString::fromLatin1(c.screenshot));
        shot = true;
      }
      t.boxes.Runner()(b);
    };
    auto left_out = [&](const QString& file) {
      return QStringLiteral("The layout was saved without its oscilloscope part (section \"Oscilloscope\").\n\n") +
             Lang_Text(0, 10) + QLatin1Char(' ') + file + QLatin1Char('\n') + c.why();
    };
    auto log = [&f] { return f.RichEdit_Debug->toPlainText(); };

    // The other blocks.
    f.ToolButton_Messages->setChecked(true);
    f.ToolButton_MessagesClick();
    f.Panel_Dolni_1->setFixedHeight(120);
    const std::vector<int> params = Addressable_Params(1);
    QVERIFY(!Add_Monitor_Param(params[0], 0));
    t.User_Prog_File()->setText(QStringLiteral("/data/My program.krvu"));
    t.Osc_Settings()->setFixedHeight(250);
    // The held record: one channel of one word.
    const int int_row = Row_Of_Type(0);
    QVERIFY(int_row >= 0);
    QCOMPARE(Add_Osc_Channel(int_row, 0, false), 0);
    Osc_Channels().Channel(1).Enable = true;
    T_Osc_Buffer& b = Osc_Buffer();
    QVERIFY(b.Set_Length(300));
    for (int i = 0; i < 300; ++i) b.Set_Word(i, i * 7 - 100);
    QVERIFY(b.Start(100, 0, 100, 0, 50, 1));
    T_Osc_Record_Info info;
    info.Value = {300, c.base_period, 3, 100, 1, 100, 0, 0, 0, 40};
    Osc_Recorder().Set_File_Record(info);
    QString caption;
    if (c.caption_length > 0) {
      // Saved with the caption and opened again, as a user has it.
      while (caption.size() < c.caption_length) caption += QStringLiteral("Speed [rpm] ");
      caption.truncate(c.caption_length);
      Osc_Y_Axes().Axis(1).Caption = caption;
      const QString record = t.folder.Path(QStringLiteral("long.Osc_KRV"));
      Osc_Record_Hooks().Save_File = Osc_Record_Hooks().Open_File = [&record](const T_Osc_File_Dialog&) { return record; };
      QVERIFY(Save_Osc_Record_File());
      Osc_Y_Axes().Axis(1).Caption = QStringLiteral("-");
      t.boxes.answers.push_back(QStringLiteral("Yes"));  // the data-loss question
      QVERIFY(Open_Osc_Record_File());
      QCOMPARE(t.boxes.Texts(), QStringList{Lang_Text(7, 15)});
      t.boxes.boxes.clear();
      QVERIFY(Osc_Recorder().Record_Valid());
      QVERIFY(Osc_Y_Axes().Axis(1).Caption == caption);
    }

    // By the menu, over an old file.
    const QString file = t.folder.Path(QStringLiteral("osc.layout"));
    t.folder.Write(QStringLiteral("osc.layout"), QByteArray("old layout"));
    t.files.push_back(file);
    t.boxes.answers.push_back(QStringLiteral("Yes"));  // replace it
    t.Action("MenuItem_Save_Layout")->trigger();
    QCOMPARE(t.boxes.Texts(), QStringList({Lang_Text(0, 21), left_out(file)}));
    QCOMPARE(t.boxes.boxes.back().icon, QMessageBox::Warning);
    QVERIFY2(shot, qPrintable(tag));
    QVERIFY2(log().contains(left_out(file)), qPrintable(tag + log()));
    QCOMPARE(t.L().Current_File(), file);
    const TIni_Document saved = t.Layout(QStringLiteral("osc.layout"));
    QCOMPARE(saved.Read_Sections(), other_blocks);
    QCOMPARE(saved.Read_Integer("Servis_Motion", "Height", 0), 120);
    QCOMPARE(saved.Read_Integer("Monitor_1", "Count", -1), 1);
    QCOMPARE(saved.Read_String("User_Prog", "File", ""), QStringLiteral("/data/My program.krvu"));
    Save_Screenshot(&f, QStringLiteral("%1_log_1366x740").arg(QString::fromLatin1(c.screenshot).chopped(4)));

    // The file loads its blocks back; the oscilloscope stays as it is.
    f.ToolButton_Messages->setChecked(false);
    f.ToolButton_MessagesClick();
    f.Panel_Dolni_1->setFixedHeight(60);
    Clear_Monitor_Grids(Monitor_Lists());
    t.User_Prog_File()->setText(QString());
    t.Osc_Settings()->setFixedHeight(210);
    t.boxes.boxes.clear();
    t.files.push_back(file);
    t.Action("MenuItem_Load_Layout")->trigger();
    QVERIFY2(t.boxes.boxes.empty(), qPrintable(tag + t.boxes.Texts().join('|')));
    QVERIFY(f.ToolButton_Messages->isChecked());
    QCOMPARE(f.Panel_Dolni_1->height(), 120);
    QCOMPARE(Monitor_Lists().A1.Params(), std::vector<int>{params[0]});
    QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("/data/My program.krvu"));
    QCOMPARE(t.Osc_Settings()->height(), 210);
    QVERIFY(Osc_Recorder().Record_Valid());
    QCOMPARE(Osc_Recorder().Record_Info(), info);
    QCOMPARE(Osc_Channels().Count(), 1);
    if (c.caption_length > 0) QVERIFY(Osc_Y_Axes().Axis(1).Caption == caption);

    if (c.base_period == 0) {
      // The second time source: saved with its oscilloscope part, which reads back.
      T_Osc_Record_Info second = info;
      second[T_Osc_Record_Info::Time_Source] = 1;
      Osc_Recorder().Set_File_Record(second);
      t.files.push_back(t.folder.Path(QStringLiteral("second.layout")));
      t.Action("MenuItem_Save_Layout")->trigger();
      QVERIFY2(t.boxes.boxes.empty(), qPrintable(tag + t.boxes.Texts().join('|')));
      QCOMPARE(t.L().Current_File(), t.folder.Path(QStringLiteral("second.layout")));
      T_Osc_Settings_Part part;
      T_Osc_Record_Error error;
      QVERIFY2(Read_Osc_Settings_Part(t.Layout(QStringLiteral("second.layout")), T_Osc_Settings_Place::Layout, part,
                                      error),
               qPrintable(Osc_Record_Error_Text(error)));
      QCOMPARE(part.Info, second);
      QCOMPARE(int(part.Channels.size()), 1);
      Osc_Recorder().Set_File_Record(info);
    }

    // At close, over an old automatic file: logged and on standard error, no box.
    const QString automatic = t.folder.Path(QStringLiteral("AutoSave.layout"));
    t.folder.Write(QStringLiteral("AutoSave.layout"), QByteArray("old layout"));
    QString errors;
    {
      TStderr_Capture capture(t.folder.Path(QStringLiteral("stderr.txt")));
      QVERIFY(f.close());
      errors = capture.Stop();
    }
    QVERIFY2(t.boxes.boxes.empty(), qPrintable(tag + t.boxes.Texts().join('|')));
    QVERIFY2(log().contains(left_out(automatic)), qPrintable(tag + log()));
    QVERIFY2(errors.contains(QStringLiteral("KRV_GUI: ") + left_out(automatic)), qPrintable(tag + errors));
    QCOMPARE(t.Layout(QStringLiteral("AutoSave.layout")).Read_Sections(), other_blocks);
  }
}

// A layout whose oscilloscope settings the reader refuses (a header with a
// base period of 0 on the internal timer, a field that is no number, a ring
// past the memory): the other blocks and the oscilloscope's window keys
// load, the oscilloscope's lists stay as they are, and the refusal is said
// as a part left out of a save is: which file and why, by the menu in a box
// and the message log, at the first connection in the message log and on
// standard error. The same file with a sound header loads its settings.
void tst_Layouts::a_refused_oscilloscope_part_is_said_and_the_other_blocks_load() {
  TLayout_Program t;
  QVERIFY(t.Start(Settings_With_Flags(false, true, true, true)));
  TForm1& f = t.F();
  f.resize(1366, 740);
  f.ToolButton_Messages->setChecked(true);
  f.ToolButton_MessagesClick();
  const struct {
    const char* name;
    const char* info;  // Record_Info: memory, base period, periods, ring length, words per sample, ...
    QString (*why)();  // once the program has its texts
  } cases[] = {
      {"a base period of 0", "300\\=0\\=3\\=100\\=1\\=100\\=0\\=0\\=0\\=40",
       [] { return Lang_Text(8, 93) + QStringLiteral(" (a base period of 0 \u00B5s (1 \u00B5s or more allowed))"); }},
      {"a field that is no number", "300\\=50\\=3\\=1OO\\=1\\=100\\=0\\=0\\=0\\=40",
       [] { return Lang_Text(8, 93) + QStringLiteral(" (Record_Info)"); }},
      {"a ring past the memory", "300\\=50\\=3\\=301\\=1\\=100\\=0\\=0\\=0\\=40",
       [] { return Lang_Text(8, 95) + QStringLiteral(" (L = 301, W = 1, S = 0, mode 0, time source 0)"); }},
  };
  const char* const sound_info = "300\\=50\\=3\\=100\\=1\\=100\\=0\\=0\\=0\\=40";

  // The layout: a monitored parameter, a user program, two channels and the
  // settings area's height.
  const std::vector<int> params = Addressable_Params(2);
  QVERIFY(!Add_Monitor_Param(params[0], 0));
  t.User_Prog_File()->setText(QStringLiteral("/data/prog.krvu"));
  QCOMPARE(Add_Osc_Channel(params[0], 0, false), 0);
  QCOMPARE(Add_Osc_Channel(params[1], 0, false), 0);
  t.Osc_Settings()->setFixedHeight(260);
  t.files.push_back(t.folder.Path(QStringLiteral("base.layout")));
  t.Action("MenuItem_Save_Layout")->trigger();
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  const auto with_info = [&t](const QString& name, const char* info) {
    TIni_Document ini = t.Layout(QStringLiteral("base.layout"));
    ini.Write_String(QStringLiteral("Oscilloscope"), QStringLiteral("Record_Info"), QString::fromLatin1(info));
    const QString path = t.folder.Path(name);
    return ini.Save_To_File(path, cfUNICODE) ? path : QString();
  };
  // Before each load: other lists, no user program, another height.
  const auto change_all = [&] {
    Clear_Monitor_Grids(Monitor_Lists());
    t.User_Prog_File()->setText(QString());
    Osc_Channels().Delete_All();
    QCOMPARE(Add_Osc_Channel(params[1], 0, false), 0);
    t.Osc_Settings()->setFixedHeight(210);
    t.boxes.boxes.clear();
  };
  const auto other_blocks_loaded_oscilloscope_kept = [&](const QString& tag) {
    QVERIFY2(Monitor_Lists().A1.Params() == std::vector<int>{params[0]}, qPrintable(tag));
    QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("/data/prog.krvu"));
    QCOMPARE(t.Osc_Settings()->height(), 260);
    QCOMPARE(Osc_Channels().Count(), 1);
    QCOMPARE(Osc_Channels().Channel(1).Par_Array_Index, params[1]);
  };
  const auto refused = [](const QString& file, const QString& why) {
    return QStringLiteral("The layout was loaded without its oscilloscope settings (section \"Oscilloscope\").\n\n") +
           Lang_Text(0, 10) + QLatin1Char(' ') + file + QLatin1Char('\n') + why;
  };
  const auto log = [&f] { return f.RichEdit_Debug->toPlainText(); };

  bool shot = false;
  f.Message_Box_Runner = [&](QMessageBox& b) {
    if (!shot && b.text().startsWith(QStringLiteral("The layout was loaded without"))) {
      b.show();
      QApplication::processEvents();
      Save_Screenshot(&b, QStringLiteral("layout_loaded_without_oscilloscope_box"));
      shot = true;
    }
    t.boxes.Runner()(b);
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString tag = QString::fromLatin1(c.name);
    const QString file = with_info(QStringLiteral("refused_%1.layout").arg(++n), c.info);
    QVERIFY2(!file.isEmpty(), qPrintable(tag));
    change_all();
    t.files.push_back(file);
    t.Action("MenuItem_Load_Layout")->trigger();
    QCOMPARE(t.boxes.Texts(), QStringList{refused(file, c.why())});
    QCOMPARE(t.boxes.boxes.back().icon, QMessageBox::Warning);
    QVERIFY2(log().contains(refused(file, c.why())), qPrintable(tag + log()));
    other_blocks_loaded_oscilloscope_kept(tag);
    if (QTest::currentTestFailed()) return;
  }
  QVERIFY(shot);
  Save_Screenshot(&f, QStringLiteral("layout_loaded_without_oscilloscope_log_1366x740"));

  // At the first connection: the message log and standard error, no box.
  const QString automatic = with_info(QStringLiteral("AutoSave.layout"), cases[0].info);
  QVERIFY(!automatic.isEmpty());
  change_all();
  QString errors;
  {
    TStderr_Capture capture(t.folder.Path(QStringLiteral("stderr.txt")));
    QVERIFY(t.L().Auto_Load_Layout_Once());
    errors = capture.Stop();
  }
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  QVERIFY2(log().contains(refused(automatic, cases[0].why())), qPrintable(log()));
  QVERIFY2(errors.contains(QStringLiteral("KRV_GUI: ") + refused(automatic, cases[0].why())), qPrintable(errors));
  other_blocks_loaded_oscilloscope_kept(QStringLiteral("automatic"));

  // A sound header: the oscilloscope part loads, nothing is said.
  const QString sound = with_info(QStringLiteral("sound.layout"), sound_info);
  change_all();
  t.files.push_back(sound);
  t.Action("MenuItem_Load_Layout")->trigger();
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  QCOMPARE(Osc_Channels().Count(), 2);
  QCOMPARE(t.Osc_Settings()->height(), 260);
  QCOMPARE(t.User_Prog_File()->text(), QStringLiteral("/data/prog.krvu"));

  // Settings without a header: a section that holds a channel row, the
  // Y-axis grid's column widths or a trigger row but no Record_Info is a
  // refused part; the window's keys alone are no part and say nothing.
  QCOMPARE(Add_Osc_Trigger(params[0], 0, false), 0);
  t.files.push_back(t.folder.Path(QStringLiteral("trigger.layout")));
  t.Action("MenuItem_Save_Layout")->trigger();
  QVERIFY2(t.boxes.boxes.empty(), qPrintable(t.boxes.Texts().join('|')));
  const TIni_Document with_trigger = t.Layout(QStringLiteral("trigger.layout"));
  const QString section = QStringLiteral("Oscilloscope");
  const QStringList settings_prefixes = {QStringLiteral("Channels_"), QStringLiteral("Triggers_"),
                                         QStringLiteral("Y_Axis_"), QStringLiteral("Record_Info")};
  QStringList window_keys;
  for (const QString& key : with_trigger.Read_Section(section))
    if (std::none_of(settings_prefixes.begin(), settings_prefixes.end(),
                     [&key](const QString& p) { return key.startsWith(p); }))
      window_keys << key;
  QVERIFY(!window_keys.isEmpty());
  const struct {
    const char* key;  // the one settings key kept; nullptr: none
  } headerless[] = {{"Channels_Row_001"}, {"Y_Axis_Col_Width"}, {"Triggers_Row_001"}, {nullptr}};
  for (const auto& c : headerless) {
    const QString tag = c.key ? QString::fromLatin1(c.key) : QStringLiteral("window keys only");
    TIni_Document ini = with_trigger;
    for (const QString& key : ini.Read_Section(section))
      if (!window_keys.contains(key) && key != QLatin1String(c.key)) ini.Delete_Key(section, key);
    QCOMPARE(ini.Read_Section(section).size(), window_keys.size() + (c.key ? 1 : 0));
    const QString file = t.folder.Path(QStringLiteral("headerless_%1.layout").arg(++n));
    QVERIFY(ini.Save_To_File(file, cfUNICODE));
    change_all();
    t.files.push_back(file);
    t.Action("MenuItem_Load_Layout")->trigger();
    const QString why = Lang_Text(8, 93) + QStringLiteral(" (Record_Info)");
    QCOMPARE(t.boxes.Texts(), c.key ? QStringList{refused(file, why)} : QStringList{});
    QVERIFY2(log().contains(refused(file, why)) == bool(c.key), qPrintable(tag));
    other_blocks_loaded_oscilloscope_kept(tag);
    if (QTest::currentTestFailed()) return;
  }
}

QTEST_MAIN(tst_Layouts)
#include "tst_Layouts.moc"
