// KRV_GUI: commissioning, configuration and service of networked servo drives.
#include <QApplication>

#include <csignal>

#include "KRV_Program.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with its reason (EFBIG), as on a
  // full disk, instead of ending the program: the file keeps its old content
  // and the save says why.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KRV_GUI"));
  return Run_Program(app);
}
