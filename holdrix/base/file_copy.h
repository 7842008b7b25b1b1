// Block-wise file copies for the archive, download and analysis roads.
//   CopyFileBlocks              copies a file in blocks of 40,000 bytes; 1, or -1 after a message
//   CopyFileWithProgress        the same, keeping the percentage done in the caller's 32-bit value
//   CopyFileWithShortProgress   the same with a 16-bit value
// The messages are plain system boxes under "ERROR"; a copy that fails part-way deletes the
// target it started, so no truncated copy is left behind.
#pragma once

#include <atomic>
#include <cstdint>

constexpr long kCopyBlockBytes = 40000;

int CopyFileBlocks(const char* from, const char* to);
int CopyFileWithProgress(const char* from, const char* to, std::atomic<std::int32_t>* percentage);
int CopyFileWithShortProgress(const char* from, const char* to, std::atomic<std::int16_t>* percentage);
