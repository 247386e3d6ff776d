// Reports about Qt's own code that the sanitizers cannot follow, for the
// window test programs of the drive link. Include it in exactly one source
// file of a test program.
//  - LeakSanitizer: Qt 5.15's offscreen platform plugin never frees its screen
//    objects.
//  - ThreadSanitizer: Qt Test runs a watchdog thread that waits on a
//    QWaitCondition, which the main thread wakes and destroys at the end;
//    Qt's mutex is a futex of its own that the sanitizer does not see, so the
//    hand-over looks like a race. The calls Qt Test itself makes are left
//    out, and so is the destruction of a QWaitCondition: the code under test
//    never uses one (its threads hand over through standard mutexes).
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }
extern "C" const char* __tsan_default_suppressions() { return "race:QWaitCondition::~QWaitCondition\n"
         "called_from_lib:libQt5Test.so.5\n"; }
