// Request arrays built from the parameter and fixed-register tables, against
// a fake library: presence of parameters and axes, the counters, the order
// of the arrays, the links of fixed registers, the oscilloscope's presence,
// limits and read-only rows, and the offline extremes.
#include <gtest/gtest.h>

#include <set>

#include "Buff_Funkce.h"
#include "Core_App_Main.h"
#include "Fake_Comm_Api.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"

namespace {

using Addr = std::pair<int, int>;
using Target = std::pair<int, int>;  // (index, axis)

// Reduces items to where their answers are stored, (index, axis), leaving out address and command,
// so a test can compare order and targets alone.
std::vector<Target> Targets(const std::vector<T_RW_Item>& items) {
  std::vector<Target> t;
  for (const T_RW_Item& it : items) t.push_back({int(it.Par_Array_Index), int(it.Par_Array_Axis)});
  return t;
}

class Request_Arrays : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill_Fixture_Table(t.params);
    t.link.Device_IP = 0x0100007F;
  }
  void TearDown() override { Unload_Comm_DLL(); }

  // The whole information part of the initial read.
  void Read_Info() {
    int32_t comm = -1;
    ASSERT_EQ(Read_Param_Info(comm), 0);
    ASSERT_EQ(comm, 0);
    // Linking happens between the two reads, so fixed registers that share an address with a
    // monitored parameter are marked before Read_Fix_Param_Info builds its request and are left
    // out of it.
    Link_Fix_Params_To_Params();
    ASSERT_EQ(Read_Fix_Param_Info(comm), 0);
    ASSERT_EQ(comm, 0);
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
};

// The fixture has five rows: a common row read once at (1,0), and four per-axis rows whose second
// axis uses the next group, such as (19,6) and (20,6). Nine read items go out in a single call
// with the link's address and a 50 ms timeout.
TEST_F(Request_Arrays, InformationPassReadsEveryRowOnceInOneRequest) {
  int32_t comm = -1;
  ASSERT_EQ(Read_Param_Info(comm), 0);
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ip, 0x0100007Fu);
  EXPECT_EQ(calls[0].timeout, 50u);
  // Table order, first axis before second; a common row only on its first axis.
  EXPECT_EQ(Targets(calls[0].items), (std::vector<Target>{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1},
                                                          {4, 0}, {4, 1}}));
  std::vector<Addr> addresses;
  for (const T_RW_Item& it : calls[0].items) {
    EXPECT_EQ(it.Command, Cmd_Read);
    addresses.push_back({it.Group, it.Item});
  }
  EXPECT_EQ(addresses,
            (std::vector<Addr>{{1, 0}, {19, 6}, {20, 6}, {5, 10}, {6, 10}, {5, 11}, {6, 11}, {7, 1}, {8, 1}}));
}

// Status 1 at (8,1) makes the gain's second axis absent, so eight of the nine items are found.
// Each axis has three monitored items and one read-only item. The second axis has two read-write
// items against three on the first, because the gain is missing there.
TEST_F(Request_Arrays, PresenceAndCountersFollowTheAnswers) {
  fake.Set_Status(8, 1, 1);  // Gain absent on the second axis
  int32_t comm = -1;
  ASSERT_EQ(Read_Param_Info(comm), 0);

  const auto& rows = t.params.T_Pole_Param;
  EXPECT_TRUE(rows[Row_Common].Axis_Param[0].Enable);
  EXPECT_FALSE(rows[Row_Common].Axis_Param[1].Enable);
  EXPECT_TRUE(t.params.Param_Has_Value(Row_Common, 1));  // answers through its first axis
  EXPECT_TRUE(rows[Row_Gain].Axis_Param[0].Enable);
  EXPECT_FALSE(rows[Row_Gain].Axis_Param[1].Enable);
  EXPECT_EQ(rows[Row_Gain].Axis_Param[1].Status_Value, 1);
  EXPECT_TRUE(rows[Row_Pos64].Axis_Param[1].Correct_Value);

  int32_t found = 0;
  std::array<T_Info_Counter, 3> k{};
  Get_Param_Info_Counters(found, k);
  EXPECT_EQ(found, 8);
  EXPECT_EQ(Info_Monitor_Count(), 6);
  auto same = [](const T_Info_Counter& a, int monitor, int rw, int ro) {
    return a.Monitor == monitor && a.RW == rw && a.RO == ro;
  };
  EXPECT_TRUE(same(k[Info_Common], 0, 1, 0));
  EXPECT_TRUE(same(k[Info_Axis_1], 3, 3, 1));
  EXPECT_TRUE(same(k[Info_Axis_2], 3, 2, 1));
}

// Axis_Present for an axis is set when any per-axis row answers on it. The third case keeps only
// the gain at (8,1) and still marks the second axis. The last case leaves only the common row at
// (1,0), which marks neither axis.
TEST_F(Request_Arrays, AxisPresentComesFromPerAxisParametersOnly) {
  struct Case {
    const char* name;
    std::vector<Addr> absent;
    bool axis_1, axis_2;
  } cases[] = {
      {"every register", {}, true, true},
      {"no second axis", {{20, 6}, {6, 10}, {6, 11}, {8, 1}}, true, false},
      {"one second-axis register left", {{20, 6}, {6, 10}, {6, 11}}, true, true},
      // A common parameter never marks an axis present.
      {"common only", {{19, 6}, {20, 6}, {5, 10}, {6, 10}, {5, 11}, {6, 11}, {7, 1}, {8, 1}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset clears the statuses of the case before, so each case's absent list stands alone.
    fake.Reset();
    for (const Addr& a : c.absent) fake.Set_Status(uint8_t(a.first), uint8_t(a.second), 1);
    int32_t comm = -1;
    ASSERT_EQ(Read_Param_Info(comm), 0);
    EXPECT_EQ(t.link.Axis_Present[0].load(), c.axis_1);
    EXPECT_EQ(t.link.Axis_Present[1].load(), c.axis_2);
  }
}

// After a good read, a timeout queued on the library still makes Read_Param_Info return 0, but it
// reports KRV_Timeout through comm. Every row's first axis becomes invalid and shows "?", while
// the found counter keeps the value from the good read.
TEST_F(Request_Arrays, LibraryErrorLeavesTheRowsUnknownAndTheCountersAsTheyWere) {
  Read_Info();
  int32_t found_before = 0;
  std::array<T_Info_Counter, 3> k{};
  Get_Param_Info_Counters(found_before, k);

  fake.Push_Result(KRV_Timeout);
  int32_t comm = 0;
  EXPECT_EQ(Read_Param_Info(comm), 0);
  EXPECT_EQ(comm, KRV_Timeout);
  int32_t found = 0;
  Get_Param_Info_Counters(found, k);
  EXPECT_EQ(found, found_before);
  for (int row = 0; row < t.params.Count(); ++row) {
    EXPECT_FALSE(t.params.Param_Value_Valid(row, 0)) << row;
    EXPECT_EQ(t.params.Incorrect_Text(row, 0), QStringLiteral("?"));
  }
}

// Both axes of the fixed Current entry link to Row_Current, axes 0 and 1. Those two entries are
// counted as linked, not found, and are missing from the second call, which targets only fixed
// entries. The monitored count also leaves out the entries before First_Monitored.
TEST_F(Request_Arrays, FixedRegistersAtAMonitoredParameterAreLinkedAndNotRead) {
  Read_Info();
  EXPECT_EQ(t.fix.Entry(Fix_Index::Current).Share_Param_Index, Row_Current);
  EXPECT_EQ(t.fix.Entry(Fix_Index::Current).Share_Param_Axis, 0);
  EXPECT_EQ(t.fix.Entry(Fix_Index::Current + 1).Share_Param_Axis, 1);
  int32_t found = 0, linked = 0;
  Get_Fix_Param_Info_Counters(found, linked);
  EXPECT_EQ(linked, 2);
  EXPECT_EQ(found, Fix_Param_Count - 2);
  EXPECT_EQ(Fix_Monitor_Count(), Fix_Param_Count - Fix_Index::First_Monitored - 2);

  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 2u);
  std::set<int> read;
  for (const T_RW_Item& it : calls[1].items) {
    EXPECT_EQ(int(it.Par_Array_Axis), Target_Fixed);
    read.insert(it.Par_Array_Index);
  }
  EXPECT_EQ(read.size(), size_t(Fix_Param_Count - 2));
  EXPECT_FALSE(read.count(Fix_Index::Current));
  EXPECT_FALSE(read.count(Fix_Index::Current + 1));
}

// The oscilloscope counts as present only when each of its registers answers; an absent polled
// register outside it, at (19,31), does not matter. With a monitored parameter at the ring length
// address, the fixed entry links to it and takes its presence from it. Absence at (23,1) then
// clears both the link and the oscilloscope.
TEST_F(Request_Arrays, OscilloscopeIsPresentWhenEveryOscilloscopeRegisterIs) {
  struct Case {
    const char* name;
    bool ring_length_parameter;  // a monitored parameter at (23,1), the ring length register
    std::vector<Addr> absent;
    bool present;
  } cases[] = {
      {"every register", false, {}, true},
      {"memory size register missing", false, {{23, 0}}, false},
      {"last oscilloscope register missing", false, {{23, 28}}, false},
      {"a polled register outside the oscilloscope missing", false, {{19, 31}}, true},
      // A register linked to a parameter counts through the parameter.
      {"ring length through its parameter", true, {}, true},
      {"ring length parameter missing", true, {{23, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case resets the fake, refills the table and resets the fixed entries, so the Ring row
    // and any link from the case before do not remain.
    fake.Reset();
    Fill_Fixture_Table(t.params);
    t.fix.Reset();
    if (c.ring_length_parameter) t.params.T_Pole_Param.push_back(Fixture_Row("Ring", 1, 23, 1, 23, 1, 0, 1));
    for (const Addr& a : c.absent) fake.Set_Status(uint8_t(a.first), uint8_t(a.second), 1);
    Read_Info();
    EXPECT_EQ(t.link.Osc_Registers_Present.load(), c.present);
    EXPECT_EQ(t.fix.Entry(Fix_Index::Osc_Ring_Length).Share_Param_Index >= 0,
              c.ring_length_parameter && c.absent.empty());
  }
}

// With the gain's second axis absent, the all-parameter array keeps table order and drops (4,1).
// The monitor array holds the monitored fixed registers first, then the six monitored parameter
// items, then any user items.
TEST_F(Request_Arrays, ArraysHoldWhatTheDriveHasInTableOrder) {
  fake.Set_Status(8, 1, 1);
  Read_Info();
  ASSERT_EQ(Create_RW_Buffers(), 0);

  EXPECT_EQ(All_Param_Count(), 8);
  EXPECT_EQ(Targets(All_Param_Items()),
            (std::vector<Target>{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}}));

  const int fix_count = Fix_Param_Count - Fix_Index::First_Monitored - 2;
  EXPECT_EQ(Monitor_Fix_Count(), fix_count);
  EXPECT_EQ(Monitor_Param_Count(), 6);
  EXPECT_EQ(Monitor_User_Count(), 0);
  const std::vector<T_RW_Item> monitor = Copy_Monitor_Items();
  ASSERT_EQ(monitor.size(), size_t(fix_count + 6));
  int expected_fix = Fix_Index::First_Monitored;
  // Walks the fixed entries from First_Monitored up, stepping over Current and Current + 1, so
  // each item's index, target and address match the next unlinked entry.
  for (int i = 0; i < fix_count; ++i, ++expected_fix) {
    if (expected_fix == Fix_Index::Current) expected_fix += 2;  // linked: read through the parameter
    EXPECT_EQ(int(monitor[i].Par_Array_Index), expected_fix);
    EXPECT_EQ(int(monitor[i].Par_Array_Axis), Target_Fixed);
    EXPECT_EQ(monitor[i].Group, Fix_Param_Defs()[expected_fix].Adr_Group);
    EXPECT_EQ(monitor[i].Item, Fix_Param_Defs()[expected_fix].Adr_Item);
  }
  const std::vector<T_RW_Item> params(monitor.begin() + fix_count, monitor.end());
  EXPECT_EQ(Targets(params), (std::vector<Target>{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}));

  // The user part: at most 120 items, replaced as a whole.
  std::vector<T_RW_Item> user(130, Untargeted_Item(9, 9, Cmd_Read));
  // 130 items exceed Monitor_User_Capacity, so this set is refused; the three gain items below are
  // accepted and appended after the other parts.
  EXPECT_FALSE(Set_Monitor_User_Items(user));
  EXPECT_EQ(Monitor_User_Count(), Monitor_User_Capacity);
  user.assign(3, Param_Item(Row_Gain, 0, Cmd_Read));
  EXPECT_TRUE(Set_Monitor_User_Items(user));
  EXPECT_EQ(Monitor_User_Count(), 3);
  EXPECT_EQ(Copy_Monitor_Items().size(), size_t(fix_count + 6 + 3));

  // After the buffers are freed, every array is empty and user items can no longer be set.
  Free_RW_Buffers();
  EXPECT_EQ(All_Param_Count(), 0);
  EXPECT_TRUE(Copy_Monitor_Items().empty());
  EXPECT_FALSE(Set_Monitor_User_Items(user));
}

// Each item carries its own value, 11 to 77, and is stored by its target. Status 3 marks the
// gain's second axis incorrect and keeps that status. The two Pos64 reads fill the low and high
// halves of one value. A write to the linked fixed Current lands in Row_Current and reads back
// through the fixed entry, while Cmd_Read_Max leaves the common row unchanged.
TEST_F(Request_Arrays, AnswersGoToTheirTargets) {
  Read_Info();
  std::vector<T_RW_Item> items = {
      Param_Item(Row_Gain, 1, Cmd_Read),
      Param_Item(Row_Pos64, 0, Cmd_Read),
      Param_Item(Row_Pos64_High, 0, Cmd_Read),
      Fix_Item(Fix_Index::Current, Cmd_Write),      // linked: into the parameter
      Fix_Item(Fix_Index::Speed + 1, Cmd_Read),     // own entry
      Untargeted_Item(24, 0, Cmd_Write),            // stored nowhere
      Param_Item(Row_Common, 0, Cmd_Read_Max),      // other commands are passed over
  };
  const int32_t values[] = {11, 22, 33, 44, 55, 66, 77};
  for (size_t i = 0; i < items.size(); ++i) items[i].Value = values[i];
  items[0].Status = 3;
  const int32_t common_before = t.params.Value(Row_Common, 0);

  Store_RW_Items_Results(items.data(), int(items.size()));

  EXPECT_FALSE(t.params.T_Pole_Param[Row_Gain].Axis_Param[1].Correct_Value);
  EXPECT_EQ(t.params.T_Pole_Param[Row_Gain].Axis_Param[1].Status_Value, 3);
  int32_t low = 0, high = 0;
  t.params.Value_Pair(Row_Pos64, 0, low, high);
  EXPECT_EQ(low, 22);
  EXPECT_EQ(high, 33);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Pos64, 0));
  EXPECT_EQ(t.params.Value(Row_Current, 0), 44);
  EXPECT_TRUE(t.params.Param_Value_Valid(Row_Current, 0));
  EXPECT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Current), 44);
  EXPECT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Speed + 1), 55);
  EXPECT_EQ(t.params.Value(Row_Common, 0), common_before);
}

// After the group and item, the last three arguments are a minimum, a maximum and a default. The
// gain's minimum 10 above its maximum 5 makes it read-only. The current's single row takes
// (20,6)'s -200..200 and default 4 over (19,6)'s values. The Pos64 high words, minimum 5 against
// maximum 1, make both Pos64 rows read-only.
TEST_F(Request_Arrays, LimitsAndReadOnlyRowsFromTheDrive) {
  fake.Set_Register(7, 1, 0, 10, 5, 7);            // Gain axis 1: reversed range
  fake.Set_Register(8, 1, 0, 10, 5, 7);            // and axis 2
  fake.Set_Register(19, 6, 0, -100, 100, 3);       // Current: a usable range
  fake.Set_Register(20, 6, 0, -200, 200, 4);       // the later axis decides
  // Pos64: minimum 5 x 2^32 above maximum 1 x 2^32 by the high words only.
  for (uint8_t g : {5, 6}) {
    fake.Set_Register(g, 10, 0, 0, 0, 0);
    fake.Set_Register(g, 11, 0, 5, 1, 0);
  }
  Read_Info();
  ASSERT_EQ(Create_RW_Buffers(), 0);
  for (const uint8_t command : {Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max}) {
    Set_RW_Items_Command(All_Param_Items(), command);
    ASSERT_EQ(Send_Param_RW_Buffer(), 0);
    ASSERT_EQ(Store_Param_Limits_From_Buffer(), 0);
  }
  const auto& rows = t.params.T_Pole_Param;
  EXPECT_EQ(rows[Row_Current].Range_Min, -200);
  EXPECT_EQ(rows[Row_Current].Range_Max, 200);
  EXPECT_EQ(rows[Row_Current].Default, 4);
  EXPECT_FALSE(rows[Row_Current].Device_RO_Type);
  EXPECT_TRUE(rows[Row_Gain].Device_RO_Type);
  EXPECT_TRUE(rows[Row_Pos64].Device_RO_Type);
  EXPECT_TRUE(rows[Row_Pos64_High].Device_RO_Type);
}

// Status 2 on (5,11) for the command under test makes Store_Param_Limits_From_Buffer return that
// command, naming which limit failed.
TEST_F(Request_Arrays, ARefusedLimitStopsWithItsCommand) {
  for (const uint8_t command : {Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max}) {
    SCOPED_TRACE(int(command));
    fake.Reset();
    fake.Set_Command_Status(5, 11, command, 2);
    Read_Info();
    ASSERT_EQ(Create_RW_Buffers(), 0);
    Set_RW_Items_Command(All_Param_Items(), command);
    ASSERT_EQ(Send_Param_RW_Buffer(), 0);
    EXPECT_EQ(Store_Param_Limits_From_Buffer(), command);
  }
}

// Offline, nothing reaches the library. Both axes and the oscilloscope count as present, and every
// row is enabled, the common row on its first axis only, giving nine items. Limits become the
// extremes of each row's type, and the table's default of 9 is replaced by 0.
TEST_F(Request_Arrays, OfflineEveryRowIsPresentWithTheExtremesOfItsType) {
  t.link.Comm_Offline = true;
  t.params.T_Pole_Param[Row_Gain].Default = 9;
  Read_Info();
  EXPECT_EQ(fake.Call_Count(), 0u);
  EXPECT_TRUE(t.link.Axis_Present[0]);
  EXPECT_TRUE(t.link.Axis_Present[1]);
  EXPECT_TRUE(t.link.Osc_Registers_Present);
  for (int row = 0; row < t.params.Count(); ++row) {
    EXPECT_TRUE(t.params.T_Pole_Param[row].Axis_Param[0].Enable) << row;
    EXPECT_EQ(t.params.T_Pole_Param[row].Axis_Param[1].Enable.load(), row != Row_Common) << row;
  }
  ASSERT_EQ(Create_RW_Buffers(), 0);
  EXPECT_EQ(All_Param_Count(), 9);
  for (const uint8_t command : {Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max}) {
    Set_RW_Items_Command(All_Param_Items(), command);
    ASSERT_EQ(Send_Param_RW_Buffer(), 0);
    ASSERT_EQ(Store_Param_Limits_From_Buffer(), 0);
  }
  EXPECT_EQ(fake.Call_Count(), 0u);
  const auto& rows = t.params.T_Pole_Param;
  EXPECT_EQ(rows[Row_Gain].Default, 0);
  EXPECT_EQ(rows[Row_Gain].Range_Min, INT32_MIN);
  EXPECT_EQ(rows[Row_Gain].Range_Max, INT32_MAX);
  // The 64-bit value: 0x8000000000000000 .. 0x7FFFFFFFFFFFFFFF over both rows.
  EXPECT_EQ(rows[Row_Pos64].Range_Min, 0);
  EXPECT_EQ(rows[Row_Pos64_High].Range_Min, INT32_MIN);
  EXPECT_EQ(rows[Row_Pos64].Range_Max, -1);
  EXPECT_EQ(rows[Row_Pos64_High].Range_Max, INT32_MAX);
  for (int row = 0; row < t.params.Count(); ++row) EXPECT_FALSE(rows[row].Device_RO_Type) << row;
}

}  // namespace
