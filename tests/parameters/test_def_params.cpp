// The parameter model: limits by value type from the raw limit words, the
// type extremes used offline, read-only by limits, and the per-axis value
// access that the threads use.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstring>
#include <thread>

#include "Def_Params.h"
#include "Recording_Sink.h"

namespace {

// The widening Get_Param_Range adds to limits, as the expected values show. Near 2^32 1e-9 is
// below one double step, so there the expected value equals the bare limit.
constexpr double Tol = 1e-9;
// 2^63 and 2^64 are exact as doubles; INT64_MAX and UINT64_MAX round to them.
constexpr double Two63 = 9223372036854775808.0;
constexpr double Two64 = 18446744073709551616.0;

// Reinterprets a float's bits as the signed 32-bit limit word. memcpy avoids the undefined
// behaviour of a pointer cast.
int32_t Float_Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
// Splits a double's 64 bits into low and high words, which One_Param stores in the first and
// second row.
void Double_Bits(double d, int32_t& low, int32_t& high) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  low = static_cast<int32_t>(b & 0xFFFFFFFFu);
  high = static_cast<int32_t>(b >> 32);
}
// Lets a hex word be written as a limit word by two's-complement conversion: W(0xFFFFFFFF) is -1
// and W(0x80000000) is INT32_MIN.
constexpr int32_t W(uint32_t word) { return static_cast<int32_t>(word); }

// A table with one parameter of the type (two rows for two-register types)
// whose limit words are given.
struct One_Param {
  T_Param_Table table;
  // Creates one row at item 10 on both axes. Two-register types get their second row from
  // Append_Second_Row before the words are set, so Set can write the high words into it.
  One_Param(int type, int32_t min_low, int32_t max_low, int32_t min_high = 0, int32_t max_high = 0) {
    table.T_Pole_Param.emplace_back();
    T_Def_Param& p = table.T_Pole_Param[0];
    p.Name = QStringLiteral("P");
    p.Unit_Type = static_cast<uint8_t>(type);
    p.Axis_Param[0].Adr_Item = 10;
    p.Axis_Param[1].Adr_Item = 10;
    if (Is_64Bit_Type(type)) table.Append_Second_Row(0);
    Set(min_low, max_low, min_high, max_high);
  }
  // Low words go to row 0 and high words to row 1 when it exists; for one-register types the high
  // words are dropped.
  void Set(int32_t min_low, int32_t max_low, int32_t min_high, int32_t max_high) {
    table.T_Pole_Param[0].Range_Min = min_low;
    table.T_Pole_Param[0].Range_Max = max_low;
    if (table.Count() > 1) {
      table.T_Pole_Param[1].Range_Min = min_high;
      table.T_Pole_Param[1].Range_Max = max_high;
    }
  }
};

// ---------------------------------------------------------------------------

TEST(Def_Params, Two_Row_Rule) {
  // The second row copies the name and groups and takes the next item, with 255 wrapping to 0. Its
  // type is 254, or 255 for type 11. 254 and 255 themselves are not two-register types.
  const struct {
    int type, item, second_item, second_type;
  } cases[] = {{7, 10, 11, 254}, {8, 0, 1, 254}, {9, 3, 4, 254}, {10, 7, 8, 254}, {13, 30, 31, 254}, {11, 255, 0, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    T_Param_Table t;
    t.T_Pole_Param.emplace_back();
    t.T_Pole_Param[0].Name = QStringLiteral("X");
    t.T_Pole_Param[0].Unit_Type = static_cast<uint8_t>(c.type);
    t.T_Pole_Param[0].Axis_Param[0].Adr_Group = 19;
    t.T_Pole_Param[0].Axis_Param[0].Adr_Item = static_cast<uint8_t>(c.item);
    t.T_Pole_Param[0].Axis_Param[1].Adr_Group = 20;
    t.T_Pole_Param[0].Axis_Param[1].Adr_Item = static_cast<uint8_t>(c.item);
    ASSERT_TRUE(Is_64Bit_Type(c.type));
    t.Append_Second_Row(0);
    ASSERT_EQ(t.Count(), 2);
    const T_Def_Param& s = t.T_Pole_Param[1];
    EXPECT_EQ(s.Name, QStringLiteral("X"));
    EXPECT_EQ(s.Unit_Type, c.second_type);
    EXPECT_EQ(s.Axis_Param[0].Adr_Group, 19);
    EXPECT_EQ(s.Axis_Param[0].Adr_Item, c.second_item);
    EXPECT_EQ(s.Axis_Param[1].Adr_Group, 20);
    EXPECT_EQ(s.Axis_Param[1].Adr_Item, c.second_item);
  }
  for (int t : {0, 1, 2, 3, 4, 5, 6, 12, 14, 254, 255}) EXPECT_FALSE(Is_64Bit_Type(t)) << t;
}

// Limits from the raw words, by type, including the special words of the
// 64-bit integer types.
TEST(Def_Params, Get_Param_Range_By_Type) {
  int32_t dlo, dhi, dlo2, dhi2;
  Double_Bits(-2.5, dlo, dhi);
  Double_Bits(1e300, dlo2, dhi2);
  // Types 3, 4 and 13 ignore their words and report the int32 range even when reversed. The 64-bit
  // integers join high * 2^32 + unsigned low, so min words (-1, -1) give -1 and max (0, 1) give
  // 2^32. INT32_MIN/INT32_MAX in both halves stands for the type's full range, and the swapped
  // pair for that range reversed. A double's limits come back from its bits.
  const struct Case {
    const char* what;
    int type;
    int32_t min_low, max_low, min_high, max_high;
    double minimum, maximum;
  } cases[] = {
      {"int32", 0, -5, 5, 0, 0, -5 - Tol, 5 + Tol},
      {"list", 12, 1, 3, 0, 0, 1 - Tol, 3 + Tol},
      {"temperature", 14, INT32_MIN, INT32_MAX, 0, 0, -2147483648.0 - Tol, 2147483647.0 + Tol},
      {"hex32 min 0", 1, 0, W(0xFFFFFFFF), 0, 0, 0.0, 4294967295.0 + Tol},
      {"bin32", 2, 1, 2, 0, 0, 1 - Tol, 2 + Tol},
      {"uint32 above 2^31", 5, W(0x80000000), W(0xFFFFFFF0), 0, 0, 2147483648.0, 4294967280.0},
      {"code4", 3, 5, 1, 0, 0, -2147483648.0, 2147483647.0},
      {"ipv4", 4, 5, 1, 0, 0, -2147483648.0, 2147483647.0},
      {"mac", 13, 5, 1, 7, 7, -2147483648.0, 2147483647.0},
      {"float", 6, Float_Bits(-1.5f), Float_Bits(2.25f), 0, 0, -1.5 - Tol, 2.25 + Tol},
      {"int64 initial", 7, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, -Two63, Two63},
      {"int64 empty", 7, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, Two63, -Two63},
      {"int64 -1 .. 2^32", 7, -1, 0, -1, 1, -1 - Tol, 4294967296.0 + Tol},
      {"uint64 initial", 10, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0.0, Two64},
      {"hex64 empty", 8, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, Two64, 0.0},
      {"bin64 min 0", 9, 0, -1, 0, 0, 0.0, 4294967295.0 + Tol},
      {"uint64 min 2^32", 10, 0, -1, 1, -1, 4294967296.0, Two64},
      {"double", 11, dlo, dlo2, dhi, dhi2, -2.5, 1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    One_Param p(c.type, c.min_low, c.max_low, c.min_high, c.max_high);
    double mn = 0, mx = 0;
    ASSERT_TRUE(p.table.Get_Param_Range(0, mn, mx));
    EXPECT_DOUBLE_EQ(mn, c.minimum);
    EXPECT_DOUBLE_EQ(mx, c.maximum);
  }
  // Second rows.
  One_Param i64(7, 0, 0);
  double mn, mx;
  // Second rows ignore their words and report the extremes of their row type: ±2^63 for 254 and
  // ±DBL_MAX for 255. A row past the end gives false.
  i64.table.Get_Param_Range(1, mn, mx);
  EXPECT_EQ(mn, -Two63);
  EXPECT_EQ(mx, Two63);
  One_Param dbl(11, 0, 0);
  dbl.table.Get_Param_Range(1, mn, mx);
  EXPECT_EQ(mn, -DBL_MAX);
  EXPECT_EQ(mx, DBL_MAX);
  EXPECT_FALSE(dbl.table.Get_Param_Range(2, mn, mx));
  // The tolerance lets a comparison accept the limits themselves.
  One_Param five(0, 5, 5);
  five.table.Get_Param_Range(0, mn, mx);
  EXPECT_TRUE(5.0 >= mn && 5.0 <= mx);
  EXPECT_FALSE(6.0 <= mx);
}

// The exact limits of the 64-bit integer types, and the range check with
// them: a limit that a double cannot hold is kept exactly.
TEST(Def_Params, Exact_Limits_Of_64Bit_Integers) {
  // Get_Param_Range_64 returns true for types 7 to 10 and gives bit patterns, so a signed minimum
  // of -5 comes back as uint64(-5). For other types it returns false and sets both limits to 0,
  // overwriting the preset 7s. For example, max words (5, 0x40000000) give 0x4000000000000005,
  // which is 2^62 + 5.
  constexpr uint64_t Two62 = uint64_t(1) << 62;
  const struct Case {
    const char* what;
    int type;
    int32_t min_low, max_low, min_high, max_high;
    bool ok;
    uint64_t minimum, maximum;
  } cases[] = {
      {"int64 initial", 7, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, true, uint64_t(INT64_MIN), uint64_t(INT64_MAX)},
      {"int64 empty", 7, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true, uint64_t(INT64_MAX), uint64_t(INT64_MIN)},
      {"int64 -5 .. 2^62+5", 7, -5, 5, -1, 0x40000000, true, uint64_t(-5), Two62 + 5},
      {"uint64 initial", 10, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, true, 0, UINT64_MAX},
      {"hex64 empty", 8, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true, UINT64_MAX, 0},
      {"bin64 words", 9, 1, -1, 2, 3, true, 0x200000001, 0x3FFFFFFFF},
      {"double", 11, 0, 0, 0, 0, false, 0, 0},
      {"mac", 13, 0, 0, 0, 0, false, 0, 0},
      {"int32", 0, 0, 0, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    One_Param p(c.type, c.min_low, c.max_low, c.min_high, c.max_high);
    T_Limits_64 limits{7, 7};
    EXPECT_EQ(p.table.Get_Param_Range_64(0, limits), c.ok);
    EXPECT_EQ(limits.minimum, c.minimum);
    EXPECT_EQ(limits.maximum, c.maximum);
  }
  T_Limits_64 limits;
  // A row index past the end gives false.
  One_Param none(7, 0, 0);
  EXPECT_FALSE(none.table.Get_Param_Range_64(2, limits));

  // Maximum 2^62 + 600: its double is 2^62 + 1024, the exact limit is kept.
  One_Param p(10, 0, 600, 0, 0x40000000);
  // The maximum words (600, 0x40000000) give 2^62 + 600 = 4611686018427388504, the first check
  // value.
  double mn, mx;
  ASSERT_TRUE(p.table.Get_Param_Range(0, mn, mx));
  ASSERT_TRUE(p.table.Get_Param_Range_64(0, limits));
  const struct Check {
    const char* text;
    bool ok;
  } checks[] = {{"4611686018427388504", true}, {"4611686018427388505", false}, {"4611686018427388928", false}};
  for (const Check& c : checks) {
    SCOPED_TRACE(c.text);
    Recording_Sink sink;
    int32_t low, high;
    QString norm;
    // Passing &limits makes the exact maximum decide. 2^62 + 601 fails, and so does 2^62 + 1024
    // although it equals mx. Each rejection shows one box.
    EXPECT_EQ(Check_Value_Range(QString::fromLatin1(c.text), 10, low, high, norm, false, mn, mx, &limits), c.ok);
    EXPECT_EQ(sink.boxes.size(), c.ok ? 0u : 1u);
  }
}

// Offline, every row takes the extremes of its type.
TEST(Def_Params, Type_Extremes_Offline) {
  // Set_Offline_Limits rewrites every row's words with its type's extremes and sets Default to 0.
  // The second rows are zeroed beforehand to show they are rewritten too. For example, int64 gets
  // min words low 0, high 0x80000000, which is INT64_MIN, and type 13 gets the int32 extremes in
  // both halves.
  const struct Case {
    int type;
    uint32_t min_low, max_low, min_high, max_high;
    double minimum, maximum;
  } cases[] = {
      {0, 0x80000000, 0x7FFFFFFF, 0, 0, -2147483648.0, 2147483647.0},
      {12, 0x80000000, 0x7FFFFFFF, 0, 0, -2147483648.0, 2147483647.0},
      {1, 0, 0xFFFFFFFF, 0, 0, 0, 4294967295.0},
      {5, 0, 0xFFFFFFFF, 0, 0, 0, 4294967295.0},
      {6, 0xFF7FFFFF, 0x7F7FFFFF, 0, 0, -FLT_MAX, FLT_MAX},
      {7, 0, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, -Two63, Two63},
      {10, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, Two64},
      {8, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, Two64},
      {11, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFEFFFFF, 0x7FEFFFFF, -DBL_MAX, DBL_MAX},
      {13, 0x80000000, 0x7FFFFFFF, 0x80000000, 0x7FFFFFFF, -2147483648.0, 2147483647.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    One_Param p(c.type, 12, 11, 13, 14);  // arbitrary words, replaced below
    p.table.T_Pole_Param[0].Default = 99;
    if (p.table.Count() > 1) {
      p.table.T_Pole_Param[1].Range_Min = 0;
      p.table.T_Pole_Param[1].Range_Max = 0;
    }
    p.table.Set_Offline_Limits();
    const T_Def_Param& r = p.table.T_Pole_Param[0];
    EXPECT_EQ(r.Default, 0);
    EXPECT_EQ(r.Range_Min, W(c.min_low));
    EXPECT_EQ(r.Range_Max, W(c.max_low));
    if (Is_64Bit_Type(c.type)) {
      EXPECT_EQ(p.table.T_Pole_Param[1].Range_Min, W(c.min_high));
      EXPECT_EQ(p.table.T_Pole_Param[1].Range_Max, W(c.max_high));
    }
    double mn, mx;
    p.table.Get_Param_Range(0, mn, mx);
    // A relative tolerance plus a small absolute one, since these extremes range from 0 to
    // DBL_MAX.
    EXPECT_NEAR(mn, c.minimum, std::abs(c.minimum) * 1e-15 + 1e-8);
    EXPECT_NEAR(mx, c.maximum, std::abs(c.maximum) * 1e-15 + 1e-8);
    // Nothing is read-only offline.
    EXPECT_FALSE(r.Device_RO_Type);
    EXPECT_FALSE(p.table.Param_Range_Not_Set(0));
  }
}

// Read-only by limits: exact comparison in each type's own arithmetic; a
// one-register row with equal limits stays writable, a two-register row with
// equal 64-bit limits is read-only.
TEST(Def_Params, Read_Only_By_Limits) {
  int32_t d1lo, d1hi, d2lo, d2hi;
  Double_Bits(123456789.125, d1lo, d1hi);
  Double_Bits(123456789.0, d2lo, d2hi);
  // Param_Range_Not_Set is true when the range is empty in the type's own arithmetic. 0x7FFFFFF1
  // and 0x7FFFFFF0 round to the same float, so only exact integer comparison sees them as
  // reversed. Types 1 and 5 compare unsigned, so 1 .. -1 is ordered, and types 3 and 4 never
  // report read-only here. Type 13 and the 64-bit integers compare joined values, signed only for
  // 7, so reversed low halves under ordered high halves still count as ordered.
  const struct Case {
    const char* what;
    int type;
    int32_t min_low, max_low, min_high, max_high;
    bool read_only;
  } cases[] = {
      {"equal", 0, 5, 5, 0, 0, false},
      {"reversed", 0, 6, 5, 0, 0, true},
      {"equal above 2^24", 0, 0x7FFFFFF0, 0x7FFFFFF0, 0, 0, false},
      {"equal at the top", 0, INT32_MAX, INT32_MAX, 0, 0, false},
      {"reversed above 2^24", 0, 0x7FFFFFF1, 0x7FFFFFF0, 0, 0, true},
      {"list equal", 12, 3, 3, 0, 0, false},
      {"temperature reversed", 14, 1000, 999, 0, 0, true},
      {"uint32 equal top", 5, -1, -1, 0, 0, false},
      {"uint32 reversed top", 5, -1, -2, 0, 0, true},
      {"uint32 1 .. 2^32-1", 5, 1, -1, 0, 0, false},
      {"hex32 above 2^31 reversed", 1, W(0x80000001), W(0x80000000), 0, 0, true},
      {"float equal 1e9", 6, Float_Bits(1e9f), Float_Bits(1e9f), 0, 0, false},
      {"float reversed", 6, Float_Bits(2.0f), Float_Bits(1.5f), 0, 0, true},
      {"code4 reversed", 3, 6, 5, 0, 0, false},
      {"ipv4 reversed", 4, 6, 5, 0, 0, false},
      {"mac reversed", 13, 6, 5, 6, 5, true},
      {"mac equal", 13, 7, 7, 0x1A, 0x1A, true},
      {"mac 0 .. 2^48-1", 13, 0, -1, 0, 0xFFFF, false},
      {"mac 0 .. 2^32", 13, 0, 0, 0, 1, false},
      {"mac low halves reversed, wide ordered", 13, 5, 4, 0, 1, false},
      {"mac all ones .. 0 (unsigned)", 13, -1, 0, -1, 0, true},
      {"mac initial", 13, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
      {"mac empty", 13, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true},
      {"int64 equal 2^40", 7, 0, 0, 256, 256, true},
      {"int64 equal -1", 7, -1, -1, -1, -1, true},
      {"int64 0 .. 2^32", 7, 0, 0, 0, 1, false},
      {"int64 low halves reversed, wide ordered", 7, INT32_MAX, 0, 0, 1, false},
      {"int64 low halves ordered, wide reversed", 7, 0, 1, 1, 0, true},
      {"int64 -1 .. 0 (signed)", 7, -1, 0, -1, 0, false},
      {"int64 reversed", 7, 0, -1, 1, 0, true},
      {"int64 initial", 7, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
      {"int64 empty", 7, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true},
      {"uint64 0 .. max", 10, 0, -1, 0, -1, false},
      {"uint64 0 .. 2^32", 10, 0, 0, 0, 1, false},
      {"uint64 equal top", 9, -1, -1, -1, -1, true},
      {"uint64 equal 2^32", 10, 0, 0, 1, 1, true},
      {"uint64 0 .. all ones high (unsigned)", 8, 0, 0, 0, -1, false},
      {"uint64 low halves reversed, wide ordered", 8, 1, 0, 1, 2, false},
      {"uint64 reversed in the low half", 8, 1, 0, 1, 1, true},
      {"uint64 reversed high", 8, 0, 0, 2, 1, true},
      {"uint64 initial", 8, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
      {"bin64 initial", 9, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
      {"uint64 initial", 10, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
      {"uint64 empty", 10, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, true},
      {"double equal", 11, d1lo, d1lo, d1hi, d1hi, true},
      {"double reversed", 11, d1lo, d2lo, d1hi, d2hi, true},
      {"double ordered", 11, d2lo, d1lo, d2hi, d1hi, false},
      {"double initial (NaN maximum)", 11, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    One_Param p(c.type, c.min_low, c.max_low, c.min_high, c.max_high);
    EXPECT_EQ(p.table.Param_Range_Not_Set(0), c.read_only);
    if (Is_64Bit_Type(c.type)) {
      EXPECT_EQ(p.table.Param_Range_Not_Set(1), c.read_only);  // the second row follows
    }
  }
}

// With Combine set, each access through axis 1 (value, has-value, valid, store and incorrect-value
// text) goes to the first axis's slot. For example, Store_Value(0, 0, 42) followed by Value(0, 1)
// gives 42.
TEST(Def_Params, Common_Parameter_Reads_Its_First_Axis) {
  T_Param_Table t;
  t.T_Pole_Param.resize(2);
  t.T_Pole_Param[0].Combine = 1;
  t.T_Pole_Param[0].Axis_Param[0].Enable = true;
  t.T_Pole_Param[0].Axis_Param[0].Correct_Value = true;
  t.Store_Value(0, 0, 42);
  EXPECT_EQ(t.Value(0, 1), 42);
  EXPECT_TRUE(t.Param_Has_Value(0, 1));
  EXPECT_TRUE(t.Param_Value_Valid(0, 1));
  t.Store_Value(0, 1, 43);  // addressed through the first axis
  EXPECT_EQ(t.T_Pole_Param[0].Axis_Param[0].Value, 43);
  t.Set_Incorrect_Text(0, 0, QStringLiteral("?"));
  EXPECT_EQ(t.Incorrect_Text(0, 1), QStringLiteral("?"));
  // A per-axis parameter keeps its axes apart.
  t.T_Pole_Param[1].Axis_Param[0].Enable = true;
  t.Store_Value(1, 1, 7);
  EXPECT_EQ(t.Value(1, 0), 0);
  EXPECT_EQ(t.Value(1, 1), 7);
  EXPECT_TRUE(t.Param_Has_Value(1, 0));
  EXPECT_FALSE(t.Param_Has_Value(1, 1));
  EXPECT_FALSE(t.Param_Has_Value(-1, 0));
  EXPECT_FALSE(t.Param_Value_Valid(2, 0));
}

// A two-register value needs both rows: has-value holds only once both are enabled on the axis,
// and valid only once both are marked correct.
TEST(Def_Params, Two_Register_Value_Needs_Both_Rows) {
  One_Param p(7, 0, 0);
  T_Param_Table& t = p.table;
  t.T_Pole_Param[0].Axis_Param[1].Enable = true;
  t.T_Pole_Param[0].Axis_Param[1].Correct_Value = true;
  EXPECT_FALSE(t.Param_Has_Value(0, 1));
  t.T_Pole_Param[1].Axis_Param[1].Enable = true;
  EXPECT_TRUE(t.Param_Has_Value(0, 1));
  EXPECT_FALSE(t.Param_Value_Valid(0, 1));
  t.T_Pole_Param[1].Axis_Param[1].Correct_Value = true;
  EXPECT_TRUE(t.Param_Value_Valid(0, 1));
  // Store_Value_Pair puts the low word in row 0 and the high word in row 1.
  t.Store_Value_Pair(0, 1, -2, 5);
  int32_t lo, hi;
  t.Value_Pair(0, 1, lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(t.T_Pole_Param[1].Axis_Param[1].Value, 5);
}

// A reader never sees the halves of two different pair writes.
TEST(Def_Params, Pairs_Are_Read_Whole_While_Written) {
  One_Param p(10, 0, 0);
  T_Param_Table& t = p.table;
  constexpr int N = 20000;
  std::atomic<bool> done{false};
  // The writer stores (k, ~k), so a whole pair from it has hi == ~lo. The untouched pair (0, 0) is
  // excluded separately because ~0 is -1 and no k >= 1 gives lo 0.
  std::thread writer([&] {
    for (int k = 1; k <= N; ++k) t.Store_Value_Pair(0, 0, k, ~k);
    done = true;
  });
  int torn = 0;
  int32_t lo = 0, hi = 0;
  do {  // at least once, also when the writer is done before we start
    t.Value_Pair(0, 0, lo, hi);
    // The reader also writes the incorrect-value text while pairs are being stored, and that text
    // must survive.
    if (hi != ~lo && !(lo == 0 && hi == 0)) ++torn;
    t.Set_Incorrect_Text(0, 0, QStringLiteral("?"));
  } while (!done);
  writer.join();
  t.Value_Pair(0, 0, lo, hi);
  EXPECT_EQ(lo, N);
  EXPECT_EQ(hi, ~N);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(t.Incorrect_Text(0, 0), QStringLiteral("?"));
}

// Group lookups are exact, case-sensitive and return the first match, so the duplicate "Motor" at
// index 2 is never returned, and an empty name gives -1. Add_Temperature_Conversion links row 0 to
// the new entry 0. Free_Param_Definitions empties the rows, both group lists, the combo boxes and
// the conversion entries.
TEST(Def_Params, Groups_And_Free) {
  T_Param_Table t;
  t.T_Pole_Basic_Skupin_Param << QStringLiteral("Motor") << QStringLiteral("motor") << QStringLiteral("Motor");
  t.T_Pole_User_Skupin_Param << QStringLiteral("Tuning");
  EXPECT_EQ(t.Find_Basic_Group(QStringLiteral("Motor")), 0);
  EXPECT_EQ(t.Find_Basic_Group(QStringLiteral("motor")), 1);
  EXPECT_EQ(t.Find_Basic_Group(QStringLiteral("MOTOR")), -1);
  EXPECT_EQ(t.Find_User_Group(QStringLiteral("Tuning")), 0);
  EXPECT_EQ(t.Find_User_Group(QString()), -1);
  t.T_Pole_Param.resize(3);
  t.T_Pole_ComboBoxu.resize(2);
  t.Add_Temperature_Conversion(0);
  EXPECT_EQ(t.T_Pole_Param[0].Index_Do_Pom_Pole, 0);
  t.Free_Param_Definitions();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Basic_Group_Count(), 0);
  EXPECT_EQ(t.User_Group_Count(), 0);
  EXPECT_TRUE(t.T_Pole_ComboBoxu.empty());
  EXPECT_TRUE(t.T_Pole_Konverzi_Teplot.empty());
}

}  // namespace
