// Ready-made fault rules for the cases the program's tests use; add them with
// DriveSim::add_fault (which returns the id for fault_hits and remove_fault).
// Other cases: DriveSim::set_silent (answers nothing at all), set_unsupported
// (a register answers St_Absent), set_status (a register answers a status).
#pragma once

#include "DriveSim.h"

namespace krv_sim {

// The detection broadcast is answered twice, so the scan counts the drive's
// address twice.
Fault_Rule detect_twice();

// The drive answers the detection broadcast and nothing sent to its address.
Fault_Rule unicast_silence();

// The first answer record carries a changed `field` (a mismatching record),
// on every request (or only on those with a record of `command`).
Fault_Rule wrong_answer(Field field = Field::Item, int command = Fault_Rule::Any_Command);

// Register (group, item) answers `status` to every command, or only to
// `command` (Cmd_Read, Cmd_Write, Cmd_Block_Read, ...).
Fault_Rule status_on(uint8_t group, uint8_t item, uint8_t status = St_Malformed,
                     int command = Fault_Rule::Any_Command);

// The minimum, maximum or default read (limit = Cmd_Read_Min, Cmd_Read_Max or
// Cmd_Read_Default) of register (group, item) is refused with `status`; its
// value and the other limits answer as usual.
Fault_Rule refused_limit(uint8_t limit, uint8_t group, uint8_t item, uint8_t status = St_Absent);

// The drive answers `k` more requests (datagrams with a valid header and
// records, the detection broadcast included) and then vanishes: the next
// request and everything after it stays unanswered until DriveSim::reappear().
Fault_Rule vanish_after(int k);

}  // namespace krv_sim
