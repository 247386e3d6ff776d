// Reading parameter-definition files: every item's error with its line and
// item, the group limits, two files, the sort, sensor references, the log
// block and the error box; and the definition file the program ships.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "Default_Texts.h"
#include "Decode_File.h"
#include "Funkce_Jazyku.h"
#include "Hostile_Files.h"
#include "Recording_Sink.h"

namespace {


// The outcome of one decoding call as the tests read it: ok, plus the line, item and file the
// decoder reports. For errors that concern a whole file, such as too many groups or a file that
// cannot be opened, line carries the negative error code instead of a line number, and in the
// group cases item is 0.
struct Result {
  bool ok;
  int line;
  int item;
  int file;
};

// Runs the decoder over the given files in order, each QStringList being one file, so the reported
// file is the 1-based position in this vector. The sink is created before the decoder so that it
// is live for the whole call.
Result Decode(T_Param_Table& table, const std::vector<QStringList>& files) {
  Recording_Sink sink;
  TDecode_File decoder(table);
  // Value-initialized so every field is defined even if the decoder leaves one unwritten.
  Result r{};
  r.ok = decoder.Read_Param_Definition_Lines(files, r.line, r.item, r.file);
  return r;
}

Result Decode_One(const QString& line) {
  T_Param_Table table;
  return Decode(table, {QStringList{line}});
}

// Joins the lines with CRLF, with no break after the last one, and returns the full path.
// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros return from the
// enclosing function and so compile only in functions returning void.
QString Write_File(const QTemporaryDir& dir, const QString& name, const QStringList& lines) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
  return path;
}

// The source copy when the test runs under CTest, else the copy the build
// puts next to the programs.
QString Shipped_File() {
  // KRV_SOURCE_DIR names the source tree. When it is unset, the bare file name is resolved against
  // the working directory.
  const QByteArray source = qgetenv("KRV_SOURCE_DIR");
  if (!source.isEmpty()) return QString::fromLocal8Bit(source) + QStringLiteral("/resources/Def_Parameters.par");
  return QStringLiteral("Def_Parameters.par");
}

// Minimal accepted row: name A, basic group G, per-axis (combine 0), address 1:2 on both axes, RW
// 1, not monitored, value type 0, and an empty unit and description.
const QString Good = QStringLiteral("A|G|0|1|2|1|2|1|0|0||");

// ---------------------------------------------------------------------------
// One line -> ok, or the item of its error.

struct Line_Case {
  const char* line;
  int item;  // 0 = accepted
};

// Item numbers, as Fields_Of_A_Row confirms: 1 name, 2 basic group, 3 combine, 4–7 group and item
// of each axis's register (0..255, with $ or 0x prefixes and spaces around items allowed), 8 RW, 9
// monitoring, 10 value type (0..14), 11 unit, 12 description, 13 user groups; items past 13 are
// ignored. A short line fails at its first missing required item. Type 12 needs number=text
// entries, and type 14 needs one upper-case reference per axis, or one when combine is 1.
const Line_Case Line_Cases[] = {
    {"A|G|0|1|2|1|2|1|0|0||", 0},
    {"A | G | 1 | $13 | 0x14 | 19 | 20 | 0 | 1 | 5 | rpm | Speed | U1\\U2", 0},
    {"A|G|0|1|2|1|2|1|0|0|||extra|items", 0},
    {"A|G|0|0|0|255|255|0|0|14|degC|Temp\\T:3\\T:4|", 0},
    {"|G|0|1|2|1|2|1|0|0||", 1},
    {"A||0|1|2|1|2|1|0|0||", 2},
    {"A|G", 3},
    {"A|G|a|1|2|1|2|1|0|0||", 3},
    {"A|G|2|1|2|1|2|1|0|0||", 3},
    {"A|G|-1|1|2|1|2|1|0|0||", 3},
    {"A|G|0|256|2|1|2|1|0|0||", 4},
    {"A|G|0|-1|2|1|2|1|0|0||", 4},
    {"A|G|0||2|1|2|1|0|0||", 4},
    {"A|G|0|1|256|1|2|1|0|0||", 5},
    {"A|G|0|1|2|$100|2|1|0|0||", 6},
    {"A|G|0|1|2|1|1.5|1|0|0||", 7},
    {"A|G|0|1|2|1|2|2|0|0||", 8},
    {"A|G|0|1|2|1|2|1|x|0||", 9},
    {"A|G|0|1|2|1|2|1|0|15||", 10},
    {"A|G|0|1|2|1|2|1|0|-1||", 10},
    {"A|G|0|1|2|1|2|1|0", 10},
    {"A|G|0|1|2|1|2|1|0|12||Mode|", 12},
    {"A|G|0|1|2|1|2|1|0|12||Mode\\x=Off|", 12},
    {"A|G|0|1|2|1|2|1|0|12||Mode\\\\0=Off|", 12},
    {"A|G|0|1|2|1|2|1|0|14||Temp\\T:3|", 12},
    {"A|G|0|1|2|1|2|1|0|14||Temp\\3\\4|", 12},
    {"A|G|0|1|2|1|2|1|0|14||Temp\\t:3\\T:4|", 12},
    {"A|G|0|1|2|1|2|1|0|14||Temp\\T:x\\T:4|", 12},
    {"A|G|1|1|2|1|2|1|0|14||Temp\\T:4|", 0},
};

// SCOPED_TRACE attaches the line text to any failure in the loop. Line and item are checked only
// for rejected lines.
TEST(Decode_File, Line_Table) {
  for (const Line_Case& c : Line_Cases) {
    SCOPED_TRACE(c.line);
    const Result r = Decode_One(QString::fromUtf8(c.line));
    EXPECT_EQ(r.ok, c.item == 0);
    if (c.item != 0) {
      EXPECT_EQ(r.line, 1);
      EXPECT_EQ(r.item, c.item);
    }
  }
}

// The cap of 32 applies to entries on one line, not to distinct names: 32 entries drawn from three
// names are accepted, and a 33rd fails at item 13. User_Group holds indices into the shared list,
// which is filled in order of first appearance (U0, U1, U2). Entry 31 is therefore U1 (31 % 3 =
// 1), at index 1.
TEST(Decode_File, User_Group_Entries_Per_Line) {
  const QString prefix = QStringLiteral("A|G|0|1|2|1|2|1|0|0|||");
  QStringList names;
  for (int i = 0; i < 32; ++i) names << QStringLiteral("U") + QString::number(i % 3);
  T_Param_Table table;
  ASSERT_TRUE(Decode(table, {{prefix + names.join(QLatin1Char('\\'))}}).ok);
  EXPECT_EQ(table.T_Pole_Param[0].Num_User_Group, 32);
  EXPECT_EQ(table.T_Pole_Param[0].User_Group[31], 31 % 3);

  names << QStringLiteral("U0");  // a 33rd entry, still 3 names
  const Result r = Decode_One(prefix + names.join(QLatin1Char('\\')));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(r.item, 13);

  // The list ends at the first empty name: A\\B lists only A.
  T_Param_Table t2;
  // The empty name ends the list quietly: the line is accepted and B is never registered.
  ASSERT_TRUE(Decode(t2, {{prefix + QStringLiteral("A\\\\B")}}).ok);
  EXPECT_EQ(t2.T_Pole_User_Skupin_Param, QStringList{QStringLiteral("A")});
  EXPECT_EQ(t2.T_Pole_Param[0].Num_User_Group, 1);
}

TEST(Decode_File, Comments_And_Empty_Lines_Count_In_Line_Numbers) {
  T_Param_Table table;
  const Result r = Decode(table, {{QStringLiteral("; header"), QString(), QStringLiteral("   // note"),
                                   QStringLiteral("  \t "), Good + QStringLiteral(" ; trailing"),
                                   QStringLiteral("B|G|0|1|2|1|2|1|0|0|| // x"),
                                   QStringLiteral("C|G|0|256|2|1|2|1|0|0||")}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 7);
  EXPECT_EQ(r.item, 4);
}

// Surrounding spaces of each item are trimmed while inner ones stay, as in "Speed limit". Fields
// the file does not set come out as the defaults checked below: Default 0, the full int32 range,
// not device read-only, and the axis not enabled.
TEST(Decode_File, Fields_Of_A_Row) {
  T_Param_Table table;
  ASSERT_TRUE(Decode(table, {{QStringLiteral(
                                 "Speed limit | Motion | 0 | 19 | 6 | 20 | 6 | 1 | 0 | 0 | rpm | Maximum speed | Tuning")}})
                  .ok);
  ASSERT_EQ(table.Count(), 1);
  const T_Def_Param& p = table.T_Pole_Param[0];
  EXPECT_EQ(p.Name, QStringLiteral("Speed limit"));
  EXPECT_EQ(table.T_Pole_Basic_Skupin_Param.value(p.Basic_Group), QStringLiteral("Motion"));
  EXPECT_EQ(p.Combine, 0);
  EXPECT_EQ(p.Axis_Param[0].Adr_Group, 19);
  EXPECT_EQ(p.Axis_Param[0].Adr_Item, 6);
  EXPECT_EQ(p.Axis_Param[1].Adr_Group, 20);
  EXPECT_EQ(p.Axis_Param[1].Adr_Item, 6);
  EXPECT_EQ(p.RW_Type, 1);
  EXPECT_EQ(p.Monitoring_Type, 0);
  EXPECT_EQ(p.Unit_Type, 0);
  EXPECT_EQ(p.Unit_, QStringLiteral("rpm"));
  EXPECT_EQ(p.Description, QStringLiteral("Maximum speed"));
  EXPECT_EQ(p.Num_User_Group, 1);
  EXPECT_EQ(table.T_Pole_User_Skupin_Param.value(p.User_Group[0]), QStringLiteral("Tuning"));
  EXPECT_EQ(p.Default, 0);
  EXPECT_EQ(p.Range_Min, INT32_MIN);
  EXPECT_EQ(p.Range_Max, INT32_MAX);
  EXPECT_FALSE(p.Device_RO_Type);
  EXPECT_FALSE(p.Axis_Param[0].Enable);
}

// 32 distinct basic and 32 distinct user groups are accepted; one more of either kind fails with
// its code in line. The limits count the whole file: the generated lines hold exactly basic and
// user distinct names. For example, {1, 33} gives 33 lines, all in G0, with users U0..U32.
TEST(Decode_File, Group_Limits) {
  struct Case {
    int basic, user, code;
  } cases[] = {{32, 32, 0}, {33, 1, Def_File_Error_Basic_Groups}, {1, 33, Def_File_Error_User_Groups}};
  for (const Case& c : cases) {
    // Encodes the case as one number, e.g. 3301 for 33 basic groups and 1 user group.
    SCOPED_TRACE(c.basic * 100 + c.user);
    QStringList lines;
    // Enough lines to reach both counts. %1 is reused for the name and both register items, so
    // every row has its own address, and i stays below 256.
    for (int i = 0; i < std::max(c.basic, c.user); ++i)
      lines << QStringLiteral("P%1|G%2|0|1|%1|2|%1|1|0|0|||U%3").arg(i).arg(i % c.basic).arg(i % c.user);
    T_Param_Table table;
    Recording_Sink sink;
    TDecode_File decoder(table);
    int line, item, file;
    const bool ok = decoder.Read_Param_Definition_Lines({lines}, line, item, file);
    EXPECT_EQ(ok, c.code == 0);
    if (c.code) {
      // Group errors report their code in line rather than a line number; item is not checked
      // here.
      EXPECT_EQ(line, c.code);
    }
    // The counts are logged before the limits are checked.
    EXPECT_TRUE(sink.Log().startsWith(QStringLiteral("   - Basic groups: %1 (Max.: 32),   User groups: %2 (Max.: 32)\n")
                                          .arg(c.basic)
                                          .arg(c.user)))
        << sink.Log().toStdString();
  }
}

// Files with very many groups give the same errors as small ones, after the
// counts are logged; the first pass still stops at an empty group.
TEST(Decode_File, Hostile_Group_Counts_Give_The_Same_Errors) {
  constexpr int Many = 20000;
  // One row listing 20000 distinct user groups. The expected error for it is the user-group count
  // with item 0, not the per-line entry error at item 13.
  QString user_line = QStringLiteral("P|G|0|1|2|1|2|1|0|0|||U0");
  for (int i = 1; i < Many; ++i) user_line += QStringLiteral("\\U%1").arg(i);
  // Builds count rows, each with its own basic group and the shared user group U. The row at
  // 0-based index empty_at has an empty basic group, an item-2 error; -1 means no such row.
  auto distinct_groups = [](int count, int empty_at) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
      lines << (i == empty_at ? QStringLiteral("P%1||0|1|2|1|2|1|0|0||").arg(i)
                              : QStringLiteral("P%1|G%1|0|1|2|1|2|1|0|0|||U").arg(i));
    return lines;
  };
  // In the third case user_line adds its own G and U to the 20000 of each, so both counts are
  // 20001 and the basic-group error is the one reported. In the last case the empty group sits at
  // index Many - 3, which is line Many - 2.
  const struct Case {
    const char* what;
    QStringList lines;
    int line, item, basic, user;  // basic < 0: nothing logged
  } cases[] = {
      {"many basic groups", distinct_groups(Many, -1), Def_File_Error_Basic_Groups, 0, Many, 1},
      {"one line of many user groups", {user_line}, Def_File_Error_User_Groups, 0, 1, Many},
      {"both: the basic groups win", distinct_groups(Many, -1) << user_line, Def_File_Error_Basic_Groups, 0,
       Many + 1, Many + 1},
      {"an empty group stops the first pass", distinct_groups(Many, Many - 3), Many - 2, 2, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T_Param_Table table;
    Recording_Sink sink;
    TDecode_File decoder(table);
    int line, item, file;
    EXPECT_FALSE(decoder.Read_Param_Definition_Lines({c.lines}, line, item, file));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(item, c.item);
    // Errors that carry a code in line still name the file, here the only one.
    EXPECT_EQ(file, 1);
    if (c.basic < 0) {
      EXPECT_TRUE(sink.Log().isEmpty());
    } else {
      EXPECT_EQ(sink.Log(), QStringLiteral("   - Basic groups: %1 (Max.: 32),   User groups: %2 (Max.: 32)\n")
                                .arg(c.basic)
                                .arg(c.user));
    }
  }
}

// Types 7 and 11 take two registers, so each gets a second row right after its first. P (type 7 at
// item 10) gets a type-254 row at item 11 on both axes, keeping monitoring 1. D (type 11 at items
// 255 and 254) gets a type-255 row whose items wrap to 0 and 255, while its first-axis group stays
// 11. Three lines thus give five rows.
TEST(Decode_File, Two_Row_Values_Get_A_Second_Row) {
  T_Param_Table table;
  ASSERT_TRUE(Decode(table, {{QStringLiteral("P|G|0|11|10|12|10|1|1|7|||"),
                              QStringLiteral("D|G|0|11|255|12|254|1|0|11|||"), QStringLiteral("N|G|0|1|2|1|2|1|0|0||")}})
                  .ok);
  ASSERT_EQ(table.Count(), 5);
  const auto& rows = table.T_Pole_Param;
  EXPECT_EQ(rows[1].Name, QStringLiteral("P"));
  EXPECT_EQ(rows[1].Unit_Type, 254);
  EXPECT_EQ(rows[1].Axis_Param[0].Adr_Item, 11);
  EXPECT_EQ(rows[1].Axis_Param[1].Adr_Item, 11);
  EXPECT_EQ(rows[1].Monitoring_Type, 1);
  EXPECT_EQ(rows[3].Name, QStringLiteral("D"));
  EXPECT_EQ(rows[3].Unit_Type, 255);
  EXPECT_EQ(rows[3].Axis_Param[0].Adr_Group, 11);
  EXPECT_EQ(rows[3].Axis_Param[0].Adr_Item, 0);
  EXPECT_EQ(rows[3].Axis_Param[1].Adr_Item, 255);
  EXPECT_EQ(rows[4].Name, QStringLiteral("N"));
}

// Rows are ordered by basic group, with groups in order of first appearance across both files (B A
// C D). Within a group, rows keep file order. The two-register b2 (type 8) keeps its second row
// directly behind it.
TEST(Decode_File, Sort_Is_Stable_By_First_Appearance) {
  T_Param_Table table;
  ASSERT_TRUE(Decode(table, {{QStringLiteral("b1|B|0|1|0|2|0|1|0|0||"), QStringLiteral("a1|A|0|1|1|2|1|1|0|0||"),
                              QStringLiteral("b2|B|0|1|2|2|2|1|0|8||"), QStringLiteral("c1|C|0|1|4|2|4|1|0|0||"),
                              QStringLiteral("a2|A|0|1|5|2|5|1|0|0||")},
                             {QStringLiteral("c2|C|1|1|6|1|6|1|0|0||"), QStringLiteral("a3|A|0|1|7|2|7|1|0|0||"),
                              QStringLiteral("d1|D|0|1|8|2|8|1|0|0||")}})
                  .ok);
  QStringList order;
  // Marks second rows with a prime so the expected order shows where they land.
  for (const T_Def_Param& p : table.T_Pole_Param)
    order << p.Name + (Is_Second_Row_Type(p.Unit_Type) ? QStringLiteral("'") : QString());
  EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("b1 b2 b2' a1 a2 a3 c1 c2 d1"));
  EXPECT_EQ(table.T_Pole_Basic_Skupin_Param.join(QLatin1Char(' ')), QStringLiteral("B A C D"));
  // Non-decreasing Basic_Group indices show that row order follows the group-list order.
  for (int r = 1; r < table.Count(); ++r)
    EXPECT_LE(table.T_Pole_Param[r - 1].Basic_Group, table.T_Pole_Param[r].Basic_Group);
}

// References come in two forms. "group:item" names the register of a sensor-type parameter;
// "T:code" is a fixed code, stored with Fixed_Sensor_Group and no row (-1). Spaces around the
// parts are allowed, and the description keeps only the trimmed text before the first backslash.
// Temp's 3:20 and 4:20 both resolve to the Sensor row, on its first and second axis. A common
// parameter gives one reference that fills both axes.
TEST(Decode_File, Sensor_References) {
  T_Param_Table table;
  ASSERT_TRUE(Decode(table, {{QStringLiteral("Temp|T|0|19|50|20|50|0|1|14|degC|Motor temperature\\3:20\\4:20|"),
                              QStringLiteral("Fixed|T|0|19|52|20|52|0|1|14|degC| Bridge \\ T : 3 \\T:4|"),
                              QStringLiteral("Common|T|1|1|40|1|40|0|1|14|degC|Heatsink\\T:5|"),
                              QStringLiteral("Sensor|S|0|3|20|4|20|1|0|12||Sensor\\3=KTY83\\4=KTY84|")}})
                  .ok);
  // Sorted: the sensor-type parameter (group S) comes after the T rows.
  ASSERT_EQ(table.T_Pole_Param[3].Name, QStringLiteral("Sensor"));
  const auto& conv = table.T_Pole_Konverzi_Teplot;
  ASSERT_EQ(conv.size(), 3u);
  EXPECT_EQ(table.T_Pole_Param[0].Description, QStringLiteral("Motor temperature"));
  // The definition's line and item are kept with the entry; the failing case below reports such a
  // position once all lines are read.
  EXPECT_EQ(conv[0].Err_Radek, 1);
  EXPECT_EQ(conv[0].Err_Prvek, 12);
  EXPECT_EQ(conv[0].Index_Senzoru_v_Poli_Param, (std::array<int32_t, 2>{3, 3}));
  EXPECT_EQ(conv[0].Axis_Senzoru_v_Poli_Param, (std::array<int32_t, 2>{0, 1}));
  EXPECT_EQ(table.T_Pole_Param[1].Description, QStringLiteral("Bridge"));
  EXPECT_EQ(conv[1].Adr_Group_Sensor_Type, (std::array<int32_t, 2>{Fixed_Sensor_Group, Fixed_Sensor_Group}));
  EXPECT_EQ(conv[1].Adr_Item_Sensor_Type, (std::array<int32_t, 2>{3, 4}));
  EXPECT_EQ(conv[1].Index_Senzoru_v_Poli_Param, (std::array<int32_t, 2>{-1, -1}));
  EXPECT_EQ(conv[2].Adr_Item_Sensor_Type, (std::array<int32_t, 2>{5, 5}));  // common: A0 serves both
  // Index_Do_Pom_Pole links a parameter row to its conversion entry: row 2 (Common) to entry 2.
  EXPECT_EQ(table.T_Pole_Param[2].Index_Do_Pom_Pole, 2);

  // A reference to an address no parameter has fails after pass 2 with the
  // line of the type-14 definition (in its own file) and item 12.
  T_Param_Table t2;
  // Address 1:2 resolves because Good defines it, but 9:9 matches no row. The line number, 3,
  // counts the comment line of the second file.
  const Result r = Decode(t2, {{Good}, {QStringLiteral("; second file"), Good,
                                        QStringLiteral("Temp|T|0|19|50|20|50|0|1|14||Motor\\1:2\\9:9|")}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 3);
  EXPECT_EQ(r.item, 12);
  EXPECT_EQ(r.file, 2);
}

// Many sensor references: each resolves to the first row in table order that
// has the address on either axis (its first axis before its second).
TEST(Decode_File, Many_Sensor_References) {
  // Builds 5000 temperature rows (group A), whose references are 40+k/256:k%256 and
  // 80+k/256:k%256; for k = 300 these are 41:44 and 81:44. Then come 5000 S rows and 5000 D rows
  // in group Z with the same addresses. After sorting, T rows are 0..4999 and S rows 5000..9999,
  // so T_k resolves both references to row Many + k, on S_k's first and second axis, even though
  // D_k also holds both addresses.
  constexpr int Many = 5000;
  QStringList lines;
  auto address = [](int base, int k) { return QStringLiteral("%1:%2").arg(base + k / 256).arg(k % 256); };
  for (int k = 0; k < Many; ++k)
    lines << QStringLiteral("T%1|A|0|1|%2|2|%2|0|1|14||t\\%3\\%4|")
                 .arg(k)
                 .arg(k % 256)
                 .arg(address(40, k), address(80, k));
  // Sensor-type rows: S has the first reference on its first axis and the
  // second on its second axis; D, later in the table, the other way round.
  for (const char* name : {"S", "D"})
    for (int k = 0; k < Many; ++k) {
      const bool s = name[0] == 'S';
      const QString first = address(s ? 40 : 80, k), second = address(s ? 80 : 40, k);
      // Replacing ':' with '|' turns each address into the two register items of one axis, filling
      // items 4..7.
      lines << QStringLiteral("%1%2|Z|0|%3|%4|1|0|0||")
                   .arg(QLatin1String(name))
                   .arg(k)
                   .arg(QString(first).replace(QLatin1Char(':'), QLatin1Char('|')),
                        QString(second).replace(QLatin1Char(':'), QLatin1Char('|')));
    }
  T_Param_Table table;
  const Result r = Decode(table, {lines});
  ASSERT_TRUE(r.ok) << r.line << " " << r.item;
  const auto& conv = table.T_Pole_Konverzi_Teplot;
  ASSERT_EQ(conv.size(), size_t(Many));
  for (int k = 0; k < Many; ++k) {
    const int row = table.T_Pole_Param[k].Index_Do_Pom_Pole;
    ASSERT_GE(row, 0);
    EXPECT_EQ(conv[row].Index_Senzoru_v_Poli_Param, (std::array<int32_t, 2>{Many + k, Many + k})) << k;
    EXPECT_EQ(conv[row].Axis_Senzoru_v_Poli_Param, (std::array<int32_t, 2>{0, 1})) << k;
  }
  // One more reference to an address no row has: that definition's line.
  lines.insert(7, QStringLiteral("X|A|0|1|2|2|2|0|1|14||t\\3:3\\%1|").arg(address(40, 0)));
  T_Param_Table t2;
  const Result bad = Decode(t2, {lines});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.line, 8);
  EXPECT_EQ(bad.item, 12);
}

// Both files feed one set of group lists, so G2 and U1 keep the indices they got in the first
// file. Parameters are counted per axis. x1, y1 and y2 are per-axis, giving 3 on each axis with y1
// monitored. x2 is common, monitored and read-only. That makes 1 + 3 + 3 = 7.
TEST(Decode_File, Two_Files_Share_Groups) {
  QTemporaryDir dir;
  const QString f1 = Write_File(dir, QStringLiteral("one.par"),
                                {QStringLiteral("x1|G1|0|1|0|2|0|1|0|0|||U1"), QStringLiteral("x2|G2|1|1|1|1|1|0|1|0|||U1")});
  const QString f2 = Write_File(dir, QStringLiteral("two.par"),
                                {QStringLiteral("// second"), QStringLiteral("y1|G2|0|1|2|2|2|1|1|0|||U2\\U1"),
                                 QStringLiteral("y2|G3|0|1|3|2|3|1|0|0||")});
  T_Param_Table table;
  Recording_Sink sink;
  ASSERT_TRUE(Load_Param_Definitions(table, f1, f2));
  EXPECT_EQ(table.T_Pole_Basic_Skupin_Param.join(QLatin1Char(',')), QStringLiteral("G1,G2,G3"));
  EXPECT_EQ(table.T_Pole_User_Skupin_Param.join(QLatin1Char(',')), QStringLiteral("U1,U2"));
  QStringList order;
  for (const T_Def_Param& p : table.T_Pole_Param) order << p.Name;
  EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("x1,x2,y1,y2"));
  EXPECT_EQ(table.T_Pole_Param[2].Num_User_Group, 2);
  // y1's second user entry, U1, has index 0 from the first file.
  EXPECT_EQ(table.T_Pole_Param[2].User_Group[1], 0);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_TRUE(sink.Log().contains(QStringLiteral("   - File:  ") + f1 + QStringLiteral("\n   - File:  ") + f2 +
                                  QStringLiteral("\n")));
  EXPECT_TRUE(sink.Log().contains(QStringLiteral(
      "   - Parameters: 7   [Common: 1   (Monitor: 1,   RW: 0,   RO: 1)],   [Axis 1: 3   (Monitor: 1,   RW: 3,   "
      "RO: 0)],   [Axis 2: 3   (Monitor: 1,   RW: 3,   RO: 0)]\n")))
      << sink.Log().toStdString();

  // An error in the second file names its line within that file.
  const QString bad = Write_File(dir, QStringLiteral("bad.par"), {QString(), QStringLiteral("z|G|0|1|2|1|2|1|0|99||")});
  TDecode_File decoder(table);
  int line, item, file;
  EXPECT_FALSE(decoder.Read_Param_Definition_Files(f1, bad, line, item, file));
  EXPECT_EQ(line, 2);
  EXPECT_EQ(item, 10);
  EXPECT_EQ(file, 2);
}

// A NUL byte is a character of its line, not the end of the file: the lines
// after it are read, so an error behind it is found.
TEST(Decode_File, Nul_Byte_Does_Not_End_The_File) {
  QTemporaryDir dir;
  struct Case {
    const char* tail;
    bool ok;
    int line, item;
  } cases[] = {{"b|G|0|1|3|2|3|1|0|0||", true, 0, 0}, {"b|G|0|1|3|2|3|1|0|99||", false, 2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const QString path = dir.filePath(QStringLiteral("nul.par"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The NUL sits inside the unit item. Subtracting 1 from sizeof head drops only the literal's
    // own terminator, so the embedded NUL is written. The tail has no line break, so the last line
    // ends at end of file.
    const char head[] = "a|G|0|1|2|2|2|1|0|0|u\0x|desc\r\n";
    f.write(head, int(sizeof head) - 1);
    f.write(c.tail);
    f.close();
    T_Param_Table table;
    TDecode_File decoder(table);
    Recording_Sink sink;
    int line, item, file;
    // An empty QString() as the second name reads a single file.
    EXPECT_EQ(decoder.Read_Param_Definition_Files(path, QString(), line, item, file), c.ok);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(item, c.item);
    if (c.ok) {
      ASSERT_EQ(table.Count(), 2);
      // The unit keeps all three characters, the NUL included.
      EXPECT_EQ(table.T_Pole_Param[0].Unit_, QString::fromUtf16(u"u\0x", 3));
      EXPECT_EQ(table.T_Pole_Param[1].Name, QStringLiteral("b"));
    }
  }
}

// An unopenable file reports the open code in line and its position in file: 1 when the first name
// is missing, 2 when the first loads and the second is missing.
TEST(Decode_File, Missing_Files) {
  QTemporaryDir dir;
  const QString good = Write_File(dir, QStringLiteral("g.par"), {Good});
  const QString missing = dir.filePath(QStringLiteral("none.par"));
  struct Case {
    QString f1, f2;
    int file;
  } cases[] = {{missing, QString(), 1}, {good, missing, 2}};
  for (const Case& c : cases) {
    T_Param_Table table;
    TDecode_File decoder(table);
    Recording_Sink sink;
    int line, item, file;
    EXPECT_FALSE(decoder.Read_Param_Definition_Files(c.f1, c.f2, line, item, file));
    EXPECT_EQ(line, Def_File_Error_Open);
    EXPECT_EQ(file, c.file);
  }
}

// The log block and the error box, exactly.
TEST(Decode_File, Log_Block_And_Error_Box) {
  QTemporaryDir dir;
  // Every log block opens with a rule of 108 tildes and the header line, and ends with done.
  const QString rule = QString(108, QLatin1Char('~')) + QLatin1Char('\n');
  const QString head = rule + QStringLiteral("Reading definition file of parameters >>>>> \n   - File:  ");
  const QString done = QStringLiteral(">>>>> Reading completed <<<<<\n");
  {
    const QString f = Write_File(dir, QStringLiteral("one.par"), {QStringLiteral("; only one"), Good});
    T_Param_Table table;
    Recording_Sink sink;
    EXPECT_TRUE(Load_Param_Definitions(table, f, QString()));
    // Good is per-axis, so its one row counts once on each axis, giving Parameters 2. The leading
    // comment line adds nothing.
    EXPECT_EQ(sink.Log(), head + f +
                              QStringLiteral("\n   - Basic groups: 1 (Max.: 32),   User groups: 0 (Max.: 32)\n"
                                             "   - Parameters: 2   [Common: 0   (Monitor: 0,   RW: 0,   RO: 0)],   "
                                             "[Axis 1: 1   (Monitor: 0,   RW: 1,   RO: 0)],   [Axis 2: 1   (Monitor: "
                                             "0,   RW: 1,   RO: 0)]\n") +
                              done);
    EXPECT_TRUE(sink.boxes.empty());
    // Colours and styles: file name blue, numbers bold, result green bold.
    int bold = 0;
    for (const Recorded_Text& t : sink.texts) {
      if (t.text == f + QLatin1Char('\n')) {
        EXPECT_EQ(t.colour, Log_Colour::Blue);
      }
      if (t.text == QStringLiteral("Reading completed")) {
        EXPECT_EQ(t.colour, Log_Colour::Green);
        EXPECT_EQ(t.style, TFont_Style::Bold);
      }
      if (t.style == TFont_Style::Bold) ++bold;
    }
    // The expected count is 16 bold pieces. 3 * 4 matches the three bracketed sections of four
    // numbers each, and the last 1 matches the bold "Reading completed".
    EXPECT_EQ(bold, 2 + 1 + 3 * 4 + 1);
  }
  // "   OK" marks a file that must load without a box. That file's last line ends in a backslash,
  // giving user group Q and then an empty name, and the name A appears twice; neither stops
  // loading. The other case shows the box text for a line error.
  struct Box_Case {
    QStringList lines;
    QString box;
  } boxes[] = {
      {{QString(), QStringLiteral("A|G|0|1|2|1|2|1|0|0|kg||"), QStringLiteral("A|G|0|1|2|1|2|1|0|0|kg|x|Q\\")},
       QStringLiteral("   OK")},
      {{QStringLiteral("A|G|0|1|2|1|2|1|0|15||")}, QStringLiteral("Line: 1\nItem: 10")},
  };
  for (const Box_Case& c : boxes) {
    const QString f = Write_File(dir, QStringLiteral("b.par"), c.lines);
    T_Param_Table table;
    Recording_Sink sink;
    const bool ok = Load_Param_Definitions(table, f, QString());
    // The marker case must load and show no box; the remaining checks are for the error case.
    if (c.box == QStringLiteral("   OK")) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(sink.boxes.empty());
      continue;
    }
    EXPECT_FALSE(ok);
    // The log block is closed with the completion line even when reading fails.
    EXPECT_TRUE(sink.Log().endsWith(done));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error in definition file of parameters:\n\n") + c.box);
    EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
    EXPECT_EQ(sink.boxes[0].buttons, unsigned(Btn_OK));
  }
  // Error codes show their own texts.
  const std::pair<int, const char*> codes[] = {
      {-1, "File can not be opened or does not exist."},
      {-2, "Too many basic groups."},
      {-3, "Too many user groups."},
      {-4, "Lack of space in the box for parameters (internal error)."}};
  // Whole-file codes -1..-4 show their own text after "   - " instead of Line and Item.
  for (const auto& [code, text] : codes)
    EXPECT_EQ(Def_File_Error_Text(code, 0),
              QStringLiteral("Error in definition file of parameters:\n\n   - ") + QString::fromUtf8(text));

  Recording_Sink sink;
  T_Param_Table table;
  // A missing file logs the header and its name but no counts before the completion line, and
  // shows one box.
  EXPECT_FALSE(Load_Param_Definitions(table, dir.filePath(QStringLiteral("missing.par")), QString()));
  EXPECT_EQ(sink.Log(), head + dir.filePath(QStringLiteral("missing.par")) + QStringLiteral("\n") + done);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes[0].message.endsWith(QStringLiteral("   - File can not be opened or does not exist.")));
}

// A file that is there but cannot be read whole (beyond 2 GiB, over the cap,
// a FIFO, a link to a device) fails as an unreadable file, at once, and the
// box names the file and why; nothing of it is loaded.
TEST(Decode_File, Files_That_Cannot_Be_Read_Whole) {
  QTemporaryDir dir;
  const QString good = Write_File(dir, QStringLiteral("good.par"), {Good});
  const QByteArray line = Good.toUtf8() + "\r\n";
  for (const THostile_File& c : Hostile_Files(Def_File_Max_Bytes, "16 MiB", line)) {
    SCOPED_TRACE(c.name);
    const QString bad = dir.filePath(QStringLiteral("bad.par"));
    // Removes the previous case's file so each case builds its own at the same path.
    QFile::remove(bad);
    ASSERT_TRUE(c.make(bad));
    // Each case is tried as the only file and as the second after a good one. Either way the table
    // stays empty, so the good first file's rows are not kept. The box adds the path and the
    // case's reason to the open-error text.
    for (const bool second : {false, true}) {
      THang_Guard guard("reading the definition file");
      T_Param_Table table;
      Recording_Sink sink;
      EXPECT_FALSE(Load_Param_Definitions(table, second ? good : bad, second ? bad : QString()));
      EXPECT_EQ(table.Count(), 0);
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_EQ(sink.boxes[0].message, Def_File_Error_Text(Def_File_Error_Open, 0) + QStringLiteral("\n\nFile: ") +
                                           bad + QLatin1Char('\n') + c.reason);
    }
  }
  // The largest file that is read is read.
  const QString largest = dir.filePath(QStringLiteral("largest.par"));
  // A file of exactly Def_File_Max_Bytes is accepted. It starts with one valid row, and the count
  // of one row shows the rest adds no parameters.
  ASSERT_TRUE(Make_Sparse_File(largest, Def_File_Max_Bytes, line + "; the rest:"));
  T_Param_Table table;
  Recording_Sink sink;
  EXPECT_TRUE(Load_Param_Definitions(table, largest, QString())) << sink.Log().toStdString();
  EXPECT_EQ(table.Count(), 1);
}

// More definitions in pass 2 than pass 1 counted: error -4 (counted in lines,
// so two-register values, which take two rows, never cause it).
TEST(Decode_File, Space_Error_Counts_Lines) {
  T_Param_Table table;
  TDecode_File decoder(table);
  Recording_Sink sink;
  int line = 0, item = 0;
  ASSERT_TRUE(decoder.Scan_Param_Definition_Line(QStringLiteral("A|G|0|1|2|1|2|1|0|7||"), line, item));
  // line is zeroed again before the pass-2 calls. The type-7 line fills two rows and the comment
  // line takes none, so the next definition exceeds the one line pass 1 counted, and line then
  // holds Def_File_Error_Space rather than a line number.
  line = 0;
  EXPECT_TRUE(decoder.Parse_Param_Definition_Line(QStringLiteral("A|G|0|1|2|1|2|1|0|7||"), line, item));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_TRUE(decoder.Parse_Param_Definition_Line(QStringLiteral("; comment"), line, item));
  EXPECT_FALSE(decoder.Parse_Param_Definition_Line(QStringLiteral("B|G|0|1|2|1|2|1|0|0||"), line, item));
  EXPECT_EQ(line, Def_File_Error_Space);
}

// ---------------------------------------------------------------------------
// The shipped definition file.

TEST(Shipped_Definition_File, Loads_With_Expected_Counts) {
  T_Param_Table table;
  Recording_Sink sink;
  ASSERT_TRUE(Load_Param_Definitions(table, Shipped_File(), QString())) << sink.Log().toStdString();
  EXPECT_EQ(sink.Log(),
            QString(108, QLatin1Char('~')) + QStringLiteral("\nReading definition file of parameters >>>>> \n   - File:  ") +
                Shipped_File() +
                QStringLiteral("\n   - Basic groups: 17 (Max.: 32),   User groups: 8 (Max.: 32)\n"
                               "   - Parameters: 354   [Common: 80   (Monitor: 18,   RW: 27,   RO: 53)],   [Axis 1: 137   "
                               "(Monitor: 32,   RW: 102,   RO: 35)],   [Axis 2: 137   (Monitor: 32,   RW: 102,   RO: 35)]\n"
                               ">>>>> Reading completed <<<<<\n"));
  EXPECT_TRUE(sink.boxes.empty());
  // The 80 common and 137 per-axis parameters in the log make 217; the table holds 25 rows beyond
  // that.
  EXPECT_EQ(table.Count(), 217 + 25);

  // Every value type is defined.
  QSet<int> types;
  for (const T_Def_Param& p : table.T_Pole_Param) types.insert(p.Unit_Type);
  // Each value type from 0 to 14 must appear in at least one row.
  for (int t = 0; t <= 14; ++t) EXPECT_TRUE(types.contains(t)) << t;

  // No register is claimed twice (a common parameter only on its first axis).
  QSet<int> addresses;
  for (const T_Def_Param& p : table.T_Pole_Param)
    for (int a = 0; a < (p.Combine ? 1 : 2); ++a) {
      // The key is group * 256 + item, unique because both parts are 0..255. Second rows are
      // checked too, so the extra register of a two-register value may not collide with any other
      // row.
      const int address = p.Axis_Param[a].Adr_Group * 256 + p.Axis_Param[a].Adr_Item;
      EXPECT_FALSE(addresses.contains(address)) << p.Name.toStdString();
      addresses.insert(address);
    }

  // The registers the drive information and production read are all there.
  auto has = [&](int group, int item) { return addresses.contains(group * 256 + item); };
  for (int item : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31})
    EXPECT_TRUE(has(0, item)) << item;
  EXPECT_TRUE(has(17, 7));
  for (int g : {3, 4})
    for (int item : {0, 1, 2}) EXPECT_TRUE(has(g, item));

  // Monitored parameters on status registers the program also polls as
  // fixed registers (they share them), among them both rows of a 64-bit
  // position.
  auto monitored_at = [&](int group, int item, int axis) {
    // True when some monitored row has that address on the given axis index (0 or 1).
    for (const T_Def_Param& p : table.T_Pole_Param)
      if (p.Monitoring_Type == 1 && p.Axis_Param[axis].Adr_Group == group && p.Axis_Param[axis].Adr_Item == item)
        return true;
    return false;
  };
  // Each triple is group, item and axis index.
  const int status_registers[][3] = {{19, 6, 0},  {20, 6, 1},  {19, 16, 0}, {19, 17, 0}, {20, 17, 1},
                                     {19, 18, 0}, {19, 37, 0}, {20, 38, 1}, {19, 48, 0}, {20, 60, 1},
                                     {19, 40, 0}, {3, 3, 0},   {4, 3, 1},   {0, 17, 0},  {19, 31, 0}};
  for (const auto& r : status_registers) EXPECT_TRUE(monitored_at(r[0], r[1], r[2])) << r[0] << "," << r[1];

  // Temperature parameters: resolved sensor-type references and fixed codes.
  int by_register = 0, fixed = 0;
  // For each axis of each entry, a fixed code is only counted, while a register reference must
  // point at a valid row of enum type.
  for (const T_Prvky_Konverzi_Teplot& c : table.T_Pole_Konverzi_Teplot)
    for (int a = 0; a < 2; ++a) {
      if (c.Adr_Group_Sensor_Type[a] == Fixed_Sensor_Group) {
        ++fixed;
        continue;
      }
      ++by_register;
      const int r = c.Index_Senzoru_v_Poli_Param[a];
      ASSERT_TRUE(table.Valid_Row(r));
      EXPECT_EQ(table.T_Pole_Param[r].Unit_Type, Unit_Type_Code::Enum);
    }
  EXPECT_GT(by_register, 0);
  EXPECT_GT(fixed, 0);
}

}  // namespace
