// Editing in the oscilloscope's Y-axis grid.
#include "Grid_Osc_Axis_Func.h"

#include <climits>

#include "Konverzni_Funkce.h"
#include "Osc_Axis_Func.h"
#include "Osc_Record_Format.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"

// Turns clicks and editor commits in the Y-axis grid into changes on the shared axis list, using
// the remembered cell and open editor kept by T_Osc_Grid_State. A first click only remembers a
// cell. A second click either toggles a flag at once or opens an editor whose result later arrives
// through Commit_Edit or Commit_Combo, against that same remembered cell. Every stored change ends
// in Changed, which calls the Apply_Settings hook when it is set.
T_Osc_Axis_Grid::T_Osc_Axis_Grid(T_Osc_Axis_List& axes) : axes_(axes) {}

QString T_Osc_Axis_Grid::Cell(int k, int column) const { return axes_.Cell(k, column); }

void T_Osc_Axis_Grid::Changed() const {
  if (Apply_Settings) Apply_Settings();
}

TOsc_Grid_Action T_Osc_Axis_Grid::Select_Cell(int row, int column) {
  // Rows outside 1..Osc_Y_Axis_Count return before Second_Click, so a click on the caption row
  // leaves the remembered cell as it was.
  if (row < 1 || row > Osc_Y_Axis_Count) return TOsc_Grid_Action::None;
  if (!cell_.Second_Click(row, column)) {
    editor_ = TOsc_Editor::None;
    return TOsc_Grid_Action::Moved;
  }
  T_Osc_Y_Axis& a = axes_.Axis(row);
  switch (column) {
    case Osc_Axis_Col::Caption:
    case Osc_Axis_Col::Min:
    case Osc_Axis_Col::Max:
      editor_ = TOsc_Editor::Edit;
      return TOsc_Grid_Action::Open_Edit;
    case Osc_Axis_Col::Autorange: {
      QString error;
      // A refused toggle only shows its error, and the zoom reset and Changed still run.
      if (!axes_.Toggle_Fixed(row, &error)) Show_Message_Dialog(error, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
      if (Reset_Zoom) Reset_Zoom();
      Changed();
      return TOsc_Grid_Action::Repaint;
    }
    case Osc_Axis_Col::Type:
      editor_ = TOsc_Editor::Combo;
      return TOsc_Grid_Action::Open_Combo;
    case Osc_Axis_Col::Reverse:
      a.Reversed = !a.Reversed;
      Changed();
      return TOsc_Grid_Action::Repaint;
    case Osc_Axis_Col::Autohide:
      a.Autohide = !a.Autohide;
      Changed();
      return TOsc_Grid_Action::Repaint;
    default:
      return TOsc_Grid_Action::None;
  }
}

bool T_Osc_Axis_Grid::Commit_Edit(const QString& text) {
  const int k = cell_.Row;
  const int column = cell_.Column;
  // A commit without an open edit box, or with a stale row, just closes the editor and reports
  // success so the box is dismissed.
  if (editor_ != TOsc_Editor::Edit || k < 1 || k > Osc_Y_Axis_Count) {
    editor_ = TOsc_Editor::None;
    return true;
  }
  T_Osc_Y_Axis& a = axes_.Axis(k);
  if (column == Osc_Axis_Col::Min || column == Osc_Axis_Col::Max) {
    int32_t low = 0, high = 0;
    QString normalised;
    // A refused Min or Max returns false before anything is stored, and editor_ stays Edit so the
    // box stays open.
    if (!Check_Value_Range(text, Unit_Type_Code::Double, low, high, normalised, false, double(INT32_MIN),
                           double(INT32_MAX)))
      return false;
    (column == Osc_Axis_Col::Min ? a.Min_Text : a.Max_Text) = text;
    // Both ends fixed, from the two cells (the other one holds a checked
    // number or the start-up text; a file's text that is none keeps its end).
    a.Auto_Range = false;
    // Each end is parsed from its own cell; a text that does not convert is caught, and that end
    // keeps its previous Start or Stop.
    for (auto [cell, end] : {std::pair{&a.Min_Text, &a.Start}, std::pair{&a.Max_Text, &a.Stop}}) {
      try {
        *end = Str_To_Float_No_Spaces(*cell);
      } catch (const EConvertError&) {
      }
    }
  } else if (column == Osc_Axis_Col::Caption) {
    // Kept as a saved record or layout gives it back.
    a.Caption = Osc_Y_Axis_Caption(text);
  }
  editor_ = TOsc_Editor::None;
  Changed();
  return true;
}

void T_Osc_Axis_Grid::Commit_Combo(int item) {
  editor_ = TOsc_Editor::None;
  const int k = cell_.Row;
  // The editor closes first; an item outside 0..2 or a cell other than Type is dropped, so the
  // cast only sees 0, 1 or 2.
  if (k < 1 || k > Osc_Y_Axis_Count || cell_.Column != Osc_Axis_Col::Type || item < 0 || item > 2) return;
  axes_.Axis(k).Scaling = static_cast<TOsc_Scaling>(item);
  Changed();
}
