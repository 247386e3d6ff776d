/*
 * Implements the grid logic without widgets: reading value states and texts from the parameter
 * table, filtering parameters by the chosen groups, building grid rows with their row map, then
 * updating their value texts, and the state rules of the two group check lists. Fill_Param_Rows
 * produces the Map/Text pair that Refresh_Param_Grid_Values and Show_Written_Param_Values later
 * update in place, each returning the indices of rows whose text changed. T_Group_Panel_Lists
 * holds ticks, highlights and last-clicked items; Param_Filter_From_Lists turns two panels into
 * the filter the next fill uses. The overloads without a table forward to Param_Table().
 */
#include "Param_Func.h"

#include <algorithm>

#include "Param_ComboBox_Func.h"
#include "Param_Temperature_Func.h"
#include "Prevodni_Funkce.h"

// ---- Queries ------------------------------------------------------------------

bool Param_Has_Value(const T_Param_Table& table, int row, int axis) { return table.Param_Has_Value(row, axis); }

bool Param_Value_Valid(const T_Param_Table& table, int row, int axis) { return table.Param_Value_Valid(row, axis); }

// The order matters: a missing value gives "-" before validity is asked, and an invalid value
// gives the axis's incorrect text before any formatting, so no number is formatted from an
// unusable value.
QString Param_Value_Text(T_Param_Table& table, int row, int axis) {
  if (!table.Param_Has_Value(row, axis)) return QStringLiteral("-");
  if (!table.Param_Value_Valid(row, axis)) return table.Incorrect_Text(row, axis);
  const T_Def_Param& p = table.T_Pole_Param[row];
  const int type = p.Unit_Type;
  if (Is_64Bit_Type(type)) {
    int32_t low = 0;
    int32_t high = 0;
    table.Value_Pair(row, axis, low, high);
    // Two-register types format both halves read by Value_Pair; the plain case below passes 0 as
    // the high half.
    return Value_To_Str_Grouped(low, high, type);
  }
  if (type == Unit_Type_Code::Enum) return Get_ComboBox_List_Text(table, p.Index_Do_Pom_Pole, table.Value(row, axis));
  if (type == Unit_Type_Code::Temperature) return Temperature_Value_Text(table, row, axis);
  return Value_To_Str_Grouped(table.Value(row, axis), 0, type);
}

bool Param_Value_Is_Number(const T_Param_Table& table, int row, int axis) {
  // Valid_Row is checked first because the switch indexes T_Pole_Param[row].
  if (!table.Valid_Row(row) || !table.Param_Has_Value(row, axis) || !table.Param_Value_Valid(row, axis)) return false;
  namespace T = Unit_Type_Code;
  switch (table.T_Pole_Param[row].Unit_Type) {
    case T::Int32:
    case T::Hex32:
    case T::Bin32:
    case T::UInt32:
    case T::Float:
    case T::Int64:
    case T::Hex64:
    case T::Bin64:
    case T::UInt64:
    case T::Double:
      return true;
    default:
      return false;
  }
}

bool Is_Common_Param(const T_Param_Table& table, int row) {
  return table.Valid_Row(row) && table.T_Pole_Param[row].Combine != 0;
}

bool Param_Axis_Selected(const T_Param_Table& table, int row, int axis, bool common, bool first_axis,
                         bool second_axis) {
  if (!table.Valid_Row(row)) return false;
  if (Is_Common_Param(table, row)) return common;
  return axis == 0 ? first_axis : second_axis;
}

bool Find_Param_By_Address(const T_Param_Table& table, int group, int item, int type, int& row, int& axis) {
  row = -1;
  axis = -1;
  for (int r = 0; r < table.Count(); ++r) {
    const T_Def_Param& p = table.T_Pole_Param[r];
    // Second rows are skipped so a lookup never lands on the high half of a two-register value.
    if (Is_Second_Row_Type(p.Unit_Type)) continue;
    if (type != Any_Param_Type && p.Unit_Type != type) continue;
    // Both axes of a row are tried before the next row, so an earlier row matching on its second
    // axis wins over a later row matching on its first: row 3 with axis-1 address (2,5) and row 7
    // with axis-0 address (2,5) give row 3, axis 1.
    for (int a = 0; a < 2; ++a) {
      if (p.Axis_Param[a].Adr_Group == group && p.Axis_Param[a].Adr_Item == item) {
        row = r;
        axis = a;
        return true;
      }
    }
  }
  return false;
}

bool Param_Has_Value(int row, int axis) { return Param_Has_Value(Param_Table(), row, axis); }
bool Param_Value_Valid(int row, int axis) { return Param_Value_Valid(Param_Table(), row, axis); }
QString Param_Value_Text(int row, int axis) { return Param_Value_Text(Param_Table(), row, axis); }
bool Is_Common_Param(int row) { return Is_Common_Param(Param_Table(), row); }
bool Param_Axis_Selected(int row, int axis, bool common, bool first_axis, bool second_axis) {
  return Param_Axis_Selected(Param_Table(), row, axis, common, first_axis, second_axis);
}
bool Find_Param_By_Address(int group, int item, int type, int& row, int& axis) {
  return Find_Param_By_Address(Param_Table(), group, item, type, row, axis);
}

// ---- How a value cell looks ------------------------------------------------

TParam_Cell_Look Param_Cell_Look(const T_Param_Table& table, int row, int axis) {
  // A common parameter keeps its state on its first axis, so either column reads axis 0.
  if (Is_Common_Param(table, row)) axis = 0;
  if (!table.Param_Has_Value(row, axis)) return TParam_Cell_Look::No_Value;
  if (!table.Param_Value_Valid(row, axis)) return TParam_Cell_Look::Invalid;
  const T_Def_Param& p = table.T_Pole_Param[row];
  // Writable only when RW_Type is exactly 1 and Device_RO_Type is false; any other RW_Type looks
  // read-only.
  return p.RW_Type != 1 || p.Device_RO_Type ? TParam_Cell_Look::Read_Only : TParam_Cell_Look::Writable;
}

// ---- Group filter ---------------------------------------------------------------

bool Param_Listed_By_Filter(const T_Param_Table& table, int row, const T_Param_Filter& filter) {
  if (!table.Valid_Row(row)) return false;
  // Both axes are checked even for a common parameter; invalid on either lists the row whatever
  // its groups.
  if (filter.Incorrect && (!table.Param_Value_Valid(row, 0) || !table.Param_Value_Valid(row, 1))) return true;
  const T_Def_Param& p = table.T_Pole_Param[row];
  // Group numbers outside the filter arrays are not indexed; they simply never match.
  if (p.Basic_Group < filter.Basic.size() && filter.Basic[p.Basic_Group]) return true;
  // The count is clamped into the array's size, so a count of 9 with 4 slots reads 4 entries and a
  // negative count reads none.
  const int users = std::clamp(p.Num_User_Group, 0, static_cast<int>(p.User_Group.size()));
  for (int i = 0; i < users; ++i) {
    const uint8_t g = p.User_Group[i];
    if (g < filter.User.size() && filter.User[g]) return true;
  }
  return false;
}

// ---- Rows of the grid -------------------------------------------------------------

T_Param_Grid_Rows Fill_Param_Rows(T_Param_Table& table, const T_Param_Filter& filter) {
  T_Param_Grid_Rows rows;
  int previous_group = -1;
  for (int r = 0; r < table.Count(); ++r) {
    if (!Param_Listed_By_Filter(table, r, filter)) continue;
    const T_Def_Param& p = table.T_Pole_Param[r];
    // A caption is added whenever the basic group differs from the previous listed parameter's, so
    // a group interrupted in table order gets a caption each time it resumes. It comes before the
    // second-row check, so a second row that starts a group still yields a caption.
    if (p.Basic_Group != previous_group) {
      // Group 3 is stored as 0x10003; the update functions skip any entry at or above
      // Param_Caption_Row.
      rows.Map.push_back(Param_Caption_Row + p.Basic_Group);
      T_Param_Row_Texts caption;
      caption[0] = table.T_Pole_Basic_Skupin_Param.value(p.Basic_Group);
      rows.Text.push_back(caption);
      previous_group = p.Basic_Group;
    }
    if (Is_Second_Row_Type(p.Unit_Type)) continue;
    rows.Map.push_back(r);
    rows.Text.push_back({p.Name, Param_Value_Text(table, r, 0), Param_Value_Text(table, r, 1), p.Unit_,
                         p.Description});
  }
  return rows;
}

std::vector<int> Refresh_Param_Grid_Values(T_Param_Table& table, T_Param_Grid_Rows& rows) {
  std::vector<int> changed;
  // The smaller of the two sizes keeps a Map and Text of unequal length from being read past their
  // ends.
  const int n = static_cast<int>(std::min(rows.Map.size(), rows.Text.size()));
  for (int i = 0; i < n; ++i) {
    const int32_t r = rows.Map[i];
    if (r >= Param_Caption_Row || !table.Valid_Row(r) || table.T_Pole_Param[r].Monitoring_Type != 1) continue;
    QString a0 = Param_Value_Text(table, r, 0);
    QString a1 = Param_Value_Text(table, r, 1);
    T_Param_Row_Texts& t = rows.Text[i];
    // Unchanged texts are not reported, so the result holds only rows whose text really differs.
    if (t[1] == a0 && t[2] == a1) continue;
    t[1] = std::move(a0);
    t[2] = std::move(a1);
    changed.push_back(i);
  }
  return changed;
}

std::vector<int> Show_Written_Param_Values(T_Param_Table& table, T_Param_Grid_Rows& rows,
                                           const std::vector<int>& params, bool axis_1_present,
                                           bool axis_2_present) {
  std::vector<int> changed;
  const int n = static_cast<int>(std::min(rows.Map.size(), rows.Text.size()));
  for (int i = 0; i < n; ++i) {
    const int32_t r = rows.Map[i];
    if (r >= Param_Caption_Row || !table.Valid_Row(r) || std::find(params.begin(), params.end(), r) == params.end())
      continue;
    T_Param_Row_Texts& t = rows.Text[i];
    bool any = false;
    for (int axis = 0; axis < 2; ++axis) {
      // A missing axis keeps its column's old text.
      if (!(axis == 0 ? axis_1_present : axis_2_present)) continue;
      QString text = Param_Value_Text(table, r, axis);
      if (t[1 + axis] == text) continue;
      t[1 + axis] = std::move(text);
      any = true;
    }
    if (any) changed.push_back(i);
  }
  return changed;
}

// ---- Group check lists --------------------------------------------------------------

T_Group_Panel_Lists::T_Group_Panel_Lists(int all_groups_item, int incorrect_item)
    : all_groups_item_(std::max(all_groups_item, 0)), incorrect_item_(incorrect_item) {
  // Sized to hold both items: (0, 1) gives two entries, (0, -1) one; a negative all_groups_item
  // was already raised to 0.
  lists_[All_List].Ticked.assign(std::max(all_groups_item_, incorrect_item_) + 1, false);
}

bool T_Group_Panel_Lists::Ticked(TList list, int index) const {
  return Valid(list, index) && lists_[list].Ticked[index];
}

bool T_Group_Panel_Lists::Chosen(TList list, int index) const {
  return Valid(list, index) && (lists_[list].Ticked[index] || lists_[list].Highlight == index);
}

bool T_Group_Panel_Lists::Group_Chosen(int group) const {
  return Chosen(All_List, all_groups_item_) || Chosen(Group_List, group);
}

void T_Group_Panel_Lists::Fill_Groups(int count, bool highlight_first) {
  TState& groups = lists_[Group_List];
  groups.Ticked.assign(std::max(count, 0), false);
  groups.Highlight = -1;
  groups.Clicked = -1;
  // Only the first "All" item is unticked; an "Incorrect Parameters" tick at another index stays.
  lists_[All_List].Ticked[0] = false;
  if (highlight_first) Highlight(All_List, 0);
}

void T_Group_Panel_Lists::Highlight(TList list, int index) {
  if (!Valid(list, index)) return;
  lists_[list].Highlight = index;
  lists_[list].Clicked = index;
}

void T_Group_Panel_Lists::Enter(TList list) {
  focus_ = list;
  // Forgetting the other list's clicked item means the next click there highlights instead of
  // removing a highlight.
  TState& other = lists_[list == All_List ? Group_List : All_List];
  other.Highlight = -1;
  other.Clicked = -1;
}

void T_Group_Panel_Lists::Click(TList list, int index) {
  if (!Valid(list, index)) return;
  TState& s = lists_[list];
  // Clicking item 2 highlights it and remembers 2; clicking 2 again removes the highlight; further
  // clicks on 2 keep it removed, since Clicked stays 2, until another item is clicked.
  s.Highlight = index == s.Clicked ? -1 : index;
  s.Clicked = index;
}

void T_Group_Panel_Lists::Click_Check(TList list, int index, bool ticked) {
  if (!Valid(list, index)) return;
  lists_[list].Ticked[index] = ticked;
  std::vector<bool>& groups = lists_[Group_List].Ticked;
  if (list == All_List) {
    // Any tick or untick in the "All" list, even on "Incorrect Parameters", resets every group box
    // to the "All groups" box's state.
    std::fill(groups.begin(), groups.end(), static_cast<bool>(lists_[All_List].Ticked[all_groups_item_]));
  } else {
    // Ticking the last unticked group ticks "All groups"; unticking any group unticks it.
    lists_[All_List].Ticked[all_groups_item_] = std::all_of(groups.begin(), groups.end(), [](bool b) { return b; });
  }
}

void T_Group_Panel_Lists::Panel_Click() {
  // Clicked items are kept, so after a header click a click on the last-clicked item leaves it
  // unhighlighted.
  lists_[All_List].Highlight = -1;
  lists_[Group_List].Highlight = -1;
}

T_Param_Filter Param_Filter_From_Lists(const T_Group_Panel_Lists& basic, const T_Group_Panel_Lists& user) {
  T_Param_Filter f;
  f.Incorrect = basic.Incorrect_Chosen();
  // Indices past a panel's group count are chosen only through "All groups", since Chosen rejects
  // them.
  for (int g = 0; g < Max_Basic_Groups; ++g) f.Basic[g] = basic.Group_Chosen(g);
  for (int g = 0; g < Max_User_Groups; ++g) f.User[g] = user.Group_Chosen(g);
  return f;
}
