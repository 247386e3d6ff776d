// Fixed values of the device protocol and of the library's request frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krl {

constexpr uint8_t Header_0 = 0x52;  // every datagram starts "RK"
constexpr uint8_t Header_1 = 0x4B;
constexpr size_t Header_Size = 2;

constexpr uint16_t Device_Port = 502;
constexpr uint32_t Broadcast_IP = 0xFFFFFFFFu;  // 255.255.255.255 (same in both byte orders)

constexpr size_t Buffer_Size = 1501;    // send and receive buffer, the largest datagram
constexpr size_t Packing_Limit = 1458;  // register datagrams stay strictly below this, both ways
constexpr size_t Debug_Max_Length = Buffer_Size - Header_Size - 4;  // 1495 data bytes
constexpr uint32_t Debug_Answer_Length = 65535;  // "read the whole datagram"

constexpr int Max_Sends = 4;            // sends of one datagram (register, word, debug)
constexpr int Max_Clock_Restarts = 4;   // restarts of one send's clock on mismatching answers

constexpr uint32_t Word_Chunk = 255;        // words per word-memory datagram
constexpr uint32_t Word_Memory_Size = 65536;
constexpr uint32_t PLC_Chunk = 1024;        // bytes per PLC datagram
constexpr uint32_t PLC_Max_Address = 0x3FFFFFFFu;
constexpr uint32_t Message_Block_Size = 256;
constexpr uint32_t Message_Max_Count = 4;
constexpr uint32_t Message_Max_Index = 255;

constexpr uint8_t Detect_Group = 0;
constexpr uint8_t Detect_Item = 12;

// Base name of the answer event; the interface reserves base + "_" + n.
constexpr const char* Answer_Event_Base = "KRV_UDP_Comm_DLL_Event";

// Outcome of decoding one received datagram against the waiting request.
enum class T_Decode_Result : uint8_t {
  Match = 0,            // the whole answer matched, every status 0
  Status_Error = 1,     // matched, but the drive reported a status other than 0
  Mismatch = 2,         // not the answer to this request (or malformed): keep waiting
  Table_Full = 3,       // detection: no free entry for a new value
  Unknown_Command = 4,  // the answer holds a command byte the protocol does not know
  Ignore = 5,           // not an answer at all (no header, or not a detection answer)
};

}  // namespace krl
