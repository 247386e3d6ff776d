// Loading a parameter-definition file of 2,000 lines, next to the baseline of
// merely reading the same file and splitting its lines into items. Prints the
// ratio of the two at the end of the run. Also loads hostile files (very many
// groups, sensor references) that must not take quadratic time.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "Bench_Time_Ratio.h"
#include "Decode_File.h"
#include "Funkce_Jazyku.h"
#include "MemTextFile.h"
#include "Textove_Funkce.h"

namespace {

constexpr int Line_Count = 2000;

// A realistic mix: comments and blank lines, common and per-axis parameters
// of every type, value lists, temperature parameters with register and fixed
// sensors, several user groups per line.
QString Make_Definition_File(const QTemporaryDir& dir) {
  QStringList lines;
  lines << QStringLiteral("; generated definition file for the benchmark");
  lines << QStringLiteral("Sensor|Temperatures|0|5|20|6|20|1|0|12||Sensor\\0=Contact\\1=PTC\\3=KTY83\\4=KTY84\\5=PT1000\\255=None|Temperature");
  int n = 0;
  while (lines.size() < Line_Count) {
    ++n;
    if (n % 25 == 0) {
      lines << QStringLiteral("// ----- block %1 -----").arg(n);
      continue;
    }
    if (n % 40 == 0) {
      lines << QString();
      continue;
    }
    const int type = n % 15;
    const int group = 1 + (n / 200) % 30;
    const int item = n % 250;
    const bool common = n % 7 == 0;
    QString description = QStringLiteral("Description of parameter %1").arg(n);
    if (type == 12) description = QStringLiteral("List %1\\0=Off\\1=On\\2=Automatic\\3=Manual").arg(n);
    if (type == 14)
      description = n % 2 ? QStringLiteral("Temperature %1\\5:20\\6:20").arg(n)
                          : QStringLiteral("Temperature %1\\T:4\\T:5").arg(n);
    lines << QStringLiteral("Parameter %1 | Group %2 | %3 | %4 | %5 | %6 | %5 | %7 | %8 | %9 | unit | %10 | %11")
                 .arg(n)
                 .arg(n % 20)
                 .arg(common ? 1 : 0)
                 .arg(group)
                 .arg(item)
                 .arg(common ? group : group + 1)
                 .arg(n % 3 ? 1 : 0)
                 .arg(n % 5 ? 0 : 1)
                 .arg(type)
                 .arg(description)
                 .arg(QStringLiteral("Tuning\\Service\\User%1").arg(n % 6))
             << QStringLiteral("   ; comment after a definition");
  }
  lines = lines.mid(0, Line_Count);
  const QString path = dir.filePath(QStringLiteral("Bench.par"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
  return path;
}

QString g_file;

void BM_Load_Definition_File(benchmark::State& state) {
  T_Param_Table table;
  int rows = 0;
  for (auto _ : state) {
    TDecode_File decoder(table);
    int line, item, file;
    if (!decoder.Read_Param_Definition_Files(g_file, QString(), line, item, file)) {
      state.SkipWithError("the definition file did not load");
      return;
    }
    rows = table.Count();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_Load_Definition_File)->Unit(benchmark::kMicrosecond);

// Baseline: read the file and split every line into its items, nothing else.
void BM_Read_And_Split_Lines(benchmark::State& state) {
  qsizetype items = 0;
  for (auto _ : state) {
    TMemTextFile text;
    if (text.LoadFromFile(g_file) != TMemTextFile::Load_OK) {
      state.SkipWithError("the definition file did not load");
      return;
    }
    items = 0;
    for (const QString& raw : text.Lines()) {
      QString line = raw.trimmed();
      if (Strip_Comment(line)) continue;
      const QStringList parts = line.split(QLatin1Char('|'));
      for (const QString& p : parts) items += p.trimmed().size() > 0;
    }
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_Read_And_Split_Lines)->Unit(benchmark::kMicrosecond);

// Hostile files: group names and sensor references are looked up through
// indexes, so these take time in proportion to the file (before the indexes:
// about 17 s, 15 s and 2.7 s).
void Run_Lines(benchmark::State& state, const QStringList& lines, bool expect_ok) {
  T_Param_Table table;
  for (auto _ : state) {
    TDecode_File decoder(table);
    int line, item, file;
    if (decoder.Read_Param_Definition_Lines({lines}, line, item, file) != expect_ok) {
      state.SkipWithError("unexpected result");
      return;
    }
  }
  state.counters["lines"] = lines.size();
}

// 100,000 distinct basic groups: "Too many basic groups." after the count.
void BM_Hostile_Basic_Groups(benchmark::State& state) {
  static const QStringList lines = [] {
    QStringList l;
    for (int i = 0; i < 100000; ++i) l << QStringLiteral("P%1|Group %1|0|1|2|1|2|1|0|0||").arg(i);
    return l;
  }();
  Run_Lines(state, lines, false);
}
BENCHMARK(BM_Hostile_Basic_Groups)->Unit(benchmark::kMillisecond);

// One line of about 670 kB naming 100,000 user groups.
void BM_Hostile_User_Group_Line(benchmark::State& state) {
  static const QStringList lines = [] {
    QString l = QStringLiteral("P|G|0|1|2|1|2|1|0|0|||U0");
    for (int i = 1; i < 100000; ++i) l += QStringLiteral("\\U%1").arg(i);
    return QStringList{l};
  }();
  Run_Lines(state, lines, false);
}
BENCHMARK(BM_Hostile_User_Group_Line)->Unit(benchmark::kMillisecond);

// 20,000 temperature parameters whose sensor-type parameter is the last row.
void BM_Hostile_Sensor_References(benchmark::State& state) {
  static const QStringList lines = [] {
    QStringList l;
    for (int i = 0; i < 20000; ++i)
      l << QStringLiteral("T%1|A|0|%2|%3|%2|%3|0|1|14||t\\200:9\\200:9|").arg(i).arg(1 + i / 256).arg(i % 256);
    l << QStringLiteral("Sensor|Z|1|200|9|200|9|1|0|0||");
    return l;
  }();
  Run_Lines(state, lines, true);
}
BENCHMARK(BM_Hostile_Sensor_References)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Clear_Text_Table();
  Define_Default_Texts();
  QTemporaryDir dir;
  g_file = Make_Definition_File(dir);
  if (g_file.isEmpty()) return 1;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Time_Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ratio = reporter.Ratio("BM_Load_Definition_File", "BM_Read_And_Split_Lines");
  if (ratio > 0) std::printf("Loading / reading and splitting (%d lines): %.2f\n", Line_Count, ratio);
  return 0;
}
