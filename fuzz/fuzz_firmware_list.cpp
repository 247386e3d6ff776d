// Feeds arbitrary bytes to the compatibility check: the first line of the
// file is the drive's servo type, the second its hardware version, the rest
// the package's compatibility list.
//
// Invariants: the list matches exactly when one of its lines matches on its
// own; a list with no "|" in any line never matches; an empty list never
// matches; a line "*|*" added always matches; comment lines change nothing.
#include <QByteArray>
#include <QStringList>

#include "Funkce_Firmware.h"
#include "Fuzz_Files.h"
#include "MemTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = Fuzz_Path(QStringLiteral("list.cpt"));
  Write_Fuzz_File(path, bytes);
  TMemTextFile file;
  FUZZ_CHECK(file.LoadFromFile(path) == TMemTextFile::Load_OK);
  QStringList lines = file.Lines();
  Check_Lines_Of(bytes, lines);
  const QString servo_type = lines.isEmpty() ? QString() : lines.takeFirst();
  const QString hw_version = lines.isEmpty() ? QString() : lines.takeFirst();
  // Keep a run short: the matcher's work grows with mask times text.
  if (lines.size() > 64) lines = lines.mid(0, 64);

  const bool matches = Firmware_List_Matches(lines, servo_type, hw_version);
  bool any = false;
  bool bar = false;
  for (const QString& l : lines) {
    any = any || Firmware_List_Matches({l}, servo_type, hw_version);
    bar = bar || l.contains(QLatin1Char('|'));
  }
  FUZZ_CHECK(matches == any);
  if (!bar) FUZZ_CHECK(!matches);
  FUZZ_CHECK(!Firmware_List_Matches({}, servo_type, hw_version));
  FUZZ_CHECK(Firmware_List_Matches(lines + QStringList{QStringLiteral("*|*")}, servo_type, hw_version));
  FUZZ_CHECK(Firmware_List_Matches(QStringList{QStringLiteral("; *|*"), QStringLiteral("// *|*")} + lines, servo_type,
                                   hw_version) == matches);
  return 0;
}
