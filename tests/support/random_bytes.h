// Test support: the same random bytes on every run, for the damaged inputs of the tests.
//   RandomBytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// `size` bytes of a linear congruential sequence started at `seed`.
inline std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

}  // namespace testsupport
