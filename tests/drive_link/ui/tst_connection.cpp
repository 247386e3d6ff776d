// The connection page end to end, as a user drives it: the real program
// (main window, progress window, library loaded from its own folder) against
// two simulated drives on 127.0.0.1 and 127.0.0.2 inside the test's private
// network namespace. Adapter lo, scan, connect, the parameter grid filled
// and kept current, disconnect with its delayed second run, offline mode, a
// refused connect, a monitoring failure, the panic key while not connected.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "Live_Program.h"
#include "Connection.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "KRV_Program.h"
#include "Message_Box_Recorder.h"
#include "Monitoring_Funkce.h"
#include "Osc_Control_Func.h"
#include "Param_Func.h"
#include "Param_Grid.h"
#include "Pom_Funkce.h"
#include "Qt_Test_Sanitizers.h"
#include "Real_Comm_Library.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Faults.h"
#include "Parameter_Page.h"
#include "TForm1.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

QPushButton* Button(TForm1& f, const char* name) {
  return f.TabSheet_Hl_Pripojeni->findChild<QPushButton*>(QString::fromLatin1(name));
}

int Count(const QString& text, const QString& what) { return text.count(what); }

}  // namespace

class tst_Connection : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    drives_.clear();
    for (int n = 1; n <= 2; ++n) {
      drives_.push_back(std::make_unique<DriveSim>(n));
      std::string error;
      QVERIFY2(drives_.back()->load_definitions(KRV_DEF_PARAMETERS, n == 2, &error), error.c_str());
    }
    folder_ = std::make_unique<TLive_Folder>();
    runner_ = std::make_unique<TDefault_Runner>(boxes_);
    boxes_.boxes.clear();
    program_ = std::make_unique<TProgram>();
    QVERIFY(Show_Live_Program(*program_));
  }

  void cleanup() {
    program_.reset();
    runner_.reset();
    folder_.reset();
    drives_.clear();
  }

  // Update, select lo, scan, connect to the first drive: every parameter
  // in the grid with its value per axis, kept current; then disconnect.
  void Scan_Connect_And_Disconnect() {
    TForm1& f = F();
    // Not connected: only the adapter side is usable.
    QVERIFY(f.ListView_Adaptery->isEnabled());
    QVERIFY(!Button(f, "BitBtn_Pripojeni_k_Zarizeni")->isEnabled());
    QVERIFY(!f.IceTabSet_Hl->isEnabled());
    Button(f, "BitBtn_Update_Adapteru")->click();
    Select_Lo_And_Scan();
    QCOMPARE(f.ListView_Zarizeni_na_Sbernici->topLevelItemCount(), 2);
    // The drives answer in any order; each row carries its own identity.
    const QTreeWidgetItem* row = Scan_Row("127.0.0.1");
    QVERIFY(row);
    QCOMPARE(row->text(2), QStringLiteral("KRVD-2-20-A-BLU"));
    QCOMPARE(row->text(4), QStringLiteral("Feeder X"));
    QVERIFY(Scan_Row("127.0.0.2"));
    QCOMPARE(Scan_Row("127.0.0.2")->text(4), QStringLiteral("Press"));
    // The adapter is open: its side is locked, the device side usable.
    QVERIFY(!f.ListView_Adaptery->isEnabled());
    QVERIFY(Button(f, "BitBtn_Pripojeni_k_Zarizeni")->isEnabled());
    Save_Screenshot(&f, QStringLiteral("connection_scanned_1366x768"));

    f.ListView_Zarizeni_na_Sbernici->setCurrentItem(Scan_Row("127.0.0.1"));
    Button(f, "BitBtn_Pripojeni_k_Zarizeni")->click();
    QVERIFY2(Link_State().Comm_Online, qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(boxes_.boxes.empty());
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(f.TabSheet_Hl_Parametry));
    QVERIFY(f.windowTitle().contains(QStringLiteral("IP Address: 127.0.0.1")));
    QVERIFY(f.windowTitle().contains(QStringLiteral("Feeder X")));
    QVERIFY(Log().contains(QStringLiteral("Connection established")));
    // The block starts with the rule line, no empty line after it.
    QVERIFY2(Log().contains(Log_Rule() + QStringLiteral("Connecting to the device:   IP: 127.0.0.1\n")), qPrintable(Log()));
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label_Drive_Info_Servo_Type"))->text(),
             QStringLiteral("KRVD-2-20-A-BLU"));
    QVERIFY(f.ToolButton_Refresh_Param->isEnabled());
    QVERIFY(f.Panel_Dolni_Status->isVisibleTo(&f));
    QVERIFY(Monitoring_Thread_Exists());

    // Every parameter of the definition file has its value on both axes of
    // this drive, as the drive holds it.
    const T_Param_Table& t = Param_Table();
    int checked = 0;
    for (int r = 0; r < t.Count(); ++r) {
      const T_Def_Param& p = t.T_Pole_Param[r];
      if (Is_Second_Row_Type(p.Unit_Type)) continue;
      for (int axis = 0; axis < (p.Combine ? 1 : 2); ++axis) {
        QVERIFY2(Param_Value_Valid(t, r, axis), qPrintable(p.Name));
        ++checked;
      }
    }
    QVERIFY(checked > 200);
    // The grid lists them (caption rows besides).
    QVERIFY(f.Parameter_Page->StringGrid_Param_Hl->model()->rowCount() > t.Basic_Group_Count());
    // The monitoring thread keeps reading.
    const uint64_t cycles = Monitoring_Cycle_Count();
    QVERIFY(Serve_Events_Until([&] { return Monitoring_Cycle_Count() >= cycles + 3; }));
    Save_Screenshot(&f, QStringLiteral("connection_parameters_1366x768"));
    f.IceTabSet_Hl->setCurrentIndex(0);
    Save_Screenshot(&f, QStringLiteral("connection_connected_page_1366x768"));
    f.resize(1920, 1080);
    QApplication::processEvents();
    Save_Screenshot(&f, QStringLiteral("connection_connected_page_1920x1080"));
    f.IceTabSet_Hl->setCurrentIndex(1);
    Save_Screenshot(&f, QStringLiteral("connection_parameters_1920x1080"));

    // Disconnect: "Connection closed" at once, and once more when the
    // monitoring thread's end runs the disconnect again 10 ms later.
    f.IceTabSet_Hl->setCurrentIndex(0);
    Button(f, "BitBtn_Ukonceni_Komunikace")->click();
    QVERIFY(!Link_State().Comm_Online);
    QCOMPARE(Count(Log(), QStringLiteral("Connection closed")), 1);
    QVERIFY(Serve_Events_Until([&] { return Count(Log(), QStringLiteral("Connection closed")) == 2; }));
    QCOMPARE(f.ListView_Zarizeni_na_Sbernici->topLevelItemCount(), 0);
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("Label_Drive_Info_Servo_Type"))->text(), QStringLiteral("-"));
    QVERIFY(f.ListView_Adaptery->isEnabled());
    QVERIFY(!f.IceTabSet_Hl->isEnabled());
    QCOMPARE(f.windowTitle(), f.Base_Caption());
    QVERIFY(boxes_.boxes.empty());
  }

  // The one-axis drive: axis 2 absent, its column without values and its
  // status panel hidden.
  void One_Axis_Drive() {
    TForm1& f = F();
    Select_Lo_And_Scan();
    f.ListView_Zarizeni_na_Sbernici->setCurrentItem(Scan_Row("127.0.0.2"));
    Button(f, "BitBtn_Pripojeni_k_Zarizeni")->click();
    QVERIFY(Link_State().Comm_Online);
    QVERIFY(Link_State().Axis_Present[0]);
    QVERIFY(!Link_State().Axis_Present[1]);
    T_Param_Table& t = Param_Table();
    int grey = 0;
    for (int r = 0; r < t.Count(); ++r) {
      if (Is_Second_Row_Type(t.T_Pole_Param[r].Unit_Type) || t.T_Pole_Param[r].Combine) continue;
      QCOMPARE(Param_Cell_Look(t, r, 1), TParam_Cell_Look::No_Value);
      QCOMPARE(Param_Value_Text(t, r, 1), QStringLiteral("-"));
      ++grey;
    }
    QVERIFY(grey > 50);
    auto* axis_2 = f.Panel_Dolni_Status->findChild<QWidget*>(QStringLiteral("Panel_Status_Osa_1"));
    QVERIFY(axis_2 && axis_2->isHidden());
    Save_Screenshot(&f, QStringLiteral("connection_one_axis_1366x768"));
    Button(f, "BitBtn_Ukonceni_Komunikace")->click();
  }

  // Offline: nothing is sent, the table holds the type's extremes, the
  // caption says so, and the drive-only buttons stay disabled.
  void Offline_Mode() {
    TForm1& f = F();
    for (auto& d : drives_) d->clear_log();
    Button(f, "BitBtn_Offline_Rezim")->click();
    QVERIFY(Link_State().Comm_Offline);
    QVERIFY(!Link_State().Comm_Online);
    QVERIFY(f.windowTitle().endsWith(QStringLiteral(">>> Offline<<<")));
    QVERIFY(!f.ToolButton_Refresh_Param->isEnabled());
    QVERIFY(!f.ToolButton_Load_Save_Drive->isEnabled());
    QVERIFY(f.ToolButton_Load_Param->isEnabled());
    QVERIFY(!f.Panel_Dolni_Status->isVisibleTo(&f));
    QVERIFY(!Monitoring_Thread_Exists());
    QVERIFY(f.IceTabSet_Hl->isEnabled());
    QVERIFY(Log().contains(QStringLiteral("Offline mode")));
    for (auto& d : drives_) QCOMPARE(d->received().size(), size_t(0));
    Button(f, "BitBtn_Ukonceni_Komunikace")->click();
    QVERIFY(!Link_State().Comm_Offline);
    // No monitoring thread ran, so the connection closes once.
    QTest::qWait(50);
    QCOMPARE(Count(Log(), QStringLiteral("Connection closed")), 1);
  }

  // A drive that refuses one default: the initial read fails with its text,
  // the connect is refused, the adapter stays open and no flag is set.
  void Refused_Connect() {
    TForm1& f = F();
    const T_Param_Table& t = Param_Table();
    int row = 0;
    while (t.T_Pole_Param[row].Combine == 0 && row + 1 < t.Count()) ++row;
    const T_Param_Axis& a = t.T_Pole_Param[row].Axis_Param[0];
    drives_[0]->add_fault(refused_limit(Cmd_Read_Default, a.Adr_Group, a.Adr_Item));
    Select_Lo_And_Scan();
    f.ListView_Zarizeni_na_Sbernici->setCurrentItem(Scan_Row("127.0.0.1"));
    Button(f, "BitBtn_Pripojeni_k_Zarizeni")->click();
    QVERIFY(!Link_State().Comm_Online);
    QVERIFY(!Link_State().Comm_Offline);
    QVERIFY(!Monitoring_Thread_Exists());
    QCOMPARE(boxes_.Texts(), QStringList{QStringLiteral("Default value of one from the parameters can not be readed.")});
    QVERIFY(!f.ListView_Adaptery->isEnabled());
    QVERIFY(Button(f, "BitBtn_Pripojeni_k_Zarizeni")->isEnabled());
    QVERIFY(!f.IceTabSet_Hl->isEnabled());
  }

  // The drive falls silent while online: one report with context 0x90, the
  // connection ends once.
  void Monitoring_Failure_Ends_The_Connection() {
    TForm1& f = F();
    Select_Lo_And_Scan();
    f.ListView_Zarizeni_na_Sbernici->setCurrentItem(Scan_Row("127.0.0.1"));
    Button(f, "BitBtn_Pripojeni_k_Zarizeni")->click();
    QVERIFY(Link_State().Comm_Online);
    // The first refresh tick while online writes the oscilloscope's time
    // base; the drive falls silent only after it, so only the monitoring
    // thread meets the silence.
    QVERIFY(Serve_Events_Until([] { return Osc_Recorder().Status_Tag() == Osc_Status_Tag::Ready; }));
    drives_[0]->set_silent(true);
    QVERIFY(Serve_Events_Until([&] { return !Link_State().Comm_Online; }));
    QVERIFY(Serve_Events_Until([&] { return Count(Log(), QStringLiteral("Connection closed")) >= 1; }));
    QTest::qWait(50);
    QCOMPARE(Count(Log(), QStringLiteral("Connection closed")), 1);
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    QVERIFY(boxes_.boxes[0].text.contains(QStringLiteral("(0x90)")));
    QVERIFY(boxes_.boxes[0].text.contains(QStringLiteral("Timeout of receiving answer.")));
    QVERIFY(!Link_State().Comm_Error_Latch);
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(f.TabSheet_Hl_Pripojeni));
  }

  // F12 while not connected sends nothing and shows nothing.
  void Panic_Key_Not_Connected_Sends_Nothing() {
    TForm1& f = F();
    Select_Lo_And_Scan();
    for (auto& d : drives_) d->clear_log();
    QTest::keyClick(&f, Qt::Key_F12);
    f.SpeedButton_Panika_Disable_AllClick();
    QTest::qWait(20);
    for (auto& d : drives_) QCOMPARE(Unicast_Requests(*d), size_t(0));
    QVERIFY(boxes_.boxes.empty());
    QVERIFY(!Link_State().Comm_Error_Latch);
  }

 private:
  TForm1& F() { return *program_->Form1; }
  QString Log() const { return program_->Form1->RichEdit_Debug->toPlainText(); }

  void Select_Lo_And_Scan() {
    TForm1& f = F();
    Select_Adapter_By_Name_In(f, "lo");
    Button(f, "BitBtn_Vyber_Adapteru")->click();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(Serve_Events_Until([&] {
      return !program_->Bus_Scan->Thread_Running() && f.QProgressBar_Scan->value() == f.QProgressBar_Scan->maximum();
    }));
  }

  QTreeWidgetItem* Scan_Row(const char* ip) {
    QTreeWidget* l = F().ListView_Zarizeni_na_Sbernici;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0) == QLatin1String(ip)) return l->topLevelItem(i);
    return nullptr;
  }

  static void Select_Adapter_By_Name_In(TForm1& f, const char* name) {
    QTreeWidget* l = f.ListView_Adaptery;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0) == QLatin1String(name)) l->setCurrentItem(l->topLevelItem(i));
    QCOMPARE(l->currentItem() ? l->currentItem()->text(0) : QString(), QString::fromLatin1(name));
  }

  std::vector<std::unique_ptr<DriveSim>> drives_;
  std::unique_ptr<TLive_Folder> folder_;
  TBox_Recorder boxes_;
  std::unique_ptr<TDefault_Runner> runner_;
  std::unique_ptr<TProgram> program_;
};

QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
