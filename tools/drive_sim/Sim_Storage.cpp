/*
 * Simulates a drive's storage commands and its restart. written() catches each write to the
 * command word, records the code, and for a storage code it starts a pending command timed on the
 * drive clock and strips the status word down to its firmware bits. A later sync() finishes the
 * command: it takes or restores a snapshot of the stored registers, then writes the code and
 * result into the status word. A restart value in the control word silences the drive instead.
 * Impl is handed to the drive as a function, and one mutex guards its state for both the drive's
 * callbacks and the setters.
 */
#include "Sim_Storage.h"

#include <map>
#include <mutex>
#include <optional>

#include "KRV_Drive_Commands.h"

namespace krv_sim {

namespace {

constexpr uint8_t Command_Group = 17, Command_Item = 7;
constexpr uint8_t Status_Group = 19, Status_Item = 31;
constexpr uint8_t Control_Group = 17, Control_Item = 0;

using Values = std::map<uint16_t, uint32_t>;

// Registers that a save keeps: writable parameters, not commands, status,
// oscilloscope, user program, motion or gearing.
bool Stored(uint8_t group, const Register& r) {
  // Read-only registers are never kept, and the listed groups are left out even when writable.
  if (!r.writable) return false;
  switch (group) {
    case 17: case 18: case 19: case 20: case 23: case 24: case 25: case 26: case 27: case 28:
      return false;
    default:
      return true;
  }
}

template <class F>
void For_Stored(Sim_Access& d, F f) {
  // Walks all 65536 group and item pairs; a pair with no register gives an empty result and is
  // skipped.
  for (int g = 0; g < 256; ++g)
    for (int i = 0; i < 256; ++i) {
      const auto r = d.get_register(uint8_t(g), uint8_t(i));
      if (r && Stored(uint8_t(g), *r)) f(uint8_t(g), uint8_t(i), *r);
    }
}

Values Snapshot(Sim_Access& d) {
  Values v;
  // The group goes in the high byte of the key and the item in the low byte, so (19,31) is stored
  // under 19*256+31 = 4895.
  For_Stored(d, [&](uint8_t g, uint8_t i, const Register& r) { v[uint16_t(g << 8 | i)] = r.value; });
  return v;
}

}  // namespace

class Sim_Storage::Impl : public Sim_Function {
 public:
  void sync(Sim_Access& d) override {
    std::lock_guard lk(m);
    // Nothing finishes while idle, while never_finish holds, or before done_at. For example, a
    // command written at clock 1000 with a duration of 400 completes on the first sync at 1400 or
    // later.
    if (running == 0 || never_finish || d.clock_ms() < done_at) return;
    // The result is 0 unless set_result named this code. A nonzero result still lets a save
    // happen, but it stops a load or defaults from changing any register.
    uint32_t result = results.count(running) ? results[running] : 0;
    switch (running) {
      case krv_drive::Cmd_Save_To_Card: card = Snapshot(d); break;
      case krv_drive::Cmd_Save_To_Flash: flash = Snapshot(d); break;
      case krv_drive::Cmd_Load_From_Card:
      case krv_drive::Cmd_Load_From_Flash: {
        const std::optional<Values>& from = running == krv_drive::Cmd_Load_From_Card ? card : flash;
        if (!from) {
          // A copy that was never taken answers Storage_File_Error unless a result was forced.
          // Only the card can be empty here, because written() fills the flash at the first
          // storage command.
          if (result == 0) result = krv_drive::Storage_File_Error;
          break;
        }
        if (result == 0)
          for (const auto& [k, v] : *from) d.set_value(uint8_t(k >> 8), uint8_t(k), v);
        break;
      }
      case krv_drive::Cmd_Load_Defaults:
        if (result == 0) For_Stored(d, [&](uint8_t g, uint8_t i, const Register& r) { d.set_value(g, i, r.def); });
        break;
    }
    // Only the firmware bits of the old status survive the rewrite below.
    const uint32_t firmware = d.value(Status_Group, Status_Item).value_or(0) & krv_drive::Status_Firmware_Bits;
    d.set_value(Status_Group, Status_Item,
                firmware | (result << 16) | (uint32_t(running) << krv_drive::Status_Code_Shift));
    // Clearing running makes later syncs return at once until the next storage command.
    running = 0;
  }

  void written(Sim_Access& d, uint8_t g, uint8_t i, uint32_t v) override {
    std::lock_guard lk(m);
    // A restart is checked first and is not recorded in codes.
    if (g == Control_Group && i == Control_Item && int32_t(v) == krv_drive::Control_Restart) {
      ++restart_count;
      d.go_silent(restart_ms);
      return;
    }
    if (g != Command_Group || i != Command_Item) return;
    const int32_t code = int32_t(v);
    // Every value written to the command word is recorded, including 0 and codes this class
    // ignores.
    codes.push_back(code);
    switch (code) {
      case krv_drive::Cmd_Save_To_Card: case krv_drive::Cmd_Save_To_Flash:
      case krv_drive::Cmd_Load_From_Card: case krv_drive::Cmd_Load_From_Flash:
      case krv_drive::Cmd_Load_Defaults:
        break;
      default:
        return;  // command 0 and the commands of other functions
    }
    // The flash copy is first taken at the first storage command. A load from flash that comes
    // before any save therefore restores the parameters as they stood at that moment.
    if (!flash) flash = Snapshot(d);
    // A new command replaces one still pending and restarts its timer.
    running = code;
    done_at = d.clock_ms() + duration_ms;
    const uint32_t status = d.value(Status_Group, Status_Item).value_or(0);
    d.set_value(Status_Group, Status_Item, status & krv_drive::Status_Firmware_Bits);
  }

  // The mutex is mutable so that the const accessors commands() and restarts() can lock it.
  mutable std::mutex m;
  int duration_ms = 400;
  int restart_ms = 1500;
  bool never_finish = false;
  std::map<int32_t, uint32_t> results;
  int32_t running = 0;
  int64_t done_at = 0;
  std::optional<Values> card, flash;
  std::vector<int32_t> codes;
  int restart_count = 0;
};

Sim_Storage::Sim_Storage(DriveSim& drive) : drive_(drive), impl_(std::make_shared<Impl>()) {
  drive_.with_state([](Sim_Access& d) {
    // The registers are created only when the drive lacks them, so registers from loaded
    // definitions are kept.
    if (!d.get_register(Command_Group, Command_Item)) d.set_register(Command_Group, Command_Item, Register::raw(0));
    if (!d.get_register(Status_Group, Status_Item))
      d.set_register(Status_Group, Status_Item, Register::raw(0, false));
  });
  drive_.add_function(impl_);
}

// Detaches Impl from the drive; the registers it created stay.
Sim_Storage::~Sim_Storage() { drive_.remove_function(impl_.get()); }

void Sim_Storage::set_duration_ms(int ms) {
  std::lock_guard lk(impl_->m);
  impl_->duration_ms = ms;
}

void Sim_Storage::set_result(int32_t code, uint32_t result) {
  std::lock_guard lk(impl_->m);
  impl_->results[code] = result;
}

void Sim_Storage::set_never_finish(bool never) {
  std::lock_guard lk(impl_->m);
  impl_->never_finish = never;
}

void Sim_Storage::set_restart_ms(int ms) {
  std::lock_guard lk(impl_->m);
  impl_->restart_ms = ms;
}

std::vector<int32_t> Sim_Storage::commands() const {
  std::lock_guard lk(impl_->m);
  return impl_->codes;
}

int Sim_Storage::restarts() const {
  std::lock_guard lk(impl_->m);
  return impl_->restart_count;
}

Fault_Rule refuse_storage_commands() {
  Fault_Rule r;
  r.action = Fault::Status;
  r.command = Cmd_Write;
  r.reg = std::make_pair(Command_Group, Command_Item);
  r.status = St_Malformed;
  return r;
}

}  // namespace krv_sim
