// Value lists of type-12 parameters: parsing the definition and the lookups
// the grid uses for display and editing.
#include <gtest/gtest.h>

#include "Param_ComboBox_Func.h"

namespace {

// One expected entry of a parsed list: the 32-bit value and its text.
struct Entry {
  int32_t value;
  const char* text;
};

// One definition string, whether parsing should succeed, the description it must leave behind
// (also on failure) and, on success, the entries in file order.
struct Parse_Case {
  const char* item12;
  bool ok;
  const char* description;
  std::vector<Entry> entries;
};

const Parse_Case Parse_Cases[] = {
    {"Mode\\0=Off\\1=On", true, "Mode", {{0, "Off"}, {1, "On"}}},
    {" Mode \\ 0=Off \\ 1=On ", true, "Mode", {{0, "Off"}, {1, "On"}}},
    {"Rate\\$10=Sixteen\\0x20=Thirty-two\\-1=Minus", true, "Rate", {{16, "Sixteen"}, {32, "Thirty-two"}, {-1, "Minus"}}},
    {"Eq\\ 3 = a=b", true, "Eq", {{3, " a=b"}}},
    {"Bare\\5", true, "Bare", {{5, ""}}},
    {"Empty text\\5=", true, "Empty text", {{5, ""}}},
    {"Ends\\0=Off\\\\1=On", true, "Ends", {{0, "Off"}}},
    {"Mode", false, "Mode", {}},
    {"Mode\\", false, "Mode", {}},
    {"Mode\\\\0=Off", false, "Mode", {}},
    {"Mode\\x=Off", false, "Mode", {}},
    {"Mode\\0=Off\\1.5=Half", false, "Mode", {}},
    {"Mode\\4294967296=Big", false, "Mode", {}},
};

// Each case gets a fresh two-row table. Row 0's list is added first so that row 1's list lands at
// index 1 and is linked through Index_Do_Pom_Pole. List 0 staying empty shows that parsing writes
// only to the row's own list.
TEST(Param_ComboBox_Func, Parse_Definition) {
  for (const Parse_Case& c : Parse_Cases) {
    SCOPED_TRACE(c.item12);
    T_Param_Table t;
    t.T_Pole_Param.resize(2);
    Add_ComboBox_List(t, 0);  // another row's list first: the new list is the row's own
    const int index = Add_ComboBox_List(t, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(t.T_Pole_Param[1].Index_Do_Pom_Pole, 1);
    EXPECT_EQ(Parse_ComboBox_Definition(t, 1, QString::fromUtf8(c.item12)), c.ok);
    EXPECT_EQ(t.T_Pole_Param[1].Description, QString::fromUtf8(c.description));
    EXPECT_TRUE(t.T_Pole_ComboBoxu[0].Prvky.empty());
    if (!c.ok) continue;
    const T_Prvky_ComboBoxu& list = t.T_Pole_ComboBoxu[1];
    // Pocet_Prvku is checked separately from the vector, so the count and the entries must agree.
    ASSERT_EQ(list.Pocet_Prvku, static_cast<int>(c.entries.size()));
    ASSERT_EQ(list.Prvky.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(int32_t(list.Prvky[i].Value), c.entries[i].value);
      EXPECT_EQ(list.Prvky[i].Text, QString::fromUtf8(c.entries[i].text));
    }
  }
}

// List 0 is a two-entry switch. List 1 holds value 3 twice ("A" first, "B" last) with "C" between,
// so the lookups below can show which duplicate each one picks.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    t.T_Pole_Param.resize(2);
    Add_ComboBox_List(t, 0);
    ASSERT_TRUE(Parse_ComboBox_Definition(t, 0, QStringLiteral("Switch\\0=Off\\1=On")));
    Add_ComboBox_List(t, 1);
    ASSERT_TRUE(Parse_ComboBox_Definition(t, 1, QStringLiteral("Twice\\3=A\\5=C\\3=B")));
  }
  T_Param_Table t;
};

// A known value gives its first entry's text, so 3 gives "A". An unknown value, a list index past
// the end (2) or a negative one gives the value with group separators between '>' and '<'.
TEST_F(Lists, Text_Of_A_Value) {
  const struct {
    int list;
    int32_t value;
    const char* text;
  } cases[] = {
      {0, 1, "On"}, {0, 0, "Off"}, {0, 7, ">7<"}, {0, -1234, ">-1 234<"}, {1, 3, "A"}, {1, 5, "C"},
      {2, 1, ">1<"}, {-1, 1234567, ">1 234 567<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Get_ComboBox_List_Text(t, c.list, c.value), QString::fromUtf8(c.text));
  }
}

// Every text is listed in order, and the selection is the position of the last entry whose value
// matches: 3 selects "B" at 2. No match gives -1, and a missing list also gives no texts.
TEST_F(Lists, Fill_Selects_The_Last_Entry_Of_The_Value) {
  const struct {
    int list;
    int32_t current;
    QStringList texts;
    int selected;
  } cases[] = {
      {0, 1, {QStringLiteral("Off"), QStringLiteral("On")}, 1},
      {1, 3, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}, 2},
      {1, 4, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}, -1},
      {2, 0, {}, -1},
      {-1, 0, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list * 100 + c.current);
    const T_ComboBox_Fill fill = Fill_ComboBox_From_List(t, c.list, c.current);
    EXPECT_EQ(fill.Texts, c.texts);
    EXPECT_EQ(fill.Selected, c.selected);
  }
}

// Positions count from 0 in file order, so position 2 of list 1 is the second 3. A bad position or
// list returns false and sets the value to 0, which overwrites the preset 99.
TEST_F(Lists, Value_At_A_Position) {
  const struct {
    int list, position;
    bool ok;
    int32_t value;
  } cases[] = {{0, 0, true, 0}, {0, 1, true, 1}, {1, 2, true, 3}, {1, 1, true, 5},
               {0, 2, false, 0}, {0, -1, false, 0}, {2, 0, false, 0}, {-1, 0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list * 100 + c.position);
    int32_t value = 99;
    EXPECT_EQ(Get_ComboBox_List_Value(t, c.list, c.position, value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

// Once freed, lookups on former lists fall back to the '>value<' text.
TEST_F(Lists, Free) {
  Free_ComboBox_Lists(t);
  EXPECT_TRUE(t.T_Pole_ComboBoxu.empty());
  EXPECT_EQ(Get_ComboBox_List_Text(t, 0, 1), QStringLiteral(">1<"));
}

}  // namespace
