// A small parameter table for the drive link's tests:
//   row 0  "Common"  common parameter at (1,0), writable, not monitored
//   row 1  "Current" per axis at (19,6) / (20,6), read-only, monitored: the
//                    address of the fixed registers Current (55, 56)
//   row 2  "Pos64"   64-bit value (type 7) at (5,10) / (6,10), writable,
//                    monitored; row 3 is its second row at (5,11) / (6,11)
//   row 4  "Gain"    per axis at (7,1) / (8,1), writable, not monitored
#pragma once

#include "Def_Params.h"

inline T_Def_Param Fixture_Row(const char* name, int combine, int g0, int i0, int g1, int i1, int rw, int monitored,
                               int type = 0) {
  T_Def_Param p;
  p.Name = name;
  p.Combine = static_cast<uint8_t>(combine);
  p.RW_Type = static_cast<uint8_t>(rw);
  p.Monitoring_Type = static_cast<uint8_t>(monitored);
  p.Unit_Type = static_cast<uint8_t>(type);
  p.Axis_Param[0].Adr_Group = static_cast<uint8_t>(g0);
  p.Axis_Param[0].Adr_Item = static_cast<uint8_t>(i0);
  p.Axis_Param[1].Adr_Group = static_cast<uint8_t>(g1);
  p.Axis_Param[1].Adr_Item = static_cast<uint8_t>(i1);
  return p;
}

enum Fixture_Rows { Row_Common = 0, Row_Current = 1, Row_Pos64 = 2, Row_Pos64_High = 3, Row_Gain = 4 };

inline void Fill_Fixture_Table(T_Param_Table& t) {
  t.Free_Param_Definitions();
  t.T_Pole_Param.push_back(Fixture_Row("Common", 1, 1, 0, 1, 0, 1, 0));
  t.T_Pole_Param.push_back(Fixture_Row("Current", 0, 19, 6, 20, 6, 0, 1));
  t.T_Pole_Param.push_back(Fixture_Row("Pos64", 0, 5, 10, 6, 10, 1, 1, 7));
  t.Append_Second_Row(2);
  t.T_Pole_Param.push_back(Fixture_Row("Gain", 0, 7, 1, 8, 1, 1, 0));
}
