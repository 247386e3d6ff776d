// A small parameter table for the oscilloscope's tests, one parameter of each
// kind a recording meets, every one present on both axes but the last:
//   row 0  "Speed"     int32 (0)            (40,1) / (41,1)
//   row 1  "Count"     unsigned (5)         (40,2) / (41,2)
//   row 2  "Ratio"     float (6)            (40,3) / (41,3)
//   row 3  "Position"  int64 (7)            (40,4) / (41,4), row 4 its second row
//   row 5  "Gain"      double (11)          (40,6) / (41,6), row 6 its second row
//   row 7  "Motor"     temperature (14)     (40,8) / (41,8), sensor PT1000 / none (2)
//   row 8  "Spare"     int32 (0)            (40,9) / (41,9), absent on axis 1
// Basic groups "Drive" (rows 0-6) and "Thermal" (rows 7, 8).
#pragma once

#include "Def_Params.h"
#include "Snimace.h"

namespace Osc_Fixture {

enum Row { Speed = 0, Count = 1, Ratio = 2, Position = 3, Gain = 5, Motor = 7, Spare = 8 };

inline T_Def_Param Param(const char* name, int type, int item, int basic_group, const char* unit) {
  T_Def_Param p;
  p.Name = name;
  p.Unit_Type = static_cast<uint8_t>(type);
  p.Unit_ = unit;
  p.Basic_Group = static_cast<uint8_t>(basic_group);
  p.RW_Type = 1;
  for (int a = 0; a < 2; ++a) {
    p.Axis_Param[a].Adr_Group = static_cast<uint8_t>(40 + a);
    p.Axis_Param[a].Adr_Item = static_cast<uint8_t>(item);
    p.Axis_Param[a].Enable = true;
    p.Axis_Param[a].Correct_Value = true;
  }
  return p;
}

inline void Fill(T_Param_Table& t) {
  t.Free_Param_Definitions();
  t.T_Pole_Basic_Skupin_Param = QStringList{QStringLiteral("Drive"), QStringLiteral("Thermal")};
  t.T_Pole_Param.push_back(Param("Speed", 0, 1, 0, "rpm"));
  t.T_Pole_Param.push_back(Param("Count", 5, 2, 0, "-"));
  t.T_Pole_Param.push_back(Param("Ratio", 6, 3, 0, "%"));
  t.T_Pole_Param.push_back(Param("Position", 7, 4, 0, "inc"));
  t.Append_Second_Row(3);
  t.T_Pole_Param.push_back(Param("Gain", 11, 6, 0, "-"));
  t.Append_Second_Row(5);
  t.T_Pole_Param.push_back(Param("Motor", 14, 8, 1, "C"));
  const int conv = t.Add_Temperature_Conversion(Motor);
  t.T_Pole_Konverzi_Teplot[conv].Adr_Group_Sensor_Type = {Fixed_Sensor_Group, Fixed_Sensor_Group};
  t.T_Pole_Konverzi_Teplot[conv].Adr_Item_Sensor_Type = {Sensor_Code::PT1000, Sensor_Code::Bez_Prevodu};
  t.T_Pole_Param.push_back(Param("Spare", 0, 9, 1, "V"));
  t.T_Pole_Param[Spare].Axis_Param[1].Enable = false;
}

}  // namespace Osc_Fixture
