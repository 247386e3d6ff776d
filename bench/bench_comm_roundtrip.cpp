// Round trips on loopback: one register read through the library against the
// simulated drive, next to a raw UDP echo of the same sizes (5-byte request,
// 10-byte answer) in the same run, and a read of 400 registers. Prints the
// ratio library / raw echo at the end.
//
// Safety: it runs only in a network namespace whose only interface is the
// loopback; started anywhere else it re-starts itself through
// scripts/netns_run.sh (a private namespace of its own).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <ifaddrs.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DriveSim.h"
#include "KRL_Comm_Int_x64.h"

namespace {

constexpr uint32_t Timeout_ms = 1000;

bool Only_Loopback() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return false;
  bool only = true;
  for (ifaddrs* i = all; i; i = i->ifa_next)
    if (i->ifa_name && std::strcmp(i->ifa_name, "lo") != 0) only = false;
  freeifaddrs(all);
  return only;
}

uint32_t Net(uint8_t d) { return htonl(krv_sim::ipv4(127, 0, 0, d)); }

int Bound_Socket(uint8_t last_octet, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = Net(last_octet);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("bind");
    std::exit(1);
  }
  return fd;
}

// A raw echo peer at 127.0.0.3:5020 that answers every datagram with 10 bytes.
class Raw_Echo {
 public:
  Raw_Echo() : fd_(Bound_Socket(3, 5020)), thread_([this] { Run(); }) {}
  ~Raw_Echo() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }

 private:
  void Run() {
    uint8_t buf[1501];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      uint8_t answer[10] = {0x52, 0x4B, 1, 1, 1, 0, 1, 2, 3, 4};
      sendto(fd_, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

krv_sim::DriveSim* Drive = nullptr;

// Sends `request` from a plain socket at 127.0.0.1 to 127.0.0.`peer_octet`:`port`
// and waits for its 10-byte answer, once per iteration.
void Raw_Round_Trips(benchmark::State& state, uint8_t peer_octet, uint16_t port, const uint8_t (&request)[5],
                     const char* failure) {
  const int fd = Bound_Socket(1, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = Net(peer_octet);
  uint8_t answer[1501];
  for (auto _ : state) {
    sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(Timeout_ms)) != 1 || recv(fd, answer, sizeof answer, 0) != 10) {
      state.SkipWithError(failure);
      break;
    }
  }
  close(fd);
}

void BM_Raw_UDP_Echo(benchmark::State& state) {
  Raw_Echo echo;
  const uint8_t request[5] = {0x52, 0x4B, 1, 1, 1};
  Raw_Round_Trips(state, 3, 5020, request, "no echo");
}

// The same read datagram sent to the simulated drive from a plain socket: the
// drive's own cost, without the library.
void BM_Raw_Read_From_Drive(benchmark::State& state) {
  const uint8_t request[5] = {0x52, 0x4B, Cmd_Read, 1, 1};
  Raw_Round_Trips(state, 2, 502, request, "no answer");
}

void BM_Library_Read_1_Register(benchmark::State& state) {
  T_RW_Item it{};
  it.Command = Cmd_Read;
  it.Group = 1;
  it.Item = 1;
  it.Number = 1;
  int32_t err = 0;
  for (auto _ : state) {
    if (Send_Buffer(&it, 1, Net(2), &err, Timeout_ms) != KRV_OK) {
      state.SkipWithError("read failed");
      break;
    }
  }
}

void BM_Library_Read_400_Registers(benchmark::State& state) {
  std::vector<T_RW_Item> items(400);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].Command = Cmd_Read;
    items[i].Group = uint8_t(1 + i / 200);
    items[i].Item = uint8_t(i % 200);
    items[i].Number = 1;
  }
  int32_t err = 0;
  Drive->clear_log();
  for (auto _ : state) {
    if (Send_Buffer(items.data(), uint32_t(items.size()), Net(2), &err, Timeout_ms) != KRV_OK || err != 0) {
      state.SkipWithError("read failed");
      break;
    }
  }
  state.counters["datagrams"] = double(Drive->received_count()) / double(std::max<int64_t>(1, state.iterations()));
}

// Keeps the mean real time of each benchmark to print the ratio.
class Ratio_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_Raw_UDP_Echo)->UseRealTime();
BENCHMARK(BM_Raw_Read_From_Drive)->UseRealTime();
BENCHMARK(BM_Library_Read_1_Register)->UseRealTime();
BENCHMARK(BM_Library_Read_400_Registers)->UseRealTime();

int main(int argc, char** argv) {
  if (!Only_Loopback()) {
    if (std::getenv("KRV_BENCH_IN_NETNS") != nullptr) {
      std::fprintf(stderr, "not in a private network namespace with only loopback: refusing to run\n");
      return 1;
    }
    setenv("KRV_BENCH_IN_NETNS", "1", 1);
    std::vector<char*> args = {const_cast<char*>("/bin/sh"), const_cast<char*>(KRV_NETNS_RUN)};
    std::string self = "/proc/self/exe";
    std::vector<char> path(4096);
    const ssize_t n = readlink(self.c_str(), path.data(), path.size() - 1);
    if (n <= 0) return 1;
    path[size_t(n)] = 0;
    args.push_back(path.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv("/bin/sh", args.data());
    std::perror("execv " KRV_NETNS_RUN);
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  auto drive = std::make_unique<krv_sim::DriveSim>(2);
  drive->set_unknown_registers_present(true);
  Drive = drive.get();
  if (Create_Interface() != 0 || Open_Connection("lo") != 0) {
    std::fprintf(stderr, "cannot open the library on lo\n");
    return 1;
  }
  Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Destroy_Interface();
  drive.reset();

  auto ratio = [&](const char* a, const char* b, const char* text) {
    auto x = reporter.times_.find(std::string(a) + "/real_time");
    auto y = reporter.times_.find(std::string(b) + "/real_time");
    if (x != reporter.times_.end() && y != reporter.times_.end() && y->second > 0)
      std::printf("ratio %s: %.2f\n", text, x->second / y->second);
  };
  std::printf("\n");
  ratio("BM_Library_Read_1_Register", "BM_Raw_UDP_Echo", "library read / raw UDP echo");
  ratio("BM_Library_Read_1_Register", "BM_Raw_Read_From_Drive", "library read / raw read from the same drive");
  return 0;
}
