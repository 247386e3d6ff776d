// The chart's four Y axes as settings: caption, automatic or fixed range,
// the range cells, the scale type, reversal and autohide, and which axes a
// channel set shows. Plain data: the chart widget draws the axes from these
// settings, the axis grid edits them, record and layout files store them.
//
// Axis k (1..4) is "1st Left", "1st Right", "2nd Left", "2nd Right" (the
// channel list's axis names in that order). The cells of the axis grid are
// state of their own: the minimum and maximum texts are what a fixed range
// is read from, and what a file stores.
//
// UI thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class T_Osc_Channel_List;

// Columns of the axis grid.
namespace Osc_Axis_Col {
constexpr int Name = 0;
constexpr int Caption = 1;
constexpr int Autorange = 2;
constexpr int Min = 3;
constexpr int Max = 4;
constexpr int Type = 5;
constexpr int Reverse = 6;
constexpr int Autohide = 7;
constexpr int Count = 8;
}  // namespace Osc_Axis_Col

// Scale types, in the order of the names (8,10) "Linear", (8,11) "Log",
// (8,12) "10EE" (a logarithmic scale labelled in exponent form).
enum class TOsc_Scaling : int { Linear = 0, Log = 1, Log_Exponent = 2 };

constexpr int Osc_Y_Axis_Count = 4;
// Range extension of an automatic axis on each side, as a fraction of the data's span.
constexpr double Osc_Range_Extension = 0.05;
// Numbers below this or from Osc_Exponent_High on in magnitude are shown with an exponent.
constexpr double Osc_Exponent_Low = 1e-6;
constexpr double Osc_Exponent_High = 1e6;
// The most characters of a text the page draws (an axis caption on the chart,
// a grid cell); a longer one is drawn cut, its last character an ellipsis. A
// record may hold a caption of millions of characters, which would take
// seconds to lay out at every layout pass and repaint; the axis keeps and
// saves it whole.
constexpr int Osc_Drawn_Text_Max = 200;

// One Y axis.
struct T_Osc_Y_Axis {
  QString Caption = QStringLiteral("-");
  bool Auto_Range = true;  // both ends automatic; else fixed to Start .. Stop
  double Start = 0.0;
  double Stop = 1.0;
  QString Min_Text = QStringLiteral("0.0");  // the grid's minimum cell
  QString Max_Text = QStringLiteral("1.0");  // the grid's maximum cell
  TOsc_Scaling Scaling = TOsc_Scaling::Linear;
  bool Reversed = false;
  bool Autohide = true;  // hidden while no visible recorded channel uses it
  bool Visible = true;   // as the last Apply_Visibility left it
};

class T_Osc_Axis_List {
 public:
  T_Osc_Axis_List() { Init(); }

  // Init_Osc_Axis_Grid: every axis caption "-", automatic, 0 .. 1, linear,
  // not reversed, autohide on; the scaling names loaded.
  void Init();

  // Axis k = 1..4 (an index outside is taken as axis 1).
  T_Osc_Y_Axis& Axis(int k) { return axes_[Index(k)]; }
  const T_Osc_Y_Axis& Axis(int k) const { return axes_[Index(k)]; }

  // Osc_Scaling_Names and Osc_Axis_Scaling_Index: 1..3 for the matching
  // name, 4 when none matches.
  const std::array<QString, 3>& Scaling_Names() const { return scaling_names_; }
  int Scaling_Index(const QString& text) const;
  QString Scaling_Name(TOsc_Scaling s) const { return scaling_names_[size_t(s)]; }

  // Toggle_Osc_Axis_Fixed(k): a fixed axis becomes automatic; an automatic
  // one fixed, its start and stop read from the minimum and maximum cells.
  // A cell that is no number: false with the conversion message in *error,
  // the axis stays automatic.
  bool Toggle_Fixed(int k, QString* error = nullptr);

  // Which axes a channel set shows (the visibility step of
  // Apply_Osc_Channel_Settings): an axis is used by a recorded, visible
  // row; without any, axis 1 counts as used; an axis is shown when its
  // autohide is off or it is used. Sets each axis's Visible and returns
  // the four flags.
  std::array<bool, 4> Apply_Visibility(const T_Osc_Channel_List& channels);

  // The cell text of the axis grid's row k, column c (the check-box columns
  // "-1" or "0", the name column the axis name).
  QString Cell(int k, int column) const;

 private:
  static size_t Index(int k) { return (k >= 1 && k <= Osc_Y_Axis_Count) ? size_t(k - 1) : 0; }
  std::array<T_Osc_Y_Axis, 4> axes_;
  std::array<QString, 3> scaling_names_;
};

// The program's Y axes.
T_Osc_Axis_List& Osc_Y_Axes();
int Osc_Axis_Scaling_Index(const QString& text);
