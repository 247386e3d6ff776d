// The drive's oscilloscope: recorder state, sampling on the virtual clock,
// triggers and the registers of group 23.
#include "Sim_Oscilloscope.h"

#include "Sim_Profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <utility>

namespace krv_sim {

namespace {

// Every recorder register is in group 23. Item gives their item numbers, and the Status_*
// constants give the values of item 8.
constexpr uint8_t G = 23;  // the recorder's register group
namespace Item {
constexpr uint8_t Memory_Size = 0;
constexpr uint8_t Ring_Length = 1;
constexpr uint8_t Base_Period = 3;
constexpr uint8_t Periods = 4;
constexpr uint8_t Words = 5;
constexpr uint8_t Ring_Start = 6;
constexpr uint8_t Command = 7;
constexpr uint8_t Status = 8;
constexpr uint8_t Trigger_Source = 9;
constexpr uint8_t Trigger_Level = 10;
constexpr uint8_t Pretrigger = 11;
constexpr uint8_t Slot_0 = 12;
constexpr uint8_t Counter = 28;
}  // namespace Item
// (0,14) supplies the base period in µs for the second time source (commands 2 and 18), or 100
// when it is absent.
constexpr uint8_t Sync_Base_Group = 0;
constexpr uint8_t Sync_Base_Item = 14;
// A sample has at most 16 words, one per slot register 12..27.
constexpr int Max_Words = 16;

constexpr uint32_t Status_Idle = 0;
constexpr uint32_t Status_Recording = 1;
constexpr uint32_t Status_Armed = 2;
constexpr uint32_t Status_Waiting = 3;

// The map key puts the group in the high byte and the item in the low byte. For example, (23,12)
// gives 0x170C.
uint16_t key(uint8_t g, uint8_t i) { return uint16_t(g << 8 | i); }

// How a trigger register's values compare.
enum class Compare : uint8_t { Int32, UInt32, Float };

// Turns a raw value into a number for the level comparison. For example, 0xFFFFFFFF is 4294967295
// unsigned but -1 signed, and Float reinterprets the bits.
double as_number(uint32_t v, Compare c) {
  switch (c) {
    case Compare::UInt32: return double(v);
    case Compare::Float: return double(bits_float(v));
    case Compare::Int32: break;
  }
  return double(int32_t(v));
}

}  // namespace

// ---------------------------------------------------------------- signals

Osc_Signal Osc_Signal::ramp(int32_t low, int32_t high, int64_t period_us) {
  return Osc_Signal{Ramp, double(low), double(high), period_us};
}
Osc_Signal Osc_Signal::square(int32_t low, int32_t high, int64_t period_us) {
  return Osc_Signal{Square, double(low), double(high), period_us};
}
Osc_Signal Osc_Signal::counter64(uint64_t start, uint64_t step_per_us) {
  Osc_Signal s;
  s.kind = Counter64;
  s.start = start;
  s.step = step_per_us;
  return s;
}
Osc_Signal Osc_Signal::sine_float(float low, float high, int64_t period_us) {
  return Osc_Signal{Sine_Float, double(low), double(high), period_us};
}
Osc_Signal Osc_Signal::temperature_ohms(int32_t low, int32_t high, int64_t period_us) {
  return Osc_Signal{Temperature_Ohms, double(low), double(high), period_us};
}

uint32_t Osc_Signal::value(int64_t t_us, int half) const {
  const int64_t period = period_us > 0 ? period_us : 1;
  // The double modulo keeps the phase within 0..period-1 for negative times too. For example, t =
  // -1 with period 20000 gives 19999. A period of 0 or less is treated as 1.
  const int64_t phase = ((t_us % period) + period) % period;
  const double fraction = double(phase) / double(period);
  const double centre = (low + high) / 2, amplitude = (high - low) / 2;
  switch (kind) {
    // The ramp rises linearly and is floored. For example, low 0, high 1000 and period 20000 at t
    // = 5000 give 250.
    case Ramp: return uint32_t(int32_t(std::floor(low + (high - low) * fraction)));
    case Square: return uint32_t(int32_t(phase < period / 2 ? low : high));
    case Counter64: {
      // Counter64 ignores the period. The sum wraps modulo 2^64, and half selects which word is
      // returned.
      const uint64_t v = start + step * uint64_t(t_us);
      return half ? uint32_t(v >> 32) : uint32_t(v);
    }
    case Sine_Float:
      return float_bits(float(centre + amplitude * std::sin(2 * std::numbers::pi * fraction)));
    case Temperature_Ohms:
      // Follows the same sine as Sine_Float, rounded to the nearest integer.
      return uint32_t(int32_t(std::llround(centre + amplitude * std::sin(2 * std::numbers::pi * fraction))));
  }
  return 0;
}

// ---------------------------------------------------------------- the recorder

class Sim_Oscilloscope::Impl final : public Sim_Function {
 public:
  // A Counter64 is stored under its first item only, but it also drives item + 1.
  std::map<uint16_t, Osc_Signal> signals;  // by the address of their (first) register
  // The memory the recorder uses while (23,0) reports another size.
  std::optional<uint32_t> own_memory;
  // The base period it samples at while (23,3) reports another one.
  std::optional<uint32_t> own_base_period;
  // What registers of group 23 answer once a recording has ended, by item.
  std::map<uint8_t, uint32_t> after_end;

  // The recording, running or last.
  struct Recording {
    // started stays true after the end, so publish applies after_end only between an end and the
    // next start.
    bool started = false;  // a start has taken it
    bool active = false;
    bool continual = false;
    uint32_t words = 1;
    uint32_t ring = 0;  // L
    std::array<std::pair<uint8_t, uint8_t>, Max_Words> slots{};
    bool has_trigger = false;
    std::pair<uint8_t, uint8_t> trigger{};
    // 1 is rising and 2 is falling, taken from byte 2 of the trigger source.
    int edge = 1;
    uint32_t level = 0;
    uint32_t pre = 0;
    int64_t t0 = 0;      // µs of sample 0
    int64_t period = 1;  // µs
    // Counts from sample 0. The ring index of sample n is n mod ring.
    uint64_t taken = 0;  // samples taken since the start
    bool have_prev = false;
    uint32_t prev = 0;
    bool triggered = false;
    uint64_t trigger_sample = 0;
    // The number of samples written into the record from start on.
    uint64_t counter = 0;
    uint32_t start = 0;  // S
  } rec;

  void sync(Sim_Access& d) override {
    // The clock is in ms. Signals and sampling work in µs.
    const int64_t now = d.clock_ms() * 1000;
    for (const auto& [k, s] : signals) {
      // Each attached signal writes its current value into its register so that a plain read sees
      // it. A Counter64 also writes its high word into item + 1.
      d.set_value(uint8_t(k >> 8), uint8_t(k), s.value(now));
      if (s.kind == Osc_Signal::Counter64) d.set_value(uint8_t(k >> 8), uint8_t((k + 1) & 0xFF), s.value(now, 1));
    }
    // Sampling comes before publish, so status, counter and ring start all describe this same
    // instant.
    advance(d, now);
    publish(d);
  }

  void written(Sim_Access& d, uint8_t group, uint8_t item, uint32_t value) override {
    if (group != G) return;
    if (item == Item::Command) {
      // Only 1, 2, 17 and 18 start a recording. Any other value, 0 included, ends it and keeps its
      // state for state() and record_sample.
      if (value == 1 || value == 2 || value == 17 || value == 18)
        start(d, value);
      else
        rec.active = false;
    }
    publish(d);  // a later record of the same request sees the new ring length
  }

  static uint32_t reg(const Sim_Access& d, uint8_t g, uint8_t i, uint32_t otherwise = 0) {
    return d.value(g, i).value_or(otherwise);
  }

  uint32_t memory_size(const Sim_Access& d) const {
    // own_memory overrides what (23,0) reports. Otherwise (23,0) is used, capped at the word
    // memory, with the full memory as the default when it is absent.
    if (own_memory) return *own_memory;
    return std::min<uint32_t>(reg(d, G, Item::Memory_Size, Word_Memory_Words), Word_Memory_Words);
  }

  void start(Sim_Access& d, uint32_t command) {
    Recording r;
    // 17 and 18 have bit 4 set. command & 15 then selects the time source.
    r.continual = command >= 16;
    r.words = std::clamp<uint32_t>(reg(d, G, Item::Words, 1), 1, Max_Words);
    // For example, 65,536 words with W 3 give L 21,845. A memory smaller than W gives L 0, and the
    // start is refused, leaving the recorder idle.
    r.ring = memory_size(d) / r.words;
    if (r.ring == 0) {
      rec.active = false;
      return;
    }
    for (uint32_t k = 0; k < r.words; ++k) {
      const uint32_t v = reg(d, G, uint8_t(Item::Slot_0 + k));
      // Slot byte 0 is the group and byte 1 is the item.
      r.slots[k] = {uint8_t(v), uint8_t(v >> 8)};
    }
    const uint32_t source = reg(d, G, Item::Trigger_Source);
    r.edge = int((source >> 16) & 0xFF);
    // An edge code other than 1 or 2 means no trigger, even when a source register is named.
    r.has_trigger = source != 0 && (r.edge == 1 || r.edge == 2);
    r.trigger = {uint8_t(source), uint8_t(source >> 8)};
    r.level = reg(d, G, Item::Trigger_Level);
    // The pre-trigger length is read as signed, a negative value counts as 0, and it is capped at
    // L - 1. For example, 100 with L 50 gives 49. Without a trigger it is 0.
    r.pre = r.has_trigger ? std::min<uint32_t>(uint32_t(std::max<int32_t>(0, int32_t(reg(d, G, Item::Pretrigger)))),
                                               r.ring - 1)
                          : 0;
    // The base period comes from (0,14) for the second source, and otherwise from own_base_period
    // or (23,3). For example, base 50 µs times 4 periods gives 200 µs. Values of 0 or below count
    // as 1.
    const int64_t base = (command & 15) == 2 ? int32_t(reg(d, Sync_Base_Group, Sync_Base_Item, 100))
                                             : int32_t(own_base_period.value_or(reg(d, G, Item::Base_Period, 50)));
    const int64_t periods = int32_t(reg(d, G, Item::Periods, 1));
    r.period = std::max<int64_t>(1, base) * std::max<int64_t>(1, periods);
    // Sample 0 falls at the start time, so the next sync takes it.
    r.t0 = d.clock_ms() * 1000;
    // Without a trigger the record counts as triggered from sample 0, with S and the counter at 0.
    r.triggered = !r.has_trigger;
    r.started = true;
    r.active = true;
    // Replacing the whole recording leaves nothing of the previous one.
    rec = r;
  }

  // The register a slot names, at time t.
  uint32_t source_value(const Sim_Access& d, std::pair<uint8_t, uint8_t> at, int64_t t) const {
    // The lookup order is: a signal at this register, then a Counter64 whose high word this is,
    // then the stored value.
    auto it = signals.find(key(at.first, at.second));
    if (it != signals.end()) return it->second.value(t);
    it = signals.find(key(at.first, uint8_t(at.second - 1)));
    if (it != signals.end() && it->second.kind == Osc_Signal::Counter64) return it->second.value(t, 1);
    return reg(d, at.first, at.second);
  }

  // The comparison type comes from the attached signal's kind first, then from the register's
  // declared type, and is signed otherwise.
  Compare compare_of(const Sim_Access& d, std::pair<uint8_t, uint8_t> at) const {
    auto it = signals.find(key(at.first, at.second));
    if (it != signals.end()) {
      if (it->second.kind == Osc_Signal::Sine_Float) return Compare::Float;
      return it->second.kind == Osc_Signal::Counter64 ? Compare::UInt32 : Compare::Int32;
    }
    it = signals.find(key(at.first, uint8_t(at.second - 1)));
    if (it != signals.end() && it->second.kind == Osc_Signal::Counter64) return Compare::Int32;
    if (auto r = d.get_register(at.first, at.second)) {
      if (r->type == Reg_Type::Float) return Compare::Float;
      if (r->type == Reg_Type::UInt32) return Compare::UInt32;
    }
    return Compare::Int32;
  }

  bool crossed(uint32_t prev, uint32_t now, Compare c) const {
    const double a = as_number(prev, c), b = as_number(now, c), l = as_number(rec.level, c);
    // For example, with level 500 and a rising edge, prev 400 and now 500 trigger, but prev 500
    // and now 600 do not.
    return rec.edge == 1 ? (a < l && l <= b) : (a > l && l >= b);
  }

  // Takes every sample due by time `now`.
  void advance(Sim_Access& d, int64_t now) {
    Recording& r = rec;
    if (!r.active || now < r.t0) return;
    // Counts the samples whose time is at or before now, sample 0 included. For example, t0 0,
    // period 200 and now 1000 give 6.
    const uint64_t due = uint64_t((now - r.t0) / r.period) + 1;
    if (due <= r.taken) return;
    // For example, with due 1000, taken 10 and L 100, the skip is 890: the counter advances with
    // it, and only samples 900..999 are written.
    if (r.triggered && r.continual && due - r.taken > r.ring) {
      // Only the last ring of samples stays in memory.
      const uint64_t skip = due - r.ring - r.taken;
      r.counter += skip;
      r.taken += skip;
    } else if (!r.triggered && due - r.taken > 4 * uint64_t(r.ring)) {
      r.taken = due - 2 * uint64_t(r.ring);
      r.have_prev = false;
    }
    const Compare cmp = compare_of(d, r.trigger);
    uint32_t* words = d.words();
    while (r.active && r.taken < due) {
      const uint64_t n = r.taken++;
      const int64_t t = r.t0 + int64_t(n) * r.period;
      // Sample n occupies W words at ring index n mod L.
      uint32_t* w = words + size_t(n % r.ring) * r.words;
      for (uint32_t k = 0; k < r.words; ++k) w[k] = source_value(d, r.slots[k], t);
      if (!r.triggered) {
        const uint32_t v = source_value(d, r.trigger, t);
        // Requiring n >= pre ensures the pre-trigger history is already in the ring. For example,
        // n 120, pre 30 and L 100 give S 90 and counter 31.
        if (r.have_prev && n >= r.pre && crossed(r.prev, v, cmp)) {
          r.triggered = true;
          r.trigger_sample = n;
          r.start = uint32_t((n - r.pre) % r.ring);
          r.counter = r.pre + 1;
        }
        r.prev = v;
        r.have_prev = true;
      } else {
        r.counter++;
      }
      // A single recording stops here, so the samples still due are not taken.
      if (r.triggered && !r.continual && r.counter >= r.ring) r.active = false;
    }
  }

  uint32_t status() const {
    if (!rec.active) return Status_Idle;
    if (rec.triggered) return Status_Recording;
    // The status is armed until pre samples are taken, and waiting from then on.
    return rec.taken >= rec.pre ? Status_Waiting : Status_Armed;
  }

  void publish(Sim_Access& d) {
    d.set_value(G, Item::Status, status());
    d.set_value(G, Item::Counter, uint32_t(rec.counter));
    d.set_value(G, Item::Ring_Start, rec.start);
    // W is read fresh, so an idle ring length shows what a start would get now.
    const uint32_t words = std::clamp<uint32_t>(reg(d, G, Item::Words, 1), 1, Max_Words);
    d.set_value(G, Item::Ring_Length, rec.active ? rec.ring : memory_size(d) / words);
    // after_end is written after the true values, so it wins until the next start.
    if (rec.started && !rec.active)
      for (const auto& [item, value] : after_end) d.set_value(G, item, value);
  }
};

// ---------------------------------------------------------------- control API

Sim_Oscilloscope::Sim_Oscilloscope(DriveSim& drive) : drive_(drive), impl_(std::make_shared<Impl>()) {
  drive_.with_state([](Sim_Access& d) {
    for (const Sim_Profile::Fixed& f : Sim_Profile::fixed_registers()) {
      // Only missing registers of group 23 and (0,14) are created, with the program's fixed
      // values. (23,5) becomes a uint32 limited to 1..Max_Words.
      const bool ours = f.group == G || (f.group == Sync_Base_Group && f.item == Sync_Base_Item);
      if (!ours || d.get_register(f.group, f.item)) continue;
      Register r = Register::raw(f.value, f.writable);
      if (f.group == G && f.item == Item::Words) r = Register::uint32(1, 1, Max_Words, 1);
      d.set_register(f.group, f.item, r);
    }
  });
  drive_.add_function(impl_);
}

Sim_Oscilloscope::~Sim_Oscilloscope() { drive_.remove_function(impl_.get()); }

void Sim_Oscilloscope::set_signal(uint8_t group, uint8_t item, const Osc_Signal& signal) {
  Impl& o = *impl_;
  drive_.with_state([&](Sim_Access& d) {
    o.signals[key(group, item)] = signal;
    auto own = [&](uint8_t i) {
      // An absent register is created raw, read-only and 0. Clearing its motion leaves the signal
      // as its only mover.
      Register r = d.get_register(group, i).value_or(Register::raw(0, false));
      r.motion = Motion{};  // the signal alone moves it
      d.set_register(group, i, r);
    };
    own(item);
    if (signal.kind == Osc_Signal::Counter64) own(uint8_t(item + 1));
    // Syncing here writes the signal's value at once.
    o.sync(d);
  });
}

void Sim_Oscilloscope::report_memory_size(uint32_t words) {
  Impl& o = *impl_;
  drive_.with_state([&](Sim_Access& d) {
    // The first call keeps the memory size in use at that moment. Later calls only change what
    // (23,0) reports.
    if (!o.own_memory) o.own_memory = o.memory_size(d);
    d.set_value(G, Item::Memory_Size, words);
    o.publish(d);
  });
}

void Sim_Oscilloscope::report_base_period(uint32_t us) {
  Impl& o = *impl_;
  drive_.with_state([&](Sim_Access& d) {
    // As with the memory size, only the first call captures the sampling base period.
    if (!o.own_base_period) o.own_base_period = Impl::reg(d, G, Item::Base_Period, 50);
    d.set_value(G, Item::Base_Period, us);
  });
}

void Sim_Oscilloscope::report_after_recording(uint8_t item, uint32_t value) {
  Impl& o = *impl_;
  drive_.with_state([&](Sim_Access& d) {
    o.after_end[item] = value;
    o.publish(d);
  });
}

void Sim_Oscilloscope::remove_signal(uint8_t group, uint8_t item) {
  Impl& o = *impl_;
  // The register keeps the last value written to it, and its cleared motion is not restored.
  drive_.with_state([&](Sim_Access&) { o.signals.erase(key(group, item)); });
}

Sim_Oscilloscope::State Sim_Oscilloscope::state() const {
  State s;
  const Impl& o = *impl_;
  drive_.with_state([&](Sim_Access&) {
    const auto& r = o.rec;
    s.recording = r.active;
    s.continual = r.continual;
    s.status = o.status();
    s.counter = r.counter;
    s.start = r.start;
    s.ring_length = r.ring;
    s.words = r.words;
    s.period_us = r.period;
    s.pretrigger = r.pre;
    s.has_trigger = r.has_trigger;
    s.triggered = r.triggered;
    s.trigger_sample = r.trigger_sample;
  });
  return s;
}

std::vector<uint32_t> Sim_Oscilloscope::record_sample(uint64_t j) const {
  std::vector<uint32_t> out;
  const Impl& o = *impl_;
  drive_.with_state([&](Sim_Access& d) {
    const auto& r = o.rec;
    // j counts from the record's first sample: trigger_sample - pre with a trigger, sample 0
    // without. The words are recomputed for that time, not read from the ring.
    const uint64_t n = (r.has_trigger ? r.trigger_sample - r.pre : 0) + j;
    const int64_t t = r.t0 + int64_t(n) * r.period;
    for (uint32_t k = 0; k < r.words; ++k) out.push_back(o.source_value(d, r.slots[k], t));
  });
  return out;
}

int64_t Sim_Oscilloscope::jump(uint64_t samples) {
  const State s = state();
  if (!s.recording) return 0;
  // The time is rounded up to whole ms. For example, 3 samples of 200 µs are 600 µs, which gives 1
  // ms.
  const int64_t ms = int64_t((samples * uint64_t(s.period_us) + 999) / 1000);
  drive_.advance_clock(ms);
  return ms;
}

// A Drop rule on word-memory reads that applies count times.
Fault_Rule lost_memory_read(int count) {
  Fault_Rule r;
  r.action = Fault::Drop;
  r.command = Cmd_Word_Read;
  r.count = count;
  return r;
}

// A count of -1 applies the drop to every word-memory read.
Fault_Rule memory_read_timeout() { return lost_memory_read(-1); }

}  // namespace krv_sim
