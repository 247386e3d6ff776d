// The real program for window tests end to end: a program folder with the
// real library, the shipped definition file and the default language file;
// two simulated drives on 127.0.0.1 (two axes) and 127.0.0.2 (one axis);
// the program block started, its message boxes recorded; and the steps of
// the connection page that bring it online to one of the drives.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Def_Comm.h"
#include "DriveSim.h"
#include "KRV_Program.h"
#include "Monitoring_Funkce.h"
#include "Message_Box_Recorder.h"
#include "Real_Comm_Library.h"
#include "Scan_BUS_Funkce.h"
#include "TForm1.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"

// A program folder with the real library, the shipped definition file and
// the default language file.
// Scans a test makes before it takes a drive for missing.
constexpr int Scans_Before_Giving_Up = 5;

class TLive_Folder {
 public:
  TLive_Folder() {
    root_ = dir_.path() + QLatin1Char('/');
    QFile::copy(QStringLiteral(KRV_COMM_LIBRARY), root_ + QStringLiteral("libKRL_Comm_Int_x64.so"));
    QFile::copy(QStringLiteral(KRV_DEF_PARAMETERS), root_ + QStringLiteral("Def_Parameters.par"));
    QDir().mkpath(root_ + QStringLiteral("Language"));
    QFile lang(root_ + QStringLiteral("Language/English.lang"));
    lang.open(QIODevice::WriteOnly);
    Set_App_Dir(dir_.path());
  }
  ~TLive_Folder() { Set_App_Dir(QString()); }
  const QString& Root() const { return root_; }
  // A file of the program folder.
  QString Path(const QString& name) const { return root_ + name; }

 private:
  QTemporaryDir dir_;
  QString root_;
};

// Shows the program's main window, runs the start-up and sizes the window to
// a 1366 x 768 screen's work area; false when the start-up fails.
inline bool Show_Live_Program(TProgram& program, const QStringList& arguments = {}) {
  program.Form1->show();
  if (program.Form_Show(arguments) != Exit_Running) return false;
  if (!QTest::qWaitForWindowExposed(program.Form1)) return false;
  program.Form1->resize(1366, 740);
  QApplication::processEvents();
  return true;
}

class TLive_Program {
 public:
  // Starts the drives and the program (fails the test when either fails)
  // with the command-line arguments; prepare may add files to the program
  // folder before the program starts.
  bool Start(const QStringList& arguments = {}, const std::function<void(const TLive_Folder&)>& prepare = {}) {
    for (int n = 1; n <= 2; ++n) {
      drives.push_back(std::make_unique<krv_sim::DriveSim>(n));
      std::string error;
      if (!drives.back()->load_definitions(KRV_DEF_PARAMETERS, n == 2, &error)) {
        qWarning("%s", error.c_str());
        return false;
      }
    }
    folder = std::make_unique<TLive_Folder>();
    if (prepare) prepare(*folder);
    runner = std::make_unique<TDefault_Runner>(boxes);
    program = std::make_unique<TProgram>();
    if (!Show_Live_Program(*program, arguments)) return false;
    QApplication::setActiveWindow(program->Form1);
    if (!QTest::qWaitForWindowActive(program->Form1)) return false;
    QApplication::processEvents();
    return true;
  }
  ~TLive_Program() {
    program.reset();
    runner.reset();
    folder.reset();
    drives.clear();
  }

  TForm1& F() const { return *program->Form1; }
  krv_sim::DriveSim& Drive(int n) const { return *drives[n - 1]; }
  QPushButton* Button(const char* name) const {
    return F().TabSheet_Hl_Pripojeni->findChild<QPushButton*>(QString::fromLatin1(name));
  }

  // Adapter lo, scan, connect online to drive n (1 or 2). True when online.
  // A scan waits its time-out (200 ms) for answers: on a loaded machine a
  // simulated drive may answer later and be missed, and the scan is made
  // again, as a user would.
  bool Connect(int n) {
    TForm1& f = F();
    const QString ip = QStringLiteral("127.0.0.%1").arg(n);
    QTreeWidget* l = f.ListView_Zarizeni_na_Sbernici;
    for (int scan = 0; scan < Scans_Before_Giving_Up; ++scan) {
      if (f.ListView_Adaptery->isEnabled()) {
        QTreeWidget* a = f.ListView_Adaptery;
        for (int i = 0; i < a->topLevelItemCount(); ++i)
          if (a->topLevelItem(i)->text(0) == QLatin1String("lo")) a->setCurrentItem(a->topLevelItem(i));
        Button("BitBtn_Vyber_Adapteru")->click();
      } else {
        Button("BitBtn_Scan_Zarizeni_na_Sbernici")->click();
      }
      if (!Serve_Events_Until([&] {
            return !program->Bus_Scan->Thread_Running() &&
                   f.QProgressBar_Scan->value() == f.QProgressBar_Scan->maximum();
          }))
        return false;
      for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == ip) l->setCurrentItem(l->topLevelItem(i));
      if (l->currentItem() && l->currentItem()->text(0) == ip) break;
    }
    if (!l->currentItem() || l->currentItem()->text(0) != ip) return false;
    Button("BitBtn_Pripojeni_k_Zarizeni")->click();
    return Link_State().Comm_Online;
  }
  // Disconnects and waits for the delayed second run of the disconnect.
  bool Disconnect() {
    Button("BitBtn_Ukonceni_Komunikace")->click();
    return Serve_Events_Until([] { return !Monitoring_Failure_Timer_Active(); });
  }

  std::vector<std::unique_ptr<krv_sim::DriveSim>> drives;
  std::unique_ptr<TLive_Folder> folder;
  TBox_Recorder boxes;
  std::unique_ptr<TDefault_Runner> runner;
  std::unique_ptr<TProgram> program;
};
