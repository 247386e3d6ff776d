/*
 * Turns the library's fixed-size adapter records into list rows and opens the connection on the
 * chosen one. Read_Adapter_Rows hands the library export a zeroed table, Build_Adapter_Rows clamps
 * the count it returns and converts each record through Adapter_Row, and the page finds its
 * selection again by the hidden 8-bit name through Adapter_Row_After_Refill and Find_Adapter_Row.
 * Open_Selected_Adapter then passes that name to Open_Connection. No state is kept here: every
 * result is returned by value.
 */
#include "Adapter_List.h"

#include <net/if.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Konverzni_Funkce.h"
#include "Textove_Funkce.h"

namespace {

// A fixed-size text field up to its first NUL byte (the whole field when it
// has none).
QByteArray Field_Text(const char* field, size_t size) { return QByteArray(field, int(strnlen(field, size))); }

// Six upper-case hex bytes of two digits each, joined by '-': zero padding turns a byte of 5 into
// "05", so the text is always 17 characters long.
QString MAC_Text(const uint8_t mac[6]) {
  QStringList parts;
  for (int i = 0; i < 6; ++i) parts << QStringLiteral("%1").arg(mac[i], 2, 16, QLatin1Char('0')).toUpper();
  return parts.join(QLatin1Char('-'));
}

}  // namespace

// All columns in column order, the hidden adapter-name column included.
QStringList TAdapter_Row::Texts() const {
  QStringList t;
  for (const QString& c : Columns) t << c;
  return t;
}

QString Get_Adapter_Friendly_Name(const QByteArray& adapter_name) {
  // A name of IF_NAMESIZE bytes or more cannot be an interface name with its closing NUL, so it is
  // turned away before if_nametoindex, which returns 0 when no such interface exists.
  if (adapter_name.isEmpty() || adapter_name.size() >= IF_NAMESIZE) return QString();
  return if_nametoindex(adapter_name.constData()) != 0 ? QString::fromLocal8Bit(adapter_name) : QString();
}

TAdapter_Row Adapter_Row(const T_Adapter_Info& record) {
  TAdapter_Row row;
  row.Adapter_Name = Field_Text(record.Adapter_Name, sizeof record.Adapter_Name);
  row.Adapter_IP = record.Adapter_IP;
  // Only a valid field of exactly 1 checks the row, and the support column follows that flag.
  row.Checked = record.Adapter_Valid == 1;
  row.Columns[Adapter_Col_Name] = Get_Adapter_Friendly_Name(row.Adapter_Name);
  row.Columns[Adapter_Col_Description] = Cut_With_Ellipsis(
      QString::fromLocal8Bit(Field_Text(record.Adapter_Description, sizeof record.Adapter_Description)), 50);
  row.Columns[Adapter_Col_IP] = IPv4_To_Str(record.Adapter_IP);
  row.Columns[Adapter_Col_MAC] = MAC_Text(record.Adapter_MAC);
  row.Columns[Adapter_Col_Support] = Lang_Text(0, row.Checked ? 0 : 1);
  row.Columns[Adapter_Col_Adapter_Name] = QString::fromLocal8Bit(row.Adapter_Name);
  return row;
}

std::vector<TAdapter_Row> Build_Adapter_Rows(const T_Adapter_Info* records, int count, bool hide_invalid) {
  std::vector<TAdapter_Row> rows;
  if (!records) return rows;
  // A negative count yields no rows, and a count above the table size cannot read past it: 20
  // becomes 16.
  count = std::clamp(count, 0, KRV_Adapter_Table_Size);
  for (int i = 0; i < count; ++i) {
    // The hide rule tests the address, not the valid field, so a checked adapter without an
    // address is hidden as well.
    if (hide_invalid && records[i].Adapter_IP == 0) continue;
    rows.push_back(Adapter_Row(records[i]));
  }
  return rows;
}

std::vector<TAdapter_Row> Read_Adapter_Rows(const CommApi& api, bool hide_invalid) {
  if (!api.Adapters_List) return {};
  std::array<T_Adapter_Info, KRV_Adapter_Table_Size> table;
  // Entries the library leaves unfilled read as empty names and address 0, should the returned
  // count cover them.
  std::memset(static_cast<void*>(table.data()), 0, sizeof table);
  const int32_t n = api.Adapters_List(table.data());
  return Build_Adapter_Rows(table.data(), n, hide_invalid);
}

int Find_Adapter_Row(const std::vector<TAdapter_Row>& rows, const QByteArray& adapter_name) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Adapter_Name == adapter_name) return int(i);
  return -1;
}

// A remembered name that is gone gives -1: the selection is cleared instead of moving to another
// adapter.
int Adapter_Row_After_Refill(const std::vector<TAdapter_Row>& rows, const std::optional<QByteArray>& remembered) {
  if (remembered) return Find_Adapter_Row(rows, *remembered);
  return rows.empty() ? -1 : 0;
}

TAdapter_Open_Result Open_Selected_Adapter(const CommApi& api, const std::optional<TSelected_Adapter>& selected,
                                           TGlobal_Parameters& settings) {
  // The checks run in this order, and the settings change only after the library has accepted the
  // name.
  if (!selected) return {false, Lang_Text(3, 3)};
  if (selected->Adapter_IP == 0) return {false, Lang_Text(3, 2)};
  if (!api.Open_Connection || api.Open_Connection(selected->Adapter_Name.constData()) != 0)
    return {false, Lang_Text(3, 4)};
  settings.Net_Adapter = QString::fromLocal8Bit(selected->Adapter_Name);
  return {true, QString()};
}

QString Comm_DLL_Version_Caption(int32_t version) {
  return QStringLiteral(" Comm DLL [x64] ver.: ") + Comm_DLL_Version_Text(version);
}
