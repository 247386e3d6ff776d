// The 18 typed register exports end to end: halves of 64-bit values, the
// 8-bit wrap of item + 1, float and double bit patterns, and the mapping of
// device statuses to result codes.
#include <bit>
#include <functional>

#include "Comm_Test_Support.h"

using namespace comm_test;

namespace {

constexpr uint8_t G = 30;
const uint32_t IP = Drive_IP(1);

class Comm_Typed : public One_Drive {};

}  // namespace

// Each case stores bits in the simulated drive and reads them back through one export, so any loss
// of halves, sign or float bits shows up as a bit mismatch.
TEST_F(Comm_Typed, ReadsGiveTheRegisterBits) {
  struct Case {
    const char* name;
    uint8_t item;
    uint64_t bits;  // register contents: low half at item, high half at item + 1
    std::function<int32_t(uint8_t, uint64_t&)> read;  // the export, its value as bits
  };
  // Read_Int64's value -1099511627773 is -2^40 + 3, so its bits are 0xFFFFFF0000000003: low half 3
  // at item 10 and high half 0xFFFFFF00 at item 11. The 32-bit cases still fill item 11, with 0,
  // which those exports do not read.
  const Case cases[] = {
      {"Read_Int32", 10, 0xFFFFFFFB,
       [](uint8_t i, uint64_t& b) { int32_t v = 0; int32_t r = Read_Int32(IP, Timeout_ms, G, i, &v); b = uint32_t(v); return r; }},
      {"Read_uInt32", 10, 0xFFFFFFFE,
       [](uint8_t i, uint64_t& b) { uint32_t v = 0; int32_t r = Read_uInt32(IP, Timeout_ms, G, i, &v); b = v; return r; }},
      {"Read_Int64", 10, uint64_t(-1099511627773LL),
       [](uint8_t i, uint64_t& b) { int64_t v = 0; int32_t r = Read_Int64(IP, Timeout_ms, G, i, &v); b = uint64_t(v); return r; }},
      {"Read_uInt64", 10, 0x8000000100000002ull,
       [](uint8_t i, uint64_t& b) { uint64_t v = 0; int32_t r = Read_uInt64(IP, Timeout_ms, G, i, &v); b = v; return r; }},
      {"Read_Int64 at item 255", 255, 0x1122334455667788ull,
       [](uint8_t i, uint64_t& b) { int64_t v = 0; int32_t r = Read_Int64(IP, Timeout_ms, G, i, &v); b = uint64_t(v); return r; }},
      {"Read_Float", 10, std::bit_cast<uint32_t>(-2.5f),
       [](uint8_t i, uint64_t& b) { float v = 0; int32_t r = Read_Float(IP, Timeout_ms, G, i, &v); b = std::bit_cast<uint32_t>(v); return r; }},
      {"Read_Double", 10, std::bit_cast<uint64_t>(3.141592653589793),
       [](uint8_t i, uint64_t& b) { double v = 0; int32_t r = Read_Double(IP, Timeout_ms, G, i, &v); b = std::bit_cast<uint64_t>(v); return r; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The low 32 bits go to the item and the high 32 bits to the item after it. The uint8_t cast
    // makes item 255 + 1 wrap to item 0, so the case "at item 255" reads its high half from item
    // 0.
    drive.set_register(G, c.item, krv_sim::Register::raw(uint32_t(c.bits)));
    drive.set_register(G, uint8_t(c.item + 1), krv_sim::Register::raw(uint32_t(c.bits >> 32)));
    uint64_t got = 0;
    // ASSERT ends the test at the first export that fails, so a failed read never leaves a stale
    // got to be compared.
    ASSERT_EQ(c.read(c.item, got), KRV_OK);
    // Float and double values compare as bit patterns, so -2.5f and pi must come back exactly.
    EXPECT_EQ(got, c.bits);
  }
}

// Each case writes through one export and then inspects the simulated registers directly.
TEST_F(Comm_Typed, WritesSendTheBitsAndHalves) {
  struct Case {
    const char* name;
    uint8_t item;
    uint64_t bits;  // expected: low half at item, high half at item + 1 (for 64-bit values)
    bool wide;
    std::function<int32_t(uint8_t)> write;
  };
  // Expected bits follow from the values written: -7 gives 0xFFFFFFF9, and 1.5f gives 0x3FC00000.
  // The item-255 case expects 0xFFFFFFFF at item 255 and 5 at item 0.
  const Case cases[] = {
      {"Write_Int32", 20, 0xFFFFFFF9, false, [](uint8_t i) { return Write_Int32(IP, Timeout_ms, G, i, -7); }},
      {"Write_uInt32", 20, 0xFFFFFFF0, false, [](uint8_t i) { return Write_uInt32(IP, Timeout_ms, G, i, 0xFFFFFFF0); }},
      {"Write_Int64", 20, uint64_t(-2LL), true, [](uint8_t i) { return Write_Int64(IP, Timeout_ms, G, i, -2); }},
      {"Write_uInt64", 20, 0x0123456789ABCDEFull, true,
       [](uint8_t i) { return Write_uInt64(IP, Timeout_ms, G, i, 0x0123456789ABCDEFull); }},
      {"Write_Int64 at item 255", 255, 0x00000005FFFFFFFFull, true,
       [](uint8_t i) { return Write_Int64(IP, Timeout_ms, G, i, 0x00000005FFFFFFFFll); }},
      {"Write_Float", 20, 0x3FC00000, false, [](uint8_t i) { return Write_Float(IP, Timeout_ms, G, i, 1.5f); }},
      {"Write_Double 1.0", 20, 0x3FF0000000000000ull, true,
       [](uint8_t i) { return Write_Double(IP, Timeout_ms, G, i, 1.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinels show which registers a write touched. 32-bit writes must leave item + 1 still
    // holding 0xBEEF.
    drive.set_register(G, c.item, krv_sim::Register::raw(0xDEAD));
    drive.set_register(G, uint8_t(c.item + 1), krv_sim::Register::raw(0xBEEF));
    ASSERT_EQ(c.write(c.item), KRV_OK);
    EXPECT_EQ(drive.value(G, c.item), uint32_t(c.bits));
    // The expected high half is used only for wide cases. Otherwise the neighbour must keep its
    // sentinel.
    EXPECT_EQ(drive.value(G, uint8_t(c.item + 1)), c.wide ? uint32_t(c.bits >> 32) : 0xBEEFu);
  }
}

TEST_F(Comm_Typed, InfoReadsGiveMinimumMaximumDefault) {
  // The first argument to Register::int32 is not among the three outputs these exports return.
  // Only the minimum -10, maximum 20 and default 5 are checked.
  drive.set_register(G, 40, krv_sim::Register::int32(1, -10, 20, 5));
  int32_t i32[3] = {};
  ASSERT_EQ(Read_Info_Int32(IP, Timeout_ms, G, 40, &i32[0], &i32[1], &i32[2]), KRV_OK);
  EXPECT_EQ(i32[0], -10);
  EXPECT_EQ(i32[1], 20);
  EXPECT_EQ(i32[2], 5);
  uint32_t u32[3] = {};
  ASSERT_EQ(Read_Info_uInt32(IP, Timeout_ms, G, 40, &u32[0], &u32[1], &u32[2]), KRV_OK);
  // The same register read unsigned gives the bit pattern of -10, 0xFFFFFFF6.
  EXPECT_EQ(u32[0], uint32_t(-10));

  drive.set_register(G, 41, krv_sim::Register::float32(0.5f, -1.5f, 2.25f, 0.75f));
  float f[3] = {};
  ASSERT_EQ(Read_Info_Float(IP, Timeout_ms, G, 41, &f[0], &f[1], &f[2]), KRV_OK);
  EXPECT_EQ(f[0], -1.5f);
  EXPECT_EQ(f[1], 2.25f);
  EXPECT_EQ(f[2], 0.75f);

  // All three values lie beyond 32 bits (2^32 is about 4.29e9), so both halves of each must be
  // joined correctly.
  const int64_t mn = -5000000000LL, mx = 7000000000LL, df = 123456789012LL;
  drive.set_register64(G, 50, 0, uint64_t(mn), uint64_t(mx), uint64_t(df));
  int64_t i64[3] = {};
  ASSERT_EQ(Read_Info_Int64(IP, Timeout_ms, G, 50, &i64[0], &i64[1], &i64[2]), KRV_OK);
  EXPECT_EQ(i64[0], mn);
  EXPECT_EQ(i64[1], mx);
  EXPECT_EQ(i64[2], df);
  uint64_t u64[3] = {};
  ASSERT_EQ(Read_Info_uInt64(IP, Timeout_ms, G, 50, &u64[0], &u64[1], &u64[2]), KRV_OK);
  EXPECT_EQ(u64[1], uint64_t(mx));

  const double dmn = -1e300, dmx = 2.5, ddf = 1.0 / 3;
  // This is placed at item 255, so the high halves come from the wrapped item 0.
  drive.set_register64(G, 255, 0, std::bit_cast<uint64_t>(dmn), std::bit_cast<uint64_t>(dmx),
                       std::bit_cast<uint64_t>(ddf));
  double d[3] = {};
  ASSERT_EQ(Read_Info_Double(IP, Timeout_ms, G, 255, &d[0], &d[1], &d[2]), KRV_OK);
  // Exact equality holds because the bits are carried unchanged, even for the inexact 1.0 / 3.
  EXPECT_EQ(d[0], dmn);
  EXPECT_EQ(d[1], dmx);
  EXPECT_EQ(d[2], ddf);
}

TEST_F(Comm_Typed, DeviceStatusesBecomeResultCodes) {
  struct Case {
    uint8_t status;
    int32_t result;
  };
  // Statuses 1, 2 and 3 each map to their own code. Both 4 and 200 map to KRV_Error_In_Data.
  for (Case c : {Case{1, KRV_Unknown_Command}, Case{2, KRV_Device_Status_2}, Case{3, KRV_Device_Status_3},
                 Case{4, KRV_Error_In_Data}, Case{200, KRV_Error_In_Data}}) {
    SCOPED_TRACE(int(c.status));
    // Only item 60 refuses; item 59 stays readable for the Read_Info_Double check below.
    drive.set_status(G, 60, c.status);
    int32_t v = 4711;
    EXPECT_EQ(Read_Int32(IP, Timeout_ms, G, 60, &v), c.result);
    EXPECT_EQ(v, 4711);  // a refused read leaves the value as it was
    EXPECT_EQ(Write_Float(IP, Timeout_ms, G, 60, 1.0f), c.result);
    double mn = 1, mx = 2, df = 3;  // the high half is refused, the low half (item 59) reads 0
    drive.set_register(G, 59, krv_sim::Register::raw(0));
    EXPECT_EQ(Read_Info_Double(IP, Timeout_ms, G, 59, &mn, &mx, &df), c.result);
    // This expects mn to keep the high half of 1.0 and hold 0 in its low half.
    EXPECT_EQ(std::bit_cast<uint64_t>(mn), std::bit_cast<uint64_t>(1.0) & 0xFFFFFFFF00000000ull);
  }
}

// set_silent makes the drive stop answering.
TEST_F(Comm_Typed, TimeOutWritesNothingBack) {
  drive.set_register(G, 70, krv_sim::Register::raw(1));
  drive.set_silent(true);
  int64_t v = -99;
  EXPECT_EQ(Read_Int64(IP, Short_Timeout_ms, G, 70, &v), KRV_Timeout);
  EXPECT_EQ(v, -99);
  // Four requests reach the silent drive before the export gives up with KRV_Timeout.
  EXPECT_EQ(drive.received_count(), 4u);
}

// Every call here passes at least one null output pointer. Read_Info_Int32 is refused even when
// only its middle pointer is null.
TEST_F(Comm_Typed, NullPointersAreRefused) {
  int32_t v = 0;
  EXPECT_EQ(Read_Int32(IP, Timeout_ms, G, 1, nullptr), KRV_No_Registers);
  EXPECT_EQ(Read_Info_Int32(IP, Timeout_ms, G, 1, &v, nullptr, &v), KRV_No_Registers);
  EXPECT_EQ(Read_Double(IP, Timeout_ms, G, 1, nullptr), KRV_No_Registers);
  EXPECT_EQ(Read_Info_uInt64(IP, Timeout_ms, G, 1, nullptr, nullptr, nullptr), KRV_No_Registers);
  // The pointers are checked before anything is sent, because the drive received no requests.
  EXPECT_EQ(drive.received_count(), 0u);
}
