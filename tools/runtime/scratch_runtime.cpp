// ScratchRuntime, RemoveDeadScratchTrees
//   (inside: HoldOwnerLock, ScratchTreeName, RemoveInside, RemoveTreeOwnerLast)
#include "tools/runtime/scratch_runtime.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

// Creates the owner file of `root` locked: made under a passing name, locked, then renamed
// to its own name, so that no sweeper ever finds it unlocked while its run lives. The open
// descriptor, or -1.
int HoldOwnerLock(const fs::path& root) {
    const fs::path passing = root / (std::string(kScratchOwnerFile) + ".new");
    const int fd = open(passing.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(passing.c_str(), (root / kScratchOwnerFile).c_str()) != 0) {
        close(fd);
        return -1;
    }
    char pid[32];
    const int length = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(getpid()));
    if (write(fd, pid, static_cast<std::size_t>(length)) != length) {
        // The pid is only for whoever looks into the folder; the lock is what counts.
    }
    return fd;
}

// Whether `name` is a scratch tree's: "hx-TOOL-" and the six characters mkdtemp gives.
bool ScratchTreeName(const std::string& name) {
    if (name.rfind("hx-", 0) != 0) return false;
    const std::size_t dash = name.rfind('-');
    if (dash <= 3 || name.size() - dash - 1 != 6) return false;
    for (std::size_t i = 3; i < dash; ++i)
        if (!std::islower(static_cast<unsigned char>(name[i])) && name[i] != '-') return false;
    for (std::size_t i = dash + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes everything inside the open folder `folder` (a descriptor; closed here), relative to
// it and never through a link: a folder swapped for a link meanwhile is not entered, and a
// link inside is removed as itself. `keep` (a name) stays. False when something stayed.
bool RemoveInside(int folder, const char* keep) {
    DIR* listing = fdopendir(folder);
    if (!listing) {
        close(folder);
        return false;
    }
    bool whole = true;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || (keep && std::strcmp(name, keep) == 0))
            continue;
        if (unlinkat(folder, name, 0) == 0) continue;
        if (errno != EISDIR && errno != EPERM) {
            whole = false;
            continue;
        }
        const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0 || !RemoveInside(inner, nullptr) || unlinkat(folder, name, AT_REMOVEDIR) != 0) whole = false;
    }
    closedir(listing);
    return whole;
}

// Removes a scratch tree with its owner file last, so that a run killed half-way through
// leaves a tree that the next sweep still finds. `tree` is the open tree (closed here), `name`
// its name in the open folder `parent`.
bool RemoveTreeOwnerLast(int parent, const std::string& name, int tree) {
    const int again = dup(tree);
    if (!RemoveInside(tree, kScratchOwnerFile)) {
        if (again >= 0) close(again);
        return false;
    }
    const bool owner = again >= 0 && (unlinkat(again, kScratchOwnerFile, 0) == 0 || errno == ENOENT);
    if (again >= 0) close(again);
    return owner && unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

int RemoveDeadScratchTrees(const fs::path& folder, const std::string& tool) {
    int removed = 0;
    const int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only trees of this system's names, and only this user's: a folder of another
        // account's (or a link standing there) is not taken, whatever it holds.
        if (!ScratchTreeName(name)) continue;
        const int tree = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (tree < 0) continue;
        struct stat st;
        if (fstat(tree, &st) != 0 || st.st_uid != geteuid()) {
            close(tree);
            continue;
        }
        // A tree without its owner file is not ours, or is being made this moment.
        const int fd = openat(tree, kScratchOwnerFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0) close(fd);
            close(tree);
            continue;
        }
        // Its run is dead; the lock stays held while the tree goes, removed through the open
        // tree alone.
        const fs::path path = folder / name;
        if (!RemoveTreeOwnerLast(parent, name, tree))
            std::fprintf(stderr, "%s: the scratch tree %s of a run that ended without removing it could not be "
                                 "removed whole: %s\n",
                         tool.c_str(), path.c_str(), std::strerror(errno));
        else {
            std::fprintf(stderr, "%s: removed the scratch tree %s of a run that ended without removing it\n",
                         tool.c_str(), path.c_str());
            ++removed;
        }
        close(fd);
    }
    close(parent);
    return removed;
}

ScratchRuntime::~ScratchRuntime() {
    std::error_code ignored;
    if (!previous_.empty()) fs::current_path(previous_, ignored);
    if (!root_.empty()) {
        const int parent = open(root_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string name = root_.filename().string();
        const int tree = parent < 0 ? -1 : openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (tree >= 0) {
            if (ownerLock_ >= 0)
                RemoveTreeOwnerLast(parent, name, tree);
            else if (RemoveInside(tree, nullptr))
                unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        }
        if (parent >= 0) close(parent);
    }
    if (ownerLock_ >= 0) close(ownerLock_);
}

bool ScratchRuntime::Fail(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\n", tool_.c_str(), text.c_str());
    return false;
}

bool ScratchRuntime::Make(const std::string& runtimeTree) {
    fs::path temporary;
    if (!TemporaryFolder(tool_.c_str(), &temporary)) return false;
    RemoveDeadScratchTrees(temporary, tool_);
    std::string pattern = (temporary / (tool_ + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return Fail("can't make a scratch folder in the temporary folder " + temporary.string() + " (TMPDIR): " +
                    std::strerror(errno));
    root_ = pattern;
    ownerLock_ = HoldOwnerLock(root_);
    if (ownerLock_ < 0) return Fail("can't lock the scratch folder " + root_.string());
    std::error_code error;
    // Everything but the data folder (found by its name in any case, as the program finds it).
    for (fs::directory_iterator part(runtimeTree, error), none; !error && part != none; part.increment(error)) {
        std::string name = part->path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "data") continue;
        fs::copy(part->path(), root_ / part->path().filename(), fs::copy_options::recursive, error);
    }
    if (error) return Fail("can't copy the runtime tree " + runtimeTree + ": " + error.message());
    fs::create_directories(root_ / "RELEASE", error);
    fs::create_directories(root_ / "cs", error);
    fs::create_directories(root_ / "data", error);
    return !error || Fail("can't make the scratch tree's folders: " + error.message());
}

bool ScratchRuntime::Enter() {
    std::error_code error;
    previous_ = fs::current_path(error);
    fs::current_path(root_ / "RELEASE", error);
    return !error || Fail("can't enter the scratch tree: " + error.message());
}
