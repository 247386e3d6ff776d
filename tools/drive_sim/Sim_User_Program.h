// The drive's user program: uploaded into PLC memory, checked, started,
// paused, restarted, copied into flash, and printing debug messages into the
// message ring while it runs.
//
// Registers (group 24 unless said):
//   0  command: 0 pause, 1 start, 2 take the uploaded program, 3 restart
//   1  flag word: bit 0 running, 1 paused, 3 error, 4 flash copy done,
//      5 program loaded
//   2  error code: -15 the upload's check failed, 1 the program's main ended
//   4  flash command: 1 starts copying the program into flash (bit 4 of the
//      flag word comes `flash_ms` later; never with flash_never; the next
//      upload clears it); 0 ends the command and changes nothing
//   5  message counter (the ring's blocks written, modulo 256)
//   (0, 17) autostart
//
// The upload stream lies in PLC memory from byte 0 (written with command 30 at
// any address and in any pieces): "KR02", the program's size (32 bits), a
// time stamp (64 bits), 32 zero bytes, the program, and a checksum: the sum
// modulo 2^32 of the stream's whole 32-bit words up to the end of the program
// (1 to 3 bytes at the end of the program that do not fill a word are not
// summed). Command 2 checks magic, size and checksum: a good stream loads the
// program (flag word 0x20), anything else is the error -15 (flag word 0x08).
//
// Start runs a loaded or paused program (0x21): it prints "User program
// started", then one message every `message_ms` of the drive's clock, each
// with the clock in microseconds as its time stamp. Pause holds it (0x22);
// restart returns a loaded program to the loaded state. The built-in empty
// program (resources/User_Prog_Empty.bin) is recognised: started, its main
// ends at once (flag word 0x28, error code 1) and it prints nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DriveSim.h"

namespace krv_sim {

constexpr uint8_t User_Prog_Group = 24;
namespace User_Prog_Item {
constexpr uint8_t Command = 0;
constexpr uint8_t Flags = 1;
constexpr uint8_t Error_Code = 2;
constexpr uint8_t Flash_Command = 4;
}  // namespace User_Prog_Item
constexpr uint8_t Autostart_Group = 0;
constexpr uint8_t Autostart_Item = 17;

namespace User_Prog_Flag {
constexpr uint32_t Running = 1;
constexpr uint32_t Paused = 2;
constexpr uint32_t Error = 8;
constexpr uint32_t Flash_Done = 16;
constexpr uint32_t Loaded = 32;
}  // namespace User_Prog_Flag

constexpr int32_t User_Prog_Checksum_Error = -15;
constexpr int32_t User_Prog_End_Of_Main = 1;
// The largest program the drive takes.
constexpr uint32_t User_Prog_Memory_Bytes = 16u << 20;

// A message block of the ring: the text (at most 248 bytes, NUL-ended when
// shorter) and the time stamp in microseconds at byte 248, little-endian.
std::vector<uint8_t> message_block(const std::string& text, uint64_t time_us);

class Sim_User_Program {
 public:
  struct Options {
    int64_t message_ms = 1000;  // a running program prints this often
    int64_t flash_ms = 300;     // flash copy time
    bool flash_never = false;   // the flash copy never ends
  };
  // Attaches to the drive; creates the registers the drive lacks.
  explicit Sim_User_Program(DriveSim& drive);
  Sim_User_Program(DriveSim& drive, Options options);
  ~Sim_User_Program();  // detaches (the registers stay)
  Sim_User_Program(const Sim_User_Program&) = delete;
  Sim_User_Program& operator=(const Sim_User_Program&) = delete;

  void set_options(Options options);

  enum class Stage : uint8_t { Not_Loaded, Bad_Upload, Loaded, Running, Paused, Ended };
  struct State {
    Stage stage = Stage::Not_Loaded;
    uint32_t flags = 0;
    int32_t error_code = 0;
    std::vector<uint8_t> program;  // of the last good upload
    int64_t time_stamp = 0;        // its header's time field
    bool empty_program = false;    // it is the built-in empty program
    int checks = 0;                // uploads checked (command 2)
    int flash_copies = 0;          // flash copies finished
    int messages = 0;              // printed since the last start
  };
  State state() const;

 private:
  class Impl;
  DriveSim& drive_;
  std::shared_ptr<Impl> impl_;
};

}  // namespace krv_sim
