// The measuring cursors on the chart and on the "Crosshair" sheet.
#include "Osc_Cross_View.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Funkce_Jazyku.h"
#include "Osc_Axis_Func.h"
#include "Osc_Chart.h"
#include "Osc_Colour_Dialog.h"
#include "Osc_Control_Func.h"
#include "Osc_Func.h"
#include "Osc_Grid.h"
#include "Vcl_Controls.h"

namespace {

// How near (pixels) a press must be to a cursor's line to take it.
constexpr double Grip = 5.0;

// Cursor 2 takes the second entry of Osc_Cross_Colours; every other k, cursor 1 included, takes
// the first.
QColor Cross_Colour(int k) { return Osc_Colour(int32_t(Osc_Cross_Colours[k == 2 ? 1 : 0])); }

}  // namespace

// ---- Overlay ------------------------------------------------------------------------------

TOsc_Cross_Overlay::TOsc_Cross_Overlay(const T_Osc_Cross& cross, const TOsc_Chart& chart, QWidget* canvas)
    : QWidget(canvas), cross_(cross), chart_(chart) {
  setObjectName(QStringLiteral("Osc_Cross_Overlay"));
  // Presses reach the canvas underneath, where TOsc_Cross_View's event filter decides between a
  // cursor drag and the zoom rectangle.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without a background of its own the overlay covers only what it paints, so the curves stay
  // visible between the lines.
  setAttribute(Qt::WA_NoSystemBackground);
  // The overlay starts the size of the canvas; later resizes reach it through the view's event
  // filter and Refresh.
  setGeometry(canvas->rect());
}

QFont TOsc_Cross_Overlay::Caption_Font() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  return f;
}

bool TOsc_Cross_Overlay::Cross_Point(int k, QPointF& point) const {
  const T_Osc_Cursor& c = cross_.Cursor(k);
  if (!c.Visible) return false;
  // X maps through the time axis and Y through the cursor's own Y axis, so a cursor on an extra
  // axis lines up with that axis's scale.
  point = QPointF(chart_.Canvas_Pixel(0, c.X), chart_.Canvas_Pixel(c.Y_Axis, c.Y));
  // A non-finite pixel means the value cannot be placed on the canvas, and the cross is then not
  // drawn at all.
  return std::isfinite(point.x()) && std::isfinite(point.y());
}

QRect TOsc_Cross_Overlay::Caption_Rect(int k) const {
  const T_Osc_Cursor& c = cross_.Cursor(k);
  QPointF point;
  if (!Cross_Point(k, point) || !c.Caption_Visible || c.Caption.isEmpty()) return QRect();
  const QFontMetrics fm(Caption_Font());
  // Caption lines are separated by carriage returns; the box is the widest line plus 6 wide and
  // one font height per line plus 4 high.
  const QStringList lines = c.Caption.split(QChar(0x000D));
  int w = 0;
  for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
  const QSize size(w + 6, fm.height() * int(lines.size()) + 4);
  const int x = int(std::lround(point.x()));
  const int y = int(std::lround(point.y()));
  // At the top right of the cross; below it where the top would be cut,
  // left of it where the right would be, and never outside the canvas.
  QRect box(QPoint(x + 3, y - 3 - size.height()), size);
  // Example: cross at y = 20 with a 32-pixel box gives top 20 - 3 - 32 = -15, so the box moves
  // below the cross to top 23.
  if (box.top() < 0) box.moveTop(y + 3);
  if (box.right() >= width()) box.moveRight(x - 3);
  // The clamps keep the box on the canvas; when the box is wider or taller than the canvas it
  // sticks to the left or top edge.
  box.moveLeft(std::clamp(box.left(), 0, std::max(0, width() - box.width())));
  box.moveTop(std::clamp(box.top(), 0, std::max(0, height() - box.height())));
  return box;
}

void TOsc_Cross_Overlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont f = Caption_Font();
  p.setFont(f);
  const QFontMetrics fm(f);
  // Each cursor draws its own two lines and caption, so cursor 2 paints over cursor 1 where they
  // cross.
  for (int k = 1; k <= 2; ++k) {
    QPointF point;
    if (!Cross_Point(k, point)) continue;
    const QColor colour = Cross_Colour(k);
    p.setPen(QPen(colour, 1, Qt::DotLine));
    // The vertical line marks the time and the horizontal line the value, each running across the
    // whole canvas.
    p.drawLine(QPointF(point.x(), 0), QPointF(point.x(), height()));
    p.drawLine(QPointF(0, point.y()), QPointF(width(), point.y()));
    const QRect box = Caption_Rect(k);
    if (box.isNull()) continue;
    p.fillRect(box, Qt::white);
    p.setPen(colour);
    // The same split as in Caption_Rect, so the lines drawn fill exactly the box that was
    // measured.
    const QStringList lines = cross_.Cursor(k).Caption.split(QChar(0x000D));
    for (int i = 0; i < lines.size(); ++i)
      p.drawText(box.left() + 3, box.top() + 2 + fm.ascent() + i * fm.height(), lines[i]);
  }
}

// ---- View ---------------------------------------------------------------------------------

TOsc_Cross_View::TOsc_Cross_View(TOsc_Chart* chart, T_Osc_Recorder& recorder, TOsc_Grid* grid, TOsc_Grid* measure,
                                 QComboBox* function, TPanel* result, QPushButton* calculate, QObject* parent)
    : QObject(parent),
      chart_(chart),
      recorder_(recorder),
      cross_(recorder.Series(), recorder.Channels()),
      grid_controller_(cross_),
      grid_(grid),
      measure_(measure),
      function_(function),
      result_(result),
      calculate_(calculate) {
  // cross_ reads the chart's ranges and finds snap points only through these callbacks; both also
  // cope with a missing chart.
  cross_.Axes = [this] { return Axes(); };
  cross_.Snap_Finder = [this](const T_Osc_Cursor& c, T_Osc_Snap& s) { return Find_Snap(c, s); };
  if (chart_) {
    // The canvas is kept apart from the chart so the destructor can still remove the filter from
    // it.
    QWidget* canvas = canvas_ = chart_->Canvas();
    overlay_ = new TOsc_Cross_Overlay(cross_, *chart_, canvas);
    // Installed after the chart's zoom picker: the cursors see the mouse first.
    canvas->installEventFilter(this);
  }
  if (grid_) {
    TOsc_Grid* g = grid_;
    // The cursor grid always has two rows, one for each cursor.
    g->Model()->Row_Count = [] { return 2; };
    g->Model()->Cell_Text = [this](int row, int column) { return cross_.Cell(row, column); };
    g->Model()->Cell_Ticked = [this](int row, int column) { return Cross_Ticked(row, column); };
    g->Select_Cell = [this](int row, int column) {
      const TOsc_Grid_Action a = grid_controller_.Select_Cell(row, column);
      if (a == TOsc_Grid_Action::Repaint) Refresh();
      return a;
    };
    g->Commit_Combo = [this](int index, const QString&) {
      grid_controller_.Commit_Combo(index);
      Refresh();
    };
    g->Editor_Closed = [this] { grid_controller_.Editor_Closed(); };
    g->Combo_Items = [this] {
      QStringList items;
      for (int k = 1; k <= 4; ++k) items << cross_.Axis_Name(k);
      return items;
    };
    g->Draw_Cell = [this](QPainter& p, const TGrid_Cell& c) { Draw_Cross_Cell(p, c); };
  }
  if (measure_) {
    measure_->Model()->Row_Count = [] { return 2; };
    measure_->Model()->Cell_Text = [this](int row, int column) {
      // Column 0 holds the row's caption and the other column the difference, so row 1 reads
      // Delta(0).
      if (column == 0) return Lang_Text(8, row == 1 ? 36 : 37);
      return cross_.Delta(row - 1);
    };
    measure_->Draw_Cell = [this](QPainter& p, const TGrid_Cell& c) { Draw_Measure_Cell(p, c); };
    // The difference grid only displays values and takes no input.
    measure_->setEnabled(false);
  }
  if (function_)
    connect(function_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { cross_.Set_Function(index); });
  if (calculate_)
    connect(calculate_, &QPushButton::clicked, this, [this] {
      cross_.Calculate();
      Refresh();
    });
}

TOsc_Cross_View::~TOsc_Cross_View() {
  // canvas_ is a QPointer, so when the canvas is already gone this test is false and nothing is
  // touched.
  if (canvas_) canvas_->removeEventFilter(this);
  // The overlay holds a reference to cross_, a member that is destroyed after this body, so the
  // overlay must go first; if the canvas already deleted it, the QPointer is null and this delete
  // does nothing.
  delete overlay_;  // it reads the cursors
}

void TOsc_Cross_View::Init() {
  cross_.Init();
  if (grid_) {
    QStringList captions;
    std::vector<int> widths;
    for (const T_Osc_Column& c : Osc_Cross_Columns) {
      captions << Lang_Text(c.Text_Group, c.Text_Item);
      widths.push_back(c.Width);
    }
    grid_->Set_Captions(captions);
    grid_->Set_Widths(widths);
    grid_->Reload();
  }
  if (measure_) {
    measure_->Set_Widths({Osc_Cross_Measure_Widths[0], Osc_Cross_Measure_Widths[1]});
    measure_->Reload();
  }
  if (function_) {
    // Signals are blocked so that clearing and refilling the list does not call Set_Function
    // through the connection made in the constructor.
    function_->blockSignals(true);
    function_->clear();
    for (int i = 30; i <= 33; ++i) function_->addItem(Lang_Text(8, i));
    function_->setCurrentIndex(0);
    function_->blockSignals(false);
  }
  if (result_) {
    QPalette pal = result_->palette();
    pal.setColor(QPalette::Window, Osc_Colour(int32_t(Osc_Measure_Panel_Colour)));
    result_->setPalette(pal);
    result_->setAutoFillBackground(true);
    result_->Set_Caption_Alignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (calculate_) calculate_->setText(Lang_Text(8, 39));
  Refresh();
}

void TOsc_Cross_View::Hide_All() {
  cross_.Hide_All();
  Refresh();
}

void TOsc_Cross_View::Refresh() {
  if (overlay_) {
    // The geometry is set anew in case the canvas changed size, and raise keeps the overlay above
    // any other child of the canvas.
    overlay_->setGeometry(overlay_->parentWidget()->rect());
    overlay_->raise();
    overlay_->update();
  }
  if (grid_) grid_->viewport()->update();
  if (measure_) measure_->viewport()->update();
  if (result_) result_->Set_Caption(cross_.Result());
  if (calculate_) calculate_->setEnabled(cross_.Calculate_Enabled());
}

// ---- The chart's axes -------------------------------------------------------------------

T_Osc_Axes_View TOsc_Cross_View::Axes() const {
  T_Osc_Axes_View v;
  if (!chart_) {
    // Without a chart every axis ends at 1, and only the time axis and axis 1 count as shown.
    v.To.fill(1.0);
    v.Shown[0] = v.Shown[1] = true;
    return v;
  }
  for (int k = 0; k <= 4; ++k) {
    const TOsc_Axis_Range r = chart_->Axis_Range(k);
    v.From[size_t(k)] = r.From;
    v.To[size_t(k)] = r.To;
    // The time axis always counts as shown; a Y axis counts only when the chart shows it.
    v.Shown[size_t(k)] = k == 0 || chart_->Axis_Shown(k);
  }
  return v;
}

QPointF TOsc_Cross_View::Cursor_Pixel(int k) const {
  const T_Osc_Cursor& c = cross_.Cursor(k);
  if (!chart_) return {};
  return QPointF(chart_->Canvas_Pixel(0, c.X), chart_->Canvas_Pixel(c.Y_Axis, c.Y));
}

double TOsc_Cross_View::Canvas_Value(int axis, double pixel) const {
  if (!chart_) return 0.0;
  const TOsc_Axis_Range r = chart_->Axis_Range(axis);
  const double p1 = chart_->Canvas_Pixel(axis, r.From);
  const double p2 = chart_->Canvas_Pixel(axis, r.To);
  // The negated test also catches a NaN distance: an axis whose ends map to the same pixel, or to
  // no pixel, gives its From value.
  if (!(std::abs(p2 - p1) > 0)) return r.From;
  const double t = (pixel - p1) / (p2 - p1);
  // Only Y axes look at their scaling, so the time axis is always linear; a logarithmic axis with
  // an end at or below zero falls back to linear.
  const bool log = axis >= 1 && recorder_.Axes().Axis(axis).Scaling != TOsc_Scaling::Linear;
  if (log && r.From > 0 && r.To > 0)
    return std::exp(std::log(r.From) + t * (std::log(r.To) - std::log(r.From)));
  return r.From + t * (r.To - r.From);
}

bool TOsc_Cross_View::Find_Snap(const T_Osc_Cursor& c, T_Osc_Snap& snap) const {
  if (!chart_) return false;
  std::vector<T_Osc_Snap_Curve> curves;
  for (int i = 0; i < chart_->Curve_Count(); ++i)
    if (chart_->Curve_Visible(i)) curves.push_back({i + 1, chart_->Curve_Y_Axis(i)});
  const QPointF at(chart_->Canvas_Pixel(0, c.X), chart_->Canvas_Pixel(c.Y_Axis, c.Y));
  const TOsc_Chart* chart = chart_;
  // The cursor's cross and the mapping from axis, time and value to canvas pixels let
  // Osc_Snap_Nearest measure distances in screen pixels rather than in data units.
  return Osc_Snap_Nearest(recorder_.Series(), curves, c.X, at,
                          [chart](int axis, double x, double y) {
                            return QPointF(chart->Canvas_Pixel(0, x), chart->Canvas_Pixel(axis, y));
                          },
                          snap);
}

// ---- Dragging ---------------------------------------------------------------------------------

int TOsc_Cross_View::Cursor_At(const QPoint& pos) const {
  // The cursor with a line nearest the point; of two equally near, the one
  // whose cross is nearer.
  int best = 0;
  // best_line starts at Grip, so a first cursor within Grip pixels is always taken through the
  // best == 0 test.
  double best_line = Grip, best_cross = 0.0;
  for (int k = 1; k <= 2; ++k) {
    if (!cross_.Cursor(k).Visible) continue;
    const QPointF c = Cursor_Pixel(k);
    const double dx = std::abs(c.x() - pos.x()), dy = std::abs(c.y() - pos.y());
    // The distance to a cursor's lines is the smaller of the horizontal and vertical gaps; the
    // distance to its cross is the straight-line distance.
    const double line = std::min(dx, dy), cross = std::hypot(dx, dy);
    // A non-finite distance (a cross that cannot be placed) and any line farther than Grip pixels
    // never grab.
    if (!std::isfinite(line) || line > Grip) continue;
    // Lines within half a pixel of each other count as equally near: with best at 2.0, a line at
    // 2.3 wins only by a nearer cross, a line at 1.4 wins outright, and one at 2.6 loses.
    if (best == 0 || line < best_line - 0.5 || (line <= best_line + 0.5 && cross < best_cross)) {
      best = k;
      best_line = line;
      best_cross = cross;
    }
  }
  return best;
}

void TOsc_Cross_View::Drag_To(int k, const QPoint& pos) {
  const int axis = cross_.Cursor(k).Y_Axis;
  // Both pixels turn back into values, the y through the dragged cursor's own Y axis; cross_.Drag
  // may then move the cursor further, for example when it snaps.
  cross_.Drag(k, Canvas_Value(0, pos.x()), Canvas_Value(axis, pos.y()));
  Refresh();
}

bool TOsc_Cross_View::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the canvas kept here: the chart may be part-destroyed
  // while its canvas still sends events.
  if (!canvas_ || watched != canvas_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Resize:
      // The overlay follows the canvas size, so the cursor lines keep reaching the canvas edges.
      if (overlay_) overlay_->setGeometry(canvas_->rect());
      return false;
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() != Qt::LeftButton) return false;
      // Other buttons and presses away from every cursor line leave dragging_ at 0 and go on to
      // the zoom picker.
      dragging_ = Cursor_At(m->pos());
      return dragging_ != 0;  // taken ahead of the zoom rectangle
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (dragging_ == 0) {
        // While no drag is running, moving the mouse only changes the pointer: a move shape over a
        // cursor line, a cross elsewhere.
        canvas_->setCursor(Cursor_At(m->pos()) ? Qt::SizeAllCursor : Qt::CrossCursor);
        return false;
      }
      Drag_To(dragging_, m->pos());
      return true;
    }
    case QEvent::MouseButtonRelease:
      // A release is taken only when it ends a cursor drag, so a release that ends a zoom
      // rectangle still reaches the picker.
      if (dragging_ == 0 || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      dragging_ = 0;
      return true;
    default:
      return false;
  }
}

// ---- Drawing the grids ----------------------------------------------------------------------

std::optional<bool> TOsc_Cross_View::Cross_Ticked(int k, int column) const {
  // Only rows 1 and 2 are cursors; any other row has no check boxes.
  if (k < 1 || k > 2) return std::nullopt;
  const T_Osc_Cursor& cur = cross_.Cursor(k);
  if (column == Osc_Cross_Col::Visible) return cur.Visible;
  if (column == Osc_Cross_Col::Caption) return cur.Caption_Visible;
  if (column == Osc_Cross_Col::Snap) return cur.Snap;
  return std::nullopt;
}

void TOsc_Cross_View::Draw_Cross_Cell(QPainter& p, const TGrid_Cell& c) const {
  // Grid rows count from 0 while cursors are numbered 1 and 2.
  const int k = c.row + 1;
  const T_Osc_Cursor& cur = cross_.Cursor(k);
  TCell_Painter painter = TCell_Painter::White_Left;
  QString text = c.text;
  switch (c.col) {
    case Osc_Cross_Col::No:
      painter = TCell_Painter::Light_Gradient_Left;
      break;
    case Osc_Cross_Col::Y_Axis:
      // The Y axis cell turns grey while the cursor snaps.
      painter = cur.Snap ? TCell_Painter::Grey_Left : TCell_Painter::White_Left;
      break;
    case Osc_Cross_Col::Curve:
      painter = TCell_Painter::Blue_Left;
      break;
    case Osc_Cross_Col::Time:
    case Osc_Cross_Col::Value:
      painter = TCell_Painter::Blue_Right;
      break;
    default:
      // Any column not named above shows no text; the check box drawn below is its only content.
      text.clear();
      break;
  }
  Draw_Cell(p, painter, c.rect, text, c.font);
  // A check box appears only in the Visible, Caption and Snap columns, the ones Cross_Ticked
  // answers for.
  if (const std::optional<bool> ticked = Cross_Ticked(k, c.col)) Draw_Cell_CheckBox(p, c.rect, *ticked);
  // The No column never shows the focus frame, even when it is selected.
  if (c.col != Osc_Cross_Col::No && c.selected) Draw_Cell_Focus_Frame(p, c.rect);
}

void TOsc_Cross_View::Draw_Measure_Cell(QPainter& p, const TGrid_Cell& c) const {
  TCell_Painter painter = TCell_Painter::Light_Gradient_Left;
  if (c.col == 1)
    painter = c.row == 1 && cross_.Delta_Across_Axes() ? TCell_Painter::Red_Right : TCell_Painter::Blue_Right;
  Draw_Cell(p, painter, c.rect, c.text, c.font);
  if (c.row == 1 && c.col == 1 && c.selected) Draw_Cell_Focus_Frame(p, c.rect);
}
