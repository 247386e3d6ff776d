/*
 * Holds the program's one link state as a function-local static, created at the first call.
 */
#include "Def_Comm.h"

T_Link_State& Link_State() {
  static T_Link_State state;
  return state;
}
