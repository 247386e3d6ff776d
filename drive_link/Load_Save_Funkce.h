// Saving the drive's parameters to a parameter-value file and loading them
// back, the two front ends behind the parameter page's tool buttons "Save
// parameters to file" and "Load parameters form file".
//
// Saving: the user chooses the groups (common, first axis, second axis), is
// warned about stored parameters without a valid value, picks a file, and
// job 3 writes it; a log block reports the counts, or the save's error.
//
// Loading: the user picks a file, job 2 reads it into the load table, every
// line is matched to a parameter by its register address, the user chooses
// groups and may swap the axes, the values are checked by type and written
// to the drive in one request (context 0x10 on a library error), lines that
// match no parameter are written unchanged to their address in a second
// request whose answers are stored nowhere, and what failed is listed in the
// error window and in the log. The monitoring thread is held from the job to
// the end; the parameter grid is filled again at the end.
//
// The windows are reached through T_Param_File_UI, so the front ends run
// without a display in tests. UI thread.
#pragma once

#include <QString>
#include <vector>

#include "Comm_Progress_Thread.h"
#include "Param_File_Jobs.h"
#include "Param_File_Load.h"

class T_Param_File_UI {
 public:
  virtual ~T_Param_File_UI() = default;
  // The group dialog for saving: boxes by the axes the drive has; false when
  // closed without the button.
  virtual bool Select_Save_Groups(bool first_axis_present, bool second_axis_present, T_Param_File_Groups& groups) = 0;
  // The group dialog for loading: boxes by the groups the file has, the swap
  // button starting in choice.Swap; false when closed without the button.
  virtual bool Select_Load_Groups(const T_Param_File_Groups& in_file, bool first_axis_present,
                                  bool second_axis_present, T_Param_File_Choice& choice) = 0;
  // The file dialogs (title, filter as "Name (*.ext)", initial folder): the
  // chosen file, empty when cancelled.
  virtual QString Save_File_Name(const QString& title, const QString& filter, const QString& folder) = 0;
  virtual QString Open_File_Name(const QString& title, const QString& filter, const QString& folder) = 0;
  // The error window with its rows, modal.
  virtual void Show_Load_Errors(const std::vector<T_Load_Error_Row>& rows) = 0;
  // Runs a job in the progress window; true on success.
  virtual bool Run_Job(const T_Job& job) = 0;
};

// The folder of a file as the folder setting keeps it (ending with "/").
QString Param_File_Folder(const QString& file_name);

void Save_Params_To_File(T_Param_File_UI& ui, T_Param_File_Job_Data& data = Param_File_Job_Data());
void Load_Params_From_File(T_Param_File_UI& ui, T_Param_File_Job_Data& data = Param_File_Job_Data());
