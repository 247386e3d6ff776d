// Feeds arbitrary bytes to the library's answer decoders, for each kind of
// request: register items, word memory, PLC memory, messages, debug and
// detection. The first two bytes choose the request; the rest is the answer
// datagram. Every output buffer is exactly as large as the caller's would be,
// so a write or read outside it is caught by AddressSanitizer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Comm_Protocol.h"

using namespace krl;

namespace {

// Register items shaped by one byte: up to 8 records of every command, blocks
// of up to 8 registers, all of them packed into one datagram.
std::vector<T_RW_Item> Items_From(uint8_t shape, uint8_t salt) {
  std::vector<T_RW_Item> items;
  const int records = 1 + shape % 8;
  for (int r = 0; r < records; ++r) {
    T_RW_Item it{};
    it.Command = uint8_t(1 + (shape / 8 + r * 3 + salt) % 7);
    it.Group = uint8_t(salt + r);
    it.Item = uint8_t(r * 17 + salt);
    it.Status = 0xAA;
    const bool block = it.Command == Cmd_Block_Read || it.Command == Cmd_Block_Write;
    const uint8_t n = block ? uint8_t(1 + (salt + r) % 8) : 1;
    it.Number = n;
    items.push_back(it);
    for (uint8_t j = 1; j < n; ++j) items.push_back(T_RW_Item{});
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t kind = data[0] % 6;
  const uint8_t shape = data[1];
  const uint8_t salt = uint8_t(data[0] / 6);
  // The answer, copied to a buffer of its exact size (a datagram is at most
  // the receive buffer).
  const size_t length = std::min(size - 2, Buffer_Size);
  std::unique_ptr<uint8_t[]> answer(new uint8_t[length > 0 ? length : 1]);
  if (length > 0) std::memcpy(answer.get(), data + 2, length);
  const uint8_t* a = length > 0 ? answer.get() : nullptr;

  switch (kind) {
    case 0: {  // register items
      std::vector<T_RW_Item> items = Items_From(shape, salt);
      T_Datagram request;
      const T_Pack_Result pack = Pack_Register_Items(items.data(), items.size(), 0, request);
      if (pack.Code != 0) return 0;
      std::vector<T_RW_Item> scratch(items.begin(), items.begin() + long(pack.Next));
      const T_Decode_Result r =
          Decode_Register_Answer(a, length, request.Answer_Length, scratch.data(), scratch.size());
      if (r == T_Decode_Result::Match) {
        for (const T_RW_Item& it : scratch)
          if (it.Status != 0) __builtin_trap();  // a full match leaves no item with a status
      }
      break;
    }
    case 1:    // word memory
    case 2:    // PLC memory
    case 3: {  // messages
      T_Datagram request;
      T_Mem_Head head;
      if (kind == 1) {
        const uint32_t n = 1 + shape % Word_Chunk;
        std::vector<uint32_t> words(n, 0x01020304);
        head = Build_Word_Request(request, (shape & 1) ? Cmd_Word_Write : Cmd_Word_Read, uint32_t(salt) * 255, n,
                                  words.data());
      } else if (kind == 2) {
        const uint32_t n = 1 + (uint32_t(shape) * 4 + salt) % PLC_Chunk;
        std::vector<uint8_t> bytes(n, 0x5A);
        head = Build_PLC_Request(request, (shape & 1) ? Cmd_PLC_Write : Cmd_PLC_Read, uint32_t(salt) << 10, n,
                                 bytes.data());
      } else {
        head = Build_Message_Request(request, shape, 1 + salt % Message_Max_Count);
      }
      std::unique_ptr<uint8_t[]> scratch(new uint8_t[Mem_Scratch_Size]);
      uint32_t done = 0;
      const T_Decode_Result r =
          Decode_Memory_Answer(a, length, request.Answer_Length, head, scratch.get(), done);
      if (r == T_Decode_Result::Match && done != head.Count) __builtin_trap();
      break;
    }
    case 4: {  // debug
      std::unique_ptr<uint8_t[]> out(new uint8_t[Debug_Max_Length]);
      size_t n = 0;
      Decode_Debug_Answer(a, length, out.get(), n);
      if (n > Debug_Max_Length || n + Header_Size + 4 > std::max<size_t>(length, Header_Size + 4)) __builtin_trap();
      break;
    }
    case 5: {  // detection
      const size_t capacity = shape % 8;
      std::unique_ptr<T_Detect_Entry[]> table(new T_Detect_Entry[capacity > 0 ? capacity : 1]());
      for (int i = 0; i < 3; ++i) Decode_Detect_Answer(a, length, table.get(), capacity);
      break;
    }
  }
  return 0;
}
