// How a channel's curve is drawn: limits and the visibility rule.
#include "Osc_Line_Point_Func.h"

#include <algorithm>

#include "Osc_Channel_Func.h"

void Osc_Clamp_Line_Point(T_Osc_Channel& c) {
  using namespace Osc_Line_Point_Limits;
  // Dash_Styles 5 gives the range 0..4.
  c.Line_Style = std::clamp<int32_t>(c.Line_Style, 0, Dash_Styles - 1);
  c.Line_Width = std::clamp<int32_t>(c.Line_Width, Line_Width_Min, Line_Width_Max);
  // Point_Symbol is unsigned, so only the upper limit is needed.
  c.Point_Symbol = static_cast<uint8_t>(std::min<int>(c.Point_Symbol, Point_Symbols - 1));
  c.Point_Size = std::clamp<int32_t>(c.Point_Size, Point_Size_Min, Point_Size_Max);
  c.Point_Border_Width = std::clamp<int32_t>(c.Point_Border_Width, Border_Width_Min, Border_Width_Max);
  if (!c.Line_Visible && !c.Point_Visible) c.Line_Visible = true;
}

void Osc_Keep_Line_Or_Points(bool& line_visible, bool& point_visible, bool line_changed) {
  // Unticking the line box shows the points. Unticking the point box (line_changed false,
  // point_visible false) shows the line.
  if (line_changed && !line_visible) point_visible = true;
  if (!line_changed && !point_visible) line_visible = true;
}
