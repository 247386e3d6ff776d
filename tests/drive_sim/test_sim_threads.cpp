// The control API used from several threads while the drives answer.
#include "Raw_Client.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace krv_sim;
using namespace krv_sim_test;
using namespace std::chrono_literals;

TEST(Sim_Threads, ClientsAndControlAtOnce) {
  // Group 4 items 0..15 hold index * 1000 + item and are never touched by the control thread. Any
  // answer other than these counts as bad, so concurrent control calls must not corrupt an answer.
  // Clients with even t read d1 and odd t read d2. The control thread changes other registers,
  // memory, messages, faults, the log and the clock until all clients are done; each fault is
  // removed as soon as it is added. Every exchange is received once, so the two counts add up to 4
  // * 200.
  DriveSim d1(1), d2(2);
  for (DriveSim* d : {&d1, &d2})
    for (uint8_t i = 0; i < 16; ++i) d->set_register(4, i, Register::raw(uint32_t(d->index() * 1000 + i)));

  constexpr int Rounds = 200;
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t) {
    clients.emplace_back([&, t] {
      Raw_Client c;
      DriveSim& d = (t % 2) ? d2 : d1;
      for (int k = 0; k < Rounds; ++k) {
        uint8_t item = uint8_t((t * 7 + k) % 16);
        auto a = c.exchange(d.address(), req({read_rec(4, item)}));
        // Registers 4,0..15 keep their values; only other registers change.
        if (!a || *a != cat({{0x52, 0x4B, 1, 4, item, 0}, le32(uint32_t(d.index() * 1000 + item))})) ++bad;
      }
    });
  }
  std::thread control([&] {
    int k = 0;
    while (!done) {
      DriveSim& d = (k % 2) ? d2 : d1;
      d.set_register(6, uint8_t(k), Register::raw(uint32_t(k)));
      d.write_words(uint32_t(k), {uint32_t(k)});
      d.push_message({uint8_t(k)});
      Fault_Rule r;
      r.command = 7;
      int id = d.add_fault(r);
      d.remove_fault(id);
      (void)d.log();
      (void)d.value(4, 0);
      d.advance_clock(1);
      ++k;
    }
  });
  for (auto& c : clients) c.join();
  done = true;
  control.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(d1.received_count() + d2.received_count(), size_t(4 * Rounds));
}
