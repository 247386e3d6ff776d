// The connection states of the whole program: not connected, adapter open,
// online (connected to one drive) and offline (working without a drive), and
// the fixed sequences that move between them: opening an adapter, scanning,
// connecting and disconnecting. The sequences set the link state, start and
// stop the background threads, and tell the main window (through
// T_Connection_View) what to enable, lock, show and log.
//
// Everything here runs on the UI thread, except Read_Drive_Info, which the
// initial read (job 1) calls on the job thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "Adapter_List.h"
#include "Drive_Info.h"
#include "Link_Context.h"

class TBus_Scan;

// What the sequences ask of the main window. The connection page's lists,
// the tab strip, the tool buttons, the status bar, the caption and the pages
// of the other subsystems live there.
class T_Connection_View {
 public:
  virtual ~T_Connection_View() = default;

  // ---- The connection page ----
  virtual void Fill_Adapters(const std::vector<TAdapter_Row>& rows) = 0;
  virtual void Select_Adapter_By_Name(const QByteArray& adapter_name) = 0;
  virtual std::optional<TSelected_Adapter> Selected_Adapter() const = 0;
  // The device row selected in the scan list: its address and its caption
  // text for the window caption.
  virtual std::optional<uint32_t> Selected_Scan_IP() const = 0;
  virtual QString Selected_Scan_Info() const = 0;
  // Enables or locks the adapter side (a) and the device side (d).
  virtual void Lock_Connection_Lists(bool lock_adapters, bool lock_devices) = 0;

  // ---- The main window ----
  // The main tab strip and the tool buttons (the refresh and device-memory
  // buttons only while online).
  virtual void Enable_Main_Toolbar(bool lock, bool online) = 0;
  // The bottom status bar: shown only when not locked, online and device
  // type 0; the axis panels follow the axes present.
  virtual void Arrange_Status_Panels(bool lock, bool online, bool axis_1, bool axis_2) = 0;
  // Connected: every tab after the first usable, the parameter page shown.
  // Not connected: those tabs greyed, the connection page shown, the strip
  // disabled.
  virtual void Show_Connected_Tabs(bool connected) = 0;
  virtual QString Base_Caption() const = 0;
  virtual void Set_Caption(const QString& caption) = 0;
  // Closes the external oscilloscope and user-program windows.
  virtual void Close_External_Windows() = 0;
  // The manual-motion panel: whether it is shown; show or hide it.
  virtual bool Manual_Motion_Shown() const = 0;
  virtual void Show_Manual_Motion(bool shown) = 0;
  // The 120 ms manual-motion cycling timer.
  virtual void Enable_Manual_Cycling(bool on) = 0;
  // Production page buttons, locked while not online.
  virtual void Production_Buttons_Enable(bool lock) = 0;
  // Flash and firmware menu items by the connected drive's servo type.
  virtual void Enable_Menu_By_Drive_Name() = 0;
  // The automatic layout's parts, at the first connect of a run.
  virtual void Auto_Load_Layout() = 0;
  // Refills the parameter grid; with focus, the grid takes the focus.
  virtual void Fill_Param_Grid(bool focus) = 0;
  // The oscilloscope's time base after a connect.
  virtual void Osc_Update_Time_Base() = 0;
  // The oscilloscope's recording in progress ends without a record: the
  // connection it reads through ends or changes.
  virtual void Osc_Abort_Recording() = 0;
  // The drive's texts; the production page's "Actual" labels take only the
  // texts that the read has written.
  virtual void Show_Drive_Info(const DriveInfo& info, const TDrive_Info_Written& written) = 0;
  virtual void Clear_Drive_Info() = 0;
  // Runs the initial read of all parameters (job 1) under the progress
  // window; true on success (it has reported its own failure).
  virtual bool Run_Initial_Read() = 0;
};

class T_Connection : public T_Link_Host {
 public:
  T_Connection(T_Connection_View& view, TBus_Scan& scan);
  ~T_Connection() override;
  T_Connection(const T_Connection&) = delete;
  T_Connection& operator=(const T_Connection&) = delete;

  // Program start, after the library was loaded and its interface created:
  // the adapter list, the saved adapter selected, the adapter side enabled.
  void Start_Connection_Page();
  // Program end (library loaded): the scan thread stopped before the
  // library's interface goes.
  void Done_Comm_Interface();

  // ---- The connection page's buttons ----
  // "Update": the adapter list anew, then the saved adapter selected.
  void Update_Button();
  // "Select" (or a double click on an adapter): the list anew; the adapter
  // opened; then a scan whose result is not looked at.
  void Select_Button();
  // "Scan": a failed scan ends the connection.
  void Scan_Button();

  void Update_Adapter_List();
  // Opens the library's connection on the selected adapter.
  bool Select_Adapter();
  bool Scan_Bus_Devices();
  // Connects online to the drive selected in the scan list, or enters
  // offline mode.
  bool Connect_To_Device(bool online);
  // Ends any connection; with log, the end is written to the message log.
  // Every step tolerates a connection that is already down.
  void Disconnect_Device(bool log) override;

  // ---- Hooks of the request code ----
  void Refill_Param_Grid() override;
  // The user part of the monitor read list from the program's monitor lists.
  void Rebuild_Monitor_User_Items() override;
  int32_t Read_Drive_Info() override;
  void Show_Drive_Info() override;

  // The manual-motion panel memory: 0 nothing remembered, 1 hidden and 2
  // shown at the last disconnect.
  int Manual_Motion_Memory() const { return motion_memory_; }
  // A connect has succeeded in this run (the automatic layout is loaded at
  // the first one only).
  bool Connected_Once() const { return connected_once_; }

 private:
  T_Connection_View& view_;
  TBus_Scan& scan_;
  TDrive_Info_Items drive_info_items_;
  int motion_memory_ = 0;
  bool connected_once_ = false;
};
