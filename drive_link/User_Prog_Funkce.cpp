/*
 * Turns the drive's user-program registers into what the page shows and sends its commands. The
 * status and autostart views map the online state, flag word and error code to a text and a colour
 * pair, and the button set follows from the online state and the flag word. User_Prog_Command
 * writes one value to (24, 0). The message tick passes the link's state and fixed register 76 to
 * the reader, which keeps the position, and appends the blocks it returns to the model.
 */
#include "User_Prog_Funkce.h"

#include <QTime>

#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Context.h"
#include "Pom_Funkce.h"
#include "User_Prog_ODS_Funkce.h"

namespace {

// Colours, 0xBBGGRR.
constexpr uint32_t Silver = 0xC0C0C0;
// Blue byte first: this is red 0xFF with green and blue at 0x80.
constexpr uint32_t Light_Red = 0x8080FF;
constexpr uint32_t Magenta = 0xFF00FF;
constexpr uint32_t Yellow = 0x00FFFF;
constexpr uint32_t Lime = 0x00FF00;
constexpr uint32_t Sky_Blue = 0xF0CAA6;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;

}  // namespace

// Codes other than these five give an empty string, so the status text leaves out the bracketed
// name.
QString User_Prog_Error_Name(int32_t code) {
  switch (code) {
    case 1: return Lang_Text(5, 168);
    case -15: return Lang_Text(5, 155);
    case -22: return Lang_Text(5, 162);
    case -23: return Lang_Text(5, 163);
    case -24: return Lang_Text(5, 164);
    default: return QString();
  }
}

TUser_Prog_Status_View User_Prog_Status_View(bool online, int32_t flags, int32_t code) {
  TUser_Prog_Status_View v;
  // Set fills the four display fields and returns a copy of v, so each branch can return it
  // directly. Code and Flags are filled only in the branches whose Same_Key uses them and stay 0
  // elsewhere.
  auto set = [&v](TUser_Prog_State s, const QString& text, uint32_t background, uint32_t colour) {
    v.State = s;
    v.Text = text;
    v.Background = background;
    v.Text_Colour = colour;
    return v;
  };
  if (!online) return set(TUser_Prog_State::Offline, Lang_Text(0, 3), Red, White);
  if (flags == 0) return set(TUser_Prog_State::Not_Loaded, Lang_Text(5, 135), Silver, Black);
  // The order of the tests sets the priority: flag word 0x0B (error, paused, running) shows as the
  // error state, and 0x06 shows as debugging.
  if (flags & 8) {
    v.Code = code;
    QString text = Lang_Text(5, 133) + QStringLiteral(": ") + QString::number(code);
    const QString name = User_Prog_Error_Name(code);
    if (!name.isEmpty()) text += QStringLiteral("  [") + name + QLatin1Char(']');
    return set(TUser_Prog_State::Error, text, Light_Red, Black);
  }
  if (flags & 4) return set(TUser_Prog_State::Debugging, Lang_Text(5, 132), Magenta, White);
  if (flags & 2) return set(TUser_Prog_State::Paused, Lang_Text(5, 131), Yellow, Black);
  if (flags & 1) return set(TUser_Prog_State::Running, Lang_Text(5, 130), Lime, Black);
  if (flags & 32) return set(TUser_Prog_State::Loaded, Lang_Text(5, 136), Sky_Blue, Black);
  // Reached for a nonzero word with none of bits 0, 1, 2, 3 and 5 set; 0x10, for example, shows
  // the unknown text followed by (0x00000010).
  v.Flags = flags;
  return set(TUser_Prog_State::Unknown,
             Lang_Text(5, 140) + QStringLiteral(" (0x") +
                 QStringLiteral("%1").arg(static_cast<uint32_t>(flags), 8, 16, QLatin1Char('0')).toUpper() +
                 QLatin1Char(')'),
             Black, White);
}

TAutostart_View User_Prog_Autostart_View(bool online, int32_t autostart) {
  TAutostart_View v;
  v.Online = online;
  if (!online) {
    v.Text = Lang_Text(0, 3);
    v.Background = Red;
    v.Text_Colour = White;
    return v;
  }
  v.On = autostart != 0;
  v.Text = Lang_Text(5, 129);
  v.Background = v.On ? Lime : Silver;
  v.Text_Colour = Black;
  return v;
}

TUser_Prog_Buttons User_Prog_Buttons(bool online, int32_t flags) {
  TUser_Prog_Buttons b;
  // Any nonzero flag word counts as a loaded program, also an unknown one; offline every button is
  // off.
  const bool program = online && flags != 0;
  b.Start = b.Pause = b.Restart = b.Save_To_Flash = program;
  b.Upload = b.Upload_Empty = online;
  return b;
}

bool User_Prog_Command(int32_t value) {
  T_RW_Item item = Untargeted_Item(24, 0, Cmd_Write, value);
  if (Send_RW_Items(&item, 1)) return true;
  Show_Message_Dialog(Lang_Text(2, 73), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  return false;
}

bool Read_User_Prog_Message_Block(int first, int count, uint8_t* buffer) {
  const T_Link_Context& c = Link_Context();
  // Offline, no request is made and the read reports success.
  if (c.link->Comm_Offline) return true;
  // Only a library result of 0 is success; any other result makes the reader stop the tick and
  // read the same block again on the next tick.
  return Comm_Api().Read_Mess_Array(static_cast<uint32_t>(first), buffer, static_cast<uint32_t>(count),
                                    c.link->Device_IP,
                                    static_cast<uint32_t>(c.settings->Comm_TimeOut_Used())) == 0;
}

int Read_User_Prog_Messages(TUser_Prog_Message_Reader& reader, TODS_Message_Model& model) {
  const T_Link_Context& c = Link_Context();
  // The system time is taken once per tick, so every message added in one tick shows the same
  // time.
  const std::vector<T_ODS_Message_Radek> added =
      reader.Tick(c.link->Comm_Online, c.fix->Fix_Param_Valid(Fix_User_Prog_Msg_Counter),
                  c.fix->Get_Fix_Param_Value(Fix_User_Prog_Msg_Counter), Read_User_Prog_Message_Block,
                  Message_System_Time(QTime::currentTime()));
  model.Add(added);
  return static_cast<int>(added.size());
}
