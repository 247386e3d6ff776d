// A stand-in for the communication library with the 30 exports, for the
// start-up tests: it sends nothing. FAKE_WITHOUT_LAST leaves out the last
// export; FAKE_CREATE_FAILS makes Create_Interface fail. Calls are counted in
// a file named by the environment (KRV_FAKE_COMM_LOG), so a test can tell
// whether the program called into it.
#include <cstdio>
#include <cstdlib>

#include "KRL_Comm_Int_Types.h"

// extern "C" keeps the names unmangled, so the program can look each export up by its plain name;
// default visibility keeps them exported even when the library is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Appends one line per call and opens and closes the file each time, so every line is on disk
// before the call returns. It does nothing when KRV_FAKE_COMM_LOG is unset or empty. Only
// Create_Interface, Destroy_Interface and Close_Connection call it.
void Log(const char* what) {
  const char* f = std::getenv("KRV_FAKE_COMM_LOG");
  if (!f || !*f) return;
  if (FILE* out = std::fopen(f, "a")) {
    std::fprintf(out, "%s\n", what);
    std::fclose(out);
  }
}
}  // namespace

// Logs before returning, so a test sees the call in the failing build too; that build returns 1
// and the normal one 0.
EXPORT int32_t Create_Interface() {
  Log("Create_Interface");
#ifdef FAKE_CREATE_FAILS
  return 1;
#else
  return 0;
#endif
}
EXPORT void Destroy_Interface() { Log("Destroy_Interface"); }
// Reports the version constant from the shared types header, with no log line.
EXPORT int32_t Get_Version() { return KRV_Library_Version; }
EXPORT int32_t Adapters_List(T_Adapter_Info*) { return 0; }
EXPORT int32_t Open_Connection(const char*) { return 1; }
EXPORT void Close_Connection() { Log("Close_Connection"); }
EXPORT int32_t Send_Device_Detect_Buffer(T_Detect_Entry*, int32_t, uint32_t) { return 1; }
EXPORT int32_t Send_Buffer(T_RW_Item*, uint32_t, uint32_t, int32_t*, uint32_t) { return 1; }
EXPORT int32_t Send_Mem_Array(uint8_t, uint32_t, uint32_t*, uint32_t, int32_t*, uint32_t, uint32_t) { return 1; }
EXPORT int32_t Send_PLC_Mem(uint8_t, uint32_t, uint8_t*, uint32_t, int32_t*, uint32_t, uint32_t) { return 1; }
EXPORT int32_t Read_Mess_Array(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t) { return 1; }
EXPORT int32_t Send_Debug(const uint8_t*, int32_t, uint8_t*, int32_t*, uint32_t, uint32_t) { return 1; }
// Each use makes a Read_ and Write_ pair; TYPED(int32_t, Int32), for example, gives Read_Int32 and
// Write_Int32, so the six uses below make twelve exports.
#define TYPED(T, N)                                                                                     \
  EXPORT int32_t Read_##N(uint32_t, uint32_t, uint8_t, uint8_t, T*) { return 1; }                       \
  EXPORT int32_t Write_##N(uint32_t, uint32_t, uint8_t, uint8_t, T) { return 1; }
TYPED(int32_t, Int32)
TYPED(uint32_t, uInt32)
TYPED(int64_t, Int64)
TYPED(uint64_t, uInt64)
TYPED(float, Float)
TYPED(double, Double)
EXPORT int32_t Read_Info_Int32(uint32_t, uint32_t, uint8_t, uint8_t, int32_t*, int32_t*, int32_t*) { return 1; }
EXPORT int32_t Read_Info_uInt32(uint32_t, uint32_t, uint8_t, uint8_t, uint32_t*, uint32_t*, uint32_t*) { return 1; }
EXPORT int32_t Read_Info_Int64(uint32_t, uint32_t, uint8_t, uint8_t, int64_t*, int64_t*, int64_t*) { return 1; }
EXPORT int32_t Read_Info_uInt64(uint32_t, uint32_t, uint8_t, uint8_t, uint64_t*, uint64_t*, uint64_t*) { return 1; }
EXPORT int32_t Read_Info_Float(uint32_t, uint32_t, uint8_t, uint8_t, float*, float*, float*) { return 1; }
#ifndef FAKE_WITHOUT_LAST
// Left out under FAKE_WITHOUT_LAST, which leaves 29 of the 30 exports.
EXPORT int32_t Read_Info_Double(uint32_t, uint32_t, uint8_t, uint8_t, double*, double*, double*) { return 1; }
#endif
