/*
 * Starts each worker's system thread at once but parks it on a condition variable until Resume,
 * then runs the body and stores its exit code. Cancelling only sets a flag that the body must
 * poll. The signal hook is called after the finished or cancel flag is set, so a waiter it wakes
 * finds the new state.
 */
#include "platform/kernel/thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

namespace plat {
namespace {

std::atomic<void (*)()> g_signalHook{nullptr};

void Signal() {
    if (void (*hook)() = g_signalHook.load()) hook();
}

}  // namespace

void RunWhenIdle() {
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

void SetThreadSignalHook(void (*hook)()) { g_signalHook.store(hook); }

Thread::Thread(Body body) : body_(std::move(body)) {
    thread_ = std::thread([this] {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return resumed_; });
        }
        exitCode_ = body_(*this);
        finished_.store(true);
        Signal();
    });
}

Thread::~Thread() {
    // Cancel comes first because Join resumes a thread still suspended: its body does run, but
    // sees the request from its start.
    RequestCancel();
    Join();
}

void Thread::RequestCancel() {
    cancel_.store(true);
    Signal();
}

void Thread::Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    resumed_ = true;
    cv_.notify_all();
}

std::uint32_t Thread::Join() {
    Resume();
    if (thread_.joinable()) thread_.join();
    return exitCode_;
}

void Event::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    if (manual_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return set_; };
    bool ok;
    if (timeoutMs < 0) {
        cv_.wait(lock, ready);
        ok = true;
    } else {
        ok = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    // Cleared under the same lock that saw it set, so one Set of an auto-reset event lets a single
    // waiter through.
    if (ok && !manual_) set_ = false;
    return ok;
}

}  // namespace plat
