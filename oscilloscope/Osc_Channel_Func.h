// The oscilloscope's channel list: which parameters a recording samples and
// how each curve is drawn. One row per channel, each a record (T_Osc_Channel)
// and the texts of the channel grid's cells that are state of their own (axis
// number, name, unit, scale, Y-axis name). Rows are numbered as the grid shows
// them: data rows 1 .. Count() (row 0 is the grid's caption row).
//
// The recorder has 16 sample words; a recorded parameter of a two-register
// type (7 to 11 and 13) takes two of them, any other one. Every way of
// recording a row (adding it, toggling it, a record or layout file) refuses a
// row whose words would pass 16, so the channel set-up never reaches past the
// sample-word registers.
//
// The grid's widgets, painters and editors are the channel grid's; the list
// reaches the rest of the oscilloscope (the data-loss question, the time-base
// update, the grid's editors) through its hooks. UI thread only.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Osc_Row_List.h"

class T_Param_Table;

// One channel row.
struct T_Osc_Channel {
  int32_t Par_Array_Index = 0;   // parameter row in the parameter table
  int32_t Par_Array_Axis = 0;    // axis 0 or 1 whose address is recorded (0 for a common parameter)
  int32_t Series_Index = 0;      // entry of the chart's series table; 0 = none
  bool Enable = false;           // recorded
  bool Visible = true;           // curve shown
  int32_t Line_Color = 0x0000FF; // GUI colour 0x00BBGGRR
  double Gain = 1.0;             // factor of every decoded sample (the "Scale" cell)
  bool Line_Visible = true;
  int32_t Line_Style = 0;
  int32_t Line_Width = 1;
  bool Point_Visible = false;
  uint8_t Point_Symbol = 2;
  int32_t Point_Color = 0xFF0000;
  int32_t Point_Size = 11;
  int32_t Point_Border_Color = 0x0000FF;
  int32_t Point_Border_Width = 1;
};

// Columns of the channel grid.
namespace Osc_Channel_Col {
constexpr int Enable = 0;
constexpr int Axis = 1;
constexpr int Name = 2;
constexpr int Unit = 3;
constexpr int Scale = 4;
constexpr int Visible = 5;
constexpr int Color = 6;
constexpr int Y_Axis = 7;
constexpr int Line_Style = 8;
constexpr int Count = 9;
}  // namespace Osc_Channel_Col

// A grid column: caption text (group, item) and width.
struct T_Osc_Column {
  int Text_Group;
  int Text_Item;
  int Width;
};
extern const std::array<T_Osc_Column, Osc_Channel_Col::Count> Osc_Channel_Columns;

constexpr int Osc_Max_Channels = 32;
constexpr int Osc_Max_Sample_Words = 16;

// The channel palette, handed out in this order; 255 when all are in use.
constexpr std::array<int32_t, 8> Osc_Palette = {0x0000FF, 0x008000, 0xFF0000, 0xFF00FF,
                                                 0x000080, 0x00C0FF, 0xF08070, 0x30C830};
constexpr int32_t Osc_Palette_Exhausted = 255;

// Sample words a parameter of the value type takes: 2 for the two-register
// types, else 1.
int Osc_Type_Words(int unit_type);

// The Y-axis names (7,50) .. (7,53) from the text table, axis 1 .. 4.
std::array<QString, 4> Osc_Axis_Name_Texts();

// A parameter row and axis a list row may name: the row exists, the axis is
// 0 or 1, and it is no second row of a two-register value.
bool Osc_Row_Param_Valid(const T_Param_Table& t, int param_index, int axis);
// The name cell of a list row: the parameter's basic group name, ": " and
// its name.
QString Osc_Row_Param_Name(const T_Param_Table& t, int param_index);

// One channel row: the record and the texts of its cells.
struct T_Osc_Channel_Row {
  T_Osc_Channel Channel;
  std::array<QString, Osc_Channel_Col::Count> Cells;
};

class T_Osc_Channel_List : public T_Osc_Row_List<T_Osc_Channel_Row> {
 public:
  explicit T_Osc_Channel_List(T_Param_Table& params);

  T_Param_Table& Params() const { return *params_; }
  void Set_Param_Table(T_Param_Table& params) { params_ = &params; }

  // Init_Osc_Channel_Grid: no row, no selection, the axis names loaded.
  void Init();

  // Row r (1 .. Count()).
  T_Osc_Channel& Channel(int row) { return Row_At(row).Channel; }
  const T_Osc_Channel& Channel(int row) const { return Row_At(row).Channel; }
  void Set_Cell(int row, int column, const QString& text) { Row_At(row).Cells.at(column) = text; }

  // Add_Osc_Channel: inserts below the selection; 0 when inserted, 1 when
  // refused (the data-loss question answered No, the list full: message
  // (7,40); a parameter row or axis that does not exist). The row is recorded
  // when the parameter has a value on the axis and its words fit beside the
  // recorded rows, visible when it has a value; it starts from the initial
  // line and point settings with the first free palette colour.
  int Add(int param_index, int axis, bool update_time_base);
  // Delete_Osc_Channels (Delete_Selected, with the question and the time-base
  // update), Delete_All_Osc_Channels (Delete_All), Move_Up_Osc_Channel,
  // Move_Down_Osc_Channel (with the question) and Select_All_Osc_Channels
  // are the row list's.

  // Count_Recorded_Osc_Channels: rows with Enable set.
  int Count_Recorded() const;
  // Sample words the row takes / all recorded rows take.
  int Row_Words(int row) const;
  int Recorded_Words() const;
  // Can_Record_More_Osc_Channels: fewer than 16 words recorded.
  bool Can_Record_More() const { return Recorded_Words() < Osc_Max_Sample_Words; }
  // The row may be recorded: its parameter has a value on its axis and its
  // words fit beside the other recorded rows.
  bool Can_Enable(int row) const;
  // Records the row or not; false (nothing changed) when recording it is
  // refused by Can_Enable.
  bool Set_Enable(int row, bool enable);
  // The grid's toggle of the Enable cell: after the data-loss question, a
  // recorded row stops being recorded, another becomes recorded unless
  // refused (message (7,41)); then the time base and the channel settings are
  // updated. False when nothing changed.
  bool Toggle_Enable(int row);
  // Osc_Channel_Param_Missing: a recorded row's parameter has no value on its axis.
  bool Param_Missing() const;
  // Free_Osc_Palette_Color.
  int32_t Free_Palette_Color() const;

  // Osc_Axis_Names [1..4] (index 0 .. 3 here) and Osc_Axis_Name_Index: 1..4,
  // 5 when the text is none of them.
  const std::array<QString, 4>& Axis_Names() const { return axis_names_; }
  int Axis_Name_Index(const QString& text) const;
  // The Y axis (1..4) of a row; an unknown name counts as axis 1.
  int Row_Y_Axis(int row) const;

 private:
  T_Param_Table* params_;
  std::array<QString, 4> axis_names_;
};

// The program's channel list (on the program's parameter table).
T_Osc_Channel_List& Osc_Channels();

// The insert callback of the register picker and the grids' menus, on the
// program's list: 0 when inserted, 1 when refused (which ends the caller's loop).
int Add_Osc_Channel(int param_index, int axis, bool update_time_base);
int Count_Recorded_Osc_Channels();
bool Can_Record_More_Osc_Channels();
bool Osc_Channel_Param_Missing();
int32_t Free_Osc_Palette_Color();
int Osc_Axis_Name_Index(const QString& text);
