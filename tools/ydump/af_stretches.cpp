// Fibrillation stretches of a beat list: FibrillationStretches, PrintFibrillationStretches.
#include "tools/ydump/af_stretches.h"

#include <cstdio>

// Walks the list once in its order. A flagged beat after an unflagged one opens a stretch with no
// beats yet, and the step below counts it, so a lone beat gives equal ends and beats 1.
std::vector<AF_STRETCH> FibrillationStretches(const std::vector<BEAT_LIST_ENTRY>& beats) {
    std::vector<AF_STRETCH> out;
    bool open = false;
    for (const BEAT_LIST_ENTRY& b : beats) {
        const bool af = (b.record.rrWord & 0x2000) != 0;
        if (af && !open) out.push_back(AF_STRETCH{b.position, b.position, 0});
        if (af) {
            out.back().to = b.position;
            ++out.back().beats;
        }
        // Flags 1 1 0 1 thus give two stretches, of 2 and 1 beats.
        open = af;
    }
    return out;
}

void PrintFibrillationStretches(const std::vector<BEAT_LIST_ENTRY>& beats) {
    int total = 0;
    for (const AF_STRETCH& s : FibrillationStretches(beats)) {
        std::printf("af %u %u %d\n", s.from, s.to, s.beats);
        total += s.beats;
    }
    std::printf("af_beats=%d of %zu\n", total, beats.size());
}
