// The manual-motion panel of one main window: per axis a panel
// (Panel_Servis_Motion_Axis_1, _2) with its caption bar, the motion type, the
// parameter edits with their units, the start, stop, cycling and gear
// buttons, and the handlers that hand every
// action to the manual-motion logic (TManual_Motion). Edits take a value on
// Enter (range check, grouped display), Esc restores the stored value, any
// other key turns the edit yellow. A jog also stops when its button loses
// the mouse: focus out, window deactivated, application inactive. The jog
// buttons, which all show "Start", are named for assistive technology by
// their text, axis and direction ("Start - Axis 1, positive direction").
#pragma once

#include <QObject>
#include <array>

#include "Manual_Motion.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TPanel;

class TManual_Motion_Panel : public QObject {
  Q_OBJECT
 public:
  // Builds the two axis panels side by side into the host (which has no
  // layout yet): axis 1 632 pixels wide, axis 2 taking the rest.
  TManual_Motion_Panel(QWidget* host, QObject* parent = nullptr);

  TPanel* Axis_Panel(int axis) const { return axis_panels_[axis & 1]; }

  TManual_Motion& Motion() { return motion_; }
  // The 120 ms cycling tick: axis 0, then axis 1.
  void Cycling_Tick();
  // Controls of the chosen motion type (both axes).
  void Show_Motion_Edits_By_Mode();

  struct TAxis_Controls {
    QComboBox* Type = nullptr;
    std::array<QLineEdit*, Motion_Entry_Count> Edits{};
    QComboBox* Gear_Source_Axis = nullptr;
    QComboBox* Gear_Source_Pos = nullptr;
    QPushButton* Start_Pos = nullptr;
    QPushButton* Start_Neg = nullptr;
    QPushButton* Stop_0 = nullptr;
    QPushButton* Start_Cyc = nullptr;
    QPushButton* Start_Gear = nullptr;
    QPushButton* Stop_1 = nullptr;
    QGroupBox* Buttons_0 = nullptr;
    QGroupBox* Buttons_1 = nullptr;
    std::array<QWidget*, Motion_Entry_Count> Rows{};  // label, edit, unit of an entry
    QWidget* Gear_Rows[2] = {nullptr, nullptr};
  };
  const TAxis_Controls& Controls(int axis) const { return axes_[axis & 1]; }
  // The jog button of an axis that is held down (-1: none).
  int Held_Jog_Axis() const { return held_axis_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build(int axis, QWidget* panel);
  void Edit_Key(int axis, int entry, int key);
  void Jog_Release();
  void Enable_Controls(int axis, unsigned controls, bool enabled);

  TManual_Motion motion_;
  std::array<TPanel*, 2> axis_panels_{};
  std::array<TAxis_Controls, 2> axes_;
  int held_axis_ = -1;
};
