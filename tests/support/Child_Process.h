// Steps that run in a child process of the test: as another user, in a mount
// namespace of their own (mounts made there never reach the test program's
// own view of the files, nor the machine's), in a process-id namespace of
// their own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

inline QString Errno_Text(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Runs the step in a child process and gives back the texts it returned
// (nothing when the child died). The child ends without running the
// program's clean-up, so it removes none of the test's folders, and is
// killed when the test program dies. With a limit (seconds), a child still
// running by then is killed, and {"timed out"} comes back.
inline QStringList In_Child(const std::function<QStringList()>& step, int limit_s = 0) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {"pipe: " + Errno_Text(errno)};
  const pid_t pid = ::fork();
  if (pid < 0) return {"fork: " + Errno_Text(errno)};
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(fds[0]);
    QByteArray out;
    {
      QDataStream stream(&out, QIODevice::WriteOnly);
      stream << step();
    }
    for (qint64 done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
  bool timed_out = false;
  QByteArray in;
  char buffer[4096];
  for (;;) {
    if (limit_s > 0 && !timed_out) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        ::kill(pid, SIGKILL);
        timed_out = true;
      }
    }
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    in.append(buffer, int(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return {"timed out"};
  QStringList result;
  QDataStream stream(in);
  stream >> result;
  return result;
}

// Puts the calling process (a child: In_Child) into a mount namespace of its
// own, whose mounts all stay private to it. Empty, or why it could not.
inline QString Enter_Private_Mount_Namespace() {
  if (::unshare(CLONE_NEWNS) != 0) return "unshare: " + Errno_Text(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "private mounts: " + Errno_Text(errno);
  return QString();
}

// Runs the step in a process that is the first of a process-id namespace of
// its own, in which no process of the test is seen: a grandchild, as the
// namespace takes only the processes made after it. Gives back what the
// step returned, or why it could not run.
inline QStringList In_Own_Pid_Namespace(const std::function<QStringList()>& step) {
  return In_Child([&]() -> QStringList {
    if (::unshare(CLONE_NEWPID) != 0) return {"skipped", "unshare: " + Errno_Text(errno)};
    return In_Child(step);
  });
}
