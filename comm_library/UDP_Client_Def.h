// Types of the UDP client: its error codes with their texts, the state record
// and the record that aims the client at an adapter and a peer.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace krl {

enum T_Kod_Chyby : uint8_t {
  EC_OK = 0,
  EC_Neni_Podpora_WinSock = 1,
  EC_Neni_Podporovana_Verze_WinSock = 2,
  EC_Nelze_Vytvorit_Spravu_Udalosti = 3,
  EC_Nelze_Vytvorit_Socket = 4,
  EC_Nelze_Nastavit_Udalosti = 5,
  EC_Pripojeni_Jiz_Existuje = 6,
  EC_Nelze_Vytvorit_Komunikacni_Vlakno = 7,
  EC_Nelze_Pridruzit_Zdrojovy_Adapter = 8,
};

// The fixed text of an error code (they stay inside the library).
const char* Error_Text(T_Kod_Chyby code);

// Connection state of the client.
enum : uint8_t { Stav_Bez_Socketu = 255, Stav_Socket = 0, Stav_Vlakno = 1 };

struct T_Server_Info {
  std::atomic<uint8_t> Stav_Pripojeni{Stav_Bez_Socketu};
  std::atomic<int32_t> Poc_Paketu{0};  // datagrams received (and handed to the callback) since the last connect
  std::atomic<int32_t> Poc_Odeslanych{0};  // datagrams sent whole since the last connect
};

struct T_Conn_Data {
  uint32_t IP_Address = 0;  // peer IPv4, network byte order
  int32_t Port = 0;
  bool BroadCast_Enable = false;
  bool Source_Adapter_Enable = false;
  uint32_t Source_Adapter_IP = 0;  // local IPv4 to bind, network byte order (0 = every address)
  T_Kod_Chyby Err_Code = EC_OK;
  std::string Err_Text;
};

// Called on the receive thread for every datagram, with its sender and the
// time it reached the socket, which may be well before the thread read it:
// the kernel's stamp, on the wall clock (without one, the time it was read).
using T_CallBack_Prijem_Dat = std::function<void(const uint8_t* data, size_t length, const sockaddr_in& from,
                                                 std::chrono::system_clock::time_point reached)>;

}  // namespace krl
