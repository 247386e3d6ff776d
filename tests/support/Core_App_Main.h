// The main of a GoogleTest program whose code needs a QCoreApplication (event
// loop, timers, calls into the UI thread). The test thread is the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
