/*
 * Turns the manual-motion page's inputs into lists of register writes for the motion groups (25 +
 * axis) and gearing groups (27 + axis), and sends them through TManual_Motion. Free functions
 * scale values to fixed point with an exponent k read from the drive per axis, and build the
 * start, release, gearing, cycling and stop lists. When a value does not fit, they store an error
 * text in the list, and Send_List refuses such a list. TManual_Motion keeps the inputs and one
 * cycling state machine per axis; Cycling_Tick advances that machine by one step per timer tick
 * and adds the elapsed milliseconds. All traffic, scale reads, fixed-register reads and sleeps go
 * through the injected TIo, whose default version uses the link context and the library.
 */
#include "Manual_Motion.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Link_Context.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"

namespace {

// 2^31 and 2^63 are exact in a double, so "r < Two_31" rejects every rounded value that would
// overflow the integer cast.
constexpr double Two_31 = 2147483648.0;
constexpr double Two_63 = 9223372036854775808.0;

// axis & 1 folds any axis to 0 or 1: axis 0 uses group 25 and axis 1 group 26; gearing uses 27 and
// 28 in the same way.
uint8_t Motion_Group(int axis) { return static_cast<uint8_t>(25 + (axis & 1)); }
uint8_t Gear_Group(int axis) { return static_cast<uint8_t>(27 + (axis & 1)); }

// These writes name no parameter row; Add_Param_Read_Back_Items finds the matching rows later by
// address.
T_RW_Item Write(uint8_t group, uint8_t item, int32_t value) { return Untargeted_Item(group, item, Cmd_Write, value); }

// Motion registers of group 25 + a.
enum : uint8_t {
  Reg_Acc = 0,
  Reg_Dec = 1,
  Reg_Target_Low = 4,
  Reg_Target_High = 5,
  Reg_Position_Speed = 7,
  Reg_Speed = 8,
  Reg_Motion_Command = 9,
  Reg_Scale = 12,
};
// Gearing registers of group 27 + a.
enum : uint8_t {
  Reg_Gear_Ramp = 9,
  Reg_Gear_Source_Axis = 12,
  Reg_Gear_Source_Kind = 13,
  Reg_Gear_On = 14,
  Reg_Gear_In = 15,
  Reg_Gear_Out = 16,
};

// Adds one scaled write; false (with the list's error) when it does not fit.
bool Add_Scaled(TMotion_List& l, int axis, uint8_t item, double value, int k, int sign_mode) {
  // Scales by 2^k, e.g. 100 with k 3 gives 800; with sign_mode +1 or -1 the magnitude takes that
  // sign, so a negative speed entry still runs in the button's direction.
  int32_t v = 0;
  QString error;
  if (!Scale_Value(value, k, v, error)) {
    l.Error = error + QStringLiteral(" (register %1, %2 of axis %3)").arg(Motion_Group(axis)).arg(item).arg(axis + 1);
    return false;
  }
  if (sign_mode != 0) {
    // The magnitude with the sign given: -2^31 has no positive twin.
    if (v == INT32_MIN) {
      l.Error = QStringLiteral("Value %1 x 2^%2 does not fit the register (%3, %4) of axis %5.")
                    .arg(value)
                    .arg(k)
                    .arg(Motion_Group(axis))
                    .arg(item)
                    .arg(axis + 1);
      return false;
    }
    v = sign_mode * std::abs(v);
  }
  l.Items.push_back(Write(Motion_Group(axis), item, v));
  return true;
}

// The acceleration pair.
bool Add_Acc(TMotion_List& l, int axis, const TMotion_Inputs& in, int k) {
  // Both registers get the one acceleration entry, so deceleration always equals acceleration; the
  // second write is tried only when the first fits.
  return Add_Scaled(l, axis, Reg_Acc, in.Values[Entry_Acc], k, 0) &&
         Add_Scaled(l, axis, Reg_Dec, in.Values[Entry_Acc], k, 0);
}

void Add_Target(TMotion_List& l, int axis, uint64_t target) {
  // The 64-bit target is split into two registers, low half first; e.g. 0x100000002 writes 2 to
  // the low and 1 to the high register.
  l.Items.push_back(Write(Motion_Group(axis), Reg_Target_Low, static_cast<int32_t>(static_cast<uint32_t>(target))));
  l.Items.push_back(Write(Motion_Group(axis), Reg_Target_High, static_cast<int32_t>(static_cast<uint32_t>(target >> 32))));
}

// Positioning to a target: acceleration, speed, target, command 1.
TMotion_List Positioning(int axis, const TMotion_Inputs& in, int k, double speed, uint64_t target) {
  TMotion_List l;
  // On an error the list returns with its error and the items added so far; Send_List sends
  // nothing for a list that is not Ok(). The positioning speed is forced positive, because the
  // target alone sets the direction.
  if (!Add_Acc(l, axis, in, k) || !Add_Scaled(l, axis, Reg_Position_Speed, speed, k, +1)) return l;
  Add_Target(l, axis, target);
  // The start command comes last in the list, after acceleration, speed and target.
  l.Items.push_back(Write(Motion_Group(axis), Reg_Motion_Command, 1));
  return l;
}

// A position in units of 2^-32 revolution, or the list's error.
bool Target_Units(TMotion_List& l, double revolutions, int64_t& units) {
  QString error;
  if (Position_Units(revolutions, units, error)) return true;
  l.Error = error;
  return false;
}

// Rounds half to even, then clamps to the int32 range instead of failing; NaN fails both
// comparisons and is not below 0, so it becomes INT32_MAX.
int32_t Round_To_Int32(double v) {
  const double r = Round_Ties_Even(v);
  if (!(r >= -Two_31 && r < Two_31)) return r < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(r);
}

// Seconds to whole milliseconds, e.g. 1.5 -> 1500, while 0.0005 -> 0.5 rounds to the even 0.
int32_t Ms(double seconds) { return Round_To_Int32(seconds * 1000.0); }

}  // namespace

// ---- Entries -------------------------------------------------------------------------

const std::array<TMotion_Entry_Def, Motion_Entry_Count>& Motion_Entry_Defs() {
  // The rows are in entry order, and Default_Motion_Inputs copies each row's Start value.
  static const std::array<TMotion_Entry_Def, Motion_Entry_Count> defs{{
      {0, 10000, 3, 100},                    // acceleration, deceleration
      {-1000, 1000, 3, 0.5},                 // speed
      {-2147483648.0, 2147483647.0, 3, 1},   // position
      {0, 1000, 1, 0},                       // delay
      {0.5, 1000, 1, 1.5},                   // time
      {-2147483648.0, 2147483647.0, 3, 2},   // position 2
      {-1000, 1000, 3, -0.5},                // speed 2
      {0.5, 1000, 1, 1.5},                   // time 2
      {-2147483648.0, 2147483647.0, 0, 1000},  // gear in
      {1, 2147483647.0, 0, 1000},            // gear out
      {1, 2147483647.0, 0, 10000},           // gear ramp
  }};
  return defs;
}

TMotion_Inputs Default_Motion_Inputs(int axis) {
  TMotion_Inputs in;
  for (int e = 0; e < Motion_Entry_Count; ++e) in.Values[e] = Motion_Entry_Defs()[e].Start;
  // Each axis is geared to the other one by default.
  in.Gear_Source_Axis = axis == 0 ? 1 : 0;
  return in;
}

// ---- Scaling -------------------------------------------------------------------------

double Round_Ties_Even(double x) { return std::nearbyint(x); }

// Round_Ties_Even relies on the current floating-point rounding mode, which by default rounds to
// nearest with ties to even: 2.5 -> 2, 3.5 -> 4.
bool Scale_Value(double value, int k, int32_t& out, QString& error) {
  // An exponent outside 0..30 is refused before any scaling.
  if (k < 0 || k > 30) {
    error = QStringLiteral("Scale exponent %1 is outside 0..30.").arg(k);
    return false;
  }
  // ldexp multiplies by 2^k exactly, e.g. 0.5 with k 20 gives 524288. The range is checked after
  // rounding: with k 0, 2147483647.4 passes, but 2147483647.5 rounds to the even 2^31 and fails.
  const double r = Round_Ties_Even(std::ldexp(value, k));
  if (!(r >= -Two_31 && r < Two_31)) {
    error = QStringLiteral("Value %1 x 2^%2 does not fit a 32-bit register.").arg(value).arg(k);
    return false;
  }
  out = static_cast<int32_t>(r);
  return true;
}

bool Position_Units(double revolutions, int64_t& out, QString& error) {
  // Revolutions to units of 2^-32 revolution, e.g. 1.5 -> 6442450944; magnitudes from 2^31
  // revolutions up fail.
  const double r = Round_Ties_Even(std::ldexp(revolutions, 32));
  if (!(r >= -Two_63 && r < Two_63)) {
    error = QStringLiteral("Position %1 does not fit 64 bits.").arg(revolutions);
    return false;
  }
  out = static_cast<int64_t>(r);
  return true;
}

// ---- Request lists ------------------------------------------------------------------

TMotion_List Start_Button_Items(int axis, int direction, const TMotion_Inputs& in, int k, uint64_t actual_position) {
  TMotion_List l;
  const uint8_t g = Motion_Group(axis);
  // Any direction that is not negative counts as forward.
  const int d = direction < 0 ? -1 : 1;
  switch (in.Type) {
    case Motion_Jog:
    case Motion_Continual_Speed:
      // Jog and continual speed first write command 0, then the acceleration pair and the signed
      // speed; an error on the speed stays in the list's error.
      l.Items.push_back(Write(g, Reg_Motion_Command, 0));
      if (!Add_Acc(l, axis, in, k)) return l;
      Add_Scaled(l, axis, Reg_Speed, in.Values[Entry_Speed], k, d);
      return l;
    case Motion_Relative: {
      int64_t step = 0;
      if (!Target_Units(l, in.Values[Entry_Pos], step)) return l;
      // Unsigned: the carry of the low half goes into the high one, and a
      // move past the end of the range wraps as the drive's counter does.
      const uint64_t delta = static_cast<uint64_t>(step);
      // E.g. actual position 0 moved back by one revolution gives 2^64 - 2^32.
      const uint64_t target = d > 0 ? actual_position + delta : actual_position - delta;
      return Positioning(axis, in, k, in.Values[Entry_Speed], target);
    }
    case Motion_Absolute: {
      int64_t units = 0;
      if (!Target_Units(l, in.Values[Entry_Pos], units)) return l;
      // A negative absolute position becomes its two's-complement 64-bit pattern.
      return Positioning(axis, in, k, in.Values[Entry_Speed], static_cast<uint64_t>(units));
    }
    // Any other type gives an empty list, which Send_List accepts without sending.
    default:
      return l;
  }
}

TMotion_List Release_Items(int axis, const TMotion_Inputs& in) {
  TMotion_List l;
  // Only jog stops on release, with speed 0 and then command 0; other types keep running after the
  // button is let go.
  if (in.Type != Motion_Jog) return l;
  l.Items.push_back(Write(Motion_Group(axis), Reg_Speed, 0));
  l.Items.push_back(Write(Motion_Group(axis), Reg_Motion_Command, 0));
  return l;
}

TMotion_List Gear_Start_Items(int axis, const TMotion_Inputs& in) {
  TMotion_List l;
  const uint8_t g = Gear_Group(axis);
  // Gear values are whole numbers, rounded and clamped but not scaled by 2^k; switching the gear
  // on comes last, after all its settings.
  l.Items.push_back(Write(g, Reg_Gear_In, Round_To_Int32(in.Values[Entry_Gear_In])));
  l.Items.push_back(Write(g, Reg_Gear_Out, Round_To_Int32(in.Values[Entry_Gear_Out])));
  l.Items.push_back(Write(g, Reg_Gear_Ramp, Round_To_Int32(in.Values[Entry_Gear_Ramp])));
  l.Items.push_back(Write(g, Reg_Gear_Source_Axis, in.Gear_Source_Axis));
  // The stored source value plus one.
  l.Items.push_back(Write(g, Reg_Gear_Source_Kind, in.Gear_Source_Position + 1));
  l.Items.push_back(Write(g, Reg_Gear_On, 1));
  return l;
}

TMotion_List Speed_Cycle_Items(int axis, const TMotion_Inputs& in, int k, int phase) {
  TMotion_List l;
  l.Items.push_back(Write(Motion_Group(axis), Reg_Motion_Command, 0));
  if (!Add_Acc(l, axis, in, k)) return l;
  // Phase 0 takes the first speed and phase 1 the second; sign_mode 0 keeps each entry's own sign,
  // so the phases can run in opposite directions.
  Add_Scaled(l, axis, Reg_Speed, in.Values[phase == 0 ? Entry_Speed : Entry_Speed_2], k, 0);
  return l;
}

TMotion_List Position_Cycle_Items(int axis, const TMotion_Inputs& in, int k, int phase, uint64_t& target) {
  TMotion_List l;
  int64_t units = 0;
  // target is set only when the position fits, so the caller keeps its old value on failure.
  if (!Target_Units(l, in.Values[phase == 0 ? Entry_Pos : Entry_Pos_2], units)) return l;
  target = static_cast<uint64_t>(units);
  // Both phases move at the first speed entry.
  return Positioning(axis, in, k, in.Values[Entry_Speed], target);
}

std::vector<T_RW_Item> Stop_Items_1(int axis, bool gear_off) {
  std::vector<T_RW_Item> v;
  // With gear_off, the gear is switched off before the motion command is set to 0.
  if (gear_off) v.push_back(Write(Gear_Group(axis), Reg_Gear_On, 0));
  v.push_back(Write(Motion_Group(axis), Reg_Motion_Command, 0));
  return v;
}

// The second stop step, speed 0, which callers send 5 ms after the first.
std::vector<T_RW_Item> Stop_Items_2(int axis) { return {Write(Motion_Group(axis), Reg_Speed, 0)}; }

// E.g. c = 6 (binary 110): enable gives 5 and disable gives 4; reset pressed sets bit 3 (6 -> 14),
// and reset released clears it again.
int32_t Control_Word_Enable(int32_t c) { return (c & ~3) | 1; }
int32_t Control_Word_Disable(int32_t c) { return c & ~3; }
int32_t Control_Word_Reset_Pressed(int32_t c) { return c | 8; }
int32_t Control_Word_Reset_Released(int32_t c) { return c & ~8; }

// ---- Program side --------------------------------------------------------------------

std::vector<std::pair<int, int>> Add_Param_Read_Back_Items(std::vector<T_RW_Item>& items) {
  // Appends a read of every written register that matches a parameter address, so the answers
  // refresh the table; returns the (row, axis) of each appended read, in order.
  std::vector<std::pair<int, int>> rows;
  const T_Param_Table& table = *Link_Context().params;
  // The size is taken before the loop, so the reads appended inside it are not scanned themselves.
  const size_t written = items.size();
  for (size_t i = 0; i < written; ++i) {
    const T_RW_Item w = items[i];
    if (w.Command != Cmd_Write) continue;
    int row = -1, axis = -1;
    if (!Find_Param_By_Address(table, w.Group, w.Item, Any_Param_Type, row, axis)) continue;
    T_RW_Item r = Param_Item(row, axis, Cmd_Read, table.Value(row, axis));
    items.push_back(r);
    rows.emplace_back(row, axis);
  }
  return rows;
}

int Read_Motion_Scale(int axis) {
  // 20 is the exponent used both when the request fails and when the drive answers with a nonzero
  // status.
  T_RW_Item item = Untargeted_Item(Motion_Group(axis), Reg_Scale, Cmd_Read, 20);
  if (!Send_RW_Items(&item, 1)) {
    Show_Message_Dialog(Lang_Text(2, 73), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return 20;
  }
  return item.Status == 0 ? item.Value : 20;
}

TManual_Motion::TIo TManual_Motion::Default_Io() {
  TIo io;
  io.Send = [](std::vector<T_RW_Item>& items, bool show_error) {
    // The read-backs are appended before sending; Send_List finds them past the original list's
    // length.
    Add_Param_Read_Back_Items(items);
    const bool ok = Send_RW_Items(items.data(), static_cast<int>(items.size()));
    if (!ok && show_error) Show_Message_Dialog(Lang_Text(2, 73), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return ok;
  };
  io.Read_Scale = Read_Motion_Scale;
  io.Fix_Value = [](int n) { return Link_Context().fix->Get_Fix_Param_Value(n); };
  // The angle and revolution registers of the axis are joined into one 64-bit value by
  // Get_Fix_Param_Value64.
  io.Actual_Position = [](int axis) {
    return static_cast<uint64_t>(Link_Context().fix->Get_Fix_Param_Value64(Fix_Index::Position_Angle + axis,
                                                                            Fix_Index::Position_Revolutions + axis));
  };
  io.Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return io;
}

TManual_Motion::TManual_Motion(TIo io) : io_(std::move(io)) {
  // Each axis starts from the entry defaults.
  for (int a = 0; a < 2; ++a) inputs_[a] = Default_Motion_Inputs(a);
}

// A refused list shows its error only when asked and sends nothing; an empty one counts as
// success. The copy lets io_.Send append read-backs while list.Items keeps its length, and every
// item past that length is reported as a (row, axis) pair.
bool TManual_Motion::Send_List(TMotion_List& list, bool show_error) {
  if (!list.Ok()) {
    if (show_error) Show_Message_Dialog(list.Error, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  }
  if (list.Items.empty()) return true;
  std::vector<T_RW_Item> items = list.Items;
  const bool ok = io_.Send(items, show_error);
  if (io_.Show_Written_Param_Values) {
    std::vector<std::pair<int, int>> rows;
    for (size_t i = list.Items.size(); i < items.size(); ++i)
      rows.emplace_back(int(items[i].Par_Array_Index), int(items[i].Par_Array_Axis));
    if (!rows.empty()) io_.Show_Written_Param_Values(rows);
  }
  return ok;
}

void TManual_Motion::Jog_Button_Down(int axis, int direction) {
  // Each public method folds the axis to 0 or 1, so the indexing of inputs_ and cycling_ stays in
  // range.
  axis &= 1;
  const TMotion_Inputs& in = inputs_[axis];
  // Types ordered after Motion_Absolute do nothing on the jog buttons; the scale is read from the
  // drive on every press.
  if (in.Type > Motion_Absolute) return;
  const int k = io_.Read_Scale(axis);
  TMotion_List l = Start_Button_Items(axis, direction, in, k, io_.Actual_Position(axis));
  Send_List(l);
}

void TManual_Motion::Jog_Button_Up(int axis) {
  axis &= 1;
  TMotion_List l = Release_Items(axis, inputs_[axis]);
  Send_List(l);
}

void TManual_Motion::Motion_Stop(int axis) {
  axis &= 1;
  // Clearing Active makes the next tick of a running machine end in Cyc_Stop, which sends the stop
  // steps once more without dialogs.
  cycling_[axis].Active = false;
  if (io_.Enable_Controls) io_.Enable_Controls(axis, Ctl_All, true);
  TMotion_List first{Stop_Items_1(axis, true), {}};
  Send_List(first);
  // The two stop steps go out as separate requests, 5 ms apart.
  io_.Sleep(5);
  TMotion_List second{Stop_Items_2(axis), {}};
  Send_List(second);
}

void TManual_Motion::Start_Cycling(int axis) {
  axis &= 1;
  if (io_.Enable_Controls) io_.Enable_Controls(axis, Ctl_Start_Cycling | Ctl_Type_List, false);
  TCycling& c = cycling_[axis];
  // The machine starts only on the next tick, when Cyc_Idle sees Active.
  c.Position = inputs_[axis].Type == Motion_Position_Cycling;
  c.Phase = 0;
  c.Active = true;
}

void TManual_Motion::Start_Gearing(int axis) {
  axis &= 1;
  if (io_.Enable_Controls) io_.Enable_Controls(axis, Ctl_Start_Gear | Ctl_Type_List | Ctl_Gear_Edits, false);
  TMotion_List l = Gear_Start_Items(axis, inputs_[axis]);
  Send_List(l);
}

void TManual_Motion::Cycling_Tick(int axis) {
  axis &= 1;
  Step(axis);
  // Elapsed grows after the step, so a state that reset it to 0 sees Cycling_Tick_ms on its next
  // tick.
  cycling_[axis].Elapsed += Cycling_Tick_ms;
}

void TManual_Motion::Step(int axis) {
  TCycling& c = cycling_[axis];
  const TMotion_Inputs& in = inputs_[axis];
  const int32_t state = c.State;
  const int32_t delay = Ms(in.Values[Entry_Delay]);
  switch (state) {
    case Cyc_Idle:
      if (c.Active) c.State = c.Position ? Cyc_Position_Start : Cyc_Speed_Start;
      break;
    case Cyc_Speed_Start: {
      TMotion_List l = Speed_Cycle_Items(axis, in, io_.Read_Scale(axis), c.Phase);
      if (!l.Ok()) c.Active = false;  // refused: the machine stops
      Send_List(l);
      // The phase flips after every start, so the two sets alternate.
      c.Phase ^= 1;
      c.Elapsed = 0;
      c.State = Cyc_Speed_Running;
      break;
    }
    case Cyc_Speed_Running:
      // The phase has flipped already: 1 runs the first set, 0 the second.
      if (c.Elapsed >= Ms(in.Values[c.Phase == 1 ? Entry_Time : Entry_Time_2]))
        c.State = delay != 0 ? Cyc_Speed_Stop : Cyc_Speed_Start;
      break;
    case Cyc_Speed_Stop: {
      TMotion_List l{Stop_Items_2(axis), {}};
      Send_List(l);
      c.State = Cyc_Wait_Rest;
      break;
    }
    case Cyc_Wait_Rest:
      if (io_.Fix_Value(Fix_Index::Motion_Running + axis) == 0) {
        c.Elapsed = 0;
        c.State = Cyc_Speed_Delay;
      }
      break;
    case Cyc_Speed_Delay:
      if (c.Elapsed >= delay) c.State = Cyc_Speed_Start;
      break;
    case Cyc_Position_Start: {
      uint64_t target = c.Target;
      TMotion_List l = Position_Cycle_Items(axis, in, io_.Read_Scale(axis), c.Phase, target);
      if (!l.Ok()) c.Active = false;
      // Stored even on failure, when Position_Cycle_Items has left it unchanged.
      c.Target = target;
      Send_List(l);
      c.Phase ^= 1;
      c.Elapsed = 0;
      c.State = Cyc_Position_Running;
      break;
    }
    case Cyc_Position_Running:
      // The move counts as done only when the position-reached register is nonzero and both halves
      // of the motion position equal the target that was sent.
      if (io_.Fix_Value(Fix_Index::Position_Reached + axis) != 0 &&
          static_cast<uint32_t>(io_.Fix_Value(Fix_Index::Motion_Position_Low + axis)) ==
              static_cast<uint32_t>(c.Target) &&
          static_cast<uint32_t>(io_.Fix_Value(Fix_Index::Motion_Position_High + axis)) ==
              static_cast<uint32_t>(c.Target >> 32)) {
        c.Elapsed = 0;
        c.State = delay != 0 ? Cyc_Position_Delay : Cyc_Position_Start;
      }
      break;
    case Cyc_Position_Delay:
      if (c.Elapsed >= delay) c.State = Cyc_Position_Start;
      break;
    case Cyc_Stop: {
      // Stops without the gear write and without error dialogs, then returns to idle.
      TMotion_List first{Stop_Items_1(axis, false), {}};
      Send_List(first, false);
      io_.Sleep(5);
      TMotion_List second{Stop_Items_2(axis), {}};
      Send_List(second, false);
      c.State = Cyc_Idle;
      break;
    }
    default:
      // An unknown state falls back to idle.
      c.State = Cyc_Idle;
      break;
  }
  // The state at entry decides this check: any working state that finds Active cleared, whether by
  // a refused list or by Motion_Stop, ends in Cyc_Stop.
  if (state >= Cyc_Speed_Start && state <= Cyc_Position_Delay && !c.Active) c.State = Cyc_Stop;
}

void TManual_Motion::Controls_Reset() {
  for (int a = 0; a < 2; ++a) {
    cycling_[a].Active = false;
    // Idle machines stay idle; running ones send their stop steps on the next tick.
    if (cycling_[a].State != Cyc_Idle) cycling_[a].State = Cyc_Stop;
    if (io_.Enable_Controls) io_.Enable_Controls(a, Ctl_All, true);
  }
}

bool TManual_Motion::Panic_Disable_All(bool show_errors) {
  Controls_Reset();
  TMotion_List l;
  const T_Link_State& link = *Link_Context().link;
  for (int a = 0; a < 2; ++a)
    if (link.Axis_Present[a]) l.Items.push_back(Write(static_cast<uint8_t>(3 + a), 3, 0));
  return Send_List(l, show_errors);
}

void TManual_Motion::Panic() {
  const T_Link_State& link = *Link_Context().link;
  // Without any connection nothing happens; offline, only the controls are reset.
  if (!link.Comm_Online && !link.Comm_Offline) return;
  if (link.Comm_Online) {
    if (!Panic_Disable_All(false))
      Add_Message_Text_Style(QStringLiteral("Panic: the operating modes could not be set to 0.\n"), Log_Colour::Red,
                             TFont_Style::Bold);
  } else {
    Controls_Reset();
  }
  T_Pole_Fix_Param& fix = *Link_Context().fix;
  // The local values of both axes are set to 0, online or offline.
  fix.Set_Fix_Param_Value(Fix_Index::Operating_Mode, 0);
  fix.Set_Fix_Param_Value(Fix_Index::Operating_Mode + 1, 0);
}

bool TManual_Motion::Write_Control_Word(int axis, int32_t (*change)(int32_t), bool reset_controls) {
  axis &= 1;
  if (reset_controls) Controls_Reset();
  const int n = Fix_Index::Control_Word + axis;
  T_Pole_Fix_Param& fix = *Link_Context().fix;
  // A value that is not valid is read first instead of being written back.
  if (!fix.Fix_Param_Valid(n) && !Read_Param_Value(n, -1)) return false;
  // change maps the current value to the new one, e.g. Control_Word_Enable.
  return Write_Param_Value(n, -1, change(fix.Get_Fix_Param_Value(n)));
}

bool TManual_Motion::Enable_Axis(int axis) { return Write_Control_Word(axis, Control_Word_Enable, true); }
bool TManual_Motion::Disable_Axis(int axis) { return Write_Control_Word(axis, Control_Word_Disable, true); }
bool TManual_Motion::Error_Reset_Pressed(int axis) {
  return Write_Control_Word(axis, Control_Word_Reset_Pressed, true);
}
bool TManual_Motion::Error_Reset_Released(int axis) {
  // Releasing the reset leaves cycling running, unlike the other three control-word writes.
  return Write_Control_Word(axis, Control_Word_Reset_Released, false);
}
