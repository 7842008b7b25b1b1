// ScratchRuntime
#include "tools/runtime/scratch_runtime.h"

#include <unistd.h>

#include <cstdio>

namespace fs = std::filesystem;

ScratchRuntime::~ScratchRuntime() {
    std::error_code ignored;
    if (!previous_.empty()) fs::current_path(previous_, ignored);
    if (!root_.empty()) fs::remove_all(root_, ignored);
}

bool ScratchRuntime::Fail(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\n", tool_.c_str(), text.c_str());
    return false;
}

bool ScratchRuntime::Make(const std::string& runtimeTree) {
    std::string pattern = (fs::temp_directory_path() / (tool_ + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return Fail("can't make a scratch folder");
    root_ = pattern;
    std::error_code error;
    fs::copy(runtimeTree, root_, fs::copy_options::recursive, error);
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
