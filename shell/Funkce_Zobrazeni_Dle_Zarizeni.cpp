/*
 * Maps a device type to the start-up appearance, and a drive's servo-type text to the drive
 * commands that are offered. Device_Appearance clamps the type first and then fills a record. The
 * record's defaults show the monitor and keep the user-program tab. Types 1 and 2 both hide the
 * monitor, remove that tab and hide the same menu item; they differ only in the prefix and in
 * which tool buttons are hidden. Menu_Enable_By_Servo_Type works only from the suffix after the
 * last dash.
 */
#include "Funkce_Zobrazeni_Dle_Zarizeni.h"

#include <algorithm>

QString Designed_Main_Caption() { return QStringLiteral("   ver.: 1.35.10,  2023/07/18"); }

int Clamp_Device_Type(int device_type) { return std::clamp(device_type, 0, 2); }

TDevice_Appearance Device_Appearance(int device_type) {
  TDevice_Appearance a;
  // Clamping sends -3 to case 0 and 7 to the default branch, so every int gets one of the three
  // appearances.
  switch (Clamp_Device_Type(device_type)) {
    case 0:
      a.caption_prefix = QStringLiteral("KRV GUI [x64]");
      break;
    case 1:
      a.caption_prefix = QStringLiteral("KRJ GUI [x64]");
      a.monitor_shown = false;
      a.remove_user_prog_tab = true;
      a.hidden_tool_buttons = QStringList{QStringLiteral("ToolButton_Monitor"),
                                          QStringLiteral("ToolButton_Servis_Motion"),
                                          QStringLiteral("ToolButton_Externi_User_Prog")};
      a.hidden_menu_items = QStringList{QStringLiteral("MenuItem_AutoLoadSave_Layout_User_Prog")};
      break;
    default:
      a.caption_prefix = QStringLiteral("QOV GUI [x64]");
      a.monitor_shown = false;
      a.remove_user_prog_tab = true;
      a.hidden_tool_buttons = QStringList{QStringLiteral("ToolButton_Load_Save_Drive"),
                                          QStringLiteral("ToolButton_Separator_2"),
                                          QStringLiteral("ToolButton_Load_Param"),
                                          QStringLiteral("ToolButton_Save_Param"),
                                          QStringLiteral("ToolButton_Separator_3"),
                                          QStringLiteral("ToolButton_Servis_Motion"),
                                          QStringLiteral("ToolButton_Externi_User_Prog")};
      a.hidden_menu_items = QStringList{QStringLiteral("MenuItem_AutoLoadSave_Layout_User_Prog")};
      break;
  }
  return a;
}

QString Servo_Type_Suffix(const QString& servo_type) {
  // Searching from the end, "A-B-VRX" gives "VRX", and "A-" gives an empty suffix.
  const int p = servo_type.lastIndexOf(QLatin1Char('-'));
  return p < 0 ? QString() : servo_type.mid(p + 1);
}

TDrive_Menu_Enable Menu_Enable_By_Servo_Type(const QString& servo_type) {
  const QString s = Servo_Type_Suffix(servo_type);
  TDrive_Menu_Enable e;
  // An empty or unknown suffix leaves both flash and firmware enabled.
  e.flash = s != QLatin1String("VRX") && s != QLatin1String("WNLK");
  e.firmware = s != QLatin1String("VRX");
  return e;
}
