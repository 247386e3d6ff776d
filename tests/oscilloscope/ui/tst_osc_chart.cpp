// The chart with four Y axes on a real widget: curves on their axes, the
// extra axes level with the plot's, autohide, automatic ranges with their
// 5 % extension, fixed, logarithmic and reversed axes, zooming that keeps
// all four Y axes in step with back, forward and reset, and decimated
// drawing that draws the same picture as every point.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

#include "Funkce_Jazyku.h"
#include "Osc_Axis_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Chart.h"
#include "../Osc_Fixture.h"
#include "Osc_Func.h"
#include "Qt_Test_Sanitizers.h"

using namespace Osc_Fixture;

namespace {

void Save_Screenshot(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
  w->grab().save(QStringLiteral(KRV_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Values of channel i at point p: axis k's curves live in ranges far apart
// (axis 1 around 0..100, 2 around -5000..5000, 3 around 0..1, 4 around 1e6).
double Value(int axis, int p, int n) {
  const double x = double(p) / n;
  switch (axis) {
    case 1:
      return 100.0 * x;
    case 2:
      return 5000.0 * std::sin(2 * M_PI * 3 * x);
    case 3:
      return (p / 50) % 2 ? 1.0 : 0.0;
    default:
      return 1e6 + 2e5 * std::cos(2 * M_PI * x);
  }
}

}  // namespace

class tst_Osc_Chart : public QObject {
  Q_OBJECT

 private:
  T_Param_Table params;
  T_Osc_Channel_List channels{params};
  T_Osc_Axis_List axes;
  T_Osc_Series_Table series;

  // Channels on the given axes (1..4), each with n points.
  void Record(const std::vector<int>& on_axes, int n) {
    series.Free(&channels);
    channels.Init();
    const int kinds[] = {Speed, Count, Ratio, Gain};
    for (size_t i = 0; i < on_axes.size(); ++i) {
      channels.Add(kinds[i % 4], 0, false);
      channels.Set_Cell(channels.Count(), Osc_Channel_Col::Y_Axis, channels.Axis_Names()[size_t(on_axes[i] - 1)]);
    }
    series.Create(channels);
    for (int p = 0; p < n; ++p) series.Entry(0).Vector.push_back(p * 0.001);
    for (int i = 1; i <= series.Count(); ++i)
      for (int p = 0; p < n; ++p) series.Entry(i).Vector.push_back(Value(on_axes[size_t(i - 1)], p, n));
    axes.Apply_Visibility(channels);
  }

 private slots:
  void initTestCase() {
    Clear_Text_Table();
    Define_Default_Texts();
    Fill(params);
  }
  void init() { axes.Init(); }

  // Four curves on four axes: every axis shown, each curve on its own, the
  // ranges those of its data plus 5 %, the extra axes' ticks level with
  // the canvas pixels of the same values.
  void Four_Axes_Level_With_The_Canvas() {
    Record({1, 2, 3, 4}, 2000);
    TOsc_Chart chart;
    chart.resize(1000, 500);
    chart.Bind(series, channels, axes);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.Data_Changed();
    QCOMPARE(chart.Curve_Count(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(chart.Curve_Y_Axis(i), i + 1);
    for (int k = 1; k <= 4; ++k) QVERIFY2(chart.Axis_Shown(k), qPrintable(QString::number(k)));
    // Axis 3 (0 .. 1) extends 5 % each side; axis 1 (0 .. 99.95) likewise.
    QCOMPARE(chart.Axis_Range(3).From, -0.05);
    QCOMPARE(chart.Axis_Range(3).To, 1.05);
    QVERIFY(std::abs(chart.Axis_Range(1).From - (-0.05 * 99.95)) < 1e-9);
    // The extra axes lie outside the plot's own: 3 left of 1, 4 right of 2.
    QVERIFY(chart.Axis_Widget(3)->geometry().right() <= chart.Axis_Widget(1)->geometry().left());
    QVERIFY(chart.Axis_Widget(4)->geometry().left() >= chart.Axis_Widget(2)->geometry().right());
    // Every Y axis's ticks stand level with the canvas pixels of their values.
    const int canvas_y = chart.Canvas()->mapTo(&chart, QPoint(0, 0)).y();
    for (int k = 1; k <= 4; ++k) {
      const TOsc_Axis_Range r = chart.Axis_Range(k);
      for (double v : {r.From, (r.From + r.To) / 2, r.To})
        QVERIFY2(std::abs(chart.Axis_Tick_Y(k, v) - (canvas_y + chart.Canvas_Pixel(k, v))) <= 1.0,
                 qPrintable(QStringLiteral("axis %1 value %2: tick %3, canvas %4")
                                .arg(k)
                                .arg(v)
                                .arg(chart.Axis_Tick_Y(k, v))
                                .arg(canvas_y + chart.Canvas_Pixel(k, v))));
    }
    Save_Screenshot(&chart, QStringLiteral("osc_chart_four_axes"));
  }

  // Autohide: only the axes in use are shown; without any visible channel
  // only axis 1; an axis with autohide off is always shown.
  void Autohide() {
    struct Case {
      std::vector<int> on_axes;
      std::vector<bool> visible;
      bool autohide_2;
      std::array<bool, 4> shown;
    } cases[] = {
        {{4, 4}, {true, true}, true, {false, false, false, true}},
        {{4, 3}, {false, false}, true, {true, false, false, false}},
        {{1, 3}, {true, true}, true, {true, false, true, false}},
        {{3}, {true}, false, {false, true, true, false}},
    };
    TOsc_Chart chart;
    chart.resize(900, 400);
    chart.show();
    for (const Case& c : cases) {
      axes.Init();
      axes.Axis(2).Autohide = c.autohide_2;
      Record(c.on_axes, 100);
      for (size_t i = 0; i < c.visible.size(); ++i) channels.Channel(int(i) + 1).Visible = c.visible[i];
      QCOMPARE(axes.Apply_Visibility(channels), c.shown);
      chart.Bind(series, channels, axes);
      for (int k = 1; k <= 4; ++k) QCOMPARE(chart.Axis_Shown(k), c.shown[size_t(k - 1)]);
    }
  }

  // Fixed, logarithmic and reversed axes.
  void Fixed_Log_And_Reversed_Axes() {
    Record({1, 4}, 500);
    axes.Axis(1).Min_Text = QStringLiteral("-10");
    axes.Axis(1).Max_Text = QStringLiteral("250");
    QVERIFY(axes.Toggle_Fixed(1));
    axes.Axis(4).Scaling = TOsc_Scaling::Log_Exponent;
    axes.Axis(4).Reversed = true;
    axes.Apply_Visibility(channels);
    TOsc_Chart chart;
    chart.resize(900, 400);
    chart.Bind(series, channels, axes);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.Axis_Range(1).From, -10.0);
    QCOMPARE(chart.Axis_Range(1).To, 250.0);
    // Reversed: the larger value at the bottom; on the log scale 1e6 lies
    // half-way between 10^5.9 and 10^6.1 (times the extension).
    const TOsc_Axis_Range r = chart.Axis_Range(4);
    QVERIFY(r.From > r.To);
    QVERIFY(chart.Canvas_Pixel(4, r.To) < chart.Canvas_Pixel(4, 1e6));
    const double mid = std::sqrt(r.From * r.To);
    QVERIFY(std::abs(chart.Canvas_Pixel(4, mid) - (chart.Canvas_Pixel(4, r.From) + chart.Canvas_Pixel(4, r.To)) / 2) <
            1.0);
    // A cell that is no number leaves the axis automatic.
    axes.Axis(2).Min_Text = QStringLiteral("abc");
    QString error;
    QVERIFY(!axes.Toggle_Fixed(2, &error));
    QVERIFY(axes.Axis(2).Auto_Range);
    QCOMPARE(error, QStringLiteral("'abc' is not valid numeric value."));
    QVERIFY(axes.Toggle_Fixed(1));
    QVERIFY(axes.Axis(1).Auto_Range);
  }

  // A zoom on the top-left quarter of the canvas takes the same part of
  // every axis's range; back, forward and reset walk the history.
  void Zoom_Keeps_The_Axes_In_Step() {
    Record({1, 2, 3, 4}, 4000);
    TOsc_Chart chart;
    chart.resize(1000, 500);
    chart.Bind(series, channels, axes);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    std::array<TOsc_Axis_Range, 5> whole;
    for (int k = 0; k <= 4; ++k) whole[size_t(k)] = chart.Axis_Range(k);
    const QRect c = chart.Canvas()->contentsRect();
    const QRect quarter(c.left(), c.top(), c.width() / 2, c.height() / 2);
    // The values at the rectangle's edges before the zoom.
    std::array<double, 5> lo{}, hi{};
    for (int k = 0; k <= 4; ++k) {
      auto value_at = [&](double pixel) {
        const TOsc_Axis_Range r = whole[size_t(k)];
        const double p0 = chart.Canvas_Pixel(k, r.From), p1 = chart.Canvas_Pixel(k, r.To);
        return r.From + (pixel - p0) / (p1 - p0) * (r.To - r.From);
      };
      lo[size_t(k)] = value_at(k == 0 ? quarter.left() : quarter.bottom());
      hi[size_t(k)] = value_at(k == 0 ? quarter.right() : quarter.top());
    }
    chart.Zoom_To_Canvas_Rect(quarter);
    QCOMPARE(chart.Zoom_Depth(), 1);
    for (int k = 0; k <= 4; ++k) {
      const TOsc_Axis_Range r = chart.Axis_Range(k);
      const double span = std::abs(whole[size_t(k)].To - whole[size_t(k)].From);
      QVERIFY2(std::abs(r.From - lo[size_t(k)]) < span * 1e-9 && std::abs(r.To - hi[size_t(k)]) < span * 1e-9,
               qPrintable(QStringLiteral("axis %1: %2 .. %3, wanted %4 .. %5")
                              .arg(k)
                              .arg(r.From)
                              .arg(r.To)
                              .arg(lo[size_t(k)])
                              .arg(hi[size_t(k)])));
      // Half of the range in each direction.
      QVERIFY(std::abs(std::abs(r.To - r.From) - span / 2) < span * 0.01);
    }
    // New points do not move a zoomed view.
    series.Entry(1).Vector.push_back(1e9);
    series.Entry(0).Vector.push_back(100.0);
    chart.Data_Changed();
    QCOMPARE(chart.Axis_Range(1).To, hi[1]);
    series.Entry(1).Vector.pop_back();
    series.Entry(0).Vector.pop_back();
    // A second zoom, back twice, forward once, reset.
    chart.Zoom_To_Canvas_Rect(quarter);
    QCOMPARE(chart.Zoom_Depth(), 2);
    chart.Zoom_Back();
    chart.Zoom_Back();
    QCOMPARE(chart.Zoom_Depth(), 0);
    QCOMPARE(chart.Axis_Range(2).From, whole[2].From);
    chart.Zoom_Back();
    QCOMPARE(chart.Zoom_Depth(), 0);
    chart.Zoom_Forward();
    QCOMPARE(chart.Zoom_Depth(), 1);
    QCOMPARE(chart.Axis_Range(3).To, hi[3]);
    chart.Reset_Zoom();
    QCOMPARE(chart.Zoom_Depth(), 0);
    QCOMPARE(chart.Zoom_History_Size(), 0);
    for (int k = 0; k <= 4; ++k) QCOMPARE(chart.Axis_Range(k).To, whole[size_t(k)].To);
  }

  // Decimation draws what drawing every point draws: the two canvases
  // differ in at most a few pixels per column edge. From two points per
  // pixel column on (the canvas is about 850 pixels wide), with the thin
  // pen filled as runs and a wider one drawn as a polyline per column, and
  // on a logarithmic axis whose first value (0) it cannot place.
  void Decimated_Drawing_Matches_Every_Point() {
    struct Case {
      int points;
      int line_width;
      bool log_axis_1;
    } cases[] = {
        {2048, 1, false}, {4096, 1, false}, {65536, 1, false}, {4096, 2, false}, {4096, 1, true},
    };
    for (const Case& c : cases) {
      const int n = c.points;
      const QString name = QStringLiteral("%1_w%2%3").arg(n).arg(c.line_width).arg(c.log_axis_1 ? "_log" : "");
      axes.Init();
      if (c.log_axis_1) axes.Axis(1).Scaling = TOsc_Scaling::Log;
      Record({1, 2, 3, 4}, n);
      // Noise on axis 2 makes every column span a range.
      for (int p = 0; p < n; ++p) series.Entry(2).Vector[size_t(p)] += ((p * 7919) % 1000) - 500;
      for (int i = 1; i <= channels.Count(); ++i) channels.Channel(i).Line_Width = c.line_width;
      TOsc_Chart chart;
      chart.resize(1000, 500);
      chart.Bind(series, channels, axes);
      chart.show();
      QVERIFY(QTest::qWaitForWindowExposed(&chart));
      QVERIFY(n >= 2 * chart.Canvas()->width());
      auto draw = [&](bool decimate) {
        chart.Set_Decimation(decimate);
        QImage image(chart.Canvas()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        chart.Draw_Canvas(p);
        return image;
      };
      const QImage all = draw(false), decimated = draw(true);
      int differ = 0, drawn = 0;
      for (int y = 0; y < all.height(); ++y)
        for (int x = 0; x < all.width(); ++x) {
          differ += all.pixel(x, y) != decimated.pixel(x, y) ? 1 : 0;
          drawn += all.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
      all.save(QStringLiteral(KRV_SCREENSHOT_DIR "/osc_chart_all_%1.png").arg(name));
      decimated.save(QStringLiteral(KRV_SCREENSHOT_DIR "/osc_chart_decimated_%1.png").arg(name));
      qInfo("%s: %d of %d drawn pixels differ", qPrintable(name), differ, drawn);
      QVERIFY(drawn > 1000);
      QVERIFY2(differ <= drawn / 50,
               qPrintable(QStringLiteral("%1: %2 of %3 pixels differ").arg(name).arg(differ).arg(drawn)));
      // A single point standing out of the middle of its pixel column, its
      // curve alone on a fixed axis: drawn as every point draws it.
      for (int i = 2; i <= channels.Count(); ++i) channels.Channel(i).Visible = false;
      axes.Apply_Visibility(channels);
      axes.Axis(1).Auto_Range = false;
      axes.Axis(1).Start = -10.0;
      axes.Axis(1).Stop = 200.0;
      chart.Apply_Settings();
      auto column = [&](size_t p) { return std::lround(chart.Canvas_Pixel(0, series.Entry(0).Vector[p])); };
      size_t spike = size_t(n / 3);
      while (column(spike - 1) != column(spike) || column(spike + 1) != column(spike)) ++spike;
      series.Entry(1).Vector[spike] = 173.3;
      chart.Data_Changed();
      const QPoint top(int(column(spike)), int(std::lround(chart.Canvas_Pixel(1, 173.3))));
      const QRgb curve = draw(false).pixel(top);
      QVERIFY2(curve != qRgb(255, 255, 255), qPrintable(name));
      QCOMPARE(draw(true).pixel(top), curve);
    }
  }

  // On a logarithmic axis the curve leaves a gap where its values are at or
  // below 0, drawn or decimated: no line drops from the last positive point
  // towards the axis' end.
  void Log_Axis_Leaves_A_Gap_At_Values_Not_Above_Zero() {
    for (const int n : {400, 8192}) {
      axes.Init();
      axes.Axis(1).Scaling = TOsc_Scaling::Log;
      axes.Axis(1).Auto_Range = false;
      axes.Axis(1).Start = 1.0;
      axes.Axis(1).Stop = 100.0;
      Record({1}, n);
      std::vector<double>& v = series.Entry(1).Vector;
      for (int p = 0; p < n; ++p) v[size_t(p)] = (p >= n / 3 && p < 2 * n / 3) ? 0.0 : 10.0;
      TOsc_Chart chart;
      chart.resize(1000, 500);
      chart.Bind(series, channels, axes);
      chart.show();
      QVERIFY(QTest::qWaitForWindowExposed(&chart));
      const int level = int(std::lround(chart.Canvas_Pixel(1, 10.0)));
      const int edge = int(std::lround(chart.Canvas_Pixel(0, series.Entry(0).Vector[size_t(n / 3)])));
      const int middle = int(std::lround(chart.Canvas_Pixel(0, series.Entry(0).Vector[size_t(n / 2)])));
      for (const bool decimate : {false, true}) {
        chart.Set_Decimation(decimate);
        QImage image(chart.Canvas()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        chart.Draw_Canvas(p);
        p.end();
        int below = 0;
        for (int x : {edge, middle})
          for (int y = level + 3; y < image.height(); ++y) below += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        // The grid may cross the columns; a dropping line would fill them.
        QVERIFY2(below < image.height() / 4, qPrintable(QStringLiteral("n %1 decimate %2: %3").arg(n).arg(decimate).arg(below)));
        // The positive parts are drawn.
        QVERIFY(image.pixel(5, level) != qRgb(255, 255, 255) || image.pixel(6, level) != qRgb(255, 255, 255));
      }
    }
  }
};

QTEST_MAIN(tst_Osc_Chart)
#include "tst_osc_chart.moc"
