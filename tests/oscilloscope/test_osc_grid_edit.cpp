// Editing in the channel, trigger and Y-axis grids, driven with click
// sequences: a first click only selects and a second acts, rows of absent
// parameters stay inert, the scale editor keeps the typed text, the trigger
// enable is exclusive, the level is checked by the parameter's type (a
// temperature in °C kept as ohms), the pre-trigger limits, and a Min or Max
// entry fixes the axis range.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "Default_Texts.h"
#include "Grid_Osc_Axis_Func.h"
#include "Grid_Osc_Channel_Func.h"
#include "Grid_Osc_Trigger_Func.h"
#include "Osc_Axis_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Trigger_Func.h"
#include "Param_Temperature_Func.h"
#include "Recording_Sink.h"

namespace {

using namespace Osc_Fixture;
using A = TOsc_Grid_Action;

class Grids : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(params);
    channels.Init();
    triggers.Init();
    axes.Init();
    channels.Hooks.Confirm_Data_Loss = [this] {
      ++questions;
      return answer;
    };
    channels.Hooks.Apply_Settings = [this] { ++applied; };
    channel_grid.Redraw_Record = [this] { ++redraws; };
    channel_grid.Reset_Zoom = [this] { ++zoom_resets; };
    axis_grid.Apply_Settings = [this] { ++applied; };
    axis_grid.Reset_Zoom = [this] { ++zoom_resets; };
  }

  // Messages shown so far, and forgets them.
  std::vector<QString> Take_Boxes() {
    std::vector<QString> out;
    for (const auto& b : sink.boxes) out.push_back(b.message);
    sink.boxes.clear();
    return out;
  }

  T_Param_Table params;
  T_Osc_Channel_List channels{params};
  T_Osc_Trigger_List triggers{params};
  T_Osc_Axis_List axes;
  T_Osc_Channel_Grid channel_grid{channels, &triggers};
  T_Osc_Trigger_Grid trigger_grid{triggers};
  T_Osc_Axis_Grid axis_grid{axes};
  Recording_Sink sink;
  bool answer = true;
  int questions = 0;
  int applied = 0;
  int redraws = 0;
  int zoom_resets = 0;
};

// The action of every column on a second click, and that the first click of
// each only selected.
TEST_F(Grids, ChannelColumnsActOnTheSecondClickOnly) {
  channels.Add(Speed, 0, false);
  struct Case {
    int column;
    A action;
    TOsc_Editor editor;
  } cases[] = {
      {Osc_Channel_Col::Axis, A::None, TOsc_Editor::None},
      {Osc_Channel_Col::Name, A::Open_Edit, TOsc_Editor::Edit},
      {Osc_Channel_Col::Unit, A::Open_Edit, TOsc_Editor::Edit},
      {Osc_Channel_Col::Scale, A::Open_Edit, TOsc_Editor::Edit},
      {Osc_Channel_Col::Color, A::Colour_Dialog, TOsc_Editor::None},
      {Osc_Channel_Col::Y_Axis, A::Open_Combo, TOsc_Editor::Combo},
      {Osc_Channel_Col::Line_Style, A::Line_Point, TOsc_Editor::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(channel_grid.Select_Cell(1, c.column), A::Moved);
    EXPECT_EQ(channel_grid.Editor(), TOsc_Editor::None);
    EXPECT_EQ(channel_grid.Select_Cell(1, c.column), c.action);
    EXPECT_EQ(channel_grid.Editor(), c.editor);
    EXPECT_EQ(channel_grid.Row(), 1);
    EXPECT_EQ(channel_grid.Column(), c.column);
  }
  // A move closes an open editor.
  channel_grid.Select_Cell(1, Osc_Channel_Col::Name);
  ASSERT_EQ(channel_grid.Select_Cell(1, Osc_Channel_Col::Name), A::Open_Edit);
  EXPECT_EQ(channel_grid.Select_Cell(1, Osc_Channel_Col::Unit), A::Moved);
  EXPECT_EQ(channel_grid.Editor(), TOsc_Editor::None);
  // An empty grid does nothing at all.
  channels.Delete_All();
  EXPECT_EQ(channel_grid.Select_Cell(1, 0), A::None);
}

TEST_F(Grids, CheckBoxesToggleOnTheSecondClick) {
  channels.Add(Speed, 0, false);
  channels.Add(Count, 0, false);
  ASSERT_TRUE(channels.Channel(1).Enable);
  // Clicking row 1's Enable box, then row 2's, only selects.
  EXPECT_EQ(channel_grid.Select_Cell(1, Osc_Channel_Col::Enable), A::Moved);
  EXPECT_EQ(channel_grid.Select_Cell(2, Osc_Channel_Col::Enable), A::Moved);
  EXPECT_TRUE(channels.Channel(1).Enable);
  EXPECT_TRUE(channels.Channel(2).Enable);
  EXPECT_EQ(questions, 2);  // the two adds
  // The second click on row 2 asks, then stops recording it.
  EXPECT_EQ(channel_grid.Select_Cell(2, Osc_Channel_Col::Enable), A::Repaint);
  EXPECT_FALSE(channels.Channel(2).Enable);
  EXPECT_EQ(questions, 3);
  // Answering No leaves the flag.
  answer = false;
  EXPECT_EQ(channel_grid.Select_Cell(2, Osc_Channel_Col::Enable), A::Repaint);
  EXPECT_FALSE(channels.Channel(2).Enable);
  answer = true;
  EXPECT_EQ(channel_grid.Select_Cell(2, Osc_Channel_Col::Enable), A::Repaint);
  EXPECT_TRUE(channels.Channel(2).Enable);
  // Visible.
  applied = 0;
  EXPECT_EQ(channel_grid.Select_Cell(2, Osc_Channel_Col::Visible), A::Moved);
  EXPECT_EQ(channel_grid.Select_Cell(2, Osc_Channel_Col::Visible), A::Repaint);
  EXPECT_FALSE(channels.Channel(2).Visible);
  EXPECT_EQ(applied, 1);
}

TEST_F(Grids, RecordingPastSixteenWordsIsRefused) {
  // Seven two-word rows and two one-word rows: 16 words.
  for (int i = 0; i < 7; ++i) channels.Add(Position, i % 2, false);
  channels.Add(Speed, 0, false);
  channels.Add(Count, 0, false);
  ASSERT_EQ(channels.Recorded_Words(), 16);
  channels.Select(9, 9);
  channels.Add(Ratio, 0, false);  // added unrecorded
  const int row = 10;
  ASSERT_FALSE(channels.Channel(row).Enable);
  channel_grid.Select_Cell(row, 0);
  Take_Boxes();
  EXPECT_EQ(channel_grid.Select_Cell(row, 0), A::Repaint);
  EXPECT_FALSE(channels.Channel(row).Enable);
  EXPECT_EQ(Take_Boxes(), std::vector<QString>{QStringLiteral("Can not enable recording another parameter.")});
  // One free word after a one-word row stops; a two-word row still does not fit.
  channel_grid.Select_Cell(9, 0);
  channel_grid.Select_Cell(9, 0);
  ASSERT_FALSE(channels.Channel(9).Enable);
  channel_grid.Select_Cell(1, 0);
  channel_grid.Select_Cell(1, 0);  // a two-word row off: 13 words
  channel_grid.Select_Cell(row, 0);
  channel_grid.Select_Cell(row, 0);
  EXPECT_TRUE(channels.Channel(row).Enable);
  EXPECT_EQ(channels.Recorded_Words(), 14);
  EXPECT_TRUE(Take_Boxes().empty());
}

TEST_F(Grids, RowsOfAbsentParametersAreInert) {
  channels.Add(Spare, 1, false);  // no value on axis 2
  const T_Osc_Channel before = channels.Channel(1);
  ASSERT_FALSE(before.Enable);
  ASSERT_FALSE(before.Visible);
  EXPECT_FALSE(channel_grid.Row_Present(1));
  for (int column = 0; column < Osc_Channel_Col::Count; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(channel_grid.Select_Cell(1, column), A::Moved);  // selecting still works
    EXPECT_EQ(channel_grid.Select_Cell(1, column), A::None);
    EXPECT_EQ(channel_grid.Editor(), TOsc_Editor::None);
  }
  EXPECT_EQ(channels.Channel(1).Enable, before.Enable);
  EXPECT_EQ(channels.Channel(1).Visible, before.Visible);
  EXPECT_EQ(questions, 1);  // only the add asked
  EXPECT_TRUE(sink.boxes.empty());
  // The same for a trigger row.
  triggers.Add(Spare, 1);
  for (int column = 0; column < Osc_Trigger_Col::Count; ++column) {
    trigger_grid.Select_Cell(1, column);
    EXPECT_EQ(trigger_grid.Select_Cell(1, column), A::None);
  }
  EXPECT_FALSE(triggers.Trigger(1).Enable);
}

TEST_F(Grids, ScaleEditorKeepsTheTypedText) {
  channels.Add(Speed, 0, false);
  channel_grid.Select_Cell(1, Osc_Channel_Col::Scale);
  ASSERT_EQ(channel_grid.Select_Cell(1, Osc_Channel_Col::Scale), A::Open_Edit);
  // Letters: the check's message, the editor stays open, nothing changes.
  EXPECT_FALSE(channel_grid.Commit_Edit(QStringLiteral("abc")));
  EXPECT_EQ(Take_Boxes(), std::vector<QString>{QStringLiteral("'abc' is not valid value.")});
  EXPECT_EQ(channel_grid.Editor(), TOsc_Editor::Edit);
  EXPECT_EQ(channels.Cell(1, Osc_Channel_Col::Scale), "1.0");
  EXPECT_EQ(channels.Channel(1).Gain, 1.0);
  // Out of range.
  EXPECT_FALSE(channel_grid.Commit_Edit(QStringLiteral("3e9")));
  EXPECT_EQ(Take_Boxes().size(), 1u);
  EXPECT_EQ(redraws, 0);
  // A number: the gain set, the record redrawn, the text kept as typed.
  EXPECT_TRUE(channel_grid.Commit_Edit(QStringLiteral("2.50")));
  EXPECT_EQ(channels.Channel(1).Gain, 2.5);
  EXPECT_EQ(channels.Cell(1, Osc_Channel_Col::Scale), "2.50");
  EXPECT_EQ(channel_grid.Editor(), TOsc_Editor::None);
  EXPECT_EQ(redraws, 1);
  // Name and unit take any text.
  channel_grid.Select_Cell(1, Osc_Channel_Col::Name);
  channel_grid.Select_Cell(1, Osc_Channel_Col::Name);
  EXPECT_TRUE(channel_grid.Commit_Edit(QStringLiteral("Motor speed")));
  EXPECT_EQ(channels.Cell(1, Osc_Channel_Col::Name), "Motor speed");
  EXPECT_EQ(redraws, 1);
}

TEST_F(Grids, ColourDialogAndYAxisList) {
  channels.Add(Speed, 0, false);
  channel_grid.Select_Cell(1, Osc_Channel_Col::Color);
  ASSERT_EQ(channel_grid.Select_Cell(1, Osc_Channel_Col::Color), A::Colour_Dialog);
  applied = 0;
  // Cancelled: no colour changes, the settings are applied all the same.
  channel_grid.Colour_Chosen(std::nullopt);
  EXPECT_EQ(channels.Channel(1).Line_Color, 0x0000FF);
  EXPECT_EQ(applied, 1);
  channel_grid.Colour_Chosen(0x123456);
  const T_Osc_Channel c = channels.Channel(1);
  EXPECT_EQ(c.Line_Color, 0x123456);
  EXPECT_EQ(c.Point_Color, 0x123456);
  EXPECT_EQ(c.Point_Border_Color, 0x123456);
  EXPECT_EQ(applied, 2);
  // The third axis from the list.
  channel_grid.Select_Cell(1, Osc_Channel_Col::Y_Axis);
  ASSERT_EQ(channel_grid.Select_Cell(1, Osc_Channel_Col::Y_Axis), A::Open_Combo);
  channel_grid.Commit_Combo(QStringLiteral("2nd Left"));
  EXPECT_EQ(channels.Cell(1, Osc_Channel_Col::Y_Axis), "2nd Left");
  EXPECT_EQ(channels.Row_Y_Axis(1), 3);
  EXPECT_EQ(zoom_resets, 1);
  EXPECT_EQ(applied, 3);
  EXPECT_EQ(channel_grid.Editor(), TOsc_Editor::None);
}

TEST_F(Grids, ContextMenuAddsTheChannelAsTrigger) {
  bool moved = true;
  EXPECT_FALSE(channel_grid.Popup(1, 2, moved));  // empty grid
  channels.Add(Speed, 0, false);
  channels.Add(Gain, 1, false);
  EXPECT_FALSE(channel_grid.Popup(0, 2, moved));  // the caption row
  EXPECT_FALSE(moved);
  EXPECT_TRUE(channel_grid.Popup(2, 3, moved));
  EXPECT_TRUE(moved);
  EXPECT_EQ(channel_grid.Row(), 2);
  EXPECT_EQ(channel_grid.Column(), 3);
  EXPECT_TRUE(channel_grid.Popup(2, 3, moved));
  EXPECT_FALSE(moved);
  EXPECT_EQ(channel_grid.Add_As_Trigger(), 0);
  ASSERT_EQ(triggers.Count(), 1);
  EXPECT_EQ(triggers.Trigger(1).Par_Array_Index, Gain);
  EXPECT_EQ(triggers.Trigger(1).Par_Array_Axis, 1);
}

TEST_F(Grids, TriggerEnableIsExclusive) {
  for (int p : {Speed, Count, Ratio}) triggers.Add(p, 0);
  auto enabled = [this] {
    std::vector<int> rows;
    for (int r = 1; r <= triggers.Count(); ++r)
      if (triggers.Trigger(r).Enable) rows.push_back(r);
    return rows;
  };
  EXPECT_EQ(trigger_grid.Select_Cell(1, 0), A::Moved);
  EXPECT_EQ(trigger_grid.Select_Cell(1, 0), A::Repaint);
  EXPECT_EQ(enabled(), std::vector<int>{1});
  EXPECT_EQ(trigger_grid.Select_Cell(2, 0), A::Moved);
  EXPECT_EQ(enabled(), std::vector<int>{1});
  EXPECT_EQ(trigger_grid.Select_Cell(2, 0), A::Repaint);
  EXPECT_EQ(enabled(), std::vector<int>{2});
  EXPECT_EQ(trigger_grid.Select_Cell(2, 0), A::Repaint);
  EXPECT_TRUE(enabled().empty());
  EXPECT_TRUE(sink.boxes.empty());  // no question about the record
  // The other columns.
  const std::pair<int, A> actions[] = {{Osc_Trigger_Col::Axis, A::None},       {Osc_Trigger_Col::Name, A::Open_Edit},
                                       {Osc_Trigger_Col::Unit, A::Open_Edit},  {Osc_Trigger_Col::Edge, A::Open_Combo},
                                       {Osc_Trigger_Col::Level, A::Open_Edit}, {Osc_Trigger_Col::Pretrigger, A::Open_Edit}};
  for (auto [column, action] : actions) {
    SCOPED_TRACE(column);
    EXPECT_EQ(trigger_grid.Select_Cell(3, column), A::Moved);
    EXPECT_EQ(trigger_grid.Select_Cell(3, column), action);
  }
  trigger_grid.Commit_Combo(QStringLiteral("Falling"));
  EXPECT_EQ(triggers.Cell(3, Osc_Trigger_Col::Pretrigger), "0");
  trigger_grid.Select_Cell(3, Osc_Trigger_Col::Edge);
  trigger_grid.Select_Cell(3, Osc_Trigger_Col::Edge);
  trigger_grid.Commit_Combo(QStringLiteral("Falling"));
  EXPECT_EQ(triggers.Cell(3, Osc_Trigger_Col::Edge), "Falling");
  EXPECT_EQ(triggers.Edge_Index(triggers.Cell(3, Osc_Trigger_Col::Edge)), 2);
}

// Enter in the level or pre-trigger cell of a row: the text, whether it is
// taken, the cell then and the raw level kept.
TEST_F(Grids, LevelAndPretriggerChecks) {
  const int32_t ohms_25 = Temperature_To_Resistance(params, 25.0, Motor, 0);
  ASSERT_GT(ohms_25, 1000);
  const int32_t float_1_5 = std::bit_cast<int32_t>(1.5f);
  struct Case {
    const char* name;
    int param, axis, column;
    const char* text;
    bool taken;
    const char* cell;  // the cell afterwards
    int32_t raw;       // Level afterwards (level column)
  } cases[] = {
      {"temperature over range", Motor, 0, Osc_Trigger_Col::Level, "1000", false, "0", 0},
      {"temperature below range", Motor, 0, Osc_Trigger_Col::Level, "-274", false, "0", 0},
      {"temperature in °C", Motor, 0, Osc_Trigger_Col::Level, "25", true, "25.0", ohms_25},
      {"sensor without characteristic: ohms", Motor, 1, Osc_Trigger_Col::Level, "1234.4", true, "(1 234 Ohm)", 1234},
      {"sensor without characteristic: negative ohms", Motor, 1, Osc_Trigger_Col::Level, "-1", false, "0", 0},
      {"integer", Speed, 0, Osc_Trigger_Col::Level, "-5", true, "-5", -5},
      {"not a number", Speed, 0, Osc_Trigger_Col::Level, "1x", false, "0", 0},
      {"float: its bit pattern", Ratio, 0, Osc_Trigger_Col::Level, "1.5", true, nullptr, float_1_5},
      {"double: its integer part", Gain, 0, Osc_Trigger_Col::Level, "-7.75", true, nullptr, -7},
      {"two-register integer", Position, 0, Osc_Trigger_Col::Level, "100000", true, "100000", 100000},
      {"two-register integer past 32 bits", Position, 0, Osc_Trigger_Col::Level, "5000000000", false, "0", 0},
      {"pre-trigger 0", Speed, 0, Osc_Trigger_Col::Pretrigger, "0", true, "0", 0},
      {"pre-trigger 99", Speed, 0, Osc_Trigger_Col::Pretrigger, "99", true, "99", 0},
      {"pre-trigger -1", Speed, 0, Osc_Trigger_Col::Pretrigger, "-1", false, "0", 0},
      {"pre-trigger 100", Speed, 0, Osc_Trigger_Col::Pretrigger, "100", false, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    triggers.Init();
    trigger_grid.Set_Remembered(0, 0);
    ASSERT_EQ(triggers.Add(c.param, c.axis), 0);
    trigger_grid.Select_Cell(1, c.column);
    ASSERT_EQ(trigger_grid.Select_Cell(1, c.column), A::Open_Edit);
    sink.boxes.clear();
    EXPECT_EQ(trigger_grid.Commit_Edit(QString::fromUtf8(c.text)), c.taken);
    EXPECT_EQ(sink.boxes.size(), c.taken ? 0u : 1u);
    EXPECT_EQ(trigger_grid.Editor(), c.taken ? TOsc_Editor::None : TOsc_Editor::Edit);
    if (c.cell) {
      EXPECT_EQ(triggers.Cell(1, c.column), QString::fromUtf8(c.cell));
    }
    const T_Osc_Trigger& t = triggers.Trigger(1);
    if (c.column == Osc_Trigger_Col::Level) {
      EXPECT_EQ(t.Level, c.raw);
      EXPECT_EQ(t.Level_Held, c.taken);
      if (c.taken) {
        // What a start sends, and what the same text read back from a file gives.
        int32_t raw = 0;
        EXPECT_TRUE(Osc_Trigger_Raw_Level(triggers, 1, raw));
        EXPECT_EQ(raw, c.raw);
        triggers.Set_Cell(1, Osc_Trigger_Col::Level, triggers.Cell(1, Osc_Trigger_Col::Level));
        EXPECT_TRUE(Osc_Trigger_Raw_Level(triggers, 1, raw));
        EXPECT_EQ(raw, c.raw);
      }
    } else {
      EXPECT_EQ(t.Pretrigger, c.taken ? QString::fromUtf8(c.text).toInt() : 0);
    }
  }
}

TEST_F(Grids, TriggerNameAndUnitKeepTheirTexts) {
  triggers.Add(Speed, 0);
  for (int column : {Osc_Trigger_Col::Name, Osc_Trigger_Col::Unit}) {
    const QString before = triggers.Cell(1, column);
    trigger_grid.Select_Cell(1, column);
    ASSERT_EQ(trigger_grid.Select_Cell(1, column), A::Open_Edit);
    EXPECT_TRUE(trigger_grid.Commit_Edit(QStringLiteral("typed")));
    EXPECT_EQ(triggers.Cell(1, column), before);
    EXPECT_EQ(trigger_grid.Editor(), TOsc_Editor::None);
  }
}

TEST_F(Grids, MaxEntryFixesTheAxisRange) {
  axes.Axis(2).Min_Text = QStringLiteral("-1.5");
  EXPECT_EQ(axis_grid.Select_Cell(2, Osc_Axis_Col::Max), A::Moved);
  ASSERT_EQ(axis_grid.Select_Cell(2, Osc_Axis_Col::Max), A::Open_Edit);
  EXPECT_FALSE(axis_grid.Commit_Edit(QStringLiteral("five")));
  EXPECT_EQ(Take_Boxes(), std::vector<QString>{QStringLiteral("'five' is not valid value.")});
  EXPECT_TRUE(axes.Axis(2).Auto_Range);
  EXPECT_EQ(axis_grid.Editor(), TOsc_Editor::Edit);
  EXPECT_EQ(applied, 0);
  EXPECT_TRUE(axis_grid.Commit_Edit(QStringLiteral("5")));
  const T_Osc_Y_Axis& a = axes.Axis(2);
  EXPECT_FALSE(a.Auto_Range);
  EXPECT_EQ(a.Start, -1.5);
  EXPECT_EQ(a.Stop, 5.0);
  EXPECT_EQ(axis_grid.Cell(2, Osc_Axis_Col::Max), "5");
  EXPECT_EQ(axis_grid.Cell(2, Osc_Axis_Col::Autorange), "0");  // unticked
  EXPECT_EQ(applied, 1);
  // The other axes are untouched.
  EXPECT_TRUE(axes.Axis(1).Auto_Range);
  // Autorange ticked again; a second toggle fixes it from the cells.
  axis_grid.Select_Cell(2, Osc_Axis_Col::Autorange);
  EXPECT_EQ(axis_grid.Select_Cell(2, Osc_Axis_Col::Autorange), A::Repaint);
  EXPECT_TRUE(axes.Axis(2).Auto_Range);
  EXPECT_EQ(zoom_resets, 1);
  EXPECT_EQ(axis_grid.Select_Cell(2, Osc_Axis_Col::Autorange), A::Repaint);
  EXPECT_FALSE(axes.Axis(2).Auto_Range);
  EXPECT_EQ(axes.Axis(2).Stop, 5.0);
}

TEST_F(Grids, AxisColumns) {
  // Column 0 is the axis's name: no action.
  axis_grid.Select_Cell(1, Osc_Axis_Col::Name);
  EXPECT_EQ(axis_grid.Select_Cell(1, Osc_Axis_Col::Name), A::None);
  EXPECT_EQ(axis_grid.Select_Cell(5, 1), A::None);
  // Caption.
  axis_grid.Select_Cell(3, Osc_Axis_Col::Caption);
  ASSERT_EQ(axis_grid.Select_Cell(3, Osc_Axis_Col::Caption), A::Open_Edit);
  EXPECT_TRUE(axis_grid.Commit_Edit(QStringLiteral("Current [A]")));
  EXPECT_EQ(axes.Axis(3).Caption, "Current [A]");
  EXPECT_TRUE(axes.Axis(3).Auto_Range);
  // Type from the list.
  axis_grid.Select_Cell(3, Osc_Axis_Col::Type);
  ASSERT_EQ(axis_grid.Select_Cell(3, Osc_Axis_Col::Type), A::Open_Combo);
  axis_grid.Commit_Combo(1);
  EXPECT_EQ(axes.Axis(3).Scaling, TOsc_Scaling::Log);
  EXPECT_EQ(axis_grid.Cell(3, Osc_Axis_Col::Type), "Log");
  // Reverse and Autohide toggle.
  for (int column : {Osc_Axis_Col::Reverse, Osc_Axis_Col::Autohide}) {
    axis_grid.Select_Cell(3, column);
    EXPECT_EQ(axis_grid.Select_Cell(3, column), A::Repaint);
  }
  EXPECT_TRUE(axes.Axis(3).Reversed);
  EXPECT_FALSE(axes.Axis(3).Autohide);
  EXPECT_EQ(applied, 4);
}

}  // namespace
