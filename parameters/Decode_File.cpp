/*
 * Reads one or two parameter-definition text files into a T_Param_Table.
 * Read_Param_Definition_Files loads every file's lines first, then Read_Param_Definition_Lines
 * makes two passes. The first pass splits each line, registers the basic and user group names in
 * order of first appearance and counts the definitions. After the group limits are checked, the
 * second pass builds the table rows, sorts them by basic group and resolves the sensor-type links.
 * Failures come back through line, item and file_number, where a negative line is an error code;
 * Load_Param_Definitions adds the log lines, turns bad_alloc into an error and shows the dialog.
 */
#include "Decode_File.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "MemTextFile.h"
#include "Param_ComboBox_Func.h"
#include "Pom_Funkce.h"

namespace {

// An integer item within its limits.
bool Int_Item(const QString& text, int minimum, int maximum, int& value) {
  // The value is written only on success, and both limits are inclusive: with limits 0..1, "1"
  // gives 1 and "2" fails.
  int32_t v = 0;
  if (!Try_Hex_Str_To_Int(text, v)) return false;
  if (v < minimum || v > maximum) return false;
  value = v;
  return true;
}

// Any code unit up to 0x20 counts as blank, control characters included.
bool Blank(QChar c) { return c.unicode() <= 0x20; }

QString Number(int n) { return QString::number(n); }

void Black(const QString& text) { Add_Message_Text(text, Log_Colour::Black); }
void Bold(const QString& text) { Add_Message_Text_Style(text, Log_Colour::Black, TFont_Style::Bold); }

}  // namespace

// The line trimmed and cut at its first ";" and then at its first "//"; then
// the 13 items separated by "|", each trimmed (missing items are empty).
bool TDecode_File::Split_Definition(const QString& text, T_Definition& def) {
  // Works on indices b..e over the raw characters. The line is trimmed first, then cut at the
  // earliest ";" and then at the earliest "//" inside what is left. For "  A | 1 ; x // y" the end
  // lands on ";", giving items "A" and "1" with the rest empty. An empty line, or one that begins
  // with ";" or "//", leaves b == e and returns false, which callers skip as a blank line.
  const QChar* c = text.constData();
  int b = 0;
  int e = text.size();
  while (b < e && Blank(c[b])) ++b;
  while (e > b && Blank(c[e - 1])) --e;
  for (int i = b; i < e; ++i)
    if (c[i] == QLatin1Char(';')) {
      e = i;
      break;
    }
  for (int i = b; i + 1 < e; ++i)
    if (c[i] == QLatin1Char('/') && c[i + 1] == QLatin1Char('/')) {
      e = i;
      break;
    }
  if (b == e) return false;
  int start = b;
  for (QString& item : def.items) {
    // After the last "|" start becomes e + 1, so every later item is cleared; a line ending in "|"
    // still gets one empty item first, because start equals e there. Fields beyond the last item
    // are ignored.
    if (start > e) {
      item.clear();
      continue;
    }
    int bar = start;
    while (bar < e && c[bar] != QLatin1Char('|')) ++bar;
    int ib = start;
    int ie = bar;
    while (ib < ie && Blank(c[ib])) ++ib;
    while (ie > ib && Blank(c[ie - 1])) --ie;
    item = text.mid(ib, ie - ib);
    start = bar + 1;
  }
  return true;
}

namespace {

// Calls f with each user group name of item 13, up to the first empty one.
template <class F>
void For_Each_User_Name(const QString& item13, F f) {
  // Names are split at backslashes, and the loop stops at the first empty name: "A\B" gives A and
  // B, "A\\B" gives only A, "A\" gives only A, and an empty item gives none.
  int start = 0;
  while (start <= item13.size()) {
    int end = item13.indexOf(QLatin1Char('\\'), start);
    if (end < 0) end = item13.size();
    if (end == start) break;
    f(item13.mid(start, end - start));
    start = end + 1;
  }
}

// The index of a name in a group table, added when new.
int Add_Group(QHash<QString, int>& index, QStringList& names, const QString& name) {
  // Indices follow first appearance, and a repeated name returns its existing index; the hash and
  // the name list always grow together, so index.size() equals names.size().
  const auto found = index.constFind(name);
  if (found != index.constEnd()) return found.value();
  const int at = static_cast<int>(names.size());
  index.insert(name, at);
  names.append(name);
  return at;
}

}  // namespace

// An empty basic group fails as item 2. The group indices stored in def are the ones the second
// pass of Read_Param_Definition_Lines uses directly, and lines_counted_ later bounds
// Parse_Param_Definition_Line.
bool TDecode_File::Scan_Definition(T_Definition& def, int& item) {
  if (def.items[1].isEmpty()) {
    item = 2;
    return false;
  }
  def.basic = Add_Group(basic_index_, table_.T_Pole_Basic_Skupin_Param, def.items[1]);
  def.users.clear();
  For_Each_User_Name(def.items[12], [&](const QString& name) {
    def.users.push_back(Add_Group(user_index_, table_.T_Pole_User_Skupin_Param, name));
  });
  ++lines_counted_;
  return true;
}

// Looks up only and adds nothing. A negative result fails item 2 or item 13 in Parse_Definition.
void TDecode_File::Find_Groups(T_Definition& def) const {
  def.basic = table_.Find_Basic_Group(def.items[1]);
  def.users.clear();
  For_Each_User_Name(def.items[12], [&](const QString& name) { def.users.push_back(table_.Find_User_Group(name)); });
}

// Blank and comment lines still advance the line number but count as success.
bool TDecode_File::Scan_Param_Definition_Line(const QString& text, int& line, int& item) {
  ++line;
  T_Definition def;
  if (!Split_Definition(text, def)) return true;
  return Scan_Definition(def, item);
}

bool TDecode_File::Parse_Param_Definition_Line(const QString& text, int& line, int& item) {
  ++line;
  T_Definition def;
  if (!Split_Definition(text, def)) return true;
  // The parse pass may not take more definitions than the scan pass counted; one more gives the
  // Def_File_Error_Space code.
  if (lines_parsed_ >= lines_counted_) {
    line = Def_File_Error_Space;
    item = 0;
    return false;
  }
  ++lines_parsed_;
  def.file = file_number_;
  def.line = line;
  Find_Groups(def);
  return Parse_Definition(def, item);
}

// item is set before each check, so a failure names the failing 1-based item, where items[k] holds
// item k + 1. The row is appended first and filled field by field.
bool TDecode_File::Parse_Definition(const T_Definition& def, int& item) {
  const QString* items = def.items;
  table_.T_Pole_Param.emplace_back();
  const int row = table_.Count() - 1;
  T_Def_Param& p = table_.T_Pole_Param[row];
  int v = 0;

  item = 1;
  if (items[0].isEmpty()) return false;
  p.Name = items[0];

  item = 2;
  if (def.basic < 0) return false;
  p.Basic_Group = static_cast<uint8_t>(def.basic);

  item = 3;
  if (!Int_Item(items[2], 0, 1, v)) return false;
  p.Combine = static_cast<uint8_t>(v);

  // i = 0 and 1 set axis 0's group and item, and i = 2 and 3 set axis 1's group and item.
  for (int i = 0; i < 4; ++i) {  // items 4 to 7: group and item on each axis
    item = 4 + i;
    if (!Int_Item(items[3 + i], 0, 255, v)) return false;
    T_Param_Axis& axis = p.Axis_Param[i / 2];
    (i % 2 == 0 ? axis.Adr_Group : axis.Adr_Item) = static_cast<uint8_t>(v);
  }

  item = 8;
  if (!Int_Item(items[7], 0, 1, v)) return false;
  p.RW_Type = static_cast<uint8_t>(v);
  p.Device_RO_Type = false;

  item = 9;
  if (!Int_Item(items[8], 0, 1, v)) return false;
  p.Monitoring_Type = static_cast<uint8_t>(v);

  item = 10;
  if (!Int_Item(items[9], 0, Max_Defined_Unit_Type, v)) return false;
  p.Unit_Type = static_cast<uint8_t>(v);

  item = 11;
  p.Unit_ = items[10];

  item = 12;
  // The unit type decides how item 12 is read. A temperature definition records its file in
  // conversion_file_ in the same order as the conversions it adds, so an unresolved sensor can
  // later be traced back to its file.
  if (p.Unit_Type == Unit_Type_Code::Enum) {
    Add_ComboBox_List(table_, row);
    if (!Parse_ComboBox_Definition(table_, row, items[11])) return false;
  } else if (p.Unit_Type == Unit_Type_Code::Temperature) {
    table_.Add_Temperature_Conversion(row);
    conversion_file_.push_back(def.file);
    if (!table_.Parse_Temperature_Conversion(row, items[11], def.line, 12)) return false;
  } else {
    p.Description = items[11];
  }

  item = 13;
  p.Num_User_Group = 0;
  // Accepts up to Max_User_Groups names, and an unknown name (negative index) fails item 13.
  for (const int group : def.users) {
    if (group < 0 || p.Num_User_Group >= Max_User_Groups) return false;
    p.User_Group[p.Num_User_Group++] = static_cast<uint8_t>(group);
  }

  p.Default = 0;
  p.Range_Min = Initial_Range_Min;
  p.Range_Max = Initial_Range_Max;

  // A combined parameter adds 1 to Param_Count and a per-axis one adds 2, but the RW or RO counts
  // grow by 1 either way. Example: one combined RW and one per-axis RO parameter give Param_Count
  // 3, Common_RW 1 and Axis_RO 1.
  if (p.Combine != 0) {
    counters_.Param_Count += 1;
    counters_.Common_Monitor += p.Monitoring_Type;
    (p.RW_Type != 0 ? counters_.Common_RW : counters_.Common_RO) += 1;
  } else {
    counters_.Param_Count += 2;
    counters_.Axis_Monitor += p.Monitoring_Type;
    (p.RW_Type != 0 ? counters_.Axis_RW : counters_.Axis_RO) += 1;
  }

  // Must stay the last step, because appending a row can move the rows that p refers to.
  if (Is_64Bit_Type(p.Unit_Type)) table_.Append_Second_Row(row);  // p is invalid from here on
  return true;
}

// Labels are written in black and the numbers in bold, each number followed by its maximum.
void TDecode_File::Log_Group_Counts() const {
  Black(QStringLiteral("   - ") + Lang_Text(1, 9) + QLatin1Char(' '));
  Bold(Number(table_.Basic_Group_Count()));
  Black(QStringLiteral(" (Max.: ") + Number(Max_Basic_Groups) + QStringLiteral(")") + QStringLiteral(",   ") +
        Lang_Text(1, 10) + QLatin1Char(' '));
  Bold(Number(table_.User_Group_Count()));
  Black(QStringLiteral(" (Max.: ") + Number(Max_User_Groups) + QStringLiteral(")\n"));
}

void TDecode_File::Log_Summary() const {
  const T_Def_File_Counters& c = counters_;
  // Writes "[label count   (monitor, rw, ro" and then end, switching styles per piece.
  auto bracket = [](const QString& label, int count, int monitor, int rw, int ro, const QString& end) {
    Black(QStringLiteral("   [") + label + QLatin1Char(' '));
    Bold(Number(count));
    Black(QStringLiteral("   (") + Lang_Text(1, 15) + QLatin1Char(' '));
    Bold(Number(monitor));
    Black(QStringLiteral(",   ") + Lang_Text(1, 16) + QLatin1Char(' '));
    Bold(Number(rw));
    Black(QStringLiteral(",   ") + Lang_Text(1, 17) + QLatin1Char(' '));
    Bold(Number(ro));
    Black(end);
  };
  Black(QStringLiteral("   - ") + Lang_Text(1, 11) + QLatin1Char(' '));
  Bold(Number(c.Param_Count));
  bracket(Lang_Text(1, 12), c.Common_RW + c.Common_RO, c.Common_Monitor, c.Common_RW, c.Common_RO,
          QStringLiteral(")],"));
  // The per-axis figures are printed twice, under texts 13 and 14, with the same counts.
  const int axis_count = c.Axis_RW + c.Axis_RO;
  bracket(Lang_Text(1, 13), axis_count, c.Axis_Monitor, c.Axis_RW, c.Axis_RO, QStringLiteral(")],"));
  bracket(Lang_Text(1, 14), axis_count, c.Axis_Monitor, c.Axis_RW, c.Axis_RO, QStringLiteral(")]\n"));
}

// Clears the counters, the group indexes, the conversion files and the table, so a new read starts
// from nothing.
void TDecode_File::Reset() {
  counters_ = T_Def_File_Counters();
  lines_counted_ = 0;
  lines_parsed_ = 0;
  file_number_ = 1;
  conversion_file_.clear();
  basic_index_.clear();
  user_index_.clear();
  table_.Free_Param_Definitions();
}

// line starts at -1 and item at 0; Reset empties the table and the group indexes before pass 1
// registers any names.
bool TDecode_File::Read_Param_Definition_Lines(const std::vector<QStringList>& files, int& line, int& item,
                                               int& file_number) {
  line = -1;
  item = 0;
  file_number = 1;
  Reset();

  // Pass 1: every line split once, the group names and the number of
  // definitions.
  std::vector<T_Definition> definitions;
  // Reserves one definition per line, which is an upper bound because blank lines are skipped.
  size_t line_total = 0;
  for (const QStringList& f : files) line_total += static_cast<size_t>(f.size());
  definitions.reserve(line_total);
  for (size_t f = 0; f < files.size(); ++f) {
    file_number = static_cast<int>(f) + 1;
    line = 0;
    for (const QString& text : files[f]) {
      ++line;
      T_Definition def;
      if (!Split_Definition(text, def)) continue;
      def.file = file_number;
      def.line = line;
      // On a scan failure, file_number and line still point at the failing definition, and item is
      // 2.
      if (!Scan_Definition(def, item)) return false;
      definitions.push_back(std::move(def));
    }
  }

  Log_Group_Counts();
  // The counts are logged before the limits are checked, so the log shows them even when a limit
  // fails.
  if (table_.Basic_Group_Count() > Max_Basic_Groups) {
    line = Def_File_Error_Basic_Groups;
    item = 0;
    return false;
  }
  if (table_.User_Group_Count() > Max_User_Groups) {
    line = Def_File_Error_User_Groups;
    item = 0;
    return false;
  }

  // Pass 2: the rows (a two-register value takes a second row).
  table_.T_Pole_Param.reserve(definitions.size() * 2);
  // Uses the group indices that Scan_Definition stored, so no lookup is needed here.
  for (const T_Definition& def : definitions) {
    file_number = def.file;
    line = def.line;
    ++lines_parsed_;
    if (!Parse_Definition(def, item)) return false;
  }

  // The sort is stable, so rows within one basic group keep their file order.
  Sort_Param_Definitions(table_.T_Pole_Param);

  // Resolve_Sensor_Type_Params fills line and item; the loop finds the first conversion on an axis
  // whose sensor group is not the fixed one and whose sensor index is unresolved, and reports the
  // file recorded for it.
  if (!table_.Resolve_Sensor_Type_Params(line, item)) {
    // The line is that of the type-14 definition: report its file.
    const auto& conversions = table_.T_Pole_Konverzi_Teplot;
    for (size_t c = 0; c < conversions.size() && c < conversion_file_.size(); ++c)
      for (int axis = 0; axis < 2; ++axis)
        if (conversions[c].Adr_Group_Sensor_Type[axis] != Fixed_Sensor_Group &&
            conversions[c].Index_Senzoru_v_Poli_Param[axis] < 0) {
          file_number = conversion_file_[c];
          return false;
        }
    return false;
  }

  Log_Summary();
  line = 0;
  item = 0;
  return true;
}

bool TDecode_File::Read_Param_Definition_Files(const QString& file_1, const QString& file_2, int& line, int& item,
                                               int& file_number) {
  // The outputs start as an open error for file 1. The second file is optional and is skipped when
  // its name is empty.
  line = Def_File_Error_Open;
  item = 0;
  file_number = 1;
  open_error_.clear();
  std::vector<QStringList> files;
  const QString names[2] = {file_1, file_2};
  for (int f = 0; f < 2; ++f) {
    if (f == 1 && file_2.isEmpty()) break;
    file_number = f + 1;
    TMemTextFile text;
    const int loaded = text.LoadFromFile(names[f], Def_File_Max_Bytes);
    if (loaded != TMemTextFile::Load_OK) {
      // Only a read failure records a reason; other results that are not Load_OK leave open_error_
      // empty.
      if (loaded == TMemTextFile::Load_Read_Failed) open_error_ = text.LastError();
      table_.Free_Param_Definitions();
      line = Def_File_Error_Open;
      return false;
    }
    // Every file is loaded before parsing starts, so a load failure leaves nothing half parsed.
    files.push_back(text.Lines());
  }
  return Read_Param_Definition_Lines(files, line, item, file_number);
}

// Sorts an index permutation stably by Basic_Group and moves rows only if the order changed.
// Example: groups [1, 0, 1] give the order [1, 0, 2].
void Sort_Param_Definitions(std::vector<T_Def_Param>& rows) {
  std::vector<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&rows](int a, int b) { return rows[a].Basic_Group < rows[b].Basic_Group; });
  bool in_order = true;
  for (size_t i = 0; i < order.size() && in_order; ++i) in_order = order[i] == static_cast<int>(i);
  if (in_order) return;
  std::vector<T_Def_Param> sorted;
  sorted.reserve(rows.size());
  for (const int r : order) sorted.push_back(std::move(rows[r]));
  rows.swap(sorted);
}

// A negative line picks group 1 text 2 - line, so -3 gives item 5. Otherwise the text shows the
// line and item numbers, and any detail follows after a blank line.
QString Def_File_Error_Text(int line, int item, const QString& detail) {
  QString text = Lang_Text(1, 2) + QStringLiteral("\n\n");
  if (line < 0)
    text += QStringLiteral("   - ") + Lang_Text(1, 2 - line);
  else
    text += Lang_Text(0, 12) + QLatin1Char(' ') + Number(line) + QLatin1Char('\n') + Lang_Text(0, 13) +
            QLatin1Char(' ') + Number(item);
  if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
  return text;
}

// Logs the file names, decodes them, and writes the closing banner whatever the outcome. A
// bad_alloc frees the table and is reported as an open error with the out-of-memory text; any
// failure ends in an error dialog.
bool Load_Param_Definitions(T_Param_Table& table, const QString& file_1, const QString& file_2) {
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Black(Lang_Text(1, 0) + QStringLiteral(" >>>>> \n"));
  for (const QString& name : {file_1, file_2}) {
    if (name.isEmpty()) continue;
    Black(QStringLiteral("   - ") + Lang_Text(0, 10) + QStringLiteral("  "));
    Add_Message_Text(name + QLatin1Char('\n'), Log_Colour::Blue);
  }

  TDecode_File decoder(table);
  int line = 0;
  int item = 0;
  int file_number = 1;
  QString why;
  bool ok = false;
  try {
    ok = decoder.Read_Param_Definition_Files(file_1, file_2, line, item, file_number);
    why = decoder.Open_Error();
  } catch (const std::bad_alloc&) {
    table.Free_Param_Definitions();
    line = Def_File_Error_Open;
    why = Out_Of_Memory_Text();
  }

  Black(QStringLiteral(">>>>> "));
  Add_Message_Text_Style(Lang_Text(1, 1), Log_Colour::Green, TFont_Style::Bold);
  Black(QStringLiteral(" <<<<<\n"));

  // A file that is there but cannot be read: which one, and why.
  QString detail;
  // The file name and reason are added only for an open error that has a reason, and file_number
  // picks which file is named.
  if (!ok && line == Def_File_Error_Open && !why.isEmpty())
    detail = Lang_Text(0, 10) + QLatin1Char(' ') + (file_number == 2 ? file_2 : file_1) + QLatin1Char('\n') + why;
  if (!ok) Show_Message_Dialog(Def_File_Error_Text(line, item, detail), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  return ok;
}

// Loads into the table that Param_Table() returns.
bool Load_Param_Definitions(const QString& file_1, const QString& file_2) {
  return Load_Param_Definitions(Param_Table(), file_1, file_2);
}
