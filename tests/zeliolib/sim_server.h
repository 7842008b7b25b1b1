// Test support: runs hx-zelserver for one drive in a scratch folder.
//   SimServer        start (device and view folders, log, extra options), stop, kill,
//                    signals, the command log
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class SimServer {
public:
    // Starts the server for `drive` serving `device`, keeping `view`; waits until it is ready.
    // Returns false (with a reason in `error`) when it can't be started.
    bool Start(char drive, const std::filesystem::path& device, const std::filesystem::path& view,
               const std::filesystem::path& log, const std::vector<std::string>& extra = {});
    void Stop();           // SIGTERM and wait: the server removes its objects
    void KillHard();       // SIGKILL and wait: the objects stay behind
    void Signal(int number);
    std::vector<std::string> LogLines() const;
    // Waits (up to 5 s) until the log has a line equal to `line`.
    bool WaitForLogLine(const std::string& line) const;
    ~SimServer() { Stop(); }

    std::string error;
    // A command that runs the server in its place (setpriv as another user), when not empty.
    std::vector<std::string> runAs;

private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
};
