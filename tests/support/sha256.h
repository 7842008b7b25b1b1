// SHA-256 (FIPS 180-4) of a byte range, as lowercase hex, for tests that hold stored
// digests of what the program writes.
//   Sha256Hex
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

}  // namespace testsupport
