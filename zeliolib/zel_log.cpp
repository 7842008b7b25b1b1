// The log sink: the exported callback setter, ZelReport and ZelDebugOutput.
#include "zeliolib/zel_log.h"

#include "zeliolib/include/zeliolib.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Guards the callback and its context as a pair, so a report can't combine a new callback with the
// old context.
std::mutex g_logMutex;
ZelLogCallback g_callback = nullptr;
void* g_context = nullptr;

}  // namespace

void ZelReport(const char* caption, const char* text) {
    ZelLogCallback callback;
    void* context;
    {
        // Held only while the pair is copied. The callback runs unlocked, so it may call ZelReport
        // or zelsetlogcallback without deadlock; a report past this point may still use the
        // previous callback.
        std::lock_guard<std::mutex> lock(g_logMutex);
        callback = g_callback;
        context = g_context;
    }
    std::fprintf(stderr, "zeliolib: %s: %s\n", caption ? caption : "", text ? text : "");
    if (callback) callback(caption ? caption : "", text ? text : "", context);
}

void ZelDebugOutput(const char* text) {
    // Read once, at the first call; later changes to the environment have no effect.
    static const bool enabled = std::getenv("ZELIOLIB_DEBUG") != nullptr;
    if (enabled && text) std::fputs(text, stderr);
}

extern "C" ZEL_API void zelsetlogcallback(ZelLogCallback callback, void* context) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_callback = callback;
    g_context = context;
}
