/*
 * Runs the analysis as the main window starts it, with a scripted operator at the progress dialog,
 * and checks what the window is told, how the dialog ends and which files remain. A request string
 * goes to RunAnalysisThread, which returns once the dialog has ended and the worker is gone, so
 * the tests can check at once without waiting. RecordingProc stands in for the main window and
 * gathers its messages in g_received, while the automation record holds the dialogs. AnalysisRun
 * and g_received are global, so each test starts by resetting what it depends on.
 */
#include "holdrix/analysis/run/analysis_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "tests/holdrix/analysis/mixer/mixer_fixture.h"
#include "tests/holdrix/analysis/mixer/record_params_fixture.h"
#include "tools/synthrec/synthetic_recording.h"

namespace fs = std::filesystem;

namespace {

// What the main window received from the run control.
std::vector<std::pair<plat::UINT, long>> g_received;
// Set: the first progress report makes the main window press Esc in the progress dialog, as
// an operator does while the run is under way.
bool g_escOnProgress = false;

plat::LRESULT RecordingProc(plat::HWND w, plat::UINT m, plat::WPARAM wp, plat::LPARAM lp) {
    // Waits for a report that arrives while the dialog exists, then clears the flag before posting
    // so that a single Esc is sent. The key is posted, not sent, so the dialog handles it from its
    // own message queue.
    if (m == kMsgAnalysisProgress && g_escOnProgress && AnalysisRun.dialog.load()) {
        g_escOnProgress = false;
        plat::PostMessage(AnalysisRun.dialog.load(), plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
    }
    // Stage and detail are packed into one number: stage 3 at minute 4 is stored as 300004. This
    // stays unambiguous as long as the detail is below 100000.
    if (m == kMsgAnalysisProgress) g_received.emplace_back(m, static_cast<long>(plat::LOWORD(wp)) * 100000 + lp);
    if (m == kMsgAnalysisAbort || m == kMsgAnalysisDone) g_received.emplace_back(m, 0);
    return plat::DefWindowProc(w, m, wp, lp);
}

class RunControlTest : public AnalysisRuntimeTest {
protected:
    void SetUp() override {
        AnalysisRuntimeTest::SetUp();
        plat::WNDCLASS cls;
        cls.lpfnWndProc = RecordingProc;
        cls.lpszClassName = "RunControlMain";
        plat::RegisterClass(cls);
        MainWindow = plat::CreateWindow("RunControlMain", "main", plat::WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                        nullptr, nullptr);
        plat::SetAutomationMainWindow(MainWindow);
        g_received.clear();
        // These values outlive a run. A last percentage of -1 matches no real one, so the first
        // report at 0 percent still counts as a change.
        AnalysisRun.totalMinutes = 0;
        AnalysisRun.lastPercent = -1;
    }
    void TearDown() override {
        // The global handle is cleared first, so the base class tears down without a main window
        // set.
        MainWindow = nullptr;
        AnalysisRuntimeTest::TearDown();
    }
    // Writes a three-minute synthetic recording with its parameter block into the scratch folder
    // and returns the path to put into a request.
    std::string Recording(std::uint32_t validity = 1) {
        SYNTHETIC_OPTIONS o;
        o.minutes = 3;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        EXPECT_TRUE(WriteSyntheticRecording(o, dir_.path().string(), "rc", &beats, &error)) << error;
        const std::string path = (dir_.path() / "rc.X00").string();
        WriteRecordParams(path, DefaultParamsBlock(validity));
        return path;
    }
    // Keeps only the opening and ending of dialogs, so scripted clicks do not show up in the
    // expected lists. Tests also call it without using the result, to discard the entries of a
    // preparatory run.
    std::vector<std::string> Record() {
        std::vector<std::string> out;
        for (const auto& e : plat::TakeAutomationRecord())
            if (e.kind == "dialog" || e.kind == "end") out.push_back(plat::FormatAutomationEntry(e));
        return out;
    }
    bool Received(plat::UINT m) const {
        for (const auto& r : g_received)
            if (r.first == m) return true;
        return false;
    }
};

TEST_F(RunControlTest, AModeOutsideOneToFourStartsNothing) {
    // A request is program path, mode and recording, separated by #. The modes 0 and 5 lie just
    // outside the range, x is not a number, and the last request has no separators at all.
    for (const char* request : {"C:\\prog#0#a.X00", "C:\\prog#5#a.X00", "C:\\prog#x#a.X00", "no fields"}) {
        EXPECT_EQ(RunAnalysisThread(request), 0) << request;
        EXPECT_EQ(AnalysisRun.worker.load(), nullptr);
    }
    EXPECT_TRUE(Record().empty()) << "no dialog was shown";
    EXPECT_TRUE(g_received.empty());
}

TEST_F(RunControlTest, AFinishedRunClosesTheDialogWithOkThenSendsTheEndAndDone) {
    const std::string rec = Recording();
    std::string error;
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\n", &error)) << error;
    const std::string request = "C:\\prog#1#" + rec;
    // The value 1 says that the run was started, not that it succeeded: runs that are broken off
    // or fail return it too.
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 101", "end 101 1"}));
    EXPECT_EQ(AnalysisRun.worker.load(), nullptr);
    EXPECT_EQ(AnalysisRun.recordName, rec);
    EXPECT_EQ(AnalysisRun.mode, 1);
    EXPECT_EQ(MemFiles.analysisState, 5);
    // An ASSERT, because the checks below index from the end and would reach before the start of a
    // shorter list.
    ASSERT_GE(g_received.size(), 3u);
    // Stage 0 came first; the end is 2424 with stage 10, then 2379; no abort.
    EXPECT_EQ(g_received.front(), std::make_pair(kMsgAnalysisProgress, 0L));
    // Stage 10 is reported before the done message, so the window sees the last progress report
    // while the run still counts as under way.
    EXPECT_EQ(g_received[g_received.size() - 2], std::make_pair(kMsgAnalysisProgress, 10L * 100000));
    EXPECT_EQ(g_received.back().first, kMsgAnalysisDone);
    EXPECT_FALSE(Received(kMsgAnalysisAbort));
    EXPECT_TRUE(fs::exists(MakeResultFileName(rec, 'Y')));
}

TEST_F(RunControlTest, ABreakEndsTheRunWithCancelAndTheAbortMessageAndKeepsThePreviousResult) {
    const std::string rec = Recording();
    std::string error;
    const std::string request = "C:\\prog#1#" + rec;
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\n", &error)) << error;
    // This first run is left to finish, so that there is a result for the broken run to leave
    // alone.
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    Record();
    const std::string before = testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y'));
    g_received.clear();

    // The script presses the break button as soon as the dialog is up. The dialog then ends with
    // 0, where a finished run ends with 1.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\nclick 1232\n", &error)) << error;
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 101", "end 101 0"}));
    EXPECT_TRUE(Received(kMsgAnalysisAbort));
    EXPECT_FALSE(Received(kMsgAnalysisDone));
    EXPECT_EQ(testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y')), before);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
}

// Closing the dialog (its close box) breaks the run as the break button does: the worker
// ends it with Cancel, the run is reported as aborted and the previous result stays.
TEST_F(RunControlTest, ClosingTheDialogBreaksTheRunAsTheBreakButtonDoes) {
    const std::string rec = Recording();
    std::string error;
    const std::string request = "C:\\prog#1#" + rec;
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\n", &error)) << error;
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    Record();
    const std::string before = testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y'));
    g_received.clear();

    // The script uses close instead of a button click, and the expected outcome is the same as for
    // the break button.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\nclose\n", &error)) << error;
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 101", "end 101 0"}));
    EXPECT_TRUE(Received(kMsgAnalysisAbort));
    EXPECT_FALSE(Received(kMsgAnalysisDone));
    EXPECT_EQ(testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y')), before);
}

// Esc and the dialog's Cancel button stop the run as the break button does: the run does not
// go on unseen behind a closed dialog to open its result later; the worker ends the dialog,
// the run is reported as aborted and the previous result stays.
TEST_F(RunControlTest, EscAndCancelStopTheRunAsTheBreakButtonDoes) {
    const std::string rec = Recording();
    const std::string request = "C:\\prog#1#" + rec;
    std::string error;
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\n", &error)) << error;
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    Record();
    const std::string before = testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y'));
    struct CASE {
        const char* name;
        const char* script;
        bool esc;
    };
    // Button 2 is the standard Cancel identifier and can be clicked by the script. Esc has no
    // script line here; RecordingProc posts it at the first progress report it can use.
    for (const CASE& c : {CASE{"Cancel button", "dialog 101\nclick 2\n", false},
                          CASE{"Esc during the run", "dialog 101\n", true}}) {
        g_received.clear();
        g_escOnProgress = c.esc;
        ASSERT_TRUE(plat::SetAutomationScript(c.script, &error)) << error;
        ASSERT_EQ(RunAnalysisThread(request.c_str()), 1) << c.name;
        // Cleared in case no report used it up, so that it cannot break off a later run.
        g_escOnProgress = false;
        EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 101", "end 101 0"})) << c.name;
        // The dialog's result alone would not show whether the worker had stopped. The break flag
        // set and the end flag still zero prove that the run did not go on behind the closed
        // dialog.
        EXPECT_EQ(AnalysisRun.breakFlag.load(), 1) << c.name;
        EXPECT_EQ(AnalysisRun.endFlag.load(), 0) << c.name << ": the run went on to its end";
        EXPECT_TRUE(Received(kMsgAnalysisAbort)) << c.name;
        EXPECT_FALSE(Received(kMsgAnalysisDone)) << c.name;
        EXPECT_EQ(AnalysisRun.worker.load(), nullptr) << c.name;
        EXPECT_EQ(testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y')), before) << c.name;
    }
}

// A failed run says why and closes the dialog itself, as a break does (it used to leave the
// dialog up with nothing to end it but the operator).
TEST_F(RunControlTest, ARunThatFailsSaysWhyClosesTheDialogAndEndsAsAborted) {
    std::string error;
    // The second dialog is the message box, which the script answers with OK; without that click
    // nobody would dismiss it and the run could not end.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 101\ndialog 277\nclick 1\n", &error)) << error;
    const std::string missing = (dir_.path() / "none.X00").string();
    const std::string request = "C:\\prog#1#" + missing;
    // The mode is valid, so the run starts and returns 1 although the recording does not exist;
    // the failure shows up only inside the run.
    ASSERT_EQ(RunAnalysisThread(request.c_str()), 1);
    // The failure's message box (its text is checked where the driver fails), then the end.
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 101", "dialog 277", "end 277 1", "end 101 0"}));
    EXPECT_TRUE(Received(kMsgAnalysisAbort));
    EXPECT_FALSE(Received(kMsgAnalysisDone));
    EXPECT_EQ(AnalysisRun.worker.load(), nullptr);
}

TEST_F(RunControlTest, StageThreeReachesTheMainWindowOncePerPercentStep) {
    // Calls the reporting function directly, without a worker. The flag must be clear because the
    // return value tells the caller whether to carry on.
    AnalysisRun.breakFlag = 0;
    EXPECT_EQ(ReportAnalysisStage(2, 0), 1);
    // Minutes 0, 1 and 2 count as three different percentages, which together with the stage 2
    // report makes four messages.
    for (long m : {0L, 1L, 2L}) ReportAnalysisStage(3, m);  // total 0: the percentage is the minute
    EXPECT_EQ(g_received.size(), 4u);
    g_received.clear();
    AnalysisRun.lastPercent = -1;
    // Stage 2 carries the total length. With 200 minutes a percent lasts two minutes, so only
    // minutes 0, 2 and 4 are passed on.
    ReportAnalysisStage(2, 200);
    for (long m = 0; m < 6; ++m) ReportAnalysisStage(3, m);  // 0, 0, 1, 1, 2, 2 percent
    ASSERT_EQ(g_received.size(), 4u);
    EXPECT_EQ(g_received[1].second, 3L * 100000 + 0);
    EXPECT_EQ(g_received[2].second, 3L * 100000 + 2) << "the minute goes with the report, not the percentage";
    EXPECT_EQ(g_received[3].second, 3L * 100000 + 4);
    // The report still reaches the window, and only the return value of 0 tells the caller to
    // stop.
    AnalysisRun.breakFlag = 1;
    EXPECT_EQ(ReportAnalysisStage(5, 0), 0) << "a break is answered after the display";
    EXPECT_EQ(g_received.back().second, 5L * 100000);
    // The flag is global, so it is put back for whatever runs next.
    AnalysisRun.breakFlag = 0;
}

TEST_F(RunControlTest, TheKeepFolderGetsACopyOnceAndKeepsAnExistingOne) {
    const std::string rec = Recording();
    // The folder setting is given with its trailing slash, and the copy is expected in a subfolder
    // below it that the call has to create.
    std::strcpy(Settings->CorventaPath, (dir_.path().string() + "/").c_str());
    ASSERT_EQ(KeepRecordCopy(rec.c_str()), 1);
    const fs::path copy = dir_.path() / "Orig_Rec" / "rc.X00";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(testsupport::ReadWholeFile(copy.string()), testsupport::ReadWholeFile(rec));
    EXPECT_FALSE(fs::exists(dir_.path() / "Orig_Rec" / "pro.dat"));
    // Different content under the same name shows whether the second call writes again. It still
    // returns 1, so an existing copy counts as success.
    testsupport::WriteWholeFile(copy.string(), "older copy");
    ASSERT_EQ(KeepRecordCopy(rec.c_str()), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(copy.string()), "older copy");
}

}  // namespace
