// The analysis result file's header: codec and creation image.
//   EncodeAnalysisHeader / DecodeAnalysisHeader, NewAnalysisHeader
#include <cstring>

#include "holdrix/analysis/beats/analysis_file.h"
#include "platform/kernel/byte_order.h"

// Moves the 338-byte header between its record and its file image one field at a time, so padding
// in the record and the machine's byte order never reach the file. Both directions use the same
// offsets, and a field moved in one must move in the other. The creation image is only a record
// and still has to go through the encoder before it can be written.
void EncodeAnalysisHeader(const ANALYSIS_FILE_HEADER& h, std::uint8_t out[kAnalysisHeaderSize]) {
    out[0] = h.mark;
    PutU32(out + 1, h.beatListStart);
    PutU32(out + 5, h.beatListEnd);
    PutU32(out + 9, h.sectionsStart);
    for (int k = 0; k < kSectionOffsetCount; ++k) PutU32(out + 13 + 4 * k, h.sectionOffsets[k]);
    PutU32(out + 193, h.classTableOffset);
    PutU32(out + 197, h.minuteRecordsOffset);
    PutU32(out + 201, h.creationBlockOffset);
    PutU32(out + 205, h.eventSectionOffset);
    std::memcpy(out + 209, h.bytes209, sizeof h.bytes209);
    PutU32(out + 242, h.spikeTotal);
    std::memcpy(out + 246, h.parms, sizeof h.parms);
}

ANALYSIS_FILE_HEADER DecodeAnalysisHeader(const std::uint8_t in[kAnalysisHeaderSize]) {
    ANALYSIS_FILE_HEADER h{};
    h.mark = in[0];
    h.beatListStart = GetU32(in + 1);
    h.beatListEnd = GetU32(in + 5);
    h.sectionsStart = GetU32(in + 9);
    for (int k = 0; k < kSectionOffsetCount; ++k) h.sectionOffsets[k] = GetU32(in + 13 + 4 * k);
    h.classTableOffset = GetU32(in + 193);
    h.minuteRecordsOffset = GetU32(in + 197);
    h.creationBlockOffset = GetU32(in + 201);
    h.eventSectionOffset = GetU32(in + 205);
    std::memcpy(h.bytes209, in + 209, sizeof h.bytes209);
    h.spikeTotal = GetU32(in + 242);
    std::memcpy(h.parms, in + 246, sizeof h.parms);
    return h;
}
// The fixed runs must join without a gap: 209 + 33 = 242, 246 + 92 = 338 and 13 + 4 x 45 = 193.
// Resizing an array stops the build here.
static_assert(209 + sizeof(ANALYSIS_FILE_HEADER::bytes209) == 242);
static_assert(246 + sizeof(ANALYSIS_FILE_HEADER::parms) == kAnalysisHeaderSize);
static_assert(13 + 4 * kSectionOffsetCount == 193);

ANALYSIS_FILE_HEADER NewAnalysisHeader() {
    ANALYSIS_FILE_HEADER h{};
    // beatListEnd stays 0, below the start of 53,226, so ReadAnalysisHeader refuses this header
    // until the end word is set.
    h.mark = kAnalysisMark;
    h.beatListStart = kBeatListStart;
    h.minuteRecordsOffset = kMinuteRecordsAt;
    h.creationBlockOffset = kCreationBlockAt;
    return h;
}
