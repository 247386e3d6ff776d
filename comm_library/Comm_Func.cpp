/*
 * Implements named events as abstract AF_UNIX datagram sockets, whose bound name is the
 * reservation and is held for as long as the descriptor stays open. It also scans the system's
 * interfaces into adapters and looks up an adapter's address by name. System_Adapters merges the
 * getifaddrs entries per interface name and takes a description from sysfs. Fill_Adapter_Table and
 * Match_Adapter_IP both work on that list.
 */
#include "Comm_Func.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace krl {
namespace {

// Caps the suffixes tried, so a base whose every number is taken fails instead of looping.
constexpr int Max_Event_Numbers = 100000;

socklen_t Abstract_Address(const std::string& name, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
  // addr = {} leaves sun_path[0] zero, and the name is cut to fit after it. The length counts no
  // trailing NUL, so "ev_0" gives offsetof + 1 + 4.
  std::memcpy(addr.sun_path + 1, name.data(), n);  // sun_path[0] = 0: abstract name
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

void Copy_Text(char* dst, size_t size, const std::string& src) {
  std::memcpy(dst, src.data(), std::min(size, src.size()));  // NUL-terminated when shorter (table is zeroed)
}

}  // namespace

bool Create_Named_Event(T_Named_Event& event, const std::string& base) {
  for (int n = 0; n < Max_Event_Numbers; ++n) {
    const std::string name = base + "_" + std::to_string(n);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr;
    const socklen_t len = Abstract_Address(name, addr);
    // The socket stays open on success, since closing it would release the name.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
      event.Fd = fd;
      event.Name = name;
      return true;
    }
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    // Only a taken name moves on to the next number; any other bind error ends the search.
    if (err != EADDRINUSE) return false;
  }
  return false;
}

void Close_Event(T_Named_Event& event) {
  if (event.Fd >= 0) ::close(event.Fd);
  event.Fd = -1;
  event.Name.clear();
}

bool Event_Exists(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr;
  const socklen_t len = Abstract_Address(name, addr);
  // A free name is bound briefly and released at close. Bind errors other than EADDRINUSE count as
  // not taken.
  const bool taken = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 && errno == EADDRINUSE;
  ::close(fd);
  return taken;
}

std::vector<T_Adapter> System_Adapters() {
  std::vector<T_Adapter> list;
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) return list;
  // getifaddrs yields one entry per address family, so records are merged by interface name.
  auto entry = [&list](const char* name) -> T_Adapter& {
    for (T_Adapter& a : list)
      if (a.Name == name) return a;
    T_Adapter a;
    a.Name = name;
    list.push_back(a);
    return list.back();
  };
  for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
    if (i->ifa_name == nullptr) continue;
    T_Adapter& a = entry(i->ifa_name);
    if (i->ifa_addr == nullptr) continue;
    // Keeps only the first IPv4 address of an interface.
    if (i->ifa_addr->sa_family == AF_INET && a.IP == 0) {
      a.IP = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    } else if (i->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      std::memcpy(a.MAC, ll->sll_addr, std::min<size_t>(6, ll->sll_halen));
    }
  }
  ::freeifaddrs(all);
  for (T_Adapter& a : list) {
    std::error_code ec;
    const auto driver = std::filesystem::read_symlink("/sys/class/net/" + a.Name + "/device/driver", ec);
    // Interfaces with no device link, such as loopback, fall back to their own name.
    a.Description = ec ? a.Name : driver.filename().string();
  }
  return list;
}

int32_t Fill_Adapter_Table(const std::vector<T_Adapter>& adapters, T_Adapter_Info* table) {
  // Zeroes every entry first; adapters past the table size are dropped.
  std::memset(static_cast<void*>(table), 0, sizeof(T_Adapter_Info) * KRV_Adapter_Table_Size);
  int32_t n = 0;
  for (const T_Adapter& a : adapters) {
    if (n == KRV_Adapter_Table_Size) break;
    T_Adapter_Info& e = table[n++];
    Copy_Text(e.Adapter_Name, sizeof e.Adapter_Name, a.Name);
    Copy_Text(e.Adapter_Description, sizeof e.Adapter_Description, a.Description);
    e.Adapter_IP = a.IP;
    std::memcpy(e.Adapter_MAC, a.MAC, 6);
    e.Adapter_Valid = 1;
  }
  return n;
}

uint32_t Match_Adapter_IP(const std::vector<T_Adapter>& adapters, const char* text) {
  if (text == nullptr) return 0;
  const std::string t(text);
  for (const T_Adapter& a : adapters)
    if (a.Name == t) return a.IP;
  // Runs only after no exact match. Text "eth0 (wired)" finds "eth0", and empty names are skipped
  // because they would match any text.
  for (const T_Adapter& a : adapters)
    if (!a.Name.empty() && t.find(a.Name) != std::string::npos) return a.IP;
  return 0;
}

// Scans the system afresh on each call.
uint32_t Get_Adapter_IP_By_Name(const char* text) { return Match_Adapter_IP(System_Adapters(), text); }

}  // namespace krl
