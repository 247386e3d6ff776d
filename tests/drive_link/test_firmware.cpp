// The firmware update: the compatibility check (lists, masks, the family
// marks, the Right-Alt override), the image's blocks (records, phases, word
// addresses, NUL and padding, refusals before anything is sent), the wait for
// the drive on a fake clock, real 7-Zip packages made here (both passwords,
// neither, refused members, the private folder, no password on any command
// line, a missing tool), the clean-up of the folders a killed run left (their
// names, links, mount points, locks, depth), job 11 against a fake library,
// and the whole update end to end against the simulated drive through the
// real library.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "Child_Process.h"
#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Drive_Info.h"
#include "DriveSim.h"
#include "Fake_Comm_Api.h"
#include "Firmware_Package.h"
#include "Firmware_Package_Kernel.h"
#include "Firmware_Update.h"
#include "Funkce_Firmware.h"
#include "Hostile_Files.h"
#include "Installation_Config.h"
#include "KRV_Drive_Commands.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Real_Comm_Library.h"
#include "Recording_Sink.h"
#include "Sim_Firmware.h"
#include "Silent_Fuse.h"
#include "Test_Files.h"

namespace {

constexpr uint32_t Busy = krv_drive::Status_Firmware_Busy;
constexpr uint32_t Done = krv_drive::Status_Firmware_Busy | krv_drive::Status_Firmware_Done;

// An Intel HEX data record of n bytes at the address (bytes from `seed`).
QString Record(int n, int address, int seed = 0, bool good = true) {
  QString r = QStringLiteral(":%1%2%3").arg(n, 2, 16, QLatin1Char('0')).arg(address, 4, 16, QLatin1Char('0')).arg(
      QStringLiteral("00"));
  unsigned sum = unsigned(n) + unsigned(address >> 8) + unsigned(address & 255);
  for (int k = 0; k < n; ++k) {
    const int b = (seed + k * 7 + address) & 255;
    r += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    sum += unsigned(b);
  }
  r += QStringLiteral("%1").arg((256 - sum % 256 + (good ? 0 : 1)) & 255, 2, 16, QLatin1Char('0'));
  return r.toUpper();
}
// A record whose data holds the bytes of the text (a family mark).
QString Text_Record(const QByteArray& text, int address) {
  QString r = QStringLiteral(":%1%2%3").arg(text.size(), 2, 16, QLatin1Char('0')).arg(address, 4, 16, QLatin1Char('0')).arg(
      QStringLiteral("00"));
  unsigned sum = unsigned(text.size()) + unsigned(address >> 8) + unsigned(address & 255);
  for (const char c : text) {
    r += QStringLiteral("%1").arg(uint8_t(c), 2, 16, QLatin1Char('0'));
    sum += uint8_t(c);
  }
  r += QStringLiteral("%1").arg((256 - sum % 256) & 255, 2, 16, QLatin1Char('0'));
  return r.toUpper();
}
const QString End_Record = QStringLiteral(":00000001FF");

// ---- Compatibility ---------------------------------------------------------------------

TEST(Firmware_Compatibility, ListLinesAgainstTheDrive) {
  struct Case {
    const char* name;
    QStringList list;
    const char* servo_type;
    const char* hw_version;
    bool matches;
  } cases[] = {
      {"plain line", {"KRVD*|0.0.4.?"}, "KRVD-2-20-A", "0.0.4.7", true},
      {"letters of any case, blanks trimmed", {"  krvd-*  |  0.0.4.* "}, "KRVD-2-20-A", "0.0.4.12", true},
      {"comments and empty lines", {"; a comment", "", "   ", "// another", "KRVS*|0.0.4.? ; KRVS only", "KRVD*|1.*"},
       "KRVS-1", "0.0.4.3", true},
      {"a cut line is empty", {"; KRVD*|0.0.4.?"}, "KRVD-1", "0.0.4.7", false},
      {"empty version mask", {"KRVD*|"}, "KRVD-1", "0.0.4.7", false},
      {"empty version mask before a third part", {"KRVD*| |x"}, "KRVD-1", "0.0.4.7", false},
      {"empty type mask", {"|0.0.4.?"}, "KRVD-1", "0.0.4.7", false},
      {"no bar", {"KRVD*"}, "KRVD-1", "0.0.4.7", false},
      {"third part ignored", {"KRVD*|0.0.4.?|anything"}, "KRVD-1", "0.0.4.7", true},
      {"0.0.4.? and 0.0.4.7", {"KRVD*|0.0.4.?"}, "KRVD-1", "0.0.4.7", true},
      {"0.0.4.? and 0.0.4.12", {"KRVD*|0.0.4.?"}, "KRVD-1", "0.0.4.12", false},
      {"0.0.4.? and 0.0.5.0", {"KRVD*|0.0.4.?"}, "KRVD-1", "0.0.5.0", false},
      {"second line matches", {"KRVS*|0.0.4.?", "KRVD*|0.0.4.?"}, "KRVD-1", "0.0.4.7", true},
      {"[ is an ordinary character", {"KRV[D]*|*"}, "KRVD-1", "1", false},
      {"no line", {}, "KRVD-1", "0.0.4.7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Firmware_List_Matches(c.list, QString::fromLatin1(c.servo_type), QString::fromLatin1(c.hw_version)),
              c.matches);
  }
}

TEST(Firmware_Compatibility, TheMarksDecideWithoutAList) {
  const QString krvd = Text_Record("KRVD -- X", 0x10);
  const QString krvs = Text_Record("KRVS -- X", 0x10);
  ASSERT_TRUE(krvd.contains(Firmware_Mark_KRVD));
  struct Case {
    const char* name;
    QStringList image;
    const char* type_mask;
  } cases[] = {
      {"KRVD mark", {Record(16, 0), krvd, End_Record}, "KRVD*"},
      {"KRVS mark", {Record(16, 0), krvs, End_Record}, "KRVS*"},
      {"the first line with a mark decides", {krvs, krvd}, "KRVS*"},
      {"within a line KRVD first", {krvs + krvd}, "KRVD*"},
      {"no mark", {Record(16, 0), End_Record}, ""},
      {"no image", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFirmware_Masks m = Get_Firmware_Family_Masks(c.image);
    EXPECT_EQ(m.Type_Mask, QString::fromLatin1(c.type_mask));
    EXPECT_EQ(m.Version_Mask, QStringLiteral("0.0.4.?"));
    EXPECT_EQ(Default_Firmware_List(c.image), QStringList{QString::fromLatin1(c.type_mask) + "|0.0.4.?"});
  }
  // The rule without a list: the KRVD image fits KRVD drives of hardware 0.0.4.x only.
  const QStringList list = Default_Firmware_List({krvd});
  EXPECT_TRUE(Firmware_List_Matches(list, "KRVD-2-20-A-BLU", "0.0.4.7"));
  EXPECT_FALSE(Firmware_List_Matches(list, "KRVD-2-20-A-BLU", "0.0.4.12"));
  EXPECT_FALSE(Firmware_List_Matches(list, "KRVD-2-20-A-BLU", "0.0.5.0"));
  EXPECT_FALSE(Firmware_List_Matches(list, "KRVS-2-20-A-BLU", "0.0.4.7"));
  // No mark: the type mask is empty and nothing matches.
  EXPECT_FALSE(Firmware_List_Matches(Default_Firmware_List({Record(4, 0)}), "KRVD-1", "0.0.4.7"));
}

// ---- Blocks ----------------------------------------------------------------------------

// (phase, line count, text length) of each block.
struct Shape {
  int phase, lines, bytes;
  bool operator==(const Shape&) const = default;
};
std::vector<Shape> Shapes(const TFirmware_Plan& p) {
  std::vector<Shape> s;
  for (const auto& b : p.Blocks) s.push_back({b.Phase, b.Line_Count, int(b.Text.size())});
  return s;
}
// Data records of `length` characters each (odd, 11 to 521).
QStringList Lines_Of(int count, int length) {
  QStringList l;
  for (int k = 0; k < count; ++k) l << Record((length - 11) / 2, 16 * k, k);
  return l;
}

TEST(Firmware_Blocks, RecordsPhasesAndAddresses) {
  const QStringList five{Record(16, 0), Record(16, 16), Record(16, 32), Record(8, 48), End_Record};
  struct Case {
    const char* name;
    QStringList lines;
    std::vector<Shape> shapes;
  } cases[] = {
      {"five records with the end record: one block", five, {{3, 4, 4 * 0 + 43 * 3 + 27}}},
      {"299-byte records: three per block", Lines_Of(7, 299), {{1, 3, 897}, {2, 3, 897}, {3, 1, 299}}},
      {"a block filled to 1019 bytes exactly", Lines_Of(2, 339) + Lines_Of(1, 341) + Lines_Of(1, 11 + 8),
       {{1, 3, 1019}, {3, 1, 19}}},
      {"the dropped end record alone after a full block",
       Lines_Of(2, 339) + Lines_Of(1, 341) + QStringList{End_Record}, {{3, 3, 1019}}},
      {"empty lines and records without data are left out", {"", Record(4, 0), ":0000000000", "", Record(4, 4)},
       {{3, 2, 2 * 19}}},
      {"lower-case digits and every record type", {":020000040800f2", Record(2, 0).toLower(), ":04000005080001CD21"},
       {{3, 3, 15 + 15 + 19}}},
      {"two blocks: phase 1 and phase 3", Lines_Of(4, 299), {{1, 3, 897}, {3, 1, 299}}},
      {"78 shortest data records fit one block", Lines_Of(79, 13), {{1, 78, 1014}, {3, 1, 13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFirmware_Plan p = Plan_Firmware_Blocks(c.lines);
    EXPECT_EQ(p.Error, 0) << p.Why.toStdString();
    EXPECT_EQ(Shapes(p), c.shapes);
  }
  const TFirmware_Plan one = Plan_Firmware_Blocks(five);
  ASSERT_EQ(one.Blocks.size(), 1u);
  EXPECT_EQ(one.Blocks[0].Word_Address(), 3u * 256 + 4);
  EXPECT_EQ(one.Blocks[0].Text, (five[0] + five[1] + five[2] + five[3]).toLatin1());
  const TFirmware_Plan three = Plan_Firmware_Blocks(Lines_Of(7, 299));
  ASSERT_EQ(three.Blocks.size(), 3u);
  EXPECT_EQ(three.Blocks[0].Word_Address(), 256u + 3);
  EXPECT_EQ(three.Blocks[1].Word_Address(), 512u + 3);
  EXPECT_EQ(three.Blocks[2].Word_Address(), 768u + 1);
  // Bytes read when each block goes: every line counted with one byte more.
  EXPECT_EQ(three.Blocks[0].Bytes_Read, 4 * 300);
  EXPECT_EQ(three.Blocks[1].Bytes_Read, 7 * 300);
  EXPECT_EQ(three.Blocks[2].Bytes_Read, 7 * 300);
}

TEST(Firmware_Blocks, ImagesThatCannotBeSentAreRefused) {
  struct Case {
    const char* name;
    QStringList lines;
  } cases[] = {
      {"a line over 1019 bytes", Lines_Of(2, 11) + QStringList{QString(1020, 'A')}},
      {"256 short lines", QVector<QString>(256, "AB").toList()},
      {"no data record", {End_Record, "", ":0000000000"}},
      {"an empty image", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFirmware_Plan p = Plan_Firmware_Blocks(c.lines);
    EXPECT_EQ(p.Error, 2);
    EXPECT_TRUE(p.Blocks.empty());
    EXPECT_FALSE(p.Why.isEmpty());
  }
}

// Lines that are no Intel HEX record, each placed among good records.
struct Bad_Line {
  const char* name;
  QString line;
  const char* why;
};
std::vector<Bad_Line> Bad_Hex_Lines() {
  const QString good = Record(4, 0x10);
  return {
      {"bad checksum", Record(4, 0x10, 0, false), "checksum"},
      {"NUL byte", good.left(5) + QChar(0) + good.mid(6), "hexadecimal digit at character 6"},
      {"non-hex digit", good.left(9) + "G" + good.mid(10), "hexadecimal digit at character 10"},
      {"beyond Latin-1", good.left(9) + QChar(0x0130) + good.mid(10), "hexadecimal digit"},
      {"too long for its byte count", good.left(good.size() - 2) + "0000" + good.right(2), "byte count says 19"},
      {"too short for its byte count", good.left(11) + good.right(2), "byte count says 19"},
      {"odd number of digits", good + "0", "odd number"},
      {"no start code", ";" + good.mid(1), "start code"},
      {"blank before the record", " " + good, "start code"},
      {"record type 06", ":00000006FA", "record type 06"},
      {"shorter than any record", ":00", "shorter"},
  };
}

TEST(Firmware_Blocks, ALineThatIsNoHexRecordRefusesTheImage) {
  for (const Bad_Line& c : Bad_Hex_Lines()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Check_Hex_Record(c.line).contains(QString::fromLatin1(c.why))) << Check_Hex_Record(c.line).toStdString();
    // Anywhere in the image, even behind records that would fill a block.
    const TFirmware_Plan p = Plan_Firmware_Blocks(Lines_Of(10, 299) + QStringList{c.line, End_Record});
    EXPECT_EQ(p.Error, 2);
    EXPECT_TRUE(p.Blocks.empty());
    EXPECT_TRUE(p.Why.startsWith("line 11 is not an Intel HEX record")) << p.Why.toStdString();
  }
  for (const QString& good : {Record(0, 0), Record(255, 0xFFF0), End_Record, QStringLiteral(":020000040800F2")})
    EXPECT_EQ(Check_Hex_Record(good), QString()) << good.toStdString();
}

// ---- The wait on a fake clock ------------------------------------------------------------

struct Read_Step {
  bool ok;
  uint32_t status;
  int32_t result = 0;
  int64_t takes_ms = 0;  // time the read takes on the fake clock
};

struct Wait_Run {
  TFirmware_Wait_Result result;
  int reads = 0;
  int sleeps = 0;
  int steps = 0;
  int64_t now = 0;
};

// Plays the steps; the last one repeats.
Wait_Run Play(const std::vector<Read_Step>& steps) {
  Wait_Run run;
  TFirmware_Wait_Io io;
  io.Sleep = [&run](int ms) {
    ++run.sleeps;
    run.now += ms;
  };
  io.Step_Progress = [&run] { ++run.steps; };
  io.Read_Status = [&](uint32_t& status, int32_t& result) {
    const Read_Step& s = steps[std::min<size_t>(size_t(run.reads), steps.size() - 1)];
    ++run.reads;
    run.now += s.takes_ms;
    status = s.status;
    result = s.result;
    return s.ok;
  };
  run.result = Firmware_Wait(io);
  return run;
}

std::vector<Read_Step> Repeat(const Read_Step& step, int n) { return std::vector<Read_Step>(size_t(n), step); }
std::vector<Read_Step> Then(std::vector<Read_Step> steps, const Read_Step& next) {
  steps.push_back(next);
  return steps;
}

TEST(Firmware_Wait, PollsAreCountedNotTimed) {
  const Read_Step busy{true, Busy};
  const Read_Step done{true, Done | 0x400};
  const Read_Step timeout{false, 0, KRV_Timeout, 800};
  struct Case {
    const char* name;
    std::vector<Read_Step> steps;
    int32_t job_error, comm_error;
    int reads;
  } cases[] = {
      {"done at the first read", {done}, 0, 0, 1},
      {"busy, then done", {busy, busy, busy, done}, 0, 0, 4},
      {"refused after busy", {busy, {true, 0}}, 3, 0, 2},
      {"refused at once", {{true, krv_drive::Status_Firmware_Done}}, 3, 0, 1},
      {"time-outs before 30 s are tolerated", {timeout, busy, timeout, timeout, done}, 0, 0, 5},
      {"a time-out first keeps status 0 and goes on", {timeout, done}, 0, 0, 2},
      {"a time-out at the 150th poll (30 s counted) ends with the library's result",
       Then(Repeat(busy, 149), timeout), 1, KRV_Timeout, 150},
      {"a time-out at the 149th poll is still tolerated", Then(Then(Repeat(busy, 148), timeout), done), 0, 0, 150},
      {"another library error ends at once", {busy, {false, 0, KRV_Send_Failed}}, 1, KRV_Send_Failed, 2},
      {"a refused read ends at once", {busy, {false, 0, 0}}, 1, 0, 2},
      {"the cap: busy for ten minutes", {busy}, 3, 0, Firmware_Wait_Cap_ms / Poll_Interval},
      // Each of these polls lasts 1000 ms (sleep and read): still 200 ms counted.
      // Each of these polls lasts 1000 ms (sleep and read): still 200 ms counted.
      {"48 slow time-outs are tolerated", Then(Repeat(timeout, 48), done), 0, 0, 49},
      {"time-outs only: the 150th poll ends it", {timeout}, 1, KRV_Timeout, Job_TimeOut / Poll_Interval},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Wait_Run r = Play(c.steps);
    EXPECT_EQ(r.result.Job_Error, c.job_error);
    EXPECT_EQ(r.result.Comm_Error, c.comm_error);
    EXPECT_EQ(r.reads, c.reads);
    EXPECT_EQ(r.sleeps, c.reads);
    // One step per poll, one more when done.
    EXPECT_EQ(r.steps, c.reads + (c.job_error == 0 ? 1 : 0));
  }
}

// ---- Packages ------------------------------------------------------------------------------

const QString Password_1 = QStringLiteral("Pkg-Test-Pass-1-x8");  // 18 characters
const QString Password_2 = QStringLiteral("Pkg-Test-Pass-2z");    // 16 characters

class Firmware_Packages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    old_path = qgetenv("PATH");
    old_tmp = qgetenv("TMPDIR");
    old_run = qgetenv("XDG_RUNTIME_DIR");
    old_data = qgetenv("XDG_DATA_HOME");
    tmp = work.path() + "/tmp";
    run = work.path() + "/run";
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QDir().mkpath(run));
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TMPDIR", tmp.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (work.path() + "/data").toLocal8Bit());
    Locate_Archive_Tool(QString());
  }
  void TearDown() override {
    qputenv("PATH", old_path);
    qputenv("TMPDIR", old_tmp);
    qputenv("XDG_RUNTIME_DIR", old_run);
    qputenv("XDG_DATA_HOME", old_data);
    Locate_Archive_Tool(QString());
  }

  // Makes (or adds to) a package with the password (on 7zz's standard input;
  // none: not encrypted) from the files (name -> bytes) in a folder of their
  // own; `extra` are more arguments of 7zz a (before the names).
  QString Make(const QString& name, const QString& password, const std::vector<std::pair<QString, QByteArray>>& files,
               const QStringList& extra = {}, const QStringList& names = {}) {
    const QString src = work.path() + "/src-" + name;
    QDir().mkpath(src);
    QStringList members;
    for (const auto& [file, bytes] : files) {
      QDir().mkpath(QFileInfo(src + "/" + file).path());
      Write_All(src + "/" + file, bytes);
      members << file;
    }
    const QString package = work.path() + "/" + name + ".KRVFW";
    QProcess p;
    p.setWorkingDirectory(src);
    p.start(QStringLiteral("/usr/bin/7zz"), QStringList{"a", "-t7z", "-bd", "-spd"} +
                                                (password.isEmpty() ? QStringList() : QStringList{"-p"}) + extra +
                                                QStringList{"--", package} + (names.isEmpty() ? members : names));
    EXPECT_TRUE(p.waitForStarted());
    if (!password.isEmpty()) p.write(password.toUtf8() + "\n");
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return package;
  }

  // The folders the opening left behind in the temporary and the private folder.
  QStringList Left_Behind() const {
    return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
           QDir(run).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
  // A stand-in for 7zz that writes down its arguments, then runs the real one.
  QString Recording_Tool(const QString& folder, const QString& record) {
    QDir().mkpath(folder);
    Write_All(folder + "/7zz", QStringLiteral("#!/bin/sh\n"
                                              "printf '%s\\n' \"$*\" >> '%1'\n"
                                              "tr '\\0' ' ' < /proc/$$/cmdline >> '%1'\n"
                                              "env >> '%1'\n"
                                              "exec /usr/bin/7zz \"$@\"\n")
                                   .arg(record)
                                   .toUtf8());
    QFile::setPermissions(folder + "/7zz", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + "/7zz";
  }

  // The program's data folder (under $XDG_DATA_HOME, set to the test's own).
  static QString Data_Folder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

  // A process id that no process has: that of a run that has ended.
  static qint64 Gone_Pid() {
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), QStringList());
    EXPECT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    EXPECT_TRUE(gone.waitForFinished());
    return pid;
  }

  // A folder of files with a sub-folder in the test's folder, for a planted
  // link to lead to.
  QString Make_Target(const QString& name) {
    const QString folder = work.path() + "/" + name;
    EXPECT_TRUE(QDir().mkpath(folder + "/sub"));
    Write_All(folder + "/a.txt", "a");
    Write_All(folder + "/sub/b.txt", "b");
    return folder;
  }
  // What Make_Target put there, still all there.
  static bool Target_Intact(const QString& folder) {
    return Read_All(folder + "/a.txt") == "a" && Read_All(folder + "/sub/b.txt") == "b";
  }

  QTemporaryDir work;
  QString tmp, run;
  QByteArray old_path, old_tmp, old_run, old_data;
};

TEST_F(Firmware_Packages, EitherPasswordOpensItAndTheFolderGoesWithThePackage) {
  const QByteArray image = (Record(16, 0) + "\r\n" + End_Record + "\r\n").toLatin1();
  struct Case {
    const char* name;
    QString password;
    QStringList extra;
  } cases[] = {
      {"first", Password_1, {}},
      {"second", Password_2, {}},
      {"second, names encrypted too", Password_2, {"-mhe=on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pkg = Make(c.name, c.password, {{"fw/IMAGE.mcs", image}, {"fw/LIST.CPT", "KRVD*|*\r\n"},
                                                  {"readme.txt", "x"}},
                             c.extra);
    TFirmware_Package package;
    QString why;
    ASSERT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK)
        << why.toStdString();
    ASSERT_TRUE(package.Folder);
    const QString folder = package.Folder->path();
    EXPECT_TRUE(folder.startsWith(run + "/KRV_Firmware-")) << folder.toStdString();
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_EQ(package.Image_File, folder + "/fw/IMAGE.mcs");
    EXPECT_EQ(package.List_File, folder + "/fw/LIST.CPT");
    EXPECT_EQ(Read_All(package.Image_File), image);
    package = TFirmware_Package();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(Left_Behind().isEmpty());
  }
}

TEST_F(Firmware_Packages, RefusedPackagesLeaveNothingBehind) {
  const QByteArray image = (Record(4, 0) + "\n").toLatin1();
  const QString src_abs = work.path() + "/abs";
  QDir().mkpath(src_abs);
  Write_All(src_abs + "/A.MCS", image);
  // The link member: a symbolic link beside the image.
  QDir().mkpath(work.path() + "/src-link");
  QFile::link(work.path() + "/src-link/A.MCS", work.path() + "/src-link/L.MCS");
  const QString plain = work.path() + "/plain.KRVFW";
  Write_All(plain, "not a 7z archive");
  struct Case {
    const char* name;
    QString package;
    const char* why;
  } cases[] = {
      {"neither password", Make("neither", "Some-Other-Password", {{"A.MCS", image}}), "extraction failed"},
      {"names encrypted, neither password",
       Make("neither_he", "Some-Other-Password", {{"A.MCS", image}}, {"-mhe=on"}), "listing failed"},
      {"an absolute member", Make("absolute", Password_1, {}, {"-spf"}, {src_abs + "/A.MCS"}),
       "member refused (absolute name)"},
      {"a '..' member", Make("dotdot", Password_1, {{"sub/x.txt", "x"}, {"A.MCS", image}}, {"-spf"}, {"sub/../A.MCS"}),
       "member refused (\"..\" in the name)"},
      {"a link member", Make("link", Password_1, {{"A.MCS", image}}, {"-snl"}, {"A.MCS", "L.MCS"}),
       "member refused (link)"},
      {"not an archive", plain, "listing failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFirmware_Package package;
    QString why;
    EXPECT_EQ(Open_Firmware_Package(c.package, {Password_1, Password_2}, package, why), TPackage_Result::Invalid);
    EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
    EXPECT_FALSE(package.Folder);
    EXPECT_TRUE(Left_Behind().isEmpty()) << Left_Behind().join(",").toStdString();
  }
}

TEST_F(Firmware_Packages, TheLastImageOfSeveralCounts) {
  const QString pkg = Make("several", Password_1, {{"a.MCS", "first"}, {"b.mcs", "second"}, {"c.cpt", "list"}});
  TFirmware_Package package;
  QString why;
  ASSERT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK);
  EXPECT_EQ(Read_All(package.Image_File), "second");
  EXPECT_EQ(Read_All(package.List_File), "list");
}

TEST_F(Firmware_Packages, NoPasswordOnAnyCommandLineNorInTheEnvironmentNorInTheLog) {
  // A stand-in for 7zz, set in the settings, that writes down its arguments
  // and environment, then runs the real one.
  const QString record = work.path() + "/calls.txt";
  ASSERT_EQ(Locate_Archive_Tool(Recording_Tool(work.path() + "/bin", record)), work.path() + "/bin/7zz");

  Recording_Sink sink;
  const QString ini = work.path() + "/KRV_Install.ini";
  Write_All(ini, ("[Firmware]\nArchive_Password_1=" + Password_1 + "\nArchive_Password_2=" + Password_2 + "\n").toUtf8());
  ASSERT_TRUE(Load_Installation_Config(ini));
  const QString pkg = Make("second", Password_2, {{"A.MCS", (Record(4, 0) + "\n").toLatin1()}});
  TFirmware_Package package;
  QString why;
  ASSERT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK);
  // A bad package through the front end logs why.
  Update_Firmware_From_Package(Make("bad", "Wrong-Password-123", {{"A.MCS", "x"}}), TFirmware_Ui{});
  const QByteArray calls = Read_All(record);
  EXPECT_TRUE(calls.contains(" l ")) << calls.toStdString();
  EXPECT_TRUE(calls.contains(" x ")) << calls.toStdString();
  for (const QString& pw : {Password_1, Password_2}) {
    EXPECT_FALSE(calls.contains(pw.toUtf8()));
    EXPECT_FALSE(sink.Log().contains(pw));
    EXPECT_FALSE(why.contains(pw));
  }
  EXPECT_FALSE(sink.Log().isEmpty());
}

TEST_F(Firmware_Packages, AMissingToolIsNamedInTheLogAndThePackageIsInvalid) {
  const QString pkg = Make("ok", Password_1, {{"A.MCS", "x"}});
  const QString empty = work.path() + "/empty-bin";
  QDir().mkpath(empty);
  EXPECT_EQ(Locate_Archive_Tool(QString(), {empty}), QString());
  TFirmware_Package package;
  QString why;
  EXPECT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::Tool_Missing);
  EXPECT_TRUE(why.contains("7zz")) << why.toStdString();

  Recording_Sink sink;
  Update_Firmware_From_Package(pkg, TFirmware_Ui{});
  EXPECT_TRUE(sink.Log().contains("7zz")) << sink.Log().toStdString();
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Invalid file with the firmware."));
  // A file that does not exist is told first.
  Update_Firmware_From_Package(work.path() + "/none.KRVFW", TFirmware_Ui{});
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[1].message, QStringLiteral("File can not be opened or does not exist."));
}

TEST_F(Firmware_Packages, AMemberThatIsNotEncryptedRefusesThePackage) {
  const QByteArray image = (Record(4, 0) + "\r\n").toLatin1();
  const QString mixed = Make("mixed", Password_1, {{"A.MCS", image}});
  Make("mixed", "", {{"B.MCS", image}});  // added to it without a password
  struct Case {
    const char* name;
    QString package;
  } cases[] = {
      {"no member encrypted", Make("plain", "", {{"A.MCS", image}, {"A.CPT", "KRVD*|*\r\n"}})},
      {"one member added without a password", mixed},
      {"only the list not encrypted", [&] {
         const QString pkg = Make("list", Password_2, {{"A.MCS", image}});
         Make("list", "", {{"A.CPT", "*|*\r\n"}});
         return pkg;
       }()},
  };
  const QString ini = work.path() + "/KRV_Install.ini";
  Write_All(ini, ("[Firmware]\nArchive_Password_1=" + Password_1 + "\nArchive_Password_2=" + Password_2 + "\n").toUtf8());
  ASSERT_TRUE(Load_Installation_Config(ini));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFirmware_Package package;
    QString why;
    EXPECT_EQ(Open_Firmware_Package(c.package, {Password_1, Password_2}, package, why), TPackage_Result::Invalid);
    EXPECT_TRUE(why.startsWith("member refused (not encrypted)")) << why.toStdString();
    EXPECT_TRUE(Left_Behind().isEmpty()) << Left_Behind().join(",").toStdString();
    Recording_Sink sink;
    Update_Firmware_From_Package(c.package, TFirmware_Ui{});
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Invalid file with the firmware."));
  }
  // Folders carry nothing to encrypt: an encrypted package with one opens.
  const QString with_folder = Make("folder", Password_1, {{"fw/A.MCS", image}}, {}, {"fw"});
  TFirmware_Package package;
  QString why;
  EXPECT_EQ(Open_Firmware_Package(with_folder, {Password_1, Password_2}, package, why), TPackage_Result::OK)
      << why.toStdString();
}

TEST_F(Firmware_Packages, WildcardsInThePackageNameAreOrdinaryCharacters) {
  Make("fwZ", Password_1, {{"OTHER.MCS", "other device"}});
  const QString literal = Make("fw?", Password_1, {{"A.MCS", "this device"}});
  TFirmware_Package package;
  QString why;
  ASSERT_EQ(Open_Firmware_Package(literal, {Password_1, Password_2}, package, why), TPackage_Result::OK)
      << why.toStdString();
  EXPECT_EQ(Read_All(package.Image_File), "this device");
  EXPECT_EQ(QDir(package.Folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"A.MCS"});
  package = TFirmware_Package();
  // A name with "*" that names no file opens nothing, though fwZ would match it.
  EXPECT_EQ(Open_Firmware_Package(work.path() + "/fw*.KRVFW", {Password_1, Password_2}, package, why),
            TPackage_Result::Invalid);
  EXPECT_FALSE(package.Folder);
}

TEST_F(Firmware_Packages, TheToolIsTheSystemsOrTheConfiguredOneNeverOneFromPath) {
  // A 7zz first in PATH is never run.
  const QString record = work.path() + "/calls.txt";
  const QString fake = Recording_Tool(work.path() + "/bin", record);
  qputenv("PATH", (work.path() + "/bin:" + QString::fromLocal8Bit(old_path)).toLocal8Bit());
  ASSERT_EQ(QStandardPaths::findExecutable("7zz"), fake);
  EXPECT_EQ(Locate_Archive_Tool(QString()), "/usr/bin/7zz");
  const QString pkg = Make("ok", Password_1, {{"A.MCS", "x"}});
  TFirmware_Package package;
  QString why;
  EXPECT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK)
      << why.toStdString();
  EXPECT_FALSE(QFileInfo::exists(record));

  const QString not_executable = work.path() + "/7zz-data";
  Write_All(not_executable, "#!/bin/sh\n");
  const QString local = work.path() + "/local";
  QDir().mkpath(local);
  QFile::copy(fake, local + "/7zz");
  struct Case {
    const char* name;
    QString configured;
    QStringList folders;
    QString found;
  } cases[] = {
      {"the system's", "", Archive_Tool_Folders, "/usr/bin/7zz"},
      {"the first system folder that has it", "", {work.path() + "/none", local, "/usr/bin"}, local + "/7zz"},
      {"none in the system folders", "", {work.path() + "/none"}, ""},
      {"the configured one", fake, Archive_Tool_Folders, fake},
      {"a configured one that is missing: no other", work.path() + "/none/7zz", Archive_Tool_Folders, ""},
      {"a configured one that cannot run", not_executable, Archive_Tool_Folders, ""},
      {"a configured name without a folder", "7zz", Archive_Tool_Folders, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Locate_Archive_Tool(c.configured, c.folders), c.found);
    EXPECT_EQ(Archive_Tool_Path(), c.found);
  }
}

TEST_F(Firmware_Packages, TheImageIsOpenedInAPrivateFolderNeverInASharedOne) {
  const QString pkg = Make("ok", Password_1, {{"A.MCS", "image"}});
  const QString data = work.path() + "/data";
  // Runtime folders that someone besides the user may enter or read.
  const auto shared_run = [&](const QString& name, QFile::Permissions others) {
    const QString folder = work.path() + "/" + name;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | others);
    return folder.toLocal8Bit();
  };
  const QByteArray open_run = shared_run("open-run", QFile::ReadOther | QFile::ExeOther);  // 0705
  const QByteArray group_run = shared_run("group-run", QFile::ReadGroup | QFile::ExeGroup);  // 0750
  const QByteArray group_enter_run = shared_run("group-enter-run", QFile::ExeGroup);         // 0710
  struct Case {
    const char* name;
    QByteArray runtime_dir;
    QString base;
  } cases[] = {
      {"the user's runtime folder", run.toLocal8Bit(), run},
      {"a runtime folder others may enter: the program's data folder", open_run, data},
      {"a runtime folder the group may read and enter (0750): the program's data folder", group_run, data},
      {"a runtime folder the group may enter (0710): the program's data folder", group_enter_run, data},
      {"no runtime folder: the program's data folder", QByteArray(), data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.runtime_dir.isEmpty())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", c.runtime_dir);
    TFirmware_Package package;
    QString why;
    ASSERT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK)
        << why.toStdString();
    const QString folder = package.Folder->path();
    EXPECT_TRUE(folder.startsWith(c.base + "/")) << folder.toStdString();
    EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              0);
    EXPECT_EQ(Read_All(package.Image_File), "image");
    EXPECT_TRUE(QDir(tmp).isEmpty());
  }
}

// The package is read once: the listing checks, and the extraction unpacks,
// one private copy. A stand-in for 7zz puts an unencrypted package with the
// same member names at the user's path right after the listing, as another
// program could; the encrypted image is still the one unpacked.
TEST_F(Firmware_Packages, WhatIsListedIsWhatIsUnpackedThoughTheFileChangesBetween) {
  const QString pkg = Make("encrypted", Password_1, {{"fw/FW.MCS", "the encrypted image"}});
  const QString plain = Make("plain", "", {{"fw/FW.MCS", "the plain image"}});
  const QString record = work.path() + "/calls.txt";
  const QString tool = work.path() + "/bin/7zz";
  QDir().mkpath(work.path() + "/bin");
  Write_All(tool, QStringLiteral("#!/bin/sh\n"
                                 "printf '%s\\n' \"$*\" >> '%1'\n"
                                 "/usr/bin/7zz \"$@\"\n"
                                 "rc=$?\n"
                                 "if [ \"$1\" = l ]; then cp '%2' '%3'; fi\n"
                                 "exit $rc\n")
                      .arg(record, plain, pkg)
                      .toUtf8());
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(Locate_Archive_Tool(tool), tool);

  TFirmware_Package package;
  QString why;
  ASSERT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK)
      << why.toStdString();
  EXPECT_EQ(Read_All(pkg), Read_All(plain));  // the file did change after the listing
  EXPECT_EQ(Read_All(package.Image_File), "the encrypted image");
  // Both runs read the copy in the private folder, never the user's file.
  const QList<QByteArray> calls = Read_All(record).trimmed().split('\n');
  ASSERT_EQ(calls.size(), 2) << Read_All(record).toStdString();
  for (const QByteArray& call : calls) {
    EXPECT_FALSE(call.contains(pkg.toUtf8())) << call.toStdString();
    EXPECT_TRUE(call.contains((run + "/KRV_Firmware-").toUtf8())) << call.toStdString();
  }
  package = TFirmware_Package();
  EXPECT_TRUE(Left_Behind().isEmpty()) << Left_Behind().join(",").toStdString();

  // The copy is made fresh at each opening: the changed file is refused now.
  Write_All(pkg, Read_All(plain));
  EXPECT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::Invalid);
  EXPECT_TRUE(why.startsWith("member refused (not encrypted)")) << why.toStdString();
}

// Only a regular file within the cap is read, and the tool never sees the
// others: a FIFO would hold it until its time-out. (The stand-in tool only
// writes down that it ran, so that it cannot hang on the FIFO either.)
TEST_F(Firmware_Packages, APackageThatIsNoRegularFileOrTooLargeIsRefusedUnread) {
  const QString record = work.path() + "/calls.txt";
  const QString tool = work.path() + "/bin/7zz";
  QDir().mkpath(work.path() + "/bin");
  Write_All(tool, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexit 2\n").arg(record).toUtf8());
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(Locate_Archive_Tool(tool), tool);
  const QString fifo = work.path() + "/fifo.KRVFW";
  ASSERT_TRUE(Make_Fifo(fifo));
  const QString folder = work.path() + "/folder.KRVFW";
  QDir().mkpath(folder);
  const QString large = work.path() + "/large.KRVFW";  // sparse: nothing is written
  {
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(Firmware_Package_File_Max_Bytes + 1));
  }
  struct Case {
    const char* name;
    QString package;
    const char* why;
  } cases[] = {
      {"a FIFO", fifo, "not a regular file"},
      {"a folder", folder, "folder"},
      {"larger than the cap", large, "larger than 257 MiB"},
      {"no file", work.path() + "/none.KRVFW", "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFirmware_Package package;
    QString why;
    {
      THang_Guard guard("opening a FIFO, a folder or a large file as a package");
      EXPECT_EQ(Open_Firmware_Package(c.package, {Password_1, Password_2}, package, why), TPackage_Result::Invalid);
    }
    EXPECT_TRUE(why.startsWith("the package can not be read: ")) << why.toStdString();
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
    EXPECT_FALSE(package.Folder);
    EXPECT_TRUE(Left_Behind().isEmpty()) << Left_Behind().join(",").toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(record));
}

// A configured tool must be an absolute path: a bare name is not looked for
// in the current folder, however fitting a 7zz there is.
TEST_F(Firmware_Packages, AConfiguredNameWithoutAFolderIsNotRunFromTheCurrentFolder) {
  const QString pkg = Make("ok", Password_1, {{"A.MCS", "x"}});
  const QString here = work.path() + "/here";
  QDir().mkpath(here);
  const QString marker = work.path() + "/ran";
  Write_All(here + "/7zz", QStringLiteral("#!/bin/sh\ntouch '%1'\nexec /usr/bin/7zz \"$@\"\n").arg(marker).toUtf8());
  QFile::setPermissions(here + "/7zz", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString old_dir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here));
  const auto back = qScopeGuard([&] { QDir::setCurrent(old_dir); });
  ASSERT_TRUE(QFileInfo("7zz").isFile() && QFileInfo("7zz").isExecutable());

  EXPECT_EQ(Locate_Archive_Tool("7zz").toStdString(), "");
  EXPECT_EQ(Archive_Tool_Path().toStdString(), "");
  TFirmware_Package package;
  QString why;
  EXPECT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::Tool_Missing);
  EXPECT_FALSE(QFileInfo::exists(marker));
}

// Run as a child process by the test below: opens a package and holds it in
// job 11 until it is killed.
TEST(Firmware_Child, DISABLED_HoldsThePackageInJob11) {
  Recording_Sink sink;
  ASSERT_TRUE(Load_Installation_Config(qEnvironmentVariable("KRV_TEST_FIRMWARE_INI")));
  TFirmware_Ui ui;
  ui.Run_Job = [](const T_Job& job) {
    if (job.Code != Job_Firmware_Upload) return false;
    std::printf("in job 11\n");
    std::fflush(stdout);
    for (;;) pause();
  };
  Update_Firmware_From_Package(qEnvironmentVariable("KRV_TEST_FIRMWARE_PACKAGE"), ui);
  FAIL() << "job 11 was not reached: " << sink.Log().toStdString();
}

TEST_F(Firmware_Packages, AKilledRunLeavesNoImageInASharedFolderAndTheNextStartRemovesIt) {
  const QByteArray image = (Record(4, 0) + "\r\n").toLatin1();
  const QString pkg = Make("ok", Password_2, {{"FW.MCS", image}, {"FW.CPT", "*|*\r\n"}});
  const QString ini = work.path() + "/KRV_Install.ini";
  Write_All(ini, ("[Firmware]\nArchive_Password_1=" + Password_1 + "\nArchive_Password_2=" + Password_2 + "\n").toUtf8());

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KRV_TEST_FIRMWARE_INI", ini);
  env.insert("KRV_TEST_FIRMWARE_PACKAGE", pkg);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=Firmware_Child.DISABLED_HoldsThePackageInJob11", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray out;
  while (!out.contains("in job 11\n") && child.state() == QProcess::Running) {
    child.waitForReadyRead(1000);
    out += child.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains("in job 11\n")) << out.toStdString();
  const QString owner = "KRV_Firmware-" + QString::number(child.processId()) + "-";

  // While job 11 holds it, the decrypted image is in the private folder only.
  const QStringList held = QDir(run).entryList({owner + "*"}, QDir::Dirs);
  ASSERT_EQ(held.size(), 1) << QDir(run).entryList().join(",").toStdString();
  const QString folder = run + "/" + held[0];
  EXPECT_EQ(Read_All(folder + "/FW.MCS"), image);
  EXPECT_TRUE(QDir(tmp).isEmpty()) << QDir(tmp).entryList().join(",").toStdString();
  EXPECT_TRUE(QDir("/tmp").entryList({owner + "*"}, QDir::Dirs).isEmpty());

  kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  EXPECT_TRUE(QDir(tmp).isEmpty()) << QDir(tmp).entryList().join(",").toStdString();
  ASSERT_TRUE(QFileInfo(folder).isDir());  // a killed run cannot clean up

  // The next start removes it, but not the folder of a run still going nor
  // anything else there.
  const QString alive = run + "/KRV_Firmware-" + QString::number(getppid()) + "-live01";
  const QString own = run + "/KRV_Firmware-" + QString::number(QCoreApplication::applicationPid()) + "-own001";
  const QString other = run + "/KRV_Firmware-unrelated";
  for (const QString& f : {alive, own, other}) QDir().mkpath(f);
  EXPECT_EQ(Remove_Left_Firmware_Folders(), 1);
  EXPECT_FALSE(QFileInfo::exists(folder));
  for (const QString& f : {alive, own, other}) EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
}

// A planted link named like a left package folder, in the runtime folder and
// in the data folder, and links inside a real left folder: the clean-up
// removes the real folders, leaves the links where they were and what they
// lead to as it is. A folder of another owner stays too. The data folder is
// cleaned only by a start without a private runtime folder, the one that
// would open packages there. Every link leads into the test's own folder.
TEST_F(Firmware_Packages, TheCleanUpRemovesRealFoldersOfTheUserAndFollowsNoLink) {
  const QString data = Data_Folder();
  ASSERT_TRUE(data.startsWith(work.path() + "/data")) << data.toStdString();
  ASSERT_TRUE(QDir().mkpath(data));
  ASSERT_EQ(chmod(QFile::encodeName(data).constData(), 0700), 0);
  const QString gone = QString::number(Gone_Pid());
  const QString prefix = "/KRV_Firmware-" + gone + "-";

  const QString run_target = Make_Target("run-target");
  const QString data_target = Make_Target("data-target");
  const QString inside_target = Make_Target("inside-target");
  const QString run_link = run + prefix + "abcdef";
  const QString data_link = data + prefix + "zzzzzz";
  ASSERT_TRUE(QFile::link(run_target, run_link));
  ASSERT_TRUE(QFile::link(data_target, data_link));

  // Real left folders: one in each place, the one in the runtime folder with
  // links inside it, to a folder, to a sub-folder and to a file.
  const QString run_left = run + prefix + "inside";
  const QString data_left = data + prefix + "left00";
  for (const QString& f : {run_left + "/deep/er", data_left}) ASSERT_TRUE(QDir().mkpath(f));
  Write_All(run_left + "/FW.MCS", "image");
  Write_All(run_left + "/deep/er/FW.CPT", "list");
  ASSERT_TRUE(QFile::link(inside_target, run_left + "/folder-link"));
  ASSERT_TRUE(QFile::link(inside_target + "/sub", run_left + "/deep/er/sub-link"));
  ASSERT_TRUE(QFile::link(inside_target + "/a.txt", run_left + "/deep/file-link"));
  Write_All(data_left + "/FW.MCS", "image");

  // A folder of another owner (only root can make one).
  const QString others = run + prefix + "others";
  ASSERT_TRUE(QDir().mkpath(others));
  Write_All(others + "/FW.MCS", "theirs");
  const bool root = geteuid() == 0;
  if (root)
    ASSERT_EQ(chown(QFile::encodeName(others).constData(), 4242, 4242), 0);
  else
    std::fprintf(stderr, "SKIPPED: a folder of another owner: only root can make one\n");

  EXPECT_EQ(Remove_Left_Firmware_Folders(), root ? 1 : 2);
  EXPECT_FALSE(QFileInfo::exists(run_left));
  EXPECT_EQ(Read_All(data_left + "/FW.MCS"), "image");
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(Remove_Left_Firmware_Folders(), 1);
  EXPECT_FALSE(QFileInfo::exists(data_left));
  for (const QString& link : {run_link, data_link}) {
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
  }
  for (const QString& target : {run_target, data_target, inside_target}) {
    EXPECT_TRUE(Target_Intact(target)) << target.toStdString();
  }
  if (root) {
    EXPECT_EQ(Read_All(others + "/FW.MCS"), "theirs");
  }
}

// The data folder is used, and cleaned, only when it is a private folder of
// the user's own already: the program changes no folder that it did not
// make, such as one shared with a group that the program is installed in.
// Where packages would be opened there (no private runtime folder), the
// clean-up's note for the log says why it is not used; a folder of another
// user, or a link, is neither changed nor looked into nor used.
TEST_F(Firmware_Packages, TheDataFolderIsUsedAndCleanedOnlyWhenItIsPrivate) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QString data = Data_Folder();
  ASSERT_TRUE(data.startsWith(work.path() + "/data")) << data.toStdString();
  const QString elsewhere = work.path() + "/elsewhere";
  const QString gone = QString::number(Gone_Pid());
  const bool root = geteuid() == 0;
  const QString not_private = "others may enter it";
  const QString not_own = "it is not a folder of this user's own";
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;  // 0: the user
    bool link;    // the data folder is a link to a private folder
    bool used;    // Firmware_Work_Base chooses it, and the clean-up cleans it
    QString note;
  } cases[] = {
      {"private (0700)", 0700, 0, false, true, ""},
      {"others may enter (0711)", 0711, 0, false, false, not_private},
      {"the group may read (0750)", 0750, 0, false, false, not_private},
      {"shared with a group (2775)", 02775, 0, false, false, not_private},
      {"everyone may write (0777)", 0777, 0, false, false, not_private},
      {"another user's", 0700, 4242, false, false, not_own},
      {"another user's that the group may read (0750)", 0750, 4242, false, false, not_own},
      {"a link to a private folder", 0700, 0, true, false, not_own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner != 0 && !root) {
      std::fprintf(stderr, "SKIPPED: %s: only root can make one\n", c.name);
      continue;
    }
    QDir(data).removeRecursively();
    QFile::remove(data);
    QDir(elsewhere).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(data).path()));
    const QString real = c.link ? elsewhere : data;
    ASSERT_TRUE(QDir().mkpath(real));
    if (c.link) {
      ASSERT_TRUE(QFile::link(elsewhere, data));
    }
    const QString left = real + "/KRV_Firmware-" + gone + "-left00";
    ASSERT_TRUE(QDir().mkpath(left));
    Write_All(left + "/FW.MCS", "image");
    ASSERT_EQ(chmod(QFile::encodeName(real).constData(), c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(chown(QFile::encodeName(real).constData(), c.owner, c.owner), 0);
    }

    QString note;
    EXPECT_EQ(Remove_Left_Firmware_Folders(&note), c.used ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(left), !c.used);
    if (!c.used) {
      EXPECT_EQ(Read_All(left + "/FW.MCS"), "image");
    }
    EXPECT_EQ(note.isEmpty(), c.note.isEmpty()) << note.toStdString();
    EXPECT_TRUE(note.contains(c.note) && (note.isEmpty() || note.contains(data))) << note.toStdString();
    // With a private runtime folder the data folder is not needed: nothing
    // to say about it.
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    EXPECT_EQ(Remove_Left_Firmware_Folders(&note), 0);
    EXPECT_EQ(note, QString());
    qunsetenv("XDG_RUNTIME_DIR");

    EXPECT_EQ(Firmware_Work_Base(), c.used ? data : QString());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, unsigned(c.mode));
    EXPECT_EQ(st.st_uid, c.owner != 0 ? c.owner : geteuid());
  }
}

// A data folder that is not there is made by the program, and made private
// whatever the umask leaves of its mode.
TEST_F(Firmware_Packages, TheDataFolderTheProgramMakesIsPrivate) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QString data = Data_Folder();
  ASSERT_TRUE(data.startsWith(work.path() + "/data/")) << data.toStdString();
  const mode_t old_umask = umask(022);
  const auto back = qScopeGuard([&] { umask(old_umask); });
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
    SCOPED_TRACE(mask);
    QDir(data).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(data).path()));
    umask(mask);
    EXPECT_EQ(Firmware_Work_Base(), data);
    umask(022);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(data).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    QString note;
    EXPECT_EQ(Remove_Left_Firmware_Folders(&note), 0);
    EXPECT_EQ(note, QString());
  }
}

namespace {

// Makes the system call `number` fail with `error` in the calling process (a
// child) from now on, as a sandbox's seccomp filter does with calls it
// refuses. Empty, or why it could not.
QString Refuse_System_Call(long number, int error) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return "no new privileges: " + Errno_Text(errno);
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return "seccomp: " + Errno_Text(errno);
  return QString();
}

}  // namespace

// A data folder that the program makes but whose mode it cannot then set
// (fchmod refused, here by a filter in a child) is not used: no package is
// opened there, the reason goes to the message log with the package's
// error, and the empty folder is taken away again, so that a later try makes
// it anew. The same folder is used once the mode can be set.
TEST_F(Firmware_Packages, ADataFolderWhoseModeCannotBeSetIsNotUsed) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QString data = Data_Folder();
  ASSERT_TRUE(data.startsWith(work.path() + "/data/")) << data.toStdString();
  const QString pkg = Make("ok", Password_1, {{"FW.MCS", "image"}});
  const QStringList got = In_Child([&]() -> QStringList {
    umask(022);
    const QString refused = Refuse_System_Call(SYS_fchmod, EPERM);
    if (!refused.isEmpty()) return {"failed", refused};
    const QString base = Firmware_Work_Base();
    if (!base.isEmpty()) return {"used", base};
    TFirmware_Package package;
    QString why;
    const TPackage_Result result = Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why);
    return {"not used", result == TPackage_Result::Invalid ? "invalid" : "other result", why};
  });
  ASSERT_GE(got.size(), 2) << got.join('\n').toStdString();
  ASSERT_EQ(got[0], "not used") << got.join('\n').toStdString();
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[1], "invalid");
  EXPECT_EQ(got[2], "no private folder to open the package in: the program's data folder " + data +
                        " is not used for firmware packages: its mode could not be set to 700 (" +
                        Errno_Text(EPERM) + ")");
  EXPECT_FALSE(QFileInfo::exists(data));
  EXPECT_TRUE(QFileInfo(QFileInfo(data).path()).isDir());

  EXPECT_EQ(Firmware_Work_Base(), data);
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(data).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Only a name of the very form the program gives its package folders is
// taken: "KRV_Firmware-", the process id in plain decimal digits within the
// range of process ids, "-" and six letters or digits. Every other folder is
// left with its files, whatever its process id.
TEST_F(Firmware_Packages, TheCleanUpTakesOnlyTheNamesThatThePackageFoldersHave) {
  const QString gone = QString::number(Gone_Pid());
  const QString big = QString::number(qint64(1) << 32 | Gone_Pid());  // cut to 32 bits: a free process id
  struct Case {
    QString name;
    bool removed;
  } cases[] = {
      {"KRV_Firmware-" + gone + "-abcdef", true},
      {"KRV_Firmware-" + gone + "-Ab3dZ9", true},
      {"KRV_Firmware-" + gone + "-123456", true},
      {"KRV_Firmware-2147483647-abcdef", true},  // the largest process id, of no process
      {"KRV_Firmware-" + gone + "-my photos", false},
      {"KRV_Firmware-" + gone + "-abcdef.bak", false},
      {"KRV_Firmware-" + gone + "-abcdefg", false},
      {"KRV_Firmware-" + gone + "-abcde", false},
      {"KRV_Firmware-" + gone + "-abc de", false},
      {"KRV_Firmware-" + gone + "-abc_de", false},
      {"KRV_Firmware-" + gone + QString::fromUtf8("-abcd\u00e9f"), false},
      {"KRV_Firmware-" + gone + "-abc-de", false},
      {"KRV_Firmware-" + gone + "-", false},
      {"KRV_Firmware- " + gone + "-abcdef", false},
      {"KRV_Firmware-" + gone + " -abcdef", false},
      {"KRV_Firmware-+" + gone + "-abcdef", false},
      {"KRV_Firmware--" + gone + "-abcdef", false},
      {"KRV_Firmware-0" + gone + "-abcdef", false},
      {"KRV_Firmware-0-abcdef", false},
      {"KRV_Firmware-0x1F-abcdef", false},
      {"KRV_Firmware--abcdef", false},
      {"KRV_Firmware-2147483648-abcdef", false},
      {"KRV_Firmware-" + big + "-abcdef", false},
      {"krv_firmware-" + gone + "-abcdef", false},
      {"xKRV_Firmware-" + gone + "-abcdef", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(QDir().mkpath(run + "/" + c.name + "/sub"));
    Write_All(run + "/" + c.name + "/sub/FW.MCS", "image");
  }
  int removed = 0;
  for (const Case& c : cases) removed += c.removed ? 1 : 0;
  EXPECT_EQ(Remove_Left_Firmware_Folders(), removed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(QFileInfo::exists(run + "/" + c.name), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(Read_All(run + "/" + c.name + "/sub/FW.MCS"), "image");
    }
  }
}

namespace {

// Binds the folder `source` onto `target`, in the mount namespace of the
// calling child. Empty, or why it could not.
QString Bind(const QString& source, const QString& target) {
  if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND,
              nullptr) != 0)
    return "bind mount: " + Errno_Text(errno);
  return QString();
}

}  // namespace

// The clean-up empties no mount point, though a bind mount of a folder of the
// same file system has the same device: a folder mounted inside a left
// package folder, a level down or deeper, is left with all it holds (the
// rest of that folder goes), and a left folder that is itself a mount point
// is left as a whole. Root only; the mounts are made in a mount namespace of
// a child process, of folders of the test's own.
TEST_F(Firmware_Packages, TheCleanUpEntersNoMountPoint) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may mount: the mount cases are skipped";
  const QString prefix = run + "/KRV_Firmware-" + QString::number(Gone_Pid()) + "-";
  const QString inside = Make_Target("inside-source");
  const QString deeper = Make_Target("deeper-source");
  const QString whole = Make_Target("whole-source");
  const QString holds = prefix + "Bind1a";
  const QString is_mount = prefix + "Bind2b";
  ASSERT_TRUE(QDir().mkpath(holds + "/mnt"));
  ASSERT_TRUE(QDir().mkpath(holds + "/deep/er/mnt"));
  Write_All(holds + "/FW.MCS", "image");
  Write_All(holds + "/deep/er/FW.CPT", "list");
  ASSERT_TRUE(QDir().mkpath(is_mount));

  const QStringList got = In_Child([&]() -> QStringList {
    QString why = Enter_Private_Mount_Namespace();
    if (why.isEmpty()) why = Bind(inside, holds + "/mnt");
    if (why.isEmpty()) why = Bind(deeper, holds + "/deep/er/mnt");
    if (why.isEmpty()) why = Bind(whole, is_mount);
    if (!why.isEmpty()) return {"skipped", why};
    return {"done", QString::number(Remove_Left_Firmware_Folders())};
  });
  ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
  if (got[0] == "skipped") GTEST_SKIP() << got[1].toStdString();
  EXPECT_EQ(got[1], "0");
  for (const QString& source : {inside, deeper, whole}) EXPECT_TRUE(Target_Intact(source)) << source.toStdString();
  EXPECT_FALSE(QFileInfo::exists(holds + "/FW.MCS"));
  EXPECT_FALSE(QFileInfo::exists(holds + "/deep/er/FW.CPT"));
  EXPECT_TRUE(QFileInfo(holds + "/deep/er/mnt").isDir());
  EXPECT_TRUE(QFileInfo(is_mount).isDir());
}

// A package folder goes with its package by the same walk: a folder mounted
// inside it meanwhile is left with all it holds. Root only, as above.
TEST_F(Firmware_Packages, APackageFolderGoesWithoutEmptyingAMountInIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may mount: the mount case is skipped";
  const QString source = Make_Target("mounted-source");
  const QStringList got = In_Child([&]() -> QStringList {
    const QString why = Enter_Private_Mount_Namespace();
    if (!why.isEmpty()) return {"skipped", why};
    QString error;
    std::unique_ptr<TPackage_Folder> folder = TPackage_Folder::Make(run, error);
    if (!folder) return {"failed", error};
    const QString path = folder->path();
    QFile image(path + "/FW.MCS");
    if (!QDir().mkpath(path + "/mnt") || !image.open(QIODevice::WriteOnly) || image.write("image") != 5)
      return {"failed", "the package folder could not be filled"};
    image.close();
    const QString bound = Bind(source, path + "/mnt");
    if (!bound.isEmpty()) return {"skipped", bound};
    folder.reset();
    return {"done", path};
  });
  ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
  if (got[0] == "skipped") GTEST_SKIP() << got[1].toStdString();
  ASSERT_EQ(got[0], "done") << got[1].toStdString();
  EXPECT_TRUE(Target_Intact(source));
  EXPECT_FALSE(QFileInfo::exists(got[1] + "/FW.MCS"));
  EXPECT_TRUE(QFileInfo(got[1] + "/mnt").isDir());
}

// A mount that never answers holds up no start: a FUSE file system whose
// daemon never reads a request, mounted inside a left package folder and as
// a left folder itself. The clean-up asks nothing of it: it returns, removes
// the rest of the folder that holds the mount and a left folder beside
// them, and leaves the mounts. Root only; the mounts are made by a child in
// a mount namespace of its own, which is killed after 20 s whatever happens
// (the mounts end with it).
TEST_F(Firmware_Packages, AMountThatNeverAnswersHoldsUpNoCleanUp) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may mount: the FUSE case is skipped";
  const QString prefix = run + "/KRV_Firmware-" + QString::number(Gone_Pid()) + "-";
  const QString holds = prefix + "Fuse01";
  const QString is_mount = prefix + "Fuse02";
  const QString beside = prefix + "Plain3";
  const QString dev = work.path() + "/dev";
  for (const QString& f : {holds + "/mnt", is_mount, beside + "/sub", dev}) ASSERT_TRUE(QDir().mkpath(f));
  Write_All(holds + "/FW.MCS", "image");
  Write_All(beside + "/sub/FW.MCS", "image");

  const QStringList got = In_Child(
      [&]() -> QStringList {
        QString why = Enter_Private_Mount_Namespace();
        if (why.isEmpty()) why = Make_Fuse_Device(dev);
        if (why.isEmpty()) why = Mount_Silent_Fuse(dev + "/fuse", holds + "/mnt");
        if (why.isEmpty()) why = Mount_Silent_Fuse(dev + "/fuse", is_mount);
        if (!why.isEmpty()) return {"skipped", why};
        return {"done", QString::number(Remove_Left_Firmware_Folders())};
      },
      20);
  ASSERT_FALSE(got == QStringList{"timed out"}) << "the clean-up waited on a mount that never answers";
  ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
  if (got[0] == "skipped") GTEST_SKIP() << got[1].toStdString();
  EXPECT_EQ(got[1], "1");
  EXPECT_FALSE(QFileInfo::exists(beside));
  EXPECT_FALSE(QFileInfo::exists(holds + "/FW.MCS"));
  EXPECT_TRUE(QFileInfo(holds + "/mnt").isDir());
  EXPECT_TRUE(QFileInfo(is_mount).isDir());
}

// A data folder that never answers holds up no start while the runtime
// folder is private: the clean-up, and the choice of the place for package
// folders, ask nothing of the data folder, which packages are not opened in
// then. It is a FUSE file system whose daemon never reads a request; a left
// folder in the runtime folder is still removed. Root only; the mount is
// made by a child in a mount namespace of its own, which is killed after
// 20 s whatever happens (the mount ends with it).
TEST_F(Firmware_Packages, ADataFolderThatNeverAnswersHoldsUpNoStart) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may mount: the FUSE case is skipped";
  const QString data = Data_Folder();
  ASSERT_TRUE(data.startsWith(work.path() + "/data/")) << data.toStdString();
  const QString left = run + "/KRV_Firmware-" + QString::number(Gone_Pid()) + "-Fuse04";
  const QString dev = work.path() + "/dev";
  for (const QString& f : {data, left + "/sub", dev}) ASSERT_TRUE(QDir().mkpath(f));
  Write_All(left + "/sub/FW.MCS", "image");

  const QStringList got = In_Child(
      [&]() -> QStringList {
        QString why = Enter_Private_Mount_Namespace();
        if (why.isEmpty()) why = Make_Fuse_Device(dev);
        if (why.isEmpty()) why = Mount_Silent_Fuse(dev + "/fuse", data);
        if (!why.isEmpty()) return {"skipped", why};
        QString note = "not emptied";
        const int removed = Remove_Left_Firmware_Folders(&note);
        return {"done", QString::number(removed), note, Firmware_Work_Base()};
      },
      20);
  ASSERT_FALSE(got == QStringList{"timed out"}) << "the start waited on a data folder that never answers";
  ASSERT_GE(got.size(), 2) << got.join('\n').toStdString();
  if (got[0] == "skipped") GTEST_SKIP() << got[1].toStdString();
  ASSERT_EQ(got.size(), 4) << got.join('\n').toStdString();
  EXPECT_EQ(got[1], "1");
  EXPECT_EQ(got[2], QString());
  EXPECT_EQ(got[3], run);
  EXPECT_FALSE(QFileInfo::exists(left));
}

// The walk stands on what every kernel gives: without openat2 (Linux before
// 5.6, or a sandbox that refuses it) a folder is opened and its mount
// compared after, and where statx does not tell the mount (Linux before
// 5.8, sandboxes) the mount is read from /proc/self/fdinfo. On each, a
// package's folder goes with it, and a package folder that goes with its
// package and a left one that the clean-up takes lose their files and links
// (not what a link leads to); as root, a folder mounted inside either (in a
// child's mount namespace) is left with all it holds.
TEST_F(Firmware_Packages, EveryKernelRemovesThePackageFoldersAndEntersNoMount) {
  const QString pkg = Make("ok", Password_1, {{"fw/FW.MCS", "image"}});
  const QString target = Make_Target("link-target");
  const QString source = Make_Target("mount-source");
  const QString gone = QString::number(Gone_Pid());
  const bool root = geteuid() == 0;
  if (!root) std::fprintf(stderr, "SKIPPED: mounts inside the folders: only root may mount\n");
  const auto back = qScopeGuard([] { Walk_Kernel = TWalk_Kernel(); });
  // What goes in each folder; as root, source is mounted at deep/mnt.
  const auto fill = [&](const QString& folder) {
    EXPECT_TRUE(QDir().mkpath(folder + "/deep/mnt"));
    Write_All(folder + "/FW.MCS", "image");
    Write_All(folder + "/deep/FW.CPT", "list");
    EXPECT_TRUE(QFile::link(target, folder + "/deep/link"));
  };
  // The folder is gone, or, as root, holds only the mount point's folders.
  const auto emptied = [&](const QString& folder) {
    if (!root) return !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink();
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot) ==
               QStringList{"deep"} &&
           QDir(folder + "/deep").entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot) ==
               QStringList{"mnt"};
  };
  struct Case {
    const char* name;
    TWalk_Kernel kernel;
  } cases[] = {
      {"openat2, statx tells the mount (Linux 5.8 and later)", {true, true}},
      {"openat2, statx does not tell the mount (Linux 5.6, 5.7)", {true, false}},
      {"no openat2, statx tells the mount", {false, true}},
      {"no openat2, statx does not tell the mount (Linux 4.11 to 5.5)", {false, false}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walk_Kernel = c.kernel;
    {
      TFirmware_Package package;
      QString why;
      ASSERT_EQ(Open_Firmware_Package(pkg, {Password_1, Password_2}, package, why), TPackage_Result::OK)
          << why.toStdString();
      const QString folder = package.Folder->path();
      EXPECT_EQ(Read_All(package.Image_File), "image");
      package = TFirmware_Package();
      EXPECT_FALSE(QFileInfo::exists(folder));
      EXPECT_TRUE(Left_Behind().isEmpty()) << Left_Behind().join(',').toStdString();
    }
    const QString left = run + "/KRV_Firmware-" + gone + "-Kern0" + QString::number(index++);
    fill(left);
    // The package folder is made in the child, which holds its lock.
    const QStringList got = In_Child([&]() -> QStringList {
      QString why;
      std::unique_ptr<TPackage_Folder> live = TPackage_Folder::Make(run, why);
      if (!live) return {"failed", why};
      const QString path = live->path();
      fill(path);
      if (root) {
        why = Enter_Private_Mount_Namespace();
        if (why.isEmpty()) why = Bind(source, left + "/deep/mnt");
        if (why.isEmpty()) why = Bind(source, path + "/deep/mnt");
      }
      if (!why.isEmpty()) return {"skipped", why};
      live.reset();
      return {"done", QString::number(Remove_Left_Firmware_Folders()), path};
    });
    ASSERT_GE(got.size(), 2) << got.join('\n').toStdString();
    if (got[0] == "skipped") GTEST_SKIP() << got[1].toStdString();
    ASSERT_EQ(got.size(), 3) << got.join('\n').toStdString();
    const QString live_path = got[2];
    EXPECT_EQ(got[1], root ? "0" : "1");
    EXPECT_TRUE(emptied(left));
    EXPECT_TRUE(emptied(live_path));
    EXPECT_TRUE(Target_Intact(target));
    EXPECT_TRUE(Target_Intact(source));
    QDir(left).removeRecursively();
    QDir(live_path).removeRecursively();
  }
}

// Where openat2 itself is refused, as a kernel without it (ENOSYS) or a
// sandbox's seccomp filter that does not know it (EPERM, or ENOSYS) refuses
// it, the walk opens folders the older way: a package folder goes with its
// package, and a left folder is removed, with the files and links in it (not
// what a link leads to); as root, a folder mounted inside it (in the child's
// mount namespace) is left with all it holds. The refusal is a filter in a
// child.
TEST_F(Firmware_Packages, AWalkWhoseOpenat2IsRefusedStillRemovesTheFolders) {
  const QString target = Make_Target("link-target");
  const QString source = Make_Target("mount-source");
  const QString gone = QString::number(Gone_Pid());
  const bool root = geteuid() == 0;
  if (!root) std::fprintf(stderr, "SKIPPED: a mount inside the left folder: only root may mount\n");
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"refused as by a sandbox (EPERM)", EPERM},
      {"refused as by a kernel without it (ENOSYS)", ENOSYS},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString left = run + "/KRV_Firmware-" + gone + "-Seccm" + QString::number(index++);
    ASSERT_TRUE(QDir().mkpath(left + "/deep/mnt"));
    Write_All(left + "/FW.MCS", "image");
    Write_All(left + "/deep/FW.CPT", "list");
    ASSERT_TRUE(QFile::link(target, left + "/deep/link"));
    const QStringList got = In_Child([&]() -> QStringList {
      QString why = root ? Enter_Private_Mount_Namespace() : QString();
      if (why.isEmpty() && root) why = Bind(source, left + "/deep/mnt");
      if (!why.isEmpty()) return {"skipped", why};
      why = Refuse_System_Call(SYS_openat2, c.error);
      if (!why.isEmpty()) return {"failed", why};
      open_how how{};
      how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
      if (syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how) >= 0 || errno != c.error)
        return {"failed", "the filter does not refuse openat2 as asked"};
      std::unique_ptr<TPackage_Folder> live = TPackage_Folder::Make(run, why);
      if (!live) return {"failed", why};
      const QString path = live->path();
      Write_All(path + "/FW.MCS", "image");
      live.reset();
      if (QFileInfo::exists(path)) return {"failed", "the package folder stayed: " + path};
      return {"done", QString::number(Remove_Left_Firmware_Folders())};
    });
    ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
    if (got[0] == "skipped") GTEST_SKIP() << got[1].toStdString();
    ASSERT_EQ(got[0], "done") << got[1].toStdString();
    EXPECT_EQ(got[1], root ? "0" : "1");
    if (root) {
      // Only the mount point and the folder above it stay.
      EXPECT_EQ(QDir(left).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{"deep"});
      EXPECT_EQ(QDir(left + "/deep").entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{"mnt"});
    } else {
      EXPECT_FALSE(QFileInfo::exists(left));
    }
    EXPECT_TRUE(Target_Intact(target));
    EXPECT_TRUE(Target_Intact(source));
    QDir(left).removeRecursively();
  }
}

// Every descriptor the walk holds is closed when the program starts another
// program (the archive tool, from another thread): one started while the
// walk is inside a left folder gets none of them. The walk is held there by
// a fanotify permission event on a folder inside (root only) while a
// program that lists its own descriptors runs.
TEST_F(Firmware_Packages, AProgramStartedDuringTheWalkGetsNoneOfItsDescriptors) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may hold a walk with fanotify";
  const QString left = run + "/KRV_Firmware-" + QString::number(Gone_Pid()) + "-Exec01";
  ASSERT_TRUE(QDir().mkpath(left + "/inner/deeper"));
  Write_All(left + "/inner/FW.MCS", "image");
  const int fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
  if (fan < 0) GTEST_SKIP() << "fanotify: " << Errno_Text(errno).toStdString();
  if (fanotify_mark(fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD,
                    QFile::encodeName(left + "/inner").constData()) != 0) {
    const QString why = Errno_Text(errno);
    close(fan);
    GTEST_SKIP() << "fanotify permission events: " << why.toStdString();
  }
  std::atomic<int> removed{-1};
  std::thread walk([&] { removed = Remove_Left_Firmware_Folders(); });
  // Every open of the marked folder waits for an answer here; while the
  // first waits, the program is started.
  QByteArray listing;
  bool held = false;
  const QDeadlineTimer deadline(30000);
  while (removed < 0 && !deadline.hasExpired()) {
    pollfd p{fan, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    alignas(fanotify_event_metadata) char buffer[4096];
    ssize_t n = read(fan, buffer, sizeof buffer);
    for (auto* m = reinterpret_cast<fanotify_event_metadata*>(buffer); n > 0 && FAN_EVENT_OK(m, n);
         m = FAN_EVENT_NEXT(m, n)) {
      if (!held) {
        held = true;
        QProcess ls;
        ls.start(QStringLiteral("/bin/ls"), {"-l", "/proc/self/fd/"});
        ls.waitForFinished(20000);
        listing = ls.readAllStandardOutput();
      }
      const fanotify_response answer{m->fd, FAN_ALLOW};
      EXPECT_EQ(write(fan, &answer, sizeof answer), ssize_t(sizeof answer));
      close(m->fd);
    }
  }
  close(fan);  // lets a walk still held go on
  walk.join();
  EXPECT_TRUE(held) << "the walk never opened the folder inside";
  EXPECT_TRUE(listing.contains("->")) << listing.toStdString();
  EXPECT_FALSE(listing.contains("KRV_Firmware-")) << listing.toStdString();
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(QFileInfo::exists(left));
}

// A left folder nested however deep is removed whole, with no more than a
// few descriptors open at a time: the walk runs in a child whose descriptors
// may go no more than 16 above the highest the test program holds.
TEST_F(Firmware_Packages, ALeftFolderOfAnyDepthIsRemoved) {
  constexpr int Depth = 300;
  const QString left = run + "/KRV_Firmware-" + QString::number(Gone_Pid()) + "-Deep00";
  ASSERT_TRUE(QDir().mkpath(left));
  int fd = open(QFile::encodeName(left).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int level = 1; level <= Depth && fd >= 0; ++level) {
    if (level % 100 == 0 || level == Depth) {
      const int file = openat(fd, "FW.MCS", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      EXPECT_GE(file, 0);
      if (file >= 0) close(file);
    }
    if (level == Depth) break;
    EXPECT_EQ(mkdirat(fd, "d", 0700), 0);
    const int inner = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = inner;
  }
  ASSERT_GE(fd, 0);
  close(fd);

  const QStringList got = In_Child([&]() -> QStringList {
    int highest = 0;
    for (const QString& name : QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
      highest = std::max(highest, name.toInt());
    const rlimit limit{rlim_t(highest + 16), rlim_t(highest + 16)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return {"failed", "setrlimit: " + Errno_Text(errno)};
    return {"done", QString::number(Remove_Left_Firmware_Folders())};
  });
  ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
  EXPECT_EQ(got[0], "done") << got[1].toStdString();
  EXPECT_EQ(got[1], "1");
  EXPECT_FALSE(QFileInfo::exists(left));
}

// The program holds each package folder locked while it is there, and the
// clean-up leaves a locked folder alone, whatever its name's process id
// says: a folder locked by another open file, and, as a run in a process-id
// namespace of its own sees it (no process of ours there), the package folder
// this test program holds. Once the lock is gone, the folder goes.
TEST_F(Firmware_Packages, TheCleanUpLeavesAFolderInUseWhateverItsProcessIdSays) {
  const QString left = run + "/KRV_Firmware-" + QString::number(Gone_Pid()) + "-Locked";
  ASSERT_TRUE(QDir().mkpath(left));
  Write_All(left + "/FW.MCS", "image");
  const int lock = open(QFile::encodeName(left).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  EXPECT_EQ(Remove_Left_Firmware_Folders(), 0);
  EXPECT_EQ(Read_All(left + "/FW.MCS"), "image");
  close(lock);
  EXPECT_EQ(Remove_Left_Firmware_Folders(), 1);
  EXPECT_FALSE(QFileInfo::exists(left));

  QString why;
  std::unique_ptr<TPackage_Folder> held = TPackage_Folder::Make(run, why);
  ASSERT_TRUE(held) << why.toStdString();
  EXPECT_TRUE(QFileInfo(held->path()).fileName().startsWith(
      "KRV_Firmware-" + QString::number(QCoreApplication::applicationPid()) + "-"));
  Write_All(held->path() + "/FW.MCS", "image");
  const pid_t ours = getpid();
  const QStringList got = In_Own_Pid_Namespace([&]() -> QStringList {
    if (kill(ours, 0) == 0) return {"skipped", "the test program's process is seen"};
    return {"done", QString::number(Remove_Left_Firmware_Folders())};
  });
  ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
  if (got[0] == "skipped") GTEST_SKIP() << "no process-id namespace of its own: " << got[1].toStdString();
  EXPECT_EQ(got[1], "0");
  EXPECT_EQ(Read_All(held->path() + "/FW.MCS"), "image");
  const QString path = held->path();
  held.reset();
  EXPECT_FALSE(QFileInfo::exists(path));
}

// Run as a child process by the test below: opens a package with the archive
// tool the environment names.
TEST(Firmware_Child, DISABLED_OpensThePackage) {
  const QString tool = qEnvironmentVariable("KRV_TEST_ARCHIVE_TOOL");
  ASSERT_EQ(Locate_Archive_Tool(tool), tool);
  TFirmware_Package package;
  QString why;
  Open_Firmware_Package(qEnvironmentVariable("KRV_TEST_FIRMWARE_PACKAGE"), {Password_1, Password_2}, package, why);
  FAIL() << "the opening ended: " << why.toStdString();
}

// The archive tool ends with the program. A stand-in for 7zz lists with the
// real one; asked to unpack, it writes down its process id and runs on
// without end. The program opening the package is killed (-9) meanwhile: the
// tool must end too.
TEST_F(Firmware_Packages, TheArchiveToolEndsWhenTheProgramIsKilled) {
  const QString pkg = Make("ok", Password_1, {{"FW.MCS", "image"}});
  const QString pid_file = work.path() + "/tool.pid";
  const QString tool = work.path() + "/bin/7zz";
  QDir().mkpath(work.path() + "/bin");
  Write_All(tool, QStringLiteral("#!/bin/sh\n"
                                 "if [ \"$1\" = l ]; then exec /usr/bin/7zz \"$@\"; fi\n"
                                 "echo $$ > '%1.new' && mv '%1.new' '%1'\n"
                                 "while :; do sleep 1; done\n")
                      .arg(pid_file)
                      .toUtf8());
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  qint64 tool_pid = 0;
  // Whether that process still runs the stand-in (an ended one that is not
  // yet reaped has no command line; a new one of the same id has another).
  const auto tool_runs = [&] {
    return tool_pid > 0 && Read_All("/proc/" + QString::number(tool_pid) + "/cmdline").contains(tool.toUtf8());
  };
  // Whatever happens, the test leaves no tool running.
  const auto no_stray_tool = qScopeGuard([&] {
    if (tool_runs()) kill(pid_t(tool_pid), SIGKILL);
  });

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KRV_TEST_ARCHIVE_TOOL", tool);
  env.insert("KRV_TEST_FIRMWARE_PACKAGE", pkg);
  program.setProcessEnvironment(env);
  program.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=Firmware_Child.DISABLED_OpensThePackage", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(program.waitForStarted());
  QDeadlineTimer started(60000);
  while (!QFileInfo::exists(pid_file) && program.state() == QProcess::Running && !started.hasExpired())
    program.waitForFinished(20);
  ASSERT_TRUE(QFileInfo::exists(pid_file)) << program.readAll().toStdString();
  tool_pid = Read_All(pid_file).trimmed().toLongLong();
  ASSERT_TRUE(tool_runs()) << tool_pid;

  kill(pid_t(program.processId()), SIGKILL);
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
  QDeadlineTimer ended(30000);
  while (tool_runs() && !ended.hasExpired()) QThread::msleep(20);
  EXPECT_FALSE(tool_runs()) << "the archive tool (process " << tool_pid << ") runs on after the program was killed";
}

TEST(Firmware_Listing, ParseAndCheck) {
  std::vector<T7z_Member> m;
  QString why;
  const QByteArray listing =
      "\nEnter password (will not be echoed):\n"
      "Path = a/IMAGE.MCS\nSize = 10\nAttributes = A -rw-r--r--\nEncrypted = +\n\n"
      "Path = a\nSize = 0\nAttributes = D drwxr-xr-x\nEncrypted = -\n\n"
      "Path = b.CPT\r\nSize = 3\r\nAttributes = A\r\nEncrypted = +\r\n";
  ASSERT_TRUE(Parse_7z_Listing(listing, m, why)) << why.toStdString();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].Path, "a/IMAGE.MCS");
  EXPECT_EQ(m[0].Size, 10);
  EXPECT_FALSE(m[0].Folder);
  EXPECT_TRUE(m[1].Folder);
  EXPECT_EQ(m[2].Attributes, "A");
  EXPECT_TRUE(m[0].Encrypted && !m[1].Encrypted && m[2].Encrypted);
  EXPECT_TRUE(Check_7z_Members(m, why)) << why.toStdString();

  EXPECT_FALSE(Parse_7z_Listing("Path = a\nAttributes = A\n", m, why));  // no size
  EXPECT_FALSE(Parse_7z_Listing("Path = a\nSize = 1\n", m, why));        // no attributes
  EXPECT_FALSE(Parse_7z_Listing("Path = a\nSize = x\nAttributes = A\n", m, why));
  // A NUL would cut a name short: such a listing is refused whole.
  EXPECT_FALSE(Parse_7z_Listing(QByteArray("Path = A.MCS\0/../../x\nSize = 1\nAttributes = A\n", 46), m, why));

  struct Case {
    const char* name;
    T7z_Member member;
    bool ok;
  } cases[] = {
      {"file", {"x/y.MCS", 5, false, "A -rw-r--r--", "", true}, true},
      {"absolute", {"/etc/x", 5, false, "A -rw-r--r--", "", true}, false},
      {"dot dot", {"x/../../y", 5, false, "A -rw-r--r--", "", true}, false},
      {"dots inside a name", {"x/..y/z..", 5, false, "A -rw-r--r--", "", true}, true},
      {"backslash", {"x\\y", 5, false, "A", "", true}, false},
      {"line feed", {"x\nPath = y", 5, false, "A", "", true}, false},
      {"symbolic link", {"l", 5, false, "A lrwxrwxrwx", "", true}, false},
      {"hard link", {"h", 0, false, "A -rw-r--r--", "other", true}, false},
      {"device", {"d", 0, false, "A crw-r--r--", "", true}, false},
      {"folder mode without the folder mark", {"d", 0, false, "A drwxr-xr-x", "", true}, false},
      {"empty name", {"", 0, false, "A", "", true}, false},
      {"a file not encrypted", {"x/y.MCS", 5, false, "A -rw-r--r--", "", false}, false},
      {"an empty file not encrypted", {"x/y.MCS", 0, false, "A -rw-r--r--", "", false}, false},
      {"a folder (never encrypted)", {"x", 0, true, "D drwxr-xr-x", "", false}, true},
      {"oversize", {"big", Firmware_Package_Max_Bytes + 1, false, "A", "", true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Check_7z_Members({c.member}, why), c.ok) << why.toStdString();
  }
  // Oversize together.
  std::vector<T7z_Member> two(2, T7z_Member{"a", Firmware_Package_Max_Bytes / 2 + 1, false, "A", "", true});
  two[1].Path = "b";
  EXPECT_FALSE(Check_7z_Members(two, why));
}

// ---- Job 11 against a fake library -------------------------------------------------------

class Firmware_Job : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    fake.Install();
    Fill_Fixture_Table(t.params);
    t.link.Comm_Online = true;
    t.link.Device_IP = 0x0100007F;
  }
  void TearDown() override { Unload_Comm_DLL(); }
  QString Image(const QStringList& lines) {
    const QString path = work.path() + "/image.mcs";
    Write_All(path, (lines.join("\r\n") + "\r\n").toLatin1());
    return path;
  }
  std::vector<Fake_Comm_Api::Call> Blocks() {
    std::vector<Fake_Comm_Api::Call> v;
    for (const auto& c : fake.Calls())
      if (c.name == "Send_Mem_Array") v.push_back(c);
    return v;
  }

  QTemporaryDir work;
  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
};

TEST_F(Firmware_Job, BlocksGoAsWordsWithTheirNulAndPadding) {
  fake.Set_Register(19, 31, int32_t(Done));
  // 11 + 2n characters: n = 0 .. 3 give every remainder of the last word.
  const QStringList lines{Record(1, 0), Record(2, 1), Record(3, 3), Record(4, 6), End_Record};
  ASSERT_TRUE(Run_Job(Firmware_Upload_Job(Image(lines)))) << sink.Log().toStdString();
  const auto blocks = Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].command, Cmd_Word_Write);
  EXPECT_EQ(blocks[0].address, 3u * 256 + 4);
  const QByteArray text = (lines[0] + lines[1] + lines[2] + lines[3]).toLatin1();  // 13+15+17+19 = 64
  ASSERT_EQ(blocks[0].count, uint32_t((text.size() + 1 + 3) / 4));
  QByteArray sent(reinterpret_cast<const char*>(blocks[0].words.data()), int(blocks[0].words.size() * 4));
  EXPECT_EQ(sent.left(text.size()), text);
  EXPECT_EQ(sent.mid(text.size()), QByteArray(sent.size() - text.size(), '\0'));
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(Firmware_Job, ErrorsAndTheirReports) {
  struct Case {
    const char* name;
    QStringList lines;  // empty: no image file at all
    int32_t status;
    int32_t library_result;
    size_t blocks;
    const char* box;
    bool latch;
    const char* why;  // the reason logged in red before the job's error; empty: none
  } cases[] = {
      {"no image", {}, int32_t(Done), 0, 0,
       "Uploading error:\n\n   - File can not be opened or does not exist.", false, "The file does not exist."},
      {"a line too long for a block", {Record(4, 0), QString(1020, 'A')}, int32_t(Done), 0, 0,
       "Uploading error:\n\n   - File can not be opened or does not exist.", false,
       "line 2 is not an Intel HEX record: no start code ':'"},
      {"a wrong checksum", {Record(4, 0), Record(4, 4, 0, false)}, int32_t(Done), 0, 0,
       "Uploading error:\n\n   - File can not be opened or does not exist.", false,
       "line 2 is not an Intel HEX record: the checksum does not match"},
      {"no data record", {End_Record}, int32_t(Done), 0, 0,
       "Uploading error:\n\n   - File can not be opened or does not exist.", false, "the image holds no data record"},
      {"the drive refuses the image", {Record(4, 0)}, 0, 0, 1,
       "Uploading error:\n\n   - Can not rewrite the firmware into the internal FLASH memory.", false, ""},
      {"a block is not taken", {Record(4, 0)}, int32_t(Done), KRV_Timeout, 1,
       "Communication error: (0x04)\n\n   - Timeout of receiving answer.", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.Clear_Calls();
    sink.boxes.clear();
    sink.texts.clear();
    t.link.Comm_Error_Latch = false;
    fake.Set_Register(19, 31, c.status);
    if (c.library_result) fake.Push_Result(c.library_result);
    const QString image = c.lines.isEmpty() ? work.path() + "/none.mcs" : Image(c.lines);
    EXPECT_FALSE(Run_Job(Firmware_Upload_Job(image)));
    EXPECT_EQ(Blocks().size(), c.blocks);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.box));
    EXPECT_EQ(t.link.Comm_Error_Latch.load(), c.latch);
    if (!c.latch) {
      // The log line: the dash, then the text in red bold without a line feed.
      ASSERT_GE(sink.texts.size(), 2u);
      EXPECT_EQ(sink.texts[sink.texts.size() - 2].text, "   - ");
      EXPECT_EQ(sink.texts.back().colour, Log_Colour::Red);
      EXPECT_EQ(sink.texts.back().style, TFont_Style::Bold);
      EXPECT_FALSE(sink.texts.back().text.endsWith('\n'));
    }
    // The reason, in red on a line of its own, comes first.
    std::vector<Recorded_Text> reasons;
    for (const auto& text : sink.texts)
      if (text.colour == Log_Colour::Red && text.style == TFont_Style::Plain) reasons.push_back(text);
    if (*c.why) {
      ASSERT_EQ(reasons.size(), 1u);
      EXPECT_EQ(reasons[0].text, "   - " + QString::fromUtf8(c.why) + "\n");
      EXPECT_EQ(sink.texts.size(), 3u);
      EXPECT_EQ(sink.texts[0].text, reasons[0].text);
    } else {
      EXPECT_TRUE(reasons.empty());
    }
  }
}

// ---- End to end --------------------------------------------------------------------------

class Firmware_End_To_End : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(library.Opened()) << library.Error().toStdString();
    Fill_Fixture_Table(t.params);
    t.link.Comm_Online = true;
    t.link.Device_IP = Sim_Drive_IP(1);
    t.settings.Comm_TimeOut = 300;
    const QString ini = work.path() + "/KRV_Install.ini";
    Write_All(ini, ("[Firmware]\r\nArchive_Password_1=" + Password_1 + "\r\nArchive_Password_2=" + Password_2 +
                    "\r\n")
                       .toUtf8());
    ASSERT_TRUE(Load_Installation_Config(ini));
    saved_info = Drive_Info();
    Drive_Info().Servo_Type = QStringLiteral("KRVD-2-20-A-BLU");
    Drive_Info().HW_Version = QStringLiteral("0.0.4.7");
  }
  void TearDown() override { Drive_Info() = saved_info; }

  // A package whose image carries the KRVD mark and no list.
  QString Package(const QStringList& lines) {
    const QString src = work.path() + "/pkg";
    QDir().mkpath(src);
    Write_All(src + "/FW_3_21.MCS", (lines.join("\r\n") + "\r\n").toUtf8());
    const QString package = work.path() + "/Firmware.KRVFW";
    QFile::remove(package);
    QProcess p;
    p.setWorkingDirectory(src);
    p.start("/usr/bin/7zz", {"a", "-t7z", "-p", "-bd", package, "FW_3_21.MCS"});
    p.waitForStarted();
    p.write(Password_1.toUtf8() + "\n");
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    return package;
  }
  static QStringList Image_Lines(int records, bool last_good = true) {
    QStringList l{":020000040800F2", Text_Record("KRVD -- firmware 3.21", 0)};
    for (int k = 0; k < records; ++k) l << Record(32, 32 + 32 * k, k, last_good || k + 1 < records);
    l << ":04000005080001CD21" << End_Record;
    return l;
  }
  TFirmware_Ui Ui(bool right_alt = false) {
    TFirmware_Ui ui;
    ui.Run_Job = [this](const T_Job& job) {
      ++jobs;
      return Run_Job(job);
    };
    ui.Right_Alt_Down = [right_alt] { return right_alt; };
    return ui;
  }

  QTemporaryDir work;
  TReal_Comm_Library library;
  Test_Link t;
  Recording_Sink sink;
  DriveInfo saved_info;
  int jobs = 0;
  krv_sim::DriveSim drive{1};
  krv_sim::Sim_Firmware fw{drive, krv_sim::Sim_Firmware::Options{0, false}};
  // The control word of axis 1, which a restart writes.
  const bool control_word = [this] {
    drive.set_register(17, 0, krv_sim::Register::raw(0));
    return true;
  }();
};

TEST_F(Firmware_End_To_End, TheDriveTakesTheImageThroughTimeOutsAndTheRestartIsOffered) {
  const QStringList lines = Image_Lines(100);  // about 7 KB: eight blocks
  drive.add_fault(krv_sim::status_read_timeouts(4));  // the first status read times out
  sink.answers = {TMsg_Result::No};
  Update_Firmware_From_Package(Package(lines), Ui());
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(fw.state().stage, krv_sim::Sim_Firmware::Stage::Done) << fw.state().refusal;
  QStringList data;
  for (const QString& l : lines)
    if (l.mid(1, 2) != "00") data << l;
  std::vector<std::string> expected;
  for (const QString& l : data) expected.push_back(l.toStdString());
  EXPECT_EQ(fw.records(), expected);
  EXPECT_GE(fw.state().blocks.size(), 8u);
  ASSERT_EQ(sink.boxes.size(), 1u) << sink.boxes[0].message.toStdString();
  EXPECT_EQ(sink.boxes[0].message,
            QStringLiteral("Change of firmware will apply after restart of device.\n\nDo you want to restart it?"));
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Confirmation);
  EXPECT_EQ(sink.boxes[0].default_button, TMsg_Result::No);
  const QString log = sink.Log();
  EXPECT_TRUE(log.contains("Uploading firmware from the file >>>>> \n")) << log.toStdString();
  EXPECT_TRUE(log.contains(">>>>> Reading completed <<<<<\n")) << log.toStdString();
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);
  EXPECT_TRUE(t.link.Comm_Online);  // not restarted
}

TEST_F(Firmware_End_To_End, YesRestartsTheDriveWhichClearsTheBits) {
  sink.answers = {TMsg_Result::Yes};
  Update_Firmware_From_Package(Package(Image_Lines(3)), Ui());
  EXPECT_EQ(drive.value(17, 0), std::optional<uint32_t>(uint32_t(krv_drive::Control_Restart)));
  EXPECT_EQ(drive.value(19, 31).value_or(0) & krv_drive::Status_Firmware_Bits, 0u);
  EXPECT_EQ(t.host.disconnects, 1);
}

TEST_F(Firmware_End_To_End, ARefusedImageIsReported) {
  fw.set_options({0, false, 0, true});  // the drive's flash write fails
  Update_Firmware_From_Package(Package(Image_Lines(3)), Ui());
  EXPECT_EQ(fw.state().stage, krv_sim::Sim_Firmware::Stage::Refused);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message,
            QStringLiteral("Uploading error:\n\n   - Can not rewrite the firmware into the internal FLASH memory."));
  EXPECT_FALSE(sink.Log().contains("Reading completed"));
}

TEST_F(Firmware_End_To_End, AnIncompatibleDriveGetsNothingUnlessRightAltOverrides) {
  Drive_Info().HW_Version = QStringLiteral("0.0.5.0");
  const QString pkg = Package(Image_Lines(2));
  Update_Firmware_From_Package(pkg, Ui(false));
  EXPECT_EQ(jobs, 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("The selected firmware is not intended for the connected device."));
  EXPECT_EQ(fw.state().stage, krv_sim::Sim_Firmware::Stage::Idle);

  // Right Alt held: the question; No ends it.
  sink.boxes.clear();
  sink.answers = {TMsg_Result::OK, TMsg_Result::No};
  Update_Firmware_From_Package(pkg, Ui(true));
  EXPECT_EQ(jobs, 0);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[1].message, QStringLiteral("Are you sure, that you want to upload firmware to the device?"));
  EXPECT_EQ(sink.boxes[1].kind, TMsg_Kind::Error);
  EXPECT_EQ(sink.boxes[1].default_button, TMsg_Result::No);

  // Yes uploads, and the override is logged with the package and the drive.
  sink.answers = {TMsg_Result::OK, TMsg_Result::Yes, TMsg_Result::No};
  Update_Firmware_From_Package(pkg, Ui(true));
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(fw.state().stage, krv_sim::Sim_Firmware::Stage::Done);
  const QString log = sink.Log();
  EXPECT_TRUE(log.contains("overridden")) << log.toStdString();
  EXPECT_TRUE(log.contains("Firmware.KRVFW"));
  EXPECT_TRUE(log.contains("KRVD-2-20-A-BLU"));
}

TEST_F(Firmware_End_To_End, ALineThatIsNoHexRecordSendsNothing) {
  for (const Bad_Line& c : Bad_Hex_Lines()) {
    SCOPED_TRACE(c.name);
    sink.boxes.clear();
    jobs = 0;
    QStringList lines = Image_Lines(40);  // three blocks' worth
    lines.insert(30, c.line);
    Update_Firmware_From_Package(Package(lines), Ui());
    EXPECT_EQ(jobs, 1);
    EXPECT_TRUE(fw.state().blocks.empty());
    EXPECT_EQ(fw.state().stage, krv_sim::Sim_Firmware::Stage::Idle);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Uploading error:\n\n   - File can not be opened or does not exist."));
  }
}

// Counts the steps after the wait's progress maximum (175) is set: one at
// once, one per poll, one when done.
struct Wait_Steps : TProgress_Display {
  int maximum = 0;
  int steps = 0;
  void Set_Progress_Maximum(int m) override {
    maximum = m;
    steps = 0;
  }
  void Step_Progress() override { ++steps; }
};

TEST_F(Firmware_End_To_End, AFailedPollCostsOnePollHoweverLongItTakes) {
  // The drive answers nothing for 6 s while it writes its flash; the job
  // tolerates time-outs for 20 polls (4 s counted). Each failed poll lasts its 200 ms sleep
  // and its read's time-outs, so by wall-clock time the budget would run out
  // while the drive is still silent.
  fw.set_options({0, false, 6000, false});
  const QString image = work.path() + "/image.mcs";
  Write_All(image, (Image_Lines(20).join("\r\n") + "\r\n").toLatin1());
  const size_t unanswered_before = drive.received_count() - drive.sent_count();
  Wait_Steps display;
  TFirmware_Wait_Budget budget;
  budget.Time_Out_ms = 20 * Poll_Interval;
  ASSERT_TRUE(Run_Job(Firmware_Upload_Job(image, budget), &display)) << sink.Log().toStdString();
  EXPECT_EQ(fw.state().stage, krv_sim::Sim_Firmware::Stage::Done) << fw.state().refusal;
  ASSERT_EQ(display.maximum, 175);
  const int polls = display.steps - 2;
  const size_t unanswered = drive.received_count() - drive.sent_count() - unanswered_before;
  // Several polls failed, fewer than the budget's 20, and the first good one ended the wait.
  EXPECT_GE(polls, 3);
  EXPECT_LT(polls, 20);
  EXPECT_GE(unanswered, size_t(polls - 1));
}

}  // namespace
