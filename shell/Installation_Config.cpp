/*
 * Reads the installation file into one file-scope configuration, parsing each access-code value
 * into a PBKDF2 record and keeping the archive passwords as text. Load_Installation_Config resets
 * the configuration before filling it. The matching functions only read it, and every code fails
 * while Present is false. Access_Codes_Matched derives the three records on separate threads,
 * which all read config_ at the same time.
 */
#include "Installation_Config.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <thread>

#include "Ini_Document.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"

namespace {

// Default-constructed, so Present stays false until a load succeeds.
TInstallation_Config config_;

const char* const Section_Production = "Production";
const char* const Section_Firmware = "Firmware";
const char* const Code_Keys[3] = {"Access_Code_A", "Access_Code_B", "Access_Code_C"};
const char* const Password_Keys[2] = {"Archive_Password_1", "Archive_Password_2"};

// The first field of a record must equal this exactly, letter case included.
const QLatin1String Record_Algorithm("pbkdf2-sha256");
constexpr int Record_Salt_Size = 16;
constexpr int Record_Min_Salt = 16, Record_Max_Salt = 64, Record_Digest_Size = 32;

// Accepts ASCII digits only; empty text is false.
bool Is_Digits(const QString& text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return !text.isEmpty();
}

// Returns true for empty text; it is used only together with a 64-character length check.
bool Is_Hex(const QString& text) {
  for (QChar c : text)
    if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
          (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
      return false;
  return true;
}

// Standard Base64 of min..max bytes; empty for anything else.
QByteArray Parse_Base64(const QString& text, int min, int max) {
  // AbortOnBase64DecodingErrors makes invalid characters fail. Failure and out-of-range sizes both
  // return empty, e.g. a salt must be 16..64 bytes and a digest exactly 32.
  const auto decoded = QByteArray::fromBase64Encoding(
      text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() < min || decoded.decoded.size() > max) return {};
  return decoded.decoded;
}

// "pbkdf2-sha256$<iterations>$<salt>$<digest>"; a record with an empty
// digest for anything else.
TInstallation_Config::TCode_Record Parse_Record(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('$'));
  // More than 9 digits is refused before toInt, so the count cannot overflow an int; the range
  // check below then narrows it to 600000..10000000.
  if (parts.size() != 4 || parts[0] != Record_Algorithm || !Is_Digits(parts[1]) || parts[1].size() > 9) return {};
  TInstallation_Config::TCode_Record r;
  r.Iterations = parts[1].toInt();
  r.Salt = Parse_Base64(parts[2], Record_Min_Salt, Record_Max_Salt);
  r.Digest = Parse_Base64(parts[3], Record_Digest_Size, Record_Digest_Size);
  // Any failure returns a default record with an empty Digest, which Record_Matches refuses.
  if (r.Iterations < Access_Code_Iterations || r.Iterations > Access_Code_Max_Iterations || r.Salt.isEmpty() ||
      r.Digest.isEmpty())
    return {};
  return r;
}

QByteArray Derive(const QString& code, const QByteArray& salt, int iterations) {
  return Pbkdf2_Hmac_Sha256(code.toUtf8(), salt, iterations);
}

// Exactly 8 ASCII digits; every other argument is refused before any costly derivation.
bool Is_Code_Argument(const QString& argument) { return argument.size() == 8 && Is_Digits(argument); }

// The argument against one stored record; the digests are compared in
// constant time (every byte is looked at, whatever the first difference).
bool Record_Matches(const TInstallation_Config::TCode_Record& want, const QString& argument) {
  // An unset record is refused here without deriving anything.
  if (want.Digest.size() != Record_Digest_Size) return false;
  const QByteArray got = Derive(argument, want.Salt, want.Iterations);
  // The size check also covers the empty result Pbkdf2_Hmac_Sha256 returns on failure.
  // CRYPTO_memcmp looks at all 32 bytes.
  return got.size() == Record_Digest_Size && CRYPTO_memcmp(got.constData(), want.Digest.constData(), Record_Digest_Size) == 0;
}

}  // namespace

const TInstallation_Config& Installation_Config() { return config_; }

QString Installation_Config_File() { return QDir(App_Dir()).filePath(QStringLiteral("KRV_Install.ini")); }

bool Load_Installation_Config(const QString& file_name) {
  // Resets first, so a failed load leaves Present false and no codes from an earlier load.
  config_ = TInstallation_Config();
  const QString shown = QFileInfo(file_name).fileName();
  TIni_Document ini;
  QString why;
  // Any nonzero result (unreadable or missing) is logged with the file name and reason only, never
  // the path.
  if (ini.Load_From_File(file_name, Installation_File_Max_Bytes, &why) != 0) {
    Add_Message_Text(QStringLiteral("Installation file \"%1\" is missing or cannot be read (%2): "
                                    "production settings and firmware packages are not available.\n")
                         .arg(shown, why),
                     Log_Colour::Black);
    return false;
  }
  config_.Present = true;
  for (int i = 0; i < 3; ++i) {
    const QString key = QLatin1String(Code_Keys[i]);
    // A missing key is skipped silently and its record stays empty.
    if (!ini.Value_Exists(QLatin1String(Section_Production), key)) continue;
    const QString value = ini.Read_String(QLatin1String(Section_Production), key, {});
    config_.Access_Codes[i] = Parse_Record(value);
    if (!config_.Access_Codes[i].Digest.isEmpty()) continue;
    // The value itself is never logged; only the key name and which of the two refusals applies.
    if (value.size() == 64 && Is_Hex(value))
      Add_Message_Text(QStringLiteral("Installation file \"%1\": %2 is an unsalted SHA-256 digest, which is no "
                                      "longer accepted: store the code as a pbkdf2-sha256 record.\n")
                           .arg(shown, key),
                       Log_Colour::Maroon);
    else
      Add_Message_Text(QStringLiteral("Installation file \"%1\": %2 is not a pbkdf2-sha256 record.\n").arg(shown, key),
                       Log_Colour::Maroon);
  }
  // Passwords are the trimmed text, or empty when the key is missing.
  for (int i = 0; i < 2; ++i)
    config_.Archive_Passwords[i] =
        ini.Read_String(QLatin1String(Section_Firmware), QLatin1String(Password_Keys[i]), {});
  return true;
}

QString Access_Code_Record(const QString& code, int iterations) {
  // A fresh random salt for each record, so the same code gives a different record each time.
  QByteArray salt(Record_Salt_Size, Qt::Uninitialized);
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  return QStringLiteral("%1$%2$%3$%4")
      .arg(Record_Algorithm)
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(Derive(code, salt, iterations).toBase64()));
}

QByteArray Pbkdf2_Hmac_Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
  QByteArray key(Record_Digest_Size, Qt::Uninitialized);
  // Iterations below 1 are passed as 1; any OpenSSL result other than 1 gives an empty array.
  if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                        salt.size(), iterations < 1 ? 1 : iterations, EVP_sha256(), key.size(),
                        reinterpret_cast<unsigned char*>(key.data())) != 1)
    return {};
  return key;
}

bool Access_Code_Matches(int code_index, const QString& argument) {
  // An index outside 0..2 or a non-code argument fails before any derivation.
  if (!config_.Present || code_index < 0 || code_index > 2 || !Is_Code_Argument(argument)) return false;
  return Record_Matches(config_.Access_Codes[code_index], argument);
}

std::array<bool, 3> Access_Codes_Matched(const QString& argument) {
  std::array<bool, 3> matched{};
  if (!config_.Present || !Is_Code_Argument(argument)) return matched;
  // Each derivation takes a good part of a second: the three run at once.
  std::array<std::thread, 2> others;
  for (int i = 1; i < 3; ++i)
    others[i - 1] = std::thread([&matched, &argument, i] { matched[i] = Record_Matches(config_.Access_Codes[i], argument); });
  // Code 0 is derived on the calling thread while the other two run.
  matched[0] = Record_Matches(config_.Access_Codes[0], argument);
  for (std::thread& t : others) t.join();
  return matched;
}
