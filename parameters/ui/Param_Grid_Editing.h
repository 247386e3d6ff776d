// Editing in the parameter grid StringGrid_Param_Hl: the in-place edit box
// Edit_Grid_Param_Hl and value list ComboBox_Grid_Param_Hl over a value
// cell, the context menu PopupMenu_Parametry on the grid, the information
// bubble, the column fit on a double click on a column border and the
// re-arrangement after a click on the header.
//
// The decisions are T_Grid_Param_Edit's (Grid_Param_Func); this class only
// forwards the grid's and the editors' events to it and shows the result:
//  - a click on a cell other than the remembered one, or a key move, only
//    selects it (and closes an open editor); a click on the remembered cell
//    or a double click opens the editor of an editable value cell;
//  - the editors are yellow while focused and sit in the grid's parent; an
//    open editor stays on its cell when the grid scrolls (it moves with its
//    row and hides while the row is out of view: it never lies over another
//    parameter or the grid's scroll bar), a press on the grid's scroll bar
//    or header leaves it open, and one that is hidden so closes unwritten
//    when the user goes elsewhere (TCell_Editor_Follower);
//  - Enter writes (a refused value keeps the editor open and the cell shows
//    the table's "?" in red), Esc reads the value again; leaving an editor
//    closes it, and so does hiding its page. In the value list Enter writes
//    the highlighted entry; with none (a value the list does not hold) it
//    closes the list unwritten. A left click on an entry of the open list
//    writes it (another button chooses nothing: the box is the widget kit's
//    TCombo_Box), but the release of the press that opened the list does
//    not. While
//    the list is closed no key or wheel chooses an entry: a key that would
//    move to another entry drops the list down, and the wheel scrolls the
//    grid.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "BubbleInfo.h"
#include "Cell_Editor_Follower.h"
#include "Grid_Param_Func.h"
#include "Param_Grid.h"

class QComboBox;
class QLineEdit;
class QMenu;

class TParam_Grid_Editing : public QObject {
  Q_OBJECT
 public:
  // grid: with its model set. popup: the shared PopupMenu_Parametry
  // (nullptr: no menu). The editors are created in the grid's parent.
  TParam_Grid_Editing(TParam_Grid* grid, QMenu* popup, QObject* parent = nullptr);
  ~TParam_Grid_Editing() override;

  T_Grid_Param_Edit& Controller() { return *edit_; }
  QLineEdit* Edit() const { return edit_box_; }       // Edit_Grid_Param_Hl
  QComboBox* Combo() const { return combo_; }         // ComboBox_Grid_Param_Hl
  TParam_Grid* Grid() const { return grid_; }

  // The bubble the information is shown in (nullptr: none).
  void Set_Bubble(TForm_BubbleInfo* bubble) { bubble_ = bubble; }
  // The insert target of "Add To Monitor" (Add_Monitor_Param on the
  // program's lists unless replaced).
  T_Insert_Param Monitor_Target;
  // A left-button release over the header (Layout_Main_Grids).
  std::function<void()> On_Header_Released;

  // Grid_Param_Edit_Exit: an open editor closes, the grid gets the focus.
  void Edit_Exit();
  // The menu's decision for a right click at a point of the grid's viewport
  // (the menu is shown at global_pos when it opens); true when it opened.
  bool Popup_At(const QPoint& viewport_pos, const QPoint& global_pos);
  // Show_Param_Info_Bubble for the cell at a point of the viewport.
  void Show_Param_Info_Bubble(int row, int column, const QPoint& global_pos);
  // Fit_Param_Grid_Column.
  void Fit_Param_Grid_Column(int column);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Current_Changed(const QModelIndex& current);
  void Cell_Event(const QModelIndex& index, bool ctrl);
  void Open_Editor(TGrid_Editor editor, int row, int column);
  void Close_Editors();
  // An editor was left (the focus went elsewhere, or its page was hidden):
  // it closes without a write.
  void Editor_Left(QWidget* editor);
  void Edit_Enter_Key();
  void Edit_Esc_Key();
  // Commits the entry at position `chosen` of the list (-1: none chosen;
  // the editor closes and nothing is written).
  void Combo_Commit(int chosen);
  void Combo_Cancel();
  void Show_Commit(const T_Grid_Commit& c);
  void Menu_Triggered(QAction* action);
  void Update_Row(int row);
  // The combo box over a cell's rectangle, widened to its longest entry.
  void Place_Combo(const QRect& cell);

  TParam_Grid* grid_;
  // The watched viewports, kept as plain objects: while the grid is being
  // destroyed it is no scroll area any more, and its viewports still send
  // events through the filter.
  QObject* grid_viewport_ = nullptr;
  QObject* header_viewport_ = nullptr;
  TParam_Grid_Model* model_;
  QPointer<QMenu> popup_;
  QPointer<TForm_BubbleInfo> bubble_;
  std::unique_ptr<T_Grid_Param_Edit> edit_;
  QLineEdit* edit_box_ = nullptr;
  QComboBox* combo_ = nullptr;
  QObject* combo_list_ = nullptr;  // the combo box's drop-down list
  QObject* combo_list_viewport_ = nullptr;
  TCell_Editor_Follower* follower_ = nullptr;
  // The mouse press that opened the list is still down.
  bool opening_press_ = false;
  int edit_row_ = -1;  // the grid row the open editor edits
  bool closing_ = false;
};

// The program's editing of the parameter grid (nullptr while none exists).
TParam_Grid_Editing* Param_Grid_Editing();
