/*
 * Builds, sends and stores back the request arrays of the drive link. The information passes send
 * one read per register, mark what answered and leave counts in file globals; Create_RW_Buffers
 * sizes the all-parameter array and the monitor array from those counts, so it needs the passes to
 * have run first. Every item carries its table row and axis in Par_Array_Index and Par_Array_Axis,
 * which Store_RW_Items_Results and Store_Param_Limits_From_Buffer use to route answers back. The
 * monitor array is reached only under its own mutex, and its user part can be replaced while the
 * rest stays.
 */
#include "Buff_Funkce.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>

#include "Def_Comm.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Context.h"
#include "Monitor_Func.h"
#include "Monitoring_Funkce.h"

namespace {

// Counters of the last information passes (job thread writes, the UI thread
// reads them inside a synchronised call or after the job).
int32_t g_info_found = 0;
// Found registers whose Monitoring_Type is 1; together with g_fix_monitor it sizes the monitored
// part of the monitor array.
int32_t g_info_monitor = 0;
// Indexed by Info_Common, Info_Axis_1 and Info_Axis_2.
std::array<T_Info_Counter, 3> g_info_counters{};
int32_t g_fix_found = 0;
int32_t g_fix_linked = 0;
int32_t g_fix_monitor = 0;

// One read per enabled axis register; the limit passes reuse it after changing the commands.
std::vector<T_RW_Item> g_all_items;

// Items [0, fix_count) are fixed registers, the next param_count are monitored parameters, then
// Monitor_User_Capacity slots of which the first user_count are in use.
struct TMonitor_Array {
  std::mutex lock;
  std::vector<T_RW_Item> items;  // fixed part, parameter part, room for the user part
  int32_t fix_count = 0;
  int32_t param_count = 0;
  int32_t user_count = 0;
};
TMonitor_Array& Monitor() {
  static TMonitor_Array m;
  return m;
}

// Row and axis travel in Par_Array_Index and Par_Array_Axis so that an answer finds its table
// entry again; Number and Status start at 0.
T_RW_Item Make_Item(uint8_t group, uint8_t item, uint8_t command, int32_t value, int index, int16_t axis) {
  T_RW_Item it{};
  it.Command = command;
  it.Group = group;
  it.Item = item;
  it.Number = 0;
  it.Value = value;
  it.Status = 0;
  it.Par_Array_Index = static_cast<int16_t>(index);
  it.Par_Array_Axis = axis;
  return it;
}

uint32_t Timeout_ms(const T_Link_Context& c) { return static_cast<uint32_t>(c.settings->Comm_TimeOut_Used()); }

// Offline or with nothing to send it returns 0 without the library, so callers take it as success
// and the items keep Status 0 and their built values. The per-item error is dropped.
int32_t Send_Items(T_RW_Item* items, size_t count) {
  const T_Link_Context& c = Link_Context();
  if (c.link->Comm_Offline || count == 0) return 0;
  int32_t item_error = 0;
  return Comm_Api().Send_Buffer(items, static_cast<uint32_t>(count), c.link->Device_IP, &item_error, Timeout_ms(c));
}

// Only these answers carry a value for the table; minimum, maximum and default go through
// Store_Param_Limits_From_Buffer.
bool Stores_Answer(uint8_t command) {
  return command == Cmd_Read || command == Cmd_Write || command == Cmd_Block_Read;
}

}  // namespace

T_RW_Item Param_Item(int row, int axis, uint8_t command, int32_t value) {
  const T_Param_Table& t = *Link_Context().params;
  // Any axis other than 1 is taken as axis 0.
  const int a = axis == 1 ? 1 : 0;
  uint8_t group = 0, item = 0;
  // An invalid row gives address (0,0) but still carries its row index.
  if (t.Valid_Row(row)) {
    group = t.T_Pole_Param[row].Axis_Param[a].Adr_Group;
    item = t.T_Pole_Param[row].Axis_Param[a].Adr_Item;
  }
  return Make_Item(group, item, command, value, row, static_cast<int16_t>(a));
}

T_RW_Item Fix_Item(int n, uint8_t command, int32_t value) {
  uint8_t group = 0, item = 0;
  if (T_Pole_Fix_Param::In_Range(n)) {
    group = Fix_Param_Defs()[n].Adr_Group;
    item = Fix_Param_Defs()[n].Adr_Item;
  }
  return Make_Item(group, item, command, value, n, Target_Fixed);
}

T_RW_Item Untargeted_Item(uint8_t group, uint8_t item, uint8_t command, int32_t value) {
  // Index -1 with Target_None: Store_RW_Items_Results skips it, being neither fixed nor axis 0 or
  // 1.
  return Make_Item(group, item, command, value, -1, Target_None);
}

// ---- Information passes ---------------------------------------------------------

int Read_Param_Info(int32_t& library_result) {
  const T_Link_Context& c = Link_Context();
  T_Param_Table& t = *c.params;
  std::vector<T_RW_Item> info;
  try {
    // Two items per row at most; a failed reservation returns 1 before any table state changes.
    info.reserve(2 * static_cast<size_t>(t.Count()));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Cleared here and set again only by found registers of uncombined rows.
  c.link->Axis_Present[0] = false;
  c.link->Axis_Present[1] = false;

  for (int row = 0; row < t.Count(); ++row) {
    T_Def_Param& p = t.T_Pole_Param[row];
    for (int a = 0; a < 2; ++a) {
      p.Axis_Param[a].Correct_Value = false;
      p.Axis_Param[a].Status_Value = 0;
      t.Set_Incorrect_Text(row, a, QStringLiteral("?"));
    }
    // A combined row is read on axis 0 only, and its axis 1 stays disabled.
    if (p.Combine != 0) p.Axis_Param[1].Enable = false;
    info.push_back(Param_Item(row, 0, Cmd_Read));
    if (p.Combine == 0) info.push_back(Param_Item(row, 1, Cmd_Read));
  }

  library_result = Send_Items(info.data(), info.size());
  // On a library failure the result is 0 with library_result set: the table stays marked "?" and
  // the counters keep their earlier values.
  if (library_result != 0) return 0;

  g_info_found = 0;
  g_info_monitor = 0;
  g_info_counters = {};
  for (const T_RW_Item& it : info) {
    const int row = it.Par_Array_Index;
    const int a = it.Par_Array_Axis;
    T_Def_Param& p = t.T_Pole_Param[row];
    T_Param_Axis& pa = p.Axis_Param[a];
    const bool ok = it.Status == 0;
    pa.Enable = ok;
    pa.Correct_Value = ok;
    pa.Status_Value = it.Status;
    if (!ok) continue;
    ++g_info_found;
    if (p.Monitoring_Type == 1) ++g_info_monitor;
    // A combined row counts in the common group; an uncombined answer on axis 1 counts in
    // Info_Axis_2.
    const int group = p.Combine != 0 ? Info_Common : (a == 0 ? Info_Axis_1 : Info_Axis_2);
    T_Info_Counter& k = g_info_counters[group];
    // With RW_Type 1 the register counts as read-write, with 0 as read-only.
    k.Monitor += p.Monitoring_Type;
    k.RW += p.RW_Type;
    k.RO += 1 - p.RW_Type;
    if (p.Combine == 0) c.link->Axis_Present[a] = true;
  }
  return 0;
}

void Get_Param_Info_Counters(int32_t& found, std::array<T_Info_Counter, 3>& counters) {
  found = g_info_found;
  counters = g_info_counters;
}

int32_t Info_Monitor_Count() { return g_info_monitor; }

// Kept for Get_Fix_Param_Info_Counters.
void Link_Fix_Params_To_Params() { g_fix_linked = Link_Context().fix->Link_Fix_Params_To_Params(); }

int Read_Fix_Param_Info(int32_t& library_result) {
  const T_Link_Context& c = Link_Context();
  T_Pole_Fix_Param& fix = *c.fix;
  std::vector<T_RW_Item> info;
  try {
    info.reserve(Fix_Param_Count);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int n = 0; n < Fix_Param_Count; ++n) {
    fix.Prepare_Fix_Param_Info(n);
    // Entries shared with a parameter row are not read here; their presence comes from the
    // parameter table below.
    if (fix.Entry(n).Share_Param_Index < 0) info.push_back(Fix_Item(n, Cmd_Read));
  }

  library_result = Send_Items(info.data(), info.size());
  if (library_result != 0) return 0;

  g_fix_found = 0;
  g_fix_monitor = 0;
  for (const T_RW_Item& it : info) {
    const int n = it.Par_Array_Index;
    fix.Store_Fix_Param_Info(n, it.Status, it.Value);
    if (it.Status != 0) continue;
    ++g_fix_found;
    // Only found entries from First_Monitored on count toward the monitor array.
    if (n >= Fix_Index::First_Monitored) ++g_fix_monitor;
  }
  // Oscilloscope registers count as present only when every entry up to Last_Oscilloscope is, a
  // shared entry through its parameter's value.
  bool osc = true;
  for (int n = 0; n <= Fix_Index::Last_Oscilloscope; ++n) {
    const T_Fix_Param e = fix.Entry(n);
    const bool present = e.Share_Param_Index >= 0 ? c.params->Param_Has_Value(e.Share_Param_Index, e.Share_Param_Axis)
                                                   : e.Enable;
    if (!present) osc = false;
  }
  c.link->Osc_Registers_Present = osc;
  return 0;
}

void Get_Fix_Param_Info_Counters(int32_t& found, int32_t& linked) {
  found = g_fix_found;
  linked = g_fix_linked;
}

int32_t Fix_Monitor_Count() { return g_fix_monitor; }

// ---- Request arrays -------------------------------------------------------------

int Create_RW_Buffers() {
  const T_Link_Context& c = Link_Context();
  const T_Param_Table& t = *c.params;
  try {
    g_all_items.clear();
    // A negative count reserves nothing; return codes 2 and 3 tell which reservation failed.
    g_all_items.reserve(static_cast<size_t>(std::max(g_info_found, 0)));
  } catch (const std::bad_alloc&) {
    return 2;
  }
  std::vector<T_RW_Item> monitor;
  try {
    monitor.reserve(static_cast<size_t>(std::max(g_fix_monitor + g_info_monitor, 0)) + Monitor_User_Capacity);
  } catch (const std::bad_alloc&) {
    return 3;
  }
  // The fixed part comes first: present registers from First_Monitored on.
  for (int n = Fix_Index::First_Monitored; n < Fix_Param_Count; ++n)
    if (c.fix->Fix_Param_Present(n)) monitor.push_back(Fix_Item(n, Cmd_Read));
  const int32_t fix_count = static_cast<int32_t>(monitor.size());
  for (int row = 0; row < t.Count(); ++row) {
    const T_Def_Param& p = t.T_Pole_Param[row];
    for (int a = 0; a < 2; ++a) {
      if (!p.Axis_Param[a].Enable) continue;
      g_all_items.push_back(Param_Item(row, a, Cmd_Read));
      // A monitored parameter goes into both arrays.
      if (p.Monitoring_Type == 1) monitor.push_back(Param_Item(row, a, Cmd_Read));
    }
  }
  const int32_t param_count = static_cast<int32_t>(monitor.size()) - fix_count;
  // The appended slots are value-initialised, all fields zero, as room for the user part.
  monitor.resize(monitor.size() + Monitor_User_Capacity);

  TMonitor_Array& m = Monitor();
  // Built outside the lock and moved in under it, so a reader sees either the whole old array or
  // the whole new one.
  std::lock_guard<std::mutex> guard(m.lock);
  m.items = std::move(monitor);
  m.fix_count = fix_count;
  m.param_count = param_count;
  m.user_count = 0;
  return 0;
}

void Free_RW_Buffers() {
  g_all_items.clear();
  // shrink_to_fit gives the memory back, not only the elements.
  g_all_items.shrink_to_fit();
  TMonitor_Array& m = Monitor();
  std::lock_guard<std::mutex> guard(m.lock);
  m.items.clear();
  m.fix_count = 0;
  m.param_count = 0;
  m.user_count = 0;
}

// The reference stays tied to the array that Create_RW_Buffers and Free_RW_Buffers refill and
// empty.
std::vector<T_RW_Item>& All_Param_Items() { return g_all_items; }
int32_t All_Param_Count() { return static_cast<int32_t>(g_all_items.size()); }

int32_t Send_Param_RW_Buffer() { return Send_Items(g_all_items.data(), g_all_items.size()); }

void Set_RW_Items_Command(T_RW_Item* items, int count, uint8_t command) {
  for (int i = 0; i < count; ++i) items[i].Command = command;
}

void Set_RW_Items_Command(std::vector<T_RW_Item>& items, uint8_t command) {
  Set_RW_Items_Command(items.data(), static_cast<int>(items.size()), command);
}

// Stops at the first failed answer and returns its command (Cmd_Read_Min, Cmd_Read_Max or
// Cmd_Read_Default), 0 when all succeed; answers before it stay stored. Offline, the type limits
// and a default of 0 stand in.
int Store_Param_Limits_From_Buffer() {
  const T_Link_Context& c = Link_Context();
  T_Param_Table& t = *c.params;
  const bool offline = c.link->Comm_Offline;
  std::vector<int> max_rows;
  int result = 0;
  for (const T_RW_Item& it : g_all_items) {
    const int row = it.Par_Array_Index;
    // Fixed and untargeted items have a negative axis and are skipped.
    if (!t.Valid_Row(row) || it.Par_Array_Axis < 0) continue;
    T_Def_Param& p = t.T_Pole_Param[row];
    if (it.Command == Cmd_Read_Min) {
      if (it.Status != 0) {
        result = Cmd_Read_Min;
        break;
      }
      if (offline)
        t.Set_Param_Min_To_Type_Min(row);
      else
        p.Range_Min = it.Value;
    } else if (it.Command == Cmd_Read_Max) {
      if (it.Status != 0) {
        result = Cmd_Read_Max;
        break;
      }
      if (offline)
        t.Set_Param_Max_To_Type_Max(row);
      else
        p.Range_Max = it.Value;
      // Only rows whose maximum was stored get their read-only flag set below.
      max_rows.push_back(row);
    } else if (it.Command == Cmd_Read_Default) {
      if (it.Status != 0) {
        result = Cmd_Read_Default;
        break;
      }
      p.Default = offline ? 0 : it.Value;
    }
  }
  // Read-only by limits once every maximum of the pass is in: the limits of a
  // two-register value span both of its rows.
  for (int row : max_rows) t.T_Pole_Param[row].Device_RO_Type = t.Param_Range_Not_Set(row);
  return result;
}

void Store_RW_Items_Results(const T_RW_Item* items, int count) {
  const T_Link_Context& c = Link_Context();
  T_Param_Table& t = *c.params;
  std::vector<T_Fix_Answer> fix_answers;

  // Second rows of two-register values in this batch, so that both halves of
  // a value go into the table as one pair.
  std::unordered_map<int, int> second_rows;
  // Keyed row*2+axis: row 10 on axis 1 gives 21, mapped to the item's index.
  for (int i = 0; i < count; ++i) {
    const T_RW_Item& it = items[i];
    const int a = it.Par_Array_Axis;
    if ((a == 0 || a == 1) && Stores_Answer(it.Command) && t.Valid_Row(it.Par_Array_Index) &&
        Is_Second_Row_Type(t.T_Pole_Param[it.Par_Array_Index].Unit_Type))
      second_rows[it.Par_Array_Index * 2 + a] = i;
  }
  std::vector<bool> value_stored;
  // Only allocated when a pair is possible; empty means nothing was stored ahead.
  if (!second_rows.empty()) value_stored.assign(static_cast<size_t>(count), false);

  for (int i = 0; i < count; ++i) {
    const T_RW_Item& it = items[i];
    if (!Stores_Answer(it.Command)) continue;
    const int row = it.Par_Array_Index;
    const int axis = it.Par_Array_Axis;
    if (axis == Target_Fixed) {
      fix_answers.push_back(T_Fix_Answer{row, it.Status, it.Value});
      continue;
    }
    if ((axis != 0 && axis != 1) || !t.Valid_Row(row)) continue;
    const bool ok = it.Status == 0;
    // Skips a second half already stored together with its first half.
    if (ok && !(value_stored.empty() ? false : value_stored[i])) {
      bool pair = false;
      if (Is_64Bit_Type(t.T_Pole_Param[row].Unit_Type)) {
        // The second half is the next row on the same axis: row 10, axis 0 looks up key 22.
        auto f = second_rows.find((row + 1) * 2 + axis);
        // When the second half failed, the first is stored on its own.
        if (f != second_rows.end() && items[f->second].Status == 0) {
          t.Store_Value_Pair(row, axis, it.Value, items[f->second].Value);
          value_stored[f->second] = true;
          pair = true;
        }
      }
      if (!pair) t.Store_Value(row, axis, it.Value);
    }
    // Status goes to the axis that State_Axis gives for the row, which may differ from the item's
    // axis.
    T_Param_Axis& pa = t.T_Pole_Param[row].Axis_Param[t.State_Axis(row, axis)];
    pa.Correct_Value = ok;
    pa.Status_Value = it.Status;
  }
  // Fixed answers are handed over together once the batch is done.
  if (!fix_answers.empty()) c.fix->Store_Fix_Param_Answers(fix_answers);
}

// ---- Monitor array ------------------------------------------------------------

int32_t Monitor_Fix_Count() {
  std::lock_guard<std::mutex> guard(Monitor().lock);
  return Monitor().fix_count;
}

int32_t Monitor_Param_Count() {
  std::lock_guard<std::mutex> guard(Monitor().lock);
  return Monitor().param_count;
}

int32_t Monitor_User_Count() {
  std::lock_guard<std::mutex> guard(Monitor().lock);
  return Monitor().user_count;
}

// Only the used part is copied, clipped to the array's size, so a missing array gives no items.
std::vector<T_RW_Item> Copy_Monitor_Items() {
  TMonitor_Array& m = Monitor();
  std::lock_guard<std::mutex> guard(m.lock);
  const size_t n = static_cast<size_t>(m.fix_count + m.param_count + m.user_count);
  const auto end = m.items.begin() + static_cast<std::ptrdiff_t>(std::min(n, m.items.size()));
  return std::vector<T_RW_Item>(m.items.begin(), end);
}

// False when the array lacks the user part or items had to be cut: with capacity C and C+3 items,
// C are copied and user_count is C.
bool Set_Monitor_User_Items(const std::vector<T_RW_Item>& items) {
  TMonitor_Array& m = Monitor();
  std::lock_guard<std::mutex> guard(m.lock);
  const size_t first = static_cast<size_t>(m.fix_count + m.param_count);
  if (m.items.size() < first + Monitor_User_Capacity) return false;
  const size_t n = std::min(items.size(), static_cast<size_t>(Monitor_User_Capacity));
  std::copy_n(items.begin(), n, m.items.begin() + static_cast<std::ptrdiff_t>(first));
  m.user_count = static_cast<int32_t>(n);
  return n == items.size();
}

bool Monitor_Array_Exists() {
  TMonitor_Array& m = Monitor();
  std::lock_guard<std::mutex> guard(m.lock);
  return !m.items.empty();
}

// ---- Monitor lists ------------------------------------------------------------

std::vector<T_RW_Item> Monitor_Read_Items(const T_Monitor_Lists& lists) {
  const T_Param_Table& t = *Link_Context().params;
  std::vector<T_RW_Item> items;
  for (int axis = 0; axis < 2; ++axis) {
    const T_Monitor_List& list = lists.List(axis);
    // List rows are numbered from 1.
    for (int r = 1; r <= list.Count(); ++r) {
      const int p = list.Param(r);
      if (!t.Valid_Row(p)) continue;
      const T_Def_Param& d = t.T_Pole_Param[p];
      // Parameters with a nonzero Monitoring_Type are skipped, as the monitored part already holds
      // type 1; a disabled axis is skipped too.
      if (d.Monitoring_Type != 0 || !d.Axis_Param[axis].Enable) continue;
      items.push_back(Param_Item(p, axis, Cmd_Read));
      // A 64-bit value also reads its next row, as its second half.
      if (Is_64Bit_Type(d.Unit_Type) && t.Valid_Row(p + 1)) items.push_back(Param_Item(p + 1, axis, Cmd_Read));
    }
  }
  return items;
}

void Build_Monitor_Read_List(const T_Monitor_Lists& lists) {
  // Before Create_RW_Buffers or after Free_RW_Buffers there is nothing to fill.
  if (!Monitor_Array_Exists()) return;
  // The user part is replaced while a TMonitoring_Pause is alive.
  TMonitoring_Pause pause;
  Set_Monitor_User_Items(Monitor_Read_Items(lists));
}
