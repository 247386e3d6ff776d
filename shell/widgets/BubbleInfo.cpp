/*
 * Implements the hint bubble. Free functions work out its size, placement, arrow position, outline
 * and hit rectangles and paint its picture, and Show_Info chains them in that order. It measures
 * the label, picks the screen near the cursor, places the bubble, paints it, masks the window to
 * the painted pixels and records the hit rectangles in screen coordinates. AutoHide_SGridCell then
 * starts a 100 ms timer whose ticks feed TAuto_Hide_Counter, and it installs an application-wide
 * event filter for Esc. Closing the window stops the timer and removes the filter, and the mouse
 * position always comes from the replaceable Cursor_Pos.
 */
#include "BubbleInfo.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

namespace {

constexpr int Timer_Interval = 100;  // ms
constexpr int A = Bubble_Arrow_Height;

// The screen whose area holds the point, else the nearest one.
QScreen* Screen_Near(const QPoint& p) {
  if (QScreen* s = QGuiApplication::screenAt(p)) return s;
  QScreen* best = QGuiApplication::primaryScreen();
  long long best_d = LLONG_MAX;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    const long long dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
    const long long dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
    if (dx * dx + dy * dy < best_d) {
      best_d = dx * dx + dy * dy;
      best = s;
    }
  }
  return best;
}

}  // namespace

// ---- Geometry -----------------------------------------------------------------

TScreen_Rect TScreen_Rect::Whole_Plane() { return {INT_MIN, INT_MIN, INT_MAX, INT_MAX}; }

// QRect's exclusive end becomes an inclusive bound for Contains, so the area grows by one pixel
// each way: QRect(10, 10, 5, 5) contains x and y from 10 to 15.
TScreen_Rect TScreen_Rect::From_QRect(const QRect& r) {
  return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The 16 is 8 pixels of padding on each side (see Bubble_Label_Pos). For example, a 100 x 20 label
// with a border of 2 gives 120 x 51.
QSize Bubble_Size(const QSize& label, int border_width) {
  return QSize(label.width() + 2 * border_width + 16, label.height() + 2 * border_width + 16 + A);
}

// The right-edge test uses half the width, because the bubble is centred on pos. For example,
// pos.x 1900, width 120 and work right 1920 give 1960 > 1920, so left = 1800. The monitor-left
// clamp comes after it and wins when both edges bind.
TBubble_Placement Place_Bubble(const QPoint& pos, const QSize& size, const QRect& monitor, const QRect& work_area) {
  const int work_right = work_area.x() + work_area.width();
  const int work_bottom = work_area.y() + work_area.height();
  TBubble_Placement r;
  if (pos.x() + size.width() / 2 > work_right)
    r.left = work_right - size.width();
  else
    r.left = pos.x() - size.width() / 2;
  if (r.left < monitor.x()) r.left = monitor.x();
  if (pos.y() + size.height() > work_bottom) {
    r.top = pos.y() - size.height();
    r.below = false;
  } else {
    r.top = pos.y();
    r.below = true;
  }
  r.arrow = true;
  // With no room above or below, the bubble is pinned to the top and drawn in the arrow-up-less
  // layout (below false) with its arrow collapsed.
  if (r.top < monitor.y()) {
    r.top = monitor.y();
    r.arrow = false;
    r.below = false;
  }
  return r;
}

// For example, pos_x 1900, left 1800 and width 120 give 100. A point left of the bubble gives 0,
// and a negative width limits the result to 0.
int Bubble_Arrow_X(int pos_x, int left, int width) { return std::clamp(pos_x - left, 0, std::max(width, 0)); }

// c insets the outline by half the pen width so that a thick border stays inside the image, and e
// adds one more pixel on the right and bottom for odd widths. The arrow is a right triangle with
// its vertical side at m. It points right when m lies in the left half and left otherwise, so it
// stays inside the bubble.
TBubble_Outline Bubble_Outline(const QSize& size, int m, bool below, bool arrow, int border_width) {
  const int W = size.width();
  const int H = size.height();
  const int c = border_width / 2;
  const int e = border_width % 2;
  const bool left_half = m < W / 2;
  TBubble_Outline p;
  if (below && arrow) {
    const int d = c + A;
    p[0] = {c, d};
    if (left_half) {
      p[1] = {m, d};
      p[2] = {m, c};
      p[3] = {m + A, d};
    } else {
      p[1] = {m - A, d};
      p[2] = {m, c};
      p[3] = {m, d};
    }
    p[4] = {W - c - e, d};
    p[5] = {W - c - e, H - c - e};
    p[6] = {c, H - c - e};
  } else {
    const int f = H - c - e;
    p[0] = {c, c};
    p[1] = {W - c - e, c};
    p[2] = {W - c - e, f - A};
    if (left_half) {
      p[3] = {m + A, f - A};
      p[4] = {m, f};
      p[5] = {m, f - A};
    } else {
      p[3] = {m, f - A};
      p[4] = {m, f};
      p[5] = {m - A, f - A};
    }
    p[6] = {c, f - A};
    // Without an arrow, P4 and P5 collapse onto P3, so the polyline keeps 8 points but draws no
    // triangle.
    if (!arrow) p[4] = p[5] = p[3];
  }
  p[7] = p[0];
  return p;
}

// In both layouts the arrow rectangle spans m .. m + A in the left half and m - A .. m in the
// right half, so left never exceeds right. Its vertical span runs from the tip to the base.
TBubble_Hit_Rects Bubble_Hit_Rects(const QPoint& top_left, const QSize& size, bool below, const TBubble_Outline& p) {
  const int l = top_left.x();
  const int t = top_left.y();
  TBubble_Hit_Rects r;
  if (below) {
    r.body = {l, t + A, l + size.width(), t + size.height()};
    r.arrow = {l + p[1].x(), t + p[2].y(), l + p[3].x(), t + p[3].y()};
  } else {
    r.body = {l, t, l + size.width(), t + size.height() - A};
    r.arrow = {l + p[5].x(), t + p[5].y(), l + p[3].x(), t + p[4].y()};
  }
  return r;
}

// Antialiasing is off, so every pixel is either transparent or fully painted, and the alpha mask
// built from this picture follows the outline exactly.
QImage Paint_Bubble(const QSize& size, const TBubble_Outline& p, bool below, bool arrow, const TBubble_Style& style) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing, false);
  const QColor top = Colour_From_TColor(style.top_colour);
  auto fill_body = [&](const QPoint& from, const QPoint& to) {  // right and bottom edges excluded
    const QRect body(from.x(), from.y(), to.x() - from.x(), to.y() - from.y());
    if (style.two_colors)
      Fill_Vertical_Gradient(g, body, style.top_colour, style.bottom_colour);
    else
      g.fillRect(body, top);
  };
  auto fill_triangle = [&](const QPoint& a, const QPoint& b, const QPoint& c, const QColor& colour) {
    g.setPen(QPen(colour, 1));
    g.setBrush(colour);
    const QPoint t[3] = {a, b, c};
    g.drawPolygon(t, 3);
  };
  // Below, the body runs from P0 to P5 (the bottom-right corner) and the arrow takes the top
  // colour it touches. Above, the body ends at P2, and the arrow takes the bottom colour when a
  // gradient is used, so it continues the body's lower edge.
  if (below && arrow) {
    fill_body(p[0], p[5]);
    fill_triangle(p[1], p[2], p[3], top);
  } else {
    fill_body(p[0], p[2]);
    if (arrow)
      fill_triangle(p[3], p[4], p[5], style.two_colors ? Colour_From_TColor(style.bottom_colour) : top);
  }
  QPen pen(Colour_From_TColor(style.border_colour), style.border_width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
  // The outline is drawn last, over the fills, so the border covers their edges.
  g.drawPolyline(p.data(), static_cast<int>(p.size()));
  return img;
}

// The 8-pixel padding matches Bubble_Size. Below, the label also moves down by A, past the arrow
// strip at the top.
QPoint Bubble_Label_Pos(bool below, int border_width) {
  return below ? QPoint(border_width + 8, border_width + 8 + A) : QPoint(border_width + 8, border_width + 8);
}

// Any false tick resets the count. With 100 ms ticks, the third consecutive true tick reaches 300
// and hides the bubble.
bool TAuto_Hide_Counter::Tick(bool condition, int interval_ms) {
  if (!condition) {
    elapsed = 0;
    return false;
  }
  elapsed += interval_ms;
  return elapsed >= 300;
}

// ---- The window -----------------------------------------------------------------

TForm_BubbleInfo::TForm_BubbleInfo(QWidget* parent)
    : QWidget(parent,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("TForm_BubbleInfo"));
  // Showing without activating leaves the focus on the grid, which the lost-focus check in the
  // timer relies on.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);

  Image_Podklad = new QLabel(this);
  Image_Podklad->setObjectName(QStringLiteral("Image_Podklad"));

  Label_Info_Text = new QLabel(this);
  Label_Info_Text->setObjectName(QStringLiteral("Label_Info_Text"));
  Label_Info_Text->setTextFormat(Qt::PlainText);
  Label_Info_Text->setWordWrap(false);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(12);
  Label_Info_Text->setFont(f);
  QPalette pal = Label_Info_Text->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  Label_Info_Text->setPalette(pal);

  Timer_Kontroly_Skryti = new QTimer(this);
  Timer_Kontroly_Skryti->setObjectName(QStringLiteral("Timer_Kontroly_Skryti"));
  Timer_Kontroly_Skryti->setInterval(Timer_Interval);
  connect(Timer_Kontroly_Skryti, &QTimer::timeout, this, &TForm_BubbleInfo::Timer_Kontroly_SkrytiTimer);

  Cursor_Pos = [] { return QCursor::pos(); };
}

TForm_BubbleInfo::~TForm_BubbleInfo() {
  // The qApp check covers destruction during application shutdown, because Remove_Esc_Hook calls
  // removeEventFilter on qApp.
  if (qApp) Remove_Esc_Hook();
}

void TForm_BubbleInfo::Text(const QString& s) {
  Label_Info_Text->setText(s);
  Label_Info_Text->adjustSize();
}

void TForm_BubbleInfo::Background_Style(uint32_t top_colour, uint32_t bottom_colour, bool two_colors) {
  style_.top_colour = top_colour;
  style_.bottom_colour = bottom_colour;
  style_.two_colors = two_colors;
}

void TForm_BubbleInfo::Border_Style(uint32_t colour, int width) {
  style_.border_colour = colour;
  // A negative width is stored as 0.
  style_.border_width = std::max(width, 0);
}

void TForm_BubbleInfo::Show_Info(const QPoint& pos) {
  const int w = style_.border_width;
  Label_Info_Text->adjustSize();
  const QSize size = Bubble_Size(Label_Info_Text->size(), w);

  // The screen is chosen from the cursor, not from pos, and 1024 x 768 is the fallback when no
  // screen is found.
  QScreen* screen = Screen_Near(Cursor_Pos());
  const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect work = screen ? screen->availableGeometry() : monitor;
  placement_ = Place_Bubble(pos, size, monitor, work);

  const int m = Bubble_Arrow_X(pos.x(), placement_.left, size.width());
  outline_ = Bubble_Outline(size, m, placement_.below, placement_.arrow, w);
  const QImage picture = Paint_Bubble(size, outline_, placement_.below, placement_.arrow, style_);

  // Only the painted outline, body and arrow are part of the window.
  Image_Podklad->setGeometry(0, 0, size.width(), size.height());
  Image_Podklad->setPixmap(QPixmap::fromImage(picture));
  Label_Info_Text->move(Bubble_Label_Pos(placement_.below, w));
  setFixedSize(size);
  setMask(QBitmap::fromImage(picture.createAlphaMask()));
  move(placement_.left, placement_.top);
  // These screen rectangles are what the timer tests the cursor against.
  hit_ = Bubble_Hit_Rects(QPoint(placement_.left, placement_.top), size, placement_.below, outline_);

  show();
  raise();
}

void TForm_BubbleInfo::Hide_Info() { close(); }

// The counter restarts on each call. The hook is removed before it is installed, so repeated calls
// never install the filter twice. grid_set_ remembers that a grid was given, so a grid destroyed
// later (the QPointer becomes null) counts as lost focus unless the bubble itself has the focus.
void TForm_BubbleInfo::AutoHide_SGridCell(const QRect& rect, QWidget* grid) {
  sensitive_ = TScreen_Rect::From_QRect(rect);
  grid_ = grid;
  grid_set_ = grid != nullptr;
  counter_.elapsed = 0;
  Timer_Kontroly_Skryti->start();
  Remove_Esc_Hook();
  qApp->installEventFilter(this);
  hook_installed_ = true;
}

// A null grid turns off the focus check, so only the mouse position and Esc hide the bubble.
void TForm_BubbleInfo::AutoHide_Rect(const QRect& rect) { AutoHide_SGridCell(rect, nullptr); }

void TForm_BubbleInfo::Timer_Kontroly_SkrytiTimer() {
  const QPoint p = Cursor_Pos();
  const bool outside = !sensitive_.Contains(p) && !hit_.body.Contains(p) && !hit_.arrow.Contains(p);
  const bool lost_focus = grid_set_ && !((grid_ && grid_->hasFocus()) || hasFocus());
  if (counter_.Tick(outside || lost_focus, Timer_Interval)) Hide_Info();
}

// Hide_Info also arrives here through close(), so every hide stops the timer and removes the Esc
// filter.
void TForm_BubbleInfo::closeEvent(QCloseEvent* e) {
  Timer_Kontroly_Skryti->stop();
  Remove_Esc_Hook();
  QWidget::closeEvent(e);
}

bool TForm_BubbleInfo::eventFilter(QObject* watched, QEvent* e) {
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
    Hide_Info();
  // The filter never consumes the event.
  return QWidget::eventFilter(watched, e);  // the key goes on to its receiver
}

void TForm_BubbleInfo::Remove_Esc_Hook() {
  if (!hook_installed_) return;
  qApp->removeEventFilter(this);
  hook_installed_ = false;
}
