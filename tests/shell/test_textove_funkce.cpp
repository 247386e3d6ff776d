// The small text routines: escapes, joined lists, the "%App_Dir%" token,
// comments, tokens and the mask matcher.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <random>

#include "Textove_Funkce.h"

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Pad_Right pads with spaces up to the width and never cuts. "abcdef" at width 3 stays whole, a
// null string at width 2 becomes two spaces, and a negative width leaves the text as it is.
TEST(Textove, PadRight) {
  EXPECT_EQ(Pad_Right(U("ab"), 4), U("ab  "));
  EXPECT_EQ(Pad_Right(U("abcdef"), 3), U("abcdef"));
  EXPECT_EQ(Pad_Right(QString(), 2), U("  "));
  EXPECT_EQ(Pad_Right(U("x"), -1), U("x"));
}

// Escaping turns each CR LF pair into "\~" and each backslash into "\\". A CR not followed by LF
// passes through, as do "=" and "~". In "\r\r\n" only the second CR starts a pair, so the result
// is CR followed by "\~".
TEST(Textove, EscapeAndUnescape) {
  struct Case {
    const char* plain;
    const char* escaped;
  } escapes[] = {
      {"a\r\nb\\", "a\\~b\\\\"},
      {"a\rb", "a\rb"},  // a lone CR is copied
      {"x\ny", "x\\~y"},
      {"\r\r\n", "\r\\~"},
      {"=~", "=~"},
      {"", ""},
  };
  for (const auto& c : escapes) EXPECT_EQ(Escape_Text(U(c.plain)), U(c.escaped)) << c.plain;

  // Unescaping turns "\~" into LF and "\\" into one backslash. Any other backslash pair, such as
  // "\=" or "\q", is dropped whole, and so is a lone trailing backslash. A "~" with no backslash
  // before it stays.
  struct Case2 {
    const char* escaped;
    const char* plain;
  } unescapes[] = {
      {"a\\~b\\\\c\\=d", "a\nb\\cd"},  // the pair \= is dropped
      {"x\\", "x"},                    // a trailing backslash is dropped
      {"\\q\\", ""},
      {"~\\~~", "~\n~"},
      {"", ""},
  };
  for (const auto& c : unescapes) EXPECT_EQ(Unescape_Text(U(c.escaped)), U(c.plain)) << c.escaped;
}

// Random texts are drawn from an alphabet holding every special character plus a non-ASCII one.
// The fixed seed 11 makes a failing text come back on every run. The round trip gives the text
// back, except that each CR LF returns as a lone LF.
TEST(Textove, EscapeRoundTrip) {
  const QString alphabet = U("a\\\r\n~=\xC3\xA9 ");
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    QString text;
    // n runs from 0 to 11, so the empty text is among the cases.
    const int n = int(rng() % 12);
    for (int k = 0; k < n; ++k) text += alphabet.at(int(rng() % unsigned(alphabet.size())));
    QString expected = text;
    expected.replace(U("\r\n"), U("\n"));
    ASSERT_EQ(Unescape_Text(Escape_Text(text)), expected) << text.toStdString();
  }
}

// Take_Escaped_Key returns the text before the first "\=" that starts on a pair boundary and
// leaves the text after it in place. With no separator it returns everything and empties the text.
// Pairs are read two characters at a time. In "x\\\=y" the first two backslashes form one pair,
// and the third backslash starts the separator.
TEST(Textove, TakeEscapedKey) {
  struct Case {
    const char* text;
    const char* key;
    const char* rest;
  } cases[] = {
      {"One\\=Two", "One", "Two"},
      {"x\\\\\\=y", "x\\\\", "y"},  // the second backslash of "\\" starts no separator
      {"a\\~b", "a\\~b", ""},
      {"", "", ""},
      {"\\=a", "", "a"},
      {"a\\", "a\\", ""},
      {"a\\=b\\=c", "a", "b\\=c"},
  };
  for (const auto& c : cases) {
    QString text = U(c.text);
    EXPECT_EQ(Take_Escaped_Key(text), U(c.key)) << c.text;
    EXPECT_EQ(text, U(c.rest)) << c.text;
  }
  // The two-character separator "\=" goes between key and value, which Take_Escaped_Key splits
  // apart again.
  EXPECT_EQ(Join_Key_Value(U("a"), U("b")), U("a\\=b"));
}

// Each item is escaped before joining, so no item can hold a bare separator. The item "\=" becomes
// "\\=", and its backslash pair hides the "=". Taking keys until the text is empty then gives the
// items back, in order.
TEST(Textove, JoinedListRoundTrip) {
  const QStringList items = {U("plain"), U("back\\slash"), U("ends\\"), U("two\nlines"), U("a=b"), U(""),
                             U("\\=")};
  QString joined = Escape_Text(items.first());
  for (int i = 1; i < items.size(); ++i) joined = Join_Key_Value(joined, Escape_Text(items.at(i)));
  QStringList back;
  while (!joined.isEmpty()) back << Unescape_Text(Take_Escaped_Key(joined));
  // An empty last item leaves nothing to take; here the last item is not empty.
  EXPECT_EQ(back, items);
}

// Each test gets the program folder "/opt/Prog", and it is cleared afterwards. Later tests then
// see the default folder again.
class App_Dir_Test : public ::testing::Test {
 protected:
  void SetUp() override { Set_App_Dir(U("/opt/Prog")); }
  void TearDown() override { Set_App_Dir(QString()); }
};

// A leading "%App_Dir%" in any letter case is replaced by the folder, and every backslash becomes
// "/". Only the first token is replaced. Texts of at most two characters come back unchanged, so
// "\x" keeps its backslash while "C:\Data" becomes "C:/Data".
TEST_F(App_Dir_Test, Expand) {
  EXPECT_EQ(App_Dir(), U("/opt/Prog"));
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%App_Dir%\\Layout", "/opt/Prog/Layout"},
      {"%APP_DIR%\\Language\\English.lang", "/opt/Prog/Language/English.lang"},
      {"%app_dir%", "/opt/Prog"},
      {"ab", "ab"},  // at most two characters: unchanged
      {"\\x", "\\x"},
      {"C:\\Data", "C:/Data"},
      {"/home/User/data", "/home/User/data"},  // no upper-casing of the first character either way
      {"relative/Dir", "relative/Dir"},
      {"%App_Dir%\\a\\%App_Dir%", "/opt/Prog/a/%App_Dir%"},  // the first token only
  };
  for (const auto& c : cases) EXPECT_EQ(Expand_App_Dir(U(c.text)), U(c.expanded)) << c.text;
}

// The folder form always ends in exactly one "/". One is added when missing, none is doubled after
// a stored "\", and an empty folder stays empty. The file-name form expands the folder part only.
// A bare name and a token inside the name itself stay as typed.
TEST_F(App_Dir_Test, ExpandFolderAndFileName) {
  QString folder = U("%App_Dir%\\Layout");
  Expand_App_Dir_In_Folder(folder);
  EXPECT_EQ(folder, U("/opt/Prog/Layout/"));
  folder = U("%App_Dir%\\Layout\\");
  Expand_App_Dir_In_Folder(folder);
  EXPECT_EQ(folder, U("/opt/Prog/Layout/"));
  folder.clear();
  Expand_App_Dir_In_Folder(folder);
  EXPECT_EQ(folder, QString());
  folder = U("/tmp/x");
  Expand_App_Dir_In_Folder(folder);
  EXPECT_EQ(folder, U("/tmp/x/"));

  QString file = U("%App_Dir%\\Language\\English.lang");
  Expand_App_Dir_In_File_Name(file);
  EXPECT_EQ(file, U("/opt/Prog/Language/English.lang"));
  file = U("English.lang");
  Expand_App_Dir_In_File_Name(file);
  EXPECT_EQ(file, U("English.lang"));
  file = U("/data/%App_Dir%.lang");  // the token in the file-name part stays
  Expand_App_Dir_In_File_Name(file);
  EXPECT_EQ(file, U("/data/%App_Dir%.lang"));
}

// The folder is replaced only where it is a case-sensitive prefix that ends at a "/" or at the end
// of the path. "/opt/Program" shares the characters but is another folder, and "/data/opt/Prog"
// holds it only in the middle. The second check shows that expanding each stored form gives the
// path back.
TEST_F(App_Dir_Test, CollapseIsACaseSensitivePrefix) {
  struct Case {
    const char* path;
    const char* stored;
  } cases[] = {
      {"/opt/Prog/Layout/", "%App_Dir%\\Layout\\"},
      {"/opt/Prog/Language/English.lang", "%App_Dir%\\Language\\English.lang"},
      {"/opt/Prog", "%App_Dir%"},
      {"/opt/Program/x/", "/opt/Program/x/"},  // not inside the folder
      {"/opt/prog/Layout/", "/opt/prog/Layout/"},  // other case: another folder on Linux
      {"/data/opt/Prog/x/", "/data/opt/Prog/x/"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Collapse_App_Dir(U(c.path)), U(c.stored)) << c.path;
    EXPECT_EQ(Expand_App_Dir(Collapse_App_Dir(U(c.path))), U(c.path)) << c.path;
  }
  // Collapsing and then expanding as a folder keeps the single trailing "/"; no second one is
  // added.
  QString folder = Collapse_App_Dir(U("/opt/Prog/Osc/"));
  Expand_App_Dir_In_Folder(folder);
  EXPECT_EQ(folder, U("/opt/Prog/Osc/"));
}

// A null folder falls back to the application's folder, and a trailing "/" is not kept ("/x/y/"
// reads back as "/x/y"). The last call restores the default for the tests that follow.
TEST(Textove, AppDirDefaultsToTheProgramFolder) {
  Set_App_Dir(QString());
  EXPECT_EQ(App_Dir(), QCoreApplication::applicationDirPath());
  Set_App_Dir(U("/x/y/"));
  EXPECT_EQ(App_Dir(), U("/x/y"));
  Set_App_Dir(QString());
}

// Each search resumes behind the inserted text. So "aaa" with "a" to "aa" gives six letters
// instead of looping. An empty old text changes nothing, and case-insensitive matching covers
// non-ASCII letters, so "ä" finds "Ä".
TEST(Textove, ReplaceText) {
  struct Case {
    const char* text;
    const char* old_text;
    const char* new_text;
    bool case_sensitive, all;
    const char* expected;
  } cases[] = {
      {"aXbxc", "x", "-", false, true, "a-b-c"},
      {"aXbxc", "x", "-", true, true, "aXb-c"},
      {"aXbxc", "x", "-", false, false, "a-bxc"},
      {"aaa", "a", "aa", true, true, "aaaaaa"},  // the search goes on behind the replacement
      {"abab", "ab", "", true, true, ""},
      {"abc", "", "z", true, true, "abc"},
      {"C:\\Prog\\Layout", "c:\\prog", "%App_Dir%", false, false, "%App_Dir%\\Layout"},
      {"\xC3\x84rger", "\xC3\xA4", "ae", false, false, "aerger"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Replace_Text(U(c.text), U(c.old_text), U(c.new_text), c.case_sensitive, c.all), U(c.expected))
        << c.text;
}

// A single leading "/", "\" or "-" is removed: "--a" keeps "-a".
TEST(Textove, StripSwitchPrefix) {
  const char* cases[][2] = {{"/PAR:x", "PAR:x"}, {"\\a", "a"}, {"-a", "a"}, {"--a", "-a"}, {"", ""}, {"a", "a"}};
  for (const auto& c : cases) {
    QString t = U(c[0]);
    Strip_Switch_Prefix(t);
    EXPECT_EQ(t, U(c[1])) << c[0];
  }
}

// The part before the first separator is returned, and the text keeps what follows the separator.
// When no separator is found, or the separator is empty, the whole text is returned and the text
// is left empty.
TEST(Textove, TakeUntil) {
  struct Case {
    const char* text;
    const char* sep;
    const char* part;
    const char* rest;
  } cases[] = {
      {"a|b|c", "|", "a", "b|c"}, {"abc", "|", "abc", ""}, {"a::b", "::", "a", "b"},
      {"|x", "|", "", "x"},       {"", "|", "", ""},       {"abc", "", "abc", ""},
  };
  for (const auto& c : cases) {
    QString t = U(c.text);
    EXPECT_EQ(Take_Until(t, U(c.sep)), U(c.part)) << c.text;
    EXPECT_EQ(t, U(c.rest)) << c.text;
  }
}

// Positions are 1-based. From 1 in "a;b" the call gives "a" and moves pos behind the ";" to 3. It
// then gives "b" with pos 4, one past the end. After that it returns false, with an empty token
// and pos unchanged.
TEST(Textove, NextToken) {
  QString token;
  int pos = 1;
  const QString text = U("a;b");
  ASSERT_TRUE(Next_Token(text, token, QLatin1Char(';'), pos));
  EXPECT_EQ(token, U("a"));
  EXPECT_EQ(pos, 3);
  ASSERT_TRUE(Next_Token(text, token, QLatin1Char(';'), pos));
  EXPECT_EQ(token, U("b"));
  EXPECT_EQ(pos, 4);
  EXPECT_FALSE(Next_Token(text, token, QLatin1Char(';'), pos));
  EXPECT_EQ(token, QString());
  EXPECT_EQ(pos, 4);

  // Empty fields count: ";;" gives an empty token at each ";", pos going 1, 2, 3, before the call
  // fails.
  pos = 1;
  ASSERT_TRUE(Next_Token(U(";;"), token, QLatin1Char(';'), pos));
  EXPECT_EQ(token, QString());
  EXPECT_EQ(pos, 2);
  ASSERT_TRUE(Next_Token(U(";;"), token, QLatin1Char(';'), pos));
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(Next_Token(U(";;"), token, QLatin1Char(';'), pos));

  // On an empty text the call fails and resets pos to 1, whatever pos held.
  pos = 7;
  EXPECT_FALSE(Next_Token(QString(), token, QLatin1Char(';'), pos));
  EXPECT_EQ(pos, 1);
}

// The line is cut at the first ";" or "//", whichever comes first, and the spaces before it stay.
// The result is true only when nothing is left, so "   ; c" keeps three spaces and gives false. A
// single "/" starts no comment.
TEST(Textove, StripComment) {
  struct Case {
    const char* line;
    const char* left;
    bool skip;
  } cases[] = {
      {"   ; c", "   ", false}, {"; x", "", true},    {"a|b // c ; d", "a|b ", false},
      {"a//b;c", "a", false},   {"", "", true},        {"//x", "", true},
      {"a;b//c", "a", false},   {"a / b", "a / b", false},
  };
  for (const auto& c : cases) {
    QString line = U(c.line);
    EXPECT_EQ(Strip_Comment(line), c.skip) << c.line;
    EXPECT_EQ(line, U(c.left)) << c.line;
  }
}

// The result has at most the given number of characters, ellipsis included: "abcdef" at 4 becomes
// three letters plus "…". A width of 0 or 1 leaves only the ellipsis, and an empty text stays
// empty.
TEST(Textove, CutWithEllipsis) {
  EXPECT_EQ(Cut_With_Ellipsis(U("abcdef"), 4), U("abc\xE2\x80\xA6"));
  EXPECT_EQ(Cut_With_Ellipsis(U("abcd"), 4), U("abcd"));
  EXPECT_EQ(Cut_With_Ellipsis(U("abc"), 0), U("\xE2\x80\xA6"));
  EXPECT_EQ(Cut_With_Ellipsis(U("ab"), 1), U("\xE2\x80\xA6"));
  EXPECT_EQ(Cut_With_Ellipsis(QString(), 1), QString());
}

// The result is the 1-based position of the first match at or after start, or 0 when there is
// none. A start of 0, a start past the end, an empty sought text and an empty text all give 0.
// From 3 in "abcb" the second "b" is found at 4.
TEST(Textove, PosEx) {
  struct Case {
    const char* sought;
    const char* text;
    int start, expected;
  } cases[] = {
      {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4}, {"B", "abc", 1, 0}, {"", "abc", 1, 0},  {"a", "", 1, 0},
      {"a", "abc", 0, 0},  {"c", "abc", 4, 0},  {"bc", "abc", 2, 2}, {"abc", "ab", 1, 0}, {"c", "abc", 3, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Pos_Ex(U(c.sought), U(c.text), c.start), c.expected) << c.sought << c.text;
}

// Every save that forces an extension (record, CSV, value file, layout).
TEST(Textove, FileNameWithExtensionKeepsATypedExtensionInAnyCase) {
  // An extension already present in any letter case is kept. Otherwise the part after the last dot
  // of the file name is replaced, and a name with no dot gets the extension appended. So
  // "record.csv.bak" becomes "record.csv.CSV" and "a.b.c" becomes "a.b.layout". A dot in a folder
  // name ("/d.x/") counts for nothing, and ".hidden" counts as having no extension.
  struct Case {
    const char* in;
    const char* extension;
    const char* out;
  } cases[] = {
      {"/d/record.csv", ".CSV", "/d/record.csv"},
      {"/d/record.CSV", ".CSV", "/d/record.CSV"},
      {"/d/record.Csv", ".CSV", "/d/record.Csv"},
      {"/d/record", ".CSV", "/d/record.CSV"},
      {"/d/record.csv.bak", ".CSV", "/d/record.csv.CSV"},
      {"/d/record.txt", ".CSV", "/d/record.CSV"},
      {"/d/recordcsv", ".CSV", "/d/recordcsv.CSV"},
      {"/d/record.", ".CSV", "/d/record.CSV"},
      {"/d.x/record", ".CSV", "/d.x/record.CSV"},
      {"/d/rec.osc_krv", ".Osc_KRV", "/d/rec.osc_krv"},
      {"/d/rec.Osc", ".Osc_KRV", "/d/rec.Osc_KRV"},
      {"/d/values.krvp", ".KRvP", "/d/values.krvp"},
      {"/d/.hidden", ".KRvP", "/d/.hidden.KRvP"},
      {"/d/work", ".layout", "/d/work.layout"},
      {"/d/work.txt", ".layout", "/d/work.layout"},
      {"/d/work.layout", ".layout", "/d/work.layout"},
      {"/d/work.LAYOUT", ".layout", "/d/work.LAYOUT"},
      {"/d/a.b.c", ".layout", "/d/a.b.layout"},
      {"relative", ".layout", "relative.layout"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(File_Name_With_Extension(QString::fromUtf8(c.in), QString::fromUtf8(c.extension)), QString::fromUtf8(c.out))
        << c.in;
}

// Only "*" (any run, empty runs and "/" included) and "?" (exactly one character) are special.
// Every other character matches itself, letters without regard to case. The whole text must match,
// so "*b" fails on "abc". "?" takes the emoji as one character, not as two UTF-16 units.
TEST(Textove, MatchesMaskLiteral) {
  struct Case {
    const char* text;
    const char* mask;
    bool match;
  } cases[] = {
      {"abc.txt", "*.TXT", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"a[1]", "a[1]", true},  // "[" matches itself: no character sets
      {"a1", "a[1]", false},
      {"a1", "a[0-9]", false},
      {"", "*", true},
      {"", "?", false},
      {"x", "", false},
      {"", "", true},
      {"KRV-100-VRX", "*-vrx", true},
      {"KRV-100-VRX2", "*-VRX", false},
      {"V1.2.3", "V1.*", true},
      {"aXbXc", "a*b*c", true},
      {"abc", "a*", true},
      {"abc", "*b", false},
      {"abcabd", "*abd", true},
      {"a/b/c", "a*c", true},  // "*" crosses "/"
      {"\xC3\x89" "COLE", "\xC3\xA9*", true},
      {"\xF0\x9F\x98\x80", "?", true},  // one character outside the BMP
      {"abc", "a**c", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Matches_Mask_Literal(U(c.text), U(c.mask)), c.match) << c.text << " ~ " << c.mask;
}

}  // namespace

// The application object is built before the tests because the default program folder comes from
// QCoreApplication::applicationDirPath.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
