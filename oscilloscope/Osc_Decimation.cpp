// Per pixel column decimation of the oscilloscope's curves.
#include "Osc_Decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Equal s1 and s2 would divide by zero, so Factor falls back to 1. Example: pixels 0..100 over
// values 0..10 give Factor 10, and 2.5 maps to 25.
T_Osc_Pixel_Map T_Osc_Pixel_Map::Linear(double p1, double p2, double s1, double s2) {
  T_Osc_Pixel_Map m;
  m.P1 = p1;
  m.S1 = s1;
  m.Factor = s1 != s2 ? (p2 - p1) / (s2 - s1) : 1.0;
  return m;
}

// int() truncates toward zero, so negatives need one step down: -1.5 truncates to -1, which is
// above -1.5, giving -2.
int Osc_Floor(double v) {
  const int i = int(v);
  return double(i) > v ? i - 1 : i;
}

void Osc_Time_Columns(const double* t, int from, int to, const T_Osc_Pixel_Map& to_x, int clip_right,
                      T_Osc_Time_Columns& columns) {
  columns.X.clear();
  columns.Start.clear();
  double next_column = -std::numeric_limits<double>::infinity();  // where the next column starts
  for (int i = from; i < to; ++i) {
    const double px = to_x(t[size_t(i)]) + 0.5;
    // A new column starts once a point's rounded x reaches one past the previous column. Rounded x
    // 3.2, 3.7, 4.6 start columns 3 and 4, with 3.7 joining column 3. A NaN x fails the comparison
    // and joins the current column.
    if (px >= next_column) {
      columns.X.push_back(Osc_Floor(std::min(px, clip_right + 0.5)));
      columns.Start.push_back(i);
      next_column = columns.X.back() + 1.0;
    }
  }
  // The closing entry lets Start[k + 1] end every column, including the last.
  columns.Start.push_back(to);
}

void Osc_Value_Columns(const double* v, const T_Osc_Time_Columns& time, const T_Osc_Pixel_Map& to_y, int clip_top,
                       int clip_bottom, std::vector<T_Osc_Pixel_Column>& columns) {
  // The y map is monotonic: the lowest and highest value of a column are
  // its extreme pixels.
  const double y_min = clip_top - 2, y_max = clip_bottom + 2;
  // Clamping to two rows outside the clip keeps huge mapped values within int range for Osc_Floor.
  auto pixel_y = [&](double mapped) { return Osc_Floor(std::clamp(mapped + 0.5, y_min, y_max)); };
  // Sized for the worst case. m counts the columns written, and the vector is cut to m at the end.
  columns.resize(time.X.size());
  size_t m = 0;
  for (size_t k = 0; k < time.X.size(); ++k) {
    const int end = time.Start[k + 1];
    int i = time.Start[k];
    while (i < end && !std::isfinite(v[size_t(i)])) ++i;
    if (i == end) continue;
    double first = v[size_t(i)], last = first, lo = first, hi = first;
    for (++i; i < end; ++i) {
      const double y = v[size_t(i)];
      if (!std::isfinite(y)) continue;
      last = y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    // Because the map is monotonic, only the extremes need mapping. If either gives no finite
    // pixel (for example a value at or below zero on a logarithmic axis), the point-by-point path
    // below is used.
    const double mapped_lo = to_y(lo), mapped_hi = to_y(hi);
    if (std::isfinite(mapped_lo) && std::isfinite(mapped_hi)) {
      const int y_lo = pixel_y(mapped_lo), y_hi = pixel_y(mapped_hi);
      T_Osc_Pixel_Column& column = columns[m++];
      column.x = time.X[k];
      column.first = pixel_y(to_y(first));
      column.lo = std::min(y_lo, y_hi);
      column.hi = std::max(y_lo, y_hi);
      column.last = pixel_y(to_y(last));
      continue;
    }
    // Values the map cannot place are left out point by point.
    bool fresh = true;
    // The column restarts from its first sample, and only values that map to a finite pixel form
    // the column.
    for (i = time.Start[k]; i < end; ++i) {
      const double mapped = to_y(v[size_t(i)]);
      if (!std::isfinite(v[size_t(i)]) || !std::isfinite(mapped)) continue;
      const int y = pixel_y(mapped);
      if (fresh) {
        columns[m++] = {time.X[k], y, y, y, y};
        fresh = false;
      } else {
        T_Osc_Pixel_Column& column = columns[m - 1];
        column.lo = std::min(column.lo, y);
        column.hi = std::max(column.hi, y);
        column.last = y;
      }
    }
  }
  columns.resize(m);
}
