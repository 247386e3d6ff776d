// The chart's Y axes as settings.
#include "Osc_Axis_Func.h"

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Osc_Channel_Func.h"

// Holds the chart's four Y axes and the three scaling names, and converts between the axis grid's
// texts and the axis records. Init resets every axis and rebuilds its minimum and maximum cells
// from the numeric range. Toggle_Fixed reads a fixed range back from those cells. Apply_Visibility
// works out each axis's shown flag from the channel list, and Cell renders one grid row.
// Scaling_Index compares against the names that Init loads, which the constructor does before any
// use.
void T_Osc_Axis_List::Init() {
  axes_.fill(T_Osc_Y_Axis{});
  for (T_Osc_Y_Axis& a : axes_) {
    // The cells are rebuilt from Start and Stop, so a later Toggle_Fixed reads back the same
    // range.
    a.Min_Text = Float_To_Str_Dot(a.Start, 1);
    a.Max_Text = Float_To_Str_Dot(a.Stop, 1);
  }
  scaling_names_ = {Lang_Text(8, 10), Lang_Text(8, 11), Lang_Text(8, 12)};
}

int T_Osc_Axis_List::Scaling_Index(const QString& text) const {
  for (size_t i = 0; i < scaling_names_.size(); ++i)
    if (scaling_names_[i] == text) return int(i) + 1;
  return 4;
}

bool T_Osc_Axis_List::Toggle_Fixed(int k, QString* error) {
  T_Osc_Y_Axis& a = Axis(k);
  // Only the change from automatic to fixed parses the cells; going back to automatic leaves Start
  // and Stop as they were.
  if (!a.Auto_Range) {
    a.Auto_Range = true;
    return true;
  }
  try {
    // Both cells are parsed before any field changes, so a bad maximum leaves Start untouched and
    // the axis automatic.
    const double start = Str_To_Float_No_Spaces(a.Min_Text);
    const double stop = Str_To_Float_No_Spaces(a.Max_Text);
    a.Start = start;
    a.Stop = stop;
    a.Auto_Range = false;
    return true;
  } catch (const EConvertError& e) {
    if (error) *error = e.Message();
    return false;
  }
}

std::array<bool, 4> T_Osc_Axis_List::Apply_Visibility(const T_Osc_Channel_List& channels) {
  std::array<bool, 4> used{};
  for (int r = 1; r <= channels.Count(); ++r) {
    const T_Osc_Channel& c = channels.Channel(r);
    if (!c.Enable) continue;
    const int k = channels.Axis_Name_Index(channels.Cell(r, Osc_Channel_Col::Y_Axis));
    // An unknown axis name (index 5) is ignored. An axis counts as used once any recorded row on
    // it is visible: rows with Visible false, then true, give true.
    if (k >= 1 && k <= 4) used[size_t(k - 1)] = used[size_t(k - 1)] || c.Visible;
  }
  // With no used axis, axis 1 counts as used, so at least axis 1 is shown even when every axis has
  // autohide on.
  if (!used[0] && !used[1] && !used[2] && !used[3]) used[0] = true;
  std::array<bool, 4> shown{};
  for (size_t i = 0; i < 4; ++i) {
    shown[i] = !axes_[i].Autohide || used[i];
    axes_[i].Visible = shown[i];
  }
  return shown;
}

QString T_Osc_Axis_List::Cell(int k, int column) const {
  const T_Osc_Y_Axis& a = Axis(k);
  // The check-box columns use "-1" for true and "0" for false.
  auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
  switch (column) {
    case Osc_Axis_Col::Name:
      // An out-of-range k names axis 1, matching what Axis returns.
      return Osc_Axis_Name_Texts()[Index(k)];
    case Osc_Axis_Col::Caption:
      return a.Caption;
    case Osc_Axis_Col::Autorange:
      return flag(a.Auto_Range);
    case Osc_Axis_Col::Min:
      return a.Min_Text;
    case Osc_Axis_Col::Max:
      return a.Max_Text;
    case Osc_Axis_Col::Type:
      return Scaling_Name(a.Scaling);
    case Osc_Axis_Col::Reverse:
      return flag(a.Reversed);
    case Osc_Axis_Col::Autohide:
      return flag(a.Autohide);
    default:
      return QString();
  }
}

T_Osc_Axis_List& Osc_Y_Axes() {
  // A function-local static is built on first use, and its constructor loads the scaling names
  // then.
  static T_Osc_Axis_List axes;
  return axes;
}

int Osc_Axis_Scaling_Index(const QString& text) { return Osc_Y_Axes().Scaling_Index(text); }
