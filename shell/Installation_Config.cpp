#include "Installation_Config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "Ini_Document.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"

namespace {

TInstallation_Config config_;

const char* const Section_Production = "Production";
const char* const Section_Firmware = "Firmware";
const char* const Code_Keys[3] = {"Access_Code_A", "Access_Code_B", "Access_Code_C"};
const char* const Password_Keys[2] = {"Archive_Password_1", "Archive_Password_2"};

// 64 hexadecimal digits -> 32 bytes; empty for anything else.
QByteArray Parse_Digest(const QString& text) {
  if (text.size() != 64) return {};
  for (QChar c : text) {
    const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    if (!hex) return {};
  }
  return QByteArray::fromHex(text.toLatin1());
}

}  // namespace

const TInstallation_Config& Installation_Config() { return config_; }

QString Installation_Config_File() { return QDir(App_Dir()).filePath(QStringLiteral("KRV_Install.ini")); }

bool Load_Installation_Config(const QString& file_name) {
  config_ = TInstallation_Config();
  const QString shown = QFileInfo(file_name).fileName();
  TIni_Document ini;
  QString why;
  if (ini.Load_From_File(file_name, Installation_File_Max_Bytes, &why) != 0) {
    Add_Message_Text(QStringLiteral("Installation file \"%1\" is missing or cannot be read (%2): "
                                    "production settings and firmware packages are not available.\n")
                         .arg(shown, why),
                     Log_Colour::Maroon);
    return false;
  }
  config_.Present = true;
  for (int i = 0; i < 3; ++i) {
    const QString key = QLatin1String(Code_Keys[i]);
    if (!ini.Value_Exists(QLatin1String(Section_Production), key)) continue;
    config_.Access_Code_Digests[i] = Parse_Digest(ini.Read_String(QLatin1String(Section_Production), key, {}));
    if (config_.Access_Code_Digests[i].isEmpty())
      Add_Message_Text(QStringLiteral("Installation file \"%1\": %2 is not a SHA-256 digest.\n").arg(shown, key),
                       Log_Colour::Maroon);
  }
  for (int i = 0; i < 2; ++i)
    config_.Archive_Passwords[i] =
        ini.Read_String(QLatin1String(Section_Firmware), QLatin1String(Password_Keys[i]), {});
  return true;
}

QByteArray Access_Code_Digest(const QString& code) {
  return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
}

bool Access_Code_Matches(int code_index, const QString& argument) {
  if (!config_.Present || code_index < 0 || code_index > 2) return false;
  const QByteArray& want = config_.Access_Code_Digests[code_index];
  if (want.size() != 32) return false;
  const QByteArray got = Access_Code_Digest(argument);
  // Every byte is looked at, whatever the first difference.
  unsigned char diff = 0;
  for (int i = 0; i < 32; ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
  return diff == 0;
}
