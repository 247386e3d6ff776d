// Editing in the oscilloscope's trigger grid, without widgets, in the manner
// of the channel grid (Grid_Osc_Channel_Func.h): the remembered cell, the
// cell actions, the commit of the edit box and of the edge list.
//
// The level is checked by the parameter's value type: a temperature in
// degrees Celsius within -273.1 .. 999.9, shown with one decimal and kept as
// the sensor's resistance (for a sensor without a characteristic the number
// is ohms, shown as "(1 234 Ohm)"); any other type within the 32-bit range,
// shown as the check's normalised text and kept as the raw register value.
// The pre-trigger is a whole percentage 0 .. 99. The name and unit cells
// open the edit box but keep their texts: they are the parameter's.
//
// Rows are the trigger list's: data rows 1 .. Count(). UI thread only.
#pragma once

#include <QString>

#include "Grid_Osc_Channel_Func.h"

class T_Osc_Trigger_List;

class T_Osc_Trigger_Grid : public T_Osc_Grid_State {
 public:
  explicit T_Osc_Trigger_Grid(T_Osc_Trigger_List& triggers);

  T_Osc_Trigger_List& List() const { return triggers_; }

  // A row whose parameter has a value on its axis.
  bool Row_Present(int row) const;

  // Osc_Trigger_Grid_SelectCell: as the channel grid's; on the remembered
  // cell column 0 makes the row the only active trigger (or leaves none when
  // it was), columns 2, 3, 5 and 6 open the edit box, column 4 the edge list.
  TOsc_Grid_Action Select_Cell(int row, int column);

  // Enter in the edit box: false (the editor stays open, the message has
  // been shown) when a level or pre-trigger is refused; otherwise the cell
  // and the row's record are stored and the editor closes.
  bool Commit_Edit(const QString& text);
  // The edge list closed on an item: the cell takes its text.
  void Commit_Combo(const QString& item);

 private:
  bool Commit_Level(int row, const QString& text);
  bool Commit_Pretrigger(int row, const QString& text);

  T_Osc_Trigger_List& triggers_;
};
