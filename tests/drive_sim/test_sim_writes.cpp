// The simulated drive's fourth stage: the statuses it answers to register
// writes, the write log with its datagram boundaries, limits that both axes
// of a parameter share (and the switch that makes one parameter differ), and
// the status registers that tests set, with the drive's answer to its
// control words.
#include "Raw_Client.h"
#include "Sim_Profile.h"
#include "Sim_Status_Registers.h"
#include "Sim_Test_Files.h"
#include "Sim_Write_Log.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// Command 4, group, start item, count (cut to a byte), then each value as four little-endian
// bytes.
Bytes block_write_rec(uint8_t g, uint8_t i, std::initializer_list<uint32_t> values) {
  Bytes b{4, g, i, uint8_t(values.size())};
  for (uint32_t v : values) {
    Bytes le = le32(v);
    b.insert(b.end(), le.begin(), le.end());
  }
  return b;
}

// ---------------------------------------------------------------- write statuses

TEST(Sim_Writes, EachRefusalHasItsStatus) {
  DriveSim drive(1);
  drive.set_register(1, 0, Register::int32(0, -100, 100, 0));
  drive.set_register(1, 1, Register::uint32(5, 0, 1000, 0));
  drive.set_register(1, 2, Register::float32(1.0f, -2.0f, 2.0f, 0.0f));
  drive.set_register(1, 3, Register::int32(7, 0, 100, 0, false));
  // A value list on top of the range: only 1, 3 and 9 are taken, and only within 1..9.
  Register list = Register::int32(1, 1, 9, 1);
  list.allowed = {1, 3, 9};
  drive.set_register(1, 4, list);
  const uint32_t nan = float_bits(std::numeric_limits<float>::quiet_NaN());
  Raw_Client client;

  struct Case {
    const char* name;
    Bytes record;
    uint8_t status;
    Addr reg;
    uint32_t after;  // the register's value afterwards
  } cases[] = {
      {"in range", write_rec(1, 0, uint32_t(-100)), St_OK, {1, 0}, uint32_t(-100)},
      {"above the maximum", write_rec(1, 0, 101), 3, {1, 0}, uint32_t(-100)},
      {"below the minimum", write_rec(1, 0, uint32_t(-101)), 3, {1, 0}, uint32_t(-100)},
      {"unsigned above", write_rec(1, 1, 0xFFFFFFFFu), 3, {1, 1}, 5},
      {"float above", write_rec(1, 2, float_bits(2.5f)), 3, {1, 2}, float_bits(1.0f)},
      {"float NaN", write_rec(1, 2, nan), 4, {1, 2}, float_bits(1.0f)},
      {"read-only", write_rec(1, 3, 8), 3, {1, 3}, 7},
      {"absent", write_rec(1, 200, 1), 2, {1, 200}, 0},
      {"not in the value list", write_rec(1, 4, 5), 4, {1, 4}, 1},
      {"in the value list", write_rec(1, 4, 9), St_OK, {1, 4}, 9},
      {"out of range before the list", write_rec(1, 4, 10), 3, {1, 4}, 9},
  };
  // The cases run on one drive in order, so each `after` is what earlier cases left. Status 3
  // marks out-of-range and read-only writes, 4 marks NaN and values missing from the list, and 2
  // marks an absent register. For 10 on the list register, the range is checked first, so the
  // answer is 3 and not 4. value_or(0) stands for an absent register.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = client.exchange(drive.address(), req({c.record}));
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, cat({H, {2, c.record[1], c.record[2], c.status}}));
    EXPECT_EQ(drive.value(c.reg.first, c.reg.second).value_or(0), c.after);
  }
  // A block write stops at the first refusal and says how far it got.
  auto a = client.exchange(drive.address(), req({block_write_rec(1, 0, {5, 6, 7, 8, 9})}));
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, cat({H, {4, 1, 0, 3, 3}}));  // (1, 3) is read-only
  EXPECT_EQ(drive.value(1, 2), 7u);
  a = client.exchange(drive.address(), req({block_write_rec(9, 255, {1, 2})}));
  ASSERT_TRUE(a);
  // Item 255 of group 9 is absent on this drive, so nothing is written and the count is 0.
  EXPECT_EQ(*a, cat({H, {4, 9, 255, 2, 0}}));
}

// ---------------------------------------------------------------- write log

TEST(Sim_Writes, TheWriteLogKeepsDatagramBoundaries) {
  DriveSim drive(1);
  for (uint8_t i = 0; i < 8; ++i) drive.set_register(1, i, Register::int32(0, 0, 100, 0));
  drive.set_register(1, 8, Register::int32(0, 0, 100, 0, false));
  Raw_Client client;
  const Bytes first = req({write_rec(1, 0, 10), read_rec(1, 1), write_rec(1, 2, 200), write_rec(1, 8, 1)});
  const Bytes reads = req({read_rec(1, 0), read_rec(1, 2)});
  const Bytes second = req({block_write_rec(1, 3, {1, 2, 3}), write_rec(7, 7, 1)});
  for (const Bytes& q : {first, reads, second}) ASSERT_TRUE(client.exchange(drive.address(), q));

  // Only datagrams with a write are logged. Each entry keeps its record count and request size,
  // and refused writes are logged as well, with done 0.
  const std::vector<Write_Datagram> log = drive.write_log();
  ASSERT_EQ(log.size(), 2u);  // the datagram of reads left none
  EXPECT_EQ(log[0].records, 4u);
  EXPECT_EQ(log[0].request_bytes, first.size());
  ASSERT_EQ(log[0].writes.size(), 3u);
  struct Expected {
    uint8_t command, group, item, status, done;
    std::vector<uint32_t> values;
  } expected[] = {{2, 1, 0, 0, 1, {10}}, {2, 1, 2, 3, 0, {200}}, {2, 1, 8, 3, 0, {1}}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Write_Record& w = log[0].writes[k];
    EXPECT_EQ(w.command, expected[k].command);
    EXPECT_EQ(w.group, expected[k].group);
    EXPECT_EQ(w.item, expected[k].item);
    EXPECT_EQ(w.status, expected[k].status);
    EXPECT_EQ(w.done, expected[k].done);
    EXPECT_EQ(w.values, expected[k].values);
  }
  ASSERT_EQ(log[1].writes.size(), 2u);
  EXPECT_EQ(log[1].writes[0].values, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(log[1].writes[0].done, 3);
  EXPECT_EQ(log[1].writes[1].status, 2);

  drive.clear_write_log();
  EXPECT_TRUE(drive.write_log().empty());
  // With a limit of 1, only the newest datagram stays: the write of k = 2.
  drive.set_log_limit(1);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(client.exchange(drive.address(), req({write_rec(1, 0, uint32_t(k))})));
  ASSERT_EQ(drive.write_log().size(), 1u);
  EXPECT_EQ(drive.write_log()[0].writes[0].values[0], 2u);
}

// writes_of rebuilds a log entry from a request and its answer. A write with no answer record gets
// status 255, and a request whose write record lacks its value gives no entry at all.
TEST(Sim_Writes, WritesOfReadsRequestAndAnswerAsTheyCame) {
  struct Case {
    const char* name;
    Bytes request, answer;
    size_t writes;           // 0: no entry
    uint8_t last_status;
  } cases[] = {
      {"reads only", req({read_rec(1, 1)}), cat({H, {1, 1, 1, 0}, le32(5)}), 0, 0},
      {"memory request", req({{11, 0, 0, 1}}), cat({H, {11, 0, 0, 0, 1}, le32(0)}), 0, 0},
      {"a failed read before the write", req({read_rec(1, 1), write_rec(1, 2, 3)}),
       cat({H, {1, 1, 1, 1}, {2, 1, 2, 0}}), 1, 0},
      {"answer cut short", req({write_rec(1, 2, 3), write_rec(1, 3, 4)}), cat({H, {2, 1, 2, 0}}), 2, 255},
      {"no answer", req({write_rec(1, 2, 3)}), Bytes{}, 1, 255},
      {"request cut short", cat({H, {2, 1, 2, 0}}), Bytes{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = writes_of(c.request, c.answer);
    ASSERT_EQ(w.has_value(), c.writes > 0);
    if (!w) continue;
    ASSERT_EQ(w->writes.size(), c.writes);
    EXPECT_EQ(w->writes.back().status, c.last_status);
  }
}

// ---------------------------------------------------------------- limits per axis

TEST(Sim_Writes, BothAxesOfAParameterShareTheirLimits) {
  Sim_Profile profile;
  std::string error;
  // Each non-common parameter has one address per axis, and a 64-bit type covers two items. Groups
  // 19 and 20 hold status registers, so their limits are not compared.
  ASSERT_TRUE(profile.load(shipped_file(), &error)) << error;
  DriveSim drive(1);
  ASSERT_TRUE(drive.load_definitions(shipped_file(), false, &error)) << error;
  int per_axis = 0;
  for (const Sim_Param& p : profile.params()) {
    if (p.common) continue;
    SCOPED_TRACE(p.name);
    const int rows = Sim_Profile::is_64bit_type(p.type) ? 2 : 1;
    for (int j = 0; j < rows; ++j) {
      auto r0 = drive.get_register(p.group[0], uint8_t(p.item[0] + j));
      auto r1 = drive.get_register(p.group[1], uint8_t(p.item[1] + j));
      ASSERT_TRUE(r0 && r1);
      if (p.group[0] == 19 || p.group[0] == 20) continue;  // the drive's own status registers
      EXPECT_EQ(r0->min, r1->min);
      EXPECT_EQ(r0->max, r1->max);
      if (rows == 1) {  // each axis's value lies inside the shared limits
        EXPECT_TRUE(r1->in_range(r0->value));
        EXPECT_TRUE(r0->in_range(r1->value));
      }
    }
    ++per_axis;
  }
  EXPECT_GT(per_axis, 50);
}

TEST(Sim_Writes, OneParametersLimitsDifferPerAxisOnRequest) {
  Sim_Profile profile;
  std::string error;
  ASSERT_TRUE(profile.load(shipped_file(), &error)) << error;
  struct Named {
    std::string name;
    bool accepted;
  } names[] = {{"Pole pairs", true}, {"No such parameter", false}};
  for (const Named& n : names) {
    DriveSim::Definition_Options options;
    // Only the named parameter may get different limits per axis. An unknown name makes the load
    // fail with an error that names it.
    options.differing_limits = n.name;
    DriveSim drive(1);
    EXPECT_EQ(drive.load_definitions(shipped_file(), options, &error), n.accepted) << n.name;
    if (!n.accepted) {
      EXPECT_NE(error.find(n.name), std::string::npos) << error;
      continue;
    }
    int differing = 0;
    for (const Sim_Param& p : profile.params()) {
      if (p.common || Sim_Profile::is_64bit_type(p.type) || p.group[0] == 19 || p.group[0] == 20) continue;
      auto r0 = drive.get_register(p.group[0], p.item[0]);
      auto r1 = drive.get_register(p.group[1], p.item[1]);
      ASSERT_TRUE(r0 && r1) << p.name;
      if (r0->min == r1->min && r0->max == r1->max) continue;
      ++differing;
      EXPECT_EQ(p.name, n.name);
      // The second axis's limits leave out the first axis's value but hold its own.
      EXPECT_FALSE(r1->in_range(r0->value));
      EXPECT_TRUE(r1->in_range(r1->value));
      EXPECT_TRUE(r0->in_range(r0->value));
    }
    EXPECT_EQ(differing, 1);
  }
  // A common parameter or one of another type can not differ.
  for (const Sim_Param& p : profile.params()) {
    if (!p.common && (p.type == 0 || p.type == 5 || p.type == 6)) continue;
    EXPECT_FALSE(Sim_Profile(profile).set_differing_limits(p.name, &error)) << p.name;
    break;
  }
}

// ---------------------------------------------------------------- status registers

TEST(Sim_Writes, StatusRegistersAreSetAndStay) {
  DriveSim drive(1);
  std::string error;
  ASSERT_TRUE(drive.load_definitions(shipped_file(), false, &error)) << error;
  Raw_Client client;
  std::array<uint32_t, 8> details{};
  // Traced: error bit 5 gives word 5 / 4 = 1 and byte 5 % 4 = 1, so bit 1 * 8 + 2 = 10. Error bit
  // 31 gives word 7, byte 3, bit 3 * 8 + 7 = 31.
  set_error_detail(details, 5, 2);   // detail word 1 (error bits 4-7), byte 1, bit 2
  set_error_detail(details, 31, 7);  // detail word 7, byte 3, bit 7
  EXPECT_EQ(details[1], 1u << 10);
  EXPECT_EQ(details[7], 1u << 31);

  set_errors(drive, 1, 1u << 5 | 1u << 31, details);
  set_operating_mode(drive, 0, 7);
  set_current(drive, 1, -1234);
  set_speed(drive, 0, 3000);
  set_position(drive, 1, -(int64_t(5) << 32) + 7);
  set_digital_inputs(drive, 0, 0b1010);
  set_digital_outputs(drive, 1, 0b101);
  set_analog_input(drive, 0, -250);
  set_sw_enable(drive, 0, true);

  struct Case {
    Addr reg;
    uint32_t value;
  } cases[] = {{{20, 38}, 1u << 5 | 1u << 31}, {{20, 77}, 1u << 10}, {{20, 83}, 1u << 31}, {{20, 76}, 0},
               {{20, 37}, Status_Reg::HW_Enable},  // fault: bit 4 clear
               {{19, 37}, Status_Reg::HW_Enable | Status_Reg::SW_Enable | Status_Reg::No_Fault},
               {{3, 3}, 7}, {{20, 6}, uint32_t(-1234)}, {{19, 18}, 3000}, {{20, 16}, 7},
               {{20, 17}, uint32_t(-5)}, {{19, 48}, 0b1010}, {{20, 60}, 0b101}, {{19, 40}, uint32_t(-250)}};
  // Three rounds of reads must return the same values, so values set this way no longer move.
  for (int round = 0; round < 3; ++round)  // values that moved by themselves stand still now
    for (const Case& c : cases) {
      const Answer a = read_one(client, drive, c.reg);
      EXPECT_EQ(a.status, St_OK);
      EXPECT_EQ(a.value, c.value) << int(c.reg.first) << "," << int(c.reg.second);
    }
  // The program still can not write what the drive reports.
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(20, 38, 0)})), cat({H, {2, 20, 38, 3}}));
}

TEST(Sim_Writes, ControlWordsEnableDisableAndResetErrors) {
  DriveSim drive(1);
  std::string error;
  ASSERT_TRUE(drive.load_definitions(shipped_file(), false, &error)) << error;
  // After attach_drive_control, a write to item 0 of group 17 + axis acts as that axis's control
  // word.
  attach_drive_control(drive);
  Raw_Client client;
  auto control = [&](int axis, uint32_t value) {
    auto a = client.exchange(drive.address(), req({write_rec(uint8_t(17 + axis), 0, value)}));
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[5], St_OK);
  };
  std::array<uint32_t, 8> details{};
  set_error_detail(details, 2, 1);
  set_errors(drive, 1, 1u << 2, details);

  struct Step {
    const char* name;
    std::function<void()> act;
    uint32_t state[2];
    uint32_t error_word_2;
  } steps[] = {
      {"enable axis 1", [&] { control(0, 1); }, {0x16, 0x02}, 4},
      {"disable axis 1", [&] { control(0, 0); }, {0x12, 0x02}, 4},
      {"reset axis 2", [&] { control(1, 8); }, {0x12, 0x12}, 0},
      {"enable axis 2", [&] { control(1, 1); }, {0x12, 0x16}, 0},
      {"hardware enable off", [&] { set_hw_enable(drive, false); }, {0x10, 0x10}, 0},
      {"no enable without hardware", [&] { control(0, 1); }, {0x10, 0x10}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(read_one(client, drive, {19, 37}).value, s.state[0]);
    EXPECT_EQ(read_one(client, drive, {20, 37}).value, s.state[1]);
    EXPECT_EQ(read_one(client, drive, {20, 38}).value, s.error_word_2);
    EXPECT_EQ(state_word(drive, 1), s.state[1]);
  }
  // The reset also cleared axis 1's detail word 0.
  EXPECT_EQ(read_one(client, drive, {20, 76}).value, 0u);
}

}  // namespace
