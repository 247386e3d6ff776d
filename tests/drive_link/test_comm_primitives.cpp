// The request primitives and the communication-failed latch, against a fake
// library: what each primitive returns, does to the latch, the connection,
// the message log and the monitoring pause, for every combination of latch,
// offline mode, library result and item statuses; the job-thread primitives.
#include <gtest/gtest.h>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Recording_Sink.h"

namespace {

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake replaces the library before any primitive runs; TearDown unloads it again.
    fake.Install();
    Fill_Fixture_Table(t.params);
    // Every fixture register present, as after the initial read.
    for (auto& row : t.params.T_Pole_Param)
      for (auto& a : row.Axis_Param) a.Enable = true;
    // Linking happens after every axis is enabled, so each fixed register can find its parameter.
    // Each fixed register's info is then stored as (0, 0).
    t.fix.Link_Fix_Params_To_Params();
    for (int n = 0; n < Fix_Param_Count; ++n) t.fix.Store_Fix_Param_Info(n, 0, 0);
    // Online with the latch clear, so each test starts from a state in which the primitives send.
    t.link.Comm_Online = true;
  }
  void TearDown() override { Unload_Comm_DLL(); }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
};

// One primitive of the UI thread, as the table below drives it.
struct Primitive {
  const char* name;
  // The code shown in error reports as two upper-case hex digits, for example 0x80 as "80".
  int32_t context;
  // The register the fake gives a status in the status cases; for the 64-bit primitives it is the
  // second half.
  uint8_t group, item;  // register whose status the cases script
  std::function<bool()> run;
  // The number of items the primitive sends, used to skip status cases for the word-memory read.
  int items;  // items it sends (0: a word-memory read)
};

std::vector<Primitive> All_Primitives() {
  // Static so that the buffer outlives the lambda returned below.
  static uint32_t words[4];
  return {
      {"Write_Param_Value", 0x80, 7, 1, [] { return Write_Param_Value(Row_Gain, 0, 42); }, 1},
      {"Read_Param_Value", 0x81, 8, 1, [] { return Read_Param_Value(Row_Gain, 1); }, 1},
      {"Write_Param_Value fixed", 0x80, 25, 6, [] { return Write_Param_Value(Fix_Index::Motion_Running, -1, 1); }, 1},
      {"Read_Param_Value fixed", 0x81, 19, 18, [] { return Read_Param_Value(Fix_Index::Speed, -1); }, 1},
      // The second half decides as much as the first.
      {"Write_Param_Value_64", 0x80, 5, 11, [] { return Write_Param_Value_64(Row_Pos64, 0, 1, 2); }, 2},
      {"Read_Param_Value_64", 0x81, 6, 11, [] { return Read_Param_Value_64(Row_Pos64, 1); }, 2},
      {"Send_RW_Items", 0x82, 24, 0,
       [] {
         T_RW_Item items[3] = {Untargeted_Item(24, 1, Cmd_Read), Untargeted_Item(24, 0, Cmd_Write, 5),
                               Param_Item(Row_Current, 1, Cmd_Read)};
         return Send_RW_Items(items, 3);
       },
       3},
      {"Read_Mem_Array", 0x83, 0, 0, [] { return Read_Mem_Array(words, 100, 4); }, 0},
  };
}

// A set latch fails without sending, even offline. Offline alone succeeds without sending. A
// device status fails but keeps the latch and the connection. A library error sets the latch,
// disconnects once and reports.
TEST_F(Primitives, LatchOfflineResultAndStatusDecideTheOutcome) {
  struct Case {
    const char* name;
    bool latch, offline;
    int32_t result;
    uint8_t status;
    // expected
    bool ok, latch_after;
    int disconnects;
    bool reported, sent;
  } cases[] = {
      {"latch set", true, false, 0, 0, false, true, 0, false, false},
      {"latch set offline", true, true, 0, 0, false, true, 0, false, false},
      {"offline", false, true, 0, 0, true, false, 0, false, false},
      {"answered", false, false, 0, 0, true, false, 0, false, true},
      {"device status 3", false, false, 0, 3, false, false, 0, false, true},
      {"time-out", false, false, KRV_Timeout, 0, false, true, 1, true, true},
      {"no connection", false, false, KRV_No_Connection, 0, false, true, 1, true, true},
  };
  for (const Primitive& p : All_Primitives()) {
    for (const Case& c : cases) {
      // A word-memory read has no items to carry a status.
      if (p.items == 0 && c.status != 0) continue;  // no items to carry a status
      SCOPED_TRACE(std::string(p.name) + ": " + c.name);
      fake.Reset();
      sink.texts.clear();
      sink.boxes.clear();
      t.host.disconnects = 0;
      t.host.link = nullptr;  // keep the latch as the primitive left it
      t.link.Comm_Error_Latch = c.latch;
      t.link.Comm_Offline = c.offline;
      fake.Set_Default_Result(c.result);
      if (c.status) fake.Set_Status(p.group, p.item, c.status);

      EXPECT_EQ(p.run(), c.ok);
      EXPECT_EQ(t.link.Comm_Error_Latch.load(), c.latch_after);
      EXPECT_EQ(t.host.disconnects, c.disconnects);
      // Exactly one library call when sent: every primitive, including the two-item and three-item
      // ones, sends in one request.
      EXPECT_EQ(fake.Call_Count(), c.sent ? 1u : 0u);
      if (c.reported) {
        ASSERT_EQ(sink.boxes.size(), 1u);
        // Pads a one-digit value with a leading zero to match the two-digit format.
        const QString digits = QString::number(p.context, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Communication error: (0x") + digits +
                                             QStringLiteral(")\n\n   - ") + Comm_Result_Text(c.result));
        EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
      } else {
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_TRUE(sink.texts.empty());
      }
      // No path leaves the monitoring thread held.
      EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);
      EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);
    }
  }
}

// A library error writes two log lines: a bold red header with the context, then the indented
// result text in black ending in a newline.
TEST_F(Primitives, ContextsAreShownAsTwoUpperCaseDigits) {
  t.host.link = nullptr;
  fake.Set_Default_Result(KRV_Timeout);
  Read_Param_Value(Row_Gain, 0);
  ASSERT_EQ(sink.texts.size(), 2u);
  EXPECT_EQ(sink.texts[0].text, QStringLiteral("Communication error: (0x81)"));
  EXPECT_EQ(sink.texts[0].colour, Log_Colour::Red);
  EXPECT_EQ(sink.texts[0].style, TFont_Style::Bold);
  EXPECT_EQ(sink.texts[1].text, QStringLiteral("   Timeout of receiving answer.\n"));
  EXPECT_EQ(sink.texts[1].colour, Log_Colour::Black);
}

TEST_F(Primitives, WritesAndReadsReachTheTables) {
  // A write stores the written value; a read the drive's.
  ASSERT_TRUE(Write_Param_Value(Row_Gain, 1, 1234));
  // Row_Gain axis 1 is register (8,1); the read below shows axis 0 is (7,1).
  EXPECT_EQ(fake.Value(8, 1), 1234);
  EXPECT_EQ(t.params.Value(Row_Gain, 1), 1234);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Gain, 1));

  fake.Set_Register(7, 1, -5);
  ASSERT_TRUE(Read_Param_Value(Row_Gain, 0));
  EXPECT_EQ(t.params.Value(Row_Gain, 0), -5);

  // A common parameter is addressed through its first axis.
  ASSERT_TRUE(Write_Param_Value(Row_Common, 1, 7));
  // The common row is sent to group 1 and stored under axis 0, even though it was written through
  // axis 1.
  EXPECT_EQ(fake.Calls().back().items[0].Group, 1);
  EXPECT_EQ(t.params.Value(Row_Common, 0), 7);

  // A fixed register linked to a parameter writes through to the parameter.
  ASSERT_TRUE(Write_Param_Value(Fix_Index::Current + 1, -1, 99));
  const T_RW_Item sent = fake.Calls().back().items[0];
  EXPECT_EQ(sent.Group, 20);
  EXPECT_EQ(sent.Item, 6);
  EXPECT_EQ(t.params.Value(Row_Current, 1), 99);
  EXPECT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Current + 1), 99);

  // Both halves of a 64-bit value, as one pair.
  ASSERT_TRUE(Write_Param_Value_64(Row_Pos64, 0, 0x11, 0x22));
  int32_t low = 0, high = 0;
  t.params.Value_Pair(Row_Pos64, 0, low, high);
  EXPECT_EQ(low, 0x11);
  EXPECT_EQ(high, 0x22);
  // Two items go in one call; the second carries item 11, the same item the 64-bit cases script.
  const auto items = fake.Calls().back().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].Item, 11);

  // Word memory lands in the caller's buffer.
  fake.Set_Words(200, {1, 2, 3});
  uint32_t words[3] = {};
  ASSERT_TRUE(Read_Mem_Array(words, 200, 3));
  EXPECT_EQ(words[2], 3u);
  EXPECT_EQ(fake.Calls().back().command, Cmd_Word_Read);
}

// With a status on one item, Send_RW_Items still stores the other item's answer and returns false.
// The status neither latches nor disconnects.
TEST_F(Primitives, AStatusIsStoredAndTheConnectionStays) {
  fake.Set_Status(24, 0, 3);
  T_RW_Item items[2] = {Untargeted_Item(24, 0, Cmd_Write, 5), Param_Item(Row_Gain, 0, Cmd_Read)};
  fake.Set_Register(7, 1, 77);
  EXPECT_FALSE(Send_RW_Items(items, 2));
  EXPECT_EQ(t.params.Value(Row_Gain, 0), 77);  // the other item is stored
  EXPECT_EQ(t.host.disconnects, 0);
  EXPECT_FALSE(t.link.Comm_Error_Latch);

  fake.Set_Status(8, 1, 3);
  EXPECT_FALSE(Read_Param_Value(Row_Gain, 1));
  // The status is kept in Status_Value, and the value is no longer valid.
  EXPECT_EQ(t.params.T_Pole_Param[Row_Gain].Axis_Param[1].Status_Value, 3);
  EXPECT_FALSE(t.params.Param_Value_Valid(Row_Gain, 1));
}

// Offline, a write stores the value as valid, and a read keeps the value and its validity without
// any call.
TEST_F(Primitives, OfflineAWriteStoresAndAReadKeeps) {
  t.link.Comm_Offline = true;
  ASSERT_TRUE(Write_Param_Value(Row_Gain, 0, 31));
  EXPECT_EQ(t.params.Value(Row_Gain, 0), 31);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Gain, 0));
  t.params.T_Pole_Param[Row_Gain].Axis_Param[0].Correct_Value = false;
  ASSERT_TRUE(Read_Param_Value(Row_Gain, 0));
  EXPECT_EQ(t.params.Value(Row_Gain, 0), 31);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Gain, 0));
  EXPECT_EQ(fake.Call_Count(), 0u);
}

// A set latch stops the write before anything is stored: value, validity and incorrect text are
// unchanged.
TEST_F(Primitives, ALatchedWriteLeavesTheTable) {
  t.params.Store_Value(Row_Gain, 0, 3);
  t.params.T_Pole_Param[Row_Gain].Axis_Param[0].Correct_Value = true;
  t.link.Comm_Error_Latch = true;
  EXPECT_FALSE(Write_Param_Value(Row_Gain, 0, 4));
  EXPECT_EQ(t.params.Value(Row_Gain, 0), 3);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Gain, 0));
  EXPECT_EQ(t.params.Incorrect_Text(Row_Gain, 0), QString());
}

// A row past Count, axis 2, a fixed index equal to Fix_Param_Count, and a 64-bit write to the last
// fixed index all fail before sending.
TEST_F(Primitives, ATargetOutsideTheTablesSendsNothing) {
  EXPECT_FALSE(Write_Param_Value(t.params.Count(), 0, 1));
  EXPECT_FALSE(Read_Param_Value(Row_Gain, 2));
  EXPECT_FALSE(Read_Param_Value(Fix_Param_Count, -1));
  EXPECT_FALSE(Write_Param_Value_64(Fix_Param_Count - 1, -1, 1, 2));
  EXPECT_EQ(fake.Call_Count(), 0u);
}

// Refresh_All_Params sends value, default, minimum and maximum passes in that order, each as one
// call, and refills the grid once. A status in any single pass makes it return false without
// skipping later passes.
TEST_F(Primitives, RefreshJudgesEveryPass) {
  struct Case {
    const char* name;
    uint8_t command;  // the pass that meets a status (0: none)
    bool ok;
  } cases[] = {{"all answered", 0, true},
               {"a value refused", Cmd_Read, false},
               {"a default refused", Cmd_Read_Default, false},
               {"a minimum refused", Cmd_Read_Min, false},
               {"a maximum refused", Cmd_Read_Max, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Reset();
    t.host.grid_refills = 0;
    int32_t comm = 0;
    // Read_Param_Info and Create_RW_Buffers must succeed first to build the buffers that the
    // passes send.
    ASSERT_EQ(Read_Param_Info(comm), 0);
    ASSERT_EQ(Create_RW_Buffers(), 0);
    if (c.command) fake.Set_Command_Status(7, 1, c.command, 2);
    fake.Clear_Calls();
    EXPECT_EQ(Refresh_All_Params(), c.ok);
    const auto calls = fake.Calls();
    ASSERT_EQ(calls.size(), 4u);  // every pass runs
    const uint8_t order[] = {Cmd_Read, Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[i].items[0].Command, order[i]);
    EXPECT_EQ(t.host.grid_refills, 1);
  }
}

// A library error in the second pass stops the refresh. Two calls are made, the connection ends,
// there is no refill, and the report carries context 0x84.
TEST_F(Primitives, RefreshAfterALibraryErrorEndsTheConnection) {
  int32_t comm = 0;
  ASSERT_EQ(Read_Param_Info(comm), 0);
  ASSERT_EQ(Create_RW_Buffers(), 0);
  t.host.link = nullptr;
  fake.Clear_Calls();
  fake.Push_Result(0);
  fake.Push_Result(KRV_Mismatch);
  EXPECT_FALSE(Refresh_All_Params());
  EXPECT_EQ(fake.Call_Count(), 2u);
  EXPECT_EQ(t.host.disconnects, 1);
  EXPECT_EQ(t.host.grid_refills, 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: (0x84)")));

  // Offline nothing is read, the grid is refilled.
  t.link.Comm_Error_Latch = false;
  t.link.Comm_Offline = true;
  fake.Clear_Calls();
  EXPECT_TRUE(Refresh_All_Params());
  EXPECT_EQ(fake.Call_Count(), 0u);
  EXPECT_EQ(t.host.grid_refills, 1);
}

// Codes without a text, including negative and large ones, show as "code n".
TEST_F(Primitives, ResultCodesWithoutATextShowTheirNumber) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {{1, "No created connection."},       {3, "Timeout of receiving answer."},
               {5, "Detected more devices than buffer size."}, {10, "Unknown command."},
               {17, "Error in data."},              {6, "code 6"},
               {18, "code 18"},                     {19, "code 19"},
               {-1, "code -1"},                     {400, "code 400"}};
  for (const Case& c : cases) EXPECT_EQ(Comm_Result_Text(c.code), QString::fromUtf8(c.text)) << c.code;
}

// ---- Job-thread primitives ------------------------------------------------------

TEST_F(Primitives, TextBlocksGoInWholeZeroPaddedWordsAtTheirPhaseAddress) {
  // The block's address is 256 per phase step plus the line count: first gives 263 for 7 lines,
  // next 519, last 775. A single block goes straight to the last phase.
  struct Case {
    const char* name;
    int phase;
    bool last;
    // expected
    uint32_t address;
    int phase_after;
  } cases[] = {
      {"first of several", Text_Block_First, false, 256 + 7, Text_Block_Next},
      {"next", Text_Block_Next, false, 512 + 7, Text_Block_Next},
      {"last", Text_Block_Next, true, 768 + 7, Text_Block_Last},
      {"single block", Text_Block_First, true, 768 + 7, Text_Block_Last},
  };
  // Five bytes of text followed by bytes that must not be sent.
  const char text[] = "ABCDE\xFF\xFF\xFF\xFF";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Reset();
    int length = 5, lines = 7, phase = c.phase;
    int32_t result = -1;
    // On success the length and line counters are zeroed and the phase advances to
    // Text_Block_Next, or to Text_Block_Last when last is set.
    EXPECT_TRUE(Send_Text_Block(text, length, lines, phase, c.last, result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(phase, c.phase_after);
    const auto calls = fake.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, Cmd_Word_Write);
    EXPECT_EQ(calls[0].address, c.address);
    // "ABCDE" + NUL = 6 bytes: two words, the rest zero.
    EXPECT_EQ(calls[0].words, (std::vector<uint32_t>{0x44434241u, 0x00000045u}));
  }
  // A whole word of text still gets its NUL in a word of its own.
  fake.Reset();
  // Four bytes fill one word exactly, so the terminating zero needs a second word.
  int length = 4, lines = 0, phase = Text_Block_First;
  int32_t result = 0;
  EXPECT_TRUE(Send_Text_Block(text, length, lines, phase, false, result));
  EXPECT_EQ(fake.Calls()[0].words, (std::vector<uint32_t>{0x44434241u, 0u}));
}

TEST_F(Primitives, TextBlockFailures) {
  int length = 5, lines = 3, phase = Text_Block_First;
  int32_t result = 0;
  t.link.Comm_Error_Latch = true;
  // A set latch sends nothing and leaves the length, lines and phase as they were.
  EXPECT_FALSE(Send_Text_Block("ABCDE", length, lines, phase, false, result));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(phase, Text_Block_First);
  EXPECT_EQ(fake.Call_Count(), 0u);

  t.link.Comm_Error_Latch = false;
  fake.Push_Result(KRV_Timeout);
  // A library error is only returned through result; the job thread decides what to do with it.
  EXPECT_FALSE(Send_Text_Block("ABCDE", length, lines, phase, false, result));
  EXPECT_EQ(result, KRV_Timeout);
  // The job handles it: no latch, no report, no disconnect.
  EXPECT_FALSE(t.link.Comm_Error_Latch);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(t.host.disconnects, 0);

  t.link.Comm_Offline = true;
  length = 5;
  // Unlike the UI primitives, a text block is still sent when offline: the fake counts one call.
  EXPECT_TRUE(Send_Text_Block("ABCDE", length, lines, phase, true, result));
  EXPECT_EQ(fake.Call_Count(), 1u);
}

TEST_F(Primitives, UserProgramRegisters) {
  int32_t result = -1;
  // Group 24 holds the user-program registers: the command at item 0, the flags at item 1, the
  // flash command at item 4.
  EXPECT_TRUE(Write_User_Prog_Command(3, &result));
  EXPECT_EQ(fake.Value(24, 0), 3);
  EXPECT_TRUE(Write_User_Prog_Flash_Command(4));
  EXPECT_EQ(fake.Value(24, 4), 4);
  fake.Set_Register(24, 1, 0x55);
  int32_t flags = 0;
  EXPECT_TRUE(Read_User_Prog_Flags(flags));
  EXPECT_EQ(flags, 0x55);
  // Collects the items of every call, so that each can be checked for the Target_None axis.
  for (const T_RW_Item& it : [&] {
         std::vector<T_RW_Item> all;
         for (const auto& c : fake.Calls()) all.insert(all.end(), c.items.begin(), c.items.end());
         return all;
       }())
    EXPECT_EQ(int(it.Par_Array_Axis), Target_None);

  fake.Set_Status(24, 1, 3);
  // A status on the flags register fails the read and sets flags to -1.
  EXPECT_FALSE(Read_User_Prog_Flags(flags));
  EXPECT_EQ(flags, -1);
  fake.Push_Result(KRV_Timeout);
  EXPECT_FALSE(Write_User_Prog_Command(1, &result));
  EXPECT_EQ(result, KRV_Timeout);
  EXPECT_FALSE(t.link.Comm_Error_Latch);

  // Offline, the flags read succeeds with -1 and the command write succeeds, with no call made.
  t.link.Comm_Offline = true;
  fake.Clear_Calls();
  EXPECT_TRUE(Read_User_Prog_Flags(flags));
  EXPECT_EQ(flags, -1);
  EXPECT_TRUE(Write_User_Prog_Command(1));
  EXPECT_EQ(fake.Call_Count(), 0u);
  t.link.Comm_Offline = false;
  // A set latch blocks the flash command without any call.
  t.link.Comm_Error_Latch = true;
  EXPECT_FALSE(Write_User_Prog_Flash_Command(1));
  EXPECT_EQ(fake.Call_Count(), 0u);
}

}  // namespace
