// The initial read (job 1) end to end: the real library, opened on `lo`, and
// a simulated drive at 127.0.0.1:502 built from the shipped definition file,
// inside a private network namespace. Every parameter gets its value, limits
// and default per axis; refused limits, a silent drive and a drive that
// vanishes in the middle of the job end the way the job promises.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>

#include "Core_App_Main.h"
#include "Decode_File.h"
#include "Default_Texts.h"
#include "DriveSim.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Test_Support.h"
#include "Progress_Jobs.h"
#include "Real_Comm_Library.h"
#include "Recording_Sink.h"

namespace {

using namespace krv_sim;

class Init_Params_Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Opened()) << lib.Error().toStdString();
    ASSERT_TRUE(Load_Param_Definitions(t.params, QStringLiteral(KRV_DEF_PARAMETERS), QString()));
    sink.texts.clear();
    t.link.Device_IP = Sim_Drive_IP(1);
    t.settings.Comm_TimeOut = 300;
  }

  void Start_Drive(bool one_axis) {
    drive = std::make_unique<DriveSim>(1);
    std::string error;
    ASSERT_TRUE(drive->load_definitions(KRV_DEF_PARAMETERS, one_axis, &error)) << error;
  }

  // The register does not change by itself between reads.
  bool Still(uint8_t group, uint8_t item) const {
    const auto r = drive->get_register(group, item);
    return r && r->motion.kind == Motion::None;
  }

  TReal_Comm_Library lib;  // closed and unloaded after everything else
  Recording_Sink sink;
  Test_Link t;
  std::unique_ptr<DriveSim> drive;
};

TEST_F(Init_Params_Sim, EveryParameterGetsItsValueAndLimitsPerAxis) {
  for (const bool one_axis : {false, true}) {
    SCOPED_TRACE(one_axis ? "one axis" : "two axes");
    Start_Drive(one_axis);
    ASSERT_TRUE(Run_Job(Init_Params_Job())) << sink.Log().toStdString();
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_TRUE(t.link.Axis_Present[0]);
    EXPECT_EQ(t.link.Axis_Present[1].load(), !one_axis);
    EXPECT_TRUE(t.link.Osc_Registers_Present);

    int checked = 0;
    for (int row = 0; row < t.params.Count(); ++row) {
      const T_Def_Param& p = t.params.T_Pole_Param[row];
      SCOPED_TRACE(p.Name.toStdString());
      // The row's limits and default come from the later axis read.
      const int last = p.Combine == 0 && !one_axis ? 1 : 0;
      for (int axis = 0; axis < 2; ++axis) {
        const T_Param_Axis& a = p.Axis_Param[axis];
        const bool has = p.Combine != 0 || !(one_axis && axis == 1);
        EXPECT_EQ(t.params.Param_Has_Value(row, axis), has) << axis;
        EXPECT_EQ(t.params.Param_Value_Valid(row, axis), has) << axis;
        // The detection register answers every read with the drive's own address.
        if (axis > last || (a.Adr_Group == Detect_Group && a.Adr_Item == Detect_Item)) continue;
        const auto reg = drive->get_register(a.Adr_Group, a.Adr_Item);
        ASSERT_TRUE(reg) << axis;
        if (Still(a.Adr_Group, a.Adr_Item)) {
          EXPECT_EQ(uint32_t(t.params.Value(row, axis)), reg->value) << axis;
          ++checked;
        }
        if (axis == last) {
          EXPECT_EQ(uint32_t(p.Range_Min.load()), reg->min);
          EXPECT_EQ(uint32_t(p.Range_Max.load()), reg->max);
          EXPECT_EQ(uint32_t(p.Default.load()), reg->def);
        }
      }
    }
    EXPECT_GT(checked, t.params.Count() / 2);
    drive.reset();
    sink.texts.clear();
  }
}

TEST_F(Init_Params_Sim, ARefusedLimitFailsTheJobWithItsText) {
  Start_Drive(false);
  const T_Param_Axis& a = t.params.T_Pole_Param[0].Axis_Param[0];
  struct Case {
    uint8_t command;
    const char* text;
  } cases[] = {{Cmd_Read_Default, "Default value of one from the parameters can not be readed."},
               {Cmd_Read_Min, "Minimum value of parameter range can not be readed."},
               {Cmd_Read_Max, "Maximum value of parameter range can not be readed."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.command));
    sink.boxes.clear();
    drive->clear_faults();
    Fault_Rule refuse;
    refuse.action = Fault::Status;
    refuse.command = c.command;
    refuse.reg = std::make_pair(a.Adr_Group, a.Adr_Item);
    refuse.status = St_Out_Of_Range;
    drive->add_fault(refuse);
    EXPECT_FALSE(Run_Job(Init_Params_Job()));
    EXPECT_EQ(Job_Error, c.command);
    EXPECT_FALSE(t.link.Comm_Error_Latch);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.text));
  }
}

TEST_F(Init_Params_Sim, ASilentOrVanishingDriveEndsTheJobWithContext01AndTheLatch) {
  t.settings.Comm_TimeOut = 20;
  Start_Drive(false);
  struct Case {
    const char* name;
    bool silent;
    int vanish_at;  // command of the request at which the drive vanishes, or 0
  } cases[] = {{"silent", true, 0}, {"vanishes at the maxima", false, Cmd_Read_Max}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.boxes.clear();
    t.link.Comm_Error_Latch = false;
    drive->clear_faults();
    drive->reappear();
    drive->set_silent(c.silent);
    if (c.vanish_at) {
      Fault_Rule vanish;
      vanish.action = Fault::Disappear;
      vanish.command = c.vanish_at;
      drive->add_fault(vanish);
    }
    EXPECT_FALSE(Run_Job(Init_Params_Job()));
    EXPECT_EQ(Job_Comm_Error, KRV_Timeout);
    EXPECT_TRUE(t.link.Comm_Error_Latch);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].message,
              QStringLiteral("Communication error: (0x01)\n\n   - Timeout of receiving answer."));
  }
}

}  // namespace
