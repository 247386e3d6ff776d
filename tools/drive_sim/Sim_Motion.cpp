/*
 * Runs both axes of the drive on its virtual clock as a Sim_Function. written() reacts to the
 * motion command, speed, gearing and mode registers. Both sync() and written() first call Advance,
 * which turns the time since the last call into position, and Publish then writes position, speed
 * and the moving flag back to the registers. The mutex m guards the axis state, which axis() also
 * reads. The constructor creates the registers, strips the actual registers of their own motion
 * and seeds last and each position, all before the function is added.
 */
#include "Sim_Motion.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace krv_sim {

namespace {

uint8_t M(int a) { return uint8_t(25 + a); }
uint8_t G(int a) { return uint8_t(27 + a); }
uint8_t Actual(int a) { return uint8_t(19 + a); }
uint8_t Mode(int a) { return uint8_t(3 + a); }

// Position units per revolution are 2^32, so the high half of the 64-bit position counts whole
// revolutions.
constexpr double Units_Per_Rev = 4294967296.0;

}  // namespace

class Sim_Motion::Impl : public Sim_Function {
 public:
  void sync(Sim_Access& d) override {
    std::lock_guard lk(m);
    Advance(d);
  }

  void written(Sim_Access& d, uint8_t g, uint8_t i, uint32_t v) override {
    std::lock_guard lk(m);
    Advance(d);  // the time until now at the old settings
    for (int a = 0; a < 2; ++a) {
      Axis& x = axes[a];
      if (g == M(a) && i == 9) {
        if (v == 1) {
          // The target is built from its two 32-bit halves, and an absent register reads as 0.
          // Starting clears the reached flag (25+a,10) and sets mode 3.
          x.target = uint64_t(d.value(M(a), 5).value_or(0)) << 32 | d.value(M(a), 4).value_or(0);
          x.positioning = true;
          d.set_value(M(a), 10, 0);
          d.set_value(Mode(a), 3, 3);
        } else {
          x.positioning = false;
        }
      } else if (g == M(a) && i == 8 && v != 0) {
        // A nonzero speed command sets mode 2. A speed of 0 leaves the mode as it is.
        d.set_value(Mode(a), 3, 2);
      } else if (g == G(a) && i == 14 && v == 1) {
        d.set_value(Mode(a), 3, 5);
      } else if (g == Mode(a) && i == 3 && v == 0) {
        // Mode 0 stops both kinds of motion: the positioning ends, and clearing the speed register
        // means the next Advance integrates nothing.
        x.positioning = false;
        d.set_value(M(a), 8, 0);
        d.set_value(G(a), 14, 0);
      }
    }
    // Publishing here lets the moving flag show the new command in the same request.
    Publish(d);
  }

  void Advance(Sim_Access& d) {
    const int64_t now = d.clock_ms();
    const int64_t dt = now - last;
    last = now;
    for (int a = 0; a < 2; ++a) {
      Axis& x = axes[a];
      // An axis is skipped while the drive lacks its actual position register.
      if (!d.get_register(Actual(a), 16)) continue;
      // A position set from outside (a test, the status registers) counts.
      const uint64_t shown = uint64_t(d.value(Actual(a), 17).value_or(0)) << 32 | d.value(Actual(a), 16).value_or(0);
      if (shown != x.published) x.position = shown;
      // k defaults to 20 and is clamped to 0..30. For example, a speed register of 2^20 with k 20
      // is 1 rev/s.
      const int k = int(d.value(M(a), 12).value_or(20));
      const double scale = std::ldexp(1.0, -std::clamp(k, 0, 30));
      if (x.positioning) {
        const double speed = std::fabs(double(int32_t(d.value(M(a), 7).value_or(0)))) * scale;
        const int64_t remaining = int64_t(x.target - x.position);  // signed distance on the ring
        const double step = speed * Units_Per_Rev * double(dt) / 1000.0;
        // The target counts as reached once the remaining distance fits in this step. For example,
        // 1 rev/s over 10 ms is a step of 42,949,672.96 units.
        if (double(std::llabs(remaining)) <= step) {
          x.position = x.target;
          x.positioning = false;
          x.speed_rps = 0;
          d.set_value(M(a), 10, 1);
          d.set_value(M(a), 2, uint32_t(x.target));
          d.set_value(M(a), 3, uint32_t(x.target >> 32));
        } else {
          // The step is truncated, and its fraction is not carried over, unlike in speed mode.
          const int64_t move = int64_t(step);
          x.position += uint64_t(remaining > 0 ? move : -move);
          x.speed_rps = remaining > 0 ? speed : -speed;
        }
      } else {
        x.speed_rps = double(int32_t(d.value(M(a), 8).value_or(0))) * scale;
        // fraction carries the sub-unit remainder from call to call. For example, 4 units/s at 100
        // ms per call adds 0.4 each time, so a whole unit is moved only on every third call.
        x.fraction += x.speed_rps * Units_Per_Rev * double(dt) / 1000.0;
        const double whole = std::trunc(x.fraction);
        x.fraction -= whole;
        // A negative whole wraps modulo 2^64, so backward motion decrements the position.
        x.position += uint64_t(int64_t(whole));
      }
    }
    Publish(d);
  }

  void Publish(Sim_Access& d) {
    for (int a = 0; a < 2; ++a) {
      const Axis& x = axes[a];
      if (!d.get_register(Actual(a), 16)) continue;
      d.set_value(Actual(a), 16, uint32_t(x.position));
      d.set_value(Actual(a), 17, uint32_t(x.position >> 32));
      // This records Publish's own write, so that Advance can tell an outside change apart from
      // it.
      axes[a].published = x.position;
      // Revolutions per second times 60 gives rpm, rounded and stored as signed 32-bit.
      d.set_value(Actual(a), 18, uint32_t(int32_t(std::lround(x.speed_rps * 60.0))));
      d.set_value(M(a), 6, x.positioning || x.speed_rps != 0 ? 1 : 0);
    }
  }

  struct Axis : Sim_Motion::Axis {
    double fraction = 0;
    uint64_t published = 0;  // the position last written to the registers
  };
  mutable std::mutex m;
  Axis axes[2];
  int64_t last = 0;
};

Sim_Motion::Sim_Motion(DriveSim& drive) : drive_(drive), impl_(std::make_shared<Impl>()) {
  Impl& impl = *impl_;
  drive_.with_state([&impl](Sim_Access& d) {
    impl.last = d.clock_ms();
    for (int a = 0; a < 2; ++a) {
      auto ensure = [&](uint8_t g, uint8_t i, uint32_t value, bool writable) {
        if (!d.get_register(g, i)) d.set_register(g, i, Register::raw(value, writable));
      };
      for (uint8_t i : {0, 1, 4, 5, 7, 8, 9}) ensure(M(a), i, 0, true);
      ensure(M(a), 12, 20, false);
      for (uint8_t i : {2, 3, 6}) ensure(M(a), i, 0, true);
      ensure(M(a), 10, 1, true);
      for (uint8_t i : {9, 12, 13, 14, 15, 16}) ensure(G(a), i, 0, true);
      ensure(Mode(a), 3, 0, true);
      // The actual position and speed are the motion's alone. A motion of
      // their own (a profile's angle that counts up with every read) would
      // move an axis at rest, since a position changed from outside counts.
      for (uint8_t i : {16, 17, 18}) {
        std::optional<Register> r = d.get_register(Actual(a), i);
        if (!r || r->motion.kind == Motion::None) continue;
        r->motion = Motion{};
        d.set_register(Actual(a), i, *r);
      }
      // Seeding published from the same registers keeps the first Advance from taking them as an
      // outside change.
      impl.axes[a].position =
          uint64_t(d.value(Actual(a), 17).value_or(0)) << 32 | d.value(Actual(a), 16).value_or(0);
      impl.axes[a].published = impl.axes[a].position;
    }
  });
  drive_.add_function(impl_);
}

Sim_Motion::~Sim_Motion() { drive_.remove_function(impl_.get()); }

Sim_Motion::Axis Sim_Motion::axis(int a) const {
  Axis r;
  drive_.with_state([&](Sim_Access&) {
    std::lock_guard lk(impl_->m);
    // a & 1 maps any index to axis 0 or 1. m is taken inside the drive's state callback.
    r = impl_->axes[a & 1];
  });
  return r;
}

}  // namespace krv_sim
