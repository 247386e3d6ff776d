// The oscilloscope's channel list.
#include "Osc_Channel_Func.h"

#include <algorithm>
#include <utility>

#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"

// Keeps the channel rows on top of the generic row list and enforces the 16-sample-word budget
// wherever a row becomes recorded. Add decides Enable from Recorded_Words plus the new row's
// words. Can_Enable first leaves out the row's own words, and both Set_Enable and Toggle_Enable go
// through Can_Enable. Word counts come from the parameter table through Row_Words, so the table
// that params_ points to must outlive its use. Y-axis cells hold translated names, which
// Axis_Name_Index maps back to 1..4 against the names loaded at Init. Each entry below is a
// caption (group 7, item) and a width, in Osc_Channel_Col order.
const std::array<T_Osc_Column, Osc_Channel_Col::Count> Osc_Channel_Columns = {{
    {7, 30, 60},  // Enable
    {7, 31, 20},  // A
    {7, 32, 250}, // Name
    {7, 33, 70},  // Unit
    {7, 34, 75},  // Scale
    {7, 35, 70},  // Visible
    {7, 36, 47},  // Color
    {7, 37, 68},  // Y Axis
    {7, 38, 78},  // Line Style
}};

int Osc_Type_Words(int unit_type) { return Is_64Bit_Type(unit_type) ? 2 : 1; }

std::array<QString, 4> Osc_Axis_Name_Texts() {
  return {Lang_Text(7, 50), Lang_Text(7, 51), Lang_Text(7, 52), Lang_Text(7, 53)};
}

bool Osc_Row_Param_Valid(const T_Param_Table& t, int param_index, int axis) {
  // The parameter entry is looked up only after Valid_Row passes, and axis 2 or a negative axis is
  // refused.
  return t.Valid_Row(param_index) && axis >= 0 && axis <= 1 && !Is_Second_Row_Type(t.T_Pole_Param[param_index].Unit_Type);
}

QString Osc_Row_Param_Name(const T_Param_Table& t, int param_index) {
  const T_Def_Param& p = t.T_Pole_Param[param_index];
  // A group index past the group table gives an empty group, so the cell reads ": " followed by
  // the name.
  const QString group = p.Basic_Group < t.T_Pole_Basic_Skupin_Param.size() ? t.T_Pole_Basic_Skupin_Param[p.Basic_Group]
                                                                          : QString();
  return group + QStringLiteral(": ") + p.Name;
}

T_Osc_Channel_List::T_Osc_Channel_List(T_Param_Table& params) : T_Osc_Row_List(true), params_(&params) {}

void T_Osc_Channel_List::Init() {
  Clear_Rows();
  axis_names_ = Osc_Axis_Name_Texts();
  Rows_Changed();
}

int T_Osc_Channel_List::Add(int param_index, int axis, bool update_time_base) {
  // A No to the data-loss question refuses the insert with 1.
  if (!Confirmed()) return 1;
  if (Count() >= Osc_Max_Channels) {
    Show_Message_Dialog(Lang_Text(7, 40), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return 1;
  }
  const T_Param_Table& t = *params_;
  if (!Osc_Row_Param_Valid(t, param_index, axis)) return 1;
  // The colour is chosen before inserting, so it skips only colours that existing rows use as
  // their line colour.
  const int32_t colour = Free_Palette_Color();
  const T_Def_Param& p = t.T_Pole_Param[param_index];

  Row row;
  // The axis cell shows 1 or 2 for axis 0 or 1.
  row.Cells[Osc_Channel_Col::Axis] = QString::number(axis + 1);
  row.Cells[Osc_Channel_Col::Name] = Osc_Row_Param_Name(t, param_index);
  row.Cells[Osc_Channel_Col::Unit] = p.Unit_;
  row.Cells[Osc_Channel_Col::Scale] = QStringLiteral("1.0");
  // Every new row starts on Y axis 1, stored by its name.
  row.Cells[Osc_Channel_Col::Y_Axis] = axis_names_[0];
  T_Osc_Channel& c = row.Channel;
  c.Par_Array_Index = param_index;
  c.Par_Array_Axis = axis;
  const bool has_value = Param_Has_Value(t, param_index, axis);
  // Recording needs both a value and room: with 15 words recorded, a two-word parameter is added
  // unrecorded, yet visible if it has a value.
  c.Enable = has_value && Recorded_Words() + Osc_Type_Words(p.Unit_Type) <= Osc_Max_Sample_Words;
  c.Visible = has_value;
  c.Line_Color = c.Point_Color = c.Point_Border_Color = colour;

  Insert_Below_Selection(std::move(row));
  if (update_time_base) Update_Time_Base();
  return 0;
}

int T_Osc_Channel_List::Count_Recorded() const {
  return static_cast<int>(std::count_if(Rows().begin(), Rows().end(), [](const Row& r) { return r.Channel.Enable; }));
}

int T_Osc_Channel_List::Row_Words(int row) const {
  const T_Param_Table& t = *params_;
  const int index = Channel(row).Par_Array_Index;
  // A row whose parameter index is no longer valid counts as one word.
  return t.Valid_Row(index) ? Osc_Type_Words(t.T_Pole_Param[index].Unit_Type) : 1;
}

int T_Osc_Channel_List::Recorded_Words() const {
  int words = 0;
  for (int r = 1; r <= Count(); ++r)
    if (Channel(r).Enable) words += Row_Words(r);
  return words;
}

bool T_Osc_Channel_List::Can_Enable(int row) const {
  if (!Valid_Row(row)) return false;
  const T_Osc_Channel& c = Channel(row);
  if (!Param_Has_Value(*params_, c.Par_Array_Index, c.Par_Array_Axis)) return false;
  // A recorded row's own words are left out first so they are not counted twice: 16 words
  // including this row's 2 gives 14 + 2 <= 16, which is allowed.
  const int others = Recorded_Words() - (c.Enable ? Row_Words(row) : 0);
  return others + Row_Words(row) <= Osc_Max_Sample_Words;
}

bool T_Osc_Channel_List::Set_Enable(int row, bool enable) {
  if (!Valid_Row(row)) return false;
  // Switching recording off is never refused for an existing row.
  if (enable && !Can_Enable(row)) return false;
  Channel(row).Enable = enable;
  return true;
}

bool T_Osc_Channel_List::Toggle_Enable(int row) {
  if (!Valid_Row(row) || !Confirmed()) return false;
  T_Osc_Channel& c = Channel(row);
  bool changed = true;
  if (c.Enable) {
    c.Enable = false;
  } else if (Can_Enable(row)) {
    c.Enable = true;
  } else {
    Show_Message_Dialog(Lang_Text(7, 41), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    changed = false;
  }
  // The time base and the settings hook run even when enabling was refused.
  Update_Time_Base();
  if (Hooks.Apply_Settings) Hooks.Apply_Settings();
  return changed;
}

bool T_Osc_Channel_List::Param_Missing() const {
  return std::any_of(Rows().begin(), Rows().end(), [&](const Row& r) {
    return r.Channel.Enable && !Param_Has_Value(*params_, r.Channel.Par_Array_Index, r.Channel.Par_Array_Axis);
  });
}

int32_t T_Osc_Channel_List::Free_Palette_Color() const {
  for (int32_t colour : Osc_Palette)
    if (std::none_of(Rows().begin(), Rows().end(), [&](const Row& r) { return r.Channel.Line_Color == colour; }))
      return colour;
  return Osc_Palette_Exhausted;
}

int T_Osc_Channel_List::Axis_Name_Index(const QString& text) const {
  for (int k = 0; k < 4; ++k)
    if (axis_names_[k] == text) return k + 1;
  // 5 marks an unknown name; Apply_Visibility ignores it and Row_Y_Axis maps it to 1.
  return 5;
}

int T_Osc_Channel_List::Row_Y_Axis(int row) const {
  const int k = Axis_Name_Index(Cell(row, Osc_Channel_Col::Y_Axis));
  return k <= 4 ? k : 1;
}

// ---- The program's list ----------------------------------------------------------

T_Osc_Channel_List& Osc_Channels() {
  // Bound to the program's parameter table on first use; Set_Param_Table can rebind it later.
  static T_Osc_Channel_List list(Param_Table());
  return list;
}

int Add_Osc_Channel(int param_index, int axis, bool update_time_base) {
  return Osc_Channels().Add(param_index, axis, update_time_base);
}
int Count_Recorded_Osc_Channels() { return Osc_Channels().Count_Recorded(); }
bool Can_Record_More_Osc_Channels() { return Osc_Channels().Can_Record_More(); }
bool Osc_Channel_Param_Missing() { return Osc_Channels().Param_Missing(); }
int32_t Free_Osc_Palette_Color() { return Osc_Channels().Free_Palette_Color(); }
int Osc_Axis_Name_Index(const QString& text) { return Osc_Channels().Axis_Name_Index(text); }
