// Record files and the CSV export: whole-file reading and saving, their jobs
// and the front ends of the oscilloscope page's file buttons.
#include "Osc_Record_File.h"

#include <functional>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "Comm_Progress_Thread.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Konverzni_Funkce.h"
#include "Monitoring_Funkce.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Func.h"
#include "Osc_Trigger_Func.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"

namespace {

void Step(const T_Osc_Progress& p) {
  if (p.Step) p.Step();
}

bool Fail(T_Osc_Record_Error& error, T_Osc_File_Error code, const QString& key) {
  error.Code = code;
  error.Key = key;
  return false;
}

// The progress calls of a job thread.
T_Osc_Progress Thread_Progress(TComm_Progress_Thread& thread) {
  return {[&thread](int maximum) {
            thread.Delka_Progress = maximum;
            thread.Set_Progress_Maximum();
          },
          [&thread] { thread.Step_Progress(); }};
}

void Report(const T_Osc_Record_Error& error) {
  Show_Message_Dialog(Osc_Record_Error_Text(error), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
}

bool Run(const T_Job& job) {
  const T_Osc_Record_Hooks& h = Osc_Record_Hooks();
  return h.Run_Job ? h.Run_Job(job) : Run_Job(job);
}

void Black(const QString& text) { Add_Message_Text(text, Log_Colour::Black); }

// "~" rule, heading, ">>>>> ".
void Log_Heading(int item) {
  Black(Log_Rule());
  Black(Lang_Text(8, item) + QStringLiteral(" >>>>> \n"));
}
void Log_File(const QString& file) {
  Black(QStringLiteral("   - ") + Lang_Text(0, 10) + QStringLiteral("  "));
  Add_Message_Text(file + QLatin1Char('\n'), Log_Colour::Blue);
}
void Log_Memory_Size(int32_t words) {
  Black(QStringLiteral("   - ") + Lang_Text(8, 79) + QLatin1Char(' ') + QString::number(words) + QLatin1Char('\n'));
}
void Log_End(int item, uint32_t colour) {
  Black(QStringLiteral(">>>>> "));
  Add_Message_Text(Lang_Text(2, item), colour);
  Black(QStringLiteral(" <<<<<\n"));
}

QString Record_Filter() {
  return Lang_Text(8, 60) + QStringLiteral(" (*") + Osc_Record_Extension() + QStringLiteral(")|*") +
         Osc_Record_Extension();
}

void Remember_Folder(const QString& file) {
  QString folder = QFileInfo(file).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  Global_Parameters().Osciloscope_Dir = folder;
}

bool Record_Held() { return Osc_Recorder().Record_Valid(); }


T_Osc_Y_Axis_Setting Setting_Of(const T_Osc_Y_Axis& a) {
  T_Osc_Y_Axis_Setting s;
  s.Caption = a.Caption;
  s.Auto_Range = a.Auto_Range;
  s.Minimum = a.Min_Text;
  s.Maximum = a.Max_Text;
  // The numbers are those of the cells (as a file gives them back).
  s.Minimum_Value = a.Start;
  s.Maximum_Value = a.Stop;
  try {
    s.Minimum_Value = Str_To_Float_No_Spaces(a.Min_Text);
    s.Maximum_Value = Str_To_Float_No_Spaces(a.Max_Text);
  } catch (const EConvertError&) {
  }
  s.Scaling = static_cast<int32_t>(a.Scaling) + 1;
  s.Reversed = a.Reversed;
  s.Autohide = a.Autohide;
  return s;
}

void Set_Axis(T_Osc_Y_Axis& a, const T_Osc_Y_Axis_Setting& s) {
  a.Caption = s.Caption;
  a.Min_Text = s.Minimum;
  a.Max_Text = s.Maximum;
  a.Start = s.Minimum_Value;
  a.Stop = s.Maximum_Value;
  a.Scaling = static_cast<TOsc_Scaling>(std::clamp(s.Scaling, 1, 3) - 1);
  a.Reversed = s.Reversed;
  a.Autohide = s.Autohide;
  a.Auto_Range = s.Auto_Range;
}

const T_Osc_Record_Info& Held_Info() { return Osc_Recorder().Record_Info(); }

// An export writes the points of the curves: a held record whose samples are
// not on the curves has nothing to export.
bool Record_Drawn() {
  const bool samples = Osc_Channels().Count_Recorded() > 0 && Held_Info()[T_Osc_Record_Info::Write_Counter] != 0;
  return Record_Held() && (!samples || Osc_CSV_Point_Count(Osc_Series()) > 0);
}

// The lists as they stand, with the header of the held record; without a
// held record the header is empty (no memory), whatever an earlier record
// or a refused recording left behind.
T_Osc_Settings_Part Program_Settings_Part() {
  return Osc_Settings_Part_Of(Osc_Channels(), Osc_Triggers(), Osc_Program_Settings_Hooks(),
                              Record_Held() ? Held_Info() : T_Osc_Record_Info{});
}

// The dialog and the overwrite question of a save or an export: the file, or
// empty when cancelled.
QString Choose_Target(int title_item, const QString& filter, const QString& extension) {
  const T_Osc_Record_Hooks& h = Osc_Record_Hooks();
  if (!h.Save_File) return QString();
  const QString chosen = h.Save_File({Lang_Text(8, title_item), filter, Global_Parameters().Osciloscope_Dir});
  if (chosen.isEmpty()) return QString();
  Remember_Folder(chosen);
  const QString file = File_Name_With_Extension(chosen, extension);
  if (QFileInfo::exists(file) &&
      Show_Message_Dialog(Lang_Text(0, 21), TMsg_Kind::Confirmation, Btn_Yes | Btn_No, TMsg_Result::No) ==
          TMsg_Result::No)
    return QString();
  return file;
}

// Puts the header and the words of a read record (none for a layout) into
// the sample buffer, sized for the header's memory first: false with the
// error (Cannot_Read, `source` and why) when that memory can not be had; the
// buffer then keeps its words and ring state, and nothing of the record may
// be taken.
bool Take_Record_Memory(const T_Osc_Record_Info& info, const std::vector<int32_t>& words, const QString& source,
                        T_Osc_Record_Error& error) {
  T_Osc_Buffer& b = Osc_Buffer();
  QString why;
  if (!b.Set_Length(info[T_Osc_Record_Info::Memory_Size], &why))
    return Fail(error, T_Osc_File_Error::Cannot_Read, source.isEmpty() ? why : source + QLatin1Char('\n') + why);
  const size_t n = std::min(words.size(), size_t(b.Length()));
  if (n > 0) std::memcpy(b.Data(), words.data(), n * sizeof(int32_t));
  b.Start(info[T_Osc_Record_Info::Write_Counter], info[T_Osc_Record_Info::Ring_Start], info[T_Osc_Record_Info::Ring_Length],
          info[T_Osc_Record_Info::Mode], info[T_Osc_Record_Info::Window_Percent], info[T_Osc_Record_Info::Words_Per_Sample]);
  return true;
}

// The reason of a save that is refused, in the save's block of the log.
void Log_Reason(const QString& why) { Add_Message_Text(QStringLiteral("   - ") + why + QLatin1Char('\n'), Log_Colour::Red); }

// A settings part as the reader gives it back: read, and for a record file
// its recorded rows taking the header's words per sample. False with the
// reader's error.
bool Read_Back(const TIni_Document& ini, T_Osc_Settings_Place place, const T_Param_Table& params,
               T_Osc_Record_Error& error) {
  T_Osc_Settings_Part part;
  if (!Read_Osc_Settings_Part(ini, place, part, error)) return false;
  return place != T_Osc_Settings_Place::Record_File ||
         Check_Osc_Record_Words(part, Plan_Osc_Settings_Load(part, params), error);
}

// A save refused because its reader would refuse what it writes.
bool Refuse_Save(T_Osc_Record_Error& error, const QString& what, const T_Osc_Record_Error& read) {
  return Fail(error, T_Osc_File_Error::Cannot_Create, what + Osc_Record_Error_Reason(read));
}

}  // namespace

QString& Osc_Record_File_Name() {
  static QString name;
  return name;
}

// ---- Whole record file ------------------------------------------------------------------

bool Read_Osc_Record_File(const QString& file, T_Osc_Record_Content& content, T_Osc_Record_Error& error,
                          const T_Osc_Progress& progress, qint64 max_bytes) {
  error = {};
  content = {};
  // The text is held once, as the file holds it (UTF-16 as characters, the
  // 8-bit encodings as bytes); the data part is read from it in place, and
  // a settings part too large for a record is refused before it is copied.
  QString text, why;
  QByteArray bytes;
  TText_Encoding encoding = TText_Encoding::None;
  if (TMemTextFile::Read_Text(file, max_bytes, text, why, &encoding, &bytes) != TMemTextFile::Load_OK)
    return Fail(error, T_Osc_File_Error::Cannot_Read, file + QLatin1Char('\n') + why);
  Step(progress);
  // The settings part may take a sixteenth of the cap, and never more than
  // a settings part may take.
  const qsizetype max_settings = qsizetype(std::min<qint64>(Osc_Max_Settings_Size, max_bytes / 16));
  T_Osc_Record_Text parts;
  if (encoding == TText_Encoding::UTF16_LE || encoding == TText_Encoding::UTF16_BE)
    Split_Osc_Record_Text(text, parts, max_settings);
  else
    Split_Osc_Record_Bytes(bytes, encoding == TText_Encoding::UTF8_BOM ? 3 : 0, encoding, parts, max_settings);
  if (!parts.Refused.isEmpty()) return Fail(error, T_Osc_File_Error::Cannot_Read, file + QLatin1Char('\n') + parts.Refused);
  if (!Read_Osc_Settings_Part(parts.Settings, T_Osc_Settings_Place::Record_File, content.Settings, error)) return false;
  const int32_t memory = content.Settings.Info[T_Osc_Record_Info::Memory_Size];
  if (progress.Maximum) progress.Maximum(memory / Osc_Words_Per_Data_Key + 4);
  Step(progress);
  if (!Read_Osc_Record_Data(parts, memory, content.Words, error, progress.Step)) return false;
  Step(progress);
  return true;
}

bool Save_Osc_Record_Document(const TIni_Document& ini, const QString& file, const int32_t* words, int64_t count,
                              T_Osc_Record_Error& error, const T_Osc_Progress& progress) {
  error = {};
  // The settings part ends with the Info key of [Record]: the Data keys
  // follow it, written as they are formatted, and an empty line ends the file.
  TText_File_Writer out(file, cfUNICODE, Osc_Record_File_Max_Bytes);
  bool ok = out.Open();
  if (ok) {
    const QStringList lines = ini.Lines();
    for (const QString& line : lines) out.Write_Line(line);
    Write_Osc_Record_Data_Lines(out, words, count, progress.Step);
    if (Osc_Record_End_Line(lines, count)) out.Write_Line(QStringView());
    ok = out.Commit();
  }
  if (!ok) return Fail(error, T_Osc_File_Error::Cannot_Create, out.LastError());
  return true;
}

bool Check_Osc_Record_Save(const TIni_Document& settings, int64_t count, const T_Param_Table& params,
                           T_Osc_Record_Error& error) {
  error = {};
  // The settings part as the file will hold it (Save_Osc_Record_Document).
  const T_Osc_Settings_Measure m = Osc_Record_Settings_Measure(settings, count);
  if (!m.Within())
    return Fail(error, T_Osc_File_Error::Cannot_Create,
                QStringLiteral("The settings part of the record would hold %1 characters in %2 lines, but a record "
                               "file holds at most %3 characters and %4 lines besides its sample data: it could not "
                               "be opened again.")
                    .arg(m.Characters)
                    .arg(m.Lines)
                    .arg(Osc_Max_Settings_Size)
                    .arg(Osc_Max_Settings_Lines));
  T_Osc_Record_Error read;
  if (!Read_Back(settings, T_Osc_Settings_Place::Record_File, params, read))
    return Refuse_Save(error, QStringLiteral("The record could not be opened again: "), read);
  return true;
}

bool Check_Osc_Layout_Save(const TIni_Document& layout, const T_Param_Table& params, T_Osc_Record_Error& error) {
  error = {};
  T_Osc_Record_Error read;
  if (!Read_Back(layout, T_Osc_Settings_Place::Layout, params, read))
    return Refuse_Save(error, QStringLiteral("The layout's oscilloscope part could not be loaded again: "), read);
  return true;
}

// ---- CSV --------------------------------------------------------------------------------

QString Osc_CSV_Value(double value) {
  // Whole numbers stay whole numbers; below 2^63 they fit the integer.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
    return QString::number(static_cast<long long>(value));
  return Float_To_Str_Dot(value, -1);
}

QString Osc_CSV_Date_Time(const QDateTime& when) {
  const QLocale l = QLocale::system();
  QString time_format = l.timeFormat(QLocale::LongFormat);
  time_format.remove(QLatin1Char('t'));  // the time zone
  return l.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         l.toString(when.time(), time_format.trimmed());
}

QStringList Osc_CSV_Header_Lines(const QString& date_time, const T_Osc_Series_Table& series,
                                 const T_Osc_Channel_List& channels) {
  auto quoted = [](QString text) { return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
  QString names = quoted(QStringLiteral("Time [s]"));
  for (int i = 1; i <= series.Count(); ++i) {
    const int row = series.Entry(i).Channel_Row;
    names += QLatin1Char(';') + quoted(channels.Valid_Row(row) ? channels.Cell(row, Osc_Channel_Col::Name) : QString());
  }
  return {quoted(date_time), QString(), names, QString()};
}

int64_t Osc_CSV_Point_Count(const T_Osc_Series_Table& series) {
  if (series.Count() == 0) return 0;
  int64_t n = int64_t(series.Entry(0).Vector.size());
  for (int i = 1; i <= series.Count(); ++i) n = std::min<int64_t>(n, int64_t(series.Entry(i).Vector.size()));
  return n;
}

QString Osc_CSV_Data_Line(const T_Osc_Series_Table& series, int64_t i) {
  QString line = Float_To_Str_Dot(series.Entry(0).Vector[size_t(i)], 6);
  for (int c = 1; c <= series.Count(); ++c) line += QLatin1Char(';') + Osc_CSV_Value(series.Entry(c).Vector[size_t(i)]);
  return line;
}

bool Save_Osc_CSV_File(const QString& file, const QStringList& header, const T_Osc_Series_Table& series,
                       TEncodingFlag encoding, T_Osc_Record_Error& error, const T_Osc_Progress& progress) {
  error = {};
  TMemTextFile text;
  for (const QString& line : header) text.Writeln(line);
  const int64_t n = Osc_CSV_Point_Count(series);
  for (int64_t i = 0; i < n; ++i) {
    text.Writeln(Osc_CSV_Data_Line(series, i));
    text.Writeln(QString());
    if (i % 100 == 0) Step(progress);
  }
  if (!text.SaveToFile(file, encoding)) return Fail(error, T_Osc_File_Error::Cannot_Create, text.LastError());
  return true;
}

// ---- Jobs -------------------------------------------------------------------------------

void Run_Load_Osc_Record_Job(TComm_Progress_Thread& thread, T_Osc_Load_Job& job) {
  if (!Read_Osc_Record_File(job.File, job.Content, job.Error, Thread_Progress(thread)))
    Job_Error = static_cast<int32_t>(job.Error.Code);
  thread.Step_Progress();
}

void Run_Save_Osc_Record_Job(TComm_Progress_Thread& thread, T_Osc_Save_Job& job) {
  thread.Step_Progress();
  // Words the buffer does not hold are saved as 0.
  std::vector<int32_t> padded;
  const int32_t* words = job.Buffer ? job.Buffer->Data() : nullptr;
  if (!job.Buffer || job.Buffer->Length() < job.Memory_Words) {
    padded.assign(size_t(std::max<int64_t>(0, job.Memory_Words)), 0);
    if (job.Buffer && job.Buffer->Length() > 0)
      std::memcpy(padded.data(), job.Buffer->Data(), size_t(job.Buffer->Length()) * sizeof(int32_t));
    words = padded.data();
  }
  if (!Save_Osc_Record_Document(job.Document, job.File, words, job.Memory_Words, job.Error, Thread_Progress(thread)))
    Job_Error = static_cast<int32_t>(job.Error.Code);
  thread.Step_Progress();
}

void Run_Export_Osc_CSV_Job(TComm_Progress_Thread& thread, T_Osc_Export_Job& job) {
  thread.Step_Progress();
  static const T_Osc_Series_Table none;
  if (!Save_Osc_CSV_File(job.File, job.Header, job.Series ? *job.Series : none, job.Encoding, job.Error,
                         Thread_Progress(thread))) {
    Job_Error = static_cast<int32_t>(job.Error.Code);
    return;
  }
  thread.Step_Progress();
}

T_Job Osc_Load_Record_Job(T_Osc_Load_Job& job) {
  T_Job j;
  j.Code = Job_Load_Osc_Record;
  j.Progress_Maximum = 104;
  j.Worker = [&job](TComm_Progress_Thread& t) { Run_Load_Osc_Record_Job(t, job); };
  j.Report_Job_Error = [&job](int32_t) { Report(job.Error); };
  return j;
}

T_Job Osc_Save_Record_Job(T_Osc_Save_Job& job) {
  T_Job j;
  j.Code = Job_Save_Osc_Record;
  j.Progress_Maximum = int32_t(std::clamp<int64_t>(job.Memory_Words / Osc_Words_Per_Data_Key + 7, 0, INT32_MAX));
  j.Worker = [&job](TComm_Progress_Thread& t) { Run_Save_Osc_Record_Job(t, job); };
  j.Report_Job_Error = [&job](int32_t) { Report(job.Error); };
  return j;
}

T_Job Osc_Export_CSV_Job(T_Osc_Export_Job& job) {
  T_Job j;
  j.Code = Job_Export_Osc_CSV;
  const int64_t points = job.Series ? Osc_CSV_Point_Count(*job.Series) : 0;
  j.Progress_Maximum = int32_t(std::clamp<int64_t>((points + 99) / 100 + 2, 0, INT32_MAX));
  j.Worker = [&job](TComm_Progress_Thread& t) { Run_Export_Osc_CSV_Job(t, job); };
  j.Report_Job_Error = [&job](int32_t) { Report(job.Error); };
  return j;
}

bool Vycteni_Zaznamu_Osciloskopu_Ze_Souboru(T_Osc_Load_Job& job) { return Run(Osc_Load_Record_Job(job)); }
bool Ulozeni_Zaznamu_Osciloskopu_Do_Souboru(T_Osc_Save_Job& job) { return Run(Osc_Save_Record_Job(job)); }
bool Export_Zaznamu_Osciloskopu_Do_CSV_Souboru(T_Osc_Export_Job& job) { return Run(Osc_Export_CSV_Job(job)); }

// ---- Layout files -----------------------------------------------------------------------

T_Osc_Settings_Hooks Osc_Program_Settings_Hooks() {
  T_Osc_Settings_Hooks h = Osc_Settings_Hooks();
  if (!h.Y_Axis) h.Y_Axis = [](int k) { return Setting_Of(Osc_Y_Axes().Axis(k)); };
  if (!h.Set_Y_Axis) h.Set_Y_Axis = [](int k, const T_Osc_Y_Axis_Setting& s) { Set_Axis(Osc_Y_Axes().Axis(k), s); };
  if (!h.Hide_Cursors) h.Hide_Cursors = [] { Osc_Recorder().View().Hide_Cursors(); };
  return h;
}

bool Save_Osc_Zaznamu_Cast_1(TIni_Document& layout, T_Osc_Record_Error* error) {
  Write_Osc_Settings_Part(layout, T_Osc_Settings_Place::Layout, Program_Settings_Part());
  T_Osc_Record_Error e;
  const bool readable = Check_Osc_Layout_Save(layout, Osc_Channels().Params(), e);
  if (error) *error = e;
  return readable;
}

bool Load_Osc_Zaznamu_Cast_1(const TIni_Document& layout, T_Osc_Record_Error* error) {
  T_Osc_Record_Error e;
  T_Osc_Settings_Part part;
  if (!Read_Osc_Settings_Part(layout, T_Osc_Settings_Place::Layout, part, e)) {
    if (error) *error = e;
    return false;
  }
  T_Osc_Channel_List& channels = Osc_Channels();
  const T_Osc_Load_Plan plan = Plan_Osc_Settings_Load(part, channels.Params());
  // One question for a held record, before anything changes.
  if (channels.Hooks.Confirm_Data_Loss && !channels.Hooks.Confirm_Data_Loss()) {
    if (error) *error = {};
    return false;
  }
  // The sample buffer takes the header's memory first: when it can not be
  // had, nothing of the section is taken.
  if (!Take_Record_Memory(part.Info, {}, QString(), e)) {
    if (error) *error = e;
    return false;
  }
  Apply_Osc_Settings_Part(part, plan, channels, Osc_Triggers(), Osc_Program_Settings_Hooks());
  if (channels.Hooks.Update_Time_Base) channels.Hooks.Update_Time_Base();
  if (channels.Hooks.Apply_Settings) channels.Hooks.Apply_Settings();
  if (error) *error = {};
  return true;
}

// ---- Front ends -------------------------------------------------------------------------

T_Osc_Record_Hooks& Osc_Record_Hooks() {
  static T_Osc_Record_Hooks hooks;
  return hooks;
}

namespace {

// Writing the held record to a file the user chooses: the log block, the
// question whether there is a record to write (`held`), the save dialog
// (title (8,title)), and the monitoring held for the file operations while
// `write` runs.
bool Write_Held_Record(int heading, int title, const QString& filter, const QString& extension, int done_text,
                       int not_done_text, bool (*held)(), const std::function<bool(const QString& file)>& write) {
  Log_Heading(heading);
  bool done = false;
  {
    std::optional<TMonitoring_Pause> pause;
    [&] {
      if (!held()) {
        Show_Message_Dialog(Lang_Text(8, 66), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
        return;
      }
      const QString file = Choose_Target(title, filter, extension);
      if (file.isEmpty()) return;
      Osc_Record_File_Name() = file;
      Log_File(file);
      pause.emplace(TPause_Kind::Files);
      if (!write(file)) return;
      Log_End(done_text, Log_Colour::Green);
      done = true;
    }();
  }
  if (Osc_Record_Hooks().After_File_Operation) Osc_Record_Hooks().After_File_Operation();
  if (!done) Log_End(not_done_text, Log_Colour::Magenta);
  return done;
}

}  // namespace

bool Save_Osc_Record_File() {
  return Write_Held_Record(80, 65, Record_Filter(), Osc_Record_Extension(), 4, 5, Record_Held, [](const QString& file) {
    T_Osc_Save_Job job;
    job.File = file;
    job.Buffer = &Osc_Buffer();
    job.Memory_Words = Held_Info()[T_Osc_Record_Info::Memory_Size];
    Write_Osc_Settings_Part(job.Document, T_Osc_Settings_Place::Record_File, Program_Settings_Part());
    // What the reader would refuse is not written: the old file stays.
    if (!Check_Osc_Record_Save(job.Document, job.Memory_Words, Osc_Channels().Params(), job.Error)) {
      Log_Reason(job.Error.Key);
      Report(job.Error);
      return false;
    }
    if (!Ulozeni_Zaznamu_Osciloskopu_Do_Souboru(job)) return false;
    Log_Memory_Size(Held_Info()[T_Osc_Record_Info::Memory_Size]);
    return true;
  });
}

bool Export_Osc_Record_CSV() {
  const QString filter = QStringLiteral("CSV (*") + Osc_CSV_Extension() + QStringLiteral(")|*") + Osc_CSV_Extension();
  return Write_Held_Record(82, 68, filter, Osc_CSV_Extension(), 9, 10, Record_Drawn, [](const QString& file) {
    const T_Osc_Record_Hooks& h = Osc_Record_Hooks();
    T_Osc_Export_Job job;
    job.File = file;
    job.Series = &Osc_Series();
    job.Encoding = Global_Parameters().File_Encoding == 1 ? cfUTF8 : cfUNICODE;
    job.Header = Osc_CSV_Header_Lines(Osc_CSV_Date_Time(h.Now ? h.Now() : QDateTime::currentDateTime()),
                                      Osc_Series(), Osc_Channels());
    return Export_Zaznamu_Osciloskopu_Do_CSV_Souboru(job);
  });
}

bool Open_Osc_Record_File() {
  const T_Osc_Record_Hooks& h = Osc_Record_Hooks();
  // A held record is asked about once, before anything else.
  if (!h.Open_File || !Osc_Confirm_Data_Loss()) return false;
  const QString file = h.Open_File({Lang_Text(8, 67), Record_Filter(), Global_Parameters().Osciloscope_Dir});
  if (file.isEmpty()) return false;
  Remember_Folder(file);
  if (!QFileInfo::exists(file)) {
    Show_Message_Dialog(Lang_Text(0, 20), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  }
  Osc_Record_File_Name() = file;
  Log_Heading(81);
  Log_File(file);
  bool done = false;
  {
    TMonitoring_Pause pause(TPause_Kind::Files);
    [&] {
      T_Osc_Load_Job job;
      job.File = file;
      if (!Vycteni_Zaznamu_Osciloskopu_Ze_Souboru(job)) return;
      const T_Osc_Settings_Part& part = job.Content.Settings;
      T_Osc_Channel_List& channels = Osc_Channels();
      const T_Osc_Load_Plan plan = Plan_Osc_Settings_Load(part, channels.Params());
      T_Osc_Record_Error error;
      if (!Check_Osc_Record_Words(part, plan, error)) {
        Report(error);
        return;
      }
      // The sample buffer takes the record first: when its memory can not
      // be had, nothing of the record is taken.
      if (!Take_Record_Memory(part.Info, job.Content.Words, file, error)) {
        Report(error);
        return;
      }
      Apply_Osc_Settings_Part(part, plan, channels, Osc_Triggers(), Osc_Program_Settings_Hooks());
      // The word count the decoding of the record uses.
      Set_Fix_Param_Value(Fix_Index::Osc_Sample_Words, part.Info[T_Osc_Record_Info::Words_Per_Sample]);
      Log_Memory_Size(part.Info[T_Osc_Record_Info::Memory_Size]);
      Log_End(1, Log_Colour::Green);
      Osc_Recorder().Set_File_Record(part.Info);
      if (h.Show_Record_Controls) h.Show_Record_Controls(part.Info);
      Osc_Update_Time_Base();
      Osc_Redraw_Record();
      done = true;
    }();
  }
  if (h.After_File_Operation) h.After_File_Operation();
  if (!done) Log_End(2, Log_Colour::Magenta);
  return done;
}
