#include "UDP_Client_Class.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "Comm_Int_Def.h"

namespace krl {
namespace {

using Wall_Clock = std::chrono::system_clock;

// When the datagram of `msg` reached the socket: the kernel's stamp, or now
// when there is none.
Wall_Clock::time_point Reached_Time(msghdr& msg) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS || c->cmsg_len < CMSG_LEN(sizeof(timespec)))
      continue;
    timespec stamp;
    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
    return Wall_Clock::time_point(std::chrono::duration_cast<Wall_Clock::duration>(
        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
  }
  return Wall_Clock::now();
}

}  // namespace

const char* Error_Text(T_Kod_Chyby code) {
  switch (code) {
    case EC_OK: return "";
    case EC_Neni_Podpora_WinSock: return "WinSock initialization error - Support (0x1).";
    case EC_Neni_Podporovana_Verze_WinSock: return "WinSock initialization error - Incorrect version (0x2)";
    case EC_Nelze_Vytvorit_Spravu_Udalosti: return "WinSock initialization error - Create event (0x3)";
    case EC_Nelze_Vytvorit_Socket: return "WinSock initialization error - Create (0x4)";
    case EC_Nelze_Nastavit_Udalosti: return "WinSock initialization error - Set event (0x5)";
    case EC_Pripojeni_Jiz_Existuje: return "WinSock connection error - Connection exists (0x6).";
    case EC_Nelze_Vytvorit_Komunikacni_Vlakno: return "WinSock initialization error - Create thread (0x7)";
    case EC_Nelze_Pridruzit_Zdrojovy_Adapter: return "WinSock initialization error - Bind (0x8)";
  }
  return "";
}

TUDP_Client::~TUDP_Client() { Disconnect_Server(); }

void TUDP_Client::Create_Client(T_CallBack_Prijem_Dat callback) {
  CB_Send_Data_ = std::move(callback);
  Server_Info_.Stav_Pripojeni = Stav_Bez_Socketu;
  Server_Info_.Poc_Paketu = 0;
  Server_Info_.Poc_Odeslanych = 0;
}

bool TUDP_Client::Fail(T_Conn_Data& conn, T_Kod_Chyby code) {
  if (Socket_ >= 0) ::close(Socket_);
  Socket_ = -1;
  Server_Info_.Stav_Pripojeni = Stav_Bez_Socketu;
  conn.Err_Code = code;
  conn.Err_Text = Error_Text(code);
  return false;
}

bool TUDP_Client::Connect_Server(T_Conn_Data& conn) {
  if (Connection_Opened()) {
    conn.Err_Code = EC_Pripojeni_Jiz_Existuje;
    conn.Err_Text = Error_Text(EC_Pripojeni_Jiz_Existuje);
    return false;
  }
  if (Socket_ >= 0) ::close(Socket_);
  Socket_ = -1;
  // Sending to 0.0.0.0 would reach this very host: no peer has that address.
  if (conn.IP_Address == 0) return Fail(conn, EC_Nelze_Vytvorit_Socket);

  Socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (Socket_ < 0) return Fail(conn, EC_Nelze_Vytvorit_Socket);
  if (conn.Source_Adapter_Enable) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    local.sin_addr.s_addr = conn.Source_Adapter_IP;
    if (::bind(Socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
      return Fail(conn, EC_Nelze_Pridruzit_Zdrojovy_Adapter);
  }
  // The kernel stamps each datagram as it reaches the socket: a request can
  // then tell an answer that was there before it went out, however late the
  // receive thread read it. Without the stamps the time of reading stands in.
  {
    int on = 1;
    (void)::setsockopt(Socket_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  }
  // The receive thread's wait in recvmsg during a spell of datagrams ends
  // after the gap: the thread then goes back to waiting in poll. Without the
  // time-out it would stay in recvmsg, where a requester cannot tell that it
  // is idle.
  {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Spell_Gap).count();
    const timeval gap{time_t(us / 1000000), suseconds_t(us % 1000000)};
    if (::setsockopt(Socket_, SOL_SOCKET, SO_RCVTIMEO, &gap, sizeof gap) != 0)
      return Fail(conn, EC_Nelze_Nastavit_Udalosti);
  }
  if (conn.BroadCast_Enable) {
    int on = 1;
    if (::setsockopt(Socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
      return Fail(conn, EC_Nelze_Nastavit_Udalosti);
  }
  Server_Info_.Stav_Pripojeni = Stav_Socket;
  Server_Info_.Poc_Paketu = 0;
  Server_Info_.Poc_Odeslanych = 0;
  Peer_ = {};
  Peer_.sin_family = AF_INET;
  Peer_.sin_port = htons(uint16_t(conn.Port));
  Peer_.sin_addr.s_addr = conn.IP_Address;
  // Aimed at one drive, the socket is connected to it, so that the kernel
  // drops every other sender's datagram before it takes room in the socket's
  // buffer; aimed at the broadcast address it takes answers from every drive
  // and stays unconnected. Should the connect fail, the receive callback's
  // own sender check still holds.
  Connected_ = !conn.BroadCast_Enable &&
               ::connect(Socket_, reinterpret_cast<const sockaddr*>(&Peer_), sizeof Peer_) == 0;
  try {
    Vlakno_ = std::thread(&TUDP_Client::Receive_Loop, this);
  } catch (const std::system_error&) {
    return Fail(conn, EC_Nelze_Vytvorit_Komunikacni_Vlakno);
  }
  conn.Err_Code = EC_OK;
  conn.Err_Text.clear();
  return true;
}

void TUDP_Client::Disconnect_Server() {
  if (Vlakno_.joinable()) {
    Stop_ = true;
    ::shutdown(Socket_, SHUT_RD);  // wakes the thread if it waits in poll or recvmsg
    Vlakno_.join();
    Stop_ = false;
    Waiting_ = false;
  }
  if (Socket_ >= 0) {
    ::shutdown(Socket_, SHUT_RDWR);
    ::close(Socket_);
  }
  Socket_ = -1;
  Server_Info_.Stav_Pripojeni = Stav_Bez_Socketu;
}

int32_t TUDP_Client::Send_Data(const uint8_t* data, size_t length) {
  if (Socket_ < 0) return 2;
  // A connected socket reports an earlier "port unreachable" from the peer
  // once, on whichever call comes next: that is no failure of this send.
  bool refused = false;
  ssize_t n;
  do {
    // Connected, the kernel keeps the route to the peer; an address given
    // with each send would have it look the route up every time.
    n = Connected_ ? ::send(Socket_, data, length, MSG_DONTWAIT)
                   : ::sendto(Socket_, data, length, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&Peer_),
                              sizeof Peer_);
  } while (n < 0 && (errno == EINTR || (errno == ECONNREFUSED && !std::exchange(refused, true))));
  if (n != ssize_t(length)) return 2;
  ++Server_Info_.Poc_Odeslanych;
  return 0;
}

bool TUDP_Client::Receive_Idle() const {
  if (Socket_ < 0) return true;
  if (!Waiting_.load(std::memory_order_seq_cst)) return false;
  // The socket first, the flag second: a thread that still waits in poll has
  // taken nothing since it began to wait, and had handed over all it took
  // before.
  pollfd p{Socket_, POLLIN, 0};
  const bool held = ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  return !held && Waiting_.load(std::memory_order_seq_cst);
}

void TUDP_Client::Receive_Loop() {
  Server_Info_.Stav_Pripojeni = Stav_Vlakno;
  uint8_t buffer[Buffer_Size];  // not cleared: only the bytes received are read
  alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(timespec))];
  bool spell = false;  // datagrams keep coming: wait in recvmsg
  for (;;) {
    int flags = 0;
    if (!spell) {
      pollfd p{Socket_, POLLIN, 0};
      Waiting_.store(true, std::memory_order_seq_cst);
      const int ready = ::poll(&p, 1, -1);
      Waiting_.store(false, std::memory_order_seq_cst);
      if (Stop_.load()) break;
      if (ready <= 0) continue;  // interrupted: wait again
      flags = MSG_DONTWAIT;
    }
    sockaddr_in from{};
    iovec part{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &part;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // In a spell this waits up to the socket's receive time-out (Spell_Gap).
    const ssize_t n = ::recvmsg(Socket_, &msg, flags);
    if (Stop_.load()) break;
    if (n < 0) {
      // Nothing came within the gap: the spell is over. Any other error (a
      // peer's "port unreachable", taken once; an interruption): wait again.
      if (errno == EAGAIN || errno == EWOULDBLOCK) spell = false;
      continue;
    }
    spell = true;
    if (from.sin_family != AF_INET) continue;  // no datagram
    const Wall_Clock::time_point reached = Reached_Time(msg);
    try {
      if (CB_Send_Data_) CB_Send_Data_(buffer, size_t(n), from, reached);
    } catch (...) {
      // whatever went wrong with this datagram, it is dropped and the thread goes on
    }
    ++Server_Info_.Poc_Paketu;  // counted once the callback has had it
  }
  Server_Info_.Stav_Pripojeni = Stav_Bez_Socketu;
}

}  // namespace krl
