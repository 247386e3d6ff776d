// Feeds arbitrary bytes to the firmware image's readers as an image file: the
// family masks and the packing of its records into text blocks.
//
// Invariants: the masks are one of the three kinds, and an empty type mask
// means no line holds a mark. The record check agrees with a plain reading of
// Intel HEX (':', hexadecimal digit pairs as many as the byte count says,
// type 00..05, bytes summing to 0 modulo 256). A plan either refuses the image
// (error 2, no blocks, a reason, and one of the reasons holds: a line that is
// not empty and no record, a kept line over 1019 bytes, no kept line, or at
// least 256 kept lines) or, when every line is empty or a record, packs every kept line
// (not empty, not a record with byte count 00), in order and unchanged, into
// blocks of at most 1019 bytes and 1 to 255 lines whose phases are 1, 2 ... 2,
// 3 (or 3 alone) and whose word addresses lie within 256..1023; the bytes read
// grow with each block and end at the image's size.
#include <QByteArray>
#include <QStringList>
#include <cctype>

#include "Funkce_Firmware.h"
#include "Fuzz_Files.h"
#include "MemTextFile.h"

namespace {

// Intel HEX read plainly, byte by byte.
bool Is_Hex_Record(const QString& line) {
  const QByteArray b = line.toLatin1();
  if (QString::fromLatin1(b) != line || b.size() < 11 || b[0] != ':' || b.size() % 2 == 0) return false;
  QByteArray bytes;
  for (int k = 1; k < b.size(); k += 2) {
    bool ok = false;
    const QByteArray pair = b.mid(k, 2);
    for (const char c : pair)
      if (!isxdigit(static_cast<unsigned char>(c))) return false;
    bytes += static_cast<char>(pair.toUInt(&ok, 16));
    if (!ok) return false;
  }
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return b.size() == 11 + 2 * static_cast<unsigned char>(bytes[0]) && static_cast<unsigned char>(bytes[3]) <= 5 &&
         sum % 256 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = Fuzz_Path(QStringLiteral("image.mcs"));
  Write_Fuzz_File(path, bytes);
  TMemTextFile file;
  FUZZ_CHECK(file.LoadFromFile(path) == TMemTextFile::Load_OK);
  const QStringList lines = file.Lines();
  Check_Lines_Of(bytes, lines);

  const TFirmware_Masks masks = Get_Firmware_Family_Masks(lines);
  FUZZ_CHECK(masks.Version_Mask == QStringLiteral("0.0.4.?"));
  FUZZ_CHECK(masks.Type_Mask.isEmpty() || masks.Type_Mask == QStringLiteral("KRVD*") ||
             masks.Type_Mask == QStringLiteral("KRVS*"));
  if (masks.Type_Mask.isEmpty())
    for (const QString& l : lines) FUZZ_CHECK(!l.contains(Firmware_Mark_KRVD) && !l.contains(Firmware_Mark_KRVS));

  QByteArray kept_text;
  int kept = 0;
  bool too_long = false;
  bool not_hex = false;
  qint64 read = 0;
  for (const QString& l : lines) {
    const bool record = Is_Hex_Record(l);
    FUZZ_CHECK(Check_Hex_Record(l).isEmpty() == record);
    not_hex = not_hex || (!l.isEmpty() && !record);
    const QByteArray b = l.toLatin1();
    read += b.size() + 1;
    if (b.isEmpty() || (b.size() >= 3 && b[1] == '0' && b[2] == '0')) continue;
    kept_text += b;
    ++kept;
    too_long = too_long || b.size() > Firmware_Block_Text_Max;
  }

  const TFirmware_Plan plan = Plan_Firmware_Blocks(lines);
  if (plan.Error != 0) {
    FUZZ_CHECK(plan.Error == 2);
    FUZZ_CHECK(plan.Blocks.empty());
    FUZZ_CHECK(!plan.Why.isEmpty());
    FUZZ_CHECK(not_hex || too_long || kept == 0 || kept >= 256);
    return 0;
  }
  FUZZ_CHECK(!not_hex && !too_long && kept > 0);
  FUZZ_CHECK(!plan.Blocks.empty());
  QByteArray joined;
  int lines_in_blocks = 0;
  qint64 last_read = 0;
  for (size_t k = 0; k < plan.Blocks.size(); ++k) {
    const TFirmware_Block& b = plan.Blocks[k];
    const bool last = k + 1 == plan.Blocks.size();
    FUZZ_CHECK(b.Phase == (last ? 3 : k == 0 ? 1 : 2));
    FUZZ_CHECK(b.Line_Count >= 1 && b.Line_Count <= Firmware_Block_Lines_Max);
    FUZZ_CHECK(b.Text.size() >= b.Line_Count && b.Text.size() <= Firmware_Block_Text_Max);
    FUZZ_CHECK(b.Word_Address() >= 256 && b.Word_Address() < 1024);
    FUZZ_CHECK(b.Bytes_Read >= last_read);
    last_read = b.Bytes_Read;
    joined += b.Text;
    lines_in_blocks += b.Line_Count;
  }
  FUZZ_CHECK(joined == kept_text);
  FUZZ_CHECK(lines_in_blocks == kept);
  FUZZ_CHECK(last_read == read);
  return 0;
}
