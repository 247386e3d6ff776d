// Uploading a user program into the drive's PLC memory (job 12 from a file,
// job 13 the built-in empty program) and storing it in the drive's flash
// (job 14).
//
// The upload stream, from PLC byte 0 (little-endian): "KR02", the program's
// size (32 bits), a time stamp (64 bits: job 12 the file's last-write time as
// milliseconds from 30 December 1899 00:00 in local time, job 13 the constant
// 123456789), 32 zero bytes, the program, and a checksum: the sum modulo 2^32
// of the stream's whole 32-bit words up to the end of the program (the last
// 1 to 3 program bytes that do not fill a word are not summed). The first
// block is the header and up to 976 program bytes, every further block up to
// 1024 program bytes; the block that ends the program carries the checksum
// behind it. Each block goes with Send_PLC_Mem (command 30) at the number of
// stream bytes sent before it.
//
// The command register (24, 0) gets 0 twice before the transfer and 2, 3, 1
// after it (take the program, restart, start), 20 ms apart. The flash save
// writes 0, 1 and after a second 0 to (24, 4) and then polls bit 4 of the
// flag word (24, 1) every 50 ms for at most 7 s.
//
// Threads: the front ends run on the UI thread, the workers on the job thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "Comm_Progress_Thread.h"

constexpr int User_Prog_Header_Size = 48;
constexpr int User_Prog_First_Block_Program = 976;
constexpr int User_Prog_Block_Program = 1024;
constexpr int64_t User_Prog_Empty_Time_Stamp = 123456789;
// The largest program the stream can address: header, program and checksum
// within the PLC memory's byte addresses (0 .. 0x3FFFFFFF).
constexpr qint64 User_Prog_Max_Size = 0x40000000ll - User_Prog_Header_Size - 4;
// Flash save: bit 4 of the flag word reports the copy done.
constexpr int32_t User_Prog_Flash_Done_Bit = 16;
constexpr int User_Prog_Flash_Timeout_ms = 7000;

// ---- The stream ------------------------------------------------------------------------

struct TUser_Prog_Block {
  uint32_t Address = 0;  // stream bytes before the block
  QByteArray Bytes;
};

QByteArray User_Prog_Header(uint32_t size, int64_t time_stamp);
// The blocks of the stream of this program.
std::vector<TUser_Prog_Block> User_Prog_Blocks(const QByteArray& program, int64_t time_stamp);
// The checksum of a stream up to the end of the program: the sum of its whole words.
uint32_t User_Prog_Checksum(const QByteArray& header_and_program);
// Milliseconds from 30 December 1899 00:00 to the local wall-clock time of t.
int64_t User_Prog_Time_Stamp(const QDateTime& t);

// ---- Jobs 12, 13 and 14 ------------------------------------------------------------------

// Sleeps of the workers (tests pass one that does not sleep).
using TJob_Sleep = std::function<void(int ms)>;
void Job_Sleep_ms(int ms);

// Job 12 reads the file once into memory (job error 2, with the reason in
// the log and before anything is sent, when it is not a regular file, cannot
// be read, is empty or is larger than User_Prog_Max_Size); job 13 takes the
// empty program. Job
// error 1 when a command or a block is not taken (the connection stays).
// Offline the upload succeeds without sending a block or a closing command.
T_Job User_Prog_Upload_Job(const QString& file_name, const TJob_Sleep& sleep = Job_Sleep_ms);
T_Job Empty_User_Prog_Upload_Job(const TJob_Sleep& sleep = Job_Sleep_ms);
// Job 14: job error 1 when a command or a flag read fails, 6 when the done
// bit has not come after 7000 ms of polling.
T_Job User_Prog_Flash_Job(const TJob_Sleep& sleep = Job_Sleep_ms);

// The upload's worker for a program already in memory (jobs 12 and 13).
void Run_User_Prog_Upload(TComm_Progress_Thread& thread, const QByteArray& program, int64_t time_stamp,
                          const TJob_Sleep& sleep);

// ---- Front ends (UI thread) ----------------------------------------------------------------

using TUser_Prog_Job_Runner = std::function<bool(const T_Job&)>;

// The file of the last upload started with job 12 (empty before the first).
QString Upload_File_Name();

// Job 12: the file must exist ((5, 170) otherwise); the log block; the job
// with the monitoring thread held for files; "Uploading completed" on success.
void Write_User_Program_File(const QString& file_name, const TUser_Prog_Job_Runner& run_job);
// Job 13, logged with Upload_File_Name as the file.
void Write_Empty_User_Program(const TUser_Prog_Job_Runner& run_job);
// Job 14 with the monitoring thread held for single requests; no log block.
bool Save_User_Program_To_Flash(const TUser_Prog_Job_Runner& run_job);
