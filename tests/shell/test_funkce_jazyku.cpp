// The language text table: bounds, the definition checks with their messages,
// and the define/apply mechanism through a fake binder.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <map>

#include "Fake_Binder.h"
#include "Funkce_Jazyku.h"
#include "Recording_Sink.h"

namespace {

const QString LF = QStringLiteral("\n");

// Builds a control reference for the form "TForm_Test", the form the fixture binds; tab defaults
// to -1, and the designed texts are used when no bound control answers.
TText_Control Ref(const QString& name, TControl_Kind kind, QStringList designed = {}, int tab = -1) {
  return {QStringLiteral("TForm_Test"), name, tab, kind, designed};
}

class Text_Table_Test : public ::testing::Test {
 protected:
  // Registers the fake binder for the form used by Ref, so Def_Component_Text finds the controls
  // added to it.
  void SetUp() override { table.Set_Text_Binder(QStringLiteral("TForm_Test"), &binder); }
  TLanguage_Text_Table table;
  Fake_Binder binder;
  Recording_Sink sink;
};

// Every entry starts unset and reads as "#$%&". An identifier out of range reads as the same text,
// Set_Text refuses it with false, and Is_Set reports false.
TEST_F(Text_Table_Test, Every_Entry_Starts_Unset_And_Reads_Are_Bounds_Checked) {
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i) ASSERT_EQ(table.Lang_Text(g, i), QStringLiteral("#$%&"));
  table.Set_Text(10, 300, QStringLiteral("last"));
  EXPECT_EQ(table.Lang_Text(10, 300), QStringLiteral("last"));
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // int.
  const int outside[][2] = {{-1, 0}, {11, 0}, {0, -1}, {0, 301}, {1000000, 5}, {-2147483647 - 1, 0}};
  for (const auto& id : outside) {
    EXPECT_EQ(table.Lang_Text(id[0], id[1]), QStringLiteral("#$%&")) << id[0] << "," << id[1];
    EXPECT_FALSE(table.Set_Text(id[0], id[1], QStringLiteral("x")));
    EXPECT_FALSE(table.Is_Set(id[0], id[1]));
  }
  table.Clear_Text_Table();
  EXPECT_FALSE(table.Is_Set(10, 300));
}

// Each call returns the same program-wide table, and the free Lang_Text is bounds checked the same
// way.
TEST_F(Text_Table_Test, Program_Table_Is_Reached_Through_The_Free_Functions) {
  EXPECT_EQ(&Language_Text_Table(), &Language_Text_Table());
  EXPECT_EQ(Lang_Text(11, 0), QStringLiteral("#$%&"));
  EXPECT_EQ(Lang_Text(0, 301), QStringLiteral("#$%&"));
}

// Identifiers refused by the definition check, with the message each shows.
struct Check_Case {
  int group;
  int item;
  // Lets a row trigger the duplicate message, which needs the entry already defined in the same
  // run.
  bool define_first;  // define the entry once before, so the second is a duplicate
  const char* message;
};

// A refused definition shows one error box with an OK button as the only and default button. The
// message names the group and item, Definition_Error turns true, and a duplicate keeps the first
// text.
TEST_F(Text_Table_Test, Check_Text_Definition_Refuses_With_Its_Message) {
  const Check_Case cases[] = {
      {11, 0, false, "Neplatná definice textu jazyku.\n\nSkupina: 11\nPolozka: 0"},
      {-1, 0, false, "Neplatná definice textu jazyku.\n\nSkupina: -1\nPolozka: 0"},
      {0, 301, false, "Neplatná definice textu jazyku.\n\nSkupina: 0\nPolozka: 301"},
      {3, -5, false, "Neplatná definice textu jazyku.\n\nSkupina: 3\nPolozka: -5"},
      {0, 5, true, "Duplicitní definice textu jazyku.\n\nSkupina: 0\nPolozka: 5"},
      {10, 300, true, "Duplicitní definice textu jazyku.\n\nSkupina: 10\nPolozka: 300"},
  };
  for (const Check_Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each row starts from an empty table and no boxes, so a duplicate can only come from
    // define_first.
    table.Clear_Text_Table();
    sink.boxes.clear();
    table.Begin_Definition(TText_Mode::Define);
    if (c.define_first) table.Def_Text(c.group, c.item, QStringLiteral("first"));
    table.Def_Text(c.group, c.item, QStringLiteral("second"));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.message));
    EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
    EXPECT_EQ(sink.boxes[0].buttons, unsigned(Btn_OK));
    EXPECT_EQ(sink.boxes[0].default_button, TMsg_Result::OK);
    EXPECT_TRUE(table.Definition_Error());
    if (c.define_first) {
      EXPECT_EQ(table.Lang_Text(c.group, c.item), QStringLiteral("first"));
    }
    // The run stops: nothing after the refused entry is defined or reported.
    table.Def_Text(1, 1, QStringLiteral("later"));
    table.Def_Component_Text(1, 2, Ref(QStringLiteral("Label"), TControl_Kind::Caption, {QStringLiteral("x")}));
    EXPECT_FALSE(table.Is_Set(1, 1));
    EXPECT_FALSE(table.Is_Set(1, 2));
    EXPECT_EQ(sink.boxes.size(), 1u);
    // A new run begins with the flag cleared.
    table.Begin_Definition(TText_Mode::Define);
    EXPECT_FALSE(table.Definition_Error());
    table.Def_Text(1, 1, QStringLiteral("later"));
    EXPECT_EQ(table.Lang_Text(1, 1), QStringLiteral("later"));
  }
}

// Define mode unescapes "\~" and "\\" and keeps blanks. Apply mode neither stores nor checks, so a
// repeat and group 12 pass silently.
TEST_F(Text_Table_Test, Def_Text_Unescapes_Defaults_And_Does_Nothing_When_Applying) {
  table.Begin_Definition(TText_Mode::Define);
  table.Def_Text(0, 21, QStringLiteral("a\\~b\\\\c"));
  table.Def_Text(0, 22, QStringLiteral("  blanks  "));
  EXPECT_EQ(table.Lang_Text(0, 21), QStringLiteral("a\nb\\c"));
  EXPECT_EQ(table.Lang_Text(0, 22), QStringLiteral("  blanks  "));

  table.Begin_Definition(TText_Mode::Apply);
  table.Def_Text(0, 21, QStringLiteral("other"));  // defined already: apply mode checks nothing
  table.Def_Text(12, 0, QStringLiteral("other"));
  EXPECT_EQ(table.Lang_Text(0, 21), QStringLiteral("a\nb\\c"));
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(table.Definition_Error());
}

// Every kind that carries one text: define takes it as it stands (no
// unescaping), apply puts the entry back.
TEST_F(Text_Table_Test, Single_Text_Controls_Define_And_Apply) {
  // For each single-text kind, define stores the bound control's current text raw, with "\~" kept
  // and the designed list ignored. Apply writes the entry into the text only.
  const TControl_Kind kinds[] = {TControl_Kind::Caption,   TControl_Kind::Button,    TControl_Kind::Tab,
                                 TControl_Kind::Menu_Item, TControl_Kind::Tab_Sheet, TControl_Kind::Tool_Button};
  int item = 0;
  for (TControl_Kind kind : kinds) {
    SCOPED_TRACE(item);
    const QString name = QStringLiteral("Control_%1").arg(item);
    const int tab = kind == TControl_Kind::Tab ? 3 : -1;
    // The caption gets its own value so the test can show that apply leaves it alone.
    binder.Add(name, kind, QStringLiteral(" Designed\\~text "), tab).caption = QStringLiteral("caption");
    const TText_Control ref = Ref(name, kind, {QStringLiteral("not used")}, tab);

    table.Begin_Definition(TText_Mode::Define);
    table.Def_Component_Text(4, item, ref);
    EXPECT_EQ(table.Lang_Text(4, item), QStringLiteral(" Designed\\~text "));

    // Set between the two runs, standing in for a loaded translation.
    table.Set_Text(4, item, QStringLiteral("Translated"));
    table.Begin_Definition(TText_Mode::Apply);
    table.Def_Component_Text(4, item, ref);
    EXPECT_EQ(binder.At(name, tab).text, QStringLiteral("Translated"));
    EXPECT_EQ(binder.At(name, tab).caption, QStringLiteral("caption"));
    ++item;
  }
  EXPECT_TRUE(sink.boxes.empty());
}

// With no binder, define takes the designed texts. A caption takes its one text. A combo joins its
// escaped items, so "A\B" and "two\nlines" give "A\\B\=two\~lines", and no items give an empty
// entry. Apply changes nothing and raises no error.
TEST_F(Text_Table_Test, Without_A_Binder_Define_Takes_The_Designed_Text_And_Apply_Does_Nothing) {
  TLanguage_Text_Table bare;
  bare.Begin_Definition(TText_Mode::Define);
  bare.Def_Component_Text(5, 0, Ref(QStringLiteral("Label"), TControl_Kind::Caption, {QStringLiteral("  Start")}));
  bare.Def_Component_Text(
      5, 1,
      Ref(QStringLiteral("Combo"), TControl_Kind::Combo_Box, {QStringLiteral("A\\B"), QStringLiteral("two\nlines")}));
  bare.Def_Component_Text(5, 2, Ref(QStringLiteral("Empty"), TControl_Kind::Combo_Box, {}));
  EXPECT_EQ(bare.Lang_Text(5, 0), QStringLiteral("  Start"));
  EXPECT_EQ(bare.Lang_Text(5, 1), QStringLiteral("A\\\\B\\=two\\~lines"));
  EXPECT_EQ(bare.Lang_Text(5, 2), QString());
  bare.Begin_Definition(TText_Mode::Apply);
  bare.Def_Component_Text(5, 0, Ref(QStringLiteral("Label"), TControl_Kind::Caption));
  EXPECT_FALSE(bare.Definition_Error());

  // A binder of the window that lacks the control behaves the same.
  table.Begin_Definition(TText_Mode::Define);
  // A binder that has no control of that name falls back to the designed text "Scan".
  table.Def_Component_Text(5, 0, Ref(QStringLiteral("Not_There"), TControl_Kind::Button, {QStringLiteral("Scan")}));
  EXPECT_EQ(table.Lang_Text(5, 0), QStringLiteral("Scan"));
}

// An unsupported control shows one error box naming its class, and the run stops there. In define,
// Before is stored while Slider and After are not. In apply, a second box appears, Before gets
// "B1", and After keeps "after".
TEST_F(Text_Table_Test, Unsupported_Control_Is_Reported_Once_In_Either_Mode) {
  binder.Add(QStringLiteral("Before"), TControl_Kind::Caption, QStringLiteral("before"));
  binder.Add(QStringLiteral("Slider"), TControl_Kind::Unsupported, QString()).class_name = QStringLiteral("TTrackBar");
  binder.Add(QStringLiteral("After"), TControl_Kind::Caption, QStringLiteral("after"));
  auto run = [&](TText_Mode mode) {
    table.Begin_Definition(mode);
    table.Def_Component_Text(7, 1, Ref(QStringLiteral("Before"), TControl_Kind::Caption));
    table.Def_Component_Text(7, 2, Ref(QStringLiteral("Slider"), TControl_Kind::Caption));
    table.Def_Component_Text(7, 3, Ref(QStringLiteral("After"), TControl_Kind::Caption));
  };
  run(TText_Mode::Define);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8("Neznámý typ komponenty pro definici textu jazyku.\n\n"
                                                     "Skupina: 7\nPolozka: 2\nKomponenta: TTrackBar"));
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
  EXPECT_EQ(table.Lang_Text(7, 1), QStringLiteral("before"));
  EXPECT_FALSE(table.Is_Set(7, 2));
  EXPECT_FALSE(table.Is_Set(7, 3));

  table.Set_Text(7, 1, QStringLiteral("B1"));
  table.Set_Text(7, 3, QStringLiteral("A3"));
  run(TText_Mode::Apply);
  EXPECT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(binder.At(QStringLiteral("Before")).text, QStringLiteral("B1"));
  EXPECT_EQ(binder.At(QStringLiteral("After")).text, QStringLiteral("after"));
}

// Combo boxes: the items are escaped and joined with "\=".
TEST_F(Text_Table_Test, Combo_Box_Define_Joins_Escaped_Items) {
  // Items are escaped (backslash doubled, CR LF as "\~", '=' kept) and joined with "\="; one item
  // has no separator, and no items give an empty entry.
  struct Case {
    QStringList items;
    QString entry;
  } cases[] = {
      {{QStringLiteral("Single"), QStringLiteral("Continual")}, QStringLiteral("Single\\=Continual")},
      {{QStringLiteral("a\\b"), QStringLiteral("c\r\nd"), QStringLiteral("x=y")},
       QStringLiteral("a\\\\b\\=c\\~d\\=x=y")},
      {{QStringLiteral("only")}, QStringLiteral("only")},
      {{}, QString()},
  };
  int item = 0;
  for (const Case& c : cases) {
    binder.Add(QStringLiteral("Combo"), TControl_Kind::Combo_Box, QString()).items = c.items;
    table.Begin_Definition(TText_Mode::Define);
    table.Def_Component_Text(7, item, Ref(QStringLiteral("Combo"), TControl_Kind::Combo_Box));
    EXPECT_EQ(table.Lang_Text(7, item), c.entry) << item;
    ++item;
  }
}

// Applying an entry to a combo box: pieces replace items in order; a missing or
// empty piece marks the old item with "? - " (never twice); extra pieces are
// ignored; the selection stays.
TEST_F(Text_Table_Test, Combo_Box_Apply_Rule) {
  // The rows trace the rule. "x\\\=y" splits into "x\" and "y". "\=Zwei" has an empty first piece,
  // so "One" gets the prefix. With no items, nothing changes.
  struct Case {
    const char* entry;
    QStringList before;
    QStringList after;
  } cases[] = {
      {"Einzeln\\=Fortlaufend", {"Single", "Continual"}, {"Einzeln", "Fortlaufend"}},
      {"Einzeln", {"Single", "Continual"}, {"Einzeln", "? - Continual"}},
      {"Einzeln", {"Single", "? - Continual"}, {"Einzeln", "? - Continual"}},
      {"\\=Zwei", {"One", "Two"}, {"? - One", "Zwei"}},
      {"", {"One", "Two"}, {"? - One", "? - Two"}},
      {"a\\~b\\=c\\\\d\\=extra\\=more", {"One", "Two"}, {"a\nb", "c\\d"}},
      {"x\\\\\\=y", {"One", "Two"}, {"x\\", "y"}},
      {"#$%&", {"One", "Two"}, {"#$%&", "? - Two"}},
      {"eins", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Fake_Control& combo = binder.Add(QStringLiteral("Combo"), TControl_Kind::Combo_Box, QString());
    combo.items = c.before;
    // Selecting item 1 when items exist lets the test check that the selection survives the change
    // of items.
    combo.index = c.before.isEmpty() ? -1 : 1;
    table.Set_Text(7, 92, QString::fromUtf8(c.entry));
    table.Begin_Definition(TText_Mode::Apply);
    table.Def_Component_Text(7, 92, Ref(QStringLiteral("Combo"), TControl_Kind::Combo_Box));
    EXPECT_EQ(combo.items, c.after);
    EXPECT_EQ(combo.index, c.before.isEmpty() ? -1 : 1);
    EXPECT_EQ(table.Lang_Text(7, 92), QString::fromUtf8(c.entry));  // the entry itself is not consumed
  }
}

// The second apply meets "? - Continual" and adds no second prefix.
TEST_F(Text_Table_Test, Combo_Box_Applied_Twice_Keeps_One_Prefix) {
  Fake_Control& combo = binder.Add(QStringLiteral("Combo"), TControl_Kind::Combo_Box, QString());
  combo.items = QStringList{QStringLiteral("Single"), QStringLiteral("Continual")};
  table.Set_Text(7, 92, QStringLiteral("Einzeln"));
  for (int run = 0; run < 2; ++run) {
    table.Begin_Definition(TText_Mode::Apply);
    table.Def_Component_Text(7, 92, Ref(QStringLiteral("Combo"), TControl_Kind::Combo_Box));
  }
  EXPECT_EQ(combo.items, (QStringList{QStringLiteral("Einzeln"), QStringLiteral("? - Continual")}));
}

// Copying carries a caption's text, and a combo's items together with its selection. A copy to a
// control the binder lacks changes nothing.
TEST_F(Text_Table_Test, Copy_Control_Text_Carries_Texts_And_Combo_Items) {
  binder.Add(QStringLiteral("Label24"), TControl_Kind::Caption, QStringLiteral("rev/s"));
  binder.Add(QStringLiteral("Label40"), TControl_Kind::Caption, QStringLiteral("old"));
  Fake_Control& a0 = binder.Add(QStringLiteral("Combo_A0"), TControl_Kind::Combo_Box, QString());
  a0.items = QStringList{QStringLiteral("Jog"), QStringLiteral("Gear")};
  a0.index = 1;
  Fake_Control& a1 = binder.Add(QStringLiteral("Combo_A1"), TControl_Kind::Combo_Box, QString());
  a1.items = QStringList{QStringLiteral("x")};

  table.Copy_Control_Text(Ref(QStringLiteral("Label24"), TControl_Kind::Caption),
                          Ref(QStringLiteral("Label40"), TControl_Kind::Caption));
  table.Copy_Control_Text(Ref(QStringLiteral("Combo_A0"), TControl_Kind::Combo_Box),
                          Ref(QStringLiteral("Combo_A1"), TControl_Kind::Combo_Box));
  // A missing control on either side is skipped.
  table.Copy_Control_Text(Ref(QStringLiteral("Label24"), TControl_Kind::Caption),
                          Ref(QStringLiteral("Nowhere"), TControl_Kind::Caption));
  EXPECT_EQ(binder.At(QStringLiteral("Label40")).text, QStringLiteral("rev/s"));
  EXPECT_EQ(a1.items, a0.items);
  EXPECT_EQ(a1.index, 1);
}

}  // namespace
