// The progress window on screen (offscreen platform): its look, the modal
// run of a job with the timer tick before the job thread starts, the window
// keeping itself in front while a job runs, and the initial read through the
// window against the real library and a simulated drive.
#include <arpa/inet.h>

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "Decode_File.h"
#include "DriveSim.h"
#include "Funkce_Jazyku.h"
#include "KRL_Comm_Int_Func.h"
#include "Link_Test_Support.h"
#include "Pom_Funkce.h"
#include "Progress_Okno.h"
#include "Qt_Test_Sanitizers.h"
#include "Recording_Sink.h"

class tst_Progress_Okno : public QObject {
  Q_OBJECT

 private slots:
  // The text table is cleared and filled with the default texts once for the whole run, so the
  // window's strings exist before any test builds it.
  void initTestCase() {
    Clear_Text_Table();
    Define_Default_Texts();
  }

  // Each test gets a fresh link and a main window already exposed on screen, so the progress
  // window has a visible owner to centre itself over.
  void init() {
    link_ = std::make_unique<Test_Link>();
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(100, 80, 600, 400);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    // The form is a child of main_, so it is destroyed when cleanup resets main_ and needs no
    // delete of its own.
    form_ = new TForm_Progress_Okno(main_.get());
  }

  void cleanup() {
    main_.reset();  // owns the window
    link_.reset();
  }

  void Looks_As_Designed() {
    // The sizes nest: the bar sits 4 pixels in on each side (4 + 400 + 4 = 408, 4 + 30 + 4 = 38),
    // and the frame Shape1 sits one pixel in (1 + 406 + 1 = 408).
    QCOMPARE(form_->size(), QSize(408, 38));
    QVERIFY(form_->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form_->isModal());
    QCOMPARE(form_->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(form_->Shape1->geometry(), QRect(1, 1, 406, 36));
    QCOMPARE(form_->QProgressBar_Status->geometry(), QRect(4, 4, 400, 30));
    QCOMPARE(form_->QProgressBar_Status->orientation(), Qt::Horizontal);
    QVERIFY(!form_->QProgressBar_Status->isTextVisible());
    QCOMPARE(form_->Timer_Funkci->interval(), 100);
    QVERIFY(!form_->Timer_Funkci->isActive());
    QCOMPARE(form_->findChild<QWidget*>(QStringLiteral("Shape1")), form_->Shape1);
    // The frame's pen and the black inside.
    const QImage shape = form_->Shape1->grab().toImage();
    // Shape1 is 406 by 36, so (0,0) is its corner and y = 35 is its last row, both on the pen;
    // (2,2) lies inside the frame.
    QCOMPARE(QColor(shape.pixel(0, 0)), QColor(255, 209, 179));
    QCOMPARE(QColor(shape.pixel(200, 35)), QColor(255, 209, 179));
    QCOMPARE(QColor(shape.pixel(2, 2)), QColor(Qt::black));
  }

  void A_Job_Runs_While_The_Window_Is_Shown_Over_The_Main_Window() {
    bool visible = false, running = false;
    QPoint centre;
    T_Job job;
    // The maximum is 4 but the worker steps only once, so the final checks show the bar keeps the
    // stepped value rather than being filled when the job ends.
    job.Progress_Maximum = 4;
    job.Worker = [&](TComm_Progress_Thread& thread) {
      thread.Step_Progress();
      // Synchronize runs the lambda on the GUI thread while the worker waits, so visibility,
      // Job_Running and the geometry are read during the modal run, not after it.
      thread.Synchronize([&] {
        visible = form_->isVisible();
        running = Job_Running;
        centre = form_->frameGeometry().center();
        QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
        form_->grab().save(QStringLiteral(KRV_SCREENSHOT_DIR "/progress_window.png"));
      });
    };
    QVERIFY(form_->Run_Job(job));
    QVERIFY(visible);
    QVERIFY(running);
    // A tolerance of 2 pixels allows for rounding when halving sizes.
    QVERIFY((centre - main_->frameGeometry().center()).manhattanLength() <= 2);
    // Closed and parked to the left of the screen.
    QVERIFY(!form_->isVisible());
    QVERIFY(!Job_Running);
    QCOMPARE(form_->x(), -form_->width());
    QCOMPARE(form_->Progress_Position(), 1);
    QCOMPARE(form_->QProgressBar_Status->maximum(), 4);
    QCOMPARE(form_->QProgressBar_Status->value(), 1);
  }

  void The_Job_Thread_Starts_At_The_First_Timer_Tick() {
    // Something queued before the window opened runs before the job does:
    // the window serves events for one tick first.
    bool queued_ran_first = false;
    bool queued_ran = false;
    // The zero-delay timer is queued before Run_Job; the worker copies the flag from inside the
    // job, so it is true only if the window served that event before the job thread started.
    QTimer::singleShot(0, [&] { queued_ran = true; });
    T_Job job;
    job.Worker = [&](TComm_Progress_Thread& thread) { thread.Synchronize([&] { queued_ran_first = queued_ran; }); };
    QVERIFY(form_->Run_Job(job));
    QVERIFY(queued_ran_first);
  }

  void Timed_Wait_Of_50_ms_Takes_One_Step() {
    QVERIFY(form_->Cekani_Po_Zadanou_Dobu(50));
    QCOMPARE(form_->Progress_Position(), 1);
    // Progress accumulates across waits on the same form, and the bar shows the same count as
    // Progress_Position.
    QVERIFY(form_->Cekani_Po_Zadanou_Dobu(300));
    QCOMPARE(form_->Progress_Position(), 3);
    QCOMPARE(form_->QProgressBar_Status->value(), 3);
  }

  void One_Job_At_A_Time() {
    // The flag starts true, so the test passes only if the wait started inside the running job
    // returns false.
    bool nested = true;
    T_Job inner;
    T_Job outer;
    outer.Worker = [&](TComm_Progress_Thread& thread) {
      thread.Synchronize([&] { nested = form_->Cekani_Po_Zadanou_Dobu(100); });
    };
    QVERIFY(form_->Run_Job(outer));
    QVERIFY(!nested);
  }

  void The_Window_Keeps_Itself_In_Front_During_A_Job() {
    // Notes when the window loses the focus.
    struct Deactivation_Spy : QObject {
      bool lost = false;
      bool eventFilter(QObject* o, QEvent* e) override {
        // The filter only observes: it returns false so the activation change still reaches the
        // window.
        if (e->type() == QEvent::ActivationChange && !static_cast<QWidget*>(o)->isActiveWindow()) lost = true;
        return false;
      }
    } spy;
    form_->installEventFilter(&spy);
    bool came_back = false;
    T_Job job;
    job.Worker = [&](TComm_Progress_Thread& thread) {
      bool active = false;
      // Each loop is bounded, so the worker always ends and Run_Job returns even if the window
      // never becomes active or never takes activation back; the checks after Run_Job then report
      // it.
      for (int i = 0; i < 1000 && !active; ++i) thread.Synchronize([&] { active = form_->isActiveWindow(); });
      // The user clicks the main window.
      thread.Synchronize([&] { main_->activateWindow(); });
      for (int i = 0; i < 10000 && !came_back; ++i)
        thread.Synchronize([&] { came_back = QApplication::activeWindow() == form_; });
    };
    QVERIFY(form_->Run_Job(job));
    form_->removeEventFilter(&spy);
    QVERIFY(spy.lost);
    QVERIFY(came_back);
  }

  void Esc_Does_Not_Cancel_A_Job() {
    bool still_visible = false;
    T_Job job;
    job.Worker = [&](TComm_Progress_Thread& thread) {
      thread.Synchronize([&] { QTest::keyClick(form_, Qt::Key_Escape); });
      // This second round trip runs after the Esc key has been handled, so it sees the window's
      // state after the key.
      thread.Synchronize([&] { still_visible = form_->isVisible() && Job_Running; });
    };
    QVERIFY(form_->Run_Job(job));
    QVERIFY(still_visible);
  }

  void Initial_Read_Against_The_Simulated_Drive() {
    Recording_Sink sink;
    QVERIFY(Load_Comm_DLL(QStringLiteral(KRV_COMM_LIBRARY)));
    QCOMPARE(Comm_Api().Create_Interface(), 0);
    QCOMPARE(Comm_Api().Open_Connection("lo"), 0);
    QVERIFY(Load_Param_Definitions(link_->params, QStringLiteral(KRV_DEF_PARAMETERS), QString()));
    krv_sim::DriveSim drive(1);
    QVERIFY(drive.load_definitions(KRV_DEF_PARAMETERS, false));
    // htonl gives the address in network byte order.
    link_->link.Device_IP = htonl(krv_sim::ipv4(127, 0, 0, 1));
    link_->settings.Comm_TimeOut = 300;

    // The result is kept and the connection and library are torn down before any check, so a
    // failed check cannot leave them open for later tests.
    const bool ok = form_->Inicializace_Parametru_Pro_Komunikaci();
    Comm_Api().Close_Connection();
    Comm_Api().Destroy_Interface();
    Unload_Comm_DLL();
    QVERIFY2(ok, qPrintable(sink.Log()));
    QCOMPARE(form_->Progress_Position(), 8);
    QCOMPARE(form_->QProgressBar_Status->maximum(), 8);
    QCOMPARE(form_->QProgressBar_Status->value(), 8);
    QVERIFY(sink.boxes.empty());
    QVERIFY(sink.Log().contains(QStringLiteral("Supported parameters:")));
    // After the read every row of the loaded table must hold a valid value for axis 0.
    for (int row = 0; row < link_->params.Count(); ++row) QVERIFY(link_->params.Param_Value_Valid(row, 0));
  }

 private:
  std::unique_ptr<Test_Link> link_;
  std::unique_ptr<QWidget> main_;
  // The pointer does not own the window; it is only valid between init and cleanup.
  TForm_Progress_Okno* form_ = nullptr;
};

QTEST_MAIN(tst_Progress_Okno)
#include "tst_progress_okno.moc"
