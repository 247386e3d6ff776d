// Feeds arbitrary bytes to the parameter-definition reader as one file or, when
// the input holds a form feed (0x0C), as two files: the bytes before the first
// form feed and those after it.
//
// A model that knows only the line rules (trim, comments, "|" items, the group
// items) checks the reader:
// - The first pass: an empty basic group fails on that line with item 2; more
//   than 32 basic groups give -2, then more than 32 user groups -3.
// - Any other error names a definition line of its file (1-based, within the
//   file) and an item that can fail (not 2, not 11), never a line before the
//   first definition without a name; only -2 and -3 are codes.
// - On success: one first row per definition, sorted by basic group and in
//   file order within a group, with the name, group, unit and user groups of
//   its line; the group tables in order of first appearance; each two-register
//   row followed by its second row and no other second row; value lists and
//   temperature conversions each used by exactly one row, every sensor
//   reference resolved to the first row in table order with that register;
//   the counters match the rows; limits as defined.
// - Reading the same lines again with the same reader gives the same result.
#include <QHash>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Decode_File.h"
#include "Fuzz_Files.h"
#include "MemTextFile.h"

namespace {

constexpr int Items = 13;

// A definition line as the model reads it.
struct TDef_Line {
  int file = 0;  // 1 or 2
  int line = 0;  // 1-based within the file
  QString items[Items];
  int basic = -1;  // index of its basic group
};

QString Blank_Trim(const QString& t) {
  int b = 0, e = t.size();
  while (b < e && t.at(b).unicode() <= 0x20) ++b;
  while (e > b && t.at(e - 1).unicode() <= 0x20) --e;
  return t.mid(b, e - b);
}

// The user group names of item 13, up to the first empty one.
QStringList User_Names(const QString& item13) {
  QStringList names;
  for (const QString& n : item13.split(QLatin1Char('\\'))) {
    if (n.isEmpty()) break;
    names.append(n);
  }
  return names;
}

enum class TPass1 { OK, Empty_Group, Basic_Limit, User_Limit };

struct TModel {
  std::vector<TDef_Line> defs;  // every definition line of both files, in order
  TPass1 pass1 = TPass1::OK;
  int error_file = 0, error_line = 0;  // of Empty_Group
  QStringList basic, user;             // group names in order of first appearance
};

TModel Model_Of(const std::vector<QStringList>& files) {
  TModel m;
  for (size_t f = 0; f < files.size(); ++f)
    for (int n = 0; n < files[f].size(); ++n) {
      QString def = Blank_Trim(files[f][n]);
      const int semicolon = def.indexOf(QLatin1Char(';'));
      if (semicolon >= 0) def.truncate(semicolon);
      const int slashes = def.indexOf(QLatin1String("//"));
      if (slashes >= 0) def.truncate(slashes);
      if (def.isEmpty()) continue;
      TDef_Line d;
      d.file = int(f) + 1;
      d.line = n + 1;
      const QStringList parts = def.split(QLatin1Char('|'));
      for (int i = 0; i < Items && i < parts.size(); ++i) d.items[i] = Blank_Trim(parts[i]);
      m.defs.push_back(d);
    }
  QHash<QString, int> basic_index;
  QHash<QString, int> user_index;
  for (TDef_Line& d : m.defs) {
    if (d.items[1].isEmpty()) {
      m.pass1 = TPass1::Empty_Group;
      m.error_file = d.file;
      m.error_line = d.line;
      return m;
    }
    if (!basic_index.contains(d.items[1])) {
      basic_index.insert(d.items[1], m.basic.size());
      m.basic.append(d.items[1]);
    }
    d.basic = basic_index.value(d.items[1]);
    for (const QString& n : User_Names(d.items[12]))
      if (!user_index.contains(n)) {
        user_index.insert(n, m.user.size());
        m.user.append(n);
      }
  }
  if (m.basic.size() > Max_Basic_Groups)
    m.pass1 = TPass1::Basic_Limit;
  else if (m.user.size() > Max_User_Groups)
    m.pass1 = TPass1::User_Limit;
  return m;
}

struct TOutcome {
  bool ok = false;
  int line = 0, item = 0, file = 0;
  int rows = 0;
  QStringList names;
  int param_count = 0;
  bool operator==(const TOutcome&) const = default;
};

TOutcome Outcome(bool ok, int line, int item, int file, const T_Param_Table& table, const TDecode_File& reader) {
  TOutcome o{ok, line, item, file, table.Count(), {}, reader.Counters().Param_Count};
  if (ok)
    for (const T_Def_Param& p : table.T_Pole_Param) o.names.append(p.Name);
  return o;
}

const TDef_Line* Find_Def(const TModel& m, int file, int line) {
  for (const TDef_Line& d : m.defs)
    if (d.file == file && d.line == line) return &d;
  return nullptr;
}

void Check_Failure(const TModel& m, int line, int item, int file, int files) {
  FUZZ_CHECK(file >= 1 && file <= files);
  switch (m.pass1) {
    case TPass1::Empty_Group:
      FUZZ_CHECK(line == m.error_line && item == 2 && file == m.error_file);
      return;
    case TPass1::Basic_Limit:
      FUZZ_CHECK(line == Def_File_Error_Basic_Groups && item == 0);
      return;
    case TPass1::User_Limit:
      FUZZ_CHECK(line == Def_File_Error_User_Groups && item == 0);
      return;
    case TPass1::OK:
      break;
  }
  // A line error of the second pass or of the sensor references.
  FUZZ_CHECK(line >= 1);
  const TDef_Line* d = Find_Def(m, file, line);
  FUZZ_CHECK(d != nullptr);
  FUZZ_CHECK(item >= 1 && item <= Items && item != 2 && item != 11);
  if (item == 1) FUZZ_CHECK(d->items[0].isEmpty());
  // Nothing after the first nameless definition is reached.
  for (const TDef_Line& e : m.defs) {
    if (&e == d) break;
    FUZZ_CHECK(!e.items[0].isEmpty());
  }
}

void Check_Table(const TModel& m, const T_Param_Table& table, const TDecode_File& reader) {
  FUZZ_CHECK(table.T_Pole_Basic_Skupin_Param == m.basic);
  FUZZ_CHECK(table.T_Pole_User_Skupin_Param == m.user);

  // First rows: the definitions sorted by basic group, file order within one.
  std::vector<const TDef_Line*> expected;
  for (const TDef_Line& d : m.defs) expected.push_back(&d);
  std::stable_sort(expected.begin(), expected.end(),
                   [](const TDef_Line* a, const TDef_Line* b) { return a->basic < b->basic; });

  const auto& rows = table.T_Pole_Param;
  T_Def_File_Counters c;
  std::vector<int> list_users(table.T_Pole_ComboBoxu.size(), 0);
  std::vector<int> conversion_users(table.T_Pole_Konverzi_Teplot.size(), 0);
  size_t first = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const T_Def_Param& p = rows[r];
    FUZZ_CHECK(p.Default == 0 && p.Range_Min == Initial_Range_Min && p.Range_Max == Initial_Range_Max);
    FUZZ_CHECK(!p.Device_RO_Type);
    FUZZ_CHECK(p.Basic_Group < table.Basic_Group_Count());
    if (r > 0) FUZZ_CHECK(rows[r - 1].Basic_Group <= p.Basic_Group);
    FUZZ_CHECK(p.Num_User_Group >= 0 && p.Num_User_Group <= Max_User_Groups);
    for (int k = 0; k < p.Num_User_Group; ++k) FUZZ_CHECK(p.User_Group[k] < table.User_Group_Count());

    if (Is_Second_Row_Type(p.Unit_Type)) {
      // Directly after the first row of its two-register value.
      FUZZ_CHECK(r > 0);
      const T_Def_Param& f = rows[r - 1];
      FUZZ_CHECK(!Is_Second_Row_Type(f.Unit_Type) && Is_64Bit_Type(f.Unit_Type));
      FUZZ_CHECK(p.Unit_Type ==
                 (f.Unit_Type == Unit_Type_Code::Double ? Unit_Type_Code::Second_Row_Double : Unit_Type_Code::Second_Row));
      FUZZ_CHECK(p.Name == f.Name && p.Basic_Group == f.Basic_Group && p.Combine == f.Combine);
      for (int a = 0; a < 2; ++a) {
        FUZZ_CHECK(p.Axis_Param[a].Adr_Group == f.Axis_Param[a].Adr_Group);
        FUZZ_CHECK(p.Axis_Param[a].Adr_Item == uint8_t(f.Axis_Param[a].Adr_Item + 1));
      }
      continue;
    }

    FUZZ_CHECK(first < expected.size());
    const TDef_Line& d = *expected[first++];
    FUZZ_CHECK(p.Name == d.items[0] && !p.Name.isEmpty());
    FUZZ_CHECK(p.Basic_Group == d.basic);
    FUZZ_CHECK(p.Unit_ == d.items[10]);
    FUZZ_CHECK(p.Unit_Type <= Max_Defined_Unit_Type);
    FUZZ_CHECK(p.Combine <= 1 && p.RW_Type <= 1 && p.Monitoring_Type <= 1);
    const QStringList users = User_Names(d.items[12]);
    FUZZ_CHECK(p.Num_User_Group == users.size());
    for (int k = 0; k < p.Num_User_Group; ++k) FUZZ_CHECK(p.User_Group[k] == m.user.indexOf(users[k]));
    if (Is_64Bit_Type(p.Unit_Type)) FUZZ_CHECK(r + 1 < rows.size() && Is_Second_Row_Type(rows[r + 1].Unit_Type));

    const int index = p.Index_Do_Pom_Pole;
    if (p.Unit_Type == Unit_Type_Code::Enum) {
      FUZZ_CHECK(index >= 0 && index < int(list_users.size()));
      ++list_users[index];
      const T_Prvky_ComboBoxu& list = table.T_Pole_ComboBoxu[index];
      FUZZ_CHECK(list.Pocet_Prvku > 0 && list.Pocet_Prvku == int(list.Prvky.size()));
    } else if (p.Unit_Type == Unit_Type_Code::Temperature) {
      FUZZ_CHECK(index >= 0 && index < int(conversion_users.size()));
      ++conversion_users[index];
    } else {
      FUZZ_CHECK(index == -1);
      FUZZ_CHECK(p.Description == d.items[11]);
    }

    if (p.Combine) {
      c.Param_Count += 1;
      c.Common_Monitor += p.Monitoring_Type;
      (p.RW_Type ? c.Common_RW : c.Common_RO) += 1;
    } else {
      c.Param_Count += 2;
      c.Axis_Monitor += p.Monitoring_Type;
      (p.RW_Type ? c.Axis_RW : c.Axis_RO) += 1;
    }
  }
  FUZZ_CHECK(first == expected.size());
  for (int n : list_users) FUZZ_CHECK(n == 1);
  for (int n : conversion_users) FUZZ_CHECK(n == 1);

  const T_Def_File_Counters& got = reader.Counters();
  FUZZ_CHECK(got.Param_Count == c.Param_Count && got.Common_Monitor == c.Common_Monitor &&
             got.Common_RW == c.Common_RW && got.Common_RO == c.Common_RO && got.Axis_Monitor == c.Axis_Monitor &&
             got.Axis_RW == c.Axis_RW && got.Axis_RO == c.Axis_RO);

  // Sensor references: the first row in table order (second rows skipped)
  // with the register on its first axis, else on its second.
  for (const T_Prvky_Konverzi_Teplot& conv : table.T_Pole_Konverzi_Teplot) {
    FUZZ_CHECK(conv.Err_Prvek == 12);
    for (int a = 0; a < 2; ++a) {
      if (conv.Adr_Group_Sensor_Type[a] == Fixed_Sensor_Group) continue;
      const uint8_t group = uint8_t(conv.Adr_Group_Sensor_Type[a]);
      const uint8_t item = uint8_t(conv.Adr_Item_Sensor_Type[a]);
      int want_row = -1, want_axis = -1;
      for (int r = 0; r < table.Count() && want_row < 0; ++r) {
        const T_Def_Param& p = rows[r];
        if (Is_Second_Row_Type(p.Unit_Type)) continue;
        for (int x = 0; x < 2 && want_row < 0; ++x)
          if (p.Axis_Param[x].Adr_Group == group && p.Axis_Param[x].Adr_Item == item) {
            want_row = r;
            want_axis = x;
          }
      }
      FUZZ_CHECK(want_row >= 0);
      FUZZ_CHECK(conv.Index_Senzoru_v_Poli_Param[a] == want_row);
      FUZZ_CHECK(conv.Axis_Senzoru_v_Poli_Param[a] == want_axis);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* ff = size > 0 ? std::memchr(bytes, '\f', size) : nullptr;
  std::vector<QByteArray> contents;
  if (ff) {
    const size_t n = size_t(static_cast<const char*>(ff) - bytes);
    contents.emplace_back(bytes, qsizetype(n));
    contents.emplace_back(bytes + n + 1, qsizetype(size - n - 1));
  } else {
    contents.emplace_back(bytes, qsizetype(size));
  }

  QString names[2];
  std::vector<QStringList> lines;
  for (size_t f = 0; f < contents.size(); ++f) {
    names[f] = Fuzz_Path(QStringLiteral("fuzz_%1.par").arg(f + 1));
    Write_Fuzz_File(names[f], contents[f]);
    TMemTextFile text;
    FUZZ_CHECK(text.LoadFromFile(names[f]) == TMemTextFile::Load_OK);
    Check_Lines_Of(contents[f], text.Lines());
    lines.push_back(text.Lines());
  }
  const TModel model = Model_Of(lines);

  T_Param_Table table;
  TDecode_File reader(table);
  int line = 0, item = 0, file = 0;
  const bool ok = reader.Read_Param_Definition_Files(names[0], names[1], line, item, file);
  if (ok) {
    FUZZ_CHECK(model.pass1 == TPass1::OK);
    FUZZ_CHECK(line == 0 && item == 0);
    Check_Table(model, table, reader);
  } else {
    Check_Failure(model, line, item, file, int(contents.size()));
  }
  const TOutcome first = Outcome(ok, line, item, file, table, reader);

  // The same lines once more through the same reader: nothing of the first
  // reading is left over.
  int line2 = 0, item2 = 0, file2 = 0;
  const bool ok2 = reader.Read_Param_Definition_Lines(lines, line2, item2, file2);
  FUZZ_CHECK(Outcome(ok2, line2, item2, file2, table, reader) == first);
  return 0;
}
