// The parameter grid's logic on a small table read by the definition loader:
// value texts per axis, the lookup by register address, the group filter and
// the rows of a fill, the refresh of monitored rows, and the click, enter and
// tick rules of the group check lists.
#include <gtest/gtest.h>

#include <string>

#include "Decode_File.h"
#include "Default_Texts.h"
#include "Param_Func.h"
#include "Recording_Sink.h"

namespace {

// Basic groups by first appearance: Network 0, Motor 1, Motion 2. User
// groups: Service 0, Tuning 1. The loader sorts the rows by basic group.
const QStringList Fixture_Lines = {
    QStringLiteral("Bus address   | Network | 1 | 0 | 12 | 0 | 12 | 1 | 0 | 0  |    | Address on the bus | Service"),
    QStringLiteral("Current limit | Motor   | 0 | 5 | 1  | 6 | 1  | 1 | 1 | 0  | mA | Peak current       | Tuning\\Service"),
    QStringLiteral("Position      | Motion  | 0 | 25| 4  | 26| 4  | 0 | 1 | 7  | inc| Actual position    |"),
    QStringLiteral("Mode          | Motor   | 0 | 5 | 2  | 6 | 2  | 1 | 0 | 12 |    | Mode\\0=Off\\1=On  | Tuning"),
    QStringLiteral("Motor temp    | Motor   | 0 | 5 | 3  | 6 | 3  | 0 | 1 | 14 | C  | Winding\\T:2\\T:2  |"),
};

// Rows after sorting.
enum Row { Bus_Address, Current_Limit, Mode, Motor_Temp, Position, Position_High, Row_Count };
constexpr int Network = 0, Motor = 1, Motion = 2;
constexpr int Service = 0, Tuning = 1;
// Map entries at or above C are caption rows: C plus a basic-group index, so the name comes from
// T_Pole_Basic_Skupin_Param[entry - C].
constexpr int32_t C = Param_Caption_Row;

// Each Fixture reads the same lines into a fresh table, so values and flags that one case changes
// never reach the next case.
struct Fixture {
  T_Param_Table t;
  Fixture() {
    Recording_Sink sink;
    TDecode_File decoder(t);
    int line = 0, item = 0, file = 0;
    // line, item and file are out-parameters that say where reading stopped; the first EXPECT
    // prints them when reading fails.
    const bool ok = decoder.Read_Param_Definition_Lines({Fixture_Lines}, line, item, file);
    EXPECT_TRUE(ok) << "line " << line << " item " << item;
    // Five definition lines give six rows because Position also has the row Position_High holding
    // its second half.
    EXPECT_EQ(t.Count(), Row_Count);
  }
  // What a drive answers: every row present and valid on the given axes
  // (a common parameter has its state on the first axis only).
  void Connect(int axes) {
    // axes 0 leaves every row absent, 1 makes only axis 0 present, and 2 makes both present. A
    // common row (Combine != 0) is never present on axis 1, whatever the count.
    for (int r = 0; r < t.Count(); ++r)
      for (int a = 0; a < 2; ++a) {
        const bool present = a < axes && (a == 0 || t.T_Pole_Param[r].Combine == 0);
        t.T_Pole_Param[r].Axis_Param[a].Enable = present;
        t.T_Pole_Param[r].Axis_Param[a].Correct_Value = present;
      }
    // Values are stored whatever the flags say, so only Enable and Correct_Value decide whether a
    // value's text or "-" is shown.
    t.Store_Value(Bus_Address, 0, 12345);
    t.Store_Value(Current_Limit, 0, 1500);
    t.Store_Value(Current_Limit, 1, -2500);
    // The low word comes first: 705032704 + 1 * 2^32 = 705032704 + 4294967296 = 5000000000.
    t.Store_Value_Pair(Position, 0, 705032704, 1);  // 5 000 000 000
    // Both words all ones read as the 64-bit value -1, not 2^32 - 1.
    t.Store_Value_Pair(Position, 1, -1, -1);        // -1
    t.Store_Value(Mode, 0, 1);
    // Mode's list has only 0=Off and 1=On, so 7 has to show as ">7<".
    t.Store_Value(Mode, 1, 7);  // no entry in the list
    t.Store_Value(Motor_Temp, 0, 1200);
    t.Store_Value(Motor_Temp, 1, 980);
  }
};

// Converting to std::string lets EXPECT_EQ compare against a char literal and print both sides
// readably on failure.
std::string Text(const QString& s) { return s.toStdString(); }

// ---- Queries ---------------------------------------------------------------------

TEST(Param_Func, Value_Texts_Per_Axis) {
  struct Case {
    const char* what;
    int axes;
    int row;
    const char* axis_0;
    const char* axis_1;
  };
  // Numbers are grouped by three with spaces. A common row shows axis 0's value in both columns,
  // even on a one-axis drive. Motor temp's description has T: entries but no characteristic, so
  // the raw value is shown in parentheses with Ohm.
  const Case cases[] = {
      {"not connected", 0, Current_Limit, "-", "-"},
      {"not connected, common", 0, Bus_Address, "-", "-"},
      {"common: both axes from the first", 2, Bus_Address, "12 345", "12 345"},
      {"per axis", 2, Current_Limit, "1 500", "-2 500"},
      {"64-bit pair", 2, Position, "5 000 000 000", "-1"},
      {"value list; a value without entry", 2, Mode, "On", ">7<"},
      {"temperature without characteristic", 2, Motor_Temp, "(1 200 Ohm)", "(980 Ohm)"},
      {"one-axis drive: second axis absent", 1, Current_Limit, "1 500", "-"},
      {"one-axis drive: 64-bit second axis absent", 1, Position, "5 000 000 000", "-"},
      {"one-axis drive: common keeps both", 1, Bus_Address, "12 345", "12 345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture per case keeps one case's Connect from deciding the presence flags of the
    // next.
    Fixture f;
    f.Connect(c.axes);
    EXPECT_EQ(Text(Param_Value_Text(f.t, c.row, 0)), c.axis_0);
    EXPECT_EQ(Text(Param_Value_Text(f.t, c.row, 1)), c.axis_1);
  }
}

TEST(Param_Func, Invalid_Values_Show_Their_Text) {
  Fixture f;
  f.Connect(2);
  // A refused request leaves "?" in the axis's state.
  f.t.T_Pole_Param[Current_Limit].Axis_Param[1].Correct_Value = false;
  // With Correct_Value false, the value text becomes this stored text instead of the number; the
  // other axis is unaffected.
  f.t.Set_Incorrect_Text(Current_Limit, 1, QStringLiteral("?"));
  EXPECT_EQ(Text(Param_Value_Text(f.t, Current_Limit, 1)), "?");
  EXPECT_EQ(Text(Param_Value_Text(f.t, Current_Limit, 0)), "1 500");
  EXPECT_EQ(Param_Cell_Look(f.t, Current_Limit, 1), TParam_Cell_Look::Invalid);
  // A 64-bit value needs both halves valid.
  f.t.T_Pole_Param[Position_High].Axis_Param[0].Correct_Value = false;
  // Position's low half stays valid, but the cleared high half makes the pair invalid while it
  // still counts as having a value.
  EXPECT_FALSE(Param_Value_Valid(f.t, Position, 0));
  EXPECT_TRUE(Param_Has_Value(f.t, Position, 0));
  // An invalid value shows the axis's incorrect text, and none was set for this row.
  EXPECT_EQ(Text(Param_Value_Text(f.t, Position, 0)), "");  // nothing set the text yet
  // Rows outside the table.
  EXPECT_EQ(Text(Param_Value_Text(f.t, -1, 0)), "-");
  EXPECT_EQ(Text(Param_Value_Text(f.t, Row_Count, 0)), "-");
  EXPECT_FALSE(Param_Has_Value(f.t, -1, 0));
  EXPECT_FALSE(Param_Value_Valid(f.t, -1, 1));
}

TEST(Param_Func, Cell_Looks) {
  Fixture f;
  f.Connect(1);
  // With this flag set, Mode shows as Read_Only on axis 0, where otherwise it would be writable.
  f.t.T_Pole_Param[Mode].Device_RO_Type = true;  // limits allow no value
  struct Case {
    int row, axis;
    TParam_Cell_Look look;
  };
  // On a one-axis drive, axis 1 of a non-common row has No_Value, but Bus_Address, a common row,
  // is Writable there because it uses axis 0's state.
  const Case cases[] = {
      {Current_Limit, 0, TParam_Cell_Look::Writable},  {Current_Limit, 1, TParam_Cell_Look::No_Value},
      {Position, 0, TParam_Cell_Look::Read_Only},      {Position, 1, TParam_Cell_Look::No_Value},
      {Mode, 0, TParam_Cell_Look::Read_Only},          {Bus_Address, 1, TParam_Cell_Look::Writable},
      {-1, 0, TParam_Cell_Look::No_Value},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " axis " << c.axis);
    EXPECT_EQ(Param_Cell_Look(f.t, c.row, c.axis), c.look);
  }
}

// Which value texts are numbers (cut at their start when too wide): not a
// value-list or temperature text, nor "-" or the incorrect-value text.
TEST(Param_Func, Value_Texts_That_Are_Numbers) {
  Fixture f;
  f.Connect(1);
  // Bus_Address axis 0 now shows its incorrect text, so it no longer counts as a number.
  f.t.T_Pole_Param[Bus_Address].Axis_Param[0].Correct_Value = false;
  struct Case {
    int row, axis;
    bool number;
  };
  // Current_Limit axis 1 is absent on a one-axis drive and shows "-", so it is not a number
  // either.
  const Case cases[] = {
      {Current_Limit, 0, true}, {Position, 0, true},     {Mode, 0, false}, {Motor_Temp, 0, false},
      {Current_Limit, 1, false}, {Bus_Address, 0, false}, {-1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " axis " << c.axis);
    EXPECT_EQ(Param_Value_Is_Number(f.t, c.row, c.axis), c.number);
  }
}

TEST(Param_Func, Common_And_Axis_Selection) {
  Fixture f;
  EXPECT_TRUE(Is_Common_Param(f.t, Bus_Address));
  EXPECT_FALSE(Is_Common_Param(f.t, Current_Limit));
  EXPECT_FALSE(Is_Common_Param(f.t, -1));
  struct Case {
    int row, axis;
    bool common, first, second, selected;
  };
  // From these cases: a common row is selected only when common is set and the axis is 0. A
  // non-common row is selected on axis 0 when first is set, and on axis 1 when second is set. Row
  // -1 is never selected.
  const Case cases[] = {
      {Bus_Address, 0, true, false, false, true},   {Bus_Address, 1, false, true, true, false},
      {Current_Limit, 0, false, true, false, true}, {Current_Limit, 1, false, true, false, false},
      {Current_Limit, 1, true, false, true, true},  {Current_Limit, 0, true, false, true, false},
      {-1, 0, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " axis " << c.axis);
    EXPECT_EQ(Param_Axis_Selected(f.t, c.row, c.axis, c.common, c.first, c.second), c.selected);
  }
}

TEST(Param_Func, Find_Param_By_Address) {
  Fixture f;
  // A row defined after the others at the address of an earlier row's
  // second axis, of another type.
  T_Def_Param late = f.t.T_Pole_Param[Current_Limit];
  late.Name = QStringLiteral("Late");
  late.Unit_Type = 1;
  late.Axis_Param[0].Adr_Group = 6;
  late.Axis_Param[0].Adr_Item = 2;
  f.t.T_Pole_Param.push_back(late);
  // push_back appends the copy, so its row index is the old count, Row_Count.
  const int Late = Row_Count;
  struct Case {
    const char* what;
    int group, item, type;
    bool found;
    int row, axis;
  };
  // The search walks the table in order and takes the first row whose address matches on either
  // axis, where the type matches or Any_Param_Type is given. At 6/2, Mode wins with
  // Any_Param_Type, and Late is found only when type 1 is asked for. A 64-bit first row matches at
  // its own address, 26/4 on axis 1. The address of its second half, 25/5, is never found,
  // whatever type is asked for. Group 261 is not taken as group 5.
  const Case cases[] = {
      {"common: first axis", 0, 12, Any_Param_Type, true, Bus_Address, 0},
      {"second axis", 6, 1, Any_Param_Type, true, Current_Limit, 1},
      {"exact type", 5, 2, 12, true, Mode, 0},
      {"type differs", 5, 2, 0, false, -1, -1},
      {"first row in table order wins", 6, 2, Any_Param_Type, true, Mode, 1},
      {"a later row of the asked type", 6, 2, 1, true, Late, 0},
      {"64-bit first row", 26, 4, 7, true, Position, 1},
      {"second rows are skipped", 25, 5, Any_Param_Type, false, -1, -1},
      {"second-row type is never found", 25, 5, 254, false, -1, -1},
      {"no such register", 9, 9, Any_Param_Type, false, -1, -1},
      {"group outside a byte", 256 + 5, 1, Any_Param_Type, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting both at 99 shows that a miss sets them to -1 and does not just leave them alone.
    int row = 99, axis = 99;
    EXPECT_EQ(Find_Param_By_Address(f.t, c.group, c.item, c.type, row, axis), c.found);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(axis, c.axis);
  }
}

// ---- Filter and fill ---------------------------------------------------------------

T_Param_Filter Groups(std::initializer_list<int> basic, std::initializer_list<int> user = {}, bool incorrect = false) {
  T_Param_Filter f;
  // Indexes must lie inside Basic and User; each listed group is set on.
  for (int g : basic) f.Basic[g] = true;
  for (int g : user) f.User[g] = true;
  f.Incorrect = incorrect;
  return f;
}

TEST(Param_Func, Fill_By_Filter) {
  struct Case {
    const char* what;
    int axes;
    T_Param_Filter filter;
    T_Pole_Indexu_Param map;
  };
  // Each group with at least one listed row gets a caption entry ahead of its rows, and
  // Position_High never gets a row of its own. User groups choose rows by membership, so Service
  // brings Bus_Address and Current_Limit. With the incorrect filter, an absent axis counts as
  // incorrect. No drive lists every row; a one-axis drive lists every non-common row, since their
  // axis 1 is absent. The filter's choices add up.
  const Case cases[] = {
      {"every basic group", 2, Groups({Network, Motor, Motion}),
       {C + Network, Bus_Address, C + Motor, Current_Limit, Mode, Motor_Temp, C + Motion, Position}},
      {"nothing chosen", 2, Groups({}), {}},
      {"one basic group", 2, Groups({Motion}), {C + Motion, Position}},
      {"a user group", 2, Groups({}, {Service}), {C + Network, Bus_Address, C + Motor, Current_Limit}},
      {"basic and user groups", 2, Groups({Motion}, {Tuning}), {C + Motor, Current_Limit, Mode, C + Motion, Position}},
      {"incorrect, every value valid", 2, Groups({}, {}, true), {}},
      {"incorrect, not connected: everything", 0, Groups({}, {}, true),
       {C + Network, Bus_Address, C + Motor, Current_Limit, Mode, Motor_Temp, C + Motion, Position}},
      {"incorrect, one-axis drive: every parameter that is not common", 1, Groups({}, {}, true),
       {C + Motor, Current_Limit, Mode, Motor_Temp, C + Motion, Position}},
      {"incorrect or a group", 1, Groups({Network}, {}, true),
       {C + Network, Bus_Address, C + Motor, Current_Limit, Mode, Motor_Temp, C + Motion, Position}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Connect(c.axes);
    const T_Param_Grid_Rows rows = Fill_Param_Rows(f.t, c.filter);
    EXPECT_EQ(rows.Map, c.map);
    // Text runs parallel to Map, one five-column entry per grid row.
    ASSERT_EQ(rows.Text.size(), rows.Map.size());
    for (size_t i = 0; i < rows.Map.size(); ++i) {
      const int32_t e = rows.Map[i];
      const T_Param_Row_Texts& t = rows.Text[i];
      // A caption row carries only the group name, in column 0.
      if (e >= C) {
        EXPECT_EQ(t[0], f.t.T_Pole_Basic_Skupin_Param[e - C]);
        EXPECT_TRUE(t[1].isEmpty() && t[2].isEmpty() && t[3].isEmpty() && t[4].isEmpty());
        continue;
      }
      // A parameter row holds name, the values of axis 0 and axis 1, unit and description, the
      // same texts the queries give.
      const T_Def_Param& p = f.t.T_Pole_Param[e];
      EXPECT_EQ(t[0], p.Name);
      EXPECT_EQ(t[1], Param_Value_Text(f.t, e, 0));
      EXPECT_EQ(t[2], Param_Value_Text(f.t, e, 1));
      EXPECT_EQ(t[3], p.Unit_);
      EXPECT_EQ(t[4], p.Description);
      if (c.axes == 0) {
        EXPECT_EQ(Text(t[1]), "-");
        EXPECT_EQ(Text(t[2]), "-");
      }
    }
  }
}

TEST(Param_Func, Listed_By_Filter_Second_Rows_Follow_Their_First) {
  Fixture f;
  f.Connect(2);
  // Only the high half's second axis is made invalid.
  f.t.T_Pole_Param[Position_High].Axis_Param[1].Correct_Value = false;
  const T_Param_Filter incorrect = Groups({}, {}, true);
  // The invalid half lists both rows, yet the fill below shows the pair as Position alone.
  EXPECT_TRUE(Param_Listed_By_Filter(f.t, Position, incorrect));
  EXPECT_TRUE(Param_Listed_By_Filter(f.t, Position_High, incorrect));
  EXPECT_FALSE(Param_Listed_By_Filter(f.t, Current_Limit, incorrect));
  EXPECT_FALSE(Param_Listed_By_Filter(f.t, -1, Groups({Network, Motor, Motion})));
  // The pair gives one row with its caption.
  EXPECT_EQ(Fill_Param_Rows(f.t, incorrect).Map, (T_Pole_Indexu_Param{C + Motion, Position}));
}

TEST(Param_Func, Refresh_Rewrites_Monitored_Rows_Only) {
  Fixture f;
  f.Connect(2);
  // The full map is {C+Network, Bus_Address, C+Motor, Current_Limit, Mode, Motor_Temp, C+Motion,
  // Position}, so Current_Limit is grid row 3 and Position grid row 7.
  T_Param_Grid_Rows rows = Fill_Param_Rows(f.t, Groups({Network, Motor, Motion}));
  // Nothing moved: nothing changes.
  EXPECT_TRUE(Refresh_Param_Grid_Values(f.t, rows).empty());
  f.t.Store_Value(Current_Limit, 1, 42);   // monitored
  f.t.Store_Value(Bus_Address, 0, 7);      // not monitored
  // Low word 5 with high word 0 is the 64-bit value 5.
  f.t.Store_Value_Pair(Position, 0, 5, 0);  // monitored
  const T_Pole_Indexu_Param map = rows.Map;
  // Only monitored rows are rewritten, so Bus_Address's new 7 is not reported and not shown.
  const std::vector<int> changed = Refresh_Param_Grid_Values(f.t, rows);
  EXPECT_EQ(changed, (std::vector<int>{3, 7}));  // Current_Limit, Position
  // Refresh changes texts only; the rows and their order stay.
  EXPECT_EQ(rows.Map, map);
  EXPECT_EQ(Text(rows.Text[3][2]), "42");
  EXPECT_EQ(Text(rows.Text[3][1]), "1 500");
  EXPECT_EQ(Text(rows.Text[7][1]), "5");
  EXPECT_EQ(Text(rows.Text[1][1]), "12 345");  // keeps the text of the fill
  // The drive goes away: monitored rows show "-".
  f.Connect(0);
  Refresh_Param_Grid_Values(f.t, rows);
  EXPECT_EQ(Text(rows.Text[3][1]), "-");
  // An unmonitored row keeps its old text even with the drive gone.
  EXPECT_EQ(Text(rows.Text[1][1]), "12 345");
}

TEST(Param_Func, Written_Values_Rewrite_The_Named_Rows_On_Present_Axes) {
  Fixture f;
  f.Connect(2);
  T_Param_Grid_Rows rows = Fill_Param_Rows(f.t, Groups({Network, Motor, Motion}));
  f.t.Store_Value(Bus_Address, 0, 7);    // read back, not monitored
  f.t.Store_Value(Mode, 0, 0);           // changed but not read back
  f.t.Store_Value(Current_Limit, 0, 11);  // read back on both axes
  f.t.Store_Value(Current_Limit, 1, 22);
  // Axis 2 absent: its column keeps its text.
  EXPECT_EQ(Show_Written_Param_Values(f.t, rows, {Bus_Address, Current_Limit}, true, false),
            (std::vector<int>{1, 3}));
  // The bools say which axes are present. Only the named rows are rewritten, and only in the
  // columns of present axes; the result lists their grid rows.
  EXPECT_EQ(Text(rows.Text[1][1]), "7");
  EXPECT_EQ(Text(rows.Text[3][1]), "11");
  // Axis 1 was passed as absent, so column 2 keeps the text from the fill, not 22.
  EXPECT_EQ(Text(rows.Text[3][2]), "-2 500");
  // Mode was not named, so its stored 0 is not shown.
  EXPECT_EQ(Text(rows.Text[4][1]), "On");  // Mode keeps the text of the fill
  // Both present: the second columns follow (a common parameter shows its
  // first axis's value there too).
  EXPECT_EQ(Show_Written_Param_Values(f.t, rows, {Bus_Address, Current_Limit}, true, true),
            (std::vector<int>{1, 3}));
  // Bus_Address is common, so its column 2 takes axis 0's 7.
  EXPECT_EQ(Text(rows.Text[1][2]), "7");
  EXPECT_EQ(Text(rows.Text[3][2]), "22");
  // Rows already right are not reported.
  EXPECT_TRUE(Show_Written_Param_Values(f.t, rows, {Bus_Address, Current_Limit}, true, true).empty());
  // An empty list of rows rewrites nothing.
  EXPECT_TRUE(Show_Written_Param_Values(f.t, rows, {}, true, true).empty());
}

// ---- Group check lists ------------------------------------------------------------------

using L = T_Group_Panel_Lists;

// One event on the panel's lists: E enter, C click, T tick (box := on),
// P header click.
struct Step {
  // 'E', 'C', 'T' or 'P'; Run_Steps picks the list call by it.
  char op;
  L::TList list;
  int index;
  bool on;
};
// Entering names no item, so the index is -1.
Step Enter(L::TList l) { return {'E', l, -1, false}; }
Step Click(L::TList l, int i) { return {'C', l, i, false}; }
Step Tick(L::TList l, int i, bool on) { return {'T', l, i, on}; }
// Run_Steps ignores the list and index of a header step.
Step Panel() { return {'P', L::All_List, -1, false}; }
// What a mouse click does: focus, the box when it hit the box, the click.
std::vector<Step> User_Click(L::TList l, int i) { return {Enter(l), Click(l, i)}; }
// The click after the tick on the same item is what lets the click rules decide the highlight
// after a tick.
std::vector<Step> User_Tick(L::TList l, int i, bool on) { return {Enter(l), Tick(l, i, on), Click(l, i)}; }

// a is taken by value, so chained + builds a new sequence and leaves its operands unchanged.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Run_Steps(L& lists, const std::vector<Step>& steps) {
  for (const Step& s : steps) switch (s.op) {
      case 'E': lists.Enter(s.list); break;
      case 'C': lists.Click(s.list, s.index); break;
      case 'T': lists.Click_Check(s.list, s.index, s.on); break;
      case 'P': lists.Panel_Click(); break;
    }
}

// The basic panel of the parameter page as start-up leaves it: item 0
// "Incorrect Parameters", item 1 "All groups", four groups, "All groups"
// highlighted.
L Basic_Panel() {
  L lists(1, 0);
  lists.Fill_Groups(4, true);
  // This highlight counts as the list's last click, which is why the first click on item 1 removes
  // it.
  lists.Highlight(L::All_List, 1);
  return lists;
}

TEST(Param_Func, Group_List_Rules) {
  constexpr auto A = L::All_List;
  constexpr auto G = L::Group_List;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int all_highlight, group_highlight;
    std::vector<bool> all_ticked, group_ticked;
    std::vector<bool> chosen;  // groups 0..3
    bool incorrect;
  };
  // -1 means no highlight. A highlighted group, or a highlighted All groups, chooses groups, and
  // ticked groups add to that. A second click on the remembered item removes its highlight, and so
  // does every later click on it, until another item is clicked or the other list is entered. The
  // header removes both highlights but not the remembered item. Ticking Incorrect Parameters
  // clears the group ticks, while ticks made earlier survive simply entering the other list.
  const Case cases[] = {
      {"start-up: All groups highlighted lists everything", {}, 1, -1, {false, false}, {false, false, false, false},
       {true, true, true, true}, false},
      {"a group clicked: only that group", User_Click(G, 2), -1, 2, {false, false}, {false, false, false, false},
       {false, false, true, false}, false},
      {"the same group a second time loses its highlight", User_Click(G, 2) + User_Click(G, 2), -1, -1,
       {false, false}, {false, false, false, false}, {false, false, false, false}, false},
      {"and a third time too", User_Click(G, 2) + User_Click(G, 2) + User_Click(G, 2), -1, -1, {false, false},
       {false, false, false, false}, {false, false, false, false}, false},
      {"another group clicked after that", User_Click(G, 2) + User_Click(G, 2) + User_Click(G, 1), -1, 1,
       {false, false}, {false, false, false, false}, {false, true, false, false}, false},
      {"entering the other list makes the list forget",
       User_Click(G, 2) + User_Click(G, 2) + std::vector<Step>{Enter(A), Enter(G)} + User_Click(G, 2), -1, 2,
       {false, false}, {false, false, false, false}, {false, false, true, false}, false},
      {"the All list clicked first time after start-up removes its highlight", User_Click(A, 1), -1, -1,
       {false, false}, {false, false, false, false}, {false, false, false, false}, false},
      {"Incorrect Parameters highlighted", User_Click(A, 0), 0, -1, {false, false}, {false, false, false, false},
       {false, false, false, false}, true},
      {"ticking All groups ticks every group", User_Tick(A, 1, true), -1, -1, {false, true}, {true, true, true, true},
       {true, true, true, true}, false},
      {"unticking one group unticks All groups", User_Tick(A, 1, true) + User_Tick(G, 3, false), -1, 3,
       {false, false}, {true, true, true, false}, {true, true, true, true}, false},
      {"the box of a group clicked twice: ticked, highlight gone",
       User_Tick(G, 0, true) + User_Tick(G, 1, true) + User_Tick(G, 1, false) + User_Tick(G, 1, true), -1, -1,
       {false, false}, {true, true, false, false}, {true, true, false, false}, false},
      {"ticking every group ticks All groups",
       User_Tick(G, 0, true) + User_Tick(G, 1, true) + User_Tick(G, 2, true) + User_Tick(G, 3, true), -1, 3,
       {false, true}, {true, true, true, true}, {true, true, true, true}, false},
      {"ticking Incorrect Parameters sets the groups to All groups",
       User_Tick(G, 0, true) + User_Tick(A, 0, true), 0, -1, {true, false}, {false, false, false, false},
       {false, false, false, false}, true},
      {"the header removes both highlights", User_Click(G, 2) + std::vector<Step>{Panel()}, -1, -1,
       {false, false}, {false, false, false, false}, {false, false, false, false}, false},
      {"after the header the remembered item still loses its highlight",
       User_Click(G, 2) + std::vector<Step>{Panel()} + User_Click(G, 2), -1, -1, {false, false},
       {false, false, false, false}, {false, false, false, false}, false},
      {"ticks survive entering the other list", User_Tick(G, 1, true) + User_Click(A, 0), 0, -1, {false, false},
       {false, true, false, false}, {false, true, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the start-up panel, not from the end of the case before.
    L lists = Basic_Panel();
    Run_Steps(lists, c.steps);
    EXPECT_EQ(lists.Highlighted(A), c.all_highlight);
    EXPECT_EQ(lists.Highlighted(G), c.group_highlight);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lists.Ticked(A, i), c.all_ticked[i]) << "All list item " << i;
    for (int g = 0; g < 4; ++g) {
      EXPECT_EQ(lists.Ticked(G, g), c.group_ticked[g]) << "group " << g;
      EXPECT_EQ(lists.Group_Chosen(g), c.chosen[g]) << "group " << g;
    }
    EXPECT_EQ(lists.Incorrect_Chosen(), c.incorrect);
  }
}

TEST(Param_Func, Refilling_The_Groups_Resets_The_Lists) {
  L lists = Basic_Panel();
  Run_Steps(lists, User_Tick(L::Group_List, 2, true) + User_Tick(L::All_List, 0, true));
  // Refilling with three groups clears the ticks in both lists, the highlight and the remembered
  // click.
  lists.Fill_Groups(3, false);
  EXPECT_EQ(lists.Count(L::Group_List), 3);
  EXPECT_FALSE(lists.Ticked(L::All_List, 0));
  for (int g = 0; g < 3; ++g) EXPECT_FALSE(lists.Ticked(L::Group_List, g));
  EXPECT_EQ(lists.Highlighted(L::Group_List), -1);
  EXPECT_EQ(lists.Clicked(L::Group_List), -1);
  // Out-of-range events change nothing.
  lists.Click(L::Group_List, 3);
  lists.Click_Check(L::Group_List, -1, true);
  EXPECT_EQ(lists.Highlighted(L::Group_List), -1);
  EXPECT_FALSE(lists.Group_Chosen(3));
}

TEST(Param_Func, Filter_From_Both_Panels) {
  L basic = Basic_Panel();
  L user(0);
  user.Fill_Groups(2, false);
  // Clicking group 1 highlights it. Entering All to tick Incorrect Parameters removes group 1's
  // highlight. The second click on item 0, now the remembered item, removes its highlight but
  // leaves its tick.
  Run_Steps(basic, User_Click(L::Group_List, 1) + User_Tick(L::All_List, 0, true) + User_Click(L::All_List, 0));
  Run_Steps(user, User_Tick(L::Group_List, 1, true));
  // The basic panel gives Basic and Incorrect; the user panel gives User.
  const T_Param_Filter f = Param_Filter_From_Lists(basic, user);
  EXPECT_TRUE(f.Incorrect);  // ticked, its highlight removed by the second click
  for (int g = 0; g < Max_Basic_Groups; ++g) EXPECT_EQ(f.Basic[g], false) << g;  // group 1 lost it on entering All
  for (int g = 0; g < Max_User_Groups; ++g) EXPECT_EQ(f.User[g], g == 1) << g;
  // "All groups" of the user panel chooses every user group.
  Run_Steps(user, User_Tick(L::All_List, 0, true));
  const T_Param_Filter all = Param_Filter_From_Lists(basic, user);
  for (int g = 0; g < Max_User_Groups; ++g) EXPECT_TRUE(all.User[g]) << g;
  EXPECT_TRUE(all.Incorrect);
}

}  // namespace
