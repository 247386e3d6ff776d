/*
 * Holds an INI file in memory as a vector of sections, each with its parsed lines (kind, the
 * original text, and the trimmed key and value) and a hash from case-folded key to the index of
 * its first line. Section 0 has no header and holds the lines before the first one. Set_Lines
 * parses the text and Lines rebuilds it from the stored text, so untouched lines come back
 * unchanged. Reads go through FSection_Index and the per-section keys hash, and writes go through
 * Section_For_Write. These indices are plain ints, so any change that moves lines or sections must
 * be followed by Reindex or Reindex_Sections.
 */
#include "Ini_Document.h"

#include <new>
#include <utility>

#include "Konverzni_Funkce.h"

namespace {

// Replaces each CR and LF with a blank but trims nothing, so "a\r\nb" becomes "a  b" and a written
// value can never start a new line.
QString One_Line(const QString& value) {
  QString v = value;
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return v;
}

}  // namespace

// Rebuilds the hash from scratch, recording only the first line of each folded key, so a later
// "KEY" after "key" is kept in the text but never indexed.
void TIni_Document::TSection::Reindex() {
  keys.clear();
  for (int i = 0; i < int(lines.size()); ++i) {
    if (lines[i].kind != TLine_Kind::Key) continue;
    const QString k = Fold(lines[i].key);
    if (!keys.contains(k)) keys.insert(k, i);
  }
}

// A line is a Key only when "=" follows at least one non-blank character, so "=x" and lines
// without "=" become Other: they are kept, but never read.
TIni_Document::TLine TIni_Document::Parse_Line(const QString& text) {
  TLine line;
  line.text = text;
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    line.kind = TLine_Kind::Blank;
  } else if (t.startsWith(QLatin1Char(';'))) {
    line.kind = TLine_Kind::Comment;
  } else {
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    const QString key = eq > 0 ? t.left(eq).trimmed() : QString();
    if (!key.isEmpty()) {
      line.kind = TLine_Kind::Key;
      line.key = key;
      // Everything after the first "=" is the value, so "a = b=c" gives key "a" and value "b=c".
      line.value = t.mid(eq + 1).trimmed();
    }
  }
  return line;
}

void TIni_Document::Set_Lines(const QStringList& lines) {
  FSections.clear();
  // Section 0 always exists after parsing, even for an empty list.
  FSections.emplace_back();  // the lines before the first section
  for (const QString& text : lines) {
    const QString t = text.trimmed();
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    // The name lies between "[" and the last "]", so "[ Com ] ; note" is named "Com" while header
    // keeps the whole text; a lone "[" stays an ordinary line of the previous section.
    if (t.startsWith(QLatin1Char('[')) && close > 0) {
      TSection s;
      s.has_header = true;
      s.name = t.mid(1, close - 1).trimmed();
      s.header = text;
      FSections.push_back(std::move(s));
    } else {
      FSections.back().lines.push_back(Parse_Line(text));
    }
  }
  for (TSection& s : FSections) s.Reindex();
  Reindex_Sections();
}

QStringList TIni_Document::Lines() const {
  QStringList out;
  for (const TSection& s : FSections) {
    if (s.has_header) out.append(s.header);
    for (const TLine& l : s.lines) out.append(l.text);
  }
  return out;
}

void TIni_Document::Clear() {
  FSections.clear();
  FSection_Index.clear();
}

// Parses into a temporary and moves it over *this only on success, so a failed read or a bad_alloc
// leaves the content as it was; bad_alloc is reported as Load_Read_Failed.
int TIni_Document::Load_From_File(const QString& file_name, qint64 max_bytes, QString* error) {
  TMemTextFile f;
  int r = f.LoadFromFile(file_name, max_bytes);
  QString why = f.LastError();
  if (r == TMemTextFile::Load_OK) {
    try {
      TIni_Document read;
      f.GetStringsToMemIni(read);
      *this = std::move(read);
    } catch (const std::bad_alloc&) {
      r = TMemTextFile::Load_Read_Failed;
      why = Out_Of_Memory_Text();
    }
  }
  // The error text is passed on after a success as well, holding whatever LastError returned.
  if (error) *error = why;
  return r;
}

bool TIni_Document::Save_To_File(const QString& file_name, TEncodingFlag encoding, QString* error,
                                 qint64 max_bytes) const {
  TMemTextFile f;
  f.SetStringsFromMemIni(*this);
  const bool ok = f.SaveToFile(file_name, encoding, max_bytes);
  if (error) *error = f.LastError();
  return ok;
}

// The first section of each folded name wins, matching Reindex for keys.
void TIni_Document::Reindex_Sections() {
  FSection_Index.clear();
  for (int i = 0; i < int(FSections.size()); ++i) {
    if (!FSections[i].has_header) continue;
    const QString k = Fold(FSections[i].name);
    if (!FSection_Index.contains(k)) FSection_Index.insert(k, i);
  }
}

// The name is trimmed and case-folded, so "  LANGUAGE " finds "[Language]".
const TIni_Document::TSection* TIni_Document::Find_Section(const QString& section) const {
  const auto it = FSection_Index.constFind(Fold(section.trimmed()));
  return it == FSection_Index.cend() ? nullptr : &FSections[*it];
}

TIni_Document::TSection* TIni_Document::Find_Section(const QString& section) {
  return const_cast<TSection*>(std::as_const(*this).Find_Section(section));
}

// Returns the first existing section; otherwise it appends a header "[name]" with the trimmed
// name.
TIni_Document::TSection& TIni_Document::Section_For_Write(const QString& section) {
  if (TSection* s = Find_Section(section)) return *s;
  // After Clear or default construction the vector is empty, so the header-less section 0 is
  // recreated first.
  if (FSections.empty()) FSections.emplace_back();
  // Separate the new section from the text before it by one blank line.
  TSection& last = FSections.back();
  // Example: an empty document gets "[A]" as its first line, while one ending in "x=1" gets a
  // blank line and then "[A]".
  const bool empty_doc = FSections.size() == 1 && last.lines.empty();
  const bool ends_blank = !last.lines.empty() && last.lines.back().kind == TLine_Kind::Blank;
  if (!empty_doc && !ends_blank) last.lines.push_back(Parse_Line(QString()));
  TSection s;
  s.has_header = true;
  s.name = section.trimmed();
  s.header = QLatin1Char('[') + s.name + QLatin1Char(']');
  FSections.push_back(std::move(s));
  // The new section is appended, so no existing index moves and only this entry needs adding.
  FSection_Index.insert(Fold(FSections.back().name), int(FSections.size()) - 1);
  return FSections.back();
}

bool TIni_Document::Section_Exists(const QString& section) const { return Find_Section(section) != nullptr; }

bool TIni_Document::Value_Exists(const QString& section, const QString& key) const {
  const TSection* s = Find_Section(section);
  return s && s->keys.contains(Fold(key.trimmed()));
}

QStringList TIni_Document::Read_Sections() const {
  QStringList out;
  // Only the section the index points at is listed, so a duplicated name appears once, at its
  // first position.
  for (int i = 0; i < int(FSections.size()); ++i)
    if (FSections[i].has_header && FSection_Index.value(Fold(FSections[i].name), -1) == i)
      out.append(FSections[i].name);
  return out;
}

QStringList TIni_Document::Read_Section(const QString& section) const {
  QStringList out;
  const TSection* s = Find_Section(section);
  if (!s) return out;
  for (int i = 0; i < int(s->lines.size()); ++i)
    if (s->lines[i].kind == TLine_Kind::Key && s->keys.value(Fold(s->lines[i].key), -1) == i)
      out.append(s->lines[i].key);
  return out;
}

QString TIni_Document::Read_String(const QString& section, const QString& key, const QString& def) const {
  const TSection* s = Find_Section(section);
  if (!s) return def;
  const auto it = s->keys.constFind(Fold(key.trimmed()));
  return it == s->keys.cend() ? def : s->lines[*it].value;
}

int TIni_Document::Read_Integer(const QString& section, const QString& key, int def) const {
  const TSection* s = Find_Section(section);
  if (!s) return def;
  const auto it = s->keys.constFind(Fold(key.trimmed()));
  if (it == s->keys.cend()) return def;
  int v;
  // When Dec_Str_To_Int rejects the text, the default is returned, just as for a missing key.
  return Dec_Str_To_Int(s->lines[*it].value.trimmed(), v) ? v : def;
}

bool TIni_Document::Read_Bool(const QString& section, const QString& key, bool def) const {
  // The default maps to -1 or 0 so that a missing key returns def; any other nonzero, such as "5",
  // reads true.
  return Read_Integer(section, key, def ? -1 : 0) != 0;
}

void TIni_Document::Write_String(const QString& section, const QString& key, const QString& value) {
  const QString k = key.trimmed();
  // An empty key is ignored before any section is created.
  if (k.isEmpty()) return;
  const QString v = One_Line(value);
  TSection& s = Section_For_Write(section);
  const QString folded = Fold(k);
  const auto it = s.keys.constFind(folded);
  if (it != s.keys.cend()) {
    TLine& line = s.lines[*it];
    // The stored key spelling is kept, but the original spacing is lost: "Key = 1" becomes
    // "Key=2". The value is trimmed, as Parse_Line would trim it on reading.
    line.text = line.key + QLatin1Char('=') + v;
    line.value = v.trimmed();
    return;
  }
  // Behind the last line of the section that is neither blank nor a comment.
  int pos = int(s.lines.size());
  while (pos > 0 && (s.lines[pos - 1].kind == TLine_Kind::Blank || s.lines[pos - 1].kind == TLine_Kind::Comment))
    --pos;
  TLine line;
  line.kind = TLine_Kind::Key;
  line.key = k;
  line.value = v.trimmed();
  line.text = k + QLatin1Char('=') + v;
  // Only blank and comment lines follow pos, so no indexed key moves.
  s.lines.insert(s.lines.begin() + pos, std::move(line));
  s.keys.insert(folded, pos);
}

void TIni_Document::Write_Integer(const QString& section, const QString& key, int value) {
  // QString::number writes plain decimal with a leading "-", which Read_Integer reads back.
  Write_String(section, key, QString::number(value));
}

void TIni_Document::Write_Bool(const QString& section, const QString& key, bool value) {
  Write_Integer(section, key, value ? -1 : 0);
}

// Section 0 is never removed. Every section of that name goes, with all its keys, comments and
// blanks, and the indices are rebuilt because later sections shift.
void TIni_Document::Erase_Section(const QString& section) {
  const QString k = Fold(section.trimmed());
  std::vector<TSection> kept;
  kept.reserve(FSections.size());
  for (TSection& s : FSections)
    if (!s.has_header || Fold(s.name) != k) kept.push_back(std::move(s));
  FSections = std::move(kept);
  Reindex_Sections();
}

void TIni_Document::Delete_Key(const QString& section, const QString& key) {
  TSection* s = Find_Section(section);
  if (!s) return;
  const auto it = s->keys.constFind(Fold(key.trimmed()));
  if (it == s->keys.cend()) return;
  // Erasing shifts later lines, so the hash is rebuilt; a later duplicate of the same key then
  // becomes the one that is read.
  s->lines.erase(s->lines.begin() + *it);
  s->Reindex();
}
