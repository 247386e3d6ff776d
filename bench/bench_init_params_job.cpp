// The initial read after connecting (job 1) of the shipped definition file
// against a simulated drive, through the real library on loopback:
// - its datagrams, counted at the drive, against the fewest that the
//   1458-byte rule allows for the same requests;
// - its time next to raw UDP round trips of the same request and answer
//   sizes to a plain echo peer, alternating in one run.
//
// Safety: it runs only in a network namespace whose only interface is the
// loopback; started anywhere else it re-starts itself through
// scripts/netns_run.sh (a private namespace of its own).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Bench_Link.h"
#include "Bench_Netns.h"
#include "Bench_Raw_Udp.h"
#include "Comm_Int_Def.h"
#include "Def_Comm.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_Func.h"
#include "Progress_Jobs.h"

namespace {

using Clock = std::chrono::steady_clock;
using krl::Packing_Limit;  // both ways, header included, strictly below
constexpr size_t Header = krl::Header_Size;
constexpr int Timeout_ms = 1000;

// The fewest datagrams for one register request by the size rule: items
// packed in order while request and answer stay below the limit.
size_t Fewest_Datagrams(const std::vector<T_RW_Item>& items) {
  size_t datagrams = 0, request = 0, answer = 0;
  for (const T_RW_Item& it : items) {
    const size_t q = 3;  // command, group, item
    const size_t a = (it.Command == Cmd_Write ? 4 : 8);  // + status (+ value)
    if (datagrams == 0 || Header + request + q >= Packing_Limit || Header + answer + a >= Packing_Limit) {
      ++datagrams;
      request = answer = 0;
    }
    request += q;
    answer += a;
  }
  return datagrams;
}

// The library's Send_Buffer, watched: the item lists of every request.
T_Send_Buffer g_real_send = nullptr;
std::vector<std::vector<T_RW_Item>> g_requests;
int32_t Watched_Send(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error, uint32_t timeout) {
  g_requests.emplace_back(items, items + count);
  return g_real_send(items, count, ip, item_error, timeout);
}

void BM_Init_Params_Job(benchmark::State& state) {
  auto s = std::make_unique<T_Bench_Link>();
  if (const char* failed = s->Open(Timeout_ms)) {
    state.SkipWithError(failed);
    return;
  }
  krv_sim::DriveSim& drive = s->drive;
  // The same table with Send_Buffer watched. Installing a table unloads the
  // bound library: a handle of our own keeps it in memory.
  void* keep = dlopen(KRV_COMM_LIBRARY, RTLD_NOW);
  CommApi api = Comm_Api();
  g_real_send = api.Send_Buffer;
  api.Send_Buffer = Watched_Send;
  Install_Comm_Api(api);

  // One watched run: the requests and the datagrams they took.
  Raw_Echo echo;
  Raw_Client raw(Raw_Echo::Octet, Raw_Echo::Port);
  Raw_Client to_drive(1, krl::Device_Port);
  drive.clear_log();
  g_requests.clear();
  bool ok = Run_Job(Init_Params_Job());
  if (!ok) state.SkipWithError("job 1 failed");
  size_t fewest = 0, items = 0;
  for (const auto& r : g_requests) {
    fewest += Fewest_Datagrams(r);
    items += r.size();
  }
  const size_t requests = g_requests.size();
  std::vector<std::vector<T_RW_Item>> replay = g_requests;
  api.Send_Buffer = g_real_send;
  Install_Comm_Api(api);
  std::vector<std::pair<std::vector<uint8_t>, size_t>> datagrams;  // request bytes, answer size
  const auto received = drive.received();
  const auto sent = drive.sent();
  for (size_t i = 0; i < received.size() && i < sent.size(); ++i)
    datagrams.push_back({received[i].bytes, sent[i].bytes.size()});
  drive.set_log_limit(0);

  auto ms_since = [](Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  std::vector<double> job_ms, lib_ms, drive_ms, raw_ms, ratio;
  for (auto _ : state) {
    if (!ok) break;
    // The whole job: thread, progress calls, the six requests.
    auto t0 = Clock::now();
    ok = Run_Job(Init_Params_Job()) && ok;
    const double j = ms_since(t0);
    // Its requests alone, through the library.
    t0 = Clock::now();
    for (auto& r : replay) {
      int32_t item_error = 0;
      ok = g_real_send(r.data(), uint32_t(r.size()), Net(1), &item_error, Timeout_ms) == 0 && ok;
    }
    const double l = ms_since(t0);
    // Its datagrams sent raw to the drive.
    t0 = Clock::now();
    for (const auto& d : datagrams) ok = to_drive.Round_Trip(d.first.data(), d.first.size(), d.second) && ok;
    const double d = ms_since(t0);
    // Raw echoes of the same sizes.
    t0 = Clock::now();
    for (const auto& z : datagrams) ok = raw.Echo(z.first.size(), z.second) && ok;
    const double r = ms_since(t0);
    if (!ok) {
      state.SkipWithError("a request failed");
      break;
    }
    job_ms.push_back(j);
    lib_ms.push_back(l);
    drive_ms.push_back(d);
    raw_ms.push_back(r);
    ratio.push_back(j / r);
  }
  s->Close();
  if (keep) dlclose(keep);
  state.counters["requests"] = double(requests);
  state.counters["items"] = double(items);
  state.counters["datagrams"] = double(datagrams.size());
  state.counters["fewest"] = double(fewest);
  state.counters["job_ms"] = Median(job_ms);
  state.counters["lib_ms"] = Median(lib_ms);
  state.counters["drive_ms"] = Median(drive_ms);
  state.counters["raw_ms"] = Median(raw_ms);
  state.counters["job/raw"] = Median(ratio);
}

}  // namespace

BENCHMARK(BM_Init_Params_Job)->Iterations(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return Run_Link_Benchmarks(argc, argv, [](benchmark::UserCounters& c) {
    std::printf("\njob 1: %.0f requests, %.0f items, %.0f datagrams; fewest by the 1458-byte rule %.0f (ratio %.2f)\n",
                double(c["requests"]), double(c["items"]), double(c["datagrams"]), double(c["fewest"]),
                double(c["datagrams"]) / double(c["fewest"]));
    std::printf("job 1: %.2f ms; raw UDP echoes of the same sizes %.2f ms; ratio %.2f\n", double(c["job_ms"]),
                double(c["raw_ms"]), double(c["job/raw"]));
    std::printf("  of which: its requests through the library %.2f ms, the same datagrams sent raw to the drive "
                "%.2f ms\n",
                double(c["lib_ms"]), double(c["drive_ms"]));
  });
}
