// The register picker TForm_Vyber_Registru: a modal window in which the
// user picks parameters by basic group and by a name mask and inserts the
// selected ones, for the first or the second axis, through the insert
// callback of the caller (the monitor grids, the oscilloscope's channel and
// trigger lists). The decisions are T_Register_Picker's
// (Vyber_Registru_Func); the window keeps its groups, mask and selection
// between uses.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "Vyber_Registru_Func.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TCategory_Panel_Group;
class TGroup_CheckList_Panel;
class TText_Binder_Registration;

class TForm_Vyber_Registru : public QDialog {
  Q_OBJECT
 public:
  // The parameters come from the table (the program's by default).
  explicit TForm_Vyber_Registru(QWidget* parent, T_Param_Table* table = nullptr);
  ~TForm_Vyber_Registru() override;

  // Start-up, after the definitions are loaded and the texts applied:
  // captions and columns, the basic groups ("All groups" highlighted), the
  // parameter list.
  void Inicializace_Vyberu_Registru();
  // Stores the callback, enables the insert buttons as asked, centres the
  // window over the main window and shows it modally until it is closed.
  void Vyber_Parametru_Pro_Vlozeni(const T_Insert_Param& insert, bool axis_1, bool axis_2);
  // The same without the modal loop (the window is shown and the call
  // returns; tests drive it).
  void Show_For_Insert(const T_Insert_Param& insert, bool axis_1, bool axis_2);

  // Fill_Picker_List.
  void Fill_Picker_List();
  // The click on an insert button (axis 0 or 1).
  void Insert_Selected(int axis);

  QLineEdit* Edit_Name_Mask = nullptr;
  QCheckBox* CheckBox_Pred_Name_Mask = nullptr;
  QCheckBox* CheckBox_Za_Name_Mask = nullptr;
  QPushButton* BitBtn_Vlozeni_Param_Osa_1 = nullptr;
  QPushButton* BitBtn_Vlozeni_Param_Osa_2 = nullptr;
  QTreeWidget* ListView_Parametry = nullptr;
  TCategory_Panel_Group* CategoryPanelGroup_Skupiny_Param = nullptr;
  TGroup_CheckList_Panel* CategoryPanel_Basic_Skupiny_Param = nullptr;

  // The parameter shown in each list item (the index list).
  const std::vector<int>& Index_List() const { return index_; }
  const T_Register_Picker& Picker() const { return picker_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place_Window();

  T_Param_Table& table_;
  T_Register_Picker picker_;
  T_Insert_Param insert_;
  std::vector<int> index_;
  QGroupBox* GroupBox_Maska_Jmena = nullptr;
  QGroupBox* GroupBox_Osa_1 = nullptr;
  QGroupBox* GroupBox_Osa_2 = nullptr;
  std::unique_ptr<TText_Binder_Registration> binder_;
};
