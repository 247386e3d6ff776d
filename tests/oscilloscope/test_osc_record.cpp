// Record files, the layout's oscilloscope section and the CSV export: a save
// compared byte for byte with a small golden file and read back into the
// lists, the header and the sample memory; malformed files that must change
// nothing; rows found again by their address; the layout variant with its one
// data-loss question; the CSV golden files in both encodings; the front ends'
// refusals and logs.
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <bit>
#include <cstdio>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

#include "Comm_Progress_Thread.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Funkce_Rozlozeni.h"
#include "Grid_Osc_Axis_Func.h"
#include "Grid_Osc_Trigger_Func.h"
#include "Hostile_Files.h"
#include "INI_Parametry.h"
#include "Link_Context.h"
#include "Def_Comm.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Peak_Memory.h"
#include "Osc_Control_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Func.h"
#include "Osc_Line_Point_Func.h"
#include "Osc_Record_File.h"
#include "Osc_Record_Texts.h"
#include "Osc_Trigger_Func.h"
#include "Recording_Sink.h"
#include "Test_Files.h"

// Texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace Osc_Fixture;

QString Data_File(const QString& name) {
  return QString::fromLocal8Bit(qgetenv("KRV_SOURCE_DIR")) + QStringLiteral("/tests/oscilloscope/data/") + name;
}

// Compares with a golden file; KRV_UPDATE_GOLDEN=1 rewrites it instead.
void Expect_Golden(const QByteArray& actual, const QString& name) {
  const QString path = Data_File(name);
  if (qgetenv("KRV_UPDATE_GOLDEN") == "1") {
    Write_All(path, actual);
    return;
  }
  const QByteArray golden = Read_All(path);
  EXPECT_EQ(actual.size(), golden.size()) << name.toStdString();
  EXPECT_TRUE(actual == golden) << name.toStdString() << " differs from the golden file";
}

QString Text_Of(const QByteArray& bytes) { return TMemTextFile::Decode_Bytes(bytes); }
QByteArray UTF16_Of(const QString& text) { return TMemTextFile::Encode_Lines(TMemTextFile::Split_Lines(text), cfUNICODE); }

// Counts the progress a job shows.
struct Progress_Count : TProgress_Display {
  void Set_Progress_Maximum(int m) override {
    maximum = m;
    position = 0;
  }
  void Step_Progress() override {
    ++position;
    within = within && position <= maximum;
  }
  int maximum = 0, position = 0;
  bool within = true;
};

// A record of 250 words: a sample of four words (Speed, Position's two
// words, Ratio) in a ring of 62 samples starting at 5, 70 samples written.
constexpr int32_t Memory = 250;
int32_t Word_At(int i) {
  if (i == 7) return std::numeric_limits<int32_t>::min();
  if (i == 11) return std::numeric_limits<int32_t>::max();
  return (i % 3 == 0 ? -1 : 1) * (i * 7919 % 100003);
}
T_Osc_Record_Info Small_Info() {
  T_Osc_Record_Info info;
  info.Value = {Memory, 50, 2, 62, 4, 70, 5, 0, 0, 50};
  return info;
}

class Record : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(Param_Table());
    Osc_Channels().Init();
    Osc_Triggers().Init();
    Osc_Y_Axes().Init();
    // Offline: the redraw's channel set-up sends nothing and stores the word count.
    Link_Context().link->Comm_Offline = true;
    Fix_Param_Table().Store_Fix_Param_Info(Fix_Index::Osc_Sample_Words, 0, 1);
    Start_Recorder();
    Osc_Record_File_Name().clear();
    Global_Parameters().Osciloscope_Dir = dir.path() + QLatin1Char('/');
    Global_Parameters().File_Encoding = 0;

    T_Osc_Settings_Hooks& s = Osc_Settings_Hooks();
    s = {};
    s.Column_Widths = [this](T_Osc_Grid g) { return widths[int(g)]; };
    s.Set_Column_Widths = [this](T_Osc_Grid g, const std::vector<int>& w) {
      for (size_t i = 0; i < w.size() && i < widths[int(g)].size(); ++i)
        if (w[i] != Osc_Width_Keep) widths[int(g)][i] = w[i];
    };
    s.Hide_Cursors = [this] { ++cursors_hidden; };

    T_Osc_Record_Hooks& h = Osc_Record_Hooks();
    h = {};
    h.Open_File = [this](const T_Osc_File_Dialog& d) {
      dialogs.push_back(d);
      return chosen;
    };
    h.Save_File = h.Open_File;
    h.Run_Job = [this](const T_Job& job) {
      progress = Progress_Count{};
      return Run_Job(job, &progress);
    };
    h.Show_Record_Controls = [this](const T_Osc_Record_Info& info) { controls.push_back(info); };
    h.Now = [] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)); };
  }
  void TearDown() override {
    Osc_Recorder().Init();
    Osc_Settings_Hooks() = {};
    Osc_Record_Hooks() = {};
    Link_Context().link->Comm_Offline = false;
    Link_Context().link->Comm_Error_Latch = false;
  }

  // Recording control on the program's lists, no record held; its time-base
  // updates counted with the rows recorded at each.
  void Start_Recorder() {
    Osc_Recorder().Init();
    auto update = Osc_Channels().Hooks.Update_Time_Base;
    Osc_Channels().Hooks.Update_Time_Base = [this, update] {
      time_base_recorded.push_back(Osc_Channels().Count_Recorded());
      update();
    };
  }
  bool Held() const { return Osc_Recorder().Record_Valid(); }
  const T_Osc_Record_Info& Held_Info() const { return Osc_Recorder().Record_Info(); }
  // The data-loss questions asked so far.
  int Questions() const { return Boxes_With(Lang_Text(7, 15)); }

  // The lists of the small record: three recorded channels of one, two and
  // one words, a fourth channel not recorded; two triggers, the second
  // enabled; three Y axes set apart from their defaults.
  void Fill_Small_Lists() {
    T_Osc_Channel_List& c = Osc_Channels();
    ASSERT_EQ(c.Add(Speed, 0, false), 0);
    ASSERT_EQ(c.Add(Position, 1, false), 0);
    ASSERT_EQ(c.Add(Ratio, 0, false), 0);
    ASSERT_EQ(c.Add(Motor, 0, false), 0);
    c.Channel(4).Enable = false;
    c.Set_Cell(2, Osc_Channel_Col::Scale, QStringLiteral("0.5"));
    c.Channel(2).Gain = 0.5;
    c.Set_Cell(2, Osc_Channel_Col::Y_Axis, c.Axis_Names()[3]);
    c.Set_Cell(3, Osc_Channel_Col::Y_Axis, c.Axis_Names()[1]);
    c.Channel(3).Visible = false;
    c.Channel(3).Line_Style = 2;
    c.Channel(3).Line_Width = 3;
    c.Channel(3).Point_Visible = true;
    c.Channel(3).Point_Symbol = 5;
    c.Channel(3).Point_Size = 7;
    c.Channel(3).Point_Border_Width = 2;
    T_Osc_Trigger_List& t = Osc_Triggers();
    ASSERT_EQ(t.Add(Count, 0), 0);
    ASSERT_EQ(t.Add(Motor, 1), 0);
    t.Toggle_Enable(2);
    t.Set_Cell(2, Osc_Trigger_Col::Edge, t.Edge_Names()[1]);
    t.Set_Level(2, 1385, QStringLiteral("100.0"));
    t.Set_Cell(2, Osc_Trigger_Col::Pretrigger, QStringLiteral("25"));
    T_Osc_Axis_List& a = Osc_Y_Axes();
    a.Axis(1).Caption = QStringLiteral("Speed \\= rpm");
    T_Osc_Y_Axis& ratio = a.Axis(2);
    ratio.Caption = QStringLiteral("Ratio");
    ratio.Auto_Range = false;
    ratio.Min_Text = QStringLiteral("-1.5");
    ratio.Max_Text = QStringLiteral("2 000.0");
    ratio.Start = -1.5;
    ratio.Stop = 2000.0;
    ratio.Scaling = TOsc_Scaling::Log;
    ratio.Reversed = true;
    ratio.Autohide = false;
    a.Axis(4).Caption = QStringLiteral("Position");
  }
  // The small record held, as a recording leaves it.
  // more_rows adds rows to the lists before the record is held (not recorded,
  // so that the header's four words per sample stay).
  // The small record alone: no rows of a case before.
  void Fresh_Small_Record() {
    Osc_Recorder().Drop_Record();
    Osc_Channels().Delete_All();
    Osc_Triggers().Delete_All();
    Fill_Small_Record();
  }

  void Fill_Small_Record(int mode = 0, int window = 50, const std::function<void()>& more_rows = {}) {
    Osc_Recorder().Drop_Record();
    Fill_Small_Lists();
    if (more_rows) more_rows();
    T_Osc_Buffer& b = Osc_Buffer();
    b.Set_Length(Memory);
    for (int i = 0; i < Memory; ++i) b.Set_Word(i, Word_At(i));
    ASSERT_TRUE(b.Start(70, 5, 62, mode, window, 4));
    T_Osc_Record_Info info = Small_Info();
    info[T_Osc_Record_Info::Mode] = mode;
    info[T_Osc_Record_Info::Window_Percent] = window;
    Osc_Recorder().Set_File_Record(info);
  }

  T_Osc_Settings_Part Lists_Now() const {
    return Osc_Settings_Part_Of(Osc_Channels(), Osc_Triggers(), Osc_Program_Settings_Hooks(), Held_Info());
  }
  std::vector<int32_t> Words_Now() const {
    const T_Osc_Buffer& b = Osc_Buffer();
    return std::vector<int32_t>(b.Data(), b.Data() + b.Length());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  int Boxes_With(const QString& text) const {
    int n = 0;
    for (const auto& b : sink.boxes) n += b.message.startsWith(text) ? 1 : 0;
    return n;
  }

  // The held record saved into a record file, then nothing held, other lists
  // and the file opened again: the lists as the file gives them back.
  T_Osc_Settings_Part Through_Record_File(const QString& name) {
    chosen = Path(name);
    EXPECT_TRUE(Save_Osc_Record_File());
    Forget_Lists();
    EXPECT_TRUE(Open_Osc_Record_File());
    return Lists_Now();
  }
  // The same through a layout file (its oscilloscope section holds no record).
  T_Osc_Settings_Part Through_Layout_File(const QString& name) {
    TIni_Document layout;
    EXPECT_TRUE(Save_Osc_Zaznamu_Cast_1(layout));
    QString error;
    EXPECT_TRUE(Save_Layout_File(layout, Path(name), &error)) << error.toStdString();
    Forget_Lists();
    TIni_Document read;
    EXPECT_TRUE(Load_Layout_File(read, Path(name)));
    EXPECT_TRUE(Load_Osc_Zaznamu_Cast_1(read));
    return Lists_Now();
  }
  void Forget_Lists() {
    Start_Recorder();
    Osc_Channels().Delete_All();
    Osc_Triggers().Delete_All();
    ASSERT_EQ(Osc_Channels().Add(Spare, 0, false), 0);
    Osc_Y_Axes().Init();
    for (auto& w : widths) std::fill(w.begin(), w.end(), 1);
  }

  QTemporaryDir dir;
  Recording_Sink sink;
  Progress_Count progress;
  std::array<std::vector<int>, Osc_Grid_Count> widths{
      std::vector<int>{60, 20, 250, 70, 75, 70, 47, 68, 78}, std::vector<int>{60, 20, 250, 70, 80, 80, 90},
      std::vector<int>{70, 120, 60, 80, 80, 60, 60, 60}};
  std::vector<T_Osc_File_Dialog> dialogs;
  QString chosen;
  std::vector<int> time_base_recorded;  // recorded rows at each time-base update
  int cursors_hidden = 0;
  std::vector<T_Osc_Record_Info> controls;  // headers the time-base controls were given
};

// ---- Round trip ---------------------------------------------------------------------------

TEST_F(Record, SavedFileMatchesTheGoldenFileAndReadsBackIntoListsHeaderAndMemory) {
  Fill_Small_Record();
  const T_Osc_Settings_Part saved_lists = Lists_Now();
  chosen = Path(QStringLiteral("small.txt"));  // the extension is replaced
  ASSERT_TRUE(Save_Osc_Record_File());
  const QString file = Path(QStringLiteral("small.Osc_KRV"));
  EXPECT_EQ(Osc_Record_File_Name(), file);
  EXPECT_TRUE(progress.within);
  EXPECT_EQ(progress.maximum, Memory / 100 + 7);
  EXPECT_GE(progress.position, 4);  // the first, two full Data keys, the last
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Title, QStringLiteral("Save oscilloscope record"));
  EXPECT_EQ(dialogs[0].Filter, QStringLiteral("Osc_KRV (*.Osc_KRV)|*.Osc_KRV"));
  const QByteArray bytes = Read_All(file);
  Expect_Golden(bytes, QStringLiteral("record_small.Osc_KRV"));

  // The form a reader relies on.
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QStringList lines = TMemTextFile::Split_Lines(Text_Of(bytes));
  EXPECT_EQ(lines.first(), QStringLiteral("[Channels]"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Row_005=")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Row_003=")));  // the two triggers closed
  EXPECT_EQ(lines.last(), QString());
  for (const QString& s : {QStringLiteral("[Triggers]"), QStringLiteral("[Y_Axis]"), QStringLiteral("[Record]")})
    EXPECT_EQ(lines.at(lines.indexOf(s) - 1), QString()) << s.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Info=250\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")));
  for (const auto& [key, values] : {std::pair{"Data_000=", 100}, std::pair{"Data_001=", 100}, std::pair{"Data_002=", 50}}) {
    const QString line = lines.filter(QString::fromLatin1(key)).value(0);
    EXPECT_EQ(line.count(QLatin1Char(';')), values) << key;
  }
  EXPECT_TRUE(lines.filter(QStringLiteral("Data_003")).isEmpty());
  EXPECT_TRUE(lines.contains(QStringLiteral("Row_001=Speed \\\\= rpm\\=-1\\=0.0\\=1.0\\=1\\=0\\=-1")));
  EXPECT_EQ(sink.Log(), Log_Rule() + QStringLiteral("Saving oscilloscope record into the file >>>>> \n   - File:  ") + file +
                            QStringLiteral("\n   - Oscilloscope memory size [Int32]: 250\n>>>>> Saving completed <<<<<\n"));

  // Nothing held and other lists, then the file is read back.
  Start_Recorder();
  Osc_Channels().Delete_All();
  Osc_Triggers().Delete_All();
  ASSERT_EQ(Osc_Channels().Add(Spare, 0, false), 0);
  widths = {};
  widths[0].assign(9, 1);
  widths[1].assign(7, 1);
  widths[2].assign(8, 1);
  Osc_Y_Axes().Init();
  sink.texts.clear();
  chosen = file;
  ASSERT_TRUE(Open_Osc_Record_File());
  EXPECT_TRUE(progress.within);
  EXPECT_EQ(progress.maximum, Memory / 100 + 4);
  // Held as a record from a file, the controls told, the curves drawn.
  EXPECT_TRUE(Held());
  EXPECT_TRUE(Osc_Recorder().Record_From_File());
  EXPECT_EQ(Held_Info(), Small_Info());
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0], Small_Info());
  ASSERT_EQ(Osc_Series().Count(), 3);
  EXPECT_EQ(Osc_Series().Value_Point_Count(), 62);
  EXPECT_EQ(Osc_Series().Entry(1).Vector[0], double(Word_At(5 * 4)));  // the record starts at ring sample 5
  EXPECT_EQ(Lists_Now(), saved_lists);
  EXPECT_EQ(cursors_hidden, 1);
  EXPECT_EQ(Get_Fix_Param_Value(Fix_Index::Osc_Sample_Words), 4);
  std::vector<int32_t> want(Memory);
  for (int i = 0; i < Memory; ++i) want[size_t(i)] = Word_At(i);
  EXPECT_EQ(Words_Now(), want);
  const T_Osc_Ring_State& st = Osc_Buffer().State();
  EXPECT_EQ(st.L, 62);
  EXPECT_EQ(st.W, 4);
  EXPECT_EQ(st.S, 5);
  EXPECT_EQ(st.T, 62);  // the counter 70 passed the ring
  EXPECT_EQ(Osc_Triggers().Trigger(2).Level_Held, false);  // a file's level is read from its text at the start
  EXPECT_EQ(sink.Log(), Log_Rule() + QStringLiteral("Reading oscilloscope record from the file >>>>> \n   - File:  ") +
                            file + QStringLiteral("\n   - Oscilloscope memory size [Int32]: 250\n>>>>> Reading completed <<<<<\n"));

  // Saved again: the same bytes.
  chosen = Path(QStringLiteral("again.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  EXPECT_TRUE(Read_All(chosen) == bytes);
}

TEST_F(Record, EmptyListsAreOneClosingKeyEachAndReadBackEmpty) {
  T_Osc_Settings_Part part = Lists_Now();
  part.Info = Small_Info();
  TIni_Document ini;
  Write_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, part);
  EXPECT_EQ(ini.Read_Section(QStringLiteral("Channels")), (QStringList{QStringLiteral("Col_Width"), QStringLiteral("Row_001")}));
  EXPECT_EQ(ini.Read_Section(QStringLiteral("Triggers")), (QStringList{QStringLiteral("Col_Width"), QStringLiteral("Row_001")}));
  T_Osc_Settings_Part back;
  T_Osc_Record_Error error;
  ASSERT_TRUE(Read_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, back, error));
  EXPECT_TRUE(back.Channels.empty());
  EXPECT_TRUE(back.Triggers.empty());
  EXPECT_EQ(back, part);
}

TEST_F(Record, DataKeysOfEveryMemorySizeReadBackWordForWord) {
  for (int64_t m : {1, 99, 100, 101, 250, 1000, 100000}) {
    SCOPED_TRACE(m);
    std::vector<int32_t> words(static_cast<size_t>(m));
    for (int64_t i = 0; i < m; ++i) words[size_t(i)] = int32_t(uint32_t(i) * 2654435761u);
    TIni_Document ini;
    int steps = 0;
    Write_Osc_Record_Data(ini, words.data(), m, [&] { ++steps; });
    EXPECT_EQ(steps, m / 100);
    EXPECT_EQ(ini.Read_Section(QStringLiteral("Record")).size(), Osc_Data_Key_Count(m));
    std::vector<int32_t> back;
    T_Osc_Record_Error error;
    ASSERT_TRUE(Read_Osc_Record_Data(ini, m, back, error)) << Osc_Record_Error_Text(error).toStdString();
    EXPECT_EQ(back, words);
  }
  EXPECT_EQ(Osc_Data_Key(999), QStringLiteral("Data_999"));
  EXPECT_EQ(Osc_Data_Key(1000), QStringLiteral("Data_1000"));
}

// A save writes the data part as it formats it: the bytes are those of the
// whole document (settings, then the Data keys written into it) encoded at
// once, at every size up to a large memory, and a read gives back the
// settings and every word, also from the file re-encoded as UTF-16
// big-endian and UTF-8.
TEST_F(Record, ASaveIsTheWholeDocumentByteForByteAndReadsBackInEveryEncoding) {
  for (int64_t m : {1, 250, (1 << 18) + 7}) {
    SCOPED_TRACE(m);
    std::vector<int32_t> words(static_cast<size_t>(m));
    for (int64_t i = 0; i < m; ++i) words[size_t(i)] = int32_t(uint32_t(i) * 2654435761u);
    T_Osc_Settings_Part part = Lists_Now();
    part.Info = Small_Info();
    part.Info[T_Osc_Record_Info::Memory_Size] = int32_t(m);
    part.Info[T_Osc_Record_Info::Ring_Length] = 1;
    part.Info[T_Osc_Record_Info::Words_Per_Sample] = 1;
    part.Info[T_Osc_Record_Info::Ring_Start] = 0;
    TIni_Document settings;
    Write_Osc_Settings_Part(settings, T_Osc_Settings_Place::Record_File, part);

    const QString file = Path(QStringLiteral("large.Osc_KRV"));
    T_Osc_Record_Error error;
    int steps = 0;
    T_Osc_Progress progress;
    progress.Step = [&] { ++steps; };
    ASSERT_TRUE(Save_Osc_Record_Document(settings, file, words.data(), m, error, progress));
    EXPECT_EQ(steps, m / 100);
    TIni_Document whole = settings;
    Write_Osc_Record_Data(whole, words.data(), m);
    const QByteArray bytes = Read_All(file);
    EXPECT_TRUE(bytes == TMemTextFile::Encode_Lines(Osc_Record_File_Lines(whole), cfUNICODE));

    const QString text = Text_Of(bytes);
    QByteArray be("\xFE\xFF", 2);
    be.reserve(2 + 2 * text.size());
    for (QChar c : text) be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const struct {
      const char* name;
      QByteArray file;
    } encodings[] = {{"utf-16 le", bytes}, {"utf-16 be", be}, {"utf-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()}};
    for (const auto& e : encodings) {
      SCOPED_TRACE(e.name);
      const QString copy = Path(QStringLiteral("copy.Osc_KRV"));
      Write_All(copy, e.file);
      T_Osc_Record_Content content;
      ASSERT_TRUE(Read_Osc_Record_File(copy, content, error)) << Osc_Record_Error_Text(error).toStdString();
      EXPECT_EQ(content.Settings.Info, part.Info);
      EXPECT_EQ(content.Settings.Channels, part.Channels);
      EXPECT_TRUE(content.Words == words);
    }
  }
}

// The data part is read from the text without an INI document of it: the
// Data keys are found as the document finds them (letter case, blanks, the
// first of a key, the first [Record] section only, no comments, other
// sections not), and what is left is the settings part.
TEST(Record_Text, DataKeysAreFoundAsTheIniDocumentFindsThem) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"plain", "[Record]\r\nInfo=2\r\nData_000=1;2;\r\n\r\n"},
      {"letter case and blanks", "[ record ]\nInfo=2\n  DATA_000 =  1; 2;  \n"},
      {"the first of a key counts", "[Record]\rData_000=1;2;\rdata_000=3;4;\r"},
      {"a second [Record] section is not read", "[Record]\nInfo=2\n[Record]\nData_000=1;2;\n"},
      {"a second [Record] section after the keys", "[Record]\nData_000=5;6;\n[RECORD]\nData_000=1;2;\nData_001=3;\n"},
      {"keys of another section", "[Channels]\nData_000=1;2;\n[Record]\nInfo=2\n"},
      {"keys before every section", "Data_000=1;2;\n[Record]\n"},
      {"a comment", "[Record]\n;Data_000=1;2;\n"},
      {"not the key's spelling", "[Record]\nData_0000=1;2;\nData_00=1;2;\nData_+00=1;2;\n"},
      {"a key without its value", "[Record]\nData_000\n=1;2;\n"},
      {"a bad value", "[Record]\nData_000=1;x;\n"},
      {"one key too many", "[Record]\nData_000=1;2;\nData_001=3;\n"},
      {"a header that does not close", "[Record\nData_000=1;2;\n"},
      {"a large block number", "[Record]\nData_999999999999999999999=1;\nData_000=1;2;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromLatin1(c.text);
    const TIni_Document ini(TMemTextFile::Split_Lines(text));
    T_Osc_Record_Text parts;
    Split_Osc_Record_Text(text, parts);
    for (int64_t m : {1, 2, 3}) {
      SCOPED_TRACE(m);
      std::vector<int32_t> want, got;
      T_Osc_Record_Error want_error, got_error;
      const bool want_ok = Read_Osc_Record_Data(ini, m, want, want_error);
      EXPECT_EQ(Read_Osc_Record_Data(parts, m, got, got_error), want_ok);
      EXPECT_EQ(got, want);
      EXPECT_EQ(got_error.Code, want_error.Code);
      EXPECT_EQ(got_error.Key, want_error.Key);
    }
    // The settings part: every other line.
    EXPECT_EQ(parts.Settings.Read_Sections(), ini.Read_Sections());
    EXPECT_EQ(parts.Settings.Read_String(QStringLiteral("Record"), QStringLiteral("Info"), QStringLiteral("none")),
              ini.Read_String(QStringLiteral("Record"), QStringLiteral("Info"), QStringLiteral("none")));
  }
}

// ---- Malformed files ------------------------------------------------------------------------

TEST_F(Record, MalformedFilesAreRefusedOrHandledAndARefusalChangesNothing) {
  Fill_Small_Record();
  chosen = Path(QStringLiteral("base.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QString base = Text_Of(Read_All(chosen));

  // Edits of the golden text: replace one line (by its start), or remove it.
  auto edited = [&](const QString& start, const QString& line) {
    QStringList lines = TMemTextFile::Split_Lines(base);
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(start)) {
        if (line.isNull())
          lines.removeAt(i);
        else
          lines[i] = line;
        return UTF16_Of(lines.join(QLatin1Char('\n')));
      }
    ADD_FAILURE() << "no line " << start.toStdString();
    return QByteArray();
  };
  const QString row1 = TMemTextFile::Split_Lines(base).filter(QStringLiteral("Row_001=0\\=")).value(0);
  const QString row2 = TMemTextFile::Split_Lines(base).filter(QStringLiteral("Row_002=3\\=")).value(0);
  const QString row4 = TMemTextFile::Split_Lines(base).filter(QStringLiteral("Row_004=7\\=")).value(0);
  ASSERT_FALSE(row1.isEmpty());
  ASSERT_FALSE(row4.isEmpty());
  auto field = [](QString row, int n, const QString& value) {  // 1-based field of a row line
    QStringList f = row.split(QStringLiteral("\\="));
    f[n - 1] = (n == 1 ? row.left(row.indexOf(QLatin1Char('=')) + 1) : QString()) + value;
    return f.join(QStringLiteral("\\="));
  };
  QString data1 = TMemTextFile::Split_Lines(base).filter(QStringLiteral("Data_001=")).value(0);
  QString data2 = TMemTextFile::Split_Lines(base).filter(QStringLiteral("Data_002=")).value(0);

  struct Case {
    const char* name;
    QByteArray file;
    int text_item;  // (8, n) of the refusal; 0: the file loads
  } cases[] = {
      {"no Info", edited(QStringLiteral("Info="), QString()), 93},
      {"Info with nine numbers", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0")), 93},
      {"Info with eleven numbers", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50\\=1")), 93},
      {"Info not a number", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=62\\=4\\=7O\\=5\\=0\\=0\\=50")), 93},
      {"huge memory size", edited(QStringLiteral("Info="), QStringLiteral("Info=16777217\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 94},
      {"largest memory size without its data", edited(QStringLiteral("Info="), QStringLiteral("Info=16777216\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 98},
      {"memory size 0", edited(QStringLiteral("Info="), QStringLiteral("Info=0\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 94},
      {"negative memory size", edited(QStringLiteral("Info="), QStringLiteral("Info=-250\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 94},
      // The periods: both positive, their product (the sample period in µs) a 32-bit number.
      {"periods 0", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=0\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 93},
      {"base period 0", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=0\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 93},
      {"negative periods", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=-2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 93},
      {"negative base period", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=-50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 93},
      {"base period -2^31 and periods 2^31-1", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=-2147483648\\=2147483647\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 93},
      {"a sample period past 32 bits", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=65536\\=32768\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 93},
      // On the second time source (7th number 1) the samples are counted: the
      // base period is not used, the periods still are.
      {"time source 1 with periods 0", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=0\\=62\\=4\\=70\\=5\\=1\\=0\\=50")), 93},
      {"L = 0", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=0\\=4\\=70\\=0\\=0\\=0\\=50")), 95},
      {"L x W past the memory", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=63\\=4\\=70\\=5\\=0\\=0\\=50")), 95},
      {"start index = L", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=62\\=4\\=70\\=62\\=0\\=0\\=50")), 95},
      {"17 words per sample", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=10\\=17\\=70\\=5\\=0\\=0\\=50")), 95},
      {"mode 2", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=2\\=50")), 95},
      {"a Data value that is not a number", edited(QStringLiteral("Data_001="), QString(data1).replace(20, 1, QLatin1Char('x'))), 97},
      {"a Data value past 32 bits", edited(QStringLiteral("Data_001="), QStringLiteral("Data_001=2147483648;") + data1.mid(data1.indexOf(QLatin1Char(';')) + 1)), 97},
      {"an empty Data value", edited(QStringLiteral("Data_001="), QStringLiteral("Data_001=;") + data1.mid(9)), 97},
      {"a Data key short of one value", edited(QStringLiteral("Data_002="), data2.left(data2.lastIndexOf(QLatin1Char(';'), -2) + 1)), 98},
      {"a Data key with one value too many", edited(QStringLiteral("Data_002="), data2 + QStringLiteral("5;")), 98},
      {"the last Data key missing", edited(QStringLiteral("Data_002="), QString()), 98},
      {"a Data key between missing", edited(QStringLiteral("Data_001="), QString()), 98},
      {"a Data key too many", edited(QStringLiteral("Data_002="), data2 + QStringLiteral("\nData_003=1;")), 98},
      {"a row's colour not a number", edited(row1.left(10), field(row1, 8, QStringLiteral("red"))), 96},
      {"a row's scale not a number", edited(row1.left(10), field(row1, 6, QStringLiteral("x1"))), 96},
      {"a row without its axis", edited(row1.left(10), QStringLiteral("Row_001=0")), 96},
      {"an unescaped \\= in a name shifts the fields", edited(row1.left(10), field(row1, 4, QStringLiteral("Drive\\=: Speed"))), 96},
      {"a range text not a number", edited(QStringLiteral("Row_002=Ratio"), QStringLiteral("Row_002=Ratio\\=0\\=low\\=2 000.0\\=2\\=-1\\=0")), 96},
      {"a recorded row of an unknown address and index: the words no longer match",
       edited(row1.left(10), field(field(field(row1, 1, QStringLiteral("99")), 19, QStringLiteral("77")), 20, QStringLiteral("1"))), 99},
      {"a recorded row on axis 3 of an unknown address",
       edited(row1.left(10), field(field(row1, 2, QStringLiteral("3")), 19, QStringLiteral("77"))), 99},
      {"the words per sample do not match the rows", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=50\\=2\\=62\\=3\\=70\\=5\\=0\\=0\\=50")), 99},
      {"not a record file at all", QByteArray("\x00\x01\x02garbage\xFF", 11), 93},
      {"an empty file", QByteArray(), 93},
      // Handled: the file loads.
      {"an unrecorded row of an unknown address and index is dropped",
       edited(row4.left(10), field(field(row4, 1, QStringLiteral("99")), 19, QStringLiteral("77"))), 0},
      {"a row of an out-of-range index found by its address", edited(row2.left(10), field(row2, 1, QStringLiteral("99"))), 0},
      {"an axis number outside 1..4 counts as the first", edited(row1.left(10), field(row1, 9, QStringLiteral("9"))), 0},
      {"the longest sample period", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=1\\=2147483647\\=62\\=4\\=70\\=5\\=0\\=0\\=50")), 0},
      {"time source 1 with base period 0", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=0\\=2\\=62\\=4\\=70\\=5\\=1\\=0\\=50")), 0},
      {"time source 1 with a sample period past 32 bits", edited(QStringLiteral("Info="), QStringLiteral("Info=250\\=65536\\=32768\\=62\\=4\\=70\\=5\\=1\\=0\\=50")), 0},
  };
  const T_Osc_Settings_Part lists = Lists_Now();
  const std::vector<int32_t> words = Words_Now();
  const T_Osc_Ring_State ring = Osc_Buffer().State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state before: the small record as saved.
    Fresh_Small_Record();
    sink.boxes.clear();
    sink.texts.clear();
    sink.answers = {TMsg_Result::Yes};  // the held record may go
    controls.clear();
    chosen = Path(QStringLiteral("bad.Osc_KRV"));
    Write_All(chosen, c.file);

    const bool done = Open_Osc_Record_File();
    EXPECT_EQ(done, c.text_item == 0);
    EXPECT_EQ(Questions(), 1);
    if (c.text_item != 0) {
      EXPECT_EQ(Boxes_With(Lang_Text(8, c.text_item)), 1);
      EXPECT_TRUE(controls.empty());
      EXPECT_EQ(Lists_Now(), lists);
      EXPECT_EQ(Held_Info(), Small_Info());
      EXPECT_EQ(Words_Now(), words);
      EXPECT_EQ(Osc_Buffer().State().T, ring.T);
      EXPECT_TRUE(sink.Log().endsWith(QStringLiteral(">>>>> Reading canceled <<<<<\n")));
    } else {
      EXPECT_EQ(sink.boxes.size(), 1u);  // the data-loss question alone
      EXPECT_EQ(controls.size(), 1u);
      EXPECT_EQ(Words_Now(), words);
    }
  }
}

// A record file over the cap (the largest memory written at its longest),
// or no regular file, is refused before anything is read.
TEST_F(Record, FilesOverTheCapOrNoRegularFileAreRefusedAtOnce) {
  int n = 0;
  for (const THostile_File& c : Hostile_Files(Osc_Record_File_Max_Bytes, "390 MiB")) {
    SCOPED_TRACE(c.name);
    const QString file = Path(QStringLiteral("hostile_%1").arg(++n) + Osc_Record_Extension());
    ASSERT_TRUE(c.make(file));
    THang_Guard guard("reading a record file");
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    EXPECT_FALSE(Read_Osc_Record_File(file, content, error));
    EXPECT_EQ(error.Code, T_Osc_File_Error::Cannot_Read);
    EXPECT_EQ(error.Key, file + QLatin1Char('\n') + c.reason);
  }
}

TEST_F(Record, AnEscapedSeparatorInANameOrCaptionStaysInsideItsField) {
  Param_Table().T_Pole_Param[Speed].Name = QStringLiteral("Speed \\= set\\point");
  Fill_Small_Record();
  Osc_Y_Axes().Axis(3).Caption = QStringLiteral("a\\=b\\");
  const T_Osc_Settings_Part part = Lists_Now();
  ASSERT_EQ(part.Channels[0].Name, QStringLiteral("Drive: Speed \\= set\\point"));
  TIni_Document ini;
  Write_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, part);
  T_Osc_Settings_Part back;
  T_Osc_Record_Error error;
  ASSERT_TRUE(Read_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, back, error));
  EXPECT_EQ(back, part);
  EXPECT_EQ(back.Y_Axes[2].Caption, QStringLiteral("a\\=b\\"));
}

// ---- What is saved comes back as it was saved ------------------------------------------------

// Types the text into a cell of an oscilloscope grid as its edit box does; a
// text the cell refuses, or a cell that opens no edit box, leaves it as it was.
template <class Grid>
void Type_Into(Grid& grid, int row, int column, const QString& text) {
  grid.Set_Remembered(row, column);
  if (grid.Select_Cell(row, column) != TOsc_Grid_Action::Open_Edit) return;
  if (!grid.Commit_Edit(text)) grid.Editor_Closed();
}

// Makes the parameter Count common to both axes: one address on both.
void Make_Count_Common() {
  T_Def_Param& p = Param_Table().T_Pole_Param[Count];
  p.Combine = 1;
  p.Axis_Param[1].Adr_Group = p.Axis_Param[0].Adr_Group;
  p.Axis_Param[1].Adr_Item = p.Axis_Param[0].Adr_Item;
}

// A caption typed into the axis grid is held as record and layout files give
// it back (no blanks at its start, every line break one LF), and then comes
// back from both files as the axis holds it.
TEST_F(Record, ATypedCaptionComesBackFromRecordAndLayoutFilesAsTheAxisHoldsIt) {
  struct Case {
    const char* name;
    QString typed, held;
  } cases[] = {
      {"leading blanks", QStringLiteral("  Speed"), QStringLiteral("Speed")},
      {"a leading no-break space", QStringLiteral("\u00A0Speed"), QStringLiteral("Speed")},
      {"a leading tab, line break and ideographic space", QStringLiteral("\t\n\u3000Speed"), QStringLiteral("Speed")},
      {"a leading CR LF", QStringLiteral("\r\n Speed"), QStringLiteral("Speed")},
      {"CR LF inside", QStringLiteral("Speed\r\nrpm"), QStringLiteral("Speed\nrpm")},
      {"a lone CR inside", QStringLiteral("Speed\rrpm"), QStringLiteral("Speed\nrpm")},
      {"CR CR LF inside", QStringLiteral("a\r\r\nb"), QStringLiteral("a\n\nb")},
      {"LF inside", QStringLiteral("Speed\nrpm"), QStringLiteral("Speed\nrpm")},
      {"trailing blanks", QStringLiteral("Speed  "), QStringLiteral("Speed  ")},
      {"a trailing no-break space and CR", QStringLiteral("Speed\u00A0\r"), QStringLiteral("Speed\u00A0\n")},
      {"blanks inside", QStringLiteral("1st  axis\t[rpm]"), QStringLiteral("1st  axis\t[rpm]")},
      {"only blanks", QStringLiteral(" \u00A0\r\n "), QString()},
      {"empty", QString(), QString()},
      {"escapes and separators", QStringLiteral("\\~a\\=b\\\\"), QStringLiteral("\\~a\\=b\\\\")},
      {"INI characters", QStringLiteral("x=1; [y] //z \"q\""), QStringLiteral("x=1; [y] //z \"q\"")},
      {"a character beyond the BMP", QStringLiteral("\U0001F600 rpm"), QStringLiteral("\U0001F600 rpm")},
  };
  constexpr int k = 3;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh_Small_Record();
    T_Osc_Axis_Grid grid(Osc_Y_Axes());
    Type_Into(grid, k, Osc_Axis_Col::Caption, c.typed);
    EXPECT_EQ(Osc_Y_Axes().Axis(k).Caption, c.held);
    const T_Osc_Settings_Part held = Lists_Now();
    ++n;
    const T_Osc_Settings_Part from_record = Through_Record_File(QStringLiteral("caption_%1.Osc_KRV").arg(n));
    EXPECT_EQ(from_record.Y_Axes[k - 1].Caption, c.held);
    EXPECT_EQ(from_record, held);
    const T_Osc_Settings_Part from_layout = Through_Layout_File(QStringLiteral("caption_%1.layout").arg(n));
    EXPECT_EQ(from_layout.Y_Axes[k - 1].Caption, c.held);
    EXPECT_EQ(from_layout.Y_Axes, held.Y_Axes);
  }
}

// A caption read from a record or a layout file is held as the axis grid
// holds a typed one: what the row gives after its escapes ("\~" is a line
// break) loses the blanks it starts with. A raw CR in the file ends the
// line: the caption is what stands before it, the rest of the row is not
// read, and the other axes keep what the file gives them.
TEST_F(Record, ACaptionReadFromAFileIsHeldAsTheGridWouldHoldIt) {
  struct Case {
    const char* name;
    QString field;  // the caption's field as the file holds it
    QString held;
  } cases[] = {
      {"blanks before it", QStringLiteral("   Speed"), QStringLiteral("Speed")},
      {"a tab and a no-break space before it", QStringLiteral("\t\u00A0Speed"), QStringLiteral("Speed")},
      {"an escaped line break before it", QStringLiteral("\\~Speed"), QStringLiteral("Speed")},
      {"blanks and line breaks before it", QStringLiteral(" \\~\t\\~\u00A0 Speed\\~rpm"), QStringLiteral("Speed\nrpm")},
      {"only line breaks and blanks", QStringLiteral("\\~ \\~\u3000"), QString()},
      {"a line break inside", QStringLiteral("Speed\\~rpm"), QStringLiteral("Speed\nrpm")},
      {"blanks at its end", QStringLiteral("Speed \\~"), QStringLiteral("Speed \n")},
      {"a CR inside", QStringLiteral("Speed\rrpm"), QStringLiteral("Speed")},
      {"a CR LF inside", QStringLiteral("Speed\r\nrpm"), QStringLiteral("Speed")},
      {"a CR after an escaped line break", QStringLiteral("\\~ \r Speed"), QString()},
  };
  constexpr int k = 3;
  // The file's lines with the caption field of axis k replaced (the Y-axis
  // row k of the section `section`, key `key`), in UTF-16; a CR in the field
  // stays in the bytes.
  auto with_caption = [](const QByteArray& bytes, const QString& section, const QString& key, const QString& field) {
    QStringList lines = TMemTextFile::Split_Lines(Text_Of(bytes));
    bool in_section = section.isEmpty();
    for (QString& line : lines) {
      if (line.startsWith(QLatin1Char('['))) in_section = section.isEmpty() || line == section;
      if (!in_section || !line.startsWith(key)) continue;
      line = key + field + line.mid(line.indexOf(QStringLiteral("\\=")));
      return TMemTextFile::Encode_Lines(lines, cfUNICODE);
    }
    ADD_FAILURE() << "no row " << key.toStdString();
    return QByteArray();
  };
  auto others_kept = [this](const T_Osc_Settings_Part& held) {
    for (int a = 1; a <= Osc_Y_Axis_Count; ++a) {
      if (a == k) continue;
      EXPECT_EQ(Lists_Now().Y_Axes[size_t(a - 1)], held.Y_Axes[size_t(a - 1)]) << "axis " << a;
    }
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    Fresh_Small_Record();
    const T_Osc_Settings_Part held = Lists_Now();
    // A record file.
    chosen = Path(QStringLiteral("caption_%1.Osc_KRV").arg(n));
    ASSERT_TRUE(Save_Osc_Record_File());
    Write_All(chosen, with_caption(Read_All(chosen), QStringLiteral("[Y_Axis]"), QStringLiteral("Row_003="), c.field));
    Forget_Lists();
    sink.answers = {TMsg_Result::Yes};
    ASSERT_TRUE(Open_Osc_Record_File());
    const QString from_record = Osc_Y_Axes().Axis(k).Caption;
    EXPECT_EQ(from_record, c.held);
    EXPECT_EQ(from_record, Osc_Y_Axis_Caption(from_record));
    others_kept(held);
    // A layout file.
    Fresh_Small_Record();
    TIni_Document layout;
    ASSERT_TRUE(Save_Osc_Zaznamu_Cast_1(layout));
    const QString file = Path(QStringLiteral("caption_%1.layout").arg(n));
    QString why;
    ASSERT_TRUE(Save_Layout_File(layout, file, &why)) << why.toStdString();
    Write_All(file, with_caption(Read_All(file), QString(), QStringLiteral("Y_Axis_Row_003="), c.field));
    Forget_Lists();
    TIni_Document read;
    ASSERT_TRUE(Load_Layout_File(read, file));
    sink.answers = {TMsg_Result::Yes};
    ASSERT_TRUE(Load_Osc_Zaznamu_Cast_1(read));
    const QString from_layout = Osc_Y_Axes().Axis(k).Caption;
    EXPECT_EQ(from_layout, c.held);
    EXPECT_EQ(from_layout, Osc_Y_Axis_Caption(from_layout));
    others_kept(held);
  }
}

// A channel and a trigger row of a parameter common to both axes keep the
// axis they had, in a record file and in a layout: the address a row keeps
// is the same on both axes, and alone names the first.
TEST_F(Record, RowsOfACommonParameterComeBackOnTheirOwnAxis) {
  Make_Count_Common();
  Fill_Small_Record(0, 50, [] {
    for (int axis : {1, 0}) {
      ASSERT_EQ(Osc_Channels().Add(Count, axis, false), 0);
      Osc_Channels().Channel(Osc_Channels().Current_Row()).Enable = false;
      ASSERT_EQ(Osc_Triggers().Add(Count, axis), 0);
    }
  });
  const T_Osc_Settings_Part held = Lists_Now();
  auto rows_of_count = [](const T_Osc_Settings_Part& p) {
    std::vector<int> axes;
    for (const T_Osc_Channel_Record& c : p.Channels)
      if (c.Par_Array_Index == Count) axes.push_back(c.Par_Array_Axis);
    axes.push_back(-1);
    for (const T_Osc_Trigger_Record& t : p.Triggers)
      if (t.Par_Array_Index == Count) axes.push_back(t.Par_Array_Axis);
    return axes;
  };
  const std::vector<int> want = rows_of_count(held);
  ASSERT_EQ(std::count(want.begin(), want.end(), 1), 2);
  const T_Osc_Settings_Part from_record = Through_Record_File(QStringLiteral("common.Osc_KRV"));
  EXPECT_EQ(rows_of_count(from_record), want);
  EXPECT_EQ(from_record, held);
  const T_Osc_Settings_Part from_layout = Through_Layout_File(QStringLiteral("common.layout"));
  EXPECT_EQ(rows_of_count(from_layout), want);
  EXPECT_EQ(from_layout.Channels, held.Channels);
  EXPECT_EQ(from_layout.Triggers, held.Triggers);
}

// Random lists, Y axes and records, made as the grids let a user make them
// (texts typed into the edit boxes), saved into a record file and opened
// again: every one comes back as it was saved.
TEST_F(Record, RandomRecordsComeBackAsTheyWereSaved) {
  Make_Count_Common();
  std::mt19937 random(31);
  auto pick = [&random](int n) { return int(random() % unsigned(n)); };
  const QStringList characters{QStringLiteral(" "),      QStringLiteral("\t"), QStringLiteral("\u00A0"),
                               QStringLiteral("\u3000"), QStringLiteral("\r"), QStringLiteral("\n"),
                               QStringLiteral("\\"),     QStringLiteral("="),  QStringLiteral("~"),
                               QStringLiteral(";"),      QStringLiteral("["),  QStringLiteral("]"),
                               QStringLiteral("\""),     QStringLiteral("/"),  QStringLiteral("a"),
                               QStringLiteral("Z"),      QStringLiteral("5"),  QStringLiteral("\u00E4"),
                               QStringLiteral("\U0001F600")};
  auto text = [&] {
    QString t;
    for (int i = pick(9); i > 0; --i) t += characters[pick(int(characters.size()))];
    return t;
  };
  const QStringList scales{QStringLiteral("1.0"), QStringLiteral("0.5"), QStringLiteral("-2.25"), QStringLiteral(" 3"),
                           QStringLiteral("1e3"), QStringLiteral("1,5"), QStringLiteral("2 000")};
  const QStringList numbers{QStringLiteral("-1.5"), QStringLiteral("0"),     QStringLiteral("2 000.0"),
                            QStringLiteral("1e-3"), QStringLiteral("7,25"), QStringLiteral("12")};
  const int params[] = {Speed, Count, Ratio, Position, Gain, Motor, Spare};
  T_Osc_Channel_List& channels = Osc_Channels();
  T_Osc_Trigger_List& triggers = Osc_Triggers();
  T_Osc_Channel_Grid channel_grid(channels, &triggers);
  T_Osc_Trigger_Grid trigger_grid(triggers);
  T_Osc_Axis_Grid axis_grid(Osc_Y_Axes());
  constexpr int records = 150;
  int changed = 0;
  for (int n = 0; n < records; ++n) {
    Osc_Recorder().Drop_Record();
    channels.Delete_All();
    triggers.Delete_All();
    Osc_Y_Axes().Init();
    for (int i = pick(10); i > 0; --i) {
      ASSERT_EQ(channels.Add(params[pick(7)], pick(2), false), 0);
      const int r = channels.Current_Row();
      channels.Set_Enable(r, pick(2) == 1);
      Type_Into(channel_grid, r, Osc_Channel_Col::Scale, scales[pick(int(scales.size()))]);
      channels.Set_Cell(r, Osc_Channel_Col::Y_Axis, channels.Axis_Names()[size_t(pick(4))]);
      T_Osc_Channel& ch = channels.Channel(r);
      ch.Visible = pick(2) == 1;
      ch.Line_Color = int32_t(random() & 0xFFFFFF);
      ch.Line_Visible = pick(2) == 1;
      ch.Line_Style = pick(5);
      ch.Line_Width = 1 + pick(10);
      ch.Point_Visible = pick(2) == 1;
      ch.Point_Symbol = uint8_t(pick(15));
      ch.Point_Color = int32_t(random() & 0xFFFFFF);
      ch.Point_Size = 1 + pick(99);
      ch.Point_Border_Color = int32_t(random() & 0xFFFFFF);
      ch.Point_Border_Width = 1 + pick(10);
      Osc_Clamp_Line_Point(ch);
    }
    if (channels.Recorded_Words() == 0) {
      ASSERT_EQ(channels.Add(Speed, 0, false), 0);
    }
    for (int i = pick(9); i > 0; --i) {
      ASSERT_EQ(triggers.Add(params[pick(7)], pick(2)), 0);
      const int r = triggers.Current_Row();
      if (pick(3) == 0) triggers.Toggle_Enable(r);
      triggers.Set_Cell(r, Osc_Trigger_Col::Edge, triggers.Edge_Names()[size_t(pick(2))]);
      Type_Into(trigger_grid, r, Osc_Trigger_Col::Level, numbers[pick(int(numbers.size()))]);
      Type_Into(trigger_grid, r, Osc_Trigger_Col::Pretrigger, QString::number(pick(100)));
    }
    for (int k = 1; k <= Osc_Y_Axis_Count; ++k) {
      Type_Into(axis_grid, k, Osc_Axis_Col::Caption, text());
      if (pick(2) == 1) {
        Type_Into(axis_grid, k, Osc_Axis_Col::Min, numbers[pick(int(numbers.size()))]);
        Type_Into(axis_grid, k, Osc_Axis_Col::Max, numbers[pick(int(numbers.size()))]);
      }
      T_Osc_Y_Axis& a = Osc_Y_Axes().Axis(k);
      a.Scaling = static_cast<TOsc_Scaling>(pick(3));
      a.Reversed = pick(2) == 1;
      a.Autohide = pick(2) == 1;
    }
    for (auto& grid : widths)
      for (int& w : grid) w = pick(Osc_Max_Column_Width + 1);
    // The record: the words per sample of the recorded rows.
    const int32_t W = channels.Recorded_Words();
    const int32_t L = Memory / W;
    T_Osc_Record_Info info;
    info.Value = {Memory, 1 + pick(1000), 1 + pick(100), L, W, pick(1000), pick(L), 0, pick(2), 1 + pick(100)};
    T_Osc_Buffer& b = Osc_Buffer();
    b.Set_Length(Memory);
    for (int i = 0; i < Memory; ++i) b.Set_Word(i, int32_t(random()));
    ASSERT_TRUE(b.Start(info[5], info[6], L, info[8], info[9], W));
    Osc_Recorder().Set_File_Record(info);

    const T_Osc_Settings_Part saved = Lists_Now();
    const std::vector<int32_t> words = Words_Now();
    const T_Osc_Settings_Part back = Through_Record_File(QStringLiteral("random_%1.Osc_KRV").arg(n));
    if (back != saved || Words_Now() != words) ++changed;
  }
  EXPECT_EQ(changed, 0) << changed << " of " << records << " records changed";
}

// ---- Rows found by their address --------------------------------------------------------

TEST_F(Record, RowsAreFoundByTheirStoredAddressElseByTheirStoredRow) {
  struct Case {
    const char* name;
    int32_t index, axis, group, item, type;
    bool kept;
    int want_index, want_axis;
  } cases[] = {
      {"address of another row now, same type", Speed, 0, 40, 3, 6, true, Ratio, 0},
      {"address on the second axis", Speed, 0, 41, 8, 14, true, Motor, 1},
      {"address with another type: the stored row", Count, 1, 40, 3, 0, true, Count, 1},
      {"type missing: any type matches", Speed, 0, 41, 6, -9, true, Gain, 1},
      {"unknown address, stored row valid", Spare, 0, 90, 1, 0, true, Spare, 0},
      {"unknown address, stored row outside the table", 99, 0, 90, 1, 0, false, 0, 0},
      {"unknown address, stored axis 2", Speed, 2, 90, 1, 0, false, 0, 0},
      {"no address, stored row valid", Gain, 1, -1, -1, -9, true, Gain, 1},
      {"no address, stored row is a second row", Position + 1, 0, -1, -1, -9, false, 0, 0},
      {"no address, negative row", -1, 0, -1, 5, -9, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_Osc_Settings_Part part;
    T_Osc_Channel_Record ch;
    ch.Par_Array_Index = c.index;
    ch.Par_Array_Axis = c.axis;
    ch.Adr_Group = c.group;
    ch.Adr_Item = c.item;
    ch.Unit_Type = c.type;
    ch.Enable = true;
    part.Channels = {ch};
    T_Osc_Trigger_Record tr;
    tr.Par_Array_Index = c.index;
    tr.Par_Array_Axis = c.axis;
    tr.Adr_Group = c.group;
    tr.Adr_Item = c.item;
    tr.Unit_Type = c.type;
    part.Triggers = {tr};
    const T_Osc_Load_Plan plan = Plan_Osc_Settings_Load(part, Param_Table());
    ASSERT_EQ(plan.Channels.size(), c.kept ? 1u : 0u);
    ASSERT_EQ(plan.Triggers.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(plan.Dropped, c.kept ? 0 : 2);
    if (!c.kept) continue;
    EXPECT_EQ(plan.Channels[0].Index, c.want_index);
    EXPECT_EQ(plan.Channels[0].Axis, c.want_axis);
    EXPECT_EQ(plan.Triggers[0].Index, c.want_index);
    EXPECT_EQ(plan.Triggers[0].Axis, c.want_axis);
  }
}

TEST_F(Record, ALoadRecordsRowsOnlyWithinSixteenWordsAndOneTrigger) {
  T_Osc_Settings_Part part;
  for (int i = 0; i < 10; ++i) {  // ten recorded two-word rows: only eight fit
    T_Osc_Channel_Record ch;
    ch.Par_Array_Index = Position;
    ch.Enable = true;
    part.Channels.push_back(ch);
  }
  T_Osc_Channel_Record one;
  one.Par_Array_Index = Speed;
  one.Enable = true;
  part.Channels.push_back(one);  // a one-word row after them does not fit either
  for (int i = 0; i < 3; ++i) {
    T_Osc_Trigger_Record t;
    t.Par_Array_Index = Count;
    t.Enable = i > 0;
    part.Triggers.push_back(t);
  }
  const T_Osc_Load_Plan plan = Plan_Osc_Settings_Load(part, Param_Table());
  EXPECT_EQ(plan.Recorded_Words, 16);
  Apply_Osc_Settings_Part(part, plan, Osc_Channels(), Osc_Triggers(), Osc_Settings_Hooks());
  ASSERT_EQ(Osc_Channels().Count(), 11);
  EXPECT_EQ(Osc_Channels().Recorded_Words(), 16);
  EXPECT_EQ(Osc_Channels().Count_Recorded(), 8);
  EXPECT_FALSE(Osc_Channels().Channel(9).Enable);
  EXPECT_FALSE(Osc_Channels().Channel(11).Enable);
  EXPECT_EQ(Osc_Triggers().Enabled_Row(), 2);
  EXPECT_FALSE(Osc_Triggers().Trigger(3).Enable);
}

// Line and point settings a file holds outside the line and point dialog's
// limits come into the rows clamped, and never with both line and points hidden.
TEST_F(Record, LineAndPointSettingsFromAFileAreClampedToTheDialogsLimits) {
  struct Case {
    int32_t style, width, symbol, size, border;
    bool line, points;
    int32_t want_style, want_width, want_symbol, want_size, want_border;
    bool want_line;
  } cases[] = {
      {-1, 0, 300, 0, 0, false, false, 0, 1, 14, 1, 1, true},
      {9, 40, 15, 500, 11, true, false, 4, 10, 14, 99, 10, true},
      {3, 7, 6, 12, 2, false, true, 3, 7, 6, 12, 2, false},
  };
  T_Osc_Settings_Part part;
  for (const Case& c : cases) {
    T_Osc_Channel_Record ch;
    ch.Par_Array_Index = Speed;
    ch.Line_Style = c.style;
    ch.Line_Width = c.width;
    ch.Point_Symbol = c.symbol;
    ch.Point_Size = c.size;
    ch.Point_Border_Width = c.border;
    ch.Line_Visible = c.line;
    ch.Point_Visible = c.points;
    part.Channels.push_back(ch);
  }
  Apply_Osc_Settings_Part(part, Plan_Osc_Settings_Load(part, Param_Table()), Osc_Channels(), Osc_Triggers(),
                          Osc_Settings_Hooks());
  ASSERT_EQ(Osc_Channels().Count(), 3);
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const Case& c = cases[r - 1];
    const T_Osc_Channel& ch = Osc_Channels().Channel(r);
    EXPECT_EQ(ch.Line_Style, c.want_style);
    EXPECT_EQ(ch.Line_Width, c.want_width);
    EXPECT_EQ(int(ch.Point_Symbol), c.want_symbol);
    EXPECT_EQ(ch.Point_Size, c.want_size);
    EXPECT_EQ(ch.Point_Border_Width, c.want_border);
    EXPECT_EQ(ch.Line_Visible, c.want_line);
    EXPECT_EQ(ch.Point_Visible, c.points);
  }
}

TEST_F(Record, AFixedRangeAxisComesBackWithItsNumbers) {
  TIni_Document ini;
  T_Osc_Settings_Part part = Lists_Now();
  part.Info = Small_Info();
  part.Y_Axes[1] = {QStringLiteral("Ratio"), false, QStringLiteral("-1 000.5"), QStringLiteral("2,5"), 0, 0, 7, true, false};
  Write_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, part);
  T_Osc_Settings_Part back;
  T_Osc_Record_Error error;
  ASSERT_TRUE(Read_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, back, error));
  EXPECT_FALSE(back.Y_Axes[1].Auto_Range);
  EXPECT_EQ(back.Y_Axes[1].Minimum_Value, -1000.5);
  EXPECT_EQ(back.Y_Axes[1].Maximum_Value, 2.5);
  Apply_Osc_Settings_Part(back, Plan_Osc_Settings_Load(back, Param_Table()), Osc_Channels(), Osc_Triggers(),
                          Osc_Program_Settings_Hooks());
  const T_Osc_Y_Axis& a = Osc_Y_Axes().Axis(2);
  EXPECT_FALSE(a.Auto_Range);
  EXPECT_EQ(a.Min_Text, QStringLiteral("-1 000.5"));
  EXPECT_EQ(a.Start, -1000.5);
  EXPECT_EQ(a.Stop, 2.5);
  EXPECT_EQ(a.Scaling, TOsc_Scaling::Linear);  // scaling 7 counts as "Linear"
  EXPECT_TRUE(a.Reversed);
}

// ---- Layout files ---------------------------------------------------------------------------

TEST_F(Record, ALayoutKeepsTheSettingsPartUnderItsOwnKeysWithoutData) {
  Fill_Small_Record();
  chosen = Path(QStringLiteral("kept.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QByteArray record_file = Read_All(chosen);
  const T_Osc_Settings_Part lists = Lists_Now();

  TIni_Document layout;
  layout.Write_Integer(QStringLiteral("Oscilloscope"), QStringLiteral("Config_Height"), 230);
  Save_Osc_Zaznamu_Cast_1(layout);
  EXPECT_EQ(layout.Read_Sections(), QStringList{QStringLiteral("Oscilloscope")});
  const QStringList keys = layout.Read_Section(QStringLiteral("Oscilloscope"));
  EXPECT_EQ(keys, (QStringList{"Config_Height", "Channels_Col_Width", "Channels_Row_001", "Channels_Row_002",
                               "Channels_Row_003", "Channels_Row_004", "Channels_Row_005", "Triggers_Col_Width",
                               "Triggers_Row_001", "Triggers_Row_002", "Triggers_Row_003", "Y_Axis_Col_Width",
                               "Y_Axis_Row_001", "Y_Axis_Row_002", "Y_Axis_Row_003", "Y_Axis_Row_004",
                               "Record_Info"}));
  EXPECT_EQ(Osc_Record_File_Name(), chosen);
  EXPECT_TRUE(Read_All(chosen) == record_file);

  // Declining the question changes nothing; it is asked once.
  Osc_Channels().Delete_All();
  sink.answers = {TMsg_Result::No};
  T_Osc_Record_Error error;
  EXPECT_FALSE(Load_Osc_Zaznamu_Cast_1(layout, &error));
  EXPECT_FALSE(error);
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(Osc_Channels().Count(), 0);
  EXPECT_EQ(Osc_Triggers().Count(), 2);
  EXPECT_TRUE(Held());

  sink.answers = {TMsg_Result::Yes};
  Osc_Buffer().Init();
  ASSERT_TRUE(Load_Osc_Zaznamu_Cast_1(layout, &error));
  EXPECT_EQ(Questions(), 2);
  EXPECT_FALSE(Held());
  EXPECT_EQ(Lists_Now(), lists);
  EXPECT_EQ(Osc_Buffer().Length(), Memory);  // the memory reset to the header's size
  EXPECT_EQ(Words_Now(), std::vector<int32_t>(Memory, 0));
  ASSERT_FALSE(time_base_recorded.empty());
  EXPECT_EQ(time_base_recorded.back(), 3);  // updated once the rows were in

  // A layout of a program that never recorded: no memory, the lists all the same.
  Start_Recorder();
  EXPECT_EQ(Held_Info(), T_Osc_Record_Info{});
  TIni_Document empty_record;
  Save_Osc_Zaznamu_Cast_1(empty_record);
  Osc_Channels().Delete_All();
  ASSERT_TRUE(Load_Osc_Zaznamu_Cast_1(empty_record, &error));
  EXPECT_EQ(Osc_Channels().Count(), 4);
  EXPECT_EQ(Osc_Buffer().Length(), 0);

  // A section without its header is refused before anything changes.
  TIni_Document bad = layout;
  bad.Delete_Key(QStringLiteral("Oscilloscope"), QStringLiteral("Record_Info"));
  Osc_Channels().Delete_All();
  Fill_Small_Record();
  Osc_Channels().Delete_All();
  sink.boxes.clear();
  EXPECT_FALSE(Load_Osc_Zaznamu_Cast_1(bad, &error));
  EXPECT_EQ(error.Code, T_Osc_File_Error::Bad_Info);
  EXPECT_EQ(Questions(), 0);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Osc_Channels().Count(), 0);

  // So is a header with a memory whose periods are not positive.
  bad = layout;
  bad.Write_String(QStringLiteral("Oscilloscope"), QStringLiteral("Record_Info"),
                   QStringLiteral("250\\=0\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50"));
  EXPECT_FALSE(Load_Osc_Zaznamu_Cast_1(bad, &error));
  EXPECT_EQ(error.Code, T_Osc_File_Error::Bad_Info);
  EXPECT_EQ(Questions(), 0);
  EXPECT_EQ(Osc_Channels().Count(), 0);
}

// A layout's oscilloscope part takes the header of the held record only: the
// header of a record that went (dropped, or given up at the data-loss
// question) is not saved with the lists, also not one the reader refuses.
TEST_F(Record, ALayoutTakesOnlyTheHeaderOfAHeldRecord) {
  Fill_Small_Record();
  T_Osc_Record_Info bad = Small_Info();
  bad[T_Osc_Record_Info::Base_Period] = 0;
  for (const bool dropped : {true, false}) {
    SCOPED_TRACE(dropped ? "dropped" : "given up");
    Osc_Recorder().Set_File_Record(bad);
    TIni_Document held;
    T_Osc_Record_Error error;
    EXPECT_FALSE(Save_Osc_Zaznamu_Cast_1(held, &error));  // held: its header goes with the lists
    EXPECT_EQ(error.Code, T_Osc_File_Error::Cannot_Create);
    if (dropped) {
      Osc_Recorder().Drop_Record();
    } else {
      sink.answers = {TMsg_Result::Yes};
      ASSERT_TRUE(Osc_Confirm_Data_Loss());
    }
    ASSERT_FALSE(Held());
    TIni_Document layout;
    ASSERT_TRUE(Save_Osc_Zaznamu_Cast_1(layout, &error)) << error.Key.toStdString();
    T_Osc_Settings_Part part;
    ASSERT_TRUE(Read_Osc_Settings_Part(layout, T_Osc_Settings_Place::Layout, part, error));
    EXPECT_EQ(part.Info, T_Osc_Record_Info{});
    EXPECT_EQ(part.Channels.size(), size_t(4));
  }
}

// A column-width list is read up to the grid's columns, pieces past them are
// not read: a record file and a layout whose lists hold a million pieces load
// with the widths of the grids' columns.
TEST_F(Record, ColumnWidthsAreReadOnlyForTheGridsColumns) {
  Fill_Small_Record();
  chosen = Path(QStringLiteral("widths.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QString huge = QStringLiteral("61; 21 ;x;") + QString(1000000, QLatin1Char(';')) + QStringLiteral("99;");
  QStringList lines = TMemTextFile::Split_Lines(Text_Of(Read_All(chosen)));
  const int at = lines.indexOf(QStringLiteral("Col_Width=60;20;250;70;75;70;47;68;78;"));
  ASSERT_GE(at, 0);
  lines[at] = QStringLiteral("Col_Width=") + huge;
  Write_All(chosen, TMemTextFile::Encode_Lines(lines, cfUNICODE));

  widths[0] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  sink.answers = {TMsg_Result::Yes};
  ASSERT_TRUE(Open_Osc_Record_File());
  EXPECT_EQ(widths[0], (std::vector<int>{61, 21, 3, 4, 5, 6, 7, 8, 9}));

  // The same in a layout, and in every grid.
  TIni_Document layout;
  for (const char* key : {"Channels_Col_Width", "Triggers_Col_Width", "Y_Axis_Col_Width"})
    layout.Write_String(QStringLiteral("Oscilloscope"), QLatin1String(key), huge);
  layout.Write_String(QStringLiteral("Oscilloscope"), QStringLiteral("Record_Info"), QStringLiteral("0\\=0\\=0\\=0\\=0\\=0\\=0\\=0\\=0\\=0"));
  T_Osc_Settings_Part part;
  T_Osc_Record_Error error;
  ASSERT_TRUE(Read_Osc_Settings_Part(layout, T_Osc_Settings_Place::Layout, part, error));
  for (int g = 0; g < Osc_Grid_Count; ++g) {
    SCOPED_TRACE(g);
    std::vector<int> want(size_t(Osc_Grid_Columns(T_Osc_Grid(g))), Osc_Width_Keep);
    want[0] = 61;
    want[1] = 21;
    EXPECT_EQ(part.Widths[size_t(g)], want);
  }
  EXPECT_EQ(Osc_Grid_Columns(T_Osc_Grid::Channels), 9);
  EXPECT_EQ(Osc_Grid_Columns(T_Osc_Grid::Triggers), 7);
  EXPECT_EQ(Osc_Grid_Columns(T_Osc_Grid::Y_Axis), 8);
}

// The writer ends every word with ";": a record cut anywhere inside its last
// word does not hold the whole memory and is refused, in UTF-16 as written
// (a cut between the two bytes of a character leaves a character that is no
// digit) and in UTF-8.
TEST_F(Record, ARecordCutInsideItsLastWordIsRefused) {
  Fill_Small_Record();
  Osc_Buffer().Set_Word(Memory - 1, std::numeric_limits<int32_t>::min());
  chosen = Path(QStringLiteral("whole.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QByteArray utf16 = Read_All(chosen);
  const QString text = Text_Of(utf16);
  ASSERT_TRUE(text.endsWith(QStringLiteral(";-2147483648;\r\n\r\n")));
  const struct {
    const char* name;
    QByteArray file;
    int unit;  // bytes of a character
  } encodings[] = {{"utf-16", utf16, 2}, {"utf-8", text.toUtf8(), 1}};
  const QString cut = Path(QStringLiteral("cut.Osc_KRV"));
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.name);
    // The last word: from behind the ";" before it up to its own ";".
    const int semicolon = e.file.size() - 5 * e.unit;
    const int first = semicolon - 11 * e.unit;
    int refused = 0;
    for (int n = first + 1; n <= semicolon; ++n) {
      SCOPED_TRACE(n - first);
      Write_All(cut, e.file.left(n));
      T_Osc_Record_Content content;
      T_Osc_Record_Error error;
      EXPECT_FALSE(Read_Osc_Record_File(cut, content, error));
      if ((n - first) % e.unit == 0)
        EXPECT_EQ(error.Code, T_Osc_File_Error::Data_Count);
      else
        EXPECT_EQ(error.Code, T_Osc_File_Error::Bad_Data);
      refused += error ? 1 : 0;
    }
    EXPECT_EQ(refused, semicolon - first);
    // Whole, with or without the line break after the last word, it loads.
    for (int n : {semicolon + e.unit, int(e.file.size())}) {
      Write_All(cut, e.file.left(n));
      T_Osc_Record_Content content;
      T_Osc_Record_Error error;
      ASSERT_TRUE(Read_Osc_Record_File(cut, content, error)) << Osc_Record_Error_Text(error).toStdString();
      EXPECT_EQ(content.Words.back(), std::numeric_limits<int32_t>::min());
    }
  }
}

// ---- One text in every encoding -------------------------------------------------------------

// A text as a file in the encodings a record file may have: UTF-16
// little-endian with its mark, UTF-8 without and with its mark, and
// Windows-1252 when every character has a byte there.
struct TFile_Bytes {
  const char* name;
  QByteArray bytes;
};
std::vector<TFile_Bytes> Files_Of(const QString& text) {
  QByteArray utf16("\xFF\xFE", 2);
  TMemTextFile::Append_Encoded(utf16, text, cfUNICODE);
  std::vector<TFile_Bytes> files{{"utf-16 le", utf16},
                                 {"utf-8", text.toUtf8()},
                                 {"utf-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()}};
  QHash<char16_t, char> high;  // the characters of the bytes 80..9F
  for (int b = 0x80; b <= 0x9F; ++b) {
    const char byte = char(b);
    high.insert(TMemTextFile::Decode_8_Bit(&byte, 1, TText_Encoding::Windows_1252).at(0).unicode(), byte);
  }
  QByteArray cp1252(int(text.size()), Qt::Uninitialized);
  for (int i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
      cp1252[i] = char(c);
    else if (high.contains(c))
      cp1252[i] = high.value(c);
    else
      return files;
  }
  files.push_back({"windows-1252", cp1252});
  return files;
}

// The characters and lines of a record text's settings part: every line but
// the Data lines.
struct TSettings_Measure {
  qsizetype characters = 0, lines = 0;
};
TSettings_Measure Settings_Of(const QString& text) {
  TSettings_Measure m;
  for (const QString& line : TMemTextFile::Split_Lines(text)) {
    if (line.startsWith(QStringLiteral("Data_"))) continue;
    m.characters += line.size();
    ++m.lines;
  }
  return m;
}

// The settings part is limited to 4 Mi characters (UTF-16 code units, as the
// file decodes) and 16 Ki lines, and a Data value is read as its decoded
// characters, in whatever encoding the file is: each text opens, or is
// refused with the same message, in UTF-16, in UTF-8 with and without its
// mark and in Windows-1252. A comment of 1,400,000 "€" or 2,100,000 "ä"
// (more bytes than the limit has characters in UTF-8) opens; a settings part
// at either limit opens and one past it is refused; a character outside the
// Basic Multilingual Plane counts twice; a Data line whose value ends in a
// no-break space, or holds 5 Mi blanks, opens; a word that is no number is
// the file's error.
TEST_F(Record, ATextOpensOrIsRefusedAlikeInEveryEncoding) {
  Fill_Small_Record();
  chosen = Path(QStringLiteral("base.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QString base = Text_Of(Read_All(chosen));
  const TSettings_Measure measure = Settings_Of(base);
  const qsizetype room = Osc_Max_Settings_Size - measure.characters - 1;  // for a comment line ";..."
  const qsizetype lines_room = Osc_Max_Settings_Lines - measure.lines;
  const std::vector<int32_t> words = Words_Now();

  auto comment = [&](const QString& body) { return base + QLatin1Char(';') + body + QStringLiteral("\r\n"); };
  auto lines = [&](qsizetype n) {
    QString text = base;
    for (qsizetype i = 0; i < n; ++i) text += QStringLiteral(";\r\n");
    return text;
  };
  // The line of Data_002 changed.
  auto data_line = [&](const std::function<QString(QString)>& change) {
    QStringList all = TMemTextFile::Split_Lines(base);
    for (QString& line : all)
      if (line.startsWith(QStringLiteral("Data_002="))) line = change(line);
    return all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  };
  const QString too_large = QStringLiteral("more than 4194304 characters or 16384 lines besides its sample data");
  const QString astral = QString::fromUcs4(U"\U0001F600");  // two UTF-16 characters
  const struct {
    const char* name;
    QString text;
    int text_item;  // (8, n) of the refusal; 0: the file opens
    QString key;    // what the message names
  } cases[] = {
      {"the record as saved", base, 0, {}},
      {"a comment of 1,400,000 \u20AC", comment(QString(1400000, QChar(0x20AC))), 0, {}},
      {"a comment of 2,100,000 \u00E4", comment(QString(2100000, QChar(0xE4))), 0, {}},
      {"a settings part of 4 Mi characters", comment(QString(int(room), QChar(0xE4))), 0, {}},
      {"a settings part of 4 Mi characters and one", comment(QString(int(room + 1), QChar(0xE4))), 92, too_large},
      {"a character of two at the limit", comment(QString(int(room - 2), QChar(0xE4)) + astral), 0, {}},
      {"a character of two past the limit", comment(QString(int(room - 1), QChar(0xE4)) + astral), 92, too_large},
      {"a settings part of 16 Ki lines", lines(lines_room), 0, {}},
      {"a settings part of 16 Ki lines and one", lines(lines_room + 1), 92, too_large},
      {"a Data line ending in a no-break space", data_line([](QString l) { return l + QChar(0xA0); }), 0, {}},
      {"5 Mi blanks inside a Data line ending in a no-break space",
       data_line([](QString l) {
         return l.insert(l.indexOf(QLatin1Char(';')) + 1, QString(5 << 20, QLatin1Char(' '))) + QChar(0xA0);
       }),
       0, {}},
      {"a character that is no word behind the last word", data_line([](QString l) { return l + QChar(0xE9); }), 98,
       QStringLiteral("Data_002")},
      {"a character that is no word behind the last word, then a blank",
       data_line([](QString l) { return l + QChar(0xE9) + QStringLiteral(" "); }), 98, QStringLiteral("Data_002")},
      {"a character that is no word inside a word", data_line([](QString l) { return l.insert(12, QChar(0xE9)); }), 97,
       QStringLiteral("Data_002")},
  };
  for (const auto& c : cases) {
    for (const TFile_Bytes& f : Files_Of(c.text)) {
      SCOPED_TRACE(std::string(c.name) + ", " + f.name);
      Osc_Recorder().Drop_Record();
      Osc_Channels().Delete_All();
      Osc_Triggers().Delete_All();
      sink.boxes.clear();
      sink.answers = {TMsg_Result::Yes};
      chosen = Path(QStringLiteral("encoded.Osc_KRV"));
      Write_All(chosen, f.bytes);
      const bool done = Open_Osc_Record_File();
      EXPECT_EQ(done, c.text_item == 0);
      if (c.text_item == 0) {
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_EQ(Osc_Channels().Count(), 4);
        EXPECT_EQ(Osc_Triggers().Count(), 2);
        EXPECT_EQ(Held_Info(), Small_Info());
        EXPECT_EQ(Words_Now(), words);
      } else {
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_TRUE(sink.boxes[0].message.startsWith(Lang_Text(8, c.text_item))) << sink.boxes[0].message.toStdString();
        EXPECT_TRUE(sink.boxes[0].message.contains(c.key)) << sink.boxes[0].message.left(300).toStdString();
        EXPECT_EQ(Osc_Channels().Count(), 0);
        EXPECT_FALSE(Held());
      }
    }
  }
}

// ---- CSV ------------------------------------------------------------------------------------

class Csv : public Record {
 protected:
  // The small record's curves as recording control draws them: Speed,
  // Position x 0.5, Ratio (a float).
  void Make_Curves(int mode = 0, int window = 50) {
    Param_Table().T_Pole_Param[Ratio].Name = QStringLiteral("Ratio \"r\"");
    Fill_Small_Record(mode, window);
    T_Osc_Buffer& b = Osc_Buffer();
    for (int k = 0; k < 62; ++k) {
      b.Set_Word(k * 4, k - 30);
      const uint64_t position = uint64_t(int64_t(k) * 1000000007LL - 3);
      b.Set_Word(k * 4 + 1, int32_t(uint32_t(position)));
      b.Set_Word(k * 4 + 2, int32_t(uint32_t(position >> 32)));
      b.Set_Word(k * 4 + 3, int32_t(std::bit_cast<uint32_t>(float(k) / 8.0f - 0.1f)));
    }
    Osc_Redraw_Record();
    ASSERT_EQ(Osc_Series().Count(), 3);
  }
};

TEST_F(Csv, ValuesStayWholeNumbersOrKeepFifteenDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-30, "-30"},
      {4294967296.0, "4294967296"},
      {9007199254740993.0, "9007199254740992"},
      {-1.5, "-1.5"},
      {0.30000000000000004, "0.3"},
      {2.0 / 3.0, "0.666666666666667"},
      {-500000001.5, "-500000001.5"},
      {1e-7, "1E-7"},
      {1e300, "1E300"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(Osc_CSV_Value(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(Csv, FilesMatchTheGoldenFilesInBothEncodings) {
  Make_Curves();
  const QStringList header = Osc_CSV_Header_Lines(QStringLiteral("02.01.2024 03:04:05"), Osc_Series(), Osc_Channels());
  EXPECT_EQ(header[2], QStringLiteral("\"Time [s]\";\"Drive: Speed\";\"Drive: Position\";\"Drive: Ratio \"\"r\"\"\""));
  EXPECT_EQ(Osc_CSV_Point_Count(Osc_Series()), 62);
  for (const auto& [encoding, name] : {std::pair{cfUNICODE, "export_utf16.CSV"}, std::pair{cfUTF8, "export_utf8.CSV"}}) {
    SCOPED_TRACE(name);
    const QString file = Path(QString::fromLatin1(name));
    T_Osc_Record_Error error;
    int steps = 0;
    ASSERT_TRUE(Save_Osc_CSV_File(file, header, Osc_Series(), encoding, error, {{}, [&] { ++steps; }}));
    EXPECT_EQ(steps, 1);
    Expect_Golden(Read_All(file), QString::fromLatin1(name));
  }
  const QStringList lines = TMemTextFile::Split_Lines(Text_Of(Read_All(Path(QStringLiteral("export_utf8.CSV")))));
  ASSERT_EQ(lines.size(), 4 + 2 * 62);
  // Point 1 is ring sample 6 (the record starts at 5): 100 µs; Speed 6 - 30; Position x 0.5; Ratio as a float.
  EXPECT_EQ(lines[6], QStringLiteral("0.000100;-24;3000000019.5;") + Osc_CSV_Value(double(6.0f / 8.0f - 0.1f)));
  EXPECT_EQ(lines[7], QString());
}

TEST_F(Csv, TheFrontEndExportsInTheConfiguredEncodingWithTheDateOfTheExport) {
  Make_Curves();
  Global_Parameters().File_Encoding = 1;
  chosen = Path(QStringLiteral("out"));
  ASSERT_TRUE(Export_Osc_Record_CSV());
  const QString file = Path(QStringLiteral("out.CSV"));
  EXPECT_EQ(dialogs.back().Title, QStringLiteral("Export oscilloscope record"));
  EXPECT_EQ(dialogs.back().Filter, QStringLiteral("CSV (*.CSV)|*.CSV"));
  EXPECT_TRUE(progress.within);
  const QByteArray bytes = Read_All(file);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  QStringList lines = TMemTextFile::Split_Lines(Text_Of(bytes));
  EXPECT_EQ(lines.takeFirst(), QLatin1Char('"') + Osc_CSV_Date_Time(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))) + QLatin1Char('"'));
  QStringList golden = TMemTextFile::Split_Lines(Text_Of(Read_All(Data_File(QStringLiteral("export_utf8.CSV")))));
  golden.removeFirst();
  EXPECT_EQ(lines, golden);
  EXPECT_TRUE(sink.Log().endsWith(QStringLiteral(">>>>> Exporting completed <<<<<\n")));
  EXPECT_FALSE(sink.Log().contains(QStringLiteral("memory size")));
}

TEST_F(Csv, ARefusedChannelSetUpStillDrawsTheRecordAndItExportsEveryPoint) {
  // Online with the communication latch set: the set-up is not written.
  Link_Context().link->Comm_Offline = false;
  Link_Context().link->Comm_Error_Latch = true;
  Make_Curves();
  EXPECT_EQ(Boxes_With(QStringLiteral("Error writing oscilloscope channels configuration.")), 1);
  EXPECT_EQ(Osc_Series().Value_Point_Count(), 62);
  chosen = Path(QStringLiteral("latched.CSV"));
  ASSERT_TRUE(Export_Osc_Record_CSV());
  EXPECT_EQ(TMemTextFile::Split_Lines(Text_Of(Read_All(chosen))).size(), 4 + 2 * 62);
}

TEST_F(Csv, ATypedExtensionInAnotherLetterCaseIsKeptAndAskedAboutOnce) {
  Make_Curves();
  const QString typed = Path(QStringLiteral("record.csv"));
  Write_All(typed, "old");
  chosen = typed;
  sink.answers = {TMsg_Result::Yes};
  ASSERT_TRUE(Export_Osc_Record_CSV());
  EXPECT_EQ(Boxes_With(QStringLiteral("File with the same name")), 1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("record.csv")});
  EXPECT_EQ(TMemTextFile::Split_Lines(Text_Of(Read_All(typed))).size(), 4 + 2 * 62);
  EXPECT_TRUE(sink.Log().contains(QStringLiteral("File:  ") + typed + QLatin1Char('\n')));
}

TEST_F(Csv, AContinualRecordExportsOneLinePerPointOfTheWindow) {
  Make_Curves(1, 40);  // P = 25 of L = 62
  EXPECT_EQ(Osc_Series().Value_Point_Count(), 25);
  EXPECT_EQ(Osc_CSV_Point_Count(Osc_Series()), 25);
  T_Osc_Record_Error error;
  const QString file = Path(QStringLiteral("window.CSV"));
  ASSERT_TRUE(Save_Osc_CSV_File(file, {}, Osc_Series(), cfUTF8, error));
  EXPECT_EQ(TMemTextFile::Split_Lines(Text_Of(Read_All(file))).size(), 2 * 25);
}

// ---- Front-end refusals ---------------------------------------------------------------------

TEST_F(Record, SavesAndExportsAreRefusedWithoutARecordOrAFolderAndAskBeforeOverwriting) {
  const QString existing = Path(QStringLiteral("old.Osc_KRV"));
  Write_All(existing, "old");
  struct Case {
    const char* name;
    bool csv;
    bool held;
    QString chosen;
    std::deque<TMsg_Result> answers;
    QString box;  // start of the one box shown
    QString log_end;
    bool drawn = true;  // the held record's curves drawn
  } cases[] = {
      {"no record", false, false, existing, {}, QStringLiteral("Empty oscilloscope record."), QStringLiteral("Saving canceled")},
      {"no record, CSV", true, false, existing, {}, QStringLiteral("Empty oscilloscope record."), QStringLiteral("Exporting canceled")},
      {"dialog cancelled", false, true, QString(), {}, QString(), QStringLiteral("Saving canceled")},
      {"existing file kept", false, true, existing, {TMsg_Result::No}, QStringLiteral("File with the same name"), QStringLiteral("Saving canceled")},
      {"missing folder", false, true, Path(QStringLiteral("none/rec.Osc_KRV")), {},
       QStringLiteral("File for oscilloscope record can not be created."), QStringLiteral("Saving canceled")},
      {"missing folder, CSV", true, true, Path(QStringLiteral("none/rec.CSV")), {},
       QStringLiteral("File for oscilloscope record can not be created."), QStringLiteral("Exporting canceled")},
      // Samples that are not on the curves are not exported as an empty file.
      {"record not drawn, CSV", true, true, Path(QStringLiteral("undrawn.CSV")), {}, QStringLiteral("Empty oscilloscope record."),
       QStringLiteral("Exporting canceled"), false},
      {"record not drawn, saved", false, true, Path(QStringLiteral("undrawn.Osc_KRV")), {}, QString(),
       QStringLiteral("Saving completed"), false},
      {"existing file replaced", false, true, existing, {TMsg_Result::Yes}, QStringLiteral("File with the same name"), QStringLiteral("Saving completed")},
  };
  int after = 0;
  Osc_Record_Hooks().After_File_Operation = [&] { ++after; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh_Small_Record();
    if (c.drawn) Osc_Redraw_Record();
    if (!c.held) Osc_Recorder().Drop_Record();
    chosen = c.chosen;
    sink.boxes.clear();
    sink.texts.clear();
    sink.answers = c.answers;
    after = 0;
    const bool done = c.csv ? Export_Osc_Record_CSV() : Save_Osc_Record_File();
    EXPECT_EQ(done, c.log_end.endsWith(QStringLiteral("completed")));
    ASSERT_EQ(sink.boxes.size(), c.box.isEmpty() ? 0u : 1u);
    if (!c.box.isEmpty()) {
      EXPECT_TRUE(sink.boxes[0].message.startsWith(c.box)) << sink.boxes[0].message.toStdString();
    }
    EXPECT_TRUE(sink.Log().endsWith(QStringLiteral(">>>>> ") + c.log_end + QStringLiteral(" <<<<<\n")));
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(QDir(Path(QStringLiteral("none"))).exists());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("undrawn.CSV"))));
    if (!done) {
      EXPECT_EQ(Read_All(existing), QByteArray("old"));
    }
  }
  EXPECT_NE(Read_All(existing), QByteArray("old"));
}

TEST_F(Record, DecliningTheDataLossQuestionKeepsTheHeldRecordAndShowsNoDialog) {
  Fill_Small_Record();
  chosen = Path(QStringLiteral("any.Osc_KRV"));
  const T_Osc_Settings_Part lists = Lists_Now();
  sink.answers = {TMsg_Result::No};
  EXPECT_FALSE(Open_Osc_Record_File());
  EXPECT_EQ(Questions(), 1);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(Held());
  EXPECT_EQ(Lists_Now(), lists);
  EXPECT_TRUE(sink.texts.empty());
}

TEST_F(Record, OpeningAMissingFileSaysSoAndACancelledDialogDoesNothing) {
  chosen = QString();
  EXPECT_FALSE(Open_Osc_Record_File());
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_TRUE(sink.boxes.empty());
  chosen = Path(QStringLiteral("sub/missing.Osc_KRV"));
  EXPECT_FALSE(Open_Osc_Record_File());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, Lang_Text(0, 20));
  EXPECT_EQ(Global_Parameters().Osciloscope_Dir, Path(QStringLiteral("sub/")));
  EXPECT_TRUE(sink.texts.empty());
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].Title, QStringLiteral("File with the poscilloscope record"));
  EXPECT_EQ(dialogs[0].Folder, dir.path() + QLatin1Char('/'));
}

// ---- What a save writes, its reader reads -----------------------------------------------------

namespace {

// A saved record as a record of another writer may be (see
// Stripped_Record_Lines), the level text of trigger 2 longer by `pad`
// characters.
QString Stripped_Record(const QString& text, qsizetype pad) {
  return Stripped_Record_Lines(text, 2, pad).join(QStringLiteral("\r\n"));
}

}  // namespace

// A record opens whose settings part lies under the reader's bound, but the
// save writes the names, units and column widths back: a save that would
// pass the bound by one character is refused with its reason, shown and
// logged, and the old file stays; one that reaches the bound is saved and
// opens again. What the refused save would have written, the reader refuses.
TEST_F(Record, ASaveIsRefusedWhenItsSettingsPartWouldPassTheReadersBound) {
  Fill_Small_Record();
  chosen = Path(QStringLiteral("small.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QString small = Text_Of(Read_All(chosen));
  auto open = [this](const QString& file) {
    chosen = file;
    sink.answers = {TMsg_Result::Yes};  // the held record may go
    return Open_Osc_Record_File();
  };
  // How much a save of the stripped record writes back.
  const QString stripped = Stripped_Record(small, 0);
  Write_All(Path(QStringLiteral("stripped.Osc_KRV")), UTF16_Of(stripped));
  ASSERT_TRUE(open(Path(QStringLiteral("stripped.Osc_KRV"))));
  chosen = Path(QStringLiteral("probe.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const TSettings_Size grown = Settings_Size_Of(Text_Of(Read_All(chosen)));
  ASSERT_GT(grown.characters, Settings_Size_Of(stripped).characters + 50);

  for (const qsizetype over : {qsizetype(0), qsizetype(1)}) {
    SCOPED_TRACE(over);
    // The file itself lies under the bound and opens.
    const QString text = Stripped_Record(small, Osc_Max_Settings_Size - grown.characters + over);
    ASSERT_LT(Settings_Size_Of(text).characters, Osc_Max_Settings_Size - 50);
    const QString file = Path(QStringLiteral("near.Osc_KRV"));
    const QByteArray bytes = UTF16_Of(text);
    Write_All(file, bytes);
    ASSERT_TRUE(open(file));
    sink.boxes.clear();
    sink.texts.clear();
    sink.answers = {TMsg_Result::Yes};  // the file may be replaced
    chosen = file;
    const bool saved = Save_Osc_Record_File();
    EXPECT_EQ(saved, over == 0);
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    if (saved) {
      EXPECT_EQ(Settings_Size_Of(Text_Of(Read_All(file))).characters, Osc_Max_Settings_Size);
      EXPECT_TRUE(Read_Osc_Record_File(file, content, error)) << error.Key.toStdString();
      EXPECT_TRUE(open(file));
      continue;
    }
    const QString why = QStringLiteral(
                            "The settings part of the record would hold %1 characters in %2 lines, but a record file "
                            "holds at most 4194304 characters and 16384 lines besides its sample data: it could not "
                            "be opened again.")
                            .arg(Osc_Max_Settings_Size + 1)
                            .arg(grown.lines);
    ASSERT_EQ(sink.boxes.size(), 2u);  // the overwrite question and the refusal
    EXPECT_EQ(sink.boxes[1].message, Lang_Text(8, 91) + QStringLiteral("\n\n   - ") + why);
    EXPECT_EQ(sink.boxes[1].kind, TMsg_Kind::Error);
    EXPECT_TRUE(sink.Log().contains(QStringLiteral("   - ") + why + QLatin1Char('\n')));
    EXPECT_TRUE(sink.Log().endsWith(QStringLiteral(">>>>> Saving canceled <<<<<\n")));
    EXPECT_TRUE(Read_All(file) == bytes);
    // Written all the same, the file would not open.
    TIni_Document settings;
    Write_Osc_Settings_Part(settings, T_Osc_Settings_Place::Record_File, Lists_Now());
    const QString written = Path(QStringLiteral("written.Osc_KRV"));
    ASSERT_TRUE(Save_Osc_Record_Document(settings, written, Words_Now().data(), Memory, error));
    EXPECT_EQ(Settings_Size_Of(Text_Of(Read_All(written))).characters, Osc_Max_Settings_Size + 1);
    EXPECT_FALSE(Read_Osc_Record_File(written, content, error));
    EXPECT_TRUE(error.Key.contains(QStringLiteral("holds more than 4194304 characters"))) << error.Key.toStdString();
  }
}

// The header and the rows are saved only as the reader takes them: a
// record save and a layout save refuse what the reader of their file
// refuses (the old file stays), and take what it takes.
TEST_F(Record, AHeaderOrRowsThatTheReaderRefusesAreNotSaved) {
  const QString existing = Path(QStringLiteral("old.Osc_KRV"));
  const struct {
    const char* name;
    std::array<int32_t, T_Osc_Record_Info::Count> info;
    int record_item;  // (8, n) of the reader's refusal; 0: saved
    bool layout_saved;
  } cases[] = {
      {"internal timer without a base period", {Memory, 0, 2, 62, 4, 70, 5, 0, 0, 50}, 93, false},
      {"internal timer with a sample period past 32 bits", {Memory, 250000, 10000, 62, 4, 70, 5, 0, 0, 50}, 93, false},
      {"no periods per sample", {Memory, 50, 0, 62, 4, 70, 5, 1, 0, 50}, 93, false},
      {"a ring past the memory", {Memory, 50, 2, 63, 4, 70, 5, 0, 0, 50}, 95, false},
      {"words per sample the rows do not take", {Memory, 50, 2, 62, 3, 70, 5, 0, 0, 50}, 99, true},
      // The second source counts samples: its base period is not used.
      {"second source without a base period", {Memory, 0, 2, 62, 4, 70, 5, 1, 0, 50}, 0, true},
      {"second source with a sample period past 32 bits", {Memory, 250000, 10000, 62, 4, 70, 5, 1, 0, 50}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh_Small_Record();
    T_Osc_Record_Info info;
    info.Value = c.info;
    Osc_Recorder().Set_File_Record(info);
    Write_All(existing, "old");
    chosen = existing;
    sink.boxes.clear();
    sink.texts.clear();
    sink.answers = {TMsg_Result::Yes};  // the file may be replaced
    const bool saved = Save_Osc_Record_File();
    EXPECT_EQ(saved, c.record_item == 0);
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    if (saved) {
      ASSERT_TRUE(Read_Osc_Record_File(existing, content, error)) << error.Key.toStdString();
      EXPECT_EQ(content.Settings.Info, info);
    } else {
      ASSERT_EQ(sink.boxes.size(), 2u);
      const QString box = sink.boxes[1].message;
      EXPECT_TRUE(box.startsWith(Lang_Text(8, 91) + QStringLiteral("\n\n   - The record could not be opened again: ") +
                                 Lang_Text(8, c.record_item)))
          << box.toStdString();
      EXPECT_TRUE(sink.Log().contains(box.mid(box.indexOf(QStringLiteral("   - ")))));
      EXPECT_TRUE(sink.Log().endsWith(QStringLiteral(">>>>> Saving canceled <<<<<\n")));
      EXPECT_EQ(Read_All(existing), QByteArray("old"));
    }
    TIni_Document layout;
    T_Osc_Record_Error layout_error;
    EXPECT_EQ(Save_Osc_Zaznamu_Cast_1(layout, &layout_error), c.layout_saved);
    if (c.layout_saved) {
      sink.answers = {TMsg_Result::Yes};
      EXPECT_TRUE(Load_Osc_Zaznamu_Cast_1(layout, &error)) << error.Key.toStdString();
    } else {
      EXPECT_EQ(layout_error.Code, T_Osc_File_Error::Cannot_Create);
      EXPECT_TRUE(layout_error.Key.startsWith(QStringLiteral("The layout's oscilloscope part could not be loaded again: ") +
                                              Lang_Text(8, c.record_item)))
          << layout_error.Key.toStdString();
    }
  }
}

// A memory that can not be had when a record is opened or a layout loaded
// (the address space limited once the file is read): the error is shown (a
// layout's section gives it back to the layout's loader, which says it with
// the file) and nothing of the record or the section is taken; the lists, the header and
// the sample buffer stay as they were. No other test gets there: a header
// past the largest memory is refused before, and a memory within it is had.
TEST_F(Record, AMemoryThatCanNotBeHadTakesNothingOfARecordOrALayout) {
  if (Address_Space_Sanitized) GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
  // Fresh children, which keep the limit: free memory that earlier tests
  // left in the heap would give what the limit is to refuse. One arena: the
  // free room that the job thread's arena has reserved would give it too.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const QByteArray arenas = qgetenv("MALLOC_ARENA_MAX");
  qputenv("MALLOC_ARENA_MAX", "1");
  // A record of 4 Mi words (16 MiB): the small record's settings, every word 0.
  constexpr int32_t Big = 1 << 22;
  Fill_Small_Record();
  chosen = Path(QStringLiteral("small.Osc_KRV"));
  ASSERT_TRUE(Save_Osc_Record_File());
  const QString info = QStringLiteral("%1\\=50\\=2\\=62\\=4\\=70\\=5\\=0\\=0\\=50").arg(Big);
  QByteArray bytes;
  for (const QString& line : TMemTextFile::Split_Lines(Text_Of(Read_All(chosen)))) {
    if (line.startsWith(QLatin1String("Data_"))) continue;
    if (line.startsWith(QLatin1String("Info=")))
      bytes += (QStringLiteral("Info=") + info).toUtf8() + "\r\n";
    else if (!line.isEmpty())
      bytes += line.toUtf8() + "\r\n";
  }
  QByteArray zeros;
  for (int k = 0; k < Osc_Words_Per_Data_Key; ++k) zeros += "0;";
  bytes.reserve(bytes.size() + int(Osc_Data_Key_Count(Big)) * (Osc_Words_Per_Data_Key * 2 + 14));
  for (int64_t b = 0; b < Osc_Data_Key_Count(Big); ++b) {
    const int64_t n = std::min<int64_t>(Osc_Words_Per_Data_Key, Big - b * Osc_Words_Per_Data_Key);
    bytes += Osc_Data_Key(b).toLatin1() + '=' + zeros.left(int(2 * n)) + "\r\n";
  }
  const QString file = Path(QStringLiteral("big.Osc_KRV"));
  Write_All(file, bytes);
  bytes = QByteArray();
  const QString not_had = QStringLiteral("Oscilloscope record not usable: a memory of %1 words can not be allocated.").arg(Big);

  // Exit code: 0 when everything held, else the number of the check that failed.
  auto unchanged = [this](const T_Osc_Settings_Part& lists, const std::vector<int32_t>& words) {
    if (Lists_Now() != lists) return 3;
    if (Held_Info() != Small_Info()) return 4;
    if (Words_Now() != words) return 5;
    if (Osc_Buffer().State().T == 0) return 6;
    return 0;
  };
  // The record: read whole, then the limit.
  EXPECT_EXIT(
      {
        const T_Osc_Settings_Part lists = Lists_Now();
        const std::vector<int32_t> words = Words_Now();
        bool limited = false;
        Osc_Record_Hooks().Run_Job = [&](const T_Job& job) {
          const bool done = Run_Job(job);
          limited = Limit_Memory_Growth(1LL << 20);
          return done;
        };
        chosen = file;
        sink.boxes.clear();
        sink.answers = {TMsg_Result::Yes};  // the held record may go
        const bool opened = Open_Osc_Record_File();
        int failed = !limited ? 1 : opened ? 2 : unchanged(lists, words);
        if (failed == 0 && (sink.boxes.size() != 2 || sink.boxes[1].message != Lang_Text(8, 92) + QStringLiteral("\n\n   - ") +
                                                                                  file + QLatin1Char('\n') + not_had))
          failed = 7;
        if (failed == 0 && !sink.Log().endsWith(QStringLiteral(">>>>> Reading canceled <<<<<\n"))) failed = 8;
        for (const Recorded_Box& b : sink.boxes) std::fprintf(stderr, "box: %s\n", qPrintable(b.message));
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
  // A layout whose header gives that memory.
  EXPECT_EXIT(
      {
        TIni_Document layout;
        Save_Osc_Zaznamu_Cast_1(layout);
        layout.Write_String(QStringLiteral("Oscilloscope"), QStringLiteral("Record_Info"), info);
        // Taken, the section would empty the channel list.
        layout.Write_String(QStringLiteral("Oscilloscope"), QStringLiteral("Channels_Row_001"), QString());
        const T_Osc_Settings_Part lists = Lists_Now();
        const std::vector<int32_t> words = Words_Now();
        sink.boxes.clear();
        sink.answers = {TMsg_Result::Yes};  // the held record may go
        const bool limited = Limit_Memory_Growth(1LL << 20);
        T_Osc_Record_Error error;
        const bool loaded = Load_Osc_Zaznamu_Cast_1(layout, &error);
        int failed = !limited ? 1 : loaded ? 2 : unchanged(lists, words);
        if (failed == 0 && (error.Code != T_Osc_File_Error::Cannot_Read || error.Key != not_had)) failed = 7;
        // The layout's loader says it, with the file: here only the question.
        if (failed == 0 && sink.boxes.size() != 1) failed = 8;
        for (const Recorded_Box& b : sink.boxes) std::fprintf(stderr, "box: %s\n", qPrintable(b.message));
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
  if (arenas.isNull())
    qunsetenv("MALLOC_ARENA_MAX");
  else
    qputenv("MALLOC_ARENA_MAX", arenas);
}

// A record or a CSV export is written only over a regular file or through a
// link to one: a FIFO, a device node or a link to one of them is refused with
// the reason and stays what it was. The device nodes are the test's own.
TEST(Record_Saves, WhatIsNoRegularFileIsNeverReplaced) {
  QTemporaryDir folder;
  const auto path = [&folder](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
  const QString not_regular = QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).");
  const QString link_not_regular =
      QStringLiteral("The name is a link to something that is not a regular file (a FIFO, a device or a socket).");
  const auto link_to_fifo = [](const QString& f) { return Make_Fifo(f + ".fifo") && QFile::link(f + ".fifo", f); };
  struct Case {
    const char* name;
    bool device;
    std::function<bool(const QString&)> make;
    QString reason;
    mode_t type;  // what the name leads to, before and after
  };
  const std::vector<Case> cases = {
      {"fifo", false, Make_Fifo, not_regular, S_IFIFO},
      {"link_to_fifo", false, link_to_fifo, link_not_regular, S_IFIFO},
      {"device", true, Make_Zero_Device, not_regular, S_IFCHR},
      {"link_to_device", true, Make_Link_To_Zero_Device, link_not_regular, S_IFCHR},
  };
  const int32_t words[4] = {1, 2, 3, 4};
  bool skipped = false;
  for (const Case& c : cases) {
    if (c.device && !Can_Make_Device_Nodes()) {
      skipped = true;
      continue;
    }
    SCOPED_TRACE(c.name);
    const QString file = path(c.name);
    ASSERT_TRUE(c.make(file));
    THang_Guard guard("saving a record over a FIFO or a device");
    T_Osc_Record_Error error;
    EXPECT_FALSE(Save_Osc_Record_Document(TIni_Document(QStringList{"[Record]"}), file, words, 4, error));
    EXPECT_EQ(error.Code, T_Osc_File_Error::Cannot_Create);
    EXPECT_EQ(error.Key, c.reason);
    error = {};
    EXPECT_FALSE(Save_Osc_CSV_File(file, {QStringLiteral("head")}, T_Osc_Series_Table(), cfUTF8, error));
    EXPECT_EQ(error.Code, T_Osc_File_Error::Cannot_Create);
    EXPECT_EQ(error.Key, c.reason);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
  }
  if (skipped) GTEST_SKIP() << "device node cases: " << No_Device_Nodes_Text();
}

}  // namespace

// ---- Memory of a read ----------------------------------------------------------------------

namespace {

// A record text in the encodings the reader takes, as the file's bytes.
struct TEncoded {
  const char* name;
  QByteArray bytes;
};
std::vector<TEncoded> Encodings_Of(const QString& text) {
  QByteArray be("\xFE\xFF", 2);
  for (QChar c : text) be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  QByteArray le("\xFF\xFE", 2);
  TMemTextFile::Append_Encoded(le, text, cfUNICODE);
  QByteArray cp1252;
  for (QChar c : text) cp1252.append(c.unicode() < 0x80 ? char(c.unicode()) : char(0xE9));  // é
  return {{"utf-8", text.toUtf8()},
          {"utf-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
          {"utf-16 le", le},
          {"utf-16 be", be},
          {"windows-1252", cp1252}};
}

// A file of one long line (a key whose value never ends) of about `bytes`.
QString Long_Line_Text(qint64 bytes) {
  return QStringLiteral("[Channels]\r\nCol_Width=") + QString(int(bytes), QLatin1Char('7'));
}

// A record of `memory` words in one sample word each, without rows.
QString Record_Text_Of(int32_t memory) {
  TIni_Document ini;
  T_Osc_Settings_Part part;
  part.Info.Value = {memory, 50, 2, 1, 1, 1, 0, 0, 0, 50};
  Write_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, part);
  QString text = ini.Lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  uint32_t x = 7;
  for (int32_t b = 0; b < memory / 100; ++b) {
    text += Osc_Data_Key(b) + QLatin1Char('=');
    for (int k = 0; k < 100; ++k) text += QString::number(int32_t(x = x * 1664525u + 1013904223u)) + QLatin1Char(';');
    text += QStringLiteral("\r\n");
  }
  return text;
}

}  // namespace

// The child of the test below: reads the file it is given with the cap it
// is given and prints how far its resident set grew and the error.
TEST(Record_Peak_Child, ReadsTheFileItIsGiven) {
  const QString file = QString::fromLocal8Bit(qgetenv("KRV_PEAK_FILE"));
  if (file.isEmpty()) GTEST_SKIP() << "run by Record_Peak";
  const qint64 cap = qgetenv("KRV_PEAK_CAP").toLongLong();
  const long before = Max_Rss_Kb();
  T_Osc_Record_Content content;
  T_Osc_Record_Error error;
  const bool ok = Read_Osc_Record_File(file, content, error, {}, cap);
  std::printf("peak %lld code %d words %lld\n", (Max_Rss_Kb() - before) * 1024LL, int(error.Code),
              static_cast<long long>(content.Words.size()));
  (void)ok;
}

// A record of `memory` words of one digit each, without rows, every Data
// line ended by `line_end`; `notes` lines of the settings part before it,
// keys of a section of its own, each of 90 characters with an "ä".
QString Short_Words_Text(int32_t memory, const QString& line_end, int notes = 0) {
  TIni_Document ini;
  T_Osc_Settings_Part part;
  part.Info.Value = {memory, 50, 2, 1, 1, 1, 0, 0, 0, 50};
  Write_Osc_Settings_Part(ini, T_Osc_Settings_Place::Record_File, part);
  QString text;
  if (notes > 0) text += QStringLiteral("[Notes]\r\n");
  for (int i = 0; i < notes; ++i)
    text += QStringLiteral("Note_%1=").arg(i, 5, 10, QLatin1Char('0')) + QString(78, QLatin1Char('n')) + QChar(0xE4) +
            QStringLiteral("\r\n");
  text += ini.Lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  text.reserve(text.size() + qsizetype(memory) * 2 + memory / 100 * (16 + line_end.size()));
  for (int32_t b = 0; b < memory / 100; ++b) {
    text += Osc_Data_Key(b) + QLatin1Char('=');
    for (int k = 0; k < 100; ++k) {
      text += QLatin1Char(char('0' + (b + k) % 10));
      text += QLatin1Char(';');
    }
    text += line_end + QStringLiteral("\r\n");
  }
  return text;
}

// A read peaks at its file, its words (4 bytes each) and little more. The
// cap is lowered here to 24 MiB (and the settings part with it to 1.5 Mi
// characters). At the cap, in every encoding the reader takes, one long line
// is refused as no record before it is copied, and a record is read, each
// also within twice its file. In the 8-bit encodings, lines that are not
// plain ASCII are not held as characters: one long line of "é" is refused
// undecoded (within twice its file too), a record whose every Data line ends
// in a no-break space (the byte A0 in Windows-1252, U+00A0 in UTF-8) is read
// where its values lie (its words of one digit take twice the file), and
// 16,300 lines of a settings part that its reader does not read are counted,
// not kept.
TEST(Record_Peak, AReadPeaksAtItsFileItsWordsAndLittleMore) {
  // A sanitizer's shadow memory and quarantine count in the resident set.
  if (Address_Space_Sanitized) GTEST_SKIP() << "the resident set of a sanitized process is not the reader's";
  QTemporaryDir dir;
  constexpr qint64 cap = qint64(24) << 20;
  constexpr qint64 little = qint64(4) << 20;
  constexpr int32_t short_words = 11000000;
  const QString nbsp(QChar(0xA0));
  const QString head = QStringLiteral("[Channels]\r\nCol_Width=");
  struct TShape {
    std::string name;
    QByteArray bytes;
    int64_t words;      // read; 0: refused
    bool within_twice;  // also within twice its file
  };
  std::vector<TShape> shapes;
  const QString long_line = Long_Line_Text(cap / 2 - 64);
  for (const TEncoded& e : Encodings_Of(long_line)) {
    // The long line as long as the cap lets it be in this encoding.
    QByteArray bytes = e.bytes;
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16) bytes += QByteArray(int(cap - bytes.size()), '7');
    shapes.push_back({std::string("one long line, ") + e.name, bytes, 0, true});
  }
  for (const TEncoded& e : Encodings_Of(Record_Text_Of(1000000)))
    shapes.push_back({std::string("a record, ") + e.name, e.bytes, 1000000, true});
  shapes.push_back({"one long line of \u00E9, windows-1252",
                    head.toLatin1() + QByteArray(int(cap) - int(head.size()), char(0xE9)), 0, true});
  shapes.push_back({"one long line of \u00E9, utf-8",
                    head.toUtf8() + QString(int(cap - head.size()) / 2, QChar(0xE9)).toUtf8(), 0, true});
  shapes.push_back({"every Data line ending in A0, windows-1252",
                    Short_Words_Text(short_words, nbsp).toLatin1(), short_words, false});
  shapes.push_back({"every Data line ending in U+00A0, utf-8",
                    Short_Words_Text(short_words, nbsp).toUtf8(), short_words, false});
  shapes.push_back(
      {"16,300 settings lines, utf-8", Short_Words_Text(1000000, QString(), 16300).toUtf8(), 1000000, false});
  for (const TShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ASSERT_LE(shape.bytes.size(), cap);
    const QString file = dir.filePath(QStringLiteral("peak.Osc_KRV"));
    Write_All(file, shape.bytes);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRV_PEAK_FILE"), file);
    env.insert(QStringLiteral("KRV_PEAK_CAP"), QString::number(cap));
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=Record_Peak_Child.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("peak (\\d+) code (\\d+) words (\\d+)")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const qint64 peak = m.captured(1).toLongLong();
    const qint64 bytes = shape.bytes.size();
    EXPECT_LE(peak, bytes + 4 * shape.words + little) << "file of " << bytes << " bytes, " << shape.words << " words";
    if (shape.within_twice) {
      EXPECT_LE(peak, 2 * bytes) << "file of " << bytes << " bytes";
    }
    if (shape.words > 0) {
      EXPECT_EQ(m.captured(2).toInt(), 0);
      EXPECT_EQ(m.captured(3).toLongLong(), shape.words);
    } else {
      EXPECT_EQ(m.captured(2).toInt(), int(T_Osc_File_Error::Cannot_Read));
    }
    std::printf("%s: %lld bytes, peak %lld (%.2f)\n", shape.name.c_str(), static_cast<long long>(bytes),
                static_cast<long long>(peak), double(peak) / double(bytes));
  }
}

// An 8-bit file is taken apart where its bytes lie, as its decoded text is:
// the same settings part and the same Data values, also with lines that are
// not plain ASCII, a second mark and Windows-1252; a settings part past its
// limit is refused in every encoding.
TEST(Record_Text, AnEightBitFileIsSplitAsItsDecodedText) {
  const QString texts[] = {
      QStringLiteral("[Channels]\r\nRow_001=Drehzahl \u00FC\\=1\r\n[Record]\r\nInfo=2\r\nData_000=1;2;\r\n"),
      QStringLiteral("\uFEFF[Record]\nData_000=\u00A01;2;\u3000\nData_001=3;\u00E9;\ndata_001=4;\n"),
      QStringLiteral("[Record]\rDATA_000 = 1 ; 2 ;\r\u00C4=\u00D6\rData_000=5;\r"),
  };
  for (const QString& text : texts) {
    for (const TEncoded& e : Encodings_Of(text)) {
      if (e.bytes.startsWith("\xFF\xFE") || e.bytes.startsWith("\xFE\xFF")) continue;
      SCOPED_TRACE(e.name);
      int mark = 0;
      const TText_Encoding encoding = TMemTextFile::Detect_Encoding(e.bytes, &mark);
      const QString decoded = TMemTextFile::Decode_Bytes(e.bytes);
      T_Osc_Record_Text want, got;
      Split_Osc_Record_Text(decoded, want);
      Split_Osc_Record_Bytes(e.bytes, mark, encoding, got);
      EXPECT_EQ(got.Settings.Lines(), want.Settings.Lines());
      for (int64_t m : {1, 2, 3, 100, 101}) {
        std::vector<int32_t> a, b;
        T_Osc_Record_Error ea, eb;
        EXPECT_EQ(Read_Osc_Record_Data(got, m, a, ea), Read_Osc_Record_Data(want, m, b, eb));
        EXPECT_EQ(a, b);
        EXPECT_EQ(ea.Code, eb.Code);
        EXPECT_EQ(ea.Key, eb.Key);
      }
    }
  }
  for (const TEncoded& e : Encodings_Of(Long_Line_Text(5000))) {
    SCOPED_TRACE(e.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.Osc_KRV"));
    Write_All(file, e.bytes);
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    EXPECT_FALSE(Read_Osc_Record_File(file, content, error, {}, 16 * 4096));
    EXPECT_EQ(error.Code, T_Osc_File_Error::Cannot_Read);
    EXPECT_TRUE(error.Key.startsWith(file + QStringLiteral("\nThe file holds more than 4096 characters")))
        << error.Key.toStdString();
    EXPECT_TRUE(Read_Osc_Record_File(file, content, error, {}, 16 * 8192) ||
                error.Code != T_Osc_File_Error::Cannot_Read);
  }
}

// A Data value past the settings part's limit, and lines longer in bytes
// than the limit is in characters: the bytes are split as their decoded
// text is, at the settings part's own limit.
TEST(Record_Text, AnEightBitFileOfLongLinesIsSplitAsItsDecodedText) {
  const QString blanks(5 << 20, QLatin1Char(' '));
  const struct {
    const char* name;
    QString text;
    bool refused;
  } cases[] = {
      {"5 Mi blanks in a Data value ending in a no-break space",
       QStringLiteral("[Record]\r\nData_000=1;") + blanks + QStringLiteral("2;") + QChar(0xA0), false},
      {"5 Mi blanks before a Data key",
       QStringLiteral("[Record]\r\n") + blanks + QStringLiteral("\u00A0Data_000 \u00A0= 1;2;"), false},
      {"a comment of 1,400,000 \u20AC", QStringLiteral("[Channels]\r\n;") + QString(1400000, QChar(0x20AC)), false},
      {"a key of 2,100,000 \u00E4", QStringLiteral("[Channels]\r\nCol_Width=") + QString(2100000, QChar(0xE4)), false},
      {"a comment of 4 Mi \u00E4", QStringLiteral(";") + QString(int(Osc_Max_Settings_Size), QChar(0xE4)), true},
      {"a section of 5 Mi blanks",
       QStringLiteral("[Record") + blanks + QStringLiteral("\u00A0]\r\nData_000=1;2;"), true},
  };
  for (const auto& c : cases) {
    for (const TFile_Bytes& f : Files_Of(c.text)) {
      if (f.bytes.startsWith("\xFF\xFE")) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + f.name);
      int mark = 0;
      const TText_Encoding encoding = TMemTextFile::Detect_Encoding(f.bytes, &mark);
      const QString decoded = TMemTextFile::Decode_Bytes(f.bytes);
      T_Osc_Record_Text want, got;
      Split_Osc_Record_Text(decoded, want);
      Split_Osc_Record_Bytes(f.bytes, mark, encoding, got);
      EXPECT_EQ(want.Refused.isEmpty(), !c.refused);
      EXPECT_EQ(got.Refused, want.Refused);
      EXPECT_EQ(got.Settings.Lines(), want.Settings.Lines());
      std::vector<int32_t> a, b;
      T_Osc_Record_Error ea, eb;
      EXPECT_EQ(Read_Osc_Record_Data(got, 2, a, ea), Read_Osc_Record_Data(want, 2, b, eb));
      EXPECT_EQ(a, b);
      EXPECT_EQ(ea.Code, eb.Code);
      if (!c.refused && c.text.contains(QStringLiteral("Data_000"))) {
        EXPECT_EQ(a, (std::vector<int32_t>{1, 2}));
      }
    }
  }
}

// A split keeps the Data keys of the largest memory and the one behind its
// last (so that a key too many is found), and no key past them, in plain
// ASCII and in lines that are not.
TEST(Record_Text, DataKeysPastTheLargestMemoryAreNotKept) {
  const int64_t last = Osc_Data_Key_Count(Osc_Max_Memory_Words) - 1;
  // Every other line ends in a no-break space.
  QString text = QStringLiteral("[Record]\r\n");
  int n = 0;
  for (int64_t b : {last - 1, last, last + 1, last + 2, last + 3, int64_t(200000)})
    text += Osc_Data_Key(b) + QStringLiteral("=1;") + (n++ % 2 ? QString(QChar(0xA0)) : QString()) +
            QStringLiteral("\r\n");
  for (const TFile_Bytes& f : Files_Of(text)) {
    SCOPED_TRACE(f.name);
    int mark = 0;
    const TText_Encoding encoding = TMemTextFile::Detect_Encoding(f.bytes, &mark);
    const QString decoded = TMemTextFile::Decode_Bytes(f.bytes);
    T_Osc_Record_Text parts;
    if (f.bytes.startsWith("\xFF\xFE"))
      Split_Osc_Record_Text(decoded, parts);
    else
      Split_Osc_Record_Bytes(f.bytes, mark, encoding, parts);
    ASSERT_TRUE(parts.Refused.isEmpty());
    ASSERT_EQ(int64_t(parts.Data.size()), last + 2);
    for (int64_t b : {last - 1, last, last + 1}) EXPECT_TRUE(parts.Data[size_t(b)].Present()) << b;
    EXPECT_FALSE(parts.Data[0].Present());
  }
}
