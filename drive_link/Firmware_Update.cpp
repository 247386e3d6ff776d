/*
 * Runs the firmware update from the UI. The package is opened into its own folder and its
 * compatibility list, or its image, is matched against the drive. A job built by
 * Firmware_Upload_Job is then handed to ui.Run_Job. On the job thread, Run_Firmware_Upload_Job
 * plans the blocks with Plan_Firmware_Blocks and sends each with Send_Text_Block. It then leaves
 * the polling to Firmware_Wait, through callbacks that read the storage status, sleep and step the
 * progress. Results come back through Job_Error and Job_Comm_Error, which Report_Upload_Error
 * turns into a log line and an error box.
 */
#include "Firmware_Update.h"

#include <QFileInfo>
#include <chrono>
#include <thread>

#include "Comm_Funkce.h"
#include "Drive_Info.h"
#include "Firmware_Package.h"
#include "Funkce_Firmware.h"
#include "Funkce_Jazyku.h"
#include "Installation_Config.h"
#include "MemTextFile.h"
#include "Monitoring_Funkce.h"
#include "Pom_Funkce.h"
#include "Storage_Funkce.h"

namespace {

// The progress maximum for the wait: Firmware_Wait steps the bar once per poll, and once more when
// the drive is done.
constexpr int Wait_Progress_Maximum = 175;

void Black(const QString& text) { Add_Message_Text(text, Log_Colour::Black); }

// Why the image cannot be sent, in red under the block's file line (the job
// error that follows says only that the file cannot be used).
void Log_Image_Refused(TComm_Progress_Thread& thread, const QString& why) {
  // The worker runs on the job thread, so the line is written through the thread's Synchronize;
  // `why` is copied into the lambda so it outlives this call.
  thread.Synchronize([why] { Add_Message_Text(QStringLiteral("   - ") + why + QLatin1Char('\n'), Log_Colour::Red); });
}

}  // namespace

// ---- Job 11 --------------------------------------------------------------------------

void Run_Firmware_Upload_Job(TComm_Progress_Thread& thread, const QString& image_file,
                             const TFirmware_Wait_Budget& budget) {
  TMemTextFile image;
  // A file that cannot be loaded is treated like an image that cannot be planned: job error 2,
  // with the loader's reason logged first.
  if (image.LoadFromFile(image_file) != TMemTextFile::Load_OK) {
    Log_Image_Refused(thread, image.LastError());
    Job_Error = 2;
    return;
  }
  const TFirmware_Plan plan = Plan_Firmware_Blocks(image.Lines());
  if (plan.Error != 0) {
    Log_Image_Refused(thread, plan.Why);
    Job_Error = plan.Error;
    return;
  }
  // The maximum is the image's size in 64 KiB units: a 1 MiB image gives 16, and an image under 64
  // KiB gives 0.
  thread.Delka_Progress = static_cast<int32_t>(image.FileSize() / 65536);
  thread.Set_Progress_Maximum();
  thread.Step_Progress();

  int phase = Text_Block_First;
  qint64 steps = 0;
  for (size_t k = 0; k < plan.Blocks.size(); ++k) {
    const TFirmware_Block& b = plan.Blocks[k];
    int length = static_cast<int>(b.Text.size());
    int lines = b.Line_Count;
    int32_t library_result = 0;
    const bool ok =
        Send_Text_Block(b.Text.constData(), length, lines, phase, k + 1 == plan.Blocks.size(), library_result);
    // Stored before `ok` is tested, so the library result of a refused block becomes the job's
    // communication error.
    Job_Comm_Error = library_result;
    if (!ok) {
      Job_Error = 1;
      return;
    }
    // Catches the progress up to the bytes sent so far. A block ending at 200000 counted bytes
    // brings `steps` to 3, however many blocks that took.
    for (; steps < b.Bytes_Read / 65536; ++steps) thread.Step_Progress();
  }

  thread.Step_Progress();
  // The bar is restarted for the wait, with maximum 175, and the polls fill it.
  thread.Delka_Progress = Wait_Progress_Maximum;
  thread.Set_Progress_Maximum();
  thread.Step_Progress();

  TFirmware_Wait_Io io;
  io.Read_Status = [](uint32_t& status, int32_t& result) { return Read_Storage_Status(status, result); };
  io.Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  io.Step_Progress = [&thread] { thread.Step_Progress(); };
  const TFirmware_Wait_Result r = Firmware_Wait(io, budget);
  Job_Error = r.Job_Error;
  Job_Comm_Error = r.Comm_Error;
}

T_Job Firmware_Upload_Job(const QString& image_file, const TFirmware_Wait_Budget& budget) {
  T_Job job;
  job.Code = Job_Firmware_Upload;
  job.Progress_Maximum = 100;
  job.Comm_Context = Context_Firmware;
  job.Worker = [image_file, budget](TComm_Progress_Thread& thread) {
    Run_Firmware_Upload_Job(thread, image_file, budget);
  };
  // Job errors of this job are reported under heading (2, 38), with the log line.
  job.Report_Job_Error = [](int32_t job_error) { Report_Upload_Error(Lang_Text(2, 38), job_error, true); };
  return job;
}

void Report_Upload_Error(const QString& heading, int32_t job_error, bool log_line) {
  // Job errors 1 to 3 pick texts (2, 41) to (2, 43); for example, error 2 (an image refused) shows
  // (2, 42).
  const QString text = Lang_Text(2, 40 + job_error);
  if (log_line) {
    Black(QStringLiteral("   - "));
    Add_Message_Text_Style(text, Log_Colour::Red, TFont_Style::Bold);
  }
  Show_Message_Dialog(heading + QStringLiteral("\n\n   - ") + text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
}

// ---- Front end ---------------------------------------------------------------------------

bool Check_Firmware_Compatibility(const TFirmware_Package& package, const QString& package_file,
                                  const DriveInfo& drive, const TFirmware_Ui& ui) {
  TMemTextFile list;
  QStringList lines;
  // A list that is missing or cannot be loaded falls back to the image's family masks. An image
  // that is absent or unreadable gives no lines, so the default list is "|0.0.4.?", whose empty
  // type mask matches nothing.
  if (!package.List_File.isEmpty() && list.LoadFromFile(package.List_File) == TMemTextFile::Load_OK) {
    lines = list.Lines();
  } else {
    TMemTextFile image;
    if (!package.Image_File.isEmpty()) image.LoadFromFile(package.Image_File);
    lines = Default_Firmware_List(image.Lines());
  }
  if (Firmware_List_Matches(lines, drive.Servo_Type, drive.HW_Version)) return true;
  Show_Message_Dialog(Lang_Text(2, 47), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  // Without a Right_Alt_Down callback, the override is never offered.
  if (!ui.Right_Alt_Down || !ui.Right_Alt_Down()) return false;
  if (Show_Message_Dialog(Lang_Text(2, 48), TMsg_Kind::Error, Btn_Yes | Btn_No, TMsg_Result::No) !=
      TMsg_Result::Yes)
    return false;
  // Only the package's file name goes to the log, not its folder.
  Add_Message_Text_Style(QStringLiteral("   - Compatibility check overridden (Right Alt): package %1, drive %2, "
                                        "hardware %3\n")
                             .arg(QFileInfo(package_file).fileName(), drive.Servo_Type, drive.HW_Version),
                         Log_Colour::Maroon, TFont_Style::Bold);
  return true;
}

void Update_Firmware_From_Package(const QString& package_file, const TFirmware_Ui& ui) {
  // Checked here so that a missing file gets its own message (0, 20) rather than the
  // invalid-package one.
  if (!QFileInfo(package_file).isFile()) {
    Show_Message_Dialog(Lang_Text(0, 20), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return;
  }
  // Declared at this scope so that its folder, which holds the decrypted image, is removed on
  // every return below.
  TFirmware_Package package;
  QString why;
  if (Open_Firmware_Package(package_file, Installation_Config().Archive_Passwords, package, why) !=
      TPackage_Result::OK) {
    Add_Message_Text(QStringLiteral("   - ") + QFileInfo(package_file).fileName() + QStringLiteral(": ") + why +
                         QLatin1Char('\n'),
                     Log_Colour::Red);
    Show_Message_Dialog(Lang_Text(2, 44), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return;
  }
  if (!Check_Firmware_Compatibility(package, package_file, Drive_Info(), ui)) return;

  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Black(Lang_Text(2, 37) + QStringLiteral(" >>>>> \n"));
  Black(QStringLiteral("   - ") + Lang_Text(0, 10) + QStringLiteral("  "));
  Add_Message_Text(package_file + QStringLiteral(" (") + QFileInfo(package.Image_File).fileName() +
                       QStringLiteral(")\n"),
                   Log_Colour::Blue);

  // Held until the function returns, which covers both the job and the restart question.
  TMonitoring_Pause pause(TPause_Kind::Files);
  // On false, the function ends without the success lines or the restart question.
  if (!ui.Run_Job(Firmware_Upload_Job(package.Image_File))) return;
  Black(QStringLiteral(">>>>> "));
  Add_Message_Text_Style(Lang_Text(2, 1), Log_Colour::Green, TFont_Style::Bold);
  Black(QStringLiteral(" <<<<<\n"));
  if (Show_Message_Dialog(Lang_Text(2, 45), TMsg_Kind::Confirmation, Btn_Yes | Btn_No, TMsg_Result::No) ==
      TMsg_Result::Yes)
    Restart_Device();
}
