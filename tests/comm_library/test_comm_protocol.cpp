// The codec on its own: packing by the size rule, request layouts, and the
// decoder's matching and bounds rules, without sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Test_Items.h"
#include "Comm_Func.h"
#include "Comm_Protocol.h"

using namespace krl;

namespace {


// Splits an item array into datagrams the way Send_Buffer does.
struct Packed {
  int32_t code = 0;
  std::vector<size_t> items_per_datagram;
  std::vector<size_t> request_sizes;
  std::vector<size_t> answer_sizes;
};

// Packs the whole array by calling Pack_Register_Items from a cursor until every item is placed,
// recording each datagram's item count and its request and answer sizes. The do-while makes one
// call even for an empty array, so an empty array yields one datagram of 0 items. On the first
// nonzero code the function returns at once, and the vectors hold only the datagrams packed before
// it.
Packed Pack_All(const std::vector<T_RW_Item>& items) {
  Packed p;
  size_t cursor = 0;
  do {
    T_Datagram d;
    T_Pack_Result r = Pack_Register_Items(items.data(), items.size(), cursor, d);
    if (r.Code != 0) {
      p.code = r.Code;
      return p;
    }
    // r.Next is the index of the first item not yet packed, so the difference is the number of
    // items in this datagram.
    p.items_per_datagram.push_back(r.Next - cursor);
    p.request_sizes.push_back(d.Length);
    p.answer_sizes.push_back(d.Answer_Length);
    cursor = r.Next;
  } while (cursor < items.size());
  return p;
}

std::vector<T_RW_Item> Repeat(const T_RW_Item& it, size_t n) { return std::vector<T_RW_Item>(n, it); }

// Builds one block of n items. Only the head item carries the command and the count n. The
// follow-on items have command 0, consecutive indexes first+j, and j as their value. With a
// uint8_t count, 255 is the largest block this can make.
std::vector<T_RW_Item> Block(uint8_t command, uint8_t group, uint8_t first, uint8_t n) {
  std::vector<T_RW_Item> v;
  for (int j = 0; j < n; ++j) v.push_back(Item(j == 0 ? command : 0, group, uint8_t(first + j), j == 0 ? n : 0, j));
  return v;
}

std::vector<T_RW_Item> Concat(std::initializer_list<std::vector<T_RW_Item>> parts) {
  std::vector<T_RW_Item> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// per_datagram is compared only when code is 0, so the failing cases leave it empty.
struct Pack_Case {
  const char* name;
  std::vector<T_RW_Item> items;
  int32_t code;
  std::vector<size_t> per_datagram;
};

}  // namespace

// Worked numbers from the record sizes shown in the layout tests. A read asks with 3 bytes and is
// answered with 8, so 181 reads answer in 2 + 181*8 = 1450 bytes and the 182nd starts a new
// datagram. A write asks with 7 bytes and is answered with 4, so writes are bound by the request
// side: 207 writes take 2 + 207*7 = 1451 bytes. A whole block is never split: the lone read and
// the first 255-block share a datagram (256 items), and the second block goes to the next one.
TEST(Comm_Protocol, PackingFollowsTheSizeRule) {
  const Pack_Case cases[] = {
      {"400 reads", Repeat(Item(Cmd_Read, 1, 1), 400), 0, {181, 181, 38}},
      {"300 writes", Repeat(Item(Cmd_Write, 1, 1), 300), 0, {207, 93}},
      {"read + 255 block + second block", Concat({{Item(Cmd_Read, 1, 1)}, Block(Cmd_Block_Read, 2, 0, 255),
                                                  Block(Cmd_Block_Read, 3, 0, 255)}),
       0, {256, 255}},
      {"block writes of 255", Concat({Block(Cmd_Block_Write, 2, 0, 255), Block(Cmd_Block_Write, 3, 0, 255)}), 0,
       {255, 255}},
      {"empty array", {}, 0, {0}},
      {"min/max/default reads", Repeat(Item(Cmd_Read_Max, 1, 1), 182), 0, {181, 1}},
      {"unknown command", {Item(Cmd_Read, 1, 1), Item(8, 1, 1)}, KRV_Unknown_Command, {}},
      {"command 0", {Item(0, 1, 1)}, KRV_Unknown_Command, {}},
      {"block of 0", {Item(Cmd_Block_Read, 1, 1, 0)}, KRV_No_Registers, {}},
      {"block past the end", {Item(Cmd_Read, 1, 1), Item(Cmd_Block_Write, 1, 1, 3), Item(0, 1, 2)},
       KRV_Lack_Of_Lines, {}},
  };
  for (const Pack_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Packed p = Pack_All(c.items);
    EXPECT_EQ(p.code, c.code);
    // Sizes are checked only for arrays that packed without error. Each request and each expected
    // answer must stay below Packing_Limit.
    if (c.code == 0) {
      EXPECT_EQ(p.items_per_datagram, c.per_datagram);
      for (size_t i = 0; i < p.request_sizes.size(); ++i) {
        EXPECT_LT(p.request_sizes[i], Packing_Limit);
        EXPECT_LT(p.answer_sizes[i], Packing_Limit);
      }
    }
  }
}

// Worked layout. The two header bytes come first, then each record in item order: read 1,1,2;
// write 2,3,4 followed by its value in little-endian order (0x11223344 becomes 44 33 22 11); block
// write 4,5,6,2 followed by one 4-byte value per block item; read-default 7,7,8.
TEST(Comm_Protocol, RegisterRequestLayout) {
  std::vector<T_RW_Item> items = Concat({{Item(Cmd_Read, 1, 2), Item(Cmd_Write, 3, 4, 1, 0x11223344)},
                                         Block(Cmd_Block_Write, 5, 6, 2), {Item(Cmd_Read_Default, 7, 8)}});
  // Overrides the values Block gave (0 and 1) so the layout shows -1 sent as four 0xFF bytes and 2
  // as 02 00 00 00.
  items[2].Value = -1;
  items[3].Value = 2;
  T_Datagram d;
  T_Pack_Result r = Pack_Register_Items(items.data(), items.size(), 0, d);
  ASSERT_EQ(r.Code, 0);
  EXPECT_EQ(r.Next, items.size());
  const std::vector<uint8_t> expected = {0x52, 0x4B, 1, 1, 2, 2, 3, 4, 0x44, 0x33, 0x22, 0x11,
                                         4, 5, 6, 2, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 7, 7, 8};
  EXPECT_EQ(std::vector<uint8_t>(d.Data.begin(), d.Data.begin() + d.Length), expected);
  // The expected answer is the 2 header bytes plus one answer record per request record: read 8,
  // write 4, block-write head 5, read-default 8.
  EXPECT_EQ(d.Answer_Length, 2u + 8 + 4 + 5 + 8);
}

// A word request carries a 16-bit little-endian address and an 8-bit count. A PLC request carries
// a 32-bit address and a 16-bit count, both little-endian. Data follows only for writes, so a read
// request is just the head (6 and 9 bytes). Each read answer adds its data to the fixed answer
// size: 4 bytes per word, 1 per PLC byte.
TEST(Comm_Protocol, MemoryRequestLayouts) {
  T_Datagram d;
  const uint32_t words[2] = {0x01020304, 0xA0B0C0D0};
  Build_Word_Request(d, Cmd_Word_Write, 0x1234, 2, words);
  EXPECT_EQ(std::vector<uint8_t>(d.Data.begin(), d.Data.begin() + d.Length),
            (std::vector<uint8_t>{0x52, 0x4B, 20, 0x34, 0x12, 2, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0}));
  EXPECT_EQ(d.Answer_Length, 7u);
  Build_Word_Request(d, Cmd_Word_Read, 100, 255, nullptr);
  EXPECT_EQ(d.Length, 6u);
  EXPECT_EQ(d.Answer_Length, 7u + 4 * 255);

  const uint8_t bytes[3] = {9, 8, 7};
  Build_PLC_Request(d, Cmd_PLC_Write, 0x3FFFFFFF, 3, bytes);
  EXPECT_EQ(std::vector<uint8_t>(d.Data.begin(), d.Data.begin() + d.Length),
            (std::vector<uint8_t>{0x52, 0x4B, 30, 0xFF, 0xFF, 0xFF, 0x3F, 3, 0, 0, 9, 8, 7}));
  EXPECT_EQ(d.Answer_Length, 10u);
  Build_PLC_Request(d, Cmd_PLC_Read, 5, 1024, nullptr);
  EXPECT_EQ(d.Length, 9u);
  EXPECT_EQ(d.Answer_Length, 10u + 1024);

  Build_Message_Request(d, 255, 4);
  EXPECT_EQ(std::vector<uint8_t>(d.Data.begin(), d.Data.begin() + d.Length),
            (std::vector<uint8_t>{0x52, 0x4B, 41, 255, 4}));
  EXPECT_EQ(d.Answer_Length, 6u + 1024);

  Build_Debug_Request(d, bytes, 3);
  EXPECT_EQ(std::vector<uint8_t>(d.Data.begin(), d.Data.begin() + d.Length),
            (std::vector<uint8_t>{0x52, 0x4B, 51, 3, 0, 0, 9, 8, 7}));
  Build_Detect_Request(d);
  EXPECT_EQ(std::vector<uint8_t>(d.Data.begin(), d.Data.begin() + d.Length),
            (std::vector<uint8_t>{0x52, 0x4B, 1, 0, 12}));
}

namespace {

// after holds one (value, status) pair per item, in item order. It is compared only when the
// decoder returns Match or Status_Error.
struct Decode_Case {
  const char* name;
  std::vector<T_RW_Item> items;
  std::vector<uint8_t> answer;
  T_Decode_Result result;
  std::vector<std::pair<int32_t, uint8_t>> after;  // value, status per item (checked on Match / Status_Error)
};

// Builds a received datagram: the two header bytes, then the given record bytes from Header_Size
// on. H({}) is the header alone.
std::vector<uint8_t> H(std::initializer_list<uint8_t> records) {
  std::vector<uint8_t> v(Header_Size + records.size());
  v[0] = Header_0;
  v[1] = Header_1;
  size_t i = Header_Size;
  for (uint8_t b : records) v[i++] = b;
  return v;
}

}  // namespace

// Every item starts with value -5 and status 77. The cases then show which values the decoder
// wrote, and that each item's status is overwritten on Match and Status_Error, since 77 never
// appears in any after. A refused read record carries no value bytes. In a short block, the first
// uncovered item takes the record's status (or 255 when that status is 0) and the rest take 255.
// In a short block write, the uncovered items take 254 and keep their values.
TEST(Comm_Protocol, RegisterDecodingCases) {
  const uint8_t init = 77;  // status the caller put in
  auto read = [&](uint8_t g, uint8_t i) {
    T_RW_Item it = Item(Cmd_Read, g, i, 1, -5);
    it.Status = init;
    return it;
  };
  auto block_read = [&](uint8_t n) {
    std::vector<T_RW_Item> v = Block(Cmd_Block_Read, 4, 0, n);
    for (auto& it : v) {
      it.Value = -5;
      it.Status = init;
    }
    return v;
  };
  const Decode_Case cases[] = {
      {"read ok", {read(1, 2)}, H({1, 1, 2, 0, 4, 3, 2, 1}), T_Decode_Result::Match, {{0x01020304, 0}}},
      {"read refused keeps value, next record follows", {read(1, 2), read(1, 3)},
       H({1, 1, 2, 3, 1, 1, 3, 0, 9, 0, 0, 0}), T_Decode_Result::Status_Error, {{-5, 3}, {9, 0}}},
      {"write status", {Item(Cmd_Write, 1, 2)}, H({2, 1, 2, 2}), T_Decode_Result::Status_Error, {{0, 2}}},
      {"block read whole", block_read(2), H({3, 4, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0}), T_Decode_Result::Match,
       {{1, 0}, {2, 0}}},
      {"block read short with status", block_read(3), H({3, 4, 0, 5, 1, 1, 0, 0, 0}),
       T_Decode_Result::Status_Error, {{1, 0}, {-5, 5}, {-5, 255}}},
      {"block read short with status 0 leaves the rest uncovered", block_read(3), H({3, 4, 0, 0, 1, 1, 0, 0, 0}),
       T_Decode_Result::Status_Error, {{1, 0}, {-5, 255}, {-5, 255}}},
      {"block write short", Block(Cmd_Block_Write, 4, 0, 3), H({4, 4, 0, 0, 1}), T_Decode_Result::Status_Error,
       {{0, 0}, {1, 254}, {2, 254}}},
      {"block then read decodes against the item after the block",
       Concat({block_read(2), {read(9, 9)}}),
       H({3, 4, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0, 1, 9, 9, 0, 7, 0, 0, 0}), T_Decode_Result::Match,
       {{1, 0}, {2, 0}, {7, 0}}},
      {"empty request, header only", {}, H({}), T_Decode_Result::Match, {}},
      {"header only to a request with items", {read(1, 2)}, H({}), T_Decode_Result::Mismatch, {}},
      {"0-byte datagram: no header, no answer", {read(1, 2)}, {}, T_Decode_Result::Ignore, {}},
      {"1-byte datagram: no header, no answer", {read(1, 2)}, {0x52}, T_Decode_Result::Ignore, {}},
      {"wrong header", {read(1, 2)}, {0x4B, 0x52, 1, 1, 2, 0, 1, 0, 0, 0}, T_Decode_Result::Ignore, {}},
      {"truncated value", {read(1, 2)}, H({1, 1, 2, 0, 4, 3}), T_Decode_Result::Mismatch, {}},
      {"truncated head", {read(1, 2)}, H({1, 1}), T_Decode_Result::Mismatch, {}},
      {"truncated block", block_read(2), H({3, 4, 0, 0, 2, 1, 0, 0, 0, 2}), T_Decode_Result::Mismatch, {}},
      {"not every item answered", {read(1, 2), read(1, 3)}, H({1, 1, 2, 0, 4, 3, 2, 1}), T_Decode_Result::Mismatch,
       {}},
      {"record beyond the items", {read(1, 2), read(1, 3)}, H({1, 1, 2, 1, 1, 1, 3, 1, 1, 1, 3, 1}),
       T_Decode_Result::Mismatch, {}},
      {"other group", {read(1, 2)}, H({1, 2, 2, 0, 4, 3, 2, 1}), T_Decode_Result::Mismatch, {}},
      {"other item", {read(1, 2)}, H({1, 1, 3, 0, 4, 3, 2, 1}), T_Decode_Result::Mismatch, {}},
      {"other command", {read(1, 2)}, H({5, 1, 2, 0, 4, 3, 2, 1}), T_Decode_Result::Mismatch, {}},
      {"block k above n", block_read(1), H({3, 4, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0}), T_Decode_Result::Mismatch,
       {}},
      {"memory record to a register request", {read(1, 2)}, H({11, 1, 2, 0, 4, 3, 2, 1}),
       T_Decode_Result::Mismatch, {}},
      {"unknown command", {read(1, 2)}, H({99, 1, 2, 0, 4, 3, 2, 1}), T_Decode_Result::Unknown_Command, {}},
  };
  // Packing the same items gives the expected answer length the decoder is bounded by. Decoding
  // goes into a copy, so c.items stays as the case defined it.
  for (const Decode_Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<T_RW_Item> scratch = c.items;
    T_Datagram d;
    Pack_Register_Items(c.items.data(), c.items.size(), 0, d);
    const T_Decode_Result r =
        Decode_Register_Answer(c.answer.data(), c.answer.size(), d.Answer_Length, scratch.data(), scratch.size());
    EXPECT_EQ(int(r), int(c.result));
    // On Ignore, Mismatch or Unknown_Command the items are not compared, so their after lists are
    // empty.
    if (r == T_Decode_Result::Match || r == T_Decode_Result::Status_Error) {
      ASSERT_EQ(c.after.size(), scratch.size());
      for (size_t i = 0; i < scratch.size(); ++i) {
        EXPECT_EQ(V(scratch[i].Value), c.after[i].first) << "item " << i;
        EXPECT_EQ(V(scratch[i].Status), c.after[i].second) << "item " << i;
      }
    }
  }
}

// The expected length 10 covers the header and one 8-byte read record. The second record lies past
// it and is never read, so the result is Match rather than a record beyond the items.
TEST(Comm_Protocol, BytesBeyondTheExpectedAnswerAreIgnored) {
  T_RW_Item it = Item(Cmd_Read, 1, 2);
  std::vector<uint8_t> answer = H({1, 1, 2, 0, 4, 3, 2, 1, 1, 1, 2, 0, 0, 0, 0, 0});
  EXPECT_EQ(Decode_Register_Answer(answer.data(), answer.size(), 10, &it, 1), T_Decode_Result::Match);
  EXPECT_EQ(V(it.Value), 0x01020304);
}

// done starts at 99 so each case shows it is always written. It is 0 on Mismatch and
// Unknown_Command, and it takes the record's count on Match and Status_Error. A word record is the
// command, a 2-byte address, a status and a count, then 4 data bytes per word when the status is
// 0. In the truncated case, count 2 arrives with only 4 data bytes, short of the expected 15 = 11
// + 4.
TEST(Comm_Protocol, MemoryDecodingCases) {
  struct Case {
    const char* name;
    T_Mem_Head head;
    size_t answer_length;
    std::vector<uint8_t> answer;
    T_Decode_Result result;
    uint32_t done;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"word read", {11, 0x0102, 1}, 11, H({11, 2, 1, 0, 1, 9, 8, 7, 6}), T_Decode_Result::Match, 1, {9, 8, 7, 6}},
      {"word read status", {11, 0x0102, 1}, 11, H({11, 2, 1, 4, 1}), T_Decode_Result::Status_Error, 1, {}},
      {"word read other address", {11, 0x0102, 1}, 11, H({11, 3, 1, 0, 1, 9, 8, 7, 6}), T_Decode_Result::Mismatch,
       0, {}},
      {"word read other count", {11, 0x0102, 2}, 15, H({11, 2, 1, 0, 1, 9, 8, 7, 6}), T_Decode_Result::Mismatch, 0,
       {}},
      {"word read truncated", {11, 0x0102, 2}, 15, H({11, 2, 1, 0, 2, 9, 8, 7, 6}), T_Decode_Result::Mismatch, 0,
       {}},
      {"word write", {20, 7, 3}, 7, H({20, 7, 0, 0, 3}), T_Decode_Result::Match, 3, {}},
      {"plc read", {31, 0x01020304, 2}, 12, H({31, 4, 3, 2, 1, 0, 2, 0, 0xAA, 0xBB}), T_Decode_Result::Match, 2,
       {0xAA, 0xBB}},
      {"plc read other length", {31, 0x01020304, 2}, 12, H({31, 4, 3, 2, 1, 0, 1, 0, 0xAA}),
       T_Decode_Result::Mismatch, 0, {}},
      {"plc write status", {30, 0, 5}, 10, H({30, 0, 0, 0, 0, 2, 5, 0}), T_Decode_Result::Status_Error, 5, {}},
      {"message other index", {41, 3, 1}, 262, H({41, 4, 1, 0}), T_Decode_Result::Mismatch, 0, {}},
      {"message truncated", {41, 3, 1}, 262, H({41, 3, 1, 0, 1, 2}), T_Decode_Result::Mismatch, 0, {}},
      {"message refused", {41, 3, 1}, 262, H({41, 3, 1, 2}), T_Decode_Result::Status_Error, 1, {}},
      {"register record to a memory request", {11, 1, 1}, 11, H({1, 1, 0, 0, 1, 0, 0, 0, 0}),
       T_Decode_Result::Mismatch, 0, {}},
      {"unknown command", {11, 1, 1}, 11, H({200, 1, 0, 0, 1}), T_Decode_Result::Unknown_Command, 0, {}},
      {"header only", {20, 1, 1}, 7, H({}), T_Decode_Result::Mismatch, 0, {}},
      {"one byte: no header, no answer", {20, 1, 1}, 7, {0x52}, T_Decode_Result::Ignore, 0, {}},
      {"no bytes", {20, 1, 1}, 7, {}, T_Decode_Result::Ignore, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t scratch[Mem_Scratch_Size] = {};
    uint32_t done = 99;
    EXPECT_EQ(int(Decode_Memory_Answer(c.answer.data(), c.answer.size(), c.answer_length, c.head, scratch, done)),
              int(c.result));
    EXPECT_EQ(done, c.done);
    // Only cases that expect data check the scratch buffer, from its start, for as many bytes as
    // expected.
    if (!c.data.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(scratch, scratch + c.data.size()), c.data);
    }
  }
}

// The copied length is the smallest of the length field, the data bytes actually received, and
// Debug_Max_Length. For example, a field of 0xFFFF with 2 data bytes copies 2, and a full
// Buffer_Size datagram copies Debug_Max_Length. Any record other than a complete debug record
// gives Mismatch, and a datagram without the header gives Ignore.
TEST(Comm_Protocol, DebugAnswerIsBoundedByTheBytesReceived) {
  struct Case {
    const char* name;
    std::vector<uint8_t> answer;
    T_Decode_Result result;
    size_t length;  // bytes copied
  };
  std::vector<uint8_t> big(Buffer_Size, 0xEE);
  big[0] = 0x52, big[1] = 0x4B, big[2] = 51, big[3] = 0xFF, big[4] = 0xFF;
  const Case cases[] = {
      {"debug record", H({51, 3, 0, 0, 1, 2, 3}), T_Decode_Result::Match, 3},
      {"length field far beyond the datagram", H({51, 0xFF, 0xFF, 0, 1, 2}), T_Decode_Result::Match, 2},
      {"a full datagram", big, T_Decode_Result::Match, Debug_Max_Length},
      {"debug record without data", H({51, 0, 0, 0}), T_Decode_Result::Match, 0},
      // only a debug record answers a debug request: the wait goes on past the others
      {"cut-off debug record", H({51, 1}), T_Decode_Result::Mismatch, 0},
      {"header only", H({}), T_Decode_Result::Mismatch, 0},
      {"register record", H({1, 1, 2, 0, 4, 3, 2, 1}), T_Decode_Result::Mismatch, 0},
      {"PLC read record", H({31, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 4}), T_Decode_Result::Mismatch, 0},
      {"unknown command", H({99, 3, 0, 0, 1, 2, 3}), T_Decode_Result::Mismatch, 0},
      {"wrong header", {0x4B, 0x52, 51, 1, 0, 0, 7}, T_Decode_Result::Ignore, 0},
      {"one byte", {0x52}, T_Decode_Result::Ignore, 0},
      {"no bytes", {}, T_Decode_Result::Ignore, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // n starts at 99 so the cases show it is set to 0 whenever nothing is copied.
    uint8_t answer[Debug_Max_Length];
    size_t n = 99;
    EXPECT_EQ(int(Decode_Debug_Answer(c.answer.data(), c.answer.size(), answer, n)), int(c.result));
    ASSERT_EQ(n, c.length);
    if (n > 0) {
      // Data starts at byte 6: two header bytes and four bytes of record head.
      EXPECT_TRUE(std::equal(answer, answer + n, c.answer.begin() + 6));
    }
  }
}

// Each answer carries the sender's IP in bytes 6 to 9, copied in host byte order. With two
// entries, a repeated IP raises that entry's Hits, a new IP takes the next free entry, and a third
// distinct IP finds no room and gives Table_Full.
TEST(Comm_Protocol, DetectionTable) {
  auto answer = [](uint32_t ip) {
    std::vector<uint8_t> a = H({1, 0, 12, 0, 0, 0, 0, 0});
    std::memcpy(a.data() + 6, &ip, 4);
    return a;
  };
  T_Detect_Entry table[2] = {};
  auto feed = [&](const std::vector<uint8_t>& a) { return Decode_Detect_Answer(a.data(), a.size(), table, 2); };
  EXPECT_EQ(feed(answer(0x0200007F)), T_Decode_Result::Match);
  EXPECT_EQ(feed(answer(0x0200007F)), T_Decode_Result::Match);
  EXPECT_EQ(feed(answer(0x0300007F)), T_Decode_Result::Match);
  EXPECT_EQ(feed(answer(0x0400007F)), T_Decode_Result::Table_Full);
  EXPECT_EQ(V(table[0].Hits), 2);
  EXPECT_EQ(V(table[0].Detect_IP), 0x0200007Fu);
  EXPECT_EQ(V(table[1].Hits), 1);
  EXPECT_EQ(V(table[1].Detect_IP), 0x0300007Fu);
  // malformed datagrams are ignored
  for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x52}, H({}),
                                          H({1, 0, 12, 0, 1, 2}), H({1, 0, 13, 0, 1, 2, 3, 4}),
                                          std::vector<uint8_t>{0x4B, 0x52, 1, 0, 12, 0, 1, 2, 3, 4}})
    EXPECT_EQ(feed(bad), T_Decode_Result::Ignore);
  // Hits stops at 255
  for (int i = 0; i < 300; ++i) feed(answer(0x0300007F));
  // Hits saturates at 255 after the 300 extra answers, and the other entry keeps its 2.
  EXPECT_EQ(V(table[1].Hits), 255);
  EXPECT_EQ(V(table[0].Hits), 2);
}

// The cases expect the adapter whose name is the longest one contained in the text. For example,
// "my-eth10-card" contains both eth10 and eth1 and gets eth10's IP, and "xlo" gets lo's. Adapter
// order does not decide this. An empty text, a null text, or text with no match gives 0.
TEST(Comm_Protocol, AdapterNameMatch) {
  std::vector<T_Adapter> adapters(4);
  adapters[0].Name = "eth10", adapters[0].IP = 10;
  adapters[1].Name = "lo", adapters[1].IP = 1;
  adapters[2].Name = "wlo1", adapters[2].IP = 2;
  adapters[3].Name = "eth1", adapters[3].IP = 11;
  struct {
    const char* text;
    uint32_t ip;
  } cases[] = {{"wlo1", 2}, {"lo", 1}, {"eth1", 11}, {"eth10", 10}, {"my-eth10-card", 10}, {"xlo", 1}, {"none", 0},
               {"", 0}, {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(Match_Adapter_IP(adapters, c.text), c.ip) << (c.text ? c.text : "null");
}

// Of 17 adapters only the first 16 fit, and the call returns 16. The 0xAB fill shows which bytes
// the call writes. The 300-character name is cut to the 256-byte field with no terminator. Entry
// 15 gets its name, Valid 1, and the IP left unset in the adapter.
TEST(Comm_Protocol, AdapterTableHoldsSixteen) {
  std::vector<T_Adapter> adapters(17);
  for (size_t i = 0; i < adapters.size(); ++i) adapters[i].Name = "if" + std::to_string(i);
  adapters[0].Name = std::string(300, 'x');  // longer than the field: cut, no terminator needed
  std::vector<T_Adapter_Info> table(16);
  std::memset(static_cast<void*>(table.data()), 0xAB, sizeof(T_Adapter_Info) * 16);
  EXPECT_EQ(Fill_Adapter_Table(adapters, table.data()), 16);
  EXPECT_EQ(std::string(table[0].Adapter_Name, 256), std::string(256, 'x'));
  EXPECT_STREQ(table[15].Adapter_Name, "if15");
  EXPECT_EQ(V(table[15].Adapter_Valid), 1u);
  EXPECT_EQ(V(table[15].Adapter_IP), 0u);
}
