// Taking a record file's text apart line by line, before anything of it is
// read: the lines of its settings part that the settings reader reads, and
// the values of its Data keys, as views into the text. The bounds of the
// settings part are kept here, with the measure a save takes of what it
// writes.
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "Ini_Document.h"
#include "MemTextFile.h"

// A record file's text taken apart without copying its data part: the
// lines of the settings part that Read_Osc_Settings_Part reads from a record
// file as an INI document (the header of the first section of each of its
// sections, and there the first line of each of its keys: the rest of the
// settings part is read by nobody and not kept), and the values of the Data
// keys of [Record] by block, as views into the text (which has to outlive
// them). Both are found as the INI document of the whole text finds them: in
// the first section of a name, the first of each key, in any letter case;
// keys of blocks past the largest memory's are never read and not kept.
//
// The settings part is small in any record file: a text whose settings part
// has more than max_settings characters (Osc_Max_Settings_Size unless a
// smaller cap asks for less) or more than Osc_Max_Settings_Lines lines is no
// record file. The characters are those of the decoded text (UTF-16 code
// units, without line breaks), whatever the encoding of the file. The text
// is refused (Refused tells why) before the line that passes the limit is
// copied, so that a file of one long line takes no more memory than its
// text.
constexpr qsizetype Osc_Max_Settings_Size = qsizetype(4) << 20;
constexpr qsizetype Osc_Max_Settings_Lines = qsizetype(1) << 14;

// The measure of a settings part that those bounds hold: its characters,
// counted as UTF-16 code units of each line without its line break (as the
// text decodes, whatever the file's encoding), and its lines. The splitter
// measures what it reads with it, and a save what it writes
// (Osc_Record_Settings_Measure), so that a save writes nothing a reader
// refuses.
struct T_Osc_Settings_Measure {
  qsizetype Characters = 0;
  qsizetype Lines = 0;
  void Add(QStringView line) { Add_Line(line.size()); }
  void Add_Line(qsizetype characters) {
    Characters += characters;
    ++Lines;
  }
  bool Within(qsizetype max_characters = Osc_Max_Settings_Size) const {
    return Characters <= max_characters && Lines <= Osc_Max_Settings_Lines;
  }
};

// The value of a Data key as the text holds it: UTF-16 characters, or bytes
// of plain ASCII (Narrow), of which the last may be the first byte of a
// character that no value holds.
struct T_Osc_Data_Value {
  const void* At = nullptr;
  int32_t Size = -1;  // characters, or bytes; -1: no such key
  bool Narrow = false;
  bool Present() const { return Size >= 0; }
  static T_Osc_Data_Value Of(QStringView v) { return {v.data(), int32_t(v.size()), false}; }
  static T_Osc_Data_Value Of(QLatin1String v) { return {v.data(), int32_t(v.size()), true}; }
};

struct T_Osc_Record_Text {
  TIni_Document Settings;
  // The values of the Data keys by block (Data_000 first), up to the last
  // block the text gives.
  std::vector<T_Osc_Data_Value> Data;
  int64_t Value_Size = 0;  // characters of those values
  QString Refused;         // why the text is no record file; empty when it was split
};
void Split_Osc_Record_Text(const QString& text, T_Osc_Record_Text& out,
                           qsizetype max_settings = Osc_Max_Settings_Size);
// The same on the bytes of a file in an 8-bit encoding (UTF-8 with or
// without its mark, Windows-1252), from behind its mark (from), with the
// same result as on the decoded text: lines of plain ASCII are read where
// they lie, and so are the values of Data lines that are not; a line of the
// settings part that is not is counted in the characters of its decoded
// text, and decoded on its own only when it fits and is kept. So the text is
// held once, as bytes, and besides only the kept lines as characters.
void Split_Osc_Record_Bytes(const QByteArray& bytes, qsizetype from, TText_Encoding encoding,
                            T_Osc_Record_Text& out, qsizetype max_settings = Osc_Max_Settings_Size);
