// The settings file: defaults written back, files written on Windows, the
// log block, the limits on the times and the device type, atomic saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "Expect_Log.h"
#include "Hostile_Files.h"
#include "INI_Parametry.h"
#include "Ini_Document.h"
#include "MemTextFile.h"
#include "Prevodni_Funkce.h"
#include "Recording_Sink.h"
#include "Test_Files.h"
#include "Textove_Funkce.h"

namespace {

// The file the first start writes, in the order of the reads.
const char* const Default_File =
    "[Language]\r\n"
    "File=%App_Dir%\\Language\\English.lang\r\n"
    "Update_File=0\r\n"
    "\r\n"
    "[Communication]\r\n"
    "Net_Adapter=\r\n"
    "Scan_TimeOut=200\r\n"
    "Comm_TimeOut=200\r\n"
    "Monitoring_Periode=100\r\n"
    "Swap_Scan_IP=0\r\n"
    "Hide_Invalid_Adapters=-1\r\n"
    "\r\n"
    "[Editation]\r\n"
    "Fast_Input_Mode=0\r\n"
    "Float_Dec_Place=4\r\n"
    "Device_Type=0\r\n"
    "\r\n"
    "[Osc_Data_Export]\r\n"
    "File_Encoding=0\r\n"
    "\r\n"
    "[Layout]\r\n"
    "Auto_Load_Save_Forms=0\r\n"
    "Auto_Load_Save_Monitors=0\r\n"
    "Auto_Load_Save_Osc=0\r\n"
    "Auto_Load_Save_User_Prog=0\r\n"
    "\r\n"
    "[Directory]\r\n"
    "Parameters=%App_Dir%\\\r\n"
    "Osciloscope=%App_Dir%\\\r\n"
    "Firmware=%App_Dir%\\\r\n"
    "Layout=%App_Dir%\\\r\n"
    "User_Prog=%App_Dir%\\\r\n";

// A complete file as the Windows program leaves it: ANSI, CRLF, comments, an
// unknown key and section, the token in upper case, a folder outside.
const char* const Windows_File =
    "; written by hand\r\n"
    "[Language]\r\n"
    "File=%APP_DIR%\\Language\\Deutsch.lang\r\n"
    "Update_File=0\r\n"
    "[Communication]\r\n"
    "Net_Adapter=Ethernet \xE9\r\n"
    "Scan_TimeOut=300\r\n"
    "Comm_TimeOut=250\r\n"
    "Monitoring_Periode=50\r\n"
    "Swap_Scan_IP=5\r\n"
    "Hide_Invalid_Adapters=0\r\n"
    "Unknown_Key=keep me\r\n"
    "[Editation]\r\n"
    "Fast_Input_Mode=-1\r\n"
    "Float_Dec_Place=6\r\n"
    "Device_Type=1\r\n"
    "[Osc_Data_Export]\r\n"
    "File_Encoding=1\r\n"
    "[Layout]\r\n"
    "Auto_Load_Save_Forms=-1\r\n"
    "Auto_Load_Save_Monitors=0\r\n"
    "Auto_Load_Save_Osc=1\r\n"
    "Auto_Load_Save_User_Prog=0\r\n"
    "[Directory]\r\n"
    "Parameters=%App_Dir%\\Par\r\n"
    "Osciloscope=%app_dir%\\Osc\\\r\n"
    "Firmware=D:\\Data\\\r\n"
    "Layout=%App_Dir%\\\r\n"
    "User_Prog=%App_Dir%\\User\\\r\n"
    "[Extra]\r\n"
    "x=1\r\n";


// The defaults file is expected in UTF-8 with a byte order mark, so these three bytes are put in
// front of the text.
QByteArray Utf8_Bom(const char* text) { return QByteArray("\xEF\xBB\xBF") + QByteArray(text); }

// Each test gets its own temporary folder with a "Prog" subfolder, which is set as the program
// folder so that %App_Dir% expands to it. TearDown clears it so that no later test resolves paths
// into a removed folder.
class Settings_File : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    app = dir.path() + "/Prog";
    ASSERT_TRUE(QDir().mkpath(app));
    Set_App_Dir(app);
    file = app + "/Parameters.ini";
  }
  void TearDown() override { Set_App_Dir(QString()); }

  // Reads one value straight from the file on disk, apart from TGlobal_Parameters. "<missing>"
  // tells a missing key from an empty one.
  QString Ini_Value(const QString& section, const QString& key) {
    TIni_Document d;
    EXPECT_EQ(d.Load_From_File(file), 0);
    return d.Read_String(section, key, "<missing>");
  }
  // Substring search over everything the sink recorded. The tests clear sink.texts between phases
  // so that each check sees only the latest Load or Save.
  bool Logged(const QString& text) const { return sink.Log().contains(text); }

  QTemporaryDir dir;
  QString app, file;
  Recording_Sink sink;
};

}  // namespace

TEST_F(Settings_File, MissingFileIsCreatedWithDefaultsAndLogged) {
  TGlobal_Parameters p;
  // With no file, Load writes every key with its default in the order of the reads, with CRLF and
  // a byte order mark, and still returns true.
  EXPECT_TRUE(p.Load(file));
  EXPECT_EQ(Read_All(file), Utf8_Bom(Default_File));

  // A stored path has the %App_Dir% token and backslashes. The read expands the token to the
  // program folder and turns the backslashes into slashes.
  EXPECT_EQ(p.Language_File, app + "/Language/English.lang");
  EXPECT_FALSE(p.Update_File);
  EXPECT_EQ(p.Net_Adapter, "");
  EXPECT_EQ(p.Scan_TimeOut, 200);
  EXPECT_EQ(p.Comm_TimeOut, 200);
  EXPECT_EQ(p.Monitoring_Periode, 100);
  EXPECT_FALSE(p.Swap_Scan_IP);
  EXPECT_TRUE(p.Hide_Invalid_Adapters);
  EXPECT_FALSE(p.Fast_Input_Mode);
  EXPECT_EQ(p.Float_Dec_Place, 4);
  EXPECT_EQ(p.Device_Type, 0);
  EXPECT_EQ(p.File_Encoding, 0);
  EXPECT_FALSE(p.Auto_Load_Save_Forms || p.Auto_Load_Save_Monitors || p.Auto_Load_Save_Osc ||
               p.Auto_Load_Save_User_Prog);
  // Each folder is stored as "%App_Dir%\" and so reads as app + "/".
  for (const QString* d : {&p.Parameters_Dir, &p.Osciloscope_Dir, &p.Firmware_Dir, &p.Layout_Dir, &p.User_Prog_Dir})
    EXPECT_EQ(*d, app + "/");

  // The whole block, piece by piece with its colour and style.
  const std::vector<Recorded_Text> expected = {
      {QString(108, '~') + "\n", Log_Colour::Black, TFont_Style::Plain},
      {"Loading global parameters from INI files>>>>> \n", Log_Colour::Black, TFont_Style::Plain},
      {"   - ", Log_Colour::Black, TFont_Style::Plain},
      {"File:  ", Log_Colour::Black, TFont_Style::Plain},
      {file + "\n", Log_Colour::Blue, TFont_Style::Plain},
      {"   - ", Log_Colour::Black, TFont_Style::Plain},
      {"New items added to file\n", Log_Colour::Magenta, TFont_Style::Bold},
      {">>>>> ", Log_Colour::Black, TFont_Style::Plain},
      {"Reading completed", Log_Colour::Green, TFont_Style::Bold},
      {" <<<<<\n", Log_Colour::Black, TFont_Style::Plain},
  };
  // Expect_Log checks each recorded piece with its colour and style in order.
  // ASSERT_NO_FATAL_FAILURE stops the test if that helper failed fatally.
  ASSERT_NO_FATAL_FAILURE(Expect_Log(sink, expected));

  // A second start finds every key: nothing added, the file untouched.
  sink.texts.clear();
  TGlobal_Parameters again;
  EXPECT_TRUE(again.Load(file));
  // Every key was found, so there is no "new items" line and the file is not rewritten, as the
  // byte compare below shows.
  EXPECT_FALSE(Logged("New items added to file"));
  EXPECT_TRUE(Logged(">>>>> Reading completed <<<<<\n"));
  EXPECT_EQ(Read_All(file), Utf8_Bom(Default_File));
}

TEST_F(Settings_File, BadNumberInTheOnlyKeyIsReplacedAndTheRestAdded) {
  Write_All(file, "[Communication]\r\nScan_TimeOut=abc\r\n");
  TGlobal_Parameters p;
  EXPECT_TRUE(p.Load(file));
  // "abc" is no integer, so the default 200 is used and also written back over it in place.
  EXPECT_EQ(p.Scan_TimeOut, 200);
  EXPECT_TRUE(Logged("New items added to file"));
  TMemTextFile f;
  ASSERT_EQ(f.LoadFromFile(file), 0);
  const QStringList lines = f.Lines();
  // The existing section first, its key replaced in place, the missing ones after it.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "[Communication]");
  EXPECT_EQ(lines[1], "Scan_TimeOut=200");
  // The keys missing from the existing section are appended after its one key, and the other
  // sections follow in the order of the reads.
  EXPECT_EQ(lines[2], "Net_Adapter=");
  TIni_Document d;
  // GetStringsToMemIni hands the lines just read to the document, so sections and keys can be
  // counted with the reads.
  f.GetStringsToMemIni(d);
  EXPECT_EQ(d.Read_Sections(),
            (QStringList{"Communication", "Language", "Editation", "Osc_Data_Export", "Layout", "Directory"}));
  int keys = 0;
  for (const QString& s : d.Read_Sections()) keys += d.Read_Section(s).size();
  // 21 is the key count of Default_File: 2 + 6 + 3 + 1 + 4 + 5. Each key is now present exactly
  // once.
  EXPECT_EQ(keys, 21);
}

TEST_F(Settings_File, WindowsFileIsReadAndKeptOnSave) {
  Write_All(file, Windows_File);
  TGlobal_Parameters p;
  EXPECT_TRUE(p.Load(file));
  EXPECT_FALSE(Logged("New items added to file"));
  // Nothing is missing, so the file keeps its ANSI bytes, its comment and its unknown entries.
  EXPECT_EQ(Read_All(file), QByteArray(Windows_File));  // nothing to add: not rewritten

  // The token is matched without regard to case, so "%APP_DIR%" and "%app_dir%" both expand.
  EXPECT_EQ(p.Language_File, app + "/Language/Deutsch.lang");
  EXPECT_EQ(p.Net_Adapter, QString::fromUtf16(u"Ethernet \u00E9"));
  EXPECT_EQ(p.Scan_TimeOut, 300);
  EXPECT_EQ(p.Comm_TimeOut, 250);
  EXPECT_EQ(p.Monitoring_Periode, 50);
  // Swap_Scan_IP=5 is read as true, and Auto_Load_Save_Osc=1 below likewise.
  EXPECT_TRUE(p.Swap_Scan_IP);  // any nonzero value
  EXPECT_FALSE(p.Hide_Invalid_Adapters);
  EXPECT_TRUE(p.Fast_Input_Mode);
  EXPECT_EQ(p.Float_Dec_Place, 6);
  EXPECT_EQ(p.Device_Type, 1);
  EXPECT_EQ(p.File_Encoding, 1);
  EXPECT_TRUE(p.Auto_Load_Save_Forms);
  EXPECT_FALSE(p.Auto_Load_Save_Monitors);
  EXPECT_TRUE(p.Auto_Load_Save_Osc);
  EXPECT_FALSE(p.Auto_Load_Save_User_Prog);
  // "Par" has no trailing separator. The read adds one.
  EXPECT_EQ(p.Parameters_Dir, app + "/Par/");
  EXPECT_EQ(p.Osciloscope_Dir, app + "/Osc/");
  // A folder outside the program folder keeps its absolute path and has its backslashes turned
  // into slashes.
  EXPECT_EQ(p.Firmware_Dir, "D:/Data/");
  EXPECT_EQ(p.Layout_Dir, app + "/");
  EXPECT_EQ(p.User_Prog_Dir, app + "/User/");

  ASSERT_TRUE(p.Save(file));
  TMemTextFile f;
  ASSERT_EQ(f.LoadFromFile(file), 0);
  // The save writes UTF-8 with a byte order mark even though the file was ANSI.
  EXPECT_EQ(f.Loaded_Encoding(), TText_Encoding::UTF8_BOM);
  const QStringList lines = f.Lines();
  // The comment, the unknown key and the trailing unknown section survive the save.
  EXPECT_EQ(lines.first(), "; written by hand");
  EXPECT_TRUE(lines.contains("Unknown_Key=keep me"));
  EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"[Extra]", "x=1"}));
  // Folders inside the program folder are written back with the token in the spelling "%App_Dir%"
  // and with backslashes, whatever case the file used.
  EXPECT_TRUE(lines.contains("File=%App_Dir%\\Language\\Deutsch.lang"));
  EXPECT_TRUE(lines.contains("Net_Adapter=" + QString::fromUtf16(u"Ethernet \u00E9")));
  // A true value is written as -1, so the 5 and the 1 read from the file become -1.
  EXPECT_TRUE(lines.contains("Swap_Scan_IP=-1"));
  EXPECT_TRUE(lines.contains("Auto_Load_Save_Osc=-1"));
  EXPECT_TRUE(lines.contains("Parameters=%App_Dir%\\Par\\"));
  EXPECT_TRUE(lines.contains("Osciloscope=%App_Dir%\\Osc\\"));
  EXPECT_TRUE(lines.contains("Firmware=D:/Data/"));
  // The line count equals the original, so every key was rewritten in place and nothing was added
  // or dropped.
  EXPECT_EQ(f.Count(), TMemTextFile::Split_Lines(QString::fromLatin1(Windows_File)).size());
}

TEST_F(Settings_File, SaveStoresFoldersInsideTheProgramFolderWithTheToken) {
  TGlobal_Parameters p;
  ASSERT_TRUE(p.Load(file));
  struct Case {
    QString folder;
    QString stored;
  } cases[] = {
      {app + "/fw/", "%App_Dir%\\fw\\"},
      {app + "/", "%App_Dir%\\"},
      {app + "x/fw/", app + "x/fw/"},                 // not inside: a longer folder name
      {app.toUpper() + "/fw/", app.toUpper() + "/fw/"},  // Linux paths are case-sensitive
      {"/data/", "/data/"},
  };
  // Each case sets the folder, saves, checks the stored text and loads it back to the same folder.
  // "%App_Dir%" is used only when the folder lies below the program folder, matched
  // case-sensitively and at a separator boundary: app + "x" is not inside.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    p.Firmware_Dir = c.folder;
    ASSERT_TRUE(p.Save(file));
    EXPECT_EQ(Ini_Value("Directory", "Firmware"), c.stored);
    TGlobal_Parameters back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.Firmware_Dir, c.folder);
  }
}

TEST_F(Settings_File, UpdateFileIsUsedOnce) {
  Write_All(file, "[Language]\r\nUpdate_File=1\r\n");
  TGlobal_Parameters first;
  ASSERT_TRUE(first.Load(file));
  EXPECT_TRUE(first.Update_File);
  // Load reads 1 and right away writes 0 to the file, so an update requested there takes effect
  // once.
  EXPECT_EQ(Ini_Value("Language", "Update_File"), "0");
  first.Save(file);  // the save never writes the key
  TGlobal_Parameters second;
  ASSERT_TRUE(second.Load(file));
  EXPECT_FALSE(second.Update_File);
}

// The three times are kept as read, and their *_Used() accessors clamp them to 10..10000 ms with a
// log line. Device_Type is clamped to 0..2 at load, also with a log line. An out-of-range
// File_Encoding becomes 0 and a stored minimum integer counts as missing; neither of these two is
// logged.
TEST_F(Settings_File, ValuesThatAreLimitedWhenUsed) {
  struct Case {
    const char* name;
    const char* ini;
    std::function<void(const TGlobal_Parameters&)> check;
    const char* log;  // expected limit line, or nullptr for none
  } cases[] = {
      {"zero time-out used as 10", "[Communication]\r\nComm_TimeOut=0\r\n",
       [](const TGlobal_Parameters& p) {
         EXPECT_EQ(p.Comm_TimeOut, 0);
         EXPECT_EQ(p.Comm_TimeOut_Used(), 10);
       },
       "Comm_TimeOut  0 ms is out of range 10..10000 ms, 10 ms is used\n"},
      {"long scan used as 10000", "[Communication]\r\nScan_TimeOut=20000\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.Scan_TimeOut_Used(), 10000); },
       "Scan_TimeOut  20000 ms is out of range 10..10000 ms, 10000 ms is used\n"},
      {"negative period used as 10", "[Communication]\r\nMonitoring_Periode=-5\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.Monitoring_Periode_Used(), 10); },
       "Monitoring_Periode  -5 ms is out of range 10..10000 ms, 10 ms is used\n"},
      {"limits themselves are fine", "[Communication]\r\nScan_TimeOut=10\r\nComm_TimeOut=10000\r\n",
       [](const TGlobal_Parameters& p) {
         EXPECT_EQ(p.Scan_TimeOut_Used(), 10);
         EXPECT_EQ(p.Comm_TimeOut_Used(), 10000);
       },
       nullptr},
      {"device type 7 is 2", "[Editation]\r\nDevice_Type=7\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.Device_Type, 2); },
       "Device_Type  7 is out of range 0..2, 2 is used\n"},
      {"device type -1 is 0", "[Editation]\r\nDevice_Type=-1\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.Device_Type, 0); },
       "Device_Type  -1 is out of range 0..2, 0 is used\n"},
      {"device type 2 stays", "[Editation]\r\nDevice_Type=2\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.Device_Type, 2); }, nullptr},
      {"file encoding 7 reads as 0", "[Osc_Data_Export]\r\nFile_Encoding=7\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.File_Encoding, 0); }, nullptr},
      {"stored most negative integer counts as missing", "[Editation]\r\nFloat_Dec_Place=-2147483648\r\n",
       [](const TGlobal_Parameters& p) { EXPECT_EQ(p.Float_Dec_Place, 4); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write_All(file, c.ini);
    sink.texts.clear();
    TGlobal_Parameters p;
    ASSERT_TRUE(p.Load(file));
    c.check(p);
    // A limit line must appear exactly when the case expects one, and in magenta.
    const bool limited = Logged(" is out of range ");
    EXPECT_EQ(limited, c.log != nullptr) << sink.Log().toStdString();
    if (c.log) {
      EXPECT_TRUE(Logged(QString("   - ") + c.log)) << sink.Log().toStdString();
      for (const Recorded_Text& t : sink.texts)
        if (t.text.contains(" is out of range ")) {
          EXPECT_EQ(t.colour, Log_Colour::Magenta);
        }
    }
    // The file keeps what the user wrote, also through a save.
    const QString key = QString::fromLatin1(c.ini).section('\n', 1, 1).section('=', 0, 0);
    // Text before ']' is "[Communication"; dropping the bracket leaves "Communication".
    const QString section = QString::fromLatin1(c.ini).section(']', 0, 0).mid(1);
    // This is the value on disk after the load, which may have added other keys.
    const QString before = Ini_Value(section, key);
    EXPECT_NE(before, "<missing>");
    ASSERT_TRUE(p.Save(file));
    // These two keys are left out of the check, since for them the value used differs from the
    // stored text.
    if (key != "File_Encoding" && key != "Float_Dec_Place") {
      EXPECT_EQ(Ini_Value(section, key), before);
    }
  }
}

TEST_F(Settings_File, DeviceTypeIsNeverWritten) {
  Write_All(file, "[Editation]\r\nDevice_Type=2\r\n");
  for (int i = 0; i < 3; ++i) {
    TGlobal_Parameters p;
    ASSERT_TRUE(p.Load(file));
    EXPECT_EQ(p.Device_Type, 2);
    // The value is changed before each of three saves, and the file must still say 2.
    p.Device_Type = 0;
    ASSERT_TRUE(p.Save(file));
    EXPECT_EQ(Ini_Value("Editation", "Device_Type"), "2");
  }
}

TEST_F(Settings_File, Utf16FileStaysUtf16) {
  TMemTextFile f;
  f.SetText("[Editation]\r\nFloat_Dec_Place=3\r\n");
  // The file is made in UTF-16 with TMemTextFile itself, so only the load and save below decide
  // the encoding kept.
  ASSERT_TRUE(f.SaveToFile(file, cfUNICODE));
  TGlobal_Parameters p;
  ASSERT_TRUE(p.Load(file));
  EXPECT_EQ(p.Float_Dec_Place, 3);
  ASSERT_TRUE(p.Save(file));
  ASSERT_EQ(f.LoadFromFile(file), 0);
  // Keys were added by the load and a save followed, yet the file stays UTF-16 LE with its own
  // lines first.
  EXPECT_EQ(f.Loaded_Encoding(), TText_Encoding::UTF16_LE);
  EXPECT_EQ(f.Lines().mid(0, 2), (QStringList{"[Editation]", "Float_Dec_Place=3"}));
}

// A NUL byte in the file does not end it: the keys after it are read, and the
// write-back of the missing keys keeps them and the NUL.
TEST_F(Settings_File, NulByteKeepsTheKeysAfterIt) {
  const char text[] =
      "[Communication]\r\nNet_Adapter=a\0b\r\n"
      "[Editation]\r\nDevice_Type=2\r\nFloat_Dec_Place=6\r\n";
  // sizeof text counts the array's closing NUL. Subtracting 1 drops only that one and keeps the
  // NUL inside Net_Adapter.
  Write_All(file, QByteArray(text, int(sizeof text) - 1));
  TGlobal_Parameters p;
  ASSERT_TRUE(p.Load(file));
  EXPECT_TRUE(Logged("New items added to file"));
  EXPECT_EQ(p.Device_Type, 2);
  EXPECT_EQ(p.Float_Dec_Place, 6);
  // The length 3 keeps the NUL in the expected string.
  EXPECT_EQ(p.Net_Adapter, QString::fromUtf16(u"a\0b", 3));
  EXPECT_EQ(Ini_Value("Editation", "Device_Type"), "2");
  EXPECT_EQ(Ini_Value("Editation", "Float_Dec_Place"), "6");
  EXPECT_EQ(Ini_Value("Communication", "Net_Adapter"), QString::fromUtf16(u"a\0b", 3));
  // Scan_TimeOut was added by the load, so the write-back happened with the NUL and the keys after
  // it intact.
  EXPECT_EQ(Ini_Value("Communication", "Scan_TimeOut"), "200");  // added
}

TEST_F(Settings_File, FailuresAreReportedAndLoseNothing) {
  // The settings file's name is taken by a folder: it cannot be read, so it
  // is not written either; the defaults are used.
  ASSERT_TRUE(QDir().mkdir(file));
  TGlobal_Parameters p;
  // A folder under the file's name cannot be read. Load returns false, uses the defaults and does
  // not write.
  EXPECT_FALSE(p.Load(file));
  EXPECT_EQ(p.Scan_TimeOut, 200);
  EXPECT_TRUE(Logged("   - File could not be read:  "));
  EXPECT_FALSE(Logged("New items added to file"));
  EXPECT_TRUE(Logged(">>>>> Reading completed <<<<<\n"));
  EXPECT_TRUE(QFileInfo(file).isDir());

  sink.texts.clear();
  // Save also refuses, because the existing file cannot be read first, and the folder stays.
  EXPECT_FALSE(p.Save(file));
  EXPECT_TRUE(Logged("Settings file could not be read:  " + file));
  EXPECT_TRUE(QFileInfo(file).isDir());

  // A folder that does not exist: nothing can be written.
  sink.texts.clear();
  const QString lost = app + "/missing/Parameters.ini";
  // Here the file cannot be created, so the defaults are not written and "new items" is not
  // logged.
  EXPECT_FALSE(p.Load(lost));
  EXPECT_TRUE(Logged("   - File could not be written:  "));
  EXPECT_FALSE(Logged("New items added to file"));
  sink.texts.clear();
  EXPECT_FALSE(p.Save(lost));
  EXPECT_TRUE(Logged("Settings file could not be written:  " + lost));
  // Each piece of the save failure message is red, and no missing folder is created.
  for (const Recorded_Text& t : sink.texts) EXPECT_EQ(t.colour, Log_Colour::Red);
  EXPECT_FALSE(QFileInfo::exists(app + "/missing"));
}

// A settings file that cannot be read whole (larger than the cap, even
// beyond 2 GiB; a FIFO; a link to a device) is never replaced, neither by
// the load nor by a save: the defaults are used and the reason is logged.
TEST_F(Settings_File, UnreadableFileIsNeverReplaced) {
  const QByteArray head = "[Communication]\r\nNet_Adapter=eth7\r\n";
  // Each hostile case makes a file that cannot be read whole and carries the reason expected in
  // the log.
  for (const THostile_File& c : Hostile_Files(Settings_File_Max_Bytes, "4 MiB", head)) {
    SCOPED_TRACE(c.name);
    QFile::remove(file);
    ASSERT_TRUE(c.make(file));
    const QFileInfo before(file);
    THang_Guard guard("reading the settings file");
    sink.texts.clear();
    TGlobal_Parameters p;
    EXPECT_FALSE(p.Load(file));
    // The head of the file is not used: Net_Adapter keeps its default.
    EXPECT_EQ(p.Net_Adapter, QString());
    EXPECT_TRUE(Logged(QStringLiteral("   - File could not be read:  ") + c.reason)) << sink.Log().toStdString();
    EXPECT_FALSE(Logged("New items added to file"));
    p.Net_Adapter = "eth0";
    EXPECT_FALSE(p.Save(file));
    EXPECT_TRUE(Logged(QStringLiteral("Settings file could not be read:  ") + file + "  (" + c.reason));
    const QFileInfo after(file);
    // Size, kind and first bytes are compared with the state before, so neither Load nor Save
    // replaced the file.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.isFile(), before.isFile());
    if (before.isFile()) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.read(head.size()), head);
    }
  }
  // The largest file that is read is read (complete: nothing to add).
  QFile::remove(file);
  // A complete defaults file, filled out to exactly Settings_File_Max_Bytes, is still read. Since
  // no key is missing, it is not rewritten.
  const QByteArray complete = QByteArray(Default_File).replace("Net_Adapter=\r\n", "Net_Adapter=eth7\r\n");
  ASSERT_TRUE(Make_Sparse_File(file, Settings_File_Max_Bytes, complete + "[Zeros]\r\n"));
  TGlobal_Parameters p;
  EXPECT_TRUE(p.Load(file));
  EXPECT_EQ(p.Net_Adapter, "eth7");
  EXPECT_EQ(QFileInfo(file).size(), Settings_File_Max_Bytes);
}

// A file at the cap that would grow beyond it (keys added by the load, a
// setting changed by a save) is not written: the program writes no settings
// file that it would refuse at the next start. The values are read, the
// reason is logged and the file keeps every byte.
TEST_F(Settings_File, FileAtTheCapIsNotSavedBeyondIt) {
  const QByteArray head = "[Communication]\r\nNet_Adapter=eth7\r\n";
  const QString reason = "The file would be larger than 4 MiB, the most a file of this kind holds.";
  ASSERT_TRUE(Make_Sparse_File(file, Settings_File_Max_Bytes, head + "[Zeros]\r\n"));
  // Besides size and head, the folder must hold only the settings file, so a refused save leaves
  // no other file behind.
  const auto kept = [&] {
    EXPECT_EQ(QFileInfo(file).size(), Settings_File_Max_Bytes);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(head.size() + 1), head + '[');
    EXPECT_EQ(QDir(app).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
  };
  TGlobal_Parameters p;
  // The values are read, but the keys to add would take the file past the cap, so Load returns
  // false and writes nothing.
  EXPECT_FALSE(p.Load(file));
  EXPECT_EQ(p.Net_Adapter, "eth7");
  EXPECT_TRUE(Logged(QStringLiteral("   - File could not be written:  ") + reason)) << sink.Log().toStdString();
  EXPECT_FALSE(Logged("New items added to file"));
  kept();
  p.Net_Adapter = "eth0";
  EXPECT_FALSE(p.Save(file));
  EXPECT_TRUE(Logged(QStringLiteral("Settings file could not be written:  ") + file + "  (" + reason + ")"));
  kept();
}

TEST_F(Settings_File, ProgramInstanceUsesTheProgramFolderAndSetsDecimals) {
  Write_All(file, "[Editation]\r\nFloat_Dec_Place=7\r\n");
  // The program instance reads Parameters.ini from the program folder set in SetUp.
  EXPECT_EQ(Parameters_File_Name(), file);
  EXPECT_TRUE(Load_Global_Parameters());
  EXPECT_EQ(Global_Parameters().Float_Dec_Place, 7);
  // Loading the global instance also sets the decimal places used by the conversion functions.
  EXPECT_EQ(Float_Dec_Place(), 7);
  Global_Parameters().Net_Adapter = "eth0";
  EXPECT_TRUE(Save_Global_Parameters());
  EXPECT_EQ(Ini_Value("Communication", "Net_Adapter"), "eth0");
  // The global decimal places are reset to the default 4 so that later tests do not inherit 7.
  Set_Float_Dec_Place(4);
}

TEST_F(Settings_File, ArchiveToolIsOptionalReadAndKept) {
  // Missing: empty, and the file is complete without it.
  {
    TGlobal_Parameters p;
    ASSERT_TRUE(p.Load(file));
    EXPECT_EQ(p.Archive_Tool, "");
    ASSERT_TRUE(p.Save(file));
    // Archive_Tool is not among the defaults, and an empty one is not written by a save either.
    EXPECT_EQ(Ini_Value("Directory", "Archive_Tool"), "<missing>");
  }
  // Set: read as written and kept on save.
  TIni_Document d;
  ASSERT_EQ(d.Load_From_File(file), 0);
  // The key is written by the document directly and must then be read and kept by Load and Save.
  d.Write_String("Directory", "Archive_Tool", "/opt/7-Zip/7zz");
  ASSERT_TRUE(d.Save_To_File(file, cfUTF8));
  TGlobal_Parameters p;
  ASSERT_TRUE(p.Load(file));
  EXPECT_EQ(p.Archive_Tool, "/opt/7-Zip/7zz");
  ASSERT_TRUE(p.Save(file));
  EXPECT_EQ(Ini_Value("Directory", "Archive_Tool"), "/opt/7-Zip/7zz");
}
