// Manual motion: rounding and scaling with their refusals, the request lists
// of every command, the control words, the cycling machine on a fake tick,
// and the panic command and control words against a fake library.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Default_Texts.h"
#include "Fake_Comm_Api.h"
#include "Fixni_Monitor.h"
#include "Link_Fixture_Table.h"
#include "Link_Test_Support.h"
#include "Manual_Motion.h"
#include "Recording_Sink.h"

namespace {

// (group, item, value) of a write item.
struct W {
  // The defaulted operator== lets EXPECT_EQ compare whole vectors of writes.
  int g, i;
  int64_t v;
  bool operator==(const W&) const = default;
};

// Any item that is not a write fails the current test, but the conversion goes on, so the rest of
// the list is still shown.
std::vector<W> Writes(const std::vector<T_RW_Item>& items) {
  std::vector<W> w;
  for (const T_RW_Item& it : items) {
    EXPECT_EQ(it.Command, Cmd_Write);
    w.push_back({it.Group, it.Item, it.Value});
  }
  return w;
}

// Gives a readable form for failure messages, such as "(25,9)=0 " for each item.
std::string Show(const std::vector<W>& w) {
  std::string s;
  for (const W& x : w) s += "(" + std::to_string(x.g) + "," + std::to_string(x.i) + ")=" + std::to_string(x.v) + " ";
  return s;
}

// Halves go to the even neighbour: 2.5 gives 2 and -2.5 gives -2. The case -0.5 gives -0.0, which
// EXPECT_EQ treats as equal to 0.
TEST(Motion_Scaling, TiesToEven) {
  const std::pair<double, double> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {-0.5, -0.0}, {-2.5, -2},
                                             {-1.5, -2}, {0.49, 0}, {2.51, 3}, {-2.51, -3}};
  for (const auto& [x, r] : cases) EXPECT_EQ(Round_Ties_Even(x), r) << x;
  int32_t v = 7;
  QString error;
  ASSERT_TRUE(Scale_Value(0.5, 0, v, error));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(Scale_Value(2.5, 0, v, error));
  EXPECT_EQ(v, 2);
  // The value times 2^20 is exactly 0.5, which rounds to even 0. This overwrites the 2 left by the
  // previous call.
  ASSERT_TRUE(Scale_Value(0.0000004768371582031, 20, v, error));  // 0.5 x 2^-20 x 2^20
  EXPECT_EQ(v, 0);
}

// Scale_Value multiplies by 2^k, rounds, and refuses anything outside int32, as well as any k
// outside 0..30. For example, 2047.999 × 1048576 = 2147482599.42, which gives 2147482599. 1000 ×
// 2^22 = 4194304000 is too large. An error text is set exactly when the value is refused.
TEST(Motion_Scaling, RefusalsInsteadOfOverflow) {
  struct Case {
    double value;
    int k;
    bool ok;
    int32_t result;
  };
  const Case cases[] = {
      {10000, 20, false, 0},           // acceleration at its limit: 1.05e10
      {2047.999, 20, true, 2147482599},
      {2048, 20, false, 0},            // exactly 2^31
      {-2048, 20, true, INT32_MIN},
      {1000, 20, true, 1048576000},
      {1000, 21, true, 2097152000},
      {1000, 22, false, 0},
      {0.5, 30, true, 536870912},
      {0.5, 31, false, 0},             // exponent out of range
      {0.5, -1, false, 0},
      {1e300, 0, false, 0},
      {std::nan(""), 0, false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    QString error;
    EXPECT_EQ(Scale_Value(c.value, c.k, v, error), c.ok) << c.value << " k " << c.k;
    if (c.ok) {
      EXPECT_EQ(v, c.result) << c.value;
    }
    EXPECT_EQ(error.isEmpty(), c.ok);
  }
  // Position_Units puts whole revolutions into the high 32 bits of an int64. The accepted
  // revolutions are -2^31 to 2^31-1.
  int64_t units = 0;
  QString error;
  EXPECT_TRUE(Position_Units(2147483647.0, units, error));
  EXPECT_EQ(units, int64_t(2147483647) << 32);
  EXPECT_TRUE(Position_Units(-2147483648.0, units, error));
  EXPECT_EQ(units, INT64_MIN);
  EXPECT_FALSE(Position_Units(2147483648.0, units, error));
}

// Axis 0 writes group 25 and axis 1 group 26, with the values scaled by 2^k. Jog writes the
// acceleration to items 0 and 1 and the signed speed to item 8. For relative moves the target is
// the actual position plus direction × distance, written as a low half to item 4 and a high half
// to item 5, with the speed magnitude in item 7. For example, -3 at k 16 gives 196608.
TEST(Motion_Lists, StartButtonsByTypeButtonAndEdits) {
  struct Case {
    const char* name;
    int axis, type, direction;
    double acc, speed, pos;
    int k;
    uint64_t actual;
    std::vector<W> writes;
  };
  // One revolution is 2^32 units, the same as the high half of a position.
  const uint64_t One_Rev = uint64_t(1) << 32;
  const Case cases[] = {
      {"jog +", 0, Motion_Jog, +1, 100, 0.5, 1, 20, 0,
       {{25, 9, 0}, {25, 0, 104857600}, {25, 1, 104857600}, {25, 8, 524288}}},
      // The sign comes from the button, not from the edit.
      {"jog + with a negative speed", 0, Motion_Jog, +1, 100, -0.5, 1, 20, 0,
       {{25, 9, 0}, {25, 0, 104857600}, {25, 1, 104857600}, {25, 8, 524288}}},
      {"jog - on axis 2", 1, Motion_Jog, -1, 1, 0.5, 1, 10, 0,
       {{26, 9, 0}, {26, 0, 1024}, {26, 1, 1024}, {26, 8, -512}}},
      {"continual speed -", 0, Motion_Continual_Speed, -1, 0, 2.5, 1, 0, 0,
       {{25, 9, 0}, {25, 0, 0}, {25, 1, 0}, {25, 8, -2}}},
      {"relative +1 rev", 0, Motion_Relative, +1, 10, -3, 1, 16, 5,
       {{25, 0, 655360}, {25, 1, 655360}, {25, 7, 196608}, {25, 4, 5}, {25, 5, 1}, {25, 9, 1}}},
      // The carry of the low half into the high one.
      {"relative carry", 0, Motion_Relative, +1, 10, 1, 1, 16, 0xFFFFFFFFu,
       {{25, 0, 655360}, {25, 1, 655360}, {25, 7, 65536}, {25, 4, -1}, {25, 5, 1}, {25, 9, 1}}},
      {"relative half rev over the carry", 1, Motion_Relative, +1, 10, 1, 0.5, 16, 0xFFFFFFFFu,
       {{26, 0, 655360}, {26, 1, 655360}, {26, 7, 65536}, {26, 4, 0x7FFFFFFF}, {26, 5, 1}, {26, 9, 1}}},
      {"relative - below zero", 0, Motion_Relative, -1, 10, 1, 1, 16, 0,
       {{25, 0, 655360}, {25, 1, 655360}, {25, 7, 65536}, {25, 4, 0}, {25, 5, -1}, {25, 9, 1}}},
      {"relative - of a negative distance", 0, Motion_Relative, -1, 10, 1, -2, 16, 3 * One_Rev,
       {{25, 0, 655360}, {25, 1, 655360}, {25, 7, 65536}, {25, 4, 0}, {25, 5, 5}, {25, 9, 1}}},
      {"absolute, either button", 0, Motion_Absolute, -1, 10, 1, -1.5, 16, 77 * One_Rev,
       {{25, 0, 655360}, {25, 1, 655360}, {25, 7, 65536}, {25, 4, INT32_MIN}, {25, 5, -2}, {25, 9, 1}}},
      {"speed cycling: nothing", 0, Motion_Speed_Cycling, +1, 10, 1, 1, 16, 0, {}},
      {"gear: nothing", 0, Motion_Gear, +1, 10, 1, 1, 16, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMotion_Inputs in = Default_Motion_Inputs(c.axis);
    in.Type = c.type;
    in.Values[Entry_Acc] = c.acc;
    in.Values[Entry_Speed] = c.speed;
    in.Values[Entry_Pos] = c.pos;
    const TMotion_List l = Start_Button_Items(c.axis, c.direction, in, c.k, c.actual);
    EXPECT_TRUE(l.Ok()) << l.Error.toStdString();
    EXPECT_EQ(Writes(l.Items), c.writes) << Show(Writes(l.Items));
    // No item in any list may be tied to a parameter-array axis.
    for (const T_RW_Item& it : l.Items) EXPECT_EQ(int(it.Par_Array_Axis), Target_None);
  }
}

// By default the gear source is the other axis. Releasing the button sends items only for jog: the
// speed, then item 9. Gear start for axis 1 uses group 28. There, -2.5 rounds to -2, and source
// position 2 is written as 3.
TEST(Motion_Lists, ReleaseGearAndStop) {
  TMotion_Inputs in = Default_Motion_Inputs(1);
  EXPECT_EQ(in.Gear_Source_Axis, 0);
  EXPECT_EQ(Default_Motion_Inputs(0).Gear_Source_Axis, 1);
  in.Type = Motion_Jog;
  EXPECT_EQ(Writes(Release_Items(1, in).Items), (std::vector<W>{{26, 8, 0}, {26, 9, 0}}));
  for (int t : {Motion_Continual_Speed, Motion_Relative, Motion_Absolute, Motion_Speed_Cycling})
    EXPECT_TRUE(Release_Items(1, TMotion_Inputs{t, in.Values, 0, 0}).Items.empty()) << t;

  in.Values[Entry_Gear_In] = -2.5;
  in.Values[Entry_Gear_Out] = 1000;
  in.Values[Entry_Gear_Ramp] = 10000;
  in.Gear_Source_Axis = 0;
  in.Gear_Source_Position = 2;
  EXPECT_EQ(Writes(Gear_Start_Items(1, in).Items),
            (std::vector<W>{{28, 15, -2}, {28, 16, 1000}, {28, 9, 10000}, {28, 12, 0}, {28, 13, 3}, {28, 14, 1}}));
  // With true, the first stop list also writes 0 to gear item 14 in group 27 before stopping item
  // 9.
  EXPECT_EQ(Writes(Stop_Items_1(0, true)), (std::vector<W>{{27, 14, 0}, {25, 9, 0}}));
  EXPECT_EQ(Writes(Stop_Items_1(0, false)), (std::vector<W>{{25, 9, 0}}));
  EXPECT_EQ(Writes(Stop_Items_2(1)), (std::vector<W>{{26, 8, 0}}));
}

// When a value is refused, the list is not Ok and carries an error message. This holds for the
// start buttons and the two cycling lists alike.
TEST(Motion_Lists, OverflowIsRefusedWithAMessageAndNothingToSend) {
  TMotion_Inputs in = Default_Motion_Inputs(0);
  in.Values[Entry_Acc] = 10000;  // x 2^20 does not fit
  const TMotion_List big = Start_Button_Items(0, +1, in, 20, 0);
  EXPECT_FALSE(big.Ok());
  EXPECT_TRUE(big.Error.contains(QStringLiteral("does not fit")));
  in.Values[Entry_Acc] = 1;
  const TMotion_List k31 = Start_Button_Items(0, +1, in, 31, 0);
  EXPECT_FALSE(k31.Ok());
  EXPECT_TRUE(k31.Error.contains(QStringLiteral("0..30")));
  // As an int32, -2^31 would fit, but the jog list scales the magnitude, and 2^31 does not fit.
  in.Values[Entry_Speed] = -2048;  // -2^31 at k 20: its magnitude does not fit
  EXPECT_FALSE(Start_Button_Items(0, +1, in, 20, 0).Ok());
  uint64_t target = 0;
  in.Values[Entry_Acc] = 10000;
  EXPECT_FALSE(Position_Cycle_Items(0, in, 20, 0, target).Ok());
  EXPECT_FALSE(Speed_Cycle_Items(0, in, 20, 1).Ok());
}

// Enable sets bit 0 and clears bit 1: 3 gives 1, and -1 gives -3. Disable clears both bits: 0x1C
// stays 0x1C. Reset pressed sets bit 3: 3 gives 11. Reset released clears it: 0x1C gives 0x14.
TEST(Motion_Lists, ControlWords) {
  struct Case {
    int32_t c, enable, disable, reset_down, reset_up;
  };
  const Case cases[] = {
      {0, 1, 0, 8, 0},
      {3, 1, 0, 11, 3},
      {2, 1, 0, 10, 2},
      {0x1C, 0x1D, 0x1C, 0x1C, 0x14},
      {-1, -3, -4, -1, -9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Control_Word_Enable(c.c), c.enable) << c.c;
    EXPECT_EQ(Control_Word_Disable(c.c), c.disable) << c.c;
    EXPECT_EQ(Control_Word_Reset_Pressed(c.c), c.reset_down) << c.c;
    EXPECT_EQ(Control_Word_Reset_Released(c.c), c.reset_up) << c.c;
  }
}

// ---- The cycling machine on a fake tick -----------------------------------------------------

struct Fake_Motion_Io {
  // sent keeps one vector per sent list, in order. fix gives the fixed values by index, and any
  // missing index reads as 0.
  std::vector<std::vector<W>> sent;
  std::map<int, int32_t> fix;
  // This is a bit mask per axis. Enable_Controls clears its bits when on is true and sets them
  // when it is false.
  std::map<int, unsigned> disabled;  // per axis, the controls now disabled
  int sleeps = 0;

  TManual_Motion::TIo Io() {
    TManual_Motion::TIo io;
    io.Send = [this](std::vector<T_RW_Item>& items, bool) {
      sent.push_back(Writes(items));
      return true;
    };
    // Every axis reads a scale of 16 and an actual position of 0, so targets equal the requested
    // distances.
    io.Read_Scale = [](int) { return 16; };
    io.Fix_Value = [this](int n) { return fix.count(n) ? fix[n] : 0; };
    io.Actual_Position = [](int) { return uint64_t(0); };
    // Only 5 ms sleeps are expected. The count shows how many pauses the machine took.
    io.Sleep = [this](int ms) {
      EXPECT_EQ(ms, 5);
      ++sleeps;
    };
    io.Enable_Controls = [this](int axis, unsigned c, bool on) {
      if (on)
        disabled[axis] &= ~c;
      else
        disabled[axis] |= c;
    };
    return io;
  }
};

// Ticks until the number of sent lists grows (at most `limit` ticks); the
// ticks taken.
int Ticks_Until_Send(TManual_Motion& m, Fake_Motion_Io& io, int axis, int limit = 100) {
  const size_t before = io.sent.size();
  for (int t = 1; t <= limit; ++t) {
    m.Cycling_Tick(axis);
    if (io.sent.size() > before) return t;
  }
  return -1;
}

// Speed 1 at k 16 is 65536. Going by the times in these comments, a tick is 120 ms, so 1.5 s needs
// 13 ticks, since 12 × 120 = 1440 is short. Axis 1 stays idle, which shows the machines are
// separate for each axis.
TEST(Motion_Cycling, SpeedCyclingAlternatesWithoutDelay) {
  Fake_Motion_Io io;
  TManual_Motion m(io.Io());
  TMotion_Inputs& in = m.Inputs(0);
  in.Type = Motion_Speed_Cycling;
  in.Values[Entry_Speed] = 1;
  in.Values[Entry_Speed_2] = -2;
  in.Values[Entry_Time] = 1.5;
  in.Values[Entry_Time_2] = 0.5;
  m.Start_Cycling(0);
  EXPECT_EQ(io.disabled[0], unsigned(Ctl_Start_Cycling | Ctl_Type_List));
  EXPECT_TRUE(io.sent.empty());  // the next tick starts the machine
  // Tick 1: idle -> 10; tick 2 sends the first half-cycle.
  EXPECT_EQ(Ticks_Until_Send(m, io, 0), 2);
  EXPECT_EQ(io.sent.back().back(), (W{25, 8, 65536}));
  EXPECT_EQ(m.Cycling(0).Phase, 1);
  // Time 1.5 s: the second half-cycle is sent 13 ticks after the first one
  // was seen to end (the 13th tick reaches 1560 ms) plus the tick of state 10.
  EXPECT_EQ(Ticks_Until_Send(m, io, 0), 14);
  EXPECT_EQ(io.sent.back().back(), (W{25, 8, -131072}));
  EXPECT_EQ(m.Cycling(0).Phase, 0);
  // Time 2 0.5 s: 5 ticks reach 600 ms.
  EXPECT_EQ(Ticks_Until_Send(m, io, 0), 6);
  EXPECT_EQ(io.sent.back().back(), (W{25, 8, 65536}));
  // The other axis never moved.
  EXPECT_EQ(m.Cycling(1).State, Cyc_Idle);
}

// Fix indices of the second axis are offset by 1. The 20 extra ticks show that the machine stays
// in Cyc_Wait_Rest for as long as the running flag is 1.
TEST(Motion_Cycling, SpeedCyclingWithADelayWaitsForRestFirst) {
  Fake_Motion_Io io;
  TManual_Motion m(io.Io());
  TMotion_Inputs& in = m.Inputs(1);
  in.Type = Motion_Speed_Cycling;
  in.Values[Entry_Time] = 0.5;
  in.Values[Entry_Delay] = 1;
  m.Start_Cycling(1);
  ASSERT_EQ(Ticks_Until_Send(m, io, 1), 2);
  io.fix[Fix_Index::Motion_Running + 1] = 1;  // still running
  // 5 ticks for 0.5 s, then the stop of the speed.
  EXPECT_EQ(Ticks_Until_Send(m, io, 1), 6);
  EXPECT_EQ(io.sent.back(), (std::vector<W>{{26, 8, 0}}));
  for (int t = 0; t < 20; ++t) m.Cycling_Tick(1);
  EXPECT_EQ(m.Cycling(1).State, Cyc_Wait_Rest);
  io.fix[Fix_Index::Motion_Running + 1] = 0;
  // The delay counts from the rest: 1 tick to see it, 9 ticks reach 1080 ms,
  // one tick for state 10.
  EXPECT_EQ(Ticks_Until_Send(m, io, 1), 11);
  EXPECT_EQ(io.sent.back().back(), (W{26, 8, -32768}));  // Speed 2 = -0.5
}

// The first list writes the default acceleration 100 and speed 0.5 at k 16 (6553600 and 32768),
// then target low 0 and high 1. The index after each fix index belongs to the second axis.
TEST(Motion_Cycling, PositionCyclingComparesEachAxisWithItsOwnTarget) {
  Fake_Motion_Io io;
  TManual_Motion m(io.Io());
  for (int a = 0; a < 2; ++a) {
    m.Inputs(a).Type = Motion_Position_Cycling;
    m.Inputs(a).Values[Entry_Pos] = 1 + a;
    m.Inputs(a).Values[Entry_Pos_2] = -1;
    m.Start_Cycling(a);
  }
  for (int t = 0; t < 2; ++t)
    for (int a = 0; a < 2; ++a) m.Cycling_Tick(a);
  ASSERT_EQ(io.sent.size(), 2u);
  EXPECT_EQ(m.Cycling(0).Target, uint64_t(1) << 32);
  EXPECT_EQ(m.Cycling(1).Target, uint64_t(2) << 32);
  EXPECT_EQ(Show(io.sent[0]), "(25,0)=6553600 (25,1)=6553600 (25,7)=32768 (25,4)=0 (25,5)=1 (25,9)=1 ");
  // Axis 1 reached its target; axis 2 shows axis 1's target, not its own.
  io.fix[Fix_Index::Position_Reached] = 1;
  io.fix[Fix_Index::Motion_Position_High] = 1;
  io.fix[Fix_Index::Position_Reached + 1] = 1;
  io.fix[Fix_Index::Motion_Position_High + 1] = 1;
  m.Cycling_Tick(0);
  m.Cycling_Tick(1);
  EXPECT_EQ(m.Cycling(0).State, Cyc_Position_Start);
  EXPECT_EQ(m.Cycling(1).State, Cyc_Position_Running);
  m.Cycling_Tick(0);
  EXPECT_EQ(io.sent.back()[4], (W{25, 5, -1}));  // Position 2 = -1 rev
  EXPECT_EQ(m.Cycling(0).Target, uint64_t(0xFFFFFFFF00000000u));
  // Not reached: the low half must match too.
  io.fix[Fix_Index::Motion_Position_High + 1] = 2;
  io.fix[Fix_Index::Motion_Position_Low + 1] = 1;
  m.Cycling_Tick(1);
  EXPECT_EQ(m.Cycling(1).State, Cyc_Position_Running);
  io.fix[Fix_Index::Motion_Position_Low + 1] = 0;
  m.Cycling_Tick(1);
  EXPECT_EQ(m.Cycling(1).State, Cyc_Position_Start);
}

// Controls_Reset enables the controls again and moves the machine to Cyc_Stop without sending. The
// next tick sends item 9, sleeps once, sends item 8 and goes idle. After that, ticks send nothing.
TEST(Motion_Cycling, DeactivationSendsTheStopPair) {
  Fake_Motion_Io io;
  TManual_Motion m(io.Io());
  m.Inputs(0).Type = Motion_Speed_Cycling;
  m.Start_Cycling(0);
  m.Cycling_Tick(0);
  m.Cycling_Tick(0);
  ASSERT_EQ(io.sent.size(), 1u);
  m.Controls_Reset();
  EXPECT_EQ(io.disabled[0], 0u);
  EXPECT_EQ(m.Cycling(0).State, Cyc_Stop);
  m.Cycling_Tick(0);
  ASSERT_EQ(io.sent.size(), 3u);
  EXPECT_EQ(io.sent[1], (std::vector<W>{{25, 9, 0}}));
  EXPECT_EQ(io.sent[2], (std::vector<W>{{25, 8, 0}}));
  EXPECT_EQ(io.sleeps, 1);
  EXPECT_EQ(m.Cycling(0).State, Cyc_Idle);
  m.Cycling_Tick(0);
  EXPECT_EQ(io.sent.size(), 3u);

  // Stop of a running machine: the stop lists at once, and the machine ends
  // with the stop pair at its next tick.
  m.Start_Cycling(0);
  m.Cycling_Tick(0);
  m.Cycling_Tick(0);
  // The two stop lists are sent at once: the one that also clears gear item 14, then the one for
  // item 8. The following tick only moves the machine to Cyc_Stop.
  m.Motion_Stop(0);
  EXPECT_EQ(io.sent[io.sent.size() - 2], (std::vector<W>{{27, 14, 0}, {25, 9, 0}}));
  EXPECT_EQ(io.sent.back(), (std::vector<W>{{25, 8, 0}}));
  m.Cycling_Tick(0);
  EXPECT_EQ(m.Cycling(0).State, Cyc_Stop);
  m.Cycling_Tick(0);
  EXPECT_EQ(m.Cycling(0).State, Cyc_Idle);
}

// Unlike cycling, gearing sends its start list at once, without waiting for a tick. Item 12 gets
// 0, the other axis of axis 1. Motion_Stop enables all three controls again.
TEST(Motion_Cycling, GearingDisablesItsControlsAndStopEnablesThem) {
  Fake_Motion_Io io;
  TManual_Motion m(io.Io());
  m.Inputs(1).Type = Motion_Gear;
  m.Start_Gearing(1);
  EXPECT_EQ(io.disabled[1], unsigned(Ctl_Start_Gear | Ctl_Type_List | Ctl_Gear_Edits));
  ASSERT_EQ(io.sent.size(), 1u);
  EXPECT_EQ(io.sent[0].back(), (W{28, 14, 1}));
  EXPECT_EQ(io.sent[0][3], (W{28, 12, 0}));  // source: the other axis
  m.Motion_Stop(1);
  EXPECT_EQ(io.disabled[1], 0u);
}

// ---- Panic and control words against the fake library ----------------------------------

class Motion_Link : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Install();
    Fill_Fixture_Table(t.params);
    t.link.Comm_Online = true;
  }
  void TearDown() override { Unload_Comm_DLL(); }
  // Flattens the writes of every recorded call into one list and leaves out reads.
  std::vector<W> All_Writes() {
    std::vector<W> w;
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items)
        if (it.Command == Cmd_Write) w.push_back({it.Group, it.Item, it.Value});
    return w;
  }

  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  Test_Link t;
  Recording_Sink sink;
};

// Online, Panic writes 0 to item 3 of groups 3 and 4 even though the operating mode is already 0.
// It skips group 4 when the second axis is absent. Offline, nothing is sent and the operating mode
// is set to 0 locally. With neither online nor offline, nothing is sent.
TEST_F(Motion_Link, PanicOnlineSendsEvenWithModesZeroAndOfflineSendsNothing) {
  TManual_Motion m;
  ASSERT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Operating_Mode), 0);
  m.Panic();
  EXPECT_EQ(All_Writes(), (std::vector<W>{{3, 3, 0}, {4, 3, 0}}));
  EXPECT_TRUE(sink.boxes.empty());

  fake.Clear_Calls();
  t.link.Axis_Present[1] = false;
  m.Panic();
  EXPECT_EQ(All_Writes(), (std::vector<W>{{3, 3, 0}}));

  // A failed stop is logged in red, no box.
  fake.Clear_Calls();
  fake.Set_Command_Status(3, 3, Cmd_Write, 3);
  m.Panic();
  ASSERT_FALSE(sink.texts.empty());
  EXPECT_EQ(sink.texts.back().colour, Log_Colour::Red);
  EXPECT_TRUE(sink.boxes.empty());

  fake.Clear_Calls();
  t.link.Comm_Online = false;
  t.link.Comm_Offline = true;
  t.fix.Set_Fix_Param_Value(Fix_Index::Operating_Mode, 3);
  m.Panic();
  EXPECT_TRUE(fake.Calls().empty());
  EXPECT_EQ(t.fix.Get_Fix_Param_Value(Fix_Index::Operating_Mode), 0);

  t.link.Comm_Offline = false;
  m.Panic();
  EXPECT_TRUE(fake.Calls().empty());
}

// Enable first reads the invalid word: 0x1E gives 0x1D. After that, the stored word is used, with
// no reads. Pressed leaves 0x1D as it is, because bit 3 is already set. Released gives 0x15, and
// Disable gives 0x14.
TEST_F(Motion_Link, ControlWordsReadAnInvalidValueFirst) {
  TManual_Motion m;
  // Both control words present, their values not valid.
  for (int a = 0; a < 2; ++a) {
    t.fix.Store_Fix_Param_Info(Fix_Index::Control_Word + a, 0, 0);
    t.fix.Store_Fix_Param_Answer(Fix_Index::Control_Word + a, 3, 0);
  }
  fake.Set_Register(17, 0, 0x1E);  // the drive's control word of axis 1
  ASSERT_TRUE(m.Enable_Axis(0));
  auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].items[0].Command, Cmd_Read);
  EXPECT_EQ(All_Writes(), (std::vector<W>{{17, 0, 0x1D}}));

  fake.Clear_Calls();
  ASSERT_TRUE(m.Error_Reset_Pressed(0));
  ASSERT_TRUE(m.Error_Reset_Released(0));
  ASSERT_TRUE(m.Disable_Axis(0));
  EXPECT_EQ(All_Writes(), (std::vector<W>{{17, 0, 0x1D}, {17, 0, 0x15}, {17, 0, 0x14}}));
  EXPECT_EQ(fake.Calls().size(), 3u);  // the value is valid now: no reads

  // Axis 2's word, refused read: nothing is written.
  fake.Clear_Calls();
  // A refused read of axis 2's word, in group 18, makes Enable_Axis return false before anything
  // is written.
  fake.Set_Command_Status(18, 0, Cmd_Read, 1);
  EXPECT_FALSE(m.Enable_Axis(1));
  EXPECT_TRUE(All_Writes().empty());
}

// The scale is read from item 12 of the axis group. With 16, the default acceleration 100 and
// speed 0.5 give 6553600 and 32768, and the - button makes the speed -32768.
TEST_F(Motion_Link, StartButtonReadsTheScaleAndARefusedValueSendsNothing) {
  TManual_Motion m;
  fake.Set_Register(25, 12, 16);
  m.Inputs(0).Type = Motion_Jog;
  m.Jog_Button_Down(0, -1);
  EXPECT_EQ(All_Writes(), (std::vector<W>{{25, 9, 0}, {25, 0, 6553600}, {25, 1, 6553600}, {25, 8, -32768}}));
  fake.Clear_Calls();
  m.Jog_Button_Up(0);
  EXPECT_EQ(All_Writes(), (std::vector<W>{{25, 8, 0}, {25, 9, 0}}));

  // A scale the drive refuses: "Error read / write " and 20.
  fake.Clear_Calls();
  // When the scale read is refused, a box is shown and the move goes on at k 20, so speed 0.5
  // becomes 524288.
  fake.Set_Status(26, 12, 1);
  m.Inputs(1).Type = Motion_Continual_Speed;
  m.Jog_Button_Down(1, +1);
  EXPECT_EQ(All_Writes().back(), (W{26, 8, 524288}));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].message, QStringLiteral("Error read / write "));

  // k = 31: refused with a message, nothing written.
  fake.Clear_Calls();
  fake.Set_Register(25, 12, 31);
  m.Jog_Button_Down(0, +1);
  EXPECT_TRUE(All_Writes().empty());
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_TRUE(sink.boxes[1].message.contains(QStringLiteral("0..30")));
}

}  // namespace
