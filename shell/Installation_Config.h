// The installation's own configuration: the three production access codes and
// the two archive passwords of firmware packages. They are kept in one file
// beside the program, "KRV_Install.ini", which is written by whoever installs
// the program and is never part of the source tree. Without that file the
// production page is not available and firmware packages cannot be opened.
//
// File format (an INI file read by TIni_Document: sections and keys in any
// letter case, values trimmed of blanks, lines starting with ";" are comments,
// ANSI or UTF-8 with or without a byte-order mark):
//
//   [Production]
//   Access_Code_A=pbkdf2-sha256$<iterations>$<salt>$<digest>
//   Access_Code_B=pbkdf2-sha256$<iterations>$<salt>$<digest>
//   Access_Code_C=pbkdf2-sha256$<iterations>$<salt>$<digest>
//   [Firmware]
//   Archive_Password_1=<text>
//   Archive_Password_2=<text>
//
// An access code (8 decimal digits) is stored only as its PBKDF2-HMAC-SHA256
// record: the iteration count (600,000 to 10,000,000) in decimal, a random
// salt of its own (16 to 64 bytes) and the 32-byte digest of the code's
// characters, salt and digest in standard Base64. An installer writes one
// with, for example, Python:
//
//   salt = os.urandom(16)
//   digest = hashlib.pbkdf2_hmac("sha256", code.encode(), salt, 600000)
//   "pbkdf2-sha256$600000$" + b64encode(salt).decode() + "$" + b64encode(digest).decode()
//
// A code whose key is missing or whose value is not such a record never
// matches; that includes the bare SHA-256 digests of earlier installation
// files (64 hexadecimal digits), which are refused with a log line of their
// own because an unsalted digest of 8 digits is found again in seconds. The
// archive passwords are stored as they are, because the archive tool needs
// them. Neither codes, records nor passwords are ever written to the log.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

struct TInstallation_Config {
  bool Present = false;  // the file was read
  // The stored record of an access code; Digest is empty when not set.
  struct TCode_Record {
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Digest;  // 32 bytes
  };
  // Access codes A, B and C.
  std::array<TCode_Record, 3> Access_Codes;
  // First and second archive password; empty when not set.
  std::array<QString, 2> Archive_Passwords;
};

enum TAccess_Code : int { Access_Code_A = 0, Access_Code_B = 1, Access_Code_C = 2 };

// The configuration read by the last Load_Installation_Config (Present is
// false before that). Loaded at program start on the UI thread, before any
// other thread runs; read-only afterwards.
const TInstallation_Config& Installation_Config();

// The largest installation file that is read (a few keys).
constexpr qint64 Installation_File_Max_Bytes = qint64(4) << 20;

// The installation file of the program: "KRV_Install.ini" in the program's
// folder (App_Dir).
QString Installation_Config_File();

// Reads the file and replaces the configuration. A missing or unreadable file
// leaves an empty configuration (Present false); that, and every key that
// holds no valid digest, is logged once per load, by name only. Returns
// Present.
bool Load_Installation_Config(const QString& file_name);

// Iterations of a new record, and the range a stored record may give.
constexpr int Access_Code_Iterations = 600000;
constexpr int Access_Code_Max_Iterations = 10000000;

// A new record of a code, with a fresh random 16-byte salt, as the file
// stores it.
QString Access_Code_Record(const QString& code, int iterations = Access_Code_Iterations);

// True when the configuration is present and the argument's digest, with the
// salt and iterations of access code code_index (Access_Code_A..Access_Code_C),
// equals that code's digest; the digests are compared in constant time. The
// comparison is exact: letter case and blanks count. Only an argument of 8
// decimal digits is derived at all (a few tenths of a second per code), so
// the other arguments of a command line cost nothing.
bool Access_Code_Matches(int code_index, const QString& argument);
// Access_Code_Matches for the three codes at once (the derivations run side
// by side): element i is code i's answer.
std::array<bool, 3> Access_Codes_Matched(const QString& argument);

// PBKDF2-HMAC-SHA256 through OpenSSL's libcrypto: the first 32 bytes
// (empty if the library fails); iterations below 1 count as 1.
QByteArray Pbkdf2_Hmac_Sha256(const QByteArray& password, const QByteArray& salt, int iterations);
