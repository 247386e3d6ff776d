// The oscilloscope's trigger list: which parameter starts a recording, on
// which edge, at which level, with how much pre-trigger history. One row per
// trigger, a record (T_Osc_Trigger) and the texts of the trigger grid's cells
// that are state of their own (axis number, name, unit, edge name, level and
// pre-trigger texts); at most one row is the active trigger. Rows are
// numbered as the grid shows them: 1 .. Count().
//
// The level a start sends is the raw register value: the one the trigger
// editor stored (Level, with Level_Held) or, for a row read from a file, the
// level text read by the same type-aware parser the editor uses. UI thread
// only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Osc_Channel_Func.h"

class T_Param_Table;

// One trigger row.
struct T_Osc_Trigger {
  int32_t Par_Array_Index = 0;
  int32_t Par_Array_Axis = 0;
  bool Enable = false;      // the active trigger
  int32_t Level = 0;        // raw level as the trigger editor stored it
  bool Level_Held = false;  // Level holds the level shown in the level cell
  int32_t Pretrigger = 0;   // percent as the trigger editor stored it
};

// Columns of the trigger grid.
namespace Osc_Trigger_Col {
constexpr int Enable = 0;
constexpr int Axis = 1;
constexpr int Name = 2;
constexpr int Unit = 3;
constexpr int Edge = 4;
constexpr int Level = 5;
constexpr int Pretrigger = 6;
constexpr int Count = 7;
}  // namespace Osc_Trigger_Col

extern const std::array<T_Osc_Column, Osc_Trigger_Col::Count> Osc_Trigger_Columns;

constexpr int Osc_Max_Triggers = 8;

// The edge names (7,80) "Rising" and (7,81) "Falling" from the text table.
std::array<QString, 2> Osc_Edge_Name_Texts();

// One trigger row: the record and the texts of its cells.
struct T_Osc_Trigger_Row {
  T_Osc_Trigger Trigger;
  std::array<QString, Osc_Trigger_Col::Count> Cells;
};

// Of its hooks only Hide_Editors and Rows_Changed are used: no data-loss
// question, no time-base update.
class T_Osc_Trigger_List : public T_Osc_Row_List<T_Osc_Trigger_Row> {
 public:
  explicit T_Osc_Trigger_List(T_Param_Table& params);

  T_Param_Table& Params() const { return *params_; }
  void Set_Param_Table(T_Param_Table& params) { params_ = &params; }

  // Init_Osc_Trigger_Grid: no row, the edge names loaded.
  void Init();

  T_Osc_Trigger& Trigger(int row) { return Row_At(row).Trigger; }
  const T_Osc_Trigger& Trigger(int row) const { return Row_At(row).Trigger; }
  // Writing the level cell drops a held raw level (the text is then what counts).
  void Set_Cell(int row, int column, const QString& text);
  // The trigger editor's store: the level cell and the raw level it shows.
  void Set_Level(int row, int32_t raw, const QString& text);

  // Add_Osc_Trigger: inserts below the selection, not enabled, edge
  // "Rising", level "0", pre-trigger "0"; 0 when inserted, 1 when refused
  // (the list full: message (7,70); a parameter row or axis that does not exist).
  int Add(int param_index, int axis);
  // Delete_Osc_Triggers, Delete_All_Osc_Triggers, the moves and
  // Select_All_Osc_Triggers are the row list's.
  // The grid's toggle of the Enable cell: the row becomes the active trigger,
  // or none when it was.
  void Toggle_Enable(int row);

  // The first enabled row; 0 when none.
  int Enabled_Row() const;
  // Osc_Trigger_Param_Missing: an enabled row's parameter has no value on its axis.
  bool Param_Missing() const;

  // Osc_Edge_Names (index 0, 1 here) and Osc_Trigger_Edge_Index: 1 rising,
  // 2 falling, 3 when the text is neither.
  const std::array<QString, 2>& Edge_Names() const { return edge_names_; }
  int Edge_Index(const QString& text) const;

 private:
  T_Param_Table* params_;
  std::array<QString, 2> edge_names_;
};

// The raw register value of a row's level: the held level, else the level
// text read by the trigger editor's parser (spaces dropped; decimal or
// hexadecimal for integers; a temperature in °C, or a resistance written as
// "(1 234 Ohm)", becomes ohms by the row's sensor; a float its bit pattern;
// a two-register value its integer part). False when the text is no valid
// level (Check_Value_Range has shown the message).
bool Osc_Trigger_Raw_Level(const T_Osc_Trigger_List& list, int row, int32_t& raw);
// The pre-trigger percentage of a row's pre-trigger text: 0..99; false (with
// the message of Check_Value_Range) otherwise.
bool Osc_Trigger_Pretrigger_Percent(const T_Osc_Trigger_List& list, int row, int32_t& percent);
// The pre-trigger length in samples: percent x samples / 100 to the nearest
// integer, an exact half to the even neighbour (64-bit arithmetic).
int64_t Osc_Pretrigger_Samples(int64_t percent, int64_t samples_per_channel);

// The program's trigger list (on the program's parameter table).
T_Osc_Trigger_List& Osc_Triggers();

// The insert callback on the program's list (the third argument is not used).
int Add_Osc_Trigger(int param_index, int axis, bool unused);
bool Osc_Trigger_Param_Missing();
int Osc_Trigger_Edge_Index(const QString& text);
