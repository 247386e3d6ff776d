/*
 * Setters write one axis's status registers through put. put keeps an existing register's limits
 * when the value fits and otherwise turns the register raw over the full range; either way it
 * stops the register's motion. change_state updates the state word by read-modify-write, starting
 * from "no fault" alone when the word is absent, so one setter's bits leave the others alone.
 * Drive_Control answers control-word writes the drive reports and updates the same state, error
 * and detail registers.
 */
#include "Sim_Status_Registers.h"

namespace krv_sim {

namespace {

using namespace Status_Reg;

// Any axis other than 1, such as -1 or 2, means the first axis.
int clamp_axis(int axis) { return axis == 1 ? 1 : 0; }

// Sets the register to the value, keeping its limits and writable flag when
// it exists (widened to take the value), without motion.
void put(DriveSim& drive, uint8_t group, uint8_t item, uint32_t value) {
  Register r = drive.get_register(group, item).value_or(Register::raw(value, false));
  r.value = value;
  r.motion = Motion{};
  if (!r.in_range(value)) {
    r.type = Reg_Type::Raw;
    r.min = 0;
    r.max = 0xFFFFFFFFu;
  }
  drive.set_register(group, item, r);
}

void change_state(DriveSim& drive, int axis, uint32_t set, uint32_t clear) {
  const uint8_t g = Axis_Group[clamp_axis(axis)];
  const uint32_t w = drive.value(g, State).value_or(No_Fault);
  put(drive, g, State, (w & ~clear) | set);
}

}  // namespace

void set_hw_enable(DriveSim& drive, bool on) {
  // Switching off clears both enables on both axes; switching on sets only the hardware bit.
  for (int axis : {0, 1}) change_state(drive, axis, on ? HW_Enable : 0, on ? 0 : HW_Enable | SW_Enable);
}

void set_sw_enable(DriveSim& drive, int axis, bool on) {
  change_state(drive, axis, on ? SW_Enable : 0, on ? 0 : SW_Enable);
}

void set_fault(DriveSim& drive, int axis, bool fault) {
  change_state(drive, axis, fault ? 0 : No_Fault, fault ? No_Fault : 0);
}

void set_errors(DriveSim& drive, int axis, uint32_t error_word, const std::array<uint32_t, 8>& details) {
  const uint8_t g = Axis_Group[clamp_axis(axis)];
  put(drive, g, Error, error_word);
  for (int k = 0; k < 8; ++k) put(drive, g, uint8_t(First_Detail + k), details[size_t(k)]);
  set_fault(drive, axis, error_word != 0);
}

void set_error_detail(std::array<uint32_t, 8>& details, int error_bit, int detail_bit) {
  if (error_bit < 0 || error_bit > 31 || detail_bit < 0 || detail_bit > 7) return;
  // Word error_bit / 4, byte error_bit % 4: error bit 9 with detail 2 sets bit 10 of details[2];
  // out-of-range bits are ignored.
  details[size_t(error_bit / 4)] |= 1u << (8 * (error_bit % 4) + detail_bit);
}

void set_operating_mode(DriveSim& drive, int axis, int32_t mode) {
  put(drive, Mode_Group[clamp_axis(axis)], Mode, uint32_t(mode));
}

void set_current(DriveSim& drive, int axis, int32_t value) {
  put(drive, Axis_Group[clamp_axis(axis)], Current, uint32_t(value));
}

void set_speed(DriveSim& drive, int axis, int32_t value) {
  put(drive, Axis_Group[clamp_axis(axis)], Speed, uint32_t(value));
}

void set_position(DriveSim& drive, int axis, int64_t position) {
  const uint8_t g = Axis_Group[clamp_axis(axis)];
  // The low 32 bits go to the angle and the high 32 to the revolutions; position -1 writes
  // 0xFFFFFFFF to both.
  put(drive, g, Angle, uint32_t(uint64_t(position)));
  put(drive, g, Revolutions, uint32_t(uint64_t(position) >> 32));
}

void set_digital_inputs(DriveSim& drive, int axis, uint32_t bits) {
  put(drive, Axis_Group[clamp_axis(axis)], Inputs, bits);
}

void set_digital_outputs(DriveSim& drive, int axis, uint32_t bits) {
  put(drive, Axis_Group[clamp_axis(axis)], Outputs, bits);
}

void set_analog_input(DriveSim& drive, int axis, int32_t hundredths) {
  put(drive, Axis_Group[clamp_axis(axis)], Analog, uint32_t(hundredths));
}

uint32_t state_word(const DriveSim& drive, int axis) {
  return drive.value(Axis_Group[clamp_axis(axis)], State).value_or(0);
}

void Drive_Control::written(Sim_Access& drive, uint8_t group, uint8_t item, uint32_t value) {
  if (item != Control || (group != Control_Group[0] && group != Control_Group[1])) return;
  const uint8_t g = Axis_Group[group == Control_Group[1] ? 1 : 0];
  const std::optional<uint32_t> state = drive.value(g, State);
  // A drive without the state register ignores control words.
  if (!state) return;
  uint32_t w = *state;
  // A value of 1 in bits 0-1 enables only while the hardware bit is set; 2 and 3 leave the
  // software bit unchanged.
  if ((value & 3u) == 1u && (w & HW_Enable)) w |= SW_Enable;
  if ((value & 3u) == 0u) w &= ~SW_Enable;
  if (value & 8u) {
    w |= No_Fault;
    drive.set_value(g, Error, 0);
    for (int k = 0; k < 8; ++k) drive.set_value(g, uint8_t(First_Detail + k), 0);
  }
  drive.set_value(g, State, w);
}

std::shared_ptr<Drive_Control> attach_drive_control(DriveSim& drive) {
  auto control = std::make_shared<Drive_Control>();
  drive.add_function(control);
  return control;
}

}  // namespace krv_sim
