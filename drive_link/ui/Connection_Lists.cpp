/*
 * Sets up and fills the connection page's two QTreeWidget report lists and the scan progress bar,
 * and reads selections back from them. Init_Report_List gives both lists their columns, width and
 * accessible names. The adapter list keeps each row's adapter name and address as item data on
 * column 0. The device list keeps only texts, so its address and info are parsed back from what
 * the row shows. Connect_Scan_List ties a TBus_Scan's signals to the refill, row and progress
 * functions, and every selection read takes the first selected top-level row.
 */
#include "Connection_Lists.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTreeWidget>

#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "StringGrid_Prvky.h"

namespace {

// Roles above Qt::UserRole, so they never collide with the roles Qt itself uses.
constexpr int Adapter_Name_Role = Qt::UserRole + 1;  // QByteArray on column 0
constexpr int Adapter_IP_Role = Qt::UserRole + 2;    // network order on column 0

// Columns, captions, widths and the accessible names of a report list.
void Init_Report_List(QTreeWidget* list, int tag, const TList_Column* columns, int count, int list_text_item) {
  Install_List_View_Painters(list, tag);
  // Updates stay off while the columns are rebuilt, so the list paints once at the end.
  list->setUpdatesEnabled(false);
  list->clear();
  list->setColumnCount(count);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsMovable(false);
  list->header()->setMinimumSectionSize(0);  // the narrow ID column keeps its width
  QStringList captions;
  QStringList shown;
  // A negative text_item gives an empty caption; only columns with a positive width join the
  // header's accessible name.
  for (int i = 0; i < count; ++i) {
    const QString caption = columns[i].text_item >= 0 ? Lang_Text(5, columns[i].text_item) : QString();
    captions << caption;
    if (columns[i].width > 0) shown << caption;
  }
  list->setHeaderLabels(captions);
  for (int i = 0; i < count; ++i) {
    list->setColumnWidth(i, columns[i].width);
    list->setColumnHidden(i, columns[i].width == 0);
  }
  Fit_Header_Captions(list->header());
  // The list is sized to its visible columns plus 4; for example, widths 30, 120 and 0 give 154.
  int width = 0;
  for (int i = 0; i < count; ++i)
    if (!list->isColumnHidden(i)) width += list->columnWidth(i);
  list->resize(width + 4, list->height());
  list->setAccessibleName(Lang_Text(5, list_text_item));
  list->header()->setAccessibleName(shown.join(QStringLiteral(", ")));
  list->setUpdatesEnabled(true);
}

void Set_Row(QTreeWidgetItem* item, const QString* columns, int count, bool checked) {
  for (int c = 0; c < count; ++c) item->setText(c, columns[c]);
  Set_List_Item_Checked(item, checked);
}

// Rows are scanned top to bottom, so when several are selected the topmost one wins.
QTreeWidgetItem* First_Selected(const QTreeWidget* list) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) return list->topLevelItem(i);
  return nullptr;
}

void Select_Row(QTreeWidget* list, int row) {
  // The selection is cleared first, so an out-of-range row such as -1 leaves nothing selected.
  list->clearSelection();
  if (row < 0 || row >= list->topLevelItemCount()) return;
  QTreeWidgetItem* item = list->topLevelItem(row);
  // Setting the current item as well moves the keyboard's current row along with the selection.
  list->setCurrentItem(item);
  item->setSelected(true);
}

// The device row as the list shows it (texts only).
TScan_Row Shown_Scan_Row(const QTreeWidgetItem* item) {
  // Built from the displayed texts, so parsing follows whatever the row shows, including changes
  // made by Show_Scan_Device_Row.
  TScan_Row row;
  for (int c = 0; c < Scan_Column_Count; ++c) row.Columns[c] = item->text(c);
  return row;
}

}  // namespace

// ---- Adapter list --------------------------------------------------------------

void Init_Adapter_List_View(QTreeWidget* list) {
  Init_Report_List(list, 1, Adapter_Columns, Adapter_Column_Count, 1);
}

void Fill_Adapter_List_View(QTreeWidget* list, const std::vector<TAdapter_Row>& rows) {
  list->setUpdatesEnabled(false);
  // Read before clear(), which deletes the items and their data; with no row selected it stays
  // empty and Adapter_Row_After_Refill picks the row.
  std::optional<QByteArray> remembered;
  for (int i = 0; i < list->topLevelItemCount(); ++i)  // with several selected rows the last one
    if (list->topLevelItem(i)->isSelected()) remembered = list->topLevelItem(i)->data(0, Adapter_Name_Role).toByteArray();
  list->clear();
  for (const TAdapter_Row& r : rows) {
    auto* item = new QTreeWidgetItem(list);
    Set_Row(item, r.Columns, Adapter_Column_Count, r.Checked);
    item->setData(0, Adapter_Name_Role, r.Adapter_Name);
    item->setData(0, Adapter_IP_Role, r.Adapter_IP);
  }
  Select_Row(list, Adapter_Row_After_Refill(rows, remembered));
  list->setUpdatesEnabled(true);
}

std::optional<TSelected_Adapter> Get_Selected_Adapter(const QTreeWidget* list) {
  const QTreeWidgetItem* item = First_Selected(list);
  if (!item) return std::nullopt;
  // toUInt gives 0 when the address data is missing.
  return TSelected_Adapter{item->data(0, Adapter_Name_Role).toByteArray(), item->data(0, Adapter_IP_Role).toUInt()};
}

void Select_Adapter_By_Name(QTreeWidget* list, const QByteArray& adapter_name) {
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    // Compares the raw name bytes; the first matching row is selected.
    if (list->topLevelItem(i)->data(0, Adapter_Name_Role).toByteArray() == adapter_name) {
      Select_Row(list, i);
      return;
    }
  }
}

// ---- Device list ---------------------------------------------------------------

void Init_Scan_ListView(QTreeWidget* list) { Init_Report_List(list, 2, Scan_Columns, Scan_Column_Count, 21); }

void Fill_Scan_ListView(QTreeWidget* list, const std::vector<TScan_Row>& rows, int select_row) {
  list->setUpdatesEnabled(false);
  list->clear();
  // The items belong to the list, which deletes them on the next clear.
  for (const TScan_Row& r : rows) Set_Row(new QTreeWidgetItem(list), r.Columns, Scan_Column_Count, r.Checked);
  Select_Row(list, select_row);
  list->setUpdatesEnabled(true);
}

void Show_Scan_Device_Row(QTreeWidget* list, int row, const TScan_Row& data) {
  // Out-of-range rows are ignored, so a row the list does not have yet is simply skipped.
  if (row < 0 || row >= list->topLevelItemCount()) return;
  Set_Row(list->topLevelItem(row), data.Columns, Scan_Column_Count, data.Checked);
}

bool Get_Selected_Scan_IP(const QTreeWidget* list, uint32_t& ip) {
  const QTreeWidgetItem* item = First_Selected(list);
  return item && Scan_Row_IP(Shown_Scan_Row(item), ip);
}

std::optional<uint32_t> Selected_Scan_IP(const QTreeWidget* list) {
  uint32_t ip = 0;
  if (!Get_Selected_Scan_IP(list, ip)) return std::nullopt;
  return ip;
}

QString Get_Selected_Scan_Info(const QTreeWidget* list) {
  const QTreeWidgetItem* item = First_Selected(list);
  return item ? Scan_Row_Info(Shown_Scan_Row(item)) : QString();
}

// ---- Scan progress ----------------------------------------------------------------

void Init_Scan_Progress(QProgressBar* bar) {
  bar->setRange(0, Scan_Progress_Max);
  // Shows the value over the maximum.
  bar->setFormat(QStringLiteral("%v / %m"));
  bar->setAccessibleName(Lang_Text(5, 22));
  Set_Scan_Progress(bar, 0);
}

void Set_Scan_Progress(QProgressBar* bar, int position) {
  bar->setValue(position);
  // repaint paints at once rather than waiting for the event loop, so the new position shows
  // before control returns to it.
  bar->repaint();
}

void Connect_Scan_List(TBus_Scan* scan, QTreeWidget* list, QProgressBar* bar) {
  // The list and the bar are the context objects, so each connection ends when its widget or the
  // scan is destroyed; the lambdas read the rows from the scan on every signal.
  QObject::connect(scan, &TBus_Scan::Rows_Reset, list,
                   [scan, list](int select_row) { Fill_Scan_ListView(list, scan->Rows(), select_row); });
  QObject::connect(scan, &TBus_Scan::Row_Changed, list, [scan, list](int row) {
    // Indices outside the scan's own rows are dropped before the list applies its range check.
    if (row >= 0 && row < int(scan->Rows().size())) Show_Scan_Device_Row(list, row, scan->Rows()[size_t(row)]);
  });
  QObject::connect(scan, &TBus_Scan::Progress_Changed, bar, [bar](int position) { Set_Scan_Progress(bar, position); });
}

bool Scan_Bus_Devices(TBus_Scan* scan, const QTreeWidget* list) {
  // The address is read from the list before the scan can refill it; it is nullopt when no row is
  // selected or its caption does not parse.
  return scan->Scan_Bus_Devices(Selected_Scan_IP(list));
}
