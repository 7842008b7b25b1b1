// The default analysis parameters written into a recording's parameter block, as the
// program writes them before every analysis: for the analysis tool and the benchmark.
//   WriteDefaultParameters
//   THRESHOLD_SETTING / ParseThresholdSetting / WriteThresholdSettings   hx-analyse --param
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes the block (validity word 1, the default parameters) at its place in the
// recording; false when the file cannot be opened, is too short to hold the block or the
// write fails.
bool WriteDefaultParameters(const std::string& path);

// One of the ten event thresholds by its field name in the parameter record
// (svesPrematurity, svtRate, vesPrematurity, vtRate, rOnT, pauseSeconds, longRr, bradyRate,
// stElevation, stDepression) and its new value.
struct THRESHOLD_SETTING {
    std::size_t offset;  // in the 92-byte record
    std::uint16_t value;
};

// "NAME=VALUE" with VALUE 0 .. 65535; false (and why in *error) for anything else.
bool ParseThresholdSetting(const std::string& text, THRESHOLD_SETTING* setting, std::string* error);
// Writes the values into the record inside the recording's parameter block, in order;
// false when the file cannot be opened, is too short to hold the block or a write fails.
bool WriteThresholdSettings(const std::string& path, const std::vector<THRESHOLD_SETTING>& settings);
