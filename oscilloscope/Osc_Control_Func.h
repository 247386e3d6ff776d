// Recording control: what a start checks and writes before the drive records.
// Plain logic on the channel and trigger lists: the refusals of a start, the
// channel set-up items (one write per sample word and the word count), the
// trigger's source, raw level and pre-trigger length, and the command word.
// The set-up functions send nothing; the recorder below writes their items
// with Send_RW_Items.
//
// UI thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "KRL_Comm_Int_Types.h"
#include "Osc_Record_Format.h"

class T_Osc_Channel_List;
class T_Osc_Trigger_List;

// The samples a channel gets: the drive's ring length, memory size (words)
// divided by the recorded sample words (integer division); 0 when nothing is
// recorded.
int64_t Osc_Samples_Per_Channel(int64_t memory_size, int recorded_words);

// The command word of a start: 1 on the internal timer (time source 0), 2 on
// the second source, plus 16 in continual mode (mode 1).
int32_t Osc_Start_Command(int time_source, int mode);

// The channel set-up: for each recorded row in row order a write of fixed
// register 7 + k with group + 256 x item of the parameter on the row's axis,
// and for a two-register type a second write with the next item (255 wraps
// to 0); then fixed register 3 := the number of words (1 when none). Empty
// when the words pass 16: nothing may be written then.
std::vector<T_RW_Item> Osc_Channel_Setup_Items(const T_Osc_Channel_List& channels);

// What the trigger set-up writes: fixed registers 4, 5 and 6.
struct T_Osc_Trigger_Values {
  int32_t Source = 0;      // group + 256 x item + 65536 x edge code; 0 = no trigger
  int32_t Level = 0;       // raw register value
  int32_t Pretrigger = 0;  // samples
};
// The values of the first enabled trigger row (all 0 without one): its
// address on its axis with the edge code of its edge cell, its raw level
// (Osc_Trigger_Raw_Level) and its pre-trigger percentage of the samples per
// channel (half to even). False when the level or the pre-trigger text is
// refused (the message has been shown).
bool Osc_Trigger_Setup_Values(const T_Osc_Trigger_List& triggers, int64_t samples_per_channel,
                              T_Osc_Trigger_Values& values);
std::array<T_RW_Item, 3> Osc_Trigger_Setup_Items(const T_Osc_Trigger_Values& values);

// The checks of a start, before anything is written, in this order: no
// recorded channel (7,16); a recorded channel whose parameter has no value on
// its axis (7,17); an enabled trigger whose parameter has none (7,18);
// recorded channels needing more than 16 sample words (7,41); the trigger's
// level and pre-trigger texts (the parser's message). Shows the message and
// returns false on the first refusal; otherwise fills the trigger values.
bool Osc_Start_Check(const T_Osc_Channel_List& channels, const T_Osc_Trigger_List& triggers,
                     int64_t samples_per_channel, T_Osc_Trigger_Values& trigger);

// ---- The held record and the recording -----------------------------------------

// The header of the held record (T_Osc_Record_Info) is the record file's.

// The texts of the time-base panels.
struct T_Osc_Time_Base_Texts {
  QString Sample_Time;     // Panel_Osc_Sample_Time: "50 µs"
  QString Item_Time;       // Panel_Osc_Item_Time: "200 µs " or "1.5 ms "
  QString Number_Samples;  // Panel_Osc_Number_Samples: "4000 "
  QString Record_Time;     // Panel_Osc_Record_Time: "800.0 ms ", "6.000 s "
};
// Online: base period t (µs), periods per sample n, samples per channel s;
// products in 64 bits.
T_Osc_Time_Base_Texts Osc_Time_Base_Texts(int64_t base_period_us, int64_t periods, int64_t samples);
// Not online: "-" and "- ".
T_Osc_Time_Base_Texts Osc_Time_Base_Offline_Texts();

// Progress of a recording: counter x 100 / (ring length + 1), the counter
// read as an unsigned 32-bit number, within 0..100.
int Osc_Progress_Percent(int32_t counter, int32_t ring_length);

// Enable_Osc_Controls(busy, recording), with `registers` = every
// oscilloscope register exists on the drive.
struct T_Osc_Enables {
  bool Start = false;      // BitBtn_Osc_Start_Record
  bool Stop = false;       // BitBtn_Osc_Stop_Record
  bool Time_Base = false;  // time source, periods, record mode, window length
  bool Lists = false;      // tool bars, grids, zoom and file buttons
};
T_Osc_Enables Osc_Control_Enables(bool busy, bool recording, bool registers, bool online);

// The status panel's code of what it shows.
namespace Osc_Status_Tag {
constexpr int Start_Up = -2;
constexpr int Offline = -1;
constexpr int Ready = 0;
constexpr int Waiting = 105;
constexpr int Recording = 110;
}  // namespace Osc_Status_Tag

// The steps of a recording, one per tick of the recording control.
enum class Osc_Record_State : int {
  Idle = 0,              // nothing recorded; a start request moves on
  Started = 100,         // the start command is out: the drive's status decides
  Waiting_Trigger = 105, // armed or waiting for the trigger
  Record_Begins = 110,   // the drive records: the buffer takes its ring
  Reading = 200,         // samples are read as the write counter moves
  Finishing = 700,       // the drive stopped: the record is closed
};

// The drive's recording status register and the command that stops it.
namespace Osc_Drive_Status {
constexpr int32_t Idle = 0;
constexpr int32_t Recording = 1;
constexpr int32_t Armed = 2;  // pre-trigger history not yet complete
constexpr int32_t Waiting_Trigger = 3;
}  // namespace Osc_Drive_Status
constexpr int32_t Osc_Stop_Command = 0;

// What recording control shows and reads on the oscilloscope page. Every
// method has a harmless default.
class T_Osc_Control_View {
 public:
  virtual ~T_Osc_Control_View() = default;
  // The status panel: caption, panel and font colour (GUI colours
  // 0x00BBGGRR), centred or left-aligned.
  virtual void Show_Status(const QString& caption, uint32_t colour, uint32_t font_colour, bool centred) {
    (void)caption, (void)colour, (void)font_colour, (void)centred;
  }
  // The progress bar on the status panel's right part.
  virtual void Show_Progress(bool shown, int percent) { (void)shown, (void)percent; }
  // The data-continuity error panel.
  virtual void Show_Data_Error(bool shown) { (void)shown; }
  virtual bool Data_Error_Shown() const { return false; }
  virtual void Enable_Controls(const T_Osc_Enables& e) { (void)e; }
  virtual void Show_Time_Base(const T_Osc_Time_Base_Texts& texts) { (void)texts; }
  virtual void Set_Time_Axis_Caption(const QString& caption) { (void)caption; }
  // The controls of the "Settings" sheet.
  virtual int Time_Source() const { return 0; }     // ComboBox_Time_Source item
  virtual int Number_Periods() const { return 1; }  // SpinEdit_Osc_Number_Periods
  virtual int Record_Mode() const { return 0; }     // ComboBox_Record_Mode item
  virtual int Window_Len() const { return 50; }     // SpinEdit_Continual_Mode_Len
  // The chart: both measuring cursors hidden; the series table was rebuilt
  // or freed (curves follow it); channel or axis settings changed; points
  // were appended; the zoom back to the whole record; automatic ticks on
  // the time axis.
  virtual void Hide_Cursors() {}
  virtual void Series_Changed() {}
  virtual void Settings_Changed() {}
  virtual void Data_Appended() {}
  virtual void Reset_Zoom() {}
  virtual void Auto_Time_Ticks() {}
};

class T_Osc_Axis_List;
class T_Osc_Series_Table;
class T_Osc_Buffer;

// Recording control: the start and its writes, the stop, the state machine
// the refresh timer steps, the time base, the data-loss question, the
// redraw of a held record. Fixed registers are read from the drive link's
// table (kept fresh by the monitoring thread) and written with the request
// primitives.
class T_Osc_Recorder {
 public:
  T_Osc_Recorder(T_Osc_Channel_List& channels, T_Osc_Trigger_List& triggers, T_Osc_Axis_List& axes,
                 T_Osc_Series_Table& series, T_Osc_Buffer& buffer);
  T_Osc_Recorder(const T_Osc_Recorder&) = delete;
  T_Osc_Recorder& operator=(const T_Osc_Recorder&) = delete;

  // The page's view (nullptr: a view that shows nothing).
  void Set_View(T_Osc_Control_View* view);
  T_Osc_Control_View& View() const { return *view_; }

  // Init_Osc_Control (the logic part): the buffer's 10000 words, state 0,
  // no record, the status panel at its start-up code; the lists' hooks
  // point here.
  void Init();
  // Free_Osc_Control: series and buffer released.
  void Free();

  // Osc_Start_Record: only while online. The held record and its header
  // go first. Refusals (message, nothing written): no recorded channel, a
  // recorded or trigger parameter without value, more than 16 sample
  // words, a level or pre-trigger that is no valid value, a memory size
  // (fixed register 0) outside 1..65,536 words or a buffer of that size
  // that can not be allocated, a time base that no record may have
  // (Check_Osc_Time_Base: on the internal timer the drive's base period,
  // fixed register 24, below 1 µs or a sample period past 32 bits). Then
  // the series, the channel and trigger set-up, the command written.
  void Start_Record();
  // Osc_Stop_Record: command 0.
  void Stop_Record();
  // Osc_Record_State_Tick: one step, while connected online or offline.
  // The samples are read and drawn with the drive's registers as they were
  // taken: the memory size and the time base at the start, the ring when
  // the recording begins, the write counter of the last samples taken. A
  // recording ends with the drive's registers read again (the samples their
  // counter still brings are taken first). Registers that no record may
  // have (the memory size or the time base a start refuses, or a ring the
  // record's readers refuse) refuse the record with the start's message;
  // registers that differ from those the samples were read with refuse it
  // as well, naming the register. Nothing is held then. Otherwise the held
  // header is the one the samples were read with, its ring start the first
  // sample shown (in continual mode the start of the window), so that the
  // record opens again as it was drawn.
  void Tick();
  // The connection the recording reads through ends or changes: a recording
  // in progress ends, what it read is dropped (curves, no record held), and
  // the recorder is idle for the next connection. A held record stays.
  void Abort_Recording();
  // Osc_Confirm_Data_Loss.
  bool Confirm_Data_Loss();
  // Osc_Update_Time_Base; the time axis caption as well, online or not.
  void Update_Time_Base();
  // Osc_Redraw_Record.
  void Redraw_Record();
  // Apply_Osc_Channel_Settings: gains into the series, axis visibility, the
  // chart told.
  void Apply_Channel_Settings();
  // Add_Osc_Data_To_Graph(True): the unread samples appended as points.
  void Add_Data_To_Graph();
  // Send_Osc_Channel_Setup: false when the set needs more than 16 sample
  // words (refused, nothing written). A write the drive or the link refuses
  // shows its message and gives true: the caller goes on with the local word
  // count.
  bool Send_Channel_Setup();
  // Send_Osc_Trigger_Setup (false: not written; the message has been shown).
  bool Send_Trigger_Setup(const T_Osc_Trigger_Values& values);
  // The user acknowledged lost samples (double click on the error panel).
  void Clear_Overflow();

  // The sample period of the held record in seconds (a file's header or
  // the live registers).
  double Sample_Period_s() const;

  Osc_Record_State State() const { return state_; }
  int Status_Tag() const { return status_tag_; }
  bool Start_Requested() const { return start_requested_; }
  bool Record_Valid() const { return record_valid_; }
  bool Record_From_File() const { return from_file_; }
  int32_t Last_Counter() const { return last_counter_; }
  int Time_Source() const { return time_source_; }
  int Mode() const { return mode_; }
  int Window_Len() const { return window_len_; }
  // Samples per channel as the time base last showed them (the Tag of
  // Panel_Osc_Number_Samples).
  int64_t Samples_Per_Channel() const { return samples_tag_; }
  const T_Osc_Record_Info& Record_Info() const { return info_; }

  // A record read from a file becomes the held record (the file reader
  // has filled the buffer and started it with the header's values).
  void Set_File_Record(const T_Osc_Record_Info& info);
  // Drops the held record without asking (a failed file load).
  void Drop_Record();

  T_Osc_Channel_List& Channels() const { return channels_; }
  T_Osc_Trigger_List& Triggers() const { return triggers_; }
  T_Osc_Axis_List& Axes() const { return axes_; }
  T_Osc_Series_Table& Series() const { return series_; }
  T_Osc_Buffer& Buffer() const { return buffer_; }

 private:
  void Free_Series();
  // The time axis caption, "Sync [-]" (the axis counts samples) or
  // "Time [s]": a held record keeps the one of its own time source until
  // the next start lets it go; a recording shows its own; otherwise the
  // Time Source box decides, which sets what the next recording uses.
  void Show_Time_Caption();
  void Read_New_Samples(int32_t counter);
  void Finish_Record();
  void Set_Status(int tag);

  T_Osc_Channel_List& channels_;
  T_Osc_Trigger_List& triggers_;
  T_Osc_Axis_List& axes_;
  T_Osc_Series_Table& series_;
  T_Osc_Buffer& buffer_;
  T_Osc_Control_View* view_;

  Osc_Record_State state_ = Osc_Record_State::Idle;
  int status_tag_ = Osc_Status_Tag::Start_Up;
  bool start_requested_ = false;
  bool record_valid_ = false;
  bool from_file_ = false;
  int32_t last_counter_ = 0;
  int time_source_ = 0;
  int mode_ = 0;
  int window_len_ = 50;
  int64_t samples_tag_ = 0;
  T_Osc_Record_Info info_;
  // The drive's registers the samples of the recording are read and drawn
  // with: memory size and time base from the start, the ring from the
  // moment the recording begins, the counter of the last samples taken.
  T_Osc_Record_Info read_;
};

// The program's recorder, on the program's lists, axes, series and buffer.
T_Osc_Recorder& Osc_Recorder();

// The operations on the program's recorder.
void Osc_Start_Record();
void Osc_Stop_Record();
void Osc_Record_State_Tick();
void Osc_Abort_Recording();
bool Osc_Confirm_Data_Loss();
void Osc_Update_Time_Base();
void Osc_Redraw_Record();
void Apply_Osc_Channel_Settings();
void Add_Osc_Data_To_Graph();
