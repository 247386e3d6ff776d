/*
 * Builds the user-program stream, sends it to the drive's PLC memory and saves it to flash, as
 * jobs run on the job thread. The UI-thread front ends log the start, hold monitoring and hand a
 * job to the runner. Each upload job's worker loads the program, either from a file or from the
 * built-in empty bytes. Run_User_Prog_Upload then writes the 0 commands, the blocks from
 * User_Prog_Blocks and the closing commands. Any failing step stores its code in the shared
 * Job_Error through Fail and stops the worker, and every pause of a worker goes through the sleep
 * function passed to the job builders.
 */
#include "User_Prog_Upload.h"

#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <thread>

#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Firmware_Update.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Context.h"
#include "MemTextFile.h"
#include "Monitoring_Funkce.h"
#include "Pom_Funkce.h"
#include "User_Prog_Empty.h"

namespace {

constexpr int Command_Gap_ms = 20;
constexpr int Flash_Poll_ms = 50;

// Set only by Write_User_Program_File once the file is found; Write_Empty_User_Program logs this
// remembered name as the file.
QString g_upload_file_name;

void Black(const QString& text) { Add_Message_Text(text, Log_Colour::Black); }

// Writes v in host byte order at byte offset at, so b must already hold at least at + 4 bytes.
void Put32(QByteArray& b, int at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Adds up the 32-bit words that fit wholly in n bytes, wrapping modulo 2^32; for n = 10 it adds
// the words at 0 and 4 and skips the last 2 bytes.
uint32_t Whole_Words_Sum(const char* p, qsizetype n) {
  uint32_t sum = 0;
  for (qsizetype at = 0; at + 4 <= n; at += 4) {
    uint32_t w = 0;
    std::memcpy(&w, p + at, 4);
    sum += w;
  }
  return sum;
}

// The job's own error ends it.
bool Fail(int32_t job_error) {
  // Returning false lets a caller set the error and leave in one step with return Fail(code).
  Job_Error = job_error;
  return false;
}

// The closing sequence of an upload: 2, 3, 1 with their gaps.
bool Closing_Commands(const TJob_Sleep& sleep) {
  sleep(Command_Gap_ms);
  for (const int32_t command : {2, 3, 1}) {
    // A rejected command stops the sequence at once, so the commands after it are never written.
    if (!Write_User_Prog_Command(command)) return Fail(1);
    sleep(Command_Gap_ms);
  }
  return true;
}

// The upload log block's title and file line.
void Log_Upload_Start(const QString& title, const QString& file) {
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Black(title + QStringLiteral(" >>>>> \n"));
  Black(QStringLiteral("   - ") + Lang_Text(0, 10) + QStringLiteral("  "));
  Add_Message_Text(file + QLatin1Char('\n'), Log_Colour::Blue);
}

// The pause object lives until this function returns, so monitoring stays held for files for the
// whole job; the green completion text is logged only when the runner reports success.
void Run_Upload_Job(const TUser_Prog_Job_Runner& run_job, const T_Job& job) {
  TMonitoring_Pause pause(TPause_Kind::Files);
  if (!run_job(job)) return;
  Black(QStringLiteral(">>>>> "));
  Add_Message_Text_Style(Lang_Text(5, 173), Log_Colour::Green, TFont_Style::Bold);
  Black(QStringLiteral(" <<<<<\n"));
}

// The fields jobs 12 and 13 share; each caller adds only its Worker. Errors are reported with text
// (5, 172) and true, while the flash job uses (5, 175) and false.
T_Job Upload_Job_Frame(int32_t code) {
  T_Job job;
  job.Code = code;
  job.Progress_Maximum = 100;
  job.Comm_Context = Context_Firmware;
  job.Report_Job_Error = [](int32_t job_error) { Report_Upload_Error(Lang_Text(5, 172), job_error, true); };
  return job;
}

}  // namespace

// ---- The stream ------------------------------------------------------------------------

QByteArray User_Prog_Header(uint32_t size, int64_t time_stamp) {
  // Zero-filled to User_Prog_Header_Size, so every byte after the magic, the size and the stamp
  // stays zero.
  QByteArray h(User_Prog_Header_Size, '\0');
  std::memcpy(h.data(), "KR02", 4);
  Put32(h, 4, size);
  std::memcpy(h.data() + 8, &time_stamp, 8);
  return h;
}

// Every block except the last is a whole number of words, so this equals the running sum
// User_Prog_Blocks appends.
uint32_t User_Prog_Checksum(const QByteArray& header_and_program) {
  return Whole_Words_Sum(header_and_program.constData(), header_and_program.size());
}

// Example with a 2000-byte program: block 0 at address 0 holds the header and bytes 0..975, 1024
// bytes in all. Block 1 at address 1024 holds bytes 976..1999 plus the 4-byte checksum, 1028
// bytes. An empty program still yields one block: the header and the checksum.
std::vector<TUser_Prog_Block> User_Prog_Blocks(const QByteArray& program, int64_t time_stamp) {
  std::vector<TUser_Prog_Block> blocks;
  uint32_t sent = 0;
  uint32_t sum = 0;
  qsizetype position = 0;
  do {
    TUser_Prog_Block b;
    b.Address = sent;
    if (blocks.empty()) {
      b.Bytes = User_Prog_Header(static_cast<uint32_t>(program.size()), time_stamp) +
                program.mid(0, User_Prog_First_Block_Program);
    } else {
      b.Bytes = program.mid(position, User_Prog_Block_Program);
    }
    // Counts program bytes only, because the first block's header is subtracted: a 100-byte
    // program moves position from 0 to 100, not 148.
    position += b.Bytes.size() - (blocks.empty() ? User_Prog_Header_Size : 0);
    // Summed before the checksum is appended, so the checksum never counts itself.
    sum += Whole_Words_Sum(b.Bytes.constData(), b.Bytes.size());
    if (position >= program.size()) {
      b.Bytes.append(4, '\0');
      Put32(b.Bytes, static_cast<int>(b.Bytes.size() - 4), sum);
    }
    sent += static_cast<uint32_t>(b.Bytes.size());
    blocks.push_back(std::move(b));
  } while (position < program.size());
  return blocks;
}

int64_t User_Prog_Time_Stamp(const QDateTime& t) {
  const QDateTime local = t.toLocalTime();
  // The wall-clock fields as they are, counted without any time zone.
  const QDateTime wall(local.date(), local.time(), Qt::UTC);
  // Example: a local time of 31 December 1899 00:00 gives 86400000. Counting the wall clock as UTC
  // keeps daylight-saving shifts out of the stamp.
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  return epoch.msecsTo(wall);
}

// ---- Workers ----------------------------------------------------------------------------

void Job_Sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Run_User_Prog_Upload(TComm_Progress_Thread& thread, const QByteArray& program, int64_t time_stamp,
                          const TJob_Sleep& sleep) {
  // Progress length in whole KiB of program, so a 2000-byte program gives 1.
  thread.Delka_Progress = static_cast<int32_t>(program.size() / 1024);
  thread.Set_Progress_Maximum();
  thread.Step_Progress();
  // Two 0 commands, each followed by the gap; the first failure ends the job with error 1 before
  // any block is sent.
  for (int k = 0; k < 2; ++k) {
    if (!Write_User_Prog_Command(0)) {
      Fail(1);
      return;
    }
    sleep(Command_Gap_ms);
  }
  const T_Link_Context& c = Link_Context();
  // Offline, Job_Error is left untouched, so the job ends as a success after only the two 0
  // commands.
  if (c.link->Comm_Offline) return;  // nothing is sent offline
  const uint32_t timeout = static_cast<uint32_t>(c.settings->Comm_TimeOut_Used());
  for (TUser_Prog_Block& b : User_Prog_Blocks(program, time_stamp)) {
    int32_t done = 0;
    const int32_t r = Comm_Api().Send_PLC_Mem(Cmd_PLC_Write, b.Address, reinterpret_cast<uint8_t*>(b.Bytes.data()),
                                              static_cast<uint32_t>(b.Bytes.size()), &done, c.link->Device_IP,
                                              timeout);
    // A block counts only when the call returns 0 and reports every byte written; otherwise error
    // 1 ends the job and no closing command is sent.
    if (r != 0 || done != b.Bytes.size()) {
      Fail(1);
      return;
    }
    thread.Step_Progress();
  }
  Closing_Commands(sleep);
}

T_Job User_Prog_Upload_Job(const QString& file_name, const TJob_Sleep& sleep) {
  T_Job job = Upload_Job_Frame(Job_User_Prog_Upload);
  job.Worker = [file_name, sleep](TComm_Progress_Thread& thread) {
    QByteArray program;
    QString why;
    const int read = Read_Whole_File(file_name, User_Prog_Max_Size, program, why);
    // A read that succeeds but yields no bytes still needs a reason for the log.
    if (read == TMemTextFile::Load_OK && program.isEmpty()) why = QStringLiteral("The file is empty.");
    if (read != TMemTextFile::Load_OK || program.isEmpty()) {
      // Nothing is sent: the file's error; the log says why a file that is
      // there is refused.
      if (read != TMemTextFile::Load_Not_Found)
        thread.Synchronize([why] { Add_Message_Text(QStringLiteral("   - ") + why + QLatin1Char('\n'), Log_Colour::Red); });
      Fail(2);
      return;
    }
    const int64_t stamp = User_Prog_Time_Stamp(QFileInfo(file_name).lastModified());
    Run_User_Prog_Upload(thread, program, stamp, sleep);
  };
  return job;
}

T_Job Empty_User_Prog_Upload_Job(const TJob_Sleep& sleep) {
  T_Job job = Upload_Job_Frame(Job_Empty_User_Prog_Upload);
  job.Worker = [sleep](TComm_Progress_Thread& thread) {
    const auto bytes = User_Prog_Empty_Bytes();
    // Copies the built-in bytes into a QByteArray so that job 13 goes through the same upload
    // path, with the fixed stamp.
    const QByteArray program(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    Run_User_Prog_Upload(thread, program, User_Prog_Empty_Time_Stamp, sleep);
  };
  return job;
}

T_Job User_Prog_Flash_Job(const TJob_Sleep& sleep) {
  T_Job job;
  job.Code = Job_User_Prog_Flash;
  job.Progress_Maximum = 100;
  job.Comm_Context = Context_Firmware;
  job.Report_Job_Error = [](int32_t job_error) { Report_Upload_Error(Lang_Text(5, 175), job_error, false); };
  job.Worker = [sleep](TComm_Progress_Thread& thread) {
    // Each failed flash command or flag read ends the worker with error 1; return void(...) sets
    // the error and leaves the void lambda.
    if (!Write_User_Prog_Flash_Command(0)) return void(Fail(1));
    thread.Step_Progress();
    sleep(Command_Gap_ms);
    if (!Write_User_Prog_Flash_Command(1)) return void(Fail(1));
    thread.Step_Progress();
    // A fixed wait of 20 × 50 ms = 1000 ms, with a progress step each time, before the second 0 is
    // written.
    for (int k = 0; k < 20; ++k) {
      sleep(Flash_Poll_ms);
      thread.Step_Progress();
    }
    if (!Write_User_Prog_Flash_Command(0)) return void(Fail(1));
    int elapsed = 0;
    // Time is counted from the sleeps only and checked before each read. The 140th sleep reaches
    // 7000 ms and fails with error 6, so at most 139 flag reads are made.
    for (;;) {
      sleep(Flash_Poll_ms);
      thread.Step_Progress();
      elapsed += Flash_Poll_ms;
      if (elapsed >= User_Prog_Flash_Timeout_ms) return void(Fail(6));
      int32_t flags = -1;
      if (!Read_User_Prog_Flags(flags)) return void(Fail(1));
      if (flags & User_Prog_Flash_Done_Bit) return;
    }
  };
  return job;
}

// ---- Front ends ---------------------------------------------------------------------------

QString Upload_File_Name() { return g_upload_file_name; }

void Write_User_Program_File(const QString& file_name, const TUser_Prog_Job_Runner& run_job) {
  // An empty name or a path that is not a regular file shows the error dialog and starts nothing,
  // and the remembered name stays as it was.
  if (file_name.isEmpty() || !QFileInfo(file_name).isFile()) {
    Show_Message_Dialog(Lang_Text(5, 170), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return;
  }
  g_upload_file_name = file_name;
  Log_Upload_Start(Lang_Text(5, 171), file_name);
  Run_Upload_Job(run_job, User_Prog_Upload_Job(file_name));
}

void Write_Empty_User_Program(const TUser_Prog_Job_Runner& run_job) {
  Log_Upload_Start(Lang_Text(5, 174), g_upload_file_name);
  Run_Upload_Job(run_job, Empty_User_Prog_Upload_Job());
}

bool Save_User_Program_To_Flash(const TUser_Prog_Job_Runner& run_job) {
  // Monitoring is held for single requests while the runner runs the flash job, and the runner's
  // result is passed back as it is.
  TMonitoring_Pause pause(TPause_Kind::Single);
  return run_job(User_Prog_Flash_Job());
}
