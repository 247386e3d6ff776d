/*
 * Hands out the program's one set of link bindings and forwards each request to its bound
 * function; an empty function makes a request or Online report false and the monitor rebuild do
 * nothing.
 */
#include "Param_Link.h"

T_Param_Link& Param_Link() {
  static T_Param_Link link;
  return link;
}

bool Link_Write(const T_Param_Link& link, int row, int axis, int32_t value) {
  const auto& f = link.Write;
  // Short-circuit: an unbound Write is never called and counts as a failed request.
  return f && f(row, axis, value);
}

bool Link_Write_64(const T_Param_Link& link, int row, int axis, int32_t low, int32_t high) {
  const auto& f = link.Write_64;
  return f && f(row, axis, low, high);
}

bool Link_Read(const T_Param_Link& link, int row, int axis) {
  const auto& f = link.Read;
  return f && f(row, axis);
}

bool Link_Read_64(const T_Param_Link& link, int row, int axis) {
  const auto& f = link.Read_64;
  return f && f(row, axis);
}

bool Link_Online() {
  const auto& f = Param_Link().Online;
  return f && f();
}

void Link_Monitor_Lists_Changed() {
  const auto& f = Param_Link().Monitor_Lists_Changed;
  if (f) f();
}
