/*
 * Builds two jobs for the job runner: the initial read after connecting (job 1) and a timed wait
 * (job 20). Each worker runs on the job thread and leaves its outcome in Job_Error and
 * Job_Comm_Error. Job 1 stops at the first step that sets either of them. It hands the log
 * summary, the monitor rebuild and the drive-information display to the UI thread through
 * Synchronize.
 */
#include "Progress_Jobs.h"

#include <array>
#include <chrono>
#include <thread>

#include "Buff_Funkce.h"
#include "Def_Comm.h"
#include "Funkce_Jazyku.h"
#include "Link_Context.h"
#include "Pom_Funkce.h"

namespace {

// The job's own error or communication error ends the job.
bool Stop_Job(int32_t job_error, int32_t comm_error) {
  // Both globals are overwritten on each call. Because the worker returns at the first true
  // result, they end up holding the failing step's errors, or zeros when every step passed.
  Job_Error = job_error;
  Job_Comm_Error = comm_error;
  return job_error != 0 || comm_error != 0;
}

void Label(const QString& text) { Add_Message_Text(text, Log_Colour::Black); }
void Number(int32_t n) { Add_Message_Text_Style(QString::number(n), Log_Colour::Black, TFont_Style::Bold); }

}  // namespace

// ---- Job 1 ----------------------------------------------------------------------------

void Run_Init_Params_Job(TComm_Progress_Thread& t) {
  T_Link_Host& host = *Link_Context().host;
  int32_t comm = 0;

  t.Step_Progress();
  int32_t error = Read_Param_Info(comm);
  if (Stop_Job(error, comm)) return;
  Link_Fix_Params_To_Params();
  error = Read_Fix_Param_Info(comm);
  if (Stop_Job(error, comm)) return;

  t.Step_Progress();
  t.Synchronize(Log_Init_Params_Summary);

  if (Stop_Job(Create_RW_Buffers(), 0)) return;
  t.Synchronize([&host] { host.Rebuild_Monitor_User_Items(); });

  std::vector<T_RW_Item>& all = All_Param_Items();
  // One pass per kind. Every item's command is set and the whole buffer is sent. The answers are
  // then stored by Store_Param_Limits_From_Buffer, whose nonzero result ends the job as a job
  // error.
  for (const uint8_t command : {Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max}) {
    t.Step_Progress();
    Set_RW_Items_Command(all, command);
    if (Stop_Job(0, Send_Param_RW_Buffer())) return;
    if (Stop_Job(Store_Param_Limits_From_Buffer(), 0)) return;
  }

  t.Step_Progress();
  Set_RW_Items_Command(all, Cmd_Read);
  if (Stop_Job(0, Send_Param_RW_Buffer())) return;
  // Item statuses are not checked here; only a failed send ends this step.
  Store_RW_Items_Results(all.data(), static_cast<int>(all.size()));

  t.Step_Progress();
  if (Stop_Job(0, host.Read_Drive_Info())) return;
  t.Synchronize([&host] { host.Show_Drive_Info(); });

  t.Step_Progress();
}

void Log_Init_Params_Summary() {
  int32_t fix_found = 0, fix_linked = 0;
  Get_Fix_Param_Info_Counters(fix_found, fix_linked);
  Label(QStringLiteral("   - ") + Lang_Text(1, 19) + QStringLiteral(" "));
  // The total comes first, then the found part: 3 found and 5 linked log "8 (N: 3)".
  Number(fix_found + fix_linked);
  Label(QStringLiteral(" (N: "));
  Number(fix_found);
  Label(QStringLiteral(")   (") + Lang_Text(1, 20) + QStringLiteral(" "));
  Add_Message_Text_Style(Link_Context().link->Osc_Registers_Present ? Lang_Text(0, 0) : Lang_Text(0, 1),
                         Log_Colour::Black, TFont_Style::Bold);
  Label(QStringLiteral(")\n"));

  int32_t found = 0;
  std::array<T_Info_Counter, 3> counters{};
  Get_Param_Info_Counters(found, counters);
  Label(QStringLiteral("   - ") + Lang_Text(1, 18) + QStringLiteral(" "));
  Number(found);
  for (int g = 0; g < 3; ++g) {
    const T_Info_Counter& k = counters[g];
    Label(QStringLiteral("   [") + Lang_Text(1, 12 + g) + QStringLiteral(" "));
    // A group's total is its read-write count plus its read-only count; commas separate the groups
    // and the third group ends the line.
    Number(k.RW + k.RO);
    Label(QStringLiteral("   (") + Lang_Text(1, 15) + QStringLiteral(" "));
    Number(k.Monitor);
    Label(QStringLiteral(",   ") + Lang_Text(1, 16) + QStringLiteral(" "));
    Number(k.RW);
    Label(QStringLiteral(",   ") + Lang_Text(1, 17) + QStringLiteral(" "));
    Number(k.RO);
    Label(g < 2 ? QStringLiteral(")],") : QStringLiteral(")]\n"));
  }
}

void Report_Init_Params_Error(int32_t job_error) {
  // Job error n picks text (3, 20 + n), so error 2 shows text (3, 22) both in the log and in the
  // box.
  const QString text = Lang_Text(3, 20 + job_error);
  Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
  Add_Message_Text_Style(text + QStringLiteral("\n"), Log_Colour::Red, TFont_Style::Bold);
  Show_Message_Dialog(text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
}

T_Job Init_Params_Job() {
  T_Job job;
  job.Code = Job_Init_Params;
  // Eight matches the eight Step_Progress calls of Run_Init_Params_Job: one before and one after
  // the information passes, three limit passes, the values, the drive information and the final
  // step.
  job.Progress_Maximum = 8;
  job.Comm_Context = Context_Init_Params;
  job.Worker = Run_Init_Params_Job;
  job.Report_Job_Error = Report_Init_Params_Error;
  job.Job_Error_First = true;
  return job;
}

// ---- Job 20 ---------------------------------------------------------------------------

void Run_Timed_Wait_Job(TComm_Progress_Thread& t) {
  // Job_Error serves as the count of steps left, one per 100 ms sleep. The do-while always takes
  // at least one step, so a count of 0 still sleeps 100 ms.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    --Job_Error;
    t.Step_Progress();
  } while (Job_Error > 0);
}

T_Job Timed_Wait_Job(int Cas_ms) {
  T_Job job;
  job.Code = Job_Timed_Wait;
  // Integer division drops the remainder: 250 ms gives 2 steps and 200 ms of waiting, and anything
  // under 100 ms gives 0.
  job.Progress_Maximum = Cas_ms / 100;
  job.Start_Job_Error = Cas_ms / 100;
  job.Comm_Context = Context_Timed_Wait;
  job.Worker = Run_Timed_Wait_Job;
  return job;
}
