// The simulated drive: sockets, the drive's thread, the protocol and the faults.
#include "DriveSim.h"

#include "Sim_Profile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace krv_sim {

// ---------------------------------------------------------------- helpers

std::string Endpoint::to_string() const {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
         std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255) + ":" + std::to_string(port);
}

// The typed constructors store every value, limit and default as a 32-bit pattern; the type set
// here decides how in_range and the motions read those bits back.
Register Register::uint32(uint32_t value, uint32_t min, uint32_t max, uint32_t def, bool writable) {
  Register r;
  r.value = value;
  r.min = min;
  r.max = max;
  r.def = def;
  r.type = Reg_Type::UInt32;
  r.writable = writable;
  return r;
}
// Signed values are kept as their two's complement bits, so -1 is stored as 0xFFFFFFFF and only
// the Int32 type makes in_range treat it as below zero.
Register Register::int32(int32_t value, int32_t min, int32_t max, int32_t def, bool writable) {
  Register r = uint32(uint32_t(value), uint32_t(min), uint32_t(max), uint32_t(def), writable);
  r.type = Reg_Type::Int32;
  return r;
}
// Float values are stored as their IEEE bit patterns, and comparing those bits as integers would
// misorder negative numbers, which is why in_range converts them back first.
Register Register::float32(float value, float min, float max, float def, bool writable) {
  Register r = uint32(float_bits(value), float_bits(min), float_bits(max), float_bits(def), writable);
  r.type = Reg_Type::Float;
  return r;
}
// Leaves type, min and max at their Register defaults and makes the default equal to the starting
// value.
Register Register::raw(uint32_t value, bool writable) {
  Register r;
  r.value = value;
  r.def = value;
  r.writable = writable;
  return r;
}

// Compares in the register's own interpretation: with Int32 limits of -5 and 5, the bits
// 0xFFFFFFFF (-1) are in range, though as an unsigned number they exceed 5.
bool Register::in_range(uint32_t v) const {
  switch (type) {
    case Reg_Type::Int32: return int32_t(v) >= int32_t(min) && int32_t(v) <= int32_t(max);
    case Reg_Type::UInt32: return v >= min && v <= max;
    // A NaN fails both comparisons, so it is outside every float range.
    case Reg_Type::Float: return bits_float(v) >= bits_float(min) && bits_float(v) <= bits_float(max);
    case Reg_Type::Raw: break;
  }
  return true;
}

// With an empty allowed list any value passes this check; otherwise the value must equal one of
// the listed bit patterns exactly.
bool Register::well_formed(uint32_t v) const {
  if (type == Reg_Type::Float && std::isnan(bits_float(v))) return false;
  return allowed.empty() || std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

namespace {

// Map key of a register, group in the high byte and item in the low byte: group 3 and item 7 give
// 0x0307, so the map is ordered by group and then by item.
uint16_t key(uint8_t g, uint8_t i) { return uint16_t(g << 8 | i); }

// Protocol fields are little-endian: put16 of 0x1234 appends 0x34 and then 0x12.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Least significant byte first: 0x11223344 is appended as 44 33 22 11.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}
// The readers take the same order back and do not check bounds, so callers must already know that
// the bytes exist, as request_record_size does for each record.
uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Endpoints are kept in host order and are converted to network order only here and in
// from_sockaddr, at the socket boundary.
sockaddr_in to_sockaddr(Endpoint e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(e.port);
  a.sin_addr.s_addr = htonl(e.ip);
  return a;
}
Endpoint from_sockaddr(const sockaddr_in& a) { return Endpoint{ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)}; }

// Throws std::system_error on failure, and closes the socket first when the bind fails, so the
// caller never has to clean up.
int bound_udp_socket(Endpoint at, bool pktinfo) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // IP_PKTINFO makes recvmsg report each datagram's destination address, which receive_one copies
  // into Datagram::to; the broadcast listener needs it to tell broadcasts apart from unicasts.
  if (pktinfo) ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
  sockaddr_in a = to_sockaddr(at);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    int e = errno;
    ::close(fd);
    throw std::system_error(e, std::generic_category(), "bind " + at.to_string());
  }
  return fd;
}

// Gives the real source of a foreign socket for the log, including a port the kernel chose when
// port 0 was asked for.
Endpoint local_endpoint(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return from_sockaddr(a);
}

struct Datagram {
  std::vector<uint8_t> bytes;
  Endpoint from;
  Endpoint to;
};

// Receives one datagram; false when nothing is waiting.
bool receive_one(int fd, Endpoint own, Datagram& d) {
  // One 64 KiB buffer per thread holds any UDP payload, and only the n bytes received are copied
  // into d, so the buffer is reused without allocating.
  static thread_local std::vector<uint8_t> buf(65536);
  sockaddr_in from{};
  iovec iov{buf.data(), buf.size()};
  // Room for the ancillary data that recvmsg returns, which holds the IP_PKTINFO record when the
  // socket asked for it.
  alignas(cmsghdr) char control[256];
  msghdr msg{};
  msg.msg_name = &from;
  msg.msg_namelen = sizeof from;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n = ::recvmsg(fd, &msg, 0);
  // The sockets are non-blocking, so a failure here normally means nothing is queued; callers loop
  // until it returns false.
  if (n < 0) return false;
  d.bytes.assign(buf.begin(), buf.begin() + n);
  d.from = from_sockaddr(from);
  // The destination defaults to the socket's own endpoint and is replaced only when an IP_PKTINFO
  // record arrives, which happens only on sockets made with pktinfo.
  d.to = own;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      d.to.ip = ntohl(info.ipi_addr.s_addr);
    }
  }
  return true;
}

// Writing 1 to the eventfd makes the other thread's poll return; a failed write is ignored, since
// it can only fail while the counter is already non-zero and so already readable.
void wake(int efd) {
  uint64_t one = 1;
  ssize_t r = ::write(efd, &one, sizeof one);
  (void)r;
}
// One read resets the eventfd counter to zero, however many wakes have piled up since the last
// one.
void drain(int efd) {
  uint64_t v;
  ssize_t r = ::read(efd, &v, sizeof v);
  (void)r;
}

bool is_broadcast(uint32_t ip) { return ip == 0xFFFFFFFFu || (ip & 0xFFu) == 0xFFu; }

}  // namespace

// ---------------------------------------------------------------- drive state

struct Reg_State {
  Register r;
  // Counts the register's reads that went through advance_motion, including those of registers
  // without motion; the Sine motion uses it as its phase.
  uint64_t reads = 0;
  // +1 while the ramp rises and -1 while it falls; reversed at each limit.
  int direction = 1;  // Ramp
  int64_t clock_at = -1;  // clock-driven motion: virtual time of the last step (-1: not read yet)
};

// matched counts the requests that met the rule's conditions and fired counts the times it acted;
// firing_rules judges skip, every and count against these two.
struct Rule_State {
  int id;
  Fault_Rule rule;
  int matched = 0;
  int fired = 0;
};

// Where one record of a request or an answer lies in its datagram.
struct Record {
  uint8_t command;
  // Offset from the start of the datagram, header included, so &q[offset] is the record's command
  // byte.
  size_t offset;
  size_t size;
};

// One datagram to send: a positive delay_ms parks it in pending until it is due, and foreign sends
// it from a socket bound to from instead of the drive's own.
struct Outgoing {
  std::vector<uint8_t> bytes;
  Endpoint to;
  int delay_ms = 0;
  bool foreign = false;
  Endpoint from;
};

// State shared by the control API on the test's thread, the drive's thread and the broadcast
// listener's thread: m guards the drive state and log_m the logs and counters.
struct DriveSim::Impl {
  // Passed to the write hook, which gets the public DriveSim and not this Impl.
  DriveSim* self = nullptr;
  Options opt;
  Endpoint addr;
  int fd = -1;
  // eventfd the broadcast listener and stop() write to so that run's poll returns.
  int wake_fd = -1;
  std::thread thread;
  // Read by run without taking m, so stop can end the loop while the thread waits in poll.
  std::atomic<bool> stopping{false};
  std::shared_ptr<Broadcast_Listener> listener;

  mutable std::mutex m;  // everything below up to the log
  std::map<uint16_t, Reg_State> regs;
  // Word memory; every access indexes it by (address + j) & 0xFFFF, so addresses wrap at 65536.
  std::vector<uint32_t> words = std::vector<uint32_t>(Word_Memory_Words, 0);
  // Pages are keyed by address >> 16 and are created only on the first non-zero write, so
  // untouched memory costs nothing and reads as zero.
  std::map<uint32_t, std::vector<uint8_t>> plc_pages;  // 64 KiB pages
  std::vector<std::array<uint8_t, Message_Block_Size>> messages =
      std::vector<std::array<uint8_t, Message_Block_Size>>(Message_Blocks);
  // When set, the body of every debug answer; otherwise a debug request's payload is echoed.
  std::optional<std::vector<uint8_t>> debug_answer;
  Write_Hook hook;
  std::vector<Rule_State> rules;
  int next_rule_id = 1;
  bool silent = false;
  // The silence ends at this time; max() means it lasts until set_silent(false).
  std::chrono::steady_clock::time_point silent_until = std::chrono::steady_clock::time_point::max();
  // A drive that is not present still logs and parses what it receives but answers nothing.
  bool present = true;
  std::deque<std::vector<uint8_t>> history;  // genuine answers, newest last
  // Virtual time in ms, moved only by advance_clock; clock-driven motions and the functions follow
  // it.
  int64_t clock = 0;
  std::deque<Datagram> inbox;  // from the broadcast listener
  // Registers answered as absent whether or not regs holds them.
  std::set<uint16_t> unsupported;
  Identity identity;
  bool one_axis = false;  // of the last definition file
  std::vector<std::shared_ptr<Sim_Function>> functions;

  mutable std::mutex log_m;
  // Notified after each log entry, for wait_received and wait_sent.
  mutable std::condition_variable log_cv;
  std::deque<Log_Entry> log;
  std::deque<Write_Datagram> write_log;
  size_t log_limit = DriveSim::Default_Log_Limit;  // a drive that runs for long keeps a bounded log
  // Counts of every datagram received and sent since clear_log; trimming the log to its limit does
  // not lower them.
  size_t rx = 0, tx = 0;

  // drive's thread only
  struct Pending {
    // A delayed answer, sent by run once due; only the drive's thread touches pending.
    std::chrono::steady_clock::time_point due;
    Outgoing out;
  };
  std::vector<Pending> pending;
  // Sockets bound for Foreign_Source faults, keyed by source address and port and reused for later
  // answers; closed in stop.
  std::map<std::pair<uint32_t, uint16_t>, int> foreign_fds;

  void run();
  void handle(const Datagram& d, bool broadcast);
  void send(const Outgoing& o);
  void add_log(Log_Entry::Direction dir, Endpoint from, Endpoint to, const std::vector<uint8_t>& b, bool bc);

  // protocol (m held)
  std::vector<Rule_State*> firing_rules(const std::vector<uint8_t>& q, const std::vector<Record>& recs, bool broadcast);
  std::vector<uint8_t> answer(const std::vector<uint8_t>& q, const std::vector<Record>& recs,
                              const std::vector<const Fault_Rule*>& status_rules,
                              std::vector<std::array<uint32_t, 3>>& writes, std::vector<Record>& arecs);
  bool apply_fault(const Fault_Rule& r, const std::vector<uint8_t>& a, const std::vector<Record>& arecs,
                   std::vector<Outgoing>& outs);
  uint32_t detect_value() const;
  uint8_t read_reg(uint8_t cmd, uint8_t g, uint8_t i, uint32_t& out, const std::vector<const Fault_Rule*>& st);
  uint8_t write_reg(uint8_t g, uint8_t i, uint32_t v, const std::vector<const Fault_Rule*>& st,
                    std::vector<std::array<uint32_t, 3>>& writes);
  void advance_motion(Reg_State& s);
  void follow_clock(Reg_State& s);
  std::optional<uint8_t> rule_status(uint8_t g, uint8_t i, const std::vector<const Fault_Rule*>& st) const;
  std::optional<uint8_t> memory_rule_status(const std::vector<const Fault_Rule*>& st) const;
  uint8_t plc_byte(uint32_t a) const;
  void set_plc_byte(uint32_t a, uint8_t v);
  void set_message(uint8_t index, const std::vector<uint8_t>& b);
  void push_message(const std::vector<uint8_t>& b);
  struct Access;
  void sync_functions();
};

// ---------------------------------------------------------------- drive functions

// The drive's state for its functions while the drive's lock is held.
struct DriveSim::Impl::Access final : public Sim_Access {
  // Holds only a reference to the drive; each instance is made on the stack while m is held and
  // lives just for the call it serves.
  explicit Access(DriveSim::Impl& d) : d_(d) {}
  std::optional<uint32_t> value(uint8_t g, uint8_t i) const override {
    auto it = d_.regs.find(key(g, i));
    if (it == d_.regs.end()) return std::nullopt;
    return it->second.r.value;
  }
  std::optional<Register> get_register(uint8_t g, uint8_t i) const override {
    auto it = d_.regs.find(key(g, i));
    if (it == d_.regs.end()) return std::nullopt;
    return it->second.r;
  }
  bool set_value(uint8_t g, uint8_t i, uint32_t v) override {
    auto it = d_.regs.find(key(g, i));
    if (it == d_.regs.end()) return false;
    it->second.r.value = v;
    return true;
  }
  // Replaces the whole state, so the read count, ramp direction and clock mark of a motion start
  // over.
  void set_register(uint8_t g, uint8_t i, const Register& reg) override { d_.regs[key(g, i)] = Reg_State{reg}; }
  uint32_t* words() override { return d_.words.data(); }
  int64_t clock_ms() const override { return d_.clock; }
  // Reads past PLC_Memory_Bytes come back as zero, as do untouched pages.
  std::vector<uint8_t> plc(uint32_t address, uint32_t length) const override {
    std::vector<uint8_t> out(length, 0);
    for (uint32_t j = 0; j < length; ++j)
      if (uint64_t(address) + j < PLC_Memory_Bytes) out[j] = d_.plc_byte(address + j);
    return out;
  }
  void push_message(const std::vector<uint8_t>& bytes) override { d_.push_message(bytes); }
  // A timed silence: handle clears the flag on the first request after the time has passed.
  void go_silent(int ms) override {
    d_.silent = true;
    d_.silent_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }

  DriveSim::Impl& d_;
};

// Lets every function bring the drive's state up to date, m held; handle calls it before each
// answer, and advance_clock and with_state call it too.
void DriveSim::Impl::sync_functions() {
  Access access(*this);
  for (auto& f : functions) f->sync(access);
}

// ---------------------------------------------------------------- broadcast listener

// One 0.0.0.0:port socket per process and port, shared by every drive of that
// port; it hands each broadcast datagram to the drives, which answer it.
class Broadcast_Listener {
 public:
  // Registry of weak pointers: the listener lives while some drive holds it, and its destructor
  // stops the thread; the next acquire for that port then makes a new one, since lock() on the
  // expired or newly created entry gives null.
  static std::shared_ptr<Broadcast_Listener> acquire(uint16_t port) {
    static std::mutex reg_m;
    static std::map<uint16_t, std::weak_ptr<Broadcast_Listener>> all;
    std::lock_guard lk(reg_m);
    if (auto l = all[port].lock()) return l;
    auto l = std::shared_ptr<Broadcast_Listener>(new Broadcast_Listener(port));
    all[port] = l;
    return l;
  }
  // Setting stopping_ and waking the poll makes run return, so the join cannot hang.
  ~Broadcast_Listener() {
    stopping_ = true;
    wake(wake_fd_);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
    ::close(wake_fd_);
  }
  // attach and detach take m_, which run also holds while it hands a datagram to each drive, so
  // detach returns only once the listener no longer touches that drive.
  void attach(DriveSim::Impl* d) {
    std::lock_guard lk(m_);
    drives_.push_back(d);
  }
  void detach(DriveSim::Impl* d) {
    std::lock_guard lk(m_);
    drives_.erase(std::remove(drives_.begin(), drives_.end(), d), drives_.end());
  }

 private:
  explicit Broadcast_Listener(uint16_t port) : own_{0, port} {
    fd_ = bound_udp_socket(own_, true);
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) {
      ::close(fd_);
      throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    // The thread starts only after both descriptors are valid, since run polls them straight away.
    thread_ = std::thread([this] { run(); });
  }
  void run() {
    while (!stopping_) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      // A failed poll, such as one interrupted by a signal, is simply tried again.
      if (::poll(p, 2, -1) < 0) continue;
      if (p[1].revents) drain(wake_fd_);
      Datagram d;
      // Drains every waiting datagram before polling again, since one wake may stand for many.
      while (!stopping_ && receive_one(fd_, own_, d)) {
        // A unicast reaching the wildcard socket found no drive at its address.
        if (!is_broadcast(d.to.ip)) continue;
        std::lock_guard lk(m_);
        // Each attached drive gets its own copy, pushed under that drive's lock and then woken;
        // the locks are always taken in the order m_ then the drive's m.
        for (DriveSim::Impl* drive : drives_) {
          {
            std::lock_guard dl(drive->m);
            drive->inbox.push_back(d);
          }
          wake(drive->wake_fd);
        }
      }
    }
  }
  Endpoint own_;
  int fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<DriveSim::Impl*> drives_;
};

// ---------------------------------------------------------------- life cycle

DriveSim::DriveSim(int index) : DriveSim(Options{index}) {}

// Builds the register state first, then the socket and eventfd, then the listener and last the
// thread; a failure after the socket closes what was opened and rethrows.
DriveSim::DriveSim(Options options) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.self = this;
  d.opt = options;
  index_ = options.index;
  address_ = Endpoint{options.ip ? options.ip : ipv4(127, 0, 0, uint8_t(options.index)), options.port};
  d.addr = address_;
  // The detect register and the message counter exist from the start as raw, read-only registers;
  // the detect register's answer is computed from the address in detect_value.
  d.regs[key(Detect_Group, Detect_Item)].r = Register::raw(0, false);
  d.regs[key(Message_Counter_Group, Message_Counter_Item)].r = Register::raw(0, false);
  d.identity = Identity::defaults(options.index);
  // No definition file is loaded yet, so the identity is written with the same second-axis flag
  // that set_identity passes while one_axis is false.
  write_identity(*this, d.identity, true);
  // No pktinfo here: this socket is bound to the drive's own address, so every datagram it gets is
  // a unicast to it.
  d.fd = bound_udp_socket(address_, false);
  d.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (d.wake_fd < 0) {
    ::close(d.fd);
    throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  try {
    if (options.hear_broadcast) {
      d.listener = Broadcast_Listener::acquire(options.port);
      d.listener->attach(&d);
    }
    // The thread captures d by reference; Impl lives behind impl_, so its address stays the same
    // for as long as the DriveSim does.
    d.thread = std::thread([&d] { d.run(); });
  } catch (...) {
    // Detaching before the throw means the listener never pushes to an Impl that the failed
    // constructor is about to free.
    if (d.listener) d.listener->detach(&d);
    ::close(d.fd);
    ::close(d.wake_fd);
    throw;
  }
}

DriveSim::~DriveSim() { stop(); }

// Can be called more than once, since each step checks what is left; it detaches from the listener
// first so no more broadcasts arrive, and joins the thread before closing the descriptors it
// polls.
void DriveSim::stop() {
  Impl& d = *impl_;
  if (d.listener) {
    d.listener->detach(&d);
    d.listener.reset();
  }
  if (d.thread.joinable()) {
    d.stopping = true;
    wake(d.wake_fd);
    d.thread.join();
  }
  if (d.fd >= 0) ::close(d.fd);
  d.fd = -1;
  if (d.wake_fd >= 0) ::close(d.wake_fd);
  d.wake_fd = -1;
  // Foreign sockets are used only by the drive's thread, so they are closed only after the join.
  for (auto& [k, fd] : d.foreign_fds) ::close(fd);
  d.foreign_fds.clear();
}

// ---------------------------------------------------------------- the drive's thread

void DriveSim::Impl::run() {
  using namespace std::chrono;
  while (!stopping) {
    int timeout = -1;
    // Sleeps until the earliest delayed answer is due, with 1 ms added so poll does not wake just
    // before it: 2.4 ms left gives 2 + 1 = 3, and a time already passed gives 0.
    if (!pending.empty()) {
      auto next = std::min_element(pending.begin(), pending.end(),
                                   [](const Pending& a, const Pending& b) { return a.due < b.due; })
                      ->due;
      auto left = duration_cast<milliseconds>(next - steady_clock::now()).count() + 1;
      timeout = int(std::max<int64_t>(0, left));
    }
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(p, 2, timeout);
    // Checked straight after poll, so stop() returns without handling anything more.
    if (stopping) break;
    if (p[1].revents) drain(wake_fd);
    Datagram dg;
    while (receive_one(fd, addr, dg)) handle(dg, false);
    for (;;) {
      // The lock is held only to take one datagram; handle takes m itself, so it is released
      // before the call.
      std::unique_lock lk(m);
      if (inbox.empty()) break;
      Datagram b = std::move(inbox.front());
      inbox.pop_front();
      lk.unlock();
      handle(b, true);
    }
    // Due answers are gathered first and sent afterwards, outside the loop over pending.
    auto now = steady_clock::now();
    std::vector<Outgoing> due;
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->due <= now) {
        due.push_back(std::move(it->out));
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& o : due) send(o);
  }
}

// A limit of zero records no entries while the counters still count; above the limit the oldest
// entries go first.
void DriveSim::Impl::add_log(Log_Entry::Direction dir, Endpoint from, Endpoint to, const std::vector<uint8_t>& b,
                             bool bc) {
  {
    std::lock_guard lk(log_m);
    if (log_limit > 0) log.push_back(Log_Entry{dir, std::chrono::steady_clock::now(), from, to, b, bc});
    while (log.size() > log_limit) log.pop_front();
    (dir == Log_Entry::Received ? rx : tx)++;
  }
  // Notified after the lock is released, so woken waiters can take log_m at once.
  log_cv.notify_all();
}

// A foreign source with ip zero uses the drive's own ip; when that address cannot be bound the
// answer is dropped without being logged or counted.
void DriveSim::Impl::send(const Outgoing& o) {
  int sfd = fd;
  Endpoint from = addr;
  if (o.foreign) {
    Endpoint want{o.from.ip ? o.from.ip : addr.ip, o.from.port};
    auto k = std::make_pair(want.ip, want.port);
    auto it = foreign_fds.find(k);
    if (it == foreign_fds.end()) {
      try {
        it = foreign_fds.emplace(k, bound_udp_socket(want, false)).first;
      } catch (const std::system_error&) {
        return;  // cannot bind that address: nothing is sent
      }
    }
    sfd = it->second;
    from = local_endpoint(sfd);
  }
  // Logged before it leaves, so whoever received it finds it in the log.
  add_log(Log_Entry::Sent, from, o.to, o.bytes, false);
  sockaddr_in to = to_sockaddr(o.to);
  // When sendto fails, the newest Sent entry with the same bytes and destination is removed and tx
  // lowered again, so the log and count hold only what left.
  if (::sendto(sfd, o.bytes.data(), o.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    std::lock_guard lk(log_m);
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->direction == Log_Entry::Sent && it->bytes == o.bytes && it->destination == o.to) {
        // std::next(it).base() is the forward iterator of the element the reverse iterator points
        // at.
        log.erase(std::next(it).base());
        tx--;
        break;
      }
  }
}

// ---------------------------------------------------------------- registers

uint32_t DriveSim::Impl::detect_value() const {
  // The wire carries the first octet first (network order, little-endian field).
  uint32_t ip = addr.ip;
  uint32_t normal = (ip >> 24) | ((ip >> 8) & 0xFF00u) | ((ip << 8) & 0xFF0000u) | (ip << 24);
  return opt.swap_detect_ip ? ip : normal;
}

// The first status rule with no register, or with this register, decides the status; rules arrive
// in the order firing_rules gave them.
std::optional<uint8_t> DriveSim::Impl::rule_status(uint8_t g, uint8_t i,
                                                   const std::vector<const Fault_Rule*>& st) const {
  for (const Fault_Rule* r : st)
    if (!r->reg || (r->reg->first == g && r->reg->second == i)) return r->status;
  return std::nullopt;
}

// Memory commands have no register, so only the rules without one apply to them.
std::optional<uint8_t> DriveSim::Impl::memory_rule_status(const std::vector<const Fault_Rule*>& st) const {
  for (const Fault_Rule* r : st)
    if (!r->reg) return r->status;
  return std::nullopt;
}

// Order of precedence: a status rule, then unsupported, then an unknown register, then the
// register's own status, and only then a value.
uint8_t DriveSim::Impl::read_reg(uint8_t cmd, uint8_t g, uint8_t i, uint32_t& out,
                                 const std::vector<const Fault_Rule*>& st) {
  if (auto s = rule_status(g, i, st)) return *s;
  if (unsupported.count(key(g, i))) return St_Absent;
  auto it = regs.find(key(g, i));
  if (it == regs.end()) {
    if (!opt.unknown_registers_present) return St_Absent;
    // Unknown registers that are present read as 0, except their maximum, which reads as
    // 0xFFFFFFFF.
    out = cmd == Cmd_Read_Max ? 0xFFFFFFFFu : 0;
    return St_OK;
  }
  Reg_State& s = it->second;
  if (s.r.status) return *s.r.status;
  bool detect = g == Detect_Group && i == Detect_Item;
  switch (cmd) {
    case Cmd_Read_Min: out = s.r.min; break;
    case Cmd_Read_Max: out = s.r.max; break;
    // The default of the detect register is the computed address as well.
    case Cmd_Read_Default: out = detect ? detect_value() : s.r.def; break;
    default:
      // A clock-driven motion catches up before its value is read; a read-driven one advances
      // after the read, so the first read returns the starting value and each later read the next
      // step.
      if (s.r.motion.tick_ms > 0) follow_clock(s);
      out = detect ? detect_value() : s.r.value;
      if (s.r.motion.tick_ms <= 0) advance_motion(s);
      break;
  }
  return St_OK;
}

// Takes the steps of a clock-driven motion that the virtual clock has passed
// since the last one (at most 100000 at once).
void DriveSim::Impl::follow_clock(Reg_State& s) {
  const int64_t tick = s.r.motion.tick_ms;
  // The first read, or a clock that went back, only sets the mark and takes no step.
  if (s.clock_at < 0 || clock < s.clock_at) s.clock_at = clock;
  // With tick 100, mark 0 and clock 350 this gives 3 steps and moves the mark to 300; the other 50
  // ms count toward the next step.
  const int64_t steps = (clock - s.clock_at) / tick;
  s.clock_at += steps * tick;
  // The mark still moves past all the steps, so beyond 100000 the extra steps are lost, not
  // deferred.
  for (int64_t k = 0; k < std::min<int64_t>(steps, 100000); ++k) advance_motion(s);
}

void DriveSim::Impl::advance_motion(Reg_State& s) {
  const Motion& mo = s.r.motion;
  // Counted even without motion, since Sine takes its phase from the read count.
  s.reads++;
  if (mo.kind == Motion::None) return;
  auto to_d = [&](uint32_t v) -> double {
    switch (s.r.type) {
      case Reg_Type::Int32: return double(int32_t(v));
      case Reg_Type::Float: return double(bits_float(v));
      default: return double(v);
    }
  };
  // Clamps to the register's limits before converting; !(v >= lo) also turns a NaN into the
  // minimum.
  auto from_d = [&](double v) -> uint32_t {
    double lo = to_d(s.r.min), hi = to_d(s.r.max);
    if (!(v >= lo)) v = lo;
    if (!(v <= hi)) v = hi;
    switch (s.r.type) {
      case Reg_Type::Int32: return uint32_t(int32_t(std::llround(v)));
      case Reg_Type::Float: return float_bits(float(v));
      default: return uint32_t(std::llround(v));
    }
  };
  double v = to_d(s.r.value), lo = to_d(s.r.min), hi = to_d(s.r.max);
  switch (mo.kind) {
    // Wraps to the minimum after passing the maximum: with limits 0 and 10 and step 3, the value 9
    // goes to 12, which is above 10, so it becomes 0.
    case Motion::Counter:
      v += mo.step;
      if (v > hi) v = lo;
      break;
    case Motion::Ramp:
      // Bounces between the limits: a value reaching or passing either limit is set to it and the
      // direction turns.
      v += mo.step * s.direction;
      if (v >= hi) {
        v = hi;
        s.direction = -1;
      } else if (v <= lo) {
        v = lo;
        s.direction = 1;
      }
      break;
    case Motion::Sine:
      // The period counts reads, and zero or less is taken as 1: offset 0, amplitude 10 and period
      // 4 give about 10, 0, -10 and 0 on reads 1 to 4, then clamped to the limits.
      v = mo.offset + mo.amplitude * std::sin(2.0 * std::numbers::pi * double(s.reads) / (mo.period > 0 ? mo.period : 1.0));
      break;
    default: break;
  }
  s.r.value = from_d(v);
}

// Same precedence as read_reg; an unknown register that is present is created from a default
// Reg_State, whose own fields then decide whether the write is taken.
uint8_t DriveSim::Impl::write_reg(uint8_t g, uint8_t i, uint32_t v, const std::vector<const Fault_Rule*>& st,
                                  std::vector<std::array<uint32_t, 3>>& writes) {
  if (auto s = rule_status(g, i, st)) return *s;
  if (unsupported.count(key(g, i))) return St_Write_Absent;
  auto it = regs.find(key(g, i));
  if (it == regs.end()) {
    if (!opt.unknown_registers_present) return St_Write_Absent;
    it = regs.emplace(key(g, i), Reg_State{}).first;
  }
  Register& r = it->second.r;
  if (r.status) return *r.status;
  if (!r.writable) return St_Write_Refused;
  const bool nan = r.type == Reg_Type::Float && std::isnan(bits_float(v));  // no range can hold it
  // A NaN skips the range check, so well_formed reports it as malformed and not as refused.
  if (!nan && !r.in_range(v)) return St_Write_Refused;
  if (!r.well_formed(v)) return St_Write_Malformed;
  // Only a write that is taken changes the value, goes into writes for the hook and the write
  // record, and reaches the functions, which run with m held.
  r.value = v;
  writes.push_back({g, i, v});
  if (!functions.empty()) {
    Access access(*this);
    for (auto& f : functions) f->written(access, g, i, v);
  }
  return St_OK;
}

uint8_t DriveSim::Impl::plc_byte(uint32_t a) const {
  // Page a >> 16, offset a & 0xFFFF: address 0x12345 is byte 0x2345 of page 1.
  auto it = plc_pages.find(a >> 16);
  return it == plc_pages.end() ? 0 : it->second[a & 0xFFFF];
}

void DriveSim::Impl::set_plc_byte(uint32_t a, uint8_t v) {
  auto it = plc_pages.find(a >> 16);
  if (it == plc_pages.end()) {
    // A zero written where no page exists changes nothing, since that byte already reads as zero.
    if (v == 0) return;
    it = plc_pages.emplace(a >> 16, std::vector<uint8_t>(65536, 0)).first;
  }
  it->second[a & 0xFFFF] = v;
}

void DriveSim::Impl::set_message(uint8_t index, const std::vector<uint8_t>& b) {
  auto& blk = messages[index];
  // Shorter input leaves the rest of the block zero, longer input is cut at the block size.
  blk.fill(0);
  std::copy_n(b.begin(), std::min<size_t>(b.size(), blk.size()), blk.begin());
}

// ---------------------------------------------------------------- answering

namespace {

// Size of the request record at p (n bytes left); 0 when it is cut off or unknown.
size_t request_record_size(const uint8_t* p, size_t n) {
  // Sizes per command: a block write of 3 values needs 4 + 12 = 16 bytes and a PLC write of 10
  // bytes needs 18; when the length field itself is cut off the minimum size exceeds n, so 0 is
  // returned.
  if (n < 1) return 0;
  size_t need = 0;
  switch (p[0]) {
    case Cmd_Read: case Cmd_Read_Min: case Cmd_Read_Max: case Cmd_Read_Default: case Cmd_Message_Read:
      need = 3;
      break;
    case Cmd_Write: need = 7; break;
    case Cmd_Block_Read: case Cmd_Word_Read: need = 4; break;
    case Cmd_Block_Write: case Cmd_Word_Write: need = n >= 4 ? 4 + 4 * size_t(p[3]) : 4; break;
    case Cmd_PLC_Write: need = n >= 7 ? 8 + get16(p + 5) : 8; break;
    case Cmd_PLC_Read: need = 7; break;
    case Cmd_Debug: need = n >= 3 ? 4 + get16(p + 1) : 4; break;
    default: return 0;
  }
  return need <= n ? need : 0;
}

// A block record covers items from its start up to start + count - 1: start 250 with count 10
// covers 250 to 255, the last item there is; other commands never cover a register.
bool covers(const uint8_t* rec, uint8_t g, uint8_t i) {
  switch (rec[0]) {
    case Cmd_Read: case Cmd_Write: case Cmd_Read_Min: case Cmd_Read_Max: case Cmd_Read_Default:
      return rec[1] == g && rec[2] == i;
    case Cmd_Block_Read: case Cmd_Block_Write:
      return rec[1] == g && i >= rec[2] && int(i) < int(rec[2]) + int(rec[3]);
    default: return false;
  }
}

}  // namespace

// The rules that fire for this request, in the order they were added (m held).
std::vector<Rule_State*> DriveSim::Impl::firing_rules(const std::vector<uint8_t>& q, const std::vector<Record>& recs,
                                                      bool broadcast) {
  std::vector<Rule_State*> firing;
  for (Rule_State& rs : rules) {
    const Fault_Rule& r = rs.rule;
    const bool by_way = r.command == Fault_Rule::Detect || r.command == Fault_Rule::Unicast;
    const bool any_command = by_way || r.command == Fault_Rule::Any_Command;
    bool match = !by_way || (r.command == Fault_Rule::Detect) == broadcast;
    if (match && (r.reg || !any_command))
      match = std::any_of(recs.begin(), recs.end(), [&](const Record& x) {
        return (any_command || x.command == r.command) &&
               (!r.reg || covers(&q[x.offset], r.reg->first, r.reg->second));
      });
    if (!match) continue;
    // Counted on every match, including those skipped below, so skip and every step through
    // matches and not through firings.
    rs.matched++;
    // With skip 2 and every 3, matches 1 to 4 give p of -1 to 2 and do not fire, match 5 (p 3)
    // fires and match 8 (p 6) fires next; a negative count puts no cap on firings.
    int p = rs.matched - r.skip;
    int every = r.every > 0 ? r.every : 1;
    if (p < 1 || p % every != 0 || (r.count >= 0 && rs.fired >= r.count)) continue;
    rs.fired++;
    firing.push_back(&rs);
  }
  return firing;
}

// The genuine answer to the request's records; arecs receives where each
// answer record lies (m held).
std::vector<uint8_t> DriveSim::Impl::answer(const std::vector<uint8_t>& q, const std::vector<Record>& recs,
                                            const std::vector<const Fault_Rule*>& status_rules,
                                            std::vector<std::array<uint32_t, 3>>& writes,
                                            std::vector<Record>& arecs) {
  // The header followed by one answer record per request record, in the same order; arecs notes
  // where each lies for the faults.
  std::vector<uint8_t> a{Header_0, Header_1};
  for (const Record& rr : recs) {
    const uint8_t* p = &q[rr.offset];
    size_t start = a.size();
    // The status rules that apply to this record's command.
    std::vector<const Fault_Rule*> st;
    for (const Fault_Rule* r : status_rules)
      if (r->command < 0 || r->command > 255 || r->command == p[0]) st.push_back(r);
    auto mem_status = memory_rule_status(st);
    switch (p[0]) {
      case Cmd_Read: case Cmd_Read_Min: case Cmd_Read_Max: case Cmd_Read_Default: {
        uint32_t v = 0;
        uint8_t s = read_reg(p[0], p[1], p[2], v, st);
        // A single read answers command, group, item and status, plus the 4-byte value only when
        // the status is OK.
        a.insert(a.end(), {p[0], p[1], p[2], s});
        if (s == St_OK) put32(a, v);
        break;
      }
      case Cmd_Write: {
        uint8_t s = write_reg(p[1], p[2], get32(p + 3), st, writes);
        a.insert(a.end(), {p[0], p[1], p[2], s});
        break;
      }
      case Cmd_Block_Read: {
        std::vector<uint32_t> vals;
        uint8_t s = St_OK;
        // Stops at the first register that fails, answering its status and the count read before
        // it: start 254 with count 4 reads 254 and 255, then reports absent with a count of 2.
        for (int j = 0; j < p[3]; ++j) {
          uint32_t v = 0;
          s = int(p[2]) + j > 255 ? uint8_t(St_Absent) : read_reg(Cmd_Read, p[1], uint8_t(p[2] + j), v, st);
          if (s != St_OK) break;
          vals.push_back(v);
        }
        a.insert(a.end(), {p[0], p[1], p[2], s, uint8_t(vals.size())});
        for (uint32_t v : vals) put32(a, v);
        break;
      }
      case Cmd_Block_Write: {
        uint8_t s = St_OK;
        int k = 0;
        // k counts the writes taken before the first failure; those writes stay applied.
        for (; k < p[3]; ++k) {
          s = int(p[2]) + k > 255 ? uint8_t(St_Write_Absent)
                                  : write_reg(p[1], uint8_t(p[2] + k), get32(p + 4 + 4 * k), st, writes);
          if (s != St_OK) break;
        }
        a.insert(a.end(), {p[0], p[1], p[2], s, uint8_t(k)});
        break;
      }
      case Cmd_Word_Read: {
        uint32_t addr0 = get16(p + 1);
        // A memory status rule changes only the status byte here; the values are still sent.
        a.insert(a.end(), {p[0], p[1], p[2], mem_status.value_or(St_OK), p[3]});
        for (int j = 0; j < p[3]; ++j) put32(a, words[(addr0 + j) & 0xFFFF]);
        break;
      }
      case Cmd_Word_Write: {
        uint32_t addr0 = get16(p + 1);
        // For a word write, a memory status rule stops the write and is answered in its place.
        if (!mem_status) {
          for (int j = 0; j < p[3]; ++j) words[(addr0 + j) & 0xFFFF] = get32(p + 4 + 4 * j);
          if (!functions.empty() && p[3] > 0) {
            Access access(*this);
            for (auto& f : functions) f->words_written(access, addr0, p[3]);
          }
        }
        a.insert(a.end(), {p[0], p[1], p[2], mem_status.value_or(St_OK), p[3]});
        break;
      }
      case Cmd_PLC_Write: {
        uint32_t addr0 = get32(p + 1), len = get16(p + 5);
        // A write reaching past the end is refused as a whole, with nothing written; the answer
        // echoes address and length but carries no data.
        uint8_t s = mem_status.value_or(uint64_t(addr0) + len > PLC_Memory_Bytes ? St_Out_Of_Range : St_OK);
        if (s == St_OK) {
          for (uint32_t j = 0; j < len; ++j) set_plc_byte(addr0 + j, p[8 + j]);
          if (!functions.empty() && len > 0) {
            Access access(*this);
            for (auto& f : functions) f->plc_written(access, addr0, len);
          }
        }
        a.insert(a.end(), {p[0], p[1], p[2], p[3], p[4], s, p[5], p[6]});
        break;
      }
      case Cmd_PLC_Read: {
        uint32_t addr0 = get32(p + 1), len = get16(p + 5);
        uint8_t s = mem_status.value_or(uint64_t(addr0) + len > PLC_Memory_Bytes ? St_Out_Of_Range : St_OK);
        // An answer that would exceed Max_Datagram is marked malformed and carries no data; a read
        // past the end is answered with len zero bytes under the out-of-range status.
        bool fits = a.size() + 8 + len <= Max_Datagram;
        if (!fits) s = St_Malformed;
        a.insert(a.end(), {p[0], p[1], p[2], p[3], p[4], s, p[5], p[6]});
        if (fits)
          for (uint32_t j = 0; j < len; ++j) a.push_back(s == St_OK ? plc_byte(addr0 + j) : 0);
        break;
      }
      case Cmd_Message_Read: {
        // p[1] is the first block and p[2] the count; block numbers wrap at 256, and an answer too
        // large for one datagram is marked malformed with no blocks.
        bool fits = a.size() + 4 + size_t(p[2]) * Message_Block_Size <= Max_Datagram;
        uint8_t s = fits ? mem_status.value_or(St_OK) : uint8_t(St_Malformed);
        a.insert(a.end(), {p[0], p[1], p[2], s});
        if (fits)
          for (int j = 0; j < p[2]; ++j) {
            const auto& blk = messages[uint8_t(p[1] + j)];
            a.insert(a.end(), blk.begin(), blk.end());
          }
        break;
      }
      case Cmd_Debug: {
        // The length field is rewritten to the body actually sent, and the byte after it is always
        // 0.
        std::vector<uint8_t> body = debug_answer ? *debug_answer
                                                 : std::vector<uint8_t>(p + 4, p + 4 + get16(p + 1));
        a.push_back(p[0]);
        put16(a, uint32_t(body.size()));
        a.push_back(0);
        a.insert(a.end(), body.begin(), body.end());
        break;
      }
    }
    // The command is taken from the answer, so the record still describes what the answer carries.
    arecs.push_back({a[start], start, a.size() - start});
  }
  return a;
}

// Applies one fired rule to the outgoing datagrams (a: the genuine answer);
// true when the chain ends here (m held).
bool DriveSim::Impl::apply_fault(const Fault_Rule& r, const std::vector<uint8_t>& a, const std::vector<Record>& arecs,
                                 std::vector<Outgoing>& outs) {
  auto each = [&](auto f) {
    // Applies to every outgoing datagram, copies made by earlier rules included; rules act in
    // firing order, so a Duplicate before a Truncate has its copies truncated too.
    for (auto& o : outs) f(o.bytes);
  };
  switch (r.action) {
    case Fault::Drop:
      // Drop ends the chain: later rules have nothing left to change.
      outs.clear();
      return true;
    case Fault::Delay:
      for (auto& o : outs) o.delay_ms += r.delay_ms;
      break;
    case Fault::Duplicate: {
      // Copies only the datagrams that were there before; with copies 2 and interval 50, the
      // answer goes now and copies at 50 and 100 ms, those delays replacing any earlier delay of
      // the copies.
      size_t n = outs.size();
      for (int c = 0; c < r.copies; ++c)
        for (size_t j = 0; j < n; ++j) {
          outs.push_back(outs[j]);
          if (r.copy_interval_ms > 0) outs.back().delay_ms = (c + 1) * r.copy_interval_ms;
          if (r.copy_bytes) outs.back().bytes = *r.copy_bytes;
        }
      break;
    }
    case Fault::Replay: {
      // back is at least 1, and history already ends with this request's answer, so back 1 sends
      // the answer before it; with too little history nothing is sent.
      size_t back = size_t(std::max(1, r.replay_back));
      if (history.size() > back) {
        for (auto& o : outs) o.bytes = history[history.size() - 1 - back];
      } else {
        outs.clear();
        return true;
      }
      break;
    }
    case Fault::Mismatch:
      // Only the first answer record is changed, and only in datagrams still long enough to hold
      // it.
      if (arecs.empty()) break;
      each([&](std::vector<uint8_t>& b) {
        const Record& ar = arecs.front();
        if (b.size() < ar.offset + ar.size) return;
        uint8_t* rp = &b[ar.offset];
        // Commands numbered up to Cmd_Read_Default are taken as single-register records, whose
        // item is byte 2; other records carry their address from byte 1.
        bool reg = ar.command <= Cmd_Read_Default;
        switch (r.field) {
          case Field::Command: rp[0] = uint8_t(rp[0] + 1); break;
          case Field::Group: rp[1] = uint8_t(rp[1] + 1); break;
          case Field::Item:
          case Field::Address: rp[reg ? 2 : 1] = uint8_t(rp[reg ? 2 : 1] + 1); break;
          case Field::Count:
          case Field::Length: {
            // one element more than asked, and its bytes
            size_t end = ar.offset + ar.size;
            auto add_one16 = [](uint8_t* f) {
              uint32_t l = get16(f) + 1;
              f[0] = uint8_t(l);
              f[1] = uint8_t(l >> 8);
            };
            switch (ar.command) {
              // Besides raising the count, the bytes of one more element are inserted after the
              // record, so the answer's length matches its fields.
              case Cmd_Block_Read: case Cmd_Word_Read: rp[4]++; b.insert(b.begin() + end, 4, 0); break;
              case Cmd_Block_Write: case Cmd_Word_Write: rp[4]++; break;
              case Cmd_PLC_Read: add_one16(rp + 6); b.insert(b.begin() + end, 1, 0); break;
              case Cmd_PLC_Write: add_one16(rp + 6); break;
              case Cmd_Message_Read: rp[2]++; b.insert(b.begin() + end, Message_Block_Size, 0); break;
              case Cmd_Debug: add_one16(rp + 1); b.insert(b.begin() + end, 1, 0); break;
              default: rp[2] = uint8_t(rp[2] + 1); break;  // single register: its item
            }
            break;
          }
        }
      });
      break;
    case Fault::Unknown_Command:
      each([&](std::vector<uint8_t>& b) {
        // Byte 2 is the first command byte after the header; a datagram holding no more than the
        // header gets the byte appended instead.
        if (b.size() > 2) b[2] = r.unknown_command;
        else b.push_back(r.unknown_command);
      });
      break;
    case Fault::Header_Only: each([](std::vector<uint8_t>& b) { b = {Header_0, Header_1}; }); break;
    case Fault::Empty: each([](std::vector<uint8_t>& b) { b.clear(); }); break;
    case Fault::One_Byte: each([](std::vector<uint8_t>& b) { b = {Header_0}; }); break;
    case Fault::Truncate:
      each([&](std::vector<uint8_t>& b) {
        // A negative keep_bytes drops just the last byte, so a 12-byte answer keeps 11; a datagram
        // is never made longer.
        size_t keep = r.keep_bytes < 0 ? (b.empty() ? 0 : b.size() - 1) : size_t(r.keep_bytes);
        if (keep < b.size()) b.resize(keep);
      });
      break;
    case Fault::Extra_Records:
      each([&](std::vector<uint8_t>& b) {
        // Appends the given bytes, else a copy of the last genuine answer record, else a fixed
        // read record.
        if (!r.extra.empty()) {
          b.insert(b.end(), r.extra.begin(), r.extra.end());
        } else if (!arecs.empty()) {
          const Record& ar = arecs.back();
          b.insert(b.end(), a.begin() + ar.offset, a.begin() + ar.offset + ar.size);
        } else {
          b.insert(b.end(), {Cmd_Read, 0, 0, St_OK, 0, 0, 0, 0});
        }
      });
      break;
    case Fault::Wrong_Header:
      each([](std::vector<uint8_t>& b) {
        // Pads to two bytes where needed, then swaps the header bytes.
        if (b.size() < 2) b.resize(2);
        b[0] = Header_1;
        b[1] = Header_0;
      });
      break;
    case Fault::Foreign_Source:
      for (auto& o : outs) {
        o.foreign = true;
        o.from = r.foreign;
      }
      break;
    case Fault::Status: break;  // applied while answering
    case Fault::Silence:
      // A negative silence_ms lasts until set_silent(false); the answer to this request still goes
      // only with answer_trigger, and the chain goes on, so later rules act on what is left.
      silent = true;
      silent_until = r.silence_ms < 0 ? std::chrono::steady_clock::time_point::max()
                                      : std::chrono::steady_clock::now() + std::chrono::milliseconds(r.silence_ms);
      if (!r.answer_trigger) outs.clear();
      break;
    case Fault::Disappear:
      // Lasts until reappear().
      present = false;
      outs.clear();
      return true;
  }
  return false;
}

void DriveSim::Impl::handle(const Datagram& d, bool broadcast) {
  // Logged under the state lock, so a test that saw the datagram in the log and
  // then changes the drive (reappear, set_silent...) knows which state answers it.
  std::unique_lock lk(m);
  add_log(Log_Entry::Received, d.from, d.to, d.bytes, broadcast);
  const std::vector<uint8_t>& q = d.bytes;
  // A datagram with a wrong header is logged but never parsed or answered.
  if (q.size() < 2 || q[0] != Header_0 || q[1] != Header_1) return;
  std::vector<Record> recs;
  for (size_t pos = 2; pos < q.size();) {
    size_t n = request_record_size(q.data() + pos, q.size() - pos);
    // The whole datagram is parsed before any state changes, so one bad record leaves the drive as
    // it was.
    if (n == 0) return;  // cut off or unknown: a drive ignores the datagram
    recs.push_back({q[pos], pos, n});
    pos += n;
  }
  // Presence and silence are checked only after parsing, and an expired silence is cleared here on
  // the first request after it.
  if (!present) return;
  if (silent) {
    if (std::chrono::steady_clock::now() < silent_until) return;
    silent = false;
  }

  // Rules are matched only for requests the drive would answer, so those ignored while absent or
  // silent do not count toward skip or every.
  std::vector<Rule_State*> firing = firing_rules(q, recs, broadcast);
  std::vector<const Fault_Rule*> status_rules;
  for (const Rule_State* rs : firing)
    if (rs->rule.action == Fault::Status) status_rules.push_back(&rs->rule);
  std::vector<std::array<uint32_t, 3>> writes;
  std::vector<Record> arecs;
  // The functions update the drive's state before the answer reads it.
  sync_functions();
  std::vector<uint8_t> a = answer(q, recs, status_rules, writes, arecs);
  if (std::optional<Write_Datagram> w = writes_of(q, a)) {
    std::lock_guard log_lock(log_m);
    // The write record shares the traffic log's limit.
    if (log_limit > 0) write_log.push_back(std::move(*w));
    while (write_log.size() > log_limit) write_log.pop_front();
  }
  // The genuine answer, before any fault, is kept for Replay; the last 64 are held.
  history.push_back(a);
  if (history.size() > 64) history.pop_front();

  std::vector<Outgoing> outs(1);
  outs[0].bytes = a;
  outs[0].to = d.from;
  for (Rule_State* rs : firing)
    if (apply_fault(rs->rule, a, arecs, outs)) break;
  // The hook is copied under m and called after m is released, and only when this request wrote
  // something.
  Write_Hook hook_copy;
  if (!writes.empty()) hook_copy = hook;
  lk.unlock();

  // The hook acts before the answer leaves: whoever got the answer sees its effect.
  if (hook_copy)
    for (auto& w : writes) hook_copy(*self, uint8_t(w[0]), uint8_t(w[1]), w[2]);
  // Delayed datagrams wait in pending for run to send them; handle always runs on the drive's
  // thread, so pending needs no lock.
  for (auto& o : outs) {
    if (o.delay_ms > 0)
      pending.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(o.delay_ms), o});
    else
      send(o);
  }
}

// ---------------------------------------------------------------- control API

void DriveSim::set_register(uint8_t group, uint8_t item, const Register& reg) {
  std::lock_guard lk(impl_->m);
  // Replacing the whole Reg_State also starts its motion over.
  impl_->regs[key(group, item)] = Reg_State{reg};
}

std::optional<Register> DriveSim::get_register(uint8_t group, uint8_t item) const {
  std::lock_guard lk(impl_->m);
  auto it = impl_->regs.find(key(group, item));
  if (it == impl_->regs.end()) return std::nullopt;
  return it->second.r;
}

bool DriveSim::has_register(uint8_t group, uint8_t item) const {
  std::lock_guard lk(impl_->m);
  return impl_->regs.count(key(group, item)) != 0;
}

void DriveSim::remove_register(uint8_t group, uint8_t item) {
  std::lock_guard lk(impl_->m);
  impl_->regs.erase(key(group, item));
}

// Keeps only the detect register; the message counter goes with the rest.
void DriveSim::clear_registers() {
  std::lock_guard lk(impl_->m);
  // operator[] makes the detect register if it was removed, so it always exists afterwards.
  auto keep_detect = impl_->regs[key(Detect_Group, Detect_Item)];
  impl_->regs.clear();
  impl_->regs[key(Detect_Group, Detect_Item)] = keep_detect;
}

size_t DriveSim::register_count() const {
  std::lock_guard lk(impl_->m);
  return impl_->regs.size();
}

// Changes only existing registers and leaves their motion state as it is; false when there is no
// such register.
bool DriveSim::set_value(uint8_t group, uint8_t item, uint32_t v) {
  std::lock_guard lk(impl_->m);
  auto it = impl_->regs.find(key(group, item));
  if (it == impl_->regs.end()) return false;
  it->second.r.value = v;
  return true;
}

std::optional<uint32_t> DriveSim::value(uint8_t group, uint8_t item) const {
  std::lock_guard lk(impl_->m);
  auto it = impl_->regs.find(key(group, item));
  if (it == impl_->regs.end()) return std::nullopt;
  // The detect register reports the computed address, as the drive would answer it.
  if (group == Detect_Group && item == Detect_Item) return impl_->detect_value();
  return it->second.r.value;
}

// Low half at item and high half at item + 1: the value 0x0000000100000002 puts 2 at item and 1 at
// item + 1; item 255 puts its high half at item 0.
void DriveSim::set_register64(uint8_t group, uint8_t item, uint64_t v, uint64_t min, uint64_t max, uint64_t def,
                              bool writable) {
  std::lock_guard lk(impl_->m);
  auto half = [&](int h) {
    Register r;
    r.value = uint32_t(v >> (32 * h));
    r.min = uint32_t(min >> (32 * h));
    r.max = uint32_t(max >> (32 * h));
    r.def = uint32_t(def >> (32 * h));
    r.writable = writable;
    return r;
  };
  impl_->regs[key(group, item)] = Reg_State{half(0)};
  impl_->regs[key(group, uint8_t(item + 1))] = Reg_State{half(1)};
}

// Takes m once per half, so a change between the two reads can mix halves; nullopt when either is
// missing.
std::optional<uint64_t> DriveSim::value64(uint8_t group, uint8_t item) const {
  auto lo = value(group, item);
  auto hi = value(group, uint8_t(item + 1));
  if (!lo || !hi) return std::nullopt;
  return uint64_t(*hi) << 32 | *lo;
}

void DriveSim::set_status(uint8_t group, uint8_t item, std::optional<uint8_t> status) {
  std::lock_guard lk(impl_->m);
  // operator[] makes the register from a default Reg_State when it does not exist; nullopt lets
  // reads and writes go through again.
  impl_->regs[key(group, item)].r.status = status;
}

void DriveSim::set_unknown_registers_present(bool present) {
  std::lock_guard lk(impl_->m);
  impl_->opt.unknown_registers_present = present;
}

void DriveSim::set_swap_detect_ip(bool swap) {
  std::lock_guard lk(impl_->m);
  impl_->opt.swap_detect_ip = swap;
}

// Takes precedence over the registers in regs, for reads and writes alike.
void DriveSim::set_unsupported(uint8_t group, uint8_t item, bool unsupported) {
  std::lock_guard lk(impl_->m);
  if (unsupported)
    impl_->unsupported.insert(key(group, item));
  else
    impl_->unsupported.erase(key(group, item));
}

bool DriveSim::unsupported(uint8_t group, uint8_t item) const {
  std::lock_guard lk(impl_->m);
  return impl_->unsupported.count(key(group, item)) != 0;
}

void DriveSim::set_identity(const Identity& identity) {
  bool second_axis;
  {
    std::lock_guard lk(impl_->m);
    impl_->identity = identity;
    second_axis = !impl_->one_axis;
  }
  // Called after m is released, with the second-axis flag taken from the last definition file.
  write_identity(*this, identity, second_axis);
}

Identity DriveSim::identity() const {
  std::lock_guard lk(impl_->m);
  return impl_->identity;
}

void DriveSim::set_write_hook(Write_Hook hook) {
  std::lock_guard lk(impl_->m);
  impl_->hook = std::move(hook);
}

void DriveSim::write_words(uint32_t address, const std::vector<uint32_t>& w) {
  std::lock_guard lk(impl_->m);
  // Addresses wrap at 65536, as in the protocol's word commands.
  for (size_t j = 0; j < w.size(); ++j) impl_->words[(address + j) & 0xFFFF] = w[j];
}

std::vector<uint32_t> DriveSim::read_words(uint32_t address, uint32_t count) const {
  std::lock_guard lk(impl_->m);
  std::vector<uint32_t> out(count);
  for (uint32_t j = 0; j < count; ++j) out[j] = impl_->words[(address + j) & 0xFFFF];
  return out;
}

void DriveSim::write_plc(uint32_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard lk(impl_->m);
  // Bytes past PLC_Memory_Bytes are left out, and zeros aimed at pages that do not exist allocate
  // nothing.
  for (size_t j = 0; j < bytes.size(); ++j)
    if (uint64_t(address) + j < PLC_Memory_Bytes) impl_->set_plc_byte(uint32_t(address + j), bytes[j]);
}

std::vector<uint8_t> DriveSim::read_plc(uint32_t address, uint32_t length) const {
  std::lock_guard lk(impl_->m);
  std::vector<uint8_t> out(length);
  for (uint32_t j = 0; j < length; ++j)
    if (uint64_t(address) + j < PLC_Memory_Bytes) out[j] = impl_->plc_byte(address + j);
  return out;
}

void DriveSim::set_message_block(uint8_t index, const std::vector<uint8_t>& bytes) {
  std::lock_guard lk(impl_->m);
  impl_->set_message(index, bytes);
}

std::vector<uint8_t> DriveSim::message_block(uint8_t index) const {
  std::lock_guard lk(impl_->m);
  const auto& b = impl_->messages[index];
  return std::vector<uint8_t>(b.begin(), b.end());
}

void DriveSim::Impl::push_message(const std::vector<uint8_t>& b) {
  // operator[] makes the counter again if it was removed; its value picks the block, counter %
  // Message_Blocks, and then goes up by one.
  Register& c = regs[key(Message_Counter_Group, Message_Counter_Item)].r;
  set_message(uint8_t(c.value % Message_Blocks), b);
  c.value++;
}

void DriveSim::push_message(const std::vector<uint8_t>& bytes) {
  std::lock_guard lk(impl_->m);
  impl_->push_message(bytes);
}

uint32_t DriveSim::message_counter() const {
  std::lock_guard lk(impl_->m);
  auto it = impl_->regs.find(key(Message_Counter_Group, Message_Counter_Item));
  // 0 when the counter register was removed.
  return it == impl_->regs.end() ? 0 : it->second.r.value;
}

void DriveSim::set_debug_answer(std::optional<std::vector<uint8_t>> bytes) {
  std::lock_guard lk(impl_->m);
  impl_->debug_answer = std::move(bytes);
}

int DriveSim::add_fault(const Fault_Rule& rule) {
  std::lock_guard lk(impl_->m);
  // Ids start at 1 and are never reused; rules act in the order they were added.
  int id = impl_->next_rule_id++;
  impl_->rules.push_back(Rule_State{id, rule});
  return id;
}

void DriveSim::remove_fault(int id) {
  std::lock_guard lk(impl_->m);
  auto& r = impl_->rules;
  // An unknown id removes nothing.
  r.erase(std::remove_if(r.begin(), r.end(), [&](const Rule_State& s) { return s.id == id; }), r.end());
}

void DriveSim::clear_faults() {
  std::lock_guard lk(impl_->m);
  impl_->rules.clear();
}

int DriveSim::fault_hits(int id) const {
  std::lock_guard lk(impl_->m);
  // Counts firings, not matches; 0 for a removed or unknown id.
  for (const auto& s : impl_->rules)
    if (s.id == id) return s.fired;
  return 0;
}

void DriveSim::set_silent(bool s) {
  std::lock_guard lk(impl_->m);
  // Always untimed; set_silent(false) also ends a timed silence.
  impl_->silent = s;
  impl_->silent_until = std::chrono::steady_clock::time_point::max();
}

bool DriveSim::silent() const {
  std::lock_guard lk(impl_->m);
  // A timed silence that has expired reads as over even before handle clears the flag.
  return impl_->silent && std::chrono::steady_clock::now() < impl_->silent_until;
}

void DriveSim::disappear() {
  std::lock_guard lk(impl_->m);
  // Requests are still logged while the drive is absent.
  impl_->present = false;
}

void DriveSim::reappear() {
  std::lock_guard lk(impl_->m);
  impl_->present = true;
}

bool DriveSim::present() const {
  std::lock_guard lk(impl_->m);
  return impl_->present;
}

std::vector<Log_Entry> DriveSim::log() const {
  std::lock_guard lk(impl_->log_m);
  return std::vector<Log_Entry>(impl_->log.begin(), impl_->log.end());
}

void DriveSim::set_log_limit(size_t max_entries) {
  // Trims both logs to the new limit; zero stops recording while the counters keep counting.
  std::lock_guard lk(impl_->log_m);
  impl_->log_limit = max_entries;
  while (impl_->log.size() > max_entries) impl_->log.pop_front();
  while (impl_->write_log.size() > max_entries) impl_->write_log.pop_front();
}

std::vector<Write_Datagram> DriveSim::write_log() const {
  std::lock_guard lk(impl_->log_m);
  return {impl_->write_log.begin(), impl_->write_log.end()};
}

void DriveSim::clear_write_log() {
  std::lock_guard lk(impl_->log_m);
  // The traffic log and its counters are left as they are.
  impl_->write_log.clear();
}

namespace {
std::vector<Log_Entry> only(std::vector<Log_Entry> entries, Log_Entry::Direction direction) {
  std::erase_if(entries, [&](const Log_Entry& e) { return e.direction != direction; });
  return entries;
}
}  // namespace

// Copies the whole log under log_m and filters the copy.
std::vector<Log_Entry> DriveSim::received() const { return only(log(), Log_Entry::Received); }

std::vector<Log_Entry> DriveSim::sent() const { return only(log(), Log_Entry::Sent); }

// Counts since clear_log, including entries the limit has trimmed away.
size_t DriveSim::received_count() const {
  std::lock_guard lk(impl_->log_m);
  return impl_->rx;
}

size_t DriveSim::sent_count() const {
  std::lock_guard lk(impl_->log_m);
  return impl_->tx;
}

// Resetting the counters means a later wait_received(k) counts from zero; the write log is left as
// it is.
void DriveSim::clear_log() {
  std::lock_guard lk(impl_->log_m);
  impl_->log.clear();
  impl_->rx = impl_->tx = 0;
}

// True as soon as the count reaches k, false when the timeout passes first; add_log's notify wakes
// it.
bool DriveSim::wait_received(size_t k, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(impl_->log_m);
  return impl_->log_cv.wait_for(lk, timeout, [&] { return impl_->rx >= k; });
}

bool DriveSim::wait_sent(size_t k, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(impl_->log_m);
  return impl_->log_cv.wait_for(lk, timeout, [&] { return impl_->tx >= k; });
}

// Clock-driven motions catch up on their next read; the functions are synced at once.
void DriveSim::advance_clock(int64_t ms) {
  std::lock_guard lk(impl_->m);
  impl_->clock += ms;
  impl_->sync_functions();
}

void DriveSim::add_function(std::shared_ptr<Sim_Function> function) {
  std::lock_guard lk(impl_->m);
  impl_->functions.push_back(std::move(function));
}

void DriveSim::remove_function(const Sim_Function* function) {
  std::lock_guard lk(impl_->m);
  // Removes by identity; a pointer that is not held removes nothing.
  std::erase_if(impl_->functions, [&](const std::shared_ptr<Sim_Function>& f) { return f.get() == function; });
}

// f runs with m held, and std::mutex is not recursive, so f must not call the DriveSim's own
// locking methods.
void DriveSim::with_state(const std::function<void(Sim_Access&)>& f) {
  std::lock_guard lk(impl_->m);
  impl_->sync_functions();
  Impl::Access access(*impl_);
  f(access);
}

int64_t DriveSim::clock_ms() const {
  std::lock_guard lk(impl_->m);
  return impl_->clock;
}

// Same as the other overload with no differing limits.
bool DriveSim::load_definitions(const std::string& path, bool one_axis, std::string* error) {
  Definition_Options options;
  options.one_axis = one_axis;
  return load_definitions(path, options, error);
}

// The profile is loaded and checked before the drive changes, so on failure the drive is left as
// it was; error is filled only when given.
bool DriveSim::load_definitions(const std::string& path, const Definition_Options& options, std::string* error) {
  Sim_Profile profile;
  std::string err;
  if (!profile.load(path, &err)) {
    if (error) *error = err;
    return false;
  }
  if (!options.differing_limits.empty() && !profile.set_differing_limits(options.differing_limits, &err)) {
    if (error) *error = path + ": " + err;
    return false;
  }
  {
    std::lock_guard lk(impl_->m);
    // Stored before apply, so a later set_identity writes the second axis or not to match this
    // file.
    impl_->one_axis = options.one_axis;
  }
  profile.apply(*this, options.one_axis);
  return true;
}

}  // namespace krv_sim
