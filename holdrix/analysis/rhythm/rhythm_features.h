// Label refinement of short recordings with a rhythm code, from each beat's neighbourhood.
//   FEATURE_ENTRY           one beat: first word, label and the measures the passes read
//   FeatureEntryOf          a beat record's entry
//   RefineByNeighbourhood   pass A: V beats in noise become artefacts, or N for some codes
//   RefineArtefacts         pass B: artefacts that look like beats get the not-relabelled bit
//   RefineShortRecording    both passes, when the recording has 15..35 minutes and a code
//   CollectRhythmFeatures   the same on a result file (declared in rhythm_stages.h)
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"

struct FEATURE_ENTRY {
    std::uint16_t word;        // first word; w = bits 0..10
    std::uint16_t label;
    std::uint8_t bytes[8];     // [0..3] record bytes 87, 88, 90, 91; [4] min(79 + 80, 250);
                               // [5] min(81 + 82, 250); [6], [7] bytes 85, 86
    std::int32_t values[4];    // areas 103 + 107 + 111, 105 + 109 + 113; words 118, 120
};

// Byte k of the entry as the passes number them (4 .. 11).
inline int FeatureByte(const FEATURE_ENTRY& e, int k) { return e.bytes[k - 4]; }

FEATURE_ENTRY FeatureEntryOf(const BEAT_RECORD& r);
void RefineByNeighbourhood(std::vector<FEATURE_ENTRY>& list, int rhythmCode);
void RefineArtefacts(std::vector<FEATURE_ENTRY>& list, int rhythmCode);
void RefineShortRecording(std::vector<FEATURE_ENTRY>& list, int minutes, int rhythmCode);
