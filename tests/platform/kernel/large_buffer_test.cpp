/*
 * Exercises two kinds of large buffer through raw byte access. The first has an arbitrary size and
 * takes large-page requests over parts of itself; the second is aligned to a large page, sized in
 * whole ones and can grow. Both must start zeroed, keep written bytes, and be released with their
 * current size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/kernel/memory.h"

TEST(LargeBufferTest, BufferComesZeroedKeepsItsBytesUnderLargePagesAndTakesWritesToItsLastByte) {
    const std::size_t size = (3u << 20) + 12345;  // not a whole number of large pages
    auto* buffer = static_cast<std::uint8_t*>(plat::AllocLargeBuffer(size));
    ASSERT_NE(buffer, nullptr);
    std::size_t nonZero = 0;
    // The stride is just under 4096, so every 4 KiB stretch is sampled without reading each byte;
    // the last byte is checked separately because the stride can skip it.
    for (std::size_t i = 0; i < size; i += 4093) nonZero += buffer[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    EXPECT_EQ(buffer[size - 1], 0);
    buffer[7] = 1;
    // This range starts and ends off any page boundary and covers byte 7, whose value must
    // survive.
    plat::UseLargePages(buffer + 3, size - 5);
    plat::UseLargePages(buffer, 0);
    plat::UseLargePages(buffer + 1, 100);  // no whole large page inside
    EXPECT_EQ(buffer[7], 1);
    std::memset(buffer, 0xA5, size);
    EXPECT_EQ(buffer[size - 1], 0xA5);
    plat::FreeLargeBuffer(buffer, size);
    EXPECT_EQ(plat::AllocLargeBuffer(0), nullptr);
    plat::FreeLargeBuffer(nullptr, 0);
}

TEST(LargeBufferTest, ALargePageBufferStartsOnABoundaryAndGrowsKeepingEveryByte) {
    EXPECT_EQ(plat::AllocLargePageBuffer(0), nullptr);
    EXPECT_EQ(plat::LargePageRound(1), plat::kLargePageBytes);
    EXPECT_EQ(plat::LargePageRound(plat::kLargePageBytes), plat::kLargePageBytes);
    const std::size_t first = plat::LargePageRound(1000), larger = plat::LargePageRound((5u << 20) + 1);
    auto* buffer = static_cast<std::uint8_t*>(plat::AllocLargePageBuffer(1000));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % plat::kLargePageBytes, 0u);
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, so misplaced
    // data shows up unless it moved by a multiple of 256.
    for (std::size_t i = 0; i < first; ++i) buffer[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // Growth takes the rounded sizes, not the 1000 requested, and the old pointer is not used
    // after it.
    auto* grown = static_cast<std::uint8_t*>(plat::GrowLargePageBuffer(buffer, first, larger));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % plat::kLargePageBytes, 0u);
    std::size_t wrong = 0, nonZero = 0;
    for (std::size_t i = 0; i < first; ++i) wrong += grown[i] != static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t i = first; i < larger; i += 4093) nonZero += grown[i] != 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(nonZero, 0u);
    // Marks the far end, so the later rounds prove that bytes beyond the first block are carried
    // over too.
    grown[larger - 1] = 9;
    // Grown again and again (a buffer grown before may lie in two mappings).
    std::size_t size = larger;
    for (int round = 0; round < 3; ++round) {
        const std::size_t next = size + plat::kLargePageBytes;
        auto* again = static_cast<std::uint8_t*>(plat::GrowLargePageBuffer(grown, size, next));
        ASSERT_NE(again, nullptr);
        grown = again;
        size = next;
    }
    wrong = 0;
    for (std::size_t i = 0; i < first; ++i) wrong += grown[i] != static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(grown[larger - 1], 9);
    EXPECT_EQ(grown[size - 1], 0);
    plat::FreeLargeBuffer(grown, size);
    // Growing from nothing is a new buffer.
    auto* fresh = static_cast<std::uint8_t*>(plat::GrowLargePageBuffer(nullptr, 0, 10));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh[0], 0);
    // The request for 10 bytes occupies a whole large page, so the rounded size is what gets
    // released.
    plat::FreeLargeBuffer(fresh, plat::LargePageRound(10));
}
