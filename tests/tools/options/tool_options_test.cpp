// The program and every hx-* tool answer alike: --help prints the usage and a line on what it
// does on stdout and exits 0; --version prints the name and the project's version and exits 0;
// a tool run without its arguments prints the usage on stderr and exits 2. Every other program
// of bin/ answers --help with exit 0 too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    for (std::string name; in >> name;) names.push_back(name);
    return names;
}

std::vector<std::string> Tools() { return Words(TOOL_NAMES); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ToolRun {
    int code = -1;
    std::string out, err;
};

ToolRun RunIn(const std::filesystem::path& folder, const std::string& program, const std::string& arguments) {
    ToolRun r;
    const std::filesystem::path errors = folder / "stderr.txt";
    r.out = testsupport::RunCommand("cd '" + folder.string() + "' && '" + kBin + program + "' " + arguments + " </dev/null",
                                    &r.code, errors);
    r.err = testsupport::ReadWholeFile(errors);
    return r;
}

class ToolOptions : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(ToolOptionsList, HoldsEveryToolOfTheBuild) {
    // Each tool folder gives at least one hx-* program; a list that lost them would pass below.
    EXPECT_GE(Tools().size(), 28u);
    for (const std::string& name : Tools()) EXPECT_TRUE(std::filesystem::exists(kBin + name)) << name;
}

TEST_P(ToolOptions, HelpVersionAndUsageError) {
    const std::string name = GetParam();
    testsupport::ScratchDir dir;

    const ToolRun help = RunIn(dir.path(), name, "--help");
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.err, "");
    const std::vector<std::string> lines = Lines(help.out);
    ASSERT_GE(lines.size(), 2u) << help.out;
    EXPECT_EQ(lines.front().rfind("usage: " + name + " ", 0), 0u) << help.out;
    // The last line says what the tool does, as a sentence.
    EXPECT_GT(lines.back().size(), 20u) << help.out;
    EXPECT_EQ(lines.back().back(), '.') << help.out;

    const ToolRun version = RunIn(dir.path(), name, "--version");
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out, name + " " + PROJECT_VERSION_TEXT + "\n");
    EXPECT_EQ(version.err, "");

    // The program itself starts without arguments; every tool needs some.
    if (name != "holdrix") {
        const ToolRun bare = RunIn(dir.path(), name, "");
        EXPECT_EQ(bare.code, 2) << bare.err;
        EXPECT_EQ(bare.out, "");
        // The usage that --help gave, first line and all, is what a usage error prints.
        EXPECT_NE(bare.err.find(lines.front() + "\n"), std::string::npos) << bare.err;
    }
    // The run left nothing behind in its folder but the captured errors.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename() != "stderr.txt") left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

// Every other program the build put into bin/ (the fuzz smoke run and its seed maker, the
// benchmarks of a build with them, the test programs) answers --help with exit 0 as the
// program and the tools do above; the language modules and other shared libraries there are
// no programs. The test programs all answer through GoogleTest's main: this one speaks for them.
TEST(ProgramsOfBin, EachAnswersHelpWithExitZero) {
    testsupport::ScratchDir dir;
    std::vector<std::string> skipped = Words(TEST_PROGRAM_NAMES);
    std::erase(skipped, "tool_options_tests");
    for (const std::string& name : Tools()) skipped.push_back(name);
    skipped.push_back("holdrix");
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kBin)) {
        const std::filesystem::path file = entry.path();
        if (!entry.is_regular_file() || file.extension() == ".so" ||
            (entry.status().permissions() & std::filesystem::perms::owner_exec) == std::filesystem::perms::none)
            continue;
        const std::string name = file.filename().string();
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
        ++programs;
        const ToolRun help = RunIn(dir.path(), file.filename().string(), "--help");
        EXPECT_EQ(help.code, 0) << file.filename() << ": " << help.err;
        EXPECT_NE(help.out, "") << file.filename();
    }
    // At the least the fuzz smoke run, its seed maker and this test program.
    EXPECT_GE(programs, 3);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ToolOptions,
                         ::testing::ValuesIn([] {
                             std::vector<std::string> names = Tools();
                             names.insert(names.begin(), "holdrix");
                             return names;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id = info.param;
                             for (char& c : id)
                                 if (c == '-') c = '_';
                             return id;
                         });
