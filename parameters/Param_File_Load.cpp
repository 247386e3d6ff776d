/*
 * Turns the rows read from a parameter file into drive writes and maps the drive's answers back
 * onto the rows. Match_Load_Rows links each good row to a parameter row by address and reports
 * which groups occur. Swap_Load_Rows can then move axis-specific rows to the other axis.
 * Select_And_Check_Load_Rows marks the rows to write and sets their error codes, and
 * Build_Write_List and Build_Raw_List make write requests for known and unknown addresses.
 * Apply_Write_Statuses and Apply_Raw_Statuses store the answers, and Load_Error_Rows and
 * Log_Param_File_Row report them; all state between the steps lives in the rows' Index_Param,
 * Kod_Chyby and flags.
 */
#include "Param_File_Load.h"

#include <bit>
#include <limits>
#include <unordered_map>

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"

namespace {

// An invalid index counts as not common.
bool Is_Common(const T_Param_Table& table, int param) {
  return table.Valid_Row(param) && table.T_Pole_Param[static_cast<size_t>(param)].Combine != 0;
}

// -1 for an invalid index, which matches no type case below.
int Type_Of(const T_Param_Table& table, int param) {
  return table.Valid_Row(param) ? table.T_Pole_Param[static_cast<size_t>(param)].Unit_Type : -1;
}

// The register exists on the drive on the axis (a common parameter: its first axis).
bool Present(const T_Param_Table& table, int param, int axis) {
  if (!table.Valid_Row(param)) return false;
  return table.T_Pole_Param[static_cast<size_t>(param)].Axis_Param[table.State_Axis(param, axis)].Enable;
}

uint64_t Join(int32_t low, int32_t high) {
  // low fills bits 0 to 31 and high bits 32 to 63: low -1 with high 0 gives 0x00000000FFFFFFFF.
  return (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
}

uint32_t Address_Key(uint8_t group, uint8_t item, uint8_t axis) {
  // Packs the address into one integer: group 19, item 6, axis 1 gives 19·65536 + 6·256 + 1 =
  // 1246721.
  return static_cast<uint32_t>(group) << 16 | static_cast<uint32_t>(item) << 8 | axis;
}

// The first row of the load table at each address (rows with a bad key left out).
class TLoad_Row_Index {
 public:
  explicit TLoad_Row_Index(const T_Pole_Load_Param& rows) {
    for (size_t k = 0; k < rows.size(); ++k) {
      const T_Def_Load_Param& r = rows[k];
      // emplace does nothing for a key already present, so a duplicate address keeps its first
      // row.
      if (r.Kod_Chyby != Param_File_Bad_Key)
        first_.emplace(Address_Key(r.Adr_Group, r.Adr_Item, r.Axis), static_cast<int>(k));
    }
  }
  int Find(uint8_t group, uint8_t item, uint8_t axis) const {
    const auto it = first_.find(Address_Key(group, item, axis));
    return it == first_.end() ? -1 : it->second;
  }
  // The row of the other half of a two-register value: the second half for a
  // first row (item + 1), the first half for a second row (item - 1); items
  // wrap within their group.
  int Partner(const T_Def_Load_Param& row, bool first_half) const {
    return Find(row.Adr_Group, static_cast<uint8_t>(first_half ? row.Adr_Item + 1 : row.Adr_Item - 1), row.Axis);
  }

 private:
  std::unordered_map<uint32_t, int> first_;
};

}  // namespace

bool Param_File_Button_Enabled(bool common, bool axis_1, bool axis_2, bool swapped, bool first_axis_present,
                               bool second_axis_present) {
  // No group chosen disables the button. When swapped, the file's first axis goes to the drive's
  // second axis, so each group is checked against the other axis's presence.
  if (!common && !axis_1 && !axis_2) return false;
  if (axis_1 && !(swapped ? second_axis_present : first_axis_present)) return false;
  if (axis_2 && !(swapped ? first_axis_present : second_axis_present)) return false;
  return true;
}

T_Param_File_Groups Match_Load_Rows(const T_Param_Table& table, T_Pole_Load_Param& rows) {
  // The first parameter row at each address of each axis.
  std::unordered_map<uint32_t, int> first;
  // Walking from the last row to the first and overwriting leaves the lowest row index for each
  // address; both axes of every row are entered, enabled or not.
  for (int p = table.Count() - 1; p >= 0; --p)
    for (uint8_t axis = 0; axis < 2; ++axis) {
      const T_Param_Axis& a = table.T_Pole_Param[static_cast<size_t>(p)].Axis_Param[axis];
      first[Address_Key(a.Adr_Group, a.Adr_Item, axis)] = p;
    }
  T_Param_File_Groups has;
  for (T_Def_Load_Param& r : rows) {
    // Rows with a bad key or value are left as they are.
    if (r.Kod_Chyby != Param_File_OK) continue;
    const auto it = first.find(Address_Key(r.Adr_Group, r.Adr_Item, r.Axis));
    r.Index_Param = it == first.end() ? -1 : it->second;
    if (r.Index_Param < 0) {
      r.Kod_Chyby = Param_File_Unknown_Address;
    } else if (Is_Common(table, r.Index_Param)) {
      has.Common = true;
    } else {
      (r.Axis == 0 ? has.Axis_1 : has.Axis_2) = true;
    }
  }
  return has;
}

void Swap_Load_Rows(const T_Param_Table& table, T_Pole_Load_Param& rows) {
  for (T_Def_Load_Param& r : rows) {
    // An axis-specific row gets the other axis and that axis's group and item of the same
    // parameter; common rows keep their address.
    if (r.Kod_Chyby == Param_File_OK && r.Index_Param >= 0 && !Is_Common(table, r.Index_Param)) {
      r.Axis = static_cast<uint8_t>(1 - r.Axis);
      const T_Param_Axis& a = table.T_Pole_Param[static_cast<size_t>(r.Index_Param)].Axis_Param[r.Axis];
      r.Adr_Group = a.Adr_Group;
      r.Adr_Item = a.Adr_Item;
      r.Flag_Zamena_Osy = true;
    } else if (r.Kod_Chyby == Param_File_Unknown_Address && r.Adr_Zameny_OK) {
      r.Adr_Group = r.Adr_Group_Zamena;
      r.Adr_Item = r.Adr_Item_Zamena;
      r.Axis = r.Axis_Zamena;
      r.Flag_Zamena_Osy = true;
    }
  }
}

// Linear search with the same rule as TLoad_Row_Index: bad-key rows are skipped and the first
// match wins.
int Find_Load_Row(const T_Pole_Load_Param& rows, uint8_t group, uint8_t item, uint8_t axis) {
  for (size_t k = 0; k < rows.size(); ++k) {
    const T_Def_Load_Param& r = rows[k];
    if (r.Kod_Chyby != Param_File_Bad_Key && r.Adr_Group == group && r.Adr_Item == item && r.Axis == axis)
      return static_cast<int>(k);
  }
  return -1;
}

bool Load_Value_In_Range(const T_Param_Table& table, int param, int32_t low, int32_t high) {
  double minimum = 0, maximum = 0;
  // A parameter without a range counts as out of range.
  if (!table.Get_Param_Range(param, minimum, maximum)) return false;
  const int type = Type_Of(table, param);
  switch (type) {
    // These types are always accepted.
    case Unit_Type_Code::Char4:
    case Unit_Type_Code::IPv4:
    case Unit_Type_Code::MAC:
      return true;
    case Unit_Type_Code::Float: {
      // The low register is read as the bits of a float.
      const double v = static_cast<double>(std::bit_cast<float>(low));
      return v >= minimum && v <= maximum;
    }
    case Unit_Type_Code::Int64:
    case Unit_Type_Code::Hex64:
    case Unit_Type_Code::Bin64:
    case Unit_Type_Code::UInt64: {
      T_Limits_64 limits;
      if (!table.Get_Param_Range_64(param, limits)) return false;
      const uint64_t v = Join(low, high);
      // Int64 compares signed and the other 64-bit types unsigned: low -1 with high -1 is -1 for
      // Int64 but the largest value for UInt64.
      if (type == Unit_Type_Code::Int64)
        return static_cast<int64_t>(v) >= static_cast<int64_t>(limits.minimum) &&
               static_cast<int64_t>(v) <= static_cast<int64_t>(limits.maximum);
      return v >= limits.minimum && v <= limits.maximum;
    }
    case Unit_Type_Code::Double: {
      const double v = std::bit_cast<double>(Join(low, high));
      return v >= minimum && v <= maximum;
    }
    case Unit_Type_Code::Hex32:
    case Unit_Type_Code::Bin32:
    case Unit_Type_Code::UInt32: {
      // Read as unsigned, so a raw -1 is compared as 4294967295.
      const double v = static_cast<double>(static_cast<uint32_t>(low));
      return v >= minimum && v <= maximum;
    }
    default:
      if (type >= 15) return true;  // the second rows and types the drive defines alone
      return static_cast<double>(low) >= minimum && static_cast<double>(low) <= maximum;
  }
}

bool Select_And_Check_Load_Rows(const T_Param_Table& table, T_Pole_Load_Param& rows,
                                const T_Param_File_Choice& choice, const std::function<void(int, int, int)>& log_row) {
  bool all_good = true;
  // Built once before the loop; codes set later by fail do not remove rows from it, only bad keys
  // are left out.
  const TLoad_Row_Index index(rows);
  // Records the code, unmarks the row, logs it and clears the overall result.
  auto fail = [&](int k, int32_t code) {
    T_Def_Load_Param& r = rows[static_cast<size_t>(k)];
    r.Kod_Chyby = code;
    r.Flag_Lze_Nacist = false;
    if (log_row) log_row(r.Index_Param, r.Axis, k);
    all_good = false;
  };
  for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
    T_Def_Load_Param& r = rows[static_cast<size_t>(k)];
    r.Flag_Lze_Nacist = false;
    // Unknown addresses are always logged. They are marked for a raw write unless a swap was
    // chosen and no pair key moved them; in that case the result is false.
    if (r.Kod_Chyby == Param_File_Unknown_Address) {
      if (log_row) log_row(-1, r.Axis, k);
      if (!choice.Swap || r.Flag_Zamena_Osy)
        r.Flag_Lze_Nacist = true;
      else
        all_good = false;
      continue;
    }
    // Rows with other errors or without a parameter are skipped without a mark or a log.
    if (r.Kod_Chyby != Param_File_OK || r.Index_Param < 0) continue;
    // Rows outside the chosen groups are simply not written; they are not errors.
    if (!Param_Axis_Selected(table, r.Index_Param, r.Axis, choice.Common, choice.Axis_1, choice.Axis_2)) continue;
    if (!Present(table, r.Index_Param, r.Axis)) {
      fail(k, Param_File_Not_On_Drive);
      continue;
    }
    const int type = Type_Of(table, r.Index_Param);
    int32_t high = 0;
    if (Is_64Bit_Type(type) || Is_Second_Row_Type(type)) {
      // A 64-bit first half looks up item + 1; a second row looks up item - 1 and only needs that
      // partner to exist and to be matched.
      const int partner = index.Partner(r, Is_64Bit_Type(type));
      if (partner < 0 || rows[static_cast<size_t>(partner)].Index_Param < 0) {
        fail(k, Param_File_Out_Of_Range);
        continue;
      }
      high = rows[static_cast<size_t>(partner)].Hodnota;
    }
    // Second rows skip the range check because their first half is checked with both registers
    // joined.
    if (!Is_Second_Row_Type(type) && !Load_Value_In_Range(table, r.Index_Param, r.Hodnota, high)) {
      fail(k, Param_File_Out_Of_Range);
      continue;
    }
    r.Flag_Lze_Nacist = true;
  }
  // Both halves of a two-register value or neither: a first half whose second
  // half is not written gets code 6; a second half whose first half is not
  // written stays unwritten (its first half carries the code).
  for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
    T_Def_Load_Param& r = rows[static_cast<size_t>(k)];
    if (!r.Flag_Lze_Nacist || r.Kod_Chyby != Param_File_OK) continue;
    const int type = Type_Of(table, r.Index_Param);
    if (!Is_64Bit_Type(type) && !Is_Second_Row_Type(type)) continue;
    // Uses the marks of the first pass, so the order of the two halves in the file does not
    // matter.
    const int partner = index.Partner(r, Is_64Bit_Type(type));
    if (partner >= 0 && rows[static_cast<size_t>(partner)].Flag_Lze_Nacist) continue;
    if (Is_64Bit_Type(type))
      fail(k, Param_File_Out_Of_Range);
    else
      r.Flag_Lze_Nacist = false;
  }
  // A second half written without its first one (the first failed after it).
  for (T_Def_Load_Param& r : rows) {
    if (!r.Flag_Lze_Nacist || r.Kod_Chyby != Param_File_OK || !Is_Second_Row_Type(Type_Of(table, r.Index_Param)))
      continue;
    const int partner = index.Partner(r, false);
    if (partner < 0 || !rows[static_cast<size_t>(partner)].Flag_Lze_Nacist) r.Flag_Lze_Nacist = false;
  }
  return all_good;
}

T_Load_Request Build_Write_List(T_Param_Table& table, const T_Pole_Load_Param& rows) {
  T_Load_Request list;
  for (size_t k = 0; k < rows.size(); ++k) {
    const T_Def_Load_Param& r = rows[k];
    // Only marked rows with code 0 and a valid parameter; unknown addresses go through
    // Build_Raw_List.
    if (!r.Flag_Lze_Nacist || r.Kod_Chyby != Param_File_OK || !table.Valid_Row(r.Index_Param)) continue;
    T_Param_Axis& state =
        table.T_Pole_Param[static_cast<size_t>(r.Index_Param)].Axis_Param[table.State_Axis(r.Index_Param, r.Axis)];
    // Before any answer, the value is flagged as not confirmed, its status is cleared and the
    // file's text is stored through Set_Incorrect_Text.
    state.Correct_Value = false;
    table.Set_Incorrect_Text(r.Index_Param, r.Axis, r.Hodnota_Str);
    state.Status_Value = 0;
    T_RW_Item it{};
    it.Command = Cmd_Write;
    it.Group = r.Adr_Group;
    it.Item = r.Adr_Item;
    it.Value = r.Hodnota;
    it.Par_Array_Index = static_cast<int16_t>(r.Index_Param);
    it.Par_Array_Axis = r.Axis;
    list.Items.push_back(it);
    // Rows keeps the load-row index of each item so that Apply_Statuses can map the answers back.
    list.Rows.push_back(static_cast<int>(k));
  }
  return list;
}

T_Load_Request Build_Raw_List(const T_Pole_Load_Param& rows) {
  T_Load_Request list;
  for (size_t k = 0; k < rows.size(); ++k) {
    const T_Def_Load_Param& r = rows[k];
    if (!r.Flag_Lze_Nacist || r.Kod_Chyby != Param_File_Unknown_Address) continue;
    T_RW_Item it{};
    it.Command = Cmd_Write;
    it.Group = r.Adr_Group;
    it.Item = r.Adr_Item;
    it.Value = r.Hodnota;
    // For a raw write, Par_Array_Index carries the load-row index, capped at the int16_t maximum,
    // with Load_Table_Axis as its axis.
    it.Par_Array_Index = static_cast<int16_t>(std::min<size_t>(k, std::numeric_limits<int16_t>::max()));
    it.Par_Array_Axis = Load_Table_Axis;
    list.Items.push_back(it);
    list.Rows.push_back(static_cast<int>(k));
  }
  return list;
}

namespace {

bool Apply_Statuses(T_Pole_Load_Param& rows, const T_Load_Request& list) {
  bool all_zero = true;
  // Stops at the shorter of the two vectors.
  for (size_t j = 0; j < list.Items.size() && j < list.Rows.size(); ++j) {
    const uint8_t s = list.Items[j].Status;
    T_Def_Load_Param& r = rows[static_cast<size_t>(list.Rows[j])];
    if (s != 0) {
      // A drive status s becomes 100 + s: status 3 gives 103.
      r.Kod_Chyby = Param_File_Status_Base + s;
      all_zero = false;
    } else if (r.Kod_Chyby == Param_File_Unknown_Address) {
      r.Kod_Chyby = Param_File_OK;  // a raw write the drive took is no error
    }
  }
  return all_zero;
}

}  // namespace

bool Apply_Write_Statuses(T_Pole_Load_Param& rows, const T_Load_Request& list) { return Apply_Statuses(rows, list); }

bool Apply_Raw_Statuses(T_Pole_Load_Param& rows, const T_Load_Request& list) { return Apply_Statuses(rows, list); }

// Lists every row whose code is not 0, including bad keys and values that were never sent.
std::vector<T_Load_Error_Row> Load_Error_Rows(const T_Pole_Load_Param& rows) {
  std::vector<T_Load_Error_Row> out;
  for (const T_Def_Load_Param& r : rows)
    if (r.Kod_Chyby != Param_File_OK) out.push_back({r.Oznaceni, r.Popis, r.Kod_Chyby});
  return out;
}

QString Load_Error_Text(int32_t code) {
  switch (code) {
    case Param_File_Out_Of_Range: return Lang_Text(1, 180);
    case Param_File_Unknown_Address: return Lang_Text(1, 181);
    // Statuses 2, 3 and 4 have their own texts; every other code falls to the general text.
    case Param_File_Status_Base + 2: return Lang_Text(1, 182);
    case Param_File_Status_Base + 3: return Lang_Text(1, 183);
    case Param_File_Status_Base + 4: return Lang_Text(1, 184);
    default: return Lang_Text(1, 179);
  }
}

void Log_Param_File_Row(T_Param_Table& table, int param, int axis, const T_Def_Load_Param* row) {
  using namespace Log_Colour;
  Add_Message_Text(QStringLiteral("   - ") + Lang_Text(2, 23) + QLatin1Char(' '), Black);
  // For an unknown address there is no parameter name, so the file's key is printed.
  if (row && row->Kod_Chyby == Param_File_Unknown_Address) {
    Add_Message_Text(row->Oznaceni, Red);
    Add_Message_Text(QStringLiteral("  [") + Lang_Text(2, 31) + QStringLiteral("]\n"), Black);
    return;
  }
  const QString name = table.Valid_Row(param) ? table.T_Pole_Param[static_cast<size_t>(param)].Name : QString();
  Add_Message_Text(name, Red);
  const QString where = Is_Common(table, param) ? Lang_Text(2, 17) : Lang_Text(2, axis == 1 ? 19 : 18);
  Add_Message_Text(QStringLiteral(",   ") + where + QStringLiteral("   (") + Lang_Text(6, 15) + QStringLiteral(" = "),
                   Black);
  Add_Message_Text(Param_Value_Text(table, param, axis), Red);
  // With no row, or a row without error, the line ends after the value.
  if (!row || row->Kod_Chyby == Param_File_OK) {
    Add_Message_Text(QStringLiteral(")\n"), Black);
    return;
  }
  QString tail = QStringLiteral(")  [") + Param_File_Code_Text(row->Kod_Chyby);
  if (row->Kod_Chyby == Param_File_Out_Of_Range) {
    double minimum = 0, maximum = 0;
    // When the table has no range, the printed limits stay 0..0.
    table.Get_Param_Range(param, minimum, maximum);
    tail += QStringLiteral("   (") + Float_To_Str_Dot(minimum, Float_Dec_Place()) + QStringLiteral("..") +
            Float_To_Str_Dot(maximum, Float_Dec_Place()) + QStringLiteral(")]");
  } else {
    tail += QLatin1Char(']');
  }
  Add_Message_Text(tail + QLatin1Char('\n'), Black);
}
