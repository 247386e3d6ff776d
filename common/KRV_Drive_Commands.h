// Values of the drive family's command and status words that the program and
// the drive must agree on: the storage command codes of the command word
// (17,7), how the status word (19,31) reports their end, the restart value of
// the control word and the commit values of the production registers.
#pragma once

#include <cstdint>

namespace krv_drive {

// Command word (17,7): storage commands.
constexpr int32_t Cmd_Storage_End = 0;          // ends the command (written once while waiting)
constexpr int32_t Cmd_Save_To_Card = 3;
constexpr int32_t Cmd_Save_To_Flash = 4;
constexpr int32_t Cmd_Load_From_Card = 5;
constexpr int32_t Cmd_Load_From_Flash = 6;
constexpr int32_t Cmd_Load_Defaults = 9;

// Status word (19,31): once a storage command has finished, bits 8-11 hold
// its code and the upper 16 bits its result; bits 24 and 25 belong to the
// firmware update and are no part of a storage result.
constexpr uint32_t Status_Code_Mask = 0x0F00;
constexpr int Status_Code_Shift = 8;
constexpr uint32_t Status_Firmware_Bits = 0x03000000;
// The firmware bits: 25 the drive took the image and writes it into flash,
// 24 (with 25) it has done so. A refused image leaves 25 clear.
constexpr uint32_t Status_Firmware_Busy = 0x02000000;
constexpr uint32_t Status_Firmware_Done = 0x01000000;
// Storage results (upper 16 bits of the status word).
constexpr uint32_t Storage_OK = 0;
constexpr uint32_t Storage_File_Error = 1;
constexpr uint32_t Storage_Read_Write_Error = 2;
constexpr uint32_t Storage_Incompatible_File = 4;
constexpr uint32_t Storage_Checksum_Error = 8;

// Control word of axis 1 (17,0): this whole value restarts the drive.
constexpr int32_t Control_Restart = 128;

// Command word (17,7): commits of the staged production registers (0,20) to
// (0,23) (serial number) and (0,24) to (0,27) (user code); 0 ends the commit.
constexpr int32_t Commit_Serial_Number = 0x5E51;
constexpr int32_t Commit_User_Code = 0x5E55;

}  // namespace krv_drive
