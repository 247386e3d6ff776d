// Two jobs of the job runner: the initial read after connecting (job 1) and
// a timed wait (job 20).
#pragma once

#include <cstdint>

#include "Comm_Progress_Thread.h"

// Job 1: the information passes, the links of the fixed registers, the
// summary in the message log, the request arrays, the user part of the
// monitor array (host), defaults, minimums and maximums, the values, and the
// drive information (host). Job errors: 1 an information pass could not
// allocate its items, 2 / 3 a request array could not be allocated, 5 / 6 / 7
// a minimum / maximum / default was refused; communication errors: context 1.
T_Job Init_Params_Job();
void Run_Init_Params_Job(TComm_Progress_Thread& thread);
// The two summary lines of job 1 (UI thread).
void Log_Init_Params_Summary();
// Job 1's report of its own error: log line and error box with text (3, 20 + n).
void Report_Init_Params_Error(int32_t job_error);

// Job 20: waits Cas_ms / 100 steps of 100 ms, at least one.
T_Job Timed_Wait_Job(int Cas_ms);
void Run_Timed_Wait_Job(TComm_Progress_Thread& thread);
