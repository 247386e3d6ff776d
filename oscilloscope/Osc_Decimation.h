// Decimation of the oscilloscope's long curves for drawing.
//
// A curve with two points or more per pixel column is drawn from one column
// per pixel: the column's first, lowest, highest and last point, which draws
// the same picture as every point. The time vector decides the columns
// (shared by every curve of one drawing); each curve then reduces its
// values column by column. Pixels are whole and rounded as a raster drawing
// rounds them (floor(p + 0.5)).
//
// Display-free: the chart hands in its scale maps as T_Osc_Pixel_Map.
#pragma once

#include <functional>
#include <vector>

// A value-to-pixel map: linear (what a linear scale map computes, the same
// operations in the same order) or, when Transform is set, any other.
struct T_Osc_Pixel_Map {
  double P1 = 0.0, S1 = 0.0, Factor = 1.0;
  std::function<double(double)> Transform;
  double operator()(double s) const { return Transform ? Transform(s) : P1 + (s - S1) * Factor; }
  // Values s1..s2 onto pixels p1..p2.
  static T_Osc_Pixel_Map Linear(double p1, double p2, double s1, double s2);
};

// floor(v) of a value well inside the int range.
int Osc_Floor(double v);

// The pixel columns of the time points [from, to): column k is X[k] and
// holds the points Start[k] .. Start[k + 1] - 1 (Start has one more entry).
struct T_Osc_Time_Columns {
  std::vector<int> X, Start;
};
// The time rises with the index; a column's x is held at clip_right at most,
// and a point whose x is no number stays in the column before.
void Osc_Time_Columns(const double* t, int from, int to, const T_Osc_Pixel_Map& to_x, int clip_right,
                      T_Osc_Time_Columns& columns);

// One pixel column of a curve: its first, lowest, highest and last point
// (rows; lo <= hi).
struct T_Osc_Pixel_Column {
  int x, first, lo, hi, last;
};
// The columns of a curve's values over the time columns. Values that are no
// number, or that the map cannot place (not positive on a logarithmic
// axis), are left out; a column without any value is left out. Rows far
// above clip_top or below clip_bottom are held just outside (two rows), which
// leaves every pixel inside as it was.
void Osc_Value_Columns(const double* v, const T_Osc_Time_Columns& time, const T_Osc_Pixel_Map& to_y, int clip_top,
                       int clip_bottom, std::vector<T_Osc_Pixel_Column>& columns);
