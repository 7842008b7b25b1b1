// Load and unload of the library, and the library mutex made at its first use (see
// library_setup.h).
//   ZelLibraryAttach / ZelLibraryDetach   run by the loader
//   ZelRegisterMessage, ZelRequestMessage, ZelLibraryLock, ZelLibraryUnlock, ZelLibraryMutexReady
#include "zeliolib/library_setup.h"

#include "zeliolib/named_objects.h"
#include "zeliolib/zel_log.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

ZEL_NAMED_MUTEX g_libraryMutex;
std::once_flag g_libraryMutexMade;
int g_libraryMutexError = 0;
uint32_t g_requestMessage = 0;

std::string OctalMode(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// The library mutex is made or opened when a call first takes it, not at load: a program
// that never reaches a device (one asked for --help) neither touches it nor reports it.
void MakeLibraryMutex() {
    const std::string name = ZelLibraryMutexObjectName();
    if (ZelNamedMutexCreate(name, ZelMutexKind::kLibrary, &g_libraryMutex)) return;
    g_libraryMutexError = errno ? errno : EINVAL;
    std::string text = "the library mutex /dev/shm" + name + " can't be had";
    const ZEL_OBJECT_OWNER owner = ZelSharedObjectOwner(name);
    if (g_libraryMutexError == EPERM && owner.exists && owner.uid != geteuid()) {
        text += ": it is user " + std::to_string(owner.uid) + "'s (mode " + OctalMode(owner.mode) +
                "), not this user's; it is left as it is, its owner or root may remove it";
    } else if (g_libraryMutexError == EPERM && owner.exists) {
        const std::string what =
            owner.regular ? "open to other users (mode " + OctalMode(owner.mode) + ")" : "not a shared-memory object";
        text += ": it is this user's but " + what +
                ", so another user may hold or change it; once it is removed, the next program makes it anew";
    } else {
        text += std::string(" (") + std::strerror(g_libraryMutexError) + ")";
    }
    text += "; every device-control call of this program fails";
    ZelReport("Error", text.c_str());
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

std::string ZelLibraryMutexObjectName() {
    return ZelObjectName(std::string(kLibraryMutexName) + "." + std::to_string(geteuid()));
}

int ZelLibraryLock() {
    EnsureLibraryMutex();
    // Not made: said once, when it was tried; every call fails with its reason.
    int error = g_libraryMutex.segment ? ZelNamedMutexLock(&g_libraryMutex, -1) : g_libraryMutexError;
    if (error != 0 && g_libraryMutex.segment) {
        ZelReport("Error", ("the library mutex /dev/shm" + ZelLibraryMutexObjectName() + " can't be taken (" +
                            std::strerror(error) + "); the device-control call is not done")
                               .c_str());
    }
    if (error != 0) errno = error;
    return error;
}

void ZelLibraryUnlock() { ZelNamedMutexUnlock(&g_libraryMutex); }

bool ZelLibraryMutexReady() {
    EnsureLibraryMutex();
    return g_libraryMutex.segment != nullptr;
}
