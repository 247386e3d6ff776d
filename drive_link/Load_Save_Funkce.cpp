/*
 * Runs the save and load front ends for the parameter-value file on the UI thread, each inside one
 * bracketed block of the message log. Both ask the injected UI for groups and a file name,
 * remember the chosen folder in the settings, and pause monitoring with a Files pause while the
 * job runs. Saving hands the chosen groups to the save job and logs its counts. Loading runs the
 * read job, matches rows to parameters, then sends the checked writes and the raw writes through
 * Send_RW_Items_Context. Once monitoring is paused, every exit of a load clears the load table and
 * refills the grid.
 */
#include "Load_Save_Funkce.h"

#include <QDir>
#include <QFileInfo>
#include <new>
#include <optional>

#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Link_Context.h"
#include "Monitoring_Funkce.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"

// Compilation stops if the target that raw writes use and the load table's target ever differ.
static_assert(Load_Table_Axis == Target_Load_Table, "raw writes target the load table");

namespace {

using namespace Log_Colour;

// Log_Block_End writes the start marker, the coloured text and this end marker, so every block
// closes as one line between the two markers.
const QString Block_Start = QStringLiteral(">>>>> ");
const QString Block_End = QStringLiteral(" <<<<<\n");

// The dialog filter in the form the UI expects: the name, then "(*", the extension and ")".
QString File_Filter() { return Lang_Text(2, 6) + QStringLiteral(" (*") + Param_File_Extension + QLatin1Char(')'); }

void Log_Block_End(const QString& text, uint32_t colour) {
  Add_Message_Text(Block_Start, Black);
  Add_Message_Text(text, colour);
  Add_Message_Text(Block_End, Black);
}

void Log_File_Name(const QString& file_name) {
  Add_Message_Text(QStringLiteral("   - ") + Lang_Text(0, 10) + QStringLiteral("  "), Black);
  Add_Message_Text(QDir::toNativeSeparators(file_name) + QLatin1Char('\n'), Blue);
}

// Callers pass only 0 and 1.
bool Axis_Present(int axis) { return Link_Context().link->Axis_Present[static_cast<size_t>(axis)]; }

// A parameter of a chosen group that will be stored has no valid value.
bool Log_Invalid_Stored_Params(T_Param_Table& table, const T_Param_File_Groups& g) {
  // Walks every row on both axes and logs each selected, enabled entry whose value is not valid;
  // true when at least one was logged, so the caller can ask before saving.
  bool any = false;
  for (int row = 0; row < table.Count(); ++row) {
    for (int axis = 0; axis < 2; ++axis) {
      // A common parameter is checked on its first axis only.
      const bool common = axis == 0 && g.Common;
      if (!Param_Axis_Selected(table, row, axis, common, g.Axis_1, g.Axis_2)) continue;
      if (!table.T_Pole_Param[static_cast<size_t>(row)].Axis_Param[static_cast<size_t>(axis)].Enable) continue;
      if (Param_Value_Valid(table, row, axis)) continue;
      // No load row is passed, since saving has none.
      Log_Param_File_Row(table, row, axis, nullptr);
      any = true;
    }
  }
  return any;
}

}  // namespace

// QFileInfo::absolutePath gives no trailing slash except at the root, e.g. "/data/set/p.par" ->
// "/data/set" -> "/data/set/", while "/p.par" gives "/" unchanged.
QString Param_File_Folder(const QString& file_name) {
  QString folder = QFileInfo(file_name).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void Save_Params_To_File(T_Param_File_UI& ui, T_Param_File_Job_Data& data) {
  T_Param_Table& table = *Link_Context().params;
  // Stays empty until the job is about to run; reset() in cancel_end does nothing while it is
  // empty.
  std::optional<TMonitoring_Pause> files;
  auto cancel_end = [&] {
    files.reset();
    Log_Block_End(Lang_Text(2, 5), Magenta);
  };
  Add_Message_Text(Log_Rule(), Black);
  Add_Message_Text(Lang_Text(2, 3) + QLatin1Char(' ') + Block_Start + QLatin1Char('\n'), Black);

  T_Param_File_Groups groups;
  // Every refusal returns through cancel_end, so the log block opened above is closed with the
  // cancel text.
  if (!ui.Select_Save_Groups(Axis_Present(0), Axis_Present(1), groups)) return cancel_end();
  data.Groups = groups;
  // Invalid stored values only warn: saving goes on when the user answers Yes, and the dialog
  // starts on No.
  if (Log_Invalid_Stored_Params(table, groups) &&
      Show_Message_Dialog(Lang_Text(2, 15), TMsg_Kind::Warning, Btn_Yes | Btn_No, TMsg_Result::No) != TMsg_Result::Yes)
    return cancel_end();

  TGlobal_Parameters& settings = Global_Parameters();
  const QString chosen = ui.Save_File_Name(Lang_Text(2, 24), File_Filter(), settings.Parameters_Dir);
  if (chosen.isEmpty()) return cancel_end();
  // The folder is remembered even when the overwrite question is then refused.
  settings.Parameters_Dir = Param_File_Folder(chosen);
  data.Param_File_Name = File_Name_With_Extension(chosen, Param_File_Extension);
  // The existence check uses the name with the extension added, so the question is about the file
  // that would be written.
  if (QFileInfo::exists(data.Param_File_Name) &&
      Show_Message_Dialog(Lang_Text(0, 21), TMsg_Kind::Confirmation, Btn_Yes | Btn_No, TMsg_Result::No) !=
          TMsg_Result::Yes)
    return cancel_end();
  Log_File_Name(data.Param_File_Name);

  // Monitoring is paused only from here, for the job itself.
  files.emplace(TPause_Kind::Files);
  if (!ui.Run_Job(Save_Param_File_Job(data))) {
    // The job has shown its error; the block ends with it and the reason,
    // not with counts.
    files.reset();
    if (!data.Save_Error.isEmpty()) Add_Message_Text(QStringLiteral("   - ") + data.Save_Error + QLatin1Char('\n'), Red);
    Log_Block_End(Lang_Text(2, 10 + Param_File_Save_Failed), Red);
    return;
  }
  const T_Param_File_Counts& c = data.Saved;
  // The counts come from the job's data.Saved: the total, then the common, first-axis and
  // second-axis counts in brackets.
  Add_Message_Text(QStringLiteral("   - ") + Lang_Text(2, 22) + QLatin1Char(' ') + QString::number(c.Sum()) +
                       QStringLiteral("   [") + Lang_Text(1, 12) + QLatin1Char(' ') + QString::number(c.Common) +
                       QStringLiteral(",   ") + Lang_Text(1, 13) + QLatin1Char(' ') + QString::number(c.Axis_1) +
                       QStringLiteral(",   ") + Lang_Text(1, 14) + QLatin1Char(' ') + QString::number(c.Axis_2) +
                       QStringLiteral("]\n"),
                   Black);
  Log_Block_End(Lang_Text(2, 4), Green);
  // Released after the closing line, whereas the failure path releases before logging.
  files.reset();
}

void Load_Params_From_File(T_Param_File_UI& ui, T_Param_File_Job_Data& data) {
  T_Link_Context& link = Link_Context();
  T_Param_Table& table = *link.params;
  TGlobal_Parameters& settings = Global_Parameters();
  const QString chosen = ui.Open_File_Name(Lang_Text(2, 24), File_Filter(), settings.Parameters_Dir);
  // A cancelled dialog opens no log block and pauses nothing.
  if (chosen.isEmpty()) return;
  // Remembered even when the chosen path then turns out not to be a file.
  settings.Parameters_Dir = Param_File_Folder(chosen);
  if (!QFileInfo(chosen).isFile()) {
    Show_Message_Dialog(Lang_Text(0, 20), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return;
  }
  data.Param_File_Name = chosen;
  Add_Message_Text(Log_Rule(), Black);
  Add_Message_Text(Lang_Text(2, 0) + QLatin1Char(' ') + Block_Start + QLatin1Char('\n'), Black);
  Log_File_Name(chosen);

  // Paused from here until end() releases it; every later exit goes through end().
  TMonitoring_Pause files(TPause_Kind::Files);
  bool completed = false;
  // The common end, and the cancel end before it when reading did not complete.
  auto end = [&] {
    // Only the success path sets completed first, so every other exit closes the block with the
    // cancel text.
    if (!completed) Log_Block_End(Lang_Text(2, 2), Magenta);
    data.Load_Table.clear();
    link.host->Refill_Param_Grid();
    files.Release();
  };

  // A file that could not be read has shown its error; nothing is left to load.
  if (!ui.Run_Job(Load_Param_File_Job(data))) return end();
  T_Pole_Load_Param& rows = data.Load_Table;
  // A single row with a bad key or a bad value rejects the whole file before the group dialog or
  // any write.
  for (const T_Def_Load_Param& r : rows)
    if (r.Kod_Chyby == Param_File_Bad_Key || r.Kod_Chyby == Param_File_Bad_Value) {
      Show_Message_Dialog(Lang_Text(2, 25) + QStringLiteral("\n\n") + QDir::toNativeSeparators(chosen),
                          TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
      return end();
    }

  // The groups the file holds are what the load dialog offers.
  const T_Param_File_Groups in_file = Match_Load_Rows(table, rows);
  T_Param_File_Choice choice;
  if (!ui.Select_Load_Groups(in_file, Axis_Present(0), Axis_Present(1), choice)) return end();
  if (choice.Swap) {
    Swap_Load_Rows(table, rows);
    std::swap(choice.Axis_1, choice.Axis_2);  // they keep naming the file's groups
  }
  // Rows failing the check are logged through the callback with their index k; loading goes on
  // with the rest and the result is kept for the end.
  bool all_good = Select_And_Check_Load_Rows(table, rows, choice, [&](int param, int axis, int k) {
    Log_Param_File_Row(table, param, axis, &rows[static_cast<size_t>(k)]);
  });

  T_Load_Request writes, raw;
  // Building both lists for a large file can run out of memory; that ends the load with an error
  // dialog instead of an exception.
  try {
    writes = Build_Write_List(table, rows);
    raw = Build_Raw_List(rows);
  } catch (const std::bad_alloc&) {
    Show_Message_Dialog(Lang_Text(2, 14), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return end();
  }
  // Offline nothing is sent and every write counts as answered with status 0.
  if (!Send_RW_Items_Context(writes.Items.data(), static_cast<int>(writes.Items.size()), Context_Load_From_Storage,
                             true))
    return end();
  // The statuses are applied before "&& all_good" so an earlier failure cannot short-circuit them
  // away; the same holds for the raw statuses below.
  all_good = Apply_Write_Statuses(rows, writes) && all_good;
  if (!Send_RW_Items_Context(raw.Items.data(), static_cast<int>(raw.Items.size()), Context_Load_From_Storage, false))
    return end();
  all_good = Apply_Raw_Statuses(rows, raw) && all_good;

  // The error window opens only when a check or a status failed, before the success line closes
  // the block.
  if (!all_good) ui.Show_Load_Errors(Load_Error_Rows(rows));
  Log_Block_End(Lang_Text(2, 1), Green);
  completed = true;
  end();
}
