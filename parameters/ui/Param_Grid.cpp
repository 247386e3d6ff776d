/*
 * Shows the parameter table as a grid. The model keeps rows_ (a map entry and the texts per row)
 * built by Fill_Param_Rows from the shared table. A map entry below Param_Caption_Row indexes a
 * parameter; at or above it, the row is a caption. Every model reset makes the view rebuild its
 * spans (caption rows over all columns, common parameters over both value columns) and select the
 * first row. The delegate paints value cells by the parameter's look for each axis. Value
 * refreshes emit dataChanged only for the rows the helper functions report.
 */
#include "Param_Grid.h"

#include <QPainter>

#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

// ---- Model ---------------------------------------------------------------------------

TParam_Grid_Model::TParam_Grid_Model(T_Param_Table& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int TParam_Grid_Model::rowCount(const QModelIndex& parent) const {
  // The table is flat: any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.Map.size());
}

int TParam_Grid_Model::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Param_Grid_Columns;
}

QVariant TParam_Grid_Model::data(const QModelIndex& index, int role) const {
  // An index beyond the rows or columns gives an empty variant for every role.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= Param_Grid_Columns) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return rows_.Text[index.row()][index.column()];
    case Qt::TextAlignmentRole:
      // The two value columns are right-aligned; the others are left-aligned.
      return index.column() == 1 || index.column() == 2 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                        : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Map_Entry_Role:
      return rows_.Map[index.row()];
    default:
      return {};
  }
}

QVariant TParam_Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  // value() yields an empty string for a section beyond the given texts.
  return header_.value(section);
}

void TParam_Grid_Model::Set_Header_Texts(const QStringList& texts) {
  header_ = texts;
  emit headerDataChanged(Qt::Horizontal, 0, Param_Grid_Columns - 1);
}

void TParam_Grid_Model::Fill(const T_Param_Filter& filter) {
  // Filling changes the rows and spans, so the model is reset; the view's reset handler rebuilds
  // the spans.
  beginResetModel();
  rows_ = Fill_Param_Rows(table_, filter);
  endResetModel();
}

void TParam_Grid_Model::Clear() {
  beginResetModel();
  rows_ = {};
  endResetModel();
}

void TParam_Grid_Model::Refresh_Values() {
  // Only the rows the helper reports get a dataChanged, covering the two value columns.
  for (int row : Refresh_Param_Grid_Values(table_, rows_)) emit dataChanged(index(row, 1), index(row, 2));
}

void TParam_Grid_Model::Show_Written_Values(const std::vector<int>& params, bool axis_1_present,
                                            bool axis_2_present) {
  for (int row : Show_Written_Param_Values(table_, rows_, params, axis_1_present, axis_2_present))
    emit dataChanged(index(row, 1), index(row, 2));
}

int32_t TParam_Grid_Model::Map_Entry(int row) const {
  // A row out of range gives -1.
  return row >= 0 && row < rowCount() ? rows_.Map[row] : -1;
}

int TParam_Grid_Model::Param_Index(int row) const {
  const int32_t e = Map_Entry(row);
  // Negative entries and caption entries both give -1; an entry equal to Param_Caption_Row is a
  // caption row, not a parameter.
  return e >= 0 && e < Param_Caption_Row ? e : -1;
}

// A row out of range maps to -1, so it is not a caption.
bool TParam_Grid_Model::Is_Caption_Row(int row) const { return Map_Entry(row) >= Param_Caption_Row; }

// Caption and out-of-range rows pass -1 to Is_Common_Param.
bool TParam_Grid_Model::Is_Common_Row(int row) const { return Is_Common_Param(table_, Param_Index(row)); }

int TParam_Grid_Model::Row_Of_Param(int param) const {
  // -1 marks "no parameter", so negatives are rejected before the linear search, which returns the
  // first matching row.
  if (param < 0) return -1;
  for (int r = 0; r < rowCount(); ++r)
    if (rows_.Map[r] == param) return r;
  return -1;
}

QString TParam_Grid_Model::Cell_Text(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= Param_Grid_Columns) return {};
  return rows_.Text[row][column];
}

void TParam_Grid_Model::Set_Cell_Text(int row, int column, const QString& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= Param_Grid_Columns) return;
  rows_.Text[row][column] = text;
  emit dataChanged(index(row, column), index(row, column));
}

// ---- Delegate ------------------------------------------------------------------------------

TCell_Painter Param_Value_Painter(TParam_Cell_Look look) {
  switch (look) {
    case TParam_Cell_Look::No_Value: return TCell_Painter::Grey_Right_2;
    case TParam_Cell_Look::Invalid: return TCell_Painter::Red_Right;
    case TParam_Cell_Look::Read_Only: return TCell_Painter::Blue_Right_2;
    case TParam_Cell_Look::Writable: return TCell_Painter::White_Right_Blue_Text;
  }
  // Reached only for a value outside the four looks.
  return TCell_Painter::White_Right;
}

namespace {

void Draw_Param_Cell(QPainter& p, const TGrid_Cell& c) {
  // If the delegate sits on another view, the cast fails and the cell is drawn plain white and
  // left-aligned.
  const auto* grid = qobject_cast<const TParam_Grid*>(c.grid);
  const TParam_Grid_Model* model = grid ? grid->Model() : nullptr;
  if (!model) {
    Draw_Cell_White_Left(p, c);
    return;
  }
  if (model->Is_Caption_Row(c.row)) {
    Draw_Row_Header_Dark(p, c.grid, c.row);
    return;
  }
  if (c.col == 1 || c.col == 2) {
    // A common parameter: one cell over both columns with its first axis.
    const bool common = model->Is_Common_Row(c.row);
    // A common row uses axis 0 and column 1's text for both value cells, matching the span over
    // columns 1 and 2.
    const int axis = common ? 0 : c.col - 1;
    const QString text = common ? model->Cell_Text(c.row, 1) : c.text;
    const int param = model->Param_Index(c.row);
    const TParam_Cell_Look look = Param_Cell_Look(model->Table(), param, axis);
    // Numbers and texts are cut at opposite ends when they overflow.
    const TText_Cut cut = Param_Value_Is_Number(model->Table(), param, axis) ? TText_Cut::Start : TText_Cut::End;
    Draw_Cell(p, Param_Value_Painter(look), c.rect, text, c.font, cut);
  } else {
    Draw_Cell_White_Left(p, c);
  }
  // Selection is per cell, but the frame runs across the whole row holding the current index.
  if (c.selected || grid->currentIndex().row() == c.row) Draw_Row_Focus_Frame(p, c.grid, c.row);
}

}  // namespace

TParam_Grid_Delegate::TParam_Grid_Delegate(QObject* parent) : TStringGrid_Delegate(parent) {
  On_Draw_Cell = Draw_Param_Cell;
}

// ---- View ------------------------------------------------------------------------------------

TParam_Grid::TParam_Grid(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("StringGrid_Param_Hl"));
  Setup_String_Grid(this, Param_Grid_Row_Height);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Single cells are selected; the row frame comes from the delegate.
  setSelectionBehavior(QAbstractItemView::SelectItems);
  delegate_ = new TParam_Grid_Delegate(this);
  setItemDelegate(delegate_);
  setShowGrid(false);
}

void TParam_Grid::Set_Model(TParam_Grid_Model* model) {
  model_ = model;
  setModel(model);
  if (!model) return;
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    // Reset replaces the rows, so the spans are rebuilt from the new rows.
    Apply_Spans();
    // The first row becomes the current one after every fill.
    if (model_->rowCount() > 0) setCurrentIndex(model_->index(0, 0));
  });
  Set_Design_Widths();
  Apply_Spans();
}

void TParam_Grid::Set_Design_Widths() {
  // A section holds the cell and its grid line.
  for (int c = 0; c < Param_Grid_Columns; ++c) setColumnWidth(c, Param_Grid_Column_Widths[c] + 1);
  Fit_Header_Captions(horizontalHeader());
}

void TParam_Grid::Apply_Spans() {
  // Old spans are cleared first so spans of the previous rows do not linger.
  clearSpans();
  if (!model_) return;
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (model_->Is_Caption_Row(r))
      setSpan(r, 0, 1, Param_Grid_Columns);
    else if (model_->Is_Common_Row(r))
      setSpan(r, 1, 1, 2);
  }
}

void TParam_Grid::Update_Row(int row) {
  if (row < 0) return;
  // The whole viewport width is repainted so the row-wide frame redraws; row -1 is skipped.
  viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void TParam_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The focus frame runs across the whole row.
  Update_Row(previous.row());
  Update_Row(current.row());
}
