// Temperature sensors: the characteristics in both directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "Default_Texts.h"
#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Param_Row.h"
#include "Param_Temperature_Func.h"
#include "Recording_Sink.h"
#include "Snimace.h"

namespace {


struct Table_Case {
  int code;
  std::size_t points;
  T_Sensor_Point first;
  T_Sensor_Point last;
};

const Table_Case Table_Cases[] = {
    {Sensor_Code::KTY83_110, 27, {-56, 495}, {176, 2547}},
    {Sensor_Code::KTY84_130, 36, {-41, 356}, {301, 2632}},
    {Sensor_Code::PT1000, 38, {-71, 719}, {301, 2125}},
};

// Checks each table's length and end points, then that both temperature and resistance rise
// strictly from point to point. The resistance-to-temperature searches below rely on this ordering
// to pick a segment.
TEST(Sensor_Tables, Size_Ends_And_Strictly_Increasing) {
  for (const auto& c : Table_Cases) {
    SCOPED_TRACE(c.code);
    auto t = Sensor_Table(c.code);
    ASSERT_EQ(t.size(), c.points);
    EXPECT_EQ(t.front().Temperature, c.first.Temperature);
    EXPECT_EQ(t.front().Resistance, c.first.Resistance);
    EXPECT_EQ(t.back().Temperature, c.last.Temperature);
    EXPECT_EQ(t.back().Resistance, c.last.Resistance);
    for (std::size_t i = 1; i < t.size(); ++i) {
      EXPECT_LT(t[i - 1].Temperature, t[i].Temperature) << i;
      EXPECT_LT(t[i - 1].Resistance, t[i].Resistance) << i;
    }
  }
  // Codes with no characteristic give an empty table rather than failing: 0 (a switching sensor),
  // 2, and 255 (which the display shows as "-").
  EXPECT_TRUE(Sensor_Table(0).empty());
  EXPECT_TRUE(Sensor_Table(2).empty());
  EXPECT_TRUE(Sensor_Table(255).empty());
}

// A few interior points of every table, as the characteristics list them.
TEST(Sensor_Tables, Interior_Points) {
  struct P {
    int code;
    std::size_t index;
    T_Sensor_Point point;
  };
  // Indices count from 0. Code 3's point 9, (25, 1000), is the same point the cached-position test
  // below lands on exactly.
  const P points[] = {
      {3, 9, {25, 1000}},    {3, 20, {125, 1937}},  {3, 25, {170, 2471}},
      {4, 7, {25, 603}},     {4, 15, {100, 1000}},  {4, 34, {290, 2542}},
      {5, 7, {0, 1000}},     {5, 17, {100, 1385}},  {5, 36, {290, 2085}},
  };
  for (const auto& p : points) {
    auto t = Sensor_Table(p.code);
    // ASSERT stops this case before indexing past a table that is shorter than expected.
    ASSERT_LT(p.index, t.size());
    EXPECT_EQ(t[p.index].Temperature, p.point.Temperature) << p.code << " " << p.index;
    EXPECT_EQ(t[p.index].Resistance, p.point.Resistance) << p.code << " " << p.index;
  }
}

struct R_To_T_Case {
  int code;
  int32_t resistance;
  // Passed by reference. A search inside the table overwrites it with the segment it found.
  int32_t start;  // cached position before the call
  double expected;
};

// -273.1 stands for "too low" and 999.9 for "too high". The last table resistance already counts
// as too high, so only resistances in [first, last) are interpolated. For example, code 3 at 2546
// falls in segment (170, 2471)..(176, 2547): 170 + (2546 - 2471) * 6 / 76.
const R_To_T_Case R_To_T_Cases[] = {
    // switching sensors at their thresholds
    {0, 499, 0, -273.1},
    {0, 500, 0, 999.9},
    {0, -5, 0, -273.1},
    {1, 1499, 0, -273.1},
    {1, 1500, 0, 999.9},
    {1, 500, 0, -273.1},
    // KTY84-130
    {4, 1000, 0, 100.0},
    {4, 1031, 0, 105.0},
    {4, 1031, 35, 105.0},
    {4, 300, 0, -273.1},
    {4, 300, 20, -273.1},
    {4, 2632, 0, 999.9},
    {4, 2632, 35, 999.9},
    {4, 5000, 10, 999.9},
    // first and last points of every table, cached position at either end
    {3, 495, 0, -56.0},
    {3, 495, 26, -56.0},
    {3, 494, 13, -273.1},
    {3, 2546, 0, 170.0 + 75.0 * 6.0 / 76.0},
    {3, 2547, 0, 999.9},
    {3, 2547, 26, 999.9},
    {4, 356, 0, -41.0},
    {4, 356, 35, -41.0},
    {4, 355, 0, -273.1},
    {5, 719, 0, -71.0},
    {5, 719, 37, -71.0},
    {5, 718, 37, -273.1},
    {5, 2125, 0, 999.9},
    {5, 2124, 37, 290.0 + 39.0 * 11.0 / 40.0},
    {5, 1000, 37, 0.0},
    // cached positions outside the table are clamped
    {5, 1000, -7, 0.0},
    {5, 1000, 1000, 0.0},
    // codes without a characteristic
    {2, 1234, 0, -273.1},
    {6, 1234, 0, -273.1},
    {247, 1234, 0, -273.1},
    {255, 1234, 0, -273.1},
};

TEST(Sensor_Resistance_To_Temperature, Cases) {
  for (const auto& c : R_To_T_Cases) {
    // A copy, so every case starts from its own cached position and not from the one the previous
    // case left.
    int32_t k = c.start;
    EXPECT_NEAR(Resistance_To_Temperature(c.resistance, c.code, k), c.expected, 1e-9)
        << "code " << c.code << " R " << c.resistance << " k " << c.start;
  }
}

// Every resistance around every table gives the same temperature from every
// cached position, and the position found is the segment of the value.
TEST(Sensor_Resistance_To_Temperature, Independent_Of_Cached_Position) {
  // Sweeps every whole resistance from 3 ohms below the table to 3 above. Each start from -1 to n
  // lies outside the table at both ends, and each is compared with the result from start 0.
  for (const auto& tc : Table_Cases) {
    auto t = Sensor_Table(tc.code);
    const int32_t n = static_cast<int32_t>(t.size());
    for (int32_t r = t.front().Resistance - 3; r <= t.back().Resistance + 3; ++r) {
      int32_t k0 = 0;
      const double expected = Resistance_To_Temperature(r, tc.code, k0);
      for (int32_t start = -1; start <= n; ++start) {
        int32_t k = start;
        const double got = Resistance_To_Temperature(r, tc.code, k);
        ASSERT_EQ(got, expected) << "code " << tc.code << " R " << r << " start " << start;
        // The upper bound is exclusive because the last resistance gives "too high" and, like any
        // value outside the table, leaves the position untouched.
        if (r >= t.front().Resistance && r < t.back().Resistance) {
          ASSERT_GE(k, 0);
          ASSERT_LT(k, n - 1);
          ASSERT_LE(t[k].Resistance, r);
          ASSERT_GT(t[k + 1].Resistance, r);
        } else {
          ASSERT_EQ(k, start) << "position kept outside the table";
        }
      }
    }
  }
}

// Starts each search from the last index, so the lower points are found by walking down. The last
// point is skipped because its resistance converts to 999.9 and not to its temperature.
TEST(Sensor_Resistance_To_Temperature, Table_Points_Give_Their_Temperature) {
  for (const auto& tc : Table_Cases) {
    auto t = Sensor_Table(tc.code);
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      int32_t k = static_cast<int32_t>(t.size()) - 1;
      EXPECT_DOUBLE_EQ(Resistance_To_Temperature(t[i].Resistance, tc.code, k), t[i].Temperature)
          << tc.code << " " << i;
    }
  }
}

// Two successive displays on one axis: the second search starts at the
// segment the first one found.
TEST(Sensor_Resistance_To_Temperature, Cached_Position_Follows_The_Value) {
  int32_t k = 0;
  // 900 ohm lies in segment 7, (10, 889)..(20, 962): 10 + (900 - 889) * 10 / 73. The result is
  // about 11.5, as the display test also shows.
  EXPECT_NEAR(Snimac_KTY83_110::Resistance_To_Temperature(900, k), 10.0 + 11.0 * 10.0 / 73.0, 1e-9);
  EXPECT_EQ(k, 7);  // (10, 889) .. (20, 962)
  EXPECT_DOUBLE_EQ(Snimac_KTY83_110::Resistance_To_Temperature(1000, k), 25.0);
  EXPECT_EQ(k, 9);  // (25, 1000) .. (30, 1039)
  // 100 ohm is below the table, so the position stays at 9. The next call must still find 495 at
  // segment 0 by moving down from 9.
  EXPECT_DOUBLE_EQ(Snimac_KTY83_110::Resistance_To_Temperature(100, k), -273.1);
  EXPECT_EQ(k, 9);
  EXPECT_DOUBLE_EQ(Snimac_KTY83_110::Resistance_To_Temperature(495, k), -56.0);
  EXPECT_EQ(k, 0);
}

struct T_To_R_Case {
  int code;
  double temperature;
  int32_t expected;
};

// Above the table the result saturates at INT32_MAX. This already happens at the last table
// temperature (301 for code 5), while 300.9 still interpolates. Below the first point, and for
// NaN, the result is 0. Switching codes 0 and 1 give 0 at or below -273.1 and 5000 otherwise.
const T_To_R_Case T_To_R_Cases[] = {
    {5, 100.0, 1385},
    {5, 302.0, 2147483647},
    {5, 301.0, 2147483647},
    {5, 300.9, 2124},
    {5, -71.0, 719},
    {5, -71.5, 0},
    {5, -72.0, 0},
    {5, 105.0, 1404},
    {5, 0.05, 1000},  // 1000.195 cut towards zero
    {3, -56.0, 495},
    {3, 176.0, 2147483647},
    {3, 175.0, 2534},  // 2471 + 5 * 76 / 6 = 2534.33
    {3, -57.0, 0},
    {4, 100.0, 1000},
    {4, 105.0, 1031},
    {4, -41.0, 356},
    {4, 301.0, 2147483647},
    {4, std::numeric_limits<double>::quiet_NaN(), 0},
    {0, -273.1, 0},
    {0, -300.0, 0},
    {0, -273.0, 5000},
    {0, 999.9, 5000},
    {1, -273.1, 0},
    {1, 20.0, 5000},
    // no characteristic: the number cut towards zero
    {2, 1234.9, 1234},
    {2, -1234.9, -1234},
    {7, 3e12, 2147483647},
    {7, -3e12, -2147483647 - 1},
    {255, 12.0, 12},
};

TEST(Sensor_Temperature_To_Resistance, Cases) {
  for (const auto& c : T_To_R_Cases)
    EXPECT_EQ(Sensor_Temperature_To_Resistance(c.temperature, c.code), c.expected)
        << "code " << c.code << " T " << c.temperature;
}

// Same check as for resistances. The temperature runs 2 degrees past both ends in steps of 0.25,
// and every cached start from -1 to n must give the result of start 0.
TEST(Sensor_Temperature_To_Resistance, Independent_Of_Cached_Position) {
  for (const auto& tc : Table_Cases) {
    auto t = Sensor_Table(tc.code);
    const int32_t n = static_cast<int32_t>(t.size());
    for (double temp = t.front().Temperature - 2.0; temp <= t.back().Temperature + 2.0; temp += 0.25) {
      int32_t k0 = 0;
      const int32_t expected = Table_Temperature_To_Resistance(t, temp, k0);
      for (int32_t start = -1; start <= n; ++start) {
        int32_t k = start;
        ASSERT_EQ(Table_Temperature_To_Resistance(t, temp, k), expected)
            << "code " << tc.code << " T " << temp << " start " << start;
      }
    }
  }
}

// Inside a table the two directions invert each other up to the cut to ohms.
TEST(Sensor_Conversions, Round_Trip_Inside_Tables) {
  for (const auto& tc : Table_Cases) {
    auto t = Sensor_Table(tc.code);
    // Stops before the last temperature, which converts to INT32_MAX rather than a table
    // resistance.
    for (double temp = t.front().Temperature; temp < t.back().Temperature; temp += 0.5) {
      const int32_t r = Sensor_Temperature_To_Resistance(temp, tc.code);
      int32_t k = 0;
      const double back = Resistance_To_Temperature(r, tc.code, k);
      // The resistance is cut towards zero and the table rises, so converting back can only land
      // at or below the original temperature, and less than one degree below it.
      EXPECT_LE(back, temp + 1e-9) << tc.code << " " << temp;
      EXPECT_GT(back, temp - 1.0) << tc.code << " " << temp;
    }
  }
}

// ---------------------------------------------------------------- temperature parameters

// A drive with a sensor-type parameter per axis at (3, 20) / (4, 20) and the
// temperature parameters that refer to it or carry a fixed sensor.
class Temperature_Params : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sensor-type row is unit type 0 at (3, 20) and (4, 20). The type-14 rows name their
    // sensor either per axis by group:item references or with a fixed "T:" code. The common row
    // has Combine 1 and only one entry; the cross row swaps the two references.
    sensor = Add("Sensor type", 0, 0, 3, 20, 4, 20, "Sensor");
    motor = Add("Motor temperature", 14, 0, 19, 70, 20, 70, "Motor temperature\\3:20\\4:20");
    fixed = Add("Heatsink", 14, 0, 19, 71, 20, 71, "Heatsink\\T:5\\T:0");
    common = Add("Cabinet", 14, 1, 19, 72, 20, 72, "Cabinet\\T:4");
    cross = Add("Brake", 14, 0, 19, 73, 20, 73, "Brake\\4:20\\3:20");
    int line = 0, item = 0;
    // Runs after every row has been added, so that the references in the type-14 rows can be
    // resolved. On failure, line and item report where.
    ASSERT_TRUE(params.Resolve_Sensor_Type_Params(line, item)) << line << " " << item;
  }
  // Builds a row with the given unit type and addresses and returns its index. Only unit type 14
  // gets a temperature-conversion record, and its item-12 text is parsed into it.
  int Add(const char* name, int type, int combine, int g0, int i0, int g1, int i1, const char* item12) {
    T_Def_Param p = Make_Param_Row(name, type, g0, i0, g1, i1);
    p.Combine = static_cast<uint8_t>(combine);
    params.T_Pole_Param.push_back(p);
    const int row = params.Count() - 1;
    if (type == 14) {
      params.Add_Temperature_Conversion(row);
      EXPECT_TRUE(params.Parse_Temperature_Conversion(row, QString::fromUtf8(item12), row + 1, 12));
    }
    return row;
  }
  // Writes one axis of a row directly. Enable and Correct_Value default to a present, valid value.
  void Set(int row, int axis, int32_t value, bool enable = true, bool correct = true) {
    auto& a = params.T_Pole_Param[row].Axis_Param[axis];
    a.Value = value;
    a.Enable = enable;
    a.Correct_Value = correct;
  }
  // The conversion record is reached through the row's Index_Do_Pom_Pole. It holds the per-axis
  // cached table position that the display updates.
  T_Prvky_Konverzi_Teplot& Conversion(int row) {
    return params.T_Pole_Konverzi_Teplot[params.T_Pole_Param[row].Index_Do_Pom_Pole];
  }

  T_Param_Table params;
  // Row indices, -1 until SetUp has added the rows.
  int sensor = -1, motor = -1, fixed = -1, common = -1, cross = -1;
};

TEST_F(Temperature_Params, Sensor_Type) {
  struct Case {
    const char* name;
    int row, axis;
    bool sensor_enable, sensor_correct;
    int32_t sensor_value;
    int expected;
    bool determined;
  };
  // Only the low 8 bits of the sensor-type value count, so 0x1203 selects code 3. An invalid or
  // absent sensor value gives 247 and leaves the type undetermined. Fixed rows ignore the sensor
  // parameter.
  const Case cases[] = {
      {"register", 0, 0, true, true, 4, 4, true},
      {"low 8 bits", 0, 0, true, true, 0x1203, 3, true},
      {"second axis reference", 0, 1, true, true, 5, 5, true},
      {"not valid", 0, 0, true, false, 4, 247, false},
      {"absent", 0, 0, false, true, 4, 247, false},
      {"fixed, first axis", 1, 0, false, false, 0, 5, true},
      {"fixed, second axis", 1, 1, false, false, 0, 0, true},
      {"common uses its one reference", 2, 1, false, false, 0, 4, true},
  };
  // The row field of each case indexes this array, not the parameter table.
  const int rows[] = {motor, fixed, common};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(sensor, c.axis, c.sensor_value, c.sensor_enable, c.sensor_correct);
    // Starts opposite to the expected flag, so the check proves the call wrote it.
    bool determined = !c.determined;
    EXPECT_EQ(Get_Sensor_Type(params, rows[c.row], c.axis, determined), c.expected);
    EXPECT_EQ(determined, c.determined);
  }
  bool determined = true;
  // The sensor-type row is not a temperature row. That row, a negative row and axis 2 all give
  // 247.
  EXPECT_EQ(Get_Sensor_Type(params, sensor, 0, determined), 247) << "not a temperature row";
  EXPECT_FALSE(determined);
  EXPECT_EQ(Get_Sensor_Type(params, -1, 0, determined), 247);
  EXPECT_EQ(Get_Sensor_Type(params, motor, 2, determined), 247);
}

TEST_F(Temperature_Params, Reference_Crossing_Axes) {
  Set(sensor, 0, 3);  // KTY83 on the first axis
  Set(sensor, 1, 5);  // PT1000 on the second
  bool determined = false;
  // The cross row's first axis refers to (4, 20), the second axis's sensor parameter, so it sees
  // PT1000 (5). Its second axis sees KTY83 (3).
  EXPECT_EQ(Get_Sensor_Type(params, cross, 0, determined), 5);
  EXPECT_EQ(Get_Sensor_Type(params, cross, 1, determined), 3);
}

TEST_F(Temperature_Params, Value_Text) {
  struct Case {
    int32_t code;  // value of the sensor-type parameter; -1: not valid
    int32_t resistance;
    const char* text;
  };
  // Shows one decimal inside a table, "Too low" below it, and "Too high" at or above the last
  // resistance. Switching sensors show "OK" or "Too high". Other codes, and an invalid sensor
  // value, show ohms with spaces between thousands. Code 255 shows "-". 0x104 is read as code 4.
  const Case cases[] = {
      {4, 1000, "100.0"},        {4, 1031, "105.0"},       {4, 300, "Too low"},
      {4, 2632, "Too high"},     {4, 9999, "Too high"},    {4, 356, "-41.0"},
      {3, 900, "11.5"},          {3, 2000, "130.6"},       {5, 1385, "100.0"},
      {5, 961, "-10.0"},         {0, 499, "OK"},           {0, 500, "Too high"},
      {1, 1499, "OK"},           {1, 1500, "Too high"},    {2, 1234, "(1 234 Ohm)"},
      {6, 1234567, "(1 234 567 Ohm)"}, {254, -5, "(-5 Ohm)"}, {255, 1000, "-"},
      {0x104, 1000, "100.0"},    {-1, 1000, "(1 000 Ohm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.resistance);
    // A negative code in the table stands for "not valid": the value is written as 0 with
    // Correct_Value false.
    Set(sensor, 0, c.code < 0 ? 0 : c.code, true, c.code >= 0);
    Set(motor, 0, c.resistance);
    EXPECT_EQ(Temperature_Value_Text(params, motor, 0), QString::fromUtf8(c.text));
  }
}

TEST_F(Temperature_Params, Value_Text_Without_A_Value) {
  // Any of these gives "-": a value that is not valid, a value that is absent, axis 5, or row -1.
  Set(sensor, 0, 4);
  Set(motor, 0, 1000, true, false);
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "-");
  Set(motor, 0, 1000, false, true);
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "-");
  EXPECT_EQ(Temperature_Value_Text(params, motor, 5), "-");
  EXPECT_EQ(Temperature_Value_Text(params, -1, 0), "-");
}

TEST_F(Temperature_Params, Common_Parameter_Shows_The_First_Axis_On_Both) {
  // Only the first axis's value is set. The common row shows it on both axes.
  Set(common, 0, 1031);
  EXPECT_EQ(Temperature_Value_Text(params, common, 0), "105.0");
  EXPECT_EQ(Temperature_Value_Text(params, common, 1), "105.0");
}

TEST_F(Temperature_Params, Display_Keeps_Its_Position_Per_Axis) {
  Set(sensor, 0, 3);
  Set(sensor, 1, 3);
  Set(motor, 0, 900);
  Set(motor, 1, 2500);
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "11.5");
  // 2500 lies in KTY83 segment 25, (170, 2471)..(176, 2547): 170 + 29 * 6 / 76 = 172.29, shown as
  // "172.3". The two axes keep separate positions, 7 and 25.
  EXPECT_EQ(Temperature_Value_Text(params, motor, 1), "172.3");
  EXPECT_EQ(Conversion(motor).Last_Index_Konverzni_Tab[0], 7);
  EXPECT_EQ(Conversion(motor).Last_Index_Konverzni_Tab[1], 25);
  Set(motor, 0, 1000);
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "25.0");
  EXPECT_EQ(Conversion(motor).Last_Index_Konverzni_Tab[0], 9);
  EXPECT_EQ(Conversion(motor).Last_Index_Konverzni_Tab[1], 25);
  // a value outside the table leaves the position where it was
  Set(motor, 0, 100);
  // 100 ohm is below the table. The text says so, and axis 0 keeps position 9 from the previous
  // display.
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "Too low");
  EXPECT_EQ(Conversion(motor).Last_Index_Konverzni_Tab[0], 9);
}

struct Range_Case {
  const char* name;
  int32_t code;  // sensor-type value; -1 not valid
  int32_t range_min, range_max;
  double minimum, maximum;
};

// With open raw limits the range lies one degree inside each end of the table, for example
// -56..176 becomes -55..175. Raw limits inside the table are converted: 1000..1062 ohm gives
// 100..110. Limits below the table give a minimum above the maximum. Sensors without a
// characteristic give 0..0. An undetermined sensor gives the raw limits unchanged.
const Range_Case Range_Cases[] = {
    {"KTY83 full", 3, INT32_MIN, INT32_MAX, -55, 175},
    {"KTY84 full", 4, INT32_MIN, INT32_MAX, -40, 300},
    {"PT1000 full", 5, INT32_MIN, INT32_MAX, -70, 300},
    {"KTY84 inside", 4, 1000, 1062, 100, 110},
    {"KTY84 limits below the table: empty", 4, 100, 200, -40, -273.1},
    {"PT1000 inside", 5, 803, 1385, -50, 100},
    {"thermal contact", 0, 0, 5000, 0, 0},
    {"PTC", 1, 0, 5000, 0, 0},
    {"ohms", 2, 0, 5000, 0, 0},
    {"no sensor", 255, 0, 5000, 0, 0},
    {"undetermined: raw limits", -1, 10, 5000, 10, 5000},
    {"undetermined: initial limits", -1, INT32_MIN, INT32_MAX, -2147483648.0, 2147483647.0},
};

TEST_F(Temperature_Params, Edit_Range) {
  for (const auto& c : Range_Cases) {
    SCOPED_TRACE(c.name);
    Set(sensor, 0, c.code < 0 ? 0 : c.code, true, c.code >= 0);
    params.T_Pole_Param[motor].Range_Min = c.range_min;
    params.T_Pole_Param[motor].Range_Max = c.range_max;
    // Preset to 1 so that the expected 0..0 cases prove the call wrote both outputs.
    double mn = 1, mx = 1;
    Temperature_Range(params, motor, 0, mn, mx);
    EXPECT_DOUBLE_EQ(mn, c.minimum);
    EXPECT_DOUBLE_EQ(mx, c.maximum);
  }
}

TEST_F(Temperature_Params, Sensor_Parameter_Missing_From_The_Drive) {
  // Disabled and not valid: the row behaves as plain ohms in the text, the range and the
  // conversion (1234.9 cut to 1234).
  Set(sensor, 0, 4, false, false);
  Set(motor, 0, 1000);
  params.T_Pole_Param[motor].Range_Min = 100;
  params.T_Pole_Param[motor].Range_Max = 3000;
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "(1 000 Ohm)");
  double mn = 0, mx = 0;
  Temperature_Range(params, motor, 0, mn, mx);
  EXPECT_EQ(mn, 100);
  EXPECT_EQ(mx, 3000);
  EXPECT_EQ(Temperature_To_Resistance(params, 1234.9, motor, 0), 1234);
}

TEST_F(Temperature_Params, Temperature_To_Resistance_By_Sensor) {
  struct Case {
    int32_t code;
    double temperature;
    int32_t ohms;
  };
  const Case cases[] = {
      {5, 100.0, 1385}, {5, 302.0, 2147483647}, {5, -72.0, 0}, {4, 105.0, 1031}, {3, -56.0, 495},
      {0, -273.1, 0},   {0, 25.0, 5000},        {1, -300, 0},  {2, 77.9, 77},    {255, -3.5, -3},
  };
  for (const auto& c : cases) {
    Set(sensor, 0, c.code);
    EXPECT_EQ(Temperature_To_Resistance(params, c.temperature, motor, 0), c.ohms)
        << c.code << " " << c.temperature;
  }
  // The fixed row ignores the sensor parameter: its axis 0 uses code 5 and its axis 1 uses code 0,
  // whose result above -273.1 is 5000.
  EXPECT_EQ(Temperature_To_Resistance(params, 100.0, fixed, 0), 1385) << "fixed PT1000";
  EXPECT_EQ(Temperature_To_Resistance(params, 100.0, fixed, 1), 5000) << "fixed thermal contact";
}

TEST_F(Temperature_Params, Edited_Text) {
  // Collects the message boxes shown while checking. The first, accepted text adds none.
  Recording_Sink sink;
  Set(sensor, 0, 4);
  int32_t ohms = -1;
  QString shown;
  // "105" on KTY84 is accepted as 1031 ohm and shown back as "105.0".
  EXPECT_TRUE(Check_Temperature_Value(params, motor, 0, "105", ohms, shown));
  EXPECT_EQ(ohms, 1031);
  EXPECT_EQ(shown, "105.0");
  EXPECT_TRUE(sink.boxes.empty());

  // 301 is KTY84's last table temperature, which converts to INT32_MAX, so it is rejected with an
  // over-range message.
  EXPECT_FALSE(Check_Temperature_Value(params, motor, 0, "301", ohms, shown));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes[0].message.startsWith("'301' is over range")) << sink.boxes[0].message.toStdString();

  EXPECT_FALSE(Check_Temperature_Value(params, motor, 0, "warm", ohms, shown));
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[1].message, "'warm' is not valid value.");

  // an undetermined sensor: the number is ohms within the raw limits
  Set(sensor, 0, 4, true, false);
  params.T_Pole_Param[motor].Range_Min = 0;
  params.T_Pole_Param[motor].Range_Max = 5000;
  EXPECT_TRUE(Check_Temperature_Value(params, motor, 0, "1234", ohms, shown));
  EXPECT_EQ(ohms, 1234);
  EXPECT_FALSE(Check_Temperature_Value(params, motor, 0, "6000", ohms, shown));
}

TEST_F(Temperature_Params, Cleared_Conversions_Leave_Ohms) {
  Set(sensor, 0, 4);
  Set(motor, 0, 1000);
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "100.0");
  // Removing the conversion records leaves every temperature row displayed as ohms.
  Clear_Temperature_Conversions(params);
  EXPECT_TRUE(params.T_Pole_Konverzi_Teplot.empty());
  EXPECT_EQ(Temperature_Value_Text(params, motor, 0), "(1 000 Ohm)");
}

TEST(Temperature_Texts, Ohm_Text) {
  EXPECT_EQ(Ohm_Text(1234), "(1 234 Ohm)");
  EXPECT_EQ(Ohm_Text(0), "(0 Ohm)");
  // INT32_MIN is formatted in full with its sign.
  EXPECT_EQ(Ohm_Text(INT32_MIN), "(-2 147 483 648 Ohm)");
}

}  // namespace
