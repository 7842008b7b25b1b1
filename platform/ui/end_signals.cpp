// The end the system asks of the program, taken as the display's loss is.
//   WatchEndSignals, HoldEndSignals, StopWatchingEndSignals, EndSignal, EndSignalName
#include "platform/ui/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

// Turns SIGTERM, SIGHUP and SIGINT into an orderly close of the program. The handler records the
// first signal and writes a byte to a pipe; the watcher thread, blocked on that pipe, then cancels
// the open dialogs and posts WM_CLOSE to the main window. The two threads share only atomics and
// the pipe, while g_mutex keeps starting and stopping apart.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read by the handler: lock-free atomics and the pipe's write end only.
std::atomic<int> g_signal{0};
std::atomic<int> g_wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<bool> g_held{false};
std::atomic<bool> g_stopping{false};
std::mutex g_mutex;  // WatchEndSignals / StopWatchingEndSignals
std::thread g_watcher;
int g_pipe[2] = {-1, -1};
struct sigaction g_before[std::size(kSignals)];

void OnEndSignal(int number) {
    const int saved = errno;
    int none = 0;
    // Only a 0 is replaced: SIGTERM followed by SIGINT still reads as SIGTERM.
    g_signal.compare_exchange_strong(none, number);
    const int fd = g_wakeFd.load();
    if (fd >= 0) {
        // The write end is non-blocking. A full pipe refuses the byte, but the bytes already in it
        // wake the watcher just as well.
        const char byte = 1;
        (void)!write(fd, &byte, 1);
    }
    // The interrupted code may be about to read errno, which write can change.
    errno = saved;
}

// Every dialog of every thread ends as Cancel (the outer ones too: their loops look once the
// inner ones returned), then the main window is asked to close.
void EndTheRun(HWND main) {
    std::vector<HWND> dialogs;
    {
        // Handles are collected first so that EndDialog runs after this lock is released.
        std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
        for (HWND hwnd : detail::AllWindows())
            if (detail::Window* w = detail::FindWin(hwnd); w && w->dlgProc) dialogs.push_back(hwnd);
    }
    for (HWND dialog : dialogs) EndDialog(dialog, IDCANCEL);
    PostMessage(main, WM_CLOSE, 0, 0);
}

void Watch(int readFd, HWND main) {
    bool ended = false;
    for (;;) {
        pollfd fd{readFd, POLLIN, 0};
        if (poll(&fd, 1, -1) < 0 && errno != EINTR) return;
        char drain[64];
        // Emptying the pipe merges several signals into one wake-up; the non-blocking read ends
        // the loop once nothing is left.
        while (read(readFd, drain, sizeof drain) > 0) {
        }
        if (g_stopping) return;
        // A held signal stays in g_signal for EndSignal but closes nothing.
        if (g_signal.load() != 0 && !ended && !g_held) {
            ended = true;
            EndTheRun(main);
        }
    }
}

}  // namespace

bool WatchEndSignals(HWND main) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_watcher.joinable()) return true;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_signal = 0;
    g_held = false;
    g_stopping = false;
    g_wakeFd = g_pipe[1];
    g_watcher = std::thread(Watch, g_pipe[0], main);
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Handlers go in last, when the pipe and the watcher are ready for them.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_before[i]);
    return true;
}

void HoldEndSignals() { g_held = true; }

void StopWatchingEndSignals() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_watcher.joinable()) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_before[i], nullptr);
    g_stopping = true;
    // Wakes the endless poll; g_stopping is already set, so the watcher returns before it looks at
    // g_signal.
    const char byte = 0;
    (void)!write(g_pipe[1], &byte, 1);
    g_watcher.join();
    g_wakeFd = -1;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_signal = 0;
}

int EndSignal() { return g_signal.load(); }

const char* EndSignalName(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}

}  // namespace plat
