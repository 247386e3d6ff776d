// The record text split into its settings part and its Data values.
#include "Osc_Record_Split.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QSet>

#include "MemTextFile.h"
#include "Osc_Record_Keys.h"


namespace {

QString Text_Of(QStringView v) { return v.toString(); }
QString Text_Of(QLatin1String v) { return QString(v); }

// First and last position of a character in a view, -1 when absent (over
// bytes without a copy of the view).
qsizetype Find(QStringView v, char c) { return v.indexOf(QLatin1Char(c)); }
qsizetype Find(QLatin1String v, char c) {
  const void* at = v.isEmpty() ? nullptr : std::memchr(v.data(), c, size_t(v.size()));
  return at ? static_cast<const char*>(at) - v.data() : -1;
}
qsizetype Find_Last(QStringView v, char c) { return v.lastIndexOf(QLatin1Char(c)); }
qsizetype Find_Last(QLatin1String v, char c) {
  for (qsizetype i = v.size() - 1; i >= 0; --i)
    if (v.data()[i] == c) return i;
  return -1;
}

// The block of a Data key ("Data_000" .. in any letter case); -1 for any
// other key. (A key longer than any Data key's is none, and is not copied.)
constexpr qsizetype Data_Key_Max_Size = 5 + 18;
template <class View>
int64_t Data_Block(View key) {
  const QLatin1String prefix("data_");
  if (key.size() > Data_Key_Max_Size) return -1;
  const QString folded = Text_Of(key).toCaseFolded();
  if (!folded.startsWith(prefix) || folded.size() > Data_Key_Max_Size) return -1;
  int64_t block = 0;
  for (qsizetype i = prefix.size(); i < folded.size(); ++i) {
    const char16_t c = folded.at(i).unicode();
    if (c < '0' || c > '9') return -1;
    block = block * 10 + (c - '0');
  }
  return Osc_Data_Key(block).toCaseFolded() == folded ? block : -1;
}

// Section names longer than this are not the record's.
constexpr qsizetype Section_Name_Max_Size = 64;

// ---- A line of an 8-bit text that is not plain ASCII ----
//
// Such a line is taken apart on its bytes, and only the pieces that have to
// be are decoded: a Data line's value is read where its bytes lie, and a
// line of the settings part is counted before it is decoded, so that a line
// too long for the settings part is never held as characters.
//
// A byte below 80 is its own character in both encodings, so the characters
// that matter here ("[", "]", ";", "=", the digits, signs and blanks of a
// value) are found as bytes. A piece of the line decodes on its own to the
// characters it gives in the whole text when no character of the text
// crosses its ends: in Windows-1252 anywhere, in UTF-8 before a byte that
// continues no character (none of 80..BF), after a byte of plain ASCII, or
// after three continuation bytes (no character takes more than four bytes,
// and a continuation byte that none takes is one replacement character).
// Every character takes at most three bytes per UTF-16 character it gives
// (a continuation byte that no character takes gives one).
class TByte_Line {
 public:
  TByte_Line(QLatin1String line, TText_Encoding encoding)
      : s_(line.data()), n_(line.size()), encoding_(encoding), utf8_(encoding != TText_Encoding::Windows_1252) {}

  qsizetype Size() const { return n_; }
  char operator[](qsizetype i) const { return s_[i]; }
  QLatin1String View(qsizetype from, qsizetype to) const { return QLatin1String(s_ + from, int(to - from)); }
  qsizetype Find(char c, qsizetype from, qsizetype to) const {
    const qsizetype at = ::Find(View(from, to), c);
    return at < 0 ? -1 : from + at;
  }
  qsizetype Find_Last(char c, qsizetype from, qsizetype to) const {
    const qsizetype at = ::Find_Last(View(from, to), c);
    return at < 0 ? -1 : from + at;
  }

  // The characters of from..to, held in no more room than they take.
  QString Decode(qsizetype from, qsizetype to) const {
    QString text = TMemTextFile::Decode_8_Bit(s_ + from, to - from, encoding_);
    text.squeeze();
    return text;
  }

  // The UTF-16 characters of from..to, counted a piece at a time; the count
  // stops once it passes limit.
  qsizetype Characters(qsizetype from, qsizetype to, qsizetype limit) const {
    if (!utf8_) return to - from;
    qsizetype count = 0;
    while (from < to && count <= limit) {
      qsizetype end = std::min(to, from + Piece_Bytes);
      while (end < to && !Cut(end)) ++end;
      count += TMemTextFile::Decode_8_Bit(s_ + from, end - from, encoding_).size();
      from = end;
    }
    return count;
  }

  // from..to (both where a piece may be cut) without the blanks at its ends
  // that trimmed() takes off its characters.
  void Trim(qsizetype& from, qsizetype& to) const {
    qsizetype length = 0;
    while (from < to && Space_At(from, to, length)) from += length;
    while (to > from && Space_Before(to, from, length)) to -= length;
  }

 private:
  static constexpr qsizetype Piece_Bytes = qsizetype(1) << 16;
  static bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
  static bool Ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }
  static bool Space(QChar c) { return c.isSpace(); }

  // A piece may end before byte i (0 < i < size).
  bool Cut(qsizetype i) const {
    return !Continuation(s_[i]) || Ascii(s_[i - 1]) ||
           (i >= 3 && Continuation(s_[i - 1]) && Continuation(s_[i - 2]) && Continuation(s_[i - 3]));
  }

  // The UTF-8 bytes of a character of the Basic Multilingual Plane.
  static qsizetype Utf8_Length(QChar c) { return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3; }

  // Whether the character that starts at p (where a piece may start) is a
  // blank, and its bytes.
  bool Space_At(qsizetype p, qsizetype to, qsizetype& length) const {
    length = 1;
    if (Ascii(s_[p]) || !utf8_) return Space(Char_Of(s_[p]));
    // The first character of the next four bytes is the first character
    // the text has there: a character of four bytes is whole in them, and
    // a sequence that is cut or broken gives a replacement character.
    const QString c = TMemTextFile::Decode_8_Bit(s_ + p, std::min<qsizetype>(4, to - p), encoding_);
    if (c.isEmpty() || !Space(c[0])) return false;
    length = Utf8_Length(c[0]);
    return true;
  }

  // Whether the character that ends at q (where a piece may end) is a
  // blank, and its bytes.
  bool Space_Before(qsizetype q, qsizetype from, qsizetype& length) const {
    length = 1;
    if (Ascii(s_[q - 1]) || !utf8_) return Space(Char_Of(s_[q - 1]));
    // A blank's bytes start at a byte that continues no character: a
    // character of the text starts there, and when the bytes up to q are
    // that one character it is the last.
    qsizetype p = q - 1;
    while (p > from && p > q - 4 && Continuation(s_[p])) --p;
    if (Continuation(s_[p])) return false;
    const QString c = TMemTextFile::Decode_8_Bit(s_ + p, q - p, encoding_);
    if (c.size() != 1 || !Space(c[0]) || Utf8_Length(c[0]) != q - p) return false;
    length = q - p;
    return true;
  }

  // A byte as its one character: plain ASCII, or a byte of Windows-1252.
  QChar Char_Of(char byte) const {
    if (Ascii(byte)) return QLatin1Char(byte);
    static const std::array<QChar, 128> high = [] {
      std::array<QChar, 128> chars;
      for (int i = 0; i < 128; ++i) {
        const char b = char(0x80 + i);
        chars[size_t(i)] = TMemTextFile::Decode_8_Bit(&b, 1, TText_Encoding::Windows_1252).at(0);
      }
      return chars;
    }();
    return high[size_t(static_cast<unsigned char>(byte) - 0x80)];
  }

  const char* s_;
  qsizetype n_;
  TText_Encoding encoding_;
  bool utf8_;
};

// Takes a record text apart line by line (Split_Osc_Record_Text,
// Split_Osc_Record_Bytes). Of the settings part it keeps what the settings
// reader of a record file reads, as the INI document finds it: the first
// section of each of the reader's sections, and in it the first line of
// each of the reader's keys. Every line of the settings part counts towards
// its limits.
class TRecord_Splitter {
 public:
  // What a line is: a Data line of the first [Record] section (its block),
  // or a line of the settings part, kept or not.
  struct TLine_Use {
    int64_t block = -1;
    bool keep = false;
  };

  TRecord_Splitter(T_Osc_Record_Text& out, qsizetype max_settings) : out_(out), max_settings_(max_settings) {
    out_.Data.clear();
    out_.Value_Size = 0;
    out_.Refused.clear();
  }

  // A line, and the value of a Data line.
  template <class View>
  TLine_Use Classify(View line, View& value) {
    const View t = line.trimmed();
    const qsizetype close = t.startsWith(QLatin1Char('[')) ? Find_Last(t, ']') : -1;
    if (close > 0) {
      const View name = t.mid(1, close - 1).trimmed();
      return Section(name.size() <= Section_Name_Max_Size ? Text_Of(name) : QString());
    }
    const qsizetype eq = reading_ && !t.startsWith(QLatin1Char(';')) ? Find(t, '=') : -1;
    if (eq <= 0) return {};
    const View key = t.left(eq).trimmed();
    const int64_t block = in_record_ ? Data_Block(key) : -1;
    if (block >= 0) {
      value = t.mid(eq + 1).trimmed();
      return {block, false};
    }
    return {-1, Reads_Key(key.size() <= Settings_Key_Max_Size ? Text_Of(key) : QString())};
  }

  // The same on the bytes of a line that is not plain ASCII: the value is
  // the bytes value_from..value_to. Only a section's name or a key short
  // enough to be one the reader reads is decoded.
  TLine_Use Classify(const TByte_Line& line, qsizetype& value_from, qsizetype& value_to) {
    qsizetype from = 0, to = line.Size();
    line.Trim(from, to);
    const qsizetype close = from < to && line[from] == '[' ? line.Find_Last(']', from, to) : -1;
    if (close > from) {
      qsizetype name_from = from + 1, name_to = close;
      line.Trim(name_from, name_to);
      return Section(Short_Text(line, name_from, name_to, Section_Name_Max_Size));
    }
    const qsizetype eq = reading_ && !(from < to && line[from] == ';') ? line.Find('=', from, to) : -1;
    if (eq <= from) return {};
    qsizetype key_from = from, key_to = eq;
    line.Trim(key_from, key_to);
    const int64_t block =
        in_record_ ? Data_Block(QStringView(Short_Text(line, key_from, key_to, Data_Key_Max_Size))) : -1;
    if (block >= 0) {
      value_from = eq + 1;
      value_to = to;
      line.Trim(value_from, value_to);
      return {block, false};
    }
    return {-1, Reads_Key(Short_Text(line, key_from, key_to, Settings_Key_Max_Size))};
  }

  // Keeps the value of a Data key: the first of a key counts, and keys past
  // the largest memory's are never read.
  bool Keeps(int64_t block) const {
    return block <= Osc_Data_Key_Count(Osc_Max_Memory_Words) &&
           (block >= int64_t(out_.Data.size()) || !out_.Data[size_t(block)].Present());
  }
  void Keep(int64_t block, const T_Osc_Data_Value& value) {
    if (!Keeps(block)) return;
    if (block >= int64_t(out_.Data.size())) out_.Data.resize(size_t(block + 1));
    out_.Data[size_t(block)] = value;
    out_.Value_Size += value.Size;
  }

  // The characters the settings part may still take.
  qsizetype Room() const { return max_settings_ - measure_.Characters; }
  // A line of the settings part of that many characters: false (Refused
  // set) when it does not fit.
  bool Settings_Room(qsizetype size) {
    if (!out_.Refused.isEmpty()) return false;
    measure_.Add_Line(size);
    if (!measure_.Within(max_settings_))
      out_.Refused = QStringLiteral(
                         "The file holds more than %1 characters or %2 lines besides its sample data: it is no "
                         "oscilloscope record.")
                         .arg(max_settings_)
                         .arg(Osc_Max_Settings_Lines);
    return out_.Refused.isEmpty();
  }
  // A line of the settings part that is kept, after its Settings_Room.
  void Settings_Line(QString line) { settings_.append(std::move(line)); }

  bool Refused() const { return !out_.Refused.isEmpty(); }
  void Finish() {
    if (Refused()) {
      out_.Data.clear();
      out_.Value_Size = 0;
      out_.Settings.Set_Lines({});
      return;
    }
    out_.Settings.Set_Lines(settings_);
  }

 private:
  // The reader's keys are no longer than this.
  static constexpr qsizetype Settings_Key_Max_Size = 16;

  // The text of from..to when it has at most max characters, else empty.
  static QString Short_Text(const TByte_Line& line, qsizetype from, qsizetype to, qsizetype max) {
    if (to - from > 3 * max) return QString();
    QString text = line.Decode(from, to);
    return text.size() <= max ? text : QString();
  }

  // A section header of that name: the first section of each of the
  // reader's names is read, and no other. Its header is kept when it is read.
  TLine_Use Section(const QString& name) {
    const QString folded = name.toCaseFolded();
    const auto found = std::find(Sections().begin(), Sections().end(), folded);
    const size_t index = size_t(found - Sections().begin());
    reading_ = found != Sections().end() && !seen_[index];
    if (found != Sections().end()) seen_[index] = true;
    in_record_ = reading_ && folded == Sections().back();
    keys_.clear();
    return {-1, reading_};
  }

  // A key line of a section that is read: kept when the reader reads the key
  // and it is the first of its name there.
  bool Reads_Key(const QString& key) {
    const QString folded = key.toCaseFolded();
    if (folded.isEmpty() || !Keys().contains(folded) || keys_.contains(folded)) return false;
    keys_.insert(folded);
    return true;
  }

  // The reader's sections of a record file ([Record] last) and its keys,
  // case-folded.
  static const std::array<QString, 4>& Sections() {
    static const std::array<QString, 4> sections = [] {
      std::array<QString, 4> names = Osc_Record_Settings_Sections();
      for (QString& name : names) name = name.toCaseFolded();
      return names;
    }();
    return sections;
  }
  static const QSet<QString>& Keys() {
    static const QSet<QString> keys = [] {
      QSet<QString> set;
      for (const QString& key : Osc_Record_Settings_Keys()) set.insert(key.toCaseFolded());
      return set;
    }();
    return keys;
  }

  T_Osc_Record_Text& out_;
  QStringList settings_;
  const qsizetype max_settings_;
  T_Osc_Settings_Measure measure_;  // the settings part so far
  bool reading_ = false;    // in the first section of one of the reader's names
  bool in_record_ = false;  // in the first [Record] section
  std::array<bool, 4> seen_{};
  QSet<QString> keys_;      // the reader's keys found in this section
};

// The characters a Data value holds when it is read whole (all plain ASCII):
// a value of another character is read only up to it.
bool Value_Byte(char c) {
  return (c >= '0' && c <= '9') || c == ';' || c == '-' || c == '+' || c == ' ' || c == '\t';
}

}  // namespace

void Split_Osc_Record_Text(const QString& text, T_Osc_Record_Text& out, qsizetype max_settings) {
  TRecord_Splitter split(out, max_settings);
  For_Each_Line(text, [&](QStringView line) {
    if (split.Refused()) return;
    QStringView value;
    const TRecord_Splitter::TLine_Use use = split.Classify(line, value);
    if (use.block >= 0) {
      split.Keep(use.block, T_Osc_Data_Value::Of(value));
    } else if (split.Settings_Room(line.size()) && use.keep) {
      // Not copied: the line stays in the text, which outlives the document's parse.
      split.Settings_Line(QString::fromRawData(line.data(), int(line.size())));
    }
  });
  split.Finish();
}

void Split_Osc_Record_Bytes(const QByteArray& bytes, qsizetype from, TText_Encoding encoding,
                            T_Osc_Record_Text& out, qsizetype max_settings) {
  TRecord_Splitter split(out, max_settings);
  const qsizetype start = std::clamp<qsizetype>(from, 0, bytes.size());
  For_Each_Line(QLatin1String(bytes.constData() + start, int(bytes.size() - start)), [&](QLatin1String line) {
    if (split.Refused()) return;
    const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      QLatin1String value;
      const TRecord_Splitter::TLine_Use use = split.Classify(line, value);
      if (use.block >= 0)
        split.Keep(use.block, T_Osc_Data_Value::Of(value));
      else if (split.Settings_Room(line.size()) && use.keep)
        split.Settings_Line(QString(line));
      return;
    }
    const TByte_Line bytes_line(line, encoding);
    qsizetype value_from = 0, value_to = 0;
    const TRecord_Splitter::TLine_Use use = split.Classify(bytes_line, value_from, value_to);
    if (use.block >= 0) {
      // Read whole, the value is read up to its first character that no
      // value holds: only that part is kept, with the first byte of that
      // character, which is no value's character either.
      qsizetype end = value_from;
      while (end < value_to && Value_Byte(bytes_line[end])) ++end;
      split.Keep(use.block, T_Osc_Data_Value::Of(bytes_line.View(value_from, std::min(end + 1, value_to))));
      return;
    }
    // A line of the settings part is counted before it is decoded, and
    // decoded only when it fits and is kept.
    if (split.Settings_Room(bytes_line.Characters(0, line.size(), split.Room())) && use.keep)
      split.Settings_Line(bytes_line.Decode(0, line.size()));
  });
  split.Finish();
}

