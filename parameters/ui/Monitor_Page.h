// The right-hand monitor panel of the parameter page and the status
// displays: per axis the fixed status block (error panel with its picture
// and bubble, operating mode, position, revolutions, angle, speed, current,
// digital inputs and outputs, analogue input) above the monitor grid with
// its tool buttons (add through the register picker, delete, select all,
// move up, move down), and the enable and fault panels of the status bar.
//
// The lists and the status decisions are Monitor_Func's; this class wires
// the widgets to them and shows their state on the 100 ms refresh.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "BubbleInfo.h"
#include "Monitor_Func.h"
#include "Monitor_Grid.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TForm_Vyber_Registru;
class TPanel;

// The fixed status block of one axis (Panel_Fix_Monitor_A0 / _A1); every
// control carries its name with the axis suffix _A0 or _A1.
class TFix_Monitor_Block : public QWidget {
  Q_OBJECT
 public:
  TFix_Monitor_Block(int axis, QWidget* parent = nullptr);
  int Axis() const { return axis_; }

  TPanel* Panel_Fix_Monitor_Status = nullptr;  // the error panel
  QLabel* Image_Fix_Monitor_Status = nullptr;  // its picture, shown while an error is displayed
  QPushButton* SpeedButton_Error_Reset = nullptr;
  // The captions of the displays (Label_Popis_*), in the order they are built.
  std::array<QLabel*, 7> Captions{};
  QLabel* Label_Monitor_Mode = nullptr;
  QLabel* Label_Fix_Monitor_Poloha = nullptr;
  QLabel* Label_Fix_Minitor_Poloha_Otacky = nullptr;
  QLabel* Label_Fix_Minitor_Poloha_Uhel = nullptr;
  QLabel* Label_Fix_Monitor_Rychlost = nullptr;
  QLabel* Label_Fix_Monitor_Proud = nullptr;
  QLabel* Label_Fix_Monitor_AI1 = nullptr;
  std::array<TPanel*, 4> Label_Fix_Monitor_DI{};
  std::array<TPanel*, 3> Label_Fix_Monitor_DO{};

 signals:
  // A left mouse-down on the error panel or its picture.
  void Error_Panel_Pressed(const QPoint& global_pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int axis_;
};

// Set_Panel_Text_Color: colour, font colour and text of the panel change
// only when the look's tag differs from the panel's "Tag" property, which
// then takes it. True when it changed.
bool Set_Panel_Text_Color(TPanel* panel, const T_Panel_Look& look);
// Set_Led_Panel: green with black font (Tag 1) or grey with white font
// (Tag -1), repainted only on a change.
bool Set_Led_Panel(TPanel* panel, bool on);

// The tool buttons of one axis's monitor grid, in this order
// (ToolButton_Add_Param_A1, ToolButton_Delete_Param_A1, ... for axis 1).
enum TMonitor_Tool : int {
  Monitor_Tool_Add,
  Monitor_Tool_Delete,
  Monitor_Tool_Select_All,
  Monitor_Tool_Move_Down,
  Monitor_Tool_Move_Up,
  Monitor_Tool_Count
};
using TMonitor_Tools = std::array<QToolButton*, Monitor_Tool_Count>;

// The status bar's panels that show the enable and fault states.
struct TMonitor_Status_Panels {
  TPanel* HW_Enable = nullptr;         // Panel_Status_HW_Enable
  std::array<TPanel*, 2> SW_Enable{};  // Panel_Status_SW_Enable_A0 / _A1
  std::array<TPanel*, 2> Fault{};      // Panel_Status_Fault_A0 / _A1
};

class TMonitor_Page : public QObject {
  Q_OBJECT
 public:
  // grids, blocks and tool buttons per axis; panel: the monitor panel
  // (Panel_Pravy) whose visibility the grids' refresh follows (null: the
  // first grid's); popup: the shared PopupMenu_Parametry.
  TMonitor_Page(T_Monitor_Lists& lists, std::array<TMonitor_Grid*, 2> grids, std::array<TFix_Monitor_Block*, 2> blocks,
                std::array<TMonitor_Tools, 2> tools, QWidget* panel, QMenu* popup, QObject* parent = nullptr);

  TMonitor_Grid* Grid(int axis) const { return grids_[axis == 1 ? 1 : 0]; }
  TFix_Monitor_Block* Block(int axis) const { return blocks_[axis == 1 ? 1 : 0]; }
  const TMonitor_Tools& Tools(int axis) const { return tools_[axis == 1 ? 1 : 0]; }
  T_Monitor_Lists& Lists() const { return lists_; }
  // The status bar's panels the refresh shows the states in.
  void Set_Status_Panels(const TMonitor_Status_Panels& panels) { status_ = panels; }

  void Set_Bubble(TForm_BubbleInfo* bubble) { bubble_ = bubble; }
  void Set_Picker(TForm_Vyber_Registru* picker);
  // The fixed registers the status displays show (the program's table
  // unless replaced).
  void Set_Fix_Table(const T_Pole_Fix_Param* fix) { fix_ = fix; }
  // Layout_Main_Grids after a column was fitted.
  std::function<void()> On_Layout;

  // Init_Monitor_Grids (start-up, after the texts are applied): widths and
  // header texts, empty grids, the second axis's captions copied from the
  // first axis's.
  void Init_Monitor_Grids();

  // The tool buttons.
  void Select_Monitor_Registers(int axis);
  void Delete_Monitor_Params(int axis);
  void Select_All_Monitor_Params(int axis);
  void Move_Up_Monitor_Param(int axis);
  void Move_Down_Monitor_Param(int axis);

  // The 100 ms refresh: the grids' values while Panel_Pravy is visible, the
  // status displays always.
  void Refresh_Step();
  // Show_Fix_Monitor_Status.
  void Show_Fix_Monitor_Status();
  // Show_Error_Bubble.
  void Show_Error_Bubble(int axis, const QPoint& global_pos);

  // Monitor_Grid_Popup at a point of the grid's viewport; true when the
  // menu opened.
  bool Popup_At(int axis, const QPoint& viewport_pos, const QPoint& global_pos);
  // Show_Monitor_Param_Info for the remembered row of the grid.
  void Show_Monitor_Param_Info(int axis, const QModelIndex& cell, const QPoint& global_pos);

  const T_Axis_Error_Panel& Error_Panel(int axis) const { return error_panels_[axis == 1 ? 1 : 0]; }

 private:
  void Menu_Triggered(QAction* action);

  T_Monitor_Lists& lists_;
  std::array<TMonitor_Grid*, 2> grids_;
  std::array<TFix_Monitor_Block*, 2> blocks_;
  std::array<TMonitor_Tools, 2> tools_;
  QPointer<QWidget> panel_;
  TMonitor_Status_Panels status_;
  QPointer<QMenu> popup_;
  QPointer<TForm_BubbleInfo> bubble_;
  QPointer<TForm_Vyber_Registru> picker_;
  const T_Pole_Fix_Param* fix_;
  std::array<T_Axis_Error_Panel, 2> error_panels_;
};

// The program's monitor page (nullptr while none exists).
TMonitor_Page* Monitor_Page();
