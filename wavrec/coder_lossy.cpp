// Coding method 1, the adaptive lossy coder: the decoder. No encoder exists in the library;
// a stream is written with method 0.
//   LossyResetSymbols, NewLossyDecoder
//   LossyChannel, LossyState, BitReader (file-static)
//
// Payload of a data block of n frames:
//   beat list, shared by all channels: a count, then per beat a start delta and a length,
//     each number one byte, or 255 followed by a u16; starts are the running sum of the deltas
//   then each channel, from a byte boundary: a mode byte and
//     mode 1 (raw quantised): u16 low, u16 high, u8 bits, n values of that many bits, most
//       significant bit first; the channel's state is reset behind the block
//     mode 0 (predicted): u16 quantiser q, n symbols of the Huffman code of the channel's
//       symbol buffer (plus the escape 2^(b+1), count 1, followed by the symbol in b + 1 bits)
// Every field is checked: a block with a field out of range (bits above 16, low above high, a
// level above 2^b - 1, a beat past the block or longer than a template, beats that overlap,
// an unknown mode, or data running past the payload) fails without touching more than the
// decoded buffer.
#include "wavrec/coder_lossy.h"

#include "wavrec/huffman.h"
#include "wavrec/signal_coder.h"

#include <algorithm>
#include <new>

namespace wavrec {
namespace {

struct LossyChannel {
    std::vector<uint32_t> symbols;    // kLossySymbolBuffer
    std::vector<uint32_t> templates;  // kLossyTemplates x kLossyTemplateSize, in eighths
    bool fresh[kLossyTemplates] = {};
};

struct Beat {
    uint32_t start;
    uint32_t length;
};

struct LossyState {
    std::vector<LossyChannel> channels;
    std::vector<uint32_t> counts;    // histogram, 2^(b+1) + 1 symbols
    std::vector<uint32_t> block;     // the symbols of the block being decoded
    std::vector<Beat> beats;
    HuffmanTree tree;
};

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Byte(uint32_t& v) {
        Align();
        if (byte_ >= size_) return false;
        v = data_[byte_++];
        return true;
    }
    bool U16(uint32_t& v) {
        uint32_t lo = 0, hi = 0;
        if (!Byte(lo) || !Byte(hi)) return false;
        v = lo | (hi << 8);
        return true;
    }
    // A number of the beat list: one byte, or 255 and a u16.
    bool Number(uint32_t& v) {
        if (!Byte(v)) return false;
        return v != 255 || U16(v);
    }
    bool Bits(unsigned count, uint32_t& v) {
        v = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (byte_ >= size_) return false;
            v = (v << 1) | ((data_[byte_] >> (7 - bit_)) & 1u);
            if (++bit_ == 8) {
                bit_ = 0;
                ++byte_;
            }
        }
        return true;
    }
    void Align() {
        if (bit_ != 0) {
            bit_ = 0;
            ++byte_;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t byte_ = 0;
    unsigned bit_ = 0;
};

LossyState* StateOf(WavrecCoder* coder) { return static_cast<LossyState*>(coder->state); }

void ResetChannel(LossyChannel& ch, uint8_t b) {
    LossyResetSymbols(b, ch.symbols);
    ch.templates.assign(size_t{kLossyTemplates} * kLossyTemplateSize, (1u << (b - 1)) * 8);
    for (bool& f : ch.fresh) f = true;
}

void LossyDestroy(WavrecCoder* coder) {
    delete StateOf(coder);
    delete coder;
}

void LossyReset(WavrecCoder* coder) {
    for (LossyChannel& ch : StateOf(coder)->channels) ResetChannel(ch, coder->settings.resolution);
}

void LossyTakeProjectedSize(WavrecCoder*, uint32_t) {}

bool LossyEncode(WavrecCoder*, const int16_t*, uint8_t*, size_t, uint32_t, uint32_t, uint32_t, uint32_t*, size_t&) {
    return false;
}

bool ReadBeats(BitReader& in, uint32_t n, std::vector<Beat>& beats) {
    beats.clear();
    uint32_t count = 0;
    if (!in.Number(count) || count > n) return false;
    uint64_t start = 0;
    uint64_t end_of_previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t delta = 0, length = 0;
        if (!in.Number(delta) || !in.Number(length)) return false;
        start += delta;
        if (length == 0 || length > kLossyTemplateSize || start < end_of_previous || start + length > n) return false;
        beats.push_back({static_cast<uint32_t>(start), length});
        end_of_previous = start + length;
    }
    return true;
}

bool DecodeRaw(BitReader& in, uint8_t b, int16_t* out, uint32_t n) {
    uint32_t low = 0, high = 0, bits = 0;
    if (!in.U16(low) || !in.U16(high) || !in.Byte(bits)) return false;
    const uint32_t top = (1u << b) - 1;
    if (bits > 16 || high < low || high > top) return false;
    const uint32_t e = high - low + 1;
    const uint32_t d = std::min<uint32_t>(1u << bits, e);
    const uint32_t f = (e + d - 1) / d;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v = 0;
        if (!in.Bits(bits, v) || v >= d) return false;
        const uint64_t sample = f / 2 + uint64_t{e} * v / d + low;
        out[i] = static_cast<int16_t>(std::min<uint64_t>(sample, top));
    }
    return true;
}

bool DecodeSymbols(BitReader& in, const HuffmanTree& tree, uint8_t b, uint32_t n, std::vector<uint32_t>& block) {
    const uint32_t escape = 1u << (b + 1);
    block.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        int32_t node = tree.root;
        while (node >= static_cast<int32_t>(tree.symbols)) {
            uint32_t bit = 0;
            if (!in.Bits(1, bit)) return false;
            node = bit ? tree.one[node] : tree.zero[node];
            if (node < 0) return false;
        }
        uint32_t symbol = static_cast<uint32_t>(node);
        if (symbol == escape && !in.Bits(b + 1, symbol)) return false;
        block[i] = symbol;
    }
    return true;
}

void UpdateTemplate(LossyChannel& ch, unsigned index, const int16_t* beat, uint32_t length, uint8_t b) {
    uint32_t* t = ch.templates.data() + size_t{index} * kLossyTemplateSize;
    const uint32_t middle = (1u << (b - 1)) * 8;
    for (uint32_t k = 0; k < kLossyTemplateSize; ++k) {
        const uint32_t value = k < length ? static_cast<uint32_t>(static_cast<uint16_t>(beat[k])) * 8 : middle;
        t[k] = ch.fresh[index] ? value : (t[k] * 7 + value + 4) / 8;
    }
    ch.fresh[index] = false;
}

bool DecodePredicted(BitReader& in, LossyState& state, LossyChannel& ch, uint8_t b, int16_t* out, uint32_t n) {
    uint32_t q = 0;
    if (!in.U16(q)) return false;
    const uint32_t symbols = (1u << (b + 1)) + 1;
    state.counts.assign(symbols, 0);
    for (uint32_t s : ch.symbols) ++state.counts[s];
    state.counts[symbols - 1] = 1;  // the escape
    if (!BuildHuffmanTree(state.counts.data(), symbols, state.tree)) return false;
    if (!DecodeSymbols(in, state.tree, b, n, state.block)) return false;

    const int64_t top = (int64_t{1} << b) - 1;
    const int64_t centre = (int64_t{1} << b) - 1;
    auto clamp = [top](int64_t v) { return std::clamp<int64_t>(v, 0, top); };
    int64_t level = int64_t{1} << (b - 1);
    size_t next_beat = 0;
    uint32_t i = 0;
    while (i < n) {
        if (next_beat < state.beats.size() && i == state.beats[next_beat].start) {
            const Beat& beat = state.beats[next_beat];
            const uint32_t* t = ch.templates.data();  // every beat uses template 0
            const int64_t base = (t[0] + 4) / 8;
            int64_t running = level;
            for (uint32_t j = 0; j < beat.length; ++j, ++i) {
                const int64_t delta = LossyStep(q, j) * (int64_t{state.block[i]} - centre);
                const int64_t prediction = clamp((t[j] + 4) / 8 - base + running);
                out[i] = static_cast<int16_t>(clamp(prediction + delta));
                running += delta;
            }
            level = clamp(running);
            UpdateTemplate(ch, 0, out + beat.start, beat.length, b);
            ++next_beat;
        } else {
            const uint32_t gap_end = next_beat < state.beats.size() ? state.beats[next_beat].start : n;
            for (uint32_t j = 0; i < gap_end; ++j, ++i) {
                level = clamp(level + LossyStep(q, j) * (int64_t{state.block[i]} - centre));
                out[i] = static_cast<int16_t>(level);
            }
        }
    }
    // The block's symbols are what the next block's code is built from.
    std::copy(state.block.begin(), state.block.end(), ch.symbols.begin());
    return true;
}

bool LossyDecode(WavrecCoder* coder, const uint8_t* payload, size_t size, int16_t* decoded, uint32_t n,
                 uint32_t stride) {
    LossyState& state = *StateOf(coder);
    const uint8_t b = coder->settings.resolution;
    if (n > stride || n > kLossySymbolBuffer) return false;
    BitReader in(payload, size);
    if (!ReadBeats(in, n, state.beats)) return false;
    for (unsigned c = 0; c < coder->settings.channels; ++c) {
        int16_t* out = decoded + size_t{c} * stride;
        LossyChannel& ch = state.channels[c];
        uint32_t mode = 0;
        if (!in.Byte(mode)) return false;
        if (mode == 1) {
            if (!DecodeRaw(in, b, out, n)) return false;
            ResetChannel(ch, b);
        } else if (mode == 0) {
            if (!DecodePredicted(in, state, ch, b, out, n)) return false;
        } else {
            return false;
        }
        in.Align();
    }
    return true;
}

}  // namespace

void LossyResetSymbols(uint8_t b, std::vector<uint32_t>& symbols) {
    symbols.clear();
    symbols.reserve(kLossySymbolBuffer);
    const uint32_t centre = (1u << b) - 1;
    for (int direction = 0; direction < 2; ++direction) {
        for (uint32_t j = 0; j <= 10; ++j) {
            const uint32_t value = direction == 0 ? centre + j : centre - j;
            symbols.insert(symbols.end(), 1024u >> j, value);
        }
        symbols.push_back(direction == 0 ? centre + 11 : centre - 11);
    }
}

WavrecCoder* NewLossyDecoder(const CoderSettings& settings) {
    if (settings.encode || settings.resolution < 8 || settings.resolution > 16) return nullptr;
    auto* coder = new (std::nothrow) WavrecCoder;
    if (coder == nullptr) return nullptr;
    try {
        auto* state = new LossyState;
        state->channels.resize(settings.channels);
        coder->state = state;
    } catch (const std::bad_alloc&) {
        delete coder;
        return nullptr;
    }
    coder->destroy = LossyDestroy;
    coder->reset = LossyReset;
    coder->take_projected_size = LossyTakeProjectedSize;
    coder->encode = LossyEncode;
    coder->decode = LossyDecode;
    coder->settings = settings;
    LossyReset(coder);
    return coder;
}

}  // namespace wavrec
