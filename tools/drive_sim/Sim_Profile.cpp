// Reading a parameter-definition file and turning it into a simulated drive.
#include "Sim_Profile.h"

#include "DriveSim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace krv_sim {

namespace {

// Strips every byte up to and including the space from both ends, so tabs and the '\r' of CRLF
// lines go too; an all-blank string gives an empty one.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && uint8_t(s[b]) <= ' ') ++b;
  while (e > b && uint8_t(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Always returns at least one piece: "" gives {""}, and "a||b" gives "a", "", "b", so item
// positions stay fixed when items are empty.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

// Decimal (with sign), or hexadecimal after "$" or "0x".
bool to_int(const std::string& text, int64_t& out) {
  std::string s = trim(text);
  if (s.empty()) return false;
  int base = 10;
  size_t skip = 0;
  if (s[0] == '$') {
    base = 16;
    skip = 1;
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    // Needs at least one character after "0x"; a bare "0x" falls to base 10 and fails on the 'x'.
    base = 16;
    skip = 2;
  }
  const char* b = s.data() + skip;
  const char* e = s.data() + s.size();
  // Hex values take no sign; a decimal '+' is skipped because from_chars accepts only '-'.
  if (b == e || (base == 16 && *b == '-')) return false;
  if (*b == '+' && base == 10) ++b;
  auto r = std::from_chars(b, e, out, base);
  // The whole text must be used and the value must fit int32 or uint32, so "$FFFFFFFF" and
  // "-2147483648" pass while "4294967296" fails.
  return r.ec == std::errc() && r.ptr == e && out >= INT32_MIN && out <= UINT32_MAX;
}

// The file's text as 8-bit characters: UTF-16LE (with byte-order mark) is taken
// character by character, non-ASCII characters become '?'.
std::string decode(const std::string& raw) {
  // Each byte pair is one code unit, low byte first; an odd trailing byte is dropped, and every
  // unit of 128 or above becomes '?'.
  if (raw.size() >= 2 && uint8_t(raw[0]) == 0xFF && uint8_t(raw[1]) == 0xFE) {
    std::string out;
    for (size_t j = 2; j + 1 < raw.size(); j += 2) {
      unsigned c = uint8_t(raw[j]) | unsigned(uint8_t(raw[j + 1])) << 8;
      out.push_back(c < 128 ? char(c) : '?');
    }
    return out;
  }
  // A UTF-8 byte-order mark is stripped; multibyte characters pass through unchanged.
  if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) return raw.substr(3);
  return raw;
}

uint32_t fnv(const std::string& s, uint32_t salt) {
  // FNV-1a over the bytes, with the salt mixed into the offset basis so one name gives a different
  // hash per salt.
  uint32_t h = 2166136261u ^ salt;
  for (char c : s) {
    h ^= uint8_t(c);
    h *= 16777619u;
  }
  return h;
}

// Little-endian packing: a lands in bits 0-7 and d in bits 24-31, so bytes4(1, 2, 3, 4) is
// 0x04030201.
uint32_t bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

// Sensor resistances in ohms: minimum, maximum, a value around room temperature.
struct Sensor_Range {
  int32_t min, max, value;
};
// Codes not listed, 2 among them, get the wide 0 to 100000 range.
Sensor_Range sensor_range(int code) {
  switch (code) {
    case 0: return {0, 5000, 120};      // thermal contact closed
    case 1: return {0, 5000, 300};      // PTC below its switching point
    case 3: return {495, 2547, 1039};   // KTY83-110 at 30 degrees
    case 4: return {356, 2632, 626};    // KTY84-130 at 30 degrees
    case 5: return {719, 2125, 1117};   // PT1000 at 30 degrees
    default: return {0, 100000, 1000};  // shown in ohms
  }
}

}  // namespace

// ---------------------------------------------------------------- reading

bool Sim_Profile::load(const std::string& path, std::string* error) {
  // Binary mode hands the byte-order mark and the UTF-16 byte pairs to decode untouched.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = path + ": file can not be opened or does not exist";
    return false;
  }
  std::ostringstream ss;
  ss << f.rdbuf();
  return parse(decode(ss.str()), path, error);
}

bool Sim_Profile::parse(const std::string& text, const std::string& file, std::string* error) {
  // Starting empty keeps an earlier file's parameters out, and fail clears them again, so after
  // false params() is empty.
  params_.clear();
  int line_no = 0;
  // Item numbers in messages are 1-based positions between the '|' separators.
  auto fail = [&](int line, int item, const std::string& msg) {
    if (error) *error = file + ":" + std::to_string(line) + ": item " + std::to_string(item) + ": " + msg;
    params_.clear();
    return false;
  };
  std::vector<std::string> lines = split(text, '\n');
  for (std::string line : lines) {
    ++line_no;
    line = trim(line);
    // ';' is cut first and then "//", so either one starts a comment anywhere on the line, even
    // inside an item.
    line = line.substr(0, line.find(';'));
    line = trim(line.substr(0, line.find("//")));
    if (line.empty()) continue;
    std::vector<std::string> it = split(line, '|');
    // Padding to 13 items makes it[11] and the numeric items readable on short lines; a missing
    // number reads as empty and fails in to_int.
    it.resize(std::max<size_t>(it.size(), 13));
    for (auto& s : it) s = trim(s);
    Sim_Param p;
    p.line = line_no;
    p.name = it[0];
    if (p.name.empty()) return fail(line_no, 1, "empty name");
    if (it[1].empty()) return fail(line_no, 2, "empty basic group");
    int64_t v[11] = {};
    // Maximum per item index: 2 common flag, 3 to 6 group and item per axis, 7 writable, 8
    // monitored, 9 value type; the other entries are not checked here.
    const int64_t limit[11] = {0, 0, 1, 255, 255, 255, 255, 1, 1, 14, 0};
    for (int k = 2; k <= 9; ++k) {
      if (!to_int(it[k], v[k]) || v[k] < 0 || v[k] > limit[k])
        return fail(line_no, k + 1, "\"" + it[k] + "\" is not a number from 0 to " + std::to_string(limit[k]));
    }
    p.common = v[2] == 1;
    p.group[0] = uint8_t(v[3]);
    p.item[0] = uint8_t(v[4]);
    p.group[1] = uint8_t(v[5]);
    p.item[1] = uint8_t(v[6]);
    p.writable = v[7] == 1;
    p.monitored = v[8] == 1;
    p.type = int(v[9]);
    // Item 12 holds backslash-separated entries, and the text before the first backslash is
    // skipped: "\1=On\0=Off" gives the pieces "", "1=On" and "0=Off".
    std::vector<std::string> pieces = split(it[11], '\\');
    if (p.type == 12) {
      for (size_t k = 1; k < pieces.size(); ++k) {
        std::string piece = trim(pieces[k]);
        // The first empty entry ends the list, so a trailing backslash is harmless and any later
        // entries are ignored.
        if (piece.empty()) break;
        size_t eq = piece.find('=');
        int64_t value;
        // to_int accepts values up to UINT32_MAX, but list values are stored as int32, so anything
        // above INT32_MAX is refused; an entry without '=' keeps an empty text.
        if (!to_int(piece.substr(0, eq), value) || value > INT32_MAX)
          return fail(line_no, 12, "value list entry \"" + piece + "\" has no valid value");
        p.list.push_back({int32_t(value), eq == std::string::npos ? std::string() : piece.substr(eq + 1)});
      }
      if (p.list.empty()) return fail(line_no, 12, "value list without entries");
    } else if (p.type == 14) {
      // A common parameter needs one reference, which is copied to the second axis below; a
      // per-axis one needs pieces 1 and 2.
      int refs = p.common ? 1 : 2;
      for (int a = 0; a < refs; ++a) {
        std::string piece = a + 1 < int(pieces.size()) ? trim(pieces[size_t(a) + 1]) : std::string();
        size_t colon = piece.find(':');
        if (colon == std::string::npos) return fail(line_no, 12, "sensor reference missing for axis " + std::to_string(a + 1));
        std::string first = trim(piece.substr(0, colon));
        int64_t x = 0, y = 0;
        if (!to_int(piece.substr(colon + 1), y)) return fail(line_no, 12, "sensor reference \"" + piece + "\" is not valid");
        // "T:code" fixes the sensor code directly (a = -999, b = code); any other left side is a
        // group and the right side an item, so "3:12" names the parameter at (3,12).
        if (first == "T") {
          p.sensor[a] = {true, -999, int(y)};
        } else {
          if (!to_int(first, x)) return fail(line_no, 12, "sensor reference \"" + piece + "\" is not valid");
          p.sensor[a] = {false, int(x), int(y)};
        }
      }
      if (p.common) p.sensor[1] = p.sensor[0];
    }
    params_.push_back(std::move(p));
  }
  // Sensor references name another parameter by its address on either axis.
  for (const Sim_Param& p : params_) {
    if (p.type != 14) continue;
    for (const auto& ref : p.sensor) {
      if (ref.fixed) continue;
      // References are resolved only after all lines are read, so a temperature may name a sensor
      // parameter defined later in the file.
      if (find_ref(ref).first == params_.size())
        return fail(p.line, 12,
                    "no parameter at " + std::to_string(ref.a) + ":" + std::to_string(ref.b) + " for the sensor type");
    }
  }
  return true;
}

bool Sim_Profile::set_differing_limits(const std::string& name, std::string* error) {
  // Only the first parameter with this name is checked; a later duplicate is never looked at.
  for (const Sim_Param& p : params_) {
    if (p.name != name) continue;
    const bool numeric = p.type == 0 || p.type == 5 || p.type == 6;
    if (p.common || !numeric) {
      if (error) *error = "\"" + name + "\" is no per-axis parameter of type 0, 5 or 6";
      return false;
    }
    // Only the name is stored; Builder::put compares it again while writing the second axis.
    differing_limits_ = name;
    return true;
  }
  if (error) *error = "no parameter \"" + name + "\"";
  return false;
}

std::pair<size_t, int> Sim_Profile::find_ref(const Sim_Param::Sensor_Ref& ref) const {
  // Searches in file order, axis 0 before axis 1, so with duplicate addresses the first match
  // wins.
  for (size_t k = 0; k < params_.size(); ++k)
    for (int a = 0; a < 2; ++a)
      if (params_[k].group[a] == uint8_t(ref.a) && params_[k].item[a] == uint8_t(ref.b)) return {k, a};
  return {params_.size(), 0};
}

// ---------------------------------------------------------------- the drive

std::vector<Sim_Profile::Fixed> Sim_Profile::fixed_registers() {
  std::vector<Fixed> f;
  // The same item goes into the first-axis group (axis 0) and the second-axis group (axis 1).
  auto both = [&](uint8_t g1, uint8_t g2, uint8_t item, uint32_t v, bool w) {
    f.push_back({g1, item, v, w, 0});
    f.push_back({g2, item, v, w, 1});
  };
  // oscilloscope
  const struct {
    uint8_t item;
    uint32_t value;
    bool writable;
  } osc[] = {{0, 65536, false}, {2, 1, false}, {4, 1, true},  {5, 1, true},   {9, 0, true},  {10, 0, true}, {11, 0, true},
             {1, 65536, false}, {3, 50, false}, {6, 0, true},  {7, 0, true},   {8, 0, false}, {28, 0, true}};
  // Oscilloscope registers in group 23 are common to both axes (axis -1).
  for (const auto& o : osc) f.push_back({23, o.item, o.value, o.writable, -1});
  for (uint8_t k = 0; k < 16; ++k) f.push_back({23, uint8_t(12 + k), 0, true, -1});
  // commands and status
  f.push_back({17, 7, 0, true, -1});
  f.push_back({19, 31, 0, false, -1});
  f.push_back({17, 0, 0, true, 0});
  f.push_back({18, 0, 0, true, 1});
  both(19, 20, 37, 0x12, false);  // hardware enable, no fault
  both(19, 20, 38, 0, false);     // no error
  for (uint8_t k = 76; k <= 83; ++k) both(19, 20, k, 0, false);
  both(19, 20, 39, 0, true);
  both(19, 20, 6, 0, true);    // current
  both(19, 20, 18, 0, true);   // speed
  both(19, 20, 16, 0, true);   // position angle
  both(19, 20, 17, 0, true);   // position revolutions
  f.push_back({0, 14, 100, true, -1});
  both(3, 4, 3, 0, true);      // operating mode
  both(25, 26, 6, 0, true);    // motion running
  both(25, 26, 10, 1, true);   // position reached
  both(25, 26, 2, 0, true);
  both(25, 26, 3, 0, true);
  both(25, 26, 12, 20, false); // speed scale exponent
  // user program
  f.push_back({24, 1, 0, true, -1});
  f.push_back({24, 2, 0, true, -1});
  f.push_back({24, 5, 0, true, -1});
  f.push_back({0, 17, 0, true, -1});
  // inputs and outputs
  both(19, 20, 48, 0x5, false);
  both(19, 20, 60, 0, true);
  both(19, 20, 40, 500, false);  // analog input, hundredths
  return f;
}

namespace {

struct Builder {
  DriveSim& drive;
  int index;
  std::string differing;  // the parameter whose second axis gets limits of its own

  // Limits and values of one parameter on one axis. The limits come from the
  // parameter's name alone, so both axes share them; the values may differ
  // per axis.
  void put(const Sim_Param& p, int axis, int sensor_code) {
    uint8_t g = p.group[axis], i = p.item[axis];
    // Axis 0 uses salt 0, so its value hash equals the limit hash hl; axis 1 gets another hash, so
    // values differ per axis while limits match.
    uint32_t h = fnv(p.name, uint32_t(axis) * 0x9E3779B9u);  // values
    uint32_t hl = fnv(p.name, 0);                            // limits
    static const int32_t scales[] = {100, 1000, 10000, 100000, 1000000};
    // The name picks one of five scales, and bit 3 of the same hash picks the range -m..m or 0..m.
    int32_t m = scales[hl % 5];
    bool signed_range = (hl >> 3) & 1;
    Register r;
    switch (p.type) {
      case 0: {
        int32_t def = m / 10;
        // With m = 1000: default 100, value 100 to 106 from bits of h, limits 0..1000 or
        // -1000..1000. A chosen sensor code replaces the value.
        int32_t value = sensor_code >= 0 ? sensor_code : def + int32_t((h >> 8) % 7);
        r = Register::int32(value, signed_range ? -m : 0, m, def, p.writable);
        break;
      }
      case 1: r = Register::uint32(h, 0, 0xFFFFFFFFu, 0, p.writable); break;
      case 2: r = Register::uint32(h & 0xFF, 0, 0xFFFFu, 0, p.writable); break;
      case 3: {
        // Takes at most the first four characters of the name.
        std::string c = p.name.substr(0, 4);
        r = Register::raw(code4(c.c_str()), p.writable);
        r.min = 0x80000000u;
        r.max = 0x7FFFFFFFu;
        break;
      }
      case 4:
        // The last byte is 10 plus the drive's index, so several simulated drives get different
        // values.
        r = Register::raw(bytes4(192, 168, 0, uint8_t(10 + index)), p.writable);
        r.min = 0x80000000u;
        r.max = 0x7FFFFFFFu;
        break;
      case 5: r = Register::uint32(uint32_t(m / 2), 0, uint32_t(m), uint32_t(m / 2), p.writable); break;
      case 6: {
        float fm = float(m) / 1000.0f;
        // With m = 100000: fm = 100, value 37.5, default 25, upper limit 100.
        r = Register::float32(fm / 4 + fm / 8, signed_range ? -fm : 0.0f, fm, fm / 4, p.writable);
        break;
      }
      case 12: {
        // Limits span the smallest and largest list value, and the default is the first entry;
        // parse guarantees that the list is not empty.
        int32_t lo = p.list.front().first, hi = lo;
        for (auto& e : p.list) {
          lo = std::min(lo, e.first);
          hi = std::max(hi, e.first);
        }
        // Without a sensor code the value is the list entry at h modulo the list length.
        int32_t value = sensor_code >= 0 ? sensor_code : p.list[h % p.list.size()].first;
        r = Register::int32(value, lo, hi, p.list.front().first, p.writable);
        for (auto& e : p.list) r.allowed.push_back(uint32_t(e.first));
        break;
      }
      case 14: {
        Sensor_Range s = sensor_range(sensor_code);
        // The code chosen in apply picks the resistance range, so the reading matches the
        // sensor-type parameter.
        r = Register::int32(s.value, s.min, s.max, s.value, p.writable);
        break;
      }
      // 64-bit types are written by set_register64 and return early, so they get neither the
      // 32-bit motion below nor differing limits.
      default: {  // two registers
        uint64_t v = 0, min = 0, max = ~0ull, def = 0;
        switch (p.type) {
          case 7: min = uint64_t(-(int64_t(1) << 40)); max = (uint64_t(1) << 40) - 1; v = 123456789012ull; break;
          case 8: v = uint64_t(h) << 32 | fnv(p.name, 7); break;
          case 9: v = h & 0xFFFF; break;
          // Type 10: 2,592,000 plus h modulo 1000, well below the 40-bit maximum.
          case 10: max = (uint64_t(1) << 40) - 1; v = 86400ull * 30 + h % 1000; break;
          case 11:
            min = double_bits(-double(m));
            max = double_bits(double(m));
            def = double_bits(double(m) / 8);
            v = double_bits(double(m) / 8 + 0.25);
            break;
          case 13: max = 0xFFFFFFFFFFFFull; v = def = 0x024B52560000ull | uint8_t(index); break;
        }
        drive.set_register64(g, i, v, min, max, def, p.writable);
        // Only the low register of monitored types 7, 8 and 10 counts. It is read back so that the
        // limits set_register64 gave it stay.
        if (p.monitored && (p.type == 7 || p.type == 8 || p.type == 10)) {
          Register lo = *drive.get_register(g, i);
          lo.motion.kind = Motion::Counter;
          drive.set_register(g, i, lo);
        }
        return;
      }
    }
    if (p.monitored) {
      switch (p.type) {
        case 0: {
          // Int32 limits are held as uint32 bit patterns, so they are cast back before the
          // arithmetic.
          double lo = double(int32_t(r.min)), hi = double(int32_t(r.max));
          if (h & 1) {
            // Odd h gives a sine around the middle of the range with a twentieth of the span as
            // amplitude (limits -1000..1000: offset 0, amplitude 100); even h gives a ramp of
            // span/200, at least 1 (here 10).
            r.motion = Motion{Motion::Sine, 0, (hi - lo) / 20, (hi + lo) / 2, 40};
          } else {
            r.motion.kind = Motion::Ramp;
            r.motion.step = std::max(1.0, (hi - lo) / 200);
          }
          break;
        }
        case 5: r.motion.kind = Motion::Counter; break;
        case 6: {
          double lo = bits_float(r.min), hi = bits_float(r.max);
          r.motion = Motion{Motion::Sine, 0, (hi - lo) / 20, (hi + lo) / 2, 40};
          break;
        }
        case 14: r.motion = Motion{Motion::Sine, 0, 8, double(int32_t(r.value)), 60}; break;
        default: break;  // bit fields, texts and enumerations stay put
      }
    }
    // Needs the first axis's register already stored, which apply ensures by putting axis 0 before
    // axis 1 of each parameter.
    if (axis == 1 && !p.common && p.name == differing) narrow_below_first_axis(p, r);
    drive.set_register(g, i, r);
  }

  // The second axis's limits end just below the first axis's value, which
  // then lies outside them; the second axis's value and default move inside.
  void narrow_below_first_axis(const Sim_Param& p, Register& r) {
    // Without a first-axis register there, the second axis keeps the shared limits.
    auto first = drive.get_register(p.group[0], p.item[0]);
    if (!first) return;
    // Motion is dropped so the value stays at the new maximum.
    r.motion = Motion{};
    switch (r.type) {
      case Reg_Type::Int32: {
        // If the first value is 103 with limits -1000..1000, max, value and default become 102; a
        // min above top would become top - 10.
        int32_t top = int32_t(first->value) - 1;
        r.max = uint32_t(top);
        if (int32_t(r.min) > top) r.min = uint32_t(top - 10);
        r.value = r.def = r.max;
        break;
      }
      case Reg_Type::UInt32: {
        // A first value of 0 gives top 0, so the range becomes 0..0.
        uint32_t top = first->value == 0 ? 0 : first->value - 1;
        r.max = top;
        if (r.min > top) r.min = 0;
        r.value = r.def = r.max;
        break;
      }
      case Reg_Type::Float: {
        float v = bits_float(first->value);
        // One step below v and a further 1% of |v| lower: v = 37.5 gives about 37.125.
        float top = std::nextafter(v, -INFINITY) - std::abs(v) / 100.0f;
        r.max = float_bits(top);
        if (bits_float(r.min) > top) r.min = float_bits(top - 1.0f);
        r.value = r.def = r.max;
        break;
      }
      case Reg_Type::Raw: break;
    }
    r.allowed.clear();
  }

  // A fixed or identification register: its value wins; a parameter at the same
  // address keeps its writable flag, its limits widen to take the value.
  void put_fixed(const Sim_Profile::Fixed& f) {
    auto old = drive.get_register(f.group, f.item);
    // A parameter already at the address keeps its type, limits and writable flag; otherwise a raw
    // register with the fixed entry's flag is made.
    Register r = old ? *old : Register::raw(f.value, f.writable);
    r.value = r.def = f.value;
    // When in_range refuses the value, the limits widen to the full range of the type; float
    // limits are left as they are.
    if (r.type != Reg_Type::Float && !r.in_range(f.value)) {
      r.min = r.type == Reg_Type::Int32 ? 0x80000000u : 0;
      r.max = r.type == Reg_Type::Int32 ? 0x7FFFFFFFu : 0xFFFFFFFFu;
    }
    r.motion = Motion{};
    bool axis_value = f.group == 19 || f.group == 20;
    if (axis_value && f.item == 6) r.motion = Motion{Motion::Sine, 0, 150, 0, 50};     // current
    if (axis_value && f.item == 18) r.motion = Motion{Motion::Sine, 0, 1500, 0, 80};   // speed
    if (axis_value && f.item == 40) r.motion = Motion{Motion::Sine, 0, 100, 500, 30};  // analog input
    if (axis_value && f.item == 16) {                                                  // angle
      r.motion.kind = Motion::Counter;
      // The angle counts in steps of 1 << 24 over the full unsigned raw range.
      r.motion.step = 1 << 24;
      r.type = Reg_Type::Raw;
      r.min = 0;
      r.max = 0xFFFFFFFFu;
    }
    // A sine needs signed limits, so a raw register becomes a full-range int32.
    if (r.motion.kind == Motion::Sine && r.type == Reg_Type::Raw) {
      r.type = Reg_Type::Int32;
      r.min = 0x80000000u;
      r.max = 0x7FFFFFFFu;
    }
    if (r.motion.kind == Motion::Sine && r.type == Reg_Type::Int32) {  // the whole wave inside the limits
      double lo = r.motion.offset - r.motion.amplitude, hi = r.motion.offset + r.motion.amplitude;
      // Example: speed, amplitude 1500 around 0, over an int32 parameter with limits 0..1000, ends
      // with -1500..1500.
      if (double(int32_t(r.min)) > lo) r.min = uint32_t(int32_t(lo));
      if (double(int32_t(r.max)) < hi) r.max = uint32_t(int32_t(hi));
    }
    // Forced to UInt32 1..16 whatever the parameter said; value and default come from the fixed
    // table, here 1.
    if (f.group == 23 && f.item == 5) {  // sample words 1..16
      r.type = Reg_Type::UInt32;
      r.min = 1;
      r.max = 16;
    }
    drive.set_register(f.group, f.item, r);
  }
};

}  // namespace

void Sim_Profile::apply(DriveSim& drive, bool one_axis) const {
  // Every register is removed first, so nothing from an earlier profile remains.
  drive.clear_registers();
  Builder b{drive, drive.index(), differing_limits_};

  // Sensor codes: a sensor-type parameter referenced by a temperature gets a
  // table sensor from its list, and the temperature follows it.
  std::map<std::pair<size_t, int>, int> chosen;  // (parameter, axis) -> code
  // A referenced value list prefers code 4, then 3, then 5, else its first entry; a referenced
  // parameter without a list gets 4.
  auto code_for = [&](const Sim_Param& q) {
    if (q.type == 12)
      for (int want : {4, 3, 5})
        for (auto& e : q.list)
          if (e.first == want) return want;
    return q.type == 12 ? q.list.front().first : 4;
  };
  for (const Sim_Param& p : params_) {
    if (p.type != 14) continue;
    for (const auto& ref : p.sensor) {
      if (ref.fixed) continue;
      auto at = find_ref(ref);
      // Codes are kept per (parameter, axis), so all references to one address share a code.
      if (at.first < params_.size()) chosen[at] = code_for(params_[at.first]);
    }
  }

  std::set<uint16_t> first_axis, second_axis;
  auto note = [](std::set<uint16_t>& s, uint8_t g, uint8_t i, bool two) {
    s.insert(uint16_t(g << 8 | i));
    if (two) s.insert(uint16_t(g << 8 | uint8_t(i + 1)));
  };
  for (size_t k = 0; k < params_.size(); ++k) {
    const Sim_Param& p = params_[k];
    bool two = is_64bit_type(p.type);
    for (int a = 0; a < 2; ++a) {
      int code = -1;
      if (p.type == 14) {
        const auto& ref = p.sensor[a];
        if (ref.fixed) {
          code = ref.b;
        } else {
          auto at = find_ref(ref);
          auto c = chosen.find(at);
          // A reference that finds no parameter falls back to 4.
          code = c == chosen.end() ? 4 : c->second;
        }
      } else if (chosen.count({k, a})) {
        // The referenced parameter gets the same code as its value, so it and the temperature
        // range agree.
        code = chosen[{k, a}];
      }
      bool second = a == 1 && !p.common;
      // Keys are group << 8 | item, so (19, 37) is 0x1325; 64-bit types also note the next item,
      // and common parameters count as first-axis addresses.
      note(second ? second_axis : first_axis, p.group[a], p.item[a], two);
      // A common parameter with one address on both axes is written once, with axis 0's values.
      if (a == 1 && p.common && p.group[1] == p.group[0] && p.item[1] == p.item[0]) continue;
      b.put(p, a, code);
    }
  }
  // Fixed registers come after the parameters, so their values win at shared addresses.
  for (const Fixed& f : fixed_registers()) {
    note(f.axis == 1 ? second_axis : first_axis, f.group, f.item, false);
    b.put_fixed(f);
  }
  // The drive's identity wins over the file's values at its addresses.
  const Identity identity = drive.identity();
  for (const Identity::Reg& f : identity.registers())
    note(f.axis == 1 ? second_axis : first_axis, f.group, f.item, false);
  // Identity comes last, so its values override parameters and fixed registers at its addresses.
  write_identity(drive, identity, !one_axis);
  // Only addresses noted for the second axis alone are removed; one the first axis also uses, such
  // as a common parameter's, stays.
  if (one_axis)
    for (uint16_t k : second_axis)
      if (!first_axis.count(k)) drive.remove_register(uint8_t(k >> 8), uint8_t(k));
}

}  // namespace krv_sim
