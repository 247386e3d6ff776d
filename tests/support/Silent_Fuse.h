// A mount that never answers, for the steps that must not wait on one: a
// FUSE file system whose daemon never reads a request. Made by a child
// process in a mount namespace of its own (Child_Process.h), root only; the
// machine's /dev/fuse is not used.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "Child_Process.h"

// Mounts a tmpfs of the calling child's own at `folder` (in its private
// mount namespace) and makes a FUSE device node there: the machine's
// /dev/fuse is not used. Empty, or why it could not.
inline QString Make_Fuse_Device(const QString& folder) {
  if (::mount("krv-test-dev", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=0700") != 0)
    return "tmpfs: " + Errno_Text(errno);
  if (::mknod(QFile::encodeName(folder + "/fuse").constData(), S_IFCHR | 0600, makedev(10, 229)) != 0)
    return "FUSE device node: " + Errno_Text(errno);
  return QString();
}

// Mounts at `target` a FUSE file system whose daemon, the calling child
// itself, never reads a request: all that is asked of the mount waits for
// as long as the child lives (the device stays open until it ends). Empty,
// or why it could not.
inline QString Mount_Silent_Fuse(const QString& device, const QString& target) {
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return "FUSE device: " + Errno_Text(errno);
  const QByteArray options = QStringLiteral("fd=%1,rootmode=40000,user_id=0,group_id=0").arg(fd).toLatin1();
  if (::mount("krv-silent", QFile::encodeName(target).constData(), "fuse", MS_NOSUID | MS_NODEV,
              options.constData()) != 0)
    return "FUSE mount: " + Errno_Text(errno);
  return QString();
}
