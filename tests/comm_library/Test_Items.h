// Building request items in tests, and reading their packed fields.
#pragma once

#include <cstdint>

#include "KRL_Comm_Int_Types.h"

inline T_RW_Item Item(uint8_t command, uint8_t group, uint8_t item, uint8_t number = 1, int32_t value = 0) {
  T_RW_Item it{};
  it.Command = command;
  it.Group = group;
  it.Item = item;
  it.Number = number;
  it.Value = value;
  return it;
}

// A copy of a packed field (gtest binds references, which packed fields cannot take).
template <class T>
T V(T v) {
  return v;
}
