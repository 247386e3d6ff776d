// The monitor lists and the status displays without widgets: the 30-row
// limit with its one message, insert below the selection, delete, select
// all and block moves that keep each row with its parameter, the context
// menu's decision and the oscilloscope insert; the error panel's sequence,
// the operating-mode texts, the enable, fault and LED values, the position
// and analogue texts, the error bubble.
#include <gtest/gtest.h>

#include "Default_Texts.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Monitor_Func.h"
#include "Param_Func.h"
#include "Param_Row.h"
#include "Recording_Sink.h"

namespace {

class Monitor_Lists_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    table.T_Pole_Basic_Skupin_Param = QStringList{"Motor", "Drive"};
    for (int k = 0; k < 40; ++k) {
      T_Def_Param p = Make_Param_Row("", 0, 7, uint8_t(k), 8, uint8_t(k));
      p.Name = QStringLiteral("P%1").arg(k);
      p.Basic_Group = uint8_t(k % 2);
      p.Unit_ = QStringLiteral("rpm");
      table.T_Pole_Param.push_back(p);
    }
    Param_Link() = T_Param_Link{};
    Param_Link().Monitor_Lists_Changed = [this] { ++rebuilds; };
  }
  void TearDown() override { Param_Link() = T_Param_Link{}; }

  std::vector<int> Rows(const T_Monitor_List& l) const { return l.Params(); }

  T_Param_Table table;
  T_Monitor_Lists lists{table};
  Recording_Sink sink;
  int rebuilds = 0;
};

TEST_F(Monitor_Lists_Test, AddInsertsBelowTheSelectionWithItsTexts) {
  EXPECT_FALSE(Add_Monitor_Param(lists, 3, 1));
  T_Monitor_List& l = lists.A2;
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Cell(1, 0), QStringLiteral("Drive: P3"));
  EXPECT_EQ(l.Cell(1, 1), QStringLiteral("-"));  // absent on the axis
  EXPECT_EQ(l.Cell(1, 2), QStringLiteral("rpm"));
  EXPECT_EQ(lists.A1.Count(), 0);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_FALSE(Add_Monitor_Param(lists, 4, 1));
  l.Select(1, 1);
  EXPECT_FALSE(Add_Monitor_Param(lists, 5, 1));
  // Inserted below the selection, which then moves to the new row.
  EXPECT_EQ(Rows(l), (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(l.Selection_Top(), 2);
  EXPECT_EQ(l.Remembered_Row(), 2);
  // The value column follows the table on refresh.
  table.T_Pole_Param[5].Axis_Param[1].Enable = true;
  table.T_Pole_Param[5].Axis_Param[1].Correct_Value = true;
  table.Store_Value(5, 1, 1500);
  EXPECT_EQ(l.Refresh_Values(), std::vector<int>{2});
  EXPECT_EQ(l.Cell(2, 1), QStringLiteral("1 500"));
  EXPECT_TRUE(l.Refresh_Values().empty());
  EXPECT_EQ(rebuilds, 3);
}

TEST_F(Monitor_Lists_Test, TheThirtyFirstRowIsRefusedOnce) {
  for (int k = 0; k < 30; ++k) ASSERT_FALSE(Add_Monitor_Param(lists, k, 0));
  EXPECT_TRUE(sink.boxes.empty());
  // A caller inserting three more stops at the first refusal: one message.
  int tried = 0;
  for (int p : {30, 31, 32}) {
    ++tried;
    if (Add_Monitor_Param(lists, p, 0)) break;
  }
  EXPECT_EQ(tried, 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Additional parameter Can not be inserted into monitoring table."));
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
  EXPECT_EQ(lists.A1.Count(), 30);
  EXPECT_EQ(rebuilds, 30);
  // The other axis has its own thirty rows.
  EXPECT_FALSE(Add_Monitor_Param(lists, 30, 1));
  // A list from elsewhere (a layout) never grows past thirty either.
  std::vector<int> many;
  for (int k = 0; k < 40; ++k) many.push_back(k);
  lists.A2.Set_Params(many);
  EXPECT_EQ(lists.A2.Count(), 30);
  EXPECT_FALSE(lists.A2.Insert(31));
}

TEST_F(Monitor_Lists_Test, MovesKeepEachRowWithItsParameterAndChangeNoReadList) {
  T_Monitor_List& l = lists.A1;
  l.Set_Params({10, 11, 12, 13, 14});
  rebuilds = 0;
  struct Step {
    const char* name;
    int top, bottom;  // selection before
    bool up;
    std::vector<int> rows;
    int new_top, new_bottom;
  } steps[] = {
      {"block down", 2, 3, false, {10, 13, 11, 12, 14}, 3, 4},
      {"block down to the end", 3, 4, false, {10, 13, 14, 11, 12}, 4, 5},
      {"at the end nothing", 4, 5, false, {10, 13, 14, 11, 12}, 4, 5},
      {"one up", 4, 4, true, {10, 13, 11, 14, 12}, 3, 3},
      {"block up to the top", 2, 3, true, {13, 11, 10, 14, 12}, 1, 2},
      {"at the top nothing", 1, 2, true, {13, 11, 10, 14, 12}, 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    l.Select(s.top, s.bottom);
    l.Remember(s.top, 1);
    s.up ? l.Move_Up() : l.Move_Down();
    EXPECT_EQ(Rows(l), s.rows);
    EXPECT_EQ(l.Selection_Top(), s.new_top);
    EXPECT_EQ(l.Selection_Bottom(), s.new_bottom);
    EXPECT_EQ(l.Remembered_Row(), s.new_top);
    // Each row keeps its own texts.
    for (int r = 1; r <= l.Count(); ++r)
      EXPECT_EQ(l.Cell(r, 0), QStringLiteral("%1: P%2").arg(s.rows[r - 1] % 2 ? "Drive" : "Motor").arg(s.rows[r - 1]));
  }
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(Monitor_Lists_Test, DeleteSelectAllAndClear) {
  T_Monitor_List& l = lists.A1;
  l.Set_Params({1, 2, 3, 4});
  rebuilds = 0;
  l.Select(2, 3);
  Delete_Monitor_Params(l);
  EXPECT_EQ(Rows(l), (std::vector<int>{1, 4}));
  EXPECT_EQ(rebuilds, 1);
  l.Select_All();
  EXPECT_EQ(l.Selection_Top(), 1);
  EXPECT_EQ(l.Selection_Bottom(), 2);
  EXPECT_EQ(l.Remembered_Row(), 2);
  Delete_Monitor_Params(l);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Remembered_Row(), 0);
  EXPECT_EQ(l.Selection_Top(), 0);
  EXPECT_EQ(rebuilds, 2);
  // Nothing to delete or clear: no rebuild.
  Delete_Monitor_Params(l);
  Clear_Monitor_Grids(lists);
  EXPECT_EQ(rebuilds, 2);
  lists.A2.Set_Params({7});
  Clear_Monitor_Grids(lists);
  EXPECT_EQ(lists.A2.Count(), 0);
  EXPECT_EQ(rebuilds, 3);
}

TEST_F(Monitor_Lists_Test, PopupOpensTheMenuOnValuesAndTheBubbleElsewhere) {
  struct Case {
    const char* name;
    int rows;
    int row, column;
    bool over_header;
    bool menu, bubble;
  } cases[] = {
      {"value", 2, 2, 1, false, true, false},
      {"name", 2, 1, 0, false, false, true},
      {"unit", 2, 2, 2, false, false, true},
      {"header", 2, 1, 1, true, false, false},
      {"no rows", 0, 1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Monitor_List& l = lists.A2;
    l.Clear();
    for (int k = 0; k < c.rows; ++k) l.Insert(20 + k);
    bool bubble = true;
    EXPECT_EQ(Monitor_Grid_Popup(l, c.row, c.column, c.over_header, bubble), c.menu);
    EXPECT_EQ(bubble, c.bubble);
    if (c.menu || c.bubble) {
      EXPECT_EQ(l.Remembered_Row(), c.row);
    }
  }
  // The menu's items insert the remembered row's parameter on the grid's axis.
  std::vector<std::array<int, 3>> inserted;
  Param_Link().Add_Osc_Channel = [&](int p, int a) { inserted.push_back({1, p, a}); return false; };
  Param_Link().Add_Osc_Trigger = [&](int p, int a) { inserted.push_back({2, p, a}); return false; };
  lists.A2.Set_Params({20, 21});
  bool bubble = false;
  Monitor_Grid_Popup(lists.A2, 2, 1, false, bubble);
  EXPECT_TRUE(Add_Monitor_Param_To_Osc(lists.A2, Insert_Osc_Channel));
  EXPECT_TRUE(Add_Monitor_Param_To_Osc(lists.A2, Insert_Osc_Trigger));
  EXPECT_FALSE(Add_Monitor_Param_To_Osc(lists.A1, Insert_Osc_Trigger));  // no rows
  EXPECT_EQ(inserted, (std::vector<std::array<int, 3>>{{1, 21, 1}, {2, 21, 1}}));
}

// ---- Status displays --------------------------------------------------------------

TEST(Axis_Error_Panel, ChangesOnlyWithTheWords) {
  struct Step {
    int32_t state, error;
    bool changed;
    const char* text;
    uint32_t colour;
    int tag;
    bool picture;
  } steps[] = {
      {0x00, 0, true, "Ready - No HW Enable", 15780518, -1, false},
      {0x00, 0, false, "Ready - No HW Enable", 15780518, -1, false},
      {0x02, 0, true, "Ready - No SW Enable", 12639424, -2, false},
      {0x06, 0, true, "Ready - Enabled", 65280, -3, false},
      // An error shows its lowest bit (bit 2 of 0b1100).
      {0x06, 0x0C, true, "Error - bit2", 8421631, 12, true},
      // The same word again: nothing, also when the state word changes.
      {0x02, 0x0C, false, "Error - bit2", 8421631, 12, true},
      // A new word with the same lowest bit keeps the text.
      {0x02, 0x04, false, "Error - bit2", 8421631, 12, true},
      {0x02, int32_t(0x80000000), true, "Error - bit31", 8421631, 41, true},
      // Back to no error: the ready text, the picture hidden.
      {0x06, 0, true, "Ready - Enabled", 65280, -3, false},
      // The same error as before the pause shows again.
      {0x06, 0x04, true, "Error - bit2", 8421631, 12, true},
  };
  T_Axis_Error_Panel p;
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(p.Update(s.state, s.error), s.changed);
    EXPECT_EQ(p.Look().Text, QString::fromUtf8(s.text));
    EXPECT_EQ(p.Look().Colour, s.colour);
    EXPECT_EQ(p.Look().Font_Colour, 0u);
    EXPECT_EQ(p.Look().Tag, s.tag);
    EXPECT_EQ(p.Picture_Shown(), s.picture);
    EXPECT_EQ(p.Last_Error(), s.error);
  }
}

TEST(Monitor_Mode_Text, NamedCodesAndTheRest) {
  const std::pair<int32_t, const char*> cases[] = {
      {1, "1: Current"},
      {2, "2: Speed"},
      {3, "3: Position (Fieldbus)"},
      {6, "6: Speed - Profile Generator"},
      {7, "7: Position - Profile Generator"},
      {9, "9: Current - Fieldbus"},
      {10, "10: Speed - Fieldbus"},
      {0, "0: ---"},
      {4, "4: ---"},
      {8, "8: ---"},
      {11, "11: ---"},
      {-1, "-1: ---"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(Monitor_Mode_Text(code), QString::fromUtf8(text)) << code;
}

class Fix_Status : public ::testing::Test {
 protected:
  void Set(int n, int32_t value) {
    fix.Store_Fix_Param_Info(n, 0, value);
    fix.Store_Fix_Param_Answer(n, 0, value);
  }
  T_Param_Table params;
  T_Pole_Fix_Param fix{&params};
};

TEST_F(Fix_Status, ValuesOfTheDisplays) {
  // Not connected: everything reads 0 or "-".
  T_Fix_Monitor_Status s = Read_Fix_Monitor_Status(fix);
  EXPECT_FALSE(s.HW_Enable);
  EXPECT_EQ(s.Current[0], QStringLiteral("-"));
  EXPECT_EQ(s.Position[1], QStringLiteral("0"));
  EXPECT_EQ(s.Analog_Input[0], QStringLiteral("0.00"));

  Set(Fix_Index::State_Word, 0x12);      // HW enable, no fault
  Set(Fix_Index::State_Word + 1, 0x04);  // SW enable, fault
  Set(Fix_Index::Current, -1234);
  Set(Fix_Index::Position_Angle + 1, int32_t(0x80000000));
  Set(Fix_Index::Position_Revolutions + 1, 3);
  Set(Fix_Index::Digital_Inputs, 0x5);
  Set(Fix_Index::Digital_Outputs + 1, 0x6);
  Set(Fix_Index::Analog_Input_1 + 1, 123456);
  Set(Fix_Index::Operating_Mode + 1, 7);
  s = Read_Fix_Monitor_Status(fix);
  EXPECT_TRUE(s.HW_Enable);
  EXPECT_EQ(s.SW_Enable, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(s.No_Fault, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(s.Current[0], QStringLiteral("-1 234"));
  // 3 x 2^32 + 2^31, the angle as the low half.
  EXPECT_EQ(s.Position[1], QStringLiteral("15 032 385 536"));
  EXPECT_EQ(s.Digital_Inputs[0], (std::array<bool, 4>{true, false, true, false}));
  EXPECT_EQ(s.Digital_Outputs[1], (std::array<bool, 3>{false, true, true}));
  EXPECT_EQ(s.Analog_Input[1], QStringLiteral("1 234.56"));
  EXPECT_EQ(s.Mode[1], 7);
  EXPECT_EQ(Fault_Panel_Look(true).Text, QStringLiteral("No fault"));
  EXPECT_EQ(Fault_Panel_Look(true).Colour, 65280u);
  EXPECT_EQ(Fault_Panel_Look(false).Text, QStringLiteral("Fault"));
  EXPECT_EQ(Fault_Panel_Look(false).Colour, 8421631u);
}

TEST_F(Fix_Status, TheErrorBubbleListsBitsWithTheirDetails) {
  T_Error_Bubble b = Axis_Error_Bubble(fix, 0);
  EXPECT_EQ(b.Text, QStringLiteral("No Error"));
  EXPECT_EQ(b.Top_Colour, 13828050u);
  EXPECT_EQ(b.Bottom_Colour, 15925234u);
  EXPECT_EQ(b.Border_Colour, 32768u);
  // Axis 2: error bits 1 and 5; detail word 0 byte 1 (bit 1's) has bit 3,
  // detail word 1 byte 1 (bit 5's) has bits 0 and 7.
  Set(Fix_Index::Error_Word + 1, 0x22);
  Set(Fix_Index::Error_Detail_Word + 1, 0x0800);
  Set(Fix_Index::Error_Detail_Word + 2 + 1, 0x8100);
  b = Axis_Error_Bubble(fix, 1);
  EXPECT_EQ(b.Text, QStringLiteral("Error - bit1\n   - bit01- extbit03\nError - bit5\n   - bit05- extbit00\n"
                                   "   - bit05- extbit07"));
  EXPECT_EQ(b.Top_Colour, 14803455u);
  EXPECT_EQ(b.Bottom_Colour, 16053503u);
  EXPECT_EQ(b.Border_Colour, 255u);
  // The other axis is untouched.
  EXPECT_EQ(Axis_Error_Bubble(fix, 0).Text, QStringLiteral("No Error"));
}

}  // namespace
