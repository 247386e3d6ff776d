/*
 * Exposes one monitor list as a three-column table and keeps the table view's selection in step
 * with the list, translating the view's 0-based rows to the list's 1-based rows. Changes flow both
 * ways. Clicks pass through currentChanged and selectionChanged into the list's Remember and
 * Select. The list's On_Changed callback resets the model and re-applies the list's block and
 * remembered cell through Show_List_Selection. The syncing_ flag marks that re-application, so its
 * own selection signals are not written back into the list. The destructor clears the callback
 * that the constructor set.
 */
#include "Monitor_Grid.h"

#include <QFontMetrics>
#include <algorithm>
#include <climits>
#include <QHeaderView>

#include "Grid_Param_Func.h"
#include "Param_Func.h"
#include "Param_Grid.h"

// ---- Model ---------------------------------------------------------------------------

TMonitor_Grid_Model::TMonitor_Grid_Model(T_Monitor_List& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

// Only the root index has rows, one per list entry; child indexes get none.
int TMonitor_Grid_Model::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.Count(); }

int TMonitor_Grid_Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Monitor_Columns; }

QVariant TMonitor_Grid_Model::data(const QModelIndex& index, int role) const {
  // Rows past the list's count give an empty variant instead of reading the list.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      // The list counts rows from 1, so view row 0 reads list row 1.
      return list_.Cell(index.row() + 1, index.column());
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TMonitor_Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  // value() gives an empty string for a section beyond the texts set, so a short list leaves that
  // caption blank.
  return header_.value(section);
}

void TMonitor_Grid_Model::Set_Header_Texts(const QStringList& texts) {
  header_ = texts;
  emit headerDataChanged(Qt::Horizontal, 0, Monitor_Columns - 1);
}

void TMonitor_Grid_Model::Refresh_Values() {
  // Only the value cells of the rows the list reports are repainted, with no model reset; a
  // reported list row 3 updates view row 2, column 1.
  for (int row : list_.Refresh_Values()) emit dataChanged(index(row - 1, 1), index(row - 1, 1));
}

void TMonitor_Grid_Model::Reload() {
  // The list holds the data, so the empty reset pair only makes the view query counts and cells
  // again.
  beginResetModel();
  endResetModel();
}

// ---- Painting ------------------------------------------------------------------------

namespace {

void Draw_Monitor_Cell(QPainter& p, const TGrid_Cell& c) {
  const auto* grid = qobject_cast<const TMonitor_Grid*>(c.grid);
  if (!grid) {
    Draw_Cell_White_Left(p, c);
    return;
  }
  const T_Monitor_List& list = grid->List();
  const int row = c.row + 1;
  // The remembered row gets the focus frame instead of the orange fill.
  const bool remembered = row == list.Remembered_Row();
  // Further selected rows of a block are orange.
  const bool other_selected = c.selected && !c.current && !remembered;
  if (c.col == 1) {
    if (other_selected) {
      Draw_Cell_Orange_Gradient_Right(p, c);
    } else {
      const int param = list.Param(row);
      const T_Param_Table& t = list.Table();
      // Grey when the parameter has no value on the grid's axis, red when it has one that is not
      // valid, otherwise blue.
      TCell_Painter painter = TCell_Painter::Blue_Right_2;
      if (!t.Param_Has_Value(param, list.Axis()))
        painter = TCell_Painter::Grey_Right_2;
      else if (!t.Param_Value_Valid(param, list.Axis()))
        painter = TCell_Painter::Red_Right;
      const TText_Cut cut = Param_Value_Is_Number(t, param, list.Axis()) ? TText_Cut::Start : TText_Cut::End;
      Draw_Cell(p, painter, c.rect, c.text, c.font, cut);
    }
  } else if (other_selected) {
    Draw_Cell_Orange_Gradient_Left(p, c);
  } else {
    Draw_Cell_White_Left(p, c);
  }
  // Drawn after the fill so the frame lies on top, on the current row as well as the remembered
  // one.
  if (c.current || remembered) Draw_Row_Focus_Frame(p, c.grid, c.row);
}

}  // namespace

// ---- View ------------------------------------------------------------------------------

TMonitor_Grid::TMonitor_Grid(T_Monitor_List& list, QWidget* parent) : QTableView(parent) {
  setObjectName(list.Axis() == 1 ? QStringLiteral("StringGrid_Monitor_A2") : QStringLiteral("StringGrid_Monitor_A1"));
  setProperty("Tag", list.Axis());
  model_ = new TMonitor_Grid_Model(list, this);
  // The returned horizontal header is used below to rewire the double click on a column border.
  QHeaderView* header = Setup_String_Grid(this, Monitor_Grid_Row_Height);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  Install_Grid_Painter(this)->On_Draw_Cell = Draw_Monitor_Cell;
  setModel(model_);
  // Widths are set after setModel, once the header has its three sections.
  Set_Design_Widths();
  // The view's own fit is replaced by the grid's.
  disconnect(header, SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
  connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
    Fit_Monitor_Grid_Column(column);
    emit Column_Fitted();
  });
  list.On_Changed = [this] {
    model_->Reload();
    Show_List_Selection();
  };
}

// Without this the list would call into a destroyed grid on its next change.
TMonitor_Grid::~TMonitor_Grid() { List().On_Changed = nullptr; }

void TMonitor_Grid::Set_Design_Widths() {
  for (int c = 0; c < Monitor_Columns; ++c) setColumnWidth(c, Monitor_Grid_Column_Widths[c] + 1);
  Fit_Header_Captions(horizontalHeader());
}

void TMonitor_Grid::Show_List_Selection() {
  const T_Monitor_List& list = List();
  // While set, currentChanged and selectionChanged leave the list alone, so rebuilding the view's
  // selection does not overwrite the block it comes from.
  syncing_ = true;
  selectionModel()->clearSelection();
  // A Selection_Top below 1 means no block; the view is then left with no selection.
  if (list.Count() > 0 && list.Selection_Top() >= 1) {
    const QItemSelection block(model_->index(list.Selection_Top() - 1, 0),
                               model_->index(list.Selection_Bottom() - 1, Monitor_Columns - 1));
    // Out-of-range memory is pulled into the grid: a remembered row 9 in a 5-row list becomes list
    // row 5, view row 4, and a column 7 becomes 2.
    const int row = std::clamp(list.Remembered_Row(), 1, list.Count());
    // NoUpdate moves the current cell without touching the selection; the block is selected in the
    // next step.
    selectionModel()->setCurrentIndex(model_->index(row - 1, std::clamp(list.Remembered_Column(), 0, 2)),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(block, QItemSelectionModel::Select);
  }
  syncing_ = false;
  viewport()->update();
}

void TMonitor_Grid::Update_Row(int row) {
  // An invalid index gives row -1, which is skipped.
  if (row < 0) return;
  viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void TMonitor_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  T_Monitor_List& list = List();
  // Read before Remember overwrites it, so the old remembered row can be repainted without its
  // frame.
  const int old = list.Remembered_Row() - 1;
  // Monitor_Grid_SelectCell: the new cell is the remembered one.
  if (!syncing_ && current.isValid()) list.Remember(current.row() + 1, current.column());
  Update_Row(old);
  Update_Row(previous.row());
  Update_Row(current.row());
}

void TMonitor_Grid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  if (syncing_) return;
  // top starts at the largest int so the first selected row replaces it; bottom stays -1 when
  // nothing is selected.
  int top = INT32_MAX, bottom = -1;
  for (const QModelIndex& i : selectionModel()->selectedRows()) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
  }
  // Selected view rows 2 to 4 become the list's block 3 to 5; with nothing selected, the current
  // row alone becomes the block.
  if (bottom >= 0)
    List().Select(top + 1, bottom + 1);
  else if (currentIndex().isValid())
    List().Select(currentIndex().row() + 1, currentIndex().row() + 1);
  viewport()->update();
}

void TMonitor_Grid::Fit_Monitor_Grid_Column(int column) {
  if (column < 0 || column >= Monitor_Columns) return;
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics regular_m(font());
  const QFontMetrics bold_m(bold);
  int widest = bold_m.horizontalAdvance(model_->Header_Text(column));
  for (int r = 1; r <= List().Count(); ++r)
    widest = std::max(widest, (column == 1 ? bold_m : regular_m).horizontalAdvance(List().Cell(r, column)));
  setColumnWidth(column, Fit_Column_Width(widest) + 1);
}
