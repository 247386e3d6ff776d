// Writing and reading a full oscilloscope record file (65,536 memory words,
// about 1.6 MB of UTF-16 text) next to a plain atomic write and a plain read
// of the same bytes. Prints the file size and the two ratios at the end of
// the run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench_Time_Ratio.h"
#include "Def_Params.h"
#include "Ini_Document.h"
#include "Osc_Channel_Func.h"
#include "Osc_Record_File.h"
#include "Osc_Record_Format.h"
#include "Osc_Trigger_Func.h"

namespace {

constexpr int32_t Memory_Words = 65536;

QString g_record;  // written by the record benchmark, read by the others
QString g_plain;
QByteArray g_bytes;  // the record file's bytes
std::vector<int32_t> g_words;
TIni_Document g_settings;  // the settings part of the record

// Sixteen recorded channels of one word each, two triggers.
void Make_Settings() {
  static T_Param_Table params;
  params.Free_Param_Definitions();
  params.T_Pole_Basic_Skupin_Param = QStringList{QStringLiteral("Bench")};
  for (int i = 0; i < 16; ++i) {
    T_Def_Param p;
    p.Name = QStringLiteral("Parameter %1").arg(i);
    p.Unit_ = QStringLiteral("rpm");
    for (int a = 0; a < 2; ++a) {
      p.Axis_Param[a].Adr_Group = uint8_t(40 + a);
      p.Axis_Param[a].Adr_Item = uint8_t(i);
      p.Axis_Param[a].Enable = true;
      p.Axis_Param[a].Correct_Value = true;
    }
    params.T_Pole_Param.push_back(p);
  }
  T_Osc_Channel_List channels(params);
  T_Osc_Trigger_List triggers(params);
  channels.Init();
  triggers.Init();
  for (int i = 0; i < 16; ++i) channels.Add(i, i % 2, false);
  triggers.Add(0, 0);
  triggers.Add(1, 1);
  T_Osc_Record_Info info;
  info.Value = {Memory_Words, 50, 1, Memory_Words / 16, 16, 100000, 17, 0, 1, 50};
  Write_Osc_Settings_Part(g_settings, T_Osc_Settings_Place::Record_File,
                          Osc_Settings_Part_Of(channels, triggers, T_Osc_Settings_Hooks{}, info));
}

void BM_Record_Write(benchmark::State& state) {
  for (auto _ : state) {
    TIni_Document ini = g_settings;
    T_Osc_Record_Error error;
    if (!Save_Osc_Record_Document(ini, g_record, g_words.data(), Memory_Words, error))
      state.SkipWithError("record not saved");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * QFile(g_record).size());
}

void BM_Plain_Write(benchmark::State& state) {
  for (auto _ : state) {
    QSaveFile f(g_plain);
    if (!f.open(QIODevice::WriteOnly) || f.write(g_bytes) != g_bytes.size() || !f.commit())
      state.SkipWithError("plain file not written");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * g_bytes.size());
}

void BM_Record_Read(benchmark::State& state) {
  for (auto _ : state) {
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    if (!Read_Osc_Record_File(g_record, content, error) || content.Words != g_words)
      state.SkipWithError("record not read back");
    benchmark::DoNotOptimize(content.Words.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * g_bytes.size());
}

void BM_Plain_Read(benchmark::State& state) {
  for (auto _ : state) {
    QFile f(g_plain);
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("plain file not read");
    const QByteArray b = f.readAll();
    benchmark::DoNotOptimize(b.constData());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * g_bytes.size());
}

BENCHMARK(BM_Record_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Record_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_Read)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  g_record = dir.filePath(QStringLiteral("full.Osc_KRV"));
  g_plain = dir.filePath(QStringLiteral("plain.bin"));
  // Words over the whole 32-bit range, as a recorder of mixed channels leaves them.
  g_words.resize(Memory_Words);
  uint32_t x = 12345;
  for (int32_t& w : g_words) {
    x = x * 1664525u + 1013904223u;
    w = int32_t(x);
  }
  Make_Settings();
  {
    TIni_Document ini = g_settings;
    T_Osc_Record_Error error;
    if (!Save_Osc_Record_Document(ini, g_record, g_words.data(), Memory_Words, error)) return 1;
    QFile f(g_record);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    g_bytes = f.readAll();
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Time_Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("Record file: %lld bytes (%d words)\n", static_cast<long long>(g_bytes.size()), Memory_Words);
  std::printf("Record write / plain write: %.2f\n", reporter.Ratio("BM_Record_Write", "BM_Plain_Write"));
  std::printf("Record read / plain read: %.2f\n", reporter.Ratio("BM_Record_Read", "BM_Plain_Read"));
  return 0;
}
