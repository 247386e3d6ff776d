// Language files: the line grammar with its error codes, reading real files
// with the log block and the one message at the end, writing the whole table
// and reading it back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "Default_Text_Count.h"
#include "Expect_Log.h"
#include "File_Func_Jazyku.h"
#include "Funkce_Jazyku.h"
#include "Hostile_Files.h"
#include "MemTextFile.h"
#include "Recording_Sink.h"
#include "Test_Files.h"

namespace {

using S = TFont_Style;
namespace C = Log_Colour;

// One row of the grammar table: the input line, the error code expected, and for Lang_Line_OK rows
// the group, item and text expected out; error rows leave the last three unchecked.
struct Line_Case {
  const char* line;
  TLang_Line_Error error;
  int group;
  int item;
  const char* text;
};

// The rows fix the grammar. Blanks around the identifier and before '=' are dropped, but the text
// after the first '=' is kept as it stands, so "  00_001  = text " gives " text ". Later '=' stay
// in the text, "\~" becomes a newline and "\\" one backslash, and a leading '+' is accepted. Hex
// and a number too large for int are malformed identifiers. Group 0..10 and item 0..300 pass, and
// a negative or larger value is a range error.
TEST(Language_Line, Grammar_And_Error_Codes) {
  const Line_Case cases[] = {
      {"00_000=Yes", Lang_Line_OK, 0, 0, "Yes"},
      {"0_0=x", Lang_Line_OK, 0, 0, "x"},
      {"10_297=last", Lang_Line_OK, 10, 297, "last"},
      {"05_129=Autostart ", Lang_Line_OK, 5, 129, "Autostart "},
      {"  00_001  = text ", Lang_Line_OK, 0, 1, " text "},
      {"01_002=a=b=c", Lang_Line_OK, 1, 2, "a=b=c"},
      {"01_003=", Lang_Line_OK, 1, 3, ""},
      {"01_004=a\\~b\\\\c", Lang_Line_OK, 1, 4, "a\nb\\c"},
      {"+1_005=plus", Lang_Line_OK, 1, 5, "plus"},
      {"no equals", Lang_Line_No_Equals, 0, 0, nullptr},
      {"   ", Lang_Line_No_Equals, 0, 0, nullptr},
      {"a_1=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"12=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"_1=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"1_=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"1_2_3=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"1 _2=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"0x1_2=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"99999999999_0=x", Lang_Line_Bad_Identifier, 0, 0, nullptr},
      {"11_000=x", Lang_Line_Identifier_Range, 0, 0, nullptr},
      {"-1_000=x", Lang_Line_Identifier_Range, 0, 0, nullptr},
      {"0_301=x", Lang_Line_Identifier_Range, 0, 0, nullptr},
      {"0_-1=x", Lang_Line_Identifier_Range, 0, 0, nullptr},
  };
  // The out parameters start at -7 and "untouched", so an OK row proves the parser wrote each of
  // them.
  for (const Line_Case& c : cases) {
    int group = -7;
    int item = -7;
    QString text = QStringLiteral("untouched");
    EXPECT_EQ(Parse_Language_Line(QString::fromUtf8(c.line), group, item, text), c.error) << c.line;
    if (c.error == Lang_Line_OK) {
      EXPECT_EQ(group, c.group) << c.line;
      EXPECT_EQ(item, c.item) << c.line;
      EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.line;
    }
  }
  // Language_Line is the reverse of the parser: group padded to two digits and item to three,
  // newline written as "\~", backslash doubled, blanks kept. For example (0, 21, "a\nb\c") gives
  // "00_021=a\~b\\c".
  EXPECT_EQ(Language_Line(0, 21, QStringLiteral("a\nb\\c")), QStringLiteral("00_021=a\\~b\\\\c"));
  EXPECT_EQ(Language_Line(10, 5, QStringLiteral(" x ")), QStringLiteral("10_005= x "));
}

// Each test gets its own temporary folder, a table holding the default texts, and a Recording_Sink
// whose texts and boxes the tests read back as the log and the message boxes.
class Language_File_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The defaults give Lang_Text(0, 0) == "Yes" and the default wording of the log headers that
    // the expected blocks below spell out.
    table.Define_Default_Texts();
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // 108 tildes and a newline, the separator that opens each read and save block.
  static QString Rule() { return QString(108, QLatin1Char('~')) + QLatin1Char('\n'); }

  QTemporaryDir dir;
  TLanguage_Text_Table table;
  Recording_Sink sink;
};

// Item 300 of group 0 is not among the defaults, and its text holds a backslash, a newline, '='
// and a trailing blank, so escaping on save is exercised.
TEST_F(Language_File_Test, Default_Table_Written_And_Read_Back_Identical) {
  table.Set_Text(0, 300, QStringLiteral("only in the file: a\\b\nc = d "));
  const QString path = Path("English.lang");
  ASSERT_TRUE(Save_Language_File(path, table));
  EXPECT_TRUE(sink.boxes.empty());

  const QByteArray bytes = Read_All(path);
  // The file opens with the UTF-16 little-endian byte order mark FF FE, and the rest is read as
  // UTF-16 code units.
  ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // The default entries, one text of the file only, and the empty rest after
  // the last CR LF.
  ASSERT_EQ(lines.size(), Default_Text_Total + 2);
  EXPECT_EQ(lines.first(), QStringLiteral("00_000=Yes"));
  // Only set entries are written, in group then item order, so the fifth line is already item 8 of
  // group 0.
  EXPECT_EQ(lines[4], QStringLiteral("00_008=Too low"));
  EXPECT_TRUE(lines.contains(
      QStringLiteral("00_021=File with the same name already exists.\\~\\~Do you want to overwrite it ?")));
  // Escaped on the way out: "a\b" becomes "a\\b", the newline becomes "\~", while '=' and the
  // trailing blank stay.
  EXPECT_TRUE(lines.contains(QStringLiteral("00_300=only in the file: a\\\\b\\~c = d ")));
  // The stored default already joins combo items with "\="; saving doubles its backslash to "\\=",
  // and reading unescapes once, back to "\=".
  EXPECT_TRUE(
      lines.contains(QStringLiteral("04_080=Jog\\\\=Continual speed\\\\=Relative positioning\\\\=Absolute "
                                    "positioning\\\\=Speed cycling\\\\=Position cycling\\\\=Gear")));
  // There is one more entry than the defaults, but 00_300 sorts inside group 0, so the line at
  // index Default_Text_Total is still the last default, 10_297.
  EXPECT_EQ(lines[Default_Text_Total], QStringLiteral("10_297=   - bit31- extbit07"));
  EXPECT_TRUE(lines.last().isEmpty());
  // Unset entries are not written, so the text they read as never appears in the file.
  EXPECT_FALSE(text.contains(QStringLiteral("#$%&")));
  // Every newline in the file is part of a CR LF; no text leaks a bare LF.
  EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));

  // A fresh table reads the file. Entries absent from the file stay unset in both tables, so all
  // 11 × 301 lookups must match.
  TLanguage_Text_Table back;
  ASSERT_TRUE(Load_Language_File(path, back));
  EXPECT_EQ(sink.boxes.size(), 0u);
  for (int g = 0; g < Text_Group_Count; ++g)
    for (int i = 0; i < Text_Item_Count; ++i) ASSERT_EQ(back.Lang_Text(g, i), table.Lang_Text(g, i)) << g << "," << i;
}

// A clean save logs the rule, the header, the file name in blue and "Saving completed" in bold
// green, and shows no box.
TEST_F(Language_File_Test, Save_Log_Block) {
  const QString path = Path("English.lang");
  ASSERT_TRUE(Save_Language_File(path, table));
  Expect_Log(sink, {
      {Rule(), C::Black, S::Plain},
      {QStringLiteral("Saving language into the file >>>>> \n"), C::Black, S::Plain},
      {QStringLiteral("   - File:  "), C::Black, S::Plain},
      {path + QLatin1Char('\n'), C::Blue, S::Plain},
      {QStringLiteral(">>>>> "), C::Black, S::Plain},
      {QStringLiteral("Saving completed"), C::Green, S::Bold},
      {QStringLiteral(" <<<<<\n"), C::Black, S::Plain},
  });
}

// A save into a folder that does not exist logs the red reason and "Saving canceled" in magenta.
// It shows one error box with only an OK button, naming the file, and creates nothing.
TEST_F(Language_File_Test, Failed_Save_Is_Reported_And_Leaves_The_Target_Alone) {
  const QString missing_folder = Path("no_such_folder/English.lang");
  EXPECT_FALSE(Save_Language_File(missing_folder, table));
  Expect_Log(sink, {
      {Rule(), C::Black, S::Plain},
      {QStringLiteral("Saving language into the file >>>>> \n"), C::Black, S::Plain},
      {QStringLiteral("   - File:  "), C::Black, S::Plain},
      {missing_folder + QLatin1Char('\n'), C::Blue, S::Plain},
      {QStringLiteral("   - "), C::Black, S::Plain},
      {QStringLiteral("File can not be created.\n"), C::Red, S::Bold},
      {QStringLiteral(">>>>> "), C::Black, S::Plain},
      {QStringLiteral("Saving canceled"), C::Magenta, S::Bold},
      {QStringLiteral(" <<<<<\n"), C::Black, S::Plain},
  });
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Saving canceled\n\nFile: ") + missing_folder);
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
  EXPECT_EQ(sink.boxes[0].buttons, unsigned(Btn_OK));
  EXPECT_FALSE(QFile::exists(missing_folder));

  // The target is a folder: the save fails and the folder stays as it was.
  const QString folder = Path("Taken.lang");
  // A second failed save adds a second box, one box for each failed save.
  ASSERT_TRUE(QDir().mkdir(folder));
  EXPECT_FALSE(Save_Language_File(folder, table));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(sink.boxes.size(), 2u);
}

// A language file that is no regular file (a FIFO, a link to one) or a table
// that would make a file larger than a language file is read: not written,
// the reason logged and shown under the file's name, the name left as it was.
TEST_F(Language_File_Test, Save_That_Would_Replace_No_Language_File_Is_Refused) {
  // Three targets that must not be replaced: a FIFO, a symbolic link to it, and a small regular
  // file whose table would grow past the size limit.
  const QString fifo = Path("Fifo.lang"), link = Path("Link.lang"), large = Path("Large.lang");
  ASSERT_TRUE(Make_Fifo(fifo));
  ASSERT_TRUE(QFile::link(fifo, link));
  Write_All(large, "00_000=Ano\r\n");
  const struct {
    QString file;
    QString reason;
  } cases[] = {
      {fifo, QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).")},
      {link, QStringLiteral("The name is a link to something that is not a regular file (a FIFO, a device or a socket).")},
      {large, QStringLiteral("The file would be larger than 4 MiB, the most a file of this kind holds.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Cleared for each case so that the log check and the box count cover this save alone.
    sink.texts.clear();
    sink.boxes.clear();
    THang_Guard guard("saving over a FIFO");
    // A text of 2 MiB characters: 4 MiB and more in UTF-16.
    if (c.file == large) {
      ASSERT_TRUE(table.Set_Text(10, 300, QString(int(Language_File_Max_Bytes / 2), QLatin1Char('x'))));
    }
    EXPECT_FALSE(Save_Language_File(c.file, table));
    // The reason follows "File can not be created." on its own indented line.
    EXPECT_TRUE(sink.Log().contains(QStringLiteral("   - File can not be created.\n   - ") + c.reason + QLatin1Char('\n')))
        << sink.Log().toStdString();
    ASSERT_EQ(sink.boxes.size(), 1u);
    // The box adds a newline and the reason after the file name.
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Saving canceled\n\nFile: ") + c.file + QLatin1Char('\n') + c.reason);
  }
  // Nothing was replaced: the link is still a link, the FIFO still a FIFO, and the large file
  // still holds its one line.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Read_All(large), "00_000=Ano\r\n");
  // The listing includes hidden and system entries, so any file left behind by the failed saves
  // would show up here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"Fifo.lang", "Large.lang", "Link.lang"}));
}

// A missing file makes the load return false and closes the block with "Reading completed" in
// magenta rather than green. It shows one box with the fixed message and the file name, and the
// defaults stay.
TEST_F(Language_File_Test, Missing_File_Keeps_The_Defaults) {
  const QString path = Path("Klingon.lang");
  EXPECT_FALSE(Load_Language_File(path, table));
  Expect_Log(sink, {
      {Rule(), C::Black, S::Plain},
      {QStringLiteral("Reading the language of the file >>>>> \n"), C::Black, S::Plain},
      {QStringLiteral("   - File:  "), C::Black, S::Plain},
      {path + QLatin1Char('\n'), C::Blue, S::Plain},
      {QStringLiteral("   - "), C::Black, S::Plain},
      {QStringLiteral("File can not be opened or does not exist.\n"), C::Red, S::Bold},
      {QStringLiteral(">>>>> "), C::Black, S::Plain},
      {QStringLiteral("Reading completed"), C::Magenta, S::Bold},
      {QStringLiteral(" <<<<<\n"), C::Black, S::Plain},
  });
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error of reading file with language definition.\n\nFile: ") + path);
  EXPECT_EQ(table.Lang_Text(0, 0), QStringLiteral("Yes"));
}

// Every kind of line in one file: comments, blanks, every error code; the bad
// lines are logged with their numbers and one message box follows.
TEST_F(Language_File_Test, Every_Error_Code_With_Line_Numbers_And_One_Message) {
  const QString path = Path("Mixed.lang");
  const QString content = QStringLiteral(
      "; a translation\n"                  // 1 comment
      "00_000=Ja\r\n"                      // 2
      "no equals here\n"                   // 3 code 1
      "a_1=x\r"                            // 4 code 2
      "11_000=x\n"                         // 5 code 3
      "\n"                                 // 6 empty
      "05_129=Autostart ; comment\n"       // 7
      "   \n"                              // 8 blanks: code 1
      "12=x\n"                             // 9 code 2
      "0_301=y // cut\n"                   // 10 code 3
      " 00_001 = Nein\n"                   // 11
      "00_021=Schon da.\\~\\~Ersetzen?\n"  // 12
      "00_000=Jawohl\n");                  // 13 later lines win
  // The content is written by hand as UTF-16 with the FF FE mark in front, the form the save
  // produces.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(content.utf16()), content.size() * 2);
  Write_All(path, bytes);

  // Bad lines do not fail the load; true means the file was read, and every good line was stored.
  EXPECT_TRUE(Load_Language_File(path, table));
  EXPECT_EQ(table.Lang_Text(0, 0), QStringLiteral("Jawohl"));
  EXPECT_EQ(table.Lang_Text(0, 1), QStringLiteral(" Nein"));
  // The text after ';' is cut off, leaving "Autostart " with its blank.
  EXPECT_EQ(table.Lang_Text(5, 129), QStringLiteral("Autostart "));
  EXPECT_EQ(table.Lang_Text(0, 21), QStringLiteral("Schon da.\n\nErsetzen?"));
  EXPECT_EQ(table.Lang_Text(0, 2), QStringLiteral("OK"));  // not named: keeps its default

  // Each bad line logs five pieces: the label, the line number in bold red, a separator, the line
  // in bold red, and the reason in brackets.
  auto error_line = [](const char* number, const char* line, const char* reason) {
    return std::vector<Recorded_Text>{
        {QStringLiteral("   - Error on line:  "), C::Black, S::Plain},
        {QString::fromLatin1(number), C::Red, S::Bold},
        {QStringLiteral(":  "), C::Black, S::Plain},
        {QString::fromLatin1(line), C::Red, S::Bold},
        {QStringLiteral("   [") + QString::fromLatin1(reason) + QStringLiteral("]\n"), C::Black, S::Plain},
    };
  };
  std::vector<Recorded_Text> expected = {
      {Rule(), C::Black, S::Plain},
      {QStringLiteral("Reading the language of the file >>>>> \n"), C::Black, S::Plain},
      {QStringLiteral("   - File:  "), C::Black, S::Plain},
      {path + QLatin1Char('\n'), C::Blue, S::Plain},
  };
  for (const auto& part :
       {error_line("3", "no equals here", "Invalid line"), error_line("4", "a_1=x", "Invalid identifier"),
        error_line("5", "11_000=x", "Invalid identifier range"), error_line("8", "   ", "Invalid line"),
        error_line("9", "12=x", "Invalid identifier"), error_line("10", "0_301=y ", "Invalid identifier range")})
    expected.insert(expected.end(), part.begin(), part.end());
  expected.push_back({QStringLiteral(">>>>> "), C::Black, S::Plain});
  // "Reading completed" stays green even with bad lines; magenta marks only a file that could not
  // be read.
  expected.push_back({QStringLiteral("Reading completed"), C::Green, S::Bold});
  expected.push_back({QStringLiteral(" <<<<<\n"), C::Black, S::Plain});
  Expect_Log(sink, expected);

  // Six bad lines still give a single box for the whole file.
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error of reading file with language definition.\n\nFile: ") + path);
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
}

// A file of very many bad lines: the first Max_Logged_Error_Lines are listed,
// the rest counted in one line; the good lines among them are stored.
TEST_F(Language_File_Test, Bad_Lines_Are_Listed_Up_To_The_Limit) {
  const QString path = Path("Many.lang");
  // Each of the first bad lines is numbered from 1, so the limit is also the number of the last
  // line listed, and 2345 lines are left over.
  const int bad = Max_Logged_Error_Lines + 2345;
  QByteArray bytes;
  for (int i = 1; i <= bad; ++i) bytes += "bad line\n";
  bytes += "00_000=Ano\n";
  Write_All(path, bytes);
  // The good line after all the bad ones is still stored.
  EXPECT_TRUE(Load_Language_File(path, table));
  EXPECT_EQ(table.Lang_Text(0, 0), QStringLiteral("Ano"));
  const QString log = sink.Log();
  EXPECT_EQ(log.count(QStringLiteral("   - Error on line:  ")), Max_Logged_Error_Lines);
  EXPECT_TRUE(log.contains(QStringLiteral("   - Error on line:  %1:  bad line").arg(Max_Logged_Error_Lines)));
  EXPECT_FALSE(log.contains(QStringLiteral("   - Error on line:  %1:").arg(Max_Logged_Error_Lines + 1)));
  // After the listed lines, one count line gives the 2345 unlisted ones, and the block then closes
  // as usual.
  EXPECT_TRUE(log.endsWith(QStringLiteral("   - (2345 more lines with errors not listed)\n>>>>> Reading completed <<<<<\n")));
  EXPECT_EQ(sink.boxes.size(), 1u);
}

// A file that is there but cannot be read whole: the defaults stay, and the
// log and the box say why.
TEST_F(Language_File_Test, Files_That_Cannot_Be_Read_Whole) {
  int n = 0;
  // Hostile_Files gets the size limit, the text naming it, and a valid line. Each case it returns
  // has a name, a maker and the reason the log must give.
  for (const THostile_File& c : Hostile_Files(Language_File_Max_Bytes, "4 MiB", "00_000=Ano\r\n")) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("hostile_%1.lang").arg(++n));
    ASSERT_TRUE(c.make(path));
    sink.texts.clear();
    sink.boxes.clear();
    THang_Guard guard("reading the language file");
    EXPECT_FALSE(Load_Language_File(path, table));
    // The entry stays at the default "Yes", so no line of a file rejected as a whole reaches the
    // table.
    EXPECT_EQ(table.Lang_Text(0, 0), QStringLiteral("Yes"));
    EXPECT_TRUE(sink.Log().contains(QStringLiteral("   - File can not be opened or does not exist.\n   - ") + c.reason +
                                    QLatin1Char('\n')))
        << sink.Log().toStdString();
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error of reading file with language definition.\n\nFile: ") + path +
                                         QLatin1Char('\n') + c.reason);
  }
}

TEST_F(Language_File_Test, Three_Lines_With_A_Bad_Middle_Line) {
  const QString path = Path("Three.lang");
  Write_All(path, QByteArray("00_000=Ano\r\n00_001\r\n00_002=Dobre\r\n"));
  EXPECT_TRUE(Load_Language_File(path, table));
  EXPECT_EQ(table.Lang_Text(0, 0), QStringLiteral("Ano"));
  EXPECT_EQ(table.Lang_Text(0, 2), QStringLiteral("Dobre"));
  EXPECT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.Log().contains(QStringLiteral("   - Error on line:  2:  00_001   [Invalid line]\n")));
}

// Without a mark, valid UTF-8 is read as UTF-8 and other bytes as Windows-1252; neither case shows
// a box.
TEST_F(Language_File_Test, Eight_Bit_And_Utf8_Files_Without_Mark) {
  const QString utf8 = Path("Cesky.lang");
  Write_All(utf8, QString::fromUtf8("00_000=Ano – ěščřžýáíé\n").toUtf8());
  EXPECT_TRUE(Load_Language_File(utf8, table));
  EXPECT_EQ(table.Lang_Text(0, 0), QString::fromUtf8("Ano – ěščřžýáíé"));

  const QString cp1252 = Path("Deutsch.lang");
  // The literal is split so "\xDF" is not read together with the following "e" as one longer hex
  // escape. In Windows-1252 FC, DF and 80 are ü, ß and the euro sign.
  Write_All(cp1252, QByteArray("00_001=Gr\xFC\xDF"
                           "e \x80\n"));
  EXPECT_TRUE(Load_Language_File(cp1252, table));
  EXPECT_EQ(table.Lang_Text(0, 1), QString::fromUtf8("Grüße €"));
  EXPECT_TRUE(sink.boxes.empty());
}

// The log header and the "File:" label come from entries (0, 50) and (0, 10) of the table being
// loaded. An empty file loads as true with no lines.
TEST_F(Language_File_Test, Log_Uses_The_Texts_Of_The_Table) {
  table.Set_Text(0, 50, QStringLiteral("Sprache lesen"));
  table.Set_Text(0, 10, QStringLiteral("Datei:"));
  const QString path = Path("Empty.lang");
  Write_All(path, QByteArray());
  EXPECT_TRUE(Load_Language_File(path, table));
  EXPECT_TRUE(sink.Log().startsWith(Rule() + QStringLiteral("Sprache lesen >>>>> \n   - Datei:  ")));
}

}  // namespace
