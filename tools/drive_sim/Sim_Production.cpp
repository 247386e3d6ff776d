/*
 * Keeps the production registers (0,20) to (0,27) staged. Impl is added to the drive as a function
 * and sees every write. A write to one of these addresses only fills the stage, and the register
 * is put back to its committed copy. A commit code written to (17,7) copies that section's four
 * staged words into the committed copy and the registers, and logs the code. staged() and
 * commits() read Impl's fields under the same mutex that the drive's calls take.
 */
#include "Sim_Production.h"

#include <mutex>

#include "KRV_Drive_Commands.h"

namespace krv_sim {

class Sim_Production::Impl : public Sim_Function {
 public:
  // Before each request: what the registers hold is what is committed.
  void sync(Sim_Access& d) override {
    std::lock_guard lk(m);
    for (int w = 0; w < 8; ++w) committed[w] = d.value(0, uint8_t(20 + w)).value_or(0);
  }

  void written(Sim_Access& d, uint8_t g, uint8_t i, uint32_t v) override {
    std::lock_guard lk(m);
    if (g == 0 && i >= 20 && i <= 27) {
      stage[i - 20] = v;
      d.set_value(0, i, committed[i - 20]);  // not readable before the commit
      return;
    }
    if (g != 17 || i != 7) return;
    int section = -1;
    if (int32_t(v) == krv_drive::Commit_Serial_Number) section = 0;
    if (int32_t(v) == krv_drive::Commit_User_Code) section = 1;
    if (section < 0) return;
    commit_codes.push_back(int32_t(v));
    // Section 0 moves words 0-3 (registers 20-23), section 1 words 4-7 (registers 24-27).
    for (int w = 0; w < 4; ++w) {
      committed[4 * section + w] = stage[4 * section + w];
      d.set_value(0, uint8_t(20 + 4 * section + w), stage[4 * section + w]);
    }
  }

  mutable std::mutex m;
  std::array<uint32_t, 8> committed{};
  std::array<uint32_t, 8> stage{};
  std::vector<int32_t> commit_codes;
};

Sim_Production::Sim_Production(DriveSim& drive) : drive_(drive), impl_(std::make_shared<Impl>()) {
  drive_.with_state([](Sim_Access& d) {
    for (uint8_t i = 20; i <= 27; ++i) {
      Register r = d.get_register(0, i).value_or(Register::raw(0));
      r.writable = true;
      r.type = Reg_Type::Raw;
      r.min = 0;
      r.max = 0xFFFFFFFFu;
      d.set_register(0, i, r);
    }
    if (!d.get_register(17, 7)) d.set_register(17, 7, Register::raw(0));
  });
  drive_.add_function(impl_);
}

Sim_Production::~Sim_Production() { drive_.remove_function(impl_.get()); }

std::array<uint32_t, 4> Sim_Production::staged(int section) const {
  std::lock_guard lk(impl_->m);
  std::array<uint32_t, 4> r{};
  // section & 1 maps any int to a section: 3 reads the user code words, -2 the serial ones.
  for (int w = 0; w < 4; ++w) r[w] = impl_->stage[4 * (section & 1) + w];
  return r;
}

std::vector<int32_t> Sim_Production::commits() const {
  std::lock_guard lk(impl_->m);
  return impl_->commit_codes;
}

}  // namespace krv_sim
