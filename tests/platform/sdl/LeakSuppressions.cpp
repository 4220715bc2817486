// Mesa's EGL keeps a once-only allocation in a driver it unloads at exit; the leak checker would
// blame whichever test opened a GL context. Its stack runs through that unloaded driver, which
// only the slow unwinder gets past. Only read by sanitizer builds.
extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libEGL_mesa.so\n"; }
