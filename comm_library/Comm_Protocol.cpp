/*
 * Builds the device's request datagrams and decodes its answers, all over byte buffers the caller
 * owns. Every builder begins with the two header bytes via Start_Datagram and records both the
 * bytes to send and the answer length it expects. The register packer sizes each item with
 * Register_Item_Size before writing it, so it stops cleanly at a bad item or at Packing_Limit.
 * Each decoder checks the header, reads records only within the smaller of the received and
 * expected lengths, and writes into the caller's scratch items, buffer or detection table.
 * Multi-byte fields use the little-endian Put_/Get_ helpers.
 */
#include "Comm_Protocol.h"

#include <algorithm>
#include <cstring>

namespace krl {
namespace {

// Every code from Cmd_Read to Cmd_Read_Default inclusive counts as a register command; the
// register decoder uses this to reject records of memory, PLC, message or debug commands.
bool Is_Register_Command(uint8_t c) { return c >= Cmd_Read && c <= Cmd_Read_Default; }

// The commands the library sends. A decoder answers Unknown_Command for any other leading byte,
// while a known but unexpected command gives Mismatch.
bool Is_Known_Command(uint8_t c) {
  switch (c) {
    case Cmd_Read: case Cmd_Write: case Cmd_Block_Read: case Cmd_Block_Write:
    case Cmd_Read_Min: case Cmd_Read_Max: case Cmd_Read_Default:
    case Cmd_Word_Read: case Cmd_Word_Write: case Cmd_PLC_Write: case Cmd_PLC_Read:
    case Cmd_Message_Read: case Cmd_Debug:
      return true;
    default:
      return false;
  }
}

// Both lengths start at Header_Size because request and answer each carry the header; builders
// then append one record and raise the lengths.
void Start_Datagram(T_Datagram& d) {
  d.Data[0] = Header_0;
  d.Data[1] = Header_1;
  d.Length = Header_Size;
  d.Answer_Length = Header_Size;
}

// Header check shared by the decoders: a datagram without the header is no
// answer at all.
T_Decode_Result Check_Header(const uint8_t* data, size_t length) {
  // A null pointer or fewer bytes than the header also count as no answer; only the header is
  // checked here, and each decoder checks its own record.
  if (data == nullptr || length < Header_Size || data[0] != Header_0 || data[1] != Header_1)
    return T_Decode_Result::Ignore;
  return T_Decode_Result::Match;
}

// Request and answer bytes that one register item adds to a datagram.
struct T_Item_Size {
  // Bytes the item's record adds to the request.
  size_t Request = 0;
  // Bytes the item's answered record adds, assuming success.
  size_t Answer = 0;
  size_t Items = 1;  // array items the record consumes (Number for blocks)
};

// Checks the item at `index` and gives its sizes; 0 or the result code of a
// bad item (10 unknown command, 11 block of 0 registers, 12 block past the end).
inline int32_t Register_Item_Size(const T_RW_Item* items, size_t count, size_t index, T_Item_Size& size) {
  const T_RW_Item& it = items[index];
  switch (it.Command) {
    case Cmd_Read: case Cmd_Read_Min: case Cmd_Read_Max: case Cmd_Read_Default:
      // A read sends command, group and item (3 bytes); its answer repeats them and adds a status
      // byte and a 4-byte value (8).
      size = {3, 8, 1};
      return KRV_OK;
    case Cmd_Write:
      // A write sends the 3 bytes plus a 4-byte value (7); its answer is the 3 bytes plus status
      // (4).
      size = {7, 4, 1};
      return KRV_OK;
    case Cmd_Block_Read:
    case Cmd_Block_Write: {
      if (it.Number == 0) return KRV_No_Registers;
      // count - index is the number of items left from this one, and a block needs Number of them;
      // e.g. count 10, index 8, Number 3 gives 3 > 2, so Lack_Of_Lines.
      if (size_t(it.Number) > count - index) return KRV_Lack_Of_Lines;
      // e.g. a block read of 3 registers sends 4 bytes (command, group, item, count) and expects 5
      // + 12 = 17; a block write of 3 sends 16 and expects 5.
      const size_t values = 4 * size_t(it.Number);
      size = it.Command == Cmd_Block_Read ? T_Item_Size{4, 5 + values, it.Number}
                                          : T_Item_Size{4 + values, 5, it.Number};
      return KRV_OK;
    }
    default:
      return KRV_Unknown_Command;
  }
}

}  // namespace

T_Pack_Result Pack_Register_Items(const T_RW_Item* items, size_t count, size_t first, T_Datagram& d) {
  Start_Datagram(d);
  // The lengths live in locals: stores into the datagram's bytes could alias them.
  size_t length = Header_Size;
  size_t answer = Header_Size;
  uint8_t* const out = d.Data.data();
  size_t i = first;
  int32_t code = KRV_OK;
  while (i < count) {
    T_Item_Size s;
    // Each item is checked before any of its bytes are written, so on a bad item the datagram
    // keeps the items before it and Next points at the bad one.
    if (code = Register_Item_Size(items, count, i, s); code != KRV_OK) break;
    // The test is >=, so a datagram closes once either length would reach the limit, not only pass
    // it; the item that does not fit becomes Next with code 0.
    if (length + s.Request >= Packing_Limit || answer + s.Answer >= Packing_Limit) break;
    const T_RW_Item& it = items[i];
    uint8_t* p = out + length;
    p[0] = it.Command;
    p[1] = it.Group;
    p[2] = it.Item;
    if (it.Command == Cmd_Write) {
      Put_U32(p + 3, uint32_t(it.Value));
    } else if (it.Command == Cmd_Block_Read || it.Command == Cmd_Block_Write) {
      p[3] = it.Number;
      // Each of the Number registers takes its value from a consecutive item starting at this one,
      // one 4-byte word each after the count byte; Register_Item_Size already checked those items
      // exist.
      if (it.Command == Cmd_Block_Write)
        for (size_t j = 0; j < it.Number; ++j) Put_U32(p + 4 + 4 * j, uint32_t(items[i + j].Value));
    }
    length += s.Request;
    answer += s.Answer;
    // A block consumes Number items, so i skips past all the items whose values it carried.
    i += s.Items;
  }
  // The locals are stored back only once packing has ended.
  d.Length = length;
  d.Answer_Length = answer;
  return {code, i};
}

// The record is command, 16-bit address, count byte and, for a write, n words. The head returned
// keeps the address masked to the 16 bits sent, so the answer's address field can match it.
T_Mem_Head Build_Word_Request(T_Datagram& d, uint8_t command, uint32_t address, uint32_t n, const uint32_t* words) {
  Start_Datagram(d);
  uint8_t* p = d.Data.data() + Header_Size;
  p[0] = command;
  Put_U16(p + 1, uint16_t(address));
  p[3] = uint8_t(n);
  d.Length = Header_Size + 4;
  if (command == Cmd_Word_Write) {
    for (uint32_t j = 0; j < n; ++j) Put_U32(p + 4 + 4 * j, words[j]);
    d.Length += 4 * size_t(n);
    // A write's answer is just the 5-byte head (command, address, status, count); a read's adds 4
    // bytes per word, e.g. n = 10 expects Header_Size + 45.
    d.Answer_Length = Header_Size + 5;
  } else {
    d.Answer_Length = Header_Size + 5 + 4 * size_t(n);
  }
  return {command, address & 0xFFFFu, n};
}

// The record is command, 32-bit address and 16-bit count (7 bytes); a write adds a 0 byte and the
// n data bytes. Answers have an 8-byte head, and a read's adds n bytes, e.g. n = 100 expects
// Header_Size + 108.
T_Mem_Head Build_PLC_Request(T_Datagram& d, uint8_t command, uint32_t address, uint32_t n, const uint8_t* bytes) {
  Start_Datagram(d);
  uint8_t* p = d.Data.data() + Header_Size;
  p[0] = command;
  Put_U32(p + 1, address);
  Put_U16(p + 5, uint16_t(n));
  if (command == Cmd_PLC_Write) {
    p[7] = 0;
    if (n > 0) std::memcpy(p + 8, bytes, n);
    d.Length = Header_Size + 8 + n;
    d.Answer_Length = Header_Size + 8;
  } else {
    d.Length = Header_Size + 7;
    d.Answer_Length = Header_Size + 8 + size_t(n);
  }
  return {command, address, n};
}

// The record is command, first index and count, one byte each; the answer has a 4-byte head
// (command, first, count, status) and Message_Block_Size bytes per block.
T_Mem_Head Build_Message_Request(T_Datagram& d, uint32_t first, uint32_t count) {
  Start_Datagram(d);
  uint8_t* p = d.Data.data() + Header_Size;
  p[0] = Cmd_Message_Read;
  p[1] = uint8_t(first);
  p[2] = uint8_t(count);
  d.Length = Header_Size + 3;
  d.Answer_Length = Header_Size + 4 + Message_Block_Size * size_t(count);
  return {Cmd_Message_Read, first, count};
}

// The record is command, 16-bit length, a 0 byte and the data. The expected answer length is the
// fixed Debug_Answer_Length, not derived from the request.
void Build_Debug_Request(T_Datagram& d, const uint8_t* data, size_t length) {
  Start_Datagram(d);
  uint8_t* p = d.Data.data() + Header_Size;
  p[0] = Cmd_Debug;
  Put_U16(p + 1, uint16_t(length));
  p[3] = 0;
  if (length > 0) std::memcpy(p + 4, data, length);
  d.Length = Header_Size + 4 + length;
  d.Answer_Length = Debug_Answer_Length;
}

// A plain register read of Detect_Group/Detect_Item, so it expects the 8-byte read answer that
// Decode_Detect_Answer checks for.
void Build_Detect_Request(T_Datagram& d) {
  Start_Datagram(d);
  uint8_t* p = d.Data.data() + Header_Size;
  p[0] = Cmd_Read;
  p[1] = Detect_Group;
  p[2] = Detect_Item;
  d.Length = Header_Size + 3;
  d.Answer_Length = Header_Size + 8;
}

T_Decode_Result Decode_Register_Answer(const uint8_t* data, size_t length, size_t answer_length, T_RW_Item* items,
                                       size_t n) {
  if (T_Decode_Result h = Check_Header(data, length); h != T_Decode_Result::Match) return h;
  // Bytes past the expected answer are not parsed, and neither are bytes that were not received;
  // e.g. 40 received with 30 expected gives 30, and 20 received gives 20.
  const size_t end = std::min(length, std::max(answer_length, Header_Size));
  T_Decode_Result result = T_Decode_Result::Match;
  size_t pos = Header_Size;
  // Index of the item that the next record answers.
  size_t cursor = 0;
  while (pos < end) {
    const uint8_t command = data[pos];
    if (!Is_Known_Command(command)) return T_Decode_Result::Unknown_Command;
    if (cursor >= n) return T_Decode_Result::Mismatch;  // a record beyond the datagram's items
    T_RW_Item& it = items[cursor];
    // Every register record has at least command, group, item and status (4 bytes).
    if (!Is_Register_Command(command) || pos + 4 > end) return T_Decode_Result::Mismatch;
    if (command != it.Command || data[pos + 1] != it.Group || data[pos + 2] != it.Item)
      return T_Decode_Result::Mismatch;
    const uint8_t status = data[pos + 3];
    // A nonzero status anywhere makes the whole result Status_Error, but decoding goes on so that
    // later items still get their statuses.
    if (status != 0) result = T_Decode_Result::Status_Error;
    switch (command) {
      case Cmd_Write:
        it.Status = status;
        pos += 4;
        cursor += 1;
        break;
      case Cmd_Block_Read:
      case Cmd_Block_Write: {
        if (pos + 5 > end) return T_Decode_Result::Mismatch;
        // k is the number of registers the answer covers, which may be fewer than were asked for.
        const size_t k = data[pos + 4];
        if (k > it.Number) return T_Decode_Result::Mismatch;
        // A block-read record carries k values, while a block-write record is just its 5-byte
        // head.
        const size_t record = command == Cmd_Block_Read ? 5 + 4 * k : 5;
        if (pos + record > end) return T_Decode_Result::Mismatch;
        const size_t number = it.Number;  // `it` is overwritten below
        const uint8_t not_covered = command == Cmd_Block_Read ? 255 : 254;
        for (size_t j = 0; j < number; ++j) {
          T_RW_Item& r = items[cursor + j];
          if (j < k) {
            if (command == Cmd_Block_Read) r.Value = int32_t(Get_U32(data + pos + 5 + 4 * j));
            r.Status = 0;
          } else {
            // The first uncovered register takes the record's nonzero status, and the rest take
            // 255 (read) or 254 (write); e.g. Number 4, k 2, status 3 on a read gives 0, 0, 3,
            // 255.
            r.Status = (j == k && status != 0) ? status : not_covered;
          }
        }
        if (k < number) result = T_Decode_Result::Status_Error;  // registers left uncovered
        pos += record;
        cursor += number;
        break;
      }
      default:  // reads of value, minimum, maximum, default
        // A failed read's record has no value (4 bytes), and the item's Value keeps what it held.
        if (status == 0) {
          if (pos + 8 > end) return T_Decode_Result::Mismatch;
          it.Value = int32_t(Get_U32(data + pos + 4));
          pos += 8;
        } else {
          pos += 4;
        }
        it.Status = status;
        cursor += 1;
        break;
    }
  }
  if (cursor < n) return T_Decode_Result::Mismatch;  // items the answer did not reach
  return result;
}

T_Decode_Result Decode_Memory_Answer(const uint8_t* data, size_t length, size_t answer_length,
                                     const T_Mem_Head& head, uint8_t* scratch, uint32_t& done) {
  // Zeroed first so every early return reports nothing done.
  done = 0;
  if (T_Decode_Result h = Check_Header(data, length); h != T_Decode_Result::Match) return h;
  const size_t end = std::min(length, std::max(answer_length, Header_Size));
  // A header-only answer has no record to check.
  if (end <= Header_Size) return T_Decode_Result::Mismatch;
  const uint8_t* p = data + Header_Size;
  const size_t avail = end - Header_Size;
  const uint8_t command = p[0];
  if (!Is_Known_Command(command)) return T_Decode_Result::Unknown_Command;
  if (command != head.Command) return T_Decode_Result::Mismatch;

  size_t head_size = 0;
  uint8_t status = 0;
  uint32_t count = 0;
  size_t data_bytes = 0;  // data that follow the head when the status is 0
  switch (command) {
    case Cmd_Word_Read:
    case Cmd_Word_Write:
      head_size = 5;
      if (avail < head_size) return T_Decode_Result::Mismatch;
      // The address is compared with the 16 bits that were sent, and the count byte with the
      // requested count.
      if (Get_U16(p + 1) != (head.Address & 0xFFFFu) || p[4] != head.Count) return T_Decode_Result::Mismatch;
      status = p[3];
      count = p[4];
      data_bytes = command == Cmd_Word_Read ? 4 * size_t(count) : 0;
      break;
    case Cmd_PLC_Write:
    case Cmd_PLC_Read:
      head_size = 8;
      if (avail < head_size) return T_Decode_Result::Mismatch;
      if (Get_U32(p + 1) != head.Address || Get_U16(p + 6) != head.Count) return T_Decode_Result::Mismatch;
      // The PLC status sits between the address and the count, at byte 5.
      status = p[5];
      count = Get_U16(p + 6);
      data_bytes = command == Cmd_PLC_Read ? size_t(count) : 0;
      break;
    case Cmd_Message_Read:
      head_size = 4;
      if (avail < head_size) return T_Decode_Result::Mismatch;
      if (p[1] != head.Address || p[2] != head.Count) return T_Decode_Result::Mismatch;
      status = p[3];
      count = p[2];
      data_bytes = Message_Block_Size * size_t(count);
      break;
    default:
      return T_Decode_Result::Mismatch;
  }
  if (status != 0) {  // the drive refused: its data, if any, are not taken
    // On refusal, done still reports the count that the answer echoes.
    done = count;
    return T_Decode_Result::Status_Error;
  }
  // Read data must fit in the scratch buffer and lie within the counted bytes; e.g. a read of 255
  // words needs 1020 bytes, under Mem_Scratch_Size.
  if (data_bytes > Mem_Scratch_Size || avail < head_size + data_bytes) return T_Decode_Result::Mismatch;
  // Only read answers carry data; after a write the scratch buffer is left untouched.
  if (data_bytes > 0) std::memcpy(scratch, p + head_size, data_bytes);
  done = count;
  return T_Decode_Result::Match;
}

T_Decode_Result Decode_Debug_Answer(const uint8_t* data, size_t length, uint8_t* answer, size_t& answer_length) {
  answer_length = 0;
  if (T_Decode_Result h = Check_Header(data, length); h != T_Decode_Result::Match) return h;
  const uint8_t* p = data + Header_Size;
  // another kind of answer (a late answer to an earlier request), or a debug record cut within its head
  if (length < Header_Size + 4 || p[0] != Cmd_Debug) return T_Decode_Result::Mismatch;
  size_t n = Get_U16(p + 1);
  // The length the record claims is cut to the bytes received after its 4-byte head and to
  // Debug_Max_Length; e.g. a claim of 500 with 300 received gives 300 if the maximum allows.
  n = std::min({n, length - Header_Size - 4, Debug_Max_Length});
  if (n > 0) std::memcpy(answer, p + 4, n);
  answer_length = n;
  return T_Decode_Result::Match;
}

T_Decode_Result Decode_Detect_Answer(const uint8_t* data, size_t length, T_Detect_Entry* table, size_t capacity) {
  // The whole 8-byte read record must be present, since the value is taken from bytes 4 to 7 after
  // the header.
  if (data == nullptr || length < Header_Size + 8 || data[0] != Header_0 || data[1] != Header_1)
    return T_Decode_Result::Ignore;
  const uint8_t* p = data + Header_Size;
  // Any answer other than one to the detection read is ignored, not counted.
  if (p[0] != Cmd_Read || p[1] != Detect_Group || p[2] != Detect_Item) return T_Decode_Result::Ignore;
  uint32_t value;
  std::memcpy(&value, p + 4, 4);  // kept in the byte order the device sent
  // Entries fill from the front and nothing here empties them, so the first entry with Hits 0 ends
  // the search: the value is not in any entry before it.
  for (size_t i = 0; i < capacity; ++i) {
    T_Detect_Entry& e = table[i];
    if (e.Hits == 0) {
      e.Detect_IP = value;
      e.Hits = 1;
      return T_Decode_Result::Match;
    }
    if (e.Detect_IP == value) {
      // Hits stops at 255 instead of wrapping to 0, which would mark the entry as free.
      if (e.Hits < 255) e.Hits = uint8_t(e.Hits + 1);
      return T_Decode_Result::Match;
    }
  }
  // Only reached when every entry holds another value.
  return T_Decode_Result::Table_Full;
}

}  // namespace krl
