// The drive link of the benchmarks that run its jobs end to end: its own link
// state, parameter table and settings from the shipped definition file, and
// one simulated drive at 127.0.0.1 built from the same file, reached through
// the real library opened on lo. Only for use inside a private network
// namespace (see Bench_Netns.h).
#pragma once

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <cstdint>

#include "Bench_Netns.h"
#include "Decode_File.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "Fixni_Monitor.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Context.h"

struct T_Bench_Link {
  T_Link_State link;
  T_Param_Table params;
  T_Pole_Fix_Param fix{&params};
  TGlobal_Parameters settings;
  krv_sim::DriveSim drive{1};

  // Loads the definitions, points the drive link at this link aimed at the
  // drive, gives the drive its registers and opens the library. What failed,
  // or nullptr.
  const char* Open(int timeout_ms) {
    if (!Load_Param_Definitions(params, QStringLiteral(KRV_DEF_PARAMETERS), QString())) return "definition file";
    Link_Context() = T_Link_Context{&link, &params, &fix, &settings, &Default_Link_Host()};
    link.Device_IP = htonl(krv_sim::ipv4(127, 0, 0, 1));
    settings.Comm_TimeOut = timeout_ms;
    if (!drive.load_definitions(KRV_DEF_PARAMETERS, false)) return "drive profile";
    if (!Load_Comm_DLL(QStringLiteral(KRV_COMM_LIBRARY)) || Comm_Api().Create_Interface() != 0 ||
        Comm_Api().Open_Connection("lo") != 0)
      return "cannot open the library on lo";
    return nullptr;
  }
  // Closes and unloads the library; the drive link gets the program's
  // context back.
  void Close() {
    Comm_Api().Close_Connection();
    Comm_Api().Destroy_Interface();
    Unload_Comm_DLL();
    Link_Context() = Program_Link_Context();
  }
};

// main() of a drive-link benchmark: started again in a private network
// namespace, with a Qt core application; `report` prints the counters of the
// last run without an error. 1 when no run succeeded.
inline int Run_Link_Benchmarks(int argc, char** argv, const std::function<void(benchmark::UserCounters&)>& report) {
  if (!Run_In_Private_Netns(argc, argv)) return 1;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Keeping_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.counters_.empty()) return 1;
  report(reporter.counters_);
  return 0;
}
