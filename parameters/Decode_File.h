// The parameter-definition file: one or two text files read at start-up into
// the parameter table (Def_Params), with a block in the message log and, on an
// error, a message box naming the line and the item of the error.
//
// Line format, after trimming and cutting at ";" and "//" (empty lines are
// skipped but counted): up to 13 items separated by "|", each trimmed:
//   1 name | 2 basic group | 3 common 0/1 | 4 group ax.1 | 5 item ax.1 |
//   6 group ax.2 | 7 item ax.2 | 8 writable 0/1 | 9 monitored 0/1 |
//   10 value type 0..14 | 11 unit | 12 description | 13 user groups "A\B"
// Type 12: item 12 is "description\value=text\...". Type 14: item 12 is
// "description\A0\A1", each reference "group:item" of the sensor-type
// parameter or "T:code" for a fixed sensor (common parameters: A0 only).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "Def_Params.h"

// Error codes given instead of a line number.
constexpr int Def_File_Error_Open = -1;         // file missing or unreadable
constexpr int Def_File_Error_Basic_Groups = -2;  // more than 32 basic groups
constexpr int Def_File_Error_User_Groups = -3;   // more than 32 user groups
constexpr int Def_File_Error_Space = -4;         // more definitions than counted (internal)

// The largest definition file that is read: a line for every register
// address of an axis (65 536) of 128 characters, in UTF-16.
constexpr qint64 Def_File_Max_Bytes = qint64(16) << 20;

// Counters kept for the log.
struct T_Def_File_Counters {
  int Param_Count = 0;  // 1 per common and 2 per per-axis parameter (second rows not counted)
  int Common_Monitor = 0, Common_RW = 0, Common_RO = 0;
  int Axis_Monitor = 0, Axis_RW = 0, Axis_RO = 0;
};

// Reads definition files into a parameter table.
class TDecode_File {
 public:
  explicit TDecode_File(T_Param_Table& table) : table_(table) {}

  // Both passes over the files (second file name empty: none), the group
  // limits, the sort and the sensor references. True on success; otherwise
  // line holds the line within its file (or an error code < 0), item the
  // item and file_number the file (1 or 2). Logs the group counts and, on
  // success, the summary. A file larger than Def_File_Max_Bytes, or not a
  // regular file, cannot be opened; Open_Error() then tells why.
  bool Read_Param_Definition_Files(const QString& file_1, const QString& file_2, int& line, int& item,
                                   int& file_number);
  // The same over lines already in memory (one list per file).
  bool Read_Param_Definition_Lines(const std::vector<QStringList>& files, int& line, int& item, int& file_number);

  // Pass 1 for one line: collects the basic and user group names and counts
  // the definition. line is advanced; false with item 2 on an empty group.
  bool Scan_Param_Definition_Line(const QString& text, int& line, int& item);
  // Pass 2 for one line: checks every item and appends the row (and the
  // second row of a two-register value). False with the item of the error,
  // or with line = -4 when more definitions come than pass 1 counted.
  bool Parse_Param_Definition_Line(const QString& text, int& line, int& item);

  const T_Def_File_Counters& Counters() const { return counters_; }
  // Why the file of a Def_File_Error_Open that is there could not be read
  // (empty for a missing file).
  const QString& Open_Error() const { return open_error_; }

 private:
  static constexpr int Item_Count = 13;
  // A definition line split into its items once; pass 1 adds the indexes of
  // its groups (-1: a name the group tables do not hold).
  struct T_Definition {
    int file = 1;
    int line = 0;
    QString items[Item_Count];
    int basic = -1;
    std::vector<int> users;  // item 13 up to its first empty name
  };
  // Splits a line; false for a line without a definition (empty or comment).
  static bool Split_Definition(const QString& text, T_Definition& def);
  // Pass 1: adds the groups of a definition to the tables (through the
  // indexes, so a file with very many groups takes linear time).
  bool Scan_Definition(T_Definition& def, int& item);
  // The group indexes of a definition that pass 1 did not see.
  void Find_Groups(T_Definition& def) const;
  // Pass 2: checks every item and appends the row(s).
  bool Parse_Definition(const T_Definition& def, int& item);
  void Reset();
  void Log_Group_Counts() const;
  void Log_Summary() const;

  T_Param_Table& table_;
  QHash<QString, int> basic_index_;  // name -> index in the basic group table
  QHash<QString, int> user_index_;   // name -> index in the user group table
  T_Def_File_Counters counters_;
  int lines_counted_ = 0;  // definitions found by pass 1
  int lines_parsed_ = 0;   // definitions read by pass 2
  int file_number_ = 1;    // file being read by pass 2
  std::vector<int> conversion_file_;  // file of each temperature conversion
  QString open_error_;
};

// Sorts the rows by Basic_Group, keeping the file order within a group (so a
// two-row value stays together). Sorts row numbers and moves every row once.
void Sort_Param_Definitions(std::vector<T_Def_Param>& rows);

// Reads the files into the table with the log block; on failure shows the
// error box. True when every file was read without error.
bool Load_Param_Definitions(T_Param_Table& table, const QString& file_1, const QString& file_2);
// The same into the program's table.
bool Load_Param_Definitions(const QString& file_1, const QString& file_2);

// The text of the error box for an error at line (or code) and item; a
// detail (the file and why it could not be read) goes on the last lines.
QString Def_File_Error_Text(int line, int item, const QString& detail = QString());
