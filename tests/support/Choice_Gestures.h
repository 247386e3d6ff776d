// Gestures on a drop-down box or a spin box in a shown window, as a user
// makes them: those that choose nothing (a wheel notch over the closed box,
// a right or middle click on an entry of the open list, Esc in the open list
// and then a wheel notch, a wheel notch over a spin box without the focus)
// and, to show that the gestures reach the box, those that choose (a left
// click on an entry, Down on the focused box, a wheel notch over the focused
// spin box).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

enum class TGesture {
  Wheel_Over_Closed_Box,
  Right_Click_On_Entry,
  Middle_Click_On_Entry,
  Esc_Then_Wheel,
  Wheel_Over_Unfocused_Spin_Box,
  // These choose.
  Left_Click_On_Entry,
  Down_On_Focused_Box,
  Wheel_Over_Focused_Spin_Box,
};

inline const char* Gesture_Name(TGesture g) {
  switch (g) {
    case TGesture::Wheel_Over_Closed_Box: return "wheel over the closed box";
    case TGesture::Right_Click_On_Entry: return "right click on an entry";
    case TGesture::Middle_Click_On_Entry: return "middle click on an entry";
    case TGesture::Esc_Then_Wheel: return "Esc in the list, then the wheel";
    case TGesture::Wheel_Over_Unfocused_Spin_Box: return "wheel over the spin box without the focus";
    case TGesture::Left_Click_On_Entry: return "left click on an entry";
    case TGesture::Down_On_Focused_Box: return "Down on the focused box";
    case TGesture::Wheel_Over_Focused_Spin_Box: return "wheel over the focused spin box";
  }
  return "";
}

inline bool Gesture_Chooses(TGesture g) {
  return g == TGesture::Left_Click_On_Entry || g == TGesture::Down_On_Focused_Box ||
         g == TGesture::Wheel_Over_Focused_Spin_Box;
}

inline const TGesture Combo_Box_Gestures[] = {TGesture::Wheel_Over_Closed_Box, TGesture::Right_Click_On_Entry,
                                              TGesture::Middle_Click_On_Entry, TGesture::Esc_Then_Wheel,
                                              TGesture::Left_Click_On_Entry, TGesture::Down_On_Focused_Box};
inline const TGesture Spin_Box_Gestures[] = {TGesture::Wheel_Over_Unfocused_Spin_Box,
                                             TGesture::Wheel_Over_Focused_Spin_Box};

// A wheel notch at a point of a window, to the widget shown there and on to
// the parents while none takes it.
inline void Wheel_At(QWidget* window, const QPoint& at, int delta) {
  QWidget* under = window->childAt(at);
  if (!under) under = window;
  const QPoint global = window->mapToGlobal(at);
  QWheelEvent e(under->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  // As the window system's event: sendEvent would drop the spontaneous mark,
  // and only a spontaneous notch goes on to the parents.
  qApp->notify(under, &e);
  QApplication::processEvents();
}

// A wheel notch down over the centre of w, to the widget shown under that
// point in its window (w, or what lies there when w is hidden).
inline void Wheel_Over(QWidget* w) {
  QWidget* window = w->window();
  Wheel_At(window, window->mapFromGlobal(w->mapToGlobal(w->rect().center())), -120);
}

// The window of the box is the active one, as the user's is.
inline void Activate(QWidget* box) {
  QWidget* window = box->window();
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
}

// A user looks at a list that opened before clicking in it: longer than the
// double-click interval. (Within it, Qt's own list ignores a release whose
// press it did not see, so a click at once would not show what the kit does
// with the click.)
inline void Look_At_List() { QTest::qWait(QApplication::doubleClickInterval() + 100); }

// A click with `button` on the entry after the box's current one in its
// open list, through the list's window, once the user has looked at the
// list; the pointer moves there first.
inline void Click_Entry(QComboBox* box, Qt::MouseButton button) {
  QAbstractItemView* list = box->view();
  QVERIFY(list->isVisible());
  Look_At_List();
  QVERIFY(list->isVisible());
  QWidget* popup = list->window();
  const int entry = (box->currentIndex() + 1) % box->count();
  // (The list may be wider than its pop-up shows.)
  const QRect r = list->visualRect(list->model()->index(entry, box->modelColumn()))
                      .intersected(list->viewport()->visibleRegion().boundingRect());
  QVERIFY(!r.isEmpty());
  const QPoint at = list->viewport()->mapTo(popup, r.center());
  QTest::lastMouseTimestamp += 1000;  // no double click with an earlier click
  QTest::mouseMove(popup->windowHandle(), at);
  QTest::mouseClick(popup->windowHandle(), button, {}, at);
  QApplication::processEvents();
}

// Runs the gesture on a box (QComboBox or QSpinBox) in its shown window. An
// open list left by a gesture that chooses nothing is closed with Esc
// afterwards. `elsewhere` takes the focus where the box must not have it.
inline void Run_Gesture(QWidget* box, TGesture g, QWidget* elsewhere) {
  Activate(box);
  if (QTest::currentTestFailed()) return;
  auto* combo = qobject_cast<QComboBox*>(box);
  auto* spin = qobject_cast<QSpinBox*>(box);
  QVERIFY2(combo || spin, qPrintable(box->objectName()));
  auto close_list = [&] {
    if (!combo->view()->isVisible()) return;
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QApplication::processEvents();
    Activate(box);
  };
  switch (g) {
    case TGesture::Wheel_Over_Closed_Box:
    case TGesture::Wheel_Over_Unfocused_Spin_Box:
      elsewhere->setFocus(Qt::OtherFocusReason);
      QVERIFY(!box->hasFocus());
      Wheel_Over(box);
      break;
    case TGesture::Right_Click_On_Entry:
    case TGesture::Middle_Click_On_Entry:
    case TGesture::Left_Click_On_Entry:
      box->setFocus(Qt::OtherFocusReason);
      combo->showPopup();
      QVERIFY(combo->view()->isVisible());
      Click_Entry(combo, g == TGesture::Left_Click_On_Entry   ? Qt::LeftButton
                         : g == TGesture::Right_Click_On_Entry ? Qt::RightButton
                                                                : Qt::MiddleButton);
      if (g != TGesture::Left_Click_On_Entry) QVERIFY2(combo->view()->isVisible(), "the list stays open");
      close_list();
      break;
    case TGesture::Esc_Then_Wheel:
      box->setFocus(Qt::OtherFocusReason);
      combo->showPopup();
      QVERIFY(combo->view()->isVisible());
      close_list();
      QVERIFY(!combo->view()->isVisible());
      QVERIFY(box->hasFocus());
      Wheel_Over(box);
      break;
    case TGesture::Down_On_Focused_Box:
      box->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(box, Qt::Key_Down);
      break;
    case TGesture::Wheel_Over_Focused_Spin_Box:
      box->setFocus(Qt::OtherFocusReason);
      QVERIFY(box->hasFocus());
      Wheel_Over(box);
      break;
  }
}
