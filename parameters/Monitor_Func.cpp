/*
 * Keeps the two per-axis monitor lists and works out what the status displays show. T_Monitor_List
 * holds rows counted from 1, each a parameter with its three cell texts, plus a selection block
 * and a remembered cell. Every change to the rows calls On_Changed, while Refresh_Values rewrites
 * only the value cells and returns the rows it changed. The free functions pair list changes with
 * Link_Monitor_Lists_Changed on one static pair of lists. T_Axis_Error_Panel carries its look and
 * last error word from tick to tick, and Read_Fix_Monitor_Status decodes the fixed register values
 * of both axes.
 */
#include "Monitor_Func.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"

// ---- Monitor lists ----------------------------------------------------------------

T_Monitor_List::T_Monitor_List(T_Param_Table& table, int axis) : table_(table), axis_(axis == 1 ? 1 : 0) {}

// Row r is stored at rows_[r - 1].
int T_Monitor_List::Param(int row) const { return row >= 1 && row <= Count() ? rows_[row - 1].Param : -1; }

QString T_Monitor_List::Cell(int row, int column) const {
  if (row < 1 || row > Count() || column < 0 || column >= Monitor_Columns) return {};
  return rows_[row - 1].Cells[column];
}

std::vector<int> T_Monitor_List::Params() const {
  std::vector<int> p;
  for (const Row& r : rows_) p.push_back(r.Param);
  return p;
}

void T_Monitor_List::Select(int top, int bottom) {
  if (rows_.empty()) {
    sel_top_ = sel_bottom_ = 0;
    return;
  }
  if (top > bottom) std::swap(top, bottom);
  // After the swap both ends are clamped into 1 .. Count: Select(9, 3) on 5 rows selects 3 .. 5.
  sel_top_ = std::clamp(top, 1, Count());
  sel_bottom_ = std::clamp(bottom, 1, Count());
}

void T_Monitor_List::Remember(int row, int column) {
  row_ = row;
  column_ = column;
}

T_Monitor_List::Row T_Monitor_List::Make_Row(int param) const {
  Row r;
  r.Param = param;
  const T_Def_Param& p = table_.T_Pole_Param[param];
  // The group prefix is empty when Basic_Group lies outside the group table.
  const QString group = p.Basic_Group < table_.T_Pole_Basic_Skupin_Param.size()
                            ? table_.T_Pole_Basic_Skupin_Param[p.Basic_Group]
                            : QString();
  r.Cells[0] = group + QStringLiteral(": ") + p.Name;
  r.Cells[1] = Param_Value_Text(table_, param, axis_);
  r.Cells[2] = p.Unit_;
  return r;
}

void T_Monitor_List::Changed() {
  if (On_Changed) On_Changed();
}

bool T_Monitor_List::Insert(int param) {
  if (Full() || !table_.Valid_Row(param)) return false;
  // Goes just below the selection: with rows 2 .. 4 selected, the new row becomes row 5 and the
  // old row 5 moves down.
  const int at = rows_.empty() ? 1 : sel_bottom_ + 1;
  rows_.insert(rows_.begin() + (at - 1), Make_Row(param));
  sel_top_ = sel_bottom_ = at;
  row_ = at;
  Changed();
  return true;
}

void T_Monitor_List::Delete_Selected() {
  if (rows_.empty() || sel_top_ < 1) return;
  // Erases the 1-based block top .. bottom as the half-open range [top - 1, bottom): deleting 2 ..
  // 3 of 5 rows leaves 3.
  rows_.erase(rows_.begin() + (sel_top_ - 1), rows_.begin() + sel_bottom_);
  if (rows_.empty()) {
    sel_top_ = sel_bottom_ = 0;
    row_ = 0;
  } else {
    // The row that moved into the block's place (or the new last row).
    sel_top_ = sel_bottom_ = std::min(sel_top_, Count());
    row_ = sel_top_;
  }
  Changed();
}

void T_Monitor_List::Select_All() {
  if (rows_.empty()) return;
  sel_top_ = 1;
  sel_bottom_ = Count();
  row_ = Count();
  column_ = Monitor_Columns - 1;
}

void T_Monitor_List::Move_Up() {
  if (rows_.empty() || sel_top_ <= 1) return;
  // The row above the block goes below it.
  std::rotate(rows_.begin() + (sel_top_ - 2), rows_.begin() + (sel_top_ - 1), rows_.begin() + sel_bottom_);
  --sel_top_;
  --sel_bottom_;
  // The remembered row moves with the block but never below row 1.
  if (row_ > 1) --row_;
  Changed();
}

void T_Monitor_List::Move_Down() {
  if (rows_.empty() || sel_bottom_ >= Count() || sel_top_ < 1) return;
  // The row below the block goes above it.
  std::rotate(rows_.begin() + (sel_top_ - 1), rows_.begin() + sel_bottom_, rows_.begin() + sel_bottom_ + 1);
  ++sel_top_;
  ++sel_bottom_;
  if (row_ < Count()) ++row_;
  Changed();
}

void T_Monitor_List::Clear() {
  rows_.clear();
  sel_top_ = sel_bottom_ = 0;
  row_ = 0;
  Changed();
}

void T_Monitor_List::Set_Params(const std::vector<int>& params) {
  rows_.clear();
  for (int p : params) {
    // Stops at Monitor_Max_Rows; invalid parameters are skipped and take no slot.
    if (Full()) break;
    if (table_.Valid_Row(p)) rows_.push_back(Make_Row(p));
  }
  sel_top_ = sel_bottom_ = rows_.empty() ? 0 : 1;
  row_ = sel_top_;
  column_ = 0;
  Changed();
}

std::vector<int> T_Monitor_List::Refresh_Values() {
  std::vector<int> changed;
  // Does not call On_Changed; the caller repaints only the rows returned.
  for (int r = 1; r <= Count(); ++r) {
    QString text = Param_Value_Text(table_, rows_[r - 1].Param, axis_);
    if (text == rows_[r - 1].Cells[1]) continue;
    rows_[r - 1].Cells[1] = std::move(text);
    changed.push_back(r);
  }
  return changed;
}

T_Monitor_Lists& Monitor_Lists() {
  // Built on the first call on Param_Table() and kept for the rest of the program.
  static T_Monitor_Lists lists(Param_Table());
  return lists;
}

bool Add_Monitor_Param(T_Monitor_Lists& lists, int param, int axis) {
  T_Monitor_List& list = lists.List(axis);
  // Returns true on a full list so the caller stops; an invalid parameter returns false with no
  // rebuild.
  if (list.Full()) {
    Show_Message_Dialog(Lang_Text(3, 40), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return true;
  }
  if (list.Insert(param)) Link_Monitor_Lists_Changed();
  return false;
}

bool Add_Monitor_Param(int param, int axis) { return Add_Monitor_Param(Monitor_Lists(), param, axis); }

void Delete_Monitor_Params(T_Monitor_List& list) {
  // An empty list changes nothing, so no rebuild is triggered.
  if (list.Count() == 0) return;
  list.Delete_Selected();
  Link_Monitor_Lists_Changed();
}

void Clear_Monitor_Grids(T_Monitor_Lists& lists) {
  // Either list having rows empties both, with one rebuild.
  if (lists.A1.Count() == 0 && lists.A2.Count() == 0) return;
  lists.A1.Clear();
  lists.A2.Clear();
  Link_Monitor_Lists_Changed();
}

bool Monitor_Grid_Popup(T_Monitor_List& list, int row, int column, bool over_header, bool& bubble) {
  bubble = false;
  // Clicks outside the rows leave the remembered cell unchanged.
  if (list.Count() == 0 || over_header || row < 1 || row > list.Count()) return false;
  list.Remember(row, column);
  if (column == 1) return true;
  bubble = true;
  return false;
}

bool Add_Monitor_Param_To_Osc(const T_Monitor_List& list, int kind) {
  const int param = list.Param(list.Remembered_Row());
  if (param < 0) return false;
  const T_Param_Link& link = Param_Link();
  const T_Insert_Param& target = kind == Insert_Osc_Trigger ? link.Add_Osc_Trigger : link.Add_Osc_Channel;
  // The target is chosen before this check; any kind other than channel or trigger returns false.
  if (kind != Insert_Osc_Channel && kind != Insert_Osc_Trigger) return false;
  // An unbound target inserts nothing but still returns true.
  if (target) target(param, list.Axis());
  return true;
}

// ---- Status displays ----------------------------------------------------------

bool T_Axis_Error_Panel::Update(int32_t state_word, int32_t error_word) {
  bool changed = false;
  if (error_word == 0) {
    T_Panel_Look look;
    look.Font_Colour = Status_Colour::Black;
    // Bit 1 (0x2) is the hardware enable and bit 2 (0x4) the software enable.
    if ((state_word & 0x2) == 0) {
      look.Text = Lang_Text(10, 9);
      look.Colour = Status_Colour::No_HW_Enable;
      look.Tag = -1;
    } else if ((state_word & 0x4) == 0) {
      look.Text = Lang_Text(10, 8);
      look.Colour = Status_Colour::No_SW_Enable;
      look.Tag = -2;
    } else {
      look.Text = Lang_Text(10, 7);
      look.Colour = Status_Colour::Green;
      look.Tag = -3;
    }
    // Tags are compared so the panel is not repainted on every tick; coming out of an error the
    // tag always differs, so the picture is hidden.
    if (look.Tag != look_.Tag) {
      look_ = look;
      changed = true;
      if (picture_) picture_ = false;
    }
  } else if (error_word != last_error_) {
    // The lowest set bit picks the text: error word 0x0C gives bit 2, text (10, 12) and tag 12.
    const int bit = std::countr_zero(static_cast<uint32_t>(error_word));
    T_Panel_Look look;
    look.Text = Lang_Text(10, 10 + bit);
    look.Colour = Status_Colour::Fault_Red;
    look.Font_Colour = Status_Colour::Black;
    look.Tag = bit + 10;
    if (look.Tag != look_.Tag) {
      look_ = look;
      changed = true;
    }
    // Also reports a change when the picture was hidden, even if the tag is unchanged.
    if (!picture_) changed = true;
    picture_ = true;
  }
  // Stored on every call, so the same error word shows again after the word has been 0.
  last_error_ = error_word;
  return changed;
}

QString Monitor_Mode_Text(int32_t code) {
  switch (code) {
    case 1: case 2: case 3: case 6: case 7: case 9: case 10:
      // For example, code 6 gives "6: " plus Lang_Text(9, 166).
      return QString::number(code) + QStringLiteral(": ") + Lang_Text(9, 160 + code);
    default:
      return QString::number(code) + QStringLiteral(": ---");
  }
}

T_Fix_Monitor_Status Read_Fix_Monitor_Status(const T_Pole_Fix_Param& fix) {
  T_Fix_Monitor_Status s;
  for (int a = 0; a < 2; ++a) {
    // Each field's register for axis a sits a places after the field's Fix_Index.
    const int32_t state = fix.Get_Fix_Param_Value(Fix_Index::State_Word + a);
    s.State_Word[a] = state;
    s.SW_Enable[a] = (state & 0x4) != 0;
    s.No_Fault[a] = (state & 0x10) != 0;
    s.Error_Word[a] = fix.Get_Fix_Param_Value(Fix_Index::Error_Word + a);
    s.Mode[a] = fix.Get_Fix_Param_Value(Fix_Index::Operating_Mode + a);
    s.Current[a] = fix.Get_Fix_Param_Text(Fix_Index::Current + a);
    s.Speed[a] = fix.Get_Fix_Param_Text(Fix_Index::Speed + a);
    s.Revolutions[a] = fix.Get_Fix_Param_Text(Fix_Index::Position_Revolutions + a);
    s.Angle[a] = fix.Get_Fix_Param_Text(Fix_Index::Position_Angle + a);
    s.Position[a] =
        Int64_To_Str_Grouped(fix.Get_Fix_Param_Value64(Fix_Index::Position_Angle + a, Fix_Index::Position_Revolutions + a));
    const int32_t inputs = fix.Get_Fix_Param_Value(Fix_Index::Digital_Inputs + a);
    const int32_t outputs = fix.Get_Fix_Param_Value(Fix_Index::Digital_Outputs + a);
    for (int k = 0; k < 4; ++k) s.Digital_Inputs[a][k] = (inputs >> k) & 1;
    for (int k = 0; k < 3; ++k) s.Digital_Outputs[a][k] = (outputs >> k) & 1;
    // The raw value is in hundredths: 1234 shows as 12.34.
    s.Analog_Input[a] = Float_To_Str_Grouped(fix.Get_Fix_Param_Value(Fix_Index::Analog_Input_1 + a) / 100.0, 2);
  }
  // Only axis 0's state word gives the hardware enable.
  s.HW_Enable = (s.State_Word[0] & 0x2) != 0;
  return s;
}

namespace {

// The texts of a register type's extreme values: the 32-bit and 64-bit
// minimum and maximum, every bit set, and the largest float and double.
QStringList Extreme_Value_Texts(int type) {
  const int32_t float_max = int32_t(0xFF7FFFFFu);   // -FLT_MAX
  const int32_t double_max = int32_t(0xFFEFFFFFu);  // high half of -DBL_MAX
  // Each pair is a low and a high 32-bit word; the formatter reads them as the register's type, so
  // the list holds the widest text whatever that type is.
  const std::pair<int32_t, int32_t> values[] = {{INT32_MIN, 0}, {INT32_MAX, 0},  {-1, 0},      {0, INT32_MIN},
                                                {-1, INT32_MAX}, {-1, -1},       {float_max, 0}, {-1, double_max}};
  QStringList texts;
  for (const auto& [low, high] : values) texts << Value_To_Str_Grouped(low, high, type);
  return texts;
}

}  // namespace

T_Fix_Monitor_Widest Fix_Monitor_Widest_Texts() {
  const auto& defs = Fix_Param_Defs();
  T_Fix_Monitor_Widest w;
  w.Current = Extreme_Value_Texts(defs[Fix_Index::Current].Unit_Type);
  w.Speed = Extreme_Value_Texts(defs[Fix_Index::Speed].Unit_Type);
  w.Revolutions = Extreme_Value_Texts(defs[Fix_Index::Position_Revolutions].Unit_Type);
  w.Angle = Extreme_Value_Texts(defs[Fix_Index::Position_Angle].Unit_Type);
  w.Position = QStringList{Int64_To_Str_Grouped(INT64_MIN), Int64_To_Str_Grouped(INT64_MAX)};
  // The analogue input's widest texts come from the raw 32-bit extremes divided by 100, as in
  // Read_Fix_Monitor_Status.
  w.Analog_Input = QStringList{Float_To_Str_Grouped(INT32_MIN / 100.0, 2), Float_To_Str_Grouped(INT32_MAX / 100.0, 2)};
  // INT32_MIN stands for any unnamed code, giving the "---" text with the longest number.
  for (int32_t code : {1, 2, 3, 6, 7, 9, 10, INT32_MIN}) w.Mode << Monitor_Mode_Text(code);
  return w;
}

T_Panel_Look Fault_Panel_Look(bool no_fault) {
  T_Panel_Look look;
  look.Colour = no_fault ? Status_Colour::Green : Status_Colour::Fault_Red;
  look.Text = no_fault ? Lang_Text(2, 88) : Lang_Text(2, 87);
  // The tags 1 and 2 tell the two looks apart; the font colour stays black.
  look.Tag = no_fault ? 1 : 2;
  return look;
}

T_Error_Bubble Axis_Error_Bubble(const T_Pole_Fix_Param& fix, int axis) {
  T_Error_Bubble b;
  b.Text = fix.Axis_Error_Text(axis);
  // Axis 1 reads the second error word and any other axis the first; a non-zero word picks the
  // error colours, while the text comes from the table either way.
  if (fix.Get_Fix_Param_Value(Fix_Index::Error_Word + (axis == 1 ? 1 : 0)) != 0) {
    b.Top_Colour = 14803455;
    b.Bottom_Colour = 16053503;
    b.Border_Colour = 255;
  } else {
    b.Top_Colour = 13828050;
    b.Bottom_Colour = 15925234;
    b.Border_Colour = 32768;
  }
  return b;
}
