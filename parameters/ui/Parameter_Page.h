// The parameter page: on the left the group panels above the place of the
// drive information, in the middle the parameter grid under its caption bar,
// on the right (behind a splitter) the monitor panel with one grid per axis.
// The page builds its controls into the sheet it is given and holds them;
// the grid's page, its editing and the monitor page work on them, and the
// shared context menu of the grids (PopupMenu_Parametry) is the page's.
#pragma once

#include <QObject>
#include <functional>

class QMenu;
class TCategory_Panel_Group;
class TMonitor_Grid;
class TMonitor_Page;
class TPanel;
class TParam_Grid;
class TParam_Grid_Editing;
class TParam_Grid_Page;
class TSplitter;

class TParameter_Page : public QObject {
  Q_OBJECT
 public:
  // Builds the page into sheet; menu_parent owns the context menu.
  TParameter_Page(QWidget* sheet, QWidget* menu_parent, QObject* parent = nullptr);

  QWidget* Sheet() const { return sheet_; }
  // Puts the drive information into its place under the group panels; in
  // the tab order its controls follow the group panels, before the grid.
  void Place_Drive_Info(QWidget* panel);

  // Left: the group panels and, under them, the place of the drive
  // information (an empty column that takes what is put into its layout).
  TPanel* Panel_Parametry_Levy = nullptr;
  TCategory_Panel_Group* CategoryPanelGroup_Skupiny_Param = nullptr;
  QWidget* Drive_Info_Place = nullptr;
  // Middle: the caption bar and the grid, sized by the main window.
  TPanel* Panel_Parametry_Stred = nullptr;
  TPanel* Panel_Zahlavi_Tabulky_Param = nullptr;
  TParam_Grid* StringGrid_Param_Hl = nullptr;
  // Right: the monitor panel, shown by the monitor tool button.
  TSplitter* Splitter_LP = nullptr;
  TPanel* Panel_Pravy = nullptr;
  TPanel* Panel_Monitor_1 = nullptr;
  TSplitter* Splitter_Monitor = nullptr;
  TPanel* Panel_Monitor_2 = nullptr;
  TMonitor_Grid* StringGrid_Monitor_A1 = nullptr;
  TMonitor_Grid* StringGrid_Monitor_A2 = nullptr;
  QMenu* PopupMenu_Parametry = nullptr;

  // The grid with its group panels: start-up calls Init_Param_Grid, the
  // refresh timer Refresh_Step, a connect Fill_Param_Grid.
  TParam_Grid_Page* Param_Page = nullptr;
  // Editing in the grid: the in-place editors, its context menu and bubble.
  TParam_Grid_Editing* Param_Editing = nullptr;
  // The monitor grids with their tool buttons and the fixed status blocks:
  // start-up calls Init_Monitor_Grids, the refresh timer Refresh_Step.
  TMonitor_Page* Monitor_Page = nullptr;

  // A column was fitted or a header section resized: the window lays out
  // its grids again.
  std::function<void()> On_Layout;

 private:
  QWidget* sheet_;
};
