// Production data of a drive of device type 0: its serial number and user
// code, 16 characters each, held by the drive in four 32-bit registers and
// made permanent by a commit value in its command word.
//
// The page exists only when the program was started with an access code of
// the installation (Installation_Config): A allows both sections, B the
// serial number only, C the user code only. The registers are found by
// address in the parameter table; the page is supported only when all nine
// are defined.
//
// Everything runs on the UI thread.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class T_Param_Table;

enum TProduction_Section : int { Section_Serial_Number = 0, Section_User_Code = 1 };

// (parameter row, axis) of the production registers.
struct TProduction_Registers {
  bool Supported = false;  // all nine found
  std::array<std::array<std::pair<int, int>, 4>, 2> Words{};  // per section, words 1 to 4
  std::pair<int, int> Commit{-1, -1};                         // command word (17,7)
};
// Looks the registers up in the order (17,7), (0,20) .. (0,27); the search
// stops at the first one missing.
TProduction_Registers Find_Production_Registers(const T_Param_Table& table);

struct TProduction_Access {
  bool Allowed = false;
  // A section collapsed and disabled by code B (user code) or C (serial).
  bool Section_Disabled[2] = {false, false};
};
// One command-line argument (upper-cased, switch prefix removed): compared
// with the three access codes only for device type 0.
void Check_Production_Access_Code(TProduction_Access& access, const QString& argument, int device_type);
// The production tab stays only when allowed and the device type is 0.
bool Production_Tab_Visible(const TProduction_Access& access, bool device_type_0);

// The preview of a typed text: the text as the drive will hold it, and the
// four words as upper-case hexadecimal (at least 4 digits) joined by "-".
struct TCodes_Preview {
  QString Ascii;
  QString Code;
};
TCodes_Preview Preview_Codes(const QString& text);

// The drive's commit value of a section.
int32_t Commit_Value(TProduction_Section section);

// Writes the text: the four words, the commit, the log lines, the wait of
// job 20 (wait_ms), the end of the commit and the words read back into
// read_back. A failing step skips the rest and shows "Error of writing
// serial number." / "Error of writing user code." after whatever the
// primitive reported; the result is then false.
bool Write_Production_Text(TProduction_Section section, const QString& text, const TProduction_Registers& regs,
                           const std::function<void(int ms)>& wait_ms, std::array<int32_t, 4>& read_back);
