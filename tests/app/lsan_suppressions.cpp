// Leaks that are not ours, for the window tests built with AddressSanitizer:
// Qt 5.15's offscreen platform plugin never frees its screen objects.
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }
