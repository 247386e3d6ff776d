// An owner-drawn string grid of the oscilloscope page (channels, trigger,
// Y axes, cursors, cursor differences): a table view whose cells come from
// its owner, drawn by its owner with the shell's painters, with the in-place
// edit box and drop-down list of the grid.
//
// The grid forwards its events to its owner's edit controller, which keeps
// the remembered cell (Grid_Osc_Channel_Func.h):
//  - a move to another cell (click, keyboard) is a first click;
//  - a click on the remembered cell, or a double click, runs the cell's
//    action (a double click whose press already acted on that cell acts
//    only once);
//  - the edit box opens over the cell (left + 1, top + 4, width + 2,
//    height - 4 in the grid's parent), right-aligned, with the cell's text,
//    yellow while focused; Enter stores when the owner accepts (a refused
//    text keeps it open), Esc or leaving it closes it without storing;
//  - the drop-down list opens over the cell (left + 2, top + 2, width + 1,
//    height + 1), its item the cell's text, dropped down; an entry chosen
//    (Enter, a left click) is stored; Esc, in the list or on the box,
//    closes it without storing; while the list is closed no key or wheel
//    chooses an entry: a key that would move to another entry drops the
//    list down, and the wheel scrolls the grid;
//  - an open editor stays on its cell when the grid scrolls: it moves with
//    its row and hides while the row is out of view (it never lies over
//    another row or the grid's scroll bar), a press on the grid's scroll
//    bar or header leaves it open, and one hidden so closes without storing
//    when the user goes elsewhere (TCell_Editor_Follower);
//  - while an editor is open, range selection is off.
//
// A cell's text is drawn cut to Osc_Drawn_Text_Max characters (the display
// role); the editors and assistive technology get the whole text.
//
// Check boxes drawn into cells read as check boxes to assistive technology:
// the cell is checkable, checked while its box is ticked, named by its
// column's caption, and a change made in the grid is announced.
//
// Rows: data row r (1-based, as the lists number them) is the view's row
// r - 1; the caption row is the view's header (hidden for a grid without one).
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

#include "Cell_Editor_Follower.h"
#include "Grid_Osc_Channel_Func.h"
#include "StringGrid_Prvky.h"

class QComboBox;
class QLineEdit;

// The height of a row as designed (without its grid line).
constexpr int Osc_Grid_Row_Height = 21;

class TOsc_Grid_Model : public QAbstractTableModel {
  Q_OBJECT
 public:
  TOsc_Grid_Model(int columns, QObject* parent);
  std::function<int()> Row_Count;                         // data rows
  std::function<QString(int row, int column)> Cell_Text;  // row 1-based
  // Whether the check box of a cell is ticked; no value for a cell without one.
  std::function<std::optional<bool>(int row, int column)> Cell_Ticked;  // row 1-based
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void Set_Captions(const QStringList& captions);
  std::optional<bool> Ticked(int row, int column) const;  // row 1-based
  // The cell's whole text (the display role holds it cut to what is drawn).
  QString Whole_Text(int row, int column) const;  // row 1-based
  // The box of a cell was ticked or cleared (row 1-based).
  void Tick_Changed(int row, int column);
  // Rows were added, deleted or moved.
  void Reload();

 private:
  int columns_;
  QStringList captions_;
};

class TOsc_Grid : public QTableView {
  Q_OBJECT
 public:
  // range_selection: blocks of cells can be selected (the channel and
  // trigger grids); header: the grid has a caption row.
  TOsc_Grid(const QString& name, int columns, QWidget* parent, bool range_selection = true, bool header = true);

  TOsc_Grid_Model* Model() const { return model_; }
  QLineEdit* Edit() const { return edit_; }
  QComboBox* Combo() const { return combo_; }

  // ---- What the owner gives -------------------------------------------
  std::function<TOsc_Grid_Action(int row, int column)> Select_Cell;  // the edit controller
  std::function<bool(const QString& text)> Commit_Edit;                // true: stored, the box closes
  std::function<void(int index, const QString& text)> Commit_Combo;
  std::function<void()> Editor_Closed;                                 // closed without storing
  std::function<QStringList()> Combo_Items;
  std::function<void(QPainter&, const TGrid_Cell&)> Draw_Cell;
  // Actions the grid does not show itself (dialogs); after Repaint and the
  // owner's own dialogs the grid repaints.
  std::function<void(TOsc_Grid_Action action, int row, int column)> On_Action;
  // The selected block of data rows changed (the view's selection), with
  // the current data row.
  std::function<void(int top, int bottom, int current)> Selection_Changed;
  // A right click on a cell (row 0: the caption row); true when a menu opened.
  std::function<bool(int row, int column, const QPoint& global_pos)> Popup;

  void Set_Captions(const QStringList& captions) { model_->Set_Captions(captions); }
  // Column widths as designed (without their grid lines), each at least as
  // wide as its caption needs; after Set_Captions.
  void Set_Widths(const std::vector<int>& widths);
  // The rows changed: rows anew, editors closed, the selection shown.
  void Reload();
  // Shows a block of data rows selected and the current cell (no cell action).
  void Show_Selection(int top, int bottom, int row, int column);
  // The grid's in-place editors close without storing.
  void Hide_Editors();
  // The cell rectangle (without grid lines) of data row r in the coordinates
  // of the grid's parent.
  QRect Cell_Rect_In_Parent(int row, int column) const;
  // Runs the action of a cell as a click on it does (tests, the context menu).
  void Cell_Event(int row, int column);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show_Action(TOsc_Grid_Action action, int row, int column);
  void Open_Edit(int row, int column);
  void Open_Combo(int row, int column);
  void Close_Editors(bool focus_grid);
  void Edit_Enter();
  void Combo_Closed(bool chosen);
  void Range_Selection(bool on);
  // The boxes of every cell (-1: no box, 0: clear, 1: ticked), and the
  // announcement of each box that changed since.
  std::vector<int> Ticks() const;
  void Announce_Ticks(const std::vector<int>& before);

  TOsc_Grid_Model* model_;
  QLineEdit* edit_ = nullptr;
  QComboBox* combo_ = nullptr;
  QObject* combo_list_ = nullptr;  // the drop-down list of combo_
  TCell_Editor_Follower* follower_ = nullptr;
  // The edit box holds fewer characters than its cell: an Enter with nothing
  // typed stores nothing, so the cell keeps its whole text.
  bool edit_cut_ = false;
  bool range_selection_;
  bool syncing_ = false;
  bool closing_ = false;
  bool committing_ = false;
  QModelIndex acted_on_press_;  // the cell a press acted on (the double click that follows acts no more)
};
