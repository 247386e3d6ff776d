/*
 * Turns each request of the UI thread and of the job thread into request items, sends them through
 * Comm_Api and handles what comes back. The single-value UI primitives check the target, mark it
 * "?" through Target_Item, then use Single_Request to send, store the answers and check every
 * status. Send_UI_Items is the one point where a UI-thread library error becomes Request_Failed:
 * the latch is set, the connection is ended and the error is reported. Job-thread sends go through
 * Job_Register_Request or Send_Text_Block, which only return the library result and never set the
 * latch.
 */
#include "Comm_Funkce.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Buff_Funkce.h"
#include "Comm_Progress_Thread.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Context.h"
#include "Monitor_Func.h"
#include "Monitoring_Funkce.h"

namespace {

uint32_t Timeout_ms() { return static_cast<uint32_t>(Link_Context().settings->Comm_TimeOut_Used()); }

bool Latched() { return Link_Context().link->Comm_Error_Latch; }
bool Offline() { return Link_Context().link->Comm_Offline; }

// A library error of a UI-thread primitive: latch, end of the connection, report.
void Request_Failed(int32_t result, int32_t context) {
  // The latch is set before the disconnect and the report, so a primitive started meanwhile
  // already fails at its first check.
  Link_Context().link->Comm_Error_Latch = true;
  Request_Disconnect_Device();
  Zobrazeni_Chyby_Komunikace(result, context);
}

// Sends the items unless offline; false after a library error (reported).
bool Send_UI_Items(T_RW_Item* items, int count, int32_t context) {
  // count <= 0 counts as success without calling the library. The per-item error the library hands
  // back is not used here; item statuses are checked later by All_Status_OK.
  if (Offline() || count <= 0) return true;
  int32_t item_error = 0;
  const int32_t r = Comm_Api().Send_Buffer(items, static_cast<uint32_t>(count), Link_Context().link->Device_IP,
                                           &item_error, Timeout_ms());
  if (r == 0) return true;
  Request_Failed(r, context);
  return false;
}

bool All_Status_OK(const T_RW_Item* items, int count) {
  return std::all_of(items, items + count, [](const T_RW_Item& it) { return it.Status == 0; });
}

// The target exists: a parameter row on axis 0 or 1, or a fixed register.
bool Valid_Target(int index, int axis) {
  // A negative axis selects the fixed-register table, so -1 and any other negative value mean the
  // same. Parameter rows accept only axes 0 and 1.
  if (axis < 0) return T_Pole_Fix_Param::In_Range(index);
  return axis <= 1 && Link_Context().params->Valid_Row(index);
}

// The table's current raw value of a target (what an offline read keeps).
int32_t Current_Value(int index, int axis) {
  const T_Link_Context& c = Link_Context();
  if (axis >= 0) return c.params->Value(index, axis);
  const T_Fix_Param e = c.fix->Entry(index);
  // A fixed register linked to a parameter has no value of its own here, so an offline read keeps
  // the linked parameter's value.
  return e.Share_Param_Index >= 0 ? c.params->Value(e.Share_Param_Index, e.Share_Param_Axis) : e.Value;
}

// Marks the target as under way and builds its item.
T_RW_Item Target_Item(int index, int axis, uint8_t command, int32_t value) {
  const T_Link_Context& c = Link_Context();
  if (axis < 0) {
    // The "?" text is set before anything is sent, so after a library error the target keeps
    // showing "?".
    c.fix->Set_Fix_Param_Incorrect_Text(index, QStringLiteral("?"));
    return Fix_Item(index, command, value);
  }
  c.params->Set_Incorrect_Text(index, axis, QStringLiteral("?"));
  return Param_Item(index, axis, command, value);
}

// Steps 2 to 6 of the single-value primitives on their own items.
template <size_t N>
bool Single_Request(std::array<T_RW_Item, N>& items, int32_t context) {
  if (!Send_UI_Items(items.data(), static_cast<int>(N), context)) return false;
  Store_RW_Items_Results(items.data(), static_cast<int>(N));
  return All_Status_OK(items.data(), static_cast<int>(N));
}

// One register request of the job thread; true when the result and the
// item's status are both 0 (offline: true without sending).
bool Job_Register_Request(T_RW_Item& item, int32_t* library_result) {
  // The result is cleared first, so a request refused by the latch or kept offline reports 0.
  if (library_result) *library_result = 0;
  if (Latched()) return false;
  if (Offline()) return true;
  int32_t item_error = 0;
  const int32_t r = Comm_Api().Send_Buffer(&item, 1, Link_Context().link->Device_IP, &item_error, Timeout_ms());
  if (library_result) *library_result = r;
  return r == 0 && item.Status == 0;
}

}  // namespace

// ---- UI thread ---------------------------------------------------------------------

bool Write_Param_Value(int index, int axis, int32_t value) {
  // The latch and target checks come before TMonitoring_Pause, so a refused request never holds
  // the monitoring thread.
  if (Latched() || !Valid_Target(index, axis)) return false;
  TMonitoring_Pause pause;
  std::array<T_RW_Item, 1> items{Target_Item(index, axis, Cmd_Write, value)};
  return Single_Request(items, Context_Write);
}

bool Read_Param_Value(int index, int axis) {
  if (Latched() || !Valid_Target(index, axis)) return false;
  TMonitoring_Pause pause;
  std::array<T_RW_Item, 1> items{Target_Item(index, axis, Cmd_Read, Current_Value(index, axis))};
  return Single_Request(items, Context_Read);
}

bool Write_Param_Value_64(int index, int axis, int32_t low, int32_t high) {
  // Both rows must be valid targets before either half is marked or sent. For row 7 on axis 0,
  // rows 7 and 8 are checked.
  if (Latched() || !Valid_Target(index, axis) || !Valid_Target(index + 1, axis)) return false;
  TMonitoring_Pause pause;
  std::array<T_RW_Item, 2> items{Target_Item(index, axis, Cmd_Write, low),
                                 Target_Item(index + 1, axis, Cmd_Write, high)};
  return Single_Request(items, Context_Write);
}

bool Read_Param_Value_64(int index, int axis) {
  if (Latched() || !Valid_Target(index, axis) || !Valid_Target(index + 1, axis)) return false;
  TMonitoring_Pause pause;
  std::array<T_RW_Item, 2> items{Target_Item(index, axis, Cmd_Read, Current_Value(index, axis)),
                                 Target_Item(index + 1, axis, Cmd_Read, Current_Value(index + 1, axis))};
  return Single_Request(items, Context_Read);
}

bool Send_RW_Items(T_RW_Item* items, int count) {
  if (Latched()) return false;
  // An empty request returns true before the pause, so the monitoring thread is not held.
  if (count <= 0) return true;
  TMonitoring_Pause pause;
  if (!Send_UI_Items(items, count, Context_Items)) return false;
  Store_RW_Items_Results(items, count);
  return All_Status_OK(items, count);
}

bool Send_RW_Items_Context(T_RW_Item* items, int count, int32_t context, bool store) {
  if (Latched()) return false;
  if (count <= 0) return true;
  TMonitoring_Pause pause;
  if (!Send_UI_Items(items, count, context)) return false;
  if (store) Store_RW_Items_Results(items, count);
  // Only library errors count here. The caller reads each item's own status.
  return true;
}

bool Read_Mem_Array(uint32_t* data, uint32_t word_address, uint32_t word_count) {
  if (Latched()) return false;
  TMonitoring_Pause pause;
  // The pause is taken even offline, and offline `data` is left as the caller gave it.
  if (Offline()) return true;
  int32_t words_done = 0;
  const int32_t r = Comm_Api().Send_Mem_Array(Cmd_Word_Read, word_address, data, word_count, &words_done,
                                              Link_Context().link->Device_IP, Timeout_ms());
  if (r == 0) return true;
  Request_Failed(r, Context_Mem_Read);
  return false;
}

bool Refresh_All_Params() {
  if (Latched()) return false;
  TMonitoring_Pause pause;
  bool ok = true;
  if (!Offline()) {
    std::vector<T_RW_Item>& all = All_Param_Items();
    // Each pass overwrites the command of every item in the shared array, so after a full refresh
    // the array holds the maximum-read command. A pass whose statuses fail still lets the later
    // passes run.
    for (const uint8_t command : {Cmd_Read, Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max}) {
      Set_RW_Items_Command(all, command);
      const int32_t r = Send_Param_RW_Buffer();
      if (r != 0) {
        Request_Failed(r, Context_Refresh);
        // A library error returns before the grid refill, so the grid keeps its previous contents.
        return false;
      }
      if (command == Cmd_Read) {
        Store_RW_Items_Results(all.data(), static_cast<int>(all.size()));
        // `ok` is placed last so the status check is always evaluated, even after an earlier
        // failed pass.
        ok = All_Status_OK(all.data(), static_cast<int>(all.size())) && ok;
      } else {
        ok = Store_Param_Limits_From_Buffer() == 0 && ok;
      }
    }
  }
  Link_Context().host->Refill_Param_Grid();
  return ok;
}

T_Param_Link Drive_Param_Link() {
  T_Param_Link l;
  l.Write = [](int row, int axis, int32_t value) { return Write_Param_Value(row, axis, value); };
  l.Write_64 = [](int row, int axis, int32_t low, int32_t high) { return Write_Param_Value_64(row, axis, low, high); };
  l.Read = [](int row, int axis) { return Read_Param_Value(row, axis); };
  l.Read_64 = [](int row, int axis) { return Read_Param_Value_64(row, axis); };
  l.Online = [] { return Link_Context().link->Comm_Online.load(); };
  l.Monitor_Lists_Changed = [] { Build_Monitor_Read_List(Monitor_Lists()); };
  return l;
}

// ---- Job thread --------------------------------------------------------------------

bool Send_Text_Block(const char* text, int& length, int& line_count, int& phase, bool last_block,
                     int32_t& library_result) {
  if (Latched()) return false;
  // The phase is switched to Last before the address is built, so a last block goes to the Last
  // page whatever phase the caller passed.
  if (last_block) phase = Text_Block_Last;
  // The text with its NUL in whole words, the rest of the last word zero.
  const size_t bytes = static_cast<size_t>(std::max(length, 0));
  // One extra byte is counted for the NUL, then the total is rounded up to whole words. Length 10
  // needs 11 bytes, so 3 words; length 12 needs 13 bytes, so 4 words. A negative length sends one
  // zero word.
  const uint32_t words = static_cast<uint32_t>((bytes + 1 + 3) / 4);
  std::vector<uint32_t> buffer(words, 0);
  if (bytes > 0) std::memcpy(buffer.data(), text, bytes);
  int32_t words_done = 0;
  library_result = 0;
  const bool offline = Offline();
  if (!offline) {
    // Each phase has its own range of 256 word addresses. Phase 2 with line_count 5 gives address
    // 517.
    const uint32_t address = static_cast<uint32_t>(phase) * 256u + static_cast<uint32_t>(line_count);
    library_result = Comm_Api().Send_Mem_Array(Cmd_Word_Write, address, buffer.data(), words, &words_done,
                                               Link_Context().link->Device_IP, Timeout_ms());
  }
  // line_count and length are cleared even after a failed or offline send.
  line_count = 0;
  length = 0;
  if (phase == Text_Block_First) phase = Text_Block_Next;
  return offline || (library_result == 0 && words_done == static_cast<int32_t>(words));
}

bool Write_User_Prog_Command(int32_t value, int32_t* library_result) {
  T_RW_Item item = Untargeted_Item(24, 0, Cmd_Write, value);
  return Job_Register_Request(item, library_result);
}

bool Write_User_Prog_Flash_Command(int32_t value, int32_t* library_result) {
  T_RW_Item item = Untargeted_Item(24, 4, Cmd_Write, value);
  return Job_Register_Request(item, library_result);
}

bool Read_User_Prog_Flags(int32_t& flags, int32_t* library_result) {
  T_RW_Item item = Untargeted_Item(24, 1, Cmd_Read, -1);
  const bool ok = Job_Register_Request(item, library_result);
  // `flags` is copied even when the request fails. Offline or while latched the item is not sent,
  // so the preset -1 is returned.
  flags = item.Value;
  return ok;
}
