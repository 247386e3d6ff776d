// The receive thread: what it drops on arrival, what it survives, and floods
// of datagrams that must not stretch requests, Close_Connection or
// Destroy_Interface past their bounds. A plain socket at 127.0.0.5:502 plays a
// drive that never answers, so floods can come from the peer's own address.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <algorithm>
#include <thread>

#include "Comm_Interface.h"
#include "Comm_Protocol.h"
#include "Comm_Test_Support.h"

using namespace comm_test;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

sockaddr_in Address(uint32_t ip_host_order, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(ip_host_order);
  return a;
}

// A plain UDP socket bound to 127.0.0.x:port (port 0: any free port).
class Plain_Socket {
 public:
  Plain_Socket(uint8_t last_octet, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Address(krv_sim::ipv4(127, 0, 0, last_octet), port);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
      ADD_FAILURE() << "cannot bind 127.0.0." << int(last_octet) << ":" << port;
    }
  }
  ~Plain_Socket() { ::close(fd_); }
  Plain_Socket(const Plain_Socket&) = delete;
  Plain_Socket& operator=(const Plain_Socket&) = delete;

  void Send(const sockaddr_in& to, const Bytes& b) const {
    ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Sends the datagrams in turn to `to`, as few calls as the socket allows.
  void Send_All(const sockaddr_in& to, std::vector<Bytes> datagrams) const {
    std::vector<iovec> iov(datagrams.size());
    std::vector<mmsghdr> msgs(datagrams.size());
    sockaddr_in dest = to;
    for (size_t i = 0; i < datagrams.size(); ++i) {
      iov[i] = {datagrams[i].data(), datagrams[i].size()};
      msgs[i].msg_hdr.msg_name = &dest;
      msgs[i].msg_hdr.msg_namelen = sizeof dest;
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    for (size_t done = 0; done < msgs.size();) {
      const int n = ::sendmmsg(fd_, msgs.data() + done, unsigned(msgs.size() - done), 0);
      if (n <= 0) {
        ADD_FAILURE() << "cannot send";
        return;
      }
      done += size_t(n);
    }
  }
  // The sender of the next datagram that arrives within `within`.
  std::optional<sockaddr_in> Next_Sender(std::chrono::milliseconds within = Sim_Wait) const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(within).count();
    timeval limit{time_t(us / 1000000), suseconds_t(us % 1000000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    uint8_t buf[1501];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    if (::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len) < 0) return std::nullopt;
    return from;
  }
  // Drops whatever has arrived so far.
  void Drain() const {
    uint8_t buf[1501];
    while (::recv(fd_, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
    }
  }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Sends `datagrams` in turn to `to` from `from`, as fast as the socket takes
// them, until stopped.
class Flood {
 public:
  Flood(const Plain_Socket& from, sockaddr_in to, std::vector<Bytes> datagrams)
      : datagrams_(std::move(datagrams)), thread_([this, fd = from.Fd(), to] { Run(fd, to); }) {}
  ~Flood() {
    stop_ = true;
    thread_.join();
  }
  uint64_t Sent() const { return sent_.load(); }

 private:
  void Run(int fd, sockaddr_in to) {
    constexpr size_t Batch = 64;
    mmsghdr msgs[Batch] = {};
    iovec iov[Batch];
    for (size_t i = 0; i < Batch; ++i) {
      Bytes& d = datagrams_[i % datagrams_.size()];
      iov[i] = {d.data(), d.size()};
      msgs[i].msg_hdr.msg_name = &to;
      msgs[i].msg_hdr.msg_namelen = sizeof to;
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    while (!stop_) {
      const int n = ::sendmmsg(fd, msgs, Batch, 0);
      if (n > 0) sent_ += uint64_t(n);
    }
  }
  std::vector<Bytes> datagrams_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> sent_{0};
  std::thread thread_;
};

// Waits until `done` holds, checking every millisecond, at most Sim_Wait.
template <class F>
bool Eventually(F done) {
  const auto limit = Clock::now() + Sim_Wait;
  while (!done()) {
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

template <class F>
Clock::duration Duration_Of(F f) {
  const auto start = Clock::now();
  f();
  return Clock::now() - start;
}

int32_t Read_One(krl::TComm_Interface& itf, int drive, uint32_t timeout) {
  T_RW_Item it = Item(Cmd_Read, 1, 1);
  int32_t err = 0;
  return itf.Send_Buffer(&it, 1, Drive_IP(drive), &err, timeout);
}

const Bytes Answer_Like = {0x52, 0x4B, Cmd_Read, 1, 1, 0, 1, 2, 3, 4};  // the answer to a read of (1, 1)

// The library aimed at the silent peer 127.0.0.5:502, and the library's own
// address as the peer saw it.
struct Aimed_Library {
  Aimed_Library() : peer(5, 502) {
    itf = krl::TComm_Interface::Create();
    if (!itf || itf->Open_Connection("lo") != 0) {
      ADD_FAILURE() << "cannot open the library";
      return;
    }
    EXPECT_EQ(Read_One(*itf, 5, 10), KRV_Timeout);  // the peer never answers
    if (auto from = peer.Next_Sender()) library = *from;
    else ADD_FAILURE() << "the peer saw no request";
  }
  Plain_Socket peer;
  std::unique_ptr<krl::TComm_Interface> itf;
  sockaddr_in library{};
};

// Holds the receive thread's hand-over of each datagram it reads, through the
// library's test hook, while it lives: until the library has sent a given
// number of datagrams since it was last aimed, until a given time, or until
// Release (at most Sim_Wait for each datagram).
class Held_Hand_Over {
 public:
  Held_Hand_Over(krl::TComm_Interface& itf, int32_t until_sent, Clock::time_point until = Clock::time_point::max())
      : itf_(itf) {
    Until_Sent = until_sent;
    Until = until.time_since_epoch().count();
    Released = false;
    Held = 0;
    itf_.Set_Hand_Over_Hook(&Hold);
  }
  ~Held_Hand_Over() { itf_.Set_Hand_Over_Hook(nullptr); }
  Held_Hand_Over(const Held_Hand_Over&) = delete;
  Held_Hand_Over& operator=(const Held_Hand_Over&) = delete;
  // Datagrams the receive thread has read since the hold began.
  int Datagrams_Held() const { return Held.load(); }
  void Release() { Released = true; }

 private:
  static void Hold(const krl::TComm_Interface& itf) {
    ++Held;
    const auto limit = Clock::now() + Sim_Wait;
    while (!Released && itf.Datagrams_Sent() < Until_Sent.load() && Clock::now().time_since_epoch().count() < Until &&
           Clock::now() < limit)
      std::this_thread::sleep_for(100us);
  }
  static inline std::atomic<int32_t> Until_Sent{0};
  static inline std::atomic<Clock::rep> Until{0};
  static inline std::atomic<bool> Released{false};
  static inline std::atomic<int> Held{0};
  krl::TComm_Interface& itf_;
};

// Holds the requesting thread for `hold` before each send of a request,
// through the library's test hook, while it lives: a loaded machine that
// leaves the thread waiting for a core between its read of the clock and
// the send.
class Held_Send {
 public:
  Held_Send(krl::TComm_Interface& itf, Clock::duration hold) : itf_(itf) {
    Hold_For = hold.count();
    itf_.Set_Send_Hook(&Hold);
  }
  ~Held_Send() { itf_.Set_Send_Hook(nullptr); }
  Held_Send(const Held_Send&) = delete;
  Held_Send& operator=(const Held_Send&) = delete;

 private:
  static void Hold() { std::this_thread::sleep_for(Clock::duration(Hold_For.load())); }
  static inline std::atomic<Clock::rep> Hold_For{0};
  krl::TComm_Interface& itf_;
};

// Connects a bare client from 127.0.0.1 to the peer at 127.0.0.5:502 and sends
// the peer a header: the client's address as the peer saw it, or none.
std::optional<sockaddr_in> Connect_Client(krl::TUDP_Client& client, const Plain_Socket& peer) {
  krl::T_Conn_Data conn;
  conn.IP_Address = Drive_IP(5);
  conn.Port = 502;
  conn.Source_Adapter_Enable = true;
  conn.Source_Adapter_IP = htonl(krv_sim::ipv4(127, 0, 0, 1));
  const uint8_t hello[2] = {0x52, 0x4B};
  if (!client.Connect_Server(conn) || client.Send_Data(hello, 2) != 0) {
    ADD_FAILURE() << "cannot connect to the peer";
    return std::nullopt;
  }
  return peer.Next_Sender();
}

}  // namespace

// Aimed at one drive, the socket is connected to it: datagrams of another
// host or another port never reach the library. Of the peer's own, those
// without the header are dropped on arrival.
TEST(Comm_Receive, DatagramsNotFromThePeerOrWithoutHeaderAreDroppedOnArrival) {
  Aimed_Library lib;
  ASSERT_TRUE(lib.itf);
  krl::TComm_Interface& itf = *lib.itf;
  Plain_Socket foreign(99, 502);     // another host, on the drives' port
  Plain_Socket other_port(5, 0);     // the peer's address, another port
  // Sends `n` datagrams, each followed by a header from the peer, which the
  // library keeps, and waits until the receive thread has had as many as
  // should arrive. A datagram that should not arrive but does is seen by the
  // drop count: every such case is one the library itself would drop.
  auto deliver = [&](const Plain_Socket& from, const Bytes& b, int n, bool arrives) {
    for (int i = 0; i < n; ++i) {
      const int32_t before = itf.Datagrams_Received();
      from.Send(lib.library, b);
      lib.peer.Send(lib.library, {0x52, 0x4B});
      ASSERT_TRUE(Eventually([&] { return itf.Datagrams_Received() >= before + (arrives ? 2 : 1); }));
    }
  };
  enum Outcome { Never_Arrives, Dropped, Kept };
  struct Case {
    const char* name;
    const Plain_Socket* from;
    Bytes bytes;
    Outcome outcome;
  };
  const Case cases[] = {
      {"another host", &foreign, Answer_Like, Never_Arrives},
      {"another port of the peer", &other_port, Answer_Like, Never_Arrives},
      {"0 bytes from the peer", &lib.peer, {}, Dropped},
      {"1 byte from the peer", &lib.peer, {0x52}, Dropped},
      {"wrong header from the peer", &lib.peer, {0x4B, 0x52, Cmd_Read, 1, 1, 0, 1, 2, 3, 4}, Dropped},
      {"header only from the peer", &lib.peer, {0x52, 0x4B}, Kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read_One(itf, 5, 1), KRV_Timeout);  // a request empties the ring before it sends
    const uint64_t before = itf.Datagrams_Dropped();
    deliver(*c.from, c.bytes, 3, c.outcome != Never_Arrives);
    EXPECT_EQ(itf.Datagrams_Dropped() - before, c.outcome == Dropped ? 3u : 0u);
  }
  // Datagrams from the peer wait in a ring of fixed size while no request
  // takes them; what does not fit is dropped.
  EXPECT_EQ(Read_One(itf, 5, 1), KRV_Timeout);  // a request empties the ring before it sends
  const uint64_t before = itf.Datagrams_Dropped();
  for (size_t i = 0; i < krl::TComm_Interface::Rx_Ring_Size + 10; ++i) {
    const int32_t received = itf.Datagrams_Received();
    lib.peer.Send(lib.library, Answer_Like);
    ASSERT_TRUE(Eventually([&] { return itf.Datagrams_Received() > received; }));
  }
  EXPECT_EQ(itf.Datagrams_Dropped() - before, 10u);
}

// Aimed at the broadcast address (detection) the socket stays unconnected and
// takes answers from every host; the library's own check then drops what
// does not come from the drives' port.
TEST(Comm_Receive, AimedAtTheBroadcastTheLibraryChecksTheSenderItself) {
  krv_sim::DriveSim drive(1);
  auto itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  T_Detect_Entry table[4] = {};
  EXPECT_EQ(itf->Send_Device_Detect_Buffer(table, 4, Short_Timeout_ms), KRV_OK);
  // A loaded machine may let the drive hear the scan, and its answer reach
  // the library, only after the call's short wait: the answer must not be
  // counted among the datagrams below.
  ASSERT_TRUE(drive.wait_sent(1, Sim_Wait));
  ASSERT_TRUE(Eventually([&] { return itf->Datagrams_Received() >= 1; }));
  const std::vector<krv_sim::Log_Entry> heard = drive.received();
  const sockaddr_in library = Address(heard.at(0).source.ip, heard.at(0).source.port);
  Plain_Socket other_port(99, 0);
  const int32_t received = itf->Datagrams_Received();
  const uint64_t dropped = itf->Datagrams_Dropped();
  for (int i = 0; i < 3; ++i) other_port.Send(library, Answer_Like);
  ASSERT_TRUE(Eventually([&] { return itf->Datagrams_Received() >= received + 3; }));
  EXPECT_EQ(itf->Datagrams_Dropped() - dropped, 3u);
}

// An answer that reached the library's socket before a request went out is no
// answer to it, even when the receive thread hands it over only after the
// send. Several threads of the peer send a burst of datagrams without the
// header at once, faster than the receive thread reads and drops them one by
// one; then the peer sends a stale answer (111), a read goes out at once, and
// the peer answers each of its sends (222). A round counts when the receive
// thread had not yet had the stale answer when the request went out; on a
// fast or loaded machine it may have, and the round is made again. The read's
// time-out is generous: a loaded machine that holds a thread past it costs a
// resend, which the peer answers too, and the stale answer is still the first
// one handed over after the first send.
TEST(Comm_Receive, AnAnswerThatArrivedBeforeTheRequestIsNoAnswerToIt) {
  Aimed_Library lib;
  ASSERT_TRUE(lib.itf);
  krl::TComm_Interface& itf = *lib.itf;
  const Bytes stale = {0x52, 0x4B, Cmd_Read, 1, 1, 0, 111, 0, 0, 0};
  const Bytes fresh = {0x52, 0x4B, Cmd_Read, 1, 1, 0, 222, 0, 0, 0};
  constexpr int Burst = 160;  // well within the socket's receive buffer (256 such datagrams here)
  constexpr int Senders = 4;
  constexpr int Attempts = 100;
  bool counted = false;
  for (int attempt = 0; attempt < Attempts && !counted; ++attempt) {
    lib.peer.Drain();
    const int32_t received = itf.Datagrams_Received();
    const int32_t sent = itf.Datagrams_Sent();
    std::atomic<int32_t> received_at_send{-1};
    std::atomic<bool> answered{false};
    std::thread peer([&] {
      // Watches for the request to go out, then answers it and each resend.
      const auto limit = Clock::now() + Sim_Wait;
      while (itf.Datagrams_Sent() == sent && Clock::now() < limit) {
      }
      received_at_send = itf.Datagrams_Received();
      while (!answered)
        if (lib.peer.Next_Sender(10ms)) lib.peer.Send(lib.library, fresh);
    });
    {
      std::atomic<bool> go{false};
      std::vector<std::thread> senders;
      for (int k = 0; k < Senders; ++k)
        senders.emplace_back([&] {
          while (!go) {
          }
          lib.peer.Send_All(lib.library, std::vector<Bytes>(Burst / Senders, Bytes{0x52}));
        });
      go = true;
      for (std::thread& t : senders) t.join();
    }
    lib.peer.Send(lib.library, stale);
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = 0;
    EXPECT_EQ(itf.Send_Buffer(&it, 1, Drive_IP(5), &err, Generous_Timeout_ms), KRV_OK);
    answered = true;
    peer.join();
    EXPECT_EQ(V(it.Value), 222);
    const int32_t sends = itf.Datagrams_Sent() - sent;
    // the burst, the stale answer and at least one fresh one have all reached the library
    ASSERT_TRUE(Eventually([&] { return itf.Datagrams_Received() >= received + Burst + 2; }))
        << "datagrams were lost on the way";
    counted = received_at_send.load() < received + Burst + 1;
    if (sends > 1) std::printf("[ stale    ] a loaded machine let the read send %d times\n", int(sends));
  }
  EXPECT_TRUE(counted) << "the receive thread always had the stale answer before the request went out";
}

// An answer that reached the socket within its window counts, however late
// the receive thread hands it over, as on a busy machine that holds the
// receive thread back or in a process that was paused: the caller waits for
// the hand-over rather than give up or send again. The receive thread holds
// every hand-over back until well past the caller's deadline. A round counts
// when the drive answered well inside the window; a loaded machine may hold
// the drive back, and the round is made again.
TEST(Comm_Receive, AnAnswerThatReachedTheSocketInTimeCountsHoweverLateItIsHandedOver) {
  krv_sim::DriveSim drive(1);
  drive.set_unknown_registers_present(true);
  auto itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  constexpr uint32_t Window_ms = 300;
  constexpr auto Held_Past_The_Deadline = 150ms;
  constexpr int Attempts = 3;
  struct Case {
    const char* name;
    bool re_aims;  // at the broadcast address: the count of sent datagrams starts again
    bool (*answered)(krl::TComm_Interface& itf);
  };
  const Case cases[] = {
      {"register read", false, [](krl::TComm_Interface& i) { return Read_One(i, 1, Window_ms) == KRV_OK; }},
      {"PLC read, sent once", false,
       [](krl::TComm_Interface& i) {
         uint8_t data[4] = {};
         int32_t done = 0;
         return i.Send_PLC_Mem(Cmd_PLC_Read, 0, data, 4, &done, Drive_IP(1), Window_ms) == KRV_OK && done == 4;
       }},
      {"detection", true,
       [](krl::TComm_Interface& i) {
         T_Detect_Entry table[4] = {};
         return i.Send_Device_Detect_Buffer(table, 4, Window_ms) == KRV_OK && V(table[0].Detect_IP) == Drive_IP(1) &&
                V(table[0].Hits) == 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool counted = false;
    for (int attempt = 0; attempt < Attempts && !counted; ++attempt) {
      EXPECT_EQ(Read_One(*itf, 1, Generous_Timeout_ms), KRV_OK);  // aimed at the drive
      drive.clear_log();
      const int32_t sent = c.re_aims ? 0 : itf->Datagrams_Sent();
      const auto start = Clock::now();
      bool answered = false;
      int32_t sends = 0;
      {
        Held_Hand_Over hold(*itf, INT32_MAX, start + std::chrono::milliseconds(Window_ms) + Held_Past_The_Deadline);
        answered = c.answered(*itf);
        sends = itf->Datagrams_Sent() - sent;
      }
      const std::vector<krv_sim::Log_Entry> answers = drive.sent();
      ASSERT_FALSE(answers.empty());
      if (answers.front().time - start > std::chrono::milliseconds(Window_ms) / 2) continue;
      counted = true;
      EXPECT_TRUE(answered);
      EXPECT_EQ(sends, 1) << "sent again";
    }
    EXPECT_TRUE(counted) << "the drive never answered inside the window";
  }
}

// An answer to a request's first send that reaches the socket only after that
// send's window completes the request during the next send's: the protocol
// cannot tell whose answer it is, and either answers the request. The peer
// answers the first send only, late. The receive thread is held on a datagram
// without the header from inside the first window until the answer has come,
// so that the caller still waits for the receive thread when the answer is
// handed over: the answer must stay queued for the resend. A round counts
// when the datagrams came as planned; a loaded machine may upset that, and
// the round is made again.
TEST(Comm_Receive, AnAnswerThatComesAfterTheFirstWindowCompletesTheRequestOnTheResend) {
  Aimed_Library lib;
  ASSERT_TRUE(lib.itf);
  krl::TComm_Interface& itf = *lib.itf;
  constexpr uint32_t Window_ms = 200;
  const auto window = std::chrono::milliseconds(Window_ms);
  constexpr int Attempts = 3;
  bool counted = false;
  for (int attempt = 0; attempt < Attempts && !counted; ++attempt) {
    lib.peer.Drain();
    const int32_t sent = itf.Datagrams_Sent();
    Held_Hand_Over hold(itf, INT32_MAX);
    Clock::time_point junk_sent, request_seen, answer_sent;
    std::thread peer([&] {
      if (lib.peer.Next_Sender()) {
        request_seen = Clock::now();
        lib.peer.Send(lib.library, {0x52});
        junk_sent = Clock::now();
        std::this_thread::sleep_until(request_seen + window + window / 2);
        answer_sent = Clock::now();
        lib.peer.Send(lib.library, {0x52, 0x4B, Cmd_Read, 1, 1, 0, 77, 0, 0, 0});
      }
      hold.Release();
    });
    const auto start = Clock::now();
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = 0;
    const int32_t r = itf.Send_Buffer(&it, 1, Drive_IP(5), &err, Window_ms);
    peer.join();
    const int32_t sends = itf.Datagrams_Sent() - sent;
    EXPECT_EQ(r, KRV_OK);
    EXPECT_EQ(V(it.Value), 77);
    // the junk inside the first window, the answer after it
    if (junk_sent - start >= window || answer_sent - request_seen <= window) continue;
    counted = true;
    EXPECT_EQ(sends, 2) << "the answer came during the second send's wait";
  }
  EXPECT_TRUE(counted) << "the datagrams never came as planned";
}

// An answer that does not match restarts the clock from when it reached the
// socket, not from when the receive thread handed it over. The peer answers
// the first send at once with a mismatch, which the receive thread holds back
// until five sixths into the window, and answers the resend right: restarted
// from its hand-over, the clock would hold the resend back that much longer.
// A round counts when the mismatch left at once; a loaded machine may hold
// the peer back, and the round is made again.
TEST(Comm_Receive, AMismatchRestartsTheClockFromWhenItReachedTheSocket) {
  Aimed_Library lib;
  ASSERT_TRUE(lib.itf);
  krl::TComm_Interface& itf = *lib.itf;
  constexpr uint32_t Window_ms = 900;
  const auto window = std::chrono::milliseconds(Window_ms);
  constexpr int Attempts = 3;
  bool counted = false;
  for (int attempt = 0; attempt < Attempts && !counted; ++attempt) {
    lib.peer.Drain();
    const auto start = Clock::now();
    Held_Hand_Over hold(itf, INT32_MAX, start + 5 * window / 6);
    Clock::time_point first_seen, mismatch_sent, resend_seen;
    std::thread peer([&] {
      if (!lib.peer.Next_Sender()) return;
      first_seen = Clock::now();
      lib.peer.Send(lib.library, {0x52, 0x4B, Cmd_Read, 9, 9, 0, 1, 0, 0, 0});
      mismatch_sent = Clock::now();
      if (!lib.peer.Next_Sender()) return;
      resend_seen = Clock::now();
      lib.peer.Send(lib.library, {0x52, 0x4B, Cmd_Read, 1, 1, 0, 77, 0, 0, 0});
    });
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = 0;
    const int32_t r = itf.Send_Buffer(&it, 1, Drive_IP(5), &err, Window_ms);
    peer.join();
    EXPECT_EQ(r, KRV_OK);
    EXPECT_EQ(V(it.Value), 77);
    if (mismatch_sent - start >= window / 6) continue;
    counted = true;
    EXPECT_LT(resend_seen - first_seen, window + window / 3)
        << std::chrono::duration<double, std::milli>(resend_seen - first_seen).count() << " ms";
  }
  EXPECT_TRUE(counted) << "the peer never answered at once";
}

// A mismatch that reached the socket inside the first window but is handed
// over only after it takes nothing from the next send's window. The peer
// answers the first send at once with a mismatch, which the receive thread
// holds back until half a window past the first window, and answers the
// resend right three quarters into its window: the read ends with it, and
// there is no third send. A round counts when the peer answered each send
// when it meant to; a loaded machine may hold the peer back, and the round
// is made again.
TEST(Comm_Receive, AMismatchHandedOverAfterItsWindowLeavesTheNextWindowWhole) {
  Aimed_Library lib;
  ASSERT_TRUE(lib.itf);
  krl::TComm_Interface& itf = *lib.itf;
  constexpr uint32_t Window_ms = 800;
  const auto window = std::chrono::milliseconds(Window_ms);
  constexpr int Attempts = 3;
  bool counted = false;
  for (int attempt = 0; attempt < Attempts && !counted; ++attempt) {
    lib.peer.Drain();
    const int32_t sent = itf.Datagrams_Sent();
    const auto start = Clock::now();
    Held_Hand_Over hold(itf, INT32_MAX, start + window + window / 2);
    Clock::time_point first_seen, mismatch_sent, resend_seen, answer_sent;
    std::thread peer([&] {
      if (!lib.peer.Next_Sender()) return;
      first_seen = Clock::now();
      lib.peer.Send(lib.library, {0x52, 0x4B, Cmd_Read, 9, 9, 0, 1, 0, 0, 0});
      mismatch_sent = Clock::now();
      if (!lib.peer.Next_Sender()) return;
      resend_seen = Clock::now();
      std::this_thread::sleep_until(resend_seen + 3 * window / 4);
      answer_sent = Clock::now();
      lib.peer.Send(lib.library, {0x52, 0x4B, Cmd_Read, 1, 1, 0, 77, 0, 0, 0});
    });
    T_RW_Item it = Item(Cmd_Read, 1, 1);
    int32_t err = 0;
    const int32_t r = itf.Send_Buffer(&it, 1, Drive_IP(5), &err, Window_ms);
    peer.join();
    const int32_t sends = itf.Datagrams_Sent() - sent;
    if (mismatch_sent == Clock::time_point() || mismatch_sent - start >= window / 4) continue;
    // The resend left once the mismatch was handed over: the answer must
    // come inside its window, however late the peer saw the resend.
    const auto released = start + window + window / 2;
    if (answer_sent == Clock::time_point() || answer_sent - released >= 3 * window / 4 + window / 8) continue;
    counted = true;
    EXPECT_EQ(r, KRV_OK);
    EXPECT_EQ(V(it.Value), 77);
    EXPECT_EQ(sends, 2) << "the resend's window was cut short";
    EXPECT_GE(resend_seen - start, window + window / 2 - window / 8) << "the mismatch was not held past the window";
  }
  EXPECT_TRUE(counted) << "the peer never answered when it meant to";
}

// A detection answer that reached the socket before a detection request was
// sent is not counted, however late the receive thread hands it over: a
// rescan shows no drive of the scan before. Drive 1 answers the first scan
// after its window; the receive thread holds that answer back until the
// second scan has gone out, to which only drive 2 is left to answer.
TEST(Comm_Receive, ADetectionAnswerThatArrivedBeforeTheScanIsNotCounted) {
  auto itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  Held_Hand_Over hold(*itf, itf->Datagrams_Sent() + 2);
  T_Detect_Entry first[4] = {};
  {
    krv_sim::DriveSim drive1(1);
    krv_sim::Fault_Rule late;
    late.action = krv_sim::Fault::Delay;
    late.delay_ms = 3 * int(Short_Timeout_ms);
    drive1.add_fault(late);
    EXPECT_EQ(itf->Send_Device_Detect_Buffer(first, 4, Short_Timeout_ms), KRV_OK);
    ASSERT_TRUE(Eventually([&] { return hold.Datagrams_Held() >= 1; })) << "drive 1 did not answer";
  }
  EXPECT_EQ(V(first[0].Hits), 0) << "the answer after the window was counted";
  krv_sim::DriveSim drive2(2);
  T_Detect_Entry second[4] = {};
  EXPECT_EQ(itf->Send_Device_Detect_Buffer(second, 4, Generous_Timeout_ms), KRV_OK);
  EXPECT_EQ(V(second[0].Detect_IP), Drive_IP(2));
  EXPECT_EQ(V(second[0].Hits), 1);
  EXPECT_EQ(V(second[1].Hits), 0) << "an answer to the scan before was counted";
}

// A request's window opens when its send returns: a thread held between its
// start and the send, longer than the whole time-out, still takes the prompt
// answers. Held before each send, a PLC read (sent once) gets its answer, and
// a scan counts each of four drives once.
TEST(Comm_Receive, TheWindowOpensWhenTheSendReturns) {
  std::vector<std::unique_ptr<krv_sim::DriveSim>> drives;
  for (int n = 1; n <= 4; ++n) drives.push_back(std::make_unique<krv_sim::DriveSim>(n));
  drives[0]->write_plc(16, {5, 6, 7, 8});
  auto itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  constexpr uint32_t Window_ms = Generous_Timeout_ms;
  const Held_Send hold(*itf, std::chrono::milliseconds(Window_ms) + 100ms);
  {
    SCOPED_TRACE("PLC read");
    uint8_t data[4] = {};
    int32_t done = 0;
    EXPECT_EQ(itf->Send_PLC_Mem(Cmd_PLC_Read, 16, data, 4, &done, Drive_IP(1), Window_ms), KRV_OK);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{5, 6, 7, 8}));
  }
  {
    SCOPED_TRACE("scan");
    T_Detect_Entry table[8] = {};
    EXPECT_EQ(itf->Send_Device_Detect_Buffer(table, 8, Window_ms), KRV_OK);
    for (int n = 1; n <= 4; ++n) {
      const auto e = std::find_if(std::begin(table), std::end(table),
                                  [&](const T_Detect_Entry& d) { return d.Detect_IP == Drive_IP(n); });
      ASSERT_NE(e, std::end(table)) << "drive " << n << " not found";
      EXPECT_EQ(V(e->Hits), 1);
    }
    EXPECT_EQ(V(table[4].Hits), 0);
  }
}

// The receive thread wakes the caller that waits for the answer. The drive
// answers 2 ms after each request, long past the caller's short spin, so the
// caller sleeps; its read then takes about as long as a raw round trip of
// the same request to the same drive, not its time-out. The two kinds run in
// turn and their medians are compared with a generous factor; against the
// generous time-out, a loaded machine leaves plenty of room.
TEST(Comm_Receive, TheAnswerWakesTheWaitingCaller) {
  krv_sim::DriveSim drive(1);
  drive.set_unknown_registers_present(true);
  krv_sim::Fault_Rule late;
  late.action = krv_sim::Fault::Delay;
  late.delay_ms = 2;
  drive.add_fault(late);
  auto itf = krl::TComm_Interface::Create();
  ASSERT_TRUE(itf);
  ASSERT_EQ(itf->Open_Connection("lo"), 0);
  const Plain_Socket raw(1, 0);
  const sockaddr_in to = Address(drive.address().ip, drive.address().port);
  krl::T_Datagram request;
  const T_RW_Item item = Item(Cmd_Read, 1, 1);
  krl::Pack_Register_Items(&item, 1, 0, request);
  const Bytes request_bytes(request.Data.begin(), request.Data.begin() + ptrdiff_t(request.Length));
  constexpr int Rounds = 15;
  std::vector<Clock::duration> raw_times, library_times;
  for (int i = 0; i < Rounds; ++i) {
    raw_times.push_back(Duration_Of([&] {
      raw.Send(to, request_bytes);
      EXPECT_TRUE(raw.Next_Sender());
    }));
    library_times.push_back(Duration_Of([&] { EXPECT_EQ(Read_One(*itf, 1, Generous_Timeout_ms), KRV_OK); }));
  }
  const auto median = [](std::vector<Clock::duration> v) {
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const Clock::duration raw_median = median(raw_times), library_median = median(library_times);
  EXPECT_LT(library_median, 20 * raw_median)
      << std::chrono::duration<double, std::milli>(library_median).count() << " ms against "
      << std::chrono::duration<double, std::milli>(raw_median).count() << " ms";
  EXPECT_LT(library_median, std::chrono::milliseconds(Generous_Timeout_ms) / 4);
}

TEST(Comm_Receive, AnExceptionInTheCallbackDropsOnlyThatDatagram) {
  Plain_Socket peer(5, 502);
  std::mutex m;
  std::vector<Bytes> handed;
  krl::TUDP_Client client;
  client.Create_Client([&](const uint8_t* data, size_t length, const sockaddr_in&, std::chrono::system_clock::time_point) {
    if (length == 1) throw std::bad_alloc();
    std::lock_guard lock(m);
    handed.emplace_back(data, data + length);
  });
  const std::optional<sockaddr_in> library = Connect_Client(client, peer);
  ASSERT_TRUE(library);
  for (const Bytes& b : {Bytes{1}, Bytes{2, 2}, Bytes{3}, Bytes{4, 4, 4}}) peer.Send(*library, b);
  ASSERT_TRUE(Eventually([&] { return client.Server_Info().Poc_Paketu >= 4; }));
  client.Disconnect_Server();
  std::lock_guard lock(m);
  EXPECT_EQ(handed, (std::vector<Bytes>{{2, 2}, {4, 4, 4}}));
}

TEST(Comm_Receive, TheThreadStopsWhileDatagramsKeepComing) {
  Plain_Socket peer(5, 502);
  std::atomic<int> handed{0};
  krl::TUDP_Client client;
  client.Create_Client([&](const uint8_t*, size_t, const sockaddr_in&, std::chrono::system_clock::time_point) {
    // a slow consumer (200 us a datagram) under a flood: the socket never runs empty
    const auto until = Clock::now() + 200us;
    while (Clock::now() < until) {
    }
    ++handed;
  });
  const std::optional<sockaddr_in> library = Connect_Client(client, peer);
  ASSERT_TRUE(library);
  auto flood = std::make_unique<Flood>(peer, *library, std::vector<Bytes>{{0x52, 0x4B}});
  ASSERT_TRUE(Eventually([&] { return handed > 10; }));
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    client.Disconnect_Server();
    stopped = true;
  });
  const bool in_time = Eventually([&] { return stopped.load(); });
  flood.reset();  // a thread that reads until the socket is empty ends now as well
  stopper.join();
  EXPECT_TRUE(in_time) << "the receive thread went on reading while datagrams kept coming";
}

// ---------------------------------------------------------------- floods

// Each call under a flood ends within a bound of several time-outs: a request
// waits at most 4 sends of one time-out and 4 restarts each (20 time-outs);
// stopping the receive thread takes about one datagram. The bounds catch a
// hang, they measure no speed.
constexpr uint32_t Flood_Timeout_ms = 100;
constexpr std::chrono::milliseconds Request_Bound(uint32_t timeout_ms) {
  return std::chrono::milliseconds(30 * timeout_ms);
}
constexpr auto Stop_Bound = std::chrono::milliseconds(10 * Flood_Timeout_ms);

class Comm_Flood : public ::testing::Test {
 protected:
  // From the peer's own address: mismatching answers and datagrams without the header.
  std::unique_ptr<Flood> Own_Address_Flood() {
    return std::make_unique<Flood>(lib.peer, lib.library,
                                   std::vector<Bytes>{{0x52, 0x4B, Cmd_Read, 9, 9, 0, 1, 2, 3, 4}, {}, {0x52}});
  }
  // From another host on the drives' port: answers that would match.
  std::unique_ptr<Flood> Foreign_Flood() {
    return std::make_unique<Flood>(foreign, lib.library, std::vector<Bytes>{Answer_Like});
  }
  Aimed_Library lib;
  Plain_Socket foreign{99, 502};
};

TEST_F(Comm_Flood, RequestsEndWithinTheirBound) {
  ASSERT_TRUE(lib.itf);
  int32_t result = -1;
  {  // the silent peer, flooded from its own address and from another host
    auto own = Own_Address_Flood();
    auto other = Foreign_Flood();
    ASSERT_TRUE(Eventually([&] { return lib.itf->Datagrams_Received() > 1000; }));
    EXPECT_LT(Duration_Of([&] { result = Read_One(*lib.itf, 5, Flood_Timeout_ms); }),
              Request_Bound(Flood_Timeout_ms));
    EXPECT_EQ(result, KRV_Timeout);
  }
  // A drive that answers, its library flooded from three other hosts on the
  // drives' port: the kernel drops their datagrams before they take room in
  // the socket's buffer, so the drive's answers get through. A read within
  // its limit is answered after its first send; 99 of 100 must be. The reads
  // have the generous time-out: the floods load the machine as well.
  krv_sim::DriveSim::Options options;
  options.hear_broadcast = false;  // 0.0.0.0:502 would clash with the peer's socket
  krv_sim::DriveSim drive{options};
  drive.set_unknown_registers_present(true);
  EXPECT_EQ(Read_One(*lib.itf, 1, Generous_Timeout_ms), KRV_OK);
  const krv_sim::Endpoint library = drive.received().at(0).source;
  drive.set_log_limit(0);
  const Plain_Socket more[] = {{97, 502}, {98, 502}};
  std::vector<std::unique_ptr<Flood>> floods;
  for (const Plain_Socket* from : std::initializer_list<const Plain_Socket*>{&foreign, &more[0], &more[1]})
    floods.push_back(std::make_unique<Flood>(*from, Address(library.ip, library.port), std::vector<Bytes>{Answer_Like}));
  for (const auto& flood : floods) ASSERT_TRUE(Eventually([&] { return flood->Sent() > 10000; }));
  constexpr int Reads = 100;
  int within = 0;
  for (int i = 0; i < Reads; ++i) {
    const size_t requests = drive.received_count();
    EXPECT_LT(Duration_Of([&] { result = Read_One(*lib.itf, 1, Generous_Timeout_ms); }),
              Request_Bound(Generous_Timeout_ms));
    EXPECT_TRUE(result == KRV_OK || result == KRV_Timeout) << result;
    if (result == KRV_OK && drive.received_count() == requests + 1) ++within;
  }
  uint64_t sent = 0;
  for (const auto& flood : floods) sent += flood->Sent();
  std::printf("[ flood    ] %d of %d reads within their limits; %llu foreign datagrams sent\n", within, Reads,
              static_cast<unsigned long long>(sent));
  EXPECT_GE(within, 99);
}

TEST_F(Comm_Flood, CloseAndDestroyEndWithinTheirBound) {
  ASSERT_TRUE(lib.itf);
  {
    auto own = Own_Address_Flood();
    auto other = Foreign_Flood();
    ASSERT_TRUE(Eventually([&] { return lib.itf->Datagrams_Received() > 1000; }));
    EXPECT_LT(Duration_Of([&] { lib.itf->Close_Connection(); }), Stop_Bound);
  }
  ASSERT_EQ(lib.itf->Open_Connection("lo"), 0);
  lib.peer.Drain();
  EXPECT_EQ(Read_One(*lib.itf, 5, 10), KRV_Timeout);  // aimed at the peer again, from a new socket
  const std::optional<sockaddr_in> library = lib.peer.Next_Sender();
  ASSERT_TRUE(library);
  lib.library = *library;
  auto own = Own_Address_Flood();
  auto other = Foreign_Flood();
  ASSERT_TRUE(Eventually([&] { return lib.itf->Datagrams_Received() > 1000; }));
  EXPECT_LT(Duration_Of([&] { lib.itf.reset(); }), Stop_Bound);  // what Destroy_Interface does
}
