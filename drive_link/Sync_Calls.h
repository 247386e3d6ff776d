// Calls from worker threads into the UI thread (the thread of the
// QCoreApplication): a blocking call that returns when the UI thread has run
// the function, and a posted call that returns at once.
//
// The calls travel through a queue of our own under a std::mutex, and the UI
// thread is woken through an eventfd watched by a QSocketNotifier, so every
// hand-over between the threads is a mutex or a file descriptor that the
// thread sanitizer sees (Qt's own queued connections are not visible to it).
//
// The UI thread runs the queued calls whenever it serves events: in its main
// loop, in a modal window's loop, or in the loop in which it waits for a job.
// It must never wait for a worker without serving events while that worker
// may be inside Run_On_UI_Thread.
#pragma once

#include <functional>

// Prepares the queue. Call on the UI thread before the first worker starts
// (the thread starters of the drive link do it); later calls do nothing.
void Init_Sync_Calls();

// True on the UI thread (and when no application exists).
bool On_UI_Thread();

// Runs fn on the UI thread and returns when it has run. On the UI thread
// itself fn runs at once. An exception fn throws is passed back to the caller.
void Run_On_UI_Thread(const std::function<void()>& fn);

// Queues fn for the UI thread and returns at once (on the UI thread, too, fn
// runs later, when events are served).
void Post_To_UI_Thread(std::function<void()> fn);
