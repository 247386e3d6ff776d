// The main window: the top panel with the main tab strip and the tool bar,
// the five pages, the lower panels (message log, status bar, manual motion),
// the message log and the message box of the program, the refresh timer and
// the F12 panic key.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Fce_Form_Position.h"
#include "Osc_Page_Panel.h"
#include "Pom_Funkce.h"

class QAction;
class TIni_Document;
class QComboBox;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QTableWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QPushButton;
class TIceTabSet;
class TPageControlEx;
class TPanel;
class TDrive_Info_Panel;
class TManual_Motion_Panel;
class TParameter_Page;
class TProduction_Page;
class TSplitter;
class TTabSheet;
class TText_Binder_Registration;
class TUser_Prog_Page;

class TForm1 : public QWidget, public TMessage_Sink {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- The message log and the message box --------------------------------
  void Add_Text(const QString& text, uint32_t colour, TFont_Style style) override;
  TMsg_Result Ask(const QString& message, TMsg_Kind kind, unsigned buttons, TMsg_Result default_button) override;
  // Builds the box of Show_Message_Dialog (captions, default, Esc answer) and
  // the answer of a button it holds.
  QMessageBox* Build_Message_Box(const QString& message, TMsg_Kind kind, unsigned buttons,
                                 TMsg_Result default_button);
  static TMsg_Result Box_Answer(QMessageBox& box, unsigned buttons);
  // Shows a built, placed box modally and returns its exec() result. Tests
  // replace it to answer without a person.
  std::function<void(QMessageBox&)> Message_Box_Runner;
  // The runner every new main window starts with (tests that run the whole
  // program block set it; empty: the box is shown modally).
  static std::function<void(QMessageBox&)>& Default_Message_Box_Runner();
  // Centres a secondary window (or box) on the main window, clear of the
  // taskbar.
  void Center_Form_On_Main_Form(QWidget* form);
  void Fit_Form_To_Work_Area(QWidget* form);
  // Reads a window's position from a layout section into its record and
  // applies it inside the desktop less the taskbar (a minimised state comes
  // back normal, a maximised one maximised).
  void Load_Form_Position(const TIni_Document& ini, const QString& section, QWidget* form, T_Form_Position& rec);
  // The main window's position record, kept on every resize and move.
  T_Form_Position Main_Window_Position;
  void Store_Main_Window_Bounds();

  // ---- Pages and panels ----------------------------------------------------
  void IceTabSet_HlTabSelected(int index);
  void ToolButton_MonitorClick();
  void ToolButton_Servis_MotionClick();
  void ToolButton_MessagesClick();
  void Layout_Connection_Tab();
  void Layout_Main_Grids();
  // Hides the named tool buttons (and separators) and menu items; the tool
  // bar gets narrower by the hidden buttons, the rest stay together at the
  // right edge.
  void Hide_Tool_Bar_Items(const QStringList& tool_buttons, const QStringList& menu_items);

  // ---- Refresh timer and panic key ----------------------------------------
  void Timer_Monitor_ParamTimer();
  void Set_Refresh_Timer(bool on);
  bool Refresh_Timer_On() const { return timer_wanted_; }
  // What each tick does, in order (page refreshes of the other modules).
  std::vector<std::function<void()>> Refresh_Steps;
  void SpeedButton_Panika_Disable_AllClick();
  // The panic command of the manual-motion module; counted for tests.
  std::function<void()> Panic_Command;
  int Panic_Count() const { return panic_count_; }
  void Install_Panic_Key_Hook();
  void Remove_Panic_Key_Hook();

  // Runs when the window closes (the automatic layout save).
  std::function<void()> On_Form_Close;

 signals:
  // The main window was closed: the program ends.
  void Closed();

 public:

  // ---- State kept by start-up ------------------------------------------------
  bool Start_Up_Done = false;
  int Hint_Pause_ms = 0;  // how long hints stay (0: the style's default)
  int Scroll_Bar_Width = 0;
  int Adapter_List_Design_Height = 137;
  int Device_List_Design_Height = 167;
  QString Base_Caption() const;
  void Set_Base_Caption(const QString& c);

  // ---- Controls used by several modules ------------------------------------
  TPanel* Panel_Horni = nullptr;
  TIceTabSet* IceTabSet_Hl = nullptr;
  TPanel* Panel_Menu = nullptr;
  QWidget* ToolBar_Menu_Right = nullptr;
  QToolButton* ToolButton_Refresh_Param = nullptr;
  QToolButton* ToolButton_Load_Save_Drive = nullptr;
  QToolButton* ToolButton_Load_Param = nullptr;
  QToolButton* ToolButton_Save_Param = nullptr;
  QToolButton* ToolButton_Monitor = nullptr;
  QToolButton* ToolButton_Servis_Motion = nullptr;
  QToolButton* ToolButton_Externi_Osc = nullptr;
  QToolButton* ToolButton_Externi_User_Prog = nullptr;
  QToolButton* ToolButton_Layout = nullptr;
  QToolButton* ToolButton_Config = nullptr;
  QToolButton* ToolButton_Messages = nullptr;
  QMenu* PopupMenu_Load_Save_Drive = nullptr;
  QMenu* PopupMenu_Layout = nullptr;
  QMenu* PopupMenu_Clear_Message = nullptr;
  QAction* MenuItem_Save_To_Card = nullptr;
  QAction* MenuItem_Load_From_Card = nullptr;
  QAction* MenuItem_Save_To_Flash = nullptr;
  QAction* MenuItem_Load_From_Flash = nullptr;
  QAction* MenuItem_Default = nullptr;
  QAction* MenuItem_Restart = nullptr;
  QAction* MenuItem_Firmware = nullptr;
  QAction* MenuItem_Load_Layout = nullptr;
  QAction* MenuItem_Save_Layout = nullptr;
  QAction* MenuItem_Default_Layout = nullptr;
  QAction* MenuItem_AutoLoadSave_Layout_Okna = nullptr;
  QAction* MenuItem_AutoLoadSave_Layout_Minitor = nullptr;
  QAction* MenuItem_AutoLoadSave_Layout_Osc = nullptr;
  QAction* MenuItem_AutoLoadSave_Layout_User_Prog = nullptr;

  TPanel* Panel_Prostreni = nullptr;
  TPanel* Panel_Zalozky = nullptr;
  TPageControlEx* PageControlEx_Hl = nullptr;
  TTabSheet* TabSheet_Hl_Pripojeni = nullptr;
  TTabSheet* TabSheet_Hl_Parametry = nullptr;
  TTabSheet* TabSheet_Hl_Osciloskop = nullptr;
  TTabSheet* TabSheet_Hl_User_Program = nullptr;
  TTabSheet* TabSheet_Hl_Servis = nullptr;

  // Connection page.
  QTreeWidget* ListView_Adaptery = nullptr;
  QTreeWidget* ListView_Zarizeni_na_Sbernici = nullptr;
  QLabel* StaticText_Net_Adaptery = nullptr;
  QLabel* StaticText_Seznam_zarizeni = nullptr;
  QPushButton* BitBtn_Update_Adapteru = nullptr;
  QPushButton* BitBtn_Vyber_Adapteru = nullptr;
  QPushButton* BitBtn_Offline_Rezim = nullptr;
  QPushButton* BitBtn_Scan_Zarizeni_na_Sbernici = nullptr;
  QPushButton* BitBtn_Pripojeni_k_Zarizeni = nullptr;
  QPushButton* BitBtn_Ukonceni_Komunikace = nullptr;
  QProgressBar* QProgressBar_Scan = nullptr;
  TPanel* Panel_Comm_Dll_Verze = nullptr;

  // Parameter page: the group panels, the parameter grid and the monitor
  // panel, with the grids' context menu.
  TParameter_Page* Parameter_Page = nullptr;
  // Drive information, in the place the parameter page offers under its
  // group panels.
  TDrive_Info_Panel* Drive_Info_Panel = nullptr;

  // Oscilloscope page: the whole page (chart, controls, settings), which the
  // external oscilloscope window takes while it is open.
  TOsc_Page_Panel* Panel_Podklad_Osc = nullptr;

  // User-program page: the whole page (Panel_Podklad_User_Program, which the
  // external user-program window takes while it is open) with its logic.
  TPanel* Panel_Podklad_User_Program = nullptr;
  TUser_Prog_Page* User_Prog_Page = nullptr;

  // Production page: serial number and user code of the drive.
  TProduction_Page* Production_Page = nullptr;

  // Lower panels.
  TSplitter* Splitter_Dolni = nullptr;
  TPanel* Panel_Dolni_1 = nullptr;
  TPanel* Panel_Messages_Podklad = nullptr;
  QTextEdit* RichEdit_Debug = nullptr;
  TPanel* Panel_Dolni_Status = nullptr;
  // Status bar: the common enable panel, per axis its group with the enable
  // and fault panels and the disable and enable buttons, and the filler.
  TPanel* Panel_Status_HW_Enable = nullptr;
  std::array<TPanel*, 2> Panel_Status_Osa{};
  std::array<TPanel*, 2> Panel_Status_SW_Enable{};
  std::array<TPanel*, 2> Panel_Status_Fault{};
  std::array<QPushButton*, 2> SpeedButton_Status_Disable{};
  std::array<QPushButton*, 2> SpeedButton_Status_Enable{};
  TPanel* Panel_Status_Konec = nullptr;
  TPanel* Panel_Dolni_2 = nullptr;
  TPanel* Panel_Servis_Motion_Axis_1 = nullptr;
  TPanel* Panel_Servis_Motion_Axis_2 = nullptr;
  // The manual-motion controls of both axes with their logic.
  TManual_Motion_Panel* Manual_Motion_Panel = nullptr;

  QTimer* Timer_Monitor_Param = nullptr;
  QTimer* Timer_Ruc_Cyklovani = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Build_Top();
  void Build_Pages();
  void Build_Connection_Page();
  void Build_User_Program_Page();
  void Build_Production_Page();
  void Build_Lower_Panels();
  void Lower_Panel_Click(QToolButton* own_button, TPanel* own_panel, QToolButton* other_button,
                         TPanel* other_panel);
  void Place_Splitter_Dolni_Above(QWidget* panel);

  QWidget* lower_host_ = nullptr;  // holds the splitter and the lower panels
  bool in_tick_ = false;
  bool timer_wanted_ = false;
  int panic_count_ = 0;
  QObject* key_hook_ = nullptr;  // the application-wide F12 filter while installed
  int tab_guard_ = 0;
  std::unique_ptr<TText_Binder_Registration> binder_;
};

// The program's main window (nullptr while none exists).
TForm1* Form1();
