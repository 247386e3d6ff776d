// The user-program page's logic: what the status panels show for the drive's
// flag word and error code, which buttons are usable, and the three program
// commands (start, pause, restart) to the command register (24, 0).
//
// Threads: UI thread. The flag word, error code and autostart flag are the
// fixed registers 74, 75 and 77 that the monitoring thread keeps.
#pragma once

#include <QString>
#include <cstdint>

class TUser_Prog_Message_Reader;
class TODS_Message_Model;

// Fixed registers of the page.
constexpr int Fix_User_Prog_Flags = 74;       // (24, 1)
constexpr int Fix_User_Prog_Error = 75;       // (24, 2)
constexpr int Fix_User_Prog_Msg_Counter = 76; // (24, 5)
constexpr int Fix_User_Prog_Autostart = 77;   // (0, 17)

// Values of the command register.
constexpr int32_t User_Prog_Cmd_Pause = 0;
constexpr int32_t User_Prog_Cmd_Start = 1;
constexpr int32_t User_Prog_Cmd_Restart = 3;

enum class TUser_Prog_State { Offline, Not_Loaded, Error, Debugging, Paused, Running, Loaded, Unknown };

// What the status panel shows. Colours are 0xBBGGRR.
struct TUser_Prog_Status_View {
  TUser_Prog_State State = TUser_Prog_State::Offline;
  int32_t Code = 0;  // the error code (error state only)
  int32_t Flags = 0; // the flag word (unknown state only)
  QString Text;
  uint32_t Background = 0;
  uint32_t Text_Colour = 0;
  // The panel is repainted only when this changes: the state, and for the
  // error state its code, for the unknown state its flag word.
  bool Same_Key(const TUser_Prog_Status_View& o) const {
    return State == o.State && Code == o.Code && Flags == o.Flags;
  }
};

// Not online: "Offline" in white on red. Online, the first rule that applies:
// flag word 0 not loaded; bit 3 error (with the code, and the name of a named
// code); bit 2 debugging; bit 1 paused; bit 0 running; bit 5 loaded; any other
// value unknown (with the flag word in hexadecimal).
TUser_Prog_Status_View User_Prog_Status_View(bool online, int32_t flags, int32_t code);
// The name of a named error code ("END OF MAIN", "CHECKSUM", ...), empty for
// any other.
QString User_Prog_Error_Name(int32_t code);

// The autostart panel: not online "Offline" white on red; online "Autostart"
// on lime when the register is not 0, on silver otherwise.
struct TAutostart_View {
  bool Online = false;
  bool On = false;
  QString Text;
  uint32_t Background = 0;
  uint32_t Text_Colour = 0;
  bool Same_Key(const TAutostart_View& o) const { return Online == o.Online && On == o.On; }
};
TAutostart_View User_Prog_Autostart_View(bool online, int32_t autostart);

struct TUser_Prog_Buttons {
  bool Start = false, Pause = false, Restart = false, Save_To_Flash = false;
  bool Upload = false, Upload_Empty = false;
  bool operator==(const TUser_Prog_Buttons&) const = default;
};
// Start, pause, restart and save with a program (online, flag word not 0);
// the uploads whenever online.
TUser_Prog_Buttons User_Prog_Buttons(bool online, int32_t flags);

// One write of the value to (24, 0) through Send_RW_Items (latch, pause,
// library error ending the connection). False (after the error box
// "Error read / write ") when it failed.
bool User_Prog_Command(int32_t value);
inline bool User_Prog_Start() { return User_Prog_Command(User_Prog_Cmd_Start); }
inline bool User_Prog_Pause() { return User_Prog_Command(User_Prog_Cmd_Pause); }
inline bool User_Prog_Restart() { return User_Prog_Command(User_Prog_Cmd_Restart); }

// The page's tick of the debug messages: reads the blocks written since the
// last tick (User_Prog_ODS_Funkce) with the link's state, fixed register 76
// and Read_Mess_Array to Device_IP with the time-out setting, and appends them
// to the list. Returns how many were added.
int Read_User_Prog_Messages(TUser_Prog_Message_Reader& reader, TODS_Message_Model& model);
// One request of 1 to 4 blocks; true when the library returned 0 (offline
// true without a request).
bool Read_User_Prog_Message_Block(int first, int count, uint8_t* buffer);
