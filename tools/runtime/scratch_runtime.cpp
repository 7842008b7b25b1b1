// ScratchRuntime, RemoveDeadScratchTrees
//   (inside: HoldOwnerLock, RemoveTreeOwnerLast)
#include "tools/runtime/scratch_runtime.h"

#include <fcntl.h>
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

// Removes a scratch tree with its owner file last, so that a run killed half-way through
// leaves a tree that the next sweep still finds.
void RemoveTreeOwnerLast(const fs::path& tree, std::error_code& error) {
    error.clear();
    for (fs::directory_iterator part(tree, error), none; !error && part != none; part.increment(error))
        if (part->path().filename() != kScratchOwnerFile) fs::remove_all(part->path(), error);
    if (!error) fs::remove_all(tree, error);
}

}  // namespace

int RemoveDeadScratchTrees(const fs::path& folder, const std::string& tool) {
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path tree = it->path();
        std::error_code ignored;
        if (!it->is_directory(ignored) || it->is_symlink(ignored)) continue;
        // A tree without its owner file is not ours, or is being made this moment.
        const int fd = open((tree / kScratchOwnerFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Its run is dead; the lock stays held while the tree goes.
            RemoveTreeOwnerLast(tree, ignored);
            if (ignored)
                std::fprintf(stderr, "%s: the scratch tree %s of a run that ended without removing it could not be "
                                     "removed whole: %s\n",
                             tool.c_str(), tree.c_str(), ignored.message().c_str());
            else {
                std::fprintf(stderr, "%s: removed the scratch tree %s of a run that ended without removing it\n",
                             tool.c_str(), tree.c_str());
                ++removed;
            }
        }
        close(fd);
    }
    return removed;
}

ScratchRuntime::~ScratchRuntime() {
    std::error_code ignored;
    if (!previous_.empty()) fs::current_path(previous_, ignored);
    if (!root_.empty()) {
        if (ownerLock_ >= 0)
            RemoveTreeOwnerLast(root_, ignored);
        else
            fs::remove_all(root_, ignored);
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
