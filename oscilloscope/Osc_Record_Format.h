// The oscilloscope record file (".Osc_KRV") and the oscilloscope section of a
// layout file: the record header, the settings part (channel, trigger and
// Y-axis rows with the grids' column widths, and the header) and the data
// part (the whole sample memory).
//
// A record file is INI text, UTF-16 with a byte-order mark, one empty line
// after each section:
//   [Channels]  Col_Width, Row_001 .. Row_n, Row_<n+1> empty (closes the list)
//   [Triggers]  Col_Width, Row_001 .. Row_m, Row_<m+1> empty
//   [Y_Axis]    Col_Width, Row_001 .. Row_004
//   [Record]    Info (the ten header numbers), Data_000, Data_001, ...: 100
//               memory words each, every word as decimal text and ";", the
//               last key the rest
// A layout keeps the same keys and values in its section "Oscilloscope" as
// Channels_Col_Width, Channels_Row_NNN, Triggers_Col_Width, Triggers_Row_NNN,
// Y_Axis_Col_Width, Y_Axis_Row_NNN and Record_Info, without sample data.
// Key numbers have at least three digits. Row fields are joined by "\=";
// the free texts (names, units, scale, level, pre-trigger, caption, range
// texts) are escaped each on its own, so a "\=" typed into one of them stays
// inside its field. Booleans are -1 and 0.
//
// Reading is in two steps, so that a bad file changes nothing: the text is
// read and checked into plain values (Read_*, display-free, no program
// state), then the values are put into the lists and the chart
// (Apply_Osc_Settings_Part) once everything has passed. What is checked:
// - Info: ten decimal integers; the memory size at most 2^24 words and, for
//   a record file, positive; wherever a memory is given, periods of at least
//   1 and, on the internal timer (time source 0), a base period of at least
//   1 whose product with them (the sample period in µs) is a 32-bit number,
//   and a ring state (1 <= W <= 16, L >= 1, L x W within the memory,
//   0 <= S < L, mode 0 or 1, time source 0 or 1);
// - rows: numbers that are decimal integers, Booleans, a scale that is a
//   number, range texts that are numbers;
// - data: exactly the Data keys of the memory size, each with its number of
//   decimal 32-bit values, every one ended by its ";" (a key whose last
//   word has none was cut and does not hold the whole memory);
// - against the parameter table: a row whose address is not found and whose
//   stored row or axis does not exist is dropped; the recorded rows that
//   remain must take the header's words per sample (a record file), else the
//   samples would be decoded shifted.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QLatin1String>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Ini_Document.h"
#include "MemTextFile.h"
#include "Osc_Record_Keys.h"
#include "Osc_Record_Split.h"

class TText_File_Writer;
class T_Param_Table;
class T_Osc_Channel_List;
class T_Osc_Trigger_List;

// ---- The record header --------------------------------------------------------------

// T_Osc_Record_Info: the header of the held record, ten numbers in this
// order (the order of a file's Info key), filled when a recording ends and
// restored from files.
struct T_Osc_Record_Info {
  enum Field : int {
    Memory_Size = 0,       // oscilloscope memory in 32-bit words (fixed register 0)
    Base_Period = 1,       // base sample period in µs (fixed register 24)
    Periods = 2,           // periods per sample (fixed register 2)
    Ring_Length = 3,       // L: ring length in samples (fixed register 23)
    Words_Per_Sample = 4,  // W (fixed register 3)
    Write_Counter = 5,     // samples written (fixed register 28)
    Ring_Start = 6,        // S: ring index where the record starts (fixed register 25)
    Time_Source = 7,       // 0 internal timer, 1 the second source
    Mode = 8,              // 0 single, 1 continual
    Window_Percent = 9,    // continual window in percent
    Count = 10
  };
  std::array<int32_t, Count> Value{};
  int32_t operator[](int i) const { return Value.at(size_t(i)); }
  int32_t& operator[](int i) { return Value.at(size_t(i)); }
  bool operator==(const T_Osc_Record_Info&) const = default;
};

// ---- Errors -------------------------------------------------------------------------

// What a save or a read found; the number n is shown as text (8, 90 + n).
enum class T_Osc_File_Error : int {
  None = 0,
  Cannot_Create = 1,    // (8,91) the file can not be created (its folder does not exist)
  Cannot_Read = 2,      // (8,92) the file can not be opened or read
  Bad_Info = 3,         // (8,93) the header is missing or not ten whole numbers
  Bad_Memory_Size = 4,  // (8,94) the memory size is not valid
  Bad_Ring = 5,         // (8,95) the ring state does not fit the memory
  Bad_Row = 6,          // (8,96) a row holds a field that is not valid
  Bad_Data = 7,         // (8,97) a memory word is not a decimal 32-bit integer
  Data_Count = 8,       // (8,98) the Data keys do not hold the whole memory
  Words_Mismatch = 9,   // (8,99) the recorded rows do not take the words per sample
};

struct T_Osc_Record_Error {
  T_Osc_File_Error Code = T_Osc_File_Error::None;
  QString Key;  // the key where it was found (or the file's name, or why a save failed)
  explicit operator bool() const { return Code != T_Osc_File_Error::None; }
};

// The message of an error: text (8, 90 + n) and, on a line of its own, the key.
QString Osc_Record_Error_Text(const T_Osc_Record_Error& error);
// The same on one line, as a reason: text (8, 90 + n) and " (key)".
QString Osc_Record_Error_Reason(const T_Osc_Record_Error& error);

// Whether a layout holds the settings part in its "Oscilloscope" section (a
// key of the channel, trigger or Y-axis grids, or the record header): a
// layout saved without it holds the window's keys there at most.
bool Osc_Layout_Has_Settings_Part(const TIni_Document& layout);

// ---- The settings part ----------------------------------------------------------------

// A column width read back; -1: the column keeps its width (no number, or not 0..10000).
constexpr int Osc_Width_Keep = -1;
constexpr int Osc_Max_Column_Width = 10000;
// The columns of a grid: a file's Col_Width gives at most that many widths
// (further pieces are not read).
int Osc_Grid_Columns(T_Osc_Grid grid);

// A Y-axis caption as record and layout files give it back: without the
// blanks it starts with (it leads its row, whose value is read without
// them), and with every line break as LF (CR LF and a lone CR are one line
// break each; a file holds a line break as "\~"). The reader gives every
// caption in this form, and the axis grid keeps a typed caption in it, so
// that what the axis holds is what a save brings back.
QString Osc_Y_Axis_Caption(const QString& text);

// One Y axis as its grid row holds it.
struct T_Osc_Y_Axis_Setting {
  QString Caption = QStringLiteral("-");   // caption cell (column 1), the axis's caption
  bool Auto_Range = true;                   // start and stop automatic
  QString Minimum = QStringLiteral("0.0");  // minimum cell (column 3)
  QString Maximum = QStringLiteral("1.0");  // maximum cell (column 4)
  double Minimum_Value = 0.0;               // the cells as numbers (set by reading)
  double Maximum_Value = 1.0;
  int32_t Scaling = 1;                      // 1 "Linear", 2 "Log", 3 "10EE"
  bool Reversed = false;
  bool Autohide = true;
  bool operator==(const T_Osc_Y_Axis_Setting&) const = default;
};

// A channel row as the file holds it (21 fields).
struct T_Osc_Channel_Record {
  int32_t Par_Array_Index = 0;
  int32_t Par_Array_Axis = 0;
  bool Enable = false;
  QString Name, Unit;              // cells as saved (a load takes them from the parameter table)
  QString Scale = QStringLiteral("1.0");
  double Gain = 1.0;               // the scale as a number (set by reading)
  bool Visible = true;
  int32_t Line_Color = 0x0000FF;
  int32_t Y_Axis = 1;              // 1..4; another number counts as 1
  bool Line_Visible = true;
  int32_t Line_Style = 0;
  int32_t Line_Width = 1;
  bool Point_Visible = false;
  int32_t Point_Symbol = 2;        // 0..255
  int32_t Point_Color = 0xFF0000;
  int32_t Point_Size = 11;
  int32_t Point_Border_Color = 0x0000FF;
  int32_t Point_Border_Width = 1;
  int32_t Adr_Group = -1;          // the parameter's address on the row's axis; -1 unknown
  int32_t Adr_Item = -1;
  int32_t Unit_Type = -9;          // -9: any type
  bool operator==(const T_Osc_Channel_Record&) const = default;
};

// A trigger row as the file holds it (11 fields).
struct T_Osc_Trigger_Record {
  int32_t Par_Array_Index = 0;
  int32_t Par_Array_Axis = 0;
  bool Enable = false;
  QString Name, Unit;
  int32_t Edge = 1;                         // 1 rising, 2 falling; another number counts as 1
  QString Level = QStringLiteral("0");      // level cell text
  QString Pretrigger = QStringLiteral("0"); // pre-trigger cell text
  int32_t Adr_Group = -1;
  int32_t Adr_Item = -1;
  int32_t Unit_Type = -9;
  bool operator==(const T_Osc_Trigger_Record&) const = default;
};

struct T_Osc_Settings_Part {
  std::array<std::vector<int>, Osc_Grid_Count> Widths;  // per grid, column by column
  std::vector<T_Osc_Channel_Record> Channels;             // at most 32
  std::vector<T_Osc_Trigger_Record> Triggers;             // at most 8
  std::vector<T_Osc_Y_Axis_Setting> Y_Axes;               // axes 1.. (at most 4)
  T_Osc_Record_Info Info;
  bool operator==(const T_Osc_Settings_Part&) const = default;
};

// What the settings part takes from, and gives to, the grids and the chart.
// Unset: the initial widths of the channel and trigger grids and none for
// the axis grid, the initial Y axes; nothing is applied.
struct T_Osc_Settings_Hooks {
  std::function<std::vector<int>(T_Osc_Grid)> Column_Widths;
  // Osc_Width_Keep entries leave their column as it is.
  std::function<void(T_Osc_Grid, const std::vector<int>&)> Set_Column_Widths;
  // Axis k = 1..4 as its grid row and the chart hold it.
  std::function<T_Osc_Y_Axis_Setting(int k)> Y_Axis;
  // Puts a read axis into its grid row and the chart: caption, range texts,
  // scaling, reversal, autohide, and the range mode (automatic, or fixed
  // with Minimum_Value .. Maximum_Value).
  std::function<void(int k, const T_Osc_Y_Axis_Setting&)> Set_Y_Axis;
  // Hides both measuring cursors and repaints their grid.
  std::function<void()> Hide_Cursors;
};

// The program's hooks, filled by the grids (Osc_Program_Settings_Hooks adds
// the program's Y axes and cursors).
T_Osc_Settings_Hooks& Osc_Settings_Hooks();

// The settings part of the lists as they stand, with the header.
T_Osc_Settings_Part Osc_Settings_Part_Of(const T_Osc_Channel_List& channels, const T_Osc_Trigger_List& triggers,
                                         const T_Osc_Settings_Hooks& hooks, const T_Osc_Record_Info& info);

// Writes the settings part: in a record file its four sections (the data
// keys come after the Info key), in a layout its keys in "Oscilloscope".
void Write_Osc_Settings_Part(TIni_Document& ini, T_Osc_Settings_Place place, const T_Osc_Settings_Part& part);

// Reads the settings part and checks the header (memory size and ring
// state, above). False with the error; part is then partly filled.
bool Read_Osc_Settings_Part(const TIni_Document& ini, T_Osc_Settings_Place place, T_Osc_Settings_Part& part,
                            T_Osc_Record_Error& error);
// The header check alone: for a record file the memory must be given. The
// rules of the header are these, for every reader and every save.
bool Check_Osc_Record_Header(const T_Osc_Record_Info& info, bool memory_required, T_Osc_Record_Error& error);
// The time base of a header: at least one period per sample and, on the
// internal timer (time source 0), a base period of at least 1 µs whose
// product with the periods (the sample period in µs) is a 32-bit number. On
// the second source the samples are counted (dt = 1): its base period is not
// used. False with the reason in *why ("a base period of 0 µs (...)").
// Recording control refuses a start with it before anything is written.
bool Check_Osc_Time_Base(int64_t time_source, int64_t base_period, int64_t periods, QString* why = nullptr);

// The rows a load puts into the lists: a row's parameter by its stored
// address (and value type) when the parameter table has one there (its
// stored row and axis when they have that address, as both axes of a
// parameter common to them do), else by its stored row and axis; rows
// without a parameter dropped. A channel row is
// recorded when the file says so and its words fit beside the recorded rows
// above it (16 words).
struct T_Osc_Load_Row {
  int Record = 0;  // index into the part's rows
  int Index = 0;   // parameter row
  int Axis = 0;
  bool Enable = false;
};
struct T_Osc_Load_Plan {
  std::vector<T_Osc_Load_Row> Channels;
  std::vector<T_Osc_Load_Row> Triggers;  // at most one enabled: the first the file enables
  int Recorded_Words = 0;
  int Dropped = 0;  // rows without a parameter
};
T_Osc_Load_Plan Plan_Osc_Settings_Load(const T_Osc_Settings_Part& part, const T_Param_Table& params);
// A record's rows must take its words per sample: false with Words_Mismatch.
bool Check_Osc_Record_Words(const T_Osc_Settings_Part& part, const T_Osc_Load_Plan& plan, T_Osc_Record_Error& error);

// Replaces the lists by the planned rows (names and units from the parameter
// table, the rest from the file), sets the column widths and the Y axes and
// hides the cursors. The header is not applied here. The lists' data-loss
// question has to have been asked before (a held record is gone by then).
void Apply_Osc_Settings_Part(const T_Osc_Settings_Part& part, const T_Osc_Load_Plan& plan,
                             T_Osc_Channel_List& channels, T_Osc_Trigger_List& triggers,
                             const T_Osc_Settings_Hooks& hooks);

// ---- The data part --------------------------------------------------------------------

// Progress of the data part: one step per full Data key.
using T_Osc_Step = std::function<void()>;

// Writes the words as Data keys of [Record].
void Write_Osc_Record_Data(TIni_Document& ini, const int32_t* words, int64_t count, const T_Osc_Step& step = {});
// Writes the words as the lines of those Data keys ("Data_000=...", each
// with CR LF), as they are formatted.
void Write_Osc_Record_Data_Lines(TText_File_Writer& out, const int32_t* words, int64_t count,
                                 const T_Osc_Step& step = {});
// Reads exactly memory_words words from the Data keys of [Record]: the keys
// Data_000 .. of the memory and no further key, each with its number of
// values. False with the error (words then empty).
bool Read_Osc_Record_Data(const TIni_Document& ini, int64_t memory_words, std::vector<int32_t>& words,
                          T_Osc_Record_Error& error, const T_Osc_Step& step = {});

// Read_Osc_Record_Data on the Data keys of a split text (Osc_Record_Split.h).
bool Read_Osc_Record_Data(const T_Osc_Record_Text& text, int64_t memory_words, std::vector<int32_t>& words,
                          T_Osc_Record_Error& error, const T_Osc_Step& step = {});

// ---- Whole record texts ----------------------------------------------------------------

// A record file ends with an empty line: one follows the text's last line
// (the Data lines of data_words words behind these lines, else the last of
// them) unless that is empty already; a text of no lines stays empty.
bool Osc_Record_End_Line(const QStringList& lines, int64_t data_words);
// The settings part of a record file as a save writes it, measured as the
// reader measures it: the lines of the settings and the empty line that
// ends the file.
T_Osc_Settings_Measure Osc_Record_Settings_Measure(const TIni_Document& settings, int64_t data_words);
// The lines of a record file whose Data keys are in the document: its lines
// and the empty line that ends it.
QStringList Osc_Record_File_Lines(const TIni_Document& ini);
