// Runs the virtual clocks of drives in real time: a thread advances each
// drive's clock by the real time elapsed, every step_ms, until destroyed.
// For the demo and for end-to-end tests of behaviour that takes time.
#pragma once

#include <memory>
#include <vector>

#include "DriveSim.h"

namespace krv_sim {

class Sim_Clock {
 public:
  explicit Sim_Clock(std::vector<DriveSim*> drives, int step_ms = 10);
  ~Sim_Clock();
  Sim_Clock(const Sim_Clock&) = delete;
  Sim_Clock& operator=(const Sim_Clock&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace krv_sim
