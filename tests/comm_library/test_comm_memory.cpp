// Word memory, PLC memory and message blocks through the exports, end to end
// against a simulated drive.
#include <numeric>

#include "Comm_Test_Support.h"

using namespace comm_test;
using krv_sim::Fault;
using krv_sim::Fault_Rule;

namespace {

// The command, address and count parsed from the one record of a memory request. == and << let
// gtest compare and print lists of these.
struct Record_Head {
  uint8_t command;
  uint32_t address;
  uint32_t count;
  bool operator==(const Record_Head&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Record_Head& h) {
  return o << "{" << int(h.command) << ", " << h.address << ", " << h.count << "}";
}

// Little-endian reads: bytes 0x64, 0x00 give 100. Le32 joins two such halves, so 00 01 00 00 gives
// 0x100.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// The one record of each memory request the drive received.
std::vector<Record_Head> Word_Requests(const krv_sim::DriveSim& drive) {
  std::vector<Record_Head> v;
  // Word request layout as read here: byte 2 is the command, bytes 3 and 4 the address and byte 5
  // the count. The one-byte count is why chunks hold at most 255 words.
  for (const auto& e : drive.received()) v.push_back({e.bytes[2], Le16(e.bytes, 3), e.bytes[5]});
  return v;
}
std::vector<Record_Head> PLC_Requests(const krv_sim::DriveSim& drive) {
  std::vector<Record_Head> v;
  // PLC request layout as read here: byte 2 is the command, bytes 3 to 6 the address and bytes 7
  // and 8 the byte count.
  for (const auto& e : drive.received()) v.push_back({e.bytes[2], Le32(e.bytes, 3), Le16(e.bytes, 7)});
  return v;
}

// Both helpers send to drive 1 and take the count from the vector's size.
class Comm_Memory : public One_Drive {
 protected:
  int32_t Words(uint8_t command, uint32_t address, std::vector<uint32_t>& data, int32_t* done,
                uint32_t timeout = Answered) {
    return Send_Mem_Array(command, address, data.data(), uint32_t(data.size()), done, Drive_IP(1), timeout);
  }
  int32_t Bytes(uint8_t command, uint32_t address, std::vector<uint8_t>& data, int32_t* done,
                uint32_t timeout = Answered) {
    return Send_PLC_Mem(command, address, data.data(), uint32_t(data.size()), done, Drive_IP(1), timeout);
  }
};

}  // namespace

TEST_F(Comm_Memory, WordChunksAtTheRightAddresses) {
  std::vector<uint32_t> image(65536);
  // Every word holds a distinct value, so a word read from the wrong address fails the comparison
  // below.
  std::iota(image.begin(), image.end(), 0xA0000000u);
  drive.write_words(0, image);
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t count;
    std::vector<Record_Head> chunks;
  };
  // 600 words from address 100 split into 255 at 100, 255 at 355 and 90 at 610. The drive sees
  // command 11 in each word read.
  const Case cases[] = {
      {"600 words from 100", 100, 600, {{11, 100, 255}, {11, 355, 255}, {11, 610, 90}}},
      {"one word at the top", 65535, 1, {{11, 65535, 1}}},
      {"up to the last word", 65281, 255, {{11, 65281, 255}}},
      {"whole memory", 0, 65536, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.clear_log();
    std::vector<uint32_t> data(c.count, 0);
    int32_t done = -1;
    ASSERT_EQ(Words(Cmd_Word_Read, c.address, data, &done), KRV_OK);
    EXPECT_EQ(done, int32_t(c.count));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + c.address));
    if (!c.chunks.empty()) {
      EXPECT_EQ(Word_Requests(drive), c.chunks);
    } else {
      // For the whole memory only the number of chunks is checked: (65536 + 254) / 255 = 258,
      // because 257 chunks carry only 65535 words.
      EXPECT_EQ(drive.received_count(), (c.count + 254) / 255);
    }
  }
}

TEST_F(Comm_Memory, WordWriteRoundTrip) {
  std::vector<uint32_t> data(600);
  std::iota(data.begin(), data.end(), 7u);
  int32_t done = -1;
  ASSERT_EQ(Words(Cmd_Word_Write, 1000, data, &done), KRV_OK);
  EXPECT_EQ(done, 600);
  EXPECT_EQ(drive.read_words(1000, 600), data);
  EXPECT_EQ(Word_Requests(drive), (std::vector<Record_Head>{{20, 1000, 255}, {20, 1255, 255}, {20, 1510, 90}}));
  // Each chunk is a 6-byte head plus 4 bytes per word: 1026, 1026 and 366 bytes.
  EXPECT_EQ(Received_Sizes(drive), (std::vector<size_t>{6 + 4 * 255, 6 + 4 * 255, 6 + 4 * 90}));
}

TEST_F(Comm_Memory, WordArgumentsRefusedWithNothingSent) {
  struct Case {
    const char* name;
    uint8_t command;
    uint32_t address;
    uint32_t count;
    int32_t result;
  };
  // The last valid word is 65535, so a transfer may end at 65536 and no further. 65281 + 255 is
  // accepted, while 65281 + 256 and 65500 + 100 run past the end.
  const Case cases[] = {
      {"command 12", 12, 0, 1, KRV_Invalid_Command},
      {"PLC command", Cmd_PLC_Read, 0, 1, KRV_Invalid_Command},
      {"address 70000", Cmd_Word_Read, 70000, 1, KRV_Invalid_Offset},
      {"address 65536", Cmd_Word_Write, 65536, 1, KRV_Invalid_Offset},
      {"count 0", Cmd_Word_Read, 0, 0, KRV_No_Registers},
      {"past the end of memory", Cmd_Word_Read, 65500, 100, KRV_Invalid_Offset},
      {"one past the end", Cmd_Word_Write, 65281, 256, KRV_Invalid_Offset},
  };
  std::vector<uint32_t> data(300, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t done = -1;
    EXPECT_EQ(Send_Mem_Array(c.command, c.address, data.data(), c.count, &done, Drive_IP(1), Timeout_ms), c.result);
  }
  int32_t done = 0;
  // A null data pointer and a null `done` both give KRV_No_Registers.
  EXPECT_EQ(Send_Mem_Array(Cmd_Word_Read, 0, nullptr, 1, &done, Drive_IP(1), Timeout_ms), KRV_No_Registers);
  EXPECT_EQ(Send_Mem_Array(Cmd_Word_Read, 0, data.data(), 1, nullptr, Drive_IP(1), Timeout_ms), KRV_No_Registers);
  EXPECT_EQ(drive.received_count(), 0u);
}

TEST_F(Comm_Memory, WordFaults) {
  struct Case {
    const char* name;
    Fault action;
    int skip;
    int count;
    int32_t result;
    int32_t done;
    size_t sends;
    uint32_t timeout;
  };
  // "no answer to the third chunk" adds two answered chunks to four sends of the third, six in
  // all, and 510 words done. A single lost or mismatched answer costs one extra send, four in all,
  // and the transfer still completes. An unknown command stops after the first send.
  const Case cases[] = {
      {"drive refuses the second chunk", Fault::Status, 1, 1, KRV_Error_In_Data, 510, 2, Answered},
      {"lost answer is sent again", Fault::Drop, 0, 1, KRV_OK, 600, 4, Mixed},
      {"mismatching address, resent", Fault::Mismatch, 0, 1, KRV_OK, 600, 4, Mixed},
      {"no answer to the third chunk", Fault::Drop, 2, -1, KRV_Timeout, 510, 6, Mixed},
      {"unknown command", Fault::Unknown_Command, 0, 1, KRV_Unknown_Command, 0, 1, Answered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fault_Rule rule;
    rule.action = c.action;
    rule.skip = c.skip;
    rule.count = c.count;
    rule.field = krv_sim::Field::Address;
    rule.status = krv_sim::St_Out_Of_Range;
    Arm_Fault(drive, rule);
    std::vector<uint32_t> data(600, 0);
    int32_t done = -1;
    EXPECT_EQ(Words(Cmd_Word_Read, 100, data, &done, c.timeout), c.result);
    EXPECT_EQ(done, c.done);
    // after a time-out the drive may not have taken the last request yet
    drive.wait_received(c.sends, Sim_Wait);
    EXPECT_EQ(drive.received_count(), c.sends);
  }
}

// PLC chunks hold at most 1024 bytes, so 1025 bytes from 0x100 split into 1024 at 0x100 and 1 at
// 0x500. 0x3FFFFFFF is the highest byte that may be written.
TEST_F(Comm_Memory, PLCChunksSentOnceEach) {
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t count;
    std::vector<Record_Head> chunks;
  };
  const Case cases[] = {
      {"1024 bytes", 0x100, 1024, {{30, 0x100, 1024}}},
      {"1025 bytes", 0x100, 1025, {{30, 0x100, 1024}, {30, 0x500, 1}}},
      {"top of the memory", 0x3FFFFFFF, 1, {{30, 0x3FFFFFFF, 1}}},
      {"a chunk that ends at the top", 0x3FFFFC00, 1024, {{30, 0x3FFFFC00, 1024}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data(c.count);
    // The pattern i * 13 + 1 makes a byte put at the wrong offset show up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + 1);
    drive.clear_log();
    int32_t done = -1;
    ASSERT_EQ(Bytes(Cmd_PLC_Write, c.address, data, &done), KRV_OK);
    EXPECT_EQ(done, int32_t(c.count));
    EXPECT_EQ(PLC_Requests(drive), c.chunks);
    EXPECT_EQ(drive.read_plc(c.address, c.count), data);
    std::vector<uint8_t> back(c.count, 0);
    ASSERT_EQ(Bytes(Cmd_PLC_Read, c.address, back, &done), KRV_OK);
    EXPECT_EQ(back, data);
  }
}

// 3000 bytes make chunks of 1024, 1024 and 952, and the fault hits the second. Exactly two
// datagrams means the second chunk was not resent and the third was never sent.
TEST_F(Comm_Memory, PLCNeverResends) {
  // The first chunk is answered, the second is not (or wrongly). A run of a
  // mixed case counts when the drive answered the first chunk well inside its
  // window; a loaded machine may hold the drive back, and the run is made again.
  struct Case {
    const char* name;
    Fault action;
    int32_t result;
    int32_t done;
    uint32_t timeout;
  };
  const Case cases[] = {
      {"lost answer", Fault::Drop, KRV_Timeout, 1024, Mixed},
      {"mismatching length", Fault::Mismatch, KRV_Timeout, 1024, Mixed},
      {"drive refuses", Fault::Status, KRV_Error_In_Data, 2048, Answered},
  };
  constexpr int Attempts = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
      Fault_Rule rule;
      rule.action = c.action;
      rule.skip = 1;  // the second chunk
      rule.count = 1;
      rule.field = krv_sim::Field::Length;
      Arm_Fault(drive, rule);
      std::vector<uint8_t> data(3000, 5);
      int32_t done = -1;
      const auto start = std::chrono::steady_clock::now();
      const int32_t r = Bytes(Cmd_PLC_Read, 0, data, &done, c.timeout);
      drive.wait_received(2, Sim_Wait);
      const std::vector<krv_sim::Log_Entry> answers = drive.sent();
      // The run counts only if the drive's first answer came within half the window, for example
      // under 150 ms with Mixed. Otherwise it is run again, except on the last attempt.
      const bool in_time = !answers.empty() && answers.front().time - start < std::chrono::milliseconds(c.timeout) / 2;
      if (!in_time && attempt + 1 < Attempts) continue;
      EXPECT_EQ(r, c.result);
      EXPECT_EQ(done, c.done);
      EXPECT_EQ(drive.received_count(), 2u);
      break;
    }
  }
}

// Addresses reach up to 0x3FFFFFFF: 0x40000000 itself is refused, and so are 0x3FFFFF00 + 4096 and
// 0x3FFFFFFF + 2, which run past it.
TEST_F(Comm_Memory, PLCArgumentsRefusedWithNothingSent) {
  std::vector<uint8_t> data(4096);
  int32_t done = 0;
  struct Case {
    uint8_t command;
    uint32_t address;
    uint32_t count;
    int32_t result;
  };
  // a transfer that would run past the top of the memory is refused as a whole
  for (Case c : {Case{29, 0, 1, KRV_Invalid_Command}, Case{Cmd_Word_Read, 0, 1, KRV_Invalid_Command},
                 Case{Cmd_PLC_Read, 0x40000000, 1, KRV_Invalid_Offset}, Case{Cmd_PLC_Write, 0, 0, KRV_No_Registers},
                 Case{Cmd_PLC_Write, 0x3FFFFF00, 4096, KRV_Invalid_Offset},
                 Case{Cmd_PLC_Read, 0x3FFFFFFF, 2, KRV_Invalid_Offset}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(Send_PLC_Mem(c.command, c.address, data.data(), c.count, &done, Drive_IP(1), 50), c.result);
  }
  EXPECT_EQ(Send_PLC_Mem(Cmd_PLC_Read, 0, nullptr, 1, &done, Drive_IP(1), 50), KRV_No_Registers);
  EXPECT_EQ(Send_PLC_Mem(Cmd_PLC_Read, 0, data.data(), 1, nullptr, Drive_IP(1), 50), KRV_No_Registers);
  EXPECT_EQ(drive.received_count(), 0u);
}

TEST_F(Comm_Memory, MessageBlocks) {
  // Block i holds 256 bytes of value i, so each block's position in the output shows which block
  // it is.
  for (int i = 0; i < 256; ++i) drive.set_message_block(uint8_t(i), std::vector<uint8_t>(256, uint8_t(i)));
  struct Case {
    uint32_t first;
    uint32_t count;
    int32_t result;
  };
  // One call reads at most 4 blocks: a count of 5 is refused, and so is a first block of 256.
  const Case cases[] = {{0, 1, KRV_OK},           {10, 4, KRV_OK},           {255, 4, KRV_OK},
                        {0, 0, KRV_No_Registers}, {0, 5, KRV_No_Registers}, {256, 1, KRV_Invalid_Offset}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.count));
    drive.clear_log();
    std::vector<uint8_t> data(4 * 256, 0xEE);
    EXPECT_EQ(Read_Mess_Array(c.first, data.data(), c.count, Drive_IP(1), Answered), c.result);
    if (c.result != KRV_OK) {
      EXPECT_EQ(drive.received_count(), 0u);
      continue;
    }
    EXPECT_EQ(drive.received_count(), 1u);
    // Bytes past the requested blocks must still hold 0xEE. When the read starts at block 255, the
    // expected values are taken as uint8_t(255 + b), which gives 255, 0, 1, 2.
    for (uint32_t b = 0; b < 4; ++b)
      for (uint32_t j = 0; j < 256; ++j)
        ASSERT_EQ(data[b * 256 + j], b < c.count ? uint8_t(c.first + b) : 0xEE) << "block " << b;
  }
  EXPECT_EQ(Read_Mess_Array(0, nullptr, 1, Drive_IP(1), Timeout_ms), KRV_No_Registers);
}

TEST_F(Comm_Memory, MessageFaults) {
  struct Case {
    const char* name;
    Fault action;
    int32_t result;
    uint32_t timeout;
  };
  // Each fault ends the call after a single request with no resend, and the buffer keeps its 0xEE
  // filler.
  const Case cases[] = {{"refused", Fault::Status, KRV_Error_In_Data, Answered},
                        {"lost", Fault::Drop, KRV_Timeout, Unanswered},
                        {"truncated", Fault::Truncate, KRV_Timeout, Unanswered},
                        {"unknown command", Fault::Unknown_Command, KRV_Unknown_Command, Answered}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fault_Rule rule;
    rule.action = c.action;
    Arm_Fault(drive, rule);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(Read_Mess_Array(3, data.data(), 1, Drive_IP(1), c.timeout), c.result);
    drive.wait_received(1, Sim_Wait);
    EXPECT_EQ(drive.received_count(), 1u);
    EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
  }
}
