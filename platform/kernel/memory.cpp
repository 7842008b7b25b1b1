#include "platform/kernel/memory.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {
namespace {
std::atomic<std::uint64_t> g_override{0};
}

std::uint64_t PhysicalMemoryBytes() {
    if (std::uint64_t o = g_override.load()) return o;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void SetPhysicalMemoryOverride(std::uint64_t bytes) { g_override.store(bytes); }

void* AllocLargeBuffer(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* buffer = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return buffer == MAP_FAILED ? nullptr : buffer;
}

void UseLargePages(void* at, std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
    const auto from = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = (from + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (from + bytes) & ~(kLargePage - 1);
    if (bytes == 0 || end <= first) return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* AllocLargePageBuffer(std::size_t bytes) {
    bytes = LargePageRound(bytes);
    if (bytes == 0) return nullptr;
    // Mapped one large page longer, so that a boundary lies within the first one; the slack
    // at either end goes back.
    void* mapped = mmap(nullptr, bytes + kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (from + kLargePageBytes - 1) & ~(std::uintptr_t{kLargePageBytes} - 1);
    if (start > from) munmap(mapped, start - from);
    if (const std::uintptr_t tail = from + kLargePageBytes - start) munmap(reinterpret_cast<void*>(start + bytes), tail);
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void* GrowLargePageBuffer(void* buffer, std::size_t bytes, std::size_t larger) {
    void* grown = AllocLargePageBuffer(larger);
    if (!grown || !buffer) return grown;
    // Both start on a boundary, so the large pages move as they are. A system that moves
    // only a range of one mapping (a buffer grown before may be two) gets the bytes copied.
    if (mremap(buffer, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
        std::memcpy(grown, buffer, bytes);
        munmap(buffer, bytes);
    }
    return grown;
}

void FreeLargeBuffer(void* buffer, std::size_t bytes) {
    if (buffer) munmap(buffer, bytes);
}

}  // namespace plat
