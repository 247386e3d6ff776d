// krv_drive_sim: simulated drives for the demo and for manual tests.
//
//   krv_drive_sim [--drives N] [--first I] [--definitions FILE] [--one-axis K]...
//                 [--identity K FIELD=VALUE]... [--unsupported K G,I]...
//                 [--twice K]... [--detect-only K]... [--differing-limits K NAME]...
//                 [--swap-ip] [--verbose]
//
// Drive k (k = I .. I+N-1) answers from 127.0.0.k:502; the detection broadcast
// is heard on 0.0.0.0:502. Every drive has an identity of its own
// (Identity::defaults), answers writes of its control words (enable,
// disable, error reset), records its oscilloscope signals, stores and loads
// its parameters (flash, card, factory defaults) and restarts, moves its
// axes by hand, takes a serial number and user code after their commit,
// takes firmware images and runs user programs. Run it inside a private
// network namespace. Stops on SIGINT or SIGTERM.
#include "DriveSim.h"
#include "Sim_Faults.h"
#include "Sim_Firmware.h"
#include "Sim_Motion.h"
#include "Sim_Oscilloscope.h"
#include "Sim_Production.h"
#include "Sim_Status_Registers.h"
#include "Sim_Storage.h"
#include "Sim_User_Program.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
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
      "                     [--identity K FIELD=VALUE]... [--unsupported K G,I]...\n"
      "                     [--twice K]... [--detect-only K]... [--differing-limits K NAME]...\n"
      "                     [--swap-ip] [--verbose]\n"
      "  --drives N         number of drives (1..200, default 1)\n"
      "  --first I          index of the first drive: it answers from 127.0.0.I:502 (default 1)\n"
      "  --definitions FILE parameter-definition file the drives serve\n"
      "  --one-axis K       drive K has one axis only\n"
      "  --identity K F=V   sets one field of drive K's identification: type=KRVD-2-20-A-BLU,\n"
      "                     hw=0.0.4.7, fw=3.20.0.1, build=Dec|14 2|026|14|30, id=1001,\n"
      "                     name1=TEXT, name2=TEXT, serial=TEXT, user=TEXT, mac=02:4B:52:56:00:01\n"
      "  --unsupported K G,I drive K answers register (G,I) as absent\n"
      "  --twice K          drive K answers the detection broadcast twice\n"
      "  --detect-only K    drive K answers the detection broadcast and nothing else\n"
      "  --differing-limits K NAME  parameter NAME of drive K has other limits on the\n"
      "                     second axis, below the first axis's value (needs --definitions)\n"
      "  --swap-ip          drives answer the detection with their address byte-swapped\n"
      "  --verbose          print the last 100000 datagrams of each drive when stopping\n"
      "Options naming a drive K may be repeated.\n",
      stderr);
}

bool to_int(std::string_view s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// What the bus scan shows of an identity: type, identifier, names, MAC.
std::string describe(const krv_sim::Identity& id) {
  std::string type;
  for (size_t j = 0; j < id.type.size(); ++j)
    type += (j ? "-" : "") + trimmed(krv_sim::code4_text(krv_sim::code4(id.type[j])));
  char mac[32];
  std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned(id.mac >> 40) & 255,
                unsigned(id.mac >> 32) & 255, unsigned(id.mac >> 24) & 255, unsigned(id.mac >> 16) & 255,
                unsigned(id.mac >> 8) & 255, unsigned(id.mac) & 255);
  return type + ", ID " + std::to_string(id.id) + ", \"" + id.axis_name[0] + "\" / \"" + id.axis_name[1] +
         "\", serial " + id.serial + ", MAC " + mac;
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

// Signals on actual values of the shipped definition file, so that a demo
// records curves of several kinds: speed, current and temperature on both
// axes, voltage (float) and position (64 bits) on the first.
void Demo_Signals(krv_sim::Sim_Oscilloscope& osc) {
  using krv_sim::Osc_Signal;
  for (uint8_t g : {uint8_t(19), uint8_t(20)}) {
    const int64_t slower = g == 19 ? 1 : 2;
    osc.set_signal(g, 18, Osc_Signal::ramp(-3000, 3000, 200000 * slower));         // Actual speed, rpm
    osc.set_signal(g, 6, Osc_Signal::square(-1500, 4500, 40000 * slower));         // Actual current, mA
    osc.set_signal(g, 52, Osc_Signal::temperature_ohms(700, 1100, 2000000));      // Power stage temperature
  }
  osc.set_signal(19, 9, Osc_Signal::sine_float(20.0f, 380.0f, 30000));          // Output voltage, V
  osc.set_signal(19, 16, Osc_Signal::counter64(0, 71582));                      // Actual position, 1000 rpm
}

}  // namespace

int main(int argc, char** argv) {
  int drives = 1, first = 1;
  std::string definitions;
  std::set<int> one_axis, twice, detect_only;
  std::multimap<int, std::string> identity_fields;         // drive -> "FIELD=VALUE"
  std::multimap<int, std::pair<int, int>> unsupported;     // drive -> (group, item)
  std::map<int, std::string> differing_limits;             // drive -> parameter name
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
    } else if (arg == "--twice" || arg == "--detect-only") {
      if (!next_int(k)) return 2;
      (arg == "--twice" ? twice : detect_only).insert(k);
    } else if (arg == "--differing-limits") {
      if (!next_int(k)) return 2;
      if (a + 1 >= argc) {
        std::fprintf(stderr, "krv_drive_sim: --differing-limits needs a drive and a parameter name\n");
        return 2;
      }
      differing_limits[k] = argv[++a];
    } else if (arg == "--identity" || arg == "--unsupported") {
      std::string_view option = arg;
      if (!next_int(k)) return 2;
      if (a + 1 >= argc) {
        std::fprintf(stderr, "krv_drive_sim: %s needs a drive and a value\n", argv[a - 1]);
        return 2;
      }
      std::string value = argv[++a];
      if (option == "--identity") {
        identity_fields.emplace(k, value);
      } else {
        size_t comma = value.find(',');
        int g = -1, i = -1;
        if (comma == std::string::npos || !to_int(std::string_view(value).substr(0, comma), g) ||
            !to_int(std::string_view(value).substr(comma + 1), i) || g < 0 || g > 255 || i < 0 || i > 255) {
          std::fprintf(stderr, "krv_drive_sim: --unsupported needs a register as GROUP,ITEM, not \"%s\"\n",
                       value.c_str());
          return 2;
        }
        unsupported.emplace(k, std::make_pair(g, i));
      }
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
  // Every option that names a drive names one of ours.
  std::set<int> named(one_axis);
  named.insert(twice.begin(), twice.end());
  named.insert(detect_only.begin(), detect_only.end());
  for (const auto& e : identity_fields) named.insert(e.first);
  for (const auto& e : unsupported) named.insert(e.first);
  for (const auto& e : differing_limits) named.insert(e.first);
  for (int k : named)
    if (k < first || k >= first + drives) {
      std::fprintf(stderr, "krv_drive_sim: there is no drive %d (drives %d..%d)\n", k, first, first + drives - 1);
      return 2;
    }

  if (!differing_limits.empty() && definitions.empty()) {
    std::fputs("krv_drive_sim: --differing-limits needs --definitions\n", stderr);
    return 2;
  }
  // Signals go to sigwait below, not to the drives' threads.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::vector<std::unique_ptr<krv_sim::DriveSim>> sims;
  std::vector<std::unique_ptr<krv_sim::Sim_Oscilloscope>> scopes;  // detached before their drives go
  // Each drive takes firmware images and runs a user program that prints.
  std::vector<std::unique_ptr<krv_sim::Sim_Firmware>> firmware;
  std::vector<std::unique_ptr<krv_sim::Sim_User_Program>> user_programs;
  std::vector<std::unique_ptr<krv_sim::Sim_Storage>> storages;
  std::vector<std::unique_ptr<krv_sim::Sim_Motion>> motions;
  std::vector<std::unique_ptr<krv_sim::Sim_Production>> productions;
  try {
    for (int k = first; k < first + drives; ++k) {
      krv_sim::DriveSim::Options o;
      o.index = k;
      o.swap_detect_ip = swap;
      auto d = std::make_unique<krv_sim::DriveSim>(o);
      d->set_log_limit(verbose ? krv_sim::DriveSim::Default_Log_Limit : 0);  // a demo runs for hours
      if (!definitions.empty()) {
        std::string err;
        krv_sim::DriveSim::Definition_Options options;
        options.one_axis = one_axis.count(k) != 0;
        if (differing_limits.count(k)) options.differing_limits = differing_limits[k];
        if (!d->load_definitions(definitions, options, &err)) {
          std::fprintf(stderr, "krv_drive_sim: %s\n", err.c_str());
          return 1;
        }
      }
      krv_sim::Identity identity = d->identity();
      auto fields = identity_fields.equal_range(k);
      for (auto f = fields.first; f != fields.second; ++f) {
        size_t eq = f->second.find('=');
        if (eq == std::string::npos || !identity.set_field(f->second.substr(0, eq), f->second.substr(eq + 1))) {
          std::fprintf(stderr, "krv_drive_sim: --identity %d: \"%s\" is not a valid FIELD=VALUE\n", k,
                       f->second.c_str());
          return 2;
        }
      }
      d->set_identity(identity);
      auto regs = unsupported.equal_range(k);
      for (auto r = regs.first; r != regs.second; ++r)
        d->set_unsupported(uint8_t(r->second.first), uint8_t(r->second.second));
      if (twice.count(k)) d->add_fault(krv_sim::detect_twice());
      if (detect_only.count(k)) d->add_fault(krv_sim::unicast_silence());
      krv_sim::attach_drive_control(*d);
      std::printf("drive %d listening on %s%s\n", k, d->address().to_string().c_str(),
                  one_axis.count(k) ? " (one axis)" : "");
      std::printf("  %s%s%s\n", describe(identity).c_str(), twice.count(k) ? ", answers the detection twice" : "",
                  detect_only.count(k) ? ", answers the detection only" : "");
      scopes.push_back(std::make_unique<krv_sim::Sim_Oscilloscope>(*d));
      Demo_Signals(*scopes.back());
      firmware.push_back(std::make_unique<krv_sim::Sim_Firmware>(*d));
      user_programs.push_back(std::make_unique<krv_sim::Sim_User_Program>(*d));
      storages.push_back(std::make_unique<krv_sim::Sim_Storage>(*d));
      motions.push_back(std::make_unique<krv_sim::Sim_Motion>(*d));
      productions.push_back(std::make_unique<krv_sim::Sim_Production>(*d));
      sims.push_back(std::move(d));
    }
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "krv_drive_sim: %s\n", e.what());
    return 1;
  }
  std::printf("detection broadcast heard on 0.0.0.0:%u\n", unsigned(krv_sim::Drive_Port));
  std::fflush(stdout);

  // The drives' clocks follow the real time, so the oscilloscopes record.
  auto last = std::chrono::steady_clock::now();
  for (;;) {
    const timespec slice{0, 10 * 1000 * 1000};
    if (sigtimedwait(&stop_signals, nullptr, &slice) > 0) break;
    const auto now = std::chrono::steady_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
    if (ms <= 0) continue;
    last += std::chrono::milliseconds(ms);
    for (auto& d : sims) d->advance_clock(ms);
  }
  for (auto& d : sims) d->stop();
  scopes.clear();
  firmware.clear();
  user_programs.clear();
  storages.clear();
  motions.clear();
  productions.clear();
  if (verbose) {
    for (auto& d : sims)
      for (const auto& e : d->log())
        std::printf("%s %s -> %s %s\n", e.direction == krv_sim::Log_Entry::Received ? "rx" : "tx",
                    e.source.to_string().c_str(), e.destination.to_string().c_str(), hex(e.bytes).c_str());
  }
  std::printf("stopped\n");
  return 0;
}
