// Recording control: the checks and the set-up of a start.
#include "Osc_Control_Func.h"

#include <algorithm>

#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Konverzni_Funkce.h"
#include "Link_Context.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Func.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Osc_Channel_Func.h"
#include "Osc_Trigger_Func.h"
#include "Pom_Funkce.h"

int64_t Osc_Samples_Per_Channel(int64_t memory_size, int recorded_words) {
  return recorded_words > 0 && memory_size > 0 ? memory_size / recorded_words : 0;
}

int32_t Osc_Start_Command(int time_source, int mode) { return (time_source == 0 ? 1 : 2) + (mode == 1 ? 16 : 0); }

std::vector<T_RW_Item> Osc_Channel_Setup_Items(const T_Osc_Channel_List& channels) {
  if (channels.Recorded_Words() > Osc_Max_Sample_Words) return {};
  const T_Param_Table& params = channels.Params();
  std::vector<T_RW_Item> items;
  for (int r = 1; r <= channels.Count(); ++r) {
    const T_Osc_Channel& c = channels.Channel(r);
    if (!c.Enable || !params.Valid_Row(c.Par_Array_Index) || c.Par_Array_Axis < 0 || c.Par_Array_Axis > 1) continue;
    const T_Def_Param& p = params.T_Pole_Param[c.Par_Array_Index];
    const int g = p.Axis_Param[c.Par_Array_Axis].Adr_Group;
    const int i = p.Axis_Param[c.Par_Array_Axis].Adr_Item;
    items.push_back(Fix_Item(Fix_Index::Osc_Channel_0 + int(items.size()), Cmd_Write, g + 256 * i));
    if (Is_64Bit_Type(p.Unit_Type))
      items.push_back(Fix_Item(Fix_Index::Osc_Channel_0 + int(items.size()), Cmd_Write, g + 256 * ((i + 1) % 256)));
  }
  const int words = static_cast<int>(items.size());
  items.push_back(Fix_Item(Fix_Index::Osc_Sample_Words, Cmd_Write, words == 0 ? 1 : words));
  return items;
}

bool Osc_Trigger_Setup_Values(const T_Osc_Trigger_List& triggers, int64_t samples_per_channel,
                              T_Osc_Trigger_Values& values) {
  values = T_Osc_Trigger_Values{};
  const int row = triggers.Enabled_Row();
  if (row == 0) return true;
  const T_Osc_Trigger& t = triggers.Trigger(row);
  const T_Param_Table& params = triggers.Params();
  if (!params.Valid_Row(t.Par_Array_Index) || t.Par_Array_Axis < 0 || t.Par_Array_Axis > 1) return false;
  const T_Param_Axis& a = params.T_Pole_Param[t.Par_Array_Index].Axis_Param[t.Par_Array_Axis];
  const int edge = triggers.Edge_Index(triggers.Cell(row, Osc_Trigger_Col::Edge));
  int32_t level = 0, percent = 0;
  if (!Osc_Trigger_Raw_Level(triggers, row, level)) return false;
  if (!Osc_Trigger_Pretrigger_Percent(triggers, row, percent)) return false;
  values.Source = a.Adr_Group + 256 * a.Adr_Item + 65536 * edge;
  values.Level = level;
  values.Pretrigger = static_cast<int32_t>(Osc_Pretrigger_Samples(percent, samples_per_channel));
  return true;
}

std::array<T_RW_Item, 3> Osc_Trigger_Setup_Items(const T_Osc_Trigger_Values& values) {
  return {Fix_Item(Fix_Index::Osc_Trigger_Source, Cmd_Write, values.Source),
          Fix_Item(Fix_Index::Osc_Trigger_Level, Cmd_Write, values.Level),
          Fix_Item(Fix_Index::Osc_Pretrigger, Cmd_Write, values.Pretrigger)};
}

bool Osc_Start_Check(const T_Osc_Channel_List& channels, const T_Osc_Trigger_List& triggers,
                     int64_t samples_per_channel, T_Osc_Trigger_Values& trigger) {
  auto refuse = [](int item) {
    Show_Message_Dialog(Lang_Text(7, item), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  };
  if (channels.Count_Recorded() == 0) return refuse(16);
  if (channels.Param_Missing()) return refuse(17);
  if (triggers.Param_Missing()) return refuse(18);
  if (channels.Recorded_Words() > Osc_Max_Sample_Words) return refuse(41);
  return Osc_Trigger_Setup_Values(triggers, samples_per_channel, trigger);
}

// ---- Time base, progress, enabling -------------------------------------------------

T_Osc_Time_Base_Texts Osc_Time_Base_Texts(int64_t base_period_us, int64_t periods, int64_t samples) {
  static const QString us = QStringLiteral(" \u00B5s");
  T_Osc_Time_Base_Texts t;
  t.Sample_Time = QString::number(base_period_us) + us;
  const int64_t p = periods * base_period_us;
  t.Item_Time = p >= 1000 ? Float_To_Str_Dot(double(p) / 1000.0, 1) + QStringLiteral(" ms ")
                          : Float_To_Str_Dot(double(p), 0) + us + QLatin1Char(' ');
  t.Number_Samples = QString::number(samples) + QLatin1Char(' ');
  const double d = double(samples) * double(p);
  if (d >= 1000000.0)
    t.Record_Time = Float_To_Str_Dot(d / 1000000.0, 3) + QStringLiteral(" s ");
  else if (d >= 1000.0)
    t.Record_Time = Float_To_Str_Dot(d / 1000.0, 1) + QStringLiteral(" ms ");
  else
    t.Record_Time = Float_To_Str_Dot(d, 0) + us + QLatin1Char(' ');
  return t;
}

T_Osc_Time_Base_Texts Osc_Time_Base_Offline_Texts() {
  return {QStringLiteral("-"), QStringLiteral("- "), QStringLiteral("- "), QStringLiteral("- ")};
}

int Osc_Progress_Percent(int32_t counter, int32_t ring_length) {
  const int64_t c = int64_t(uint32_t(counter));
  const int64_t l = std::max<int64_t>(0, ring_length) + 1;
  return int(std::clamp<int64_t>(c * 100 / l, 0, 100));
}

T_Osc_Enables Osc_Control_Enables(bool busy, bool recording, bool registers, bool online) {
  T_Osc_Enables e;
  e.Start = !busy && registers;
  e.Stop = registers && online;
  e.Time_Base = !busy && registers;
  e.Lists = !recording;
  return e;
}

// ---- The recorder ---------------------------------------------------------------------

namespace {

T_Osc_Control_View& Null_View() {
  static T_Osc_Control_View view;
  return view;
}

int32_t Fix(int n) { return Link_Context().fix ? Link_Context().fix->Get_Fix_Param_Value(n) : 0; }
bool Online() { return Link_Context().link && Link_Context().link->Comm_Online; }
bool Offline() { return Link_Context().link && Link_Context().link->Comm_Offline; }
bool Osc_Registers() { return Link_Context().link && Link_Context().link->Osc_Registers_Present; }

void Error_Box(const QString& text) { Show_Message_Dialog(text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK); }

QString Not_Usable(const QString& why) {
  return QStringLiteral("Oscilloscope record not usable: ") + why + QLatin1Char('.');
}

// The time base a record's header takes, by its readers' rule; false with
// the message of a refusal.
bool Time_Base_Usable(int64_t time_source, int64_t base_period, int64_t periods, QString* error) {
  QString why;
  if (Check_Osc_Time_Base(time_source, base_period, periods, &why)) return true;
  *error = Not_Usable(why);
  return false;
}

// The header a recording ends with, read from the drive's registers again:
// the memory size and the time base by the checks of a start (with their
// messages), then the rest by the rule of the record's readers. False with
// the message.
bool Header_Usable(const T_Osc_Record_Info& info, QString* error) {
  if (!T_Osc_Buffer::Drive_Memory_Usable(info[T_Osc_Record_Info::Memory_Size], error)) return false;
  if (!Time_Base_Usable(info[T_Osc_Record_Info::Time_Source], info[T_Osc_Record_Info::Base_Period],
                        info[T_Osc_Record_Info::Periods], error))
    return false;
  T_Osc_Record_Error refused;
  if (Check_Osc_Record_Header(info, true, refused)) return true;
  *error = Not_Usable(QStringLiteral("a ring that does not fit the memory (") + refused.Key + QLatin1Char(')'));
  return false;
}

// The header's numbers that are the drive's registers, and how a message
// names them; the ring's only once a ring has been read.
struct T_Header_Register {
  int Field;
  int Fix;
  const char* Name;
  bool Ring;
};
constexpr T_Header_Register Header_Registers[] = {
    {T_Osc_Record_Info::Memory_Size, Fix_Index::Osc_Memory_Size, "memory size", false},
    {T_Osc_Record_Info::Base_Period, Fix_Index::Osc_Base_Period, "base period", false},
    {T_Osc_Record_Info::Periods, Fix_Index::Osc_Periods, "periods per sample", false},
    {T_Osc_Record_Info::Ring_Length, Fix_Index::Osc_Ring_Length, "ring length", true},
    {T_Osc_Record_Info::Words_Per_Sample, Fix_Index::Osc_Sample_Words, "words per sample", true},
    {T_Osc_Record_Info::Ring_Start, Fix_Index::Osc_Ring_Start, "ring start", true},
    {T_Osc_Record_Info::Write_Counter, Fix_Index::Osc_Write_Counter, "write counter", true},
};

// The drive's registers as they stand, in a header whose other numbers are
// those of `other`.
T_Osc_Record_Info Drive_Registers(const T_Osc_Record_Info& other) {
  T_Osc_Record_Info i = other;
  for (const T_Header_Register& r : Header_Registers) i[r.Field] = Fix(r.Fix);
  return i;
}

// Whether the drive's registers are those the samples were read with (the
// ring's only when a ring was read); false with the message naming the
// first one that changed.
bool Registers_Unchanged(const T_Osc_Record_Info& read, const T_Osc_Record_Info& drive, bool ring_read,
                         QString* error) {
  for (const T_Header_Register& r : Header_Registers) {
    if ((r.Ring && !ring_read) || read[r.Field] == drive[r.Field]) continue;
    *error = Not_Usable(QStringLiteral("the drive's %1 changed from %2 to %3 since the recording began")
                            .arg(QLatin1String(r.Name))
                            .arg(read[r.Field])
                            .arg(drive[r.Field]));
    return false;
  }
  return true;
}

// Whether a write counter is ahead of an earlier one (the 32-bit counter
// wraps).
bool Counter_Ahead(int32_t counter, int32_t earlier) { return int32_t(uint32_t(counter) - uint32_t(earlier)) > 0; }

// GUI colours of the status panel.
constexpr uint32_t Colour_Red = 0x0000FF;
constexpr uint32_t Colour_Lime = 0x00FF00;
constexpr uint32_t Colour_Yellow = 0x00FFFF;
constexpr uint32_t Colour_White = 0xFFFFFF;
constexpr uint32_t Colour_Black = 0x000000;

}  // namespace

T_Osc_Recorder::T_Osc_Recorder(T_Osc_Channel_List& channels, T_Osc_Trigger_List& triggers, T_Osc_Axis_List& axes,
                               T_Osc_Series_Table& series, T_Osc_Buffer& buffer)
    : channels_(channels), triggers_(triggers), axes_(axes), series_(series), buffer_(buffer), view_(&Null_View()) {}

void T_Osc_Recorder::Set_View(T_Osc_Control_View* view) { view_ = view ? view : &Null_View(); }

void T_Osc_Recorder::Init() {
  buffer_.Init();
  series_.Free(&channels_);
  state_ = Osc_Record_State::Idle;
  status_tag_ = Osc_Status_Tag::Start_Up;
  start_requested_ = record_valid_ = from_file_ = false;
  last_counter_ = 0;
  info_ = read_ = T_Osc_Record_Info{};
  samples_tag_ = 0;
  channels_.Hooks.Confirm_Data_Loss = [this] { return Confirm_Data_Loss(); };
  channels_.Hooks.Update_Time_Base = [this] { Update_Time_Base(); };
  channels_.Hooks.Apply_Settings = [this] { Apply_Channel_Settings(); };
}

void T_Osc_Recorder::Free() {
  Free_Series();
  buffer_.Free();
}

void T_Osc_Recorder::Free_Series() {
  series_.Free(&channels_);
  view_->Series_Changed();
}

void T_Osc_Recorder::Start_Record() {
  if (!Online()) return;
  view_->Hide_Cursors();
  Free_Series();
  // The held record goes with its header: a start that is refused, or a
  // recording that ends with a header no record may have, leaves none.
  record_valid_ = false;
  info_ = T_Osc_Record_Info{};
  Show_Time_Caption();
  view_->Show_Data_Error(false);
  view_->Reset_Zoom();

  T_Osc_Trigger_Values trigger;
  if (!Osc_Start_Check(channels_, triggers_, samples_tag_, trigger)) return;
  // The buffer mirrors the drive's whole memory: a size that no drive can
  // have, or words that can not be allocated, refuse the start before
  // anything is written to the drive.
  QString error;
  const int32_t memory = Fix(Fix_Index::Osc_Memory_Size);
  if (!T_Osc_Buffer::Drive_Memory_Usable(memory, &error)) {
    Error_Box(error);
    return;
  }
  // The record's header takes the drive's base period and the periods per
  // sample: a time base that the record's readers refuse (on the internal
  // timer no base period, or a sample period past 32 bits) refuses the
  // start as well, so that no record is held that could not be opened again.
  if (!Time_Base_Usable(view_->Time_Source(), Fix(Fix_Index::Osc_Base_Period), Fix(Fix_Index::Osc_Periods), &error)) {
    Error_Box(error);
    return;
  }
  if (!buffer_.Set_Length(memory, &error)) {
    Error_Box(error);
    return;
  }

  series_.Create(channels_);
  view_->Series_Changed();
  Apply_Channel_Settings();
  Send_Channel_Setup();
  Send_Trigger_Setup(trigger);

  time_source_ = view_->Time_Source();
  mode_ = view_->Record_Mode();
  window_len_ = std::clamp(view_->Window_Len(), 10, 100);
  // The memory and the time base the samples are read and drawn with.
  read_ = T_Osc_Record_Info{};
  read_[T_Osc_Record_Info::Memory_Size] = memory;
  read_[T_Osc_Record_Info::Base_Period] = Fix(Fix_Index::Osc_Base_Period);
  read_[T_Osc_Record_Info::Periods] = Fix(Fix_Index::Osc_Periods);
  read_[T_Osc_Record_Info::Time_Source] = time_source_;
  read_[T_Osc_Record_Info::Mode] = mode_;
  read_[T_Osc_Record_Info::Window_Percent] = window_len_;

  if (T_Pole_Fix_Param* fix = Link_Context().fix) {
    fix->Set_Fix_Param_Value(Fix_Index::Osc_Command, -1);
    fix->Set_Fix_Param_Value(Fix_Index::Osc_Status, -1);
  }
  start_requested_ = true;
  Write_Param_Value(Fix_Index::Osc_Command, -1, Osc_Start_Command(time_source_, mode_));
}

void T_Osc_Recorder::Stop_Record() { Write_Param_Value(Fix_Index::Osc_Command, -1, Osc_Stop_Command); }

bool T_Osc_Recorder::Send_Channel_Setup() {
  std::vector<T_RW_Item> items = Osc_Channel_Setup_Items(channels_);
  if (items.empty()) {  // more than 16 words: nothing may be written
    Error_Box(Lang_Text(7, 41));
    return false;
  }
  if (!Send_RW_Items(items.data(), int(items.size()))) Error_Box(Lang_Text(7, 42));
  return true;
}

bool T_Osc_Recorder::Send_Trigger_Setup(const T_Osc_Trigger_Values& values) {
  std::array<T_RW_Item, 3> items = Osc_Trigger_Setup_Items(values);
  if (!Send_RW_Items(items.data(), int(items.size()))) {
    Error_Box(Lang_Text(7, 71));
    return false;
  }
  return true;
}

void T_Osc_Recorder::Set_Status(int tag) {
  status_tag_ = tag;
  switch (tag) {
    case Osc_Status_Tag::Offline:
      view_->Show_Status(Lang_Text(0, 3), Colour_Red, Colour_White, true);
      view_->Show_Progress(false, 0);
      break;
    case Osc_Status_Tag::Ready:
      view_->Show_Status(Lang_Text(7, 22), Colour_Lime, Colour_Black, true);
      view_->Show_Progress(false, 0);
      break;
    case Osc_Status_Tag::Waiting:
      view_->Show_Status(Lang_Text(7, 23), Colour_Yellow, Colour_Black, true);
      view_->Show_Progress(false, 0);
      break;
    case Osc_Status_Tag::Recording:
      view_->Show_Status(QStringLiteral(" ") + Lang_Text(7, 24), Colour_Yellow, Colour_Black, false);
      view_->Show_Progress(true, 0);
      break;
    default:
      break;
  }
}

void T_Osc_Recorder::Tick() {
  const bool online = Online();
  if (!online) {
    if (!Offline()) return;  // not connected: nothing steps
    if (status_tag_ != Osc_Status_Tag::Offline) {
      Set_Status(Osc_Status_Tag::Offline);
      view_->Auto_Time_Ticks();
      view_->Reset_Zoom();
      Update_Time_Base();
      view_->Enable_Controls(Osc_Control_Enables(true, false, Osc_Registers(), false));
    }
    return;
  }
  if (status_tag_ < 0) Update_Time_Base();
  const int32_t a = Fix(Fix_Index::Osc_Command);
  const int32_t b = Fix(Fix_Index::Osc_Status);
  auto enable = [&](bool busy, bool recording) {
    view_->Enable_Controls(Osc_Control_Enables(busy, recording, Osc_Registers(), true));
  };
  using enum Osc_Record_State;
  namespace Drive = Osc_Drive_Status;
  switch (state_) {
    case Idle:
      if (status_tag_ != Osc_Status_Tag::Ready) {
        Set_Status(Osc_Status_Tag::Ready);
        enable(false, false);
      }
      if (start_requested_) state_ = Started;
      break;
    case Started:
      enable(true, true);
      if (a == Osc_Stop_Command)
        state_ = Finishing;
      else if (b == Drive::Armed || b == Drive::Waiting_Trigger)
        state_ = Waiting_Trigger;
      else if (b == Drive::Recording || b == Drive::Idle)
        state_ = Record_Begins;
      break;
    case Waiting_Trigger:
      if (status_tag_ != Osc_Status_Tag::Waiting) Set_Status(Osc_Status_Tag::Waiting);
      if (a == Osc_Stop_Command)
        state_ = Finishing;
      else if (b != Drive::Armed && b != Drive::Waiting_Trigger)
        state_ = Record_Begins;
      break;
    case Record_Begins: {
      if (status_tag_ != Osc_Status_Tag::Recording) Set_Status(Osc_Status_Tag::Recording);
      last_counter_ = 0;
      from_file_ = false;
      // The ring the samples are read with.
      read_[T_Osc_Record_Info::Ring_Length] = Fix(Fix_Index::Osc_Ring_Length);
      read_[T_Osc_Record_Info::Words_Per_Sample] = Fix(Fix_Index::Osc_Sample_Words);
      read_[T_Osc_Record_Info::Ring_Start] = Fix(Fix_Index::Osc_Ring_Start);
      read_[T_Osc_Record_Info::Write_Counter] = 0;
      QString error;
      if (!buffer_.Start(0, read_[T_Osc_Record_Info::Ring_Start], read_[T_Osc_Record_Info::Ring_Length], mode_,
                         window_len_, read_[T_Osc_Record_Info::Words_Per_Sample], &error)) {
        // The drive's ring does not fit what was set up: the recording is
        // stopped and nothing is held.
        Write_Param_Value(Fix_Index::Osc_Command, -1, Osc_Stop_Command);
        start_requested_ = false;
        state_ = Idle;
        Error_Box(error);
        break;
      }
      state_ = Reading;
      break;
    }
    case Reading: {
      const int32_t c = Fix(Fix_Index::Osc_Write_Counter);
      if (!buffer_.No_Overflow() && !view_->Data_Error_Shown()) view_->Show_Data_Error(true);
      view_->Show_Progress(true, Osc_Progress_Percent(c, Fix(Fix_Index::Osc_Ring_Length)));
      Read_New_Samples(c);
      if (b == Drive::Idle) state_ = Finishing;
      break;
    }
    case Finishing:
      Finish_Record();
      state_ = Idle;
      break;
    default:
      state_ = Idle;
      break;
  }
}

void T_Osc_Recorder::Read_New_Samples(int32_t counter) {
  if (counter == last_counter_) return;
  // The header keeps the counter of the last samples taken: a counter that
  // went back brings none.
  if (Counter_Ahead(counter, buffer_.State().Prev_Counter)) read_[T_Osc_Record_Info::Write_Counter] = counter;
  buffer_.Read_Samples(counter, Read_Mem_Array);
  if (!buffer_.No_Overflow() && !view_->Data_Error_Shown()) view_->Show_Data_Error(true);
  Add_Data_To_Graph();
  last_counter_ = counter;
}

void T_Osc_Recorder::Finish_Record() {
  // The samples the drive's counter still brings, when a ring is read.
  const bool ring_read = buffer_.Started();
  if (ring_read) Read_New_Samples(Fix(Fix_Index::Osc_Write_Counter));
  view_->Enable_Controls(Osc_Control_Enables(false, false, Osc_Registers(), true));
  Write_Param_Value(Fix_Index::Osc_Command, -1, Osc_Stop_Command);
  start_requested_ = false;
  // The record's header is the one its samples were read and drawn with,
  // its ring start the first sample shown (the window's in continual mode).
  // Stopped before the recording began, nothing was read: the drive's ring
  // without samples.
  const T_Osc_Record_Info drive = Drive_Registers(read_);
  T_Osc_Record_Info held = read_;
  if (ring_read) {
    held[T_Osc_Record_Info::Ring_Start] = int32_t(buffer_.State().S);
  } else {
    for (int f : {T_Osc_Record_Info::Ring_Length, T_Osc_Record_Info::Words_Per_Sample, T_Osc_Record_Info::Ring_Start})
      held[f] = drive[f];
    held[T_Osc_Record_Info::Write_Counter] = 0;
  }
  // The drive's registers now: values that no record may have (a base
  // period gone to 0) are refused as the start would have refused them,
  // and values other than those the samples were read with are refused as
  // well; nothing is held then.
  QString error;
  if (!Header_Usable(drive, &error) || !Registers_Unchanged(read_, drive, ring_read, &error)) {
    Free_Series();
    record_valid_ = false;
    info_ = T_Osc_Record_Info{};
    Error_Box(error);
    return;
  }
  info_ = held;
  record_valid_ = true;
  view_->Auto_Time_Ticks();
  view_->Reset_Zoom();
}

bool T_Osc_Recorder::Confirm_Data_Loss() {
  if (!record_valid_) return true;
  if (Show_Message_Dialog(Lang_Text(7, 15), TMsg_Kind::Confirmation, Btn_Yes | Btn_No, TMsg_Result::Yes) !=
      TMsg_Result::Yes)
    return false;
  Free_Series();
  record_valid_ = false;
  Show_Time_Caption();
  return true;
}

void T_Osc_Recorder::Show_Time_Caption() {
  int source = view_->Time_Source();
  if (record_valid_)
    source = info_[T_Osc_Record_Info::Time_Source];
  else if (start_requested_ || state_ != Osc_Record_State::Idle)
    source = time_source_;
  view_->Set_Time_Axis_Caption(Lang_Text(8, source == 1 ? 18 : 17));
}

void T_Osc_Recorder::Update_Time_Base() {
  Show_Time_Caption();
  if (!Online()) {
    view_->Show_Time_Base(Osc_Time_Base_Offline_Texts());
    return;
  }
  const bool sync = view_->Time_Source() == 1;
  const int32_t t = Fix(sync ? Fix_Index::Osc_Sync_Base_Period : Fix_Index::Osc_Base_Period);
  const int n = std::clamp(view_->Number_Periods(), 1, 10000);
  Write_Param_Value(Fix_Index::Osc_Periods, -1, n);
  samples_tag_ = Osc_Samples_Per_Channel(Fix(Fix_Index::Osc_Memory_Size), channels_.Recorded_Words());
  view_->Show_Time_Base(Osc_Time_Base_Texts(t, n, samples_tag_));
}

void T_Osc_Recorder::Redraw_Record() {
  if (!record_valid_) return;
  view_->Hide_Cursors();
  Free_Series();
  view_->Reset_Zoom();
  if (channels_.Count_Recorded() == 0 || info_[T_Osc_Record_Info::Write_Counter] == 0) return;
  series_.Create(channels_);
  view_->Series_Changed();
  Apply_Channel_Settings();
  if (!Send_Channel_Setup()) return;
  buffer_.Rewind();
  Add_Data_To_Graph();
  view_->Auto_Time_Ticks();
  view_->Reset_Zoom();
}

void T_Osc_Recorder::Apply_Channel_Settings() {
  for (int r = 1; r <= channels_.Count(); ++r) {
    const T_Osc_Channel& c = channels_.Channel(r);
    if (c.Enable && c.Series_Index >= 1 && c.Series_Index <= series_.Count())
      series_.Entry(c.Series_Index).Gain = c.Gain;
  }
  axes_.Apply_Visibility(channels_);
  view_->Settings_Changed();
}

double T_Osc_Recorder::Sample_Period_s() const {
  const T_Osc_Record_Info& h = from_file_ ? info_ : read_;
  return Osc_Sample_Period_s(h[T_Osc_Record_Info::Time_Source], h[T_Osc_Record_Info::Base_Period],
                             h[T_Osc_Record_Info::Periods]);
}

void T_Osc_Recorder::Add_Data_To_Graph() {
  const int mode = from_file_ ? info_[T_Osc_Record_Info::Mode] : mode_;
  if (!series_.Append(buffer_, Sample_Period_s(), mode == 1))
    Error_Box(QStringLiteral("Internal Error in function \"Add_Osc_Data_To_Graph\""));
  view_->Data_Appended();
}

void T_Osc_Recorder::Clear_Overflow() {
  buffer_.Clear_Overflow();
  view_->Show_Data_Error(false);
}

void T_Osc_Recorder::Set_File_Record(const T_Osc_Record_Info& info) {
  info_ = info;
  from_file_ = true;
  record_valid_ = true;
}

void T_Osc_Recorder::Drop_Record() {
  Free_Series();
  record_valid_ = false;
  Show_Time_Caption();
}

void T_Osc_Recorder::Abort_Recording() {
  if (state_ == Osc_Record_State::Idle && !start_requested_) return;
  state_ = Osc_Record_State::Idle;
  start_requested_ = false;
  Free_Series();
  record_valid_ = false;
  info_ = T_Osc_Record_Info{};
  view_->Show_Data_Error(false);
  view_->Show_Progress(false, 0);
  // The next connection's first tick shows the status and enables the
  // controls again.
  status_tag_ = Osc_Status_Tag::Start_Up;
}

// ---- The program's recorder ---------------------------------------------------------

T_Osc_Recorder& Osc_Recorder() {
  static T_Osc_Recorder recorder(Osc_Channels(), Osc_Triggers(), Osc_Y_Axes(), Osc_Series(), Osc_Buffer());
  return recorder;
}

void Osc_Start_Record() { Osc_Recorder().Start_Record(); }
void Osc_Stop_Record() { Osc_Recorder().Stop_Record(); }
void Osc_Record_State_Tick() { Osc_Recorder().Tick(); }
void Osc_Abort_Recording() { Osc_Recorder().Abort_Recording(); }
bool Osc_Confirm_Data_Loss() { return Osc_Recorder().Confirm_Data_Loss(); }
void Osc_Update_Time_Base() { Osc_Recorder().Update_Time_Base(); }
void Osc_Redraw_Record() { Osc_Recorder().Redraw_Record(); }
void Apply_Osc_Channel_Settings() { Osc_Recorder().Apply_Channel_Settings(); }
void Add_Osc_Data_To_Graph() { Osc_Recorder().Add_Data_To_Graph(); }
