// The measuring cursors on the chart and on the "Crosshair" sheet: the two
// cross-hairs drawn over the chart's canvas (dotted lines, cursor 1 blue,
// cursor 2 dark red, each with its two-line caption on white at the top
// right of the cross), dragged with the left mouse button ahead of the
// chart's zoom rectangle, snapping to the samples of the visible curves;
// the cursor grid StringGrid_Osc_Cross, the difference grid
// StringGrid_Osc_Cross_Measure (the value difference red when the cursors
// stand on different Y axes), the function list ComboBox_Measure_Ex_Func,
// the result panel Panel_Measure_Ex_Value and BitBtn_Measure_Ex_Calculate.
//
// UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "Grid_Osc_Cross_Func.h"
#include "Osc_Cross_Func.h"
#include "StringGrid_Prvky.h"

class QComboBox;
class QPushButton;
class TOsc_Chart;
class TOsc_Grid;
class TPanel;
class T_Osc_Recorder;

// Paints the cursors over the chart's canvas; the mouse goes through it.
class TOsc_Cross_Overlay : public QWidget {
  Q_OBJECT
 public:
  TOsc_Cross_Overlay(const T_Osc_Cross& cross, const TOsc_Chart& chart, QWidget* canvas);
  // Where cursor k's caption is drawn: at the top right of its cross, moved
  // below or left of it where it would leave the canvas; null while the
  // cursor or its caption is hidden.
  QRect Caption_Rect(int k) const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  static QFont Caption_Font();
  // The canvas pixel of cursor k's cross; false while it is hidden or off
  // its axes.
  bool Cross_Point(int k, QPointF& point) const;

  const T_Osc_Cross& cross_;
  const TOsc_Chart& chart_;
};

class TOsc_Cross_View : public QObject {
  Q_OBJECT
 public:
  // The controls of the sheet (any may be missing) and the chart whose
  // canvas the cursors stand on.
  TOsc_Cross_View(TOsc_Chart* chart, T_Osc_Recorder& recorder, TOsc_Grid* grid, TOsc_Grid* measure,
                  QComboBox* function, TPanel* result, QPushButton* calculate, QObject* parent = nullptr);
  ~TOsc_Cross_View() override;

  // Init_Osc_Cross: both cursors hidden, the grids' captions and widths,
  // the functions, the result "- ", Calculate disabled.
  void Init();
  // Osc_Cross_Hide_All, with the repaints.
  void Hide_All();
  // Every control shows the cursors' state anew.
  void Refresh();

  T_Osc_Cross& Cross() { return cross_; }
  T_Osc_Cross_Grid& Grid_Controller() { return grid_controller_; }
  TOsc_Cross_Overlay* Overlay() const { return overlay_; }

  // The canvas pixel of a cursor's cross and back: the time axis and the
  // cursor's Y axis (logarithmic axes map in logarithms).
  QPointF Cursor_Pixel(int k) const;
  double Canvas_Value(int axis, double pixel) const;
  // The cursor whose line passes within a few pixels of a canvas point; 0
  // for none.
  int Cursor_At(const QPoint& canvas_pos) const;
  // A drag of cursor k to a canvas point (what the mouse does).
  void Drag_To(int k, const QPoint& canvas_pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  T_Osc_Axes_View Axes() const;
  bool Find_Snap(const T_Osc_Cursor& cursor, T_Osc_Snap& snap) const;
  // Whether the check box of cursor k's cell is ticked; no value for other cells.
  std::optional<bool> Cross_Ticked(int k, int column) const;
  void Draw_Cross_Cell(QPainter& p, const TGrid_Cell& c) const;
  void Draw_Measure_Cell(QPainter& p, const TGrid_Cell& c) const;

  QPointer<TOsc_Chart> chart_;
  T_Osc_Recorder& recorder_;
  T_Osc_Cross cross_;
  T_Osc_Cross_Grid grid_controller_;
  QPointer<TOsc_Grid> grid_;
  QPointer<TOsc_Grid> measure_;
  QPointer<QComboBox> function_;
  QPointer<TPanel> result_;
  QPointer<QPushButton> calculate_;
  QPointer<QWidget> canvas_;
  QPointer<TOsc_Cross_Overlay> overlay_;
  int dragging_ = 0;  // the cursor being dragged
};
