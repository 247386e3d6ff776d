/*
 * Builds the two job-runner jobs that save the parameter table to a parameter-value file and load
 * such a file into the load table. Each job's worker runs on the progress thread and steps its
 * progress. Log lines go through Synchronize so they are written on the UI thread. Failures are
 * set in Job_Error and shown by the report function as an error box.
 */
#include "Param_File_Jobs.h"

#include <new>

#include "Buff_Funkce.h"
#include "Funkce_Jazyku.h"
#include "Link_Context.h"
#include "MemTextFile.h"
#include "Pom_Funkce.h"

T_Param_File_Job_Data& Param_File_Job_Data() {
  static T_Param_File_Job_Data data;
  return data;
}

void Report_Param_File_Job_Error(int32_t job_error) {
  // The message text is chosen by error code; for example, error 2 shows text (2, 12).
  Show_Message_Dialog(Lang_Text(2, 10 + job_error), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
}

void Log_Param_File_Error_Line(const T_Def_Load_Param& row, const QString& line) {
  using namespace Log_Colour;
  Add_Message_Text(QStringLiteral("   - ") + Lang_Text(0, 11) + QStringLiteral("  "), Black);
  Add_Message_Text_Style(QString::number(row.Radek_Souboru), Red, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral(":  "), Black);
  Add_Message_Text_Style(line, Red, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral("   [") + Param_File_Code_Text(row.Kod_Chyby) + QStringLiteral("]\n"), Black);
}

namespace {

void Run_Save(T_Param_File_Job_Data& data, TComm_Progress_Thread& thread) {
  // The counters are reset before building, so they hold only this save's lines.
  data.Saved = T_Param_File_Counts();
  thread.Step_Progress();
  TMemTextFile file;
  const QStringList lines = Build_Param_File_Lines(*Link_Context().params, data.Groups, Param_File_Date_Time(),
                                                   data.Saved, [&thread] { thread.Step_Progress(); });
  for (const QString& l : lines) file.Writeln(l);
  data.Save_Error.clear();
  // On failure the file's own error text is kept for the front end, and the job error is set.
  if (!file.SaveToFile(data.Param_File_Name, cfUNICODE, Max_Param_File_Bytes)) {
    data.Save_Error = file.LastError();
    Job_Error = Param_File_Save_Failed;
  }
  thread.Step_Progress();
}

void Run_Load(T_Param_File_Job_Data& data, TComm_Progress_Thread& thread) {
  data.Load_Table.clear();
  QStringList lines;
  if (!Load_Param_File_Lines(data.Param_File_Name, lines)) {
    Job_Error = Param_File_Read_Failed;
    return;
  }
  const int count = Count_Param_File_Data_Lines(lines);
  try {
    // A file with very many data lines may not fit in memory; the table is then left empty and the
    // job ends.
    data.Load_Table.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    data.Load_Table.clear();
    Job_Error = Param_File_Alloc_Failed;
    return;
  }
  // The progress maximum depends on the file; for example, 2500 data lines give 250.
  thread.Delka_Progress = count / 10;
  thread.Set_Progress_Maximum();
  thread.Step_Progress();
  TError_Line_Count bad;
  Read_Param_File_Lines(
      lines, data.Load_Table,
      [&](int index, const QString& line) {
        if (!bad.Count()) return;
        // The row is copied by value, because the synchronized call runs on the UI thread after
        // this callback returns.
        const T_Def_Load_Param row = data.Load_Table[static_cast<size_t>(index)];
        thread.Synchronize([row, line] { Log_Param_File_Error_Line(row, line); });
      },
      [&thread] { thread.Step_Progress(); });
  if (const int more = bad.Not_Listed()) thread.Synchronize([more] { Log_Error_Lines_Not_Listed(more); });
  thread.Step_Progress();
}

}  // namespace

T_Job Save_Param_File_Job(T_Param_File_Job_Data& data) {
  T_Job job;
  job.Code = Job_Save_Param_File;
  // Fixed before the job starts; for example, 1000 parameters give a maximum of 300.
  job.Progress_Maximum = All_Param_Count() * 3 / 10;
  job.Worker = [&data](TComm_Progress_Thread& thread) { Run_Save(data, thread); };
  job.Report_Job_Error = Report_Param_File_Job_Error;
  return job;
}

T_Job Load_Param_File_Job(T_Param_File_Job_Data& data) {
  T_Job job;
  job.Code = Job_Load_Param_File;
  job.Progress_Maximum = 100;
  job.Worker = [&data](TComm_Progress_Thread& thread) { Run_Load(data, thread); };
  job.Report_Job_Error = Report_Param_File_Job_Error;
  return job;
}
