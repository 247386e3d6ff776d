// Clicks in the oscilloscope's cursor grid.
#include "Grid_Osc_Cross_Func.h"

#include "Osc_Cross_Func.h"

// Maps clicks in the cursor grid onto the two cursors of T_Osc_Cross, using the remembered cell
// kept by T_Osc_Grid_State. A first click selects a cell. A second click toggles a cursor flag or
// opens the Y-axis list, and Commit_Combo then stores the chosen axis for the remembered cursor.
T_Osc_Cross_Grid::T_Osc_Cross_Grid(T_Osc_Cross& cross) : cross_(cross) {}

TOsc_Grid_Action T_Osc_Cross_Grid::Select_Cell(int row, int column) {
  if (row < 1 || row > 2) return TOsc_Grid_Action::None;
  if (!cell_.Second_Click(row, column)) {
    editor_ = TOsc_Editor::None;
    return TOsc_Grid_Action::Moved;
  }
  switch (column) {
    case Osc_Cross_Col::Visible:
      cross_.Toggle_Visible(row);
      return TOsc_Grid_Action::Repaint;
    case Osc_Cross_Col::Caption:
      cross_.Toggle_Caption(row);
      return TOsc_Grid_Action::Repaint;
    case Osc_Cross_Col::Snap:
      cross_.Toggle_Snap(row);
      return TOsc_Grid_Action::Repaint;
    case Osc_Cross_Col::Y_Axis:
      // The list opens only for a cursor that does not snap; otherwise the editor is cleared and
      // the result looks like a move.
      if (!cross_.Cursor(row).Snap) {
        editor_ = TOsc_Editor::Combo;
        return TOsc_Grid_Action::Open_Combo;
      }
      // A snapping cursor has no list: as a move onto the cell.
      editor_ = TOsc_Editor::None;
      return TOsc_Grid_Action::Moved;
    case Osc_Cross_Col::No:
      return TOsc_Grid_Action::None;
    default:
      editor_ = TOsc_Editor::None;
      return TOsc_Grid_Action::Moved;
  }
}

void T_Osc_Cross_Grid::Commit_Combo(int item) {
  editor_ = TOsc_Editor::None;
  if (cell_.Row < 1 || cell_.Row > 2 || cell_.Column != Osc_Cross_Col::Y_Axis) return;
  // List items count from 0 and axes from 1: item 0 sets axis 1.
  cross_.Set_Y_Axis(cell_.Row, item + 1);
}
