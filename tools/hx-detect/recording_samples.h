// Test support: the samples of a recording ('X' file), minute by minute through the
// recording's own block readers, and its amplitude scale words.
//   RECORDING_SAMPLES, ReadRecordingSamples, LooksLikeRecordingName
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RECORDING_SAMPLES {
    std::vector<std::vector<std::uint16_t>> leads;  // 2 or 3 leads
    float a = 0, b = 0, c = 0;                      // scale words 18, 22 (x 1000) and 20
    int minutes = 0;
};

// False with a message in *error when the file is no readable recording.
bool ReadRecordingSamples(const std::string& path, RECORDING_SAMPLES* out, std::string* error);
// A name whose three-letter extension begins with 'X'.
bool LooksLikeRecordingName(const std::string& path);
