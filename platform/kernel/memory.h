// Physical memory of the machine, with an override for tests of the low-memory roads.
#pragma once

#include <cstdint>

namespace plat {

std::uint64_t PhysicalMemoryBytes();
// A value above 0 replaces the machine's figure; 0 restores it.
void SetPhysicalMemoryOverride(std::uint64_t bytes);

}  // namespace plat
