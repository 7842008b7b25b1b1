// Linked into every test program. Leak reports that a test which draws text must not fail
// on: fontconfig keeps its font cache for the life of the process and frees it on no exit
// path.
//   __lsan_default_suppressions
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
