// The main of a test program whose numbers must not depend on the locale: it
// runs under a locale with a decimal comma (the system one when installed,
// Qt's default always) and with a QCoreApplication.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <clocale>

int main(int argc, char** argv) {
  qputenv("LC_ALL", "de_DE.UTF-8");
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
