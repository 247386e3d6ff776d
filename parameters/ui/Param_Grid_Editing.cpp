#include "Param_Grid_Editing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include "BubbleInfo.h"
#include "Choice_Boxes.h"
#include "ColumnText.h"
#include "INI_Parametry.h"
#include "Monitor_Func.h"
#include "StringGrid_Prvky.h"
#include "Vcl_Controls.h"

namespace {

TParam_Grid_Editing* g_editing = nullptr;

// Editors are yellow while they have the focus.
void Set_Editor_Colour(QWidget* w, bool focused) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, focused ? QColor(Qt::yellow) : QColor(Qt::white));
  w->setPalette(p);
}

}  // namespace

TParam_Grid_Editing* Param_Grid_Editing() { return g_editing; }

TParam_Grid_Editing::TParam_Grid_Editing(TParam_Grid* grid, QMenu* popup, QObject* parent)
    : QObject(parent), grid_(grid), model_(grid->Model()), popup_(popup) {
  edit_ = std::make_unique<T_Grid_Param_Edit>(model_->Table(), model_->Row_Map(), Param_Link(), Global_Parameters());
  Monitor_Target = [](int param, int axis) { return Add_Monitor_Param(param, axis); };
  QWidget* host = grid_->parentWidget() ? grid_->parentWidget() : grid_;
  edit_box_ = new QLineEdit(host);
  edit_box_->setObjectName(QStringLiteral("Edit_Grid_Param_Hl"));
  edit_box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit_box_->hide();
  edit_box_->installEventFilter(this);
  combo_ = new TCombo_Box(host);
  combo_->setObjectName(QStringLiteral("ComboBox_Grid_Param_Hl"));
  combo_->setMaxVisibleItems(999);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  combo_->hide();
  combo_->installEventFilter(this);
  // Enter in the drop-down list is seen here before the list's own filter
  // (installed when the list was made) takes it.
  combo_list_ = combo_->view();
  combo_list_->installEventFilter(this);
  // So are the mouse buttons on the list's entries.
  combo_list_viewport_ = combo_->view()->viewport();
  combo_list_viewport_->installEventFilter(this);
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) { Combo_Commit(index); });

  follower_ = new TCell_Editor_Follower(grid_);
  follower_->Left = [this] { Close_Editors(); };
  grid_viewport_ = grid_->viewport();
  header_viewport_ = grid_->horizontalHeader()->viewport();
  grid_viewport_->installEventFilter(this);
  header_viewport_->installEventFilter(this);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { Popup_At(pos, grid_->viewport()->mapToGlobal(pos)); });
  // The fit replaces the view's own fit to the contents.
  QHeaderView* header = grid_->horizontalHeader();
  disconnect(header, SIGNAL(sectionHandleDoubleClicked(int)), grid_, SLOT(resizeColumnToContents(int)));
  connect(header, &QHeaderView::sectionHandleDoubleClicked, this, &TParam_Grid_Editing::Fit_Param_Grid_Column);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { Current_Changed(current); });
  // Every fill makes the first row the remembered one and closes an editor.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    Close_Editors();
    edit_->Set_Remembered(0, edit_->Column());
  });
  if (popup_) connect(popup_, &QMenu::triggered, this, &TParam_Grid_Editing::Menu_Triggered);
  if (!g_editing) g_editing = this;
}

TParam_Grid_Editing::~TParam_Grid_Editing() {
  if (g_editing == this) g_editing = nullptr;
}

void TParam_Grid_Editing::Update_Row(int row) {
  if (row < 0) return;
  grid_->viewport()->update(QRect(0, grid_->rowViewportPosition(row), grid_->viewport()->width(), grid_->rowHeight(row)));
}

void TParam_Grid_Editing::Current_Changed(const QModelIndex& current) {
  if (!current.isValid()) return;
  // The remembered cell itself (the context menu moved there first): nothing more.
  if (current.row() == edit_->Row() && current.column() == edit_->Column()) return;
  Cell_Event(current, false);
}

void TParam_Grid_Editing::Cell_Event(const QModelIndex& index, bool ctrl) {
  const int old_row = edit_->Row();
  const T_Grid_Cell_Action a = edit_->Select_Cell(index.row(), index.column(), ctrl);
  if (a.Moved) {
    Close_Editors();
    Update_Row(old_row);
    Update_Row(index.row());
    grid_->setFocus();
    return;
  }
  if (a.Open == TGrid_Editor::None) {
    Close_Editors();
    grid_->setFocus();
    return;
  }
  Open_Editor(a.Open, index.row(), index.column());
}

void TParam_Grid_Editing::Place_Combo(const QRect& cell) {
  combo_->setGeometry(cell);
  const int wide = combo_->sizeHint().width();
  if (wide > cell.width()) combo_->resize(wide, cell.height());
}

void TParam_Grid_Editing::Open_Editor(TGrid_Editor editor, int row, int column) {
  // One editor at a time.
  closing_ = true;
  edit_box_->hide();
  combo_->hide();
  closing_ = false;
  edit_row_ = row;
  const bool common = model_->Is_Common_Row(row);
  const QModelIndex cell = model_->index(row, common ? 1 : column);
  if (editor == TGrid_Editor::Edit) {
    follower_->Follow(edit_box_, cell, [this](const QRect& r) { edit_box_->setGeometry(r); });
    edit_box_->setText(model_->Cell_Text(row, common ? 1 : column));
    edit_box_->show();
    edit_box_->raise();
    edit_box_->setFocus(Qt::OtherFocusReason);
    edit_box_->selectAll();
    Set_Editor_Colour(edit_box_, true);
  } else {
    const T_ComboBox_Fill fill = edit_->Combo_Fill();
    combo_->clear();
    combo_->addItems(fill.Texts);
    combo_->setCurrentIndex(fill.Selected);
    follower_->Follow(combo_, cell, [this](const QRect& r) { Place_Combo(r); });
    combo_->view()->setMinimumWidth(combo_->view()->sizeHintForColumn(0) + 20);
    combo_->show();
    combo_->raise();
    combo_->setFocus(Qt::OtherFocusReason);
    Set_Editor_Colour(combo_, true);
    combo_->showPopup();
  }
}

void TParam_Grid_Editing::Close_Editors() {
  follower_->Stop();
  closing_ = true;
  if (combo_->isVisible()) combo_->hidePopup();
  edit_box_->hide();
  combo_->hide();
  closing_ = false;
  edit_->Editor_Closed();
  edit_row_ = -1;
}

void TParam_Grid_Editing::Edit_Exit() {
  const bool had_focus = edit_box_->hasFocus() || combo_->hasFocus();
  Close_Editors();
  if (had_focus) grid_->setFocus();
}

void TParam_Grid_Editing::Editor_Left(QWidget* editor) {
  Set_Editor_Colour(editor, false);
  if (editor->isHidden()) return;
  closing_ = true;
  if (editor == combo_) combo_->hidePopup();
  editor->hide();
  closing_ = false;
  edit_->Editor_Closed();
  edit_row_ = -1;
}

void TParam_Grid_Editing::Show_Commit(const T_Grid_Commit& c) {
  switch (c.Result) {
    case T_Grid_Commit::Bad_Text:
      break;
    case T_Grid_Commit::Refused: {
      // The table now holds the refusal ("?"): the cell shows it in red.
      const int param = edit_->Edit_Param();
      const int column = edit_->Edit_Axis() == 1 ? 2 : 1;
      model_->Set_Cell_Text(edit_row_, column, Param_Value_Text(model_->Table(), param, edit_->Edit_Axis()));
      break;
    }
    case T_Grid_Commit::No_Entry:
      break;
    case T_Grid_Commit::Written:
      model_->Set_Cell_Text(edit_row_, c.Column, c.Text);
      break;
  }
}

void TParam_Grid_Editing::Edit_Enter_Key() {
  const int row = edit_row_;
  const T_Grid_Commit c = edit_->Commit_Edit(edit_box_->text());
  edit_row_ = row;
  Show_Commit(c);
  if (c.Result != T_Grid_Commit::Written) {
    if (edit_box_->isVisible()) edit_box_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (c.Keep_Open) {
    edit_box_->setText(c.Text);
    edit_box_->selectAll();
    edit_box_->setFocus(Qt::OtherFocusReason);
    return;
  }
  Close_Editors();
  grid_->setFocus();
}

void TParam_Grid_Editing::Edit_Esc_Key() {
  closing_ = true;
  edit_box_->hide();
  closing_ = false;
  grid_->setFocus();
  edit_->Cancel_Edit();
  edit_row_ = -1;
}

void TParam_Grid_Editing::Combo_Commit(int chosen) {
  if (!combo_->isVisible()) return;
  const int row = edit_row_;
  const T_Grid_Commit c = edit_->Commit_Combo(chosen);
  edit_row_ = row;
  Show_Commit(c);
  Close_Editors();
  grid_->setFocus();
}

void TParam_Grid_Editing::Combo_Cancel() {
  edit_->Cancel_Combo();
  Close_Editors();
  grid_->setFocus();
}

bool TParam_Grid_Editing::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (watched == grid_viewport_) {
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() != Qt::LeftButton) return false;
      const QModelIndex index = grid_->indexAt(m->pos());
      if (!index.isValid()) return false;
      const bool remembered = index.row() == edit_->Row() && index.column() == edit_->Column();
      // A first click selects through the view; the click on the remembered
      // cell and the double click open its editor.
      if (t == QEvent::MouseButtonPress && !remembered) return false;
      if (grid_->currentIndex() != index) grid_->setCurrentIndex(index);
      Cell_Event(index, m->modifiers() & Qt::ControlModifier);
      // The list opened under the pointer; this press's release goes to it.
      opening_press_ = combo_->view()->isVisible();
      return true;
    }
    return false;
  }
  if (watched == header_viewport_) {
    if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        On_Header_Released)
      On_Header_Released();
    return false;
  }
  if (watched == edit_box_) {
    if (t == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Edit_Enter_Key();
        return true;
      }
      if (key == Qt::Key_Escape) {
        Edit_Esc_Key();
        return true;
      }
    } else if (t == QEvent::FocusIn) {
      Set_Editor_Colour(edit_box_, true);
    } else if (t == QEvent::FocusOut && !closing_ && !follower_->Moving() &&
               follower_->Leaves(static_cast<QFocusEvent*>(event))) {
      Editor_Left(edit_box_);
    } else if (t == QEvent::Hide && !closing_ && !follower_->Moving() && !event->spontaneous()) {
      // Hidden with its page: left.
      Editor_Left(edit_box_);
    }
    return false;
  }
  if (watched == combo_list_viewport_) {
    // The release of the press that opened the list is no choice, however
    // late it comes (the list takes a release after the double-click
    // interval as the choice of its current entry, highlighted or not). The
    // list stays open.
    if (t == QEvent::MouseButtonPress) {
      opening_press_ = false;
    } else if (t == QEvent::MouseButtonRelease && opening_press_) {
      opening_press_ = false;
      return true;
    }
    return false;
  }
  if (watched == combo_list_) {
    if (t == QEvent::Hide) opening_press_ = false;  // the list closed
    // The list makes its first entry the current one when it gets the focus,
    // without highlighting it, and takes Enter (as a shortcut override,
    // before the key press) as the choice of its current entry. Only a
    // highlighted entry is chosen: with none, Enter closes the editor and
    // nothing is written.
    if ((t == QEvent::ShortcutOverride || t == QEvent::KeyPress) && combo_->isVisible()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
      const QAbstractItemView* list = combo_->view();
      if (list->selectionModel()->isSelected(list->currentIndex())) return false;  // the list chooses it
      combo_->hidePopup();
      Combo_Commit(-1);
      return true;
    }
    return false;
  }
  if (watched == combo_) {
    if (t == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Combo_Commit(combo_->currentIndex());  // -1 while the box shows no entry
        return true;
      }
      if (key == Qt::Key_Escape) {
        Combo_Cancel();
        return true;
      }
      if (Closed_Box_Takes_Key(combo_, static_cast<QKeyEvent*>(event))) return true;
    } else if (t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
               !combo_->view()->isVisible()) {
      // The box drops its list down under the pointer; this press's release
      // goes to it.
      opening_press_ = true;
    } else if (t == QEvent::Wheel) {
      // Nor by the wheel: the notch scrolls the grid.
      Pass_Wheel_To(grid_->viewport(), static_cast<QWheelEvent*>(event));
      return true;
    } else if (t == QEvent::FocusIn) {
      Set_Editor_Colour(combo_, true);
    } else if (t == QEvent::FocusOut && !closing_ && !follower_->Moving() && !combo_->view()->isVisible() &&
               follower_->Leaves(static_cast<QFocusEvent*>(event))) {
      // (The focus going to the combo's own drop-down list does not leave it.)
      Editor_Left(combo_);
    } else if (t == QEvent::Hide && !closing_ && !follower_->Moving() && !event->spontaneous()) {
      // Hidden with its page: left.
      Editor_Left(combo_);
    }
    return false;
  }
  return QObject::eventFilter(watched, event);
}

// ---- Context menu ---------------------------------------------------------------

bool TParam_Grid_Editing::Popup_At(const QPoint& viewport_pos, const QPoint& global_pos) {
  const QModelIndex index = grid_->indexAt(viewport_pos);
  const int old_row = edit_->Row();
  bool moved = false;
  const TGrid_Popup p = edit_->Popup(index.isValid() ? index.row() : -1, index.column(), false,
                                     model_->rowCount(), moved);
  if (moved) {
    Close_Editors();
    Update_Row(old_row);
    Update_Row(index.row());
  }
  if (index.isValid() && grid_->currentIndex() != index) grid_->setCurrentIndex(index);
  if (p == TGrid_Popup::Bubble) {
    Show_Param_Info_Bubble(index.row(), index.column(), global_pos);
    return false;
  }
  if (p != TGrid_Popup::Menu || !popup_) return false;
  for (QAction* a : popup_->actions())
    a->setVisible(a->objectName().startsWith(QLatin1String("MenuItem_Param_Add")));
  popup_->setProperty("Popup_Component", QVariant::fromValue<QObject*>(grid_));
  popup_->popup(global_pos);
  return true;
}

void TParam_Grid_Editing::Menu_Triggered(QAction* action) {
  if (!popup_ || popup_->property("Popup_Component").value<QObject*>() != grid_) return;
  if (!action->objectName().startsWith(QLatin1String("MenuItem_Param_Add"))) return;
  edit_->Add_Selected_Param(action->data().toInt(), Monitor_Target);
}

void TParam_Grid_Editing::Show_Param_Info_Bubble(int row, int column, const QPoint& global_pos) {
  const int param = model_->Param_Index(row);
  if (!bubble_ || param < 0) return;
  TColumnText text(2, bubble_->Label_Info_Text->font());
  for (const auto& [first, second] : Param_Info_Lines(model_->Table(), param, Link_Online()))
    text.AddLn(first + TColumnText::Separator() + second);
  bubble_->Text(text.GetString());
  bubble_->Background_Style(15333887, 16055295, true);
  bubble_->Border_Style(0, 1);
  const QRect cell = grid_->visualRect(model_->index(row, column));
  const QRect screen(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  bubble_->Show_Info(QPoint(global_pos.x(), screen.center().y()));
  bubble_->AutoHide_SGridCell(screen, grid_);
}

// ---- Column fit ------------------------------------------------------------------

void TParam_Grid_Editing::Fit_Param_Grid_Column(int column) {
  const QString header = model_->headerData(column, Qt::Horizontal).toString();
  const std::vector<T_Fit_Text> texts = Param_Column_Fit_Texts(model_->Table(), model_->Rows(), header, column);
  if (texts.empty()) return;
  QFont bold = grid_->font();
  bold.setBold(true);
  const QFontMetrics regular_m(grid_->font());
  const QFontMetrics bold_m(bold);
  int widest = 0;
  for (const T_Fit_Text& t : texts)
    widest = std::max(widest, (t.Bold ? bold_m : regular_m).horizontalAdvance(t.Text));
  // A section holds the cell and its grid line.
  grid_->setColumnWidth(column, Fit_Column_Width(widest) + 1);
}
