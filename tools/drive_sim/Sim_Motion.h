// The drive's manual motion on its virtual clock, per axis a (0 or 1):
//
//   (25+a, 0), (25+a, 1)  acceleration, deceleration x 2^k (stored only)
//   (25+a, 4), (25+a, 5)  target, low and high half (units of 2^-32 rev)
//   (25+a, 7)             positioning speed x 2^k
//   (25+a, 8)             speed x 2^k, signed
//   (25+a, 9)             motion command: 1 starts a positioning to the target
//                         at the positioning speed; 0 ends it
//   (25+a, 12)            k (read-only, 20 unless set)
//   (25+a, 6)             1 while the axis moves
//   (25+a, 10)            1 once a positioning reached its target; then
//   (25+a, 2), (25+a, 3)  hold that target's halves
//   (27+a, 9), (12..16)   gearing registers, stored only
//   (19+a, 16), (19+a, 17) actual position, low and high half
//   (19+a, 18)            actual speed in rpm
//   (3+a, 3)              operating mode: a speed command sets 2, a
//                         positioning 3, gearing 5; writing 0 stops the axis
//
// Without a positioning the speed integrates into the position. The
// registers that the drive lacks are created. The actual position and speed
// registers lose any motion of their own (the profile's counting angle): only
// the axis moves them, or a test that sets the position.
#pragma once

#include <cstdint>
#include <memory>

#include "DriveSim.h"

namespace krv_sim {

class Sim_Motion {
 public:
  explicit Sim_Motion(DriveSim& drive);
  ~Sim_Motion();
  Sim_Motion(const Sim_Motion&) = delete;
  Sim_Motion& operator=(const Sim_Motion&) = delete;

  struct Axis {
    uint64_t position = 0;  // units of 2^-32 revolution
    double speed_rps = 0;   // actual speed
    bool positioning = false;
    uint64_t target = 0;
  };
  Axis axis(int a) const;

 private:
  class Impl;
  DriveSim& drive_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace krv_sim
