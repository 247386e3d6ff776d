// A monitor grid (StringGrid_Monitor_A1 / StringGrid_Monitor_A2): a table
// view of one monitor list in three columns (name, value, unit) under a
// header row, with row and range selection. The view's selection and
// current cell follow the list's selected block and remembered cell and
// back. Cells are drawn with the shell's painters: the value by its
// validity on the grid's axis (grey without a value, blue when valid, red
// when not valid), the other columns white; the selected rows other than the
// remembered one orange; the remembered row framed.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include "Monitor_Func.h"
#include "StringGrid_Prvky.h"

// Column widths as designed and the height of a row.
constexpr int Monitor_Grid_Column_Widths[Monitor_Columns] = {130, 70, 66};
constexpr int Monitor_Grid_Row_Height = 22;

class TMonitor_Grid_Model : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TMonitor_Grid_Model(T_Monitor_List& list, QObject* parent = nullptr);
  T_Monitor_List& List() const { return list_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void Set_Header_Texts(const QStringList& texts);
  QString Header_Text(int column) const { return header_.value(column); }
  // Refresh_Monitor_Grid_Values: the value column anew.
  void Refresh_Values();
  // The list's rows changed: every row anew.
  void Reload();

 private:
  T_Monitor_List& list_;
  QStringList header_;
};

class TMonitor_Grid : public QTableView {
  Q_OBJECT
 public:
  // Named StringGrid_Monitor_A1 for axis 0, StringGrid_Monitor_A2 for axis 1;
  // its "Tag" property is the axis.
  TMonitor_Grid(T_Monitor_List& list, QWidget* parent = nullptr);
  ~TMonitor_Grid() override;
  TMonitor_Grid_Model* Model() const { return model_; }
  T_Monitor_List& List() const { return model_->List(); }
  int Axis() const { return List().Axis(); }
  // Column widths as designed, each at least as wide as its caption needs.
  void Set_Design_Widths();
  // The view's selection and current cell from the list.
  void Show_List_Selection();
  // Fit_Monitor_Grid_Column: the widest of the header (bold) and the column's
  // texts (bold in the value column) + 10, or 30 under 20.
  void Fit_Monitor_Grid_Column(int column);

 signals:
  // A double click on a column border fitted the column.
  void Column_Fitted();

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  void Update_Row(int row);
  TMonitor_Grid_Model* model_ = nullptr;
  bool syncing_ = false;
};
