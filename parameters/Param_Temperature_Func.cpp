/*
 * Converts the stored ohms of temperature rows to degrees and back, for display and editing.
 * Get_Sensor_Type picks the sensor code for a row and axis, either fixed in the conversion entry
 * or read from another parameter, and the text, range and check functions branch on it and call
 * the characteristics of Snimace. The display text passes the entry's per-axis table position, so
 * repeated redraws start their search where the last one ended. The overloads at the end apply the
 * same functions to Param_Table().
 */
#include "Param_Temperature_Func.h"

#include <algorithm>
#include <bit>

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Prevodni_Funkce.h"
#include "Snimace.h"

namespace {

// The temperature conversion entry of a type-14 row; nullptr for any other row.
const T_Prvky_Konverzi_Teplot* Conversion(const T_Param_Table& table, int row) {
  if (!table.Valid_Row(row)) return nullptr;
  const T_Def_Param& p = table.T_Pole_Param[row];
  if (p.Unit_Type != Unit_Type_Code::Temperature) return nullptr;
  const int index = p.Index_Do_Pom_Pole;
  // Index_Do_Pom_Pole must point into the conversion table; after Clear_Temperature_Conversions
  // every index is out of range and the row counts as having no conversion.
  if (index < 0 || index >= static_cast<int>(table.T_Pole_Konverzi_Teplot.size())) return nullptr;
  return &table.T_Pole_Konverzi_Teplot[index];
}

bool Valid_Axis(int axis) { return axis == 0 || axis == 1; }

// The working range of a table sensor in degrees Celsius.
bool Sensor_Working_Range(int code, double& low, double& high) {
  switch (code) {
    case Sensor_Code::KTY83_110: low = -55; high = 175; return true;
    case Sensor_Code::KTY84_130: low = -40; high = 300; return true;
    case Sensor_Code::PT1000: low = -70; high = 300; return true;
    default: return false;
  }
}

}  // namespace

int Get_Sensor_Type(const T_Param_Table& table, int row, int axis, bool& determined) {
  determined = false;
  const T_Prvky_Konverzi_Teplot* conv = Conversion(table, row);
  if (conv == nullptr || !Valid_Axis(axis)) return Sensor_Code::Undetermined;
  // A fixed group means the code itself is stored in the item field, so no parameter has to be
  // read.
  if (conv->Adr_Group_Sensor_Type[axis] == Fixed_Sensor_Group) {
    determined = true;
    return conv->Adr_Item_Sensor_Type[axis];
  }
  const int sensor_row = conv->Index_Senzoru_v_Poli_Param[axis];
  const int sensor_axis = conv->Axis_Senzoru_v_Poli_Param[axis];
  if (!table.Param_Value_Valid(sensor_row, sensor_axis)) return Sensor_Code::Undetermined;
  determined = true;
  // Only the low byte names the sensor: a value 0x0104 gives code 4, KTY84-130.
  return table.Value(sensor_row, sensor_axis) & 0xFF;
}

int32_t Temperature_To_Resistance(const T_Param_Table& table, double temperature, int row, int axis) {
  // An undetermined sensor (code 247) gives the temperature cut towards zero.
  bool determined = false;
  return Sensor_Temperature_To_Resistance(temperature, Get_Sensor_Type(table, row, axis, determined));
}

QString Ohm_Text(int32_t resistance) {
  return QStringLiteral("(") + Int_To_Str_Grouped(resistance) + QStringLiteral(" Ohm)");
}

QString Temperature_Value_Text(T_Param_Table& table, int row, int axis) {
  if (!Valid_Axis(axis) || !table.Param_Value_Valid(row, axis)) return QStringLiteral("-");
  const int32_t r = table.Value(row, axis);
  bool determined = false;
  const int code = Get_Sensor_Type(table, row, axis, determined);
  // Without a determined sensor there is no characteristic to apply, so the raw ohms are shown.
  if (!determined) return Ohm_Text(r);

  // Conversion exists: Get_Sensor_Type found it.
  T_Prvky_Konverzi_Teplot& conv = table.T_Pole_Konverzi_Teplot[table.T_Pole_Param[row].Index_Do_Pom_Pole];
  // The cached position is passed by reference and moves to the segment found, so the entry is
  // written even by a display call.
  const double t = Resistance_To_Temperature(r, code, conv.Last_Index_Konverzni_Tab[axis]);
  switch (code) {
    case Sensor_Code::No_Sensor: return QStringLiteral("-");
    case Sensor_Code::Termokontakt:
    // Switching sensors give only -273.1 below their threshold or 999.9 at or above it, so the
    // comparison chooses between the two texts.
    case Sensor_Code::PTC111_K13: return t < -273 ? Lang_Text(0, 2) : Lang_Text(0, 9);
    case Sensor_Code::KTY83_110:
    case Sensor_Code::KTY84_130:
    case Sensor_Code::PT1000:
      if (t < -273) return Lang_Text(0, 8);
      if (t > 999.8) return Lang_Text(0, 9);
      return Float_To_Str_Grouped(t, 1);
    default: return Ohm_Text(r);
  }
}

void Temperature_Range(const T_Param_Table& table, int row, int axis, double& minimum, double& maximum) {
  minimum = 0;
  maximum = 0;
  bool determined = false;
  const int code = Get_Sensor_Type(table, row, axis, determined);
  if (!determined) {
    if (table.Valid_Row(row)) {
      minimum = table.T_Pole_Param[row].Range_Min;
      maximum = table.T_Pole_Param[row].Range_Max;
    }
    return;
  }
  double low = 0;
  double high = 0;
  // Switching sensors and codes without a table keep 0..0.
  if (!Sensor_Working_Range(code, low, high)) return;
  // A local position: the search result does not depend on it, and the per-axis cache is left
  // untouched.
  int32_t k = 0;
  // Example, KTY83-110 with raw limits 495..2547 ohms: the limits convert to -56 and 999.9, which
  // the working range narrows to -55..175.
  minimum = std::max(low, Resistance_To_Temperature(table.T_Pole_Param[row].Range_Min, code, k));
  maximum = std::min(high, Resistance_To_Temperature(table.T_Pole_Param[row].Range_Max, code, k));
}

bool Check_Temperature_Value(const T_Param_Table& table, int row, int axis, const QString& text,
                             int32_t& resistance, QString& shown) {
  resistance = 0;
  shown.clear();
  double minimum = 0;
  double maximum = 0;
  Temperature_Range(table, row, axis, minimum, maximum);
  int32_t low = 0;
  int32_t high = 0;
  if (!Check_Value_Range(text, Unit_Type_Code::Temperature, low, high, shown, true, minimum, maximum))
    return false;
  // Check_Value_Range returns the parsed number as the two 32-bit halves of a double; they are
  // joined back, the low half in the low bits.
  const double value =
      std::bit_cast<double>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
  // With an undetermined sensor this is the number cut towards zero, so an entry of 812.7 writes
  // 812 ohms.
  resistance = Temperature_To_Resistance(table, value, row, axis);
  return true;
}

void Clear_Temperature_Conversions(T_Param_Table& table) { table.T_Pole_Konverzi_Teplot.clear(); }

int Get_Sensor_Type(int row, int axis, bool& determined) {
  return Get_Sensor_Type(Param_Table(), row, axis, determined);
}
int32_t Temperature_To_Resistance(double temperature, int row, int axis) {
  return Temperature_To_Resistance(Param_Table(), temperature, row, axis);
}
QString Temperature_Value_Text(int row, int axis) { return Temperature_Value_Text(Param_Table(), row, axis); }
void Temperature_Range(int row, int axis, double& minimum, double& maximum) {
  Temperature_Range(Param_Table(), row, axis, minimum, maximum);
}
void Clear_Temperature_Conversions() { Clear_Temperature_Conversions(Param_Table()); }
