// The library's one interface: the UDP client, the access lock that lets one
// request on the wire at a time, the request frame (re-aiming the socket at a
// new peer), the waits for answers, and the hand-off of received datagrams to
// the waiting request. Received datagrams are queued by the receive thread and
// decoded by the requesting thread itself, into scratch space, so nothing ever
// writes into a caller's buffer once its call has returned.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Comm_Func.h"
#include "Comm_Int_Def.h"
#include "Comm_Protocol.h"
#include "KRL_Comm_Int_Types.h"
#include "UDP_Client_Class.h"

namespace krl {

struct T_Rx_Datagram {
  std::vector<uint8_t> Data;
  sockaddr_in From{};
  std::chrono::steady_clock::time_point Arrived;
};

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

  // Datagrams the receive thread has taken from the socket since it was aimed.
  int32_t Datagrams_Received() const { return Client_.Server_Info().Poc_Paketu; }

 private:
  TComm_Interface() = default;

  class T_Turn;  // holds the access lock for one request
  bool Take_Turn();
  void Release_Turn();

  // Request frame after the turn: adapter open, socket aimed at `ip`.
  int32_t Frame(uint32_t ip);

  // Receive thread side of the hand-off.
  void On_Datagram(const uint8_t* data, size_t length, const sockaddr_in& from);
  void Start_Listening();  // drops everything queued so far
  void Stop_Listening();
  enum class T_Wait { Datagram, Timeout, Destroyed };
  T_Wait Wait_Datagram(std::chrono::steady_clock::time_point deadline, T_Rx_Datagram& out);
  bool From_Peer(const T_Rx_Datagram& rx) const;

  using T_Decoder = std::function<T_Decode_Result(const T_Rx_Datagram&)>;
  // Sends the datagram up to `sends` times and waits up to the time-out after
  // each send; with `restart`, an answer that does not match restarts the
  // clock (at most 4 times per send). 0 with `result` set when an answer was
  // taken; 1 destroyed, 2 send failed, 3 no answer.
  int32_t Exchange(const T_Datagram& datagram, uint32_t timeout_ms, int sends, bool restart,
                   const T_Decoder& decode, T_Decode_Result& result);

  // A word, PLC or message transfer of `total` units in requests of at most
  // `chunk` units, each exchanged as Exchange does: `build` makes the request
  // for the units from `offset` on, `take` (empty for writes) copies a read
  // chunk's data out of the scratch space. `done_total` counts the units the
  // answers acknowledged.
  using T_Chunk_Build = std::function<T_Mem_Head(T_Datagram& datagram, uint32_t offset, uint32_t n)>;
  using T_Chunk_Take = std::function<void(const uint8_t* scratch, uint32_t offset, uint32_t done)>;
  int32_t Memory_Chunks(uint32_t total, uint32_t chunk, int sends, bool restart, const T_Chunk_Build& build,
                        const T_Chunk_Take& take, int32_t* done_total, uint32_t timeout_ms);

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

  // hand-off from the receive thread: the answer event
  std::mutex Rx_Mutex_;
  std::condition_variable Rx_Cond_;
  std::deque<T_Rx_Datagram> Rx_Queue_;
  bool Listening_ = false;
};

}  // namespace krl
