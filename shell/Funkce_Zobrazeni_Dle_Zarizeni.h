// Appearance by device type: one program serves three device families
// (0 KRV, 1 KRJ, 2 QOV). The type decides the caption, the pages and the tool
// buttons once at start-up; the model variant of a connected drive decides
// whether its flash and firmware commands are offered.
#pragma once

#include <QString>
#include <QStringList>

// The designed caption that follows the device-type prefix.
QString Designed_Main_Caption();  // "   ver.: 1.35.10,  2023/07/18"

// Below 0 becomes 0, above 2 becomes 2.
int Clamp_Device_Type(int device_type);

struct TDevice_Appearance {
  QString caption_prefix;           // "KRV GUI [x64]", "KRJ GUI [x64]", "QOV GUI [x64]"
  bool monitor_shown = true;        // ToolButton_Monitor pressed
  bool remove_user_prog_tab = false;
  QStringList hidden_tool_buttons;  // objectNames, in tool-bar order
  QStringList hidden_menu_items;
};

// The appearance of a device type (clamped first).
TDevice_Appearance Device_Appearance(int device_type);

// The model variant: the text after the last "-" of the servo-type text,
// empty when there is none.
QString Servo_Type_Suffix(const QString& servo_type);

struct TDrive_Menu_Enable {
  bool flash = true;     // MenuItem_Save_To_Flash, MenuItem_Load_From_Flash
  bool firmware = true;  // MenuItem_Firmware
};
// "VRX" disables flash and firmware, "WNLK" only flash; compared exactly.
TDrive_Menu_Enable Menu_Enable_By_Servo_Type(const QString& servo_type);
