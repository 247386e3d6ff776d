// The simulated drive's answer to every command, byte for byte, over real sockets.
#include "Raw_Client.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// A fresh DriveSim and client per test. SetUp fills group 1, where the argument order is value,
// min, max, default (see the "read min/max/default" cases). Calling SetUp again overwrites every
// register it sets.
class Sim_Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.set_register(1, 0, Register::int32(100, -1000, 1000, 5));
    drive.set_register(1, 1, Register::uint32(7, 0, 10, 3));
    drive.set_register(1, 2, Register::float32(1.5f, -2.0f, 2.0f, 0.5f));
    // The false flag makes this register read-only: the "write read-only" case is refused and
    // keeps 0xDEADBEEF.
    drive.set_register(1, 3, Register::raw(0xDEADBEEF, false));
    drive.set_register(1, 4, Register::raw(1));
    // A status set on a register replaces both the read value and the write result with that
    // status.
    drive.set_status(1, 4, St_Malformed);
    // Items 5..9 hold 55..59 and item 10 is absent, so a block read from item 8 stops after two
    // values.
    for (uint8_t i = 5; i < 10; ++i) drive.set_register(1, i, Register::raw(50u + i));
    // The last possible item; a block read of two from it stops at the end of the item range.
    drive.set_register(9, 255, Register::raw(0x255));
  }
  DriveSim drive{1};
  Raw_Client client;
};

// `check` is optional and inspects the drive after the answer has arrived, so any write the case
// made has already been applied.
struct Case {
  const char* name;
  Bytes request;
  Bytes answer;
  std::function<void(DriveSim&)> check;
};

TEST_F(Sim_Protocol, AnswersEveryCommandByteForByte) {
  // Each answer record is command, group, item and status, then the value if any; commands 5, 6
  // and 7 read min, max and default. In "write unsigned compare", 0xFFFFFFFF is compared unsigned
  // against max 10, not taken as -1. In "block read cut by absent", items 8 and 9 are returned and
  // then item 10 is absent, giving count 2. In "mixed records", the block read already sees the 9
  // written earlier in the same datagram, so records run in order.
  const std::vector<Case> cases = {
      {"read", req({read_rec(1, 0)}), cat({H, {1, 1, 0, 0}, le32(100)}), {}},
      {"read min", req({read_rec(1, 0, 5)}), cat({H, {5, 1, 0, 0}, le32(uint32_t(-1000))}), {}},
      {"read max", req({read_rec(1, 0, 6)}), cat({H, {6, 1, 0, 0}, le32(1000)}), {}},
      {"read default", req({read_rec(1, 0, 7)}), cat({H, {7, 1, 0, 0}, le32(5)}), {}},
      {"read float", req({read_rec(1, 2)}), cat({H, {1, 1, 2, 0}, le32(float_bits(1.5f))}), {}},
      {"read absent", req({read_rec(1, 200)}), cat({H, {1, 1, 200, St_Absent}}), {}},
      {"min of absent", req({read_rec(1, 200, 5)}), cat({H, {5, 1, 200, St_Absent}}), {}},
      {"read with status", req({read_rec(1, 4)}), cat({H, {1, 1, 4, St_Malformed}}), {}},
      {"read item 255", req({read_rec(9, 255)}), cat({H, {1, 9, 255, 0}, le32(0x255)}), {}},
      {"write", req({write_rec(1, 0, uint32_t(-200))}), cat({H, {2, 1, 0, 0}}),
       [](DriveSim& d) { EXPECT_EQ(d.value(1, 0), uint32_t(-200)); }},
      {"write at minimum", req({write_rec(1, 0, uint32_t(-1000))}), cat({H, {2, 1, 0, 0}}), {}},
      {"write below minimum", req({write_rec(1, 0, uint32_t(-1001))}), cat({H, {2, 1, 0, St_Write_Refused}}),
       [](DriveSim& d) { EXPECT_EQ(d.value(1, 0), 100u); }},
      {"write unsigned compare", req({write_rec(1, 1, 0xFFFFFFFF)}), cat({H, {2, 1, 1, St_Write_Refused}}), {}},
      {"write float over", req({write_rec(1, 2, float_bits(2.5f))}), cat({H, {2, 1, 2, St_Write_Refused}}), {}},
      {"write float ok", req({write_rec(1, 2, float_bits(-2.0f))}), cat({H, {2, 1, 2, 0}}),
       [](DriveSim& d) { EXPECT_EQ(d.value(1, 2), float_bits(-2.0f)); }},
      {"write read-only", req({write_rec(1, 3, 1)}), cat({H, {2, 1, 3, St_Write_Refused}}),
       [](DriveSim& d) { EXPECT_EQ(d.value(1, 3), 0xDEADBEEFu); }},
      {"write absent", req({write_rec(1, 200, 1)}), cat({H, {2, 1, 200, St_Write_Absent}}), {}},
      {"write with status", req({write_rec(1, 4, 2)}), cat({H, {2, 1, 4, St_Malformed}}), {}},
      {"block read", req({{3, 1, 5, 3}}), cat({H, {3, 1, 5, 0, 3}, le32(55), le32(56), le32(57)}), {}},
      {"block read cut by absent", req({{3, 1, 8, 4}}), cat({H, {3, 1, 8, St_Absent, 2}, le32(58), le32(59)}), {}},
      {"block read past item 255", req({{3, 9, 255, 2}}), cat({H, {3, 9, 255, St_Absent, 1}, le32(0x255)}), {}},
      {"block write", req({cat({{4, 1, 5, 2}, le32(1), le32(2)})}), cat({H, {4, 1, 5, 0, 2}}),
       [](DriveSim& d) {
         // Block write records carry command, group, start item and count, then count
         // little-endian values; the answer repeats the first four and adds a status and how many
         // were written.
         EXPECT_EQ(d.value(1, 5), 1u);
         EXPECT_EQ(d.value(1, 6), 2u);
       }},
      {"block write cut by read-only", req({cat({{4, 1, 2, 2}, le32(float_bits(1.0f)), le32(9)})}),
       cat({H, {4, 1, 2, St_Write_Refused, 1}}),
       [](DriveSim& d) { EXPECT_EQ(d.value(1, 2), float_bits(1.0f)); }},
      {"mixed records", req({read_rec(1, 1), write_rec(1, 1, 9), {3, 1, 0, 2}, read_rec(1, 200), read_rec(1, 1, 7)}),
       cat({H, {1, 1, 1, 0}, le32(7), {2, 1, 1, 0}, {3, 1, 0, 0, 2}, le32(100), le32(9), {1, 1, 200, 1},
            {7, 1, 1, 0}, le32(3)}),
       {}},
      {"header only", req({}), H, {}},
      {"detection register", req({read_rec(0, 12)}), cat({H, {1, 0, 12, 0, 127, 0, 0, 1}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-running SetUp undoes the previous case's writes and status changes.
    SetUp();
    auto a = client.exchange(drive.address(), c.request);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, c.answer);
    if (c.check) c.check(drive);
  }
}

// Values that move: a step after every read, or a step per tick of the
// virtual clock however often they are read.
TEST_F(Sim_Protocol, MovingValues) {
  // amplitude and period only matter for Sine. tick_ms 0 makes a step per read, as in "counter per
  // read", where 500 ms of clock still move the value by just one.
  auto moving = [](Motion::Kind kind, double step, int tick_ms, int32_t min, int32_t max) {
    Register r = Register::int32(0, min, max, 0);
    r.motion.kind = kind;
    r.motion.step = step;
    r.motion.amplitude = 100;
    r.motion.period = 4;
    r.motion.tick_ms = tick_ms;
    return r;
  };
  struct Case {
    const char* name;
    Register reg;
    std::vector<std::pair<int, int32_t>> reads;  // clock advanced by, then the value read
  } cases[] = {
      {"counter per read", moving(Motion::Counter, 1, 0, 0, 2), {{0, 0}, {0, 1}, {0, 2}, {0, 0}, {500, 1}}},
      {"counter on the clock", moving(Motion::Counter, 1, 100, -10, 10),
       {{0, 0}, {0, 0}, {99, 0}, {1, 1}, {250, 3}, {0, 3}, {50, 4}}},
      {"ramp on the clock", moving(Motion::Ramp, 2, 10, 0, 3), {{0, 0}, {10, 2}, {10, 3}, {10, 1}, {10, 0}, {10, 2}}},
      {"sine on the clock", moving(Motion::Sine, 0, 10, -100, 100), {{5, 0}, {10, 100}, {10, 0}, {10, -100}, {20, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.set_register(2, 0, c.reg);
    for (size_t n = 0; n < c.reads.size(); ++n) {
      auto [advance, want] = c.reads[n];
      drive.advance_clock(advance);
      auto a = client.exchange(drive.address(), req({read_rec(2, 0)}));
      ASSERT_TRUE(a);
      EXPECT_EQ(*a, cat({H, {1, 2, 0, 0}, le32(uint32_t(want))})) << "read " << n;
      // Limits and default never move the value.
      client.exchange(drive.address(), req({read_rec(2, 0, Cmd_Read_Min), read_rec(2, 0, Cmd_Read_Default)}));
    }
  }
}

TEST_F(Sim_Protocol, WordMemory) {
  // The word memory has 16-bit addresses: two words written at 65535 land in 65535 and 0. Requests
  // give the address as two bytes, low byte first, so 0xE8,0x03 is 1000 and 0x34,0x12 is 0x1234.
  drive.write_words(100, {11, 22, 33});
  drive.write_words(65535, {0xAAAA, 0xBBBB});  // wraps to word 0
  struct M {
    const char* name;
    Bytes request, answer;
  } cases[] = {
      {"read", req({{11, 100, 0, 3}}), cat({H, {11, 100, 0, 0, 3}, le32(11), le32(22), le32(33)})},
      {"read wraps", req({{11, 0xFF, 0xFF, 2}}), cat({H, {11, 0xFF, 0xFF, 0, 2}, le32(0xAAAA), le32(0xBBBB)})},
      {"write", req({cat({{20, 0x34, 0x12, 2}, le32(7), le32(8)})}), cat({H, {20, 0x34, 0x12, 0, 2}})},
  };
  for (const M& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.exchange(drive.address(), c.request), c.answer);
  }
  EXPECT_EQ(drive.read_words(0x1234, 2), (std::vector<uint32_t>{7, 8}));

  // A full 255-word chunk.
  std::vector<uint32_t> w(255);
  for (uint32_t j = 0; j < 255; ++j) w[j] = j * 3 + 1;
  drive.write_words(1000, w);
  auto a = client.exchange(drive.address(), req({{11, 0xE8, 0x03, 255}}));
  ASSERT_TRUE(a);
  // 2 header bytes, then command, two address bytes, status and count, then 255 words of 4 bytes.
  ASSERT_EQ(a->size(), 2u + 5 + 4 * 255);
  EXPECT_EQ(Bytes(a->begin() + 7, a->begin() + 11), le32(1));
  // The last word is j = 254: 254 * 3 + 1 = 763.
  EXPECT_EQ(Bytes(a->end() - 4, a->end()), le32(254 * 3 + 1));
}

// A PLC write record is command 30, a four-byte address, a two-byte length, a zero byte, then the
// data. The answer gives the address, a status and the length. 0x3FFFFC00 + 1024 = 0x40000000, so
// this write ends exactly at the end of the space.
TEST_F(Sim_Protocol, PlcMemory) {
  Bytes data(1024);
  for (size_t j = 0; j < data.size(); ++j) data[j] = uint8_t(j * 7);
  const uint32_t addr = 0x3FFFFC00;  // the last KiB of the address space
  auto a = client.exchange(drive.address(), req({cat({{30}, le32(addr), le16(1024), {0}, data})}));
  EXPECT_EQ(a, cat({H, {30}, le32(addr), {0}, le16(1024)}));
  EXPECT_EQ(drive.read_plc(addr, 1024), data);

  a = client.exchange(drive.address(), req({cat({{31}, le32(addr + 1000), le16(24)})}));
  EXPECT_EQ(a, cat({H, {31}, le32(addr + 1000), {0}, le16(24), Bytes(data.begin() + 1000, data.end())}));

  // Untouched memory reads 0; past the end of the 1 GiB space: status and zeros.
  a = client.exchange(drive.address(), req({cat({{31}, le32(5), le16(3)})}));
  EXPECT_EQ(a, cat({H, {31}, le32(5), {0}, le16(3), {0, 0, 0}}));
  a = client.exchange(drive.address(), req({cat({{31}, le32(0x3FFFFFFF), le16(2)})}));
  // A read that crosses the end still returns the asked length, but as zeros with St_Out_Of_Range.
  EXPECT_EQ(a, cat({H, {31}, le32(0x3FFFFFFF), {St_Out_Of_Range}, le16(2), {0, 0}}));
  a = client.exchange(drive.address(), req({cat({{30}, le32(0x3FFFFFFF), le16(2), {0}, {1, 2}})}));
  EXPECT_EQ(a, cat({H, {30}, le32(0x3FFFFFFF), {St_Out_Of_Range}, le16(2)}));
  // The refused write left the last byte as the first upload set it.
  EXPECT_EQ(drive.read_plc(0x3FFFFFFF, 1), Bytes{data[1023]});
}

TEST_F(Sim_Protocol, MessageRingAndCounter) {
  // m0 is what a one-byte message "A" is expected to look like, padded with zeros (the clock is
  // still 0).
  Bytes m0(256, 0), m255(256, 0);
  m0[0] = 'A';
  m255[0] = 'Z';
  m255[255] = 'z';
  drive.set_message_block(255, m255);
  // Pushes go to block counter % 256, so the 256th push overwrites block 255 and the 257th
  // overwrites block 0. Block 255 is therefore set again below.
  for (int k = 0; k < 257; ++k) drive.push_message({uint8_t('A')});  // wraps: block 0 holds the last
  EXPECT_EQ(drive.message_counter(), 257u);
  EXPECT_EQ(client.exchange(drive.address(), req({read_rec(Message_Counter_Group, Message_Counter_Item)})),
            cat({H, {1, 24, 5, 0}, le32(257)}));
  drive.set_message_block(255, m255);
  // A read of two blocks from 255 wraps around to block 0.
  auto a = client.exchange(drive.address(), req({{41, 255, 2}}));
  EXPECT_EQ(a, cat({H, {41, 255, 2, 0}, m255, m0}));
  a = client.exchange(drive.address(), req({{41, 0, 4}}));
  ASSERT_TRUE(a);
  // Header, then command, first, count and status, then four blocks of 256 bytes.
  EXPECT_EQ(a->size(), 2u + 4 + 4 * 256);
}

TEST_F(Sim_Protocol, DebugEchoAndSetAnswer) {
  Bytes data(1495);
  for (size_t j = 0; j < data.size(); ++j) data[j] = uint8_t(j);
  auto a = client.exchange(drive.address(), req({cat({{51}, le16(1495), {0}, data})}));
  ASSERT_TRUE(a);
  // 2 header + command + 2 length bytes + zero byte + 1495 data = 1501.
  EXPECT_EQ(a->size(), 1501u);
  EXPECT_EQ(*a, cat({H, {51}, le16(1495), {0}, data}));
  drive.set_debug_answer(Bytes{'o', 'k'});
  // Once an answer is set, the echo is replaced: the drive returns the set bytes with their own
  // length, whatever was sent.
  EXPECT_EQ(client.exchange(drive.address(), req({cat({{51}, le16(1), {0}, {'x'}})})),
            cat({H, {51}, le16(2), {0}, {'o', 'k'}}));
}

TEST_F(Sim_Protocol, MalformedRequestsAreIgnored) {
  const Bytes marker = req({read_rec(1, 0)});
  const Bytes bad[] = {
      {},                                   // 0 bytes
      {0x52},                               // 1 byte
      {0x4B, 0x52, 1, 1, 0},                // wrong header
      req({{1, 1}}),                        // record cut off
      req({{99, 1, 0}}),                    // unknown command
      req({cat({{4, 1, 5, 2}, le32(1)})}),  // block write short of values
      req({cat({{30}, le32(0), le16(4), {0}, {1, 2}})}),  // PLC write short of data
  };
  // The bad datagram is sent without waiting. If the drive answered it, that answer would arrive
  // before the marker's and the comparison would fail. Two received and one sent show the bad
  // datagram reached the drive and went unanswered; clear_log sets both counts back for each case.
  for (const Bytes& b : bad) {
    drive.clear_log();
    client.send(drive.address(), b);
    auto a = client.exchange(drive.address(), marker);  // the first answer is the marker's
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, cat({{0x52, 0x4B, 1, 1, 0, 0}, le32(100)}));
    EXPECT_EQ(drive.received_count(), 2u);
    EXPECT_EQ(drive.sent_count(), 1u);
  }
}

TEST_F(Sim_Protocol, UnknownRegistersPresentWhenAsked) {
  // With this switch an undefined register takes a write, reads it back, and answers 0xFFFFFFFF as
  // its max.
  drive.set_unknown_registers_present(true);
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(7, 7, 42), read_rec(7, 7), read_rec(7, 8, 6)})),
            cat({{0x52, 0x4B, 2, 7, 7, 0, 1, 7, 7, 0}, le32(42), {6, 7, 8, 0}, le32(0xFFFFFFFF)}));
}

TEST_F(Sim_Protocol, ValuesThatMoveBetweenPolls) {
  // With no tick set, each poll moves a value by one step. The ramp bounces 0..3..0, and the
  // counter wraps from its max 10 to its min 0.
  Register ramp = Register::int32(0, 0, 3, 0);
  ramp.motion.kind = Motion::Ramp;
  drive.set_register(2, 0, ramp);
  Register counter = Register::uint32(9, 0, 10, 0);
  counter.motion.kind = Motion::Counter;
  drive.set_register(2, 1, counter);
  Register sine = Register::float32(0, -5, 5, 0);
  sine.motion = Motion{Motion::Sine, 0, 5.0, 0.0, 4.0};
  drive.set_register(2, 2, sine);

  std::vector<int32_t> r, c;
  std::vector<float> s;
  for (int k = 0; k < 7; ++k) {
    auto a = client.exchange(drive.address(), req({read_rec(2, 0), read_rec(2, 1), read_rec(2, 2)}));
    // 2 header bytes + three records of 4 bytes plus a value = 26; the values start at offsets 6,
    // 14 and 22. Only the low two bytes of the ramp and counter are decoded, which is enough for
    // values up to 10.
    ASSERT_TRUE(a && a->size() == 26u);
    r.push_back(int32_t((*a)[6] | (*a)[7] << 8));
    c.push_back(int32_t((*a)[14] | (*a)[15] << 8));
    s.push_back(bits_float(get_le32(*a, 22)));
  }
  EXPECT_EQ(r, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0}));
  EXPECT_EQ(c, (std::vector<int32_t>{9, 10, 0, 1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(s[1], 5.0f);
  EXPECT_NEAR(s[2], 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(s[3], -5.0f);
}

TEST_F(Sim_Protocol, WriteHookSeesAcceptedWrites) {
  // `seen` is shared between the hook and the test body, so both sides take the lock.
  std::mutex m;
  std::vector<std::pair<int, uint32_t>> seen;
  drive.set_write_hook([&](DriveSim& d, uint8_t g, uint8_t i, uint32_t v) {
    std::lock_guard lk(m);
    seen.push_back({g * 256 + i, v});
    d.set_value(1, 1, 0);  // the control API may be used from the hook
  });
  // 5000 is above the max of 1000, so that write is refused and never reaches the hook. Keys are
  // group * 256 + item: (1,0) is 256 and (1,1) is 257.
  client.exchange(drive.address(), req({write_rec(1, 0, 3), write_rec(1, 0, 5000), write_rec(1, 1, 2)}));
  std::lock_guard lk(m);
  EXPECT_EQ(seen, (std::vector<std::pair<int, uint32_t>>{{256, 3}, {257, 2}}));
  // The hook's own set_value after the write of 2 is what is left, so the hook runs after the
  // write is stored.
  EXPECT_EQ(drive.value(1, 1), 0u);
}

TEST_F(Sim_Protocol, RegistersOfSixtyFourBits) {
  // A 64-bit register covers two items: (3,255) answers the low word and the next item, wrapping
  // to (3,0), answers the high word. The default 42 therefore reads 0 from the high item.
  drive.set_register64(3, 255, 0x1122334455667788ull, 0, ~0ull, 42);
  EXPECT_EQ(drive.value64(3, 255), 0x1122334455667788ull);
  EXPECT_EQ(client.exchange(drive.address(), req({read_rec(3, 255), read_rec(3, 0), read_rec(3, 0, 7)})),
            cat({{0x52, 0x4B, 1, 3, 255, 0}, le32(0x55667788), {1, 3, 0, 0}, le32(0x11223344), {7, 3, 0, 0},
                 le32(0)}));
}

TEST_F(Sim_Protocol, VirtualClock) {
  // The virtual clock starts at 0 and moves only through advance_clock.
  EXPECT_EQ(drive.clock_ms(), 0);
  drive.advance_clock(250);
  drive.advance_clock(50);
  EXPECT_EQ(drive.clock_ms(), 300);
}

}  // namespace
