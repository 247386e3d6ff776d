// The network adapters of the connection page: one row per adapter that the
// library reports, the hide rule, which row stays selected after a refill,
// and opening the library's connection on the selected adapter.
//
// Everything here runs on the UI thread. The list widget (drive_link/ui)
// shows the rows; this module decides what they hold.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "KRL_Comm_Int_Func.h"

class TGlobal_Parameters;

// Columns of the adapter list.
enum TAdapter_Column : int {
  Adapter_Col_Name = 0,         // friendly name (the row caption)
  Adapter_Col_Description = 1,  // description, at most 50 characters
  Adapter_Col_IP = 2,           // dotted IPv4
  Adapter_Col_MAC = 3,          // "AA-BB-CC-DD-EE-FF"
  Adapter_Col_Support = 4,      // "Yes" / "No"
  Adapter_Col_Adapter_Name = 5, // the library's adapter name (hidden)
  Adapter_Column_Count = 6,
};

// Caption text-table items and widths of the columns (the hidden column has
// no caption: item -1, width 0).
struct TList_Column {
  int text_item;  // item of group 5 in the text table, -1 for none
  int width;
};
inline constexpr TList_Column Adapter_Columns[Adapter_Column_Count] = {
    {10, 250}, {14, 250}, {11, 90}, {12, 120}, {13, 66}, {-1, 0}};

struct TAdapter_Row {
  QString Columns[Adapter_Column_Count];
  bool Checked = false;     // the record's valid field is 1
  QByteArray Adapter_Name;  // 8-bit name the library opens the adapter by
  uint32_t Adapter_IP = 0;  // network byte order

  QStringList Texts() const;
};

// The friendly name the system gives the adapter: on Linux the interface
// name itself when such an interface exists; empty otherwise.
QString Get_Adapter_Friendly_Name(const QByteArray& adapter_name);

// One row from a library record (name and description are read up to their
// first NUL byte, never past their fields).
TAdapter_Row Adapter_Row(const T_Adapter_Info& record);

// The rows of the first count records (count is clamped to 0..16), in array
// order; records with address 0 are left out when hide_invalid is set.
std::vector<TAdapter_Row> Build_Adapter_Rows(const T_Adapter_Info* records, int count, bool hide_invalid);

// Asks the library for the adapters (Adapters_List with a zeroed table of 16)
// and builds the rows. No rows when the export is missing.
std::vector<TAdapter_Row> Read_Adapter_Rows(const CommApi& api, bool hide_invalid);

// First row whose hidden adapter name equals the name exactly; -1 when none.
int Find_Adapter_Row(const std::vector<TAdapter_Row>& rows, const QByteArray& adapter_name);

// Which row to select after a refill: with a remembered adapter name (the
// selected row before the refill) the first row of that name, -1 when it is
// gone; without one row 0, or -1 for an empty list.
int Adapter_Row_After_Refill(const std::vector<TAdapter_Row>& rows, const std::optional<QByteArray>& remembered);

// The selected adapter: its hidden name and its IPv4 address (network order).
struct TSelected_Adapter {
  QByteArray Adapter_Name;
  uint32_t Adapter_IP = 0;
};

// Outcome of opening an adapter: the error text to show in an error box
// ((3,3) no row selected, (3,2) address 0, (3,4) the library refused), empty
// on success.
struct TAdapter_Open_Result {
  bool Ok = false;
  QString Error_Text;
};

// Opens the library connection on the selected adapter (nullopt: no row is
// selected). On success the adapter name becomes the settings' Net_Adapter
// (saved with the next save of the settings). Shows nothing itself.
TAdapter_Open_Result Open_Selected_Adapter(const CommApi& api, const std::optional<TSelected_Adapter>& selected,
                                           TGlobal_Parameters& settings);

// Caption of the library version panel: " Comm DLL [x64] ver.: 3.20 - 25.02.2021".
QString Comm_DLL_Version_Caption(int32_t version);
