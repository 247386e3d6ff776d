// The status registers a drive's status displays show, set by tests and the
// demo, and the drive's answer to its control words.
//
// Registers per axis (first / second axis), as the program's fixed registers
// name them:
//   (17 / 18, 0)   control word: bits 0-1 = 1 enable, 0 disable; bit 3 resets
//                  the errors (Drive_Control below)
//   (19 / 20, 37)  state word: bit 1 hardware enable, bit 2 software enable,
//                  bit 4 set = no fault
//   (19 / 20, 38)  error word, one bit per error
//   (19 / 20, 76..83) error detail words 1 to 8: byte b of word k holds the
//                  detail bits of error bit 4k + b
//   (3 / 4, 3)     operating mode
//   (19 / 20, 6), (19 / 20, 18) current, speed
//   (19 / 20, 16), (19 / 20, 17) position angle (low half) and revolutions
//                  (high half) of the 64-bit position
//   (19 / 20, 48)  digital inputs, bits 0-3; (19 / 20, 60) digital outputs, bits 0-2
//   (19 / 20, 40)  analog input 1 in hundredths
//
// Every setter writes the register as it stands (creating it, read-only to
// the program where a drive's register is) and stops any motion it had, so
// the value stays until the next setter or write.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "DriveSim.h"

namespace krv_sim {

namespace Status_Reg {
constexpr uint8_t Control_Group[2] = {17, 18};
constexpr uint8_t Axis_Group[2] = {19, 20};
constexpr uint8_t Mode_Group[2] = {3, 4};
constexpr uint8_t Control = 0;
constexpr uint8_t State = 37;
constexpr uint8_t Error = 38;
constexpr uint8_t First_Detail = 76;  // to 83
constexpr uint8_t Mode = 3;
constexpr uint8_t Current = 6;
constexpr uint8_t Speed = 18;
constexpr uint8_t Angle = 16;
constexpr uint8_t Revolutions = 17;
constexpr uint8_t Inputs = 48;
constexpr uint8_t Outputs = 60;
constexpr uint8_t Analog = 40;
// Bits of the state word.
constexpr uint32_t HW_Enable = 1u << 1;
constexpr uint32_t SW_Enable = 1u << 2;
constexpr uint32_t No_Fault = 1u << 4;
}  // namespace Status_Reg

// Hardware enable (both axes' state words), software enable and fault of an axis.
void set_hw_enable(DriveSim& drive, bool on);
void set_sw_enable(DriveSim& drive, int axis, bool on);
void set_fault(DriveSim& drive, int axis, bool fault);
// Error word and the eight detail words of an axis; a word other than 0 also
// sets the fault, 0 clears it.
void set_errors(DriveSim& drive, int axis, uint32_t error_word, const std::array<uint32_t, 8>& details = {});
// The detail bit j (0..7) of error bit i as it lies in the detail words.
void set_error_detail(std::array<uint32_t, 8>& details, int error_bit, int detail_bit);
void set_operating_mode(DriveSim& drive, int axis, int32_t mode);
void set_current(DriveSim& drive, int axis, int32_t value);
void set_speed(DriveSim& drive, int axis, int32_t value);
void set_position(DriveSim& drive, int axis, int64_t position);
void set_digital_inputs(DriveSim& drive, int axis, uint32_t bits);
void set_digital_outputs(DriveSim& drive, int axis, uint32_t bits);
void set_analog_input(DriveSim& drive, int axis, int32_t hundredths);

// The state word of an axis (0 when absent).
uint32_t state_word(const DriveSim& drive, int axis);

// The drive's answer to a write of a control word: bits 0-1 = 1 set the
// software enable (while the hardware enable is on), 0 clears it; bit 3
// clears the error word and its detail words and sets "no fault".
class Drive_Control final : public Sim_Function {
 public:
  void sync(Sim_Access&) override {}
  void written(Sim_Access& drive, uint8_t group, uint8_t item, uint32_t value) override;
};

// Adds the control-word answer to the drive (call it once per drive;
// DriveSim::remove_function takes it away again).
std::shared_ptr<Drive_Control> attach_drive_control(DriveSim& drive);

}  // namespace krv_sim
