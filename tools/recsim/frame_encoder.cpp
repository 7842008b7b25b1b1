// The stream frame encoder.
//   BIT_WRITER           MSB-first writer that stuffs a 0 after five 1 bits
//   EncodeChannel        a channel block: runs where the steps allow, else 8-bit deltas
//   EncodeStreamFrame
#include "tools/recsim/frame_encoder.h"

#include <cstring>

namespace {

// Packs one frame into the caller's buffer: number, three channels or their absent tags, the
// optional parts, end tag and check. The fields pass through one BIT_WRITER, whose count of 1 bits
// carries over from field to field, so 0xFF at the start of a count goes out as 111110111 and two
// more 1 bits bring the next stuffed 0. Field order matters, since the check covers the bits
// written before it. A frame that cannot be coded or does not fit gives -1 and may leave the
// buffer partly written.
struct BIT_WRITER {
    std::uint8_t* out;
    int bits;      // raw bits written
    int ones;
    bool full;

    void Raw(unsigned bit) {
        if (bits >= kMaxFrameBytes * 8) {
            full = true;
            return;
        }
        // Each byte is cleared as its first bit arrives, so the buffer need not be zeroed, but it
        // must have room for kMaxFrameBytes.
        if ((bits & 7) == 0) out[bits >> 3] = 0;
        if (bit) out[bits >> 3] = static_cast<std::uint8_t>(out[bits >> 3] | (0x80 >> (bits & 7)));
        ++bits;
    }
    void Bit(unsigned bit) {
        Raw(bit);
        if (bit) {
            if (++ones == 5) {
                Raw(0);
                ones = 0;
            }
        } else {
            ones = 0;
        }
    }
    void Bits(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1u);
    }
};

constexpr int kLongestRun = 16;

bool EncodeChannel(BIT_WRITER& w, const std::int16_t* s) {
    if (s[0] < 0 || s[0] > 511) return false;
    w.Bits(static_cast<unsigned>(s[0]), 9);
    int i = 1;
    while (i < kFrameSamples) {
        // The longest run from i whose steps lie within a base and three above it.
        int lo = 0, hi = 0, n = 0;
        for (int j = i; j < kFrameSamples && j - i < kLongestRun; ++j) {
            const int d = s[j] - s[j - 1];
            const int nlo = n == 0 || d < lo ? d : lo;
            const int nhi = n == 0 || d > hi ? d : hi;
            if (nlo < -8 || nlo > 7 || nhi - nlo > 3) break;
            lo = nlo;
            hi = nhi;
            ++n;
        }
        if (n >= 2) {
            w.Bit(0);
            w.Bits(static_cast<unsigned>(n & 15), 4);
            w.Bits(static_cast<unsigned>(lo & 15), 4);
            for (int k = 0; k < n; ++k) w.Bits(static_cast<unsigned>(s[i + k] - s[i + k - 1] - lo), 2);
            i += n;
            continue;
        }
        const int d = s[i] - s[i - 1];
        // Samples may lie further apart than the 8-bit form can say: a step from 100 to 300 is
        // 200, and the whole frame is refused.
        if (d < -128 || d > 127) return false;
        w.Bit(1);
        w.Bits(static_cast<unsigned>(d & 0xFF), 8);
        ++i;
    }
    return true;
}

}  // namespace

int EncodeStreamFrame(StreamKind kind, const FRAME_CONTENT& frame, std::uint8_t* out) {
    BIT_WRITER w{out, 0, 0, false};
    if (kind == StreamKind::Cvr5)
        w.Bits(frame.frameNumber & 0x1FFFFu, 17);
    else
        w.Bits(frame.frameNumber & 0xFFu, 8);
    for (int c = 0; c < 3; ++c) {
        if (frame.present[c]) {
            w.Bits(static_cast<unsigned>(kTagChannel1 + c), 4);
            if (!EncodeChannel(w, frame.channel[c])) return -1;
        } else {
            w.Bits(static_cast<unsigned>(kTagAbsent1 + c), 4);
        }
    }
    if (frame.haveMarks) {
        w.Bits(kTagMarks, 4);
        for (int i = 0; i < kFrameSamples; ++i) w.Bit(frame.marks[i] ? 1 : 0);
    }
    if (frame.haveValue) {
        w.Bits(kTagValue, 4);
        w.Bits(frame.value, 8);
    }
    if (frame.event) w.Bits(kTagEvent, 4);
    w.Bits(kTagEnd, 4);
    if (w.full) return -1;
    // Counts raw bits, so the check covers the stuffed zeros too; the check's own bits are stuffed
    // in turn.
    const int checkStart = w.bits;
    if (kind == StreamKind::Cvr5) {
        w.Bits(StreamCrc16(out, checkStart), 16);
    } else {
        w.Bits(StreamCrc8(out, checkStart), 8);
        w.Bits(0, 8);
    }
    while (w.bits & 7) w.Raw(0);
    return w.full ? -1 : w.bits / 8;
}
