// Minute reads of a full analysis: InitMinuteReader, ReadMinute, MinuteWithoutSignal.
#include "holdrix/analysis/beats/recording_reader.h"

#include "holdrix/analysis/beats/sample_rings.h"

// Feeds a recording minute by minute into wrap-around rings, one per lead plus one for pacemaker
// marks. A reader is initialised once; each read then fills the same stretch of every ring in use
// and moves the shared write position on. The no-signal test looks back from that position, so it
// belongs between one read and the next.
void InitMinuteReader(MINUTE_READER* r, const BLOCK_INDEX* index, FileHandle file, bool pacerAnalysis) {
    r->index = index;
    r->file = file;
    r->window = HEAD_WINDOW{};
    r->window.handle = file;
    r->leads = index->channelFlags[kFlagCh3] ? 3 : 2;
    r->pacerLead = index->channelFlags[kFlagPacer] != 0;
    r->pacerMask = pacerAnalysis ? 0x8001 : 0x8000;
    for (int l = 0; l < 3; ++l)
        for (std::uint32_t i = 0; i < kDecoderRingSize; ++i) r->ring[l][i] = kZeroLine;
    for (std::uint32_t i = 0; i < kDecoderRingSize; ++i) r->ring[3][i] = 0;
    r->writePos = 0;
    r->missingMinutes = 0;
}

void ReadMinute(MINUTE_READER* r, int row, std::uint32_t* markerPosition) {
    const std::uint32_t p = r->writePos;
    for (int l = 0; l < r->leads; ++l) {
        // Each lead starts from its own copy of the position, so the leads stay aligned in time.
        std::uint32_t at = p;
        if (ReadSignalBlockWithPacer(r->index, r->buffer.get(), row, l + 1, &r->window, &at, kDecoderRingMask, r->ring[l],
                                     markerPosition) < 0) {
            for (std::uint32_t i = 0; i < kSamplesPerMinute; ++i) r->ring[l][(p + i) & kDecoderRingMask] = kZeroLine;
            // Counts lead blocks: a minute absent in three leads adds 3.
            ++r->missingMinutes;
        }
    }
    bool marks = false;
    if (r->pacerLead) {
        std::uint32_t at = p;
        marks = ReadSignalBlockWithPacer(r->index, r->buffer.get(), row, 4, &r->window, &at, kDecoderRingMask, r->ring[3],
                                         markerPosition) >= 0;
    }
    // Runs without a marks lead too, since zeros must replace marks left from an earlier pass
    // round the ring.
    for (std::uint32_t i = 0; i < kSamplesPerMinute; ++i) {
        std::uint16_t& mark = r->ring[3][(p + i) & kDecoderRingMask];
        mark = marks ? static_cast<std::uint16_t>(mark & r->pacerMask) : 0;
    }
    // Seam: the sample before the minute becomes the mean of its neighbours.
    for (int l = 0; l < r->leads; ++l) {
        std::uint16_t* ring = r->ring[l];
        // Needs the new minute's first sample, hence after the reads; neighbours 1000 and 1010
        // give 1005. For the first minute, index 8190 still holds the initial zero line.
        ring[(p - 1) & kDecoderRingMask] =
            static_cast<std::uint16_t>((ring[(p - 2) & kDecoderRingMask] + ring[p & kDecoderRingMask]) / 2);
    }
    r->writePos = (p + kSamplesPerMinute) & kDecoderRingMask;
}

bool MinuteWithoutSignal(const MINUTE_READER* r) {
    // The unsigned subtraction may wrap; the mask brings it back into the ring.
    const std::uint32_t p = (r->writePos - kSamplesPerMinute) & kDecoderRingMask;
    for (int l = 0; l < r->leads; ++l)
        for (std::uint32_t i = 0; i < kSamplesPerMinute; ++i)
            if (r->ring[l][(p + i) & kDecoderRingMask] != kZeroLine) return false;
    return true;
}
