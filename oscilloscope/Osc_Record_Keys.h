// The names a record file and a layout's oscilloscope section keep their
// settings and samples under, and the sizes those names depend on. Both the
// record file's line splitter and its reader and writer take them from here.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The largest memory a file may give: 2^24 words.
constexpr int32_t Osc_Max_Memory_Words = 1 << 24;
// Memory words per Data key.
constexpr int Osc_Words_Per_Data_Key = 100;
// Rows read at most.
constexpr int Osc_Max_Y_Axes = 4;

enum class T_Osc_Settings_Place { Record_File, Layout };

// The grids whose column widths are kept.
enum class T_Osc_Grid : int { Channels = 0, Triggers = 1, Y_Axis = 2 };
constexpr int Osc_Grid_Count = 3;

// Where the keys of a place live.
struct T_Osc_Place_Keys {
  QString section[Osc_Grid_Count];  // channels, triggers, Y axes
  QString prefix[Osc_Grid_Count];
  QString info_section;
  QString info_key;
};
T_Osc_Place_Keys Osc_Place_Keys(T_Osc_Settings_Place place);

// "Row_001" with the place's prefix; "Col_Width" with it.
QString Osc_Row_Key(const QString& prefix, int r);
QString Osc_Width_Key(const QString& prefix);

// The section of a record file that holds the header and the samples.
extern const QString Osc_Record_Section;

// The sections a record file's settings part is read from, in the order of
// the file ([Record] last), and every key the settings reader reads there.
std::array<QString, 4> Osc_Record_Settings_Sections();
QStringList Osc_Record_Settings_Keys();

// Data keys of a memory: full keys of 100 words, plus one for the rest.
int64_t Osc_Data_Key_Count(int64_t memory_words);
// "Data_000", "Data_001", ..., "Data_1000".
QString Osc_Data_Key(int64_t block);
