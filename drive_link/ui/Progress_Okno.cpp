/*
 * Runs one job modally in a small frameless dialog that holds a progress bar. Run_Job refuses when
 * a job is already running, prepares the job with Begin_Job, stores it and enters exec(). Showing
 * the window centres it, sets Job_Running and starts a 100 ms timer. The timer's handler hands the
 * stored job to Run_Job_Thread and then accepts the dialog. done() clears Job_Running, stops the
 * timer and moves the window off screen, after which exec() returns and End_Job turns the job into
 * the method's result.
 */
#include "Progress_Okno.h"

#include <QEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "Pom_Funkce.h"
#include "Progress_Jobs.h"

namespace {

// A rectangle with a brush and a one-pixel pen along its edge.
class TShape : public QWidget {
 public:
  TShape(QWidget* parent, const QColor& brush, const QColor& pen) : QWidget(parent), brush_(brush), pen_(pen) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), brush_);
    p.setPen(pen_);
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk by one to keep the outline inside the widget: a 406×36 shape
    // draws from 0 to 405.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QColor brush_, pen_;
};

// Centred on the main window and kept inside the desktop the taskbar leaves.
QPoint Centred_On(const QWidget* main, const QSize& size) {
  const QScreen* s = QGuiApplication::primaryScreen();
  // Without a main window or a primary screen, the position is QPoint(), the top-left corner.
  if (!main || !s) return QPoint();
  QRect bar;
  // The taskbar's edge and rectangle are derived from the screen's full and available geometry,
  // then passed on as margins for the centring.
  const int edge = Taskbar_From_Work_Area(s->geometry(), s->availableGeometry(), &bar);
  return Center_On_Main_Form(main->frameGeometry(), size, s->virtualGeometry(), Taskbar_Margins(edge, bar));
}

}  // namespace

TForm_Progress_Okno::TForm_Progress_Okno(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("TForm_Progress_Okno"));
  setModal(true);
  // At 408×38 with Shape1 at (1,1,406,36), a one-pixel black frame from the window palette shows
  // around the shape. The bar at (4,4,400,30) sits three pixels inside the shape.
  setFixedSize(408, 38);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  Shape1 = new TShape(this, Qt::black, QColor(255, 209, 179));
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(1, 1, 406, 36);

  QProgressBar_Status = new QProgressBar(this);
  QProgressBar_Status->setObjectName(QStringLiteral("QProgressBar_Status"));
  QProgressBar_Status->setGeometry(4, 4, 400, 30);
  QProgressBar_Status->setOrientation(Qt::Horizontal);
  QProgressBar_Status->setTextVisible(false);
  // Range 0..1 at value 0 shows an empty bar until Set_Progress_Maximum sets the real range.
  QProgressBar_Status->setRange(0, 1);
  QProgressBar_Status->setValue(0);
  // A cylinder of metal look with rounded ends on a white ground.
  QProgressBar_Status->setStyleSheet(QStringLiteral(
      "QProgressBar { background: white; border: 1px solid rgb(150, 150, 150); border-radius: 6px; }"
      "QProgressBar::chunk { border-radius: 5px; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
      " stop: 0 rgb(255, 228, 210), stop: 0.4 rgb(255, 166, 107), stop: 0.6 rgb(232, 138, 80),"
      " stop: 1 rgb(255, 196, 160)); }"));

  Timer_Funkci = new QTimer(this);
  Timer_Funkci->setObjectName(QStringLiteral("Timer_Funkci"));
  // The timer is started only in FormShow, so the job starts 100 ms after the window is shown, not
  // when the timer is created.
  Timer_Funkci->setInterval(100);
  connect(Timer_Funkci, &QTimer::timeout, this, [this] { Timer_FunkciTimer(); });
}

bool TForm_Progress_Okno::Inicializace_Parametru_Pro_Komunikaci() { return Run_Job(Init_Params_Job()); }

bool TForm_Progress_Okno::Cekani_Po_Zadanou_Dobu(int Cas_ms) { return Run_Job(Timed_Wait_Job(Cas_ms)); }

bool TForm_Progress_Okno::Run_Job(const T_Job& job) {
  // Both Job_Running and job_ are checked, so a call made while a job is set up or running returns
  // false at once.
  if (Job_Running || job_) return false;
  Begin_Job(job, this);
  // job_ is set before exec() so the timer handler can find it, and cleared afterwards so a later
  // tick with no job only accepts.
  job_ = &job;
  exec();
  job_ = nullptr;
  return End_Job(job);
}

void TForm_Progress_Okno::Zobrazeni_Chyby_Komunikace(int32_t Comm_Err, int32_t Debug_Index) {
  ::Zobrazeni_Chyby_Komunikace(Comm_Err, Debug_Index);
}

void TForm_Progress_Okno::Set_Progress_Maximum(int maximum) {
  position_ = 0;
  // std::max keeps the range at least 0..1. A maximum of 0 or less would make the range 0..0,
  // which QProgressBar shows as a busy indicator instead of a bar.
  QProgressBar_Status->setRange(0, std::max(maximum, 1));
  QProgressBar_Status->setValue(0);
}

void TForm_Progress_Okno::Step_Progress() {
  ++position_;
  // position_ keeps counting past the maximum; only the value shown is clamped, so
  // Progress_Position can exceed the bar's maximum.
  QProgressBar_Status->setValue(std::min(position_, QProgressBar_Status->maximum()));
}

void TForm_Progress_Okno::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TForm_Progress_Okno::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // Losing activation during a job sends the window back to the front through FormDeactivate.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
}

void TForm_Progress_Okno::done(int result) {
  // FormClose runs before QDialog::done, so Job_Running is false and the timer is stopped before
  // exec() returns to Run_Job.
  FormClose();
  QDialog::done(result);
}

void TForm_Progress_Okno::FormShow() {
  move(Centred_On(parentWidget(), frameGeometry().size()));
  Job_Running = true;
  Timer_Funkci->start();
}

void TForm_Progress_Okno::FormClose() {
  Job_Running = false;
  Timer_Funkci->stop();
  // The window is moved just past the left edge of the screen at its current height.
  move(-width(), y());
}

void TForm_Progress_Okno::FormDeactivate() {
  // Nothing is done unless a job is running and the window is visible, so after FormClose a lost
  // activation has no effect.
  if (!Job_Running || !isVisible()) return;
  raise();
  activateWindow();
}

void TForm_Progress_Okno::Timer_FunkciTimer() {
  // The timer is stopped first, so each showing starts the job at most once, even if events are
  // served while Run_Job_Thread runs.
  Timer_Funkci->stop();
  if (job_) Run_Job_Thread(*job_, this);
  // The window closes in every case.
  accept();
}
