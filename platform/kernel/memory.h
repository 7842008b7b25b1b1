// Physical memory of the machine, with an override for tests of the low-memory roads; large
// buffers that are filled whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

std::uint64_t PhysicalMemoryBytes();
// A value above 0 replaces the machine's figure; 0 restores it.
void SetPhysicalMemoryOverride(std::uint64_t bytes);

// A buffer of `bytes` (zero until written), mapped on its own, for data read into it whole.
// Null when there is no room. Freed only by FreeLargeBuffer with the same size.
void* AllocLargeBuffer(std::size_t bytes);
void FreeLargeBuffer(void* buffer, std::size_t bytes);
// The whole large pages (2 MB) inside [at, at + bytes) of such a buffer come as large pages
// where the system gives them, so that filling them takes a few page faults, not hundreds per
// megabyte; the pages at either end stay small, so nothing outside the range is held. Only
// advice: without it the buffer works as well.
void UseLargePages(void* at, std::size_t bytes);

}  // namespace plat
