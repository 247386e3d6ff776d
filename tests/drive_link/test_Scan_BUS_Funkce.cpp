// The bus scan: rows from the detection table (swap, repeated addresses),
// row texts from the identification answers and their statuses, and end to
// end against simulated drives through the real library: two drives, a drive
// answering twice, a silent drive, unsupported registers, a rescan while the
// identification runs, a failed detection, the thread ending on "no
// connection".
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <map>
#include <set>

#include "Default_Texts.h"
#include "INI_Parametry.h"
#include "Real_Comm_Library.h"
#include "Recording_Sink.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Faults.h"

using krv_sim::DriveSim;
using krv_sim::Identity;

namespace {

using TReg = std::pair<uint8_t, uint8_t>;

// The table holds addresses in network order, hence htonl. Hits is how many detection answers came
// from that address.
T_Detect_Entry Entry(uint8_t hits, uint32_t ip_host_order) { return T_Detect_Entry{hits, htonl(ip_host_order)}; }

// The read list answered with an identity's registers; the registers in `bad`
// answer status 1 (value 0).
TScan_Items Answers(const Identity& identity, const std::set<TReg>& bad = {}) {
  // Same as the drive-information helper but without overrides. A bad register gets status 1 and
  // keeps the value 0 from Init_Scan_Read_Items.
  std::map<TReg, uint32_t> values;
  for (const Identity::Reg& r : identity.registers()) values[{r.group, r.item}] = r.value;
  TScan_Items items = Init_Scan_Read_Items();
  for (T_RW_Item& it : items) {
    const TReg reg{it.Group, it.Item};
    if (bad.count(reg)) {
      it.Status = 1;
    } else {
      it.Value = int32_t(values[reg]);
    }
  }
  return items;
}

// Columns in order: IP, MAC, type, ID, the two axis names, firmware, status, as the end-to-end
// expectations list them.
QStringList Texts(const TScan_Row& row) { return row.Texts(); }

}  // namespace

// The list holds Scan_Read_Item_Count reads: group 0 items 0–4 and 13, groups 3 and 4 items 0–2,
// group 0 items 6–11, then 30 and 31. Every item starts as a plain read with value, status and
// array fields zeroed.
TEST(Scan_Read_List, RegistersInOrder) {
  const TReg expected[Scan_Read_Item_Count] = {{0, 0}, {0, 1}, {0, 2},  {0, 3}, {0, 4}, {0, 13}, {3, 0},
                                               {3, 1}, {3, 2}, {4, 0},  {4, 1}, {4, 2}, {0, 6},  {0, 7},
                                               {0, 8}, {0, 9}, {0, 10}, {0, 11}, {0, 30}, {0, 31}};
  const TScan_Items items = Init_Scan_Read_Items();
  for (int i = 0; i < Scan_Read_Item_Count; ++i) {
    SCOPED_TRACE(i);
    const T_RW_Item& it = items[size_t(i)];
    EXPECT_EQ(TReg(it.Group, it.Item), expected[i]);
    EXPECT_EQ(it.Command, Cmd_Read);
    EXPECT_EQ(it.Number, 0);
    EXPECT_EQ(int(it.Value), 0);  // packed field: compared as a copy
    EXPECT_EQ(it.Status, 0);
    EXPECT_EQ(int(it.Par_Array_Index), 0);  // packed field: compared as a copy
    EXPECT_EQ(int(it.Par_Array_Axis), 0);  // packed field: compared as a copy
  }
}

// Build_Scan_Rows makes one row per used entry (hits above 0), in table order. Only a single hit
// gets an empty status and a check mark; n hits give "Multiple identical IP (n)". MAC to firmware
// stay empty.
TEST(Scan_Rows, FromTheDetectionTable) {
  struct Case {
    const char* what;
    bool swap;
    QStringList captions;
    QStringList statuses;
    std::vector<bool> checked;
    // The Detect_IP expected in each used entry after the call, since swapping rewrites the table
    // itself.
    std::vector<uint32_t> table_after;  // host order
  } cases[] = {
      {"swap off",
       false,
       {"127.0.0.5", "127.0.0.6", "10.0.0.1"},
       {"", "Multiple identical IP (2)", "Multiple identical IP (3)"},
       {true, false, false},
       {0x7F000005, 0x7F000006, 0x0A000001}},
      {"swap on: the table keeps the swapped address",
       true,
       {"5.0.0.127", "6.0.0.127", "1.0.0.10"},
       {"", "Multiple identical IP (2)", "Multiple identical IP (3)"},
       {true, false, false},
       {0x0500007F, 0x0600007F, 0x0100000A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Value-initialised, so every entry has zero hits and counts as unused.
    TDetect_Table table{};
    table[0] = Entry(1, 0x7F000005);
    table[1] = Entry(2, 0x7F000006);
    // Entry 2 has zero hits, so the rows hold entries 0, 1 and 3, and Entry records which table
    // index each row came from.
    table[3] = Entry(3, 0x0A000001);  // an unused entry before it is skipped
    table[2] = Entry(0, 0x7F000009);
    // With swap on, the byte order of each used address is reversed in both the row and the table.
    // For example, 0x7F000005 becomes 0x0500007F, captioned as the reversed dotted address.
    const std::vector<TScan_Row> rows = Build_Scan_Rows(table, c.swap);
    ASSERT_EQ(rows.size(), 3u);
    const int entries[] = {0, 1, 3};
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i].Columns[Scan_Col_IP], c.captions[int(i)]);
      EXPECT_EQ(rows[i].Columns[Scan_Col_Status], c.statuses[int(i)]);
      EXPECT_EQ(rows[i].Checked, c.checked[i]);
      EXPECT_EQ(rows[i].Entry, entries[i]);
      EXPECT_EQ(rows[i].IP, htonl(c.table_after[i]));
      EXPECT_EQ(uint32_t(table[size_t(entries[i])].Detect_IP), htonl(c.table_after[i]));
      for (int col = Scan_Col_MAC; col <= Scan_Col_Firmware; ++col) EXPECT_TRUE(rows[i].Columns[col].isEmpty());
    }
    // Entry 2 has no hits and keeps its address even with swap on.
    EXPECT_EQ(uint32_t(table[2].Detect_IP), htonl(0x7F000009)) << "unused entries are not swapped";
  }
  // A table with no used entry yields no rows.
  TDetect_Table empty{};
  EXPECT_TRUE(Build_Scan_Rows(empty, true).empty());
}

// Apply_Identification fills the columns only when the result is 0. Otherwise it writes just the
// status text, from Comm_Result_Text or "code n". The check mark is set from the result in both
// directions.
TEST(Scan_Rows, TextsFromTheIdentification) {
  const Identity one = Identity::defaults(1);  // "20" stored with two spaces
  const Identity two = Identity::defaults(2);  // "40" stored with two zero bytes
  Identity odd = one;
  // Spaces at both ends are trimmed, and the empty piece still gets its separator, so "A--x-B-C"
  // is expected.
  odd.type = {" A  ", "", "x", "  B", "C"};
  // The negative ID keeps its sign and is grouped by threes with spaces.
  odd.id = -1234567;
  struct Case {
    const char* what;
    Identity identity;
    std::set<TReg> bad;
    int32_t result;
    QStringList columns;  // MAC .. Status
    bool checked;
  } cases[] = {
      {"every register answered",
       one,
       {},
       0,
       {"02:4B:52:56:00:01", "KRVD-2-20-A-BLU", "1 001", "Feeder X", "Feeder Y", "3.20.0.1 (Nov 28 2026, 09:15)",
        "OK"},
       true},
      {"type cut at the first zero byte",
       two,
       {},
       0,
       {"02:4B:52:56:00:02", "KRVD-2-40-B-RED", "1 002", "Press", "Conveyor", "3.21.2.0 (Dec 3 2026, 16:40)", "OK"},
       true},
      {"trimmed pieces, empty piece, negative grouped ID",
       odd,
       {},
       0,
       {"02:4B:52:56:00:01", "A--x-B-C", "-1 234 567", "Feeder X", "Feeder Y", "3.20.0.1 (Nov 28 2026, 09:15)", "OK"},
       true},
      {"firmware build unsupported: the dotted version only",
       one,
       {{0, 9}},
       0,
       {"02:4B:52:56:00:01", "KRVD-2-20-A-BLU", "1 001", "Feeder X", "Feeder Y", "3.20.0.1", "OK"},
       true},
      {"each column keeps its text when one of its registers fails; the row is still OK",
       one,
       {{0, 31}, {0, 4}, {0, 13}, {3, 1}, {4, 0}, {0, 6}},
       0,
       {"old", "old", "old", "old", "old", "old", "OK"},
       true},
      {"time-out: status text, no check mark, nothing else",
       one,
       {},
       KRV_Timeout,
       {"old", "old", "old", "old", "old", "old", "Timeout of receiving answer."},
       false},
      {"wrong answer", one, {}, KRV_Mismatch,
       {"old", "old", "old", "old", "old", "old", "Received data does not match buffer structure."}, false},
      {"a code without a text", one, {}, 18, {"old", "old", "old", "old", "old", "old", "code 18"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScan_Row row;
    row.Columns[Scan_Col_IP] = QStringLiteral("127.0.0.1");
    // Every column except IP starts as "old", so each case shows which columns were overwritten.
    for (int col = Scan_Col_MAC; col < Scan_Column_Count; ++col) row.Columns[col] = QStringLiteral("old");
    // Checked starts opposite to the expected result, which proves that Apply_Identification sets
    // it for success as well as failure.
    row.Checked = c.result != 0;
    Apply_Identification(row, c.result, Answers(c.identity, c.bad));
    // mid(1) drops the IP column, which the next line checks stays untouched.
    EXPECT_EQ(Texts(row).mid(1), c.columns);
    EXPECT_EQ(row.Columns[Scan_Col_IP], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(row.Checked, c.checked);
  }
}

// Scan_Row_After_Refill keeps the row whose address matches the previous selection. It falls back
// to row 0 when there is no selection or the address is gone, and gives -1 for an empty list.
TEST(Scan_Rows, SelectionAddressAndCaptionInfo) {
  TDetect_Table table{};
  table[0] = Entry(1, 0x7F000001);
  table[1] = Entry(2, 0x7F000002);
  std::vector<TScan_Row> rows = Build_Scan_Rows(table, false);
  EXPECT_EQ(Scan_Row_After_Refill(rows, std::nullopt), 0);
  EXPECT_EQ(Scan_Row_After_Refill(rows, htonl(0x7F000002)), 1) << "the selected device stays selected";
  EXPECT_EQ(Scan_Row_After_Refill(rows, htonl(0x7F000009)), 0) << "gone: row 0";
  EXPECT_EQ(Scan_Row_After_Refill({}, htonl(0x7F000002)), -1);

  // Scan_Row_IP parses the IP column back into network order and fails on text that is not an
  // address. A row with two hits still parses.
  uint32_t ip = 0;
  ASSERT_TRUE(Scan_Row_IP(rows[1], ip)) << "a row that answered twice can be selected";
  EXPECT_EQ(ip, htonl(0x7F000002));
  rows[0].Columns[Scan_Col_IP] = QStringLiteral("not an address");
  EXPECT_FALSE(Scan_Row_IP(rows[0], ip));

  // Scan_Row_Info builds a caption from the IP column and the two axis-name columns, separated by
  // runs of spaces.
  Apply_Identification(rows[1], 0, Answers(Identity::defaults(3)));
  EXPECT_EQ(Scan_Row_Info(rows[1]), QStringLiteral("IP Address: 127.0.0.2        Drive Name (Ax.1): Lift        "
                                                   "Drive Name (Ax.2): Turntable"));
}

// ---------------------------------------------------------------- end to end

class Bus_Scan_E2E : public ::testing::Test {
 protected:
  // Short time-outs keep the silent-drive cases quick; Give_Answers_Time raises only Comm_TimeOut.
  void SetUp() override {
    ASSERT_TRUE(lib.Opened()) << lib.Error().toStdString();
    settings.Scan_TimeOut = 200;
    settings.Comm_TimeOut = 100;
  }

  // For a case that counts the identification requests of drives that
  // answer: a loaded machine may keep an answer past the short time-out, and
  // the request would be sent again.
  void Give_Answers_Time() { settings.Comm_TimeOut = 2000; }

  // Scans and waits until the identification has ended.
  bool Scan_And_Finish(TBus_Scan& scan) {
    // The spy exists before the scan starts, so a finish emitted during Scan_Bus_Devices is caught
    // as well.
    QSignalSpy finished(&scan, &TBus_Scan::Identification_Finished);
    const bool ok = scan.Scan_Bus_Devices();
    // Identification results arrive as queued events, so the event loop must run until the finish
    // signal comes.
    EXPECT_TRUE(Serve_Events_Until([&] { return finished.count() > 0; }));
    return ok;
  }

  // Rows are looked up by their IP text, since detection answers may arrive in either order.
  static const TScan_Row* Row(const TBus_Scan& scan, const char* ip) {
    for (const TScan_Row& r : scan.Rows())
      if (r.Columns[Scan_Col_IP] == QLatin1String(ip)) return &r;
    return nullptr;
  }

  TReal_Comm_Library lib;
  TGlobal_Parameters settings;
  Recording_Sink sink;
};

TEST_F(Bus_Scan_E2E, TwoDrivesWithTheirRows) {
  Give_Answers_Time();
  DriveSim d1(1), d2(2);
  TBus_Scan scan(lib.Api(), settings);
  // Both spies are connected before the scan so that the emissions at its start are recorded.
  QSignalSpy progress(&scan, &TBus_Scan::Progress_Changed);
  QSignalSpy reset(&scan, &TBus_Scan::Rows_Reset);
  ASSERT_TRUE(Scan_And_Finish(scan));
  ASSERT_EQ(scan.Rows().size(), 2u);
  ASSERT_EQ(reset.count(), 1);
  // Rows_Reset carries the index of the selected row as its first argument.
  EXPECT_EQ(reset[0][0].toInt(), 0) << "row 0 selected";
  const TScan_Row* r1 = Row(scan, "127.0.0.1");
  const TScan_Row* r2 = Row(scan, "127.0.0.2");
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(Texts(*r1), QStringList({"127.0.0.1", "02:4B:52:56:00:01", "KRVD-2-20-A-BLU", "1 001", "Feeder X",
                                     "Feeder Y", "3.20.0.1 (Nov 28 2026, 09:15)", "OK"}));
  EXPECT_EQ(Texts(*r2), QStringList({"127.0.0.2", "02:4B:52:56:00:02", "KRVD-2-40-B-RED", "1 002", "Press",
                                     "Conveyor", "3.21.2.0 (Dec 3 2026, 16:40)", "OK"}));
  EXPECT_TRUE(r1->Checked && r2->Checked);
  // Unicast_Requests counts the requests addressed to one drive; both drives answer, so each needs
  // exactly one.
  EXPECT_EQ(Unicast_Requests(d1), 1u) << "one identification request of 20 reads";
  EXPECT_EQ(Unicast_Requests(d2), 1u);
  EXPECT_EQ(scan.Progress(), Scan_Progress_Max);
  // 0 at the start, then every 16 entries, then 256.
  QList<int> positions;
  for (const auto& args : progress) positions << args[0].toInt();
  QList<int> expected{0};
  // The loop gives 0, 16, …, 240, so the expected list starts 0, 0: one emission at the scan's
  // start and one at entry 0, 18 in all with the final 256.
  for (int i = 0; i < 256; i += 16) expected << i;
  expected << 256;
  EXPECT_EQ(positions, expected);
  // A successful scan shows no message box.
  EXPECT_TRUE(sink.boxes.empty());
}

// A doubled detection answer marks the row "Multiple identical IP (2)" without a check mark. The
// identification thread never sends to that drive, while the other drive is identified normally.
TEST_F(Bus_Scan_E2E, DriveAnsweringTwiceIsNeverIdentified) {
  DriveSim d1(1), d2(2);
  d2.add_fault(krv_sim::detect_twice());
  TBus_Scan scan(lib.Api(), settings);
  ASSERT_TRUE(Scan_And_Finish(scan));
  const TScan_Row* r2 = Row(scan, "127.0.0.2");
  ASSERT_TRUE(r2);
  EXPECT_EQ(Texts(*r2), QStringList({"127.0.0.2", "", "", "", "", "", "", "Multiple identical IP (2)"}));
  EXPECT_FALSE(r2->Checked);
  EXPECT_EQ(r2->Hits, 2);
  EXPECT_EQ(Unicast_Requests(d2), 0u);
  ASSERT_TRUE(Row(scan, "127.0.0.1"));
  EXPECT_EQ(Row(scan, "127.0.0.1")->Columns[Scan_Col_Status], QStringLiteral("OK"));
}

// A silent drive's row gets only the time-out status. Unsupported (4,2) empties the second
// axis-name column, and unsupported (0,8) leaves the firmware column as the dotted version alone.
TEST_F(Bus_Scan_E2E, SilentDriveAndUnsupportedRegisters) {
  DriveSim d1(1), d2(2);
  d2.add_fault(krv_sim::unicast_silence());
  d1.set_unsupported(0, 8);  // firmware build text
  d1.set_unsupported(4, 2);  // name of axis 2
  TBus_Scan scan(lib.Api(), settings);
  ASSERT_TRUE(Scan_And_Finish(scan));
  const TScan_Row* r1 = Row(scan, "127.0.0.1");
  const TScan_Row* r2 = Row(scan, "127.0.0.2");
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(Texts(*r2), QStringList({"127.0.0.2", "", "", "", "", "", "", "Timeout of receiving answer."}));
  EXPECT_FALSE(r2->Checked);
  // At least one request, since a request that times out may be sent again.
  EXPECT_GE(Unicast_Requests(d2), 1u);
  EXPECT_EQ(Texts(*r1), QStringList({"127.0.0.1", "02:4B:52:56:00:01", "KRVD-2-20-A-BLU", "1 001", "Feeder X", "",
                                     "3.20.0.1", "OK"}));
  EXPECT_TRUE(r1->Checked);
  EXPECT_EQ(scan.Progress(), Scan_Progress_Max);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(Bus_Scan_E2E, NoDeviceAnswers) {
  TBus_Scan scan(lib.Api(), settings);
  ASSERT_TRUE(Scan_And_Finish(scan));
  EXPECT_TRUE(scan.Rows().empty());
  EXPECT_EQ(scan.Progress(), Scan_Progress_Max);
  EXPECT_TRUE(sink.boxes.empty());
}

// The simulated drive answers detection with its address byte-reversed. With Swap_Scan_IP the scan
// reverses it back, so the row, the table entry and the identification request all use
// Sim_Drive_IP(3).
TEST_F(Bus_Scan_E2E, SwapSetting) {
  DriveSim::Options swapped;
  swapped.index = 3;
  swapped.swap_detect_ip = true;  // answers 3.0.0.127
  DriveSim d3(swapped);
  settings.Swap_Scan_IP = true;
  Give_Answers_Time();
  TBus_Scan scan(lib.Api(), settings);
  ASSERT_TRUE(Scan_And_Finish(scan));
  ASSERT_EQ(scan.Rows().size(), 1u);
  const TScan_Row& r = scan.Rows()[0];
  EXPECT_EQ(r.Columns[Scan_Col_IP], QStringLiteral("127.0.0.3"));
  EXPECT_EQ(r.Columns[Scan_Col_Type], QStringLiteral("KRVS-1-10-A-GRN")) << "identified at the swapped address";
  EXPECT_EQ(uint32_t(scan.Detect_Table()[0].Detect_IP), Sim_Drive_IP(3));
  EXPECT_EQ(Unicast_Requests(d3), 1u);
}

TEST_F(Bus_Scan_E2E, RescanWhileIdentifyingNeverWritesOldAnswersIntoTheNewList) {
  DriveSim d1(1), d2(2);
  // Drive 2 answers the detection later (entry 1) and not its identification,
  // so the first identification thread is waiting for it when the rescan comes.
  krv_sim::Fault_Rule late;
  // Delays drive 2's detection answer by 50 ms so that it lands after drive 1's and becomes the
  // second entry.
  late.action = krv_sim::Fault::Delay;
  late.command = krv_sim::Fault_Rule::Detect;
  late.delay_ms = 50;
  d2.add_fault(late);
  d2.add_fault(krv_sim::unicast_silence());
  TBus_Scan scan(lib.Api(), settings);
  // On a loaded machine drive 1 may answer later still: then the scan is
  // made again until drive 2 is the second entry.
  size_t received_2 = 0, sent_1 = 0;
  for (int scans = 1;; ++scans) {
    received_2 = d2.received_count();
    sent_1 = d1.sent_count();
    ASSERT_TRUE(scan.Scan_Bus_Devices());
    ASSERT_EQ(scan.Rows().size(), 2u);
    // Drive 2 must be the second row so that the thread has passed drive 1 and is waiting on drive
    // 2.
    if (scan.Rows()[1].Columns[Scan_Col_IP] == QStringLiteral("127.0.0.2")) break;
    ASSERT_LT(scans, 5) << "drive 2's late detection answer came first in every scan";
  }
  // No events are served: drive 1's answer waits in the queue while the
  // thread sends to drive 2.
  ASSERT_TRUE(d2.wait_received(received_2 + 2, std::chrono::seconds(10)));
  ASSERT_TRUE(d1.wait_sent(sent_1 + 2, std::chrono::seconds(10)));
  ASSERT_TRUE(scan.Thread_Running());

  // This time drive 1 stays silent and drive 2 answers.
  d1.add_fault(krv_sim::unicast_silence());
  d2.clear_faults();
  QSignalSpy changed(&scan, &TBus_Scan::Row_Changed);
  QSignalSpy finished(&scan, &TBus_Scan::Identification_Finished);
  ASSERT_TRUE(scan.Scan_Bus_Devices());  // stops the waiting thread without serving events
  ASSERT_TRUE(Serve_Events_Until([&] { return finished.count() > 0; }));
  const TScan_Row* r1 = Row(scan, "127.0.0.1");
  const TScan_Row* r2 = Row(scan, "127.0.0.2");
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(Texts(*r1), QStringList({"127.0.0.1", "", "", "", "", "", "", "Timeout of receiving answer."}))
      << "the first scan's answer of drive 1 never reaches the new list";
  EXPECT_EQ(r2->Columns[Scan_Col_Type], QStringLiteral("KRVD-2-40-B-RED"));
  // Only the new thread's two row updates arrive; the first thread's queued answer for drive 1 is
  // dropped.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(finished.count(), 1) << "the first thread's end is not reported";
}

// Detection fails on the closed connection. The list is still refilled (empty), one error box
// shows the library's text, no thread is made, and the drive receives nothing.
TEST_F(Bus_Scan_E2E, FailedDetectionShowsTheErrorAndStartsNoIdentification) {
  DriveSim d1(1);
  lib.Api().Close_Connection();
  TBus_Scan scan(lib.Api(), settings);
  QSignalSpy reset(&scan, &TBus_Scan::Rows_Reset);
  EXPECT_FALSE(scan.Scan_Bus_Devices());
  EXPECT_FALSE(scan.Thread_Exists());
  EXPECT_EQ(reset.count(), 1) << "the list is refilled from the table also after a failure";
  EXPECT_TRUE(scan.Rows().empty());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Network scan error:\n\n   - No created connection."));
  EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
  EXPECT_EQ(sink.boxes[0].buttons, unsigned(Btn_OK));
  EXPECT_EQ(d1.received_count(), 0u);
}

TEST_F(Bus_Scan_E2E, FullTableShowsItsRowsAndTheErrorWithoutIdentification) {
  // A copy of the library's API with the detection and send functions replaced for this test.
  CommApi api = lib.Api();
  // More devices than the table holds: the library fills all 256 entries and
  // reports code 5.
  api.Send_Device_Detect_Buffer = [](T_Detect_Entry* table, int32_t capacity, uint32_t) -> int32_t {
    // Entry i gets 0x7F010000 + i, so entry 255 is captioned as the last row checked below.
    for (int32_t i = 0; i < capacity; ++i) table[i] = T_Detect_Entry{1, htonl(0x7F010000u + uint32_t(i))};
    return KRV_Detect_Table_Full;
  };
  // Any identification request fails the test, which proves that none is started after code 5.
  api.Send_Buffer = [](T_RW_Item*, uint32_t, uint32_t, int32_t*, uint32_t) -> int32_t {
    ADD_FAILURE() << "no identification after a failed detection";
    return KRV_OK;
  };
  TBus_Scan scan(api, settings);
  // The scan returns false but still keeps all Detect_Table_Size rows that the table holds.
  EXPECT_FALSE(scan.Scan_Bus_Devices());
  EXPECT_FALSE(scan.Thread_Exists());
  ASSERT_EQ(scan.Rows().size(), size_t(Detect_Table_Size));
  EXPECT_EQ(scan.Rows()[255].Columns[Scan_Col_IP], QStringLiteral("127.1.0.255"));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Network scan error:\n\n   - Detected more devices than buffer size."));
}

TEST_F(Bus_Scan_E2E, NoConnectionEndsTheThreadAtOnce) {
  DriveSim d1(1), d2(2);
  CommApi api = lib.Api();
  // Static because the lambda below captures nothing; reset because a static keeps its value
  // across runs.
  static std::atomic<int> calls{0};
  calls = 0;
  api.Send_Buffer = [](T_RW_Item*, uint32_t, uint32_t, int32_t*, uint32_t) -> int32_t {
    ++calls;
    return KRV_No_Connection;
  };
  TBus_Scan scan(api, settings);
  QSignalSpy progress(&scan, &TBus_Scan::Progress_Changed);
  ASSERT_TRUE(Scan_And_Finish(scan));
  ASSERT_EQ(scan.Rows().size(), 2u);
  // A KRV_No_Connection result ends the identification thread after its first request.
  EXPECT_EQ(calls, 1) << "the thread ends after the first device";
  EXPECT_EQ(scan.Rows()[0].Columns[Scan_Col_Status], QStringLiteral("No created connection."));
  EXPECT_FALSE(scan.Rows()[0].Checked);
  EXPECT_EQ(scan.Rows()[1].Columns[Scan_Col_Status], QString());
  // The progress stays at its start value, and only the starting emission is seen.
  EXPECT_EQ(scan.Progress(), 0) << "no final progress step";
  EXPECT_EQ(progress.count(), 1);
}

TEST_F(Bus_Scan_E2E, ClearStopsAndEmptiesTheList) {
  DriveSim d1(1), d2(2);
  d2.add_fault(krv_sim::unicast_silence());
  TBus_Scan scan(lib.Api(), settings);
  ASSERT_TRUE(scan.Scan_Bus_Devices());
  // Waits until drive 2 has received both detection and identification, so the thread is blocked
  // on the silent drive when Clear comes.
  ASSERT_TRUE(d2.wait_received(2, std::chrono::seconds(10)));
  QSignalSpy reset(&scan, &TBus_Scan::Rows_Reset);
  QSignalSpy changed(&scan, &TBus_Scan::Row_Changed);
  scan.Clear();
  EXPECT_FALSE(scan.Thread_Exists());
  EXPECT_TRUE(scan.Rows().empty());
  ASSERT_EQ(reset.count(), 1);
  // Rows_Reset with -1 means no row is selected.
  EXPECT_EQ(reset[0][0].toInt(), -1);
  EXPECT_EQ(scan.Progress(), 0);
  // Answers already queued are processed here, but Clear has made them ineffective.
  QCoreApplication::processEvents();
  EXPECT_EQ(changed.count(), 0) << "answers still queued are dropped";
  EXPECT_EQ(scan.Progress(), 0);
  scan.Clear();  // again: nothing to stop
  EXPECT_TRUE(scan.Rows().empty());
}

// A QCoreApplication must exist for QSignalSpy and for the event loop that delivers the scan's
// queued results.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
