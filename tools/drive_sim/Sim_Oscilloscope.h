// The drive's oscilloscope: the recorder behind the registers of group 23,
// sampling on the drive's virtual clock into a ring in word memory.
//
// Registers (group 23, item), as the program's fixed registers name them:
//   0  memory size in words (read-only; at most the 65,536 words of memory)
//   2  read by the program's information pass only
//   4  periods of the base time per sample (at least 1)
//   5  sample words W, 1..16
//   9  trigger source: byte 0 group, byte 1 item, byte 2 edge (1 rising,
//      2 falling); 0 = no trigger (another edge code: no trigger either)
//   10 trigger level, the raw register value
//   11 pre-trigger length in samples (at most L - 1)
//   12..27 source register of sample word 0..15: byte 0 group, byte 1 item
//   1  ring length L in samples (read-only): memory size / W
//   3  base sample period of the internal timer in µs (read-only)
//   6  ring index S where the record starts
//   7  command: 1 single recording on the internal timer, 2 single on the
//      second time source (base period in register (0,14)), 17 and 18 the
//      continual forms; 0 stops; any other value stops as well
//   8  status (read-only): 0 idle, 2 armed (pre-trigger history not yet
//      complete), 3 waiting for the trigger, 1 recording
//   28 write counter: samples of the record written from S on (32 bits; a
//      continual recording runs on past 2^31 and 2^32)
//
// A start takes W, the slots, the trigger, the pre-trigger length and the
// period (periods x base) from the registers at that moment. Sample n (0 at
// the start, taken at once, then one per period) goes to ring index n mod L,
// words (n mod L) x W .. + W - 1; word k is the value that the register named
// by slot k holds at the sample's time (an attached signal, or the register's
// stored value; 0 for an absent register). Without a trigger the record is
// the samples from 0 on (S = 0). With one, sample n triggers when n is at
// least the pre-trigger length p and its trigger value crosses the level
// (rising: previous < level <= value; falling: previous > level >= value;
// compared as the register's type: float, unsigned or signed); the record
// then starts p samples earlier (S = (n - p) mod L) and the counter holds
// p + 1. A single recording ends when the counter reaches L (status 0); a
// continual one runs until the command 0, overwriting the ring.
//
// Every register of group 23 is brought up to the virtual clock before a
// request is answered, so one batch sees status, counter and ring start of
// one instant. A long jump of the clock costs at most the last ring of
// samples; while waiting for a trigger, a jump of more than four rings skips
// the edges inside it.
//
// Faults: a jump of more than one ring between two polls is a clock advance
// of more than L periods (jump); a counter crossing 2^31 is a jump of a
// continual recording to just below it; a lost memory datagram and a memory
// time-out are the rules below; a memory size that no drive can have (0,
// more than the word memory) is report_memory_size; a base period that no
// record may have (0, or one whose sample period passes 32 bits) is
// report_base_period; a register that changes once a recording has ended is
// report_after_recording.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DriveSim.h"

namespace krv_sim {

// A value that a register holds as a function of the drive's clock (µs).
struct Osc_Signal {
  enum Kind : uint8_t {
    Ramp,              // int32: from low, rising to high over each period
    Square,            // int32: low for the first half of each period, high for the second
    Counter64,         // two registers (item, item + 1): start + step x t, low word first
    Sine_Float,        // IEEE single: centre (low + high) / 2, amplitude (high - low) / 2
    Temperature_Ohms,  // int32 ohms: a sine between low and high, rounded
  };
  Kind kind = Ramp;
  double low = 0;
  double high = 1000;
  int64_t period_us = 20000;
  uint64_t start = 0;  // Counter64
  uint64_t step = 1;   // Counter64: per µs

  static Osc_Signal ramp(int32_t low, int32_t high, int64_t period_us);
  static Osc_Signal square(int32_t low, int32_t high, int64_t period_us);
  static Osc_Signal counter64(uint64_t start, uint64_t step_per_us);
  static Osc_Signal sine_float(float low, float high, int64_t period_us);
  static Osc_Signal temperature_ohms(int32_t low, int32_t high, int64_t period_us);

  // The register's contents at time t; half 1: the high word of a Counter64.
  uint32_t value(int64_t t_us, int half = 0) const;
};

class Sim_Oscilloscope {
 public:
  // Attaches the oscilloscope to the drive (which must outlive it); creates
  // the registers of group 23 and (0,14) that the drive lacks, with the
  // values a drive starts with.
  explicit Sim_Oscilloscope(DriveSim& drive);
  ~Sim_Oscilloscope();  // detaches (the registers stay)
  Sim_Oscilloscope(const Sim_Oscilloscope&) = delete;
  Sim_Oscilloscope& operator=(const Sim_Oscilloscope&) = delete;

  // Register (group, item) (and item + 1 for a Counter64) follows the signal;
  // the registers are created (read-only) when the drive lacks them.
  void set_signal(uint8_t group, uint8_t item, const Osc_Signal& signal);
  void remove_signal(uint8_t group, uint8_t item);

  struct State {
    bool recording = false;  // a recording runs
    bool continual = false;
    uint32_t status = 0;     // register (23,8)
    uint64_t counter = 0;    // samples of the record (the register holds the low 32 bits)
    uint32_t start = 0;      // S, register (23,6)
    uint32_t ring_length = 0;
    uint32_t words = 0;      // W of the recording
    int64_t period_us = 0;   // of the recording
    uint32_t pretrigger = 0;
    bool has_trigger = false;
    bool triggered = false;
    uint64_t trigger_sample = 0;  // n of the trigger sample
  };
  // The state at the drive's clock (last recording when none runs).
  State state() const;

  // The W words that sample j of the current (or last) record holds, as the
  // drive wrote them.
  std::vector<uint32_t> record_sample(uint64_t j) const;

  // Register (23,0) answers `words` as the memory size from now on, whatever
  // it is (0, 65,537, 0x7FFFFFFF, ...), while the recorder goes on recording
  // into the memory it has: the ring length (23,1) still follows that
  // memory. The memory is the one the drive had before the first call.
  void report_memory_size(uint32_t words);
  // Register (23,3) answers `us` as the base period of the internal timer
  // from now on, whatever it is (0, 250,000, ...), while the recorder goes on
  // sampling at the base period it had before the first call.
  void report_base_period(uint32_t us);
  // Once a recording has ended (and until the next one starts), register
  // (23,item) answers `value`, whatever the recorder holds: the ring length
  // (1), the ring start (6), the write counter (28), ... The registers
  // answer it in the same batch as the status 0 of the end.
  void report_after_recording(uint8_t item, uint32_t value);

  // Advances the drive's clock by the time of at least `samples` periods of
  // the current recording; returns the milliseconds advanced (0 without a
  // recording).
  int64_t jump(uint64_t samples);

 private:
  class Impl;
  DriveSim& drive_;
  std::shared_ptr<Impl> impl_;
};

// The next `count` word-memory reads get no answer (the library sends again).
Fault_Rule lost_memory_read(int count = 1);
// No word-memory read is answered (the library's request times out).
Fault_Rule memory_read_timeout();

}  // namespace krv_sim
