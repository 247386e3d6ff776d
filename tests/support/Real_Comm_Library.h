// The real communication library for end-to-end tests of the drive link:
// loaded into the program's CommApi table, interface created and the
// connection opened on adapter `lo` for as long as the object lives. The
// simulated drives of a test answer on 127.0.0.N:502 inside the test's
// private network namespace.
#pragma once

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QString>
#include <cstdint>
#include <functional>

#include "DriveSim.h"
#include "KRL_Comm_Int_Func.h"

class TReal_Comm_Library {
 public:
  // open: also create the interface and open `lo`.
  explicit TReal_Comm_Library(bool open = true) {
    loaded_ = Load_Comm_DLL(QStringLiteral(KRV_COMM_LIBRARY));
    if (loaded_ && open) opened_ = Api().Create_Interface() == 0 && Api().Open_Connection("lo") == 0;
  }
  ~TReal_Comm_Library() {
    if (loaded_) {
      Api().Close_Connection();
      Api().Destroy_Interface();
    }
    Unload_Comm_DLL();
  }
  TReal_Comm_Library(const TReal_Comm_Library&) = delete;
  TReal_Comm_Library& operator=(const TReal_Comm_Library&) = delete;

  bool Loaded() const { return loaded_; }
  bool Opened() const { return opened_; }
  QString Error() const { return Comm_DLL_Error(); }
  static const CommApi& Api() { return Comm_Api(); }

 private:
  bool loaded_ = false;
  bool opened_ = false;
};

// Address of simulated drive n as the library takes it (network byte order).
inline uint32_t Sim_Drive_IP(int n) { return htonl(krv_sim::ipv4(127, 0, 0, uint8_t(n))); }

// Serves the event loop until the condition holds (looked at every few
// milliseconds); false when it still does not after the limit (a bound for a
// hung test, not a timing of the test).
inline bool Serve_Events_Until(const std::function<bool()>& condition, int limit_ms = 20000) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer tick;
  QElapsedTimer elapsed;
  elapsed.start();
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (condition() || elapsed.elapsed() > limit_ms) loop.quit();
  });
  tick.start(5);
  loop.exec();
  return condition();
}

// Requests the drive received at its own address (the broadcasts left out).
inline size_t Unicast_Requests(const krv_sim::DriveSim& drive) {
  size_t n = 0;
  for (const krv_sim::Log_Entry& e : drive.received())
    if (!e.broadcast) ++n;
  return n;
}
