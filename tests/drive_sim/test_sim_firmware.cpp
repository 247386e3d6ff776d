// The drive's firmware channel over real sockets: blocks of HEX records in
// word memory by phase, the records rebuilt and checked, the busy and done
// bits of the status word, refusals, a drive that never finishes, the restart
// that clears the bits, and dropped status reads.
#include "Raw_Client.h"
#include "Sim_Firmware.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// A data record of n bytes at the address, with a right checksum (or one off).
std::string record(int n, int address, bool good = true) {
  // Builds ":" then the byte count, the address and record type 00 in hex, then n data bytes, then
  // a checksum that makes the bytes sum to 0 modulo 256. For example, record(1, 84) has count 01,
  // address 0054 and data byte 54, so the sum is 1+0+84+84=169, the checksum is 256-169=87=0x57,
  // and the result is ":010054005457".
  char buf[16];
  std::string r = ":";
  // The record type is 00, so only the count and both address bytes start the sum.
  unsigned sum = unsigned(n) + unsigned(address >> 8) + unsigned(address & 255);
  std::snprintf(buf, sizeof buf, "%02X%04X00", n, address);
  r += buf;
  for (int k = 0; k < n; ++k) {
    // Each data byte depends only on its position and the record's address, so records at
    // different addresses carry different data.
    std::snprintf(buf, sizeof buf, "%02X", (k * 7 + address) & 255);
    r += buf;
    sum += unsigned((k * 7 + address) & 255);
  }
  // With good=false the checksum is exactly one too high, still wrapped to one byte; the final &
  // 255 also turns a sum of 0 modulo 256 into checksum 00.
  std::snprintf(buf, sizeof buf, "%02X", (256 - sum % 256 + (good ? 0 : 1)) & 255);
  return r + buf;
}

// The words of a block: the text, a NUL, zeros to the end of the last word.
std::vector<uint32_t> block_words(const std::string& text) {
  // The text plus its NUL is rounded up to whole words: 27 characters need 28 bytes, or 7 words,
  // and 29 need 30 bytes, or 8 words. The NUL and any padding stay zero from the vector's initial
  // value, because only the text is copied.
  std::vector<uint32_t> w((text.size() + 1 + 3) / 4, 0);
  std::memcpy(w.data(), text.data(), text.size());
  return w;
}

// The drive must be declared before fw, because members are built in declaration order and fw is
// built on the drive. The first option is the time the write takes: the tests see it finish after
// 1000 clock units.
class Firmware : public ::testing::Test {
 public:
  // One word write (command 20); the answer's status.
  uint8_t write_words(uint32_t address, const std::vector<uint32_t>& words) {
    // Layout: command, address low byte, address high byte, word count in one byte, then four
    // bytes per word. So the address is cut to 16 bits and the count to 8.
    Bytes rec{20, uint8_t(address), uint8_t(address >> 8), uint8_t(words.size())};
    for (uint32_t w : words) {
      Bytes b = le32(w);
      rec.insert(rec.end(), b.begin(), b.end());
    }
    auto a = client.exchange(drive.address(), req({rec}));
    // Byte 5 of the answer is taken as the status. A missing or short answer gives 0xEE, which no
    // caller accepts as St_OK.
    return a && a->size() >= 6 ? (*a)[5] : 0xEE;
  }
  // A block of records at phase x 256 + their count.
  void block(int phase, const std::vector<std::string>& records) {
    std::string text;
    for (const auto& r : records) text += r;
    // The address carries the phase in its high byte and the expected record count in its low
    // byte: phase 3 with 2 records writes to 770. A failed ASSERT leaves only this helper; the
    // calling test goes on, marked failed.
    ASSERT_EQ(write_words(uint32_t(phase * 256 + int(records.size())), block_words(text)), St_OK);
  }
  uint32_t status() {
    // EXPECT rather than ASSERT, so a failed read still returns whatever value came back.
    Answer a = read_one(client, drive, {Firmware_Status_Group, Firmware_Status_Item});
    EXPECT_EQ(a.status, St_OK);
    return a.value;
  }
  // Masks off every other status bit, such as the 0x0400 that one test presets.
  uint32_t bits() { return status() & (Firmware_Busy_Bit | Firmware_Done_Bit); }

  DriveSim drive{1};
  Raw_Client client;
  Sim_Firmware fw{drive, Sim_Firmware::Options{1000, false}};
};

TEST_F(Firmware, HexRecordCheck) {
  // An empty string means the record passed; otherwise the text names the first check that failed.
  EXPECT_EQ(check_hex_record(":00000001FF"), "");
  EXPECT_EQ(check_hex_record(record(16, 0x1234)), "");
  EXPECT_EQ(check_hex_record(record(16, 0x1234, false)), "checksum does not match");
  EXPECT_EQ(check_hex_record("00000001FF0"), "record does not start with ':'");
  // Byte count 1 calls for 13 characters, but the record has only 11.
  EXPECT_EQ(check_hex_record(":0100000001"), "length does not match the byte count");
  EXPECT_EQ(check_hex_record(":0000000GFF"), "not a hex digit");
  EXPECT_EQ(check_hex_record(":000001FF"), "record shorter than 11 characters");
}

// Three blocks in phase order. The image starts with phase 1 and is only taken for writing once
// phase 3 arrives.
TEST_F(Firmware, AGoodImageIsBusyThenDoneAndItsRecordsAreRebuiltByPhase) {
  const std::vector<std::string> a{record(16, 0), record(16, 16), record(16, 32)};
  const std::vector<std::string> b{record(32, 48)};
  const std::vector<std::string> c{record(4, 80), record(1, 84)};
  block(1, a);
  EXPECT_EQ(fw.state().stage, Sim_Firmware::Stage::Receiving);
  EXPECT_EQ(bits(), 0u);
  block(2, b);
  block(3, c);
  EXPECT_EQ(fw.state().stage, Sim_Firmware::Stage::Writing);
  EXPECT_EQ(bits(), Firmware_Busy_Bit);
  // After 999 of the 1000 units the write is still under way.
  drive.advance_clock(999);
  EXPECT_EQ(bits(), Firmware_Busy_Bit);
  drive.advance_clock(1);
  // Done is set alongside Busy, not in place of it.
  EXPECT_EQ(bits(), Firmware_Busy_Bit | Firmware_Done_Bit);
  const auto s = fw.state();
  EXPECT_EQ(s.stage, Sim_Firmware::Stage::Done);
  ASSERT_EQ(s.blocks.size(), 3u);
  EXPECT_EQ(s.blocks[0].phase, 1);
  EXPECT_EQ(s.blocks[1].phase, 2);
  EXPECT_EQ(s.blocks[2].phase, 3);
  // lines counts the records of the block: c holds two.
  EXPECT_EQ(s.blocks[2].lines, 2);
  std::vector<std::string> all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), c.begin(), c.end());
  // records() gives every record of every block in phase order, exactly as sent.
  EXPECT_EQ(fw.records(), all);
}

TEST_F(Firmware, AnImageOfOneBlockGoesWithPhase3Alone) {
  // Phase 3 both opens and closes an image, so a single block is a whole image.
  block(3, {record(8, 0), record(8, 8)});
  EXPECT_EQ(fw.state().stage, Sim_Firmware::Stage::Writing);
  drive.advance_clock(1000);
  EXPECT_EQ(bits(), Firmware_Busy_Bit | Firmware_Done_Bit);
}

// The cases share one drive and one fw and run one after another. Each relies on its first block
// starting a new image over the previous refusal. After each refusal, 5000 clock units pass to
// show that no write was started.
TEST_F(Firmware, BadBlocksRefuseTheImage) {
  struct Case {
    const char* name;
    std::function<void(Firmware&)> send;
    const char* refusal;
  } cases[] = {
      {"checksum", [](Firmware& f) { f.block(3, {record(8, 0), record(8, 8, false)}); },
       "block 1: record 2: checksum does not match"},
      {"more records than the address says",
       [](Firmware& f) {
         const std::string text = record(8, 0) + record(8, 8);
         // Block with two records while the address's low byte says 1.
         ASSERT_EQ(f.write_words(3 * 256 + 1, block_words(text)), St_OK);
       },
       "block 1: 2 records where the address says 1"},
      {"no NUL",
       [](Firmware& f) {
         std::string text = record(8, 0);  // 27 characters: one more fills the last word
         text += "0";
         std::vector<uint32_t> w(7, 0);
         // Exactly 28 bytes fill the 7 words, so no zero byte remains behind the text.
         std::memcpy(w.data(), text.data(), 28);
         ASSERT_EQ(f.write_words(3 * 256 + 1, w), St_OK);
       },
       "block 1: no NUL behind the text"},
      {"padding that is not zero",
       [](Firmware& f) {
         std::vector<uint32_t> w = block_words(record(9, 0));  // 29 characters, the NUL, two zero bytes
         // Sets the top byte of the last word, which lies in the zero padding behind the NUL.
         w.back() |= 0x41000000u;
         ASSERT_EQ(f.write_words(3 * 256 + 1, w), St_OK);
       },
       "block 1: bytes other than 0 behind the NUL"},
      {"a further block first", [](Firmware& f) { f.block(2, {record(8, 0)}); },
       "a further block without a first one"},
      {"a bad middle block and a good last one",
       [](Firmware& f) {
         // The refusal of block 2 stays although block 3 is good, and the message names block 2.
         f.block(1, {record(8, 0)});
         f.block(2, {record(8, 8, false)});
         f.block(3, {record(8, 16)});
       },
       "block 2: record 1: checksum does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(*this);
    const auto s = fw.state();
    EXPECT_EQ(s.stage, Sim_Firmware::Stage::Refused);
    EXPECT_EQ(s.refusal, c.refusal);
    drive.advance_clock(5000);
    EXPECT_EQ(bits(), 0u);
  }
}

TEST_F(Firmware, ANewImageStartsOverAndWordsElsewhereAreNoBlocks) {
  block(3, {record(8, 0, false)});
  ASSERT_EQ(fw.state().stage, Sim_Firmware::Stage::Refused);
  // Address 100 is phase 0 and 1024 is phase 4. Neither is a block, so the refused image still
  // holds its single block.
  ASSERT_EQ(write_words(100, {1, 2, 3}), St_OK);
  ASSERT_EQ(write_words(1024, {0x30303030}), St_OK);
  EXPECT_EQ(fw.state().blocks.size(), 1u);
  // A new phase-1 block clears the refusal and the old blocks.
  block(1, {record(8, 0)});
  block(3, {record(8, 8)});
  EXPECT_EQ(fw.state().stage, Sim_Firmware::Stage::Writing);
  EXPECT_EQ(fw.state().refusal, "");
}

TEST_F(Firmware, ADriveThatNeverFinishesStaysBusy) {
  // The second option keeps the drive busy even with a write time of 0, here for 3,600,000 clock
  // units.
  fw.set_options({0, true});
  block(3, {record(8, 0)});
  drive.advance_clock(3'600'000);
  EXPECT_EQ(bits(), Firmware_Busy_Bit);
}

TEST_F(Firmware, ARestartClearsTheFirmwareBitsAndLeavesTheOthers) {
  // Presets another status bit, so the check can show that the restart clears only Busy and Done.
  drive.set_value(Firmware_Status_Group, Firmware_Status_Item, 0x0400);
  // A write time of 0 makes Done follow at once after the last block.
  fw.set_options({0, false});
  block(3, {record(8, 0)});
  EXPECT_EQ(status(), 0x0400u | Firmware_Busy_Bit | Firmware_Done_Bit);
  drive.set_register(17, 0, Register::raw(0));
  // Writing 128 to register 17,0 works as the restart here: the firmware bits go, and the stage is
  // back to Idle.
  auto a = client.exchange(drive.address(), req({write_rec(17, 0, 128)}));
  ASSERT_TRUE(a);
  EXPECT_EQ(status(), 0x0400u);
  EXPECT_EQ(fw.state().stage, Sim_Firmware::Stage::Idle);
}

TEST_F(Firmware, DroppedStatusReadsGetNoAnswer) {
  // The fault drops the next two status reads. The log is cleared so the counts below cover only
  // these three requests.
  drive.add_fault(status_read_timeouts(2));
  drive.clear_log();
  const Bytes q = req({read_rec(Firmware_Status_Group, Firmware_Status_Item)});
  // send does not wait for an answer, so the two dropped reads cost no timeout.
  client.send(drive.address(), q);
  client.send(drive.address(), q);
  // The third is answered: the only answer that comes.
  EXPECT_TRUE(client.exchange(drive.address(), q));
  EXPECT_EQ(drive.received_count(), 3u);
  EXPECT_EQ(drive.sent_count(), 1u);
}

}  // namespace

namespace {

TEST_F(Firmware, AFailedFlashWriteRefusesTheImage) {
  // The fourth option makes the flash write fail, which refuses the image instead of starting
  // Busy.
  fw.set_options({0, false, 0, true});
  block(3, {record(8, 0)});
  EXPECT_EQ(fw.state().stage, Sim_Firmware::Stage::Refused);
  EXPECT_EQ(fw.state().refusal, "the flash write failed");
  EXPECT_EQ(bits(), 0u);
}

TEST_F(Firmware, ADriveWritingItsFlashCanBeSilent) {
  // The third option leaves the drive silent while it writes its flash, here for 60000 units. No
  // clock is advanced, so it is still silent.
  fw.set_options({0, false, 60000, false});
  block(3, {record(8, 0)});  // the last block itself is answered
  drive.clear_log();
  EXPECT_FALSE(client.exchange(drive.address(), req({read_rec(Firmware_Status_Group, Firmware_Status_Item)})));
  EXPECT_EQ(drive.received_count(), 1u);
  EXPECT_EQ(drive.sent_count(), 0u);
  // With the silence lifted and a write time of 0, both bits are already set.
  drive.set_silent(false);
  EXPECT_EQ(bits(), Firmware_Busy_Bit | Firmware_Done_Bit);
}

}  // namespace
