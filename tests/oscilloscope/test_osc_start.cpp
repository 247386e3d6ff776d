// What a start checks and writes: the refusals in their order (more than 16
// sample words refused with nothing to write), the channel set-up items for a
// mix of one- and two-word channels with item 255 wrapping, the trigger's
// source, level and pre-trigger samples, the command codes.
#include <gtest/gtest.h>

#include <functional>

#include "Default_Texts.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Trigger_Func.h"
#include "Recording_Sink.h"

namespace {

using namespace Osc_Fixture;

// Every test starts from a filled table with one extra two-row parameter, "Wrap", and empty
// channel and trigger lists built on that table.
class Start : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(params);
    // A 64-bit value at the last item of its group: its high word wraps to item 0.
    params.T_Pole_Param.push_back(Param("Wrap", 7, 255, 0, "inc"));
    params.Append_Second_Row(params.Count() - 1);
    // Append_Second_Row adds one more row, so Count() - 2 is the row of "Wrap" itself.
    wrap = params.Count() - 2;
    channels.Init();
    triggers.Init();
  }

  T_Param_Table params;
  int wrap = 0;
  // params is declared before both lists, so it is constructed before they take it.
  T_Osc_Channel_List channels{params};
  T_Osc_Trigger_List triggers{params};
  Recording_Sink sink;
};

TEST_F(Start, SetupItemsForOneAndTwoWordChannels) {
  channels.Add(Speed, 1, false);
  channels.Add(Spare, 1, false);  // not recorded
  channels.Add(wrap, 0, false);
  channels.Add(Ratio, 0, false);
  const std::vector<T_RW_Item> items = Osc_Channel_Setup_Items(channels);
  struct Want {
    uint8_t item;
    int32_t value;
  } want[] = {{12, 41 + 256 * 1}, {13, 40 + 256 * 255}, {14, 40 + 256 * 0}, {15, 40 + 256 * 3}, {5, 4}};
  ASSERT_EQ(items.size(), std::size(want));
  // Fields of the packed record are copied before they are compared.
  for (size_t k = 0; k < items.size(); ++k) {
    const T_RW_Item it = items[k];
    EXPECT_EQ(int{it.Command}, Cmd_Write) << k;
    EXPECT_EQ(int{it.Group}, 23) << k;
    EXPECT_EQ(int{it.Item}, want[k].item) << k;
    EXPECT_EQ(int32_t{it.Value}, want[k].value) << k;
  }
  // Only the first channel item and the closing word-count item are checked for their index.
  EXPECT_EQ(int{items[0].Par_Array_Index}, Fix_Index::Osc_Channel_0);
  EXPECT_EQ(int{items[4].Par_Array_Index}, Fix_Index::Osc_Sample_Words);
  // No recorded channel: the word count alone, and 1.
  channels.Init();
  const auto none = Osc_Channel_Setup_Items(channels);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(int32_t{none[0].Value}, 1);
}

TEST_F(Start, RefusalsComeInOrderBeforeAnyWrite) {
  // Each case after the first also sets up what the earlier checks need, such as a recorded
  // channel, so its message shows which refusal comes next.
  struct Case {
    const char* name;
    std::function<void()> setup;
    QString message;  // empty: accepted
  } cases[] = {
      {"nothing recorded", [&] { channels.Add(Spare, 1, false); }, Lang_Text(7, 16)},
      {"a recorded parameter lost its value",
       [&] {
         channels.Add(Speed, 0, false);
         params.T_Pole_Param[Speed].Axis_Param[0].Enable = false;
       },
       Lang_Text(7, 17)},
      {"the trigger's parameter has no value",
       [&] {
         channels.Add(Speed, 0, false);
         triggers.Add(Spare, 1);
         triggers.Toggle_Enable(1);
       },
       Lang_Text(7, 18)},
      {"17 sample words",
       [&] {
         // With the case's name at 17 words, eight Position channels account for 16 and Speed adds
         // the 17th.
         for (int k = 0; k < 8; ++k) channels.Add(Position, 0, false);
         channels.Add(Speed, 0, false);
         channels.Channel(channels.Current_Row()).Enable = true;  // past the list's own rule
       },
       Lang_Text(7, 41)},
      {"a level that is no number",
       [&] {
         channels.Add(Speed, 0, false);
         triggers.Add(Count, 0);
         triggers.Toggle_Enable(1);
         triggers.Set_Cell(1, Osc_Trigger_Col::Level, "1.5");
       },
       "'1.5' is not valid value."},
      {"a pre-trigger of 100 %",
       [&] {
         channels.Add(Speed, 0, false);
         triggers.Add(Count, 0);
         triggers.Toggle_Enable(1);
         triggers.Set_Cell(1, Osc_Trigger_Col::Pretrigger, "100");
       },
       "'100' is over range (0 .. 99)."},
      {"16 words and a trigger", [&] {
         // Eight Gain channels reach the 16 words that are still accepted.
         for (int k = 0; k < 8; ++k) channels.Add(Gain, 1, false);
         triggers.Add(Motor, 0);
         triggers.Toggle_Enable(1);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture, so the table is filled again; this also restores the Enable
    // flag that the second case clears.
    Fill(params);
    channels.Init();
    triggers.Init();
    sink.boxes.clear();
    c.setup();
    T_Osc_Trigger_Values values;
    // The check succeeds only in the case that expects no message, and a refusal shows exactly one
    // box.
    EXPECT_EQ(Osc_Start_Check(channels, triggers, 4096, values), c.message.isEmpty());
    if (c.message.isEmpty()) {
      EXPECT_TRUE(sink.boxes.empty());
    } else {
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_EQ(sink.boxes[0].message, c.message);
    }
    // Only the 17-word case gets here, and its set-up items come back empty, so there is nothing
    // to write.
    if (channels.Recorded_Words() > 16) {
      EXPECT_TRUE(Osc_Channel_Setup_Items(channels).empty());
    }
  }
}

TEST_F(Start, TriggerValues) {
  T_Osc_Trigger_Values v;
  // With no trigger the call still succeeds, and Source stays 0.
  EXPECT_TRUE(Osc_Trigger_Setup_Values(triggers, 1001, v));  // no trigger: zeros
  EXPECT_EQ(v.Source, 0);
  triggers.Add(Speed, 0);
  triggers.Add(Speed, 1);
  // Only the second trigger row, Speed with 1, is enabled, so its cells set the values.
  triggers.Toggle_Enable(2);
  triggers.Set_Cell(2, Osc_Trigger_Col::Edge, "Falling");
  // Surrounding spaces and a hex prefix are accepted, so " 0x20 " reads as 32.
  triggers.Set_Cell(2, Osc_Trigger_Col::Level, " 0x20 ");
  triggers.Set_Cell(2, Osc_Trigger_Col::Pretrigger, "50");
  ASSERT_TRUE(Osc_Trigger_Setup_Values(triggers, 1001, v));
  EXPECT_EQ(v.Source, 41 + 256 * 1 + 65536 * 2);
  EXPECT_EQ(v.Level, 32);
  EXPECT_EQ(v.Pretrigger, 500);  // 500.5 to the even neighbour
  // The three items go to addresses 9, 10 and 11, and the third carries the pre-trigger value.
  const auto items = Osc_Trigger_Setup_Items(v);
  const uint8_t addresses[] = {9, 10, 11};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(int{items[k].Group}, 23);
    EXPECT_EQ(int{items[k].Item}, addresses[k]);
    EXPECT_EQ(int{items[k].Command}, Cmd_Write);
  }
  EXPECT_EQ(int32_t{items[2].Value}, 500);
  // A temperature's level in °C goes out as the sensor's ohms.
  triggers.Init();
  triggers.Add(Motor, 0);
  triggers.Toggle_Enable(1);
  triggers.Set_Cell(1, Osc_Trigger_Col::Level, "100");
  // The level is given in degrees and compared with the sensor conversion of 100 for a PT1000.
  ASSERT_TRUE(Osc_Trigger_Setup_Values(triggers, 1000, v));
  EXPECT_EQ(v.Level, Sensor_Temperature_To_Resistance(100, Sensor_Code::PT1000));
}

TEST_F(Start, CommandsAndSamplesPerChannel) {
  // The four results fit 1 + first + 16 * second, so (1, 1) gives 1 + 1 + 16 = 18.
  EXPECT_EQ(Osc_Start_Command(0, 0), 1);
  EXPECT_EQ(Osc_Start_Command(1, 0), 2);
  EXPECT_EQ(Osc_Start_Command(0, 1), 17);
  EXPECT_EQ(Osc_Start_Command(1, 1), 18);
  // Samples per channel come from integer division, so 65536 / 3 gives 21845. No channel gives 0
  // and does not divide.
  EXPECT_EQ(Osc_Samples_Per_Channel(65536, 3), 21845);
  EXPECT_EQ(Osc_Samples_Per_Channel(65536, 16), 4096);
  EXPECT_EQ(Osc_Samples_Per_Channel(65536, 0), 0);
  EXPECT_EQ(Osc_Samples_Per_Channel(10000, 2), 5000);
}

}  // namespace
