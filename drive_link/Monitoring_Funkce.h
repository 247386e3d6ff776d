// The monitoring thread: while the program is connected online it reads the
// monitor request array from the drive once per monitoring period and stores
// the answers into the parameter and fixed-register tables.
//
// Code that sends requests of its own holds the thread between two of its
// cycles with a pause guard. Pauses are counted per kind (single requests,
// file operations and uploads): the first pause waits until the thread has
// finished the cycle it may be in (at most ten periods), nested pauses of
// either kind return at once, and the thread sends again when every pause
// has been released. A guard releases its pause when it goes out of scope,
// so no path can leave the thread held; starting the thread clears every
// pause (guards from before then release nothing).
//
// A failed monitoring request ends the thread. Every end of the thread runs
// its end handler on the UI thread: after a library error it sets the
// communication-failed latch and reports the error (context 0x90); then it
// arms a 10 ms one-shot timer whose tick ends the connection, provided no
// later connection has begun meanwhile (Connection_Generation).
//
// Each cycle sends a copy of the monitor array taken under its lock, so the
// monitor grids may rebuild the user part at any time without answers going
// into the wrong entries.
#pragma once

#include <cstdint>

enum class TPause_Kind : int { Single = 0, Files = 1 };

// Holds the monitoring thread from construction until Release or destruction.
class TMonitoring_Pause {
 public:
  explicit TMonitoring_Pause(TPause_Kind kind = TPause_Kind::Single);
  ~TMonitoring_Pause();
  TMonitoring_Pause(TMonitoring_Pause&& other) noexcept;
  TMonitoring_Pause& operator=(TMonitoring_Pause&& other) noexcept;
  TMonitoring_Pause(const TMonitoring_Pause&) = delete;
  TMonitoring_Pause& operator=(const TMonitoring_Pause&) = delete;
  void Release();

 private:
  TPause_Kind kind_;
  uint64_t epoch_ = 0;
  bool held_ = false;
};

// Start-up / shut-down of the 10 ms timer (UI thread).
void Create_Monitoring_Objects();
void Free_Monitoring_Objects();

// Online connect: clears every pause and the last error, starts the thread
// for the current connection (UI thread).
void Start_Monitoring_Thread();
// Disconnect: asks the thread to end, waits for it, runs its end handler if
// it has not run yet, and frees it (UI thread; nothing when none exists).
void Stop_Monitoring_Thread();

// A thread exists (running or ended and not yet freed).
bool Monitoring_Thread_Exists();
// Pauses of a kind held now.
int Monitoring_Pause_Count(TPause_Kind kind);
// Library result of the thread's last request, 0 = success.
int32_t Monitoring_Error();
// Cycles the current thread has completed (0 without a thread).
uint64_t Monitoring_Cycle_Count();
// Pauses waiting now for the thread to finish its cycle.
int Monitoring_Pause_Waiters();
// The monitoring period in use: the setting kept within 10..10000 ms.
int Monitoring_Period_ms();
// The delayed disconnect is armed.
bool Monitoring_Failure_Timer_Active();
