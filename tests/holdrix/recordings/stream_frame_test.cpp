// The CVR-4 / CVR-5 stream frame decoders: hand-built frames for the edge cases of the
// format, rejected frames, and random frames of the simulator's encoder round-tripped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "holdrix/recordings/stream_frame.h"
#include "tools/recsim/frame_encoder.h"

namespace {

// Raw bits ("0"/"1", spaces ignored) packed MSB first, the last byte padded with 0.
std::vector<std::uint8_t> PackRaw(const std::string& bits) {
    std::vector<std::uint8_t> out;
    int n = 0;
    for (char c : bits) {
        // Skipped characters do not advance n, so spaces in a literal leave the bit positions
        // unchanged.
        if (c != '0' && c != '1') continue;
        // A byte is added only when a bit needs it: 8 bits give one byte, 9 bits give two, and an
        // empty string gives an empty vector.
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() = static_cast<std::uint8_t>(out.back() | (0x80 >> (n % 8)));
        ++n;
    }
    return out;
}

// The frame bits as the recorder sends them: a 0 stuffed after five 1 bits.
std::vector<std::uint8_t> Pack(const std::string& bits) {
    std::string raw;
    int ones = 0;
    for (char c : bits) {
        raw += c;
        ones = c == '1' ? ones + 1 : 0;
        // The count starts again after the inserted 0, so ten 1 bits become 111110111110. A space
        // would also reset it, so the strings passed here hold only 0 and 1. Since six 1 bits in a
        // row can't arise, no packed byte can equal the flag "~", which is 01111110.
        if (ones == 5) {
            raw += '0';
            ones = 0;
        }
    }
    return PackRaw(raw);
}

// A field's bits, most significant first.
std::string Field(unsigned value, int width) {
    std::string s;
    // Bits above the width are dropped; Field(5, 4) gives "0101".
    for (int i = width - 1; i >= 0; --i) s += ((value >> i) & 1) ? '1' : '0';
    return s;
}

// Feeds "~" raw "~" to a fresh decoder; the frame or nullptr.
const STREAM_FRAME* Decode(STREAM_DECODER* d, StreamKind kind, const std::vector<std::uint8_t>& raw) {
    InitStreamDecoder(d, kind);
    EXPECT_EQ(FeedStreamDecoder(d, kStreamFlag), nullptr);
    // Only the closing flag may hand out a frame, so each byte before it has to give nullptr.
    for (std::uint8_t b : raw) EXPECT_EQ(FeedStreamDecoder(d, b), nullptr);
    return FeedStreamDecoder(d, kStreamFlag);
}

// Tags 8 and 9 declare channels 2 and 3 absent, as tag 7 does for channel 1; no data bits follow
// these tags.
const std::string kAbsent23 = Field(8, 4) + Field(9, 4);
// Tag 0 ends the frame and is followed by a 16-bit check value, which the hand-built CVR-4 frames
// leave at 0.
const std::string kEndCvr4 = Field(0, 4) + Field(0, 16);

TEST(StreamFrame, StuffedBitAfterFiveOnesIsDroppedWhateverItHolds) {
    // Frame number 0xF8 = 11111000: after five 1 bits the recorder stuffs a bit, which the
    // decoder drops both as the usual 0 and as a 1 ("111111" reads as five 1 bits).
    for (const char* stuffed : {"0", "1"}) {
        SCOPED_TRACE(stuffed);
        STREAM_DECODER d;
        // PackRaw and not Pack, because the stuffed bit is placed by hand. The rest needs no
        // stuffing: its longest run of 1 bits is the four where tag 7 (0111) meets tag 8 (1000).
        const auto raw = PackRaw(std::string("11111") + stuffed + "000" + Field(7, 4) + kAbsent23 + kEndCvr4);
        const STREAM_FRAME* f = Decode(&d, StreamKind::Cvr4, raw);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->frameNumber, 0xF8u);
        // 192 is the first value of the fill pattern, so tag 7 was read at the right bit position
        // after the dropped bit.
        EXPECT_EQ(f->channel[0][0], 192);
    }
}

TEST(StreamFrame, ChannelBlockCodes) {
    // A block is a 9-bit start value followed by codes. "1" plus an 8-bit signed delta gives one
    // sample; "0" plus a 4-bit count and a 4-bit signed base opens a run, with a 2-bit step per
    // sample that is added to the base.
    struct Case {
        const char* name;
        std::string block;                 // the channel-1 block's bits
        std::vector<int> expected;         // the 25 samples
    };
    std::vector<Case> cases;
    {
        // count 0 (= 16), base -1, steps 1: flat for 16 samples; then eight deltas of +5.
        std::string b = Field(300, 9) + "0" + Field(0, 4) + Field(15, 4);
        // Each step of 1 on the base -1 makes a delta of 0, so samples 1 to 16 stay at 300.
        for (int i = 0; i < 16; ++i) b += "01";
        for (int i = 0; i < 8; ++i) b += "1" + Field(5, 8);
        std::vector<int> e(25, 300);
        // The first single delta belongs to sample 17, which becomes 305; sample 24 ends at 340.
        for (int i = 17; i < 25; ++i) e[i] = 300 + 5 * (i - 16);
        cases.push_back({"run of count 0 keeps the value flat", b, e});
    }
    {
        // 8-bit signed deltas: -128 and +127, and a fall below zero that wraps to 16 bits.
        std::string b = Field(1, 9) + "1" + Field(0x80, 8) + "1" + Field(127, 8);
        // The start value, two deltas and these 22 zero deltas make exactly 25 samples. The block
        // carries no length, so with fewer codes the tags behind it would be read as codes.
        for (int i = 3; i < 25; ++i) b += "1" + Field(0, 8);
        std::vector<int> e(25, 0);
        e[0] = 1;
        // 1 - 128 = -127, compared below as a signed 16-bit value; the delta of +127 then leads
        // back to 0.
        e[1] = -127;
        for (int i = 2; i < 25; ++i) e[i] = 0;
        cases.push_back({"signed deltas and 16-bit wrap", b, e});
    }
    {
        // A run of 16 starting at sample 21: the block ends with the 25th sample, in the
        // middle of the run; only four steps are read.
        std::string b = Field(100, 9);
        for (int i = 1; i < 21; ++i) b += "1" + Field(1, 8);
        // Base 2 with the steps 3, 0, 1 and 2 gives deltas of 5, 2, 3 and 4, so 120 goes on to
        // 125, 127, 130 and 134. The count asks for 16 steps, but the next bits are already the
        // tag of channel 2.
        b += "0" + Field(0, 4) + Field(2, 4) + "11" + "00" + "01" + "10";
        std::vector<int> e(25);
        for (int i = 0; i < 21; ++i) e[i] = 100 + i;
        e[21] = 120 + 2 + 3;
        e[22] = e[21] + 2;
        e[23] = e[22] + 3;
        e[24] = e[23] + 4;
        cases.push_back({"run cut by the 25th sample", b, e});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STREAM_DECODER d;
        // Frame number 1, then tag 1, which opens the block of channel 1.
        const auto raw = Pack(Field(1, 8) + Field(1, 4) + c.block + kAbsent23 + kEndCvr4);
        const STREAM_FRAME* f = Decode(&d, StreamKind::Cvr4, raw);
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(f->channel[0][i], static_cast<std::int16_t>(c.expected[i])) << i;
    }
}

TEST(StreamFrame, AbsentChannelsTakeTheFillPatternAndOtherFieldsAreRead) {
    // Tag 7 fill; marks (tag 4), status value (tag 5), event (tag 6).
    std::string marks(25, '0');
    // There is one mark bit per sample; the last one, 24, shows that all 25 bits are taken before
    // the next tag.
    marks[3] = marks[24] = '1';
    const auto raw = Pack(Field(2, 8) + Field(7, 4) + kAbsent23 + Field(4, 4) + marks + Field(5, 4) + Field(0xA5, 8) +
                          Field(6, 4) + kEndCvr4);
    STREAM_DECODER d;
    const STREAM_FRAME* f = Decode(&d, StreamKind::Cvr4, raw);
    ASSERT_NE(f, nullptr);
    // The pattern of five values repeats five times over the 25 samples, the same in each channel.
    const int fill[5] = {192, 192, 192, 320, 320};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 25; ++i) EXPECT_EQ(f->channel[c][i], fill[i % 5]);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(f->marks[i], (i == 3 || i == 24) ? kMarkSpike : 0) << i;
    EXPECT_EQ(f->event, kEventFlag);
    EXPECT_EQ(f->value, 0xA5);
}

TEST(StreamFrame, RejectedFrames) {
    // A valid beginning without an end tag, so in the cases built on it the appended part is what
    // spoils the frame.
    const std::string good = Field(1, 8) + Field(7, 4) + kAbsent23;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> raw;
    };
    std::vector<Case> cases;
    for (unsigned tag = 10; tag <= 15; ++tag) cases.push_back({"tag above 9", Pack(good + Field(tag, 4) + kEndCvr4)});
    cases.push_back({"check value cut short", Pack(good + Field(0, 4) + Field(0, 8))});
    // The bits stop after the start value and one delta, with 23 samples still to come.
    cases.push_back({"channel block past the frame's bits", Pack(Field(1, 8) + Field(1, 4) + Field(200, 9) + "1" + Field(3, 8))});
    cases.push_back({"marks past the frame's bits", Pack(good + Field(4, 4) + "0101")});
    // The 20 bits are padded to 24, and the padding looks like tag 0, but no check value follows
    // it.
    cases.push_back({"no end tag", Pack(good)});
    // These 40 bits are a complete frame of 5 bytes; the zeros appended below only make it too
    // long.
    std::vector<std::uint8_t> longFrame = Pack(good + kEndCvr4);
    longFrame.resize(300, 0x00);  // over 256 bytes: rejected, not wrapped onto its start
    cases.push_back({"frame over 256 bytes", longFrame});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STREAM_DECODER d;
        EXPECT_EQ(Decode(&d, StreamKind::Cvr4, c.raw), nullptr);
    }
}

// Neighbouring samples differ by +7 or -4 times the channel number, at most 21, and the values
// stay between 245 and 275. Both are within what the encoder accepts, so tests can spoil a single
// sample on purpose.
FRAME_CONTENT SampleFrame(std::uint32_t number) {
    FRAME_CONTENT f{};
    f.frameNumber = number;
    for (int c = 0; c < 3; ++c) {
        f.present[c] = true;
        for (int i = 0; i < 25; ++i) f.channel[c][i] = static_cast<std::int16_t>(255 + (c + 1) * ((i * 7) % 11) - 5 * c);
    }
    f.haveValue = true;
    f.value = 200;
    return f;
}

TEST(StreamFrame, Cvr5FrameWithOneChangedByteIsRejected) {
    std::uint8_t raw[kMaxFrameBytes];
    // 0x1ABCD needs 17 bits, so a number cut to 16 bits would show up.
    const int n = EncodeStreamFrame(StreamKind::Cvr5, SampleFrame(0x1ABCD), raw);
    ASSERT_GT(n, 0);
    STREAM_DECODER d;
    const STREAM_FRAME* f = Decode(&d, StreamKind::Cvr5, std::vector<std::uint8_t>(raw, raw + n));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frameNumber, 0x1ABCDu);
    EXPECT_EQ(f->value, 220);  // floor(200 x 1.1)
    // Every byte, changed in one bit or wholly, rejects the frame (of the last byte only
    // its first bit is sure to be the frame's: the rest may be padding).
    for (int i = 0; i < n; ++i) {
        for (std::uint8_t x : {0x01, 0x10, 0x80, 0xFF}) {
            if (i == n - 1 && x != 0x80) continue;
            std::vector<std::uint8_t> bad(raw, raw + n);
            bad[i] ^= x;
            // A byte turned into the flag would end the frame early, and Decode expects nullptr
            // for each byte between its own two flags.
            if (bad[i] == kStreamFlag) continue;
            EXPECT_EQ(Decode(&d, StreamKind::Cvr5, bad), nullptr) << "byte " << i << " ^ " << int(x);
        }
    }
}

TEST(StreamFrame, Cvr5ValueIsKeptToEightBits) {
    FRAME_CONTENT c = SampleFrame(1);
    // 250 x 11 / 10 = 275, and 275 - 256 = 19: the value wraps and does not stop at 255.
    c.value = 250;  // 275 -> 19
    std::uint8_t raw[kMaxFrameBytes];
    const int n = EncodeStreamFrame(StreamKind::Cvr5, c, raw);
    STREAM_DECODER d;
    const STREAM_FRAME* f = Decode(&d, StreamKind::Cvr5, std::vector<std::uint8_t>(raw, raw + n));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->value, 19);
}

TEST(StreamFrame, EmptyFrameYieldsNoFrameAndChannelsKeepTheLastGoodFrame) {
    std::uint8_t raw[kMaxFrameBytes];
    FRAME_CONTENT first = SampleFrame(1);
    const int n = EncodeStreamFrame(StreamKind::Cvr4, first, raw);
    ASSERT_GT(n, 0);
    STREAM_DECODER d;
    InitStreamDecoder(&d, StreamKind::Cvr4);
    int frames = 0;
    auto feed = [&](std::uint8_t b) {
        if (FeedStreamDecoder(&d, b)) ++frames;
    };
    feed(kStreamFlag);
    for (int i = 0; i < n; ++i) feed(raw[i]);
    feed(kStreamFlag);
    feed(kStreamFlag);  // "~~": the previous frame is not handed out again
    feed(kStreamFlag);
    EXPECT_EQ(frames, 1);

    // A frame with channel 2 only: channels 1 and 3 keep the first frame's samples; a
    // rejected frame in between changes nothing.
    const auto rejected = Pack(Field(3, 8) + Field(7, 4) + Field(12, 4) + kEndCvr4);
    // No opening flag is fed, because the flag that closed the previous frame also opens this one.
    for (std::uint8_t b : rejected) feed(b);
    feed(kStreamFlag);
    EXPECT_EQ(frames, 1);
    // Tag 2 opens the block of channel 2. Tags 7 and 9 are left out, since they would replace
    // channels 1 and 3 with the fill pattern.
    std::string onlyTwo = Field(4, 8) + Field(2, 4) + Field(400, 9);
    for (int i = 1; i < 25; ++i) onlyTwo += "1" + Field(0, 8);
    const STREAM_FRAME* f = nullptr;
    for (std::uint8_t b : Pack(onlyTwo + kEndCvr4)) feed(b);
    // Called directly because feed only counts frames and drops the pointer.
    f = FeedStreamDecoder(&d, kStreamFlag);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(f->channel[0][i], first.channel[0][i]);
        EXPECT_EQ(f->channel[1][i], 400);
        EXPECT_EQ(f->channel[2][i], first.channel[2][i]);
    }
}

TEST(StreamFrame, RandomFramesOfTheEncoderRoundTripInAStream) {
    // The fixed seed gives the same frames on each run, so a failure can be repeated.
    std::mt19937 rng(43);
    for (StreamKind kind : {StreamKind::Cvr4, StreamKind::Cvr5}) {
        SCOPED_TRACE(kind == StreamKind::Cvr5 ? "CVR-5" : "CVR-4");
        std::vector<FRAME_CONTENT> sent;
        std::vector<std::uint8_t> stream{kStreamFlag};
        for (int k = 0; k < 2000; ++k) {
            FRAME_CONTENT f{};
            // CVR-5 frame numbers have 17 bits, CVR-4 numbers 8.
            f.frameNumber = rng() & (kind == StreamKind::Cvr5 ? 0x1FFFFu : 0xFFu);
            const int style = static_cast<int>(rng() % 3);  // smooth, jumpy, flat
            for (int c = 0; c < 3; ++c) {
                f.present[c] = rng() % 5 != 0;
                int s = static_cast<int>(rng() % 512);
                for (int i = 0; i < 25; ++i) {
                    f.channel[c][i] = static_cast<std::int16_t>(s);
                    // The steps are -4 to 4, -100 to 100, or 0 to 1, all within an 8-bit signed
                    // delta.
                    const int step = style == 0 ? static_cast<int>(rng() % 9) - 4
                                     : style == 1 ? static_cast<int>(rng() % 201) - 100
                                                  : static_cast<int>(rng() % 2);
                    // The limits keep the next sample within the 9 bits of a start value, and can
                    // only make a step smaller.
                    s = std::min(511, std::max(0, s + step));
                }
            }
            f.haveMarks = rng() % 2;
            for (int i = 0; i < 25; ++i) f.marks[i] = f.haveMarks && rng() % 7 == 0;
            f.event = rng() % 4 == 0;
            f.haveValue = true;
            f.value = static_cast<std::uint8_t>(rng());
            std::uint8_t raw[kMaxFrameBytes];
            const int n = EncodeStreamFrame(kind, f, raw);
            ASSERT_GT(n, 0);
            for (int i = 0; i < n; ++i) ASSERT_NE(raw[i], kStreamFlag);
            stream.insert(stream.end(), raw, raw + n);
            stream.push_back(kStreamFlag);
            sent.push_back(f);
        }
        // The two functions below take no decoder argument, so their state outlasts a call and has
        // to be cleared before each stream.
        ResetStreamDecoders();
        std::size_t got = 0;
        for (std::uint8_t b : stream) {
            const STREAM_FRAME* f = kind == StreamKind::Cvr5 ? DecodeStreamFrame5(b) : DecodeStreamFrame(b);
            if (!f) continue;
            // Checked before sent is indexed, so a surplus frame fails here and doesn't read past
            // the end.
            ASSERT_LT(got, sent.size());
            const FRAME_CONTENT& s = sent[got++];
            ASSERT_EQ(f->frameNumber, s.frameNumber);
            const int fill[5] = {192, 192, 192, 320, 320};
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 25; ++i)
                    ASSERT_EQ(f->channel[c][i], s.present[c] ? s.channel[c][i] : fill[i % 5]) << got << " " << c << " " << i;
            for (int i = 0; i < 25; ++i) ASSERT_EQ(f->marks[i], s.marks[i] ? kMarkSpike : 0);
            ASSERT_EQ(f->event, s.event ? kEventFlag : 0);
            // For CVR-5 the product is cut to 8 bits: 255 becomes 280 and then 24.
            ASSERT_EQ(f->value, kind == StreamKind::Cvr5 ? static_cast<std::uint8_t>(s.value * 11 / 10) : s.value);
        }
        // The loop only checks frames that arrive; this catches those that were lost.
        EXPECT_EQ(got, sent.size());
    }
}

TEST(StreamFrame, EncoderRefusesWhatTheCodeCannotCarry) {
    FRAME_CONTENT f = SampleFrame(1);
    // A 9-bit start value ends at 511.
    f.channel[0][0] = 512;
    std::uint8_t raw[kMaxFrameBytes];
    EXPECT_EQ(EncodeStreamFrame(StreamKind::Cvr4, f, raw), -1);
    f = SampleFrame(1);
    // The sample becomes 262 + 128 = 390, which is in range, but the delta is one above the
    // largest 8-bit signed one, +127.
    f.channel[1][5] = static_cast<std::int16_t>(f.channel[1][4] + 128);
    EXPECT_EQ(EncodeStreamFrame(StreamKind::Cvr5, f, raw), -1);
}

}  // namespace
