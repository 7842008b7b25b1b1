// Folder locks of the runs that write into shared folders (see folder_claim.h).
//   ClaimFolder, ReleaseFolder, FOLDER_CLAIM
#include "holdrix/recordings/folder_claim.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"

namespace {

struct HELD_LOCK {
    plat::KFile* file = nullptr;
    int count = 0;
};

std::mutex g_mutex;
std::map<std::string, HELD_LOCK> g_held;  // by the folder's native path, without a last slash

// Two spellings of one folder ("../data/", an absolute path, a link) are one claim: the
// folder's own lock would refuse a second descriptor of the same process.
std::string FolderKey(const std::string& folder) {
    std::string native = plat::NativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (char* resolved = realpath(native.c_str(), nullptr)) {
        native = resolved;
        std::free(resolved);
    }
    return native;
}

}  // namespace

int ClaimFolder(const std::string& folder, const char* what, std::string* refusal) {
    const std::string key = FolderKey(folder);
    std::lock_guard<std::mutex> hold(g_mutex);
    auto found = g_held.find(key);
    if (found != g_held.end()) {
        ++found->second.count;
        return 1;
    }
    std::string why;
    plat::KFile* file = plat::KFolderTryLock(key, &why);
    if (!file && plat::LastError() != EWOULDBLOCK) {
        if (refusal)
            *refusal = "The folder \"" + folder + "\" cannot be locked (error " + std::to_string(plat::LastError()) +
                       "): " + why + "; nothing was written into it.";
        return 0;
    }
    if (!file) {
        if (refusal)
            *refusal = "Another run (" + std::string(what ? what : "a transfer") + ") is writing into the folder \"" +
                       folder + "\" now; this one was not started and nothing was changed. Try again when it has ended.";
        return 0;
    }
    g_held[key] = {file, 1};
    return 1;
}

void ReleaseFolder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(g_mutex);
    auto found = g_held.find(FolderKey(folder));
    if (found == g_held.end() || --found->second.count > 0) return;
    plat::KFileClose(found->second.file);
    g_held.erase(found);
}

FOLDER_CLAIM::FOLDER_CLAIM(const std::string& folder, const char* what) : folder_(folder) {
    held = ClaimFolder(folder, what, &refusal) == 1;
}

FOLDER_CLAIM::~FOLDER_CLAIM() {
    if (held) ReleaseFolder(folder_);
}
