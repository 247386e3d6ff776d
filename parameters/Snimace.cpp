/*
 * Converts between sensor resistance and temperature. The two switching sensors compare the
 * resistance with a threshold and map a temperature to one of two resistances; the three table
 * sensors interpolate linearly in their characteristic, on a segment found by a search that starts
 * at a caller-kept position. The code-based dispatchers at the end choose the conversion, and
 * values outside a table come back as the fixed out-of-range constants.
 */
#include "Snimace.h"

#include <cmath>

namespace {

// Linear interpolation of x between (x1, y1) and (x2, y2); y1 when the two x
// (practically) coincide.
double Interpolate(double x, double x1, double y1, double x2, double y2) {
  // Guards the division against a segment of zero width.
  if (std::fabs(x2 - x1) <= 1e-6) return y1;
  return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

// A double cut towards zero into the signed 32-bit range (NaN gives 0).
int32_t Cut_To_Int32(double v) {
  if (std::isnan(v)) return 0;
  // The limits are checked before the cast, which is undefined for a double outside the int32
  // range; the minimum is written as -2147483647 - 1 because 2147483648 is not an int literal.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

int32_t Clamp_Index(int32_t k, std::size_t n) {
  if (k < 0) return 0;
  // An empty table would give -1 here; both callers return before searching an empty table.
  if (static_cast<std::size_t>(k) >= n) return static_cast<int32_t>(n) - 1;
  return k;
}

// The switching sensors share their conversion, only the threshold differs.
double Switch_To_Temperature(int32_t resistance, int32_t threshold) {
  // Example with the thermal contact: 499 ohms gives -273.1, 500 gives 999.9.
  return resistance >= threshold ? Temperature_Above_Range : Temperature_Below_Range;
}
// 5000 lies above both thresholds (500 and 1500), so a written 5000 reads back as above range and
// 0 as below.
int32_t Switch_To_Resistance(double temperature) { return temperature <= Temperature_Below_Range ? 0 : 5000; }

}  // namespace

namespace {

// The segment [i, i + 1] of the table around x along the field `along`
// (Resistance or Temperature), searched from the cached segment k towards x:
// -1 below the first point, the last index at or above the last point. The
// downward walk stops at the first point at or below x, so x on a table point
// gives that point whichever segment was cached.
template <typename X>
int32_t Find_Segment(std::span<const T_Sensor_Point> table, int32_t T_Sensor_Point::*along, X x, int32_t k) {
  const int32_t n = static_cast<int32_t>(table.size());
  int32_t i = Clamp_Index(k, table.size());
  // Example, KTY83-110, x = 1000 ohms: from k = 0 the upward walk stops at i = 9 because point 10
  // (1039) is above 1000; from k = 20 the downward walk stops at point 9 (1000 <= 1000). Both give
  // segment 9.
  if (x < table[i].*along) {
    for (i = i - 1; i >= 0; --i)
      if (table[i].*along <= x) break;
    return i;
  }
  // When no later point exceeds x the loop ends at n - 1, which the callers treat as above range,
  // even for x exactly on the last point.
  for (; i <= n - 2; ++i)
    if (table[i + 1].*along > x) break;
  return i;
}

}  // namespace

double Table_Resistance_To_Temperature(std::span<const T_Sensor_Point> table, int32_t resistance,
                                       int32_t& k) {
  if (table.empty()) return Temperature_Below_Range;
  const int32_t i = Find_Segment(table, &T_Sensor_Point::Resistance, resistance, k);
  if (i < 0) return Temperature_Below_Range;
  if (i >= static_cast<int32_t>(table.size()) - 1) return Temperature_Above_Range;
  // k changes only when a segment inside the table is found, so an out-of-range value keeps the
  // old cache.
  k = i;
  // Segment 9 of KTY83-110 with 1000 ohms gives 25 + 0 * 5 / 39 = 25 degrees.
  return Interpolate(resistance, table[i].Resistance, table[i].Temperature, table[i + 1].Resistance,
                     table[i + 1].Temperature);
}

int32_t Table_Temperature_To_Resistance(std::span<const T_Sensor_Point> table, double temperature,
                                        int32_t& k) {
  // NaN compares false with every point, so it is caught here rather than left to the search.
  if (table.empty() || std::isnan(temperature)) return Resistance_Below_Table;
  const int32_t i = Find_Segment(table, &T_Sensor_Point::Temperature, temperature, k);
  if (i < 0) return Resistance_Below_Table;
  if (i >= static_cast<int32_t>(table.size()) - 1) return Resistance_Above_Table;
  k = i;
  // Example, KTY83-110 at 22 degrees: segment 8, (20, 962) to (25, 1000), gives 962 + 2 * 38 / 5 =
  // 977.2, written as 977.
  return Cut_To_Int32(Interpolate(temperature, table[i].Temperature, table[i].Resistance,
                                  table[i + 1].Temperature, table[i + 1].Resistance));
}

namespace Snimac_TERMOKONTAKT {
double Resistance_To_Temperature(int32_t resistance) { return Switch_To_Temperature(resistance, Switch_Resistance); }
int32_t Temperature_To_Resistance(double temperature) { return Switch_To_Resistance(temperature); }
}  // namespace Snimac_TERMOKONTAKT

namespace Snimac_PTC111_K13 {
double Resistance_To_Temperature(int32_t resistance) { return Switch_To_Temperature(resistance, Switch_Resistance); }
int32_t Temperature_To_Resistance(double temperature) { return Switch_To_Resistance(temperature); }
}  // namespace Snimac_PTC111_K13

namespace Snimac_KTY83_110 {
// clang-format off
const std::array<T_Sensor_Point, 27> Table = {{
    {-56, 495}, {-50, 525}, {-40, 577}, {-30, 632}, {-20, 691}, {-10, 754}, {0, 820}, {10, 889},
    {20, 962}, {25, 1000}, {30, 1039}, {40, 1118}, {50, 1202}, {60, 1288}, {70, 1379}, {80, 1472},
    {90, 1569}, {100, 1670}, {110, 1774}, {120, 1882}, {125, 1937}, {130, 1993}, {140, 2107},
    {150, 2225}, {160, 2346}, {170, 2471}, {176, 2547},
}};
// clang-format on
double Resistance_To_Temperature(int32_t resistance, int32_t& k) {
  return Table_Resistance_To_Temperature(Table, resistance, k);
}
int32_t Temperature_To_Resistance(double temperature, int32_t& k) {
  return Table_Temperature_To_Resistance(Table, temperature, k);
}
}  // namespace Snimac_KTY83_110

namespace Snimac_KTY84_130 {
// clang-format off
const std::array<T_Sensor_Point, 36> Table = {{
    {-41, 356}, {-30, 391}, {-20, 424}, {-10, 460}, {0, 498}, {10, 538}, {20, 581}, {25, 603},
    {30, 626}, {40, 672}, {50, 722}, {60, 773}, {70, 826}, {80, 882}, {90, 940}, {100, 1000},
    {110, 1062}, {120, 1127}, {130, 1194}, {140, 1262}, {150, 1334}, {160, 1407}, {170, 1482},
    {180, 1560}, {190, 1640}, {200, 1722}, {210, 1807}, {220, 1893}, {230, 1982}, {240, 2073},
    {250, 2166}, {260, 2261}, {270, 2357}, {280, 2452}, {290, 2542}, {301, 2632},
}};
// clang-format on
double Resistance_To_Temperature(int32_t resistance, int32_t& k) {
  return Table_Resistance_To_Temperature(Table, resistance, k);
}
int32_t Temperature_To_Resistance(double temperature, int32_t& k) {
  return Table_Temperature_To_Resistance(Table, temperature, k);
}
}  // namespace Snimac_KTY84_130

namespace Snimac_PT1000 {
// clang-format off
const std::array<T_Sensor_Point, 38> Table = {{
    {-71, 719}, {-60, 763}, {-50, 803}, {-40, 843}, {-30, 882}, {-20, 922}, {-10, 961}, {0, 1000},
    {10, 1039}, {20, 1078}, {30, 1117}, {40, 1155}, {50, 1194}, {60, 1232}, {70, 1271}, {80, 1309},
    {90, 1347}, {100, 1385}, {110, 1423}, {120, 1461}, {130, 1498}, {140, 1536}, {150, 1573},
    {160, 1611}, {170, 1648}, {180, 1685}, {190, 1722}, {200, 1759}, {210, 1795}, {220, 1832},
    {230, 1868}, {240, 1905}, {250, 1941}, {260, 1977}, {270, 2013}, {280, 2049}, {290, 2085},
    {301, 2125},
}};
// clang-format on
double Resistance_To_Temperature(int32_t resistance, int32_t& k) {
  return Table_Resistance_To_Temperature(Table, resistance, k);
}
int32_t Temperature_To_Resistance(double temperature, int32_t& k) {
  return Table_Temperature_To_Resistance(Table, temperature, k);
}
}  // namespace Snimac_PT1000

// The spans view the static arrays, so they stay valid for the whole run of the program.
std::span<const T_Sensor_Point> Sensor_Table(int code) {
  switch (code) {
    case Sensor_Code::KTY83_110: return Snimac_KTY83_110::Table;
    case Sensor_Code::KTY84_130: return Snimac_KTY84_130::Table;
    case Sensor_Code::PT1000: return Snimac_PT1000::Table;
    default: return {};
  }
}

double Resistance_To_Temperature(int32_t resistance, int code, int32_t& k) {
  switch (code) {
    case Sensor_Code::Termokontakt: return Snimac_TERMOKONTAKT::Resistance_To_Temperature(resistance);
    case Sensor_Code::PTC111_K13: return Snimac_PTC111_K13::Resistance_To_Temperature(resistance);
    case Sensor_Code::KTY83_110:
    case Sensor_Code::KTY84_130:
    case Sensor_Code::PT1000: return Table_Resistance_To_Temperature(Sensor_Table(code), resistance, k);
    // Code 2, the undetermined 247, 255 and any unknown code read as below range.
    default: return Temperature_Below_Range;
  }
}

int32_t Sensor_Temperature_To_Resistance(double temperature, int code) {
  switch (code) {
    case Sensor_Code::Termokontakt: return Snimac_TERMOKONTAKT::Temperature_To_Resistance(temperature);
    case Sensor_Code::PTC111_K13: return Snimac_PTC111_K13::Temperature_To_Resistance(temperature);
    case Sensor_Code::KTY83_110:
    case Sensor_Code::KTY84_130:
    case Sensor_Code::PT1000: {
      // A fresh position on each call: the search starts at the first point.
      int32_t k = 0;
      return Table_Temperature_To_Resistance(Sensor_Table(code), temperature, k);
    }
    // Codes without a characteristic take the temperature number as the resistance itself.
    default: return Cut_To_Int32(temperature);
  }
}
