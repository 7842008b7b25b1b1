// The holdrix program itself, started in a scratch copy of the runtime tree with an
// automation script, as scripts/demo runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RunProgram;

TEST(HoldrixProgram, ShippedIdleScriptRunsFromStartToStop) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    EXPECT_EQ(RunProgram(release, "--script idle.script"), 0) << testsupport::ReadWholeFile(release / "program.out");
    std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("W8 start (4.57)"), std::string::npos);
    EXPECT_NE(journal.find("--->   -> EXIT\r\n"), std::string::npos);
    std::string stop = "| | | | | | | W8 stop  | | | | | | | |\r\n";
    ASSERT_GE(journal.size(), stop.size());
    EXPECT_EQ(journal.substr(journal.size() - stop.size()), stop);
}

TEST(HoldrixProgram, ScriptThatCannotBeReadStopsBeforeStartUp) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    testsupport::WriteWholeFile(release / "bad.script", "jump 12\n");
    EXPECT_EQ(RunProgram(release, "--script bad.script"), 2);
    EXPECT_EQ(RunProgram(release, "--script missing.script"), 2);
    EXPECT_EQ(RunProgram(release, "--other"), 2);
    EXPECT_FALSE(fs::exists(dir.path() / "params" / "journal.txt"));
}

}  // namespace
