// Editing in the oscilloscope's Y-axis grid, without widgets, in the manner
// of the channel grid (Grid_Osc_Channel_Func.h). Rows 1 .. 4 are the four Y
// axes; column 0 (the axis name) is fixed.
//
//  - Caption, Min and Max open the edit box. A Min or Max is checked as a
//    number within the 32-bit range; entering either fixes the range (both
//    ends from the Min and Max cells), which unticks Autorange. Min and Max
//    keep the text as typed; the caption is kept as a saved record or layout
//    gives it back (Osc_Y_Axis_Caption: no blanks at its start, line breaks
//    as LF).
//  - Autorange toggles between automatic and fixed (the fixed range read
//    from the Min and Max cells) and resets the zoom.
//  - Type opens the list of scale types; Reverse and Autohide toggle.
// Every change reaches the chart through Apply_Settings.
//
// UI thread only.
#pragma once

#include <QString>
#include <functional>

#include "Grid_Osc_Channel_Func.h"

class T_Osc_Axis_List;

class T_Osc_Axis_Grid : public T_Osc_Grid_State {
 public:
  explicit T_Osc_Axis_Grid(T_Osc_Axis_List& axes);

  // Apply_Osc_Channel_Settings (axis visibility and the chart's axes) and
  // the chart's zoom reset. Unset: nothing.
  std::function<void()> Apply_Settings;
  std::function<void()> Reset_Zoom;

  T_Osc_Axis_List& Axes() const { return axes_; }

  // The cell text of row k (1..4), column c.
  QString Cell(int k, int column) const;

  // Osc_Axis_Grid_SelectCell for row 1..4.
  TOsc_Grid_Action Select_Cell(int row, int column);

  // Enter in the edit box: false when a Min or Max is refused (the message
  // has been shown, the editor stays open); otherwise the cell takes the
  // text (the caption as files keep it), and the editor closes.
  bool Commit_Edit(const QString& text);
  // The scale-type list closed on item index (0 Linear, 1 Log, 2 10EE).
  void Commit_Combo(int item);

 private:
  void Changed() const;

  T_Osc_Axis_List& axes_;
};
