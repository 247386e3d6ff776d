// Life cycle of the interface, concurrent callers, tear-down under a waiting
// request, and the answer event's name across processes.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Comm_Func.h"
#include "Comm_Interface.h"
#include "Comm_Test_Support.h"

using namespace comm_test;

namespace {

// The names the tests expect for the answer event: the first live interface on the machine holds
// the one ending in 0, and a second interface created while that one lives takes the one ending in
// 1.
const std::string Event_0 = "KRV_UDP_Comm_DLL_Event_0";
const std::string Event_1 = "KRV_UDP_Comm_DLL_Event_1";

// Reads the register at group 1, item 1 of the drive at `ip` and returns only the result of
// Send_Buffer; the item error is dropped.
int32_t Read_One(uint32_t ip, uint32_t timeout = Timeout_ms) {
  T_RW_Item it = Item(Cmd_Read, 1, 1);
  int32_t err = 0;
  return Send_Buffer(&it, 1, ip, &err, timeout);
}

}  // namespace

// Each step depends on the state the previous one left, so the steps cannot be reordered.
// Open_Connection returns 2 with no interface, 1 when already open and 0 on success.
TEST(Comm_Lifecycle, StepsAndTheirResults) {
  krv_sim::DriveSim drive{1};
  drive.set_unknown_registers_present(true);
  // Real buffers and counts, so that in each call below the missing connection is the only thing
  // wrong.
  std::vector<T_Detect_Entry> table(4);
  uint32_t words[4] = {};
  uint8_t bytes[256] = {};
  int32_t done = 0;

  EXPECT_EQ(Get_Version(), 320250221);
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_No_Connection) << "before Create_Interface";
  EXPECT_EQ(Open_Connection("lo"), 2) << "before Create_Interface";
  ASSERT_EQ(Create_Interface(), 0);
  EXPECT_EQ(Create_Interface(), 0) << "a second create keeps the interface";
  // every request before Open_Connection
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_No_Connection);
  EXPECT_EQ(Send_Device_Detect_Buffer(table.data(), 4, 10), KRV_No_Connection);
  EXPECT_EQ(Send_Mem_Array(Cmd_Word_Read, 0, words, 4, &done, Drive_IP(1), 10), KRV_No_Connection);
  EXPECT_EQ(Send_PLC_Mem(Cmd_PLC_Read, 0, bytes, 4, &done, Drive_IP(1), 10), KRV_No_Connection);
  EXPECT_EQ(Read_Mess_Array(0, bytes, 1, Drive_IP(1), 10), KRV_No_Connection);
  EXPECT_EQ(Send_Debug(bytes, 1, bytes, &done, Drive_IP(1), 10), KRV_No_Connection);
  int32_t v = 0;
  EXPECT_EQ(Read_Int32(Drive_IP(1), 10, 1, 1, &v), KRV_No_Connection);
  // No datagram reached the drive: every refusal above comes before anything is sent.
  EXPECT_EQ(drive.received_count(), 0u);

  ASSERT_EQ(Open_Connection("lo"), 0);
  EXPECT_EQ(Open_Connection("lo"), 1) << "open twice";
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_OK);
  Close_Connection();
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_No_Connection) << "after close";
  Close_Connection();  // twice is harmless
  // An adapter name that does not exist still opens, and the loopback drive is reached through it.
  ASSERT_EQ(Open_Connection("no-such-adapter"), 0) << "binds every local address";
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_OK);
  Destroy_Interface();
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_No_Connection) << "after destroy";
  Destroy_Interface();  // twice is harmless
  // Destroy leaves no state behind that stops a fresh create and open.
  ASSERT_EQ(Create_Interface(), 0) << "create again";
  ASSERT_EQ(Open_Connection("lo"), 0);
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_OK);
  Destroy_Interface();
}

// The name is held only while the interface exists: create takes name 0, not name 1, and destroy
// frees it again.
TEST(Comm_Lifecycle, NamedEventIsFreeAgainAfterDestroy) {
  ASSERT_EQ(Create_Interface(), 0);
  EXPECT_TRUE(krl::Event_Exists(Event_0));
  EXPECT_FALSE(krl::Event_Exists(Event_1));
  Destroy_Interface();
  EXPECT_FALSE(krl::Event_Exists(Event_0));
}

TEST(Comm_Lifecycle, FailedCreateLeavesNothingBehind) {
  // No file descriptor left: the answer event's name cannot be reserved.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number. Setting the soft limit to that number blocks
  // every new descriptor; for example, with 0 to 5 in use, dup gives 6, the limit becomes 6 and
  // the next open would need descriptor 6.
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit tight = saved;
  tight.rlim_cur = rlim_t(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int32_t failed = Create_Interface();
  // The limit is restored before any check can end the test, so no later test runs short of
  // descriptors.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(failed, 1);
  // Open_Connection's 2 shows that the failed create left no interface behind.
  EXPECT_EQ(Open_Connection("lo"), 2) << "no interface was left";
  EXPECT_FALSE(krl::Event_Exists(Event_0));
  ASSERT_EQ(Create_Interface(), 0);
  EXPECT_TRUE(krl::Event_Exists(Event_0));
  EXPECT_FALSE(krl::Event_Exists(Event_1));
  Destroy_Interface();
}

// The test runs twice. A pipe lets the parent wait until the child has created its interface, and
// only then does it look at the names.
TEST(Comm_Lifecycle, NamedEventAcrossProcesses) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "first process killed" : "first process still running");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never destroys its interface. pause keeps it alive until SIGKILL, so any release
    // of the name comes from the process ending.
    if (child == 0) {  // the first process: holds the name until it is killed
      close(ready[0]);
      const char ok = Create_Interface() == 0 ? 'y' : 'n';
      // _exit ends the forked child without running the exit handlers and static destructors it
      // inherited from the parent.
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');
    EXPECT_TRUE(krl::Event_Exists(Event_0));

    if (!killed) {
      // Name 0 is held by the child, so this create must take name 1.
      ASSERT_EQ(Create_Interface(), 0);  // the second process takes the next number
      EXPECT_TRUE(krl::Event_Exists(Event_1));
      Destroy_Interface();
      EXPECT_FALSE(krl::Event_Exists(Event_1));
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // No Destroy_Interface ran in the killed child, yet name 0 must be free again.
    EXPECT_FALSE(krl::Event_Exists(Event_0)) << "freed by the kernel when the holder died";
    ASSERT_EQ(Create_Interface(), 0);
    EXPECT_TRUE(krl::Event_Exists(Event_0));
    EXPECT_FALSE(krl::Event_Exists(Event_1));
    Destroy_Interface();
  }
}

class Comm_Threads : public Open_Library {
 protected:
  void SetUp() override {
    Open_Library::SetUp();
    drive1.set_unknown_registers_present(true);
    drive2.set_unknown_registers_present(true);
  }
  krv_sim::DriveSim drive1{1};
  krv_sim::DriveSim drive2{2};
};

// Thread t uses drive 1 + t % 2 and group 10 + t. Each value is unique, for example thread 3 in
// round 7 writes 300007, so an answer handed to the wrong caller shows up as a wrong value.
TEST_F(Comm_Threads, FourThreadsOnTwoDrivesGetTheirOwnAnswers) {
  constexpr int Threads = 4;
  constexpr int Rounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([t, &failures] {
      const uint32_t ip = Drive_IP(1 + t % 2);
      const uint8_t group = uint8_t(10 + t);
      for (int round = 0; round < Rounds; ++round) {
        const int32_t value = t * 100000 + round;
        // Threads 0 and 1 write two registers and read them back in one array; the reads must
        // return the value and its negation.
        if (t < 2) {  // item arrays
          std::vector<T_RW_Item> items = {Item(Cmd_Write, group, 1, 1, value), Item(Cmd_Write, group, 2, 1, -value),
                                          Item(Cmd_Read, group, 1), Item(Cmd_Read, group, 2)};
          int32_t err = -1;
          if (Send_Buffer(items.data(), 4, ip, &err, 2000) != KRV_OK || err != 0 || items[2].Value != value ||
              items[3].Value != -value)
            ++failures;
        } else {  // typed exports, each call with its own items
          int64_t back = 0;
          // Shifting left by 20 bits pushes most values past 32 bits, so the check covers the full
          // 64-bit path. For example, 200039 << 20 is about 2.1e11.
          if (Write_Int64(ip, 2000, group, 5, int64_t(value) << 20) != KRV_OK ||
              Read_Int64(ip, 2000, group, 5, &back) != KRV_OK || back != int64_t(value) << 20)
            ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  // each drive saw only its own threads' registers
  for (const auto& e : drive1.received()) EXPECT_TRUE(e.bytes[3] == 10 || e.bytes[3] == 12);
  for (const auto& e : drive2.received()) EXPECT_TRUE(e.bytes[3] == 11 || e.bytes[3] == 13);
}

// Both calls have a 60 s window. They can only end quickly if Destroy_Interface breaks them off,
// and the joins wait for that.
TEST_F(Comm_Threads, DestroyWhileARequestWaits) {
  drive1.set_silent(true);
  std::atomic<int32_t> waiting_result{-1};
  std::atomic<int32_t> queued_result{-1};
  std::thread waiting([&] { waiting_result = Read_One(Drive_IP(1), 60000); });
  ASSERT_TRUE(drive1.wait_received(1, Sim_Wait));  // the request is on the wire and waits
  std::thread queued([&] { queued_result = Read_One(Drive_IP(2), 60000); });  // waits for its turn
  Destroy_Interface();  // returns once both calls have left the interface
  waiting.join();
  queued.join();
  EXPECT_EQ(waiting_result.load(), KRV_No_Connection);
  EXPECT_EQ(queued_result.load(), KRV_No_Connection);
  // Exactly one datagram: the waiting request was not resent, and the queued request was never
  // sent.
  EXPECT_EQ(drive1.received_count(), 1u);
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_No_Connection);
}

// Works on the interface object, which the exports enter and leave around
// each call: the call below stays inside for a while after its request gave up.
TEST(Comm_Interface_Lifecycle, ShutdownWaitsForTheCallsInside) {
  krv_sim::DriveSim drive{1};
  drive.set_silent(true);  // the answer never comes: the request waits until the shutdown
  std::unique_ptr<krl::TComm_Interface> itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  std::mutex m;
  std::condition_variable cv;
  bool looked = false;
  std::atomic<bool> left{false};
  std::atomic<int32_t> result{-1};
  std::thread call([&] {
    // If Enter fails, the interface is already shut down; the call is skipped and `result` stays
    // -1.
    if (!itf->Enter()) return;
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = 0;
    result = itf->Send_Buffer(&it, 1, Drive_IP(1), &err, 60000);
    {  // until the main thread has looked, or 300 ms: a shutdown that waits never lets it look
      std::unique_lock lock(m);
      cv.wait_for(lock, 300ms, [&] { return looked; });
    }
    left = true;
    itf->Leave();
  });
  ASSERT_TRUE(drive.wait_received(1, Sim_Wait));
  itf->Shutdown();
  // `left` is read before `looked` is set, so the thread cannot have been released by the main
  // thread yet.
  const bool left_before_shutdown_returned = left;
  {
    std::lock_guard lock(m);
    looked = true;
  }
  cv.notify_all();
  call.join();
  EXPECT_TRUE(left_before_shutdown_returned);
  EXPECT_EQ(result.load(), KRV_No_Connection);
  EXPECT_FALSE(itf->Enter()) << "no call gets in after the shutdown";
}

// Close_Connection lets the running request finish: it ends on its own 40 ms window with
// KRV_Timeout, after the drive has received it four times.
TEST_F(Comm_Threads, CloseAndOpenWaitForTheRunningRequest) {
  drive1.set_silent(true);
  std::atomic<int32_t> result{-1};
  std::thread waiting([&] { result = Read_One(Drive_IP(1), Short_Timeout_ms); });
  ASSERT_TRUE(drive1.wait_received(1, Sim_Wait));
  Close_Connection();  // takes the turn: the request finishes first, with its own result
  waiting.join();
  EXPECT_EQ(result.load(), KRV_Timeout);
  EXPECT_EQ(drive1.received_count(), 4u);
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_No_Connection);
  ASSERT_EQ(Open_Connection("lo"), 0);
  // With the drive answering again, the reopened connection must carry a request through.
  drive1.set_silent(false);
  EXPECT_EQ(Read_One(Drive_IP(1)), KRV_OK);
}
