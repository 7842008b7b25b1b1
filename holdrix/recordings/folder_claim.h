// The lock of a folder that runs write into: one download or import at a time in a data
// folder, which the program holds for its whole run (its own downloads and imports claim it
// again within the process), one archive transfer at a time in a runtime tree. The lock is a
// lock file of this user's own that stands for the folder (no other account can open it, so
// none can stall this user's runs), which the system drops when the holding process ends however it ends, so
// a killed run never blocks the next one; what a killed run left behind is the next
// holder's to recover or remove.
//   ClaimFolder / ReleaseFolder   take (counted within the process) and give back a lock
//   FOLDER_CLAIM                  the lock for a scope, with the refusal when not taken
#pragma once

#include <string>

// 1 when this process holds the lock of `folder` now (a second claim of the same folder in
// the process is counted), 0 when another run of this user's holds it or the folder cannot be
// opened or locked; `refusal` then says so, naming `what` ("a download or an import", ...), or
// the account whose lock file or folder is in the way.
int ClaimFolder(const std::string& folder, const char* what, std::string* refusal);
// Gives back one claim of `folder`; the lock goes with the last one.
void ReleaseFolder(const std::string& folder);

struct FOLDER_CLAIM {
    FOLDER_CLAIM(const std::string& folder, const char* what);
    ~FOLDER_CLAIM();
    FOLDER_CLAIM(const FOLDER_CLAIM&) = delete;
    FOLDER_CLAIM& operator=(const FOLDER_CLAIM&) = delete;
    bool held = false;
    std::string refusal;

private:
    std::string folder_;
};
