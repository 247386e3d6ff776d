#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <limits>

#include "Funkce_Rozlozeni.h"
#include "Hostile_Files.h"
#include "Ini_Document.h"
#include "MemTextFile.h"
#include "Test_Files.h"

namespace {

// A small layout of every block as the program writes it.
const char* const Fixture_Lines[] = {
    "[Main_Window]",
    "Left=120",
    "Top=40",
    "Width=1264",
    "Height=937",
    "WinState=2",
    "",
    "[Menu_Buttons]",
    "Monitor=-1",
    "Servis_Motion=0",
    "External_Osc=-1",
    "External_Prog=0",
    "Messages=0",
    "",
    "[Messages]",
    "Height=160",
    "",
    "[Servis_Motion]",
    "Height=95",
    "",
    "[Parameters]",
    "Width_Col_0=180",
    "Width_Col_1=90",
    "Width_Col_2=100",
    "Width_Col_3=60",
    "Width_Col_4=240",
    "",
    "[Monitors]",
    "Width=340",
    "Height_1=300",
    "",
    "[Monitor_1]",
    "Count=2",
    "Item_01__Adr_Group=1",
    "Item_01__Adr_Item=7",
    "Item_01__Unit_Type=3",
    "Item_01__Info=Motor: Current [A]",
    "Item_02__Adr_Group=2",
    "Item_02__Adr_Item=255",
    "Item_02__Unit_Type=1",
    "Item_02__Info=Motor: Speed [rpm]",
    "Col_0_Width=150",
    "Col_1_Width=70",
    "Col_2_Width=40",
    "",
    "[Monitor_2]",
    "Count=0",
    "Col_0_Width=151",
    "Col_1_Width=71",
    "Col_2_Width=41",
    "",
    "[Oscilloscope]",
    "Left=30",
    "Top=20",
    "Width=1000",
    "Height=700",
    "WinState=0",
    "Config_Height=260",
    "Channels_Col_Width=10,20",
    "",
    "[User_Prog]",
    "Left=50",
    "Top=60",
    "Width=1000",
    "Height=700",
    "WinState=0",
    "File=/home/user/Programs/Axis test.krvu",
};

QStringList Fixture() {
  QStringList l;
  for (const char* s : Fixture_Lines) l << QString::fromUtf8(s);
  return l;
}

QByteArray Utf16_File(const QStringList& lines) {
  QByteArray b("\xFF\xFE", 2);
  for (const QString& line : lines) {
    const QString t = line + QStringLiteral("\r\n");
    for (QChar c : t) {
      b.append(char(c.unicode() & 0xFF));
      b.append(char(c.unicode() >> 8));
    }
  }
  return b;
}

void Write_Osc_Part(TIni_Document& ini) {
  ini.Write_String(QStringLiteral("Oscilloscope"), QStringLiteral("Channels_Col_Width"), QStringLiteral("10,20"));
}

class Layout_Files : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
};

}  // namespace

// A file read into the record and written back gives the same bytes: the
// mark, UTF-16 LE, the sections and keys in their order, Booleans -1 / 0,
// each panel's height under the other panel's section.
TEST_F(Layout_Files, GoldenRoundTripKeepsEveryByte) {
  const QByteArray golden = Utf16_File(Fixture());
  Write_All(Path("golden.layout"), golden);

  TIni_Document in;
  ASSERT_TRUE(Load_Layout_File(in, Path("golden.layout")));
  const T_Layout l = Read_Layout(in, T_Layout{});
  EXPECT_EQ(l.Main_Window.WinState, Win_Maximised);
  EXPECT_EQ(l.Buttons, (std::array<bool, 5>{true, false, true, false, false}));
  EXPECT_EQ(l.Panel_Dolni_2_Height, 160);  // the manual-motion panel under [Messages]
  EXPECT_EQ(l.Panel_Dolni_1_Height, 95);   // the message panel under [Servis_Motion]
  ASSERT_EQ(l.Monitor[0].Items.size(), 2u);
  EXPECT_EQ(l.Monitor[0].Items[1].Adr_Item, 255);
  EXPECT_TRUE(l.Monitor[0].Items[1].Info.isEmpty());  // for the reader only
  EXPECT_TRUE(l.Monitor[1].Items.empty());
  EXPECT_EQ(l.User_Prog_File, QStringLiteral("/home/user/Programs/Axis test.krvu"));

  // The Info texts come from the parameters, not from the file.
  T_Layout out = l;
  out.Monitor[0].Items[0].Info = QStringLiteral("Motor: Current [A]");
  out.Monitor[0].Items[1].Info = QStringLiteral("Motor: Speed [rpm]");
  TIni_Document doc;
  Write_Layout(doc, out, T_Layout_Blocks::All(), Write_Osc_Part);
  ASSERT_TRUE(Save_Layout_File(doc, Path("again.layout")));
  EXPECT_EQ(Read_All(Path("again.layout")), golden);
}

// The user-program file name comes back from a saved layout file as it was:
// blanks at its ends, quotes and blanks inside it. A name with blanks at its
// ends, or between quotes itself, is kept between quotes; any other is
// written as it is.
TEST_F(Layout_Files, TheUserProgramFileNameComesBackAsItWasSaved) {
  struct Case {
    const char* name;
    QString file, line;
  } cases[] = {
      {"a trailing blank", QStringLiteral("/home/user/prog.krvu "), QStringLiteral("File=\"/home/user/prog.krvu \"")},
      {"trailing blanks and a tab", QStringLiteral("/x/prog \t "), QStringLiteral("File=\"/x/prog \t \"")},
      {"a trailing no-break space", QStringLiteral("/x/prog\u00A0"), QStringLiteral("File=\"/x/prog\u00A0\"")},
      {"a leading blank", QStringLiteral(" /x/prog"), QStringLiteral("File=\" /x/prog\"")},
      {"blanks inside", QStringLiteral("/x/Axis  test.krvu"), QStringLiteral("File=/x/Axis  test.krvu")},
      {"itself between quotes", QStringLiteral("\"/x/q\""), QStringLiteral("File=\"\"/x/q\"\"")},
      {"two quotes", QStringLiteral("\"\""), QStringLiteral("File=\"\"\"\"")},
      {"one quote", QStringLiteral("\""), QStringLiteral("File=\"")},
      {"a quote at one end", QStringLiteral("\"/x/q"), QStringLiteral("File=\"/x/q")},
      {"only a blank", QStringLiteral(" "), QStringLiteral("File=\" \"")},
      {"empty", QString(), QStringLiteral("File=")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Layout l;
    l.User_Prog_File = c.file;
    TIni_Document doc;
    Write_Layout(doc, l, T_Layout_Blocks{false, false, false, true});
    ASSERT_TRUE(Save_Layout_File(doc, Path("name.layout")));
    TIni_Document in;
    ASSERT_TRUE(Load_Layout_File(in, Path("name.layout")));
    EXPECT_TRUE(in.Lines().contains(c.line)) << in.Lines().join(QLatin1Char('|')).toStdString();
    T_Layout current;
    current.User_Prog_File = QStringLiteral("current.krvu");
    EXPECT_TRUE(Read_Layout(in, current).User_Prog_File == c.file)
        << Read_Layout(in, current).User_Prog_File.toStdString();
  }

  // Files of earlier versions, which wrote every name as it was, read as before.
  struct Old {
    const char* line;
    QString file;
  } old[] = {
      {"File=/home/user/Programs/Axis test.krvu", QStringLiteral("/home/user/Programs/Axis test.krvu")},
      {"File=   /x/prog.krvu   ", QStringLiteral("/x/prog.krvu")},
      {"File=/x/\"q\"", QStringLiteral("/x/\"q\"")},
      {"File=", QString()},
  };
  for (const Old& o : old) {
    SCOPED_TRACE(o.line);
    Write_All(Path("old.layout"), Utf16_File({QStringLiteral("[User_Prog]"), QString::fromUtf8(o.line)}));
    TIni_Document in;
    ASSERT_TRUE(Load_Layout_File(in, Path("old.layout")));
    EXPECT_TRUE(Read_Layout(in, T_Layout{}).User_Prog_File == o.file);
  }
}

TEST(Layout_Record, PanelHeightsAreStoredUnderEachOthersSection) {
  T_Layout l;
  l.Panel_Dolni_2_Height = 160;  // manual motion
  l.Panel_Dolni_1_Height = 80;   // messages
  TIni_Document doc;
  Write_Layout(doc, l, {true, false, false, false});
  EXPECT_EQ(doc.Read_Integer("Messages", "Height", 0), 160);
  EXPECT_EQ(doc.Read_Integer("Servis_Motion", "Height", 0), 80);
  const T_Layout back = Read_Layout(doc, T_Layout{});
  EXPECT_EQ(back.Panel_Dolni_2_Height, 160);
  EXPECT_EQ(back.Panel_Dolni_1_Height, 80);
}

TEST(Layout_Record, MaximisedWindowStoresItsNormalBoundsWithState2) {
  const T_Form_Position rec{100, 80, 1100, 700, Win_Normal, false};
  const T_Form_Position max = Position_To_Save(rec, QRect(0, 0, 1366, 740), Win_Maximised);
  EXPECT_EQ(QRect(max.Left, max.Top, max.Width, max.Height), QRect(100, 80, 1100, 700));
  EXPECT_EQ(max.WinState, Win_Maximised);
  const T_Form_Position normal = Position_To_Save(rec, QRect(5, 6, 1000, 600), Win_Normal);
  EXPECT_EQ(QRect(normal.Left, normal.Top, normal.Width, normal.Height), QRect(5, 6, 1000, 600));
  EXPECT_EQ(normal.WinState, Win_Normal);

  TIni_Document doc;
  T_Layout l;
  l.Main_Window = max;
  Write_Layout(doc, l, {true, false, false, false});
  EXPECT_EQ(doc.Read_Section("Main_Window"), QStringList({"Left", "Top", "Width", "Height", "WinState"}));
  EXPECT_EQ(doc.Read_Integer("Main_Window", "Width", 0), 1100);
  EXPECT_EQ(doc.Read_Integer("Main_Window", "WinState", 0), 2);
}

TEST(Layout_Record, MissingOrBadKeysKeepTheCurrentValues) {
  T_Layout current;
  current.Main_Window = {10, 20, 1264, 937, Win_Normal, false};
  current.Buttons = {true, false, false, true, false};
  current.Panel_Dolni_2_Height = 160;
  current.Panel_Dolni_1_Height = 80;
  current.Param_Col_Width = {1, 2, 3, 4, 5};
  current.Panel_Pravy_Width = 299;
  current.Panel_Monitor_1_Height = 329;
  current.Monitor[0].Col_Width = {7, 8, 9};
  current.Osc_Config_Height = 230;
  current.User_Prog_File = QStringLiteral("keep.krvu");
  TIni_Document doc(QStringList{"[Main_Window]", "Top=33", "Width=wide", "[Menu_Buttons]", "Monitor=0",
                                "External_Prog=5", "[Parameters]", "Width_Col_2=77", "[Monitor_1]", "Col_1_Width=66"});
  const T_Layout l = Read_Layout(doc, current);
  EXPECT_EQ(l.Main_Window.Left, 10);
  EXPECT_EQ(l.Main_Window.Top, 33);
  EXPECT_EQ(l.Main_Window.Width, 1264);  // not a number
  EXPECT_EQ(l.Buttons, (std::array<bool, 5>{false, false, false, true, false}));  // any nonzero is down
  EXPECT_EQ(l.Panel_Dolni_2_Height, 160);
  EXPECT_EQ(l.Panel_Dolni_1_Height, 80);
  EXPECT_EQ(l.Param_Col_Width, (std::array<int, 5>{1, 2, 77, 4, 5}));
  EXPECT_EQ(l.Panel_Pravy_Width, 299);
  EXPECT_EQ(l.Panel_Monitor_1_Height, 329);
  EXPECT_EQ(l.Monitor[0].Col_Width, (std::array<int, 3>{7, 66, 9}));
  EXPECT_EQ(l.Osc_Config_Height, 230);
  EXPECT_EQ(l.User_Prog_File, QStringLiteral("keep.krvu"));
}

TEST(Layout_Record, MonitorCountIsReadWithin0To30WithMissingEntryDefaults) {
  struct Case {
    const char* count;
    size_t items;
  } cases[] = {{"3", 3}, {"31", 30}, {"1000", 30}, {"-4", 0}, {"x", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    QStringList lines{"[Monitor_2]", "Item_01__Adr_Group=4"};
    if (c.count) lines << QStringLiteral("Count=") + QLatin1String(c.count);
    const T_Layout l = Read_Layout(TIni_Document(lines), T_Layout{});
    ASSERT_EQ(l.Monitor[1].Items.size(), c.items) << (c.count ? c.count : "none");
    if (c.items == 0) continue;
    EXPECT_EQ(l.Monitor[1].Items[0].Adr_Group, 4);
    EXPECT_EQ(l.Monitor[1].Items[0].Adr_Item, Layout_Missing_Address);
    EXPECT_EQ(l.Monitor[1].Items[2].Adr_Group, Layout_Missing_Address);
    EXPECT_EQ(l.Monitor[1].Items[2].Unit_Type, Layout_Any_Unit_Type);
  }
}

TEST(Layout_Record, GridsWriteTheirCountAndItemsInRowOrder) {
  T_Layout l;
  for (int i = 0; i < 3; ++i) l.Monitor[0].Items.push_back({1, 10 + i, 3, QStringLiteral("G: P%1 [u]").arg(i)});
  TIni_Document doc;
  Write_Layout(doc, l, {false, true, false, false});
  EXPECT_EQ(doc.Read_Sections(), QStringList({"Monitors", "Monitor_1", "Monitor_2"}));
  EXPECT_EQ(doc.Read_Integer("Monitor_1", "Count", -1), 3);
  EXPECT_EQ(doc.Read_Integer("Monitor_1", "Item_03__Adr_Item", -1), 12);
  EXPECT_EQ(doc.Read_String("Monitor_1", "Item_02__Info", ""), QStringLiteral("G: P1 [u]"));
  EXPECT_FALSE(doc.Value_Exists("Monitor_1", "Item_04__Adr_Group"));
  EXPECT_EQ(doc.Read_Section("Monitor_2"), QStringList({"Count", "Col_0_Width", "Col_1_Width", "Col_2_Width"}));
  EXPECT_EQ(doc.Read_Integer("Monitor_2", "Count", -1), 0);
}

TEST(Layout_Record, EachFlagWritesOnlyItsSections) {
  struct Case {
    T_Layout_Blocks blocks;
    QStringList sections;
  } cases[] = {
      {{false, false, true, false}, {"Oscilloscope"}},
      {{false, false, false, true}, {"User_Prog"}},
      {{true, false, false, false}, {"Main_Window", "Menu_Buttons", "Messages", "Servis_Motion", "Parameters"}},
      {{false, false, false, false}, {}},
  };
  for (const Case& c : cases) {
    TIni_Document doc;
    Write_Layout(doc, T_Layout{}, c.blocks, Write_Osc_Part);
    EXPECT_EQ(doc.Read_Sections(), c.sections);
  }
  TIni_Document osc;
  Write_Layout(osc, T_Layout{}, {false, false, true, false}, Write_Osc_Part);
  EXPECT_EQ(osc.Read_Section("Oscilloscope"), QStringList({"Left", "Top", "Width", "Height", "WinState",
                                                           "Config_Height", "Channels_Col_Width"}));
}

TEST(Layout_Files_Names, AutomaticLayoutFile) {
  EXPECT_EQ(Auto_Layout_File("/p/Layout/"), QStringLiteral("/p/Layout/AutoSave.layout"));
  EXPECT_EQ(Auto_Layout_File("/p/Layout"), QStringLiteral("/p/Layout/AutoSave.layout"));
}

TEST_F(Layout_Files, MissingOrUnreadableFileLeavesTheDocument) {
  TIni_Document doc(QStringList{"[A]", "k=1"});
  EXPECT_FALSE(Load_Layout_File(doc, Path("none.layout")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.layout"));
  EXPECT_FALSE(Load_Layout_File(doc, Path("folder.layout")));
  EXPECT_EQ(doc.Read_Integer("A", "k", 0), 1);
}

// Files that cannot be read whole: refused at once with the reason, the
// document left as it was; the largest file that is read is read.
TEST_F(Layout_Files, FilesThatCannotBeReadWholeLeaveTheDocument) {
  const QByteArray head = "[Monitors]\r\nWidth=333\r\n";
  int n = 0;
  for (const THostile_File& c : Hostile_Files(Layout_File_Max_Bytes, "4 MiB", head)) {
    SCOPED_TRACE(c.name);
    const QString file = Path(QStringLiteral("hostile_%1.layout").arg(++n));
    ASSERT_TRUE(c.make(file));
    THang_Guard guard("reading a layout file");
    TIni_Document doc(QStringList{"[Monitors]", "Width=1"});
    QString why = "untouched";
    EXPECT_FALSE(Load_Layout_File(doc, file, &why));
    EXPECT_EQ(why, c.reason);
    EXPECT_EQ(doc.Read_Integer("Monitors", "Width", 0), 1);
  }
  ASSERT_TRUE(Make_Sparse_File(Path("largest.layout"), Layout_File_Max_Bytes, head));
  TIni_Document largest;
  EXPECT_TRUE(Load_Layout_File(largest, Path("largest.layout")));
  EXPECT_EQ(largest.Read_Integer("Monitors", "Width", 0), 333);
  // A missing file is no error to tell.
  TIni_Document doc;
  QString why = "untouched";
  EXPECT_FALSE(Load_Layout_File(doc, Path("none.layout"), &why));
  EXPECT_TRUE(why.isEmpty());
}

// A layout that would be larger than a layout file may be is not saved, nor
// is one over a FIFO or through a link to one (the automatic layout file
// too): the reason is told and the name keeps what it was.
TEST_F(Layout_Files, SavesThatWouldNotBeReadBackAreRefused) {
  const QString auto_file = Auto_Layout_File(Path(QString()));
  ASSERT_TRUE(Make_Fifo(Path("fifo")));
  ASSERT_TRUE(QFile::link(Path("fifo"), auto_file));
  Write_All(Path("big.layout"), "[Monitors]\r\nWidth=333\r\n");
  TIni_Document small(QStringList{"[Monitors]", "Width=1"});
  // 2.1 M characters of UTF-16: beyond 4 MiB.
  TIni_Document big(QStringList{"[Monitors]", "Width=1", "Note=" + QString(2100000, QLatin1Char('n'))});
  const struct {
    QString file;
    const TIni_Document& doc;
    const char* reason;
  } cases[] = {
      {Path("fifo"), small, "The name is not a regular file (a FIFO, a device or a socket)."},
      {auto_file, small, "The name is a link to something that is not a regular file (a FIFO, a device or a socket)."},
      {Path("big.layout"), big, "The file would be larger than 4 MiB, the most a file of this kind holds."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    THang_Guard guard("saving a layout over a FIFO");
    QString why;
    EXPECT_FALSE(Save_Layout_File(c.doc, c.file, &why));
    EXPECT_EQ(why, QString::fromLatin1(c.reason));
  }
  EXPECT_TRUE(QFileInfo(auto_file).isSymLink());
  EXPECT_FALSE(QFileInfo(Path("fifo")).isFile());
  EXPECT_EQ(Read_All(Path("big.layout")), "[Monitors]\r\nWidth=333\r\n");
  // Below the cap the same layout is saved.
  EXPECT_TRUE(Save_Layout_File(small, Path("big.layout")));
}

// Running out of memory while the file is read fails the load; the program
// goes on.
TEST_F(Layout_Files, OutOfMemoryFailsTheLoad) {
  if (Address_Space_Sanitized) GTEST_SKIP() << "a sanitizer takes the address space";
  // A fresh child: free memory that earlier tests left in the heap would
  // satisfy what the limit is to refuse.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  ASSERT_TRUE(Make_Sparse_File(Path("big.layout"), Layout_File_Max_Bytes, "[Monitors]\r\nWidth=333\r\n"));
  EXPECT_EXIT(
      {
        if (!Limit_Memory_Growth(qint64(6) << 20)) std::_Exit(2);
        TIni_Document doc(QStringList{"[Monitors]", "Width=1"});
        QString why;
        const bool ok = Load_Layout_File(doc, Path("big.layout"), &why);
        std::_Exit(!ok && why == Out_Of_Memory_Text() && doc.Read_Integer("Monitors", "Width", 0) == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Layout_Record, MonitorEntryAddressIsARegisterByte) {
  struct Case {
    int group, item;
    bool ok;
  } cases[] = {{0, 0, true},    {255, 255, true}, {5, 1, true},   {261, 257, false}, {256, 0, false},
               {0, 256, false}, {-1, 5, false},   {5, -1, false}, {-9, -9, false},   {INT32_MIN, INT32_MAX, false}};
  for (const Case& c : cases) {
    T_Layout_Monitor_Item it;
    it.Adr_Group = c.group;
    it.Adr_Item = c.item;
    uint8_t group = 77, item = 77;
    EXPECT_EQ(Layout_Item_Address(it, group, item), c.ok) << c.group << "," << c.item;
    EXPECT_EQ(int(group), c.ok ? c.group : 77);
    EXPECT_EQ(int(item), c.ok ? c.item : 77);
  }
}

TEST_F(Layout_Files, FailedSaveKeepsTheOldFile) {
  Write_All(Path("old.layout"), "old");
  // A short write (here the process's file-size limit) fails the save, also
  // for a file small enough to be written in one piece.
  {
    TIni_Document doc;
    for (int i = 0; i < 20; ++i) doc.Write_Integer("Parameters", QStringLiteral("Width_Col_%1").arg(i), i);
    bool saved;
    {
      TFile_Size_Limit limit(100);
      ASSERT_TRUE(limit.Set());
      saved = Save_Layout_File(doc, Path("old.layout"));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read_All(Path("old.layout")), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.layout"});
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.layout"));
  TIni_Document doc(QStringList{"[A]", "k=1"});
  QString why;
  EXPECT_FALSE(Save_Layout_File(doc, Path("taken.layout"), &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(Save_Layout_File(doc, Path("missing/x.layout")));
  EXPECT_TRUE(QFileInfo(Path("taken.layout")).isDir());
  EXPECT_EQ(Read_All(Path("old.layout")), QByteArray("old"));
}

// A window that lies on no work area after the 5 px correction is moved onto
// the primary one, its top-left corner kept visible; the size stays. Values
// no screen has (a hand-edited or damaged file): the size is held at
// 0..Max_Window_Size, the window is placed as any other, and its edges fit
// an int, whatever the file held.
TEST(Layout_Placement, WindowOnNoScreenComesBackOnTheWorkArea) {
  constexpr int Min = std::numeric_limits<int>::min();
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Big = Max_Window_Size;
  const QRect primary(0, 0, 1366, 728);
  const QRect second(1366, 0, 1920, 1080);
  struct Case {
    T_Form_Position in, want;  // left, top, width, height
  } cases[] = {
      {{100, 50, 1000, 600}, {100, 50, 1000, 600}},      // on the primary: unchanged
      {{1500, 100, 1200, 900}, {1500, 100, 1200, 900}},  // on the second: unchanged
      {{1000, 900, 1000, 600}, {366, 128, 1000, 600}},   // below the primary, where no screen is
      {{-50, 0, 1264, 937}, {0, 0, 1264, 937}},          // taller than every area: top-left on it
      {{1300, 50, 200, 200}, {1166, 50, 200, 200}},      // across both screens
      {{0, 0, Min, Min}, {0, 0, 0, 0}},
      {{Max, Max, Min, Min}, {1365, 727, 0, 0}},
      {{Min, Min, Max, Max}, {0, 0, Big, Big}},
      {{Max, Max, Max, Max}, {0, 0, Big, Big}},
      {{Max, Max, 100, 100}, {1266, 628, 100, 100}},
      {{Min, Min, 100, 100}, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    const T_Form_Position p = Place_In_Work_Area(c.in, {primary, second}, primary);
    const auto bounds = [](const T_Form_Position& q) { return std::array<int, 4>{q.Left, q.Top, q.Width, q.Height}; };
    EXPECT_EQ(bounds(p), bounds(c.want)) << c.in.Left << "," << c.in.Top << "," << c.in.Width << "," << c.in.Height;
  }
  // Without any screen the window is not moved, but its edges still fit an int.
  const T_Form_Position p = Place_In_Work_Area({Max, Max, 100, Min, Win_Normal, false}, {}, QRect());
  EXPECT_EQ(p.Left, Max - 100);
  EXPECT_EQ(p.Top, Max);
  EXPECT_EQ(p.Height, 0);
}
