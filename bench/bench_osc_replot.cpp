// Replotting a full record on the oscilloscope's chart: 16 channels of 4,096
// points on four Y axes and 1 channel of 65,536 points drawn onto a 1200 x 500
// canvas, with the chart's min/max-per-pixel-column decimation and with Qwt's
// own drawing of every point, timed in alternation in one run. The canvas is
// drawn clipped to its contents, as the canvas paints itself. The closing
// lines give each layout's ratio (goal <= 0.25); a second pair times the
// whole refresh of a tick (new data, scales, layout and the repaint of the
// chart's widgets) next to the 100 ms refresh tick. A last case shows a Y
// axis caption of up to four million characters on the chart and in the
// Y-axis grid, next to a short one. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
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
#include "Osc_Grid.h"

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

// The chart of four curves on the four Y axes above the Y-axis grid, in one
// window laid out as the oscilloscope page lays them out.
struct Caption_View {
  QWidget window;
  TOsc_Grid* grid;
  explicit Caption_View(Layout& l) {
    auto* v = new QVBoxLayout(&window);
    l.chart->setParent(&window);
    v->addWidget(l.chart.get(), 1);
    grid = new TOsc_Grid(QStringLiteral("StringGrid_Osc_Axis"), Osc_Axis_Col::Count, &window, false);
    grid->Model()->Row_Count = [] { return Osc_Y_Axis_Count; };
    grid->Model()->Cell_Text = [&l](int row, int column) { return l.axes.Cell(row, column); };
    grid->Set_Widths({102, 165, 74, 80, 80, 68, 72, 72});
    grid->setFixedHeight(5 * (Osc_Grid_Row_Height + 1) + 2);
    v->addWidget(grid);
    window.resize(1366, 740);
    window.show();
    QApplication::processEvents();
  }
  ~Caption_View() { grid->Model()->Cell_Text = nullptr; }
};

std::unique_ptr<Caption_View>& Caption_Views() {
  static std::unique_ptr<Caption_View> v;
  return v;
}

// Y axis 1 with a caption of `range(0)` characters (a record file may hold
// millions), as opening such a record shows it: the settings applied to the
// chart, the Y-axis grid shown anew, both laid out and repainted.
void BM_Axis_Caption(benchmark::State& state) {
  Layout& l = Get(4, 4096);
  if (!Caption_Views()) Caption_Views() = std::make_unique<Caption_View>(l);
  TOsc_Grid* grid = Caption_Views()->grid;
  const QString words = QStringLiteral("Speed [rpm] ");
  QString caption;
  caption.reserve(int(state.range(0)));
  while (caption.size() < int(state.range(0))) caption += words;
  caption.truncate(int(state.range(0)));
  auto show = [&l, grid](const QString& text) {
    l.axes.Axis(1).Caption = text;
    l.chart->Apply_Settings();
    grid->Reload();
    QApplication::processEvents();
  };
  for (auto _ : state) {
    show(caption);
    state.PauseTiming();
    show(QStringLiteral("-"));
    state.ResumeTiming();
  }
  state.counters["characters"] = double(state.range(0));
}
BENCHMARK(BM_Axis_Caption)->Arg(12)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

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
  // The window gives the chart back to its layout before either goes.
  if (Caption_Views()) {
    Get(4, 4096).chart->setParent(nullptr);
    Caption_Views().reset();
  }
  Layouts().clear();
  return 0;
}
