/*
 * Checks how run parameters are loaded from the block stored inside a recording file. The test
 * builds a recording on disk, loads it, then alters single bytes of the same image and loads it
 * again, so each stage builds on the bytes left by the one before. Results are judged by the
 * return value, the filled RUN_PARAMETERS and the message boxes that the headless automation
 * recorded.
 */
#include "holdrix/analysis/run/run_parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "detect_harness.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "headless_ui.h"
#include "scratch_dir.h"

namespace {

// The program's message box runs headless; the automation answers it and records it.
class RunParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first so that neither windows nor records of an earlier test reach this
        // one.
        testsupport::ResetHeadlessUi();
        InstallProgramResources();
        owner_ = testsupport::CreateOwnerWindow("RunParamsOwner", plat::DefWindowProc);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        plat::ClearAutomationScript();
        plat::ResetThreadUi();
    }
    // Taking the record also empties it, so each call reports only the boxes shown since the
    // previous call. Entries of other kinds are dropped along with it.
    std::vector<std::string> Record() {
        std::vector<std::string> out;
        for (const auto& e : plat::TakeAutomationRecord())
            if (e.kind == "message-box") out.push_back(plat::FormatAutomationEntry(e));
        return out;
    }
    plat::HWND owner_ = nullptr;
};

}  // namespace

TEST_F(RunParametersTest, TakesTheBlockAndRefusesAZeroValidityWord) {
    testsupport::ScratchDir dir;
    std::string rec = (dir.path() / "12011230.X26").string();
    std::string bytes(2000, '\0');
    bytes[0] = 'R';
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = 1;
    block.parms = DefaultAnalParms();
    block.parms.intensivePtFilter = 1;
    block.parms.pacemakerAnalysis = 1;
    block.parms.notifyWindow = 77;
    std::uint8_t b[kRecordParamsBlockSize];
    EncodeRecordParamsBlock(block, b);
    // The block starts at byte 161 of the recording. The explicit length matters because the block
    // contains zero bytes, and replacing equal lengths keeps the file at 2000 bytes.
    bytes.replace(161, kRecordParamsBlockSize, reinterpret_cast<char*>(b), kRecordParamsBlockSize);
    testsupport::WriteWholeFile(rec, bytes);

    RUN_PARAMETERS run{};
    ASSERT_EQ(LoadRunParameters(owner_, rec.c_str(), &run), 1);
    EXPECT_TRUE(run.reopened);
    EXPECT_EQ(run.detectorWord, 3);  // the classification coarseness
    EXPECT_EQ(run.qrsMixSwitch, 1u);
    EXPECT_EQ(run.intensiveFilter, 1u);
    EXPECT_EQ(run.notifyWindow, 77u);
    EXPECT_EQ(run.pacerSwitch, 1u);
    EXPECT_EQ(run.switches[0], 80);
    EXPECT_EQ(run.switches[5], 30);
    // hx-detect's beat check takes the noise limits that an analysis with the default
    // parameters takes.
    const HARNESS_OPTIONS detect;
    EXPECT_EQ(detect.noiseLimit[0], run.switches[0]);
    EXPECT_EQ(detect.noiseLimit[1], run.switches[1]);
    // The parameters reach the result header byte for byte: 92 bytes, starting after the first
    // four bytes of the block.
    EXPECT_EQ(0, std::memcmp(run.header.parms, b + 4, 92));
    EXPECT_EQ(run.header.mark, '3');

    // Without 291 both switches are taken as 0.
    bytes[161 + 4 + 58] = 0;
    testsupport::WriteWholeFile(rec, bytes);
    // run still holds the ones from the first load, so the zeros below show that a load overwrites
    // old switches.
    ASSERT_EQ(LoadRunParameters(owner_, rec.c_str(), &run), 1);
    EXPECT_EQ(run.qrsMixSwitch, 0u);
    EXPECT_EQ(run.intensiveFilter, 0u);
    EXPECT_TRUE(Record().empty());

    // A zero validity word, or a file too short for the block: "Invalid PARMS!".
    const std::string ok = "dialog " + std::to_string(IDD_MESSAGE_ONE) + "\nclick 1\n";
    // Each refused load opens a box that needs an answer, so both answers are scripted beforehand.
    // AutomationFinished then confirms that both were used.
    ASSERT_TRUE(plat::SetAutomationScript(ok + ok, nullptr));
    // Clearing the low byte is enough to make the validity word zero, because it was stored as 1.
    bytes[161] = 0;
    testsupport::WriteWholeFile(rec, bytes);
    EXPECT_EQ(LoadRunParameters(owner_, rec.c_str(), &run), 0);
    testsupport::WriteWholeFile(rec, bytes.substr(0, 200));
    EXPECT_EQ(LoadRunParameters(owner_, rec.c_str(), &run), 0);
    EXPECT_TRUE(plat::AutomationFinished());
    const std::string box = "message-box " + std::to_string(IDD_MESSAGE_ONE) + " ERROR | Invalid PARMS!";
    EXPECT_EQ(Record(), (std::vector<std::string>{box, box}));

    // A missing recording: 0 and no message.
    EXPECT_EQ(LoadRunParameters(owner_, (dir.path() / "none.X26").string().c_str(), &run), 0);
    // Empty here because the previous Record call already took the two boxes, so a box from the
    // missing file would stand out.
    EXPECT_TRUE(Record().empty());
}
