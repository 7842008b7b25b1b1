#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/kernel/memory.h"

TEST(LargeBufferTest, BufferComesZeroedKeepsItsBytesUnderLargePagesAndTakesWritesToItsLastByte) {
    const std::size_t size = (3u << 20) + 12345;  // not a whole number of large pages
    auto* buffer = static_cast<std::uint8_t*>(plat::AllocLargeBuffer(size));
    ASSERT_NE(buffer, nullptr);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < size; i += 4093) nonZero += buffer[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    EXPECT_EQ(buffer[size - 1], 0);
    buffer[7] = 1;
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
