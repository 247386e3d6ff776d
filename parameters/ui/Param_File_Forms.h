// The two windows of parameter-value files: the group dialog
// TForm_Select_Axis (which groups to save or load, and the axis swap of a
// load) and the error window TForm_Load_Error_Info (the lines of a load that
// the checks or the drive refused, with a copy of all of them).
//
// Both are created once at start-up with the main window as parent and carry
// their named controls, which the text table binds under the window's class
// name. Tests answer the modal runs through Runner.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Param_File_Load.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class TPanel;
class TText_Binder_Registration;

class TForm_Select_Axis : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_Select_Axis(QWidget* parent);
  ~TForm_Select_Axis() override;

  QCheckBox* CheckBox_Spolecne_Param = nullptr;
  QCheckBox* CheckBox_Param_Osy_1 = nullptr;
  QCheckBox* CheckBox_Param_Osy_2 = nullptr;
  QToolButton* SpeedButton_Zamena_Os = nullptr;
  QLabel* Label_Out_Osa_0 = nullptr;
  QLabel* Label_Out_Osa_1 = nullptr;
  QPushButton* BitBtn_Load_Save = nullptr;

  // Saving: "Common Parameters" enabled when the drive has either axis, the
  // axis boxes by their axis; each box ticked exactly when enabled; no swap.
  // True with the ticks when closed by the button.
  bool Vyber_Skupin_s_Parametry_Pro_Ulozeni(bool& Spolecne, bool& Osa_0, bool& Osa_1, bool first_axis_present,
                                            bool second_axis_present);
  // Loading: the boxes by the groups the file has (in), each ticked when
  // enabled; the swap button shown, down as Zamena_Os says; the target labels
  // enabled by the axes the drive has. True with the ticks and the swap
  // state when closed by the button.
  bool Vyber_Skupin_s_Parametry_Pro_Nacteni(bool& Spolecne, bool& Osa_0, bool& Osa_1, bool& Zamena_Os,
                                            bool first_axis_present, bool second_axis_present);

  // The button rule, run by every box and the swap button.
  void Update_Button();
  // Runs the dialog modally (exec when empty); returns the dialog's result.
  std::function<int(TForm_Select_Axis&)> Runner;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool Run();
  void Place_Button();
  bool saving_ = true;
  bool first_present_ = true;
  bool second_present_ = true;
  std::unique_ptr<TText_Binder_Registration> binder_;
};

class TForm_Load_Error_Info : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_Load_Error_Info(QWidget* parent);
  ~TForm_Load_Error_Info() override;

  QTableWidget* StringGrid_Info = nullptr;
  QMenu* PopupMenu_Info = nullptr;
  QAction* Copy_To_Clipboard = nullptr;
  TPanel* Panel_Bottom = nullptr;
  QPushButton* BitBtn_OK = nullptr;

  // The grid back to one empty data row; the row counter 0.
  void Smazani_Info_Tabulky();
  // The next row: description, the code's short text, the key.
  void Radek_Do_Info_Tabulky(const QString& Oznaceni, const QString& Popis, int32_t Kod_Chyby);
  // All rows of a load at once (cleared first).
  void Fill(const std::vector<T_Load_Error_Row>& rows);
  int Row_Count() const { return rows_; }
  // Every data row as "column 0 | column 1 | column 2" with CR LF.
  QString Clipboard_Text() const;
  void Copy_To_ClipboardClick();

  // Runs the window modally (exec when empty).
  std::function<int(TForm_Load_Error_Info&)> Runner;
  int Run();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();
  int rows_ = 0;
  int remembered_row_ = -1;
  std::unique_ptr<TText_Binder_Registration> binder_;
};
