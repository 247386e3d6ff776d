// Feeds arbitrary bytes to the debug-message reader as what the drive
// answers: the first bytes script the ticks (online, counter valid, counter,
// which read fails), the rest is the ring of message blocks.
//
// Invariants: no tick reads more than 20 blocks; every request reads 1 to 4
// blocks within the ring (never past block 255); the position stays within
// 0..256; a tick offline or with an invalid counter reads nothing; decoded
// texts hold at most 248 characters and no NUL, and time stamps are the
// block's bytes 248..255; the list keeps at most 10,000 messages and its copy
// text has one line per message.
#include <QByteArray>
#include <cstring>
#include <vector>

#include "Fuzz_Files.h"
#include "User_Prog_ODS_Funkce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t ticks = std::min<size_t>(data[0] % 32, (size - 1) / 3);
  const uint8_t* script = data + 1;
  const uint8_t* ring = script + 3 * ticks;
  const size_t ring_size = size - 1 - 3 * ticks;

  TUser_Prog_Message_Reader reader;
  TODS_Message_Model model;
  for (size_t t = 0; t < ticks; ++t) {
    const uint8_t flags = script[3 * t];
    const bool online = flags & 1;
    const bool valid = flags & 2;
    const int32_t counter = int32_t(script[3 * t + 1]) | (flags & 4 ? 0x100 : 0);
    const int fail_at = script[3 * t + 2] % 8;  // 0: no read fails
    int requests = 0;
    int blocks = 0;
    const auto read = [&](int first, int count, uint8_t* buffer) {
      FUZZ_CHECK(count >= 1 && count <= Message_Blocks_Per_Request);
      FUZZ_CHECK(first >= 0 && first + count <= Message_Ring_Blocks);
      if (++requests == fail_at) return false;
      blocks += count;
      for (int k = 0; k < count; ++k) {
        uint8_t* block = buffer + k * Message_Block_Bytes;
        std::memset(block, 0, Message_Block_Bytes);
        const size_t at = size_t(first + k) * Message_Block_Bytes;
        if (at < ring_size) std::memcpy(block, ring + at, std::min<size_t>(Message_Block_Bytes, ring_size - at));
      }
      return true;
    };
    const std::vector<T_ODS_Message_Radek> got = reader.Tick(online, valid, counter, read, QStringLiteral("t"));
    FUZZ_CHECK(int(got.size()) == blocks);
    FUZZ_CHECK(blocks <= Messages_Per_Tick);
    if (!online || !valid) FUZZ_CHECK(requests == 0);
    FUZZ_CHECK(reader.Last_Message_Index() >= 0 && reader.Last_Message_Index() <= Message_Ring_Blocks);
    for (const T_ODS_Message_Radek& m : got) {
      FUZZ_CHECK(m.Str_Message.size() <= Message_Text_Max);
      FUZZ_CHECK(!m.Str_Message.contains(QChar(0)));
    }
    model.Add(got);
    if (flags & 8) reader.Reload();
  }
  // One block straight from the bytes.
  uint8_t block[Message_Block_Bytes] = {};
  std::memcpy(block, data, std::min<size_t>(size, Message_Block_Bytes));
  const T_ODS_Message_Radek m = Decode_Message_Block(block, QStringLiteral("x"));
  uint64_t stamp = 0;
  std::memcpy(&stamp, block + Message_Text_Max, 8);
  FUZZ_CHECK(m.Time_Stamp == stamp);
  FUZZ_CHECK(m.Str_Message.size() <= Message_Text_Max);

  FUZZ_CHECK(model.rowCount() <= Message_List_Max);
  std::vector<int> rows;
  for (int r = 0; r < model.rowCount(); ++r) rows.push_back(r);
  const QString copy = Message_Copy_Text(model, rows);
  FUZZ_CHECK(copy.count(QStringLiteral("\r\n")) >= model.rowCount());
  return 0;
}
