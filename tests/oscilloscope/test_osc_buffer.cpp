// The sample ring buffer: one case table of ring states and counters with the
// reads they make and the state they leave (wrap, a whole ring, overflow, the
// continual window, the half-even window, leftovers, a counter crossing 2^31
// or going back); the samples handed out and replayed; the ring states a
// start refuses; the lengths the buffer and a drive's memory refuse.
#include <gtest/gtest.h>

#include <vector>

#include "Hostile_Files.h"
#include "Osc_Buffer_Func.h"

namespace {

struct Read {
  uint32_t address, count;
  bool operator==(const Read&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Read& r) { return o << "(" << r.address << ", " << r.count << ")"; }

// A reader standing for the drive: word a of its memory holds 1000000 + a.
struct Fake_Memory {
  std::vector<Read> reads;
  T_Osc_Mem_Read reader() {
    return [this](uint32_t* data, uint32_t address, uint32_t count) {
      reads.push_back({address, count});
      for (uint32_t k = 0; k < count; ++k) data[k] = 1000000 + address + k;
      return true;
    };
  }
};

TEST(Osc_Ring, ReadsAndStateForEachCase) {
  struct Case {
    const char* name;
    // state before
    int64_t L, W;
    int M, Q;
    int64_t R, U, T;
    int32_t prev;
    int32_t c;
    // expected
    std::vector<Read> reads;
    int64_t P, R_after, U_after, T_after, last, S_after;
    bool overflow;
  } cases[] = {
      {"wrap at the ring's end", 1000, 2, 0, 50, 990, 0, 0, 0, 25, {{1980, 20}, {0, 30}}, 500, 990, 25, 25, 25, 0,
       false},
      {"exactly one ring: all of it again, no overflow", 1000, 1, 0, 50, 0, 0, 0, 0, 1000, {{0, 1000}}, 500, 0, 1000,
       1000, 1000, 0, false},
      {"one ring and 5: overflow, 5 read", 1000, 1, 0, 50, 0, 0, 0, 0, 1005, {{0, 5}}, 500, 0, 5, 5, 5, 0, true},
      {"three rings and 7 in single mode", 100, 4, 0, 50, 40, 0, 40, 40, 347, {{160, 28}}, 50, 40, 7, 47, 7, 0, true},
      {"continual: only the newest window", 1000, 1, 1, 50, 0, 0, 0, 0, 800, {{0, 800}}, 500, 300, 500, 800, 500, 300,
       false},
      {"continual wrap below the window", 1000, 1, 1, 50, 900, 0, 1000, 1000, 1300, {{900, 100}, {0, 200}}, 500, 900,
       300, 1000, 300, 700, false},
      {"continual, window not yet filled: S stays", 1000, 1, 1, 50, 0, 0, 0, 0, 300, {{0, 300}}, 500, 0, 300, 300, 300,
       0, false},
      {"half-even window 500.5 -> 500", 1001, 1, 1, 50, 0, 0, 0, 0, 1001, {{0, 1001}}, 500, 501, 500, 1001, 500, 501,
       false},
      {"half-even window 501.5 -> 502", 1003, 1, 1, 50, 0, 0, 0, 0, 1003, {{0, 1003}}, 502, 501, 502, 1003, 502, 501,
       false},
      {"unread samples are passed over", 1000, 3, 0, 50, 10, 5, 100, 100, 103, {{45, 9}}, 500, 15, 3, 103, 3, 0,
       false},
      {"counter crossing 2^31", 1000, 2, 1, 100, 0, 0, 1000, 2147483600, int32_t(0x80000010u), {{0, 128}}, 1000, 0,
       64, 1000, 64, 64, false},
      {"counter going back: overflow, nothing read", 1000, 1, 0, 50, 7, 0, 500, 500, 400, {}, 500, 7, 0, 500, 0, 0,
       true},
      {"counter unchanged: nothing", 1000, 1, 0, 50, 7, 0, 500, 500, 500, {}, 500, 7, 0, 500, 0, 0, false},
      {"a tiny ring's window is at least one sample", 3, 1, 1, 10, 0, 0, 0, 0, 2, {{0, 2}}, 1, 1, 1, 2, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Osc_Buffer b;
    b.Set_Length(c.L * c.W);
    ASSERT_TRUE(b.Start(0, 0, c.L, c.M, c.Q, c.W));
    EXPECT_EQ(b.Continual_Window_Samples(), c.P);
    T_Osc_Ring_State s = b.State();
    s.R = c.R;
    s.U = c.U;
    s.T = c.T;
    s.Prev_Counter = c.prev;
    b.Restore_State(s);
    Fake_Memory memory;
    b.Read_Samples(c.c, memory.reader());
    EXPECT_EQ(memory.reads, c.reads);
    const T_Osc_Ring_State& a = b.State();
    EXPECT_EQ(a.R, c.R_after);
    EXPECT_EQ(a.U, c.U_after);
    EXPECT_EQ(a.T, c.T_after);
    EXPECT_EQ(a.Last_Read, c.last);
    EXPECT_EQ(a.S, c.S_after);
    EXPECT_EQ(a.Overflow, c.overflow);
    EXPECT_EQ(a.Prev_Counter, c.c);
    // The words read landed where they belong.
    for (const Read& r : memory.reads)
      for (uint32_t k = 0; k < r.count; ++k) ASSERT_EQ(b.Word(r.address + k), int32_t(1000000 + r.address + k));
  }
}

TEST(Osc_Ring, SamplesAreHandedOutInRingOrderAndReplayed) {
  T_Osc_Buffer b;
  b.Set_Length(2000);
  ASSERT_TRUE(b.Start(0, 990, 1000, 0, 50, 2));
  Fake_Memory memory;
  b.Read_Samples(25, memory.reader());
  std::vector<int64_t> offsets;
  int64_t o = -1;
  while (b.Next_Sample(o)) offsets.push_back(o);
  ASSERT_EQ(offsets.size(), 25u);
  for (size_t k = 0; k < offsets.size(); ++k) EXPECT_EQ(offsets[k], int64_t((990 + k) % 1000) * 2) << k;
  // Nothing unread: false, and the offset of R still reported.
  EXPECT_FALSE(b.Next_Sample(o));
  EXPECT_EQ(o, 15 * 2);
  // A replay visits the same samples from the record's start.
  b.Rewind();
  std::vector<int64_t> again;
  while (b.Next_Sample(o)) again.push_back(o);
  EXPECT_EQ(again, offsets);

  // Continual: a replay gives the last window once it is filled, else all.
  struct Case {
    std::vector<int32_t> counters;
    int64_t unread, first;
  } cases[] = {{{300}, 300, 0}, {{700, 1300}, 500, 800}};
  for (const Case& c : cases) {
    T_Osc_Buffer k;
    k.Set_Length(1000);
    ASSERT_TRUE(k.Start(0, 0, 1000, 1, 50, 1));
    for (int32_t counter : c.counters) k.Read_Samples(counter, memory.reader());
    k.Rewind();
    EXPECT_EQ(k.State().U, c.unread) << c.counters.back();
    ASSERT_TRUE(k.Next_Sample(o));
    EXPECT_EQ(o, c.first) << c.counters.back();
  }
}

TEST(Osc_Ring, StartRefusesRingsThatDoNotFit) {
  struct Case {
    const char* name;
    int64_t received, start, L;
    int M, Q;
    int64_t W, length;
    bool ok;
    int64_t T, P;
  } cases[] = {
      {"plain", 25, 3, 1000, 0, 50, 2, 2000, true, 25, 500},
      {"L x W fills the memory", 0, 0, 4096, 0, 50, 16, 65536, true, 0, 2048},
      {"counter past L: L samples", 5000, 0, 1000, 1, 50, 1, 1000, true, 1000, 500},
      {"a counter that crossed 2^31 reads unsigned", int32_t(0x80000005u), 0, 1000, 1, 50, 1, 1000, true, 1000, 500},
      {"window below 10 %", 0, 0, 1000, 1, 5, 1, 1000, true, 0, 100},
      {"window above 100 %", 0, 0, 1000, 1, 150, 1, 1000, true, 0, 1000},
      {"no words", 0, 0, 1000, 0, 50, 0, 10000, false, 0, 0},
      {"17 words", 0, 0, 100, 0, 50, 17, 10000, false, 0, 0},
      {"L = 0", 0, 0, 0, 0, 50, 1, 10000, false, 0, 0},
      {"negative L", 0, 0, -5, 0, 50, 1, 10000, false, 0, 0},
      {"one sample past the memory", 0, 0, 5001, 0, 50, 2, 10000, false, 0, 0},
      {"L x W past 32 bits", 0, 0, 2147483647, 0, 50, 16, 10000, false, 0, 0},
      {"start at L", 0, 1000, 1000, 0, 50, 1, 1000, false, 0, 0},
      {"negative start", 0, -1, 1000, 0, 50, 1, 1000, false, 0, 0},
      {"unknown mode", 0, 0, 1000, 2, 50, 1, 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Osc_Buffer b;
    b.Set_Length(c.length);
    ASSERT_TRUE(b.Start(7, 1, 10, 0, 50, 1));  // a state that a refusal keeps
    QString error;
    EXPECT_EQ(b.Start(c.received, c.start, c.L, c.M, c.Q, c.W, &error), c.ok);
    EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
    if (c.ok) {
      EXPECT_EQ(b.Samples_Total(), c.T);
      EXPECT_EQ(b.Continual_Window_Samples(), c.P);
      EXPECT_EQ(b.State().R, c.start);
      EXPECT_EQ(b.State().U, 0);
      EXPECT_EQ(b.State().Prev_Counter, 0);
      EXPECT_FALSE(b.State().Overflow);
    } else {
      EXPECT_EQ(b.State().L, 10);
      EXPECT_EQ(b.Samples_Total(), 7);
    }
  }
}

TEST(Osc_Ring, BufferLengthAndWords) {
  T_Osc_Buffer b;
  EXPECT_EQ(b.Length(), 10000);
  EXPECT_FALSE(b.Started());
  b.Set_Word(9999, 5);
  EXPECT_EQ(b.Word(9999), 5);
  b.Set_Word(10000, 7);  // outside: nothing
  EXPECT_EQ(b.Word(10000), 0);
  EXPECT_EQ(b.Word(-1), 0);
  b.Set_Length(10000);  // same length: zeroed all the same
  EXPECT_EQ(b.Word(9999), 0);
  b.Set_Length(-3);
  EXPECT_EQ(b.Length(), 0);
  // Reading before a start does nothing.
  Fake_Memory memory;
  b.Read_Samples(10, memory.reader());
  EXPECT_TRUE(memory.reads.empty());
  int64_t o = 0;
  EXPECT_FALSE(b.Next_Sample(o));
  b.Free();
  EXPECT_EQ(b.Length(), 0);
  b.Init();
  EXPECT_EQ(b.Length(), 10000);
  // A new length ends the ring state; a restored state that does not fit the
  // buffer reads and hands out nothing.
  ASSERT_TRUE(b.Start(0, 0, 1000, 0, 50, 10));
  b.Read_Samples(5, memory.reader());
  const T_Osc_Ring_State taken = b.State();
  b.Set_Length(5000);
  EXPECT_FALSE(b.Started());
  memory.reads.clear();
  b.Restore_State(taken);
  b.Read_Samples(9, memory.reader());
  EXPECT_TRUE(memory.reads.empty());
  EXPECT_FALSE(b.Next_Sample(o));
}

// A length past the cap, or words that can not be allocated, are refused with
// the recorder's message, and the buffer keeps its words and ring state.
TEST(Osc_Ring, RefusedLengthHoldsTheBuffer) {
  T_Osc_Buffer b;
  ASSERT_TRUE(b.Set_Length(2000));
  b.Set_Word(1999, 7);
  ASSERT_TRUE(b.Start(0, 0, 1000, 0, 50, 2));
  const struct {
    int64_t words;
    const char* error;
  } refused[] = {
      {T_Osc_Buffer::Max_Words + 1, "Oscilloscope record not usable: a memory of 16777217 words (at most 16777216 allowed)."},
      {int64_t(1) << 40, "Oscilloscope record not usable: a memory of 1099511627776 words (at most 16777216 allowed)."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.words);
    QString error;
    EXPECT_FALSE(b.Set_Length(c.words, &error));
    EXPECT_EQ(error.toStdString(), c.error);
    EXPECT_EQ(b.Length(), 2000);
    EXPECT_EQ(b.Word(1999), 7);
    EXPECT_TRUE(b.Started());
    EXPECT_EQ(b.State().L, 1000);
  }
  // The cap itself is taken.
  EXPECT_TRUE(b.Set_Length(T_Osc_Buffer::Max_Words));
  EXPECT_EQ(b.Length(), T_Osc_Buffer::Max_Words);
  EXPECT_FALSE(b.Started());
}

// With the address space nearly used up, the allocation fails: refused, and
// the buffer is as it was (in a child process, which keeps the limit).
TEST(Osc_Ring, FailedAllocationIsARefusal) {
  if (Address_Space_Sanitized) GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
  EXPECT_EXIT(
      {
        T_Osc_Buffer b;
        b.Set_Word(5, 9);
        QString error;
        const bool limited = Limit_Memory_Growth(16LL << 20);
        const bool taken = b.Set_Length(T_Osc_Buffer::Max_Words, &error);  // 64 MiB
        const bool held = b.Length() == T_Osc_Buffer::Initial_Words && b.Word(5) == 9;
        const bool said =
            error == QStringLiteral("Oscilloscope record not usable: a memory of 16777216 words can not be allocated.");
        std::exit(limited && !taken && held && said ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A drive's memory size: 1 to 65,536 words, what its word memory addresses.
TEST(Osc_Ring, DriveMemorySizeWithinTheWordMemory) {
  const struct {
    int64_t words;
    bool usable;
  } cases[] = {{0, false}, {-1, false}, {int64_t(int32_t(0x80000000)), false}, {1, true}, {10000, true},
               {65536, true}, {65537, false}, {0x04000000, false}, {0x7FFFFFFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    QString error;
    EXPECT_EQ(T_Osc_Buffer::Drive_Memory_Usable(c.words, &error), c.usable);
    EXPECT_EQ(error.toStdString(),
              c.usable ? std::string()
                       : "Oscilloscope record not usable: a memory of " + std::to_string(c.words) +
                             " words (1 to 65536 allowed).");
  }
}

}  // namespace
