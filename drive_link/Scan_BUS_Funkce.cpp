/*
 * Turns one detection broadcast into the scan list, then completes its rows from identification
 * reads made on a thread of its own. TBus_Scan zeroes the detection table, broadcasts, builds the
 * rows, and starts TScan_Thread on copies of the table, the read list and the library table. The
 * thread reports through callbacks that TBus_Scan wraps into calls posted to the UI thread, each
 * carrying a shared pointer to the scan and the generation current at the start. Stopping or
 * rescanning raises the generation first, so the handlers drop anything an older thread left
 * queued.
 */
#include "Scan_BUS_Funkce.h"

#include <algorithm>
#include <cstring>

#include "Comm_Progress_Thread.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Konverzni_Funkce.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"
#include "Sync_Calls.h"
#include "Textove_Funkce.h"

namespace {

// Positions of the registers in the identification read list.
constexpr int Item_Type = 0;       // 5 items
// Offsets into Scan_Registers: each must equal the number of pairs listed before its group, or
// Apply_Identification reads the wrong answers.
constexpr int Item_ID = 5;         // 1
constexpr int Item_Name_1 = 6;     // 3
constexpr int Item_Name_2 = 9;     // 3
constexpr int Item_FW_Version = 12;  // 1
constexpr int Item_FW_Build = 13;  // 5
constexpr int Item_MAC = 18;       // 2: low, high

constexpr uint8_t Scan_Registers[Scan_Read_Item_Count][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4},  // type
    {0, 13},                                 // ID
    {3, 0}, {3, 1}, {3, 2},                  // name of axis 1
    {4, 0}, {4, 1}, {4, 2},                  // name of axis 2
    {0, 6},                                  // firmware version
    {0, 7}, {0, 8}, {0, 9}, {0, 10}, {0, 11},  // firmware build
    {0, 30}, {0, 31},                        // MAC low, high
};

// Checks items first to first + count - 1. A column built from several registers is written only
// when all of them answered with status 0.
bool All_OK(const TScan_Items& items, int first, int count) {
  for (int i = first; i < first + count; ++i)
    if (items[size_t(i)].Status != 0) return false;
  return true;
}

QString C(const TScan_Items& items, int i) { return Code4_To_Str(items[size_t(i)].Value); }

}  // namespace

TScan_Items Init_Scan_Read_Items() {
  TScan_Items items;
  // Zeroing the whole array first leaves every field not set below, such as Value and Status, at
  // 0.
  std::memset(static_cast<void*>(items.data()), 0, sizeof items);
  for (int i = 0; i < Scan_Read_Item_Count; ++i) {
    items[size_t(i)].Command = Cmd_Read;
    items[size_t(i)].Group = Scan_Registers[i][0];
    items[size_t(i)].Item = Scan_Registers[i][1];
  }
  return items;
}

QStringList TScan_Row::Texts() const {
  QStringList t;
  for (const QString& c : Columns) t << c;
  return t;
}

std::vector<TScan_Row> Build_Scan_Rows(TDetect_Table& table, bool swap) {
  std::vector<TScan_Row> rows;
  for (int i = 0; i < Detect_Table_Size; ++i) {
    T_Detect_Entry& e = table[size_t(i)];
    // Unused entries are skipped, yet Entry keeps the table index, which is the row number the
    // thread reports back.
    if (e.Hits == 0) continue;
    // The swap is written into the table itself. TBus_Scan copies this table into the thread
    // afterwards, so identification uses the swapped address.
    if (swap) e.Detect_IP = Swap_Bytes32(e.Detect_IP);
    TScan_Row row;
    row.Entry = i;
    row.IP = e.Detect_IP;
    row.Hits = e.Hits;
    row.Columns[Scan_Col_IP] = IPv4_To_Str(row.IP);
    if (row.Hits == 1) {
      row.Checked = true;
    } else {
      row.Columns[Scan_Col_Status] = Lang_Text(3, 7) + QStringLiteral(" (") + QString::number(row.Hits) + QLatin1Char(')');
    }
    rows.push_back(row);
  }
  return rows;
}

// With rows for A, B and C and B selected before, the result is 1; with an address no longer
// listed, it is 0.
int Scan_Row_After_Refill(const std::vector<TScan_Row>& rows, std::optional<uint32_t> previously_selected_ip) {
  if (rows.empty()) return -1;
  if (previously_selected_ip) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].IP == *previously_selected_ip) return int(i);
  }
  return 0;
}

void Apply_Identification(TScan_Row& row, int32_t result, const TScan_Items& a) {
  if (result != 0) {
    row.Checked = false;
    row.Columns[Scan_Col_Status] = Comm_Result_Text(result);
    return;
  }
  if (All_OK(a, Item_MAC, 2)) row.Columns[Scan_Col_MAC] = MAC_To_Str(a[Item_MAC].Value, a[Item_MAC + 1].Value);
  if (All_OK(a, Item_Type, 5)) {
    QStringList parts;
    // Each of the five type parts goes through Trim_Blanks and the parts are joined with '-', so
    // parts a, b, c, d, e give "a-b-c-d-e".
    for (int i = Item_Type; i < Item_Type + 5; ++i) parts << Trim_Blanks(C(a, i));
    row.Columns[Scan_Col_Type] = parts.join(QLatin1Char('-'));
  }
  if (All_OK(a, Item_ID, 1)) row.Columns[Scan_Col_ID] = Int_To_Str_Grouped(a[Item_ID].Value);
  if (All_OK(a, Item_Name_1, 3))
    row.Columns[Scan_Col_Name_1] = C(a, Item_Name_1) + C(a, Item_Name_1 + 1) + C(a, Item_Name_1 + 2);
  if (All_OK(a, Item_Name_2, 3))
    row.Columns[Scan_Col_Name_2] = C(a, Item_Name_2) + C(a, Item_Name_2 + 1) + C(a, Item_Name_2 + 2);
  if (All_OK(a, Item_FW_Version, 1)) {
    // The version register is formatted by IPv4_To_Str like an address. The build text is appended
    // only when all five build registers answered, as " (b0 b1b2, b3:b4)".
    QString fw = IPv4_To_Str(uint32_t(a[Item_FW_Version].Value));
    if (All_OK(a, Item_FW_Build, 5)) {
      const int b = Item_FW_Build;
      fw += QStringLiteral(" (") + C(a, b) + QLatin1Char(' ') + C(a, b + 1) + C(a, b + 2) + QStringLiteral(", ") +
            C(a, b + 3) + QLatin1Char(':') + C(a, b + 4) + QLatin1Char(')');
    }
    row.Columns[Scan_Col_Firmware] = fw;
  }
  // This is set after the columns, so a row with result 0 counts as good even when some of its
  // columns stayed empty.
  row.Checked = true;
  row.Columns[Scan_Col_Status] = Lang_Text(0, 2);
}

bool Scan_Row_IP(const TScan_Row& row, uint32_t& ip) {
  try {
    // When Str_To_IPv4 throws, the assignment never happens and ip keeps its old value.
    ip = Str_To_IPv4(row.Columns[Scan_Col_IP]);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

QString Scan_Row_Info(const TScan_Row& row) {
  const QString gap(8, QLatin1Char(' '));
  return Lang_Text(5, 30) + QStringLiteral(": ") + row.Columns[Scan_Col_IP] + gap + Lang_Text(5, 33) +
         QStringLiteral(": ") + row.Columns[Scan_Col_Name_1] + gap + Lang_Text(5, 34) + QStringLiteral(": ") +
         row.Columns[Scan_Col_Name_2];
}

// ---------------------------------------------------------------- the thread

TScan_Thread::TScan_Thread(const CommApi& api, const TDetect_Table& table, const TScan_Items& read_items,
                           int comm_timeout_ms, TReport report)
    : api_(api), table_(table), read_items_(read_items), comm_timeout_ms_(comm_timeout_ms), report_(std::move(report)) {
  // The thread is started in the body, after every member including stop_ and running_ has been
  // initialised, because Execute reads them at once.
  thread_ = std::thread([this] { Execute(); });
}

TScan_Thread::~TScan_Thread() { Stop(); }

void TScan_Thread::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void TScan_Thread::Execute() {
  // LV_Index advances for every table entry, identified or not, so it always equals i and matches
  // TScan_Row::Entry on the UI side.
  LV_Index = 0;
  bool no_connection = false;
  for (int i = 0; i < Detect_Table_Size && !stop_; ++i) {
    const T_Detect_Entry e = table_[size_t(i)];
    if (e.Hits == 1) {
      TScan_Items items = read_items_;
      int32_t item_error = 0;
      // A missing Send_Buffer is treated like a lost connection: it is reported once and then ends
      // the loop.
      const int32_t r = api_.Send_Buffer ? api_.Send_Buffer(items.data(), Scan_Read_Item_Count, e.Detect_IP,
                                                            &item_error, uint32_t(comm_timeout_ms_))
                                         : int32_t(KRV_No_Connection);
      Comm_Err = uint32_t(r);
      Data_Err = item_error;
      report_.Device_Identified(LV_Index, r, items);
      if (r == KRV_No_Connection) {
        no_connection = true;  // ends at once, without the final progress step
        break;
      }
    }
    ++LV_Index;
    // Progress is reported at entries 0, 16, ..., 240 with the entry index as position; the final
    // 256 follows the loop.
    if (i % 16 == 0) {
      Index = i;
      report_.Progress(Index);
    }
  }
  if (!no_connection) {
    Index = Scan_Progress_Max;
    report_.Progress(Index);
  }
  // Cleared before Finished is called, so Running is already false when the last report is posted.
  running_ = false;
  report_.Finished();
}

// ---------------------------------------------------------------- the scan

TBus_Scan::TBus_Scan(const CommApi& api, const TGlobal_Parameters& settings, QObject* parent)
    : QObject(parent),
      api_(api),
      settings_(settings),
      read_items_(Init_Scan_Read_Items()),
      self_(std::make_shared<TBus_Scan*>(this)) {
  std::memset(static_cast<void*>(table_.data()), 0, sizeof table_);
}

TBus_Scan::~TBus_Scan() {
  // Stopping first means no new call can be posted after self_ is cleared.
  Stop_Scan_Thread();
  *self_ = nullptr;  // calls still queued find nobody
}

bool TBus_Scan::Scan_Bus_Devices(std::optional<uint32_t> selected_ip) {
  // This also raises the generation, so answers from the previous scan are dropped from here on.
  Stop_Scan_Thread();
  std::memset(static_cast<void*>(table_.data()), 0, sizeof table_);
  Set_Progress(0);
  const int32_t result = api_.Send_Device_Detect_Buffer
                             ? api_.Send_Device_Detect_Buffer(table_.data(), Detect_Table_Size,
                                                              uint32_t(settings_.Scan_TimeOut_Used()))
                             : int32_t(KRV_No_Connection);
  // Rows are rebuilt and Rows_Reset is emitted before the result is checked, so the list is
  // refilled from whatever the table holds even when the broadcast failed.
  rows_ = Build_Scan_Rows(table_, settings_.Swap_Scan_IP);
  emit Rows_Reset(Scan_Row_After_Refill(rows_, selected_ip));
  if (result != 0) {
    Show_Message_Dialog(Lang_Text(3, 6) + QStringLiteral("\n\n   - ") + Comm_Result_Text(result), TMsg_Kind::Error,
                        Btn_OK, TMsg_Result::OK);
    return false;
  }
  // The thread's reports travel to this thread as posted calls that carry
  // copies and this scan's generation.
  Init_Sync_Calls();
  // Read after Stop_Scan_Thread raised it, so this scan's reports carry a number that no older
  // report had.
  const quint64 generation = generation_;
  const std::shared_ptr<TBus_Scan*> self = self_;
  TScan_Thread::TReport report;
  report.Device_Identified = [self, generation](int row, int result, const TScan_Items& answers) {
    // The posted call holds its own copy of the answers, because the thread's items are destroyed
    // after each device.
    Post_To_UI_Thread([self, generation, row, result, answers] {
      if (TBus_Scan* s = *self) s->On_Device_Identified(generation, row, result, answers);
    });
  };
  report.Progress = [self, generation](int position) {
    Post_To_UI_Thread([self, generation, position] {
      if (TBus_Scan* s = *self) s->On_Progress(generation, position);
    });
  };
  report.Finished = [self, generation] {
    Post_To_UI_Thread([self, generation] {
      if (TBus_Scan* s = *self) s->On_Finished(generation);
    });
  };
  // The thread gets table_ after Build_Scan_Rows swapped it, together with the communication
  // time-out as read now.
  thread_ = std::make_unique<TScan_Thread>(api_, table_, read_items_, settings_.Comm_TimeOut_Used(), report);
  return true;
}

void TBus_Scan::Stop_Scan_Thread() {
  // Whatever the old thread still has in the queue belongs to a finished generation.
  ++generation_;
  // The generation is raised even when no thread exists, and before the join, so reports the old
  // thread posts while it is being stopped also carry a stale generation.
  if (!thread_) return;
  thread_->Stop();  // the thread never waits for this one: no deadlock
  thread_.reset();
}

void TBus_Scan::Clear() {
  Stop_Scan_Thread();
  rows_.clear();
  emit Rows_Reset(-1);
  Set_Progress(0);
}

void TBus_Scan::On_Device_Identified(quint64 generation, int row, int result, const TScan_Items& answers) {
  if (generation != generation_) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // row is the table index, so the match is on Entry. Row_Changed gets the list position
    // instead, which differs once unused entries were skipped.
    if (rows_[i].Entry != row) continue;
    Apply_Identification(rows_[i], result, answers);
    emit Row_Changed(int(i));
    return;
  }
}

void TBus_Scan::On_Progress(quint64 generation, int position) {
  if (generation == generation_) Set_Progress(position);
}

void TBus_Scan::On_Finished(quint64 generation) {
  if (generation == generation_) emit Identification_Finished();
}

void TBus_Scan::Set_Progress(int position) {
  // Clamped to 0..256: 300 shows as 256 and -5 as 0.
  progress_ = std::clamp(position, 0, Scan_Progress_Max);
  emit Progress_Changed(progress_);
}
