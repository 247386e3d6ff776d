// Round trips on loopback, each figure a ratio of alternating repetitions in
// one run: every iteration times a block of raw round trips and a block of
// library calls right after each other, and the ratio reported is the median
// of the iterations' ratios, so load that comes and goes touches both sides.
//
//   read / echo     one register read through the library against the
//                   simulated drive, next to a raw UDP echo of the same sizes
//                   (5-byte request, 10-byte answer) from a plain socket
//   read / drive    the same read, next to the same datagram sent to the
//                   same simulated drive from a plain socket
//   400 / raw 3     400 registers through the library (3 datagrams), next to
//                   the same 3 datagrams sent to the same drive from a plain
//                   socket
//
// Two placements: every thread (caller, library receive thread, drive, echo)
// pinned to one core, and unpinned. Threads take the placement of the thread
// that starts them, so each placement starts its own drive, echo and library.
//
// Safety: it runs only in a network namespace whose only interface is the
// loopback; started anywhere else it re-starts itself through
// scripts/netns_run.sh (a private namespace of its own).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Bench_Netns.h"
#include "Bench_Raw_Udp.h"
#include "Comm_Int_Def.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_x64.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t Timeout_ms = 1000;
constexpr int Pairs = 40;            // alternating repetitions per placement
constexpr int Reads_Per_Block = 300;  // single-register round trips per block
constexpr int Blocks_400 = 60;        // 400-register calls per block

// The 400 items the library reads, and the same reads as the 3 datagrams it sends.
std::vector<T_RW_Item> Items_400() {
  std::vector<T_RW_Item> items(400);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].Command = Cmd_Read;
    items[i].Group = uint8_t(1 + i / 200);
    items[i].Item = uint8_t(i % 200);
    items[i].Number = 1;
  }
  return items;
}

std::vector<std::vector<uint8_t>> Datagrams_400(const std::vector<T_RW_Item>& items) {
  // the size rule's limit for reads: 8 answer bytes each (181)
  constexpr size_t Per_Datagram = (krl::Packing_Limit - krl::Header_Size - 1) / 8;
  std::vector<std::vector<uint8_t>> datagrams;
  for (size_t first = 0; first < items.size(); first += Per_Datagram) {
    std::vector<uint8_t> d = {krl::Header_0, krl::Header_1};
    for (size_t i = first; i < std::min(items.size(), first + Per_Datagram); ++i)
      d.insert(d.end(), {items[i].Command, items[i].Group, items[i].Item});
    datagrams.push_back(std::move(d));
  }
  return datagrams;
}

// Pins the calling thread, and every thread it starts from now on, to one
// core; restores the old placement when it goes.
class Placement {
 public:
  explicit Placement(bool pinned) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    if (!pinned) return;
    int cpu = sched_getcpu();
    if (cpu < 0 || !CPU_ISSET(cpu, &saved_))
      for (cpu = 0; cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &saved_); ++cpu) {
      }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  ~Placement() { sched_setaffinity(0, sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

long Context_Switches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}

// Times `block` (which makes `n` round trips) in microseconds per round trip.
template <class F>
double Time_Block(int n, F&& block, bool& ok) {
  const auto start = Clock::now();
  for (int i = 0; i < n && ok; ++i) ok = block();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
}

void BM_Round_Trips(benchmark::State& state) {
  const bool pinned = state.range(0) != 0;
  Placement placement(pinned);
  auto drive = std::make_unique<krv_sim::DriveSim>(2);
  drive->set_unknown_registers_present(true);
  drive->set_log_limit(0);
  auto echo = std::make_unique<Raw_Echo>();
  Raw_Client echo_client(Raw_Echo::Octet, Raw_Echo::Port);
  Raw_Client drive_client(2, krl::Device_Port);
  if (Create_Interface() != 0 || Open_Connection("lo") != 0) {
    state.SkipWithError("cannot open the library on lo");
    return;
  }
  const std::vector<uint8_t> read_request = {krl::Header_0, krl::Header_1, Cmd_Read, 1, 1};
  T_RW_Item one{};
  one.Command = Cmd_Read;
  one.Group = 1;
  one.Item = 1;
  one.Number = 1;
  std::vector<T_RW_Item> items = Items_400();
  const std::vector<std::vector<uint8_t>> raw_400 = Datagrams_400(items);
  int32_t err = 0;
  bool ok = true;

  auto lib_read = [&] { return Send_Buffer(&one, 1, Net(2), &err, Timeout_ms) == KRV_OK; };
  auto lib_400 = [&] {
    return Send_Buffer(items.data(), uint32_t(items.size()), Net(2), &err, Timeout_ms) == KRV_OK && err == 0;
  };
  auto raw_3 = [&] {
    for (const auto& d : raw_400)
      if (!drive_client.Round_Trip(d, 2 + 8 * ((d.size() - 2) / 3))) return false;
    return true;
  };
  // warm-up: the library aims at the drive, caches fill
  Time_Block(Reads_Per_Block, lib_read, ok);
  Time_Block(Blocks_400, lib_400, ok);

  std::vector<double> echo_us, read_us, drive_us, read_echo, read_drive, us_400, us_raw3, r_400, switches;
  for (auto _ : state) {
    const double e = Time_Block(Reads_Per_Block, [&] { return echo_client.Echo(5, 10); }, ok);
    const long cs = Context_Switches();
    const double r = Time_Block(Reads_Per_Block, lib_read, ok);
    switches.push_back(double(Context_Switches() - cs) / Reads_Per_Block);
    const double d = Time_Block(Reads_Per_Block, [&] { return drive_client.Round_Trip(read_request, 10); }, ok);
    const double l4 = Time_Block(Blocks_400, lib_400, ok);
    const double r3 = Time_Block(Blocks_400, raw_3, ok);
    if (!ok) {
      state.SkipWithError("a round trip failed");
      break;
    }
    echo_us.push_back(e);
    read_us.push_back(r);
    drive_us.push_back(d);
    read_echo.push_back(r / e);
    read_drive.push_back(r / d);
    us_400.push_back(l4);
    us_raw3.push_back(r3);
    r_400.push_back(l4 / r3);
  }
  Destroy_Interface();
  state.counters["echo_us"] = Median(echo_us);
  state.counters["read_us"] = Median(read_us);
  state.counters["read/echo"] = Median(read_echo);
  state.counters["read/drive"] = Median(read_drive);
  state.counters["400_us"] = Median(us_400);
  state.counters["raw3_us"] = Median(us_raw3);
  state.counters["400/raw3"] = Median(r_400);
  state.counters["switches/read"] = Median(switches);
}

// Keeps each placement's counters to print the ratios with their goals.
class Ratio_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) counters_[r.benchmark_name()] = r.counters;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, benchmark::UserCounters> counters_;
};

}  // namespace

BENCHMARK(BM_Round_Trips)->ArgName("pinned")->Arg(1)->Arg(0)->Iterations(Pairs)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!Run_In_Private_Netns(argc, argv)) return 1;

  benchmark::Initialize(&argc, argv);
  Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  const struct {
    const char* name;
    const char* placement;
    double read_goal;
    double goal_400;
  } placements[] = {{"BM_Round_Trips/pinned:1/iterations:40", "one core", 1.25, 1.25},
                    {"BM_Round_Trips/pinned:0/iterations:40", "unpinned", 2.0, 1.3}};
  for (const auto& p : placements) {
    auto it = reporter.counters_.find(p.name);
    if (it == reporter.counters_.end()) continue;
    auto& c = it->second;
    std::printf("%-9s one read: %.1f us, raw echo %.1f us: ratio %.2f (goal <= %.2f); raw read from the drive: "
                "ratio %.2f\n",
                p.placement, double(c["read_us"]), double(c["echo_us"]), double(c["read/echo"]), p.read_goal,
                double(c["read/drive"]));
    std::printf("%-9s 400 registers: %.1f us, 3 raw reads %.1f us: ratio %.2f (goal <= %.2f)\n", p.placement,
                double(c["400_us"]), double(c["raw3_us"]), double(c["400/raw3"]), p.goal_400);
  }
  return 0;
}
