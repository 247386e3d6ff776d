// The hint bubble: size, placement, outline and auto-hide rectangles as
// tables; its painted picture by pixels; the real window (flags, mask, no
// activation, auto-hide by mouse, focus and Esc); and TColumnText.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <map>

#include "BubbleInfo.h"
#include "ColumnText.h"
#include "Funkce_Grafiky.h"

// Q_DECLARE_METATYPE lets an outline be a column of outline_data and be read back by QFETCH.
Q_DECLARE_METATYPE(TBubble_Outline)

// Qt's offscreen platform does not delete its screen at exit; a global
// reference to it keeps LeakSanitizer from reporting Qt's block as a leak.
QScreen* Offscreen_Screen_Kept = nullptr;

namespace {

// Builds test lines from whatever separator TColumnText uses, so no test depends on its
// characters.
QString Sep() { return TColumnText::Separator(); }

// Counts the key presses that reach an object.
class TKey_Counter : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    // Returning false lets each key go on to the watched object, so presses counts keys that
    // arrived rather than keys the filter stopped.
    return false;
  }
};

// Copies the given corners in order and repeats the first one as the eighth point, so the expected
// polygon is closed the same way Bubble_Outline closes its own.
TBubble_Outline Pts(std::initializer_list<QPoint> seven) {
  TBubble_Outline p{};
  int i = 0;
  for (const QPoint& q : seven) p[i++] = q;
  p[7] = p[0];
  return p;
}

}  // namespace

class Tst_BubbleInfo : public QObject {
  Q_OBJECT

 private slots:
  // The pointer kept here is what the global above needs to hold.
  void initTestCase() { Offscreen_Screen_Kept = QGuiApplication::primaryScreen(); }

  // With no border the label gains 16 pixels in width and 27 in height; a border of 2 adds 2 x 2
  // more each way, giving 100 x 61.
  void size_adds_border_margins_and_arrow() {
    QCOMPARE(Bubble_Size(QSize(80, 30), 0), QSize(96, 57));
    QCOMPARE(Bubble_Size(QSize(80, 30), 2), QSize(100, 61));
  }

  // ---- Placement --------------------------------------------------------------
  void placement_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QRect>("work");
    QTest::addColumn<QPoint>("top_left");
    QTest::addColumn<bool>("below");
    QTest::addColumn<bool>("arrow");
    const QRect mon(0, 0, 1920, 1080), work(0, 0, 1920, 1040);  // taskbar at the bottom
    const QSize s(200, 100);
    QTest::newRow("centred below the point") << QPoint(500, 500) << s << mon << work << QPoint(400, 500) << true << true;
    // Centred, the bubble would span 1810 to 2010; it is pushed left until its right edge meets
    // 1920, so left = 1720.
    QTest::newRow("10 px from the work area's right edge")
        << QPoint(1910, 500) << s << mon << work << QPoint(1720, 500) << true << true;
    // The work area ends at 1850, so left = 1850 - 200 = 1650, not 1720.
    QTest::newRow("right edge uses the work area (taskbar on the right)")
        << QPoint(1800, 500) << s << mon << QRect(0, 0, 1850, 1080) << QPoint(1650, 500) << true << true;
    // Centred left would be 10 - 100 = -90; it is clamped to the monitor's left edge 0.
    QTest::newRow("kept at the monitor's left edge") << QPoint(10, 500) << s << mon << work << QPoint(0, 500) << true
                                                     << true;
    // Centred left would be -40; the clamp goes to the monitor's 0, not the work area's 50.
    QTest::newRow("left edge is the monitor's, not the work area's")
        << QPoint(60, 500) << s << mon << QRect(50, 0, 1870, 1080) << QPoint(0, 500) << true << true;
    // Below would end at 1000 + 100 = 1100, past the work bottom 1040, so the bubble sits above
    // with top = 1000 - 100 = 900.
    QTest::newRow("too low: above the point") << QPoint(500, 1000) << s << mon << work << QPoint(400, 900) << false
                                              << true;
    // 940 + 100 = 1040 equals the work area's bottom, which still counts as fitting.
    QTest::newRow("exactly fits below") << QPoint(500, 940) << s << mon << work << QPoint(400, 940) << true << true;
    // 1050 is taller than the 1040-pixel work area, so neither side fits and the bubble goes to
    // the top with no arrow.
    QTest::newRow("too tall: pinned to the top without arrow")
        << QPoint(500, 500) << QSize(200, 1050) << mon << work << QPoint(400, 0) << false << false;
    // Centred left would be 1825; the clamp uses the second monitor's own left edge 1920.
    QTest::newRow("second monitor") << QPoint(1925, 100) << s << QRect(1920, 0, 1280, 1024)
                                    << QRect(1920, 0, 1280, 1024) << QPoint(1920, 100) << true << true;
  }
  void placement() {
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QRect, monitor);
    QFETCH(QRect, work);
    QFETCH(QPoint, top_left);
    QFETCH(bool, below);
    QFETCH(bool, arrow);
    // Place_Bubble returns the top-left corner plus two flags: whether the bubble lies below the
    // point and whether it shows an arrow.
    const TBubble_Placement p = Place_Bubble(pos, size, monitor, work);
    QCOMPARE(QPoint(p.left, p.top), top_left);
    QCOMPARE(p.below, below);
    QCOMPARE(p.arrow, arrow);
  }

  // The arrow's x is the point's x minus the bubble's left, held within 0 and the width: 500 - 400
  // = 100; -100 becomes 0; 300 becomes 200.
  void arrow_x_is_limited_to_the_bubble() {
    QCOMPARE(Bubble_Arrow_X(500, 400, 200), 100);
    QCOMPARE(Bubble_Arrow_X(300, 400, 200), 0);
    QCOMPARE(Bubble_Arrow_X(700, 400, 200), 200);
  }

  // ---- Outline ---------------------------------------------------------------------
  void outline_data() {
    // m is the arrow tip's x inside the bubble; the arrow is 11 pixels tall, and the body fills
    // the rest of the 60 rows.
    QTest::addColumn<int>("m");
    QTest::addColumn<bool>("below");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<int>("border");
    QTest::addColumn<TBubble_Outline>("expected");
    // A 100 x 60 bubble.
    QTest::newRow("below, arrow on the left half, border 1")
        << 20 << true << true << 1
        << Pts({{0, 11}, {20, 11}, {20, 0}, {31, 11}, {99, 11}, {99, 59}, {0, 59}});
    // On the right half the slanted edge runs from m - 11 up to the tip, and the vertical edge
    // drops from the tip; a border of 2 moves the outline in by one pixel.
    QTest::newRow("below, arrow on the right half, border 2")
        << 90 << true << true << 2
        << Pts({{1, 12}, {79, 12}, {90, 1}, {90, 12}, {99, 12}, {99, 59}, {1, 59}});
    // Above the point the arrow points down from the body's bottom at 48 to the tip at 59.
    QTest::newRow("above, arrow on the left half, border 1")
        << 30 << false << true << 1
        << Pts({{0, 0}, {99, 0}, {99, 48}, {41, 48}, {30, 59}, {30, 48}, {0, 48}});
    // A border of 3 also moves the outline in by one pixel, and the right edge goes in to 98.
    QTest::newRow("above, arrow on the right half, border 3")
        << 70 << false << true << 3
        << Pts({{1, 1}, {98, 1}, {98, 47}, {70, 47}, {70, 58}, {59, 47}, {1, 47}});
    // Without an arrow the three arrow points collapse onto one corner, but the body still ends 11
    // pixels above the image's bottom.
    QTest::newRow("without arrow: a rectangle 11 px above the bottom")
        << 30 << false << false << 1
        << Pts({{0, 0}, {99, 0}, {99, 48}, {41, 48}, {41, 48}, {41, 48}, {0, 48}});
  }
  void outline() {
    QFETCH(int, m);
    QFETCH(bool, below);
    QFETCH(bool, arrow);
    QFETCH(int, border);
    QFETCH(TBubble_Outline, expected);
    const TBubble_Outline p = Bubble_Outline(QSize(100, 60), m, below, arrow, border);
    // All eight points are compared, the closing copy of the first one included.
    for (int i = 0; i < 8; ++i) QCOMPARE(p[i], expected[i]);
  }

  void hit_rects() {
    const QSize size(100, 60);
    // Below the point at (200, 300), the body starts 11 rows lower at 311 and reaches 200 + 100 =
    // 300 and 300 + 60 = 360; the arrow is the 11 x 11 box from x = 220.
    TBubble_Hit_Rects r = Bubble_Hit_Rects(QPoint(200, 300), size, true, Bubble_Outline(size, 20, true, true, 1));
    QCOMPARE(r.body, (TScreen_Rect{200, 311, 300, 360}));
    QCOMPARE(r.arrow, (TScreen_Rect{220, 300, 231, 311}));
    r = Bubble_Hit_Rects(QPoint(200, 300), size, false, Bubble_Outline(size, 30, false, true, 1));
    QCOMPARE(r.body, (TScreen_Rect{200, 300, 300, 349}));
    QCOMPARE(r.arrow, (TScreen_Rect{230, 348, 241, 359}));
    // Bounds belong to a rectangle; the whole plane holds every point.
    QVERIFY(r.body.Contains(QPoint(300, 349)));
    QVERIFY(!r.body.Contains(QPoint(301, 349)));
    QVERIFY(TScreen_Rect::Whole_Plane().Contains(QPoint(INT_MIN, INT_MAX)));
    // A QRect's width and height become exclusive right and bottom values: 10 + 30 = 40 and 20 +
    // 40 = 60.
    QCOMPARE(TScreen_Rect::From_QRect(QRect(10, 20, 30, 40)), (TScreen_Rect{10, 20, 40, 60}));
  }

  // ---- The painted picture ------------------------------------------------------------
  void picture_below_with_arrow() {
    TBubble_Style s;
    // Colours are given blue, green, red from the low byte up, so 0x00FFFF is read as yellow and
    // 0x0000FF as red.
    s.top_colour = 0x00FFFF;     // yellow
    s.border_colour = 0x0000FF;  // red
    s.border_width = 1;
    const QSize size(100, 60);
    const QImage img = Paint_Bubble(size, Bubble_Outline(size, 20, true, true, 1), true, true, s);
    const QColor yellow(255, 255, 0), red(255, 0, 0);
    QCOMPARE(img.pixelColor(50, 30), yellow);
    // The arrow's slanted edge runs from (20, 0) to (31, 11), so at row 8 it is at x = 28 and x =
    // 23 lies inside.
    QCOMPARE(img.pixelColor(23, 8), yellow);  // inside the arrow
    // Pixels on the left, right and bottom edges, on the body's top line at row 11, and on the
    // arrow's vertical edge, tip and slanted edge all show the border colour.
    for (const QPoint& q : {QPoint(0, 40), QPoint(99, 40), QPoint(50, 59), QPoint(50, 11), QPoint(10, 11),
                            QPoint(20, 5), QPoint(20, 0), QPoint(25, 5)})
      QCOMPARE(img.pixelColor(q), red);
    // The strip beside the arrow stays see-through.
    QCOMPARE(qAlpha(img.pixel(50, 5)), 0);
    QCOMPARE(qAlpha(img.pixel(35, 5)), 0);
    QCOMPARE(qAlpha(img.pixel(5, 10)), 0);
  }

  void picture_gradient_and_no_arrow() {
    TBubble_Style s;
    // two_colors makes the body a vertical gradient from top_colour to bottom_colour instead of
    // one flat fill.
    s.top_colour = Clr_Caption_Gradient_Top;
    s.bottom_colour = Clr_Caption_Gradient_Bottom;
    s.two_colors = true;
    s.border_width = 1;
    const QSize size(100, 60);
    QImage img = Paint_Bubble(size, Bubble_Outline(size, 20, true, true, 1), true, true, s);
    // The body runs from row 11 to 59 (excluded): 48 gradient lines.
    QCOMPARE(img.pixelColor(50, 12), Gradient_Line_Colour(s.top_colour, s.bottom_colour, 48, 1));
    QCOMPARE(img.pixelColor(50, 58), Gradient_Line_Colour(s.top_colour, s.bottom_colour, 48, 47));

    // No border colour is set in this style, and the outline comes out black.
    img = Paint_Bubble(size, Bubble_Outline(size, 30, false, false, 1), false, false, s);
    QCOMPARE(img.pixelColor(50, 48), QColor(0, 0, 0));  // the bottom of the outline
    for (int y = 49; y < 60; ++y) QCOMPARE(qAlpha(img.pixel(30, y)), 0);  // no arrow, 11-pixel strip
    QCOMPARE(img.pixelColor(50, 1), Gradient_Line_Colour(s.top_colour, s.bottom_colour, 48, 1));
  }

  void picture_above_arrow_in_bottom_colour() {
    TBubble_Style s;
    s.top_colour = 0xFFFFFF;
    s.bottom_colour = 0x00FF00;  // green
    s.two_colors = true;
    s.border_width = 1;
    const QSize size(100, 60);
    // The bubble lies above the point, and its downward arrow is filled with the bottom colour,
    // green, not the white at the top.
    const QImage img = Paint_Bubble(size, Bubble_Outline(size, 30, false, true, 1), false, true, s);
    QCOMPARE(img.pixelColor(33, 52), QColor(0, 255, 0));  // inside the arrow P3, P4, P5
    QCOMPARE(qAlpha(img.pixel(60, 55)), 0);
  }

  // ---- The window -------------------------------------------------------------------
  void window_is_shown_without_activation_and_masked() {
    // Another window is active first, so the checks can tell whether showing the bubble takes
    // activation or focus from it.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    TForm_BubbleInfo b;
    QVERIFY(b.windowFlags().testFlag(Qt::ToolTip));
    QVERIFY(b.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(b.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(b.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(b.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(b.findChild<QLabel*>(QStringLiteral("Label_Info_Text")));
    QVERIFY(b.findChild<QLabel*>(QStringLiteral("Image_Podklad")));
    QVERIFY(b.findChild<QTimer*>(QStringLiteral("Timer_Kontroly_Skryti")));
    QVERIFY(!b.Timer_Kontroly_Skryti->isActive());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint pos = screen.center();
    // The bubble reads the pointer through Cursor_Pos; a fixed point here keeps the tests
    // independent of the real mouse.
    b.Cursor_Pos = [pos] { return pos; };
    b.Text(QStringLiteral("<b>Name</b>\nSecond line"));
    // 0xE1FFFF is blue 225, green 255, red 255, and the grab below shows exactly that fill.
    b.Background_Style(0xE1FFFF, 0, false);  // red 255, green 255, blue 225
    b.Border_Style(0x000080, 2);
    b.Show_Info(pos);
    QVERIFY(b.isVisible());
    QCOMPARE(b.Label_Info_Text->text(), QStringLiteral("<b>Name</b>\nSecond line"));
    QCOMPARE(b.Label_Info_Text->textFormat(), Qt::PlainText);
    QCOMPARE(b.size(), Bubble_Size(b.Label_Info_Text->size(), 2));
    QCOMPARE(b.pos(), QPoint(pos.x() - b.width() / 2, pos.y()));
    QVERIFY(b.Placement().below && b.Placement().arrow);
    // Below the point the label sits 11 rows lower than above it (21 against 10 at the low point
    // below): the arrow strip is on top.
    QCOMPARE(b.Label_Info_Text->pos(), QPoint(10, 21));
    QCOMPARE(QApplication::activeWindow(), &other);
    QVERIFY(other.hasFocus());

    const QRegion mask = b.mask();
    QVERIFY(mask.contains(QPoint(b.width() / 2, b.height() / 2)));
    // The point is the bubble's centre, so the arrow lies at the middle column; row 2 is inside
    // it, and the corners of the strip are outside the mask.
    QVERIFY(mask.contains(QPoint(b.width() / 2, 2)));         // the arrow
    QVERIFY(!mask.contains(QPoint(b.width() - 5, 3)));        // the strip beside it
    QVERIFY(!mask.contains(QPoint(5, 3)));
    const QImage shot = b.grab().toImage();
    QCOMPARE(shot.pixelColor(5, b.height() - 5), QColor(255, 255, 225));
    // The left edge shows the border colour 0x000080, read as red 128.
    QCOMPARE(shot.pixelColor(0, b.height() / 2), QColor(128, 0, 0));

    // Shown again near the bottom: above the point, arrow down.
    const QPoint low(pos.x(), screen.bottom() - 5);
    b.Show_Info(low);
    QVERIFY(!b.Placement().below);
    QCOMPARE(b.y() + b.height(), low.y());
    QCOMPARE(b.Label_Info_Text->pos(), QPoint(10, 10));
    QVERIFY(!b.mask().contains(QPoint(5, b.height() - 3)));
    b.Hide_Info();
    QVERIFY(!b.isVisible());
  }

  void auto_hide_after_300_ms_outside() {
    TForm_BubbleInfo b;
    QPoint cursor(400, 300);
    // The lambda holds cursor by reference, so each step below moves the pointer the bubble sees.
    b.Cursor_Pos = [&cursor] { return cursor; };
    b.Text(QStringLiteral("Info"));
    b.Show_Info(QPoint(400, 300));
    // As a screen rectangle the cell spans x 380 to 420 and y 290 to 300, bounds included, so
    // (420, 300) is still inside.
    const QRect cell(380, 290, 40, 10);
    b.AutoHide_Rect(cell);
    QVERIFY(b.Timer_Kontroly_Skryti->isActive());
    // The check runs every 100 ms, so three ticks in a row outside make the 300 ms.
    QCOMPARE(b.Timer_Kontroly_Skryti->interval(), 100);
    QVERIFY(b.Esc_Hook_Installed());

    struct TStep {
      QPoint cursor;
      bool visible_after;
    };
    const QPoint outside(5, 5), cell_corner(420, 300), over_body(b.x() + 3, b.y() + b.height() - 3);
    const TStep steps[] = {
        {cell_corner, true},  // the bounds of the cell count as inside
        {outside, true},     {outside, true},      // 200 ms outside
        {over_body, true},                          // back over the bubble: counting starts again
        {outside, true},     {outside, true},     {outside, false},  // the third tick hides it
    };
    int i = 0;
    for (const TStep& s : steps) {
      cursor = s.cursor;
      // Calling the timer's slot directly gives one tick per step without waiting for the timer.
      b.Timer_Kontroly_SkrytiTimer();
      QVERIFY2(b.isVisible() == s.visible_after, qPrintable(QStringLiteral("step %1").arg(i)));
      ++i;
    }
    QVERIFY(!b.Timer_Kontroly_Skryti->isActive());
    QVERIFY(!b.Esc_Hook_Installed());
  }

  void auto_hide_when_grid_and_bubble_lose_the_focus() {
    QWidget window;
    auto* grid = new QTableWidget(3, 3, &window);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());

    TForm_BubbleInfo b;
    const QPoint cursor(50, 50);
    b.Cursor_Pos = [cursor] { return cursor; };
    b.Text(QStringLiteral("Info"));
    b.Show_Info(cursor);
    // The cursor (50, 50) lies in the cell 40..70 x 40..60, so the pointer alone never starts the
    // countdown.
    b.AutoHide_SGridCell(QRect(40, 40, 30, 20), grid);  // the mouse stays over the cell
    for (int k = 0; k < 5; ++k) b.Timer_Kontroly_SkrytiTimer();
    QVERIFY(b.isVisible());

    // Another application takes the focus.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!grid->hasFocus());
    // Once the grid has lost focus the same three-tick count applies: two ticks keep the bubble,
    // and the third hides it.
    b.Timer_Kontroly_SkrytiTimer();
    b.Timer_Kontroly_SkrytiTimer();
    QVERIFY(b.isVisible());
    b.Timer_Kontroly_SkrytiTimer();
    QVERIFY(!b.isVisible());
  }

  void esc_hides_and_the_key_goes_on() {
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    TKey_Counter counter;
    edit.installEventFilter(&counter);

    TForm_BubbleInfo b;
    b.Cursor_Pos = [] { return QPoint(100, 100); };
    b.Text(QStringLiteral("Info"));
    b.Show_Info(QPoint(100, 100));
    QTest::keyClick(&edit, Qt::Key_Escape);
    // The Esc hook exists only after an auto-hide rectangle is set; before that Esc leaves the
    // bubble shown.
    QVERIFY(b.isVisible());  // no auto-hide yet: Esc does nothing
    b.AutoHide_Rect(QRect(90, 90, 20, 20));
    b.AutoHide_Rect(QRect(90, 90, 20, 20));  // installed once, not twice
    QTest::keyClick(&edit, Qt::Key_A);
    QVERIFY(b.isVisible());
    QTest::keyClick(&edit, Qt::Key_Escape);
    QVERIFY(!b.isVisible());
    QVERIFY(!b.Esc_Hook_Installed());
    // Esc, A and Esc all reached the edit: the hook hides the bubble but does not swallow the key.
    QCOMPARE(counter.presses, 3);
  }

  // ---- TColumnText --------------------------------------------------------------------
  void column_text_cells_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");  // padded to 10 characters per column but the last
    // "Speed" is padded to 10 characters, and the tab stays part of the second cell's text.
    QTest::newRow("label, separator, tab and value") << 2 << (QStringLiteral("Speed") + Sep() + "\t12")
                                                     << QStringLiteral("Speed     \t12");
    QTest::newRow("no separator: second column empty") << 2 << QStringLiteral("Only") << QStringLiteral("Only      ");
    QTest::newRow("third piece dropped") << 2 << (QStringLiteral("a") + Sep() + "b" + Sep() + "c")
                                         << QStringLiteral("a         b");
    // Three columns: both empty pieces are padded to 10 spaces, so 20 spaces precede "z".
    QTest::newRow("empty pieces kept") << 3 << (Sep() + Sep() + "z") << (QString(20, QLatin1Char(' ')) + "z");
    // Text that is not exactly the separator stays in the cell, so the whole line is the first
    // column.
    QTest::newRow("broken separator is text") << 2 << QStringLiteral("a<>b") << QStringLiteral("a<>b      ");
  }
  void column_text_cells() {
    QFETCH(int, columns);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    // One pixel per character; a reference line makes every column 10 wide.
    TColumnText t(columns, [](const QString& s) { return qreal(s.size()); });
    t.AddLn(line);
    QStringList reference;
    // Every column but the last gets a 10-character reference cell, which sets the widths the
    // first line is padded to.
    for (int c = 0; c < columns - 1; ++c) reference << QStringLiteral("0123456789");
    reference << QStringLiteral("R");
    t.AddLn(reference.join(Sep()));
    const QStringList lines = t.GetString().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], expected);
    // The reference cells are already the widest, so that line gets no padding.
    QCOMPARE(lines[1], reference.join(QString()));
  }

  void column_text_pads_to_the_widest_cell() {
    const std::map<QString, qreal> widths = {{" ", 4}, {"a", 30}, {"bb", 60}, {"x", 8}, {"yyy", 10}};
    TColumnText t(3, [&widths](const QString& s) {
      const auto it = widths.find(s);
      // A string not in the table measures 0.
      return it == widths.end() ? qreal(0) : it->second;
    });
    QCOMPARE(t.GetString(), QString());
    t.AddLn(QStringLiteral("a") + Sep() + "x" + Sep() + "last");
    t.AddLn(QStringLiteral("bb") + Sep() + "yyy" + Sep() + "z");
    // Column 0: (60 - 30) div 4 = 7 spaces after "a", none after "bb".
    // Column 1: (10 - 8) div 4 = 0 spaces. The last column is never padded.
    QCOMPARE(t.GetString(), QStringLiteral("a       xlast\nbbyyyz"));
    t.Clear();
    QCOMPARE(t.GetString(), QString());
    // A table with zero columns puts out nothing even after a line is added.
    TColumnText none(0, [](const QString&) { return qreal(1); });
    none.AddLn(QStringLiteral("x"));
    QCOMPARE(none.GetString(), QString());
  }

  void column_text_aligns_in_a_real_font() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    TColumnText t(2, f);
    t.AddLn(QStringLiteral("I") + Sep() + "one");
    t.AddLn(QStringLiteral("Maximum speed") + Sep() + "two");
    t.AddLn(QStringLiteral("WW") + Sep() + "three");
    const QStringList lines = t.GetString().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    const QFontMetricsF fm(f);
    // The padding can only come within one space's width of the widest cell, so each value must
    // start between widest - space and widest, with 0.5 pixels allowed for rounding.
    const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
    const qreal widest = fm.horizontalAdvance(QStringLiteral("Maximum speed"));
    const QString values[] = {"one", "two", "three"};
    for (int j = 0; j < 3; ++j) {
      QVERIFY(lines[j].endsWith(values[j]));
      const qreal value_at = fm.horizontalAdvance(lines[j].left(lines[j].size() - values[j].size()));
      QVERIFY2(value_at <= widest + 0.5 && value_at > widest - space - 0.5,
               qPrintable(QStringLiteral("%1: %2 %3 %4").arg(lines[j]).arg(value_at).arg(widest).arg(space)));
    }
    // The widest label gets no padding at all.
    QCOMPARE(lines[1], QStringLiteral("Maximum speedtwo"));
  }
};

QTEST_MAIN(Tst_BubbleInfo)
#include "tst_bubbleinfo.moc"
