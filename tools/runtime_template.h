// The runtime tree a tool copies or reads its settings from: the folder HOLDRIX_RUNTIME
// names, else the template of the tool's own install, share/holdrix/runtime beside the
// folder of the running program (<prefix>/bin -> <prefix>/share/holdrix/runtime, as the
// language libraries are found beside the program). A build folder holds the same path, a
// link to the source tree's runtime/, so a tool of the build takes the source tree's.
//   RuntimeTemplateBesideProgram   where the install's template lies for the running program
//   FindRuntimeTemplate            the tree to use, or a message naming the places looked at
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// <folder of the running program>/../share/holdrix/runtime, or empty when the program's own
// file can't be read.
inline std::filesystem::path RuntimeTemplateBesideProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path().parent_path() / "share" / "holdrix" / "runtime").lexically_normal();
}

// True with *tree the runtime tree to use: HOLDRIX_RUNTIME when set, else the install's
// template. A tree counts when it holds params/Corventa.ini. Otherwise false after a message
// on stderr, prefixed by `tool`, that names the variable and the folder looked at.
inline bool FindRuntimeTemplate(const char* tool, std::string* tree) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (const char* named = std::getenv("HOLDRIX_RUNTIME"); named && *named) {
        if (fs::is_regular_file(fs::path(named) / "params" / "Corventa.ini", error)) {
            *tree = named;
            return true;
        }
        std::fprintf(stderr, "%s: HOLDRIX_RUNTIME=%s is not a runtime tree (it holds no params/Corventa.ini)\n", tool,
                     named);
        return false;
    }
    const fs::path beside = RuntimeTemplateBesideProgram();
    if (!beside.empty() && fs::is_regular_file(beside / "params" / "Corventa.ini", error)) {
        *tree = beside.string();
        return true;
    }
    std::fprintf(stderr,
                 "%s: no runtime tree: HOLDRIX_RUNTIME is not set and %s holds no params/Corventa.ini; set "
                 "HOLDRIX_RUNTIME to a runtime tree (an install's template is <prefix>/share/holdrix/runtime)\n",
                 tool, beside.empty() ? "the install's share/holdrix/runtime" : beside.c_str());
    return false;
}
