// Drive information: the read list, the six texts from the answers and their
// statuses, offline, and the read end to end against a simulated drive.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Default_Texts.h"
#include "Drive_Info.h"
#include "Real_Comm_Library.h"
#include "Sim_Faults.h"

using krv_sim::DriveSim;
using krv_sim::Identity;

namespace {

using TReg = std::pair<uint8_t, uint8_t>;

// The read list answered with an identity's registers; `bad` registers answer
// status 1, `values` override single registers.
TDrive_Info_Items Answers(const Identity& identity, const std::set<TReg>& bad = {},
                          const std::map<TReg, uint32_t>& values = {}) {
  // Register values keyed by (group, item). The identity fills the map first, so the overrides
  // that follow replace single registers and leave the rest as the identity gives them.
  std::map<TReg, uint32_t> v;
  for (const Identity::Reg& r : identity.registers()) v[{r.group, r.item}] = r.value;
  for (const auto& [reg, value] : values) v[reg] = value;
  // Starting from the real read list keeps its order. A register that is neither in the identity
  // nor overridden reads 0, because map's operator[] inserts a zero.
  TDrive_Info_Items items = Init_Drive_Info_Items();
  for (T_RW_Item& it : items) {
    const TReg reg{it.Group, it.Item};
    // A bad register gets status 1 and keeps its initial value, so only the status tells
    // Show_Drive_Info that it failed.
    if (bad.count(reg))
      it.Status = 1;
    else
      it.Value = int32_t(v[reg]);
  }
  return items;
}

// Builds an expected DriveInfo in the same field order that Show prints, so a mismatch can be read
// column by column.
DriveInfo Info(const QString& type, const QString& hw, const QString& serial, const QString& user,
               const QString& fw, const QString& build) {
  DriveInfo i;
  i.Servo_Type = type;
  i.HW_Version = hw;
  i.Serial_Number = serial;
  i.User_Code = user;
  i.Firmware_Version = fw;
  i.Firmware_Build = build;
  return i;
}

// Joins the six texts with " | " for the EXPECT_EQ failure messages below.
std::string Show(const DriveInfo& i) {
  return QStringList({i.Servo_Type, i.HW_Version, i.Serial_Number, i.User_Code, i.Firmware_Version,
                      i.Firmware_Build})
      .join(QStringLiteral(" | "))
      .toStdString();
}

}  // namespace

// The list holds Drive_Info_Item_Count group-0 reads: items 0–5, then 20–27, then 6–11. The
// answers are matched by this order, so a change to the list must change this table.
TEST(Drive_Info_Read_List, RegistersInOrder) {
  const TReg expected[Drive_Info_Item_Count] = {{0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 20},
                                                {0, 21}, {0, 22}, {0, 23}, {0, 24}, {0, 25}, {0, 26}, {0, 27},
                                                {0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10}, {0, 11}};
  const TDrive_Info_Items items = Init_Drive_Info_Items();
  for (int i = 0; i < Drive_Info_Item_Count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TReg(items[size_t(i)].Group, items[size_t(i)].Item), expected[i]);
    EXPECT_EQ(items[size_t(i)].Command, Cmd_Read);
    EXPECT_EQ(items[size_t(i)].Number, 0);
    EXPECT_EQ(int(items[size_t(i)].Value), 0);  // packed field: compared as a copy
    EXPECT_EQ(items[size_t(i)].Status, 0);
  }
}

// Each case feeds Show_Drive_Info with the same online link state and compares all six texts. A
// failing register leaves "-" only in the texts built from it, and the hardware text fails on
// (0,5) alone.
TEST(Drive_Info_Texts, FromAnswersAndStatuses) {
  const Identity one = Identity::defaults(1);
  const Identity two = Identity::defaults(2);
  // All four serial registers (20–23) set to all ones give the serial text "-". Items 24–27 carry
  // the 16-character user code in the same case.
  const uint32_t all_ones = 0xFFFFFFFFu;
  struct Case {
    const char* what;
    TDrive_Info_Items answers;
    DriveInfo expected;
  } cases[] = {
      {"every register answered (a type piece with two spaces is trimmed)", Answers(one),
       Info("KRVD-2-20-A-BLU", "0.0.4.7", "SIM-000000000001", "DEMO STATION 01", "3.20.0.1", "Nov 28 2026, 09:15")},
      {"a type piece cut at its zero bytes", Answers(two),
       Info("KRVD-2-40-B-RED", "0.0.4.7", "SIM-000000000002", "DEMO STATION 02", "3.21.2.0", "Dec 3 2026, 16:40")},
      {"hardware version not supported: it stays \"-\"", Answers(one, {{0, 5}}),
       Info("KRVD-2-20-A-BLU", "-", "SIM-000000000001", "DEMO STATION 01", "3.20.0.1", "Nov 28 2026, 09:15")},
      {"one failing register leaves only its own text",
       Answers(one, {{0, 2}, {0, 23}, {0, 27}, {0, 6}, {0, 11}}), Info("-", "0.0.4.7", "-", "-", "-", "-")},
      {"serial number all -1 is \"-\"; a user code of 16 characters",
       Answers(one, {}, {{{0, 20}, all_ones}, {{0, 21}, all_ones}, {{0, 22}, all_ones}, {{0, 23}, all_ones},
                         {{0, 24}, 0x34333231}, {{0, 25}, 0x38373635}, {{0, 26}, 0x43424139}, {{0, 27}, 0x47464544}}),
       Info("KRVD-2-20-A-BLU", "0.0.4.7", "-", "123456789ABCDEFG", "3.20.0.1", "Nov 28 2026, 09:15")},
  };
  // A default T_Link_State is treated as online here; only the offline test sets Comm_Offline.
  const T_Link_State online;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriveInfo info;
    // The returned written-flags are not checked in this test; only the resulting texts are.
    Show_Drive_Info(info, online, c.answers);
    EXPECT_EQ(info, c.expected) << Show(info);
  }
}

// Show_Drive_Info overwrites a text only when all its registers answered. The second call
// therefore mixes identity 2's texts with identity 1's type and build, whose registers (0,0) and
// (0,7) fail.
TEST(Drive_Info_Texts, KeptWhereARegisterFailsAndUntouchedOffline) {
  const T_Link_State online;
  DriveInfo info;
  Show_Drive_Info(info, online, Answers(Identity::defaults(1)));
  const DriveInfo first = info;
  // A second drive answering only some registers: the others keep the old text.
  Show_Drive_Info(info, online, Answers(Identity::defaults(2), {{0, 0}, {0, 7}}));
  EXPECT_EQ(info, Info(first.Servo_Type, "0.0.4.7", "SIM-000000000002", "DEMO STATION 02", "3.21.2.0",
                       first.Firmware_Build));
  // The production page is told which of its texts were read.
  const TDrive_Info_Written no_serial = Show_Drive_Info(info, online, Answers(Identity::defaults(1), {{0, 21}}));
  EXPECT_FALSE(no_serial.Serial_Number);
  EXPECT_TRUE(no_serial.User_Code);
  // Because (0,21) failed, the serial keeps the text from the second call instead of taking
  // identity 1's.
  EXPECT_EQ(info.Serial_Number, QStringLiteral("SIM-000000000002"));
  T_Link_State offline;
  offline.Comm_Offline = true;
  DriveInfo cleared;
  // Offline, the answers are ignored and no text is reported written, so the freshly constructed
  // DriveInfo stays equal to a default one.
  const TDrive_Info_Written none = Show_Drive_Info(cleared, offline, Answers(Identity::defaults(1)));
  EXPECT_EQ(cleared, DriveInfo());
  EXPECT_FALSE(none.Serial_Number || none.User_Code);
  // Clear sets all six texts to "-". The offline test's message shows that a default DriveInfo
  // holds the same texts.
  info.Clear();
  EXPECT_EQ(info, Info("-", "-", "-", "-", "-", "-"));
}

// Code_Words_Text turns four 32-bit words into text. All -1 gives "-", and a single -1 word shows
// as four spaces. A zero first word gives an empty text, text ends at zero bytes, and a byte the
// expected text shows as '.' is replaced.
TEST(Drive_Info_Texts, CodeWords) {
  struct Case {
    std::array<int32_t, 4> words;
    const char* text;
  } cases[] = {
      {{-1, -1, -1, -1}, "-"},
      {{0x2D4E5253, 0x31, 0, 0}, "SRN-1"},
      {{0x44434241, 0x48474645, 0x4C4B4A49, 0x504F4E4D}, "ABCDEFGHIJKLMNOP"},
      {{0x44434241, -1, 0x4A49, 0}, "ABCD    IJ"},
      {{0, 0x41414141, 0, 0}, ""},
      {{int32_t(0xE9414141), 0, 0, 0}, "AAA."},
  };
  for (const Case& c : cases) EXPECT_EQ(Code_Words_Text(c.words), QString::fromLatin1(c.text)) << c.text;
}

// ---------------------------------------------------------------- end to end

class Drive_Info_E2E : public ::testing::Test {
 protected:
  // The library must open before any end-to-end read. The link is aimed at simulated drive 2 and
  // marked online so that Read_Drive_Info sends.
  void SetUp() override {
    ASSERT_TRUE(lib.Opened()) << lib.Error().toStdString();
    link.Device_IP = Sim_Drive_IP(2);
    link.Comm_Online = true;
  }
  TReal_Comm_Library lib;
  T_Link_State link;
  // The drive index matches the Sim_Drive_IP(2) address that SetUp puts into the link.
  DriveSim drive{2};
};

TEST_F(Drive_Info_E2E, ReadAndShowWithAnUnsupportedRegister) {
  drive.set_unsupported(0, 5);
  Identity id = Identity::defaults(2);
  // The length argument keeps the two zero bytes; a plain literal would stop at the first one.
  id.type[2] = std::string("12\0\0", 4);  // cut at the zero bytes
  id.type[3] = "AB  ";   // trimmed
  drive.set_identity(id);
  TDrive_Info_Items items = Init_Drive_Info_Items();
  // Read_Drive_Info fills the items in place from the drive's answer and returns the library's
  // result.
  ASSERT_EQ(Read_Drive_Info(lib.Api(), link, 200, items), KRV_OK);
  EXPECT_EQ(Unicast_Requests(drive), 1u) << "one request of 20 reads";
  DriveInfo info;
  Show_Drive_Info(info, link, items);
  // The expected type shows the piece cut at its zeros and the trimmed piece joined by '-'. The
  // hardware text stays "-" because (0,5) is unsupported.
  EXPECT_EQ(info, Info("KRVD-2-12-AB-RED", "-", "SIM-000000000002", "DEMO STATION 02", "3.21.2.0", "Dec 3 2026, 16:40"))
      << Show(info);
}

TEST_F(Drive_Info_E2E, SerialNumberOfAllOnes) {
  // Raw all-ones values in serial registers 20–23, end to end, as the all-ones offline case does.
  for (uint8_t item = 20; item <= 23; ++item) drive.set_register(0, item, krv_sim::Register::raw(0xFFFFFFFFu));
  TDrive_Info_Items items = Init_Drive_Info_Items();
  ASSERT_EQ(Read_Drive_Info(lib.Api(), link, 200, items), KRV_OK);
  DriveInfo info;
  Show_Drive_Info(info, link, items);
  EXPECT_EQ(info.Serial_Number, QStringLiteral("-"));
  EXPECT_EQ(info.User_Code, QStringLiteral("DEMO STATION 02"));
}

// Offline, Read_Drive_Info returns KRV_OK without sending, even with an empty CommApi, and the
// items stay as Init_Drive_Info_Items made them.
TEST_F(Drive_Info_E2E, OfflineSendsNothing) {
  link.Comm_Online = false;
  link.Comm_Offline = true;
  TDrive_Info_Items items = Init_Drive_Info_Items();
  EXPECT_EQ(Read_Drive_Info(lib.Api(), link, 200, items), KRV_OK);
  EXPECT_EQ(Read_Drive_Info(CommApi{}, link, 200, items), KRV_OK) << "not even a table is needed";
  EXPECT_EQ(drive.received_count(), 0u);
  DriveInfo info;
  Show_Drive_Info(info, link, items);
  EXPECT_EQ(info, DriveInfo()) << "the texts keep \"-\"";
}

// Library results pass through unchanged: a silent drive gives KRV_Timeout, and a closed
// connection gives KRV_No_Connection.
TEST_F(Drive_Info_E2E, SilentDriveGivesTheLibraryResult) {
  drive.add_fault(krv_sim::unicast_silence());
  TDrive_Info_Items items = Init_Drive_Info_Items();
  EXPECT_EQ(Read_Drive_Info(lib.Api(), link, 50, items), KRV_Timeout);
  lib.Api().Close_Connection();
  EXPECT_EQ(Read_Drive_Info(lib.Api(), link, 50, items), KRV_No_Connection);
}
