// Loading a parameter-definition file of 2,000 lines, next to the baseline of
// merely reading the same file and splitting its lines into items. Prints the
// ratio of the two at the end of the run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <set>
#include <string>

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

// Keeps the real time of every benchmark to print their ratio.
class Ratio_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One iteration run, or the mean of repetitions when they are reported.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration && !means.count(name)) times[name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean") {
        times[name] = r.GetAdjustedRealTime();
        means.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> means;
};

}  // namespace

int main(int argc, char** argv) {
  Clear_Text_Table();
  Define_Default_Texts();
  QTemporaryDir dir;
  g_file = Make_Definition_File(dir);
  if (g_file.isEmpty()) return 1;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto load = reporter.times.find("BM_Load_Definition_File");
  const auto split = reporter.times.find("BM_Read_And_Split_Lines");
  if (load != reporter.times.end() && split != reporter.times.end() && split->second > 0)
    std::printf("Loading / reading and splitting (%d lines): %.2f\n", Line_Count, load->second / split->second);
  return 0;
}
