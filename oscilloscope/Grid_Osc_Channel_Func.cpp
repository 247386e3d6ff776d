// Editing in the oscilloscope's channel grid.
#include "Grid_Osc_Channel_Func.h"

#include <bit>
#include <climits>

#include "Osc_Channel_Func.h"
#include "Osc_Trigger_Func.h"
#include "Param_Func.h"
#include "Prevodni_Funkce.h"

// Holds the click rule shared by the oscilloscope grids and the channel grid's actions on the
// channel list. Second_Click decides between selecting a cell and acting on it. Select_Cell then
// opens an editor or acts on the row at once. The later commit, colour and popup calls all work on
// the row and column remembered there. Most changes end in Apply_Settings, which forwards to the
// channel list's hook when it is set.
bool T_Osc_Grid_Cell::Second_Click(int row, int column) {
  // A first click stores the cell and returns false, so only a later click on the same cell
  // returns true; the remembered cell starts at (0, 0).
  if (row == Row && column == Column) return true;
  Row = row;
  Column = column;
  return false;
}

T_Osc_Channel_Grid::T_Osc_Channel_Grid(T_Osc_Channel_List& channels, T_Osc_Trigger_List* triggers)
    : channels_(channels), triggers_(triggers) {}

bool T_Osc_Channel_Grid::Row_Present(int row) const {
  if (!channels_.Valid_Row(row)) return false;
  const T_Osc_Channel& c = channels_.Channel(row);
  // Asks the parameter table whether the row's parameter has a value on its axis; Select_Cell uses
  // this so that absent rows ignore actions.
  return Param_Has_Value(channels_.Params(), c.Par_Array_Index, c.Par_Array_Axis);
}

void T_Osc_Channel_Grid::Apply_Settings() const {
  if (channels_.Hooks.Apply_Settings) channels_.Hooks.Apply_Settings();
}

TOsc_Grid_Action T_Osc_Channel_Grid::Select_Cell(int row, int column) {
  // With no channels there is no data row, so even selecting a cell is skipped.
  if (channels_.Count() == 0) return TOsc_Grid_Action::None;
  if (!cell_.Second_Click(row, column)) {
    editor_ = TOsc_Editor::None;
    return TOsc_Grid_Action::Moved;
  }
  // The Axis column and absent parameters drop out only after the cell is remembered, so such rows
  // can still be selected.
  if (column == Osc_Channel_Col::Axis || !Row_Present(row)) return TOsc_Grid_Action::None;
  switch (column) {
    case Osc_Channel_Col::Enable:
      // The list asks about the record, refuses past 16 words with (7,41),
      // and updates the time base and the channel settings.
      channels_.Toggle_Enable(row);
      return TOsc_Grid_Action::Repaint;
    case Osc_Channel_Col::Name:
    case Osc_Channel_Col::Unit:
    case Osc_Channel_Col::Scale:
      editor_ = TOsc_Editor::Edit;
      return TOsc_Grid_Action::Open_Edit;
    case Osc_Channel_Col::Visible:
      channels_.Channel(row).Visible = !channels_.Channel(row).Visible;
      Apply_Settings();
      return TOsc_Grid_Action::Repaint;
    case Osc_Channel_Col::Color:
      return TOsc_Grid_Action::Colour_Dialog;
    case Osc_Channel_Col::Y_Axis:
      editor_ = TOsc_Editor::Combo;
      return TOsc_Grid_Action::Open_Combo;
    case Osc_Channel_Col::Line_Style:
      return TOsc_Grid_Action::Line_Point;
    default:
      return TOsc_Grid_Action::None;
  }
}

bool T_Osc_Channel_Grid::Commit_Edit(const QString& text) {
  const int row = cell_.Row;
  const int column = cell_.Column;
  if (editor_ != TOsc_Editor::Edit || !channels_.Valid_Row(row)) {
    editor_ = TOsc_Editor::None;
    return true;
  }
  if (column == Osc_Channel_Col::Scale) {
    int32_t low = 0, high = 0;
    QString normalised;
    // The check returns the parsed double as two 32-bit halves in low and high; a refused text
    // returns false with the editor still open.
    if (!Check_Value_Range(text, Unit_Type_Code::Double, low, high, normalised, false, double(INT32_MIN),
                           double(INT32_MAX)))
      return false;
    // The halves are rejoined high word first: a high half of 0x3FF00000 with a low half of 0
    // gives 1.0.
    channels_.Channel(row).Gain = std::bit_cast<double>(uint64_t(uint32_t(high)) << 32 | uint32_t(low));
    if (Redraw_Record) Redraw_Record();
  }
  // Name, Unit and an accepted Scale store the text as typed, not the check's normalised text.
  if (column == Osc_Channel_Col::Name || column == Osc_Channel_Col::Unit || column == Osc_Channel_Col::Scale)
    channels_.Set_Cell(row, column, text);
  editor_ = TOsc_Editor::None;
  return true;
}

void T_Osc_Channel_Grid::Commit_Combo(const QString& item) {
  editor_ = TOsc_Editor::None;
  if (channels_.Valid_Row(cell_.Row) && cell_.Column == Osc_Channel_Col::Y_Axis)
    channels_.Set_Cell(cell_.Row, Osc_Channel_Col::Y_Axis, item);
  // The zoom reset and Apply_Settings run even when the remembered cell was not a Y-axis cell.
  if (Reset_Zoom) Reset_Zoom();
  Apply_Settings();
}

void T_Osc_Channel_Grid::Colour_Chosen(std::optional<int32_t> colour) {
  if (colour && channels_.Valid_Row(cell_.Row)) {
    T_Osc_Channel& c = channels_.Channel(cell_.Row);
    c.Line_Color = c.Point_Color = c.Point_Border_Color = *colour;
  }
  // Apply_Settings also runs when the dialog is cancelled.
  Apply_Settings();
}

bool T_Osc_Channel_Grid::Popup(int row, int column, bool& moved) {
  moved = false;
  if (channels_.Count() == 0 || !channels_.Valid_Row(row)) return false;
  // A right click on another cell goes through Select_Cell as a plain move, which closes any
  // editor; it never runs a cell action.
  if (row != cell_.Row || column != cell_.Column) {
    Select_Cell(row, column);
    moved = true;
  }
  return true;
}

int T_Osc_Channel_Grid::Add_As_Trigger() const {
  // Returns 1 when there is no trigger list or no valid remembered row; otherwise it returns the
  // trigger list's Add result unchanged.
  if (!triggers_ || !channels_.Valid_Row(cell_.Row)) return 1;
  const T_Osc_Channel& c = channels_.Channel(cell_.Row);
  return triggers_->Add(c.Par_Array_Index, c.Par_Array_Axis);
}
