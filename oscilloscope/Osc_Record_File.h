// Saving, reading and exporting the held oscilloscope record: the record file
// as a whole, the CSV export, their jobs (5 read, 6 save, 7 export) with
// progress, the settings part that layout files keep, and the front ends of
// the oscilloscope page's three file buttons.
//
// A record file is read whole and checked on the job thread (job 5) before
// anything changes; only a file that passed replaces the lists, the header
// and the sample memory, on the UI thread. A save (job 6) writes the text as
// it is formatted and an export (job 7) builds the whole text first; both
// replace the file in one step, so a failed save leaves the old file as it
// was.
//
// CSV: the date and time in quotes, an empty line, the heading "Time [s]"
// and every recorded channel's name in quotes (quotes inside a name
// doubled), separated by ";", an empty line, then per point of the curves
// the time with 6 decimals and every channel's value (gain applied), each
// data line followed by an empty line. A value that is a whole number is
// written as one; any other with up to 15 significant digits. UTF-8 with a
// byte-order mark when the export-encoding setting is 1, else UTF-16.
//
// The held record is recording control's (Osc_Recorder: whether one is
// held, its header, the redraw); the Y axes are the program's axis list; the
// front ends reach the dialogs, the progress window and the page's controls
// through Osc_Record_Hooks(). UI thread, except the job workers.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "Ini_Document.h"
#include "MemTextFile.h"
#include "Osc_Record_Format.h"

class T_Osc_Buffer;
class T_Osc_Series_Table;
class T_Param_Table;
class TComm_Progress_Thread;
struct T_Job;

// File extension of record files (with its dot).
inline QString Osc_Record_Extension() { return QStringLiteral(".Osc_KRV"); }
inline QString Osc_CSV_Extension() { return QStringLiteral(".CSV"); }

// The current record or CSV file name (set by the front ends).
QString& Osc_Record_File_Name();

// Progress of a file job.
struct T_Osc_Progress {
  std::function<void(int)> Maximum;  // new maximum, position 0
  std::function<void()> Step;
};

// ---- The record file as a whole ---------------------------------------------------------

struct T_Osc_Record_Content {
  T_Osc_Settings_Part Settings;
  std::vector<int32_t> Words;  // the whole memory (Info's memory size)
};

// The largest record file that is read: the largest memory
// (Osc_Max_Memory_Words) with every word at its longest ("-2147483648;", 12
// characters) and a key "Data_NNNNNN=" with CR LF (14 characters) per 100
// words, in UTF-16, with 1 MiB for the settings part, rounded up to whole MiB.
constexpr qint64 Osc_Record_File_Max_Bytes =
    ((2 * (qint64(Osc_Max_Memory_Words) * 12 + (Osc_Max_Memory_Words / Osc_Words_Per_Data_Key + 1) * 14) +
      (qint64(1) << 20) + (qint64(1) << 20) - 1) >>
     20)
    << 20;

// Reads and checks a whole record file (at most max_bytes; tests lower the
// cap). Progress: one step when the text is read, the maximum memory / 100
// + 4 once the header is known, one step for the settings, one per full
// Data key and a last one.
//
// The text is held once, as the file holds it, and the settings part is
// bounded (Split_Osc_Record_Text): a file in any encoding the reader takes
// is read or refused with the memory of about its own size besides the
// words it gives (4 bytes a word, of at least two characters each).
bool Read_Osc_Record_File(const QString& file, T_Osc_Record_Content& content, T_Osc_Record_Error& error,
                          const T_Osc_Progress& progress = {}, qint64 max_bytes = Osc_Record_File_Max_Bytes);
// Saves the settings part in ini (as Write_Osc_Settings_Part writes it, its
// [Record] section last) and the data part behind it as UTF-16, block by
// block as the text is formatted, replacing the file in one step; false
// (Cannot_Create, the old file untouched) when it can not be saved. One step
// per full Data key.
bool Save_Osc_Record_Document(const TIni_Document& ini, const QString& file, const int32_t* words, int64_t count,
                              T_Osc_Record_Error& error, const T_Osc_Progress& progress = {});

// What a save may write: the checks of the reader that will read it, made on
// the settings part before anything is written, so that the program writes
// nothing it would not read back. A record file's settings part (its lines
// as Save_Osc_Record_Document writes them with a memory of `count` words)
// within Osc_Max_Settings_Size characters and Osc_Max_Settings_Lines lines
// (Osc_Record_Settings_Measure), then read back (the header's rules, the
// rows) and its recorded rows taking the header's words per sample; a
// layout's "Oscilloscope" section read back as a layout load reads it. False
// with Cannot_Create and the reason.
bool Check_Osc_Record_Save(const TIni_Document& settings, int64_t count, const T_Param_Table& params,
                           T_Osc_Record_Error& error);
bool Check_Osc_Layout_Save(const TIni_Document& layout, const T_Param_Table& params, T_Osc_Record_Error& error);

// ---- CSV --------------------------------------------------------------------------------

// A value of a CSV data line.
QString Osc_CSV_Value(double value);
// The date and time as the first line shows it: the system's short date and
// long time.
QString Osc_CSV_Date_Time(const QDateTime& when);
// The four header lines; names from the name cells of the series' rows.
QStringList Osc_CSV_Header_Lines(const QString& date_time, const T_Osc_Series_Table& series,
                                 const T_Osc_Channel_List& channels);
// Points of the curves: the fewest any channel (or the time) holds; 0 without channels.
int64_t Osc_CSV_Point_Count(const T_Osc_Series_Table& series);
// The data line of point i.
QString Osc_CSV_Data_Line(const T_Osc_Series_Table& series, int64_t i);
// Appends the data lines (each with an empty line after it) to the header
// lines and saves the file; Cannot_Create when it can not be saved. One step
// per 100 points.
bool Save_Osc_CSV_File(const QString& file, const QStringList& header, const T_Osc_Series_Table& series,
                       TEncodingFlag encoding, T_Osc_Record_Error& error, const T_Osc_Progress& progress = {});

// ---- Jobs 5, 6, 7 -----------------------------------------------------------------------

struct T_Osc_Load_Job {
  QString File;
  T_Osc_Record_Content Content;
  T_Osc_Record_Error Error;
};
struct T_Osc_Save_Job {
  QString File;
  TIni_Document Document;            // the settings part, written before the job
  const T_Osc_Buffer* Buffer = nullptr;
  int64_t Memory_Words = 0;          // Info's memory size
  T_Osc_Record_Error Error;
};
struct T_Osc_Export_Job {
  QString File;
  QStringList Header;                // the four header lines
  const T_Osc_Series_Table* Series = nullptr;
  TEncodingFlag Encoding = cfUNICODE;
  T_Osc_Record_Error Error;
};

// The workers (job thread): Job_Error := the error's number.
void Run_Load_Osc_Record_Job(TComm_Progress_Thread& thread, T_Osc_Load_Job& job);
void Run_Save_Osc_Record_Job(TComm_Progress_Thread& thread, T_Osc_Save_Job& job);
void Run_Export_Osc_CSV_Job(TComm_Progress_Thread& thread, T_Osc_Export_Job& job);

// The jobs as the job runner takes them (the data must live until the job
// has ended). A job error n is reported as text (8, 90 + n) in an error box.
T_Job Osc_Load_Record_Job(T_Osc_Load_Job& job);
T_Job Osc_Save_Record_Job(T_Osc_Save_Job& job);
T_Job Osc_Export_CSV_Job(T_Osc_Export_Job& job);

// The job methods: run the job through the hooks' runner; true on success.
bool Vycteni_Zaznamu_Osciloskopu_Ze_Souboru(T_Osc_Load_Job& job);
bool Ulozeni_Zaznamu_Osciloskopu_Do_Souboru(T_Osc_Save_Job& job);
bool Export_Zaznamu_Osciloskopu_Do_CSV_Souboru(T_Osc_Export_Job& job);

// ---- The settings part in a layout file -------------------------------------------------

// The settings hooks the program uses: Osc_Settings_Hooks() (the grids'
// column widths), with the program's Y axes (Osc_Y_Axes) and recording
// control's cursor hiding where it leaves them unset.
T_Osc_Settings_Hooks Osc_Program_Settings_Hooks();

// Writes the program's lists, Y axes, column widths and the held record's
// header (an empty one when no record is held) into the layout's
// "Oscilloscope" section; false (with the reason) when a layout load would
// refuse the section (Check_Osc_Layout_Save): the layout is then saved
// without it.
bool Save_Osc_Zaznamu_Cast_1(TIni_Document& layout, T_Osc_Record_Error* error = nullptr);
// Reads them back: the section is checked first (a bad one changes nothing;
// false with the error); a held record is asked about once (the data-loss
// question; No changes nothing and gives false with no error); then the
// sample memory is reset to the header's size (a memory that can not be had
// gives false with the error, and nothing changes further) and the lists,
// Y axes and widths are replaced (a layout holds no record, so the header is
// not taken over as a record's). The caller says why a section was refused:
// it knows the file.
bool Load_Osc_Zaznamu_Cast_1(const TIni_Document& layout, T_Osc_Record_Error* error = nullptr);

// ---- Front ends -------------------------------------------------------------------------

struct T_Osc_File_Dialog {
  QString Title;
  QString Filter;  // "Name (*.ext)|*.ext"
  QString Folder;  // where it starts
};

struct T_Osc_Record_Hooks {
  // The file dialogs: the chosen file, empty when cancelled.
  std::function<QString(const T_Osc_File_Dialog&)> Open_File;
  std::function<QString(const T_Osc_File_Dialog&)> Save_File;
  // Runs a job (the progress window's modal run); unset: without a window.
  std::function<bool(const T_Job&)> Run_Job;
  // After a record file was read: the time-base controls take the header's
  // time source, periods, mode and window.
  std::function<void(const T_Osc_Record_Info&)> Show_Record_Controls;
  // After every file operation: the external oscilloscope window, when shown, takes the focus.
  std::function<void()> After_File_Operation;
  // The time of an export (tests fix it).
  std::function<QDateTime()> Now;
};
T_Osc_Record_Hooks& Osc_Record_Hooks();

// The front ends of BitBtn_Osc_Open_Osc_File (which first asks the
// data-loss question: No changes nothing), BitBtn_Osc_Save_Osc_File and BitBtn_Osc_Export_Osc_File_as_CSV: the file
// dialog, the message log, the monitoring held for the files, the job.
// A read record becomes recording control's held record (from a file), the
// time base is updated and the record redrawn. True when the operation
// completed.
bool Open_Osc_Record_File();
bool Save_Osc_Record_File();
bool Export_Osc_Record_CSV();
