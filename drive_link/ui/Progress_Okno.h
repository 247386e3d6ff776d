// The progress window: a small borderless bar that runs one job modally.
// Its job methods set the job up, show the window, whose timer starts the
// job thread 100 ms later and waits for it while the UI thread keeps serving
// events; when the thread has ended the window closes and the method turns
// the job's outcome into messages. There is no cancel; while a job runs the
// window keeps itself in front of the program.
#pragma once

#include <QDialog>
#include <cstdint>

#include "Comm_Progress_Thread.h"

class QProgressBar;
class QTimer;

class TForm_Progress_Okno : public QDialog, public TProgress_Display {
  Q_OBJECT
 public:
  explicit TForm_Progress_Okno(QWidget* parent);

  QWidget* Shape1 = nullptr;
  QProgressBar* QProgressBar_Status = nullptr;
  QTimer* Timer_Funkci = nullptr;

  // Job 1: the initial read after connecting.
  bool Inicializace_Parametru_Pro_Komunikaci();
  // Job 20: waits Cas_ms (whole 100 ms steps, at least one).
  bool Cekani_Po_Zadanou_Dobu(int Cas_ms);
  // Any job, the way the job methods run it. False at once while a job runs.
  bool Run_Job(const T_Job& job);

  // The report of a library result with its context.
  void Zobrazeni_Chyby_Komunikace(int32_t Comm_Err, int32_t Debug_Index);

  // TProgress_Display
  void Set_Progress_Maximum(int maximum) override;
  void Step_Progress() override;
  // Steps taken since the maximum was set (the bar shows at most the maximum).
  int Progress_Position() const { return position_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void done(int result) override;
  // No cancel: Esc and closing the window do nothing.
  void reject() override {}

 private:
  void FormShow();
  void FormClose();
  void FormDeactivate();
  void Timer_FunkciTimer();

  const T_Job* job_ = nullptr;
  int position_ = 0;
};
