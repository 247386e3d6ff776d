/*
 * Decides from text alone whether a firmware image fits a drive, how its Intel HEX lines are cut
 * into send blocks, and when the wait for the drive ends. The compatibility check reads list lines
 * as type|version masks; without a list it uses a one-line list built from the image's family
 * mark. Plan_Firmware_Blocks validates every line with Check_Hex_Record before packing any, so an
 * image is either planned whole or refused with error 2. Firmware_Wait reaches the drive only
 * through the callbacks in TFirmware_Wait_Io, so it runs without a device.
 */
#include "Funkce_Firmware.h"

#include "Def_Comm.h"
#include "KRL_Comm_Int_Types.h"
#include "KRV_Drive_Commands.h"
#include "Konverzni_Funkce.h"
#include "Textove_Funkce.h"

// ---- Compatibility -------------------------------------------------------------------

TFirmware_Masks Get_Firmware_Family_Masks(const QStringList& image_lines) {
  TFirmware_Masks m;
  for (const QString& line : image_lines) {
    // The loop stops at the first line holding either mark, so a later line with the other mark
    // never changes the type.
    if (line.contains(Firmware_Mark_KRVD)) {
      m.Type_Mask = QStringLiteral("KRVD*");
      break;
    }
    if (line.contains(Firmware_Mark_KRVS)) {
      m.Type_Mask = QStringLiteral("KRVS*");
      break;
    }
  }
  return m;
}

QStringList Default_Firmware_List(const QStringList& image_lines) {
  const TFirmware_Masks m = Get_Firmware_Family_Masks(image_lines);
  return {m.Type_Mask + QLatin1Char('|') + m.Version_Mask};
}

bool Firmware_List_Matches(const QStringList& list_lines, const QString& servo_type, const QString& hw_version) {
  // Taken by copy because Strip_Comment and Take_Until cut the line in place; the second
  // Take_Until reads what the first one left.
  for (QString line : list_lines) {
    if (Strip_Comment(line)) continue;
    const QString type_mask = Trim_Blanks(Take_Until(line, QStringLiteral("|")));
    const QString version_mask = Trim_Blanks(Take_Until(line, QStringLiteral("|")));
    // A line with only one mask, such as the default list of an image with no mark, is skipped
    // rather than matched.
    if (type_mask.isEmpty() || version_mask.isEmpty()) continue;
    if (Matches_Mask_Literal(servo_type, type_mask) && Matches_Mask_Literal(hw_version, version_mask)) return true;
  }
  return false;
}

// ---- Blocks ----------------------------------------------------------------------------

QString Check_Hex_Record(const QString& line) {
  // Start code, byte count, address (2 bytes), type, checksum: 11 characters.
  if (line.isEmpty() || line[0] != QLatin1Char(':')) return QStringLiteral("no start code ':'");
  // The eleven characters are ':' plus digit pairs for the byte count, the two address bytes, the
  // type and the checksum.
  if (line.size() < 11) return QStringLiteral("shorter than a record");
  std::vector<int> bytes;
  // Pairs are read from index 1 on. The message counts characters from 1, so a bad high digit at
  // index k is reported as k + 1.
  for (int k = 1; k + 1 < line.size(); k += 2) {
    const int hi = Hex_Digit(line[k]), lo = Hex_Digit(line[k + 1]);
    if (hi < 0 || lo < 0) return QStringLiteral("not a hexadecimal digit at character %1").arg(hi < 0 ? k + 1 : k + 2);
    bytes.push_back(hi * 16 + lo);
  }
  // An even length leaves one digit unpaired, which the loop above dropped, so the line is refused
  // here.
  if (line.size() % 2 == 0) return QStringLiteral("an odd number of hexadecimal digits");
  // For example, byte count 10 (hex) means 16 data bytes, so the line must have 11 + 32 = 43
  // characters.
  if (line.size() != 11 + 2 * bytes[0])
    return QStringLiteral("%1 characters where the byte count says %2").arg(line.size()).arg(11 + 2 * bytes[0]);
  // bytes[0] is the count, bytes[1] and bytes[2] are the address, and bytes[3] is the type.
  if (bytes[3] > 5) return QStringLiteral("record type %1").arg(bytes[3], 2, 16, QLatin1Char('0'));
  unsigned sum = 0;
  for (const int b : bytes) sum += unsigned(b);
  // The checksum byte is summed too: for ":00000001FF" the sum is 1 + 255 = 256, which passes.
  if (sum % 256 != 0) return QStringLiteral("the checksum does not match");
  return {};
}

TFirmware_Plan Plan_Firmware_Blocks(const QStringList& image_lines) {
  TFirmware_Plan plan;
  TFirmware_Block block;
  qint64 bytes_read = 0;
  int data_lines = 0;
  // Phase is 1 for the first block pushed, 2 for the ones after it, and 3 for the block closed at
  // the last line; a one-block image is pushed only with 3.
  auto close_block = [&](bool last) {
    if (last) block.Phase = 3;
    block.Bytes_Read = bytes_read;
    plan.Blocks.push_back(block);
    block.Phase = block.Phase == 1 ? 2 : block.Phase;
    block.Line_Count = 0;
    block.Text.clear();
  };
  auto refuse = [&](const QString& why) {
    plan.Error = 2;
    plan.Why = why;
    plan.Blocks.clear();
    return plan;
  };
  // Every line is checked before any is packed: a bad one sends nothing.
  for (int n = 0; n < image_lines.size(); ++n) {
    if (image_lines[n].isEmpty()) continue;
    const QString why = Check_Hex_Record(image_lines[n]);
    if (!why.isEmpty()) return refuse(QStringLiteral("line %1 is not an Intel HEX record: ").arg(n + 1) + why);
  }
  for (int n = 0; n < image_lines.size(); ++n) {
    QByteArray bytes = image_lines[n].toLatin1();
    // The + 1 stands for the line's end, so a 43-character record adds 44.
    bytes_read += bytes.size() + 1;
    // A record with byte count 00 carries no data.
    if (bytes.size() >= 3 && bytes[1] == '0' && bytes[2] == '0') bytes.clear();
    if (bytes.size() > Firmware_Block_Text_Max)
      return refuse(QStringLiteral("line %1 is longer than %2 bytes").arg(n + 1).arg(Firmware_Block_Text_Max));
    if (!bytes.isEmpty()) {
      // A block holding 990 bytes cannot take a 43-byte record (990 + 43 > 1019), so it is closed
      // first and the record starts the next block.
      if (bytes.size() > Firmware_Block_Text_Max - block.Text.size()) close_block(false);
      if (block.Line_Count == Firmware_Block_Lines_Max)
        return refuse(QStringLiteral("more than %1 records in a block at line %2").arg(Firmware_Block_Lines_Max).arg(n + 1));
      block.Text += bytes;
      ++block.Line_Count;
      ++data_lines;
    }
    // The last line closes the block whether or not it added text, so a trailing end-of-file
    // record still sends the final data.
    if (n == image_lines.size() - 1) close_block(true);
  }
  if (data_lines == 0) return refuse(QStringLiteral("the image holds no data record"));
  return plan;
}

// ---- The wait for the drive ----------------------------------------------------------

TFirmware_Wait_Result Firmware_Wait(const TFirmware_Wait_Io& io, const TFirmware_Wait_Budget& budget) {
  constexpr uint32_t busy = krv_drive::Status_Firmware_Busy;
  constexpr uint32_t done = krv_drive::Status_Firmware_Busy | krv_drive::Status_Firmware_Done;
  TFirmware_Wait_Result r;
  int64_t elapsed = 0;  // counted, not measured
  uint32_t status = 0;
  for (;;) {
    // The sleep comes before each read, so every poll, the first included, counts one
    // Poll_Interval.
    io.Sleep(Poll_Interval);
    elapsed += Poll_Interval;
    io.Step_Progress();
    uint32_t read = 0;
    int32_t result = 0;
    if (io.Read_Status(read, result)) {
      status = read;
      // A good read without the busy bit means the drive refused the image.
      if ((status & busy) == 0) {
        r.Job_Error = 3;
        return r;
      }
    } else if (result != KRV_Timeout || elapsed >= budget.Time_Out_ms) {
      r.Job_Error = 1;
      r.Comm_Error = result;
      return r;
    }
    // After a tolerated time-out, the last good status stands. Before any good read that status is
    // 0, which never counts as done.
    if ((status & done) == done) {
      io.Step_Progress();
      return r;
    }
    // Tested after done, so a drive that finishes on the poll that reaches Cap_ms still succeeds.
    if (elapsed >= budget.Cap_ms) {
      r.Job_Error = 3;
      return r;
    }
  }
}
