// Language files: lines "GG_III=text" that replace entries of the language
// text table, read once at start-up and, on request, written back with every
// entry the table holds.
#pragma once

#include <QString>

#include "Funkce_Jazyku.h"

// Line errors of a language file (the entry is not stored, reading goes on).
enum TLang_Line_Error {
  Lang_Line_OK = 0,
  Lang_Line_No_Equals = 1,         // no "=" in the line
  Lang_Line_Bad_Identifier = 2,    // group or item is not an integer
  Lang_Line_Identifier_Range = 3,  // group outside 0..10 or item outside 0..300
};

// The largest language file that is read: every text of the table (11
// groups of 301) with room to spare, in UTF-16.
constexpr qint64 Language_File_Max_Bytes = qint64(4) << 20;

// Parses one line (already cut at its comment). On success group, item and the
// unescaped text are set.
TLang_Line_Error Parse_Language_Line(const QString& line, int& group, int& item, QString& text);
// The line that stores an entry: "GG_III=" and the escaped text.
QString Language_Line(int group, int item, const QString& text);

// Reads the file into the table and logs a block. True when the file was read
// (also with bad lines, the first Max_Logged_Error_Lines logged one by one and
// the rest counted, followed by one message box); false when it could not be
// read (missing, not a regular file, larger than Language_File_Max_Bytes:
// the reason logged and shown, the table keeps what it held). *missing (when
// given) tells whether it failed because nothing is at the name: a file that
// is there but was refused is never rewritten.
bool Load_Language_File(const QString& file_name, TLanguage_Text_Table& table = Language_Text_Table(),
                        bool* missing = nullptr);
// Writes every set entry of the table (UTF-16 LE with BOM, CR LF), replacing
// the file atomically, and logs a block. False (message box, old file kept)
// when the file could not be written.
bool Save_Language_File(const QString& file_name, const TLanguage_Text_Table& table = Language_Text_Table());
