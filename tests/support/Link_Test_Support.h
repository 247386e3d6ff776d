// The drive link's tests (GoogleTest and Qt Test) build their own link
// state, tables, settings and host and point the drive link's context at
// them for the time of a test.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>

#include "Buff_Funkce.h"
#include "Comm_Progress_Thread.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "INI_Parametry.h"
#include "Link_Context.h"
#include "Monitoring_Funkce.h"

// A host that counts what the drive link asks of it. Its disconnect does what
// the connection page's does to the link: flags down, monitoring stopped,
// arrays freed, latch cleared.
class Recording_Host : public T_Link_Host {
 public:
  void Disconnect_Device(bool log) override {
    if (on_disconnect) on_disconnect();
    ++disconnects;
    if (log) ++logged_disconnects;
    if (!link) return;
    link->Comm_Online = false;
    link->Comm_Offline = false;
    Stop_Monitoring_Thread();
    Free_RW_Buffers();
    link->Comm_Error_Latch = false;
  }
  void Refill_Param_Grid() override { ++grid_refills; }
  void Rebuild_Monitor_User_Items() override {
    ++monitor_rebuilds;
    if (rebuild) rebuild();
  }
  int32_t Read_Drive_Info() override {
    ++drive_info_reads;
    return drive_info_result;
  }
  void Show_Drive_Info() override { ++drive_info_shows; }

  T_Link_State* link = nullptr;
  int disconnects = 0;
  int logged_disconnects = 0;
  int grid_refills = 0;
  int monitor_rebuilds = 0;
  int drive_info_reads = 0;
  int drive_info_shows = 0;
  int32_t drive_info_result = 0;
  std::function<void()> rebuild;
  std::function<void()> on_disconnect;  // runs first, while the link is still as the caller left it
};

// The objects of one test, installed as the drive link's context.
struct Test_Link {
  T_Link_State link;
  T_Param_Table params;
  T_Pole_Fix_Param fix{&params};
  TGlobal_Parameters settings;
  Recording_Host host;

  Test_Link() {
    saved_ = Link_Context();
    host.link = &link;
    Link_Context() = T_Link_Context{&link, &params, &fix, &settings, &host};
    settings.Comm_TimeOut = 50;
    settings.Monitoring_Periode = 10;
  }
  ~Test_Link() {
    Stop_Monitoring_Thread();
    // The delayed disconnect of the stop must not reach a later test.
    if (!QTest::qWaitFor([] { return !Monitoring_Failure_Timer_Active(); }, 5000))
      qWarning("The delayed disconnect did not come");
    Free_RW_Buffers();
    Link_Context() = saved_;
  }
  Test_Link(const Test_Link&) = delete;
  Test_Link& operator=(const Test_Link&) = delete;

 private:
  T_Link_Context saved_;
};

// Serves events until the condition holds (at most 10 s).
inline bool Wait_For(const std::function<bool()>& condition, int timeout_ms = 10000) {
  return QTest::qWaitFor(condition, timeout_ms);
}
