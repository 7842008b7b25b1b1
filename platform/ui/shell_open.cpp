// ShellOpen, SetShellViewer, ShellViewerPresent.
#include "platform/ui/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

// Starts a configurable viewer program on a file as a separate process, after checking that the
// program can be found, and leaves a detached thread to wait for its end.
extern char** environ;

namespace plat {

namespace {
std::mutex g_mutex;
std::string g_viewer = "xdg-open";

std::string Viewer() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_viewer;
}

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }
}  // namespace

void SetShellViewer(const std::string& program) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_viewer = program.empty() ? "xdg-open" : program;
}

bool ShellViewerPresent() {
    std::string viewer = Viewer();
    if (viewer.find('/') != std::string::npos) return Executable(viewer);
    // With PATH "/usr/local/bin:/usr/bin" the candidates are "/usr/local/bin/xdg-open" and then
    // "/usr/bin/xdg-open"; an unset PATH finds nothing.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && Executable(folder + "/" + viewer)) return true;
    return false;
}

bool ShellOpen(const std::string& file) {
    if (!ShellViewerPresent()) return false;
    // A local copy, so argv[0] stays valid if SetShellViewer runs meanwhile.
    std::string viewer = Viewer();
    char* argv[] = {viewer.data(), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, viewer.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The viewer runs on its own; its end is collected so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace plat
