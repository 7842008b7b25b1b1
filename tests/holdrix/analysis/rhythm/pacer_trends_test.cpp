// The pacemaker-spike rows on small result files built from beat descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/pacer_trends.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/file_layer.h"
#include "result_file_builder.h"
#include "scratch_dir.h"

namespace {

// Checks how the pacer stage classes each pacemaker spike in the top two bits of its word and
// counts it in per-minute rows. Beat descriptions become a result file, BuildTrends lays the rows,
// and AnalysePacer rewrites the spike words and fills the rows; the tests then read both back from
// the file's bytes. The order matters, as the pacer stage runs on the trend part laid before it.
// The tests share the global RhythmRun, so it is reset before each one.
class PacerTrends : public ::testing::Test {
protected:
    void SetUp() override { RhythmRun = RHYTHM_RUN_VALUES{}; }
    // Lays the trend part (first run of the minute trends), then runs the pacer stage.
    std::vector<std::uint8_t> Run(const std::vector<BuiltBeat>& beats, int startMinute = 0) {
        BuildResultFile(path_, beats);
        const std::vector<std::uint8_t> rec = TestRecordingHeader(startMinute);
        FileHandle f = FileOpen(path_.c_str(), "r+b");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        EXPECT_EQ(BuildTrends(f, rec.data(), 1, ""), 1);
        result_ = AnalysePacer(f, rec.data());
        FileClose(f);
        return ReadFileBytes(path_);
    }
    // The 32-bit word at byte 5 gives the section's offset; spikes are little-endian 16-bit words.
    // k counts through the whole file, not within a beat, and at() throws on an index past the
    // end.
    std::uint16_t Spike(const std::vector<std::uint8_t>& bytes, int k) {
        const std::size_t at = FileU32(bytes, 5) + 2 * k;
        return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
    }
    // Must stay declared before path_, whose initialiser calls dir_.str().
    testsupport::ScratchDir dir_;
    std::string path_ = dir_.str() + "/P.Y00";
    int result_ = 0;
};

// Leaves the RR at the builder's default, which the minute bounds in the tests take as 100.
BuiltBeat Beat(std::uint16_t label, std::vector<std::uint16_t> spikes) {
    BuiltBeat b;
    b.label = label;
    b.spikes = std::move(spikes);
    return b;
}

TEST_F(PacerTrends, MeasuresClassTheSpikesAt17And47) {
    // Minute 0 is beats 0..75 (RR 100; the 76th beat passes 7,500).
    std::vector<BuiltBeat> beats(160);
    // The values straddle both bounds: 16 gives 0xC000, 17 and 46 give 0x8000, 47 gives 0.
    beats[3] = Beat(0x0002, {16, 17});
    beats[4] = Beat(0x0002, {0x3000 | 46, 47});
    const auto bytes = Run(beats);
    ASSERT_EQ(result_, 1);
    EXPECT_EQ(Spike(bytes, 0), 0xC000 | 16);
    EXPECT_EQ(Spike(bytes, 1), 0x8000 | 17);
    EXPECT_EQ(Spike(bytes, 2), 0xB000 | 46) << "bits 12 and 13 are kept";
    EXPECT_EQ(Spike(bytes, 3), 0x0000 | 47);
    EXPECT_EQ(FileRow(bytes, 117)[0], 1);
    EXPECT_EQ(FileRow(bytes, 121)[0], 2);
    EXPECT_EQ(FileRow(bytes, 125)[0], 1);
    EXPECT_EQ(FileRow(bytes, 129)[0], 0);
    // Row 165 is the sum of the three classes: 1 + 2 + 1.
    EXPECT_EQ(FileRow(bytes, 165)[0], 4);
    EXPECT_EQ(FileRow(bytes, 165)[1], 0);
}

TEST_F(PacerTrends, FixedSpikesKeepTheirClassAndArtefactSpikesCountOnlyInRow129) {
    std::vector<BuiltBeat> beats(160);
    // A fixed 0xC000 spike of measure 60 and a fixed 0x4000 spike; an artefact beat's and a
    // not-relabelled beat's spikes become 0x4000.
    beats[1] = Beat(0x0002, {0x0800 | 0xC000 | 60, 0x0800 | 0x4000 | 5});
    beats[2] = Beat(0x1000, {0x8000 | 10});
    beats[3] = Beat(0x0003, {30});
    const auto bytes = Run(beats);
    // By its measure alone, 60 would be class 0; bit 0x0800 keeps 0xC000.
    EXPECT_EQ(Spike(bytes, 0), 0x0800 | 0xC000 | 60);
    EXPECT_EQ(Spike(bytes, 1), 0x0800 | 0x4000 | 5);
    EXPECT_EQ(Spike(bytes, 2), 0x4000 | 10);
    EXPECT_EQ(Spike(bytes, 3), 0x4000 | 30);
    EXPECT_EQ(FileRow(bytes, 117)[0], 1);
    EXPECT_EQ(FileRow(bytes, 129)[0], 3);
    // Just the fixed 0xC000 spike; the three of class 0x4000 stay out of this total.
    EXPECT_EQ(FileRow(bytes, 165)[0], 1);
    EXPECT_EQ(FileRow(bytes, 121)[0], 0);

    // A second run classes the spikes again from their measures; the fixed ones stay.
    FileHandle f = FileOpen(path_.c_str(), "r+b");
    const std::vector<std::uint8_t> rec = TestRecordingHeader(0);
    EXPECT_EQ(AnalysePacer(f, rec.data()), 1);
    FileClose(f);
    const auto again = ReadFileBytes(path_);
    EXPECT_EQ(Spike(again, 0), 0x0800 | 0xC000 | 60);
    EXPECT_EQ(Spike(again, 2), 0x4000 | 10);
    // Still 3, not 6: a second run replaces the counts instead of adding to them.
    EXPECT_EQ(FileRow(again, 129)[0], 3);
}

TEST_F(PacerTrends, ALastUnfinishedMinuteIsNotStoredAndRowsStartAtTheStartMinute) {
    std::vector<BuiltBeat> beats(160);
    beats[80] = Beat(0x0002, {50});   // minute 1 (beats 76..150)
    // Beats 151..159 add up to 900, far short of 7,500.
    beats[155] = Beat(0x0002, {50});  // minute 2 never ends
    const auto bytes = Run(beats, 30);
    // Start minute 30 plus minute 1 gives index 31.
    EXPECT_EQ(FileRow(bytes, 125)[31], 1);
    EXPECT_EQ(FileRow(bytes, 165)[31], 1);
    EXPECT_EQ(FileRow(bytes, 165)[32], 0);
    EXPECT_EQ(FileRow(bytes, 125)[32], 0);
    EXPECT_EQ(Spike(bytes, 1), 50) << "its class is still written back";
}

TEST_F(PacerTrends, SpikeIndexesOutsideTheSpikeSectionCountNothing) {
    std::vector<BuiltBeat> beats(160);
    beats[1] = Beat(0x0002, {20});
    beats[2].more = [](BEAT_RECORD& r) {
        // Far behind the section's single word, so this beat adds nothing.
        r.spikeIndex = 5000;
        r.spikeCount = 3;
    };
    beats[3].more = [](BEAT_RECORD& r) {  // from the one word on, 200 words
        r.spikeIndex = 0;
        r.spikeCount = 200;
    };
    const auto bytes = Run(beats);
    ASSERT_EQ(result_, 1);
    EXPECT_EQ(FileRow(bytes, 165)[0], 1 + 1) << "beat 3's count is cut at the section's end";
}

TEST_F(PacerTrends, NothingIsDoneWithoutAHandle) {
    EXPECT_EQ(AnalysePacer(0, TestRecordingHeader(0).data()), 0);
    PACER_RECORD record;
    EXPECT_EQ(LoadPacerData(&record, 0), 0);
}

}  // namespace
