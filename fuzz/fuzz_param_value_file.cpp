// Feeds arbitrary bytes to the parameter-value file reader as one file, then
// the rows it read to the loading's logic on a small parameter table.
//
// Invariants of the reader:
// - A file without a NUL byte and without a UTF-16 mark is always read; its
//   lines are the lines of the bytes.
// - One row per data line (trimmed text before "//" not empty), numbered 1, 2,
//   ... in file order; every other line yields none.
// - Every row has code 0, 3 or 4, and each row with 3 or 4 is reported once,
//   with its own index and its trimmed line, in file order.
// - A row with code 0 has a key of three decimal parts within 0..255, 0..255
//   and 0..1 that match its address, a value that is the decimal (or
//   hexadecimal) number of its trimmed value text, a trimmed description,
//   and a pair key only when it lies within range; rows start unmatched and
//   unmarked.
// Invariants of the loading, with every choice of groups and the swap the
// input's first byte picks:
// - Matching leaves codes 0 and 7 (3 and 4 untouched) and indexes inside the
//   table; after the checks only 0, 3, 4, 5, 6 and 7 remain.
// - The write list holds exactly the marked matched rows, each targeted at a
//   row of the table on axis 0 or 1 at the row's own address; the raw list
//   holds exactly the marked unmatched rows, targeted at the load table.
// - The two halves of a two-register value are written together or not at all.
// - Statuses map to 100 + s (a raw row taken by the drive: 0), nothing else.
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Decode_File.h"
#include "Fuzz_Files.h"
#include "MemTextFile.h"
#include "Param_File.h"
#include "Param_File_Load.h"

namespace {

// One parameter of every value type, a common one, a 64-bit value at item 255.
const QStringList Table_Lines = {
    QStringLiteral("Int value  | Drive | 0 | 5 | 1   | 6 | 1   | 1 | 0 | 0  | rpm | Speed |"),
    QStringLiteral("Hex value  | Drive | 0 | 5 | 2   | 6 | 2   | 1 | 0 | 1  |     | Flags |"),
    QStringLiteral("Unsigned   | Drive | 0 | 5 | 6   | 6 | 6   | 1 | 0 | 5  | mA  | Current |"),
    QStringLiteral("Float      | Drive | 0 | 5 | 7   | 6 | 7   | 1 | 0 | 6  | V   | Voltage |"),
    QStringLiteral("Int64      | Drive | 0 | 5 | 8   | 6 | 8   | 1 | 0 | 7  | inc | Position |"),
    QStringLiteral("UInt64     | Drive | 0 | 5 | 14  | 6 | 14  | 1 | 0 | 10 | s   | Time |"),
    QStringLiteral("Double     | Drive | 0 | 5 | 16  | 6 | 16  | 1 | 0 | 11 | Nm  | Torque |"),
    QStringLiteral("Mode       | Drive | 0 | 5 | 18  | 6 | 18  | 1 | 0 | 12 |     | Mode\\0=Off\\1=On |"),
    QStringLiteral("MAC        | Drive | 0 | 5 | 20  | 6 | 20  | 0 | 0 | 13 |     | Address |"),
    QStringLiteral("Wrapped    | Drive | 0 | 7 | 255 | 8 | 255 | 1 | 0 | 8  |     | Wide |"),
    QStringLiteral("Bus        | Net   | 1 | 0 | 12  | 0 | 12  | 1 | 0 | 0  |     | Address |"),
};

T_Param_Table& Table() {
  static T_Param_Table* table = [] {
    auto* t = new T_Param_Table;
    TDecode_File reader(*t);
    int line = 0, item = 0, file = 0;
    if (!reader.Read_Param_Definition_Lines({Table_Lines}, line, item, file)) std::abort();
    return t;
  }();
  return *table;
}

// The drive's presence and limits for one input: the first axis always, the
// second by a bit; limits narrowed for some rows by bits.
void Connect(T_Param_Table& t, uint8_t bits) {
  t.Set_Offline_Limits();
  for (int r = 0; r < t.Count(); ++r) {
    for (int a = 0; a < 2; ++a) {
      T_Param_Axis& s = t.T_Pole_Param[r].Axis_Param[a];
      s.Enable = a == 0 || (bits & 1);
      s.Correct_Value = true;
      s.Value = 0;
    }
    if (bits & 2) {
      t.T_Pole_Param[r].Range_Min = -1000;
      t.T_Pole_Param[r].Range_Max = 1000;
    }
  }
}

// A decimal key part as the model reads it: an optional sign, then digits
// only; its number within 0..max.
bool Decimal_Part(QString s, int max, int& v) {
  bool negative = false;
  if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
    negative = s.startsWith(QLatin1Char('-'));
    s.remove(0, 1);
  }
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c.unicode() < '0' || c.unicode() > '9') return false;
  while (s.size() > 1 && s.startsWith(QLatin1Char('0'))) s.remove(0, 1);
  if (s.size() > 3) return false;
  const int n = s.toInt();
  if (n > max || (negative && n != 0)) return false;
  v = n;
  return true;
}

void Check_Read_Row(const T_Def_Load_Param& r) {
  FUZZ_CHECK(r.Index_Param == -1 && !r.Flag_Lze_Nacist && !r.Flag_Zamena_Osy);
  FUZZ_CHECK(Is_Blank_Trimmed(r.Oznaceni));
  if (r.Kod_Chyby != Param_File_OK) return;
  // The key: three parts, each a decimal number in range.
  const QStringList parts = r.Oznaceni.split(QLatin1Char('_'));
  FUZZ_CHECK(parts.size() == 3);
  int g = -1, i = -1, a = -1;
  FUZZ_CHECK(Decimal_Part(parts[0], 255, g) && Decimal_Part(parts[1], 255, i) && Decimal_Part(parts[2], 1, a));
  FUZZ_CHECK(g == r.Adr_Group && i == r.Adr_Item && a == r.Axis);
  // The value: its text's number (decimal texts checked exactly).
  FUZZ_CHECK(Is_Blank_Trimmed(r.Hodnota_Str) && !r.Hodnota_Str.isEmpty());
  bool ok = false;
  const qlonglong n = r.Hodnota_Str.toLongLong(&ok, 10);
  if (ok) FUZZ_CHECK(n == r.Hodnota);
  FUZZ_CHECK(Is_Blank_Trimmed(r.Popis));
  FUZZ_CHECK(r.Adr_Zameny_OK || (r.Adr_Group_Zamena == 0 && r.Adr_Item_Zamena == 0 && r.Axis_Zamena == 0));
  FUZZ_CHECK(r.Axis_Zamena <= 1);
}

void Check_Loading(T_Pole_Load_Param rows, uint8_t bits) {
  T_Param_Table& t = Table();
  Connect(t, bits);
  T_Pole_Load_Param before = rows;
  Match_Load_Rows(t, rows);
  for (size_t k = 0; k < rows.size(); ++k) {
    const T_Def_Load_Param& r = rows[k];
    if (before[k].Kod_Chyby != Param_File_OK) {
      FUZZ_CHECK(r.Kod_Chyby == before[k].Kod_Chyby && r.Index_Param == -1);
      continue;
    }
    FUZZ_CHECK(r.Kod_Chyby == Param_File_OK || r.Kod_Chyby == Param_File_Unknown_Address);
    FUZZ_CHECK((r.Index_Param >= 0) == (r.Kod_Chyby == Param_File_OK));
    FUZZ_CHECK(r.Index_Param < t.Count());
  }
  const T_Param_File_Choice choice{bool(bits & 4), bool(bits & 8), bool(bits & 16), bool(bits & 32)};
  if (choice.Swap) Swap_Load_Rows(t, rows);
  Select_And_Check_Load_Rows(t, rows, choice, [&](int param, int axis, int k) {
    FUZZ_CHECK(k >= 0 && size_t(k) < rows.size());
    FUZZ_CHECK(param >= -1 && param < t.Count() && (axis == 0 || axis == 1));
  });
  for (const T_Def_Load_Param& r : rows) FUZZ_CHECK(r.Kod_Chyby >= 0 && r.Kod_Chyby <= 7 && r.Kod_Chyby != 1 && r.Kod_Chyby != 2);

  T_Load_Request writes = Build_Write_List(t, rows);
  T_Load_Request raw = Build_Raw_List(rows);
  FUZZ_CHECK(writes.Items.size() == writes.Rows.size() && raw.Items.size() == raw.Rows.size());
  QSet<int> written, raw_rows;
  QSet<uint32_t> addresses;  // axis, group, item of every write
  for (size_t j = 0; j < writes.Items.size(); ++j) {
    const T_RW_Item& it = writes.Items[j];
    const int k = writes.Rows[j];
    FUZZ_CHECK(k >= 0 && size_t(k) < rows.size());
    const T_Def_Load_Param& r = rows[size_t(k)];
    FUZZ_CHECK(r.Flag_Lze_Nacist && r.Kod_Chyby == Param_File_OK);
    FUZZ_CHECK(it.Command == 2 && it.Par_Array_Index == r.Index_Param && it.Par_Array_Axis == r.Axis);
    FUZZ_CHECK(it.Par_Array_Index >= 0 && it.Par_Array_Index < t.Count() && it.Par_Array_Axis <= 1);
    FUZZ_CHECK(it.Group == r.Adr_Group && it.Item == r.Adr_Item && it.Value == r.Hodnota);
    written.insert(k);
    addresses.insert(uint32_t(r.Axis) << 16 | uint32_t(it.Group) << 8 | it.Item);
  }
  for (size_t j = 0; j < raw.Items.size(); ++j) {
    const int k = raw.Rows[j];
    FUZZ_CHECK(k >= 0 && size_t(k) < rows.size());
    FUZZ_CHECK(rows[size_t(k)].Flag_Lze_Nacist && rows[size_t(k)].Kod_Chyby == Param_File_Unknown_Address);
    FUZZ_CHECK(raw.Items[j].Par_Array_Axis == Load_Table_Axis);
    raw_rows.insert(k);
  }
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].Flag_Lze_Nacist)
      FUZZ_CHECK(written.contains(int(k)) || raw_rows.contains(int(k)));
  // Both halves or neither.
  for (size_t j = 0; j < writes.Items.size(); ++j) {
    const T_RW_Item& it = writes.Items[j];
    const int type = t.T_Pole_Param[size_t(it.Par_Array_Index)].Unit_Type;
    const uint32_t axis = uint32_t(it.Par_Array_Axis) << 16;
    if (Is_64Bit_Type(type))
      FUZZ_CHECK(addresses.contains(axis | uint32_t(it.Group) << 8 | uint8_t(it.Item + 1)));
    if (Is_Second_Row_Type(type))
      FUZZ_CHECK(addresses.contains(axis | uint32_t(it.Group) << 8 | uint8_t(it.Item - 1)));
  }
  // The drive's answers.
  uint8_t s = bits;
  for (T_RW_Item& it : writes.Items) it.Status = s = uint8_t(s * 37 + 11) % 5;
  for (T_RW_Item& it : raw.Items) it.Status = s = uint8_t(s * 37 + 11) % 5;
  Apply_Write_Statuses(rows, writes);
  Apply_Raw_Statuses(rows, raw);
  for (size_t j = 0; j < writes.Items.size(); ++j) {
    const int code = rows[size_t(writes.Rows[j])].Kod_Chyby;
    FUZZ_CHECK(code == (writes.Items[j].Status ? 100 + writes.Items[j].Status : 0));
  }
  for (size_t j = 0; j < raw.Items.size(); ++j) {
    const int code = rows[size_t(raw.Rows[j])].Kod_Chyby;
    FUZZ_CHECK(code == (raw.Items[j].Status ? 100 + raw.Items[j].Status : 0));
  }
  for (const T_Load_Error_Row& e : Load_Error_Rows(rows)) FUZZ_CHECK(e.Kod_Chyby != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString name = Fuzz_Path(QStringLiteral("fuzz.KRvP"));
  Write_Fuzz_File(name, bytes);
  QStringList lines;
  const bool read = Load_Param_File_Lines(name, lines);
  const bool utf16 = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
  if (!utf16 && !std::memchr(data, 0, size)) FUZZ_CHECK(read);
  if (!read) return 0;
  Check_Lines_Of(bytes, lines);
  for (const QString& l : lines) FUZZ_CHECK(!l.contains(QChar(0)));

  const int count = Count_Param_File_Data_Lines(lines);
  T_Pole_Load_Param rows(size_t(count) + 2);  // room left over is dropped
  std::vector<int> bad;
  int steps = 0;
  Read_Param_File_Lines(
      lines, rows,
      [&](int k, const QString& line) {
        FUZZ_CHECK(k >= 0 && k < count);
        FUZZ_CHECK(bad.empty() || bad.back() < k);
        FUZZ_CHECK(Is_Blank_Trimmed(line) && Is_Param_File_Data_Line(line));
        bad.push_back(k);
      },
      [&] { ++steps; });
  FUZZ_CHECK(rows.size() == size_t(count));
  FUZZ_CHECK(steps == count / 10);
  // The data lines in order, each the source of its row.
  int k = 0;
  size_t next_bad = 0;
  for (const QString& l : lines) {
    if (!Is_Param_File_Data_Line(l)) continue;
    const T_Def_Load_Param& r = rows[size_t(k)];
    FUZZ_CHECK(r.Radek_Souboru == k + 1);
    FUZZ_CHECK(r.Kod_Chyby == 0 || r.Kod_Chyby == 3 || r.Kod_Chyby == 4);
    const bool reported = next_bad < bad.size() && bad[next_bad] == k;
    FUZZ_CHECK(reported == (r.Kod_Chyby != 0));
    if (reported) ++next_bad;
    Check_Read_Row(r);
    ++k;
  }
  FUZZ_CHECK(k == count && next_bad == bad.size());
  Check_Loading(rows, size > 0 ? data[0] : 0);
  return 0;
}
