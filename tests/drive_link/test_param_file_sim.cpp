// Saving and loading parameter-value files end to end: the real library on
// `lo`, simulated drives built from the shipped definition file, jobs 2 and 3
// on the job thread, and the front ends with their windows answered by a
// recording stand-in. A save and a load restore every writable value in the
// fewest datagrams; a one-axis file goes onto the second axis with the swap;
// a refusal of the last row alone lists that row; unmatched lines go out
// second and are stored nowhere; offline nothing is sent; a file that can
// not be written or read, a file with bad lines and a drive that falls silent
// end the way the log and the boxes say.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <set>

#include "Core_App_Main.h"
#include "Decode_File.h"
#include "Default_Texts.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Test_Support.h"
#include "Load_Save_Funkce.h"
#include "MemTextFile.h"
#include "Progress_Jobs.h"
#include "Param_Func.h"
#include "Real_Comm_Library.h"
#include "Hostile_Files.h"
#include "Recording_Sink.h"

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace krv_sim;

// The windows of the front ends, answered as a test says and recorded.
class Fake_UI : public T_Param_File_UI {
 public:
  bool Select_Save_Groups(bool first, bool second, T_Param_File_Groups& groups) override {
    presence = {first, second};
    groups = {first || second, first, second};
    if (save_groups) groups = *save_groups;
    return !cancel_groups;
  }
  bool Select_Load_Groups(const T_Param_File_Groups& in, bool first, bool second, T_Param_File_Choice& c) override {
    in_file = in;
    presence = {first, second};
    c = {in.Common, in.Axis_1, in.Axis_2, false};
    if (load_choice) c = *load_choice;
    return !cancel_groups;
  }
  QString Save_File_Name(const QString& title, const QString& filter, const QString& folder) override {
    dialogs.push_back({title, filter, folder});
    return file;
  }
  QString Open_File_Name(const QString& title, const QString& filter, const QString& folder) override {
    dialogs.push_back({title, filter, folder});
    return file;
  }
  void Show_Load_Errors(const std::vector<T_Load_Error_Row>& rows) override {
    ++error_windows;
    errors = rows;
  }
  bool Run_Job(const T_Job& job) override { return ::Run_Job(job); }

  QString file;
  bool cancel_groups = false;
  std::optional<T_Param_File_Groups> save_groups;
  std::optional<T_Param_File_Choice> load_choice;
  T_Param_File_Groups in_file;
  std::pair<bool, bool> presence;
  struct Dialog {
    QString title, filter, folder;
  };
  std::vector<Dialog> dialogs;
  int error_windows = 0;
  std::vector<T_Load_Error_Row> errors;
};

// The fewest datagrams for n writes by the 1458-byte rule (7 request bytes
// each after the 2-byte header, strictly below the limit).
size_t Fewest_Write_Datagrams(size_t n) { return (n + 206) / 207; }

class Param_File_Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Opened()) << lib.Error().toStdString();
    ASSERT_TRUE(Load_Param_Definitions(t.params, QStringLiteral(KRV_DEF_PARAMETERS), QString()));
    t.settings.Comm_TimeOut = 300;
    Global_Parameters().Parameters_Dir = dir.path() + QLatin1Char('/');
    Param_File_Job_Data() = T_Param_File_Job_Data();
  }

  // Drive n from the shipped file, and the initial read from it.
  DriveSim& Connect(int n, const DriveSim::Definition_Options& options = {}) {
    drives[n] = std::make_unique<DriveSim>(n);
    std::string error;
    EXPECT_TRUE(drives[n]->load_definitions(KRV_DEF_PARAMETERS, options, &error)) << error;
    t.link.Comm_Offline = false;
    t.link.Comm_Online = true;
    t.link.Device_IP = Sim_Drive_IP(n);
    EXPECT_TRUE(Run_Job(Init_Params_Job())) << sink.Log().toStdString();
    return *drives[n];
  }

  QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // The value of a row on an axis as the drive holds it; nullopt when the
  // drive lacks it or it moves by itself.
  std::optional<uint32_t> Still_Value(const DriveSim& d, int row, int axis) const {
    const T_Param_Axis& a = t.params.T_Pole_Param[row].Axis_Param[axis];
    const auto r = d.get_register(a.Adr_Group, a.Adr_Item);
    if (!r || r->motion.kind != Motion::None) return std::nullopt;
    return r->value;
  }
  // Rows whose lines are read back on a load: writable, present on the axis.
  bool Loaded_Row(int row, int axis) const {
    const T_Def_Param& p = t.params.T_Pole_Param[row];
    return p.RW_Type == 1 && !p.Device_RO_Type && p.Axis_Param[axis].Enable && (axis == 0 || p.Combine == 0);
  }
  // Writes that the drive logged, datagram by datagram.
  size_t Writes(const DriveSim& d) const {
    size_t n = 0;
    for (const Write_Datagram& w : d.write_log()) n += w.writes.size();
    return n;
  }
  bool Log_Has(const QString& text) const { return sink.Log().contains(text); }
  QString Last_Log_Line() const {
    QStringList lines = sink.Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
  }

  TReal_Comm_Library lib;  // closed and unloaded after everything else
  Recording_Sink sink;
  Test_Link t;
  QTemporaryDir dir;
  std::unique_ptr<DriveSim> drives[3];
  Fake_UI ui;
};

TEST_F(Param_File_Sim, SavingAndLoadingRestoreEveryWritableValue) {
  DriveSim& d = Connect(1);
  ui.file = File("drive.par");  // the extension becomes .KRvP
  Save_Params_To_File(ui);
  const QString saved = File("drive.KRvP");
  ASSERT_TRUE(QFileInfo::exists(saved)) << sink.Log().toStdString();
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(ui.presence, std::make_pair(true, true));
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].title, QStringLiteral("File with the parameter values"));
  EXPECT_EQ(ui.dialogs[0].filter, QStringLiteral("KRV Parameters (*.KRvP)"));
  EXPECT_EQ(ui.dialogs[0].folder, dir.path() + QLatin1Char('/'));
  const T_Param_File_Counts& c = Param_File_Job_Data().Saved;
  EXPECT_GT(c.Common, 0);
  EXPECT_GT(c.Axis_1, 0);
  EXPECT_EQ(c.Axis_1, c.Axis_2);
  EXPECT_TRUE(Log_Has(QStringLiteral("   - Saved parameters: %1   [Common: %2,   Axis 1: %3,   Axis 2: %4]\n")
                          .arg(c.Sum())
                          .arg(c.Common)
                          .arg(c.Axis_1)
                          .arg(c.Axis_2)))
      << sink.Log().toStdString();
  EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> Saving completed <<<<<"));
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));  // UTF-16 with its mark

  // Change every still writable value on the drive, then load the file back.
  std::vector<std::tuple<int, int, uint32_t>> expected;
  for (int row = 0; row < t.params.Count(); ++row)
    for (int axis = 0; axis < 2; ++axis) {
      const auto v = Still_Value(d, row, axis);
      if (!v || !Loaded_Row(row, axis)) continue;
      expected.emplace_back(row, axis, *v);
      const T_Param_Axis& a = t.params.T_Pole_Param[row].Axis_Param[axis];
      Register r = *d.get_register(a.Adr_Group, a.Adr_Item);
      r.value = r.def != r.value ? r.def : r.min;
      d.set_register(a.Adr_Group, a.Adr_Item, r);
    }
  ASSERT_GT(expected.size(), 100u);
  sink.texts.clear();
  d.clear_write_log();
  ui.file = saved;
  Load_Params_From_File(ui);
  EXPECT_EQ(ui.in_file.Common, true);
  EXPECT_EQ(ui.in_file.Axis_1, true);
  EXPECT_EQ(ui.in_file.Axis_2, true);
  EXPECT_EQ(ui.error_windows, 0) << (ui.errors.empty() ? "" : ui.errors[0].Oznaceni.toStdString());
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> Reading completed <<<<<"));
  EXPECT_TRUE(Param_File_Job_Data().Load_Table.empty());
  EXPECT_EQ(t.host.grid_refills, 1);
  for (const auto& [row, axis, value] : expected) {
    EXPECT_EQ(Still_Value(d, row, axis), value) << t.params.T_Pole_Param[row].Name.toStdString() << " " << axis;
    EXPECT_TRUE(t.params.Param_Value_Valid(row, axis));
    EXPECT_EQ(uint32_t(t.params.Value(row, axis)), value);
  }
  // One request: every line of the file in the fewest datagrams the size rule allows.
  const size_t written = size_t(c.Sum());  // the writable lines
  EXPECT_EQ(Writes(d), written);
  EXPECT_EQ(d.write_log().size(), Fewest_Write_Datagrams(written));
}

TEST_F(Param_File_Sim, AOneAxisFileGoesOntoTheSecondAxisWithTheSwap) {
  DriveSim& one = Connect(1, {true, {}});
  EXPECT_FALSE(t.link.Axis_Present[1]);
  ui.file = File("one.KRvP");
  Save_Params_To_File(ui);
  EXPECT_EQ(ui.presence, std::make_pair(true, false));
  ASSERT_TRUE(QFileInfo::exists(ui.file)) << sink.Log().toStdString();
  EXPECT_EQ(Param_File_Job_Data().Saved.Axis_2, 0);

  DriveSim& two = Connect(2);
  // The second drive's first axis differs from the file; its second axis will take the file's values.
  std::vector<std::tuple<int, uint32_t, std::optional<uint32_t>>> expected;  // row, file value, axis-1 value before
  for (int row = 0; row < t.params.Count(); ++row) {
    const auto v = Still_Value(one, row, 0);
    if (!v || !Loaded_Row(row, 1) || t.params.T_Pole_Param[row].Combine != 0) continue;
    expected.emplace_back(row, *v, Still_Value(two, row, 0));
    const T_Param_Axis& a = t.params.T_Pole_Param[row].Axis_Param[1];
    Register r = *two.get_register(a.Adr_Group, a.Adr_Item);
    r.value = r.def != *v ? r.def : r.min;
    two.set_register(a.Adr_Group, a.Adr_Item, r);
  }
  ASSERT_GT(expected.size(), 50u);
  ui.load_choice = T_Param_File_Choice{false, true, false, true};  // the file's first axis, swapped
  sink.texts.clear();
  Load_Params_From_File(ui);
  EXPECT_TRUE(ui.in_file.Common);
  EXPECT_TRUE(ui.in_file.Axis_1);
  EXPECT_FALSE(ui.in_file.Axis_2);
  EXPECT_EQ(ui.presence, std::make_pair(true, true));
  EXPECT_EQ(ui.error_windows, 0) << (ui.errors.empty() ? "" : ui.errors[0].Oznaceni.toStdString());
  for (const auto& [row, value, before] : expected) {
    SCOPED_TRACE(t.params.T_Pole_Param[row].Name.toStdString());
    EXPECT_EQ(Still_Value(two, row, 1), value);
    EXPECT_EQ(Still_Value(two, row, 0), before);  // the first axis kept its own
  }
  // Only second-axis registers and common parameters were written.
  std::set<std::pair<int, int>> targets;
  for (const T_Def_Param& p : t.params.T_Pole_Param) {
    const T_Param_Axis& a = p.Axis_Param[p.Combine != 0 ? 0 : 1];
    targets.insert({a.Adr_Group, a.Adr_Item});
  }
  size_t writes = 0;
  for (const Write_Datagram& w : two.write_log())
    for (const Write_Record& r : w.writes) {
      EXPECT_TRUE(targets.count({r.group, r.item})) << int(r.group) << "," << int(r.item);
      ++writes;
    }
  EXPECT_GE(writes, expected.size());
}

TEST_F(Param_File_Sim, ARefusalOfTheLastRowAloneListsThatRow) {
  DriveSim& d = Connect(1);
  ui.file = File("last.KRvP");
  ui.save_groups = T_Param_File_Groups{true, true, false};
  Save_Params_To_File(ui);
  // The last line read back: the last writable line of the file.
  TMemTextFile file;
  ASSERT_EQ(file.LoadFromFile(ui.file), 0);
  QString last;
  for (const QString& l : file.Lines())
    if (Is_Param_File_Data_Line(l)) last = l.trimmed();
  T_Def_Load_Param row;
  Parse_Param_File_Line(last, row);
  ASSERT_EQ(row.Kod_Chyby, 0);
  for (const uint8_t status : {St_Write_Refused, St_Write_Malformed}) {
    SCOPED_TRACE(int(status));
    Fault_Rule refuse;
    refuse.action = Fault::Status;
    refuse.command = Cmd_Write;
    refuse.reg = std::make_pair(row.Adr_Group, row.Adr_Item);
    refuse.status = status;
    d.clear_faults();
    d.add_fault(refuse);
    d.clear_write_log();
    ui.error_windows = 0;
    Load_Params_From_File(ui);
    ASSERT_EQ(ui.error_windows, 1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].Oznaceni, row.Oznaceni);
    EXPECT_EQ(ui.errors[0].Popis, row.Popis);
    EXPECT_EQ(ui.errors[0].Kod_Chyby, 100 + status);
    EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> Reading completed <<<<<"));
    // Every other write went through in the same request.
    const std::vector<Write_Datagram> log = d.write_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().writes.back().status, status);
    size_t refused = 0;
    for (const Write_Datagram& w : log)
      for (const Write_Record& r : w.writes) refused += r.status != 0;
    EXPECT_EQ(refused, 1u);
  }
}

TEST_F(Param_File_Sim, UnmatchedLinesGoOutSecondAndAreStoredNowhere) {
  DriveSim& d = Connect(1);
  d.set_register(31, 200, Register::raw(0));  // a register the definition file does not name
  int row = 0;
  while (row < t.params.Count() && !(Loaded_Row(row, 0) && Still_Value(d, row, 0))) ++row;
  ASSERT_LT(row, t.params.Count());
  const QString known = Param_File_Key(t.params, row, 0);
  const int32_t before = t.params.Value(row, 0);
  std::vector<int32_t> values;
  for (int r = 0; r < t.params.Count(); ++r)
    for (int a = 0; a < 2; ++a) values.push_back(t.params.Value(r, a));
  struct Case {
    const char* name;
    const char* line;
    int error_windows;
    int code;
  } cases[] = {{"taken", "031_200_0=77", 0, 0}, {"absent on the drive", "031_201_0=78", 1, 102}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.file = File("raw.KRvP");
    TMemTextFile file;
    file.Writeln(QStringLiteral("   ") + QString::fromLatin1(c.line) + QStringLiteral("   // <031_200_1> {x} Raw"));
    file.Writeln(QStringLiteral("   ") + known + QStringLiteral("=") + QString::number(before));
    ASSERT_TRUE(file.SaveToFile(ui.file, cfUNICODE));
    d.clear_write_log();
    sink.texts.clear();
    ui.error_windows = 0;
    Load_Params_From_File(ui);
    EXPECT_EQ(ui.error_windows, c.error_windows);
    if (c.error_windows) {
      ASSERT_EQ(ui.errors.size(), 1u);
      EXPECT_EQ(ui.errors[0].Kod_Chyby, c.code);
      EXPECT_EQ(ui.errors[0].Popis, QStringLiteral("Raw"));
    }
    const std::vector<Write_Datagram> log = d.write_log();
    ASSERT_EQ(log.size(), 2u);  // the known line first, the raw line in a request of its own
    EXPECT_EQ(log[0].writes[0].group, t.params.T_Pole_Param[row].Axis_Param[0].Adr_Group);
    EXPECT_EQ(log[1].writes.size(), 1u);
    EXPECT_EQ(log[1].writes[0].group, 31);
    EXPECT_TRUE(Log_Has(QStringLiteral("   - Invalid parameter: ") + QString::fromLatin1(c.line).left(9) +
                        QStringLiteral("  [Not supported by application]\n")));
  }
  EXPECT_EQ(d.value(31, 200), 77u);
  // No parameter row took a raw answer, not even the rows at the load table's indexes (0 and 1).
  size_t k = 0;
  for (int r = 0; r < t.params.Count(); ++r)
    for (int a = 0; a < 2; ++a) EXPECT_EQ(t.params.Value(r, a), values[k++]) << r << " " << a;
}

TEST_F(Param_File_Sim, OfflineNothingIsSentAndTheValuesEnterTheTable) {
  DriveSim& d = Connect(1);
  ui.file = File("offline.KRvP");
  Save_Params_To_File(ui);
  const std::vector<T_Def_Param> online = t.params.T_Pole_Param;
  // Offline: the initial read marks everything present, values unknown.
  t.link.Comm_Online = false;
  t.link.Comm_Offline = true;
  ASSERT_TRUE(Run_Job(Init_Params_Job()));
  d.clear_log();
  Load_Params_From_File(ui);
  EXPECT_EQ(d.received_count(), 0u);
  EXPECT_EQ(ui.error_windows, 0) << (ui.errors.empty() ? "" : ui.errors[0].Oznaceni.toStdString());
  int checked = 0;
  for (int row = 0; row < t.params.Count(); ++row)
    for (int axis = 0; axis < 2; ++axis) {
      if (!Loaded_Row(row, axis) || !online[row].Axis_Param[axis].Enable) continue;
      EXPECT_EQ(t.params.Value(row, axis), online[row].Axis_Param[t.params.State_Axis(row, axis)].Value.load());
      EXPECT_TRUE(t.params.T_Pole_Param[row].Axis_Param[t.params.State_Axis(row, axis)].Correct_Value);
      ++checked;
    }
  EXPECT_GT(checked, 100);
}

TEST_F(Param_File_Sim, TheSecondAxissLimitsDecide) {
  DriveSim::Definition_Options options;
  options.differing_limits = "Pole pairs";
  DriveSim& d = Connect(1, options);
  ui.file = File("limits.KRvP");
  Save_Params_To_File(ui);
  d.clear_write_log();
  Load_Params_From_File(ui);
  ASSERT_EQ(ui.error_windows, 1);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0].Kod_Chyby, 6);
  EXPECT_TRUE(ui.errors[0].Popis.endsWith(QStringLiteral("-> Pole pairs"))) << ui.errors[0].Popis.toStdString();
  EXPECT_TRUE(ui.errors[0].Oznaceni.endsWith(QStringLiteral("_0")));  // the first axis's line
  EXPECT_TRUE(Log_Has(QStringLiteral("[Value out of range   (")));
}

TEST_F(Param_File_Sim, FilesThatFail) {
  Connect(1);
  // A save into a folder that does not exist: the error, not the counts.
  ui.file = dir.filePath(QStringLiteral("missing/folder/x.KRvP"));
  Save_Params_To_File(ui);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("File for parameter values storing can not be created."));
  EXPECT_FALSE(Log_Has(QStringLiteral("Saved parameters:")));
  EXPECT_FALSE(Log_Has(QStringLiteral("Saving completed")));
  EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> File for parameter values storing can not be created. <<<<<"));
  EXPECT_EQ(sink.texts[sink.texts.size() - 2].colour, Log_Colour::Red);
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);

  // A save over a FIFO (or a link to one, a device...): the error with its
  // reason, the name left as it was.
  const QString fifo = File("fifo.KRvP");
  ASSERT_TRUE(Make_Fifo(fifo));
  const struct {
    QString file;
    QString reason;
  } refused[] = {
      {fifo, QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.file.toStdString());
    ui.file = c.file;
    sink.texts.clear();
    sink.boxes.clear();
    sink.answers.push_back(TMsg_Result::Yes);  // replace the file
    THang_Guard guard("saving over a FIFO");
    Save_Params_To_File(ui);
    ASSERT_EQ(sink.boxes.size(), 2u);
    EXPECT_EQ(sink.boxes[1].message, QStringLiteral("File for parameter values storing can not be created."));
    EXPECT_TRUE(Log_Has(QStringLiteral("   - ") + c.reason + QLatin1Char('\n'))) << sink.Log().toStdString();
    EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> File for parameter values storing can not be created. <<<<<"));
  }
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // Bad lines: each reported with its number; the whole file refused.
  struct Case {
    const char* name;
    QByteArray bytes;
    QString box;
    const char* log;
  } cases[] = {
      {"bad lines", "// c\r\n005_001_0=1\r\n005_001_2=1\r\n\r\n005_001_0=1.5\r\n",
       QStringLiteral("Error in file with the parameter values:\n\n"),
       "   - Error on line:  2:  005_001_2=1   [Invalid identifier]\n"
       "   - Error on line:  3:  005_001_0=1.5   [Invalid value]\n"},
      {"binary", QByteArray("\x00\x01\x02\x03=\xFF", 6), QStringLiteral("File for parameter values storing can not be opened."),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.file = File("bad.KRvP");
    QFile f(ui.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    sink.texts.clear();
    sink.boxes.clear();
    drives[1]->clear_write_log();
    Load_Params_From_File(ui);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_TRUE(sink.boxes[0].message.startsWith(c.box)) << sink.boxes[0].message.toStdString();
    EXPECT_TRUE(Log_Has(QString::fromLatin1(c.log))) << sink.Log().toStdString();
    EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> Reading canceled <<<<<"));
    EXPECT_TRUE(drives[1]->write_log().empty());
    EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);
  }
  // A file that is gone: its box and nothing in the log.
  ui.file = File("gone.KRvP");
  sink.texts.clear();
  sink.boxes.clear();
  Load_Params_From_File(ui);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("File can not be opened or does not exist."));
  EXPECT_TRUE(sink.texts.empty());
}

TEST_F(Param_File_Sim, ADriveThatFallsSilentEndsTheLoadWithContext10) {
  DriveSim& d = Connect(1);
  ui.file = File("silent.KRvP");
  Save_Params_To_File(ui);
  t.settings.Comm_TimeOut = 20;
  d.set_silent(true);
  sink.boxes.clear();
  Load_Params_From_File(ui);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_TRUE(sink.boxes[0].message.startsWith(QStringLiteral("Communication error: (0x10)")))
      << sink.boxes[0].message.toStdString();
  EXPECT_EQ(t.host.logged_disconnects, 1);
  EXPECT_EQ(ui.error_windows, 0);
  EXPECT_EQ(Last_Log_Line(), QStringLiteral(">>>>> Reading canceled <<<<<"));
  EXPECT_EQ(Monitoring_Pause_Count(TPause_Kind::Files), 0);
}

}  // namespace
