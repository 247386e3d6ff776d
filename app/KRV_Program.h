// The program block: creates the ten windows in their order, runs the
// start-up sequence of the main window (FormShow), and at the end the
// shut-down sequence (FormDestroy), freeing only what the start-up set up.
#pragma once

#include <QStringList>
#include <memory>

#include "Production_Data.h"

class QApplication;
class TForm1;
class TForm_Progress_Okno;
class TForm_Vyber_Registru;
class TForm_Select_Axis;
class TForm_Global_Param;
class TForm_Osc_Line_Point;
class TForm_Externi_Osc;
class TForm_Externi_User_Prog;
class TForm_Load_Error_Info;
class TForm_BubbleInfo;
class TBus_Scan;
class TMain_Connection_View;
class T_Connection;
class TOsc_Page;
class TParam_File_Dialogs;
class TOsc_Setting_Grids;
class TOsc_Cross_View;
class TLayout_Forms;

// Exit status of a start-up that failed.
enum TStart_Up_Exit : int {
  Exit_Running = 0,          // start-up completed; the message loop runs
  Exit_Comm_Library = 2,     // the communication library could not be loaded or started
  Exit_Param_Definitions = 3 // the parameter-definition file could not be read
};

class TProgram {
 public:
  // Creates the ten forms (FormCreate included: the F12 key hook).
  TProgram();
  // FormDestroy, then the forms in reverse order.
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // The start-up sequence; arguments without the program name. Returns
  // Exit_Running or the exit status of the fatal step that failed (its
  // message has been shown).
  int Form_Show(const QStringList& arguments);
  // The shut-down sequence; runs once.
  void Form_Destroy();

  // What the start-up set up, so that the shut-down frees only that.
  struct TInitialised {
    bool key_hook = false;
    bool comm_library = false;
    bool comm_interface = false;
    bool param_definitions = false;
    bool fix_params = false;
    bool monitoring_objects = false;
    bool osc_control = false;
    bool user_prog_page = false;
  };
  const TInitialised& Initialised() const { return init_; }

  // The definition files the command line chose.
  QString Def_File_1, Def_File_2;
  // Every argument as the access check sees it (upper-cased, one switch
  // prefix removed), and the production access they give.
  QStringList Access_Arguments;
  TProduction_Access Production_Access;

  TForm1* Form1 = nullptr;
  TForm_Progress_Okno* Form_Progress_Okno = nullptr;
  TForm_Vyber_Registru* Form_Vyber_Registru = nullptr;
  TForm_Select_Axis* Form_Select_Axis = nullptr;
  TForm_Global_Param* Form_Global_Param = nullptr;
  TForm_Osc_Line_Point* Form_Osc_Line_Point = nullptr;
  TForm_Externi_Osc* Form_Externi_Osc = nullptr;
  TForm_Externi_User_Prog* Form_Externi_User_Prog = nullptr;
  TForm_Load_Error_Info* Form_Load_Error_Info = nullptr;
  TForm_BubbleInfo* Form_BubbleInfo = nullptr;

  // The connection page's logic: the bus scan and the connection states.
  std::unique_ptr<TBus_Scan> Bus_Scan;
  std::unique_ptr<TMain_Connection_View> Connection_View;
  std::unique_ptr<T_Connection> Connection;
  // The oscilloscope page's view of recording control and its chart.
  TOsc_Page* Osc_Page = nullptr;
  // The windows of saving and loading parameter-value files.
  std::unique_ptr<TParam_File_Dialogs> Param_File_Dialogs;
  // The oscilloscope's channel, trigger and Y-axis grids and its measuring cursors.
  TOsc_Setting_Grids* Osc_Grids = nullptr;
  TOsc_Cross_View* Osc_Cross = nullptr;
  // Window layouts: the layout menu, the automatic layout file, the default layout.
  std::unique_ptr<TLayout_Forms> Layout_Forms;

 private:
  bool Start_Comm_Library();
  void Init_Osc_Editing(TForm1& f);
  void Wire_Connection_Page();
  // Manual motion, panic, axis buttons and the device-memory menu.
  void Wire_Drive_Services();
  TInitialised init_;
  bool destroyed_ = false;
};


// Appearance by device type, applied once at start-up (caption, tabs, tool
// buttons, monitor panel).
void Show_By_Device_Type(TForm1& form);
// After an online connection: the flash and firmware menu items by the drive's
// servo-type suffix (Label_Drive_Info_Servo_Type).
void Enable_Menu_By_Drive_Name(TForm1& form);
// main() of KRV_GUI.
int Run_Program(QApplication& app);
