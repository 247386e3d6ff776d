// The 30 exported functions of libKRL_Comm_Int_x64.so, for callers that link
// the library directly (the program binds them at run time instead).
#pragma once

#include "KRL_Comm_Int_Types.h"

// Gives the exports default visibility, so they stay visible even when the rest of the library is
// built with hidden symbols.
#define KRL_EXPORT __attribute__((visibility("default")))

extern "C" {
// Returns 0 once an interface exists and 1 if one cannot be created; without it, the calls below
// return KRV_No_Connection, and Open_Connection returns 2.
KRL_EXPORT int32_t Create_Interface();
// Shuts down and deletes the interface; calls still waiting return, and calling it again does
// nothing.
KRL_EXPORT void Destroy_Interface();
KRL_EXPORT int32_t Get_Version();
// Returns 0 for a null table.
KRL_EXPORT int32_t Adapters_List(T_Adapter_Info* table);
// Returns 2 for a null name or when there is no interface.
KRL_EXPORT int32_t Open_Connection(const char* adapter_name);
KRL_EXPORT void Close_Connection();
// Capacity must not be negative; table may be null only when capacity is 0.
KRL_EXPORT int32_t Send_Device_Detect_Buffer(T_Detect_Entry* table, int32_t capacity, uint32_t timeout_ms);
// item_error must not be null; items may be null only when count is 0.
KRL_EXPORT int32_t Send_Buffer(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error,
                               uint32_t timeout_ms);
KRL_EXPORT int32_t Send_Mem_Array(uint8_t command, uint32_t word_address, uint32_t* data, uint32_t word_count,
                                  int32_t* words_done, uint32_t ip, uint32_t timeout_ms);
KRL_EXPORT int32_t Send_PLC_Mem(uint8_t command, uint32_t byte_address, uint8_t* data, uint32_t byte_count,
                                int32_t* bytes_done, uint32_t ip, uint32_t timeout_ms);
KRL_EXPORT int32_t Read_Mess_Array(uint32_t first_index, uint8_t* data, uint32_t count, uint32_t ip,
                                   uint32_t timeout_ms);
// length runs from 0 to Debug_Max_Length, and answer and answer_length must not be null.
KRL_EXPORT int32_t Send_Debug(const uint8_t* data, int32_t length, uint8_t* answer, int32_t* answer_length,
                              uint32_t ip, uint32_t timeout_ms);
// On a failed request the value keeps what it held; 8-byte types use registers item and item+1,
// low half first.
KRL_EXPORT int32_t Read_Int32(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int32_t* value);
KRL_EXPORT int32_t Write_Int32(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int32_t value);
// min, max and def must all be non-null.
KRL_EXPORT int32_t Read_Info_Int32(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int32_t* min,
                                   int32_t* max, int32_t* def);
KRL_EXPORT int32_t Read_uInt32(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint32_t* value);
KRL_EXPORT int32_t Write_uInt32(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint32_t value);
KRL_EXPORT int32_t Read_Info_uInt32(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint32_t* min,
                                    uint32_t* max, uint32_t* def);
KRL_EXPORT int32_t Read_Int64(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int64_t* value);
KRL_EXPORT int32_t Write_Int64(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int64_t value);
KRL_EXPORT int32_t Read_Info_Int64(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int64_t* min,
                                   int64_t* max, int64_t* def);
KRL_EXPORT int32_t Read_uInt64(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint64_t* value);
KRL_EXPORT int32_t Write_uInt64(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint64_t value);
KRL_EXPORT int32_t Read_Info_uInt64(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint64_t* min,
                                    uint64_t* max, uint64_t* def);
KRL_EXPORT int32_t Read_Float(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, float* value);
KRL_EXPORT int32_t Write_Float(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, float value);
KRL_EXPORT int32_t Read_Info_Float(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, float* min,
                                   float* max, float* def);
KRL_EXPORT int32_t Read_Double(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, double* value);
KRL_EXPORT int32_t Write_Double(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, double value);
KRL_EXPORT int32_t Read_Info_Double(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, double* min,
                                    double* max, double* def);
}
