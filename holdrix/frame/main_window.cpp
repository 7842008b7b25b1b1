// The main window procedure, its timer tick and its layout.
//   ScreenWidth, WideScreen, WindowLeft, WindowRight, CommandState, ClockLastSecond,
//   DbConnectPosted, DbConnectTicks, UploadShown, ShuttingDown, ResetMainWindowState, MainWndProc, MainTimerTick, LayoutMainWindow,
//   SendLayoutSize, FormatClockText
#include "holdrix/frame/main_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/status_line.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "holdrix/frame/command_dispatcher.h"
#include "holdrix/frame/diagnosis_entry.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/review/review_services.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/clock.h"
#include "platform/ui/backend.h"
#include "platform/ui/end_signals.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

int ScreenWidth = 0;
int WideScreen = 0;
int WindowLeft = 0;
int WindowRight = 0;
std::uint8_t CommandState[kCommandStateCount];
int ClockLastSecond = 1000;
int DbConnectPosted = 0;
int DbConnectTicks = 0;
int UploadShown = 0;
int ShuttingDown = 0;

namespace {

void PostCommand(plat::HWND window, int id, plat::LPARAM lParam = 0) {
    plat::PostMessage(window, plat::WM_COMMAND, static_cast<plat::WPARAM>(id), lParam);
}

// Counts one tick of a self-moving view and acts when its interval is reached.
bool StepDue(VIEW_STEP& view) {
    if (++view.counter < view.interval) return false;
    view.counter = 0;
    return true;
}

}  // namespace

void ResetMainWindowState() {
    std::memset(CommandState, 2, sizeof CommandState);
    LastActivityTime = plat::GetTickCount();
    ActivityFlag = 1;
    ClockLastSecond = 1000;
    DbConnectPosted = 0;
    DbConnectTicks = 0;
    UploadShown = 0;
    ShuttingDown = 0;
    EventStep = VIEW_STEP{};
    TrendRepaint = VIEW_STEP{};
    TrendRepaint.on = 1;
    DisclosureStep = VIEW_STEP{};
    WindowLeft = WindowRight = 0;
}

void FormatClockText(int hour, int minute, int second, char* out, int size) {
    int dial = hour % 12;
    std::snprintf(out, static_cast<std::size_t>(size), " %02d:%02d:%02d %s", dial == 0 ? 12 : dial, minute, second,
                  hour < 12 ? "AM" : "PM");
}

void MainTimerTick(plat::HWND window) {
    // 1. The document's result file is closed when it rested for a tick.
    if (RecordDoc) IdleCloseDocFile(RecordDoc, 0);
    // 2.
    std::uint32_t now = plat::GetTickCount();
    plat::LocalTime time = plat::GetLocalTime();
    // 3. Idle write-back 240 s after the last input, then an upload request each idle minute.
    if (ActivityFlag) {
        if (now - LastActivityTime > kIdleWriteBackMs) {
            LastActivityTime = now;
            ActivityFlag = 0;
            if (RecordDoc) PostCommand(window, kCmdIdleFlush);
        }
    }
    if (!ActivityFlag) {
        if (now - LastActivityTime > kIdleUploadMs) {
            LastActivityTime = now;
            PostCommand(window, kCmdIdleUpload);
        }
    }
    // 4. The upload percentage while an upload runs, cleared once when it has ended.
    if (TransferRunning) {
        SetStatusItem(5, static_cast<int>(TransferPercent));
        UploadShown = 1;
    } else if (UploadShown) {
        SetStatusItem(5, 0);
        UploadShown = 0;
    }
    // What an archive transfer left for the operator (an upload that went to the trouble
    // folder), one box each; a tick inside such a box shows no second one over it.
    static bool showingNotices = false;
    if (!showingNotices) {
        showingNotices = true;
        for (const std::string& text : TakeTransferNotices()) {
            const char* caption = LoadLangString(150);
            const std::string title = caption && *caption ? caption : "Warning";
            ShowMessageBox(window, text.c_str(), title.c_str(), 0);
        }
        showingNotices = false;
    }
    // 5. The clock, once a second.
    if (time.second != ClockLastSecond) {
        ClockLastSecond = time.second;
        char text[32];
        FormatClockText(time.hour, time.minute, time.second, text, sizeof text);
        SetStatusItem(6, text);
    }
    // 6. The database connect, once, on the fifth tick.
    if (!DbConnectPosted && ++DbConnectTicks == kDbConnectTick) {
        DbConnectPosted = 1;
        PostCommand(window, kCmdDbConnect);
    }
    // 7.
    ShowReadProgress();
    // 8. Views that move by themselves.
    if (!RecordDoc) return;
    switch (RecordDoc->screenMode) {
    case 6:
        if (StepDue(EventStep) && EventStep.on) PostCommand(window, kCmdEventStep, EventStep.step);
        break;
    case 13:
        // The trends pane repaints itself once the review panes exist.
        StepDue(TrendRepaint);
        break;
    case 31:
        if (StepDue(DisclosureStep) && DisclosureStep.on) PostCommand(window, kCmdDisclosureStep, DisclosureStep.step);
        break;
    default:
        break;
    }
}

bool LayoutMainWindow(plat::HWND window) {
    plat::RECT rect;
    plat::GetWindowRect(window, &rect);
    if (rect.left != WindowLeft || rect.right != WindowRight) {
        WindowLeft = rect.left;
        WindowRight = rect.right;
        // The main toolbar is built for the width; its bitmaps are taken afresh.
        DestroyMainToolbar();
        EmptyToolbarBitmapCache();
        CreateMainToolbar(window);
    }
    bool changed = false;
    if (rect.bottom - rect.top < kMinWindowHeight) {
        rect.bottom = rect.top + kMinWindowHeight;
        changed = true;
    }
    if (rect.right - rect.left < kMinWindowWidth) {
        rect.right = rect.left + kMinWindowWidth;
        changed = true;
    }
    if (changed) {
        plat::MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
        return false;
    }
    plat::RECT client;
    plat::GetClientRect(window, &client);
    int strip = MainToolbarHeight();
    if (MainToolbar) {
        SetToolbarRect(MainToolbar, client.left, client.top, client.right, client.top + strip);
        ShowMainToolbar();
    }
    MoveStatusLine(client.left, client.bottom - kStatusLineHeight, client.right, client.bottom);
    LayoutPanes(client.left, client.top + strip + 1, client.right, client.bottom - kStatusLineHeight);
    MovePreviewPane(client.left, client.top + strip + 1, client.right, client.bottom - kStatusLineHeight);
    return true;
}

void SendLayoutSize() {
    if (!MainWindow) return;
    plat::RECT client;
    plat::GetClientRect(MainWindow, &client);
    plat::SendMessage(MainWindow, plat::WM_SIZE, 0,
                      plat::MAKELPARAM(static_cast<std::uint16_t>(client.right), static_cast<std::uint16_t>(client.bottom)));
}

plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_CREATE: {
        std::memset(CommandState, 2, sizeof CommandState);
        MainWindow = window;
        HDC dc = GetDC(window);
        ScreenWidth = GetDeviceCaps(dc, HORZRES);
        ReleaseDC(window, dc);
        WideScreen = ScreenWidth > 800 ? 1 : 0;
        CreateMainToolbar(window);
        CreateFrameChildren(window);
        CreateGdiPool();
        SetTimer(window, kMainTimerId, kMainTimerMs, nullptr);
        return 0;
    }
    case WM_DESTROY:
        ShuttingDown = 1;
        KillTimer(window, kMainTimerId);
        PrintListClear();
        DestroyMainToolbar();
        DestroyStatusLine();
        FreeGdiPool();
        MainWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        // The operator's close (the window manager's, Alt+F4) is Exit: changes the disk would
        // not take are asked about first. A display that went away or a signal that asked
        // the program to end leaves nobody to ask: the window goes, and the way out writes
        // the working files back.
        if (CurrentUiBackend().DisplayLost() || EndSignal() != 0) {
            DestroyWindow(window);
            return 0;
        }
        return DispatchCommand(window, kCmdExit, 0);
    case WM_SIZE:
        if (!LayoutMainWindow(window)) return DefWindowProc(window, message, wParam, lParam);
        return 0;
    case WM_PAINT: {
        // Without a record the idle screen; with one the panes paint themselves.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!RecordDoc) PaintIdleScreen(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_KEYDOWN:
        DiagnosisKeyDown(static_cast<int>(wParam));
        return 0;
    case WM_CHAR:
        DiagnosisChar(static_cast<int>(wParam));
        LastActivityTime = GetTickCount();
        ActivityFlag = 1;
        return 0;
    case WM_MOUSEMOVE:
        MarkUserActivity(window, lParam);
        return 0;
    case WM_TIMER:
        if (wParam == kMainTimerId) MainTimerTick(window);
        return 0;
    case WM_COMMAND:
        return DispatchCommand(window, wParam, lParam);
    default:
        break;
    }
    if (message == kMsgAnalysisAbort) {
        PostCommand(window, kCmdAnalysisAbort);
        return 0;
    }
    if (message == kMsgAnalysisProgress) {
        AnalysisPhase = LOWORD(wParam);
        AnalysisValue = static_cast<int>(lParam);
        ShowAnalysisPhase();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
