// The channel and trigger lists: where rows are inserted, block moves and the
// no-op moves at the ends, the data-loss question, palette exhaustion and
// reuse, the rules that decide whether a row is recorded (counting sample
// words), the picker's loop stopping when a list is full, the name tables,
// the trigger's level and pre-trigger texts.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Default_Texts.h"
#include "Osc_Channel_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Trigger_Func.h"
#include "Param_Temperature_Func.h"
#include "Recording_Sink.h"

namespace {

using namespace Osc_Fixture;

// Each test starts from a filled parameter table and two empty lists. The hooks stand in for
// dialogs: Confirm_Data_Loss returns `answer`, so a test can decline by setting it false. The
// counters record how often each hook ran.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(params);
    channels.Init();
    triggers.Init();
    // Each call counts one question, so tests can check that a declined or no-op operation still
    // asked exactly once.
    channels.Hooks.Confirm_Data_Loss = [this] {
      ++questions;
      return answer;
    };
    channels.Hooks.Update_Time_Base = [this] { ++time_base_updates; };
    channels.Hooks.Apply_Settings = [this] { ++settings_applied; };
  }

  // The parameter of every row, in row order.
  template <typename List>
  std::vector<int> rows(const List& list) const {
    // Rows are numbered from 1, so the loop runs from 1 through Count().
    std::vector<int> out;
    for (int r = 1; r <= list.Count(); ++r) {
      // The two lists expose a row under different accessors, so if constexpr picks Channel or
      // Trigger at compile time for the type passed in.
      if constexpr (std::is_same_v<List, T_Osc_Channel_List>)
        out.push_back(list.Channel(r).Par_Array_Index);
      else
        out.push_back(list.Trigger(r).Par_Array_Index);
    }
    return out;
  }
  // Counts matching messages without clearing the sink, so one test can count several kinds of
  // box.
  int boxes_with(const QString& text) const {
    int n = 0;
    for (const auto& b : sink.boxes) n += b.message == text ? 1 : 0;
    return n;
  }

  T_Param_Table params;
  T_Osc_Channel_List channels{params};
  T_Osc_Trigger_List triggers{params};
  Recording_Sink sink;
  // Starts true so that adds, which also ask, go through unless a test declines.
  bool answer = true;
  int questions = 0;
  int time_base_updates = 0;
  int settings_applied = 0;
};

TEST_F(Lists, NewRowsGoBelowTheSelectionWithTheirCells) {
  // The rows before the add, the selected block, the order after Gain is added and the row it
  // lands on. For example, with rows 3..5 of six selected, Gain goes just below the block's bottom
  // as row 6 and Spare moves down to 7.
  struct Case {
    const char* name;
    std::vector<int> before;
    int top, bottom;
    std::vector<int> after;
    int new_row;
  } cases[] = {
      {"empty list", {}, 0, 0, {Gain}, 1},
      {"rows 3..5 selected", {Speed, Count, Ratio, Position, Motor, Spare}, 3, 5,
       {Speed, Count, Ratio, Position, Motor, Gain, Spare}, 6},
      {"first row selected", {Speed, Count}, 1, 1, {Speed, Gain, Count}, 2},
      {"last row selected", {Speed, Count}, 2, 2, {Speed, Count, Gain}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty lists, so rows from the previous case do not shift the expected
    // order.
    channels.Init();
    triggers.Init();
    for (int p : c.before) {
      ASSERT_EQ(channels.Add(p, 0, false), 0);
      ASSERT_EQ(triggers.Add(p, 0), 0);
    }
    // In the empty-list case Select(0, 0) stands for no selection, and the new row becomes row 1.
    channels.Select(c.top, c.bottom);
    triggers.Select(c.top, c.bottom);
    // Only the channel add with true updates the time base; the four cases give the four updates
    // checked below.
    EXPECT_EQ(channels.Add(Gain, 1, true), 0);
    EXPECT_EQ(triggers.Add(Gain, 1), 0);
    EXPECT_EQ(rows(channels), c.after);
    EXPECT_EQ(rows(triggers), c.after);
    // After an add, the selection's top and bottom and the current row all sit on the new row in
    // both lists.
    for (int at : {channels.Selection_Top(), channels.Selection_Bottom(), channels.Current_Row(),
                   triggers.Selection_Top(), triggers.Selection_Bottom(), triggers.Current_Row()})
      EXPECT_EQ(at, c.new_row);
  }
  // r is the last case's new row, Gain on axis 1. The Axis cell shows "2", so the cell is one
  // higher than Par_Array_Axis.
  const int r = channels.Current_Row();
  EXPECT_EQ(channels.Cell(r, Osc_Channel_Col::Axis), "2");
  EXPECT_EQ(channels.Cell(r, Osc_Channel_Col::Name), "Drive: Gain");
  EXPECT_EQ(channels.Cell(r, Osc_Channel_Col::Unit), "-");
  EXPECT_EQ(channels.Cell(r, Osc_Channel_Col::Scale), "1.0");
  EXPECT_EQ(channels.Cell(r, Osc_Channel_Col::Y_Axis), "1st Left");
  EXPECT_EQ(channels.Channel(r).Gain, 1.0);
  EXPECT_EQ(channels.Channel(r).Par_Array_Axis, 1);
  const int t = triggers.Current_Row();
  EXPECT_EQ(triggers.Cell(t, Osc_Trigger_Col::Name), "Drive: Gain");
  EXPECT_EQ(triggers.Cell(t, Osc_Trigger_Col::Edge), "Rising");
  EXPECT_EQ(triggers.Cell(t, Osc_Trigger_Col::Level), "0");
  EXPECT_EQ(triggers.Cell(t, Osc_Trigger_Col::Pretrigger), "0");
  EXPECT_FALSE(triggers.Trigger(t).Enable);
  // Only the add that asked for it updated the time base.
  EXPECT_EQ(time_base_updates, 4);
  // A parameter row or axis that does not exist is refused.
  for (auto [p, a] : {std::pair{-1, 0}, {params.Count(), 0}, {Speed, 2}, {Position + 1, 0}}) {
    // A return of 1 marks a refusal and 0 a success. Both lists refuse a negative index, an index
    // equal to params.Count() and axis 2.
    EXPECT_EQ(channels.Add(p, a, false), 1);
    EXPECT_EQ(triggers.Add(p, a), 1);
  }
}

// Moves of a block of rows, the same for both lists; the data-loss question
// comes first for channels, also where nothing moves.
TEST_F(Lists, BlockMovesAndNoOpsAtTheEnds) {
  const std::vector<int> five = {Speed, Count, Ratio, Position, Motor};
  // Case "block 2..4 up" traced: Count, Ratio and Position move to rows 1..3, Speed drops below
  // them to row 4, and the selection follows the block to 1..3. When the block already touches the
  // end it moves toward, the order and selection stay the same.
  struct Case {
    const char* name;
    int top, bottom;
    bool up;
    std::vector<int> after;
    int new_top, new_bottom;
  } cases[] = {
      {"block 2..4 up", 2, 4, true, {Count, Ratio, Position, Speed, Motor}, 1, 3},
      {"block 2..4 down", 2, 4, false, {Speed, Motor, Count, Ratio, Position}, 3, 5},
      {"single row up", 3, 3, true, {Speed, Ratio, Count, Position, Motor}, 2, 2},
      {"first row up", 1, 1, true, five, 1, 1},
      {"last row down", 5, 5, false, five, 5, 5},
      {"all rows up", 1, 5, true, five, 1, 5},
      {"all rows down", 1, 5, false, five, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channels.Init();
    triggers.Init();
    for (int p : five) {
      channels.Add(p, 0, false);
      triggers.Add(p, 0);
    }
    channels.Select(c.top, c.bottom);
    triggers.Select(c.top, c.bottom);
    // The five adds asked as well, so the count is reset before the move.
    questions = 0;
    c.up ? channels.Move_Up() : channels.Move_Down();
    c.up ? triggers.Move_Up() : triggers.Move_Down();
    // Exactly one question per move, even in the cases where the block cannot move.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(rows(channels), c.after);
    EXPECT_EQ(rows(triggers), c.after);
    EXPECT_EQ(channels.Selection_Top(), c.new_top);
    EXPECT_EQ(channels.Selection_Bottom(), c.new_bottom);
    EXPECT_EQ(triggers.Selection_Top(), c.new_top);
    EXPECT_EQ(triggers.Selection_Bottom(), c.new_bottom);
  }
}

TEST_F(Lists, DeclinedDataLossLeavesTheChannelsAlone) {
  for (int p : {Speed, Count, Ratio}) channels.Add(p, 0, false);
  EXPECT_EQ(questions, 3);  // adding asks as well
  questions = 0;
  channels.Select(1, 2);
  answer = false;
  // A declined question makes Add return 1 and insert nothing.
  EXPECT_EQ(channels.Add(Gain, 0, true), 1);
  channels.Delete_Selected();
  channels.Move_Down();
  EXPECT_FALSE(channels.Toggle_Enable(1));
  EXPECT_EQ(rows(channels), (std::vector<int>{Speed, Count, Ratio}));
  EXPECT_TRUE(channels.Channel(1).Enable);
  // Four questions: the add, the delete, the move and the toggle. None of them changed a row or
  // the time base.
  EXPECT_EQ(questions, 4);
  EXPECT_EQ(time_base_updates, 0);
  // Emptying the whole list asks nothing.
  channels.Delete_All();
  EXPECT_EQ(channels.Count(), 0);
  EXPECT_EQ(channels.Current_Row(), 0);
  EXPECT_EQ(questions, 4);
}

TEST_F(Lists, DeletingABlockKeepsTheRowsBelowInOrder) {
  for (int p : {Speed, Count, Ratio, Position, Motor}) {
    channels.Add(p, 0, false);
    triggers.Add(p, 0);
  }
  questions = 0;
  channels.Select(2, 3);
  triggers.Select(2, 3);
  channels.Delete_Selected();
  triggers.Delete_Selected();
  EXPECT_EQ(rows(channels), (std::vector<int>{Speed, Position, Motor}));
  EXPECT_EQ(rows(triggers), (std::vector<int>{Speed, Position, Motor}));
  // The adds passed no update request, so the single update comes from deleting the channel block.
  EXPECT_EQ(time_base_updates, 1);
  channels.Select_All();
  triggers.Select_All();
  channels.Delete_Selected();
  triggers.Delete_Selected();
  EXPECT_EQ(channels.Count(), 0);
  EXPECT_EQ(channels.Current_Row(), 0);
  EXPECT_EQ(triggers.Current_Row(), 0);
  // With the list empty, Delete_Selected does not ask, so the count stays at the two earlier
  // deletes.
  channels.Delete_Selected();  // nothing left: no question
  EXPECT_EQ(questions, 2);
}

TEST_F(Lists, PaletteIsHandedOutInOrderThenExhaustedThenReused) {
  // The k-th add takes palette entry k for its line, point and point border colours alike.
  for (size_t k = 0; k < Osc_Palette.size(); ++k) {
    ASSERT_EQ(channels.Add(Speed, 0, false), 0);
    const T_Osc_Channel& c = channels.Channel(channels.Current_Row());
    EXPECT_EQ(c.Line_Color, Osc_Palette[k]);
    EXPECT_EQ(c.Point_Color, Osc_Palette[k]);
    EXPECT_EQ(c.Point_Border_Color, Osc_Palette[k]);
  }
  // One more row than the palette holds gets Osc_Palette_Exhausted.
  channels.Add(Speed, 0, false);
  EXPECT_EQ(channels.Channel(channels.Current_Row()).Line_Color, Osc_Palette_Exhausted);
  // Row 3 held the third colour; once it is gone the colour comes back.
  channels.Select(3, 3);
  channels.Delete_Selected();
  EXPECT_EQ(channels.Free_Palette_Color(), Osc_Palette[2]);
  channels.Add(Count, 0, false);
  EXPECT_EQ(channels.Channel(channels.Current_Row()).Line_Color, Osc_Palette[2]);
  // The freed colour was the only one left, so the palette is exhausted again.
  EXPECT_EQ(channels.Free_Palette_Color(), Osc_Palette_Exhausted);
  // New rows start from the initial line and point settings.
  const T_Osc_Channel& c = channels.Channel(channels.Current_Row());
  EXPECT_TRUE(c.Line_Visible);
  EXPECT_EQ(c.Line_Width, 1);
  EXPECT_FALSE(c.Point_Visible);
  EXPECT_EQ(c.Point_Symbol, 2);
  EXPECT_EQ(c.Point_Size, 11);
}

// Recording a row counts sample words: one per parameter, two for the
// two-register types.
TEST_F(Lists, RecordedRowsNeverPassSixteenSampleWords) {
  // Speed rows count one word each and alternate between axes 0 and 1. Example: with 15 words
  // taken, Position needs two, and 17 exceeds 16. It is still added and visible, but not recorded.
  struct Case {
    const char* name;
    int one_word_rows;  // recorded Speed rows before
    int param, axis;
    bool enable, visible;
    int words_after;
  } cases[] = {
      {"no value on the axis", 0, Spare, 1, false, false, 0},
      {"a value on the other axis", 0, Spare, 0, true, true, 1},
      {"16 words taken", 16, Speed, 0, false, true, 16},
      {"15 words: a 64-bit value does not fit", 15, Position, 0, false, true, 15},
      {"15 words: a double does not fit", 15, Gain, 1, false, true, 15},
      {"15 words: one more word fits", 15, Motor, 0, true, true, 16},
      {"14 words: a 64-bit value fits", 14, Position, 1, true, true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channels.Init();
    // Alternating axes shows that one-word Speed rows count the same on either axis.
    for (int k = 0; k < c.one_word_rows; ++k) channels.Add(Speed, k % 2, false);
    ASSERT_EQ(channels.Recorded_Words(), c.one_word_rows);
    ASSERT_EQ(channels.Add(c.param, c.axis, false), 0);
    const T_Osc_Channel& row = channels.Channel(channels.Current_Row());
    EXPECT_EQ(row.Enable, c.enable);
    EXPECT_EQ(row.Visible, c.visible);
    EXPECT_EQ(channels.Recorded_Words(), c.words_after);
    EXPECT_EQ(channels.Can_Record_More(), c.words_after < 16);
  }
  // Rows count as rows, words as words.
  channels.Init();
  channels.Add(Position, 0, false);
  channels.Add(Gain, 0, false);
  channels.Add(Speed, 0, false);
  EXPECT_EQ(channels.Count_Recorded(), 3);
  EXPECT_EQ(channels.Recorded_Words(), 5);
}

TEST_F(Lists, EnablingByToggleOrFileIsRefusedPastSixteenWords) {
  // Sixteen one-word rows fill all sixteen words, so the two-word Position row is added
  // unrecorded.
  for (int k = 0; k < 16; ++k) channels.Add(Speed, 0, false);
  channels.Add(Position, 0, false);  // not recorded: 18 words
  const int pos = channels.Current_Row();
  ASSERT_FALSE(channels.Channel(pos).Enable);
  EXPECT_FALSE(channels.Can_Enable(pos));
  // Set_Enable refuses without a message box, while Toggle_Enable shows one.
  EXPECT_FALSE(channels.Set_Enable(pos, true));  // a file's row: refused without a box
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(channels.Toggle_Enable(pos));
  EXPECT_EQ(boxes_with("Can not enable recording another parameter."), 1);
  EXPECT_FALSE(channels.Channel(pos).Enable);
  // The refused attempts ran each hook once, even though no row changed.
  EXPECT_EQ(time_base_updates, 1);
  EXPECT_EQ(settings_applied, 1);
  // With one word freed it still does not fit; with two it does.
  EXPECT_TRUE(channels.Toggle_Enable(1));
  EXPECT_FALSE(channels.Can_Enable(pos));
  // Turning row 2 off as well leaves 14; 14 + 2 = 16 fits.
  EXPECT_TRUE(channels.Set_Enable(2, false));
  EXPECT_TRUE(channels.Can_Enable(pos));
  EXPECT_TRUE(channels.Toggle_Enable(pos));
  EXPECT_EQ(channels.Recorded_Words(), 16);
  // A recorded row may always be switched off, and its own words count for it.
  EXPECT_TRUE(channels.Can_Enable(pos));
  EXPECT_TRUE(channels.Set_Enable(pos, false));
  // A row whose parameter has no value on its axis is never recorded.
  channels.Add(Spare, 1, false);
  // Spare has no value on axis 1, so enabling that row is refused.
  EXPECT_FALSE(channels.Set_Enable(channels.Current_Row(), true));
}

TEST_F(Lists, PickerLoopStopsWhenAListIsFull) {
  int added = 0;
  for (int k = 0; k < 40; ++k) {
    // Add returns 1 at the limit, so a loop that adds until refused stops there after a single
    // message box.
    if (channels.Add(Speed, k % 2, true) == 1) break;
    ++added;
  }
  EXPECT_EQ(added, Osc_Max_Channels);
  EXPECT_EQ(boxes_with("Additional parameter can not be inserted into oscilloscope channels table."), 1);
  added = 0;
  for (int k = 0; k < 40; ++k) {
    if (triggers.Add(Speed, 0) == 1) break;
    ++added;
  }
  EXPECT_EQ(added, Osc_Max_Triggers);
  EXPECT_EQ(boxes_with("Additional parameter can not be inserted into oscilloscope trigger table."), 1);
}

TEST_F(Lists, MissingParametersAndTheActiveTrigger) {
  channels.Add(Speed, 0, false);
  channels.Add(Spare, 1, false);  // added, not recorded
  // The Spare row has no value on axis 1, yet it is not reported as missing.
  EXPECT_FALSE(channels.Param_Missing());
  // Clearing the parameter's Enable flag in the table makes the Speed row's parameter count as
  // missing.
  params.T_Pole_Param[Speed].Axis_Param[0].Enable = false;  // the drive lost it
  EXPECT_TRUE(channels.Param_Missing());

  triggers.Add(Spare, 1);
  triggers.Add(Count, 0);
  // Only an enabled trigger is checked, so the unenabled Spare row is not reported.
  EXPECT_FALSE(triggers.Param_Missing());  // none enabled
  triggers.Toggle_Enable(2);
  EXPECT_EQ(triggers.Enabled_Row(), 2);
  triggers.Toggle_Enable(1);
  EXPECT_EQ(triggers.Enabled_Row(), 1);
  // Enabling row 1 turned row 2 off: at most one trigger is enabled.
  EXPECT_FALSE(triggers.Trigger(2).Enable);
  EXPECT_TRUE(triggers.Param_Missing());
  triggers.Toggle_Enable(1);
  // Toggling the enabled row off leaves none, and Enabled_Row gives 0.
  EXPECT_EQ(triggers.Enabled_Row(), 0);
}

TEST_F(Lists, NameTables) {
  // Matching is exact and case-sensitive. Any unmatched text, including the empty one, gives 5,
  // one past the four names.
  const std::pair<const char*, int> axes[] = {{"1st Left", 1}, {"1st Right", 2}, {"2nd Left", 3},
                                              {"2nd Right", 4}, {"1st left", 5}, {"", 5}};
  for (auto [text, k] : axes) EXPECT_EQ(channels.Axis_Name_Index(QString::fromUtf8(text)), k) << text;
  // Edge names follow the same rule: unmatched text gives 3, one past the two names.
  const std::pair<const char*, int> edges[] = {{"Rising", 1}, {"Falling", 2}, {"rising", 3}, {"Rise", 3}};
  for (auto [text, k] : edges) EXPECT_EQ(triggers.Edge_Index(QString::fromUtf8(text)), k) << text;
  channels.Add(Speed, 0, false);
  channels.Set_Cell(1, Osc_Channel_Col::Y_Axis, "2nd Right");
  EXPECT_EQ(channels.Row_Y_Axis(1), 4);
  channels.Set_Cell(1, Osc_Channel_Col::Y_Axis, "nowhere");
  // Row_Y_Axis falls back to axis 1 for an unknown name, although Axis_Name_Index gives 5 for it.
  EXPECT_EQ(channels.Row_Y_Axis(1), 1);
}

// The level a start sends: the held raw level, else the level text read by
// the trigger editor's parser.
TEST_F(Lists, TriggerLevelTexts) {
  // Examples: spaces are dropped, so " 1 000 " reads 1000. 0x and $ mark hexadecimal. A float
  // level is sent as its bit pattern and a double as its integer part, so 2.75 gives 2. Motor on
  // axis 0 converts °C through the PT1000 characteristic, while on axis 1 the number is taken as
  // ohms.
  struct Case {
    const char* name;
    int param, axis;
    const char* text;
    bool ok;
    int32_t raw;
  } cases[] = {
      {"spaces", Speed, 0, " 1 000 ", true, 1000},
      {"negative", Speed, 0, "-5", true, -5},
      {"hexadecimal 0x", Speed, 0, "0x10", true, 16},
      {"hexadecimal $", Count, 0, "$FF", true, 255},
      {"not a number", Speed, 0, "abc", false, 0},
      {"over range", Speed, 0, "3000000000", false, 0},
      {"unsigned beyond 2^31", Count, 0, "4000000000", false, 0},
      {"float: its bit pattern", Ratio, 0, "1.5", true, int32_t(std::bit_cast<uint32_t>(1.5f))},
      {"64-bit: the low word", Position, 0, "-7", true, -7},
      {"double: its integer part", Gain, 0, "2.75", true, 2},
      {"°C to ohms by the sensor", Motor, 0, "25", true, Sensor_Temperature_To_Resistance(25, Sensor_Code::PT1000)},
      {"°C over the temperature range", Motor, 0, "1000", false, 0},
      {"ohms as the editor shows them", Motor, 1, "(1 234 Ohm)", true, 1234},
      {"no conversion: the number as ohms", Motor, 1, "500", true, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    triggers.Init();
    triggers.Add(c.param, c.axis);
    triggers.Set_Cell(1, Osc_Trigger_Col::Level, QString::fromUtf8(c.text));
    sink.boxes.clear();
    // The preset is compared only when the call succeeds.
    int32_t raw = -99;
    EXPECT_EQ(Osc_Trigger_Raw_Level(triggers, 1, raw), c.ok);
    if (c.ok) {
      EXPECT_EQ(raw, c.raw);
    }
    // Each refused text shows exactly one box, and an accepted one shows none.
    EXPECT_EQ(sink.boxes.size(), c.ok ? 0u : 1u);
  }
  // The resistance at 25 °C exceeds 1000, so it cannot be confused with the number 25 taken as
  // ohms.
  EXPECT_GT(Sensor_Temperature_To_Resistance(25, Sensor_Code::PT1000), 1000);
  // A level the editor stored wins over the text; a new text drops it.
  triggers.Init();
  triggers.Add(Motor, 0);
  // Set_Level holds the raw value 1097 with its text, so the raw level comes from the held value
  // rather than from converting "25.0".
  triggers.Set_Level(1, 1097, "25.0");
  int32_t raw = 0;
  EXPECT_TRUE(Osc_Trigger_Raw_Level(triggers, 1, raw));
  EXPECT_EQ(raw, 1097);
  // Setting the cell text drops the held level, so "0" is converted through the sensor again.
  triggers.Set_Cell(1, Osc_Trigger_Col::Level, "0");
  EXPECT_TRUE(Osc_Trigger_Raw_Level(triggers, 1, raw));
  EXPECT_EQ(raw, Sensor_Temperature_To_Resistance(0, Sensor_Code::PT1000));
}

TEST_F(Lists, PretriggerTextsAndSamples) {
  triggers.Add(Speed, 0);
  // Spaces are dropped, so " 5 0" reads 50. Accepted values run from 0 to 99; 100, -1 and a
  // non-number fail.
  const std::pair<const char*, int> percents[] = {{"0", 0}, {"99", 99}, {" 5 0", 50}, {"100", -1}, {"-1", -1}, {"x", -1}};
  for (auto [text, want] : percents) {
    triggers.Set_Cell(1, Osc_Trigger_Col::Pretrigger, text);
    int32_t percent = -5;
    EXPECT_EQ(Osc_Trigger_Pretrigger_Percent(triggers, 1, percent), want >= 0) << text;
    if (want >= 0) {
      EXPECT_EQ(percent, want) << text;
    }
  }
  // Results that land exactly on .5 go to the even neighbour: 50% of 1001 is 500.5 and gives 500,
  // 50% of 1003 is 501.5 and gives 502, and 25% of 2 is 0.5 and gives 0. The last case multiplies
  // past 32 bits: 99% of 2147483647 is about 2126008810.5 and gives 2126008811.
  struct Case {
    int64_t percent, samples, want;
  } cases[] = {{50, 1001, 500},  {50, 1003, 502},   {10, 4095, 410}, {30, 4085, 1226},
               {33, 100, 33},    {0, 65536, 0},     {25, 2, 0},      {75, 2, 2},
               {99, 2147483647, 2126008811}};
  for (const Case& c : cases)
    EXPECT_EQ(Osc_Pretrigger_Samples(c.percent, c.samples), c.want) << c.percent << " of " << c.samples;
}

}  // namespace
