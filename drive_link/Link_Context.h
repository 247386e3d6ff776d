// What the request code of the drive link works on: the link state, the
// parameter and fixed-register tables, the settings, and the host that owns
// the connection (the connection page). The program's objects by default;
// tests point the context at objects of their own. The library is reached
// through the bound table (Comm_Api(); tests install a fake with
// Install_Comm_Api).
//
// The context is set on the UI thread while no worker of the drive link runs;
// the workers read it.
#pragma once

#include <cstdint>

class T_Param_Table;
class T_Pole_Fix_Param;
class TGlobal_Parameters;
struct T_Link_State;

// What the connection code provides to the drive link. Every method has a
// harmless default, so a host overrides only what it has.
class T_Link_Host {
 public:
  virtual ~T_Link_Host() = default;
  // Ends any connection, with a block in the message log when `log` is set
  // (UI thread). Called after a failed request and by the delayed disconnect
  // that follows the end of the monitoring thread.
  virtual void Disconnect_Device(bool log) { (void)log; }
  // Refills the parameter grid after the refresh of all parameters (UI thread).
  virtual void Refill_Param_Grid() {}
  // The initial read after connecting (job 1):
  // rebuilds the user part of the monitor request array from the monitor
  // grids (UI thread; Set_Monitor_User_Items);
  virtual void Rebuild_Monitor_User_Items() {}
  // reads the drive information (job thread); the library's result code;
  virtual int32_t Read_Drive_Info() { return 0; }
  // shows the drive information read (UI thread).
  virtual void Show_Drive_Info() {}
};

struct T_Link_Context {
  T_Link_State* link = nullptr;
  T_Param_Table* params = nullptr;
  // Must be linked to `params` (T_Pole_Fix_Param::Set_Param_Table).
  T_Pole_Fix_Param* fix = nullptr;
  const TGlobal_Parameters* settings = nullptr;
  T_Link_Host* host = nullptr;
};

// The context in use.
T_Link_Context& Link_Context();
// The program's objects and a host that does nothing.
T_Link_Context Program_Link_Context();
// A host that does nothing (the default one).
T_Link_Host& Default_Link_Host();
