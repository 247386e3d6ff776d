// Storage commands: the status word's finish and result, the polls of jobs 8,
// 9 and 10 on scripted status reads, and the front ends against a fake
// library (contexts of a failed command, the silent refusal, the refresh
// after a load, the restart and the questions).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "KRV_Drive_Commands.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Recording_Sink.h"
#include "Storage_Funkce.h"

namespace {

// ---- The status word ---------------------------------------------------------------

TEST(Storage_Status, ResultOfTheUpperHalfAndFinishOfTheExactCode) {
  struct Case {
    uint32_t status;
    int32_t job_error;
  };
  const Case results[] = {
      {0x00000400, 0}, {0x00010400, 2}, {0x00020400, 3}, {0x00040400, 4}, {0x00080400, 5},
      {0x00030400, 6}, {0x00100400, 6}, {0xFFFF0400, 6},
      // The firmware bits are no storage result.
      {0x03000400, 0}, {0x01040400, 4}, {0x02000400, 0},
  };
  for (const Case& c : results) EXPECT_EQ(Storage_Result_Error(c.status), c.job_error) << std::hex << c.status;

  EXPECT_EQ(Storage_Finish_Mask(4), 0x400u);
  EXPECT_EQ(Storage_Finish_Mask(9), 0x900u);
  EXPECT_TRUE(Storage_Finished(0x00000400, 0x400));
  EXPECT_TRUE(Storage_Finished(0x03020400, 0x400));
  // The finish of another command, even one whose bits contain the mask's.
  EXPECT_FALSE(Storage_Finished(0x00000500, 0x400));
  EXPECT_FALSE(Storage_Finished(0x00000600, 0x400));
  EXPECT_FALSE(Storage_Finished(0x00000700, 0x300));
  EXPECT_FALSE(Storage_Finished(0x00000000, 0x400));
  EXPECT_FALSE(Storage_Finished(0x00000B00, 0x900));
}

// ---- Waits on scripted reads ----------------------------------------------------------

struct Read {
  bool ok;
  uint32_t status;
  int32_t comm = 0;
};

// Plays the script and records what the wait did, in order: "R" read, "E"
// command 0, "S" sleep of one poll interval, "P" progress step.
struct Script_Io {
  std::deque<Read> reads;
  Read after{true, 0, 0};  // every read past the script
  bool end_ok = true;
  int32_t end_comm = 0;
  std::string trace;
  int read_count = 0, steps = 0;

  TStorage_Poll_Io Io() {
    TStorage_Poll_Io io;
    io.Read_Status = [this](uint32_t& status, int32_t& comm) {
      Read r = after;
      if (!reads.empty()) {
        r = reads.front();
        reads.pop_front();
      }
      ++read_count;
      trace += 'R';
      status = r.status;
      comm = r.comm;
      return r.ok;
    };
    io.Send_Command = [this](int32_t code, int32_t& comm) {
      EXPECT_EQ(code, 0);
      trace += 'E';
      comm = end_comm;
      return end_ok;
    };
    io.Sleep = [this](int ms) {
      EXPECT_EQ(ms, 200);
      trace += 'S';
    };
    io.Step_Progress = [this] {
      ++steps;
      trace += 'P';
    };
    return io;
  }
};

struct Wait_Case {
  const char* name;
  std::vector<Read> reads;
  Read after;
  bool end_ok;
  int32_t end_comm;
  bool pause;  // the save's pause before command 0
  uint32_t mask;
  int32_t job_error, comm_error;
  const char* trace_start;  // the trace begins so
  int reads_total;
};

TEST(Storage_Wait, ScriptedStatusReads) {
  const Read busy{true, 0};
  const Read fail{false, 0, 5};
  const Wait_Case cases[] = {
      {"save to flash", {busy, busy, {true, 0x400}}, busy, true, 0, true, 0x400, 0, 0, "RSESPRSPR", 3},
      {"save to card", {busy, {true, 0x300}}, busy, true, 0, true, 0x300, 0, 0, "RSESPR", 2},
      {"load from card, incompatible file", {busy, {true, 0x40500}}, busy, true, 0, false, 0x500, 4, 0, "RESPR", 2},
      {"file access", {{true, 0x10600}}, busy, true, 0, false, 0x600, 2, 0, "RE", 1},
      {"read / write", {{true, 0x20400}}, busy, true, 0, true, 0x400, 3, 0, "RSE", 1},
      {"checksum", {{true, 0x80400}}, busy, true, 0, true, 0x400, 5, 0, "RSE", 1},
      {"other error", {{true, 0x110400}}, busy, true, 0, true, 0x400, 6, 0, "RSE", 1},
      {"firmware bits are no result", {{true, 0x03000400}}, busy, true, 0, true, 0x400, 0, 0, "RSE", 1},
      // The first read already finished: the save still waits and writes command 0.
      {"finished at the first read", {{true, 0x400}}, busy, true, 0, true, 0x400, 0, 0, "RSE", 1},
      // Another command's finish code does not end the wait.
      {"finish of another command", {{true, 0x500}, {true, 0x600}, {true, 0x400}}, busy, true, 0, true, 0x400, 0, 0,
       "RSESPRSPR", 3},
      // A failed read is repeated at once, without a pause; command 0 follows the first good read.
      {"failed read repeated at once", {fail, fail, busy, {true, 0x600}}, busy, true, 0, false, 0x600, 0, 0,
       "RPRPRESPR", 4},
      {"150 misses", {}, busy, true, 0, true, 0x400, 1, 0, "RSESPRSP", 150},
      {"last poll fails", std::vector<Read>(149, busy), fail, true, 0, true, 0x400, 1, 3, "RSESP", 150},
      {"last poll refused", std::vector<Read>(149, busy), {false, 0, 0}, true, 0, true, 0x400, 1, 3, "RSESP", 150},
      {"every read fails", {}, fail, true, 0, false, 0x500, 1, 3, "RPRPRP", 150},
      {"a failed read before a good last one", {fail}, busy, true, 0, false, 0x500, 1, 0, "RPRES", 150},
      {"command 0 refused", {busy}, busy, false, 0, true, 0x400, 1, 0, "RSE", 1},
      {"command 0 library error", {busy}, busy, false, 4, false, 0x500, 1, 4, "RE", 1},
  };
  for (const Wait_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script_Io s;
    s.reads.assign(c.reads.begin(), c.reads.end());
    s.after = c.after;
    s.end_ok = c.end_ok;
    s.end_comm = c.end_comm;
    const TStorage_Wait_Result r = Storage_Wait(c.mask, c.pause, s.Io());
    EXPECT_EQ(r.Job_Error, c.job_error);
    EXPECT_EQ(r.Comm_Error, c.comm_error);
    EXPECT_EQ(s.trace.rfind(c.trace_start, 0), 0u) << s.trace.substr(0, 40);
    EXPECT_EQ(s.read_count, c.reads_total);
    // Command 0 goes once at most; a finish ends without a progress step.
    EXPECT_LE(std::count(s.trace.begin(), s.trace.end(), 'E'), 1);
    EXPECT_LE(s.steps, 150);
    if (c.reads_total == 150) {
      EXPECT_EQ(s.steps, 150);
    }
  }
}

TEST(Storage_Wait, DefaultsReportLikeTheOtherJobs) {
  const Read busy{true, 0};
  const Wait_Case cases[] = {
      {"done", {busy, {true, 0x900}}, busy, true, 0, false, 0x900, 0, 0, "RSPRE", 2},
      {"drive's error", {{true, 0x20900}}, busy, true, 0, false, 0x900, 3, 0, "RE", 1},
      {"a failed read ends the wait", {busy, {false, 0, 5}}, busy, true, 0, false, 0x900, 1, 5, "RSPR", 2},
      {"a refused read ends the wait", {{false, 0, 0}}, busy, true, 0, false, 0x900, 1, 0, "R", 1},
      {"no finish in 150 polls", {}, busy, true, 0, false, 0x900, 1, 0, "RSPRSP", 150},
      {"another command's finish", {{true, 0x600}, {true, 0x900}}, busy, true, 0, false, 0x900, 0, 0, "RSPRE", 2},
      {"command 0 fails", {{true, 0x900}}, busy, false, 5, false, 0x900, 1, 5, "RE", 1},
  };
  for (const Wait_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script_Io s;
    s.reads.assign(c.reads.begin(), c.reads.end());
    s.after = c.after;
    s.end_ok = c.end_ok;
    s.end_comm = c.end_comm;
    const TStorage_Wait_Result r = Defaults_Wait(s.Io());
    EXPECT_EQ(r.Job_Error, c.job_error);
    EXPECT_EQ(r.Comm_Error, c.comm_error);
    EXPECT_EQ(s.trace.rfind(c.trace_start, 0), 0u) << s.trace.substr(0, 40);
    EXPECT_EQ(s.read_count, c.reads_total);
  }
}

// ---- Front ends against the fake library ------------------------------------------------

class Storage_Front_End : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill_Fixture_Table(t.params);
    t.link.Comm_Online = true;
    t.link.Device_IP = 0x0100007F;
  }
  void TearDown() override { Unload_Comm_DLL(); }

  // The windowless runner, counting the jobs it ran.
  TJob_Runner Runner() {
    return [this](const T_Job& job) {
      jobs.push_back(job.Code);
      return Run_Job(job);
    };
  }
  // The writes of the command word, in order.
  std::vector<int32_t> Command_Writes() {
    std::vector<int32_t> v;
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items)
        if (it.Command == Cmd_Write && it.Group == 17 && it.Item == 7) v.push_back(it.Value);
    return v;
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
  std::vector<int32_t> jobs;
};

TEST_F(Storage_Front_End, SaveRunsTheJobAndEndsTheCommand) {
  fake.Set_Register(19, 31, 0x400);
  Save_Params_To_Storage(false, Runner());
  EXPECT_EQ(jobs, std::vector<int32_t>{8});
  EXPECT_EQ(Command_Writes(), (std::vector<int32_t>{4, 0}));
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(t.host.grid_refills, 0);  // a save reads nothing again
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);
  EXPECT_FALSE(t.link.Comm_Error_Latch);
}

TEST_F(Storage_Front_End, LoadReadsEveryParameterAgainAlsoAfterTheDrivesError) {
  fake.Set_Register(19, 31, 0x40500);  // card: incompatible file
  Load_Params_From_Storage(true, Runner());
  EXPECT_EQ(jobs, std::vector<int32_t>{9});
  EXPECT_EQ(Command_Writes(), (std::vector<int32_t>{5, 0}));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error device memory:\n\n   - Incompatible file with device"));
  EXPECT_EQ(t.host.grid_refills, 1);
}

TEST_F(Storage_Front_End, DefaultsAskFirstAndNoSendsNothing) {
  fake.Set_Register(19, 31, 0x900);
  sink.answers = {TMsg_Result::No};
  Menu_Load_Default_Params(Runner());
  EXPECT_TRUE(fake.Calls().empty());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Are you sure, that you want to set default parameter values?"));
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Warning);
  EXPECT_EQ(sink.boxes[0].default_button, TMsg_Result::No);

  sink.answers = {TMsg_Result::Yes};
  Menu_Load_Default_Params(Runner());
  EXPECT_EQ(jobs, std::vector<int32_t>{10});
  EXPECT_EQ(Command_Writes(), (std::vector<int32_t>{9, 0}));
  EXPECT_EQ(t.host.grid_refills, 1);
  EXPECT_EQ(sink.boxes.size(), 2u);
}

TEST_F(Storage_Front_End, LibraryErrorOnTheCommandReportsItsContext) {
  struct Case {
    const char* name;
    std::function<void(const TJob_Runner&)> run;
    const char* context;
  };
  const Case cases[] = {
      {"save", [](const TJob_Runner& r) { Save_Params_To_Storage(true, r); }, "(0x20)"},
      {"load", [](const TJob_Runner& r) { Load_Params_From_Storage(false, r); }, "(0x10)"},
      {"defaults", [](const TJob_Runner& r) { Load_Default_Params(r); }, "(0x30)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.boxes.clear();
    jobs.clear();
    t.host.disconnects = 0;
    t.link.Comm_Online = true;
    fake.Push_Result(3);
    c.run(Runner());
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(t.host.disconnects, 1);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: ") + c.context))
        << sink.boxes[0].message.toStdString();
  }
}

TEST_F(Storage_Front_End, RefusedCommandIsOnlyLoggedAndTheLatchSendsNothing) {
  fake.Set_Command_Status(17, 7, Cmd_Write, 3);
  Save_Params_To_Storage(false, Runner());
  Load_Params_From_Storage(false, Runner());
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(t.host.disconnects, 0);
  EXPECT_EQ(t.host.grid_refills, 0);
  EXPECT_TRUE(sink.Log().contains(QStringLiteral("refused")));
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);

  fake.Clear_Calls();
  t.link.Comm_Error_Latch = true;
  Load_Default_Params(Runner());
  EXPECT_TRUE(fake.Calls().empty());
  EXPECT_TRUE(jobs.empty());
}

TEST_F(Storage_Front_End, CommunicationErrorOfAJobIsReportedWithTheJobsContext) {
  fake.Set_Default_Result(0);
  // Command accepted, then every status read times out: 150 polls of 200 ms
  // would take 30 s, so the status read is refused instead and the last one
  // counts as a time-out (3), like a library error would.
  fake.Set_Command_Status(19, 31, Cmd_Read, 4);
  T_Job job = Load_Params_Job(false);
  Begin_Job(job, nullptr);
  // The wait itself on the real primitives, with a script for the sleeps.
  TStorage_Poll_Io io;
  io.Read_Status = [](uint32_t& s, int32_t& e) { return Read_Storage_Status(s, e); };
  io.Send_Command = [](int32_t code, int32_t& e) { return Send_Storage_Command(code, e); };
  int sleeps = 0;
  io.Sleep = [&](int) { ++sleeps; };
  io.Step_Progress = [] {};
  const TStorage_Wait_Result r = Storage_Wait(Storage_Finish_Mask(6), false, io);
  EXPECT_EQ(r.Job_Error, 1);
  EXPECT_EQ(r.Comm_Error, 3);
  EXPECT_EQ(sleeps, 0);
  Job_Error = r.Job_Error;
  Job_Comm_Error = r.Comm_Error;
  EXPECT_FALSE(End_Job(job));
  EXPECT_TRUE(t.link.Comm_Error_Latch);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: (0x03)")));
}

TEST_F(Storage_Front_End, RestartWritesTheControlWordAndDisconnectsWithoutAReport) {
  Restart_Device();
  auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].items.size(), 1u);
  EXPECT_EQ(calls[0].items[0].Group, 17);
  EXPECT_EQ(calls[0].items[0].Item, 0);
  EXPECT_EQ(int32_t(calls[0].items[0].Value), krv_drive::Control_Restart);
  EXPECT_EQ(t.host.logged_disconnects, 1);

  // A drive that restarts before it answers: still no report.
  t.link.Comm_Online = true;
  fake.Push_Result(3);
  Restart_Device();
  EXPECT_EQ(t.host.logged_disconnects, 2);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(t.link.Comm_Error_Latch);

  // The question first; No sends nothing.
  fake.Clear_Calls();
  sink.answers = {TMsg_Result::No};
  Menu_Restart_Device();
  EXPECT_TRUE(fake.Calls().empty());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Are you sure, that you want to restart device?"));
}

TEST_F(Storage_Front_End, OfflineTheStatusReadsItsPresetAndNothingIsSent) {
  t.link.Comm_Online = false;
  t.link.Comm_Offline = true;
  uint32_t status = 77;
  int32_t comm = 9;
  EXPECT_TRUE(Read_Storage_Status(status, comm));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(comm, 0);
  EXPECT_TRUE(Send_Storage_Command(4, comm));
  EXPECT_TRUE(fake.Calls().empty());
}

}  // namespace
