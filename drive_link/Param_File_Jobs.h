// Jobs 2 and 3 of the job runner: reading a parameter-value file into the
// load table, and writing the parameter table into a parameter-value file
// (the file format is Param_File).
//
// The front ends (Load_Save_Funkce) set the file name and the groups in the
// job data before the job and read the counters and the load table after it;
// during the job only the worker touches them. The workers read the
// parameter table of the link context while the monitoring thread is held by
// the caller; they make no requests.
#pragma once

#include <QString>
#include <cstdint>

#include "Comm_Progress_Thread.h"
#include "Param_File.h"

struct T_Param_File_Job_Data {
  QString Param_File_Name;
  // The groups to save (Param_File_Common, Param_File_Axis_1, Param_File_Axis_2).
  T_Param_File_Groups Groups;
  // Writable lines saved per group (Saved_Common_Count, ...).
  T_Param_File_Counts Saved;
  // Why the last save could not write the file (empty after a save).
  QString Save_Error;
  // The data lines of the file read, one row each.
  T_Pole_Load_Param Load_Table;
};

// The program's job data.
T_Param_File_Job_Data& Param_File_Job_Data();

// Job errors.
enum : int32_t {
  Param_File_Save_Failed = 1,   // job 3: the file could not be written
  Param_File_Read_Failed = 2,   // job 2: the file could not be read (missing, unreadable, too large, binary)
  Param_File_Alloc_Failed = 3,  // job 2: no room for the load table
};

// Job 3: the file of the chosen groups, saved atomically as UTF-16 with a
// byte-order mark. Progress maximum: the all-parameter array's count x 3 / 10.
// A failure shows text (2, 10 + job error) in an error box.
T_Job Save_Param_File_Job(T_Param_File_Job_Data& data);
// Job 2: the file's data lines into the load table (emptied first); bad lines
// are logged (at most Max_Logged_Error_Lines). The worker sets the
// progress maximum to the data lines / 10.
T_Job Load_Param_File_Job(T_Param_File_Job_Data& data);

// The log line of a bad line: "   - Error on line:  <n>:  <line>   [<code text>]".
void Log_Param_File_Error_Line(const T_Def_Load_Param& row, const QString& line);
// The job method's report of its error: text (2, 10 + job error) in an error box.
void Report_Param_File_Job_Error(int32_t job_error);
