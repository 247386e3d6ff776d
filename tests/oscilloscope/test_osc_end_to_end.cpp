// The ring buffer against the simulated drive's recorder, through the real
// library on `lo` inside a private network namespace: the program's own
// register primitives set up and start recordings, the program's buffer reads
// the ring with Read_Mem_Array, and every sample handed out or replayed equals
// what the drive wrote. Randomised layouts, modes, periods and poll gaps
// (some longer than a ring); a single recording with pre-trigger; a stop
// before the trigger; a continual recording past 2^31 samples; a lost memory
// datagram and a memory time-out.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "DriveSim.h"
#include "Fixni_Monitor.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Test_Support.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Trigger_Func.h"
#include "Recording_Sink.h"
#include "Sim_Oscilloscope.h"

namespace {

using namespace krv_sim;

constexpr uint8_t SG = 30;  // group of the signal registers
struct Kind {
  const char* name;
  std::vector<uint8_t> items;  // one per sample word
};
const Kind Kinds[] = {
    {"ramp", {1}}, {"square", {2}}, {"64-bit counter", {3, 4}}, {"float sine", {5}}, {"temperature", {6}},
};

class Osc_End_To_End : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Load_Comm_DLL(QStringLiteral(KRV_COMM_LIBRARY))) << Comm_DLL_Error().toStdString();
    ASSERT_EQ(Comm_Api().Create_Interface(), 0);
    ASSERT_EQ(Comm_Api().Open_Connection("lo"), 0);
    t.link.Device_IP = htonl(ipv4(127, 0, 0, 1));
    t.link.Comm_Online = true;
    t.settings.Comm_TimeOut = 300;
    for (int n = 0; n < Fix_Param_Count; ++n) t.fix.Store_Fix_Param_Info(n, 0, 0);
    osc.set_signal(SG, 1, Osc_Signal::ramp(-100000, 100000, 30000));
    osc.set_signal(SG, 2, Osc_Signal::square(0, 1000, 4000));
    osc.set_signal(SG, 3, Osc_Signal::counter64(0xFFF00000ull, 7));
    osc.set_signal(SG, 5, Osc_Signal::sine_float(-3.0f, 3.0f, 9000));
    osc.set_signal(SG, 6, Osc_Signal::temperature_ohms(900, 1400, 45000));
    Init_Osc_Buffer();
  }
  void TearDown() override {
    Comm_Api().Close_Connection();
    Comm_Api().Destroy_Interface();
    Unload_Comm_DLL();
  }

  void write_fix(int index, int32_t value) { ASSERT_TRUE(Write_Param_Value(index, -1, value)) << index; }
  int32_t read_fix(int index) {
    EXPECT_TRUE(Read_Param_Value(index, -1)) << index;
    return t.fix.Get_Fix_Param_Value(index);
  }
  // The sample words from (group, item) sources, as the channel set-up writes them.
  void set_slots(const std::vector<uint8_t>& items) {
    for (size_t k = 0; k < items.size(); ++k)
      write_fix(Fix_Index::Osc_Channel_0 + int(k), SG | items[k] << 8);
    write_fix(Fix_Index::Osc_Sample_Words, int32_t(items.size()));
  }
  // Starts the drive and the program's buffer as the state machine does
  // once the drive records; returns L.
  int64_t start(int command, int window_percent, int64_t words) {
    Set_Osc_Buffer_Length(read_fix(Fix_Index::Osc_Memory_Size));
    write_fix(Fix_Index::Osc_Command, command);
    const int64_t L = read_fix(Fix_Index::Osc_Ring_Length);
    QString error;
    EXPECT_TRUE(Start_Osc_Buffer(0, read_fix(Fix_Index::Osc_Ring_Start), L, command >= 16 ? 1 : 0, window_percent,
                                 words, &error))
        << error.toStdString();
    return L;
  }
  // The words of the buffer's sample at `offset`.
  std::vector<uint32_t> words_at(int64_t offset, int64_t words) const {
    std::vector<uint32_t> w;
    for (int64_t k = 0; k < words; ++k) w.push_back(uint32_t(Get_Osc_Buffer_Word(offset + k)));
    return w;
  }
  // Hands out every unread sample; they must be record samples first_j, first_j + 1, ...
  int64_t expect_handed_out(uint64_t first_j, int64_t words) {
    int64_t n = 0, offset = 0;
    while (Next_Osc_Sample(offset)) {
      const std::vector<uint32_t> want = osc.record_sample(first_j + uint64_t(n));
      if (words_at(offset, words) != want) {
        ADD_FAILURE() << "record sample " << first_j + n << " at word " << offset << " of " << n + 1
                      << " handed out: " << ::testing::PrintToString(words_at(offset, words)) << ", the drive wrote "
                      << ::testing::PrintToString(want);
        return n;
      }
      ++n;
    }
    return n;
  }
  // One poll: the counter, and when it moved, the read and the samples handed out.
  void poll(int32_t& prev, int64_t L, int64_t words) {
    const int32_t c = read_fix(Fix_Index::Osc_Write_Counter);
    if (c == prev) return;
    const uint32_t jump = uint32_t(c) - uint32_t(prev);
    // Samples of the ring fetched since the last loss: a jump of more than a
    // ring fetches only the newest (jump mod L) and leaves older ones stale.
    const int64_t d = jump > L ? (jump % L == 0 ? L : jump % L) : jump;
    fetched = std::min<int64_t>(L, jump > L ? d : fetched + d);
    Read_Osc_Samples(c);
    EXPECT_EQ(!Osc_Buffer_No_Overflow(), jump > L) << "jump " << jump;
    Clear_Osc_Buffer_Overflow();
    const int64_t last = Osc_Samples_Last_Read();
    EXPECT_EQ(expect_handed_out(uint64_t(uint32_t(c)) - uint64_t(last) + (osc.state().counter & ~0xFFFFFFFFull), words),
              last);
    prev = c;
  }

  int64_t fetched = 0;  // consecutive samples fetched since the last loss
  Recording_Sink sink;
  Test_Link t;
  DriveSim drive{1};
  Sim_Oscilloscope osc{drive};
};

TEST_F(Osc_End_To_End, RandomRecordingsHandOutWhatTheDriveWrote) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 12; ++round) {
    // A layout of up to 16 words.
    std::vector<uint8_t> items;
    std::string layout;
    const int channels = std::uniform_int_distribution<int>(1, 9)(random);
    for (int k = 0; k < channels; ++k) {
      const Kind& kind = Kinds[std::uniform_int_distribution<size_t>(0, std::size(Kinds) - 1)(random)];
      if (items.size() + kind.items.size() > 16) break;
      items.insert(items.end(), kind.items.begin(), kind.items.end());
      layout += std::string(kind.name) + ", ";
    }
    const bool continual = random() % 2 == 1;
    const int window = std::vector<int>{10, 33, 50, 100}[random() % 4];
    const int periods = int(random() % 4) + 1;
    SCOPED_TRACE(std::to_string(round) + ": " + layout + (continual ? "continual " : "single ") +
                 std::to_string(window) + "%, " + std::to_string(periods) + " periods");
    const int64_t W = int64_t(items.size());
    set_slots(items);
    write_fix(Fix_Index::Osc_Trigger_Source, 0);
    write_fix(Fix_Index::Osc_Periods, periods);
    const int64_t L = start(continual ? 17 : 1, window, W);
    ASSERT_EQ(L, 65536 / W);
    const int64_t period_us = 50 * periods;

    int32_t prev = 0;
    fetched = 0;
    for (int p = 0; p < 25; ++p) {
      // Mostly a part of a ring between polls, now and then more than a ring.
      const int64_t samples = random() % 6 == 0 ? L + int64_t(random() % uint64_t(L))
                                                : 1 + int64_t(random() % uint64_t(L / 3 + 1));
      drive.advance_clock(std::max<int64_t>(1, samples * period_us / 1000));
      poll(prev, L, W);
      if (HasFailure()) return;
      if (!continual && read_fix(Fix_Index::Osc_Status) == 0) break;
    }
    // The replay: every sample of a single record, the last window of a
    // continual one (of which the part fetched since the last loss is whole).
    Rewind_Osc_Buffer();
    const uint64_t counter = osc.state().counter;
    const int64_t unread = Osc_Buffer().State().U;
    if (!continual) {
      EXPECT_EQ(Osc_Samples_Total(), int64_t(counter));
      EXPECT_EQ(expect_handed_out(0, W), int64_t(counter));
    } else {
      EXPECT_EQ(unread, std::min<int64_t>(Osc_Continual_Window_Samples(), Osc_Samples_Total()));
      const int64_t whole = std::min(unread, fetched);
      int64_t offset = 0;
      for (int64_t k = 0; k < unread - whole; ++k) ASSERT_TRUE(Next_Osc_Sample(offset));
      EXPECT_EQ(expect_handed_out(counter - uint64_t(whole), W), whole);
    }
    write_fix(Fix_Index::Osc_Command, 0);
    EXPECT_EQ(read_fix(Fix_Index::Osc_Status), 0);
  }
}

// A single recording with a pre-trigger of 10 % of the ring: the statuses the
// state machine waits on, the record's start, and the whole record replayed.
TEST_F(Osc_End_To_End, SingleRecordingWithPretrigger) {
  set_slots({2, 3, 4});  // square, 64-bit counter: L = 21845
  const int64_t pre = Osc_Pretrigger_Samples(9, 21845);
  ASSERT_EQ(pre, 1966);
  write_fix(Fix_Index::Osc_Trigger_Source, SG | 2 << 8 | 1 << 16);
  write_fix(Fix_Index::Osc_Trigger_Level, 500);
  write_fix(Fix_Index::Osc_Pretrigger, int32_t(pre));
  write_fix(Fix_Index::Osc_Periods, 1);
  Set_Osc_Buffer_Length(read_fix(Fix_Index::Osc_Memory_Size));
  write_fix(Fix_Index::Osc_Command, 1);
  std::vector<int32_t> statuses;
  for (int k = 0; k < 20; ++k) {
    const int32_t s = read_fix(Fix_Index::Osc_Status);
    if (statuses.empty() || statuses.back() != s) statuses.push_back(s);
    if (s == 1) break;
    drive.advance_clock(20);
  }
  EXPECT_EQ(statuses, (std::vector<int32_t>{2, 3, 1}));
  // The square rises every 80 samples from sample 40 on; the first rise with
  // the history complete is sample 2040.
  const int32_t S = read_fix(Fix_Index::Osc_Ring_Start);
  EXPECT_EQ(S, 2040 - pre);
  ASSERT_TRUE(Start_Osc_Buffer(0, S, read_fix(Fix_Index::Osc_Ring_Length), 0, 50, 3));
  int32_t prev = 0;
  while (read_fix(Fix_Index::Osc_Status) != 0) {
    drive.advance_clock(200);
    poll(prev, 21845, 3);
    ASSERT_FALSE(HasFailure());
  }
  poll(prev, 21845, 3);
  EXPECT_EQ(prev, 21845);
  Rewind_Osc_Buffer();
  int64_t offset = 0;
  std::vector<uint32_t> square;
  while (Next_Osc_Sample(offset)) square.push_back(uint32_t(Get_Osc_Buffer_Word(offset)));
  ASSERT_EQ(square.size(), 21845u);
  EXPECT_EQ(square[size_t(pre) - 1], 0u);
  EXPECT_EQ(square[size_t(pre)], 1000u);  // the trigger sample
  Rewind_Osc_Buffer();
  EXPECT_EQ(expect_handed_out(0, 3), 21845);
}

TEST_F(Osc_End_To_End, StopBeforeTheTrigger) {
  set_slots({1});
  write_fix(Fix_Index::Osc_Trigger_Source, SG | 2 << 8 | 2 << 16);
  write_fix(Fix_Index::Osc_Trigger_Level, 5000);  // the square never falls through it
  write_fix(Fix_Index::Osc_Pretrigger, 100);
  start(1, 50, 1);
  drive.advance_clock(500);
  EXPECT_EQ(read_fix(Fix_Index::Osc_Status), 3);
  write_fix(Fix_Index::Osc_Command, 0);
  EXPECT_EQ(read_fix(Fix_Index::Osc_Status), 0);
  EXPECT_EQ(read_fix(Fix_Index::Osc_Write_Counter), 0);
  EXPECT_EQ(read_fix(Fix_Index::Osc_Command), 0);
}

// A continual recording that has run for almost 2^31 samples: the jump there
// is more than a ring (overflow, the newest window handed out); polls across
// 2^31 then go on without overflow.
TEST_F(Osc_End_To_End, ContinualRecordingPastTwoToThe31) {
  set_slots({3, 4});  // L = 32768
  write_fix(Fix_Index::Osc_Trigger_Source, 0);
  write_fix(Fix_Index::Osc_Periods, 1);
  const int64_t L = start(17, 25, 2);
  int32_t prev = 0;
  drive.advance_clock(100);
  poll(prev, L, 2);
  osc.jump((uint64_t(1) << 31) - 3000 - osc.state().counter);
  poll(prev, L, 2);
  EXPECT_GT(uint32_t(prev), 0x80000000u - 3000);
  EXPECT_LT(uint32_t(prev), 0x80000000u);
  for (int k = 0; k < 10; ++k) {
    drive.advance_clock(37);
    poll(prev, L, 2);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(uint32_t(prev), 0x80000000u);
  EXPECT_LT(prev, 0);  // the register read signed
  EXPECT_TRUE(Osc_Buffer_No_Overflow());
}

// A lost memory datagram is sent again by the library and the samples still
// arrive; a memory time-out fails the read (latch, disconnect, message) and
// the ring state goes on as if the words had come.
TEST_F(Osc_End_To_End, LostMemoryDatagramAndTimeOut) {
  set_slots({1, 5});
  write_fix(Fix_Index::Osc_Trigger_Source, 0);
  write_fix(Fix_Index::Osc_Periods, 1);
  const int64_t L = start(17, 100, 2);
  int32_t prev = 0;
  const int lost = drive.add_fault(lost_memory_read(2));
  drive.advance_clock(300);
  poll(prev, L, 2);
  EXPECT_EQ(drive.fault_hits(lost), 2);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(t.link.Comm_Error_Latch);

  t.settings.Comm_TimeOut = 50;
  drive.add_fault(memory_read_timeout());
  drive.advance_clock(10);
  const int32_t c = read_fix(Fix_Index::Osc_Write_Counter);
  const int64_t U_before = Osc_Buffer().State().U;
  ASSERT_EQ(U_before, 0);
  bool result = true;
  Osc_Buffer().Read_Samples(c, [&](uint32_t* data, uint32_t address, uint32_t count) {
    result = Read_Mem_Array(data, address, count);
    return result;
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(t.host.disconnects, 1);
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(Osc_Samples_Last_Read(), int64_t(uint32_t(c) - uint32_t(prev)));
  EXPECT_EQ(Osc_Buffer().State().Prev_Counter, c);
}

}  // namespace
