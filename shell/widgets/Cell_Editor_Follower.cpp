#include "Cell_Editor_Follower.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "StringGrid_Prvky.h"

TCell_Editor_Follower::TCell_Editor_Follower(QTableView* grid)
    : QObject(grid), grid_(grid), viewport_(grid->viewport()) {
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TCell_Editor_Follower::Update);
  connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TCell_Editor_Follower::Update);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, &TCell_Editor_Follower::Update);
  connect(grid_->verticalHeader(), &QHeaderView::sectionResized, this, &TCell_Editor_Follower::Update);
  if (QAbstractItemModel* model = grid_->model()) {
    // The view lays its rows out anew after the model's own signals.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(model, signal, this, &TCell_Editor_Follower::Update, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TCell_Editor_Follower::Update, Qt::QueuedConnection);
  }
  grid_->installEventFilter(this);
  viewport_->installEventFilter(this);
}

QRect TCell_Editor_Follower::Cell_Rect_In(const QTableView* grid, const QModelIndex& cell, const QWidget* host) {
  const QRect r = Grid_Cell_Rect(grid->visualRect(cell));
  return QRect(grid->viewport()->mapTo(host, r.topLeft()), r.size());
}

void TCell_Editor_Follower::Follow(QWidget* editor, const QModelIndex& cell,
                                   std::function<void(const QRect& cell_rect)> place) {
  Stop();
  editor_ = editor;
  cell_ = cell;
  place_ = std::move(place);
  editor_->installEventFilter(this);
  if (editor_->parentWidget()) place_(Cell_Rect_In(grid_, cell_, editor_->parentWidget()));
}

void TCell_Editor_Follower::Stop() {
  if (editor_) editor_->removeEventFilter(this);
  editor_ = nullptr;
  cell_ = QPersistentModelIndex();
  place_ = nullptr;
  out_of_view_ = false;
  had_focus_ = false;
}

bool TCell_Editor_Follower::Cell_In_View() const {
  if (!cell_.isValid()) return false;
  const QRect cell = Grid_Cell_Rect(grid_->visualRect(cell_));
  const QRect view = grid_->viewport()->rect();
  // Wholly within the rows shown; its left edge within the columns shown.
  return !cell.isEmpty() && cell.top() >= view.top() && cell.bottom() <= view.bottom() && cell.left() >= view.left() &&
         cell.left() <= view.right();
}

void TCell_Editor_Follower::Hide_Editor() {
  moving_ = true;
  const QWidget* focus = QApplication::focusWidget();
  had_focus_ = focus && (focus == editor_ || editor_->isAncestorOf(focus));
  if (auto* combo = qobject_cast<QComboBox*>(editor_.data())) combo->hidePopup();
  if (had_focus_) grid_->setFocus(Qt::OtherFocusReason);
  editor_->hide();
  out_of_view_ = true;
  moving_ = false;
}

void TCell_Editor_Follower::Show_Editor() {
  moving_ = true;
  editor_->show();
  editor_->raise();
  if (had_focus_ && QApplication::focusWidget() == grid_) editor_->setFocus(Qt::OtherFocusReason);
  out_of_view_ = false;
  had_focus_ = false;
  moving_ = false;
}

void TCell_Editor_Follower::Update() {
  if (!editor_ || moving_ || !editor_->parentWidget()) return;
  if (!Cell_In_View()) {
    if (!out_of_view_) Hide_Editor();
    return;
  }
  place_(Cell_Rect_In(grid_, cell_, editor_->parentWidget()));
  if (out_of_view_) Show_Editor();
}

bool TCell_Editor_Follower::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (editor_ && watched == editor_.data()) {
    // Hidden by its owner (closed): no more to follow. (Hidden with its page,
    // it comes back with the page.)
    if (t == QEvent::Hide && !moving_ && editor_->isHidden()) Stop();
    return false;
  }
  if (watched == viewport_) {
    if (t == QEvent::Resize) Update();
    return false;
  }
  if (watched == grid_ && editor_) {
    if (t == QEvent::Move || t == QEvent::Resize) {
      Update();
    } else if (out_of_view_ && !moving_ && Left) {
      // Meanwhile the user went elsewhere: to another widget of the window
      // (not a pop-up or another window), or the grid was hidden.
      const bool left =
          (t == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
           static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) ||
          (t == QEvent::Hide && !event->spontaneous());
      if (left) Left();
    }
  }
  return false;
}
