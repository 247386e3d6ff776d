// The drop-down box and the spin box every window uses. Only what the user
// chooses changes them:
//  - an entry of the open list is chosen by a left click only; a press,
//    release or double click of another button on the list does nothing
//    (the list stays open);
//  - the wheel never changes a closed box: the notch goes on to what lies
//    under it (the box's parent, a scroll area);
//  - a spin box takes the wheel only while it has the keyboard focus; the
//    wheel does not give it the focus;
//  - Esc in the open list closes it and changes nothing;
//  - the keys on a box that has the focus work as usual.
#pragma once

#include <QComboBox>
#include <QSpinBox>

class TCombo_Box : public QComboBox {
  Q_OBJECT
 public:
  explicit TCombo_Box(QWidget* parent = nullptr);
  void showPopup() override;

 protected:
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// For a box that edits a grid cell, while its list is closed: a key that
// would move to another entry (Up, Down, Page Up, Page Down, Home, End, or a
// typed character, which would find one) drops the list down instead, and
// Left and Right do nothing. True when the key was taken.
bool Closed_Box_Takes_Key(QComboBox* box, QKeyEvent* key);

// Sends a wheel notch that reached a box on to `target` (the grid's viewport
// under it), at the same place on the screen.
void Pass_Wheel_To(QWidget* target, QWheelEvent* wheel);

class TSpin_Box : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpin_Box(QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* e) override;
};
