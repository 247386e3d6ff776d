// A console reporter for benchmarks that set one function's time against
// another's: it prints as the console reporter does and keeps each
// benchmark's real time per iteration (the mean of its repetitions when
// they are reported) for the ratios printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class Time_Ratio_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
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
  // Benchmark a's time over benchmark b's; 0 when either did not run.
  double Ratio(const char* a, const char* b) const {
    const auto x = times.find(a), y = times.find(b);
    return x != times.end() && y != times.end() && y->second > 0 ? x->second / y->second : 0.0;
  }
  std::map<std::string, double> times;
  std::set<std::string> means;
};
