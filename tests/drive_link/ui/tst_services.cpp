// The drive services end to end, as a user drives them: the real program
// (main window, progress window, library from its own folder) against two
// simulated drives on 127.0.0.1 (two axes) and 127.0.0.2 (one axis) inside
// the test's private network namespace, their clocks running in real time.
// Device memory: save to flash, load it back, factory defaults, restart and
// reconnect. Manual motion: jog and positioning seen in the status blocks,
// speed cycling, the jog that stops when its button loses the mouse, the
// panic key, the motion type changed only by a choice. The production page: its access by code from an installation
// file the test writes, and a serial number written, committed and shown.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "Category_Panel.h"
#include "Choice_Gestures.h"
#include "Comm_Progress_Thread.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "Installation_Config.h"
#include "KRV_Drive_Commands.h"
#include "KRV_Program.h"
#include "Live_Program.h"
#include "Manual_Motion_Panel.h"
#include "Monitoring_Funkce.h"
#include "Param_Func.h"
#include "Prevodni_Funkce.h"
#include "Production_Data.h"
#include "Production_Page.h"
#include "Qt_Test_Sanitizers.h"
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

// The three codes as PBKDF2 records, as an installer writes them.
void Write_Installation_File(const TLive_Folder& folder) {
  QFile f(folder.Root() + QStringLiteral("KRV_Install.ini"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(("; test installation\r\n[Production]\r\nAccess_Code_A=" + Access_Code_Record(Code_A) +
           "\r\nAccess_Code_B=" + Access_Code_Record(Code_B) + "\r\nAccess_Code_C=" + Access_Code_Record(Code_C) +
           "\r\n")
              .toLatin1());
}

// The codes as bare SHA-256 digests, as earlier installation files held them.
void Write_Unsalted_Installation_File(const TLive_Folder& folder) {
  QFile f(folder.Root() + QStringLiteral("KRV_Install.ini"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  const auto digest = [](const QString& code) {
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex();
  };
  f.write("[Production]\r\nAccess_Code_A=" + digest(Code_A) + "\r\nAccess_Code_B=" + digest(Code_B) +
          "\r\nAccess_Code_C=" + digest(Code_C) + "\r\n");
}

// What the test puts in the installation file.
constexpr int No_File = 0, Records = 1, Unsalted = 2;

void Write_Device_Type(const TLive_Folder& folder, int device_type) {
  QFile f(folder.Root() + QStringLiteral("Parameters.ini"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("[Editation]\r\nDevice_Type=%1\r\n").arg(device_type).toLatin1());
}

// 2^32 units of the position registers are one revolution.
constexpr double Revolution = 4294967296.0;

double Revolutions(uint64_t position) { return double(int64_t(position)) / Revolution; }

}  // namespace

class tst_Services : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    if (!live_) return;
    live_->program.reset();
    storage_.clear();
    motion_.clear();
    production_.clear();
    clock_.reset();
    live_.reset();
  }

  // Save to flash, a changed value loaded back from flash, the factory
  // defaults after their question, a restart after its question that ends
  // the connection without an error, and the drive reached again.
  void Device_Memory_And_Restart() {
    QVERIFY(Start());
    QVERIFY(Connect(1));
    TForm1& f = F();
    DriveSim& d = live_->Drive(1);
    Sim_Storage& storage = *storage_[0];
    // PWM frequency (1,4): a writable common parameter.
    int row = -1, axis = -1;
    QVERIFY(Find_Param_By_Address(Param_Table(), 1, 4, Any_Param_Type, row, axis));
    const uint32_t saved = *d.value(1, 4);
    const uint32_t def = d.get_register(1, 4)->def;
    const uint32_t other = saved == def ? def + 1000 : def;
    QVERIFY(f.MenuItem_Save_To_Flash->isEnabled());

    f.MenuItem_Save_To_Flash->trigger();
    QCOMPARE(storage.commands(), (std::vector<int32_t>{krv_drive::Cmd_Save_To_Flash, 0}));
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));

    d.set_value(1, 4, other);
    f.MenuItem_Load_From_Flash->trigger();
    QCOMPARE(*d.value(1, 4), saved);
    QCOMPARE(uint32_t(Param_Table().Value(row, axis)), saved);
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));

    d.set_value(1, 4, def + 7);
    Action("MenuItem_Default")->trigger();  // the question answered as Esc: No
    QCOMPARE(Boxes().boxes.size(), size_t(1));
    QCOMPARE(*d.value(1, 4), def + 7);
    Boxes().answers = {QStringLiteral("Yes")};
    Action("MenuItem_Default")->trigger();
    QCOMPARE(Boxes().boxes.size(), size_t(2));
    QCOMPARE(*d.value(1, 4), def);
    QCOMPARE(uint32_t(Param_Table().Value(row, axis)), def);
    QCOMPARE(storage.commands().back(), 0);
    QVERIFY(Link_State().Comm_Online);

    Boxes().answers = {QStringLiteral("Yes")};
    Action("MenuItem_Restart")->trigger();
    QCOMPARE(Boxes().boxes.size(), size_t(3));  // the question only
    QCOMPARE(storage.restarts(), 1);
    QVERIFY(!Link_State().Comm_Online);
    QVERIFY(!Link_State().Comm_Error_Latch);
    QVERIFY(Log().contains(QStringLiteral("Connection closed")));
    QVERIFY(!f.Production_Page->Controls(Section_Serial_Number).Write->isEnabled());
    // The drive answers again once it has restarted.
    QVERIFY(Serve_Events_Until([&] { return !d.silent(); }));
    QVERIFY(Connect(1));
    QCOMPARE(Boxes().boxes.size(), size_t(3));
  }

  // Jog in the positive direction while the button is held: the status
  // block's position grows; released, the axis stops. Absolute positioning
  // of axis 2 to -1.5 revolutions: reached and shown. Speed cycling turns the
  // axis both ways until stopped.
  void Jog_Position_And_Cycle() {
    QVERIFY(Start());
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    const auto& a0 = f.Manual_Motion_Panel->Controls(0);
    const auto& a1 = f.Manual_Motion_Panel->Controls(1);
    Sim_Motion& m = *motion_[0];
    QLabel* revolutions_0 = Status_Label("Label_Fix_Minitor_Poloha_Otacky_A0");
    QLabel* position_0 = Status_Label("Label_Fix_Monitor_Poloha_A0");
    QLabel* revolutions_1 = Status_Label("Label_Fix_Minitor_Poloha_Otacky_A1");
    QVERIFY(revolutions_0 && position_0 && revolutions_1);
    // The four jog buttons all show "Start" beside their arrows; assistive
    // technology tells them apart by axis and direction.
    QStringList jog_names;
    for (int axis = 0; axis < 2; ++axis) {
      const auto& c = f.Manual_Motion_Panel->Controls(axis);
      for (QPushButton* b : {c.Start_Pos, c.Start_Neg}) {
        QCOMPARE(b->text(), QStringLiteral("  Start"));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        jog_names << a->text(QAccessible::Name);
      }
    }
    QCOMPARE(jog_names, (QStringList{QStringLiteral("Start - Axis 1, positive direction"),
                                     QStringLiteral("Start - Axis 1, negative direction"),
                                     QStringLiteral("Start - Axis 2, positive direction"),
                                     QStringLiteral("Start - Axis 2, negative direction")}));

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
    QCOMPARE(*live_->Drive(1).value(25, 8), 0u);
    // The status block comes to rest at the drive's position.
    const int64_t rest = int64_t(m.axis(0).position);
    const auto shown = [&] { return position_0->text().remove(QLatin1Char(' ')).toLongLong(); };
    QVERIFY(Serve_Events_Until([&] { return shown() == rest; }));
    // And stays there while the status block goes on polling it.
    const uint64_t polls = Monitoring_Cycle_Count();
    QVERIFY(Serve_Events_Until([&] { return Monitoring_Cycle_Count() >= polls + 3; }));
    QCOMPARE(int64_t(m.axis(0).position), rest);
    QCOMPARE(shown(), rest);

    // Axis 2 to -1.5 revolutions at 20 rev/s: the status block shows -2
    // whole revolutions (the high half of the position) once it is there.
    a1.Type->setCurrentIndex(Motion_Absolute);
    QVERIFY(a1.Edits[Entry_Pos]->isVisible());
    Enter_Value(a1.Edits[Entry_Pos], QStringLiteral("-1.5"));
    Enter_Value(a1.Edits[Entry_Speed], QStringLiteral("20"));
    QTest::mouseClick(a1.Start_Pos, Qt::LeftButton);
    QVERIFY(Serve_Events_Until([&] { return Revolutions(m.axis(1).position) == -1.5; }));
    QCOMPARE(*live_->Drive(1).value(26, 10), 1u);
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
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));
  }

  // A held jog stops when its button loses the mouse, whichever way: the
  // focus moves elsewhere, the window is deactivated, the application is.
  // The motion type of each axis changes only by a choice: not by the wheel
  // over the closed box, a right or middle click on an entry of its open
  // list, nor by Esc in the list and then the wheel. A left click on an
  // entry and Down on the focused box change it, and the next motion with it.
  void Only_A_Choice_Changes_The_Motion_Type() {
    QVERIFY(Start());
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    for (int axis = 0; axis < 2; ++axis) {
      const QString name = QStringLiteral("ComboBox_Servis_Motion_Type_A%1").arg(axis);
      auto* type = f.findChild<QComboBox*>(name);
      QVERIFY2(type && type->isVisible(), qPrintable(name));
      QLineEdit* elsewhere = f.Manual_Motion_Panel->Controls(axis).Edits[Entry_Speed];
      for (TGesture g : Combo_Box_Gestures) {
        const QString what = name + QStringLiteral(", ") + QLatin1String(Gesture_Name(g));
        type->setCurrentIndex(Motion_Jog);
        QCOMPARE(f.Manual_Motion_Panel->Motion().Inputs(axis).Type, int(Motion_Jog));
        Run_Gesture(type, g, elsewhere);
        if (QTest::currentTestFailed()) return;
        const int now = f.Manual_Motion_Panel->Motion().Inputs(axis).Type;
        if (Gesture_Chooses(g))
          QVERIFY2(now != Motion_Jog, qPrintable(what));
        else
          QVERIFY2(now == Motion_Jog, qPrintable(what + QStringLiteral(": type %1").arg(now)));
        if (axis == 0 && g == TGesture::Esc_Then_Wheel)
          Save_Screenshot(&f, QStringLiteral("manual_motion_type_after_esc_and_wheel_1366x768"));
      }
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  void Jog_Stops_When_The_Button_Loses_The_Mouse_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("focus to another control") << 0;
    QTest::newRow("window deactivated") << 1;
    QTest::newRow("application deactivated") << 2;
  }
  void Jog_Stops_When_The_Button_Loses_The_Mouse() {
    QFETCH(int, how);
    QVERIFY(Start());
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    const auto& a0 = f.Manual_Motion_Panel->Controls(0);
    Sim_Motion& m = *motion_[0];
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
    QCOMPARE(*live_->Drive(1).value(25, 8), 0u);
    // The button's own release later sends no second stop.
    live_->Drive(1).clear_write_log();
    QTest::mouseRelease(a0.Start_Neg, Qt::LeftButton);
    const uint64_t cycles = Monitoring_Cycle_Count();
    QVERIFY(Serve_Events_Until([&] { return Monitoring_Cycle_Count() >= cycles + 2; }));
    QCOMPARE(Motion_Writes(), 0);
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));
  }

  // F12 while both axes turn: operating mode 0 on both, both stop, nothing
  // reported.
  void Panic_Key_Stops_Both_Axes() {
    QVERIFY(Start());
    QVERIFY(Connect(1));
    TForm1& f = F();
    Show_Manual_Motion();
    Sim_Motion& m = *motion_[0];
    for (int axis = 0; axis < 2; ++axis) {
      const auto& c = f.Manual_Motion_Panel->Controls(axis);
      c.Type->setCurrentIndex(Motion_Continual_Speed);
      QTest::mouseClick(axis == 0 ? c.Start_Pos : c.Start_Neg, Qt::LeftButton);
    }
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps > 0 && m.axis(1).speed_rps < 0; }));
    QCOMPARE(*live_->Drive(1).value(3, 3), 2u);
    QCOMPARE(*live_->Drive(1).value(4, 3), 2u);
    // The key goes down and up: the panic runs on each.
    const int panics = f.Panic_Count();
    f.Manual_Motion_Panel->Controls(1).Edits[Entry_Acc]->setFocus();
    QTest::keyClick(f.windowHandle(), Qt::Key_F12);
    QCOMPARE(f.Panic_Count(), panics + 2);
    QCOMPARE(*live_->Drive(1).value(3, 3), 0u);
    QCOMPARE(*live_->Drive(1).value(4, 3), 0u);
    QVERIFY(Serve_Events_Until([&] { return m.axis(0).speed_rps == 0.0 && m.axis(1).speed_rps == 0.0; }));
    QVERIFY(Link_State().Comm_Online);
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));
  }

  // The production tab by the codes of the installation file: A both
  // panels, B the serial number only, C the user code only, B and C both
  // panels collapsed; not for device type 1, nor without the file, nor for
  // a code that is not one of the three, nor for codes stored as unsalted
  // digests (refused with a log line per code).
  void Production_Tab_By_Access_Code_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("device_type");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<bool>("serial_enabled");
    QTest::addColumn<bool>("user_enabled");
    QTest::newRow("A") << Records << 0 << QStringList{Code_A} << true << true << true;
    QTest::newRow("A with a switch prefix") << Records << 0 << QStringList{QStringLiteral("/") + Code_A} << true << true
                                            << true;
    QTest::newRow("B") << Records << 0 << QStringList{QStringLiteral("-") + Code_B} << true << true << false;
    QTest::newRow("C") << Records << 0 << QStringList{Code_C} << true << false << true;
    QTest::newRow("B and C") << Records << 0 << QStringList{Code_C, Code_B} << true << false << false;
    QTest::newRow("wrong code") << Records << 0 << QStringList{QStringLiteral("48151624"), Code_A + QLatin1Char(' ')}
                                << false << false << false;
    QTest::newRow("device type 1") << Records << 1 << QStringList{Code_A} << false << false << false;
    QTest::newRow("device type 2") << Records << 2 << QStringList{Code_A} << false << false << false;
    QTest::newRow("no installation file") << No_File << 0 << QStringList{Code_A} << false << false << false;
    QTest::newRow("unsalted digests") << Unsalted << 0 << QStringList{Code_A, Code_B} << false << false
                                      << false;
  }
  void Production_Tab_By_Access_Code() {
    QFETCH(int, file);
    QFETCH(int, device_type);
    QFETCH(QStringList, arguments);
    QFETCH(bool, tab);
    QFETCH(bool, serial_enabled);
    QFETCH(bool, user_enabled);
    QVERIFY(Start(arguments, [&](const TLive_Folder& folder) {
      if (file == Records) Write_Installation_File(folder);
      if (file == Unsalted) Write_Unsalted_Installation_File(folder);
      Write_Device_Type(folder, device_type);
    }));
    TForm1& f = F();
    const int tabs = device_type == 0 ? 4 : 3;
    QCOMPARE(f.IceTabSet_Hl->count(), tab ? tabs + 1 : tabs);
    if (tab) QCOMPARE(f.IceTabSet_Hl->tabText(4), QStringLiteral("Production Settings"));
    if (file == Unsalted)
      for (const char* key : {"Access_Code_A", "Access_Code_B", "Access_Code_C"})
        QVERIFY2(Log().contains(QStringLiteral("KRV_Install.ini\": %1 is an unsalted SHA-256 digest, which is no longer "
                                               "accepted")
                                    .arg(QLatin1String(key))),
                 qPrintable(Log()));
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
    // Neither the records nor the codes reach the log.
    QVERIFY(!Log().contains(Code_A));
    QVERIFY(!Log().contains(QStringLiteral("pbkdf2")));
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));
  }

  // With code A: the write buttons only while online; the drive's serial
  // number and user code in the "Actual" labels; a serial number typed,
  // previewed, written, committed, read back and shown on the page and in
  // the drive information; disconnected, the texts stay; offline the
  // buttons stay disabled.
  void Production_Page_Writes_A_Serial_Number() {
    QVERIFY(Start({QStringLiteral("-") + Code_A}, Write_Installation_File));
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
    // Both edits lie in a " Parameters " box; each is named by its own label.
    for (const auto& [edit, name] : {std::pair{serial.Edit, QStringLiteral("Serial number:")},
                                     std::pair{user.Edit, QStringLiteral("User code:")}}) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(edit);
      QVERIFY(a);
      QCOMPARE(a->role(), QAccessible::EditableText);
      QCOMPARE(a->text(QAccessible::Name), name);
    }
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
    QVERIFY2(Boxes().boxes.empty(), qPrintable(Boxes().Texts().join(QLatin1Char('|'))));
    QCOMPARE(serial.Actual->text(), text);
    QCOMPARE(info_serial->text(), text);
    int32_t words[4];
    Str_To_Codes4(text, words);
    for (int w = 0; w < 4; ++w) QCOMPARE(int32_t(*live_->Drive(1).value(0, uint8_t(20 + w))), words[w]);
    QCOMPARE(production_[0]->commits(), std::vector<int32_t>{krv_drive::Commit_Serial_Number});
    QCOMPARE(*live_->Drive(1).value(17, 7), 0u);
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
    // A drive without serial-number and user-code registers leaves the
    // "Actual" texts as they were.
    for (uint8_t item = 20; item < 28; ++item) live_->Drive(2).set_unsupported(0, item);
    QVERIFY2(Wait_Until_Disconnected(), qPrintable(Link_Report()));
    QVERIFY2(live_->Connect(2), qPrintable(Link_Report()));
    QCOMPARE(info_serial->text(), QStringLiteral("-"));
    QCOMPARE(info_user->text(), QStringLiteral("-"));
    QCOMPARE(serial.Actual->text(), text);
    QCOMPARE(user.Actual->text(), QStringLiteral("DEMO STATION 01"));
    Button("BitBtn_Ukonceni_Komunikace")->click();
    // Offline there is no drive to write to.
    Button("BitBtn_Offline_Rezim")->click();
    QVERIFY(Link_State().Comm_Offline);
    QVERIFY(!serial.Write->isEnabled());
    QVERIFY(!user.Write->isEnabled());
    Button("BitBtn_Ukonceni_Komunikace")->click();
  }

 private:
  TForm1& F() { return live_->F(); }
  TBox_Recorder& Boxes() { return live_->boxes; }
  QString Log() const { return live_->F().RichEdit_Debug->toPlainText(); }
  QAction* Action(const char* name) { return F().findChild<QAction*>(QString::fromLatin1(name)); }
  QPushButton* Button(const char* name) { return live_->Button(name); }
  QLabel* Status_Label(const char* name) { return F().findChild<QLabel*>(QString::fromLatin1(name)); }

  // The program and its two drives, each drive with its storage, motion and
  // production functions and its clock running in real time.
  bool Start(const QStringList& arguments = {}, const std::function<void(const TLive_Folder&)>& prepare = {}) {
    live_ = std::make_unique<TLive_Program>();
    if (!live_->Start(arguments, prepare)) return false;
    for (int n = 1; n <= 2; ++n) {
      storage_.push_back(std::make_unique<Sim_Storage>(live_->Drive(n)));
      motion_.push_back(std::make_unique<Sim_Motion>(live_->Drive(n)));
      production_.push_back(std::make_unique<Sim_Production>(live_->Drive(n)));
      storage_.back()->set_restart_ms(600);
    }
    clock_ = std::make_unique<Sim_Clock>(std::vector<DriveSim*>{&live_->Drive(1), &live_->Drive(2)});
    return true;
  }

  // Until the disconnect has run its course: the monitoring thread ended, its
  // delayed second run of the disconnect fired, and no job holds one back to
  // run it later (a disconnect left pending would end the next connection).
  static bool Wait_Until_Disconnected() {
    return Serve_Events_Until([] {
      return !Link_State().Comm_Online && !Monitoring_Thread_Exists() && !Monitoring_Failure_Timer_Active() &&
             !Job_Running && !Disconnect_Pending();
    });
  }

  // Why a connection did not come about: the link's state, the messages shown
  // and the end of the program's log.
  QString Link_Report() {
    const T_Link_State& link = Link_State();
    return QStringLiteral("online %1, offline %2, monitoring thread %3, delayed disconnect %4, job %5, "
                          "disconnect pending %6; messages: %7; log: %8")
        .arg(link.Comm_Online)
        .arg(link.Comm_Offline)
        .arg(Monitoring_Thread_Exists())
        .arg(Monitoring_Failure_Timer_Active())
        .arg(Job_Running.load())
        .arg(Disconnect_Pending())
        .arg(Boxes().Texts().join(QLatin1Char('|')), Log().right(1500));
  }

  // Online to drive n; the progress window has come and gone, so the main
  // window is made the active one again, as the user's next click does.
  bool Connect(int n) {
    if (!live_->Connect(n)) return false;
    QApplication::setActiveWindow(&F());
    return QTest::qWaitForWindowActive(&F());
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
    for (const Write_Datagram& d : live_->Drive(1).write_log())
      for (const Write_Record& w : d.writes) n += w.group == 25 || w.group == 26;
    return n;
  }

  std::unique_ptr<TLive_Program> live_;
  std::vector<std::unique_ptr<Sim_Storage>> storage_;
  std::vector<std::unique_ptr<Sim_Motion>> motion_;
  std::vector<std::unique_ptr<Sim_Production>> production_;
  std::unique_ptr<Sim_Clock> clock_;
};

QTEST_MAIN(tst_Services)
#include "tst_services.moc"
