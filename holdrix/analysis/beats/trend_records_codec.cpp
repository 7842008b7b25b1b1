// Codecs of the trend part's stored records.
//   EncodeMinuteRecord / DecodeMinuteRecord, EncodeWideRow / DecodeWideRow,
//   EncodeHrvTimeBlock / DecodeHrvTimeBlock / EmptyHrvTimeBlock,
//   EncodeExtremesBlock / DecodeExtremesBlock
#include <cstring>

#include "holdrix/analysis/beats/trend_records.h"
#include "platform/kernel/byte_order.h"

// Moves the trend records between their structs and the bytes of the result file. Fields go one at
// a time to fixed offsets, so padding inside a struct never reaches the file. The encoder and
// decoder of a record must name the same offsets; the HRV block gets this from one shared walk
// over its words, while the other pairs repeat the offsets by hand.
void EncodeMinuteRecord(const MINUTE_RECORD& r, std::uint8_t out[kMinuteRecordSize]) {
    PutU16(out + 0, r.beats);
    PutU16(out + 2, r.maxRate);
    PutU16(out + 4, r.meanRate);
    PutU16(out + 6, r.minRate);
    // The 11 counters fill bytes 8 to 29, the last one at 8 + 2 * 10 = 28, so the pacemaker value
    // follows at 30.
    for (int k = 0; k < 11; ++k) PutU16(out + 8 + 2 * k, r.eventCounters[k]);
    PutU16(out + 30, r.pacemaker);
    std::memcpy(out + 32, r.stSecondRow, 3);
}

MINUTE_RECORD DecodeMinuteRecord(const std::uint8_t in[kMinuteRecordSize]) {
    MINUTE_RECORD r{};
    r.beats = GetU16(in + 0);
    r.maxRate = GetU16(in + 2);
    r.meanRate = GetU16(in + 4);
    r.minRate = GetU16(in + 6);
    for (int k = 0; k < 11; ++k) r.eventCounters[k] = GetU16(in + 8 + 2 * k);
    r.pacemaker = GetU16(in + 30);
    std::memcpy(r.stSecondRow, in + 32, 3);
    return r;
}

void EncodeWideRow(const std::uint16_t row[kTrendMinutes], std::uint8_t out[kWideRowSize]) {
    for (int m = 0; m < kTrendMinutes; ++m) PutU16(out + 2 * m, row[m]);
}

void DecodeWideRow(const std::uint8_t in[kWideRowSize], std::uint16_t row[kTrendMinutes]) {
    for (int m = 0; m < kTrendMinutes; ++m) row[m] = GetU16(in + 2 * m);
}

namespace {

// The block's words in stored order, for one loop over both directions.
template <typename Visit>
void ForEachHrvWord(HRV_TIME_BLOCK* b, Visit visit) {
    // The offset lives outside run and carries on from one array to the next, so the order of the
    // run calls below is the stored format. The first word of tables[1], for example, lands at 4 +
    // 26 * 4 = 108.
    std::size_t at = 0;
    auto run = [&](std::uint32_t* words, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k, at += 4) visit(at, words[k]);
    };
    run(&b->hourCount, 1);
    run(&b->tables[0][0], kHrvTables * kHrvTableWords);
    run(b->rrHistogram, kHrvHistogramBins);
    run(b->nnHistogram, kHrvHistogramBins);
    run(&b->rrPairs[0][0], kHrvGridSide * kHrvGridSide);
    run(&b->nnPairs[0][0], kHrvGridSide * kHrvGridSide);
}

}  // namespace

void EncodeHrvTimeBlock(const HRV_TIME_BLOCK& block, std::uint8_t* out) {
    // The walk takes a non-const block because decoding writes through it; this visitor only reads
    // the word, so the cast changes nothing in the caller's block.
    ForEachHrvWord(const_cast<HRV_TIME_BLOCK*>(&block), [&](std::size_t at, std::uint32_t& w) { PutU32(out + at, w); });
}

void DecodeHrvTimeBlock(const std::uint8_t* in, HRV_TIME_BLOCK* block) {
    ForEachHrvWord(block, [&](std::size_t at, std::uint32_t& w) { w = GetU32(in + at); });
}

void EmptyHrvTimeBlock(HRV_TIME_BLOCK* block) {
    // The clearing must come first, as it also covers the tables, which then get their own
    // pattern.
    std::memset(block, 0, sizeof *block);
    for (auto& table : block->tables)
        for (std::uint32_t& w : table) w = 0xFFFFFFFFu;
}

void EncodeExtremesBlock(const EXTREMES_BLOCK& block, std::uint8_t out[kExtremesSize]) {
    for (int k = 0; k < kExtremesWords; ++k) PutU32(out + 4 * k, block.words[k]);
}

EXTREMES_BLOCK DecodeExtremesBlock(const std::uint8_t in[kExtremesSize]) {
    EXTREMES_BLOCK b{};
    for (int k = 0; k < kExtremesWords; ++k) b.words[k] = GetU32(in + 4 * k);
    return b;
}
