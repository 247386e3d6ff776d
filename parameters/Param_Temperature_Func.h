// Temperature parameters (value type 14): the register holds the resistance of
// a temperature sensor in ohms; the program shows and edits it in degrees
// Celsius by the sensor's characteristic (Snimace.h). Which sensor is fitted is
// fixed in the definition or read from the sensor-type parameter that the
// row's temperature conversion refers to (T_Prvky_Konverzi_Teplot, resolved
// by the definition loader).
//
// UI thread only: the display conversion keeps its cached table position per
// axis in the conversion entry.
#pragma once

#include <QString>
#include <cstdint>

#include "Def_Params.h"

// The sensor code of a type-14 row on an axis: the fixed code, or the low 8
// bits of the sensor-type parameter's value when that value is valid
// (determined := true); otherwise 247 (determined := false). A row without a
// temperature conversion is undetermined.
int Get_Sensor_Type(const T_Param_Table& table, int row, int axis, bool& determined);

// Ohms to write for a temperature on the row and axis: by the sensor's
// characteristic; with an undetermined sensor the temperature cut towards zero
// is taken as ohms.
int32_t Temperature_To_Resistance(const T_Param_Table& table, double temperature, int row, int axis);

// The display text of the row's value on the axis: "-" without a valid value
// or for "no sensor"; a switching sensor "OK" / "Too high"; a table sensor the
// temperature with 1 decimal, "Too low" or "Too high"; an undetermined sensor
// or one without a characteristic the resistance as Ohm_Text.
QString Temperature_Value_Text(T_Param_Table& table, int row, int axis);

// "(" + the resistance grouped by thousands + " Ohm)".
QString Ohm_Text(int32_t resistance);

// The edit range of the row on the axis: with an undetermined sensor the raw
// limits (ohms); for a table sensor the temperatures of the limits, kept
// inside the sensor's working range (KTY83-110 -55..175, KTY84-130 -40..300,
// PT1000 -70..300); for every other sensor 0..0.
void Temperature_Range(const T_Param_Table& table, int row, int axis, double& minimum, double& maximum);

// An edited text for the row and axis: parsed and range-checked as a
// temperature (Check_Value_Range shows the message when it fails). With a
// determined sensor the resistance is that of the temperature and the shown
// text the temperature with 1 decimal; with an undetermined sensor the number
// is taken as ohms.
bool Check_Temperature_Value(const T_Param_Table& table, int row, int axis, const QString& text,
                             int32_t& resistance, QString& shown);

// Empties the temperature conversion table (rows that referred to it then
// have an undetermined sensor).
void Clear_Temperature_Conversions(T_Param_Table& table);

// The same on the program's parameter table.
int Get_Sensor_Type(int row, int axis, bool& determined);
int32_t Temperature_To_Resistance(double temperature, int row, int axis);
QString Temperature_Value_Text(int row, int axis);
void Temperature_Range(int row, int axis, double& minimum, double& maximum);
void Clear_Temperature_Conversions();
