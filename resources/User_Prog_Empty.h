// The built-in empty user program of our drive family: 1,940 bytes of drive
// code (an image header and a main that returns at once), kept in
// resources/User_Prog_Empty.bin and built into the code. The program uploads
// it as it is; the simulated drive recognises it.
#pragma once

#include <cstdint>
#include <span>

constexpr size_t User_Prog_Empty_Size = 1940;

std::span<const uint8_t> User_Prog_Empty_Bytes();
