// Reports that are not ours, for a Qt Test program of the drive link built
// with a sanitizer (include it in exactly one file of the program):
// - Qt 5.15's offscreen platform plugin never frees its screen objects;
// - Qt Test's watchdog thread waits on its wait condition while the main
//   thread wakes it, destroys it and frees the watchdog at the end of the run,
//   through Qt's own locks, which the thread sanitizer cannot see (Qt is not
//   built with it). Both sides show up: the destruction of the wait condition
//   (the code under test never uses one) and the calls Qt Test itself makes
//   (the watchdog's wait, the free in QTest::qRun); races in the tests' own
//   code are still reported.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }
extern "C" const char* __tsan_default_suppressions() {
  return "race:QWaitCondition::~QWaitCondition\n"
         "called_from_lib:libQt5Test.so.5\n";
}
