// Running the simulated driver server from the tests (see sim_server.h).
#include "sim_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

// Runs the server as a child process and lets a test control it. Start forks and execs it, then
// polls for the ready file; the pid it stores is what Stop, KillHard and Signal act on, and -1
// means there is no child. The log readers open the log path given to Start afresh on each call,
// so they also work after the server has ended.
bool SimServer::Start(char drive, const fs::path& device, const fs::path& view, const fs::path& log,
                      const std::vector<std::string>& extra) {
    std::string program = std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-zelserver";
    fs::path ready = log.string() + ".ready";
    // A ready file left by an earlier run would end the wait below before this server is up.
    fs::remove(ready);
    log_ = log;
    std::vector<std::string> args = {program,         "--drive", std::string(1, drive), "--device", device.string(),
                                     "--view",        view.string(), "--log", log.string(), "--ready",
                                     ready.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The wrapper goes in front, so args[0] is then its path; execv does not search PATH, so that
    // must be a full or relative path.
    args.insert(args.begin(), runAs.begin(), runAs.end());
    pid_ = fork();
    if (pid_ < 0) {
        error = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(args[0].c_str(), argv.data());
        _exit(127);
    }
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(ready)) return true;
        int status = 0;
        // The child is reaped here, so pid_ is cleared to keep Stop from signalling a pid that may
        // be reused. A failed exec shows as status 32512 (127 * 256).
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = program + " ended before it was ready (status " + std::to_string(status) + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = program + " was not ready within 5 s";
    KillHard();
    return false;
}

void SimServer::Stop() {
    // kill with pid -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void SimServer::KillHard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void SimServer::Signal(int number) {
    if (pid_ > 0) kill(pid_, number);
}

std::vector<std::string> SimServer::LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool SimServer::WaitForLogLine(const std::string& wanted) const {
    for (int i = 0; i < 500; ++i) {
        for (const std::string& line : LogLines())
            if (line == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
