// Parameter-value files (".KRvP"): the raw register values of a drive's
// parameters per axis as text lines a person can read and edit.
//
// A file is UTF-16 little-endian with a byte-order mark, one record per line:
//
//   // {Info}
//   // Date_Time=<date and time of saving>
//   <empty line>
//   then per chosen group (common parameters, first axis, second axis):
//   // {Common_Parameters} | // {Parameters_Axis_1} | // {Parameters_Axis_2}
//   <empty line>
//   one line per parameter row of the group
//   <empty line>
//
// A parameter line is a prefix ("   " for a writable parameter, "// " for a
// read-only one, so that read-only values are kept but never read back) and
// a body: the key group_item_axis (three digits each but the axis), "=", the
// raw value as signed decimal, and behind "//" the unit in [], the key of the
// same parameter on the other axis in <>, the value in hexadecimal in {},
// the value as text of its own type in {}, and "group -> name". Fields are
// filled with spaces to fixed widths and never cut. The second row of a
// two-register value carries the key, the value, the pair key and the
// hexadecimal value only.
//
// Reading keeps only data lines (text before "//" not empty) and turns each
// into a row of the load table with the error codes below; a bad line is
// reported and reading goes on. Nothing here talks to a drive: matching the
// rows to parameters, checking and writing them is Param_File_Load.
//
// Every function works on a table passed in; the jobs read the program's
// table on the job thread while the monitoring thread is held (values are
// atomics, names and addresses never change while connected).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "Def_Params.h"

// The file name extension.
inline const QString Param_File_Extension = QStringLiteral(".KRvP");

// Error codes of a load-table row. 100 + s: the drive answered the write
// with status s.
enum TParam_File_Code : int32_t {
  Param_File_OK = 0,
  Param_File_Bad_Key = 3,         // key not group_item_axis within 0..255, 0..255, 0..1
  Param_File_Bad_Value = 4,       // value not a signed 32-bit integer
  Param_File_Not_On_Drive = 5,    // the parameter exists, the drive lacks it on that axis
  Param_File_Out_Of_Range = 6,    // outside the parameter's limits, or the other half of a 64-bit value missing
  Param_File_Unknown_Address = 7, // no parameter row has this address on this axis
  Param_File_Status_Base = 100,
};

// The three groups of a file.
struct T_Param_File_Groups {
  bool Common = false;
  bool Axis_1 = false;
  bool Axis_2 = false;
};

// Writable lines written per group.
struct T_Param_File_Counts {
  int32_t Common = 0;
  int32_t Axis_1 = 0;
  int32_t Axis_2 = 0;
  int32_t Sum() const { return Common + Axis_1 + Axis_2; }
};

// ---- Writing ------------------------------------------------------------------------

// The key of the row on the axis: group, item (three digits each) and axis,
// joined by "_" ("019_006_0").
QString Param_File_Key(const T_Param_Table& table, int row, int axis);
// The key of the same row on the first axis when the parameter is common or
// the axis is the second, else on the second axis.
QString Param_File_Pair_Key(const T_Param_Table& table, int row, int axis);
// The line body (without its prefix) of the row on the axis.
QString Param_File_Line(const T_Param_Table& table, int row, int axis);
// "   " for a writable parameter (writable by definition and not read-only by
// its limits), "// " otherwise.
QString Param_File_Prefix(const T_Param_Table& table, int row);

// Every line of a file with the chosen groups. date_time is the text of the
// info line. counts receives the writable lines per group; step runs after
// rows 0, 10, 20, ... of the table in each chosen group.
QStringList Build_Param_File_Lines(const T_Param_Table& table, const T_Param_File_Groups& groups,
                                   const QString& date_time, T_Param_File_Counts& counts,
                                   const std::function<void()>& step = {});

// The date and time of the info line: the system's short date and the time.
QString Param_File_Date_Time();

// ---- Reading ------------------------------------------------------------------------

// One data line of a file read.
struct T_Def_Load_Param {
  QString Oznaceni;         // the key text (trimmed text before "=")
  QString Popis;            // description: trimmed comment text after the last "}"
  uint8_t Adr_Group = 0;    // from the key
  uint8_t Adr_Item = 0;
  uint8_t Axis = 0;
  int32_t Hodnota = 0;      // the value
  QString Hodnota_Str;      // the value text as written (trimmed)
  uint8_t Adr_Group_Zamena = 0;  // pair key: the address on the other axis
  uint8_t Adr_Item_Zamena = 0;
  uint8_t Axis_Zamena = 0;
  bool Adr_Zameny_OK = false;    // the pair key was read and is valid
  int32_t Radek_Souboru = 0;     // number of the data line, counting data lines only, from 1
  int32_t Kod_Chyby = 0;         // error code (TParam_File_Code)
  int32_t Index_Param = -1;      // matching parameter row, -1 until matched
  bool Flag_Zamena_Osy = false;  // the address was replaced by an axis swap
  bool Flag_Lze_Nacist = false;  // the row is to be written to the drive
};
using T_Pole_Load_Param = std::vector<T_Def_Load_Param>;

// Files larger than this are not read (a parameter file of every parameter
// of a large drive is well under a megabyte).
constexpr qint64 Max_Param_File_Bytes = 16 * 1024 * 1024;

// Loads a file's lines (encoding by byte-order mark). False for a file that
// is missing or unreadable, larger than Max_Param_File_Bytes, or binary (a
// NUL character after decoding): no parameter file looks like that.
bool Load_Param_File_Lines(const QString& file_name, QStringList& lines);

// A data line: its trimmed text before the first "//" is not empty.
bool Is_Param_File_Data_Line(const QString& line);
int Count_Param_File_Data_Lines(const QStringList& lines);

// Reads one data line (trimmed) into the row: key, value, description and
// pair key; Kod_Chyby 3 or 4 for a bad key or value (the rest of the row is
// then as far as it was read), else 0. Radek_Souboru and the flags of later
// steps are left to the caller.
void Parse_Param_File_Line(const QString& line, T_Def_Load_Param& row);

// Reads every data line into rows (one row each, in file order, numbered
// from 1). bad_line(row index, trimmed line) runs for each row with code 3
// or 4; step runs after every 10th data line. rows must hold
// Count_Param_File_Data_Lines(lines) rows; extra rows are dropped.
void Read_Param_File_Lines(const QStringList& lines, T_Pole_Load_Param& rows,
                           const std::function<void(int, const QString&)>& bad_line = {},
                           const std::function<void()>& step = {});

// Text (2, 24 + code) of a code for the log: "Invalid identifier", ...
QString Param_File_Code_Text(int32_t code);
