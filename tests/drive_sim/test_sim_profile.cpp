// A drive built from a parameter-definition file: every parameter's register
// with its limits, the fixed and identification registers, the one-axis variant.
#include "Raw_Client.h"
#include "Sim_Motion.h"
#include "Sim_Profile.h"
#include "Sim_Test_Files.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// Reads every address with one command and expects the same status of each.
void expect_status(Raw_Client& client, const DriveSim& drive, const std::vector<Addr>& addrs, uint8_t cmd,
                   uint8_t status) {
  // read_all answers the addresses in one pass with the given command, and the loop pairs r[k]
  // with addrs[k], so a wrong status is reported with its (group, item).
  auto r = read_all(client, drive, addrs, cmd);
  for (size_t k = 0; k < r.size(); ++k)
    EXPECT_EQ(r[k].status, status) << int(addrs[k].first) << "," << int(addrs[k].second);
}

// The registers of every parameter on each axis the drive should have.
std::vector<Addr> parameter_addresses(const Sim_Profile& p, bool one_axis) {
  // A set drops duplicates and sorts, so a register that several parameters share is read once and
  // the result comes out in (group, item) order.
  std::set<Addr> s;
  for (const Sim_Param& q : p.params()) {
    for (int a = 0; a < 2; ++a) {
      // A common parameter has one register for both axes, and the one-axis drive is expected to
      // answer only the first axis, so axis 1 is skipped in both cases.
      if (a == 1 && (q.common || one_axis)) continue;
      s.insert({q.group[a], q.item[a]});
      // A 64-bit type also takes the next item for its second half. The uint8_t cast wraps, so
      // item 255 gives item 0 of the same group (255 + 1 = 256 becomes 0), which the read of
      // (11,0) and (12,0) below relies on.
      if (Sim_Profile::is_64bit_type(q.type)) s.insert({q.group[a], uint8_t(q.item[a] + 1)});
    }
  }
  return {s.begin(), s.end()};
}

// Second-axis registers that no first axis or common parameter shares.
std::vector<Addr> second_axis_only(const Sim_Profile& p) {
  // `first` collects every register that the first axis or a common parameter uses; `second`
  // collects those of the second axis alone.
  std::set<Addr> first, second;
  for (const Sim_Param& q : p.params()) {
    int n = Sim_Profile::is_64bit_type(q.type) ? 2 : 1;
    for (int j = 0; j < n; ++j) {
      first.insert({q.group[0], uint8_t(q.item[0] + j)});
      (q.common ? first : second).insert({q.group[1], uint8_t(q.item[1] + j)});
    }
  }
  // Fixed registers marked axis 1 belong to the second axis; all others count as first-axis.
  for (const auto& f : Sim_Profile::fixed_registers()) (f.axis == 1 ? second : first).insert({f.group, f.item});
  // The identification registers are sorted the same way, using the defaults that Identity builds
  // for drive 1.
  for (const auto& f : Identity::defaults(1).registers()) (f.axis == 1 ? second : first).insert({f.group, f.item});
  std::vector<Addr> out;
  // This is a set difference: an address that also appears in `first` stays answered on the
  // one-axis drive, so it is left out.
  for (const Addr& a : second)
    if (!first.count(a)) out.push_back(a);
  return out;
}

// The indices and values below follow the contents of own_file(); reordering that file means
// changing these expectations.
TEST(Sim_Profile_File, ReadsWhatTheDriveNeeds) {
  Sim_Profile p;
  std::string err;
  ASSERT_TRUE(p.load(own_file(), &err)) << err;
  const auto& ps = p.params();
  ASSERT_EQ(ps.size(), 22u);
  EXPECT_EQ(ps[3].name, "Gain");
  // `line` is the number of the line in the file where the parameter was read.
  EXPECT_EQ(ps[3].line, 8);
  EXPECT_FALSE(ps[3].common);
  EXPECT_EQ(ps[3].group[1], 10);
  EXPECT_EQ(ps[7].group[0], 32);  // "$20"
  const Sim_Param& mode = ps[15];
  ASSERT_EQ(mode.type, 12);
  ASSERT_EQ(mode.list.size(), 4u);
  // List entries are (value, text) pairs; the text keeps its leading space, and an entry's text
  // may be empty.
  EXPECT_EQ(mode.list[2].first, 5);
  EXPECT_EQ(mode.list[2].second, " Fast");
  EXPECT_EQ(mode.list[3].second, "");
  const Sim_Param& heat = ps[19];
  EXPECT_TRUE(heat.sensor[0].fixed && heat.sensor[1].fixed);
  EXPECT_EQ(heat.sensor[1].b, 5);
  // sensor[1].a and .b hold the two numbers read for the second axis's sensor.
  EXPECT_EQ(ps[18].sensor[1].a, 6);
  EXPECT_EQ(ps[18].sensor[1].b, 20);
}

// Each case is parsed as the third line, after a comment and an empty line, so an error must start
// with "x.par:3: item N: ". N counts the '|'-separated fields from 1, and a line that is too short
// (the second item-10 case) is still blamed on the missing item.
TEST(Sim_Profile_File, ErrorsNameLineAndItem) {
  struct E {
    const char* line;
    int item;  // 0 = accepted
  } cases[] = {
      {"A|G|0|1|2|1|2|1|0|0||", 0},
      {"A|G|0|1|2|1|2|1|0|0|| ; comment | x", 0},
      {"A|G|1|0x10|$FF|1|2|0|1|14||T\\T:3", 0},
      {"|G|0|1|2|1|2|1|0|0||", 1},
      {"A||0|1|2|1|2|1|0|0||", 2},
      {"A|G|a|1|2|1|2|1|0|0||", 3},
      {"A|G|0|256|2|1|2|1|0|0||", 4},
      {"A|G|0|1|-1|1|2|1|0|0||", 5},
      {"A|G|0|1|2|x|2|1|0|0||", 6},
      {"A|G|0|1|2|1|300|1|0|0||", 7},
      {"A|G|0|1|2|1|2|2|0|0||", 8},
      {"A|G|0|1|2|1|2|1|5|0||", 9},
      {"A|G|0|1|2|1|2|1|0|15||", 10},
      {"A|G|0|1|2|1|2|1|0||", 10},
      {"A|G|0|1|2|1|2|1|0|12||Mode", 12},
      {"A|G|0|1|2|1|2|1|0|12||Mode\\x=Off", 12},
      {"A|G|0|1|2|1|2|1|0|14||Temp", 12},
      {"A|G|0|1|2|1|2|1|0|14||Temp\\T:3", 12},
      {"A|G|0|1|2|1|2|1|0|14||Temp\\7:7\\1:2", 12},
  };
  for (const E& c : cases) {
    SCOPED_TRACE(c.line);
    Sim_Profile p;
    std::string err;
    // The "\r\n" ending also checks that a carriage return is not taken into the last field.
    bool ok = p.parse(std::string("; first line\n\n") + c.line + "\r\n", "x.par", &err);
    if (c.item == 0) {
      EXPECT_TRUE(ok) << err;
    } else {
      EXPECT_FALSE(ok);
      // rfind(prefix, 0) looks only at position 0, so this is a starts-with test.
      EXPECT_EQ(err.rfind("x.par:3: item " + std::to_string(c.item) + ": ", 0), 0u) << err;
    }
  }
  Sim_Profile p;
  std::string err;
  // A missing file must fail and its error must name the path; DriveSim::load_definitions must
  // also fail on it.
  EXPECT_FALSE(p.load("/nonexistent/none.par", &err));
  EXPECT_NE(err.find("/nonexistent/none.par"), std::string::npos);
  DriveSim d(1);
  EXPECT_FALSE(d.load_definitions("/nonexistent/none.par", false, &err));
}

TEST(Sim_Profile_File, Utf16FileWithByteOrderMark) {
  std::string text = "A|G|0|1|2|1|2|1|0|0||\n";
  // FF FE followed by each ASCII byte and then a zero byte makes little-endian UTF-16 text, which
  // load must read the same as plain text.
  std::string raw = "\xFF\xFE";
  for (char c : text) {
    raw.push_back(c);
    raw.push_back('\0');
  }
  Sim_Profile p;
  std::string err;
  // An empty text parses without error.
  ASSERT_TRUE(p.parse(std::string(), "x", &err));
  std::string path = ::testing::TempDir() + "/utf16.par";
  // The temporary stream is flushed and closed at the end of this statement, before load opens the
  // file.
  std::ofstream(path, std::ios::binary) << raw;
  ASSERT_TRUE(p.load(path, &err)) << err;
  EXPECT_EQ(p.params().size(), 1u);
}

// The same file is loaded twice: into a Sim_Profile, which supplies the expectations, and into the
// drive, which answers them. false keeps both axes.
class Sim_Profile_Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(profile.load(own_file(), &err)) << err;
    ASSERT_TRUE(drive.load_definitions(own_file(), false, &err)) << err;
  }
  Sim_Profile profile;
  DriveSim drive{1};
  Raw_Client client;

  Answer read1(uint8_t g, uint8_t i, uint8_t cmd = 1) { return read_one(client, drive, {g, i}, cmd); }
};

// For each parameter and axis, commands 1, 5, 6 and 7 are read on each register. Each type is then
// checked by comparing the command-1 value between the answers of 5 and 6 as bounds.
TEST_F(Sim_Profile_Drive, EveryParameterWithValueAndLimitsOfItsType) {
  for (const Sim_Param& q : profile.params()) {
    for (int a = 0; a < 2; ++a) {
      if (a == 1 && q.common) continue;
      SCOPED_TRACE(q.name + " axis " + std::to_string(a));
      uint8_t g = q.group[a], i = q.item[a];
      std::vector<Addr> regs{{g, i}};
      if (Sim_Profile::is_64bit_type(q.type)) regs.push_back({g, uint8_t(i + 1)});
      Answer v[2], mn[2], mx[2], df[2];
      for (size_t k = 0; k < regs.size(); ++k) {
        v[k] = read_one(client, drive, regs[k], 1);
        mn[k] = read_one(client, drive, regs[k], 5);
        mx[k] = read_one(client, drive, regs[k], 6);
        df[k] = read_one(client, drive, regs[k], 7);
        // The OR is zero only when all four answers have status 0.
        ASSERT_EQ(v[k].status | mn[k].status | mx[k].status | df[k].status, 0);
      }
      auto in = [](auto lo, auto x, auto hi) { return lo <= x && x <= hi; };
      // r[0] is the low word and r[1] the high word of a 64-bit value.
      auto u64 = [](Answer* r) { return uint64_t(r[1].value) << 32 | r[0].value; };
      switch (q.type) {
        // Types 0 and 14 are compared as signed 32-bit values; types 1, 2 and 5 as unsigned.
        case 0: case 14:
          EXPECT_TRUE(in(int32_t(mn[0].value), int32_t(v[0].value), int32_t(mx[0].value)));
          EXPECT_TRUE(in(int32_t(mn[0].value), int32_t(df[0].value), int32_t(mx[0].value)));
          break;
        case 1: case 2: case 5:
          EXPECT_TRUE(in(mn[0].value, v[0].value, mx[0].value));
          break;
        case 6:
          EXPECT_TRUE(in(bits_float(mn[0].value), bits_float(v[0].value), bits_float(mx[0].value)));
          EXPECT_LT(bits_float(mn[0].value), bits_float(mx[0].value));
          break;
        case 12: {
          bool listed = false;
          for (auto& e : q.list) listed |= e.first == int32_t(v[0].value);
          EXPECT_TRUE(listed);
          // The command-7 answer of a list parameter must equal the value of its first list entry.
          EXPECT_EQ(int32_t(df[0].value), q.list.front().first);
          break;
        }
        case 7:
          EXPECT_TRUE(in(int64_t(u64(mn)), int64_t(u64(v)), int64_t(u64(mx))));
          EXPECT_LT(int64_t(u64(mn)), 0);
          break;
        case 8: case 9: case 10: case 13:
          EXPECT_TRUE(in(u64(mn), u64(v), u64(mx)));
          break;
        case 11:
          EXPECT_TRUE(in(bits_double(u64(mn)), bits_double(u64(v)), bits_double(u64(mx))));
          EXPECT_TRUE(std::isfinite(bits_double(u64(v))));
          break;
        default: break;
      }
      // Writable by definition or not.
      Bytes w = req({write_rec(g, i, v[0].value)});
      auto wa = client.exchange(drive.address(), w);
      // A write answer is 6 bytes with the status at byte 5.
      ASSERT_TRUE(wa && wa->size() == 6u);
      EXPECT_EQ((*wa)[5], q.writable ? St_OK : St_Read_Only);
    }
  }
  // Item 255 of a double: its high half at item 0 of the same group.
  EXPECT_EQ(read1(11, 0).status, 0);
  EXPECT_EQ(read1(12, 0).status, 0);
}

TEST_F(Sim_Profile_Drive, SensorsFollowTheirSensorType) {
  EXPECT_EQ(read1(5, 20).value, 4u);  // KTY84-130 chosen from the list
  EXPECT_EQ(read1(6, 20).value, 4u);
  int32_t motor = int32_t(read1(19, 50).value);
  EXPECT_TRUE(motor >= 356 && motor <= 2632) << motor;
  // Command 5 must answer exactly 356, the low end of the range accepted above.
  EXPECT_EQ(int32_t(read1(19, 50, 5).value), 356);
  EXPECT_EQ(int32_t(read1(1, 40, 6).value), 2125);  // PT1000 fixed by T:5
}

// No clock is advanced between the two batches, so the moving registers must change from polling
// alone while the steady ones stay equal.
TEST_F(Sim_Profile_Drive, MonitoredValuesChangeBetweenPolls) {
  const std::vector<Addr> moving = {{9, 4}, {9, 5}, {19, 50}, {19, 18}, {20, 18}, {9, 12}, {19, 6}};
  const std::vector<Addr> steady = {{9, 0}, {9, 1}, {3, 3}, {19, 37}, {0, 0}};
  auto first = read_all(client, drive, moving, 1), still = read_all(client, drive, steady, 1);
  auto second = read_all(client, drive, moving, 1), still2 = read_all(client, drive, steady, 1);
  for (size_t k = 0; k < moving.size(); ++k) {
    EXPECT_EQ(first[k].status, 0);
    EXPECT_NE(first[k].value, second[k].value) << int(moving[k].first) << "," << int(moving[k].second);
  }
  for (size_t k = 0; k < steady.size(); ++k) EXPECT_EQ(still[k].value, still2[k].value);
}

// With the motion function on the drive, an axis's actual position and speed
// are the motion's alone: however often they are polled, an axis at rest stays
// where it is (the profile's counting angle moves it no more), and a jog moves
// it by its speed only.
TEST_F(Sim_Profile_Drive, PollsLeaveAnAxisOfTheMotionFunctionAtRest) {
  // From now on, the actual-position registers of both axes must follow this motion object.
  Sim_Motion motion(drive);
  const auto write = [&](uint8_t g, uint8_t i, uint32_t v) {
    auto a = client.exchange(drive.address(), req({write_rec(g, i, v)}));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 6u);
    EXPECT_EQ((*a)[5], St_OK);
  };
  for (int a = 0; a < 2; ++a) {
    SCOPED_TRACE("axis " + std::to_string(a));
    // Axis a uses group 19 + a for its actual values and group 25 + a for the jog speed written at
    // item 8.
    const uint8_t g = uint8_t(19 + a);
    const std::vector<Addr> actual = {{g, 16}, {g, 17}, {g, 18}};
    const uint64_t start = motion.axis(a).position;
    // expect_at polls ten times: items 16 (low) and 17 (high) must give `position`, item 18 must
    // read 0, and the motion object must agree afterwards.
    auto expect_at = [&](uint64_t position) {
      for (int poll = 0; poll < 10; ++poll) {
        const auto r = read_all(client, drive, actual, 1);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(uint64_t(r[1].value) << 32 | r[0].value, position) << "poll " << poll;
        EXPECT_EQ(r[2].value, 0u) << "poll " << poll;
      }
      EXPECT_EQ(motion.axis(a).position, position);
    };
    expect_at(start);
    // A quarter of a second at 1 rev/s (k = 20) on the drive's clock.
    write(uint8_t(25 + a), 8, 1u << 20);
    drive.advance_clock(250);
    // Writing 0 ends the jog, so the 250 ms of travel must leave exactly start + 2^30, however
    // often the axis is polled afterwards.
    write(uint8_t(25 + a), 8, 0);
    expect_at(start + (uint64_t(1) << 30));
  }
}

TEST_F(Sim_Profile_Drive, IdentificationAndFixedRegisters) {
  // The bus scan's twenty registers and the drive information's.
  const std::vector<Addr> ident = {{0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 13}, {3, 0},  {3, 1},
                                   {3, 2},  {4, 0},  {4, 1},  {4, 2},  {0, 6},  {0, 7},  {0, 8},  {0, 9},
                                   {0, 10}, {0, 11}, {0, 30}, {0, 31}, {0, 5},  {0, 20}, {0, 21}, {0, 22},
                                   {0, 23}, {0, 24}, {0, 25}, {0, 26}, {0, 27}, {0, 12}};
  // text() rebuilds a string from consecutive answers, taking four bytes per register with the
  // lowest first. For example, text(6, 3) covers (3,0), (3,1) and (3,2): 12 bytes, padded with
  // zeros.
  auto r = read_all(client, drive, ident, 1);
  for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].status, 0) << k;
  auto text = [&](size_t from, size_t n) {
    std::string s;
    for (size_t k = from; k < from + n; ++k)
      for (int b = 0; b < 4; ++b) s.push_back(char((r[k].value >> (8 * b)) & 0xFF));
    return s;
  };
  EXPECT_EQ(text(0, 1), "KRVD");
  // r[5] is register (0,13).
  EXPECT_EQ(r[5].value, 1001u);
  EXPECT_EQ(text(6, 3), std::string("Feeder X\0\0\0\0", 12));
  EXPECT_EQ(text(9, 3), std::string("Feeder Y\0\0\0\0", 12));
  EXPECT_EQ(r[12].value, 0x01001403u);  // 3.20.0.1, lowest byte first
  EXPECT_EQ(r[18].value, 0x52560001u);  // MAC 02:4B:52:56:00:01
  EXPECT_EQ(r[19].value, 0x024Bu);
  EXPECT_EQ(text(21, 4), "SIM-000000000001");
  EXPECT_EQ(r[29].value, 0x0100007Fu);  // detection: 127.0.0.1

  // All 84 fixed registers answer.
  std::vector<Addr> fixed;
  // The count is 29 registers of group 23, plus 18 items on each of groups 19 and 20 (36), plus
  // the 19 listed singly: 84.
  for (uint8_t i = 0; i <= 28; ++i) fixed.push_back({23, i});
  for (uint8_t g : {19, 20})
    for (uint8_t i : {37, 38, 76, 77, 78, 79, 80, 81, 82, 83, 39, 6, 18, 16, 17, 48, 60, 40}) fixed.push_back({g, i});
  for (Addr a : std::vector<Addr>{{17, 7}, {19, 31}, {17, 0}, {18, 0}, {0, 14}, {3, 3}, {4, 3}, {25, 6}, {26, 6},
                                  {25, 10}, {26, 10}, {25, 2}, {26, 2}, {25, 3}, {26, 3}, {24, 1}, {24, 2}, {24, 5},
                                  {0, 17}})
    fixed.push_back(a);
  ASSERT_EQ(fixed.size(), 84u);
  expect_status(client, drive, fixed, 1, St_OK);
  EXPECT_EQ(read1(19, 37).value & 0x10u, 0x10u);  // no fault
  EXPECT_EQ(read1(25, 12).value, 20u);             // speed scale
}

// The one-axis variant is loaded with true, and the expected absences are derived from the same
// file's profile.
TEST(Sim_Profile_One_Axis, SecondAxisIsAbsent) {
  Sim_Profile profile;
  std::string err;
  ASSERT_TRUE(profile.load(own_file(), &err)) << err;
  DriveSim drive(2);
  ASSERT_TRUE(drive.load_definitions(own_file(), true, &err)) << err;
  Raw_Client client;
  auto absent = second_axis_only(profile);
  // The addresses here come from the file, so fewer than 21 would mean the file, not the drive, is
  // wrong.
  ASSERT_GT(absent.size(), 20u);
  // Each of commands 1, 5, 6 and 7 must answer St_Absent for every second-axis-only address and
  // St_OK for every first-axis parameter.
  for (uint8_t cmd : {1, 5, 6, 7}) {
    expect_status(client, drive, absent, cmd, St_Absent);
    expect_status(client, drive, parameter_addresses(profile, true), cmd, St_OK);
  }
  // Common parameters and the first axis's fixed registers stay.
  expect_status(client, drive, {{9, 3}, {9, 12}, {9, 13}, {17, 0}, {19, 37}, {3, 0}, {32, 30}}, 1, St_OK);
  // These addresses must be absent on the one-axis drive, including both halves around the
  // item-255 wrap in group 12.
  expect_status(client, drive, {{18, 0}, {20, 37}, {4, 0}, {26, 12}, {12, 255}, {12, 0}, {10, 0}}, 1, St_Absent);
}

TEST(Sim_Profile_Shipped, DriveAnswersEveryRegisterOfTheShippedFile) {
  std::ifstream probe(shipped_file());
  std::string first_line;
  // The test is skipped when the shipped file cannot be opened or has no first line.
  if (!probe || !std::getline(probe, first_line)) GTEST_SKIP() << "no shipped definition file yet";
  Sim_Profile profile;
  std::string err;
  ASSERT_TRUE(profile.load(shipped_file(), &err)) << err;
  ASSERT_GT(profile.params().size(), 100u);
  // `two` loads the file with false and `one` with true; the expectations use the same flags.
  DriveSim two(1), one(2);
  ASSERT_TRUE(two.load_definitions(shipped_file(), false, &err)) << err;
  ASSERT_TRUE(one.load_definitions(shipped_file(), true, &err)) << err;
  Raw_Client client;
  auto all = parameter_addresses(profile, false);
  auto first = parameter_addresses(profile, true);
  auto absent = second_axis_only(profile);
  EXPECT_FALSE(absent.empty());
  for (uint8_t cmd : {1, 5, 6, 7}) {
    SCOPED_TRACE(int(cmd));
    expect_status(client, two, all, cmd, St_OK);
    expect_status(client, one, first, cmd, St_OK);
    expect_status(client, one, absent, cmd, St_Absent);
  }
  // Minimum and maximum of every 32-bit parameter hold its value.
  for (const Sim_Param& q : profile.params()) {
    // 64-bit types and types 3 and 4 are not checked. Type 6 is compared as float, types 1, 2 and
    // 5 as unsigned, and the rest as signed.
    if (Sim_Profile::is_64bit_type(q.type) || q.type == 3 || q.type == 4) continue;
    // Statuses are not checked here because the command loop above already required St_OK for
    // these addresses.
    auto r = read_one(client, two, {q.group[0], q.item[0]}, 1).value;
    auto mn = read_one(client, two, {q.group[0], q.item[0]}, 5).value;
    auto mx = read_one(client, two, {q.group[0], q.item[0]}, 6).value;
    if (q.type == 6)
      EXPECT_TRUE(bits_float(mn) <= bits_float(r) && bits_float(r) <= bits_float(mx)) << q.name;
    else if (q.type == 1 || q.type == 2 || q.type == 5)
      EXPECT_TRUE(mn <= r && r <= mx) << q.name;
    else
      EXPECT_TRUE(int32_t(mn) <= int32_t(r) && int32_t(r) <= int32_t(mx)) << q.name;
  }
}

}  // namespace
