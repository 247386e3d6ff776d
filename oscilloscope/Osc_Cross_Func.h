// The oscilloscope's two measuring cursors, without widgets: where each
// cursor stands (time and value, on the time axis and one of the four Y
// axes), whether it is shown, shows its caption and snaps to the samples of
// the curves, the point it snapped to, the texts of the cursor grid, of the
// difference grid and of the result panel, and the statistics over the
// samples between the two cursors.
//
// A snapping cursor stands on a sample of a visible curve: the sample
// nearest in time on each curve, and of those the one nearest on the canvas;
// the cursor then takes that curve's Y axis. The chart's widgets find the
// sample (Snap_Finder) because only they know where a value lies on the
// canvas; Osc_Snap_Nearest does the search for them.
//
// A snapped index is checked against the curve's current point count before
// every readout and statistic: continual recording drops the oldest points
// under a shown cursor, and a cursor whose point is gone counts as not
// snapped.
//
// UI thread only.
#pragma once

#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Osc_Channel_Func.h"

class T_Osc_Series_Table;

// Columns of the cursor grid (rows 1 and 2 are cursors 1 and 2).
namespace Osc_Cross_Col {
constexpr int No = 0;
constexpr int Visible = 1;
constexpr int Caption = 2;  // the caption's visibility ("Vis.Val.")
constexpr int Snap = 3;
constexpr int Y_Axis = 4;
constexpr int Curve = 5;
constexpr int Time = 6;
constexpr int Value = 7;
constexpr int Count = 8;
}  // namespace Osc_Cross_Col

extern const std::array<T_Osc_Column, Osc_Cross_Col::Count> Osc_Cross_Columns;
// The difference grid: captions (8,36) and (8,37) in column 0, widths 150 and 130.
constexpr std::array<int, 2> Osc_Cross_Measure_Widths = {150, 130};

// The functions of ComboBox_Measure_Ex_Func, texts (8,30) .. (8,33).
enum TOsc_Measure_Function : int { Measure_Maximum = 0, Measure_Minimum = 1, Measure_Average = 2, Measure_RMS = 3 };

// Colours of the cursors' lines and captions (GUI colours 0x00BBGGRR):
// cursor 1 blue, cursor 2 dark red.
constexpr std::array<uint32_t, 2> Osc_Cross_Colours = {0xFF0000, 0x000080};
// The result panel's colour at start.
constexpr uint32_t Osc_Measure_Panel_Colour = 16244940;

// One cursor.
struct T_Osc_Cursor {
  bool Visible = false;
  bool Caption_Visible = true;
  bool Snap = true;          // snaps to the samples of the visible curves
  int Y_Axis = 1;            // 1..4
  double X = 0.0;            // time
  double Y = 0.0;            // value on the Y axis
  int Snapped_Series = 0;    // entry of the series table it stands on; 0 = none
  int64_t Snapped_Idx = -1;  // index of the sample in that entry; -1 = none
  QString Caption;           // "1| Time:  ..." CR "1| Value: ..."
};

// The axes as the chart shows them: index 0 the time axis, 1..4 the Y axes.
struct T_Osc_Axes_View {
  std::array<double, 5> From{};
  std::array<double, 5> To{};
  std::array<bool, 5> Shown{};
  double Middle(int k) const { return From[size_t(k)] + (To[size_t(k)] - From[size_t(k)]) / 2; }
};

// The sample a cursor snaps to.
struct T_Osc_Snap {
  int Series = 0;      // entry of the series table
  int64_t Index = -1;  // sample index
  double X = 0.0;      // its time
  double Y = 0.0;      // its value
  int Y_Axis = 1;      // the curve's Y axis
};

// Index of the time nearest x among the first count values of an ascending
// vector (the earlier one on a tie); -1 when there are none.
int64_t Osc_Nearest_Index(const std::vector<double>& time, int64_t count, double x);

// A curve that may be snapped to: its series entry and Y axis.
struct T_Osc_Snap_Curve {
  int Series = 0;
  int Y_Axis = 1;
};
// The sample of the curves nearest a canvas point: on each curve the sample
// nearest in time to x, of those the one whose canvas point (to_pixel of its
// Y axis, time and value) lies nearest `at`; points that map to no finite
// pixel are left out. False when no curve has a sample.
bool Osc_Snap_Nearest(const T_Osc_Series_Table& series, const std::vector<T_Osc_Snap_Curve>& curves, double x,
                      QPointF at, const std::function<QPointF(int y_axis, double x, double y)>& to_pixel,
                      T_Osc_Snap& snap);

// The statistic over values[a .. b], a and b in either order, both
// included: maximum, minimum, mean, or root of the mean square; any other
// function gives 0. False when an index lies outside the values.
bool Osc_Statistic(const std::vector<double>& values, int64_t a, int64_t b, int function, double& result);

// The caption of cursor k: k + "| Time:  " + x + CR + k + "| Value: " + y.
QString Osc_Cross_Caption(int k, const QString& x, const QString& y);

class T_Osc_Cross {
 public:
  T_Osc_Cross(const T_Osc_Series_Table& series, const T_Osc_Channel_List& channels);
  T_Osc_Cross(const T_Osc_Cross&) = delete;
  T_Osc_Cross& operator=(const T_Osc_Cross&) = delete;

  // The chart's axes now (unset: the time axis and axis 1 shown, 0 .. 1).
  std::function<T_Osc_Axes_View()> Axes;
  // The sample a cursor snaps to near where it stands (unset: none).
  std::function<bool(const T_Osc_Cursor&, T_Osc_Snap&)> Snap_Finder;

  // Init_Osc_Cross: both cursors hidden on axis 1, snapping, caption shown;
  // the grid texts "-", the first axis name, the result "- ", Calculate
  // disabled, the first function chosen.
  void Init();

  // Cursor k = 1 or 2 (anything else is cursor 1).
  T_Osc_Cursor& Cursor(int k) { return cursors_[Index(k)]; }
  const T_Osc_Cursor& Cursor(int k) const { return cursors_[Index(k)]; }

  // Osc_Cross_Show: in the middle of the time axis and of its Y axis (the
  // first shown Y axis when its own is hidden; none shown: the Y axis and
  // value stay), snapped when it snaps, shown.
  void Show(int k);
  // Osc_Cross_Hide, only for a shown cursor: hidden, nothing snapped (the
  // snap setting kept), its time and value "-", the differences "-", the
  // result "- ", Calculate disabled.
  void Hide(int k);
  void Hide_All();
  // Osc_Cross_Update_Readout: time (6 decimals) and value (3 decimals) into
  // the grid and the caption, the Y axis's name, the snapped curve's name.
  void Update_Readout(int k);
  // Osc_Cross_Update_Delta: with both shown, the differences (cursor 1 -
  // cursor 2), Calculate enabled exactly when both stand on samples of one
  // curve, the result "- "; otherwise "-" and Calculate as it was.
  void Update_Delta();
  // The cursor was dragged to (x, y) on its axes: snapped when it snaps,
  // then the readout and the differences (Osc_Cross_Marker_Moving).
  void Drag(int k, double x, double y);

  // The cursor grid's toggles and its Y-axis list (axis 1..4). A hidden
  // axis is refused with message (8,28) but taken all the same.
  void Toggle_Visible(int k);
  void Toggle_Caption(int k);
  void Toggle_Snap(int k);
  void Set_Y_Axis(int k, int axis);

  // Osc_Cross_Measure_Calculate: nothing unless both cursors stand on
  // samples of one curve; otherwise the function over the samples between
  // them (both included) into the result.
  void Calculate();
  int Function() const { return function_; }
  void Set_Function(int function) { function_ = function; }

  // The snapped entry and index of cursor k, when the entry exists and the
  // index lies inside its points now.
  bool Snapped(int k, int& series, int64_t& index) const;
  // Both cursors stand on samples of one curve.
  bool Same_Series() const;

  // The texts: cursor grid cell (row k, column), difference grid row 0
  // (time) and 1 (value), the result panel; the value difference spans two
  // Y axes; Calculate enabled.
  QString Cell(int k, int column) const;
  QString Delta(int row) const { return delta_[row == 1 ? 1 : 0]; }
  bool Delta_Across_Axes() const { return cursors_[0].Y_Axis != cursors_[1].Y_Axis; }
  QString Result() const { return result_; }
  bool Calculate_Enabled() const { return calculate_enabled_; }

  // The name of Y axis k (1..4), and the axis of a name (5 for none).
  QString Axis_Name(int k) const;
  int Axis_Index(const QString& name) const;

 private:
  static size_t Index(int k) { return k == 2 ? 1 : 0; }
  T_Osc_Axes_View Axes_Now() const;
  void Snap_Now(int k);
  // The points an entry has now (its values paired with the times).
  int64_t Point_Count(int series) const;

  const T_Osc_Series_Table& series_;
  const T_Osc_Channel_List& channels_;
  std::array<T_Osc_Cursor, 2> cursors_{};
  std::array<std::array<QString, Osc_Cross_Col::Count>, 2> cells_{};
  std::array<QString, 2> delta_{};
  QString result_;
  bool calculate_enabled_ = false;
  int function_ = Measure_Maximum;
};
