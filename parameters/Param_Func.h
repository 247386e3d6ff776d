// The parameter grid's logic, without widgets: the small queries every module
// uses to read the parameter table (has a value, is valid, display text,
// common, lookup by register address), the group filter of the parameter
// page, the rows a fill produces with their row map, the refresh of the
// monitored rows, and the click, enter and tick rules of the group check
// lists.
//
// Every function works on a table passed in; the program passes
// Param_Table(). UI thread only: the table's values are written by the
// monitoring and job threads (atomics), so a text may combine a value and a
// validity flag from different cycles.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "Def_Params.h"

// ---- Queries ------------------------------------------------------------------
// axis 0 = first axis, 1 = second axis; row = parameter index.

// The row has a value on the axis (Enable; a common parameter's second axis
// answers from the first; a two-register type needs both rows).
bool Param_Has_Value(const T_Param_Table& table, int row, int axis);
// The value is valid (Enable and Correct_Value, likewise).
bool Param_Value_Valid(const T_Param_Table& table, int row, int axis);

// The display text of the row's value on the axis: "-" without a value; the
// axis's incorrect-value text while not valid; two-register types grouped
// from both halves; type 12 the text of the value list; type 14 the
// temperature text; other types grouped by their type. A common parameter
// has one state, its first axis's, so both axes show the same text.
QString Param_Value_Text(T_Param_Table& table, int row, int axis);

// The display text of the row's value on the axis is a number (a valid value
// of an integer, hexadecimal, binary or floating-point type): too wide for
// its cell it is cut at its start, so that its low digits stay in view.
bool Param_Value_Is_Number(const T_Param_Table& table, int row, int axis);

// Combine nonzero; false for a row outside the table.
bool Is_Common_Param(const T_Param_Table& table, int row);

// Whether a row takes part in a parameter file by the user's axis switches:
// a common parameter by the "common" switch, others by the switch of their
// axis (first for axis 0, second for axis 1). False for a row outside the
// table.
bool Param_Axis_Selected(const T_Param_Table& table, int row, int axis, bool common, bool first_axis,
                         bool second_axis);

// Any value type, for Find_Param_By_Address.
constexpr int Any_Param_Type = -9;

// The first row in table order (second rows of two-register values skipped,
// and rows of another type unless type is Any_Param_Type) whose first-axis
// address is (group, item): axis 0; else whose second-axis address is:
// axis 1. False (row and axis -1) when none matches.
bool Find_Param_By_Address(const T_Param_Table& table, int group, int item, int type, int& row, int& axis);

// The same on the program's table.
bool Param_Has_Value(int row, int axis);
bool Param_Value_Valid(int row, int axis);
QString Param_Value_Text(int row, int axis);
bool Is_Common_Param(int row);
bool Param_Axis_Selected(int row, int axis, bool common, bool first_axis, bool second_axis);
bool Find_Param_By_Address(int group, int item, int type, int& row, int& axis);

// ---- How a value cell looks ------------------------------------------------

enum class TParam_Cell_Look {
  No_Value,   // the drive lacks the parameter on that axis: grey
  Invalid,    // present, value not valid: red
  Read_Only,  // valid, not writable (by definition or by its limits): blue
  Writable,   // valid and writable: white with blue text
};
// The look of the row's value cell on the axis (a common parameter: its first
// axis, whatever the column).
TParam_Cell_Look Param_Cell_Look(const T_Param_Table& table, int row, int axis);

// ---- Group filter ---------------------------------------------------------------

// What the group lists choose.
struct T_Param_Filter {
  bool Incorrect = false;  // list parameters whose value is not valid on an axis
  std::array<bool, Max_Basic_Groups> Basic{};
  std::array<bool, Max_User_Groups> User{};
};

// Listed when the incorrect filter is on and the value is not valid on one
// of the axes (no value counts as not valid), when its basic group is chosen,
// or when one of its user groups is.
bool Param_Listed_By_Filter(const T_Param_Table& table, int row, const T_Param_Filter& filter);

// ---- Rows of the grid -------------------------------------------------------------

// Row map of a list or grid: entry r is what row r shows. For the parameter
// grid a parameter index, or Param_Caption_Row + basic group for a caption
// row. The grid's column header is not a row.
using T_Pole_Indexu_Param = std::vector<int32_t>;
constexpr int32_t Param_Caption_Row = 0x10000;

constexpr int Param_Grid_Columns = 5;  // name, value axis 1, value axis 2, unit, description
using T_Param_Row_Texts = std::array<QString, Param_Grid_Columns>;

struct T_Param_Grid_Rows {
  T_Pole_Indexu_Param Map;
  std::vector<T_Param_Row_Texts> Text;  // one per map entry
};

// The rows of a fill: in table order, for each listed parameter a caption
// row (the basic group's name) where the basic group changes, then the
// parameter's row (name, value text of each axis, unit, description); second
// rows of two-register values get no row.
T_Param_Grid_Rows Fill_Param_Rows(T_Param_Table& table, const T_Param_Filter& filter);

// Rewrites the value texts of the monitored parameter rows (Monitoring_Type
// 1); other rows keep theirs. Returns the rows whose text changed.
std::vector<int> Refresh_Param_Grid_Values(T_Param_Table& table, T_Param_Grid_Rows& rows);

// After a write with read-backs: the value texts of the rows of the given
// parameters, the first axis's column when axis 1 is present, the second's
// when axis 2 is. Returns the rows whose text changed.
std::vector<int> Show_Written_Param_Values(T_Param_Table& table, T_Param_Grid_Rows& rows,
                                           const std::vector<int>& params, bool axis_1_present,
                                           bool axis_2_present);

// ---- Group check lists --------------------------------------------------------------

// The two check lists of one group panel: the "All" list (its "All groups"
// item and, on the parameter page, "Incorrect Parameters") and the list of
// group names. The rules follow the lists' events:
//  - a click highlights the clicked item, but removes the highlight when the
//    item is the one clicked last; the list remembers the clicked item; the
//    grid is then refilled;
//  - entering one list removes every highlight of the other one and makes it
//    forget its clicked item;
//  - ticking a box in the "All" list sets every group box to the "All
//    groups" box; ticking in the group list ticks "All groups" exactly when
//    every group box is ticked (the click that comes with the tick refills);
//  - a click on the panel's header removes both lists' highlights and
//    refills.
// A highlight counts as a choice, like a tick.
class T_Group_Panel_Lists {
 public:
  enum TList { All_List = 0, Group_List = 1 };

  // all_groups_item: the "All groups" item of the "All" list;
  // incorrect_item: "Incorrect Parameters" (-1: the list has none).
  explicit T_Group_Panel_Lists(int all_groups_item = 0, int incorrect_item = -1);

  // Fill_Group_CheckList: count group boxes, all unticked and without
  // highlight; the "All" list's first item unticked; with highlight_first
  // the "All" list's first item highlighted (and remembered).
  void Fill_Groups(int count, bool highlight_first);
  // Highlights an item as a click would (remembered; another highlight of
  // the same list goes).
  void Highlight(TList list, int index);

  // The events. Click and Panel_Click want a refill afterwards.
  void Enter(TList list);
  void Click(TList list, int index);
  // The box of the item now has the state ticked.
  void Click_Check(TList list, int index, bool ticked);
  void Panel_Click();

  int Count(TList list) const { return static_cast<int>(lists_[list].Ticked.size()); }
  bool Ticked(TList list, int index) const;
  int Highlighted(TList list) const { return lists_[list].Highlight; }
  int Clicked(TList list) const { return lists_[list].Clicked; }
  // The list that was entered last (-1: none yet).
  int Focus() const { return focus_; }
  int All_Groups_Item() const { return all_groups_item_; }
  int Incorrect_Item() const { return incorrect_item_; }

  // Ticked or highlighted.
  bool Chosen(TList list, int index) const;
  // "All groups" chosen or the group's own item.
  bool Group_Chosen(int group) const;
  bool Incorrect_Chosen() const { return incorrect_item_ >= 0 && Chosen(All_List, incorrect_item_); }

 private:
  struct TState {
    std::vector<bool> Ticked;
    int Highlight = -1;
    int Clicked = -1;
  };
  bool Valid(TList list, int index) const { return index >= 0 && index < Count(list); }

  std::array<TState, 2> lists_;
  int all_groups_item_;
  int incorrect_item_;
  int focus_ = -1;
};

// The filter the page's two panels choose: "Incorrect Parameters" of the
// basic panel, the chosen basic groups and the chosen user groups.
T_Param_Filter Param_Filter_From_Lists(const T_Group_Panel_Lists& basic, const T_Group_Panel_Lists& user);
