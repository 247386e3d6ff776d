// The monitor lists and the status displays, without widgets.
//
// Monitor lists: two lists, one per axis, of at most 30 parameters chosen
// by the user, each row with its three cell texts (basic group and name,
// value, unit); the selection block and the remembered cell of the grid that
// shows the list; insert below the selection, delete, select all, moves of
// the selected block. Rows count from 1 as in the grid (row 0 is the
// grid's header). The monitoring thread polls the listed parameters in the
// user part of its request array, which the drive link builds from these
// lists (Build_Monitor_Read_List) whenever a list changes and after every
// connect.
//
// Status displays: what the error panel, the operating-mode label, the
// enable and fault panels, the digital inputs and outputs, the analogue
// input and the current, speed and position labels of each axis show,
// read from the fixed register table.
//
// UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Param_Link.h"

class T_Param_Table;
class T_Pole_Fix_Param;

constexpr int Monitor_Max_Rows = 30;
constexpr int Monitor_Columns = 3;  // name, value, unit

class T_Monitor_List {
 public:
  struct Row {
    int Param = -1;
    std::array<QString, Monitor_Columns> Cells;
  };

  // axis: 0 for StringGrid_Monitor_A1, 1 for StringGrid_Monitor_A2.
  T_Monitor_List(T_Param_Table& table, int axis);

  int Axis() const { return axis_; }
  T_Param_Table& Table() const { return table_; }
  int Count() const { return static_cast<int>(rows_.size()); }
  bool Full() const { return Count() >= Monitor_Max_Rows; }
  // Row r (1 .. Count): its parameter (-1 outside) and cells.
  int Param(int row) const;
  QString Cell(int row, int column) const;
  // The parameters in row order.
  std::vector<int> Params() const;

  // The selected block of rows (0, 0 while the list is empty) and the
  // remembered cell (row 0 while the list is empty).
  int Selection_Top() const { return sel_top_; }
  int Selection_Bottom() const { return sel_bottom_; }
  void Select(int top, int bottom);  // clamped into the rows
  int Remembered_Row() const { return row_; }
  int Remembered_Column() const { return column_; }
  void Remember(int row, int column);

  // Inserts the parameter below the selection's bottom row (at row 1 when
  // empty); it becomes the selected and remembered row. False (nothing
  // changes) when the list is full or the parameter is no row of the table.
  bool Insert(int param);
  // Delete_Monitor_Params: the selected block; the rows below move up.
  void Delete_Selected();
  // Select_All_Monitor_Params: rows 1 to last, the last one remembered.
  void Select_All();
  // Move_Up_Monitor_Param / Move_Down_Monitor_Param: the selected block by
  // one row, with the selection and the remembered row; nothing at the ends.
  void Move_Up();
  void Move_Down();
  // Every row gone.
  void Clear();
  // The rows of a layout: the parameters in order, at most 30 (the rest are
  // left out), cells filled, the first row selected.
  void Set_Params(const std::vector<int>& params);

  // Refresh_Monitor_Grid_Values: column 1 of every row anew; the rows whose
  // text changed.
  std::vector<int> Refresh_Values();

  // Called after every change of the rows (not after a refresh).
  std::function<void()> On_Changed;

 private:
  Row Make_Row(int param) const;
  void Changed();

  T_Param_Table& table_;
  int axis_;
  std::vector<Row> rows_;
  int sel_top_ = 0;
  int sel_bottom_ = 0;
  int row_ = 0;
  int column_ = 0;
};

// The two lists of the program's monitor panel.
struct T_Monitor_Lists {
  explicit T_Monitor_Lists(T_Param_Table& table) : A1(table, 0), A2(table, 1) {}
  T_Monitor_List A1;
  T_Monitor_List A2;
  T_Monitor_List& List(int axis) { return axis == 1 ? A2 : A1; }
  const T_Monitor_List& List(int axis) const { return axis == 1 ? A2 : A1; }
};

// The program's lists (on the program's parameter table).
T_Monitor_Lists& Monitor_Lists();

// Add_Monitor_Param, the insert callback: the parameter into the list of
// the axis. A full list refuses it with the error box (3, 40) and returns
// true (the caller stops); otherwise the row is inserted, the monitor read
// list rebuilt (Link_Monitor_Lists_Changed) and false returned.
bool Add_Monitor_Param(T_Monitor_Lists& lists, int param, int axis);
bool Add_Monitor_Param(int param, int axis);

// Delete, move and clear as the tool buttons do them: the list changes and
// the read list is rebuilt where the rows it polls changed (a move changes
// none). Clear_Monitor_Grids: both lists emptied when either has rows.
void Delete_Monitor_Params(T_Monitor_List& list);
void Clear_Monitor_Grids(T_Monitor_Lists& lists);

// Monitor_Grid_Popup for a click on (row, column) of the grid of the list;
// over_header: on the column header. The clicked cell becomes the
// remembered one. Column 1 of a row opens the menu (true); other columns
// ask for the information bubble (bubble := true).
bool Monitor_Grid_Popup(T_Monitor_List& list, int row, int column, bool over_header, bool& bubble);

// Add_Monitor_Param_To_Osc: the parameter of the remembered row on the
// list's axis into the oscilloscope's channel (kind 1) or trigger (kind 2)
// list. False when no row is remembered.
bool Add_Monitor_Param_To_Osc(const T_Monitor_List& list, int kind);

// ---- Status displays ----------------------------------------------------------

// Colours of the status displays (red in the low byte).
namespace Status_Colour {
constexpr uint32_t Green = 65280;
constexpr uint32_t Grey = 12632256;
constexpr uint32_t Fault_Red = 8421631;
constexpr uint32_t No_HW_Enable = 15780518;
constexpr uint32_t No_SW_Enable = 12639424;
constexpr uint32_t Black = 0;
constexpr uint32_t White = 16777215;
constexpr uint32_t Led_Off = 8421504;
}  // namespace Status_Colour

// How a panel looks: colour, font colour, text, and the tag that tells the
// look apart (Set_Panel_Text_Color changes the panel only when the tag
// differs).
struct T_Panel_Look {
  uint32_t Colour = Status_Colour::Grey;
  uint32_t Font_Colour = Status_Colour::Black;
  QString Text;
  int Tag = 0;
  bool operator==(const T_Panel_Look&) const = default;
};

// The error panel of one axis (Show_Axis_Error_Panel) as a state: fed with
// the state and error words on every tick.
//  - error word 0: by the state word, "Ready - No HW Enable" (bit 1 clear,
//    tag -1), "Ready - No SW Enable" (bit 1 set, bit 2 clear, tag -2) or
//    "Ready - Enabled" (both set, tag -3); the error picture is hidden when
//    the look changed;
//  - an error word other than 0 and other than the last one seen: the text
//    of its lowest set bit i on fault red (tag i + 10); the picture shown;
//  - the error word is remembered (a repeated word changes nothing).
class T_Axis_Error_Panel {
 public:
  // True when the look or the picture changed.
  bool Update(int32_t state_word, int32_t error_word);
  const T_Panel_Look& Look() const { return look_; }
  bool Picture_Shown() const { return picture_; }
  int32_t Last_Error() const { return last_error_; }

 private:
  T_Panel_Look look_;
  bool picture_ = false;
  int32_t last_error_ = 0;
};

// Show_Mode_Label's text: codes 1, 2, 3, 6, 7, 9 and 10 as code + ": " +
// the mode's name, any other code + ": ---".
QString Monitor_Mode_Text(int32_t code);

// The tick's values of the status displays.
struct T_Fix_Monitor_Status {
  bool HW_Enable = false;                 // state word of axis 1, bit 1
  std::array<bool, 2> SW_Enable{};        // state word bit 2
  std::array<bool, 2> No_Fault{};         // state word bit 4
  std::array<int32_t, 2> State_Word{};
  std::array<int32_t, 2> Error_Word{};
  std::array<int32_t, 2> Mode{};
  std::array<QString, 2> Current, Speed, Revolutions, Angle;
  std::array<QString, 2> Position;        // 64-bit: angle low, revolutions high, grouped
  std::array<QString, 2> Analog_Input;    // hundredths as a number with 2 decimals
  std::array<std::array<bool, 4>, 2> Digital_Inputs{};
  std::array<std::array<bool, 3>, 2> Digital_Outputs{};
};
T_Fix_Monitor_Status Read_Fix_Monitor_Status(const T_Pole_Fix_Param& fix);

// The texts a status display can be widest with, for giving it room: the
// texts of the extreme values of its register type (current, speed,
// revolutions, angle), of the 64-bit position and of the analogue input, and
// every operating mode's text.
struct T_Fix_Monitor_Widest {
  QStringList Current, Speed, Revolutions, Angle, Position, Analog_Input, Mode;
};
T_Fix_Monitor_Widest Fix_Monitor_Widest_Texts();

// The fault panel of the status bar: "Fault" on fault red while the
// state word's bit 4 is clear, "No fault" on green while it is set.
T_Panel_Look Fault_Panel_Look(bool no_fault);

// The error bubble of an axis (Show_Error_Bubble): its text (one line per set
// error bit with the lines of its detail bits, or "No Error") and colours.
struct T_Error_Bubble {
  QString Text;
  uint32_t Top_Colour = 0;
  uint32_t Bottom_Colour = 0;
  uint32_t Border_Colour = 0;
};
T_Error_Bubble Axis_Error_Bubble(const T_Pole_Fix_Param& fix, int axis);
