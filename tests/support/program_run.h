// Runs the built holdrix program in a folder, as scripts/demo runs it; counts the labels of
// the result file it leaves.
//   RunProgram, BeatsLabelled
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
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

// The beats of a result file whose label (its low 7 bits) is `label` (0x20: fusion), by
// hx-ydump; -1 when the file cannot be dumped.
inline int BeatsLabelled(const std::filesystem::path& result, int label) {
    int code = -1;
    std::istringstream in(RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-ydump '" + result.string() + "'", &code));
    if (code != 0) return -1;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string index, position, rr, word;
        f >> index >> position >> rr >> word;
        if (!word.empty() && (std::stoi(word, nullptr, 16) & 0x7F) == label) ++count;
    }
    return count;
}

}  // namespace testsupport
