// Recordings end to end, as a user makes them: the real program (main window,
// library loaded from its own folder, monitoring thread, refresh timer)
// connected to a simulated drive whose oscilloscope samples signals on its
// clock, which the test advances. Three channels of different types on three
// Y axes; a single recording with pre-trigger, a stop before the trigger, a
// continual recording with the data-continuity panel; a memory size or a
// time base that no record may have refused; a continual record that opens
// again as it was drawn; registers that differ at the end of a recording; a
// recording that a lost drive ends. Screenshots of the oscilloscope page
// during and after a recording.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "Osc_Live_Test.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "Fixni_Monitor.h"
#include "Hostile_Files.h"
#include "Ini_Document.h"
#include "Layout_Forms.h"
#include "KRV_Program.h"
#include "MemTextFile.h"
#include "Message_Box_Recorder.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Chart.h"
#include "Osc_Control_Func.h"
#include "Osc_Func.h"
#include "Osc_Grid.h"
#include "Osc_Page_Panel.h"
#include "Osc_Page.h"
#include "Osc_Record_File.h"
#include "Osc_Trigger_Func.h"
#include "Qt_Test_Sanitizers.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Oscilloscope.h"
#include "Textove_Funkce.h"
#include <QElapsedTimer>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

// The progress bar of a recording lies inside the status panel, right of
// the panel's left-aligned caption text.
bool Progress_Beside_Caption(const TPanel* status, const QWidget* bar) {
  const QWidget* w = status->window();
  const QRect panel(status->mapTo(w, QPoint()), status->size());
  const QRect b(bar->mapTo(w, QPoint()), bar->size());
  const int text_right =
      panel.left() + status->contentsRect().left() + 2 + status->fontMetrics().horizontalAdvance(status->Caption());
  return bar->isVisible() && panel.contains(b) && b.left() > text_right;
}

// Lowers the soft limit of the address space to `bytes` above what the
// process has now, while it lives (not under a sanitizer, which reserves far
// more); the hard limit stays, so the old limit comes back.
class TAddress_Space_Cap {
 public:
  explicit TAddress_Space_Cap(long long bytes) {
    if (Address_Space_Sanitized || ::getrlimit(RLIMIT_AS, &old_) != 0) return;
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    if (!(statm >> pages)) return;
    rlimit r = old_;
    r.rlim_cur = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + bytes);
    if (old_.rlim_max != RLIM_INFINITY && r.rlim_cur > old_.rlim_max) return;
    set_ = ::setrlimit(RLIMIT_AS, &r) == 0;
  }
  ~TAddress_Space_Cap() {
    if (set_) ::setrlimit(RLIMIT_AS, &old_);
  }
  TAddress_Space_Cap(const TAddress_Space_Cap&) = delete;
  TAddress_Space_Cap& operator=(const TAddress_Space_Cap&) = delete;

 private:
  rlimit old_{};
  bool set_ = false;
};

}  // namespace

class tst_Osc_Recording : public TOsc_Live_Test {
  Q_OBJECT

 private slots:
  void init() {
    Start_Connected();
    if (QTest::currentTestFailed()) return;
    Add_Three_Channels_And_A_Trigger();
  }

  void cleanup() {
    Stop();
  }

  // Single recording, triggered on the rising speed through 0 with 20 %
  // pre-trigger: the whole ring arrives, the record starts before the
  // trigger, the curves lie on three axes.
  void Single_Recording_With_Pretrigger() {
    TForm1& f = F();
    T_Osc_Recorder& r = Osc_Recorder();
    Spin("SpinEdit_Osc_Number_Periods")->setValue(4);  // 200 µs per sample
    QTRY_COMPARE(Panel("Panel_Osc_Number_Samples")->Caption(), QStringLiteral("21845 "));
    QCOMPARE(Panel("Panel_Osc_Record_Time")->Caption(), QStringLiteral("4.369 s "));
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(r.Start_Requested());
    // The drive records; take a look half-way.
    bool shot = false;
    QString status_while_recording;
    bool start_enabled_while_recording = true;
    bool progress_beside_caption = false;
    // The bar as assistive technology reads it: its role, name and value.
    QAccessible::Role bar_role = QAccessible::NoRole;
    QString bar_name;
    int bar_progress = -1;
    QVariant bar_value;
    QVERIFY(Run_Clock_Until([&] {
      auto* bar = f.findChild<QProgressBar*>(QStringLiteral("QProgressBar_Osc_Record"));
      const int progress = bar->value();
      if (!shot && r.State() == Osc_Record_State::Reading && progress >= 40 && Osc_Series().Value_Point_Count() > 0) {
        status_while_recording = Panel("Panel_Osc_Status_Record")->Caption();
        progress_beside_caption = Progress_Beside_Caption(Panel("Panel_Osc_Status_Record"), bar);
        start_enabled_while_recording = Button("BitBtn_Osc_Start_Record")->isEnabled();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar)) {
          bar_role = a->role();
          bar_name = a->text(QAccessible::Name);
          bar_progress = progress;
          if (QAccessibleValueInterface* v = a->valueInterface()) bar_value = v->currentValue();
        }
        Save_Screenshot(&f, QStringLiteral("oscilloscope_recording_1366x768"));
        shot = true;
      }
      return r.Record_Valid() && r.State() == Osc_Record_State::Idle;
    }));
    QVERIFY(shot);
    QCOMPARE(status_while_recording, QStringLiteral(" Recording"));
    QVERIFY(progress_beside_caption);
    QCOMPARE(bar_role, QAccessible::ProgressBar);
    QCOMPARE(bar_name, QStringLiteral("Recording"));
    QVERIFY(bar_progress >= 40);
    QCOMPARE(bar_value, QVariant(bar_progress));
    QVERIFY(!start_enabled_while_recording);
    const Sim_Oscilloscope::State s = osc_->state();
    QVERIFY(s.triggered);
    const T_Osc_Series_Table& series = Osc_Series();
    QCOMPARE(series.Count(), 3);
    QCOMPARE(series.Value_Point_Count(), int64_t(21845));
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Write_Counter], 21845);
    // 20 % of 21845 samples (4369) before the trigger: the speed crosses 0
    // rising between samples 4368 and 4369.
    const int64_t p = Osc_Pretrigger_Samples(20, 21845);
    QCOMPARE(int64_t(s.pretrigger), p);
    const std::vector<double>& speed = series.Entry(1).Vector;
    QVERIFY2(speed[size_t(p - 1)] < 0 && speed[size_t(p)] >= 0,
             qPrintable(QStringLiteral("%1 %2").arg(speed[size_t(p - 1)]).arg(speed[size_t(p)])));
    // Every point is what the drive wrote: speed as int32, voltage as a
    // float, temperature from ohms.
    for (uint64_t j : {uint64_t(0), uint64_t(p), uint64_t(21844)}) {
      const std::vector<uint32_t> w = osc_->record_sample(j);
      QCOMPARE(speed[j], double(int32_t(w[0])));
      float volts;
      std::memcpy(&volts, &w[1], 4);
      QCOMPARE(series.Entry(2).Vector[j], double(volts));
      QVERIFY(series.Entry(3).Vector[j] > -40 && series.Entry(3).Vector[j] < 200);  // °C, not ohms
    }
    QCOMPARE(series.Entry(0).Vector[1], 0.0002);
    // Curves on three axes, the fourth hidden.
    TOsc_Chart* chart = program_->Osc_Page->Chart();
    QCOMPARE(chart->Curve_Count(), 3);
    QCOMPARE(chart->Curve_Y_Axis(0), 1);
    QCOMPARE(chart->Curve_Y_Axis(1), 2);
    QCOMPARE(chart->Curve_Y_Axis(2), 3);
    for (int k = 1; k <= 4; ++k) QCOMPARE(chart->Axis_Shown(k), k != 4);
    QTRY_COMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Recording Ready"));
    QVERIFY(Button("BitBtn_Osc_Start_Record")->isEnabled());
    Save_Screenshot(&f, QStringLiteral("oscilloscope_recorded_1366x768"));
    // Zoom into the trigger and back.
    const QRect c = chart->Canvas()->contentsRect();
    chart->Zoom_To_Canvas_Rect(QRect(c.left() + c.width() / 10, c.top() + 10, c.width() / 5, c.height() - 20));
    QVERIFY(chart->Axis_Range(0).To < 1.5);
    Save_Screenshot(&f, QStringLiteral("oscilloscope_zoomed_1366x768"));
    Button("BitBtn_Osc_Reset_Zoom")->click();
    QCOMPARE(chart->Zoom_Depth(), 0);
    QVERIFY(boxes_.boxes.empty());
  }

  // Stop before the trigger fires: the command goes to 0, the machine ends
  // the record, which counts as held with the counter of that moment.
  void Stop_Before_The_Trigger() {
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Set_Cell(1, Osc_Trigger_Col::Level, QStringLiteral("10000"));  // the ramp never gets there
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Status_Tag() == Osc_Status_Tag::Waiting && osc_->state().status == 3; }));
    QCOMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Waiting to Trigger"));
    Button("BitBtn_Osc_Stop_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QVERIFY(!osc_->state().recording);
    QVERIFY(!osc_->state().triggered);
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Write_Counter], int32_t(osc_->state().counter));
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(0));
    // The next start asks before the held record goes.
    QVERIFY(boxes_.boxes.empty());
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(!r.Record_Valid());
    QVERIFY(r.Start_Requested());
    Button("BitBtn_Osc_Stop_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.State() == Osc_Record_State::Idle && !r.Start_Requested(); }));
  }

  // Continual recording without trigger; a gap of more than a ring between
  // two looks shows the data-continuity panel, which a double click clears;
  // the curves keep the newest window.
  void Continual_Recording_With_The_Continuity_Panel() {
    TForm1& f = F();
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    QCOMPARE(Osc_Triggers().Enabled_Row(), 0);
    f.findChild<QComboBox*>(QStringLiteral("ComboBox_Record_Mode"))->setCurrentIndex(1);
    Button("BitBtn_Osc_Start_Record")->click();
    // The clock slower than real time here: no gap of a ring before the test makes one.
    QVERIFY(Run_Clock_Until(
        [&] { return r.State() == Osc_Record_State::Reading && Osc_Series().Value_Point_Count() > 1000; }, 10));
    TOsc_Page* page = program_->Osc_Page;
    QVERIFY(!page->Data_Error_Shown());
    // 10 s at once: more than the ring of 21845 samples of 50 µs.
    const int64_t before = Osc_Buffer().State().Prev_Counter;
    drive_->advance_clock(10000);
    QVERIFY(Serve_Events_Until([&] { return page->Data_Error_Shown(); }));
    QVERIFY(Osc_Buffer().State().Prev_Counter - before > 21845);
    QVERIFY(page->Data_Error_Panel()->isVisible());
    QTest::mouseDClick(page->Data_Error_Panel()->findChild<TPanel*>(), Qt::LeftButton);
    QVERIFY(!page->Data_Error_Shown());
    QVERIFY(Osc_Buffer().No_Overflow());
    // The window: 50 % of the ring.
    QVERIFY(Run_Clock_Until([&] { return Osc_Series().Value_Point_Count() == 10922; }));
    Button("BitBtn_Osc_Stop_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Mode], 1);
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(10922));
    QVERIFY(boxes_.boxes.empty());
  }

  // A drive that reports a memory size no drive can have (none, or more
  // than the 65,536 words its word memory addresses), or on the internal
  // timer a base period that no record may have (none, or one that takes the
  // sample period past 32 bits): Record is refused with the recorder's
  // message before anything of the recording is written, the program stays
  // up and ready, and its memory does not grow by the size. 65,536 words of
  // 50 µs still record, and so does the second time source without a base
  // period, which it does not use; those records save and open again. The
  // address space is capped meanwhile, so that a regression fails with an
  // exception instead of taking 8 GB.
  void A_Memory_Or_Time_Base_That_No_Record_May_Have_Is_Refused() {
    TAddress_Space_Cap cap(1LL << 30);
    const struct {
      const char* name;
      uint32_t words;
      uint32_t base_us;
      int periods;
      int time_source;
      const char* refusal;  // nullptr: recorded
      const char* screenshot;
    } cases[] = {
        {"no memory", 0, 50, 1, 0, "Oscilloscope record not usable: a memory of 0 words (1 to 65536 allowed).", nullptr},
        {"65537 words", 65537, 50, 1, 0, "Oscilloscope record not usable: a memory of 65537 words (1 to 65536 allowed).",
         nullptr},
        {"0x7FFFFFFF words", 0x7FFFFFFF, 50, 1, 0,
         "Oscilloscope record not usable: a memory of 2147483647 words (1 to 65536 allowed).",
         "oscilloscope_memory_size_refused_1366x768"},
        {"no base period", 65536, 0, 1, 0,
         "Oscilloscope record not usable: a base period of 0 \u00B5s (1 \u00B5s or more allowed).",
         "oscilloscope_base_period_refused_1366x768"},
        {"a sample period past 32 bits", 65536, 250000, 10000, 0,
         "Oscilloscope record not usable: a sample period of 10000 periods x 250000 \u00B5s (at most 2147483647 \u00B5s "
         "allowed).",
         nullptr},
        {"65536 words of 50 us", 65536, 50, 1, 0, nullptr, nullptr},
        {"the second source without a base period", 65536, 0, 1, 1, nullptr, nullptr},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
      const QString tag = QString::fromLatin1(c.name);
      Stop();
      Start_Connected([&c](Sim_Oscilloscope& o) {
        o.report_memory_size(c.words);
        o.report_base_period(c.base_us);
      });
      if (QTest::currentTestFailed()) return;
      Add_Three_Channels_And_A_Trigger();
      Osc_Triggers().Toggle_Enable(1);  // no trigger
      QCOMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Memory_Size), int32_t(c.words));
      QCOMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Base_Period), int32_t(c.base_us));
      F().findChild<QComboBox*>(QStringLiteral("ComboBox_Time_Source"))->setCurrentIndex(c.time_source);
      Spin("SpinEdit_Osc_Number_Periods")->setValue(c.periods);
      QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Periods), c.periods);
      T_Osc_Recorder& r = Osc_Recorder();
      drive_->clear_write_log();
      Button("BitBtn_Osc_Start_Record")->click();
      if (!c.refusal) {
        QVERIFY2(boxes_.boxes.empty(), qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
        QVERIFY2(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }),
                 qPrintable(tag));
        QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(21845));
        QCOMPARE(Osc_Buffer().Length(), int64_t(65536));
        const T_Osc_Record_Info info = r.Record_Info();
        QCOMPARE(info[T_Osc_Record_Info::Memory_Size], 65536);
        QCOMPARE(info[T_Osc_Record_Info::Base_Period], int32_t(c.base_us));
        QCOMPARE(info[T_Osc_Record_Info::Time_Source], c.time_source);
        QVERIFY(boxes_.boxes.empty());
        // The record saves and opens again.
        const QString file = dir.filePath(QStringLiteral("record_%1.Osc_KRV").arg(c.time_source));
        Osc_Record_Hooks().Save_File = [&file](const T_Osc_File_Dialog&) { return file; };
        Button("BitBtn_Osc_Save_Osc_File")->click();
        QVERIFY2(boxes_.boxes.empty(), qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
        T_Osc_Record_Content content;
        T_Osc_Record_Error error;
        QVERIFY2(Read_Osc_Record_File(file, content, error), qPrintable(tag + Osc_Record_Error_Text(error)));
        QCOMPARE(content.Settings.Info, info);
        continue;
      }
      QCOMPARE(boxes_.Texts(), QStringList{QString::fromUtf8(c.refusal)});
      QCOMPARE(boxes_.boxes[0].icon, QMessageBox::Critical);
      QVERIFY2(!r.Start_Requested(), qPrintable(tag));
      QVERIFY(!r.Record_Valid());
      QVERIFY(Osc_Buffer().Length() <= T_Osc_Buffer::Drive_Memory_Words);
      // The ticks go on: the recorder stays ready, the drive never started.
      for (int k = 0; k < 5; ++k) {
        drive_->advance_clock(100);
        QTest::qWait(110);
      }
      QCOMPARE(r.State(), Osc_Record_State::Idle);
      QCOMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Recording Ready"));
      QVERIFY(Button("BitBtn_Osc_Start_Record")->isEnabled());
      QVERIFY2(!osc_->state().recording && osc_->state().counter == 0, qPrintable(tag));
      // Nothing of a recording reached the drive: no sample sources, no
      // trigger, no command (the time base's periods are written on their own).
      for (const Write_Datagram& d : drive_->write_log())
        for (const Write_Record& w : d.writes)
          QVERIFY2(w.group != 23 || w.item == 4, qPrintable(tag + QStringLiteral(": (23,%1) written").arg(w.item)));
      QVERIFY(Link_State().Comm_Online);
      if (c.screenshot) Save_Screenshot(&F(), QString::fromLatin1(c.screenshot));
    }
  }

  // A drive whose base period changes during a recording into one that no
  // record may have (0, or 600,000,000 µs, which at 4 periods per sample
  // takes the sample period past 32 bits): the header that the end reads
  // from the drive is refused with the message Record gives for it, and no
  // record is held. The layout save keeps its oscilloscope part (with no
  // header) and so does it after a new Record, which is refused while the
  // drive still reports that base period; once the drive reports 50 µs
  // again, the record and the layout save with the new record's header.
  void A_Base_Period_That_Changes_During_The_Recording_Leaves_No_Header() {
    const struct {
      const char* name;
      uint32_t base_us;
      const char* refusal;
      const char* screenshot;
    } cases[] = {
        {"the base period gone to 0", 0,
         "Oscilloscope record not usable: a base period of 0 \u00B5s (1 \u00B5s or more allowed).",
         "oscilloscope_header_refused_at_the_end_box"},
        {"600,000,000 us x 4 periods", 600000000,
         "Oscilloscope record not usable: a sample period of 4 periods x 600000000 \u00B5s (at most 2147483647 \u00B5s "
         "allowed).",
         nullptr},
    };
    QTemporaryDir dir;
    const QString layout_file = dir.filePath(QStringLiteral("osc.layout"));
    TLayout_Forms::File_Dialog_Runner() = [&layout_file](bool, const QString&, const QString&, const QString&) {
      return layout_file;
    };
    const auto forget_dialog = qScopeGuard([] { TLayout_Forms::File_Dialog_Runner() = nullptr; });
    for (const auto& c : cases) {
      const QString tag = QString::fromLatin1(c.name) + QStringLiteral(": ");
      Stop();
      Start_Connected();
      if (QTest::currentTestFailed()) return;
      Add_Three_Channels_And_A_Trigger();
      Osc_Triggers().Toggle_Enable(1);  // no trigger
      if (c.screenshot) {
        // The box as it shows on the page, then answered by the recorder.
        F().Message_Box_Runner = [this, &c](QMessageBox& b) {
          b.show();
          QApplication::processEvents();
          Save_Screenshot(&b, QString::fromLatin1(c.screenshot));
          boxes_.Runner()(b);
        };
      }
      Spin("SpinEdit_Osc_Number_Periods")->setValue(4);
      QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Periods), 4);
      T_Osc_Recorder& r = Osc_Recorder();
      // A layout save: the oscilloscope part, with the header of the record
      // held (none: zeros), and no box.
      auto layout_saved = [&](const T_Osc_Record_Info& info) {
        QFile::remove(layout_file);
        const size_t boxes = boxes_.boxes.size();
        program_->Layout_Forms->Save_Layout(false);
        if (boxes_.boxes.size() != boxes) return tag + boxes_.Texts().join(QLatin1Char('\n'));
        TIni_Document ini;
        if (ini.Load_From_File(layout_file) != 0) return tag + QStringLiteral("no layout file");
        T_Osc_Settings_Part part;
        T_Osc_Record_Error error;
        if (!Read_Osc_Settings_Part(ini, T_Osc_Settings_Place::Layout, part, error))
          return tag + Osc_Record_Error_Text(error);
        if (part.Info != info || part.Channels.size() != 3) return tag + QStringLiteral("another oscilloscope part");
        return QString();
      };

      Button("BitBtn_Osc_Start_Record")->click();
      QVERIFY2(boxes_.boxes.empty(), qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
      QVERIFY(Run_Clock_Until(
          [&] { return r.State() == Osc_Record_State::Reading && Osc_Series().Value_Point_Count() > 0; }, 10));
      osc_->report_base_period(c.base_us);
      QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Base_Period), int32_t(c.base_us));
      QVERIFY2(Run_Clock_Until([&] { return r.State() == Osc_Record_State::Idle && !r.Start_Requested(); }),
               qPrintable(tag));
      QCOMPARE(boxes_.Texts(), QStringList{QString::fromUtf8(c.refusal)});
      QCOMPARE(boxes_.boxes[0].icon, QMessageBox::Critical);
      QVERIFY(!r.Record_Valid());
      QCOMPARE(r.Record_Info(), T_Osc_Record_Info{});
      QCOMPARE(Osc_Series().Count(), 0);
      QVERIFY(!osc_->state().recording);
      QTRY_COMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Recording Ready"));
      if (c.screenshot) Save_Screenshot(&F(), QStringLiteral("oscilloscope_header_refused_at_the_end_1366x768"));
      QString wrong = layout_saved(T_Osc_Record_Info{});
      QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
      // Nothing to save as a record.
      const QString record = dir.filePath(QStringLiteral("record.Osc_KRV"));
      Nothing_To_Save(dir);
      if (QTest::currentTestFailed()) return;

      // Record again while the drive still reports that base period: refused,
      // no header, the layout saves as before.
      boxes_.boxes.clear();
      drive_->clear_write_log();
      Button("BitBtn_Osc_Start_Record")->click();
      QCOMPARE(boxes_.Texts(), QStringList{QString::fromUtf8(c.refusal)});
      QVERIFY(!r.Start_Requested());
      QCOMPARE(r.Record_Info(), T_Osc_Record_Info{});
      boxes_.boxes.clear();
      wrong = layout_saved(T_Osc_Record_Info{});
      QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

      // 50 µs again: recorded; the record and the layout save.
      osc_->report_base_period(50);
      QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Base_Period), 50);
      Button("BitBtn_Osc_Start_Record")->click();
      QVERIFY2(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }),
               qPrintable(tag));
      QVERIFY2(boxes_.boxes.empty(), qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
      const T_Osc_Record_Info info = r.Record_Info();
      QCOMPARE(info[T_Osc_Record_Info::Base_Period], 50);
      QCOMPARE(info[T_Osc_Record_Info::Periods], 4);
      Button("BitBtn_Osc_Save_Osc_File")->click();
      QVERIFY2(boxes_.boxes.empty(), qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
      T_Osc_Record_Content content;
      T_Osc_Record_Error error;
      QVERIFY2(Read_Osc_Record_File(record, content, error), qPrintable(tag + Osc_Record_Error_Text(error)));
      QCOMPARE(content.Settings.Info, info);
      wrong = layout_saved(info);
      QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
  }

  // A continual recording that ran past its ring: the curves keep the newest
  // window, which starts elsewhere than the drive's ring start (0 without a
  // trigger). Saved and opened again, the record shows the same samples at
  // the same times.
  void A_Continual_Record_Opens_As_It_Was_Drawn() {
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    F().findChild<QComboBox*>(QStringLiteral("ComboBox_Record_Mode"))->setCurrentIndex(1);
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until(
        [&] { return r.State() == Osc_Record_State::Reading && Osc_Buffer().State().Prev_Counter > 3 * 21845; }, 50));
    Button("BitBtn_Osc_Stop_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QCOMPARE(osc_->state().start, 0u);
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(10922));
    std::vector<std::vector<double>> drawn;
    for (int i = 0; i <= 3; ++i) drawn.push_back(Osc_Series().Entry(i).Vector);
    const T_Osc_Record_Info info = r.Record_Info();
    QCOMPARE(info[T_Osc_Record_Info::Ring_Start], int32_t(Osc_Buffer().State().S));

    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("continual.Osc_KRV"));
    T_Osc_Record_Hooks& h = Osc_Record_Hooks();
    h.Save_File = h.Open_File = [&record](const T_Osc_File_Dialog&) { return record; };
    Button("BitBtn_Osc_Save_Osc_File")->click();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    boxes_.answers = {QStringLiteral("Yes")};  // the data-loss question
    Button("BitBtn_Osc_Open_Osc_File")->click();
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    QVERIFY(r.Record_Valid() && r.Record_From_File());
    QCOMPARE(r.Record_Info(), info);
    QCOMPARE(Osc_Series().Count(), 3);
    for (int i = 0; i <= 3; ++i) QVERIFY2(Osc_Series().Entry(i).Vector == drawn[size_t(i)], qPrintable(QString::number(i)));
  }

  // Registers of the drive that differ at the end of a recording from those
  // its samples were read and drawn with, each a value a record may have:
  // the ring length, the ring start or the write counter changed once the
  // recording has ended, or a base period that changes while it runs (the
  // time axis keeps the recording's steps). The record is refused with a
  // message naming the register and nothing is held: nothing to save.
  void Registers_That_Differ_At_The_End_Leave_No_Record() {
    const struct {
      const char* name;
      uint8_t after_end_item;  // 0: the base period changes while recording
      uint32_t value;
      const char* refusal_start;
      const char* refusal_end;
    } cases[] = {
        {"a ring of 1000", 1, 1000, "the drive's ring length changed from 21845 to 1000", ""},
        {"a ring start of 1234", 6, 1234, "the drive's ring start changed from 0 to 1234", ""},
        {"the counter gone to 0", 28, 0, "the drive's write counter changed from ", " to 0"},
        {"the counter gone to -1", 28, 0xFFFFFFFFu, "the drive's write counter changed from ", " to -1"},
        {"the longest base period", 0, 2147483647u, "the drive's base period changed from 50 to 2147483647", ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
      const QString tag = QString::fromLatin1(c.name) + QStringLiteral(": ");
      Stop();
      Start_Connected([&c](Sim_Oscilloscope& o) {
        if (c.after_end_item) o.report_after_recording(c.after_end_item, c.value);
      });
      if (QTest::currentTestFailed()) return;
      Add_Three_Channels_And_A_Trigger();
      Osc_Triggers().Toggle_Enable(1);  // no trigger
      Spin("SpinEdit_Osc_Number_Periods")->setValue(1);
      QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Periods), 1);
      T_Osc_Recorder& r = Osc_Recorder();
      Button("BitBtn_Osc_Start_Record")->click();
      QVERIFY2(boxes_.boxes.empty(), qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
      // Samples are read before the end.
      QVERIFY(Run_Clock_Until(
          [&] { return r.State() == Osc_Record_State::Reading && Osc_Series().Value_Point_Count() > 0; }, 10));
      if (!c.after_end_item) {
        osc_->report_base_period(c.value);
        QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Base_Period), int32_t(c.value));
        const int64_t before = Osc_Series().Value_Point_Count();
        QVERIFY(Run_Clock_Until([&] { return Osc_Series().Value_Point_Count() > before + 1000; }, 10));
        const std::vector<double>& time = Osc_Series().Entry(0).Vector;
        for (size_t k = 0; k < time.size(); ++k)
          QVERIFY2(qAbs(time[k] - double(k) * 50e-6) < 1e-9, qPrintable(tag + QString::number(k)));
      }
      QVERIFY2(Run_Clock_Until([&] { return r.State() == Osc_Record_State::Idle && !r.Start_Requested(); }),
               qPrintable(tag));
      const QString prefix = QStringLiteral("Oscilloscope record not usable: ") + QLatin1String(c.refusal_start);
      const QString suffix = QLatin1String(c.refusal_end) + QStringLiteral(" since the recording began.");
      QVERIFY2(boxes_.boxes.size() == 1 && boxes_.boxes[0].text.startsWith(prefix) &&
                   boxes_.boxes[0].text.endsWith(suffix),
               qPrintable(tag + boxes_.Texts().join(QLatin1Char('\n'))));
      QCOMPARE(boxes_.boxes[0].icon, QMessageBox::Critical);
      QVERIFY(!r.Record_Valid());
      QCOMPARE(r.Record_Info(), T_Osc_Record_Info{});
      QCOMPARE(Osc_Series().Count(), 0);
      QTRY_COMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Recording Ready"));
      Nothing_To_Save(dir);
      if (QTest::currentTestFailed()) return;
    }
  }

  // The drive falls silent during a recording of 65 s: the communication
  // error ends the connection, and the recording with it, dropping what it
  // read. Connected then to a second drive that never recorded, the
  // recorder is ready, holds no record and shows no message; a new record
  // is taken from that drive.
  void A_Recording_Ends_With_Its_Connection() {
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    Spin("SpinEdit_Osc_Number_Periods")->setValue(20);  // 21845 samples of 1 ms
    QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Periods), 20);
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.State() == Osc_Record_State::Reading && drive_->clock_ms() >= 1000; }));
    QVERIFY(Serve_Events_Until([&] { return Osc_Series().Value_Point_Count() > 0; }));
    drive_->set_silent(true);
    QVERIFY(Serve_Events_Until([&] { return !Link_State().Comm_Online; }));
    QVERIFY(Serve_Events_Until([&] { return r.State() == Osc_Record_State::Idle; }));
    QVERIFY(!r.Start_Requested());
    QVERIFY(!r.Record_Valid());
    QCOMPARE(Osc_Series().Count(), 0);
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    QVERIFY(boxes_.boxes[0].text.contains(QStringLiteral("(0x90)")));

    // The first drive stays silent; the second answers.
    const std::unique_ptr<DriveSim> first = std::move(drive_);
    const std::unique_ptr<Sim_Oscilloscope> first_osc = std::move(osc_);
    Start_Drive(2);
    if (QTest::currentTestFailed()) return;
    Connect();
    if (QTest::currentTestFailed()) return;
    for (int k = 0; k < 5; ++k) {
      drive_->advance_clock(100);
      QTest::qWait(110);
    }
    QCOMPARE(r.State(), Osc_Record_State::Idle);
    QVERIFY(!r.Start_Requested());
    QVERIFY(!r.Record_Valid());
    QCOMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Recording Ready"));
    QVERIFY(Button("BitBtn_Osc_Start_Record")->isEnabled());
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    {
      QTemporaryDir dir;
      Nothing_To_Save(dir);
      if (QTest::currentTestFailed()) return;
    }

    boxes_.boxes.clear();
    Spin("SpinEdit_Osc_Number_Periods")->setValue(1);
    QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Periods), 1);
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(21845));
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Write_Counter], 21845);
  }

  // The time axis caption is the held record's own. A record taken on the
  // second time source ("EtherCAT") counts samples and reads "Sync [-]", one
  // on the internal timer reads "Time [s]", whatever the Time Source box is
  // turned to afterwards: the box sets what the next recording uses and asks
  // nothing. Record lets the held record go and the caption follows the box;
  // a record file opened brings its own; with no record held the box decides.
  void The_Time_Axis_Caption_Is_The_Held_Records_Own() {
    T_Osc_Recorder& r = Osc_Recorder();
    TOsc_Chart* chart = program_->Osc_Page->Chart();
    auto* source = F().findChild<QComboBox*>(QStringLiteral("ComboBox_Time_Source"));
    const QString timer = QStringLiteral("Time [s]"), sync = QStringLiteral("Sync [-]");
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    // The "Settings" sheet in view: the box beside the chart's time axis.
    F().Panel_Podklad_Osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"))->setCurrentIndex(0);
    QApplication::processEvents();
    QCOMPARE(source->currentText(), QStringLiteral("Internal Timer"));
    QCOMPARE(chart->Axis_Title(0), timer);
    source->setCurrentIndex(1);
    QCOMPARE(source->currentText(), QStringLiteral("EtherCAT"));
    QCOMPARE(chart->Axis_Title(0), sync);
    auto record = [&] {
      Button("BitBtn_Osc_Start_Record")->click();
      return Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; });
    };
    // 21845 samples on the second source: the axis counts them.
    QVERIFY(record());
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Time_Source], 1);
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(21845));
    QCOMPARE(chart->Axis_Title(0), sync);
    const TOsc_Axis_Range samples = chart->Axis_Range(0);
    QVERIFY2(samples.To >= 21844 && samples.To < 30000, qPrintable(QString::number(samples.To)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sync.Osc_KRV"));
    T_Osc_Record_Hooks& h = Osc_Record_Hooks();
    h.Save_File = h.Open_File = [&file](const T_Osc_File_Dialog&) { return file; };
    Button("BitBtn_Osc_Save_Osc_File")->click();
    QVERIFY(QFileInfo::exists(file));
    // The box turned to the internal timer: no question, the record and its
    // caption stay.
    source->setCurrentIndex(0);
    QApplication::processEvents();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(r.Record_Valid());
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(21845));
    QCOMPARE(chart->Axis_Title(0), sync);
    QCOMPARE(chart->Axis_Range(0).To, samples.To);
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_sync_record_timer_chosen_1366x768"));

    // Record on the internal timer: the caption follows the box as the held
    // record goes; 21845 samples of 50 µs.
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(!r.Record_Valid());
    QCOMPARE(chart->Axis_Title(0), timer);
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Time_Source], 0);
    QCOMPARE(chart->Axis_Title(0), timer);
    const TOsc_Axis_Range seconds = chart->Axis_Range(0);
    QVERIFY2(seconds.To >= 1.09 && seconds.To < 2, qPrintable(QString::number(seconds.To)));
    QTRY_COMPARE(Panel("Panel_Osc_Status_Record")->Caption(), QStringLiteral("Recording Ready"));
    source->setCurrentIndex(1);
    QApplication::processEvents();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(r.Record_Valid());
    QCOMPARE(chart->Axis_Title(0), timer);
    QCOMPARE(chart->Axis_Range(0).To, seconds.To);
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_timer_record_ethercat_chosen_1366x768"));

    // The file of the first record, opened while the box shows the internal
    // timer: its own caption, and the box its source; turned back to the
    // internal timer, the caption stays.
    source->setCurrentIndex(0);
    boxes_.answers = {QStringLiteral("Yes")};  // the data-loss question
    Button("BitBtn_Osc_Open_Osc_File")->click();
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    QVERIFY(r.Record_Valid() && r.Record_From_File());
    QCOMPARE(source->currentIndex(), 1);
    QCOMPARE(chart->Axis_Title(0), sync);
    QCOMPARE(chart->Axis_Range(0).To, samples.To);
    source->setCurrentIndex(0);
    QCOMPARE(chart->Axis_Title(0), sync);

    // The record let go (a channel switched off, the question answered Yes):
    // the box decides.
    boxes_.answers = {QStringLiteral("Yes")};
    QVERIFY(Osc_Channels().Toggle_Enable(3));
    QCOMPARE(boxes_.boxes.size(), size_t(2));
    QVERIFY(!r.Record_Valid());
    QCOMPARE(chart->Axis_Title(0), timer);
    source->setCurrentIndex(1);
    QCOMPARE(chart->Axis_Title(0), sync);
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_no_record_ethercat_chosen_1366x768"));
    source->setCurrentIndex(0);
    QCOMPARE(chart->Axis_Title(0), timer);
  }

  // A held record whose connection changed, whose channel scale is then
  // edited: the record is redrawn from its own header, whatever the write
  // counter of the drive now connected says (0: that drive never recorded).
  void A_Held_Record_Is_Redrawn_After_Its_Connection_Changed() {
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(21845));
    const std::vector<double> speed = Osc_Series().Entry(1).Vector;

    // Disconnected (the monitoring thread's end closes the connection once
    // more), then connected to a second drive that never recorded.
    const auto closed = [this] { return F().RichEdit_Debug->toPlainText().count(QStringLiteral("Connection closed")); };
    const int closed_before = closed();
    Button("BitBtn_Ukonceni_Komunikace")->click();
    QVERIFY(!Link_State().Comm_Online);
    QVERIFY(Serve_Events_Until([&] { return closed() == closed_before + 2; }));
    const std::unique_ptr<DriveSim> first = std::move(drive_);
    const std::unique_ptr<Sim_Oscilloscope> first_osc = std::move(osc_);
    first->set_silent(true);
    Start_Drive(2);
    if (QTest::currentTestFailed()) return;
    Connect();
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE(Get_Fix_Param_Value(Fix_Index::Osc_Write_Counter), 0);
    QVERIFY(r.Record_Valid());
    QCOMPARE(r.Record_Info()[T_Osc_Record_Info::Write_Counter], 21845);

    // The speed's scale edited in the channel grid.
    F().IceTabSet_Hl->setCurrentIndex(2);
    auto* tabs = F().Panel_Podklad_Osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    auto* grid = F().Panel_Podklad_Osc->findChild<TOsc_Grid*>(QStringLiteral("StringGrid_Osc_Channels"));
    QVERIFY(grid->isVisible() && grid->isEnabled());
    const QPoint cell = grid->visualRect(grid->Model()->index(0, Osc_Channel_Col::Scale)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(grid->Edit()->isVisible());
    grid->Edit()->selectAll();
    QTest::keyClicks(grid->Edit(), QStringLiteral("2"));
    QTest::keyClick(grid->Edit(), Qt::Key_Return);
    QCOMPARE(Osc_Channels().Channel(1).Gain, 2.0);
    QVERIFY(r.Record_Valid());
    QCOMPARE(Osc_Series().Count(), 3);
    QCOMPARE(Osc_Series().Value_Point_Count(), int64_t(21845));
    QCOMPARE(program_->Osc_Page->Chart()->Curve_Count(), 3);
    for (size_t j : {size_t(0), speed.size() / 2, speed.size() - 1}) QCOMPARE(Osc_Series().Entry(1).Vector[j], 2 * speed[j]);
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_redrawn_after_the_connection_changed_1366x768"));
  }

  // A record saved to a file and opened again while the drive lacks the
  // first sample-source register: the channel set-up is refused with its
  // message, the record is drawn all the same and its CSV export holds a
  // data line for every point.
  void A_Record_File_Is_Drawn_When_The_Drive_Refuses_The_Channel_Setup() {
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    const int64_t points = Osc_Series().Value_Point_Count();
    QCOMPARE(points, int64_t(21845));
    const std::vector<double> speed = Osc_Series().Entry(1).Vector;
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("record.Osc_KRV"));
    const QString csv = dir.filePath(QStringLiteral("record.CSV"));
    T_Osc_Record_Hooks& h = Osc_Record_Hooks();
    QString chosen = record;
    h.Save_File = h.Open_File = [&chosen](const T_Osc_File_Dialog&) { return chosen; };
    Button("BitBtn_Osc_Save_Osc_File")->click();
    QVERIFY(QFileInfo::exists(record));

    drive_->set_unsupported(23, 12);
    boxes_.boxes.clear();
    boxes_.answers = {QStringLiteral("Yes")};  // the data-loss question
    Button("BitBtn_Osc_Open_Osc_File")->click();
    QCOMPARE(boxes_.Texts().filter(QStringLiteral("Error writing oscilloscope channels configuration.")).size(), 1);
    QVERIFY(r.Record_Valid() && r.Record_From_File());
    QCOMPARE(Osc_Series().Count(), 3);
    QCOMPARE(Osc_Series().Value_Point_Count(), points);
    QCOMPARE(Osc_Series().Entry(0).Vector.size(), size_t(points));
    QVERIFY(Osc_Series().Entry(1).Vector == speed);
    TOsc_Chart* chart = program_->Osc_Page->Chart();
    QCOMPARE(chart->Curve_Count(), 3);
    QVERIFY(chart->Axis_Range(0).To > 1.0);  // the time axis spans the record (21845 x 50 µs)
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_record_file_without_channel_setup_1366x768"));

    chosen = csv;
    Button("BitBtn_Osc_Export_Osc_File_as_CSV")->click();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = TMemTextFile::Split_Lines(TMemTextFile::Decode_Bytes(file.readAll()));
    QCOMPARE(lines.size(), 4 + 2 * int(points));
    QVERIFY(lines[4].startsWith(QStringLiteral("0.000000;")));
    QVERIFY(F().RichEdit_Debug->toPlainText().endsWith(QStringLiteral(">>>>> Exporting completed <<<<<\n")));
  }

  // A caption of Y axis 1 of two million characters, as a record file may
  // hold: the record opened through the window keeps it whole and saves it
  // whole again, while the chart's axis and the Y-axis grid are handed a cut
  // text to draw.
  void A_Long_Axis_Caption_Is_Kept_Whole_And_Drawn_Cut() {
    T_Osc_Recorder& r = Osc_Recorder();
    Osc_Triggers().Toggle_Enable(1);  // no trigger
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY(Run_Clock_Until([&] { return r.Record_Valid() && r.State() == Osc_Record_State::Idle; }));
    QString caption;
    while (caption.size() < 2000000) caption += QStringLiteral("Speed [rpm] ");
    caption.truncate(2000000);
    Osc_Y_Axes().Axis(1).Caption = caption;
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("record.Osc_KRV"));
    const QString again = dir.filePath(QStringLiteral("again.Osc_KRV"));
    T_Osc_Record_Hooks& h = Osc_Record_Hooks();
    QString chosen = record;
    h.Save_File = h.Open_File = [&chosen](const T_Osc_File_Dialog&) { return chosen; };
    Button("BitBtn_Osc_Save_Osc_File")->click();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    Osc_Y_Axes().Axis(1).Caption = QStringLiteral("-");
    Apply_Osc_Channel_Settings();

    // Opened with the Y-axis sheet in view.
    auto* tabs = F().Panel_Podklad_Osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
    tabs->setCurrentIndex(3);
    QApplication::processEvents();
    boxes_.answers = {QStringLiteral("Yes")};  // the data-loss question
    Button("BitBtn_Osc_Open_Osc_File")->click();
    QApplication::processEvents();
    QVERIFY(r.Record_Valid() && r.Record_From_File());
    QCOMPARE(boxes_.boxes.size(), size_t(1));
    QVERIFY(Osc_Y_Axes().Axis(1).Caption == caption);
    // Drawn: its beginning, cut, on the chart's axis and in the grid's cell.
    auto* grid = F().Panel_Podklad_Osc->findChild<TOsc_Grid*>(QStringLiteral("StringGrid_Osc_Axis"));
    const QString drawn[] = {program_->Osc_Page->Chart()->Axis_Title(1),
                             grid->Model()->index(0, Osc_Axis_Col::Caption).data().toString()};
    for (const QString& text : drawn) {
      QVERIFY2(text.size() <= Osc_Drawn_Text_Max, qPrintable(QString::number(text.size())));
      QVERIFY(text.endsWith(QChar(0x2026)));
      QVERIFY(caption.startsWith(text.chopped(1)));
    }
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_long_axis_caption_1366x768"));

    // The caption's edit box holds less than the caption: opened and left
    // with Enter, nothing typed, it keeps the caption whole.
    const QPoint cell = grid->visualRect(grid->Model()->index(0, Osc_Axis_Col::Caption)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QApplication::processEvents();
    QVERIFY(grid->Edit()->isVisible());
    QVERIFY(grid->Edit()->text().size() < caption.size());
    QTest::keyClick(grid->Edit(), Qt::Key_Return);
    QVERIFY(!grid->Edit()->isVisible());
    QVERIFY(Osc_Y_Axes().Axis(1).Caption == caption);

    // Saved again: whole.
    chosen = again;
    Button("BitBtn_Osc_Save_Osc_File")->click();
    QFile file(again);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = TMemTextFile::Decode_Bytes(file.readAll());
    // Whole, up to the separator of its field.
    QVERIFY(text.contains(caption + QStringLiteral("\\=")));
    QCOMPARE(boxes_.boxes.size(), size_t(1));
  }

 private:
  QPushButton* Button(const char* name) { return F().findChild<QPushButton*>(QString::fromLatin1(name)); }
  TPanel* Panel(const char* name) { return F().findChild<TPanel*>(QString::fromLatin1(name)); }
  QSpinBox* Spin(const char* name) { return F().findChild<QSpinBox*>(QString::fromLatin1(name)); }

  // Save has no record to write: it says so and writes no file.
  void Nothing_To_Save(const QTemporaryDir& dir) {
    const QString record = dir.filePath(QStringLiteral("record.Osc_KRV"));
    QFile::remove(record);
    Osc_Record_Hooks().Save_File = [record](const T_Osc_File_Dialog&) { return record; };
    boxes_.boxes.clear();
    Button("BitBtn_Osc_Save_Osc_File")->click();
    QCOMPARE(boxes_.Texts(), QStringList{QStringLiteral("Empty oscilloscope record.")});
    QVERIFY(!QFileInfo::exists(record));
  }

  // Advances the drive's clock by `step` ms for every 30 ms served, until
  // the condition holds (at most 20 s of serving).
  bool Run_Clock_Until(const std::function<bool()>& done, int step = 100) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      if (done()) return true;
      drive_->advance_clock(step);
      QTest::qWait(30);
    }
    return done();
  }


  // Speed (int32) on 1st Left, voltage (float) on 1st Right, the power
  // stage's temperature on 2nd Left; the trigger on the speed.
  void Add_Three_Channels_And_A_Trigger() {
    const int speed = Param_Row("Actual speed"), volts = Param_Row("Output voltage"),
              temp = Param_Row("Power stage temperature");
    QVERIFY(speed >= 0 && volts >= 0 && temp >= 0);
    T_Osc_Channel_List& c = Osc_Channels();
    QCOMPARE(Add_Osc_Channel(speed, 0, true), 0);
    QCOMPARE(Add_Osc_Channel(volts, 0, true), 0);
    QCOMPARE(Add_Osc_Channel(temp, 0, true), 0);
    QCOMPARE(c.Count_Recorded(), 3);
    c.Set_Cell(2, Osc_Channel_Col::Y_Axis, c.Axis_Names()[1]);
    c.Set_Cell(3, Osc_Channel_Col::Y_Axis, c.Axis_Names()[2]);
    const char* captions[] = {"Speed [rpm]", "Voltage [V]", "Temperature [\u00B0C]"};
    for (int k = 1; k <= 3; ++k) Osc_Y_Axes().Axis(k).Caption = QString::fromUtf8(captions[k - 1]);
    Apply_Osc_Channel_Settings();
    QCOMPARE(Add_Osc_Trigger(speed, 0, false), 0);
    T_Osc_Trigger_List& t = Osc_Triggers();
    t.Toggle_Enable(1);
    t.Set_Cell(1, Osc_Trigger_Col::Pretrigger, QStringLiteral("20"));
    F().IceTabSet_Hl->setCurrentIndex(2);
    QApplication::processEvents();
  }

};

QTEST_MAIN(tst_Osc_Recording)
#include "tst_osc_recording.moc"
