// The chart's data: series table and sample decoding.
#include "Osc_Func.h"

#include <algorithm>
#include <bit>

#include "Def_Params.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Param_Temperature_Func.h"
#include "Snimace.h"

// For the two-word types w[1] is the high half and w[0] the low half; the uint32_t casts keep a
// negative low word from sign-extending over the high half.
double Decode_Osc_Value(const int32_t* w, int unit_type, int sensor_type, int32_t& table_index) {
  switch (unit_type) {
    case Unit_Type_Code::Float:
      return double(std::bit_cast<float>(w[0]));
    case Unit_Type_Code::Int64:
    case Unit_Type_Code::Hex64:
    case Unit_Type_Code::Bin64:
    case Unit_Type_Code::UInt64:
    case Unit_Type_Code::MAC:
      // Example: w[1] = 1, w[0] = -1 gives 0x1FFFFFFFF, that is 8589934591.
      return double(int64_t(uint64_t(uint32_t(w[1])) << 32 | uint32_t(w[0])));
    case Unit_Type_Code::Double:
      return std::bit_cast<double>(uint64_t(uint32_t(w[1])) << 32 | uint32_t(w[0]));
    case Unit_Type_Code::Temperature:
      switch (sensor_type) {
        case Sensor_Code::Termokontakt:
        case Sensor_Code::PTC111_K13:
        case Sensor_Code::KTY83_110:
        case Sensor_Code::KTY84_130:
        case Sensor_Code::PT1000:
          // The series entry's Sensor_Table_Index comes in by reference, so the cached table
          // position carries over from one sample of the series to the next.
          return Resistance_To_Temperature(w[0], sensor_type, table_index);
        default:
          return double(w[0]);  // no characteristic: the ohms
      }
    default:
      return double(w[0]);
  }
}

double Osc_Sample_Period_s(int time_source, int32_t base_period_us, int32_t periods) {
  if (time_source == 1) return 1.0;
  // Example: 250 µs x 4 periods = 1000 µs = 0.001 s. The 64-bit product keeps large pairs such as
  // 100000 x 100000 from overflowing.
  return double(int64_t(base_period_us) * int64_t(periods)) / 1000000.0;
}

void T_Osc_Series_Table::Create(T_Osc_Channel_List& channels) {
  // Freeing first resets every row's Series_Index to 0, so rows skipped below keep 0.
  Free(&channels);
  const T_Param_Table& params = channels.Params();
  // Entry 0 holds the time vector; Count() counts only the entries after it.
  entries_.emplace_back();
  entries_[0].Vector.reserve(Initial_Capacity);
  for (int r = 1; r <= channels.Count(); ++r) {
    T_Osc_Channel& c = channels.Channel(r);
    if (!c.Enable) continue;
    T_Osc_Series e;
    e.Vector.reserve(Initial_Capacity);
    e.Channel_Row = r;
    // A row without a valid parameter keeps Unit_Type 0: one word, decoded as a signed integer.
    if (params.Valid_Row(c.Par_Array_Index)) {
      e.Unit_Type = params.T_Pole_Param[c.Par_Array_Index].Unit_Type;
      if (e.Unit_Type == Unit_Type_Code::Temperature) {
        bool determined = false;
        e.Sensor_Type = uint8_t(Get_Sensor_Type(params, c.Par_Array_Index, c.Par_Array_Axis, determined));
      }
    }
    e.Words = Osc_Type_Words(e.Unit_Type);
    entries_.push_back(std::move(e));
    // After push_back, Count() is the new entry's index; for example, the third enabled row gets
    // 3.
    c.Series_Index = Count();
  }
}

void T_Osc_Series_Table::Free(T_Osc_Channel_List* channels) {
  if (channels)
    for (int r = 1; r <= channels->Count(); ++r) channels->Channel(r).Series_Index = 0;
  entries_.clear();
}

int T_Osc_Series_Table::Sample_Words() const {
  int words = 0;
  for (int i = 1; i <= Count(); ++i) words += entries_[size_t(i)].Words;
  return words;
}

int64_t T_Osc_Series_Table::Time_Point_Count() const {
  return entries_.empty() ? 0 : int64_t(entries_[0].Vector.size());
}

int64_t T_Osc_Series_Table::Value_Point_Count() const {
  // Only the first channel's length is read: Append pushes one point into every channel vector and
  // Trim drops the same number from each.
  return Count() == 0 ? 0 : int64_t(entries_[1].Vector.size());
}

void T_Osc_Series_Table::Trim(int64_t n) {
  if (n <= 0) return;
  for (int i = 1; i <= Count(); ++i) {
    std::vector<double>& v = entries_[size_t(i)].Vector;
    if (n < int64_t(v.size()))
      v.erase(v.begin(), v.begin() + n);
    else
      v.clear();
  }
}

bool T_Osc_Series_Table::Append(T_Osc_Buffer& buffer, double dt, bool continual) {
  const int64_t words = buffer.State().W;
  if (Count() == 0 || Sample_Words() != words) return false;

  std::vector<double>& time = entries_[0].Vector;
  // The time vector only grows, to the total received, even after Trim. With dt 0.001 it holds 0,
  // 0.001, 0.002, and so on.
  const int64_t total = buffer.Samples_Total();
  while (int64_t(time.size()) < total) time.push_back(double(time.size()) * dt);

  if (continual && buffer.Continual_Window_Filled()) {
    // Example: 900 points held, 200 just read, a window of 1000: m = 100 is dropped, leaving 1000
    // after appending.
    const int64_t m = Value_Point_Count() + buffer.Samples_Last_Read() - buffer.Continual_Window_Samples();
    if (m > 0) Trim(m);
  }

  const int32_t* data = buffer.Data();
  const int64_t length = buffer.Length();
  const int n = Count();
  T_Osc_Series* entries = entries_.data();
  int64_t offset = 0;
  while (buffer.Next_Sample(offset)) {
    // Points already appended for earlier samples stay in the vectors.
    if (offset < 0 || offset + words > length) return false;  // a state that does not fit its buffer
    const int32_t* w = data + offset;
    for (int i = 1; i <= n; ++i) {
      T_Osc_Series& e = entries[i];
      e.Vector.push_back(Decode_Osc_Value(w, e.Unit_Type, e.Sensor_Type, e.Sensor_Table_Index) * e.Gain);
      // Each channel takes its own Words from the sample, in the same order as the entries.
      w += e.Words;
    }
  }
  return true;
}

T_Osc_Series_Table& Osc_Series() {
  static T_Osc_Series_Table table;
  return table;
}
