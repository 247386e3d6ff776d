// The job runner: long operations run as jobs on the job thread
// TComm_Progress_Thread while the UI thread shows their progress and keeps
// serving its events. A job is its code, its progress maximum, its worker,
// the report of its own errors and the context of its communication error;
// the progress window (drive_link/ui/Progress_Okno) runs a job modally, and
// Run_Job runs one without a window.
//
// Also here: the report of a library result (Zobrazeni_Chyby_Komunikace) and
// the disconnect that a failure requests, which waits while a job runs.
//
// Threads: the job globals are written by the job method (UI thread) before
// the worker starts and read by it after the worker has ended; during the job
// only the worker writes them. The worker reaches the UI only through
// Step_Progress, Set_Progress_Maximum and Synchronize.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Job codes (4 and 15 to 19 are not used).
enum TJob_Code : int32_t {
  Job_Init_Params = 1,
  Job_Load_Param_File = 2,
  Job_Save_Param_File = 3,
  Job_Load_Osc_Record = 5,
  Job_Save_Osc_Record = 6,
  Job_Export_Osc_CSV = 7,
  Job_Store_Params_Wait = 8,
  Job_Load_Params_Wait = 9,
  Job_Defaults_Wait = 10,
  Job_Firmware_Upload = 11,
  Job_User_Prog_Upload = 12,
  Job_Empty_User_Prog_Upload = 13,
  Job_User_Prog_Flash = 14,
  Job_Timed_Wait = 20,
};

// Contexts of communication error reports: where the failed request came from.
enum TComm_Context : int32_t {
  Context_Init_Params = 0x01,      // job 1
  Context_Store_Params = 0x02,     // job 8
  Context_Load_Params = 0x03,      // job 9
  Context_Firmware = 0x04,         // jobs 11 to 14
  Context_Timed_Wait = 0x05,       // job 20
  Context_Load_From_Storage = 0x10,  // loading from drive storage, writing a parameter-value file
  Context_Save_To_Storage = 0x20,
  Context_Load_Defaults = 0x30,
  Context_Write = 0x80,            // write primitives
  Context_Read = 0x81,             // read primitives
  Context_Items = 0x82,            // item-list primitive
  Context_Mem_Read = 0x83,         // word-memory read primitive
  Context_Refresh = 0x84,          // refresh of all parameters
  Context_Monitoring = 0x90,       // monitoring thread
};

// The job globals.
extern std::atomic<int32_t> Job_Code;
// The job's own error, 0 = none; its meaning belongs to the job.
extern std::atomic<int32_t> Job_Error;
// Library result of the job's failed request, 0 = none.
extern std::atomic<int32_t> Job_Comm_Error;
// A job is shown (from the window's show to its close).
extern std::atomic<bool> Job_Running;

// Where a job's progress is shown (UI thread).
class TProgress_Display {
 public:
  virtual ~TProgress_Display() = default;
  // Maximum := maximum, position 0.
  virtual void Set_Progress_Maximum(int maximum) = 0;
  // Position + 1.
  virtual void Step_Progress() = 0;
};

class TComm_Progress_Thread;

struct T_Job {
  int32_t Code = 0;
  int32_t Progress_Maximum = 0;
  // Job_Error when the job starts (job 20 counts its steps in it).
  int32_t Start_Job_Error = 0;
  // Context of the report of a communication error; 0: the job reports none
  // and leaves the latch alone.
  int32_t Comm_Context = 0;
  // Runs on the job thread.
  std::function<void(TComm_Progress_Thread&)> Worker;
  // Reports Job_Error (UI thread, after the job); empty: Job_Error is not
  // looked at.
  std::function<void(int32_t job_error)> Report_Job_Error;
  // Job_Error is looked at before Job_Comm_Error.
  bool Job_Error_First = false;
};

// The job thread: runs one job's worker. The worker reaches the UI through
// the three calls below, each of which returns when the UI thread has run it.
class TComm_Progress_Thread {
 public:
  TComm_Progress_Thread(const T_Job& job, TProgress_Display* display);
  ~TComm_Progress_Thread();
  TComm_Progress_Thread(const TComm_Progress_Thread&) = delete;
  TComm_Progress_Thread& operator=(const TComm_Progress_Thread&) = delete;

  // The progress maximum that Set_Progress_Maximum applies.
  int32_t Delka_Progress = 0;
  void Set_Progress_Maximum();
  void Step_Progress();
  // Runs fn on the UI thread.
  void Synchronize(const std::function<void()>& fn);

  // UI thread: starts the worker; on_end is posted to the UI thread when it
  // has ended. False (with Failure() set) when no thread could be started.
  bool Start(std::function<void()> on_end);
  void Join();
  // Why the worker ended abnormally (an exception); empty after a normal end.
  // Read after Join.
  const std::string& Failure() const { return failure_; }

 private:
  void Execute();

  T_Job job_;
  TProgress_Display* display_;
  std::function<void()> on_end_;
  std::string failure_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The common form of a job method, in three pieces that the progress window
// calls around its modal run (UI thread):
// the job's globals and the progress maximum;
void Begin_Job(const T_Job& job, TProgress_Display* display);
// runs the worker on a new job thread and waits for its end while serving
// events (the worker's synchronised calls, timers, paints);
void Run_Job_Thread(const T_Job& job, TProgress_Display* display);
// the outcome: an exception ends with a log line, a communication error sets
// the latch and is reported with the job's context, a job error is reported
// by the job; then a disconnect requested meanwhile is carried out. True when
// the job succeeded and the connection it ran on is still there.
bool End_Job(const T_Job& job);

// A whole job without a window (Job_Running set while the worker runs).
// False at once when a job is already running.
bool Run_Job(const T_Job& job, TProgress_Display* display = nullptr);

// Reports a library result: the heading with the context (two hexadecimal
// digits) in red bold and the result's text in the message log, then both in
// an error box. UI thread.
void Zobrazeni_Chyby_Komunikace(int32_t comm_err, int32_t debug_index);
// Text of a library result code: its entry of the text table, or "code N"
// for a code that has none.
QString Comm_Result_Text(int32_t code);

// Ends the connection after a failure (UI thread): at once, or, while a job
// runs, after the job has ended.
void Request_Disconnect_Device();
// A disconnect waits for the end of the running job.
bool Disconnect_Pending();
