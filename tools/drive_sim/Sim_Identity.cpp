// The identification registers of a simulated drive.
#include "Sim_Identity.h"

#include "DriveSim.h"

#include <algorithm>
#include <charconv>

namespace krv_sim {

// Packs up to four characters with the first one in the lowest byte. Missing characters stay 0, so
// "C" gives 0x43 and "KRVDX" uses only "KRVD".
uint32_t code4(std::string_view text) {
  uint32_t v = 0;
  for (size_t j = 0; j < 4 && j < text.size(); ++j) v |= uint32_t(uint8_t(text[j])) << (8 * j);
  return v;
}

// Stops at the first zero byte, so Forty_Zeros decodes to "40" while Twenty_Spaces keeps its two
// spaces.
std::string code4_text(uint32_t value) {
  std::string s;
  for (int j = 0; j < 4; ++j) {
    char c = char((value >> (8 * j)) & 0xFF);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

namespace {

struct Variant {
  const char* type[5];
  const char* names[2];
  uint32_t hardware;
  uint32_t firmware;
  const char* build[5];
};

// A code with its padding spelled out: "20" followed by two spaces, "40" by two zero bytes.
const std::string_view Twenty_Spaces{"20  ", 4};
// The length is given explicitly, because a plain literal would end at the first NUL.
const std::string_view Forty_Zeros{"40\0\0", 4};

std::string two_digits(int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); }

// Succeeds only if the whole string parses, so "12x" and "" both fail.
bool to_u64(std::string_view s, uint64_t& out, int base = 10) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at every `sep`.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t p = s.find(sep);
    out.push_back(s.substr(0, p));
    if (p == std::string_view::npos) return out;
    s.remove_prefix(p + 1);
  }
}

// "a.b.c.d" with a in the lowest byte.
bool parse_version(std::string_view s, uint32_t& out) {
  auto parts = split(s, '.');
  if (parts.size() != 4) return false;
  uint32_t v = 0;
  for (size_t j = 0; j < 4; ++j) {
    uint64_t b = 0;
    if (!to_u64(parts[j], b) || b > 255) return false;
    v |= uint32_t(b) << (8 * j);
  }
  out = v;
  return true;
}

}  // namespace

Identity Identity::defaults(int n) {
  static const Variant variants[4] = {
      {{"KRVD", "2", "80", "C", "YEL"}, {"Gantry X", "Gantry Z"}, version4(0, 0, 4, 7), version4(3, 20, 0, 1),
       {"Nov", "28 2", "026", "09", "15"}},
      {{"KRVD", "2", "20", "A", "BLU"}, {"Feeder X", "Feeder Y"}, version4(0, 0, 4, 7), version4(3, 20, 0, 1),
       {"Nov", "28 2", "026", "09", "15"}},
      {{"KRVD", "2", "40", "B", "RED"}, {"Press", "Conveyor"}, version4(0, 0, 4, 7), version4(3, 21, 2, 0),
       {"Dec", "3 20", "26", "16", "40"}},
      {{"KRVS", "1", "10", "A", "GRN"}, {"Lift", "Turntable"}, version4(0, 0, 5, 0), version4(2, 8, 0, 5),
       {"Jul", "9 20", "26", "11", "02"}},
  };
  // Wraps any n, including negative ones, into 0..3; for example, n = -1 picks variant 3.
  const int k = ((n % 4) + 4) % 4;
  const Variant& v = variants[k];
  Identity id;
  for (size_t j = 0; j < 5; ++j) {
    id.type[j] = v.type[j];
    id.build[j] = v.build[j];
  }
  if (k == 1) id.type[2] = std::string(Twenty_Spaces);
  if (k == 2) id.type[2] = std::string(Forty_Zeros);
  id.hardware = v.hardware;
  id.firmware = v.firmware;
  id.axis_name = {v.names[0], v.names[1]};
  id.id = 1000 + n;
  std::string digits = std::to_string(n);
  // Zero-pads the number to 12 digits, so n = 7 gives "SIM-000000000007".
  id.serial = "SIM-" + std::string(12 - std::min<size_t>(12, digits.size()), '0') + digits;
  id.user_code = "DEMO STATION " + two_digits(n);
  // Only the low byte of n goes into the address.
  id.mac = 0x024B52560000ull | uint8_t(n);
  return id;
}

std::vector<Identity::Reg> Identity::registers() const {
  std::vector<Reg> r;
  // Splits text into 4-character codes, one per register. Registers beyond the text get 0, and
  // text beyond `regs` x 4 characters is dropped.
  auto text = [&](uint8_t group, uint8_t first, const std::string& s, size_t regs, bool writable, int axis) {
    for (size_t j = 0; j < regs; ++j) {
      std::string_view piece = 4 * j < s.size() ? std::string_view(s).substr(4 * j, 4) : std::string_view();
      r.push_back({group, uint8_t(first + j), code4(piece), writable, axis});
    }
  };
  // Group 0 holds items 0..4 type, 5 hardware, 6 firmware, 7..11 build, 13 id, 20..23 serial,
  // 24..27 user code, and 30..31 the address.
  for (uint8_t j = 0; j < 5; ++j) r.push_back({0, j, code4(type[j]), false, -1});
  r.push_back({0, 5, hardware, false, -1});
  r.push_back({0, 6, firmware, false, -1});
  for (uint8_t j = 0; j < 5; ++j) r.push_back({0, uint8_t(7 + j), code4(build[j]), false, -1});
  r.push_back({0, 13, uint32_t(id), false, -1});
  text(0, 20, serial, 4, true, -1);
  text(0, 24, user_code, 4, true, -1);
  r.push_back({0, 30, uint32_t(mac), false, -1});
  // Item 31 holds the upper 16 bits of the 48-bit address, and item 30 holds the lower 32 bits.
  r.push_back({0, 31, uint32_t(mac >> 32) & 0xFFFFu, false, -1});
  text(3, 0, axis_name[0], 3, true, 0);
  text(4, 0, axis_name[1], 3, true, 1);
  return r;
}

bool Identity::set_field(std::string_view field, std::string_view value) {
  // Type parts are separated by '-' and build parts by '|'. All five parts are checked before any
  // is assigned, so a failure leaves the codes unchanged.
  if (field == "type" || field == "build") {
    auto parts = split(value, field == "type" ? '-' : '|');
    if (parts.size() != 5) return false;
    auto& codes = field == "type" ? type : build;
    for (size_t j = 0; j < 5; ++j) {
      if (parts[j].size() > 4) return false;
    }
    for (size_t j = 0; j < 5; ++j) codes[j] = std::string(parts[j]);
    return true;
  }
  if (field == "hw") return parse_version(value, hardware);
  if (field == "fw") return parse_version(value, firmware);
  if (field == "id") {
    int32_t v = 0;
    auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    // Accepts only a whole signed decimal that fits in int32.
    if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
    id = v;
    return true;
  }
  auto text_field = [&](std::string& out, size_t max) {
    // The limits match the registers: 12 characters fill 3 name registers and 16 fill 4 serial or
    // user registers.
    if (value.size() > max) return false;
    out = std::string(value);
    return true;
  };
  if (field == "name1") return text_field(axis_name[0], 12);
  if (field == "name2") return text_field(axis_name[1], 12);
  if (field == "serial") return text_field(serial, 16);
  if (field == "user") return text_field(user_code, 16);
  if (field == "mac") {
    auto parts = split(value, ':');
    if (parts.size() != 6) return false;
    uint64_t m = 0;
    for (auto p : parts) {
      uint64_t b = 0;
      // Each part must be exactly two hex digits, and the first part becomes the highest byte.
      if (p.size() != 2 || !to_u64(p, b, 16)) return false;
      m = m << 8 | b;
    }
    mac = m;
    return true;
  }
  return false;
}

void write_identity(DriveSim& drive, const Identity& identity, bool second_axis) {
  for (const Identity::Reg& f : identity.registers()) {
    // Group 4 registers (axis 1) are written only when the drive has a second axis.
    if (f.axis == 1 && !second_axis) continue;
    auto old = drive.get_register(f.group, f.item);
    // An existing register keeps its type and limits; only its value, default and motion are
    // replaced.
    Register r = old ? *old : Register::raw(f.value, f.writable);
    r.value = r.def = f.value;
    r.motion = Motion{};
    // When the code falls outside those limits, an Int32 register takes the full signed range as
    // raw bits. Any other register takes 0..0xFFFFFFFF, with Float turned into Raw.
    if (!r.in_range(f.value)) {
      // A parameter of the definition file at the same address: its limits widen.
      if (r.type == Reg_Type::Int32) {
        r.min = 0x80000000u;
        r.max = 0x7FFFFFFFu;
      } else {
        r.type = r.type == Reg_Type::Float ? Reg_Type::Raw : r.type;
        r.min = 0;
        r.max = 0xFFFFFFFFu;
      }
    }
    drive.set_register(f.group, f.item, r);
  }
}

}  // namespace krv_sim
