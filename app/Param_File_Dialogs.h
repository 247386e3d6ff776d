// The windows the parameter-file front ends (Load_Save_Funkce) use in the
// program: the group dialog, the file dialogs FileSaveDialog_Param and
// FileOpenDialog_Param, the error window and the progress window.
#pragma once

#include <QString>
#include <functional>

#include "Load_Save_Funkce.h"

class QWidget;
class TForm_Select_Axis;
class TForm_Load_Error_Info;
class TForm_Progress_Okno;

class TParam_File_Dialogs : public T_Param_File_UI {
 public:
  TParam_File_Dialogs(QWidget* main, TForm_Select_Axis* select_axis, TForm_Load_Error_Info* errors,
                      TForm_Progress_Okno* progress);

  bool Select_Save_Groups(bool first_axis_present, bool second_axis_present, T_Param_File_Groups& groups) override;
  bool Select_Load_Groups(const T_Param_File_Groups& in_file, bool first_axis_present, bool second_axis_present,
                          T_Param_File_Choice& choice) override;
  QString Save_File_Name(const QString& title, const QString& filter, const QString& folder) override;
  QString Open_File_Name(const QString& title, const QString& filter, const QString& folder) override;
  void Show_Load_Errors(const std::vector<T_Load_Error_Row>& rows) override;
  bool Run_Job(const T_Job& job) override;

  // Tests: answers a file dialog instead of showing it (save, title, filter,
  // folder) -> the chosen file, empty for cancel.
  std::function<QString(bool, const QString&, const QString&, const QString&)> File_Dialog_Runner;

 private:
  QString File_Dialog(bool save, const QString& title, const QString& filter, const QString& folder);
  QWidget* main_;
  TForm_Select_Axis* select_axis_;
  TForm_Load_Error_Info* errors_;
  TForm_Progress_Okno* progress_;
};
