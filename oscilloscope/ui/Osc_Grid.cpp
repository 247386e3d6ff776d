// An owner-drawn string grid of the oscilloscope page.
#include "Osc_Grid.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "Choice_Boxes.h"
#include "Funkce_Grafiky.h"
#include "Osc_Axis_Func.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"

namespace {

// Editors are yellow while they have the focus.
void Set_Editor_Colour(QWidget* w, bool focused) {
  // The palette is copied, only its Base role (the field's background) is changed, and it is set
  // back, so the widget's other colour roles stay as they were.
  QPalette p = w->palette();
  p.setColor(QPalette::Base, focused ? QColor(255, 255, 0) : QColor(Qt::white));
  w->setPalette(p);
}

// Whether the focus is in the list's own pop-up. The pop-up's first opening
// hands its list the focus with a reason of its own (the list is not yet the
// pop-up's focus child); later openings give it with the pop-up's reason.
bool In_Own_Popup(const QComboBox* combo) {
  // With no focused widget the answer is false; otherwise the focus counts as inside the pop-up
  // when its top-level window is the window that holds the combo's list view.
  const QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == combo->view()->window();
}

}  // namespace

// ---- Model -----------------------------------------------------------------------------

TOsc_Grid_Model::TOsc_Grid_Model(int columns, QObject* parent) : QAbstractTableModel(parent), columns_(columns) {}

int TOsc_Grid_Model::rowCount(const QModelIndex& parent) const {
  // The table is flat, so a valid parent has no children; with no Row_Count callback the grid is
  // empty, and a negative count from the owner is read as zero.
  return parent.isValid() || !Row_Count ? 0 : std::max(0, Row_Count());
}

int TOsc_Grid_Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant TOsc_Grid_Model::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The view's 0-based row becomes the owner's 1-based row (view row 0 asks for data row 1); a
  // cell without a box gets no value, so CheckStateRole stays empty and no check state is reported
  // there.
  const std::optional<bool> ticked = Ticked(index.row() + 1, index.column());
  if (role == Qt::CheckStateRole) return ticked ? QVariant(*ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
  // A check box is named by its column; its state is the checked state.
  if (role == Qt::AccessibleTextRole && ticked) return captions_.value(index.column());
  // Any other role, or a missing Cell_Text callback, gives an empty variant.
  if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || !Cell_Text) return {};
  const QString text = Cell_Text(index.row() + 1, index.column());
  // What is drawn is cut; the cell's owner keeps the whole text.
  return role == Qt::DisplayRole ? Cut_With_Ellipsis(text, Osc_Drawn_Text_Max) : text;
}

Qt::ItemFlags TOsc_Grid_Model::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // The optional tests whether a box exists, not whether it is ticked, so a cleared box is
  // checkable too.
  if (index.isValid() && Ticked(index.row() + 1, index.column())) f |= Qt::ItemIsUserCheckable;
  return f;
}

QString TOsc_Grid_Model::Whole_Text(int row, int column) const {
  // A row outside 1..rowCount (say one left over from before a Reload) reads as empty text without
  // asking the owner.
  return Cell_Text && row >= 1 && row <= rowCount() ? Cell_Text(row, column) : QString();
}

std::optional<bool> TOsc_Grid_Model::Ticked(int row, int column) const {
  // Out-of-range cells are answered here, so the owner's callback only ever sees rows 1..rowCount
  // and columns 0..columns_-1.
  if (!Cell_Ticked || row < 1 || row > rowCount() || column < 0 || column >= columns_) return std::nullopt;
  return Cell_Ticked(row, column);
}

void TOsc_Grid_Model::Tick_Changed(int row, int column) {
  // Back from the owner's 1-based row to the view's row, e.g. data row 3 is view row 2.
  const QModelIndex i = index(row - 1, column);
  emit dataChanged(i, i, {Qt::CheckStateRole});
}

QVariant TOsc_Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return captions_.value(section);
}

void TOsc_Grid_Model::Set_Captions(const QStringList& captions) {
  captions_ = captions;
  // All columns are announced; a section with no caption reads as an empty string through
  // QStringList::value.
  emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void TOsc_Grid_Model::Reload() {
  // The model keeps no rows itself, so an empty reset is enough to make views ask the callbacks
  // again for the new count and texts.
  beginResetModel();
  endResetModel();
}

// ---- Grid ------------------------------------------------------------------------------

TOsc_Grid::TOsc_Grid(const QString& name, int columns, QWidget* parent, bool range_selection, bool header)
    : QTableView(parent), range_selection_(range_selection) {
  setObjectName(name);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  model_ = new TOsc_Grid_Model(columns, this);
  // The returned header is hidden for a grid built without a caption row.
  QHeaderView* h = Setup_String_Grid(this, Osc_Grid_Row_Height);
  h->setVisible(header);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // This relies on range_selection_ having been set in the initializer list, above.
  Range_Selection(true);
  // Draw_Cell is looked up at paint time, so the owner may set it after construction.
  Install_Grid_Painter(this)->On_Draw_Cell = [this](QPainter& p, const TGrid_Cell& c) {
    if (Draw_Cell)
      Draw_Cell(p, c);
    else
      Draw_Cell_White_Left(p, c);
  };
  setModel(model_);

  // The editors are children of the grid's parent (the grid itself if it has none), so their
  // geometry is in the same coordinates as Cell_Rect_In_Parent.
  QWidget* host = parentWidget() ? parentWidget() : this;
  edit_ = new QLineEdit(host);
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_->setFont(f);
  edit_->setFrame(false);
  edit_->hide();
  edit_->installEventFilter(this);
  combo_ = new TCombo_Box(host);
  combo_->setFont(f);
  combo_->hide();
  combo_->installEventFilter(this);
  // Esc in the open list is seen here before the list's own handling closes
  // only the list.
  combo_list_ = combo_->view();
  combo_list_->installEventFilter(this);
  // Only a user's choice emits activated; the setCurrentIndex in Open_Combo does not, so opening
  // the list stores nothing.
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this] { Combo_Closed(true); });
  follower_ = new TCell_Editor_Follower(this);
  // When the follower reports the editor left behind, it closes without storing and without taking
  // the focus back to the grid.
  follower_->Left = [this] { Close_Editors(false); };
  viewport()->installEventFilter(this);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click below the last row gives data row 0 and the column under the pointer (-1 beside
  // all columns); Popup's result is not used here.
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (!Popup) return;
    const QModelIndex index = indexAt(pos);
    Popup(index.isValid() ? index.row() + 1 : 0, index.isValid() ? index.column() : columnAt(pos.x()),
          viewport()->mapToGlobal(pos));
  });
}

void TOsc_Grid::Range_Selection(bool on) {
  // Single selection holds whenever an editor is open or the grid was built without range
  // selection.
  setSelectionMode(on && range_selection_ ? QAbstractItemView::ContiguousSelection
                                          : QAbstractItemView::SingleSelection);
}

void TOsc_Grid::Set_Widths(const std::vector<int>& widths) {
  // One pixel is added for the grid line, e.g. a designed width of 60 becomes 61; extra columns
  // beyond widths keep their width.
  for (size_t c = 0; c < widths.size(); ++c) setColumnWidth(int(c), widths[c] + 1);
  Fit_Header_Captions(horizontalHeader());
}

void TOsc_Grid::Reload() {
  Close_Editors(false);
  // syncing_ keeps the reset's own current and selection changes from reaching Select_Cell and
  // Selection_Changed.
  syncing_ = true;
  model_->Reload();
  syncing_ = false;
}

void TOsc_Grid::Show_Selection(int top, int bottom, int row, int column) {
  // The view's changes are made under syncing_, so no cell action and no Selection_Changed follow
  // from them.
  syncing_ = true;
  selectionModel()->clearSelection();
  const int rows = model_->rowCount();
  if (rows > 0 && row >= 1) {
    row = std::clamp(row, 1, rows);
    column = std::clamp(column, 0, model_->columnCount() - 1);
    // NoUpdate makes the cell current without selecting it; the selection is set just below.
    selectionModel()->setCurrentIndex(model_->index(row - 1, column), QItemSelectionModel::NoUpdate);
    if (top >= 1 && bottom >= top) {
      // The block spans all columns and is cut to the last row, e.g. top 3, bottom 9 with 5 rows
      // selects view rows 2..4; with top 7 it selects only view row 4.
      const QItemSelection block(model_->index(std::min(top, rows) - 1, 0),
                                 model_->index(std::min(bottom, rows) - 1, model_->columnCount() - 1));
      selectionModel()->select(block, QItemSelectionModel::Select);
    } else {
      selectionModel()->select(model_->index(row - 1, column), QItemSelectionModel::Select);
    }
  }
  syncing_ = false;
  viewport()->update();
}

QRect TOsc_Grid::Cell_Rect_In_Parent(int row, int column) const {
  return TCell_Editor_Follower::Cell_Rect_In(this, model_->index(row - 1, column), edit_->parentWidget());
}

void TOsc_Grid::Cell_Event(int row, int column) {
  if (!Select_Cell) return;
  // The snapshot is taken before the owner's action, so boxes that the action ticks or clears are
  // announced afterwards.
  const std::vector<int> before = Ticks();
  Show_Action(Select_Cell(row, column), row, column);
  Announce_Ticks(before);
}

std::vector<int> TOsc_Grid::Ticks() const {
  std::vector<int> ticks;
  if (!model_->Cell_Ticked) return ticks;
  const int rows = model_->rowCount(), columns = model_->columnCount();
  // Row-major, one entry per cell: with 3 columns, data row 2 column 1 is entry (2-1)*3+1 = 4.
  ticks.reserve(size_t(rows * columns));
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::optional<bool> t = model_->Ticked(r, c);
      ticks.push_back(t ? int(*t) : -1);
    }
  return ticks;
}

void TOsc_Grid::Announce_Ticks(const std::vector<int>& before) {
  const std::vector<int> now = Ticks();
  // Rows that came or went are shown anew as a whole.
  if (now.size() != before.size()) return;
  const int columns = model_->columnCount();
  for (size_t i = 0; i < now.size(); ++i) {
    // Only boxes that existed both before and now and whose state differs are announced.
    if (now[i] < 0 || before[i] < 0 || now[i] == before[i]) continue;
    // The reverse of the layout in Ticks: entry 4 with 3 columns is data row 2, column 1.
    const int row = int(i) / columns + 1, column = int(i) % columns;
    // The view is told even when no assistive technology runs, so the box is drawn anew.
    model_->Tick_Changed(row, column);
    if (!QAccessible::isActive()) continue;
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr;
    if (QAccessibleInterface* cell = table ? table->cellAt(row - 1, column) : nullptr) {
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(cell, changed);
      QAccessible::updateAccessibility(&event);
    }
  }
}

void TOsc_Grid::Show_Action(TOsc_Grid_Action action, int row, int column) {
  switch (action) {
    case TOsc_Grid_Action::None:
      break;
    case TOsc_Grid_Action::Moved:
      Close_Editors(true);
      viewport()->update();
      break;
    case TOsc_Grid_Action::Repaint:
      viewport()->update();
      break;
    case TOsc_Grid_Action::Open_Edit:
      Open_Edit(row, column);
      break;
    case TOsc_Grid_Action::Open_Combo:
      Open_Combo(row, column);
      break;
    default:
      if (On_Action) On_Action(action, row, column);
      viewport()->update();
      break;
  }
}

void TOsc_Grid::Open_Edit(int row, int column) {
  // Any editor already open closes first, reporting Editor_Closed if one was open.
  Close_Editors(false);
  follower_->Follow(edit_, model_->index(row - 1, column), [this](const QRect& r) {
    edit_->setGeometry(r.left() + 1, r.top() + 4, r.width() + 2, r.height() - 4);
  });
  const QString whole = model_->Whole_Text(row, column);
  edit_->setText(whole);
  // setText cuts a text longer than maxLength, and isModified is false after it, so Edit_Enter can
  // tell a cut text the user has not touched.
  edit_cut_ = whole.size() > edit_->maxLength();
  Range_Selection(false);
  edit_->show();
  edit_->raise();
  edit_->setFocus(Qt::OtherFocusReason);
  edit_->selectAll();
  Set_Editor_Colour(edit_, true);
}

void TOsc_Grid::Open_Combo(int row, int column) {
  Close_Editors(false);
  combo_->clear();
  if (Combo_Items) combo_->addItems(Combo_Items());
  // A text not in the list gives -1, which leaves no entry current.
  combo_->setCurrentIndex(combo_->findText(model_->Whole_Text(row, column), Qt::MatchExactly));
  follower_->Follow(combo_, model_->index(row - 1, column), [this](const QRect& r) {
    combo_->setGeometry(r.left() + 2, r.top() + 2, r.width() + 1, r.height() + 1);
  });
  Range_Selection(false);
  combo_->show();
  combo_->raise();
  combo_->setFocus(Qt::OtherFocusReason);
  Set_Editor_Colour(combo_, true);
  combo_->showPopup();
}

void TOsc_Grid::Close_Editors(bool focus_grid) {
  // (An editor hidden while its row is out of view is open too.)
  const bool open = edit_->isVisible() || combo_->isVisible() || follower_->Editor();
  follower_->Stop();
  // closing_ keeps the focus-out of the editor being hidden from running Close_Editors again
  // through eventFilter.
  closing_ = true;
  if (combo_->isVisible()) combo_->hidePopup();
  edit_->hide();
  combo_->hide();
  closing_ = false;
  Range_Selection(true);
  // Calls made with no editor open, as from Reload or Hide_Editors, report nothing.
  if (open && Editor_Closed) Editor_Closed();
  if (focus_grid) setFocus();
}

void TOsc_Grid::Hide_Editors() { Close_Editors(false); }

void TOsc_Grid::Edit_Enter() {
  if (!edit_->isVisible()) return;
  // committing_ keeps a focus-out during Commit_Edit from closing the box under the owner.
  committing_ = true;
  const std::vector<int> before = Ticks();
  // A cut text left unchanged counts as stored without calling the owner, as does a grid with no
  // Commit_Edit; otherwise the owner's answer decides.
  const bool stored = (edit_cut_ && !edit_->isModified()) || !Commit_Edit || Commit_Edit(edit_->text());
  Announce_Ticks(before);
  committing_ = false;
  if (!stored) {
    // Refused: the box stays open with the typed text.
    edit_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Editor_Closed is not called here: the text was stored.
  closing_ = true;
  edit_->hide();
  closing_ = false;
  Range_Selection(true);
  setFocus();
  viewport()->update();
}

void TOsc_Grid::Combo_Closed(bool chosen) {
  if (!combo_->isVisible()) return;
  // Index and text are read before the box is hidden.
  const int index = combo_->currentIndex();
  const QString text = combo_->currentText();
  closing_ = true;
  combo_->hidePopup();
  combo_->hide();
  closing_ = false;
  Range_Selection(true);
  setFocus();
  // A choice without a current entry, or with no Commit_Combo, is reported as closed without
  // storing.
  if (chosen && index >= 0 && Commit_Combo) {
    const std::vector<int> before = Ticks();
    Commit_Combo(index, text);
    Announce_Ticks(before);
  } else if (Editor_Closed) {
    Editor_Closed();
  }
  viewport()->update();
}

void TOsc_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // A user's move to another cell runs the owner's first-click action through Cell_Event.
  if (syncing_ || !current.isValid() || !Select_Cell) return;
  Cell_Event(current.row() + 1, current.column());
}

void TOsc_Grid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  viewport()->update();
  if (syncing_ || !Selection_Changed) return;
  // The selected rows' span, e.g. view rows 1..3 give data rows 2..4; an empty selection reports
  // the current row alone, and with neither no call is made.
  int top = INT_MAX, bottom = -1;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
  }
  const int current = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
  if (bottom >= 0)
    Selection_Changed(top + 1, bottom + 1, current);
  else if (current > 0)
    Selection_Changed(current, current, current);
}

bool TOsc_Grid::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (watched == viewport()) {
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
      auto* m = static_cast<QMouseEvent*>(event);
      // Other buttons go to the view; right clicks open the menu through
      // customContextMenuRequested.
      if (m->button() != Qt::LeftButton) return false;
      const QModelIndex index = indexAt(m->pos());
      if (!index.isValid()) return false;
      if (t == QEvent::MouseButtonPress) {
        // A press on a cell that is not current goes to the view, which moves there and runs the
        // first click in currentChanged; a press on the current cell runs the action here and is
        // remembered.
        acted_on_press_ = QModelIndex();
        // A first click selects through the view (currentChanged).
        if (index != currentIndex()) return false;
        acted_on_press_ = index;
      } else if (index == acted_on_press_) {
        acted_on_press_ = QModelIndex();
        return true;
      }
      if (currentIndex() != index) setCurrentIndex(index);  // a move: the first click of the pair
      Cell_Event(index.row() + 1, index.column());
      // Consumed, so the view neither starts a selection drag nor handles the double click itself.
      return true;
    }
    return false;
  }
  if (watched == edit_) {
    if (t == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Edit_Enter();
        return true;
      }
      if (key == Qt::Key_Escape) {
        // Esc closes without storing and gives the focus back to the grid.
        Close_Editors(true);
        return true;
      }
    } else if (t == QEvent::FocusIn) {
      Set_Editor_Colour(edit_, true);
    } else if (t == QEvent::FocusOut && !closing_ && !committing_ && !follower_->Moving() &&
               follower_->Leaves(static_cast<QFocusEvent*>(event))) {
      Set_Editor_Colour(edit_, false);
      if (edit_->isVisible()) Close_Editors(false);
    }
    return false;
  }
  if (watched == combo_list_) {
    // Esc in the open list cancels the editor: the list and the box close
    // and nothing is stored.
    if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && combo_->isVisible()) {
      Combo_Closed(false);
      return true;
    }
    return false;
  }
  if (watched == combo_) {
    if (t == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Combo_Closed(true);
        return true;
      }
      if (key == Qt::Key_Escape) {
        Combo_Closed(false);
        return true;
      }
      // A key taken by Closed_Box_Takes_Key never reaches the box.
      if (Closed_Box_Takes_Key(combo_, static_cast<QKeyEvent*>(event))) return true;
    } else if (t == QEvent::Wheel) {
      // Nor by the wheel: the notch scrolls the grid.
      Pass_Wheel_To(viewport(), static_cast<QWheelEvent*>(event));
      return true;
    } else if (t == QEvent::FocusIn) {
      Set_Editor_Colour(combo_, true);
    } else if (t == QEvent::FocusOut && !closing_ && !follower_->Moving() &&
               follower_->Leaves(static_cast<QFocusEvent*>(event)) && !In_Own_Popup(combo_)) {
      Set_Editor_Colour(combo_, false);
      if (combo_->isVisible()) Close_Editors(false);
    }
    return false;
  }
  // Other watched objects get the view's usual filtering.
  return QTableView::eventFilter(watched, event);
}
