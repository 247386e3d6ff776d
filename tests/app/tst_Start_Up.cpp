// The program block from start to end: settings, texts, the library, the
// command line, the definition file, and the two fatal steps.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Def_Params.h"
#include "Def_Textu.h"
#include "File_Func_Jazyku.h"
#include "Firmware_Package.h"
#include "Funkce_Jazyku.h"
#include "Global_Param.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "KRV_Program.h"
#include "Secondary_Forms.h"
#include "Textove_Funkce.h"
#include "Vyber_Registru.h"
#include "TForm1.h"
#include "Default_Text_Count.h"
#include "Hostile_Files.h"
#include "Silent_Fuse.h"
#include "Ui_Test_Support.h"
#include "Vcl_Controls.h"

namespace {

QString Log_Of(const TProgram& p) { return p.Form1->RichEdit_Debug->toPlainText(); }

// A program started with a file-size limit, as `ulimit -f` starts it: the
// signal of a write past the limit ends it unless it says otherwise.
class TSize_Limited_Process : public QProcess {
 public:
  explicit TSize_Limited_Process(rlim_t bytes) : bytes_(bytes) {}

 protected:
  void setupChildProcess() override {
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    limit.rlim_cur = bytes_;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }

 private:
  rlim_t bytes_;
};

}  // namespace

class tst_Start_Up : public QObject {
  Q_OBJECT

 private slots:
  void without_settings_file_defaults_are_written();
  void language_file_renames_the_real_windows();
  void every_text_of_the_table_follows_the_language_file();
  void update_file_rewrites_the_language_file();
  void missing_library_ends_with_its_message();
  void library_without_last_export_is_refused();
  void interface_not_created_is_never_called_at_shut_down();
  void broken_definition_file_ends_with_its_message();
  void run_program_returns_the_exit_status();
  void command_line_chooses_definition_files();
  void real_library_starts();
  void device_type_is_clamped_when_read();
  void library_version_text();
  void archive_tool_and_left_firmware_folders();
  void a_shared_data_folder_is_left_as_it_is();
  void a_data_folder_that_never_answers_holds_up_no_start();
  void settings_file_beyond_2_gib_is_kept();
  void fifo_and_device_names_do_not_hang_the_start();
  void update_file_keeps_a_language_file_that_was_not_read();
  void file_size_limit_does_not_end_the_program();
};

void tst_Start_Up::without_settings_file_defaults_are_written() {
  TProgram_Folder folder;
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  {
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Running));
    QVERIFY(p.Form1->Start_Up_Done);
    QVERIFY(p.Form1->Refresh_Timer_On());
    const QString ini = folder.Read_Text(QStringLiteral("Parameters.ini"));
    for (const char* key : {"[Language]", "[Communication]", "[Editation]", "[Osc_Data_Export]", "[Layout]",
                            "[Directory]", "Scan_TimeOut=200", "Device_Type=0"})
      QVERIFY2(ini.contains(QLatin1String(key)), key);
    QVERIFY(Log_Of(p).contains(QStringLiteral("New items added to file")));
    // The library's version in the connection page.
    QCOMPARE(p.Form1->Panel_Comm_Dll_Verze->Caption(), QStringLiteral(" Comm DLL [x64] ver.: 3.20 - 25.02.2021"));
    // The definitions of the shipped file are loaded; the language folder exists.
    QVERIFY(p.Initialised().param_definitions);
    QVERIFY(QFileInfo(folder.Path(QStringLiteral("Language"))).isDir());
    // The only box: the missing default language file.
    QCOMPARE(boxes.boxes.size(), size_t(1));
    // Lower panels closed, production tab gone, caption of device type 0.
    QVERIFY(p.Form1->Panel_Dolni_1->isHidden());
    QVERIFY(p.Form1->Panel_Dolni_2->isHidden());
    QCOMPARE(p.Form1->Panel_Dolni_1->height(), 150);
    QCOMPARE(p.Form1->IceTabSet_Hl->count(), 4);
    QCOMPARE(p.Form1->windowTitle(), QStringLiteral("KRV GUI [x64]   ver.: 1.35.10,  2023/07/18"));
    QCOMPARE(p.Form1->Base_Caption(), p.Form1->windowTitle());
  }
  // Shut-down destroyed the interface and unloaded the library.
  QVERIFY(folder.Library_Calls().contains(QStringLiteral("Destroy_Interface")));
  QVERIFY(!Comm_DLL_Loaded());
  // A second start finds every key: nothing new.
  TProgram p2;
  QCOMPARE(p2.Form_Show({}), int(Exit_Running));
  QVERIFY(!Log_Of(p2).contains(QStringLiteral("New items added to file")));
}

void tst_Start_Up::language_file_renames_the_real_windows() {
  TProgram_Folder folder;
  folder.Write(QStringLiteral("Language/Czech.lang"),
               QStringLiteral("00_001=Ne\r\n"
                              "04_000=Spojen\u00ED\r\n"
                              "04_025=Glob\u00E1ln\u00ED parametry\r\n"
                              "04_050=Nastaven\u00ED\r\n"
                              "04_080=Jog\r\n"
                              "05_023=P\u0159ipojit\r\n"
                              "02_060=V\u00FDb\u011Br os\r\n"
                              "02_085=<b>Vypnout</b>\r\n"
                              "04_051= Komunikace \r\n")
                   .toUtf8());
  folder.Write(QStringLiteral("Parameters.ini"), "[Language]\r\nFile=%App_Dir%\\Language\\Czech.lang\r\n");
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({}), int(Exit_Running));
  QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('|'))));
  TForm1& f = *p.Form1;
  QCOMPARE(f.IceTabSet_Hl->tabText(0), QStringLiteral("Spojen\u00ED"));
  QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("BitBtn_Pripojeni_k_Zarizeni"))->text(), QStringLiteral("P\u0159ipojit"));
  QCOMPARE(Hint(f.ToolButton_Config), QStringLiteral("Glob\u00E1ln\u00ED parametry"));
  QVERIFY(f.ToolButton_Config->text() != Hint(f.ToolButton_Config));  // the caption stays
  // Texts stay plain: markup is shown as typed, and the twin receives the copy.
  QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("SpeedButton_Status_Disable_A0"))->text(), QStringLiteral("<b>Vypnout</b>"));
  QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("SpeedButton_Status_Disable_A1"))->text(), QStringLiteral("<b>Vypnout</b>"));
  // A combo box with fewer pieces than items: the rest marked, copied to the twin.
  auto* c0 = f.findChild<QComboBox*>(QStringLiteral("ComboBox_Servis_Motion_Type_A0"));
  auto* c1 = f.findChild<QComboBox*>(QStringLiteral("ComboBox_Servis_Motion_Type_A1"));
  QCOMPARE(c0->itemText(0), QStringLiteral("Jog"));
  QCOMPARE(c0->itemText(1), QStringLiteral("? - Continual speed"));
  QCOMPARE(c0->count(), 7);
  QCOMPARE(c1->itemText(1), QStringLiteral("? - Continual speed"));
  // Secondary windows: captions and controls.
  QCOMPARE(p.Form_Select_Axis->windowTitle(), QStringLiteral("V\u00FDb\u011Br os"));
  QCOMPARE(p.Form_Global_Param->windowTitle(), QStringLiteral("Nastaven\u00ED"));
  QCOMPARE(p.Form_Global_Param->findChild<QGroupBox*>(QStringLiteral("GroupBox_Komunikace"))->title(),
           QStringLiteral(" Komunikace "));
  // Message-box captions come from the table.
  std::unique_ptr<QMessageBox> box(f.Build_Message_Box(QStringLiteral("?"), TMsg_Kind::Warning, Btn_Yes | Btn_No, TMsg_Result::No));
  QCOMPARE(box->findChild<QAbstractButton*>(QStringLiteral("No"))->text(), QStringLiteral("Ne"));
  // The settings dialog lists the language and selects it.
  QCOMPARE(p.Form_Global_Param->ComboBoxEx_Jazyky->currentText(), QStringLiteral("Czech"));
}

namespace {

// Every text a widget shows: window titles, captions, button and tab texts,
// hints, menu items, combo-box items and the captions of list and grid
// headers.
QStringList Shown_Texts(const QWidget* w) {
  QStringList t;
  if (w->isWindow()) t << w->windowTitle();
  if (auto* l = qobject_cast<const QLabel*>(w)) t << l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) t << b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) t << g->title();
  if (auto* p = qobject_cast<const TPanel*>(w)) t << p->Caption();
  if (auto* b = qobject_cast<const QTabBar*>(w))
    for (int i = 0; i < b->count(); ++i) t << b->tabText(i);
  if (auto* c = qobject_cast<const QComboBox*>(w))
    for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
  if (auto* h = qobject_cast<const QHeaderView*>(w); h && h->model())
    for (int i = 0; i < h->count(); ++i) t << h->model()->headerData(i, h->orientation()).toString();
  t << Hint(w) << w->accessibleName();
  for (const QAction* a : w->actions()) t << a->text();
  return t;
}

}  // namespace

// A language file that changes every text of the table (each one prefixed,
// as a translation would replace it): no window built at start-up shows a
// text of the table in its English default.
void tst_Start_Up::every_text_of_the_table_follows_the_language_file() {
  const QString mark = QStringLiteral("\u00A7");
  TLanguage_Text_Table english;
  english.Define_Default_Texts();
  TLanguage_Text_Table marked;
  QSet<QString> defaults;
  QSet<QPair<int, int>> combos;
  for (const TText_Control_Entry& e : Text_Control_Entries())
    if (e.control.kind == TControl_Kind::Combo_Box) combos.insert({e.group, e.item});
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i) {
      if (!english.Is_Set(g, i)) continue;
      QString text = english.Lang_Text(g, i);
      if (combos.contains({g, i})) {
        // Every item of a combo box.
        QStringList items;
        while (!text.isEmpty()) items << Unescape_Text(Take_Escaped_Key(text));
        QString joined;
        for (const QString& item : items) {
          defaults.insert(item);
          joined += (joined.isEmpty() ? QString() : QStringLiteral("\\=")) + Escape_Text(mark + item);
        }
        QVERIFY(marked.Set_Text(g, i, joined));
      } else {
        defaults.insert(text);
        QVERIFY(marked.Set_Text(g, i, mark + text));
      }
    }
  // Texts that are no words of their own: the same in every language.
  for (const char* neutral : {"", "-", "*", "+", "%", "x", "X", "Y", "1", "2", "...", "?"}) defaults.remove(QLatin1String(neutral));

  TProgram_Folder folder;
  QVERIFY(QDir().mkpath(folder.Path(QStringLiteral("Language"))));
  QVERIFY(Save_Language_File(folder.Path(QStringLiteral("Language/Marked.lang")), marked));
  folder.Write(QStringLiteral("Parameters.ini"), "[Language]\r\nFile=%App_Dir%\\Language\\Marked.lang\r\n");
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({}), int(Exit_Running));
  QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('|'))));

  // The register picker's window title, and the user code's " Parameters "
  // box, which shares its text with the serial number's.
  QCOMPARE(p.Form_Vyber_Registru->windowTitle(), mark + QStringLiteral("Register selection"));
  QCOMPARE(p.Form1->findChild<QGroupBox*>(QStringLiteral("GroupBox7"))->title(), mark + QStringLiteral(" Parameters "));
  QCOMPARE(p.Form1->findChild<QGroupBox*>(QStringLiteral("GroupBox8"))->title(), mark + QStringLiteral(" Parameters "));

  // Fixed names that the table does not hold, though it has the same words
  // elsewhere: the gear's source axis (beside "WritePosition" and "Servo
  // Tick") and the title of the message column (beside "System Time").
  const QStringList fixed = {QStringLiteral("ComboBoxt_Servis_Motion_Gear_Source_Axis_A0"),
                             QStringLiteral("ComboBoxt_Servis_Motion_Gear_Source_Axis_A1"),
                             QStringLiteral("VirtualStringTree_ODS")};
  int translated = 0;
  // Of the main window (the dialogs take some of their texts when they are
  // shown), or of every window.
  auto english_left = [&](bool main_window_only) {
    QStringList left;
    translated = 0;
    for (QWidget* w : QApplication::allWidgets()) {
      if (main_window_only && w->window() != p.Form1) continue;
      if (fixed.contains(w->objectName()) || (w->parentWidget() && fixed.contains(w->parentWidget()->objectName())))
        continue;
      for (const QString& text : Shown_Texts(w)) {
        translated += text.startsWith(mark);
        if (defaults.contains(text))
          left << w->window()->objectName() + QLatin1Char('/') + w->objectName() + QStringLiteral(" in ") +
                      (w->parentWidget() ? w->parentWidget()->objectName() : QString()) + QStringLiteral(": \"") + text +
                      QLatin1Char('"');
      }
    }
    left.removeDuplicates();
    return left.join(QLatin1Char('\n'));
  };
  // As the start leaves the windows, before the first refresh of the status.
  QString left = english_left(true);
  QVERIFY2(left.isEmpty(), qPrintable(left));
  p.Form_Load_Error_Info->Fill({});
  const QList<QWidget*> dialogs = {p.Form_Vyber_Registru, p.Form_Select_Axis, p.Form_Global_Param,
                                   p.Form_Load_Error_Info};
  for (QWidget* d : dialogs) d->show();
  QCoreApplication::processEvents();
  left = english_left(false);
  QVERIFY2(left.isEmpty(), qPrintable(left));
  QVERIFY2(translated > 300, qPrintable(QString::number(translated)));
  Save_Screenshot(p.Form_Vyber_Registru, QStringLiteral("language_marked_register_picker"));
  for (QWidget* d : dialogs) d->hide();

  // The production page as the main window shows it at 1366x768.
  p.Form1->resize(1366, 768);
  p.Form1->show();
  QCoreApplication::processEvents();
  auto* production = p.Form1->findChild<QWidget*>(QStringLiteral("TabSheet_Hl_Servis"));
  QVERIFY(production);
  production->resize(1366, 600);
  QCoreApplication::processEvents();
  Save_Screenshot(production, QStringLiteral("language_marked_production_page_1366x768"));
}

void tst_Start_Up::update_file_rewrites_the_language_file() {
  TProgram_Folder folder;
  folder.Write(QStringLiteral("Language/English.lang"), "04_000=Links\r\n");
  folder.Write(QStringLiteral("Parameters.ini"), "[Language]\r\nUpdate_File=-1\r\n");
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({}), int(Exit_Running));
  QVERIFY(boxes.boxes.empty());
  const QStringList lines =
      folder.Read_Text(QStringLiteral("Language/English.lang")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  int set = 0;
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i) set += Language_Text_Table().Is_Set(g, i) ? 1 : 0;
  QCOMPARE(set, Default_Text_Total);
  int entries = 0;
  for (const QString& l : lines) entries += QRegularExpression(QStringLiteral("^\\d\\d_\\d\\d\\d=")).match(l).hasMatch();
  QCOMPARE(entries, set);
  QVERIFY(lines.contains(QStringLiteral("04_000=Links")));
  QVERIFY(lines.contains(QStringLiteral("05_023=Connect")));
  // The request is used once.
  QVERIFY(folder.Read_Text(QStringLiteral("Parameters.ini")).contains(QStringLiteral("Update_File=0")));
}

void tst_Start_Up::missing_library_ends_with_its_message() {
  TProgram_Folder folder{QString()};
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({}), int(Exit_Comm_Library));
  QVERIFY(!boxes.boxes.empty());
  QCOMPARE(boxes.boxes.back().text, QStringLiteral("Loading of communication functions from DDL library failed."));
  QCOMPARE(boxes.boxes.back().icon, QMessageBox::Critical);
  QVERIFY(!p.Form1->Start_Up_Done);
  QVERIFY(!p.Form1->Refresh_Timer_On());
  QVERIFY(!p.Initialised().param_definitions);
}

void tst_Start_Up::library_without_last_export_is_refused() {
  TProgram_Folder folder(QStringLiteral("without_last"));
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  {
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Comm_Library));
    QVERIFY(!Comm_DLL_Loaded());
    QVERIFY(Comm_DLL_Error().contains(QStringLiteral("Read_Info_Double")));
    QVERIFY(Comm_Api().Create_Interface == nullptr);  // nothing published
  }
  QVERIFY(folder.Library_Calls().isEmpty());
}

void tst_Start_Up::interface_not_created_is_never_called_at_shut_down() {
  TProgram_Folder folder(QStringLiteral("create_fails"));
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  {
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Comm_Library));
    QCOMPARE(boxes.boxes.back().text, QStringLiteral("Communication interface can not be created (WinPcap)."));
    QVERIFY(Comm_DLL_Loaded());  // stays loaded until the end
  }
  QCOMPARE(folder.Library_Calls(), QStringList{QStringLiteral("Create_Interface")});
  QVERIFY(!Comm_DLL_Loaded());
}

void tst_Start_Up::broken_definition_file_ends_with_its_message() {
  TProgram_Folder folder(QStringLiteral("full"), false);
  folder.Write(QStringLiteral("Def_Parameters.par"), "Broken line without items\r\n");
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  {
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Param_Definitions));
    QVERIFY(!boxes.boxes.empty());
    QCOMPARE(boxes.boxes.back().icon, QMessageBox::Critical);
    QVERIFY(!p.Initialised().param_definitions);
    QVERIFY(!p.Form1->Start_Up_Done);
    QVERIFY(p.Form1->RichEdit_Debug->toPlainText().contains(QStringLiteral("Reading definition file of parameters")));
  }
  // The interface was created, so the shut-down ends the connection and
  // destroys it.
  QCOMPARE(folder.Library_Calls(), (QStringList{QStringLiteral("Create_Interface"), QStringLiteral("Close_Connection"),
                                                QStringLiteral("Destroy_Interface")}));
}

void tst_Start_Up::run_program_returns_the_exit_status() {
  {
    TProgram_Folder folder{QString()};
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    QCOMPARE(Run_Program(*qApp), int(Exit_Comm_Library));
  }
  {
    TProgram_Folder folder(QStringLiteral("full"), false);
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    QCOMPARE(Run_Program(*qApp), int(Exit_Param_Definitions));  // no definition file at all
    QVERIFY(!boxes.boxes.empty());
  }
}

void tst_Start_Up::command_line_chooses_definition_files() {
  TProgram_Folder folder(QStringLiteral("full"), false);
  // The default file is broken; the command line names a good one in another
  // folder (any letter case of the prefix, the path as given).
  folder.Write(QStringLiteral("Def_Parameters.par"), "Broken\r\n");
  QDir().mkpath(folder.Path(QStringLiteral("Other")));
  QFile::copy(QStringLiteral(KRV_DEF_PARAMETERS), folder.Path(QStringLiteral("Other/Drive.PAR")));
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({QStringLiteral("-pAr:") + folder.Path(QStringLiteral("Other/Drive.PAR")),
                        QStringLiteral("/PAR2:") + folder.Path(QStringLiteral("missing.par"))}),
           int(Exit_Running));
  QCOMPARE(p.Def_File_1, folder.Path(QStringLiteral("Other/Drive.PAR")));
  QCOMPARE(p.Def_File_2, QString());
  QVERIFY(Param_Table().Count() > 0);
}

void tst_Start_Up::real_library_starts() {
  const QString real = QFileInfo(QStringLiteral(KRV_GUI_PROGRAM)).path() + QStringLiteral("/libKRL_Comm_Int_x64.so");
  if (!QFileInfo::exists(real)) QSKIP("the communication library is not built");
  TProgram_Folder folder{QString()};
  QFile::copy(real, folder.Path(QStringLiteral("libKRL_Comm_Int_x64.so")));
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({}), int(Exit_Running));
  QVERIFY(p.Form1->Panel_Comm_Dll_Verze->Caption().startsWith(QStringLiteral(" Comm DLL [x64] ver.: ")));
}

void tst_Start_Up::device_type_is_clamped_when_read() {
  TProgram_Folder folder;
  folder.Write(QStringLiteral("Parameters.ini"), "[Editation]\r\nDevice_Type=7\r\n");
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  TProgram p;
  QCOMPARE(p.Form_Show({}), int(Exit_Running));
  QCOMPARE(Global_Parameters().Device_Type, 2);
  QVERIFY(p.Form1->windowTitle().startsWith(QStringLiteral("QOV GUI [x64]")));
}

void tst_Start_Up::library_version_text() {
  QCOMPARE(Comm_DLL_Version_Text(320250221), QStringLiteral("3.20 - 25.02.2021"));
  QCOMPARE(Comm_DLL_Version_Text(20250221), QStringLiteral("0.20 - 25.02.2021"));  // padded to nine digits
  QCOMPARE(Comm_DLL_Version_Text(1220250221), QStringLiteral("12.20 - 25.02.2021"));
  QCOMPARE(Comm_DLL_Version_Text(0), QStringLiteral("0.00 - 00.00.2000"));
}

// A folder of files with a sub-folder, for a planted link to lead to.
static QString Make_Link_Target(const QString& folder) {
  QDir().mkpath(folder + QStringLiteral("/sub"));
  for (const QString& name : {QStringLiteral("/a.txt"), QStringLiteral("/sub/b.txt")}) {
    QFile f(folder + name);
    if (f.open(QIODevice::WriteOnly)) f.write(name.toUtf8());
  }
  return folder;
}
static bool Link_Target_Intact(const QString& folder) {
  for (const QString& name : {QStringLiteral("/a.txt"), QStringLiteral("/sub/b.txt")}) {
    QFile f(folder + name);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != name.toUtf8()) return false;
  }
  return true;
}

// The folders firmware packages are opened in, in the test's own folder: a
// private runtime folder (XDG_RUNTIME_DIR) and a data home (XDG_DATA_HOME),
// both taken back at the end.
struct TFirmware_Folders {
  QTemporaryDir work;
  QString run = work.path() + QStringLiteral("/run");
  QByteArray old_run = qgetenv("XDG_RUNTIME_DIR");
  QByteArray old_data_home = qgetenv("XDG_DATA_HOME");
  TFirmware_Folders() {
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (work.path() + QStringLiteral("/data")).toLocal8Bit());
  }
  ~TFirmware_Folders() {
    qputenv("XDG_RUNTIME_DIR", old_run);
    qputenv("XDG_DATA_HOME", old_data_home);
  }
  // The program's data folder under the data home.
  static QString Data() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }
};

// The archive tool is the settings' one or the system's, never one from
// PATH; package folders that a killed run left in the private folder are
// removed at start-up, and those in the program's data folder at a start
// without a private runtime folder (the one that would open packages
// there), and nothing a link leads to: neither a link named like a package
// folder nor one inside such a folder is followed. Every link leads into the
// test's own folder.
void tst_Start_Up::archive_tool_and_left_firmware_folders() {
  TFirmware_Folders folders;
  QTemporaryDir& work = folders.work;
  const QString& run = folders.run;
  const QString data = folders.Data();
  QVERIFY(data.startsWith(work.path() + QStringLiteral("/data/")));
  QDir().mkpath(data);
  QProcess gone;  // a run that has ended: its process id is free
  gone.start(QStringLiteral("/bin/cat"), QStringList());
  QVERIFY(gone.waitForStarted());
  const qint64 gone_pid = gone.processId();
  gone.closeWriteChannel();
  QVERIFY(gone.waitForFinished());
  const QString left = run + QStringLiteral("/KRV_Firmware-%1-abc123").arg(gone_pid);
  QDir().mkpath(left);
  QFile image(left + QStringLiteral("/FW.MCS"));
  QVERIFY(image.open(QIODevice::WriteOnly));
  image.close();
  const QString prefix = QStringLiteral("/KRV_Firmware-%1-").arg(gone_pid);
  const QString run_target = Make_Link_Target(work.path() + QStringLiteral("/run-target"));
  const QString data_target = Make_Link_Target(work.path() + QStringLiteral("/data-target"));
  const QString inside_target = Make_Link_Target(work.path() + QStringLiteral("/inside-target"));
  const QString run_link = run + prefix + QStringLiteral("abcdef");
  const QString data_link = data + prefix + QStringLiteral("zzzzzz");
  QVERIFY(QFile::link(run_target, run_link));
  QVERIFY(QFile::link(data_target, data_link));
  const QString data_left = data + prefix + QStringLiteral("left00");
  QDir().mkpath(data_left + QStringLiteral("/sub"));
  QVERIFY(QFile::link(inside_target, data_left + QStringLiteral("/folder-link")));
  QVERIFY(QFile::link(inside_target + QStringLiteral("/sub"), data_left + QStringLiteral("/sub/sub-link")));
  const QString stand_in = work.path() + QStringLiteral("/7zz");
  QFile::copy(QStringLiteral("/bin/true"), stand_in);
  QFile::setPermissions(stand_in, QFile::ReadOwner | QFile::ExeOwner);
  const struct {
    const char* name;
    QString configured;
    QString found;
  } cases[] = {
      {"none set: the system's", QString(), QStringLiteral("/usr/bin/7zz")},
      {"a stand-in set", stand_in, stand_in},
      {"a missing one set: none", work.path() + QStringLiteral("/none/7zz"), QString()},
  };
  for (const auto& c : cases) {
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TProgram_Folder folder;
    folder.Write(QStringLiteral("Parameters.ini"),
                 (QStringLiteral("[Directory]\r\nArchive_Tool=") + c.configured + QStringLiteral("\r\n")).toUtf8());
    folder.Write(QStringLiteral("Language/English.lang"), "");
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Running));
    QVERIFY2(Archive_Tool_Path() == c.found, c.name);
    QVERIFY2(p.Form1->MenuItem_Firmware->isEnabled() == !c.found.isEmpty(), c.name);
    QVERIFY2(!QFileInfo::exists(left), c.name);
    QVERIFY2(QFileInfo(data_left).isDir(), c.name);
    QVERIFY2(QFileInfo(data).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             c.name);
    QVERIFY2(QFileInfo(run_link).isSymLink() && QFileInfo(data_link).isSymLink(), c.name);
    for (const QString& target : {run_target, data_target, inside_target})
      QVERIFY2(Link_Target_Intact(target), qPrintable(target));
  }
  Locate_Archive_Tool(QString());
  // A start without a private runtime folder cleans the data folder.
  qunsetenv("XDG_RUNTIME_DIR");
  {
    TProgram_Folder folder;
    folder.Write(QStringLiteral("Language/English.lang"), "");
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Running));
  }
  QVERIFY(!QFileInfo::exists(data_left));
  QVERIFY(QFileInfo(data_link).isSymLink());
  for (const QString& target : {run_target, data_target, inside_target})
    QVERIFY2(Link_Target_Intact(target), qPrintable(target));
}

// The program installed in its own data folder, shared with a group
// (drwxrwsr-x): a start changes neither the folder's mode nor what is in it,
// whether the private runtime folder is used or the data folder would be
// needed; in that case the log says why it is not used.
void tst_Start_Up::a_shared_data_folder_is_left_as_it_is() {
  TFirmware_Folders folders;
  QTemporaryDir& work = folders.work;
  const QString& run = folders.run;
  const QString data = folders.Data();
  QVERIFY(data.startsWith(work.path() + QStringLiteral("/data/")));
  QVERIFY(QDir().mkpath(data));
  QVERIFY(::chmod(QFile::encodeName(data).constData(), 02775) == 0);
  // What is installed there, and a folder named like a left package folder.
  QFile program_file(data + QStringLiteral("/KRV_GUI"));
  QVERIFY(program_file.open(QIODevice::WriteOnly));
  program_file.close();
  const QString left = data + QStringLiteral("/KRV_Firmware-2147483647-left00");
  QVERIFY(QDir().mkpath(left));
  const QString said = QStringLiteral("is not used for firmware packages: others may enter it (mode 2775");
  const struct {
    const char* name;
    bool private_run;
  } cases[] = {{"a private runtime folder", true}, {"no runtime folder", false}};
  for (const auto& c : cases) {
    if (c.private_run)
      qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    else
      qunsetenv("XDG_RUNTIME_DIR");
    TProgram_Folder folder;
    folder.Write(QStringLiteral("Language/English.lang"), "");
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Running));
    struct stat st {};
    QVERIFY2(::stat(QFile::encodeName(data).constData(), &st) == 0, c.name);
    QVERIFY2((st.st_mode & 07777) == 02775, c.name);
    QVERIFY2(QFileInfo(left).isDir() && QFileInfo::exists(data + QStringLiteral("/KRV_GUI")), c.name);
    QVERIFY2(Log_Of(p).contains(data + QLatin1Char(' ') + said) == !c.private_run, qPrintable(Log_Of(p)));
  }
}

// A data folder that never answers holds up no start while the runtime
// folder is private, which packages are then opened in: the start goes on,
// removes a package folder that a killed run left in the runtime folder,
// and says nothing of the data folder. It is a FUSE file system whose
// daemon never reads a request. Root only; the start runs in a child in a
// mount namespace of its own, which is killed after 60 s whatever happens
// (the mount ends with it).
void tst_Start_Up::a_data_folder_that_never_answers_holds_up_no_start() {
  if (::geteuid() != 0) QSKIP("only root may mount: the FUSE case is skipped");
  TFirmware_Folders folders;
  const QString data = folders.Data();
  QVERIFY(data.startsWith(folders.work.path() + QStringLiteral("/data/")));
  const QString dev = folders.work.path() + QStringLiteral("/dev");
  const QString left = folders.run + QStringLiteral("/KRV_Firmware-2147483647-left00");
  for (const QString& f : {data, dev, left + QStringLiteral("/sub")}) QVERIFY(QDir().mkpath(f));
  TProgram_Folder folder;
  folder.Write(QStringLiteral("Language/English.lang"), "");
  const QStringList got = In_Child(
      [&]() -> QStringList {
        QString why = Enter_Private_Mount_Namespace();
        if (why.isEmpty()) why = Make_Fuse_Device(dev);
        if (why.isEmpty()) why = Mount_Silent_Fuse(dev + QStringLiteral("/fuse"), data);
        if (!why.isEmpty()) return {QStringLiteral("skipped"), why};
        TBox_Recorder boxes;
        TDefault_Runner runner(boxes);
        TProgram p;
        const int code = p.Form_Show({});
        return {QStringLiteral("done"), QString::number(code), Log_Of(p)};
      },
      60);
  QVERIFY2(got != QStringList{QStringLiteral("timed out")}, "the start waited on a data folder that never answers");
  QVERIFY2(got.size() >= 2, qPrintable(got.join(QLatin1Char('\n'))));
  if (got[0] == QStringLiteral("skipped")) QSKIP(qPrintable(got[1]));
  QCOMPARE(got.size(), 3);
  QCOMPARE(got[1], QString::number(Exit_Running));
  QVERIFY2(!got[2].contains(data), qPrintable(got[2]));
  QVERIFY(!QFileInfo::exists(left));
}

// A settings file too large to be read keeps every byte: the start goes on
// with the defaults and says why.
void tst_Start_Up::settings_file_beyond_2_gib_is_kept() {
  TProgram_Folder folder;
  folder.Write(QStringLiteral("Language/English.lang"), QByteArray());
  const QByteArray head = "[Communication]\r\nNet_Adapter=eth7\r\n";
  const QString ini = folder.Path(QStringLiteral("Parameters.ini"));
  QVERIFY(Make_Sparse_File(ini, Huge_File_Size, head));
  TBox_Recorder boxes;
  TDefault_Runner runner(boxes);
  {
    TProgram p;
    QCOMPARE(p.Form_Show({}), int(Exit_Running));
    QVERIFY(Log_Of(p).contains(QStringLiteral("File could not be read:  The file is larger than 4 MiB")));
    QVERIFY(!Log_Of(p).contains(QStringLiteral("New items added to file")));
    QVERIFY(Global_Parameters().Net_Adapter.isEmpty());
  }
  QCOMPARE(QFileInfo(ini).size(), Huge_File_Size);
  QFile f(ini);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.read(head.size()), head);
}

// A FIFO or a link to a device where the settings, the language file or the
// definition file should be: refused at once with the file's error.
void tst_Start_Up::fifo_and_device_names_do_not_hang_the_start() {
  const QString reason = QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).");
  struct Case {
    const char* name;  // the file that is no regular file
    bool fifo;         // else a link to a zero device node of the test's own
    int exit;
    QString box;  // what the last box ends with (empty: no box)
  } cases[] = {
      {"Parameters.ini", true, Exit_Running, QString()},
      {"Parameters.ini", false, Exit_Running, QString()},
      {"Language/Other.lang", true, Exit_Running, QStringLiteral("Language/Other.lang\n") + reason},
      {"Language/Other.lang", false, Exit_Running, QStringLiteral("Language/Other.lang\n") + reason},
      {"Def_Parameters.par", true, Exit_Param_Definitions, QStringLiteral("Def_Parameters.par\n") + reason},
      {"Def_Parameters.par", false, Exit_Param_Definitions, QStringLiteral("Def_Parameters.par\n") + reason},
  };
  bool skipped = false;
  for (const Case& c : cases) {
    if (!c.fifo && !Can_Make_Device_Nodes()) {
      skipped = true;
      continue;
    }
    const QString name = QString::fromLatin1(c.name);
    TProgram_Folder folder(QStringLiteral("full"), name != QStringLiteral("Def_Parameters.par"));
    folder.Write(QStringLiteral("Language/English.lang"), QByteArray());
    if (name.startsWith(QStringLiteral("Language/")))
      folder.Write(QStringLiteral("Parameters.ini"), "[Language]\r\nFile=%App_Dir%\\Language\\Other.lang\r\n");
    const QString path = folder.Path(name);
    QVERIFY(c.fifo ? Make_Fifo(path) : Make_Link_To_Zero_Device(path));
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    THang_Guard guard("starting with a FIFO or a device as a file");
    TProgram p;
    QCOMPARE(p.Form_Show({}), c.exit);
    if (c.box.isEmpty()) {
      QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('|'))));
      QVERIFY(Log_Of(p).contains(QStringLiteral("File could not be read:  ") + reason));
    } else {
      QVERIFY(!boxes.boxes.empty());
      QVERIFY2(boxes.boxes.back().text.endsWith(c.box), qPrintable(boxes.boxes.back().text));
    }
    // Left as it was.
    QCOMPARE(QFileInfo(path).isSymLink(), !c.fifo);
    QVERIFY(!QFileInfo(path).isFile());
  }
  if (skipped) QSKIP(qPrintable(QStringLiteral("links to a device node: ") + QLatin1String(No_Device_Nodes_Text())));
}

// With the rewrite requested, a language file that is there but could not be
// read (too large, a FIFO, a link to a FIFO or a device) is left as it was:
// the translation is the user's. A missing file is written.
void tst_Start_Up::update_file_keeps_a_language_file_that_was_not_read() {
  const QByteArray head = "00_000=Ano\r\n";
  const auto link_to_fifo = [](const QString& path) {
    return Make_Fifo(path + QStringLiteral(".fifo")) && QFile::link(path + QStringLiteral(".fifo"), path);
  };
  struct Case {
    const char* name;
    bool device;  // needs a device node
    std::function<bool(const QString&)> make;
    bool written;  // the file is rewritten
  };
  const std::vector<Case> cases = {
      {"one byte over the cap", false,
       [head](const QString& f) { return Make_Sparse_File(f, Language_File_Max_Bytes + 1, head); }, false},
      {"beyond 2 GiB", false, [head](const QString& f) { return Make_Sparse_File(f, Huge_File_Size, head); }, false},
      {"FIFO", false, Make_Fifo, false},
      {"link to a FIFO", false, link_to_fifo, false},
      {"link to a zero device node", true, Make_Link_To_Zero_Device, false},
      {"missing", false, [](const QString&) { return true; }, true},
  };
  bool skipped = false;
  for (const Case& c : cases) {
    if (c.device && !Can_Make_Device_Nodes()) {
      skipped = true;
      continue;
    }
    TProgram_Folder folder;
    folder.Write(QStringLiteral("Language/English.lang"), QByteArray());
    folder.Write(QStringLiteral("Parameters.ini"),
                 "[Language]\r\nFile=%App_Dir%\\Language\\Other.lang\r\nUpdate_File=-1\r\n");
    const QString path = folder.Path(QStringLiteral("Language/Other.lang"));
    QVERIFY2(c.make(path), c.name);
    // What the name is, and what it leads to, before the start.
    const QFileInfo info(path);
    const bool was_link = info.isSymLink(), was_file = info.isFile();
    const qint64 old_size = info.size();
    const QString target = was_link ? info.symLinkTarget() : path;
    const bool target_was_file = QFileInfo(target).isFile();
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    THang_Guard guard("starting with a language file that cannot be read");
    {
      TProgram p;
      QCOMPARE(p.Form_Show({}), int(Exit_Running));
      QVERIFY2(Log_Of(p).contains(Lang_Text(0, 53)) == c.written, c.name);
    }
    QVERIFY2(folder.Read_Text(QStringLiteral("Parameters.ini")).contains(QStringLiteral("Update_File=0")), c.name);
    const QFileInfo after(path);
    if (c.written) {
      QVERIFY2(after.isFile(), c.name);
      QVERIFY2(folder.Read_Text(QStringLiteral("Language/Other.lang")).contains(QStringLiteral("05_023=Connect")), c.name);
      continue;
    }
    QVERIFY2(after.isSymLink() == was_link, c.name);
    QVERIFY2(after.isFile() == was_file, c.name);
    QVERIFY2(after.size() == old_size, c.name);
    QVERIFY2(!was_link || after.symLinkTarget() == target, c.name);
    QVERIFY2(QFileInfo(target).exists() && QFileInfo(target).isFile() == target_was_file, c.name);
    if (was_file && !was_link) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QVERIFY2(f.read(head.size()) == head, c.name);
    }
  }
  if (skipped) QSKIP(qPrintable(QStringLiteral("link to a device node: ") + QLatin1String(No_Device_Nodes_Text())));
}

// Started under a file-size limit of 512 bytes (`ulimit -f 1`), the program
// is not ended by it: the settings file, larger than that, is not written,
// the message log says why, an old settings file stays as it was, and the
// start goes on.
void tst_Start_Up::file_size_limit_does_not_end_the_program() {
  constexpr rlim_t limit = 512;
  // The built program in a fresh folder of its own, without the library:
  // the start goes past the settings file and stops at the library, which it
  // names on standard error (then waits on its box).
  QTemporaryDir work;
  const QString bin = work.path() + QStringLiteral("/bin");
  QVERIFY(QDir().mkpath(bin + QStringLiteral("/Language")));
  QVERIFY(QFile::copy(QStringLiteral(KRV_GUI_PROGRAM), bin + QStringLiteral("/KRV_GUI")));
  QFile language(bin + QStringLiteral("/Language/English.lang"));
  QVERIFY(language.open(QIODevice::WriteOnly));
  language.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const QString folder = work.path() + QLatin1Char('/') + QLatin1String(name);
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QLatin1String(name), folder);
  }
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  TSize_Limited_Process program(limit);
  program.setProcessEnvironment(env);
  program.setReadChannel(QProcess::StandardError);
  program.start(bin + QStringLiteral("/KRV_GUI"), QStringList());
  QVERIFY(program.waitForStarted());
  const QString library =
      QStringLiteral("KRV_GUI: ") + QFileInfo(bin).canonicalFilePath() + QStringLiteral("/libKRL_Comm_Int_x64.so: ");
  QString errors;
  const QDeadlineTimer deadline(120000);  // only a start that hangs runs into it
  for (;;) {
    errors += QString::fromLocal8Bit(program.readAllStandardError());
    if (errors.contains(library) || program.state() != QProcess::Running || deadline.hasExpired()) break;
    program.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
  }
  const bool ended = program.state() != QProcess::Running;
  const QString how = program.exitStatus() == QProcess::CrashExit
                          ? QStringLiteral("ended by the signal %1").arg(program.exitCode())
                          : QStringLiteral("ended with %1").arg(program.exitCode());
  program.kill();
  program.waitForFinished();
  QVERIFY2(!ended, qPrintable(how + QStringLiteral(": ") + errors));
  QVERIFY2(errors.contains(library), qPrintable(errors));
  QCOMPARE(QDir(bin).entryList({QStringLiteral("Parameters.ini*")}, QDir::Files | QDir::Hidden), QStringList());

  // In this process: the message log names the settings file and the
  // reason, and an old file keeps every byte.
  const QByteArray old_file = "[Communication]\r\nNet_Adapter=eth7\r\n";
  for (const bool old : {false, true}) {
    TProgram_Folder folder;
    folder.Write(QStringLiteral("Language/English.lang"), QByteArray());
    if (old) folder.Write(QStringLiteral("Parameters.ini"), old_file);
    TBox_Recorder boxes;
    TDefault_Runner runner(boxes);
    TProgram p;
    {
      TFile_Size_Limit size_limit(limit);
      QVERIFY(size_limit.Set());
      QCOMPARE(p.Form_Show({}), int(Exit_Running));
    }
    const QString file = folder.Path(QStringLiteral("Parameters.ini"));
    const QString reason = QStringLiteral("File could not be written:  ") + file +
                           QStringLiteral(" could not be written: ") + QString::fromLocal8Bit(std::strerror(EFBIG));
    QVERIFY2(Log_Of(p).contains(reason), qPrintable(Log_Of(p)));
    QCOMPARE(QDir(folder.Path()).entryList({QStringLiteral("Parameters.ini*")}, QDir::Files | QDir::Hidden),
             old ? QStringList{QStringLiteral("Parameters.ini")} : QStringList());
    if (old) QCOMPARE(folder.Read(QStringLiteral("Parameters.ini")), old_file);
  }
}

QTEST_MAIN(tst_Start_Up)
#include "tst_Start_Up.moc"
