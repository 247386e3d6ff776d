#include "Firmware_Package.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <string>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Firmware_Package_Kernel.h"
#include "MemTextFile.h"
#include "TFd.h"

TWalk_Kernel Walk_Kernel;

namespace {

// Longest run of the archive tool (a package of the largest size unpacks in
// seconds).
constexpr int Tool_Timeout_ms = 5 * 60 * 1000;

const QString Folder_Prefix = QStringLiteral("KRV_Firmware-");
// The letters or digits that make a package folder's name its own.
constexpr int Folder_Letters = 6;

std::mutex g_tool_mutex;
bool g_tool_located = false;
QString g_tool_path;

bool Is_Executable_File(const QString& path) {
  const QFileInfo fi(path);
  return fi.isAbsolute() && fi.isFile() && fi.isExecutable();
}

// Whether the open file is a folder of this user's own that no one else may
// enter or read.
bool Is_Private_Folder(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The folder at the absolute path, opened when it is private (above); -1
// otherwise. What is checked is the folder opened, so that what the caller
// does through the descriptor happens in that very folder. A link in the
// path's last part is followed only when asked.
int Open_Private_Folder(const QString& path, bool follow_link) {
  if (!path.startsWith(QLatin1Char('/'))) return -1;
  const int fd = open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  if (Is_Private_Folder(fd)) return fd;
  close(fd);
  return -1;
}

// The program's own data folder (~/.local/share/KRV_GUI); it holds nothing
// but package folders.
QString Program_Data_Dir() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

// The program's data folder, opened when it is a private folder of this
// user's own (not a link); made first (mode 0700, whatever the umask leaves)
// when it is missing and `make` says so. A folder that is there already is
// never changed: -1 when it is not private, with the reason in `why` when it
// is there. A folder made here whose mode cannot be set is not used either,
// and is taken away again when it is still empty.
int Open_Data_Dir(bool make, QString& why) {
  const QString dir = Program_Data_Dir();
  if (!dir.startsWith(QLatin1Char('/'))) return -1;
  const QByteArray name = QFile::encodeName(dir);
  bool made = false;
  if (make) {
    if (!QDir().mkpath(QFileInfo(dir).path())) return -1;
    made = mkdir(name.constData(), 0700) == 0;
    if (!made && errno != EEXIST) return -1;
  }
  TFd fd(open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || st.st_uid != geteuid()) {
    if (fd.get() >= 0 || errno != ENOENT)
      why = QStringLiteral("the program's data folder %1 is not used for firmware packages: it is not a folder of "
                           "this user's own")
                .arg(dir);
    return -1;
  }
  if (made && fchmod(fd.get(), 0700) != 0) {
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    why = QStringLiteral("the program's data folder %1 is not used for firmware packages: its mode could not be "
                         "set to 700 (%2)")
              .arg(dir, error);
    rmdir(name.constData());
    return -1;
  }
  if (Is_Private_Folder(fd.get())) return fd.release();
  why = QStringLiteral("the program's data folder %1 is not used for firmware packages: others may enter it "
                       "(mode %2, not 700)")
            .arg(dir)
            .arg(st.st_mode & 07777, 0, 8);
  return -1;
}

// The place for package folders (Firmware_Work_Base), opened, and its path;
// -1 when there is none, with the reason in `why` when the data folder is
// there but not to be used.
int Open_Work_Base(QString& path, QString& why) {
  path = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
  const int fd = Open_Private_Folder(path, true);
  if (fd >= 0) return fd;
  path = Program_Data_Dir();
  return Open_Data_Dir(true, why);
}

bool Is_Name_Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The process id in a package folder's name, or 0 when the name is not of the
// very form the program gives: "KRV_Firmware-", the process id in decimal
// digits (no sign, no blank, no leading zero, within the range of process
// ids), "-" and six letters or digits.
qint64 Folder_Owner(const QByteArray& name) {
  const QByteArray prefix = Folder_Prefix.toLatin1();
  if (!name.startsWith(prefix)) return 0;
  const QByteArray rest = name.mid(prefix.size());
  const int dash = rest.indexOf('-');
  if (dash < 1 || rest.size() - dash - 1 != Folder_Letters || rest[0] == '0') return 0;
  qint64 pid = 0;
  for (int k = 0; k < dash; ++k) {
    if (rest[k] < '0' || rest[k] > '9') return 0;
    pid = pid * 10 + (rest[k] - '0');
    if (pid > std::numeric_limits<pid_t>::max()) return 0;
  }
  for (int k = dash + 1; k < rest.size(); ++k)
    if (!Is_Name_Letter(rest[k])) return 0;
  return pid;
}

bool Process_Alive(qint64 pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The mount the open file is on: from statx, or, where statx does not tell
// it (Linux before 5.8, sandboxes), from /proc/self/fdinfo. False when
// neither tells.
bool Mount_Id(int fd, uint64_t& mount) {
  struct statx sx {};
  if (Walk_Kernel.Statx_Mount_Id && statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) == 0 &&
      (sx.stx_mask & STATX_MNT_ID) != 0) {
    mount = sx.stx_mnt_id;
    return true;
  }
  QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
  if (!info.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : info.readAll().split('\n')) {
    if (!line.startsWith("mnt_id:")) continue;
    bool ok = false;
    mount = line.mid(7).trimmed().toULongLong(&ok);
    return ok;
  }
  return false;
}

constexpr int Walk_Open_Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder `name` in the open folder `parent` when it is on the
// parent's own mount: a link is not followed, and a mount point, even one of
// the same file system (a bind mount), is not entered. Nothing is asked of
// another mount, so that one that does not answer cannot hold the walk up
// (where the kernel has no openat2, the folder is opened first and its
// mount compared after). -1 otherwise, errno telling why: ELOOP a link,
// ENOTDIR no folder, EXDEV a mount point.
int Open_On_Same_Mount(int parent, const char* name) {
  if (Walk_Kernel.Openat2) {
    open_how how{};
    how.flags = Walk_Open_Flags;
    how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, parent, name, &how, sizeof how);
    // A kernel or sandbox without it: opened the older way.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  }
  TFd fd(openat(parent, name, Walk_Open_Flags));
  if (fd.get() < 0) return -1;
  uint64_t parent_mount = 0, mount = 0;
  if (!Mount_Id(parent, parent_mount) || !Mount_Id(fd.get(), mount) || mount != parent_mount) {
    errno = EXDEV;
    return -1;
  }
  return fd.release();
}

// Which folder an open folder is.
struct TFolder_Id {
  dev_t dev = 0;
  ino_t ino = 0;
};

// Opens the folder `name` in the open folder `parent` for the walk: a real
// folder of this user's own on the parent's mount (Open_On_Same_Mount).
// -1 otherwise, with errno as there, or EPERM for a folder of another owner.
int Open_Walk_Folder(int parent, const char* name, TFolder_Id& id) {
  TFd fd(Open_On_Same_Mount(parent, name));
  if (fd.get() < 0) return -1;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    errno = EPERM;
    return -1;
  }
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return fd.release();
}

// The names in the open folder, read through a descriptor of their own.
bool List_Folder(int fd, std::vector<std::string>& names) {
  const int list_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return false;
  DIR* dir = fdopendir(list_fd);
  if (!dir) {
    close(list_fd);
    return false;
  }
  while (const dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  closedir(dir);
  return true;
}

// Removes the package folder `name` in the open folder `base` with all it
// holds (the walk the header describes); true when it is gone. The folder is
// taken only when its lock can be had, and is held locked until it is gone.
// Each entry is opened as a folder by its name (Open_Walk_Folder) and worked
// on through that descriptor only, so that a name that has meanwhile become
// a link is not entered; what is a link or no folder is removed itself, and
// nothing of it is looked at. The walk keeps the names still to do of each
// level, but a descriptor only of the folder it works in: going up, it opens
// ".." and goes on only when that is the very folder it came from.
bool Remove_Folder_At(int base, const char* name) {
  struct TLevel {
    std::string name;
    TFolder_Id id;
    std::vector<std::string> names;  // still to do
  };
  std::vector<TLevel> levels(1);
  const TFd top(Open_Walk_Folder(base, name, levels[0].id));
  if (top.get() < 0) return false;
  if (flock(top.get(), LOCK_EX | LOCK_NB) != 0) return false;  // in use
  if (!List_Folder(top.get(), levels[0].names)) return false;
  int cur = fcntl(top.get(), F_DUPFD_CLOEXEC, 0);  // the folder of the last level
  if (cur < 0) return false;
  while (levels.size() > 1 || !levels[0].names.empty()) {
    TLevel& level = levels.back();
    if (!level.names.empty()) {
      const std::string entry = std::move(level.names.back());
      level.names.pop_back();
      TLevel inner{entry, {}, {}};
      const int fd = Open_Walk_Folder(cur, entry.c_str(), inner.id);
      if (fd < 0) {
        // A link or a file goes; another's folder, a mount point, or what is
        // gone is left as it is.
        if (errno == ELOOP || errno == ENOTDIR) unlinkat(cur, entry.c_str(), 0);
        continue;
      }
      if (!List_Folder(fd, inner.names)) {
        close(fd);
        continue;
      }
      levels.push_back(std::move(inner));
      close(cur);
      cur = fd;
      continue;
    }
    // Everything of this level is done: remove it from the folder above.
    const std::string done = std::move(level.name);
    levels.pop_back();
    TFolder_Id up_id;
    const int up = Open_Walk_Folder(cur, "..", up_id);
    close(cur);
    cur = up;
    if (cur < 0 || up_id.dev != levels.back().id.dev || up_id.ino != levels.back().id.ino) {
      // Moved meanwhile: what is left stays.
      if (cur >= 0) close(cur);
      return false;
    }
    unlinkat(cur, done.c_str(), AT_REMOVEDIR);  // fails when something was left in it
  }
  close(cur);
  return unlinkat(base, name, AT_REMOVEDIR) == 0;
}

bool Has_Control_Character(const QString& s) {
  for (const QChar c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

// The Unix part of an attributes text ("A -rw-r--r--" -> "-rw-r--r--"), empty
// when there is none.
QString Unix_Mode(const QString& attributes) {
  const int blank = attributes.indexOf(QLatin1Char(' '));
  return blank < 0 ? QString() : attributes.mid(blank + 1).trimmed();
}

struct TTool_Run {
  bool Started = false;
  int Exit_Code = -1;
  QByteArray Output;
  QByteArray Errors;
};

// A process that ends with the program: the kernel kills it when the thread
// that started it ends (PR_SET_PDEATHSIG), so that a killed program leaves no
// archive tool writing on. The signal is tied to the starting thread, not to
// the process; Run_Tool waits for the tool (or kills it) within the same call
// on the same thread, so that thread always outlives the tool, whichever
// thread opens the package.
class TChild_Process : public QProcess {
 protected:
  // Runs in the child, after the fork and before the tool is started.
  void setupChildProcess() override {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program died before the signal was asked for: the child now
    // belongs to another process and would never get it.
    if (getppid() != parent_) _exit(127);
  }

 private:
  const pid_t parent_ = getpid();
};

// Runs the tool without a shell; the password goes to its standard input.
TTool_Run Run_Tool(const QString& tool, const QStringList& arguments, const QString& password) {
  TTool_Run r;
  TChild_Process p;
  p.setProgram(tool);
  p.setArguments(arguments);
  p.start(QIODevice::ReadWrite);
  if (!p.waitForStarted(30000)) return r;
  r.Started = true;
  p.write(password.toUtf8() + '\n');
  p.closeWriteChannel();
  if (!p.waitForFinished(Tool_Timeout_ms)) {
    p.kill();
    p.waitForFinished(5000);
    return r;
  }
  r.Output = p.readAllStandardOutput();
  r.Errors = p.readAllStandardError();
  r.Exit_Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

// The last line of the tool's messages that says something, for the log.
QString Tool_Message(const TTool_Run& run) {
  const QList<QByteArray> lines = (run.Errors + '\n' + run.Output).split('\n');
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const QString line = QString::fromUtf8(*it).trimmed();
    if (line.startsWith(QLatin1String("ERROR")) || line.contains(QLatin1String("Wrong password")))
      return line.left(200);
  }
  return QStringLiteral("exit code %1").arg(run.Exit_Code);
}

// Every entry of the folder is a file or a folder (no link, no device), and
// the files together stay within the limit; each listed file is there.
bool Check_Extracted(const QString& folder, const std::vector<T7z_Member>& members, QString& why) {
  qint64 total = 0;
  int count = 0;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo fi = it.fileInfo();
    if (fi.isSymLink() || (!fi.isFile() && !fi.isDir())) {
      why = QStringLiteral("the package unpacked something that is not a file or folder");
      return false;
    }
    if (fi.isFile()) total += fi.size();
    if (++count > Firmware_Package_Max_Members || total > Firmware_Package_Max_Bytes) {
      why = QStringLiteral("the package unpacked more than it listed");
      return false;
    }
  }
  for (const T7z_Member& m : members) {
    const QFileInfo fi(folder + QLatin1Char('/') + m.Path);
    if (m.Folder ? !fi.isDir() : !fi.isFile()) {
      why = QStringLiteral("a member was not unpacked: ") + m.Path;
      return false;
    }
  }
  return true;
}

// Copies the package, a regular file of at most Firmware_Package_File_Max_Bytes,
// to the new file `copy`.
bool Copy_Package(const QString& package_file, const QString& copy, QString& why) {
  QByteArray bytes;
  QString error;
  if (Read_Whole_File(package_file, Firmware_Package_File_Max_Bytes, bytes, error) != TMemTextFile::Load_OK) {
    why = QStringLiteral("the package can not be read: ") + error;
    return false;
  }
  QFile out(copy);
  const bool written = out.open(QIODevice::WriteOnly | QIODevice::NewOnly) && out.write(bytes) == bytes.size();
  out.close();
  if (!written || out.error() != QFileDevice::NoError) {
    why = QStringLiteral("the package can not be copied to %1: %2").arg(copy, out.errorString());
    return false;
  }
  return true;
}

}  // namespace

bool Parse_7z_Listing(const QByteArray& output, std::vector<T7z_Member>& members, QString& why) {
  members.clear();
  struct TSeen {
    bool size = false, attributes = false;
  };
  std::vector<TSeen> seen;
  for (const QByteArray& raw : output.split('\n')) {
    QByteArray line = raw;
    if (line.endsWith('\r')) line.chop(1);
    if (line.contains('\0')) {
      why = QStringLiteral("the listing holds a NUL character");
      return false;
    }
    const int eq = line.indexOf(" = ");
    if (eq <= 0) continue;
    const QString key = QString::fromUtf8(line.constData(), eq);
    const QString value = QString::fromUtf8(line.constData() + eq + 3, line.size() - eq - 3);
    if (key == QLatin1String("Path")) {
      members.emplace_back();
      seen.emplace_back();
      members.back().Path = value;
      continue;
    }
    if (members.empty()) continue;  // the listing's own lines before the first member
    T7z_Member& m = members.back();
    if (key == QLatin1String("Size")) {
      bool ok = false;
      m.Size = value.toLongLong(&ok);
      if (!ok || m.Size < 0) {
        why = QStringLiteral("the listing gives no size for ") + m.Path;
        return false;
      }
      seen.back().size = true;
    } else if (key == QLatin1String("Folder")) {
      m.Folder = value == QLatin1String("+");
    } else if (key == QLatin1String("Attributes") || key == QLatin1String("Mode")) {
      m.Attributes = value;
      seen.back().attributes = true;
      if (value.startsWith(QLatin1Char('D')) || value.startsWith(QLatin1Char('d'))) m.Folder = true;
    } else if (key == QLatin1String("Encrypted")) {
      m.Encrypted = value == QLatin1String("+");
    } else if (key == QLatin1String("Symbolic Link") || key == QLatin1String("Hard Link")) {
      if (!value.isEmpty()) m.Link = value;
    }
  }
  for (size_t k = 0; k < members.size(); ++k)
    if (!seen[k].size || !seen[k].attributes) {
      why = QStringLiteral("the listing is incomplete for ") + members[k].Path;
      return false;
    }
  return true;
}

bool Check_7z_Members(const std::vector<T7z_Member>& members, QString& why) {
  if (static_cast<qint64>(members.size()) > Firmware_Package_Max_Members) {
    why = QStringLiteral("the package has too many members");
    return false;
  }
  qint64 total = 0;
  for (const T7z_Member& m : members) {
    auto refuse = [&](const char* reason) {
      why = QStringLiteral("member refused (%1): ").arg(QLatin1String(reason)) + m.Path;
      return false;
    };
    if (m.Path.isEmpty()) return refuse("no name");
    if (Has_Control_Character(m.Path)) return refuse("control character in the name");
    if (m.Path.startsWith(QLatin1Char('/'))) return refuse("absolute name");
    if (m.Path.contains(QLatin1Char('\\'))) return refuse("backslash in the name");
    if (m.Path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) return refuse("\"..\" in the name");
    if (!m.Link.isEmpty()) return refuse("link");
    // Folders carry no data; every file must be encrypted.
    if (!m.Folder && !m.Encrypted) return refuse("not encrypted");
    const QString mode = Unix_Mode(m.Attributes);
    const QChar type = mode.isEmpty() ? QChar() : mode[0];
    if (!mode.isEmpty() && type != QLatin1Char('-') && type != QLatin1Char('d'))
      return refuse(type == QLatin1Char('l') ? "link" : "not a regular file");
    if (type == QLatin1Char('d') && !m.Folder) return refuse("not a regular file");
    if (m.Size > Firmware_Package_Max_Bytes - total) {
      why = QStringLiteral("the package unpacks to more than %1 MiB").arg(Firmware_Package_Max_Bytes >> 20);
      return false;
    }
    total += m.Size;
  }
  return true;
}

QString Locate_Archive_Tool(const QString& configured, const QStringList& folders) {
  QString found;
  if (!configured.isEmpty()) {
    if (Is_Executable_File(configured)) found = QFileInfo(configured).absoluteFilePath();
  } else {
    for (const QString& folder : folders) {
      const QString path = folder + QLatin1Char('/') + Archive_Tool;
      if (Is_Executable_File(path)) {
        found = path;
        break;
      }
    }
  }
  const std::lock_guard<std::mutex> lock(g_tool_mutex);
  g_tool_located = true;
  g_tool_path = found;
  return found;
}

QString Archive_Tool_Path() {
  {
    const std::lock_guard<std::mutex> lock(g_tool_mutex);
    if (g_tool_located) return g_tool_path;
  }
  return Locate_Archive_Tool(QString());
}

QString Firmware_Work_Base() {
  QString path, why;
  const TFd fd(Open_Work_Base(path, why));
  return fd.get() >= 0 ? path : QString();
}

int Remove_Left_Firmware_Folders(QString* note) {
  if (note) note->clear();
  // The place is held to the rules by which Firmware_Work_Base chooses it:
  // only a private folder is looked into, where no one else can have put
  // anything, nor swap an entry while it is removed. It is not changed, and
  // the data folder is not even opened while the runtime folder is the
  // place, so that a data folder that does not answer (a mount whose server
  // is gone) holds up no start.
  TFd base(Open_Private_Folder(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")), true));
  if (base.get() < 0) {
    QString why;
    base.reset(Open_Data_Dir(false, why));
    if (note) *note = why;
  }
  std::vector<std::string> names;
  if (base.get() < 0 || !List_Folder(base.get(), names)) return 0;
  int removed = 0;
  for (const std::string& name : names) {
    const qint64 pid = Folder_Owner(QByteArray::fromStdString(name));
    if (pid == 0 || pid == QCoreApplication::applicationPid() || Process_Alive(pid)) continue;
    if (Remove_Folder_At(base.get(), name.c_str())) ++removed;
  }
  return removed;
}

std::unique_ptr<TPackage_Folder> TPackage_Folder::Make(const QString& base, QString& why) {
  TFd base_fd(Open_Private_Folder(base, true));
  if (base_fd.get() < 0) {
    why = QStringLiteral("no private folder to open the package in");
    return nullptr;
  }
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const QByteArray start = QFile::encodeName(Folder_Prefix + QString::number(QCoreApplication::applicationPid())) + '-';
  for (int attempt = 0; attempt < 256; ++attempt) {
    QByteArray name = start;
    for (int k = 0; k < Folder_Letters; ++k)
      name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    if (mkdirat(base_fd.get(), name.constData(), 0700) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Locked before anything goes in; a clean-up that came between takes
    // the folder away, which is seen here as a folder that is gone.
    TFd fd(openat(base_fd.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {}, now {};
    if (fd.get() < 0 || flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || fstat(fd.get(), &st) != 0 ||
        fstatat(base_fd.get(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != now.st_ino ||
        st.st_dev != now.st_dev) {
      why = QStringLiteral("the package folder %1 was taken away").arg(QFile::decodeName(name));
      return nullptr;
    }
    // Whatever the process's umask left of the mode.
    if (st.st_uid != geteuid() || fchmod(fd.get(), 0700) != 0) {
      why = QStringLiteral("the package folder %1 can not be made private").arg(QFile::decodeName(name));
      unlinkat(base_fd.get(), name.constData(), AT_REMOVEDIR);
      return nullptr;
    }
    const QString path = base + QLatin1Char('/') + QFile::decodeName(name);
    const int base_held = base_fd.release();
    return std::unique_ptr<TPackage_Folder>(new TPackage_Folder(base_held, fd.release(), name, path));
  }
  why = QStringLiteral("no package folder can be made in %1: %2")
            .arg(base, QString::fromLocal8Bit(std::strerror(errno)));
  return nullptr;
}

TPackage_Folder::TPackage_Folder(int base_fd, int fd, const QByteArray& name, const QString& path)
    : base_fd_(base_fd), fd_(fd), name_(name), path_(path) {}

TPackage_Folder::~TPackage_Folder() {
  // The lock goes first, so that the removal can take it.
  ::close(fd_.release());
  Remove_Folder_At(base_fd_.get(), name_.constData());
}

TFirmware_Package::TFirmware_Package() = default;
TFirmware_Package::~TFirmware_Package() = default;
TFirmware_Package::TFirmware_Package(TFirmware_Package&&) noexcept = default;
TFirmware_Package& TFirmware_Package::operator=(TFirmware_Package&&) noexcept = default;

TPackage_Result Open_Firmware_Package(const QString& package_file, const std::array<QString, 2>& passwords,
                                      TFirmware_Package& package, QString& why) {
  package = TFirmware_Package();
  const QString tool = Archive_Tool_Path();
  if (tool.isEmpty()) {
    why = QStringLiteral("the archive tool %1 (Debian package 7zip) is not installed").arg(Archive_Tool);
    return TPackage_Result::Tool_Missing;
  }
  QString base, base_why;
  if (TFd(Open_Work_Base(base, base_why)).get() < 0) {
    why = QStringLiteral("no private folder to open the package in");
    if (!base_why.isEmpty()) why += QStringLiteral(": ") + base_why;
    return TPackage_Result::Invalid;
  }
  // The package is read once, into a private folder of its own: the listing
  // checks and the extraction unpacks that copy, which nothing else can
  // change in between, as the file at the user's path can be. The copy goes
  // when the package is opened (or refused).
  const std::unique_ptr<TPackage_Folder> copy_folder = TPackage_Folder::Make(base, why);
  if (!copy_folder) return TPackage_Result::Invalid;
  const QString archive = copy_folder->path() + QStringLiteral("/package.7z");
  if (!Copy_Package(package_file, archive, why)) return TPackage_Result::Invalid;

  // "--" ends the switches; -spd: "*" and "?" in a name are plain characters.
  why.clear();
  for (const QString& password : passwords) {
    if (password.isEmpty()) continue;
    const TTool_Run list =
        Run_Tool(tool, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), QStringLiteral("-t7z"),
                        QStringLiteral("-sccUTF-8"), QStringLiteral("-spd"), QStringLiteral("--"), archive},
                 password);
    if (!list.Started) {
      why = QStringLiteral("the archive tool %1 does not start").arg(tool);
      return TPackage_Result::Tool_Missing;
    }
    if (list.Exit_Code != 0) {
      why = QStringLiteral("listing failed: ") + Tool_Message(list);
      continue;
    }
    std::vector<T7z_Member> members;
    if (!Parse_7z_Listing(list.Output, members, why) || !Check_7z_Members(members, why))
      return TPackage_Result::Invalid;

    std::unique_ptr<TPackage_Folder> folder = TPackage_Folder::Make(base, why);
    if (!folder) return TPackage_Result::Invalid;
    const TTool_Run extract =
        Run_Tool(tool, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-t7z"), QStringLiteral("-sccUTF-8"),
                        QStringLiteral("-bd"), QStringLiteral("-spd"), QStringLiteral("-o") + folder->path(),
                        QStringLiteral("--"), archive},
                 password);
    if (!extract.Started || extract.Exit_Code != 0) {
      why = QStringLiteral("extraction failed: ") + Tool_Message(extract);
      continue;  // the folder and whatever reached it go with it
    }
    if (!Check_Extracted(folder->path(), members, why)) return TPackage_Result::Invalid;
    for (const T7z_Member& m : members) {
      if (m.Folder) continue;
      const QString path = folder->path() + QLatin1Char('/') + m.Path;
      if (m.Path.endsWith(QLatin1String(".MCS"), Qt::CaseInsensitive)) package.Image_File = path;
      if (m.Path.endsWith(QLatin1String(".CPT"), Qt::CaseInsensitive)) package.List_File = path;
    }
    package.Folder = std::move(folder);
    return TPackage_Result::OK;
  }
  if (why.isEmpty()) why = QStringLiteral("no archive password is configured");
  return TPackage_Result::Invalid;
}
