/*
 * Computes pixel layout for the main window: placement of the connection page's lists and buttons,
 * column widths and heights of the parameter and monitor grids, size limits for the splitters, the
 * tab-switch rule and centring of a window. Every function takes sizes and returns numbers or
 * rectangles; none keeps state, so the caller applies the results to the widgets.
 */
#include "Main_Window_Sizing.h"

#include <algorithm>

int Connection_Extra_Height(int client_height) {
  // Half the height above the 600 px minimum, e.g. a client height of 800 gives 100; at or below
  // the minimum it is 0.
  return client_height > Main_Window_Min_Height ? (client_height - Main_Window_Min_Height) / 2 : 0;
}

TConnection_Tab_Layout Layout_Connection_Tab(const TConnection_Tab_Input& in) {
  TConnection_Tab_Layout out;
  const int extra = Connection_Extra_Height(in.client_height);

  // Each list grows with the window, but the adapter list by at most 70 px and the device list by
  // at most 200 px.
  int ah = std::min(in.adapter_design_height + extra, in.adapter_design_height + 70);
  int dh = std::min(in.device_design_height + extra, in.device_design_height + 200);
  int top = in.adapter_top;
  if (in.page_height > 0) {
    // What the page lacks below the connect button, taken from the device
    // list, then the adapter list, then the space above the adapter list.
    int over = top + ah + 75 + dh + 4 + in.connect_button.height() + 4 + in.bottom_reserved - in.page_height;
    auto give = [&over](int& v, int floor) {
      // Takes no more than over and never below the floor; a floor of min(v, minimum) means a
      // value already under the minimum is left as it is rather than grown.
      if (over <= 0 || v <= floor) return;
      const int d = std::min(over, v - floor);
      v -= d;
      over -= d;
    };
    give(dh, std::min(dh, Connection_Min_List_Height));
    give(ah, std::min(ah, Connection_Min_List_Height));
    give(top, std::min(top, Connection_Min_Adapter_Top));
  }

  // Both lists are centred horizontally on the page.
  const int al = (in.page_width - in.adapter_width) / 2;
  out.adapter_list = QRect(al, top, in.adapter_width, ah);
  const int abottom = top + ah;
  // Captions sit 17 px above their list, the top-right buttons 4 px above it.
  out.adapter_caption = QPoint(al + 1, top - 17);
  out.update_button = QPoint(al + in.adapter_width - in.update_button.width(), top - in.update_button.height() - 4);
  out.select_button = QPoint(al + (in.adapter_width - in.select_button.width()) / 2, abottom + 4);
  out.offline_button = QPoint(al, out.select_button.y());

  const int dl = (in.page_width - in.device_width) / 2;
  const int dt = abottom + 75;
  out.device_list = QRect(dl, dt, in.device_width, dh);
  out.device_caption = QPoint(dl + 1, dt - 17);
  out.scan_button = QPoint(dl + in.device_width - in.scan_button.width(), dt - in.scan_button.height() - 4);
  out.connect_button = QPoint(dl + (in.device_width - in.connect_button.width()) / 2, dt + dh + 4);
  // The progress bar stands to the left of the device list, from 4 px above it to 3 px below its
  // bottom.
  out.progress = QRect(dl - in.progress_width, dt - 4, in.progress_width, dh + 7);
  return out;
}

namespace {

// The room the given columns take, each with its grid line.
int Columns_Width(const std::vector<int>& widths, int line_width) {
  int used = 0;
  for (int w : widths) used += w + line_width;
  return used;
}

}  // namespace

int Param_Grid_Last_Column(int grid_width, const std::vector<int>& widths, int line_width, int scroll_width) {
  // Takes the other columns, each with its grid line, the scroll bar and 6 px from the grid width,
  // keeping at least 150.
  return std::max(150, grid_width - Columns_Width(widths, line_width) - scroll_width - 6);
}

int Param_Grid_Height(int sheet_height, int grid_top, int row_height, int line_width) {
  const int step = row_height + line_width;
  // Guards the division; with no positive row step the grid gets only the 3 px frame.
  if (step <= 0) return 3;
  const int rows = (sheet_height - grid_top - 5) / step;
  return rows * step + 3;
}

int Param_Grid_Height_With_Scroll_Bar(int height, bool changed, bool horizontal_scroll_bar) {
  return (changed && horizontal_scroll_bar) ? height - 5 : height;
}

int Monitor_Grid_First_Column(int grid_width, const std::vector<int>& widths_1_2, int line_width,
                              int scroll_width) {
  return std::max(80, grid_width - Columns_Width(widths_1_2, line_width) - scroll_width - 6);
}

int Monitor_Panel_1_Height(int current, int right_panel_height) {
  // Keeps at least 135 px of the right panel for what lies below the first monitor panel.
  const int limit = right_panel_height - 135;
  return current > limit ? limit : current;
}

int Status_Filler_Width(int client_width, int left) { return client_width - left - 3; }

int Servis_Motion_Axis_1_Width(int lower_panel_width) { return lower_panel_width / 2; }

bool Splitter_Dolni_Accepts(int size, bool messages_visible, bool servis_motion_visible) {
  // While the manual-motion panel shows, this splitter is refused; otherwise the messages must be
  // visible and the size 50 to 200.
  if (servis_motion_visible) return false;
  return messages_visible && size >= 50 && size <= 200;
}

bool Splitter_LP_Accepts(int size) { return size >= 299 && size <= 550; }

bool Splitter_Monitor_Accepts(int size, int right_panel_height) {
  // Both sides keep room: at least 126 px above and 134 px left below.
  return size >= 126 && right_panel_height - size >= 134;
}

bool Splitter_OSC_Accepts(int size) { return size >= 174; }

TTab_Decision Main_Tab_Decision(int active_page, int tab_index, bool tab_modified) {
  if (active_page == tab_index) return TTab_Decision::Nothing;
  if (tab_modified) return TTab_Decision::Refuse;
  return TTab_Decision::Switch;
}

QPoint Center_On_Rect(const QRect& area, const QSize& size) {
  // Integer halves round toward zero, so an odd leftover puts the window half a pixel up-left, and
  // a window larger than the area starts before its left or top edge.
  return QPoint(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}
