// The firmware menu item: the file dialog for a firmware package, the
// Firmware folder setting, and the right Alt key that lets the user override
// a failed compatibility check (Firmware_Update).
#pragma once

#include <QObject>
#include <functional>

#include "Comm_Progress_Thread.h"

class QWidget;

// The right Alt key's state, watched on every key event of the application.
// Qt's modifiers do not tell the right Alt from the left one: the key is
// AltGr, or Alt with the right key's scan code. Losing the application's
// focus releases it.
class TRight_Alt_Tracker : public QObject {
  Q_OBJECT
 public:
  // The application's tracker, installed on first use.
  static TRight_Alt_Tracker& Instance();
  bool Down() const { return down_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool down_ = false;
};

// The menu handler: the dialog (title (2, 35), KRV firmware packages, the
// Firmware folder); a cancel changes nothing; otherwise the folder is kept and
// the update runs with the job runner.
void Firmware_Menu_Click(QWidget* parent, const std::function<bool(const T_Job&)>& run_job);
