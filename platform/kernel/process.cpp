// RunProcessAndWait over posix_spawn and waitpid.
#include "platform/kernel/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/kernel/paths.h"

extern char** environ;

namespace plat {

// Splits at white space alone, so quotes do not hold an argument together. -1 with *error 0 means
// the child started but was ended by a signal.
int RunProcessAndWait(const std::string& commandLine, int* error) {
    std::istringstream words(commandLine);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (error) *error = 0;
    if (args.empty()) {
        if (error) *error = ENOENT;
        return -1;
    }
    args[0] = NativePath(args[0]);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, and does not search PATH.
    const int started = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (started != 0) {
        if (error) *error = started;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            if (error) *error = errno;
            return -1;
        }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat
