// The drive's production registers: the serial number (0,20) to (0,23) and
// the user code (0,24) to (0,27). A write to one of them is staged: the
// register keeps answering its committed value until the command word (17,7)
// receives the commit value of its section (KRV_Drive_Commands.h); then the
// staged words of that section become the register values. Command 0 ends a
// commit; other codes leave the stage alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "DriveSim.h"

namespace krv_sim {

class Sim_Production {
 public:
  explicit Sim_Production(DriveSim& drive);
  ~Sim_Production();
  Sim_Production(const Sim_Production&) = delete;
  Sim_Production& operator=(const Sim_Production&) = delete;

  // The words written but not yet committed (section 0 serial, 1 user code).
  std::array<uint32_t, 4> staged(int section) const;
  // The commit values received, in order.
  std::vector<int32_t> commits() const;

 private:
  class Impl;
  DriveSim& drive_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace krv_sim
