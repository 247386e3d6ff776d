#include "Comm_Interface.h"

#include <arpa/inet.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace krl {
namespace {

using Clock = std::chrono::steady_clock;
using Wall_Clock = std::chrono::system_clock;  // the clock of the kernel's arrival stamps

Clock::time_point Deadline(uint32_t timeout_ms) { return Clock::now() + std::chrono::milliseconds(timeout_ms); }

// How long a requester spins on the ring before it blocks: about one answer's
// round trip on a local link, far below the cost of a sleep and a wake-up.
constexpr auto Spin_Limit = std::chrono::microseconds(50);

// How often a request whose deadline has passed looks whether the receive
// thread has done with the socket: it wakes the request for each hand-over,
// not for going idle.
constexpr auto Hand_Over_Slice = std::chrono::milliseconds(1);

// The steady clock's time at which a datagram that the kernel stamped
// `reached` on the wall clock reached the socket: as long before now as the
// wall clock says, never later than now.
Clock::time_point Steady_Time_Of(Wall_Clock::time_point reached) {
  const Clock::time_point now = Clock::now();
  const Wall_Clock::duration age = Wall_Clock::now() - reached;
  if (age <= Wall_Clock::duration::zero()) return now;
  return now - std::chrono::duration_cast<Clock::duration>(age);
}

inline void Cpu_Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

class TComm_Interface::T_Turn {
 public:
  explicit T_Turn(TComm_Interface& itf) : Itf_(itf), Held_(itf.Take_Turn()) {}
  ~T_Turn() {
    if (Held_) Itf_.Release_Turn();
  }
  explicit operator bool() const { return Held_; }

 private:
  TComm_Interface& Itf_;
  bool Held_;
};

std::unique_ptr<TComm_Interface> TComm_Interface::Create() {
  std::unique_ptr<TComm_Interface> itf(new TComm_Interface);
  itf->Rx_Ring_.reset(new T_Rx_Slot[Rx_Ring_Size]);  // default-initialised: the buffers are not cleared
  if (!Create_Named_Event(itf->Answer_Event_, Answer_Event_Base)) return nullptr;
  TComm_Interface* self = itf.get();
  itf->Client_.Create_Client(
      [self](const uint8_t* data, size_t length, const sockaddr_in& from, Wall_Clock::time_point reached) {
        self->On_Datagram(data, length, from, reached);
      });
  return itf;
}

TComm_Interface::~TComm_Interface() {
  Shutdown();
  Close_Event(Answer_Event_);
}

bool TComm_Interface::Enter() {
  std::lock_guard lock(Access_Mutex_);
  if (Interface_Destroyed_) return false;
  ++Users_;
  return true;
}

void TComm_Interface::Leave() {
  std::lock_guard lock(Access_Mutex_);
  --Users_;
  Access_Cond_.notify_all();
}

void TComm_Interface::Shutdown() {
  {
    std::lock_guard lock(Access_Mutex_);
    Interface_Destroyed_ = true;
  }
  Access_Cond_.notify_all();
  {
    std::lock_guard lock(Rx_Mutex_);  // a requester going to sleep sees the flag or gets the wake-up
  }
  Rx_Cond_.notify_all();
  {
    std::unique_lock lock(Access_Mutex_);
    Access_Cond_.wait(lock, [this] { return Users_ == 0 && !Busy_; });
  }
  Client_.Disconnect_Server();
}

bool TComm_Interface::Take_Turn() {
  std::unique_lock lock(Access_Mutex_);
  Access_Cond_.wait(lock, [this] { return !Busy_ || Interface_Destroyed_; });
  if (Interface_Destroyed_) return false;
  Busy_ = true;
  return true;
}

void TComm_Interface::Release_Turn() {
  {
    std::lock_guard lock(Access_Mutex_);
    Busy_ = false;
  }
  Access_Cond_.notify_all();
}

int32_t TComm_Interface::Open_Connection(const char* adapter_name) {
  T_Turn turn(*this);
  if (!turn) return 2;
  if (Client_.Connection_Opened()) return 1;
  Conn_Data_.Source_Adapter_Enable = true;
  Conn_Data_.Source_Adapter_IP = Get_Adapter_IP_By_Name(adapter_name);
  Conn_Data_.IP_Address = Broadcast_IP;
  Conn_Data_.Port = Device_Port;
  Conn_Data_.BroadCast_Enable = true;
  Rx_Peer_IP_ = Broadcast_IP;
  if (!Client_.Connect_Server(Conn_Data_)) return 2;
  Current_Peer_IP_ = Broadcast_IP;
  return 0;
}

void TComm_Interface::Close_Connection() {
  T_Turn turn(*this);
  if (turn) Client_.Disconnect_Server();
}

int32_t TComm_Interface::Frame(uint32_t ip) {
  if (!Client_.Connection_Opened()) return KRV_No_Connection;
  if (ip == 0) return KRV_Send_Failed;  // no drive has the address 0.0.0.0: refused, the socket stays aimed
  if (ip == Current_Peer_IP_) return KRV_OK;
  Client_.Disconnect_Server();
  Conn_Data_.IP_Address = ip;
  Conn_Data_.Port = Device_Port;
  Conn_Data_.BroadCast_Enable = ip == Broadcast_IP;
  Rx_Peer_IP_ = ip;
  if (!Client_.Connect_Server(Conn_Data_)) return KRV_Send_Failed;
  Current_Peer_IP_ = ip;
  return KRV_OK;
}

int32_t TComm_Interface::Send(const T_Datagram& datagram) {
  if (T_Send_Hook hook = Send_Hook_.load(std::memory_order_acquire)) hook();
  return Client_.Send_Data(datagram.Data.data(), datagram.Length);
}

void TComm_Interface::On_Datagram(const uint8_t* data, size_t length, const sockaddr_in& from,
                                  Wall_Clock::time_point reached) {
  if (T_Hand_Over_Hook hook = Hand_Over_Hook_.load(std::memory_order_acquire)) hook(*this);
  const uint32_t peer = Rx_Peer_IP_.load(std::memory_order_relaxed);
  const bool from_peer = from.sin_family == AF_INET && from.sin_port == htons(Device_Port) &&
                         (peer == Broadcast_IP || from.sin_addr.s_addr == peer);
  const bool header = length >= Header_Size && data[0] == Header_0 && data[1] == Header_1;
  const Clock::time_point reached_steady = Steady_Time_Of(reached);
  const uint64_t head = Rx_Head_.load(std::memory_order_relaxed);
  if (!from_peer || !header || length > Buffer_Size ||
      head - Rx_Tail_.load(std::memory_order_acquire) >= Rx_Ring_Size) {
    Rx_Dropped_.fetch_add(1, std::memory_order_relaxed);
    Rx_Last_Reached_.store(reached_steady.time_since_epoch().count(), std::memory_order_seq_cst);
    return;
  }
  T_Rx_Slot& slot = Rx_Ring_[head % Rx_Ring_Size];
  slot.Reached = reached;
  slot.Reached_Steady = reached_steady;
  slot.Length = length;
  std::memcpy(slot.Data, data, length);
  Rx_Head_.store(head + 1, std::memory_order_seq_cst);
  // After the head: a request that sees this time also sees the datagram.
  Rx_Last_Reached_.store(reached_steady.time_since_epoch().count(), std::memory_order_seq_cst);
  // Paired with the requester's store of Rx_Sleeping_ before it looks at the
  // head: either it sees the new head or we see it sleeping.
  if (Rx_Sleeping_.load(std::memory_order_seq_cst)) {
    { std::lock_guard lock(Rx_Mutex_); }
    Rx_Cond_.notify_one();
  }
}

void TComm_Interface::Drop_Queued() {
  // Whatever is queued now answered something earlier. What reached the
  // socket before the request's first send but is handed over later,
  // Wait_Datagram drops by its time. An answer still on its way (a late or
  // duplicated answer to an earlier request) can arrive after the send and be
  // taken for the answer to it: the protocol carries no sequence number that
  // could tell them apart.
  Rx_Tail_.store(Rx_Head_.load(std::memory_order_acquire), std::memory_order_release);
}

bool TComm_Interface::Spin_For_Datagram(uint64_t tail) {
  auto ready = [&] {
    return Rx_Head_.load(std::memory_order_acquire) != tail || Interface_Destroyed_.load(std::memory_order_relaxed);
  };
  const auto end = Clock::now() + Spin_Limit;
  do {
    // The receive thread, or a local drive, may wait for this very core (the
    // kernel likes to wake a thread next to the one that woke it): let it run
    // rather than hold it up for the whole spin. Alone on its core, the
    // caller gets the core straight back.
    sched_yield();
    for (int i = 0; i < 16; ++i) {
      if (ready()) return true;
      Cpu_Relax();
    }
  } while (Clock::now() < end);
  return false;
}

TComm_Interface::T_Wait TComm_Interface::Wait_Datagram(Wall_Clock::time_point first_sent, Clock::time_point deadline,
                                                       const T_Rx_Slot*& slot) {
  for (;;) {
    const uint64_t tail = Rx_Tail_.load(std::memory_order_relaxed);
    auto ready = [&] {
      return Rx_Head_.load(std::memory_order_seq_cst) != tail || Interface_Destroyed_.load(std::memory_order_seq_cst);
    };
    if (!ready() && Clock::now() < deadline && !Spin_For_Datagram(tail)) {
      std::unique_lock lock(Rx_Mutex_);
      Rx_Sleeping_.store(true, std::memory_order_seq_cst);
      Rx_Cond_.wait_until(lock, deadline, ready);
      Rx_Sleeping_.store(false, std::memory_order_relaxed);
    }
    if (!ready()) Wait_For_Hand_Over(tail, deadline);  // the deadline has passed
    if (Interface_Destroyed_) return T_Wait::Destroyed;
    if (Rx_Head_.load(std::memory_order_acquire) == tail) return T_Wait::Timeout;
    slot = &Rx_Ring_[tail % Rx_Ring_Size];
    // It was there before the request first went out: it answers something
    // earlier. What came after may answer any of the request's sends.
    if (slot->Reached < first_sent) {
      Release_Slot();
      continue;
    }
    // An answer counts when it reached the socket before the deadline,
    // however late it was handed over and we woke.
    if (slot->Reached_Steady > deadline) return T_Wait::Timeout;
    return T_Wait::Datagram;
  }
}

void TComm_Interface::Wait_For_Hand_Over(uint64_t tail, Clock::time_point deadline) {
  // The socket keeps its datagrams in order: once the receive thread is done
  // with one that came after the deadline, it is done with all before it.
  auto handed_over = [&] {
    return Rx_Head_.load(std::memory_order_seq_cst) != tail || Interface_Destroyed_.load(std::memory_order_seq_cst) ||
           Rx_Last_Reached_.load(std::memory_order_seq_cst) > deadline.time_since_epoch().count() ||
           Client_.Receive_Idle();
  };
  if (handed_over()) return;
  std::unique_lock lock(Rx_Mutex_);
  Rx_Sleeping_.store(true, std::memory_order_seq_cst);
  while (!handed_over()) Rx_Cond_.wait_for(lock, Hand_Over_Slice);
  Rx_Sleeping_.store(false, std::memory_order_relaxed);
}

void TComm_Interface::Release_Slot() {
  Rx_Tail_.store(Rx_Tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

template <class Decode>
int32_t TComm_Interface::Exchange(const T_Datagram& datagram, uint32_t timeout_ms, int sends, bool restart,
                                  Decode&& decode, T_Decode_Result& result) {
  Drop_Queued();  // what is queued answered something earlier
  Wall_Clock::time_point first_sent;
  for (int send = 0; send < sends; ++send) {
    // No drop before a resend: what is queued reached the socket after the
    // first send, and may answer any of the sends.
    if (send == 0) first_sent = Wall_Clock::now();
    if (Send(datagram) != 0) return KRV_Send_Failed;
    // The window opens once the datagram is out, however long the thread was
    // held before the send.
    auto deadline = Deadline(timeout_ms);
    int restarts = 0;
    for (;;) {
      const T_Rx_Slot* slot = nullptr;
      const T_Wait w = Wait_Datagram(first_sent, deadline, slot);
      if (w == T_Wait::Destroyed) return KRV_No_Connection;
      if (w == T_Wait::Timeout) break;
      const T_Decode_Result r = decode(slot->Data, slot->Length);
      const Clock::time_point reached = slot->Reached_Steady;
      Release_Slot();
      if (r == T_Decode_Result::Ignore) continue;
      if (r == T_Decode_Result::Mismatch) {
        // The clock starts again from when the answer reached the socket,
        // however late it was handed over; it never runs out sooner.
        if (restart && restarts < Max_Clock_Restarts) {
          ++restarts;
          deadline = std::max(deadline, reached + std::chrono::milliseconds(timeout_ms));
        }
        continue;
      }
      result = r;
      return KRV_OK;
    }
  }
  return KRV_Timeout;
}

int32_t TComm_Interface::Send_Device_Detect_Buffer(T_Detect_Entry* table, size_t capacity, uint32_t timeout_ms) {
  T_Turn turn(*this);
  if (!turn) return KRV_No_Connection;
  if (int32_t r = Frame(Broadcast_IP); r != KRV_OK) return r;
  T_Datagram datagram;
  Build_Detect_Request(datagram);
  Drop_Queued();
  const Wall_Clock::time_point sent = Wall_Clock::now();
  if (Send(datagram) != 0) return KRV_Send_Failed;
  const auto deadline = Deadline(timeout_ms);  // from when the scan is out
  bool full = false;  // once an answer found no room, the call reports it
  for (;;) {
    const T_Rx_Slot* slot = nullptr;
    const T_Wait w = Wait_Datagram(sent, deadline, slot);
    if (w == T_Wait::Destroyed) return KRV_No_Connection;
    if (w == T_Wait::Timeout) break;
    if (Decode_Detect_Answer(slot->Data, slot->Length, table, capacity) == T_Decode_Result::Table_Full) full = true;
    Release_Slot();
  }
  return full ? KRV_Detect_Table_Full : KRV_OK;
}

int32_t TComm_Interface::Send_Buffer(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error,
                                     uint32_t timeout_ms) {
  T_Turn turn(*this);
  if (!turn) return KRV_No_Connection;
  if (int32_t r = Frame(ip); r != KRV_OK) return r;
  *item_error = 0;
  size_t cursor = 0;
  std::vector<T_RW_Item>& scratch = Item_Scratch_;
  do {
    T_Datagram datagram;
    const T_Pack_Result pack = Pack_Register_Items(items, count, cursor, datagram);
    if (pack.Code != KRV_OK) return pack.Code;
    const size_t n = pack.Next - cursor;
    if (scratch.size() < n) scratch.resize(n);
    auto decode = [&](const uint8_t* data, size_t length) {
      if (n > 0) std::memcpy(static_cast<void*>(scratch.data()), items + cursor, n * sizeof(T_RW_Item));
      return Decode_Register_Answer(data, length, datagram.Answer_Length, scratch.data(), n);
    };
    T_Decode_Result result = T_Decode_Result::Match;
    if (int32_t r = Exchange(datagram, timeout_ms, Max_Sends, true, decode, result); r != KRV_OK) return r;
    if (result == T_Decode_Result::Unknown_Command) return KRV_Unknown_Command;
    if (result != T_Decode_Result::Match && result != T_Decode_Result::Status_Error) return KRV_Mismatch;
    for (size_t j = 0; j < n; ++j) {  // the answer matched as a whole: hand it over
      items[cursor + j].Value = scratch[j].Value;
      items[cursor + j].Status = scratch[j].Status;
    }
    if (result == T_Decode_Result::Status_Error) *item_error = 1;
    cursor = pack.Next;
  } while (cursor < count);
  return KRV_OK;
}

template <class Build, class Take>
int32_t TComm_Interface::Memory_Chunks(uint32_t total, uint32_t chunk, int sends, bool restart, Build&& build,
                                       Take&& take, int32_t* done_total, uint32_t timeout_ms) {
  uint64_t done_sum = 0;  // kept wide: the exports' counts are 32-bit
  auto report = [&] { *done_total = int32_t(std::min<uint64_t>(done_sum, INT32_MAX)); };
  report();
  uint32_t offset = 0;
  std::array<uint8_t, Mem_Scratch_Size> scratch;
  while (offset < total) {
    const uint32_t n = std::min(chunk, total - offset);
    T_Datagram datagram;
    const T_Mem_Head head = build(datagram, offset, n);
    uint32_t done = 0;
    auto decode = [&](const uint8_t* data, size_t length) {
      return Decode_Memory_Answer(data, length, datagram.Answer_Length, head, scratch.data(), done);
    };
    T_Decode_Result result = T_Decode_Result::Match;
    if (int32_t r = Exchange(datagram, timeout_ms, sends, restart, decode, result); r != KRV_OK) return r;
    if (result == T_Decode_Result::Unknown_Command) return KRV_Unknown_Command;
    if (result == T_Decode_Result::Match) take(scratch.data(), offset, done);
    done_sum += done;
    report();
    if (result == T_Decode_Result::Status_Error) return KRV_Error_In_Data;
    if (result != T_Decode_Result::Match) return KRV_Mismatch;
    offset += n;
  }
  return KRV_OK;
}

int32_t TComm_Interface::Send_Mem_Array(uint8_t command, uint32_t word_address, uint32_t* data, uint32_t word_count,
                                        int32_t* words_done, uint32_t ip, uint32_t timeout_ms) {
  T_Turn turn(*this);
  if (!turn) return KRV_No_Connection;
  if (int32_t r = Frame(ip); r != KRV_OK) return r;
  if (command != Cmd_Word_Read && command != Cmd_Word_Write) return KRV_Invalid_Command;
  if (word_address >= Word_Memory_Size) return KRV_Invalid_Offset;
  if (word_count == 0) return KRV_No_Registers;
  if (uint64_t(word_address) + word_count > Word_Memory_Size) return KRV_Invalid_Offset;
  auto build = [&](T_Datagram& datagram, uint32_t offset, uint32_t n) {
    return Build_Word_Request(datagram, command, word_address + offset, n, data + offset);
  };
  auto take = [&](const uint8_t* scratch, uint32_t offset, uint32_t done) {
    if (command == Cmd_Word_Read)
      for (uint32_t j = 0; j < done; ++j) data[offset + j] = Get_U32(scratch + 4 * j);
  };
  return Memory_Chunks(word_count, Word_Chunk, Max_Sends, true, build, take, words_done, timeout_ms);
}

int32_t TComm_Interface::Send_PLC_Mem(uint8_t command, uint32_t byte_address, uint8_t* data, uint32_t byte_count,
                                      int32_t* bytes_done, uint32_t ip, uint32_t timeout_ms) {
  T_Turn turn(*this);
  if (!turn) return KRV_No_Connection;
  if (int32_t r = Frame(ip); r != KRV_OK) return r;
  if (command != Cmd_PLC_Write && command != Cmd_PLC_Read) return KRV_Invalid_Command;
  if (byte_address > PLC_Max_Address) return KRV_Invalid_Offset;
  if (byte_count == 0) return KRV_No_Registers;
  // A transfer that ran past the end would go on at addresses the caller did not ask for.
  if (uint64_t(byte_address) + byte_count > uint64_t(PLC_Max_Address) + 1) return KRV_Invalid_Offset;
  auto build = [&](T_Datagram& datagram, uint32_t offset, uint32_t n) {
    return Build_PLC_Request(datagram, command, byte_address + offset, n, data + offset);
  };
  auto take = [&](const uint8_t* scratch, uint32_t offset, uint32_t done) {
    if (command == Cmd_PLC_Read) std::memcpy(data + offset, scratch, done);
  };
  return Memory_Chunks(byte_count, PLC_Chunk, 1, false, build, take, bytes_done, timeout_ms);
}

int32_t TComm_Interface::Read_Mess_Array(uint32_t first_index, uint8_t* data, uint32_t count, uint32_t ip,
                                         uint32_t timeout_ms) {
  T_Turn turn(*this);
  if (!turn) return KRV_No_Connection;
  if (int32_t r = Frame(ip); r != KRV_OK) return r;
  if (first_index > Message_Max_Index) return KRV_Invalid_Offset;
  if (count == 0 || count > Message_Max_Count) return KRV_No_Registers;
  // at most Message_Max_Count blocks: one request
  auto build = [&](T_Datagram& datagram, uint32_t, uint32_t n) {
    return Build_Message_Request(datagram, first_index, n);
  };
  auto take = [data](const uint8_t* scratch, uint32_t, uint32_t done) {
    std::memcpy(data, scratch, size_t(done) * Message_Block_Size);
  };
  int32_t blocks_done = 0;
  return Memory_Chunks(count, Message_Max_Count, 1, false, build, take, &blocks_done, timeout_ms);
}

int32_t TComm_Interface::Send_Debug(const uint8_t* data, size_t length, uint8_t* answer, int32_t* answer_length,
                                    uint32_t ip, uint32_t timeout_ms) {
  T_Turn turn(*this);
  if (!turn) return KRV_No_Connection;
  if (int32_t r = Frame(ip); r != KRV_OK) return r;
  *answer_length = 0;
  T_Datagram datagram;
  Build_Debug_Request(datagram, data, length);
  std::array<uint8_t, Debug_Max_Length> scratch;
  size_t n = 0;
  // Only a debug answer ends the wait: the wait goes on past answers of other
  // kinds, such as an earlier request's answer that came after its time-out.
  auto decode = [&](const uint8_t* rx, size_t rx_length) {
    return Decode_Debug_Answer(rx, rx_length, scratch.data(), n);
  };
  T_Decode_Result result = T_Decode_Result::Match;
  if (int32_t r = Exchange(datagram, timeout_ms, Max_Sends, false, decode, result); r != KRV_OK) return r;
  if (n > 0) std::memcpy(answer, scratch.data(), n);
  *answer_length = int32_t(n);
  return KRV_OK;
}

}  // namespace krl
