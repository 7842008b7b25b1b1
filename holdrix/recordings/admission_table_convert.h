// Conversions of the admission table from its older sizes: version 1 (3,744 bytes) to
// version 2 (4,731 bytes) to the current 6,103 bytes. Each new table starts as a copy of
// the old one (the rest zero) and then has its lists and diary blocks moved to their new
// places.
//   kIhTabV1Size, kIhTabV2Size, ConvertAdmissionTableV1toV2, ConvertAdmissionTableV2toV3
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kIhTabV1Size = 3744;
constexpr std::size_t kIhTabV2Size = 4731;

void ConvertAdmissionTableV1toV2(const std::uint8_t* oldTable, std::uint8_t* newTable);
void ConvertAdmissionTableV2toV3(const std::uint8_t* oldTable, std::uint8_t* newTable);
