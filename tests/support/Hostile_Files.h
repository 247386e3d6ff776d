// Files that readers must refuse without harm: sparse files of any size
// (no disk space used), FIFOs, links to devices; a guard that ends the test
// program when a step hangs on one of them; and a limit on the memory a
// process may still take, for the steps that must survive running out of it.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A file of the size whose first bytes are head and the rest a hole.
inline bool Make_Sparse_File(const QString& path, qint64 size, const QByteArray& head = QByteArray()) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(head) != head.size()) return false;
  return f.resize(size);
}

inline bool Make_Fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A character device node 1:5 (reads as zeros, like /dev/zero) of the test's
// own, under the name. Only a process that may make device nodes (root) can;
// a save that wrongly replaces it replaces the test's node, never the
// machine's device.
inline bool Make_Zero_Device(const QString& path) {
  return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, ::makedev(1, 5)) == 0;
}

// Whether this process may make device nodes: tried once, in a folder of its own.
inline bool Can_Make_Device_Nodes() {
  static const bool can = [] {
    QTemporaryDir dir;
    return dir.isValid() && Make_Zero_Device(dir.filePath(QStringLiteral("zero")));
  }();
  return can;
}

// Why the device cases are left out where they are.
inline const char* No_Device_Nodes_Text() {
  return "this process may not make device nodes (it is not root, or has no right to): the device cases are skipped";
}

// A link under the name to a zero device node made beside it (the name with
// ".node" added): the test's own device, never the machine's.
inline bool Make_Link_To_Zero_Device(const QString& path) {
  const QString node = QFileInfo(path + QStringLiteral(".node")).absoluteFilePath();
  return Make_Zero_Device(node) && QFile::link(node, path);
}

// 2.5 GB: beyond what a byte array holds.
constexpr qint64 Huge_File_Size = 2500000000LL;

// A file that a reader with a size cap refuses, and the reason the load gives.
struct THostile_File {
  const char* name;
  std::function<bool(const QString&)> make;  // makes the file under that name
  QString reason;
};

// Beyond 2 GiB and one byte over the cap (both starting with head), a FIFO,
// a link to a zero device node of the test's own (left out, with a note on
// the error stream, where the process may not make device nodes). cap_text
// is the cap as the reason names it ("4 MiB").
inline std::vector<THostile_File> Hostile_Files(qint64 cap, const char* cap_text, const QByteArray& head = {}) {
  const QString size = QStringLiteral("The file is larger than %1, the most a file of this kind holds.").arg(QLatin1String(cap_text));
  const QString kind = QStringLiteral("The name is not a regular file (a FIFO, a device or a socket).");
  std::vector<THostile_File> files{
      {"beyond 2 GiB", [head](const QString& f) { return Make_Sparse_File(f, Huge_File_Size, head); }, size},
      {"one byte over the cap", [head, cap](const QString& f) { return Make_Sparse_File(f, cap + 1, head); }, size},
      {"FIFO", Make_Fifo, kind}};
  if (Can_Make_Device_Nodes())
    files.push_back({"link to a zero device node", Make_Link_To_Zero_Device, kind});
  else
    std::fprintf(stderr, "SKIPPED: link to a zero device node: %s\n", No_Device_Nodes_Text());
  return files;
}

// Ends the program with a message when the guarded step has not ended in
// time: a read that waits on a FIFO or reads a device without end fails
// the test at once instead of hanging it.
class THang_Guard {
 public:
  explicit THang_Guard(const char* step, int seconds = 60)
      : thread_([this, step, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "FAILED: %s has not ended after %d s\n", step, seconds);
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~THang_Guard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }
  THang_Guard(const THang_Guard&) = delete;
  THang_Guard& operator=(const THang_Guard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Caps the size of the files this process writes while it lives: a write
// past the cap comes back short (its signal is ignored meanwhile), as on a
// full disk. Both are put back as they were at the end.
class TFile_Size_Limit {
 public:
  explicit TFile_Size_Limit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &old_action_) != 0) return;
    action_set_ = true;
    rlimit small = old_limit_;
    small.rlim_cur = bytes;
    limit_set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TFile_Size_Limit() {
    if (limit_set_) ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    if (action_set_) ::sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  TFile_Size_Limit(const TFile_Size_Limit&) = delete;
  TFile_Size_Limit& operator=(const TFile_Size_Limit&) = delete;
  // Whether the cap is in force.
  bool Set() const { return limit_set_; }

 private:
  rlimit old_limit_{};
  struct sigaction old_action_ {};
  bool action_set_ = false;
  bool limit_set_ = false;
};

// A sanitizer reserves far more address space than any limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Address_Space_Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool Address_Space_Sanitized = true;
#else
constexpr bool Address_Space_Sanitized = false;
#endif
#else
constexpr bool Address_Space_Sanitized = false;
#endif

// Lets the process take at most `bytes` more address space than it has now
// (for a child process of a death test: the limit stays).
inline bool Limit_Memory_Growth(long long bytes) {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  if (!(statm >> pages)) return false;
  const rlim_t limit = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + bytes);
  const rlimit r{limit, limit};
  return ::setrlimit(RLIMIT_AS, &r) == 0;
}
