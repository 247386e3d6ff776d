// The parameter grid StringGrid_Param_Hl: a table view of the parameter table
// with one caption row per basic group and one row per listed parameter in
// five columns (name, value of axis 1, value of axis 2, unit, description).
//
// The model keeps the rows of the last fill with their row map
// (T_Pole_Indexu_Param: entry r is what row r shows) and rewrites the
// monitored rows' values on refresh. The view shows a caption row as one
// cell across the grid and a common parameter's value as one cell across
// both value columns. The delegate draws every cell with the shell's cell
// painters; the column header is drawn as the grid's header row.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include "Param_Func.h"
#include "StringGrid_Prvky.h"

// Column widths as designed, grid lines excluded, and the height of a row.
constexpr int Param_Grid_Column_Widths[Param_Grid_Columns] = {165, 150, 150, 70, 220};
constexpr int Param_Grid_Row_Height = 22;

class TParam_Grid_Model : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The row map entry of a row (data role of every cell).
  static constexpr int Map_Entry_Role = Qt::UserRole + 1;

  explicit TParam_Grid_Model(T_Param_Table& table, QObject* parent = nullptr);
  T_Param_Table& Table() const { return table_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void Set_Header_Texts(const QStringList& texts);
  // Rebuilds every row for the filter.
  void Fill(const T_Param_Filter& filter);
  // No rows.
  void Clear();
  // Rewrites the value texts of the monitored rows that changed.
  void Refresh_Values();
  // Rewrites the value texts of the parameters' rows (columns of the axes present).
  void Show_Written_Values(const std::vector<int>& params, bool axis_1_present, bool axis_2_present);

  const T_Pole_Indexu_Param& Row_Map() const { return rows_.Map; }
  const T_Param_Grid_Rows& Rows() const { return rows_; }
  // The map entry of a row; -1 outside the rows.
  int32_t Map_Entry(int row) const;
  // The parameter a row shows; -1 for a caption row or outside the rows.
  int Param_Index(int row) const;
  bool Is_Caption_Row(int row) const;
  // A parameter row of a common parameter: one value across both columns.
  bool Is_Common_Row(int row) const;
  // The row that shows a parameter; -1 when it is not listed.
  int Row_Of_Param(int param) const;
  QString Cell_Text(int row, int column) const;
  // Sets a cell's text (an edited value).
  void Set_Cell_Text(int row, int column, const QString& text);

 private:
  T_Param_Table& table_;
  T_Param_Grid_Rows rows_;
  QStringList header_;
};

// Draws the cells of the parameter grid: caption rows dark across the row,
// value cells by their look (grey without a value on that axis, red when not
// valid, blue when read-only, white with blue text when writable), the other
// cells white; the row of the current cell gets the focus frame.
class TParam_Grid_Delegate : public TStringGrid_Delegate {
  Q_OBJECT
 public:
  explicit TParam_Grid_Delegate(QObject* parent = nullptr);
};

// The painter chosen for a value cell of that look.
TCell_Painter Param_Value_Painter(TParam_Cell_Look look);

class TParam_Grid : public QTableView {
  Q_OBJECT
 public:
  explicit TParam_Grid(QWidget* parent = nullptr);
  // The grid shows this model from now on (it does not take ownership; a
  // destroyed model leaves the grid empty).
  void Set_Model(TParam_Grid_Model* model);
  TParam_Grid_Model* Model() const { return model_; }
  TParam_Grid_Delegate* Delegate() const { return delegate_; }
  // Column widths as designed, each at least as wide as its caption needs
  // in the grid's font (Fit_Header_Captions).
  void Set_Design_Widths();

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  // One cell per caption row and per common parameter's values.
  void Apply_Spans();
  void Update_Row(int row);

  QPointer<TParam_Grid_Model> model_;
  TParam_Grid_Delegate* delegate_ = nullptr;
};
