// The firmware image and what is decided from it before and after it is sent:
// whether it fits the connected drive (the package's compatibility list, or
// without one the family marks of the image), how its Intel HEX records are
// packed into text blocks, and the wait for the drive after the last block.
//
// Everything here works on texts and callbacks only; the job that sends the
// blocks and reads the status word is Firmware_Update.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "Def_Comm.h"

// ---- Compatibility -------------------------------------------------------------------

// Family marks as the hexadecimal digits of the records show them: "KRVD -- "
// and "KRVS -- ".
inline const QString Firmware_Mark_KRVD = QStringLiteral("4B525644202D2D20");
inline const QString Firmware_Mark_KRVS = QStringLiteral("4B525653202D2D20");
inline const QString Firmware_Default_Version_Mask = QStringLiteral("0.0.4.?");

struct TFirmware_Masks {
  QString Type_Mask;  // empty when no line holds a mark
  QString Version_Mask = Firmware_Default_Version_Mask;
};
// The masks of an image without a compatibility list: the first line holding
// a mark decides (within a line the KRVD mark is tested first).
TFirmware_Masks Get_Firmware_Family_Masks(const QStringList& image_lines);
// The one-line list built from those masks: type mask + "|" + version mask.
QStringList Default_Firmware_List(const QStringList& image_lines);
// True when a line of the list matches: each line is cut at ";" and "//"
// (empty ones skipped); the servo-type mask is the trimmed text before the
// first "|", the version mask the trimmed text up to the next "|"; both must
// be non-empty and match (wildcards "*" and "?", letters of any case).
bool Firmware_List_Matches(const QStringList& list_lines, const QString& servo_type, const QString& hw_version);

// ---- Blocks ----------------------------------------------------------------------------

// A block holds at most this many text bytes (with its NUL it fills one word
// request of 255 words) and at most 255 records (the line count is the low
// byte of the word address).
constexpr int Firmware_Block_Text_Max = 1019;
constexpr int Firmware_Block_Lines_Max = 255;

struct TFirmware_Block {
  int Phase = 1;       // 1 first, 2 further, 3 last (an image of one block: 3)
  int Line_Count = 0;  // records in the block
  QByteArray Text;     // the records joined without separators
  qint64 Bytes_Read = 0;  // of the image (each line counted with one byte more) when the block is sent
  uint32_t Word_Address() const { return static_cast<uint32_t>(Phase * 256 + Line_Count); }
};

// Why the line is not one Intel HEX record: the start code ':', then pairs of
// hexadecimal digits (byte count, address, record type 00 to 05, the data,
// the checksum), as many as the byte count says, and a checksum that makes
// the sum of all its bytes 0 modulo 256. Empty when it is one.
QString Check_Hex_Record(const QString& line);

struct TFirmware_Plan {
  // 0, or 2 when the image cannot be sent: a line that is not an Intel HEX
  // record, a line longer than a block, more than 255 records in a block, or
  // no data record at all.
  int32_t Error = 0;
  QString Why;  // for the log
  std::vector<TFirmware_Block> Blocks;
};

// Checks every line first (an empty line is left out, any other must be an
// Intel HEX record), then packs the lines in order: each line as 8-bit text; a line
// of at least 3 bytes whose second and third characters are "0" (a record
// with byte count 00, such as the end-of-file record) and an empty line are
// left out; a line that does not fit into the current block closes it.
TFirmware_Plan Plan_Firmware_Blocks(const QStringList& image_lines);

// ---- The wait for the drive ----------------------------------------------------------

// Longest wait for the drive to write the image into flash.
constexpr int Firmware_Wait_Cap_ms = 10 * 60 * 1000;

struct TFirmware_Wait_Io {
  // Reads the status word: true when the drive answered; library_result is
  // the library's result (3 a time-out).
  std::function<bool(uint32_t& status, int32_t& library_result)> Read_Status;
  std::function<void(int ms)> Sleep;
  std::function<void()> Step_Progress;
};

// The wait's time is counted in polls, Poll_Interval each, however long a
// read takes: a poll that times out costs one poll like any other.
struct TFirmware_Wait_Budget {
  int Time_Out_ms = Job_TimeOut;      // read time-outs are tolerated while less has been counted
  int Cap_ms = Firmware_Wait_Cap_ms;  // the longest wait for done
};

struct TFirmware_Wait_Result {
  int32_t Job_Error = 0;   // 0 done; 1 the status could not be read; 3 the drive refused or never finished
  int32_t Comm_Error = 0;  // library result of the read that ended the wait
};

// Every Poll_Interval: read the status word. Bits 24 and 25 set: done. Bit
// 25 clear: refused (3). A read that fails ends the wait (1 with its library
// result) unless it timed out and less than the budget's Time_Out_ms has
// been counted; then the last good status counts. After Cap_ms counted
// without done: 3.
TFirmware_Wait_Result Firmware_Wait(const TFirmware_Wait_Io& io, const TFirmware_Wait_Budget& budget = {});
