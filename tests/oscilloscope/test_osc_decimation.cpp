// Decimation of long curves: the pixel columns of the time points and, per
// column, the first, lowest, highest and last point of a curve, on linear,
// zoomed and logarithmic maps, with gaps and values far off the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Osc_Decimation.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One pixel per unit: 0..10 onto 0..10.
T_Osc_Pixel_Map Unit_X() { return T_Osc_Pixel_Map::Linear(0, 10, 0, 10); }
// Values 0..100 onto rows 100..0 (up is a smaller row).
T_Osc_Pixel_Map Rows() { return T_Osc_Pixel_Map::Linear(100, 0, 0, 100); }
// Logarithmic: 1 at row 100, every power of ten 10 rows up; no place for values <= 0.
T_Osc_Pixel_Map Log_Rows() {
  T_Osc_Pixel_Map m;
  m.Transform = [](double s) { return s > 0 ? 100 - 10 * std::log10(s) : NaN; };
  return m;
}

std::vector<std::vector<int>> Columns_Of(const std::vector<T_Osc_Pixel_Column>& columns) {
  std::vector<std::vector<int>> out;
  for (const T_Osc_Pixel_Column& c : columns) out.push_back({c.x, c.first, c.lo, c.hi, c.last});
  return out;
}

}  // namespace

TEST(Osc_Decimation, TimePointsFallIntoPixelColumns) {
  struct Case {
    const char* name;
    std::vector<double> t;
    int from, to;
    T_Osc_Pixel_Map map;
    int clip_right;
    std::vector<int> x, start;
  } cases[] = {
      {"no points", {}, 0, 0, Unit_X(), 10, {}, {0}},
      {"fewer points than columns: one column each", {0, 2, 4, 6}, 0, 4, Unit_X(), 10, {0, 2, 4, 6}, {0, 1, 2, 3, 4}},
      {"several points a column, rounded as drawn", {0, 0.2, 0.4, 0.6, 1.0, 1.3, 2.9}, 0, 7, Unit_X(), 10, {0, 1, 3},
       {0, 3, 6, 7}},
      {"a time that is no number stays in the column before", {0, NaN, 1.2}, 0, 3, Unit_X(), 10, {0, 1}, {0, 2, 3}},
      {"zoomed: 10..20 onto 100 pixels, points 2..4 only", {0, 5, 10, 10.05, 10.3, 30}, 2, 5,
       T_Osc_Pixel_Map::Linear(0, 100, 10, 20), 100, {0, 1, 3}, {2, 3, 4, 5}},
      {"a column is held at the clip's right edge", {0, 5}, 0, 2, Unit_X(), 3, {0, 3}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Osc_Time_Columns columns;
    columns.X = {99};  // replaced
    Osc_Time_Columns(c.t.data(), c.from, c.to, c.map, c.clip_right, columns);
    EXPECT_EQ(columns.X, c.x);
    EXPECT_EQ(columns.Start, c.start);
  }
}

TEST(Osc_Decimation, EachColumnKeepsItsFirstLowestHighestAndLastPoint) {
  struct Case {
    const char* name;
    std::vector<int> x, start;
    std::vector<double> v;
    T_Osc_Pixel_Map map;
    std::vector<std::vector<int>> columns;  // x, first, lo, hi, last
  } cases[] = {
      {"no columns", {}, {0}, {}, Rows(), {}},
      {"one point a column", {0, 1}, {0, 1, 2}, {5, 7}, Rows(), {{0, 95, 95, 95, 95}, {1, 93, 93, 93, 93}}},
      {"extremes inside the column, first and last kept", {0, 1}, {0, 4, 7}, {5, 9, 1, 3, 7, 7, 7}, Rows(),
       {{0, 95, 91, 99, 97}, {1, 93, 93, 93, 93}}},
      {"values that are no number are gaps; a column of gaps is left out", {0, 1, 2}, {0, 3, 5, 6},
       {NaN, 5, NaN, NaN, NaN, 8}, Rows(), {{0, 95, 95, 95, 95}, {2, 92, 92, 92, 92}}},
      {"values far off the canvas are held two rows outside", {0}, {0, 3}, {1000, -1000, 50}, Rows(),
       {{0, -2, -2, 102, 50}}},
      {"logarithmic: values the map cannot place are left out point by point", {0, 1}, {0, 3, 6},
       {-1, 10, 0, 100, 1, 1}, Log_Rows(), {{0, 90, 90, 90, 90}, {1, 80, 80, 100, 100}}},
      {"logarithmic: a column with no value to place is left out", {0, 1}, {0, 2, 3}, {0, -5, 10}, Log_Rows(),
       {{1, 90, 90, 90, 90}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Osc_Time_Columns time;
    time.X = c.x;
    time.Start = c.start;
    std::vector<T_Osc_Pixel_Column> columns(3, T_Osc_Pixel_Column{7, 7, 7, 7, 7});  // replaced
    Osc_Value_Columns(c.v.data(), time, c.map, 0, 100, columns);
    EXPECT_EQ(Columns_Of(columns), c.columns);
  }
}

// Decimated over many points: a column holds exactly the extremes of its
// points, whatever the order they come in.
TEST(Osc_Decimation, ManyPointsAColumnGiveTheirExactExtremes) {
  std::vector<double> t, v;
  for (int i = 0; i < 1000; ++i) {
    t.push_back(i / 100.0);  // 100 points a pixel column
    v.push_back(50 + 40 * std::sin(i * 0.37));  // values 10..90
  }
  T_Osc_Time_Columns time;
  Osc_Time_Columns(t.data(), 0, int(t.size()), Unit_X(), 10, time);
  ASSERT_EQ(time.X.size(), 11u);  // a column starts half a unit before each whole time
  std::vector<T_Osc_Pixel_Column> columns;
  Osc_Value_Columns(v.data(), time, Rows(), 0, 100, columns);
  ASSERT_EQ(columns.size(), 11u);
  auto row = [](double value) { return Osc_Floor(100 - value + 0.5); };
  for (size_t k = 0; k < columns.size(); ++k) {
    SCOPED_TRACE(k);
    const int from = time.Start[k], to = time.Start[k + 1];
    double lo = v[size_t(from)], hi = lo;
    for (int i = from; i < to; ++i) {
      lo = std::min(lo, v[size_t(i)]);
      hi = std::max(hi, v[size_t(i)]);
    }
    EXPECT_EQ(columns[k].x, int(k));
    EXPECT_EQ(columns[k].first, row(v[size_t(from)]));
    EXPECT_EQ(columns[k].last, row(v[size_t(to - 1)]));
    EXPECT_EQ(columns[k].lo, row(hi));
    EXPECT_EQ(columns[k].hi, row(lo));
  }
}
