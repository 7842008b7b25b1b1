// Load and unload of the library (see library_setup.h).
//   ZelLibraryAttach / ZelLibraryDetach   run by the loader
//   ZelRegisterMessage, ZelRequestMessage, ZelLibraryLock, ZelLibraryUnlock, ZelLibraryMutexReady
#include "zeliolib/library_setup.h"

#include "zeliolib/named_objects.h"
#include "zeliolib/zel_log.h"

#include <cctype>

namespace {

ZEL_NAMED_MUTEX g_libraryMutex;
uint32_t g_requestMessage = 0;

__attribute__((constructor)) void ZelLibraryAttach() {
    if (!ZelNamedMutexCreate(ZelObjectName(kLibraryMutexName), ZelMutexKind::kLibrary, &g_libraryMutex))
        ZelReport("zeliolib", "the library mutex STENVIK_INC_ZELIOLIB_Mutex can't be created");
    g_requestMessage = ZelRegisterMessage(kRequestMessageName);
}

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
    if (g_libraryMutex.segment) ZelNamedMutexLock(&g_libraryMutex, -1);
}

void ZelLibraryUnlock() { ZelNamedMutexUnlock(&g_libraryMutex); }

bool ZelLibraryMutexReady() { return g_libraryMutex.segment != nullptr; }
