// The peak of this process's resident set, for the tests and benchmarks that
// hold a read to a multiple of its file's size.
#pragma once

#include <QByteArray>
#include <QFile>

// The peak of the resident set in KiB: the process's own high-water mark
// (VmHWM), which starts anew at exec (getrusage's maxrss keeps the peak of
// the process that started this one). -1 where it can not be read.
inline long Max_Rss_Kb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}
