// Window reads of one lead over both storage forms, the missing-signal pattern, the kept
// block index and the signal length.
#include <gtest/gtest.h>

#include <random>

#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"
#include "z_recording.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

// Frees the block index both before and after each test, because the index outlives a single read.
// Without this a test could read through, or count, an index left behind by its predecessor.
class EcgSamplesTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        FreeBlockIndex();
    }
    void TearDown() override {
        FreeBlockIndex();
        RecordingTest::TearDown();
    }
    std::vector<std::uint16_t> Read(const std::string& path, int lead, long from, long to, int* written = nullptr) {
        // Prefilled with 0xEEEE so that cells the read leaves alone stay recognisable. An empty or
        // reversed range gives an empty buffer instead of a huge size from a negative difference.
        std::vector<std::uint16_t> out(to > from ? to - from : 0, 0xEEEE);
        int n = ReadEcgSamples(path.c_str(), lead, out.data(), from, to);
        if (written) *written = n;
        return out;
    }
};

// Steps of 50 between neighbours: the smoothing leaves such a signal alone.
std::vector<std::uint16_t> Alternating(int samples, int low) {
    std::vector<std::uint16_t> out;
    // The last term adds 1 per thousand samples, up to 6, so a window displaced by a whole
    // thousand shows up as wrong values: sample 0 is low, sample 1000 is low + 1, sample 7000 is
    // low again.
    for (int i = 0; i < samples; ++i) out.push_back(static_cast<std::uint16_t>(low + (i % 2) * 50 + (i / 1000) % 7));
    return out;
}

// Levels change every 25 samples, starting high: offsets 0 to 24 give 532, 25 to 49 give 492. A
// minute of 7500 samples holds 150 whole periods, so the phase is the same in each minute.
std::uint16_t PlainPattern(int offsetInMinute) { return (offsetInMinute / 25) % 2 ? 492 : 532; }

}  // namespace

TEST_F(EcgSamplesTest, PlainWindowPastTheLastMinuteEndsInTheSquareWave) {
    SYNTH_RECORDING r;
    r.channels = {Alternating(2 * 7500, 100), Alternating(2 * 7500, 300)};
    std::string path = Write(r);
    const auto stored = ExpectedStored(r.channels[1]);
    int n = 0;
    auto out = Read(path, 1, 14000, 16000, &n);
    ASSERT_EQ(n, 2000);
    // The two stored minutes end at sample 15000, index 1000 of this window. Index 999 is left out
    // here because joining the pieces overwrites it.
    for (int i = 0; i < 999; ++i) ASSERT_EQ(out[i], 2 * stored[14000 + i]) << i;
    for (int i = 1000; i < 2000; ++i) ASSERT_EQ(out[i], PlainPattern(i - 1000)) << i;
    // The seam between the two pieces is the mean of its neighbours.
    EXPECT_EQ(out[999], (out[998] + out[1000]) / 2);

    // A lead the recording does not hold reads as the flat 512 line, then the pattern.
    out = Read(path, 2, 7000, 16000, &n);
    ASSERT_EQ(n, 9000);
    EXPECT_EQ(out[0], 512);
    EXPECT_EQ(out[7998], 512);
    EXPECT_EQ(out[7999], (512 + 532) / 2);  // the seam
    // Index 8000 is sample 15000, the first one past the recording. Offset 500 is ten whole
    // periods, so it gives the same 532 as offset 0; 1499 / 25 is 59, odd, hence 492 at the end.
    EXPECT_EQ(out[8000], PlainPattern(500));
    EXPECT_EQ(out[8999], PlainPattern(1499));
}

TEST_F(EcgSamplesTest, PlainSmoothingTakesTheMeanOfCloseNeighbours) {
    std::vector<std::uint16_t> zigzag;
    // Reading doubles the stored 255 and 256 to 510 and 512, a step of 2 and so small enough to be
    // smoothed.
    for (int i = 0; i < 7500; ++i) zigzag.push_back(static_cast<std::uint16_t>(255 + (i % 2)));
    SYNTH_RECORDING r;
    r.channels = {zigzag, zigzag};
    std::string path = Write(r);
    auto out = Read(path, 0, 0, 100);
    // 510 512 510 512 ...: each sample from the second to the third-last takes the mean of
    // its neighbours as they were before (the opposite value); the last two stay.
    EXPECT_EQ(out[0], 510);
    // Index 2 shows why the old neighbours matter: both were 512, which gives 512, while using the
    // already smoothed 510 at index 1 would give 511.
    for (int i = 1; i <= 97; ++i) ASSERT_EQ(out[i], i % 2 ? 510 : 512) << i;
    EXPECT_EQ(out[98], 510);
    EXPECT_EQ(out[99], 512);
    // A step of 4 or more is kept.
    EXPECT_EQ(Read(path, 0, 2000, 2003)[1], 512);
}

TEST_F(EcgSamplesTest, CompressedFormDoublesTheSignalButNotThePattern) {
    std::mt19937 rng(3);
    std::vector<ztest::Z_MINUTE> minutes = {ztest::RandomZMinute(rng, 3), ztest::RandomZMinute(rng, 3)};
    std::string path = DataFolder() + "z.x00";
    ztest::WriteZRecording(path, minutes, 0x10, 0);
    for (int lead = 0; lead < 3; ++lead) {
        int n = 0;
        // The window takes 100 samples of the first minute, all 7500 of the second and 100 past
        // the end. Unlike in the plain form, the samples next to each join are expected unchanged.
        auto out = Read(path, lead, 7400, 15100, &n);
        ASSERT_EQ(n, 7700);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 2 * minutes[0].ecg[lead][7400 + i]) << i;
        for (int i = 100; i < 7600; ++i) ASSERT_EQ(out[i], 2 * minutes[1].ecg[lead][i - 100]) << i;
        for (int i = 7600; i < 7700; ++i) ASSERT_EQ(out[i], ((i - 7600) / 25) % 2 ? 491 : 531) << i;
    }
    // Channel 3 absent: the decoder's fill pattern, doubled.
    ztest::WriteZRecording(path, {ztest::RandomZMinute(rng, 2)}, 0, 0);
    // The recording was rewritten under the same path, so the kept index has to go before the next
    // read.
    FreeBlockIndex();
    auto out = Read(path, 2, 0, 4);
    EXPECT_EQ(out, (std::vector<std::uint16_t>{550, 470, 470, 550}));
}

TEST_F(EcgSamplesTest, RequestsThatReadNothing) {
    SYNTH_RECORDING r;
    r.channels = {Alternating(7500, 100), Alternating(7500, 300)};
    std::string path = Write(r);
    // Calls ReadEcgSamples directly, since Read would return an empty buffer for the first and
    // third case and leave no cell to check.
    std::vector<std::uint16_t> out(10, 0xEEEE);
    struct Case {
        const char* what;
        std::string path;
        int lead;
        long from, to;
    };
    const Case cases[] = {
        {"from equal to to", path, 0, 500, 500},
        {"negative from", path, 0, -1, 5},
        {"from above to", path, 0, 6, 5},
        {"lead above 2", path, 3, 0, 5},
        {"missing recording", DataFolder() + "absent.x00", 0, 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadEcgSamples(c.path.c_str(), c.lead, out.data(), c.from, c.to), 0) << c.what;
        EXPECT_EQ(out[0], 0xEEEE) << c.what;
    }
}

TEST_F(EcgSamplesTest, TheIndexIsBuiltOncePerRecording) {
    SYNTH_RECORDING r;
    r.channels = {Alternating(7500, 100), Alternating(7500, 300)};
    std::string first = Write(r);
    std::string second = Write(r);
    // The counter runs on across tests, so only differences from this value are meaningful.
    const int builds = EcgSampleIndexBuilds();
    Read(first, 0, 0, 10);
    // Neither another lead nor a range running past the last minute causes a second build.
    Read(first, 1, 100, 7600);
    EXPECT_EQ(EcgSampleIndexBuilds(), builds + 1);
    // Another recording is never read through the first one's index.
    Read(second, 0, 0, 10);
    EXPECT_EQ(EcgSampleIndexBuilds(), builds + 2);
    FreeBlockIndex();
    Read(second, 0, 0, 10);
    EXPECT_EQ(EcgSampleIndexBuilds(), builds + 3);
}

TEST_F(EcgSamplesTest, SignalLengthFromTheDataEndOrTheFileLength) {
    SYNTH_RECORDING r;
    r.channels = {Alternating(7500, 100), Alternating(7500, 300)};
    std::string path = Write(r);
    const std::string original = ReadWholeFile(path);
    const long size = static_cast<long>(original.size());
    struct Case {
        const char* what;
        std::uint32_t present, dataEnd;
        std::uint16_t oldMarker;
        long expected;
    };
    // The data end counts only when it is nonzero, lies within the file and the old marker is 0;
    // otherwise the file length is used. Both lose 102 bytes, so 150000 gives 149898. The present
    // flag makes no difference.
    const Case cases[] = {
        {"no data end", 0, 0, 0, size - 102},
        {"data end", 0, 150000, 0, 150000 - 102},
        {"beat list flag with a data end", 1, 160000, 0, 160000 - 102},
        {"data end beyond the file", 1, static_cast<std::uint32_t>(size + 10), 0, size - 102},
        {"old layout", 0, 150000, 1, size - 102},
    };
    for (const Case& c : cases) {
        // Starts from the original bytes each time, so no case inherits the fields patched by the
        // one before.
        std::string bytes = original;
        auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
        PutU32(b + kInfoBlockOffset + 1100, c.present);
        PutU32(b + kInfoBlockOffset + 1104, c.dataEnd);
        PutU16(b + 10, c.oldMarker);
        WriteWholeFile(path, bytes);
        FileHandle h = FileOpen(path.c_str(), "rb");
        ASSERT_NE(h, 0);
        // An arbitrary position that the length query has to leave as it found it, so callers can
        // go on reading from there.
        FileSeek(h, 777, 0);
        EXPECT_EQ(GetSignalLength(h), c.expected) << c.what;
        EXPECT_EQ(FileTell(h), 777) << c.what;
        FileClose(h);
    }
}
