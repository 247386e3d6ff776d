// The firmware update of the connected drive: the package is opened
// (Firmware_Package), its image checked against the drive's servo type and
// hardware version, job 11 sends the image block by block and waits until
// the drive has written it into flash, and the user may restart the drive.
//
// Threads: the front end and the check run on the UI thread; the job's worker
// on the job thread.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "Comm_Progress_Thread.h"
#include "Funkce_Firmware.h"

struct DriveInfo;
struct TFirmware_Package;

// ---- Job 11 --------------------------------------------------------------------------

// Loads the image, packs it into blocks (job error 2 when it cannot be read
// or cannot be sent: a line that is no Intel HEX record, a line longer than a
// block, more than 255 records in a block, no data record; the reason goes
// to the log in red first, "   - " and the reason on a line), sends the blocks with Send_Text_Block (job error 1
// when the drive does not take one; a library error is the job's
// communication error, context 4) and waits for the drive (Firmware_Wait:
// job error 1 when the status word cannot be read, 3 when the drive refuses
// the image or does not finish within the cap). Progress: the image's
// characters / 65536 while sending, then 175 steps of the wait.
// `budget`: the wait's (the defaults but in tests).
T_Job Firmware_Upload_Job(const QString& image_file, const TFirmware_Wait_Budget& budget = {});
void Run_Firmware_Upload_Job(TComm_Progress_Thread& thread, const QString& image_file,
                             const TFirmware_Wait_Budget& budget = {});

// The report of an upload's job error n: "   - " and text (2, 40 + n) in red
// bold in the log (when log_line), and the heading, two line feeds, "   - "
// and the text in an error box.
void Report_Upload_Error(const QString& heading, int32_t job_error, bool log_line);

// ---- Front end (UI thread) ---------------------------------------------------------------

struct TFirmware_Ui {
  // Runs a job under the progress window.
  std::function<bool(const T_Job&)> Run_Job;
  // The right Alt key is held down now.
  std::function<bool()> Right_Alt_Down;
};

// True when the package's image may go to the drive: its compatibility list
// (or, without one, the image's family masks) has a line matching the drive's
// servo type and hardware version. Otherwise the error box (2, 47); then,
// only while the right Alt key is held, the question (2, 48): Yes overrides
// the check, which is logged with the package's name and the drive's type.
bool Check_Firmware_Compatibility(const TFirmware_Package& package, const QString& package_file,
                                  const DriveInfo& drive, const TFirmware_Ui& ui);

// Steps after the file dialog: the package must exist (0, 20); it is opened
// with the installation's archive passwords (an invalid package or a missing
// archive tool: a log line that says why, then (2, 44)); the check; the log
// block; job 11 with the monitoring thread held for files; on success the log
// line "Reading completed" and the question (2, 45), Yes restarting the drive.
// The package's folder is removed on every path.
void Update_Firmware_From_Package(const QString& package_file, const TFirmware_Ui& ui);
