// Test support: a writer of adaptive lossy (method 1) blocks, written from the decoder's
// description, that keeps the reconstruction the decoder must arrive at.
//   LossyBeat                 a beat of the block's beat list
//   LossyChannelMode          how one channel of a block is coded (mode 0 with q, or mode 1)
//   LossyTestEncoder          per-channel state like the decoder's; EncodeBlock
//   HuffmanCodes              the code words of a tree ("0"/"1" texts)
#pragma once

#include "wavrec/huffman.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wavtest {

struct LossyBeat {
    uint32_t start;
    uint32_t length;
};

struct LossyChannelMode {
    int mode = 0;       // 0 predicted, 1 raw quantised
    uint32_t q = 0;     // mode 0
    uint32_t low = 0;   // mode 1
    uint32_t high = 0;
    uint32_t bits = 0;
};

class LossyTestEncoder {
public:
    LossyTestEncoder(uint8_t resolution, uint8_t channels);
    void Reset();
    // target and reconstruction are channel-major with a stride of frames.
    std::vector<uint8_t> EncodeBlock(const std::vector<LossyBeat>& beats, const std::vector<LossyChannelMode>& modes,
                                     const std::vector<int32_t>& target, uint32_t frames,
                                     std::vector<int32_t>& reconstruction);

private:
    struct Channel {
        std::vector<uint32_t> symbols;
        std::vector<uint32_t> templ;
        bool fresh = true;
    };
    void ResetChannel(Channel& ch);
    uint8_t b_;
    std::vector<Channel> channels_;
};

// Code words by symbol, empty for symbols without a code.
std::vector<std::string> HuffmanCodes(const wavrec::HuffmanTree& tree);

}  // namespace wavtest
