// Load and unload of the library, and the library mutex made at its first use (see
// library_setup.h).
//   ZelLibraryAttach / ZelLibraryDetach   run by the loader
//   ZelRegisterMessage, ZelRequestMessage, ZelLibraryLock, ZelLibraryUnlock, ZelLibraryMutexReady
#include "zeliolib/library_setup.h"

#include "zeliolib/named_objects.h"
#include "zeliolib/zel_log.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace {

ZEL_NAMED_MUTEX g_libraryMutex;
std::once_flag g_libraryMutexMade;
uint32_t g_requestMessage = 0;

// The library mutex is made or opened when a call first takes it, not at load: a program
// that never reaches a device (one asked for --help) neither touches it nor reports it.
void MakeLibraryMutex() {
    const std::string name = ZelObjectName(kLibraryMutexName);
    if (ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &g_libraryMutex)) return;
    const int error = errno;
    std::string text = "the library mutex STENVIK_INC_ZELIOLIB_Mutex can't be created (/dev/shm" + name + ": " +
                       std::strerror(error) + ")";
    if (error == EACCES) text += ": it is another user's, closed to this one; its owner or root may remove it";
    text += "; the device calls run without it";
    ZelReport("zeliolib", text.c_str());
}

void EnsureLibraryMutex() { std::call_once(g_libraryMutexMade, MakeLibraryMutex); }

__attribute__((constructor)) void ZelLibraryAttach() { g_requestMessage = ZelRegisterMessage(kRequestMessageName); }

__attribute__((destructor)) void ZelLibraryDetach() { ZelNamedMutexClose(&g_libraryMutex); }

}  // namespace

uint32_t ZelRegisterMessage(const char* name) {
    // Message names are compared without regard to case: hash the upper-cased name (FNV-1a)
    // into the range of registered messages.
    uint32_t hash = 2166136261u;
    for (const char* p = name; *p; ++p) {
        hash ^= static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(*p)));
        hash *= 16777619u;
    }
    return 0xC000u + hash % 0x4000u;
}

uint32_t ZelRequestMessage() { return g_requestMessage; }

void ZelLibraryLock() {
    EnsureLibraryMutex();
    if (g_libraryMutex.segment) ZelNamedMutexLock(&g_libraryMutex, -1);
}

void ZelLibraryUnlock() { ZelNamedMutexUnlock(&g_libraryMutex); }

bool ZelLibraryMutexReady() {
    EnsureLibraryMutex();
    return g_libraryMutex.segment != nullptr;
}
