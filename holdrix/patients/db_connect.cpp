// The connect at start and the watchdog (see db_connect.h).
#include "holdrix/patients/db_connect.h"

#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>

#include "holdrix/base/db_check_dialog.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

std::atomic<int> DbConnectState{kDbNotReachable};

namespace {

std::mutex g_watchdogMutex;
std::unique_ptr<std::thread> g_watchdog;
plat::Event g_watchdogStop;
std::atomic<int> g_watchdogRunning{0};
std::atomic<int> g_watchdogChecks{0};

// The wait dialog: its thread, its window once up, and whether it was asked to go.
std::mutex g_waitMutex;
std::unique_ptr<std::thread> g_waitThread;
plat::HWND g_waitDialog = nullptr;
bool g_waitClosing = false;

plat::INT_PTR WaitDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    plat::INT_PTR result = DBCheckDlgProc(dialog, message, wParam, lParam);
    if (message == plat::WM_INITDIALOG) {
        std::lock_guard<std::mutex> lock(g_waitMutex);
        // Asked to go before it came up: it ends at once.
        if (g_waitClosing) plat::EndDialog(dialog, plat::IDOK);
        else g_waitDialog = dialog;
    } else if (message == plat::WM_DESTROY) {
        std::lock_guard<std::mutex> lock(g_waitMutex);
        if (g_waitDialog == dialog) g_waitDialog = nullptr;
    }
    return result;
}

std::string WorkingDir() {
    std::string working = WorkingDirectory;
    if (working.empty()) {
        char cwd[512];
        if (getcwd(cwd, sizeof cwd)) working = cwd;
    }
    return working;
}

}  // namespace

void StartDbWaitDialogThread() {
    std::lock_guard<std::mutex> lock(g_waitMutex);
    if (g_waitThread) return;
    g_waitClosing = false;
    g_waitDialog = nullptr;
    g_waitThread = std::make_unique<std::thread>(
        [] { RunDialog(ProgramInstance, IDD_DB_CHECK, nullptr, WaitDialogProc); });
}

void StopDbWaitDialogThread() {
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(g_waitMutex);
        g_waitClosing = true;
        if (g_waitDialog) plat::PostMessage(g_waitDialog, plat::WM_COMMAND, plat::IDOK, 0);
        thread = std::move(g_waitThread);
    }
    if (thread && thread->joinable()) thread->join();
}

int ConnectArchiveDB() {
    ResetDBTransferBusy();
    if (!ArchiveConfigured()) {
        WriteJournalEntry("  -> DB connect: no archive database (params\\archive.ini)");
        return kDbNotReachable;
    }
    if (const std::string damage = ArchiveSettingsDamage(ArchiveIniPath()); !damage.empty()) {
        WriteJournalEntry(("  -> DB connect: " + damage).c_str());
        ShowMessageBox(nullptr, damage.c_str(), LangText(424, "ERROR!").c_str(), 0);
        return kDbNotReachable;
    }
    ARCHIVE_SETTINGS settings = ReadArchiveSettings(ArchiveIniPath());
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    // The wait box comes up on its own thread while the link is tried; one that is asked to go
    // before it came up ends at once.
    StartDbWaitDialogThread();
    int result;
    if (IsDBTransferBusy()) {
        // A worker uses the connection values: they stay as they are, only the link is checked.
        result = DBConnectCheck();
    } else {
        result = ArchiveFirstOfAll(settings, WorkingDir(), 0);
    }
    plat::SetCursor(old);
    StopDbWaitDialogThread();  // joins the box's thread: it is gone before anything else shows
    if (result != 0)
        ShowMessageBox(nullptr, LangText(423, "Database connection error!").c_str(), LangText(424, "ERROR!").c_str(), 0);
    return result;
}

void DbWatchdogThread() {
    g_watchdogRunning = 1;
    for (;;) {
        // 33 s of the platform clock; the stop wakes the wait at once.
        const std::uint32_t start = plat::GetTickCount();
        bool stop = false;
        while (plat::GetTickCount() - start < kWatchdogPeriodMs) {
            if (g_watchdogStop.Wait(100)) {
                stop = true;
                break;
            }
        }
        if (stop) break;
        if (DbConnectState == 0 && TransferRunning == 0) {
            DbConnectState = DBConnectCheck();
            ++g_watchdogChecks;
        }
    }
    g_watchdogRunning = 0;
}

void StartDBWatchdog() {
    std::lock_guard<std::mutex> lock(g_watchdogMutex);
    if (g_watchdog) return;  // one watchdog for the program's life
    g_watchdogStop.Reset();
    g_watchdogRunning = 1;
    g_watchdog = std::make_unique<std::thread>(DbWatchdogThread);
}

void StopDBWatchdog() {
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> lock(g_watchdogMutex);
        thread = std::move(g_watchdog);
    }
    if (!thread) return;
    g_watchdogStop.Set();
    thread->join();
    g_watchdogRunning = 0;
}

namespace {
// A run that ends without its shutdown (an early return, exit) still stops the watchdog and
// the wait box's thread: no thread outlives the program. Defined after what they use, so it
// goes first.
struct ThreadsStoppedAtExit {
    ~ThreadsStoppedAtExit() {
        StopDBWatchdog();
        StopDbWaitDialogThread();
    }
} g_threadsStoppedAtExit;
}  // namespace

int DBWatchdogRunning() { return g_watchdogRunning; }

int DBWatchdogChecks() { return g_watchdogChecks; }

void StopArchiveThreads() {
    StopDBWatchdog();
    CancelDBTransfer();
    WaitDBTransferEnd();
}
