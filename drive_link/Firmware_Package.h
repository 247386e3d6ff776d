// Opening a firmware package: a 7z archive whose members are encrypted with
// one of the installation's two archive passwords. The archive tool is
// Debian's 7-Zip (`7zz`), run without a shell; the password reaches it on
// standard input only, never on a command line, in the environment or in the
// log.
//
// The tool is run by its absolute path, found once at start-up
// (Locate_Archive_Tool): the path the settings give, or else the system's
// 7zz in /usr/bin or /usr/local/bin; never through PATH, which would hand
// the passwords to whatever 7zz comes first there. Every call passes -spd, so
// that "*" and "?" in a package's name are plain characters.
//
// The package file is read once (a regular file of at most
// Firmware_Package_File_Max_Bytes) and copied into a package folder of its
// own (below), removed when the opening ends; the listing and the extraction
// both read that copy, so that what was checked is what is unpacked, whatever
// happens to the user's file meanwhile. The copy is listed first
// (`7zz l -slt -ba -t7z`), and refused as invalid when a file member is not
// encrypted, when a member's name is absolute, holds "..", a backslash or a
// control character, when a member is a link or anything but a file or a
// folder, or when the members together exceed Firmware_Package_Max_Bytes. It
// is then extracted into another package folder, which lives as long as the
// TFirmware_Package that holds it; after the extraction the folder is walked
// again and every entry must be a file or a folder within the limits.
// Password 1 is tried first, then password 2.
//
// A package folder is named "KRV_Firmware-<process id>-" and six letters or
// digits, has mode 0700, and is locked (flock) by the program for as long as
// it is there, so that no clean-up in any process takes it away meanwhile,
// whatever process ids that process sees. The decrypted image never goes to a
// shared folder: package folders are made in $XDG_RUNTIME_DIR (when it is a
// folder of this user's own that no one else may enter), or else in the
// program's own data folder, which is held to the same rule. A folder that a
// killed run left is removed at the next start-up that would open packages
// in the same place (Remove_Left_Firmware_Folders). The archive tool ends
// with the program: it is killed when the program dies, so that nothing goes
// on unpacking after a kill.
//
// A package folder is removed, at the end of its package and at the clean-up
// alike, by one walk that follows no link, enters no folder of another owner
// and no mount point (and asks nothing of a mount it leaves alone), and takes
// no folder that another open file holds locked. It holds a few descriptors
// at a time however deep the folders go, all opened close-on-exec
// (O_CLOEXEC): a program started meanwhile, such as the archive tool from
// another thread, gets none of them.
//
// The image is the member whose name ends with ".MCS" (letters of any case),
// the compatibility list the one ending with ".CPT"; of several, the last in
// the archive's order counts. Other members are extracted and not used.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "TFd.h"

// The members of a package together.
constexpr qint64 Firmware_Package_Max_Bytes = 256ll << 20;
constexpr int Firmware_Package_Max_Members = 10000;
// The package file: what its members may come to, and room for the archive's
// own headers.
constexpr qint64 Firmware_Package_File_Max_Bytes = Firmware_Package_Max_Bytes + (qint64(1) << 20);

inline const QString Archive_Tool = QStringLiteral("7zz");
// The system folders searched for it.
inline const QStringList Archive_Tool_Folders{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};

// Finds the archive tool: `configured` (the settings' Archive_Tool) when it
// is not empty, which must then be the absolute path of an executable file;
// otherwise "7zz" in the first of `folders` that has it as an executable
// file. Remembered for Archive_Tool_Path; returns it (empty: not found).
QString Locate_Archive_Tool(const QString& configured, const QStringList& folders = Archive_Tool_Folders);
// The tool's absolute path as last located (located with the defaults on the
// first call when no one did); empty when there is none.
QString Archive_Tool_Path();

// The folder in which packages are opened: $XDG_RUNTIME_DIR when it is a
// folder of this user with no access for others, else the program's own data
// folder. That one is made when it is missing (mode 0700; a folder made
// whose mode cannot be set is not used, and is taken away again); when it is
// there, it must be a private folder of this user's own already (not a
// link): a folder the program did not make is never changed. Empty when
// neither can be had.
QString Firmware_Work_Base();
// Removes the package folders that runs no longer alive left in the place
// Firmware_Work_Base chooses now; returns how many. The data folder is not
// opened at all while the runtime folder is private, so that a data folder
// that does not answer (a mount whose server is gone) holds up nothing;
// folders left there wait for a start without a private runtime folder. A
// place that is not private is not looked into, nor changed; when packages
// would be opened in the data folder and it is there but not to be used,
// `note` (when given) tells why, for the message log, and is emptied
// otherwise. Only a name of the very form the program gives its package
// folders is taken, with a process id that is neither this one nor that of
// a process still running, and only when no one holds the folder locked.
// Only real folders of this user's own are removed, on the mount of the
// place they are in: a link is never followed, neither in place of a package
// folder (it is left as it is) nor inside one (it is removed itself, not what
// it leads to); a mount point, at the top or inside, is left with all it
// holds, and nothing is asked of it, so that a mount that does not answer
// holds nothing up. What cannot be removed (a folder of another owner, one
// that may not be entered or changed) is left as it is and tried again at
// the next start that cleans that place.
int Remove_Left_Firmware_Folders(QString* note = nullptr);

// A package folder (see above), removed with the object.
class TPackage_Folder {
 public:
  // Makes a new one in the base folder, which must be private; null with the
  // reason when it cannot.
  static std::unique_ptr<TPackage_Folder> Make(const QString& base, QString& why);
  ~TPackage_Folder();
  TPackage_Folder(const TPackage_Folder&) = delete;
  TPackage_Folder& operator=(const TPackage_Folder&) = delete;

  const QString& path() const { return path_; }

 private:
  TPackage_Folder(int base_fd, int fd, const QByteArray& name, const QString& path);

  TFd base_fd_;  // the base folder, open
  TFd fd_;       // the folder itself, open and locked
  QByteArray name_;
  QString path_;
};

// One member as the listing shows it.
struct T7z_Member {
  QString Path;
  qint64 Size = 0;
  bool Folder = false;
  QString Attributes;  // e.g. "A -rw-r--r--", "D drwxr-xr-x"
  QString Link;        // "Symbolic Link" / "Hard Link" when the listing has them
  bool Encrypted = false;  // "Encrypted = +"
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

  std::unique_ptr<TPackage_Folder> Folder;
  QString Image_File;  // empty when the package holds no image
  QString List_File;   // empty when it holds no compatibility list
};

enum class TPackage_Result {
  OK,
  Tool_Missing,  // the archive tool is not installed (or does not start)
  Invalid,       // neither password opens it, it is damaged, or a member is refused
};

// Opens the package. A package that is not a regular file, or is larger than
// Firmware_Package_File_Max_Bytes, is invalid. `why` tells the log what went
// wrong (never a password).
TPackage_Result Open_Firmware_Package(const QString& package_file, const std::array<QString, 2>& passwords,
                                      TFirmware_Package& package, QString& why);
