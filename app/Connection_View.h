// The main window as the connection sequences see it: the connection page's
// lists, the tab strip, the tool buttons, the status bar, the caption, and
// the pages and windows of the other subsystems.
#pragma once

#include "Connection.h"

class TProgram;

class TMain_Connection_View : public T_Connection_View {
 public:
  explicit TMain_Connection_View(TProgram& program) : program_(program) {}

  void Fill_Adapters(const std::vector<TAdapter_Row>& rows) override;
  void Select_Adapter_By_Name(const QByteArray& adapter_name) override;
  std::optional<TSelected_Adapter> Selected_Adapter() const override;
  std::optional<uint32_t> Selected_Scan_IP() const override;
  QString Selected_Scan_Info() const override;
  void Lock_Connection_Lists(bool lock_adapters, bool lock_devices) override;
  void Enable_Main_Toolbar(bool lock, bool online) override;
  void Arrange_Status_Panels(bool lock, bool online, bool axis_1, bool axis_2) override;
  void Show_Connected_Tabs(bool connected) override;
  QString Base_Caption() const override;
  void Set_Caption(const QString& caption) override;
  void Close_External_Windows() override;
  bool Manual_Motion_Shown() const override;
  void Show_Manual_Motion(bool shown) override;
  void Enable_Manual_Cycling(bool on) override;
  void Production_Buttons_Enable(bool lock) override;
  void Enable_Menu_By_Drive_Name() override;
  void Auto_Load_Layout() override;
  void Fill_Param_Grid(bool focus) override;
  void Osc_Update_Time_Base() override;
  void Osc_Abort_Recording() override;
  void Show_Drive_Info(const DriveInfo& info, const TDrive_Info_Written& written) override;
  void Clear_Drive_Info() override;
  bool Run_Initial_Read() override;

 private:
  TProgram& program_;
};
