// Manual motion of the drive's axes for commissioning: jog, continual speed,
// relative and absolute positioning, cycling between two speeds or two
// positions, electronic gearing, stop; the panic command that sets the
// operating mode of every present axis to 0; and what the enable, disable and
// error-reset buttons of the status bar write into the control words.
//
// Every operation is a short list of register writes sent at once (with a
// read-back of each written register that is a parameter of the table). The
// cycling modes run on a state machine stepped by the 120 ms cycling timer.
//
// Registers of axis a (0 or 1): motion group 25 + a, gearing group 27 + a.
// Speeds and accelerations go to the drive as R(value x 2^k), k read from
// (25 + a, 12) before each command (20 when the read fails); positions as
// R(value x 2^32), 64-bit in units of 2^-32 revolution, low and high half.
// R rounds to the nearest integer, ties to even. A value that does not fit
// its 32-bit register, or an exponent outside 0..30, is refused with a
// message and nothing is sent.
//
// Everything runs on the UI thread.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "KRL_Comm_Int_Types.h"

// ---- Entries and types --------------------------------------------------------------

enum TMotion_Entry : int {
  Entry_Acc = 0,
  Entry_Speed = 1,
  Entry_Pos = 2,
  Entry_Delay = 3,
  Entry_Time = 4,
  Entry_Pos_2 = 5,
  Entry_Speed_2 = 6,
  Entry_Time_2 = 7,
  Entry_Gear_In = 8,
  Entry_Gear_Out = 9,
  Entry_Gear_Ramp = 10,
  Motion_Entry_Count = 11
};

struct TMotion_Entry_Def {
  double Min;
  double Max;
  int Decimals;
  double Start;
};
// Limits, decimals and start value of each entry (the same for both axes).
const std::array<TMotion_Entry_Def, Motion_Entry_Count>& Motion_Entry_Defs();

enum TMotion_Type : int {
  Motion_Jog = 0,
  Motion_Continual_Speed = 1,
  Motion_Relative = 2,
  Motion_Absolute = 3,
  Motion_Speed_Cycling = 4,
  Motion_Position_Cycling = 5,
  Motion_Gear = 6
};

// What one axis's controls hold.
struct TMotion_Inputs {
  int Type = Motion_Jog;
  std::array<double, Motion_Entry_Count> Values{};
  int Gear_Source_Axis = 0;      // 0 "Axis 1", 1 "Axis 2"
  int Gear_Source_Position = 0;  // 0 "WritePosition" .. 3 "External Position"
};
// The start values (gear source: the other axis).
TMotion_Inputs Default_Motion_Inputs(int axis);

// ---- Scaling ----------------------------------------------------------------------------

// The integer nearest to x, ties to even.
double Round_Ties_Even(double x);
// R(value x 2^k) as a 32-bit register value; false with a message when k is
// outside 0..30 or the result does not fit.
bool Scale_Value(double value, int k, int32_t& out, QString& error);
// R(revolutions x 2^32); false with a message when it does not fit 64 bits.
bool Position_Units(double revolutions, int64_t& out, QString& error);

// ---- Request lists ------------------------------------------------------------------

struct TMotion_List {
  std::vector<T_RW_Item> Items;  // write items without an answer target
  QString Error;                 // not empty: refused, nothing to send
  bool Ok() const { return Error.isEmpty(); }
};

// A start button pressed (direction +1 or -1), by the axis's motion type;
// actual_position is the axis's 64-bit actual position. Cycling and gear
// types give an empty list.
TMotion_List Start_Button_Items(int axis, int direction, const TMotion_Inputs& in, int k, uint64_t actual_position);
// A start button released: the stop pair for Jog, nothing for the others.
TMotion_List Release_Items(int axis, const TMotion_Inputs& in);
TMotion_List Gear_Start_Items(int axis, const TMotion_Inputs& in);
// One half-cycle of speed cycling with the parameter set of the phase.
TMotion_List Speed_Cycle_Items(int axis, const TMotion_Inputs& in, int k, int phase);
// One half-cycle of position cycling; the target of the phase in target.
TMotion_List Position_Cycle_Items(int axis, const TMotion_Inputs& in, int k, int phase, uint64_t& target);
// The gearing off and the motion command 0, then the speed 0.
std::vector<T_RW_Item> Stop_Items_1(int axis, bool gear_off);
std::vector<T_RW_Item> Stop_Items_2(int axis);

// Control-word values of the status bar's buttons, from the current value c.
int32_t Control_Word_Enable(int32_t c);
int32_t Control_Word_Disable(int32_t c);
int32_t Control_Word_Reset_Pressed(int32_t c);
int32_t Control_Word_Reset_Released(int32_t c);

// ---- The panel's logic ----------------------------------------------------------------

// Controls of an axis that operations enable and disable.
enum TMotion_Control : unsigned {
  Ctl_Start_Cycling = 1,
  Ctl_Start_Gear = 2,
  Ctl_Type_List = 4,
  Ctl_Gear_Edits = 8,  // gear in, out, ramp and the source-position list
  Ctl_All = 15
};

// One axis's cycling machine.
struct TCycling {
  bool Active = false;
  bool Position = false;  // position cycling, else speed cycling
  int Phase = 0;
  int32_t Elapsed = 0;    // ms
  int32_t State = 0;
  uint64_t Target = 0;
};

enum TCycling_State : int32_t {
  Cyc_Idle = 0,
  Cyc_Speed_Start = 10,
  Cyc_Speed_Running = 20,
  Cyc_Speed_Stop = 30,
  Cyc_Wait_Rest = 40,
  Cyc_Speed_Delay = 50,
  Cyc_Position_Start = 110,
  Cyc_Position_Running = 120,
  Cyc_Position_Delay = 150,
  Cyc_Stop = 200
};

constexpr int Cycling_Tick_ms = 120;

class TManual_Motion {
 public:
  // How the logic reaches the drive, the tables and the panel. The program's
  // defaults (Default_Io) use the request primitives.
  struct TIo {
    // Sends the list (read-backs appended, the parameter grid updated); on
    // failure shows "Error read / write " when show_error is set. True when
    // every item was answered with status 0.
    std::function<bool(std::vector<T_RW_Item>& items, bool show_error)> Send;
    // The scale exponent k of an axis (20 when the read fails).
    std::function<int(int axis)> Read_Scale;
    // A fixed register's value in the table.
    std::function<int32_t(int fix_index)> Fix_Value;
    // The axis's actual position as the status panel last showed it.
    std::function<uint64_t(int axis)> Actual_Position;
    std::function<void(int ms)> Sleep;
    // Enables or disables controls of an axis.
    std::function<void(int axis, unsigned controls, bool enabled)> Enable_Controls;
    // Rewrites the grid's value cells of the (row, axis) pairs read back.
    std::function<void(const std::vector<std::pair<int, int>>& rows)> Show_Written_Param_Values;
  };
  static TIo Default_Io();
  // Where the values read back after each send are shown (the parameter grid).
  void Set_Show_Written_Param_Values(std::function<void(const std::vector<std::pair<int, int>>&)> fn) {
    io_.Show_Written_Param_Values = std::move(fn);
  }

  explicit TManual_Motion(TIo io = Default_Io());

  TMotion_Inputs& Inputs(int axis) { return inputs_[axis & 1]; }
  const TCycling& Cycling(int axis) const { return cycling_[axis & 1]; }

  // The start buttons' press and release.
  void Jog_Button_Down(int axis, int direction);
  void Jog_Button_Up(int axis);
  void Motion_Stop(int axis);
  void Start_Cycling(int axis);
  void Start_Gearing(int axis);
  // One step of the axis's cycling machine; the elapsed time grows by one tick.
  void Cycling_Tick(int axis);
  // Ends cycling on both axes (a running machine stops at its next tick) and
  // enables every control.
  void Controls_Reset();
  // Operating mode 0 on every present axis, sent at once; the error box only
  // with show_errors.
  bool Panic_Disable_All(bool show_errors);
  // The panic command (button and F12): online it always sends to every
  // present axis (a failure is logged in red); offline only the table's
  // operating modes become 0; not connected nothing happens.
  void Panic();
  // The status bar's buttons: the control word of the axis (fixed register
  // Control_Word + axis), read first when its table value is not valid.
  bool Enable_Axis(int axis);
  bool Disable_Axis(int axis);
  bool Error_Reset_Pressed(int axis);
  bool Error_Reset_Released(int axis);

 private:
  bool Send_List(TMotion_List& list, bool show_error = true);
  bool Write_Control_Word(int axis, int32_t (*change)(int32_t), bool reset_controls);
  void Step(int axis);

  TIo io_;
  std::array<TMotion_Inputs, 2> inputs_;
  std::array<TCycling, 2> cycling_;
};

// The read-back items for the written items that are parameters of the table
// (value preset with the table's current value), appended to the list; the
// (row, axis) pairs read back.
std::vector<std::pair<int, int>> Add_Param_Read_Back_Items(std::vector<T_RW_Item>& items);
// k of the axis: register (25 + axis, 12) read; 20 when the read fails.
int Read_Motion_Scale(int axis);
