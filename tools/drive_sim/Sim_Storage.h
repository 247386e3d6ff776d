// The drive's parameter storage behind its command word (17,7) and status
// word (19,31), and the restart behind the control word (17,0).
//
// A storage command (3 save to card, 4 save to flash, 5 load from card, 6
// load from flash, 9 factory defaults) runs for duration_ms of the drive's
// virtual clock; meanwhile bits 8-11 of the status word are 0. At its end the
// status word holds the code in bits 8-11 and the result in the upper 16 bits
// (the firmware bits 24 and 25 are kept as they were). Command 0 changes
// nothing. A save keeps a copy of the parameters (the writable registers
// outside the command, status, oscilloscope, user-program, motion and gearing
// groups); a load puts the copy back (a card that was never written answers
// result 1, "file"); the defaults set every such register to its default. The
// first copy of the flash is the state at the first storage command.
//
// Writing 128 to the control word restarts the drive: it answers that write,
// then nothing for restart_ms of real time.
//
// Faults: a result of choice per command, a command that never finishes, a
// refused command (refuse_storage_commands()).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DriveSim.h"

namespace krv_sim {

class Sim_Storage {
 public:
  explicit Sim_Storage(DriveSim& drive);
  ~Sim_Storage();
  Sim_Storage(const Sim_Storage&) = delete;
  Sim_Storage& operator=(const Sim_Storage&) = delete;

  void set_duration_ms(int ms);                // default 400
  void set_result(int32_t code, uint32_t result);  // upper 16 bits at the end of that command
  void set_never_finish(bool never);
  void set_restart_ms(int ms);                 // default 1500

  std::vector<int32_t> commands() const;  // every code written to (17,7), in order
  int restarts() const;

 private:
  class Impl;
  DriveSim& drive_;
  std::shared_ptr<Impl> impl_;
};

// Every write to the command word (17,7) is refused (status St_Malformed).
Fault_Rule refuse_storage_commands();

}  // namespace krv_sim
