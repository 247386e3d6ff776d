// What the parameter windows ask of the drive link and of the oscilloscope:
// the request primitives a grid edit writes and reads with, whether the
// program is connected online, the rebuild of the monitor read list, and the
// insert callbacks of the oscilloscope's channel and trigger lists.
//
// The parameters do not link the drive link (it is built on them), so the
// program binds these at start-up to the drive link's own primitives
// (Drive_Param_Link in Comm_Funkce): every write of a parameter window goes
// through the same latch and failure path as every other request. Tests bind
// them to the same primitives on a fake library, or to recorders. An unbound request
// fails (returns false) and sends nothing.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

// Insert callback of the register picker and of the grids' context menus:
// (parameter index, axis) -> true when the target list is full, which stops
// the caller from inserting further parameters.
using T_Insert_Param = std::function<bool(int param, int axis)>;

// Opens the register picker with both axis buttons; the picker inserts
// through the callback until it is closed.
using T_Pick_Registers = std::function<void(const T_Insert_Param& insert)>;

// Kinds of insert target, the Tag of the context menu items.
enum TInsert_Kind : int { Insert_Monitor = 0, Insert_Osc_Channel = 1, Insert_Osc_Trigger = 2 };

struct T_Param_Link {
  // Write_Param_Value, Write_Param_Value_64, Read_Param_Value, Read_Param_Value_64.
  std::function<bool(int row, int axis, int32_t value)> Write;
  std::function<bool(int row, int axis, int32_t low, int32_t high)> Write_64;
  std::function<bool(int row, int axis)> Read;
  std::function<bool(int row, int axis)> Read_64;
  // Connected online (the drive reported the limits).
  std::function<bool()> Online;
  // Build_Monitor_Read_List: the user part of the monitor read list anew
  // from the monitor lists.
  std::function<void()> Monitor_Lists_Changed;
  // Add_Osc_Channel / Add_Osc_Trigger with their third argument 1.
  T_Insert_Param Add_Osc_Channel;
  T_Insert_Param Add_Osc_Trigger;
};

// The program's bindings (all empty until the program binds them).
T_Param_Link& Param_Link();

// The calls, each harmless while unbound (requests fail, Online is false,
// an insert reports "not full").
bool Link_Write(const T_Param_Link& link, int row, int axis, int32_t value);
bool Link_Write_64(const T_Param_Link& link, int row, int axis, int32_t low, int32_t high);
bool Link_Read(const T_Param_Link& link, int row, int axis);
bool Link_Read_64(const T_Param_Link& link, int row, int axis);
bool Link_Online();
void Link_Monitor_Lists_Changed();
