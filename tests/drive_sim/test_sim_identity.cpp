// The drive's identification as the bus scan and the drive information read
// it: its registers over real sockets (raw and through the communication
// library), identities set from the control API, unsupported registers, and
// the shipped definition file's parameters at the same addresses.
#include "Raw_Client.h"
#include "Sim_Test_Files.h"
#include "Sim_Faults.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "KRL_Comm_Int_x64.h"

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// The bus scan's twenty reads, in its order.
const std::vector<Addr> Scan_Reads = {{0, 0}, {0, 1}, {0, 2},  {0, 3}, {0, 4}, {0, 13}, {3, 0},
                                      {3, 1}, {3, 2}, {4, 0},  {4, 1}, {4, 2}, {0, 6},  {0, 7},
                                      {0, 8}, {0, 9}, {0, 10}, {0, 11}, {0, 30}, {0, 31}};
// The drive information's twenty reads, in its order.
const std::vector<Addr> Info_Reads = {{0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4}, {0, 5},  {0, 20},
                                      {0, 21}, {0, 22}, {0, 23}, {0, 24}, {0, 25}, {0, 26}, {0, 27},
                                      {0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10}, {0, 11}};

// Strips trailing spaces, then leading ones. A string of only spaces gives an empty string; zero
// bytes are left as they are.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}
std::string dotted(uint32_t v) {
  return std::to_string(v & 255) + "." + std::to_string((v >> 8) & 255) + "." + std::to_string((v >> 16) & 255) +
         "." + std::to_string(v >> 24);
}

// The texts a scan row and the drive information show, built from the answers
// as the program builds them.
struct Shown {
  std::string type, id, name1, name2, firmware, mac, hardware, serial, user;
};
// Indexes r by position in Scan_Reads: 0-4 type parts, 5 the id at 0,13, 6-8 and 9-11 the two
// names, 12 the firmware version, 13-17 the build texts, 18-19 the MAC's low and high words.
Shown from_scan(const std::vector<Answer>& r) {
  auto c = [&](size_t k) { return code4_text(r[k].value); };
  Shown s;
  // The parts are joined with "-" after trimming, so an empty part still leaves its dash, as in
  // "AB-12-X--VRX".
  for (size_t k = 0; k < 5; ++k) s.type += (k ? "-" : "") + trimmed(c(k));
  // Read as signed, so 0xFFED2979 shows as -1234567.
  s.id = std::to_string(int32_t(r[5].value));
  s.name1 = c(6) + c(7) + c(8);
  s.name2 = c(9) + c(10) + c(11);
  s.firmware = dotted(r[12].value) + " (" + c(13) + " " + c(14) + c(15) + ", " + c(16) + ":" + c(17) + ")";
  char mac[20];
  // Word 19 is the high half. Twelve uppercase hex digits are split into six pairs: 0xA1B2C3D4E5F6
  // gives "A1:B2:C3:D4:E5:F6". Only the first 12 digits are used.
  uint64_t m = uint64_t(r[19].value) << 32 | r[18].value;
  std::snprintf(mac, sizeof mac, "%012llX", static_cast<unsigned long long>(m));
  for (int k = 0; k < 12; k += 2) s.mac += (k ? ":" : "") + std::string(mac + k, 2);
  return s;
}
void add_info(Shown& s, const std::vector<Answer>& r) {
  // Positions in Info_Reads: 5 is the hardware version at 0,5, 6-9 the serial at 0,20-23, and
  // 10-13 the user code at 0,24-27.
  s.hardware = dotted(r[5].value);
  for (size_t k = 6; k < 10; ++k) s.serial += code4_text(r[k].value);
  for (size_t k = 10; k < 14; ++k) s.user += code4_text(r[k].value);
}

Shown read_shown(Raw_Client& client, const DriveSim& drive) {
  // Both request lists go out in full, and each status is checked with its index in the failure
  // message.
  auto scan = read_all(client, drive, Scan_Reads, Cmd_Read);
  auto info = read_all(client, drive, Info_Reads, Cmd_Read);
  for (size_t k = 0; k < scan.size(); ++k) EXPECT_EQ(scan[k].status, St_OK) << k;
  for (size_t k = 0; k < info.size(); ++k) EXPECT_EQ(info[k].status, St_OK) << k;
  Shown s = from_scan(scan);
  add_info(s, info);
  return s;
}

void expect_shown(const Shown& got, const Shown& want) {
  EXPECT_EQ(got.type, want.type);
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.name1, want.name1);
  EXPECT_EQ(got.name2, want.name2);
  EXPECT_EQ(got.firmware, want.firmware);
  EXPECT_EQ(got.mac, want.mac);
  EXPECT_EQ(got.hardware, want.hardware);
  EXPECT_EQ(got.serial, want.serial);
  EXPECT_EQ(got.user, want.user);
}

TEST(Sim_Identity, EveryDriveAnswersTheScanWithItsOwnIdentity) {
  const Shown want[] = {
      {"KRVD-2-20-A-BLU", "1001", "Feeder X", "Feeder Y", "3.20.0.1 (Nov 28 2026, 09:15)", "02:4B:52:56:00:01",
       "0.0.4.7", "SIM-000000000001", "DEMO STATION 01"},
      {"KRVD-2-40-B-RED", "1002", "Press", "Conveyor", "3.21.2.0 (Dec 3 2026, 16:40)", "02:4B:52:56:00:02", "0.0.4.7",
       "SIM-000000000002", "DEMO STATION 02"},
      {"KRVS-1-10-A-GRN", "1003", "Lift", "Turntable", "2.8.0.5 (Jul 9 2026, 11:02)", "02:4B:52:56:00:03", "0.0.5.0",
       "SIM-000000000003", "DEMO STATION 03"},
      {"KRVD-2-80-C-YEL", "1004", "Gantry X", "Gantry Z", "3.20.0.1 (Nov 28 2026, 09:15)", "02:4B:52:56:00:04",
       "0.0.4.7", "SIM-000000000004", "DEMO STATION 04"},
  };
  // Drives 1 to 4 have only their default identities, which differ per index as in want.
  DriveSim d1(1), d2(2), d3(3), d4(4);
  const DriveSim* drives[] = {&d1, &d2, &d3, &d4};
  Raw_Client client;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    expect_shown(read_shown(client, *drives[k]), want[k]);
  }
  // The type codes end in spaces and in zero bytes; both show the same digits.
  EXPECT_EQ(read_one(client, d1, {0, 2}).value, 0x20203032u);  // "20  "
  EXPECT_EQ(read_one(client, d2, {0, 2}).value, 0x00003034u);  // "40\0\0"
  // Limits and default of an identification register answer like any other.
  for (uint8_t cmd : {Cmd_Read_Min, Cmd_Read_Max, Cmd_Read_Default})
    EXPECT_EQ(read_one(client, d1, {0, 13}, cmd).status, St_OK);
  // The default of the id register equals the drive's own id, 1001.
  EXPECT_EQ(read_one(client, d1, {0, 13}, Cmd_Read_Default).value, 1001u);
}

TEST(Sim_Identity, IdentitySetFromTheControlApi) {
  DriveSim drive(1);
  Raw_Client client;
  Identity id = drive.identity();
  // The fourth type part is empty, which shows as "--" in the joined text.
  id.type = {"AB  ", std::string("12\0\0", 4), "X", "", "VRX"};
  id.hardware = version4(0, 0, 4, 12);
  id.firmware = version4(1, 2, 3, 4);
  // The build shows as part 0, a space, parts 1 and 2, ", ", then parts 3 and 4 with a colon
  // between them: "Jan 2 2026, 07:05".
  id.build = {"Jan", "2 20", "26", "07", "05"};
  id.id = -1234567;
  id.axis_name = {"Twelve chars", "A"};
  id.serial = "0123456789ABCDEF";
  id.user_code = "short";
  id.mac = 0xA1B2C3D4E5F6ull;
  drive.set_identity(id);
  expect_shown(read_shown(client, drive), {"AB-12-X--VRX", "-1234567", "Twelve chars", "A",
                                           "1.2.3.4 (Jan 2 2026, 07:05)", "A1:B2:C3:D4:E5:F6", "0.0.4.12",
                                           "0123456789ABCDEF", "short"});
  EXPECT_EQ(drive.identity().serial, id.serial);
  // Serial number, user code and names are writable, the rest is not.
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(0, 20, 0xFFFFFFFF)})), cat({H, {2, 0, 20, St_OK}}));
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(4, 2, 0)})), cat({H, {2, 4, 2, St_OK}}));
  EXPECT_EQ(client.exchange(drive.address(), req({write_rec(0, 0, 0)})), cat({H, {2, 0, 0, St_Read_Only}}));
  EXPECT_EQ(drive.value(0, 20), 0xFFFFFFFFu);
}

TEST(Sim_Identity, UnsupportedRegistersAnswerAbsent) {
  DriveSim drive(1);
  Raw_Client client;
  // Gives 9,1 a register, so the parameter case has a value to compare; 9,2 has none.
  drive.set_register(9, 1, Register::int32(5, 0, 10, 1));
  struct Case {
    const char* name;
    Addr reg;
  } cases[] = {{"hardware version", {0, 5}}, {"firmware build", {0, 9}}, {"second axis name", {4, 1}},
               {"a parameter", {9, 1}}, {"detection", {0, 12}}, {"nothing there", {9, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value before the mark is kept, so the case can check that clearing the mark gives back
    // exactly the old answer, whatever it was.
    auto before = read_one(client, drive, c.reg);
    drive.set_unsupported(c.reg.first, c.reg.second);
    EXPECT_TRUE(drive.unsupported(c.reg.first, c.reg.second));
    for (uint8_t cmd : {Cmd_Read, Cmd_Read_Min, Cmd_Read_Max, Cmd_Read_Default})
      EXPECT_EQ(read_one(client, drive, c.reg, cmd).status, St_Absent) << int(cmd);
    EXPECT_EQ(client.exchange(drive.address(), req({write_rec(c.reg.first, c.reg.second, 1)})),
              cat({H, {2, c.reg.first, c.reg.second, St_Write_Absent}}));
    // In the scan's request the other registers still answer.
    auto scan = read_all(client, drive, Scan_Reads, Cmd_Read);
    for (size_t k = 0; k < scan.size(); ++k)
      EXPECT_EQ(scan[k].status, Scan_Reads[k] == c.reg ? St_Absent : St_OK) << k;
    drive.set_unsupported(c.reg.first, c.reg.second, false);
    auto after = read_one(client, drive, c.reg);
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.value, before.value);
  }
  // The mark outlives a new identity, a new register and a definition file.
  drive.set_unsupported(0, 5);
  drive.set_identity(Identity::defaults(7));
  drive.set_register(0, 5, Register::raw(1));
  std::string err;
  ASSERT_TRUE(drive.load_definitions(shipped_file(), false, &err)) << err;
  EXPECT_EQ(read_one(client, drive, {0, 5}).status, St_Absent);
  // Neighbouring 0,6 is untouched by the mark.
  EXPECT_EQ(read_one(client, drive, {0, 6}).status, St_OK);
}

// The shipped definition file describes the identification registers as
// parameters: the identity's values win, and job 1's reads of value, limits
// and default answer all of them.
TEST(Sim_Identity, ShippedDefinitionsAgreeWithTheIdentity) {
  struct Case {
    const char* name;
    bool one_axis;
    bool swap;
    bool identity_first;  // identity set before the file is loaded
  } cases[] = {{"two axes", false, false, false},
               {"one axis", true, false, false},
               {"identity before the file", false, true, true},
               {"one axis, identity after the file", true, true, false}};
  Identity custom = Identity::defaults(2);
  custom.axis_name = {"First", "Second"};
  custom.id = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveSim::Options o;
    o.index = 2;
    o.swap_detect_ip = c.swap;
    DriveSim drive(o);
    Raw_Client client;
    std::string err;
    if (c.identity_first) drive.set_identity(custom);
    ASSERT_TRUE(drive.load_definitions(shipped_file(), c.one_axis, &err)) << err;
    if (!c.identity_first) drive.set_identity(custom);
    for (const Identity::Reg& f : custom.registers()) {
      SCOPED_TRACE(std::to_string(f.group) + "," + std::to_string(f.item));
      // One-axis definitions leave the second axis's registers absent: value, limits and default
      // alike.
      const bool absent = c.one_axis && f.axis == 1;
      auto v = read_one(client, drive, {f.group, f.item});
      auto mn = read_one(client, drive, {f.group, f.item}, Cmd_Read_Min);
      auto mx = read_one(client, drive, {f.group, f.item}, Cmd_Read_Max);
      auto df = read_one(client, drive, {f.group, f.item}, Cmd_Read_Default);
      for (const Answer& a : {v, mn, mx, df}) EXPECT_EQ(a.status, absent ? St_Absent : St_OK);
      if (absent) continue;
      EXPECT_EQ(v.value, f.value);
      EXPECT_EQ(df.value, f.value);
      if (f.group == 0 && f.item == 13) {
        // The id register's limits must admit the custom id 77.
        EXPECT_TRUE(int32_t(mn.value) <= 77 && 77 <= int32_t(mx.value));
      }
    }
    // The address register answers the drive's own address, value and default.
    const Bytes own = c.swap ? Bytes{2, 0, 0, 127} : Bytes{127, 0, 0, 2};
    // Two reads in one request: command 1 is the value and 7 the default. Both carry the own
    // address.
    EXPECT_EQ(client.exchange(drive.address(), req({read_rec(0, 12), read_rec(0, 12, Cmd_Read_Default)})),
              cat({H, {1, 0, 12, 0}, own, {7, 0, 12, 0}, own}));
  }
}

TEST(Sim_Identity, FieldsFromText) {
  struct Case {
    const char* field;
    const char* value;
    bool ok;
    std::function<bool(const Identity&)> check;
  };
  // The rules the cases show: type needs five dashed parts, with at most four characters in the
  // first and empty parts allowed. Versions need four numbers of at most 255, names up to 12
  // characters, serial and user code up to 16. The MAC needs six two-digit pairs in either case,
  // and unknown fields fail.
  const std::vector<Case> cases = {
      {"type", "KRVD-2-20-A-VRX", true, [](const Identity& i) { return i.type[4] == "VRX" && i.type[2] == "20"; }},
      {"type", "KRVD-2-20-A", false, {}},
      {"type", "KRVDX-2-20-A-B", false, {}},
      {"type", "A----", true, [](const Identity& i) { return i.type[0] == "A" && i.type[4].empty(); }},
      {"build", "Dec|14 2|026|14|30", true, [](const Identity& i) { return i.build[1] == "14 2"; }},
      {"hw", "0.0.4.12", true, [](const Identity& i) { return i.hardware == version4(0, 0, 4, 12); }},
      {"hw", "0.0.4", false, {}},
      {"fw", "1.2.3.256", false, {}},
      {"id", "-5", true, [](const Identity& i) { return i.id == -5; }},
      {"id", "5x", false, {}},
      {"name1", "Twelve chars", true, [](const Identity& i) { return i.axis_name[0] == "Twelve chars"; }},
      {"name2", "Thirteen char", false, {}},
      {"serial", "0123456789ABCDEF", true, [](const Identity& i) { return i.serial == "0123456789ABCDEF"; }},
      {"user", "0123456789ABCDEFG", false, {}},
      {"mac", "02:4b:52:56:00:FF", true, [](const Identity& i) { return i.mac == 0x024B525600FFull; }},
      {"mac", "02:4B:52:56:00", false, {}},
      {"mac", "02:4B:52:56:00:1", false, {}},
      {"colour", "blue", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    Identity id = Identity::defaults(1);
    const Identity before = id;
    EXPECT_EQ(id.set_field(c.field, c.value), c.ok);
    if (c.ok) {
      EXPECT_TRUE(c.check(id));
    } else {
      // A refused field must leave every register value as it was before.
      EXPECT_EQ(id.registers().size(), before.registers().size());
      for (size_t k = 0; k < id.registers().size(); ++k) EXPECT_EQ(id.registers()[k].value, before.registers()[k].value);
    }
  }
}

// The scan through the communication library: two drives found, one counted
// twice when it answers twice, and the twenty identification reads.
class Sim_Identity_Library : public ::testing::Test {
 protected:
  // The drives are members, so they already exist when the connection on loopback opens. TearDown
  // undoes SetUp in reverse order.
  void SetUp() override {
    ASSERT_EQ(Create_Interface(), 0);
    ASSERT_EQ(Open_Connection("lo"), 0);
  }
  void TearDown() override {
    Close_Connection();
    Destroy_Interface();
  }
  // Hits per drive index (0 when not found); every used entry is one of ours.
  std::map<int, int> detect() {
    // Room for 256 answers with a timeout of 200. Entries with zero hits are unused.
    std::vector<T_Detect_Entry> table(256);
    EXPECT_EQ(Send_Device_Detect_Buffer(table.data(), 256, 200), 0);
    std::map<int, int> hits;
    for (const T_Detect_Entry& e : table) {
      if (e.Hits == 0) continue;
      const uint32_t ip = ntohl(e.Detect_IP);
      // Every answer must come from 127.0.0.x. The last byte is the drive index, as the drives
      // here are addressed.
      EXPECT_EQ(ip >> 8, 0x7F0000u);
      hits[int(ip & 255)] = e.Hits;
    }
    return hits;
  }
  static std::vector<T_RW_Item> scan_items() {
    std::vector<T_RW_Item> items;
    for (Addr a : Scan_Reads) {
      // Zero-initialised, so only the command and address are set in each item.
      T_RW_Item it{};
      it.Command = Cmd_Read;
      it.Group = a.first;
      it.Item = a.second;
      items.push_back(it);
    }
    return items;
  }
  DriveSim d1{1}, d2{2};
};

TEST_F(Sim_Identity_Library, ScanFindsBothDrivesAndCountsADoubleAnswer) {
  EXPECT_EQ(detect(), (std::map<int, int>{{1, 1}, {2, 1}}));
  // One detect now gets two answers from drive 2, and the fault counts the one time it acted.
  const int twice = d2.add_fault(detect_twice());
  EXPECT_EQ(detect(), (std::map<int, int>{{1, 1}, {2, 2}}));
  EXPECT_EQ(d2.fault_hits(twice), 1);
  d2.remove_fault(twice);
  d1.add_fault(unicast_silence());  // still found, never identified
  EXPECT_EQ(detect(), (std::map<int, int>{{1, 1}, {2, 1}}));
  auto items = scan_items();
  int32_t err = -1;
  // Drive 1 ignores direct requests, so its identification reads fail: Send_Buffer returns 3
  // instead of 0.
  EXPECT_EQ(Send_Buffer(items.data(), uint32_t(items.size()), htonl(d1.address().ip), &err, 50), 3);
  d1.set_silent(true);  // not even found
  EXPECT_EQ(detect(), (std::map<int, int>{{2, 1}}));
}

TEST_F(Sim_Identity_Library, IdentificationReadsThroughTheLibrary) {
  // 0,9 is position 15 in Scan_Reads, the item expected absent for drive 2.
  d2.set_unsupported(0, 9);
  for (DriveSim* d : {&d1, &d2}) {
    SCOPED_TRACE(d->index());
    auto items = scan_items();
    int32_t err = -1;
    ASSERT_EQ(Send_Buffer(items.data(), uint32_t(items.size()), htonl(d->address().ip), &err, 300), 0);
    // The call still returns 0, but err is 1 for drive 2's single absent item and 0 for drive 1.
    EXPECT_EQ(err, d == &d2 ? 1 : 0);
    std::vector<Answer> r;
    // Status and value come back in the same items, so the answers keep the Scan_Reads order that
    // from_scan relies on.
    for (const T_RW_Item& it : items) r.push_back({it.Status, uint32_t(it.Value)});
    for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].status, d == &d2 && k == 15 ? St_Absent : St_OK) << k;
    const Shown s = from_scan(r);
    EXPECT_EQ(s.type, d == &d1 ? "KRVD-2-20-A-BLU" : "KRVD-2-40-B-RED");
    EXPECT_EQ(s.name1, d == &d1 ? "Feeder X" : "Press");
    EXPECT_EQ(s.mac, d == &d1 ? "02:4B:52:56:00:01" : "02:4B:52:56:00:02");
  }
}

}  // namespace
