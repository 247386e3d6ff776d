// Saving and loading a parameter-value file of every parameter of the shipped
// definition file, against a simulated drive through the real library on
// loopback, all in one run with the parts in alternation:
// - the file parts alone (building and saving the lines; loading and reading
//   them into the load table), next to a plain read and split of the same
//   file (bytes, UTF-16 decode, lines, each line cut at "=" and "//");
// - jobs 3 and 2 through the job runner (thread, progress calls);
// - the whole load (job 2, checks, the write request to the drive);
// - the datagrams of the write list, counted at the drive, against the fewest
//   the 1458-byte rule allows.
//
// Safety: it runs only in a network namespace whose only interface is the
// loopback; started anywhere else it re-starts itself through
// scripts/netns_run.sh (a private namespace of its own).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Bench_Link.h"
#include "Bench_Netns.h"
#include "Comm_Int_Def.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_Func.h"
#include "Load_Save_Funkce.h"
#include "MemTextFile.h"
#include "Pom_Funkce.h"
#include "Progress_Jobs.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Timeout_ms = 1000;

// The fewest datagrams for n writes: 7 request bytes each after the 2-byte
// header, strictly below 1458 (answers take 4 bytes each and fit as well).
size_t Fewest_Write_Datagrams(size_t n) {
  constexpr size_t Per_Datagram = (krl::Packing_Limit - krl::Header_Size - 1) / 7;  // 207
  return (n + Per_Datagram - 1) / Per_Datagram;
}

// The windows answered: every group the file has, no swap, the file given.
class Quiet_UI : public T_Param_File_UI {
 public:
  explicit Quiet_UI(QString file) : file_(std::move(file)) {}
  bool Select_Save_Groups(bool first, bool second, T_Param_File_Groups& g) override {
    g = {first || second, first, second};
    return true;
  }
  bool Select_Load_Groups(const T_Param_File_Groups& in, bool, bool, T_Param_File_Choice& c) override {
    c = {in.Common, in.Axis_1, in.Axis_2, false};
    return true;
  }
  QString Save_File_Name(const QString&, const QString&, const QString&) override { return file_; }
  QString Open_File_Name(const QString&, const QString&, const QString&) override { return file_; }
  void Show_Load_Errors(const std::vector<T_Load_Error_Row>& rows) override { errors += int(rows.size()); }
  bool Run_Job(const T_Job& job) override { return ::Run_Job(job); }
  int errors = 0;

 private:
  QString file_;
};

// The plain reading the file parts are set against.
size_t Plain_Read_And_Split(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = f.readAll();
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  size_t parts = 0;
  for (const QStringRef& line : text.splitRef(QStringLiteral("\r\n"))) {
    const int comment = line.indexOf(QLatin1String("//"));
    const QStringRef data = comment < 0 ? line : line.left(comment);
    parts += data.split(QLatin1Char('=')).size();
  }
  return parts;
}

class Silent_Sink : public TMessage_Sink {
 public:
  void Add_Text(const QString&, uint32_t, TFont_Style) override {}
  TMsg_Result Ask(const QString&, TMsg_Kind, unsigned buttons, TMsg_Result) override {
    ++boxes;
    return Escape_Answer(buttons);
  }
  int boxes = 0;
};

void BM_Param_File(benchmark::State& state) {
  auto s = std::make_unique<T_Bench_Link>();
  Silent_Sink sink;
  TMessage_Sink* old_sink = Set_Message_Sink(&sink);
  if (const char* failed = s->Open(Timeout_ms)) {
    state.SkipWithError(failed);
    return;
  }
  s->link.Comm_Online = true;
  krv_sim::DriveSim& drive = s->drive;
  bool ok = Run_Job(Init_Params_Job());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("all.KRvP"));
  Quiet_UI ui(file);
  Global_Parameters().Parameters_Dir = dir.path() + QLatin1Char('/');

  // One load watched at the drive: the write list's datagrams.
  T_Param_File_Job_Data data;
  Save_Params_To_File(ui, data);
  drive.clear_write_log();
  Load_Params_From_File(ui, data);
  size_t writes = 0;
  for (const krv_sim::Write_Datagram& w : drive.write_log()) writes += w.writes.size();
  const size_t datagrams = drive.write_log().size();
  ok = ok && QFile::exists(file) && ui.errors == 0 && sink.boxes == 0 && writes > 0;
  QStringList lines;
  Load_Param_File_Lines(file, lines);
  const size_t data_lines = size_t(Count_Param_File_Data_Lines(lines));
  const qint64 bytes = QFileInfo(file).size();
  drive.set_log_limit(0);

  auto ms_since = [](Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  std::vector<double> lines_ms, build_ms, read_ms, plain_ms, job3_ms, job2_ms, load_ms, save_ratio, read_ratio;
  for (auto _ : state) {
    if (!ok) break;
    // The file part of saving: the lines of every parameter, saved.
    auto t0 = Clock::now();
    T_Param_File_Counts counts;
    TMemTextFile text;
    for (const QString& l : Build_Param_File_Lines(s->params, {true, true, true}, Param_File_Date_Time(), counts))
      text.Writeln(l);
    const double lines_part = ms_since(t0);
    ok = text.SaveToFile(file, cfUNICODE) && ok;  // atomic: written beside, synced, renamed
    const double b = ms_since(t0);
    // The file part of loading: the lines read into the load table.
    t0 = Clock::now();
    QStringList read_lines;
    ok = Load_Param_File_Lines(file, read_lines) && ok;
    T_Pole_Load_Param rows(size_t(Count_Param_File_Data_Lines(read_lines)));
    Read_Param_File_Lines(read_lines, rows);
    const double r = ms_since(t0);
    // A plain read and split of the same file.
    t0 = Clock::now();
    ok = Plain_Read_And_Split(file) > 0 && ok;
    const double p = ms_since(t0);
    // Jobs 3 and 2 through the job runner.
    t0 = Clock::now();
    ok = Run_Job(Save_Param_File_Job(data)) && ok;
    const double j3 = ms_since(t0);
    t0 = Clock::now();
    ok = Run_Job(Load_Param_File_Job(data)) && ok;
    const double j2 = ms_since(t0);
    // The whole load: job 2, checks and the write request.
    t0 = Clock::now();
    Load_Params_From_File(ui, data);
    const double l = ms_since(t0);
    ok = ok && ui.errors == 0 && sink.boxes == 0;
    if (!ok) {
      state.SkipWithError("a step failed");
      break;
    }
    lines_ms.push_back(lines_part);
    build_ms.push_back(b);
    read_ms.push_back(r);
    plain_ms.push_back(p);
    job3_ms.push_back(j3);
    job2_ms.push_back(j2);
    load_ms.push_back(l);
    save_ratio.push_back(b / p);
    read_ratio.push_back(r / p);
  }
  s->Close();
  Set_Message_Sink(old_sink);
  state.counters["bytes"] = double(bytes);
  state.counters["lines"] = double(lines.size());
  state.counters["data_lines"] = double(data_lines);
  state.counters["writes"] = double(writes);
  state.counters["datagrams"] = double(datagrams);
  state.counters["fewest"] = double(Fewest_Write_Datagrams(writes));
  state.counters["lines_ms"] = Median(lines_ms);
  state.counters["build_ms"] = Median(build_ms);
  state.counters["read_ms"] = Median(read_ms);
  state.counters["plain_ms"] = Median(plain_ms);
  state.counters["job3_ms"] = Median(job3_ms);
  state.counters["job2_ms"] = Median(job2_ms);
  state.counters["load_ms"] = Median(load_ms);
  state.counters["build/plain"] = Median(save_ratio);
  state.counters["read/plain"] = Median(read_ratio);
}

}  // namespace

BENCHMARK(BM_Param_File)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return Run_Link_Benchmarks(argc, argv, [](benchmark::UserCounters& c) {
    std::printf("\nfile of every parameter: %.0f bytes, %.0f lines, %.0f lines read back\n", double(c["bytes"]),
                double(c["lines"]), double(c["data_lines"]));
    std::printf("write list: %.0f writes in %.0f datagrams; fewest by the 1458-byte rule %.0f\n", double(c["writes"]),
                double(c["datagrams"]), double(c["fewest"]));
    std::printf("file parts: building and saving %.3f ms, loading and reading %.3f ms; plain read and split %.3f ms "
                "(ratios %.2f and %.2f)\n",
                double(c["build_ms"]), double(c["read_ms"]), double(c["plain_ms"]), double(c["build/plain"]),
                double(c["read/plain"]));
    std::printf("  of building and saving: the lines alone %.3f ms (ratio %.2f to the plain read), the rest the atomic "
                "save\n",
                double(c["lines_ms"]), double(c["lines_ms"]) / double(c["plain_ms"]));
    std::printf("jobs: job 3 %.2f ms, job 2 %.2f ms; the whole load with its write request %.2f ms\n",
                double(c["job3_ms"]), double(c["job2_ms"]), double(c["load_ms"]));
  });
}
