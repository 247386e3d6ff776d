// Declarations shared by the communication library and the program: the packed
// records that cross the library boundary, the result codes and the signatures
// of the 30 exported functions.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// One register request and its answer.
struct T_RW_Item {
  uint8_t Command;          // 1 read, 2 write, 3 block read, 4 block write, 5 min, 6 max, 7 default
  uint8_t Group;
  uint8_t Item;
  uint8_t Number;           // registers of a block (commands 3 and 4)
  int32_t Value;
  uint8_t Status;           // 0 OK, else the device status; 255/254 = block item not covered
  int16_t Par_Array_Index;  // caller's bookkeeping, never touched by the library
  int16_t Par_Array_Axis;   // caller's bookkeeping, never touched by the library
};

// One network adapter as the library reports it.
struct T_Adapter_Info {
  char Adapter_Name[256];
  char Adapter_Description[128];
  uint32_t Adapter_IP;      // network byte order, 0 when none
  uint8_t Adapter_MAC[6];
  uint32_t Adapter_Valid;   // 1 in every filled entry
};

// One entry of the found-device table of a detection broadcast.
struct T_Detect_Entry {
  uint8_t Hits;             // 0 = free entry
  uint32_t Detect_IP;       // as the device sent it
};

#pragma pack(pop)

static_assert(sizeof(T_RW_Item) == 13, "T_RW_Item is 13 bytes");
static_assert(sizeof(T_Adapter_Info) == 398, "T_Adapter_Info is 398 bytes");
static_assert(sizeof(T_Detect_Entry) == 5, "T_Detect_Entry is 5 bytes");

constexpr int KRV_Adapter_Table_Size = 16;
constexpr int32_t KRV_Library_Version = 320250221;

// Register commands of T_RW_Item.
enum : uint8_t {
  Cmd_Read = 1,
  Cmd_Write = 2,
  Cmd_Block_Read = 3,
  Cmd_Block_Write = 4,
  Cmd_Read_Min = 5,
  Cmd_Read_Max = 6,
  Cmd_Read_Default = 7,
  Cmd_Word_Read = 11,
  Cmd_Word_Write = 20,
  Cmd_PLC_Write = 30,
  Cmd_PLC_Read = 31,
  Cmd_Message_Read = 41,
  Cmd_Debug = 51,
};

// Result codes of the request exports.
enum : int32_t {
  KRV_OK = 0,
  KRV_No_Connection = 1,
  KRV_Send_Failed = 2,
  KRV_Timeout = 3,
  KRV_Mismatch = 4,
  KRV_Detect_Table_Full = 5,
  KRV_Unknown_Command = 10,
  KRV_No_Registers = 11,
  KRV_Lack_Of_Lines = 12,
  KRV_Invalid_Command = 15,
  KRV_Invalid_Offset = 16,
  KRV_Error_In_Data = 17,
  KRV_Device_Status_2 = 18,
  KRV_Device_Status_3 = 19,
};

// Signatures of the exports, in the order of their ordinals (33 down to 4).
extern "C" {
typedef int32_t (*T_Create_Interface)();
typedef void (*T_Destroy_Interface)();
typedef int32_t (*T_Get_Version)();
typedef int32_t (*T_Adapters_List)(T_Adapter_Info* table);
typedef int32_t (*T_Open_Connection)(const char* adapter_name);
typedef void (*T_Close_Connection)();
typedef int32_t (*T_Send_Device_Detect_Buffer)(T_Detect_Entry* table, int32_t capacity, uint32_t timeout_ms);
typedef int32_t (*T_Send_Buffer)(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error,
                                 uint32_t timeout_ms);
typedef int32_t (*T_Send_Mem_Array)(uint8_t command, uint32_t word_address, uint32_t* data, uint32_t word_count,
                                    int32_t* words_done, uint32_t ip, uint32_t timeout_ms);
typedef int32_t (*T_Send_PLC_Mem)(uint8_t command, uint32_t byte_address, uint8_t* data, uint32_t byte_count,
                                  int32_t* bytes_done, uint32_t ip, uint32_t timeout_ms);
typedef int32_t (*T_Read_Mess_Array)(uint32_t first_index, uint8_t* data, uint32_t count, uint32_t ip,
                                     uint32_t timeout_ms);
typedef int32_t (*T_Send_Debug)(const uint8_t* data, int32_t length, uint8_t* answer, int32_t* answer_length,
                                uint32_t ip, uint32_t timeout_ms);
typedef int32_t (*T_Read_Int32)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int32_t* value);
typedef int32_t (*T_Write_Int32)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int32_t value);
typedef int32_t (*T_Read_Info_Int32)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int32_t* min,
                                     int32_t* max, int32_t* def);
typedef int32_t (*T_Read_uInt32)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint32_t* value);
typedef int32_t (*T_Write_uInt32)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint32_t value);
typedef int32_t (*T_Read_Info_uInt32)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item,
                                      uint32_t* min, uint32_t* max, uint32_t* def);
typedef int32_t (*T_Read_Int64)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int64_t* value);
typedef int32_t (*T_Write_Int64)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int64_t value);
typedef int32_t (*T_Read_Info_Int64)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, int64_t* min,
                                     int64_t* max, int64_t* def);
typedef int32_t (*T_Read_uInt64)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint64_t* value);
typedef int32_t (*T_Write_uInt64)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, uint64_t value);
typedef int32_t (*T_Read_Info_uInt64)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item,
                                      uint64_t* min, uint64_t* max, uint64_t* def);
typedef int32_t (*T_Read_Float)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, float* value);
typedef int32_t (*T_Write_Float)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, float value);
typedef int32_t (*T_Read_Info_Float)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, float* min,
                                     float* max, float* def);
typedef int32_t (*T_Read_Double)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, double* value);
typedef int32_t (*T_Write_Double)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, double value);
typedef int32_t (*T_Read_Info_Double)(uint32_t ip, uint32_t timeout_ms, uint8_t group, uint8_t item, double* min,
                                      double* max, double* def);
}
