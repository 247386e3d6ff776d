#include "MemTextFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
  error = Not_Regular_File_Text(st.st_mode);
  if (!error.isEmpty()) return TMemTextFile::Load_Read_Failed;
  fd = std::make_unique<TFd>(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd->get() < 0 || ::fstat(fd->get(), &st) != 0) {
    error = Errno_Text(errno);
    return TMemTextFile::Load_Read_Failed;
  }
  error = Not_Regular_File_Text(st.st_mode);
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
  QByteArray out = Encoding_Mark(encoding);
  for (const QString& l : lines) {
    Append_Encoded(out, l, encoding);
    Append_Encoded(out, u"\r\n", encoding);
  }
  return out;
}

void TMemTextFile::Append_Encoded(QByteArray& out, QStringView text, TEncodingFlag encoding) {
  Append_Encoded_Text(out, text, encoding);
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

