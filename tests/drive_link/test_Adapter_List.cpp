// Adapter list rows: columns from the library's records, the hide rule, the
// row kept selected after a refill, opening the selected adapter through the
// real library.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "Adapter_List.h"
#include "Default_Texts.h"
#include "INI_Parametry.h"
#include "Real_Comm_Library.h"

namespace {

// Builds a record the way the library fills one. It is zeroed first, both strings are capped one
// byte short of their fields, the address is stored in network order, the listed MAC bytes are
// copied from the front, and the record is valid by default.
T_Adapter_Info Record(const char* name, uint32_t ip_host_order, std::initializer_list<uint8_t> mac = {},
                      const char* description = "", uint32_t valid = 1) {
  T_Adapter_Info r;
  // Zeroing first means MAC bytes not listed stay 0, and both strings end in NUL, because strncpy
  // writes at most size - 1 bytes.
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  std::strncpy(r.Adapter_Name, name, sizeof r.Adapter_Name - 1);
  std::strncpy(r.Adapter_Description, description, sizeof r.Adapter_Description - 1);
  r.Adapter_IP = htonl(ip_host_order);
  int i = 0;
  for (uint8_t b : mac) r.Adapter_MAC[i++] = b;
  r.Adapter_Valid = valid;
  return r;
}

// Returns the row names in order, so the expectations can check both which records survive and
// their order.
QStringList Names(const std::vector<TAdapter_Row>& rows) {
  QStringList n;
  for (const TAdapter_Row& r : rows) n << QString::fromLatin1(r.Adapter_Name);
  return n;
}

}  // namespace

// The columns are derived per record. A valid flag of 0 gives "No" and no check mark. The address
// is printed from network order and the MAC as uppercase hex joined by '-'.
TEST(Adapter_Rows, ColumnsFromRecords) {
  const QString long_description = QStringLiteral("Intel(R) Ethernet Connection I219-LM with a very long driver name");
  struct Case {
    const char* what;
    T_Adapter_Info record;
    QStringList columns;  // Name, Description, IP, MAC, Support, hidden name
    bool checked;
  } cases[] = {
      {"loopback (the interface exists: its name is the friendly name)",
       Record("lo", 0x7F000001, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "lo"),
       {"lo", "lo", "127.0.0.1", "00-1A-2B-3C-4D-5E", "Yes", "lo"},
       true},
      {"unknown interface: empty friendly name; long description cut to 50 with an ellipsis",
       Record("eth9", 0xC0A80A05, {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03},
              "Intel(R) Ethernet Connection I219-LM with a very long driver name"),
       {"", long_description.left(49) + QChar(0x2026), "192.168.10.5", "AB-CD-EF-01-02-03", "Yes", "eth9"},
       true},
      {"record not valid: No, no check mark",
       Record("eth1", 0x0A000001, {1, 2, 3, 4, 5, 6}, "x", 0),
       {"", "x", "10.0.0.1", "01-02-03-04-05-06", "No", "eth1"},
       false},
      {"the empty record of an empty table",
       Record("", 0, {}, "", 0),
       {"", "", "0.0.0.0", "00-00-00-00-00-00", "No", ""},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TAdapter_Row row = Adapter_Row(c.record);
    EXPECT_EQ(row.Texts(), c.columns);
    EXPECT_EQ(row.Checked, c.checked);
    // The row keeps the address in the record's own network order.
    EXPECT_EQ(uint32_t(row.Adapter_IP), c.record.Adapter_IP);
  }
}

// Both fields are filled to their full size with no NUL. The row's name stops at the field end,
// 256 bytes, and the description is cut to 49 characters plus the ellipsis. The name column is
// empty here.
TEST(Adapter_Rows, NameAndDescriptionWithoutNulStayInsideTheirFields) {
  T_Adapter_Info r = Record("", 0x0A000001);
  std::memset(r.Adapter_Name, 'n', sizeof r.Adapter_Name);
  std::memset(r.Adapter_Description, 'd', sizeof r.Adapter_Description);
  const TAdapter_Row row = Adapter_Row(r);
  EXPECT_EQ(row.Adapter_Name, QByteArray(256, 'n'));
  EXPECT_EQ(row.Columns[Adapter_Col_Description], QString(49, QLatin1Char('d')) + QChar(0x2026));
  EXPECT_EQ(row.Columns[Adapter_Col_Name], QString());
}

// With hide set, records whose address is 0 (wlan0 and the empty record) are dropped. The count
// limits how many records are read, and a negative count gives no rows.
TEST(Adapter_Rows, HideRuleAndCount) {
  const T_Adapter_Info table[] = {Record("lo", 0x7F000001), Record("wlan0", 0), Record("eth0", 0x0A000002),
                                  Record("", 0, {}, "", 0)};
  struct Case {
    const char* what;
    int count;
    bool hide;
    QStringList names;
  } cases[] = {
      {"hidden: address 0 left out", 4, true, {"lo", "eth0"}},
      {"shown: every record", 4, false, {"lo", "wlan0", "eth0", ""}},
      {"count limits the records", 2, false, {"lo", "wlan0"}},
      {"negative count", -1, false, {}},
      {"one empty record, hidden", 1, true, {"lo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(Build_Adapter_Rows(table, c.count, c.hide)), c.names);
  }
  // Never more than the 16 records of the table.
  std::vector<T_Adapter_Info> many(KRV_Adapter_Table_Size, Record("eth0", 0x0A000002));
  // A count of 1000 is capped at KRV_Adapter_Table_Size records.
  EXPECT_EQ(Build_Adapter_Rows(many.data(), 1000, false).size(), size_t(KRV_Adapter_Table_Size));
  // A null table yields no rows.
  EXPECT_TRUE(Build_Adapter_Rows(nullptr, 3, false).empty());
}

// The table holds eth1 twice, and rows is built without hiding, so the empty record is row 1 and
// the two eth1 rows are rows 2 and 3.
TEST(Adapter_Rows, RowSelectedAfterRefill) {
  const T_Adapter_Info table[] = {Record("lo", 0x7F000001), Record("", 0, {}, "", 0), Record("eth1", 0x0A000001),
                                  Record("eth1", 0x0A000009)};
  const std::vector<TAdapter_Row> rows = Build_Adapter_Rows(table, 4, false);
  struct Case {
    const char* what;
    std::vector<TAdapter_Row> rows;
    std::optional<QByteArray> remembered;
    int row;
  } cases[] = {
      {"nothing selected before: row 0", rows, std::nullopt, 0},
      {"nothing selected, empty list", {}, std::nullopt, -1},
      {"selected adapter kept (first row of that name)", rows, QByteArray("eth1"), 2},
      {"the row of the empty record", rows, QByteArray(""), 1},
      {"selected adapter gone: none", rows, QByteArray("eth7"), -1},
      {"names compare exactly", rows, QByteArray("eth"), -1},
  };
  // With nothing remembered, the first row is chosen, or -1 if the list is empty. A remembered
  // name picks the first row of that exact name, or -1 if none matches. A prefix such as "eth"
  // does not match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Adapter_Row_After_Refill(c.rows, c.remembered), c.row);
  }
  EXPECT_EQ(Find_Adapter_Row(rows, "lo"), 0);
  // The name match is case-sensitive.
  EXPECT_EQ(Find_Adapter_Row(rows, "LO"), -1);
}

TEST(Adapter_Rows, VersionCaption) {
  // These captions show the number splitting into a major version, two minor digits, and a
  // six-digit date shown as dd.mm.20yy. 320250221 gives 3, 20 and 25.02.2021, and with no leading
  // digit the major version is 0.
  EXPECT_EQ(Comm_DLL_Version_Caption(320250221), QStringLiteral(" Comm DLL [x64] ver.: 3.20 - 25.02.2021"));
  EXPECT_EQ(Comm_DLL_Version_Caption(20250221), QStringLiteral(" Comm DLL [x64] ver.: 0.20 - 25.02.2021"));
}

// ---------------------------------------------------------------- real library

TEST(Adapter_Library, ListHoldsLoopbackWithItsFriendlyName) {
  TReal_Comm_Library lib(false);
  // The test stops here with the library's own error text if loading fails.
  ASSERT_TRUE(lib.Loaded()) << lib.Error().toStdString();
  const std::vector<TAdapter_Row> rows = Read_Adapter_Rows(lib.Api(), true);
  const int lo = Find_Adapter_Row(rows, "lo");
  ASSERT_GE(lo, 0);
  EXPECT_EQ(rows[size_t(lo)].Columns[Adapter_Col_Name], QStringLiteral("lo"));
  EXPECT_EQ(rows[size_t(lo)].Columns[Adapter_Col_IP], QStringLiteral("127.0.0.1"));
  EXPECT_EQ(rows[size_t(lo)].Columns[Adapter_Col_Support], QStringLiteral("Yes"));
  // A default CommApi yields no rows.
  EXPECT_TRUE(Read_Adapter_Rows(CommApi{}, true).empty()) << "no library: no rows";
}

TEST(Adapter_Library, OpeningTheSelectedAdapter) {
  TReal_Comm_Library lib(false);
  ASSERT_TRUE(lib.Loaded()) << lib.Error().toStdString();
  const CommApi& api = lib.Api();
  TGlobal_Parameters settings;
  // The "before" value lets each failing case check that settings are left untouched.
  settings.Net_Adapter = QStringLiteral("before");
  // The address is in network order, like the records the library returns.
  const TSelected_Adapter lo{"lo", htonl(0x7F000001)};

  struct Case {
    const char* what;
    std::optional<TSelected_Adapter> selected;
    bool interface_created;
    QString error;
  } cases[] = {
      {"no row selected", std::nullopt, true, "No network adapter selected."},
      {"adapter without an address", TSelected_Adapter{"wlan0", 0}, true, "Invalid network adapter IP address."},
      {"the library refuses (no interface)", lo, false, "Error of connection to the selected network adapter."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.interface_created) {
      // The first two cases create an interface, so their refusals come from checks made before
      // the library is asked.
      ASSERT_EQ(api.Create_Interface(), 0);
    }
    const TAdapter_Open_Result r = Open_Selected_Adapter(api, c.selected, settings);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error_Text, c.error);
    EXPECT_EQ(settings.Net_Adapter, QStringLiteral("before"));
    if (c.interface_created) {
      // Nothing was opened: a first open now succeeds.
      EXPECT_EQ(api.Open_Connection("lo"), 0);
      api.Close_Connection();
      api.Destroy_Interface();
    }
  }

  // On success, Net_Adapter takes the adapter's name, and the connection stays open: a second
  // Open_Connection returns 1.
  ASSERT_EQ(api.Create_Interface(), 0);
  const TAdapter_Open_Result r = Open_Selected_Adapter(api, lo, settings);
  EXPECT_TRUE(r.Ok);
  EXPECT_TRUE(r.Error_Text.isEmpty());
  EXPECT_EQ(settings.Net_Adapter, QStringLiteral("lo"));
  EXPECT_EQ(api.Open_Connection("lo"), 1) << "the connection is open";
  // Opening again while open: the library's "already open" is refused too.
  EXPECT_EQ(Open_Selected_Adapter(api, lo, settings).Error_Text,
            QStringLiteral("Error of connection to the selected network adapter."));
}
