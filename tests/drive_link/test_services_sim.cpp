// Drive services end to end: the real library on `lo` and a simulated drive
// at 127.0.0.1 with its storage, motion and production functions, the
// drive's clock running in real time. Save, load and defaults change what the
// drive and the program hold; a restart ends the connection quietly; the
// production registers stay staged until the commit; jog, positioning and the
// panic move and stop the axis.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>

#include "Comm_Funkce.h"
#include "Core_App_Main.h"
#include "Decode_File.h"
#include "Default_Texts.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_Func.h"
#include "KRV_Drive_Commands.h"
#include "Link_Test_Support.h"
#include "Manual_Motion.h"
#include "Param_Func.h"
#include "Prevodni_Funkce.h"
#include "Production_Data.h"
#include "Buff_Funkce.h"
#include "Progress_Jobs.h"
#include "Real_Comm_Library.h"
#include "Recording_Sink.h"
#include "Sim_Clock.h"
#include "Sim_Motion.h"
#include "Sim_Production.h"
#include "Sim_Storage.h"
#include "Storage_Funkce.h"

namespace {

using namespace krv_sim;

class Services_Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Opened()) << lib.Error().toStdString();
    ASSERT_TRUE(Load_Param_Definitions(t.params, QStringLiteral(KRV_DEF_PARAMETERS), QString()));
    t.link.Device_IP = Sim_Drive_IP(1);
    t.settings.Comm_TimeOut = 300;
    drive = std::make_unique<DriveSim>(1);
    std::string error;
    ASSERT_TRUE(drive->load_definitions(KRV_DEF_PARAMETERS, false, &error)) << error;
    storage = std::make_unique<Sim_Storage>(*drive);
    motion = std::make_unique<Sim_Motion>(*drive);
    production = std::make_unique<Sim_Production>(*drive);
    clock = std::make_unique<Sim_Clock>(std::vector<DriveSim*>{drive.get()});
    ASSERT_TRUE(Run_Job(Init_Params_Job())) << sink.Log().toStdString();
    t.link.Comm_Online = true;
    sink.texts.clear();
  }
  std::pair<int, int> Row(int group, int item) {
    int row = -1, axis = -1;
    EXPECT_TRUE(Find_Param_By_Address(t.params, group, item, Any_Param_Type, row, axis));
    return {row, axis};
  }
  static TJob_Runner Runner() {
    return [](const T_Job& job) { return Run_Job(job); };
  }

  TReal_Comm_Library lib;  // closed and unloaded after everything else
  Recording_Sink sink;
  Test_Link t;
  std::unique_ptr<DriveSim> drive;
  std::unique_ptr<Sim_Storage> storage;
  std::unique_ptr<Sim_Motion> motion;
  std::unique_ptr<Sim_Production> production;
  std::unique_ptr<Sim_Clock> clock;
};

TEST_F(Services_Sim, SaveToFlashLoadItBackAndLoadTheDefaults) {
  // PWM frequency (1,4): a writable common parameter.
  const auto [row, axis] = Row(1, 4);
  const uint32_t saved = *drive->value(1, 4);
  const uint32_t def = drive->get_register(1, 4)->def;
  const uint32_t other = saved == def ? def + 1000 : def;
  Save_Params_To_Storage(false, Runner());
  EXPECT_TRUE(sink.boxes.empty()) << sink.Log().toStdString();
  EXPECT_EQ(storage->commands(), (std::vector<int32_t>{krv_drive::Cmd_Save_To_Flash, 0}));

  drive->set_value(1, 4, other);
  Load_Params_From_Storage(false, Runner());
  EXPECT_TRUE(sink.boxes.empty()) << sink.Log().toStdString();
  EXPECT_EQ(*drive->value(1, 4), saved);
  EXPECT_EQ(uint32_t(t.params.Value(row, axis)), saved);
  EXPECT_EQ(t.host.grid_refills, 1);

  drive->set_value(1, 4, def + 7);
  Menu_Load_Default_Params(Runner());  // no answer scripted: No
  EXPECT_EQ(*drive->value(1, 4), def + 7);
  sink.answers = {TMsg_Result::Yes};
  Menu_Load_Default_Params(Runner());
  EXPECT_EQ(*drive->value(1, 4), def);
  EXPECT_EQ(uint32_t(t.params.Value(row, axis)), def);
  EXPECT_EQ(sink.boxes.size(), 2u) << sink.Log().toStdString();  // the two questions only

  // The card was never written: "Error accessing to file".
  Load_Params_From_Storage(true, Runner());
  ASSERT_EQ(sink.boxes.size(), 3u);
  EXPECT_EQ(sink.boxes[2].message, QStringLiteral("Error device memory:\n\n   - Error accessing to file"));
  EXPECT_FALSE(t.link.Comm_Error_Latch);
}

TEST_F(Services_Sim, ARefusedCommandRunsNoJob) {
  drive->add_fault(refuse_storage_commands());
  Save_Params_To_Storage(true, Runner());
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_TRUE(sink.Log().contains(QStringLiteral("refused")));
  EXPECT_TRUE(storage->commands().empty());
}

TEST_F(Services_Sim, RestartEndsTheConnectionQuietlyAndTheDriveGoesSilent) {
  storage->set_restart_ms(400);
  Restart_Device();
  EXPECT_EQ(storage->restarts(), 1);
  EXPECT_EQ(t.host.logged_disconnects, 1);
  EXPECT_TRUE(sink.boxes.empty());
  // Right after the restart the drive does not answer; later it does.
  T_RW_Item item = Untargeted_Item(0, 13, Cmd_Read);
  int32_t item_error = 0;
  EXPECT_NE(Comm_Api().Send_Buffer(&item, 1, t.link.Device_IP, &item_error, 50), 0);
  EXPECT_TRUE(Wait_For([&] {
    T_RW_Item again = Untargeted_Item(0, 13, Cmd_Read);
    return Comm_Api().Send_Buffer(&again, 1, t.link.Device_IP, &item_error, 50) == 0;
  }));
}

TEST_F(Services_Sim, ProductionRegistersAreStagedUntilTheirCommit) {
  const TProduction_Registers regs = Find_Production_Registers(t.params);
  ASSERT_TRUE(regs.Supported);
  const auto [w0_row, w0_axis] = regs.Words[Section_Serial_Number][0];
  const uint32_t before = *drive->value(0, 20);
  // A word written without its commit is not readable; the other section's
  // commit does not take it either.
  ASSERT_TRUE(Write_Param_Value(w0_row, w0_axis, 0x31323334));
  ASSERT_TRUE(Read_Param_Value(w0_row, w0_axis));
  EXPECT_EQ(uint32_t(t.params.Value(w0_row, w0_axis)), before);
  ASSERT_TRUE(Write_Param_Value(regs.Commit.first, regs.Commit.second, krv_drive::Commit_User_Code));
  EXPECT_EQ(*drive->value(0, 20), before);

  std::array<int32_t, 4> back{};
  int waited = 0;
  ASSERT_TRUE(Write_Production_Text(Section_Serial_Number, QStringLiteral("KRV-SIM-0042"), regs,
                                    [&](int ms) { waited = ms; }, back));
  EXPECT_EQ(waited, 2000);
  int32_t expected[4];
  Str_To_Codes4(QStringLiteral("KRV-SIM-0042"), expected);
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(back[w], expected[w]) << w;
    EXPECT_EQ(int32_t(*drive->value(0, uint8_t(20 + w))), expected[w]) << w;
  }
  EXPECT_EQ(production->commits(),
            (std::vector<int32_t>{krv_drive::Commit_User_Code, krv_drive::Commit_Serial_Number}));
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(Services_Sim, JogPositionAndPanic) {
  TManual_Motion m;
  m.Inputs(0).Type = Motion_Jog;
  m.Inputs(0).Values[Entry_Speed] = 2;
  const uint64_t start = motion->axis(0).position;
  m.Jog_Button_Down(0, +1);
  EXPECT_TRUE(Wait_For([&] { return motion->axis(0).position > start + (uint64_t(1) << 31); }));
  EXPECT_EQ(*drive->value(3, 3), 2u);  // speed mode
  m.Jog_Button_Up(0);
  EXPECT_EQ(*drive->value(25, 8), 0u);
  EXPECT_EQ(motion->axis(0).speed_rps, 0.0);

  // Absolute positioning of axis 2 to -1.5 revolutions: reached, and the
  // compared registers hold the target.
  m.Inputs(1).Type = Motion_Absolute;
  m.Inputs(1).Values[Entry_Pos] = -1.5;
  m.Inputs(1).Values[Entry_Speed] = 20;
  m.Jog_Button_Down(1, -1);
  const uint64_t target = uint64_t(int64_t(-3) << 31);
  EXPECT_TRUE(Wait_For([&] { return drive->value(26, 10) == 1u && motion->axis(1).position == target; }));
  EXPECT_EQ(*drive->value(26, 2), uint32_t(target));
  EXPECT_EQ(*drive->value(26, 3), uint32_t(target >> 32));

  // Continual speed, then the panic: both axes' operating modes 0, the axis stops.
  m.Inputs(0).Type = Motion_Continual_Speed;
  m.Jog_Button_Down(0, -1);
  EXPECT_TRUE(Wait_For([&] { return motion->axis(0).speed_rps < 0; }));
  m.Panic();
  EXPECT_EQ(*drive->value(3, 3), 0u);
  EXPECT_EQ(*drive->value(4, 3), 0u);
  EXPECT_TRUE(Wait_For([&] { return motion->axis(0).speed_rps == 0.0; }));
  EXPECT_TRUE(sink.boxes.empty()) << sink.Log().toStdString();
}

}  // namespace
