// A bare UDP client bound to 127.0.0.1 that the simulated-drive tests use to
// send hand-made datagrams and look at the answers byte for byte.
#pragma once

#include "DriveSim.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <utility>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace krv_sim_test {

using Bytes = std::vector<uint8_t>;

struct Received {
  Bytes bytes;
  krv_sim::Endpoint from;
};

class Raw_Client {
 public:
  explicit Raw_Client(uint32_t ip = krv_sim::ipv4(127, 0, 0, 1)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    own_ = krv_sim::Endpoint{ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
  }
  ~Raw_Client() { ::close(fd_); }
  Raw_Client(const Raw_Client&) = delete;
  Raw_Client& operator=(const Raw_Client&) = delete;

  krv_sim::Endpoint address() const { return own_; }

  void send(krv_sim::Endpoint to, const Bytes& b) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(to.port);
    a.sin_addr.s_addr = htonl(to.ip);
    if (::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0)
      throw std::runtime_error("sendto");
  }

  // The next datagram; nullopt when none comes within the (generous) limit.
  std::optional<Received> receive(int limit_ms = 5000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, limit_ms) <= 0) return std::nullopt;
    Bytes buf(65536);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return std::nullopt;
    buf.resize(size_t(n));
    return Received{buf, krv_sim::Endpoint{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}};
  }

  // Sends and returns the answer's bytes (empty optional: no answer).
  std::optional<Bytes> exchange(krv_sim::Endpoint to, const Bytes& b) {
    send(to, b);
    auto r = receive();
    if (!r) return std::nullopt;
    return r->bytes;
  }

 private:
  int fd_ = -1;
  krv_sim::Endpoint own_;
};

// The two header bytes every datagram starts with.
inline const Bytes H{0x52, 0x4B};

// Request builders (little-endian fields).
inline Bytes req(std::initializer_list<Bytes> records) {
  Bytes b = H;
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}
inline Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// The little-endian 32-bit field at pos of an answer.
inline uint32_t get_le32(const Bytes& b, size_t pos) {
  return uint32_t(b[pos]) | uint32_t(b[pos + 1]) << 8 | uint32_t(b[pos + 2]) << 16 | uint32_t(b[pos + 3]) << 24;
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
inline Bytes read_rec(uint8_t g, uint8_t i, uint8_t cmd = 1) { return {cmd, g, i}; }
inline Bytes write_rec(uint8_t g, uint8_t i, uint32_t v) { return cat({{2, g, i}, le32(v)}); }

// One register's answer to a single-register command: status and value.
struct Answer {
  uint8_t status = 0xEE;
  uint32_t value = 0;
};
using Addr = std::pair<uint8_t, uint8_t>;

// Reads every address with one command, in datagrams of up to 150 records.
inline std::vector<Answer> read_all(Raw_Client& client, const krv_sim::DriveSim& drive, const std::vector<Addr>& addrs,
                                    uint8_t cmd) {
  std::vector<Answer> out;
  for (size_t start = 0; start < addrs.size(); start += 150) {
    size_t end = std::min(addrs.size(), start + 150);
    Bytes q = H;
    for (size_t k = start; k < end; ++k) q.insert(q.end(), {cmd, addrs[k].first, addrs[k].second});
    auto a = client.exchange(drive.address(), q);
    if (!a) {
      ADD_FAILURE() << "no answer";
      return out;
    }
    size_t pos = 2;
    for (size_t k = start; k < end && pos + 4 <= a->size(); ++k) {
      Answer r;
      r.status = (*a)[pos + 3];
      if (r.status == 0 && pos + 8 <= a->size()) r.value = get_le32(*a, pos + 4);
      pos += r.status == 0 ? 8 : 4;
      out.push_back(r);
    }
  }
  EXPECT_EQ(out.size(), addrs.size());
  return out;
}

inline Answer read_one(Raw_Client& client, const krv_sim::DriveSim& drive, Addr at, uint8_t cmd = 1) {
  return read_all(client, drive, {at}, cmd).at(0);
}

}  // namespace krv_sim_test
