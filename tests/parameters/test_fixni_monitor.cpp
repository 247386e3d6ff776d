// The fixed register table: addresses and types, the accessors for own and
// linked entries, the link to parameters, the error texts and 64-bit pairs.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "Default_Texts.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Param_Row.h"

namespace {

// ---------------------------------------------------------------- the table

struct Def_Case {
  int first, last;  // range of indexes
  int rw, group, item, type;
  int group_step, item_step;  // change per index inside the range
};

// Written row by row from the register list of the drive.
const Def_Case Def_Cases[] = {
    {0, 0, 0, 23, 0, 0, 0, 0},   {1, 1, 0, 23, 2, 0, 0, 0},   {2, 2, 1, 23, 4, 0, 0, 0},
    {3, 3, 1, 23, 5, 0, 0, 0},   {4, 4, 1, 23, 9, 0, 0, 0},   {5, 5, 1, 23, 10, 0, 0, 0},
    {6, 6, 1, 23, 11, 0, 0, 0},  {7, 22, 1, 23, 12, 0, 0, 1}, {23, 23, 0, 23, 1, 0, 0, 0},
    {24, 24, 0, 23, 3, 0, 0, 0}, {25, 25, 1, 23, 6, 0, 0, 0}, {26, 26, 1, 23, 7, 0, 0, 0},
    {27, 27, 0, 23, 8, 0, 0, 0}, {28, 28, 1, 23, 28, 0, 0, 0}, {29, 29, 1, 17, 7, 0, 0, 0},
    {30, 30, 0, 19, 31, 0, 0, 0}, {31, 32, 1, 17, 0, 0, 1, 0}, {33, 34, 1, 19, 37, 0, 1, 0},
    {35, 36, 0, 19, 38, 0, 1, 0},
    {37, 38, 0, 19, 76, 0, 1, 0}, {39, 40, 0, 19, 77, 0, 1, 0}, {41, 42, 0, 19, 78, 0, 1, 0},
    {43, 44, 0, 19, 79, 0, 1, 0}, {45, 46, 0, 19, 80, 0, 1, 0}, {47, 48, 0, 19, 81, 0, 1, 0},
    {49, 50, 0, 19, 82, 0, 1, 0}, {51, 52, 0, 19, 83, 0, 1, 0},
    {53, 54, 1, 19, 39, 0, 1, 0}, {55, 56, 1, 19, 6, 0, 1, 0},  {57, 58, 1, 19, 18, 0, 1, 0},
    {59, 60, 1, 19, 16, 5, 1, 0}, {61, 62, 1, 19, 17, 0, 1, 0}, {63, 63, 1, 0, 14, 0, 0, 0},
    {64, 65, 1, 3, 3, 0, 1, 0},   {66, 67, 1, 25, 6, 0, 1, 0},  {68, 69, 1, 25, 10, 0, 1, 0},
    {70, 71, 1, 25, 2, 0, 1, 0},  {72, 73, 1, 25, 3, 0, 1, 0},  {74, 74, 1, 24, 1, 0, 0, 0},
    {75, 75, 1, 24, 2, 0, 0, 0},  {76, 76, 1, 24, 5, 0, 0, 0},  {77, 77, 1, 0, 17, 0, 0, 0},
    {78, 79, 0, 19, 48, 0, 1, 0}, {80, 81, 1, 19, 60, 0, 1, 0}, {82, 83, 0, 19, 40, 0, 1, 0},
};

// Checks all 84 table entries against the ranges above and then collects every (group, item) pair
// into a set. The set only reaches 84 elements if no two entries share an address.
TEST(Fix_Param_Defs, Every_Entry_Has_Its_Address_Type_And_Role) {
  const auto& defs = Fix_Param_Defs();
  ASSERT_EQ(defs.size(), 84u);
  int covered = 0;
  for (const auto& c : Def_Cases) {
    for (int n = c.first; n <= c.last; ++n, ++covered) {
      // k is the offset inside the range. For example, index 8 falls in the range starting at 7
      // with item 12 and item step 1, so k = 1 and the expected item is 13.
      const int k = n - c.first;
      SCOPED_TRACE(n);
      EXPECT_EQ(defs[n].RW_Type, c.rw);
      EXPECT_EQ(defs[n].Adr_Group, c.group + k * c.group_step);
      EXPECT_EQ(defs[n].Adr_Item, c.item + k * c.item_step);
      EXPECT_EQ(defs[n].Unit_Type, c.type);
    }
  }
  // Counts every index the ranges visit. The ranges must add up to exactly the table size, so a
  // short or extra range shows here.
  EXPECT_EQ(covered, 84);
  std::set<std::pair<int, int>> addresses;
  for (const auto& d : defs) addresses.insert({d.Adr_Group, d.Adr_Item});
  EXPECT_EQ(addresses.size(), 84u) << "no address is claimed twice";
}

// Each named index is checked through an address that occurs once in the table. Error_Word + 1 is
// the group-20 half of its pair, and Error_Detail_Word + 2 * 7 + 1 lands on the last detail
// register, item 83.
TEST(Fix_Param_Defs, Named_Indexes_Match_The_Table) {
  const auto& d = Fix_Param_Defs();
  EXPECT_EQ(d[Fix_Index::Osc_Command].Adr_Item, 7);
  EXPECT_EQ(d[Fix_Index::Error_Word + 1].Adr_Group, 20);
  EXPECT_EQ(d[Fix_Index::Error_Detail_Word + 2 * 7 + 1].Adr_Item, 83);
  EXPECT_EQ(d[Fix_Index::Position_Angle + 1].Unit_Type, 5);
  EXPECT_EQ(d[Fix_Index::Analog_Input_1 + 1].Adr_Item, 40);
  // The last oscilloscope channel must land on item 27, which the table gives only to index 22.
  EXPECT_EQ(d[Fix_Index::Osc_Channel_0 + Fix_Index::Osc_Channel_Count - 1].Adr_Item, 27);
}

// ---------------------------------------------------------------- own entries

TEST(Fix_Param_Table, Starts_Absent_And_Unlinked) {
  // Default-constructed with no parameter table, so every entry can only be one of its own.
  T_Pole_Fix_Param t;
  for (int n = 0; n < Fix_Param_Count; ++n) {
    const T_Fix_Param e = t.Entry(n);
    EXPECT_FALSE(e.Enable);
    EXPECT_FALSE(e.Correct_Value);
    EXPECT_EQ(e.Share_Param_Index, -1);
    EXPECT_EQ(e.Share_Param_Axis, -1);
    EXPECT_EQ(t.Get_Fix_Param_Value(n), 0);
    // "-" is the text for an entry that has no value at all, as opposed to "?" or "" for a present
    // entry without a valid value.
    EXPECT_EQ(t.Get_Fix_Param_Text(n), "-");
  }
}

struct Own_Case {
  const char* name;
  int n;
  bool present;      // info pass answered status 0
  // Status 0 from the info pass makes an entry present. Any other status keeps it absent or, on a
  // later poll, makes it present but not valid.
  bool later_fails;  // a poll then answered status 4
  int32_t value;
  int32_t expected_value;
  const char* expected_text;
};

// Indexes 59 and 60 have unit type 5, so their text reads the raw 32 bits as unsigned: -1 gives 4
// 294 967 295. Index 61 has type 0 and stays signed. Thousands are separated by spaces.
const Own_Case Own_Cases[] = {
    {"absent", 29, false, false, 5, 0, "-"},
    {"present", 55, true, false, -1234567, -1234567, "-1 234 567"},
    {"present then failed", 55, true, true, 77, 0, "?"},
    {"angle above 2^31 is positive", 59, true, false, -1, -1, "4 294 967 295"},
    {"second axis angle", 60, true, false, INT32_MIN, INT32_MIN, "2 147 483 648"},
    {"plain signed", 61, true, false, -2, -2, "-2"},
};

TEST(Fix_Param_Table, Own_Entry_Accessors) {
  for (const auto& c : Own_Cases) {
    SCOPED_TRACE(c.name);
    T_Pole_Fix_Param t;
    // Prepare runs first, as on a connect, which sets the entry's incorrect text to "?". That is
    // why the failed case shows "?".
    t.Prepare_Fix_Param_Info(c.n);
    t.Store_Fix_Param_Info(c.n, c.present ? 0 : 2, c.value);
    // A failing poll keeps the entry present but hides its value: the value reads 0 although 999
    // came with the answer.
    if (c.later_fails) t.Store_Fix_Param_Answer(c.n, 4, 999);
    EXPECT_EQ(t.Fix_Param_Present(c.n), c.present);
    EXPECT_EQ(t.Fix_Param_Valid(c.n), c.present && !c.later_fails);
    EXPECT_EQ(t.Get_Fix_Param_Value(c.n), c.expected_value);
    EXPECT_EQ(t.Get_Fix_Param_Text(c.n), QString::fromUtf8(c.expected_text));
    // Status_Value always holds the last status received, whether from the info pass or a later
    // poll.
    EXPECT_EQ(t.Entry(c.n).Status_Value, c.later_fails ? 4 : (c.present ? 0 : 2));
  }
}

// Without Prepare the incorrect text stays empty, so an invalid present entry shows "". A status-0
// answer makes it valid again and the number is shown.
TEST(Fix_Param_Table, Incorrect_Text_Is_Empty_Until_Set) {
  T_Pole_Fix_Param t;
  t.Store_Fix_Param_Info(57, 0, 10);
  t.Store_Fix_Param_Answer(57, 1, 0);
  EXPECT_EQ(t.Get_Fix_Param_Text(57), "");
  t.Set_Fix_Param_Incorrect_Text(57, "?");
  EXPECT_EQ(t.Get_Fix_Param_Text(57), "?");
  t.Store_Fix_Param_Answer(57, 0, 12);
  EXPECT_EQ(t.Get_Fix_Param_Text(57), "12");
}

// Set_Fix_Param_Value writes only to present entries. It changes the stored value but never the
// validity.
TEST(Fix_Param_Table, Set_Value_Only_On_Present_Entries) {
  T_Pole_Fix_Param t;
  t.Set_Fix_Param_Value(26, -1);  // absent: nothing changes
  EXPECT_EQ(t.Entry(26).Value, 0);
  EXPECT_EQ(t.Get_Fix_Param_Value(26), 0);

  t.Store_Fix_Param_Info(26, 0, 3);
  t.Set_Fix_Param_Value(26, -1);
  EXPECT_EQ(t.Get_Fix_Param_Value(26), -1);
  EXPECT_TRUE(t.Fix_Param_Valid(26));

  t.Store_Fix_Param_Info(27, 0, 8);
  // Status 5 leaves entry 27 present but invalid. The later local write still lands in Value, but
  // Get_Fix_Param_Value would keep returning 0.
  t.Store_Fix_Param_Answer(27, 5, 0);  // not valid, still present
  t.Set_Fix_Param_Value(27, -1);
  EXPECT_EQ(t.Entry(27).Value, -1);
  EXPECT_FALSE(t.Fix_Param_Valid(27)) << "validity untouched";
}

// Indexes outside 0..83 read as absent, and each write call must leave the table untouched.
TEST(Fix_Param_Table, Outside_The_Table_Reads_Nothing) {
  T_Pole_Fix_Param t;
  for (int n : {-1, 84, 89, 1000}) {
    EXPECT_FALSE(t.Fix_Param_Present(n));
    EXPECT_FALSE(t.Fix_Param_Valid(n));
    EXPECT_EQ(t.Get_Fix_Param_Value(n), 0);
    EXPECT_EQ(t.Get_Fix_Param_Text(n), "-");
    t.Set_Fix_Param_Value(n, 1);
    t.Store_Fix_Param_Answer(n, 0, 1);
    t.Set_Fix_Param_Link(n, 0, 0);
  }
  // A 64-bit read with either index out of range gives 0.
  EXPECT_EQ(t.Get_Fix_Param_Value64(-1, 61), 0);
}

// Prepare clears the value and validity and sets "?" but keeps presence, so the text turns to "?".
// Only Reset drops presence back to "-".
TEST(Fix_Param_Table, Info_Pass_Resets_An_Entry) {
  T_Pole_Fix_Param t;
  t.Store_Fix_Param_Info(74, 0, 9);
  t.Prepare_Fix_Param_Info(74);
  const T_Fix_Param e = t.Entry(74);
  EXPECT_EQ(e.Value, 0);
  EXPECT_FALSE(e.Correct_Value);
  EXPECT_EQ(e.InCorrect_Str_Val, "?");
  EXPECT_EQ(t.Get_Fix_Param_Text(74), "?") << "still present from the last connect";
  t.Reset();
  EXPECT_EQ(t.Get_Fix_Param_Text(74), "-");
}

// ---------------------------------------------------------------- linked entries

// A parameter table with monitored and unmonitored rows on fixed addresses.
class Linked : public ::testing::Test {
 protected:
  // Builds one parameter row with an address per axis (g0/i0 for axis 0, g1/i1 for axis 1), a
  // monitoring type and enable flags. A 64-bit type gets a second row at row + 1 for its high
  // half. Returns the first row.
  int Add(const char* name, int type, int monitoring, int g0, int i0, int g1, int i1, bool e0 = true,
          bool e1 = true) {
    T_Def_Param p = Make_Param_Row(name, type, g0, i0, g1, i1);
    p.Monitoring_Type = static_cast<uint8_t>(monitoring);
    p.Axis_Param[0].Enable = e0;
    p.Axis_Param[1].Enable = e1;
    params.T_Pole_Param.push_back(p);
    const int row = params.Count() - 1;
    if (Is_64Bit_Type(type)) params.Append_Second_Row(row);
    return row;
  }
  // Writes one axis of a parameter directly, as if it had been polled, bypassing the fix table.
  void Set(int row, int axis, int32_t value, bool correct = true) {
    auto& a = params.T_Pole_Param[row].Axis_Param[axis];
    a.Value = value;
    a.Correct_Value = correct;
  }

  T_Param_Table params;
  // params is declared first, so it is constructed before fix receives its address.
  T_Pole_Fix_Param fix{&params};
};

// Only monitored rows with an enabled axis on a fixed address link. The first matching row wins
// over a later duplicate.
TEST_F(Linked, Link_Rules) {
  const int unmonitored = Add("Unmonitored state", 0, 0, 19, 37, 20, 37);
  const int state = Add("State", 0, 1, 19, 37, 20, 37);
  const int state_again = Add("State again", 0, 1, 19, 37, 20, 37);
  const int only_second = Add("Error word", 0, 1, 19, 38, 20, 38, false, true);
  // Axis 0 sits on 7/7, which no fixed entry uses. Axis 1 sits on 19/6, Current's address, so
  // Current links to axis 1 of this row.
  const int swapped = Add("Current", 0, 1, 7, 7, 19, 6, true, true);  // address on axis 1 only
  const int absent = Add("Speed", 0, 1, 19, 18, 20, 18, false, false);
  (void)unmonitored;
  (void)state_again;
  (void)absent;

  // The four links are both State_Word halves, Error_Word + 1 and Current.
  EXPECT_EQ(fix.Link_Fix_Params_To_Params(), 4);

  struct Expect {
    int n, row, axis;
  };
  const Expect expected[] = {
      {Fix_Index::State_Word, state, 0},
      {Fix_Index::State_Word + 1, state, 1},
      {Fix_Index::Error_Word, -1, -1},  // axis 0 not enabled, axis 1 has another address
      {Fix_Index::Error_Word + 1, only_second, 1},
      {Fix_Index::Current, swapped, 1},
      {Fix_Index::Current + 1, -1, -1},
      {Fix_Index::Speed, -1, -1},
      {Fix_Index::Osc_Command, -1, -1},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.n);
    EXPECT_EQ(fix.Entry(e.n).Share_Param_Index, e.row);
    EXPECT_EQ(fix.Entry(e.n).Share_Param_Axis, e.axis);
  }

  // a new connect starts from no links
  params.T_Pole_Param[state].Monitoring_Type = 0;
  params.T_Pole_Param[state_again].Monitoring_Type = 0;
  EXPECT_EQ(fix.Link_Fix_Params_To_Params(), 2);
  EXPECT_EQ(fix.Entry(Fix_Index::State_Word).Share_Param_Index, -1);
}

// A linked entry reads and writes the parameter axis it is linked to, not its own fields.
TEST_F(Linked, Accessors_Read_And_Write_The_Parameter) {
  const int row = Add("State", 0, 1, 19, 37, 20, 37);
  fix.Link_Fix_Params_To_Params();
  const int n0 = Fix_Index::State_Word;
  const int n1 = n0 + 1;
  fix.Prepare_Fix_Param_Info(n0);
  // Prepare leaves a linked entry's Enable false and its incorrect text empty, since presence
  // comes from the parameter.
  EXPECT_FALSE(fix.Entry(n0).Enable) << "a linked entry is never present itself";
  EXPECT_EQ(fix.Entry(n0).InCorrect_Str_Val, "") << "the info pass leaves its text alone";

  struct Case {
    const char* name;
    bool enable, correct;
    int32_t value;
    int32_t expected_value;
    const char* expected_text;
  };
  // Values come from the parameter axis. An enabled axis with a valid value is formatted. An
  // enabled invalid axis gives 0 and the entry's own incorrect text. A disabled axis gives 0 and
  // "-".
  const Case cases[] = {
      {"valid", true, true, 1234567, 1234567, "1 234 567"},
      {"not valid: own empty text", true, false, 99, 0, ""},
      {"no value: dash", false, true, 99, 0, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    params.T_Pole_Param[row].Axis_Param[1].Enable = c.enable;
    Set(row, 1, c.value, c.correct);
    EXPECT_EQ(fix.Get_Fix_Param_Value(n1), c.expected_value);
    EXPECT_EQ(fix.Get_Fix_Param_Text(n1), QString::fromUtf8(c.expected_text));
  }
  params.T_Pole_Param[row].Axis_Param[1].Enable = true;
  Set(row, 1, 5, false);
  // The incorrect text still belongs to the fix entry and is shown while the parameter value is
  // invalid.
  fix.Set_Fix_Param_Incorrect_Text(n1, "?");
  EXPECT_EQ(fix.Get_Fix_Param_Text(n1), "?");

  // a request answer goes to the parameter
  fix.Store_Fix_Param_Answer(n1, 0, 42);
  EXPECT_EQ(params.T_Pole_Param[row].Axis_Param[1].Value, 42);
  EXPECT_TRUE(params.T_Pole_Param[row].Axis_Param[1].Correct_Value);
  EXPECT_EQ(fix.Get_Fix_Param_Value(n1), 42);
  // A failing answer marks the parameter invalid and stores its status, but keeps the last value
  // 42.
  fix.Store_Fix_Param_Answer(n1, 3, 0);
  EXPECT_FALSE(params.T_Pole_Param[row].Axis_Param[1].Correct_Value);
  EXPECT_EQ(params.T_Pole_Param[row].Axis_Param[1].Status_Value, 3);
  EXPECT_EQ(params.T_Pole_Param[row].Axis_Param[1].Value, 42);

  // a local store goes to the parameter when it has a value there
  fix.Set_Fix_Param_Value(n0, -7);
  EXPECT_EQ(params.T_Pole_Param[row].Axis_Param[0].Value, -7);
  // With axis 0 disabled the parameter has no value there, so the local write of 8 is dropped.
  params.T_Pole_Param[row].Axis_Param[0].Enable = false;
  fix.Set_Fix_Param_Value(n0, 8);
  EXPECT_EQ(params.T_Pole_Param[row].Axis_Param[0].Value, -7);
}

// ---------------------------------------------------------------- 64-bit pairs

TEST(Fix_Param_Table, Own_Position_Pair) {
  // Index 59 is the low half and 61 the high half of one 64-bit value. Both are made present so
  // the answers count.
  T_Pole_Fix_Param t;
  for (int n : {59, 61}) t.Store_Fix_Param_Info(n, 0, 0);
  const T_Fix_Answer answers[] = {{59, 0, static_cast<int32_t>(0x80000001u)}, {61, 0, -2}};
  t.Store_Fix_Param_Answers(answers);
  // The low half is taken as unsigned 32 bits: 0x80000001 is not sign-extended. The high half -2
  // gives 0xFFFFFFFE in the top word.
  EXPECT_EQ(t.Get_Fix_Param_Value64(59, 61), static_cast<int64_t>(0xFFFFFFFE80000001ull));
  t.Store_Fix_Param_Answer(61, 1, 0);  // high half no longer valid
  // With the high half invalid, it counts as 0 and the low half alone gives 0x80000001.
  EXPECT_EQ(t.Get_Fix_Param_Value64(59, 61), static_cast<int64_t>(0x80000001ull));
}

TEST_F(Linked, Linked_Position_Pair_Is_One_Parameter_Value) {
  // Type 7 is 64-bit, so the row pair covers items 16 and 17 on both axes. That gives four links:
  // 59 and 60 to row, 61 and 62 to row + 1.
  const int row = Add("Position", 7, 1, 19, 16, 20, 16);  // rows row, row + 1 at items 16, 17
  EXPECT_EQ(fix.Link_Fix_Params_To_Params(), 4);
  EXPECT_EQ(fix.Entry(Fix_Index::Position_Revolutions).Share_Param_Index, row + 1);
  // The answers are written into the parameter rows. Value_Pair then reads the same halves back,
  // low 7 and high -1.
  const T_Fix_Answer answers[] = {{59, 0, 7}, {61, 0, -1}};
  fix.Store_Fix_Param_Answers(answers);
  EXPECT_EQ(fix.Get_Fix_Param_Value64(59, 61), (int64_t{-1} << 32) | 7);
  int32_t low = 0, high = 0;
  params.Value_Pair(row, 0, low, high);
  EXPECT_EQ(low, 7);
  EXPECT_EQ(high, -1);
  // Axis 1 of both rows was never answered, so the second pair gives 0.
  EXPECT_EQ(fix.Get_Fix_Param_Value64(60, 62), 0) << "second axis not yet valid";
}

// A writer stores pairs whose halves are equal; a reader never sees halves of
// two different cycles.
void Check_Pairs_Stay_Together(T_Pole_Fix_Param& t, int n_low, int n_high) {
  // The writer stores i into both halves in one Store_Fix_Param_Answers call. Meanwhile the reader
  // compares the halves of each 64-bit read, and a mismatch would show a low and high from
  // different cycles. The atomic counter ends the reader loop once the last cycle is written. The
  // final read must hold cycles in both halves.
  constexpr int cycles = 20000;
  std::atomic<int> written{0};
  std::atomic<bool> torn{false};
  std::thread writer([&] {
    for (int i = 1; i <= cycles; ++i) {
      const T_Fix_Answer answers[] = {{n_low, 0, i}, {n_high, 0, i}};
      t.Store_Fix_Param_Answers(answers);
      written.store(i);
    }
  });
  while (written.load() < cycles) {
    const int64_t v = t.Get_Fix_Param_Value64(n_low, n_high);
    if (static_cast<int32_t>(v) != static_cast<int32_t>(v >> 32)) torn = true;
  }
  writer.join();
  EXPECT_FALSE(torn.load());
  EXPECT_EQ(t.Get_Fix_Param_Value64(n_low, n_high), (int64_t{cycles} << 32) | cycles);
}

// Indexes 70 and 72 are made present first so their answers are valid and the pair is read from
// the fix table itself.
TEST(Fix_Param_Threads, Own_Pair_Is_Never_Torn) {
  T_Pole_Fix_Param t;
  t.Store_Fix_Param_Info(70, 0, 0);
  t.Store_Fix_Param_Info(72, 0, 0);
  Check_Pairs_Stay_Together(t, 70, 72);
}

TEST_F(Linked, Linked_Pair_Is_Never_Torn) {
  const int row = Add("Position", 7, 1, 19, 16, 20, 16);
  fix.Link_Fix_Params_To_Params();
  // Both rows start valid on axis 0 before the writer runs, so the reader combines the parameter
  // halves from its first read.
  for (int r : {row, row + 1}) params.T_Pole_Param[r].Axis_Param[0].Correct_Value = true;
  Check_Pairs_Stay_Together(fix, 59, 61);
}

// ---------------------------------------------------------------- error texts

TEST(Fix_Error_Texts, Error_And_Detail_Bits) {
  struct Case {
    int bit, detail;
    const char* text;
  };
  const Case cases[] = {
      {0, -1, "Error - bit0"},
      {6, -1, "Holding brake error"},
      {31, -1, "Error - bit31"},
      {0, 0, "   - bit00- extbit00"},
      {3, 5, "   - bit03- extbit05"},
      {31, 7, "   - bit31- extbit07"},
  };
  for (const auto& c : cases) {
    const QString got = c.detail < 0 ? Fix_Error_Text(c.bit) : Fix_Error_Detail_Text(c.bit, c.detail);
    EXPECT_EQ(got, QString::fromUtf8(c.text)) << c.bit << " " << c.detail;
  }
  EXPECT_EQ(Fix_Error_Text(32), "");
  EXPECT_EQ(Fix_Error_Text(-1), "");
  EXPECT_EQ(Fix_Error_Detail_Text(0, 8), "");
  EXPECT_EQ(Fix_Error_Detail_Text(32, 0), "");
}

// Eight words hold 8 detail bits for each of 32 error bits. Error bit b uses byte b % 4 of word b
// / 4: bit 3 gives byte 3 of word 0, 0x44, and bit 31 gives byte 3 of word 7, 0x80.
TEST(Fix_Error_Texts, Detail_Bits_Of_An_Error_Bit) {
  std::array<int32_t, 8> words{};
  words[0] = 0x44332211;
  words[7] = static_cast<int32_t>(0x80000000u);
  EXPECT_EQ(Fix_Error_Detail_Bits(words, 0), 0x11);
  EXPECT_EQ(Fix_Error_Detail_Bits(words, 3), 0x44);
  EXPECT_EQ(Fix_Error_Detail_Bits(words, 4), 0x00);
  EXPECT_EQ(Fix_Error_Detail_Bits(words, 31), 0x80);
  EXPECT_EQ(Fix_Error_Detail_Bits(words, 32), 0);
}

// Each set error bit gives its name, followed by one line per set detail bit. Lines are joined by
// newlines without a trailing one.
TEST(Fix_Error_Texts, Bubble_Text) {
  std::array<int32_t, 8> words{};
  EXPECT_EQ(Fix_Error_Bubble_Text(0, words), "No Error");
  // Bit 6 uses byte 2 of word 1, here 0x05, so detail bits 0 and 2. Bit 9 uses byte 1 of word 2,
  // which is zero, so only its name appears.
  words[1] = 0x00050000;  // error bit 6: detail bits 0 and 2
  words[7] = static_cast<int32_t>(0x80000000u);  // error bit 31: detail bit 7
  const int32_t error_word = static_cast<int32_t>((1u << 6) | (1u << 9) | (1u << 31));
  EXPECT_EQ(Fix_Error_Bubble_Text(error_word, words),
            "Holding brake error\n"
            "   - bit06- extbit00\n"
            "   - bit06- extbit02\n"
            "Module over temperature\n"
            "Error - bit31\n"
            "   - bit31- extbit07");
}

// Axis a reads Error_Word + a and the detail words at Error_Detail_Word + 2 * w + a. Axis 0 shows
// "No Error" despite a detail word of -1, because detail bits are only read for set error bits.
TEST(Fix_Error_Texts, Axis_Error_Text_Reads_The_Axis_Registers) {
  T_Pole_Fix_Param t;
  for (int n = 0; n < Fix_Param_Count; ++n) t.Store_Fix_Param_Info(n, 0, 0);
  t.Store_Fix_Param_Answer(Fix_Index::Error_Word + 1, 0, 1 << 2);
  // Axis 1 word 0: byte 2 belongs to error bit 2, and 0x02 there is detail bit 1.
  t.Store_Fix_Param_Answer(Fix_Index::Error_Detail_Word + 1, 0, 0x00020000);  // bit 2, detail 1
  t.Store_Fix_Param_Answer(Fix_Index::Error_Detail_Word, 0, -1);               // first axis only
  EXPECT_EQ(t.Axis_Error_Text(0), "No Error");
  EXPECT_EQ(t.Axis_Error_Text(1), "Error - bit2\n   - bit02- extbit01");
}

// ---------------------------------------------------------------- program table

TEST(Fix_Param_Program_Table, Module_Functions_Reach_One_Table) {
  // The module functions all act on one program-wide table, which uses the program's parameter
  // table for its links.
  EXPECT_EQ(&Fix_Param_Table(), &Fix_Param_Table());
  EXPECT_EQ(Fix_Param_Table().Param_Table_Used(), &Param_Table());
  Init_Fix_Params();
  Fix_Param_Table().Store_Fix_Param_Info(Fix_Index::Operating_Mode, 0, 3);
  EXPECT_EQ(Get_Fix_Param_Value(Fix_Index::Operating_Mode), 3);
  Set_Fix_Param_Value(Fix_Index::Operating_Mode, 0);
  EXPECT_EQ(Get_Fix_Param_Text(Fix_Index::Operating_Mode), "0");
  EXPECT_TRUE(Fix_Param_Valid(Fix_Index::Operating_Mode));
  // Only Operating_Mode was stored, so the next index stays absent.
  EXPECT_FALSE(Fix_Param_Present(Fix_Index::Operating_Mode + 1));
  Free_Fix_Params();
  // Free_Fix_Params leaves the entry absent, so its text returns to "-".
  EXPECT_EQ(Get_Fix_Param_Text(Fix_Index::Operating_Mode), "-");
}

}  // namespace
