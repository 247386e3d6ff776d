// Recording control against a fake library: the state machine's steps for
// the command and status words the drive shows, the status panel set only on
// a change, the offline state and the time base on the first online tick,
// what a start writes and what it refuses before any write (also a time base
// that no record may have); the header of the samples shown, registers that
// differ at the end, a recording that its connection ends; the time-base
// texts, the progress and the enabling table.
#include <gtest/gtest.h>

#include <vector>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Fixni_Monitor.h"
#include "Link_Test_Support.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Func.h"
#include "Osc_Trigger_Func.h"
#include "Recording_Sink.h"

namespace {

using namespace Osc_Fixture;

TEST(Osc_Time_Base, Texts) {
  struct Case {
    int64_t t, n, s;
    const char *sample, *item, *samples, *record;
  } cases[] = {
      {50, 4, 4000, "50 \u00B5s", "200 \u00B5s ", "4000 ", "800.0 ms "},
      {50, 30, 4000, "50 \u00B5s", "1.5 ms ", "4000 ", "6.000 s "},
      {1, 1, 10, "1 \u00B5s", "1 \u00B5s ", "10 ", "10 \u00B5s "},
      {50, 1, 0, "50 \u00B5s", "50 \u00B5s ", "0 ", "0 \u00B5s "},
      // Products past 32 bits.
      {100, 10000, 65536, "100 \u00B5s", "1000.0 ms ", "65536 ", "65536.000 s "},
      {1000000, 10000, 4096, "1000000 \u00B5s", "10000000.0 ms ", "4096 ", "40960000.000 s "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " x " + std::to_string(c.n));
    const T_Osc_Time_Base_Texts t = Osc_Time_Base_Texts(c.t, c.n, c.s);
    EXPECT_EQ(t.Sample_Time, QString::fromUtf8(c.sample));
    EXPECT_EQ(t.Item_Time, QString::fromUtf8(c.item));
    EXPECT_EQ(t.Number_Samples, QString::fromUtf8(c.samples));
    EXPECT_EQ(t.Record_Time, QString::fromUtf8(c.record));
  }
  const T_Osc_Time_Base_Texts off = Osc_Time_Base_Offline_Texts();
  EXPECT_EQ(off.Sample_Time, "-");
  EXPECT_EQ(off.Item_Time, "- ");
  EXPECT_EQ(off.Record_Time, "- ");
}

TEST(Osc_Time_Base, ProgressAndEnabling) {
  EXPECT_EQ(Osc_Progress_Percent(500, 999), 50);
  EXPECT_EQ(Osc_Progress_Percent(0, 999), 0);
  EXPECT_EQ(Osc_Progress_Percent(5000, 999), 100);
  EXPECT_EQ(Osc_Progress_Percent(-1, 999), 100);  // a counter past 2^31 is not negative
  EXPECT_EQ(Osc_Progress_Percent(int32_t(0x80000000u), 1 << 30), 100);
  EXPECT_EQ(Osc_Progress_Percent(1, 0), 100);
  struct Case {
    bool busy, recording, registers, online;
    bool start, stop, time_base, lists;
  } cases[] = {
      {false, false, true, true, true, true, true, true},    {true, true, true, true, false, true, false, false},
      {true, false, true, false, false, false, false, true}, {false, false, false, true, false, false, false, true},
      {true, true, false, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    const T_Osc_Enables e = Osc_Control_Enables(c.busy, c.recording, c.registers, c.online);
    EXPECT_EQ(e.Start, c.start);
    EXPECT_EQ(e.Stop, c.stop);
    EXPECT_EQ(e.Time_Base, c.time_base);
    EXPECT_EQ(e.Lists, c.lists);
  }
}

// A view that records what recording control shows.
class Recording_View : public T_Osc_Control_View {
 public:
  void Show_Status(const QString& caption, uint32_t colour, uint32_t, bool) override {
    statuses.push_back(caption);
    colours.push_back(colour);
  }
  void Show_Progress(bool shown, int percent) override {
    progress_shown = shown;
    progress = percent;
  }
  void Show_Data_Error(bool shown) override { data_error = shown; }
  bool Data_Error_Shown() const override { return data_error; }
  void Enable_Controls(const T_Osc_Enables& e) override { enables = e; }
  void Show_Time_Base(const T_Osc_Time_Base_Texts& t) override { time_base.push_back(t); }
  void Set_Time_Axis_Caption(const QString& caption) override { time_caption = caption; }
  int Time_Source() const override { return time_source; }
  int Number_Periods() const override { return periods; }
  int Record_Mode() const override { return mode; }
  void Data_Appended() override { ++appended; }
  void Reset_Zoom() override { ++zoom_resets; }

  std::vector<QString> statuses;
  std::vector<uint32_t> colours;
  bool progress_shown = false;
  int progress = -1;
  bool data_error = false;
  T_Osc_Enables enables;
  std::vector<T_Osc_Time_Base_Texts> time_base;
  QString time_caption;
  int time_source = 0, periods = 4, mode = 0;
  int appended = 0, zoom_resets = 0;
};

class Control : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill(t.params);
    for (int n = 0; n < Fix_Param_Count; ++n) t.fix.Store_Fix_Param_Info(n, 0, 0);
    Set_Fix(Fix_Index::Osc_Memory_Size, 10000);
    Set_Fix(Fix_Index::Osc_Base_Period, 50);
    t.link.Comm_Online = true;
    channels.Init();
    triggers.Init();
    axes.Init();
    recorder.Set_View(&view);
    recorder.Init();
  }
  void TearDown() override { Unload_Comm_DLL(); }

  void Set_Fix(int n, int32_t value) { t.fix.Store_Fix_Param_Info(n, 0, value); }
  // The drive's command and status words as the monitoring brings them.
  void Drive(int32_t command, int32_t status) {
    Set_Fix(Fix_Index::Osc_Command, command);
    Set_Fix(Fix_Index::Osc_Status, status);
  }
  // A recording of the speed from a new start to its first read: the ring
  // the drive reports, in `mode`, the memory of the drive words k = k.
  void Begin_Recording(int32_t ring_length, int32_t ring_start, int mode) {
    recorder.Init();
    channels.Init();
    channels.Add(Speed, 0, false);
    std::vector<uint32_t> words(static_cast<size_t>(ring_length));
    for (size_t k = 0; k < words.size(); ++k) words[k] = uint32_t(k);
    fake.Set_Words(0, words);
    view.mode = mode;
    recorder.Tick();  // ready, the periods written
    sink.boxes.clear();
    recorder.Start_Record();
    ASSERT_TRUE(recorder.Start_Requested());
    Set_Fix(Fix_Index::Osc_Ring_Length, ring_length);
    Set_Fix(Fix_Index::Osc_Sample_Words, 1);
    Set_Fix(Fix_Index::Osc_Ring_Start, ring_start);
    Set_Fix(Fix_Index::Osc_Write_Counter, 0);
    Drive(1, 1);
    recorder.Tick();  // the start
    recorder.Tick();  // the recording begins
    recorder.Tick();
    ASSERT_EQ(recorder.State(), Osc_Record_State::Reading);
  }
  // The drive's counter at a look.
  void Read_To(int32_t counter) {
    Set_Fix(Fix_Index::Osc_Write_Counter, counter);
    recorder.Tick();
  }
  // The drive stops; the end.
  void End_Recording() {
    Drive(0, 0);
    recorder.Tick();
    recorder.Tick();
    EXPECT_EQ(recorder.State(), Osc_Record_State::Idle);
  }

  // Writes the library was asked for: (item of group 23, value).
  std::vector<std::pair<int, int32_t>> Writes() {
    std::vector<std::pair<int, int32_t>> w;
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items)
        if (it.Command == Cmd_Write && it.Group == 23) w.push_back({int(it.Item), int32_t(it.Value)});
    return w;
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
  T_Osc_Channel_List channels{t.params};
  T_Osc_Trigger_List triggers{t.params};
  T_Osc_Axis_List axes;
  T_Osc_Series_Table series;
  T_Osc_Buffer buffer;
  Recording_View view;
  T_Osc_Recorder recorder{channels, triggers, axes, series, buffer};
};

// The states for the drive's words, tick by tick.
TEST_F(Control, StateMachineSteps) {
  using enum Osc_Record_State;
  struct Step {
    int32_t command, status;
    Osc_Record_State state;  // after the tick
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool valid;  // a record is held at the end
  } cases[] = {
      {"single with trigger",
       {{-1, -1, Started},
        {-1, -1, Started},
        {1, 2, Waiting_Trigger},
        {1, 3, Waiting_Trigger},
        {1, 1, Record_Begins},
        {1, 1, Reading},
        {1, 1, Reading},
        {1, 0, Finishing},
        {0, 0, Idle},
        {0, 0, Idle}},
       true},
      {"no trigger: recording at once",
       {{-1, -1, Started}, {1, 1, Record_Begins}, {1, 1, Reading}, {1, 0, Finishing}, {0, 0, Idle}},
       true},
      {"status 0 while armed",
       {{-1, -1, Started}, {1, 0, Record_Begins}, {1, 0, Reading}, {1, 0, Finishing}, {0, 0, Idle}},
       true},
      {"stop while armed", {{-1, -1, Started}, {0, 2, Finishing}, {0, 0, Idle}}, true},
      {"stop while waiting", {{-1, -1, Started}, {17, 3, Waiting_Trigger}, {0, 3, Finishing}, {0, 0, Idle}}, true},
      {"waiting, then an unknown status",
       {{-1, -1, Started}, {1, 3, Waiting_Trigger}, {1, 7, Record_Begins}, {1, 7, Reading}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.Init();
    channels.Init();
    channels.Add(Speed, 0, false);
    recorder.Tick();  // ready
    ASSERT_EQ(recorder.State(), Osc_Record_State::Idle);
    Set_Fix(Fix_Index::Osc_Memory_Size, 10000);
    recorder.Start_Record();
    ASSERT_TRUE(recorder.Start_Requested());
    // The ring the drive reports once it records.
    Set_Fix(Fix_Index::Osc_Ring_Length, 10000);
    Set_Fix(Fix_Index::Osc_Sample_Words, 1);
    Set_Fix(Fix_Index::Osc_Ring_Start, 0);
    int n = 0;
    for (const Step& s : c.steps) {
      Drive(s.command, s.status);
      Set_Fix(Fix_Index::Osc_Write_Counter, 10 * ++n);
      recorder.Tick();
      ASSERT_EQ(recorder.State(), s.state) << "step " << n;
    }
    EXPECT_EQ(recorder.Record_Valid(), c.valid);
    EXPECT_EQ(recorder.Start_Requested(), !c.valid);
    EXPECT_TRUE(sink.boxes.empty());
  }
}

// The status panel changes only when what it shows changes; the recording
// appends what the counter brings; the end writes command 0 and keeps the
// header.
TEST_F(Control, StatusProgressAndTheEnd) {
  channels.Add(Position, 1, false);
  channels.Add(Speed, 0, false);
  recorder.Tick();
  recorder.Tick();
  ASSERT_EQ(view.statuses, std::vector<QString>{"Recording Ready"});
  EXPECT_EQ(view.colours.back(), 0x00FF00u);
  EXPECT_TRUE(view.enables.Start);
  view.mode = 1;
  recorder.Start_Record();
  EXPECT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Osc_Status), -1);  // until the drive tells
  recorder.Tick();  // to 100
  recorder.Tick();  // armed, the -1 keeps it there
  EXPECT_EQ(recorder.State(), Osc_Record_State::Started);
  EXPECT_FALSE(view.enables.Start);
  EXPECT_FALSE(view.enables.Lists);
  EXPECT_TRUE(view.enables.Stop);
  Set_Fix(Fix_Index::Osc_Ring_Length, 3333);
  Set_Fix(Fix_Index::Osc_Sample_Words, 3);
  Set_Fix(Fix_Index::Osc_Ring_Start, 0);
  Drive(17, 3);
  recorder.Tick();
  recorder.Tick();
  Drive(17, 1);
  recorder.Tick();
  recorder.Tick();
  EXPECT_EQ(recorder.State(), Osc_Record_State::Reading);
  EXPECT_TRUE(view.progress_shown);
  EXPECT_EQ(view.progress, 0);
  Set_Fix(Fix_Index::Osc_Write_Counter, 1667);
  recorder.Tick();
  EXPECT_EQ(view.progress, 50);
  EXPECT_EQ(view.appended, 1);
  EXPECT_EQ(series.Value_Point_Count(), 1666);  // continual: the newest window, 50 % of 3333
  recorder.Tick();  // the same counter: nothing read, nothing appended
  EXPECT_EQ(view.appended, 1);
  // More than a ring between two looks: the continuity panel.
  Set_Fix(Fix_Index::Osc_Write_Counter, 1667 + 3334);
  recorder.Tick();
  EXPECT_TRUE(view.data_error);
  recorder.Clear_Overflow();
  EXPECT_FALSE(view.data_error);
  EXPECT_EQ(view.statuses,
            (std::vector<QString>{"Recording Ready", "Waiting to Trigger", " Recording"}));
  fake.Clear_Calls();
  Drive(0, 0);
  recorder.Tick();
  recorder.Tick();
  EXPECT_EQ(recorder.State(), Osc_Record_State::Idle);
  EXPECT_TRUE(recorder.Record_Valid());
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{7, 0}}));
  const T_Osc_Record_Info& info = recorder.Record_Info();
  EXPECT_EQ(info[T_Osc_Record_Info::Memory_Size], 10000);
  EXPECT_EQ(info[T_Osc_Record_Info::Ring_Length], 3333);
  EXPECT_EQ(info[T_Osc_Record_Info::Words_Per_Sample], 3);
  EXPECT_EQ(info[T_Osc_Record_Info::Write_Counter], 5001);
  EXPECT_EQ(info[T_Osc_Record_Info::Mode], 1);
  EXPECT_EQ(info[T_Osc_Record_Info::Window_Percent], 50);
  recorder.Tick();
  EXPECT_EQ(view.statuses.back(), "Recording Ready");
  // A record is held: the next start or list change asks first.
  sink.answers.push_back(TMsg_Result::No);
  EXPECT_EQ(channels.Add(Ratio, 0, false), 1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].default_button, TMsg_Result::Yes);
  EXPECT_TRUE(recorder.Record_Valid());
  sink.answers.push_back(TMsg_Result::Yes);
  EXPECT_EQ(channels.Add(Ratio, 0, false), 0);
  EXPECT_FALSE(recorder.Record_Valid());
  EXPECT_EQ(series.Count(), 0);
}

// What a start writes, in order; refusals write nothing.
TEST_F(Control, StartWritesAndRefusals) {
  recorder.Tick();
  EXPECT_EQ(recorder.Samples_Per_Channel(), 0);
  channels.Add(Position, 0, false);
  channels.Add(Speed, 1, false);
  recorder.Update_Time_Base();
  EXPECT_EQ(recorder.Samples_Per_Channel(), 3333);  // 10000 words / 3
  EXPECT_EQ(view.time_base.back().Item_Time, QString::fromUtf8("200 \u00B5s "));
  triggers.Add(Speed, 0);
  triggers.Toggle_Enable(1);
  triggers.Set_Cell(1, Osc_Trigger_Col::Edge, "Falling");
  triggers.Set_Cell(1, Osc_Trigger_Col::Level, "-250");
  triggers.Set_Cell(1, Osc_Trigger_Col::Pretrigger, "10");
  fake.Clear_Calls();
  view.time_source = 1;
  recorder.Start_Record();
  const std::vector<std::pair<int, int32_t>> want = {
      {12, 40 + 256 * 4}, {13, 40 + 256 * 5}, {14, 41 + 256 * 1}, {5, 3},  // channel set-up
      {9, 40 + 256 * 1 + 65536 * 2}, {10, -250}, {11, 333},                  // trigger
      {7, 2}};                                                               // single, second source
  EXPECT_EQ(Writes(), want);
  EXPECT_EQ(buffer.Length(), 10000);
  EXPECT_TRUE(sink.boxes.empty());

  // Refusals: nothing written, the state stays.
  struct Case {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"nothing recorded", [&] { channels.Init(); }},
      {"a level that is no number", [&] { triggers.Set_Cell(1, Osc_Trigger_Col::Level, "high"); }},
      {"more than 16 words",
       [&] {
         channels.Init();
         for (int k = 0; k < 9; ++k) channels.Add(Gain, 0, false);
         for (int r = 1; r <= 9; ++r) channels.Channel(r).Enable = true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.Init();
    channels.Init();
    channels.Add(Speed, 0, false);
    triggers.Set_Cell(1, Osc_Trigger_Col::Level, "0");
    c.setup();
    sink.boxes.clear();
    fake.Clear_Calls();
    recorder.Start_Record();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(sink.boxes.size(), 1u);
    EXPECT_FALSE(recorder.Start_Requested());
  }
}

// The time base that the record's header takes is checked at the start by
// the rule of the record's readers: on the internal timer a base period
// below 1 µs, or a sample period past 32 bits, refuses the start with its
// message before anything is written; on the second source the base period
// is not used. A record that starts ends with a header its readers take.
TEST_F(Control, ATimeBaseThatNoRecordMayHaveRefusesTheStart) {
  const struct {
    const char* name;
    int source;
    int32_t base, periods;
    const char* refusal;  // nullptr: recorded
  } cases[] = {
      {"50 us x 4", 0, 50, 4, nullptr},
      {"the longest sample period", 0, 214748, 10000, nullptr},
      {"no base period", 0, 0, 4, "Oscilloscope record not usable: a base period of 0 \u00B5s (1 \u00B5s or more allowed)."},
      {"a negative base period", 0, -50, 1,
       "Oscilloscope record not usable: a base period of -50 \u00B5s (1 \u00B5s or more allowed)."},
      {"a sample period past 32 bits", 0, 250000, 10000,
       "Oscilloscope record not usable: a sample period of 10000 periods x 250000 \u00B5s (at most 2147483647 \u00B5s "
       "allowed)."},
      {"second source without a base period", 1, 0, 4, nullptr},
      {"second source, its samples counted", 1, 250000, 10000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.Init();
    channels.Init();
    channels.Add(Speed, 0, false);
    view.time_source = c.source;
    view.periods = c.periods;
    Set_Fix(Fix_Index::Osc_Base_Period, c.base);
    recorder.Tick();  // ready, the periods written
    ASSERT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Osc_Periods), c.periods);
    sink.boxes.clear();
    fake.Clear_Calls();
    recorder.Start_Record();
    if (c.refusal) {
      EXPECT_TRUE(Writes().empty());
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.refusal));
      EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
      EXPECT_FALSE(recorder.Start_Requested());
      recorder.Tick();
      EXPECT_EQ(recorder.State(), Osc_Record_State::Idle);
      continue;
    }
    EXPECT_TRUE(sink.boxes.empty());
    ASSERT_FALSE(Writes().empty());
    EXPECT_EQ(Writes().back(), (std::pair<int, int32_t>{7, Osc_Start_Command(c.source, 0)}));
    // Stopped at once: the record is held with the drive's time base.
    Set_Fix(Fix_Index::Osc_Ring_Length, 10000);
    Set_Fix(Fix_Index::Osc_Sample_Words, 1);
    Set_Fix(Fix_Index::Osc_Ring_Start, 0);
    recorder.Tick();
    Drive(0, 0);
    recorder.Tick();
    recorder.Tick();
    ASSERT_TRUE(recorder.Record_Valid());
    const T_Osc_Record_Info& info = recorder.Record_Info();
    EXPECT_EQ(info[T_Osc_Record_Info::Base_Period], c.base);
    EXPECT_EQ(info[T_Osc_Record_Info::Periods], c.periods);
    EXPECT_EQ(info[T_Osc_Record_Info::Time_Source], c.source);
    T_Osc_Record_Error error;
    EXPECT_TRUE(Check_Osc_Record_Header(info, true, error)) << error.Key.toStdString();
  }
}

// The header a recording ends with is read from the drive's registers again:
// registers that changed during the recording into values no record may
// have refuse the record with the message a start gives for them, and
// nothing is held (no record, no header, no curves). A later start is
// refused by the same rule while the drive still reports them, and leaves
// no header either.
TEST_F(Control, AHeaderThatNoRecordMayHaveIsRefusedAtTheEnd) {
  const struct {
    const char* name;
    int fix;  // the register that changes during the recording
    int32_t value;
    const char* refusal;
    bool start_refused;  // a start is refused while it holds
  } cases[] = {
      {"the base period gone to 0", Fix_Index::Osc_Base_Period, 0,
       "Oscilloscope record not usable: a base period of 0 \u00B5s (1 \u00B5s or more allowed).", true},
      {"600,000,000 us x 4 periods", Fix_Index::Osc_Base_Period, 600000000,
       "Oscilloscope record not usable: a sample period of 4 periods x 600000000 \u00B5s (at most 2147483647 \u00B5s "
       "allowed).",
       true},
      {"no memory", Fix_Index::Osc_Memory_Size, 0,
       "Oscilloscope record not usable: a memory of 0 words (1 to 65536 allowed).", true},
      {"a ring past the memory", Fix_Index::Osc_Ring_Length, 10001,
       "Oscilloscope record not usable: a ring that does not fit the memory (L = 10001, W = 1, S = 0, mode 0, time "
       "source 0).",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set_Fix(Fix_Index::Osc_Memory_Size, 10000);
    Set_Fix(Fix_Index::Osc_Base_Period, 50);
    recorder.Init();
    channels.Init();
    channels.Add(Speed, 0, false);
    recorder.Tick();  // ready, 4 periods written
    sink.boxes.clear();
    recorder.Start_Record();
    ASSERT_TRUE(recorder.Start_Requested());
    Set_Fix(Fix_Index::Osc_Ring_Length, 10000);
    Set_Fix(Fix_Index::Osc_Sample_Words, 1);
    Set_Fix(Fix_Index::Osc_Ring_Start, 0);
    Drive(1, 1);
    recorder.Tick();  // the start
    recorder.Tick();  // the recording begins
    recorder.Tick();
    ASSERT_EQ(recorder.State(), Osc_Record_State::Reading);
    Set_Fix(Fix_Index::Osc_Write_Counter, 100);
    recorder.Tick();
    ASSERT_GT(series.Value_Point_Count(), 0);
    Set_Fix(c.fix, c.value);
    Drive(1, 0);
    recorder.Tick();  // the drive stopped
    fake.Clear_Calls();
    recorder.Tick();  // the end
    EXPECT_EQ(recorder.State(), Osc_Record_State::Idle);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.refusal));
    EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
    EXPECT_FALSE(recorder.Record_Valid());
    EXPECT_FALSE(recorder.Start_Requested());
    EXPECT_EQ(recorder.Record_Info(), T_Osc_Record_Info{});
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{7, 0}}));  // the drive stopped all the same
    // Nothing is held: a list change asks nothing.
    EXPECT_EQ(channels.Add(Ratio, 0, false), 0);
    EXPECT_EQ(sink.boxes.size(), 1u);
    recorder.Tick();
    EXPECT_EQ(view.statuses.back(), "Recording Ready");
    // The next start, while the drive reports it still.
    sink.boxes.clear();
    fake.Clear_Calls();
    recorder.Start_Record();
    if (c.start_refused) {
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.refusal));
      EXPECT_TRUE(Writes().empty());
      EXPECT_FALSE(recorder.Start_Requested());
    }
    EXPECT_EQ(recorder.Record_Info(), T_Osc_Record_Info{});
  }
}

// The held header's ring start is the first sample the curves show: in
// continual mode the start of the window they keep, which the drive's ring
// start (0 without a trigger) is not once the ring has been passed. A buffer
// started from the header, as a record file's reader starts it, hands out
// the samples the curves show.
TEST_F(Control, TheHeaderHoldsTheSamplesShown) {
  const struct {
    const char* name;
    int mode;
    int32_t ring_start;  // the drive's
    std::vector<int32_t> counters;
    int32_t header_start;
  } cases[] = {
      {"single", 0, 0, {300, 1000}, 0},
      {"single, triggered", 0, 123, {300, 1000}, 123},
      {"continual, the window not yet filled", 1, 0, {300}, 0},
      {"continual, past the ring", 1, 0, {300, 800, 2700}, 200},
      {"continual, triggered, past the ring", 1, 123, {300, 2700}, 323},
  };
  Set_Fix(Fix_Index::Osc_Memory_Size, 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Begin_Recording(1000, c.ring_start, c.mode);
    for (int32_t counter : c.counters) Read_To(counter);
    End_Recording();
    ASSERT_TRUE(recorder.Record_Valid());
    EXPECT_TRUE(sink.boxes.empty());
    const T_Osc_Record_Info& info = recorder.Record_Info();
    EXPECT_EQ(info[T_Osc_Record_Info::Ring_Start], c.header_start);
    EXPECT_EQ(info[T_Osc_Record_Info::Write_Counter], c.counters.back());
    T_Osc_Record_Error error;
    EXPECT_TRUE(Check_Osc_Record_Header(info, true, error)) << error.Key.toStdString();
    // Opened again: the samples of the curves.
    T_Osc_Buffer opened;
    ASSERT_TRUE(opened.Set_Length(info[T_Osc_Record_Info::Memory_Size]));
    for (int64_t k = 0; k < buffer.Length(); ++k) opened.Set_Word(k, buffer.Word(k));
    ASSERT_TRUE(opened.Start(info[T_Osc_Record_Info::Write_Counter], info[T_Osc_Record_Info::Ring_Start],
                             info[T_Osc_Record_Info::Ring_Length], info[T_Osc_Record_Info::Mode],
                             info[T_Osc_Record_Info::Window_Percent], info[T_Osc_Record_Info::Words_Per_Sample]));
    opened.Rewind();
    std::vector<double> samples;
    for (int64_t offset = 0; opened.Next_Sample(offset);) samples.push_back(double(opened.Word(offset)));
    ASSERT_EQ(series.Count(), 1);
    EXPECT_EQ(samples, series.Entry(1).Vector);
    EXPECT_EQ(samples.front(), double(c.header_start));
  }
}

// The samples are read and drawn with the drive's registers as the
// recording took them. Registers that the drive reports otherwise at the
// end, each a value a record may have, refuse the record with a message
// naming the register, and nothing is held; the drive is stopped all the
// same. A time base that changes while samples are still read leaves the
// time axis in the recording's steps.
TEST_F(Control, RegistersThatDifferAtTheEndRefuseTheRecord) {
  const struct {
    const char* name;
    int fix;
    int32_t value;
    bool during;  // changed while samples are still read, else with the end
    const char* refusal;
  } cases[] = {
      {"a shorter ring", Fix_Index::Osc_Ring_Length, 1000, false,
       "the drive's ring length changed from 10000 to 1000 since the recording began"},
      {"another ring start", Fix_Index::Osc_Ring_Start, 1234, false,
       "the drive's ring start changed from 0 to 1234 since the recording began"},
      {"the counter gone to 0", Fix_Index::Osc_Write_Counter, 0, false,
       "the drive's write counter changed from 300 to 0 since the recording began"},
      {"the counter gone to -1", Fix_Index::Osc_Write_Counter, -1, false,
       "the drive's write counter changed from 300 to -1 since the recording began"},
      {"two words per sample", Fix_Index::Osc_Sample_Words, 2, false,
       "the drive's words per sample changed from 1 to 2 since the recording began"},
      {"a larger memory", Fix_Index::Osc_Memory_Size, 30000, false,
       "the drive's memory size changed from 20000 to 30000 since the recording began"},
      {"the longest base period", Fix_Index::Osc_Base_Period, 2147483647, true,
       "the drive's base period changed from 50 to 2147483647 since the recording began"},
      {"3 periods per sample", Fix_Index::Osc_Periods, 3, true,
       "the drive's periods per sample changed from 1 to 3 since the recording began"},
  };
  view.periods = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set_Fix(Fix_Index::Osc_Memory_Size, 20000);
    Set_Fix(Fix_Index::Osc_Base_Period, 50);
    Begin_Recording(10000, 0, 0);
    Read_To(100);
    if (c.during) Set_Fix(c.fix, c.value);
    Read_To(300);
    ASSERT_EQ(series.Value_Point_Count(), 300);
    const std::vector<double>& time = series.Entry(0).Vector;
    for (size_t k = 0; k < time.size(); ++k) ASSERT_DOUBLE_EQ(time[k], double(k) * 50e-6) << k;
    if (!c.during) Set_Fix(c.fix, c.value);
    fake.Clear_Calls();
    End_Recording();
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message,
              QStringLiteral("Oscilloscope record not usable: ") + QLatin1String(c.refusal) + QLatin1Char('.'));
    EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
    EXPECT_FALSE(recorder.Record_Valid());
    EXPECT_FALSE(recorder.Start_Requested());
    EXPECT_EQ(recorder.Record_Info(), T_Osc_Record_Info{});
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{7, 0}}));
  }
}

// The drive's counter may still move between the look that saw the drive
// stop and the end: those samples are taken, and the record is held with
// the counter that brought them.
TEST_F(Control, TheEndTakesTheSamplesOfTheLastCounter) {
  Begin_Recording(1000, 0, 0);
  Read_To(300);
  Set_Fix(Fix_Index::Osc_Status, 0);  // stopped, the counter still at 300
  recorder.Tick();
  ASSERT_EQ(recorder.State(), Osc_Record_State::Finishing);
  Set_Fix(Fix_Index::Osc_Write_Counter, 1000);
  recorder.Tick();
  ASSERT_TRUE(recorder.Record_Valid());
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(recorder.Record_Info()[T_Osc_Record_Info::Write_Counter], 1000);
  EXPECT_EQ(series.Value_Point_Count(), 1000);
}

// The time axis caption is the held record's own ("Sync [-]" for the second
// time source, whose axis counts samples), online or offline, whatever the
// Time Source box shows, until the next start lets the record go; without a
// record the box decides. A record recorded here or read from a file, each
// on both sources.
TEST_F(Control, TheTimeAxisCaptionIsTheHeldRecordsOwn) {
  const QString caption[] = {QStringLiteral("Time [s]"), QStringLiteral("Sync [-]")};
  for (const bool from_file : {false, true}) {
    for (const int source : {0, 1}) {
      SCOPED_TRACE(std::string(from_file ? "file" : "recorded") + ", source " + std::to_string(source));
      const int other = 1 - source;
      view.time_source = source;
      t.link.Comm_Online = true;
      if (from_file) {
        recorder.Init();
        T_Osc_Record_Info info;
        info[T_Osc_Record_Info::Time_Source] = source;
        recorder.Set_File_Record(info);
        view.time_source = other;  // the file's record, before the box shows its source
        recorder.Update_Time_Base();
      } else {
        Begin_Recording(10000, 0, 0);
        EXPECT_EQ(view.time_caption, caption[source]);
        view.time_source = other;  // the box can not change during a recording
        recorder.Update_Time_Base();
        EXPECT_EQ(view.time_caption, caption[source]);
        view.time_source = source;
        Read_To(300);
        End_Recording();
      }
      ASSERT_TRUE(recorder.Record_Valid());
      EXPECT_EQ(recorder.Record_Info()[T_Osc_Record_Info::Time_Source], source);
      // The box changed, online and then offline: the record keeps its caption.
      view.time_source = other;
      recorder.Update_Time_Base();
      EXPECT_EQ(view.time_caption, caption[source]);
      t.link.Comm_Online = false;
      recorder.Update_Time_Base();
      EXPECT_EQ(view.time_caption, caption[source]);
      t.link.Comm_Online = true;
      view.time_source = source;
      recorder.Update_Time_Base();
      EXPECT_EQ(view.time_caption, caption[source]);
      // The record gone: the box decides.
      view.time_source = other;
      recorder.Drop_Record();
      EXPECT_EQ(view.time_caption, caption[other]);
      view.time_source = source;
      recorder.Update_Time_Base();
      EXPECT_EQ(view.time_caption, caption[source]);
    }
  }
  // A start lets the held record go: its caption follows the box at once,
  // also when the start is then refused.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused start" : "start");
    view.time_source = 1;
    Begin_Recording(10000, 0, 0);
    Read_To(300);
    End_Recording();
    ASSERT_TRUE(recorder.Record_Valid());
    view.time_source = 0;
    if (refused) Set_Fix(Fix_Index::Osc_Base_Period, 0);
    recorder.Start_Record();
    EXPECT_EQ(recorder.Start_Requested(), !refused);
    EXPECT_FALSE(recorder.Record_Valid());
    EXPECT_EQ(view.time_caption, caption[0]);
    Set_Fix(Fix_Index::Osc_Base_Period, 50);
  }
}

// A recording whose connection ends (a lost drive, a disconnect) ends
// there: what it read is dropped, and the next connection finds the
// recorder idle, ready and its controls enabled, whatever that drive's
// registers say; nothing is held and no message is shown. A held record
// stays through it.
TEST_F(Control, ARecordingEndsWithItsConnection) {
  for (const Osc_Record_State at : {Osc_Record_State::Idle, Osc_Record_State::Started, Osc_Record_State::Reading}) {
    SCOPED_TRACE(int(at));
    Begin_Recording(10000, 0, 0);
    Read_To(300);
    ASSERT_GT(series.Value_Point_Count(), 0);
    if (at != Osc_Record_State::Reading) {
      End_Recording();
      ASSERT_TRUE(recorder.Record_Valid());
      if (at == Osc_Record_State::Started) {
        recorder.Start_Record();  // the held record goes
        recorder.Tick();
      }
    }
    ASSERT_EQ(recorder.State(), at);
    const bool held = recorder.Record_Valid();
    const T_Osc_Record_Info info = recorder.Record_Info();
    recorder.Abort_Recording();
    EXPECT_EQ(recorder.State(), Osc_Record_State::Idle);
    EXPECT_FALSE(recorder.Start_Requested());
    EXPECT_EQ(recorder.Record_Valid(), held);
    EXPECT_EQ(recorder.Record_Info(), held ? info : T_Osc_Record_Info{});
    EXPECT_EQ(series.Count(), held ? 1 : 0);
    // Another drive, which never recorded.
    for (int n : {Fix_Index::Osc_Ring_Length, Fix_Index::Osc_Ring_Start, Fix_Index::Osc_Write_Counter}) Set_Fix(n, 0);
    Set_Fix(Fix_Index::Osc_Sample_Words, 1);
    Drive(0, 0);
    sink.boxes.clear();
    view.enables = T_Osc_Enables{};
    for (int k = 0; k < 3; ++k) recorder.Tick();
    EXPECT_EQ(recorder.State(), Osc_Record_State::Idle);
    EXPECT_EQ(recorder.Record_Valid(), held);
    EXPECT_EQ(view.statuses.back(), "Recording Ready");
    EXPECT_TRUE(view.enables.Start);
    EXPECT_TRUE(view.enables.Lists);
    EXPECT_TRUE(sink.boxes.empty());
  }
}

// A start takes the held record with its header, also when it is refused:
// a record read from a file leaves no header behind.
TEST_F(Control, AStartLeavesNoHeaderOfTheRecordBefore) {
  T_Osc_Record_Info info;
  info.Value = {300, 50, 3, 100, 1, 100, 0, 0, 0, 40};
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "started");
    recorder.Init();
    channels.Init();
    if (!refused) channels.Add(Speed, 0, false);
    recorder.Tick();
    recorder.Set_File_Record(info);
    ASSERT_TRUE(recorder.Record_Valid());
    sink.boxes.clear();
    recorder.Start_Record();
    EXPECT_FALSE(recorder.Record_Valid());
    EXPECT_EQ(recorder.Start_Requested(), !refused);
    EXPECT_EQ(recorder.Record_Info(), T_Osc_Record_Info{});
  }
}

// Offline: the panel shows it once, the time base shows dashes and nothing
// is written; the first online tick updates the time base (writing the
// periods) before its step.
TEST_F(Control, OfflineThenOnline) {
  t.link.Comm_Online = false;
  t.link.Comm_Offline = true;
  fake.Clear_Calls();
  recorder.Tick();
  recorder.Tick();
  EXPECT_EQ(view.statuses, std::vector<QString>{"Offline"});
  EXPECT_EQ(view.colours.back(), 0x0000FFu);
  EXPECT_EQ(view.time_base.size(), 1u);
  EXPECT_EQ(view.time_base[0].Sample_Time, "-");
  EXPECT_FALSE(view.enables.Start);
  EXPECT_TRUE(view.enables.Lists);
  EXPECT_EQ(recorder.Status_Tag(), Osc_Status_Tag::Offline);
  EXPECT_TRUE(Writes().empty());
  // Not connected at all: nothing.
  t.link.Comm_Offline = false;
  recorder.Tick();
  EXPECT_EQ(view.statuses.size(), 1u);
  t.link.Comm_Online = true;
  recorder.Tick();
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int32_t>>{{4, 4}}));
  EXPECT_EQ(view.time_base.back().Sample_Time, QString::fromUtf8("50 \u00B5s"));
  EXPECT_EQ(view.statuses.back(), "Recording Ready");
}

}  // namespace
