// The library's one interface: the UDP client, the access lock that lets one
// request on the wire at a time, the request frame (re-aiming the socket at a
// new peer), the waits for answers, and the hand-off of received datagrams to
// the waiting request.
//
// The hand-off: the receive thread drops every datagram that has no header or
// does not come from the peer (port 502 of the drive the socket is aimed at;
// any sender on port 502 while it is aimed at the broadcast address), and
// copies the others, with the time each reached the socket, into a fixed ring
// of buffers. The requesting thread takes them from the ring and decodes them
// itself, into scratch space, so nothing ever writes into a caller's buffer
// once its call has returned. A datagram that reached the socket before a
// request's first send (each datagram a call sends is a request of its own)
// is no answer to it, however late the receive thread handed it over; one
// that reached it after the first send may answer any of the request's sends,
// which the protocol cannot tell apart. A send's deadline is its time-out
// counted from when the send returned, so that a thread held before the send
// (a loaded machine) loses none of its window. An answer counts when it
// reached the socket before the deadline of the send whose wait takes it,
// however late it was handed over; one that came after that deadline stays
// queued for the next send. A request whose deadline has passed with nothing
// handed over lets the receive thread hand over what the socket already
// holds before it gives up: a busy machine can hold the receive thread back,
// and a process that was paused wakes both threads at once.
//
// That time is the kernel's stamp, on the wall clock. The request compares it
// with the wall clock read just before its first send; against a deadline it
// stands for the steady clock's time that long before the hand-over. A clock
// set forward is harmless to the first comparison: what reached the socket
// before the send still looks earlier, what reached it after still looks
// later. A clock set back is not:
// - set back between an earlier answer's arrival and a request's first send,
//   by more than the time between the two, it lets that answer through, as
//   if there were no stamps;
// - set back after a first send, by more than the time since that send, it
//   makes every answer that reaches the socket look earlier than the send
//   until the clock has passed the send's time again. The answers that reach
//   the socket in that span are lost: a register, word or debug request ends
//   in KRV_Timeout when every answer to its sends falls in it; a PLC or
//   message request whose one answer falls in it ends in KRV_Timeout; a
//   detection does not count the drives whose answers fall in it, so it
//   usually finds no drive.
// A clock set between an answer's arrival and its hand-over moves the answer
// against the deadline: set back, it counts as reached at its hand-over; set
// forward, it looks older by the step, and may count though it reached the
// socket up to that much after the deadline.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Comm_Func.h"
#include "Comm_Int_Def.h"
#include "Comm_Protocol.h"
#include "KRL_Comm_Int_Types.h"
#include "UDP_Client_Class.h"

namespace krl {

class TComm_Interface {
 public:
  // The answer event's name reserved and the client ready; nullptr (and
  // nothing left behind) on failure.
  static std::unique_ptr<TComm_Interface> Create();
  ~TComm_Interface();
  TComm_Interface(const TComm_Interface&) = delete;
  TComm_Interface& operator=(const TComm_Interface&) = delete;

  // Every call from outside runs between Enter (false once destroyed) and Leave.
  bool Enter();
  void Leave();
  // Marks the interface destroyed: waiting calls return 1; then waits until
  // every call has left and closes the socket.
  void Shutdown();

  int32_t Open_Connection(const char* adapter_name);  // 0 opened, 1 already open, 2 failure
  void Close_Connection();

  // Arguments are checked by the exports (pointers, signs); these check what
  // the protocol refuses (commands, addresses, counts).
  int32_t Send_Device_Detect_Buffer(T_Detect_Entry* table, size_t capacity, uint32_t timeout_ms);
  int32_t Send_Buffer(T_RW_Item* items, uint32_t count, uint32_t ip, int32_t* item_error, uint32_t timeout_ms);
  int32_t Send_Mem_Array(uint8_t command, uint32_t word_address, uint32_t* data, uint32_t word_count,
                         int32_t* words_done, uint32_t ip, uint32_t timeout_ms);
  int32_t Send_PLC_Mem(uint8_t command, uint32_t byte_address, uint8_t* data, uint32_t byte_count,
                       int32_t* bytes_done, uint32_t ip, uint32_t timeout_ms);
  int32_t Read_Mess_Array(uint32_t first_index, uint8_t* data, uint32_t count, uint32_t ip, uint32_t timeout_ms);
  int32_t Send_Debug(const uint8_t* data, size_t length, uint8_t* answer, int32_t* answer_length, uint32_t ip,
                     uint32_t timeout_ms);

  // Datagrams the receive thread has taken from the socket since it was aimed
  // and either queued or dropped.
  int32_t Datagrams_Received() const { return Client_.Server_Info().Poc_Paketu; }
  // Datagrams sent whole since the client was aimed.
  int32_t Datagrams_Sent() const { return Client_.Server_Info().Poc_Odeslanych; }
  // Received datagrams that wait for the requester; more are dropped.
  static constexpr uint64_t Rx_Ring_Size = 256;
  // Datagrams the receive thread dropped: no header, not from the peer, or
  // the ring full.
  uint64_t Datagrams_Dropped() const { return Rx_Dropped_.load(std::memory_order_relaxed); }

  // For tests only: called on the receive thread for each datagram it has
  // read, before the datagram is checked and handed over, so that a test can
  // hold the hand-over back. None is set in use.
  using T_Hand_Over_Hook = void (*)(const TComm_Interface& itf);
  void Set_Hand_Over_Hook(T_Hand_Over_Hook hook) { Hand_Over_Hook_.store(hook, std::memory_order_release); }
  // For tests only: called on the requesting thread just before each send of
  // a request, so that a test can hold the sender back as a loaded machine
  // does. None is set in use.
  using T_Send_Hook = void (*)();
  void Set_Send_Hook(T_Send_Hook hook) { Send_Hook_.store(hook, std::memory_order_release); }

 private:
  TComm_Interface() = default;

  class T_Turn;  // holds the access lock for one request
  bool Take_Turn();
  void Release_Turn();

  // Request frame after the turn: adapter open, socket aimed at `ip`.
  int32_t Frame(uint32_t ip);
  // Sends one request datagram: 0 when it went out, 2 on a socket error.
  int32_t Send(const T_Datagram& datagram);

  // ---- hand-off of received datagrams
  struct T_Rx_Slot {
    std::chrono::system_clock::time_point Reached;  // when it reached the socket: the kernel's stamp
    std::chrono::steady_clock::time_point Reached_Steady;  // the same moment on the steady clock
    size_t Length;
    uint8_t Data[Buffer_Size];  // only the first Length bytes are ever written or read
  };

  // Receive thread: sender and header check, then into the ring.
  void On_Datagram(const uint8_t* data, size_t length, const sockaddr_in& from,
                   std::chrono::system_clock::time_point reached);
  // Requesting thread: drops what is queued so far. Called just before a
  // request's first send.
  void Drop_Queued();
  enum class T_Wait { Datagram, Timeout, Destroyed };
  // Waits for the next queued datagram that reached the socket after
  // `first_sent` (the wall clock just before the request's first send; older
  // ones are dropped); it counts when it reached the socket before the
  // deadline. Once the deadline has passed with nothing queued, it lets the
  // receive thread hand over what the socket holds before it gives up. On
  // Datagram, `slot` stays valid until Release_Slot; on Timeout, a datagram
  // that reached the socket after the deadline stays queued.
  T_Wait Wait_Datagram(std::chrono::system_clock::time_point first_sent, std::chrono::steady_clock::time_point deadline,
                       const T_Rx_Slot*& slot);
  // Returns once the ring holds more than `tail`, the receive thread has
  // handed over or dropped everything that reached the socket by the
  // deadline, or the interface is destroyed. The receive thread can be seen
  // to be done only once it waits in poll again: up to the client's
  // Spell_Gap after the last datagram it took.
  void Wait_For_Hand_Over(uint64_t tail, std::chrono::steady_clock::time_point deadline);
  void Release_Slot();
  // Spins a few tens of microseconds on the ring before the caller blocks.
  bool Spin_For_Datagram(uint64_t tail);

  // Sends the datagram up to `sends` times; each send's clock starts once the
  // send has returned and runs for the time-out, and an answer counts as
  // Wait_Datagram says. With `restart`, an answer that does not match
  // restarts the clock from when it reached the socket (at most 4 times per
  // send). `decode(data, length)` judges each datagram: Match and the other
  // results end the exchange, Ignore and Mismatch let the wait go on. 0 with
  // `result` set when an answer was taken; 1 destroyed, 2 send failed, 3 no
  // answer.
  template <class Decode>
  int32_t Exchange(const T_Datagram& datagram, uint32_t timeout_ms, int sends, bool restart, Decode&& decode,
                   T_Decode_Result& result);

  // A word, PLC or message transfer of `total` units in requests of at most
  // `chunk` units, each exchanged as Exchange does: `build(datagram, offset,
  // n)` makes the request for the units from `offset` on and returns its
  // head, `take(scratch, offset, done)` copies a read chunk's data out of the
  // scratch space (a no-op for writes). `done_total` counts the units the
  // answers acknowledged.
  template <class Build, class Take>
  int32_t Memory_Chunks(uint32_t total, uint32_t chunk, int sends, bool restart, Build&& build, Take&& take,
                        int32_t* done_total, uint32_t timeout_ms);

  // access lock and life cycle
  std::mutex Access_Mutex_;
  std::condition_variable Access_Cond_;
  bool Busy_ = false;
  int Users_ = 0;
  std::atomic<bool> Interface_Destroyed_{false};

  // touched only under the turn (or before/after every call)
  TUDP_Client Client_;
  T_Conn_Data Conn_Data_;
  uint32_t Current_Peer_IP_ = Broadcast_IP;
  T_Named_Event Answer_Event_;
  std::vector<T_RW_Item> Item_Scratch_;  // Send_Buffer's decoding space

  // The ring: the receive thread writes slots and advances the head, the
  // requester (one at a time, under the turn) reads them and advances the tail.
  std::unique_ptr<T_Rx_Slot[]> Rx_Ring_;
  std::atomic<uint64_t> Rx_Head_{0};
  std::atomic<uint64_t> Rx_Tail_{0};
  std::atomic<uint32_t> Rx_Peer_IP_{Broadcast_IP};  // the receive thread's copy of the peer
  std::atomic<uint64_t> Rx_Dropped_{0};
  // When the last datagram the receive thread handed over or dropped reached
  // the socket, on the steady clock (its count of ticks).
  std::atomic<std::chrono::steady_clock::rep> Rx_Last_Reached_{std::chrono::steady_clock::rep()};
  // A requester that gave up spinning blocks here; the receive thread wakes it.
  std::mutex Rx_Mutex_;
  std::condition_variable Rx_Cond_;
  std::atomic<bool> Rx_Sleeping_{false};
  std::atomic<T_Hand_Over_Hook> Hand_Over_Hook_{nullptr};
  std::atomic<T_Send_Hook> Send_Hook_{nullptr};
};

}  // namespace krl
