// Replotting a full record on the oscilloscope's chart: 16 channels of 4,096
// points on four Y axes and 1 channel of 65,536 points drawn onto a 1200 x 500
// canvas, with the chart's min/max-per-pixel-column decimation and with Qwt's
// own drawing of every point, timed in alternation in one run. The canvas is
// drawn clipped to its contents, as the canvas paints itself. The closing
// lines give each layout's ratio (goal <= 0.25); a second pair times the
// whole refresh of a tick (new data, scales, layout and the repaint of the
// chart's widgets) next to the 100 ms refresh tick. Runs on the offscreen
// platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Osc_Axis_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Chart.h"
#include "Osc_Func.h"

namespace {

constexpr int Canvas_Width = 1200, Canvas_Height = 500;

struct Layout {
  T_Param_Table params;
  T_Osc_Channel_List channels{params};
  T_Osc_Axis_List axes;
  T_Osc_Series_Table series;
  std::unique_ptr<TOsc_Chart> chart;
  QImage image;

  Layout(int count, int points) {
    for (int c = 0; c < count; ++c) {
      T_Def_Param p;
      p.Name = QStringLiteral("Signal %1").arg(c);
      p.Unit_Type = 0;
      for (int a = 0; a < 2; ++a) {
        p.Axis_Param[a].Adr_Group = 40;
        p.Axis_Param[a].Adr_Item = uint8_t(c);
        p.Axis_Param[a].Enable = true;
        p.Axis_Param[a].Correct_Value = true;
      }
      params.T_Pole_Param.push_back(p);
    }
    channels.Init();
    axes.Init();
    for (int c = 0; c < count; ++c) {
      channels.Add(c, 0, false);
      channels.Set_Cell(c + 1, Osc_Channel_Col::Y_Axis, channels.Axis_Names()[size_t(c % 4)]);
    }
    series.Create(channels);
    for (int p = 0; p < points; ++p) series.Entry(0).Vector.push_back(p * 50e-6);
    for (int c = 1; c <= count; ++c)
      for (int p = 0; p < points; ++p)  // a sine with noise: every pixel column spans a range
        series.Entry(c).Vector.push_back(1000.0 * std::sin(p * 0.002 * c) + ((p * 7919 + c) % 200));
    axes.Apply_Visibility(channels);
    chart = std::make_unique<TOsc_Chart>();
    chart->resize(1400, 600);
    chart->Bind(series, channels, axes);
    chart->show();
    QApplication::processEvents();
    // The canvas's contents 1200 x 500, whatever room the axes take.
    const QRect r = chart->Canvas()->contentsRect();
    chart->resize(chart->width() + Canvas_Width - r.width(), chart->height() + Canvas_Height - r.height());
    QApplication::processEvents();
    chart->Data_Changed();
    QApplication::processEvents();
    image = QImage(chart->Canvas()->size(), QImage::Format_RGB32);
  }
  void Replot(bool decimate) {
    chart->Set_Decimation(decimate);
    image.fill(Qt::white);
    QPainter p(&image);
    chart->Draw_Canvas(p);
  }
  // One refresh tick: the new data taken in and the widgets repainted.
  void Tick(bool decimate) {
    chart->Set_Decimation(decimate);
    chart->Data_Changed();
    QApplication::processEvents();
  }
  QString Size() const {
    const QRect r = chart->Canvas()->contentsRect();
    return QStringLiteral("%1 x %2").arg(r.width()).arg(r.height());
  }
};

std::map<std::string, std::unique_ptr<Layout>>& Layouts() {
  static std::map<std::string, std::unique_ptr<Layout>> l;
  return l;
}

Layout& Get(int count, int points) {
  const std::string key = std::to_string(count) + "x" + std::to_string(points);
  auto& l = Layouts()[key];
  if (!l) l = std::make_unique<Layout>(count, points);
  return *l;
}

// Both ways in alternation; the counters are the mean times (ms) of each
// and their ratio.
template <typename Step>
void Alternate(benchmark::State& state, const char* what, Step step) {
  Layout& l = Get(int(state.range(0)), int(state.range(1)));
  double own = 0, qwt = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    step(l, true);
    auto t1 = std::chrono::steady_clock::now();
    step(l, false);
    auto t2 = std::chrono::steady_clock::now();
    own += std::chrono::duration<double, std::milli>(t1 - t0).count();
    qwt += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++n;
  }
  state.counters["decimated_ms"] = own / double(n);
  state.counters["qwt_ms"] = qwt / double(n);
  state.counters["ratio"] = own / qwt;
  std::printf("%s %lld x %lld on a %s canvas: decimated %.2f ms, every point %.2f ms, ratio %.3f, %.1f %% of the "
              "100 ms tick\n",
              what, (long long)state.range(0), (long long)state.range(1), qPrintable(l.Size()), own / double(n),
              qwt / double(n), own / qwt, own / double(n));
}

// The canvas with its curves (goal: ratio <= 0.25).
void BM_Replot(benchmark::State& state) {
  Alternate(state, "replot", [](Layout& l, bool decimate) { l.Replot(decimate); });
}
// A whole refresh tick through the widgets.
void BM_Tick(benchmark::State& state) {
  Alternate(state, "tick", [](Layout& l, bool decimate) { l.Tick(decimate); });
}
// The canvas with its grid and no curve: what both drawings share.
void BM_Empty_Canvas(benchmark::State& state) {
  Layout& l = Get(0, 65536);
  for (auto _ : state) l.Replot(true);
}
BENCHMARK(BM_Empty_Canvas)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Replot)->Args({16, 4096})->Args({1, 65536})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Tick)->Args({16, 4096})->Args({1, 65536})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Clear_Text_Table();
  Define_Default_Texts();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Layouts().clear();
  return 0;
}
