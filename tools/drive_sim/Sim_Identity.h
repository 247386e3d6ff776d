// The identification a simulated drive answers the bus scan and the drive
// information with: servo type, hardware and firmware versions, firmware
// build, identifier, axis names, serial number, user code and MAC address.
//
// Registers (group, item):
//   (0,0)-(0,4)   type: five four-character codes; the program shows each
//                 trimmed of spaces, cut at the first zero byte, joined by "-"
//   (0,5)         hardware version, a.b.c.d with a in the lowest byte
//   (0,6)         firmware version, likewise
//   (0,7)-(0,11)  firmware build: five codes shown as
//                 C7 + " " + C8 + C9 + ", " + C10 + ":" + C11
//   (0,13)        identifier (signed)
//   (0,20)-(0,23) serial number, 16 characters
//   (0,24)-(0,27) user code, 16 characters
//   (0,30),(0,31) MAC address: low 32 bits, high 16 bits
//   (3,0)-(3,2)   name of axis 1, 12 characters; (4,0)-(4,2) of axis 2
// Texts are stored four characters a register, the first character in the
// lowest byte; a shorter text is padded with zero bytes (so a code may end in
// zero bytes, or in spaces when the text holds them).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krv_sim {

class DriveSim;

// Four characters as a register holds them (longer texts are cut to four).
uint32_t code4(std::string_view text);
// A register's four bytes from the lowest, up to the first zero byte.
std::string code4_text(uint32_t value);
// A version a.b.c.d as one register, a in the lowest byte.
constexpr uint32_t version4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

struct Identity {
  std::array<std::string, 5> type;       // (0,0)-(0,4), one code each
  uint32_t hardware = 0;                 // (0,5)
  uint32_t firmware = 0;                 // (0,6)
  std::array<std::string, 5> build;      // (0,7)-(0,11), one code each
  int32_t id = 0;                        // (0,13)
  std::array<std::string, 2> axis_name;  // axis 1 (3,0)-(3,2), axis 2 (4,0)-(4,2)
  std::string serial;                    // (0,20)-(0,23)
  std::string user_code;                 // (0,24)-(0,27)
  uint64_t mac = 0;                      // (0,30) low, (0,31) high

  // The identity drive N has unless told otherwise. Every drive differs in
  // identifier (1000 + N), serial number ("SIM-00000000000N" in 16 digits and
  // letters), user code ("DEMO STATION NN") and MAC address (02:4B:52:56:00:NN);
  // type, axis names, firmware version and build come from a table of four,
  // hardware version is 0.0.4.7 (0.0.5.0 for the KRVS type):
  //   N % 4 == 1: "KRVD-2-20-A-BLU", "Feeder X" / "Feeder Y", 3.20.0.1, "Nov 28 2026, 09:15"
  //   N % 4 == 2: "KRVD-2-40-B-RED", "Press" / "Conveyor", 3.21.2.0, "Dec 3 2026, 16:40"
  //   N % 4 == 3: "KRVS-1-10-A-GRN", "Lift" / "Turntable", 2.8.0.5, "Jul 9 2026, 11:02"
  //   N % 4 == 0: "KRVD-2-80-C-YEL", "Gantry X" / "Gantry Z", 3.20.0.1, "Nov 28 2026, 09:15"
  // The type codes of the first two mix the paddings: "20" is stored with two
  // spaces, "40" with two zero bytes.
  static Identity defaults(int drive_index);

  // The registers of this identity (axis: -1 common, 0 axis 1, 1 axis 2);
  // serial number, user code and axis names are writable.
  struct Reg {
    uint8_t group, item;
    uint32_t value;
    bool writable;
    int axis;
  };
  std::vector<Reg> registers() const;

  // Sets one field from text, as the command-line drive takes it:
  //   type=KRVD-2-20-A-BLU (split at "-"), hw=0.0.4.7, fw=3.20.0.1,
  //   build=Dec|14 2|026|14|30 (the five codes split at "|"), id=1001,
  //   name1=..., name2=..., serial=..., user=..., mac=02:4B:52:56:00:01.
  // False (field unchanged) on an unknown field or a malformed value.
  bool set_field(std::string_view field, std::string_view value);
};

// Writes the identity's registers into the drive: a register the drive
// already has keeps its writable flag and widens its limits to take the value;
// a new one is a raw register. Without a second axis, (4,0)-(4,2) are left out.
void write_identity(DriveSim& drive, const Identity& identity, bool second_axis);

}  // namespace krv_sim
