// Signal streams written into a record and read back: frame-exact round trips at every
// resolution from arbitrary positions, the block and tag layout, seeks, "Info" statistics,
// refused settings and damaged parameters.
#include "scratch_dir.h"

#include "wavrec/annotation.h"
#include "wavrec/annotation_stream.h"
#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"
#include "wavrec/signal_stream.h"
#include "wavrec/stream_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace wavrec;
using testsupport::ScratchDir;

namespace {

// Writes signal streams through the public calls, reads them back and compares the samples,
// looking into the block list, the coder and the raw file bytes where the layout itself matters.
// Most tests write a file at path_, then call Open, which fills record_ and signal_ for the
// checks, and leave the closing to Close or TearDown. Sample buffers are channel-major: all frames
// of channel 0, then all of channel 1. Slice cuts the expected part out of such a buffer. The
// random seeds are fixed, so a failure repeats with the same data.
constexpr uint8_t kWriteCreate = WAVREC_WRITE | WAVREC_CREATE;

// Channel-major frames of random samples 0 .. 2^bits - 1 (any 16-bit value at 16 bits).
std::vector<short> RandomFrames(uint8_t channels, uint8_t bits, uint32_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<short> v(size_t{channels} * frames);
    // The cast keeps the low 16 bits of the generator's 32, so samples at 16 bits can be negative,
    // while 10 bits give 0 to 1023.
    for (short& s : v) s = static_cast<short>(bits == 16 ? random() : random() % (1u << bits));
    return v;
}

// Frames [first, first + count) of every channel out of a channel-major buffer of total frames.
std::vector<short> Slice(const std::vector<short>& all, uint8_t channels, uint32_t total, uint32_t first,
                         uint32_t count) {
    std::vector<short> out;
    for (uint8_t c = 0; c < channels; ++c) {
        // Channel c starts at c * total. With a total of 9000, frame 8500 of channel 1 is element
        // 17,500.
        const short* from = all.data() + size_t{c} * total + first;
        out.insert(out.end(), from, from + count);
    }
    return out;
}

// Writes the frames in pieces of varying size.
bool WriteStream(const std::string& path, uint8_t channels, uint8_t bits, const std::vector<short>& frames,
                 uint32_t total, uint32_t seed = 1) {
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), kWriteCreate);
    if (r == nullptr) return false;
    WavrecSignalStream* s =
        WAVREC_SignalStreamCreate(r, "default", 360u << 16, bits, channels, 0, 0, 0, 0, kWriteCreate);
    if (s == nullptr) return false;
    std::mt19937 random(seed);
    uint32_t done = 0;
    bool ok = true;
    while (done < total) {
        // Pieces run from 1 to 9000 frames, so one can end inside a block of 4096 or span more
        // than two of them. The minimum makes the last piece end exactly at total.
        const uint32_t piece = std::min<uint32_t>(total - done, 1 + random() % 9000);
        // The write call takes a buffer whose channels lie piece frames apart, not total, so each
        // piece is repacked.
        const std::vector<short> part = Slice(frames, channels, total, done, piece);
        ok = WAVREC_SignalStreamWrite(s, part.data(), static_cast<int>(piece)) == static_cast<int>(piece) && ok;
        done += piece;
    }
    // The stream is closed before the record that holds it, and both closes run even after a short
    // write.
    ok = WAVREC_SignalStreamClose(s) == 0 && ok;
    return WAVREC_RecordClose(r) == 0 && ok;
}

// Holds the path of one record file and the handles it is read through. Both handles are null
// while nothing is open, and Close relies on that.
class SignalFile : public ::testing::Test {
protected:
    void SetUp() override { path_ = dir_.str() + "/signal.wrc"; }
    // Runs also when a failed ASSERT left the test early, and before dir_ is destroyed, so no
    // handle outlives the directory.
    void TearDown() override { Close(); }
    WavrecSignalStream* Open() {
        record_ = WAVREC_RecordOpen(path_.c_str(), WAVREC_READ);
        if (record_ == nullptr) return nullptr;
        // The streams are written as "default"; asking for "DEFAULT" checks on every open that
        // names match regardless of case. When this fails, record_ stays set, so Close still
        // releases the record.
        signal_ = WAVREC_SignalStreamOpen(record_, "DEFAULT", WAVREC_READ);
        return signal_;
    }
    void Close() {
        if (signal_ != nullptr) {
            EXPECT_EQ(WAVREC_SignalStreamClose(signal_), 0);
        }
        if (record_ != nullptr) WAVREC_RecordClose(record_);
        // Null handles make a second Close, such as the one from TearDown after a test's own, do
        // nothing.
        signal_ = nullptr;
        record_ = nullptr;
    }
    // The tags of the stream's data blocks and their frame counts.
    std::vector<std::pair<uint16_t, uint32_t>> DataBlocks() {
        std::vector<std::pair<uint16_t, uint32_t>> out;
        // The first two entries and the last are not data blocks: a list of five gives places 2
        // and 3. Writing e + 1 < size instead of e < size - 1 avoids the unsigned wrap on an empty
        // list.
        for (size_t e = 2; e + 1 < signal_->list.size(); ++e) {
            out.push_back({signal_->list[e].tag, signal_->list[e].items});
        }
        return out;
    }
    ScratchDir dir_;
    std::string path_;
    WavrecRecord* record_ = nullptr;
    WavrecSignalStream* signal_ = nullptr;
};

}  // namespace

TEST_F(SignalFile, RandomFramesAtEveryResolutionReadBackFromAnyPosition) {
    for (uint8_t bits : {8, 9, 10, 11, 12, 13, 16}) {
        SCOPED_TRACE(int(bits));
        // Even resolutions get three channels and odd ones two, so both counts are tried without a
        // second loop.
        const uint8_t channels = bits % 2 == 0 ? 3 : 2;
        // 21,714 frames: five full blocks and a partial one of 1234.
        const uint32_t total = 5 * 4096 + 1234;
        const std::vector<short> frames = RandomFrames(channels, bits, total, bits);
        ASSERT_TRUE(WriteStream(path_, channels, bits, frames, total, bits));
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(WAVREC_SignalStreamLength(signal_), total);
        EXPECT_EQ(WAVREC_SignalStreamGetResolution(signal_), bits);
        EXPECT_EQ(WAVREC_SignalStreamGetNumberOfChannels(signal_), channels);
        EXPECT_EQ(WAVREC_SignalStreamGetSampleRateX65536(signal_), 360u << 16);
        EXPECT_EQ(WAVREC_SignalStreamGetNumberOfAnnotationStreams(signal_), 1);  // its "Info"
        // Channels count from 1 here and 0 asks for the stream as a whole, which is why the loop
        // runs up to and including channels.
        for (uint8_t c = 0; c <= channels; ++c) EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(signal_, c), 0u);

        std::vector<short> all(size_t{channels} * total);
        ASSERT_EQ(WAVREC_SignalStreamRead(signal_, all.data(), static_cast<int>(total)), static_cast<int>(total));
        ASSERT_TRUE(all == frames);
        EXPECT_EQ(WAVREC_SignalStreamTell(signal_), total);

        std::mt19937 random(bits * 31);
        for (int i = 0; i < 25; ++i) {
            const uint32_t first = random() % total;
            const uint32_t want = 1 + random() % 7000;
            // Close to the end fewer frames are left than asked for: from 20,000 with 5000 wanted,
            // 1714 arrive.
            const uint32_t got = std::min(want, total - first);
            ASSERT_EQ(WAVREC_SignalStreamSeek(signal_, static_cast<int>(first), 1), 0);
            // The fill of 77 lets the check for zeros below prove that the read cleared the frames
            // it could not deliver.
            std::vector<short> part(size_t{channels} * want, 77);
            ASSERT_EQ(WAVREC_SignalStreamRead(signal_, part.data(), static_cast<int>(want)), static_cast<int>(got));
            // Channel-major at a stride of the frames asked for; what was not delivered is 0.
            for (uint8_t c = 0; c < channels; ++c) {
                // The expected slice is packed at got frames a channel while part is spaced at
                // want, so the two offsets below differ on purpose.
                const std::vector<short> expected = Slice(frames, channels, total, first, got);
                ASSERT_TRUE(std::equal(part.begin() + size_t{c} * want, part.begin() + size_t{c} * want + got,
                                       expected.begin() + size_t{c} * got))
                    << "from " << first << " channel " << int(c);
                ASSERT_TRUE(std::all_of(part.begin() + size_t{c} * want + got, part.begin() + (size_t{c} + 1) * want,
                                        [](short v) { return v == 0; }));
            }
        }
        // The next pass writes the same path and opens it again, so the handles of this one have
        // to go first.
        Close();
    }
}

// Pins the block limit at 4096 frames from both sides: an exact fill leaves no empty block behind
// it, and the 4097th frame goes alone into a block with the next tag.
TEST_F(SignalFile, FullBlockMakesOneDataBlockAndOneFrameMoreMakesTwo) {
    for (uint32_t total : {4096u, 4097u}) {
        ASSERT_TRUE(WriteStream(path_, 1, 11, RandomFrames(1, 11, total, 3), total));
        ASSERT_NE(Open(), nullptr);
        if (total == 4096) {
            EXPECT_EQ(DataBlocks(), (std::vector<std::pair<uint16_t, uint32_t>>{{0, 4096}}));
        } else {
            EXPECT_EQ(DataBlocks(), (std::vector<std::pair<uint16_t, uint32_t>>{{0, 4096}, {1, 1}}));
        }
        Close();
    }
}

namespace {
int g_decodes = 0;
bool (*g_decode)(WavrecCoder*, const uint8_t*, size_t, int16_t*, uint32_t, uint32_t) = nullptr;
// Stands in for the coder's decode function, counts the call and passes it on unchanged. The coder
// holds a plain function pointer, which can carry no state, so the counter and the real function
// are globals. g_decode has to be set before this is installed.
bool CountingDecode(WavrecCoder* c, const uint8_t* p, size_t size, int16_t* out, uint32_t n, uint32_t stride) {
    ++g_decodes;
    return g_decode(c, p, size, out, n, stride);
}
}  // namespace

// A block's tag is its place in a run of 64, and decoding can start afresh at tag 0. With 65
// blocks the last one opens a second run, so it can be reached without the 64 before it.
TEST_F(SignalFile, ResetRunsOf64BlocksAndReadingTheLastBlockDecodesOnlyIt) {
    const uint32_t total = 65 * 4096;
    const std::vector<short> frames = RandomFrames(2, 12, total, 9);
    ASSERT_TRUE(WriteStream(path_, 2, 12, frames, total));
    ASSERT_NE(Open(), nullptr);
    const auto blocks = DataBlocks();
    ASSERT_EQ(blocks.size(), 65u);
    for (uint16_t i = 0; i < 64; ++i) EXPECT_EQ(blocks[i].first, i);
    EXPECT_EQ(blocks[64].first, 0);

    // The real function is saved before it is replaced; in the other order the wrapper would call
    // itself without end.
    g_decode = signal_->coder->decode;
    signal_->coder->decode = CountingDecode;
    g_decodes = 0;
    // Whence 2 counts back from the end: 266,240 - 4096 is frame 262,144, the first of block 64.
    ASSERT_EQ(WAVREC_SignalStreamSeek(signal_, 4096, 2), 0);
    std::vector<short> last(2 * 4096);
    ASSERT_EQ(WAVREC_SignalStreamRead(signal_, last.data(), 4096), 4096);
    EXPECT_EQ(g_decodes, 1);
    EXPECT_TRUE(last == Slice(frames, 2, total, 64 * 4096, 4096));
    // The 64th block (place 63) is reached by decoding its run from the start: 64 blocks.
    g_decodes = 0;
    // Frame 258,053 and the nine after it lie inside block 63, so no decode of a following block
    // adds to the count.
    ASSERT_EQ(WAVREC_SignalStreamSeek(signal_, 63 * 4096 + 5, 1), 0);
    std::vector<short> part(2 * 10);
    ASSERT_EQ(WAVREC_SignalStreamRead(signal_, part.data(), 10), 10);
    EXPECT_EQ(g_decodes, 64);
    EXPECT_TRUE(part == Slice(frames, 2, total, 63 * 4096 + 5, 10));
}

TEST_F(SignalFile, SeeksAndReadsAtTheEnds) {
    const uint32_t total = 5000;
    ASSERT_TRUE(WriteStream(path_, 1, 12, RandomFrames(1, 12, total, 5), total));
    ASSERT_NE(Open(), nullptr);
    // Whence 1 counts from the start, 2 back from the end and 3 from the current position. Any
    // position from 0 to total inclusive is accepted, so (10, 2) lands on 4990. A target outside
    // gives 1 and leaves the position alone, while the unknown whences 0 and 7 give 0 and move
    // nothing.
    struct Case {
        int sample, whence, result;
        uint32_t position;  // after the seek, from position 100
    } cases[] = {
        {0, 2, 0, total},       {10, 2, 0, total - 10}, {0, 7, 0, 100},       {total, 1, 0, total},
        {total + 1, 1, 1, 100}, {-1, 1, 1, 100},        {-100, 3, 0, 0},      {-101, 3, 1, 100},
        {50, 3, 0, 150},        {total + 1, 2, 1, 100}, {5, 0, 0, 100},
    };
    for (const Case& c : cases) {
        // Every case starts from frame 100, which makes a refused seek recognisable by its
        // unchanged position.
        ASSERT_EQ(WAVREC_SignalStreamSeek(signal_, 100, 1), 0);
        EXPECT_EQ(WAVREC_SignalStreamSeek(signal_, c.sample, c.whence), c.result) << c.sample << "/" << c.whence;
        EXPECT_EQ(WAVREC_SignalStreamTell(signal_), c.position) << c.sample << "/" << c.whence;
    }
    ASSERT_EQ(WAVREC_SignalStreamSeek(signal_, 0, 2), 0);
    // The ones show that a read at the end delivers no frames yet still clears the buffer.
    short buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(WAVREC_SignalStreamRead(signal_, buffer, 8), 0);
    EXPECT_TRUE(std::all_of(buffer, buffer + 8, [](short v) { return v == 0; }));
    EXPECT_EQ(WAVREC_SignalStreamRead(signal_, buffer, 0), 0);
    EXPECT_EQ(WAVREC_SignalStreamRead(nullptr, buffer, 8), 0);
    // A stream being written is not sought.
    EXPECT_EQ(WAVREC_SignalStreamSeek(nullptr, 0, 1), 1);
}

TEST_F(SignalFile, InfoHoldsTheLimitsTheBlockStatisticsAndTheObservedErrors) {
    WavrecRecord* r = WAVREC_RecordOpen(path_.c_str(), kWriteCreate);
    // The last numbers are an error limit of 3, a size limit of 1,000,000 bytes and a limit of
    // 9000 samples; they come back as the first three entries of "Info".
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(r, "default", 250u << 16, 10, 2, 0, 3, 1000000, 9000, kWriteCreate);
    ASSERT_NE(s, nullptr);
    std::vector<short> frames = RandomFrames(2, 10, 9000, 4);
    // Channel 1 begins at element 9000. The sample does not fit into 10 bits and is stored as
    // 1023, which makes the observed error 1100 - 1023 = 77.
    frames[9000 + 8500] = 1100;  // channel 1, frame 8500: 77 above 2^10 - 1
    // 9000 frames are two full blocks and 808 more, which wait for the close. Frame 8500 is among
    // those.
    ASSERT_EQ(WAVREC_SignalStreamWrite(s, frames.data(), 9000), 9000);
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(s, 2), 0u);  // frame 8,500 is not coded yet
    // The application's own entries go into the same "Info".
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "info", kWriteCreate);
    // Opening "info" on a stream being written hands out the stream's own handle, not a second
    // one.
    ASSERT_EQ(info, s->info);
    // The profile string call reports success with a value other than 0, unlike the closes, where
    // 0 is success.
    EXPECT_NE(WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreationTimeLocal", "1000", 0), 0);
    EXPECT_NE(WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreationTimeUTC", "4600", 0), 0);
    // This close must not end the stream's own use of "Info": the entries of the last block and
    // the final errors are still written there when the signal stream closes.
    EXPECT_EQ(WAVREC_AnnotationStreamClose(info), 0);
    ASSERT_EQ(WAVREC_SignalStreamClose(s), 0);
    ASSERT_EQ(WAVREC_RecordClose(r), 0);

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(signal_, 1), 0u);
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(signal_, 2), 77u);
    // Asking for 0 gives the largest error of the channels, here that of the second.
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(signal_, 0), 77u);
    EXPECT_EQ(WAVREC_SignalStreamGetStartTimeLocal(signal_), 1000u);
    EXPECT_EQ(WAVREC_SignalStreamGetStartTimeUTC(signal_), 4600u);
    std::vector<short> back(2 * 9000);
    ASSERT_EQ(WAVREC_SignalStreamRead(signal_, back.data(), 9000), 9000);
    EXPECT_EQ(back[9000 + 8500], 1023);

    WavrecAnnotationStream* read = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_READ);
    ASSERT_NE(read, nullptr);
    std::vector<std::string> seen;
    while (WavrecAnnotation* a = WAVREC_AnnotationStreamRead(read)) {
        // An annotation without text has an aux_length of 0, and its aux is then not read.
        std::string text = a->aux_length ? reinterpret_cast<const char*>(a->aux) : "";
        seen.push_back(std::to_string(a->sample) + " " + std::to_string(a->type) + " " + std::to_string(a->channel) +
                       " " + text);
        WAVREC_AnnotationClose(a);
    }
    WAVREC_AnnotationStreamClose(read);
    // Budget of the first block: (1,000,000 - projected size) over 3 blocks left, less 24.
    ASSERT_EQ(seen.size(), 3u + 3 * 2 + 2 + 2);
    EXPECT_EQ(seen[0], "0 53 0 SignalMaxBytes=1000000");
    EXPECT_EQ(seen[1], "0 53 0 SignalMaxSamples=9000");
    EXPECT_EQ(seen[2], "0 53 0 SignalMaxError=3");
    // A third of 1,000,000 is 333,333, so the budget starts with 3. Searching from position 0
    // makes this a prefix test and leaves the remaining digits open.
    EXPECT_EQ(seen[3].rfind("0 51 1 MCE:0, MCB:3", 0), 0u) << seen[3];
    EXPECT_EQ(seen[4], "0 51 2 MCE:0");
    EXPECT_EQ(seen[6], "4096 51 2 MCE:0");
    // The last block is coded at close, behind the application's entries.
    EXPECT_EQ(seen[7], "0 53 0 SignalCreationTimeLocal=1000");
    EXPECT_EQ(seen[10], "8192 51 2 MCE:77");
    EXPECT_EQ(seen[11], "0 53 1 MaxObservedError=0");
    EXPECT_EQ(seen[12], "0 53 2 MaxObservedError=77");
}

TEST_F(SignalFile, ForbiddenSettingsAndFlagsGiveNoStream) {
    WavrecRecord* r = WAVREC_RecordOpen(path_.c_str(), kWriteCreate);
    ASSERT_NE(r, nullptr);
    // Everything not passed in is held at accepted values, so a null result comes from the one
    // setting the line changes.
    auto create = [&](uint32_t rate, uint8_t bits, uint32_t method, uint8_t flags) {
        return WAVREC_SignalStreamCreate(r, "x", rate, bits, 1, method, 0, 0, 0, flags);
    };
    EXPECT_EQ(create(1u << 16, 12, 0, WAVREC_WRITE), nullptr);                  // write without create
    EXPECT_EQ(create(1u << 16, 12, 0, WAVREC_READ | WAVREC_CREATE), nullptr);   // read with create
    EXPECT_EQ(create(1u << 16, 12, 1, kWriteCreate), nullptr);                  // no lossy encoder
    EXPECT_EQ(create(0, 12, 0, kWriteCreate), nullptr);                         // no rate
    EXPECT_EQ(create(1u << 16, 7, 0, kWriteCreate), nullptr);                   // nothing would be stored
    EXPECT_EQ(create(1u << 16, 17, 0, kWriteCreate), nullptr);
    EXPECT_EQ(WAVREC_SignalStreamCreate(nullptr, "x", 1u << 16, 12, 1, 0, 0, 0, 0, kWriteCreate), nullptr);
    EXPECT_EQ(WAVREC_SignalStreamOpen(r, "x", WAVREC_READ), nullptr);  // a record being written
    // The refused calls must leave nothing registered in the record.
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(r), 0u);
    EXPECT_EQ(WAVREC_RecordClose(r), 0);
    EXPECT_EQ(Open(), nullptr);  // the record holds no stream at all
}

TEST_F(SignalFile, ARateOfZeroReadFromTheFileGivesNoStream) {
    ASSERT_TRUE(WriteStream(path_, 1, 12, RandomFrames(1, 12, 100, 1), 100));
    // The parameter block follows the 33-byte descriptor block of "default" at offset 49; its
    // payload starts with the rate.
    std::string bytes = testsupport::ReadWholeFile(path_);
    // Makes sure the offsets still fit the layout before bytes are changed. The length of 8 takes
    // in the terminating zero of the name.
    ASSERT_EQ(bytes.substr(49 + 14 + 2, 8), std::string("default", 8));
    const size_t rate_at = 49 + 33 + 14;
    // The rate is stored low byte first: 360 << 16 is 0x01680000, so its third byte is 0x68.
    // Without this check a moved field would let the test damage something else and still pass.
    ASSERT_EQ(static_cast<uint8_t>(bytes[rate_at + 2]), 360 & 0xFF);
    bytes.replace(rate_at, 4, std::string(4, '\0'));
    testsupport::WriteWholeFile(path_, bytes);
    EXPECT_EQ(Open(), nullptr);
}

TEST_F(SignalFile, TwelveBitBlockOfThreeFramesIsFiveBytes) {
    WavrecRecord* r = WAVREC_RecordOpen(path_.c_str(), kWriteCreate);
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(r, "default", 250u << 16, 12, 1, 0, 0, 0, 0, kWriteCreate);
    const short frames[3] = {0x123, 0x456, 0x789};
    ASSERT_EQ(WAVREC_SignalStreamWrite(s, frames, 3), 3);
    ASSERT_EQ(WAVREC_SignalStreamClose(s), 0);
    ASSERT_EQ(WAVREC_RecordClose(r), 0);
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(DataBlocks().size(), 1u);
    // Three samples of 12 bits are 36 bits, rounded up to five bytes, behind the 14 that precede a
    // block's payload: 19 in all. Entry 2 of the list is the first data block, and its position is
    // an index into the record's blocks.
    EXPECT_EQ(record_->blocks[signal_->list[2].position].length, 14u + 3 + 2);
    short back[3] = {};
    ASSERT_EQ(WAVREC_SignalStreamRead(signal_, back, 3), 3);
    EXPECT_TRUE(std::equal(back, back + 3, frames));
}

TEST_F(SignalFile, RecordOfAWriterThatStoppedIsRepairedAndReadsItsBlocks) {
    // The file as a writer that stopped after its third block left it (no close, no trailer).
    const std::string stopped = dir_.str() + "/stopped.wrc";
    // Exactly three full blocks, so no partial block is still waiting in memory when the file is
    // copied.
    const std::vector<short> frames = RandomFrames(2, 12, 3 * 4096, 8);
    WavrecRecord* r = WAVREC_RecordOpen(path_.c_str(), kWriteCreate);
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(r, "default", 250u << 16, 12, 2, 0, 0, 0, 0, kWriteCreate);
    ASSERT_EQ(WAVREC_SignalStreamWrite(s, frames.data(), 3 * 4096), 3 * 4096);
    // Copied while both handles are open, since the closes would complete the file. The test
    // therefore also requires that finished blocks have reached the file by now.
    testsupport::WriteWholeFile(stopped, testsupport::ReadWholeFile(path_));
    ASSERT_EQ(WAVREC_SignalStreamClose(s), 0);
    ASSERT_EQ(WAVREC_RecordClose(r), 0);

    EXPECT_EQ(WAVREC_RecordOpen(stopped.c_str(), WAVREC_READ), nullptr);
    // Asks about the error of the open that just failed, so no other library call may come in
    // between.
    ASSERT_EQ(WAVREC_RecordIsPotentiallyRepairable(WAVREC_GetLastError()), 1);
    ASSERT_EQ(WAVREC_RecordRepair(stopped.c_str(), nullptr, 0), 0);
    // Open and the fixture's clean-up work on path_, which now names the repaired copy.
    path_ = stopped;
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(WAVREC_SignalStreamLength(signal_), 3u * 4096);
    std::vector<short> back(frames.size());
    ASSERT_EQ(WAVREC_SignalStreamRead(signal_, back.data(), 3 * 4096), 3 * 4096);
    EXPECT_TRUE(back == frames);
    // Its coding errors were to be written at close: not known.
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(signal_, 1), 0xFFFFFFFFu);
}
