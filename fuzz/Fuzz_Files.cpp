#include "Fuzz_Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// In memory where the system has /dev/shm: the readers' saves flush the file
// to disk, which would otherwise cost more than the run itself.
QString Folder_Template() {
  const QFileInfo shm(QStringLiteral("/dev/shm"));
  const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
  return base + QStringLiteral("/krv_fuzz-XXXXXX");
}

QTemporaryDir& Folder() {
  // Held for the whole process; its destructor removes the folder at exit.
  static QTemporaryDir dir(Folder_Template());
  if (!dir.isValid()) {
    std::fprintf(stderr, "cannot create a temporary folder\n");
    std::abort();
  }
  return dir;
}

bool Has_Mark(const QByteArray& b) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
  const qsizetype n = b.size();
  return (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ||
         (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)));
}

// Line count of a sequence of code units.
template <typename Unit_At>
int Count_Lines(qsizetype n, Unit_At unit) {
  int lines = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const uint32_t c = unit(i);
    if (c != '\r' && c != '\n') continue;
    ++lines;
    if (c == '\r' && i + 1 < n && unit(i + 1) == '\n') ++i;
    start = i + 1;
  }
  return lines + (start < n ? 1 : 0);
}

}  // namespace

void Fuzz_Check_Failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "\ninvariant broken: %s (%s:%d)\n", condition, file, line);
  std::fflush(stderr);
  // abort() skips the destructors: remove the folder here (libFuzzer keeps
  // the input itself).
  Folder().remove();
  std::abort();
}

QString Fuzz_Path(const QString& name) { return Folder().filePath(name); }

void Write_Fuzz_File(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
  FUZZ_CHECK(f.write(bytes) == bytes.size());
}

int Reference_Line_Count(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
    const bool big = p[0] == 0xFE;
    const unsigned char* q = p + 2;
    const qsizetype bytes_left = n - 2;
    // A dangling odd byte is one more character, never a break.
    const qsizetype units = bytes_left / 2 + bytes_left % 2;
    return Count_Lines(units, [&](qsizetype i) -> uint32_t {
      if (2 * i + 1 >= bytes_left) return 0xFFFD;
      return big ? uint32_t(q[2 * i] << 8 | q[2 * i + 1]) : uint32_t(q[2 * i + 1] << 8 | q[2 * i]);
    });
  }
  // UTF-8 (with or without its mark) and Windows-1252 keep every 7-bit byte
  // as its own character, so the breaks are those of the bytes.
  const qsizetype skip = (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
  return Count_Lines(n - skip, [&](qsizetype i) -> uint32_t { return p[skip + i]; });
}

bool Reference_Ascii_Lines(const QByteArray& bytes, QStringList& lines) {
  lines.clear();
  if (Has_Mark(bytes)) return false;
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  const char* p = bytes.constData();
  const int n = bytes.size();
  int start = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] != '\r' && p[i] != '\n') continue;
    lines.append(QString::fromLatin1(p + start, i - start));
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(QString::fromLatin1(p + start, n - start));
  return true;
}

void Check_Lines_Of(const QByteArray& bytes, const QStringList& lines) {
  FUZZ_CHECK(lines.size() == Reference_Line_Count(bytes));
  QStringList exact;
  if (Reference_Ascii_Lines(bytes, exact)) FUZZ_CHECK(lines == exact);
}

bool Is_Trimmed(const QString& text) { return text == text.trimmed(); }

bool Is_Blank_Trimmed(const QString& text) {
  return text.isEmpty() || (text.front().unicode() > 0x20 && text.back().unicode() > 0x20);
}
