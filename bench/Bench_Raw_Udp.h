// Plain UDP on loopback for the benchmarks that set the library against raw
// round trips of the same sizes: an echo peer at 127.0.0.3:5020 and a client
// socket at 127.0.0.1. Only for use inside a private network namespace (see
// Bench_Netns.h).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Comm_Int_Def.h"
#include "DriveSim.h"

// 127.0.0.<d> in network order.
inline uint32_t Net(uint8_t d) { return htonl(krv_sim::ipv4(127, 0, 0, d)); }

// A datagram socket bound to 127.0.0.<last_octet>:<port> (0: any port); ends
// the program when that fails.
inline int Bound_Socket(uint8_t last_octet, uint16_t port) {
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

// A plain echo peer at 127.0.0.3:5020: answers each datagram with as many
// bytes as its bytes 2 and 3 ask for (little-endian).
class Raw_Echo {
 public:
  static constexpr uint8_t Octet = 3;
  static constexpr uint16_t Port = 5020;
  Raw_Echo() : fd_(Bound_Socket(Octet, Port)), thread_([this] { Run(); }) {}
  ~Raw_Echo() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }

 private:
  void Run() {
    uint8_t in[krl::Buffer_Size], out[krl::Buffer_Size] = {krl::Header_0, krl::Header_1};
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 4) continue;
      const size_t size = std::min<size_t>(sizeof out, size_t(in[2]) | size_t(in[3]) << 8);
      sendto(fd_, out, size, 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A plain socket at 127.0.0.1 that sends datagrams to one peer and waits up
// to a second for each answer.
class Raw_Client {
 public:
  Raw_Client(uint8_t peer_octet, uint16_t port) : fd_(Bound_Socket(1, 0)) {
    peer_.sin_family = AF_INET;
    peer_.sin_port = htons(port);
    peer_.sin_addr.s_addr = Net(peer_octet);
  }
  ~Raw_Client() { close(fd_); }
  Raw_Client(const Raw_Client&) = delete;
  Raw_Client& operator=(const Raw_Client&) = delete;

  // To a Raw_Echo: a request of the size (at least 4 bytes), asking for an
  // answer of the size.
  bool Echo(size_t request_size, size_t answer_size) {
    request_[2] = uint8_t(answer_size);
    request_[3] = uint8_t(answer_size >> 8);
    return Round_Trip(request_, std::clamp<size_t>(request_size, 4, sizeof request_), answer_size);
  }
  // True when an answer of exactly answer_size bytes came back in time.
  bool Round_Trip(const uint8_t* request, size_t request_size, size_t answer_size) {
    sendto(fd_, request, request_size, 0, reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_);
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, Timeout_ms) == 1 && recv(fd_, answer_, sizeof answer_, 0) == ssize_t(answer_size);
  }
  bool Round_Trip(const std::vector<uint8_t>& request, size_t answer_size) {
    return Round_Trip(request.data(), request.size(), answer_size);
  }

 private:
  static constexpr int Timeout_ms = 1000;
  int fd_;
  sockaddr_in peer_{};
  uint8_t request_[krl::Buffer_Size] = {krl::Header_0, krl::Header_1};
  uint8_t answer_[krl::Buffer_Size];
};
