// Opening a firmware package: a 7z archive whose members are encrypted with
// one of the installation's two archive passwords. The archive tool is
// Debian's 7-Zip (`7zz`), run without a shell; the password reaches it on
// standard input only, never on a command line, in the environment or in the
// log.
//
// The package is listed first (`7zz l -slt -ba -t7z`), and refused as invalid
// when a member's name is absolute, holds "..", a backslash or a control
// character, when a member is a link or anything but a file or a folder, or
// when the members together exceed Firmware_Package_Max_Bytes. It is then
// extracted into a private temporary folder (mode 0700) that lives as long as
// the TFirmware_Package that holds it; after the extraction the folder is
// walked again and every entry must be a file or a folder within the limits.
// Password 1 is tried first, then password 2.
//
// The image is the member whose name ends with ".MCS" (letters of any case),
// the compatibility list the one ending with ".CPT"; of several, the last in
// the archive's order counts. Other members are extracted and not used.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QTemporaryDir;

// The members of a package together.
constexpr qint64 Firmware_Package_Max_Bytes = 256ll << 20;
constexpr int Firmware_Package_Max_Members = 10000;

inline const QString Archive_Tool = QStringLiteral("7zz");

// One member as the listing shows it.
struct T7z_Member {
  QString Path;
  qint64 Size = 0;
  bool Folder = false;
  QString Attributes;  // e.g. "A -rw-r--r--", "D drwxr-xr-x"
  QString Link;        // "Symbolic Link" / "Hard Link" when the listing has them
};

// Reads the output of `7zz l -slt -ba`: blocks of "Key = Value" lines, each
// starting with "Path = "; other lines (the password prompt) are skipped.
// False with the reason when a block lacks its path, size or attributes, or
// a value cannot be read.
bool Parse_7z_Listing(const QByteArray& output, std::vector<T7z_Member>& members, QString& why);
// The safety rules above; false with the reason of the first member refused.
bool Check_7z_Members(const std::vector<T7z_Member>& members, QString& why);

// An opened package: its folder is removed with the object.
struct TFirmware_Package {
  TFirmware_Package();
  ~TFirmware_Package();
  TFirmware_Package(TFirmware_Package&&) noexcept;
  TFirmware_Package& operator=(TFirmware_Package&&) noexcept;

  std::unique_ptr<QTemporaryDir> Folder;
  QString Image_File;  // empty when the package holds no image
  QString List_File;   // empty when it holds no compatibility list
};

enum class TPackage_Result {
  OK,
  Tool_Missing,  // the archive tool is not installed (or does not start)
  Invalid,       // neither password opens it, it is damaged, or a member is refused
};

// Opens the package. `why` tells the log what went wrong (never a password).
TPackage_Result Open_Firmware_Package(const QString& package_file, const std::array<QString, 2>& passwords,
                                      TFirmware_Package& package, QString& why);
