// The production page's logic: the text as four words and its preview, the
// access by code from the installation file, the register lookup, and a
// failure at each step of a write against a fake library.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Installation_Config.h"
#include "KRV_Drive_Commands.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Prevodni_Funkce.h"
#include "Production_Data.h"
#include "Recording_Sink.h"
#include "Test_Files.h"

namespace {

// Each case checks both outputs of Preview_Codes for one text. Characters fill each word from its
// low byte, and a word is shown in hex without leading zeros. So "AB" gives 0x4241, shown as
// "4241". An unused word shows "0000", and the "23" at the end of "SN-2024-000123" becomes the
// last word 3332.
TEST(Production_Codes, TextAsFourWordsAndItsPreview) {
  struct Case {
    QString text;
    QString ascii, code;
  };
  const Case cases[] = {
      {QString(), QString(), QStringLiteral("0000-0000-0000-0000")},
      {QStringLiteral("AB"), QStringLiteral("AB"), QStringLiteral("4241-0000-0000-0000")},
      {QStringLiteral("SN-2024-000123"), QStringLiteral("SN-2024-000123"),
       QStringLiteral("322D4E53-2D343230-31303030-3332")},
      // 17 characters: the first 16 are taken.
      {QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("ABCDEFGHIJKLMNOP"),
       QStringLiteral("44434241-48474645-4C4B4A49-504F4E4D")},
      // Above 127: ".".
      {QStringLiteral("A\u00C4\u20ACz"), QStringLiteral("A..z"), QStringLiteral("7A2E2E41-0000-0000-0000")},
  };
  for (const Case& c : cases) {
    const TCodes_Preview p = Preview_Codes(c.text);
    EXPECT_EQ(p.Ascii, c.ascii) << c.text.toStdString();
    EXPECT_EQ(p.Code, c.code) << c.text.toStdString();
  }
  // Words of -1 count as four spaces; four of them show "-".
  const int32_t all_minus[4] = {-1, -1, -1, -1};
  EXPECT_EQ(Codes4_To_Str(all_minus), QStringLiteral("-"));
  const int32_t one_minus[4] = {0x34333231, -1, 0x38373635, 0};
  // Worked example: 0x34333231 reads "1234" from its low byte up, the -1 word adds four spaces,
  // 0x38373635 adds "5678", and the zero word adds nothing, giving "1234    5678".
  EXPECT_EQ(Codes4_To_Str(one_minus), QStringLiteral("1234    5678"));
}

// The file holds three codes, A, B and C. Per the cases, A alone opens the page with both sections
// enabled, B disables the user code section, C the serial number section, and B with C disables
// both. An argument that matches no code, such as "PAR:X" or a code one character short or long,
// changes nothing. A right code on device type 1 or 2, or with no file, leaves the page closed.
TEST(Production_Access, CodesFromTheInstallationFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("KRV_Install.ini"));
  Write_All(file, ("[Production]\nAccess_Code_A=" + Access_Code_Record(QStringLiteral("11111111")) +
                   "\nAccess_Code_B=" + Access_Code_Record(QStringLiteral("22222222")) +
                   "\nAccess_Code_C=" + Access_Code_Record(QStringLiteral("33333333")) + "\n")
                      .toLatin1());
  struct Case {
    const char* name;
    bool file;
    int device_type;
    QStringList args;
    bool allowed, serial_disabled, user_disabled;
  };
  const Case cases[] = {
      {"A", true, 0, {QStringLiteral("11111111")}, true, false, false},
      {"B", true, 0, {QStringLiteral("22222222")}, true, false, true},
      {"C", true, 0, {QStringLiteral("PAR:X"), QStringLiteral("33333333")}, true, true, false},
      {"B and C", true, 0, {QStringLiteral("33333333"), QStringLiteral("22222222")}, true, true, true},
      {"wrong code", true, 0, {QStringLiteral("1111111"), QStringLiteral("111111111")}, false, false, false},
      {"device type 1", true, 1, {QStringLiteral("11111111")}, false, false, false},
      {"device type 2", true, 2, {QStringLiteral("22222222")}, false, false, false},
      {"no file", false, 0, {QStringLiteral("11111111")}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording_Sink sink;
    Load_Installation_Config(c.file ? file : dir.filePath(QStringLiteral("missing.ini")));
    TProduction_Access access;
    // Every argument goes through the same access object, so the effects of several codes add up,
    // as in the "B and C" case.
    for (const QString& a : c.args) Check_Production_Access_Code(access, a, c.device_type);
    EXPECT_EQ(access.Allowed, c.allowed);
    EXPECT_EQ(access.Section_Disabled[Section_Serial_Number], c.serial_disabled);
    EXPECT_EQ(access.Section_Disabled[Section_User_Code], c.user_disabled);
    // The tab shows only when access is allowed and the second argument is true; the next line
    // checks that false hides it even after a valid code.
    EXPECT_EQ(Production_Tab_Visible(access, c.device_type == 0), c.allowed);
    EXPECT_FALSE(Production_Tab_Visible(access, false));
  }
  // Loads a missing file once more so the codes written here do not stay loaded for the tests that
  // follow.
  Load_Installation_Config(dir.filePath(QStringLiteral("missing.ini")));
}

// The fixture table with the production registers (common parameters).
void Add_Production_Rows(T_Param_Table& t, int missing_item = -1) {
  // Leaving out item 7 drops the command word row at (17,7), the commit register. Items 20 to 27
  // each drop one of the eight code rows at (0,20)..(0,27).
  if (missing_item != 7) t.T_Pole_Param.push_back(Fixture_Row("Command word", 1, 17, 7, 17, 7, 1, 0, 1));
  for (int i = 20; i <= 27; ++i)
    if (i != missing_item) t.T_Pole_Param.push_back(Fixture_Row("Code", 1, 0, i, 0, i, 1, 0, 3));
}

// With nothing missing, the fixture's own rows come first, so the command word lands at row 5 and
// the code words at rows 6 to 13: the serial number first, the user code last. Any one missing row
// makes the page unsupported.
TEST(Production_Registers, LookupStopsAtTheFirstMissing) {
  for (const int missing : {-1, 7, 20, 24, 27}) {
    T_Param_Table t;
    Fill_Fixture_Table(t);
    Add_Production_Rows(t, missing);
    const TProduction_Registers r = Find_Production_Registers(t);
    EXPECT_EQ(r.Supported, missing < 0) << missing;
    if (missing < 0) {
      EXPECT_EQ(r.Commit.first, 5);
      EXPECT_EQ(r.Words[Section_Serial_Number][0].first, 6);
      EXPECT_EQ(r.Words[Section_User_Code][3].first, 13);
    }
  }
}

// Each write test starts from the fake library, the fixture table with the production rows, the
// registers found in it and an online link; TearDown unloads the library the fake installed.
class Production_Write : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill_Fixture_Table(t.params);
    Add_Production_Rows(t.params);
    regs = Find_Production_Registers(t.params);
    t.link.Comm_Online = true;
  }
  void TearDown() override { Unload_Comm_DLL(); }
  // The requests in order: "W17.7=…", "R0.20", …
  QStringList Requests() {
    QStringList r;
    // Flattens every recorded call into one list, so a test sees the order of items across calls,
    // not how they were grouped.
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items)
        r << (it.Command == Cmd_Write ? QStringLiteral("W%1.%2=%3").arg(it.Group).arg(it.Item).arg(it.Value)
                                      : QStringLiteral("R%1.%2").arg(it.Group).arg(it.Item));
    return r;
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
  TProduction_Registers regs;
};

// Worked example: "ABCDE" packs "ABCD" into 0x44434241 = 1145258561 and "E" into 0x45 = 69. The
// user code words at (0,24)..(0,27) are written, the commit value goes to (17,7) and is then reset
// to 0, the callback is asked for 2000 ms in all, and the four words are read back.
TEST_F(Production_Write, WritesCommitsWaitsAndReadsBack) {
  int waited = 0;
  std::array<int32_t, 4> back{};
  ASSERT_TRUE(Write_Production_Text(Section_User_Code, QStringLiteral("ABCDE"), regs,
                                    [&](int ms) { waited += ms; }, back));
  EXPECT_EQ(waited, 2000);
  const QString commit = QString::number(krv_drive::Commit_User_Code);
  EXPECT_EQ(Requests(), (QStringList{"W0.24=1145258561", "W0.25=69", "W0.26=0", "W0.27=0", "W17.7=" + commit,
                                     "W17.7=0", "R0.24", "R0.25", "R0.26", "R0.27"}));
  EXPECT_EQ(back, (std::array<int32_t, 4>{1145258561, 69, 0, 0}));
  EXPECT_TRUE(sink.boxes.empty());
  // The block starts with the rule line, no empty line after it.
  EXPECT_EQ(sink.Log(), Log_Rule() + QStringLiteral("Save user code to device\n   - User code:  ABCDE\n"));
  EXPECT_EQ(sink.texts.back().colour, Log_Colour::Blue);
}

// Each case makes one item answer with status 3 and checks where the write stops. For the serial
// number the requests run: four word writes, the commit, its reset to 0, then four reads. So a
// failed read of (0,20) is request 7 and of (0,23) request 10, and only those read failures come
// after the wait.
TEST_F(Production_Write, AFailureAtEachStepSkipsTheRest) {
  struct Case {
    int group, item;
    uint8_t command;
    int requests;  // requests sent, the failing one included
    bool waited;
  };
  const Case cases[] = {
      {0, 20, Cmd_Write, 1, false}, {0, 22, Cmd_Write, 3, false}, {0, 23, Cmd_Write, 4, false},
      {17, 7, Cmd_Write, 5, false},  // the commit
      {0, 20, Cmd_Read, 7, true},    {0, 23, Cmd_Read, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << "," << c.item << " command " << int(c.command));
    fake.Install();
    fake.Set_Command_Status(uint8_t(c.group), uint8_t(c.item), c.command, 3);
    sink.boxes.clear();
    bool waited = false;
    std::array<int32_t, 4> back{};
    EXPECT_FALSE(Write_Production_Text(Section_Serial_Number, QStringLiteral("X"), regs,
                                       [&](int) { waited = true; }, back));
    EXPECT_EQ(Requests().size(), c.requests) << Requests().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(waited, c.waited);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error of writing serial number."));
    EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
  }
  fake.Install();
  sink.boxes.clear();
  t.link.Comm_Online = true;
  // A library error: the primitive's own report first, then the message.
  fake.Push_Result(0);
  fake.Push_Result(3);
  std::array<int32_t, 4> back{};
  EXPECT_FALSE(Write_Production_Text(Section_User_Code, QStringLiteral("X"), regs, [](int) {}, back));
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: (0x80)")));
  EXPECT_EQ(sink.boxes[1].message, QStringLiteral("Error of writing user code."));
  EXPECT_EQ(t.host.disconnects, 1);
}

TEST_F(Production_Write, UnsupportedPageRefuses) {
  TProduction_Registers none;
  std::array<int32_t, 4> back{};
  // With empty registers the write returns false before any call, so the null wait callback is
  // never reached.
  EXPECT_FALSE(Write_Production_Text(Section_Serial_Number, QStringLiteral("X"), none, nullptr, back));
  EXPECT_TRUE(fake.Calls().empty());
}

}  // namespace
