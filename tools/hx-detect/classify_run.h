// Tool support: the beat list of a sample array with its classes. Detection runs with the
// QRS mixer into a result file; then the template ranking, the class merging, the three
// N/V classification passes, the class re-learning and the QRS-mix classes run over it, as
// a full analysis runs them after detection. For comparisons each beat then takes its
// class's label (not for undecided classes, nor for beats whose label has 0x0001).
//   CLASSIFY_SUMMARY, RunClassifiedBeatList
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "detect_harness.h"

struct CLASSIFY_SUMMARY {
    int templates[2];             // shape codes learned per lead by the template ranking
    int classes;                  // populated classes
    // classes and their beats by final label: N, V, B, A, 1 (no width), undecided, other
    int classCount[7];
    long beatCount[7];
    std::uint32_t records;        // beat records in the list
    std::uint32_t mixItems;
    // one line per populated class in falling population: index, population, codes, label,
    // counted beats, widths, scores, atrial percentage
    std::vector<std::string> classLines;
};
enum SummaryRow : int { kRowN, kRowV, kRowB, kRowA, kRowNoWidth, kRowUndecided, kRowOther };

// Writes the result file at `path` (replaced). False with a reason when a stage fails.
bool RunClassifiedBeatList(const std::vector<std::vector<std::uint16_t>>& samples, const HARNESS_OPTIONS& options,
                           const std::string& path, CLASSIFY_SUMMARY* summary, std::string* error);
