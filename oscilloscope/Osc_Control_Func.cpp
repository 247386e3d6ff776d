// Recording control: the checks and the set-up of a start.
#include "Osc_Control_Func.h"

#include "Buff_Funkce.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Osc_Channel_Func.h"
#include "Osc_Trigger_Func.h"
#include "Pom_Funkce.h"

int64_t Osc_Samples_Per_Channel(int64_t memory_size, int recorded_words) {
  return recorded_words > 0 && memory_size > 0 ? memory_size / recorded_words : 0;
}

int32_t Osc_Start_Command(int time_source, int mode) { return (time_source == 0 ? 1 : 2) + (mode == 1 ? 16 : 0); }

std::vector<T_RW_Item> Osc_Channel_Setup_Items(const T_Osc_Channel_List& channels) {
  if (channels.Recorded_Words() > Osc_Max_Sample_Words) return {};
  const T_Param_Table& params = channels.Params();
  std::vector<T_RW_Item> items;
  for (int r = 1; r <= channels.Count(); ++r) {
    const T_Osc_Channel& c = channels.Channel(r);
    if (!c.Enable || !params.Valid_Row(c.Par_Array_Index) || c.Par_Array_Axis < 0 || c.Par_Array_Axis > 1) continue;
    const T_Def_Param& p = params.T_Pole_Param[c.Par_Array_Index];
    const int g = p.Axis_Param[c.Par_Array_Axis].Adr_Group;
    const int i = p.Axis_Param[c.Par_Array_Axis].Adr_Item;
    items.push_back(Fix_Item(Fix_Index::Osc_Channel_0 + int(items.size()), Cmd_Write, g + 256 * i));
    if (Is_64Bit_Type(p.Unit_Type))
      items.push_back(Fix_Item(Fix_Index::Osc_Channel_0 + int(items.size()), Cmd_Write, g + 256 * ((i + 1) % 256)));
  }
  const int words = static_cast<int>(items.size());
  items.push_back(Fix_Item(Fix_Index::Osc_Sample_Words, Cmd_Write, words == 0 ? 1 : words));
  return items;
}

bool Osc_Trigger_Setup_Values(const T_Osc_Trigger_List& triggers, int64_t samples_per_channel,
                              T_Osc_Trigger_Values& values) {
  values = T_Osc_Trigger_Values{};
  const int row = triggers.Enabled_Row();
  if (row == 0) return true;
  const T_Osc_Trigger& t = triggers.Trigger(row);
  const T_Param_Table& params = triggers.Params();
  if (!params.Valid_Row(t.Par_Array_Index) || t.Par_Array_Axis < 0 || t.Par_Array_Axis > 1) return false;
  const T_Param_Axis& a = params.T_Pole_Param[t.Par_Array_Index].Axis_Param[t.Par_Array_Axis];
  const int edge = triggers.Edge_Index(triggers.Cell(row, Osc_Trigger_Col::Edge));
  int32_t level = 0, percent = 0;
  if (!Osc_Trigger_Raw_Level(triggers, row, level)) return false;
  if (!Osc_Trigger_Pretrigger_Percent(triggers, row, percent)) return false;
  values.Source = a.Adr_Group + 256 * a.Adr_Item + 65536 * edge;
  values.Level = level;
  values.Pretrigger = static_cast<int32_t>(Osc_Pretrigger_Samples(percent, samples_per_channel));
  return true;
}

std::array<T_RW_Item, 3> Osc_Trigger_Setup_Items(const T_Osc_Trigger_Values& values) {
  return {Fix_Item(Fix_Index::Osc_Trigger_Source, Cmd_Write, values.Source),
          Fix_Item(Fix_Index::Osc_Trigger_Level, Cmd_Write, values.Level),
          Fix_Item(Fix_Index::Osc_Pretrigger, Cmd_Write, values.Pretrigger)};
}

bool Osc_Start_Check(const T_Osc_Channel_List& channels, const T_Osc_Trigger_List& triggers,
                     int64_t samples_per_channel, T_Osc_Trigger_Values& trigger) {
  auto refuse = [](int item) {
    Show_Message_Dialog(Lang_Text(7, item), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  };
  if (channels.Count_Recorded() == 0) return refuse(16);
  if (channels.Param_Missing()) return refuse(17);
  if (triggers.Param_Missing()) return refuse(18);
  if (channels.Recorded_Words() > Osc_Max_Sample_Words) return refuse(41);
  return Osc_Trigger_Setup_Values(triggers, samples_per_channel, trigger);
}
