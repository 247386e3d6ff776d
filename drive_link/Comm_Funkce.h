// The request primitives through which the program talks to the connected
// drive, and the communication-failed latch that governs them.
//
// UI-thread primitives (each returns true on success): while the latch is set
// they fail at once and send nothing. Otherwise they hold the monitoring
// thread, send to the drive (offline: nothing is sent and the request counts
// as answered with what it carried), store the answers into the tables and
// release the thread. A library error sets the latch, ends the connection
// (after the running job, if one runs) and reports the error with the
// primitive's context; a status other than 0 in an answer is no library
// error: it is stored, the primitive returns false and the connection stays.
// A primitive that sends several items succeeds only when every item's
// status is 0.
//
// Target of the single-value primitives: (index, axis) with axis 0 or 1 is
// the parameter row `index` on that axis; axis -1 is the fixed register
// `index` (a linked one reads and writes its parameter). A 64-bit value takes
// the target and the next row (or the next fixed register).
//
// Job-thread primitives (firmware and user-program uploads): they also fail
// at once while the latch is set, but neither hold the monitoring thread, nor
// set the latch, nor report; the job handles the result.
//
// Every primitive builds request items of its own; none shares items with
// another thread.
#pragma once

#include <cstdint>

#include "KRL_Comm_Int_Types.h"
#include "Param_Link.h"

// ---- UI thread ---------------------------------------------------------------------

// One write (context 0x80) / one read (context 0x81; the item carries the
// table's current value, which an offline read keeps).
bool Write_Param_Value(int index, int axis, int32_t value);
bool Read_Param_Value(int index, int axis);
// Both halves of a 64-bit value.
bool Write_Param_Value_64(int index, int axis, int32_t low, int32_t high);
bool Read_Param_Value_64(int index, int axis);
// The caller's items (context 0x82); count 0: true.
bool Send_RW_Items(T_RW_Item* items, int count);
// The caller's items, reported with the caller's own context (the writes of
// a parameter-value file: 0x10); the answers are stored into the tables only
// when store is set. True when the library took the request (offline: every
// item counts as answered with status 0); the statuses are left in the items.
// False while the latch is set, and after a library error (reported).
bool Send_RW_Items_Context(T_RW_Item* items, int count, int32_t context, bool store);
// Word memory into `data` (context 0x83).
bool Read_Mem_Array(uint32_t* data, uint32_t word_address, uint32_t word_count);
// Values, defaults, minimums and maximums of every parameter the drive has
// (context 0x84), then the parameter grid is refilled (also offline, where
// nothing is read). True when every item of every pass was answered with
// status 0.
bool Refresh_All_Params();

// The parameter windows' port bound to the primitives above: writes and reads
// of one value and of both halves of a 64-bit value, Online from the link
// state in use, and the rebuild of the monitor read list from the program's
// monitor lists. The oscilloscope's inserts are left empty (the oscilloscope
// is built on the drive link; the program binds them).
T_Param_Link Drive_Param_Link();

// ---- Job thread --------------------------------------------------------------------

// Phases of a text block: the first block of an upload, the following ones,
// the last one.
enum : int { Text_Block_First = 1, Text_Block_Next = 2, Text_Block_Last = 3 };

// Sends `length` bytes of `text` with a closing NUL, padded with zeros to
// whole 32-bit words, to word address phase x 256 + line_count (command 20).
// The last block goes with phase 3. Afterwards line_count and length are 0
// and phase 1 has become 2. True when the library returned 0 (in
// library_result) and took every word; offline true without sending. While
// the latch is set: false, nothing changes.
bool Send_Text_Block(const char* text, int& length, int& line_count, int& phase, bool last_block,
                     int32_t& library_result);
// Register (24, 0) := value / register (24, 4) := value.
bool Write_User_Prog_Command(int32_t value, int32_t* library_result = nullptr);
bool Write_User_Prog_Flash_Command(int32_t value, int32_t* library_result = nullptr);
// Register (24, 1) into flags (-1 when nothing was read, and offline).
bool Read_User_Prog_Flags(int32_t& flags, int32_t* library_result = nullptr);
