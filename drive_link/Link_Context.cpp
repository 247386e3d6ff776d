/*
 * Builds the drive link's context from the program's own objects and a host that does nothing,
 * each created once on first use as a function-local static.
 */
#include "Link_Context.h"

#include "Def_Comm.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "INI_Parametry.h"

T_Link_Host& Default_Link_Host() {
  static T_Link_Host host;
  return host;
}

T_Link_Context Program_Link_Context() {
  T_Link_Context c;
  c.link = &Link_State();
  c.params = &Param_Table();
  c.fix = &Fix_Param_Table();
  c.settings = &Global_Parameters();
  c.host = &Default_Link_Host();
  return c;
}

T_Link_Context& Link_Context() {
  static T_Link_Context context = Program_Link_Context();
  return context;
}
