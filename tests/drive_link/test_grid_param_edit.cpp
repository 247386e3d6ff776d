// Editing in the parameter grid without widgets, on the drive link's own
// request primitives against a fake library: which cells open which editor,
// the text checks with both messages, 64-bit values written as two halves
// and checked exactly, a common parameter edited from the second column, a
// refused write, temperatures with a known and an unknown sensor, fast input
// mode, the value list's commit and Esc, the context menu's decisions and
// the information bubble's lines.
#include <gtest/gtest.h>

#include <bit>
#include <climits>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Grid_Param_Func.h"
#include "Link_Test_Support.h"
#include "Param_ComboBox_Func.h"
#include "../parameters/Param_Row.h"
#include "Param_Temperature_Func.h"
#include "Recording_Sink.h"
#include "Snimace.h"

namespace {

// Indices into T_Pole_Param. They hold only because SetUp calls add in this order, and because
// Append_Second_Row puts R_Pos_High and R_Count_High right after their first rows. The pairs in
// the comments are the (group, item) addresses of axis 1 and axis 2.
enum Rows {
  R_Gain = 0,     // per axis (7,1)/(8,1), -100 .. 100
  R_Common,       // common (1,0), 0 .. 1000
  R_Mode,         // value list (9,1)/(10,1): 0 Off, 1 On, 5 Fast
  R_Pos,          // 64-bit signed (5,10)/(6,10) and its second row
  R_Pos_High,
  R_Count,        // 64-bit unsigned (11,4)/(12,4) and its second row
  R_Count_High,
  R_Motor,        // temperature, fixed PT1000 on both axes, 800 .. 2000 ohm
  R_Brake,        // temperature, sensor from R_Sensor (not valid: unknown)
  R_Sensor,       // sensor type (3,20)/(4,20)
  R_Read_Only,    // RW_Type 0
  R_Device_RO,    // read-only by its limits
};

// Grid-map entry for a caption row. Tests pass it as a parameter wherever a row must open nothing.
constexpr int32_t Caption = Param_Caption_Row;

// Builds a parameter table against the fake library, marks every row present and valid on both
// axes, puts the link online and lays out the grid map. Each test then builds its own
// T_Grid_Param_Edit over this state.
class Grid_Edit : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    T_Param_Table& t = this->t.params;
    // Every row starts writable (RW_Type 1) with unit "u". The returned index equals the row's
    // enumerator only if rows are added in enum order.
    auto add = [&](const char* name, int type, int g0, int i0, int g1, int i1, int32_t mn, int32_t mx) {
      T_Def_Param p = Make_Param_Row(name, type, g0, i0, g1, i1);
      p.RW_Type = 1;
      p.Range_Min = mn;
      p.Range_Max = mx;
      p.Unit_ = QStringLiteral("u");
      t.T_Pole_Param.push_back(p);
      return t.Count() - 1;
    };
    add("Gain", 0, 7, 1, 8, 1, -100, 100);
    add("Common", 0, 1, 0, 1, 0, 0, 1000);
    // A non-zero Combine marks the row as common. Later tests expect it to be written to the first
    // axis and column 1, even when edited from column 2.
    t.T_Pole_Param[R_Common].Combine = 1;
    add("Mode", 12, 9, 1, 10, 1, 0, 5);
    Add_ComboBox_List(t, R_Mode);
    // Each doubled backslash is one backslash in the text. The later tests depend on this list:
    // value 5 sits at position 2, and position 1 is "On" with value 1.
    EXPECT_TRUE(Parse_ComboBox_Definition(t, R_Mode, QStringLiteral("Mode\\0=Off\\1=On\\5=Fast")));
    // Limits -2^60 .. 2^53 + 1: above 2^53 a double cannot tell 2^53 + 1 from 2^53 + 2.
    const int64_t pos_min = -(int64_t(1) << 60), pos_max = (int64_t(1) << 53) + 1;
    // The low 32 bits of each limit go in this row and the high 32 bits in the second row. For
    // example, 2^53 + 1 gives low 1 and high 2^21. -2^60 gives low 0 and high -2^28.
    add("Pos", 7, 5, 10, 6, 10, int32_t(uint32_t(pos_min)), int32_t(uint32_t(pos_max)));
    t.Append_Second_Row(R_Pos);
    t.T_Pole_Param[R_Pos_High].Range_Min = int32_t(pos_min >> 32);
    t.T_Pole_Param[R_Pos_High].Range_Max = int32_t(pos_max >> 32);
    // 0 .. 2^64 - 2.
    add("Count", 10, 11, 4, 12, 4, 0, -2);
    t.Append_Second_Row(R_Count);
    t.T_Pole_Param[R_Count_High].Range_Min = 0;
    t.T_Pole_Param[R_Count_High].Range_Max = -1;
    add("Motor", 14, 19, 70, 20, 70, 800, 2000);
    add("Brake", 14, 19, 73, 20, 73, 800, 2000);
    add("Sensor", 0, 3, 20, 4, 20, 0, 255);
    // Each conversion slot must exist before its definition is parsed.
    for (int row : {int(R_Motor), int(R_Brake)}) t.Add_Temperature_Conversion(row);
    EXPECT_TRUE(t.Parse_Temperature_Conversion(R_Motor, QStringLiteral("Motor\\T:5\\T:5"), 1, 12));
    // Brake names (3,20)/(4,20), which are the Sensor row's addresses. So the Sensor row must
    // already be in the table when the names are resolved below.
    EXPECT_TRUE(t.Parse_Temperature_Conversion(R_Brake, QStringLiteral("Brake\\3:20\\4:20"), 2, 12));
    int line = 0, item = 0;
    EXPECT_TRUE(t.Resolve_Sensor_Type_Params(line, item));
    add("Read only", 0, 13, 1, 14, 1, 0, 10);
    t.T_Pole_Param[R_Read_Only].RW_Type = 0;
    // Minimum 10 above maximum 0, together with Device_RO_Type. The grid must treat this row as
    // not editable on either axis.
    add("Device RO", 0, 15, 1, 16, 1, 10, 0);
    t.T_Pole_Param[R_Device_RO].Device_RO_Type = true;
    // Present and valid on both axes, as after the initial read; the sensor
    // type has no valid value.
    for (auto& row : t.T_Pole_Param)
      for (auto& a : row.Axis_Param) {
        a.Enable = true;
        a.Correct_Value = true;
      }
    // With no valid sensor type, Brake's sensor is unknown, so its values are typed and shown in
    // ohms.
    for (auto& a : t.T_Pole_Param[R_Sensor].Axis_Param) a.Correct_Value = false;
    this->t.link.Comm_Online = true;
    // Grid row to parameter index. Row 0 is the caption. R_Pos_High, R_Count_High and R_Sensor are
    // not grid rows.
    map = {Caption, R_Gain, R_Common, R_Mode, R_Pos, R_Count, R_Motor, R_Brake, R_Read_Only, R_Device_RO};
  }
  void TearDown() override { Unload_Comm_DLL(); }

  // Linear search of the grid map; returns -1 for a parameter without a grid row.
  int Row_Of(int param) const {
    for (size_t r = 0; r < map.size(); ++r)
      if (map[r] == param) return static_cast<int>(r);
    return -1;
  }
  // Clicks the cell twice: the first click selects, the second opens.
  TGrid_Editor Open(T_Grid_Param_Edit& e, int param, int column, bool ctrl = false) {
    e.Select_Cell(Row_Of(param), column, ctrl);
    // Only the second click's Open is returned; the first click only moves the selection.
    return e.Select_Cell(Row_Of(param), column, ctrl).Open;
  }
  // Flattens the items of every recorded call, in call order.
  std::vector<T_RW_Item> Sent() {
    std::vector<T_RW_Item> items;
    for (const auto& c : fake.Calls()) items.insert(items.end(), c.items.begin(), c.items.end());
    return items;
  }

  // Shared fake. It is installed in SetUp and its calls are inspected per test; TearDown calls
  // Unload_Comm_DLL.
  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
  T_Pole_Indexu_Param map;
  // The drive link's port, as the program binds it; the program's own
  // binding (Param_Link) stays empty.
  T_Param_Link port = Drive_Param_Link();
};

TEST_F(Grid_Edit, ClicksSelectThenOpenTheEditorOfTheCell) {
  struct Case {
    const char* name;
    int param;
    int column;
    bool ctrl;
    TGrid_Editor opens;
  } cases[] = {
      {"number", R_Gain, 1, false, TGrid_Editor::Edit},
      {"second axis", R_Gain, 2, false, TGrid_Editor::Edit},
      {"value list", R_Mode, 2, false, TGrid_Editor::Combo},
      {"value list with Ctrl", R_Mode, 1, true, TGrid_Editor::Edit},
      {"common from column 2", R_Common, 2, false, TGrid_Editor::Edit},
      {"name column", R_Gain, 0, false, TGrid_Editor::None},
      {"unit column", R_Gain, 3, false, TGrid_Editor::None},
      {"read-only by definition", R_Read_Only, 1, false, TGrid_Editor::None},
      {"read-only by its limits", R_Device_RO, 2, false, TGrid_Editor::None},
      {"caption row", Caption, 1, false, TGrid_Editor::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh editor per case, so the previous case's selection cannot make the first click open
    // an editor.
    T_Grid_Param_Edit e(t.params, map, port, t.settings);
    // The first click only selects.
    const T_Grid_Cell_Action first = e.Select_Cell(Row_Of(c.param), c.column, c.ctrl);
    EXPECT_TRUE(first.Moved);
    EXPECT_EQ(first.Open, TGrid_Editor::None);
    EXPECT_EQ(e.Select_Cell(Row_Of(c.param), c.column, c.ctrl).Open, c.opens);
    EXPECT_EQ(e.Editor(), c.opens);
    // Another cell closes it.
    EXPECT_TRUE(e.Select_Cell(Row_Of(c.param), 4, false).Moved);
    EXPECT_EQ(e.Editor(), TGrid_Editor::None);
  }
  // Absent on the second axis: that column does not open; an empty grid does nothing.
  t.params.T_Pole_Param[R_Gain].Axis_Param[1].Enable = false;
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  EXPECT_EQ(Open(e, R_Gain, 2), TGrid_Editor::None);
  EXPECT_EQ(Open(e, R_Gain, 1), TGrid_Editor::Edit);
  const T_Pole_Indexu_Param none;
  T_Grid_Param_Edit empty(t.params, none, port, t.settings);
  // An empty grid map has no row 0, so nothing moves and no library call is made.
  EXPECT_FALSE(empty.Select_Cell(0, 1, false).Moved);
  EXPECT_EQ(fake.Call_Count(), 0u);
}

// Every bad text must produce exactly one error box and no request. Messages are matched by prefix
// because the 64-bit messages may carry more text.
TEST_F(Grid_Edit, TextsAreCheckedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    int param;
    int column;
    const char* text;
    const char* message;  // nullptr: written
  } cases[] = {
      {"not a number", R_Gain, 1, "abc", "'abc' is not valid value."},
      {"over the maximum", R_Gain, 1, "101", "'101' is over range (-100 .. 100)."},
      {"under the minimum", R_Gain, 2, "-101", "'-101' is over range (-100 .. 100)."},
      {"the maximum itself", R_Gain, 2, "100", nullptr},
      {"empty", R_Common, 1, "", "'' is not valid value."},
      // 64-bit values compare as integers: 2^53 + 1 is in, 2^53 + 2 out.
      {"64-bit maximum", R_Pos, 1, "9007199254740993", nullptr},
      {"64-bit one above", R_Pos, 1, "9007199254740994", "'9007199254740994' is over range"},
      {"64-bit minimum", R_Pos, 2, "-1152921504606846976", nullptr},
      {"64-bit one below", R_Pos, 2, "-1152921504606846977", "'-1152921504606846977' is over range"},
      {"unsigned 64-bit maximum", R_Count, 1, "18446744073709551614", nullptr},
      {"unsigned 64-bit above", R_Count, 1, "18446744073709551615", "'18446744073709551615' is over range"},
      {"temperature too hot", R_Motor, 1, "400", "'400' is over range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink and the fake accumulate across cases, so both are reset before each one.
    sink.boxes.clear();
    fake.Clear_Calls();
    T_Grid_Param_Edit e(t.params, map, port, t.settings);
    ASSERT_EQ(Open(e, c.param, c.column), TGrid_Editor::Edit);
    const T_Grid_Commit r = e.Commit_Edit(QString::fromUtf8(c.text));
    if (c.message) {
      EXPECT_EQ(r.Result, T_Grid_Commit::Bad_Text);
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_TRUE(sink.boxes[0].message.startsWith(QString::fromUtf8(c.message))) << sink.boxes[0].message.toStdString();
      EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
      EXPECT_EQ(fake.Call_Count(), 0u);
      EXPECT_EQ(e.Editor(), TGrid_Editor::Edit);  // stays open with the typed text
    } else {
      EXPECT_EQ(r.Result, T_Grid_Commit::Written);
      EXPECT_TRUE(sink.boxes.empty());
      EXPECT_EQ(fake.Call_Count(), 1u);
    }
  }
}

// Each case lists the expected items as (group, item, value). It also gives the grid column and
// the formatted text the commit returns, with a blank as the thousands separator.
TEST_F(Grid_Edit, WritesGoToTheAxisOfTheColumnAndIntoTheTable) {
  struct Case {
    const char* name;
    int param;
    int column;
    const char* text;
    std::vector<std::array<int, 3>> items;  // group, item, value sent
    int cell_column;
    const char* cell_text;
  } cases[] = {
      {"first axis", R_Gain, 1, "-7", {{7, 1, -7}}, 1, "-7"},
      {"second axis", R_Gain, 2, "42", {{8, 1, 42}}, 2, "42"},
      // A common parameter from column 2 writes its first axis and column 1.
      {"common from column 2", R_Common, 2, "1000", {{1, 0, 1000}}, 1, "1 000"},
      // Both halves in one request, low first.
      {"64-bit", R_Pos, 2, "-4294967297", {{6, 10, -1}, {6, 11, -2}}, 2, "-4 294 967 297"},
      {"value list with Ctrl", R_Mode, 1, "5", {{9, 1, 5}}, 1, "Fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Clear_Calls();
    T_Grid_Param_Edit e(t.params, map, port, t.settings);
    // Ctrl is held only for R_Mode, so its value list opens as a plain edit box.
    ASSERT_EQ(Open(e, c.param, c.column, c.param == R_Mode), TGrid_Editor::Edit);
    const T_Grid_Commit r = e.Commit_Edit(QString::fromUtf8(c.text));
    ASSERT_EQ(r.Result, T_Grid_Commit::Written);
    EXPECT_EQ(r.Column, c.cell_column);
    EXPECT_EQ(r.Text, QString::fromUtf8(c.cell_text));
    EXPECT_FALSE(r.Keep_Open);
    EXPECT_EQ(e.Editor(), TGrid_Editor::None);
    const auto calls = fake.Calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].items.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(calls[0].items[i].Command, Cmd_Write);
      EXPECT_EQ(calls[0].items[i].Group, c.items[i][0]);
      EXPECT_EQ(calls[0].items[i].Item, c.items[i][1]);
      EXPECT_EQ(int32_t(calls[0].items[i].Value), c.items[i][2]);
    }
    // The axis follows the column the result lands in, not the clicked one: common from column 2
    // lands in column 1, axis 0.
    const int axis = c.cell_column == 2 ? 1 : 0;
    // For the 64-bit case this compares the value held in the first row with the low half, -1.
    EXPECT_EQ(t.params.Value(c.param, axis), c.items[0][2]);
    EXPECT_EQ(Param_Value_Text(t.params, c.param, axis), r.Text);
  }
}

// Register (8,1), Gain's axis 2, is made to answer with status 3. This is a refusal from the drive
// rather than a library error.
TEST_F(Grid_Edit, ARefusedWriteShowsTheQuestionMarkAndKeepsTheEditor) {
  fake.Set_Status(8, 1, 3);
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  ASSERT_EQ(Open(e, R_Gain, 2), TGrid_Editor::Edit);
  const T_Grid_Commit r = e.Commit_Edit(QStringLiteral("5"));
  EXPECT_EQ(r.Result, T_Grid_Commit::Refused);
  EXPECT_EQ(e.Editor(), TGrid_Editor::Edit);
  EXPECT_TRUE(sink.boxes.empty());  // no message for a refusal
  // The refused cell is marked invalid and shows "?". The link stays up and no box appears.
  EXPECT_EQ(Param_Cell_Look(t.params, R_Gain, 1), TParam_Cell_Look::Invalid);
  EXPECT_EQ(Param_Value_Text(t.params, R_Gain, 1), QStringLiteral("?"));
  EXPECT_EQ(t.host.disconnects, 0);
  // The first axis is untouched.
  EXPECT_EQ(Param_Cell_Look(t.params, R_Gain, 0), TParam_Cell_Look::Writable);
  // A library error ends the connection through the primitive's own path.
  fake.Set_Default_Result(KRV_Timeout);
  EXPECT_EQ(e.Commit_Edit(QStringLiteral("5")).Result, T_Grid_Commit::Refused);
  EXPECT_EQ(t.host.disconnects, 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: (0x80)")));
}

// Motor converts degrees to ohms with the fixed PT1000 conversion. The written register value and
// the table value must both equal Sensor_Temperature_To_Resistance(25.0).
TEST_F(Grid_Edit, TemperaturesGoThroughTheSensor) {
  // PT1000 (known): typed in degrees, written in ohms, shown with one decimal.
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  ASSERT_EQ(Open(e, R_Motor, 1), TGrid_Editor::Edit);
  T_Grid_Commit r = e.Commit_Edit(QStringLiteral("25"));
  ASSERT_EQ(r.Result, T_Grid_Commit::Written);
  EXPECT_EQ(r.Text, QStringLiteral("25.0"));
  const int32_t ohm = Sensor_Temperature_To_Resistance(25.0, Sensor_Code::PT1000);
  // A PT1000 reads 1000 ohm at 0 °C and rises with temperature, so 25 °C must be above 1000.
  EXPECT_GT(ohm, 1000);
  EXPECT_EQ(int32_t(fake.Calls().back().items[0].Value), ohm);
  EXPECT_EQ(t.params.Value(R_Motor, 0), ohm);
  // The sensor-type register has no valid value: the number is ohms.
  ASSERT_EQ(Open(e, R_Brake, 2), TGrid_Editor::Edit);
  r = e.Commit_Edit(QStringLiteral("1234"));
  ASSERT_EQ(r.Result, T_Grid_Commit::Written);
  EXPECT_EQ(r.Text, QStringLiteral("(1 234 Ohm)"));
  EXPECT_EQ(fake.Calls().back().items[0].Group, 20);
  EXPECT_EQ(int32_t(fake.Calls().back().items[0].Value), 1234);
  // In ohms the limits are the raw ones.
  ASSERT_EQ(Open(e, R_Brake, 1), TGrid_Editor::Edit);
  EXPECT_EQ(e.Commit_Edit(QStringLiteral("2001")).Result, T_Grid_Commit::Bad_Text);
}

// In fast input mode a write leaves the edit box open. The returned text is the normalized value
// ("0012" becomes "12"), ready for the next Enter.
TEST_F(Grid_Edit, FastInputModeKeepsTheEditBoxForTheNextEnter) {
  t.settings.Fast_Input_Mode = true;
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  ASSERT_EQ(Open(e, R_Gain, 1), TGrid_Editor::Edit);
  T_Grid_Commit r = e.Commit_Edit(QStringLiteral("0012"));
  ASSERT_EQ(r.Result, T_Grid_Commit::Written);
  EXPECT_TRUE(r.Keep_Open);
  EXPECT_EQ(r.Text, QStringLiteral("12"));
  EXPECT_EQ(e.Editor(), TGrid_Editor::Edit);
  // Enter again writes the same value again.
  r = e.Commit_Edit(r.Text);
  EXPECT_EQ(r.Result, T_Grid_Commit::Written);
  ASSERT_EQ(fake.Call_Count(), 2u);
  EXPECT_EQ(int32_t(fake.Calls()[1].items[0].Value), 12);
}

// Esc sends a Cmd_Read of the open cell's register and stores the answer in the table. The fake is
// primed with 77 at (8,1) before opening.
TEST_F(Grid_Edit, EscReadsTheValueAgain) {
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  fake.Set_Register(8, 1, 77);
  ASSERT_EQ(Open(e, R_Gain, 2), TGrid_Editor::Edit);
  e.Cancel_Edit();
  EXPECT_EQ(e.Editor(), TGrid_Editor::None);
  ASSERT_EQ(fake.Call_Count(), 1u);
  EXPECT_EQ(fake.Calls()[0].items[0].Command, Cmd_Read);
  EXPECT_EQ(t.params.Value(R_Gain, 1), 77);
  // A 64-bit value reads both halves.
  ASSERT_EQ(Open(e, R_Count, 1), TGrid_Editor::Edit);
  e.Cancel_Edit();
  EXPECT_EQ(fake.Calls().back().items.size(), 2u);
  // Nothing open: nothing read.
  fake.Clear_Calls();
  e.Cancel_Edit();
  EXPECT_EQ(fake.Call_Count(), 0u);
}

// The stored value 5 makes position 2 ("Fast") the preselected entry. Commit_Combo(1) writes the
// value at position 1, which is 1, shown as "On".
TEST_F(Grid_Edit, TheValueListCommitsItsChoiceOrReadsOnEsc) {
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  t.params.Store_Value(R_Mode, 1, 5);
  ASSERT_EQ(Open(e, R_Mode, 2), TGrid_Editor::Combo);
  const T_ComboBox_Fill fill = e.Combo_Fill();
  EXPECT_EQ(fill.Texts, (QStringList{"Off", "On", "Fast"}));
  EXPECT_EQ(fill.Selected, 2);
  T_Grid_Commit r = e.Commit_Combo(1);
  ASSERT_EQ(r.Result, T_Grid_Commit::Written);
  EXPECT_EQ(r.Text, QStringLiteral("On"));
  EXPECT_EQ(r.Column, 2);
  EXPECT_EQ(int32_t(fake.Calls().back().items[0].Value), 1);
  EXPECT_EQ(e.Editor(), TGrid_Editor::None);
  // A position without an entry writes nothing.
  fake.Clear_Calls();
  ASSERT_EQ(Open(e, R_Mode, 1), TGrid_Editor::Combo);
  // Position 7 is past the three entries. Nothing is written, but the list still closes.
  EXPECT_EQ(e.Commit_Combo(7).Result, T_Grid_Commit::No_Entry);
  EXPECT_EQ(fake.Call_Count(), 0u);
  EXPECT_EQ(e.Editor(), TGrid_Editor::None);
  // Esc reads the value again.
  ASSERT_EQ(Open(e, R_Mode, 1), TGrid_Editor::Combo);
  // Column 1 is axis 1, so the re-read goes to group 9.
  e.Cancel_Combo();
  ASSERT_EQ(fake.Call_Count(), 1u);
  EXPECT_EQ(fake.Calls()[0].items[0].Command, Cmd_Read);
  EXPECT_EQ(fake.Calls()[0].items[0].Group, 9);
}

// Value columns give the menu, even on a read-only row. Name, unit and description give the
// bubble. The caption row and the header give nothing.
TEST_F(Grid_Edit, ThePopupDecidesBetweenMenuBubbleAndNothing) {
  struct Case {
    const char* name;
    int row;
    int column;
    bool over_header;
    TGrid_Popup result;
  } cases[] = {
      {"value column 1", 1, 1, false, TGrid_Popup::Menu},
      {"value column 2", 1, 2, false, TGrid_Popup::Menu},
      {"read-only value", Row_Of(R_Read_Only), 1, false, TGrid_Popup::Menu},
      {"name", 1, 0, false, TGrid_Popup::Bubble},
      {"unit", 1, 3, false, TGrid_Popup::Bubble},
      {"description", 1, 4, false, TGrid_Popup::Bubble},
      {"caption row", 0, 1, false, TGrid_Popup::None},
      {"header", 1, 1, true, TGrid_Popup::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Grid_Param_Edit e(t.params, map, port, t.settings);
    bool moved = false;
    EXPECT_EQ(e.Popup(c.row, c.column, c.over_header, int(map.size()), moved), c.result);
    if (!c.over_header) {
      // The cell is remembered even when the result is None, as on the caption row.
      // Add_Selected_Param later relies on it.
      EXPECT_EQ(e.Row(), c.row);  // the clicked cell is remembered
      EXPECT_EQ(e.Column(), c.column);
    }
  }
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  bool moved = false;
  EXPECT_EQ(e.Popup(0, 1, false, 0, moved), TGrid_Popup::None);  // only the header row
}

// Osc channel and trigger go through the port's callbacks, while the monitor callback is passed in
// directly. Add_Selected_Param reports true whenever something was inserted, even though every
// callback here returns false.
TEST_F(Grid_Edit, MenuItemsInsertTheRememberedParameterOnItsAxis) {
  std::vector<std::array<int, 3>> inserted;  // kind, param, axis
  port.Add_Osc_Channel = [&](int p, int a) { inserted.push_back({1, p, a}); return false; };
  port.Add_Osc_Trigger = [&](int p, int a) { inserted.push_back({2, p, a}); return false; };
  const T_Insert_Param monitor = [&](int p, int a) { inserted.push_back({0, p, a}); return false; };
  T_Grid_Param_Edit e(t.params, map, port, t.settings);
  bool moved = false;
  e.Popup(Row_Of(R_Gain), 2, false, int(map.size()), moved);
  EXPECT_TRUE(e.Add_Selected_Param(Insert_Monitor, monitor));
  // Insert_Osc_Channel still reaches port.Add_Osc_Channel (kind 1) although the monitor callback
  // is passed.
  EXPECT_TRUE(e.Add_Selected_Param(Insert_Osc_Channel, monitor));
  // Column 1 selects axis 1, which is recorded as axis index 0.
  e.Popup(Row_Of(R_Gain), 1, false, int(map.size()), moved);
  EXPECT_TRUE(e.Add_Selected_Param(Insert_Osc_Trigger, monitor));
  // A common parameter goes on the first axis from either column.
  e.Popup(Row_Of(R_Common), 2, false, int(map.size()), moved);
  EXPECT_TRUE(e.Add_Selected_Param(Insert_Monitor, monitor));
  // A caption row inserts nothing.
  e.Popup(0, 1, false, int(map.size()), moved);
  EXPECT_FALSE(e.Add_Selected_Param(Insert_Monitor, monitor));
  const std::vector<std::array<int, 3>> expected = {
      {0, R_Gain, 1}, {1, R_Gain, 1}, {2, R_Gain, 0}, {0, R_Common, 0}};
  EXPECT_EQ(inserted, expected);
}

// Range and description lines are checked for an online link. Offline the range shows "-", and a
// row index past the table gives no lines.
TEST_F(Grid_Edit, TheBubbleNamesTheParameterWithItsRangeWhileOnline) {
  T_Def_Param& p = t.params.T_Pole_Param[R_Gain];
  // The description is 60 a's, a blank, 60 b's, a tab and a tag. At 121 characters it is over the
  // 100-character width, so it breaks at the blank. The 72-character remainder fits, tab included.
  p.Description = QString(60, QLatin1Char('a')) + QStringLiteral(" ") + QString(60, QLatin1Char('b')) +
                  QStringLiteral("\t<b>tail</b>");
  p.Range_Min = -1000000;
  auto lines = Param_Info_Lines(t.params, R_Gain, true);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::make_pair(QStringLiteral("Name:"), QStringLiteral("\tGain")));
  EXPECT_EQ(lines[1], std::make_pair(QStringLiteral("Unit:"), QStringLiteral("\tu")));
  EXPECT_EQ(lines[2], std::make_pair(QStringLiteral("Range:"), QStringLiteral("\t-1 000 000 .. 100")));
  // Wrapped at 100 characters on blanks; further lines with an empty first cell.
  EXPECT_EQ(lines[3], std::make_pair(QStringLiteral("Description:"), QStringLiteral("\t") + QString(60, QLatin1Char('a'))));
  EXPECT_EQ(lines[4].first, QString());
  EXPECT_EQ(lines[4].second, QStringLiteral("\t") + QString(60, QLatin1Char('b')) + QStringLiteral("\t<b>tail</b>"));
  lines = Param_Info_Lines(t.params, R_Gain, false);
  EXPECT_EQ(lines[2].second, QStringLiteral("\t-"));
  EXPECT_TRUE(Param_Info_Lines(t.params, 99, true).empty());
}

// An empty text still yields one empty line. A word longer than the width stays whole on its own
// line. A tab is a break point, and a text exactly as long as the width is not split.
TEST(Wrap_Text, BreaksAtTheLastBlankWithinTheWidth) {
  struct Case {
    const char* text;
    int width;
    QStringList lines;
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one\ttwo three", 4, {"one", "two", "three"}},
      {"averyveryverylongword and more", 8, {"averyveryverylongword", "and more"}},
      {"exactly ten", 11, {"exactly ten"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap_Text(QString::fromUtf8(c.text), c.width), c.lines) << c.text;
}

// Widths 0 through 20 give 30, and 21 gives 31. In the fit texts, "*" marks a bold entry.
TEST(Fit_Column, WidthsAndTexts) {
  EXPECT_EQ(Fit_Column_Width(0), 30);
  EXPECT_EQ(Fit_Column_Width(19), 30);
  EXPECT_EQ(Fit_Column_Width(20), 30);
  EXPECT_EQ(Fit_Column_Width(21), 31);
  T_Param_Table t;
  t.T_Pole_Param.push_back(Make_Param_Row("A", 0, 1, 1, 2, 1));
  t.T_Pole_Param.push_back(Make_Param_Row("C", 0, 1, 2, 1, 2));
  t.T_Pole_Param[1].Combine = 1;
  T_Param_Grid_Rows rows;
  rows.Map = {Param_Caption_Row, 0, 1};
  // The caption row's "Group" text appears in no column's list; only the header "H" and the
  // parameter rows are measured.
  rows.Text = {{"Group", "", "", "", ""}, {"A", "1", "2", "m", "d"}, {"C", "7", "7", "s", "e"}};
  auto texts = [&](int column) {
    QStringList out;
    for (const T_Fit_Text& f : Param_Column_Fit_Texts(t, rows, QStringLiteral("H"), column))
      out << f.Text + (f.Bold ? QStringLiteral("*") : QString());
    return out;
  };
  EXPECT_EQ(texts(0), (QStringList{"H*", "A", "C"}));
  // Row C is common, so its value is measured only in column 2. That is why column 1 lists just
  // A's value.
  EXPECT_EQ(texts(1), (QStringList{"H*", "1*"}));         // the common one is measured in column 2
  EXPECT_EQ(texts(2), (QStringList{"H*", "2*", "7*"}));
  EXPECT_TRUE(texts(4).isEmpty());                      // the description is never fitted
}

}  // namespace
