// Decoding a full oscilloscope memory (65,536 words) into the chart's series
// values, for several channel layouts, next to a plain conversion of the same
// words to doubles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "Def_Params.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Func.h"
#include "Snimace.h"

namespace {

constexpr int64_t Memory_Words = 65536;

// A parameter table with one row per value type used below, present on both axes.
void Fill_Table(T_Param_Table& t) {
  // The table is cleared first so that it holds exactly one main row per type listed below; Row_Of
  // depends on that to find a row by its value type.
  t.Free_Param_Definitions();
  t.T_Pole_Basic_Skupin_Param = QStringList{QStringLiteral("Bench")};
  auto add = [&](int type) {
    T_Def_Param p;
    // The name is taken from Count before the push, so the rows are named P0 to P4 in the order of
    // the type list.
    p.Name = QStringLiteral("P%1").arg(t.Count());
    p.Unit_Type = static_cast<uint8_t>(type);
    for (auto& a : p.Axis_Param) a.Enable = true;
    t.T_Pole_Param.push_back(p);
    const int row = t.Count() - 1;
    if (Is_64Bit_Type(type)) t.Append_Second_Row(row);
    if (type == 14) {
      // The temperature conversion takes its sensor type from the fixed sensor group, set to
      // PT1000 on both axes, so decoding type 14 needs no row holding a sensor-type parameter.
      const int conv = t.Add_Temperature_Conversion(row);
      t.T_Pole_Konverzi_Teplot[conv].Adr_Group_Sensor_Type = {Fixed_Sensor_Group, Fixed_Sensor_Group};
      t.T_Pole_Konverzi_Teplot[conv].Adr_Item_Sensor_Type = {Sensor_Code::PT1000, Sensor_Code::PT1000};
    }
    return row;
  };
  for (int type : {0, 6, 7, 11, 14}) add(type);
}
// Returns the first row whose Unit_Type matches, or -1. Decode_Ring passes the result to
// channels.Add without checking it, so layouts may only use types that Fill_Table adds.
int Row_Of(const T_Param_Table& t, int type) {
  for (int r = 0; r < t.Count(); ++r)
    if (t.T_Pole_Param[r].Unit_Type == type) return r;
  return -1;
}

// Decodes the whole ring of a layout (the value types of its channels) once
// per iteration.
void Decode_Ring(benchmark::State& state, std::vector<int> types) {
  T_Param_Table params;
  Fill_Table(params);
  T_Osc_Channel_List channels(params);
  channels.Init();
  for (int type : types) channels.Add(Row_Of(params, type), 0, false);
  T_Osc_Series_Table series;
  series.Create(channels);
  const int64_t W = series.Sample_Words();
  // Integer division, so only whole samples are filled. A sample of 3 words would give 21,845
  // samples and leave one word at the end unwritten.
  const int64_t L = Memory_Words / W;

  // Words as a drive would record them: plausible values of every type.
  T_Osc_Buffer buffer;
  buffer.Set_Length(Memory_Words);
  // Each channel's value is written at offset w, which then advances by that entry's Words. The
  // values therefore lie in series order inside each sample of W words.
  for (int64_t n = 0; n < L; ++n) {
    int64_t w = n * W;
    for (int i = 1; i <= series.Count(); ++i) {
      switch (series.Entry(i).Unit_Type) {
        case 6: buffer.Set_Word(w, int32_t(std::bit_cast<uint32_t>(float(n) * 0.5f))); break;
        case 7: buffer.Set_Word(w, int32_t(n * 977)); buffer.Set_Word(w + 1, int32_t(n >> 3)); break;
        case 11: {
          // The double is split low word first. For n = 3 the value is 1.0, which gives a low word
          // of 0 and a high word of 0x3FF00000.
          const uint64_t d = std::bit_cast<uint64_t>(double(n) / 3.0);
          buffer.Set_Word(w, int32_t(uint32_t(d)));
          buffer.Set_Word(w + 1, int32_t(uint32_t(d >> 32)));
          break;
        }
        case 14: buffer.Set_Word(w, int32_t(1000 + (n % 400))); break;
        default: buffer.Set_Word(w, int32_t(n * 31 - 100000)); break;
      }
      w += series.Entry(i).Words;
    }
  }
  // If the buffer refuses this layout, the benchmark is skipped before the timed loop.
  if (!buffer.Start(int64_t(L), 0, L, 0, 50, W)) {
    state.SkipWithError("ring does not fit");
    return;
  }
  for (auto _ : state) {
    // The vectors are cleared and the buffer rewound on every pass. Each iteration then decodes
    // the whole ring from its start, and the vectors do not grow across iterations.
    for (int i = 0; i <= series.Count(); ++i) series.Entry(i).Vector.clear();
    buffer.Rewind();
    if (!series.Append(buffer, 0.00005, false)) state.SkipWithError("append refused");
    benchmark::DoNotOptimize(series.Entry(1).Vector.data());
  }
  state.counters["samples"] = double(L);
  // With kIsIterationInvariantRate, L*W is multiplied by the iteration count and divided by the
  // elapsed time, which reports words per second.
  state.counters["words/s"] = benchmark::Counter(double(L * W), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Osc_Decode_16x_Int32(benchmark::State& s) { Decode_Ring(s, std::vector<int>(16, 0)); }
void BM_Osc_Decode_1x_Int32(benchmark::State& s) { Decode_Ring(s, {0}); }
void BM_Osc_Decode_8x_Int64(benchmark::State& s) { Decode_Ring(s, std::vector<int>(8, 7)); }
void BM_Osc_Decode_8x_Double(benchmark::State& s) { Decode_Ring(s, std::vector<int>(8, 11)); }
void BM_Osc_Decode_16x_Float(benchmark::State& s) { Decode_Ring(s, std::vector<int>(16, 6)); }
void BM_Osc_Decode_16x_Temperature(benchmark::State& s) { Decode_Ring(s, std::vector<int>(16, 14)); }
void BM_Osc_Decode_Mixed(benchmark::State& s) { Decode_Ring(s, {0, 6, 7, 11, 14, 0, 6, 7, 11, 14, 0, 0}); }

// The baseline: the same 65,536 words converted to doubles in one pass.
void BM_Plain_Words_To_Doubles(benchmark::State& state) {
  std::vector<int32_t> words(Memory_Words);
  // This uses the same formula as the default case above, so the baseline converts the same values
  // as an Int32 channel.
  for (int64_t k = 0; k < Memory_Words; ++k) words[size_t(k)] = int32_t(k * 31 - 100000);
  std::vector<double> out;
  // The reserve keeps push_back from reallocating inside the timed loop.
  out.reserve(Memory_Words);
  for (auto _ : state) {
    out.clear();
    for (int32_t w : words) out.push_back(double(w));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["words/s"] = benchmark::Counter(double(Memory_Words), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Plain_Words_To_Doubles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_16x_Int32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_1x_Int32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_8x_Int64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_8x_Double)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_16x_Float)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_16x_Temperature)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Osc_Decode_Mixed)->Unit(benchmark::kMicrosecond);

}  // namespace

// BENCHMARK_MAIN supplies main, which runs the benchmarks in the order they were registered above.
BENCHMARK_MAIN();
