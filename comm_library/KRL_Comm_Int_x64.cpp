// The exported functions: thin C wrappers that check pointers and lengths,
// find the interface and call it. No exception ever leaves an export.
#include "KRL_Comm_Int_x64.h"

#include <bit>
#include <mutex>

#include "Comm_Func.h"
#include "Comm_Interface.h"

namespace {

std::mutex G_Mutex;  // guards G_Interface while an interface is created, found or destroyed
// The single interface of the process, owned through this raw pointer from Create_Interface until
// Destroy_Interface deletes it.
krl::TComm_Interface* G_Interface = nullptr;

// Runs f on the interface between Enter and Leave; `none` when there is none.
template <class F>
int32_t With_Interface(F f, int32_t none = KRV_No_Connection) {
  krl::TComm_Interface* itf;
  {
    // Enter is called under the same mutex Destroy_Interface takes, so the interface cannot be
    // deleted between reading the pointer and entering it; f itself runs outside the lock.
    std::lock_guard lock(G_Mutex);
    itf = G_Interface;
    if (itf == nullptr || !itf->Enter()) return none;
  }
  // Leave runs from a destructor, so it pairs with each successful Enter even when f throws.
  struct Leave {
    krl::TComm_Interface* Itf;
    ~Leave() { Itf->Leave(); }
  } leave{itf};
  return f(*itf);
}

// ---- typed register access: each call builds its own items

struct T_Typed_Items {
  // Command of each item, up to 6: three values of an 8-byte type at two registers each.
  uint8_t Command[6];
  uint8_t Offset[6];  // item + offset (8-bit wrap)
  // Items in use, from 1 to 6.
  size_t Count;
};

// Sends the items with `halves` as their values. Returns the result code;
// `written` tells whether the answer's values went back into `halves`.
int32_t Typed_Request(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, const T_Typed_Items& plan,
                      uint32_t* halves, bool& written) {
  // The six items are built fresh on each call with Number 1. For writes the values are sent; for
  // reads they are only placeholders that the answer overwrites.
  written = false;
  T_RW_Item items[6] = {};
  for (size_t i = 0; i < plan.Count; ++i) {
    items[i].Command = plan.Command[i];
    items[i].Group = group;
    items[i].Item = uint8_t(item + plan.Offset[i]);
    items[i].Number = 1;
    items[i].Value = int32_t(halves[i]);
  }
  int32_t item_error = 0;
  const int32_t r = With_Interface([&](krl::TComm_Interface& itf) {
    return itf.Send_Buffer(items, uint32_t(plan.Count), ip, &item_error, timeout_ms);
  });
  // When the request fails, items are not copied back and written stays false, so callers keep
  // their old values.
  if (r != KRV_OK) return r;
  // Values are copied back even when some items report a status.
  for (size_t i = 0; i < plan.Count; ++i) halves[i] = uint32_t(items[i].Value);
  written = true;
  if (item_error == 0) return KRV_OK;
  // The first item with a nonzero status decides the code: 1 gives Unknown_Command, 2 and 3 their
  // Device_Status codes, anything else Error_In_Data.
  for (size_t i = 0; i < plan.Count; ++i) {
    switch (items[i].Status) {
      case 0: continue;
      case 1: return KRV_Unknown_Command;
      case 2: return KRV_Device_Status_2;
      case 3: return KRV_Device_Status_3;
      default: return KRV_Error_In_Data;
    }
  }
  // An item error with every status 0 is still reported as Error_In_Data.
  return KRV_Error_In_Data;
}

// The bit pattern of v, zero-extended to 64 bits for 4-byte types.
template <class T>
uint64_t To_Bits(T v) {
  if constexpr (sizeof(T) == 4)
    return std::bit_cast<uint32_t>(v);
  else
    return std::bit_cast<uint64_t>(v);
}

// 4-byte types take only the low 32 bits of b.
template <class T>
T From_Bits(uint64_t b) {
  if constexpr (sizeof(T) == 4)
    return std::bit_cast<T>(uint32_t(b));
  else
    return std::bit_cast<T>(b);
}

// Registers that one T occupies: 1 for 4-byte types, 2 for 8-byte ones.
template <class T>
constexpr size_t Halves = sizeof(T) / 4;

template <class T>
int32_t Read_Value(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, T* value) {
  // A null value gives No_Registers without sending anything.
  if (value == nullptr) return KRV_No_Registers;
  constexpr T_Typed_Items plan{{Cmd_Read, Cmd_Read}, {0, 1}, Halves<T>};
  const uint64_t bits = To_Bits(*value);
  uint32_t h[2] = {uint32_t(bits), uint32_t(bits >> 32)};
  bool written;
  const int32_t r = Typed_Request(ip, timeout_ms, group, item, plan, h, written);
  // The low half comes from register item and the high half from item+1; e.g. a double is read
  // from two consecutive registers.
  if (written) *value = From_Bits<T>(h[0] | (uint64_t(h[1]) << 32));
  return r;
}

template <class T>
int32_t Write_Value(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, T value) {
  constexpr T_Typed_Items plan{{Cmd_Write, Cmd_Write}, {0, 1}, Halves<T>};
  const uint64_t bits = To_Bits(value);
  uint32_t h[2] = {uint32_t(bits), uint32_t(bits >> 32)};
  bool written;
  // The values echoed into h are not used; only the result code matters.
  return Typed_Request(ip, timeout_ms, group, item, plan, h, written);
}

template <class T>
int32_t Read_Info(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, T* min, T* max, T* def) {
  // All three outputs are required, even when only one is wanted.
  if (min == nullptr || max == nullptr || def == nullptr) return KRV_No_Registers;
  T* values[3] = {min, max, def};
  constexpr uint8_t commands[3] = {Cmd_Read_Min, Cmd_Read_Max, Cmd_Read_Default};
  constexpr size_t halves = Halves<T>;
  T_Typed_Items plan{};
  uint32_t h[6] = {};
  // Items are ordered min, max and default, each with its halves at offsets 0 and 1 from the same
  // item; e.g. int64 gives Min@item, Min@item+1, Max@item, Max@item+1, Def@item, Def@item+1.
  for (size_t v = 0; v < 3; ++v) {
    const uint64_t bits = To_Bits(*values[v]);
    for (size_t k = 0; k < halves; ++k) {
      plan.Command[v * halves + k] = commands[v];
      plan.Offset[v * halves + k] = uint8_t(k);
      h[v * halves + k] = uint32_t(bits >> (32 * k));
    }
  }
  plan.Count = 3 * halves;
  bool written;
  const int32_t r = Typed_Request(ip, timeout_ms, group, item, plan, h, written);
  if (written)
    for (size_t v = 0; v < 3; ++v) {
      uint64_t bits = h[v * halves];
      // For 8-byte types the second half of each value supplies the high 32 bits.
      if (halves == 2) bits |= uint64_t(h[v * halves + 1]) << 32;
      *values[v] = From_Bits<T>(bits);
    }
  return r;
}

}  // namespace

// An export's body, from which no exception escapes: any exception gives `failure`.
#define KRL_GUARD(failure, ...) \
  try {                         \
    __VA_ARGS__                 \
  } catch (...) {               \
    return failure;             \
  }

extern "C" {

// Returns 0 both when an interface is created and when one already exists, and 1 when creation
// fails or throws.
int32_t Create_Interface() {
  try {
    std::lock_guard lock(G_Mutex);
    if (G_Interface != nullptr) return 0;
    std::unique_ptr<krl::TComm_Interface> itf = krl::TComm_Interface::Create();
    if (!itf) return 1;
    // release hands ownership to G_Interface, which Destroy_Interface deletes.
    G_Interface = itf.release();
    return 0;
  } catch (...) {
    return 1;
  }
}

void Destroy_Interface() {
  try {
    // Holding the mutex during shutdown keeps With_Interface from entering the interface while it
    // is being torn down.
    std::lock_guard lock(G_Mutex);
    if (G_Interface == nullptr) return;
    G_Interface->Shutdown();  // waiting requests return 1; waits until they have
    delete G_Interface;
    G_Interface = nullptr;
  } catch (...) {
  }
}

int32_t Get_Version() { return KRV_Library_Version; }

// A null table, or an exception, gives 0; otherwise the result is whatever Fill_Adapter_Table
// returns.
int32_t Adapters_List(T_Adapter_Info* table) {
  KRL_GUARD(0, {
    if (table == nullptr) return 0;
    return krl::Fill_Adapter_Table(krl::System_Adapters(), table);
  })
}

// A null name, no interface, or an exception all give 2 instead of the usual result codes.
int32_t Open_Connection(const char* adapter_name) {
  KRL_GUARD(2, {
    if (adapter_name == nullptr) return 2;
    return With_Interface([&](krl::TComm_Interface& itf) { return itf.Open_Connection(adapter_name); }, 2);
  })
}

// Nothing is reported; with no interface this does nothing.
void Close_Connection() {
  try {
    With_Interface([](krl::TComm_Interface& itf) {
      itf.Close_Connection();
      return 0;
    });
  } catch (...) {
  }
}

int32_t Send_Device_Detect_Buffer(T_Detect_Entry* table, int32_t capacity, uint32_t timeout_ms) {
  KRL_GUARD(KRV_Send_Failed, {
    if (capacity < 0 || (table == nullptr && capacity > 0)) return KRV_No_Registers;
    return With_Interface([&](krl::TComm_Interface& itf) {
      return itf.Send_Device_Detect_Buffer(table, size_t(capacity), timeout_ms);
    });
  })
}

int32_t Send_Buffer(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error, uint32_t timeout_ms) {
  KRL_GUARD(KRV_Send_Failed, {
    if ((items == nullptr && count > 0) || item_error == nullptr) return KRV_No_Registers;
    return With_Interface(
        [&](krl::TComm_Interface& itf) { return itf.Send_Buffer(items, count, ip, item_error, timeout_ms); });
  })
}

int32_t Send_Mem_Array(uint8_t command, uint32_t word_address, uint32_t* data, uint32_t word_count,
                       int32_t* words_done, uint32_t ip, uint32_t timeout_ms) {
  KRL_GUARD(KRV_Send_Failed, {
    if ((data == nullptr && word_count > 0) || words_done == nullptr) return KRV_No_Registers;
    return With_Interface([&](krl::TComm_Interface& itf) {
      return itf.Send_Mem_Array(command, word_address, data, word_count, words_done, ip, timeout_ms);
    });
  })
}

int32_t Send_PLC_Mem(uint8_t command, uint32_t byte_address, uint8_t* data, uint32_t byte_count, int32_t* bytes_done,
                     uint32_t ip, uint32_t timeout_ms) {
  KRL_GUARD(KRV_Send_Failed, {
    if ((data == nullptr && byte_count > 0) || bytes_done == nullptr) return KRV_No_Registers;
    return With_Interface([&](krl::TComm_Interface& itf) {
      return itf.Send_PLC_Mem(command, byte_address, data, byte_count, bytes_done, ip, timeout_ms);
    });
  })
}

int32_t Read_Mess_Array(uint32_t first_index, uint8_t* data, uint32_t count, uint32_t ip, uint32_t timeout_ms) {
  KRL_GUARD(KRV_Send_Failed, {
    if (data == nullptr && count > 0) return KRV_No_Registers;
    return With_Interface(
        [&](krl::TComm_Interface& itf) { return itf.Read_Mess_Array(first_index, data, count, ip, timeout_ms); });
  })
}

int32_t Send_Debug(const uint8_t* data, int32_t length, uint8_t* answer, int32_t* answer_length, uint32_t ip,
                   uint32_t timeout_ms) {
  KRL_GUARD(KRV_Send_Failed, {
    if (length < 0 || size_t(length) > krl::Debug_Max_Length) return KRV_No_Registers;
    if ((data == nullptr && length > 0) || answer == nullptr || answer_length == nullptr) return KRV_No_Registers;
    return With_Interface([&](krl::TComm_Interface& itf) {
      return itf.Send_Debug(data, size_t(length), answer, answer_length, ip, timeout_ms);
    });
  })
}

// Expands to three exports per type, each of which turns an exception into KRV_Send_Failed.
#define KRL_TYPED(T, Read_Name, Write_Name, Info_Name)                                                       \
  int32_t Read_Name(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, T* value) {               \
    KRL_GUARD(KRV_Send_Failed, { return Read_Value<T>(ip, timeout_ms, group, item, value); })                \
  }                                                                                                          \
  int32_t Write_Name(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, T value) {               \
    KRL_GUARD(KRV_Send_Failed, { return Write_Value<T>(ip, timeout_ms, group, item, value); })               \
  }                                                                                                          \
  int32_t Info_Name(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, T* min, T* max, T* def) { \
    KRL_GUARD(KRV_Send_Failed, { return Read_Info<T>(ip, timeout_ms, group, item, min, max, def); })         \
  }

KRL_TYPED(int32_t, Read_Int32, Write_Int32, Read_Info_Int32)
KRL_TYPED(uint32_t, Read_uInt32, Write_uInt32, Read_Info_uInt32)
KRL_TYPED(int64_t, Read_Int64, Write_Int64, Read_Info_Int64)
KRL_TYPED(uint64_t, Read_uInt64, Write_uInt64, Read_Info_uInt64)
KRL_TYPED(float, Read_Float, Write_Float, Read_Info_Float)
KRL_TYPED(double, Read_Double, Write_Double, Read_Info_Double)

}  // extern "C"

// The exports have exactly the signatures the program binds them with.
#include <type_traits>
// Each export must have the same type as the T_-prefixed function-pointer type of the same name,
// or the build fails.
#define KRL_SAME_SIGNATURE(name) static_assert(std::is_same_v<decltype(&name), T_##name>, #name)
KRL_SAME_SIGNATURE(Create_Interface);
KRL_SAME_SIGNATURE(Destroy_Interface);
KRL_SAME_SIGNATURE(Get_Version);
KRL_SAME_SIGNATURE(Adapters_List);
KRL_SAME_SIGNATURE(Open_Connection);
KRL_SAME_SIGNATURE(Close_Connection);
KRL_SAME_SIGNATURE(Send_Device_Detect_Buffer);
KRL_SAME_SIGNATURE(Send_Buffer);
KRL_SAME_SIGNATURE(Send_Mem_Array);
KRL_SAME_SIGNATURE(Send_PLC_Mem);
KRL_SAME_SIGNATURE(Read_Mess_Array);
KRL_SAME_SIGNATURE(Send_Debug);
KRL_SAME_SIGNATURE(Read_Int32);
KRL_SAME_SIGNATURE(Write_Int32);
KRL_SAME_SIGNATURE(Read_Info_Int32);
KRL_SAME_SIGNATURE(Read_uInt32);
KRL_SAME_SIGNATURE(Write_uInt32);
KRL_SAME_SIGNATURE(Read_Info_uInt32);
KRL_SAME_SIGNATURE(Read_Int64);
KRL_SAME_SIGNATURE(Write_Int64);
KRL_SAME_SIGNATURE(Read_Info_Int64);
KRL_SAME_SIGNATURE(Read_uInt64);
KRL_SAME_SIGNATURE(Write_uInt64);
KRL_SAME_SIGNATURE(Read_Info_uInt64);
KRL_SAME_SIGNATURE(Read_Float);
KRL_SAME_SIGNATURE(Write_Float);
KRL_SAME_SIGNATURE(Read_Info_Float);
KRL_SAME_SIGNATURE(Read_Double);
KRL_SAME_SIGNATURE(Write_Double);
KRL_SAME_SIGNATURE(Read_Info_Double);
