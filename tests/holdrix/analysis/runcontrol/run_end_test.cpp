// A whole run from the Open Data command: the request, the worker under dialog 101, and the
// main window's end handling (2424 stage 10 and command 9006, or 2378 and command 9007).
#include <gtest/gtest.h>

#include <algorithm>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/patients/record_tag.h"
#include "tests/holdrix/analysis/mixer/record_params_fixture.h"
#include "tests/holdrix/frame_dispatch/dispatch_fixture.h"
#include "platform/kernel/file.h"
#include "foreign_lock.h"
#include "tools/synthrec/synthetic_recording.h"

namespace dispatchtest {
namespace {

class RunEndTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        AnalysisRunner = RunAnalysisThread;  // the real worker and dialog
        SYNTHETIC_OPTIONS o;
        o.minutes = 2;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        ASSERT_TRUE(WriteSyntheticRecording(o, (root_ / "data").string(), "run", &beats, &error)) << error;
        rec_ = root_ / "data" / "run.X00";
        ASSERT_EQ(TagRecordingPatient(rec_.string().c_str(), "run", nullptr), 1);  // the browser lists it
        WriteRecordParams(rec_.string(), DefaultParamsBlock());
        Journal();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    fs::path rec_;
};

TEST_F(RunEndTest, AFinishedRunEndsWithTheEndHandlingThatReopensTheRecord) {
    Run("command 4091\ndialog 744\nclick 1\ndialog 101\n");
    // The dialog ends itself with OK; the runner's 2424 (stage 10) posts 9006.
    for (int i = 0; i < 50 && AnalysisRunning; ++i) {
        plat::SleepHandlingSends(20);
        Drain();
    }
    const auto journal = Journal();
    EXPECT_TRUE(Has(journal, "  ->-> anal <MSG_ANAL_END>"));
    EXPECT_TRUE(Has(journal, "  ->-> anal <dialog OK>"));
    EXPECT_TRUE(Has(journal, "load ECG record")) << "FinishAnalysis reopened the record";
    EXPECT_EQ(AnalysisRunning, 0);
    EXPECT_EQ(AnalysisMode, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(root_ / "data" / "run.Y00").substr(0, 1), "3");
}

TEST_F(RunEndTest, ABreakEndsWithTheAbortHandlingAndNoResult) {
    // The abort handling then says so in a message box.
    Run("command 4091\ndialog 744\nclick 1\ndialog 101\nclick 1232\ndialog 277\nclick 1\n");
    const std::string record = Record();
    EXPECT_NE(record.find("end 101 0"), std::string::npos) << record;
    EXPECT_NE(record.find("Analysis: ABORT"), std::string::npos) << record;
    for (int i = 0; i < 50 && AnalysisRunning; ++i) {
        plat::SleepHandlingSends(20);
        Drain();
    }
    const auto journal = Journal();
    EXPECT_TRUE(Has(journal, "  ->-> anal <dialog CANCEL>"));
    EXPECT_FALSE(Has(journal, "  ->-> anal <MSG_ANAL_END>"));
    EXPECT_EQ(AnalysisRunning, 0) << "CloseAbortedAnalysis ran";
    EXPECT_EQ(AnalysisMode, 0);
    EXPECT_FALSE(fs::exists(root_ / "data" / "run.Y00"));
    EXPECT_EQ(testsupport::FilesEndingIn(root_ / "data", ".tmp"), "");
}

// A run whose driver fails ends as a break does: the dialog closes, the failure's message
// and the abort's are shown, the journal says so, and the main window takes the abort
// handling (before, the dialog stayed up for ever and the UI thread spun). The failure
// here: another run holds the recording. The runner holds its lock through a descriptor
// of its own, as another process would, while the real worker runs.
TEST_F(RunEndTest, AFailedRunClosesTheDialogAndEndsAsAnAbortedRun) {
    static fs::path locked;
    locked = rec_;
    AnalysisRunner = [](const char* request) {
        // The start of the run took the lock already; it gives it up here, so that the lock
        // the worker meets is another's, taken after the start's own check.
        ReleaseRecording();
        const int other =
            open(testsupport::StandingLock(locked.string(), "recording").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool held = other >= 0 && flock(other, LOCK_EX | LOCK_NB) == 0;
        const int result = held ? RunAnalysisThread(request) : -1;
        if (other >= 0) close(other);
        return result;
    };
    Run("command 4091\ndialog 744\nclick 1\ndialog 101\ndialog 277\nclick 1\ndialog 277\nclick 1\n");
    for (int i = 0; i < 100 && AnalysisRunning; ++i) {
        plat::SleepHandlingSends(20);
        Drain();
    }
    const std::string record = Record();
    EXPECT_NE(record.find("end 101 0"), std::string::npos) << record;
    EXPECT_NE(record.find("is being analysed by another run; it was not changed."), std::string::npos) << record;
    EXPECT_NE(record.find("Analysis: ABORT"), std::string::npos) << record;
    const auto journal = Journal();
    EXPECT_TRUE(Has(journal, "  ->-> anal <FAILED>"));
    EXPECT_TRUE(Has(journal, "  ->-> anal <dialog CANCEL>"));
    EXPECT_FALSE(Has(journal, "  ->-> anal <MSG_ANAL_END>"));
    EXPECT_EQ(AnalysisRunning, 0) << "CloseAbortedAnalysis ran";
    EXPECT_EQ(AnalysisMode, 0);
    EXPECT_FALSE(fs::exists(root_ / "data" / "run.Y00"));
    EXPECT_EQ(testsupport::FilesEndingIn(root_ / "data", ".tmp"), "");
}

}  // namespace
}  // namespace dispatchtest
