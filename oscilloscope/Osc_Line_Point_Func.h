// How a channel's curve is drawn, without widgets: the limits of the line
// and point settings of T_Osc_Channel as the line and point dialog offers
// them, and the rule that line and points are never both hidden.
//
// Dash styles 0..4: solid, dash, dot, dash-dot, dash-dot-dot. Point symbols
// 0..14 in the order of Qwt's symbol styles: ellipse, rectangle, diamond,
// triangle, down, up, left and right triangles, cross, diagonal cross,
// horizontal and vertical line, star, six-pointed star, hexagon.
//
// UI thread only.
#pragma once

#include <cstdint>

struct T_Osc_Channel;

namespace Osc_Line_Point_Limits {
constexpr int Dash_Styles = 5;
constexpr int Point_Symbols = 15;
constexpr int Line_Width_Min = 1, Line_Width_Max = 10;
constexpr int Point_Size_Min = 1, Point_Size_Max = 99;
constexpr int Border_Width_Min = 1, Border_Width_Max = 10;
}  // namespace Osc_Line_Point_Limits

// The line and point settings brought inside the dialog's limits (a value
// read from a file or typed may lie outside): widths, size, dash style and
// symbol clamped; when both the line and the points are hidden, the line is
// shown.
void Osc_Clamp_Line_Point(T_Osc_Channel& channel);

// A visibility box was unticked: the other one is ticked, so that line and
// points are never both hidden. line_changed tells which box the user
// clicked.
void Osc_Keep_Line_Or_Points(bool& line_visible, bool& point_visible, bool line_changed);
