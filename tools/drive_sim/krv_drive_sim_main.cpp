// krv_drive_sim: simulated drives for the demo and for manual tests.
//
//   krv_drive_sim [--drives N] [--first I] [--definitions FILE] [--one-axis K]...
//                 [--swap-ip] [--verbose]
//
// Drive k (k = I .. I+N-1) answers from 127.0.0.k:502; the detection broadcast
// is heard on 0.0.0.0:502. Run it inside a private network namespace. Stops on
// SIGINT or SIGTERM.
#include "DriveSim.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

void usage() {
  std::fputs(
      "usage: krv_drive_sim [--drives N] [--first I] [--definitions FILE] [--one-axis K]...\n"
      "                     [--swap-ip] [--verbose]\n"
      "  --drives N         number of drives (1..200, default 1)\n"
      "  --first I          index of the first drive: it answers from 127.0.0.I:502 (default 1)\n"
      "  --definitions FILE parameter-definition file the drives serve\n"
      "  --one-axis K       drive K has one axis only (may be repeated)\n"
      "  --swap-ip          drives answer the detection with their address byte-swapped\n"
      "  --verbose          print the last 100000 datagrams of each drive when stopping\n",
      stderr);
}

bool to_int(std::string_view s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (uint8_t c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int drives = 1, first = 1;
  std::string definitions;
  std::set<int> one_axis;
  bool swap = false, verbose = false;
  for (int a = 1; a < argc; ++a) {
    std::string_view arg = argv[a];
    auto next_int = [&](int& out) {
      if (a + 1 >= argc || !to_int(argv[a + 1], out)) {
        std::fprintf(stderr, "krv_drive_sim: %s needs a number\n", argv[a]);
        return false;
      }
      ++a;
      return true;
    };
    int k = 0;
    if (arg == "--drives") {
      if (!next_int(drives)) return 2;
    } else if (arg == "--first") {
      if (!next_int(first)) return 2;
    } else if (arg == "--one-axis") {
      if (!next_int(k)) return 2;
      one_axis.insert(k);
    } else if (arg == "--definitions" && a + 1 < argc) {
      definitions = argv[++a];
    } else if (arg == "--swap-ip") {
      swap = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "krv_drive_sim: unknown argument \"%s\"\n", argv[a]);
      usage();
      return 2;
    }
  }
  if (drives < 1 || first < 1 || first + drives - 1 > 254) {
    std::fputs("krv_drive_sim: drive indexes must lie within 1..254\n", stderr);
    return 2;
  }

  // Signals go to sigwait below, not to the drives' threads.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::vector<std::unique_ptr<krv_sim::DriveSim>> sims;
  try {
    for (int k = first; k < first + drives; ++k) {
      krv_sim::DriveSim::Options o;
      o.index = k;
      o.swap_detect_ip = swap;
      auto d = std::make_unique<krv_sim::DriveSim>(o);
      d->set_log_limit(verbose ? krv_sim::DriveSim::Default_Log_Limit : 0);  // a demo runs for hours
      if (!definitions.empty()) {
        std::string err;
        if (!d->load_definitions(definitions, one_axis.count(k) != 0, &err)) {
          std::fprintf(stderr, "krv_drive_sim: %s\n", err.c_str());
          return 1;
        }
      }
      std::printf("drive %d listening on %s%s\n", k, d->address().to_string().c_str(),
                  one_axis.count(k) ? " (one axis)" : "");
      sims.push_back(std::move(d));
    }
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "krv_drive_sim: %s\n", e.what());
    return 1;
  }
  std::printf("detection broadcast heard on 0.0.0.0:%u\n", unsigned(krv_sim::Drive_Port));
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stop_signals, &sig);
  for (auto& d : sims) d->stop();
  if (verbose) {
    for (auto& d : sims)
      for (const auto& e : d->log())
        std::printf("%s %s -> %s %s\n", e.direction == krv_sim::Log_Entry::Received ? "rx" : "tx",
                    e.source.to_string().c_str(), e.destination.to_string().c_str(), hex(e.bytes).c_str());
  }
  std::printf("stopped\n");
  return 0;
}
