// The copy job: a worker thread moves a working file's bytes while the UI thread shows the
// copy-progress dialog 357 with its bar.
//   COPY_JOB / CopyJob                       the one job (one copy at a time)
//   ReadWithProgress / WriteWithProgress     move the bytes; return the items moved
//   CopyProgressDlgProc                      the dialog (its bar is item 1230)
//   CopyBarWidth                             the bar's width for a control width now
#pragma once

#include <atomic>
#include <cstddef>

#include "holdrix/base/file_layer.h"
#include "platform/kernel/thread.h"
#include "platform/ui/ui_types.h"

struct COPY_JOB {
    plat::Thread* thread = nullptr;  // the worker while it runs
    std::atomic<plat::HWND> dialog{nullptr};
    std::atomic<int> percent{0};     // 0-100
    const char* caption = "";        // "rd: " or "wr: "
    const char* fileName = "";
    void* buffer = nullptr;
    std::size_t itemSize = 0;
    std::size_t itemCount = 0;
    FileHandle file = 0;
    bool write = false;
    std::atomic<std::size_t> result{0};  // items moved
    std::atomic<int> dialogReady{0};
    std::atomic<int> done{0};  // the worker has moved what it will move
    std::atomic<int> noDialog{0};  // the dialog could not be shown: the worker goes on without it
    std::atomic<int> running{0};  // a job holds the record (from its start to its return)
};

extern COPY_JOB CopyJob;

// `name` is what the dialog shows after the caption (the file's stored path). A copy asked
// for while another one runs (from a paint or a timer inside the running one's dialog loop,
// or from another thread) moves its bytes at once on the calling thread, without a dialog.
std::size_t ReadWithProgress(void* buffer, std::size_t size, std::size_t count, FileHandle file, const char* name = "");
std::size_t WriteWithProgress(const void* buffer, std::size_t size, std::size_t count, FileHandle file,
                              const char* name = "");

plat::INT_PTR CopyProgressDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
int CopyBarWidth(int controlWidth);
