// The register picker's logic: the mask match with character sets and its
// validity, the mask built from the "*" boxes, the list by group and mask
// (second rows never offered), the last invalid mask, and the insert that
// stops when the callback says the target is full.
#include <gtest/gtest.h>

#include "Def_Params.h"
#include "Param_Row.h"
#include "Textove_Funkce.h"
#include "Vyber_Registru_Func.h"

namespace {

TEST(Matches_Mask, SetsWildcardsAndValidity) {
  struct Case {
    const char* text;
    const char* mask;
    bool valid, match;
  } cases[] = {
      {"Speed_Limit", "*limit*", true, true},
      {"Speed_Limit", "speed?limit", true, true},
      {"Speed_Limit", "speed", true, false},       // the whole name
      {"Speed_Limit", "*", true, true},
      {"", "*", true, true},
      {"", "", true, true},
      {"x", "", true, false},
      {"Gain2", "gain[0-9]", true, true},
      {"GainX", "gain[0-9]", true, false},
      {"GainX", "gain[!0-9]", true, true},
      {"Gain2", "gain[!0-9]", true, false},
      {"Gain2", "gain[123]", true, true},
      {"Gain4", "gain[1-35]", true, false},
      {"Gain5", "gain[1-35]", true, true},
      {"Gain-", "gain[a-]", true, true},           // "-" before "]" is itself
      {"Gain", "gain[]", true, false},             // an empty set matches nothing
      {"Gain[", "gain[", false, false},            // an unclosed set
      {"Gain[1", "*[1", false, false},
      {"Gain", "*[!a-", false, false},
      {"aXbXc", "*x*x*", true, true},
      {"aXb", "*x*x*", true, false},
      {"ÄBC", "äb?", true, true},                 // letters of any case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.mask);
    bool valid = !c.valid;
    EXPECT_EQ(Matches_Mask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask), valid), c.match);
    EXPECT_EQ(valid, c.valid);
  }
}

TEST(Picker_Mask, StarsBeforeAndAfter) {
  EXPECT_EQ(Picker_Mask(QStringLiteral("gain"), true, true), QStringLiteral("*gain*"));
  EXPECT_EQ(Picker_Mask(QStringLiteral("gain"), false, true), QStringLiteral("gain*"));
  EXPECT_EQ(Picker_Mask(QStringLiteral("gain"), true, false), QStringLiteral("*gain"));
  EXPECT_EQ(Picker_Mask(QStringLiteral("gain"), false, false), QStringLiteral("gain"));
  EXPECT_EQ(Picker_Mask(QString(), true, true), QStringLiteral("**"));
}

class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    table.T_Pole_Basic_Skupin_Param = QStringList{"Motor", "Drive", "Limits"};
    Add("Gain", 0, 0);
    Add("Gain2", 1, 0);
    Add("Position", 0, 7);  // two rows
    table.Append_Second_Row(2);
    Add("Speed limit", 2, 0);
    Add("Common gain", 1, 0);
    table.T_Pole_Param.back().Combine = 1;
    groups.Fill_Groups(3, true);  // "All groups" highlighted
  }
  void Add(const char* name, int group, int type) {
    T_Def_Param p = Make_Param_Row(name, type, 1, table.Count(), 2, table.Count());
    p.Basic_Group = uint8_t(group);
    table.T_Pole_Param.push_back(p);
  }
  std::vector<int> Fill(const QString& mask, T_Register_Picker::TFill expected) {
    std::vector<int> rows{-1};
    EXPECT_EQ(picker.Fill(mask, groups, rows), expected) << mask.toStdString();
    return rows;
  }

  T_Param_Table table;
  T_Group_Panel_Lists groups{0, -1};
  T_Register_Picker picker{table};
};

TEST_F(Picker, ListsByMaskAndGroupWithoutSecondRows) {
  using F = T_Register_Picker::TFill;
  EXPECT_EQ(Fill(QStringLiteral("**"), F::Filled), (std::vector<int>{0, 1, 2, 4, 5}));
  EXPECT_EQ(Fill(QStringLiteral("*gain*"), F::Filled), (std::vector<int>{0, 1, 5}));
  EXPECT_EQ(Fill(QStringLiteral("gain"), F::Filled), (std::vector<int>{0}));  // no "*": the whole name
  EXPECT_EQ(Fill(QStringLiteral("*gain[0-9]*"), F::Filled), (std::vector<int>{1}));
  // Only the ticked or highlighted groups.
  groups.Enter(T_Group_Panel_Lists::Group_List);
  groups.Click(T_Group_Panel_Lists::Group_List, 1);
  EXPECT_EQ(Fill(QStringLiteral("**"), F::Filled), (std::vector<int>{1, 5}));
  groups.Click_Check(T_Group_Panel_Lists::Group_List, 2, true);
  EXPECT_EQ(Fill(QStringLiteral("**"), F::Filled), (std::vector<int>{1, 4, 5}));
}

TEST_F(Picker, AnInvalidMaskEmptiesTheListUntilItIsValidAgain) {
  using F = T_Register_Picker::TFill;
  EXPECT_EQ(Fill(QStringLiteral("*ga[*"), F::Invalid), std::vector<int>{});
  EXPECT_EQ(picker.Last_Invalid_Mask(), QStringLiteral("*ga[*"));
  // The same mask again changes nothing (the list keeps what it has).
  EXPECT_EQ(Fill(QStringLiteral("*ga[*"), F::Unchanged), std::vector<int>{-1});
  // Typing on: still invalid, then valid.
  EXPECT_EQ(Fill(QStringLiteral("*ga[i*"), F::Invalid), std::vector<int>{});
  EXPECT_EQ(Fill(QStringLiteral("*ga[i]n*"), F::Filled), (std::vector<int>{0, 1, 5}));
  EXPECT_TRUE(picker.Last_Invalid_Mask().isNull());
}

TEST_F(Picker, InsertStopsWhenTheTargetIsFullAndCommonGoesToAxisOne) {
  std::vector<std::pair<int, int>> calls;
  int room = 2;
  const T_Insert_Param insert = [&](int p, int a) {
    calls.emplace_back(p, a);
    return --room < 0;  // full after two rows
  };
  // Three selected, two rows free: two inserted, the third refused, no fourth try.
  EXPECT_EQ(picker.Insert({0, 5, 1, 4}, 1, insert), 3);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {5, 0}, {1, 1}}));
  calls.clear();
  room = 10;
  EXPECT_EQ(picker.Insert({4}, 0, insert), 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{4, 0}}));
  EXPECT_EQ(picker.Insert({4}, 0, T_Insert_Param()), 0);
}

}  // namespace
