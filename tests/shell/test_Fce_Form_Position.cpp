#include <gtest/gtest.h>

#include <limits>

#include "Fce_Form_Position.h"
#include "Ini_Document.h"

TEST(Fce_Form_Position, MissingKeysKeepTheWindowsValues) {
  TIni_Document ini(QStringList{QStringLiteral("[Main_Window]"), QStringLiteral("Left=40"),
                                QStringLiteral("Width=1100"), QStringLiteral("WinState=2")});
  const T_Form_Position current{10, 20, 1264, 937, Win_Normal, false};
  const T_Form_Position p = Read_Form_Position(ini, QStringLiteral("Main_Window"), current);
  EXPECT_EQ(p.Left, 40);
  EXPECT_EQ(p.Top, 20);
  EXPECT_EQ(p.Width, 1100);
  EXPECT_EQ(p.Height, 937);
  EXPECT_EQ(p.WinState, Win_Maximised);
  const T_Form_Position none = Read_Form_Position(ini, QStringLiteral("Oscilloscope"), current);
  EXPECT_EQ(none.Left, 10);
  EXPECT_EQ(none.Width, 1264);
}

TEST(Fce_Form_Position, BoundsComeBackInsideTheDesktopLessTheTaskbar) {
  // 1366 x 768 with a 40 px taskbar at the bottom.
  const QRect desktop(0, 0, 1366, 768);
  const QMargins bar(0, 0, 0, 40);
  struct Case {
    int left, top, width, height, state;
    int want_left, want_top, want_state;
  } cases[] = {
      {100, 50, 1000, 600, Win_Normal, 100, 50, Win_Normal},     // inside: unchanged
      {-300, -84, 1000, 600, Win_Normal, 5, 5, Win_Normal},      // off the left and top
      {800, 400, 1000, 600, Win_Normal, 361, 123, Win_Normal},   // past the right and the taskbar
      {0, 0, 1264, 937, Win_Normal, 0, -214, Win_Normal},        // taller than the space: the bottom wins
      {100, 50, 1000, 600, Win_Minimised, 100, 50, Win_Normal},  // minimised comes back normal
      {100, 50, 1000, 600, Win_Maximised, 100, 50, Win_Maximised},
      {100, 50, 1000, 600, 7, 100, 50, Win_Normal},              // an unknown state restores normal
  };
  for (const Case& c : cases) {
    const T_Form_Position p =
        Correct_Form_Position({c.left, c.top, c.width, c.height, c.state, false}, desktop, bar);
    EXPECT_EQ(p.Left, c.want_left) << c.left << "," << c.top;
    EXPECT_EQ(p.Top, c.want_top) << c.left << "," << c.top;
    EXPECT_EQ(p.Width, c.width);
    EXPECT_EQ(p.Height, c.height);
    EXPECT_EQ(p.WinState, c.want_state);
  }
}

// Values from a damaged file on a desktop left of the origin: the edges are
// worked out without overflow and a position beyond an int is held at its end.
TEST(Fce_Form_Position, ExtremeValuesDoNotOverflow) {
  constexpr int Min = std::numeric_limits<int>::min();
  constexpr int Max = std::numeric_limits<int>::max();
  const QRect desktop(-3000, 0, 1366, 768);  // right edge at -1634
  const QMargins none;
  struct Case {
    int left, top, width, height;
    int want_left, want_top;
  } cases[] = {
      {0, 0, Max, Max, Min, 768 - Max - 5},            // right - width - 5 is below the int
      {Max, Max, Max, Max, Min, 768 - Max - 5},
      {Min, Min, Min, Min, -2995, 5},                  // off the left and top: 5 px inside
      {Max, 100, 100, 100, -1739, 100},                // off the right: 5 px inside
      {-2000, 10, Min, 10, -2000, 10},                 // a negative size crosses no edge
  };
  for (const Case& c : cases) {
    const T_Form_Position p = Correct_Form_Position({c.left, c.top, c.width, c.height, Win_Normal, false}, desktop, none);
    EXPECT_EQ(p.Left, c.want_left) << c.left << "," << c.top << "," << c.width << "," << c.height;
    EXPECT_EQ(p.Top, c.want_top) << c.left << "," << c.top << "," << c.width << "," << c.height;
    EXPECT_EQ(p.Width, c.width);
    EXPECT_EQ(p.Height, c.height);
  }
  EXPECT_EQ(Clamp_To_Int(int64_t(Max) + 1), Max);
  EXPECT_EQ(Clamp_To_Int(int64_t(Min) - 1), Min);
  EXPECT_EQ(Clamp_To_Int(-7), -7);
}
