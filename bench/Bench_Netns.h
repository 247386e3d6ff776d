// What the benchmarks that open sockets share: they run only inside a
// private network namespace with nothing but loopback, re-starting
// themselves through scripts/netns_run.sh (KRV_NETNS_RUN) when started
// outside one; a console reporter that keeps the last run's counters for
// the summary lines printed after it; and the median those counters report.
#pragma once

#include <benchmark/benchmark.h>
#include <ifaddrs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Only the loopback interface exists here.
inline bool Only_Loopback() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return false;
  bool only = true;
  for (ifaddrs* i = all; i; i = i->ifa_next)
    if (i->ifa_name && std::strcmp(i->ifa_name, "lo") != 0) only = false;
  freeifaddrs(all);
  return only;
}

// True inside a namespace with only loopback. Outside one the program is
// started again inside one (this call does not return then); false when that
// failed or when even the second start sees other interfaces.
inline bool Run_In_Private_Netns(int argc, char** argv) {
  if (Only_Loopback()) return true;
  if (std::getenv("KRV_BENCH_IN_NETNS") != nullptr) {
    std::fprintf(stderr, "not in a private network namespace with only loopback: refusing to run\n");
    return false;
  }
  setenv("KRV_BENCH_IN_NETNS", "1", 1);
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return false;
  path[size_t(n)] = 0;
  std::vector<char*> args = {const_cast<char*>("/bin/sh"), const_cast<char*>(KRV_NETNS_RUN), path.data()};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv("/bin/sh", args.data());
  std::perror("execv " KRV_NETNS_RUN);
  return false;
}

// Prints as the console reporter does and keeps the counters of the last
// run without an error.
class Keeping_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) counters_ = r.counters;
    ConsoleReporter::ReportRuns(runs);
  }
  benchmark::UserCounters counters_;
};

// The median of the repetitions' figures (the upper one of an even count; 0
// for none).
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
