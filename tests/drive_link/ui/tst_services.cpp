// The drive services end to end, as a user drives them: the real program
// (main window, progress window, library from its own folder) against two
// simulated drives on 127.0.0.1 (two axes) and 127.0.0.2 (one axis) inside
// the test's private network namespace, their clocks running in real time.
// Device memory: save to flash, load it back, factory defaults, restart and
// reconnect. Manual motion: jog and positioning seen in the status blocks,
// speed cycling, the jog that stops when its button loses the mouse, the
// panic key. The production page: its access by code from an installation
// file the test writes, and a serial number written, committed and shown.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <memory>

#include "Category_Panel.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "Installation_Config.h"
#include "KRV_Drive_Commands.h"
#include "KRV_Program.h"
#include "Manual_Motion_Panel.h"
#include "Message_Box_Recorder.h"
#include "Monitoring_Funkce.h"
#include "Param_Func.h"
#include "Prevodni_Funkce.h"
#include "Production_Data.h"
#include "Production_Page.h"
#include "Qt_Test_Sanitizers.h"
#include "Real_Comm_Library.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Clock.h"
#include "Sim_Motion.h"
#include "Sim_Production.h"
#include "Sim_Storage.h"
#include "Sim_Write_Log.h"
#include "TForm1.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

// The access codes of the test's installation file.
const QString Code_A = QStringLiteral("48151623");
const QString Code_B = QStringLiteral("42424242");
const QString Code_C = QStringLiteral("12345678");

// A program folder with the real library, the shipped definition file, the
// default language file and, when asked, an installation file and settings.
class TService_Folder {
 public:
  TService_Folder() {
    root_ = dir_.path() + QLatin1Char('/');
    QFile::copy(QStringLiteral(KRV_COMM_LIBRARY), root_ + QStringLiteral("libKRL_Comm_Int_x64.so"));
    QFile::copy(QStringLiteral(KRV_DEF_PARAMETERS), root_ + QStringLiteral("Def_Parameters.par"));
    QDir().mkpath(root_ + QStringLiteral("Language"));
    QFile lang(root_ + QStringLiteral("Language/English.lang"));
    lang.open(QIODevice::WriteOnly);
    Set_App_Dir(dir_.path());
  }
  ~TService_Folder() { Set_App_Dir(QString()); }

  void Write(const QString& name, const QByteArray& bytes) const {
    QFile f(root_ + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
  }
  // The three codes as SHA-256 digests, as an installer writes them.
  void Write_Installation_File() const {
    Write(QStringLiteral("KRV_Install.ini"),
          "; test installation\r\n[Production]\r\nAccess_Code_A=" + Access_Code_Digest(Code_A).toHex() +
              "\r\nAccess_Code_B=" + Access_Code_Digest(Code_B).toHex().toUpper() +
              "\r\nAccess_Code_C=" + Access_Code_Digest(Code_C).toHex() + "\r\n");
  }

 private:
  QTemporaryDir dir_;
  QString root_;
};

// Records every message box and answers it from a queue of button names
// ("Yes", "No", "OK"); with the queue empty, as Esc does.
struct TAnswering_Recorder {
  std::vector<QString> texts;
  std::deque<QString> answers;
  std::function<void(QMessageBox&)> Runner() {
    return [this](QMessageBox& b) {
      texts.push_back(b.text());
      if (answers.empty()) return;
      const QString name = answers.front();
      answers.pop_front();
      if (auto* button = b.findChild<QAbstractButton*>(name)) button->click();
    };
  }
  QString Joined() const {
    QStringList l;
    for (const QString& t : texts) l << t;
    return l.join(QLatin1Char('|'));
  }
};

// A drive with its storage, motion and production functions.
struct TService_Drive {
  explicit TService_Drive(int n) : drive(n) {
    std::string error;
    if (!drive.load_definitions(KRV_DEF_PARAMETERS, n == 2, &error)) qFatal("%s", error.c_str());
    storage = std::make_unique<Sim_Storage>(drive);
    motion = std::make_unique<Sim_Motion>(drive);
    production = std::make_unique<Sim_Production>(drive);
    storage->set_restart_ms(600);
  }
  ~TService_Drive() {
    storage.reset();
    motion.reset();
    production.reset();
  }
  DriveSim drive;
  std::unique_ptr<Sim_Storage> storage;
  std::unique_ptr<Sim_Motion> motion;
  std::unique_ptr<Sim_Production> production;
};

// 2^32 units of the position registers are one revolution.
constexpr double Revolution = 4294967296.0;

double Revolutions(uint64_t position) { return double(int64_t(position)) / Revolution; }

}  // namespace

class tst_Services : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    for (int n = 1; n <= 2; ++n) drives_.push_back(std::make_unique<TService_Drive>(n));
    clock_ = std::make_unique<Sim_Clock>(std::vector<DriveSim*>{&drives_[0]->drive, &drives_[1]->drive});
    folder_ = std::make_unique<TService_Folder>();
    TForm1::Default_Message_Box_Runner() = boxes_.Runner();
  }

  void cleanup() {
    program_.reset();
    TForm1::Default_Message_Box_Runner() = nullptr;
    folder_.reset();
    clock_.reset();
    drives_.clear();
    boxes_ = TAnswering_Recorder();
  }

  // Save to flash, a changed value loaded back from flash, the factory
  // defaults after their question, a restart after its question that ends
  // the connection without an error, and the drive reached again.
  void Device_Memory_And_Restart() {
    Start();
    QVERIFY(Connect(1));
    TForm1& f = F();
    DriveSim& d = drives_[0]->drive;
    Sim_Storage& storage = *drives_[0]->storage;
    // PWM frequency (1,4): a writable common parameter.
    int row = -1, axis = -1;
    QVERIFY(Find_Param_By_Address(Param_Table(), 1, 4, Any_Param_Type, row, axis));
    const uint32_t saved = *d.value(1, 4);
    const uint32_t def = d.get_register(1, 4)->def;
    const uint32_t other = saved == def ? def + 1000 : def;
    QVERIFY(f.MenuItem_Save_To_Flash->isEnabled());

    f.MenuItem_Save_To_Flash->trigger();
    QCOMPARE(storage.commands(), (std::vector<int32_t>{krv_drive::Cmd_Save_To_Flash, 0}));
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));

    d.set_value(1, 4, other);
    f.MenuItem_Load_From_Flash->trigger();
    QCOMPARE(*d.value(1, 4), saved);
    QCOMPARE(uint32_t(Param_Table().Value(row, axis)), saved);
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));

    d.set_value(1, 4, def + 7);
    Action("MenuItem_Default")->trigger();  // the question answered as Esc: No
    QCOMPARE(boxes_.texts.size(), size_t(1));
    QCOMPARE(*d.value(1, 4), def + 7);
    boxes_.answers = {QStringLiteral("Yes")};
    Action("MenuItem_Default")->trigger();
    QCOMPARE(boxes_.texts.size(), size_t(2));
    QCOMPARE(*d.value(1, 4), def);
    QCOMPARE(uint32_t(Param_Table().Value(row, axis)), def);
    QCOMPARE(storage.commands().back(), 0);
    QVERIFY(Link_State().Comm_Online);

    boxes_.answers = {QStringLiteral("Yes")};
    Action("MenuItem_Restart")->trigger();
    QCOMPARE(boxes_.texts.size(), size_t(3));  // the question only
    QCOMPARE(storage.restarts(), 1);
    QVERIFY(!Link_State().Comm_Online);
    QVERIFY(!Link_State().Comm_Error_Latch);
    QVERIFY(Log().contains(QStringLiteral("Connection closed")));
    QVERIFY(!f.Production_Page->Controls(Section_Serial_Number).Write->isEnabled());
    // The drive answers again once it has restarted.
    QVERIFY(Serve_Events_Until([&] { return !d.silent(); }));
    QVERIFY(Connect(1));
    QCOMPARE(boxes_.texts.size(), size_t(3));
  }

  // Jog in the positive direction while the button is held: the status
  // block's position grows; released, the axis stops. Absolute positioning
  // of axis 2 to -1.5 revolutions: reached and shown. Speed cycling turns the
  // axis both ways until stopped.
  void Jog_Position_And_Cycle() {
    Start();
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    const auto& a0 = f.Manual_Motion_Panel->Controls(0);
    const auto& a1 = f.Manual_Motion_Panel->Controls(1);
    Sim_Motion& m = *drives_[0]->motion;
    QLabel* revolutions_0 = Status_Label("Label_Fix_Minitor_Poloha_Otacky_A0");
    QLabel* position_0 = Status_Label("Label_Fix_Monitor_Poloha_A0");
    QLabel* revolutions_1 = Status_Label("Label_Fix_Minitor_Poloha_Otacky_A1");
    QVERIFY(revolutions_0 && position_0 && revolutions_1);

    // Jog at 2 rev/s.
    QCOMPARE(a0.Type->currentIndex(), int(Motion_Jog));
    Enter_Value(a0.Edits[Entry_Speed], QStringLiteral("2"));
    QCOMPARE(f.Manual_Motion_Panel->Motion().Inputs(0).Values[Entry_Speed], 2.0);
    QVERIFY(Serve_Events_Until([&] { return position_0->text() != QStringLiteral("-"); }));
    const QString before = position_0->text();
    QTest::mousePress(a0.Start_Pos, Qt::LeftButton);
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps > 0; }));
    QVERIFY(Serve_Events_Until([&] { return revolutions_0->text().toInt() >= 1; }));
    QVERIFY(position_0->text() != before);
    QTest::mouseRelease(a0.Start_Pos, Qt::LeftButton);
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps == 0.0; }));
    QCOMPARE(*drives_[0]->drive.value(25, 8), 0u);
    // The status block comes to rest at the drive's position.
    const int64_t rest = int64_t(m.axis(0).position);
    QVERIFY(Serve_Events_Until([&] { return position_0->text().remove(QLatin1Char(' ')).toLongLong() == rest; }));

    // Axis 2 to -1.5 revolutions at 20 rev/s: the status block shows -2
    // whole revolutions (the high half of the position) once it is there.
    a1.Type->setCurrentIndex(Motion_Absolute);
    QVERIFY(a1.Edits[Entry_Pos]->isVisible());
    Enter_Value(a1.Edits[Entry_Pos], QStringLiteral("-1.5"));
    Enter_Value(a1.Edits[Entry_Speed], QStringLiteral("20"));
    QTest::mouseClick(a1.Start_Pos, Qt::LeftButton);
    QVERIFY(Serve_Events_Until([&] { return Revolutions(m.axis(1).position) == -1.5; }));
    QCOMPARE(*drives_[0]->drive.value(26, 10), 1u);
    QVERIFY(Serve_Events_Until([&] { return revolutions_1->text() == QStringLiteral("-2"); }));
    Save_Screenshot(&f, QStringLiteral("services_motion_panel_1366x768"));

    // Speed cycling of axis 1: 1 rev/s and -1 rev/s, half a second each.
    a0.Type->setCurrentIndex(Motion_Speed_Cycling);
    QVERIFY(a0.Start_Cyc->isVisible());
    Enter_Value(a0.Edits[Entry_Speed], QStringLiteral("1"));
    Enter_Value(a0.Edits[Entry_Speed_2], QStringLiteral("-1"));
    Enter_Value(a0.Edits[Entry_Time], QStringLiteral("0.5"));
    Enter_Value(a0.Edits[Entry_Time_2], QStringLiteral("0.5"));
    Save_Screenshot(&f, QStringLiteral("services_motion_speed_cycling_1366x768"));
    QTest::mouseClick(a0.Start_Cyc, Qt::LeftButton);
    QVERIFY(f.Manual_Motion_Panel->Motion().Cycling(0).Active);
    QVERIFY(!a0.Start_Cyc->isEnabled());
    QVERIFY(!a0.Type->isEnabled());
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps > 0; }));
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps < 0; }));
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps > 0; }));
    QTest::mouseClick(a0.Stop_1, Qt::LeftButton);
    QVERIFY(Serve_Events_Until([&] { return !f.Manual_Motion_Panel->Motion().Cycling(0).Active; }));
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps == 0.0; }));
    QVERIFY(a0.Start_Cyc->isEnabled());
    QVERIFY(a0.Type->isEnabled());
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));
  }

  // A held jog stops when its button loses the mouse, whichever way: the
  // focus moves elsewhere, the window is deactivated, the application is.
  void Jog_Stops_When_The_Button_Loses_The_Mouse_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("focus to another control") << 0;
    QTest::newRow("window deactivated") << 1;
    QTest::newRow("application deactivated") << 2;
  }
  void Jog_Stops_When_The_Button_Loses_The_Mouse() {
    QFETCH(int, how);
    Start();
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    const auto& a0 = f.Manual_Motion_Panel->Controls(0);
    Sim_Motion& m = *drives_[0]->motion;
    QTest::mousePress(a0.Start_Neg, Qt::LeftButton);
    QCOMPARE(f.Manual_Motion_Panel->Held_Jog_Axis(), 0);
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps < 0; }));
    switch (how) {
      case 0:
        a0.Edits[Entry_Acc]->setFocus(Qt::MouseFocusReason);
        QVERIFY(a0.Edits[Entry_Acc]->hasFocus());
        break;
      case 1: {
        QEvent e(QEvent::WindowDeactivate);
        QApplication::sendEvent(&f, &e);
        break;
      }
      default: {
        QEvent e(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &e);
        break;
      }
    }
    QCOMPARE(f.Manual_Motion_Panel->Held_Jog_Axis(), -1);
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps == 0.0; }));
    QCOMPARE(*drives_[0]->drive.value(25, 8), 0u);
    // The button's own release later sends no second stop.
    drives_[0]->drive.clear_write_log();
    QTest::mouseRelease(a0.Start_Neg, Qt::LeftButton);
    const uint64_t cycles = Monitoring_Cycle_Count();
    QVERIFY(Serve_Events_Until([&] { return Monitoring_Cycle_Count() >= cycles + 2; }));
    QCOMPARE(Motion_Writes(), 0);
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));
  }

  // F12 while both axes turn: operating mode 0 on both, both stop, nothing
  // reported.
  void Panic_Key_Stops_Both_Axes() {
    Start();
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    Sim_Motion& m = *drives_[0]->motion;
    for (int axis = 0; axis < 2; ++axis) {
      const auto& c = f.Manual_Motion_Panel->Controls(axis);
      c.Type->setCurrentIndex(Motion_Continual_Speed);
      QTest::mouseClick(axis == 0 ? c.Start_Pos : c.Start_Neg, Qt::LeftButton);
    }
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps > 0 && m.axis(1).speed_rps < 0; }));
    QCOMPARE(*drives_[0]->drive.value(3, 3), 2u);
    QCOMPARE(*drives_[0]->drive.value(4, 3), 2u);
    // The key goes down and up: the panic runs on each.
    const int panics = f.Panic_Count();
    f.Manual_Motion_Panel->Controls(1).Edits[Entry_Acc]->setFocus();
    QTest::keyClick(f.windowHandle(), Qt::Key_F12);
    QCOMPARE(f.Panic_Count(), panics + 2);
    QCOMPARE(*drives_[0]->drive.value(3, 3), 0u);
    QCOMPARE(*drives_[0]->drive.value(4, 3), 0u);
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps == 0.0 && m.axis(1).speed_rps == 0.0; }));
    QVERIFY(Link_State().Comm_Online);
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));
  }

  // The production tab by the codes of the installation file: A both
  // panels, B the serial number only, C the user code only, B and C both
  // panels collapsed; not for device type 1, nor without the file, nor for
  // a code that is not one of the three.
  void Production_Tab_By_Access_Code_data() {
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("device_type");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<bool>("serial_enabled");
    QTest::addColumn<bool>("user_enabled");
    QTest::newRow("A") << true << 0 << QStringList{Code_A} << true << true << true;
    QTest::newRow("A with a switch prefix") << true << 0 << QStringList{QStringLiteral("/") + Code_A} << true << true
                                            << true;
    QTest::newRow("B") << true << 0 << QStringList{QStringLiteral("-") + Code_B} << true << true << false;
    QTest::newRow("C") << true << 0 << QStringList{Code_C} << true << false << true;
    QTest::newRow("B and C") << true << 0 << QStringList{Code_C, Code_B} << true << false << false;
    QTest::newRow("wrong code") << true << 0 << QStringList{QStringLiteral("48151624"), Code_A + QLatin1Char(' ')}
                                << false << false << false;
    QTest::newRow("device type 1") << true << 1 << QStringList{Code_A} << false << false << false;
    QTest::newRow("device type 2") << true << 2 << QStringList{Code_A} << false << false << false;
    QTest::newRow("no installation file") << false << 0 << QStringList{Code_A} << false << false << false;
  }
  void Production_Tab_By_Access_Code() {
    QFETCH(bool, file);
    QFETCH(int, device_type);
    QFETCH(QStringList, arguments);
    QFETCH(bool, tab);
    QFETCH(bool, serial_enabled);
    QFETCH(bool, user_enabled);
    if (file) folder_->Write_Installation_File();
    folder_->Write(QStringLiteral("Parameters.ini"),
                   QStringLiteral("[Editation]\r\nDevice_Type=%1\r\n").arg(device_type).toLatin1());
    Start(arguments);
    TForm1& f = F();
    const int tabs = device_type == 0 ? 4 : 3;
    QCOMPARE(f.IceTabSet_Hl->count(), tab ? tabs + 1 : tabs);
    if (tab) QCOMPARE(f.IceTabSet_Hl->tabText(4), QStringLiteral("Production Settings"));
    if (!tab) return;
    const TProduction_Page& page = *f.Production_Page;
    const bool enabled[2] = {serial_enabled, user_enabled};
    for (int s = 0; s < 2; ++s) {
      TCategory_Panel* panel = page.Controls(TProduction_Section(s)).Panel;
      QCOMPARE(panel->isEnabled(), enabled[s]);
      QCOMPARE(panel->Collapsed(), !enabled[s]);
    }
    QCOMPARE(page.Controls(Section_Serial_Number).Panel->Caption(), QStringLiteral("Serial Number"));
    QCOMPARE(page.Controls(Section_User_Code).Panel->Caption(), QStringLiteral("User Code"));
    // The group takes the heights of its panels.
    QCOMPARE(page.Group()->height(), page.Controls(Section_Serial_Number).Panel->height() +
                                         page.Controls(Section_User_Code).Panel->height() + 2);
    // Neither the digests nor the codes reach the log.
    QVERIFY(!Log().contains(Code_A));
    QVERIFY(!Log().contains(QString::fromLatin1(Access_Code_Digest(Code_A).toHex())));
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));
  }

  // With code A: the write buttons only while online; the drive's serial
  // number and user code in the "Actual" labels; a serial number typed,
  // previewed, written, committed, read back and shown on the page and in
  // the drive information; disconnected, the texts stay; offline the
  // buttons stay disabled.
  void Production_Page_Writes_A_Serial_Number() {
    folder_->Write_Installation_File();
    Start({QStringLiteral("-") + Code_A});
    TForm1& f = F();
    TProduction_Page& page = *f.Production_Page;
    const auto& serial = page.Controls(Section_Serial_Number);
    const auto& user = page.Controls(Section_User_Code);
    QVERIFY(page.Supported());
    QVERIFY(!serial.Write->isEnabled());
    QVERIFY(!user.Write->isEnabled());
    QCOMPARE(serial.Actual->text(), QStringLiteral("-"));
    QCOMPARE(serial.Code->text(), QStringLiteral("0000-0000-0000-0000"));

    QVERIFY(Connect(1));
    QVERIFY(serial.Write->isEnabled());
    QVERIFY(user.Write->isEnabled());
    QLabel* info_serial = f.findChild<QLabel*>(QStringLiteral("Label_Drive_Info_Serial_Number"));
    QLabel* info_user = f.findChild<QLabel*>(QStringLiteral("Label_Drive_Info_User_Code"));
    QVERIFY(info_serial->text().startsWith(QStringLiteral("SIM-")));
    QCOMPARE(serial.Actual->text(), info_serial->text());
    QCOMPARE(user.Actual->text(), info_user->text());
    QCOMPARE(user.Actual->text(), QStringLiteral("DEMO STATION 01"));

    f.IceTabSet_Hl->setCurrentIndex(4);
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(f.TabSheet_Hl_Servis));
    serial.Edit->setFocus();
    // At most 16 characters are taken.
    QTest::keyClicks(serial.Edit, QStringLiteral("SN-2026-000042-XYZ"));
    QCOMPARE(serial.Edit->text(), QStringLiteral("SN-2026-000042-X"));
    QTest::keyClick(serial.Edit, Qt::Key_Backspace);
    QTest::keyClick(serial.Edit, Qt::Key_Backspace);
    const QString text = QStringLiteral("SN-2026-000042");
    QCOMPARE(serial.Edit->text(), text);
    QCOMPARE(serial.Ascii->text(), text);
    QCOMPARE(serial.Code->text(), QStringLiteral("322D4E53-2D363230-30303030-3234"));
    Save_Screenshot(&f, QStringLiteral("services_production_page_1366x768"));

    QTest::mouseClick(serial.Write, Qt::LeftButton);
    QVERIFY2(boxes_.texts.empty(), qPrintable(boxes_.Joined()));
    QCOMPARE(serial.Actual->text(), text);
    QCOMPARE(info_serial->text(), text);
    int32_t words[4];
    Str_To_Codes4(text, words);
    for (int w = 0; w < 4; ++w) QCOMPARE(int32_t(*drives_[0]->drive.value(0, uint8_t(20 + w))), words[w]);
    QCOMPARE(drives_[0]->production->commits(), std::vector<int32_t>{krv_drive::Commit_Serial_Number});
    QCOMPARE(*drives_[0]->drive.value(17, 7), 0u);
    QVERIFY(Log().contains(QStringLiteral("Save serial number to device\n   - Serial number:  ") + text));
    // The user code was left alone.
    QCOMPARE(user.Actual->text(), QStringLiteral("DEMO STATION 01"));
    Save_Screenshot(&f, QStringLiteral("services_production_page_written_1366x768"));

    f.IceTabSet_Hl->setCurrentIndex(0);
    Button("BitBtn_Ukonceni_Komunikace")->click();
    QVERIFY(!serial.Write->isEnabled());
    QVERIFY(!user.Write->isEnabled());
    QCOMPARE(info_serial->text(), QStringLiteral("-"));
    QCOMPARE(serial.Actual->text(), text);
    // Offline there is no drive to write to.
    Button("BitBtn_Offline_Rezim")->click();
    QVERIFY(Link_State().Comm_Offline);
    QVERIFY(!serial.Write->isEnabled());
    QVERIFY(!user.Write->isEnabled());
    Button("BitBtn_Ukonceni_Komunikace")->click();
  }

 private:
  TForm1& F() { return *program_->Form1; }
  QString Log() const { return program_->Form1->RichEdit_Debug->toPlainText(); }
  QAction* Action(const char* name) { return F().findChild<QAction*>(QString::fromLatin1(name)); }
  QPushButton* Button(const char* name) {
    return F().TabSheet_Hl_Pripojeni->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  QLabel* Status_Label(const char* name) { return F().findChild<QLabel*>(QString::fromLatin1(name)); }

  void Start(const QStringList& arguments = {}) {
    program_ = std::make_unique<TProgram>();
    program_->Form1->show();
    QCOMPARE(program_->Form_Show(arguments), int(Exit_Running));
    QVERIFY(QTest::qWaitForWindowExposed(program_->Form1));
    // The size of a 1366 x 768 screen's work area.
    program_->Form1->resize(1366, 740);
    QApplication::setActiveWindow(program_->Form1);
    QVERIFY(QTest::qWaitForWindowActive(program_->Form1));
    QApplication::processEvents();
  }

  // Adapter lo (or a new scan), then connect to drive n online.
  bool Connect(int n) {
    TForm1& f = F();
    if (f.ListView_Adaptery->isEnabled()) {
      QTreeWidget* l = f.ListView_Adaptery;
      for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == QLatin1String("lo")) l->setCurrentItem(l->topLevelItem(i));
      Button("BitBtn_Vyber_Adapteru")->click();
    } else {
      Button("BitBtn_Scan_Zarizeni_na_Sbernici")->click();
    }
    if (!Serve_Events_Until([&] {
          return !program_->Bus_Scan->Thread_Running() &&
                 f.QProgressBar_Scan->value() == f.QProgressBar_Scan->maximum();
        }))
      return false;
    const QString ip = QStringLiteral("127.0.0.%1").arg(n);
    QTreeWidget* l = f.ListView_Zarizeni_na_Sbernici;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0) == ip) l->setCurrentItem(l->topLevelItem(i));
    if (!l->currentItem() || l->currentItem()->text(0) != ip) return false;
    Button("BitBtn_Pripojeni_k_Zarizeni")->click();
    // The progress window has come and gone: the main window is the active
    // one again, as after the user's next click into it.
    QApplication::setActiveWindow(program_->Form1);
    return QTest::qWaitForWindowActive(program_->Form1) && Link_State().Comm_Online;
  }

  void Show_Manual_Motion() {
    TForm1& f = F();
    if (!f.ToolButton_Servis_Motion->isChecked()) f.ToolButton_Servis_Motion->click();
    QVERIFY(f.Panel_Servis_Motion_Axis_1->isVisible());
    QVERIFY(f.Panel_Servis_Motion_Axis_2->isVisible());
  }

  // A value typed into a motion edit and taken with Enter.
  static void Enter_Value(QLineEdit* e, const QString& value) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, value);
    QTest::keyClick(e, Qt::Key_Return);
  }

  // Writes to the motion registers of either axis (groups 25 and 26) that
  // drive 1 has taken since its write log was cleared.
  int Motion_Writes() const {
    int n = 0;
    for (const Write_Datagram& d : drives_[0]->drive.write_log())
      for (const Write_Record& w : d.writes) n += w.group == 25 || w.group == 26;
    return n;
  }

  std::vector<std::unique_ptr<TService_Drive>> drives_;
  std::unique_ptr<Sim_Clock> clock_;
  std::unique_ptr<TService_Folder> folder_;
  TAnswering_Recorder boxes_;
  std::unique_ptr<TProgram> program_;
};

QTEST_MAIN(tst_Services)
#include "tst_services.moc"
