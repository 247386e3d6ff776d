// The drive's user program over real sockets: the upload stream written in
// pieces at any address, its check (magic, size, reserved bytes, checksum,
// the bytes that do not fill a word), start, pause, restart, the messages of
// a running program in the ring, the recognised empty program, and the flash
// copy with its done bit.
#include "Raw_Client.h"
#include "Sim_User_Program.h"
#include "User_Prog_Empty.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace krv_sim;
using namespace krv_sim_test;

namespace {

// An upload stream: header, program, checksum over the whole words.
Bytes stream(const Bytes& program, int64_t time_stamp = 42) {
  // A 48-byte header with "KR02" at 0, the program size at 4 and the time stamp at 8, both in host
  // byte order; the rest stays zero as reserved bytes. The checksum adds every whole four-byte
  // word of header and program. For a 6-byte program the stream is 54 bytes, so words start at
  // 0..48 and bytes 52 and 53 are left out.
  Bytes s(48, 0);
  std::memcpy(s.data(), "KR02", 4);
  const uint32_t size = uint32_t(program.size());
  std::memcpy(&s[4], &size, 4);
  std::memcpy(&s[8], &time_stamp, 8);
  s.insert(s.end(), program.begin(), program.end());
  uint32_t sum = 0;
  for (size_t at = 0; at + 4 <= s.size(); at += 4) sum += get_le32(s, at);
  Bytes c = le32(sum);
  s.insert(s.end(), c.begin(), c.end());
  return s;
}

Bytes program_of(size_t n) {
  Bytes p(n);
  for (size_t k = 0; k < n; ++k) p[k] = uint8_t(k * 13 + 1);
  return p;
}

class User_Program : public ::testing::Test {
 public:
  // The bytes with PLC writes (command 30) of `piece` bytes each.
  void upload(const Bytes& bytes, size_t piece = 1000) {
    for (size_t at = 0; at < bytes.size(); at += piece) {
      const size_t n = std::min(piece, bytes.size() - at);
      Bytes rec = cat({{30}, le32(uint32_t(at)), le16(uint32_t(n)), {0}});
      rec.insert(rec.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
      auto a = client.exchange(drive.address(), req({rec}));
      ASSERT_TRUE(a && a->size() == 10 && (*a)[7] == St_OK);
    }
  }
  void write(uint8_t g, uint8_t i, uint32_t v) {
    auto a = client.exchange(drive.address(), req({write_rec(g, i, v)}));
    ASSERT_TRUE(a && a->size() == 6 && (*a)[5] == St_OK);
  }
  // As the tests use it: 2 checks and loads, 1 starts or resumes, 0 pauses, and 3 stops back to
  // just loaded and clears an error.
  void command(uint32_t v) { write(User_Prog_Group, User_Prog_Item::Command, v); }
  uint32_t reg(uint8_t g, uint8_t i) {
    Answer a = read_one(client, drive, {g, i});
    EXPECT_EQ(a.status, St_OK);
    return a.value;
  }
  uint32_t flags() { return reg(User_Prog_Group, User_Prog_Item::Flags); }
  int32_t code() { return int32_t(reg(User_Prog_Group, User_Prog_Item::Error_Code)); }
  // Message blocks first .. first + n - 1 over the wire (command 41).
  std::vector<Bytes> messages(uint8_t first, uint8_t n) {
    auto a = client.exchange(drive.address(), req({{41, first, n}}));
    std::vector<Bytes> out;
    if (!a || a->size() != 6 + 256u * n) {
      ADD_FAILURE() << "no message answer";
      return out;
    }
    for (int k = 0; k < n; ++k) out.emplace_back(a->begin() + 6 + 256 * k, a->begin() + 6 + 256 * (k + 1));
    return out;
  }
  // Reads up to the first zero byte, which the 256-byte block holds after its text.
  static std::string text_of(const Bytes& block) { return std::string(reinterpret_cast<const char*>(block.data())); }
  static uint64_t stamp_of(const Bytes& block) {
    uint64_t t = 0;
    std::memcpy(&t, &block[248], 8);
    return t;
  }

  DriveSim drive{1};
  Raw_Client client;
  // As the tests show, a running program prints a message every 1000 ms and a flash copy is done
  // after 300 ms. With the third field set to true, the done bit never comes.
  Sim_User_Program prog{drive, Sim_User_Program::Options{1000, 300, false}};
};

TEST_F(User_Program, MessageBlockLayout) {
  // The text starts at byte 0 and is cut to 248 bytes; the 8-byte time stamp sits at 248.
  const Bytes b = message_block("hello", 0x0102030405060708ull);
  ASSERT_EQ(b.size(), 256u);
  EXPECT_EQ(text_of(b), "hello");
  EXPECT_EQ(stamp_of(b), 0x0102030405060708ull);
  const Bytes full = message_block(std::string(300, 'x'), 1);
  EXPECT_EQ(std::string(full.begin(), full.begin() + 248), std::string(248, 'x'));
  EXPECT_EQ(stamp_of(full), 1u);
}

TEST_F(User_Program, UploadsInPiecesAtAnyAlignmentAreCheckedWhole) {
  struct Case {
    size_t size, piece;
  } cases[] = {{0, 1000}, {1, 7}, {976, 1024}, {977, 333}, {1940, 1024}, {300, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    upload(stream(program_of(c.size), int64_t(c.size) * 1000), c.piece);
    command(2);
    EXPECT_EQ(flags(), User_Prog_Flag::Loaded);
    EXPECT_EQ(code(), 0);
    const auto s = prog.state();
    EXPECT_EQ(s.program, program_of(c.size));
    EXPECT_EQ(s.time_stamp, int64_t(c.size) * 1000);
    EXPECT_FALSE(s.empty_program);
  }
}

TEST_F(User_Program, ABadUploadIsTheChecksumError) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"magic", [](Bytes& s) { s[3] = '3'; }},
      {"checksum", [](Bytes& s) { s.back()++; }},
      {"a program byte", [](Bytes& s) { s[60]++; }},
      {"reserved byte", [](Bytes& s) { s[30] = 1; }},
      {"size beyond the program memory", [](Bytes& s) {
         const uint32_t size = User_Prog_Memory_Bytes + 1;
         std::memcpy(&s[4], &size, 4);
       }},
  };
  // Each spoiled stream ends in the Error flag with the checksum error code, whatever was spoiled.
  // A start command afterwards leaves the Error flag as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes s = stream(program_of(100));
    c.spoil(s);
    upload(s);
    command(2);
    EXPECT_EQ(flags(), User_Prog_Flag::Error);
    EXPECT_EQ(code(), User_Prog_Checksum_Error);
    command(1);  // nothing to start
    EXPECT_EQ(flags(), User_Prog_Flag::Error);
  }
}

TEST_F(User_Program, BytesThatDoNotFillAWordAreNotSummed) {
  // Byte 53 is the last of the two bytes that the checksum does not cover, so changing it still
  // loads.
  Bytes s = stream(program_of(6));  // 48 + 6: two bytes behind the last whole word
  s[53]++;
  upload(s);
  command(2);
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded);
}

TEST_F(User_Program, ARunningProgramPrintsPausesAndRestarts) {
  upload(stream(program_of(300)));
  command(2);
  drive.advance_clock(5000);
  const uint32_t counter0 = drive.message_counter();
  // Started at 5000 ms. 2500 ms later there are three messages: the start and cycles 1 and 2 at
  // 6000 and 7000 ms. Stamps count microseconds. The counter's low byte is the ring index of the
  // next block.
  command(1);
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded | User_Prog_Flag::Running);
  drive.advance_clock(2500);
  EXPECT_EQ(drive.message_counter(), counter0 + 3);
  const auto m = messages(uint8_t(counter0), 3);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(text_of(m[0]), "User program started");
  EXPECT_EQ(stamp_of(m[0]), 5'000'000u);
  EXPECT_EQ(text_of(m[1]), "User program cycle 1");
  EXPECT_EQ(stamp_of(m[1]), 6'000'000u);
  EXPECT_EQ(text_of(m[2]), "User program cycle 2");
  EXPECT_EQ(stamp_of(m[2]), 7'000'000u);

  // Pausing stops messages even over 10 s. Resuming prints cycle 3 after another 1000 ms, so the
  // cycle count goes on from where it was.
  command(0);
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded | User_Prog_Flag::Paused);
  drive.advance_clock(10000);
  EXPECT_EQ(drive.message_counter(), counter0 + 3);
  command(1);  // goes on where it was
  drive.advance_clock(1000);
  EXPECT_EQ(drive.message_counter(), counter0 + 4);
  EXPECT_EQ(text_of(messages(uint8_t(counter0 + 3), 1).at(0)), "User program cycle 3");
  command(3);
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded);
  drive.advance_clock(5000);
  EXPECT_EQ(drive.message_counter(), counter0 + 4);
}

TEST_F(User_Program, ALongJumpOfTheClockPrintsWhatTheRingHolds) {
  upload(stream(program_of(8)));
  command(2);
  command(1);
  // 100000 s would be 100000 cycles, but the counter grows only by the start message plus one
  // ring's worth of blocks.
  drive.advance_clock(1000LL * 100000);
  EXPECT_EQ(drive.message_counter(), 1u + Message_Blocks);
}

TEST_F(User_Program, TheEmptyProgramIsRecognisedAndItsMainEndsAtOnce) {
  const auto empty = User_Prog_Empty_Bytes();
  ASSERT_EQ(empty.size(), User_Prog_Empty_Size);
  upload(stream(Bytes(empty.begin(), empty.end()), 123456789));
  command(2);
  EXPECT_TRUE(prog.state().empty_program);
  EXPECT_EQ(prog.state().time_stamp, 123456789);
  const uint32_t counter0 = drive.message_counter();
  // The empty program sets Error with End_Of_Main as soon as it starts and prints nothing; command
  // 3 clears both.
  command(1);
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded | User_Prog_Flag::Error);
  EXPECT_EQ(code(), User_Prog_End_Of_Main);
  drive.advance_clock(5000);
  EXPECT_EQ(drive.message_counter(), counter0);
  command(3);
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded);
  EXPECT_EQ(code(), 0);
}

TEST_F(User_Program, TheFlashCopySetsItsDoneBitAfterItsTime) {
  upload(stream(program_of(50)));
  command(2);
  // The flash command is taken on a change from 0 to 1. The done bit comes at exactly 300 ms: not
  // after 299, but after one more.
  write(User_Prog_Group, User_Prog_Item::Flash_Command, 0);
  write(User_Prog_Group, User_Prog_Item::Flash_Command, 1);
  EXPECT_EQ(flags() & User_Prog_Flag::Flash_Done, 0u);
  drive.advance_clock(299);
  EXPECT_EQ(flags() & User_Prog_Flag::Flash_Done, 0u);
  drive.advance_clock(1);
  write(User_Prog_Group, User_Prog_Item::Flash_Command, 0);  // ends the command; the bit stays
  EXPECT_EQ(flags(), User_Prog_Flag::Loaded | User_Prog_Flag::Flash_Done);
  EXPECT_EQ(prog.state().flash_copies, 1);

  // With the third option set, the done bit stays clear even after an hour of clock.
  prog.set_options({1000, 300, true});
  write(User_Prog_Group, User_Prog_Item::Flash_Command, 1);
  drive.advance_clock(3'600'000);
  EXPECT_EQ(flags() & User_Prog_Flag::Flash_Done, 0u);
}

}  // namespace
