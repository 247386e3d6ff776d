// The program's model of drive parameters: one row per parameter definition
// with its per-axis state, the tables of basic and user group names, of value
// lists and of temperature conversions, the value types and the two-row rule
// of two-register values, the meaning of the limits, the type extremes used
// offline and the rule that makes a parameter read-only by its limits.
//
// The definitions come from the parameter-definition file (Decode_File); the
// limits, defaults, presence and values come from the drive.
//
// Threads: the table is built on the UI thread before any drive is connected
// and freed after the connection has ended. While connected, the monitoring
// thread, the job thread and the UI thread write the per-axis state, the
// defaults and the limits; those fields are atomics. A two-register value is
// written and read as one pair through Store_Value_Pair / Value_Pair, which
// hold the table's lock, so a reader never sees the halves of two different
// answers. The text InCorrect_Str_Val is written and read through
// Set_Incorrect_Text / Incorrect_Text (under the same lock). Names, groups,
// addresses and types never change after loading.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Prevodni_Funkce.h"

// Value types (Unit_Type): the codes of Unit_Type_Code (Prevodni_Funkce.h).
// The highest type a definition may name.
constexpr int Max_Defined_Unit_Type = 14;

constexpr int Max_Basic_Groups = 32;
constexpr int Max_User_Groups = 32;  // also the capacity of T_Def_Param::User_Group

// Limits a row gets when it is defined, before a drive reports its own.
constexpr int32_t Initial_Range_Min = INT32_MIN;  // 0x80000000
constexpr int32_t Initial_Range_Max = INT32_MAX;  // 0x7FFFFFFF

// True for the two-register types: 64-bit integers, double and MAC address.
constexpr bool Is_64Bit_Type(int unit_type) {
  using namespace Unit_Type_Code;
  return unit_type == Int64 || unit_type == Hex64 || unit_type == Bin64 || unit_type == UInt64 ||
         unit_type == Double || unit_type == MAC;
}
// True for the second rows (254, 255) of two-register values.
constexpr bool Is_Second_Row_Type(int unit_type) {
  return unit_type == Unit_Type_Code::Second_Row || unit_type == Unit_Type_Code::Second_Row_Double;
}

// An atomic field that can still be copied (rows are copied when a second row
// is made and when the table is sorted, both before any thread runs).
template <typename T>
class T_Shared {
 public:
  T_Shared(T v = T{}) : v_(v) {}
  T_Shared(const T_Shared& o) : v_(o.v_.load()) {}
  T_Shared& operator=(const T_Shared& o) {
    v_.store(o.v_.load());
    return *this;
  }
  T_Shared& operator=(T v) {
    v_.store(v);
    return *this;
  }
  operator T() const { return v_.load(); }
  T load() const { return v_.load(); }
  void store(T v) { v_.store(v); }

 private:
  std::atomic<T> v_;
};

// State of a parameter on one axis.
struct T_Param_Axis {
  uint8_t Adr_Group = 0;  // register group on this axis
  uint8_t Adr_Item = 0;   // register item on this axis
  T_Shared<int32_t> Value{0};  // raw register value last read or written
  // Text shown while the value is not correct ("?" after the information
  // pass). Read and write it through T_Param_Table::Incorrect_Text /
  // Set_Incorrect_Text once threads run.
  QString InCorrect_Str_Val;
  T_Shared<bool> Enable{false};         // the register exists on the connected drive
  T_Shared<bool> Correct_Value{false};  // Value holds a value the drive confirmed
  T_Shared<uint8_t> Status_Value{0};    // answer status of the last request (0 = OK)
};

// One row of the parameter table.
struct T_Def_Param {
  QString Name;
  uint8_t Basic_Group = 0;    // index into the basic group name table
  uint8_t Combine = 0;        // 1 = common parameter (one value, addressed through the first axis)
  T_Shared<bool> Device_RO_Type{false};  // read-only by the limits the drive reported
  uint8_t RW_Type = 0;        // 1 = writable by definition
  uint8_t Monitoring_Type = 0;  // 1 = read in every monitoring cycle
  uint8_t Unit_Type = 0;      // value type (Unit_Type_Code of Prevodni_Funkce.h)
  QString Unit_;
  QString Description;
  int32_t Num_User_Group = 0;  // valid entries of User_Group
  std::array<uint8_t, Max_User_Groups> User_Group{};  // indexes into the user group name table
  int32_t Index_Do_Pom_Pole = -1;  // type 12: value list; type 14: temperature conversion
  T_Shared<int32_t> Default{0};
  T_Shared<int32_t> Range_Min{Initial_Range_Min};
  T_Shared<int32_t> Range_Max{Initial_Range_Max};
  std::array<T_Param_Axis, 2> Axis_Param;  // [0] first axis, [1] second axis
};

// One entry of a value list.
struct T_Prvek_ComboBoxu {
  int32_t Value = 0;
  QString Text;
};

// One value list, in definition order; values need not be unique or sorted.
struct T_Prvky_ComboBoxu {
  std::vector<T_Prvek_ComboBoxu> Prvky;
  int32_t Pocet_Prvku = 0;
};

// Marker of a fixed sensor in Adr_Group_Sensor_Type.
constexpr int32_t Fixed_Sensor_Group = -999;

// The temperature conversion of one type-14 parameter: which sensor it has on
// each axis, either a fixed sensor code or the address of another parameter
// whose value is the sensor code. Per-axis fields: [0] first axis, [1] second.
struct T_Prvky_Konverzi_Teplot {
  int32_t Err_Radek = -1;  // line of the definition in its file
  int32_t Err_Prvek = -1;  // item of the definition (12)
  std::array<int32_t, 2> Adr_Group_Sensor_Type{0, 0};  // group, or Fixed_Sensor_Group
  std::array<int32_t, 2> Adr_Item_Sensor_Type{0, 0};   // item, or the fixed sensor code
  std::array<int32_t, 2> Index_Senzoru_v_Poli_Param{-1, -1};  // row of the sensor-type parameter
  std::array<int32_t, 2> Axis_Senzoru_v_Poli_Param{-1, -1};   // axis of that parameter
  std::array<int32_t, 2> Last_Index_Konverzni_Tab{0, 0};      // cached table position (display)
};

// The parameter table with its group, value-list and temperature tables.
// The program holds one (Param_Table()); tests build their own.
class T_Param_Table {
 public:
  T_Param_Table() = default;
  T_Param_Table(const T_Param_Table&) = delete;
  T_Param_Table& operator=(const T_Param_Table&) = delete;

  // The tables. Rows are sorted by Basic_Group after loading (stable, so row
  // pairs stay together).
  std::vector<T_Def_Param> T_Pole_Param;
  QStringList T_Pole_Basic_Skupin_Param;
  QStringList T_Pole_User_Skupin_Param;
  std::vector<T_Prvky_ComboBoxu> T_Pole_ComboBoxu;
  std::vector<T_Prvky_Konverzi_Teplot> T_Pole_Konverzi_Teplot;

  int Count() const { return static_cast<int>(T_Pole_Param.size()); }
  int Basic_Group_Count() const { return static_cast<int>(T_Pole_Basic_Skupin_Param.size()); }
  int User_Group_Count() const { return static_cast<int>(T_Pole_User_Skupin_Param.size()); }
  bool Valid_Row(int row) const { return row >= 0 && row < Count(); }

  // Empties every table.
  void Free_Param_Definitions();

  // Index of the first equal name (exact, case-sensitive); -1 when absent.
  int Find_Basic_Group(const QString& name) const;
  int Find_User_Group(const QString& name) const;

  // Appends the second row of the two-register row `row` (the last row):
  // a copy with Adr_Item + 1 on both axes (255 wraps to 0 of the same group)
  // and type 255 after a type-11 row, 254 after the others.
  void Append_Second_Row(int row);

  // The row's limits as numbers by value type, widened by 1e-9 so that a
  // comparison accepts the limits themselves. False (and 0, 0) for a row
  // outside the table.
  bool Get_Param_Range(int row, double& minimum, double& maximum) const;
  // The exact limits of a 64-bit integer row (types 7 to 10) for
  // Check_Value_Range, with the special words of Get_Param_Range: the
  // loader's limits give the type's whole range, their reverse an empty
  // range. False (and 0, 0) for other rows.
  bool Get_Param_Range_64(int row, T_Limits_64& limits) const;
  // Store the lowest / highest value of the row's type as its limits
  // (offline, where no drive reports limits); a two-register type's high
  // words go to the next row, and a MAC gets the loader's limits in both
  // rows. Called on a second row they change nothing.
  void Set_Param_Min_To_Type_Min(int row);
  void Set_Param_Max_To_Type_Max(int row);
  // Offline limits of every row: Default 0 and the type extremes.
  void Set_Offline_Limits();
  // True when the row is read-only by its limits: the value for
  // Device_RO_Type. Limits are compared exactly in the type's own arithmetic.
  // One-register types: read-only when the minimum is above the maximum, so
  // equal limits (a single allowed value) stay writable at any magnitude;
  // types 3 and 4 are never read-only by limits. Two-register types (7 to 11
  // and 13, the whole 64-bit limits; 13 unsigned): read-only when the minimum
  // is at or above the maximum, equal limits included; the loader's limits
  // stay writable. A second row follows its first row.
  bool Param_Range_Not_Set(int row) const;

  // Per-axis access for the threads. A common parameter has one state, that
  // of its first axis: axis 1 reads and writes the first axis's state here.
  int32_t Value(int row, int axis) const;
  void Store_Value(int row, int axis, int32_t value);
  // Both halves of a two-register value (row and row + 1) as one pair.
  void Value_Pair(int row, int axis, int32_t& low, int32_t& high) const;
  void Store_Value_Pair(int row, int axis, int32_t low, int32_t high);
  // InCorrect_Str_Val of a row on an axis, under the table's lock.
  QString Incorrect_Text(int row, int axis) const;
  void Set_Incorrect_Text(int row, int axis, const QString& text);

  // The axis whose state serves `axis` of the row: 0 for axis 1 of a common
  // parameter, else `axis`.
  int State_Axis(int row, int axis) const;
  // The row has a value on the axis: Enable (of the first axis for axis 1 of
  // a common parameter); for a two-register type on both rows.
  bool Param_Has_Value(int row, int axis) const;
  // The value is valid: Enable and Correct_Value, likewise.
  bool Param_Value_Valid(int row, int axis) const;

  // Temperature conversions of type-14 rows: appends an entry for the row
  // (its Index_Do_Pom_Pole := the entry's index).
  int Add_Temperature_Conversion(int row);
  // Reads the description and the sensor references of item 12 into the
  // row's Description and its conversion entry; a common row copies the first
  // reference to the second axis. False when a reference is no integer or is
  // missing.
  bool Parse_Temperature_Conversion(int row, const QString& item12, int line, int item);
  // Finds the row of every register reference (first row in table order,
  // second rows skipped, first-axis address before second-axis address, group
  // and item compared on their low 8 bits). False with the line and item of
  // the first entry without such a row.
  bool Resolve_Sensor_Type_Params(int& line, int& item);

 private:
  mutable std::mutex lock_;
};

// The program's one parameter table.
T_Param_Table& Param_Table();

// The operations below act on the program's table.
bool Get_Param_Range(int row, double& minimum, double& maximum);
bool Get_Param_Range_64(int row, T_Limits_64& limits);
void Set_Param_Min_To_Type_Min(int row);
void Set_Param_Max_To_Type_Max(int row);
bool Param_Range_Not_Set(int row);
void Free_Param_Definitions();
