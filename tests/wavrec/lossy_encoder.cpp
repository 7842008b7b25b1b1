// Test support: the adaptive lossy block writer.
//   BitWriter (file-static), LossyTestEncoder, HuffmanCodes
#include "lossy_encoder.h"

#include "wavrec/coder_lossy.h"

#include <algorithm>
#include <cmath>

namespace wavtest {
namespace {

// Collects a block's bytes. Whole-byte values start on a byte boundary, while bit strings run on
// from each other, most significant bit first, until the next Align or Byte.
class BitWriter {
public:
    void Byte(uint32_t v) {
        Align();
        bytes.push_back(static_cast<uint8_t>(v));
    }
    // Low byte first. Byte keeps only 8 bits, so anything above bit 15 of v is dropped.
    void U16(uint32_t v) {
        Byte(v & 0xFF);
        Byte(v >> 8);
    }
    // Values up to 254 take one byte; 255 is the mark for a 16-bit value behind it. So 254 becomes
    // FE, 255 becomes FF FF 00 and 300 becomes FF 2C 01.
    void Number(uint32_t v) {
        if (v < 255) {
            Byte(v);
        } else {
            Byte(255);
            U16(v);
        }
    }
    void Bits(const std::string& code) {
        for (char c : code) Bit(c == '1');
    }
    void Bits(uint32_t v, unsigned count) {
        for (unsigned i = count; i-- > 0;) Bit((v >> i) & 1u);
    }
    // Only the position is reset: the next Bit starts a new byte, and the unused low bits of the
    // last one stay zero.
    void Align() { bit_ = 0; }
    std::vector<uint8_t> bytes;

private:
    void Bit(bool one) {
        if (bit_ == 0) bytes.push_back(0);
        if (one) bytes.back() = static_cast<uint8_t>(bytes.back() | (0x80 >> bit_));
        bit_ = (bit_ + 1) % 8;
    }
    unsigned bit_ = 0;
};

// Node numbers below tree.symbols are leaves and are the symbol itself; larger ones are inner
// nodes with a child in zero and one in one.
void Walk(const wavrec::HuffmanTree& tree, int32_t node, const std::string& code, std::vector<std::string>& codes) {
    if (node < static_cast<int32_t>(tree.symbols)) {
        // When the root itself is a leaf the path is empty, yet the symbol still needs one bit in
        // the stream, so it gets "0".
        codes[node] = code.empty() ? "0" : code;
        return;
    }
    Walk(tree, tree.zero[node], code + "0", codes);
    Walk(tree, tree.one[node], code + "1", codes);
}

// Halves round up, towards positive infinity: 3/2 gives 2 and -3/2 gives -1.
int64_t RoundedDiv(int64_t a, int64_t b) { return static_cast<int64_t>(std::floor(static_cast<double>(a) / b + 0.5)); }

}  // namespace

std::vector<std::string> HuffmanCodes(const wavrec::HuffmanTree& tree) {
    std::vector<std::string> codes(tree.symbols);
    if (tree.root >= 0) Walk(tree, tree.root, "", codes);
    return codes;
}

LossyTestEncoder::LossyTestEncoder(uint8_t resolution, uint8_t channels) : b_(resolution), channels_(channels) {
    Reset();
}

// Template values are samples times 8. At 12 bits every entry starts at mid-scale, 2048 * 8 =
// 16384, and fresh makes the first beat replace the template instead of being averaged into it.
void LossyTestEncoder::ResetChannel(Channel& ch) {
    wavrec::LossyResetSymbols(b_, ch.symbols);
    ch.templ.assign(256, (1u << (b_ - 1)) * 8);
    ch.fresh = true;
}

void LossyTestEncoder::Reset() {
    for (Channel& ch : channels_) ResetChannel(ch);
}

// Needs one mode per channel and beats in ascending order, not overlapping, at most 256 samples
// long and ending within n. Channel state carries over, so blocks must be decoded in the order
// they were encoded.
std::vector<uint8_t> LossyTestEncoder::EncodeBlock(const std::vector<LossyBeat>& beats,
                                                   const std::vector<LossyChannelMode>& modes,
                                                   const std::vector<int32_t>& target, uint32_t n,
                                                   std::vector<int32_t>& out) {
    BitWriter w;
    w.Number(static_cast<uint32_t>(beats.size()));
    uint32_t previous = 0;
    for (const LossyBeat& beat : beats) {
        // Starts are stored as the distance from the previous start, not from its end: beats at
        // 100 and 350 are written as 100 and 250.
        w.Number(beat.start - previous);
        w.Number(beat.length);
        previous = beat.start;
    }
    out.assign(size_t{n} * channels_.size(), 0);
    const int64_t top = (int64_t{1} << b_) - 1;
    // Residuals from -centre to centre + 1 map to symbols from 0 up. At 12 bits centre is 4095,
    // the symbols are 0 to 8191, and 8192 is left for the escape.
    const int64_t centre = top;
    auto clamp = [top](int64_t v) { return std::clamp<int64_t>(v, 0, top); };
    for (size_t c = 0; c < channels_.size(); ++c) {
        Channel& ch = channels_[c];
        const LossyChannelMode& m = modes[c];
        const int32_t* want = target.data() + c * n;
        int32_t* rec = out.data() + c * n;
        w.Byte(static_cast<uint32_t>(m.mode));
        if (m.mode == 1) {
            w.U16(m.low);
            w.U16(m.high);
            w.Byte(m.bits);
            // e is the size of the range, d the number of levels and f the level width rounded up.
            // With low 100, high 1099 and 8 bits they are 1000, 256 and 4; a sample of 600 gives v
            // = 128 and is rebuilt as 2 + 500 + 100 = 602, near the middle of its level.
            const uint32_t e = m.high - m.low + 1;
            const uint32_t d = std::min<uint32_t>(1u << m.bits, e);
            const uint32_t f = (e + d - 1) / d;
            for (uint32_t i = 0; i < n; ++i) {
                const int64_t v = std::clamp<int64_t>((int64_t{want[i]} - m.low) * d / e, 0, d - 1);
                w.Bits(static_cast<uint32_t>(v), m.bits);
                rec[i] = static_cast<int32_t>(std::min<int64_t>(f / 2 + e * v / d + m.low, top));
            }
            w.Align();
            // A raw block ends the channel's adaptation: the next predicted block starts from the
            // initial symbols and template.
            ResetChannel(ch);
            continue;
        }
        w.U16(m.q);
        const uint32_t symbols = (1u << (b_ + 1)) + 1;
        std::vector<uint32_t> counts(symbols, 0);
        // The code is built from the symbols of earlier blocks, which a decoder has as well, so no
        // table is written.
        for (uint32_t s : ch.symbols) ++counts[s];
        // The last symbol is the escape. It never occurs in the history, and without a count it
        // would have no code.
        counts[symbols - 1] = 1;
        wavrec::HuffmanTree tree;
        wavrec::BuildHuffmanTree(counts.data(), symbols, tree);
        const std::vector<std::string> codes = HuffmanCodes(tree);
        std::vector<uint32_t> block(n);
        auto emit = [&](uint32_t i, int64_t step, int64_t from) {
            int64_t r = RoundedDiv(int64_t{want[i]} - from, step);
            r = std::clamp<int64_t>(r, -centre, centre + 1);
            const uint32_t symbol = static_cast<uint32_t>(r + centre);
            // The real symbol is kept even when it is escaped, so it counts towards the code of
            // the next block.
            block[i] = symbol;
            if (counts[symbol] != 0) {
                w.Bits(codes[symbol]);
            } else {
                w.Bits(codes[symbols - 1]);
                w.Bits(symbol, b_ + 1u);
            }
            // Callers go on from the quantised change, not the wanted one, so the encoder follows
            // the decoder and quantisation errors do not add up.
            return r * step;
        };
        int64_t level = int64_t{1} << (b_ - 1);
        size_t next = 0;
        uint32_t i = 0;
        while (i < n) {
            if (next < beats.size() && i == beats[next].start) {
                const LossyBeat& beat = beats[next];
                const int64_t base = (ch.templ[0] + 4) / 8;
                int64_t running = level;
                for (uint32_t j = 0; j < beat.length; ++j, ++i) {
                    // Only the template's shape is used, laid on the current level. With templ[0]
                    // at 16384, templ[j] at 16800 and running at 2040 the prediction is 2100 -
                    // 2048 + 2040 = 2092.
                    const int64_t prediction = clamp((ch.templ[j] + 4) / 8 - base + running);
                    const int64_t delta = emit(i, wavrec::LossyStep(m.q, j), prediction);
                    rec[i] = static_cast<int32_t>(clamp(prediction + delta));
                    running += delta;
                }
                level = clamp(running);
                for (uint32_t k = 0; k < 256; ++k) {
                    const uint32_t value = k < beat.length ? static_cast<uint32_t>(rec[beat.start + k]) * 8
                                                           : (1u << (b_ - 1)) * 8;
                    // Seven parts old to one part new, rounded: 16384 and 16000 give 16336.
                    // Entries past the beat's end are drawn towards mid-scale.
                    ch.templ[k] = ch.fresh ? value : (ch.templ[k] * 7 + value + 4) / 8;
                }
                ch.fresh = false;
                ++next;
            } else {
                const uint32_t end = next < beats.size() ? beats[next].start : n;
                // j restarts at 0 for each stretch between beats, as it does for each beat,
                // because the step depends on the distance from the start.
                for (uint32_t j = 0; i < end; ++j, ++i) {
                    level = clamp(level + emit(i, wavrec::LossyStep(m.q, j), level));
                    rec[i] = static_cast<int32_t>(level);
                }
            }
        }
        // The history must hold at least n symbols; after a shorter block its tail keeps older
        // ones.
        std::copy(block.begin(), block.end(), ch.symbols.begin());
        w.Align();
    }
    return w.bytes;
}

}  // namespace wavtest
