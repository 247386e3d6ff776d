/*
 * Runs functions from worker threads on the UI thread. Push appends a call under the mutex and
 * writes to the eventfd, the notifier wakes Serve on the UI thread, and Serve drains the queue. A
 * blocking caller waits on the condition variable until Serve marks its call done under the same
 * lock, and gets back any exception. Until Init_Sync_Calls has run on the UI thread with an
 * application present, and after the queue is destroyed, calls run on the caller's thread instead.
 */
#include "Sync_Calls.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace {

struct TCall {
  std::function<void()> fn;
  bool blocking = false;
  bool done = false;  // blocking calls: set under the queue's lock
  std::exception_ptr error;
};

// Lives on the UI thread, as a child of the application.
class TSync_Queue : public QObject {
 public:
  explicit TSync_Queue(int fd) : QObject(QCoreApplication::instance()), fd_(fd) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Serve(); });
  }
  ~TSync_Queue() override;

  void Push(const std::shared_ptr<TCall>& call) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      queue_.push_back(call);
    }
    const uint64_t one = 1;
    // Each write adds 1 to the eventfd counter, so several pushes before Serve runs give a single
    // wakeup; this is why Serve drains the whole queue rather than taking one call.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
  }

  void Wait_Done(const std::shared_ptr<TCall>& call) {
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return call->done; });
  }

 private:
  void Serve() {
    uint64_t count = 0;
    // The read resets the counter to 0 so the notifier stops firing; with EFD_NONBLOCK a read of a
    // zero counter fails instead of blocking the UI thread.
    [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
    // A call may open a window with a loop of its own, which serves the queue
    // again: every call is taken off the queue before it runs.
    for (;;) {
      std::shared_ptr<TCall> call;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (queue_.empty()) return;
        call = queue_.front();
        queue_.pop_front();
      }
      std::exception_ptr error;
      try {
        call->fn();
      } catch (...) {
        error = std::current_exception();
        if (!call->blocking) qWarning("A call posted to the UI thread threw an exception");
      }
      // A posted call has no waiter: its exception was only logged above, and nothing is
      // signalled.
      if (!call->blocking) continue;
      {
        // Done is set under the queue's lock so that Wait_Done's predicate cannot test it between
        // the set and the notify and miss the wakeup.
        std::lock_guard<std::mutex> guard(lock_);
        call->error = error;
        call->done = true;
      }
      done_.notify_all();
    }
  }

  int fd_;
  QSocketNotifier* notifier_ = nullptr;
  std::mutex lock_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<TCall>> queue_;
};

std::atomic<TSync_Queue*> g_queue{nullptr};

TSync_Queue::~TSync_Queue() {
  TSync_Queue* self = this;
  // Clears the global only while it still points at this queue; later calls then run on the
  // caller's thread.
  g_queue.compare_exchange_strong(self, nullptr);
  close(fd_);
}

}  // namespace

void Init_Sync_Calls() {
  // Does nothing when already set up, with no application, or off the UI thread, because the
  // notifier must belong to the UI thread to be served there.
  if (g_queue.load() != nullptr || QCoreApplication::instance() == nullptr || !On_UI_Thread()) return;
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) qFatal("eventfd failed");
  g_queue = new TSync_Queue(fd);
}

bool On_UI_Thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

void Run_On_UI_Thread(const std::function<void()>& fn) {
  TSync_Queue* q = g_queue.load();
  // On the UI thread fn runs at once: queuing it and waiting would deadlock, since only this
  // thread serves the queue.
  if (On_UI_Thread() || q == nullptr) {
    fn();
    return;
  }
  auto call = std::make_shared<TCall>();
  call->fn = fn;
  call->blocking = true;
  q->Push(call);
  q->Wait_Done(call);
  if (call->error) std::rethrow_exception(call->error);
}

void Post_To_UI_Thread(std::function<void()> fn) {
  TSync_Queue* q = g_queue.load();
  if (q == nullptr) {
    // No application to serve a queue: run it here.
    fn();
    return;
  }
  auto call = std::make_shared<TCall>();
  call->fn = std::move(fn);
  q->Push(call);
}
