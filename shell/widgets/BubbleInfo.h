// The hint bubble: a small frameless window with a speech-bubble outline (a
// body and an 11-pixel arrow) that shows multi-line information next to a
// grid cell or a panel without taking the focus. It hides itself when the
// mouse has left the place it belongs to for 300 ms, when its grid and it
// both lost the focus, or on Esc.
//
// The geometry (size, placement, outline, auto-hide rectangles) and the
// painting of its background are free functions, so they are tested without
// showing a window.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QTimer;

// Height of the arrow and of the see-through strip on its side.
constexpr int Bubble_Arrow_Height = 11;

// A screen rectangle whose bounds belong to it (Contains includes right and
// bottom). Whole_Plane contains every point.
struct TScreen_Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Contains(const QPoint& p) const { return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom; }
  static TScreen_Rect Whole_Plane();
  // A QRect's area taken as (x, y) to (x + width, y + height).
  static TScreen_Rect From_QRect(const QRect& r);
  bool operator==(const TScreen_Rect&) const = default;
};

struct TBubble_Style {
  uint32_t top_colour = 0;
  uint32_t bottom_colour = 0;
  bool two_colors = false;  // gradient from top to bottom colour, else flat top colour
  uint32_t border_colour = 0;
  int border_width = 0;
};

// The window size for a label of the given size: label + 2 x border + 16 wide,
// label + 2 x border + 27 high (11 of them for the arrow).
QSize Bubble_Size(const QSize& label, int border_width);

struct TBubble_Placement {
  int left = 0;
  int top = 0;
  bool below = true;  // the bubble lies below the point, its arrow on top
  bool arrow = true;
};

// Places a bubble of the given size for the point pos on a monitor with its
// work area: centred under pos, kept inside the work area's right edge and
// the monitor's left edge, above pos when it does not fit below it, pinned
// to the monitor's top without arrow when it does not fit above either.
TBubble_Placement Place_Bubble(const QPoint& pos, const QSize& size, const QRect& monitor, const QRect& work_area);

// Where the arrow touches, relative to the bubble's left edge, 0 .. width.
int Bubble_Arrow_X(int pos_x, int left, int width);

// The outline P0 .. P7 (P7 = P0) of a bubble of the given size with the arrow
// at m, for a border of the given width.
using TBubble_Outline = std::array<QPoint, 8>;
TBubble_Outline Bubble_Outline(const QSize& size, int m, bool below, bool arrow, int border_width);

// The screen rectangles of the shown body and arrow that keep the bubble
// open.
struct TBubble_Hit_Rects {
  TScreen_Rect body;
  TScreen_Rect arrow;
};
TBubble_Hit_Rects Bubble_Hit_Rects(const QPoint& top_left, const QSize& size, bool below, const TBubble_Outline& p);

// The bubble's picture: body, arrow and outline on a transparent image (the
// 11-pixel strip on the arrow's side stays transparent).
QImage Paint_Bubble(const QSize& size, const TBubble_Outline& p, bool below, bool arrow, const TBubble_Style& style);

// Where the text label sits in the bubble.
QPoint Bubble_Label_Pos(bool below, int border_width);

// Counts how long the hide condition has held, tick by tick; Tick answers
// true when the bubble is to hide (300 ms or more).
struct TAuto_Hide_Counter {
  int elapsed = 0;
  bool Tick(bool condition, int interval_ms);
};

class TForm_BubbleInfo : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_BubbleInfo(QWidget* parent = nullptr);
  ~TForm_BubbleInfo() override;

  // The text, lines separated by line feeds, shown as plain text.
  void Text(const QString& s);
  // Style for the next Show_Info.
  void Background_Style(uint32_t top_colour, uint32_t bottom_colour, bool two_colors);
  void Border_Style(uint32_t colour, int width);
  // Sizes, places, paints and shows the bubble (without activating it) so
  // that its arrow touches pos (screen coordinates).
  void Show_Info(const QPoint& pos);
  // Closes (hides) the bubble.
  void Hide_Info();
  // Keeps the bubble open while the mouse is over rect (screen coordinates)
  // or the bubble and, when grid is given, while the grid or the bubble has
  // the focus; Esc hides it.
  void AutoHide_SGridCell(const QRect& rect, QWidget* grid);
  void AutoHide_Rect(const QRect& rect);
  // One tick of the auto-hide timer (every 100 ms).
  void Timer_Kontroly_SkrytiTimer();

  QLabel* Image_Podklad = nullptr;    // the painted background
  QLabel* Label_Info_Text = nullptr;  // the text
  QTimer* Timer_Kontroly_Skryti = nullptr;

  // The mouse position (QCursor::pos unless replaced, e.g. by tests).
  std::function<QPoint()> Cursor_Pos;

  // State of the shown bubble.
  const TBubble_Placement& Placement() const { return placement_; }
  const TBubble_Outline& Outline() const { return outline_; }
  const TBubble_Hit_Rects& Hit_Rects() const { return hit_; }
  bool Esc_Hook_Installed() const { return hook_installed_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Remove_Esc_Hook();

  TBubble_Style style_;
  TScreen_Rect sensitive_ = TScreen_Rect::Whole_Plane();
  QPointer<QWidget> grid_;
  bool grid_set_ = false;
  TAuto_Hide_Counter counter_;
  TBubble_Placement placement_;
  TBubble_Outline outline_{};
  TBubble_Hit_Rects hit_;
  bool hook_installed_ = false;
};
