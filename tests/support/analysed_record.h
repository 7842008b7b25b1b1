// Test support: a suite of tests over MIT-BIH record 119, converted and analysed once for the
// whole suite by the build's tools.
//   AnalysedRecordSuite<Suite>   the fixture base: the scratch folder with 119.X00, .Y00, .Q00
//                                and .ref, a skip with the reason when the data or a tool is
//                                missing, and a runner for the tools the tests start
// A suite that wants the recording to begin at a clock time names it in its own
// public `static constexpr const char* kStart` ("HH:MM").
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace testsupport {

template <class Suite>
class AnalysedRecordSuite : public ::testing::Test {
public:
    static constexpr const char* kStart = "";

protected:

    static void SetUpTestSuite() {
        folder_ = new ScratchDir;
        ready_ = AnalyseMitdbRecord("119", folder_->path(), Suite::kStart);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        ready_ = false;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
    }
    // Runs a shell command with its stdout and stderr into files of the folder; gives its exit
    // code (-1 when it did not exit) and what it printed into the strings that are given.
    static int Run(const std::string& command, std::string* out, std::string* errors = nullptr) {
        const std::filesystem::path o = folder_->path() / "out.txt", e = folder_->path() / "err.txt";
        const int status = std::system((command + " >" + o.string() + " 2>" + e.string()).c_str());
        if (out) *out = ReadWholeFile(o);
        if (errors) *errors = ReadWholeFile(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Path(const std::string& name) { return (folder_->path() / name).string(); }
    static std::string Record() { return Path("119.X00"); }

    static inline ScratchDir* folder_ = nullptr;
    static inline bool ready_ = false;
};

}  // namespace testsupport
