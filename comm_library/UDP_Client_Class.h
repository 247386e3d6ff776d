// The library's one UDP socket and its receive thread. The client sends
// datagrams to the current peer and hands every received datagram, with its
// sender, to the data callback on the receive thread. It knows nothing of the
// protocol.
//
// Only the receive thread reads the socket, one datagram per recvmsg, with
// the time the kernel stamped on it when it reached the socket, and hands
// each to the callback. Idle, it waits in poll until the socket holds a
// datagram and then takes it. Once one has come, it waits for the next in
// recvmsg itself, one call per datagram (the answers of a run of requests),
// until none has come for Spell_Gap; then it waits in poll again. Only while
// it waits in poll can another thread tell that it holds no datagram it has
// taken from the socket and not yet handed over (Receive_Idle). It looks at
// its stop flag after every wait, so a flood of datagrams cannot keep it from
// stopping; a thread that waits in poll or recvmsg is woken by shutting the
// socket down for reading (Linux wakes every waiter on a UDP socket on
// shutdown, connected or not, and from then on both return at once).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "UDP_Client_Def.h"

namespace krl {

class TUDP_Client {
 public:
  TUDP_Client() = default;
  ~TUDP_Client();
  TUDP_Client(const TUDP_Client&) = delete;
  TUDP_Client& operator=(const TUDP_Client&) = delete;

  void Create_Client(T_CallBack_Prijem_Dat callback);
  // Opens a socket (bound to the source adapter when asked, broadcasts allowed
  // when asked) aimed at the peer, connected to it unless broadcasts are
  // allowed, and starts the receive thread.
  bool Connect_Server(T_Conn_Data& conn);
  // Stops the receive thread and closes the socket.
  void Disconnect_Server();
  bool Connection_Opened() const { return Vlakno_.joinable(); }
  // 0 when the datagram went to the socket, 2 on a socket error.
  int32_t Send_Data(const uint8_t* data, size_t length);

  const T_Server_Info& Server_Info() const { return Server_Info_; }

  // True when every datagram that reached the socket before the call has been
  // through the callback: the socket holds none, and the receive thread waits
  // in poll. False for up to Spell_Gap after the last datagram the thread
  // took. Called by another thread than the receive thread, while the socket
  // stays as it is.
  bool Receive_Idle() const;

  // How long the receive thread waits in recvmsg for the next datagram of a
  // spell before it goes back to poll.
  static constexpr std::chrono::milliseconds Spell_Gap{4};

 private:
  bool Fail(T_Conn_Data& conn, T_Kod_Chyby code);
  void Receive_Loop();

  int Socket_ = -1;
  sockaddr_in Peer_{};
  bool Connected_ = false;  // the socket is connected to the peer
  T_CallBack_Prijem_Dat CB_Send_Data_;
  T_Server_Info Server_Info_;
  std::atomic<bool> Stop_{false};  // ends the receive thread
  // Set by the receive thread while it waits in poll: it then holds no
  // datagram that it has not handed over.
  std::atomic<bool> Waiting_{false};
  std::thread Vlakno_;
};

}  // namespace krl
