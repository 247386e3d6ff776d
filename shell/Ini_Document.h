// TIni_Document: an INI file in memory with the Windows profile rules.
//
// - A section starts at a line "[name]" (blanks around it and around the name
//   ignored); a key line is "key=value" with the key and the value trimmed.
// - Section and key names compare without regard to letter case.
// - When a section or a key appears twice, the first one counts; the later
//   ones are kept in the file but never read or written.
// - Lines starting with ";" are comments. Comments, blank lines, lines before
//   the first section, unknown keys and the order of everything are kept
//   exactly as they were; a written key keeps its place and its spelling.
// - A new key goes behind the last key of its section, a new section at the
//   end of the file (after a blank line).
// - Integers are decimal; a Boolean is written -1 (true) or 0 (false) and any
//   nonzero integer reads as true.
//
// The lines come from and go to a TMemTextFile, so that the encoding rules and
// the atomic save are the same as for every other text file of the program.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "MemTextFile.h"

class TIni_Document {
 public:
  TIni_Document() = default;
  explicit TIni_Document(const QStringList& lines) { Set_Lines(lines); }

  // Replaces the content by the lines, parsed as sections and keys.
  void Set_Lines(const QStringList& lines);
  // The content as lines (without line breaks).
  QStringList Lines() const;
  void Clear();

  // Loads the file through TMemTextFile (at most max_bytes): 0, 254 (cannot
  // be read, also when it does not fit in memory) or 255 (missing); *error
  // (when given) tells why. On failure the content stays as it was.
  int Load_From_File(const QString& file_name, qint64 max_bytes = TMemTextFile::Default_Max_Bytes,
                     QString* error = nullptr);
  // Saves atomically through TMemTextFile (at most max_bytes, only over a
  // regular file or a link to one); on failure the old file stays and *error
  // (when given) tells why.
  bool Save_To_File(const QString& file_name, TEncodingFlag encoding, QString* error = nullptr,
                    qint64 max_bytes = Unlimited_Save_Bytes) const;

  bool Section_Exists(const QString& section) const;
  bool Value_Exists(const QString& section, const QString& key) const;
  // Section names in file order (each name once, spelt as in the file).
  QStringList Read_Sections() const;
  // Key names of a section in file order (each once, spelt as in the file).
  QStringList Read_Section(const QString& section) const;

  // The trimmed value, or the default when the key is missing. A key that is
  // present with an empty value reads as an empty text.
  QString Read_String(const QString& section, const QString& key, const QString& def) const;
  // A decimal 32-bit integer (optional sign, blanks around it allowed); the
  // default when the key is missing or its value is not such an integer.
  int Read_Integer(const QString& section, const QString& key, int def) const;
  bool Read_Bool(const QString& section, const QString& key, bool def) const;

  // Sets the value; creates the key (and the section) when missing. Line
  // breaks inside the value become blanks, so a value stays one line.
  void Write_String(const QString& section, const QString& key, const QString& value);
  void Write_Integer(const QString& section, const QString& key, int value);
  void Write_Bool(const QString& section, const QString& key, bool value);

  // Removes every section of that name with all its lines.
  void Erase_Section(const QString& section);
  // Removes the key (its first occurrence) from the section.
  void Delete_Key(const QString& section, const QString& key);

 private:
  enum class TLine_Kind { Blank, Comment, Key, Other };
  struct TLine {
    TLine_Kind kind = TLine_Kind::Other;
    QString text;  // the line as it stands in the file
    QString key;   // Key lines: the trimmed key
    QString value; // Key lines: the trimmed value
  };
  struct TSection {
    bool has_header = false;  // false only for the lines before the first section
    QString name;             // trimmed name
    QString header;           // the header line as it stands in the file
    std::vector<TLine> lines;
    QHash<QString, int> keys;  // folded key -> index of its first line
    void Reindex();
  };

  static QString Fold(const QString& name) { return name.toCaseFolded(); }
  static TLine Parse_Line(const QString& text);
  const TSection* Find_Section(const QString& section) const;
  TSection* Find_Section(const QString& section);
  TSection& Section_For_Write(const QString& section);
  void Reindex_Sections();

  std::vector<TSection> FSections;          // [0] holds the lines before the first section
  QHash<QString, int> FSection_Index;       // folded name -> index of its first section
};
