// The oscilloscope's channel, trigger and Y-axis grids.
#include "Osc_Setting_Grids.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "Osc_Axis_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Colour_Dialog.h"
#include "Osc_Control_Func.h"
#include "Osc_Grid.h"
#include "Osc_Line_Point.h"
#include "Osc_Page_Panel.h"
#include "Osc_Trigger_Func.h"
#include "Vcl_Controls.h"

namespace {

// Looks up one caption per column in the text table by the column's group and item, in column
// order, so the list has exactly N entries.
template <size_t N>
QStringList Captions(const std::array<T_Osc_Column, N>& columns) {
  QStringList out;
  for (const T_Osc_Column& c : columns) out << Lang_Text(c.Text_Group, c.Text_Item);
  return out;
}

// Uses the same column order as Captions, so a caption and its width share an index.
template <size_t N>
std::vector<int> Widths(const std::array<T_Osc_Column, N>& columns) {
  std::vector<int> out;
  for (const T_Osc_Column& c : columns) out.push_back(c.Width);
  return out;
}

// The lists' tool buttons share the hints of the monitor grids' tool buttons
// (texts 6/60..64, in the order of TOsc_List_Tools).
constexpr int Monitor_Tool_Hint_Group = 6;
// Init adds the button index k to this item, so Add through Move_Up take items 60 to 64 of group
// 6.
constexpr int Monitor_Tool_Hint_Item = 60;

// Selected but not the current cell.
bool Selected_Only(const TGrid_Cell& c) { return c.selected && !c.current; }

// Eight columns, using items 0 to 7 of text group 8 in order, each with its width. The array size
// ties them to Osc_Axis_Col::Count.
const std::array<T_Osc_Column, Osc_Axis_Col::Count> Axis_Columns = {{
    {8, 0, 102}, {8, 1, 165}, {8, 2, 74}, {8, 3, 80}, {8, 4, 80}, {8, 5, 68}, {8, 6, 72}, {8, 7, 72},
}};

}  // namespace

// The channel controller also gets the trigger list. The tool structs are copied by value, keeping
// the page's button pointers, and the grid pointers come from the page, so the page must have
// built them already.
TOsc_Setting_Grids::TOsc_Setting_Grids(const TOsc_Page_Panel& page, T_Osc_Recorder& recorder, QObject* parent)
    : QObject(parent),
      recorder_(recorder),
      channel_grid_(page.StringGrid_Osc_Channels),
      trigger_grid_(page.StringGrid_Osc_Trigger),
      axis_grid_(page.StringGrid_Osc_Axis),
      channel_tools_(page.Channel_Tools),
      trigger_tools_(page.Trigger_Tools),
      channel_(recorder.Channels(), &recorder.Triggers()),
      trigger_(recorder.Triggers()),
      axis_(recorder.Axes()) {
  // These callbacks let the controllers redraw the record, apply channel settings and reset the
  // zoom through the recorder without holding it.
  channel_.Redraw_Record = [this] { recorder_.Redraw_Record(); };
  channel_.Reset_Zoom = [this] { recorder_.View().Reset_Zoom(); };
  axis_.Apply_Settings = [this] { recorder_.Apply_Channel_Settings(); };
  axis_.Reset_Zoom = [this] { recorder_.View().Reset_Zoom(); };
  // The array order passed to Bind_Tool_Bar must match TOsc_List_Tools' enum (Add, Delete,
  // Select_All, Move_Down, Move_Up), since button k is connected to ops[k].
  Bind_Channel_Grid();
  Bind_Trigger_Grid();
  Bind_Axis_Grid();
  Bind_Tool_Bar(channel_tools_,
                {&TOsc_Setting_Grids::Select_Osc_Channel_Registers, &TOsc_Setting_Grids::Delete_Osc_Channels,
                 &TOsc_Setting_Grids::Select_All_Osc_Channels, &TOsc_Setting_Grids::Move_Down_Osc_Channel,
                 &TOsc_Setting_Grids::Move_Up_Osc_Channel});
  Bind_Tool_Bar(trigger_tools_,
                {&TOsc_Setting_Grids::Select_Osc_Trigger_Registers, &TOsc_Setting_Grids::Delete_Osc_Triggers,
                 &TOsc_Setting_Grids::Select_All_Osc_Triggers, &TOsc_Setting_Grids::Move_Down_Osc_Trigger,
                 &TOsc_Setting_Grids::Move_Up_Osc_Trigger});
}

// The binders put hooks into the recorder's channel and trigger lists that capture this and the
// grids. Clearing them here stops a later list change from calling into a destroyed object; the
// axes get no hooks, so they need no clearing.
TOsc_Setting_Grids::~TOsc_Setting_Grids() {
  for (T_Osc_List_Hooks* h : {&recorder_.Channels().Hooks, &recorder_.Triggers().Hooks}) {
    h->Rows_Changed = nullptr;
    h->Hide_Editors = nullptr;
  }
}

// ---- Painters --------------------------------------------------------------------------

TCell_Painter TOsc_Setting_Grids::Channel_Painter(int column, bool present, bool selected_only) {
  // Being selected but not current wins over presence. Then the column sets the alignment: Axis is
  // centred, Scale right-aligned and the rest left. Example: a Scale cell in an absent, unselected
  // row gets Grey_Right.
  switch (column) {
    case Osc_Channel_Col::Axis:
      return selected_only ? TCell_Painter::Orange_Gradient_Center
                           : (present ? TCell_Painter::Blue_Center : TCell_Painter::Grey_Center);
    case Osc_Channel_Col::Scale:
      return selected_only ? TCell_Painter::Orange_Gradient_Right
                           : (present ? TCell_Painter::White_Right : TCell_Painter::Grey_Right);
    default:
      return selected_only ? TCell_Painter::Orange_Gradient_Left
                           : (present ? TCell_Painter::White_Left : TCell_Painter::Grey_Left);
  }
}

// Reuses the channel mapping by alignment: Level and Pretrigger are right-aligned like Scale, Axis
// is centred, and every other column is drawn like Name.
TCell_Painter TOsc_Setting_Grids::Trigger_Painter(int column, bool present, bool selected_only) {
  switch (column) {
    case Osc_Trigger_Col::Axis:
      return Channel_Painter(Osc_Channel_Col::Axis, present, selected_only);
    case Osc_Trigger_Col::Level:
    case Osc_Trigger_Col::Pretrigger:
      return Channel_Painter(Osc_Channel_Col::Scale, present, selected_only);
    default:
      return Channel_Painter(Osc_Channel_Col::Name, present, selected_only);
  }
}

// Depends on the column only, never on selection or presence: the Name column gets a light
// gradient and Min and Max are right-aligned.
TCell_Painter TOsc_Setting_Grids::Axis_Painter(int column) {
  switch (column) {
    case Osc_Axis_Col::Name:
      return TCell_Painter::Light_Gradient_Left;
    case Osc_Axis_Col::Min:
    case Osc_Axis_Col::Max:
      return TCell_Painter::White_Right;
    default:
      return TCell_Painter::White_Left;
  }
}

// Built once, on the first call, as a function-local static, and then shared by every Line Style
// cell. Only the top 73 x 16 of the transparent 75 x 22 image is filled.
const QPixmap& TOsc_Setting_Grids::Button_Picture() {
  static const QPixmap picture = [] {
    QPixmap pm(75, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QRect face(0, 0, 73, 16);
    Fill_Vertical_Gradient(p, face, 15790320, 13290186);
    p.setPen(QColor(128, 128, 128));
    // The border is drawn one pixel inside on the right and bottom so it stays within the face.
    p.drawRect(face.adjusted(0, 0, -1, -1));
    // A curve with its points, as the dialog sets it.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 255), 1.5));
    // The five points are joined by a blue line, and each gets a red dot of radius 2.2.
    const QPointF points[] = {{8, 11}, {22, 5}, {36, 10}, {50, 4}, {64, 9}};
    p.drawPolyline(points, 5);
    p.setBrush(QColor(255, 0, 0));
    p.setPen(QPen(QColor(0, 0, 255), 1));
    for (const QPointF& q : points) p.drawEllipse(q, 2.2, 2.2);
    return pm;
  }();
  return picture;
}

// Grid rows start at 0 and list rows at 1, so grid row 0 is list row 1. Rows outside the list draw
// nothing. Graphic columns are drawn without text so their boxes and picture are not overwritten.
void TOsc_Setting_Grids::Draw_Channel_Cell(QPainter& p, const TGrid_Cell& c) const {
  const T_Osc_Channel_List& list = recorder_.Channels();
  const int row = c.row + 1;
  if (!list.Valid_Row(row)) return;
  const bool present = channel_.Row_Present(row);
  const bool graphic = c.col == Osc_Channel_Col::Enable || c.col == Osc_Channel_Col::Visible ||
                       c.col == Osc_Channel_Col::Color || c.col == Osc_Channel_Col::Line_Style;
  Draw_Cell(p, Channel_Painter(c.col, present, Selected_Only(c)), c.rect, graphic ? QString() : c.text, c.font);
  const T_Osc_Channel& ch = list.Channel(row);
  // Only Enable and Visible cells get a check box, as Channel_Ticked decides.
  if (const std::optional<bool> ticked = Channel_Ticked(row, c.col)) Draw_Cell_CheckBox(p, c.rect, *ticked);
  switch (c.col) {
    case Osc_Channel_Col::Line_Style:
      p.save();
      // The clip keeps the picture, placed at +2, +2, inside a cell that is smaller than 75 x 22.
      p.setClipRect(c.rect);
      p.drawPixmap(c.rect.left() + 2, c.rect.top() + 2, Button_Picture());
      p.restore();
      break;
    case Osc_Channel_Col::Color:
      Draw_Cell_Color_Box(p, c.rect, uint32_t(ch.Line_Color));
      break;
    default:
      break;
  }
  // The frame is drawn last so it lies on top of the box or picture.
  if (c.current) Draw_Cell_Focus_Frame(p, c.rect);
}

// Only the Enable column has a check box, and its text is suppressed.
void TOsc_Setting_Grids::Draw_Trigger_Cell(QPainter& p, const TGrid_Cell& c) const {
  const T_Osc_Trigger_List& list = recorder_.Triggers();
  const int row = c.row + 1;
  if (!list.Valid_Row(row)) return;
  const std::optional<bool> ticked = Trigger_Ticked(row, c.col);
  Draw_Cell(p, Trigger_Painter(c.col, trigger_.Row_Present(row), Selected_Only(c)), c.rect,
            ticked ? QString() : c.text, c.font);
  if (ticked) Draw_Cell_CheckBox(p, c.rect, *ticked);
  if (c.current) Draw_Cell_Focus_Frame(p, c.rect);
}

// The grid has Osc_Y_Axis_Count rows, which map to axes 1 and up. Every selected cell except a
// Name cell gets a frame, not only the current one.
void TOsc_Setting_Grids::Draw_Axis_Cell(QPainter& p, const TGrid_Cell& c) const {
  const T_Osc_Y_Axis& a = recorder_.Axes().Axis(c.row + 1);
  const std::optional<bool> ticked = Axis_Ticked(a, c.col);
  Draw_Cell(p, Axis_Painter(c.col), c.rect, ticked ? QString() : c.text, c.font);
  if (ticked) Draw_Cell_CheckBox(p, c.rect, *ticked);
  if (c.col != Osc_Axis_Col::Name && c.selected) Draw_Cell_Focus_Frame(p, c.rect);
}

// No value means the cell shows text; this covers rows outside the list and every column other
// than Enable and Visible.
std::optional<bool> TOsc_Setting_Grids::Channel_Ticked(int row, int column) const {
  const T_Osc_Channel_List& list = recorder_.Channels();
  if (!list.Valid_Row(row)) return std::nullopt;
  if (column == Osc_Channel_Col::Enable) return list.Channel(row).Enable;
  if (column == Osc_Channel_Col::Visible) return list.Channel(row).Visible;
  return std::nullopt;
}

std::optional<bool> TOsc_Setting_Grids::Trigger_Ticked(int row, int column) const {
  const T_Osc_Trigger_List& list = recorder_.Triggers();
  if (!list.Valid_Row(row) || column != Osc_Trigger_Col::Enable) return std::nullopt;
  return list.Trigger(row).Enable;
}

// Static because it reads only the axis passed in; the Autorange, Reverse and Autohide columns
// carry ticks.
std::optional<bool> TOsc_Setting_Grids::Axis_Ticked(const T_Osc_Y_Axis& a, int column) {
  if (column == Osc_Axis_Col::Autorange) return a.Auto_Range;
  if (column == Osc_Axis_Col::Reverse) return a.Reversed;
  if (column == Osc_Axis_Col::Autohide) return a.Autohide;
  return std::nullopt;
}

// ---- Binding ------------------------------------------------------------------------------

void TOsc_Setting_Grids::Bind_Channel_Grid() {
  // Each grid callback forwards to the list or the controller. The lambdas capture the list and
  // this by reference, and the list hooks set at the end are the ones the destructor clears.
  T_Osc_Channel_List& list = recorder_.Channels();
  TOsc_Grid* g = channel_grid_;
  // Row count and text are read live from the list, so Reload shows its current contents; an
  // invalid row reads as empty.
  g->Model()->Row_Count = [&list] { return list.Count(); };
  g->Model()->Cell_Text = [&list](int row, int column) {
    return list.Valid_Row(row) ? list.Cell(row, column) : QString();
  };
  g->Model()->Cell_Ticked = [this](int row, int column) { return Channel_Ticked(row, column); };
  g->Select_Cell = [this](int row, int column) { return channel_.Select_Cell(row, column); };
  g->Commit_Edit = [this](const QString& text) { return channel_.Commit_Edit(text); };
  // The channel and trigger grids commit the chosen text, while the axis grid commits the index
  // instead.
  g->Commit_Combo = [this](int, const QString& text) { channel_.Commit_Combo(text); };
  g->Editor_Closed = [this] { channel_.Editor_Closed(); };
  // The drop-down list offers the list's axis names in their order.
  g->Combo_Items = [&list] {
    QStringList items;
    for (const QString& n : list.Axis_Names()) items << n;
    return items;
  };
  g->Draw_Cell = [this](QPainter& p, const TGrid_Cell& c) { Draw_Channel_Cell(p, c); };
  // The grid's selection is copied into the list, so delete and move act on the rows the user
  // selected.
  g->Selection_Changed = [&list](int top, int bottom, int current) {
    list.Select(top, bottom);
    list.Set_Current_Row(current);
  };
  // The colour dialog opens with the row's current line colour over the grid's window, and its
  // result goes to the controller. Line_Point runs only while a dialog is set and still alive,
  // since the QPointer becomes null once it is destroyed; the view is then told that its settings
  // changed.
  g->On_Action = [this, g](TOsc_Grid_Action action, int row, int) {
    if (action == TOsc_Grid_Action::Colour_Dialog) {
      channel_.Colour_Chosen(Osc_Choose_Colour(recorder_.Channels().Channel(row).Line_Color, g->window()));
    } else if (action == TOsc_Grid_Action::Line_Point && line_point_) {
      line_point_->Change_Line_Point(row);
      recorder_.View().Settings_Changed();
    }
  };
  // Returns whether a menu was shown.
  g->Popup = [this](int row, int column, const QPoint& pos) { return Channel_Popup(row, column, pos); };
  // After each change to the list's rows (add, delete, move), the grid reloads and shows the
  // list's selection again; Hide_Editors lets the list close the grid's open editors.
  list.Hooks.Rows_Changed = [this] { Show_Channel_Rows(); };
  list.Hooks.Hide_Editors = [g] { g->Hide_Editors(); };
}

void TOsc_Setting_Grids::Bind_Trigger_Grid() {
  T_Osc_Trigger_List& list = recorder_.Triggers();
  TOsc_Grid* g = trigger_grid_;
  g->Model()->Row_Count = [&list] { return list.Count(); };
  g->Model()->Cell_Text = [&list](int row, int column) {
    return list.Valid_Row(row) ? list.Cell(row, column) : QString();
  };
  g->Model()->Cell_Ticked = [this](int row, int column) { return Trigger_Ticked(row, column); };
  g->Select_Cell = [this](int row, int column) { return trigger_.Select_Cell(row, column); };
  g->Commit_Edit = [this](const QString& text) { return trigger_.Commit_Edit(text); };
  g->Commit_Combo = [this](int, const QString& text) { trigger_.Commit_Combo(text); };
  g->Editor_Closed = [this] { trigger_.Editor_Closed(); };
  // Offers exactly the first two edge names.
  g->Combo_Items = [&list] { return QStringList{list.Edge_Names()[0], list.Edge_Names()[1]}; };
  g->Draw_Cell = [this](QPainter& p, const TGrid_Cell& c) { Draw_Trigger_Cell(p, c); };
  g->Selection_Changed = [&list](int top, int bottom, int current) {
    list.Select(top, bottom);
    list.Set_Current_Row(current);
  };
  list.Hooks.Rows_Changed = [this] { Show_Trigger_Rows(); };
  list.Hooks.Hide_Editors = [g] { g->Hide_Editors(); };
}

void TOsc_Setting_Grids::Bind_Axis_Grid() {
  TOsc_Grid* g = axis_grid_;
  // The row count is fixed, so this grid gets no list hooks.
  g->Model()->Row_Count = [] { return Osc_Y_Axis_Count; };
  g->Model()->Cell_Text = [this](int row, int column) { return axis_.Cell(row, column); };
  g->Model()->Cell_Ticked = [this](int row, int column) {
    return Axis_Ticked(recorder_.Axes().Axis(row), column);
  };
  g->Select_Cell = [this](int row, int column) { return axis_.Select_Cell(row, column); };
  g->Commit_Edit = [this](const QString& text) { return axis_.Commit_Edit(text); };
  // Commits the index among the three scaling names, not the text.
  g->Commit_Combo = [this](int index, const QString&) { axis_.Commit_Combo(index); };
  g->Editor_Closed = [this] { axis_.Editor_Closed(); };
  g->Combo_Items = [this] {
    const auto& n = recorder_.Axes().Scaling_Names();
    return QStringList{n[0], n[1], n[2]};
  };
  g->Draw_Cell = [this](QPainter& p, const TGrid_Cell& c) { Draw_Axis_Cell(p, c); };
}

// Sets the hints, then captions and widths for each grid, then loads the rows; the axis grid has
// no selection to restore, so Reload is enough.
void TOsc_Setting_Grids::Init() {
  for (const TOsc_List_Tools* tools : {&channel_tools_, &trigger_tools_})
    for (int k = 0; k < TOsc_List_Tools::Count; ++k)
      Set_Hint(tools->Buttons[k], Lang_Text(Monitor_Tool_Hint_Group, Monitor_Tool_Hint_Item + k));
  channel_grid_->Set_Captions(Captions(Osc_Channel_Columns));
  channel_grid_->Set_Widths(Widths(Osc_Channel_Columns));
  Show_Channel_Rows();
  trigger_grid_->Set_Captions(Captions(Osc_Trigger_Columns));
  trigger_grid_->Set_Widths(Widths(Osc_Trigger_Columns));
  Show_Trigger_Rows();
  axis_grid_->Set_Captions(Captions(Axis_Columns));
  axis_grid_->Set_Widths(Widths(Axis_Columns));
  axis_grid_->Reload();
}

void TOsc_Setting_Grids::Show_Channel_Rows() {
  const T_Osc_Channel_List& list = recorder_.Channels();
  // Reloads first so the selection shown refers to the current rows; column 0 of the current row
  // becomes both the focus and the controller's remembered cell.
  channel_grid_->Reload();
  // The list's current row, column 0, is the grid's current and remembered cell.
  channel_.Set_Remembered(list.Current_Row(), 0);
  channel_grid_->Show_Selection(list.Selection_Top(), list.Selection_Bottom(), list.Current_Row(), 0);
}

void TOsc_Setting_Grids::Show_Trigger_Rows() {
  const T_Osc_Trigger_List& list = recorder_.Triggers();
  trigger_grid_->Reload();
  trigger_.Set_Remembered(list.Current_Row(), 0);
  trigger_grid_->Show_Selection(list.Selection_Top(), list.Selection_Bottom(), list.Current_Row(), 0);
}

// ---- Tool bars ----------------------------------------------------------------------------

void TOsc_Setting_Grids::Bind_Tool_Bar(const TOsc_List_Tools& tools,
                                       const std::array<void (TOsc_Setting_Grids::*)(), TOsc_List_Tools::Count>& ops) {
  // Connects button k to ops[k]. clicked(bool) can connect to a member taking no arguments,
  // because Qt drops the extra argument.
  for (int k = 0; k < TOsc_List_Tools::Count; ++k) connect(tools.Buttons[k], &QToolButton::clicked, this, ops[k]);
}

// Until a picker is set the add buttons only hide the editors.
void TOsc_Setting_Grids::Set_Picker(T_Pick_Registers pick) { pick_ = std::move(pick); }

// Selects every row. For a non-empty list, the last row and last column become current and
// remembered: 5 rows and 8 columns give Show_Selection(1, 5, 5, 7). The grid takes focus even when
// the list is empty.
template <typename List, typename Controller>
void TOsc_Setting_Grids::Select_All_Rows(List& list, TOsc_Grid* grid, Controller& controller) {
  list.Select_All();
  if (list.Count() > 0) {
    const int last_column = grid->Model()->columnCount() - 1;
    controller.Set_Remembered(list.Count(), last_column);
    grid->Show_Selection(1, list.Count(), list.Count(), last_column);
  }
  grid->setFocus();
}

// The picker calls back once per chosen parameter and axis, and Add's non-zero result counts as
// added. Channels pass true as Add's third argument, which triggers do not.
void TOsc_Setting_Grids::Select_Osc_Channel_Registers() {
  channel_grid_->Hide_Editors();
  if (!pick_) return;
  T_Osc_Channel_List& list = recorder_.Channels();
  pick_([&list](int param, int axis) { return list.Add(param, axis, true) != 0; });
}

// These only change the list; the grid catches up through the Rows_Changed hook set in
// Bind_Channel_Grid or Bind_Trigger_Grid.
void TOsc_Setting_Grids::Delete_Osc_Channels() { recorder_.Channels().Delete_Selected(); }
void TOsc_Setting_Grids::Select_All_Osc_Channels() { Select_All_Rows(recorder_.Channels(), channel_grid_, channel_); }
void TOsc_Setting_Grids::Move_Down_Osc_Channel() { recorder_.Channels().Move_Down(); }
void TOsc_Setting_Grids::Move_Up_Osc_Channel() { recorder_.Channels().Move_Up(); }

void TOsc_Setting_Grids::Select_Osc_Trigger_Registers() {
  trigger_grid_->Hide_Editors();
  if (!pick_) return;
  T_Osc_Trigger_List& list = recorder_.Triggers();
  pick_([&list](int param, int axis) { return list.Add(param, axis) != 0; });
}

void TOsc_Setting_Grids::Delete_Osc_Triggers() { recorder_.Triggers().Delete_Selected(); }
void TOsc_Setting_Grids::Select_All_Osc_Triggers() { Select_All_Rows(recorder_.Triggers(), trigger_grid_, trigger_); }
void TOsc_Setting_Grids::Move_Down_Osc_Trigger() { recorder_.Triggers().Move_Down(); }
void TOsc_Setting_Grids::Move_Up_Osc_Trigger() { recorder_.Triggers().Move_Up(); }

// ---- Context menu and dialogs --------------------------------------------------------

void TOsc_Setting_Grids::Set_Popup(QMenu* popup) {
  // Drops only this object's connections from the old menu, so a replaced menu no longer reaches
  // Menu_Triggered and a menu set twice is not connected twice.
  if (popup_) disconnect(popup_, nullptr, this, nullptr);
  popup_ = popup;
  if (popup_) connect(popup_, &QMenu::triggered, this, &TOsc_Setting_Grids::Menu_Triggered);
}

// Anchors the dialog at the channel grid and repaints the grid's viewport whenever the dialog
// reports a change.
void TOsc_Setting_Grids::Set_Line_Point_Dialog(TForm_Osc_Line_Point* dialog) {
  line_point_ = dialog;
  if (!dialog) return;
  dialog->Set_Anchor(channel_grid_);
  dialog->Grid_Changed = [this] { channel_grid_->viewport()->update(); };
}

// The controller decides whether a menu applies and whether the current cell moved. If it moved,
// the editors close and the clicked row becomes the only selected and current row, focused at the
// clicked column. Of the shared menu's actions, only Add To Osc.Trigger is shown. The property
// marks the grid as the menu's owner; with no menu set, false is returned even after the
// controller accepted.
bool TOsc_Setting_Grids::Channel_Popup(int row, int column, const QPoint& global_pos) {
  bool moved = false;
  if (!channel_.Popup(row, column, moved)) return false;
  if (moved) {
    channel_grid_->Hide_Editors();
    T_Osc_Channel_List& list = recorder_.Channels();
    list.Select(row, row);
    list.Set_Current_Row(row);
    channel_grid_->Show_Selection(row, row, row, column);
  }
  if (!popup_) return false;
  for (QAction* a : popup_->actions())
    a->setVisible(a->objectName() == QLatin1String("MenuItem_Osc_Channel_Add_Osc_Trigger"));
  popup_->setProperty("Popup_Component", QVariant::fromValue<QObject*>(channel_grid_));
  popup_->popup(global_pos);
  return true;
}

// The menu is shared, so actions are ignored unless the menu was last opened for the channel grid.
void TOsc_Setting_Grids::Menu_Triggered(QAction* action) {
  if (!popup_ || popup_->property("Popup_Component").value<QObject*>() != channel_grid_) return;
  if (action->objectName() == QLatin1String("MenuItem_Osc_Channel_Add_Osc_Trigger")) channel_.Add_As_Trigger();
}
