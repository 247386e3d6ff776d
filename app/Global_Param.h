// The settings dialog: time-outs and monitoring period (confirmed with Enter),
// editing and scan options (applied at once), the language (taken at the next
// start), the encoding of CSV exports and the five folders. Save writes the
// settings file.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TForm1;
class TText_Binder_Registration;

class TForm_Global_Param : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_Global_Param(TForm1* main);
  ~TForm_Global_Param() override;

  // Once at start-up after the settings were read: the language list, the
  // edits' tags and value records.
  void Init_Globalnich_Parametru();
  // After the settings were read: File_Encoding outside 0..1 becomes 0; the
  // encoding list shows the setting.
  void Prepis_Hodnot_Do_Zadavacich_Prvku();
  // Takes the confirmed values, the language and the folders and writes the
  // settings file.
  void BitBtn_SaveClick();
  // Each time the dialog opens.
  void FormShow();

  // Minimum, maximum and last confirmed value of the three number edits.
  struct TValue_Record {
    int32_t minimum = 10;
    int32_t maximum = 10000;
    int32_t value = 0;
  };
  std::array<TValue_Record, 3> Records;

  // The folder picker: true when a folder was chosen (folder is the start
  // folder and the result; Select_Folder ends it with "/"). Tests replace it.
  std::function<bool(const QString& title, QString& folder)> Select_Directory;

  QLineEdit* Edit_Scan_TimeOut = nullptr;
  QLineEdit* Edit_Comm_TimeOut = nullptr;
  QLineEdit* Edit_Monitor_Time = nullptr;
  QCheckBox* CheckBox_Past_Inupt_Param_Mode = nullptr;
  QSpinBox* SpinEdit_Desetin_Real_Hodnot = nullptr;
  QCheckBox* CheckBox_Swap_Scan_IP = nullptr;
  QCheckBox* CheckBox_Hide_Invalid_Net_Adapters = nullptr;
  QComboBox* ComboBoxEx_Jazyky = nullptr;
  QListWidget* FileListBox_Jazyky = nullptr;
  QComboBox* ComboBox_Osc_Csv_Encoding = nullptr;
  std::array<QLineEdit*, 5> Folder_Edits{};
  QPushButton* BitBtn_Save = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* Edit(int tag) const;
  void Edit_Enter(QLineEdit* e);
  void Edit_Esc(QLineEdit* e);
  void Set_Yellow(QLineEdit* e, bool yellow);
  void Select_Folder(int k);

  QPointer<TForm1> main_;
  QString language_folder_;
  bool language_matched_ = false;  // the configured language is in the list
  bool language_picked_ = false;   // the user chose an item since the dialog opened
  std::unique_ptr<TText_Binder_Registration> binder_;
};
