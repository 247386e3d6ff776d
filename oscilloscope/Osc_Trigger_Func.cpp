// The oscilloscope's trigger list.
#include "Osc_Trigger_Func.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Param_Func.h"
#include "Param_Temperature_Func.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"

// One entry for each trigger column, in the order of Osc_Trigger_Col; the trailing names give the
// column each entry belongs to.
const std::array<T_Osc_Column, Osc_Trigger_Col::Count> Osc_Trigger_Columns = {{
    {7, 60, 60},   // Enable
    {7, 61, 20},   // A
    {7, 62, 250},  // Name
    {7, 63, 70},   // Unit
    {7, 64, 80},   // Edge
    {7, 65, 80},   // Value
    {7, 66, 90},   // Pretrigger[%]
}};

// The edge names in the order Edge_Index counts them: the first maps to 1, the second to 2.
std::array<QString, 2> Osc_Edge_Name_Texts() { return {Lang_Text(7, 80), Lang_Text(7, 81)}; }

// The trigger list is not tied to the record, so Confirmed is always true and the base class never
// calls Update_Time_Base for it.
T_Osc_Trigger_List::T_Osc_Trigger_List(T_Param_Table& params) : T_Osc_Row_List(false), params_(&params) {}

void T_Osc_Trigger_List::Init() {
  // Empties the rows and sets selection and current row to 0 before the edge names are reloaded,
  // so no row keeps an edge text from before.
  Clear_Rows();
  edge_names_ = Osc_Edge_Name_Texts();
  Rows_Changed();
}

// Typing into the Level cell drops a held raw level, so Osc_Trigger_Raw_Level parses the cell's
// text again.
void T_Osc_Trigger_List::Set_Cell(int row, int column, const QString& text) {
  Row_At(row).Cells.at(column) = text;
  if (column == Osc_Trigger_Col::Level) Trigger(row).Level_Held = false;
}

void T_Osc_Trigger_List::Set_Level(int row, int32_t raw, const QString& text) {
  // Set_Cell clears Level_Held, so the raw level and its flag have to be set after it, not before.
  Set_Cell(row, Osc_Trigger_Col::Level, text);
  Trigger(row).Level = raw;
  Trigger(row).Level_Held = true;
}

// Returns 0 when a row was added, and 1 when the list is full (after the error message) or the
// parameter is not valid; the new row goes below the selection and becomes the selection and the
// current row.
int T_Osc_Trigger_List::Add(int param_index, int axis) {
  if (Count() >= Osc_Max_Triggers) {
    Show_Message_Dialog(Lang_Text(7, 70), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return 1;
  }
  const T_Param_Table& t = *params_;
  if (!Osc_Row_Param_Valid(t, param_index, axis)) return 1;
  Row row;
  // The Axis cell shows the axis counted from 1, while Par_Array_Axis keeps it from 0.
  row.Cells[Osc_Trigger_Col::Axis] = QString::number(axis + 1);
  row.Cells[Osc_Trigger_Col::Name] = Osc_Row_Param_Name(t, param_index);
  row.Cells[Osc_Trigger_Col::Unit] = t.T_Pole_Param[param_index].Unit_;
  row.Cells[Osc_Trigger_Col::Edge] = edge_names_[0];
  row.Cells[Osc_Trigger_Col::Level] = QStringLiteral("0");
  row.Cells[Osc_Trigger_Col::Pretrigger] = QStringLiteral("0");
  row.Trigger.Par_Array_Index = param_index;
  row.Trigger.Par_Array_Axis = axis;
  Insert_Below_Selection(std::move(row));
  return 0;
}

void T_Osc_Trigger_List::Toggle_Enable(int row) {
  if (!Valid_Row(row)) return;
  // At most one trigger is enabled: the row is flipped and every other row is disabled. With row 2
  // enabled, Toggle_Enable(3) leaves only row 3 enabled, and Toggle_Enable(2) would leave none.
  for (int r = 1; r <= Count(); ++r) Trigger(r).Enable = r == row ? !Trigger(r).Enable : false;
}

int T_Osc_Trigger_List::Enabled_Row() const {
  for (int r = 1; r <= Count(); ++r)
    if (Trigger(r).Enable) return r;
  return 0;
}

bool T_Osc_Trigger_List::Param_Missing() const {
  // Only enabled rows count; a disabled row whose parameter has no value is not missing.
  return std::any_of(Rows().begin(), Rows().end(), [&](const Row& r) {
    return r.Trigger.Enable && !Param_Has_Value(*params_, r.Trigger.Par_Array_Index, r.Trigger.Par_Array_Axis);
  });
}

int T_Osc_Trigger_List::Edge_Index(const QString& text) const {
  for (int k = 0; k < 2; ++k)
    if (edge_names_[k] == text) return k + 1;
  return 3;
}

// ---- Level and pre-trigger ---------------------------------------------------------

bool Osc_Trigger_Raw_Level(const T_Osc_Trigger_List& list, int row, int32_t& raw) {
  // raw stays 0 on every false return.
  raw = 0;
  if (!list.Valid_Row(row)) return false;
  const T_Osc_Trigger& t = list.Trigger(row);
  if (t.Level_Held) {
    raw = t.Level;
    return true;
  }
  const T_Param_Table& params = list.Params();
  if (!params.Valid_Row(t.Par_Array_Index)) return false;
  const int type = params.T_Pole_Param[t.Par_Array_Index].Unit_Type;
  const QString text = list.Cell(row, Osc_Trigger_Col::Level);
  int32_t low = 0, high = 0;
  QString normalised;
  if (type == Unit_Type_Code::Temperature) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QString ohm_end = QStringLiteral("Ohm)");
    // "(1500 Ohm)" compacts to "(1500Ohm)", size 9, and mid(1, 9 - 1 - 4) gives "1500", read as a
    // 32-bit integer.
    if (compact.startsWith(QLatin1Char('(')) && compact.endsWith(ohm_end)) {
      // A resistance as the trigger editor shows it for a sensor without conversion.
      if (!Check_Value_Range(compact.mid(1, compact.size() - 1 - ohm_end.size()), Unit_Type_Code::Int32, low, high,
                             normalised, false, double(INT32_MIN), double(INT32_MAX)))
        return false;
      raw = low;
      return true;
    }
    if (!Check_Value_Range(text, type, low, high, normalised, false, -273.1, 999.9)) return false;
    // The check hands back the bits of a double as its low and high 32-bit halves; they are joined
    // back into the Celsius value.
    const double celsius = std::bit_cast<double>(uint64_t(uint32_t(high)) << 32 | uint32_t(low));
    raw = Temperature_To_Resistance(params, celsius, t.Par_Array_Index, t.Par_Array_Axis);
    return true;
  }
  if (!Check_Value_Range(text, type, low, high, normalised, false, double(INT32_MIN), double(INT32_MAX))) return false;
  if (type == Unit_Type_Code::Double) {
    const double v = std::bit_cast<double>(uint64_t(uint32_t(high)) << 32 | uint32_t(low));
    // Truncates toward zero: 12.7 gives 12 and -12.7 gives -12.
    raw = static_cast<int32_t>(std::trunc(v));  // inside the 32-bit range: the check passed
    return true;
  }
  raw = low;
  return true;
}

bool Osc_Trigger_Pretrigger_Percent(const T_Osc_Trigger_List& list, int row, int32_t& percent) {
  percent = 0;
  if (!list.Valid_Row(row)) return false;
  int32_t high = 0;
  QString normalised;
  // Only 0..99 percent passes.
  return Check_Value_Range(list.Cell(row, Osc_Trigger_Col::Pretrigger), Unit_Type_Code::Int32, percent, high,
                           normalised, false, 0, 99);
}

int64_t Osc_Pretrigger_Samples(int64_t percent, int64_t samples_per_channel) {
  // Rounds percent × samples / 100 to the nearest whole sample, with halves going to the even
  // neighbour, the same for both signs: 25 % of 10 gives 250 → 2, and 35 % of 10 gives 350 → 4.
  const int64_t product = percent * samples_per_channel;
  const int64_t magnitude = product < 0 ? -product : product;
  int64_t q = magnitude / 100;
  const int64_t r = magnitude % 100;
  if (r > 50 || (r == 50 && (q & 1) != 0)) ++q;
  return product < 0 ? -q : q;
}

// ---- The program's list ----------------------------------------------------------

T_Osc_Trigger_List& Osc_Triggers() {
  // Built on the first call from the program's parameter table and kept until the program ends;
  // the wrappers below all act on this one list.
  static T_Osc_Trigger_List list(Param_Table());
  return list;
}

int Add_Osc_Trigger(int param_index, int axis, bool) { return Osc_Triggers().Add(param_index, axis); }
bool Osc_Trigger_Param_Missing() { return Osc_Triggers().Param_Missing(); }
int Osc_Trigger_Edge_Index(const QString& text) { return Osc_Triggers().Edge_Index(text); }
