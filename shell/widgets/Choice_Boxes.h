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

class TSpin_Box : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpin_Box(QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* e) override;
};
