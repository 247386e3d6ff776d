// Loading a parameter-value file onto the drive, the part without requests
// and windows: matching the rows of the load table to parameters by their
// register address, the axis swap, the choice of groups and the range checks,
// the two request lists (the write list of matched rows and the raw list of
// unmatched rows written to their own address), the statuses the drive
// answered, the rows of the error window and the log lines.
//
// Two-register values (types 7 to 11 and 13): the high half is the row whose
// address is the low half's item + 1 (255 wraps to 0 of the same group) on the
// same axis, looked up by address after any swap, never as "the next line".
// Both halves are written or neither; a half without its partner gets code 6
// and is not written. 64-bit integers are compared with their limits exactly.
//
// UI thread; the table's values are atomics written by the monitoring thread,
// which the loading holds.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "Def_Params.h"
#include "KRL_Comm_Int_Types.h"
#include "Param_File.h"

// The user's choice of groups, and the axis swap.
struct T_Param_File_Choice {
  bool Common = false;
  bool Axis_1 = false;
  bool Axis_2 = false;
  bool Swap = false;
};

// The state of the load/save button of the group dialog: off when no box is
// ticked, when "Parameters Axis 1" is ticked and its target axis is missing
// (the first axis, or the second when swapped), or when "Parameters Axis 2"
// is ticked and its target axis is missing (the second, or the first when
// swapped). Saving passes both axes as present.
bool Param_File_Button_Enabled(bool common, bool axis_1, bool axis_2, bool swapped, bool first_axis_present,
                               bool second_axis_present);

// Matches every row without a code to the first parameter row (table order,
// second rows included) whose address on the row's axis is the row's address:
// Index_Param, or code 7. Returns the groups the matched rows belong to
// (common parameters, first axis, second axis).
T_Param_File_Groups Match_Load_Rows(const T_Param_Table& table, T_Pole_Load_Param& rows);

// The axis swap: a matched row of a parameter that is not common takes the
// other axis and that axis's address of its parameter; an unmatched row with
// a pair key takes the pair key's address. Both are marked swapped.
void Swap_Load_Rows(const T_Param_Table& table, T_Pole_Load_Param& rows);

// The row of the load table at this address, -1 when none.
int Find_Load_Row(const T_Pole_Load_Param& rows, uint8_t group, uint8_t item, uint8_t axis);

// Marks the rows to write and gives codes to the rows that can not be
// written; log_row(parameter, axis, load row) runs for each unmatched row
// and each row that got a code here. Unmatched rows are written raw (with a
// swap only when they took a pair key). Matched rows of selected groups: code
// 5 when the drive lacks the parameter on that axis, 6 when the value lies
// outside its limits or a half of a two-register value lacks its partner.
// Returns false when any row could not be marked (all-good).
bool Select_And_Check_Load_Rows(const T_Param_Table& table, T_Pole_Load_Param& rows,
                                const T_Param_File_Choice& choice,
                                const std::function<void(int, int, int)>& log_row = {});

// Whether the row's value lies within its parameter's limits by value type
// (high: the value of its second half for two-register types).
bool Load_Value_In_Range(const T_Param_Table& table, int param, int32_t low, int32_t high);

// A request list and, per item, the load-table row it came from.
struct T_Load_Request {
  std::vector<T_RW_Item> Items;
  std::vector<int> Rows;
};
// Par_Array_Axis of the raw list's items: a row of the load table, whose
// answers are stored into no parameter.
constexpr int16_t Load_Table_Axis = -2;

// The write list: one write per marked matched row in row order, targeted at
// its parameter row and the row's axis. Each target's axis state is marked as
// under way (not valid, its text the file's value text, status 0).
T_Load_Request Build_Write_List(T_Param_Table& table, const T_Pole_Load_Param& rows);
// The raw list: one write per marked unmatched row, at the row's address,
// targeted at the load table (Load_Table_Axis).
T_Load_Request Build_Raw_List(const T_Pole_Load_Param& rows);
// The statuses of an answered list: a written matched row with status s gets
// code 100 + s; a raw row 100 + s, or 0 when s is 0. False when any status
// was not 0.
bool Apply_Write_Statuses(T_Pole_Load_Param& rows, const T_Load_Request& list);
bool Apply_Raw_Statuses(T_Pole_Load_Param& rows, const T_Load_Request& list);

// One row of the error window.
struct T_Load_Error_Row {
  QString Oznaceni;
  QString Popis;
  int32_t Kod_Chyby = 0;
};
// The rows with a code, in row order.
std::vector<T_Load_Error_Row> Load_Error_Rows(const T_Pole_Load_Param& rows);
// The error window's short text of a code: 6 "value range", 7 "APP support",
// 102 "invalid address", 103 "range / RO", 104 "invalid data", else "other
// error".
QString Load_Error_Text(int32_t code);

// The log line of a parameter ("   - Invalid parameter: ..."): without a load
// row (saving) or for a row with code 0 the name, group and value; with a code
// its text (and the limits for code 6); for an unmatched row its key and "Not
// supported by application".
void Log_Param_File_Row(T_Param_Table& table, int param, int axis, const T_Def_Load_Param* row);
