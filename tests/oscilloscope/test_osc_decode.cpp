// Decoding sample words per value type, the series table built from the
// recorded channels, appending samples with their gains and times, the
// continual trim, and refusing a channel set whose words do not match the
// ring.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "Default_Texts.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Func.h"
#include "Snimace.h"

namespace {

using namespace Osc_Fixture;

// Reinterprets the float's bit pattern as one sample word, so a case hands the decoder exactly the
// word a stored float would have.
int32_t bits(float f) { return int32_t(std::bit_cast<uint32_t>(f)); }
// Splits a 64-bit pattern into low word first and high word second, the order the 64-bit and
// double cases pass as w0 and w1.
std::pair<int32_t, int32_t> halves(uint64_t v) { return {int32_t(uint32_t(v)), int32_t(uint32_t(v >> 32))}; }
std::pair<int32_t, int32_t> halves(double d) { return halves(std::bit_cast<uint64_t>(d)); }

TEST(Osc_Decode, EachValueType) {
  int32_t k = 0;
  // Converted directly for reference: the 1385 ohm case checks that the decoder agrees with this
  // conversion, and the check after the loop only bounds the result near 100.
  const double pt1000_100 = Resistance_To_Temperature(1385, Sensor_Code::PT1000, k);
  struct Case {
    const char* name;
    int type;
    int32_t w0, w1;
    int sensor;
    double want;
  } cases[] = {
      {"int32", 0, -1, 99, 0, -1},
      {"hex: signed", 1, int32_t(0x80000001u), 0, 0, -2147483647.0},
      {"binary: signed", 2, -2, 0, 0, -2},
      {"four characters: signed", 3, 0x41424344, 0, 0, 0x41424344},
      {"IPv4: signed", 4, int32_t(0xC0A8000Au), 0, 0, double(int32_t(0xC0A8000Au))},
      {"unsigned with the top bit: -2^31", 5, int32_t(0x80000000u), 0, 0, -2147483648.0},
      {"value list", 12, 7, 0, 0, 7},
      {"float", 6, bits(1.5f), 0, 0, 1.5},
      {"negative float", 6, bits(-0.25f), 0, 0, -0.25},
      {"int64 low 5 high 1", 7, 5, 1, 0, 4294967301.0},
      {"int64 all ones", 7, -1, -1, 0, -1},
      {"hex64 all ones", 8, -1, -1, 0, -1},
      {"bin64 all ones", 9, -1, -1, 0, -1},
      {"uint64 all ones", 10, -1, -1, 0, -1},
      {"MAC", 13, 0x56000001, 0x024B, 0, double(0x024B56000001ull)},
      {"double, low word first", 11, halves(3.25).first, halves(3.25).second, 0, 3.25},
      {"double -1e300", 11, halves(-1e300).first, halves(-1e300).second, 0, -1e300},
      {"temperature PT1000 1000 ohm", 14, 1000, 0, Sensor_Code::PT1000, 0.0},
      {"temperature PT1000 1385 ohm", 14, 1385, 0, Sensor_Code::PT1000, pt1000_100},
      {"temperature without conversion: ohms", 14, 1234, 0, Sensor_Code::Bez_Prevodu, 1234},
      {"temperature of an undetermined sensor: ohms", 14, 1234, 0, Sensor_Code::Undetermined, 1234},
      {"unknown type: int32", 254, -3, 0, 0, -3},
  };
  // Both words are always passed; one-word types must ignore w1, which is why the int32 case sets
  // it to 99 and still expects -1.
  for (const Case& c : cases) {
    const int32_t w[2] = {c.w0, c.w1};
    // The decoder receives index as an in/out argument; it is reset to 0 for every case.
    int32_t index = 0;
    EXPECT_DOUBLE_EQ(Decode_Osc_Value(w, c.type, c.sensor, index), c.want) << c.name;
  }
  EXPECT_NEAR(pt1000_100, 100.0, 0.5);
}

TEST(Osc_Decode, SamplePeriod) {
  // With time source 0 the period is the product in microseconds: 50 * 4 = 200 us = 0.0002 s, and
  // 50 * 30 = 1500 us = 0.0015 s.
  EXPECT_DOUBLE_EQ(Osc_Sample_Period_s(0, 50, 4), 0.0002);
  EXPECT_DOUBLE_EQ(Osc_Sample_Period_s(0, 50, 30), 0.0015);
  EXPECT_DOUBLE_EQ(Osc_Sample_Period_s(1, 50, 4), 1.0);  // the second time source counts samples
  // The product 2147483647 * 10000 exceeds int32, so the expected value shows the period is
  // computed without 32-bit overflow.
  EXPECT_DOUBLE_EQ(Osc_Sample_Period_s(0, 2147483647, 10000), 21474836470000.0 / 1e6);
}

class Series : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(params);
    channels.Init();
  }
  // A buffer started on a ring of L samples of W words, filled by a reader
  // whose sample k (ring index k mod L) holds the words of `sample`(k).
  void start(int64_t L, int64_t W, int mode, int window) {
    // The buffer holds exactly one ring, L samples of W words each.
    buffer.Set_Length(L * W);
    ASSERT_TRUE(buffer.Start(0, 0, L, mode, window, W));
  }
  void read(int32_t counter, const std::function<std::vector<int32_t>(int64_t)>& sample) {
    const int64_t W = buffer.State().W, L = buffer.State().L;
    // The callback stands in for the drive memory; address and k are used as word positions, so
    // index is the ring slot.
    buffer.Read_Samples(counter, [&](uint32_t* data, uint32_t address, uint32_t count) {
      for (uint32_t k = 0; k < count; k += uint32_t(W)) {
        // The newest sample at this ring index.
        const int64_t index = (address + k) / W;
        int64_t n = index;
        while (n + L < counter) n += L;
        const std::vector<int32_t> words = sample(n);
        for (int64_t j = 0; j < W; ++j) data[k + j] = uint32_t(words[size_t(j)]);
      }
      return true;
    });
  }

  T_Param_Table params;
  T_Osc_Channel_List channels{params};
  T_Osc_Buffer buffer;
  T_Osc_Series_Table series;
};

TEST_F(Series, EntriesFollowTheRecordedRowsAndTheirWords) {
  // Series_Index is 0 for a row that is not recorded, entry 0 holds the time points, and recorded
  // rows take entries 1, 2, 3 in channel order.
  channels.Add(Gain, 0, false);     // double: words 1-2
  channels.Add(Spare, 1, false);    // not recorded (no value on axis 2)
  channels.Add(Speed, 0, false);    // word 3
  channels.Add(Motor, 0, false);    // word 4, PT1000
  series.Create(channels);
  ASSERT_EQ(series.Count(), 3);
  EXPECT_EQ(series.Sample_Words(), 4);
  EXPECT_EQ(channels.Channel(1).Series_Index, 1);
  EXPECT_EQ(channels.Channel(2).Series_Index, 0);
  EXPECT_EQ(channels.Channel(3).Series_Index, 2);
  EXPECT_EQ(channels.Channel(4).Series_Index, 3);
  EXPECT_EQ(series.Entry(1).Unit_Type, 11);
  EXPECT_EQ(series.Entry(3).Sensor_Type, Sensor_Code::PT1000);
  EXPECT_EQ(series.Entry(3).Channel_Row, 4);
  // Every entry, the time entry included, is reserved ahead of appending.
  for (int i = 0; i <= 3; ++i) EXPECT_GE(series.Entry(i).Vector.capacity(), T_Osc_Series_Table::Initial_Capacity);

  series.Entry(1).Gain = 2.0;
  series.Entry(2).Gain = -0.5;
  // The ring has 100 samples of 4 words; mode 0 is a single recording.
  start(100, 4, 0, 50);
  auto sample = [](int64_t n) {
    auto d = halves(double(n) + 0.25);
    // The 1000 ohm word decodes to 0 on the PT1000 entry, the value the loop below expects.
    return std::vector<int32_t>{d.first, d.second, int32_t(n * 10), 1000};
  };
  read(30, sample);
  // 0.5 is the sample period, giving times n * 0.5; each decoded value is multiplied by its
  // entry's Gain.
  ASSERT_TRUE(series.Append(buffer, 0.5, false));
  ASSERT_EQ(series.Time_Point_Count(), 30);
  ASSERT_EQ(series.Value_Point_Count(), 30);
  for (int n = 0; n < 30; ++n) {
    EXPECT_DOUBLE_EQ(series.Entry(0).Vector[size_t(n)], n * 0.5);
    EXPECT_DOUBLE_EQ(series.Entry(1).Vector[size_t(n)], 2.0 * (n + 0.25));
    EXPECT_DOUBLE_EQ(series.Entry(2).Vector[size_t(n)], -0.5 * (n * 10));
    EXPECT_DOUBLE_EQ(series.Entry(3).Vector[size_t(n)], 0.0);
  }
  // A replay appends the same samples again.
  buffer.Rewind();
  ASSERT_TRUE(series.Append(buffer, 0.5, false));
  EXPECT_EQ(series.Value_Point_Count(), 60);
  // The time points stay at 30 because a replay only adds values.
  EXPECT_EQ(series.Time_Point_Count(), 30);

  series.Free(&channels);
  EXPECT_EQ(series.Count(), 0);
  for (int r = 1; r <= channels.Count(); ++r) EXPECT_EQ(channels.Channel(r).Series_Index, 0);
}

TEST_F(Series, WordsThatDoNotMatchTheRingAreRefused) {
  channels.Add(Position, 0, false);  // two words
  channels.Add(Speed, 0, false);     // one
  series.Create(channels);
  for (int64_t W : {1, 2, 4}) {
    start(10, W, 0, 50);
    read(5, [W](int64_t n) { return std::vector<int32_t>(size_t(W), int32_t(n)); });
    // The channels need three words, so a ring of 1, 2 or 4 words is refused and nothing is
    // appended.
    EXPECT_FALSE(series.Append(buffer, 1, false)) << W;
    EXPECT_EQ(series.Value_Point_Count(), 0);
  }
  T_Osc_Series_Table empty;
  start(10, 3, 0, 50);
  // A table with no entries refuses even the three-word ring.
  EXPECT_FALSE(empty.Append(buffer, 1, false));
}

// Continual mode: the curves keep the newest window, the time vector grows to
// the ring.
TEST_F(Series, ContinualTrimKeepsTheNewestWindow) {
  channels.Add(Speed, 0, false);
  channels.Add(Count, 0, false);
  series.Create(channels);
  // Mode 1 is continual; a 50 % window of the 1000-sample ring keeps 500 points.
  start(1000, 2, 1, 50);  // P = 500
  auto sample = [](int64_t n) { return std::vector<int32_t>{int32_t(n), int32_t(-n)}; };
  struct Step {
    int32_t counter;
    int64_t points, first, time_points;
  } steps[] = {
      {480, 480, 0, 480},    // window not filled: all
      {580, 500, 80, 580},   // 100 new: the 80 oldest dropped first
      {1400, 500, 900, 1000},  // 820 new, more than the window: only the newest 500
      {1401, 500, 901, 1000},
  };
  // At 580, 480 held plus 100 new is over 500, so the first point is 80; at 1400, 820 new exceed
  // the window and only samples 900..1399 remain; time points stop at the ring length of 1000.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.counter);
    read(s.counter, sample);
    ASSERT_TRUE(series.Append(buffer, 0.001, true));
    EXPECT_EQ(series.Value_Point_Count(), s.points);
    EXPECT_EQ(series.Time_Point_Count(), s.time_points);
    const std::vector<double>& v = series.Entry(1).Vector;
    EXPECT_EQ(v.front(), double(s.first));
    EXPECT_EQ(v.back(), double(s.counter - 1));
    EXPECT_EQ(series.Entry(2).Vector.front(), -double(s.first));
  }
  // Trimming 499 of 500 points leaves 1; trimming 5 more than remain empties the curves, and the
  // time points are untouched.
  series.Trim(499);
  EXPECT_EQ(series.Value_Point_Count(), 1);
  series.Trim(5);
  EXPECT_EQ(series.Value_Point_Count(), 0);
  EXPECT_EQ(series.Time_Point_Count(), 1000);
}

}  // namespace
