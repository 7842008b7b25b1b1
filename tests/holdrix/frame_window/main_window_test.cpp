// The main window on the test clock: the idle write-back and upload requests, the database
// connect, the clock text, the minimum size, the worker messages, the Exit command and the
// window's close (the operator's, and the one a SIGTERM asks for).
#include "holdrix/frame/main_window.h"

#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "holdrix/base/run_control.h"
#include "holdrix/frame/command_dispatcher.h"
#include "../frame_gdi/settings_fixture.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/window_classes.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/program_resources.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/ui/automation.h"
#include "platform/ui/end_signals.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThreadUi();
        ClearAutomationScript();
        TakeAutomationRecord();
        InstallProgramResources();
        SetMessageBoxEcho(false);
        TakeShownMessageBoxes();
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 kStatusLineClass})
            UnregisterClass(name);
        ASSERT_EQ(RegisterProgramClasses(GetModuleHandle(nullptr)), 1);
        SetTestClock({2026, 12, 12, 6, 9, 30, 0, 0}, 100000);
        ResetMainWindowState();
        LastInputPosition = -1;
        main_ = CreateWindow(kMainClassName, kMainClassName, 0x80040000u, 0, 0, 1024, 768, nullptr, nullptr,
                             GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(main_, nullptr);
        ASSERT_NE(StatusLine, nullptr);
        Drain();
    }
    void TearDown() override {
        delete RecordDoc;
        RecordDoc = nullptr;
        DBTransferBusy = 0;
        TransferRunning = 0;
        TransferPercent = 0;
        FreeMemoryFiles();
        SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
        SetPhysicalMemoryOverride(0);
        ClearAutomationScript();
        ResetThreadUi();
        if (MainWindow) DestroyWindow(MainWindow);
        MainWindow = nullptr;
        ForgetWindowSurfaces();
        UseRealClock();
        SetMessageBoxEcho(true);
    }
    // The commands posted to the main window since the last call: (tick number, id, lParam).
    std::vector<int> Drain(std::vector<LPARAM>* lParams = nullptr) {
        std::vector<int> ids;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_COMMAND || msg.hwnd != main_) continue;
            ids.push_back(LOWORD(msg.wParam));
            if (lParams) lParams->push_back(msg.lParam);
        }
        return ids;
    }
    // Runs `count` ticks of 500 ms; returns each posted command with its tick number (1-based).
    std::vector<std::pair<int, int>> Ticks(int count, int typeEveryTicks = 0) {
        std::vector<std::pair<int, int>> out;
        for (int t = 1; t <= count; ++t) {
            AdvanceTestClock(500);
            if (typeEveryTicks && t % typeEveryTicks == 0) SendMessage(main_, WM_CHAR, 'a', 0);
            MainTimerTick(main_);
            for (int id : Drain()) out.emplace_back(t, id);
        }
        return out;
    }
    static std::vector<std::pair<int, int>> Only(const std::vector<std::pair<int, int>>& all, int id) {
        std::vector<std::pair<int, int>> out;
        for (const auto& p : all)
            if (p.second == id) out.push_back(p);
        return out;
    }
    frametest::ScopedSettings settings_;
    HWND main_ = nullptr;
};

// The window is made with the pool and painted in its class colour with the status line
// below; its destruction frees the pool.
TEST_F(MainWindowTest, PaintsTheIdleScreenAndTheStatusLineWithThePool) {
    EXPECT_GT(GdiPool.brushCount, 0);
    int width = 0, height = 0;
    GetScreenSize(&width, &height);
    EXPECT_EQ(ScreenWidth, width);
    EXPECT_EQ(WideScreen, width > 800 ? 1 : 0);
    ShowWindow(main_, SW_SHOW);
    InvalidateRect(main_, nullptr, true);
    UpdateWindow(main_);
    InvalidateRect(StatusLine->window, nullptr, true);
    UpdateWindow(StatusLine->window);
    HSURFACE image = WindowSurface(main_);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(SurfacePixel(image, 5, 5), SettingsColor(69));
    RECT line;
    GetWindowRect(StatusLine->window, &line);
    EXPECT_EQ(line.bottom, 768);
    EXPECT_EQ(SurfacePixel(image, 300, 768 - kStatusLineHeight / 2), SettingsColor(72));  // its background
    DestroyWindow(main_);
    EXPECT_EQ(GdiPool.brushCount, 0);
    EXPECT_EQ(StatusLine, nullptr);
}

TEST_F(MainWindowTest, OneWriteBackAfter240IdleSecondsThenAnUploadEachIdleMinute) {
    RecordDoc = new RECORD_DOC_TYPE;
    auto posted = Ticks(723);
    // More than 240,000 ms after the last input: tick 481 (240.5 s).
    EXPECT_EQ(Only(posted, kCmdIdleFlush), (std::vector<std::pair<int, int>>{{481, kCmdIdleFlush}}));
    // From then on, one upload request each time more than a minute passed.
    EXPECT_EQ(Only(posted, kCmdIdleUpload),
              (std::vector<std::pair<int, int>>{{602, kCmdIdleUpload}, {723, kCmdIdleUpload}}));
    EXPECT_EQ(Only(posted, kCmdDbConnect), (std::vector<std::pair<int, int>>{{5, kCmdDbConnect}}));
}

TEST_F(MainWindowTest, NothingIdleIsPostedWhileTheOperatorKeepsTyping) {
    RecordDoc = new RECORD_DOC_TYPE;
    auto posted = Ticks(1200, 20);  // ten minutes, a key every ten seconds
    EXPECT_TRUE(Only(posted, kCmdIdleFlush).empty());
    EXPECT_TRUE(Only(posted, kCmdIdleUpload).empty());
    // Input stops: the write-back follows 240 s after the last key.
    posted = Ticks(481);
    EXPECT_EQ(Only(posted, kCmdIdleFlush), (std::vector<std::pair<int, int>>{{481, kCmdIdleFlush}}));
}

TEST_F(MainWindowTest, WithoutARecordNoWriteBackIsPostedButTheUploadStillIs) {
    auto posted = Ticks(602);
    EXPECT_TRUE(Only(posted, kCmdIdleFlush).empty());
    EXPECT_EQ(Only(posted, kCmdIdleUpload), (std::vector<std::pair<int, int>>{{602, kCmdIdleUpload}}));
}

TEST_F(MainWindowTest, MouseMovesCountAsInput) {
    RecordDoc = new RECORD_DOC_TYPE;
    Ticks(400);
    SendMessage(main_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    auto posted = Ticks(481);
    EXPECT_EQ(Only(posted, kCmdIdleFlush), (std::vector<std::pair<int, int>>{{481, kCmdIdleFlush}}));
}

TEST_F(MainWindowTest, ClockTextOnATwelveHourDial) {
    struct Case {
        int h, m, s;
        const char* text;
    } cases[] = {{0, 5, 9, " 12:05:09 AM"}, {12, 0, 0, " 12:00:00 PM"}, {11, 59, 59, " 11:59:59 AM"},
                 {23, 0, 1, " 11:00:01 PM"}, {13, 7, 0, " 01:07:00 PM"}};
    for (const Case& c : cases) {
        SetTestClock({2026, 12, 12, 6, c.h, c.m, c.s, 0}, 5000);
        MainTimerTick(main_);
        ASSERT_NE(GetStatusItemText(6), nullptr);
        EXPECT_EQ(std::string(GetStatusItemText(6)), c.text);
    }
    // The same second again leaves the text alone.
    SetStatusItem(6, "x");
    MainTimerTick(main_);
    EXPECT_EQ(std::string(GetStatusItemText(6)), "x");
}

TEST_F(MainWindowTest, UploadPercentageShownWhileTheUploadRunsAndClearedOnce) {
    TransferRunning = 1;
    TransferPercent = 40;
    Ticks(1);
    EXPECT_EQ(GetStatusItemPercent(5), 40);
    TransferRunning = 0;
    Ticks(1);
    EXPECT_EQ(GetStatusItemPercent(5), 0);
    SetStatusItem(5, 7);
    Ticks(1);
    EXPECT_EQ(GetStatusItemPercent(5), 7);  // cleared once only
}

// What an archive upload left for the operator (it went to the trouble folder) comes up on
// the next tick, once, whatever road the upload took.
TEST_F(MainWindowTest, ATransferNoticeIsShownOnTheNextTickOnce) {
    TakeTransferNotices();
    TakeAutomationRecord();
    QueueTransferNotice("The upload of the recording \"a\" failed: it was moved to \"t\".");
    QueueTransferNotice("second");
    ASSERT_TRUE(SetAutomationScript("dialog 277\nclick 1\ndialog 277\nclick 1\n", nullptr));
    Ticks(1);
    EXPECT_TRUE(AutomationFinished());
    Ticks(2);
    std::vector<std::pair<std::string, std::string>> boxes;
    for (const auto& e : TakeAutomationRecord())
        if (e.kind == "message-box") boxes.emplace_back(e.caption, e.text);
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{
                         {"Warning", "The upload of the recording \"a\" failed: it was moved to \"t\"."},
                         {"Warning", "second"}}));
}

TEST_F(MainWindowTest, SelfMovingViewsStepEverySecondTick) {
    RecordDoc = new RECORD_DOC_TYPE;
    RecordDoc->screenMode = 6;
    Ticks(4);
    EXPECT_TRUE(Only(Ticks(4), kCmdEventStep).empty());  // stepping off
    EventStep.on = 1;
    EventStep.step = 77;
    std::vector<LPARAM> lParams;
    std::vector<int> ids;
    for (int t = 0; t < 6; ++t) {
        AdvanceTestClock(500);
        MainTimerTick(main_);
        for (int id : Drain(&lParams)) ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int>{kCmdEventStep, kCmdEventStep, kCmdEventStep}));
    EXPECT_EQ(lParams, (std::vector<LPARAM>{77, 77, 77}));
    RecordDoc->screenMode = 31;
    DisclosureStep.on = 1;
    auto posted = Ticks(4);
    EXPECT_EQ(Only(posted, kCmdDisclosureStep).size(), 2u);
}

TEST_F(MainWindowTest, FrameSnapsBackToTheMinimumSize) {
    MoveWindow(main_, 10, 20, 600, 400, true);
    RECT r;
    GetWindowRect(main_, &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    MoveWindow(main_, 0, 0, 800, 470, true);
    GetWindowRect(main_, &r);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 480);
    // The status line sits at the bottom of the client area.
    MoveWindow(main_, 0, 0, 900, 700, true);
    RECT client, line;
    GetClientRect(main_, &client);
    GetWindowRect(StatusLine->window, &line);
    EXPECT_EQ(line.bottom - line.top, kStatusLineHeight);
    EXPECT_EQ(StatusLine->rect.bottom, client.bottom);
    EXPECT_EQ(StatusLine->rect.right, client.right);
}

TEST_F(MainWindowTest, WorkerMessages) {
    SendMessage(main_, kMsgAnalysisAbort, 0, 0);
    EXPECT_EQ(Drain(), (std::vector<int>{kCmdAnalysisAbort}));
    SendMessage(main_, kMsgAnalysisProgress, MAKEWPARAM(2, 0x55), 90);
    EXPECT_EQ(AnalysisPhase, 2);
    EXPECT_EQ(std::string(GetStatusItemText(3)), "Analysis: Fill");
    EXPECT_EQ(std::string(GetStatusItemText(4)), "Sum: 90 min");
    SendMessage(main_, kMsgAnalysisProgress, 3, 45);
    EXPECT_EQ(GetStatusItemPercent(2), 50);
    EXPECT_TRUE(Drain().empty());
    SendMessage(main_, kMsgAnalysisProgress, 10, 0);
    EXPECT_EQ(Drain(), (std::vector<int>{9006}));
    EXPECT_EQ(SendMessage(main_, kMsgAnalysisDone, 0, 0), 0);
    EXPECT_TRUE(Drain().empty());
}

// Exit with changes the disk would not take: the operator is asked, Cancel keeps the
// program running, OK quits.
TEST_F(MainWindowTest, ExitWarnsBeforeQuittingWithUnsavedWorkingFiles) {
    testsupport::ScratchDir dir;
    SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1024, 1024, 1024);
    AllocMemoryFiles();
    testsupport::WriteWholeFile(dir.path() / "rec.xab", "XX");
    ASSERT_EQ(LoadMemoryFiles((dir.path() / "rec.xab").string().c_str()), 1);
    FileHandle h = xFileOpen((dir.path() / "rec.xab").string().c_str(), "r+b");
    f_FileWrite("N", 1, 1, h);
    xFileClose(h);
    fs::create_directory(dir.path() / "tmp_x.__x");
    TakeAutomationRecord();

    ASSERT_TRUE(SetAutomationScript("dialog 262\nclick 2\n", nullptr));
    DispatchCommand(main_, kCmdExit, 0);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_TRUE(IsWindow(main_));

    ASSERT_TRUE(SetAutomationScript("dialog 262\nclick 1\n", nullptr));
    DispatchCommand(main_, kCmdExit, 0);
    EXPECT_FALSE(IsWindow(main_));
    bool asked = false;
    for (const auto& e : TakeAutomationRecord())
        asked |= e.kind == "message-box" && e.text.find("could not be saved") != std::string::npos;
    EXPECT_TRUE(asked);
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

// Working files in memory whose write-back fails: a folder stands where the X file's
// temporary file must go.
void LoadUnsavableWorkingFiles(const fs::path& folder) {
    SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1024, 1024, 1024);
    AllocMemoryFiles();
    testsupport::WriteWholeFile(folder / "rec.xab", "XX");
    ASSERT_EQ(LoadMemoryFiles((folder / "rec.xab").string().c_str()), 1);
    FileHandle h = xFileOpen((folder / "rec.xab").string().c_str(), "r+b");
    f_FileWrite("N", 1, 1, h);
    xFileClose(h);
    fs::create_directory(folder / "tmp_x.__x");
}

// Dispatches what is posted until the queue is empty; whether the loop was told to end.
bool PumpUntilIdle() {
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) quit = true;
        else DispatchMessage(&msg);
    }
    return quit;
}

bool AskedToLoseTheChanges() {
    bool asked = false;
    for (const auto& e : TakeAutomationRecord())
        asked |= e.kind == "message-box" && e.text.find("could not be saved") != std::string::npos;
    return asked;
}

// The operator's close of the window (the window manager's, Alt+F4) is Exit: with changes
// the disk would not take, the same question; Cancel keeps the program, OK quits.
TEST_F(MainWindowTest, ClosingTheWindowWithUnsavedWorkingFilesAsksAsExitDoes) {
    testsupport::ScratchDir dir;
    LoadUnsavableWorkingFiles(dir.path());
    TakeAutomationRecord();
    ASSERT_TRUE(SetAutomationScript("dialog 262\nclick 2\n", nullptr));
    PostMessage(main_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(PumpUntilIdle());
    EXPECT_TRUE(AutomationFinished());
    EXPECT_TRUE(IsWindow(main_));
    EXPECT_TRUE(AskedToLoseTheChanges());

    ASSERT_TRUE(SetAutomationScript("dialog 262\nclick 1\n", nullptr));
    PostMessage(main_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntilIdle());
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_TRUE(AskedToLoseTheChanges());
}

// A SIGTERM (a logout, a service stop) leaves nobody to ask: the window closes at once, as
// when the display goes, and the way out writes the files back.
TEST_F(MainWindowTest, ASigtermClosesTheWindowWithoutAsking) {
    testsupport::ScratchDir dir;
    LoadUnsavableWorkingFiles(dir.path());
    TakeAutomationRecord();
    ASSERT_TRUE(WatchEndSignals(main_));
    EXPECT_EQ(EndSignal(), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    bool quit = false;
    for (int i = 0; i < 500 && !quit; ++i) {
        quit = PumpUntilIdle();
        if (!quit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_EQ(EndSignal(), SIGTERM);
    EXPECT_FALSE(AskedToLoseTheChanges());
    StopWatchingEndSignals();
}

TEST_F(MainWindowTest, ExitAsksBeforeBreakingARunningUpload) {
    DBTransferBusy = 1;
    ASSERT_TRUE(SetAutomationScript("dialog 262\nclick 2\n", nullptr));
    DispatchCommand(main_, kCmdExit, 0);
    EXPECT_TRUE(IsWindow(main_));
    EXPECT_EQ(UploadCancel, 0);
    DBTransferBusy = 0;
    DispatchCommand(main_, kCmdExit, 0);
    EXPECT_FALSE(IsWindow(main_));
}

}  // namespace
