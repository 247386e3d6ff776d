// Drive information: six identification texts of the connected drive (servo
// type, hardware version, serial number, user code, firmware version and
// build), read with one request by the initial read after connecting. The
// record is also the program's idea of the drive's identity: the device-type
// menu rules and the firmware compatibility check read it.
//
// Threads: Read_Drive_Info runs on the job thread with items of its caller;
// the record is written (Show_Drive_Info, Clear) and read on the UI thread
// only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "Def_Comm.h"
#include "KRL_Comm_Int_Func.h"

constexpr int Drive_Info_Item_Count = 20;
using TDrive_Info_Items = std::array<T_RW_Item, Drive_Info_Item_Count>;

// The six texts; "-" when not known.
struct DriveInfo {
  QString Servo_Type;
  QString HW_Version;
  QString Serial_Number;
  QString User_Code;
  QString Firmware_Version;
  QString Firmware_Build;

  DriveInfo() { Clear(); }
  // Every text back to "-".
  void Clear();
  bool operator==(const DriveInfo&) const = default;
};

// The program's record (tests build their own).
DriveInfo& Drive_Info();

// The read list: every item a read (Command 1) of, in order, (0,0)-(0,4)
// servo type, (0,5) hardware version, (0,20)-(0,23) serial number,
// (0,24)-(0,27) user code, (0,6) firmware version, (0,7)-(0,11) firmware
// build.
TDrive_Info_Items Init_Drive_Info_Items();

// One Send_Buffer of the items to the link's Device_IP with the time-out; the
// library's result code (the item-error flag is not looked at). Offline: 0
// and nothing is sent.
int32_t Read_Drive_Info(const CommApi& api, const T_Link_State& link, int timeout_ms, TDrive_Info_Items& items);

// Which of the texts that the production page shows a read has written.
struct TDrive_Info_Written {
  bool Serial_Number = false;
  bool User_Code = false;
};

// Turns the answers into the texts. Each text is written only when every item
// it is built from has status 0; otherwise it keeps its text. Nothing
// offline.
TDrive_Info_Written Show_Drive_Info(DriveInfo& info, const T_Link_State& link, const TDrive_Info_Items& answers);

// The text of a serial number or user code held as four words: the 16 bytes
// up to the first zero byte (at most 16 characters), a word of -1 as four
// spaces, four words of -1 as "-".
QString Code_Words_Text(const std::array<int32_t, 4>& words);
