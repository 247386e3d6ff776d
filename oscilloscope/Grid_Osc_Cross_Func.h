// Clicks in the oscilloscope's cursor grid, without widgets, in the manner of
// the channel grid (Grid_Osc_Channel_Func.h). Rows 1 and 2 are the two
// cursors; column 0 (the cursor's number) is fixed. On the remembered cell:
// Visible shows or hides the cursor, Vis.Val. shows or hides its caption,
// Snap switches snapping, and Y Axis opens the list of Y axes while the
// cursor does not snap (a snapping cursor takes its curve's axis). The other
// columns are readouts.
//
// UI thread only.
#pragma once

#include "Grid_Osc_Channel_Func.h"

class T_Osc_Cross;

class T_Osc_Cross_Grid : public T_Osc_Grid_State {
 public:
  explicit T_Osc_Cross_Grid(T_Osc_Cross& cross);

  T_Osc_Cross& Cross() const { return cross_; }

  // Osc_Cross_Grid_SelectCell for row 1 or 2.
  TOsc_Grid_Action Select_Cell(int row, int column);

  // The Y-axis list closed on item index a (axis a + 1) for the cursor of
  // the remembered row.
  void Commit_Combo(int item);

 private:
  T_Osc_Cross& cross_;
};
