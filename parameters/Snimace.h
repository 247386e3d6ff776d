// Characteristics of the temperature sensors a drive can have: two switching
// sensors (thermal contact, PTC thermistor) and three table sensors (KTY83-110,
// KTY84-130, PT1000). Pure functions: no parameter table, no text table.
//
// A sensor is named by its code (the low 8 bits of the sensor-type register or
// the fixed code of a definition):
//   0 thermal contact, 1 PTC111-K13, 3 KTY83-110, 4 KTY84-130, 5 PT1000,
//   2 and 6..254 no conversion (the value is shown in ohms), 255 no sensor.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Sensor_Code {
constexpr int Termokontakt = 0;
constexpr int PTC111_K13 = 1;
constexpr int Bez_Prevodu = 2;  // resistance shown in ohms
constexpr int KTY83_110 = 3;
constexpr int KTY84_130 = 4;
constexpr int PT1000 = 5;
constexpr int Undetermined = 247;  // only as a result: the sensor-type register has no valid value
constexpr int No_Sensor = 255;
}  // namespace Sensor_Code

// Results of a resistance-to-temperature conversion outside the characteristic.
constexpr double Temperature_Below_Range = -273.1;
constexpr double Temperature_Above_Range = 999.9;
// Results of a temperature-to-resistance conversion outside a table.
constexpr int32_t Resistance_Below_Table = 0;
constexpr int32_t Resistance_Above_Table = 2147483647;

// One point of a characteristic: degrees Celsius and ohms, both increasing
// along a table.
struct T_Sensor_Point {
  int32_t Temperature;
  int32_t Resistance;
};

// Resistance -> temperature over a table, starting the search at the cached
// position k (clamped to the table, set to the segment found). The result does
// not depend on k: below the first point -273.1, at or above the last 999.9,
// otherwise linear between the two points around the resistance.
double Table_Resistance_To_Temperature(std::span<const T_Sensor_Point> table, int32_t resistance,
                                       int32_t& k);
// Temperature -> resistance over a table, the mirror image: below the first
// point 0, at or above the last 2147483647, otherwise the interpolated
// resistance cut towards zero.
int32_t Table_Temperature_To_Resistance(std::span<const T_Sensor_Point> table, double temperature,
                                        int32_t& k);

// Switching sensors: at or above the switching resistance the contact is open.
namespace Snimac_TERMOKONTAKT {
constexpr int32_t Switch_Resistance = 500;
double Resistance_To_Temperature(int32_t resistance);
int32_t Temperature_To_Resistance(double temperature);
}  // namespace Snimac_TERMOKONTAKT

namespace Snimac_PTC111_K13 {
constexpr int32_t Switch_Resistance = 1500;
double Resistance_To_Temperature(int32_t resistance);
int32_t Temperature_To_Resistance(double temperature);
}  // namespace Snimac_PTC111_K13

namespace Snimac_KTY83_110 {
extern const std::array<T_Sensor_Point, 27> Table;
double Resistance_To_Temperature(int32_t resistance, int32_t& k);
int32_t Temperature_To_Resistance(double temperature, int32_t& k);
}  // namespace Snimac_KTY83_110

namespace Snimac_KTY84_130 {
extern const std::array<T_Sensor_Point, 36> Table;
double Resistance_To_Temperature(int32_t resistance, int32_t& k);
int32_t Temperature_To_Resistance(double temperature, int32_t& k);
}  // namespace Snimac_KTY84_130

namespace Snimac_PT1000 {
extern const std::array<T_Sensor_Point, 38> Table;
double Resistance_To_Temperature(int32_t resistance, int32_t& k);
int32_t Temperature_To_Resistance(double temperature, int32_t& k);
}  // namespace Snimac_PT1000

// The characteristic table of a table sensor (codes 3, 4, 5); empty for others.
std::span<const T_Sensor_Point> Sensor_Table(int code);

// Degrees Celsius of a resistance for sensor codes 0, 1, 3, 4, 5 (k: the
// cached table position, used and updated by the table sensors); -273.1 for
// every other code.
double Resistance_To_Temperature(int32_t resistance, int code, int32_t& k);

// Ohms of a temperature for a determined sensor code: switching sensors 0 or
// 5000, table sensors by their table (searched from its start), any other code
// the temperature cut towards zero.
int32_t Sensor_Temperature_To_Resistance(double temperature, int code);
