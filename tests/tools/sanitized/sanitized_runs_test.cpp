// The program and the tools that the tests start run under the leak check of scripts/test
// with the suppression file it gives them (scripts/lsan.supp: fontconfig keeps its font
// cache for the life of a process, as the test programs do): every one ends clean, with no
// leak and no undefined behaviour reported, those that draw text included. In the sanitized
// build the same runs without the suppression show that the check is really on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs `command` in `folder` with the sanitizer settings scripts/test exports (the leak
// suppression only when `suppressed`); the exit code, stderr in *errors.
int RunChecked(const fs::path& folder, const std::string& command, bool suppressed, std::string* errors) {
    const std::string lsan = suppressed ? "suppressions=" + std::string(HOLDRIX_SOURCE_DIR) + "/scripts/lsan.supp" : "";
    const fs::path err = folder / "run.err";
    const std::string line = "cd '" + folder.string() + "' && env -u DISPLAY ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 "
                             "LSAN_OPTIONS='" + lsan + "' UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 " + command +
                             " > run.out";
    int code = -1;
    testsupport::RunCommand(line, &code, err);
    *errors = testsupport::ReadWholeFile(err);
    return code;
}

bool Reported(const std::string& errors) {
    for (const char* mark : {"ERROR: LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:"})
        if (errors.find(mark) != std::string::npos) return true;
    return false;
}

TEST(SanitizedRuns, TheProgramAndTheToolsEndCleanUnderTheLeakCheckOfScriptsTest) {
    testsupport::ScratchDir dir;
    const fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const fs::path data = dir.path() / "data";
    testsupport::WriteWholeFile(release / "open.script",
                                "timeout 60000\ncommand 4091\ndialog 744\nclick 1\nwait 500\ncommand 4093\n");
    const std::string recording = (data / "12011230.X00").string();
    const struct {
        const char* name;
        fs::path folder;
        std::string command;
        bool drawsText;
    } runs[] = {
        {"hx-synthrec", data, kBin + "hx-synthrec --minutes 2 --v-every 7 . 12011230", false},
        {"hx-analyse", data, kBin + "hx-analyse 12011230.X00", false},
        {"hx-ydump", data, kBin + "hx-ydump --events 12011230.Y00", false},
        {"hx-recdump", data, kBin + "hx-recdump 12011230.X00", false},
        {"hx-screen", data, kBin + "hx-screen " + recording + " 6 " + (data / "screen.png").string(), true},
        {"hx-report", data, kBin + "hx-report 12011230.X00 report.pdf", true},
        // The record browser lists a recording that names its patient.
        {"hx-records", data, kBin + "hx-records tag 12011230.X00 'Sanitized Run' 12011230", false},
        {"holdrix", release, kBin + "holdrix --headless --script open.script", true},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        std::string errors;
        EXPECT_EQ(RunChecked(r.folder, r.command, true, &errors), 0) << errors;
        EXPECT_FALSE(Reported(errors)) << errors;
    }
    EXPECT_TRUE(fs::exists(data / "screen.png"));
    EXPECT_TRUE(fs::exists(data / "report.pdf"));
    if (!kSanitized) return;
    // Without the suppression a run that draws text reports fontconfig's cache as a leak:
    // the check the runs above pass is a real one.
    std::string errors;
    EXPECT_NE(RunChecked(data, kBin + "hx-screen " + recording + " 6 " + (data / "again.png").string(), false, &errors), 0);
    EXPECT_NE(errors.find("ERROR: LeakSanitizer"), std::string::npos) << errors;
    EXPECT_NE(errors.find("libfontconfig"), std::string::npos) << errors;
}

}  // namespace
