// Debug messages of the drive's user program. The program in the drive writes
// them into a ring of 256 blocks of 256 bytes and counts them in an 8-bit
// counter (fixed register 76, (24, 5)); each refresh tick while online reads
// the blocks written since the last tick (at most 20 per tick, also across a
// wrap, four per request, a request never crossing block 255) and appends
// them to the list.
//
// Block: the text (8-bit, up to the first NUL, at most 248 bytes; strict
// UTF-8, otherwise Windows-1252), then at byte 248 the drive's time stamp in
// microseconds (unsigned 64-bit, little-endian).
//
// The list keeps at most 10,000 messages, dropping the oldest. Its columns:
// "System Time" (the computer's time when the message was added), "Time [μs]"
// (the time stamp grouped by thousands), "Messages".
//
// Threads: UI thread only. The reads neither pause the monitoring thread nor
// look at or set the communication-failed latch; a failed read is repeated
// on the next tick.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTime>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

constexpr int Message_Block_Bytes = 256;
constexpr int Message_Text_Max = 248;
constexpr int Message_Ring_Blocks = 256;
constexpr int Message_Blocks_Per_Request = 4;
constexpr int Messages_Per_Tick = 20;
constexpr int Message_List_Max = 10000;

struct T_ODS_Message_Radek {
  uint64_t Time_Stamp = 0;
  QString Str_Message;
  QString System_Time;
  bool operator==(const T_ODS_Message_Radek&) const = default;
};

// "hh:mm:ss.zzz".
QString Message_System_Time(const QTime& t);
// One block of 256 bytes.
T_ODS_Message_Radek Decode_Message_Block(const uint8_t* block, const QString& system_time);

// The reader's position in the ring.
class TUser_Prog_Message_Reader {
 public:
  // Reads count (1..4) blocks from index first into the buffer; true when the
  // library returned 0.
  using TRead_Blocks = std::function<bool(int first, int count, uint8_t* buffer)>;

  // One tick. Not online: nothing, and the next online tick is the first of a
  // connection, which only takes the counter as the starting point (messages
  // written before the connection are not read). A counter that is not valid
  // (not present or not read yet) skips the tick. The counter is taken
  // modulo 256. Returns the new messages in order.
  std::vector<T_ODS_Message_Radek> Tick(bool online, bool counter_valid, int32_t counter,
                                        const TRead_Blocks& read, const QString& system_time);
  // The Reload button: the ring is read again from block 0 (the list stays).
  void Reload() { last_ = 0; }

  int Last_Message_Index() const { return last_; }
  bool Were_Online() const { return were_online_; }

 private:
  int last_ = 0;  // the next block to read, 0..256
  bool were_online_ = false;
};

// The list's messages (model/view). Columns: 0 system time, 1 time stamp,
// 2 text; columns 0 and 1 are right-aligned.
class TODS_Message_Model : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TODS_Message_Model(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Appends the messages, then drops the oldest beyond Message_List_Max.
  void Add(const std::vector<T_ODS_Message_Radek>& messages);
  void Clear();
  const T_ODS_Message_Radek& Message(int row) const { return rows_[static_cast<size_t>(row)]; }

  // The cell's text: column 1 is the time stamp with a blank every three digits.
  static QString Cell_Text(const T_ODS_Message_Radek& m, int column);

 private:
  std::deque<T_ODS_Message_Radek> rows_;
};

// Copy format: per message its system time, four blanks, the grouped time
// stamp right-aligned in 13 characters (a longer one is not cut), four
// blanks, the text and CR LF. Empty for no rows.
QString Message_Copy_Text(const TODS_Message_Model& model, const std::vector<int>& rows);
