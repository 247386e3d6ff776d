// A parameter row for tests: name, value type and register address per axis.
#pragma once

#include <cstdint>

#include "Def_Params.h"

inline T_Def_Param Make_Param_Row(const char* name, int type, int g0, int i0, int g1, int i1) {
  T_Def_Param p;
  p.Name = name;
  p.Unit_Type = static_cast<uint8_t>(type);
  p.Axis_Param[0].Adr_Group = static_cast<uint8_t>(g0);
  p.Axis_Param[0].Adr_Item = static_cast<uint8_t>(i0);
  p.Axis_Param[1].Adr_Group = static_cast<uint8_t>(g1);
  p.Axis_Param[1].Adr_Item = static_cast<uint8_t>(i1);
  return p;
}
