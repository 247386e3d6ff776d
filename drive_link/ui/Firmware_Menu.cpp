/*
 * Runs the firmware menu command. It asks for a package file, remembers that file's folder and
 * starts the update with a test for the right Alt key. One application-wide event filter tracks
 * whether right Alt is held, so the update can ask at any moment.
 */
#include "Firmware_Menu.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "Def_Comm.h"
#include "File_Dialogs.h"
#include "Firmware_Update.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"

namespace {

// The right Alt key's scan code under X11 (evdev keycode 100 + 8).
constexpr quint32 Right_Alt_Scan_Code = 108;

}  // namespace

TRight_Alt_Tracker& TRight_Alt_Tracker::Instance() {
  // Created once, on first use. With an application it is parented to it and filters every event;
  // without one it sees no keys at all.
  static TRight_Alt_Tracker* tracker = [] {
    auto* t = new TRight_Alt_Tracker;
    if (QCoreApplication::instance()) {
      t->setParent(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(t);
    }
    return t;
  }();
  return *tracker;
}

bool TRight_Alt_Tracker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* k = static_cast<QKeyEvent*>(event);
      // AltGr counts on its own; a plain Alt key counts only with the right key's scan code.
      const bool right_alt =
          k->key() == Qt::Key_AltGr || (k->key() == Qt::Key_Alt && k->nativeScanCode() == Right_Alt_Scan_Code);
      if (right_alt) down_ = event->type() == QEvent::KeyPress;
      break;
    }
    case QEvent::ApplicationDeactivate:
      // A release made while the application is inactive is never received, so the state is
      // cleared on deactivation.
      down_ = false;
      break;
    default:
      break;
  }
  // Passes every event on and never consumes one.
  return QObject::eventFilter(watched, event);
}

void Firmware_Menu_Click(QWidget* parent, const std::function<bool(const T_Job&)>& run_job) {
  // Installs the tracker before the dialog opens, so the key is watched from then on.
  TRight_Alt_Tracker::Instance();
  const QString file =
      Open_File_Name(parent, Lang_Text(2, 35),
                     Global_Parameters().Firmware_Dir,
                     Lang_Text(2, 36) + QStringLiteral(" (*") + Ext_Firmware + QStringLiteral(" *") +
                         Ext_Firmware.toLower() + QLatin1Char(')'));
  // On cancel the remembered folder stays unchanged.
  if (file.isEmpty()) return;
  Global_Parameters().Firmware_Dir = Folder_Of(file);
  TFirmware_Ui ui;
  ui.Run_Job = run_job;
  // The key is queried whenever the update asks, not once at the time of the click.
  ui.Right_Alt_Down = [] { return TRight_Alt_Tracker::Instance().Down(); };
  Update_Firmware_From_Package(file, ui);
}
