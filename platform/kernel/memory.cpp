#include "platform/kernel/memory.h"

#include <atomic>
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

}  // namespace plat
