/*
 * Implements T_Param_File_UI on top of the program's windows. The group choices go to the
 * select-axis dialog, file names come from a QFileDialog or from the test runner, load errors go
 * to the error window and jobs go to the progress window. The four pointers given to the
 * constructor are kept but not owned. None of them is checked for null, so each must point to a
 * live window whenever a method that uses it is called.
 */
#include "Param_File_Dialogs.h"

#include <QFileDialog>

#include "Param_File_Forms.h"
#include "Progress_Okno.h"

TParam_File_Dialogs::TParam_File_Dialogs(QWidget* main, TForm_Select_Axis* select_axis, TForm_Load_Error_Info* errors,
                                         TForm_Progress_Okno* progress)
    : main_(main), select_axis_(select_axis), errors_(errors), progress_(progress) {}

bool TParam_File_Dialogs::Select_Save_Groups(bool first_axis_present, bool second_axis_present,
                                             T_Param_File_Groups& groups) {
  return select_axis_->Vyber_Skupin_s_Parametry_Pro_Ulozeni(groups.Common, groups.Axis_1, groups.Axis_2,
                                                            first_axis_present, second_axis_present);
}

bool TParam_File_Dialogs::Select_Load_Groups(const T_Param_File_Groups& in_file, bool first_axis_present,
                                             bool second_axis_present, T_Param_File_Choice& choice) {
  // The dialog starts from the groups the file holds. Its edits, including the swap flag, are
  // written straight into choice.
  choice.Common = in_file.Common;
  choice.Axis_1 = in_file.Axis_1;
  choice.Axis_2 = in_file.Axis_2;
  return select_axis_->Vyber_Skupin_s_Parametry_Pro_Nacteni(choice.Common, choice.Axis_1, choice.Axis_2, choice.Swap,
                                                            first_axis_present, second_axis_present);
}

QString TParam_File_Dialogs::File_Dialog(bool save, const QString& title, const QString& filter,
                                         const QString& folder) {
  // When a test runner is set it answers in place of the dialog, and no QFileDialog is built at
  // all.
  if (File_Dialog_Runner) return File_Dialog_Runner(save, title, filter, folder);
  QFileDialog dialog(main_, title, folder, filter);
  dialog.setObjectName(save ? QStringLiteral("FileSaveDialog_Param") : QStringLiteral("FileOpenDialog_Param"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The front end asks before overwriting.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // A name typed without an extension gets ".KRvP" appended in the save dialog only.
  if (save) dialog.setDefaultSuffix(QStringLiteral("KRvP"));
  // A cancel and an accepted dialog with no selection both give an empty string, which is the
  // "cancelled" answer the front ends get.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

QString TParam_File_Dialogs::Save_File_Name(const QString& title, const QString& filter, const QString& folder) {
  return File_Dialog(true, title, filter, folder);
}

QString TParam_File_Dialogs::Open_File_Name(const QString& title, const QString& filter, const QString& folder) {
  return File_Dialog(false, title, filter, folder);
}

// The rows are filled in before the window runs, so it opens already showing every error.
void TParam_File_Dialogs::Show_Load_Errors(const std::vector<T_Load_Error_Row>& rows) {
  errors_->Fill(rows);
  errors_->Run();
}

bool TParam_File_Dialogs::Run_Job(const T_Job& job) { return progress_->Run_Job(job); }
