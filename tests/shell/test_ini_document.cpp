// TIni_Document: the Windows profile rules for reading, writing and keeping
// the rest of the file as it was.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "Ini_Document.h"
#include "Test_Files.h"

namespace {

// Test input and expected output both go through TMemTextFile::Split_Lines, so the comparisons
// never depend on how that splitting treats a trailing "\n".
QStringList L(const char* text) { return TMemTextFile::Split_Lines(QString::fromUtf8(text)); }

// The sample has one line for each rule that the reads check: a comment and a key before any
// header, a padded header with a trailing note, a padded key and value, a key with nothing after
// '=', a line without '=', a commented key and a second "name" that differs only in case. The
// [Numbers] section holds integer edge values. The last header, "[MAIN]", repeats section Main in
// another case.
const QStringList Sample = L(
    "; settings of the test\n"
    "orphan=before any section\n"
    "  [ Main ]  ; trailing note\n"
    "  Name  =   a b  \n"
    "Empty=\n"
    "NoEquals\n"
    ";Commented=5\n"
    "name=second\n"
    "\n"
    "[Numbers]\n"
    "Int=12\n"
    "Neg= -5 \n"
    "Plus=+7\n"
    "Word=abc\n"
    "Tail=12abc\n"
    "Max=2147483647\n"
    "Min=-2147483648\n"
    "Over=2147483648\n"
    "Hex=0x10\n"
    "Real=1.5\n"
    "Grouped=1 000\n"
    "True=-1\n"
    "One=1\n"
    "Zero=0\n"
    "[MAIN]\n"
    "Name=third\n"
    "Only=in second copy\n");

}  // namespace

// The table shows the lookup rules. Section and key names are trimmed and compared without regard
// to case. A value is trimmed, and an empty one is returned as "" rather than as the default. Only
// the first copy of a section is searched, and the first of several equal keys wins.
TEST(Ini_Document, ReadStrings) {
  const TIni_Document ini(Sample);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;  // the default is "<def>"
  } cases[] = {
      {"Main", "Name", "a b"},          // trimmed
      {"MAIN", "NAME", "a b"},          // case-insensitive, first duplicate wins
      {" main ", " name ", "a b"},      // names trimmed
      {"Main", "Empty", ""},            // present but empty: not the default
      {"Main", "NoEquals", "<def>"},    // not a key
      {"Main", "Commented", "<def>"},   // comment
      {"Main", ";Commented", "<def>"},  // comment
      {"Main", "Only", "<def>"},        // in the second copy of the section: never read
      {"", "orphan", "<def>"},          // before the first section
      {"Nope", "Name", "<def>"},
      {"Numbers", "Neg", "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.Read_String(c.section, c.key, "<def>"), QString::fromUtf8(c.expected));
  }
  // Value_Exists follows the same rules: "empty" is found with no value, and "only" is missed
  // because it sits in the second copy of Main.
  EXPECT_TRUE(ini.Value_Exists("main", "empty"));
  EXPECT_FALSE(ini.Value_Exists("main", "only"));
  EXPECT_TRUE(ini.Section_Exists("numbers"));
  // "orphan" is a key before the first header, not a section, so it names no section.
  EXPECT_FALSE(ini.Section_Exists("orphan"));
  // Each section is listed once, spelled as its first header has it without the padding, so " Main
  // " gives "Main" and the later "[MAIN]" adds nothing.
  EXPECT_EQ(ini.Read_Sections(), (QStringList{"Main", "Numbers"}));
  // Only the first copy is listed, in file order. The second "name", the line without '=' and the
  // commented key are left out, which leaves Name and Empty.
  EXPECT_EQ(ini.Read_Section("main"), (QStringList{"Name", "Empty"}));
  EXPECT_EQ(ini.Read_Section("none"), QStringList());
}

TEST(Ini_Document, ReadIntegersAndBooleans) {
  const TIni_Document ini(Sample);
  struct Case {
    const char* key;
    int expected;  // the default is 99
  } cases[] = {
      {"Int", 12},          {"Neg", -5},          {"Plus", 7},          {"Word", 99},
      {"Tail", 99},         {"Max", 2147483647},  {"Min", -2147483647 - 1},
      {"Over", 99},         {"Hex", 99},          {"Real", 99},         {"Grouped", 99},
      {"True", -1},         {"Missing", 99},
  };
  // Read_Integer accepts only an optional sign and decimal digits after trimming, so " -5 " gives
  // -5 and "+7" gives 7. Hex, a fraction, an inner blank, trailing letters or a value past the
  // 32-bit range (2147483648) give the default 99. Both bounds are still read. The minimum is
  // written as -2147483647 - 1 so that the expected value stays an int literal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.Read_Integer("Numbers", c.key, 99), c.expected);
  }
  // Per these cases, Read_Bool is true for any nonzero integer (-1, 1, 12) and false for 0. Both
  // non-numeric text ("Word") and a missing key return the default.
  struct Bool_Case {
    const char* key;
    bool def;
    bool expected;
  } bools[] = {
      {"True", false, true}, {"One", false, true},  {"Int", false, true},   {"Zero", true, false},
      {"Word", true, true},  {"Word", false, false}, {"Missing", true, true}, {"Missing", false, false},
  };
  for (const Bool_Case& c : bools) {
    SCOPED_TRACE(std::string(c.key) + (c.def ? " def true" : " def false"));
    EXPECT_EQ(ini.Read_Bool("Numbers", c.key, c.def), c.expected);
  }
}

// Each case is one whole-file check. A rewritten key keeps its line and its spelling but loses
// padding and trailing note. A new key goes after the last key of the section's first copy, ahead
// of trailing blanks and comments. A new section is appended after exactly one blank line.
TEST(Ini_Document, EditsKeepTheRestOfTheFile) {
  struct Case {
    const char* name;
    const char* before;
    std::function<void(TIni_Document&)> edit;
    const char* after;
  } cases[] = {
      {"existing key keeps place and spelling", "; c\n[A]\n  MyKey = 1 ; x\nother=2\n",
       [](TIni_Document& d) { d.Write_String("a", "MYKEY", "two"); }, "; c\n[A]\nMyKey=two\nother=2\n"},
      {"only the first duplicate is written", "[A]\nk=1\nk=2\n[a]\nk=3\n",
       [](TIni_Document& d) { d.Write_Integer("A", "k", 9); }, "[A]\nk=9\nk=2\n[a]\nk=3\n"},
      {"new key behind the last key, before blank and comment", "[A]\nx=1\n\n; about B\n[B]\ny=2\n",
       [](TIni_Document& d) { d.Write_String("A", "z", "3"); }, "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
      {"new key in an empty section", "[A]\n[B]\n", [](TIni_Document& d) { d.Write_String("A", "k", "v"); },
       "[A]\nk=v\n[B]\n"},
      {"new key behind an unknown line", "[A]\nk=1\nfree text\n",
       [](TIni_Document& d) { d.Write_String("A", "n", ""); }, "[A]\nk=1\nfree text\nn=\n"},
      {"new section at the end after a blank line", "[A]\nx=1\n",
       [](TIni_Document& d) { d.Write_Bool("C", "Flag", true); }, "[A]\nx=1\n\n[C]\nFlag=-1\n"},
      {"no second blank line before a new section", "[A]\nx=1\n\n",
       [](TIni_Document& d) { d.Write_Bool("C", "Flag", false); }, "[A]\nx=1\n\n[C]\nFlag=0\n"},
      {"new section in an empty document", "", [](TIni_Document& d) { d.Write_Integer(" C ", " k ", -3); },
       "[C]\nk=-3\n"},
      {"lines before the first section stay in front", "k=1\n",
       [](TIni_Document& d) { d.Write_String("S", "k", "2"); }, "k=1\n\n[S]\nk=2\n"},
      {"line breaks in a value become blanks", "[A]\n",
       [](TIni_Document& d) { d.Write_String("A", "k", "a\r\n[B]\nx=1"); }, "[A]\nk=a  [B] x=1\n"},
      {"empty key name is ignored", "[A]\n", [](TIni_Document& d) { d.Write_String("A", " ", "v"); }, "[A]\n"},
      {"erase removes every copy of the section", "[A]\nk=1\n\n[B]\nj=2\n[a]\nk=3\n",
       [](TIni_Document& d) { d.Erase_Section("A"); }, "[B]\nj=2\n"},
      {"delete removes the first key only", "[A]\nk=1\nj=2\nK=3\n",
       [](TIni_Document& d) { d.Delete_Key("a", "k"); }, "[A]\nj=2\nK=3\n"},
      {"delete of a missing key changes nothing", "[A]\nk=1\n",
       [](TIni_Document& d) { d.Delete_Key("B", "k"); d.Delete_Key("A", "x"); }, "[A]\nk=1\n"},
  };
  // In the expected text a value's "\r\n" becomes two blanks, so a value can never start a new
  // line or header. Erasing a section takes every copy together with its lines up to the next
  // header, blank lines included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIni_Document d(L(c.before));
    c.edit(d);
    // Lines() is compared in full, so any moved, added or lost line fails the case.
    EXPECT_EQ(d.Lines(), L(c.after));
  }
}

TEST(Ini_Document, ReadsFollowEdits) {
  TIni_Document d(L("[A]\nk=1\nk=2\n"));
  d.Delete_Key("A", "k");  // the second copy now counts
  EXPECT_EQ(d.Read_Integer("A", "k", 0), 2);
  // The value is padded on purpose: reads trim, so it comes back as "padded".
  d.Write_String("B", "x", "  padded  ");
  EXPECT_EQ(d.Read_String("b", "X", ""), "padded");
  EXPECT_EQ(d.Read_Sections(), (QStringList{"A", "B"}));
  // Section A goes with both of its k lines, while B, appended after A, is still found.
  d.Erase_Section("a");
  EXPECT_FALSE(d.Section_Exists("A"));
  EXPECT_EQ(d.Read_String("B", "x", ""), "padded");
  // Keys added in front of a trailing blank line and comment stay addressable.
  TIni_Document m(L("[A]\nx=1\n\n; next\n[B]\nx=b\n"));
  m.Write_Integer("A", "y", 2);
  m.Write_Integer("A", "z", 3);
  m.Write_Integer("A", "y", 20);
  // y goes in before the blank line, z goes after y, and the third write must find y again rather
  // than append it: 1 + 20 + 3 = 24.
  EXPECT_EQ(m.Read_Integer("A", "x", 0) + m.Read_Integer("A", "y", 0) + m.Read_Integer("A", "z", 0), 24);
  // Removing x shifts the following lines. z must still be found at its new place.
  m.Delete_Key("A", "x");
  EXPECT_EQ(m.Read_Integer("A", "z", 0), 3);
  EXPECT_EQ(m.Read_String("B", "x", ""), "b");
  // y and z keep the order they were added in, and the blank line and comment stay ahead of [B].
  EXPECT_EQ(m.Lines(), L("[A]\ny=20\nz=3\n\n; next\n[B]\nx=b\n"));

  // After Clear, a write starts a fresh section just as in an empty document.
  d.Clear();
  EXPECT_TRUE(d.Lines().isEmpty());
  d.Write_Integer("N", "v", 5);
  EXPECT_EQ(d.Read_Integer("N", "v", 0), 5);
}

// A file written on Windows: ANSI (Windows-1252), CRLF, comments. It is
// loaded, one key changed, and saved as UTF-16: every other byte of text
// survives.
TEST(Ini_Document, FileRoundTrip) {
  QTemporaryDir dir;
  const QString p = dir.filePath("doc.ini");
  // The file is written as raw ANSI bytes with CRLF and no byte order mark. Load_From_File returns
  // 0 on success.
  Write_All(p, "; Einstellungen f\xFCr \x80\r\n[Main]\r\nName=M\xFCller\r\nCount=1\r\n");
  TIni_Document d;
  ASSERT_EQ(d.Load_From_File(p), 0);
  // The ANSI bytes must come back as the Unicode characters given in the expected string.
  EXPECT_EQ(d.Read_String("main", "name", ""), QString::fromUtf16(u"M\u00FCller"));
  d.Write_Integer("Main", "Count", 2);
  // The error text is filled in beforehand so that the check below proves a successful save
  // empties it.
  QString error = "junk";
  ASSERT_TRUE(d.Save_To_File(p, cfUNICODE, &error));
  EXPECT_TRUE(error.isEmpty());
  // The expected bytes come from the same encoder. Every line but Count keeps its text, the
  // comment with its non-ASCII characters included.
  EXPECT_EQ(Read_All(p),
            TMemTextFile::Encode_Lines({QString::fromUtf16(u"; Einstellungen f\u00FCr \u20AC"), "[Main]",
                                        QString::fromUtf16(u"Name=M\u00FCller"), "Count=2"},
                                       cfUNICODE));

  TIni_Document keep(L("[K]\nv=1\n"));
  // A missing file returns 255 and leaves the content already in the document as it was.
  EXPECT_EQ(keep.Load_From_File(dir.filePath("missing.ini")), 255);
  EXPECT_EQ(keep.Read_Integer("K", "v", 0), 1);
  // A save into a folder that does not exist fails and fills in the error text.
  EXPECT_FALSE(keep.Save_To_File(dir.filePath("no/such/folder.ini"), cfUTF8, &error));
  EXPECT_FALSE(error.isEmpty());
}
