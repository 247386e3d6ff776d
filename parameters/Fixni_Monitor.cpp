/*
 * Describes the 84 fixed drive registers and keeps their run-time state for every thread.
 * Build_Defs produces the address table at compile time, and each T_Pole_Fix_Param method copies
 * from it without locking. Mutable per-entry state sits in state_ and is guarded by lock_. An
 * entry linked by Link_Fix_Params_To_Params reads, writes and stores its answers through the
 * parameter table's row and axis instead of its own State. The order of calls is:
 * Prepare_Fix_Param_Info and Store_Fix_Param_Info for the information pass, then
 * Store_Fix_Param_Answer(s) for polling, while readers use the Get_ accessors.
 */
#include "Fixni_Monitor.h"

#include <QStringList>

#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Prevodni_Funkce.h"

namespace {

// The last entries are the analog inputs of both axes: they close the table.
static_assert(Fix_Index::Analog_Input_1 + 2 == Fix_Param_Count, "the table ends with the analog inputs");
// The sixteen channel slots must end exactly where Osc_Ring_Length begins, otherwise the channel
// loop in Build_Defs would overwrite that entry.
static_assert(Fix_Index::Osc_Channel_0 + Fix_Index::Osc_Channel_Count == Fix_Index::Osc_Ring_Length);

constexpr uint8_t Read_Only = 0, Writable = 1;
// Register groups of the axes' entries: the first axis's, the second's.
constexpr uint8_t Osc_Group = 23;
constexpr uint8_t Control_Group[2] = {17, 18};
constexpr uint8_t Status_Group[2] = {19, 20};
constexpr uint8_t Mode_Group[2] = {3, 4};
constexpr uint8_t Motion_Group[2] = {25, 26};
constexpr uint8_t User_Prog_Group = 24;

// Runs at compile time. It assigns every index from 0 to 83 exactly once, so no entry keeps the
// zero-initialised group 0, item 0.
constexpr std::array<T_Fix_Param_Def, Fix_Param_Count> Build_Defs() {
  using namespace Fix_Index;
  std::array<T_Fix_Param_Def, Fix_Param_Count> d{};
  // The type defaults to Int32; only Position_Angle passes UInt32, which changes how
  // Get_Fix_Param_Text formats it.
  auto set = [&d](int n, uint8_t rw, uint8_t group, uint8_t item, uint8_t type = Unit_Type_Code::Int32) {
    d[n] = T_Fix_Param_Def{rw, type, group, item};
  };
  // an entry per axis: the first axis's at n, the second's at n + 1
  auto pair = [&set](int n, uint8_t rw, const uint8_t (&group)[2], uint8_t item,
                     uint8_t type = Unit_Type_Code::Int32) {
    set(n, rw, group[0], item, type);
    set(n + 1, rw, group[1], item, type);
  };
  set(Osc_Memory_Size, Read_Only, Osc_Group, 0);
  set(Osc_Info, Read_Only, Osc_Group, 2);
  set(Osc_Periods, Writable, Osc_Group, 4);
  set(Osc_Sample_Words, Writable, Osc_Group, 5);
  set(Osc_Trigger_Source, Writable, Osc_Group, 9);
  set(Osc_Trigger_Level, Writable, Osc_Group, 10);
  set(Osc_Pretrigger, Writable, Osc_Group, 11);
  // Channel k gets item 12 + k; for example, channel 3 is at index 10 with item 15, and channel 15
  // is at index 22 with item 27.
  for (int k = 0; k < Osc_Channel_Count; ++k) set(Osc_Channel_0 + k, Writable, Osc_Group, static_cast<uint8_t>(12 + k));
  set(Osc_Ring_Length, Read_Only, Osc_Group, 1);
  set(Osc_Base_Period, Read_Only, Osc_Group, 3);
  set(Osc_Ring_Start, Writable, Osc_Group, 6);
  set(Osc_Command, Writable, Osc_Group, 7);
  set(Osc_Status, Read_Only, Osc_Group, 8);
  set(Osc_Write_Counter, Writable, Osc_Group, 28);
  set(Command_Word, Writable, Control_Group[0], 7);
  set(Status_Word, Read_Only, Status_Group[0], 31);
  pair(Control_Word, Writable, Control_Group, 0);
  pair(State_Word, Writable, Status_Group, 37);
  pair(Error_Word, Read_Only, Status_Group, 38);
  // Detail word k gets item 76 + k on both axes; for example, k = 2 goes to index 41 (first axis)
  // and index 42 (second axis), both with item 78.
  for (int k = 0; k < 8; ++k) pair(Error_Detail_Word + 2 * k, Read_Only, Status_Group, static_cast<uint8_t>(76 + k));
  pair(Register_39, Writable, Status_Group, 39);
  pair(Current, Writable, Status_Group, 6);
  pair(Speed, Writable, Status_Group, 18);
  pair(Position_Angle, Writable, Status_Group, 16, Unit_Type_Code::UInt32);
  pair(Position_Revolutions, Writable, Status_Group, 17);
  set(Osc_Sync_Base_Period, Writable, 0, 14);
  pair(Operating_Mode, Writable, Mode_Group, 3);
  pair(Motion_Running, Writable, Motion_Group, 6);
  pair(Position_Reached, Writable, Motion_Group, 10);
  pair(Motion_Position_Low, Writable, Motion_Group, 2);
  pair(Motion_Position_High, Writable, Motion_Group, 3);
  set(User_Prog_Flags, Writable, User_Prog_Group, 1);
  set(User_Prog_Error, Writable, User_Prog_Group, 2);
  set(User_Prog_Msg_Counter, Writable, User_Prog_Group, 5);
  set(User_Prog_Autostart, Writable, 0, 17);
  pair(Digital_Inputs, Read_Only, Status_Group, 48);
  pair(Digital_Outputs, Writable, Status_Group, 60);
  pair(Analog_Input_1, Read_Only, Status_Group, 40);
  return d;
}

// Never changes after compilation, which is why Entry and Get_Fix_Param_Text read it before taking
// lock_.
constexpr std::array<T_Fix_Param_Def, Fix_Param_Count> Defs = Build_Defs();

}  // namespace

const std::array<T_Fix_Param_Def, Fix_Param_Count>& Fix_Param_Defs() { return Defs; }

T_Pole_Fix_Param::T_Pole_Fix_Param(T_Param_Table* params) : params_(params) {}

// Taken under lock_ so that no locked reader sees the pointer change in the middle of an access.
void T_Pole_Fix_Param::Set_Param_Table(T_Param_Table* params) {
  std::lock_guard<std::mutex> guard(lock_);
  params_ = params;
}

void T_Pole_Fix_Param::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  // State defaults to -1 for both link fields, so a reset also unlinks every entry.
  state_.fill(State{});
}

// An out-of-range index returns a default entry. Only the mutable fields are copied under the
// lock.
T_Fix_Param T_Pole_Fix_Param::Entry(int n) const {
  T_Fix_Param e;
  if (!In_Range(n)) return e;
  e.RW_Type = Defs[n].RW_Type;
  e.Unit_Type = Defs[n].Unit_Type;
  e.Adr_Group = Defs[n].Adr_Group;
  e.Adr_Item = Defs[n].Adr_Item;
  std::lock_guard<std::mutex> guard(lock_);
  const State& s = state_[n];
  e.Value = s.Value;
  e.InCorrect_Str_Val = s.InCorrect_Str_Val;
  e.Enable = s.Enable;
  e.Correct_Value = s.Correct_Value;
  e.Status_Value = s.Status_Value;
  e.Share_Param_Index = s.Share_Param_Index;
  e.Share_Param_Axis = s.Share_Param_Axis;
  return e;
}

bool T_Pole_Fix_Param::Fix_Param_Present(int n) const {
  if (!In_Range(n)) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return state_[n].Enable;
}

bool T_Pole_Fix_Param::Fix_Param_Valid(int n) const {
  if (!In_Range(n)) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return state_[n].Enable && state_[n].Correct_Value;
}

// Value of an entry with the lock held. Linked entries read the parameter's
// atomics; the parameter table's lock is never held while taking ours.
int32_t T_Pole_Fix_Param::Value_Locked(int n) const {
  const State& s = state_[n];
  // An own entry reports 0 unless it is both present and correct, so a stale Value is never
  // returned.
  if (!Linked(s)) return s.Enable && s.Correct_Value ? s.Value : 0;
  const int row = s.Share_Param_Index;
  const int axis = s.Share_Param_Axis;
  // A linked entry ignores its own Enable and Value; only the parameter's validity on that axis
  // matters.
  if (!params_->Param_Value_Valid(row, axis)) return 0;
  return params_->Value(row, axis);
}

int32_t T_Pole_Fix_Param::Get_Fix_Param_Value(int n) const {
  if (!In_Range(n)) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  return Value_Locked(n);
}

int64_t T_Pole_Fix_Param::Get_Fix_Param_Value64(int n_low, int n_high) const {
  if (!In_Range(n_low) || !In_Range(n_high)) return 0;
  int32_t low = 0;
  int32_t high = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const State& sl = state_[n_low];
    const State& sh = state_[n_high];
    // Two linked halves on consecutive rows of one axis are one parameter
    // value: read them as the parameter table's pair.
    if (Linked_Pair(sl, sh)) {
      const int row = sl.Share_Param_Index;
      const int axis = sl.Share_Param_Axis;
      const bool low_ok = params_->Param_Value_Valid(row, axis);
      const bool high_ok = params_->Param_Value_Valid(row + 1, axis);
      // Both halves are fetched in one pair read when at least one is valid, and an invalid half
      // is then forced to 0.
      if (low_ok || high_ok) params_->Value_Pair(row, axis, low, high);
      if (!low_ok) low = 0;
      if (!high_ok) high = 0;
    } else {
      low = Value_Locked(n_low);
      high = Value_Locked(n_high);
    }
  }
  // The low half is taken as unsigned. For example, high = 1 and low = -1 give 2^32 + 4294967295 =
  // 8589934591.
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint32_t>(low));
}

QString T_Pole_Fix_Param::Get_Fix_Param_Text(int n) const {
  if (!In_Range(n)) return QStringLiteral("-");
  const int type = Defs[n].Unit_Type;
  std::unique_lock<std::mutex> guard(lock_);
  const State& s = state_[n];
  if (!Linked(s)) {
    if (!s.Enable) return QStringLiteral("-");
    if (!s.Correct_Value) return s.InCorrect_Str_Val;
    const int32_t value = s.Value;
    // The value is copied first, so formatting runs without holding lock_.
    guard.unlock();
    return Value_To_Str_Grouped(value, 0, type);
  }
  // Everything needed later is copied before unlocking, because state_ can change once the lock is
  // released.
  const T_Param_Table* params = params_;
  const int row = s.Share_Param_Index;
  const int axis = s.Share_Param_Axis;
  const QString incorrect = s.InCorrect_Str_Val;
  guard.unlock();
  // A parameter with no value on that axis shows "-", the same as an absent own entry.
  if (!params->Param_Has_Value(row, axis)) return QStringLiteral("-");
  if (!params->Param_Value_Valid(row, axis)) return incorrect;
  return Value_To_Str_Grouped(params->Value(row, axis), 0, type);
}

void T_Pole_Fix_Param::Set_Fix_Param_Value(int n, int32_t value) {
  if (!In_Range(n)) return;
  std::lock_guard<std::mutex> guard(lock_);
  State& s = state_[n];
  if (!Linked(s)) {
    // Writes only when the register is present, and leaves Correct_Value and Status_Value
    // untouched.
    if (s.Enable) s.Value = value;
    return;
  }
  if (params_->Param_Has_Value(s.Share_Param_Index, s.Share_Param_Axis))
    params_->Store_Value(s.Share_Param_Index, s.Share_Param_Axis, value);
}

void T_Pole_Fix_Param::Set_Fix_Param_Incorrect_Text(int n, const QString& text) {
  if (!In_Range(n)) return;
  std::lock_guard<std::mutex> guard(lock_);
  state_[n].InCorrect_Str_Val = text;
}

void T_Pole_Fix_Param::Clear_Fix_Param_Links() {
  std::lock_guard<std::mutex> guard(lock_);
  for (State& s : state_) {
    s.Share_Param_Index = -1;
    s.Share_Param_Axis = -1;
  }
}

void T_Pole_Fix_Param::Set_Fix_Param_Link(int n, int row, int axis) {
  if (!In_Range(n)) return;
  // A negative row or an axis other than 0 or 1 unlinks the entry; for example, axis 2 stores -1
  // for both fields.
  const bool valid = row >= 0 && (axis == 0 || axis == 1);
  std::lock_guard<std::mutex> guard(lock_);
  state_[n].Share_Param_Index = valid ? row : -1;
  state_[n].Share_Param_Axis = valid ? axis : -1;
}

int T_Pole_Fix_Param::Link_Fix_Params_To_Params() {
  // Clearing first ensures that entries without a match end up unlinked, including when params_ is
  // null.
  Clear_Fix_Param_Links();
  if (params_ == nullptr) return 0;
  int linked = 0;
  const auto& rows = params_->T_Pole_Param;
  for (int n = 0; n < Fix_Param_Count; ++n) {
    const T_Fix_Param_Def& d = Defs[n];
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const T_Def_Param& p = rows[r];
      if (p.Monitoring_Type != 1) continue;
      int axis = -1;
      // Axis 0 is tried first, and the loop stops at the first enabled matching address.
      for (int a = 0; a < 2 && axis < 0; ++a) {
        const T_Param_Axis& pa = p.Axis_Param[a];
        if (pa.Adr_Group == d.Adr_Group && pa.Adr_Item == d.Adr_Item && pa.Enable) axis = a;
      }
      if (axis < 0) continue;
      Set_Fix_Param_Link(n, r, axis);
      ++linked;
      // The first matching row wins, so each entry is counted at most once and the result is at
      // most 84.
      break;
    }
  }
  return linked;
}

void T_Pole_Fix_Param::Prepare_Fix_Param_Info(int n) {
  if (!In_Range(n)) return;
  std::lock_guard<std::mutex> guard(lock_);
  State& s = state_[n];
  // A linked entry is marked absent and invalid here, so its own State is never used for its
  // value.
  if (Linked(s)) {
    s.Enable = false;
    s.Correct_Value = false;
    return;
  }
  s.Value = 0;
  s.Correct_Value = false;
  s.InCorrect_Str_Val = QStringLiteral("?");
  s.Status_Value = 0;
}

void T_Pole_Fix_Param::Store_Fix_Param_Info(int n, uint8_t status, int32_t value) {
  if (!In_Range(n)) return;
  std::lock_guard<std::mutex> guard(lock_);
  State& s = state_[n];
  const bool ok = status == 0;
  // A failed answer leaves the entry absent and keeps the Value of 0 that Prepare_Fix_Param_Info
  // set.
  s.Enable = ok;
  s.Correct_Value = ok;
  if (ok) s.Value = value;
  s.Status_Value = status;
}

void T_Pole_Fix_Param::Store_Answer_Locked(int n, uint8_t status, int32_t value, bool store_value) {
  State& s = state_[n];
  // An own entry's Enable is not changed here. A failed status keeps the old Value but marks it
  // invalid.
  if (!Linked(s)) {
    if (status == 0) s.Value = value;
    s.Correct_Value = status == 0;
    s.Status_Value = status;
    return;
  }
  const int row = s.Share_Param_Index;
  const int axis = s.Share_Param_Axis;
  // An invalid row drops the answer entirely, including its status.
  if (!params_->Valid_Row(row)) return;
  if (status == 0 && store_value) params_->Store_Value(row, axis, value);
  // Status and correctness go to the axis slot chosen by State_Axis, which may differ from the
  // link's axis.
  T_Param_Axis& pa = params_->T_Pole_Param[row].Axis_Param[params_->State_Axis(row, axis)];
  pa.Correct_Value = status == 0;
  pa.Status_Value = status;
}

void T_Pole_Fix_Param::Store_Fix_Param_Answer(int n, uint8_t status, int32_t value) {
  if (!In_Range(n)) return;
  std::lock_guard<std::mutex> guard(lock_);
  Store_Answer_Locked(n, status, value);
}

void T_Pole_Fix_Param::Store_Fix_Param_Answers(std::span<const T_Fix_Answer> answers) {
  // A single lock spans the whole batch, which is how a reader sees all of its answers or none.
  std::lock_guard<std::mutex> guard(lock_);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const T_Fix_Answer& a = answers[i];
    if (!In_Range(a.Index)) continue;
    // Two answers for the halves of one linked two-register parameter go in
    // as the parameter table's pair.
    if (i + 1 < answers.size() && In_Range(answers[i + 1].Index)) {
      const T_Fix_Answer& b = answers[i + 1];
      const State& sa = state_[a.Index];
      const State& sb = state_[b.Index];
      if (Linked_Pair(sa, sb) && a.Status == 0 && b.Status == 0 && params_->Valid_Row(sb.Share_Param_Index)) {
        params_->Store_Value_Pair(sa.Share_Param_Index, sa.Share_Param_Axis, a.Value, b.Value);
        // store_value is false so that the pair just written is not rewritten one half at a time;
        // only status and correctness are updated.
        Store_Answer_Locked(a.Index, a.Status, a.Value, false);
        Store_Answer_Locked(b.Index, b.Status, b.Value, false);
        // Skips the high half, because it has already been handled.
        ++i;
        continue;
      }
    }
    Store_Answer_Locked(a.Index, a.Status, a.Value);
  }
}

QString T_Pole_Fix_Param::Axis_Error_Text(int axis) const {
  if (axis != 0 && axis != 1) return QString();
  int32_t error_word = 0;
  std::array<int32_t, 8> details{};
  {
    // The error word and its eight detail words are read under one lock, so they come from the
    // same set of answers.
    std::lock_guard<std::mutex> guard(lock_);
    error_word = Value_Locked(Fix_Index::Error_Word + axis);
    // For example, axis 1 with k = 3 reads index 37 + 6 + 1 = 44.
    for (int k = 0; k < 8; ++k) details[k] = Value_Locked(Fix_Index::Error_Detail_Word + 2 * k + axis);
  }
  return Fix_Error_Bubble_Text(error_word, details);
}

T_Pole_Fix_Param& Fix_Param_Table() {
  // Built on the first call and bound to the program's parameter table. Local static
  // initialisation is thread-safe in C++.
  static T_Pole_Fix_Param table(&Param_Table());
  return table;
}

// Init and Free do the same thing: the table is only reset, never destroyed.
void Init_Fix_Params() { Fix_Param_Table().Reset(); }
void Free_Fix_Params() { Fix_Param_Table().Reset(); }

bool Fix_Param_Present(int n) { return Fix_Param_Table().Fix_Param_Present(n); }
bool Fix_Param_Valid(int n) { return Fix_Param_Table().Fix_Param_Valid(n); }
int32_t Get_Fix_Param_Value(int n) { return Fix_Param_Table().Get_Fix_Param_Value(n); }
int64_t Get_Fix_Param_Value64(int n_low, int n_high) {
  return Fix_Param_Table().Get_Fix_Param_Value64(n_low, n_high);
}
QString Get_Fix_Param_Text(int n) { return Fix_Param_Table().Get_Fix_Param_Text(n); }
void Set_Fix_Param_Value(int n, int32_t value) { Fix_Param_Table().Set_Fix_Param_Value(n, value); }

QString Fix_Error_Text(int error_bit) {
  if (error_bit < 0 || error_bit > 31) return QString();
  // Error bit i maps to text item 10 + i, so bits 0 to 31 use items 10 to 41.
  return Lang_Text(10, 10 + error_bit);
}

QString Fix_Error_Detail_Text(int error_bit, int detail_bit) {
  if (error_bit < 0 || error_bit > 31 || detail_bit < 0 || detail_bit > 7) return QString();
  // Detail items follow directly after those: bit 1, detail 3 gives 42 + 8 + 3 = 53, and the last
  // one, bit 31, detail 7, is 297.
  return Lang_Text(10, 42 + 8 * error_bit + detail_bit);
}

uint8_t Fix_Error_Detail_Bits(const std::array<int32_t, 8>& detail_words, int error_bit) {
  if (error_bit < 0 || error_bit > 31) return 0;
  // For example, error bit 13 reads detail word 3 shifted right by 8, which gives its byte 1.
  const uint32_t word = static_cast<uint32_t>(detail_words[error_bit / 4]);
  return static_cast<uint8_t>(word >> (8 * (error_bit % 4)));
}

QString Fix_Error_Bubble_Text(int32_t error_word, const std::array<int32_t, 8>& detail_words) {
  if (error_word == 0) return Lang_Text(10, 6);
  QStringList lines;
  const uint32_t word = static_cast<uint32_t>(error_word);
  // Bits are listed in ascending order, and each one is followed directly by its set detail lines.
  for (int i = 0; i < 32; ++i) {
    if ((word & (1u << i)) == 0) continue;
    lines << Fix_Error_Text(i);
    const uint8_t bits = Fix_Error_Detail_Bits(detail_words, i);
    for (int j = 0; j < 8; ++j)
      if (bits & (1u << j)) lines << Fix_Error_Detail_Text(i, j);
  }
  // Lines are joined with '\n' and there is no trailing newline.
  return lines.join(QLatin1Char('\n'));
}
