// Editing in the oscilloscope's channel grid, without widgets: the grid's
// remembered cell and what a click on a cell does, the commit of the edit
// box and of the Y-axis list, the colour dialog's result, the context
// menu's decision and its insert.
//
// Every oscilloscope grid works the same way: the first click on a cell (or
// a move with the keyboard) only selects it and closes an open editor; a
// further click on the remembered cell, or a double click, runs the cell's
// action. Rows of parameters the drive lacks are drawn grey and ignore the
// actions, but can still be selected, deleted and moved.
//
// Rows are the channel list's: data rows 1 .. Count() (the grid's caption
// row is row 0). UI thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class T_Osc_Channel_List;
class T_Osc_Trigger_List;

// What a cell event asks of a grid's widgets.
enum class TOsc_Grid_Action {
  None,           // nothing to show
  Moved,          // the remembered cell changed: editors hidden, the grid focused and repainted
  Repaint,        // a flag of the row changed: the grid is repainted
  Open_Edit,      // the edit box over the cell, holding the cell's text
  Open_Combo,     // the drop-down list over the cell, its item the cell's text
  Colour_Dialog,  // the colour dialog for the row's line colour (Colour_Chosen follows)
  Line_Point,     // the line and point dialog for the row
};

// The editor a grid has open.
enum class TOsc_Editor { None, Edit, Combo };

// The cell a grid remembers: both 0 at start.
struct T_Osc_Grid_Cell {
  int Row = 0;
  int Column = 0;
  // A click on (row, column): true when it is the remembered cell (a second
  // click); otherwise it becomes the remembered cell and false.
  bool Second_Click(int row, int column);
};

// What every oscilloscope grid keeps: the remembered cell and which editor
// is open over it.
class T_Osc_Grid_State {
 public:
  int Row() const { return cell_.Row; }
  int Column() const { return cell_.Column; }
  void Set_Remembered(int row, int column) { cell_ = {row, column}; }
  TOsc_Editor Editor() const { return editor_; }
  // The open editor closed without storing (Esc, focus lost, a move).
  void Editor_Closed() { editor_ = TOsc_Editor::None; }

 protected:
  T_Osc_Grid_Cell cell_;
  TOsc_Editor editor_ = TOsc_Editor::None;
};

class T_Osc_Channel_Grid : public T_Osc_Grid_State {
 public:
  explicit T_Osc_Channel_Grid(T_Osc_Channel_List& channels, T_Osc_Trigger_List* triggers = nullptr);

  // Osc_Redraw_Record after a new scale; the chart's zoom reset after a new
  // Y axis. Unset: nothing.
  std::function<void()> Redraw_Record;
  std::function<void()> Reset_Zoom;

  T_Osc_Channel_List& List() const { return channels_; }

  // A row whose parameter has a value on its axis on the connected drive.
  bool Row_Present(int row) const;

  // Osc_Channel_Grid_SelectCell for (row, column), from a move, a click or a
  // double click:
  //  - no data row: nothing;
  //  - a cell other than the remembered one: it is remembered (Moved);
  //  - the remembered cell: column 1 and rows of absent parameters nothing;
  //    column 0 toggles recording (data-loss question, (7,41) when the
  //    sample words would pass 16); column 5 toggles Visible; 2, 3 and 4
  //    open the edit box, 6 the colour dialog, 7 the Y-axis list, 8 the line
  //    and point dialog.
  TOsc_Grid_Action Select_Cell(int row, int column);

  // Enter in the edit box. The scale column checks the text as a double
  // within the 32-bit range: a bad text is refused with the check's message
  // (false; the editor stays open); a good one sets the row's gain and
  // redraws the record. The cell then takes the text exactly as typed and
  // the editor closes (true).
  bool Commit_Edit(const QString& text);
  // The Y-axis list closed on an item: the cell takes its text, the zoom is
  // reset and the channel settings applied.
  void Commit_Combo(const QString& item);
  // The colour dialog's answer for the remembered row: a chosen colour
  // becomes the line, point and point-border colour; the channel settings
  // are applied in both cases.
  void Colour_Chosen(std::optional<int32_t> colour);

  // Osc_Channel_Grid_Popup for a right click on (row, column): false on the
  // caption row or an empty grid; otherwise the cell becomes the remembered
  // one (moved tells whether it changed) and the menu shows.
  bool Popup(int row, int column, bool& moved);
  // Add_Osc_Channel_As_Trigger: the remembered row's parameter into the
  // trigger list; 0 when inserted, 1 when refused or no row is remembered.
  int Add_As_Trigger() const;

 private:
  void Apply_Settings() const;

  T_Osc_Channel_List& channels_;
  T_Osc_Trigger_List* triggers_;
};
