// The sample coders: lossless layouts, the Huffman code of the lossy coder worked by hand, and
// lossy blocks written by the test-side encoder decoded to what it reconstructed.
#include "lossy_encoder.h"

#include "wavrec/coder_lossy.h"
#include "wavrec/huffman.h"
#include "wavrec/signal_coder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace wavrec;

namespace {

// The coder is released through its own destroy function, so each kind of coder can free its own
// state. A unique_ptr doesn't call its deleter for null, which matters when a factory returns no
// coder.
struct CoderDeleter {
    void operator()(WavrecCoder* c) const { c->destroy(c); }
};
using CoderPtr = std::unique_ptr<WavrecCoder, CoderDeleter>;

// The rate is held in units of 1/65,536, so 360 per second is written as 360 << 16. Encoder and
// decoder of a test must be made with the same channels and bits, or the block sizes won't agree.
CoderPtr Lossless(uint8_t channels, uint8_t bits, bool encode) {
    return CoderPtr(NewLosslessCoder({channels, bits, 360u << 16, encode}));
}

// Gives one string of 0s and 1s per symbol, at the symbol's own index. A symbol with count 0 keeps
// its place with an empty string, so positions in the result still match the counts.
std::vector<std::string> CodesOf(std::vector<uint32_t> counts) {
    HuffmanTree tree;
    EXPECT_TRUE(BuildHuffmanTree(counts.data(), static_cast<uint32_t>(counts.size()), tree));
    return wavtest::HuffmanCodes(tree);
}

}  // namespace

TEST(LosslessCoder, TwelveBitThreeFramesAreThreeLowBytesAndTwoPackedBytes) {
    CoderPtr coder = Lossless(1, 12, true);
    const int16_t samples[4096] = {0x123, 0x456, 0x789};
    std::vector<uint8_t> out(64);
    // The start value 99 shows that the encoder really stores the error: 0 can be read below only
    // if it was written.
    uint32_t error = 99;
    size_t size = 0;
    // 3 is the number of frames and 4096 the distance between the starts of two channels in the
    // sample buffer. The two are separate, so a short block can be coded from a full-size buffer.
    ASSERT_TRUE(coder->encode(coder.get(), samples, out.data(), out.size(), 3, 4096, 0, &error, size));
    ASSERT_EQ(size, 5u);
    // The low bytes 23, 56 and 89 come first. The high nibbles 1, 4 and 7 follow, two to a byte
    // with the earlier frame in the low half: 1 and 4 give 0x41, and 7 alone gives 0x07.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), (std::vector<uint8_t>{0x23, 0x56, 0x89, 0x41, 0x07}));
    EXPECT_EQ(error, 0u);
}

// Up to 12 bits a frame takes one low byte plus a packed share of 1, 2 or 4 bits, rounded up to
// whole bytes per channel: 9 frames of 9 bits take 9 + 2, and 5 frames of 10 bits take 5 + 2. 11
// bits use the same 4-bit share as 12. From 13 bits on a frame takes two bytes. Resolutions
// outside 8 to 16 give 0.
TEST(LosslessCoder, BytesPerChannelByResolution) {
    struct Case {
        uint8_t bits;
        uint32_t frames;
        size_t bytes;
    } cases[] = {{8, 4096, 4096}, {9, 4096, 4096 + 512}, {9, 9, 9 + 2},   {10, 4096, 4096 + 1024},
                 {10, 5, 5 + 2},  {11, 4096, 4096 + 2048}, {11, 1, 1 + 1}, {12, 3, 3 + 2},
                 {13, 7, 14},     {16, 4096, 8192},        {7, 100, 0},    {17, 100, 0}};
    for (const Case& c : cases) EXPECT_EQ(LosslessChannelBytes(c.bits, c.frames), c.bytes) << int(c.bits);
}

TEST(LosslessCoder, SamplesOutsideTheRangeAreClampedAndCountAsErrors) {
    CoderPtr coder = Lossless(2, 10, true);
    std::vector<int16_t> samples(2 * 4096, 0);
    samples[0] = 1023;
    samples[1] = 1030;              // 7 above the top
    // Channels lie one after another, 4096 samples apart, so this is the first frame of channel 1,
    // while index 1 above is the second frame of channel 0.
    samples[4096 + 0] = -5;          // 5 below 0
    std::vector<uint8_t> out(BlockBufferSize(2, 10));
    uint32_t errors[2] = {};
    size_t size = 0;
    ASSERT_TRUE(coder->encode(coder.get(), samples.data(), out.data(), out.size(), 2, 4096, 0, errors, size));
    EXPECT_EQ(errors[0], 7u);
    EXPECT_EQ(errors[1], 5u);
    CoderPtr decoder = Lossless(2, 10, false);
    // The buffer is filled with -1, a value the 10-bit decoder can't produce, so the 0 expected
    // for the clamped -5 must have been written by the decoder.
    std::vector<int16_t> back(2 * 4096, -1);
    ASSERT_TRUE(decoder->decode(decoder.get(), out.data(), size, back.data(), 2, 4096));
    EXPECT_EQ(back[0], 1023);
    EXPECT_EQ(back[1], 1023);
    EXPECT_EQ(back[4096], 0);
}

TEST(LosslessCoder, EightChannelsOfSixteenBitsFitTheBuffers) {
    // 8 x 8,192 bytes: more than the 65,535 bytes the stored format's own buffers held.
    ASSERT_GE(BlockBufferSize(8, 16), size_t{8} * 8192);
    CoderPtr coder = Lossless(8, 16, true);
    std::mt19937 random(7);
    std::vector<int16_t> samples(8 * 4096);
    // About half of these values are negative as int16_t. At 16 bits every bit pattern is a valid
    // sample, so nothing may be clamped and the decoded buffer must match exactly.
    for (int16_t& v : samples) v = static_cast<int16_t>(random());
    std::vector<uint8_t> out(BlockBufferSize(8, 16));
    uint32_t errors[8];
    size_t size = 0;
    ASSERT_TRUE(coder->encode(coder.get(), samples.data(), out.data(), out.size(), 4096, 4096, 0, errors, size));
    EXPECT_EQ(size, size_t{8} * 8192);
    CoderPtr decoder = Lossless(8, 16, false);
    std::vector<int16_t> back(8 * 4096);
    ASSERT_TRUE(decoder->decode(decoder.get(), out.data(), size, back.data(), 4096, 4096));
    EXPECT_EQ(back, samples);
    // A payload of the wrong size for the frames is refused.
    EXPECT_FALSE(decoder->decode(decoder.get(), out.data(), size - 1, back.data(), 4096, 4096));
}

// The exact strings are compared, not just their lengths, because equal counts allow several codes
// of the same lengths. In the first list the lighter side of each join gets 0: s2 and s1 (1 + 2 =
// 3) join first, and their node then takes 0 against s0 with its 5.
TEST(Huffman, CodesWorkedByHand) {
    // Heap (1,s2) (2,s1) (5,s0): s2 and s1 join under node 4, which joins s0 under node 3.
    EXPECT_EQ(CodesOf({5, 2, 1}), (std::vector<std::string>{"1", "01", "00"}));
    // Four ties: the sift-down goes right on equal children and moves past equal counts.
    EXPECT_EQ(CodesOf({1, 1, 1, 1}), (std::vector<std::string>{"01", "10", "00", "11"}));
    // Symbols without a count have no code.
    EXPECT_EQ(CodesOf({0, 3, 0, 1, 1}), (std::vector<std::string>{"", "1", "", "01", "00"}));
    HuffmanTree tree;
    const uint32_t none[3] = {0, 0, 0};
    // With all counts 0 there is nothing to join, so the build reports failure instead of giving
    // an empty code.
    EXPECT_FALSE(BuildHuffmanTree(none, 3, tree));
}

TEST(LossyCoder, ResetSymbolBufferIsCentredOnTheZeroResidual) {
    std::vector<uint32_t> symbols;
    LossyResetSymbols(8, symbols);
    ASSERT_EQ(symbols.size(), 4096u);
    // At 8 bits the zero residual is symbol 255. The counts fit a halving with each step away from
    // it: 1,024, 512, 256 and so on down to 1, with one more symbol at the end. Each side thus
    // holds 2,048 symbols, and the last ones are 266 above and 244 below.
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 255u), 2048);  // 1,024 up and 1,024 down
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 256u), 512);
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 265u), 1);
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 266u), 1);
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 244u), 1);
}

namespace {

// A test signal: a slow wave with a sharp "beat" every 300 frames.
std::vector<int32_t> TestSignal(uint8_t bits, uint8_t channels, uint32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    const int32_t top = (1 << bits) - 1;
    std::vector<int32_t> v(size_t{channels} * n);
    for (uint8_t c = 0; c < channels; ++c) {
        for (uint32_t i = 0; i < n; ++i) {
            // The wave swings by a sixth of the range around the middle, and the beat adds up to a
            // quarter. At 8 bits the sum peaks near 238 with the noise of -4 to 4, so the clamp
            // below hardly shapes the signal.
            double x = top / 2.0 + top / 6.0 * std::sin((i + seed) / 80.0 + c);
            if ((i % 300) < 40) x += top / 4.0 * std::sin((i % 300) / 40.0 * 3.14159);
            x += static_cast<int>(random() % 9) - 4;
            // Channels are packed n samples apart here, not 4096 as in the decoder's output.
            // Whoever compares the two has to index each with its own distance.
            v[size_t{c} * n + i] = std::clamp(static_cast<int32_t>(x), 0, top);
        }
    }
    return v;
}

std::vector<wavtest::LossyBeat> BeatsOf(uint32_t n) {
    std::vector<wavtest::LossyBeat> beats;
    // Only beats that end inside the block are listed, as the decoder refuses others. For 1,234
    // frames they start at 0, 300, 600 and 900; one at 1,200 would end at 1,260. The 60 frames
    // cover the 40-frame bump of the signal.
    for (uint32_t s = 0; s + 60 <= n; s += 300) beats.push_back({s, 60});
    return beats;
}

}  // namespace

TEST(LossyCoder, BlocksOfTheTestEncoderDecodeToItsReconstruction) {
    for (uint8_t bits : {8, 11, 12, 16}) {
        SCOPED_TRACE(int(bits));
        const uint8_t channels = 3;
        wavtest::LossyTestEncoder encoder(bits, channels);
        CoderPtr decoder(NewLossyDecoder({channels, bits, 250u << 16, false}));
        ASSERT_NE(decoder, nullptr);
        std::vector<int16_t> decoded(size_t{channels} * 4096);
        // Five blocks with the state carried over, then a reset, with every mode used.
        for (int block = 0; block < 7; ++block) {
            // Both sides carry state from block to block, so they must be reset before the same
            // block. Resetting only one would make the following blocks decode to other samples.
            if (block == 5) {
                encoder.Reset();
                decoder->reset(decoder.get());
            }
            const uint32_t n = block == 6 ? 1234 : 4096;
            const std::vector<int32_t> target = TestSignal(bits, channels, n, block);
            std::vector<wavtest::LossyChannelMode> modes(channels);
            modes[0].q = 0;                                   // lossless steps of 1
            modes[1].q = static_cast<uint32_t>(block * 5 + 3);  // coarser steps, dithered
            // One block stores channel 2 in mode 1, as 6-bit values between a low and a high
            // bound. The blocks after it show that changing modes keeps the two sides in step.
            if (block == 2) {
                modes[2].mode = 1;
                modes[2].low = 10;
                modes[2].high = (1u << bits) - 20;
                modes[2].bits = 6;
            } else {
                modes[2].q = 17;
            }
            std::vector<int32_t> reconstruction;
            const std::vector<uint8_t> payload = encoder.EncodeBlock(BeatsOf(n), modes, target, n, reconstruction);
            ASSERT_TRUE(decoder->decode(decoder.get(), payload.data(), payload.size(), decoded.data(), n, 4096));
            for (uint8_t c = 0; c < channels; ++c) {
                for (uint32_t i = 0; i < n; ++i) {
                    // The cast is needed at 16 bits, where a sample above 32,767 is stored as a
                    // negative int16_t. The comparison is with the encoder's reconstruction and
                    // not with the target, since coarser steps lose detail.
                    ASSERT_EQ(static_cast<uint16_t>(decoded[size_t{c} * 4096 + i]),
                              reconstruction[size_t{c} * n + i])
                        << "block " << block << " channel " << int(c) << " frame " << i;
                }
            }
            // With q = 0 every step is 1, so channel 0 is exact wherever the residual fits.
            if (bits == 8) {
                for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(reconstruction[i], target[i]);
            }
        }
    }
}

TEST(LossyCoder, DamagedFieldsFailTheBlock) {
    const uint8_t bits = 10;
    auto decode = [&](const std::vector<uint8_t>& payload, uint32_t n) {
        // A new decoder for each payload keeps the cases apart: what one damaged block leaves
        // behind can't influence the next result.
        CoderPtr decoder(NewLossyDecoder({1, bits, 250u << 16, false}));
        std::vector<int16_t> decoded(4096);
        return decoder->decode(decoder.get(), payload.data(), payload.size(), decoded.data(), n, 4096);
    };
    // Mode 1 with 2 values of 4 bits: valid, then each field spoiled.
    EXPECT_TRUE(decode({0, 1, 0, 0, 0xFF, 0x03, 4, 0x12}, 2));
    // Two values of 17 bits need 34 bits, and the five bytes supplied hold 40. The payload is long
    // enough, so the width itself has to be what is refused.
    EXPECT_FALSE(decode({0, 1, 0, 0, 0xFF, 0x03, 17, 0x12, 0x34, 0x56, 0x78, 0x9A}, 2));  // bits > 16
    // The bounds are stored low byte first: 0x00, 0x04 is 1,024, one more than the 1,023 that 10
    // bits allow.
    EXPECT_FALSE(decode({0, 1, 0, 0, 0x00, 0x04, 4, 0x12}, 2));  // high above 2^10 - 1
    EXPECT_FALSE(decode({0, 1, 5, 0, 4, 0, 4, 0x12}, 2));        // high below low
    EXPECT_FALSE(decode({0, 1, 0, 0, 0xFF, 0x03, 4}, 2));        // values missing
    EXPECT_FALSE(decode({0, 7}, 2));                             // no such mode
    EXPECT_FALSE(decode({0}, 2));                                // no mode at all
    // Beats: past the block, longer than a template, overlapping, more beats than frames.
    EXPECT_FALSE(decode({1, 3, 2, 1, 0, 0, 0, 0, 4, 0}, 4));
    EXPECT_FALSE(decode({1, 0, 255, 1, 1, 1, 0, 0, 0xFF, 0x03, 1}, 400));
    EXPECT_FALSE(decode({2, 0, 3, 1, 3, 1, 0, 0, 0xFF, 0x03, 1}, 10));
    // The first byte is the number of beats. Five beats of at least one frame each can't fit into
    // 4 frames.
    EXPECT_FALSE(decode({5, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 4));
    // Mode 0 whose code runs past the payload.
    EXPECT_FALSE(decode({0, 0, 0, 0}, 100));
}

TEST(LossyCoder, RandomPayloadsFailOrDecodeToSamplesInRange) {
    // The fuzz target (bench/wavrec) runs this far longer; here a fixed sample of inputs.
    std::mt19937 random(12);
    for (uint8_t bits : {8, 12, 16}) {
        CoderPtr decoder(NewLossyDecoder({2, bits, 250u << 16, false}));
        std::vector<int16_t> decoded(2 * 4096);
        for (int i = 0; i < 300; ++i) {
            std::vector<uint8_t> payload(random() % 600);
            for (uint8_t& byte : payload) byte = static_cast<uint8_t>(random());
            // A random first byte would mostly announce far more beats than the payload can
            // describe. In every second run it is held to 0 to 3, so that more inputs get past the
            // beats to the channel data.
            if (!payload.empty() && i % 2 == 0) payload[0] = static_cast<uint8_t>(random() % 4);
            const uint32_t n = 1 + random() % 4096;
            // A block may have fewer than 4,096 frames, but the check below reads the whole
            // buffer. Clearing it removes samples that an earlier, failed decode may have left.
            std::fill(decoded.begin(), decoded.end(), int16_t{0});
            if (decoder->decode(decoder.get(), payload.data(), payload.size(), decoded.data(), n, 4096)) {
                for (int16_t v : decoded) ASSERT_LE(static_cast<uint16_t>(v), (1u << bits) - 1);
            }
            // Between resets the decoder goes on with whatever state the earlier payloads left,
            // including failed ones, so the range rule is tested on odd states too.
            if (i % 50 == 0) decoder->reset(decoder.get());
        }
    }
}

#include "scratch_dir.h"
#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"
#include "wavrec/signal_parameters.h"

// A method-1 stream as another writer would leave it: descriptor, parameter block, blocks of
// the test encoder with their run places, close block. Read through the library from any frame.
TEST(LossyCoder, StreamOfLossyBlocksReadsBackFromAnyFrame) {
    testsupport::ScratchDir dir;
    const std::string path = dir.str() + "/lossy.wrc";
    const uint8_t bits = 12, channels = 2;
    // This gives 11,288 frames: two full blocks and a last one of 3,096.
    const uint32_t blocks = 3, total = blocks * 4096 - 1000;
    std::vector<int32_t> expected(size_t{channels} * total);
    {
        WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
        ASSERT_NE(r, nullptr);
        StreamDescriptor d;
        d.name = "default";
        // The record hands out the stream number first, and the descriptor and every later block
        // carry it. The descriptor and then the parameter block have to come before the data
        // blocks.
        ASSERT_TRUE(RecordNewStreamNumber(r, kKindSignal, d.number));
        ASSERT_TRUE(RecordAppendDescriptor(r, d));
        SignalParameters p;
        p.rate_x65536 = 250u << 16;
        p.resolution = bits;
        p.channels = channels;
        p.method = kMethodLossy;
        uint8_t parameters[kSignalParametersSize];
        EncodeSignalParameters(p, parameters);
        ASSERT_TRUE(RecordAppendBlock(r, d.number, parameters, sizeof parameters, 0, 0));
        wavtest::LossyTestEncoder encoder(bits, channels);
        for (uint32_t b = 0; b < blocks; ++b) {
            const uint32_t n = std::min<uint32_t>(4096, total - b * 4096);
            std::vector<wavtest::LossyChannelMode> modes(channels);
            modes[0].q = 3;
            modes[1].q = 11;
            std::vector<int32_t> reconstruction;
            const std::vector<uint8_t> payload =
                encoder.EncodeBlock(BeatsOf(n), modes, TestSignal(bits, channels, n, b), n, reconstruction);
            for (uint8_t c = 0; c < channels; ++c) {
                // Moves each channel from the block's layout, n apart, to the whole stream's,
                // total apart. For channel 1 of block 2, samples 3,096 to 6,191 go to 11,288 +
                // 8,192 = 19,480 onwards.
                std::copy(reconstruction.begin() + size_t{c} * n, reconstruction.begin() + size_t{c + 1u} * n,
                          expected.begin() + size_t{c} * total + b * 4096);
            }
            // The fifth argument is the number of frames, 0 for the parameter and close blocks.
            // The last one numbers the data blocks 0, 1, 2 in the order they must be decoded.
            ASSERT_TRUE(RecordAppendBlock(r, d.number, payload.data(), static_cast<uint32_t>(payload.size()), n,
                                          static_cast<uint16_t>(b)));
        }
        uint8_t close[kSignalCloseSize];
        EncodeSignalClose(total, 0, close);
        ASSERT_TRUE(RecordAppendBlock(r, d.number, close, sizeof close, 0, kTagSignalClose));
        ASSERT_EQ(WAVREC_RecordClose(r), 0);
    }
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    WavrecSignalStream* s = WAVREC_SignalStreamOpen(r, "default", WAVREC_READ);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WAVREC_SignalStreamLength(s), total);
    // No "Info": the coding errors are not known.
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(s, 1), 0xFFFFFFFFu);
    // The encoder is never reset in this stream, so a block depends on those before it. Going from
    // 9,000 back to 0 therefore needs the starting state again. 4,095 is the last frame of block
    // 0, so that read crosses into block 1, and the last start leaves a single frame.
    for (uint32_t first : {9000u, 0u, 4095u, 8192u, total - 1}) {
        const uint32_t want = std::min<uint32_t>(2500, total - first);
        std::vector<short> part(size_t{channels} * want);
        ASSERT_EQ(WAVREC_SignalStreamSeek(s, static_cast<int>(first), 1), 0);
        ASSERT_EQ(WAVREC_SignalStreamRead(s, part.data(), static_cast<int>(want)), static_cast<int>(want));
        for (uint8_t c = 0; c < channels; ++c) {
            for (uint32_t i = 0; i < want; ++i) {
                // The read packs channels by the number of frames asked for, so channel 1 starts
                // at want and not at a fixed distance.
                ASSERT_EQ(part[size_t{c} * want + i], expected[size_t{c} * total + first + i]) << first << "+" << i;
            }
        }
    }
    WAVREC_SignalStreamClose(s);
    WAVREC_RecordClose(r);
}

// A data block longer than the stream's input buffer is refused, not read.
TEST(LossyCoder, BlockLongerThanTheInputBufferIsRefused) {
    testsupport::ScratchDir dir;
    const std::string path = dir.str() + "/long.wrc";
    WavrecRecord* w = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    StreamDescriptor d;
    d.name = "default";
    ASSERT_TRUE(RecordNewStreamNumber(w, kKindSignal, d.number));
    ASSERT_TRUE(RecordAppendDescriptor(w, d));
    SignalParameters p;
    p.rate_x65536 = 250u << 16;
    p.resolution = 8;
    p.channels = 1;
    p.method = kMethodLossy;
    uint8_t parameters[kSignalParametersSize];
    EncodeSignalParameters(p, parameters);
    ASSERT_TRUE(RecordAppendBlock(w, d.number, parameters, sizeof parameters, 0, 0));
    // A valid block of 4 raw frames, then 70,000 bytes of padding behind it.
    std::vector<uint8_t> payload = {0, 1, 0, 0, 0xFF, 0, 8, 1, 2, 3, 4};
    // The copy has to be taken before the resize, which extends payload with zero bytes. Both
    // blocks thus begin with the same 11 valid bytes and differ only in length.
    const std::vector<uint8_t> small = payload;
    payload.resize(70000);
    // The case only means something while the padded block exceeds the input buffer, so the test
    // stops here if that buffer ever grows past 70,000 bytes.
    ASSERT_GT(payload.size(), BlockBufferSize(1, 8));
    ASSERT_TRUE(RecordAppendBlock(w, d.number, small.data(), static_cast<uint32_t>(small.size()), 4, 0));
    ASSERT_TRUE(RecordAppendBlock(w, d.number, payload.data(), static_cast<uint32_t>(payload.size()), 4, 1));
    uint8_t close[kSignalCloseSize];
    // The close block announces 8 frames, 4 for each data block, so the reader has reason to go on
    // to the second block.
    EncodeSignalClose(8, 0, close);
    ASSERT_TRUE(RecordAppendBlock(w, d.number, close, sizeof close, 0, kTagSignalClose));
    ASSERT_EQ(WAVREC_RecordClose(w), 0);

    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    WavrecSignalStream* s = WAVREC_SignalStreamOpen(r, "default", WAVREC_READ);
    ASSERT_NE(s, nullptr);
    short frames[8] = {};
    // Eight frames are asked for and the four of the good block come back: the refused block
    // shortens the read instead of turning it into an error.
    EXPECT_EQ(WAVREC_SignalStreamRead(s, frames, 8), 4);  // the long block is not delivered
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[3], 4);
    // Asking again gives 0 frames, so the refused block is neither delivered late nor skipped in
    // favour of made-up samples.
    EXPECT_EQ(WAVREC_SignalStreamRead(s, frames, 4), 0);
    WAVREC_SignalStreamClose(s);
    WAVREC_RecordClose(r);
}
