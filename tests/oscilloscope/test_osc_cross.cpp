// The measuring cursors without a chart: the statistics over a snapped
// range (either order), readout and caption texts, differences only while
// both cursors are shown, a hidden Y axis falling back to the first shown
// one, snapping to the nearest sample, Calculate only on one curve, indices
// checked against the points a curve still has, the cursor grid's clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Default_Texts.h"
#include "Grid_Osc_Cross_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Cross_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Func.h"
#include "Recording_Sink.h"

namespace {

using namespace Osc_Fixture;

TEST(Osc_Cross_Statistics, FunctionsOverTheRangeInEitherOrder) {
  const std::vector<double> v = {4, -3, 0, 5, 2, -1};
  struct Case {
    int64_t first, last;
    int function;
    bool ok;
    double result;
  } cases[] = {
      {1, 4, Measure_Maximum, true, 5},
      {4, 1, Measure_Maximum, true, 5},
      {1, 4, Measure_Minimum, true, -3},
      {4, 1, Measure_Minimum, true, -3},
      {0, 5, Measure_Average, true, 7.0 / 6},
      {5, 0, Measure_Average, true, 7.0 / 6},
      {1, 3, Measure_RMS, true, std::sqrt((9.0 + 0 + 25) / 3)},
      {3, 1, Measure_RMS, true, std::sqrt((9.0 + 0 + 25) / 3)},
      {2, 2, Measure_Average, true, 0},   // one value
      {2, 2, Measure_Maximum, true, 0},
      {5, 5, Measure_Minimum, true, -1},
      {0, 5, 4, true, 0},                  // unknown function
      {0, 6, Measure_Maximum, false, 0},   // past the end
      {-1, 3, Measure_Maximum, false, 0},  // no index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " f" << c.function);
    double r = 99;
    EXPECT_EQ(Osc_Statistic(v, c.first, c.last, c.function, r), c.ok);
    EXPECT_DOUBLE_EQ(r, c.result);
  }
  // The maximum of values all below the start value of the minimum search.
  const std::vector<double> low = {-2e300, -1e300};
  double r = 0;
  ASSERT_TRUE(Osc_Statistic(low, 0, 1, Measure_Maximum, r));
  EXPECT_EQ(r, -1e300);
}

TEST(Osc_Cross_Snap, NearestIndex) {
  const std::vector<double> t = {0.0, 0.1, 0.2, 0.3, 0.4};
  struct Case {
    double x;
    int64_t count;
    int64_t index;
  } cases[] = {
      {-5, 5, 0},    {0.0, 5, 0},  {0.04, 5, 0}, {0.05, 5, 0},  // a tie takes the earlier
      {0.06, 5, 1},  {0.26, 5, 3}, {0.4, 5, 4},  {9.0, 5, 4},
      {0.4, 3, 2},   // only the first three count
      {0.1, 0, -1},  {0.1, 9, 1},  // a count past the vector is cut to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " of " << c.count);
    EXPECT_EQ(Osc_Nearest_Index(t, c.count, c.x), c.index);
  }
}

// A recorded set of three channels with their points.
class Cross : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(params);
    channels.Init();
    for (int p : {Speed, Count, Ratio}) channels.Add(p, 0, false);
    channels.Set_Cell(3, Osc_Channel_Col::Y_Axis, QStringLiteral("2nd Left"));
    series.Create(channels);
    for (int i = 0; i < 200; ++i) {
      series.Entry(0).Vector.push_back(i * 0.001);
      series.Entry(1).Vector.push_back(i);           // a ramp
      series.Entry(2).Vector.push_back(i % 2 ? 1 : -1);  // a square
      series.Entry(3).Vector.push_back(-i);
    }
    view.From = {0.0, 0.0, -1.0, -200.0, 0.0};
    view.To = {0.2, 200.0, 1.0, 0.0, 1.0};
    view.Shown = {true, true, true, true, false};
    cross.Axes = [this] { return view; };
  }

  // A finder that snaps to a chosen sample of a chosen entry.
  void Snap_To(int entry_1, int64_t index_1, int entry_2, int64_t index_2) {
    cross.Snap_Finder = [=, this](const T_Osc_Cursor& c, T_Osc_Snap& s) {
      const bool first = &c == &cross.Cursor(1);
      const int entry = first ? entry_1 : entry_2;
      const int64_t i = first ? index_1 : index_2;
      if (entry == 0) return false;
      s = {entry, i, series.Entry(0).Vector[size_t(i)], series.Entry(entry).Vector[size_t(i)],
           channels.Row_Y_Axis(series.Entry(entry).Channel_Row)};
      return true;
    };
  }

  T_Param_Table params;
  T_Osc_Channel_List channels{params};
  T_Osc_Series_Table series;
  T_Osc_Axes_View view;
  T_Osc_Cross cross{series, channels};
  Recording_Sink sink;
};

TEST_F(Cross, StartsHiddenWithDashes) {
  for (int k = 1; k <= 2; ++k) {
    EXPECT_FALSE(cross.Cursor(k).Visible);
    EXPECT_TRUE(cross.Cursor(k).Snap);
    EXPECT_TRUE(cross.Cursor(k).Caption_Visible);
    EXPECT_EQ(cross.Cell(k, Osc_Cross_Col::No), QStringLiteral(" %1").arg(k));
    EXPECT_EQ(cross.Cell(k, Osc_Cross_Col::Y_Axis), "1st Left");
    for (int column : {Osc_Cross_Col::Curve, Osc_Cross_Col::Time, Osc_Cross_Col::Value})
      EXPECT_EQ(cross.Cell(k, column), "-");
  }
  EXPECT_EQ(cross.Delta(0), "-");
  EXPECT_EQ(cross.Delta(1), "-");
  EXPECT_EQ(cross.Result(), "- ");
  EXPECT_FALSE(cross.Calculate_Enabled());
}

TEST_F(Cross, ReadoutAndCaptionTexts) {
  cross.Cursor(1).Snap = false;
  cross.Toggle_Visible(1);
  cross.Drag(1, 1234.5, -0.25);
  EXPECT_EQ(cross.Cell(1, Osc_Cross_Col::Time), "1 234.500000");
  EXPECT_EQ(cross.Cell(1, Osc_Cross_Col::Value), "-0.250");
  EXPECT_EQ(cross.Cursor(1).Caption, QStringLiteral("1| Time:  1 234.500000\r1| Value: -0.250"));
  EXPECT_EQ(cross.Cell(1, Osc_Cross_Col::Curve), "-");
  // Cursor 2 on a sample of the third channel, on its axis.
  Snap_To(0, 0, 3, 150);
  cross.Toggle_Visible(2);
  EXPECT_EQ(cross.Cursor(2).Caption, QStringLiteral("2| Time:  0.150000\r2| Value: -150.000"));
  EXPECT_EQ(cross.Cell(2, Osc_Cross_Col::Curve), "Drive: Ratio");
  EXPECT_EQ(cross.Cell(2, Osc_Cross_Col::Y_Axis), "2nd Left");
  EXPECT_EQ(cross.Cursor(2).Y_Axis, 3);
  // Both shown: the differences, red across axes.
  EXPECT_EQ(cross.Delta(0), "1 234.350000");
  EXPECT_EQ(cross.Delta(1), "149.750");
  EXPECT_TRUE(cross.Delta_Across_Axes());
}

TEST_F(Cross, DifferencesOnlyWhileBothAreShown) {
  Snap_To(1, 20, 1, 50);
  cross.Toggle_Visible(1);
  EXPECT_EQ(cross.Delta(0), "-");
  EXPECT_EQ(cross.Delta(1), "-");
  EXPECT_FALSE(cross.Calculate_Enabled());
  cross.Toggle_Visible(2);
  EXPECT_EQ(cross.Delta(0), "-0.030000");
  EXPECT_EQ(cross.Delta(1), "-30.000");
  EXPECT_FALSE(cross.Delta_Across_Axes());
  EXPECT_TRUE(cross.Calculate_Enabled());
  cross.Calculate();
  EXPECT_EQ(cross.Result(), "50.000 ");
  // Hiding either: dashes, the result reset, Calculate disabled.
  cross.Toggle_Visible(2);
  EXPECT_EQ(cross.Delta(0), "-");
  EXPECT_EQ(cross.Cell(2, Osc_Cross_Col::Time), "-");
  EXPECT_EQ(cross.Cell(2, Osc_Cross_Col::Value), "-");
  EXPECT_EQ(cross.Result(), "- ");
  EXPECT_FALSE(cross.Calculate_Enabled());
  EXPECT_EQ(cross.Cursor(2).Snapped_Idx, -1);
  EXPECT_TRUE(cross.Cursor(2).Snap);  // the setting is kept
  // Dragging cursor 1 alone changes no difference.
  cross.Drag(1, 0.1, 0);
  EXPECT_EQ(cross.Delta(0), "-");
}

TEST_F(Cross, StatisticsBetweenCursorsOnOneCurve) {
  // Indices 120 and 80 of the ramp: the 41 values 80..120.
  Snap_To(1, 120, 1, 80);
  cross.Toggle_Visible(1);
  cross.Toggle_Visible(2);
  ASSERT_TRUE(cross.Calculate_Enabled());
  double squares = 0;
  for (int i = 80; i <= 120; ++i) squares += double(i) * i;
  struct Case {
    int function;
    QString result;
  } cases[] = {{Measure_Maximum, "120.000 "},
               {Measure_Minimum, "80.000 "},
               {Measure_Average, "100.000 "},
               {Measure_RMS, QString::number(std::sqrt(squares / 41), 'f', 3) + " "}};
  for (const Case& c : cases) {
    cross.Set_Function(c.function);
    cross.Calculate();
    EXPECT_EQ(cross.Result(), c.result);
  }
  // On two different curves: disabled, and Calculate does nothing.
  Snap_To(1, 120, 2, 80);
  cross.Drag(2, 0.08, 0);
  EXPECT_FALSE(cross.Calculate_Enabled());
  EXPECT_EQ(cross.Result(), "- ");
  cross.Calculate();
  EXPECT_EQ(cross.Result(), "- ");
}

TEST_F(Cross, IndicesAreCheckedAgainstThePointsLeft) {
  Snap_To(1, 190, 1, 10);
  cross.Toggle_Visible(1);
  cross.Toggle_Visible(2);
  ASSERT_TRUE(cross.Calculate_Enabled());
  // Continual recording dropped points under the cursors.
  series.Entry(1).Vector.resize(100);
  cross.Calculate();
  EXPECT_EQ(cross.Result(), "- ");
  EXPECT_FALSE(cross.Same_Series());
  cross.Update_Readout(1);
  EXPECT_EQ(cross.Cursor(1).Snapped_Idx, -1);
  EXPECT_EQ(cross.Cell(1, Osc_Cross_Col::Curve), "-");
  cross.Update_Delta();
  EXPECT_FALSE(cross.Calculate_Enabled());
  // The series freed under a shown cursor.
  series.Free(&channels);
  cross.Update_Readout(2);
  EXPECT_EQ(cross.Cell(2, Osc_Cross_Col::Curve), "-");
}

TEST_F(Cross, HiddenAxisFallsBackToTheFirstShown) {
  cross.Cursor(1).Snap = false;
  view.Shown = {true, false, false, true, true};
  cross.Toggle_Visible(1);
  EXPECT_EQ(cross.Cursor(1).Y_Axis, 3);
  EXPECT_DOUBLE_EQ(cross.Cursor(1).Y, -100.0);
  EXPECT_DOUBLE_EQ(cross.Cursor(1).X, 0.1);
  EXPECT_EQ(cross.Cell(1, Osc_Cross_Col::Y_Axis), "2nd Left");
  // Its own axis when shown.
  cross.Toggle_Visible(1);
  cross.Set_Y_Axis(1, 4);
  cross.Toggle_Visible(1);
  EXPECT_EQ(cross.Cursor(1).Y_Axis, 4);
  EXPECT_DOUBLE_EQ(cross.Cursor(1).Y, 0.5);
  // No Y axis shown: axis and value stay.
  cross.Toggle_Visible(1);
  cross.Cursor(1).Y = 7;
  view.Shown = {true, false, false, false, false};
  cross.Toggle_Visible(1);
  EXPECT_EQ(cross.Cursor(1).Y_Axis, 4);
  EXPECT_EQ(cross.Cursor(1).Y, 7);
}

TEST_F(Cross, ChoosingAHiddenAxisWarnsAndTakesIt) {
  cross.Cursor(2).Snap = false;
  cross.Toggle_Visible(2);
  cross.Set_Y_Axis(2, 4);  // hidden
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, "Selected axis is not currently visible.");
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
  EXPECT_EQ(cross.Cursor(2).Y_Axis, 4);
  EXPECT_EQ(cross.Cell(2, Osc_Cross_Col::Y_Axis), "2nd Right");
  cross.Set_Y_Axis(2, 2);
  EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST_F(Cross, SnapsToTheNearestSampleOfTheCurves) {
  // Pixels: time 0..0.2 over 0..200, each axis's range over 100..0.
  auto to_pixel = [this](int axis, double x, double y) {
    const double px = (x - view.From[0]) / (view.To[0] - view.From[0]) * 200;
    const double py = 100 - (y - view.From[size_t(axis)]) / (view.To[size_t(axis)] - view.From[size_t(axis)]) * 100;
    return QPointF(px, py);
  };
  const std::vector<T_Osc_Snap_Curve> curves = {{1, 1}, {2, 2}, {3, 3}};
  T_Osc_Snap s;
  // Near x = 0.0514 (sample 51) the ramp is at 51 (pixel y 74.5), the square
  // at 1 (y 0), the third at -51 (y 25.5 on axis 3).
  ASSERT_TRUE(Osc_Snap_Nearest(series, curves, 0.0514, QPointF(51.4, 2), to_pixel, s));
  EXPECT_EQ(s.Series, 2);
  EXPECT_EQ(s.Index, 51);
  EXPECT_DOUBLE_EQ(s.X, 0.051);
  EXPECT_EQ(s.Y, 1);
  EXPECT_EQ(s.Y_Axis, 2);
  ASSERT_TRUE(Osc_Snap_Nearest(series, curves, 0.0514, QPointF(51.4, 70), to_pixel, s));
  EXPECT_EQ(s.Series, 1);
  ASSERT_TRUE(Osc_Snap_Nearest(series, curves, 0.0514, QPointF(51.4, 30), to_pixel, s));
  EXPECT_EQ(s.Series, 3);
  EXPECT_EQ(s.Y_Axis, 3);
  // Only curves that are offered; none gives false.
  ASSERT_TRUE(Osc_Snap_Nearest(series, {{3, 3}}, 0.0514, QPointF(51.4, 2), to_pixel, s));
  EXPECT_EQ(s.Series, 3);
  EXPECT_FALSE(Osc_Snap_Nearest(series, {}, 0.05, QPointF(50, 2), to_pixel, s));
  // A point that maps to no pixel (a value on a log axis at or below 0) is left out.
  auto log_pixel = [&](int axis, double x, double y) {
    return axis == 1 && y <= 0 ? QPointF(NAN, NAN) : to_pixel(axis, x, y);
  };
  ASSERT_TRUE(Osc_Snap_Nearest(series, {{1, 1}, {3, 3}}, 0.0, QPointF(0, 100), log_pixel, s));
  EXPECT_EQ(s.Series, 3);
}

TEST_F(Cross, GridClicks) {
  T_Osc_Cross_Grid grid(cross);
  using A = TOsc_Grid_Action;
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Visible), A::Moved);
  EXPECT_FALSE(cross.Cursor(1).Visible);
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Visible), A::Repaint);
  EXPECT_TRUE(cross.Cursor(1).Visible);
  // While snapping the Y-axis list does not open.
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Y_Axis), A::Moved);
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Y_Axis), A::Moved);
  EXPECT_EQ(grid.Editor(), TOsc_Editor::None);
  grid.Select_Cell(1, Osc_Cross_Col::Snap);
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Snap), A::Repaint);
  EXPECT_FALSE(cross.Cursor(1).Snap);
  grid.Select_Cell(1, Osc_Cross_Col::Y_Axis);
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Y_Axis), A::Open_Combo);
  grid.Commit_Combo(1);
  EXPECT_EQ(cross.Cursor(1).Y_Axis, 2);
  EXPECT_EQ(cross.Cell(1, Osc_Cross_Col::Y_Axis), "1st Right");
  grid.Select_Cell(1, Osc_Cross_Col::Caption);
  EXPECT_EQ(grid.Select_Cell(1, Osc_Cross_Col::Caption), A::Repaint);
  EXPECT_FALSE(cross.Cursor(1).Caption_Visible);
  // The number and the readouts have no action.
  grid.Select_Cell(2, Osc_Cross_Col::No);
  EXPECT_EQ(grid.Select_Cell(2, Osc_Cross_Col::No), A::None);
  grid.Select_Cell(2, Osc_Cross_Col::Time);
  EXPECT_EQ(grid.Select_Cell(2, Osc_Cross_Col::Time), A::Moved);
  EXPECT_EQ(grid.Select_Cell(3, 1), A::None);
}

}  // namespace
