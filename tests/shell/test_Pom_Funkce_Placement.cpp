/*
 * Checks the placement helpers for message boxes and dialogs. The taskbar's edge and rectangle are
 * inferred from the gap between a screen and its work area, and that bar becomes margins on one
 * side. A box is then centred on the main window and moved back inside the desktop less those
 * margins, keeping a 20 px gap from each edge. When the box is larger than the room, its right and
 * bottom edges win over its left and top.
 */
#include <gtest/gtest.h>

#include "Pom_Funkce.h"

// The bar is the strip of the screen outside the work area, on the side where the work area moved
// in. For example, a work height of 1040 leaves a bar at y 1040, 40 high.
TEST(Placement, TaskbarFoundFromTheWorkArea) {
  const QRect screen(0, 0, 1920, 1080);
  struct Case {
    QRect work;
    int edge;
    QRect bar;
  } cases[] = {
      {QRect(0, 0, 1920, 1080), Taskbar_None, QRect()},
      {QRect(0, 0, 1920, 1040), Taskbar_Bottom, QRect(0, 1040, 1920, 40)},
      {QRect(0, 30, 1920, 1050), Taskbar_Top, QRect(0, 0, 1920, 30)},
      {QRect(60, 0, 1860, 1080), Taskbar_Left, QRect(0, 0, 60, 1080)},
      {QRect(0, 0, 1850, 1080), Taskbar_Right, QRect(1850, 0, 70, 1080)},
  };
  for (const Case& c : cases) {
    QRect bar;
    // The edge is returned and the rectangle is written through the pointer. With no bar, the
    // rectangle is set to a null QRect.
    EXPECT_EQ(Taskbar_From_Work_Area(screen, c.work, &bar), c.edge);
    EXPECT_EQ(bar, c.bar);
  }
}

TEST(Placement, MarginsPerEdge) {
  const QRect bar(10, 20, 60, 40);
  // Only the bar's width (left or right) or height (top or bottom) becomes the margin; its
  // position is ignored.
  EXPECT_EQ(Taskbar_Margins(Taskbar_Left, bar), QMargins(60, 0, 0, 0));
  EXPECT_EQ(Taskbar_Margins(Taskbar_Top, bar), QMargins(0, 40, 0, 0));
  EXPECT_EQ(Taskbar_Margins(Taskbar_Right, bar), QMargins(0, 0, 60, 0));
  EXPECT_EQ(Taskbar_Margins(Taskbar_Bottom, bar), QMargins(0, 0, 0, 40));
  EXPECT_EQ(Taskbar_Margins(Taskbar_None, bar), QMargins());
}

// Centred means x = 100 + (1000 - 300) / 2 = 450 and y = 100 + (800 - 120) / 2 = 440. An edge case
// is pushed to 20 from the desktop edge, or 20 beyond a margin, so 60 + 20 = 80.
TEST(Placement, BoxCentredOnMainWindowAndKeptInside) {
  const QRect desk(0, 0, 1920, 1080);
  const QSize box(300, 120);
  struct Case {
    const char* name;
    QRect main;
    QMargins margins;
    QPoint expected;
  } cases[] = {
      {"inside: centred", QRect(100, 100, 1000, 800), {}, QPoint(450, 440)},
      {"off the left edge", QRect(-900, 100, 1000, 800), {}, QPoint(20, 440)},
      {"taskbar on the left", QRect(-900, 100, 1000, 800), QMargins(60, 0, 0, 0), QPoint(80, 440)},
      {"off the top", QRect(100, -700, 1000, 800), {}, QPoint(450, 20)},
      {"taskbar on top", QRect(100, -700, 1000, 800), QMargins(0, 30, 0, 0), QPoint(450, 50)},
      {"off the right", QRect(1700, 100, 1000, 800), {}, QPoint(1920 - 300 - 20, 440)},
      {"taskbar on the right", QRect(1700, 100, 1000, 800), QMargins(0, 0, 70, 0), QPoint(1920 - 70 - 300 - 20, 440)},
      {"taskbar at the bottom", QRect(100, 900, 1000, 400), QMargins(0, 0, 0, 40), QPoint(450, 1080 - 40 - 120 - 20)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Center_On_Main_Form(c.main, box, desk, c.margins), c.expected) << c.name;
}

// The 1000 px box cannot fit in 800, so its right edge is held 20 inside and x becomes -220. Its
// bottom is held above the 40 px margin plus 20.
TEST(Placement, TooLargeEndsWithRightAndBottomInside) {
  const QRect desk(0, 0, 800, 600);
  const QPoint p = Center_On_Main_Form(QRect(0, 0, 800, 600), QSize(1000, 700), desk, QMargins(0, 0, 0, 40));
  EXPECT_EQ(p.x() + 1000, 800 - 20);
  EXPECT_EQ(p.y() + 700, 600 - 40 - 20);
}

TEST(Placement, DesktopWithNegativeOrigin) {
  // Two monitors, the second left of the primary one.
  const QRect desk(-1280, 0, 3200, 1080);
  // The left limit follows the desktop's negative origin: -1280 + 20 = -1260.
  EXPECT_EQ(Fit_To_Work_Area(QPoint(-1400, 10), QSize(200, 100), desk, {}), QPoint(-1260, 10));
}
