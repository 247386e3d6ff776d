// Editing in the parameter grid, without widgets: which value cells can be
// edited and on which axis, what a click, a double click or a key move on a
// cell does (the grid's remembered cell), the commit and cancel of the edit
// box and of the value list, the context menu's decision and its insert,
// the information bubble's lines and the column fit.
//
// The grid's rows are those of its row map (T_Pole_Indexu_Param, entry r is
// what row r shows; the column header is not a row). Columns: 0 name, 1 value
// of the first axis, 2 value of the second axis, 3 unit, 4 description. A
// common parameter has one value across columns 1 and 2, that of its first
// axis.
//
// Writes, reads and inserts go through the port given to the controller
// (T_Param_Link, bound to the drive link's primitives); a text that does not
// parse or lies outside the limits is refused with the message of
// Check_Value_Range before anything is sent.
//
// UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "Param_ComboBox_Func.h"
#include "Param_Func.h"
#include "Param_Link.h"

class TGlobal_Parameters;

// The axis of an operation on a value column: 1 for column 2 of a parameter
// that is not common, else 0.
int Param_Edit_Axis(const T_Param_Table& table, int param, int column);

// A value cell (column 1 or 2 of a parameter row) that may be edited: the
// parameter has a value on the column's axis, is writable by definition
// (RW_Type 1) and not read-only by its limits; a common parameter from either
// column when it is so on its first axis.
bool Param_Cell_Editable(const T_Param_Table& table, int32_t map_entry, int column);

enum class TGrid_Editor { None, Edit, Combo };

// What a cell event asks of the grid's widgets.
struct T_Grid_Cell_Action {
  bool Moved = false;  // the remembered cell changed: repaint both rows, close the editors
  TGrid_Editor Open = TGrid_Editor::None;  // the editor to open over the cell
};

// The result of Enter in the edit box or of a choice in the value list.
struct T_Grid_Commit {
  enum TResult {
    Bad_Text,  // refused before sending (message shown); the editor stays open
    Refused,   // the drive or the link refused the write; the editor stays open
    No_Entry,  // a value-list position without an entry: nothing written
    Written,
  };
  TResult Result = Bad_Text;
  int Column = 1;        // the cell that takes Text: 2 for the second axis, else 1
  QString Text;          // the normalised text of the value written
  bool Keep_Open = false;  // the edit box stays open with Text selected (fast input mode)
};

// What the context menu does on a cell.
enum class TGrid_Popup { None, Menu, Bubble };

// The edit controller of one grid. It keeps the remembered cell and the
// editor that is open; the grid's widgets forward their events to it and
// show what it returns.
class T_Grid_Param_Edit {
 public:
  // map: the grid's row map, referenced (it changes with every fill).
  // link: the port of writes, reads and inserts, referenced (it may be bound
  // after the controller is made).
  // settings: Fast_Input_Mode is read at each commit.
  T_Grid_Param_Edit(T_Param_Table& table, const T_Pole_Indexu_Param& map, const T_Param_Link& link,
                    const TGlobal_Parameters& settings);

  // The remembered cell; a fill sets row 0 (the first row).
  int Row() const { return row_; }
  int Column() const { return column_; }
  void Set_Remembered(int row, int column);

  // Grid_Param_SelectCell: the selection moved to (row, column), or the
  // cell was clicked or double-clicked. A cell other than the remembered one
  // becomes the remembered one (no editor opens); the remembered cell opens
  // its editor when it is editable: the value list for a value-list
  // parameter (type 12) unless ctrl is held, else the edit box.
  T_Grid_Cell_Action Select_Cell(int row, int column, bool ctrl);

  // The open editor and what it edits.
  TGrid_Editor Editor() const { return editor_; }
  int Edit_Param() const { return param_; }
  int Edit_Axis() const { return axis_; }
  // The editor is closed (exit, Esc, a move): nothing is sent.
  void Editor_Closed() { editor_ = TGrid_Editor::None; }

  // What the value list shows for the open combo: the parameter's list with
  // the axis's current value selected.
  T_ComboBox_Fill Combo_Fill() const;

  // Enter in the edit box: parse and check the text by the parameter's type
  // and limits (a temperature in degrees Celsius through its sensor, or in
  // ohms when the sensor is unknown; 64-bit integers against their exact
  // limits), write it, store it into the table and return the cell's text.
  T_Grid_Commit Commit_Edit(const QString& text);
  // Esc in the edit box: the value is read again from the drive.
  void Cancel_Edit();
  // A choice in the value list (its position); the combo closes in every case.
  T_Grid_Commit Commit_Combo(int position);
  // Esc in the value list: read again; the combo closes.
  void Cancel_Combo();

  // Grid_Param_Popup for a click on (row, column); over_header: on the
  // column header. The clicked cell becomes the remembered one (moved tells
  // whether it changed). Value cells of parameter rows open the menu, the
  // other cells of parameter rows the information bubble.
  TGrid_Popup Popup(int row, int column, bool over_header, int row_count, bool& moved);

  // Add_Selected_Param: the parameter of the remembered row on the axis of
  // the remembered column into the target of the kind (TInsert_Kind). False
  // when no parameter row is remembered.
  bool Add_Selected_Param(int kind, const T_Insert_Param& monitor) const;

 private:
  int Param_Of_Row(int row) const;
  T_Grid_Commit Written(const QString& text) const;

  T_Param_Table& table_;
  const T_Pole_Indexu_Param& map_;
  const T_Param_Link& link_;
  const TGlobal_Parameters& settings_;
  int row_ = 0;
  int column_ = 0;
  TGrid_Editor editor_ = TGrid_Editor::None;
  int param_ = -1;
  int axis_ = 0;
};

// ---- Information bubble ----------------------------------------------------

// The lines of the information bubble of a parameter, each as its two
// cells: "Name:" and the name, "Unit:" and the unit, "Range:" and minimum
// " .. " maximum of the raw limits while online (else "-"), "Description:"
// and the description wrapped at 100 characters, its further lines with an
// empty first cell. Every second cell starts with a tab. No lines for a row
// outside the table.
std::vector<std::pair<QString, QString>> Param_Info_Lines(const T_Param_Table& table, int param, bool online);

// The text cut into lines of at most width characters, breaking at the last
// space or tab that keeps a line within the width (the blank is dropped); a
// word longer than the width stays whole on a line of its own.
QStringList Wrap_Text(const QString& text, int width);

// ---- Column fit --------------------------------------------------------------

// One text of a column to be measured, and whether it is drawn bold.
struct T_Fit_Text {
  QString Text;
  bool Bold = false;
};

// Fit_Param_Grid_Column's texts: the header (bold), then the cells of every
// parameter row of the column (bold in the value columns); caption rows are
// skipped, and for a common parameter column 1 is skipped while column 2
// measures its column-1 text. Nothing for column 4 (the description) or an
// empty grid.
std::vector<T_Fit_Text> Param_Column_Fit_Texts(const T_Param_Table& table, const T_Param_Grid_Rows& rows,
                                              const QString& header, int column);

// The fitted width for the widest text: widest + 10, or 30 when the widest is
// under 20.
int Fit_Column_Width(int widest);
