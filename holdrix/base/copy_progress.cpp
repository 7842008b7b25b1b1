// The copy job and its progress dialog.
//   CopyJob, ReadWithProgress, WriteWithProgress, CopyProgressDlgProc, CopyBarWidth
#include "holdrix/base/copy_progress.h"

#include "holdrix/base/dialog_common.h"

#include <string>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/end_signals.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

COPY_JOB CopyJob;

namespace {

// How long the worker waits for its dialog to come up, and for it to go once the worker
// closed it. Each side wakes the other at once; this only bounds the wait for a UI thread
// that never gets there.
constexpr int kHandshakeTimeoutMs = 21 * 100;

std::size_t MoveItems(std::uint8_t* at, std::size_t size, std::size_t count) {
    return CopyJob.write ? FileWrite(at, size, count, CopyJob.file) : FileRead(at, size, count, CopyJob.file);
}

// The worker: waits for the dialog, moves the bytes (in 20 steps when they are bytes
// enough), closes the dialog and waits for it to go.
std::uint32_t CopyWorker(plat::Thread& self) {
    plat::WaitUntil([&] { return CopyJob.dialogReady || CopyJob.noDialog || self.CancelRequested(); },
                    kHandshakeTimeoutMs);
    auto* at = static_cast<std::uint8_t*>(CopyJob.buffer);
    std::size_t size = CopyJob.itemSize;
    std::size_t count = CopyJob.itemCount;
    std::size_t moved = 0;
    if (size == 1 && count >= 21) {
        std::size_t step = count / 20;
        bool shortMove = false;
        for (int k = 1; k <= 20 && !shortMove && !self.CancelRequested(); ++k) {
            std::size_t n = MoveItems(at + moved, 1, step);
            moved += n;
            shortMove = n < step;
            CopyJob.percent = 5 * k;
            if (plat::HWND dialog = CopyJob.dialog) plat::SetDlgItemText(dialog, IDC_COPY_BAR, " ");
        }
        std::size_t rest = count % 20;
        if (!shortMove && !self.CancelRequested() && rest) moved += MoveItems(at + moved, 1, rest);
    } else if (count) {
        moved = MoveItems(at, size, count);
    }
    CopyJob.result = moved;
    // A dialog that comes up only now (a slow UI thread) sees `done` and closes itself.
    CopyJob.done = 1;
    if (plat::HWND dialog = CopyJob.dialog) plat::PostMessage(dialog, plat::WM_COMMAND, plat::IDOK, 0);
    plat::WaitUntil([&] { return !CopyJob.dialogReady || self.CancelRequested(); }, kHandshakeTimeoutMs);
    return 0;
}

std::size_t RunCopyJob(void* buffer, std::size_t size, std::size_t count, FileHandle file, bool write,
                       const char* name) {
    // One job holds the record at a time. A second one must not refill it under the running
    // worker: that worker would move the second job's bytes and close the second dialog,
    // and its own dialog would wait for an OK that never comes.
    int idle = 0;
    if (!CopyJob.running.compare_exchange_strong(idle, 1))
        return write ? FileWrite(buffer, size, count, file) : FileRead(buffer, size, count, file);
    CopyJob.buffer = buffer;
    CopyJob.itemSize = size;
    CopyJob.itemCount = count;
    CopyJob.file = file;
    CopyJob.write = write;
    CopyJob.caption = write ? "wr: " : "rd: ";
    CopyJob.fileName = name ? name : "";
    CopyJob.result = 0;
    CopyJob.percent = 0;
    CopyJob.dialogReady = 0;
    CopyJob.done = 0;
    CopyJob.dialog = nullptr;
    CopyJob.noDialog = 0;
    plat::Thread worker(CopyWorker);
    CopyJob.thread = &worker;
    worker.Resume();
    if (RunDialog(plat::GetModuleHandle(nullptr), IDD_COPY_PROGRESS, MainWindow, CopyProgressDlgProc) == -1) {
        // No dialog to show (a tool without the program's dialogs): the worker moves the
        // bytes all the same, without waiting for one.
        CopyJob.noDialog = 1;
        plat::WakeWaiters();
    } else if (plat::EndSignal() != 0) {
        // Ended by a signal that asked the program to end: the bytes still go where they were
        // going (a write-back the end of the run would only make again), without the dialog.
        CopyJob.dialogReady = 0;
        CopyJob.dialog = nullptr;
        CopyJob.noDialog = 1;
        plat::WakeWaiters();
    } else {
        // The dialog may end before the worker (closed by the operator, or the loop quit):
        // the worker is asked to stop.
        worker.RequestCancel();
    }
    // The UI thread waits for the worker's end, still taking sends.
    plat::WaitHandlingSends([&] { return worker.Finished(); });
    worker.Join();
    CopyJob.thread = nullptr;
    CopyJob.dialog = nullptr;
    CopyJob.dialogReady = 0;
    const std::size_t moved = CopyJob.result;
    CopyJob.running = 0;
    return moved;
}

}  // namespace

std::size_t ReadWithProgress(void* buffer, std::size_t size, std::size_t count, FileHandle file, const char* name) {
    return RunCopyJob(buffer, size, count, file, false, name);
}

std::size_t WriteWithProgress(const void* buffer, std::size_t size, std::size_t count, FileHandle file,
                              const char* name) {
    return RunCopyJob(const_cast<void*>(buffer), size, count, file, true, name);
}

int CopyBarWidth(int controlWidth) { return controlWidth * CopyJob.percent / 100; }

plat::INT_PTR CopyProgressDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        CopyJob.dialog = dialog;
        CopyJob.dialogReady = 1;
        plat::WakeWaiters();
        std::string text = std::string(CopyJob.caption) + CopyJob.fileName;
        SetDlgItemText(dialog, IDC_COPY_TEXT, text.c_str());
        if (CopyJob.done) PostMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            CopyJob.dialogReady = 0;
            CopyJob.dialog = nullptr;
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);  // wakes the worker as well
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {kBarBackgroundColorId, IDOK, DialogPainting.copyBar});
    }
}
