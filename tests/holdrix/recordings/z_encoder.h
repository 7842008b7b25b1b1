// Test-side encoder of compressed ('Z') sub-blocks, written from the decoder's description:
// the system itself never writes this form. Used to make test blocks and round trips.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "holdrix/recordings/block_decoder.h"

namespace ztest {

class BitWriter {
public:
    void Put(unsigned value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bit_ == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<std::uint8_t>(0x80 >> bit_);
            bit_ = (bit_ + 1) & 7;
        }
    }
    std::vector<std::uint8_t> bytes;

private:
    int bit_ = 0;
};

struct SubBlockContent {
    std::uint16_t flags = 0;
    bool nibbleCoded = false;
    std::uint8_t nibble = 0;
    std::uint16_t stamp = 0;
    std::uint16_t wide = 0;
    bool pace[kSubBlockSamples] = {};
    std::vector<int> ecg[3];  // 25 samples for each flagged channel
    std::uint8_t value = 0;
    std::uint16_t levelA = 0, levelB = 0;
    int lowMode[3] = {3, 3, 3};
    int lowPoints[3][5] = {};   // must be representable in the stream's mode
};

// Codes one channel choosing the narrowest mode whose literals hold every delta (deltas must
// lie within -256..255), with runs wherever two or more deltas share a narrow band.
inline void EncodeChannel(BitWriter& out, const std::vector<int>& x) {
    static const int kS[4] = {0, 3, 4, 5}, kT[4] = {0, 2, 3, 5};
    int maxAbs = 0;
    for (int i = 1; i < kSubBlockSamples; ++i) maxAbs = std::max(maxAbs, std::abs(x[i] - x[i - 1]));
    int mode = 1;
    while (mode < 3 && !(maxAbs < (1 << (kS[mode] + 3)))) ++mode;
    const int s = kS[mode], t = kT[mode];
    out.Put(static_cast<unsigned>(mode), 2);
    out.Put(static_cast<unsigned>(x[0]), 9);
    int i = 1;
    while (i < kSubBlockSamples) {
        // The longest run from i: all deltas within [lo, lo + 2^t - 1], lo an s-bit signed number.
        int lo = 1 << 20, hi = -(1 << 20), len = 0;
        for (int k = i; k < kSubBlockSamples && len < 17; ++k) {
            int d = x[k] - x[k - 1];
            int nlo = std::min(lo, d), nhi = std::max(hi, d);
            if (nhi - nlo >= (1 << t) || nlo < -(1 << (s - 1)) || nlo > (1 << (s - 1)) - 1) break;
            lo = nlo;
            hi = nhi;
            ++len;
        }
        if (len >= 2) {
            out.Put(0, 1);
            out.Put(static_cast<unsigned>(len - 2), 4);
            out.Put(static_cast<unsigned>(lo) & ((1u << s) - 1), s);
            for (int k = i; k < i + len; ++k) out.Put(static_cast<unsigned>(x[k] - x[k - 1] - lo), t);
            i += len;
        } else {
            out.Put(1, 1);
            out.Put(static_cast<unsigned>(x[i] - x[i - 1]) & ((1u << (s + 4)) - 1), s + 4);
            ++i;
        }
    }
}

inline void EncodeLowRate(BitWriter& out, int mode, const int p[5]) {
    out.Put(static_cast<unsigned>(mode), 2);
    if (mode == 3) {
        for (int k = 0; k < 5; ++k) out.Put(static_cast<unsigned>(p[k] / 64 - 16), 5);
        return;
    }
    int scale = 1 << mode;
    out.Put(static_cast<unsigned>((p[0] - 1536) / scale), 10 - mode);
    for (int k = 1; k < 5; ++k) out.Put(static_cast<unsigned>((p[k] - p[k - 1]) / scale) & 7u, 3);
}

inline std::vector<std::uint8_t> EncodeSubBlock(const SubBlockContent& c) {
    BitWriter out;
    out.bytes.assign(kSubBlockHeadBytes, 0);
    out.bytes[3] = c.stamp & 0xFF;
    out.bytes[4] = c.stamp >> 8;
    out.bytes[5] = c.nibbleCoded ? 0x00 : 0x01;
    out.bytes[8] = c.flags & 0xFF;
    out.bytes[9] = c.flags >> 8;
    if (c.nibbleCoded) out.Put(c.nibble, 4);
    if (c.flags & kZWide) out.Put(c.wide, 12);
    if (c.flags & kZPace)
        for (bool b : c.pace) out.Put(b, 1);
    const std::uint16_t ecgFlags[3] = {kZEcg1, kZEcg2, kZEcg3};
    for (int ch = 0; ch < 3; ++ch)
        if (c.flags & ecgFlags[ch]) EncodeChannel(out, c.ecg[ch]);
    if (c.flags & kZValue) out.Put(c.value, 8);
    if (c.flags & kZLevelA) out.Put(c.levelA, 12);
    if (c.flags & kZLevelB) out.Put(c.levelB, 12);
    const std::uint16_t lowFlags[3] = {kZLow1, kZLow2, kZLow3};
    for (int k = 0; k < 3; ++k)
        if (c.flags & lowFlags[k]) EncodeLowRate(out, c.lowMode[k], c.lowPoints[k]);
    out.bytes[0] = static_cast<std::uint8_t>(out.bytes.size());
    return out.bytes;
}

}  // namespace ztest
