// Feeds arbitrary bytes to the language-file reader as a language file, into
// a table that starts with every entry unset.
//
// Invariants: the file is always read; at most one message box; the reader
// saw every line of the file; no identifier outside the table holds a text.
// For plain 7-bit files a model that knows only the plain lines
// "digits_digits=text" (no comment, no backslash) predicts their entries, the
// message box, and, when every line is either plain, skipped or without "=",
// the whole table.
// Writing the table and reading it back gives one line per set entry in
// identifier order and the same table (texts holding ";" or "//", which the
// file cannot carry, only as set entries).
#include <QRegularExpression>
#include <climits>
#include <map>
#include <utility>

#include "File_Func_Jazyku.h"
#include "Funkce_Jazyku.h"
#include "Fuzz_Files.h"
#include "MemTextFile.h"
#include "Pom_Funkce.h"

namespace {

// Counts the message boxes; the log is dropped.
class TBox_Counter : public TMessage_Sink {
 public:
  void Add_Text(const QString&, uint32_t, TFont_Style) override {}
  TMsg_Result Ask(const QString&, TMsg_Kind, unsigned, TMsg_Result default_button) override {
    ++boxes;
    return default_button;
  }
  int boxes = 0;
};

TBox_Counter& Boxes() {
  static TBox_Counter sink;
  static bool installed = (Set_Message_Sink(&sink), true);
  (void)installed;
  return sink;
}

bool Holds_Comment(const QString& text) {
  return text.contains(QLatin1Char(';')) || text.contains(QLatin1String("//"));
}

// What the model knows of a plain 7-bit file.
struct TModel {
  std::map<std::pair<int, int>, std::pair<int, QString>> last_plain;  // entry -> (line index, text)
  int last_unknown = -1;  // index of the last line the model cannot read
  bool any_error = false;  // a line that is certainly an error
};

TModel Model_Of(const QStringList& lines) {
  static const QRegularExpression plain(QStringLiteral("^([0-9]{1,4})_([0-9]{1,4})=([^\\\\]*)$"));
  TModel m;
  for (int n = 0; n < lines.size(); ++n) {
    QString cut = lines[n];
    const int semicolon = cut.indexOf(QLatin1Char(';'));
    if (semicolon >= 0) cut.truncate(semicolon);
    const int slashes = cut.indexOf(QLatin1String("//"));
    if (slashes >= 0) cut.truncate(slashes);
    if (cut.isEmpty()) continue;
    if (!cut.contains(QLatin1Char('='))) {
      m.any_error = true;
      continue;
    }
    const QRegularExpressionMatch match = plain.match(cut);
    if (!match.hasMatch()) {
      m.last_unknown = n;
      continue;
    }
    const int group = match.captured(1).toInt();
    const int item = match.captured(2).toInt();
    if (group > 10 || item > 300) {
      m.any_error = true;
      continue;
    }
    m.last_plain[{group, item}] = {n, match.captured(3)};
  }
  return m;
}

void Check_Outside(const TLanguage_Text_Table& table) {
  const int outside[][2] = {{-1, 0}, {0, -1}, {11, 0}, {0, 301}, {INT_MIN, 0}, {0, INT_MAX}, {11, 301}};
  for (const auto& id : outside) {
    FUZZ_CHECK(table.Lang_Text(id[0], id[1]) == Text_Unset_Mark());
    FUZZ_CHECK(!table.Is_Set(id[0], id[1]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBox_Counter& boxes = Boxes();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = Fuzz_Path(QStringLiteral("fuzz.lang"));
  Write_Fuzz_File(path, bytes);

  TLanguage_Text_Table table;
  boxes.boxes = 0;
  FUZZ_CHECK(Load_Language_File(path, table));
  FUZZ_CHECK(boxes.boxes <= 1);
  Check_Outside(table);

  TMemTextFile file;
  FUZZ_CHECK(file.LoadFromFile(path) == TMemTextFile::Load_OK);
  Check_Lines_Of(bytes, file.Lines());

  // One pass over the table: the entries the model knows to be unset, and
  // the count of set entries for the written file.
  QStringList plain_lines;
  const bool plain = Reference_Ascii_Lines(bytes, plain_lines);
  const TModel m = plain ? Model_Of(plain_lines) : TModel();
  if (plain) {
    if (m.any_error) FUZZ_CHECK(boxes.boxes == 1);
    for (const auto& [id, last] : m.last_plain)
      if (last.first > m.last_unknown) FUZZ_CHECK(table.Lang_Text(id.first, id.second) == last.second);
    if (m.last_unknown < 0) FUZZ_CHECK(boxes.boxes == (m.any_error ? 1 : 0));
  }
  const bool whole_table_known = plain && m.last_unknown < 0;
  int set_entries = 0;
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i) {
      if (!table.Is_Set(g, i)) continue;
      ++set_entries;
      if (whole_table_known) FUZZ_CHECK(m.last_plain.count({g, i}));
    }

  // Write the table and read it back.
  const QString saved = Fuzz_Path(QStringLiteral("saved.lang"));
  FUZZ_CHECK(Save_Language_File(saved, table));
  TMemTextFile written;
  FUZZ_CHECK(written.LoadFromFile(saved) == TMemTextFile::Load_OK);
  FUZZ_CHECK(written.Loaded_Encoding() == TText_Encoding::UTF16_LE);
  // A text's line breaks are escaped: one line per entry, "GG_III=" first.
  FUZZ_CHECK(written.Count() == set_entries);
  int previous = -1;
  for (const QString& line : written.Lines()) {
    FUZZ_CHECK(line.size() >= 7 && line.at(2) == QLatin1Char('_') && line.at(6) == QLatin1Char('='));
    int id[2] = {0, 0};
    for (int k : {0, 1, 3, 4, 5}) {
      FUZZ_CHECK(line.at(k) >= QLatin1Char('0') && line.at(k) <= QLatin1Char('9'));
      id[k > 2] = id[k > 2] * 10 + (line.at(k).unicode() - '0');
    }
    FUZZ_CHECK(id[0] * Text_Item_Count + id[1] > previous);
    previous = id[0] * Text_Item_Count + id[1];
  }

  TLanguage_Text_Table again;
  boxes.boxes = 0;
  FUZZ_CHECK(Load_Language_File(saved, again));
  FUZZ_CHECK(boxes.boxes == 0);
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i) {
      const QString& text = table.Lang_Text(g, i);
      FUZZ_CHECK(again.Lang_Text(g, i) == text || Holds_Comment(text));
    }
  return 0;
}
