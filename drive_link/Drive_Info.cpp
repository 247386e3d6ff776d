/*
 * Reads the drive's identification registers in one Send_Buffer call and turns the answered ones
 * into DriveInfo texts. Init_Drive_Info_Items builds the read list from Info_Registers, and
 * Read_Drive_Info sends it. Show_Drive_Info then writes each field only when every register of its
 * group has status 0; otherwise it leaves the field's earlier text. The Item_ constants are the
 * start positions of those groups in the list.
 */
#include "Drive_Info.h"

#include <QStringList>
#include <cstring>

#include "Konverzni_Funkce.h"
#include "Prevodni_Funkce.h"
#include "Textove_Funkce.h"

namespace {

// Positions of the registers in the read list.
constexpr int Item_Servo_Type = 0;  // 5 items
constexpr int Item_HW_Version = 5;  // 1
constexpr int Item_Serial = 6;      // 4
constexpr int Item_User_Code = 10;  // 4
constexpr int Item_FW_Version = 14;  // 1
constexpr int Item_FW_Build = 15;   // 5

// Each row is group and item; the row order must match the Item_ positions, for example rows 6 to
// 9 are the four serial-number words read from Item_Serial.
constexpr uint8_t Info_Registers[Drive_Info_Item_Count][2] = {
    {0, 0},  {0, 1},  {0, 2},  {0, 3}, {0, 4},           // servo type
    {0, 5},                                              // hardware version
    {0, 20}, {0, 21}, {0, 22}, {0, 23},                  // serial number
    {0, 24}, {0, 25}, {0, 26}, {0, 27},                  // user code
    {0, 6},                                              // firmware version
    {0, 7},  {0, 8},  {0, 9},  {0, 10}, {0, 11},         // firmware build
};

// A group counts as answered only when all its items have status 0; a count of zero gives true.
bool All_OK(const TDrive_Info_Items& items, int first, int count) {
  for (int i = first; i < first + count; ++i)
    if (items[size_t(i)].Status != 0) return false;
  return true;
}

QString C(const TDrive_Info_Items& items, int i) { return Code4_To_Str(items[size_t(i)].Value); }

std::array<int32_t, 4> Words(const TDrive_Info_Items& items, int first) {
  return {items[size_t(first)].Value, items[size_t(first) + 1].Value, items[size_t(first) + 2].Value,
          items[size_t(first) + 3].Value};
}

}  // namespace

void DriveInfo::Clear() {
  const QString none = QStringLiteral("-");
  // All six fields become "-".
  Servo_Type = HW_Version = Serial_Number = User_Code = Firmware_Version = Firmware_Build = none;
}

DriveInfo& Drive_Info() {
  static DriveInfo info;
  return info;
}

TDrive_Info_Items Init_Drive_Info_Items() {
  TDrive_Info_Items items;
  // Zeroes every field of every item, including Status and Value, before the command and register
  // address are set.
  std::memset(static_cast<void*>(items.data()), 0, sizeof items);
  for (int i = 0; i < Drive_Info_Item_Count; ++i) {
    items[size_t(i)].Command = Cmd_Read;
    items[size_t(i)].Group = Info_Registers[i][0];
    items[size_t(i)].Item = Info_Registers[i][1];
  }
  return items;
}

int32_t Read_Drive_Info(const CommApi& api, const T_Link_State& link, int timeout_ms, TDrive_Info_Items& items) {
  // Offline nothing is sent and the items stay as they were; Show_Drive_Info returns early offline
  // as well.
  if (link.Comm_Offline) return KRV_OK;
  if (!api.Send_Buffer) return KRV_No_Connection;
  int32_t item_error = 0;
  // The item_error out-value is discarded; Show_Drive_Info judges each group by the items' own
  // Status.
  return api.Send_Buffer(items.data(), Drive_Info_Item_Count, link.Device_IP, &item_error, uint32_t(timeout_ms));
}

TDrive_Info_Written Show_Drive_Info(DriveInfo& info, const T_Link_State& link, const TDrive_Info_Items& a) {
  TDrive_Info_Written written;
  // Offline both written flags keep their defaults and no field changes.
  if (link.Comm_Offline) return written;
  if (All_OK(a, Item_Servo_Type, 5)) {
    QStringList parts;
    // Each of the five parts is trimmed, then the parts are joined with '-'.
    for (int i = Item_Servo_Type; i < Item_Servo_Type + 5; ++i) parts << Trim_Blanks(C(a, i));
    info.Servo_Type = parts.join(QLatin1Char('-'));
  }
  if (All_OK(a, Item_HW_Version, 1)) info.HW_Version = IPv4_To_Str(uint32_t(a[Item_HW_Version].Value));
  // Only the serial number and user code are reported back in written; the other groups only
  // update info.
  written.Serial_Number = All_OK(a, Item_Serial, 4);
  if (written.Serial_Number) info.Serial_Number = Code_Words_Text(Words(a, Item_Serial));
  written.User_Code = All_OK(a, Item_User_Code, 4);
  if (written.User_Code) info.User_Code = Code_Words_Text(Words(a, Item_User_Code));
  if (All_OK(a, Item_FW_Version, 1)) info.Firmware_Version = IPv4_To_Str(uint32_t(a[Item_FW_Version].Value));
  if (All_OK(a, Item_FW_Build, 5)) {
    const int b = Item_FW_Build;
    // Built as first part, a space, the second and third parts run together, ", ", the fourth, ':'
    // and the fifth.
    info.Firmware_Build = C(a, b) + QLatin1Char(' ') + C(a, b + 1) + C(a, b + 2) + QStringLiteral(", ") +
                          C(a, b + 3) + QLatin1Char(':') + C(a, b + 4);
  }
  return written;
}

QString Code_Words_Text(const std::array<int32_t, 4>& words) { return Codes4_To_Str(words.data()); }
