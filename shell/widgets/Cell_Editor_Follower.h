// An in-place editor of a grid stays on its cell. The editor is a widget of
// the grid's parent (so that it may be wider than its cell); when the grid
// scrolls, a column or a row changes its size, or the grid moves or changes
// its size, the editor moves with its cell. While the cell is not wholly in
// the grid's view the editor is hidden, so that it never lies over another
// row, the header or what is beside the grid; it shows again when its cell
// is back, and takes the focus back when the focus is still on the grid
// (which gets it meanwhile).
//
// An editor hidden so stays open. When, meanwhile, the focus leaves the grid
// for another widget of the window or the grid is hidden (the user went
// elsewhere), Left is called: the owner closes the editor as when it was
// left. The owner's own handling of the editor's focus and hide events
// ignores what happens while Moving().
//
// UI thread only.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <functional>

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

  std::function<void()> Left;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Update();
  bool Cell_In_View() const;
  void Hide_Editor();
  void Show_Editor();

  QTableView* grid_;
  QObject* viewport_;
  QPointer<QWidget> editor_;
  QPersistentModelIndex cell_;
  std::function<void(const QRect&)> place_;
  bool out_of_view_ = false;
  bool moving_ = false;
  bool had_focus_ = false;  // the editor had the focus when it was hidden
};
