// Service routines of the library: the answer event's name, the adapter list
// and the lookup of an adapter's address by its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRL_Comm_Int_Types.h"

namespace krl {

// A named event's name, held for the life of the interface: an abstract
// AF_UNIX socket bound to "\0<name>". The kernel frees the name when the
// holder closes it or dies, however it ends.
struct T_Named_Event {
  int Fd = -1;
  std::string Name;
};

// Reserves base + "_0", base + "_1", ... (the first free one) atomically.
bool Create_Named_Event(T_Named_Event& event, const std::string& base);
void Close_Event(T_Named_Event& event);
// True when some process (in this network namespace) holds the name.
bool Event_Exists(const std::string& name);

// One adapter as the system lists it.
struct T_Adapter {
  std::string Name;
  std::string Description;
  uint32_t IP = 0;  // first IPv4 address, network byte order, 0 when none
  uint8_t MAC[6] = {};
};

std::vector<T_Adapter> System_Adapters();

// Clears the 16 entries and fills them from `adapters`; returns the number filled.
int32_t Fill_Adapter_Table(const std::vector<T_Adapter>& adapters, T_Adapter_Info* table);

// The address of the adapter that `text` names: an adapter whose name equals
// the text wins; otherwise the first adapter whose name occurs inside the text.
// 0 when none matches.
uint32_t Match_Adapter_IP(const std::vector<T_Adapter>& adapters, const char* text);
uint32_t Get_Adapter_IP_By_Name(const char* text);

}  // namespace krl
