// The installation file: access codes compared by digest, archive passwords,
// missing and damaged files, and nothing secret in the log.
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

QByteArray Hex(const QString& code) { return Access_Code_Digest(code).toHex(); }

class Installation_Config_Test : public ::testing::Test {
 protected:
  QString Write(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("KRV_Install.ini"));
    Write_All(path, text);
    return path;
  }
  QByteArray Full_File() const {
    return "; installation of the bench\r\n[production]\r\nACCESS_CODE_A = " + Hex(Code_A) +
           "\r\nAccess_Code_B=" + Hex(Code_B).toUpper() + "\r\nAccess_Code_C=" + Hex(Code_C) +
           "\r\n[Firmware]\r\nArchive_Password_1=" + Password_1.toUtf8() +
           "\r\nArchive_Password_2=" + Password_2.toUtf8() + "\r\n";
  }
  // No log text holds a code, its digest or a password.
  void Expect_No_Secrets(const Recording_Sink& sink) const {
    const QString log = sink.Log();
    for (const QString& s : {Code_A, Code_B, Code_C, Password_1, Password_2}) {
      EXPECT_FALSE(log.contains(s)) << log.toStdString();
      EXPECT_FALSE(log.contains(QString::fromLatin1(Hex(s)), Qt::CaseInsensitive)) << log.toStdString();
    }
  }
  QTemporaryDir dir_;
};

TEST_F(Installation_Config_Test, FullFileMatchesEachCodeExactly) {
  Recording_Sink sink;
  ASSERT_TRUE(Load_Installation_Config(Write(Full_File())));
  const TInstallation_Config& c = Installation_Config();
  EXPECT_TRUE(c.Present);
  EXPECT_EQ(c.Archive_Passwords[0], Password_1);
  EXPECT_EQ(c.Archive_Passwords[1], Password_2);
  EXPECT_TRUE(sink.texts.empty()) << sink.Log().toStdString();

  struct Case {
    int index;
    QString argument;
    bool match;
  };
  const Case cases[] = {
      {Access_Code_A, Code_A, true},
      {Access_Code_B, Code_B, true},  // digest written in upper case
      {Access_Code_C, Code_C, true},
      {Access_Code_A, Code_B, false},  // another code's value
      {Access_Code_B, Code_A, false},
      {Access_Code_A, Code_A + QLatin1Char(' '), false},  // blanks count
      {Access_Code_A, QStringLiteral("1234567"), false},
      {Access_Code_A, QString(), false},
      {Access_Code_C, QStringLiteral("42"), false},
      {-1, Code_A, false},
      {3, Code_A, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(Access_Code_Matches(k.index, k.argument), k.match) << k.index << " " << k.argument.toStdString();
}

TEST_F(Installation_Config_Test, MissingFileIsLoggedOnceByNameAndMatchesNothing) {
  ASSERT_TRUE(Load_Installation_Config(Write(Full_File())));
  Recording_Sink sink;
  EXPECT_FALSE(Load_Installation_Config(dir_.filePath(QStringLiteral("KRV_Install.ini.missing"))));
  EXPECT_FALSE(Installation_Config().Present);
  EXPECT_TRUE(Installation_Config().Archive_Passwords[0].isEmpty());
  EXPECT_TRUE(Installation_Config().Archive_Passwords[1].isEmpty());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Access_Code_Matches(i, QStringList{Code_A, Code_B, Code_C}[i]));
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_TRUE(sink.texts[0].text.contains(QStringLiteral("KRV_Install.ini.missing")));
  // Asking again logs nothing more.
  EXPECT_FALSE(Access_Code_Matches(Access_Code_A, Code_A));
  EXPECT_EQ(sink.texts.size(), 1u);
}

TEST_F(Installation_Config_Test, FolderInPlaceOfTheFileIsUnreadable) {
  Recording_Sink sink;
  EXPECT_FALSE(Load_Installation_Config(dir_.path()));
  EXPECT_FALSE(Installation_Config().Present);
  EXPECT_EQ(sink.texts.size(), 1u);
}

// A file over the cap is not read: nothing is present and the log says why.
TEST_F(Installation_Config_Test, FileOverTheCapIsNotRead) {
  const QString path = Write(Full_File());
  ASSERT_TRUE(QFile(path).resize(Installation_File_Max_Bytes + 1));
  Recording_Sink sink;
  EXPECT_FALSE(Load_Installation_Config(path));
  EXPECT_FALSE(Installation_Config().Present);
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_TRUE(sink.texts[0].text.contains(QStringLiteral("The file is larger than 4 MiB"))) << sink.Log().toStdString();
}

TEST_F(Installation_Config_Test, DamagedDigestsNeverMatchAndAreNamedInTheLog) {
  Recording_Sink sink;
  const QByteArray short_digest = Hex(Code_A).left(63);
  const QByteArray not_hex = Hex(Code_B).left(63) + "g";
  ASSERT_TRUE(Load_Installation_Config(
      Write("[Production]\nAccess_Code_A=" + short_digest + "\nAccess_Code_B=" + not_hex + "\n")));
  EXPECT_TRUE(Installation_Config().Present);
  EXPECT_FALSE(Access_Code_Matches(Access_Code_A, Code_A));
  EXPECT_FALSE(Access_Code_Matches(Access_Code_B, Code_B));
  EXPECT_FALSE(Access_Code_Matches(Access_Code_C, Code_C));  // key missing: silent
  EXPECT_FALSE(Access_Code_Matches(Access_Code_C, QString()));
  ASSERT_EQ(sink.texts.size(), 2u) << sink.Log().toStdString();
  EXPECT_TRUE(sink.texts[0].text.contains(QStringLiteral("Access_Code_A")));
  EXPECT_TRUE(sink.texts[1].text.contains(QStringLiteral("Access_Code_B")));
  EXPECT_FALSE(sink.Log().contains(QString::fromLatin1(short_digest)));
  EXPECT_FALSE(sink.Log().contains(QString::fromLatin1(not_hex)));
  Expect_No_Secrets(sink);
}

TEST_F(Installation_Config_Test, DigestIsSha256OfTheCodeText) {
  // The digest of "12345678" as any SHA-256 tool prints it.
  EXPECT_EQ(Hex(QStringLiteral("12345678")),
            QByteArray("ef797c8118f02dfb649607dd5d3f8c7623048c9c063d532cc95c5ed7a898a64f"));
}

}  // namespace
