// The working files' buffers filled piece by piece.
//   DeferMemoryFile, StartMemoryFill, FillMemoryFile, FillWholeMemoryFile, DropMemoryFill,
//   WaitForMemoryFill, StopMemoryFill, MemoryFillDone, HoldMemoryFillThread
// Each file of the table has its pieces' flags and a lock: a piece is read once, by whoever
// needs it first (an access, or the filling thread), under the lock; an access that finds its
// pieces read goes on without taking it.
#include "holdrix/base/memory_files_fill.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "holdrix/base/memory_files.h"
#include "platform/kernel/thread.h"

namespace {

struct PIECES {
    std::mutex lock;
    plat::KFile* file = nullptr;  // open while pieces are left to read
    std::size_t length = 0;
    std::size_t count = 0;
    std::unique_ptr<std::atomic<bool>[]> read;
    std::size_t left = 0;  // under the lock
    std::atomic<bool> settled{true};  // nothing left to read
};

// Never destroyed: a program that ends without stopping the fill leaves the thread reading
// into state that stays valid to the process's last instant.
PIECES* const g_pieces = new PIECES[3];
std::thread* g_filler = nullptr;
std::atomic<bool> g_stop{false};
bool g_threadHeld = false;

// Under the file's lock.
void Settle(PIECES& p) {
    if (p.file) plat::KFileClose(p.file);
    p.file = nullptr;
    p.left = 0;
    p.settled.store(true, std::memory_order_release);
}

void ReadPiece(int f, std::size_t i) {
    PIECES& p = g_pieces[f];
    const std::lock_guard<std::mutex> hold(p.lock);
    if (!p.file || p.read[i].load(std::memory_order_relaxed)) return;
    const std::size_t from = i * kMemFilePiece;
    const std::size_t bytes = std::min(kMemFilePiece, p.length - from);
    std::uint8_t* at = MemFiles.file[f].start + from;
    const std::int64_t got = plat::KFileReadAt(p.file, static_cast<std::int64_t>(from), at, static_cast<std::int64_t>(bytes));
    // A file shortened by another program since the load: what it no longer holds reads as
    // zeros (the write-back sees the change and does not go over it).
    const std::size_t kept = got < 0 ? 0 : static_cast<std::size_t>(got);
    if (kept < bytes) std::memset(at + kept, 0, bytes - kept);
    p.read[i].store(true, std::memory_order_release);
    if (--p.left == 0) Settle(p);
}

}  // namespace

void DeferMemoryFile(int f, plat::KFile* file, std::size_t length) {
    PIECES& p = g_pieces[f];
    const std::lock_guard<std::mutex> hold(p.lock);
    if (p.file) plat::KFileClose(p.file);
    p.file = file;
    p.length = length;
    p.count = (length + kMemFilePiece - 1) / kMemFilePiece;
    p.read.reset(new std::atomic<bool>[p.count]);
    for (std::size_t i = 0; i < p.count; ++i) p.read[i].store(false, std::memory_order_relaxed);
    p.left = p.count;
    p.settled.store(false, std::memory_order_release);
}

void StartMemoryFill() {
    if (g_threadHeld || MemoryFillDone()) return;
    g_stop.store(false);
    g_filler = new std::thread([] {
        plat::RunWhenIdle();
        // The result first: a record's first screen reads it nearly whole (its trends and
        // marks), and of the recording only the minutes it shows.
        for (int f : {kMemY, kMemX, kMemQ}) {
            PIECES& p = g_pieces[f];
            for (std::size_t i = 0; i < p.count && !p.settled.load(std::memory_order_acquire); ++i) {
                if (g_stop.load()) return;
                if (!p.read[i].load(std::memory_order_acquire)) ReadPiece(f, i);
            }
        }
    });
}

void FillMemoryFile(int f, std::size_t from, std::size_t to) {
    PIECES& p = g_pieces[f];
    if (p.settled.load(std::memory_order_acquire)) return;
    to = std::min(to, p.length);
    for (std::size_t i = from / kMemFilePiece; from < to && i <= (to - 1) / kMemFilePiece; ++i)
        if (!p.read[i].load(std::memory_order_acquire)) ReadPiece(f, i);
}

void FillWholeMemoryFile(int f) { FillMemoryFile(f, 0, g_pieces[f].length); }

void DropMemoryFill(int f) {
    PIECES& p = g_pieces[f];
    const std::lock_guard<std::mutex> hold(p.lock);
    Settle(p);
}

void WaitForMemoryFill() {
    if (!g_filler) return;
    g_filler->join();
    delete g_filler;
    g_filler = nullptr;
}

void StopMemoryFill() {
    g_stop.store(true);
    WaitForMemoryFill();
    for (int f = kMemX; f <= kMemQ; ++f) DropMemoryFill(f);
}

bool MemoryFillDone() {
    for (int f = kMemX; f <= kMemQ; ++f)
        if (!g_pieces[f].settled.load(std::memory_order_acquire)) return false;
    return true;
}

void HoldMemoryFillThread(bool held) { g_threadHeld = held; }
