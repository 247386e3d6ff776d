#include "Choice_Boxes.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

TCombo_Box::TCombo_Box(QWidget* parent) : QComboBox(parent) {
  // The wheel gives the box no focus.
  setFocusPolicy(Qt::StrongFocus);
}

void TCombo_Box::showPopup() {
  // The list's own filter (installed when the list was made) takes any
  // button's release as a choice; this one, installed last, is asked first.
  // Installing it again keeps it first after a new list was set.
  view()->viewport()->installEventFilter(this);
  QComboBox::showPopup();
}

void TCombo_Box::wheelEvent(QWheelEvent* e) {
  // Not taken: the notch goes on to the parent.
  e->ignore();
}

bool TCombo_Box::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport()) {
    const QEvent::Type t = event->type();
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
      return true;
  }
  return QComboBox::eventFilter(watched, event);
}

bool Closed_Box_Takes_Key(QComboBox* box, QKeyEvent* key) {
  const int k = key->key();
  const QString text = key->text();
  if (k == Qt::Key_Down || k == Qt::Key_Up || k == Qt::Key_PageDown || k == Qt::Key_PageUp || k == Qt::Key_Home ||
      k == Qt::Key_End || (!text.isEmpty() && text.at(0).isPrint())) {
    box->showPopup();
    return true;
  }
  return k == Qt::Key_Left || k == Qt::Key_Right;
}

void Pass_Wheel_To(QWidget* target, QWheelEvent* wheel) {
  const QPointF global = wheel->globalPosition();
  QWheelEvent scroll(target->mapFromGlobal(global.toPoint()), global, wheel->pixelDelta(), wheel->angleDelta(),
                     wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
  QCoreApplication::sendEvent(target, &scroll);
  wheel->accept();
}

TSpin_Box::TSpin_Box(QWidget* parent) : QSpinBox(parent) {
  // The wheel gives the box no focus.
  setFocusPolicy(Qt::StrongFocus);
}

void TSpin_Box::wheelEvent(QWheelEvent* e) {
  if (hasFocus())
    QSpinBox::wheelEvent(e);
  else
    e->ignore();  // the notch goes on to the parent
}
