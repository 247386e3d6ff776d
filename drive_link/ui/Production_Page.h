// The production page of the main window (page TabSheet_Hl_Servis): two
// category panels in CategoryPanelGroup_Production_Settings, one for the
// serial number and one for the user code. Each shows the drive's current
// text under " Actual ", an edit of at most 16 characters with its preview
// as text and as four hexadecimal words, and a " Write" button that writes
// the text into the drive, commits it and reads it back (Production_Data).
//
// The page's access (code A, B or C of the command line) collapses and
// disables a panel; the write buttons are enabled only online and when the
// parameter table defines every production register.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>

#include "Production_Data.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class T_Param_Table;
class TCategory_Panel;
class TCategory_Panel_Group;
class TDrive_Info_Panel;

class TProduction_Page : public QObject {
  Q_OBJECT
 public:
  // Builds the controls into the page (which gets a layout of its own).
  explicit TProduction_Page(QWidget* page, QObject* parent = nullptr);

  // The drive-information panel whose serial-number and user-code labels
  // follow the texts shown here (may stay unset).
  void Set_Drive_Info_Panel(TDrive_Info_Panel* panel) { info_panel_ = panel; }
  // The wait between the commit and its end (job 20 of the progress window);
  // without it the write does not wait.
  std::function<void(int ms)> Wait_ms;

  // Codes B and C: the other section's panel collapsed and disabled.
  void Apply_Access(const TProduction_Access& access);
  // Program start: panel captions, "-" as the actual texts, empty edits and
  // their previews, the register lookup.
  void Init_Production_Settings(const T_Param_Table& table);
  // Both write buttons enabled when not lock and the page is supported.
  void Production_Buttons_Enable(bool lock);
  bool Supported() const { return regs_.Supported; }
  const TProduction_Registers& Registers() const { return regs_; }

  // Four words as text into the drive-information panel, the program's
  // drive record and the section's "Actual" label.
  void Show_Serial_Number_Words(const std::array<int32_t, 4>& words);
  void Show_User_Code_Words(const std::array<int32_t, 4>& words);
  // An "Actual" label from a text already formatted (the drive information
  // read after connecting).
  void Show_Actual_Text(TProduction_Section section, const QString& text);

  void Preview_Serial_Number() { Preview(Section_Serial_Number); }
  void Preview_User_Code() { Preview(Section_User_Code); }
  // The " Write" buttons: write, commit, read back; false after the error box.
  bool Write_Serial_Number() { return Write(Section_Serial_Number); }
  bool Write_User_Code() { return Write(Section_User_Code); }

  struct TSection_Controls {
    TCategory_Panel* Panel = nullptr;
    QGroupBox* Actual_Box = nullptr;
    QLabel* Actual = nullptr;
    QGroupBox* Params_Box = nullptr;
    QLineEdit* Edit = nullptr;
    QLabel* Ascii = nullptr;
    QLabel* Code = nullptr;
    QPushButton* Write = nullptr;
  };
  const TSection_Controls& Controls(TProduction_Section section) const { return sections_[section]; }
  TCategory_Panel_Group* Group() const { return group_; }

 private:
  void Build(TProduction_Section section);
  void Preview(TProduction_Section section);
  bool Write(TProduction_Section section);
  void Show_Words(TProduction_Section section, const std::array<int32_t, 4>& words);
  // Expanded height of a panel: its header and its content.
  void Fit_Panel(TProduction_Section section);

  QWidget* page_ = nullptr;
  TCategory_Panel_Group* group_ = nullptr;
  std::array<TSection_Controls, 2> sections_{};
  TProduction_Registers regs_;
  TDrive_Info_Panel* info_panel_ = nullptr;
};
