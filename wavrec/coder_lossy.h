// Pieces of the adaptive lossy coder (method 1) that a writer of its blocks must share with the
// decoder.
//   kLossyDither              the step dither table D[q mod 8][j mod 8]
//   kLossyTemplateSize        entries of one template (in eighths)
//   kLossyTemplates           templates of a channel
//   kLossySymbolBuffer        symbols a channel keeps for its next block's code
//   LossyResetSymbols         the symbol buffer of a reset channel
//   LossyStep                 the step of sample j of a gap or beat
#pragma once

#include <cstdint>
#include <vector>

namespace wavrec {

inline constexpr uint8_t kLossyDither[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0, 1, 0},
    {1, 0, 1, 0, 1, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 0, 1}, {1, 1, 1, 0, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1, 0},
};
inline constexpr uint32_t kLossyTemplateSize = 256;
inline constexpr uint32_t kLossyTemplates = 8;
inline constexpr uint32_t kLossySymbolBuffer = 4096;

// 2,048 symbols around 2^b - 1 upwards (1024 / 2^j of 2^b - 1 + j for j = 0..10, one of
// 2^b - 1 + 11), then the same counts downwards.
void LossyResetSymbols(uint8_t resolution, std::vector<uint32_t>& symbols);

inline int32_t LossyStep(uint32_t q, uint32_t j) { return static_cast<int32_t>(q / 8 + 1 + kLossyDither[q % 8][j % 8]); }

}  // namespace wavrec
