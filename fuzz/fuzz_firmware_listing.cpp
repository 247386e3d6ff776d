// Feeds arbitrary bytes to the reader of the archive tool's listing of a
// firmware package, and what it read to the safety check.
//
// Invariants: a listing read holds one member per "Path = " line (after the
// first such line, every member has its size and attributes); a package the
// check lets through has no member with an empty, absolute or "..", backslash
// or control-character name, no link, no type but file and folder, no file
// that is not encrypted, and all members together within the limit.
#include <QByteArray>
#include <QStringList>
#include <vector>

#include "Firmware_Package.h"
#include "Fuzz_Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<T7z_Member> members;
  QString why;
  if (!Parse_7z_Listing(bytes, members, why)) {
    FUZZ_CHECK(!why.isEmpty());
    return 0;
  }
  int paths = 0;
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    paths += line.startsWith("Path = ") ? 1 : 0;
  }
  FUZZ_CHECK(static_cast<int>(members.size()) == paths);
  if (!Check_7z_Members(members, why)) {
    FUZZ_CHECK(!why.isEmpty());
    return 0;
  }
  qint64 total = 0;
  for (const T7z_Member& m : members) {
    FUZZ_CHECK(!m.Path.isEmpty());
    FUZZ_CHECK(!m.Path.startsWith(QLatin1Char('/')));
    FUZZ_CHECK(!m.Path.contains(QLatin1Char('\\')));
    FUZZ_CHECK(!m.Path.split(QLatin1Char('/')).contains(QStringLiteral("..")));
    for (const QChar c : m.Path) FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    FUZZ_CHECK(m.Link.isEmpty());
    FUZZ_CHECK(m.Folder || m.Encrypted);
    const int blank = m.Attributes.indexOf(QLatin1Char(' '));
    const QString mode = blank < 0 ? QString() : m.Attributes.mid(blank + 1).trimmed();
    FUZZ_CHECK(mode.isEmpty() || mode[0] == QLatin1Char('-') || (mode[0] == QLatin1Char('d') && m.Folder));
    FUZZ_CHECK(m.Size >= 0);
    total += m.Size;
    FUZZ_CHECK(total <= Firmware_Package_Max_Bytes);
  }
  return 0;
}
