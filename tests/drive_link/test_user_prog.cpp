// The user program: the upload stream (blocks, header, checksum, the bytes
// that are not summed, the time stamp under daylight saving), jobs 12, 13 and
// 14 against a fake library (commands and their gaps, offline, failures, the
// flash time-out), the front ends, the status panel and the buttons, the
// program commands, the debug-message reader (positions, wrap, the share per
// tick, failures, an invalid counter), block decoding, the list's cap and
// copy format, and upload, flash, start and messages end to end against the
// simulated drive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <ctime>
#include <functional>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "DriveSim.h"
#include "Fake_Comm_Api.h"
#include "Hostile_Files.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Real_Comm_Library.h"
#include "Recording_Sink.h"
#include "Sim_User_Program.h"
#include "Test_Files.h"
#include "User_Prog_Empty.h"
#include "User_Prog_Funkce.h"
#include "User_Prog_ODS_Funkce.h"
#include "User_Prog_Upload.h"

namespace {

// Fills n bytes with k*31+7 cut to a char, so neighbouring bytes differ (7, 38, 69, ...) and the
// pattern repeats only every 256 bytes. A block at a wrong offset or a byte out of place therefore
// changes both the compared data and the checksum.
QByteArray Program_Of(int n) {
  QByteArray p(n, '\0');
  for (int k = 0; k < n; ++k) p[k] = char(k * 31 + 7);
  return p;
}
// Copies four bytes from the offset into a word in host byte order; the caller must keep at+4
// within the array.
uint32_t Le32(const QByteArray& b, int at) {
  uint32_t v = 0;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}
// The eight-byte counterpart, used for the time stamp at offset 8 of the header.
int64_t Le64(const QByteArray& b, int at) {
  int64_t v = 0;
  std::memcpy(&v, b.constData() + at, 8);
  return v;
}

// ---- The stream ------------------------------------------------------------------------

TEST(User_Prog_Stream, BlocksHeaderAndChecksum) {
  // summed is the count of stream bytes the checksum covers: header plus program, cut down to
  // whole four-byte words. For 977 bytes that is 48+977=1025, of which 1024 are summed. Blocks
  // hold 1024 bytes, yet a stream of exactly 1028 (976 program bytes) goes as one block, while
  // 1029 splits into 1024 and 5.
  struct Case {
    int size;
    std::vector<std::pair<uint32_t, int>> blocks;  // address, length
    int summed;                                    // stream bytes summed
  } cases[] = {
      {0, {{0, 52}}, 48},
      {976, {{0, 1028}}, 1024},
      {977, {{0, 1024}, {1024, 5}}, 1024},  // the last program byte is not summed
      {1000, {{0, 1024}, {1024, 28}}, 1048},
      {1940, {{0, 1024}, {1024, 968}}, 1988},
      {2000, {{0, 1024}, {1024, 1028}}, 2048},
      {2001, {{0, 1024}, {1024, 1024}, {2048, 5}}, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const QByteArray program = Program_Of(c.size);
    // The fixed stamp lets the test compare the eight bytes at offset 8 directly.
    const auto blocks = User_Prog_Blocks(program, 0x0102030405060708ll);
    ASSERT_EQ(blocks.size(), c.blocks.size());
    QByteArray stream;
    for (size_t k = 0; k < blocks.size(); ++k) {
      EXPECT_EQ(blocks[k].Address, c.blocks[k].first);
      EXPECT_EQ(blocks[k].Bytes.size(), c.blocks[k].second);
      // Each block's address equals its offset in the concatenated stream, so the blocks are
      // contiguous and in order.
      EXPECT_EQ(blocks[k].Address, uint32_t(stream.size()));
      stream += blocks[k].Bytes;
    }
    // The stream is the 48-byte header, the program and a four-byte checksum; for 2001 bytes that
    // is 2053, sent as 1024, 1024 and 5.
    ASSERT_EQ(stream.size(), 48 + c.size + 4);
    EXPECT_EQ(stream.left(4), QByteArray("KR02"));
    EXPECT_EQ(Le32(stream, 4), uint32_t(c.size));
    EXPECT_EQ(Le64(stream, 8), 0x0102030405060708ll);
    EXPECT_EQ(stream.mid(16, 32), QByteArray(32, '\0'));
    EXPECT_EQ(stream.mid(48, c.size), program);
    uint32_t sum = 0;
    // Sums whole words with uint32 wrap-around. The checksum itself starts at 48+size, which is
    // not word-aligned when the size is no multiple of four.
    for (int at = 0; at < c.summed; at += 4) sum += Le32(stream, at);
    EXPECT_EQ(Le32(stream, 48 + c.size), sum);
  }
  // An empty program: the sum of the header's twelve words.
  const auto empty = User_Prog_Blocks(QByteArray(), 42);
  // With no program the checksum sits at offset 48 and covers the header only: the magic word, a
  // zero size, the stamp's low word 42, and zeros.
  EXPECT_EQ(Le32(empty[0].Bytes, 48), 0x3230524Bu + 42u);
}

TEST(User_Prog_Stream, TimeStampIsTheLocalWallClockFrom1899) {
  const QByteArray old_tz = qgetenv("TZ");
  // Central European time with daylight saving (no time-zone files needed).
  qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  // tzset makes the C library take the new TZ rule before the conversions below.
  tzset();
  // 1 July 2021 is day 44378 of the count, 15 January 2021 day 44211.
  EXPECT_EQ(User_Prog_Time_Stamp(QDateTime(QDate(2021, 7, 1), QTime(10, 0), Qt::UTC)),
            44378ll * 86400000 + 12 * 3600000);
  // 10:00 UTC is 12:00 local in July (summer time) and 11:00 local in January. So the stamp is the
  // day count times 86 400 000 plus the local milliseconds of the day, and the 250 ms carry
  // through.
  EXPECT_EQ(User_Prog_Time_Stamp(QDateTime(QDate(2021, 1, 15), QTime(10, 0, 0, 250), Qt::UTC)),
            44211ll * 86400000 + 11 * 3600000 + 250);
  // Local midnight of 30 December 1899 is zero, the start of the count.
  EXPECT_EQ(User_Prog_Time_Stamp(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime)), 0);
  // Puts the former zone back so that later tests convert as before.
  qputenv("TZ", old_tz);
  tzset();
}

// ---- Jobs against the fake library -------------------------------------------------------

class User_Prog_Jobs : public ::testing::Test {
 public:
  // Every test starts online against the fake library with the fixture parameter table; the
  // temporary directory must exist for File().
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    fake.Install();
    Fill_Fixture_Table(t.params);
    t.link.Comm_Online = true;
    t.link.Device_IP = 0x0100007F;
  }
  void TearDown() override { Unload_Comm_DLL(); }

  // Records each requested pause instead of waiting, so the gaps can be compared and the jobs run
  // at full speed.
  TJob_Sleep Sleeper() {
    return [this](int ms) { sleeps.push_back(ms); };
  }
  // Writes of a register, in order.
  std::vector<int32_t> Writes(uint8_t group, uint8_t item) {
    std::vector<int32_t> v;
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items)
        if (it.Command == Cmd_Write && it.Group == group && it.Item == item) v.push_back(it.Value);
    return v;
  }
  // Counts reads of register 24/1, the flag register the flash job polls.
  int Flag_Reads() {
    int n = 0;
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items) n += it.Command == Cmd_Read && it.Group == 24 && it.Item == 1;
    return n;
  }
  // The address and byte count of each block sent to PLC memory.
  std::vector<std::pair<uint32_t, uint32_t>> Plc_Writes() {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const auto& c : fake.Calls())
      if (c.name == "Send_PLC_Mem") v.emplace_back(c.address, c.count);
    return v;
  }
  // The bytes of the first PLC memory write, which holds the header; empty when no block was sent.
  QByteArray First_Block() {
    for (const auto& c : fake.Calls())
      if (c.name == "Send_PLC_Mem") return QByteArray(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size()));
    return {};
  }
  // Writes a program of the given size to the same path each time, replacing the previous one.
  QString File(int size) {
    const QString path = work.path() + "/prog.bin";
    Write_All(path, Program_Of(size));
    return path;
  }

  QTemporaryDir work;
  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
  std::vector<int> sleeps;
};

TEST_F(User_Prog_Jobs, UploadOfAFileSendsTheStreamBetweenTheCommands) {
  const QString file = File(977);
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The header's stamp comes from the file's modification time, set here to a known instant.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2022, 3, 4), QTime(5, 6, 7), Qt::UTC), QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(Run_Job(User_Prog_Upload_Job(file, Sleeper()))) << sink.Log().toStdString();
  // 977 bytes give a 1029-byte stream: one full block and the last five bytes.
  EXPECT_EQ(Plc_Writes(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1024}, {1024, 5}}));
  // Command register writes: two zeros before the stream, then 2, 3 and 1.
  EXPECT_EQ(Writes(24, 0), (std::vector<int32_t>{0, 0, 2, 3, 1}));
  // Six 20 ms gaps, taken through the sleeper rather than the clock.
  EXPECT_EQ(sleeps, std::vector<int>(6, 20));
  const QByteArray first = First_Block();
  EXPECT_EQ(Le64(first, 8), User_Prog_Time_Stamp(QDateTime(QDate(2022, 3, 4), QTime(5, 6, 7), Qt::UTC)));
  // The commands come before and after the blocks.
  const auto calls = fake.Calls();
  size_t first_plc = calls.size(), last_plc = 0;
  for (size_t k = 0; k < calls.size(); ++k)
    if (calls[k].name == "Send_PLC_Mem") first_plc = std::min(first_plc, k), last_plc = k;
  // Indexes 2 and 3: exactly two calls precede the blocks and the blocks are adjacent, so every
  // later command follows the stream.
  EXPECT_EQ(first_plc, 2u);
  EXPECT_EQ(last_plc, 3u);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(User_Prog_Jobs, TheEmptyProgram) {
  ASSERT_TRUE(Run_Job(Empty_User_Prog_Upload_Job(Sleeper())));
  // The built-in empty program is 1940 bytes, so its 1992-byte stream splits into 1024 and 968.
  EXPECT_EQ(Plc_Writes(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1024}, {1024, 968}}));
  const QByteArray first = First_Block();
  EXPECT_EQ(Le32(first, 4), 1940u);
  // Its stamp is the constant 123456789, not a file time.
  EXPECT_EQ(Le64(first, 8), 123456789);
  const auto empty = User_Prog_Empty_Bytes();
  // The first block carries the first 976 bytes of the empty program behind the 48-byte header.
  EXPECT_EQ(first.mid(48), QByteArray(reinterpret_cast<const char*>(empty.data()), 976));
  EXPECT_EQ(Writes(24, 0), (std::vector<int32_t>{0, 0, 2, 3, 1}));
}

// Offline, each of the three jobs reports success without a library call or a box, even for a
// 3000-byte file.
TEST_F(User_Prog_Jobs, OfflineSucceedsWithoutSending) {
  t.link.Comm_Online = false;
  t.link.Comm_Offline = true;
  EXPECT_TRUE(Run_Job(User_Prog_Upload_Job(File(3000), Sleeper())));
  EXPECT_TRUE(Run_Job(Empty_User_Prog_Upload_Job(Sleeper())));
  EXPECT_TRUE(Run_Job(User_Prog_Flash_Job(Sleeper())));
  EXPECT_TRUE(fake.Calls().empty());
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(User_Prog_Jobs, FailuresEndTheUploadWithTheirReport) {
  // In the first case the first two results (the two zero command writes) succeed and the third,
  // the first block, times out. So one block is recorded and no closing command follows. A refused
  // first command stops before any block, and an unreadable file sends nothing.
  struct Case {
    const char* name;
    std::function<void(User_Prog_Jobs&)> arrange;
    QString file;
    size_t plc_writes;
    std::vector<int32_t> commands;
    const char* text;
  } cases[] = {
      {"a block is not taken", [](User_Prog_Jobs& f) { f.fake.Push_Result(0), f.fake.Push_Result(0), f.fake.Push_Result(KRV_Timeout); },
       QString(), 1, {0, 0}, "Can not write data to device."},
      {"the first command is refused", [](User_Prog_Jobs& f) { f.fake.Set_Command_Status(24, 0, Cmd_Write, 3); },
       QString(), 0, {0}, "Can not write data to device."},
      {"the file cannot be read", [](User_Prog_Jobs&) {}, QStringLiteral("/nonexistent/prog.bin"), 0, {},
       "File can not be opened or does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reinstalls the fake so each case counts only its own calls and queued results.
    fake.Install();
    sink.boxes.clear();
    sink.texts.clear();
    c.arrange(*this);
    // Cases without a file of their own upload 2000 bytes, which is two blocks.
    EXPECT_FALSE(Run_Job(User_Prog_Upload_Job(c.file.isEmpty() ? File(2000) : c.file, Sleeper())));
    EXPECT_EQ(Plc_Writes().size(), c.plc_writes);
    EXPECT_EQ(Writes(24, 0), c.commands);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Uploading error:\n\n   - ") + c.text);
    // The log gets the item marker and the reason as two separate texts, the reason in red.
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0].text, "   - ");
    EXPECT_EQ(sink.texts[1].text, QString::fromUtf8(c.text));
    EXPECT_EQ(sink.texts[1].colour, Log_Colour::Red);
    // The connection stays: a failed block is no communication error of the job.
    EXPECT_FALSE(t.link.Comm_Error_Latch);
    EXPECT_EQ(t.host.disconnects, 0);
  }
}

// A file that is empty, not a regular file or larger than a program can be
// ends the upload with the file's error before anything is sent; the log
// says why.
TEST_F(User_Prog_Jobs, FilesThatAreNoProgramAreRefusedBeforeAnythingIsSent) {
  const QString path = work.path() + "/hostile.bin";
  // The helper's set of files that are too large or of the wrong kind, each with its reason text;
  // an empty file is added.
  std::vector<THostile_File> files = Hostile_Files(User_Prog_Max_Size, "1 073 741 772 bytes");
  files.push_back({"empty", [](const QString& f) { return QFile(f).open(QIODevice::WriteOnly); },
                   QStringLiteral("The file is empty.")});
  for (const THostile_File& c : files) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file so each make starts from nothing.
    QFile::remove(path);
    ASSERT_TRUE(c.make(path));
    fake.Install();
    sink.boxes.clear();
    sink.texts.clear();
    // The guard lives to the end of the iteration and so covers the whole job run.
    THang_Guard guard("uploading a FIFO or a device");
    EXPECT_FALSE(Run_Job(User_Prog_Upload_Job(path, Sleeper())));
    // No call at all: the file is judged before the first command.
    EXPECT_TRUE(fake.Calls().empty());
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Uploading error:\n\n   - File can not be opened or does not exist."));
    ASSERT_FALSE(sink.texts.empty());
    // The box keeps one general text for every such file; only the log's first line carries the
    // specific reason, ending in a newline.
    EXPECT_EQ(sink.texts[0].text, QStringLiteral("   - ") + c.reason + QLatin1Char('\n'));
    EXPECT_EQ(sink.texts[0].colour, Log_Colour::Red);
  }
}

TEST_F(User_Prog_Jobs, FlashSaveWaitsForTheDoneBitAndTimesOut) {
  // 0x20 with bit 16 set: the done bit is already up, so one flag read ends the wait.
  fake.Set_Register(24, 1, 0x20 | 16);
  ASSERT_TRUE(Run_Job(User_Prog_Flash_Job(Sleeper())));
  // Register 24/4 gets 0, 1 and 0 around the save.
  EXPECT_EQ(Writes(24, 4), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(Flag_Reads(), 1);
  // 20 ms, twenty 50 ms steps of the second, one poll.
  std::vector<int> expected{20};
  // After the first 20 ms gap come 21 gaps of 50 ms: the twenty steps and the one poll before the
  // read.
  expected.insert(expected.end(), 21, 50);
  EXPECT_EQ(sleeps, expected);

  // Never done: 139 flag reads, then "Timeout." under the saving heading, no log line.
  fake.Install();
  // 0x21 lacks bit 16, so the poll runs to its limit of 139 reads and the job ends with the
  // time-out, reported only in the box.
  fake.Set_Register(24, 1, 0x21);
  sink.texts.clear();
  EXPECT_FALSE(Run_Job(User_Prog_Flash_Job(Sleeper())));
  EXPECT_EQ(Flag_Reads(), 139);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Saving error:\n\n   - Timeout."));
  EXPECT_TRUE(sink.texts.empty());

  // A flag read that fails.
  fake.Install();
  // A failing flag read ends the job with the write error text under the saving heading.
  fake.Set_Command_Status(24, 1, Cmd_Read, 1);
  EXPECT_FALSE(Run_Job(User_Prog_Flash_Job(Sleeper())));
  EXPECT_EQ(sink.boxes.back().message, QStringLiteral("Saving error:\n\n   - Can not write data to device."));
}

TEST_F(User_Prog_Jobs, FrontEnds) {
  int jobs = 0;
  // The runner counts jobs, so the front ends can be seen to start none when a precondition fails.
  TUser_Prog_Job_Runner runner = [&jobs](const T_Job& job) {
    ++jobs;
    return Run_Job(job);
  };
  // A missing file is reported before any job runs.
  Write_User_Program_File(work.path() + "/missing.bin", runner);
  EXPECT_EQ(jobs, 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("File with the user program not exists."));

  const QString file = File(100);
  Write_User_Program_File(file, runner);
  EXPECT_EQ(jobs, 1);
  // The uploaded file's name is remembered for later logs.
  EXPECT_EQ(Upload_File_Name(), file);
  const QString log = sink.Log();
  EXPECT_TRUE(log.contains("Uploading user program from the file >>>>> \n   - File:  " + file + "\n"))
      << log.toStdString();
  EXPECT_TRUE(log.endsWith(">>>>> Uploading completed <<<<<\n"));
  // Every pause of the file monitoring is undone by the end of the upload.
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);

  sink.texts.clear();
  Write_Empty_User_Program(runner);
  EXPECT_EQ(jobs, 2);
  // The empty upload's log also names the remembered file.
  EXPECT_TRUE(sink.Log().contains("Uploading empty user program >>>>> \n   - File:  " + file + "\n"));

  // Bit 16 is already set, so the flash save finishes at once and writes nothing to the log.
  fake.Set_Register(24, 1, 16);
  sink.texts.clear();
  EXPECT_TRUE(Save_User_Program_To_Flash(runner));
  EXPECT_EQ(jobs, 3);
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Single), 0);
}

TEST_F(User_Prog_Jobs, CommandsWriteTheCommandRegister) {
  EXPECT_TRUE(User_Prog_Start());
  EXPECT_TRUE(User_Prog_Pause());
  EXPECT_TRUE(User_Prog_Restart());
  // Start, pause and restart write 1, 0 and 3 to the command register 24/0.
  EXPECT_EQ(Writes(24, 0), (std::vector<int32_t>{1, 0, 3}));
  EXPECT_TRUE(sink.boxes.empty());
  // A refused write: the box, the connection stays.
  fake.Set_Command_Status(24, 0, Cmd_Write, 3);
  EXPECT_FALSE(User_Prog_Start());
  ASSERT_EQ(sink.boxes.size(), 1u);
  // A refused write (status 3) gives a read/write box but keeps the link.
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error read / write "));
  EXPECT_EQ(t.host.disconnects, 0);
  // A library error: reported with the item list's context, the connection ends.
  fake.Push_Result(KRV_Timeout);
  EXPECT_FALSE(User_Prog_Pause());
  EXPECT_EQ(t.host.disconnects, 1);
  EXPECT_TRUE(sink.Log().contains("Communication error: (0x82)"));
}

// ---- The page's status ------------------------------------------------------------------

TEST(User_Prog_Page, StatusPanel) {
  // Offline overrides any flags, and flags 0 mean not loaded whatever the code. In the error state
  // codes 1, -15, -22, -23 and -24 get a name in brackets; another code such as 7 shows only the
  // number.
  struct Case {
    bool online;
    int32_t flags, code;
    TUser_Prog_State state;
    const char* text;
    uint32_t background, colour;
  } cases[] = {
      {false, 0x21, 0, TUser_Prog_State::Offline, "Offline", 0x0000FF, 0xFFFFFF},
      {true, 0, 5, TUser_Prog_State::Not_Loaded, "Program not loaded", 0xC0C0C0, 0},
      {true, 0x28, -22, TUser_Prog_State::Error, "Program error: -22  [FILE NOT FOUND]", 0x8080FF, 0},
      {true, 0x09, 1, TUser_Prog_State::Error, "Program error: 1  [END OF MAIN]", 0x8080FF, 0},
      {true, 0x08, -15, TUser_Prog_State::Error, "Program error: -15  [CHECKSUM]", 0x8080FF, 0},
      {true, 0x08, -23, TUser_Prog_State::Error, "Program error: -23  [FILE READ ERROR]", 0x8080FF, 0},
      {true, 0x08, -24, TUser_Prog_State::Error, "Program error: -24  [EXCEPTION]", 0x8080FF, 0},
      {true, 0x08, 7, TUser_Prog_State::Error, "Program error: 7", 0x8080FF, 0},
      {true, 0x07, 0, TUser_Prog_State::Debugging, "Debugging mode", 0xFF00FF, 0xFFFFFF},
      {true, 0x23, 0, TUser_Prog_State::Paused, "Program paused", 0x00FFFF, 0},
      {true, 0x31, 0, TUser_Prog_State::Running, "Program running", 0x00FF00, 0},
      {true, 0x20, 0, TUser_Prog_State::Loaded, "Program loaded", 0xF0CAA6, 0},
      {true, 0x40, 0, TUser_Prog_State::Unknown, "Unknown status (0x00000040)", 0, 0xFFFFFF},
      {true, -1 & ~0x2F, 0, TUser_Prog_State::Unknown, "Unknown status (0xFFFFFFD0)", 0, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // For an unknown state the text shows all flag bits as eight hex digits: -1 with 0x2F cleared
    // is 0xFFFFFFD0.
    const TUser_Prog_Status_View v = User_Prog_Status_View(c.online, c.flags, c.code);
    EXPECT_EQ(v.State, c.state);
    EXPECT_EQ(v.Text, QString::fromUtf8(c.text));
    EXPECT_EQ(v.Background, c.background);
    EXPECT_EQ(v.Text_Colour, c.colour);
  }
  // The repaint key: a new state or a new error code repaints, the same does not.
  auto key_changes = [](int32_t f1, int32_t c1, int32_t f2, int32_t c2) {
    // True when the two views need a repaint. 0x28 and 0x09 are both error states, so with equal
    // codes they share a key. Running ignores the code, while unknown states differ by their
    // flags.
    return !User_Prog_Status_View(true, f1, c1).Same_Key(User_Prog_Status_View(true, f2, c2));
  };
  EXPECT_TRUE(key_changes(0, 0, 0x20, 0));
  EXPECT_TRUE(key_changes(0x28, -22, 0x28, -23));
  EXPECT_FALSE(key_changes(0x28, -22, 0x28, -22));
  EXPECT_FALSE(key_changes(0x28, -22, 0x09, -22));
  EXPECT_FALSE(key_changes(0x21, 4, 0x31, 9));  // running, whatever the code
  EXPECT_TRUE(key_changes(0x40, 0, 0x80, 0));

  EXPECT_EQ(User_Prog_Autostart_View(true, 1).Background, 0x00FF00u);
  EXPECT_EQ(User_Prog_Autostart_View(true, 0).Background, 0xC0C0C0u);
  EXPECT_EQ(User_Prog_Autostart_View(true, 0).Text, QStringLiteral("Autostart"));
  EXPECT_EQ(User_Prog_Autostart_View(false, 1).Text, QStringLiteral("Offline"));
  // The autostart key separates only zero from non-zero: 0 and 5 differ, 3 and 5 do not.
  EXPECT_FALSE(User_Prog_Autostart_View(true, 0).Same_Key(User_Prog_Autostart_View(true, 5)));
  EXPECT_TRUE(User_Prog_Autostart_View(true, 3).Same_Key(User_Prog_Autostart_View(true, 5)));
}

TEST(User_Prog_Page, Buttons) {
  struct Case {
    bool online;
    int32_t flags;
    TUser_Prog_Buttons buttons;
  } cases[] = {
      {false, 0, {}},
      {false, 0x21, {}},
      {true, 0, {false, false, false, false, true, true}},
      {true, 0x20, {true, true, true, true, true, true}},
      {true, 0x08, {true, true, true, true, true, true}},
  };
  // Offline, the buttons equal a default-constructed set. Online with flags 0, only the last two
  // are on; flags 0x20 or 0x08 turn all six on.
  for (const Case& c : cases) EXPECT_EQ(User_Prog_Buttons(c.online, c.flags), c.buttons) << c.online << c.flags;
}

// ---- Debug messages ------------------------------------------------------------------------

std::vector<uint8_t> Block(const std::string& text, uint64_t stamp) {
  // Lays out a 256-byte message block: text from byte 0, zero-padded, and the eight-byte stamp in
  // host order at 248. Any text past byte 248 is overwritten by the stamp.
  std::vector<uint8_t> b(256, 0);
  std::memcpy(b.data(), text.data(), std::min<size_t>(text.size(), 256));
  std::memcpy(&b[248], &stamp, 8);
  return b;
}

// A ring of messages "m<index>" with time stamps 1000 x index; records the
// requests; fails the request number `fail_at` (1-based).
struct Ring {
  // Every request as (first index, count), the failing one included.
  std::vector<std::pair<int, int>> requests;
  int fail_at = 0;
  TUser_Prog_Message_Reader::TRead_Blocks Reader() {
    return [this](int first, int count, uint8_t* buffer) {
      requests.emplace_back(first, count);
      // The failed request is recorded but fills no buffer.
      if (int(requests.size()) == fail_at) return false;
      for (int k = 0; k < count; ++k) {
        const auto b = Block("m" + std::to_string(first + k), uint64_t(first + k) * 1000);
        // Block k of a request lands at offset 256*k of the buffer.
        std::memcpy(buffer + 256 * k, b.data(), 256);
      }
      return true;
    };
  }
};

TEST(User_Prog_Messages, ReaderTable) {
  using R = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    int last;        // position before the tick (-1: first tick of a connection)
    int counter;
    bool valid;
    int fail_at;
    R requests;
    // Requests hold at most four blocks, a tick reads at most twenty, and no request crosses the
    // end of the 256-slot ring. From 254 to 30 that gives 2, 4, 4, 4, 4 and 2, ending at 18. A
    // failed third request leaves the position at its first index, 18, so it is asked again. From
    // 236 the ring's end is reached and the position becomes 256, not 0.
    int new_last;
    int read;
  } cases[] = {
      {"nothing new", 5, 5, true, 0, {}, 5, 0},
      {"four new: one request", 5, 9, true, 0, {{5, 4}}, 9, 4},
      {"six new: four and two", 5, 11, true, 0, {{5, 4}, {9, 2}}, 11, 6},
      {"a wrap: 254 and 255, then 0 and 1", 254, 2, true, 0, {{254, 2}, {0, 2}}, 2, 4},
      {"thirty new: twenty this tick", 10, 40, true, 0, {{10, 4}, {14, 4}, {18, 4}, {22, 4}, {26, 4}}, 30, 20},
      {"a failure halfway keeps the failed block", 10, 40, true, 3, {{10, 4}, {14, 4}, {18, 4}}, 18, 8},
      {"a counter taken modulo 256", 5, 256 + 9, true, 0, {{5, 4}}, 9, 4},
      {"an invalid counter skips the tick", 200, 0, false, 0, {}, 200, 0},
      {"the first tick takes the counter", -1, 77, true, 0, {}, 77, 0},
      {"a wrap keeps to the share of twenty", 254, 30, true, 0,
       {{254, 2}, {0, 4}, {4, 4}, {8, 4}, {12, 4}, {16, 2}}, 18, 20},
      {"a wrap that stops at the end of the ring", 236, 10, true, 0,
       {{236, 4}, {240, 4}, {244, 4}, {248, 4}, {252, 4}}, 256, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUser_Prog_Message_Reader reader;
    Ring ring;
    // A first tick with counter c.last brings the reader online there; its requests, none by the
    // table's first-tick case, are cleared.
    if (c.last >= 0) {
      // Bring the reader online at the position.
      reader.Tick(true, true, c.last, ring.Reader(), "t");
      ring.requests.clear();
    }
    ring.fail_at = c.fail_at;
    // A counter of 265 is taken modulo 256, giving 9.
    const auto got = reader.Tick(true, c.valid, c.counter, ring.Reader(), "12:00:00.000");
    EXPECT_EQ(ring.requests, c.requests);
    EXPECT_EQ(reader.Last_Message_Index(), c.new_last);
    // The blocks of the requests that succeeded, in order.
    std::vector<int> indexes;
    // Expected indexes come from the requests that succeeded; the loop stops at the failed one.
    for (size_t r = 0; r < c.requests.size() && int(r) + 1 != c.fail_at; ++r)
      for (int k = 0; k < c.requests[r].second; ++k) indexes.push_back(c.requests[r].first + k);
    ASSERT_EQ(int(got.size()), c.read);
    ASSERT_EQ(got.size(), indexes.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].Str_Message, QString::fromStdString("m" + std::to_string(indexes[k])));
      EXPECT_EQ(got[k].Time_Stamp, uint64_t(indexes[k]) * 1000);
      EXPECT_EQ(got[k].System_Time, "12:00:00.000");
    }
  }
}

TEST(User_Prog_Messages, ConnectionsReloadAndTheNextTick) {
  TUser_Prog_Message_Reader reader;
  Ring ring;
  // Connected to a drive whose counter is 77: no old messages.
  EXPECT_TRUE(reader.Tick(true, true, 77, ring.Reader(), "t").empty());
  EXPECT_TRUE(ring.requests.empty());
  // Reload reads blocks 0 to 76 over four ticks.
  reader.Reload();
  int read = 0, ticks = 0;
  // After Reload the reader starts from 0: 20+20+20+17 = 77 in four ticks. The ten-tick limit
  // keeps a broken reader from looping forever.
  while (reader.Last_Message_Index() != 77 && ticks < 10) {
    read += int(reader.Tick(true, true, 77, ring.Reader(), "t").size());
    ++ticks;
  }
  EXPECT_EQ(read, 77);
  EXPECT_EQ(ticks, 4);
  // Not online: nothing; the next online tick starts from the counter again.
  EXPECT_TRUE(reader.Tick(false, true, 90, ring.Reader(), "t").empty());
  EXPECT_FALSE(reader.Were_Online());
  ring.requests.clear();
  EXPECT_TRUE(reader.Tick(true, true, 90, ring.Reader(), "t").empty());
  EXPECT_TRUE(ring.requests.empty());
  EXPECT_EQ(reader.Last_Message_Index(), 90);
  // Thirty new messages: 20 in this tick, 10 in the next.
  EXPECT_EQ(reader.Tick(true, true, 120, ring.Reader(), "t").size(), 20u);
  EXPECT_EQ(reader.Tick(true, true, 120, ring.Reader(), "t").size(), 10u);
  // An invalid counter on the first online tick does not start the position.
  TUser_Prog_Message_Reader fresh;
  // An invalid counter does not count as coming online; the following valid 33 becomes the
  // position.
  EXPECT_TRUE(fresh.Tick(true, false, 0, ring.Reader(), "t").empty());
  EXPECT_FALSE(fresh.Were_Online());
  fresh.Tick(true, true, 33, ring.Reader(), "t");
  EXPECT_EQ(fresh.Last_Message_Index(), 33);
}

TEST(User_Prog_Messages, BlockDecoding) {
  auto decode = [](const std::vector<uint8_t>& b) { return Decode_Message_Block(b.data(), "x"); };
  // The text ends at the first NUL.
  EXPECT_EQ(decode(Block("hello", 1234567)).Str_Message, "hello");
  EXPECT_EQ(decode(Block("hello", 1234567)).Time_Stamp, 1234567u);
  // 248 characters without a NUL: all of them, the time stamp behind them.
  std::vector<uint8_t> full(256, 'z');
  const uint64_t big = 0xFFFFFFFFFFFFFFFFull;
  std::memcpy(&full[248], &big, 8);
  // When the 248 text bytes hold no NUL, all of them are taken and the stamp is still read whole,
  // all bits set.
  EXPECT_EQ(decode(full).Str_Message, QString(248, 'z'));
  EXPECT_EQ(decode(full).Time_Stamp, big);
  // UTF-8, and bytes that are not UTF-8 (Windows-1252).
  EXPECT_EQ(decode(Block("Teplota \xC2\xB0" "C", 0)).Str_Message, QString::fromUtf8("Teplota \xC2\xB0" "C"));
  // A text that is not valid UTF-8 is read as Windows-1252, so 0xB0 and 0x80 become the degree and
  // euro signs.
  EXPECT_EQ(decode(Block("Teplota \xB0" "C \x80", 0)).Str_Message, QString::fromUtf8("Teplota \xC2\xB0" "C \xE2\x82\xAC"));
  EXPECT_EQ(decode(Block("", 5)).Str_Message, "");
  // Hours, minutes, seconds and milliseconds, each zero-padded.
  EXPECT_EQ(Message_System_Time(QTime(7, 5, 3, 9)), "07:05:03.009");
}

TEST(User_Prog_Messages, ListCapAndCopyFormat) {
  TODS_Message_Model model;
  std::vector<T_ODS_Message_Radek> batch;
  for (int k = 0; k < 10005; ++k) batch.push_back({uint64_t(k), QStringLiteral("m%1").arg(k), "t"});
  model.Add({batch.begin(), batch.begin() + 5000});
  model.Add({batch.begin() + 5000, batch.end()});
  // The two adds total 10005 rows; the model keeps the newest 10000, dropping m0 to m4.
  ASSERT_EQ(model.rowCount(), 10000);
  EXPECT_EQ(model.Message(0).Str_Message, "m5");
  EXPECT_EQ(model.Message(9999).Str_Message, "m10004");

  TODS_Message_Model list;
  list.Add({{1234567, "first", "10:11:12.013"}, {12345678901234567ull, "second", "10:11:12.014"}, {5, "", "x"}});
  EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), "System Time");
  EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Time [\xCE\xBCs]"));
  EXPECT_EQ(list.headerData(2, Qt::Horizontal).toString(), "Messages");
  // Stamps are shown with a space between each group of three digits.
  EXPECT_EQ(list.data(list.index(0, 1)).toString(), "1 234 567");
  // Each selected row becomes time, stamp and message separated by spaces and ended by CRLF. An
  // empty message keeps its trailing separator.
  EXPECT_EQ(Message_Copy_Text(list, {0, 1, 2}),
            QStringLiteral("10:11:12.013        1 234 567    first\r\n"
                           "10:11:12.014    12 345 678 901 234 567    second\r\n"
                           "x                5    \r\n"));
  // Only the selected rows are copied.
  EXPECT_EQ(Message_Copy_Text(list, {1}), QStringLiteral("10:11:12.014    12 345 678 901 234 567    second\r\n"));
  // With no rows selected the text is empty.
  EXPECT_EQ(Message_Copy_Text(list, {}), QString());
  list.Clear();
  EXPECT_EQ(list.rowCount(), 0);
}

// ---- End to end ----------------------------------------------------------------------------

class User_Prog_End_To_End : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(library.Opened()) << library.Error().toStdString();
    Fill_Fixture_Table(t.params);
    t.link.Comm_Online = true;
    // The real library talks to simulated drive 1, with a 300 ms communication time-out.
    t.link.Device_IP = Sim_Drive_IP(1);
    t.settings.Comm_TimeOut = 300;
    // The information pass found the counter.
    t.fix.Store_Fix_Param_Info(Fix_User_Prog_Msg_Counter, 0, 0);
  }
  // The counter as the monitoring thread would store it.
  void Poll_Counter() { ASSERT_TRUE(Read_Param_Value(Fix_User_Prog_Msg_Counter, -1)); }

  QTemporaryDir work;
  TReal_Comm_Library library;
  Test_Link t;
  Recording_Sink sink;
  krv_sim::DriveSim drive{1};
  // Declared after drive, so the drive is built first and outlives the program bound to it.
  krv_sim::Sim_User_Program prog{drive, krv_sim::Sim_User_Program::Options{1000, 0, false}};
};

TEST_F(User_Prog_End_To_End, UploadFlashStartAndMessages) {
  const QString file = work.path() + "/blink.bin";
  const QByteArray program = Program_Of(2500);
  Write_All(file, program);
  const TUser_Prog_Job_Runner runner = [](const T_Job& job) { return Run_Job(job); };

  Write_User_Program_File(file, runner);
  EXPECT_TRUE(sink.boxes.empty()) << sink.Log().toStdString();
  auto s = prog.state();
  // The drive holds the file's exact bytes and reports one check.
  EXPECT_EQ(s.checks, 1);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s.program.data()), int(s.program.size())), program);
  // The closing commands took, restarted and started it.
  EXPECT_EQ(s.stage, krv_sim::Sim_User_Program::Stage::Running);

  EXPECT_TRUE(User_Prog_Pause());
  EXPECT_EQ(prog.state().stage, krv_sim::Sim_User_Program::Stage::Paused);
  EXPECT_TRUE(Save_User_Program_To_Flash(runner));
  EXPECT_EQ(prog.state().flash_copies, 1);
  EXPECT_TRUE(User_Prog_Restart());
  EXPECT_EQ(prog.state().stage, krv_sim::Sim_User_Program::Stage::Loaded);

  // Messages: the first tick of the connection takes the counter.
  TUser_Prog_Message_Reader reader;
  TODS_Message_Model model;
  Poll_Counter();
  // The first read of a connection only takes the counter.
  EXPECT_EQ(Read_User_Prog_Messages(reader, model), 0);
  EXPECT_TRUE(User_Prog_Start());
  drive.advance_clock(3000);
  drive.push_message(krv_sim::message_block("pushed by the test", 987654321));
  Poll_Counter();
  // 3000 ms on the drive's clock plus the pushed block give five messages: the start, cycles 1 to
  // 3 and the pushed one with its own stamp.
  EXPECT_EQ(Read_User_Prog_Messages(reader, model), 5);
  ASSERT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.Message(0).Str_Message, "User program started");
  EXPECT_EQ(model.Message(1).Str_Message, "User program cycle 1");
  EXPECT_EQ(model.Message(3).Str_Message, "User program cycle 3");
  EXPECT_EQ(model.Message(4).Str_Message, "pushed by the test");
  EXPECT_EQ(model.Message(4).Time_Stamp, 987654321u);
  // Nothing new since the last read.
  EXPECT_EQ(Read_User_Prog_Messages(reader, model), 0);

  // The empty program replaces it; started, its main ends at once.
  Write_Empty_User_Program(runner);
  // The empty program carries the constant stamp. Afterwards the drive reports flags 0x28 and code
  // 1, which the status panel shows as an error state.
  s = prog.state();
  EXPECT_TRUE(s.empty_program);
  EXPECT_EQ(s.time_stamp, 123456789);
  EXPECT_EQ(s.flags, 0x28u);
  EXPECT_EQ(s.error_code, 1);
  // The streamed message is built only when the check fails, that is when boxes is non-empty, so
  // boxes[0] exists then.
  EXPECT_TRUE(sink.boxes.empty()) << sink.boxes[0].message.toStdString();
}

}  // namespace
