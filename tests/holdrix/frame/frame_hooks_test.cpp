// The table through which the subsystems reach the frame: filled in wherever the frame is part
// of the program, before any start-up step, and harmless where it is empty (a tool without
// the frame). The same holds for the tables through which the recorder reads reach the
// patients and the review screens reach the script.
#include "holdrix/base/frame_hooks.h"

#include <gtest/gtest.h>

#include "holdrix/base/toolbar.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/recordings/patient_hooks.h"
#include "holdrix/review/script_hooks.h"
#include "holdrix/script/prg_panes.h"
#include "holdrix/script/prg_program.h"

namespace {

// Puts the table back as the test found it.
struct HOOKS_SCOPE {
    FRAME_HOOKS saved = FrameHooks;
    ~HOOKS_SCOPE() { FrameHooks = saved; }
};

TEST(FrameHooksTest, TheFrameFillsInEveryHookWithoutWinMain) {
    EXPECT_EQ(FrameHooks.loadEcgRecord, &LoadEcgRecord);
    EXPECT_EQ(FrameHooks.setMainTitle, &SetMainTitle);
    EXPECT_EQ(FrameHooks.showMainToolbar, &ShowMainToolbar);
    EXPECT_EQ(FrameHooks.prepareAnalysisParams, &PrepareAnalysisParams);
    EXPECT_EQ(FrameHooks.browseRecordFile, &BrowseRecordFile);

    // The main toolbar is read when asked, not when the table was filled in.
    TOOLBAR_TYPE* const before = MainToolbar;
    TOOLBAR_TYPE toolbar;
    MainToolbar = &toolbar;
    EXPECT_EQ(FrameMainToolbar(), &toolbar);
    MainToolbar = nullptr;
    EXPECT_EQ(FrameMainToolbar(), nullptr);
    MainToolbar = before;
}

TEST(FrameHooksTest, ThePatientsAndTheScriptFillInTheHooksOfTheFloorsBelow) {
    EXPECT_EQ(PatientHooks.admitRecordOfRoad, &AdmitRecordOfRoad);
    EXPECT_EQ(ScriptHooks.drawPane, &DrawScriptPane);
    EXPECT_EQ(ScriptHooks.closeProgram, &ClosePrgProgram);
}

TEST(FrameHooksTest, EmptyHooksOfTheLowerFloorsDoNothing) {
    const PATIENT_HOOKS patients = PatientHooks;
    const SCRIPT_HOOKS script = ScriptHooks;
    PatientHooks = PATIENT_HOOKS{};
    ScriptHooks = SCRIPT_HOOKS{};
    EXPECT_EQ(PatientAdmissionStep(64), -1);  // no admission: the read is cancelled
    DrawScriptPaneContents(nullptr, nullptr, plat::RECT{});
    CloseScriptProgram();
    static int roads[2];
    PatientHooks.admitRecordOfRoad = [](int type) { return roads[0] = type, 1; };
    ScriptHooks.closeProgram = [] { return ++roads[1]; };
    EXPECT_EQ(PatientAdmissionStep(45), 1);
    CloseScriptProgram();
    EXPECT_EQ(roads[0], 45);
    EXPECT_EQ(roads[1], 1);
    PatientHooks = patients;
    ScriptHooks = script;
}

TEST(FrameHooksTest, AnEmptyTableAnswersNothingDone) {
    HOOKS_SCOPE scope;
    FrameHooks = FRAME_HOOKS{};
    EXPECT_EQ(FrameLoadEcgRecord(nullptr), 0);
    FrameSetMainTitle();
    EXPECT_EQ(FrameShowMainToolbar(), 0);
    EXPECT_EQ(FramePrepareAnalysisParams(), 0);
    EXPECT_EQ(FrameBrowseRecordFile(), 0);
    EXPECT_EQ(FrameMainToolbar(), nullptr);
}

TEST(FrameHooksTest, EachCallGoesToItsOwnHook) {
    HOOKS_SCOPE scope;
    static int calls[6];
    static TOOLBAR_TYPE toolbar;
    for (int& c : calls) c = 0;
    FrameHooks.loadEcgRecord = [](plat::HWND) { ++calls[0]; return 11; };
    FrameHooks.setMainTitle = [] { ++calls[1]; };
    FrameHooks.showMainToolbar = [] { ++calls[2]; return 13; };
    FrameHooks.prepareAnalysisParams = [] { ++calls[3]; return 14; };
    FrameHooks.browseRecordFile = [] { ++calls[4]; return 15; };
    FrameHooks.mainToolbar = [] { ++calls[5]; return &toolbar; };
    EXPECT_EQ(FrameLoadEcgRecord(nullptr), 11);
    FrameSetMainTitle();
    EXPECT_EQ(FrameShowMainToolbar(), 13);
    EXPECT_EQ(FramePrepareAnalysisParams(), 14);
    EXPECT_EQ(FrameBrowseRecordFile(), 15);
    EXPECT_EQ(FrameMainToolbar(), &toolbar);
    for (int c : calls) EXPECT_EQ(c, 1);
}

}  // namespace
