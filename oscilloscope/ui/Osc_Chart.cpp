// The oscilloscope's chart with four Y axes.
#include "Osc_Chart.h"

#include <QHBoxLayout>
#include <QMargins>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <qwt_interval.h>
#include <qwt_painter.h>
#include <qwt_picker.h>
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_transform.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_series_data.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include "Osc_Axis_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Decimation.h"
#include "Osc_Func.h"
#include "Textove_Funkce.h"

namespace {

// A GUI colour (0x00BBGGRR) as an opaque colour.
QColor Gui_Colour(int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

int Plot_Axis(int k) {
  switch (k) {
    case 0:
      return QwtPlot::xBottom;
    case 2:
    case 4:
      return QwtPlot::yRight;
    default:
      return QwtPlot::yLeft;
  }
}

// Decimal text with "." whatever the locale; an exponent outside
// 1e-6 .. 1e6 in magnitude. In exponent form a power of ten is "10" with its
// exponent raised.
class TOsc_Scale_Draw : public QwtScaleDraw {
 public:
  explicit TOsc_Scale_Draw(bool exponent_form) : exponent_form_(exponent_form) {}
  QwtText label(double v) const override {
    if (exponent_form_ && v > 0) {
      const double e = std::log10(v);
      if (std::abs(e - std::round(e)) < 1e-9) {
        QwtText t(QStringLiteral("10<sup>%1</sup>").arg(int(std::round(e))), QwtText::RichText);
        return t;
      }
    }
    return QwtText(Number_Text(v));
  }
  static QString Number_Text(double v) {
    const double a = std::abs(v);
    if (a < 1e-12 * 1e-3) return QStringLiteral("0");
    if (a < Osc_Exponent_Low || a >= Osc_Exponent_High) {
      QString s = QString::number(v, 'E', 6);
      const int e = int(s.indexOf(QLatin1Char('E')));
      QString m = s.left(e);
      while (m.endsWith(QLatin1Char('0'))) m.chop(1);
      if (m.endsWith(QLatin1Char('.'))) m.chop(1);
      return m + s.mid(e);
    }
    QString s = QString::number(v, 'f', 9);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
  }

 private:
  bool exponent_form_;
};

// The points of one series entry: the time vector paired index by index
// with the entry's values.
class TOsc_Series_Data : public QwtSeriesData<QPointF> {
 public:
  TOsc_Series_Data(const T_Osc_Series_Table& table, int entry) : table_(table), entry_(entry) {}
  size_t size() const override {
    if (entry_ > table_.Count()) return 0;
    return std::min(table_.Entry(0).Vector.size(), table_.Entry(entry_).Vector.size());
  }
  QPointF sample(size_t i) const override {
    return QPointF(table_.Entry(0).Vector[i], table_.Entry(entry_).Vector[i]);
  }
  QRectF boundingRect() const override { return qwtBoundingRect(*this); }

 private:
  const T_Osc_Series_Table& table_;
  int entry_;
};

QwtInterval Normalised(double a, double b) { return a <= b ? QwtInterval(a, b) : QwtInterval(b, a); }

}  // namespace


class TOsc_Curve;
class TOsc_Plot;

struct TOsc_Chart::Impl {
  struct TAxis_Scale {
    int scaling = -1;  // TOsc_Scaling of the engine in use
    bool reversed = false;
    QwtScaleEngine* engine = nullptr;  // owned by the plot (axes 1, 2) or by extra_engine (3, 4)
  };

  explicit Impl(TOsc_Chart& owner) : chart(owner) {}

  const T_Osc_Y_Axis& Axis_Settings(int k) const {
    static const T_Osc_Y_Axis fallback;
    return axes ? axes->Axis(k) : fallback;
  }
  QwtScaleEngine* Engine(int k);
  void Update_Scales();
  void Set_Y_Scale(int k, double lo, double hi);
  QwtInterval Data_Range(int k) const;
  QwtInterval Time_Range() const;
  QwtScaleMap Y_Map(int k) const;
  // The canvas map of the plot's shown Y axis, which the extra axes follow.
  QwtScaleMap Reference_Map() const;

  TOsc_Chart& chart;
  TOsc_Plot* plot = nullptr;
  QwtScaleWidget* extra[2] = {nullptr, nullptr};
  std::unique_ptr<QwtScaleEngine> extra_engine[2];
  std::array<TAxis_Scale, 5> scales;
  QwtPlotGrid* grid = nullptr;
  QwtPicker* picker = nullptr;
  std::vector<TOsc_Curve*> curves;
  const T_Osc_Series_Table* series = nullptr;
  const T_Osc_Channel_List* channels = nullptr;
  const T_Osc_Axis_List* axes = nullptr;
  bool decimate = true;
  // The pixel columns of the time vector's points, shared by the curves of
  // one drawing of the canvas (all map time through the same x map) and
  // forgotten before the next: column k is x[k] and holds the points
  // start[k] .. start[k + 1] - 1.
  struct TTime_Columns {
    bool valid = false;
    const double* data = nullptr;
    size_t size = 0;
    int from = 0, to = 0;
    double p1 = 0, p2 = 0, s1 = 0, s2 = 0;
    QRect clip;
    T_Osc_Time_Columns columns;
  };
  mutable TTime_Columns time_columns;
  const T_Osc_Time_Columns& Time_Columns(const std::vector<double>& t, const QwtScaleMap& x_map, const QRect& clip, int from,
                                    int to) const;
  // Zoom history: entry 0 stands for the whole record (automatic); every
  // entry holds the five intervals.
  std::vector<std::array<QwtInterval, 5>> zoom;
  int zoom_index = 0;
};

// ---- The curve -----------------------------------------------------------------------

// A curve of one series entry on Y axis 1..4.
class TOsc_Curve : public QwtPlotCurve {
 public:
  TOsc_Curve(const TOsc_Chart::Impl& chart, const T_Osc_Series_Table& table, int entry)
      : chart_(chart), table_(table), entry_(entry) {
    setData(new TOsc_Series_Data(table, entry));
    setItemAttribute(QwtPlotItem::AutoScale, false);
    setItemAttribute(QwtPlotItem::Legend, false);
  }
  int Entry() const { return entry_; }
  // Set while one run of a logarithmic curve is drawn.
  mutable bool in_run_ = false;
  int Y_Axis() const { return y_axis_; }
  void Set_Y_Axis(int k) {
    y_axis_ = (k >= 1 && k <= 4) ? k : 1;
    setYAxis(Plot_Axis(y_axis_));
  }
  void Set_Decimation(bool on) { decimate_ = on; }
  // Points drawn: the shorter of the time and the value vector.
  size_t Point_Count() const { return dataSize(); }
  // The value range of the points (invalid without points); positive
  // values only for a logarithmic axis.
  QwtInterval Value_Range(bool positive_only) const;

  void drawSeries(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map, const QRectF& canvas_rect,
                  int from, int to) const override {
    // The raster engine writes the pixels of a thin line straight into the
    // image only under a rectangular clip; without one it hands every pixel
    // on as a span of its own, about twenty times slower. The canvas clips
    // to its contents; a painter without any clip gets the same here.
    const bool clip = !painter->hasClipping();
    if (clip) {
      painter->save();
      painter->setClipRect(canvas_rect.toAlignedRect());
    }
    if (y_axis_ >= 3)
      QwtPlotCurve::drawSeries(painter, x_map, chart_.Y_Map(y_axis_), canvas_rect, from, to);
    else
      QwtPlotCurve::drawSeries(painter, x_map, y_map, canvas_rect, from, to);
    if (clip) painter->restore();
  }

 protected:
  void drawLines(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map, const QRectF& canvas_rect,
                 int from, int to) const override;

 private:
  // Rows top..bottom of consecutive columns, filled from column start on.
  struct TPiece {
    int top, bottom, start;
  };
  // Working storage of the decimated drawing, kept from one replot to the
  // next.
  struct TScratch {
    std::vector<T_Osc_Pixel_Column> columns;
    std::vector<TPiece> pieces;
    std::vector<QRect> fills;
  };
  // The columns of points [from, to), all inside clip horizontally.
  void Columns(const std::vector<double>& t, const std::vector<double>& v, const QwtScaleMap& x_map,
               const QwtScaleMap& y_map, const QRect& clip, int from, int to) const;
  // The painter draws a one-pixel solid line pixel for pixel (a raster
  // device, no antialiasing, no scaling).
  static bool Draws_Single_Pixels(const QPainter& painter);
  void Draw_Column_Runs(QPainter& painter, const QRect& clip, const QPointF* before, const QPointF* after) const;
  void Draw_Column_Polyline(QPainter& painter, const QPointF* before, const QPointF* after) const;

  const TOsc_Chart::Impl& chart_;
  const T_Osc_Series_Table& table_;
  int entry_;
  int y_axis_ = 1;
  bool decimate_ = true;
  mutable TScratch scratch_;
};

QwtInterval TOsc_Curve::Value_Range(bool positive_only) const {
  const size_t n = Point_Count();
  if (n == 0) return QwtInterval();
  const std::vector<double>& v = table_.Entry(entry_).Vector;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (size_t i = 0; i < n; ++i) {
    const double y = v[i];
    if (!std::isfinite(y) || (positive_only && y <= 0)) continue;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  return lo <= hi ? QwtInterval(lo, hi) : QwtInterval();
}

namespace {

// The pixel map of a scale map: a linear map's arithmetic is done without
// the call through the map for every point.
T_Osc_Pixel_Map Pixel_Map(const QwtScaleMap& map) {
  if (map.transformation() == nullptr) return T_Osc_Pixel_Map::Linear(map.p1(), map.p2(), map.s1(), map.s2());
  T_Osc_Pixel_Map m;
  m.Transform = [map](double s) { return map.transform(s); };
  return m;
}

}  // namespace

void TOsc_Curve::drawLines(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                           const QRectF& canvas_rect, int from, int to) const {
  // A logarithmic axis has no place for values at or below 0: the curve is
  // drawn in runs of positive values, with a gap where such values lie.
  if (!in_run_ && dynamic_cast<const QwtLogTransform*>(y_map.transformation())) {
    in_run_ = true;
    int run = -1;
    for (int i = from; i <= to + 1; ++i) {
      const bool placed = i <= to && sample(size_t(i)).y() > 0.0;
      if (placed && run < 0) run = i;
      if (!placed && run >= 0) {
        drawLines(painter, x_map, y_map, canvas_rect, run, i - 1);
        run = -1;
      }
    }
    in_run_ = false;
    return;
  }
  if (!decimate_ || entry_ > table_.Count() || x_map.p1() > x_map.p2()) {
    QwtPlotCurve::drawLines(painter, x_map, y_map, canvas_rect, from, to);
    return;
  }
  const std::vector<double>& t = table_.Entry(0).Vector;
  const std::vector<double>& v = table_.Entry(entry_).Vector;
  // The points inside the canvas, with one more on either side (the time
  // rises with the index).
  const QwtInterval shown = Normalised(x_map.invTransform(canvas_rect.left()), x_map.invTransform(canvas_rect.right()));
  const auto t_from = t.begin() + from, t_to = t.begin() + to + 1;
  int i0 = int(std::lower_bound(t_from, t_to, shown.minValue()) - t.begin()) - 1;
  int i1 = int(std::upper_bound(t_from, t_to, shown.maxValue()) - t.begin());
  i0 = std::max(i0, from);
  i1 = std::min(i1, to);
  if (i1 < i0) return;
  // Fewer than two points per pixel column: every point, as Qwt draws it.
  if (i1 - i0 + 1 < 2 * std::max(1.0, canvas_rect.width())) {
    QwtPlotCurve::drawLines(painter, x_map, y_map, canvas_rect, i0, i1);
    return;
  }

  // A point left or right of the canvas (pixels rounded as Qwt's own
  // drawing rounds them on a raster device) is joined to the nearest column
  // by a line.
  const QRect clip = canvas_rect.toAlignedRect().adjusted(-1, -1, 1, 1);
  const T_Osc_Pixel_Map to_x = Pixel_Map(x_map), to_y = Pixel_Map(y_map);
  auto point = [&](int i) {
    return QPointF(std::floor(to_x(t[size_t(i)]) + 0.5), std::floor(to_y(v[size_t(i)]) + 0.5));
  };
  auto finite = [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
  QPointF before, after;
  bool has_before = false, has_after = false;
  for (; i0 <= i1 && !(to_x(t[size_t(i0)]) + 0.5 >= clip.left()); ++i0)
    if (finite(point(i0))) {
      before = point(i0);
      has_before = true;
    }
  int right = i1 + 1;  // the first point right of the canvas
  while (right > i0 && !(to_x(t[size_t(right - 1)]) + 0.5 < clip.right() + 1)) --right;
  for (int i = right; i <= i1 && !has_after; ++i)
    if (finite(point(i))) {
      after = point(i);
      has_after = true;
    }

  Columns(t, v, x_map, y_map, clip, i0, right);
  if (scratch_.columns.empty()) {
    if (has_before && has_after) QwtPainter::drawLine(painter, before, after);
    return;
  }
  if (Draws_Single_Pixels(*painter))
    Draw_Column_Runs(*painter, clip, has_before ? &before : nullptr, has_after ? &after : nullptr);
  else
    Draw_Column_Polyline(*painter, has_before ? &before : nullptr, has_after ? &after : nullptr);
}

const T_Osc_Time_Columns& TOsc_Chart::Impl::Time_Columns(const std::vector<double>& t, const QwtScaleMap& x_map,
                                                          const QRect& clip, int from, int to) const {
  TTime_Columns& c = time_columns;
  if (c.valid && c.data == t.data() && c.size == t.size() && c.from == from && c.to == to && c.p1 == x_map.p1() &&
      c.p2 == x_map.p2() && c.s1 == x_map.s1() && c.s2 == x_map.s2() && c.clip == clip)
    return c.columns;
  c.valid = true;
  c.data = t.data();
  c.size = t.size();
  c.from = from;
  c.to = to;
  c.p1 = x_map.p1();
  c.p2 = x_map.p2();
  c.s1 = x_map.s1();
  c.s2 = x_map.s2();
  c.clip = clip;
  Osc_Time_Columns(t.data(), from, to, Pixel_Map(x_map), clip.right(), c.columns);
  return c.columns;
}

void TOsc_Curve::Columns(const std::vector<double>& t, const std::vector<double>& v, const QwtScaleMap& x_map,
                         const QwtScaleMap& y_map, const QRect& clip, int from, int to) const {
  Osc_Value_Columns(v.data(), chart_.Time_Columns(t, x_map, clip, from, to), Pixel_Map(y_map), clip.top(),
                    clip.bottom(), scratch_.columns);
}

bool TOsc_Curve::Draws_Single_Pixels(const QPainter& painter) {
  const QPen& pen = painter.pen();
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster && !painter.testRenderHint(QPainter::Antialiasing) &&
         painter.transform().type() <= QTransform::TxTranslate && pen.style() == Qt::SolidLine &&
         pen.brush().style() == Qt::SolidPattern && pen.isCosmetic() && pen.widthF() <= 1.0;
}

// A one-pixel line through every point of a column covers one run of
// pixels in it. The runs are filled as rectangles, each as wide as the
// neighbouring columns that share its rows: the raster engine fills a
// rectangle row by row, so every row of pixels that touch side by side
// costs one fill, not one per pixel.
void TOsc_Curve::Draw_Column_Runs(QPainter& painter, const QRect& clip, const QPointF* before,
                                  const QPointF* after) const {
  const std::vector<T_Osc_Pixel_Column>& columns = scratch_.columns;
  const T_Osc_Pixel_Column* const column = columns.data();
  const int count_columns = int(columns.size());
  QVector<QLineF> joins;
  if (before) joins << QLineF(*before, QPointF(column[0].x, column[0].first));
  // The open pieces lie in piece[head, tail), top to bottom, and together
  // cover the run of the column before; each column adds at most one piece
  // above and one below.
  const int room = clip.height() + 4;
  scratch_.pieces.resize(std::max(scratch_.pieces.size(), size_t(3 * room)));
  TPiece* const piece = scratch_.pieces.data();
  const int pieces_end = int(scratch_.pieces.size());
  int head = room, tail = room;
  // Every column closes at most two pieces by trimming them and opens at
  // most two, which are closed once; a trimmed part is written before it
  // is known to be wanted, hence the spare two.
  scratch_.fills.resize(std::max(scratch_.fills.size(), 6 * columns.size() + 2));
  QRect* const fill = scratch_.fills.data();
  int count = 0;
  const int clip_top = clip.top(), clip_bottom = clip.bottom();
  int previous_x = std::numeric_limits<int>::min();
  for (int k = 0; k < count_columns; ++k) {
    const T_Osc_Pixel_Column& c = column[k];
    const int end = c.x - 1;  // where the pieces this column does not continue end
    int lo = c.lo, hi = c.hi;
    if (k + 1 < count_columns) {
      // A steep join to the next column lies in this one, up to the pixel
      // before the next point (a join of one pixel or less adds nothing).
      const T_Osc_Pixel_Column& n = column[k + 1];
      if (n.x == c.x + 1) {
        hi = std::max(hi, n.first - 1);
        lo = std::min(lo, n.first + 1);
      } else {
        joins << QLineF(c.x, c.last, n.x, n.first);
      }
    }
    const int top = std::max(lo, clip_top), bottom = std::min(hi, clip_bottom);
    if (previous_x != end) {
      for (; head < tail; ++head) fill[count++].setCoords(piece[head].start, piece[head].top, end, piece[head].bottom);
    }
    previous_x = c.x;
    // Close what this column does not continue.
    for (; head < tail && piece[head].bottom < top; ++head)
      fill[count++].setCoords(piece[head].start, piece[head].top, end, piece[head].bottom);
    for (; head < tail && piece[tail - 1].top > bottom; --tail)
      fill[count++].setCoords(piece[tail - 1].start, piece[tail - 1].top, end, piece[tail - 1].bottom);
    if (top > bottom) continue;
    if (head == tail) {
      head = tail = room;
      piece[tail++] = TPiece{top, bottom, c.x};
      continue;
    }
    // Trim the outer pieces to this column's run.
    TPiece& upper = piece[head];
    fill[count].setCoords(upper.start, upper.top, end, top - 1);
    count += upper.top < top ? 1 : 0;
    upper.top = std::max(upper.top, top);
    TPiece& lower = piece[tail - 1];
    fill[count].setCoords(lower.start, bottom + 1, end, lower.bottom);
    count += lower.bottom > bottom ? 1 : 0;
    lower.bottom = std::min(lower.bottom, bottom);
    if (head == 0 || tail == pieces_end) {  // back to the middle
      std::copy(piece + head, piece + tail, piece + room);
      tail = room + (tail - head);
      head = room;
    }
    // Open pieces for the rows this column adds above and below.
    const int upper_top = piece[head].top, lower_bottom = piece[tail - 1].bottom;
    piece[head - 1] = TPiece{top, upper_top - 1, c.x};
    head -= top < upper_top ? 1 : 0;
    piece[tail] = TPiece{lower_bottom + 1, bottom, c.x};
    tail += lower_bottom < bottom ? 1 : 0;
  }
  for (; head < tail; ++head) fill[count++].setCoords(piece[head].start, piece[head].top, previous_x, piece[head].bottom);
  if (after) joins << QLineF(QPointF(column[count_columns - 1].x, column[count_columns - 1].last), *after);
  if (!joins.isEmpty()) painter.drawLines(joins);
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  painter.setBrush(pen.color());
  painter.setPen(Qt::NoPen);
  painter.drawRects(fill, count);
  painter.setPen(pen);
  painter.setBrush(brush);
}

// Any other pen: a polyline through the first, lowest, highest and last
// point of every column.
void TOsc_Curve::Draw_Column_Polyline(QPainter& painter, const QPointF* before, const QPointF* after) const {
  const std::vector<T_Osc_Pixel_Column>& columns = scratch_.columns;
  QPolygonF line;
  line.reserve(int(4 * columns.size()) + 2);
  if (before) line << *before;
  for (const T_Osc_Pixel_Column& c : columns) {
    const double x = double(c.x);
    line << QPointF(x, c.first);
    if (c.lo != c.first || c.hi != c.first || c.last != c.first)
      line << QPointF(x, c.lo) << QPointF(x, c.hi) << QPointF(x, c.last);
  }
  if (after) line << *after;
  QwtPainter::drawPolyline(&painter, line);
}

// ---- The plot ------------------------------------------------------------------------

// The plot; after each layout the extra axes are put beside its own.
class TOsc_Plot : public QwtPlot {
 public:
  TOsc_Plot(TOsc_Chart& chart, TOsc_Chart::Impl& impl, QWidget* parent) : QwtPlot(parent), chart_(chart), impl_(impl) {}
  void updateLayout() override {
    QwtPlot::updateLayout();
    chart_.Place_Extra_Axes();
  }
  void drawCanvas(QPainter* painter) override {
    impl_.time_columns.valid = false;
    QwtPlot::drawCanvas(painter);
  }

 private:
  TOsc_Chart& chart_;
  TOsc_Chart::Impl& impl_;
};

// ---- Scales ----------------------------------------------------------------------------

QwtScaleMap TOsc_Chart::Impl::Reference_Map() const {
  return plot->canvasMap(plot->axisEnabled(QwtPlot::yLeft) ? QwtPlot::yLeft : QwtPlot::yRight);
}

QwtScaleEngine* TOsc_Chart::Impl::Engine(int k) {
  const T_Osc_Y_Axis& a = Axis_Settings(k);
  TAxis_Scale& s = scales[size_t(k)];
  const int scaling = int(a.Scaling);
  if (!s.engine || s.scaling != scaling) {
    QwtScaleEngine* e = a.Scaling == TOsc_Scaling::Linear ? static_cast<QwtScaleEngine*>(new QwtLinearScaleEngine)
                                                          : static_cast<QwtScaleEngine*>(new QwtLogScaleEngine);
    auto* draw = new TOsc_Scale_Draw(a.Scaling == TOsc_Scaling::Log_Exponent);
    if (k <= 2) {
      plot->setAxisScaleEngine(Plot_Axis(k), e);
      plot->setAxisScaleDraw(Plot_Axis(k), draw);
    } else {
      extra_engine[k - 3].reset(e);
      extra[k - 3]->setScaleDraw(draw);
    }
    s.engine = e;
    s.scaling = scaling;
  }
  s.engine->setAttribute(QwtScaleEngine::Inverted, a.Reversed);
  s.reversed = a.Reversed;
  return s.engine;
}

QwtInterval TOsc_Chart::Impl::Time_Range() const {
  size_t n = 0;
  for (const TOsc_Curve* c : curves) n = std::max(n, c->Point_Count());
  if (n == 0 || !series) return QwtInterval(0.0, 1.0);
  const double last = series->Entry(0).Vector[n - 1];
  return last > 0 ? QwtInterval(0.0, last) : QwtInterval(0.0, 1.0);
}

QwtInterval TOsc_Chart::Impl::Data_Range(int k) const {
  const T_Osc_Y_Axis& a = Axis_Settings(k);
  const bool log = a.Scaling != TOsc_Scaling::Linear;
  QwtInterval r;
  for (const TOsc_Curve* c : curves)
    if (c->isVisible() && c->Y_Axis() == k) {
      const QwtInterval v = c->Value_Range(log);
      if (v.isValid()) r = r.isValid() ? (r | v) : v;
    }
  if (!r.isValid()) return log ? QwtInterval(1.0, 10.0) : QwtInterval(a.Start, a.Stop);
  if (log) {
    const double lo = std::log10(r.minValue()), hi = std::log10(r.maxValue());
    const double ext = hi > lo ? (hi - lo) * Osc_Range_Extension : 0.5;
    return QwtInterval(std::pow(10.0, lo - ext), std::pow(10.0, hi + ext));
  }
  double span = r.width();
  if (span <= 0) span = r.minValue() != 0 ? std::abs(r.minValue()) * 2 : 2.0;
  return QwtInterval(r.minValue() - span * Osc_Range_Extension, r.maxValue() + span * Osc_Range_Extension);
}

void TOsc_Chart::Impl::Set_Y_Scale(int k, double lo, double hi) {
  QwtScaleEngine* e = Engine(k);
  double a = std::min(lo, hi), b = std::max(lo, hi);
  if (Axis_Settings(k).Scaling != TOsc_Scaling::Linear) {
    if (b <= 0) b = 10.0;
    if (a <= 0) a = b / 1e6;
  }
  if (b <= a) b = a + 1.0;
  // A reversed axis runs from its upper bound at the bottom.
  const QwtScaleDiv div = Axis_Settings(k).Reversed ? e->divideScale(b, a, 8, 5) : e->divideScale(a, b, 8, 5);
  if (k <= 2) {
    plot->setAxisScaleDiv(Plot_Axis(k), div);
  } else {
    extra[k - 3]->setScaleDiv(div);
    extra[k - 3]->setTransformation(e->transformation());
  }
}

void TOsc_Chart::Impl::Update_Scales() {
  if (zoom_index > 0) {
    const std::array<QwtInterval, 5>& z = zoom[size_t(zoom_index)];
    plot->setAxisScale(QwtPlot::xBottom, z[0].minValue(), z[0].maxValue());
    for (int k = 1; k <= 4; ++k) Set_Y_Scale(k, z[size_t(k)].minValue(), z[size_t(k)].maxValue());
    return;
  }
  const QwtInterval t = Time_Range();
  plot->setAxisScale(QwtPlot::xBottom, t.minValue(), t.maxValue());
  for (int k = 1; k <= 4; ++k) {
    const T_Osc_Y_Axis& a = Axis_Settings(k);
    const QwtInterval r = a.Auto_Range ? Data_Range(k) : QwtInterval(a.Start, a.Stop);
    Set_Y_Scale(k, r.minValue(), r.maxValue());
  }
}

QwtScaleMap TOsc_Chart::Impl::Y_Map(int k) const {
  if (k <= 2) return plot->canvasMap(Plot_Axis(k));
  QwtScaleMap m;
  const QwtScaleMap ref = Reference_Map();
  const QwtScaleEngine* e = scales[size_t(k)].engine;
  if (e) m.setTransformation(e->transformation());
  m.setPaintInterval(ref.p1(), ref.p2());
  const QwtScaleDiv& div = extra[k - 3]->scaleDraw()->scaleDiv();
  m.setScaleInterval(div.lowerBound(), div.upperBound());
  return m;
}

// ---- The chart -----------------------------------------------------------------------

TOsc_Chart::TOsc_Chart(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>(*this)) {
  setObjectName(QStringLiteral("RtGraph"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  TOsc_Plot* plot = new TOsc_Plot(*this, *d_, this);
  d_->plot = plot;
  plot->setObjectName(QStringLiteral("Osc_Plot"));
  plot->setAutoReplot(false);
  l->addWidget(plot);
  if (auto* canvas = qobject_cast<QwtPlotCanvas*>(plot->canvas())) canvas->setFrameStyle(QFrame::Box);
  plot->setCanvasBackground(Qt::white);
  plot->enableAxis(QwtPlot::yRight, true);
  const char* names[] = {"Osa_L_Ex", "Osa_R_Ex"};
  for (int i = 0; i < 2; ++i) {
    d_->extra[i] = new QwtScaleWidget(i == 0 ? QwtScaleDraw::LeftScale : QwtScaleDraw::RightScale, plot);
    d_->extra[i]->setObjectName(QString::fromLatin1(names[i]));
    d_->extra[i]->setFont(plot->axisWidget(QwtPlot::yLeft)->font());
    d_->extra[i]->setMargin(2);
  }
  plot->axisWidget(QwtPlot::yLeft)->setObjectName(QStringLiteral("Osa_L"));
  plot->axisWidget(QwtPlot::yRight)->setObjectName(QStringLiteral("Osa_R"));
  plot->axisWidget(QwtPlot::xBottom)->setObjectName(QStringLiteral("Osa_Time"));
  plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine);
  plot->setAxisScaleDraw(QwtPlot::xBottom, new TOsc_Scale_Draw(false));
  for (int k = 1; k <= 4; ++k) d_->Engine(k);

  d_->grid = new QwtPlotGrid;
  d_->grid->setPen(QColor(210, 210, 210), 0.0, Qt::DotLine);
  d_->grid->attach(plot);

  d_->picker = new QwtPicker(QwtPicker::RectRubberBand, QwtPicker::AlwaysOff, plot->canvas());
  d_->picker->setStateMachine(new QwtPickerDragRectMachine);
  d_->picker->setRubberBandPen(QPen(Qt::darkGray, 0, Qt::DashLine));
  connect(d_->picker, qOverload<const QPolygon&>(&QwtPicker::selected), this, [this](const QPolygon& p) {
    const QRect r = p.boundingRect();
    if (r.width() > 3 && r.height() > 3) Zoom_To_Canvas_Rect(r);
  });
  d_->zoom.resize(1);
  d_->Update_Scales();
}

TOsc_Chart::~TOsc_Chart() {
  for (TOsc_Curve* c : d_->curves) {
    c->detach();
    delete c;
  }
  d_->curves.clear();
}

void TOsc_Chart::Bind(const T_Osc_Series_Table& series, const T_Osc_Channel_List& channels,
                      const T_Osc_Axis_List& axes) {
  d_->series = &series;
  d_->channels = &channels;
  d_->axes = &axes;
  Rebuild_Curves();
}

void TOsc_Chart::Set_Decimation(bool on) {
  d_->decimate = on;
  for (TOsc_Curve* c : d_->curves) c->Set_Decimation(on);
}

void TOsc_Chart::Rebuild_Curves() {
  for (TOsc_Curve* c : d_->curves) {
    c->detach();
    delete c;
  }
  d_->curves.clear();
  if (d_->series)
    for (int i = 1; i <= d_->series->Count(); ++i) {
      auto* c = new TOsc_Curve(*d_, *d_->series, i);
      c->Set_Decimation(d_->decimate);
      c->attach(d_->plot);
      d_->curves.push_back(c);
    }
  Apply_Settings();
}

void TOsc_Chart::Apply_Settings() {
  static const Qt::PenStyle dashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine};
  const T_Osc_Channel_List* channels = d_->channels;
  for (TOsc_Curve* c : d_->curves) {
    const int row = d_->series ? d_->series->Entry(c->Entry()).Channel_Row : 0;
    if (!channels || !channels->Valid_Row(row)) continue;
    const T_Osc_Channel& ch = channels->Channel(row);
    c->Set_Y_Axis(channels->Row_Y_Axis(row));
    c->setTitle(QwtText(channels->Cell(row, Osc_Channel_Col::Name), QwtText::PlainText));
    // Cosmetic: the raster engine draws thin cosmetic lines on its fast path.
    QPen pen(Gui_Colour(ch.Line_Color), std::max(0, ch.Line_Width), dashes[std::clamp(ch.Line_Style, 0, 4)]);
    pen.setCosmetic(true);
    c->setPen(pen);
    c->setStyle(ch.Line_Visible ? QwtPlotCurve::Lines : QwtPlotCurve::NoCurve);
    if (ch.Point_Visible) {
      const int style = std::clamp(int(ch.Point_Symbol), 0, int(QwtSymbol::Hexagon));
      c->setSymbol(new QwtSymbol(QwtSymbol::Style(style), QBrush(Gui_Colour(ch.Point_Color)),
                                 QPen(Gui_Colour(ch.Point_Border_Color), ch.Point_Border_Width),
                                 QSize(ch.Point_Size, ch.Point_Size)));
    } else {
      c->setSymbol(nullptr);
    }
    c->setVisible(ch.Visible);
  }
  if (d_->axes) {
    for (int k = 1; k <= 4; ++k) {
      const T_Osc_Y_Axis& a = d_->axes->Axis(k);
      const QwtText title(Cut_With_Ellipsis(a.Caption, Osc_Drawn_Text_Max), QwtText::PlainText);
      if (k <= 2) {
        d_->plot->enableAxis(Plot_Axis(k), a.Visible);
        d_->plot->setAxisTitle(Plot_Axis(k), title);
      } else {
        d_->extra[k - 3]->setVisible(a.Visible);
        d_->extra[k - 3]->setTitle(title);
      }
    }
  }
  Data_Changed();
}

void TOsc_Chart::Data_Changed() {
  d_->Update_Scales();
  d_->plot->updateLayout();
  d_->plot->replot();
  for (QwtScaleWidget* w : d_->extra) w->update();
}

void TOsc_Chart::Set_Time_Caption(const QString& caption) {
  d_->plot->setAxisTitle(QwtPlot::xBottom, QwtText(caption, QwtText::PlainText));
}

void TOsc_Chart::Place_Extra_Axes() {
  if (!d_) return;  // the plot lays out while the chart is being built
  TOsc_Plot* plot = d_->plot;
  QwtScaleWidget* const* extra = d_->extra;
  if (!plot || !extra[0] || !extra[1]) return;
  // Room in the plot's margins for the extra axes that are shown.
  int widths[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    if (!extra[i]->isHidden()) widths[i] = extra[i]->sizeHint().width();
  const QMargins m = plot->contentsMargins();
  if (m.left() != widths[0] || m.right() != widths[1]) {
    plot->setContentsMargins(widths[0], 0, widths[1], 0);
    plot->QwtPlot::updateLayout();
  }
  // Backbones level with the canvas map of the plot's Y axes.
  const QwtScaleMap ref = d_->Reference_Map();
  const int top = plot->canvas()->y() + int(std::lround(std::min(ref.p1(), ref.p2())));
  const int bottom = plot->canvas()->y() + int(std::lround(std::max(ref.p1(), ref.p2())));
  const QRect cr = plot->contentsRect();
  for (int i = 0; i < 2; ++i) {
    QwtScaleWidget* w = extra[i];
    if (w->isHidden()) continue;
    int start = 0, end = 0;
    w->getBorderDistHint(start, end);
    const int d = std::max({start, end, 8});
    w->setBorderDist(d, d);
    const int x = i == 0 ? 0 : cr.right() + 1;
    w->setGeometry(x, top - d, widths[i], bottom - top + 2 * d);
  }
}

// ---- Zoom ------------------------------------------------------------------------------

void TOsc_Chart::Zoom_To_Canvas_Rect(const QRect& rect) {
  std::array<QwtInterval, 5> z;
  const QwtScaleMap xm = d_->plot->canvasMap(QwtPlot::xBottom);
  z[0] = Normalised(xm.invTransform(rect.left()), xm.invTransform(rect.right()));
  for (int k = 1; k <= 4; ++k) {
    const QwtScaleMap ym = d_->Y_Map(k);
    z[size_t(k)] = Normalised(ym.invTransform(rect.top()), ym.invTransform(rect.bottom()));
  }
  d_->zoom.resize(size_t(d_->zoom_index) + 1);
  d_->zoom.push_back(z);
  ++d_->zoom_index;
  Data_Changed();
}

void TOsc_Chart::Reset_Zoom() {
  d_->zoom.resize(1);
  d_->zoom_index = 0;
  Data_Changed();
}

void TOsc_Chart::Zoom_Back() {
  if (d_->zoom_index == 0) return;
  --d_->zoom_index;
  Data_Changed();
}

void TOsc_Chart::Zoom_Forward() {
  if (d_->zoom_index + 1 >= int(d_->zoom.size())) return;
  ++d_->zoom_index;
  Data_Changed();
}

int TOsc_Chart::Zoom_Depth() const { return d_->zoom_index; }
int TOsc_Chart::Zoom_History_Size() const { return int(d_->zoom.size()) - 1; }

// ---- Looking at it -------------------------------------------------------------------

TOsc_Axis_Range TOsc_Chart::Axis_Range(int k) const {
  QwtScaleDiv div;
  if (k >= 0 && k <= 2)
    div = d_->plot->axisScaleDiv(Plot_Axis(k));
  else if (k <= 4)
    div = d_->extra[k - 3]->scaleDraw()->scaleDiv();
  return {div.lowerBound(), div.upperBound()};
}

bool TOsc_Chart::Axis_Shown(int k) const {
  if (k >= 0 && k <= 2) return d_->plot->axisEnabled(Plot_Axis(k));
  if (k <= 4) return !d_->extra[k - 3]->isHidden();
  return false;
}

QWidget* TOsc_Chart::Axis_Widget(int k) const {
  if (k >= 0 && k <= 2) return d_->plot->axisWidget(Plot_Axis(k));
  if (k <= 4) return d_->extra[k - 3];
  return nullptr;
}

QWidget* TOsc_Chart::Canvas() const { return d_->plot->canvas(); }

QString TOsc_Chart::Axis_Title(int k) const {
  const auto* w = qobject_cast<const QwtScaleWidget*>(Axis_Widget(k));
  return w ? w->title().text() : QString();
}

double TOsc_Chart::Canvas_Pixel(int k, double value) const {
  if (k == 0) return d_->plot->canvasMap(QwtPlot::xBottom).transform(value);
  return d_->Y_Map(k).transform(value);
}

int TOsc_Chart::Curve_Count() const { return int(d_->curves.size()); }
int TOsc_Chart::Curve_Y_Axis(int i) const { return d_->curves.at(size_t(i))->Y_Axis(); }
bool TOsc_Chart::Curve_Visible(int i) const { return d_->curves.at(size_t(i))->isVisible(); }

void TOsc_Chart::Draw_Canvas(QPainter& painter) {
  // Clipped to the canvas's contents, as the canvas paints itself.
  painter.save();
  painter.setClipRect(d_->plot->canvas()->contentsRect(), Qt::IntersectClip);
  d_->plot->drawCanvas(&painter);
  painter.restore();
}

double TOsc_Chart::Axis_Tick_Y(int k, double value) const {
  const auto* w = qobject_cast<const QwtScaleWidget*>(Axis_Widget(k));
  if (!w) return 0.0;
  return w->scaleDraw()->scaleMap().transform(value) + w->mapTo(this, QPoint(0, 0)).y();
}
