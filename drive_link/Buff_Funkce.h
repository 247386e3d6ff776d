// Request arrays built from the parameter and fixed-register tables, and the
// routine that writes answers back into the tables.
//
// After a connect the initial read (job 1) learns through two information
// passes which parameters and fixed registers the drive has and which axes,
// links fixed registers to monitored parameters at the same address, builds
// the all-parameter request array and the monitor request array, and reads
// every parameter's default, minimum, maximum and value.
//
// Every item carries its answer target in Par_Array_Index / Par_Array_Axis:
// a parameter row with axis 0 or 1, a fixed register (Target_Fixed), a row
// of the parameter-value load table (Target_Load_Table, handled by the load
// code), or none (Target_None: commands whose answers are stored nowhere).
//
// Threads: the information passes, Create_RW_Buffers and the limits run on
// the job thread while the monitoring thread is not running; the refresh of
// all parameters on the UI thread while no job runs. The monitor array is
// guarded by its own lock: the monitoring thread takes a copy of it each
// cycle, and the monitor grids replace its user part between two cycles.
// Store_RW_Items_Results runs on whichever thread made the request.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KRL_Comm_Int_Types.h"

struct T_Monitor_Lists;

constexpr int16_t Target_Fixed = -1;
constexpr int16_t Target_Load_Table = -2;
constexpr int16_t Target_None = -3;

// Room for the items of the two monitor grids.
constexpr int Monitor_User_Capacity = 120;

// Sums of the last parameter information pass for one group of parameters.
struct T_Info_Counter {
  int32_t Monitor = 0;  // sum of Monitoring_Type
  int32_t RW = 0;       // sum of RW_Type
  int32_t RO = 0;       // number with RW_Type 0
};
enum : int { Info_Common = 0, Info_Axis_1 = 1, Info_Axis_2 = 2 };

// Item builders: a request for a parameter row on an axis (its address on
// that axis), for a fixed register, and for a register without a target.
T_RW_Item Param_Item(int row, int axis, uint8_t command, int32_t value = 0);
T_RW_Item Fix_Item(int n, uint8_t command, int32_t value = 0);
T_RW_Item Untargeted_Item(uint8_t group, uint8_t item, uint8_t command, int32_t value = 0);

// ---- Information passes (job 1) ---------------------------------------------

// Parameter information pass: every row on both axes (a common parameter on
// its first axis only) is read once; Enable, Correct_Value and Status_Value
// follow the answers, Axis_Present and the counters are recomputed. Returns
// 0, or 1 when the items cannot be allocated; a library error is left in
// library_result (the tables then stay as prepared, "?" and not valid).
int Read_Param_Info(int32_t& library_result);
void Get_Param_Info_Counters(int32_t& found, std::array<T_Info_Counter, 3>& counters);
int32_t Info_Monitor_Count();

// Links every fixed register to the first monitored parameter present at its
// address (first axis before second).
void Link_Fix_Params_To_Params();

// Fixed-register information pass over the registers not linked to a
// parameter; sets Osc_Registers_Present, in which a linked oscilloscope
// register counts as present when its parameter is. Results as above.
int Read_Fix_Param_Info(int32_t& library_result);
void Get_Fix_Param_Info_Counters(int32_t& found, int32_t& linked);
int32_t Fix_Monitor_Count();

// ---- Request arrays -------------------------------------------------------------

// Builds the all-parameter array (one read per row and axis present, table
// order, first axis before second) and the monitor array (fixed registers
// present from Fix_Index::First_Monitored on, then monitored parameters per
// axis present, then room for the user items, none yet). 0, or 2 / 3 when
// the all-parameter / monitor array cannot be allocated.
int Create_RW_Buffers();
// Empties both arrays and their counts.
void Free_RW_Buffers();

std::vector<T_RW_Item>& All_Param_Items();
int32_t All_Param_Count();

// Sends the all-parameter array to the drive; the library's result (offline
// or with no items, 0 without sending).
int32_t Send_Param_RW_Buffer();
void Set_RW_Items_Command(T_RW_Item* items, int count, uint8_t command);
void Set_RW_Items_Command(std::vector<T_RW_Item>& items, uint8_t command);

// Stores minimum (command 5), maximum (6) or default (7) of every item of the
// all-parameter array into its row (offline: the type's extremes and 0) and
// makes rows whose limits allow no value read-only. Returns 0, or the command
// of the first item with a status other than 0 (stored up to that item).
int Store_Param_Limits_From_Buffer();

// Stores the answers of commands 1, 2 and 3 into the tables: value, validity
// and status of parameters (the two rows of a two-register value as one
// pair) and fixed registers (a linked one into its parameter). Other commands
// and other targets are passed over.
void Store_RW_Items_Results(const T_RW_Item* items, int count);

// ---- Monitor array ------------------------------------------------------------

int32_t Monitor_Fix_Count();
int32_t Monitor_Param_Count();
int32_t Monitor_User_Count();
// A copy of the items in use (fixed, parameter and user part).
std::vector<T_RW_Item> Copy_Monitor_Items();
// Replaces the user part (at most Monitor_User_Capacity items are taken).
// The monitor grids call it while they hold a monitoring pause. False when
// no monitor array exists (not connected) or items were left out.
bool Set_Monitor_User_Items(const std::vector<T_RW_Item>& items);
// A monitor array exists (connected).
bool Monitor_Array_Exists();

// ---- Monitor lists ------------------------------------------------------------

// The user items of the two monitor lists: for each row of the first list,
// then of the second, whose parameter is not read in every cycle anyway
// (Monitoring_Type 0) and exists on the list's axis, a read of its address
// on that axis; a two-register value adds the read of its second row.
std::vector<T_RW_Item> Monitor_Read_Items(const T_Monitor_Lists& lists);
// Build_Monitor_Read_List: replaces the user part of the monitor array with
// those items between two monitoring cycles (under a monitoring pause).
// Nothing happens while no monitor array exists (not connected).
void Build_Monitor_Read_List(const T_Monitor_Lists& lists);
