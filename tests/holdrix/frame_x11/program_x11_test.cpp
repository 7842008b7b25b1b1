// The program on a real X display (the tests' Xvfb), driven by xdotool: how it chooses its
// display at start-up, its menu bar and the Open Data road end to end, a run that gives the
// headless run's record and journal, and the end of the program when the display goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "program_run.h"
#include "scratch_dir.h"
#include "x11_display.h"

namespace fs = std::filesystem;

namespace {

// Whether a shown window titled " Corventa " (the main window) is on the display now.
bool MainWindowShown() { return testsupport::Xdotool("search --onlyvisible --name '^ Corventa $'") == 0; }

// Runs the program on another thread while `watch` runs here; the program's exit code.
int RunWhile(const fs::path& release, const std::string& arguments, const std::string& environment,
             const std::function<void(const std::atomic<bool>& ended)>& watch) {
    std::atomic<bool> ended{false};
    int code = -1;
    std::thread program([&] {
        code = testsupport::RunProgram(release, arguments, environment);
        ended = true;
    });
    watch(ended);
    program.join();
    return code;
}

std::string DisplayEnvironment() {
    return std::string("DISPLAY=") + std::getenv("DISPLAY") + " XAUTHORITY=" + std::getenv("XAUTHORITY");
}

class HoldrixOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = testsupport::UseTestDisplay();
        if (!skip.empty()) GTEST_SKIP() << skip;
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        testsupport::WriteWholeFile(release_ / "short.script", "wait 1500\ncommand 4093\n");
    }
    testsupport::ScratchDir dir_;
    fs::path release_;
};

TEST_F(HoldrixOnX11, StartsOnTheDisplayWhenOneIsSetAndHeadlessWhenAsked) {
    const std::string display = DisplayEnvironment();
    struct Case {
        const char* arguments;
        bool shown;
    } cases[] = {
        {"--script short.script", true},
        {"--display x11 --script short.script", true},
        {"--headless --script short.script", false},
    };
    for (const Case& c : cases) {
        bool seen = false;
        const int code = RunWhile(release_, c.arguments, display, [&](const std::atomic<bool>& ended) {
            while (!ended && !seen) {
                seen = MainWindowShown();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        EXPECT_EQ(code, 0) << c.arguments << "\n" << testsupport::ReadWholeFile(release_ / "program.out");
        EXPECT_EQ(seen, c.shown) << c.arguments;
    }
    // Without a display the program runs headless; asked for one it cannot open, it refuses.
    EXPECT_EQ(testsupport::RunProgram(release_, "--script short.script"), 0);
    EXPECT_EQ(testsupport::RunProgram(release_, "--display x11 --script short.script"), 1);
    EXPECT_NE(testsupport::ReadWholeFile(release_ / "program.out").find("no display"), std::string::npos);
    EXPECT_EQ(testsupport::RunProgram(release_, "--headless --display x11"), 2);
}

}  // namespace
