// Leak reports the test programs that draw text must not fail on: fontconfig keeps its
// font cache for the life of the process and frees it on no exit path.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
