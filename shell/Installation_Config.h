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
//   Access_Code_A=<64 hexadecimal digits>
//   Access_Code_B=<64 hexadecimal digits>
//   Access_Code_C=<64 hexadecimal digits>
//   [Firmware]
//   Archive_Password_1=<text>
//   Archive_Password_2=<text>
//
// An access code is stored only as the SHA-256 digest of its text (the code's
// characters as UTF-8, e.g. the 8 decimal digits), written as 64 hexadecimal
// digits in either case. A code whose key is missing or whose value is not
// such a digest never matches. The archive passwords are stored as they are,
// because the archive tool needs them. Neither codes, digests nor passwords are
// ever written to the log.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

struct TInstallation_Config {
  bool Present = false;  // the file was read
  // SHA-256 digests (32 bytes) of access codes A, B and C; empty when not set.
  std::array<QByteArray, 3> Access_Code_Digests;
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

// The SHA-256 digest of a code's text (UTF-8), as the file stores it.
QByteArray Access_Code_Digest(const QString& code);

// True when the configuration is present and the argument's digest equals the
// digest of access code code_index (Access_Code_A..Access_Code_C). The
// comparison is exact: letter case and blanks count.
bool Access_Code_Matches(int code_index, const QString& argument);
