// The parameters whose registers a simulated drive was written, by name and
// axis ("Reference source Ax.1"), from its write record: what a test checks
// when nothing but one parameter may have been written.
#pragma once

#include <QStringList>

#include "Def_Params.h"
#include "DriveSim.h"
#include "Param_Func.h"

// Every parameter of the program's table (and its axis) whose register the
// drive's write record holds since it was cleared, each once.
inline QStringList Params_Written(const krv_sim::DriveSim& drive) {
  QStringList names;
  const T_Param_Table& t = Param_Table();
  for (const krv_sim::Write_Datagram& w : drive.write_log())
    for (const krv_sim::Write_Record& r : w.writes)
      for (size_t k = 0; k < r.values.size(); ++k)
        for (int p = 0; p < t.Count(); ++p)
          for (int axis = 0; axis < 2; ++axis) {
            const T_Param_Axis& a = t.T_Pole_Param[p].Axis_Param[axis];
            if (a.Adr_Group == r.group && a.Adr_Item == int(r.item + k))
              names << t.T_Pole_Param[p].Name + QStringLiteral(" Ax.%1").arg(axis + 1);
          }
  names.removeDuplicates();
  return names;
}
