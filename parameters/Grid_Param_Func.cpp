/*
 * Works out the parameter grid's cell editing, its information bubble and its column fit, with no
 * widgets. T_Grid_Param_Edit keeps the remembered cell and, while an editor is open, its parameter
 * and axis. Select_Cell opens an editor only when the remembered cell is selected a second time.
 * Commit_Edit, Commit_Combo and both cancels act only while their own editor is open. An edit is
 * checked, written through the link and stored into the table only after the link accepts it.
 * Popup and Add_Selected_Param share the same remembered cell.
 */
#include "Grid_Param_Func.h"

#include <bit>
#include <cmath>

#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Konverzni_Funkce.h"
#include "Param_ComboBox_Func.h"
#include "Param_Temperature_Func.h"
#include "Prevodni_Funkce.h"

int Param_Edit_Axis(const T_Param_Table& table, int param, int column) {
  // Column 2 of a parameter that is not common gives axis 1; column 1, and any column of a common
  // parameter, give axis 0.
  return column == 2 && !Is_Common_Param(table, param) ? 1 : 0;
}

bool Param_Cell_Editable(const T_Param_Table& table, int32_t map_entry, int column) {
  // Negative map entries and entries at or above Param_Caption_Row are not parameter rows, so they
  // never edit.
  if (map_entry < 0 || map_entry >= Param_Caption_Row || !table.Valid_Row(map_entry)) return false;
  if (column != 1 && column != 2) return false;
  const int axis = Param_Edit_Axis(table, map_entry, column);
  const T_Def_Param& p = table.T_Pole_Param[map_entry];
  // Device_RO_Type must be zero, so the limits do not mark the parameter read-only.
  return table.Param_Has_Value(map_entry, axis) && p.RW_Type == 1 && !p.Device_RO_Type;
}

T_Grid_Param_Edit::T_Grid_Param_Edit(T_Param_Table& table, const T_Pole_Indexu_Param& map,
                                     const T_Param_Link& link, const TGlobal_Parameters& settings)
    : table_(table), map_(map), link_(link), settings_(settings) {}

void T_Grid_Param_Edit::Set_Remembered(int row, int column) {
  row_ = row;
  column_ = column;
}

int T_Grid_Param_Edit::Param_Of_Row(int row) const {
  // Returns -1 for a row outside the map and for a caption or invalid entry.
  if (row < 0 || row >= static_cast<int>(map_.size())) return -1;
  const int32_t e = map_[row];
  return e >= 0 && e < Param_Caption_Row && table_.Valid_Row(e) ? e : -1;
}

T_Grid_Cell_Action T_Grid_Param_Edit::Select_Cell(int row, int column, bool ctrl) {
  T_Grid_Cell_Action a;
  if (map_.empty() || row < 0 || row >= static_cast<int>(map_.size())) return a;
  // A first selection of a cell only remembers it and closes any editor; the editor opens when the
  // same cell is selected again, for example by the click after a key move.
  if (row != row_ || column != column_) {
    row_ = row;
    column_ = column;
    editor_ = TGrid_Editor::None;
    a.Moved = true;
    return a;
  }
  // The editor closes even when the cell turns out not to be editable, so no stale editor stays
  // recorded.
  editor_ = TGrid_Editor::None;
  if (!Param_Cell_Editable(table_, map_[row], column)) return a;
  param_ = map_[row];
  axis_ = Param_Edit_Axis(table_, param_, column);
  // Holding ctrl forces the edit box on a value-list parameter, so its raw number can be typed.
  const bool list = table_.T_Pole_Param[param_].Unit_Type == Unit_Type_Code::Enum && !ctrl;
  editor_ = list ? TGrid_Editor::Combo : TGrid_Editor::Edit;
  a.Open = editor_;
  return a;
}

T_ComboBox_Fill T_Grid_Param_Edit::Combo_Fill() const {
  if (!table_.Valid_Row(param_)) return {};
  return Fill_ComboBox_From_List(table_, table_.T_Pole_Param[param_].Index_Do_Pom_Pole, table_.Value(param_, axis_));
}

T_Grid_Commit T_Grid_Param_Edit::Written(const QString& text) const {
  T_Grid_Commit c;
  c.Result = T_Grid_Commit::Written;
  // Maps the axis back to its cell, so a common parameter (axis 0) writes into column 1.
  c.Column = axis_ == 1 ? 2 : 1;
  c.Text = text;
  return c;
}

T_Grid_Commit T_Grid_Param_Edit::Commit_Edit(const QString& text) {
  T_Grid_Commit refused;
  if (editor_ != TGrid_Editor::Edit || !table_.Valid_Row(param_)) return refused;
  const T_Def_Param& p = table_.T_Pole_Param[param_];
  const int type = p.Unit_Type;
  double minimum = 0;
  double maximum = 0;
  if (type == Unit_Type_Code::Temperature)
    Temperature_Range(table_, param_, axis_, minimum, maximum);
  else
    table_.Get_Param_Range(param_, minimum, maximum);
  // 64-bit integers compare exactly against their 64-bit limits.
  T_Limits_64 exact;
  // The exact limits are passed only when the table has 64-bit limits for the parameter; otherwise
  // nullptr is passed.
  const bool has_exact = table_.Get_Param_Range_64(param_, exact);
  int32_t low = 0;
  int32_t high = 0;
  QString normalised;
  if (!Check_Value_Range(text, type, low, high, normalised, true, minimum, maximum, has_exact ? &exact : nullptr))
    return refused;
  if (type == Unit_Type_Code::Temperature) {
    // For a temperature the checked value comes back as a double split across two words: for
    // example, high 0x40590000 and low 0 rebuild 100.0.
    const double typed = std::bit_cast<double>((uint64_t(uint32_t(high)) << 32) | uint32_t(low));
    bool known = false;
    Get_Sensor_Type(table_, param_, axis_, known);
    // With a known sensor the typed number is in degrees and is sent as a resistance; without one
    // it is taken as ohms.
    if (known) {
      normalised = Float_To_Str_Grouped(typed, 1);
      low = Temperature_To_Resistance(table_, typed, param_, axis_);
    } else {
      normalised = Ohm_Text(static_cast<int32_t>(std::lround(typed)));
      low = static_cast<int32_t>(typed);
    }
    // A temperature is sent as one 32-bit word, so the high half is cleared.
    high = 0;
  } else if (type == Unit_Type_Code::Enum) {
    // A number typed for a value list shows as the list shows it.
    normalised = Get_ComboBox_List_Text(table_, p.Index_Do_Pom_Pole, low);
  }
  const bool two_rows = Is_64Bit_Type(type);
  // From here on a failure reports Refused, since the text itself was accepted.
  refused.Result = T_Grid_Commit::Refused;
  // The table is changed only after the link accepts the write, so a refused write leaves the old
  // value shown.
  if (two_rows ? !Link_Write_64(link_, param_, axis_, low, high) : !Link_Write(link_, param_, axis_, low)) return refused;
  if (two_rows)
    table_.Store_Value_Pair(param_, axis_, low, high);
  else
    table_.Store_Value(param_, axis_, low);
  T_Grid_Commit c = Written(normalised);
  // In fast input mode editor_ stays Edit, so the next Enter commits again without reopening.
  c.Keep_Open = settings_.Fast_Input_Mode;
  if (!c.Keep_Open) editor_ = TGrid_Editor::None;
  return c;
}

void T_Grid_Param_Edit::Cancel_Edit() {
  // Esc re-reads the drive's value only if the edit box was open; the editor is closed in every
  // case.
  const bool was_open = editor_ == TGrid_Editor::Edit;
  editor_ = TGrid_Editor::None;
  if (!was_open || !table_.Valid_Row(param_)) return;
  if (Is_64Bit_Type(table_.T_Pole_Param[param_].Unit_Type))
    Link_Read_64(link_, param_, axis_);
  else
    Link_Read(link_, param_, axis_);
}

T_Grid_Commit T_Grid_Param_Edit::Commit_Combo(int position) {
  T_Grid_Commit c;
  const bool was_open = editor_ == TGrid_Editor::Combo;
  editor_ = TGrid_Editor::None;
  // The combo is marked closed before any return, so every outcome leaves it closed.
  if (!was_open || !table_.Valid_Row(param_)) return c;
  const int list = table_.T_Pole_Param[param_].Index_Do_Pom_Pole;
  int32_t value = 0;
  if (!Get_ComboBox_List_Value(table_, list, position, value)) {
    c.Result = T_Grid_Commit::No_Entry;
    return c;
  }
  if (!Link_Write(link_, param_, axis_, value)) {
    c.Result = T_Grid_Commit::Refused;
    return c;
  }
  table_.Store_Value(param_, axis_, value);
  // The cell shows the list's own text for the value written.
  return Written(Get_ComboBox_List_Text(table_, list, value));
}

void T_Grid_Param_Edit::Cancel_Combo() {
  const bool was_open = editor_ == TGrid_Editor::Combo;
  editor_ = TGrid_Editor::None;
  if (was_open && table_.Valid_Row(param_)) Link_Read(link_, param_, axis_);
}

TGrid_Popup T_Grid_Param_Edit::Popup(int row, int column, bool over_header, int row_count, bool& moved) {
  moved = false;
  // Header clicks and rows outside the grid return None and leave the remembered cell as it was.
  if (row_count <= 0 || over_header || row < 0 || row >= row_count) return TGrid_Popup::None;
  if (row != row_ || column != column_) {
    moved = true;
    editor_ = TGrid_Editor::None;
  }
  row_ = row;
  column_ = column;
  // The remembered cell is updated even on a caption row, which gets no popup.
  if (Param_Of_Row(row) < 0) return TGrid_Popup::None;
  return column == 1 || column == 2 ? TGrid_Popup::Menu : TGrid_Popup::Bubble;
}

bool T_Grid_Param_Edit::Add_Selected_Param(int kind, const T_Insert_Param& monitor) const {
  const int param = Param_Of_Row(row_);
  if (param < 0) return false;
  // Column 1, or a common parameter, gives axis 0; any other remembered column gives axis 1.
  const int axis = column_ != 1 && !Is_Common_Param(table_, param) ? 1 : 0;
  const T_Insert_Param* target = kind == Insert_Monitor       ? &monitor
                                 : kind == Insert_Osc_Channel ? &link_.Add_Osc_Channel
                                 : kind == Insert_Osc_Trigger ? &link_.Add_Osc_Trigger
                                                              : nullptr;
  // An unknown kind or an unbound target inserts nothing, yet still returns true.
  if (target && *target) (*target)(param, axis);
  return true;
}

// ---- Information bubble ----------------------------------------------------

QStringList Wrap_Text(const QString& text, int width) {
  QStringList lines;
  QString rest = text;
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (rest.size() > width) {
    int cut = -1;
    // Searches back from index width, one past a full line, so a blank there yields a line of
    // exactly width characters: with width 5, "abcde fg" gives "abcde" and "fg".
    for (int i = width; i > 0; --i)
      if (blank(rest[i])) {
        cut = i;
        break;
      }
    if (cut < 0) {
      // A word longer than the width: up to the next blank.
      cut = width;
      while (cut < rest.size() && !blank(rest[cut])) ++cut;
      // No blank follows the long word, so the remainder is kept whole as the last line.
      if (cut >= rest.size()) break;
    }
    lines << rest.left(cut);
    // Only the one blank at the cut is dropped; a further blank starts the next line.
    rest = rest.mid(cut + 1);
  }
  lines << rest;
  return lines;
}

std::vector<std::pair<QString, QString>> Param_Info_Lines(const T_Param_Table& table, int param, bool online) {
  std::vector<std::pair<QString, QString>> lines;
  if (!table.Valid_Row(param)) return lines;
  const T_Def_Param& p = table.T_Pole_Param[param];
  const QString tab = QStringLiteral("\t");
  const QString colon = QStringLiteral(":");
  lines.emplace_back(Lang_Text(6, 10) + colon, tab + p.Name);
  lines.emplace_back(Lang_Text(6, 13) + colon, tab + p.Unit_);
  // Range_Min and Range_Max are shown only while online; offline the range is "-".
  const QString range = online ? Int_To_Str_Grouped(p.Range_Min) + QStringLiteral(" .. ") + Int_To_Str_Grouped(p.Range_Max)
                               : QStringLiteral("-");
  lines.emplace_back(Lang_Text(6, 110) + colon, tab + range);
  const QStringList description = Wrap_Text(p.Description, 100);
  for (int i = 0; i < description.size(); ++i)
    lines.emplace_back(i == 0 ? Lang_Text(6, 14) + colon : QString(), tab + description[i]);
  return lines;
}

// ---- Column fit --------------------------------------------------------------

std::vector<T_Fit_Text> Param_Column_Fit_Texts(const T_Param_Table& table, const T_Param_Grid_Rows& rows,
                                              const QString& header, int column) {
  std::vector<T_Fit_Text> texts;
  // Out-of-range columns and column 4 give no texts.
  if (column < 0 || column >= Param_Grid_Columns || column == 4 || rows.Map.empty()) return texts;
  texts.push_back({header, true});
  const bool value_column = column == 1 || column == 2;
  // Bounded by both the map and the texts, so a shorter Text never gets indexed past its end.
  for (size_t r = 0; r < rows.Map.size() && r < rows.Text.size(); ++r) {
    const int32_t e = rows.Map[r];
    if (e < 0 || e >= Param_Caption_Row) continue;
    // A common parameter's one value stands in column 1 and is drawn across both.
    if (Is_Common_Param(table, e)) {
      if (column == 1) continue;
      if (column == 2) {
        texts.push_back({rows.Text[r][1], true});
        continue;
      }
    }
    // Texts are bold only in the two value columns.
    texts.push_back({rows.Text[r][column], value_column});
  }
  return texts;
}

// For example, a widest of 15 gives 30, 20 gives 30, and 50 gives 60.
int Fit_Column_Width(int widest) { return widest < 20 ? 30 : widest + 10; }
