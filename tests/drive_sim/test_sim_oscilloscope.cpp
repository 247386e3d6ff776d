// The drive's oscilloscope over real sockets: its registers, start codes and
// time bases, single and continual recordings, triggers with pre-trigger on
// both edges, the ring in word memory against the signals, one batch seeing
// one instant, a counter crossing 2^31, the memory-read faults, a
// reported memory size or base period that no drive can have and registers
// that change once a recording has ended.
#include "Raw_Client.h"
#include "Sim_Oscilloscope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

constexpr uint8_t G = 23;
// Registers of the recorder (group 23).
constexpr uint8_t Memory_Size = 0, Ring_Length = 1, Base_Period = 3, Periods = 4, Words = 5, Ring_Start = 6,
                  Command = 7, Status = 8, Trigger_Source = 9, Trigger_Level = 10, Pretrigger = 11, Slot_0 = 12,
                  Counter = 28;

// Signal registers the tests sample.
constexpr uint8_t SG = 30;
constexpr uint8_t Ramp_Item = 1, Square_Item = 2, Counter_Item = 3 /* and 4 */, Sine_Item = 5, Temp_Item = 6;

class Oscilloscope : public ::testing::Test {
 protected:
  void SetUp() override {
    osc.set_signal(SG, Ramp_Item, Osc_Signal::ramp(-1000, 1000, 3000));
    osc.set_signal(SG, Square_Item, Osc_Signal::square(0, 1000, 4000));
    osc.set_signal(SG, Counter_Item, Osc_Signal::counter64(0xFFFFFF00ull, 3));
    osc.set_signal(SG, Sine_Item, Osc_Signal::sine_float(-2.5f, 2.5f, 5000));
    osc.set_signal(SG, Temp_Item, Osc_Signal::temperature_ohms(1000, 1200, 7000));
  }

  Answer read(uint8_t g, uint8_t i) { return read_one(client, drive, {g, i}); }
  uint32_t value(uint8_t g, uint8_t i) {
    Answer a = read(g, i);
    EXPECT_EQ(a.status, St_OK) << int(g) << "," << int(i);
    return a.value;
  }
  // One write; returns the answer's status.
  uint8_t write(uint8_t g, uint8_t i, uint32_t v) {
    auto a = client.exchange(drive.address(), req({write_rec(g, i, v)}));
    if (!a || a->size() < 6) {
      ADD_FAILURE() << "no answer";
      return 0xEE;
    }
    return (*a)[5];
  }
  // Sample-word slots from (group, item) pairs, word count, and nothing else.
  void slots(const std::vector<Addr>& sources) {
    for (size_t k = 0; k < sources.size(); ++k)
      ASSERT_EQ(write(G, uint8_t(Slot_0 + k), sources[k].first | sources[k].second << 8), St_OK);
    ASSERT_EQ(write(G, Words, uint32_t(sources.size())), St_OK);
  }
  // Word memory over the wire, in requests of up to 255 words.
  std::vector<uint32_t> wire_words(uint32_t address, uint32_t count) {
    std::vector<uint32_t> out;
    while (count > 0) {
      const uint32_t n = std::min<uint32_t>(count, 255);
      auto a = client.exchange(drive.address(), req({cat({{Cmd_Word_Read}, le16(address), {uint8_t(n)}})}));
      if (!a || a->size() != 7 + 4 * n || (*a)[5] != St_OK) {
        ADD_FAILURE() << "word read at " << address;
        return out;
      }
      for (uint32_t k = 0; k < n; ++k) out.push_back(get_le32(*a, 7 + 4 * k));
      address += n;
      count -= n;
    }
    return out;
  }
  // Every sample of the record now in the ring, read over the wire, against
  // what the drive wrote: sample j of the record lies at ring index (S + j) mod L.
  void expect_ring_holds_record() {
    const auto s = osc.state();
    const uint32_t L = s.ring_length, W = s.words;
    const std::vector<uint32_t> ring = wire_words(0, L * W);
    ASSERT_EQ(ring.size(), size_t(L) * W);
    const uint64_t kept = std::min<uint64_t>(s.counter, L);
    for (uint64_t j = s.counter - kept; j < s.counter; ++j) {
      const size_t at = size_t((s.start + j) % L) * W;
      const std::vector<uint32_t> want = osc.record_sample(j);
      ASSERT_EQ(std::vector<uint32_t>(ring.begin() + at, ring.begin() + at + W), want) << "sample " << j;
    }
  }

  DriveSim drive{1};
  Sim_Oscilloscope osc{drive};
  Raw_Client client;
};

TEST_F(Oscilloscope, RegistersAnswerAndTheRingLengthFollowsTheWordsInTheSameBatch) {
  for (uint8_t i = 0; i <= 28; ++i) EXPECT_EQ(read(G, i).status, St_OK) << int(i);
  EXPECT_EQ(read(0, 14).status, St_OK);
  EXPECT_EQ(value(G, Memory_Size), 65536u);
  EXPECT_EQ(value(G, Ring_Length), 65536u);
  EXPECT_EQ(value(G, Base_Period), 50u);

  struct Case {
    uint32_t words;
    uint8_t status;
    uint32_t ring;
  } cases[] = {{4, St_OK, 16384}, {3, St_OK, 21845}, {16, St_OK, 4096}, {17, St_Write_Refused, 4096},
               {0, St_Write_Refused, 4096}, {1, St_OK, 65536}};
  for (const Case& c : cases) {
    auto a = client.exchange(drive.address(), req({write_rec(G, Words, c.words), read_rec(G, Ring_Length)}));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 2u + 4 + 8) << c.words;
    EXPECT_EQ((*a)[5], c.status) << c.words;
    EXPECT_EQ(get_le32(*a, 10), c.ring) << c.words;
  }
  // The read-only ones refuse writes.
  for (uint8_t i : {Memory_Size, Ring_Length, Base_Period, Status}) EXPECT_EQ(write(G, i, 5), St_Write_Refused) << int(i);
}

TEST_F(Oscilloscope, SignalsAreReadOnTheDrivesClock) {
  drive.advance_clock(7);  // t = 7000 µs
  const int64_t t = 7000;
  EXPECT_EQ(value(SG, Ramp_Item), Osc_Signal::ramp(-1000, 1000, 3000).value(t));
  EXPECT_EQ(int32_t(value(SG, Ramp_Item)), -334);  // a third of its period
  EXPECT_EQ(value(SG, Square_Item), 1000u);       // second half of its period
  const uint64_t c = 0xFFFFFF00ull + 3 * 7000;
  EXPECT_EQ(value(SG, Counter_Item), uint32_t(c));
  EXPECT_EQ(value(SG, Counter_Item + 1), uint32_t(c >> 32));
  EXPECT_EQ(c >> 32, 1u);
  EXPECT_FLOAT_EQ(bits_float(value(SG, Sine_Item)), float(2.5 * std::sin(2 * std::numbers::pi * 7000 / 5000.0)));
  EXPECT_EQ(int32_t(value(SG, Temp_Item)), 1100);  // a whole period: the centre
}

// Start codes: time source and mode; the counter after some time, and where
// a single recording ends.
TEST_F(Oscilloscope, StartCodesPickTimeSourceAndMode) {
  slots({{SG, Ramp_Item}, {SG, Counter_Item}, {SG, Counter_Item + 1}, {SG, Sine_Item}});  // L = 16384
  ASSERT_EQ(write(G, Periods, 3), St_OK);
  ASSERT_EQ(write(0, 14, 125), St_OK);
  struct Case {
    uint32_t command;
    int64_t period_us;
    bool continual;
  } cases[] = {{1, 150, false}, {2, 375, false}, {17, 150, true}, {18, 375, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(write(G, Command, c.command), St_OK);
    EXPECT_EQ(value(G, Status), 1u);   // no trigger: recording at once,
    EXPECT_EQ(value(G, Counter), 1u);  // sample 0 taken with the start
    drive.advance_clock(30);  // 30 ms
    const uint64_t due = 30000 / c.period_us + 1;
    EXPECT_EQ(value(G, Counter), due);
    EXPECT_EQ(osc.state().period_us, c.period_us);
    // Past one ring: single ends at L, continual runs on.
    const uint64_t more = 20000;
    drive.advance_clock(int64_t(more * c.period_us / 1000));
    const uint64_t total = (30000 + more * c.period_us) / c.period_us + 1;
    auto a = client.exchange(drive.address(), req({read_rec(G, Status), read_rec(G, Counter), read_rec(G, Ring_Start),
                                                   read_rec(G, Ring_Length)}));
    ASSERT_TRUE(a);
    EXPECT_EQ(get_le32(*a, 2 + 4), c.continual ? 1u : 0u);
    EXPECT_EQ(get_le32(*a, 10 + 4), c.continual ? total : 16384u);
    EXPECT_EQ(get_le32(*a, 18 + 4), 0u);
    EXPECT_EQ(get_le32(*a, 26 + 4), 16384u);
    expect_ring_holds_record();
    ASSERT_EQ(write(G, Command, 0), St_OK);
    EXPECT_EQ(value(G, Status), 0u);
  }
}

// Status, counter and ring start of one batch belong to one instant, also at
// the moment a single recording ends.
TEST_F(Oscilloscope, OneBatchSeesOneInstant) {
  slots({{SG, Ramp_Item}});  // L = 65536, 50 µs
  ASSERT_EQ(write(G, Command, 1), St_OK);
  const std::vector<int64_t> steps = {1, 7, 1000, 2276, 3276, 1};  // ms; the ring is full after 3276.75 ms
  int64_t clock = 0;
  for (int64_t step : steps) {
    drive.advance_clock(step);
    clock += step;
    auto a = client.exchange(drive.address(), req({read_rec(G, Counter), read_rec(G, Status), read_rec(G, Ring_Start),
                                                   read_rec(G, Command)}));
    ASSERT_TRUE(a);
    const uint64_t due = std::min<uint64_t>(uint64_t(clock * 1000 / 50 + 1), 65536);
    SCOPED_TRACE(clock);
    EXPECT_EQ(get_le32(*a, 6), due);
    EXPECT_EQ(get_le32(*a, 14), due == 65536 ? 0u : 1u);
    EXPECT_EQ(get_le32(*a, 22), 0u);
    EXPECT_EQ(get_le32(*a, 30), 1u);  // the command stays as written
  }
  expect_ring_holds_record();
}

// Triggers on both edges with pre-trigger: status 2 while the history fills,
// 3 while waiting, 1 from the trigger on; the record starts the pre-trigger
// length before the trigger sample, the first sample past the level. A float
// register compares as a float (a negative level would pass at other
// samples as an integer).
TEST_F(Oscilloscope, TriggerWithPretriggerOnBothEdges) {
  struct Case {
    const char* name;
    uint8_t item;
    uint32_t level;
    int edge;
    uint32_t pre;
    uint64_t trigger;  // sample n of the trigger (50 µs apart, from a whole period of every signal)
  } cases[] = {
      {"square rising", Square_Item, 500, 1, 10, 40},
      {"square falling", Square_Item, 500, 2, 50, 80},
      {"the first edge inside the pre-trigger", Square_Item, 500, 1, 60, 120},
      {"ramp rising at its level", Ramp_Item, 0, 1, 0, 30},
      {"ramp falling at its wrap", Ramp_Item, 0, 2, 3, 60},
      {"float rising through a negative level", Sine_Item, float_bits(-1.0f), 1, 5, 94},
  };
  constexpr int64_t All_Periods_ms = 420;  // 3, 4, 5 and 7 ms all divide it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t t0 = (drive.clock_ms() / All_Periods_ms + 1) * All_Periods_ms;
    drive.advance_clock(t0 - drive.clock_ms());
    slots({{SG, c.item}, {SG, Temp_Item}, {SG, Counter_Item}});  // L = 21845
    ASSERT_EQ(write(G, Trigger_Source, SG | c.item << 8 | c.edge << 16), St_OK);
    ASSERT_EQ(write(G, Trigger_Level, c.level), St_OK);
    ASSERT_EQ(write(G, Pretrigger, c.pre), St_OK);
    ASSERT_EQ(write(G, Command, 1), St_OK);
    // Sample 0 is taken at once; the history is complete after `pre` samples.
    EXPECT_EQ(value(G, Status), c.pre > 1 ? 2u : 3u);
    // Just before the trigger sample.
    const int64_t before_ms = int64_t(c.trigger - 1) * 50 / 1000;
    drive.advance_clock(before_ms);
    const uint64_t taken = uint64_t(before_ms) * 1000 / 50 + 1;
    ASSERT_LT(taken, c.trigger + 1);
    EXPECT_EQ(value(G, Status), taken >= c.pre ? 3u : 2u);
    EXPECT_EQ(value(G, Counter), 0u);
    // Past it.
    const int64_t after_ms = int64_t(c.trigger) * 50 / 1000 + 1;
    drive.advance_clock(after_ms - before_ms);
    const uint64_t due = uint64_t(after_ms) * 1000 / 50 + 1;
    EXPECT_EQ(value(G, Status), 1u);
    EXPECT_EQ(value(G, Ring_Start), uint32_t(c.trigger - c.pre));
    EXPECT_EQ(value(G, Counter), c.pre + 1 + (due - 1 - c.trigger));
    const auto s = osc.state();
    EXPECT_EQ(s.trigger_sample, c.trigger);
    // The record's sample `pre` is the first past the level.
    auto number = [&](uint32_t v) { return c.item == Sine_Item ? double(bits_float(v)) : double(int32_t(v)); };
    const double level = number(c.level);
    const double a = number(osc.record_sample(c.pre - (c.pre > 0 ? 1 : 0))[0]), b = number(osc.record_sample(c.pre)[0]);
    if (c.pre > 0) {
      EXPECT_TRUE(c.edge == 1 ? a < level && level <= b : a > level && level >= b) << a << " " << b;
    }
    // The whole record, once the ring is full.
    drive.advance_clock(21845 * 50 / 1000 + 1);
    EXPECT_EQ(value(G, Status), 0u);
    EXPECT_EQ(value(G, Counter), 21845u);
    expect_ring_holds_record();
  }
}

TEST_F(Oscilloscope, StopBeforeTheTriggerEndsWithAnEmptyRecord) {
  slots({{SG, Square_Item}});
  ASSERT_EQ(write(G, Trigger_Source, SG | Square_Item << 8 | 1 << 16), St_OK);
  ASSERT_EQ(write(G, Trigger_Level, 5000), St_OK);  // never reached
  ASSERT_EQ(write(G, Pretrigger, 100), St_OK);
  ASSERT_EQ(write(G, Command, 17), St_OK);
  drive.advance_clock(1000);
  EXPECT_EQ(value(G, Status), 3u);
  ASSERT_EQ(write(G, Command, 0), St_OK);
  auto a = client.exchange(drive.address(), req({read_rec(G, Status), read_rec(G, Counter), read_rec(G, Command)}));
  ASSERT_TRUE(a);
  EXPECT_EQ(get_le32(*a, 6), 0u);
  EXPECT_EQ(get_le32(*a, 14), 0u);
  EXPECT_EQ(get_le32(*a, 22), 0u);
  // An unknown command stops as well; no trigger source records at once.
  ASSERT_EQ(write(G, Trigger_Source, 0), St_OK);
  ASSERT_EQ(write(G, Command, 1), St_OK);
  EXPECT_EQ(value(G, Status), 1u);
  ASSERT_EQ(write(G, Command, 5), St_OK);
  EXPECT_EQ(value(G, Status), 0u);
}

// A continual recording runs for more than 2^31 samples: a jump of many rings
// keeps the last ring of samples, and the counter register runs on past 2^31.
TEST_F(Oscilloscope, ContinualCounterCrossesTwoToThe31) {
  slots({{SG, Counter_Item}, {SG, Counter_Item + 1}});  // L = 32768
  ASSERT_EQ(write(G, Command, 17), St_OK);
  drive.advance_clock(10);
  EXPECT_EQ(value(G, Counter), 201u);
  EXPECT_GT(osc.jump((uint64_t(1) << 31) - 1000 - 201), 0);
  const uint32_t below = value(G, Counter);
  EXPECT_LT(below, 0x80000000u);
  EXPECT_GT(below, 0x80000000u - 1000);
  expect_ring_holds_record();
  drive.advance_clock(100);  // 2000 samples
  const uint32_t above = value(G, Counter);
  EXPECT_EQ(above - below, 2000u);
  EXPECT_GE(above, 0x80000000u);
  EXPECT_EQ(value(G, Status), 1u);
  expect_ring_holds_record();
  // The counter's high word moved on in the samples.
  const auto last = osc.record_sample(osc.state().counter - 1);
  EXPECT_EQ(uint64_t(last[1]) << 32 | last[0], 0xFFFFFF00ull + 3 * uint64_t(drive.clock_ms() * 1000 / 50 * 50));
}

// A memory size that no drive can have is reported at (23,0) while the
// recorder goes on recording into its own memory.
TEST_F(Oscilloscope, ReportedMemorySizeLeavesTheRecorderItsMemory) {
  slots({{SG, Ramp_Item}, {SG, Square_Item}});  // L = 32768
  for (uint32_t words : {0u, 65537u, 0x7FFFFFFFu, 65536u}) {
    SCOPED_TRACE(words);
    osc.report_memory_size(words);
    EXPECT_EQ(value(G, Memory_Size), words);
    EXPECT_EQ(value(G, Ring_Length), 32768u);
    EXPECT_EQ(write(G, Memory_Size, 5), St_Write_Refused);
    ASSERT_EQ(write(G, Command, 1), St_OK);
    drive.advance_clock(2000);  // 40000 periods of 50 µs: the ring is full
    EXPECT_EQ(value(G, Status), 0u);
    EXPECT_EQ(value(G, Counter), 32768u);
    expect_ring_holds_record();
  }
}

// A base period that no record may have is reported at (23,3) while the
// recorder goes on sampling at its own.
TEST_F(Oscilloscope, ReportedBasePeriodLeavesTheRecorderItsPeriod) {
  slots({{SG, Ramp_Item}});
  ASSERT_EQ(write(G, Periods, 4), St_OK);
  for (uint32_t us : {0u, 250000u, 7u}) {
    SCOPED_TRACE(us);
    osc.report_base_period(us);
    EXPECT_EQ(value(G, Base_Period), us);
    EXPECT_EQ(write(G, Base_Period, 5), St_Write_Refused);
    ASSERT_EQ(write(G, Command, 1), St_OK);
    EXPECT_EQ(osc.state().period_us, 200);
    drive.advance_clock(10);  // 50 periods of 200 µs and the first sample
    EXPECT_EQ(value(G, Counter), 51u);
    ASSERT_EQ(write(G, Command, 0), St_OK);
  }
}

// Registers that change once a recording has ended: while it runs they
// answer what the recorder holds; the batch with the status 0 of the end
// answers the changed values, and so do later ones until the next start.
TEST_F(Oscilloscope, RegistersChangeOnceTheRecordingHasEnded) {
  slots({{SG, Ramp_Item}});  // L = 65536
  osc.report_after_recording(Ring_Length, 1000);
  osc.report_after_recording(Ring_Start, 1234);
  osc.report_after_recording(Counter, 0xFFFFFFFFu);
  EXPECT_EQ(value(G, Ring_Length), 65536u);  // no recording has ended yet
  ASSERT_EQ(write(G, Command, 1), St_OK);
  drive.advance_clock(100);
  const Bytes batch = req({read_rec(G, Status), read_rec(G, Ring_Length), read_rec(G, Ring_Start), read_rec(G, Counter)});
  auto a = client.exchange(drive.address(), batch);
  ASSERT_TRUE(a);
  EXPECT_EQ(get_le32(*a, 6), 1u);
  EXPECT_EQ(get_le32(*a, 14), 65536u);
  EXPECT_EQ(get_le32(*a, 22), 0u);
  EXPECT_EQ(get_le32(*a, 30), 2001u);
  drive.advance_clock(4000);  // the ring is full: the end
  a = client.exchange(drive.address(), batch);
  ASSERT_TRUE(a);
  EXPECT_EQ(get_le32(*a, 6), 0u);
  EXPECT_EQ(get_le32(*a, 14), 1000u);
  EXPECT_EQ(get_le32(*a, 22), 1234u);
  EXPECT_EQ(get_le32(*a, 30), 0xFFFFFFFFu);
  EXPECT_EQ(osc.state().counter, 65536u);  // the recorder holds the record
  // The next recording answers what it holds while it runs.
  ASSERT_EQ(write(G, Command, 1), St_OK);
  EXPECT_EQ(value(G, Ring_Length), 65536u);
  EXPECT_EQ(value(G, Counter), 1u);
}

// A lost memory datagram: the request stays unanswered (later requests are
// answered); a time-out: no memory read is answered while registers are.
TEST_F(Oscilloscope, MemoryReadFaults) {
  const Bytes word_read = req({cat({{Cmd_Word_Read}, le16(0), {4}})});
  const Bytes reg_read = req({read_rec(G, Status)});
  auto answered = [&](const Bytes& q) {
    client.send(drive.address(), q);
    client.send(drive.address(), reg_read);  // answered in order: it comes first when q got none
    auto r = client.receive();
    if (!r) return false;
    bool memory = r->bytes.size() > 2 && r->bytes[2] == Cmd_Word_Read;
    if (memory) {
      EXPECT_TRUE(client.receive());  // the register read's answer
    }
    return memory;
  };
  EXPECT_TRUE(answered(word_read));
  const int lost = drive.add_fault(lost_memory_read(1));
  EXPECT_FALSE(answered(word_read));
  EXPECT_TRUE(answered(word_read));
  EXPECT_EQ(drive.fault_hits(lost), 1);
  drive.remove_fault(lost);
  const int timeout = drive.add_fault(memory_read_timeout());
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(answered(word_read));
  EXPECT_EQ(drive.fault_hits(timeout), 3);
}

}  // namespace
