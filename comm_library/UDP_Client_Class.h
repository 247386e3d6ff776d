// The library's one UDP socket and its receive thread. The client sends
// datagrams to the current peer and hands every received datagram, with its
// sender, to the data callback on the receive thread. It knows nothing of the
// protocol.
#pragma once

#include <netinet/in.h>

#include <mutex>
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
  // when asked) aimed at the peer, and starts the receive thread.
  bool Connect_Server(T_Conn_Data& conn);
  // Stops the receive thread and closes the socket.
  void Disconnect_Server();
  bool Connection_Opened() const { return Vlakno_.joinable(); }
  // 0 when the datagram went to the socket, 2 on a socket error.
  int32_t Send_Data(const uint8_t* data, size_t length);
  // Drops every datagram that has reached the socket and not yet the data
  // callback. A datagram is taken from the socket and handed to the callback
  // under one lock, so after this call nothing older than it can still arrive.
  void Discard_Pending();

  const T_Server_Info& Server_Info() const { return Server_Info_; }

 private:
  bool Fail(T_Conn_Data& conn, T_Kod_Chyby code);
  void Receive_Loop();

  int Socket_ = -1;
  int Stop_Fd_ = -1;  // eventfd that ends the receive thread
  sockaddr_in Peer_{};
  T_CallBack_Prijem_Dat CB_Send_Data_;
  T_Server_Info Server_Info_;
  std::mutex Rx_Lock_;  // one datagram from recvfrom to the end of the callback
  std::thread Vlakno_;
};

}  // namespace krl
