// Editing in the oscilloscope's trigger grid.
#include "Grid_Osc_Trigger_Func.h"

#include <bit>
#include <climits>
#include <cmath>

#include "Konverzni_Funkce.h"
#include "Osc_Trigger_Func.h"
#include "Param_Func.h"
#include "Param_Temperature_Func.h"
#include "Prevodni_Funkce.h"
#include "Snimace.h"

namespace {

// Turns clicks and editor commits in the trigger grid into changes on the trigger list, using the
// remembered cell and open editor kept by T_Osc_Grid_State. A second click opens the edit box or
// the edge list. Commit_Edit then routes a level text to Commit_Level, which checks it by the
// parameter's unit type and sensor, and a pre-trigger text to Commit_Pretrigger. As_Double
// rebuilds the double that the range check returns as two 32-bit halves.
double As_Double(int32_t low, int32_t high) { return std::bit_cast<double>(uint64_t(uint32_t(high)) << 32 | uint32_t(low)); }

// A sensor code with a characteristic: temperatures convert to ohms.
bool Convertible_Sensor(int code) {
  // Only these five sensor codes convert degrees to resistance; any other code falls to the ohms
  // branch of Commit_Level.
  switch (code) {
    case Sensor_Code::Termokontakt:
    case Sensor_Code::PTC111_K13:
    case Sensor_Code::KTY83_110:
    case Sensor_Code::KTY84_130:
    case Sensor_Code::PT1000:
      return true;
    default:
      return false;
  }
}

}  // namespace

T_Osc_Trigger_Grid::T_Osc_Trigger_Grid(T_Osc_Trigger_List& triggers) : triggers_(triggers) {}

bool T_Osc_Trigger_Grid::Row_Present(int row) const {
  if (!triggers_.Valid_Row(row)) return false;
  const T_Osc_Trigger& t = triggers_.Trigger(row);
  return Param_Has_Value(triggers_.Params(), t.Par_Array_Index, t.Par_Array_Axis);
}

TOsc_Grid_Action T_Osc_Trigger_Grid::Select_Cell(int row, int column) {
  if (triggers_.Count() == 0) return TOsc_Grid_Action::None;
  if (!cell_.Second_Click(row, column)) {
    editor_ = TOsc_Editor::None;
    return TOsc_Grid_Action::Moved;
  }
  // The Axis column and absent parameters drop out only after the cell is remembered, so such rows
  // can still be selected.
  if (column == Osc_Trigger_Col::Axis || !Row_Present(row)) return TOsc_Grid_Action::None;
  switch (column) {
    case Osc_Trigger_Col::Enable:
      triggers_.Toggle_Enable(row);
      return TOsc_Grid_Action::Repaint;
    case Osc_Trigger_Col::Name:
    case Osc_Trigger_Col::Unit:
    case Osc_Trigger_Col::Level:
    case Osc_Trigger_Col::Pretrigger:
      editor_ = TOsc_Editor::Edit;
      return TOsc_Grid_Action::Open_Edit;
    case Osc_Trigger_Col::Edge:
      editor_ = TOsc_Editor::Combo;
      return TOsc_Grid_Action::Open_Combo;
    default:
      return TOsc_Grid_Action::None;
  }
}

bool T_Osc_Trigger_Grid::Commit_Level(int row, const QString& text) {
  const T_Osc_Trigger& t = triggers_.Trigger(row);
  const T_Param_Table& params = triggers_.Params();
  // A trigger whose parameter index is not a valid table row refuses the level, so Commit_Edit
  // returns false and the box stays open.
  if (!params.Valid_Row(t.Par_Array_Index)) return false;
  const int type = params.T_Pole_Param[t.Par_Array_Index].Unit_Type;
  int32_t low = 0, high = 0;
  QString normalised;
  if (type == Unit_Type_Code::Temperature) {
    bool determined = false;
    // When the sensor type cannot be determined, or it has no characteristic, the text is read as
    // ohms in the branch below.
    const int sensor = Get_Sensor_Type(params, t.Par_Array_Index, t.Par_Array_Axis, determined);
    if (determined && Convertible_Sensor(sensor)) {
      // Degrees Celsius, kept as the sensor's resistance.
      if (!Check_Value_Range(text, type, low, high, normalised, false, Temperature_Below_Range,
                             Temperature_Above_Range))
        return false;
      // The level stored is the resistance for this temperature, while the cell shows the degrees
      // with one decimal.
      const double celsius = As_Double(low, high);
      triggers_.Set_Level(row, Temperature_To_Resistance(params, celsius, t.Par_Array_Index, t.Par_Array_Axis),
                          Float_To_Str_Grouped(celsius, 1));
      return true;
    }
    // No characteristic: the number is the resistance in ohms.
    if (!Check_Value_Range(text, type, low, high, normalised, false, 0, double(INT32_MAX))) return false;
    // A lower bound of 0 refuses negative ohms, and the value is rounded to the nearest whole ohm:
    // 1234.6 stores 1235.
    const int32_t ohms = static_cast<int32_t>(std::lround(As_Double(low, high)));
    triggers_.Set_Level(row, ohms, Ohm_Text(ohms));
    return true;
  }
  if (!Check_Value_Range(text, type, low, high, normalised, false, double(INT32_MIN), double(INT32_MAX)))
    return false;
  // The raw register value: a float's bit pattern, a double's integer part
  // (inside the 32-bit range: checked), a two-register integer's low word
  // (the whole value, being inside the 32-bit range).
  const int32_t raw = type == Unit_Type_Code::Double ? static_cast<int32_t>(std::trunc(As_Double(low, high))) : low;
  // The cell shows the check's normalised text, not the typed one.
  triggers_.Set_Level(row, raw, normalised);
  return true;
}

bool T_Osc_Trigger_Grid::Commit_Pretrigger(int row, const QString& text) {
  int32_t low = 0, high = 0;
  QString normalised;
  // A whole number 0..99 checked as Int32 fits in low: "50" stores 50 in the record and the
  // normalised text in the cell.
  if (!Check_Value_Range(text, Unit_Type_Code::Int32, low, high, normalised, false, 0, 99)) return false;
  triggers_.Set_Cell(row, Osc_Trigger_Col::Pretrigger, normalised);
  triggers_.Trigger(row).Pretrigger = low;
  return true;
}

bool T_Osc_Trigger_Grid::Commit_Edit(const QString& text) {
  const int row = cell_.Row;
  // A commit on a Name or Unit cell stores nothing and only closes the editor.
  if (editor_ == TOsc_Editor::Edit && triggers_.Valid_Row(row)) {
    // Each refusal returns before editor_ is cleared, so the edit box stays open.
    if (cell_.Column == Osc_Trigger_Col::Level && !Commit_Level(row, text)) return false;
    if (cell_.Column == Osc_Trigger_Col::Pretrigger && !Commit_Pretrigger(row, text)) return false;
  }
  editor_ = TOsc_Editor::None;
  return true;
}

void T_Osc_Trigger_Grid::Commit_Combo(const QString& item) {
  editor_ = TOsc_Editor::None;
  // Only an Edge cell on a valid row takes the item's text; the editor closes in every case.
  if (triggers_.Valid_Row(cell_.Row) && cell_.Column == Osc_Trigger_Col::Edge)
    triggers_.Set_Cell(cell_.Row, Osc_Trigger_Col::Edge, item);
}
