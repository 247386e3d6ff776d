// The oscilloscope's channel, trigger and Y-axis grids at work: each grid
// (StringGrid_Osc_Channels, StringGrid_Osc_Trigger, StringGrid_Osc_Axis)
// bound to its list and edit controller, drawn with the shell's painters,
// with its editors' lists, the channel grid's colour dialog, line and point
// dialog and context menu ("Add To Osc.Trigger"), and the tool bars of the
// channel and trigger lists (ToolBar_Osc_Channels, ToolBar_Osc_Trigger):
// add through the register picker, delete, select all, move down, move up.
//
// Drawing: rows of parameters the drive lacks are grey; cells selected but
// not current are orange; the check boxes, the colour box and the line-style
// button are drawn into their cells; the current cell is framed (the Y-axis
// grid frames its selected cell).
//
// UI thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>

#include "Grid_Osc_Axis_Func.h"
#include "Grid_Osc_Channel_Func.h"
#include "Grid_Osc_Trigger_Func.h"
#include "Osc_Page_Panel.h"
#include "Param_Link.h"
#include "StringGrid_Prvky.h"

class QAction;
class QMenu;
class TForm_Osc_Line_Point;
class TOsc_Grid;
class T_Osc_Recorder;
struct T_Osc_Y_Axis;

class TOsc_Setting_Grids : public QObject {
  Q_OBJECT
 public:
  // The page's grids and tool bars on the recorder's lists and axes; the
  // recorder redraws the record, applies the channel settings and resets
  // the chart's zoom.
  TOsc_Setting_Grids(const TOsc_Page_Panel& page, T_Osc_Recorder& recorder, QObject* parent = nullptr);
  ~TOsc_Setting_Grids() override;

  // Captions and widths as designed, the lists' names in the drop-down
  // lists, the rows of the lists shown (after the lists were initialised).
  // The tool buttons take the hints of the monitor grids' tool buttons from
  // the text table (their glyphs are the same already).
  void Init();
  // The channel grid's context menu (the shared PopupMenu_Parametry).
  void Set_Popup(QMenu* popup);
  // The line and point dialog the Line Style column opens.
  void Set_Line_Point_Dialog(TForm_Osc_Line_Point* dialog);
  // The register picker the add buttons open.
  void Set_Picker(T_Pick_Registers pick);

  // The tool buttons. The add buttons hide the grid's editors and open the
  // picker modally with both axis buttons, inserting into the list; the
  // others are the list's operations, the grid showing the rows and the
  // selection after each. Select all also makes the last cell the current
  // one and focuses the grid.
  void Select_Osc_Channel_Registers();
  void Delete_Osc_Channels();
  void Select_All_Osc_Channels();
  void Move_Down_Osc_Channel();
  void Move_Up_Osc_Channel();
  void Select_Osc_Trigger_Registers();
  void Delete_Osc_Triggers();
  void Select_All_Osc_Triggers();
  void Move_Down_Osc_Trigger();
  void Move_Up_Osc_Trigger();

  T_Osc_Channel_Grid& Channel_Controller() { return channel_; }
  T_Osc_Trigger_Grid& Trigger_Controller() { return trigger_; }
  T_Osc_Axis_Grid& Axis_Controller() { return axis_; }
  TOsc_Grid* Channel_Grid() const { return channel_grid_; }
  TOsc_Grid* Trigger_Grid() const { return trigger_grid_; }
  TOsc_Grid* Axis_Grid() const { return axis_grid_; }

  // The painter of a channel or trigger cell: present or absent row, or
  // selected but not current.
  static TCell_Painter Channel_Painter(int column, bool present, bool selected_only);
  static TCell_Painter Trigger_Painter(int column, bool present, bool selected_only);
  static TCell_Painter Axis_Painter(int column);
  // Image_SG_Button: the 75 x 22 picture drawn into the Line Style cells.
  static const QPixmap& Button_Picture();

 private:
  void Bind_Channel_Grid();
  void Bind_Trigger_Grid();
  void Bind_Axis_Grid();
  void Bind_Tool_Bar(const TOsc_List_Tools& tools,
                     const std::array<void (TOsc_Setting_Grids::*)(), TOsc_List_Tools::Count>& ops);
  template <typename List, typename Controller>
  void Select_All_Rows(List& list, TOsc_Grid* grid, Controller& controller);
  // Whether the check box of a cell is ticked; no value for other cells.
  std::optional<bool> Channel_Ticked(int row, int column) const;
  std::optional<bool> Trigger_Ticked(int row, int column) const;
  static std::optional<bool> Axis_Ticked(const T_Osc_Y_Axis& a, int column);
  void Draw_Channel_Cell(QPainter& p, const TGrid_Cell& c) const;
  void Draw_Trigger_Cell(QPainter& p, const TGrid_Cell& c) const;
  void Draw_Axis_Cell(QPainter& p, const TGrid_Cell& c) const;
  void Show_Channel_Rows();
  void Show_Trigger_Rows();
  bool Channel_Popup(int row, int column, const QPoint& global_pos);
  void Menu_Triggered(QAction* action);

  T_Osc_Recorder& recorder_;
  TOsc_Grid* channel_grid_;
  TOsc_Grid* trigger_grid_;
  TOsc_Grid* axis_grid_;
  TOsc_List_Tools channel_tools_;
  TOsc_List_Tools trigger_tools_;
  T_Osc_Channel_Grid channel_;
  T_Osc_Trigger_Grid trigger_;
  T_Osc_Axis_Grid axis_;
  QPointer<QMenu> popup_;
  QPointer<TForm_Osc_Line_Point> line_point_;
  T_Pick_Registers pick_;
};
