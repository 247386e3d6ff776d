// Feeds arbitrary bytes to the INI document as a settings file, then edits it.
// The input is the file, optionally followed by a form feed (0x0C) and an edit
// script: three bytes per edit (what, which section, which key), up to 16.
//
// After loading: every line is kept exactly as the file had it; section and
// key names are listed once each (letter case ignored) and trimmed; every
// listed key exists and reads as a trimmed text; integer and Boolean reads
// agree with the text.
// After every edit: the edit did what it says, every other value is
// unchanged, and the document reads the same as a document parsed afresh from
// its own lines (so the indexes kept up during edits never go stale).
// At the end: saving and loading again gives the same lines.
#include <QHash>
#include <QSet>
#include <QStringView>
#include <charconv>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Fuzz_Files.h"
#include "Ini_Document.h"

namespace {

// The whole readable content: section -> key -> value, names case-folded,
// in file order.
using TContent = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

TContent Content(const TIni_Document& doc) {
  TContent c;
  for (const QString& s : doc.Read_Sections()) {
    std::vector<std::pair<QString, QString>> keys;
    for (const QString& k : doc.Read_Section(s)) keys.emplace_back(k.toCaseFolded(), doc.Read_String(s, k, QString()));
    c.emplace_back(s.toCaseFolded(), std::move(keys));
  }
  return c;
}

// A strict decimal 32-bit integer: optional sign, digits, nothing else.
bool Reference_Integer(const QString& text, int& value) {
  const QByteArray b = text.toLatin1();
  if (text.isEmpty() || b.size() != text.size()) return false;
  for (QChar c : text)
    if (c.unicode() > 0x7F) return false;
  const char* first = b.constData();
  const char* last = first + b.size();
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-') return false;
  }
  if (*first == '-' && first + 1 == last) return false;
  long long v = 0;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last || v < INT32_MIN || v > INT32_MAX) return false;
  value = int(v);
  return true;
}

// The reads of a loaded or edited document.
void Check_Reads(const TIni_Document& doc) {
  const QStringList sections = doc.Read_Sections();
  QSet<QString> seen_sections;
  for (const QString& s : sections) {
    FUZZ_CHECK(Is_Trimmed(s));
    FUZZ_CHECK(!seen_sections.contains(s.toCaseFolded()));
    seen_sections.insert(s.toCaseFolded());
    FUZZ_CHECK(doc.Section_Exists(s));
    FUZZ_CHECK(doc.Section_Exists(s.toUpper()) || s.toUpper().toCaseFolded() != s.toCaseFolded());
    QSet<QString> seen_keys;
    for (const QString& k : doc.Read_Section(s)) {
      FUZZ_CHECK(!k.isEmpty() && Is_Trimmed(k));
      FUZZ_CHECK(!seen_keys.contains(k.toCaseFolded()));
      seen_keys.insert(k.toCaseFolded());
      FUZZ_CHECK(doc.Value_Exists(s, k));
      const QString value = doc.Read_String(s, k, QStringLiteral("\x01missing"));
      FUZZ_CHECK(Is_Trimmed(value));
      FUZZ_CHECK(doc.Read_String(s, QLatin1Char(' ') + k + QLatin1Char(' '), QString()) == value);
      int expected = 0;
      const bool number = Reference_Integer(value, expected);
      FUZZ_CHECK(doc.Read_Integer(s, k, 12345) == (number ? expected : 12345));
      FUZZ_CHECK(doc.Read_Integer(s, k, -54321) == (number ? expected : -54321));
      FUZZ_CHECK(doc.Read_Bool(s, k, true) == (number ? expected != 0 : true));
      FUZZ_CHECK(doc.Read_Bool(s, k, false) == (number ? expected != 0 : false));
    }
  }
}

// The document, whose content is given, reads as one parsed afresh from its
// own lines.
void Check_Same_As_Fresh(const TIni_Document& doc, const TContent& content) {
  const QStringList lines = doc.Lines();
  const TIni_Document fresh(lines);
  FUZZ_CHECK(fresh.Lines() == lines);
  FUZZ_CHECK(Content(fresh) == content);
}

// Names a written key or section may have so that a fresh parse of the
// written line reads it back (a key that begins like a header or a comment,
// holds "=" or a line break would be a different line when read again).
bool Writable_Key(const QString& k) {
  const QString t = k.trimmed();
  return !t.isEmpty() && !t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char(';')) &&
         !t.contains(QLatin1Char('=')) && !t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n'));
}
bool Writable_Section(const QString& s) {
  return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
}

const char* const Section_Pool[] = {"Main", "MAIN", " main ", "Fuzz", "", "a]b", "Language"};
const char* const Key_Pool[] = {"Key", "KEY", " key ", "Device_Type", "x y", "File", "Update_File"};
const char* const Value_Pool[] = {"", " v ", "1", "-7", "a=b", "line\r\nbreak", "[S]", ";c", "2147483648"};

template <size_t N>
QString Pick(const char* const (&pool)[N], const QStringList& known, uint8_t choice) {
  if (!known.isEmpty() && choice < 128) return known[choice % known.size()];
  return QString::fromUtf8(pool[choice % N]);
}

// content: the document's content before the edit, and after it on return.
void Run_Edit(TIni_Document& doc, TContent& content, const QStringList& file_lines, const uint8_t* edit) {
  const QString section = Pick(Section_Pool, doc.Read_Sections(), edit[1]);
  const QString key = Pick(Key_Pool, doc.Read_Section(section), edit[2]);
  if (!Writable_Section(section)) return;
  const TContent& before = content;
  const int lines_before = doc.Lines().size();
  const bool existed = doc.Value_Exists(section, key);
  const bool section_existed = doc.Section_Exists(section);
  const QString folded_section = section.trimmed().toCaseFolded();

  switch (edit[0] % 5) {
    case 0:    // text
    case 1: {  // text from a line of the file
      if (!Writable_Key(key)) return;
      const QString value = edit[0] % 5 == 0 || file_lines.isEmpty()
                                ? QString::fromUtf8(Value_Pool[edit[2] % std::size(Value_Pool)])
                                : file_lines[(edit[1] ^ edit[2]) % file_lines.size()];
      doc.Write_String(section, key, value);
      QString one_line = value;
      one_line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
      FUZZ_CHECK(doc.Read_String(section, key, QStringLiteral("\x01missing")) == one_line.trimmed());
      const int added = doc.Lines().size() - lines_before;
      if (existed)
        FUZZ_CHECK(added == 0);
      else if (section_existed)
        FUZZ_CHECK(added == 1);
      else
        FUZZ_CHECK(added == 2 || added == 3);  // header and key, maybe a blank line before
      break;
    }
    case 2: {  // integer or Boolean
      if (!Writable_Key(key)) return;
      const int value = int(uint32_t(edit[1]) << 24 | uint32_t(edit[2]) << 8 | edit[0]);
      if (edit[1] & 1) {
        doc.Write_Bool(section, key, value & 2);
        FUZZ_CHECK(doc.Read_Bool(section, key, !(value & 2)) == bool(value & 2));
        FUZZ_CHECK(doc.Read_Integer(section, key, 7) == ((value & 2) ? -1 : 0));
      } else {
        doc.Write_Integer(section, key, value);
        FUZZ_CHECK(doc.Read_Integer(section, key, value ^ 1) == value);
      }
      break;
    }
    case 3:  // delete a key
      doc.Delete_Key(section, key);
      FUZZ_CHECK(doc.Lines().size() == lines_before - (existed ? 1 : 0));
      break;
    case 4:  // erase a section
      doc.Erase_Section(section);
      FUZZ_CHECK(!doc.Section_Exists(section));
      FUZZ_CHECK(doc.Lines().size() <= lines_before);
      break;
  }

  // Every value the edit did not aim at is unchanged.
  TContent after = Content(doc);
  std::map<std::pair<QString, QString>, QString> after_values;
  for (const auto& [s, keys] : after)
    for (const auto& [k, v] : keys) after_values[{s, k}] = v;
  for (const auto& [s, keys] : before) {
    if (s == folded_section) continue;
    for (const auto& [k, v] : keys) {
      const auto it = after_values.find({s, k});
      FUZZ_CHECK(it != after_values.end() && it->second == v);
    }
  }
  Check_Reads(doc);
  Check_Same_As_Fresh(doc, after);
  content = std::move(after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* ff = size > 0 ? std::memchr(bytes, '\f', size) : nullptr;
  const size_t file_size = ff ? size_t(static_cast<const char*>(ff) - bytes) : size;
  const QByteArray file(bytes, qsizetype(file_size));
  const uint8_t* script = ff ? data + file_size + 1 : nullptr;
  const size_t script_size = ff ? size - file_size - 1 : 0;

  const QString path = Fuzz_Path(QStringLiteral("fuzz.ini"));
  Write_Fuzz_File(path, file);

  TIni_Document doc;
  FUZZ_CHECK(doc.Load_From_File(path) == 0);
  const QStringList file_lines = doc.Lines();
  Check_Lines_Of(file, file_lines);
  Check_Reads(doc);
  TContent content = Content(doc);
  Check_Same_As_Fresh(doc, content);

  for (size_t i = 0; i + 3 <= script_size && i < 16 * 3; i += 3) Run_Edit(doc, content, file_lines, script + i);

  // Saving and loading again keeps every line (UTF-16 keeps any text; UTF-8
  // needs text without lone surrogates).
  const TEncodingFlag encoding = (script_size > 0 && (script[script_size - 1] & 0x80)) ? cfUTF8 : cfUNICODE;
  const QString saved = Fuzz_Path(QStringLiteral("saved.ini"));
  QString error;
  FUZZ_CHECK(doc.Save_To_File(saved, encoding, &error));
  FUZZ_CHECK(error.isEmpty());
  TIni_Document again;
  FUZZ_CHECK(again.Load_From_File(saved) == 0);
  const QString text = doc.Lines().join(QLatin1Char('\n'));
  if (encoding == cfUNICODE || QStringView(text).isValidUtf16()) FUZZ_CHECK(again.Lines() == doc.Lines());
  FUZZ_CHECK(again.Lines().size() == doc.Lines().size());
  return 0;
}
