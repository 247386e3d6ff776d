/*
 * Checks the rules that adapt the window to the device type. An integer type is clamped into three
 * families, 0 to 2. Each family maps to an appearance record: caption prefix, whether the monitor
 * is shown, whether the user-program tab is removed, and which tool buttons and menu items are
 * hidden. Device_Appearance applies the same clamp, so an out-of-range type takes the nearest
 * family's record. Separately, a servo type string yields a suffix, and that suffix decides
 * whether the flash and firmware drive menu items are enabled.
 */
#include <gtest/gtest.h>

#include "Funkce_Zobrazeni_Dle_Zarizeni.h"

TEST(Device_Type, ClampedToTheThreeFamilies) {
  // Each pair is an input and its expected family. Anything below 0 becomes 0 and anything above 2
  // becomes 2, so -3 gives 0 and 7 gives 2.
  const int cases[][2] = {{-3, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}};
  for (const auto& c : cases) EXPECT_EQ(Clamp_Device_Type(c[0]), c[1]) << c[0];
}

TEST(Device_Type, AppearanceTable) {
  const TDevice_Appearance a0 = Device_Appearance(0);
  EXPECT_EQ(a0.caption_prefix, "KRV GUI [x64]");
  EXPECT_TRUE(a0.monitor_shown);
  EXPECT_FALSE(a0.remove_user_prog_tab);
  // Family 0 hides nothing and keeps the user-program tab: empty lists, not missing entries.
  EXPECT_TRUE(a0.hidden_tool_buttons.isEmpty());
  EXPECT_TRUE(a0.hidden_menu_items.isEmpty());

  const TDevice_Appearance a1 = Device_Appearance(1);
  EXPECT_EQ(a1.caption_prefix, "KRJ GUI [x64]");
  EXPECT_FALSE(a1.monitor_shown);
  EXPECT_TRUE(a1.remove_user_prog_tab);
  EXPECT_TRUE(a1.hidden_tool_buttons.contains("ToolButton_Monitor"));
  EXPECT_TRUE(a1.hidden_tool_buttons.contains("ToolButton_Servis_Motion"));
  EXPECT_TRUE(a1.hidden_tool_buttons.contains("ToolButton_Externi_User_Prog"));
  // The size check pins the hidden set to exactly these three buttons, so adding a button to
  // family 1 must update this count.
  EXPECT_EQ(a1.hidden_tool_buttons.size(), 3);
  EXPECT_EQ(a1.hidden_menu_items, QStringList{"MenuItem_AutoLoadSave_Layout_User_Prog"});

  const TDevice_Appearance a2 = Device_Appearance(2);
  EXPECT_EQ(a2.caption_prefix, "QOV GUI [x64]");
  EXPECT_FALSE(a2.monitor_shown);
  EXPECT_TRUE(a2.remove_user_prog_tab);
  // Family 2 clears monitor_shown but does not hide the monitor button, so these two fields are
  // set independently and changing one does not imply the other.
  EXPECT_FALSE(a2.hidden_tool_buttons.contains("ToolButton_Monitor"));  // released, still visible
  for (const char* n : {"ToolButton_Load_Save_Drive", "ToolButton_Load_Param", "ToolButton_Save_Param",
                        "ToolButton_Servis_Motion", "ToolButton_Separator_2", "ToolButton_Separator_3",
                        "ToolButton_Externi_User_Prog"})
    EXPECT_TRUE(a2.hidden_tool_buttons.contains(n)) << n;
  // Seven names, two of them separators: a hidden toolbar separator counts as a hidden button.
  EXPECT_EQ(a2.hidden_tool_buttons.size(), 7);

  // Unclamped types go straight into Device_Appearance and must land on the same family
  // Clamp_Device_Type gives, 7 on family 2 and -3 on family 0.
  EXPECT_EQ(Device_Appearance(7).caption_prefix, "QOV GUI [x64]");
  EXPECT_EQ(Device_Appearance(-3).caption_prefix, "KRV GUI [x64]");
  // The full caption is the prefix concatenated with Designed_Main_Caption, which supplies its own
  // leading blanks.
  EXPECT_EQ("KRV GUI [x64]" + Designed_Main_Caption(), "KRV GUI [x64]   ver.: 1.35.10,  2023/07/18");
}

// The suffix is whatever follows the last hyphen, or empty when there is none. Only an exact "VRX"
// disables both flash and firmware, and "WNLK" disables flash alone. A "VRX" segment that is not
// last, as in "KRV-VRX-X", has no effect.
TEST(Device_Type, ServoTypeSuffixRule) {
  struct Case {
    const char* servo_type;
    const char* suffix;
    bool flash, firmware;
  } cases[] = {
      {"KRV-2-VRX", "VRX", false, false},
      {"KRV-2-vrx", "vrx", true, true},       // exact comparison
      {"KR-V-20-WNLK", "WNLK", false, true},  // several hyphens
      {"KRV20", "", true, true},              // no hyphen
      {"KRV-", "", true, true},
      {"VRX", "", true, true},                // no hyphen: no suffix
      {"KRV-VRX-X", "X", true, true},
      {"", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Servo_Type_Suffix(c.servo_type), c.suffix) << c.servo_type;
    // The enable flags are derived from the suffix, so both are checked in the same loop as the
    // suffix itself.
    const TDrive_Menu_Enable e = Menu_Enable_By_Servo_Type(c.servo_type);
    EXPECT_EQ(e.flash, c.flash) << c.servo_type;
    EXPECT_EQ(e.firmware, c.firmware) << c.servo_type;
  }
}
