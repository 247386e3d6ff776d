// An in-place editor of a grid stays on its cell. The editor is a widget of
// the grid's parent (so that it may be wider than its cell); when the grid
// scrolls, a column or a row changes its size, or the grid moves or changes
// its size, the editor moves with its cell, cut to the grid's view: it never
// lies over the scroll bars, the header or what is beside the grid. While its
// cell is not as far in view as the view can show it (the whole row, and the
// whole cell or the view's whole width) the editor is hidden, so that it
// never lies over another row and never takes a key that the user cannot see
// it take: the grid takes the window's focus (also while the window is
// inactive, so that the editor does not get the keys when the window is
// active again). Meanwhile the grid's arrow, page, Home and End keys scroll
// it (they do not move its current cell, which would close the editor), Esc
// closes the editor, and what is typed is dropped. The editor shows again
// when its cell is back, and takes the focus back when the grid still has
// it. An open drop-down list closes when its box moves.
//
// An editor hidden so stays open. When, meanwhile, the focus leaves the grid
// for another widget of the window or the grid is hidden (the user went
// elsewhere), or Esc is pressed, Left is called: the owner closes the editor
// as when it was left. The owner's own handling of the editor's focus and hide events
// ignores what happens while Moving(), and takes the editor as left only
// when Leaves() says so: a press on the grid outside its cells (its scroll
// bars, its header, below its rows) leaves the editor open, and the editor
// takes the focus back.
//
// UI thread only.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <functional>

class QFocusEvent;
class QTableView;
class QWidget;

class TCell_Editor_Follower : public QObject {
  Q_OBJECT
 public:
  // grid: with its model set.
  explicit TCell_Editor_Follower(QTableView* grid);

  // The rectangle of a cell without its grid lines, in the coordinates of
  // `host` (the editors' parent).
  static QRect Cell_Rect_In(const QTableView* grid, const QModelIndex& cell, const QWidget* host);

  // The editor was opened over `cell`: `place` gives it its geometry from
  // the cell's rectangle in the editor's parent. It is placed at once.
  void Follow(QWidget* editor, const QModelIndex& cell, std::function<void(const QRect& cell_rect)> place);
  // The editor closed. (An editor that anyone else hides stops it too.)
  void Stop();

  QWidget* Editor() const { return editor_; }  // nullptr while none is open
  bool Out_Of_View() const { return out_of_view_; }
  // The follower is hiding or showing the editor, or moving the focus.
  bool Moving() const { return moving_; }
  // Whether the editor's loss of the focus is the user's going elsewhere.
  // Not so: a change of the active window (a message box, another program,
  // the list's own pop-up), a pop-up menu or the menu bar, nor a press on the
  // grid itself (a press on a cell does what the owner does with it).
  bool Leaves(const QFocusEvent* event) const;

  std::function<void()> Left;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Update();
  void Place();
  bool Cell_In_View() const;
  void Hide_Editor();
  void Show_Editor();
  // Cuts the editor's geometry to the grid's view.
  void Cut_To_View();
  bool Editor_Has_Window_Focus() const;
  // A key the grid got while the editor is hidden; true when taken.
  bool Hidden_Editor_Key(int key);
  void Take_Focus_Back();

  QTableView* grid_;
  QObject* viewport_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex cell_;
  std::function<void(const QRect&)> place_;
  bool out_of_view_ = false;
  bool moving_ = false;
  bool had_focus_ = false;  // the editor had the focus when it was hidden
  bool cutting_ = false;    // Cut_To_View is setting the editor's geometry
  // A press on the grid took the focus from the shown editor; it takes it back.
  bool focus_back_ = false;
};
