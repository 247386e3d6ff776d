// Parameter-value files without a drive: the lines of every value type, a
// second row, a common line and the read-only prefixes against a byte-exact
// file; the reader's table of lines and codes; files without a byte-order
// mark, binary and oversized files; and the loading's logic: matching,
// the axis swap, the checks (64-bit halves found by address, exact 64-bit
// limits), the two write lists, the drive's statuses, the error rows, the
// button rule and the log lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cstdlib>

#include "Decode_File.h"
#include "Default_Texts.h"
#include "MemTextFile.h"
#include "Param_File.h"
#include "Param_File_Load.h"
#include "Param_Func.h"
#include "Recording_Sink.h"

namespace {

// Data files are found under KRV_SOURCE_DIR, or under the working directory when it is unset or
// empty.
QString Source_Dir() {
  const QByteArray source = qgetenv("KRV_SOURCE_DIR");
  return source.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(source);
}
QString Data_File(const char* name) {
  return Source_Dir() + QStringLiteral("/tests/parameters/data/") + QString::fromLatin1(name);
}

// Rows of param_file_types.par after loading (two-register values take two).
enum Row {
  // Rows in the order the definition file loads them. Each *_High row is the second register of a
  // two-register value, so Row_Count (25) counts table rows, not parameters.
  Int_Value, Hex_Value, Bin_Value, Code, Address, Unsigned, Float_Value, Int64_Value, Int64_High, Hex64_Value,
  Hex64_High, Bin64_Value, Bin64_High, UInt64_Value, UInt64_High, Double_Value, Double_High, Mode, MAC, MAC_High,
  Winding_Temp, Wrapped, Wrapped_High, Bus_Address, Brake_Time, Row_Count
};

// Splits a 64-bit value into the two signed words the table stores. For 5000000000 (0x1_2A05F200)
// that gives a low word of 0x2A05F200 and a high word of 1.
int32_t Low(uint64_t v) { return int32_t(uint32_t(v)); }
int32_t High(uint64_t v) { return int32_t(uint32_t(v >> 32)); }

// Loads the definitions and connects a two-axis drive. The sink's log is printed when the load
// fails.
struct Fixture {
  T_Param_Table t;
  Fixture() {
    Recording_Sink sink;
    EXPECT_TRUE(Load_Param_Definitions(t, Data_File("param_file_types.par"), QString())) << sink.Log().toStdString();
    EXPECT_EQ(t.Count(), Row_Count);
    Connect(2);
  }
  // Present on the axes the drive has (a common parameter on its first axis),
  // every value valid, the limits of the type, and a value per axis.
  void Connect(int axes) {
    for (int r = 0; r < t.Count(); ++r)
      for (int a = 0; a < 2; ++a) {
        T_Param_Axis& s = t.T_Pole_Param[r].Axis_Param[a];
        // A common parameter (Combine != 0) is only ever present on axis 0.
        s.Enable = a < axes && (a == 0 || t.T_Pole_Param[r].Combine == 0);
        s.Correct_Value = bool(s.Enable);
      }
    // Device_RO_Type is derived from the range, which is why it is computed again once the brake
    // time's limits change below.
    t.Set_Offline_Limits();
    for (int r = 0; r < t.Count(); ++r) t.T_Pole_Param[r].Device_RO_Type = t.Param_Range_Not_Set(r);
    // Brake time: the drive allows no value (minimum above maximum).
    t.T_Pole_Param[Brake_Time].Range_Min = 10;
    t.T_Pole_Param[Brake_Time].Range_Max = 0;
    t.T_Pole_Param[Brake_Time].Device_RO_Type = t.Param_Range_Not_Set(Brake_Time);
    for (int a = 0; a < 2; ++a) {
      // Axis 1 gets negated values, so its lines differ from axis 0's in sign, hexadecimal and
      // typed text.
      const int32_t s = a == 0 ? 1 : -1;
      t.Store_Value(Int_Value, a, s * 1500);
      t.Store_Value(Hex_Value, a, 0x5DC + a);
      t.Store_Value(Bin_Value, a, 0x81 << a);
      t.Store_Value(Code, a, 0x3156524B);  // "KRV1"
      t.Store_Value(Address, a, 0x0A00A8C0 + (a << 24));  // 192.168.0.10 / .11
      // -1 in an unsigned parameter is the bit pattern of 4294967295.
      t.Store_Value(Unsigned, a, a == 0 ? -1 : 4000);
      // Floats and doubles are stored as their raw bits.
      t.Store_Value(Float_Value, a, std::bit_cast<int32_t>(a == 0 ? 1.5f : -24.25f));
      const uint64_t i64 = uint64_t(s * int64_t(5000000000));
      t.Store_Value_Pair(Int64_Value, a, Low(i64), High(i64));
      t.Store_Value_Pair(Hex64_Value, a, 0x12345678, int32_t(0x9ABCDEF0u));
      t.Store_Value_Pair(Bin64_Value, a, 5, 1);
      // Both words -1 give the largest unsigned 64-bit value.
      t.Store_Value_Pair(UInt64_Value, a, -1, -1);
      const uint64_t d = std::bit_cast<uint64_t>(a == 0 ? 2.5 : -0.125);
      t.Store_Value_Pair(Double_Value, a, Low(d), High(d));
      t.Store_Value(Mode, a, a + 1);
      t.Store_Value_Pair(MAC, a, 0x56000001 + a, 0x024B);
      t.Store_Value(Winding_Temp, a, 1039 + a);
      t.Store_Value_Pair(Wrapped, a, 7 + a, 0);
      t.Store_Value(Brake_Time, a, 3);
    }
    // The common bus address has only axis 0's value.
    t.Store_Value(Bus_Address, 0, 12);
  }
};

// ---------------------------------------------------------------------------
// Writing

TEST(Param_File, KeysAndPairKeys) {
  // Keys read group_item_axis with three-digit fields. A pair key names the same parameter on the
  // other axis, one group up here (005_001_0 and 006_001_1). A common parameter pairs with itself.
  // Item 0 of group 7 pairs with item 0 of group 8.
  Fixture f;
  struct Case {
    int row, axis;
    const char* key;
    const char* pair;
  } cases[] = {{Int_Value, 0, "005_001_0", "006_001_1"}, {Int_Value, 1, "006_001_1", "005_001_0"},
               {Bus_Address, 0, "000_012_0", "000_012_0"}, {Wrapped_High, 0, "007_000_0", "008_000_1"},
               {Wrapped_High, 1, "008_000_1", "007_000_0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Param_File_Key(f.t, c.row, c.axis), QString::fromLatin1(c.key)) << c.row;
    EXPECT_EQ(Param_File_Pair_Key(f.t, c.row, c.axis), QString::fromLatin1(c.pair)) << c.row;
  }
}

TEST(Param_File, ColumnsOfALine) {
  Fixture f;
  // The three leading spaces are added by the test, so the column offsets below start at 3.
  const QString line = QStringLiteral("   ") + Param_File_Line(f.t, Int_Value, 0);
  EXPECT_EQ(line.mid(3, 9), QStringLiteral("005_001_0"));
  EXPECT_EQ(line[12], QLatin1Char('='));
  EXPECT_EQ(line.mid(13, 16), QStringLiteral("1500            "));
  EXPECT_EQ(line.mid(29, 4), QStringLiteral("//  "));
  EXPECT_EQ(line.mid(33, 16), QStringLiteral("[rpm]           "));
  EXPECT_EQ(line.mid(49, 14), QStringLiteral("<006_001_1>   "));
  EXPECT_EQ(line.mid(63, 14), QStringLiteral("{0x0000 05DC} "));
  EXPECT_EQ(line.mid(77, 20), QStringLiteral("{1 500}             "));
  EXPECT_EQ(line.mid(97), QStringLiteral("Drive -> Int value"));
  // A second row ends with its hexadecimal value.
  const QString second = Param_File_Line(f.t, Int64_High, 1);
  // The high word of -5000000000 is floor(-5e9 / 2^32) = -2, shown as 0xFFFF FFFE. A second row
  // has no unit, no typed value and no name.
  EXPECT_EQ(second, QStringLiteral("006_009_1=-2              //                  <005_009_0>   {0xFFFF FFFE} "));
  // Long fields push the rest to the right, uncut.
  f.t.T_Pole_Param[Int_Value].Unit_ = QStringLiteral("revolutions per minute");
  EXPECT_TRUE(Param_File_Line(f.t, Int_Value, 0).contains(QStringLiteral("[revolutions per minute]<006_001_1>")));
}

// The whole file, byte for byte: header, the three groups, every value type
// with its typed text, second rows, the common line and both read-only prefixes.
TEST(Param_File, EveryTypeAsTheFileHoldsIt) {
  // A fixed date is passed in so that the header, and with it the file, is the same on every run.
  // On a mismatch the lines are compared one by one to point at the first difference, and then the
  // test fails.
  Fixture f;
  T_Param_File_Counts counts;
  int steps = 0;
  const QStringList lines = Build_Param_File_Lines(f.t, {true, true, true}, QStringLiteral("14.12.2026 19:30:00"),
                                                   counts, [&] { ++steps; });
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("all.KRvP"));
  TMemTextFile file;
  for (const QString& l : lines) file.Writeln(l);
  ASSERT_TRUE(file.SaveToFile(path, cfUNICODE));
  QFile written(path), golden(Data_File("param_file_types.KRvP"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
  const QByteArray got = written.readAll(), want = golden.readAll();
  if (got != want) {
    const QStringList want_lines = TMemTextFile::Split_Lines(TMemTextFile::Decode_Bytes(want));
    for (int k = 0; k < std::max(lines.size(), want_lines.size()); ++k)
      EXPECT_EQ(lines.value(k).toStdString(), want_lines.value(k).toStdString()) << "line " << k + 1;
    FAIL() << "the file differs from " << golden.fileName().toStdString();
  }
  // Writable lines: the common bus address; per axis every row but the MAC
  // pair, the temperature and the brake time.
  EXPECT_EQ(counts.Common, 1);
  // 25 rows minus the common bus address and those four rows give 20 lines per axis.
  EXPECT_EQ(counts.Axis_1, Row_Count - 1 - 4);
  EXPECT_EQ(counts.Axis_2, Row_Count - 1 - 4);
  EXPECT_EQ(steps, 3 * 3);  // rows 0, 10 and 20 of each group
}

TEST(Param_File, GroupsHoldWhatTheDriveHas) {
  // One axis connected, and common not chosen: the common header is missing, and the axis-2 group
  // is only its header and two blank lines, with a count of 0.
  Fixture f;
  f.Connect(1);
  T_Param_File_Counts counts;
  const QStringList lines = Build_Param_File_Lines(f.t, {false, true, true}, QString(), counts);
  EXPECT_EQ(lines.indexOf(QStringLiteral("// {Common_Parameters}")), -1);
  const int second = lines.indexOf(QStringLiteral("// {Parameters_Axis_2}"));
  ASSERT_GT(second, 0);
  EXPECT_EQ(lines.mid(second), (QStringList{QStringLiteral("// {Parameters_Axis_2}"), QString(), QString()}));
  EXPECT_EQ(counts.Axis_2, 0);
  EXPECT_EQ(counts.Common, 0);
}

// ---------------------------------------------------------------------------
// Reading

struct Read_Case {
  const char* line;
  int code;
  const char* key;
  int group, item, axis;
  int32_t value;
  const char* popis;
  bool pair;
  int pair_group, pair_item, pair_axis;
};

// Code 3 marks a bad key: not numeric, above 255, negative, a field missing or extra, or an axis
// other than 0 or 1. Code 4 marks a good key whose value is missing, not an integer, outside int32
// or two numbers; INT32_MIN itself passes. The description is the text after the last '}', or
// everything after "//" when there is none. A pair is recognised here only when a valid <key>
// opens the comment.
const Read_Case Read_Cases[] = {
    {"005_001_0=1500            //  [rpm]           <006_001_1>   {0x0000 05DC} {1 500}             Drive -> Int value",
     0, "005_001_0", 5, 1, 0, 1500, "Drive -> Int value", true, 6, 1, 1},
    {"006_009_1=-2              //                  <005_009_0>   {0xFFFF FFFE} ", 0, "006_009_1", 6, 9, 1, -2, "",
     true, 5, 9, 0},
    {"000_012_0 = 12 // [] <000_012_0> {0x0000 000C} {12} Network -> Bus address", 0, "000_012_0", 0, 12, 0, 12,
     "Network -> Bus address", true, 0, 12, 0},
    {"5_1_1=$FF", 0, "5_1_1", 5, 1, 1, 255, "", false, 0, 0, 0},
    {"005_001_0=-1// no braces here", 0, "005_001_0", 5, 1, 0, -1, "no braces here", false, 0, 0, 0},
    {"005_001_0=7 // <bad_key> {1} x", 0, "005_001_0", 5, 1, 0, 7, "x", false, 0, 0, 0},
    {"005_001_0=7 // <006_001_1> no brace", 0, "005_001_0", 5, 1, 0, 7, "<006_001_1> no brace", false, 0, 0, 0},
    {"005_001_0=7 // {a} <006_001_1> {b} c", 0, "005_001_0", 5, 1, 0, 7, "c", false, 0, 0, 0},
    {"005_001_0=7 // <256_001_1> {b}", 0, "005_001_0", 5, 1, 0, 7, "", false, 0, 0, 0},
    {"019_006_2=5", 3, "019_006_2", 0, 0, 0, 0, "", false, 0, 0, 0},
    {"256_001_0=5", 3, "256_001_0", 0, 0, 0, 0, "", false, 0, 0, 0},
    {"ab_001_0=5", 3, "ab_001_0", 0, 0, 0, 0, "", false, 0, 0, 0},
    {"019_006=5", 3, "019_006", 0, 0, 0, 0, "", false, 0, 0, 0},
    {"019_-06_0=5", 3, "019_-06_0", 0, 0, 0, 0, "", false, 0, 0, 0},
    {"019_006_0_1=5", 3, "019_006_0_1", 0, 0, 0, 0, "", false, 0, 0, 0},
    {"019_006_0=1.5", 4, "019_006_0", 19, 6, 0, 0, "", false, 0, 0, 0},
    {"019_006_0", 4, "019_006_0", 19, 6, 0, 0, "", false, 0, 0, 0},
    {"019_006_0=", 4, "019_006_0", 19, 6, 0, 0, "", false, 0, 0, 0},
    {"019_006_0=2147483648", 4, "019_006_0", 19, 6, 0, 0, "", false, 0, 0, 0},
    {"019_006_0=-2147483648", 0, "019_006_0", 19, 6, 0, INT32_MIN, "", false, 0, 0, 0},
    {"019_006_0=1 2", 4, "019_006_0", 19, 6, 0, 0, "", false, 0, 0, 0},
};

// The address is checked only when the key parsed, and the description and pair only when the
// whole line did.
TEST(Param_File, ReadingALine) {
  for (const Read_Case& c : Read_Cases) {
    SCOPED_TRACE(c.line);
    T_Def_Load_Param r;
    Parse_Param_File_Line(QString::fromLatin1(c.line), r);
    EXPECT_EQ(r.Kod_Chyby, c.code);
    EXPECT_EQ(r.Oznaceni, QString::fromLatin1(c.key));
    if (c.code == 3) continue;
    EXPECT_EQ(r.Adr_Group, c.group);
    EXPECT_EQ(r.Adr_Item, c.item);
    EXPECT_EQ(r.Axis, c.axis);
    EXPECT_EQ(r.Hodnota, c.value);
    if (c.code != 0) continue;
    EXPECT_EQ(r.Popis, QString::fromLatin1(c.popis));
    EXPECT_EQ(r.Adr_Zameny_OK, c.pair);
    EXPECT_EQ(r.Adr_Group_Zamena, c.pair_group);
    EXPECT_EQ(r.Adr_Item_Zamena, c.pair_item);
    EXPECT_EQ(r.Axis_Zamena, c.pair_axis);
  }
}

TEST(Param_File, DataLinesAreNumberedAndBadOnesReported) {
  // Blank lines, "{...}" headers and lines commented out with "//", even after spaces, are
  // skipped, which leaves 4 data lines.
  const QStringList lines = {
      QStringLiteral("// {Info}"),
      QStringLiteral("   "),
      QStringLiteral("   005_001_0=1"),
      QStringLiteral("// 005_002_0=2"),        // read-only: kept in the file, never read
      QStringLiteral("  // 005_003_0=3"),
      QStringLiteral("x_1_0=4 // bad key"),
      QStringLiteral("005_004_0=4.5"),
      QStringLiteral("\t005_005_1=5\t"),
  };
  EXPECT_EQ(Count_Param_File_Data_Lines(lines), 4);
  T_Pole_Load_Param rows(4);
  std::vector<std::pair<int, QString>> bad;
  // The callback gets the 0-based index among the data rows, while Radek_Souboru numbers them from
  // 1.
  Read_Param_File_Lines(lines, rows, [&](int k, const QString& line) { bad.emplace_back(k, line); });
  ASSERT_EQ(rows.size(), 4u);
  const int numbers[] = {1, 2, 3, 4};
  const int codes[] = {0, 3, 4, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rows[k].Radek_Souboru, numbers[k]);
    EXPECT_EQ(rows[k].Kod_Chyby, codes[k]);
    // Freshly read rows are neither matched to a parameter nor marked for writing.
    EXPECT_EQ(rows[k].Index_Param, -1);
    EXPECT_FALSE(rows[k].Flag_Lze_Nacist);
  }
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0], std::make_pair(1, QStringLiteral("x_1_0=4 // bad key")));
  EXPECT_EQ(bad[1], std::make_pair(2, QStringLiteral("005_004_0=4.5")));
  // Tabs around the value are trimmed as well.
  EXPECT_EQ(rows[3].Hodnota_Str, QStringLiteral("5"));
}

// UTF-8 and Windows-1252 are told apart without a byte-order mark, and UTF-16 is read by its mark.
// Binary data, a missing path and a folder are all refused.
TEST(Param_File, FilesThatCanAndCanNotBeRead) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  };
  // The unit holds the micro sign as two UTF-8 bytes, which must survive decoding.
  const QByteArray text = "// {Info}\r\n   005_001_0=1500 // [\xC2\xB5m]\r\n";
  struct Case {
    const char* name;
    QString path;
    bool readable;
  } cases[] = {
      {"UTF-8 without a mark", write("plain.KRvP", text), true},
      {"Windows-1252 without a mark", write("cp1252.KRvP", "   005_001_0=1 // [\xB5m]\r\n"), true},
      {"UTF-16 with its mark", write("wide.KRvP", QByteArray("\xFF\xFE", 2) + QByteArray::fromRawData(
                                                      reinterpret_cast<const char*>(u"   005_001_0=1\r\n"), 32)),
       true},
      {"binary", write("binary.KRvP", QByteArray("\x7F" "ELF\x02\x01\x01\x00\x00\x00", 10)), false},
      {"missing", dir.filePath(QStringLiteral("missing.KRvP")), false},
      {"a folder", dir.path(), false},
  };
  for (const Case& c : cases) {
    QStringList lines;
    EXPECT_EQ(Load_Param_File_Lines(c.path, lines), c.readable) << c.name;
    if (c.readable) {
      EXPECT_EQ(Count_Param_File_Data_Lines(lines), 1) << c.name;
    }
  }
  QStringList lines;
  ASSERT_TRUE(Load_Param_File_Lines(cases[0].path, lines));
  // The line ending is stripped and the UTF-8 bytes are decoded.
  EXPECT_EQ(lines[1], QString::fromUtf8("   005_001_0=1500 // [\xC2\xB5m]"));
  // Larger than any parameter file: refused before it is read.
  QFile huge(dir.filePath(QStringLiteral("huge.KRvP")));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  // resize makes the file one byte over the limit without writing its contents.
  ASSERT_TRUE(huge.resize(Max_Param_File_Bytes + 1));
  huge.close();
  EXPECT_FALSE(Load_Param_File_Lines(huge.fileName(), lines));
}

// ---------------------------------------------------------------------------
// Loading: matching, swap, checks, lists

T_Def_Load_Param Row_At(int group, int item, int axis, int32_t value, const char* pair = nullptr) {
  // Load rows are built by parsing a real line. With a pair key, the comment opens with it and a
  // brace follows, which is the form the reader accepts.
  T_Def_Load_Param r;
  QString line = QStringLiteral("%1_%2_%3=%4").arg(group).arg(item).arg(axis).arg(value);
  if (pair) line += QStringLiteral(" // <") + QString::fromLatin1(pair) + QStringLiteral("> {x}");
  Parse_Param_File_Line(line, r);
  return r;
}

// Rows are matched to table rows by their exact address, second rows included. A group flag is set
// only by a matched row of that group. 6_1_0 names axis 1's group with axis 0, so it matches
// nothing and gets code 7.
TEST(Param_File_Load, MatchingByAddressAndTheGroupsOfAFile) {
  Fixture f;
  struct Case {
    const char* name;
    T_Pole_Load_Param rows;
    std::vector<int> index;  // -1: code 7
    bool common, axis_1, axis_2;
  } cases[] = {
      {"common only", {Row_At(0, 12, 0, 5)}, {Bus_Address}, true, false, false},
      {"both axes", {Row_At(5, 1, 0, 5), Row_At(6, 1, 1, 5)}, {Int_Value, Int_Value}, false, true, true},
      {"second rows match", {Row_At(5, 9, 0, 5), Row_At(7, 0, 0, 1)}, {Int64_High, Wrapped_High}, false, true, false},
      {"an address of the other axis", {Row_At(6, 1, 0, 5), Row_At(99, 1, 1, 5)}, {-1, -1}, false, false, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const T_Param_File_Groups has = Match_Load_Rows(f.t, c.rows);
    EXPECT_EQ(has.Common, c.common);
    EXPECT_EQ(has.Axis_1, c.axis_1);
    EXPECT_EQ(has.Axis_2, c.axis_2);
    for (size_t k = 0; k < c.rows.size(); ++k) {
      EXPECT_EQ(c.rows[k].Index_Param, c.index[k]) << k;
      EXPECT_EQ(c.rows[k].Kod_Chyby, c.index[k] < 0 ? 7 : 0) << k;
    }
  }
}

// A matched axis row takes its pair's address. The common row stays. An unmatched row takes the
// pair key from its own line (099_002_1), or stays as it is without one. Item 255 of group 7 and
// its high half at item 0 both move to group 8 on axis 1.
TEST(Param_File_Load, TheSwapTakesTheOtherAxissAddress) {
  Fixture f;
  T_Pole_Load_Param rows = {Row_At(5, 1, 0, 11), Row_At(0, 12, 0, 12), Row_At(99, 1, 0, 13, "099_002_1"),
                            Row_At(99, 3, 0, 14), Row_At(7, 255, 0, 15), Row_At(7, 0, 0, 16)};
  Match_Load_Rows(f.t, rows);
  Swap_Load_Rows(f.t, rows);
  struct Expected {
    int group, item, axis;
    bool swapped;
  } expected[] = {{6, 1, 1, true}, {0, 12, 0, false}, {99, 2, 1, true}, {99, 3, 0, false}, {8, 255, 1, true},
                  {8, 0, 1, true}};
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rows[k].Adr_Group, expected[k].group);
    EXPECT_EQ(rows[k].Adr_Item, expected[k].item);
    EXPECT_EQ(rows[k].Axis, expected[k].axis);
    EXPECT_EQ(rows[k].Flag_Zamena_Osy, expected[k].swapped);
  }
}

struct Check_Case {
  const char* name;
  T_Pole_Load_Param rows;
  T_Param_File_Choice choice;
  std::vector<int> codes;   // after the checks
  std::vector<bool> write;  // marked to be written
  bool all_good;
};

TEST(Param_File_Load, ChecksByTypeAndGroup) {
  Fixture f;
  f.Connect(1);  // a one-axis drive
  // Limits: signed 64-bit up to 2^53 + 1 (a double holds only 2^53 + 2 near it).
  const int64_t top = (int64_t(1) << 53) + 1;
  // Each 64-bit limit is split over the low row and the high row, like the values.
  f.t.T_Pole_Param[Int64_Value].Range_Min = Low(uint64_t(-top));
  f.t.T_Pole_Param[Int64_High].Range_Min = High(uint64_t(-top));
  f.t.T_Pole_Param[Int64_Value].Range_Max = Low(uint64_t(top));
  f.t.T_Pole_Param[Int64_High].Range_Max = High(uint64_t(top));
  f.t.T_Pole_Param[Int_Value].Range_Min = -100;
  f.t.T_Pole_Param[Int_Value].Range_Max = 100;
  f.t.T_Pole_Param[Float_Value].Range_Min = std::bit_cast<int32_t>(-2.0f);
  f.t.T_Pole_Param[Float_Value].Range_Max = std::bit_cast<int32_t>(2.0f);
  const uint64_t over = uint64_t(top + 1), at = uint64_t(top);
  const T_Param_File_Choice axis_1{false, true, false, false}, all{true, true, true, false};
  // A file holding 4294967295 writes it as -1 and passes. Floats are compared as floats from their
  // bits, so 2.0 passes and 2.5 fails. The two 64-bit halves are paired by address in either
  // order, and a lone half fails with 6. One above the limit marks only the first line with 6, yet
  // neither half is written. Rows absent on the drive get 5. Rows not chosen keep 0 and are not
  // written. Unknown addresses keep 7 but are still written raw without failing the result.
  Check_Case cases[] = {
      {"in and out of range", {Row_At(5, 1, 0, 100), Row_At(5, 1, 0, 101), Row_At(5, 1, 0, -101)}, axis_1,
       {0, 6, 6}, {true, false, false}, false},
      {"unsigned 4294967295 written as -1", {Row_At(5, 6, 0, -1)}, axis_1, {0}, {true}, true},
      {"float by its bits", {Row_At(5, 7, 0, std::bit_cast<int32_t>(2.0f)), Row_At(5, 7, 0, std::bit_cast<int32_t>(2.5f))},
       axis_1, {0, 6}, {true, false}, false},
      {"64-bit exactly at and above the limit", {Row_At(5, 8, 0, Low(at)), Row_At(5, 9, 0, High(at))}, axis_1,
       {0, 0}, {true, true}, true},
      {"64-bit one above: the first line only", {Row_At(5, 8, 0, Low(over)), Row_At(5, 9, 0, High(over))}, axis_1,
       {6, 0}, {false, false}, false},
      {"high half before the low half", {Row_At(5, 9, 0, High(at)), Row_At(5, 8, 0, Low(at))}, axis_1, {0, 0},
       {true, true}, true},
      {"low half without its high half", {Row_At(5, 8, 0, 1)}, axis_1, {6}, {false}, false},
      {"high half without its low half", {Row_At(5, 9, 0, 1)}, axis_1, {6}, {false}, false},
      {"high half of item 255 at item 0", {Row_At(7, 255, 0, 1), Row_At(7, 0, 0, 0)}, axis_1, {0, 0}, {true, true},
       true},
      {"text types are not checked", {Row_At(5, 4, 0, -5), Row_At(5, 5, 0, -5), Row_At(5, 20, 0, 3), Row_At(5, 21, 0, 9)},
       axis_1, {0, 0, 0, 0}, {true, true, true, true}, true},
      {"not on the drive", {Row_At(6, 1, 1, 5)}, all, {5}, {false}, false},
      {"not chosen", {Row_At(5, 1, 0, 500), Row_At(0, 12, 0, 1)}, {false, false, true, false}, {0, 0},
       {false, false}, true},
      {"limits that allow no value", {Row_At(9, 1, 0, 5)}, all, {6}, {false}, false},
      {"unknown address written raw", {Row_At(99, 1, 0, 5)}, axis_1, {7}, {true}, true},
  };
  for (Check_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match_Load_Rows(f.t, c.rows);
    std::vector<int> logged;
    // The logger must be called exactly once for each row left with a non-zero code.
    EXPECT_EQ(Select_And_Check_Load_Rows(f.t, c.rows, c.choice, [&](int, int, int k) { logged.push_back(k); }),
              c.all_good);
    for (size_t k = 0; k < c.rows.size(); ++k) {
      EXPECT_EQ(c.rows[k].Kod_Chyby, c.codes[k]) << k;
      EXPECT_EQ(c.rows[k].Flag_Lze_Nacist, c.write[k]) << k;
      const bool log = c.codes[k] != 0;
      EXPECT_EQ(std::count(logged.begin(), logged.end(), int(k)), log ? 1 : 0) << k;
    }
  }
}

TEST(Param_File_Load, UnmatchedRowsWithASwap) {
  Fixture f;
  T_Pole_Load_Param rows = {Row_At(99, 1, 0, 5, "099_001_1"), Row_At(99, 2, 0, 6)};
  Match_Load_Rows(f.t, rows);
  Swap_Load_Rows(f.t, rows);
  // With every choice ticked, the row without a pair key cannot be placed, so the result is false.
  EXPECT_FALSE(Select_And_Check_Load_Rows(f.t, rows, {true, true, true, true}));
  EXPECT_TRUE(rows[0].Flag_Lze_Nacist);   // took its pair key
  EXPECT_FALSE(rows[1].Flag_Lze_Nacist);  // nowhere to go
  EXPECT_EQ(rows[1].Kod_Chyby, 7);
}

TEST(Param_File_Load, TheTwoListsAndTheDrivesStatuses) {
  Fixture f;
  T_Pole_Load_Param rows = {Row_At(5, 1, 0, 7), Row_At(99, 1, 0, 8), Row_At(6, 1, 1, 9), Row_At(99, 2, 1, 10),
                            Row_At(5, 1, 0, 1000000)};
  f.t.T_Pole_Param[Int_Value].Range_Max = 100;
  Match_Load_Rows(f.t, rows);
  // Row 4 is out of range (1000000 > 100) and ends up in neither list.
  EXPECT_FALSE(Select_And_Check_Load_Rows(f.t, rows, {true, true, true, false}));
  T_Load_Request writes = Build_Write_List(f.t, rows);
  T_Load_Request raw = Build_Raw_List(rows);
  ASSERT_EQ(writes.Items.size(), 2u);
  ASSERT_EQ(raw.Items.size(), 2u);
  // Matched rows go to the write list and unmatched ones to the raw list, each in file order.
  EXPECT_EQ(writes.Rows, (std::vector<int>{0, 2}));
  EXPECT_EQ(raw.Rows, (std::vector<int>{1, 3}));
  // The packed item's fields as copies.
  const T_RW_Item w = writes.Items[1], r = raw.Items[1];
  EXPECT_EQ(int(w.Command), 2);
  EXPECT_EQ(int(w.Group), 6);
  EXPECT_EQ(int(w.Item), 1);
  EXPECT_EQ(int32_t(w.Value), 9);
  EXPECT_EQ(int(w.Par_Array_Index), int(Int_Value));
  EXPECT_EQ(int(w.Par_Array_Axis), 1);
  // A raw item points at the load row itself (index 3), marked with Load_Table_Axis in place of a
  // table axis.
  EXPECT_EQ(int(r.Par_Array_Axis), int(Load_Table_Axis));
  EXPECT_EQ(int(r.Par_Array_Index), 3);
  // The targets are marked as under way with the file's text.
  EXPECT_FALSE(f.t.T_Pole_Param[Int_Value].Axis_Param[1].Correct_Value);
  EXPECT_EQ(f.t.Incorrect_Text(Int_Value, 1), QStringLiteral("9"));

  writes.Items[1].Status = 3;
  raw.Items[0].Status = 0;
  raw.Items[1].Status = 2;
  // A failing status becomes 100 plus the status (3 gives 103, 2 gives 102). Status 0 leaves the
  // code at 0, and any failure makes the result false.
  EXPECT_FALSE(Apply_Write_Statuses(rows, writes));
  EXPECT_FALSE(Apply_Raw_Statuses(rows, raw));
  const int codes[] = {0, 0, 103, 102, 6};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(rows[k].Kod_Chyby, codes[k]) << k;
  // Only rows with a non-zero code are listed, and the key is the unpadded text of the line, such
  // as "6_1_1".
  const std::vector<T_Load_Error_Row> errors = Load_Error_Rows(rows);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].Oznaceni, QStringLiteral("6_1_1"));
  EXPECT_EQ(errors[0].Kod_Chyby, 103);
  EXPECT_EQ(errors[2].Kod_Chyby, 6);
}

TEST(Param_File_Load, ErrorWindowTexts) {
  // Codes without their own text fall back to "other error".
  const std::pair<int, const char*> cases[] = {{6, "value range"},     {7, "APP support"}, {102, "invalid address"},
                                               {103, "range / RO"},    {104, "invalid data"}, {5, "other error"},
                                               {101, "other error"},   {255, "other error"}};
  for (const auto& c : cases) EXPECT_EQ(Load_Error_Text(c.first), QString::fromLatin1(c.second)) << c.first;
}

TEST(Param_File_Load, TheButtonRule) {
  // Each chosen group needs a drive axis to land on. Without a swap, axis 1 needs the first axis;
  // with a swap it needs the second, and axis 2 the other way round. Common needs no axis, and
  // nothing chosen keeps the button off.
  struct Case {
    bool common, axis_1, axis_2, swapped, first, second, enabled;
  } cases[] = {
      {false, false, false, false, true, true, false},  // nothing ticked
      {true, false, false, false, false, false, true},  // common alone needs no axis
      {false, true, false, false, true, false, true},
      {false, true, false, false, false, true, false},  // axis 1 onto a missing first axis
      {false, true, false, true, false, true, true},    // swapped onto the second axis
      {false, true, false, true, true, false, false},
      {false, false, true, false, true, false, false},
      {false, false, true, true, true, false, true},    // axis 2 swapped onto the first
      {true, true, true, false, true, true, true},
      {true, true, true, true, true, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Param_File_Button_Enabled(c.common, c.axis_1, c.axis_2, c.swapped, c.first, c.second), c.enabled)
        << c.common << c.axis_1 << c.axis_2 << c.swapped << c.first << c.second;
}

TEST(Param_File_Load, LogLinesOfARow) {
  Fixture f;
  f.t.T_Pole_Param[Int_Value].Range_Min = -100;
  f.t.T_Pole_Param[Int_Value].Range_Max = 100;
  // An unknown row is logged by its key, and a parameter without a row by its name, axis (or
  // "Common") and value. Code 6 adds the range with four decimals, and code 5 adds that the device
  // lacks the parameter.
  T_Def_Load_Param unknown = Row_At(99, 1, 0, 5);
  unknown.Kod_Chyby = 7;
  T_Def_Load_Param out = Row_At(6, 1, 1, 500);
  out.Kod_Chyby = 6;
  T_Def_Load_Param absent = Row_At(6, 1, 1, 5);
  absent.Kod_Chyby = 5;
  struct Case {
    int param, axis;
    const T_Def_Load_Param* row;
    const char* log;
  } cases[] = {
      {-1, 0, &unknown, "   - Invalid parameter: 99_1_0  [Not supported by application]\n"},
      {Int_Value, 0, nullptr, "   - Invalid parameter: Int value,   Axis 1   (Value = 1 500)\n"},
      {Bus_Address, 1, nullptr, "   - Invalid parameter: Bus address,   Common   (Value = 12)\n"},
      {Int_Value, 1, &out,
       "   - Invalid parameter: Int value,   Axis 2   (Value = -1 500)  [Value out of range   "
       "(-100.0000..100.0000)]\n"},
      {Int_Value, 1, &absent,
       "   - Invalid parameter: Int value,   Axis 2   (Value = -1 500)  [Parameter is not supported by the target "
       "device]\n"},
  };
  for (const Case& c : cases) {
    Recording_Sink sink;
    Log_Param_File_Row(f.t, c.param, c.axis, c.row);
    EXPECT_EQ(sink.Log(), QString::fromLatin1(c.log));
    // The name (or key) and the value stand out in red.
    ASSERT_GE(sink.texts.size(), 2u);
    // The second recorded piece of text, the name or key, is the one in red.
    EXPECT_EQ(sink.texts[1].colour, Log_Colour::Red);
  }
}

}  // namespace
