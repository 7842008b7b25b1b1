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

// A buffer for data written into it piece by piece from its start (zero until written), in
// large pages from end to end where the system gives them: `bytes` is rounded up to whole
// large pages (LargePageRound) and the buffer starts on a large-page boundary. Every large
// page touched is held whole, so it suits data that fills what it touches. Null when there
// is no room. Freed by FreeLargeBuffer with the rounded size.
constexpr std::size_t kLargePageBytes = std::size_t{1} << 21;
constexpr std::size_t LargePageRound(std::size_t bytes) { return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }
void* AllocLargePageBuffer(std::size_t bytes);
// Such a buffer of `bytes` made `larger` (both whole large pages): its pages are moved into
// the front of a new buffer (copied only where the system cannot move them). Null when there
// is no room; the old buffer is then as it was.
void* GrowLargePageBuffer(void* buffer, std::size_t bytes, std::size_t larger);

}  // namespace plat
