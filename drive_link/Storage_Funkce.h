// Storage commands of the connected drive: saving its parameters to flash or
// SD card, loading them back, loading the factory defaults, and the restart.
//
// A command code goes to the command word (fixed register Command_Word,
// (17,7)); a job of the progress window (8 save, 9 load, 10 defaults) then
// polls the status word (Status_Word, (19,31)) every Poll_Interval until bits
// 8-11 hold the command's code, writes command 0 once after the first good
// read, and turns the upper 16 bits into its result. After a load the program
// reads every parameter again. The monitoring thread is held from before the
// command until the front end ends.
//
// Threads: the front ends, the job methods and Restart_Device run on the UI
// thread; Send_Storage_Command on the UI thread or the job thread,
// Read_Storage_Status on the job thread. Each builds its own request item.
#pragma once

#include <cstdint>
#include <functional>

#include "Comm_Progress_Thread.h"

// ---- The status word ---------------------------------------------------------------

// The finishing code of a storage command in the status word: code << 8.
uint32_t Storage_Finish_Mask(int32_t code);
// The command with this mask has finished: bits 8-11 of the status word hold
// exactly its code (the finish of another command does not count).
bool Storage_Finished(uint32_t status, uint32_t mask);
// The job error of a finished status word, from its upper 16 bits (the
// firmware bits 24 and 25 left out): 0 success, 2 file access, 3 read/write,
// 4 incompatible file, 5 checksum, 6 any other.
int32_t Storage_Result_Error(uint32_t status);

// ---- Primitives --------------------------------------------------------------------

// Writes the code to the command word. False at once while the latch is set
// (comm_error 0); otherwise comm_error is the library's result (0 offline,
// where nothing is sent) and the result is true when the drive took the
// write. Nothing is reported here: the caller decides.
bool Send_Storage_Command(int32_t code, int32_t& comm_error);
// Reads the status word, waiting at most Poll_Interval per send. True when
// the drive answered it with status 0; offline the stored value, preset 0.
bool Read_Storage_Status(uint32_t& status, int32_t& comm_error);

// ---- The waits of jobs 8, 9 and 10 -------------------------------------------------

// What the waits do to the drive and the progress window; the jobs use the
// primitives above, a real sleep and the job thread's progress step.
struct TStorage_Poll_Io {
  std::function<bool(uint32_t& status, int32_t& comm_error)> Read_Status;
  std::function<bool(int32_t code, int32_t& comm_error)> Send_Command;
  std::function<void(int ms)> Sleep;
  std::function<void()> Step_Progress;
};

struct TStorage_Wait_Result {
  int32_t Job_Error = 0;   // 0 done; 1 no finish seen (time-out); 2..6 the drive's result
  int32_t Comm_Error = 0;  // library result of the failure that ended the wait
};

// Jobs 8 and 9: up to Job_TimeOut / Poll_Interval polls. A failed read is
// repeated at once; after the first good read command 0 is written once
// (pause_before_end: one Poll_Interval earlier, as the save does), and a
// failing command 0 ends the wait. When the last poll's read failed, the
// communication error is 3 (time-out).
TStorage_Wait_Result Storage_Wait(uint32_t mask, bool pause_before_end, const TStorage_Poll_Io& io);
// Job 10: the same polls for the defaults' mask; a failed read ends the
// wait; command 0 is written once the finish is seen.
TStorage_Wait_Result Defaults_Wait(const TStorage_Poll_Io& io);

// ---- Jobs --------------------------------------------------------------------------

// Job 8 (save, context 2), job 9 (load, context 3) and job 10 (defaults,
// context 0x30): progress maximum 150, 150 and 10. A job error shows "Error
// device memory:" with the text of the error.
T_Job Store_Params_Job(bool sd_card);
T_Job Load_Params_Job(bool sd_card);
T_Job Defaults_Job();
void Report_Storage_Error(int32_t job_error);

// Runs a job (the progress window's Run_Job, or the windowless Run_Job).
using TJob_Runner = std::function<bool(const T_Job&)>;

// ---- Front ends (UI thread) ----------------------------------------------------------

// Command, job, and after a load or the defaults the refresh of every
// parameter. A library error on the command sets the latch, ends the
// connection and is reported with context 0x20 (save), 0x10 (load) or 0x30
// (defaults); a refused command is only logged.
void Save_Params_To_Storage(bool sd_card, const TJob_Runner& run_job);
void Load_Params_From_Storage(bool sd_card, const TJob_Runner& run_job);
void Load_Default_Params(const TJob_Runner& run_job);
// 128 to the control word of axis 1, then the connection ends (also when the
// drive did not answer the write, which is not reported: it is restarting).
void Restart_Device();

// The menu items with their questions (warning, Yes / No, No the default).
void Menu_Load_Default_Params(const TJob_Runner& run_job);
void Menu_Restart_Device();
