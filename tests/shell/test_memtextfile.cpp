// TMemTextFile: encoding detection, line breaks, golden bytes of the saved
// file and the line reader and writer; the safe save of every file
// (TText_File_Writer): what it writes, who may use the file after it, and
// what a failed or killed save leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>

#include "Child_Process.h"
#include "Hostile_Files.h"
#include "Test_Files.h"
#include "INI_Parametry.h"
#include "Ini_Document.h"
#include "MemTextFile.h"

namespace {

QByteArray Bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int c : b) out += char(c);
  return out;
}


struct Decode_Case {
  const char* name;
  QByteArray bytes;
  TText_Encoding encoding;
  QStringList lines;
};

QString U(const char16_t* s) { return QString::fromUtf16(s); }
// A text with NUL characters in it.
template <size_t N>
QString Z(const char16_t (&s)[N]) { return QString::fromUtf16(s, int(N) - 1); }
template <size_t N>
QByteArray B(const char (&s)[N]) { return QByteArray(s, int(N) - 1); }

std::vector<Decode_Case> Decode_Cases() {
  return {
      {"utf16le_two_lines", Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0}), TText_Encoding::UTF16_LE,
       {"a", "b"}},
      {"utf16le_mixed_breaks_and_final_break",
       Bytes({0xFF, 0xFE, 'a', 0, '\n', 0, 'b', 0, '\r', 0, 'c', 0, '\r', 0, '\n', 0, 0xAC, 0x20, '\r', 0, '\n', 0}),
       TText_Encoding::UTF16_LE,
       {"a", "b", "c", U(u"\u20AC")}},
      {"utf16le_surrogate_pair", Bytes({0xFF, 0xFE, 0x34, 0xD8, 0x1E, 0xDD}), TText_Encoding::UTF16_LE,
       {U(u"\U0001D11E")}},
      {"utf16le_dangling_odd_byte", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), TText_Encoding::UTF16_LE, {U(u"a\uFFFD")}},
      {"utf16be_mixed_breaks", Bytes({0xFE, 0xFF, 0, 'a', 0, '\r', 0, 'b', 0, '\n', 0x01, 0x7E, 0, '\r', 0, '\n'}),
       TText_Encoding::UTF16_BE,
       {"a", "b", U(u"\u017E")}},
      {"utf8_bom_blank_line_kept", QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n\r\nx"), TText_Encoding::UTF8_BOM,
       {U(u"\u00E9"), "", "x"}},
      // Only the first mark is the mark: a second one is a character of the first line.
      {"utf8_bom_then_second_mark", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFx"), TText_Encoding::UTF8_BOM,
       {QString(2, QChar(0xFEFF)) + "x"}},
      {"utf8_no_bom", QByteArray("\xC5\xBE\nend\r"), TText_Encoding::UTF8, {U(u"\u017E"), "end"}},
      {"ascii_is_utf8", QByteArray("[S]\r\nk=v"), TText_Encoding::UTF8, {"[S]", "k=v"}},
      {"cp1252_letters_and_high_block", QByteArray("caf\xE9\r\n\x80 \x81 \x9F"), TText_Encoding::Windows_1252,
       {U(u"caf\u00E9"), U(u"\u20AC \u0081 \u0178")}},
      {"overlong_utf8_is_cp1252", QByteArray("\xC0\xAF"), TText_Encoding::Windows_1252, {U(u"\u00C0\u00AF")}},
      {"utf8_surrogate_is_cp1252", QByteArray("\xED\xA0\x80"), TText_Encoding::Windows_1252,
       {U(u"\u00ED\u00A0\u20AC")}},
      {"truncated_utf8_is_cp1252", QByteArray("a\xE2\x82"), TText_Encoding::Windows_1252, {U(u"a\u00E2\u201A")}},
      {"above_10ffff_is_cp1252", QByteArray("\xF4\x90\x80\x80"), TText_Encoding::Windows_1252,
       {U(u"\u00F4\u0090\u20AC\u20AC")}},
      {"empty_file", QByteArray(), TText_Encoding::UTF8, {}},
      {"bom_only", Bytes({0xFF, 0xFE}), TText_Encoding::UTF16_LE, {}},
      {"single_break_is_one_empty_line", QByteArray("\r\n"), TText_Encoding::UTF8, {""}},
      {"lf_cr_is_two_breaks", QByteArray("a\n\rb"), TText_Encoding::UTF8, {"a", "", "b"}},
      // A NUL byte is an ordinary character: the text goes on after it.
      {"nul_in_utf8_no_bom", B("k=\0v\r\n\0\r\nlast=\xC5\xBE"), TText_Encoding::UTF8,
       {Z(u"k=\0v"), Z(u"\0"), U(u"last=\u017E")}},
      {"nul_in_utf8_bom", B("\xEF\xBB\xBF\0a\nb"), TText_Encoding::UTF8_BOM, {Z(u"\0a"), "b"}},
      {"nul_in_cp1252", B("\xE9\0\r\nx"), TText_Encoding::Windows_1252, {Z(u"\u00E9\0"), "x"}},
      {"nul_in_utf16le", Bytes({0xFF, 0xFE, 'a', 0, 0, 0, '\n', 0, 'b', 0}), TText_Encoding::UTF16_LE,
       {Z(u"a\0"), "b"}},
  };
}

class MemTextFile_Files : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

TEST_F(MemTextFile_Files, LoadDetectsEncodingAndSplitsLines) {
  for (const Decode_Case& c : Decode_Cases()) {
    SCOPED_TRACE(c.name);
    const QString p = Path(QString::fromLatin1(c.name));
    Write_All(p, c.bytes);
    TMemTextFile f;
    f.Writeln("old");
    f.SetReadLine(0);
    ASSERT_EQ(f.LoadFromFile(p), 0);
    EXPECT_EQ(f.Lines(), c.lines);
    EXPECT_EQ(f.Loaded_Encoding(), c.encoding);
    EXPECT_EQ(f.GetReadLine(), 0);
    // The whole text as one string: decoded the same way.
    QString text, why;
    TText_Encoding found = TText_Encoding::None;
    ASSERT_EQ(TMemTextFile::Read_Text(p, TMemTextFile::Default_Max_Bytes, text, why, &found), 0) << why.toStdString();
    EXPECT_EQ(TMemTextFile::Split_Lines(text), c.lines);
    EXPECT_EQ(found, c.encoding);
  }
}

TEST(MemTextFile_Encode, GoldenBytes) {
  struct Case {
    const char* name;
    QStringList lines;
    TEncodingFlag enc;
    QByteArray bytes;
  } cases[] = {
      {"utf8_x", {"x"}, cfUTF8, Bytes({0xEF, 0xBB, 0xBF, 0x78, 0x0D, 0x0A})},
      {"utf16_x", {"x"}, cfUNICODE, Bytes({0xFF, 0xFE, 0x78, 0, 0x0D, 0, 0x0A, 0})},
      {"utf16_euro_and_empty_line", {U(u"\u20AC"), ""}, cfUNICODE,
       Bytes({0xFF, 0xFE, 0xAC, 0x20, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0})},
      {"utf8_two_byte_char", {U(u"\u00E9")}, cfUTF8, Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0x0D, 0x0A})},
      {"utf16_no_lines_is_mark_only", {}, cfUNICODE, Bytes({0xFF, 0xFE})},
      {"utf8_no_lines_is_mark_only", {}, cfUTF8, Bytes({0xEF, 0xBB, 0xBF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TMemTextFile::Encode_Lines(c.lines, c.enc).toHex(' '), c.bytes.toHex(' '));
  }
}

TEST_F(MemTextFile_Files, SaveWritesGoldenBytesAndReadsBack) {
  const QStringList lines = {"[Sec]", U(u"Name=\u017Elu\u0165ou\u010Dk\u00FD \U0001D11E"), "", "  padded  ",
                             Z(u"nul\0inside")};
  for (TEncodingFlag enc : {cfUNICODE, cfUTF8}) {
    SCOPED_TRACE(int(enc));
    TMemTextFile w;
    for (const QString& l : lines) w.Writeln(l);
    const QString p = Path("out.txt");
    ASSERT_TRUE(w.SaveToFile(p, enc)) << w.LastError().toStdString();
    EXPECT_TRUE(w.LastError().isEmpty());
    EXPECT_EQ(Read_All(p), TMemTextFile::Encode_Lines(lines, enc));
    TMemTextFile r;
    ASSERT_EQ(r.LoadFromFile(p), 0);
    EXPECT_EQ(r.Lines(), lines);
    EXPECT_EQ(r.Loaded_Encoding(), enc == cfUTF8 ? TText_Encoding::UTF8_BOM : TText_Encoding::UTF16_LE);
  }
}

TEST_F(MemTextFile_Files, LoadFailuresLeaveLinesUnchanged) {
  TMemTextFile f;
  f.Writeln("keep");
  EXPECT_EQ(f.LoadFromFile(Path("missing.txt")), 255);
  EXPECT_EQ(f.LoadFromFile(QString()), 255);
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  EXPECT_EQ(f.LoadFromFile(Path("sub")), 254);
  EXPECT_FALSE(f.LastError().isEmpty());
  EXPECT_EQ(f.Lines(), QStringList{"keep"});
  QString text = "keep", why;
  // The zero device is a node of the test's own, never the machine's.
  QStringList names{Path("missing.txt"), QString(), Path("sub")};
  if (Can_Make_Device_Nodes()) {
    ASSERT_TRUE(Make_Zero_Device(Path("zero")));
    names << Path("zero");
  }
  for (const QString& p : names) {
    EXPECT_NE(TMemTextFile::Read_Text(p, TMemTextFile::Default_Max_Bytes, text, why), 0) << p.toStdString();
    EXPECT_FALSE(why.isEmpty());
  }
  EXPECT_EQ(text, "keep");
  if (!Can_Make_Device_Nodes()) GTEST_SKIP() << "zero device: " << No_Device_Nodes_Text();
}

// Only a regular file within the cap is read; everything else is refused
// before a byte is read, without waiting, and the lines stay.
TEST_F(MemTextFile_Files, LoadRefusesWhatIsNoRegularFileWithinTheCap) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  ASSERT_TRUE(Make_Fifo(Path("fifo")));
  const bool devices = Can_Make_Device_Nodes();
  if (devices) {
    ASSERT_TRUE(Make_Link_To_Zero_Device(Path("zero")));
  }
  ASSERT_TRUE(Make_Sparse_File(Path("huge.ini"), Huge_File_Size, "[Communication]\r\nNet_Adapter=eth7\r\n"));
  Write_All(Path("sixteen"), QByteArray(16, 'x'));
  struct Case {
    const char* name;
    qint64 cap;
    int result;
    const char* reason;  // what LastError() starts with
  } cases[] = {
      {"folder", 1024, 254, "The name is a folder."},
      {"fifo", 1024, 254, "The name is not a regular file"},
      {"zero", 1024, 254, "The name is not a regular file"},
      {"huge.ini", TMemTextFile::Default_Max_Bytes, 254, "The file is larger than 64 MiB, the most a file of this kind holds."},
      // The cap itself never goes above 1 GiB, whatever the caller asks.
      {"huge.ini", qint64(4) << 30, 254, "The file is larger than 1024 MiB"},
      {"sixteen", 15, 254, "The file is larger than 15 bytes"},
      {"sixteen", 16, 0, ""},
  };
  for (const Case& c : cases) {
    if (!devices && std::string(c.name) == "zero") continue;
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.cap));
    THang_Guard guard("loading a FIFO or a device");
    TMemTextFile f;
    f.Writeln("keep");
    EXPECT_EQ(f.LoadFromFile(Path(c.name), c.cap), c.result);
    if (*c.reason)
      EXPECT_TRUE(f.LastError().startsWith(QString::fromLatin1(c.reason))) << f.LastError().toStdString();
    else
      EXPECT_TRUE(f.LastError().isEmpty()) << f.LastError().toStdString();
    EXPECT_EQ(f.Lines(), c.result == 0 ? QStringList{QString(16, 'x')} : QStringList{"keep"});
    // The binary reader gives the same answers.
    QByteArray bytes("kept");
    QString why;
    EXPECT_EQ(Read_Whole_File(Path(c.name), c.cap, bytes, why), c.result);
    EXPECT_EQ(why, f.LastError());
    EXPECT_EQ(bytes, c.result == 0 ? QByteArray(16, 'x') : QByteArray("kept"));
    // So does the reader of a whole text.
    QString text("kept"), text_why;
    EXPECT_EQ(TMemTextFile::Read_Text(Path(c.name), c.cap, text, text_why), c.result);
    EXPECT_EQ(text_why, f.LastError());
    EXPECT_EQ(text, c.result == 0 ? QString(16, 'x') : QString("kept"));
  }
  if (!devices) GTEST_SKIP() << "link to a zero device: " << No_Device_Nodes_Text();
}

// Running out of memory while a file is read is that file's error: the
// load fails, the program goes on.
TEST_F(MemTextFile_Files, OutOfMemoryIsAFailedLoad) {
  if (Address_Space_Sanitized) GTEST_SKIP() << "a sanitizer takes the address space";
  // A fresh child: free memory that earlier tests left in the heap would
  // satisfy what the limit is to refuse.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const QString p = Path("big.txt");
  ASSERT_TRUE(Make_Sparse_File(p, qint64(32) << 20));
  EXPECT_EXIT(
      {
        if (!Limit_Memory_Growth(qint64(48) << 20)) std::_Exit(2);
        TMemTextFile f;
        f.Writeln("keep");
        const int r = f.LoadFromFile(p, qint64(64) << 20);
        std::_Exit(r == 254 && f.LastError() == Out_Of_Memory_Text() && f.Lines() == QStringList{"keep"} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        if (!Limit_Memory_Growth(qint64(48) << 20)) std::_Exit(2);
        TIni_Document ini(QStringList{"[A]", "k=1"});
        QString why;
        const int r = ini.Load_From_File(p, qint64(64) << 20, &why);
        std::_Exit(r == 254 && why == Out_Of_Memory_Text() && ini.Read_String("A", "k", "") == "1" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MemTextFile_Caps, SizeText) {
  EXPECT_EQ(File_Size_Text(qint64(4) << 20), "4 MiB");
  EXPECT_EQ(File_Size_Text(qint64(1) << 30), "1024 MiB");
  EXPECT_EQ(File_Size_Text(1073741772), "1 073 741 772 bytes");
  EXPECT_EQ(File_Size_Text(15), "15 bytes");
}

TEST_F(MemTextFile_Files, SaveIntoMissingFolderFailsAndWritesNothing) {
  TMemTextFile f;
  f.Writeln("x");
  EXPECT_FALSE(f.SaveToFile(Path("no_such_folder/file.txt"), cfUTF8));
  EXPECT_FALSE(f.LastError().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Path("no_such_folder")));
}

TEST_F(MemTextFile_Files, SaveOverAFolderFailsAndKeepsIt) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("target"));
  Write_All(Path("target/inner.txt"), "inner");
  TMemTextFile f;
  f.Writeln("x");
  EXPECT_FALSE(f.SaveToFile(Path("target"), cfUNICODE));
  EXPECT_TRUE(QFileInfo(Path("target")).isDir());
  EXPECT_EQ(Read_All(Path("target/inner.txt")), QByteArray("inner"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"target"});
}

namespace {

// Mounts a small file system of its own on the folder, seen only by this
// process (a child: the mount goes with it). Empty, or why it could not.
QString Mount_Small_Folder(const QString& folder, const char* size) {
  const QString why = Enter_Private_Mount_Namespace();
  if (!why.isEmpty()) return why;
  const QByteArray options = QByteArray("size=") + size + ",mode=0700";
  if (::mount("krv_test_full", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              options.constData()) != 0)
    return "mount: " + Errno_Text(errno);
  return QString();
}

}  // namespace

// A write that fails half-way, in the first block or in a later one, on a
// full disk (a small file system of the test's own, in a private mount
// namespace) or at the process's file-size limit: the save fails with the
// file's name and the system's reason, the old file stays whole and no
// temporary file is left behind.
TEST_F(MemTextFile_Files, FailedWriteNamesTheReasonAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    int lines;
    const char* disk_size;  // a full disk of this size; null: the file-size limit
    rlim_t limit;
    int reason;
  } cases[] = {
      {"file-size limit, first block", 2000, nullptr, 1024, EFBIG},
      {"file-size limit, later block", 60000, nullptr, 3 << 20, EFBIG},
      {"full disk, first block", 2000, "64k", 0, ENOSPC},
      {"full disk, later block", 60000, "3m", 0, ENOSPC},
  };
  QStringList skipped;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.disk_size && ::geteuid() != 0) {
      skipped << QString::fromLatin1(c.name) + ": only root may mount the small file system";
      continue;
    }
    const QString folder = Path(QString::number(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString p = folder + "/settings.ini";
    THang_Guard guard("a save in a child process");
    const QStringList got = In_Child([&]() -> QStringList {
      if (c.disk_size) {
        const QString why = Mount_Small_Folder(folder, c.disk_size);
        if (!why.isEmpty()) return {"skipped", why};
      }
      Write_All(p, "old content");
      TMemTextFile f;
      for (int i = 0; i < c.lines; ++i) f.Writeln(QString(40, QLatin1Char('z')));
      std::optional<TFile_Size_Limit> limit;
      if (c.limit) {
        limit.emplace(c.limit);
        if (!limit->Set()) return {"failed", "the file-size limit could not be set"};
      }
      const bool ok = f.SaveToFile(p, cfUNICODE);
      limit.reset();
      return {"done", ok ? "saved" : "refused", f.LastError(), QString::fromLatin1(Read_All(p)),
              QDir(folder).entryList(QDir::Files | QDir::Hidden).join('|')};
    });
    ASSERT_GE(got.size(), 2) << got.join('\n').toStdString();
    if (got[0] == "skipped") {
      skipped << QString::fromLatin1(c.name) + ": " + got[1];
      continue;
    }
    ASSERT_EQ(got.size(), 5) << got.join('\n').toStdString();
    EXPECT_EQ(got[1].toStdString(), "refused");
    EXPECT_EQ(got[2].toStdString(), (p + " could not be written: " + Errno_Text(c.reason)).toStdString());
    EXPECT_EQ(got[3].toStdString(), "old content");
    EXPECT_EQ(got[4].toStdString(), "settings.ini");
  }
  if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join("; ").toStdString();
}

// A text written in many blocks is the same bytes as the text encoded whole:
// many short lines, and a line longer than two blocks between short ones.
TEST_F(MemTextFile_Files, ALargeSaveIsTheWholeTextEncoded) {
  QStringList short_lines;
  for (int i = 0; i < 100000; ++i) short_lines << U(u"ž𝄞 line ") + QString::number(i);
  const QStringList long_line = {U(u"before"), QString(3 << 20, QChar(0x17E)), U(u"after")};
  for (const QStringList& lines : {short_lines, long_line}) {
    SCOPED_TRACE(lines.size() == long_line.size() ? "a long line" : "short lines");
    for (TEncodingFlag enc : {cfUNICODE, cfUTF8}) {
      SCOPED_TRACE(int(enc));
      TMemTextFile w;
      for (const QString& l : lines) w.Writeln(l);
      const QString p = Path("large.txt");
      ASSERT_TRUE(w.SaveToFile(p, enc)) << w.LastError().toStdString();
      const QByteArray bytes = Read_All(p);
      EXPECT_GT(bytes.size(), 1 << 20);  // more than one block
      EXPECT_TRUE(bytes == TMemTextFile::Encode_Lines(lines, enc));
      TMemTextFile r;
      ASSERT_EQ(r.LoadFromFile(p), 0);
      EXPECT_EQ(r.Lines(), lines);
    }
  }
}

namespace {

// The type of what a name is (link: the link itself) or leads to, and its
// device number; 0 when nothing is there.
mode_t Type_Of(const QString& path, bool follow, dev_t* device = nullptr) {
  struct stat st {};
  const QByteArray p = QFile::encodeName(path);
  if ((follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) return 0;
  if (device) *device = st.st_rdev;
  return st.st_mode & S_IFMT;
}

const QString Not_Regular = "The name is not a regular file (a FIFO, a device or a socket).";
const QString Link_Not_Regular =
    "The name is a link to something that is not a regular file (a FIFO, a device or a socket).";

// A link under the name to what make makes beside it.
std::function<bool(const QString&)> Link_To(std::function<bool(const QString&)> make) {
  return [make](const QString& path) {
    const QString target = path + ".target";
    return make(target) && QFile::link(target, path);
  };
}

}  // namespace

// A save replaces only a regular file or the regular file a link leads to.
// A FIFO, a device node, a folder or a link to one of them is refused with
// the reason and stays what it was; no temporary file is left beside it.
// The device nodes are the test's own.
TEST_F(MemTextFile_Files, SaveRefusesWhatIsNoRegularFileNorALinkToOne) {
  const auto make_folder = [](const QString& path) { return QDir().mkdir(path); };
  struct Case {
    const char* name;
    bool device;  // needs a device node
    std::function<bool(const QString&)> make;
    QString reason;
    mode_t type;  // what the name leads to, before and after the save
  };
  const std::vector<Case> cases = {
      {"fifo", false, Make_Fifo, Not_Regular, S_IFIFO},
      {"link to a fifo", false, Link_To(Make_Fifo), Link_Not_Regular, S_IFIFO},
      {"link to a link to a fifo", false, Link_To(Link_To(Make_Fifo)), Link_Not_Regular, S_IFIFO},
      {"device node", true, Make_Zero_Device, Not_Regular, S_IFCHR},
      {"link to a device node", true, Make_Link_To_Zero_Device, Link_Not_Regular, S_IFCHR},
      {"link to a folder", false, Link_To(make_folder), "The name is a link to a folder.", S_IFDIR},
  };
  bool skipped = false;
  int n = 0;
  for (const Case& c : cases) {
    if (c.device && !Can_Make_Device_Nodes()) {
      skipped = true;
      continue;
    }
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString::number(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString name = folder + "/file.ini";
    ASSERT_TRUE(c.make(name));
    const mode_t own_type = Type_Of(name, false);
    ASSERT_EQ(Type_Of(name, true), c.type);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    THang_Guard guard("saving over a FIFO or a device");

    TMemTextFile f;
    f.Writeln("x");
    EXPECT_FALSE(f.SaveToFile(name, cfUTF8));
    EXPECT_EQ(f.LastError(), c.reason);
    TIni_Document ini(QStringList{"[A]", "k=1"});
    QString why;
    EXPECT_FALSE(ini.Save_To_File(name, cfUNICODE, &why));
    EXPECT_EQ(why, c.reason);

    EXPECT_EQ(Type_Of(name, false), own_type);
    dev_t device = 0;
    EXPECT_EQ(Type_Of(name, true, &device), c.type);
    if (c.type == S_IFCHR) {
      EXPECT_EQ(device, ::makedev(1, 5));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), entries);
  }
  if (skipped) GTEST_SKIP() << "device node cases: " << No_Device_Nodes_Text();
}

// A link to a regular file is saved as before: the link stays, its file
// gets the text. So is a link to a file that is not there yet.
TEST_F(MemTextFile_Files, SaveThroughALinkWritesTheFileItLeadsTo) {
  const QByteArray x = Bytes({0xEF, 0xBB, 0xBF, 'x', 0x0D, 0x0A});
  Write_All(Path("real.txt"), "old");
  ASSERT_TRUE(QFile::link(Path("real.txt"), Path("link.txt")));
  ASSERT_TRUE(QFile::link(Path("link.txt"), Path("link2.txt")));
  ASSERT_TRUE(QFile::link(Path("new.txt"), Path("dangling.txt")));
  for (const char* name : {"link.txt", "link2.txt", "dangling.txt"}) {
    SCOPED_TRACE(name);
    TMemTextFile f;
    f.Writeln("x");
    ASSERT_TRUE(f.SaveToFile(Path(name), cfUTF8)) << f.LastError().toStdString();
    EXPECT_TRUE(QFileInfo(Path(name)).isSymLink());
  }
  EXPECT_EQ(Read_All(Path("real.txt")), x);
  EXPECT_EQ(Read_All(Path("new.txt")), x);
}

namespace {

struct stat Stat_Of(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) st.st_mode = 0;
  return st;
}

// Whether others may pass through every folder above the path.
bool Others_May_Reach(const QString& path) {
  for (QDir d(QFileInfo(path).absolutePath()); ; ) {
    if (!(Stat_Of(d.path()).st_mode & S_IXOTH)) return false;
    if (d.isRoot()) return true;
    d.cdUp();
  }
}

// A user and a group of no one on the machine, for files of another user.
constexpr uid_t Other_Uid = 54321;
constexpr gid_t Other_Gid = 54322;

// A user a child process of the test becomes: the user, the group and the
// further groups.
struct TUser {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

// Makes the calling process (a child) the user: empty, or why not.
QString Become(const TUser& user) {
  if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0 ||
      ::setuid(user.uid) != 0)
    return "could not become the user: " + Errno_Text(errno);
  return QString();
}

// Makes every later fsetxattr of the calling process (a child) fail as on a
// full disk. Empty, or why it could not.
QString Fail_Attribute_Setting() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsetxattr, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSPC & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return "no new privileges: " + Errno_Text(errno);
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return "seccomp: " + Errno_Text(errno);
  return QString();
}

// Saves the line as the user in a child process: "saved", or why not. With
// no_attributes, no extended attribute can be set there (as on a full disk).
QString Save_As(const TUser& user, const QString& file, const QString& line, bool no_attributes = false) {
  return In_Child([&]() -> QStringList {
           QString why = no_attributes ? Fail_Attribute_Setting() : QString();
           if (why.isEmpty()) why = Become(user);
           if (!why.isEmpty()) return {why};
           TMemTextFile f;
           f.Writeln(line);
           return {f.SaveToFile(file, cfUTF8) ? "saved" : f.LastError()};
         })
      .join('\n');
}

// Whether the user may open the file so (O_RDONLY, O_WRONLY, O_RDWR).
bool Opens_As(const TUser& user, const QString& file, int flags) {
  return In_Child([&]() -> QStringList {
           const QString why = Become(user);
           if (!why.isEmpty()) return {why};
           const int fd = ::open(QFile::encodeName(file).constData(), flags | O_CLOEXEC);
           if (fd < 0) return {Errno_Text(errno)};
           ::close(fd);
           return {"opened"};
         })
      .join('\n') == "opened";
}

QByteArray Utf8_Line(const char* line) { return QByteArray("\xEF\xBB\xBF") + line + "\r\n"; }

}  // namespace

// A save gives the new file the mode of the file it replaces (set-ID bits
// included) and, where the process may, its owner and group: a read-only
// file stays read-only, a file of another user that root saves stays that
// user's, and that user can save it again. Through a link, the file the link
// leads to keeps its mode. A new file gets the mode files are made with.
TEST_F(MemTextFile_Files, SaveKeepsTheModeOwnerAndGroupOfTheFile) {
  struct Case {
    const char* name;
    mode_t mode;
    bool other_user;  // the file belongs to another user and group
    bool link;        // saved through a link to it
    bool root;        // only root may save it (the others may not write it)
  } cases[] = {
      {"read-only", 0444, false, false, true},
      {"group-readable", 0640, false, false, false},
      {"set-group-ID", 02775, false, false, false},
      {"another user's", 0664, true, false, true},
      {"another user's set-user-ID and set-group-ID", 06775, true, false, true},
      {"through a link", 0600, false, true, false},
  };
  const bool root = ::geteuid() == 0;
  // The other user's own save passes through the test's folder.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  const bool others_reach = Others_May_Reach(dir.path());
  QStringList skipped;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root && !root) {
      skipped << QString::fromLatin1(c.name) + ": only root may save it";
      continue;
    }
    const QString folder = Path(QString::number(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/file.txt", link = folder + "/link.txt";
    const QByteArray path = QFile::encodeName(file);
    Write_All(file, "old");
    if (c.other_user) {
      ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), Other_Uid, Other_Gid), 0);
      ASSERT_EQ(::chown(path.constData(), Other_Uid, Other_Gid), 0);
    }
    ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
    const struct stat before = Stat_Of(file);
    if ((before.st_mode & 07777) != c.mode) {
      skipped << QString::fromLatin1(c.name) + ": the folder does not keep the mode " + QString::number(c.mode, 8);
      continue;
    }
    if (c.link) {
      ASSERT_TRUE(QFile::link(file, link));
    }

    TMemTextFile f;
    f.Writeln("new");
    ASSERT_TRUE(f.SaveToFile(c.link ? link : file, cfUTF8)) << f.LastError().toStdString();

    const struct stat after = Stat_Of(file);
    EXPECT_EQ(Read_All(file), Utf8_Line("new"));
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written over
    if (c.link) {
      EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    if (!c.other_user) continue;
    if (!others_reach) {
      skipped << QString::fromLatin1(c.name) + ": the user's own save, as others may not reach the test's folder";
      continue;
    }
    // The user saves the file again: it is still the user's to write.
    EXPECT_EQ(Save_As({Other_Uid, Other_Gid, {}}, file, "own").toStdString(), "saved");
    const struct stat own = Stat_Of(file);
    EXPECT_EQ(Read_All(file), Utf8_Line("own"));
    EXPECT_EQ(own.st_mode & 07777, c.mode) << std::oct << (own.st_mode & 07777);
    EXPECT_EQ(own.st_uid, Other_Uid);
    EXPECT_EQ(own.st_gid, Other_Gid);
  }

  // A new file: the mode of a file the process makes.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  TMemTextFile f;
  f.Writeln("new");
  ASSERT_TRUE(f.SaveToFile(Path("new.txt"), cfUTF8)) << f.LastError().toStdString();
  const struct stat made = Stat_Of(Path("new.txt"));
  EXPECT_EQ(made.st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(made.st_uid, ::geteuid());
  if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join("; ").toStdString();
}

// A save follows a link as the kernel's rule for shared sticky folders
// would, whether the system enforces the rule or not: in a sticky folder
// that every user may write, another user's link (at the end of the name or
// on the way, straight or behind the user's own link) is refused with the
// reason, and the user's file it leads to stays as it was. The user's own
// link, the folder owner's, and links in a folder that is not sticky or
// that not every user may write are followed.
TEST_F(MemTextFile_Files, ASaveFollowsALinkInASharedStickyFolderOnlyWhereTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the links of other users";
  constexpr uid_t user = 1234, planter = 2000, folder_owner = 3000;
  struct Case {
    const char* name;
    mode_t shared_mode;  // the shared folder's mode; its group is the user's
    uid_t shared_owner;
    uid_t link_owner;  // of the links in the shared folder
    const char* saved;
    const char* refused;  // the link named in the refusal; null: followed
  } cases[] = {
      {"another user's link in a sticky folder open to all", 01777, 0, planter, "shared/record.csv",
       "shared/record.csv"},
      {"another user's link to a folder, on the way", 01777, 0, planter, "shared/docs/.bashrc", "shared/docs"},
      {"the user's own link to another user's link there", 01777, 0, planter, "home/record.csv",
       "shared/record.csv"},
      {"the user's own link", 01777, 0, user, "shared/record.csv", nullptr},
      {"the folder owner's link", 01777, folder_owner, folder_owner, "shared/record.csv", nullptr},
      {"another user's link to a folder, the folder owner's", 01777, folder_owner, folder_owner,
       "shared/docs/.bashrc", nullptr},
      {"another user's link in a folder open to all that is not sticky", 0777, 0, planter, "shared/record.csv",
       nullptr},
      {"another user's link in a sticky folder that only its group may write", 01770, 0, planter,
       "shared/docs/.bashrc", nullptr},
  };
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  const auto own = [](const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    const QByteArray p = QFile::encodeName(path);
    return ::lchown(p.constData(), uid, gid) == 0 && (mode == 0 || ::chmod(p.constData(), mode) == 0);
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString top = Path(QString::number(++n)), home = top + "/home", shared = top + "/shared";
    const QString bashrc = home + "/.bashrc";
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(shared));
    Write_All(bashrc, "secret");
    ASSERT_TRUE(QFile::link(bashrc, shared + "/record.csv"));
    ASSERT_TRUE(QFile::link(home, shared + "/docs"));
    ASSERT_TRUE(QFile::link(shared + "/record.csv", home + "/record.csv"));
    ASSERT_TRUE(own(bashrc, user, user, 0600));
    ASSERT_TRUE(own(home + "/record.csv", user, user, 0));
    ASSERT_TRUE(own(home, user, user, 0700));
    ASSERT_TRUE(own(shared + "/record.csv", c.link_owner, c.link_owner, 0));
    ASSERT_TRUE(own(shared + "/docs", c.link_owner, c.link_owner, 0));
    ASSERT_TRUE(own(shared, c.shared_owner, user, c.shared_mode));
    const auto entries = [&] {
      return QDir(home).entryList(QDir::AllEntries | QDir::System | QDir::Hidden) +
             QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    };
    const QStringList before = entries();

    const QString got = Save_As({user, user, {}}, top + "/" + c.saved, "new");

    if (c.refused) {
      EXPECT_EQ(got.toStdString(), (top + "/" + c.refused +
                                    " is another user's link in a sticky folder that every user may write: a save "
                                    "does not follow it.")
                                       .toStdString());
      EXPECT_EQ(Read_All(bashrc), "secret");
    } else {
      EXPECT_EQ(got.toStdString(), "saved");
      EXPECT_EQ(Read_All(bashrc), Utf8_Line("new"));
    }
    const struct stat after = Stat_Of(bashrc);
    EXPECT_EQ(after.st_uid, user);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(QFile::symLinkTarget(shared + "/record.csv"), bashrc);
    EXPECT_EQ(QFile::symLinkTarget(shared + "/docs"), home);
    EXPECT_EQ(entries(), before);
  }
}

namespace {

// An ACL as the file system keeps it (the value of system.posix_acl_access
// or system.posix_acl_default): version 2, then each entry's tag,
// permissions and id, little-endian, in the order of tag and id.
struct TAcl_Entry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id;
};
constexpr uint16_t Acl_User_Obj = 0x01, Acl_User = 0x02, Acl_Group_Obj = 0x04, Acl_Mask = 0x10, Acl_Other = 0x20;
constexpr uint32_t No_Id = 0xFFFFFFFF;
constexpr uint32_t Nobody = 65534;

QByteArray Acl_Value(std::initializer_list<TAcl_Entry> entries) {
  QByteArray out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const TAcl_Entry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

// Mode 0640 with user:nobody:rw- (mask rw-): the file's mode reads 0660.
const QByteArray Nobody_May_Write =
    Acl_Value({{Acl_User_Obj, 6, No_Id}, {Acl_User, 6, Nobody}, {Acl_Group_Obj, 4, No_Id}, {Acl_Mask, 6, No_Id},
               {Acl_Other, 0, No_Id}});
// A folder's default ACL that lets another user write what is made in it.
const QByteArray Other_User_May_Write =
    Acl_Value({{Acl_User_Obj, 7, No_Id}, {Acl_User, 7, Other_Uid}, {Acl_Group_Obj, 5, No_Id}, {Acl_Mask, 7, No_Id},
               {Acl_Other, 5, No_Id}});

// Empty, or why the attribute could not be set.
QString Set_Attribute(const QString& path, const char* name, const QByteArray& value) {
  if (::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0)
    return QString();
  return QString::fromLatin1(name) + ": " + Errno_Text(errno);
}

// Every extended attribute of the file, as "name=value in hex", in the order
// of the names.
QString Attributes_Text(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  char names[65536];
  const ssize_t n = ::listxattr(p.constData(), names, sizeof names);
  if (n < 0) return "listxattr: " + Errno_Text(errno);
  QStringList items;
  for (const QByteArray& name : QByteArray(names, int(n)).split('\0')) {
    if (name.isEmpty()) continue;
    char value[65536];
    const ssize_t v = ::getxattr(p.constData(), name.constData(), value, sizeof value);
    items << QString::fromLatin1(name) + "=" +
                 (v < 0 ? Errno_Text(errno) : QString::fromLatin1(QByteArray(value, int(v)).toHex()));
  }
  items.sort();
  return items.join(' ');
}

// Empty when files in the folder keep an access ACL and user.* attributes;
// otherwise why not.
QString Attributes_Unsupported(const QString& folder) {
  const QString probe = folder + "/probe";
  Write_All(probe, "probe");
  QString why = Set_Attribute(probe, "user.krv_probe", "1");
  if (why.isEmpty()) why = Set_Attribute(probe, "system.posix_acl_access", Nobody_May_Write);
  QFile::remove(probe);
  return why;
}

// Saves over files with extended attributes in the folder: the new file has
// the attributes and the mode of the old one. {"done", what went wrong...}.
QStringList Attribute_Case_Failures(const QString& folder) {
  struct Case {
    const char* name;
    bool file_acl;        // the file has an access ACL
    bool user_attribute;  // and a user.* attribute
    bool folder_acl;      // its folder has a default ACL for the files made in it
  } cases[] = {
      {"an access ACL and a user attribute", true, true, false},
      {"a user attribute alone", false, true, false},
      {"no ACL in a folder with a default ACL", false, false, true},
      {"an access ACL in a folder with a default ACL", true, false, true},
  };
  QStringList failures = {"done"};
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QString::fromLatin1(c.name) + ": ";
    const QString sub = folder + "/" + QString::number(++n), file = sub + "/Parameters.ini";
    QDir().mkdir(sub);
    Write_All(file, "old");
    ::chmod(QFile::encodeName(file).constData(), 0640);
    QString why;
    if (c.file_acl) why += Set_Attribute(file, "system.posix_acl_access", Nobody_May_Write);
    if (c.user_attribute) why += Set_Attribute(file, "user.krv.note", QByteArray("kept\0by a save", 14));
    if (c.folder_acl) why += Set_Attribute(sub, "system.posix_acl_default", Other_User_May_Write);
    if (!why.isEmpty()) {
      failures << name + why;
      continue;
    }
    const struct stat before = Stat_Of(file);
    const QString attributes = Attributes_Text(file);

    TMemTextFile f;
    f.Writeln("new");
    if (!f.SaveToFile(file, cfUTF8)) failures << name + f.LastError();

    const struct stat after = Stat_Of(file);
    if (Read_All(file) != Utf8_Line("new")) failures << name + "the new text is not there";
    if (after.st_ino == before.st_ino) failures << name + "the file was written over, not replaced";
    if (Attributes_Text(file) != attributes)
      failures << name + "the attributes " + attributes + " became " + Attributes_Text(file);
    if ((after.st_mode & 07777) != (before.st_mode & 07777))
      failures << name + "the mode " + QString::number(before.st_mode & 07777, 8) + " became " +
                      QString::number(after.st_mode & 07777, 8);
  }
  return failures;
}

}  // namespace

namespace {

// Runs the step in a child process, with the folder if its files keep an
// access ACL and user.* attributes, otherwise with a small file system of
// its own mounted on it (private mount namespace; root only) that others
// may pass through. What the step returned, or {"skipped", why}; with a
// limit (seconds), {"timed out"} when it has not returned by then.
QStringList In_Attribute_Folder(const QString& folder, const std::function<QStringList()>& step, int limit_s = 0) {
  return In_Child([&]() -> QStringList {
    const QString why = Attributes_Unsupported(folder);
    if (why.isEmpty()) return step();
    if (::geteuid() != 0)
      return {"skipped", "the test's folder keeps no ACL or user attributes (" + why +
                             "), and only root may mount one that does"};
    QString mounted = Mount_Small_Folder(folder, "1m");
    if (mounted.isEmpty() && ::chmod(QFile::encodeName(folder).constData(), 0711) != 0) mounted = Errno_Text(errno);
    if (mounted.isEmpty()) mounted = Attributes_Unsupported(folder);
    if (!mounted.isEmpty()) return {"skipped", why + "; a file system of its own: " + mounted};
    return step();
  }, limit_s);
}

// What the failures of the cases a step gave ({"done", failure...} or
// {"skipped", why}) come to.
void Expect_No_Failures(QStringList got) {
  ASSERT_FALSE(got.isEmpty());
  if (got[0] == "skipped") GTEST_SKIP() << "no file system that keeps ACLs and user attributes: " << got.value(1).toStdString();
  got.removeFirst();
  EXPECT_TRUE(got.isEmpty()) << got.join('\n').toStdString();
}

}  // namespace

// A save keeps who may read and write the file: the access ACL stays as it
// was (the owning group does not gain write through the ACL's mask), the
// user.* attributes stay, and an ACL that the folder's default ACL would give
// a new file is not added. Where the test's folder keeps no such attributes,
// the cases run on a small file system of their own (private mount
// namespace).
TEST_F(MemTextFile_Files, SaveKeepsTheAccessAclAndUserAttributes) {
  const QString folder = Path("attributes");
  ASSERT_TRUE(QDir().mkdir(folder));
  THang_Guard guard("saves in a child process");
  Expect_No_Failures(In_Attribute_Folder(folder, [&] { return Attribute_Case_Failures(folder); }));
}

namespace {

// Users of the files of the in-place cases.
const TUser The_User{1234, 100, {100}};              // in the group users (100) only
const TUser Owner{2000, 2000, {}};                   // owns the other user's file
const TUser Of_Users{2001, 100, {100}};              // another member of users
const TUser Of_Owners_Group{2002, 2000, {2000}};     // a member of the owner's group
const TUser Of_Group_3000{3001, 3000, {3000}};       // a member of the group 3000
const TUser Of_Both{1234, 100, {100, 2000}};         // the user, also in the owner's group

// Who may open a file how: the user and the open flags, and whether it opens.
struct TAccess {
  TUser user;
  int flags;
  bool opens;
};

// Saves over files that a new file could not replace without changing who
// may use them, each in a folder of its own that everyone may write: the
// file keeps its inode (written in place), owner, group, permission bits and
// ACL, gains no set-ID bit, and those who could open it can, the others
// cannot; nothing is left beside it. {"done", what went wrong...}.
QStringList In_Place_Case_Failures(const QString& folder) {
  // Mode 0640 with user:<id>:rw- (mask rw-): the file's mode reads 0660.
  const auto may_write = [](uint32_t id) {
    return Acl_Value({{Acl_User_Obj, 6, No_Id}, {Acl_User, 6, id}, {Acl_Group_Obj, 4, No_Id}, {Acl_Mask, 6, No_Id},
                      {Acl_Other, 0, No_Id}});
  };
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    QByteArray acl;  // the file's access ACL; empty: none
    TUser saver;
    bool no_attributes;  // no extended attribute can be set (a full disk)
    std::vector<TAccess> access;
  };
  const std::vector<Case> cases = {
      {"the user's file of a group the user is not in", 1234, 3000, 0640, {}, The_User, false,
       {{Of_Users, O_RDONLY, false}, {Of_Group_3000, O_RDONLY, true}, {Of_Group_3000, O_WRONLY, false}}},
      {"another user's file the user may write through its ACL", 2000, 2000, 0640, may_write(1234), The_User, false,
       {{Owner, O_RDWR, true}, {The_User, O_RDWR, true}, {Of_Owners_Group, O_RDONLY, true},
        {Of_Owners_Group, O_WRONLY, false}, {Of_Users, O_RDONLY, false}}},
      {"the user's file whose ACL cannot be set", 1234, 100, 0640, may_write(2000), The_User, true,
       {{Of_Users, O_RDONLY, true}, {Of_Users, O_WRONLY, false}, {Owner, O_RDWR, true}}},
      {"another user's set-ID file, the user in its group", 2000, 2000, 06664, {}, Of_Both, false,
       {{Owner, O_RDWR, true}, {Of_Owners_Group, O_RDWR, true}, {Of_Users, O_WRONLY, false}}},
      {"another user's set-ID file, the user not in its group", 2000, 2000, 06666, {}, The_User, false,
       {{Owner, O_RDWR, true}, {Of_Users, O_RDWR, true}}},
  };
  QStringList failures = {"done"};
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QString::fromLatin1(c.name) + ": ";
    const QString sub = folder + "/" + QString::number(++n), file = sub + "/Parameters.ini";
    const QByteArray path = QFile::encodeName(file);
    QDir().mkdir(sub);
    ::chmod(QFile::encodeName(sub).constData(), 0777);
    Write_All(file, "old");
    if (::chown(path.constData(), c.owner, c.group) != 0 || ::chmod(path.constData(), c.mode) != 0) {
      failures << name + "the file could not be made: " + Errno_Text(errno);
      continue;
    }
    if (!c.acl.isEmpty()) {
      const QString why = Set_Attribute(file, "system.posix_acl_access", c.acl);
      if (!why.isEmpty()) {
        failures << name + why;
        continue;
      }
    }
    const auto access_failures = [&](const char* when) {
      for (const TAccess& a : c.access)
        if (Opens_As(a.user, file, a.flags) != a.opens)
          failures << name + when + ": uid " + QString::number(a.user.uid) + (a.opens ? " may not" : " may") +
                          " open it with the flags " + QString::number(a.flags);
    };
    access_failures("before the save");
    const struct stat before = Stat_Of(file);
    const QString attributes = Attributes_Text(file);

    const QString saved = Save_As(c.saver, file, "new", c.no_attributes);

    const struct stat after = Stat_Of(file);
    if (saved != "saved") failures << name + saved;
    if (Read_All(file) != Utf8_Line("new")) failures << name + "the new text is not there";
    if (after.st_ino != before.st_ino) failures << name + "the file was replaced, not written in place";
    if (after.st_uid != before.st_uid || after.st_gid != before.st_gid)
      failures << name + QString("the owner %1:%2 became %3:%4")
                             .arg(before.st_uid)
                             .arg(before.st_gid)
                             .arg(after.st_uid)
                             .arg(after.st_gid);
    if ((after.st_mode & 0777) != (before.st_mode & 0777) || (after.st_mode & ~before.st_mode & 07000))
      failures << name + "the mode " + QString::number(before.st_mode & 07777, 8) + " became " +
                      QString::number(after.st_mode & 07777, 8);
    if (Attributes_Text(file) != attributes)
      failures << name + "the attributes " + attributes + " became " + Attributes_Text(file);
    const QStringList left = QDir(sub).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (left != QStringList{"Parameters.ini"}) failures << name + "the folder holds " + left.join(", ");
    access_failures("after the save");
  }
  return failures;
}

}  // namespace

// A save never changes who may use the file. Where a new file cannot be
// given the old one's owner, group or access ACL (the user's file of a group
// the user is not in; another user's file the user may write through its
// ACL or group; an ACL that cannot be set for want of space), the old file
// is written in place and keeps them all.
TEST_F(MemTextFile_Files, ASaveThatCannotKeepWhoMayUseTheFileWritesItInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  const QString folder = Path("in place");
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
  THang_Guard guard("saves in a child process");
  Expect_No_Failures(In_Attribute_Folder(folder, [&] { return In_Place_Case_Failures(folder); }));
}

// Another user's file that the user may not write, in a folder the user
// may write, is neither taken over by a new file nor written: the save is
// refused with the reason and the file stays its owner's, as it was.
TEST_F(MemTextFile_Files, ASaveThatCanNeitherKeepWhoMayUseTheFileNorWriteItIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  const QString folder = Path("shared"), file = folder + "/Parameters.ini";
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  Write_All(file, "old");
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Owner.uid, Owner.gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
  const struct stat before = Stat_Of(file);

  EXPECT_EQ(Save_As(The_User, file, "new").toStdString(),
            (file + " could not be written: a new file cannot have its owner, group and access rights, and the "
                    "file itself cannot be written in place (" +
             Errno_Text(EACCES) + ").")
                .toStdString());

  const struct stat after = Stat_Of(file);
  EXPECT_EQ(Read_All(file), "old");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, Owner.uid);
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Parameters.ini"});
}

// A save written in place that fails (a full disk, on a small file system
// of the test's own in a private mount namespace) leaves the old file
// whole: when no copy of the old text can be kept, the old file is not
// touched; when the new text does not fit, the old text is written back.
// The save names the file and the reason, and nothing is left beside it.
TEST_F(MemTextFile_Files, AFailedSaveInPlaceLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users and mount a small file system";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  // The old text 64 KiB, the new 256 KiB: the new file and the copy of the
  // old take 384 KiB, the old file with the new text 256 KiB more.
  const QByteArray old_text(64 << 10, 'o');
  const int new_lines = (256 << 10) / 64;
  struct Case {
    const char* name;
    const char* disk_size;
    QString reason;
  } cases[] = {
      {"no room for the copy", "352k", "no copy of the old file could be kept (" + Errno_Text(ENOSPC) + ")."},
      {"no room for the new text", "448k", Errno_Text(ENOSPC)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString::number(++n)), file = folder + "/Parameters.ini";
    ASSERT_TRUE(QDir().mkdir(folder));
    THang_Guard guard("a save in a child process");
    const QStringList got = In_Child([&]() -> QStringList {
      QString why = Mount_Small_Folder(folder, c.disk_size);
      if (why.isEmpty() && ::chmod(QFile::encodeName(folder).constData(), 0777) != 0) why = Errno_Text(errno);
      if (!why.isEmpty()) return {"skipped", why};
      Write_All(file, old_text);
      // A group the user is not in: a new file could not have it.
      if (::chown(QFile::encodeName(file).constData(), The_User.uid, 3000) != 0) return {"failed", Errno_Text(errno)};
      const struct stat before = Stat_Of(file);
      const QString saved = In_Child([&]() -> QStringList {
                              const QString who = Become(The_User);
                              if (!who.isEmpty()) return {who};
                              TMemTextFile f;
                              for (int i = 0; i < new_lines; ++i) f.Writeln(QString(62, QLatin1Char('n')));
                              return {f.SaveToFile(file, cfUTF8) ? "saved" : f.LastError()};
                            }).join('\n');
      const struct stat after = Stat_Of(file);
      return {"done", saved, Read_All(file) == old_text ? "old text" : "changed",
              after.st_ino == before.st_ino && after.st_gid == before.st_gid ? "same file" : "another file",
              QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).join('|')};
    });
    ASSERT_GE(got.size(), 2) << got.join('\n').toStdString();
    if (got[0] == "skipped") GTEST_SKIP() << "a small file system of its own: " << got[1].toStdString();
    ASSERT_EQ(got.size(), 5) << got.join('\n').toStdString();
    EXPECT_EQ(got[1].toStdString(), (file + " could not be written: " + c.reason).toStdString());
    EXPECT_EQ(got[2].toStdString(), "old text");
    EXPECT_EQ(got[3].toStdString(), "same file");
    EXPECT_EQ(got[4].toStdString(), "Parameters.ini");
  }
}

// Until it takes the old file's place, the new file is its maker's alone:
// nobody whom the old file's mode would let read it reads the new text
// half-written.
TEST_F(MemTextFile_Files, TheNewFileIsItsMakersAloneUntilItTakesThePlace) {
  const QString file = Path("Parameters.ini");
  Write_All(file, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
  TText_File_Writer w(file, cfUTF8);
  ASSERT_TRUE(w.Open()) << w.LastError().toStdString();
  w.Write_Line(u"new");
  const QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^Parameters\\.ini\\."));
  ASSERT_EQ(beside.size(), 1) << beside.join(", ").toStdString();
  EXPECT_EQ(Stat_Of(Path(beside[0])).st_mode & 07777, 0600u);
  ASSERT_TRUE(w.Commit()) << w.LastError().toStdString();
  EXPECT_EQ(Stat_Of(file).st_mode & 07777, 0644u);
  EXPECT_EQ(Read_All(file), Utf8_Line("new"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Parameters.ini"});
}

// A save replaces the file: a second name of the old file (a hard link)
// keeps the old text, and the old file stays whole until the new one takes
// its place.
TEST_F(MemTextFile_Files, ASaveLeavesAnotherHardLinkWithTheOldText) {
  const QString file = Path("Parameters.ini"), other = Path("other name.ini");
  Write_All(file, "old");
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0)
      << Errno_Text(errno).toStdString();
  TMemTextFile f;
  f.Writeln("new");
  ASSERT_TRUE(f.SaveToFile(file, cfUTF8)) << f.LastError().toStdString();
  EXPECT_EQ(Read_All(file), Utf8_Line("new"));
  EXPECT_EQ(Read_All(other), "old");
  EXPECT_EQ(Stat_Of(file).st_nlink, nlink_t(1));
  EXPECT_EQ(Stat_Of(other).st_nlink, nlink_t(1));
}

// The name is looked at again just before the file is replaced: what took
// its place while the file was written (a FIFO, a device node; also in place
// of the file a link led to when the save began) is not replaced.
TEST_F(MemTextFile_Files, SaveDoesNotReplaceWhatTookTheNamesPlace) {
  struct Case {
    const char* name;
    bool device;
    bool link;       // the save is given a link to the file
    bool relinked;   // the link is moved to another regular file meanwhile
    std::function<bool(const QString&)> make;  // what takes the file's place
    QString reason;
    mode_t type;
  };
  const std::vector<Case> cases = {
      {"fifo", false, false, false, Make_Fifo, Not_Regular, S_IFIFO},
      {"device node", true, false, false, Make_Zero_Device, Not_Regular, S_IFCHR},
      {"fifo behind the link", false, true, false, Make_Fifo, Link_Not_Regular, S_IFIFO},
      {"fifo where the link led", false, true, true, Make_Fifo, Not_Regular, S_IFIFO},
      {"device node where the link led", true, true, true, Make_Zero_Device, Not_Regular, S_IFCHR},
  };
  bool skipped = false;
  int n = 0;
  for (const Case& c : cases) {
    if (c.device && !Can_Make_Device_Nodes()) {
      skipped = true;
      continue;
    }
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString::number(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/file.txt", other = folder + "/other.txt", link = folder + "/link.txt";
    Write_All(file, "old");
    Write_All(other, "other");
    if (c.link) {
      ASSERT_TRUE(QFile::link(file, link));
    }
    THang_Guard guard("saving over a FIFO or a device");

    TText_File_Writer w(c.link ? link : file, cfUTF8);
    ASSERT_TRUE(w.Open()) << w.LastError().toStdString();
    w.Write_Line(u"new");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(c.make(file));
    if (c.relinked) {
      ASSERT_TRUE(QFile::remove(link));
      ASSERT_TRUE(QFile::link(other, link));
    }
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(w.LastError(), c.reason);
    EXPECT_EQ(Type_Of(file, false), c.type);
    EXPECT_EQ(Read_All(other), "other");
    if (c.link) {
      EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
  }
  if (skipped) GTEST_SKIP() << "device node cases: " << No_Device_Nodes_Text();
}

namespace {

// What the folder holds besides "." and "..", by name.
QStringList Entries_Of(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// The name is walked again just before the file is written: when it no
// longer leads to the file that was there when the save began (another
// file renamed over it, the file removed, a link moved to another file) or
// a file was made under it meanwhile, the save is refused and that file is
// neither replaced nor written; nothing is left beside it.
TEST_F(MemTextFile_Files, AFileThatTookTheNamesPlaceWhileItWasSavedIsNeitherReplacedNorWritten) {
  struct Case {
    const char* name;
    bool there;   // the file is there when the save begins
    bool link;    // the save is given a link to it
    std::function<void(const QString& file, const QString& link)> meanwhile;
    const char* reason;
    const char* left;  // what the file holds after; null: no file
  };
  const std::vector<Case> cases = {
      {"another file renamed over it", true, false,
       [](const QString& file, const QString&) {
         Write_All(file + ".other", "other");
         ASSERT_EQ(::rename(QFile::encodeName(file + ".other").constData(), QFile::encodeName(file).constData()), 0);
       },
       "the file was replaced or removed while it was saved.", "other"},
      {"the file removed", true, false, [](const QString& file, const QString&) { ASSERT_TRUE(QFile::remove(file)); },
       "the file was replaced or removed while it was saved.", nullptr},
      {"a file made under the name", false, false, [](const QString& file, const QString&) { Write_All(file, "other"); },
       "a file was made under its name while it was saved.", "other"},
      {"the link moved to another file", true, true,
       [](const QString& file, const QString& link) {
         Write_All(file + ".other", "other");
         ASSERT_TRUE(QFile::remove(link));
         ASSERT_TRUE(QFile::link(file + ".other", link));
       },
       "the file was replaced or removed while it was saved.", "old"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString::number(++n)), file = folder + "/file.txt", link = folder + "/link.txt";
    ASSERT_TRUE(QDir().mkdir(folder));
    if (c.there) Write_All(file, "old");
    if (c.link) {
      ASSERT_TRUE(QFile::link(file, link));
    }
    const QStringList others = c.link ? QStringList{"file.txt.other"} : QStringList();
    TText_File_Writer w(c.link ? link : file, cfUTF8);
    ASSERT_TRUE(w.Open()) << w.LastError().toStdString();
    w.Write_Line(u"new");
    c.meanwhile(file, link);
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(w.LastError().toStdString(), ((c.link ? link : file) + " could not be written: " + c.reason).toStdString());
    if (c.left) {
      EXPECT_EQ(Read_All(file), c.left);
    } else {
      EXPECT_FALSE(QFileInfo::exists(file));
    }
    if (c.link) {
      EXPECT_EQ(Read_All(file + ".other"), "other");
    }
    QStringList expected = c.left ? QStringList{"file.txt"} : QStringList();
    expected << others;
    if (c.link) expected << "link.txt";
    EXPECT_EQ(Entries_Of(folder), expected);
  }
}

namespace {

// Makes the calling process (a child) act as the user while it may still
// become root again (seteuid), as a user and another user's process on the
// same machine would take turns. Empty, or why not.
QString Act_As(const TUser& user) {
  if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setresgid(user.gid, user.gid, 0) != 0 ||
      ::setresuid(user.uid, user.uid, 0) != 0)
    return "could not act as the user: " + Errno_Text(errno);
  return QString();
}

}  // namespace

// The kernel's rule for regular files in a sticky folder that every user
// may write (protected_regular), kept whether the system enforces it or
// not: a save there writes only a file that is the user's own or the folder
// owner's. Another user's file, there when the save begins or put there
// while the user saves, is refused with the reason and keeps its text; in a
// folder that is not sticky, or that not every user may write, the file is
// written (in place, as it stays its owner's).
TEST_F(MemTextFile_Files, InASharedStickyFolderASaveWritesOnlyTheUsersOwnFileOrTheFolderOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  const TUser user{1001, 100, {100}};
  constexpr uid_t planter = 1003, folder_owner = 3000;
  struct Case {
    const char* name;
    mode_t folder_mode;  // its group is the user's
    uid_t folder_uid;
    uid_t file_uid;
    bool planted;  // the file is put there after the save began
    bool refused;
  } cases[] = {
      {"another user's file", 01777, 0, planter, false, true},
      {"another user's file put there while the user saves", 01777, 0, planter, true, true},
      {"the user's own file", 01777, 0, user.uid, false, false},
      {"the folder owner's file", 01777, folder_owner, folder_owner, false, false},
      {"another user's file in a folder open to all that is not sticky", 0777, 0, planter, false, false},
      {"another user's file in a sticky folder that only its group may write", 01770, 0, planter, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString::number(++n)), file = folder + "/report.csv";
    const QByteArray path = QFile::encodeName(file);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folder_uid, user.gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder_mode), 0);
    const auto plant = [&] {
      Write_All(file, "theirs");
      return ::chown(path.constData(), c.file_uid, c.file_uid) == 0 && ::chmod(path.constData(), 0666) == 0;
    };
    if (!c.planted) {
      ASSERT_TRUE(plant());
    }
    const QStringList got = In_Child([&]() -> QStringList {
      const QString who = Act_As(user);
      if (!who.isEmpty()) return {who};
      TText_File_Writer w(file, cfUTF8);
      if (!w.Open()) return {w.LastError()};
      w.Write_Line(u"mine");
      if (c.planted) {
        if (::seteuid(0) != 0 || !plant() || ::seteuid(user.uid) != 0) return {"could not put the file there"};
      }
      return {w.Commit() ? "saved" : w.LastError()};
    });
    ASSERT_EQ(got.size(), 1);
    const struct stat after = Stat_Of(file);
    EXPECT_EQ(after.st_uid, c.file_uid);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    if (c.refused) {
      EXPECT_EQ(got[0].toStdString(), (file +
                                       " is another user's file in a sticky folder that every user may write: a save "
                                       "does not write into it.")
                                          .toStdString());
      EXPECT_EQ(Read_All(file), "theirs");
    } else {
      EXPECT_EQ(got[0].toStdString(), "saved");
      EXPECT_EQ(Read_All(file), Utf8_Line("mine"));
    }
    EXPECT_EQ(Entries_Of(folder), QStringList{"report.csv"});
  }
}

namespace {

// Makes the calling process (a child) die, as a killed program does, when
// it calls the system call whose argument `arg` is `value` (and, with
// arg2 >= 0, whose argument arg2 is value2): the moment a save reaches
// that step. Empty, or why it could not.
QString Kill_At(int nr, int arg, uint32_t value, int arg2 = -1, uint32_t value2 = 0) {
  const auto low = [](int a) { return uint32_t(offsetof(struct seccomp_data, args) + 8 * a); };
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(nr), 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low(arg)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low(arg2 >= 0 ? arg2 : arg)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arg2 >= 0 ? value2 : value, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return "no new privileges: " + Errno_Text(errno);
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return "seccomp: " + Errno_Text(errno);
  return QString();
}

// A save written in place (another user's file of the saver's group in a
// shared group folder, as the saver cannot give a new file its owner)
// killed at each step: {"done", what went wrong...}.
QStringList Killed_Save_Failures(const QString& folder) {
  const TUser owner{1001, 1001, {}}, saver{1002, 2000, {2000}}, of_group{2002, 2000, {2000}},
      other{3001, 3000, {3000}};
  constexpr qint64 MiB = qint64(1) << 20;
  const QByteArray old_lines = "Kp = 40\r\nKi = 9\r\nit = 12.5\r\nBrake_Delay = 250\r\nTn = 3\r\n";
  struct Case {
    const char* name;
    QByteArray old_text;
    QStringList new_lines;
    std::function<QString(qint64 new_size)> kill;  // sets where the save is killed
    std::function<QByteArray(const QByteArray& new_text)> left;  // what the file holds then
  };
  const QStringList two_lines = {"Kp = 5", "it = 12.5"};
  // The new text a block and more, the old one a block and a little.
  const QString block(int(MiB) - 2, QLatin1Char('n'));
  const QStringList large = {block, block, block};
  const std::vector<Case> cases = {
      {"killed before the file is cut", old_lines, two_lines,
       [](qint64) { return Kill_At(__NR_ftruncate, 1, 0); }, [&](const QByteArray&) { return old_lines; }},
      {"killed after the new text is written", old_lines, two_lines,
       [](qint64 size) { return Kill_At(__NR_ftruncate, 1, uint32_t(size)); },
       [](const QByteArray& text) { return text; }},
      {"killed after the first block of the new text", QByteArray(int(MiB + 100), 'o'), large,
       [](qint64) { return Kill_At(__NR_pwrite64, 2, uint32_t(MiB), 3, uint32_t(MiB)); },
       [](const QByteArray& text) { return text.left(int(MiB)); }},
  };
  QStringList failures = {"done"};
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QString::fromLatin1(c.name) + ": ";
    const QString sub = folder + "/" + QString::number(++n), file = sub + "/axis.par";
    const QByteArray path = QFile::encodeName(file);
    QDir().mkdir(sub);
    if (::chown(QFile::encodeName(sub).constData(), 0, 2000) != 0 ||
        ::chmod(QFile::encodeName(sub).constData(), 02775) != 0) {
      failures << name + "the folder could not be made: " + Errno_Text(errno);
      continue;
    }
    Write_All(file, c.old_text);
    if (::chown(path.constData(), owner.uid, 2000) != 0 || ::chmod(path.constData(), 0660) != 0) {
      failures << name + "the file could not be made: " + Errno_Text(errno);
      continue;
    }
    const QByteArray new_text = TMemTextFile::Encode_Lines(c.new_lines, cfUTF8);
    const QStringList got = In_Child([&]() -> QStringList {
      QString why = c.kill(new_text.size());
      if (why.isEmpty()) why = Become(saver);
      if (!why.isEmpty()) return {why};
      TMemTextFile f;
      for (const QString& line : c.new_lines) f.Writeln(line);
      return {f.SaveToFile(file, cfUTF8) ? "saved" : f.LastError()};
    });
    if (!got.isEmpty()) failures << name + "the save was not killed: " + got.join('\n');
    if (Read_All(file) != c.left(new_text))
      failures << name + "the file holds " + QString::number(Read_All(file).size()) + " bytes: " +
                      QString::fromLatin1(Read_All(file).left(80));
    const QStringList beside = Entries_Of(sub);
    const QStringList news = beside.filter(QRegularExpression("^axis\\.par\\.new-text\\.[A-Za-z0-9]{6}$"));
    const QStringList olds = beside.filter(QRegularExpression("^axis\\.par\\.old-text\\.[A-Za-z0-9]{6}$"));
    if (beside.size() != 3 || news.size() != 1 || olds.size() != 1) {
      failures << name + "the folder holds " + beside.join(", ");
      continue;
    }
    if (Read_All(sub + "/" + news[0]) != new_text) failures << name + news[0] + " does not hold the new text";
    if (Read_All(sub + "/" + olds[0]) != c.old_text) failures << name + olds[0] + " does not hold the old text";
    // Those who could read the file read the copy of its old text; no one else.
    const std::vector<TAccess> readers = {{owner, O_RDONLY, true}, {saver, O_RDONLY, true},
                                          {of_group, O_RDONLY, true}, {other, O_RDONLY, false}};
    for (const TAccess& a : readers)
      if (Opens_As(a.user, sub + "/" + olds[0], a.flags) != a.opens)
        failures << name + "uid " + QString::number(a.user.uid) + (a.opens ? " may not" : " may") + " read " +
                        olds[0];
  }
  return failures;
}

}  // namespace

// A save killed while it writes a file in place leaves the old text, the
// new text, or the new text cut short, never new text followed by the end
// of the old: the file is cut to nothing, once the copy of its old text is
// safe, before the new text goes in. What the save leaves beside the file is
// named for what it holds, and the copy of the old text can be read by
// those who could read the file (its owner, its group) and by no one else.
TEST_F(MemTextFile_Files, ASaveKilledWhileItWritesInPlaceLeavesNoMixOfNewAndOldText) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  const QString folder = Path("killed");
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
  // A limit in place of a guard thread: a thread of the test's alive while
  // it forks could leave the children a lock that no one releases.
  Expect_No_Failures(In_Attribute_Folder(folder, [&] { return Killed_Save_Failures(folder); }, 120));
}

// A user who may write a file but not its folder saves it in place, the
// new text held in memory and the copy of the old text in the user's own
// data folder (gone once the new text is in): the file keeps its inode,
// owner, group and mode. A file the user may not write there, or a new
// file, is refused, and the folder is named as the reason. The settings
// file of such a folder gets the keys it lacks.
TEST_F(MemTextFile_Files, AUserWhoMayWriteTheFileButNotItsFolderSavesItInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  if (!Others_May_Reach(dir.path())) GTEST_SKIP() << "other users may not reach the test's folder";
  const TUser folder_owner{1001, 1001, {}}, saver{1002, 2000, {2000}};
  const QString data_home = Path("data home");
  ASSERT_TRUE(QDir().mkdir(data_home));
  ASSERT_EQ(::chown(QFile::encodeName(data_home).constData(), saver.uid, saver.gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(data_home).constData(), 0700), 0);
  struct Case {
    const char* name;
    mode_t mode;  // of g.par, 1001:2000; 0: there is none
    const char* refusal;  // after "<file> could not be written: "; null: saved
  } cases[] = {
      {"a file the user may write", 0664, nullptr},
      {"a file the user may not write", 0644,
       "the folder %1 may not be written, and the file itself cannot be written in place (Permission denied)."},
      {"a file that is not there", 0, "the folder %1 may not be written (Permission denied)."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString::number(++n)), file = folder + "/g.par";
    const QByteArray path = QFile::encodeName(file);
    ASSERT_TRUE(QDir().mkdir(folder));
    if (c.mode) {
      Write_All(file, "old");
      ASSERT_EQ(::chown(path.constData(), folder_owner.uid, 2000), 0);
      ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
    }
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), folder_owner.uid, folder_owner.gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const struct stat before = Stat_Of(file);

    const QString got = In_Child([&]() -> QStringList {
                          qputenv("XDG_DATA_HOME", QFile::encodeName(data_home));
                          const QString who = Become(saver);
                          if (!who.isEmpty()) return {who};
                          TMemTextFile f;
                          f.Writeln("new");
                          return {f.SaveToFile(file, cfUTF8) ? "saved" : f.LastError()};
                        }).join('\n');

    const struct stat after = Stat_Of(file);
    if (c.refusal) {
      EXPECT_EQ(got.toStdString(),
                (file + " could not be written: " + QString::fromLatin1(c.refusal).arg(folder)).toStdString());
      if (c.mode) {
        EXPECT_EQ(Read_All(file), "old");
      }
    } else {
      EXPECT_EQ(got.toStdString(), "saved");
      EXPECT_EQ(Read_All(file), Utf8_Line("new"));
    }
    if (c.mode) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, folder_owner.uid);
      EXPECT_EQ(after.st_gid, gid_t(2000));
      EXPECT_EQ(after.st_mode & 07777, c.mode);
    }
    EXPECT_EQ(Entries_Of(folder), c.mode ? QStringList{"g.par"} : QStringList());
    QStringList kept;
    for (QDirIterator it(data_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();)
      kept << it.next();
    EXPECT_TRUE(kept.isEmpty()) << kept.join(", ").toStdString();
  }

  // The settings file of a folder of its owner's own (uid 2000, 0755), the
  // program run by a member of the file's group.
  SCOPED_TRACE("the settings file");
  const TUser settings_owner{2000, 2000, {}}, member{1234, 100, {100}};
  const QString folder = Path("settings"), file = folder + "/Parameters.ini", member_home = Path("member home");
  const QByteArray path = QFile::encodeName(file);
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_TRUE(QDir().mkdir(member_home));
  ASSERT_EQ(::chown(QFile::encodeName(member_home).constData(), member.uid, member.gid), 0);
  Write_All(file, "[Communication]\r\nScan_TimeOut=300\r\n");
  ASSERT_EQ(::chown(path.constData(), settings_owner.uid, 100), 0);
  ASSERT_EQ(::chmod(path.constData(), 0664), 0);
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), settings_owner.uid, settings_owner.gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
  const QString loaded = In_Child([&]() -> QStringList {
                           qputenv("XDG_DATA_HOME", QFile::encodeName(member_home));
                           const QString who = Become(member);
                           if (!who.isEmpty()) return {who};
                           TGlobal_Parameters p;
                           return {p.Load(file) ? "loaded" : "not written"};
                         }).join('\n');
  EXPECT_EQ(loaded.toStdString(), "loaded");
  const QByteArray text = Read_All(file);
  EXPECT_TRUE(text.contains("Scan_TimeOut=300")) << text.toStdString();
  EXPECT_TRUE(text.contains("Comm_TimeOut")) << text.toStdString();
  EXPECT_EQ(Stat_Of(file).st_uid, settings_owner.uid);
  EXPECT_EQ(Entries_Of(folder), QStringList{"Parameters.ini"});
}

// A save reads what it keeps of the old file (its extended attributes) from
// the file it opened, not by the file's path: a user whose working folder
// lies below a folder that the user may no longer pass through saves a file
// of that folder by its name, and the file is replaced keeping its
// attributes (not written in place for want of them).
TEST_F(MemTextFile_Files, ASaveReadsWhatItKeepsFromTheFileItOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make the files of other users";
  const TUser user{1234, 100, {100}};
  const QString top = Path("top"), work = top + "/work", file = work + "/file.ini";
  ASSERT_TRUE(QDir().mkpath(work));
  Write_All(file, "old");
  ASSERT_EQ(::chown(QFile::encodeName(work).constData(), user.uid, user.gid), 0);
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), user.uid, user.gid), 0);
  const QString why = Set_Attribute(file, "user.krv.note", "kept");
  if (!why.isEmpty()) GTEST_SKIP() << "the test's folder keeps no user attributes: " << why.toStdString();
  const ino_t inode = Stat_Of(file).st_ino;
  const QString got = In_Child([&]() -> QStringList {
                        if (::chdir(QFile::encodeName(work).constData()) != 0 ||
                            ::chmod(QFile::encodeName(top).constData(), 0700) != 0)
                          return {Errno_Text(errno)};
                        const QString who = Become(user);
                        if (!who.isEmpty()) return {who};
                        TMemTextFile f;
                        f.Writeln("new");
                        return {f.SaveToFile("file.ini", cfUTF8) ? "saved" : f.LastError()};
                      }).join('\n');
  EXPECT_EQ(got.toStdString(), "saved");
  EXPECT_EQ(Read_All(file), Utf8_Line("new"));
  EXPECT_NE(Stat_Of(file).st_ino, inode);
  EXPECT_EQ(Attributes_Text(file), "user.krv.note=" + QString::fromLatin1(QByteArray("kept").toHex()));
}

namespace {

// The file flags of the file; -1 when they cannot be read.
int Flags_Of(const QString& file) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  int flags = -1;
  if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = -1;
  if (fd >= 0) ::close(fd);
  return flags;
}

// Empty, or why the file cannot be given the flags.
QString Set_Flags(const QString& file, int flags) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Errno_Text(errno);
  const int old = Flags_Of(file);
  const int wanted = (old < 0 ? 0 : old) | flags;
  const QString why = ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0 ? QString() : "FS_IOC_SETFLAGS: " + Errno_Text(errno);
  ::close(fd);
  return why;
}

}  // namespace

// A save keeps the file flags that a user may set on a file of their own
// (chattr +d +A: no dump, no access time), as it keeps the other
// attributes; a file without them gains none. Where the test's folder keeps
// no such flags, the cases run on a small file system of their own (private
// mount namespace; root only).
TEST_F(MemTextFile_Files, SaveKeepsTheFileFlagsTheUserMaySet) {
  const QString folder = Path("flags");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QStringList got = In_Child([&]() -> QStringList {
    const QString probe = folder + "/probe";
    Write_All(probe, "probe");
    QString why = Set_Flags(probe, FS_NODUMP_FL | FS_NOATIME_FL);
    QFile::remove(probe);
    if (!why.isEmpty()) {
      if (::geteuid() != 0) return {"skipped", "the test's folder keeps no file flags (" + why + "), and only root may mount one that does"};
      const QString mounted = Mount_Small_Folder(folder, "1m");
      if (!mounted.isEmpty()) return {"skipped", why + "; a file system of its own: " + mounted};
      Write_All(probe, "probe");
      why = Set_Flags(probe, FS_NODUMP_FL | FS_NOATIME_FL);
      QFile::remove(probe);
      if (!why.isEmpty()) return {"skipped", "neither the test's folder nor a file system of its own keeps file flags: " + why};
    }
    QStringList failures = {"done"};
    struct Case {
      const char* name;
      int flags;
    } cases[] = {{"no dump, no access time", FS_NODUMP_FL | FS_NOATIME_FL}, {"no flags", 0}};
    for (const Case& c : cases) {
      const QString file = folder + "/" + c.name + ".ini";
      Write_All(file, "old");
      if (c.flags) {
        const QString set = Set_Flags(file, c.flags);
        if (!set.isEmpty()) failures << QString::fromLatin1(c.name) + ": " + set;
      }
      const int before = Flags_Of(file);
      const ino_t inode = Stat_Of(file).st_ino;
      TMemTextFile f;
      f.Writeln("new");
      if (!f.SaveToFile(file, cfUTF8)) failures << QString::fromLatin1(c.name) + ": " + f.LastError();
      if (Stat_Of(file).st_ino == inode) failures << QString::fromLatin1(c.name) + ": written in place, not replaced";
      if (Flags_Of(file) != before)
        failures << QString::fromLatin1(c.name) + QString(": the flags %1 became %2").arg(before, 0, 16).arg(Flags_Of(file), 0, 16);
    }
    return failures;
  }, 120);
  ASSERT_FALSE(got.isEmpty());
  if (got[0] == "skipped") GTEST_SKIP() << got.value(1).toStdString();
  EXPECT_EQ(got.mid(1).join('\n').toStdString(), "");
}

namespace {

// Lines whose encoding is exactly the bytes given (mark and CR LF included).
QStringList Lines_Of_Size(qint64 bytes, TEncodingFlag encoding) {
  const qint64 unit = encoding == cfUTF8 ? 1 : 2;
  qint64 chars = (bytes - (encoding == cfUTF8 ? 3 : 2)) / unit;  // line breaks included
  QStringList lines;
  while (chars >= 1024 + 2) {
    lines << QString(1022, QLatin1Char('z'));
    chars -= 1024;
  }
  lines << QString(int(chars - 2), QLatin1Char('z'));
  return lines;
}

}  // namespace

// A save that would make the file larger than the cap its reader reads is
// refused and the old file stays; a file of exactly the cap is saved. In one
// block and in many.
TEST_F(MemTextFile_Files, SaveBeyondTheCapKeepsTheOldFile) {
  const qint64 MiB = qint64(1) << 20;
  struct Case {
    TEncodingFlag encoding;
    qint64 cap;
    qint64 size;
    const char* reason;  // empty: saved
  } cases[] = {
      {cfUTF8, 100, 100, ""},
      {cfUTF8, 100, 101, "The file would be larger than 100 bytes, the most a file of this kind holds."},
      {cfUNICODE, 4 * MiB, 4 * MiB, ""},
      {cfUNICODE, 4 * MiB, 4 * MiB + 2, "The file would be larger than 4 MiB, the most a file of this kind holds."},
      {cfUTF8, 4 * MiB, 4 * MiB + 1, "The file would be larger than 4 MiB, the most a file of this kind holds."},
      {cfUTF8, 4 * MiB, 9 * MiB, "The file would be larger than 4 MiB, the most a file of this kind holds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, cap " + std::to_string(c.cap));
    const QString p = Path("capped.txt");
    Write_All(p, "old content");
    const QStringList lines = Lines_Of_Size(c.size, c.encoding);
    ASSERT_EQ(TMemTextFile::Encode_Lines(lines, c.encoding).size(), c.size);
    TMemTextFile f;
    for (const QString& l : lines) f.Writeln(l);
    EXPECT_EQ(f.SaveToFile(p, c.encoding, c.cap), !*c.reason);
    EXPECT_EQ(f.LastError(), QString::fromLatin1(c.reason));
    if (*c.reason) {
      EXPECT_EQ(Read_All(p), QByteArray("old content"));
    } else {
      EXPECT_EQ(QFileInfo(p).size(), c.size);
      TMemTextFile r;
      EXPECT_EQ(r.LoadFromFile(p, c.cap), 0);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"capped.txt"});
  }
}

namespace {

// A file of /sys that holds fewer bytes than its size says (4096); empty
// when there is none.
QString Short_Sysfs_File() {
  const QDir modules(QStringLiteral("/sys/module"));
  for (const QString& m : modules.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir params(modules.filePath(m) + QStringLiteral("/parameters"));
    for (const QString& name : params.entryList(QDir::Files | QDir::Readable)) {
      const QByteArray path = QFile::encodeName(params.filePath(name));
      struct stat st {};
      if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 1) continue;
      const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      QByteArray bytes(int(st.st_size) + 1, '\0');
      const ssize_t got = ::read(fd, bytes.data(), size_t(bytes.size()));
      ::close(fd);
      if (got > 0 && got < st.st_size) return params.filePath(name);
    }
  }
  return QString();
}

}  // namespace

// A file that returns fewer bytes than its size is not read whole: it is
// refused, never taken with bytes that were not read.
TEST(MemTextFile_Short_Read, AFileShorterThanItsSizeIsRefused) {
  const QString file = Short_Sysfs_File();
  if (file.isEmpty()) GTEST_SKIP() << "no file under /sys/module that holds fewer bytes than its size";
  SCOPED_TRACE(file.toStdString());
  const QString reason = "The file could not be read whole (it changed while it was read).";
  QByteArray bytes("kept");
  QString why;
  EXPECT_EQ(Read_Whole_File(file, TMemTextFile::Default_Max_Bytes, bytes, why), TMemTextFile::Load_Read_Failed);
  EXPECT_EQ(why, reason);
  EXPECT_EQ(bytes, "kept");
  TMemTextFile f;
  f.Writeln("keep");
  EXPECT_EQ(f.LoadFromFile(file), TMemTextFile::Load_Read_Failed);
  EXPECT_EQ(f.LastError(), reason);
  EXPECT_EQ(f.Lines(), QStringList{"keep"});
  QString text("kept");
  EXPECT_EQ(TMemTextFile::Read_Text(file, TMemTextFile::Default_Max_Bytes, text, why), TMemTextFile::Load_Read_Failed);
  EXPECT_EQ(why, reason);
  EXPECT_EQ(text, "kept");
}

TEST_F(MemTextFile_Files, SaveReplacesExistingFile) {
  const QString p = Path("a.txt");
  Write_All(p, "a much longer old content than the new one");
  TMemTextFile f;
  f.Writeln("x");
  ASSERT_TRUE(f.SaveToFile(p, cfUTF8));
  EXPECT_EQ(Read_All(p), Bytes({0xEF, 0xBB, 0xBF, 'x', 0x0D, 0x0A}));
}

TEST(MemTextFile_Lines, ReaderAndIndexes) {
  TMemTextFile f;
  QString s = "junk";
  EXPECT_FALSE(f.Readln(s));
  EXPECT_TRUE(s.isEmpty());

  f.Writeln("a");
  f.Writeln("b");
  f.Writeln("c");
  EXPECT_EQ(f.Count(), 3);
  f.SetReadLine(5);
  EXPECT_EQ(f.GetReadLine(), 0);
  f.SetReadLine(-1);
  EXPECT_EQ(f.GetReadLine(), 0);
  f.SetReadLine(2);
  EXPECT_EQ(f.GetReadLine(), 2);
  EXPECT_TRUE(f.Readln(s));
  EXPECT_EQ(s, "c");
  EXPECT_FALSE(f.Readln(s));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(f.GetReadLine(), 3);

  s = "junk";
  EXPECT_FALSE(f.GetString(-1, s));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_FALSE(f.GetString(3, s));
  EXPECT_TRUE(f.GetString(1, s));
  EXPECT_EQ(s, "b");

  f.Insertln(-4, "first");
  f.Insertln(99, "last");
  f.Insertln(2, "mid");
  EXPECT_EQ(f.Lines(), (QStringList{"first", "a", "mid", "b", "c", "last"}));
  EXPECT_EQ(f.GetText(), "first\r\na\r\nmid\r\nb\r\nc\r\nlast\r\n");
  EXPECT_EQ(f.FileSize(), f.GetText().size());

  f.SetReadLine(1);
  f.SetText("x\ny\r\nz\r");
  EXPECT_EQ(f.Lines(), (QStringList{"x", "y", "z"}));
  EXPECT_EQ(f.GetReadLine(), 1);

  f.Clear();
  EXPECT_EQ(f.Count(), 0);
  EXPECT_EQ(f.GetReadLine(), 0);
  EXPECT_EQ(f.FileSize(), 0);
  EXPECT_EQ(f.GetText(), "");
}

TEST(MemTextFile_Lines, BridgeToIniDocument) {
  TMemTextFile f;
  f.SetText("; head\r\n[A]\r\nKey = 1\r\n");
  TIni_Document ini;
  f.GetStringsToMemIni(ini);
  EXPECT_EQ(ini.Read_Integer("a", "KEY", 0), 1);
  ini.Write_String("A", "New", "v");
  f.SetReadLine(2);
  f.SetStringsFromMemIni(ini);
  EXPECT_EQ(f.GetReadLine(), 0);
  EXPECT_EQ(f.Lines(), (QStringList{"; head", "[A]", "Key = 1", "New=v"}));
}
