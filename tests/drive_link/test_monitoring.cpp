// The monitoring thread against a fake library: its cycles, the pause
// hand-shake with a call held open, nested pauses of both kinds, the period's
// bounds, the copy of the monitor array, and every way the thread ends (a
// library error, a latch set elsewhere, a disconnect) with the delayed
// disconnect that follows.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Recording_Sink.h"

namespace {

class Monitoring : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill_Fixture_Table(t.params);
    int32_t comm = 0;
    ASSERT_EQ(Read_Param_Info(comm), 0);
    Link_Fix_Params_To_Params();
    ASSERT_EQ(Read_Fix_Param_Info(comm), 0);
    ASSERT_EQ(Create_RW_Buffers(), 0);
    fake.Clear_Calls();
    t.link.Comm_Online = true;
  }
  void TearDown() override {
    fake.Release();
    Stop_Monitoring_Thread();
    EXPECT_TRUE(Wait_For([] { return !Monitoring_Failure_Timer_Active(); }));
    Unload_Comm_DLL();
  }

  // Waits until the thread has completed k more cycles.
  static bool Wait_Cycles(uint64_t k) {
    const uint64_t target = Monitoring_Cycle_Count() + k;
    return Wait_For([target] { return Monitoring_Cycle_Count() >= target; });
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
};

TEST_F(Monitoring, EachCycleReadsTheMonitorArrayOnItsOwnThread) {
  fake.Set_Register(19, 6, 321);  // Current, first axis
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(3));
  const auto calls = fake.Calls();
  const size_t n = size_t(Monitor_Fix_Count() + Monitor_Param_Count());
  for (const auto& c : calls) {
    EXPECT_EQ(c.name, "Send_Buffer");
    EXPECT_NE(c.thread, std::this_thread::get_id());
    EXPECT_EQ(c.items.size(), n);
  }
  EXPECT_TRUE(Wait_For([&] { return t.params.Value(Row_Current, 0) == 321; }));
  EXPECT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Current), 321);
}

TEST_F(Monitoring, WithoutItemsTheThreadCyclesWithoutSending) {
  Free_RW_Buffers();
  Start_Monitoring_Thread();
  ASSERT_TRUE(Wait_Cycles(3));
  EXPECT_EQ(fake.Call_Count(), 0u);
}

TEST_F(Monitoring, APauseWaitsForTheCallInProgressAndNothingIsSentUntilItsRelease) {
  Start_Monitoring_Thread();
  fake.Hold();
  ASSERT_TRUE(fake.Wait_Held());  // the thread is inside a call
  t.settings.Monitoring_Periode = 10000;  // the hand-shake may wait 100 s

  std::optional<TMonitoring_Pause> pause;
  std::atomic<uint64_t> returned{0};
  std::thread pauser([&] {
    pause.emplace(TPause_Kind::Single);
    returned = fake.Sequence();
  });
  ASSERT_TRUE(Wait_For([] { return Monitoring_Pause_Waiters() == 1; }));
  t.settings.Monitoring_Periode = 10;  // the thread's next waits are short
  fake.Release();
  pauser.join();
  const auto calls = fake.Calls();
  ASSERT_FALSE(calls.empty());
  ASSERT_NE(calls.back().left, 0u);
  EXPECT_GT(returned.load(), calls.back().left);  // the pause ended after the call

  const size_t sent = fake.Call_Count();
  ASSERT_TRUE(Wait_Cycles(5));
  EXPECT_EQ(fake.Call_Count(), sent);
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 1);
  pause.reset();
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);
  EXPECT_TRUE(fake.Wait_Call_Count(sent + 1));
}

TEST_F(Monitoring, APauseWhoseCycleTakesTooLongGoesOnAfterTenPeriods) {
  t.settings.Monitoring_Periode = 1;  // used as 10 ms: the hand-shake waits at most 100 ms
  Start_Monitoring_Thread();
  fake.Hold();
  ASSERT_TRUE(fake.Wait_Held());
  {
    TMonitoring_Pause pause(TPause_Kind::Files);
    EXPECT_EQ(fake.Held(), 1);  // the call is still held open
  }
  fake.Release();
}

TEST_F(Monitoring, ThePeriodIsKeptWithinItsBounds) {
  struct Case {
    int setting, used;
  } cases[] = {{-5, 10}, {0, 10}, {9, 10}, {10, 10}, {100, 100}, {10000, 10000}, {10001, 10000}, {INT32_MAX, 10000}};
  for (const Case& c : cases) {
    t.settings.Monitoring_Periode = c.setting;
    EXPECT_EQ(Monitoring_Period_ms(), c.used) << c.setting;
  }
  // A period of 0 in the file still lets the thread wait between cycles.
  t.settings.Monitoring_Periode = 0;
  Start_Monitoring_Thread();
  ASSERT_TRUE(Wait_Cycles(3));
}

TEST_F(Monitoring, PausesNestAcrossKindsAndReleaseOnlyTheirOwn) {
  t.settings.Monitoring_Periode = 10000;
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(1));
  std::optional<TMonitoring_Pause> single(std::in_place, TPause_Kind::Single);
  const uint64_t cycles = Monitoring_Cycle_Count();
  {
    // Already held: neither kind wakes the thread or waits again.
    TMonitoring_Pause files(TPause_Kind::Files);
    TMonitoring_Pause inner(TPause_Kind::Single);
    EXPECT_EQ(Monitoring_Cycle_Count(), cycles);
    EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 2);
    EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 1);
  }
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 1);
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);

  // Released in the other order, the thread stays held until the last one.
  TMonitoring_Pause files(TPause_Kind::Files);
  single.reset();
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 1);
  const size_t sent = fake.Call_Count();
  t.settings.Monitoring_Periode = 10;
  files.Release();
  // The thread still sleeps its long period: a pause wakes it, and once
  // that is released too, it sends again.
  { TMonitoring_Pause wake(TPause_Kind::Single); }
  EXPECT_TRUE(fake.Wait_Call_Count(sent + 1));
}

TEST_F(Monitoring, StartingTheThreadClearsEveryPause) {
  TMonitoring_Pause single(TPause_Kind::Single);
  TMonitoring_Pause files(TPause_Kind::Files);
  Start_Monitoring_Thread();
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);
  EXPECT_TRUE(fake.Wait_Call_Count(1));
  // Guards from before the start release nothing of later pauses.
  TMonitoring_Pause later(TPause_Kind::Files);
  files.Release();
  single.Release();
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 1);
}

TEST_F(Monitoring, PausesReturnAtOnceOfflineOrWithoutAThread) {
  t.settings.Monitoring_Periode = 10000;
  {
    TMonitoring_Pause p;
    EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 1);
  }
  t.link.Comm_Offline = true;
  Start_Monitoring_Thread();
  const uint64_t cycles = Monitoring_Cycle_Count();
  {
    TMonitoring_Pause p;  // would wake the thread and wait online
    EXPECT_EQ(Monitoring_Cycle_Count(), cycles);
  }
}

TEST_F(Monitoring, EachCycleSendsACopyOfTheMonitorArray) {
  fake.Set_Register(7, 1, 5);
  fake.Set_Register(8, 1, 9);
  ASSERT_TRUE(Set_Monitor_User_Items({Param_Item(Row_Gain, 0, Cmd_Read)}));
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(1));
  fake.Hold();
  ASSERT_TRUE(fake.Wait_Held());
  // A rebuild while a cycle is on the wire (a pause that timed out).
  ASSERT_TRUE(Set_Monitor_User_Items({Param_Item(Row_Gain, 1, Cmd_Read)}));
  const size_t held_call = fake.Call_Count() - 1;
  fake.Release();
  ASSERT_TRUE(Wait_For([&] { return fake.Finished_Count() > held_call; }));
  const auto calls = fake.Calls();
  EXPECT_EQ(calls[held_call].items.back().Group, 7);  // the array as the cycle began
  EXPECT_TRUE(Wait_For([&] { return t.params.Value(Row_Gain, 0) == 5; }));
  EXPECT_TRUE(Wait_For([&] { return t.params.Value(Row_Gain, 1) == 9; }));  // the next cycles
}

// ---- Ends of the thread ---------------------------------------------------------

TEST_F(Monitoring, ALibraryErrorIsReportedOnceAndEndsTheConnectionOnce) {
  fake.Push_Result(KRV_Timeout);
  bool latch_at_disconnect = false;
  t.host.on_disconnect = [&] { latch_at_disconnect = t.link.Comm_Error_Latch; };
  Start_Monitoring_Thread();
  ASSERT_TRUE(Wait_For([&] { return t.host.disconnects == 1; }));
  EXPECT_TRUE(latch_at_disconnect);
  EXPECT_EQ(t.host.logged_disconnects, 1);
  EXPECT_EQ(Monitoring_Error(), KRV_Timeout);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message,
            QStringLiteral("Communication error: (0x90)\n\n   - Timeout of receiving answer."));
  // The disconnect freed the ended thread; nothing is armed any more.
  EXPECT_FALSE(Monitoring_Thread_Exists());
  ASSERT_TRUE(Wait_For([] { return !Monitoring_Failure_Timer_Active(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(t.host.disconnects, 1);
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(fake.Call_Count(), 1u);
}

TEST_F(Monitoring, ALatchSetElsewhereEndsTheThreadWithoutAMessage) {
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(1));
  t.link.Comm_Error_Latch = true;
  ASSERT_TRUE(Wait_For([&] { return t.host.disconnects == 1; }));
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(Monitoring_Error(), 0);
}

TEST_F(Monitoring, AUserDisconnectIsFollowedByASecondOneTenMillisecondsLater) {
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(1));
  t.host.Disconnect_Device(true);  // the Disconnect button
  EXPECT_FALSE(Monitoring_Thread_Exists());
  EXPECT_TRUE(Monitoring_Failure_Timer_Active());
  ASSERT_TRUE(Wait_For([&] { return t.host.disconnects == 2; }));
  EXPECT_EQ(t.host.logged_disconnects, 2);
  ASSERT_TRUE(Wait_For([] { return !Monitoring_Failure_Timer_Active(); }));
  EXPECT_EQ(t.host.disconnects, 2);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(Monitoring, TheDelayedDisconnectDoesNothingOnALaterConnection) {
  Start_Monitoring_Thread();
  ASSERT_TRUE(fake.Wait_Call_Count(1));
  t.host.Disconnect_Device(true);
  ++t.link.Connection_Generation;  // a new connect begins before the tick
  ASSERT_TRUE(Wait_For([] { return !Monitoring_Failure_Timer_Active(); }));
  EXPECT_EQ(t.host.disconnects, 1);
}

}  // namespace
