// The job runner against a fake library: the worker on its own thread and its
// calls into the UI thread, the outcome of a job and its reports, exceptions,
// the disconnect that waits for the end of a job, job 20, and job 1 with its
// summary, its hooks and its errors.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Expect_Log.h"
#include "Fake_Comm_Api.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Progress_Jobs.h"
#include "Recording_Sink.h"

namespace {

// Counts what the runner shows, and on which thread.
struct Counting_Display : TProgress_Display {
  // Records the new maximum and restarts the position at zero, so steps taken before a later
  // maximum are dropped. Once any call arrives from a thread other than the one that built the
  // display, on_ui stays false for good.
  void Set_Progress_Maximum(int maximum) override {
    this->maximum = maximum;
    position = 0;
    ++maxima;
    on_ui = on_ui && std::this_thread::get_id() == ui;
  }
  void Step_Progress() override {
    ++position;
    // Uses the same latch as for maxima, so a single step off the UI thread fails the thread check
    // at the end of the test.
    on_ui = on_ui && std::this_thread::get_id() == ui;
  }
  int maximum = -1, position = 0, maxima = 0;
  bool on_ui = true;
  // Captured when the fixture is built, which happens on the test's own thread; that thread plays
  // the UI thread for Run_Job and Synchronize.
  std::thread::id ui = std::this_thread::get_id();
};

// Each test runs against the fake library installed in SetUp, with the fixture parameter table
// filled. TearDown unloads the library, so no state from the fake carries into the next test.
class Job_Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill_Fixture_Table(t.params);
  }
  void TearDown() override { Unload_Comm_DLL(); }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
  Counting_Display display;
};

// Run_Job should run the worker on another thread, run Synchronize bodies on the calling thread,
// and show Job_Running as true inside them.
TEST_F(Job_Runner, TheWorkerRunsOnItsOwnThreadAndReachesTheUIThroughSynchronisedCalls) {
  std::thread::id worker_thread, synchronised_thread;
  bool running_seen = false;
  T_Job job;
  job.Code = 77;
  job.Progress_Maximum = 3;
  // The first step is lost on purpose. The later Set_Progress_Maximum resets the position, so the
  // display ends at 1 of 10, not 2.
  job.Worker = [&](TComm_Progress_Thread& thread) {
    worker_thread = std::this_thread::get_id();
    thread.Step_Progress();
    thread.Synchronize([&] {
      synchronised_thread = std::this_thread::get_id();
      running_seen = Job_Running;
    });
    thread.Delka_Progress = 10;
    thread.Set_Progress_Maximum();
    thread.Step_Progress();
  };
  // The expected two maxima are 3, set by the runner from Progress_Maximum before the worker runs,
  // and 10, set by the worker through Delka_Progress.
  EXPECT_TRUE(Run_Job(job, &display));
  EXPECT_NE(worker_thread, std::this_thread::get_id());
  EXPECT_EQ(synchronised_thread, std::this_thread::get_id());
  EXPECT_TRUE(running_seen);
  // Job_Running is cleared once the job ends, but Job_Code keeps the code of the last job.
  EXPECT_FALSE(Job_Running);
  EXPECT_EQ(Job_Code, 77);
  EXPECT_EQ(display.maxima, 2);
  EXPECT_EQ(display.maximum, 10);
  EXPECT_EQ(display.position, 1);
  EXPECT_TRUE(display.on_ui);
}

// The worker sets the globals Job_Error and Job_Comm_Error, and the runner judges the job from
// them after it ends. In the expected boxes, the code in parentheses follows the job's context: 5
// gives (0x05) and 4 gives (0x04). With context 0, a communication error leaves the job
// successful, with no latch and no box.
TEST_F(Job_Runner, TheOutcomeDecidesTheResultAndTheReports) {
  struct Case {
    const char* name;
    int32_t job_error, comm_error;
    bool throws;
    int32_t context;
    bool has_report, job_error_first;
    // expected
    bool ok, latch;
    int reports;           // calls of the job's own report
    const char* box;       // message box, or nullptr
    const char* log_line;  // the whole log, or nullptr for any
  } cases[] = {
      {"success", 0, 0, false, 5, true, false, true, false, 0, nullptr, ""},
      {"job error", 4, 0, false, 5, true, false, false, false, 1, nullptr, ""},
      {"job error of a job that reports none", -1, 0, false, 5, false, false, true, false, 0, nullptr, ""},
      {"communication error", 0, KRV_Timeout, false, 5, true, false, false, true, 0,
       "Communication error: (0x05)\n\n   - Timeout of receiving answer.",
       "   - Communication error: (0x05)   Timeout of receiving answer.\n"},
      {"communication error of a job without context", 0, KRV_Timeout, false, 0, true, false, true, false, 0, nullptr,
       ""},
      {"both, communication first", 4, KRV_Mismatch, false, 4, true, false, false, true, 0,
       "Communication error: (0x04)\n\n   - Received data does not match buffer structure.", nullptr},
      {"both, job error first", 4, KRV_Mismatch, false, 1, true, true, false, false, 1, nullptr, ""},
      {"exception", 0, 0, true, 5, true, false, false, false, 0, nullptr,
       "   - Job 3 ended by an internal error: boom\n"},
      {"exception after a communication error", 0, KRV_Timeout, true, 5, true, false, false, true, 0,
       "Communication error: (0x05)\n\n   - Timeout of receiving answer.",
       "   - Job 3 ended by an internal error: boom\n"
       "   - Communication error: (0x05)   Timeout of receiving answer.\n"},
      {"exception after a job error", 4, 0, true, 5, true, true, false, false, 0, nullptr,
       "   - Job 3 ended by an internal error: boom\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink and the latch are shared by every case of the loop, so each case clears them first.
    // Otherwise a box or latch left by an earlier case would count against this one.
    sink.texts.clear();
    sink.boxes.clear();
    t.link.Comm_Error_Latch = false;
    int reports = 0;
    T_Job job;
    job.Code = 3;
    job.Comm_Context = c.context;
    job.Job_Error_First = c.job_error_first;
    // Only cases with has_report get a report callback. It checks that it is handed the error the
    // worker set, and it counts its calls.
    if (c.has_report) job.Report_Job_Error = [&](int32_t e) {
      EXPECT_EQ(e, c.job_error);
      ++reports;
    };
    job.Worker = [&](TComm_Progress_Thread&) {
      Job_Error = c.job_error;
      Job_Comm_Error = c.comm_error;
      // The throw comes after both globals are set, so the exception cases also check how the
      // runner ranks an exception against errors already recorded.
      if (c.throws) throw std::runtime_error("boom");
    };
    EXPECT_EQ(Run_Job(job), c.ok);
    // The latch is atomic, so its value is read with load() before it is compared.
    EXPECT_EQ(t.link.Comm_Error_Latch.load(), c.latch);
    EXPECT_EQ(reports, c.reports);
    if (c.box) {
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.box));
      EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
    } else {
      EXPECT_TRUE(sink.boxes.empty());
    }
    // With nullptr the log is not checked. An empty string demands that nothing was logged.
    if (c.log_line) {
      EXPECT_EQ(sink.Log(), QString::fromUtf8(c.log_line));
    }
  }
}

// nested starts true, so the test passes only if the inner Run_Job, started from the UI thread
// while the outer job runs, returns false. The outer job must still succeed.
TEST_F(Job_Runner, OneJobAtATime) {
  bool nested = true;
  T_Job inner;
  T_Job outer;
  outer.Worker = [&](TComm_Progress_Thread& thread) { thread.Synchronize([&] { nested = Run_Job(inner); }); };
  EXPECT_TRUE(Run_Job(outer));
  EXPECT_FALSE(nested);
}

// The starting value of -1 shows up if the second Synchronize never ran. The host must see no
// disconnect while the job runs and exactly one after it, with nothing left pending.
TEST_F(Job_Runner, ADisconnectRequestedDuringAJobWaitsForItsEnd) {
  int disconnects_during_job = -1;
  T_Job job;
  job.Worker = [&](TComm_Progress_Thread& thread) {
    thread.Synchronize([] { Request_Disconnect_Device(); });  // a failing request on the UI thread
    thread.Synchronize([&] { disconnects_during_job = t.host.disconnects; });
  };
  EXPECT_FALSE(Run_Job(job));  // the connection it ran on is gone
  EXPECT_EQ(disconnects_during_job, 0);
  EXPECT_EQ(t.host.disconnects, 1);
  EXPECT_FALSE(Disconnect_Pending());
}

// Parameter information and buffers have to exist before the monitoring thread is started.
// Wait_Call_Count(1) waits until that thread has made its first library call, so it is running
// when the job begins.
TEST_F(Job_Runner, TheDelayedDisconnectOfTheMonitoringThreadWaitsForTheJob) {
  int32_t comm = 0;
  ASSERT_EQ(Read_Param_Info(comm), 0);
  ASSERT_EQ(Create_RW_Buffers(), 0);
  t.link.Comm_Online = true;
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(1));
  int disconnects_during_job = -1;
  T_Job job;
  job.Comm_Context = Context_Store_Params;
  job.Worker = [&](TComm_Progress_Thread& thread) {
    Job_Comm_Error = KRV_Timeout;
    // The monitoring thread sees the latch, ends, and its timer fires while
    // the job still runs.
    thread.Synchronize([&] { t.link.Comm_Error_Latch = true; });
    bool pending = false;
    while (!pending) thread.Synchronize([&] { pending = Disconnect_Pending(); });
    thread.Synchronize([&] { disconnects_during_job = t.host.disconnects; });
  };
  EXPECT_FALSE(Run_Job(job));
  EXPECT_EQ(disconnects_during_job, 0);
  EXPECT_EQ(t.host.disconnects, 1);
  // Reported after the job, then disconnected (which clears the latch).
  ASSERT_EQ(sink.boxes.size(), 1u);
  // Only the start of the message is compared. The box comes from the job's own timeout, reported
  // after the job ends.
  EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: (0x02)")));
  EXPECT_FALSE(t.link.Comm_Error_Latch);
}

// The maximum is the wait in whole 100 ms units, truncated: 250 ms gives 2 and 50 ms gives 0. The
// position must still reach at least 1, even above a maximum of 0.
TEST_F(Job_Runner, TimedWaitTakesAtLeastOneStep) {
  struct Case {
    int ms, maximum, steps;
  } cases[] = {{50, 0, 1}, {100, 1, 1}, {250, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_TRUE(Run_Job(Timed_Wait_Job(c.ms), &display));
    EXPECT_EQ(display.maximum, c.maximum);
    EXPECT_EQ(display.position, c.steps);
    EXPECT_EQ(Job_Code, Job_Timed_Wait);
  }
}

// ---- Job 1 ------------------------------------------------------------------------

TEST_F(Job_Runner, InitialReadFillsTheTablesAndRunsTheHooks) {
  // The two registers hold the Row_Gain values of the two axes. The expected Range_Min of -60 and
  // Default of 4 come from the second register, (8,1).
  fake.Set_Register(7, 1, 12, -50, 50, 3);
  fake.Set_Register(8, 1, 13, -60, 60, 4);
  bool rebuilt_on_ui = false;
  // The rebuild hook must run on the UI thread. The monitor items it sets there have to survive
  // the rest of the job, which the expected count of 1 checks.
  t.host.rebuild = [&] {
    rebuilt_on_ui = std::this_thread::get_id() == display.ui;
    EXPECT_TRUE(Set_Monitor_User_Items({Param_Item(Row_Gain, 0, Cmd_Read)}));
  };
  EXPECT_TRUE(Run_Job(Init_Params_Job(), &display));
  EXPECT_EQ(display.maximum, 8);
  EXPECT_EQ(display.position, 8);
  EXPECT_TRUE(display.on_ui);

  EXPECT_EQ(t.params.Value(Row_Gain, 0), 12);
  EXPECT_EQ(t.params.Value(Row_Gain, 1), 13);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Gain, 1));
  EXPECT_EQ(t.params.T_Pole_Param[Row_Gain].Range_Min, -60);
  EXPECT_EQ(t.params.T_Pole_Param[Row_Gain].Default, 4);
  EXPECT_EQ(t.host.monitor_rebuilds, 1);
  EXPECT_TRUE(rebuilt_on_ui);
  EXPECT_EQ(Monitor_User_Count(), 1);
  EXPECT_EQ(t.host.drive_info_reads, 1);
  EXPECT_EQ(t.host.drive_info_shows, 1);

  // Information, fixed information, default, minimum, maximum, value.
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 6u);
  const uint8_t commands[] = {Cmd_Read, Cmd_Read, Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max, Cmd_Read};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(calls[i].items[0].Command, commands[i]) << i;
    EXPECT_NE(calls[i].thread, display.ui) << i;
  }
  // The last call reads the values of all parameters in one request.
  EXPECT_EQ(calls[5].items.size(), size_t(All_Param_Count()));
}

// The missing (8,1) register leaves 8 supported parameters of the 9: Common 1, Axis 1 4 and Axis 2
// 3. In each group RW plus RO gives the group's total, for example 3 + 1 = 4 for Axis 1.
TEST_F(Job_Runner, InitialReadLogsItsSummary) {
  fake.Set_Status(8, 1, 1);
  fake.Set_Status(23, 4, 1);  // an oscilloscope register missing
  ASSERT_TRUE(Run_Job(Init_Params_Job()));
  using T = TFont_Style;
  const uint32_t k = Log_Colour::Black;
  // Each segment is checked for its text, colour and style. Numbers are bold and the text around
  // them is plain, all in black.
  Expect_Log(sink, {
                       {"   - Supported fixed parameters: ", k, T::Plain},
                       {"83", k, T::Bold},
                       {" (N: ", k, T::Plain},
                       {"81", k, T::Bold},
                       {")   (Oscilloscope: ", k, T::Plain},
                       {"No", k, T::Bold},
                       {")\n", k, T::Plain},
                       {"   - Supported parameters: ", k, T::Plain},
                       {"8", k, T::Bold},
                       {"   [Common: ", k, T::Plain},
                       {"1", k, T::Bold},
                       {"   (Monitor: ", k, T::Plain},
                       {"0", k, T::Bold},
                       {",   RW: ", k, T::Plain},
                       {"1", k, T::Bold},
                       {",   RO: ", k, T::Plain},
                       {"0", k, T::Bold},
                       {")],", k, T::Plain},
                       {"   [Axis 1: ", k, T::Plain},
                       {"4", k, T::Bold},
                       {"   (Monitor: ", k, T::Plain},
                       {"3", k, T::Bold},
                       {",   RW: ", k, T::Plain},
                       {"3", k, T::Bold},
                       {",   RO: ", k, T::Plain},
                       {"1", k, T::Bold},
                       {")],", k, T::Plain},
                       {"   [Axis 2: ", k, T::Plain},
                       {"3", k, T::Bold},
                       {"   (Monitor: ", k, T::Plain},
                       {"3", k, T::Bold},
                       {",   RW: ", k, T::Plain},
                       {"2", k, T::Bold},
                       {",   RO: ", k, T::Plain},
                       {"1", k, T::Bold},
                       {")]\n", k, T::Plain},
                   });
}

// The request count shows where the read stopped. A refused default, minimum or maximum stops at
// the third, fourth or fifth request, matching their places in the order checked by the previous
// test. A library failure stops at the failing request. Refusals set no latch, but library errors
// and a failed drive-information read do.
TEST_F(Job_Runner, InitialReadErrorsAndTheirReports) {
  struct Case {
    const char* name;
    uint8_t refused_command;  // a limit the drive refuses on (5,11)
    int32_t library_error;    // the result of the n-th request
    size_t failing_call;
    int32_t drive_info_result;
    // expected
    const char* text;         // box text
    bool latch;
    size_t calls;
  } cases[] = {
      {"refused default", Cmd_Read_Default, 0, 0, 0,
       "Default value of one from the parameters can not be readed.", false, 3},
      {"refused minimum", Cmd_Read_Min, 0, 0, 0, "Minimum value of parameter range can not be readed.", false, 4},
      {"refused maximum", Cmd_Read_Max, 0, 0, 0, "Maximum value of parameter range can not be readed.", false, 5},
      {"time-out in the information pass", 0, KRV_Timeout, 1, 0,
       "Communication error: (0x01)\n\n   - Timeout of receiving answer.", true, 1},
      {"time-out in the fixed pass", 0, KRV_Timeout, 2, 0,
       "Communication error: (0x01)\n\n   - Timeout of receiving answer.", true, 2},
      {"time-out reading the values", 0, KRV_Timeout, 6, 0,
       "Communication error: (0x01)\n\n   - Timeout of receiving answer.", true, 6},
      {"drive information not read", 0, 0, 0, KRV_No_Connection,
       "Communication error: (0x01)\n\n   - No created connection.", true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake, the sink, the latch and the host's drive-information result are all reset each
    // case. A result of 0 brings back a successful drive-information read.
    fake.Reset();
    sink.texts.clear();
    sink.boxes.clear();
    t.link.Comm_Error_Latch = false;
    t.host.drive_info_result = c.drive_info_result;
    if (c.refused_command) fake.Set_Command_Status(5, 11, c.refused_command, 2);
    // Successes are queued for every request before the failing one. For example, a failing_call
    // of 6 queues five zeros and then the error, and a failing_call of 0 queues nothing.
    for (size_t i = 1; i < c.failing_call; ++i) fake.Push_Result(0);
    if (c.failing_call) fake.Push_Result(c.library_error);

    EXPECT_FALSE(Run_Job(Init_Params_Job()));
    EXPECT_EQ(fake.Call_Count(), c.calls);
    EXPECT_EQ(t.link.Comm_Error_Latch.load(), c.latch);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.text));
    if (!c.latch) {
      // "   - " and the text in red bold close the log.
      ASSERT_GE(sink.texts.size(), 2u);
      EXPECT_EQ(sink.texts[sink.texts.size() - 2].text, QStringLiteral("   - "));
      EXPECT_EQ(sink.texts.back().text, QString::fromUtf8(c.text) + QStringLiteral("\n"));
      EXPECT_EQ(sink.texts.back().colour, Log_Colour::Red);
      EXPECT_EQ(sink.texts.back().style, TFont_Style::Bold);
    }
  }
}

// Offline, no request is sent. All 9 parameters count as supported and valid, the limits take the
// full int32 range, the default is 0, and the second axis counts as present. The progress still
// reaches 8.
TEST_F(Job_Runner, InitialReadOfflineSendsNothingAndTakesTheTypeExtremes) {
  t.link.Comm_Offline = true;
  EXPECT_TRUE(Run_Job(Init_Params_Job(), &display));
  EXPECT_EQ(fake.Call_Count(), 0u);
  EXPECT_EQ(All_Param_Count(), 9);
  const auto& gain = t.params.T_Pole_Param[Row_Gain];
  EXPECT_EQ(gain.Range_Min, INT32_MIN);
  EXPECT_EQ(gain.Range_Max, INT32_MAX);
  EXPECT_EQ(gain.Default, 0);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Gain, 1));
  EXPECT_TRUE(t.link.Axis_Present[1]);
  EXPECT_EQ(display.position, 8);
}

}  // namespace
