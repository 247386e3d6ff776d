/*
 * Runs a background thread that turns real elapsed time into whole-millisecond advances of the
 * simulated drives' clocks. The constructor starts the thread. The thread wakes every step_ms,
 * adds the real time that has passed, and passes whole milliseconds to each drive while holding
 * the mutex. The destructor sets the stop flag under that mutex, wakes the thread and joins it.
 */
#include "Sim_Clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace krv_sim {

struct Sim_Clock::Impl {
  std::vector<DriveSim*> drives;
  int step_ms = 10;
  std::mutex m;
  std::condition_variable cv;
  bool stopping = false;
  std::thread thread;

  void run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // Keeps leftover microseconds so no time is lost to rounding. For example, 10700 µs gives 10
    // ms with 700 carried, and a following 9600 µs gives 10 ms with 300 carried.
    int64_t carried_us = 0;
    std::unique_lock lk(m);
    // The predicate makes the wait return true once stopping is set, even if the notify came
    // before the wait. The lock is held again when the loop body runs.
    while (!cv.wait_for(lk, std::chrono::milliseconds(step_ms), [&] { return stopping; })) {
      const auto now = clock::now();
      carried_us += std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
      last = now;
      const int64_t ms = carried_us / 1000;
      carried_us -= ms * 1000;
      if (ms > 0)
        for (DriveSim* d : drives) d->advance_clock(ms);
    }
  }
};

Sim_Clock::Sim_Clock(std::vector<DriveSim*> drives, int step_ms) : impl_(std::make_unique<Impl>()) {
  impl_->drives = std::move(drives);
  // A zero or negative step falls back to 10 ms.
  impl_->step_ms = step_ms > 0 ? step_ms : 10;
  impl_->thread = std::thread([this] { impl_->run(); });
}

Sim_Clock::~Sim_Clock() {
  {
    std::lock_guard lk(impl_->m);
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  impl_->thread.join();
}

}  // namespace krv_sim
