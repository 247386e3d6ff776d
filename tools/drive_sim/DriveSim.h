// The simulated drive: one DriveSim object per drive, several per process.
//
// Drive N answers from 127.0.0.N:502. One shared 0.0.0.0:502 socket per
// process hears the detection broadcast and hands it to every drive that
// listens, each of which answers from its own socket. Every drive runs one
// thread that receives, answers and sends delayed answers; all public methods
// are thread-safe and may be called while that thread answers.
//
// Values in the control API are the raw 32-bit register contents (a float as
// its bit pattern); IPv4 addresses are host order (0x7F000001 = 127.0.0.1).
#pragma once

#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KRL_Comm_Int_Types.h"
#include "Sim_Identity.h"
#include "Sim_Write_Log.h"

namespace krv_sim {

// ---------------------------------------------------------------- protocol

constexpr uint8_t Header_0 = 0x52;  // 'R'
constexpr uint8_t Header_1 = 0x4B;  // 'K'
constexpr uint16_t Drive_Port = 502;
constexpr size_t Max_Datagram = 1501;

// The command bytes are the protocol's own (Cmd_Read ... Cmd_Debug of KRL_Comm_Int_Types.h).


// Status bytes the drive answers with.
enum Status : uint8_t {
  St_OK = 0,
  St_Absent = 1,        // read of a register the drive lacks (the library maps it to "unknown command")
  St_Out_Of_Range = 2,  // memory or PLC address out of range
  St_Read_Only = 3,     // write to a register that is not writable
  St_Malformed = 4,     // anything else the drive refuses
  // Answers to register writes (commands 2 and 4), as drives give them:
  St_Write_Absent = 2,     // no such register ("invalid address")
  St_Write_Refused = 3,    // outside minimum..maximum, or not writable ("range / RO")
  St_Write_Malformed = 4,  // a value the register can not take at all ("invalid data")
};

constexpr uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}
inline uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }
inline float bits_float(uint32_t bits) { return std::bit_cast<float>(bits); }
inline uint64_t double_bits(double d) { return std::bit_cast<uint64_t>(d); }
inline double bits_double(uint64_t bits) { return std::bit_cast<double>(bits); }

// Where the detection register lives.
constexpr uint8_t Detect_Group = 0;
constexpr uint8_t Detect_Item = 12;
// Message ring counter register.
constexpr uint8_t Message_Counter_Group = 24;
constexpr uint8_t Message_Counter_Item = 5;
constexpr int Message_Blocks = 256;
constexpr int Message_Block_Size = 256;
constexpr uint32_t Word_Memory_Words = 65536;
constexpr uint32_t PLC_Memory_Bytes = 0x40000000;  // 1 GiB address space, stored sparsely

struct Endpoint {
  uint32_t ip = 0;  // host order
  uint16_t port = 0;
  std::string to_string() const;  // "127.0.0.1:502"
  bool operator==(const Endpoint&) const = default;
};

// ---------------------------------------------------------------- registers

// How the drive checks a written value against minimum and maximum.
enum class Reg_Type : uint8_t {
  Int32,   // signed compare
  UInt32,  // unsigned compare
  Float,   // IEEE single compare
  Raw,     // no range check (halves of 64-bit values, bit fields, identification)
};

// Values that change by themselves: advanced after every read of the register
// (so every poll sees a new value), within minimum..maximum; or, with tick_ms,
// on the drive's virtual clock (advance_clock), however often it is read.
struct Motion {
  enum Kind : uint8_t { None, Counter, Ramp, Sine } kind = None;
  double step = 1.0;       // Counter/Ramp: added per step (Ramp turns round at the limits)
  double amplitude = 0.0;  // Sine: value = offset + amplitude * sin(2 pi steps / period)
  double offset = 0.0;
  double period = 50.0;    // Sine: steps per full wave
  int tick_ms = 0;         // 0: one step after every read; > 0: one step per tick_ms of the
                           // virtual clock, counted from the register's first read
};

struct Register {
  uint32_t value = 0;
  uint32_t min = 0;
  uint32_t max = 0xFFFFFFFFu;
  uint32_t def = 0;
  Reg_Type type = Reg_Type::Raw;
  bool writable = true;
  std::optional<uint8_t> status;  // when set, every command on this register answers this status
  Motion motion;
  // When not empty, the only values a write may store (an enumeration's list);
  // any other value in range answers St_Write_Malformed, as does a NaN written
  // to a Float register.
  std::vector<uint32_t> allowed;

  static Register int32(int32_t value, int32_t min, int32_t max, int32_t def, bool writable = true);
  static Register uint32(uint32_t value, uint32_t min, uint32_t max, uint32_t def, bool writable = true);
  static Register float32(float value, float min, float max, float def, bool writable = true);
  static Register raw(uint32_t value, bool writable = true);  // min 0, max 0xFFFFFFFF, default = value

  // Whether a write of v passes the range check of the register's type.
  bool in_range(uint32_t v) const;
  // Whether v is a value of the register's kind at all (allowed list, no NaN).
  bool well_formed(uint32_t v) const;
};

// ---------------------------------------------------------------- faults

enum class Fault : uint8_t {
  Drop,            // no answer
  Delay,           // answer after delay_ms (real time; may land during the requester's next request)
  Duplicate,       // the answer plus `copies` more copies
  Replay,          // instead of this answer, the answer sent `replay_back` answers earlier
  Mismatch,        // change `field` of the first answer record (value + 1; Count: k - 1 when k > 0)
  Unknown_Command, // first answer record's command byte := unknown_command
  Header_Only,     // only the 2-byte header
  Empty,           // a 0-byte datagram
  One_Byte,        // a 1-byte datagram (0x52)
  Truncate,        // keep only keep_bytes bytes (-1: all but the last byte)
  Extra_Records,   // append `extra` (empty: a copy of the last record)
  Wrong_Header,    // header bytes 0x4B 0x52
  Foreign_Source,  // send the answer from `foreign` instead of the drive's own socket
  Status,          // the register `reg` (or every record when no reg) answers `status`
  Silence,         // send this answer (unless !answer_trigger), then answer nothing
                   // for silence_ms (-1: until set_silent(false)), e.g. after a restart write
  Disappear,       // this answer and everything after it is lost until reappear()
};

enum class Field : uint8_t { Command, Group, Item, Address, Count, Length };

// Which requests a rule looks at and when it fires. Matching requests are
// numbered 1, 2, ...; after `skip` of them the rule fires on every `every`-th,
// at most `count` times (-1 = no limit). Rules are applied in the order they
// were added; Drop, Replay, Disappear end the chain.
// Ready-made rules for the usual cases are in Sim_Faults.h.
struct Fault_Rule {
  Fault action = Fault::Drop;

  // match: a record of the request holds `command` and covers `reg` (each when
  // given); Detect and Unicast look at how the request came, and `reg` at any record
  static constexpr int Any_Command = -1;
  static constexpr int Detect = 256;   // the detection broadcast heard through the shared socket
  static constexpr int Unicast = 257;  // any request sent to the drive's own address
  int command = Any_Command;           // a command byte, Detect or Unicast
  std::optional<std::pair<uint8_t, uint8_t>> reg;  // a register (group, item)

  // when
  int skip = 0;
  int every = 1;
  int count = -1;

  // parameters of the actions
  int delay_ms = 0;                     // Delay
  int copies = 1;                       // Duplicate
  int copy_interval_ms = 0;             // Duplicate: when > 0, copy k (1..copies) leaves k * copy_interval_ms
                                        // after the request, whatever delay the answer itself has
  std::optional<std::vector<uint8_t>> copy_bytes;  // Duplicate: the copies carry these bytes, not the answer
  int replay_back = 1;                  // Replay (no earlier answer: nothing is sent)
  Field field = Field::Group;           // Mismatch
  uint8_t unknown_command = 99;         // Unknown_Command
  int keep_bytes = -1;                  // Truncate
  std::vector<uint8_t> extra;           // Extra_Records
  uint8_t status = St_Malformed;        // Status (only on records of `command` when one is given)
  Endpoint foreign{ipv4(127, 0, 0, 99), Drive_Port};  // Foreign_Source: ip 0 = drive's own, port 0 = any free port
  int silence_ms = -1;                  // Silence
  bool answer_trigger = true;           // Silence: the request that triggers it is still answered
};

// ---------------------------------------------------------------- log

struct Log_Entry {
  enum Direction : uint8_t { Received, Sent } direction;
  std::chrono::steady_clock::time_point time;
  Endpoint source;
  Endpoint destination;
  std::vector<uint8_t> bytes;
  bool broadcast = false;  // Received: heard through the shared broadcast socket
};

// ---------------------------------------------------------------- drive functions

// The drive's state as a drive function sees it: registers, word memory and
// the virtual clock, reached while the drive holds its lock (so nothing here
// locks again). Values are raw; no range check, no motion step.
class Sim_Access {
 public:
  virtual ~Sim_Access() = default;
  virtual std::optional<uint32_t> value(uint8_t group, uint8_t item) const = 0;
  virtual std::optional<Register> get_register(uint8_t group, uint8_t item) const = 0;
  virtual bool set_value(uint8_t group, uint8_t item, uint32_t value) = 0;  // false when absent
  virtual void set_register(uint8_t group, uint8_t item, const Register& reg) = 0;
  virtual uint32_t* words() = 0;  // the word memory, Word_Memory_Words words
  virtual int64_t clock_ms() const = 0;
  // PLC memory (untouched bytes read 0; addresses past the end read 0).
  virtual std::vector<uint8_t> plc(uint32_t address, uint32_t length) const = 0;
  // The message ring: the block at counter % 256 (padded with 0), then the
  // counter (24, 5) + 1.
  virtual void push_message(const std::vector<uint8_t>& bytes) = 0;
  // The drive answers nothing for ms of real time from the next request on
  // (the request being answered still gets its answer): a restart.
  virtual void go_silent(int ms) = 0;
};

// A drive function that keeps state of its own behind registers and memory
// (the oscilloscope, Sim_Oscilloscope.h; the firmware channel,
// Sim_Firmware.h; the user program, Sim_User_Program.h). The drive calls it with its lock
// held: sync before it answers a request, after the clock advanced and before
// DriveSim::with_state; written after every accepted register write of a
// request, before the next record of that request is answered. A function
// must not call the DriveSim it belongs to.
class Sim_Function {
 public:
  virtual ~Sim_Function() = default;
  virtual void sync(Sim_Access& drive) = 0;
  virtual void written(Sim_Access& drive, uint8_t group, uint8_t item, uint32_t value) = 0;
  // After an accepted write of `count` words from word `address` (command 20)
  // and of `length` PLC bytes from byte `address` (command 30), before the
  // next record of the request is answered.
  virtual void words_written(Sim_Access& drive, uint32_t address, uint32_t count) {
    (void)drive, (void)address, (void)count;
  }
  virtual void plc_written(Sim_Access& drive, uint32_t address, uint32_t length) {
    (void)drive, (void)address, (void)length;
  }
};

// ---------------------------------------------------------------- the drive

class Broadcast_Listener;

class DriveSim {
 public:
  struct Options {
    int index = 1;               // drive N answers from 127.0.0.N
    uint32_t ip = 0;             // 0: 127.0.0.index
    uint16_t port = Drive_Port;
    bool hear_broadcast = true;  // join the shared 0.0.0.0:port listener
    bool swap_detect_ip = false; // detection answers the IPv4 byte-swapped
    bool unknown_registers_present = false;  // unknown registers read as 0, writable, no range
  };

  // Binds the socket and starts the drive's thread; throws std::system_error
  // when the address cannot be bound.
  explicit DriveSim(Options options);
  explicit DriveSim(int index = 1);
  ~DriveSim();
  DriveSim(const DriveSim&) = delete;
  DriveSim& operator=(const DriveSim&) = delete;

  int index() const { return index_; }
  Endpoint address() const { return address_; }

  // registers
  void set_register(uint8_t group, uint8_t item, const Register& reg);
  std::optional<Register> get_register(uint8_t group, uint8_t item) const;
  bool has_register(uint8_t group, uint8_t item) const;
  void remove_register(uint8_t group, uint8_t item);
  void clear_registers();  // all but the detection register (set_identity writes the identification again)
  size_t register_count() const;
  bool set_value(uint8_t group, uint8_t item, uint32_t value);  // false when absent
  std::optional<uint32_t> value(uint8_t group, uint8_t item) const;
  // A 64-bit value as two registers: low half at item, high half at item + 1 (8-bit wrap).
  void set_register64(uint8_t group, uint8_t item, uint64_t value, uint64_t min, uint64_t max,
                      uint64_t def, bool writable = true);
  std::optional<uint64_t> value64(uint8_t group, uint8_t item) const;
  // Status override: every command on the register answers `status` (nullopt removes it).
  // Creates an entry for a register that does not exist.
  void set_status(uint8_t group, uint8_t item, std::optional<uint8_t> status);
  void set_unknown_registers_present(bool present);
  // An unsupported register answers every command with St_Absent, whatever the
  // drive holds at its address; the mark outlives set_register, set_identity
  // and load_definitions, and only set_unsupported(..., false) clears it.
  void set_unsupported(uint8_t group, uint8_t item, bool unsupported = true);
  bool unsupported(uint8_t group, uint8_t item) const;
  // Identification (Sim_Identity.h): a new drive answers with
  // Identity::defaults(index). set_identity writes the registers at once and
  // is kept for later definition files, which take it over their own values
  // at the same addresses; on a drive loaded with one_axis the second axis's
  // names stay absent. identity() is the identity last set (writes over the
  // wire change the registers only).
  void set_identity(const Identity& identity);
  Identity identity() const;
  void set_swap_detect_ip(bool swap);
  // Called on the drive's thread (no lock held) after every accepted register write,
  // before the answer is sent.
  using Write_Hook = std::function<void(DriveSim&, uint8_t group, uint8_t item, uint32_t value)>;
  void set_write_hook(Write_Hook hook);

  // word memory (address wraps at 65536)
  void write_words(uint32_t address, const std::vector<uint32_t>& words);
  std::vector<uint32_t> read_words(uint32_t address, uint32_t count) const;
  // PLC memory (addresses 0 .. 0x3FFFFFFF; untouched bytes read 0)
  void write_plc(uint32_t address, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> read_plc(uint32_t address, uint32_t length) const;
  // message ring; push_message writes the block at counter % 256 and raises the counter (24, 5)
  void set_message_block(uint8_t index, const std::vector<uint8_t>& bytes);  // padded with 0
  std::vector<uint8_t> message_block(uint8_t index) const;
  void push_message(const std::vector<uint8_t>& bytes);
  uint32_t message_counter() const;
  // debug: echo by default; a set answer replaces the echo's bytes
  void set_debug_answer(std::optional<std::vector<uint8_t>> bytes);

  // faults
  int add_fault(const Fault_Rule& rule);  // returns the rule's id
  void remove_fault(int id);
  void clear_faults();
  int fault_hits(int id) const;  // how often the rule fired
  void set_silent(bool silent);  // answer nothing (requests are still logged)
  bool silent() const;
  void disappear();              // answer nothing, not even the detection
  void reappear();
  bool present() const;

  // datagram log
  std::vector<Log_Entry> log() const;
  std::vector<Log_Entry> received() const;
  std::vector<Log_Entry> sent() const;
  size_t received_count() const;
  size_t sent_count() const;
  void clear_log();
  // Keeps at most this many entries, dropping the oldest (default:
  // Default_Log_Limit; 0 keeps none). The counts and the waits below are not
  // affected.
  static constexpr size_t Default_Log_Limit = 100000;
  void set_log_limit(size_t max_entries);
  // Waits until at least k datagrams were received (sent) since the last clear_log.
  bool wait_received(size_t k, std::chrono::milliseconds timeout) const;
  bool wait_sent(size_t k, std::chrono::milliseconds timeout) const;

  // write log: one entry per request datagram that carried a register write
  // (Sim_Write_Log.h), with the statuses the drive answered, oldest first.
  // Kept apart from the datagram log and bounded by the same limit.
  std::vector<Write_Datagram> write_log() const;
  void clear_write_log();

  // virtual clock (ms), advanced only by tests / the program's timer
  void advance_clock(int64_t ms);
  int64_t clock_ms() const;

  // drive functions (Sim_Function above)
  void add_function(std::shared_ptr<Sim_Function> function);
  void remove_function(const Sim_Function* function);
  // Runs f with the drive's state locked, after every function was synced.
  void with_state(const std::function<void(Sim_Access&)>& f);

  // Profile from a parameter-definition file: every parameter's registers on each
  // present axis, the fixed and identification registers. one_axis: every second-axis
  // address is absent. False (with a message naming file and line) on a bad file.
  // A parameter's limits are the same on both axes; differing_limits names one
  // parameter whose second axis gets narrower limits that leave out the first
  // axis's value (Sim_Profile.h).
  struct Definition_Options {
    bool one_axis = false;
    std::string differing_limits;
  };
  bool load_definitions(const std::string& path, bool one_axis, std::string* error = nullptr);
  bool load_definitions(const std::string& path, const Definition_Options& options, std::string* error = nullptr);

  // Stops the thread and closes the sockets (also done by the destructor).
  void stop();

 private:
  friend class Broadcast_Listener;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int index_ = 1;
  Endpoint address_;
};

}  // namespace krv_sim
