// The fixed register table: the 84 drive registers the program addresses
// directly, besides the parameters of the definition file (oscilloscope
// control and channel slots, command and status words, control, state and
// error words of both axes with their error detail words, current, speed,
// position, operating modes, motion state, user program, digital and analog
// inputs and outputs). Every other module reads and writes them through the
// accessors Get_Fix_Param_Value, Get_Fix_Param_Text and Set_Fix_Param_Value.
//
// A fixed register that the definition file also describes as a monitored
// parameter present on the drive is linked to that parameter: its value then
// lives in the parameter table and the accessors read and write it there.
//
// The table has a fixed size; addresses and types never change. Threads: the
// monitoring and job threads store answers while the UI thread reads; every
// entry's state is guarded by the table's lock, so a value is read together
// with its validity, and a pair of registers (the two halves of a 64-bit
// position) stored with Store_Fix_Param_Answers is read as one pair by
// Get_Fix_Param_Value64. Linked values go through the parameter table's own
// pair access.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <mutex>
#include <span>

class T_Param_Table;

constexpr int Fix_Param_Count = 84;

// Indexes of the table. Entries of the two axes stand in pairs: the first
// axis's entry at the index, the second axis's at index + 1.
namespace Fix_Index {
constexpr int Osc_Memory_Size = 0;       // oscilloscope memory in 32-bit words
constexpr int Osc_Info = 1;              // read by the information pass only
constexpr int Osc_Periods = 2;           // base periods per sample
constexpr int Osc_Sample_Words = 3;      // number of sample words
constexpr int Osc_Trigger_Source = 4;    // group, item, edge in bytes 0-2; 0 = none
constexpr int Osc_Trigger_Level = 5;
constexpr int Osc_Pretrigger = 6;        // pre-trigger length in samples
constexpr int Osc_Channel_0 = 7;         // source of sample word k at 7 + k (k = 0..15)
constexpr int Osc_Channel_Count = 16;
constexpr int Osc_Ring_Length = 23;      // first entry the monitoring reads
constexpr int Osc_Base_Period = 24;      // internal timer, microseconds
constexpr int Osc_Ring_Start = 25;
constexpr int Osc_Command = 26;          // start code; 0 = stop
constexpr int Osc_Status = 27;
constexpr int Osc_Write_Counter = 28;
constexpr int Command_Word = 29;         // storage commands
constexpr int Status_Word = 30;          // progress of storage commands
constexpr int Control_Word = 31;         // + axis
constexpr int State_Word = 33;           // + axis
constexpr int Error_Word = 35;           // + axis
constexpr int Error_Detail_Word = 37;    // detail word k of an axis: 37 + 2k + axis
constexpr int Register_39 = 53;          // + axis
constexpr int Current = 55;              // + axis
constexpr int Speed = 57;                // + axis
constexpr int Position_Angle = 59;       // + axis; low half of the 64-bit position
constexpr int Position_Revolutions = 61; // + axis; high half
constexpr int Osc_Sync_Base_Period = 63; // second (synchronised) time source
constexpr int Operating_Mode = 64;       // + axis
constexpr int Motion_Running = 66;       // + axis
constexpr int Position_Reached = 68;     // + axis
constexpr int Motion_Position_Low = 70;  // + axis
constexpr int Motion_Position_High = 72; // + axis
constexpr int User_Prog_Flags = 74;
constexpr int User_Prog_Error = 75;
constexpr int User_Prog_Msg_Counter = 76;
constexpr int User_Prog_Autostart = 77;
constexpr int Digital_Inputs = 78;       // + axis
constexpr int Digital_Outputs = 80;      // + axis
constexpr int Analog_Input_1 = 82;       // + axis, hundredths
constexpr int First_Monitored = 23;      // entries from here on are polled
constexpr int Last_Oscilloscope = 28;    // entries 0..28 make the oscilloscope usable
}  // namespace Fix_Index

// What never changes of an entry: writable flag, value type, address.
struct T_Fix_Param_Def {
  uint8_t RW_Type;    // 1 = may be written (descriptive)
  uint8_t Unit_Type;  // value type: Int32, or UInt32 for the position angles
  uint8_t Adr_Group;
  uint8_t Adr_Item;
};

// The descriptions of all entries, in table order.
const std::array<T_Fix_Param_Def, Fix_Param_Count>& Fix_Param_Defs();

// One entry as the table holds it (a copy taken under the lock).
struct T_Fix_Param {
  uint8_t RW_Type = 0;
  uint8_t Unit_Type = 0;
  uint8_t Adr_Group = 0;
  uint8_t Adr_Item = 0;
  int32_t Value = 0;            // last value read or written (own entries only)
  QString InCorrect_Str_Val;    // shown while the value is not valid
  bool Enable = false;          // the register exists on the drive (own entries)
  bool Correct_Value = false;   // Value holds a valid answer
  uint8_t Status_Value = 0;     // answer status of the last request (0 = OK)
  int32_t Share_Param_Index = -1;  // linked parameter row, -1 when not linked
  int32_t Share_Param_Axis = -1;   // axis of the linked parameter, -1 when not linked
};

// One answer for Store_Fix_Param_Answers.
struct T_Fix_Answer {
  int Index;
  uint8_t Status;
  int32_t Value;
};

// The table of fixed registers: a fixed number of entries, so no access can
// miss its entry.
class T_Pole_Fix_Param {
 public:
  // The table reads linked values from `params` (nullptr: every link is
  // ignored as if the entry were not linked).
  explicit T_Pole_Fix_Param(T_Param_Table* params = nullptr);
  T_Pole_Fix_Param(const T_Pole_Fix_Param&) = delete;
  T_Pole_Fix_Param& operator=(const T_Pole_Fix_Param&) = delete;

  void Set_Param_Table(T_Param_Table* params);
  T_Param_Table* Param_Table_Used() const { return params_; }

  static constexpr int Count() { return Fix_Param_Count; }
  static bool In_Range(int n) { return n >= 0 && n < Fix_Param_Count; }

  // Every entry back to its start-up state: no value, not present, empty
  // text, not linked.
  void Reset();

  // A copy of entry n (an empty entry for an index outside the table).
  T_Fix_Param Entry(int n) const;

  // The register exists on the drive (own entries). / It also holds a valid value.
  bool Fix_Param_Present(int n) const;
  bool Fix_Param_Valid(int n) const;

  // The value: own entries when valid, linked entries when the parameter has
  // a valid value on the linked axis; else 0.
  int32_t Get_Fix_Param_Value(int n) const;
  // Two entries as the low and high halves of one 64-bit value, read as one
  // pair (high x 2^32 + low, low unsigned).
  int64_t Get_Fix_Param_Value64(int n_low, int n_high) const;
  // The display text: "-" when absent, the value grouped by the entry's type
  // when valid, else the entry's InCorrect_Str_Val.
  QString Get_Fix_Param_Text(int n) const;
  // Stores a value without a request: own entries when present (validity
  // untouched); linked entries into the parameter when it has a value there.
  void Set_Fix_Param_Value(int n, int32_t value);

  // For the request code.
  // Entry's text shown while not valid ("?" while a request is under way).
  void Set_Fix_Param_Incorrect_Text(int n, const QString& text);
  // Links: every entry unlinked; one entry linked to (row, axis).
  void Clear_Fix_Param_Links();
  void Set_Fix_Param_Link(int n, int row, int axis);
  // Links every entry to the first parameter row (table order) with
  // Monitoring_Type 1 that has the entry's address on axis 0 with Enable set
  // there, or else on axis 1 with Enable set there. Returns the number linked.
  int Link_Fix_Params_To_Params();
  // Information pass: before the read, own entries get Value 0, not valid,
  // text "?", status 0; linked entries become not present and not valid.
  void Prepare_Fix_Param_Info(int n);
  // Information pass answer of an own entry: present and valid with the
  // value on status 0, neither otherwise; the status is kept. Offline every
  // own entry is stored as status 0 with value 0.
  void Store_Fix_Param_Info(int n, uint8_t status, int32_t value);
  // A poll or request answer: status 0 stores the value and marks it valid,
  // another status marks it not valid; the status is kept. A linked entry
  // stores into the linked parameter's state on its axis.
  void Store_Fix_Param_Answer(int n, uint8_t status, int32_t value);
  // Several answers of one cycle at once: a reader sees all of them or none.
  void Store_Fix_Param_Answers(std::span<const T_Fix_Answer> answers);

  // Error texts of an axis for the error bubble: one line per set error bit
  // with the lines of its set detail bits; "No Error" when no bit is set.
  QString Axis_Error_Text(int axis) const;

 private:
  struct State {
    int32_t Value = 0;
    QString InCorrect_Str_Val;
    bool Enable = false;
    bool Correct_Value = false;
    uint8_t Status_Value = 0;
    int32_t Share_Param_Index = -1;
    int32_t Share_Param_Axis = -1;
  };
  bool Linked(const State& s) const { return params_ != nullptr && s.Share_Param_Index >= 0; }
  // Both entries are linked to consecutive rows (the halves of one value) on one axis.
  bool Linked_Pair(const State& low, const State& high) const {
    return Linked(low) && Linked(high) && high.Share_Param_Index == low.Share_Param_Index + 1 &&
           high.Share_Param_Axis == low.Share_Param_Axis;
  }
  int32_t Value_Locked(int n) const;
  void Store_Answer_Locked(int n, uint8_t status, int32_t value, bool store_value = true);

  T_Param_Table* params_;
  mutable std::mutex lock_;
  std::array<State, Fix_Param_Count> state_;
};

// The program's one table, linked to the program's parameter table.
T_Pole_Fix_Param& Fix_Param_Table();

// Start-up and shut-down of the program's table (both return it to its
// start-up state; the table itself always exists).
void Init_Fix_Params();
void Free_Fix_Params();

// The accessors on the program's table.
bool Fix_Param_Present(int n);
bool Fix_Param_Valid(int n);
int32_t Get_Fix_Param_Value(int n);
int64_t Get_Fix_Param_Value64(int n_low, int n_high);
QString Get_Fix_Param_Text(int n);
void Set_Fix_Param_Value(int n, int32_t value);

// Texts of the axis error word and its detail bits.
// Text of error bit i (0..31); empty outside.
QString Fix_Error_Text(int error_bit);
// Text of detail bit j (0..7) of error bit i (0..31); empty outside.
QString Fix_Error_Detail_Text(int error_bit, int detail_bit);
// The eight detail bits of error bit i: byte (i mod 4) of detail word i div 4.
uint8_t Fix_Error_Detail_Bits(const std::array<int32_t, 8>& detail_words, int error_bit);
// The error bubble text of an error word with its detail words.
QString Fix_Error_Bubble_Text(int32_t error_word, const std::array<int32_t, 8>& detail_words);
