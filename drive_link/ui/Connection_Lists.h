// The two lists of the connection page and the scan progress bar: the
// adapter list (ListView_Adaptery) and the device list
// (ListView_Zarizeni_na_Sbernici) as owner-drawn report lists with their
// columns, captions, check marks and accessible names, filled from the rows of
// Adapter_List and Scan_BUS_Funkce.
//
// Every function runs on the UI thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "Adapter_List.h"
#include "Scan_BUS_Funkce.h"

class QProgressBar;
class QTreeWidget;

// ---- Adapter list --------------------------------------------------------------

// Tag 1, painters, the six columns with their widths and captions (the
// adapter-name column hidden), the list width (sum of the widths + 4), single
// row selection, accessible names of the list and its header.
void Init_Adapter_List_View(QTreeWidget* list);
// Refills the rows; the selected adapter stays selected (none when it is
// gone); without a selection before, row 0 is selected.
void Fill_Adapter_List_View(QTreeWidget* list, const std::vector<TAdapter_Row>& rows);
// Name and address of the first selected row; nullopt when none is selected.
std::optional<TSelected_Adapter> Get_Selected_Adapter(const QTreeWidget* list);
// Selects the first row of that adapter name; no change when there is none.
void Select_Adapter_By_Name(QTreeWidget* list, const QByteArray& adapter_name);

// ---- Device list ---------------------------------------------------------------

// Tag 2, painters, the eight columns with widths and captions, the list width,
// single row selection, accessible names of the list and its header.
void Init_Scan_ListView(QTreeWidget* list);
// Refills the rows and selects select_row (-1: none).
void Fill_Scan_ListView(QTreeWidget* list, const std::vector<TScan_Row>& rows, int select_row);
// Writes one row's texts and check mark.
void Show_Scan_Device_Row(QTreeWidget* list, int row, const TScan_Row& data);
// Address of the first selected row, parsed from its caption; false when no
// row is selected (any row counts, also one that answered more than once).
bool Get_Selected_Scan_IP(const QTreeWidget* list, uint32_t& ip);
std::optional<uint32_t> Selected_Scan_IP(const QTreeWidget* list);
// "IP Address: ..." text of the first selected row for the window caption;
// empty when none is selected.
QString Get_Selected_Scan_Info(const QTreeWidget* list);

// ---- Scan progress ----------------------------------------------------------------

// Range 0..256, position 0, accessible name.
void Init_Scan_Progress(QProgressBar* bar);
// Sets the position and repaints the bar at once.
void Set_Scan_Progress(QProgressBar* bar, int position);

// Shows a scan in the list and the bar: refills, completed rows and progress
// as the scan reports them, for as long as the three live.
void Connect_Scan_List(TBus_Scan* scan, QTreeWidget* list, QProgressBar* bar);
// Scan_Bus_Devices with the address selected in the list before the scan.
bool Scan_Bus_Devices(TBus_Scan* scan, const QTreeWidget* list);
