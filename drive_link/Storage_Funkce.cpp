/*
 * Runs the drive's storage commands (saving and loading parameters on flash or card, loading
 * defaults) and its restart, each through single requests to the fixed command, status and control
 * registers. A front end pauses monitoring and sends the command on the calling thread. When the
 * command is accepted, it runs a job whose worker polls the status word until its code field
 * matches the command, sends the end command and turns the result field into job error 0 to 6. The
 * polling goes through TStorage_Poll_Io, so Storage_Wait and Defaults_Wait can run with any read,
 * send, sleep and progress functions. Once Comm_Error_Latch is set, every request fails without
 * sending.
 */
#include "Storage_Funkce.h"

#include <chrono>
#include <thread>

#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "KRV_Drive_Commands.h"
#include "Link_Context.h"
#include "Monitoring_Funkce.h"
#include "Pom_Funkce.h"

namespace {

// There is one job step per poll, so this is also the progress maximum of Store_Params_Job and
// Load_Params_Job.
constexpr int Poll_Count = Job_TimeOut / Poll_Interval;

// One item to a fixed register, sent unless offline, its answer stored.
// False at once while the latch is set; comm_error is the library's result.
bool Fix_Register_Request(int fix_index, uint8_t command, int32_t value, uint32_t timeout_ms, int32_t& comm_error,
                          int32_t* answer = nullptr) {
  // Cleared first, so a latched or offline call reports no library error.
  comm_error = 0;
  const T_Link_Context& c = Link_Context();
  if (c.link->Comm_Error_Latch) return false;
  T_RW_Item item = Fix_Item(fix_index, command, value);
  // When offline, nothing is sent and the item is stored as Fix_Item built it, so the result rests
  // on that item's own status.
  if (!c.link->Comm_Offline) {
    int32_t item_error = 0;
    comm_error = Comm_Api().Send_Buffer(&item, 1, c.link->Device_IP, &item_error, timeout_ms);
    if (comm_error != 0) return false;
  }
  Store_RW_Items_Results(&item, 1);
  if (answer) *answer = item.Value;
  return item.Status == 0;
}

uint32_t Comm_Timeout() { return static_cast<uint32_t>(Link_Context().settings->Comm_TimeOut_Used()); }

// What a wait does on the job thread.
TStorage_Poll_Io Job_Io(TComm_Progress_Thread& thread) {
  TStorage_Poll_Io io;
  io.Read_Status = [](uint32_t& status, int32_t& e) { return Read_Storage_Status(status, e); };
  io.Send_Command = [](int32_t code, int32_t& e) { return Send_Storage_Command(code, e); };
  io.Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  // Step_Progress holds a reference to thread, so the returned io is valid only while the worker
  // runs.
  io.Step_Progress = [&thread] { thread.Step_Progress(); };
  return io;
}

void Set_Job_Result(const TStorage_Wait_Result& r) {
  Job_Error = r.Job_Error;
  Job_Comm_Error = r.Comm_Error;
}

T_Job Storage_Job(int32_t code, uint32_t mask, bool pause_before_end, int32_t context) {
  T_Job job;
  job.Code = code;
  job.Progress_Maximum = Poll_Count;
  job.Comm_Context = context;
  job.Worker = [mask, pause_before_end](TComm_Progress_Thread& thread) {
    Set_Job_Result(Storage_Wait(mask, pause_before_end, Job_Io(thread)));
  };
  job.Report_Job_Error = Report_Storage_Error;
  return job;
}

// The command of a front end; false when the job must not run. A library
// error is reported here, a refusal only logged.
bool Start_Storage_Command(int32_t code, int32_t context) {
  int32_t comm_error = 0;
  if (Send_Storage_Command(code, comm_error)) return true;
  // A refusal leaves comm_error at 0. A latched link also returns false with comm_error 0, and the
  // latch check below keeps that case out of the log.
  if (comm_error != 0) {
    // Latching first makes every later request fail without sending.
    Link_Context().link->Comm_Error_Latch = true;
    Request_Disconnect_Device();
    Zobrazeni_Chyby_Komunikace(comm_error, context);
  } else if (!Link_Context().link->Comm_Error_Latch) {
    Add_Message_Text(QStringLiteral("   - Storage command %1 refused by the drive.\n").arg(code), Log_Colour::Maroon);
  }
  return false;
}

}  // namespace

// ---- The status word ---------------------------------------------------------------

uint32_t Storage_Finish_Mask(int32_t code) {
  return (static_cast<uint32_t>(code) << krv_drive::Status_Code_Shift) & krv_drive::Status_Code_Mask;
}

bool Storage_Finished(uint32_t status, uint32_t mask) { return (status & krv_drive::Status_Code_Mask) == mask; }

int32_t Storage_Result_Error(uint32_t status) {
  // Firmware bits are masked out and the upper 16 bits are read as the result. An unknown result
  // gives 6, while job error 1 is left for a wait that ran out of time.
  switch ((status & ~krv_drive::Status_Firmware_Bits) >> 16) {
    case krv_drive::Storage_OK: return 0;
    case krv_drive::Storage_File_Error: return 2;
    case krv_drive::Storage_Read_Write_Error: return 3;
    case krv_drive::Storage_Incompatible_File: return 4;
    case krv_drive::Storage_Checksum_Error: return 5;
    default: return 6;
  }
}

// ---- Primitives --------------------------------------------------------------------

bool Send_Storage_Command(int32_t code, int32_t& comm_error) {
  return Fix_Register_Request(Fix_Index::Command_Word, Cmd_Write, code, Comm_Timeout(), comm_error);
}

bool Read_Storage_Status(uint32_t& status, int32_t& comm_error) {
  // The answer itself: it is what the table now holds for a register the
  // drive has, and also counts when the information pass did not see it.
  int32_t value = 0;
  // The poll uses Poll_Interval as its time-out rather than the communication time-out.
  const bool ok = Fix_Register_Request(Fix_Index::Status_Word, Cmd_Read, 0, Poll_Interval, comm_error, &value);
  // On failure, the status is the value the table holds for the status word.
  status = ok ? static_cast<uint32_t>(value)
              : static_cast<uint32_t>(Link_Context().fix->Get_Fix_Param_Value(Fix_Index::Status_Word));
  return ok;
}

// ---- Waits -------------------------------------------------------------------------

TStorage_Wait_Result Storage_Wait(uint32_t mask, bool pause_before_end, const TStorage_Poll_Io& io) {
  TStorage_Wait_Result r;
  // Stays 1 when every poll passes without a finished status.
  r.Job_Error = 1;
  bool end_sent = false;
  bool last_read_good = false;
  for (int poll = 0; poll < Poll_Count; ++poll) {
    last_read_good = false;
    uint32_t status = 0;
    if (io.Read_Status(status, r.Comm_Error)) {
      last_read_good = true;
      // The end command goes out only once, on the first good read and before the finish check,
      // with a pause first when pause_before_end is set.
      if (!end_sent) {
        end_sent = true;
        if (pause_before_end) io.Sleep(Poll_Interval);
        if (!io.Send_Command(krv_drive::Cmd_Storage_End, r.Comm_Error)) return r;
      }
      if (Storage_Finished(status, mask)) {
        r.Job_Error = Storage_Result_Error(status);
        return r;
      }
      io.Sleep(Poll_Interval);
    }
    // Also reached after a failed read, which neither sleeps nor ends the wait.
    io.Step_Progress();
  }
  // When the final read failed, the comm error becomes 3 whatever the read reported; after a good
  // final read, the time-out leaves only job error 1.
  if (!last_read_good) r.Comm_Error = 3;
  return r;
}

TStorage_Wait_Result Defaults_Wait(const TStorage_Poll_Io& io) {
  TStorage_Wait_Result r;
  r.Job_Error = 1;
  const uint32_t mask = Storage_Finish_Mask(krv_drive::Cmd_Load_Defaults);
  for (int poll = 0; poll < Poll_Count; ++poll) {
    uint32_t status = 0;
    // Unlike Storage_Wait, any failed read ends this wait, and the end command is sent only after
    // the finished status was seen.
    if (!io.Read_Status(status, r.Comm_Error)) return r;
    if (Storage_Finished(status, mask)) {
      if (!io.Send_Command(krv_drive::Cmd_Storage_End, r.Comm_Error)) return r;
      r.Job_Error = Storage_Result_Error(status);
      return r;
    }
    io.Sleep(Poll_Interval);
    io.Step_Progress();
  }
  return r;
}

// ---- Jobs --------------------------------------------------------------------------

T_Job Store_Params_Job(bool sd_card) {
  const int32_t code = sd_card ? krv_drive::Cmd_Save_To_Card : krv_drive::Cmd_Save_To_Flash;
  // Saves pause one interval before the end command; loads do not.
  return Storage_Job(Job_Store_Params_Wait, Storage_Finish_Mask(code), true, Context_Store_Params);
}

T_Job Load_Params_Job(bool sd_card) {
  const int32_t code = sd_card ? krv_drive::Cmd_Load_From_Card : krv_drive::Cmd_Load_From_Flash;
  return Storage_Job(Job_Load_Params_Wait, Storage_Finish_Mask(code), false, Context_Load_Params);
}

T_Job Defaults_Job() {
  T_Job job;
  job.Code = Job_Defaults_Wait;
  job.Progress_Maximum = 10;
  job.Comm_Context = Context_Load_Defaults;
  job.Worker = [](TComm_Progress_Thread& thread) { Set_Job_Result(Defaults_Wait(Job_Io(thread))); };
  job.Report_Job_Error = Report_Storage_Error;
  return job;
}

void Report_Storage_Error(int32_t job_error) {
  // Out-of-range errors show text 6, so job error 0 or 9 picks text (2, 76).
  if (job_error < 1 || job_error > 6) job_error = 6;
  Show_Message_Dialog(Lang_Text(2, 70) + QStringLiteral("\n\n   - ") + Lang_Text(2, 70 + job_error), TMsg_Kind::Error,
                      Btn_OK, TMsg_Result::OK);
}

// ---- Front ends --------------------------------------------------------------------

void Save_Params_To_Storage(bool sd_card, const TJob_Runner& run_job) {
  // The pause object lives until return, so it covers the command, the job and, for loads, the
  // refresh.
  TMonitoring_Pause pause;
  const int32_t code = sd_card ? krv_drive::Cmd_Save_To_Card : krv_drive::Cmd_Save_To_Flash;
  if (!Start_Storage_Command(code, Context_Save_To_Storage)) return;
  run_job(Store_Params_Job(sd_card));
}

void Load_Params_From_Storage(bool sd_card, const TJob_Runner& run_job) {
  TMonitoring_Pause pause;
  const int32_t code = sd_card ? krv_drive::Cmd_Load_From_Card : krv_drive::Cmd_Load_From_Flash;
  if (!Start_Storage_Command(code, Context_Load_From_Storage)) return;
  run_job(Load_Params_Job(sd_card));
  // The values changed whatever the job reported (an error may have left
  // some loaded); after a communication error the latch makes this return.
  Refresh_All_Params();
}

void Load_Default_Params(const TJob_Runner& run_job) {
  TMonitoring_Pause pause;
  if (!Start_Storage_Command(krv_drive::Cmd_Load_Defaults, Context_Load_Defaults)) return;
  run_job(Defaults_Job());
  Refresh_All_Params();
}

void Restart_Device() {
  {
    TMonitoring_Pause pause;
    int32_t comm_error = 0;
    // The drive may restart before it answers: nothing is reported.
    Fix_Register_Request(Fix_Index::Control_Word, Cmd_Write, krv_drive::Control_Restart, Comm_Timeout(), comm_error);
  }
  Request_Disconnect_Device();
}

void Menu_Load_Default_Params(const TJob_Runner& run_job) {
  // Only the answer No returns early; the dialog's default is No.
  if (Show_Message_Dialog(Lang_Text(2, 33), TMsg_Kind::Warning, Btn_Yes | Btn_No, TMsg_Result::No) == TMsg_Result::No)
    return;
  Load_Default_Params(run_job);
}

void Menu_Restart_Device() {
  if (Show_Message_Dialog(Lang_Text(2, 34), TMsg_Kind::Warning, Btn_Yes | Btn_No, TMsg_Result::No) == TMsg_Result::No)
    return;
  Restart_Device();
}
