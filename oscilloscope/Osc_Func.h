// The chart's data: the series table that turns the samples of the ring
// buffer into points, one shared time vector and one value vector per
// recorded channel, and the decoding of sample words by the value type of the
// channel's parameter. Plain data: the chart draws these vectors.
//
// A sample holds the recorded channels in row order, one word each or two for
// a two-register type; the series table's entries follow the same order, so
// their words add up to the ring's words per sample (a set that does not is
// refused rather than decoded shifted).
//
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class T_Param_Table;
class T_Osc_Buffer;
class T_Osc_Channel_List;

// Decodes one channel's words (w[0], and w[1] for a two-word type):
//   0-5, 12       the word as a signed 32-bit integer
//   6             the word's bits as an IEEE single
//   7-10, 13      the two words as a signed 64-bit integer, low word first
//   11            the two words as an IEEE double, low word first
//   14            the word as ohms, in °C by the sensor's characteristic
//                 (sensor codes 0, 1, 3, 4, 5; `table_index` is the cached
//                 position in a table); other sensor codes keep the ohms
// Any other type decodes as a signed 32-bit integer.
double Decode_Osc_Value(const int32_t* w, int unit_type, int sensor_type, int32_t& table_index);

// The sample period in seconds: 1 for the second time source (the time axis
// counts samples), else base period (µs) x periods per sample / 10^6 in
// 64-bit arithmetic.
double Osc_Sample_Period_s(int time_source, int32_t base_period_us, int32_t periods);

// One entry of the series table.
struct T_Osc_Series {
  std::vector<double> Vector;  // entry 0: the time values; others: the channel's values
  double Gain = 1.0;           // copy of the channel's Gain
  uint8_t Unit_Type = 0;       // value type of the channel's parameter
  uint8_t Sensor_Type = 0;     // sensor code of a temperature (type 14)
  int32_t Sensor_Table_Index = 0;
  int Words = 1;               // sample words of the channel
  int Channel_Row = 0;         // the channel row this entry draws (0 for the time entry)
};

class T_Osc_Series_Table {
 public:
  static constexpr size_t Initial_Capacity = 17000;

  // Create_Osc_Series: entry 0 for the time and one entry per recorded row
  // of the list in row order (gain 1, value type and sensor of the row's
  // parameter); each recorded row's Series_Index names its entry.
  void Create(T_Osc_Channel_List& channels);
  // Free_Osc_Series: no entries; every row's Series_Index 0.
  void Free(T_Osc_Channel_List* channels = nullptr);

  // Channel entries (entry 0, the time, not counted).
  int Count() const { return entries_.empty() ? 0 : static_cast<int>(entries_.size()) - 1; }
  T_Osc_Series& Entry(int i) { return entries_.at(size_t(i)); }
  const T_Osc_Series& Entry(int i) const { return entries_.at(size_t(i)); }
  // Words of a sample the channel entries take.
  int Sample_Words() const;

  // Add_Osc_Data_To_Graph: extends the time vector to the buffer's received
  // total (0, dt, 2 dt, ...), in continual mode first drops the oldest points
  // so that the curves keep the newest window, then appends every unread
  // sample of the buffer decoded and times its gain. False (nothing
  // appended) when the channels' words differ from the ring's words per
  // sample or no channel exists; a sample that would lie outside the buffer
  // ends the appending (the points so far stay).
  bool Append(T_Osc_Buffer& buffer, double dt, bool continual);
  // Trim_Osc_Series: drops the n oldest points of every channel vector (all
  // of them when n is not below the count); the time vector stays.
  void Trim(int64_t n);
  // Osc_Time_Point_Count / Osc_Value_Point_Count (the first channel's).
  int64_t Time_Point_Count() const;
  int64_t Value_Point_Count() const;

 private:
  std::vector<T_Osc_Series> entries_;
};

// The program's series table.
T_Osc_Series_Table& Osc_Series();
