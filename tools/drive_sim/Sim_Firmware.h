// The drive's firmware channel: a new firmware image arrives as blocks of
// Intel HEX text in word memory, and the drive reports through two bits of
// its status word (19, 31) how writing it into flash goes.
//
// A block is written with command 20 at word address phase x 256 + lines:
// phase 1 opens an image, 2 continues it, 3 closes it (an image of one block
// is sent with phase 3 alone). The block's words hold the HEX records one
// after the other without line breaks, then a NUL, then zero bytes to the end
// of the last word. The drive rebuilds the records of each block and checks
// them: every record starts with ':', is as long as its byte count says and
// has a valid checksum; the block holds exactly `lines` records; the NUL
// follows the last record and only zero bytes follow the NUL; blocks come in
// phase order. The first block that fails refuses the image.
//
// After the last block (phase 3) a good image sets bit 25 of the status word
// (busy writing) and, once `write_ms` of the drive's clock have passed, also
// bit 24 (done); a refused image, or one whose flash write fails
// (write_fails), leaves both bits clear. A phase 1 block
// starts over, clearing both bits. A restart of the drive (the control word
// (17, 0) written as 128) clears them too. The other bits of the status word
// belong to the storage commands and are left alone.
//
// Read time-outs of the status word are the drive's ordinary faults
// (status_read_timeouts below).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DriveSim.h"
#include "KRV_Drive_Commands.h"

namespace krv_sim {

constexpr uint8_t Firmware_Status_Group = 19;
constexpr uint8_t Firmware_Status_Item = 31;
constexpr uint32_t Firmware_Busy_Bit = krv_drive::Status_Firmware_Busy;
constexpr uint32_t Firmware_Done_Bit = krv_drive::Status_Firmware_Done;
constexpr uint32_t Firmware_First_Word = 256;
constexpr uint32_t Firmware_End_Word = 1024;

class Sim_Firmware {
 public:
  struct Options {
    int64_t write_ms = 2000;  // clock time from the last block to done
    bool never_done = false;  // stays busy
    // After the last block of a good image the drive answers nothing for
    // this long (real time) while it writes its flash.
    int silent_ms = 0;
    bool write_fails = false;  // the flash write fails: both bits clear, the image refused
  };
  // Attaches to the drive; creates the status word when the drive lacks it.
  explicit Sim_Firmware(DriveSim& drive);
  Sim_Firmware(DriveSim& drive, Options options);
  ~Sim_Firmware();  // detaches (the registers stay)
  Sim_Firmware(const Sim_Firmware&) = delete;
  Sim_Firmware& operator=(const Sim_Firmware&) = delete;

  void set_options(Options options);

  enum class Stage : uint8_t { Idle, Receiving, Writing, Done, Refused };
  struct Block {
    int phase = 0;
    int lines = 0;
    std::vector<std::string> records;  // as rebuilt from the block's text
  };
  struct State {
    Stage stage = Stage::Idle;
    std::vector<Block> blocks;  // of the current (or last) image
    std::string refusal;        // why the image was refused
  };
  State state() const;
  // The image's records in order (every block's records joined).
  std::vector<std::string> records() const;

 private:
  class Impl;
  DriveSim& drive_;
  std::shared_ptr<Impl> impl_;
};

// Checks one Intel HEX record (without line break): ':' then pairs of hex
// digits; the byte count matches the length; the checksum makes the sum of
// all bytes 0 modulo 256. Empty text when good, otherwise why not.
std::string check_hex_record(const std::string& record);

// The next `count` requests that read the status word get no answer (the
// library sends a register request up to four times before it gives up).
Fault_Rule status_read_timeouts(int count);

}  // namespace krv_sim
