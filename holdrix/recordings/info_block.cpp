// The new info block and the codecs of its repeated parts.
//   NewInfoHeader, Decode/EncodeClassSummary, Decode/EncodeTrendSlot, Decode/EncodeCompactBlock
#include "holdrix/recordings/info_block.h"

#include <cstring>
#include <ctime>

#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"

int NewInfoHeader(std::uint8_t* block) {
    // The caller's buffer must hold kInfoBlockSize bytes. Zeroing also sets the data end to 0,
    // which stands for not recorded.
    std::memset(block, 0, kInfoBlockSize);
    PutU16(block + 0, 3);
    // The record id: the calendar seconds, each byte mixed with the tick count's low byte.
    std::uint32_t seconds = static_cast<std::uint32_t>(std::time(nullptr));
    std::uint8_t tick = static_cast<std::uint8_t>(plat::GetTickCount());
    std::uint8_t id[4];
    PutU32(id, seconds);
    // All four bytes are mixed with the same value: with a tick byte of 0x0F, 0x12 becomes 0x1D.
    for (auto& byte : id) byte ^= tick;
    std::memcpy(block + 2, id, 4);
    return 1;
}

void DecodeClassSummary(const std::uint8_t* b, CLASS_SUMMARY* s) {
    s->classCode = GetU16(b);
    s->beatCount = GetU32(b + 2);
    for (int i = 0; i < 50; ++i) {
        // Fifty sums of 4 bytes fill 200 bytes, so the first row runs from 16 to 215 and the
        // second from 216 to 415.
        s->sumsA[i] = GetU32(b + 16 + 4 * i);
        s->sumsB[i] = GetU32(b + 216 + 4 * i);
    }
}

void EncodeClassSummary(const CLASS_SUMMARY& s, std::uint8_t* b) {
    PutU16(b, s.classCode);
    PutU32(b + 2, s.beatCount);
    // Decoding doesn't keep these ten bytes, so a decoded and re-encoded summary carries zeros
    // here.
    std::memset(b + 6, 0, 10);
    for (int i = 0; i < 50; ++i) {
        PutU32(b + 16 + 4 * i, s.sumsA[i]);
        PutU32(b + 216 + 4 * i, s.sumsB[i]);
    }
}

void DecodeTrendSlot(const std::uint8_t* b, TREND_SLOT* s) {
    s->filled = GetU32(b);
    s->noValueCode = b[4];
    std::memcpy(s->minutes, b + 15, kTrendMinutes);
}

void EncodeTrendSlot(const TREND_SLOT& s, std::uint8_t* b) {
    PutU32(b, s.filled);
    b[4] = s.noValueCode;
    // TREND_SLOT has no field for these ten bytes either; they are written as zeros whatever was
    // stored before.
    std::memset(b + 5, 0, 10);
    std::memcpy(b + 15, s.minutes, kTrendMinutes);
}

void DecodeCompactBlock(const std::uint8_t* b, COMPACT_BEAT_BLOCK* block) {
    block->headWord = GetU32(b);
    block->count = GetU16(b + 4);
    // Decodes all 108 entries whatever the count says, so entries behind the count hold stored
    // bytes and readers must go by the count. The fourth word of an entry is not read.
    for (int i = 0; i < kCompactBeatsPerBlock; ++i) {
        const std::uint8_t* e = b + 6 + 8 * i;
        block->beat[i] = {GetU16(e), GetU16(e + 2), GetU16(e + 4)};
    }
}

void EncodeCompactBlock(const COMPACT_BEAT_BLOCK& block, std::uint8_t* b) {
    // Clearing first supplies the zeros for the unused entries and for each entry's fourth word,
    // which the loop doesn't write.
    std::memset(b, 0, kCompactBlockSize);
    PutU32(b, block.headWord);
    PutU16(b + 4, block.count);
    // A count above 108 is capped here so that the loop stays inside both the array and the 870
    // bytes.
    int used = block.count < kCompactBeatsPerBlock ? block.count : kCompactBeatsPerBlock;
    for (int i = 0; i < used; ++i) {
        std::uint8_t* e = b + 6 + 8 * i;
        PutU16(e, block.beat[i].beatWord);
        PutU16(e + 2, block.beat[i].label);
        PutU16(e + 4, block.beat[i].classWord);
    }
}
