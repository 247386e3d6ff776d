/*
 * Writes and reads the text lines of parameter-value files. For writing, Build_Param_File_Lines
 * walks every table row once per chosen group and keeps the rows whose common flag fits the group
 * and whose axis is enabled. Each kept row becomes Param_File_Prefix plus Param_File_Line, which
 * uses the key helpers and Typed_Text. For reading, Load_Param_File_Lines gets the text and
 * Read_Param_File_Lines fills a row vector sized by the caller. Parse_Param_File_Line splits each
 * data line at "//" and "=", and Parse_Key checks the addresses.
 */
#include "Param_File.h"

#include <QDateTime>
#include <QLocale>

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "MemTextFile.h"
#include "Prevodni_Funkce.h"
#include "Textove_Funkce.h"

namespace {

const QString Comment_Mark = QStringLiteral("//");

// Zero-pads to at least three digits: 19 gives "019".
QString Three_Digits(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }

// The axis is not padded: group 19, item 6, axis 0 gives "019_006_0".
QString Key_Of(uint8_t group, uint8_t item, int axis) {
  return Three_Digits(group) + QLatin1Char('_') + Three_Digits(item) + QLatin1Char('_') + QString::number(axis);
}

// The typed text of a row's value: two-register types with the next row as
// their high half; a sensor resistance (type 14) as ohms.
QString Typed_Text(const T_Param_Table& table, int row, int axis) {
  const T_Def_Param& p = table.T_Pole_Param[row];
  // high stays 0 unless the type is a 64-bit one and a next row exists; only then does Value_Pair
  // fill both halves.
  int32_t low = table.Value(row, axis), high = 0;
  if (Is_64Bit_Type(p.Unit_Type) && table.Valid_Row(row + 1)) table.Value_Pair(row, axis, low, high);
  // A temperature-type row prints its raw low register as a plain Int32 number, not with its own
  // type.
  if (p.Unit_Type == Unit_Type_Code::Temperature) return Value_To_Str_Grouped(low, 0, Unit_Type_Code::Int32);
  return Value_To_Str_Grouped(low, high, p.Unit_Type);
}

// A key text "group_item_axis" split at its first two "_", each part a
// decimal number within range.
bool Parse_Key(const QString& key, uint8_t& group, uint8_t& item, uint8_t& axis) {
  const int first = key.indexOf(QLatin1Char('_'));
  if (first < 0) return false;
  const int second = key.indexOf(QLatin1Char('_'), first + 1);
  if (second < 0) return false;
  int32_t g = 0, i = 0, a = 0;
  if (!Dec_Str_To_Int(key.left(first), g) || !Dec_Str_To_Int(key.mid(first + 1, second - first - 1), i) ||
      !Dec_Str_To_Int(key.mid(second + 1), a))
    return false;
  // Group and item must fit a uint8_t and the axis must be 0 or 1, so "019_256_0" and "019_006_2"
  // both fail.
  if (g < 0 || g > 255 || i < 0 || i > 255 || a < 0 || a > 1) return false;
  group = static_cast<uint8_t>(g);
  item = static_cast<uint8_t>(i);
  axis = static_cast<uint8_t>(a);
  return true;
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------

QString Param_File_Key(const T_Param_Table& table, int row, int axis) {
  if (!table.Valid_Row(row) || axis < 0 || axis > 1) return QString();
  const T_Param_Axis& a = table.T_Pole_Param[row].Axis_Param[axis];
  return Key_Of(a.Adr_Group, a.Adr_Item, axis);
}

QString Param_File_Pair_Key(const T_Param_Table& table, int row, int axis) {
  if (!table.Valid_Row(row)) return QString();
  // A common row points at its own axis 0 key on both axes; an axis-specific row on axis 0 points
  // at its axis 1 key, and the reverse.
  const bool to_first = table.T_Pole_Param[row].Combine != 0 || axis == 1;
  return Param_File_Key(table, row, to_first ? 0 : 1);
}

QString Param_File_Prefix(const T_Param_Table& table, int row) {
  if (!table.Valid_Row(row)) return QStringLiteral("// ");
  const T_Def_Param& p = table.T_Pole_Param[row];
  // Only RW_Type 1 without Device_RO_Type gets blanks; an invalid row is treated as read-only.
  return p.RW_Type == 1 && !p.Device_RO_Type ? QStringLiteral("   ") : QStringLiteral("// ");
}

QString Param_File_Line(const T_Param_Table& table, int row, int axis) {
  if (!table.Valid_Row(row) || axis < 0 || axis > 1) return QString();
  const T_Def_Param& p = table.T_Pole_Param[row];
  const int32_t value = table.Value(row, axis);
  QString line = Param_File_Key(table, row, axis);
  line += QLatin1Char('=');
  line += Pad_Right(QString::number(value), 16);
  line += QStringLiteral("//  ");
  const bool second_row = Is_Second_Row_Type(p.Unit_Type);
  // Second-row types leave the unit column as 16 blanks so that the later columns still line up.
  line += second_row ? QString(16, QLatin1Char(' ')) : Pad_Right(QLatin1Char('[') + p.Unit_ + QLatin1Char(']'), 16);
  line += Pad_Right(QLatin1Char('<') + Param_File_Pair_Key(table, row, axis) + QLatin1Char('>'), 14);
  const QString hex = QLatin1Char('{') + Value_To_Str_Grouped(value, 0, Unit_Type_Code::Hex32) + QStringLiteral("} ");
  // A second row ends after its hexadecimal field: no typed text, group or name.
  if (second_row) return line + hex;
  line += Pad_Right(hex, 14);
  line += Pad_Right(QLatin1Char('{') + Typed_Text(table, row, axis) + QLatin1Char('}'), 20);
  // value() gives an empty text when Basic_Group has no entry.
  line += table.T_Pole_Basic_Skupin_Param.value(p.Basic_Group);
  line += QStringLiteral(" -> ");
  line += p.Name;
  return line;
}

QString Param_File_Date_Time() {
  const QDateTime now = QDateTime::currentDateTime();
  // The date follows the system's short format, but the time is always 24-hour HH:mm:ss.
  return QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         now.time().toString(QStringLiteral("HH:mm:ss"));
}

QStringList Build_Param_File_Lines(const T_Param_Table& table, const T_Param_File_Groups& groups,
                                   const QString& date_time, T_Param_File_Counts& counts,
                                   const std::function<void()>& step) {
  // Reset so that the counts describe only this call's lines.
  counts = T_Param_File_Counts();
  QStringList lines;
  lines << QStringLiteral("// {Info}") << QStringLiteral("// Date_Time=") + date_time << QString();
  struct TGroup {
    bool chosen;
    const char* header;
    bool common;
    int axis;
    int32_t* count;
  } all[] = {{groups.Common, "// {Common_Parameters}", true, 0, &counts.Common},
             {groups.Axis_1, "// {Parameters_Axis_1}", false, 0, &counts.Axis_1},
             {groups.Axis_2, "// {Parameters_Axis_2}", false, 1, &counts.Axis_2}};
  for (const TGroup& g : all) {
    if (!g.chosen) continue;
    lines << QString::fromLatin1(g.header) << QString();
    for (int row = 0; row < table.Count(); ++row) {
      const T_Def_Param& p = table.T_Pole_Param[row];
      // A row belongs to the common group exactly when Combine != 0, so a common row never appears
      // in an axis group, and the reverse.
      if ((p.Combine != 0) == g.common && p.Axis_Param[g.axis].Enable) {
        const QString prefix = Param_File_Prefix(table, row);
        lines << prefix + Param_File_Line(table, row, g.axis);
        // Only writable lines (blank prefix) are counted.
        if (prefix.startsWith(QLatin1Char(' '))) ++*g.count;
      }
      // step runs at rows 0, 10, 20, ... whether or not the row was written.
      if (row % 10 == 0 && step) step();
    }
    lines << QString();
  }
  return lines;
}

// ---- Reading ------------------------------------------------------------------------

bool Load_Param_File_Lines(const QString& file_name, QStringList& lines) {
  TMemTextFile file;
  // Any load result other than Load_OK fails.
  if (file.LoadFromFile(file_name, Max_Param_File_Bytes) != TMemTextFile::Load_OK) return false;
  for (const QString& l : file.Lines())
    if (l.contains(QChar(0))) return false;
  lines = file.Lines();
  return true;
}

bool Is_Param_File_Data_Line(const QString& line) {
  const int mark = line.indexOf(Comment_Mark);
  // A blank line or a line that is only a comment is not data, so read-only parameters written
  // with a "// " prefix are never read back.
  return !Trim_Blanks(mark < 0 ? line : line.left(mark)).isEmpty();
}

int Count_Param_File_Data_Lines(const QStringList& lines) {
  int n = 0;
  for (const QString& l : lines)
    if (Is_Param_File_Data_Line(l)) ++n;
  return n;
}

void Parse_Param_File_Line(const QString& line, T_Def_Load_Param& row) {
  const int mark = line.indexOf(Comment_Mark);
  const QString data = Trim_Blanks(mark < 0 ? line : line.left(mark));
  // The comment is the untrimmed text after the first "//".
  const QString comment = mark < 0 ? QString() : line.mid(mark + Comment_Mark.size());
  const int eq = data.indexOf(QLatin1Char('='));
  row.Oznaceni = Trim_Blanks(eq < 0 ? data : data.left(eq));
  // Set to OK first; the error returns below leave the fields after the failing step as the caller
  // left them.
  row.Kod_Chyby = Param_File_OK;
  if (!Parse_Key(row.Oznaceni, row.Adr_Group, row.Adr_Item, row.Axis)) {
    row.Kod_Chyby = Param_File_Bad_Key;
    return;
  }
  // A key without "=" yields an empty value text.
  row.Hodnota_Str = eq < 0 ? QString() : Trim_Blanks(data.mid(eq + 1));
  if (!Try_Hex_Str_To_Int(row.Hodnota_Str, row.Hodnota)) {
    // Zeroed so that a row with a bad value carries no partial number.
    row.Hodnota = 0;
    row.Kod_Chyby = Param_File_Bad_Value;
    return;
  }
  // Description: after the last "}", or the whole comment.
  const int brace = comment.lastIndexOf(QLatin1Char('}'));
  row.Popis = Trim_Blanks(brace < 0 ? comment : comment.mid(brace + 1));
  // Pair key: between "<" and ">" before the first "{".
  const int open = comment.indexOf(QLatin1Char('{'));
  // In a written line the pair key stands before the first "{": for "  [V]  <019_006_1>  {…}" this
  // part is "  [V]  <019_006_1>  ".
  const QString before = open < 0 ? QString() : comment.left(open);
  const int lt = before.indexOf(QLatin1Char('<'));
  const int gt = lt < 0 ? -1 : before.indexOf(QLatin1Char('>'), lt + 1);
  row.Adr_Zameny_OK = false;
  // gt is -1 when "<" or ">" is missing, so the test fails in both cases.
  if (gt > lt)
    row.Adr_Zameny_OK = Parse_Key(Trim_Blanks(before.mid(lt + 1, gt - lt - 1)), row.Adr_Group_Zamena,
                                  row.Adr_Item_Zamena, row.Axis_Zamena);
  // An invalid pair key leaves the other-axis address at 0.
  if (!row.Adr_Zameny_OK) row.Adr_Group_Zamena = row.Adr_Item_Zamena = row.Axis_Zamena = 0;
}

void Read_Param_File_Lines(const QStringList& lines, T_Pole_Load_Param& rows,
                           const std::function<void(int, const QString&)>& bad_line,
                           const std::function<void()>& step) {
  int counter = 0;
  for (const QString& raw : lines) {
    const QString line = Trim_Blanks(raw);
    // Same data-line test as Count_Param_File_Data_Lines, so a vector sized by that count fits
    // exactly.
    if (line.isEmpty() || !Is_Param_File_Data_Line(line)) continue;
    // Data lines beyond the vector's size are not read.
    if (counter >= static_cast<int>(rows.size())) break;
    T_Def_Load_Param& row = rows[static_cast<size_t>(counter)];
    // Each row is reset, so nothing from an earlier load remains in it.
    row = T_Def_Load_Param();
    ++counter;
    if (counter % 10 == 0 && step) step();
    // counter was already incremented, so numbering starts at 1.
    row.Radek_Souboru = counter;
    Parse_Param_File_Line(line, row);
    // bad_line gets the 0-based row index, which is counter - 1.
    if (row.Kod_Chyby != Param_File_OK && bad_line) bad_line(counter - 1, line);
  }
  // Shrinks the vector to the rows actually read.
  rows.resize(static_cast<size_t>(counter));
}

QString Param_File_Code_Text(int32_t code) {
  // Codes 3 to 7 map to texts 27 to 31 of section 2; 0 and the drive statuses of 100 and above
  // give an empty text.
  if (code >= Param_File_Bad_Key && code <= Param_File_Unknown_Address) return Lang_Text(2, 24 + code);
  return QString();
}
