#include "Cell_Editor_Follower.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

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
  if (editor_->parentWidget()) Place();
}

void TCell_Editor_Follower::Stop() {
  if (editor_) editor_->removeEventFilter(this);
  editor_ = nullptr;
  cell_ = QPersistentModelIndex();
  place_ = nullptr;
  out_of_view_ = false;
  had_focus_ = false;
  focus_back_ = false;
}

bool TCell_Editor_Follower::Leaves(const QFocusEvent* event) const {
  switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
      return false;
    case Qt::MouseFocusReason:
      return QApplication::focusWidget() != grid_;
    default:
      return true;
  }
}

bool TCell_Editor_Follower::Cell_In_View() const {
  if (!cell_.isValid()) return false;
  const QRect cell = Grid_Cell_Rect(grid_->visualRect(cell_));
  const QRect view = grid_->viewport()->rect();
  const QRect shown = cell.intersected(view);
  // The whole row; the whole cell, or the view's width of a cell wider than it.
  return !cell.isEmpty() && shown.height() == std::min(cell.height(), view.height()) &&
         shown.width() == std::min(cell.width(), view.width());
}

void TCell_Editor_Follower::Place() {
  QWidget* host = editor_->parentWidget();
  const QRect before = editor_->geometry();
  place_(Cell_Rect_In(grid_, cell_, host));
  Cut_To_View();
  // The list that dropped down from the box lies where the box was.
  auto* combo = qobject_cast<QComboBox*>(editor_.data());
  if (combo && combo->view()->isVisible() && editor_->geometry() != before) combo->hidePopup();
}

void TCell_Editor_Follower::Cut_To_View() {
  QWidget* host = editor_->parentWidget();
  if (!host) return;
  const QWidget* view = grid_->viewport();
  const QRect cut = editor_->geometry().intersected(QRect(view->mapTo(host, QPoint(0, 0)), view->size()));
  if (cut == editor_->geometry()) return;
  cutting_ = true;
  editor_->setGeometry(cut);
  cutting_ = false;
}

bool TCell_Editor_Follower::Editor_Has_Window_Focus() const {
  // The window's focus widget, which gets the keys when the window is
  // active, also while another window is.
  const QWidget* focus = editor_->window()->focusWidget();
  return focus && (focus == editor_ || editor_->isAncestorOf(focus));
}

void TCell_Editor_Follower::Hide_Editor() {
  moving_ = true;
  had_focus_ = focus_back_ || Editor_Has_Window_Focus();
  focus_back_ = false;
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
  if (had_focus_ && grid_->window()->focusWidget() == grid_) editor_->setFocus(Qt::OtherFocusReason);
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
  Place();
  if (out_of_view_) Show_Editor();
}

bool TCell_Editor_Follower::Hidden_Editor_Key(int key) {
  QScrollBar* bar = grid_->verticalScrollBar();
  QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;  // the focus moves on: the editor is left
    case Qt::Key_Escape:
      if (Left) Left();
      return true;
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Left:
      bar = grid_->horizontalScrollBar();
      action = QAbstractSlider::SliderSingleStepSub;
      break;
    case Qt::Key_Right:
      bar = grid_->horizontalScrollBar();
      action = QAbstractSlider::SliderSingleStepAdd;
      break;
    default:
      return true;  // typed where no editor is seen: dropped
  }
  bar->triggerAction(action);
  return true;
}

void TCell_Editor_Follower::Take_Focus_Back() {
  if (!focus_back_) return;
  focus_back_ = false;
  // Unless the press closed the editor, hid it or sent the focus on.
  if (!editor_ || out_of_view_ || !editor_->isVisible() || grid_->window()->focusWidget() != grid_) return;
  editor_->setFocus(Qt::OtherFocusReason);
}

bool TCell_Editor_Follower::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (editor_ && watched == editor_.data()) {
    // Hidden by its owner (closed): no more to follow. (Hidden with its page,
    // it comes back with the page.)
    if (t == QEvent::Hide && !moving_ && editor_->isHidden()) Stop();
    // A box that sizes itself to its contents does so a moment after its list
    // was filled: it is cut to the view again.
    else if ((t == QEvent::Resize || t == QEvent::Move) && !cutting_) Cut_To_View();
    return false;
  }
  if (watched == viewport_) {
    if (t == QEvent::Resize) Update();
    return false;
  }
  if (watched == grid_ && editor_ && !moving_) {
    if (t == QEvent::Move || t == QEvent::Resize) {
      Update();
    } else if (t == QEvent::FocusIn) {
      // A press on the grid (its scroll bar, its header, below its rows)
      // took the focus from the editor shown: the editor takes it back once
      // the press is handled (a press on a cell may close the editor).
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && !out_of_view_ &&
          editor_->isVisible()) {
        focus_back_ = true;
        QTimer::singleShot(0, this, &TCell_Editor_Follower::Take_Focus_Back);
      }
    } else if (out_of_view_) {
      if (t == QEvent::KeyPress) return Hidden_Editor_Key(static_cast<QKeyEvent*>(event)->key());
      // Meanwhile the user went elsewhere: to another widget of the window
      // (not a pop-up or another window), or the grid was hidden.
      const bool left = (t == QEvent::FocusOut && Leaves(static_cast<QFocusEvent*>(event))) ||
                        (t == QEvent::Hide && !event->spontaneous());
      if (left && Left) Left();
    }
  }
  return false;
}
