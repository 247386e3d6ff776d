/*
 * Turns the drive's ring of message blocks into table rows. Decode_Message_Block splits a block
 * into its text and time stamp. TUser_Prog_Message_Reader::Tick compares the drive's counter with
 * its own position last_ and reads the new blocks through the function the caller supplies.
 * TODS_Message_Model holds the rows for a view, capped at Message_List_Max. Message_Copy_Text
 * formats the chosen rows as text. last_ is kept between ticks and is set to the counter on the
 * first online tick of each connection.
 */
#include "User_Prog_ODS_Funkce.h"

#include <algorithm>
#include <cstring>

#include "Konverzni_Funkce.h"
#include "MemTextFile.h"

QString Message_System_Time(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss.zzz")); }

T_ODS_Message_Radek Decode_Message_Block(const uint8_t* block, const QString& system_time) {
  T_ODS_Message_Radek m;
  const auto* text = reinterpret_cast<const char*>(block);
  // The text ends at the first NUL, or at byte 248 when there is none, so a full-length text never
  // runs into the time stamp.
  const auto length = static_cast<qsizetype>(std::find(text, text + Message_Text_Max, '\0') - text);
  m.Str_Message = TMemTextFile::Decode_Bytes(QByteArray(text, length));
  // memcpy reads the 8 bytes at offset 248 without needing an aligned pointer.
  std::memcpy(&m.Time_Stamp, block + Message_Text_Max, sizeof m.Time_Stamp);
  m.System_Time = system_time;
  return m;
}

// ---- The reader ------------------------------------------------------------------------

std::vector<T_ODS_Message_Radek> TUser_Prog_Message_Reader::Tick(bool online, bool counter_valid, int32_t counter,
                                                                  const TRead_Blocks& read,
                                                                  const QString& system_time) {
  std::vector<T_ODS_Message_Radek> out;
  if (!online) {
    were_online_ = false;
    return out;
  }
  if (!counter_valid) return out;
  // Only the low byte counts: a counter of 0x1FF gives 255.
  const int count = static_cast<int>(static_cast<uint32_t>(counter) & 0xFF);
  // The first online tick of a connection starts at the counter, so it reads nothing.
  if (!were_online_) {
    last_ = count;
    were_online_ = true;
  }
  if (count == last_) return out;
  // A counter below the position means the ring wrapped. For example, last_ 250 with count 6 reads
  // blocks 250..255, then 0..5.
  const bool wrap = count < last_;
  uint8_t buffer[Message_Blocks_Per_Request * Message_Block_Bytes];
  // Reads up to `end`; false when the tick has to stop (a failed read, or the
  // tick's share read).
  auto read_up_to = [&](int end) {
    while (last_ < end) {
      // Never more than the tick's share, also when a wrap began with a short request.
      const int n = std::min({end - last_, Message_Blocks_Per_Request, Messages_Per_Tick - static_cast<int>(out.size())});
      // On a failed read last_ stays at the failed block, and the messages already decoded in this
      // tick are still returned.
      if (!read(last_, n, buffer)) return false;
      for (int k = 0; k < n; ++k) out.push_back(Decode_Message_Block(buffer + k * Message_Block_Bytes, system_time));
      last_ += n;
      // When the share is reached, last_ may stop mid-ring or at 256. The next tick then sees
      // count < last_ again and finishes the wrap; from 256 that first part reads nothing.
      if (static_cast<int>(out.size()) >= Messages_Per_Tick) return false;
    }
    return true;
  };
  // The second part runs only when the first reached block 256 without stopping.
  if (read_up_to(wrap ? Message_Ring_Blocks : count) && wrap) {
    last_ = 0;
    read_up_to(count);
  }
  return out;
}

// ---- The list ---------------------------------------------------------------------------

TODS_Message_Model::TODS_Message_Model(QObject* parent) : QAbstractTableModel(parent) {}

int TODS_Message_Model::rowCount(const QModelIndex& parent) const {
  // A flat table: no row has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TODS_Message_Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QString TODS_Message_Model::Cell_Text(const T_ODS_Message_Radek& m, int column) {
  switch (column) {
    case 0: return m.System_Time;
    case 1: return UInt64_To_Str_Grouped(m.Time_Stamp);
    case 2: return m.Str_Message;
    default: return QString();
  }
}

QVariant TODS_Message_Model::data(const QModelIndex& index, int role) const {
  // Rows past the end give an empty value instead of indexing past rows_.
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  if (role == Qt::DisplayRole) return Cell_Text(Message(index.row()), index.column());
  // One line per message: a text wider than its column shows whole as a hint.
  if (role == Qt::ToolTipRole && index.column() == 2) return Message(index.row()).Str_Message;
  if (role == Qt::TextAlignmentRole)
    return static_cast<int>((index.column() < 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return QVariant();
}

QVariant TODS_Message_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  if (role == Qt::DisplayRole) {
    switch (section) {
      case 0: return QStringLiteral("System Time");
      case 1: return QStringLiteral("Time [\u03BCs]");
      case 2: return QStringLiteral("Messages");
      default: return QVariant();
    }
  }
  if (role == Qt::TextAlignmentRole)
    return static_cast<int>((section < 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return QVariant();
}

void TODS_Message_Model::Add(const std::vector<T_ODS_Message_Radek>& messages) {
  if (!messages.empty()) {
    const int first = static_cast<int>(rows_.size());
    // The view must be told the new row range before the rows exist; here it is first to first +
    // size - 1.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(messages.size()) - 1);
    rows_.insert(rows_.end(), messages.begin(), messages.end());
    endInsertRows();
  }
  // The cap is checked on every Add, an empty one included. With 9,995 rows, adding 20 drops the
  // first 15.
  if (rows_.size() > static_cast<size_t>(Message_List_Max)) {
    const int drop = static_cast<int>(rows_.size()) - Message_List_Max;
    beginRemoveRows(QModelIndex(), 0, drop - 1);
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    endRemoveRows();
  }
}

void TODS_Message_Model::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

QString Message_Copy_Text(const TODS_Message_Model& model, const std::vector<int>& rows) {
  QString text;
  for (const int row : rows) {
    // Rows out of range are skipped; the rest are written in the order given, and a repeated row
    // appears twice.
    if (row < 0 || row >= model.rowCount()) continue;
    const T_ODS_Message_Radek& m = model.Message(row);
    text += m.System_Time + QStringLiteral("    ") +
            TODS_Message_Model::Cell_Text(m, 1).rightJustified(13, QLatin1Char(' ')) + QStringLiteral("    ") +
            m.Str_Message + QStringLiteral("\r\n");
  }
  return text;
}
