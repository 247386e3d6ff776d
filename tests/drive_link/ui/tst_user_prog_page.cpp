// The user-program page and the firmware menu end to end, as a user drives
// them: the real program (main window, progress window, library from its own
// folder, installation file) against a simulated drive on 127.0.0.1 that
// takes firmware images and runs user programs. The panels and buttons
// before and after connecting, choosing a file, upload, flash, start, pause,
// restart, the messages arriving in the list, copy, reload and clear, the
// repaint only on a change, the gate of device types 1 and 2, the Right Alt
// key, and a firmware update through the menu with its progress.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "Def_Comm.h"
#include "DriveSim.h"
#include "File_Dialogs.h"
#include "Firmware_Menu.h"
#include "INI_Parametry.h"
#include "KRV_Program.h"
#include "Layout_Forms.h"
#include "Live_Program.h"
#include "Message_Box_Recorder.h"
#include "Progress_Okno.h"
#include "Qt_Test_Sanitizers.h"
#include "Real_Comm_Library.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Firmware.h"
#include "Sim_User_Program.h"
#include "TForm1.h"
#include "Textove_Funkce.h"
#include "User_Prog_Page.h"
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

// Both passwords go into the installation file, but Make_Package packs with Password_2 only, and
// the firmware test checks that Password_1 never appears in the log.
const QString Password_1 = QStringLiteral("Page-Test-Pass-1-ab");
const QString Password_2 = QStringLiteral("Page-Test-Pass-2c");

// The installation file with the archive passwords, in the program folder.
void Write_Install_File(const TLive_Folder& folder) {
  // WriteOnly truncates, so each init writes a fresh file with the one [Firmware] section holding
  // the two archive passwords.
  QFile ini(folder.Path(QStringLiteral("KRV_Install.ini")));
  ini.open(QIODevice::WriteOnly);
  ini.write(("[Firmware]\nArchive_Password_1=" + Password_1 + "\nArchive_Password_2=" + Password_2 + "\n").toUtf8());
}

// A HEX data record of 32 bytes at the address.
QString Record(int address) {
  // The address is cut to 16 bits and written as four hex digits, followed by record type 00
  // (data); for address 0x40 the record starts ":20004000".
  QString r = QStringLiteral(":20%1%2").arg(address & 0xFFFF, 4, 16, QLatin1Char('0')).arg(QStringLiteral("00"));
  // The checksum covers the count byte 0x20, both address bytes and the record type, which adds
  // nothing because it is 0.
  unsigned sum = 0x20 + unsigned((address >> 8) & 255) + unsigned(address & 255);
  for (int k = 0; k < 32; ++k) {
    // The data bytes follow a pattern that shifts with the address, so every record differs; for
    // address 0 they are 0, 5, 10, … 155.
    const int b = (k * 5 + address) & 255;
    r += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    sum += unsigned(b);
  }
  // Two's complement of the low byte of the sum; for Record(0) the sum is 32 + 2480 = 2512, 2512 %
  // 256 = 208, so the checksum is 256 − 208 = 0x30, and a sum of 0 mod 256 gives 0 through the &
  // 255.
  return (r + QStringLiteral("%1").arg((256 - sum % 256) & 255, 2, 16, QLatin1Char('0'))).toUpper();
}

}  // namespace

// Each test gets a new simulated drive, a new program folder and a new running program from init,
// and all of them are torn down in cleanup; the private helpers drive the main window as a user
// would.
class tst_User_Prog_Page : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The firmware and user-program simulators are built on *drive_, so the drive must exist first
    // and be destroyed last.
    drive_ = std::make_unique<DriveSim>(1);
    std::string error;
    QVERIFY2(drive_->load_definitions(KRV_DEF_PARAMETERS, false, &error), error.c_str());
    firmware_ = std::make_unique<Sim_Firmware>(*drive_, Sim_Firmware::Options{0, false});
    program_sim_ = std::make_unique<Sim_User_Program>(*drive_, Sim_User_Program::Options{500, 0, false});
    folder_ = std::make_unique<TLive_Folder>();
    // The installation file with the archive passwords is written before the program is shown, so
    // it is already in the program folder when the program starts.
    Write_Install_File(*folder_);
    runner_ = std::make_unique<TDefault_Runner>(boxes_);
    // boxes_ is a member that survives between tests, so it is emptied here to give each test an
    // empty record of message boxes.
    boxes_.boxes.clear();
    program_ = std::make_unique<TProgram>();
    QVERIFY(Show_Live_Program(*program_));
    // The drive's clock follows the real time while the test serves events.
    clock_.setInterval(20);
    // Every 20 ms tick moves the drive's clock on by 20, matching the timer interval, so drive
    // time keeps pace with wall time while events are served.
    connect(&clock_, &QTimer::timeout, this, [this] { drive_->advance_clock(20); });
    clock_.start();
  }

  void cleanup() {
    // The clock is stopped first because its lambda dereferences drive_, which is reset a few
    // lines below.
    clock_.stop();
    // No test ever shows a real dialog.
    Open_File_Runner() = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    // Objects are released in the reverse order of their creation, so the program goes before the
    // simulators it talks to and the drive goes last.
    program_.reset();
    runner_.reset();
    folder_.reset();
    program_sim_.reset();
    firmware_.reset();
    drive_.reset();
  }

  void Not_Connected_Then_Connected() {
    TUser_Prog_Page& p = Page();
    // The status tick is called directly, so the panels are checked without waiting for the page's
    // timer.
    Tick();
    QCOMPARE(Panel("Panel_User_Prog_Status")->Caption(), QStringLiteral("Offline"));
    QCOMPARE(Panel("Panel_User_Prog_Status_Autostart")->Caption(), QStringLiteral("Offline"));
    QCOMPARE(Panel("Panel_User_Prog_Status")->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(Panel("Panel_User_Prog_Status")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    for (const char* b : All_Buttons) QVERIFY2(!Button(b)->isEnabled(), b);

    Connect();
    // After connecting, the page reads the drive's state on its own ticks, so the test serves
    // events until the caption changes.
    QVERIFY(Serve_Events_Until([&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program not loaded"; }));
    QCOMPARE(Panel("Panel_User_Prog_Status_Autostart")->Caption(), QStringLiteral("Autostart"));
    QCOMPARE(Panel("Panel_User_Prog_Status_Autostart")->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(Button("BitBtn_Upser_Prog_Write_To_Dev")->isEnabled());
    QVERIFY(Button("BitBtn_Upser_Prog_Write_Empty_To_Dev")->isEnabled());
    QVERIFY(!Button("BitBtn_Upser_Prog_Start")->isEnabled());
    QVERIFY(!Button("BitBtn_Upser_Prog_Save_To_Flash")->isEnabled());
    // Nothing changes: no repaint.
    const int repaints = p.Status_Repaints(), autostart = p.Autostart_Repaints();
    // Five ticks with nothing changed in the drive must leave both repaint counters where they
    // were.
    for (int k = 0; k < 5; ++k) Tick();
    QCOMPARE(p.Status_Repaints(), repaints);
    QCOMPARE(p.Autostart_Repaints(), autostart);
    // The autostart flag set in the drive.
    drive_->set_value(0, 17, 1);
    // A single change of the autostart value must cause exactly one repaint of the autostart
    // panel.
    QVERIFY(Serve_Events_Until([&] { return p.Autostart_Repaints() == autostart + 1; }));
    QCOMPARE(Panel("Panel_User_Prog_Status_Autostart")->palette().color(QPalette::Window), QColor(0, 255, 0));

    // Disconnecting: Offline on both panels, all six buttons disabled.
    Disconnect();
    // Both captions return to Offline, which the first part of this test checked before any
    // connection.
    QVERIFY(Serve_Events_Until([&] { return Panel("Panel_User_Prog_Status")->Caption() == "Offline"; }));
    QCOMPARE(Panel("Panel_User_Prog_Status_Autostart")->Caption(), QStringLiteral("Offline"));
    for (const char* b : All_Buttons) QVERIFY2(!Button(b)->isEnabled(), b);
  }

  void Choose_Upload_Flash_Run_And_Read_Messages() {
    TForm1& f = F();
    TUser_Prog_Page& p = Page();
    Connect();
    f.IceTabSet_Hl->setCurrentIndex(3);

    // "...": a cancel changes nothing; a chosen file goes into the edit.
    const QString old_folder = Global_Parameters().User_Prog_Dir;
    Open_File_Runner() = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    Button("BitBtn7")->click();
    QCOMPARE(Global_Parameters().User_Prog_Dir, old_folder);
    const QString file = folder_->Path(QStringLiteral("Blink.upg"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // 3000 bytes of the same value; the simulator must later hold a program of exactly this size.
    out.write(QByteArray(3000, '\x5A'));
    out.close();
    QString title;
    // The lambda captures title and file by reference; cleanup replaces it before these locals go
    // out of scope.
    Open_File_Runner() = [&](QWidget*, const QString& t, const QString&, const QString&) {
      title = t;
      return file;
    };
    Button("BitBtn7")->click();
    QCOMPARE(title, QStringLiteral("File with the user program"));
    QCOMPARE(Edit()->text(), file);
    // The remembered folder becomes the folder of the chosen file, which is
    // folder_->Path(QString()), the program folder itself.
    QCOMPARE(Global_Parameters().User_Prog_Dir, folder_->Path(QString()));

    // Upload: the program is taken, restarted and started by the closing commands.
    Button("BitBtn_Upser_Prog_Write_To_Dev")->click();
    // Any message box here means the upload failed, and its texts become the failure message.
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join('\n')));
    QCOMPARE(program_sim_->state().program.size(), size_t(3000));
    QVERIFY(Log().contains(QStringLiteral(">>>>> Uploading completed <<<<<")));
    // The upload's closing commands start the program, so the status turns to running, green,
    // without any click on Start.
    QVERIFY(Serve_Events_Until([&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program running"; }));
    QCOMPARE(Panel("Panel_User_Prog_Status")->palette().color(QPalette::Window), QColor(0, 255, 0));
    QVERIFY(Button("BitBtn_Upser_Prog_Start")->isEnabled());

    // Pause, save to memory, start again.
    Button("BitBtn_Upser_Prog_Pause")->click();
    QVERIFY(Serve_Events_Until([&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program paused"; }));
    Button("BitBtn_Upser_Prog_Save_To_Flash")->click();
    // Save to flash is clicked once, so the simulator must count exactly one flash copy, with no
    // message box shown.
    QCOMPARE(program_sim_->state().flash_copies, 1);
    QVERIFY(boxes_.boxes.empty());
    Button("BitBtn_Upser_Prog_Start")->click();
    QVERIFY(Serve_Events_Until([&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program running"; }));

    // Messages: the Messages tab fills as the program prints.
    f.findChild<QTabBar*>(QStringLiteral("IceTabSet_User_Prog"))->setCurrentIndex(1);
    Button("SpeedButton_User_Prog_Msg_AutoScroll")->click();
    // The text carries the UTF-8 bytes of a degree sign, and the check below compares against
    // QString::fromUtf8 of the same bytes, so the page must decode message text as UTF-8.
    drive_->push_message(message_block("Teplota motoru: 41.5 \xC2\xB0" "C", 1234567));
    // At least six rows are awaited because the simulated program adds its own messages besides
    // the pushed one.
    QVERIFY(Serve_Events_Until([&] { return p.Model().rowCount() >= 6; }));
    bool pushed = false;
    // The pushed message may sit anywhere among the program's own messages, so every row is
    // searched.
    for (int r = 0; r < p.Model().rowCount(); ++r)
      pushed = pushed || p.Model().Message(r).Str_Message == QString::fromUtf8("Teplota motoru: 41.5 \xC2\xB0" "C");
    QVERIFY(pushed);
    // The newest row is one of the running program's cycle messages, which shows that reading
    // continues after the pushed block.
    QVERIFY(p.Model().Message(p.Model().rowCount() - 1).Str_Message.startsWith("User program cycle"));
    p.List()->selectRow(0);
    QApplication::processEvents();
    Save_Screenshot(&f, QStringLiteral("user_program_messages_1366x768"));

    // Copy Select. and Copy All.
    Button("SpeedButton_User_Prog_Msg_Copy_Select")->click();
    const QString one = QGuiApplication::clipboard()->text();
    // With one row selected, Copy Select. yields one line ending in CRLF, so exactly one "\r\n" is
    // counted.
    QCOMPARE(one.count(QStringLiteral("\r\n")), 1);
    QVERIFY(one.contains(p.Model().Message(0).Str_Message));
    Button("SpeedButton_User_Prog_Msg_Copy_All")->click();
    // Copy All. writes one CRLF-terminated line for each of the at least six rows.
    QVERIFY(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")) >= 6);

    // Clear empties the list; Reload reads the ring again from block 0.
    Button("SpeedButton_User_Prog_Msg_Clear")->click();
    QCOMPARE(p.Model().rowCount(), 0);
    // The drive's message counter is read after Clear, so Reload, which reads again from block 0,
    // must bring back at least that many rows.
    const int counter = int(drive_->message_counter());
    Button("SpeedButton_User_Prog_Msg_Reload")->click();
    QVERIFY(Serve_Events_Until([&] { return p.Model().rowCount() >= counter; }));
    // After a reload from block 0, the oldest message the program wrote comes first.
    QCOMPARE(p.Model().Message(0).Str_Message, QStringLiteral("User program started"));

    // The control tab with the program running.
    f.findChild<QTabBar*>(QStringLiteral("IceTabSet_User_Prog"))->setCurrentIndex(0);
    QApplication::processEvents();
    Save_Screenshot(&f, QStringLiteral("user_program_running_1366x768"));

    // Restart, then the empty program, whose main ends at once.
    Button("BitBtn_Upser_Prog_Restart")->click();
    // A restart leaves the program loaded but not running.
    QVERIFY(Serve_Events_Until([&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program loaded"; }));
    Button("BitBtn_Upser_Prog_Write_Empty_To_Dev")->click();
    QVERIFY(program_sim_->state().empty_program);
    QVERIFY(Serve_Events_Until(
        [&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program error: 1  [END OF MAIN]"; }));
    QCOMPARE(Panel("Panel_User_Prog_Status")->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x80));
    QVERIFY(boxes_.boxes.empty());
  }

  void Long_Messages_Wrap_Over_Several_Lines() {
    TForm1& f = F();
    TUser_Prog_Page& p = Page();
    // No connection is made; the rows are added to the model directly and the page is shown with
    // its tab greyed.
    f.findChild<QTabBar*>(QStringLiteral("IceTabSet_User_Prog"))->setCurrentIndex(1);
    QApplication::processEvents();
    QString long_text;
    // Twelve sentences of 37 or 38 characters, 446 characters in all, which cannot fit on one line
    // of the list.
    for (int i = 0; i < 12; ++i) long_text += QStringLiteral("Axis 1 following error %1 over limit; ").arg(i);
    p.Model().Add({{1000, QStringLiteral("short"), QStringLiteral("10:00:00")}, {2000, long_text, QStringLiteral("10:00:01")}});
    QApplication::processEvents();
    QTableView* list = p.List();
    // Row 0 holds "short", so its height is the height of one line, used as the unit for the
    // checks below.
    const int one_line = list->rowHeight(0);
    QVERIFY(one_line > 0);
    const int wide = list->rowHeight(1);
    QVERIFY2(wide >= 2 * one_line, qPrintable(QStringLiteral("%1 vs %2").arg(wide).arg(one_line)));
    // The page itself (its tab is greyed while not connected).
    Save_Screenshot(f.Panel_Podklad_User_Program, QStringLiteral("user_program_long_messages"));
    // A narrower list needs more lines for the same message; the short one keeps one.
    list->setColumnWidth(2, list->columnWidth(2) / 2);
    QApplication::processEvents();
    QVERIFY(list->rowHeight(1) > wide);
    QCOMPARE(list->rowHeight(0), one_line);
  }

  // Object names are for layouts, the text table and assistive technology:
  // the page, the layout record and the connection page keep working when
  // every name of their controls has changed.
  void Controls_Work_Whatever_Their_Names() {
    TForm1& f = F();
    Connect();
    // The two buttons are fetched by name before the renaming, since the Button and Panel helpers
    // look controls up by object name and fail after it.
    QPushButton* write = Button("BitBtn_Upser_Prog_Write_To_Dev");
    QPushButton* start = Button("BitBtn_Upser_Prog_Start");
    for (QWidget* page : {static_cast<QWidget*>(f.Panel_Podklad_User_Program), static_cast<QWidget*>(f.TabSheet_Hl_Pripojeni)})
      for (QObject* o : page->findChildren<QObject*>()) o->setObjectName(QStringLiteral("Renamed"));
    QVERIFY(write->isEnabled());
    // While connected, the adapter update button is disabled, even after the renaming.
    QVERIFY(!f.BitBtn_Update_Adapteru->isEnabled());

    Disconnect();
    Tick();
    // Panel() finds controls by name and no longer works, so the status panel is reached through
    // the page instead.
    QCOMPARE(Page().Status_Panel()->Caption(), QStringLiteral("Offline"));
    QVERIFY(!write->isEnabled());
    QVERIFY(!start->isEnabled());
    for (QPushButton* b : {f.BitBtn_Update_Adapteru, f.BitBtn_Vyber_Adapteru, f.BitBtn_Offline_Rezim})
      QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QVERIFY(!f.BitBtn_Scan_Zarizeni_na_Sbernici->isEnabled());

    Page().File_Edit()->setText(QStringLiteral("/tmp/renamed.upg"));
    // The layout record reads the file edit through the page, not by name, so the text set here
    // reaches Gather.
    QCOMPARE(program_->Layout_Forms->Gather().User_Prog_File, QStringLiteral("/tmp/renamed.upg"));
  }

  void A_Bad_Upload_Shows_The_Checksum_Error() {
    Connect();
    // A drive whose PLC memory garbles the upload: every PLC write refused.
    Fault_Rule r;
    r.action = Fault::Status;
    r.command = Cmd_PLC_Write;
    r.status = St_Malformed;
    // The fault applies to every PLC write until clear_faults below, so the upload cannot write
    // any data.
    drive_->add_fault(r);
    const QString file = folder_->Path(QStringLiteral("p.bin"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("abc");
    out.close();
    Edit()->setText(file);
    Button("BitBtn_Upser_Prog_Write_To_Dev")->click();
    QCOMPARE(boxes_.Texts(), QStringList{QStringLiteral("Uploading error:\n\n   - Can not write data to device.")});
    // A refused write raises the upload error box, but the link stays online.
    QVERIFY(Link_State().Comm_Online);
    // A program the drive refuses: the error code with its name.
    drive_->clear_faults();
    drive_->write_plc(0, {'K', 'R', '0', '2', 1, 0, 0, 0});  // size 1, no checksum
    // The command is written straight through the communication library, bypassing the page, and
    // must succeed with item status 0; the page then reports the drive's refusal code -15 with its
    // name.
    QVERIFY(Write_Command(2));
    QVERIFY(Serve_Events_Until(
        [&] { return Panel("Panel_User_Prog_Status")->Caption() == "Program error: -15  [CHECKSUM]"; }));
  }

  void Device_Types_1_And_2_Read_Nothing() {
    TForm1& f = F();
    TUser_Prog_Page& p = Page();
    Connect();
    // Waiting until the reader has been online shows that the later silence comes from the hidden
    // button, not from a reader that never started.
    QVERIFY(Serve_Events_Until([&] { return p.Reader().Were_Online(); }));
    f.ToolButton_Externi_User_Prog->hide();  // as device types 1 and 2 have it
    QApplication::processEvents();
    const int repaints = p.Status_Repaints();
    // An autostart change and a new message are both put in the drive, either of which would cause
    // a repaint or a row if the page still read.
    drive_->set_value(0, 17, 1);
    drive_->push_message(message_block("not read", 1));
    // The drive's log is cleared so the check below sees only frames sent after the button was
    // hidden.
    drive_->clear_log();
    for (int k = 0; k < 5; ++k) Tick();
    QTest::qWait(300);  // ticks of the refresh timer, too
    QCOMPARE(p.Model().rowCount(), 0);
    QCOMPARE(p.Status_Repaints(), repaints);
    for (const Log_Entry& e : drive_->received())
      QVERIFY(e.bytes.size() < 3 || e.bytes[2] != Cmd_Message_Read);
  }

  void Right_Alt_Is_Tracked() {
    TRight_Alt_Tracker& t = TRight_Alt_Tracker::Instance();
    QWidget* w = F().RichEdit_Debug;
    QKeyEvent alt_gr(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier);
    QApplication::sendEvent(w, &alt_gr);
    // The AltGr key counts as Right Alt on press and is cleared on release.
    QVERIFY(t.Down());
    QKeyEvent alt_gr_up(QEvent::KeyRelease, Qt::Key_AltGr, Qt::NoModifier);
    QApplication::sendEvent(w, &alt_gr_up);
    QVERIFY(!t.Down());
    // The two Key_Alt events differ only in native scan code and native virtual key, so the
    // tracker must tell left from right by these native values.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 64, 0xffe9, 0);
    QApplication::sendEvent(w, &left);
    QVERIFY(!t.Down());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 108, 0xffea, 0);
    QApplication::sendEvent(w, &right);
    QVERIFY(t.Down());
    QEvent away(QEvent::ApplicationDeactivate);
    // Deactivating the application clears the tracked state, since the key release may never reach
    // the application.
    QApplication::sendEvent(qApp, &away);
    QVERIFY(!t.Down());
  }

  void Firmware_Update_From_The_Menu() {
    TForm1& f = F();
    Connect();
    // The firmware menu item is enabled only while connected.
    QVERIFY(f.MenuItem_Firmware->isEnabled());
    const QString package = Make_Package();
    // A cancelled dialog changes nothing, not even the Firmware folder.
    const QString old_folder = Global_Parameters().Firmware_Dir;
    QString title, filter;
    // The lambda records the title and filter of the dialog and returns an empty string, which the
    // program treats as a cancel.
    Open_File_Runner() = [&](QWidget*, const QString& t, const QString&, const QString& f) {
      title = t;
      filter = f;
      return QString();
    };
    f.MenuItem_Firmware->trigger();
    QCOMPARE(title, QStringLiteral("File with the firmware"));
    // The filter starts with the firmware package type, which has the same suffix as the package
    // built by Make_Package.
    QVERIFY(filter.startsWith(QStringLiteral("KRV Firmware (*.KRVFW")));
    QCOMPARE(Global_Parameters().Firmware_Dir, old_folder);
    QVERIFY(boxes_.boxes.empty());
    Open_File_Runner() = [&](QWidget*, const QString&, const QString&, const QString&) { return package; };
    // The progress window during the wait for the drive, over the main
    // window: the drive stays busy until the picture is taken.
    firmware_->set_options({0, true});
    bool shot = false;
    QTimer watch;
    watch.setInterval(20);
    // trigger below runs the whole job before it returns, and the job serves events, so this timer
    // fires during the update.
    connect(&watch, &QTimer::timeout, this, [&] {
      TForm_Progress_Okno* w = program_->Form_Progress_Okno;
      // The picture is taken once, only while the progress window is visible, the drive is writing
      // and the progress bar shows at least 30.
      if (shot || !w->isVisible() || firmware_->state().stage != Sim_Firmware::Stage::Writing ||
          w->Progress_Position() < 30)
        return;
      shot = true;
      QImage img = f.grab().toImage();
      QPainter painter(&img);
      // The progress window is a separate window, so the main window's grab does not contain it;
      // it is painted in at its offset from the main window.
      painter.drawPixmap(w->frameGeometry().topLeft() - f.geometry().topLeft(), w->grab());
      painter.end();
      QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
      img.save(QStringLiteral(KRV_SCREENSHOT_DIR "/firmware_progress_1366x768.png"));
      // Once the picture is taken the drive is released, so the job can complete.
      firmware_->set_options({0, false});
    });
    watch.start();
    f.MenuItem_Firmware->trigger();
    watch.stop();
    QVERIFY2(firmware_->state().stage == Sim_Firmware::Stage::Done,
             qPrintable(Log() + boxes_.Texts().join('\n') + QString::fromStdString(firmware_->state().refusal)));
    QVERIFY(shot);
    QCOMPARE(firmware_->state().stage, Sim_Firmware::Stage::Done);
    // After a completed update the remembered firmware folder is the folder of the package.
    QCOMPARE(Global_Parameters().Firmware_Dir, folder_->Path(QString()));
    // The restart question, answered No (Esc).
    QCOMPARE(boxes_.Texts(),
             QStringList{QStringLiteral("Change of firmware will apply after restart of device.\n\nDo you want to restart it?")});
    QVERIFY(Log().contains(QStringLiteral(">>>>> Reading completed <<<<<")));
    // The log must not show the first archive password.
    QVERIFY(!Log().contains(Password_1));
    // Refusing the restart leaves the link online.
    QVERIFY(Link_State().Comm_Online);
  }

  // An image that cannot be sent: the log says why, in red, on the line
  // under the block's file line, before the job's error; the drive gets
  // nothing.
  void Firmware_Image_Refused_Says_Why() {
    TForm1& f = F();
    Connect();
    QStringList bad_checksum = Image_Lines();
    QString& record = bad_checksum[10];
    // The last hex digit of the checksum is switched between '0' and '1', so it always differs
    // from the correct value.
    record[record.size() - 1] = record.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
    QStringList long_line = Image_Lines();
    long_line[2] = QLatin1Char(':') + QString(1000000, QLatin1Char('A'));
    const struct {
      const char* name;
      QStringList lines;
      QString why;
    } cases[] = {
        {"checksum", bad_checksum,
         QStringLiteral("line 11 is not an Intel HEX record: the checksum does not match")},
        {"long_line", long_line,
         QStringLiteral("line 3 is not an Intel HEX record: 1000001 characters where the byte count says 351")},
    };
    for (const auto& c : cases) {
      // Each case starts with an empty log and no recorded boxes, so the checks below see only
      // that case's output.
      f.RichEdit_Debug->clear();
      boxes_.boxes.clear();
      // Make_Package removes any earlier package first, so each case packs only its own image.
      const QString package = Make_Package(c.lines);
      Open_File_Runner() = [&](QWidget*, const QString&, const QString&, const QString&) { return package; };
      f.MenuItem_Firmware->trigger();
      // The drive received no block and never left Idle.
      QVERIFY2(firmware_->state().blocks.empty(), c.name);
      QVERIFY2(firmware_->state().stage == Sim_Firmware::Stage::Idle, c.name);
      QCOMPARE(boxes_.Texts(),
               QStringList{QStringLiteral("Uploading error:\n\n   - File can not be opened or does not exist.")});
      // The block's file line, the reason in red under it, then the job's error.
      QStringList lines;
      std::vector<QColor> colours;
      // One entry per text block; empty blocks get an invalid colour so colours stays aligned with
      // lines.
      for (QTextBlock b = f.RichEdit_Debug->document()->begin(); b.isValid(); b = b.next()) {
        lines << b.text();
        colours.push_back(b.begin().atEnd() ? QColor() : b.begin().fragment().charFormat().foreground().color());
      }
      int file_line = -1;
      // The first block line that names the package marks the file line the reason must follow.
      for (int k = 0; k < lines.size() && file_line < 0; ++k)
        if (lines[k].startsWith(QStringLiteral("   - File:  ")) && lines[k].contains(QStringLiteral("KRVD_3_21.KRVFW")))
          file_line = k;
      QVERIFY2(file_line >= 0, qPrintable(Log()));
      // Nothing may follow the file line except the reason and then the job's error.
      QCOMPARE(lines.mid(file_line + 1), (QStringList{QStringLiteral("   - ") + c.why,
                                                      QStringLiteral("   - File can not be opened or does not exist.")}));
      QCOMPARE(colours[size_t(file_line + 1)], Colour_From_TColor(Log_Colour::Red));
      Save_Screenshot(f.RichEdit_Debug, QStringLiteral("firmware_image_refused_") + QLatin1String(c.name));
    }
  }

 private:
  // These are the six upload and program control buttons, which must all be disabled while not
  // connected.
  static constexpr const char* All_Buttons[] = {
      "BitBtn_Upser_Prog_Write_To_Dev", "BitBtn_Upser_Prog_Write_Empty_To_Dev", "BitBtn_Upser_Prog_Save_To_Flash",
      "BitBtn_Upser_Prog_Start",        "BitBtn_Upser_Prog_Pause",              "BitBtn_Upser_Prog_Restart"};

  TForm1& F() { return *program_->Form1; }
  TUser_Prog_Page& Page() { return *program_->Form1->User_Prog_Page; }
  QString Log() const { return program_->Form1->RichEdit_Debug->toPlainText(); }
  // Panel, Button and Edit find controls by object name under the user-program page, so they work
  // only while the names are unchanged.
  TPanel* Panel(const char* name) { return F().Panel_Podklad_User_Program->findChild<TPanel*>(name); }
  QPushButton* Button(const char* name) { return F().Panel_Podklad_User_Program->findChild<QPushButton*>(name); }
  QLineEdit* Edit() { return F().Panel_Podklad_User_Program->findChild<QLineEdit*>("Edit_User_Prog_File"); }
  void Tick() { Page().User_Prog_Status_Tick(); }
  // A single write of the value to group 24, item 0 is sent to the connected device; it succeeds
  // only if the call returns 0 and the item's own status is 0.
  bool Write_Command(int32_t value) {
    T_RW_Item item{};
    item.Command = Cmd_Write;
    item.Group = 24;
    item.Item = 0;
    item.Value = value;
    int32_t item_error = 0;
    return Comm_Api().Send_Buffer(&item, 1, Link_State().Device_IP, &item_error, 300) == 0 && item.Status == 0;
  }

  // The adapter list is refreshed, and loopback is chosen because the simulated drive answers on
  // 127.0.0.1.
  void Connect() {
    TForm1& f = F();
    QPushButton* update = f.TabSheet_Hl_Pripojeni->findChild<QPushButton*>("BitBtn_Update_Adapteru");
    update->click();
    QTreeWidget* l = f.ListView_Adaptery;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0) == QLatin1String("lo")) l->setCurrentItem(l->topLevelItem(i));
    f.TabSheet_Hl_Pripojeni->findChild<QPushButton*>("BitBtn_Vyber_Adapteru")->click();
    // Choosing the adapter starts a bus scan in a thread; the scan must end with exactly one
    // device, the simulated drive.
    QVERIFY(Serve_Events_Until([&] {
      return !program_->Bus_Scan->Thread_Running() && f.ListView_Zarizeni_na_Sbernici->topLevelItemCount() == 1;
    }));
    f.ListView_Zarizeni_na_Sbernici->setCurrentItem(f.ListView_Zarizeni_na_Sbernici->topLevelItem(0));
    f.TabSheet_Hl_Pripojeni->findChild<QPushButton*>("BitBtn_Pripojeni_k_Zarizeni")->click();
    // On failure, the message box texts tell why the connection did not come up.
    QVERIFY2(Link_State().Comm_Online, qPrintable(boxes_.Texts().join('\n')));
    // The page's next tick enables the uploads.
    QVERIFY(Serve_Events_Until([&] { return Button("BitBtn_Upser_Prog_Write_To_Dev")->isEnabled(); }));
  }
  void Disconnect() {
    // Ending communication must take the link offline at once, before any events are served.
    F().BitBtn_Ukonceni_Komunikace->click();
    QVERIFY(!Link_State().Comm_Online);
  }

  // A firmware package for the drive's type (KRVD, hardware 0.0.4.x) with a
  // compatibility list, packed with the second password.
  static QStringList Image_Lines() {
    // An extended linear address record comes first, then 400 data records of 32 bytes at
    // addresses 0 to 12768 (12800 bytes in all), then the end-of-file record.
    QStringList lines{QStringLiteral(":020000040800F2")};
    for (int k = 0; k < 400; ++k) lines << Record(k * 32);
    lines << QStringLiteral(":00000001FF");
    return lines;
  }
  QString Make_Package(const QStringList& lines = Image_Lines()) {
    const QString src = folder_->Path(QStringLiteral("pkg"));
    QDir().mkpath(src);
    QFile image(src + QStringLiteral("/KRVD_3_21.MCS"));
    image.open(QIODevice::WriteOnly);
    // The image is written with CRLF line ends as Latin-1 text, so one line of text is one record.
    image.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    image.close();
    QFile list(src + QStringLiteral("/KRVD.CPT"));
    list.open(QIODevice::WriteOnly);
    // The compatibility list names the drives this firmware is for, in the form type
    // pattern|hardware pattern.
    list.write("; drives this firmware is for\r\nKRVD-*|0.0.4.*\r\n");
    list.close();
    const QString package = folder_->Path(QStringLiteral("KRVD_3_21.KRVFW"));
    // 7-Zip's "a" command adds to an existing archive, so an old package is removed first.
    QFile::remove(package);
    QProcess p;
    p.setWorkingDirectory(src);
    // -p with no value makes 7-Zip read the password from standard input, and -mhe=on also
    // encrypts the file names in the archive.
    p.start(QStringLiteral("/usr/bin/7zz"), {"a", "-t7z", "-p", "-mhe=on", "-bd", package, "KRVD_3_21.MCS", "KRVD.CPT"});
    p.waitForStarted();
    p.write(Password_2.toUtf8() + "\n");
    // The password line is followed by closing the input, so 7-Zip reads the password and then
    // sees the end of input.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return package;
  }

  std::unique_ptr<DriveSim> drive_;
  std::unique_ptr<Sim_Firmware> firmware_;
  std::unique_ptr<Sim_User_Program> program_sim_;
  std::unique_ptr<TLive_Folder> folder_;
  TBox_Recorder boxes_;
  std::unique_ptr<TDefault_Runner> runner_;
  std::unique_ptr<TProgram> program_;
  // This timer advances the drive's clock while a test serves events; it is started in init and
  // stopped in cleanup.
  QTimer clock_;
};

QTEST_MAIN(tst_User_Prog_Page)
#include "tst_user_prog_page.moc"
