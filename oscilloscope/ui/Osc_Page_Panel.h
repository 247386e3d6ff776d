// The oscilloscope page's controls (Panel_Podklad_Osc): the chart's panel
// above, the settings below a splitter, with the recording and zoom column
// on the left and the settings sheets on the right (time base, channels,
// trigger, Y axis, crosshair, files). Built with the designed texts of the
// main window's text table; the page's behaviour (TOsc_Page, the setting
// grids, the cursors' view, the record files) works on these members.
//
// UI thread only.
#pragma once

#include <array>

#include "Vcl_Controls.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;
class TOsc_Grid;

// The tool bar left of the channel or the trigger list: add (through the
// register picker), delete, select all, move down, move up.
struct TOsc_List_Tools {
  enum { Add, Delete, Select_All, Move_Down, Move_Up, Count };
  QWidget* Bar = nullptr;  // ToolBar_Osc_Channels, ToolBar_Osc_Trigger
  std::array<QToolButton*, Count> Buttons{};
};

class TOsc_Page_Panel : public TPanel {
  Q_OBJECT
 public:
  // The page built onto the main window's oscilloscope sheet, which it fills.
  explicit TOsc_Page_Panel(QWidget* sheet);

  TPanel* Panel_Osc_Chart = nullptr;              // the chart's place
  TPanel* Panel_Podklad_Osc_Nastaveni = nullptr;  // everything below the splitter

  // Recording and zoom.
  QPushButton* BitBtn_Osc_Start_Record = nullptr;
  QPushButton* BitBtn_Osc_Stop_Record = nullptr;
  TPanel* Panel_Osc_Status_Record = nullptr;
  QProgressBar* QProgressBar_Osc_Record = nullptr;
  QPushButton* BitBtn_Osc_Back_Zoom = nullptr;
  QPushButton* BitBtn_Osc_Redo_Zoom = nullptr;
  QPushButton* BitBtn_Osc_Reset_Zoom = nullptr;

  // The settings sheets and their tab strip.
  TIceTabSet* IceTabSet_Osc_Nastaveni = nullptr;
  TPageControlEx* PageControl_Osc_Nastaveni = nullptr;

  // Time base.
  QComboBox* ComboBox_Time_Source = nullptr;
  QComboBox* ComboBox_Record_Mode = nullptr;
  QSpinBox* SpinEdit_Osc_Number_Periods = nullptr;
  QSpinBox* SpinEdit_Continual_Mode_Len = nullptr;
  TPanel* Panel_Osc_Number_Samples = nullptr;
  TPanel* Panel_Osc_Item_Time = nullptr;
  TPanel* Panel_Osc_Record_Time = nullptr;
  TPanel* Panel_Osc_Sample_Time = nullptr;

  // The lists and the crosshair.
  TOsc_List_Tools Channel_Tools;
  TOsc_List_Tools Trigger_Tools;
  TOsc_Grid* StringGrid_Osc_Channels = nullptr;
  TOsc_Grid* StringGrid_Osc_Trigger = nullptr;
  TOsc_Grid* StringGrid_Osc_Axis = nullptr;
  TOsc_Grid* StringGrid_Osc_Cross = nullptr;
  TOsc_Grid* StringGrid_Osc_Cross_Measure = nullptr;
  QComboBox* ComboBox_Measure_Ex_Func = nullptr;
  TPanel* Panel_Measure_Ex_Value = nullptr;
  QPushButton* BitBtn_Measure_Ex_Calculate = nullptr;

  // Files.
  QPushButton* BitBtn_Osc_Open_Osc_File = nullptr;
  QPushButton* BitBtn_Osc_Save_Osc_File = nullptr;
  QPushButton* BitBtn_Osc_Export_Osc_File_as_CSV = nullptr;

 private:
  QWidget* Build_Control_Column(QWidget* parent);
  QWidget* Build_Settings_Sheets(QWidget* parent);
  void Build_Time_Base(TTabSheet* sheet);
  TOsc_Grid* Build_List(TTabSheet* sheet, TOsc_List_Tools& tools, const QString& kind, int columns);
  void Build_Crosshair(TTabSheet* sheet);
  void Build_Files(TTabSheet* sheet);
};
