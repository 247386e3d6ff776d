// Writing and reading a full oscilloscope record file at 2^20 and at 2^24
// memory words (the largest a file may give; about 373 MB of UTF-16 text)
// next to plain I/O of the same bytes: an atomic write, and a read split into
// lines. After the run it prints, per size, the file size, the two time
// ratios and the peak memory of a save and of a read over the file size. The
// peak is the growth of the resident set (getrusage's maxrss) in a fresh
// process of this program that does only that save or read.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bench_Time_Ratio.h"
#include "Def_Params.h"
#include "Ini_Document.h"
#include "Osc_Channel_Func.h"
#include "Osc_Record_File.h"
#include "Osc_Record_Format.h"
#include "Osc_Trigger_Func.h"

namespace {

// One memory size: its words, the record file and a plain file of the same bytes.
struct TSize {
  const char* name;
  int32_t words_count;
  std::vector<int32_t> words;
  QString record, plain;
  QByteArray bytes;  // the record file's bytes
  TIni_Document settings;  // the settings part of the record
};

// Sixteen recorded channels of one word each, two triggers.
TIni_Document Make_Settings(int32_t memory_words) {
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
  info.Value = {memory_words, 50, 1, memory_words / 16, 16, 100000, 17, 0, 1, 50};
  TIni_Document settings;
  Write_Osc_Settings_Part(settings, T_Osc_Settings_Place::Record_File,
                          Osc_Settings_Part_Of(channels, triggers, T_Osc_Settings_Hooks{}, info));
  return settings;
}

// Words over the whole 32-bit range, as a recorder of mixed channels leaves them.
std::vector<int32_t> Make_Words(int32_t count) {
  std::vector<int32_t> words(static_cast<size_t>(count));
  uint32_t x = 12345;
  for (int32_t& w : words) {
    x = x * 1664525u + 1013904223u;
    w = int32_t(x);
  }
  return words;
}

bool Save_Record(const TSize& s) {
  T_Osc_Record_Error error;
  return Save_Osc_Record_Document(s.settings, s.record, s.words.data(), s.words_count, error);
}

bool Read_Record(const TSize& s) {
  T_Osc_Record_Content content;
  T_Osc_Record_Error error;
  const bool ok = Read_Osc_Record_File(s.record, content, error) && content.Words == s.words;
  benchmark::DoNotOptimize(content.Words.data());
  return ok;
}

void BM_Record_Write(benchmark::State& state, const TSize* s) {
  for (auto _ : state)
    if (!Save_Record(*s)) state.SkipWithError("record not saved");
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

void BM_Plain_Write(benchmark::State& state, const TSize* s) {
  for (auto _ : state) {
    QSaveFile f(s->plain);
    if (!f.open(QIODevice::WriteOnly) || f.write(s->bytes) != s->bytes.size() || !f.commit())
      state.SkipWithError("plain file not written");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

void BM_Record_Read(benchmark::State& state, const TSize* s) {
  for (auto _ : state)
    if (!Read_Record(*s)) state.SkipWithError("record not read back");
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

// The file read whole and split into lines (QByteArray::split at LF).
void BM_Plain_Read_Split(benchmark::State& state, const TSize* s) {
  for (auto _ : state) {
    QFile f(s->plain);
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("plain file not read");
    const QList<QByteArray> lines = f.readAll().split('\n');
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

long Max_Rss_Kb() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The child's part of a peak measurement: `mode` (save or read) on the file
// with that many words; prints how far the resident set grew, in bytes.
int Peak_Child(const char* mode, int32_t words_count, const char* file) {
  TSize s{"", words_count, {}, QString::fromLocal8Bit(file), {}, {}, {}};
  const bool save = std::strcmp(mode, "save") == 0;
  if (save) {
    s.words = Make_Words(words_count);
    s.settings = Make_Settings(words_count);
  }
  const long before = Max_Rss_Kb();
  bool ok;
  if (save) {
    ok = Save_Record(s);
  } else {
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    ok = Read_Osc_Record_File(s.record, content, error) && int64_t(content.Words.size()) == words_count;
  }
  if (!ok) return 1;
  std::printf("%lld\n", (Max_Rss_Kb() - before) * 1024LL);
  return 0;
}

// How far the resident set grows while a save or a read runs, in bytes,
// measured in a fresh process of this program that does nothing else; -1
// when it fails.
long long Peak_Growth(const char* mode, const TSize& s) {
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  const QString command = QStringLiteral("'%1' --peak %2 %3 '%4'").arg(self, QLatin1String(mode)).arg(s.words_count).arg(s.record);
  FILE* child = popen(command.toLocal8Bit().constData(), "r");
  if (!child) return -1;
  long long growth = -1;
  if (std::fscanf(child, "%lld", &growth) != 1) growth = -1;
  return pclose(child) == 0 ? growth : -1;
}

std::string Name(const char* function, const TSize& s) { return std::string(function) + "/" + s.name; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) return Peak_Child(argv[2], std::atoi(argv[3]), argv[4]);
  QTemporaryDir dir;
  std::vector<std::unique_ptr<TSize>> sizes;
  sizes.push_back(std::make_unique<TSize>(TSize{"2^20", 1 << 20, {}, {}, {}, {}, {}}));
  sizes.push_back(std::make_unique<TSize>(TSize{"2^24", Osc_Max_Memory_Words, {}, {}, {}, {}, {}}));
  for (auto& s : sizes) {
    s->record = dir.filePath(QStringLiteral("full_%1.Osc_KRV").arg(s->words_count));
    s->plain = dir.filePath(QStringLiteral("plain_%1.bin").arg(s->words_count));
    s->words = Make_Words(s->words_count);
    s->settings = Make_Settings(s->words_count);
    if (!Save_Record(*s)) return 1;
    QFile f(s->record);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    s->bytes = f.readAll();
    QSaveFile plain(s->plain);
    if (!plain.open(QIODevice::WriteOnly) || plain.write(s->bytes) != s->bytes.size() || !plain.commit()) return 1;
  }
  for (auto& s : sizes) {
    const TSize* p = s.get();
    benchmark::RegisterBenchmark(Name("BM_Record_Write", *p).c_str(), BM_Record_Write, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("BM_Plain_Write", *p).c_str(), BM_Plain_Write, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("BM_Record_Read", *p).c_str(), BM_Record_Read, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("BM_Plain_Read_Split", *p).c_str(), BM_Plain_Read_Split, p)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Time_Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (auto& s : sizes) {
    const TSize& z = *s;
    const double size = double(z.bytes.size());
    const long long save_peak = Peak_Growth("save", z);
    const long long read_peak = Peak_Growth("read", z);
    std::printf("Record file of %s words: %lld bytes\n", z.name, static_cast<long long>(z.bytes.size()));
    std::printf("  save / plain write: %.2f\n",
                reporter.Ratio(Name("BM_Record_Write", z).c_str(), Name("BM_Plain_Write", z).c_str()));
    std::printf("  read / plain read and split: %.2f\n",
                reporter.Ratio(Name("BM_Record_Read", z).c_str(), Name("BM_Plain_Read_Split", z).c_str()));
    std::printf("  save peak / file size: %.2f (%lld bytes)\n", double(save_peak) / size, save_peak);
    std::printf("  read peak / file size: %.2f (%lld bytes)\n", double(read_peak) / size, read_peak);
  }
  return 0;
}
