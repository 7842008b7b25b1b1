// Test support for analysis runs: the parameter block a test gives its recording.
//   DefaultParamsBlock, WriteRecordParams
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "scratch_dir.h"

// The default analysis parameters under the validity word `validity`.
inline RECORD_PARAMS_BLOCK DefaultParamsBlock(std::uint32_t validity = 1) {
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = validity;
    block.parms = DefaultAnalParms();
    return block;
}

// Puts `block` at its place in the recording.
inline void WriteRecordParams(const std::string& path, const RECORD_PARAMS_BLOCK& block) {
    std::uint8_t bytes[kRecordParamsBlockSize];
    EncodeRecordParamsBlock(block, bytes);
    std::string file = testsupport::ReadWholeFile(path);
    file.replace(kRecordParamsOffset, sizeof bytes, reinterpret_cast<const char*>(bytes), sizeof bytes);
    testsupport::WriteWholeFile(path, file);
}
