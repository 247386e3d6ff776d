// Binding of the communication library: the program reaches the library only
// through the table of its 30 exports, bound by name when the program starts.
#pragma once

#include <QString>

#include "KRL_Comm_Int_Types.h"

// The 30 exports, in the order they are bound (the order of their ordinals).
struct CommApi {
  T_Create_Interface Create_Interface = nullptr;
  T_Destroy_Interface Destroy_Interface = nullptr;
  T_Get_Version Get_Version = nullptr;
  T_Adapters_List Adapters_List = nullptr;
  T_Open_Connection Open_Connection = nullptr;
  T_Close_Connection Close_Connection = nullptr;
  T_Send_Device_Detect_Buffer Send_Device_Detect_Buffer = nullptr;
  T_Send_Buffer Send_Buffer = nullptr;
  T_Send_Mem_Array Send_Mem_Array = nullptr;
  T_Send_PLC_Mem Send_PLC_Mem = nullptr;
  T_Read_Mess_Array Read_Mess_Array = nullptr;
  T_Send_Debug Send_Debug = nullptr;
  T_Read_Int32 Read_Int32 = nullptr;
  T_Write_Int32 Write_Int32 = nullptr;
  T_Read_Info_Int32 Read_Info_Int32 = nullptr;
  T_Read_uInt32 Read_uInt32 = nullptr;
  T_Write_uInt32 Write_uInt32 = nullptr;
  T_Read_Info_uInt32 Read_Info_uInt32 = nullptr;
  T_Read_Int64 Read_Int64 = nullptr;
  T_Write_Int64 Write_Int64 = nullptr;
  T_Read_Info_Int64 Read_Info_Int64 = nullptr;
  T_Read_uInt64 Read_uInt64 = nullptr;
  T_Write_uInt64 Write_uInt64 = nullptr;
  T_Read_Info_uInt64 Read_Info_uInt64 = nullptr;
  T_Read_Float Read_Float = nullptr;
  T_Write_Float Write_Float = nullptr;
  T_Read_Info_Float Read_Info_Float = nullptr;
  T_Read_Double Read_Double = nullptr;
  T_Write_Double Write_Double = nullptr;
  T_Read_Info_Double Read_Info_Double = nullptr;
};

// File name of the library in the program folder.
QString Comm_DLL_File_Name();  // "libKRL_Comm_Int_x64.so"

// Loads the library from this absolute path (never a bare name: the program's
// folder is not searched by the loader) and binds the 30 exports by name.
// The table is published only when every export resolved; otherwise the
// library is unloaded again and the table stays empty. Nothing is reported
// here; Comm_DLL_Error() tells what went wrong.
bool Load_Comm_DLL(const QString& absolute_path);
// Unloads the library and empties the table (nothing when none is loaded).
void Unload_Comm_DLL();
bool Comm_DLL_Loaded();
// The published table; every pointer is null while no library is loaded.
const CommApi& Comm_Api();
// Why the last Load_Comm_DLL failed (loader message or the missing export).
QString Comm_DLL_Error();

// Tests and other fakes: publish a table of their own (all 30 entries set)
// without a library file. Unload_Comm_DLL empties it again.
bool Install_Comm_Api(const CommApi& api);

// The library's version number as text: nine digits (zero-padded), then
// major "." digits 8-7 " - " digits 6-5 "." digits 4-3 ".20" digits 2-1,
// e.g. 320250221 -> "3.20 - 25.02.2021".
QString Comm_DLL_Version_Text(int32_t version);
