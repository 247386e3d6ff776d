/*
 * Implements the parameter table's operations on its rows: limits read as numbers of each value
 * type, type extremes stored as offline limits, the read-only-by-limits rule, per-axis value
 * access and the temperature-conversion references. A two-register value spans a row and the next
 * one: the helpers join the low word of one row with the high word of the next into 64 bits. The
 * loader's limits and their reverse are read as special words meaning the whole range and an empty
 * range. Per-axis access goes through State_Axis, so axis 1 of a common parameter uses the first
 * axis's state; pairs and texts are read and written under the table's lock.
 * Parse_Temperature_Conversion fills each conversion entry while loading, and
 * Resolve_Sensor_Type_Params must run once all rows are in the table, since it maps register
 * addresses to row numbers.
 */
#include "Def_Params.h"

#include <bit>
#include <cfloat>

#include "Konverzni_Funkce.h"

namespace {

// Added below each minimum and above each maximum, so a value equal to a limit still compares as
// inside after the conversion to double.
constexpr double Tolerance = 1e-9;

// Casting low through uint32_t first keeps it from sign-extending over the high word: low -1 and
// high 0 give 0x00000000FFFFFFFF (4294967295), not all ones.
uint64_t Join_U64(int32_t low, int32_t high) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
}

// Reinterprets the register bits as an IEEE single, e.g. 0x3F800000 gives 1.0; no numeric
// conversion takes place.
float Bits_To_Float(int32_t bits) { return std::bit_cast<float>(bits); }

double Bits_To_Double(int32_t low, int32_t high) { return std::bit_cast<double>(Join_U64(low, high)); }

// The four raw limit words of a two-register row (this row and the next one).
struct T_Limit_Words {
  // min_low and max_low come from the row itself, min_high and max_high from the next row.
  int32_t min_low, min_high, max_low, max_high;
  // Both rows still hold the limits they were defined with.
  bool Initial() const {
    return min_low == Initial_Range_Min && min_high == Initial_Range_Min && max_low == Initial_Range_Max &&
           max_high == Initial_Range_Max;
  }
  // Both rows hold the reversed initial limits: an empty range.
  bool Empty() const {
    return min_low == Initial_Range_Max && min_high == Initial_Range_Max && max_low == Initial_Range_Min &&
           max_high == Initial_Range_Min;
  }
};

// Reads an integer text (decimal, or hexadecimal with "$" or "0x") of 32 bits.
bool Parse_Int(const QString& text, int32_t& value) {
  // The text may be decimal or hexadecimal; on failure the value is reset to 0, so a caller never
  // keeps a partly read number.
  if (Try_Hex_Str_To_Int(text, value)) return true;
  value = 0;
  return false;
}

}  // namespace

void T_Param_Table::Free_Param_Definitions() {
  // Only the tables are emptied; the lock and the table object stay, so the same table can be
  // loaded again.
  T_Pole_User_Skupin_Param.clear();
  T_Pole_Basic_Skupin_Param.clear();
  T_Pole_ComboBoxu.clear();
  T_Pole_Konverzi_Teplot.clear();
  T_Pole_Param.clear();
}

// A linear search through the name list; the loader keeps its own hashes for speed and uses these
// only for single lookups.
int T_Param_Table::Find_Basic_Group(const QString& name) const { return T_Pole_Basic_Skupin_Param.indexOf(name); }

int T_Param_Table::Find_User_Group(const QString& name) const { return T_Pole_User_Skupin_Param.indexOf(name); }

void T_Param_Table::Append_Second_Row(int row) {
  if (!Valid_Row(row)) return;
  // The row is copied by value before push_back, so a reallocation of the vector cannot invalidate
  // what is being copied.
  T_Def_Param second = T_Pole_Param[row];
  // uint8_t arithmetic wraps, so item 255 becomes item 0 of the same group; the group is not
  // advanced.
  for (T_Param_Axis& a : second.Axis_Param) a.Adr_Item = static_cast<uint8_t>(a.Adr_Item + 1);  // 255 -> 0
  second.Unit_Type = second.Unit_Type == Unit_Type_Code::Double ? Unit_Type_Code::Second_Row_Double
                                                                 : Unit_Type_Code::Second_Row;
  T_Pole_Param.push_back(std::move(second));
}

namespace {

// On the last row there is no next row, so both high words stay 0.
T_Limit_Words Limit_Words(const std::vector<T_Def_Param>& rows, int row) {
  const T_Def_Param& p = rows[row];
  T_Limit_Words w{p.Range_Min, 0, p.Range_Max, 0};
  if (row + 1 < static_cast<int>(rows.size())) {
    w.min_high = rows[row + 1].Range_Min;
    w.max_high = rows[row + 1].Range_Max;
  }
  return w;
}

}  // namespace

bool T_Param_Table::Get_Param_Range(int row, double& minimum, double& maximum) const {
  minimum = 0;
  maximum = 0;
  // An invalid row leaves both outputs at 0, so a caller ignoring the result gets an empty range,
  // not stale limits.
  if (!Valid_Row(row)) return false;
  const T_Def_Param& p = T_Pole_Param[row];
  const int32_t mn = p.Range_Min;
  const int32_t mx = p.Range_Max;
  switch (p.Unit_Type) {
    case Unit_Type_Code::Int32:
    case Unit_Type_Code::Enum:
    case Unit_Type_Code::Temperature:
      minimum = static_cast<double>(mn) - Tolerance;
      maximum = static_cast<double>(mx) + Tolerance;
      break;
    case Unit_Type_Code::Hex32:
    case Unit_Type_Code::Bin32:
    case Unit_Type_Code::UInt32:
      // The limits are read unsigned, so 0xFFFFFFFF is 4294967295, not -1. A zero minimum stays
      // exactly 0 instead of -1e-9.
      minimum = mn == 0 ? 0.0 : static_cast<double>(static_cast<uint32_t>(mn)) - Tolerance;
      maximum = static_cast<double>(static_cast<uint32_t>(mx)) + Tolerance;
      break;
    case Unit_Type_Code::Char4:
    case Unit_Type_Code::IPv4:
    case Unit_Type_Code::MAC:
      // These types get the whole signed 32-bit range without tolerance; their stored limits are
      // not consulted.
      minimum = -2147483648.0;
      maximum = 2147483647.0;
      break;
    case Unit_Type_Code::Float:
      // The limit words hold float bits, not integers: a Range_Max of 0x42C80000 gives 100.0
      // before the tolerance is added.
      minimum = static_cast<double>(Bits_To_Float(mn)) - Tolerance;
      maximum = static_cast<double>(Bits_To_Float(mx)) + Tolerance;
      break;
    case Unit_Type_Code::Int64: {
      const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
      // The loader's words joined would be 0x8000000080000000 and 0x7FFFFFFF7FFFFFFF, not the
      // int64 extremes, so they are caught here and mean the whole range.
      if (w.Initial()) {
        minimum = -9223372036854775808.0;
        maximum = 9223372036854775808.0;
      } else if (w.Empty()) {
        minimum = 9223372036854775808.0;
        maximum = -9223372036854775808.0;
      } else {
        minimum = static_cast<double>(static_cast<int64_t>(Join_U64(w.min_low, w.min_high))) - Tolerance;
        maximum = static_cast<double>(static_cast<int64_t>(Join_U64(w.max_low, w.max_high))) + Tolerance;
      }
      break;
    }
    case Unit_Type_Code::Hex64:
    case Unit_Type_Code::Bin64:
    case Unit_Type_Code::UInt64: {
      const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
      if (w.Initial()) {
        minimum = 0.0;
        maximum = 18446744073709551615.0;
      } else if (w.Empty()) {
        minimum = 18446744073709551615.0;
        maximum = 0.0;
      } else {
        const uint64_t umin = Join_U64(w.min_low, w.min_high);
        // As with the 32-bit unsigned types, a zero minimum is kept at 0 rather than lowered by
        // the tolerance.
        minimum = umin == 0 ? 0.0 : static_cast<double>(umin) - Tolerance;
        maximum = static_cast<double>(Join_U64(w.max_low, w.max_high)) + Tolerance;
      }
      break;
    }
    case Unit_Type_Code::Double: {
      // No special words and no tolerance here: the joined limit words are used as double bits
      // directly.
      const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
      minimum = Bits_To_Double(w.min_low, w.min_high);
      maximum = Bits_To_Double(w.max_low, w.max_high);
      break;
    }
    // A second row holds the high half of its pair, and its own limits are not used here; it gets
    // a range that accepts any value.
    case Unit_Type_Code::Second_Row:
      minimum = -9223372036854775808.0;
      maximum = 9223372036854775808.0;
      break;
    case Unit_Type_Code::Second_Row_Double:
      minimum = -DBL_MAX;
      maximum = DBL_MAX;
      break;
    default:
      minimum = static_cast<double>(mn) - Tolerance;
      maximum = static_cast<double>(mx) + Tolerance;
      break;
  }
  return true;
}

bool T_Param_Table::Get_Param_Range_64(int row, T_Limits_64& limits) const {
  // The default T_Limits_64 is what a caller gets on every false return.
  limits = T_Limits_64();
  if (!Valid_Row(row)) return false;
  const int type = T_Pole_Param[row].Unit_Type;
  const bool is_signed = type == Unit_Type_Code::Int64;
  if (!is_signed && type != Unit_Type_Code::Hex64 && type != Unit_Type_Code::Bin64 && type != Unit_Type_Code::UInt64)
    return false;
  // The signed extremes are returned as their raw 64-bit patterns, e.g. INT64_MIN as
  // 0x8000000000000000, so callers must read them back as signed for type 7.
  const uint64_t lowest = is_signed ? uint64_t(INT64_MIN) : 0;
  const uint64_t highest = is_signed ? uint64_t(INT64_MAX) : UINT64_MAX;
  const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
  if (w.Initial()) {
    limits = {lowest, highest};
  } else if (w.Empty()) {
    // Reversed: the lowest value above the highest, so no value fits.
    limits = {highest, lowest};
  } else {
    limits = {Join_U64(w.min_low, w.min_high), Join_U64(w.max_low, w.max_high)};
  }
  return true;
}

namespace {

// The lowest and highest value of a type as raw limit words; the high words
// belong to the next row and only where `two_rows` is set. False for types
// without extremes (the second rows).
bool Type_Extremes(int unit_type, T_Limit_Words& w, bool& two_rows) {
  // All 32 bits set; read unsigned this is 4294967295.
  constexpr int32_t All_Ones = -1;  // 0xFFFFFFFF
  two_rows = false;
  switch (unit_type) {
    case Unit_Type_Code::Int32:
    case Unit_Type_Code::Char4:
    case Unit_Type_Code::IPv4:
    case Unit_Type_Code::Enum:
    case Unit_Type_Code::Temperature:
      // The 32-bit signed extremes are the loader's limits themselves, so these types leave
      // offline with their initial limits.
      w = {Initial_Range_Min, 0, Initial_Range_Max, 0};
      return true;
    case Unit_Type_Code::MAC:  // the loader's limits in both rows: no bound
      w = {Initial_Range_Min, Initial_Range_Min, Initial_Range_Max, Initial_Range_Max};
      two_rows = true;
      return true;
    case Unit_Type_Code::Hex32:
    case Unit_Type_Code::Bin32:
    case Unit_Type_Code::UInt32:
      w = {0, 0, All_Ones, 0};
      return true;
    case Unit_Type_Code::Float:  // the lowest and highest finite single
      // The bits of the most negative and the most positive finite float, so a comparison of
      // floats never meets an infinity or NaN.
      w = {static_cast<int32_t>(0xFF7FFFFFu), 0, 0x7F7FFFFF, 0};
      return true;
    case Unit_Type_Code::Int64:  // 0x8000000000000000 .. 0x7FFFFFFFFFFFFFFF
      // Low words 0 and all ones with high words 0x80000000 and 0x7FFFFFFF join to the int64
      // extremes, unlike the loader's words.
      w = {0, Initial_Range_Min, All_Ones, Initial_Range_Max};
      two_rows = true;
      return true;
    case Unit_Type_Code::Hex64:
    case Unit_Type_Code::Bin64:
    case Unit_Type_Code::UInt64:
      w = {0, 0, All_Ones, All_Ones};
      two_rows = true;
      return true;
    case Unit_Type_Code::Double:  // 0xFFEFFFFFFFFFFFFF .. 0x7FEFFFFFFFFFFFFF, the finite doubles
      w = {All_Ones, static_cast<int32_t>(0xFFEFFFFFu), All_Ones, 0x7FEFFFFF};
      two_rows = true;
      return true;
    default:
      return false;
  }
}

// Stores the type's lowest (minimum) or highest value as the row's limit.
void Set_Limit_To_Type_Extreme(std::vector<T_Def_Param>& rows, int row, bool minimum) {
  T_Limit_Words w;
  bool two_rows = false;
  if (!Type_Extremes(rows[row].Unit_Type, w, two_rows)) return;
  // A pointer to member selects Range_Min or Range_Max, so one path writes either limit on both
  // rows.
  T_Shared<int32_t> T_Def_Param::*limit = minimum ? &T_Def_Param::Range_Min : &T_Def_Param::Range_Max;
  rows[row].*limit = minimum ? w.min_low : w.max_low;
  // High words go to the next row only for two-row types and only when that row exists;
  // one-register types leave the next row alone.
  if (two_rows && row + 1 < static_cast<int>(rows.size())) rows[row + 1].*limit = minimum ? w.min_high : w.max_high;
}

}  // namespace

void T_Param_Table::Set_Param_Min_To_Type_Min(int row) {
  if (Valid_Row(row)) Set_Limit_To_Type_Extreme(T_Pole_Param, row, true);
}

void T_Param_Table::Set_Param_Max_To_Type_Max(int row) {
  if (Valid_Row(row)) Set_Limit_To_Type_Extreme(T_Pole_Param, row, false);
}

void T_Param_Table::Set_Offline_Limits() {
  for (int r = 0; r < Count(); ++r) {
    T_Def_Param& p = T_Pole_Param[r];
    // Default is cleared on every row, second rows included, before those rows are skipped.
    p.Default = 0;
    if (Is_Second_Row_Type(p.Unit_Type)) continue;  // set with their first row
    Set_Param_Min_To_Type_Min(r);
    Set_Param_Max_To_Type_Max(r);
  }
  // A separate pass after all limits are written, because a two-register row's read-only flag
  // reads the next row's words and a second row's flag reads its first row's.
  for (int r = 0; r < Count(); ++r) T_Pole_Param[r].Device_RO_Type = Param_Range_Not_Set(r);
}

bool T_Param_Table::Param_Range_Not_Set(int row) const {
  if (!Valid_Row(row)) return false;
  const T_Def_Param& p = T_Pole_Param[row];
  const int32_t mn = p.Range_Min;
  const int32_t mx = p.Range_Max;
  switch (p.Unit_Type) {
    case Unit_Type_Code::Second_Row:
    case Unit_Type_Code::Second_Row_Double:
      // A second row is read-only exactly when its first row is.
      return row > 0 && Is_64Bit_Type(T_Pole_Param[row - 1].Unit_Type) ? Param_Range_Not_Set(row - 1) : false;
    case Unit_Type_Code::Char4:
    case Unit_Type_Code::IPv4:
      return false;
    case Unit_Type_Code::Hex32:
    case Unit_Type_Code::Bin32:
    case Unit_Type_Code::UInt32:
      // Compared unsigned: min 0 and max 0xFFFFFFFF give 0 > 4294967295, false, so writable;
      // signed it would read 0 > -1 and turn read-only.
      return static_cast<uint32_t>(mn) > static_cast<uint32_t>(mx);
    case Unit_Type_Code::Float:
      // Compared as floats, so the bit patterns of negative numbers do not reverse the order; a
      // NaN compares false and stays writable.
      return Bits_To_Float(mn) > Bits_To_Float(mx);
    // Two-register values: the whole 64-bit limits, read-only when the
    // minimum is at or above the maximum (equal limits included).
    case Unit_Type_Code::Int64: {
      const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
      if (w.Initial()) return false;
      if (w.Empty()) return true;
      return static_cast<int64_t>(Join_U64(w.min_low, w.min_high)) >=
             static_cast<int64_t>(Join_U64(w.max_low, w.max_high));
    }
    case Unit_Type_Code::Hex64:
    case Unit_Type_Code::Bin64:
    case Unit_Type_Code::UInt64:
    case Unit_Type_Code::MAC: {
      // The loader's limits read unsigned are 0x8000000080000000 and
      // 0x7FFFFFFF7FFFFFFF: they stand for the whole range, not an empty one.
      const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
      if (w.Initial()) return false;
      if (w.Empty()) return true;
      return Join_U64(w.min_low, w.min_high) >= Join_U64(w.max_low, w.max_high);
    }
    case Unit_Type_Code::Double: {  // a NaN limit sets no bound
      const T_Limit_Words w = Limit_Words(T_Pole_Param, row);
      // A NaN on either side makes >= false, so the row stays writable.
      return Bits_To_Double(w.min_low, w.min_high) >= Bits_To_Double(w.max_low, w.max_high);
    }
    default:  // 0, 12, 14 and any other one-register type: signed
      // Signed 32-bit comparison, so equal limits stay writable.
      return mn > mx;
  }
}

int T_Param_Table::State_Axis(int row, int axis) const {
  if (axis != 1) return 0;
  // For an invalid row the answer is 1 for axis 1, but every caller has already checked the row.
  return Valid_Row(row) && T_Pole_Param[row].Combine != 0 ? 0 : 1;
}

int32_t T_Param_Table::Value(int row, int axis) const {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return 0;
  // No lock: Value is an atomic field, so a single word is read whole; a two-register value needs
  // Value_Pair instead.
  return T_Pole_Param[row].Axis_Param[State_Axis(row, axis)].Value;
}

void T_Param_Table::Store_Value(int row, int axis, int32_t value) {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return;
  T_Pole_Param[row].Axis_Param[State_Axis(row, axis)].Value = value;
}

void T_Param_Table::Value_Pair(int row, int axis, int32_t& low, int32_t& high) const {
  low = 0;
  high = 0;
  if (!Valid_Row(row) || axis < 0 || axis > 1) return;
  const int a = State_Axis(row, axis);
  // The lock makes both halves come from the same store, since Store_Value_Pair holds it while
  // writing both.
  std::lock_guard<std::mutex> guard(lock_);
  low = T_Pole_Param[row].Axis_Param[a].Value;
  // On the last row there is no high half, which then stays 0.
  if (row + 1 < Count()) high = T_Pole_Param[row + 1].Axis_Param[a].Value;
}

void T_Param_Table::Store_Value_Pair(int row, int axis, int32_t low, int32_t high) {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return;
  const int a = State_Axis(row, axis);
  std::lock_guard<std::mutex> guard(lock_);
  T_Pole_Param[row].Axis_Param[a].Value = low;
  // Both halves are written under one lock, so Value_Pair never sees a low word from one answer
  // and a high word from another.
  if (row + 1 < Count()) T_Pole_Param[row + 1].Axis_Param[a].Value = high;
}

QString T_Param_Table::Incorrect_Text(int row, int axis) const {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return QString();
  const int a = State_Axis(row, axis);
  std::lock_guard<std::mutex> guard(lock_);
  // The QString is returned by copy while the lock is held, so the caller's text cannot change
  // under it.
  return T_Pole_Param[row].Axis_Param[a].InCorrect_Str_Val;
}

void T_Param_Table::Set_Incorrect_Text(int row, int axis, const QString& text) {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return;
  const int a = State_Axis(row, axis);
  std::lock_guard<std::mutex> guard(lock_);
  T_Pole_Param[row].Axis_Param[a].InCorrect_Str_Val = text;
}

bool T_Param_Table::Param_Has_Value(int row, int axis) const {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return false;
  const int a = State_Axis(row, axis);
  const T_Def_Param& p = T_Pole_Param[row];
  if (!p.Axis_Param[a].Enable) return false;
  // A one-register type needs only its own row to be present.
  if (!Is_64Bit_Type(p.Unit_Type)) return true;
  // A two-register value needs the register of its second row too; a first row on the last table
  // row has none and counts as absent.
  return row + 1 < Count() && T_Pole_Param[row + 1].Axis_Param[a].Enable;
}

bool T_Param_Table::Param_Value_Valid(int row, int axis) const {
  if (!Valid_Row(row) || axis < 0 || axis > 1) return false;
  const int a = State_Axis(row, axis);
  // Both flags on the same axis state, so a common parameter uses the first axis's flags for axis
  // 1 too.
  auto valid = [a](const T_Def_Param& p) { return p.Axis_Param[a].Enable && p.Axis_Param[a].Correct_Value; };
  const T_Def_Param& p = T_Pole_Param[row];
  if (!valid(p)) return false;
  if (!Is_64Bit_Type(p.Unit_Type)) return true;
  return row + 1 < Count() && valid(T_Pole_Param[row + 1]);
}

int T_Param_Table::Add_Temperature_Conversion(int row) {
  T_Pole_Konverzi_Teplot.emplace_back();
  const int index = static_cast<int>(T_Pole_Konverzi_Teplot.size()) - 1;
  // An entry is appended even for an invalid row; the index is still returned, but no row refers
  // to it.
  if (Valid_Row(row)) T_Pole_Param[row].Index_Do_Pom_Pole = index;
  return index;
}

bool T_Param_Table::Parse_Temperature_Conversion(int row, const QString& item12, int line, int item) {
  if (!Valid_Row(row)) return false;
  T_Def_Param& p = T_Pole_Param[row];
  const int index = p.Index_Do_Pom_Pole;
  if (index < 0 || index >= static_cast<int>(T_Pole_Konverzi_Teplot.size())) return false;
  T_Prvky_Konverzi_Teplot& conv = T_Pole_Konverzi_Teplot[index];
  // The line and item are recorded before parsing, so Resolve_Sensor_Type_Params can later name
  // them for an unresolved reference.
  conv.Err_Radek = line;
  conv.Err_Prvek = item;

  // E.g. "Temp\T:3\12:40" splits into "Temp", "T:3" and "12:40": axis 0 gets the fixed sensor 3,
  // axis 1 group 12, item 40.
  const QStringList pieces = item12.split(QLatin1Char('\\'));
  p.Description = pieces.value(0).trimmed();
  // A common parameter reads only the reference of its first axis, "A0".
  const int references = p.Combine != 0 ? 1 : 2;
  for (int axis = 0; axis < references; ++axis) {
    // A missing piece gives an empty string, which Parse_Int rejects, so a missing reference fails
    // the row.
    const QString piece = pieces.value(axis + 1);
    const int colon = piece.indexOf(QLatin1Char(':'));
    const QString group_text = (colon < 0 ? piece : piece.left(colon)).trimmed();
    // Without a colon the item text is empty, so "12" alone fails as well.
    const QString item_text = colon < 0 ? QString() : piece.mid(colon + 1).trimmed();
    int32_t group = 0;
    int32_t reg_item = 0;
    if (group_text == QLatin1String("T")) {
      group = Fixed_Sensor_Group;
    } else if (!Parse_Int(group_text, group)) {
      return false;
    }
    if (!Parse_Int(item_text, reg_item)) return false;
    conv.Adr_Group_Sensor_Type[axis] = group;
    conv.Adr_Item_Sensor_Type[axis] = reg_item;
  }
  if (references == 1) {
    // A common row uses the same sensor on both axes.
    conv.Adr_Group_Sensor_Type[1] = conv.Adr_Group_Sensor_Type[0];
    conv.Adr_Item_Sensor_Type[1] = conv.Adr_Item_Sensor_Type[0];
  }
  return true;
}

bool T_Param_Table::Resolve_Sensor_Type_Params(int& line, int& item) {
  line = 0;
  item = 0;
  // The first row (table order, second rows skipped) with each register
  // address on each axis, indexed by the address itself (group x 256 + item).
  constexpr int Addresses = 256 * 256;
  // Marks an address no row has; larger than any row number, which the comparison at the end
  // relies on.
  constexpr int None = INT32_MAX;
  std::vector<int32_t> first_row;
  for (T_Prvky_Konverzi_Teplot& conv : T_Pole_Konverzi_Teplot) {
    for (int axis = 0; axis < 2; ++axis) {
      if (conv.Adr_Group_Sensor_Type[axis] == Fixed_Sensor_Group) continue;
      // The address table is built once and only when a register reference exists, so files with
      // fixed sensors only never allocate 131 072 entries.
      if (first_row.empty()) {
        first_row.assign(2 * Addresses, None);
        // Going from the last row to the first, each earlier row overwrites a later one with the
        // same address, leaving the lowest row number.
        for (int r = Count() - 1; r >= 0; --r) {  // backwards: the first row wins
          const T_Def_Param& p = T_Pole_Param[r];
          if (Is_Second_Row_Type(p.Unit_Type)) continue;
          for (int a = 0; a < 2; ++a)
            first_row[a * Addresses + p.Axis_Param[a].Adr_Group * 256 + p.Axis_Param[a].Adr_Item] = r;
        }
      }
      // Group and item are cut to their low 8 bits, so the index stays within 0..65 535 for any
      // stored value.
      const int address = static_cast<uint8_t>(conv.Adr_Group_Sensor_Type[axis]) * 256 +
                          static_cast<uint8_t>(conv.Adr_Item_Sensor_Type[axis]);
      const int32_t on_first = first_row[address];
      const int32_t on_second = first_row[Addresses + address];
      conv.Index_Senzoru_v_Poli_Param[axis] = -1;
      conv.Axis_Senzoru_v_Poli_Param[axis] = -1;
      if (on_first == None && on_second == None) {
        line = conv.Err_Radek;
        item = conv.Err_Prvek;
        return false;
      }
      // The first such row; within one row its first-axis address first.
      const bool first_axis = on_first <= on_second;
      conv.Index_Senzoru_v_Poli_Param[axis] = first_axis ? on_first : on_second;
      conv.Axis_Senzoru_v_Poli_Param[axis] = first_axis ? 0 : 1;
    }
  }
  return true;
}

T_Param_Table& Param_Table() {
  // A function-local static, built on the first call; every free function below goes through it.
  static T_Param_Table table;
  return table;
}

// These wrappers forward to the program's one table and add nothing of their own.
bool Get_Param_Range(int row, double& minimum, double& maximum) {
  return Param_Table().Get_Param_Range(row, minimum, maximum);
}
bool Get_Param_Range_64(int row, T_Limits_64& limits) { return Param_Table().Get_Param_Range_64(row, limits); }
void Set_Param_Min_To_Type_Min(int row) { Param_Table().Set_Param_Min_To_Type_Min(row); }
void Set_Param_Max_To_Type_Max(int row) { Param_Table().Set_Param_Max_To_Type_Max(row); }
bool Param_Range_Not_Set(int row) { return Param_Table().Param_Range_Not_Set(row); }
void Free_Param_Definitions() { Param_Table().Free_Param_Definitions(); }
