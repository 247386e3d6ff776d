// The drive's user program: the upload check, the program's states, the flash
// copy and the messages of a running program.
#include "Sim_User_Program.h"

#include <algorithm>
#include <cstring>

#include "User_Prog_Empty.h"

namespace krv_sim {

namespace {

// Header layout as checked below: bytes 0-3 are the magic, 4-7 the size, 8-15 the time stamp, and
// 16-47 must be zero.
constexpr uint32_t Header_Bytes = 48;

// Copies four bytes starting at at; the caller keeps at+4 within b.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, &b[at], 4);
  return v;
}

}  // namespace

std::vector<uint8_t> message_block(const std::string& text, uint64_t time_us) {
  std::vector<uint8_t> b(Message_Block_Size, 0);
  // Text past 248 bytes is cut off. The zero fill leaves a shorter text NUL-ended and keeps bytes
  // 248-255 free for the time stamp.
  std::copy_n(text.begin(), std::min<size_t>(text.size(), 248), b.begin());
  std::memcpy(&b[248], &time_us, 8);
  return b;
}

class Sim_User_Program::Impl final : public Sim_Function {
 public:
  Options options;
  Stage stage = Stage::Not_Loaded;
  int32_t error_code = 0;
  std::vector<uint8_t> program;
  int64_t time_stamp = 0;
  bool empty_program = false;
  int checks = 0;
  int flash_copies = 0;
  int messages = 0;
  int64_t next_message_ms = 0;
  bool flash_pending = false;
  bool flash_done = false;
  // flash_start and flash_pending time the copy on the drive clock; flash_done feeds the
  // Flash_Done flag.
  int64_t flash_start = 0;

  void sync(Sim_Access& d) override {
    const int64_t now = d.clock_ms();
    // For example, a copy started at 1000 with flash_ms 300 completes on the first sync at 1300 or
    // later. flash_never keeps it pending for good.
    if (flash_pending && !options.flash_never && now - flash_start >= options.flash_ms) {
      flash_pending = false;
      flash_done = true;
      ++flash_copies;
    }
    if (stage == Stage::Running && options.message_ms > 0) {
      // A long jump of the clock prints only what the ring can hold.
      const int64_t due = (now - next_message_ms) / options.message_ms + 1;
      if (due > Message_Blocks) next_message_ms += (due - Message_Blocks) * options.message_ms;
      while (next_message_ms <= now) {
        // The start message takes count 0, so the first periodic message reads "cycle 1".
        print(d, "User program cycle " + std::to_string(messages), next_message_ms);
        next_message_ms += options.message_ms;
      }
    }
    publish(d);
  }

  void written(Sim_Access& d, uint8_t group, uint8_t item, uint32_t value) override {
    if (group != User_Prog_Group) return;
    if (item == User_Prog_Item::Command) command(d, value);
    if (item == User_Prog_Item::Flash_Command && value == 1) {
      flash_pending = true;
      flash_done = false;
      flash_start = d.clock_ms();
      // Syncing at once lets a copy with flash_ms 0 finish within the same write.
      sync(d);
    }
    publish(d);
  }

  void command(Sim_Access& d, uint32_t value) {
    const bool has_program = stage == Stage::Loaded || stage == Stage::Running || stage == Stage::Paused ||
                             stage == Stage::Ended;
    switch (value) {
      case 0:
        // Pause only acts on a running program and is ignored in any other stage.
        if (stage == Stage::Running) stage = Stage::Paused;
        break;
      case 1:
        // Start acts only from Loaded or Paused. Resuming from Paused keeps the message count and
        // prints no start message.
        if (stage != Stage::Loaded && stage != Stage::Paused) break;
        if (empty_program) {
          // Its main returns at once.
          stage = Stage::Ended;
          error_code = User_Prog_End_Of_Main;
          break;
        }
        if (stage == Stage::Loaded) {
          messages = 0;
          print(d, "User program started", d.clock_ms());
        }
        // The next message is due one period after the start or the resume.
        next_message_ms = d.clock_ms() + options.message_ms;
        stage = Stage::Running;
        break;
      case 2:
        check_upload(d);
        break;
      case 3:
        if (!has_program) break;
        // Restart returns any stage that holds a program, including Ended, to Loaded and clears
        // the error code.
        stage = Stage::Loaded;
        error_code = 0;
        break;
      default:
        break;
    }
  }

  void check_upload(Sim_Access& d) {
    ++checks;
    // This is cleared even when the check below fails.
    flash_done = false;  // the flash holds an older program now
    const std::vector<uint8_t> header = d.plc(0, Header_Bytes);
    const uint32_t size = le32(header, 4);
    // The size is bounded before the full stream is read, so an absurd size never triggers a huge
    // PLC read.
    const bool fits = size <= User_Prog_Memory_Bytes;
    bool good = fits && std::memcmp(header.data(), "KR02", 4) == 0 &&
                std::all_of(header.begin() + 16, header.end(), [](uint8_t c) { return c == 0; });
    std::vector<uint8_t> stream;
    if (good) {
      stream = d.plc(0, Header_Bytes + size + 4);
      uint32_t sum = 0;
      // Only whole words up to the program's end are summed. For example, with size 6 the words at
      // 0..48 are summed and the checksum is read at offset 54.
      for (size_t at = 0; at + 4 <= Header_Bytes + size; at += 4) sum += le32(stream, at);
      good = sum == le32(stream, Header_Bytes + size);
    }
    if (!good) {
      stage = Stage::Bad_Upload;
      error_code = User_Prog_Checksum_Error;
      // A bad upload drops any earlier good program.
      program.clear();
      empty_program = false;
      return;
    }
    program.assign(stream.begin() + Header_Bytes, stream.begin() + Header_Bytes + size);
    std::memcpy(&time_stamp, &stream[8], 8);
    const auto empty = User_Prog_Empty_Bytes();
    // The empty program is recognised by exact byte equality with the built-in image.
    empty_program = std::equal(program.begin(), program.end(), empty.begin(), empty.end());
    stage = Stage::Loaded;
    error_code = 0;
  }

  void print(Sim_Access& d, const std::string& text, int64_t at_ms) {
    // The drive clock's milliseconds become the block's microsecond time stamp.
    d.push_message(message_block(text, uint64_t(at_ms) * 1000));
    ++messages;
  }

  uint32_t flags() const {
    using namespace User_Prog_Flag;
    uint32_t f = flash_done ? Flash_Done : 0;
    switch (stage) {
      case Stage::Not_Loaded: break;
      case Stage::Bad_Upload: f |= Error; break;
      case Stage::Loaded: f |= Loaded; break;
      case Stage::Running: f |= Loaded | Running; break;
      case Stage::Paused: f |= Loaded | Paused; break;
      // An ended program reports Loaded together with Error, and error_code tells this apart from
      // a bad upload.
      case Stage::Ended: f |= Loaded | Error; break;
    }
    return f;
  }

  void publish(Sim_Access& d) const {
    d.set_value(User_Prog_Group, User_Prog_Item::Flags, flags());
    d.set_value(User_Prog_Group, User_Prog_Item::Error_Code, uint32_t(error_code));
  }
};

Sim_User_Program::Sim_User_Program(DriveSim& drive) : Sim_User_Program(drive, Options{}) {}

// Creates the six registers only when the drive lacks them, then publishes the initial flags and
// error code.
Sim_User_Program::Sim_User_Program(DriveSim& drive, Options options)
    : drive_(drive), impl_(std::make_shared<Impl>()) {
  impl_->options = options;
  drive_.with_state([this](Sim_Access& d) {
    auto make = [&](uint8_t g, uint8_t i, bool writable) {
      if (!d.get_register(g, i)) d.set_register(g, i, Register::raw(0, writable));
    };
    make(User_Prog_Group, User_Prog_Item::Command, true);
    make(User_Prog_Group, User_Prog_Item::Flags, false);
    make(User_Prog_Group, User_Prog_Item::Error_Code, false);
    make(User_Prog_Group, User_Prog_Item::Flash_Command, true);
    make(Message_Counter_Group, Message_Counter_Item, false);
    make(Autostart_Group, Autostart_Item, true);
    impl_->publish(d);
  });
  drive_.add_function(impl_);
}

Sim_User_Program::~Sim_User_Program() { drive_.remove_function(impl_.get()); }

void Sim_User_Program::set_options(Options options) {
  // Options are changed only inside with_state, the same way state() reads Impl.
  drive_.with_state([&](Sim_Access&) { impl_->options = options; });
}

Sim_User_Program::State Sim_User_Program::state() const {
  State s;
  drive_.with_state([&](Sim_Access&) {
    const Impl& p = *impl_;
    s.stage = p.stage;
    s.flags = p.flags();
    s.error_code = p.error_code;
    s.program = p.program;
    s.time_stamp = p.time_stamp;
    s.empty_program = p.empty_program;
    s.checks = p.checks;
    s.flash_copies = p.flash_copies;
    s.messages = p.messages;
  });
  return s;
}

}  // namespace krv_sim
