// KRV_GUI: commissioning, configuration and service of networked servo drives.
#include <QApplication>

#include "KRV_Program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KRV_GUI"));
  return Run_Program(app);
}
