// The default analysis parameters written into a recording's parameter block, as the
// program writes them before every analysis: for the analysis tool and the benchmark.
//   WriteDefaultParameters
#pragma once

#include <string>

// Writes the block (validity word 1, the default parameters) at its place in the
// recording; false when the file cannot be opened, is too short to hold the block or the
// write fails.
bool WriteDefaultParameters(const std::string& path);
