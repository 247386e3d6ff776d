/*
 * Runs one job's worker on its own std::thread while the calling UI thread keeps processing events
 * until the worker's posted end callback sets a flag, then joins it and keeps the worker's failure
 * text. Run_Job chains three steps. Begin_Job seeds the job globals and the progress maximum,
 * Run_Job_Thread runs and waits for the worker, and End_Job picks at most one report and then
 * carries out a disconnect that Request_Disconnect_Device deferred while Job_Running was set. The
 * worker's progress calls reach the display through Run_On_UI_Thread.
 */
#include "Comm_Progress_Thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <system_error>
#include <thread>

#include "Def_Comm.h"
#include "Funkce_Jazyku.h"
#include "Link_Context.h"
#include "Pom_Funkce.h"
#include "Sync_Calls.h"

std::atomic<int32_t> Job_Code{0};
std::atomic<int32_t> Job_Error{0};
std::atomic<int32_t> Job_Comm_Error{0};
std::atomic<bool> Job_Running{false};

namespace {

// Set instead of disconnecting while a job runs; End_Job takes it with exchange, so a deferred
// disconnect happens once.
std::atomic<bool> g_disconnect_pending{false};
// Why the last job's worker ended abnormally (read after its thread ended).
std::string g_job_failure;

}  // namespace

// ---- Job thread -------------------------------------------------------------------

struct TComm_Progress_Thread::Impl {
  std::thread thread;
};

TComm_Progress_Thread::TComm_Progress_Thread(const T_Job& job, TProgress_Display* display)
    : job_(job), display_(display), impl_(std::make_unique<Impl>()) {}

TComm_Progress_Thread::~TComm_Progress_Thread() { Join(); }

void TComm_Progress_Thread::Set_Progress_Maximum() {
  // The value is read on the job thread and captured by copy, so the UI-thread call uses the
  // maximum as it was at this call.
  const int maximum = Delka_Progress;
  Synchronize([this, maximum] {
    if (display_) display_->Set_Progress_Maximum(maximum);
  });
}

void TComm_Progress_Thread::Step_Progress() {
  Synchronize([this] {
    if (display_) display_->Step_Progress();
  });
}

void TComm_Progress_Thread::Synchronize(const std::function<void()>& fn) { Run_On_UI_Thread(fn); }

bool TComm_Progress_Thread::Start(std::function<void()> on_end) {
  on_end_ = std::move(on_end);
  // Cleared before the thread exists, so after a failed start Failure() holds only the start
  // error.
  failure_.clear();
  try {
    // The lambda captures this, so the object must outlive the thread; the destructor's Join keeps
    // that for scope exit.
    impl_->thread = std::thread([this] { Execute(); });
  } catch (const std::system_error& e) {
    failure_ = std::string("the job thread can not be started: ") + e.what();
    return false;
  }
  return true;
}

void TComm_Progress_Thread::Join() {
  // The joinable check makes Join a no-op after a failed start or an earlier Join, so the
  // destructor can always call it.
  if (impl_->thread.joinable()) impl_->thread.join();
}

void TComm_Progress_Thread::Execute() {
  try {
    if (job_.Worker) job_.Worker(*this);
  } catch (const std::exception& e) {
    failure_ = e.what();
    // An exception with an empty what() still leaves a non-empty failure, because End_Job treats
    // an empty string as a normal end.
    if (failure_.empty()) failure_ = "exception";
  } catch (...) {
    failure_ = "unknown exception";
  }
  // Posted after any exception too, so the waiting loop in Run_Job_Thread ends whatever the worker
  // did.
  if (on_end_) Post_To_UI_Thread(on_end_);
}

// ---- Job method -------------------------------------------------------------------

void Begin_Job(const T_Job& job, TProgress_Display* display) {
  Job_Error = job.Start_Job_Error;
  Job_Comm_Error = 0;
  Job_Code = job.Code;
  // Cleared here so End_Job sees only this job's failure.
  g_job_failure.clear();
  if (display) display->Set_Progress_Maximum(job.Progress_Maximum);
}

void Run_Job_Thread(const T_Job& job, TProgress_Display* display) {
  Init_Sync_Calls();
  TComm_Progress_Thread thread(job, display);
  bool ended = false;
  if (thread.Start([&ended] { ended = true; })) {
    // Wait for the end while serving events: the worker's synchronised calls
    // come in through the event loop.
    while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // on_end is the worker's last step, so this join only waits for the thread to return.
    thread.Join();
  }
  // After a failed start this is the start error, which End_Job then logs as an internal error.
  g_job_failure = thread.Failure();
}

bool End_Job(const T_Job& job) {
  const int32_t job_error = Job_Error;
  const int32_t comm_error = Job_Comm_Error;
  const bool failed = !g_job_failure.empty();
  // A job error is not reported when the worker threw or when the job has no Report_Job_Error.
  const bool reports_job_error = !failed && job_error != 0 && static_cast<bool>(job.Report_Job_Error);
  const bool reports_comm_error = comm_error != 0 && job.Comm_Context != 0;
  if (failed) {
    Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
    Add_Message_Text_Style(QStringLiteral("Job %1 ended by an internal error: %2\n")
                               .arg(job.Code)
                               .arg(QString::fromStdString(g_job_failure)),
                           Log_Colour::Red, TFont_Style::Bold);
  }
  // The three branches exclude each other. With Job_Error_First and both errors nonzero only
  // Report_Job_Error runs; without it the communication error wins and the job error is dropped.
  if (job.Job_Error_First && reports_job_error) {
    job.Report_Job_Error(job_error);
  } else if (reports_comm_error) {
    Link_Context().link->Comm_Error_Latch = true;
    Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
    Zobrazeni_Chyby_Komunikace(comm_error, job.Comm_Context);
  } else if (reports_job_error) {
    job.Report_Job_Error(job_error);
  }
  bool ok = !failed && !reports_job_error && !reports_comm_error;
  // A deferred disconnect makes even a successful job return false, since the connection it ran on
  // is gone.
  if (g_disconnect_pending.exchange(false)) {
    Link_Context().host->Disconnect_Device(true);
    ok = false;
  }
  return ok;
}

bool Run_Job(const T_Job& job, TProgress_Display* display) {
  // A call made while another job runs returns false without touching the globals.
  if (Job_Running) return false;
  Begin_Job(job, display);
  Job_Running = true;
  Run_Job_Thread(job, display);
  // Cleared before End_Job, so a disconnect requested during its reports runs at once instead of
  // being deferred.
  Job_Running = false;
  return End_Job(job);
}

// ---- Reports ----------------------------------------------------------------------

QString Comm_Result_Text(int32_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 5:
    case 10: case 11: case 12:
    case 15: case 16: case 17:
      // Example: code 10 reads Lang_Text(0, 39); an unlisted code such as 6 gives "code 6".
      return Lang_Text(0, 29 + code);
    default:
      return QStringLiteral("code %1").arg(code);
  }
}

void Zobrazeni_Chyby_Komunikace(int32_t comm_err, int32_t debug_index) {
  // The context is shown as at least two upper-case hex digits, for example 0x84 gives "(0x84)"
  // and 5 gives "(0x05)".
  const QString heading = Lang_Text(3, 20) + QStringLiteral(" (0x") +
                          QStringLiteral("%1").arg(debug_index, 2, 16, QLatin1Char('0')).toUpper() +
                          QStringLiteral(")");
  const QString text = Comm_Result_Text(comm_err);
  Add_Message_Text_Style(heading, Log_Colour::Red, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral("   ") + text + QStringLiteral("\n"), Log_Colour::Black);
  Show_Message_Dialog(heading + QStringLiteral("\n\n   - ") + text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
}

void Request_Disconnect_Device() {
  if (Job_Running) {
    // During a job the disconnect is left to End_Job, so the connection is not torn down under the
    // running worker.
    g_disconnect_pending = true;
    return;
  }
  Link_Context().host->Disconnect_Device(true);
}

bool Disconnect_Pending() { return g_disconnect_pending; }
