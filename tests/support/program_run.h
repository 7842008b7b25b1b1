// Runs the built holdrix program in a folder, as scripts/demo runs it.
//   RunProgram
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace testsupport {

// Runs bin/holdrix with `arguments` in `folder`, its output in program.out there; the exit
// code, -1000 when it did not exit. The run is headless whatever display the tests were
// started on (the display tests give theirs through `environment`, e.g. "DISPLAY=:5"). In the sanitized build the program's leak check must
// pass over fontconfig's font cache, which it keeps for the life of the process (as the
// test programs do).
inline int RunProgram(const std::filesystem::path& folder, const std::string& arguments,
                      const std::string& environment = "") {
    WriteWholeFile(folder / "lsan.supp", "leak:libfontconfig.so\n");
    std::string command = "cd '" + folder.string() + "' && env -u DISPLAY " + environment +
                          " LSAN_OPTIONS=suppressions=lsan.supp '" +
                          std::string(HOLDRIX_BINARY_DIR) + "/bin/holdrix' " + arguments + " > program.out 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

}  // namespace testsupport
