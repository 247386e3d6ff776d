#include "Connection.h"

#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Comm_Progress_Thread.h"
#include "Def_Comm.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Konverzni_Funkce.h"
#include "Monitor_Func.h"
#include "Monitoring_Funkce.h"
#include "Pom_Funkce.h"
#include "Scan_BUS_Funkce.h"

namespace {

T_Link_State& Link() { return *Link_Context().link; }

void Log_Result_Line(const QString& text, uint32_t colour) {
  Add_Message_Text(QStringLiteral(">>>>> "), Log_Colour::Black);
  Add_Message_Text_Style(text, colour, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral(" <<<<<\n"), Log_Colour::Black);
}

}  // namespace

T_Connection::T_Connection(T_Connection_View& view, TBus_Scan& scan)
    : view_(view), scan_(scan), drive_info_items_(Init_Drive_Info_Items()) {}

T_Connection::~T_Connection() {
  if (Link_Context().host == this) Link_Context().host = &Default_Link_Host();
}

void T_Connection::Start_Connection_Page() {
  Update_Adapter_List();
  view_.Select_Adapter_By_Name(Global_Parameters().Net_Adapter.toLocal8Bit());
  view_.Lock_Connection_Lists(false, true);
}

void T_Connection::Done_Comm_Interface() { scan_.Stop_Scan_Thread(); }

void T_Connection::Update_Button() {
  Update_Adapter_List();
  view_.Select_Adapter_By_Name(Global_Parameters().Net_Adapter.toLocal8Bit());
}

void T_Connection::Select_Button() {
  Update_Adapter_List();
  if (Select_Adapter()) Scan_Bus_Devices();
}

void T_Connection::Scan_Button() {
  if (!Scan_Bus_Devices()) Disconnect_Device(true);
}

void T_Connection::Update_Adapter_List() {
  if (!Comm_DLL_Loaded()) return;
  view_.Fill_Adapters(Read_Adapter_Rows(Comm_Api(), Global_Parameters().Hide_Invalid_Adapters));
}

bool T_Connection::Select_Adapter() {
  const TAdapter_Open_Result r = Open_Selected_Adapter(Comm_Api(), view_.Selected_Adapter(), Global_Parameters());
  if (!r.Ok) {
    Show_Message_Dialog(r.Error_Text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  }
  view_.Lock_Connection_Lists(true, false);
  return true;
}

bool T_Connection::Scan_Bus_Devices() { return scan_.Scan_Bus_Devices(view_.Selected_Scan_IP()); }

bool T_Connection::Connect_To_Device(bool online) {
  T_Link_State& link = Link();
  // 1.-2. Offline mode, or the drive selected in the scan list.
  if (!online) {
    link.Comm_Offline = true;
    link.Comm_Online = false;
  } else {
    const std::optional<uint32_t> ip = view_.Selected_Scan_IP();
    if (!ip) {
      Show_Message_Dialog(Lang_Text(3, 10), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
      return false;
    }
    link.Device_IP = *ip;
  }
  // 3. The log block's title.
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Add_Message_Text(Lang_Text(3, 14), Log_Colour::Black);
  if (online) {
    Add_Message_Text(QStringLiteral("   IP: "), Log_Colour::Black);
    Add_Message_Text_Style(IPv4_To_Str(link.Device_IP) + QLatin1Char('\n'), Log_Colour::Green, TFont_Style::Italic);
  } else {
    Add_Message_Text(QStringLiteral("   "), Log_Colour::Black);
    Add_Message_Text_Style(Lang_Text(3, 15) + QLatin1Char('\n'), Log_Colour::Blue, TFont_Style::Italic);
  }
  // 4. A new connection: the latch is clear, and a delayed disconnect armed
  // by an earlier one does nothing any more.
  link.Comm_Error_Latch = false;
  ++link.Connection_Generation;
  // No recording of an earlier connection goes on with this one.
  view_.Osc_Abort_Recording();
  // 5. The initial read of every parameter; it reports its own failure. A
  // refused connect leaves neither flag set (the adapter stays open).
  if (!view_.Run_Initial_Read()) {
    link.Comm_Online = false;
    link.Comm_Offline = false;
    return false;
  }
  // 6.-7. Online: the monitoring thread.
  if (online) Start_Monitoring_Thread();
  link.Comm_Online = online;
  // 8.-10.
  view_.Lock_Connection_Lists(true, true);
  view_.Enable_Manual_Cycling(online);
  // 11.-12. Pages, tool buttons, status bar, production buttons.
  view_.Show_Connected_Tabs(true);
  view_.Enable_Main_Toolbar(false, online);
  view_.Arrange_Status_Panels(false, online, link.Axis_Present[0], link.Axis_Present[1]);
  view_.Production_Buttons_Enable(!online);
  // 13. Flash and firmware menu items by the drive's type.
  if (online) view_.Enable_Menu_By_Drive_Name();
  // 14. The automatic layout at the first connect of the run; at later ones
  // the manual-motion panel comes back when it was open at the disconnect.
  if (!connected_once_) {
    connected_once_ = true;
    view_.Auto_Load_Layout();
  } else if (motion_memory_ == 2) {
    view_.Show_Manual_Motion(true);
  }
  motion_memory_ = 0;
  // 15.-16.
  view_.Fill_Param_Grid(true);
  view_.Osc_Update_Time_Base();
  // 17. Caption.
  const QString base = view_.Base_Caption();
  if (online)
    view_.Set_Caption(base + QString(20, QLatin1Char(' ')) + view_.Selected_Scan_Info());
  else
    view_.Set_Caption(base + QString(16, QLatin1Char(' ')) + QStringLiteral(">>> ") + Lang_Text(0, 3) +
                      QStringLiteral("<<<"));
  // 18. Log.
  Log_Result_Line(Lang_Text(3, 16), Log_Colour::Green);
  return true;
}

void T_Connection::Disconnect_Device(bool log) {
  T_Link_State& link = Link();
  // 1.-2.
  link.Comm_Online = false;
  link.Comm_Offline = false;
  link.Osc_Registers_Present = true;
  view_.Enable_Manual_Cycling(false);
  // 3.-5. The threads end before the arrays they read go.
  scan_.Stop_Scan_Thread();
  Stop_Monitoring_Thread();
  Free_RW_Buffers();
  link.Comm_Error_Latch = false;
  // A recording in progress reads through this connection: it ends here.
  view_.Osc_Abort_Recording();
  // 6.-7.
  scan_.Clear();
  Drive_Info().Clear();
  view_.Clear_Drive_Info();
  // 8.-10.
  if (Comm_DLL_Loaded()) Comm_Api().Close_Connection();
  Update_Adapter_List();
  view_.Lock_Connection_Lists(false, true);
  // 11.-12. External windows; the manual-motion panel is remembered only
  // while nothing is remembered yet, so the delayed second disconnect keeps
  // what the first one saw.
  view_.Close_External_Windows();
  if (motion_memory_ == 0) motion_memory_ = view_.Manual_Motion_Shown() ? 2 : 1;
  view_.Show_Manual_Motion(false);
  // 13.-14.
  view_.Show_Connected_Tabs(false);
  view_.Enable_Main_Toolbar(true, false);
  view_.Arrange_Status_Panels(true, false, link.Axis_Present[0], link.Axis_Present[1]);
  view_.Production_Buttons_Enable(true);
  // 15.-16.
  const QString base = view_.Base_Caption();
  if (!base.isEmpty()) view_.Set_Caption(base);
  if (log) Log_Result_Line(Lang_Text(3, 17), Log_Colour::Maroon);
}

void T_Connection::Refill_Param_Grid() { view_.Fill_Param_Grid(false); }

void T_Connection::Rebuild_Monitor_User_Items() { Build_Monitor_Read_List(Monitor_Lists()); }

int32_t T_Connection::Read_Drive_Info() {
  drive_info_items_ = Init_Drive_Info_Items();
  return ::Read_Drive_Info(Comm_Api(), Link(), Link_Context().settings->Comm_TimeOut_Used(), drive_info_items_);
}

void T_Connection::Show_Drive_Info() {
  view_.Show_Drive_Info(Drive_Info(), ::Show_Drive_Info(Drive_Info(), Link(), drive_info_items_));
}
