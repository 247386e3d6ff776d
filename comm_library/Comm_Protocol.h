// The device protocol as pure functions over byte buffers: building request
// datagrams (with the size rule for register items), decoding answers into a
// scratch copy and updating the detection table. No sockets, threads or clocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Comm_Int_Def.h"
#include "KRL_Comm_Int_Types.h"

namespace krl {

// One request datagram and the length of the answer it expects (both with the
// header, the answer as if every read succeeds and every block is answered whole).
struct T_Datagram {
  std::array<uint8_t, Buffer_Size> Data;  // not cleared: only the first Length bytes are written and sent
  size_t Length = 0;
  size_t Answer_Length = 0;
};

struct T_Pack_Result {
  int32_t Code = 0;  // 0, or 10 / 11 / 12 for the bad item at Next
  size_t Next = 0;   // first item not in the datagram
};

// Packs items from `first` on into one datagram until they run out or the next
// one does not fit. first == count gives a datagram of the header only.
T_Pack_Result Pack_Register_Items(const T_RW_Item* items, size_t count, size_t first, T_Datagram& datagram);

// The head of a memory, PLC or message request that its answer must repeat.
struct T_Mem_Head {
  uint8_t Command = 0;
  uint32_t Address = 0;  // word address, byte address or first message index
  uint32_t Count = 0;    // words, bytes or message blocks
};

// Scratch space large enough for the data of any one memory answer.
constexpr size_t Mem_Scratch_Size = 1024;

// Word memory: command 11 or 20, n words (n <= 255); `words` holds n words for 20.
T_Mem_Head Build_Word_Request(T_Datagram& datagram, uint8_t command, uint32_t address, uint32_t n,
                              const uint32_t* words);
// PLC memory: command 30 (write, `bytes` holds n) or 31 (read), n <= 1024.
T_Mem_Head Build_PLC_Request(T_Datagram& datagram, uint8_t command, uint32_t address, uint32_t n,
                             const uint8_t* bytes);
T_Mem_Head Build_Message_Request(T_Datagram& datagram, uint32_t first, uint32_t count);
// Debug: length <= Debug_Max_Length.
void Build_Debug_Request(T_Datagram& datagram, const uint8_t* data, size_t length);
void Build_Detect_Request(T_Datagram& datagram);

// Decodes a register answer into `items`, the scratch copy of the datagram's n
// items (Value and Status change, nothing else). Every record must lie inside
// the received bytes (at most answer_length of them count) and every item must
// be answered. Match / Status_Error: the scratch copy is the answer.
T_Decode_Result Decode_Register_Answer(const uint8_t* data, size_t length, size_t answer_length, T_RW_Item* items,
                                       size_t n);

// Decodes the answer to a memory, PLC or message request. Read data (status 0)
// land in `scratch` (at least Mem_Scratch_Size bytes); `done` receives the
// words, bytes or blocks the answer acknowledges.
T_Decode_Result Decode_Memory_Answer(const uint8_t* data, size_t length, size_t answer_length,
                                     const T_Mem_Head& head, uint8_t* scratch, uint32_t& done);

// Decodes a debug answer: a datagram whose record is a debug record with its
// whole head (Match) gives its data, at most Debug_Max_Length bytes and never
// more than were received. Another kind of record, a record cut within its
// head, or the header alone: Mismatch, no answer to a debug request. Without
// the header: Ignore.
T_Decode_Result Decode_Debug_Answer(const uint8_t* data, size_t length, uint8_t* answer, size_t& answer_length);

// Enters a detection answer into the table: a new value takes the first free
// entry with Hits 1, a known value raises its Hits (up to 255). Malformed
// datagrams: Ignore; no entry for a new value: Table_Full.
T_Decode_Result Decode_Detect_Answer(const uint8_t* data, size_t length, T_Detect_Entry* table, size_t capacity);

// Little-endian helpers.
inline void Put_U16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put_U32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t Get_U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get_U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace krl
