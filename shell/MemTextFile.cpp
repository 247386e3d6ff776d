#include "MemTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Ini_Document.h"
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

QString Decode_Utf16(const unsigned char* p, qsizetype n, bool big_endian) {
  const qsizetype units = n / 2;
  QString s(units + (n % 2), Qt::Uninitialized);
  QChar* out = s.data();
  for (qsizetype i = 0; i < units; ++i) {
    const unsigned char a = p[2 * i], b = p[2 * i + 1];
    out[i] = QChar(big_endian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
  }
  if (n % 2) out[units] = QChar(QChar::ReplacementCharacter);  // a dangling odd byte
  return s;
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

// A file descriptor closed when it goes out of scope.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

QString Errno_Text(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Why a file of this kind is not read; empty for a regular file.
QString Not_Regular_Text(mode_t mode) {
  if (S_ISREG(mode)) return QString();
  if (S_ISDIR(mode)) return QStringLiteral("The name is a folder.");
  return QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).");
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

int Read_Whole_File(const QString& file_name, qint64 max_bytes, QByteArray& bytes, QString& error) {
  error.clear();
  if (file_name.isEmpty()) {
    error = QStringLiteral("The file does not exist.");
    return TMemTextFile::Load_Not_Found;
  }
  const QByteArray path = QFile::encodeName(file_name);
  // Looked at before it is opened: opening a FIFO waits for a writer, and a
  // device is read without end.
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) {
    const int e = errno;
    error = (e == ENOENT || e == ENOTDIR) ? QStringLiteral("The file does not exist.") : Errno_Text(e);
    return (e == ENOENT || e == ENOTDIR) ? TMemTextFile::Load_Not_Found : TMemTextFile::Load_Read_Failed;
  }
  error = Not_Regular_Text(st.st_mode);
  if (!error.isEmpty()) return TMemTextFile::Load_Read_Failed;
  // Non-blocking, and looked at again once open: the name may have been
  // given to something else in between.
  const TFd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    error = Errno_Text(errno);
    return TMemTextFile::Load_Read_Failed;
  }
  if (::fstat(fd.get(), &st) != 0) {
    error = Errno_Text(errno);
    return TMemTextFile::Load_Read_Failed;
  }
  error = Not_Regular_Text(st.st_mode);
  if (!error.isEmpty()) return TMemTextFile::Load_Read_Failed;
  const qint64 cap = std::min(max_bytes, Max_Whole_File_Bytes);
  const qint64 size = st.st_size;
  if (size > cap) {
    error = QStringLiteral("The file is larger than %1, the most a file of this kind holds.").arg(File_Size_Text(cap));
    return TMemTextFile::Load_Read_Failed;
  }
  try {
    QByteArray read(int(size), Qt::Uninitialized);
    const qint64 got = Read_Fully(fd.get(), read.data(), size);
    if (got < 0) {
      error = Errno_Text(errno);
      return TMemTextFile::Load_Read_Failed;
    }
    char more = 0;
    if (got != size || Read_Fully(fd.get(), &more, 1) != 0) {
      error = QStringLiteral("The file could not be read whole (it changed while it was read).");
      return TMemTextFile::Load_Read_Failed;
    }
    bytes.swap(read);
  } catch (const std::bad_alloc&) {
    error = Out_Of_Memory_Text();
    return TMemTextFile::Load_Read_Failed;
  }
  return TMemTextFile::Load_OK;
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
  const QString text = Crlf_Text(lines);
  QByteArray out;
  if (encoding == cfUTF8) {
    out = QByteArray("\xEF\xBB\xBF", 3);
    out += text.toUtf8();
  } else {
    out.reserve(2 + 2 * text.size());
    out += QByteArray("\xFF\xFE", 2);
    for (QChar c : std::as_const(text)) {
      const char16_t u = c.unicode();
      out += char(u & 0xFF);
      out += char(u >> 8);
    }
  }
  return out;
}

QStringList TMemTextFile::Split_Lines(const QString& text) {
  QStringList lines;
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines.append(text.mid(start, i - start));
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(text.mid(start));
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

bool TMemTextFile::SaveToFile(const QString& file_name, TEncodingFlag encoding) {
  FLast_Error.clear();
  const QFileInfo info(file_name);
  if (file_name.isEmpty() || !info.absoluteDir().exists()) {
    FLast_Error = QStringLiteral("The folder does not exist.");
    return false;
  }
  if (info.isDir()) {
    FLast_Error = QStringLiteral("The name is a folder.");
    return false;
  }
  QSaveFile f(file_name);
  // Unbuffered: a write that stops short (disk full, file-size limit) is seen
  // here; a buffered one would be flushed at commit and a short flush taken
  // as success, leaving a cut file in place of the old one.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    FLast_Error = f.errorString();
    return false;
  }
  const QByteArray bytes = Encode_Lines(FStringList, encoding);
  if (f.write(bytes) != bytes.size()) {
    FLast_Error = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    FLast_Error = f.errorString();
    return false;
  }
  return true;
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

void TMemTextFile::GetStringsToMemIni(TIni_Document& ini) const { ini.Set_Lines(FStringList); }

void TMemTextFile::SetStringsFromMemIni(const TIni_Document& ini) {
  FStringList = ini.Lines();
  FStringList_Read_Index = 0;
}
