// The base of the oscilloscope's window tests end to end: the real program
// (library loaded from its own folder, monitoring thread, refresh timer)
// connected to one simulated drive whose oscilloscope samples three signals
// on its clock: the actual speed (a ramp), the output voltage (a float sine)
// and the power stage's temperature (through its sensor's resistance).
#pragma once

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "KRV_Program.h"
#include "Live_Program.h"
#include "Message_Box_Recorder.h"
#include "Osc_Control_Func.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Oscilloscope.h"
#include "TForm1.h"

class TOsc_Live_Test : public QObject {
 protected:
  // The drive with its signals and the program started at 1366 x 740 and
  // connected online (the recorder ready); QVERIFY fails the test otherwise.
  // prepare may set the drive's oscilloscope up before the program connects.
  void Start_Connected(const std::function<void(krv_sim::Sim_Oscilloscope&)>& prepare = {}) {
    Start_Drive(1, prepare);
    if (QTest::currentTestFailed()) return;
    folder_ = std::make_unique<TLive_Folder>();
    runner_ = std::make_unique<TDefault_Runner>(boxes_);
    boxes_.boxes.clear();
    program_ = std::make_unique<TProgram>();
    QVERIFY(Show_Live_Program(*program_));
    Connect();
  }

  // The program first, then the drive.
  void Stop() {
    program_.reset();
    runner_.reset();
    folder_.reset();
    osc_.reset();
    drive_.reset();
  }

  TForm1& F() { return *program_->Form1; }

  // The drive with its signals at 127.0.0.<index>.
  void Start_Drive(int index, const std::function<void(krv_sim::Sim_Oscilloscope&)>& prepare = {}) {
    using namespace krv_sim;
    drive_ = std::make_unique<DriveSim>(index);
    std::string error;
    QVERIFY2(drive_->load_definitions(KRV_DEF_PARAMETERS, false, &error), error.c_str());
    osc_ = std::make_unique<Sim_Oscilloscope>(*drive_);
    osc_->set_signal(19, 18, Osc_Signal::ramp(-3000, 3000, 200000));            // Actual speed
    osc_->set_signal(19, 9, Osc_Signal::sine_float(20.0f, 380.0f, 30000));       // Output voltage
    osc_->set_signal(19, 52, Osc_Signal::temperature_ohms(700, 1100, 900000));  // Power stage temperature
    if (prepare) prepare(*osc_);
  }

  static int Param_Row(const char* name) {
    const T_Param_Table& t = Param_Table();
    for (int r = 0; r < t.Count(); ++r)
      if (t.T_Pole_Param[r].Name == QLatin1String(name)) return r;
    return -1;
  }

  static bool Serve_Events_Until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

  std::unique_ptr<krv_sim::DriveSim> drive_;
  std::unique_ptr<krv_sim::Sim_Oscilloscope> osc_;
  std::unique_ptr<TLive_Folder> folder_;
  TBox_Recorder boxes_;
  std::unique_ptr<TDefault_Runner> runner_;
  std::unique_ptr<TProgram> program_;

  // Adapter lo, scan, connect to the one drive that answers.
  void Connect() {
    TForm1& f = F();
    auto button = [&f](const char* name) { return f.findChild<QPushButton*>(QString::fromLatin1(name)); };
    QTreeWidget* l = f.ListView_Adaptery;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0) == QLatin1String("lo")) l->setCurrentItem(l->topLevelItem(i));
    button("BitBtn_Vyber_Adapteru")->click();
    // On a loaded machine the drive may answer after the scan's time-out:
    // scanned again, as a user would.
    QTreeWidget* d = f.ListView_Zarizeni_na_Sbernici;
    for (int scan = 0;; ++scan) {
      QVERIFY(Serve_Events_Until([&] {
        return !program_->Bus_Scan->Thread_Running() && f.QProgressBar_Scan->value() == f.QProgressBar_Scan->maximum();
      }));
      if (d->topLevelItemCount() > 0 || scan + 1 == Scans_Before_Giving_Up) break;
      button("BitBtn_Scan_Zarizeni_na_Sbernici")->click();
    }
    QCOMPARE(d->topLevelItemCount(), 1);
    d->setCurrentItem(d->topLevelItem(0));
    button("BitBtn_Pripojeni_k_Zarizeni")->click();
    QVERIFY2(Link_State().Comm_Online, qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(Serve_Events_Until([] { return Osc_Recorder().Status_Tag() == Osc_Status_Tag::Ready; }));
  }
};
