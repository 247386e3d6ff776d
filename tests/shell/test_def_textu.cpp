// The built-in texts: every entry with its exact default, the catalogue of
// designed control texts, and define/apply over fake windows built from it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "Default_Text_Count.h"
#include "Def_Textu.h"
#include "Fake_Binder.h"
#include "Funkce_Jazyku.h"
#include "Recording_Sink.h"

namespace {

// Every window of the catalogue as a fake, registered with the table.
class Fake_Binders {
 public:
  // One fake is made per window named by a catalogue entry or copy, plus the four window captions
  // (empty control name) and one extra control. Find_Text_Control results are dereferenced
  // directly, so every name here must exist in the catalogue.
  explicit Fake_Binders(TLanguage_Text_Table& table) {
    for (const TText_Control_Entry& e : Text_Control_Entries()) Window(table, e.control.window).Add(e.control);
    for (const TText_Copy& c : Text_Copies()) {
      Window(table, c.source.window).Add(*Find_Text_Control(c.source.window, c.source.name));
      Window(table, c.target.window).Add(*Find_Text_Control(c.target.window, c.target.name));
    }
    for (const char* w : {"TForm_Select_Axis", "TForm_Global_Param", "TForm_Vyber_Registru", "TForm_Osc_Line_Point"})
      Window(table, QString::fromLatin1(w)).Add(*Find_Text_Control(QString::fromLatin1(w), QString()));
    Window(table, QStringLiteral("TForm_Vyber_Registru"))
        .Add(*Find_Text_Control(QStringLiteral("TForm_Vyber_Registru"), QStringLiteral("BitBtn_Vlozeni_Param_Osa_2")));
  }
  // at() throws for a window never registered, so a typo in a test fails loudly.
  Fake_Binder& operator[](const char* window) { return *windows_.at(QString::fromLatin1(window)); }

 private:
  // The fake is created and registered on first use only, so each window reaches the table once.
  // The map owns the fakes, and the table keeps only the raw pointer.
  Fake_Binder& Window(TLanguage_Text_Table& table, const QString& name) {
    auto& w = windows_[name];
    if (!w) {
      w = std::make_unique<Fake_Binder>();
      table.Set_Text_Binder(name, w.get());
    }
    return *w;
  }
  std::map<QString, std::unique_ptr<Fake_Binder>> windows_;
};

class Default_Texts_Test : public ::testing::Test {
 protected:
  // Defined with no windows registered, so this table takes its texts from the catalogue alone.
  void SetUp() override { table.Define_Default_Texts(); }
  TLanguage_Text_Table table;
  Recording_Sink sink;
};

TEST_F(Default_Texts_Test, Defines_Every_Default_Entry_Without_Complaint) {
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(table.Definition_Error());
  // Is_Set adds as 0 or 1, counting set entries per group. The sum must equal Default_Text_Total,
  // so that constant moves with the table.
  const int expected_per_group[Text_Group_Count] = {36, 30, 72, 21, 80, 58, 42, 64, 62, 22, 292};
  int total = 0;
  for (int g = 0; g < Text_Group_Count; ++g) {
    int n = 0;
    for (int i = 0; i < Text_Item_Count; ++i) n += table.Is_Set(g, i);
    EXPECT_EQ(n, expected_per_group[g]) << "group " << g;
    total += n;
  }
  EXPECT_EQ(total, Default_Text_Total);
  // Catalogue sizes: 194 control entries and 55 copies between controls.
  EXPECT_EQ(Text_Control_Entries().size(), 194u);
  EXPECT_EQ(Text_Copies().size(), 55u);
}

struct Text_Case {
  int group;
  int item;
  const char* text;  // exactly as the table holds it (line breaks unescaped)
};

// Leading and trailing blanks and spelling are part of each text. The "\\=" pairs stay in the text
// as backslash-equals, separating combo-box items.
TEST_F(Default_Texts_Test, Exact_Texts_In_Every_Group) {
  const Text_Case cases[] = {
      {0, 0, "Yes"},
      {0, 2, "OK"},
      {0, 21, "File with the same name already exists.\n\nDo you want to overwrite it ?"},
      {0, 27, " is not valid value."},
      {0, 28, " is over range"},
      {0, 40, "No registers for reading / writing contiguous area."},
      {0, 56, "Error of saving file with language difinition."},
      {0, 59, "Invalid identifier range"},
      {1, 6, "Lack of space in the box for parameters (internal error)."},
      {1, 174, "Copy All to Clipboard"},
      {1, 184, "invalid data"},
      {2, 15, "Some of stored parameters do not have valid value.\n\nDo you want to continue ?"},
      {2, 45, "Change of firmware will apply after restart of device.\n\nDo you want to restart it?"},
      {2, 60, "Select Parameters Groups"},
      {2, 66, "Save..."},
      {2, 71, "Timeout read / write "},
      {2, 80, "  Common:"},
      {2, 91, "Panic (F12)"},
      {3, 0, "Loading of communication functions from DDL library failed."},
      {3, 25, "Minimum value of parameter range can not be readed."},
      {3, 40, "Additional parameter Can not be inserted into monitoring table."},
      {3, 41, "List with fixed monitoring parameters can not be created."},
      {4, 0, "Connections"},
      {4, 3, "Production Settings"},
      {4, 4, "User Program"},
      {4, 20, "Load parameters form file"},
      {4, 29, "Servis Motion"},
      {4, 50, "Global Parameters"},
      {4, 58, " Oscilloscope Data Export (*.csv) "},
      {4, 74, "Possition:"},
      {4, 80,
       "Jog\\=Continual speed\\=Relative positioning\\=Absolute positioning\\=Speed cycling\\=Position "
       "cycling\\=Gear"},
      {4, 82, "  Start"},
      {4, 83, "  Start"},
      {4, 84, "   Stop"},
      {4, 110, "Select Directory"},
      {4, 116, "User Program"},
      {5, 0, "Disconnect"},
      {5, 129, "Autostart"},
      {5, 180, " Control "},
      {5, 184, "Copy Select."},
      {5, 175, "Saving error:"},
      {6, 0, " Parameters"},
      {6, 66, "Position - revolutions:"},
      {6, 80, "Register selection"},
      {6, 102, "Add To Osc.Trigger"},
      {6, 110, "Range"},
      {7, 0, "Settings"},
      {7, 1, "Files"},
      {7, 7, " Open && Save "},
      {7, 8, "   Open  "},
      {7, 15, "This operation leads to oscilloscope data loss.\n\nContinue anyway ?"},
      {7, 27, "Y  Axis"},
      {7, 66, "Pretrigger[%]"},
      {7, 88, "Internal Timer\\=EtherCAT"},
      {7, 92, "Single\\=Continual"},
      {7, 98, "Zoom"},
      {8, 12, "10EE"},
      {8, 40, "Line & Points"},
      {8, 52, "Border Width"},
      {8, 67, "File with the poscilloscope record"},
      {8, 91, "File for oscilloscope record can not be created."},
      {9, 10, " Write"},
      {9, 16, "User code:"},
      {9, 170, "Speed - Fieldbus"},
      {10, 6, "No Error"},
      {10, 41, "Error - bit31"},
      {10, 42, "   - bit00- extbit00"},
      {10, 71, "   - bit03- extbit05"},
      {10, 129, "   - bit10- extbit07"},
      {10, 297, "   - bit31- extbit07"},
  };
  for (const Text_Case& c : cases)
    EXPECT_EQ(table.Lang_Text(c.group, c.item), QString::fromUtf8(c.text)) << c.group << "," << c.item;

  // An entry that was never set reads back as the marker "#$%&", not as an empty string.
  const int unset[][2] = {{0, 4}, {0, 60}, {1, 7}, {2, 20}, {4, 5}, {9, 171}, {10, 0}, {10, 298}, {10, 300}};
  for (const auto& id : unset)
    EXPECT_EQ(table.Lang_Text(id[0], id[1]), QStringLiteral("#$%&")) << id[0] << "," << id[1];
}

// Entry (2, 0) is set before the defaults, so the definition meets a duplicate. It raises one box
// naming group and item, keeps what it set earlier ((1, 184)) and stops there, leaving (2, 1) and
// everything after unset.
TEST_F(Default_Texts_Test, Definition_Stops_At_The_First_Duplicate) {
  TLanguage_Text_Table t;
  t.Set_Text(2, 0, QStringLiteral("from before"));
  t.Define_Default_Texts();
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8("Duplicitní definice textu jazyku.\n\nSkupina: 2\nPolozka: 0"));
  EXPECT_EQ(t.Lang_Text(1, 184), QStringLiteral("invalid data"));  // before the duplicate
  EXPECT_EQ(t.Lang_Text(2, 0), QStringLiteral("from before"));
  EXPECT_FALSE(t.Is_Set(2, 1));
  EXPECT_FALSE(t.Is_Set(10, 297));
}

// Designed_Text looks a text up by window, control name and tab, with -1 for controls without tabs
// and an empty name for the window caption. Twins resolve through chains, so Label44 leads via
// Label29 to Label27. The same name in two windows refers to two controls, and an unknown control
// or tab gives an empty string.
TEST(Text_Catalogue, Designed_Texts_Of_Controls_Twins_And_Windows) {
  struct Case {
    const char* window;
    const char* name;
    int tab;
    const char* text;
  } cases[] = {
      {"TForm1", "IceTabSet_Hl", 4, "Production Settings"},
      {"TForm1", "IceTabSet_Hl", 3, "User Program"},
      {"TForm1", "ToolButton_Load_Param", -1, "Load parameters form file"},
      {"TForm1", "Label17", -1, "Motion type:"},
      {"TForm1", "Label1", -1, "Motion type:"},  // twin of Label17
      {"TForm_Osc_Line_Point", "Label1", -1, "Style"},
      {"TForm1", "Label44", -1, "s"},  // twin of Label29, itself a twin of Label27
      {"TForm1", "BitBtnServis_Motion_Start_Gear_A1", -1, "  Start"},
      {"TForm1", "GroupBox_Servis_Motion_Tlacitka_1_A1", -1, " Control "},
      {"TForm1", "MenuItem_Osc_Channel_Add_Osc_Trigger", -1, "Add To Osc.Trigger"},
      {"TForm1", "BitBtn_Prod_Settings_User_Code", -1, " Write"},
      {"TForm_Select_Axis", "", -1, "Select Parameters Groups"},
      {"TForm_Global_Param", "", -1, "Global Parameters"},
      {"TForm_Vyber_Registru", "", -1, "Register selection"},
      {"TForm_Osc_Line_Point", "", -1, "Line & Points"},
      {"TForm_Vyber_Registru", "BitBtn_Vlozeni_Param_Osa_2", -1, "Insert"},
      {"TForm_Global_Param", "CheckBox_Past_Inupt_Param_Mode", -1, "Fast input parameters mode"},
      {"TForm1", "No_Such_Control", -1, ""},
      {"TForm1", "IceTabSet_Hl", 9, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Designed_Text(QString::fromLatin1(c.window), QString::fromLatin1(c.name), c.tab),
              QString::fromUtf8(c.text))
        << c.window << "." << c.name;

  // The designed combo-box text is split at its separators into items, seven for the motion list.
  const QStringList motion = Designed_Items(QStringLiteral("TForm1"), QStringLiteral("ComboBox_Servis_Motion_Type_A1"));
  ASSERT_EQ(motion.size(), 7);
  EXPECT_EQ(motion.first(), QStringLiteral("Jog"));
  EXPECT_EQ(motion.last(), QStringLiteral("Gear"));
  EXPECT_EQ(Designed_Items(QStringLiteral("TForm1"), QStringLiteral("ComboBox_Record_Mode")),
            (QStringList{QStringLiteral("Single"), QStringLiteral("Continual")}));
  EXPECT_EQ(Find_Text_Control(QStringLiteral("TForm1"), QStringLiteral("ToolButton_Monitor"))->kind,
            TControl_Kind::Tool_Button);
  // An unknown window gives nullptr rather than an entry.
  EXPECT_EQ(Find_Text_Control(QStringLiteral("TForm2"), QStringLiteral("Label1")), nullptr);
}

// With every window present, define mode reads the same texts from the
// controls as it takes from the catalogue without windows.
TEST_F(Default_Texts_Test, Define_From_Windows_Equals_Define_Without_Them) {
  // The fakes are registered before defining, so this definition reads the texts from the controls
  // rather than from the catalogue.
  TLanguage_Text_Table from_windows;
  Fake_Binders windows(from_windows);
  from_windows.Define_Default_Texts();
  EXPECT_TRUE(sink.boxes.empty());
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i)
      ASSERT_EQ(from_windows.Lang_Text(g, i), table.Lang_Text(g, i)) << g << "," << i;
}

// Every defined entry is overwritten with "T<group>_<item>", so each control's text after apply
// shows which entry it received.
TEST_F(Default_Texts_Test, Apply_Sets_Controls_Twins_And_Window_Captions) {
  TLanguage_Text_Table t;
  Fake_Binders w(t);
  t.Define_Default_Texts();
  // A translation of every entry the catalogue names.
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i)
      if (t.Is_Set(g, i)) t.Set_Text(g, i, QStringLiteral("T%1_%2").arg(g).arg(i));
  // The two combo lists get separator texts. The motion list gets two items for seven designed
  // ones, and the rest keep their designed text with a "? - " prefix.
  t.Set_Text(7, 92, QStringLiteral("Einzeln\\=Fortlaufend"));
  t.Set_Text(4, 80, QStringLiteral("Tippen\\=Drehzahl"));
  // A selection is made before applying, to check that apply restores it on A0 and copies it to
  // A1.
  w["TForm1"].At(QStringLiteral("ComboBox_Servis_Motion_Type_A0")).index = 5;
  t.Apply_Texts();
  EXPECT_TRUE(sink.boxes.empty());

  for (const TText_Control_Entry& e : Text_Control_Entries()) {
    // Combo boxes are skipped here because their items are checked separately below.
    if (e.control.kind == TControl_Kind::Combo_Box) continue;
    EXPECT_EQ(w[e.control.window.toLatin1().constData()].At(e.control.name, e.control.tab).text,
              QStringLiteral("T%1_%2").arg(e.group).arg(e.item))
        << e.control.name.toStdString();
  }
  Fake_Binder& main = w["TForm1"];
  EXPECT_EQ(main.At(QStringLiteral("IceTabSet_Hl"), 4).text, QStringLiteral("T4_3"));
  EXPECT_EQ(main.At(QStringLiteral("ToolButton_Layout")).text, QStringLiteral("T4_7"));
  // Twins.
  EXPECT_EQ(main.At(QStringLiteral("SpeedButton_Status_Enable_A1")).text, QStringLiteral("T2_86"));
  EXPECT_EQ(main.At(QStringLiteral("Label1")).text, QStringLiteral("T4_71"));
  EXPECT_EQ(main.At(QStringLiteral("Label44")).text, QStringLiteral("T4_92"));
  EXPECT_EQ(main.At(QStringLiteral("BitBtnServis_Motion_Start_Cyc_A1")).text, QStringLiteral("T4_82"));
  EXPECT_EQ(main.At(QStringLiteral("BitBtnServis_Motion_Stop_1_A1")).text, QStringLiteral("T4_84"));
  EXPECT_EQ(main.At(QStringLiteral("MenuItem_Monitor_Add_Osc_Trigger")).text, QStringLiteral("T6_102"));
  EXPECT_EQ(main.At(QStringLiteral("BitBtn_Prod_Settings_User_Code")).text, QStringLiteral("T9_10"));
  // Combo boxes: the "? - " rule, and the second axis's list by copy.
  EXPECT_EQ(main.At(QStringLiteral("ComboBox_Record_Mode")).items,
            (QStringList{QStringLiteral("Einzeln"), QStringLiteral("Fortlaufend")}));
  const QStringList motion = main.At(QStringLiteral("ComboBox_Servis_Motion_Type_A0")).items;
  ASSERT_EQ(motion.size(), 7);
  EXPECT_EQ(motion[0], QStringLiteral("Tippen"));
  EXPECT_EQ(motion[1], QStringLiteral("Drehzahl"));
  EXPECT_EQ(motion[2], QStringLiteral("? - Relative positioning"));
  EXPECT_EQ(motion[6], QStringLiteral("? - Gear"));
  EXPECT_EQ(main.At(QStringLiteral("ComboBox_Servis_Motion_Type_A0")).index, 5);
  EXPECT_EQ(main.At(QStringLiteral("ComboBox_Servis_Motion_Type_A1")).items, motion);
  EXPECT_EQ(main.At(QStringLiteral("ComboBox_Servis_Motion_Type_A1")).index, 5);
  // Window captions.
  EXPECT_EQ(w["TForm_Select_Axis"].At(QString()).text, QStringLiteral("T2_60"));
  EXPECT_EQ(w["TForm_Global_Param"].At(QString()).text, QStringLiteral("T4_50"));
  EXPECT_EQ(w["TForm_Vyber_Registru"].At(QStringLiteral("BitBtn_Vlozeni_Param_Osa_2")).text, QStringLiteral("T6_87"));
  // Taken by their windows themselves, not by the table.
  EXPECT_EQ(w["TForm_Vyber_Registru"].At(QString()).text, QStringLiteral("Register selection"));
  EXPECT_EQ(w["TForm_Osc_Line_Point"].At(QString()).text, QStringLiteral("Line & Points"));

  // A second apply does not double the prefix.
  t.Apply_Texts();
  EXPECT_EQ(main.At(QStringLiteral("ComboBox_Servis_Motion_Type_A1")).items[2],
            QStringLiteral("? - Relative positioning"));
}

}  // namespace
