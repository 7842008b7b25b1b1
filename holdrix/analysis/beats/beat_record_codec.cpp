// Codecs of the stored beat records: BeatRecord, BeatBlock and the QRS-mix item.
//   EncodeBeatRecord / DecodeBeatRecord, EncodeBeatBlock / DecodeBeatBlock,
//   EncodeQrsMixItem / DecodeQrsMixItem
#include <cstring>

#include "holdrix/analysis/beats/beat_block.h"
#include "platform/kernel/byte_order.h"

namespace {

// Converts beat records, beat blocks and QRS-mix items between their structs and fixed
// little-endian byte layouts, with each field at an explicit offset, so struct padding never
// reaches the bytes. A beat record goes through a single field walk whose direction is a template
// parameter, and the block functions run that walk once per slot behind the block head. The
// QRS-mix item has separate encode and decode bodies, which have to be changed together. Only the
// block decoder can refuse its input.
constexpr std::size_t kLeadLevelsAt[3] = {25, 43, 61};

// One codec walks both directions, so encode and decode cannot drift apart.
template <bool kWrite>
struct Walker {
    // Not owned. With kWrite false these bytes are only read, which the const_cast in
    // DecodeBeatRecord relies on.
    std::uint8_t* bytes;
    void U8(std::size_t at, std::uint8_t& v) {
        if constexpr (kWrite) bytes[at] = v; else v = bytes[at];
    }
    void S8(std::size_t at, std::int8_t& v) {
        if constexpr (kWrite) bytes[at] = static_cast<std::uint8_t>(v); else v = static_cast<std::int8_t>(bytes[at]);
    }
    // Goes through the byte-order helpers because many fields sit at odd offsets, such as 45 or
    // 165, where direct 16-bit access would be misaligned.
    void U16(std::size_t at, std::uint16_t& v) {
        if constexpr (kWrite) PutU16(bytes + at, v); else v = GetU16(bytes + at);
    }
    void S16(std::size_t at, std::int16_t& v) {
        if constexpr (kWrite) PutU16(bytes + at, static_cast<std::uint16_t>(v));
        else v = static_cast<std::int16_t>(GetU16(bytes + at));
    }
    void U32(std::size_t at, std::uint32_t& v) {
        if constexpr (kWrite) PutU32(bytes + at, v); else v = GetU32(bytes + at);
    }
    void Raw(std::size_t at, std::uint8_t* v, std::size_t n) {
        if constexpr (kWrite) std::memcpy(bytes + at, v, n); else std::memcpy(v, bytes + at, n);
    }
};

// The offsets are the stored format: moving one makes existing records unreadable. The calls are
// grouped by loop, not by offset, so check a new field against all the loops for overlap.
template <bool kWrite>
void WalkBeatRecord(Walker<kWrite> w, BEAT_RECORD& r) {
    w.U16(0, r.rrWord);
    w.U16(2, r.previousLabel);
    w.U16(4, r.label);
    for (int l = 0; l < 3; ++l) w.U16(6 + 2 * l, r.leadWord[l]);
    w.U16(12, r.classIndex);
    w.Raw(14, r.bytes14, sizeof r.bytes14);
    // A lead's levels take 18 bytes, six single ones and twelve ST levels: lead 0 fills 25 to 42,
    // lead 1 43 to 60 and lead 2 61 to 78, just before the noise scores at 79.
    for (int l = 0; l < 3; ++l) {
        std::size_t at = kLeadLevelsAt[l];
        BEAT_LEAD_LEVELS& g = r.levels[l];
        w.U8(at, g.stPosition);
        w.U8(at + 1, g.preQrsPosition);
        w.U16(at + 2, g.isoelectric);
        w.S8(at + 4, g.prLevel);
        w.S8(at + 5, g.preOnsetLevel);
        for (int k = 0; k < 12; ++k) w.S8(at + 6 + k, g.stLevels[k]);
    }
    for (int l = 0; l < 3; ++l) {
        w.U8(79 + 2 * l, r.noiseScore[l]);
        w.U8(80 + 2 * l, r.shapeNoiseScore[l]);
        w.U8(87 + l, r.peakToPeak[l]);
        w.U8(94 + l, r.morphology[l]);
        w.U8(115 + l, r.postFit2[l]);
        w.S16(122 + 2 * l, r.postFit3[l]);
        w.U8(148 + l, r.postFit1[l]);
    }
    for (int l = 0; l < 2; ++l) {
        w.U8(85 + l, r.qrsDurationHalf[l]);
        w.U8(90 + l, r.detectorValue1[l]);
        w.U8(92 + l, r.detectorValue3[l]);
        // Stored wave by wave with the two leads side by side, although the struct is indexed lead
        // first. For k = 2 and l = 1 the width is at 97 + 4 + 1 = 102 and the area at 103 + 8 + 2
        // = 113.
        for (int k = 0; k < 3; ++k) {
            w.U8(97 + 2 * k + l, r.waveWidth[l][k]);
            w.S16(103 + 4 * k + 2 * l, r.waveArea[l][k]);
        }
        w.S16(118 + 2 * l, r.postAmplitude[l]);
        w.U8(140 + l, r.atrialDistance[l]);
        w.U8(142 + l, r.filteredAtrial[l]);
        w.S16(144 + 2 * l, r.ectopyScore[l]);
        w.U16(165 + 2 * l, r.waveReason[l]);
    }
    w.S16(128, r.postAmplitudeLead3);
    w.Raw(130, r.bytes130, sizeof r.bytes130);
    w.U32(132, r.mixItem);
    w.S16(136, r.classNumber);
    w.U16(138, r.classCode);
    for (int k = 0; k < 4; ++k) w.U16(151 + 2 * k, r.waveCheck[k]);
    w.U8(159, r.byte159);
    w.U32(160, r.spikeIndex);
    w.U8(164, r.spikeCount);
}

}  // namespace

void EncodeBeatRecord(const BEAT_RECORD& record, std::uint8_t out[kBeatRecordSize]) {
    // The const_cast only lets both directions share one signature: with kWrite true the walker
    // reads the record and writes to out.
    WalkBeatRecord(Walker<true>{out}, const_cast<BEAT_RECORD&>(record));
}

BEAT_RECORD DecodeBeatRecord(const std::uint8_t in[kBeatRecordSize]) {
    // Zeroed first, so a member the walk does not visit has a defined value.
    BEAT_RECORD record{};
    WalkBeatRecord(Walker<false>{const_cast<std::uint8_t*>(in)}, record);
    return record;
}

void EncodeBeatBlock(const BEAT_BLOCK& block, std::uint8_t out[kBeatBlockSize]) {
    PutU32(out, block.basePosition);
    PutU16(out + 4, block.count);
    PutU16(out + 6, block.spare[0]);
    PutU16(out + 8, block.spare[1]);
    for (int k = 0; k < kBeatSlotsPerBlock; ++k)
        EncodeBeatRecord(block.records[k], out + kBeatBlockHeadSize + k * kBeatRecordSize);
}

bool DecodeBeatBlock(const std::uint8_t in[kBeatBlockSize], BEAT_BLOCK* block) {
    std::uint16_t count = GetU16(in + 4);
    // Checked before anything is stored, so a refused block leaves *block as it was, and an
    // accepted count can bound a loop over the records.
    if (count > kBeatSlotsPerBlock) return false;
    block->basePosition = GetU32(in);
    block->count = count;
    block->spare[0] = GetU16(in + 6);
    block->spare[1] = GetU16(in + 8);
    // Every slot is decoded, also those from count on, just as the encoder writes them all, so a
    // block keeps its fixed size and its unused slots survive a round trip.
    for (int k = 0; k < kBeatSlotsPerBlock; ++k)
        block->records[k] = DecodeBeatRecord(in + kBeatBlockHeadSize + k * kBeatRecordSize);
    return true;
}

void EncodeQrsMixItem(const QRSMIX_ITEM& item, std::uint8_t out[kQrsMixItemSize]) {
    PutU32(out, item.classIndex);
    PutU16(out + 4, item.classCode);
    PutU16(out + 6, item.mark);
    PutU32(out + 8, item.position);
    // The head ends at 12 and each wave takes 50 bytes, so the second starts at 62 and the item
    // ends at 112, which the assertion below ties to kQrsMixItemSize.
    std::memcpy(out + 12, item.wave[0], 50);
    std::memcpy(out + 62, item.wave[1], 50);
}
static_assert(62 + 50 == kQrsMixItemSize);

QRSMIX_ITEM DecodeQrsMixItem(const std::uint8_t in[kQrsMixItemSize]) {
    QRSMIX_ITEM item{};
    item.classIndex = GetU32(in);
    item.classCode = GetU16(in + 4);
    item.mark = GetU16(in + 6);
    item.position = GetU32(in + 8);
    std::memcpy(item.wave[0], in + 12, 50);
    std::memcpy(item.wave[1], in + 62, 50);
    return item;
}
