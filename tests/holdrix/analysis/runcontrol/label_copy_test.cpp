/*
 * Checks how labels travel between beats and their classes, and how noisy beats and short gaps
 * become artefacts, against a real file on disk. Write lays down a header, one beat block and room
 * for a class table, and leaves the file open in file_. The functions under test work through that
 * handle and the table in classes_, and Read then decodes the block again by path. A test must
 * therefore fill the file with Write before calling anything, and close file_ before writing a
 * second time.
 */
#include "holdrix/analysis/beats/label_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "holdrix/analysis/beats/result_writeback.h"
#include "scratch_dir.h"

namespace {

constexpr std::uint16_t N = 0x0002, V = 0x0008, A = 0x1000;

// A result file holding one beat block of the given beats, with the class table behind it.
class LabelCopyTest : public ::testing::Test {
protected:
    // All beats go into a single block, so the list must fit its record array. The function
    // returns void because ASSERT_NE needs that; a failure there leaves this helper, not the
    // calling test.
    void Write(const std::vector<BEAT_RECORD>& beats) {
        auto block = std::make_unique<BEAT_BLOCK>();
        *block = BEAT_BLOCK{};
        block->count = static_cast<std::uint16_t>(beats.size());
        for (std::size_t i = 0; i < beats.size(); ++i) block->records[i] = beats[i];
        ANALYSIS_FILE_HEADER h = NewAnalysisHeader();
        h.beatListStart = kAnalysisHeaderSize;
        h.beatListEnd = kAnalysisHeaderSize + kBeatBlockSize;
        // The class table starts exactly where the beat list ends; its bytes are zero until a
        // function stores a table there.
        h.classTableOffset = h.beatListEnd;
        std::vector<std::uint8_t> bytes(kAnalysisHeaderSize + kBeatBlockSize + kClassTableSize);
        EncodeAnalysisHeader(h, bytes.data());
        EncodeBeatBlock(*block, bytes.data() + kAnalysisHeaderSize);
        path_ = (dir_.path() / "R.Y00").string();
        testsupport::WriteWholeFile(path_, std::string(bytes.begin(), bytes.end()));
        file_ = FileOpen(path_.c_str(), "r+b");
        ASSERT_NE(file_, 0);
    }
    // Goes through the path and not through file_, so it sees what the functions wrote to the file
    // and does not move the handle's position. It returns a value, so it can use EXPECT but not
    // ASSERT.
    std::vector<BEAT_RECORD> Read() {
        std::string bytes = testsupport::ReadWholeFile(path_);
        auto block = std::make_unique<BEAT_BLOCK>();
        EXPECT_TRUE(DecodeBeatBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kAnalysisHeaderSize, block.get()));
        return std::vector<BEAT_RECORD>(block->records, block->records + block->count);
    }
    void TearDown() override {
        // Zero means that no file is open, either because Write never got that far or because the
        // test closed it itself.
        if (file_) FileClose(file_);
    }
    // word0 fills the whole RR word, so a caller can pass a flag such as kBeatExcluded or a
    // distance already shifted into place.
    static BEAT_RECORD Beat(std::uint16_t label, std::uint16_t cls, std::uint16_t word0 = 0, std::uint16_t previous = 0) {
        BEAT_RECORD r{};
        r.rrWord = word0;
        r.label = label;
        r.previousLabel = previous;
        r.classIndex = cls;
        return r;
    }
    testsupport::ScratchDir dir_;
    std::string path_;
    FileHandle file_ = 0;
    std::vector<CLASS_ENTRY> classes_ = std::vector<CLASS_ENTRY>(kClassEntries, CLASS_ENTRY{});
};

TEST_F(LabelCopyTest, PropagateLabelsKeepsOperatorBeatsFixedClassesExcludedAndArtefactBeats) {
    classes_[1].newLabel = V;
    classes_[2].newLabel = V | kLabelUndecided;
    // The sixth beat carries an extra bit 0x0400 beside class 1 and still gets V, so that bit is
    // not part of the class number. The third stays N because the label of class 2 is marked
    // undecided.
    Write({Beat(N, 1), Beat(N | kLabelKeep, 1), Beat(N, 2), Beat(N, 1, kBeatExcluded), Beat(A, 1), Beat(N, 0x0400 | 1),
           Beat(N, kNoClass)});
    ASSERT_TRUE(PropagateLabels(file_, classes_.data()));
    const auto beats = Read();
    const std::uint16_t expected[] = {V, N | kLabelKeep, N, N, A, V, N};
    for (std::size_t i = 0; i < beats.size(); ++i) {
        EXPECT_EQ(beats[i].label, expected[i]) << "beat " << i;
        // previousLabel starts at 0 here, so this also proves that it is written for beats whose
        // label did not change.
        EXPECT_EQ(beats[i].previousLabel, expected[i]) << "beat " << i << ": word 2 keeps the label as analysed";
    }
}

TEST_F(LabelCopyTest, RelabelFromClassesTakesTheClassLabelOnlyFromTakenOverClasses) {
    classes_[1].state = 1;
    classes_[1].newLabel = V;
    classes_[2].state = 1;
    classes_[2].newLabel = V | kLabelUndecided;  // fixed: its beats return to their analysed label
    classes_[3].state = 0;
    classes_[3].label = N;  // before the last classification
    classes_[3].newLabel = V;
    // Beat 1 comes back as plain V from V | 0x0300, and beat 2 as N from N | 0x0100, so those two
    // bits are dropped on the way. The last beat would turn into V if its exclusion were ignored.
    Write({Beat(N, 1, 0, N), Beat(N, 2, 0, V | 0x0300), Beat(V, 3, 0, N | 0x0100), Beat(N | kLabelKeep, 1, 0, N),
           Beat(N, 1, kBeatExcluded, N)});
    ASSERT_TRUE(RelabelFromClasses(file_, classes_.data()));
    EXPECT_EQ(classes_[3].newLabel, N) << "a state-0 class returns to its label before the classification";
    const auto beats = Read();
    EXPECT_EQ(beats[0].label, V);
    EXPECT_EQ(beats[1].label, V);
    EXPECT_EQ(beats[2].label, N);
    EXPECT_EQ(beats[3].label, N | kLabelKeep);
    EXPECT_EQ(beats[4].label, N);
}

TEST(RunLimits, FollowTheSumOfTheNoiseLimits) {
    // The steps lie at 100, 80, 60, 40 and 20, and each is tested on both sides. As the sum falls,
    // a shorter run is enough and a longer gap may be filled.
    const struct { int s, run, gap; } cases[] = {{255, 4, 0}, {100, 4, 0}, {99, 3, 1}, {80, 3, 1}, {79, 2, 1}, {60, 2, 1},
                                                 {59, 1, 1}, {40, 1, 1}, {39, 1, 2}, {20, 1, 2}, {19, 1, 4}, {0, 1, 4}};
    for (const auto& c : cases) {
        const RUN_LIMITS l = RunLimitsFor(c.s);
        EXPECT_EQ(l.minimumRun, c.run) << c.s;
        EXPECT_EQ(l.maximumGap, c.gap) << c.s;
    }
}

TEST_F(LabelCopyTest, ShortGapsBetweenArtefactRunsBecomeArtefactsOnlyWithinTheLimits) {
    // A A A N N A N : with limits below 20 (run 1, gap 4) the gap of two becomes A; the
    // last beat follows no further artefact and stays.
    classes_[1].population = 7;
    classes_[1].newLabel = N;
    const std::vector<BEAT_RECORD> beats = {Beat(A, 1), Beat(A, 1), Beat(A, 1), Beat(N, 1),
                                            Beat(N, 1), Beat(A, 1), Beat(N, 1)};
    Write(beats);
    // The sum is 10, which gives run 1 and gap 4. The beats' noise scores are zero, so only the
    // gap rule can change a label.
    const std::uint8_t lowLimits[2] = {5, 5};
    ASSERT_TRUE(RelabelShortRuns(file_, classes_.data(), lowLimits));
    auto out = Read();
    const std::uint16_t expected[] = {A, A, A, A, A, A, N};
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].label, expected[i]) << "beat " << i;
    // Six artefacts and one other beat make up the population of 7; a class turns into A only when
    // no other beat is left.
    EXPECT_EQ(classes_[1].counter[0], 6u);
    EXPECT_EQ(classes_[1].counter[1], 1u);
    EXPECT_EQ(classes_[1].newLabel, N) << "one beat of the class is not an artefact";
    // Write puts a new handle into file_, so the old one has to be closed first. Setting it to
    // zero keeps TearDown from closing it twice should Write stop early.
    FileClose(file_);
    file_ = 0;

    // With a sum of 100 or more the maximum gap is 0: no gap is relabelled, however long
    // the runs around it (the noise scores stay below the limits).
    Write({Beat(A, 1), Beat(A, 1), Beat(A, 1), Beat(A, 1), Beat(A, 1), Beat(A, 1), Beat(N, 1), Beat(A, 1)});
    const std::uint8_t highLimits[2] = {50, 50};
    ASSERT_TRUE(RelabelShortRuns(file_, classes_.data(), highLimits));
    EXPECT_EQ(Read()[6].label, N);
}

TEST_F(LabelCopyTest, NoisyBeatsBecomeArtefactsAndAnAllArtefactClassBecomesAnArtefactClass) {
    BEAT_RECORD noisy = Beat(N, 4);
    // Each lead's two scores are added and compared with that lead's own limit, and a beat becomes
    // an artefact only if both leads are above theirs.
    noisy.noiseScore[0] = 10, noisy.shapeNoiseScore[0] = 10;  // bytes 79 + 80 = 20
    noisy.noiseScore[1] = 10, noisy.shapeNoiseScore[1] = 11;  // bytes 81 + 82 = 21
    BEAT_RECORD oneLead = noisy;
    oneLead.noiseScore[1] = 0;  // only lead 1 above its limit
    oneLead.classIndex = 5;
    BEAT_RECORD excluded = noisy;
    excluded.rrWord = kBeatExcluded;
    excluded.classIndex = 5;
    // The only beat of class 4 becomes an artefact, so the class follows. Both beats of class 5
    // keep N, and so does their class.
    classes_[4].population = 1;
    classes_[4].newLabel = N;
    classes_[5].population = 2;
    classes_[5].newLabel = N;
    classes_[6].state = 1;  // kept by a re-classification: never turned into A
    classes_[6].newLabel = N;
    Write({noisy, oneLead, excluded});
    // The sums 20 and 21 are each one above their limit. The limits add up to 39, which allows a
    // gap of 2, but no artefact follows the first beat, so the other two are not filled in.
    const std::uint8_t limits[2] = {19, 20};
    ASSERT_TRUE(RelabelShortRuns(file_, classes_.data(), limits));
    const auto out = Read();
    EXPECT_EQ(out[0].label, A);
    EXPECT_EQ(out[1].label, N);
    EXPECT_EQ(out[2].label, N);
    EXPECT_EQ(classes_[4].newLabel, A);
    EXPECT_EQ(classes_[5].newLabel, N);
    EXPECT_EQ(classes_[6].newLabel, N);
}

TEST_F(LabelCopyTest, ClassTableIsStoredAtItsOffsetAndADamagedOffsetIsRefused) {
    Write({Beat(N, 1)});
    classes_[7].population = 99;
    classes_[7].newLabel = V;
    ASSERT_TRUE(StoreClassTable(file_, classes_.data()));
    std::vector<std::uint8_t> bytes(kClassTableSize);
    ASSERT_TRUE(ReloadClassTable(file_, bytes.data()));
    std::vector<CLASS_ENTRY> back(kClassEntries);
    DecodeClassTable(bytes.data(), back.data());
    EXPECT_EQ(back[7].population, 99u);
    EXPECT_EQ(back[7].newLabel, V);

    // Offset behind the end of the file.
    std::uint8_t head[kAnalysisHeaderSize];
    ASSERT_EQ(FileSeek(file_, 0, 0), 0);
    ASSERT_EQ(FileRead(head, sizeof head, 1, file_), 1u);
    ANALYSIS_FILE_HEADER h = DecodeAnalysisHeader(head);
    // The value is still positive as a signed 32-bit number, so it is refused for its distance and
    // not for its sign.
    h.classTableOffset = 0x7FFFFFF0u;
    EncodeAnalysisHeader(h, head);
    // Reading moved the position to the end of the header; without this seek the changed header
    // would land in the beat block.
    ASSERT_EQ(FileSeek(file_, 0, 0), 0);
    ASSERT_EQ(FileWrite(head, sizeof head, 1, file_), 1u);
    EXPECT_FALSE(StoreClassTable(file_, classes_.data()));
}

TEST_F(LabelCopyTest, KnownSequenceMatchesWhereTheLastFiveValueStartDecides) {
    // 420 beats: distances cycle 50..79 (each beat's RR word holds the distance in bits 1-10).
    std::vector<BEAT_RECORD> all;
    for (int i = 0; i < 100; ++i) all.push_back(Beat(N, 1, static_cast<std::uint16_t>((50 + i % 30) << 1)));
    Write(all);  // only one block of 100: beats 100.. are missing, the sequence is zeros after one value
    KNOWN_SEQUENCE table[2] = {};
    EXPECT_EQ(FindKnownBeatSequenceIn(file_, table, 0), -1) << "an empty table matches nothing";
    EXPECT_EQ(FindKnownBeatSequence(file_), -1);
    // Beat 100 is the sequence's first value (59); the rest of the 300 values are zero.
    table[0].distance[0] = 1;  // never matches
    // The last beat written has i = 99, and 50 + 99 % 30 = 59. The zeros in the rest of this entry
    // match the missing beats, and the result is the index of the matching entry.
    table[1].distance[0] = 59;
    EXPECT_EQ(FindKnownBeatSequenceIn(file_, table, 2), 1);
}

}  // namespace
