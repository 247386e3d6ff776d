// The oscilloscope's chart: one time axis and four Y axes on Qwt 6.1.
//
// Qwt's plot has two Y axes; they are axes 1 ("1st Left", Osa_L) and 2
// ("1st Right", Osa_R). Axes 3 ("2nd Left", Osa_L_Ex) and 4 ("2nd Right",
// Osa_R_Ex) are scale widgets of our own in the plot's margins, outside axes
// 1 and 2, their backbones level with those of the plot's Y axes. Every curve
// maps its values through its own axis (the curve builds the map of an extra
// axis itself), so the plot never needs to know about axes 3 and 4.
//
// Ranges: an automatic axis spans the data of its visible curves plus 5 % on
// each side, a fixed one its start and stop. Zooming (drag a rectangle on
// the canvas) sets all five axes to the part of their range the rectangle
// covers, so the four Y axes stay in step; back, forward and reset walk the
// zoom history.
//
// Long curves (two points or more per pixel column) are drawn decimated
// (Osc_Decimation): per pixel column the first, lowest, highest and last
// point, which draws the same picture as every point. With a thin solid pen each column is the
// run of pixels that covers its points and the steep join to the next
// column, and the runs of neighbouring columns are filled together as
// rectangles.
//
// The curves read the series table directly; the table, the channel rows
// and the axis settings are owned elsewhere.
//
// Qwt 6.1's headers do not compile as C++20: they stay inside Osc_Chart.cpp,
// which is built as C++17.
#pragma once

#include <QWidget>
#include <memory>

class QPainter;
class T_Osc_Axis_List;
class T_Osc_Channel_List;
class T_Osc_Series_Table;

// An axis's shown interval: From at the bottom (left), To at the top
// (right); a reversed axis has From > To.
struct TOsc_Axis_Range {
  double From = 0.0;
  double To = 0.0;
};

class TOsc_Chart : public QWidget {
  Q_OBJECT
 public:
  explicit TOsc_Chart(QWidget* parent = nullptr);
  ~TOsc_Chart() override;

  // What the chart draws: the series table, the channel rows (colour, axis,
  // visibility and line settings of each entry) and the Y-axis settings.
  void Bind(const T_Osc_Series_Table& series, const T_Osc_Channel_List& channels, const T_Osc_Axis_List& axes);

  // The series table was rebuilt or freed: one curve per entry anew.
  void Rebuild_Curves();
  // Channel or axis settings changed: curves, axes and visibility applied.
  void Apply_Settings();
  // Points were appended: automatic ranges follow the data; replot.
  void Data_Changed();
  void Set_Time_Caption(const QString& caption);

  // Zoom history.
  void Reset_Zoom();
  void Zoom_Back();
  void Zoom_Forward();
  int Zoom_Depth() const;        // 0: the whole record
  int Zoom_History_Size() const; // zooms that can be walked through
  // Zooms every axis to the part of its range that a rectangle of the
  // canvas (canvas pixels) covers.
  void Zoom_To_Canvas_Rect(const QRect& rect);

  // Axis 0 is the time axis, 1..4 the Y axes.
  TOsc_Axis_Range Axis_Range(int k) const;
  bool Axis_Shown(int k) const;
  QWidget* Axis_Widget(int k) const;
  // The caption drawn along axis k.
  QString Axis_Title(int k) const;
  QWidget* Canvas() const;
  // Canvas pixel of a value on axis k (the time axis: x, the Y axes: y).
  double Canvas_Pixel(int k, double value) const;
  // Where the axis widget of Y axis k draws the tick of a value, as a y in
  // the chart's coordinates (the same value's canvas pixel lies level with it).
  double Axis_Tick_Y(int k, double value) const;
  // The curves: how many, and the Y axis and visibility of curve i (0-based,
  // entry i + 1).
  int Curve_Count() const;
  int Curve_Y_Axis(int i) const;
  bool Curve_Visible(int i) const;

  // Decimation of every curve (the benchmark compares both ways).
  void Set_Decimation(bool on);
  // Draws the canvas with its curves into the painter (as a replot does).
  void Draw_Canvas(QPainter& painter);

  // Positions the extra axes beside the plot's axes (the plot's layout calls it).
  void Place_Extra_Axes();

  // The chart's state and its Qwt objects (Osc_Chart.cpp).
  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};
