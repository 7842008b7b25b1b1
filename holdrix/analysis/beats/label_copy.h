// The class labels copied into the beat list of an analysis result file, block by block,
// each block written back at its place.
//   PropagateLabels      the label copy of a full analysis
//   RelabelFromClasses   the label copy of a re-classification
//   RUN_LIMITS, RunLimitsFor   minimum artefact run and maximum gap from the noise limits
//   RelabelShortRuns     noisy beats and short gaps between artefact runs become artefacts
//   StoreClassTable      the class table written at the offset in header word 193
// A beat label with 0x0001 was set by the operator and is never changed here; a beat whose
// word 0 carries 0x1000 is excluded from relabelling; a class label with 0x2000 gives its
// beats no label.
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/class_table.h"
#include "holdrix/base/file_layer.h"

constexpr std::uint16_t kBeatExcluded = 0x1000;  // in the beat's word 0

// Each returns false when the beat list cannot be read or written back (a damaged file);
// blocks before the failing one stay written.
bool PropagateLabels(FileHandle file, const CLASS_ENTRY* classes);
bool RelabelFromClasses(FileHandle file, CLASS_ENTRY* classes);

struct RUN_LIMITS {
    int minimumRun;  // last index minus first index of the artefact run before a gap
    int maximumGap;  // a gap is relabelled when its last minus first index is below this
};
// s: the sum of the two noise limits.
RUN_LIMITS RunLimitsFor(int s);

// noiseLimit: bytes 89 and 90 of the analysis parameter record.
bool RelabelShortRuns(FileHandle file, CLASS_ENTRY* classes, const std::uint8_t noiseLimit[2]);

// False when the header cannot be read, its offset is 0 or lies behind the file's end, or
// the write fails.
bool StoreClassTable(FileHandle file, const CLASS_ENTRY* classes);
