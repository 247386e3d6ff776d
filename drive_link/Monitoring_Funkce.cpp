/*
 * A background thread reads the monitor request array from the drive once per period and stores
 * the answers into the tables. Pause guards on other threads stop it between cycles, and one
 * mutex-protected state object coordinates them: the pause counts, the completed-cycle counter and
 * the stop and wake flags. Whenever the thread ends, its end handler runs once on the UI thread.
 * That handler may latch and report the library error, then arms a 10 ms one-shot timer that
 * disconnects only if the same connection is still current. Start, stop and the timer run on the
 * UI thread.
 */
#include "Monitoring_Funkce.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Buff_Funkce.h"
#include "Comm_Progress_Thread.h"
#include "Def_Comm.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Context.h"
#include "Sync_Calls.h"

namespace {

// The hand-shake between the thread and those who pause it.
struct TMonitoring_State {
  std::mutex lock;
  std::condition_variable wake;  // the thread waits on it for one period
  std::condition_variable done;  // pausers wait on it for the end of a cycle
  // Indexed by TPause_Kind; the thread skips its request while the sum of both is above zero.
  int pauses[2] = {0, 0};
  uint64_t epoch = 0;            // raised by every start: older guards release nothing
  bool running = false;          // a thread runs its loop
  // Set by a new pause to cut the thread's period wait short; cleared after every wait.
  bool wake_flag = false;
  bool stop = false;
  uint64_t cycles = 0;           // cycles completed by the current thread
  int waiters = 0;               // pauses waiting for the end of a cycle
};

TMonitoring_State& State() {
  static TMonitoring_State s;
  return s;
}

std::atomic<int32_t> g_error{0};

// What the end handler needs of an ended thread.
struct TEnd_State {
  // Both the posted call and the direct call in Stop or failed Start may arrive, and the exchange
  // lets only the first act.
  std::atomic<bool> handled{false};
  std::atomic<int32_t> error{0};
  // Compared with the connection generation at timer time, so an old thread cannot end a newer
  // connection.
  uint32_t generation = 0;  // the connection the thread served
};

class TMonitoring_Thread {
 public:
  explicit TMonitoring_Thread(uint32_t generation) : end(std::make_shared<TEnd_State>()) {
    end->generation = generation;
  }
  ~TMonitoring_Thread() { Join(); }
  // The lambda captures this, so the object must outlive the thread, which is why the destructor
  // joins.
  void Start() { thread_ = std::thread([this] { Execute(); }); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::shared_ptr<TEnd_State> end;

 private:
  void Execute();
  std::thread thread_;
};

void Monitoring_Thread_Terminated(const std::shared_ptr<TEnd_State>& end);

void TMonitoring_Thread::Execute() {
  TMonitoring_State& s = State();
  const T_Link_Context& c = Link_Context();
  for (;;) {
    bool held = false;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.stop) break;
      held = s.pauses[0] + s.pauses[1] > 0;
    }
    // A latched communication failure ends the loop before another request is sent.
    if (c.link->Comm_Error_Latch) break;
    if (!held) {
      // A copy taken under the monitor array's lock, so the grids can rebuild the array while this
      // cycle is in flight.
      std::vector<T_RW_Item> items = Copy_Monitor_Items();
      if (!items.empty()) {
        int32_t item_error = 0;
        const int32_t r = Comm_Api().Send_Buffer(items.data(), static_cast<uint32_t>(items.size()), c.link->Device_IP,
                                                 &item_error, static_cast<uint32_t>(c.settings->Comm_TimeOut_Used()));
        // A nonzero library result ends the thread; it is kept globally for Monitoring_Error and
        // in the end state for the handler.
        if (r != 0) {
          g_error = r;
          end->error = r;
          break;
        }
        Store_RW_Items_Results(items.data(), static_cast<int>(items.size()));
      }
    }
    {
      std::lock_guard<std::mutex> guard(s.lock);
      // Counted even when held or when the list is empty, so a waiting pauser sees progress on
      // every pass.
      ++s.cycles;
    }
    s.done.notify_all();
    std::unique_lock<std::mutex> guard(s.lock);
    // The wait returns after one period, or early when a pause sets wake_flag or Stop sets stop.
    s.wake.wait_for(guard, std::chrono::milliseconds(c.settings->Monitoring_Periode_Used()),
                    [&s] { return s.wake_flag || s.stop; });
    s.wake_flag = false;
  }
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Cleared before the notify, so pausers still waiting stop waiting instead of timing out.
    s.running = false;
  }
  s.done.notify_all();
  std::shared_ptr<TEnd_State> e = end;
  // The shared end state is copied into the posted call, so it outlives g_thread being freed.
  Post_To_UI_Thread([e] { Monitoring_Thread_Terminated(e); });
}

std::unique_ptr<TMonitoring_Thread> g_thread;  // UI thread only

// The delayed disconnect (UI thread).
QPointer<QTimer> g_failure_timer;
uint32_t g_failure_generation = 0;

void Monitoring_Failure_Timer() {
  g_failure_timer->stop();
  // An unchanged generation means no newer connection began after the thread ended.
  if (g_failure_generation == Link_Context().link->Connection_Generation) Request_Disconnect_Device();
}

QTimer* Failure_Timer() {
  if (!g_failure_timer) {
    g_failure_timer = new QTimer(QCoreApplication::instance());
    g_failure_timer->setSingleShot(true);
    g_failure_timer->setInterval(10);
    QObject::connect(g_failure_timer.data(), &QTimer::timeout, [] { Monitoring_Failure_Timer(); });
  }
  return g_failure_timer;
}

void Monitoring_Thread_Terminated(const std::shared_ptr<TEnd_State>& end) {
  // A second call for the same thread returns here.
  if (end->handled.exchange(true)) return;
  const int32_t error = end->error;
  if (error != 0) {
    Link_Context().link->Comm_Error_Latch = true;
    Zobrazeni_Chyby_Komunikace(error, Context_Monitoring);
  }
  g_failure_generation = end->generation;
  Failure_Timer()->start();
}

}  // namespace

// ---- Pause ------------------------------------------------------------------------

TMonitoring_Pause::TMonitoring_Pause(TPause_Kind kind) : kind_(kind) {
  TMonitoring_State& s = State();
  const int period = Monitoring_Period_ms();
  const bool offline = Link_Context().link->Comm_Offline;
  std::unique_lock<std::mutex> guard(s.lock);
  // Only the first pause waits; a nested pause of either kind returns at once.
  const bool already_held = s.pauses[0] + s.pauses[1] > 0;
  ++s.pauses[static_cast<int>(kind_)];
  // The epoch lets Release tell whether a later Start has already cleared this count.
  epoch_ = s.epoch;
  held_ = true;
  if (already_held || !s.running || offline) return;
  // Wait for the end of the cycle the thread may be in: from then on it sees
  // the pause and sends nothing.
  const uint64_t seen = s.cycles;
  // Wakes a waiting thread so it runs one pass at once; that pass sees the pause, skips the send,
  // and raises cycles.
  s.wake_flag = true;
  s.wake.notify_all();
  ++s.waiters;
  // Returns after the next completed cycle, after the thread ends, or after ten periods; for
  // example, with a 100 ms period it waits at most 1000 ms.
  s.done.wait_for(guard, std::chrono::milliseconds(10 * period), [&] { return s.cycles > seen || !s.running; });
  --s.waiters;
}

TMonitoring_Pause::~TMonitoring_Pause() { Release(); }

TMonitoring_Pause::TMonitoring_Pause(TMonitoring_Pause&& other) noexcept
    : kind_(other.kind_), epoch_(other.epoch_), held_(other.held_) {
  // The moved-from guard releases nothing, so the pause is counted down exactly once.
  other.held_ = false;
}

TMonitoring_Pause& TMonitoring_Pause::operator=(TMonitoring_Pause&& other) noexcept {
  if (this != &other) {
    Release();
    kind_ = other.kind_;
    epoch_ = other.epoch_;
    held_ = other.held_;
    other.held_ = false;
  }
  return *this;
}

void TMonitoring_Pause::Release() {
  if (!held_) return;
  // Cleared first, so calling Release again, or destroying the guard after Release, does nothing.
  held_ = false;
  TMonitoring_State& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  int& count = s.pauses[static_cast<int>(kind_)];
  // A guard from before the last Start leaves the new counts untouched.
  if (epoch_ == s.epoch && count > 0) --count;
}

// ---- Thread -----------------------------------------------------------------------

void Create_Monitoring_Objects() {
  Init_Sync_Calls();
  Failure_Timer()->stop();
}

void Free_Monitoring_Objects() {
  if (g_failure_timer) {
    g_failure_timer->stop();
    delete g_failure_timer.data();
  }
}

void Start_Monitoring_Thread() {
  Init_Sync_Calls();
  Failure_Timer();
  // A thread still present is stopped and its end handler run before the new one starts.
  if (g_thread) Stop_Monitoring_Thread();
  TMonitoring_State& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.pauses[0] = 0;
    s.pauses[1] = 0;
    // Raising the epoch disowns every guard taken before this point.
    ++s.epoch;
    s.running = true;
    s.wake_flag = false;
    s.stop = false;
    s.cycles = 0;
  }
  g_error = 0;
  g_thread = std::make_unique<TMonitoring_Thread>(Link_Context().link->Connection_Generation);
  try {
    g_thread->Start();
  } catch (const std::system_error&) {
    {
      std::lock_guard<std::mutex> guard(s.lock);
      s.running = false;
    }
    // No thread: its end handler ends the connection.
    std::shared_ptr<TEnd_State> end = g_thread->end;
    g_thread.reset();
    Monitoring_Thread_Terminated(end);
  }
}

void Stop_Monitoring_Thread() {
  if (!g_thread) return;
  TMonitoring_State& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.stop = true;
  }
  s.wake.notify_all();
  // The thread never waits for the UI thread, so a plain join cannot block it.
  g_thread->Join();
  std::shared_ptr<TEnd_State> end = g_thread->end;
  g_thread.reset();
  // The handler is run here directly; the call the thread posted finds handled set and does
  // nothing.
  Monitoring_Thread_Terminated(end);
}

bool Monitoring_Thread_Exists() { return g_thread != nullptr; }

int Monitoring_Pause_Count(TPause_Kind kind) {
  TMonitoring_State& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.pauses[static_cast<int>(kind)];
}

int32_t Monitoring_Error() { return g_error; }

uint64_t Monitoring_Cycle_Count() {
  TMonitoring_State& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.cycles;
}

int Monitoring_Pause_Waiters() {
  TMonitoring_State& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.waiters;
}

int Monitoring_Period_ms() { return Link_Context().settings->Monitoring_Periode_Used(); }

bool Monitoring_Failure_Timer_Active() { return g_failure_timer && g_failure_timer->isActive(); }
