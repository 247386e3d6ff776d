// The drive-information panel: a panel group (CategoryPanelGroup_Drive_Info)
// holding one collapsible panel (CategoryPanel_Drive_Info, caption "Drive
// Info" on its header button) with six caption labels (Label_Popis_*) and six
// value labels (Label_Drive_Info_*). Every text is shown as plain text: the
// values come from the drive.
#pragma once

#include <QFrame>
#include <QWidget>
#include <array>

#include "Drive_Info.h"

class QLabel;
class QToolButton;

class TDrive_Info_Panel : public QWidget {
  Q_OBJECT
 public:
  // Order of the labels.
  enum TField : int { Servo_Type, HW_Version, Serial_Number, User_Code, Firmware_Version, Firmware_Build, Field_Count };

  explicit TDrive_Info_Panel(QWidget* parent = nullptr);

  // Program start: panel caption (6,39), group height = panel height + 5.
  void Init_Drive_Info();
  // The six value labels from the record.
  void Show_Drive_Info(const DriveInfo& info);
  // The six value labels become "-".
  void Clear_Drive_Info();

  // Collapsing hides the labels; the group's height follows: panel height + 2,
  // and 3 more while the panel is expanded. A click on the header toggles it.
  void Set_Collapsed(bool collapsed);
  bool Collapsed() const;

  QFrame* Panel() const { return panel_; }
  QToolButton* Header() const { return header_; }
  QString Caption() const;
  QLabel* Caption_Label(int field) const { return captions_[size_t(field)]; }
  QLabel* Value_Label(int field) const { return values_[size_t(field)]; }

 private:
  void Fit_Group_Height();

  QFrame* panel_ = nullptr;
  QToolButton* header_ = nullptr;
  QWidget* body_ = nullptr;
  std::array<QLabel*, Field_Count> captions_{};
  std::array<QLabel*, Field_Count> values_{};
};
