// The fibrillation stretches of a beat list, as hx-ydump --af prints them.
//   AF_STRETCH, FibrillationStretches, PrintFibrillationStretches
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"

struct AF_STRETCH {
    std::uint32_t from, to;  // positions (samples) of the first and the last beat
    int beats;
};

// Runs of beats whose first word has the fibrillation bit (0x2000).
std::vector<AF_STRETCH> FibrillationStretches(const std::vector<BEAT_LIST_ENTRY>& beats);
// "af FROM TO BEATS" a stretch, then "af_beats=N of M".
void PrintFibrillationStretches(const std::vector<BEAT_LIST_ENTRY>& beats);
