// The drive's firmware channel: blocks of HEX text in word memory, rebuilt and
// checked, and the busy and done bits of the status word.
#include "Sim_Firmware.h"

#include <algorithm>
#include <cstring>

namespace krv_sim {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of two hex digits at s[i], or -1.
int hex_byte(const std::string& s, size_t i) {
  // Two characters are needed from i on; a lone digit at the end counts as bad.
  if (i + 1 >= s.size()) return -1;
  const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Writing Restart_Value to the control word (17, 0) resets the firmware stage and bits in
// written().
constexpr uint8_t Control_Group = 17;
constexpr uint8_t Control_Item = 0;
constexpr uint32_t Restart_Value = uint32_t(krv_drive::Control_Restart);

}  // namespace

// The checks run in order, and the first failure is returned. For example, ":00000001FF" has 11
// characters and count 0, and its bytes 00+00+00+01+FF sum to 0x100, which is 0 modulo 256, so it
// is good.
std::string check_hex_record(const std::string& r) {
  if (r.size() < 11) return "record shorter than 11 characters";
  if (r[0] != ':') return "record does not start with ':'";
  // ':' plus pairs of digits always gives an odd length.
  if (r.size() % 2 == 0) return "odd number of hex digits";
  const int count = hex_byte(r, 1);
  if (count < 0) return "byte count is not hexadecimal";
  if (r.size() != size_t(11 + 2 * count)) return "length does not match the byte count";
  unsigned sum = 0;
  for (size_t i = 1; i < r.size(); i += 2) {
    const int b = hex_byte(r, i);
    if (b < 0) return "not a hex digit";
    sum += unsigned(b);
  }
  if (sum % 256 != 0) return "checksum does not match";
  return {};
}

// Registered with the drive as a Sim_Function, so the drive calls sync, written and words_written.
// The public class reads this state only through with_state.
class Sim_Firmware::Impl final : public Sim_Function {
 public:
  Options options;
  Stage stage = Stage::Idle;
  bool open = false;  // an image of several blocks is under way
  std::vector<Block> blocks;
  std::string refusal;
  int64_t write_start = 0;

  void sync(Sim_Access& d) override {
    // Only a writing image with done allowed can finish.
    if (stage != Stage::Writing || options.never_done) return;
    if (d.clock_ms() - write_start < options.write_ms) return;
    stage = Stage::Done;
    // Done keeps the busy bit set alongside the done bit.
    set_bits(d, Firmware_Busy_Bit | Firmware_Done_Bit);
  }

  void written(Sim_Access& d, uint8_t group, uint8_t item, uint32_t value) override {
    if (group != Control_Group || item != Control_Item || value != Restart_Value) return;
    stage = Stage::Idle;
    open = false;
    set_bits(d, 0);
  }

  void words_written(Sim_Access& d, uint32_t address, uint32_t count) override {
    if (address < Firmware_First_Word || address >= Firmware_End_Word) return;
    Block b;
    b.phase = int(address / 256);
    b.lines = int(address % 256);
    std::vector<uint8_t> bytes(size_t(count) * 4);
    for (uint32_t j = 0; j < count; ++j) {
      // The word address wraps into the 65536-word memory. Each word's bytes are copied in the
      // host's byte order.
      const uint32_t w = d.words()[(address + j) & 0xFFFF];
      std::memcpy(&bytes[size_t(j) * 4], &w, 4);
    }
    if (b.phase == 1) {
      // A new image: whatever came before is forgotten.
      blocks.clear();
      refusal.clear();
      stage = Stage::Receiving;
      open = true;
      set_bits(d, 0);
    } else if (!open) {
      blocks.clear();
      refusal.clear();
      set_bits(d, 0);
      if (b.phase == 2) {
        stage = Stage::Refused;
        refusal = "a further block without a first one";
        blocks.push_back(b);
        return;
      }
      stage = Stage::Receiving;  // an image of one block
    }
    // Blocks after a refusal are still rebuilt and kept. Only the first failure sets the refusal
    // text, because the stage is then no longer Receiving.
    const std::string why = rebuild(bytes, b);
    blocks.push_back(b);
    if (stage == Stage::Receiving && !why.empty()) {
      stage = Stage::Refused;
      refusal = "block " + std::to_string(blocks.size()) + ": " + why;
    }
    // Phases 1 and 2 wait for more blocks; only phase 3 closes the image.
    if (b.phase != 3) return;
    open = false;
    if (stage != Stage::Receiving) return;
    if (options.write_fails) {
      stage = Stage::Refused;
      refusal = "the flash write failed";
      return;
    }
    if (options.silent_ms > 0) d.go_silent(options.silent_ms);
    stage = Stage::Writing;
    write_start = d.clock_ms();
    set_bits(d, Firmware_Busy_Bit);
    // Calling sync at once lets a write_ms of 0 reach Done right away.
    sync(d);
  }

  // Splits the block's text into its records; empty when the block is good.
  static std::string rebuild(const std::vector<uint8_t>& bytes, Block& b) {
    // The text must end at a NUL, and every byte after it must be zero.
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    if (nul == bytes.end()) return "no NUL behind the text";
    if (std::any_of(nul, bytes.end(), [](uint8_t c) { return c != 0; })) return "bytes other than 0 behind the NUL";
    const std::string text(bytes.begin(), nul);
    size_t pos = 0;
    while (pos < text.size()) {
      const int count = hex_byte(text, pos + 1);
      // An unreadable byte count takes the rest of the text as one record, so check_hex_record
      // reports why it is bad.
      const size_t length = count < 0 ? text.size() - pos : size_t(11 + 2 * count);
      const std::string record = text.substr(pos, length);
      b.records.push_back(record);
      const std::string why = check_hex_record(record);
      if (!why.empty()) return "record " + std::to_string(b.records.size()) + ": " + why;
      pos += length;
    }
    // Even when every record is good, the count must equal the lines part of the address.
    if (int(b.records.size()) != b.lines)
      return std::to_string(b.records.size()) + " records where the address says " + std::to_string(b.lines);
    return {};
  }

  // Bits 24 and 25 of the status word := bits; the rest stays.
  static void set_bits(Sim_Access& d, uint32_t bits) {
    const uint32_t mask = Firmware_Busy_Bit | Firmware_Done_Bit;
    // A missing status register reads as 0.
    const uint32_t v = d.value(Firmware_Status_Group, Firmware_Status_Item).value_or(0);
    d.set_value(Firmware_Status_Group, Firmware_Status_Item, (v & ~mask) | bits);
  }
};

Sim_Firmware::Sim_Firmware(DriveSim& drive) : Sim_Firmware(drive, Options{}) {}

Sim_Firmware::Sim_Firmware(DriveSim& drive, Options options) : drive_(drive), impl_(std::make_shared<Impl>()) {
  impl_->options = options;
  drive_.with_state([](Sim_Access& d) {
    // The status word is created only when absent, so an existing register and its other bits are
    // kept.
    if (!d.get_register(Firmware_Status_Group, Firmware_Status_Item))
      d.set_register(Firmware_Status_Group, Firmware_Status_Item, Register::raw(0, false));
  });
  drive_.add_function(impl_);
}

// Only the hook is removed, so the status register stays on the drive.
Sim_Firmware::~Sim_Firmware() { drive_.remove_function(impl_.get()); }

void Sim_Firmware::set_options(Options options) {
  drive_.with_state([&](Sim_Access&) { impl_->options = options; });
}

Sim_Firmware::State Sim_Firmware::state() const {
  State s;
  // Copies the state inside with_state, the same way every other access here reaches Impl.
  drive_.with_state([&](Sim_Access&) {
    s.stage = impl_->stage;
    s.blocks = impl_->blocks;
    s.refusal = impl_->refusal;
  });
  return s;
}

std::vector<std::string> Sim_Firmware::records() const {
  std::vector<std::string> all;
  // Records are joined in block order, and refused blocks are included.
  for (const Block& b : state().blocks) all.insert(all.end(), b.records.begin(), b.records.end());
  return all;
}

// Drops only Cmd_Read requests aimed at the status word, for the next `count` such requests.
Fault_Rule status_read_timeouts(int count) {
  Fault_Rule r;
  r.action = Fault::Drop;
  r.command = Cmd_Read;
  r.reg = std::make_pair(Firmware_Status_Group, Firmware_Status_Item);
  r.count = count;
  return r;
}

}  // namespace krv_sim
