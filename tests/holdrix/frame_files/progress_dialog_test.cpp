// The copy-progress and print-progress dialogs and their bars.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "../frame/frame_ui_fixture.h"
#include "../frame_gdi/settings_fixture.h"
#include "holdrix/base/copy_progress.h"
#include "holdrix/base/db_check_dialog.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/reports/print_progress_dialog.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/painting_hook.h"
#include "platform/ui/resources.h"
#include "scratch_dir.h"

namespace frametest {
namespace {

using namespace plat;

DRAWITEMSTRUCT Item(int id, int width) {
    DRAWITEMSTRUCT item;
    item.CtlID = static_cast<UINT>(id);
    item.rcItem = {0, 0, width, 12};
    return item;
}

TEST(ProgressBars, PercentBarFollowsTheSharedPercentageAndClearsWhenItShrinks) {
    PercentBarLastWidth = 0;
    DRAWITEMSTRUCT item = Item(IDC_PERCENT_BAR, 203);
    SharedPercent = 50;
    DrawPercentBar(nullptr, IDC_PERCENT_BAR, &item);
    EXPECT_EQ(PercentBarLastWidth, 101);  // integer: 203 x 50 / 100
    EXPECT_FALSE(PercentBarCleared);
    SharedPercent = 25;
    DrawPercentBar(nullptr, IDC_PERCENT_BAR, &item);
    EXPECT_EQ(PercentBarLastWidth, 50);
    EXPECT_TRUE(PercentBarCleared);
    // Only control 1039 is drawn.
    DrawPercentBar(nullptr, IDC_COPY_BAR, &item);
    EXPECT_EQ(PercentBarLastWidth, 50);
    SharedPercent = 0;
}

// Drawn on an image: the bar in colour 63 up to its width; a shrinking bar clears the
// control in colour 79 first.
TEST(ProgressBars, PercentBarPaintsTheBarAndClearsWhatItLeft) {
    ScopedSettings settings;
    CreateGdiPool();
    HSURFACE image = CreateImageSurface(200, 12, 0x00FFFFFF);
    HDC dc = CreateSurfaceDC(image, 0, 0, RECT{0, 0, 200, 12});
    DRAWITEMSTRUCT item = Item(IDC_PERCENT_BAR, 200);
    item.hDC = dc;
    PercentBarLastWidth = 0;
    SharedPercent = 60;
    DrawPercentBar(nullptr, IDC_PERCENT_BAR, &item);
    EXPECT_EQ(SurfacePixel(image, 119, 6), SettingsColor(kBarColorId));
    EXPECT_EQ(SurfacePixel(image, 120, 6), 0x00FFFFFFu);
    SharedPercent = 30;
    DrawPercentBar(nullptr, IDC_PERCENT_BAR, &item);
    EXPECT_EQ(SurfacePixel(image, 59, 6), SettingsColor(kBarColorId));
    EXPECT_EQ(SurfacePixel(image, 100, 6), SettingsColor(kBarBackgroundColorId));
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(image);
    FreeGdiPool();
    SharedPercent = 0;
}

// The message-style dialogs answer their colour requests with their own settings colour,
// mark user activity and take the focus request.
TEST(MessageDialogs, ColoursActivityAndFocusRequest) {
    ScopedSettings settings;
    CreateGdiPool();
    HSURFACE image = CreateImageSurface(4, 4, 0x00FFFFFF);
    HDC dc = CreateSurfaceDC(image, 0, 0, RECT{0, 0, 4, 4});
    const WPARAM dcWord = reinterpret_cast<WPARAM>(dc);
    struct Case {
        DLGPROC procedure;
        int colorId;
    };
    for (const Case& c : {Case{PlainMessageProc, kPlainMessageColorId}, Case{WarningMessageProc, kWarningMessageColorId},
                          Case{DBCheckDlgProc, kDBCheckColorId}, Case{PrintProgressDlgProc, kBarBackgroundColorId}}) {
        for (UINT request : {WM_CTLCOLORDLG, WM_CTLCOLORSTATIC}) {
            INT_PTR brush = c.procedure(nullptr, request, dcWord, 0);
            EXPECT_EQ(brush, reinterpret_cast<INT_PTR>(GetBrushByColor(SettingsColor(c.colorId)))) << c.colorId;
            EXPECT_NE(brush, 0);
            EXPECT_EQ(GetBkColor(dc), SettingsColor(c.colorId));
        }
        LastInputPosition = 0;
        ActivityFlag = 0;
        EXPECT_EQ(c.procedure(nullptr, WM_MOUSEMOVE, 0, 0x00050007), 1);
        EXPECT_EQ(ActivityFlag.load(), 1);
        EXPECT_EQ(LastInputPosition, 0x00050007);
        int beeps = BeepCount();
        EXPECT_EQ(c.procedure(nullptr, kFocusRequestMessage, 0, 0), 1);
        EXPECT_EQ(BeepCount(), beeps + 1);
    }
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(image);
    FreeGdiPool();
}

TEST(ProgressBars, CopyBarFollowsTheCopyJob) {
    DRAWITEMSTRUCT item = Item(IDC_COPY_BAR, 200);
    CopyJob.percent = 35;
    DrawCopyBar(nullptr, IDC_COPY_BAR, &item);
    EXPECT_EQ(CopyBarLastWidth, 70);
    CopyJob.percent = 80;
    DrawCopyBar(nullptr, IDC_PERCENT_BAR, &item);
    EXPECT_EQ(CopyBarLastWidth, 70);
    CopyJob.percent = 0;
}

class ProgressDialogTest : public FrameUiTest {
protected:
    void SetUp() override {
        FrameUiTest::SetUp();
        LangInstance = LoadLibrary("lang_1.dll");
        ASSERT_NE(LangInstance, nullptr);
    }
    void TearDown() override {
        FreeLanguageLibrary();
        PrintJob.state = 0;
        FrameUiTest::TearDown();
    }
};

TEST_F(ProgressDialogTest, PrintProgressEndsOnOkOnlyWhenThePrintIsFinished) {
    std::string heading, first, second, cancel;
    StartProbe([&](HWND dialog) {
        if (!dialog || !heading.empty()) return;
        heading = GetDlgItemTextString(dialog, IDC_HEADING);
        first = GetDlgItemTextString(dialog, IDC_PRINT_TEXT_1);
        second = GetDlgItemTextString(dialog, IDC_PRINT_TEXT_2);
        cancel = GetDlgItemTextString(dialog, IDCANCEL);
        EXPECT_EQ(PrintJob.dialog.load(), dialog);
        EXPECT_EQ(PrintJob.dialogUp, 1);
    });
    ASSERT_TRUE(SetAutomationScript("dialog 272\nwait 50\nclick 1\nwait 50\nclick 2\n", nullptr));
    EXPECT_EQ(RunDialog(GetModuleHandle(nullptr), IDD_PRINT_PROGRESS, owner_, PrintProgressDlgProc), 0);
    EXPECT_EQ(heading, "PRINT");
    EXPECT_EQ(first, "Printing 1. page.");
    EXPECT_EQ(second, "The 0. page ready.");
    EXPECT_EQ(cancel, "Cancel");
    EXPECT_EQ(PrintJob.dialog.load(), nullptr);
    EXPECT_EQ(PrintJob.dialogUp, 0);

    // A print that finished before its dialog came up: the dialog closes itself with OK.
    PrintJob.state = 2;
    ClearAutomationScript();
    EXPECT_EQ(RunDialog(GetModuleHandle(nullptr), IDD_PRINT_PROGRESS, owner_, PrintProgressDlgProc), 1);
    EXPECT_EQ(PrintJob.dialogUp, 0);
    // Closing the box while the print runs is a cancel.
    PrintJob.state = 1;
    ASSERT_TRUE(SetAutomationScript("dialog 272\nclose\n", nullptr));
    EXPECT_EQ(RunDialog(GetModuleHandle(nullptr), IDD_PRINT_PROGRESS, owner_, PrintProgressDlgProc), 0);
}

TEST_F(ProgressDialogTest, CopyWorkerMovesTheBytesInTwentyStepsAndTheRest) {
    testsupport::ScratchDir dir;
    std::string bytes(1013, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
    // The dialog closes as soon as its worker is done: what it showed is read as it ends, through
    // the image saver that the script's "closing" step calls.
    static std::string shown;
    shown.clear();
    const UI_PAINTING painting = UiPainting();
    UI_PAINTING reader = painting;
    reader.saveWindowPng = [](HWND dialog, const std::string&) {
        shown = GetDlgItemTextString(dialog, IDC_COPY_TEXT);
        return true;
    };
    SetUiPainting(reader);
    ASSERT_TRUE(SetAutomationScript("closing 357 shown\n", nullptr));
    ASSERT_TRUE(RunAutomationStep());
    FileHandle out = FileOpen((dir.path() / "out.bin").string().c_str(), "w+b");
    ASSERT_NE(out, 0);
    EXPECT_EQ(WriteWithProgress(bytes.data(), 1, bytes.size(), out, "C:\\REC.XAB"), bytes.size());
    FileClose(out);
    SetUiPainting(painting);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "out.bin"), bytes);
    EXPECT_EQ(CopyJob.percent, 100);
    // The dialog shows what moves where.
    EXPECT_EQ(shown, "wr: C:\\REC.XAB");
    // Reading back, in items of 4 bytes (one call).
    std::string back(1012, '\0');
    FileHandle in = FileOpen((dir.path() / "out.bin").string().c_str(), "rb");
    EXPECT_EQ(ReadWithProgress(back.data(), 4, 253, in), 253u);
    FileClose(in);
    EXPECT_EQ(back, bytes.substr(0, 1012));
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 357", "snapshot shown", "end 357 1", "dialog 357",
                                                  "end 357 1"}));
}

// A program without the dialog (the command-line tools) still has its bytes moved by the
// worker, whole; before, the worker waited for a dialog that never came and moved nothing.
TEST_F(ProgressDialogTest, WithoutTheDialogTheWorkerMovesEveryByte) {
    testsupport::ScratchDir dir;
    std::string bytes(70001, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    testsupport::WriteWholeFile(dir.path() / "in.bin", bytes);
    SetProgramResources(nullptr);
    std::string back(bytes.size(), '\0');
    FileHandle in = FileOpen((dir.path() / "in.bin").string().c_str(), "rb");
    ASSERT_NE(in, 0);
    const std::size_t moved = ReadWithProgress(back.data(), 1, bytes.size(), in, "C:\\REC.X00");
    FileClose(in);
    InstallProgramResources();
    EXPECT_EQ(moved, bytes.size());
    EXPECT_TRUE(back == bytes);
    EXPECT_EQ(CopyJob.running.load(), 0);
    EXPECT_EQ(Record(), (std::vector<std::string>{}));
}

// A copy asked for from inside a running copy's dialog loop (here a message of another window
// that was waiting in the queue, in the program the main window's timer repainting a read
// dialog) is moved at once and leaves the running copy's record alone: both copies come back
// whole, and the running dialog still gets its OK from its own worker. Before, the second
// copy refilled the one job record, the first worker closed the second dialog, and the first
// dialog waited for an OK that never came (the probe below ends such a dialog after 5 s and
// says so).
std::function<void()> g_ask;

LRESULT AskProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER && g_ask) g_ask();
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ProgressDialogTest, ACopyAskedForInsideTheCopyDialogLeavesTheRunningCopyWhole) {
    testsupport::ScratchDir dir;
    auto bytesOf = [](std::size_t n, int seed) {
        std::string b(n, '\0');
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>(i * seed + seed);
        return b;
    };
    const std::string outer = bytesOf(70001, 7), inner = bytesOf(3001, 11);
    testsupport::WriteWholeFile(dir.path() / "outer.bin", outer);
    testsupport::WriteWholeFile(dir.path() / "inner.bin", inner);
    std::string outerBack(outer.size(), '\0'), innerBack(inner.size(), '\0');
    std::size_t innerMoved = 0;
    bool asked = false, stuck = false, insideDialog = false;
    HWND watched = nullptr;
    auto since = std::chrono::steady_clock::now();
    StartProbe([&](HWND dialog) {
        if (!dialog || ModalDialogTemplateId(dialog) != IDD_COPY_PROGRESS) return;
        if (dialog != watched) watched = dialog, since = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - since > std::chrono::seconds(5)) {
            stuck = true;
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    g_ask = [&] {
        HWND dialog = CurrentModalDialog();
        insideDialog = dialog && ModalDialogTemplateId(dialog) == IDD_COPY_PROGRESS;
        asked = true;
        FileHandle in = FileOpen((dir.path() / "inner.bin").string().c_str(), "rb");
        ASSERT_NE(in, 0);
        innerMoved = ReadWithProgress(innerBack.data(), 1, inner.size(), in, "C:\\INNER.X00");
        FileClose(in);
    };
    // Queued before the copy starts, so the copy dialog's loop takes it ahead of the OK.
    HWND asker = testsupport::CreateOwnerWindow("AskClass", AskProc);
    ASSERT_NE(asker, nullptr);
    PostMessage(asker, WM_USER, 0, 0);
    FileHandle in = FileOpen((dir.path() / "outer.bin").string().c_str(), "rb");
    ASSERT_NE(in, 0);
    EXPECT_EQ(ReadWithProgress(outerBack.data(), 1, outer.size(), in, "C:\\OUTER.X00"), outer.size());
    FileClose(in);
    g_ask = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(insideDialog);
    EXPECT_FALSE(stuck) << "the running copy's dialog never got its OK";
    EXPECT_TRUE(outerBack == outer);
    EXPECT_EQ(innerMoved, inner.size());
    EXPECT_TRUE(innerBack == inner);
    EXPECT_EQ(CopyJob.running.load(), 0);
    // One dialog, ended by its own worker with OK; the inner copy showed none of its own.
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 357", "end 357 1"}));
    // The next copy runs with its dialog as before.
    FileHandle again = FileOpen((dir.path() / "inner.bin").string().c_str(), "rb");
    g_probe = nullptr;
    EXPECT_EQ(ReadWithProgress(innerBack.data(), 1, inner.size(), again), inner.size());
    FileClose(again);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 357", "end 357 1"}));
}

}  // namespace
}  // namespace frametest
