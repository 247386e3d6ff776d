// Window tests: a recorder that answers the program's message boxes as a
// person would not have to, and screenshots into the build's folder.
#pragma once

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

#include "TForm1.h"

// Records every message box and answers it as Esc does (or from a queue).
struct TBox_Recorder {
  struct TBox {
    QString text;
    QMessageBox::Icon icon;
    QString default_button;
    QString escape_button;
  };
  std::vector<TBox> boxes;
  // Names of the buttons ("Yes", "No", "OK") that answer the next boxes.
  std::deque<QString> answers;
  QStringList Texts() const {
    QStringList t;
    for (const auto& b : boxes) t << b.text;
    return t;
  }
  std::function<void(QMessageBox&)> Runner() {
    return [this](QMessageBox& b) {
      boxes.push_back({b.text(), b.icon(), b.defaultButton() ? b.defaultButton()->objectName() : QString(),
                       b.escapeButton() ? b.escapeButton()->objectName() : QString()});
      if (answers.empty()) return;
      const QString name = answers.front();
      answers.pop_front();
      if (auto* button = b.findChild<QAbstractButton*>(name)) button->click();
    };
  }
};

// The runner every main window of the test gets while this lives.
struct TDefault_Runner {
  explicit TDefault_Runner(TBox_Recorder& r) { TForm1::Default_Message_Box_Runner() = r.Runner(); }
  ~TDefault_Runner() { TForm1::Default_Message_Box_Runner() = nullptr; }
};

inline void Save_Screenshot(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
  w->grab().save(QStringLiteral(KRV_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}
