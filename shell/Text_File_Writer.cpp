#include "Text_File_Writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Konverzni_Funkce.h"

namespace {

// Encoded text is written in blocks of about this size.
constexpr qsizetype Write_Block_Size = qsizetype(1) << 20;

QString Errno_Text(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

QString Folder_Missing_Text() { return QStringLiteral("The folder does not exist."); }

QString Link_To_Folder_Text() { return QStringLiteral("The name is a link to a folder."); }

// Why a save may not replace what the name leads to (its status; link: the
// name is a link to it); empty for a regular file.
QString Not_Replaceable_Text(const struct stat& st, bool link) {
  if (S_ISREG(st.st_mode)) return QString();
  if (!link) return Not_Regular_File_Text(st.st_mode);
  if (S_ISDIR(st.st_mode)) return Link_To_Folder_Text();
  return QStringLiteral("The name is a link to something that is not a regular file (a FIFO, a device or a socket).");
}

// Why a write of the file failed: the name and the system's reason.
QString Write_Failed_Text(const QString& file_name, const QString& reason) {
  return QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(file_name), reason);
}

QString Replaced_Text() { return QStringLiteral("the file was replaced or removed while it was saved."); }

// A folder in which a user may put a file or a link under a name that
// another user will save: sticky (only the owner of a name may remove it)
// and open to every user for writing, as /tmp is. The kernel's rules for
// links and regular files in such folders look at the owner of the link or
// file: the process's own and the folder owner's are safe. Empty when the
// entry (its status, in the open folder) is safe; otherwise its path with
// the reason.
QString Shared_Folder_Refusal(int folder, const struct stat& entry, const QString& entry_path) {
  struct stat shared {};
  if (::fstat(folder, &shared) != 0) return Errno_Text(errno);
  const mode_t sticky_and_open = S_ISVTX | S_IWOTH;
  if ((shared.st_mode & sticky_and_open) != sticky_and_open || entry.st_uid == ::geteuid() ||
      entry.st_uid == shared.st_uid)
    return QString();
  if (S_ISLNK(entry.st_mode))
    return QStringLiteral(
               "%1 is another user's link in a sticky folder that every user may write: a save does not follow it.")
        .arg(QDir::toNativeSeparators(entry_path));
  return QStringLiteral(
             "%1 is another user's file in a sticky folder that every user may write: a save does not write into it.")
      .arg(QDir::toNativeSeparators(entry_path));
}

// Where a save writes: the folder that holds the file (open), the file's
// name in it and its whole path, without links.
struct TSave_Place {
  TFd folder{-1};
  QByteArray leaf;
  QString path;
};

// Links followed on the way to a file at most, as the kernel does.
constexpr int Max_Links = 40;

// Finds the file a save of the name writes. The name is walked a folder at a
// time from the folder it starts in; each link, at the name's end or on the
// way, is followed from the folder it is in, only where
// Shared_Folder_Refusal allows. Empty, or why the name may not be saved: a
// folder on the way is missing, a link may not be followed, or the name is
// not a regular file nor a link to one (nor to nothing yet: the save makes
// the file).
QString Find_Save_Place(const QString& file_name, TSave_Place& place) {
  if (file_name.isEmpty()) return Folder_Missing_Text();
  QByteArrayList rest;  // the parts of the name still to walk, the next one last
  const auto push = [&rest](const QByteArray& path) {
    const QByteArrayList parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) rest << *it;
  };
  const QByteArray name = QFile::encodeName(file_name);
  QString path;  // the folder walked so far; empty for the root
  if (!name.startsWith('/')) {
    path = QDir::currentPath();
    if (path == QLatin1String("/")) path.clear();
  }
  place.folder.reset(::open(name.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (place.folder.get() < 0) return Errno_Text(errno);
  push(name);
  int links = 0;
  bool through_link = false;  // the end of the name is a link
  while (!rest.isEmpty()) {
    const QByteArray part = rest.takeLast();
    const bool last = rest.isEmpty();
    if (last && (part.isEmpty() || part == "." || part == ".."))
      return through_link ? Link_To_Folder_Text() : Not_Regular_File_Text(S_IFDIR);
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      place.folder.reset(::openat(place.folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (place.folder.get() < 0) return Errno_Text(errno);
      path.truncate(std::max(0, path.lastIndexOf(QLatin1Char('/'))));
      continue;
    }
    const QString part_path = path + QLatin1Char('/') + QFile::decodeName(part);
    struct stat st {};
    if (::fstatat(place.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int e = errno;
      if (e == ENOENT && last) {
        place.leaf = part;
        place.path = part_path;
        return QString();
      }
      return e == ENOENT || e == ENOTDIR ? Folder_Missing_Text() : Errno_Text(e);
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > Max_Links) return Errno_Text(ELOOP);
      const QString why = Shared_Folder_Refusal(place.folder.get(), st, part_path);
      if (!why.isEmpty()) return why;
      QByteArray target(PATH_MAX, Qt::Uninitialized);
      const ssize_t n = ::readlinkat(place.folder.get(), part.constData(), target.data(), size_t(target.size()));
      if (n < 0) return Errno_Text(errno);
      if (n >= target.size()) return Errno_Text(ENAMETOOLONG);
      target.truncate(int(n));
      if (target.startsWith('/')) {
        place.folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (place.folder.get() < 0) return Errno_Text(errno);
        path.clear();
      }
      if (last) through_link = true;
      push(target);
      continue;
    }
    if (last) {
      place.leaf = part;
      place.path = part_path;
      const QString why = Not_Replaceable_Text(st, through_link);
      return why.isEmpty() ? Shared_Folder_Refusal(place.folder.get(), st, part_path) : why;
    }
    if (!S_ISDIR(st.st_mode)) return Folder_Missing_Text();
    place.folder.reset(::openat(place.folder.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (place.folder.get() < 0) return Errno_Text(errno);
    path = part_path;
  }
  return Folder_Missing_Text();
}

bool Same_File(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Makes a file of this process's own in the open folder, named after the
// file with what it holds and six random letters (<leaf>.<holds>.<letters>):
// the descriptor with its name, or -1 (errno).
int Make_Named_File(int folder, const QByteArray& leaf, const char* holds, mode_t mode, QByteArray& name) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    name = leaf + '.' + holds + '.';
    for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    const int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Copies the open file `from` into the open file `to` from the start, then
// cuts `to` at the end of the copy and flushes it to disk. False (errno)
// when that failed.
bool Copy_Over(int from, int to) {
  QByteArray buffer(int(Write_Block_Size), Qt::Uninitialized);
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buffer.data(), size_t(buffer.size()), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(to, buffer.constData() + done, size_t(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w == 0) errno = ENOSPC;
      if (w <= 0) return false;
      done += w;
    }
    at += n;
  }
  return ::ftruncate(to, at) == 0 && ::fsync(to) == 0;
}

// A path that leads to the open file (a descriptor opened with O_PATH too),
// for the calls that take only a path.
QByteArray Path_Of(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// A list of extended attribute names, or an attribute's value, read with the
// call given (a buffer and its size; size 0 asks how much there is). False
// when the call fails or the list keeps growing between the two calls.
template <class Get>
bool Read_Attribute(Get get, QByteArray& out) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    out.resize(int(size));
    const ssize_t got = get(out.data(), size_t(size));
    if (got >= 0) {
      out.resize(int(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

// The names of a list that listxattr gives (each ends with a NUL).
QList<QByteArray> Attribute_Names(const QByteArray& list) {
  QList<QByteArray> names = list.split('\0');
  names.removeAll(QByteArray());
  return names;
}

const char Access_Acl[] = "system.posix_acl_access";

// Gives the open file the attribute; true when it has it, set now or there
// already (a label that the system gives every new file).
bool Give_Attribute(int fd, const QByteArray& name, const QByteArray& value) {
  if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0) return true;
  QByteArray now;
  return Read_Attribute([&](char* to, size_t size) { return ::fgetxattr(fd, name.constData(), to, size); }, now) &&
         now == value;
}

// Gives the open file the extended attributes of the old file (open, O_PATH
// will do), the access ACL among them, and removes an access ACL that the
// new file took from its folder's default ACL where the old file had none.
// False when one of them cannot be given or removed (one this process may
// not set, no space for it).
bool Keep_Attributes(int fd, int old) {
  const QByteArray old_path = Path_Of(old);
  const char* const path = old_path.constData();
  QByteArray list;
  if (!Read_Attribute([&](char* to, size_t size) { return ::listxattr(path, to, size); }, list)) {
    if (errno != ENOTSUP) return false;
    list.clear();  // a file system without extended attributes
  }
  const QList<QByteArray> old_names = Attribute_Names(list);
  for (const QByteArray& name : old_names) {
    QByteArray value;
    if (!Read_Attribute([&](char* to, size_t size) { return ::getxattr(path, name.constData(), to, size); }, value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (!Give_Attribute(fd, name, value)) return false;
  }
  if (old_names.contains(QByteArray(Access_Acl))) return true;
  return ::fremovexattr(fd, Access_Acl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// The file flags (chattr) that a save keeps: those a user may set on a file
// of their own. Immutable and append-only need a privilege (a file with them
// cannot be saved anyway), and the others are the file system's own.
constexpr int Kept_Flags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                           FS_NOTAIL_FL;

// The flags of the open file; 0 where the file system has none.
bool Read_Flags(int fd, int& flags) {
  flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) return true;
  flags = 0;
  return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
}

// Gives the open file the kept flags of the old file (open, O_PATH will
// do), dropping those it took from its folder that the old file had not.
// False when they cannot be read or given.
bool Keep_Flags(int fd, int old) {
  // The flags are read through a descriptor of the old file's own; a file
  // that its saver may not read has none that can be read.
  TFd file(::open(Path_Of(old).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  int old_flags = 0, flags = 0;
  if (file.get() >= 0 && !Read_Flags(file.get(), old_flags)) return false;
  if (!Read_Flags(fd, flags)) return false;
  const int wanted = (flags & ~Kept_Flags) | (old_flags & Kept_Flags);
  return wanted == flags || ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0;
}

// Gives the open file the owner, group, extended attributes, flags and mode
// of the old file (open, O_PATH will do; its status). False when it cannot
// have one of them: only root may give a file away, and give it a group
// that is not one of the process's own; the system drops a set-group-ID bit
// that a process may not set. The owner goes first, as a change of owner
// clears the set-ID bits; the mode goes last, after the access ACL, whose
// mask it sets to the old group bits (the old mask), so the mode and the
// ACL both end as they were.
bool Keep_Who_May_Use(int fd, int old, const struct stat& old_st) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old_st.st_uid || now.st_gid != old_st.st_gid) && ::fchown(fd, old_st.st_uid, old_st.st_gid) != 0)
    return false;
  if (!Keep_Attributes(fd, old) || !Keep_Flags(fd, old)) return false;
  if (::fchmod(fd, old_st.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return now.st_uid == old_st.st_uid && now.st_gid == old_st.st_gid &&
         (now.st_mode & 07777) == (old_st.st_mode & 07777);
}

// ---- The copy of the old text -----------------------------------------------

// An access ACL as the file system keeps it: version 2, then each entry's
// tag, permissions and id, little-endian.
constexpr uint16_t Acl_User_Obj = 0x01, Acl_User = 0x02, Acl_Group_Obj = 0x04, Acl_Group = 0x08, Acl_Mask = 0x10,
                   Acl_Other = 0x20;
constexpr uint32_t Acl_Version = 2;
constexpr uint32_t Acl_No_Id = 0xFFFFFFFF;
constexpr int Acl_Header_Size = 4, Acl_Entry_Size = 8;
constexpr uint16_t Read_Bit = 4;

// Who may read a file: its owner class, named users, owning group class,
// named groups and the others (the read bit of each, after the ACL's mask).
struct TReaders {
  bool owner = false, group = false, other = false;
  std::map<uint32_t, bool> users, groups;
};

// Who may read the open file (its status), from its access ACL or its mode.
TReaders Readers_Of(int fd, const struct stat& st) {
  TReaders r;
  r.owner = st.st_mode & S_IRUSR;
  r.group = st.st_mode & S_IRGRP;  // with an ACL: its mask, taken below
  r.other = st.st_mode & S_IROTH;
  QByteArray acl;
  if (!Read_Attribute([&](char* to, size_t size) { return ::fgetxattr(fd, Access_Acl, to, size); }, acl) ||
      acl.size() < Acl_Header_Size || (acl.size() - Acl_Header_Size) % Acl_Entry_Size != 0)
    return r;
  bool mask = true;
  const auto* p = reinterpret_cast<const uchar*>(acl.constData());
  for (int at = Acl_Header_Size; at < acl.size(); at += Acl_Entry_Size) {
    const uint16_t tag = qFromLittleEndian<uint16_t>(p + at), perm = qFromLittleEndian<uint16_t>(p + at + 2);
    const uint32_t id = qFromLittleEndian<uint32_t>(p + at + 4);
    const bool reads = perm & Read_Bit;
    if (tag == Acl_User) r.users[id] = reads;
    if (tag == Acl_Group) r.groups[id] = reads;
    if (tag == Acl_Group_Obj) r.group = reads;
    if (tag == Acl_Mask) mask = reads;
  }
  for (auto& u : r.users) u.second = u.second && mask;
  for (auto& g : r.groups) g.second = g.second && mask;
  r.group = r.group && mask;
  return r;
}

void Append_Acl_Entry(QByteArray& acl, uint16_t tag, bool reads, uint32_t id) {
  uchar entry[Acl_Entry_Size];
  qToLittleEndian<uint16_t>(tag, entry);
  qToLittleEndian<uint16_t>(reads ? Read_Bit : 0, entry + 2);
  qToLittleEndian<uint32_t>(id, entry + 4);
  acl.append(reinterpret_cast<const char*>(entry), Acl_Entry_Size);
}

// Lets those read the copy (open, its maker's, at 0600) who could read the
// old file (its readers and status), and no one else, as far as the copy's
// maker may grant it: the copy takes the old file's group when its maker is
// in it, and an access ACL that names the old owner, the old group and the
// ACL's named users and groups with their right to read. Where the file
// system keeps no ACL, the copy's own group and the others read it as they
// read the old file, and the old owner only through them. False when the
// copy stays its maker's alone.
bool Give_Copy_Readers(int copy, const TReaders& old, const struct stat& old_st) {
  // The old group, where its maker is in it; otherwise the copy keeps its own.
  if (::fchown(copy, uid_t(-1), old_st.st_gid) != 0 && errno != EPERM) return false;
  struct stat st {};
  if (::fstat(copy, &st) != 0) return false;
  const bool same_group = st.st_gid == old_st.st_gid;
  // Those of the copy's group who could not read it as members of the old
  // group read it as the others could, unless they were kept from it as
  // members of the old group.
  const bool group_reads = same_group ? old.group : old.other && old.group;
  std::map<uint32_t, bool> users = old.users, groups = old.groups;
  if (old_st.st_uid != st.st_uid) users[old_st.st_uid] = old.owner;
  users.erase(st.st_uid);
  if (!same_group) groups.emplace(old_st.st_gid, old.group);
  groups.erase(st.st_gid);
  QByteArray acl;
  acl.resize(Acl_Header_Size);
  qToLittleEndian<uint32_t>(Acl_Version, acl.data());
  Append_Acl_Entry(acl, Acl_User_Obj, true, Acl_No_Id);
  for (const auto& u : users) Append_Acl_Entry(acl, Acl_User, u.second, u.first);
  Append_Acl_Entry(acl, Acl_Group_Obj, group_reads, Acl_No_Id);
  for (const auto& g : groups) Append_Acl_Entry(acl, Acl_Group, g.second, g.first);
  Append_Acl_Entry(acl, Acl_Mask, true, Acl_No_Id);
  Append_Acl_Entry(acl, Acl_Other, old.other, Acl_No_Id);
  return ::fsetxattr(copy, Access_Acl, acl.constData(), size_t(acl.size()), 0) == 0 ||
         ::fchmod(copy, S_IRUSR | (group_reads ? S_IRGRP : 0) | (old.other ? S_IROTH : 0)) == 0;
}

// The user's data folder (~/.local/share/<program>), where a copy of the
// old text is kept when the file's own folder may not be written: made
// (mode 0700) when missing, opened when it is the user's own folder (not a
// link). -1 (errno) otherwise; path is its path.
int Open_Data_Folder(QString& path) {
  path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (!path.startsWith(QLatin1Char('/')) || !QDir().mkpath(QFileInfo(path).path())) {
    errno = ENOENT;
    return -1;
  }
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return -1;
  TFd fd(::open(name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return -1;
  if (st.st_uid != ::geteuid()) {
    errno = EACCES;
    return -1;
  }
  return fd.release();
}

}  // namespace

void Append_Encoded_Text(QByteArray& out, QStringView text, TEncodingFlag encoding) {
  if (encoding == cfUTF8) {
    out += text.toUtf8();
    return;
  }
  if (text.isEmpty()) return;
  const qsizetype at = out.size();
  out.resize(at + 2 * text.size());
  qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + at);
}

QByteArray Encoding_Mark(TEncodingFlag encoding) {
  return encoding == cfUTF8 ? QByteArray("\xEF\xBB\xBF", 3) : QByteArray("\xFF\xFE", 2);
}

QString File_Size_Text(qint64 bytes) {
  constexpr qint64 MiB = qint64(1) << 20;
  if (bytes >= MiB && bytes % MiB == 0) return QString::number(bytes / MiB) + QStringLiteral(" MiB");
  return Int64_To_Str_Grouped(bytes) + QStringLiteral(" bytes");
}

QString Not_Regular_File_Text(mode_t mode) {
  if (S_ISREG(mode)) return QString();
  if (S_ISDIR(mode)) return QStringLiteral("The name is a folder.");
  return QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).");
}

TText_File_Writer::TText_File_Writer(const QString& file_name, TEncodingFlag encoding, qint64 max_bytes)
    : FFile_Name(file_name), FTarget(file_name), FEncoding(encoding), FMax_Bytes(max_bytes) {}

TText_File_Writer::~TText_File_Writer() {
  if (!FNew_Name.isEmpty()) ::unlinkat(FFolder.get(), FNew_Name.constData(), 0);
}

bool TText_File_Writer::Open() {
  FFailed = true;
  TSave_Place place;
  FLast_Error = Find_Save_Place(FFile_Name, place);
  if (!FLast_Error.isEmpty()) return false;
  FFolder.reset(place.folder.release());
  FLeaf = place.leaf;
  FTarget = place.path;
  struct stat old {};
  FHad_Old = ::fstatat(FFolder.get(), FLeaf.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  FOld_Dev = old.st_dev;
  FOld_Ino = old.st_ino;
  // The new file is its maker's alone until it has the owner, group and
  // access rights of the file it replaces; a file that was not there gets
  // the mode files are made with.
  FNew.reset(Make_Named_File(FFolder.get(), FLeaf, "new-text", FHad_Old ? 0600 : 0666, FNew_Name));
  if (FNew.get() < 0) {
    const int e = errno;
    FNew_Name.clear();
    const QString folder = QDir::toNativeSeparators(QFileInfo(FTarget).path());
    if ((e == EACCES || e == EPERM) && FHad_Old) {
      // A folder the user may not write: the file itself may still be
      // written in place, from the new text held in memory.
      FNew.reset(::memfd_create("new-text", MFD_CLOEXEC));
      if (FNew.get() < 0) {
        FLast_Error = Write_Failed_Text(FFile_Name, Errno_Text(errno));
        return false;
      }
    } else {
      FLast_Error = Write_Failed_Text(FFile_Name, e == EACCES || e == EPERM
                                                      ? QStringLiteral("the folder %1 may not be written (%2).")
                                                            .arg(folder, Errno_Text(e))
                                                      : Errno_Text(e));
      return false;
    }
  }
  FFailed = false;
  FWritten = 0;
  FBlock.append(Encoding_Mark(FEncoding));
  return true;
}

void TText_File_Writer::Write(QStringView text) {
  Append_Encoded_Text(FBlock, text, FEncoding);
  if (FBlock.size() >= Write_Block_Size) Flush();
}

void TText_File_Writer::Write_Line(QStringView text) {
  Write(text);
  Write(u"\r\n");
}

void TText_File_Writer::Write_Ascii(const char* text, qsizetype size) {
  if (FEncoding == cfUTF8) {
    FBlock.append(text, int(size));
  } else {
    const qsizetype at = FBlock.size();
    FBlock.resize(int(at + 2 * size));
    char* out = FBlock.data() + at;
    for (qsizetype i = 0; i < size; ++i) {
      out[2 * i] = text[i];
      out[2 * i + 1] = 0;
    }
  }
  if (FBlock.size() >= Write_Block_Size) Flush();
}

void TText_File_Writer::Flush() {
  if (!FFailed && !FBlock.isEmpty()) {
    if (FBlock.size() > FMax_Bytes - FWritten) {
      // Its reader would refuse it: the old file, which it reads, stays.
      FFailed = true;
      FLast_Error = QStringLiteral("The file would be larger than %1, the most a file of this kind holds.")
                        .arg(File_Size_Text(FMax_Bytes));
    } else {
      // A write may stop short (a full disk, the file-size limit): the rest
      // is written again, and that write fails with the reason, which a
      // short write does not give.
      qint64 done = 0;
      while (done < FBlock.size()) {
        const ssize_t n = ::write(FNew.get(), FBlock.constData() + done, size_t(FBlock.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) break;
        done += n;
      }
      FWritten += done;
      if (done != FBlock.size()) {
        FFailed = true;
        FLast_Error = Write_Failed_Text(FFile_Name, Errno_Text(errno));
      }
    }
  }
  // A file of one block or more keeps a block's memory from its first full
  // block on, so that emptying the block keeps it; a small file (most of them)
  // takes only what it holds.
  const bool whole_block = FBlock.size() >= Write_Block_Size;
  FBlock.resize(0);
  if (whole_block) FBlock.reserve(int(Write_Block_Size + Write_Block_Size / 4));
}

bool TText_File_Writer::Fail(const QString& reason) {
  FFailed = true;
  FLast_Error = reason;
  if (!FNew_Name.isEmpty()) ::unlinkat(FFolder.get(), FNew_Name.constData(), 0);
  FNew_Name.clear();
  FNew.reset(-1);
  return false;
}

bool TText_File_Writer::Commit() {
  Flush();
  if (FFailed) return Fail(FLast_Error);
  if (::fsync(FNew.get()) != 0) return Fail(Write_Failed_Text(FFile_Name, Errno_Text(errno)));
  // The name may have been given to something else while the file was
  // written: it must still be one a save may follow, lead to the same
  // folder and name, and there to the very file that was there at the start
  // (or to nothing, when nothing was there).
  TSave_Place now;
  const QString why = Find_Save_Place(FFile_Name, now);
  if (!why.isEmpty()) return Fail(why);
  TFd old_file(::openat(FFolder.get(), FLeaf.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat old {};
  if (old_file.get() >= 0 && ::fstat(old_file.get(), &old) != 0) return Fail(Errno_Text(errno));
  if (old_file.get() < 0 && errno != ENOENT) return Fail(Errno_Text(errno));
  const bool there = old_file.get() >= 0;
  if (there) {
    const QString not_regular = Not_Replaceable_Text(old, false);
    if (!not_regular.isEmpty()) return Fail(not_regular);
  }
  struct stat folder {}, folder_now {};
  if (::fstat(FFolder.get(), &folder) != 0 || ::fstat(now.folder.get(), &folder_now) != 0 ||
      !Same_File(folder, folder_now) || now.leaf != FLeaf)
    return Fail(Write_Failed_Text(FFile_Name, Replaced_Text()));
  if (there != FHad_Old || (there && (old.st_dev != FOld_Dev || old.st_ino != FOld_Ino)))
    return Fail(Write_Failed_Text(FFile_Name, there && !FHad_Old
                                                  ? QStringLiteral("a file was made under its name while it was saved.")
                                                  : Replaced_Text()));
  if (there) {
    // Its owner may have changed meanwhile.
    const QString refused = Shared_Folder_Refusal(FFolder.get(), old, FTarget);
    if (!refused.isEmpty()) return Fail(refused);
    // A new file that cannot be given who may use the old one does not take
    // its place: the old file gets the new text.
    if (FNew_Name.isEmpty() || !Keep_Who_May_Use(FNew.get(), old_file.get(), old)) return Write_In_Place(old);
  }
  if (::renameat(FFolder.get(), FNew_Name.constData(), FFolder.get(), FLeaf.constData()) != 0)
    return Fail(Write_Failed_Text(FFile_Name, Errno_Text(errno)));
  FNew_Name.clear();
  FNew.reset(-1);
  return true;
}

bool TText_File_Writer::Write_In_Place(const struct stat& old) {
  const int folder = FFolder.get();
  const bool beside = !FNew_Name.isEmpty();  // the folder may be written
  TFd file(::openat(folder, FLeaf.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0) {
    const QString reason = Errno_Text(errno);
    return Fail(Write_Failed_Text(
        FFile_Name, beside ? QStringLiteral("a new file cannot have its owner, group and access rights, and the file "
                                            "itself cannot be written in place (%1).")
                                 .arg(reason)
                           : QStringLiteral("the folder %1 may not be written, and the file itself cannot be "
                                            "written in place (%2).")
                                 .arg(QDir::toNativeSeparators(QFileInfo(FTarget).path()), reason)));
  }
  if (!Same_File(st, old) || !S_ISREG(st.st_mode))
    return Fail(Write_Failed_Text(FFile_Name, Replaced_Text()));
  // A copy of the old text, beside the file or in the user's data folder,
  // until the new text is in.
  QString copy_folder = QFileInfo(FTarget).path();
  TFd data(beside ? -1 : Open_Data_Folder(copy_folder));
  const int copy_in = beside ? folder : data.get();
  QByteArray copy_name;
  TFd copy(copy_in < 0 ? -1 : Make_Named_File(copy_in, FLeaf, "old-text", 0600, copy_name));
  const QString copy_path = QDir(copy_folder).filePath(QFile::decodeName(copy_name));
  if (copy.get() < 0 || !Copy_Over(file.get(), copy.get())) {
    const QString reason = Errno_Text(errno);
    if (copy.get() >= 0) ::unlinkat(copy_in, copy_name.constData(), 0);
    return Fail(Write_Failed_Text(
        FFile_Name, beside ? QStringLiteral("no copy of the old file could be kept (%1).").arg(reason)
                           : QStringLiteral("no copy of the old file could be kept in %1 (%2).")
                                 .arg(QDir::toNativeSeparators(copy_folder), reason)));
  }
  Give_Copy_Readers(copy.get(), Readers_Of(file.get(), st), st);
  // The file is cut to nothing before the new text goes in: a save stopped
  // on the way leaves a file that ends early, never new text followed by
  // the end of the old.
  if (::ftruncate(file.get(), 0) != 0 || !Copy_Over(FNew.get(), file.get())) {
    const QString failed = Write_Failed_Text(FFile_Name, Errno_Text(errno));
    if (!Copy_Over(copy.get(), file.get()))
      return Fail(failed + QStringLiteral(" The old text is kept in %1.").arg(QDir::toNativeSeparators(copy_path)));
    ::unlinkat(copy_in, copy_name.constData(), 0);
    return Fail(failed);
  }
  ::unlinkat(copy_in, copy_name.constData(), 0);
  if (beside) ::unlinkat(folder, FNew_Name.constData(), 0);
  FNew_Name.clear();
  FNew.reset(-1);
  return true;
}
