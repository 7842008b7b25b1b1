/*
 * Turns one compressed sub-block into 25 samples per stream, written into the caller's ring
 * buffers at the caller's position. Both entry points bind the bit reader to the source, read the
 * head and then take the items in their fixed stream order, so an item skipped or read with a
 * wrong width shifts everything behind it. Delta widths, levels and the 8-bit value carry over
 * between sub-blocks, which must therefore be decoded in sequence after BlockDecoderInit. Reading
 * past the end gives zero bits and sets a mark that becomes the failure result.
 */
#include "holdrix/recordings/block_decoder.h"

namespace {

using Level = BlockDecoderWork::Level;
using LowRate = BlockDecoderWork::LowRate;

// A sub-block too short to hold its head decodes as one that codes nothing.
const std::uint8_t kEmptyHead[kSubBlockHeadBytes] = {kSubBlockHeadBytes, 0, 0, 0, 0, 1, 0, 0, 0, 0};

// Reads v as two's complement of the given width: 5 in 3 bits is 5 - 8 = -3. Width 0 needs its own
// answer because the shift would be by -1, and the delta widths start at 0.
int SignExtend(unsigned v, int bits) {
    if (bits == 0) return 0;
    return (v & (1u << (bits - 1))) ? static_cast<int>(v) - (1 << bits) : static_cast<int>(v);
}

template <typename T>
void Put(T* ring, std::uint16_t mask, int pos, T v) {
    // The mask wraps the position, so a ring's length must be a power of two: with mask 8,191,
    // position 8,195 lands at 3. A null ring drops the value, but the caller has already consumed
    // its bits.
    if (ring) ring[pos & mask] = v;
}

// Points the reader at the sub-block and reads its head; returns the head to use.
const std::uint8_t* BeginSubBlock(BlockDecoderState* st) {
    BlockDecoderWork& w = st->work;
    BlockDecoderSetSource(&w, st->source);
    const std::uint8_t* b = st->source;
    // The overrun mark is set after BlockDecoderSetSource, which clears it. The empty head has no
    // flags and a nonzero low nibble in byte 5, so no item is read; a null source also ends up
    // here with length 0.
    if (w.length < kSubBlockHeadBytes) {
        w.overrun = true;
        b = kEmptyHead;
    }
    st->flags = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
    st->stamp = static_cast<std::uint16_t>(b[3] | (b[4] << 8));
    return b;
}

void ReadHeadItems(BlockDecoderState* st, const std::uint8_t* head, bool keepZeroNibble) {
    // A zero nibble replaces the stored one only for DecodePaceFlags; DecodeBlock keeps the last
    // nonzero value. The bits are consumed either way.
    if ((head[5] & 0x0F) == 0) {
        std::uint8_t nib = ReadBits8(&st->work, 4);
        if (nib != 0 || keepZeroNibble) st->nibble = nib;
    }
    st->wide = (st->flags & kZWide) ? ReadBits(&st->work, 12) : 0;
}

int ReadPaceFlags(BlockDecoderState* st) {
    int ones = 0;
    for (int i = 0; i < kSubBlockSamples; ++i) {
        std::uint8_t bit = (st->flags & kZPace) ? ReadBits8(&st->work, 1) : 0;
        ones += bit;
        // Zeros are written even without the pace flag, so that marks from the ring's previous
        // round disappear.
        Put<std::uint8_t>(st->pace, st->ringMask, st->position + i, bit ? kPaceMark : 0);
    }
    return ones;
}

// A 9-bit start value is followed by 24 differences, coded singly or in runs that share a base.
// With s = 3 and t = 2, a base of 110 (-2) and offsets 01 and 11 give the differences -1 and +1.
void DecodeEcgChannel(BlockDecoderWork& w, std::uint16_t* ring, std::uint16_t mask, int pos) {
    switch (ReadBits(&w, 2)) {
        case 1: w.s = 3; w.t = 2; break;
        case 2: w.s = 4; w.t = 3; break;
        case 3: w.s = 5; w.t = 5; break;
        default: break;  // keep the widths of the channel before
    }
    std::uint16_t sum = ReadBits(&w, 9);
    Put(ring, mask, pos, sum);
    int done = 0;
    auto emit = [&](int delta) {
        sum = static_cast<std::uint16_t>(sum + delta);
        ++done;
        Put(ring, mask, pos + done, sum);
    };
    // Every pass emits at least one sample, so the loop ends even when the bits run out and read
    // as 0.
    while (done < kSubBlockSamples - 1) {
        if (ReadBits(&w, 1)) {
            emit(SignExtend(ReadBits(&w, w.s + 4), w.s + 4));
        } else {
            int run = ReadBits(&w, 4) + 2;
            int base = SignExtend(ReadBits(&w, w.s), w.s);
            // A run may be coded longer than the samples left; the offsets beyond the last sample
            // are not read from the stream.
            for (int k = 0; k < run && done < kSubBlockSamples - 1; ++k) emit(static_cast<int>(ReadBits(&w, w.t)) + base);
        }
    }
}

// The first 31 calls pass the value through while the history fills. Later values are held within
// 3 of the mean of the last four: a history of 100s turns 120 into 103. The limited value goes
// into the history and stays current for sub-blocks that code no new one.
void SmoothLevel(Level& level) {
    if (level.counter < 31) {
        ++level.counter;
    } else {
        int m = (level.history[0] + level.history[1] + level.history[2] + level.history[3]) >> 2;
        if (level.current > m + 3) level.current = static_cast<std::uint16_t>(m + 3);
        else if (level.current < m - 3) level.current = static_cast<std::uint16_t>(m - 3);
    }
    level.history[level.index] = level.current;
    level.index = (level.index + 1) & 3;
}

void FillMissing(std::uint16_t* ring, std::uint16_t mask, int pos) {
    for (int i = 0; i < kSubBlockSamples; ++i) Put<std::uint16_t>(ring, mask, pos + i, (i & 1) ? 2148 : 1948);
}

// Cubic Lagrange through four points spaced 5 apart, at offset u (samples) from the first,
// in exact integer arithmetic and cut toward zero: the weights times 750 are integers.
int Cubic(const int y[4], int u) {
    // At u = 5 the second weight is 3 * 5 * 5 * 10 = 750 and the others are 0, so the curve passes
    // exactly through y[1].
    long long num = -static_cast<long long>(u - 5) * (u - 10) * (u - 15) * y[0] +
                    3LL * u * (u - 10) * (u - 15) * y[1] - 3LL * u * (u - 5) * (u - 15) * y[2] +
                    static_cast<long long>(u) * (u - 5) * (u - 10) * y[3];
    return static_cast<int>(num / 750);
}

void DecodeLowRate(BlockDecoderWork& w, LowRate& track, std::uint16_t* ring, std::uint16_t mask, int pos) {
    int mode = ReadBits(&w, 2);
    int points[5];
    if (mode == 3) {
        for (int& p : points) p = (ReadBits(&w, 5) + 16) * 64;
    } else {
        int scale = 1 << mode;  // 1, 2, 4
        // Mode 1 with a coded 100 starts at 2 * 100 + 1536 = 1736, and a step of 110 (-2) then
        // leads to 1732.
        points[0] = scale * ReadBits(&w, 10 - mode) + 1536;
        for (int k = 1; k < 5; ++k) points[k] = points[k - 1] + SignExtend(ReadBits(&w, 3), 3) * scale;
    }
    track.lastMode = mode;
    track.firstValue = static_cast<std::uint16_t>(points[0]);
    // Each point is first held for five samples, which puts the coded values where the support
    // points are read back. Samples 16-19 and 21-24 keep these steps until the next coded
    // sub-block of the stream interpolates them.
    for (int i = 0; i < kSubBlockSamples; ++i)
        Put<std::uint16_t>(ring, mask, pos + i, static_cast<std::uint16_t>(points[i / 5]));
    if (!ring) return;
    // Eight support points: the last three coded points before this sub-block and its five.
    int y[8];
    for (int j = 0; j < 8; ++j) y[j] = ring[(pos - 15 + 5 * j) & mask];
    for (int win = 0; win < 5; ++win)
        for (int n = 1; n <= 4; ++n) {
            // x - 5 * win runs from 6 to 9, the middle interval of the four points. The writes
            // therefore reach from 9 samples before this sub-block to its sample 14.
            int x = 5 * (win + 1) + n;
            ring[(pos - 15 + x) & mask] = static_cast<std::uint16_t>(Cubic(&y[win], x - 5 * win));
        }
}

}  // namespace

void BlockDecoderInit(BlockDecoderState* state) {
    BlockDecoderWork& w = state->work;
    // The widths are saved around the reset because a mode 0 channel still relies on them.
    int s = w.s, t = w.t;
    w = BlockDecoderWork{};
    w.s = s;
    w.t = t;
    BlockDecoderSetSource(&w, state->source);
}

void BlockDecoderSetSource(BlockDecoderWork* w, const std::uint8_t* subBlock) {
    w->bytes = subBlock;
    w->length = subBlock ? subBlock[0] : 0;
    w->bitPos = kSubBlockHeadBytes * 8;
    w->overrun = false;
}

std::uint16_t ReadBits(BlockDecoderWork* w, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
        // Bit 83 lies in byte 10 at bit 3 from the top, so the byte is shifted right by 4. The
        // position also advances past the end, where nothing is fetched.
        int byte = w->bitPos >> 3;
        unsigned bit = 0;
        if (byte < w->length)
            bit = (w->bytes[byte] >> (7 - (w->bitPos & 7))) & 1u;
        else
            w->overrun = true;
        v = (v << 1) | bit;
        ++w->bitPos;
    }
    return static_cast<std::uint16_t>(v);
}

std::uint8_t ReadBits8(BlockDecoderWork* w, int n) { return static_cast<std::uint8_t>(ReadBits(w, n > 8 ? 8 : n)); }

bool DecodeBlock(BlockDecoderState* st) {
    BlockDecoderWork& w = st->work;
    const std::uint16_t mask = st->ringMask;
    const int pos = st->position;
    const std::uint8_t* head = BeginSubBlock(st);
    ReadHeadItems(st, head, false);
    // The mark is only set here, so it stays up over later sub-blocks until the caller clears it.
    if (st->flags & kZEvent) st->eventMark = 1;
    ReadPaceFlags(st);

    const std::uint16_t ecgFlags[3] = {kZEcg1, kZEcg2, kZEcg3};
    int fillCounter = 0;  // runs on across the absent channels
    for (int c = 0; c < 3; ++c) {
        if (st->flags & ecgFlags[c]) {
            DecodeEcgChannel(w, st->ecg[c], mask, pos);
        } else {
            for (int i = 0; i < kSubBlockSamples; ++i) {
                ++fillCounter;
                // The filler runs 275, 235, 235, 275 and repeats. A second absent channel
                // continues at count 26 and so starts with 235.
                Put<std::uint16_t>(st->ecg[c], mask, pos + i, (fillCounter & 2) ? 235 : 275);
            }
        }
    }
    if (st->flags & kZValue) w.value8 = ReadBits8(&w, 8);
    // A sub-block without the value flag repeats the last value, or 255 after BlockDecoderInit.
    for (int i = 0; i < kSubBlockSamples; ++i) Put(st->value, mask, pos + i, w.value8);

    Level* levels[2] = {&w.levelA, &w.levelB};
    std::uint16_t* levelRings[2] = {st->levelA, st->levelB};
    const std::uint16_t levelFlags[2] = {kZLevelA, kZLevelB};
    for (int l = 0; l < 2; ++l) {
        if (st->flags & levelFlags[l]) levels[l]->current = ReadBits(&w, 12);
        SmoothLevel(*levels[l]);
        for (int i = 0; i < kSubBlockSamples; ++i) Put(levelRings[l], mask, pos + i, levels[l]->current);
    }

    const std::uint16_t lowFlags[3] = {kZLow1, kZLow2, kZLow3};
    for (int k = 0; k < 3; ++k) {
        if (st->flags & lowFlags[k])
            DecodeLowRate(w, w.low[k], st->lowRate[k], mask, pos);
        else
            FillMissing(st->lowRate[k], mask, pos);
    }
    return !w.overrun;
}

// Stops after the pacemaker bits, so the widths, levels and rings of the other streams stay
// untouched, and damage further on in the sub-block goes unnoticed.
int DecodePaceFlags(BlockDecoderState* st) {
    const std::uint8_t* head = BeginSubBlock(st);
    ReadHeadItems(st, head, true);
    int ones = ReadPaceFlags(st);
    return st->work.overrun ? -1 : ones;
}
