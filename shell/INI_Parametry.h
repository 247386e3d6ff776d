// The settings file "Parameters.ini" in the program folder.
//
// The settings are a class; the program holds one instance, reachable through
// Global_Parameters(), read once at start-up by Load_Global_Parameters() and
// written by Save_Global_Parameters(). Tests build their own instances and
// call Load / Save with a file name of their own.
//
// File layout: six sections, 21 keys (and the optional Archive_Tool), integers in decimal, Booleans -1 / 0
// (any nonzero integer reads as true), folders inside the program folder
// stored with the token "%App_Dir%\". A key that is missing, or whose number
// is not an integer, is written back with its default and the load logs "New
// items added to file". Keys the program does not know, comments and the
// order of the file are kept. Every save replaces the file atomically; a
// failed save leaves the old file and is logged.
#pragma once

#include <QString>
#include <atomic>

class TIni_Document;

// The largest settings file that is read: 21 short keys, with room for
// whatever else a user keeps in it. A larger file is not read (nor written).
constexpr qint64 Settings_File_Max_Bytes = qint64(4) << 20;

class TGlobal_Parameters {
 public:
  // Range in which the time-outs and the monitoring period are used.
  static constexpr int Min_Time_ms = 10;
  static constexpr int Max_Time_ms = 10000;
  // Range in which the device type is used.
  static constexpr int Max_Device_Type = 2;

  // [Language]
  QString Language_File;     // File, expanded (absolute path)
  bool Update_File = false;  // rewrite the language file at this start; the file is reset to 0 at once
  // [Communication]
  QString Net_Adapter;
  // The three times as the file holds them; read them through the *_Used()
  // functions, which keep them within Min_Time_ms..Max_Time_ms. Atomic: the
  // monitoring and job threads read them while the settings dialog may change
  // them.
  std::atomic<int> Scan_TimeOut{200};
  std::atomic<int> Comm_TimeOut{200};
  std::atomic<int> Monitoring_Periode{100};
  bool Swap_Scan_IP = false;
  bool Hide_Invalid_Adapters = true;
  // [Editation]
  bool Fast_Input_Mode = false;
  int Float_Dec_Place = 4;
  int Device_Type = 0;  // 0..2 after Load (the file keeps its value)
  // [Osc_Data_Export]
  int File_Encoding = 0;  // 0 UTF-16, 1 UTF-8; any other value reads as 0
  // [Layout]
  bool Auto_Load_Save_Forms = false;
  bool Auto_Load_Save_Monitors = false;
  bool Auto_Load_Save_Osc = false;
  bool Auto_Load_Save_User_Prog = false;
  // [Directory]: folders, expanded, each ending with "/".
  QString Parameters_Dir;
  QString Osciloscope_Dir;
  QString Firmware_Dir;
  QString Layout_Dir;
  QString User_Prog_Dir;
  // Archive_Tool: the archive tool (7-Zip's 7zz) by absolute path; empty or
  // missing: the system's own in /usr/bin or /usr/local/bin. Never added to
  // a file that lacks it; kept (or written when set) on save.
  QString Archive_Tool;

  TGlobal_Parameters() = default;
  TGlobal_Parameters(const TGlobal_Parameters&) = delete;
  TGlobal_Parameters& operator=(const TGlobal_Parameters&) = delete;

  static int Limit_Time(int ms);
  int Scan_TimeOut_Used() const { return Limit_Time(Scan_TimeOut); }
  int Comm_TimeOut_Used() const { return Limit_Time(Comm_TimeOut); }
  int Monitoring_Periode_Used() const { return Limit_Time(Monitoring_Periode); }

  // Reads the file into the settings, writes missing keys back (and resets
  // Update_File in the file) and logs the block "Loading global parameters
  // from INI files". A missing file reads as empty and is created. False when
  // the file could not be read or written (logged); the settings then hold
  // what could be read, the rest their defaults.
  bool Load(const QString& file_name);
  // Writes the settings into the file (keeping everything else in it). False,
  // logged, when the file could not be read or written; the old file is then
  // left as it was.
  bool Save(const QString& file_name) const;
};

// The program's settings.
TGlobal_Parameters& Global_Parameters();
// The program folder + "Parameters.ini".
QString Parameters_File_Name();
// Start-up: reads the program's settings and hands Float_Dec_Place to the
// value conversions.
bool Load_Global_Parameters();
// Writes the program's settings (settings dialog, automatic-layout items).
bool Save_Global_Parameters();

// The readers with the missing-key rule: a key that is missing (or, for the
// integer, not a decimal 32-bit integer or the value -2147483648; for the
// text, the value "#$&") gets the default written to it, new_items is set and
// the default is returned.
int Read_Ini_Integer(TIni_Document& ini, const QString& section, const QString& key, int def, bool& new_items);
QString Read_Ini_String(TIni_Document& ini, const QString& section, const QString& key, const QString& def,
                        bool& new_items);
