// Threads, mutexes and events.
//   Thread   created suspended, then resumed; a cancel request that the worker polls in
//            place of termination; join. The worker body receives its own Thread.
//   Mutex    recursive within a thread, like the kernel mutexes the program uses
//   Event    manual- or auto-reset, with a bounded wait
//   RunWhenIdle  the calling thread gets a core only when no other thread wants it
//   SetThreadSignalHook  called after any Thread ends or is asked to cancel, so that a side
//            that waits for either (the window layer's waits) wakes at once
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

class Thread {
public:
    using Body = std::function<std::uint32_t(Thread&)>;

    // Creates the thread suspended: the body starts only after Resume().
    explicit Thread(Body body);
    ~Thread();  // requests cancel, resumes and joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Resume();
    void RequestCancel();
    bool CancelRequested() const { return cancel_.load(); }
    // Waits for the body to end and returns its exit code; resumes a suspended thread first.
    std::uint32_t Join();
    bool Finished() const { return finished_.load(); }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    Body body_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool resumed_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::uint32_t exitCode_ = 0;
};

// For work that only gets ahead of a later need: it never delays the threads that wait for
// it elsewhere. Only advice: where the system refuses, the thread keeps its priority.
void RunWhenIdle();

// One hook for the whole program (null: none); it must not block.
void SetThreadSignalHook(void (*hook)());

using Mutex = std::recursive_mutex;

class Event {
public:
    explicit Event(bool manualReset = true, bool initiallySet = false)
        : manual_(manualReset), set_(initiallySet) {}
    void Set();
    void Reset();
    // True when the event was set within the time; an infinite wait is timeoutMs < 0.
    bool Wait(int timeoutMs = -1);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

}  // namespace plat
