// The bus scan: one detection broadcast collects the address of every device
// on the opened adapter's segment, the scan list gets one row per address,
// and the bus-scan thread reads twenty identification registers from every
// device that answered exactly once and completes its row.
//
// Threads: TBus_Scan lives on the UI thread and owns the rows. TScan_Thread
// works on copies (its own detection table, read list and CommApi) and hands
// each answer over by a call posted to the UI thread (Sync_Calls) carrying a
// copy of the items and the scan generation; it never waits for the UI
// thread. Every stop and every new scan starts a new generation, and TBus_Scan
// drops whatever an older generation still had in the queue, so stopping
// cannot deadlock and an old scan never writes into a new list.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Adapter_List.h"
#include "KRL_Comm_Int_Func.h"

class TGlobal_Parameters;

constexpr int Detect_Table_Size = 256;
constexpr int Scan_Read_Item_Count = 20;
// Maximum of the scan progress.
constexpr int Scan_Progress_Max = 256;

using TDetect_Table = std::array<T_Detect_Entry, Detect_Table_Size>;
using TScan_Items = std::array<T_RW_Item, Scan_Read_Item_Count>;

// The identification read list: every item a read (Command 1) of, in order,
// (0,0)-(0,4) type, (0,13) ID, (3,0)-(3,2) name of axis 1, (4,0)-(4,2) name
// of axis 2, (0,6) firmware version, (0,7)-(0,11) firmware build text,
// (0,30)/(0,31) MAC address low and high part.
TScan_Items Init_Scan_Read_Items();

// Columns of the scan list.
enum TScan_Column : int {
  Scan_Col_IP = 0,  // the row caption
  Scan_Col_MAC = 1,
  Scan_Col_Type = 2,
  Scan_Col_ID = 3,
  Scan_Col_Name_1 = 4,
  Scan_Col_Name_2 = 5,
  Scan_Col_Firmware = 6,
  Scan_Col_Status = 7,
  Scan_Column_Count = 8,
};
inline constexpr TList_Column Scan_Columns[Scan_Column_Count] = {{30, 90},  {37, 110}, {31, 120}, {32, 35},
                                                                 {33, 115}, {34, 115}, {35, 215}, {36, 165}};

struct TScan_Row {
  QString Columns[Scan_Column_Count];
  bool Checked = false;  // a good row: answered once and identified
  int Entry = 0;         // index of the entry in the detection table
  uint32_t IP = 0;       // the address the row stands for (network order, after the swap)
  int Hits = 0;          // answers to the detection

  QStringList Texts() const;
};

// Rows of the used entries (hits not 0) in table order. With swap set, each
// used entry's address is byte-reversed in the table first, so identification
// and connection use the swapped address. One hit: empty status and checked;
// more: "Multiple identical IP (n)" and not checked.
std::vector<TScan_Row> Build_Scan_Rows(TDetect_Table& table, bool swap);

// Which row to select after a refill: the row of the previously selected
// address when it is still listed, otherwise row 0 (-1 for an empty list).
int Scan_Row_After_Refill(const std::vector<TScan_Row>& rows, std::optional<uint32_t> previously_selected_ip);

// Completes a row from one identification. A nonzero result: not checked, the
// result's text as status, nothing else changes. Result 0: each column is
// written only when every item it is built from has status 0, then the row is
// checked and its status is "OK".
void Apply_Identification(TScan_Row& row, int32_t result, const TScan_Items& answers);

// The address of a row, parsed from its caption; false when the caption is no
// IPv4 address.
bool Scan_Row_IP(const TScan_Row& row, uint32_t& ip);
// "IP Address: <caption>        Drive Name (Ax.1): <name 1>        Drive Name (Ax.2): <name 2>".
QString Scan_Row_Info(const TScan_Row& row);

// ---------------------------------------------------------------- the thread

// The identification loop on a thread of its own. It works on copies of the
// detection table, the read list and the library table, and reports through
// the callbacks, which it calls on its own thread (TBus_Scan posts them on to
// the UI thread); it never waits for anything but the library.
class TScan_Thread {
 public:
  struct TReport {
    // One identification: the row (= entry index), the library result and a
    // copy of the answered items.
    std::function<void(int row, int result, const TScan_Items& answers)> Device_Identified;
    std::function<void(int position)> Progress;
    // Last call of the thread, however the loop ended.
    std::function<void()> Finished;
  };

  // Starts the thread.
  TScan_Thread(const CommApi& api, const TDetect_Table& table, const TScan_Items& read_items, int comm_timeout_ms,
               TReport report);
  ~TScan_Thread();  // Stop
  TScan_Thread(const TScan_Thread&) = delete;
  TScan_Thread& operator=(const TScan_Thread&) = delete;

  // Asks the loop to end (it ends after the request in progress) and waits
  // for the thread.
  void Stop();
  bool Running() const { return running_; }

  // Result of the last Send_Buffer, item-error flag, progress position and
  // row being identified (read them after Stop).
  uint32_t Comm_Err = 0;
  int32_t Data_Err = 0;
  int32_t Index = 0;
  int32_t LV_Index = 0;

 private:
  void Execute();  // the identification loop

  const CommApi api_;
  const TDetect_Table table_;
  const TScan_Items read_items_;
  const int comm_timeout_ms_;
  const TReport report_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// ---------------------------------------------------------------- the scan

class TBus_Scan : public QObject {
  Q_OBJECT
 public:
  // api: the library table, copied at every scan start; settings: Scan_TimeOut,
  // Comm_TimeOut and Swap_Scan_IP, read at every scan start.
  TBus_Scan(const CommApi& api, const TGlobal_Parameters& settings, QObject* parent = nullptr);
  ~TBus_Scan() override;  // stops the thread

  // Stops a running identification, zeroes the table, detection broadcast
  // (blocks for the whole scan time-out), refills the rows (also when the
  // broadcast failed), then starts the identification. A nonzero detection
  // result: error box "Network scan error:" with the result's text, false,
  // no identification.
  // selected_ip: the address selected in the list before the scan, kept
  // selected when the device answers again.
  bool Scan_Bus_Devices(std::optional<uint32_t> selected_ip = std::nullopt);
  // Asks the thread to end and waits for it (it never waits for this thread),
  // then frees it. Nothing when none exists. Answers still queued from it are
  // dropped.
  void Stop_Scan_Thread();
  // Disconnect: stops the thread, removes every row, progress 0.
  void Clear();

  const std::vector<TScan_Row>& Rows() const { return rows_; }
  const TDetect_Table& Detect_Table() const { return table_; }
  int Progress() const { return progress_; }
  quint64 Generation() const { return generation_; }
  bool Thread_Exists() const { return thread_ != nullptr; }
  bool Thread_Running() const { return thread_ && thread_->Running(); }

 signals:
  // The rows were rebuilt (scan, clear); select the given row (-1: none).
  void Rows_Reset(int select_row);
  // One row was completed by the identification.
  void Row_Changed(int row);
  void Progress_Changed(int position);
  // The identification of this scan has ended (also after a result 1).
  void Identification_Finished();

 private:
  void On_Device_Identified(quint64 generation, int row, int result, const TScan_Items& answers);
  void On_Progress(quint64 generation, int position);
  void On_Finished(quint64 generation);

  void Set_Progress(int position);

  const CommApi& api_;
  const TGlobal_Parameters& settings_;
  TDetect_Table table_{};
  TScan_Items read_items_;
  std::vector<TScan_Row> rows_;
  int progress_ = 0;
  quint64 generation_ = 0;
  std::unique_ptr<TScan_Thread> thread_;
  // The posted calls reach this object through it; null once it is gone.
  std::shared_ptr<TBus_Scan*> self_;
};
