// The installation file: access codes compared by their salted PBKDF2
// records, archive passwords, missing and damaged files, earlier unsalted
// digests refused, and nothing secret in the log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Installation_Config.h"
#include "Recording_Sink.h"
#include "Test_Files.h"

namespace {

const QString Code_A = QStringLiteral("12345678");
const QString Code_B = QStringLiteral("87654321");
const QString Code_C = QStringLiteral("00000042");
const QString Password_1 = QStringLiteral("first-pw-18-chars!");
const QString Password_2 = QStringLiteral("second pw 16 chr");

// Each call makes a fresh salted record, so two calls for one code give different text (see
// RecordsAreSalted...).
QByteArray Record(const QString& code) { return Access_Code_Record(code).toLatin1(); }

// Code "12345678" as Python's hashlib.pbkdf2_hmac writes it, salt "0123456789abcdef".
const QByteArray Python_Record_12345678 =
    "pbkdf2-sha256$600000$MDEyMzQ1Njc4OWFiY2RlZg==$ezOh0ecWKHWMsnbSiQGAIp1siYlGkSvKVPe468DzDl8=";

// Each test writes into its own temporary folder, which is removed with the fixture, so tests
// never see each other's files.
class Installation_Config_Test : public ::testing::Test {
 protected:
  // The file name is always the same, so a second Write replaces the first file's content.
  QString Write(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("KRV_Install.ini"));
    Write_All(path, text);
    return path;
  }
  // The file mixes CRLF line ends, a ';' comment line, a lower-case section name, an upper-case
  // key and blanks around '='. A full match therefore also proves that lookup tolerates case and
  // spacing.
  QByteArray Full_File() const {
    return "; installation of the bench\r\n[production]\r\nACCESS_CODE_A = " + Record(Code_A) +
           "\r\nAccess_Code_B=" + Record(Code_B) + "\r\nAccess_Code_C=" + Record(Code_C) +
           "\r\n[Firmware]\r\nArchive_Password_1=" + Password_1.toUtf8() +
           "\r\nArchive_Password_2=" + Password_2.toUtf8() + "\r\n";
  }
  // No log text holds a code, a record's salt or digest, or a password.
  void Expect_No_Secrets(const Recording_Sink& sink, const QByteArray& value = {}) const {
    // The log is checked as one joined text, so a secret split over several log lines would still
    // need each full value to be caught.
    const QString log = sink.Log();
    for (const QString& s : {Code_A, Code_B, Code_C, Password_1, Password_2}) {
      EXPECT_FALSE(log.contains(s)) << log.toStdString();
    }
    // Every record separates its fields with '$', so any dollar sign in the log means part of a
    // record got through.
    EXPECT_FALSE(log.contains(QLatin1Char('$'))) << log.toStdString();
    // An empty value is skipped because every string contains the empty string, and the check
    // would otherwise always fail.
    if (!value.isEmpty()) {
      EXPECT_FALSE(log.contains(QString::fromLatin1(value))) << log.toStdString();
    }
  }
  QTemporaryDir dir_;
};

TEST_F(Installation_Config_Test, FullFileMatchesEachCodeExactly) {
  // The sink exists before the load, so any line the load writes would show up in texts.
  Recording_Sink sink;
  ASSERT_TRUE(Load_Installation_Config(Write(Full_File())));
  const TInstallation_Config& c = Installation_Config();
  EXPECT_TRUE(c.Present);
  EXPECT_EQ(c.Archive_Passwords[0], Password_1);
  EXPECT_EQ(c.Archive_Passwords[1], Password_2);
  // A complete, valid file produces no log line at all.
  EXPECT_TRUE(sink.texts.empty()) << sink.Log().toStdString();

  struct Case {
    int index;
    QString argument;
    bool match;
  };
  // Only exact text equality matches. Longer, shorter and trailing-blank arguments fail, and "42"
  // does not match "00000042", so there is no numeric comparison. Indexes -1 and 3 lie outside the
  // three slots and give false rather than an error.
  const Case cases[] = {
      {Access_Code_A, Code_A, true},
      {Access_Code_B, Code_B, true},
      {Access_Code_C, Code_C, true},
      {Access_Code_A, Code_B, false},  // another code's value
      {Access_Code_B, Code_A, false},
      {Access_Code_A, Code_A + QLatin1Char(' '), false},  // blanks count
      {Access_Code_A, QStringLiteral("1234567"), false},
      {Access_Code_A, QStringLiteral("123456789"), false},
      {Access_Code_A, QStringLiteral("1234567a"), false},
      {Access_Code_A, QString(), false},
      {Access_Code_C, QStringLiteral("42"), false},
      {-1, Code_A, false},
      {3, Code_A, false},
  };
  // The argument is streamed with the index so a failing row names both.
  for (const Case& k : cases)
    EXPECT_EQ(Access_Code_Matches(k.index, k.argument), k.match) << k.index << " " << k.argument.toStdString();
  // The three codes at once, as the start-up checks an argument.
  using Matched = std::array<bool, 3>;
  // One flag per slot, in the order A, B, C. An argument that is no code, like "PAR:x", clears all
  // three.
  EXPECT_EQ(Access_Codes_Matched(Code_A), (Matched{true, false, false}));
  EXPECT_EQ(Access_Codes_Matched(Code_B), (Matched{false, true, false}));
  EXPECT_EQ(Access_Codes_Matched(Code_C), (Matched{false, false, true}));
  // Matched{} value-initialises to three false flags.
  EXPECT_EQ(Access_Codes_Matched(QStringLiteral("00000000")), (Matched{}));
  EXPECT_EQ(Access_Codes_Matched(QStringLiteral("PAR:x")), (Matched{}));
}

TEST_F(Installation_Config_Test, MissingFileIsLoggedOnceByNameAndMatchesNothing) {
  // A good file is loaded first, so the failed load has to clear loaded values rather than merely
  // start empty.
  ASSERT_TRUE(Load_Installation_Config(Write(Full_File())));
  Recording_Sink sink;
  EXPECT_FALSE(Load_Installation_Config(dir_.filePath(QStringLiteral("KRV_Install.ini.missing"))));
  EXPECT_FALSE(Installation_Config().Present);
  EXPECT_TRUE(Installation_Config().Archive_Passwords[0].isEmpty());
  EXPECT_TRUE(Installation_Config().Archive_Passwords[1].isEmpty());
  // Each code is tried against its own slot, the pairing that matched before the failed load.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Access_Code_Matches(i, QStringList{Code_A, Code_B, Code_C}[i]));
  // Exactly one line, and it names the file, so the user can tell which path was missing.
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_TRUE(sink.texts[0].text.contains(QStringLiteral("KRV_Install.ini.missing")));
  // An ordinary line: maroon is a closed connection's colour.
  EXPECT_EQ(sink.texts[0].colour, Log_Colour::Black);
  EXPECT_EQ(sink.texts[0].style, TFont_Style::Plain);
  // Asking again logs nothing more.
  EXPECT_FALSE(Access_Code_Matches(Access_Code_A, Code_A));
  EXPECT_EQ(sink.texts.size(), 1u);
}

TEST_F(Installation_Config_Test, FolderInPlaceOfTheFileIsUnreadable) {
  Recording_Sink sink;
  // A directory where the file should be fails to load and is logged once, like a missing file.
  EXPECT_FALSE(Load_Installation_Config(dir_.path()));
  EXPECT_FALSE(Installation_Config().Present);
  EXPECT_EQ(sink.texts.size(), 1u);
}

// A file over the cap is not read: nothing is present and the log says why.
TEST_F(Installation_Config_Test, FileOverTheCapIsNotRead) {
  const QString path = Write(Full_File());
  // resize pads the valid file to one byte over the cap. The refusal therefore comes from the size
  // alone, before any content is parsed.
  ASSERT_TRUE(QFile(path).resize(Installation_File_Max_Bytes + 1));
  Recording_Sink sink;
  EXPECT_FALSE(Load_Installation_Config(path));
  EXPECT_FALSE(Installation_Config().Present);
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_TRUE(sink.texts[0].text.contains(QStringLiteral("The file is larger than 4 MiB"))) << sink.Log().toStdString();
}

TEST_F(Installation_Config_Test, RecordsAreSaltedAndReadAsPythonWritesThem) {
  // Two records of one code differ in salt and digest; each matches it.
  const QByteArray first = Record(Code_A), second = Record(Code_A);
  EXPECT_NE(first, second);
  // The prefix holds the algorithm name and the iteration count, 600000, which the damaged-record
  // cases treat as the lowest accepted.
  EXPECT_TRUE(first.startsWith("pbkdf2-sha256$600000$")) << first.toStdString();
  Recording_Sink sink;
  ASSERT_TRUE(Load_Installation_Config(Write("[Production]\nAccess_Code_A=" + first + "\nAccess_Code_B=" + second +
                                             "\nAccess_Code_C=" + Python_Record_12345678 + "\n")));
  EXPECT_TRUE(Access_Code_Matches(Access_Code_A, Code_A));
  // Slot B holds a second record of code A and still matches it. Matching verifies the argument
  // against the stored record, not against any code fixed per slot.
  EXPECT_TRUE(Access_Code_Matches(Access_Code_B, Code_A));
  EXPECT_TRUE(Access_Code_Matches(Access_Code_C, QStringLiteral("12345678")));
  EXPECT_FALSE(Access_Code_Matches(Access_Code_C, QStringLiteral("12345679")));
  // The salt is kept as the decoded bytes of the record's Base64 field, not as its text.
  EXPECT_EQ(Installation_Config().Access_Codes[Access_Code_C].Salt, QByteArray("0123456789abcdef"));
  EXPECT_TRUE(sink.texts.empty()) << sink.Log().toStdString();
}

// Each damaged value of a code: it never matches, and one log line names its
// key (and, for an earlier unsalted digest, says why) without the value.
TEST_F(Installation_Config_Test, DamagedRecordsNeverMatchAndAreNamedInTheLog) {
  // These are the salt and digest fields of Python_Record_12345678, reused so that each case
  // damages one part of an otherwise valid record.
  const QByteArray salt = "MDEyMzQ1Njc4OWFiY2RlZg==", digest = "ezOh0ecWKHWMsnbSiQGAIp1siYlGkSvKVPe468DzDl8=";
  // A bare 64-digit hex string is what the loader recognises as the unsalted format. The 63-digit
  // cut is not recognised as such and gets the generic complaint instead.
  const QByteArray sha256 = "ef797c8118f02dfb649607dd5d3f8c7623048c9c063d532cc95c5ed7a898a64f";
  struct Case {
    const char* name;
    QByteArray value;
    bool unsalted;
  };
  // The rules these cases pin down: the algorithm name is compared case-sensitively, and the count
  // must be decimal, at least 600000 and below 10000001 (a value past int must not wrap into
  // range). The salt must decode to 16 bytes and the digest to 32, and there must be exactly four
  // '$' fields. A trailing '$' counts as a fifth, empty field.
  const Case cases[] = {
      {"unsalted SHA-256 digest", sha256, true},
      {"unsalted, upper case", sha256.toUpper(), true},
      {"digest cut short", sha256.left(63), false},
      {"other algorithm", "pbkdf2-sha1$600000$" + salt + "$" + digest, false},
      {"algorithm in upper case", "PBKDF2-SHA256$600000$" + salt + "$" + digest, false},
      {"too few iterations", "pbkdf2-sha256$599999$" + salt + "$" + digest, false},
      {"too many iterations", "pbkdf2-sha256$10000001$" + salt + "$" + digest, false},
      {"iterations past int", "pbkdf2-sha256$99999999999$" + salt + "$" + digest, false},
      {"iterations not decimal", "pbkdf2-sha256$6e5$" + salt + "$" + digest, false},
      {"no iterations", "pbkdf2-sha256$$" + salt + "$" + digest, false},
      {"salt of 15 bytes", "pbkdf2-sha256$600000$MDEyMzQ1Njc4OWFiY2Rl$" + digest, false},
      {"salt not Base64", "pbkdf2-sha256$600000$MDEyMzQ1Njc4OWFiY2R*Zg==$" + digest, false},
      {"digest of 31 bytes", "pbkdf2-sha256$600000$" + salt + "$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", false},
      {"digest of 33 bytes", "pbkdf2-sha256$600000$" + salt + "$" + digest.left(43) + "AA", false},
      {"field missing", "pbkdf2-sha256$600000$" + digest, false},
      {"field too many", "pbkdf2-sha256$600000$" + salt + "$" + digest + "$", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording_Sink sink;
    // The file holds only Access_Code_A, so slots B and C are simply absent.
    ASSERT_TRUE(Load_Installation_Config(Write("[Production]\nAccess_Code_A=" + c.value + "\n")));
    // A damaged value leaves the file present; only that one code is unusable.
    EXPECT_TRUE(Installation_Config().Present);
    EXPECT_FALSE(Access_Code_Matches(Access_Code_A, Code_A));
    EXPECT_FALSE(Access_Code_Matches(Access_Code_A, QStringLiteral("12345678")));
    // A missing key is not an error: it matches nothing and adds no log line, which the
    // single-line check below confirms.
    EXPECT_FALSE(Access_Code_Matches(Access_Code_C, QString()));  // key missing: silent
    ASSERT_EQ(sink.texts.size(), 1u) << sink.Log().toStdString();
    EXPECT_TRUE(sink.texts[0].text.contains(QStringLiteral("Access_Code_A")));
    // The explanation about unsalted digests appears only for the two unsalted cases; every other
    // damage gets the plain line naming the key.
    EXPECT_EQ(sink.texts[0].text.contains(QStringLiteral("is an unsalted SHA-256 digest, which is no longer accepted")),
              c.unsalted)
        << sink.Log().toStdString();
    // The damaged value itself is passed too, since it is neither a valid record nor one of the
    // known secrets.
    Expect_No_Secrets(sink, c.value);
  }
}

// The derivation against published and Python-made values.
TEST(Pbkdf2_Sha256, KnownValues) {
  // Pbkdf2_Hmac_Sha256 yields 32 bytes, so each expected hex string has 64 digits.
  struct Case {
    QByteArray password, salt;
    int iterations;
    QByteArray hex;
  };
  // The first three cases cover one iteration, a high count, and a password and salt longer than
  // one 64-byte hash block. The last uses the code, salt and count of Python_Record_12345678,
  // tying the stored record format to this derivation.
  const Case cases[] = {
      // RFC 7914, section 11 (the first 32 bytes)
      {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
      {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
      // a password longer than a block is hashed first; a salt over a block
      {QByteArray(100, 'x'), QByteArray(70, 's'), 3, "7174ab9106b7c2e06e900bd894e14e0d9b347402f9888696e50ad6165a0ab7ba"},
      {"12345678", "0123456789abcdef", 600000, "7b33a1d1e71628758cb276d2890180229d6c898946912bca54f7b8ebc0f30e5f"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pbkdf2_Hmac_Sha256(c.password, c.salt, c.iterations).toHex(), c.hex) << c.iterations;
}

}  // namespace
