// Sizing arithmetic of the main window: where the controls of the connection
// page go, how the parameter and monitor grids fill their panels, the limits
// of the splitters and the rule of the main tab strip. Pure functions; the
// window applies their results.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

constexpr int Main_Window_Min_Width = 1000;
constexpr int Main_Window_Min_Height = 600;

// ---- Connection page ---------------------------------------------------

struct TConnection_Tab_Input {
  int client_height = 0;       // client height of the main window
  int page_width = 0;          // width of the connection page
  int adapter_design_height = 0;
  int adapter_width = 0;
  int adapter_top = 0;         // stays as designed
  int device_design_height = 0;
  int device_width = 0;
  QSize update_button, select_button, offline_button, scan_button, connect_button;
  int progress_width = 0;      // the vertical scan progress bar
  // Height the page really has (0: not known, the lists follow the window
  // alone) and what its bottom edge keeps for the version panel. The lists
  // give up height, the device list first, so that the connect button stays
  // on the page whatever the lower panels take.
  int page_height = 0;
  int bottom_reserved = 0;
};

// Smallest heights the lists and the adapter list's top give up to.
constexpr int Connection_Min_List_Height = 60;
constexpr int Connection_Min_Adapter_Top = 36;

struct TConnection_Tab_Layout {
  QRect adapter_list;
  QPoint adapter_caption;      // StaticText_Net_Adaptery
  QPoint update_button;        // BitBtn_Update_Adapteru
  QPoint select_button;        // BitBtn_Vyber_Adapteru
  QPoint offline_button;       // BitBtn_Offline_Rezim
  QRect device_list;
  QPoint device_caption;       // StaticText_Seznam_zarizeni
  QPoint scan_button;          // BitBtn_Scan_Zarizeni_na_Sbernici
  QPoint connect_button;       // BitBtn_Pripojeni_k_Zarizeni
  QRect progress;              // QProgressBar_Scan
};

// Extra height the lists may grow by: half of what the client height exceeds
// the minimum window height.
int Connection_Extra_Height(int client_height);
TConnection_Tab_Layout Layout_Connection_Tab(const TConnection_Tab_Input& in);

// ---- Parameter and monitor grids ----------------------------------------

// Width of the last column (index 4) of the parameter grid: what the other
// columns leave, at least 150. widths holds columns 0..3.
int Param_Grid_Last_Column(int grid_width, const std::vector<int>& widths, int line_width, int scroll_width);
// Height of the parameter grid in whole rows.
int Param_Grid_Height(int sheet_height, int grid_top, int row_height, int line_width);
// The same, 5 px shorter when a changed height leaves a horizontal scroll bar.
int Param_Grid_Height_With_Scroll_Bar(int height, bool changed, bool horizontal_scroll_bar);
// First column of a monitor grid: what columns 1 and 2 leave, at least 80.
int Monitor_Grid_First_Column(int grid_width, const std::vector<int>& widths_1_2, int line_width,
                              int scroll_width);
// Height of the first monitor panel within the right-hand panel.
int Monitor_Panel_1_Height(int current, int right_panel_height);
// Width of the filler of the status bar.
int Status_Filler_Width(int client_width, int left);
// Width of the first axis's manual-motion panel.
int Servis_Motion_Axis_1_Width(int lower_panel_width);

// ---- Splitters ------------------------------------------------------------

bool Splitter_Dolni_Accepts(int size, bool messages_visible, bool servis_motion_visible);
bool Splitter_LP_Accepts(int size);
bool Splitter_Monitor_Accepts(int size, int right_panel_height);
bool Splitter_OSC_Accepts(int size);

// ---- Main tab strip -------------------------------------------------------

enum class TTab_Decision { Nothing, Refuse, Switch };
// What selecting a tab does: nothing when it is the active page, refused when
// the tab is marked modified, otherwise a switch to the page of that index.
TTab_Decision Main_Tab_Decision(int active_page, int tab_index, bool tab_modified);

// ---- Window placement -----------------------------------------------------

// Centre of a window of this size on a rectangle (divisions toward zero).
QPoint Center_On_Rect(const QRect& area, const QSize& size);
