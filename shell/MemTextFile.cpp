#include "MemTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <limits>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include "Konverzni_Funkce.h"

namespace {

// Windows-1252 characters of the bytes 0x80..0x9F; the five undefined bytes
// map to the control characters of the same value, as Windows does.
constexpr char16_t Cp1252_High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence.
bool Is_Valid_Utf8(const unsigned char* p, qsizetype n) {
  qsizetype i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (int k = 2; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

QString Decode_Cp1252(const unsigned char* p, qsizetype n) {
  QString s(n, Qt::Uninitialized);
  QChar* out = s.data();
  for (qsizetype i = 0; i < n; ++i) {
    unsigned char c = p[i];
    out[i] = (c >= 0x80 && c <= 0x9F) ? QChar(Cp1252_High[c - 0x80]) : QChar(c);
  }
  return s;
}

// UTF-16 code units in the file's byte order into the machine's. Qt's bulk
// copies hand their source to memcpy, which must not see a null pointer even
// for nothing to copy.
void Utf16_To_Host(const void* from, qsizetype units, void* to, bool big_endian) {
  if (units <= 0) return;
  if (big_endian)
    qFromBigEndian<char16_t>(from, units, to);
  else
    qFromLittleEndian<char16_t>(from, units, to);
}

QString Decode_Utf16(const unsigned char* p, qsizetype n, bool big_endian) {
  const qsizetype units = n / 2;
  QString s(units + (n % 2), Qt::Uninitialized);
  Utf16_To_Host(p, units, s.data(), big_endian);
  if (n % 2) s[int(units)] = QChar(QChar::ReplacementCharacter);  // a dangling odd byte
  return s;
}

// Encoded text is written in blocks of about this size.
constexpr qsizetype Write_Block_Size = qsizetype(1) << 20;

const char Utf8_Mark[] = "\xEF\xBB\xBF";
const char Utf16_Mark[] = "\xFF\xFE";

QByteArray Mark_Of(TEncodingFlag encoding) {
  return encoding == cfUTF8 ? QByteArray(Utf8_Mark, 3) : QByteArray(Utf16_Mark, 2);
}

// Every line followed by CR LF.
QString Crlf_Text(const QStringList& lines) {
  QString text;
  for (const QString& l : lines) {
    text += l;
    text += QLatin1String("\r\n");
  }
  return text;
}

QString Errno_Text(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

QString Changed_While_Read_Text() { return QStringLiteral("The file could not be read whole (it changed while it was read)."); }

// Why a file of this kind is not read; empty for a regular file.
QString Not_Regular_Text(mode_t mode) {
  if (S_ISREG(mode)) return QString();
  if (S_ISDIR(mode)) return QStringLiteral("The name is a folder.");
  return QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).");
}

QString Folder_Missing_Text() { return QStringLiteral("The folder does not exist."); }

QString Link_To_Folder_Text() { return QStringLiteral("The name is a link to a folder."); }

// Why a save may not replace what the name leads to (its status; link: the
// name is a link to it); empty for a regular file.
QString Not_Replaceable_Text(const struct stat& st, bool link) {
  if (S_ISREG(st.st_mode)) return QString();
  if (!link) return Not_Regular_Text(st.st_mode);
  if (S_ISDIR(st.st_mode)) return Link_To_Folder_Text();
  return QStringLiteral("The name is a link to something that is not a regular file (a FIFO, a device or a socket).");
}

// Why a write of the file failed: the name and the system's reason.
QString Write_Failed_Text(const QString& file_name, const QString& reason) {
  return QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(file_name), reason);
}

// The rule the kernel has for links in a sticky folder that every user may
// write (/tmp and its like), where another user may put a link to a file of
// this user's: such a link is followed only when it is this process's own
// or the folder owner's. The program keeps the rule whether the system
// enforces it or not. Empty when the link (its status, in the open folder)
// may be followed; otherwise why not.
QString Link_Refused_Text(int folder, const struct stat& link, const QString& link_path) {
  struct stat shared {};
  if (::fstat(folder, &shared) != 0) return Errno_Text(errno);
  const mode_t sticky_and_open = S_ISVTX | S_IWOTH;
  if ((shared.st_mode & sticky_and_open) != sticky_and_open || link.st_uid == ::geteuid() ||
      link.st_uid == shared.st_uid)
    return QString();
  return QStringLiteral(
             "%1 is another user's link in a sticky folder that every user may write: a save does not follow it.")
      .arg(QDir::toNativeSeparators(link_path));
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
// way, is followed from the folder it is in, only where Link_Refused_Text
// allows. Empty, or why the name may not be saved: a folder on the way is
// missing, a link may not be followed, or the name is not a regular file
// nor a link to one (nor to nothing yet: the save makes the file).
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
      return through_link ? Link_To_Folder_Text() : Not_Regular_Text(S_IFDIR);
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
      const QString why = Link_Refused_Text(place.folder.get(), st, part_path);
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
      return Not_Replaceable_Text(st, through_link);
    }
    if (!S_ISDIR(st.st_mode)) return Folder_Missing_Text();
    place.folder.reset(::openat(place.folder.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (place.folder.get() < 0) return Errno_Text(errno);
    path = part_path;
  }
  return Folder_Missing_Text();
}

// Makes a file of this process's own beside the file (its name in the open
// folder), named after it with a dot and six random letters: the descriptor
// with its name, or -1 (errno).
int Make_Beside(int folder, const QByteArray& leaf, mode_t mode, QByteArray& name) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    name = leaf + '.';
    for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    const int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Makes the open file `to` hold what the open file `from` holds: copied over
// it from the start, cut to its length and flushed to disk. False (errno)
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

// Gives the open file the extended attributes of the old file (the path),
// the access ACL among them, and removes an access ACL that the new file
// took from its folder's default ACL where the old file had none. False when
// one of them cannot be given or removed (one this process may not set, no
// space for it).
bool Keep_Attributes(int fd, const QByteArray& old_path) {
  const char* const path = old_path.constData();
  QByteArray list;
  if (!Read_Attribute([&](char* to, size_t size) { return ::llistxattr(path, to, size); }, list)) {
    if (errno != ENOTSUP) return false;
    list.clear();  // a file system without extended attributes
  }
  const QList<QByteArray> old_names = Attribute_Names(list);
  for (const QByteArray& name : old_names) {
    QByteArray value;
    if (!Read_Attribute([&](char* to, size_t size) { return ::lgetxattr(path, name.constData(), to, size); }, value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (!Give_Attribute(fd, name, value)) return false;
  }
  if (old_names.contains(QByteArray(Access_Acl))) return true;
  return ::fremovexattr(fd, Access_Acl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Gives the open file the owner, group, extended attributes and mode of the
// old file (its status and path). False when it cannot have one of them:
// only root may give a file away, and give it a group that is not one of
// the process's own; the system drops a set-group-ID bit that a process may
// not set. The owner goes first, as a change of owner clears the set-ID
// bits; the mode goes last, after the access ACL, whose mask it sets to the
// old group bits (the old mask), so the mode and the ACL both end as they
// were.
bool Keep_Owner_And_Mode(int fd, const struct stat& old, const QByteArray& old_path) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  if (!Keep_Attributes(fd, old_path)) return false;
  if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) return false;
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Reads up to n bytes; fewer only at the end of the file. -1 on an error.
qint64 Read_Fully(int fd, char* to, qint64 n) {
  qint64 got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, to + got, size_t(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

}  // namespace

QString Out_Of_Memory_Text() { return QStringLiteral("There is not enough memory to read the file."); }

QString File_Size_Text(qint64 bytes) {
  constexpr qint64 MiB = qint64(1) << 20;
  if (bytes >= MiB && bytes % MiB == 0) return QString::number(bytes / MiB) + QStringLiteral(" MiB");
  return Int64_To_Str_Grouped(bytes) + QStringLiteral(" bytes");
}

namespace {

// Opens a whole-file read: the name must be a regular file of at most the
// cap. The file is looked at before it is opened (opening a FIFO waits for a
// writer, and a device is read without end), opened without blocking, and
// looked at again once open (the name may have been given to something else
// in between). Load_OK with the open descriptor and the size.
int Open_Whole_File(const QString& file_name, qint64 max_bytes, std::unique_ptr<TFd>& fd, qint64& size,
                    QString& error) {
  error.clear();
  if (file_name.isEmpty()) {
    error = QStringLiteral("The file does not exist.");
    return TMemTextFile::Load_Not_Found;
  }
  const QByteArray path = QFile::encodeName(file_name);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) {
    const int e = errno;
    error = (e == ENOENT || e == ENOTDIR) ? QStringLiteral("The file does not exist.") : Errno_Text(e);
    return (e == ENOENT || e == ENOTDIR) ? TMemTextFile::Load_Not_Found : TMemTextFile::Load_Read_Failed;
  }
  error = Not_Regular_Text(st.st_mode);
  if (!error.isEmpty()) return TMemTextFile::Load_Read_Failed;
  fd = std::make_unique<TFd>(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd->get() < 0 || ::fstat(fd->get(), &st) != 0) {
    error = Errno_Text(errno);
    return TMemTextFile::Load_Read_Failed;
  }
  error = Not_Regular_Text(st.st_mode);
  if (!error.isEmpty()) return TMemTextFile::Load_Read_Failed;
  const qint64 cap = std::min(max_bytes, Max_Whole_File_Bytes);
  size = st.st_size;
  if (size > cap) {
    error = QStringLiteral("The file is larger than %1, the most a file of this kind holds.").arg(File_Size_Text(cap));
    return TMemTextFile::Load_Read_Failed;
  }
  return TMemTextFile::Load_OK;
}

// Reads exactly n bytes, which must be the rest of the file.
int Read_Rest(int fd, char* to, qint64 n, QString& error) {
  const qint64 got = Read_Fully(fd, to, n);
  if (got < 0) {
    error = Errno_Text(errno);
    return TMemTextFile::Load_Read_Failed;
  }
  char more = 0;
  if (got != n || Read_Fully(fd, &more, 1) != 0) {
    error = Changed_While_Read_Text();
    return TMemTextFile::Load_Read_Failed;
  }
  return TMemTextFile::Load_OK;
}

}  // namespace

int Read_Whole_File(const QString& file_name, qint64 max_bytes, QByteArray& bytes, QString& error) {
  std::unique_ptr<TFd> fd;
  qint64 size = 0;
  int r = Open_Whole_File(file_name, max_bytes, fd, size, error);
  if (r != TMemTextFile::Load_OK) return r;
  try {
    QByteArray read(int(size), Qt::Uninitialized);
    r = Read_Rest(fd->get(), read.data(), size, error);
    if (r == TMemTextFile::Load_OK) bytes.swap(read);
  } catch (const std::bad_alloc&) {
    error = Out_Of_Memory_Text();
    return TMemTextFile::Load_Read_Failed;
  }
  return r;
}

QString TMemTextFile::Decode_Bytes(const QByteArray& bytes, TText_Encoding* found) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  TText_Encoding enc;
  QString text;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    enc = TText_Encoding::UTF8_BOM;
    // QString::fromUtf8 drops a mark at the start of what it decodes; behind
    // the file's own mark a second one is a character of the first line.
    text = QString::fromUtf8(bytes.constData() + 3, int(n - 3));
    if (n >= 6 && p[3] == 0xEF && p[4] == 0xBB && p[5] == 0xBF) text.prepend(QChar(0xFEFF));
  } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    enc = TText_Encoding::UTF16_LE;
    text = Decode_Utf16(p + 2, n - 2, false);
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    enc = TText_Encoding::UTF16_BE;
    text = Decode_Utf16(p + 2, n - 2, true);
  } else if (Is_Valid_Utf8(p, n)) {
    enc = TText_Encoding::UTF8;
    // With the length given: a NUL byte is a character like any other and
    // does not end the text.
    text = QString::fromUtf8(bytes.constData(), int(n));
  } else {
    enc = TText_Encoding::Windows_1252;
    text = Decode_Cp1252(p, n);
  }
  if (found) *found = enc;
  return text;
}

QByteArray TMemTextFile::Encode_Lines(const QStringList& lines, TEncodingFlag encoding) {
  QByteArray out = Mark_Of(encoding);
  for (const QString& l : lines) {
    Append_Encoded(out, l, encoding);
    Append_Encoded(out, u"\r\n", encoding);
  }
  return out;
}

void TMemTextFile::Append_Encoded(QByteArray& out, QStringView text, TEncodingFlag encoding) {
  if (encoding == cfUTF8) {
    out += text.toUtf8();
    return;
  }
  if (text.isEmpty()) return;
  const qsizetype at = out.size();
  out.resize(at + 2 * text.size());
  qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + at);
}

TText_Encoding TMemTextFile::Detect_Encoding(const QByteArray& bytes, int* mark_size) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  int mark = 0;
  TText_Encoding enc;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    enc = TText_Encoding::UTF8_BOM;
    mark = 3;
  } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    enc = TText_Encoding::UTF16_LE;
    mark = 2;
  } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    enc = TText_Encoding::UTF16_BE;
    mark = 2;
  } else {
    enc = Is_Valid_Utf8(p, n) ? TText_Encoding::UTF8 : TText_Encoding::Windows_1252;
  }
  if (mark_size) *mark_size = mark;
  return enc;
}

QString TMemTextFile::Decode_8_Bit(const char* bytes, qsizetype size, TText_Encoding encoding) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  if (encoding == TText_Encoding::Windows_1252) return Decode_Cp1252(p, size);
  // QString::fromUtf8 drops a mark at the start of what it decodes.
  QString text = QString::fromUtf8(bytes, int(size));
  if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) text.prepend(QChar(0xFEFF));
  return text;
}

int TMemTextFile::Read_Text(const QString& file_name, qint64 max_bytes, QString& text, QString& error,
                            TText_Encoding* found, QByteArray* undecoded) {
  std::unique_ptr<TFd> fd;
  qint64 size = 0;
  int r = Open_Whole_File(file_name, max_bytes, fd, size, error);
  if (r != Load_OK) return r;
  try {
    unsigned char mark[2] = {0, 0};
    const qint64 marked = std::min<qint64>(size, 2);
    if (Read_Fully(fd->get(), reinterpret_cast<char*>(mark), marked) != marked) {
      error = Changed_While_Read_Text();
      return Load_Read_Failed;
    }
    const bool little = marked == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    const bool big = marked == 2 && mark[0] == 0xFE && mark[1] == 0xFF;
    if (!little && !big) {
      QByteArray bytes(int(size), Qt::Uninitialized);
      std::memcpy(bytes.data(), mark, size_t(marked));
      r = Read_Rest(fd->get(), bytes.data() + marked, size - marked, error);
      if (r != Load_OK) return r;
      if (undecoded) {
        if (found) *found = Detect_Encoding(bytes);
        undecoded->swap(bytes);
        return Load_OK;
      }
      text = Decode_Bytes(bytes, found);
      return Load_OK;
    }
    // UTF-16: the code units go straight into the text and are turned into
    // the machine's order where they lie, so a large file is held once.
    const qint64 n = size - 2;
    const qsizetype units = qsizetype(n / 2);
    QString s(units + qsizetype(n % 2), Qt::Uninitialized);
    r = Read_Rest(fd->get(), reinterpret_cast<char*>(s.data()), n, error);
    if (r != Load_OK) return r;
    Utf16_To_Host(s.constData(), units, s.data(), big);
    if (n % 2) s[int(units)] = QChar(QChar::ReplacementCharacter);  // a dangling odd byte
    text = std::move(s);
    if (found) *found = big ? TText_Encoding::UTF16_BE : TText_Encoding::UTF16_LE;
    return Load_OK;
  } catch (const std::bad_alloc&) {
    error = Out_Of_Memory_Text();
    return Load_Read_Failed;
  }
}

QStringList TMemTextFile::Split_Lines(const QString& text) {
  QStringList lines;
  For_Each_Line(text, [&lines](QStringView line) { lines.append(line.toString()); });
  return lines;
}

int TMemTextFile::LoadFromFile(const QString& file_name, qint64 max_bytes) {
  FLast_Error.clear();
  QByteArray bytes;
  const int r = Read_Whole_File(file_name, max_bytes, bytes, FLast_Error);
  if (r != Load_OK) return r;
  try {
    TText_Encoding encoding = TText_Encoding::None;
    QString text = Decode_Bytes(bytes, &encoding);
    bytes = QByteArray();
    QStringList lines = Split_Lines(text);
    FStringList.swap(lines);
    FLoaded_Encoding = encoding;
  } catch (const std::bad_alloc&) {
    FLast_Error = Out_Of_Memory_Text();
    return Load_Read_Failed;
  }
  FStringList_Read_Index = 0;
  return Load_OK;
}

bool TMemTextFile::SaveToFile(const QString& file_name, TEncodingFlag encoding, qint64 max_bytes) {
  TText_File_Writer writer(file_name, encoding, max_bytes);
  bool ok = writer.Open();
  if (ok) {
    for (const QString& line : std::as_const(FStringList)) writer.Write_Line(line);
    ok = writer.Commit();
  }
  FLast_Error = ok ? QString() : writer.LastError();
  return ok;
}

void TMemTextFile::Clear() {
  FStringList.clear();
  FStringList_Read_Index = 0;
}

bool TMemTextFile::Readln(QString& text) {
  if (FStringList_Read_Index >= 0 && FStringList_Read_Index < Count()) {
    text = FStringList.at(FStringList_Read_Index++);
    return true;
  }
  text.clear();
  return false;
}

void TMemTextFile::Writeln(const QString& text) { FStringList.append(text); }

bool TMemTextFile::GetString(int index, QString& text) const {
  if (index >= 0 && index < Count()) {
    text = FStringList.at(index);
    return true;
  }
  text.clear();
  return false;
}

void TMemTextFile::Insertln(int index, const QString& text) {
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  FStringList.insert(index, text);
}

qint64 TMemTextFile::FileSize() const {
  qint64 n = 0;
  for (const QString& l : FStringList) n += l.size() + 2;
  return n;
}

void TMemTextFile::SetReadLine(int index) {
  if (index >= 0 && index < Count()) FStringList_Read_Index = index;
}

QString TMemTextFile::GetText() const { return Crlf_Text(FStringList); }

void TMemTextFile::SetText(const QString& text) { FStringList = Split_Lines(text); }


// ---- TText_File_Writer ----------------------------------------------------------------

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
  // The new file is its maker's alone until it has the owner, group and
  // access rights of the file it replaces; a file that was not there gets
  // the mode files are made with.
  struct stat old {};
  const bool replaces = ::fstatat(FFolder.get(), FLeaf.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  FNew.reset(Make_Beside(FFolder.get(), FLeaf, replaces ? 0600 : 0666, FNew_Name));
  if (FNew.get() < 0) {
    FNew_Name.clear();
    FLast_Error = Write_Failed_Text(FFile_Name, Errno_Text(errno));
    return false;
  }
  FFailed = false;
  FWritten = 0;
  FBlock.append(Mark_Of(FEncoding));
  return true;
}

void TText_File_Writer::Write(QStringView text) {
  TMemTextFile::Append_Encoded(FBlock, text, FEncoding);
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
  // written: it must still be one a save may follow, and what is replaced a
  // regular file.
  TSave_Place now;
  const QString why = Find_Save_Place(FFile_Name, now);
  if (!why.isEmpty()) return Fail(why);
  struct stat old {};
  if (::fstatat(FFolder.get(), FLeaf.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    const QString not_regular = Not_Replaceable_Text(old, false);
    if (!not_regular.isEmpty()) return Fail(not_regular);
    // A new file that cannot be given who may use the old one does not take
    // its place: the old file gets the new text.
    if (!Keep_Owner_And_Mode(FNew.get(), old, QFile::encodeName(FTarget))) return Write_In_Place(old);
  } else if (errno != ENOENT) {
    return Fail(Errno_Text(errno));
  }
  if (::renameat(FFolder.get(), FNew_Name.constData(), FFolder.get(), FLeaf.constData()) != 0)
    return Fail(Write_Failed_Text(FFile_Name, Errno_Text(errno)));
  FNew_Name.clear();
  FNew.reset(-1);
  return true;
}

bool TText_File_Writer::Write_In_Place(const struct stat& old) {
  const int folder = FFolder.get();
  TFd file(::openat(folder, FLeaf.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0)
    return Fail(Write_Failed_Text(
        FFile_Name, QStringLiteral("a new file cannot have its owner, group and access rights, and the file "
                                   "itself cannot be written in place (%1).")
                        .arg(Errno_Text(errno))));
  if (st.st_dev != old.st_dev || st.st_ino != old.st_ino || !S_ISREG(st.st_mode))
    return Fail(Write_Failed_Text(FFile_Name, QStringLiteral("the file was replaced while it was saved.")));
  // A copy of the old text beside it, until the new text is in.
  QByteArray copy_name;
  TFd copy(Make_Beside(folder, FLeaf, 0600, copy_name));
  if (copy.get() < 0 || !Copy_Over(file.get(), copy.get())) {
    const QString reason = Errno_Text(errno);
    if (copy.get() >= 0) ::unlinkat(folder, copy_name.constData(), 0);
    return Fail(Write_Failed_Text(FFile_Name, QStringLiteral("no copy of the old file could be kept (%1).").arg(reason)));
  }
  if (!Copy_Over(FNew.get(), file.get())) {
    const QString failed = Write_Failed_Text(FFile_Name, Errno_Text(errno));
    if (!Copy_Over(copy.get(), file.get())) {
      const QString kept = QFileInfo(FTarget).dir().filePath(QFile::decodeName(copy_name));
      return Fail(failed + QStringLiteral(" The old text is kept in %1.").arg(QDir::toNativeSeparators(kept)));
    }
    ::unlinkat(folder, copy_name.constData(), 0);
    return Fail(failed);
  }
  ::unlinkat(folder, copy_name.constData(), 0);
  ::unlinkat(folder, FNew_Name.constData(), 0);
  FNew_Name.clear();
  FNew.reset(-1);
  return true;
}
