// Load and unload of the library, and the library mutex made at its first use (see
// library_setup.h).
//   ZelLibraryAttach / ZelLibraryDetach   run by the loader
//   ZelRegisterMessage, ZelRequestMessage, ZelLibraryLock, ZelLibraryUnlock, ZelLibraryMutexReady
#include "zeliolib/library_setup.h"

#include "zeliolib/named_objects.h"
#include "zeliolib/zel_log.h"

#include <fcntl.h>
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
std::string g_libraryMutexPath;  // the folder and name it was made or opened at
uint32_t g_requestMessage = 0;

std::string OctalMode(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Why the library mutex, or the folder it lies in (folder true), can't be had: the error
// and what stands at its name.
std::string RefusalReason(int error, const ZEL_OBJECT_OWNER& owner, bool folder) {
    if (error == EPERM && owner.exists && owner.uid != geteuid())
        return ": it is user " + std::to_string(owner.uid) + "'s (mode " + OctalMode(owner.mode) +
               "), not this user's; it is left as it is, its owner or root may remove it";
    if (error == EPERM && owner.exists) {
        const bool right = folder ? owner.directory : owner.regular;
        const std::string what = right ? "open to other users (mode " + OctalMode(owner.mode) + ")"
                                       : folder ? "not a folder" : "not a plain file";
        return ": it is this user's but " + what + ", so another user may " +
               (folder ? "put or change the objects in it" : "hold or change it") +
               "; once it is removed, the next program makes it anew";
    }
    return std::string(" (") + std::strerror(error) + ")";
}

// The library mutex is made or opened when a call first takes it, not at load: a program
// that never reaches a device (one asked for --help) neither touches it nor reports it. It
// lies in the folder of this user's own objects, where no other user can make its name.
void MakeLibraryMutex() {
    const std::string folder = ZelUserObjectFolder();
    const std::string name = ZelLibraryMutexObjectName();
    g_libraryMutexPath = folder + "/" + name;
    ZEL_OBJECT_OWNER owner;
    const int dir = ZelOpenUserObjectFolder(folder, &owner);
    std::string text;
    if (dir >= 0) {
        const bool made = ZelFolderMutexCreate(dir, name, &g_libraryMutex);
        g_libraryMutexError = made ? 0 : errno ? errno : EINVAL;
        if (!made) owner = ZelFolderObjectOwner(dir, name);
        close(dir);
        if (made) return;
        text = "the library mutex " + g_libraryMutexPath + " can't be had" + RefusalReason(g_libraryMutexError, owner, false);
    } else {
        g_libraryMutexError = errno ? errno : EINVAL;
        text = "the folder of the library mutex " + folder + " can't be had" + RefusalReason(g_libraryMutexError, owner, true);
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
    return ZelUserObjectName(kLibraryMutexName).substr(1);
}

int ZelLibraryLock() {
    EnsureLibraryMutex();
    // Not made: said once, when it was tried; every call fails with its reason.
    int error = g_libraryMutex.segment ? ZelNamedMutexLock(&g_libraryMutex, -1) : g_libraryMutexError;
    if (error != 0 && g_libraryMutex.segment) {
        ZelReport("Error", ("the library mutex " + g_libraryMutexPath + " can't be taken (" +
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
