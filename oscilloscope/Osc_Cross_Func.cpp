// The oscilloscope's measuring cursors.
#include "Osc_Cross_Func.h"

#include <algorithm>
#include <cmath>

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Osc_Func.h"
#include "Pom_Funkce.h"

// Each entry is one column of the cursor grid, in the order of the Osc_Cross_Col constants; the
// trailing comments name the columns. The last number of each entry is the column width, the same
// kind of width Osc_Cross_Measure_Widths gives.
const std::array<T_Osc_Column, Osc_Cross_Col::Count> Osc_Cross_Columns = {{
    {8, 20, 25},   // No.
    {8, 21, 70},   // Visible
    {8, 22, 70},   // Vis.Val.
    {8, 24, 70},   // Snap
    {8, 23, 70},   // Y Axis
    {8, 25, 190},  // Curve Name
    {8, 26, 130},  // Time [s]
    {8, 27, 130},  // Value [?]
}};

int64_t Osc_Nearest_Index(const std::vector<double>& time, int64_t count, double x) {
  count = std::min<int64_t>(count, int64_t(time.size()));
  if (count <= 0) return -1;
  const auto end = time.begin() + count;
  const auto at = std::lower_bound(time.begin(), end, x);
  if (at == time.begin()) return 0;
  if (at == end) return count - 1;
  const int64_t i = at - time.begin();
  return (x - time[size_t(i - 1)] <= time[size_t(i)] - x) ? i - 1 : i;
}

// Entry 0 of the table is taken as the shared time axis of every curve. Only entries from 1 to
// Count() are searched.
bool Osc_Snap_Nearest(const T_Osc_Series_Table& series, const std::vector<T_Osc_Snap_Curve>& curves, double x,
                      QPointF at, const std::function<QPointF(int y_axis, double x, double y)>& to_pixel,
                      T_Osc_Snap& snap) {
  if (series.Count() == 0) return false;
  const std::vector<double>& time = series.Entry(0).Vector;
  bool found = false;
  double best = 0.0;
  for (const T_Osc_Snap_Curve& c : curves) {
    if (c.Series < 1 || c.Series > series.Count()) continue;
    const std::vector<double>& values = series.Entry(c.Series).Vector;
    // The search runs over values.size() times only, so a curve with fewer values than the time
    // axis is searched just where it has samples.
    const int64_t i = Osc_Nearest_Index(time, int64_t(values.size()), x);
    if (i < 0) continue;
    const double t = time[size_t(i)];
    const double v = values[size_t(i)];
    const QPointF p = to_pixel(c.Y_Axis, t, v);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
    const double d = std::hypot(p.x() - at.x(), p.y() - at.y());
    // Strictly smaller wins, so on equal canvas distance the curve listed earlier in curves is
    // kept.
    if (!found || d < best) {
      found = true;
      best = d;
      snap = {c.Series, i, t, v, c.Y_Axis};
    }
  }
  return found;
}

// result is zeroed first, so it reads 0 after a false return or an unknown function.
bool Osc_Statistic(const std::vector<double>& values, int64_t a, int64_t b, int function, double& result) {
  result = 0.0;
  // Cursor order does not matter: a = 7, b = 3 gives i = 3, j = 7 and n = 5 samples. After the
  // range check n is never below 1, so the divisions cannot divide by zero.
  const int64_t i = std::min(a, b);
  const int64_t j = std::max(a, b);
  if (i < 0 || j >= int64_t(values.size())) return false;
  const auto first = values.begin() + i;
  const auto last = values.begin() + j + 1;
  const double n = double(j - i + 1);
  switch (function) {
    case Measure_Maximum:
      // Starts the maximum at a value below any ordinary double, so the first sample always
      // replaces it.
      result = -1.7e308;
      for (auto v = first; v != last; ++v) result = std::max(result, *v);
      break;
    case Measure_Minimum:
      result = 1.7e308;
      for (auto v = first; v != last; ++v) result = std::min(result, *v);
      break;
    case Measure_Average: {
      double sum = 0.0;
      for (auto v = first; v != last; ++v) sum += *v;
      result = sum / n;
      break;
    }
    case Measure_RMS: {
      double sum = 0.0;
      for (auto v = first; v != last; ++v) sum += *v * *v;
      result = std::sqrt(sum / n);
      break;
    }
    default:
      break;
  }
  return true;
}

QString Osc_Cross_Caption(int k, const QString& x, const QString& y) {
  const QString n = QString::number(k);
  // QChar 0x000D is the carriage return that splits the caption into its time line and its value
  // line.
  return n + QStringLiteral("| Time:  ") + x + QChar(0x000D) + n + QStringLiteral("| Value: ") + y;
}

// ---- The cursors -------------------------------------------------------------------

T_Osc_Cross::T_Osc_Cross(const T_Osc_Series_Table& series, const T_Osc_Channel_List& channels)
    : series_(series), channels_(channels) {
  Init();
}

// Only the cursors, texts, function and Calculate flag are reset. The Axes and Snap_Finder
// callbacks stay as they were set.
void T_Osc_Cross::Init() {
  cursors_.fill(T_Osc_Cursor{});
  for (int k = 1; k <= 2; ++k) {
    auto& row = cells_[Index(k)];
    row.fill(QString());
    row[Osc_Cross_Col::No] = QStringLiteral(" ") + QString::number(k);
    row[Osc_Cross_Col::Y_Axis] = Axis_Name(1);
    row[Osc_Cross_Col::Curve] = row[Osc_Cross_Col::Time] = row[Osc_Cross_Col::Value] = QStringLiteral("-");
  }
  delta_.fill(QStringLiteral("-"));
  result_ = QStringLiteral("- ");
  calculate_enabled_ = false;
  function_ = Measure_Maximum;
}

QString T_Osc_Cross::Axis_Name(int k) const {
  return (k >= 1 && k <= 4) ? Osc_Axis_Name_Texts()[size_t(k - 1)] : QString();
}

int T_Osc_Cross::Axis_Index(const QString& name) const {
  const auto names = Osc_Axis_Name_Texts();
  for (int k = 1; k <= 4; ++k)
    if (names[size_t(k - 1)] == name) return k;
  // 5 lies outside 1..4, so Show falls back to the first shown axis for a name that matches no
  // axis.
  return 5;
}

T_Osc_Axes_View T_Osc_Cross::Axes_Now() const {
  if (Axes) return Axes();
  // From stays zero-filled, so with no Axes callback every Middle is 0.5.
  T_Osc_Axes_View v;
  v.To.fill(1.0);
  v.Shown[0] = v.Shown[1] = true;
  return v;
}

int64_t T_Osc_Cross::Point_Count(int series) const {
  if (series < 1 || series > series_.Count()) return 0;
  // A sample is only usable where both its time and its value exist. Time 1000 and values 998
  // gives 998.
  return std::min<int64_t>(int64_t(series_.Entry(0).Vector.size()), int64_t(series_.Entry(series).Vector.size()));
}

bool T_Osc_Cross::Snapped(int k, int& series, int64_t& index) const {
  const T_Osc_Cursor& c = Cursor(k);
  series = c.Snapped_Series;
  index = c.Snapped_Idx;
  // series and index are written even on a false return, so callers must check the result before
  // using them.
  return c.Snap && c.Snapped_Series >= 1 && c.Snapped_Idx >= 0 && c.Snapped_Idx < Point_Count(c.Snapped_Series);
}

bool T_Osc_Cross::Same_Series() const {
  int s1 = 0, s2 = 0;
  int64_t i1 = -1, i2 = -1;
  return Snapped(1, s1, i1) && Snapped(2, s2, i2) && s1 == s2;
}

// On failure X and Y keep the position given, and only the snap link is cleared.
void T_Osc_Cross::Snap_Now(int k) {
  T_Osc_Cursor& c = Cursor(k);
  T_Osc_Snap s;
  if (c.Snap && Snap_Finder && Snap_Finder(c, s)) {
    c.X = s.X;
    c.Y = s.Y;
    c.Y_Axis = s.Y_Axis;
    c.Snapped_Series = s.Series;
    c.Snapped_Idx = s.Index;
  } else {
    c.Snapped_Series = 0;
    c.Snapped_Idx = -1;
  }
}

void T_Osc_Cross::Show(int k) {
  T_Osc_Cursor& c = Cursor(k);
  const T_Osc_Axes_View axes = Axes_Now();
  c.X = axes.Middle(0);
  const int own = Axis_Index(cells_[Index(k)][Osc_Cross_Col::Y_Axis]);
  int axis = 0;
  // Shown is indexed directly by the axis number, because index 0 is the time axis.
  if (own >= 1 && own <= 4 && axes.Shown[size_t(own)]) {
    axis = own;
  } else {
    for (int a = 1; a <= 4 && axis == 0; ++a)
      if (axes.Shown[size_t(a)]) axis = a;
  }
  if (axis != 0) {
    c.Y_Axis = axis;
    c.Y = axes.Middle(axis);
  }
  // Snapping comes after centring, so a snapping cursor moves from the middle onto the nearest
  // sample and takes that curve's Y axis.
  Snap_Now(k);
  c.Visible = true;
}

void T_Osc_Cross::Hide(int k) {
  T_Osc_Cursor& c = Cursor(k);
  // The early return leaves a hidden cursor's texts and the shared delta and result untouched.
  if (!c.Visible) return;
  c.Visible = false;
  c.Snapped_Series = 0;
  c.Snapped_Idx = -1;
  cells_[Index(k)][Osc_Cross_Col::Time] = cells_[Index(k)][Osc_Cross_Col::Value] = QStringLiteral("-");
  delta_.fill(QStringLiteral("-"));
  result_ = QStringLiteral("- ");
  calculate_enabled_ = false;
}

void T_Osc_Cross::Hide_All() {
  Hide(1);
  Hide(2);
}

void T_Osc_Cross::Update_Readout(int k) {
  T_Osc_Cursor& c = Cursor(k);
  int series = 0;
  int64_t index = -1;
  // Clearing a stale snap here makes the curve lookup below use channel row 0 rather than a series
  // that no longer holds the sample.
  if (!Snapped(k, series, index)) {
    // Its sample is gone (or it never had one).
    c.Snapped_Series = 0;
    c.Snapped_Idx = -1;
  }
  const QString x = Float_To_Str_Grouped(c.X, 6);
  const QString y = Float_To_Str_Grouped(c.Y, 3);
  auto& row = cells_[Index(k)];
  row[Osc_Cross_Col::Time] = x;
  row[Osc_Cross_Col::Value] = y;
  c.Caption = Osc_Cross_Caption(k, x, y);
  row[Osc_Cross_Col::Y_Axis] = Axis_Name(c.Y_Axis);
  const int channel_row = c.Snapped_Series >= 1 ? series_.Entry(c.Snapped_Series).Channel_Row : 0;
  row[Osc_Cross_Col::Curve] =
      channels_.Valid_Row(channel_row) ? channels_.Cell(channel_row, Osc_Channel_Col::Name) : QStringLiteral("-");
}

void T_Osc_Cross::Update_Delta() {
  // Any move invalidates an earlier result, so it is reset to "- ". When a cursor is hidden,
  // calculate_enabled_ is left as it was.
  if (cursors_[0].Visible && cursors_[1].Visible) {
    delta_[0] = Float_To_Str_Grouped(cursors_[0].X - cursors_[1].X, 6);
    delta_[1] = Float_To_Str_Grouped(cursors_[0].Y - cursors_[1].Y, 3);
    calculate_enabled_ = Same_Series();
    result_ = QStringLiteral("- ");
  } else {
    delta_.fill(QStringLiteral("-"));
  }
}

void T_Osc_Cross::Drag(int k, double x, double y) {
  T_Osc_Cursor& c = Cursor(k);
  c.X = x;
  c.Y = y;
  // Snapping runs before the readout, so the grid and caption show the sample's time and value,
  // not the raw drag point.
  Snap_Now(k);
  Update_Readout(k);
  Update_Delta();
}

void T_Osc_Cross::Toggle_Visible(int k) {
  if (Cursor(k).Visible) {
    // Hide already resets the differences and the result, so this path needs no Update_Delta.
    Hide(k);
    return;
  }
  Show(k);
  Update_Readout(k);
  Update_Delta();
}

void T_Osc_Cross::Toggle_Caption(int k) { Cursor(k).Caption_Visible = !Cursor(k).Caption_Visible; }

void T_Osc_Cross::Toggle_Snap(int k) {
  T_Osc_Cursor& c = Cursor(k);
  c.Snap = !c.Snap;
  if (c.Visible) {
    Snap_Now(k);
    Update_Readout(k);
    Update_Delta();
  } else {
    // A hidden cursor only drops its link. Show will call Snap_Now again with the new setting.
    c.Snapped_Series = 0;
    c.Snapped_Idx = -1;
  }
}

void T_Osc_Cross::Set_Y_Axis(int k, int axis) {
  if (axis < 1 || axis > 4) return;
  if (!Axes_Now().Shown[size_t(axis)])
    Show_Message_Dialog(Lang_Text(8, 28), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  Cursor(k).Y_Axis = axis;
  cells_[Index(k)][Osc_Cross_Col::Y_Axis] = Axis_Name(axis);
  if (Cursor(k).Visible) {
    Update_Readout(k);
    Update_Delta();
  }
}

void T_Osc_Cross::Calculate() {
  // Same_Series has already checked that both indices lie inside the curve's current point count.
  // Calculate therefore only passes indices that exist.
  if (!Same_Series()) return;
  const T_Osc_Cursor& c1 = cursors_[0];
  const T_Osc_Cursor& c2 = cursors_[1];
  double value = 0.0;
  // On a false return result_ keeps its previous text.
  if (!Osc_Statistic(series_.Entry(c1.Snapped_Series).Vector, c1.Snapped_Idx, c2.Snapped_Idx, function_, value))
    return;
  result_ = Float_To_Str_Grouped(value, 3) + QStringLiteral(" ");
}

QString T_Osc_Cross::Cell(int k, int column) const {
  if (column < 0 || column >= Osc_Cross_Col::Count) return QString();
  // Any k other than 2 reads row 0, the same row mapping Cursor uses.
  return cells_[Index(k)][size_t(column)];
}
