// The examples of docs/tools.md and docs/development.md (the code spans of each line that
// begins "Example") run as written and in order, as a new user runs them from the top of a
// checkout after scripts/demo: here in a scratch folder that stands for it (the checkout's
// tests/, runtime/ and scripts/, build/release/bin/ as this build's bin/, ../shared/data as
// the shared records, /tmp/ as a folder of its own). Examples that need what this build does
// not have (the database server, the test suite, the demo's run) are skipped with the reason.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = HOLDRIX_SOURCE_DIR;
const fs::path kBin = fs::path(HOLDRIX_BINARY_DIR) / "bin";

struct EXAMPLE {
    std::string where;    // doc:line
    std::string command;  // as written
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The commands of one "Example" line: its code spans that read as a command line.
std::vector<std::string> CommandsOfLine(const std::string& line) {
    std::vector<std::string> commands;
    for (std::size_t open = line.find('`'); open != std::string::npos;) {
        const std::size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string span = line.substr(open + 1, close - open - 1);
        bool command = span.find(' ') != std::string::npos;
        bool known = false;
        for (const char* start : {"hx-", "mkdir ", "cp ", "build/", "scripts/", "ctest ", ". "})
            known = known || StartsWith(span, start);
        if (command && known) commands.push_back(span);
        open = line.find('`', close + 1);
    }
    return commands;
}

std::vector<EXAMPLE> ExamplesOf(const std::string& doc) {
    std::vector<EXAMPLE> examples;
    std::ifstream in(kSource / "docs" / doc);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!StartsWith(line, "Example")) continue;
        for (const std::string& command : CommandsOfLine(line))
            examples.push_back({doc + ":" + std::to_string(number), command});
    }
    return examples;
}

// Why an example can't run against this build, or empty.
std::string SkipReason(const std::string& command) {
    if (command.find("scripts/testdb") != std::string::npos || command.find("/tmp/db") != std::string::npos)
        return "needs the throwaway database server of scripts/testdb";
    if (command.find("ctest ") != std::string::npos) return "runs the test suite";
    if (command.find("build/release/run") != std::string::npos) return "needs the run of scripts/demo";
    // Every program it names must be in this build's bin/ (a benchmark is only in a build with them).
    for (std::size_t at = command.find("hx-"); at != std::string::npos; at = command.find("hx-", at + 3)) {
        if (at > 0 && command[at - 1] != ' ' && command[at - 1] != '/') continue;
        const std::size_t end = command.find_first_of(" '\"", at);
        const std::string program = command.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!fs::exists(kBin / program)) return "needs " + program + ", which this build does not have";
    }
    if (command.find("../shared/data") != std::string::npos &&
        !fs::exists(fs::path(testsupport::SharedDataDir()) / "mitdb" / "100.hea"))
        return "needs the shared records, not at " + testsupport::SharedDataDir();
    return {};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(DocsExamples, RunAsWrittenInOrder) {
    testsupport::ScratchDir dir;
    // The checkout's top as a new user has it, and /tmp of its own.
    const fs::path top = dir.path() / "checkout";
    const fs::path temporary = dir.path() / "tmp";
    fs::create_directories(top / "build" / "release");
    fs::create_directories(temporary);
    fs::create_directories(dir.path() / "shared");
    for (const char* part : {"tests", "runtime", "scripts"}) fs::create_directory_symlink(kSource / part, top / part);
    fs::create_directory_symlink(kBin, top / "build" / "release" / "bin");
    if (fs::exists(testsupport::SharedDataDir()))
        fs::create_directory_symlink(fs::absolute(testsupport::SharedDataDir()), dir.path() / "shared" / "data");

    std::vector<EXAMPLE> examples = ExamplesOf("tools.md");
    for (const EXAMPLE& e : ExamplesOf("development.md")) examples.push_back(e);
    EXPECT_GE(examples.size(), 20u);
    int ran = 0;
    for (const EXAMPLE& e : examples) {
        SCOPED_TRACE(e.where + ": " + e.command);
        if (const std::string why = SkipReason(e.command); !why.empty()) {
            std::cout << "skipped " << e.where << " (" << why << "): " << e.command << "\n";
            continue;
        }
        const std::string command = Replaced(e.command, "/tmp/", temporary.string() + "/");
        const fs::path script = dir.path() / "example.sh";
        std::ofstream(script) << "set -o pipefail\n" << command << "\n";
        const std::string run = "cd '" + top.string() + "' && PATH='" + kBin.string() + "':\"$PATH\" timeout 300 bash '" +
                                script.string() + "' > '" + (dir.path() / "out.txt").string() + "' 2> '" +
                                (dir.path() / "err.txt").string() + "'";
        const int status = std::system(run.c_str());
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(dir.path() / "err.txt");
        ++ran;
    }
    std::cout << ran << " of " << examples.size() << " examples ran\n";
    EXPECT_GE(ran, 15);
}
