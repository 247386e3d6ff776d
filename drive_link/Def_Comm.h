// The link state every part of the drive link reads: whether the program is
// online or offline, the communication-failed latch, what the connected drive
// turned out to have, and its address; the fixed poll timings of the storage
// and firmware jobs and the file-name constants.
//
// Threads: the UI thread, the job thread, the monitoring thread and the
// bus-scan thread read these flags while the UI thread and the job methods
// write them (a failing request sets the latch on whichever thread it runs),
// so every field is atomic.
#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

struct T_Link_State {
  std::atomic<bool> Comm_Online{false};       // connected online to a drive
  std::atomic<bool> Comm_Offline{false};      // offline: nothing is sent, every request succeeds
  std::atomic<bool> Comm_Error_Latch{false};  // a request failed: every primitive fails at once
  // The drive answered at least one per-axis parameter on axis 1 / axis 2 in
  // the last information pass.
  std::array<std::atomic<bool>, 2> Axis_Present{true, true};
  // Every oscilloscope register answered in the last fixed-register pass.
  std::atomic<bool> Osc_Registers_Present{true};
  // IPv4 address of the connected drive, network byte order.
  std::atomic<uint32_t> Device_IP{0};
  // Raised by every connect. A delayed disconnect (the 10 ms timer after the
  // monitoring thread ended) remembers the number it was armed under and does
  // nothing once a later connection has begun.
  std::atomic<uint32_t> Connection_Generation{0};

  // Back to the values the program starts with.
  void Reset() {
    Comm_Online = false;
    Comm_Offline = false;
    Comm_Error_Latch = false;
    Axis_Present[0] = true;
    Axis_Present[1] = true;
    Osc_Registers_Present = true;
    Device_IP = 0;
  }
};

// The program's one link state (tests build their own T_Link_State and hand
// it to the modules they drive).
T_Link_State& Link_State();

// Period of the status polls of the storage and firmware jobs, and the
// time-out of each poll (ms).
constexpr int Poll_Interval = 200;
// Time during which those jobs tolerate poll time-outs (ms).
constexpr int Job_TimeOut = 30000;

// Extensions of the files the drive link's jobs read and write (the settings,
// language, layout and definition file names belong to the shell).
inline const QString Ext_Param_File = QStringLiteral(".KRvP");
inline const QString Ext_Osc_Record = QStringLiteral(".Osc_KRV");
inline const QString Ext_Firmware = QStringLiteral(".KRVFW");
