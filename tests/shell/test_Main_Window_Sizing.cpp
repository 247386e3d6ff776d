/*
 * Checks the pure geometry functions behind the main window. They compute list heights and control
 * positions on the connection tab from the window and page heights, grid column widths and
 * whole-row heights, monitor panel sizes, splitter limits, the tab-switch decision and centring.
 * Every function takes plain numbers or Qt geometry values and returns a position or size, so the
 * rules are checked without building any widget. The connection tab cases also verify that
 * controls keep fixed offsets from the lists as those lists grow or shrink.
 */
#include <gtest/gtest.h>

#include "Main_Window_Sizing.h"

namespace {

// Design sizes of the connection tab. page_height and bottom_reserved keep their defaults here,
// and only the second test sets them.
TConnection_Tab_Input Designed(int client_height) {
  TConnection_Tab_Input in;
  in.client_height = client_height;
  in.page_width = 1264;
  in.adapter_design_height = 137;
  in.adapter_width = 780;
  in.adapter_top = 60;
  in.device_design_height = 167;
  in.device_width = 900;
  in.update_button = QSize(90, 25);
  in.select_button = QSize(100, 30);
  in.offline_button = QSize(110, 30);
  in.scan_button = QSize(90, 25);
  in.connect_button = QSize(100, 30);
  in.progress_width = 12;
  return in;
}

}  // namespace

// The extra height is the client height above 600. Each list grows by half of it, truncated, with
// the adapter list capped at +70 and the device list at +200. For example, 740 gives 140 extra, so
// +70 each, which puts the adapter list at its cap.
TEST(Layout_Connection_Tab, ListsGrowWithHalfTheExtraHeightUpToTheirLimits) {
  struct Case {
    int client_height, adapter_height, device_height;
  } cases[] = {
      {600, 137, 167},           // at the minimum: design heights
      {500, 137, 167},           // below the minimum: design heights
      {601, 137, 167},           // 1/2 truncated
      {700, 137 + 50, 167 + 50}, // 100 above: both 50 taller
      {740, 137 + 70, 167 + 70}, // adapter list reaches its limit
      {1000, 137 + 70, 167 + 200},
      {1400, 137 + 70, 167 + 200},
  };
  for (const Case& c : cases) {
    const TConnection_Tab_Layout l = Layout_Connection_Tab(Designed(c.client_height));
    EXPECT_EQ(l.adapter_list.height(), c.adapter_height) << c.client_height;
    EXPECT_EQ(l.device_list.height(), c.device_height) << c.client_height;
  }
}

// When the page is too short, height is given up in a fixed order: the device list down to 60,
// then the adapter list down to 60, then the space above the adapter list, which stops at 36. For
// example, 380 = 60 + a + 75 + 60 + 4 + 30 + 4 + 22 + 60 gives adapter height a = 125.
TEST(Layout_Connection_Tab, ListsGiveUpHeightSoTheConnectButtonStaysOnThePage) {
  // Designed page, 700 px window: the lists need 60+187+75+217+4+30+4 = 577
  // px plus the 22 px version panel.
  struct Case {
    int page_height, adapter_height, device_height, adapter_top;
  } cases[] = {
      {0, 187, 217, 60},    // page height unknown: the window's rule alone
      {900, 187, 217, 60},  // room enough
      {599, 187, 217, 60},  // exactly enough
      {598, 187, 216, 60},  // one pixel short: the device list gives it
      {442, 187, 60, 60},   // the device list down to its floor
      {380, 125, 60, 60},   // then the adapter list
      {300, 60, 60, 45},    // then the space above the adapter list
      {200, 60, 60, 36},    // nothing left to give: the floors hold
  };
  for (const Case& c : cases) {
    TConnection_Tab_Input in = Designed(700);
    in.page_height = c.page_height;
    in.bottom_reserved = 22;
    const TConnection_Tab_Layout l = Layout_Connection_Tab(in);
    EXPECT_EQ(l.adapter_list.height(), c.adapter_height) << c.page_height;
    EXPECT_EQ(l.device_list.height(), c.device_height) << c.page_height;
    EXPECT_EQ(l.adapter_list.top(), c.adapter_top) << c.page_height;
    // The connect button and the controls keep their places to the lists.
    EXPECT_EQ(l.connect_button.y(), l.device_list.bottom() + 1 + 4) << c.page_height;
    EXPECT_EQ(l.device_list.top(), l.adapter_list.bottom() + 1 + 75) << c.page_height;
    // The update button sits its own height (25) plus a gap of 4 above the adapter list's top.
    EXPECT_EQ(l.update_button.y(), l.adapter_list.top() - 25 - 4) << c.page_height;
    // Below 300 the floors hold and the page cannot fit everything, so the fit is checked only
    // from 300 up.
    if (c.page_height >= 300) {
      EXPECT_LE(l.connect_button.y() + 30 + 4 + 22, c.page_height) << c.page_height;
    }
  }
}

TEST(Layout_Connection_Tab, ControlsFollowTheLists) {
  const TConnection_Tab_Layout l = Layout_Connection_Tab(Designed(700));
  // Adapter list centred, top as designed.
  EXPECT_EQ(l.adapter_list, QRect((1264 - 780) / 2, 60, 780, 187));
  // The caption sits 1 to the right of the list and 17 above it.
  EXPECT_EQ(l.adapter_caption, QPoint(243, 43));
  EXPECT_EQ(l.update_button, QPoint(242 + 780 - 90, 60 - 25 - 4));
  // The select button is centred under the list, 242 + (780 - 100) / 2 = 582. The offline button
  // takes the list's left edge.
  EXPECT_EQ(l.select_button, QPoint(242 + (780 - 100) / 2, 60 + 187 + 4));
  EXPECT_EQ(l.offline_button, QPoint(242, 60 + 187 + 4));
  // Device list 75 below the adapter list.
  const int dt = 60 + 187 + 75;
  EXPECT_EQ(l.device_list, QRect((1264 - 900) / 2, dt, 900, 217));
  EXPECT_EQ(l.device_caption, QPoint(183, dt - 17));
  EXPECT_EQ(l.scan_button, QPoint(182 + 900 - 90, dt - 25 - 4));
  // 400 is (900 - 100) / 2, so the connect button is centred under the device list.
  EXPECT_EQ(l.connect_button, QPoint(182 + 400, dt + 217 + 4));
  // The progress bar is 12 wide and lies just left of the device list, from 4 above its top to 3
  // below its bottom.
  EXPECT_EQ(l.progress, QRect(182 - 12, dt - 4, 12, 217 + 7));
}

// The last column gets the grid width minus the other columns and one line each (460 + 4 = 464),
// the 17 px scroll bar and 6 more, but never less than 150. For example, 638 - 487 = 151.
TEST(Layout_Main_Grids, LastParamColumnTakesTheRestButAtLeast150) {
  const std::vector<int> w = {200, 100, 100, 60};
  struct Case {
    int grid_width, expected;
  } cases[] = {
      {1000, 1000 - (464 + 17 + 6)},  // 4 columns + 4 lines, scroll bar 17, 6
      {638, 151},
      {637, 150},                     // exactly 150
      {636, 150},                     // would be 149
      {100, 150},                     // very narrow
  };
  for (const Case& c : cases) EXPECT_EQ(Param_Grid_Last_Column(c.grid_width, w, 1, 17), c.expected) << c.grid_width;
}

// The height is whole rows of row + line pixels within sheet - top - 5, plus 3. For example, 44 -
// 25 = 19 fits one row of 19, giving 22. A zero row height returns 3 instead of dividing by zero.
TEST(Layout_Main_Grids, ParamGridShowsWholeRowsOnly) {
  struct Case {
    int sheet, top, row, line, expected;
  } cases[] = {
      {600, 20, 18, 1, (575 / 19) * 19 + 3},
      {44, 20, 18, 1, 19 + 3},   // one row fits
      {43, 20, 18, 1, 3},        // none fits
      {600, 20, 0, 0, 3},        // degenerate row height
  };
  for (const Case& c : cases) EXPECT_EQ(Param_Grid_Height(c.sheet, c.top, c.row, c.line), c.expected);
  // The 5 pixels are taken off only when both flags are set.
  EXPECT_EQ(Param_Grid_Height_With_Scroll_Bar(300, true, true), 295);
  EXPECT_EQ(Param_Grid_Height_With_Scroll_Bar(300, false, true), 300);
  EXPECT_EQ(Param_Grid_Height_With_Scroll_Bar(300, true, false), 300);
}

TEST(Layout_Main_Grids, MonitorColumnAndPanels) {
  // 290 minus 112 (two columns plus two lines), 17 and 6 gives 155. At width 150 the result would
  // be 15, so the floor of 80 applies.
  EXPECT_EQ(Monitor_Grid_First_Column(290, {60, 50}, 1, 17), 290 - 112 - 17 - 6);
  EXPECT_EQ(Monitor_Grid_First_Column(150, {60, 50}, 1, 17), 80);
  // With room to spare, the panel keeps the given height of 329; at 400 it is cut down to 265.
  EXPECT_EQ(Monitor_Panel_1_Height(329, 600), 329);
  EXPECT_EQ(Monitor_Panel_1_Height(329, 400), 265);
  // The filler width is the difference less 3, and the first axis gets half of 1265, truncated, so
  // 632.
  EXPECT_EQ(Status_Filler_Width(1264, 1128), 133);
  EXPECT_EQ(Servis_Motion_Axis_1_Width(1265), 632);
}

// The lower splitter accepts 50 to 200, and only while messages are on and motion is off. The LP
// splitter accepts 299 to 550, the monitor splitter 126 to 466 for a 600 px height, and the OSC
// splitter 174 upward.
TEST(Splitters, AcceptOnlyInsideTheirLimits) {
  struct Case {
    int size;
    bool messages, motion, accepted;
  } dolni[] = {
      {49, true, false, false}, {50, true, false, true},  {200, true, false, true},
      {201, true, false, false}, {100, false, false, false}, {100, false, true, false},
      {100, true, true, false},
  };
  for (const Case& c : dolni)
    EXPECT_EQ(Splitter_Dolni_Accepts(c.size, c.messages, c.motion), c.accepted) << c.size;
  EXPECT_FALSE(Splitter_LP_Accepts(298));
  EXPECT_TRUE(Splitter_LP_Accepts(299));
  EXPECT_TRUE(Splitter_LP_Accepts(550));
  EXPECT_FALSE(Splitter_LP_Accepts(551));
  EXPECT_FALSE(Splitter_Monitor_Accepts(125, 600));
  EXPECT_TRUE(Splitter_Monitor_Accepts(126, 600));
  EXPECT_TRUE(Splitter_Monitor_Accepts(466, 600));
  EXPECT_FALSE(Splitter_Monitor_Accepts(467, 600));
  EXPECT_FALSE(Splitter_OSC_Accepts(173));
  EXPECT_TRUE(Splitter_OSC_Accepts(174));
}

// Equal first two arguments mean nothing to do, whatever the flag. Otherwise the set flag refuses
// the switch and a clear flag allows it.
TEST(Main_Tab, ModifiedTabsAreRefused) {
  EXPECT_EQ(Main_Tab_Decision(1, 1, false), TTab_Decision::Nothing);
  EXPECT_EQ(Main_Tab_Decision(1, 1, true), TTab_Decision::Nothing);
  EXPECT_EQ(Main_Tab_Decision(0, 1, true), TTab_Decision::Refuse);
  EXPECT_EQ(Main_Tab_Decision(0, 2, false), TTab_Decision::Switch);
}

// (1920 - 1281) / 2 = 319.5 becomes 319. (800 - 1001) / 2 = -100.5 becomes -100 and (600 - 603) /
// 2 becomes -1: truncation toward zero, not floor.
TEST(Placement, CentreTruncatesTowardZero) {
  EXPECT_EQ(Center_On_Rect(QRect(0, 0, 1920, 1080), QSize(1281, 977)), QPoint(319, 51));
  EXPECT_EQ(Center_On_Rect(QRect(0, 0, 800, 600), QSize(1001, 603)), QPoint(-100, -1));
}
