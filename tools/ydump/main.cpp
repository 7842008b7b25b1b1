// hx-ydump YFILE: prints the header of an analysis result file and its beat list, one beat
// a line: number, position (sample index), RR, label word, class index, lead words,
// shape codes, peak-to-peak, QRS duration / 2, attached spikes and a letter (N, V, P
// paced, A artefact, U unmeasured or filler, ? other).
#include <cstdio>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"

namespace {

char Letter(std::uint16_t label) {
    if (label == 0x9000) return 'A';
    if (label & 0x1000) return 'U';
    if (label & 0x0008) return 'V';
    if (label & 0x0040) return 'P';
    if (label & 0x0002) return 'N';
    return '?';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hx-ydump YFILE\n");
        return 2;
    }
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    if (!ReadBeatList(argv[1], &h, &beats, &error)) {
        std::fprintf(stderr, "hx-ydump: %s\n", error.c_str());
        return 1;
    }
    std::printf("# mark=%c beats_at=%u beats_end=%u sections_at=%u minutes_at=%u block_at=%u spike_total=%u\n",
                h.mark, h.beatListStart, h.beatListEnd, h.sectionsStart, h.minuteRecordsOffset, h.creationBlockOffset,
                h.spikeTotal);
    std::printf("# records=%zu blocks=%u\n", beats.size(), (h.beatListEnd - h.beatListStart) / 18262u);
    std::printf("# n position rr label class lead1 lead2 lead3 p2p1 p2p2 qrs1 qrs2 spikes letter\n");
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const BEAT_RECORD& r = beats[i].record;
        std::printf("%zu %u %u 0x%04x %u 0x%04x 0x%04x 0x%04x %u %u %u %u %u %c\n", i, beats[i].position,
                    (r.rrWord >> 1) & 1023, r.label, r.classIndex & 1023, r.leadWord[0], r.leadWord[1], r.leadWord[2],
                    r.peakToPeak[0], r.peakToPeak[1], r.qrsDurationHalf[0], r.qrsDurationHalf[1], r.spikeCount,
                    Letter(r.label));
    }
    return 0;
}
