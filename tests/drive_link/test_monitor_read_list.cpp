// The user part of the monitor read list built from the two monitor lists:
// which rows add which reads (none for parameters read in every cycle, two
// for a two-register value, none for a parameter absent on the list's axis,
// the second list on the second axis's address), nothing while not
// connected, the rebuild under a monitoring pause between two cycles of a
// running thread that then polls the new items, and the 120 items of two
// full lists of two-register values.
#include <gtest/gtest.h>

#include "Buff_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Monitor_Func.h"
#include "Recording_Sink.h"

namespace {

enum Rows { R_Common = 0, R_Current, R_Big, R_Big_High, R_Gain };

class Monitor_Read_List : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    T_Param_Table& p = t.params;
    p.T_Pole_Param.push_back(Fixture_Row("Common", 1, 1, 0, 1, 0, 1, 0));
    p.T_Pole_Param.push_back(Fixture_Row("Current", 0, 19, 6, 20, 6, 0, 1));
    // A 64-bit unsigned value whose second row wraps to item 0 of its group.
    p.T_Pole_Param.push_back(Fixture_Row("Big", 0, 5, 255, 6, 10, 1, 0, 10));
    p.Append_Second_Row(R_Big);
    p.T_Pole_Param.push_back(Fixture_Row("Gain", 0, 7, 1, 8, 1, 1, 0));
    // Present as the information pass leaves them: a common parameter on
    // its first axis only, Gain only on the first axis.
    for (auto& row : p.T_Pole_Param) row.Axis_Param[0].Enable = true;
    for (int r : {int(R_Current), int(R_Big), int(R_Big_High)}) p.T_Pole_Param[r].Axis_Param[1].Enable = true;
    t.link.Comm_Online = true;
  }
  void TearDown() override { Unload_Comm_DLL(); }

  struct Item {
    int group, item, index, axis;
    bool operator==(const Item&) const = default;
  };
  static std::vector<Item> Of(const std::vector<T_RW_Item>& items) {
    std::vector<Item> out;
    for (const T_RW_Item& i : items) {
      EXPECT_EQ(i.Command, Cmd_Read);
      out.push_back({i.Group, i.Item, i.Par_Array_Index, i.Par_Array_Axis});
    }
    return out;
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  T_Monitor_Lists lists{t.params};
  Recording_Sink sink;
};

TEST_F(Monitor_Read_List, RowsAddTheReadsOfTheirAxis) {
  struct Case {
    const char* name;
    std::vector<int> grid_1, grid_2;
    std::vector<Item> items;
  } cases[] = {
      {"nothing listed", {}, {}, {}},
      {"read in every cycle anyway", {R_Current}, {R_Current}, {}},
      {"64-bit: both rows, the item wrapping", {R_Big}, {}, {{5, 255, R_Big, 0}, {5, 0, R_Big_High, 0}}},
      {"second grid: second axis", {}, {R_Big}, {{6, 10, R_Big, 1}, {6, 11, R_Big_High, 1}}},
      {"absent on the axis", {}, {R_Gain}, {}},
      {"common on the first axis only", {R_Common}, {R_Common}, {{1, 0, R_Common, 0}}},
      {"first grid first, in row order",
       {R_Gain, R_Common},
       {R_Big},
       {{7, 1, R_Gain, 0}, {1, 0, R_Common, 0}, {6, 10, R_Big, 1}, {6, 11, R_Big_High, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lists.A1.Set_Params(c.grid_1);
    lists.A2.Set_Params(c.grid_2);
    EXPECT_EQ(Of(Monitor_Read_Items(lists)), c.items);
  }
}

TEST_F(Monitor_Read_List, NothingWhileNotConnected) {
  lists.A1.Set_Params({R_Gain});
  EXPECT_FALSE(Monitor_Array_Exists());
  Build_Monitor_Read_List(lists);
  EXPECT_EQ(Monitor_User_Count(), 0);
  EXPECT_TRUE(Copy_Monitor_Items().empty());
}

TEST_F(Monitor_Read_List, TheRunningThreadPollsTheNewItemsAfterTheRebuild) {
  ASSERT_EQ(Create_RW_Buffers(), 0);
  const int32_t fixed_and_params = Monitor_Fix_Count() + Monitor_Param_Count();
  Start_Monitoring_Thread();
  ASSERT_TRUE(Wait_For([] { return Monitoring_Cycle_Count() >= 2; }));
  lists.A1.Set_Params({R_Gain});
  lists.A2.Set_Params({R_Big});
  fake.Set_Register(7, 1, 321);
  Build_Monitor_Read_List(lists);
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);
  EXPECT_EQ(Monitor_User_Count(), 3);
  // The next cycles send the user items after the others and store their answers.
  fake.Clear_Calls();
  ASSERT_TRUE(fake.Wait_Call_Count(2));
  const auto calls = fake.Calls();
  const std::vector<T_RW_Item>& sent = calls[1].items;
  ASSERT_EQ(int(sent.size()), fixed_and_params + 3);
  EXPECT_EQ(Of({sent.end() - 3, sent.end()}),
            (std::vector<Item>{{7, 1, R_Gain, 0}, {6, 10, R_Big, 1}, {6, 11, R_Big_High, 1}}));
  ASSERT_TRUE(Wait_For([&] { return t.params.Value(R_Gain, 0) == 321; }));
  // Deleting every row empties the user part.
  lists.A1.Clear();
  lists.A2.Clear();
  Build_Monitor_Read_List(lists);
  EXPECT_EQ(Monitor_User_Count(), 0);
  Stop_Monitoring_Thread();
}

TEST_F(Monitor_Read_List, TwoFullListsOfTwoRegisterValuesFillTheReserve) {
  ASSERT_EQ(Create_RW_Buffers(), 0);
  lists.A1.Set_Params(std::vector<int>(30, R_Big));
  lists.A2.Set_Params(std::vector<int>(40, R_Big));  // thirty are kept
  ASSERT_EQ(Monitor_Read_Items(lists).size(), size_t(Monitor_User_Capacity));
  Build_Monitor_Read_List(lists);
  EXPECT_EQ(Monitor_User_Count(), Monitor_User_Capacity);
}

}  // namespace
