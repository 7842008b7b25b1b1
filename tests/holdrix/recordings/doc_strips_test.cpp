// Strip windows of the document: window rules, the beats a pane receives with their flags,
// marks, onsets, classes and pacemaker spikes, and the flag smoothing.
#include <gtest/gtest.h>

#include <memory>

#include "analysis_file_builder.h"
#include "holdrix/recordings/doc_strips.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using doctest::AnalysisFileBytes;
using doctest::TEST_BEAT;
using doctest::TEST_EXTRAS;
using testsupport::WriteWholeFile;

namespace {

class DocStripsTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        FreeBlockIndex();
        ConstructRecordDoc(doc.get(), {1024, 768, 300, 220});
        std::vector<std::uint16_t> ramp;
        for (int i = 0; i < 2 * 7500; ++i) ramp.push_back(static_cast<std::uint16_t>(100 + (i % 2) * 50));
        SYNTH_RECORDING r;
        r.channels = {ramp, ramp};
        r.pacer = true;
        path = Write(r);
    }
    void TearDown() override {
        DestroyRecordDoc(doc.get());
        FreeBlockIndex();
        RecordingTest::TearDown();
    }
    void Load(const std::vector<TEST_BEAT>& beats, const TEST_EXTRAS& extras = {}) {
        WriteWholeFile(RecordSiblingName(path, 'Y'), AnalysisFileBytes(beats, {}, {}, {}, extras));
        ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    }
    std::unique_ptr<RECORD_DOC_TYPE> doc = std::make_unique<RECORD_DOC_TYPE>();
    std::unique_ptr<PANE_SIGNAL> pane = std::make_unique<PANE_SIGNAL>();
    std::string path;
};

}  // namespace

TEST_F(DocStripsTest, WindowRulesForPositionsAndExtremes) {
    const struct {
        long position;
        int before;
        long start;
    } cases[] = {{375, 375, 375}, {376, 375, 1}, {1000, 375, 625}, {250, 250, 250}, {251, 250, 1}, {-1, 375, -1}, {0, 250, 0}};
    for (const auto& c : cases) EXPECT_EQ(StripWindowStart(c.position, c.before), c.start) << c.position;

    Load({{1000, 2}, {1100, 2}});
    EXPECT_EQ(ReadStripAtPosition(doc.get(), pane.get(), -5), 0);
    EXPECT_EQ(ReadExtremeStrip(doc.get(), pane.get(), 13), 0);
    EXPECT_EQ(ReadExtremeStrip(doc.get(), pane.get(), 1), 0);  // not present
    // Extreme 0 of the builder: present at sample 12,345; its window starts 250 before.
    ASSERT_EQ(ReadExtremeStrip(doc.get(), pane.get(), 0), 1);
    EXPECT_EQ(pane->shownPosition, 12095u);
    std::vector<std::uint16_t> expected(kStripWindowSamples);
    ReadEcgSamples(path.c_str(), 1, expected.data(), 12095, 12095 + kStripWindowSamples);
    EXPECT_EQ(std::vector<std::uint16_t>(pane->samples[1], pane->samples[1] + kStripWindowSamples), expected);
    ASSERT_EQ(ReadStripAtPosition(doc.get(), pane.get(), 1200), 1);
    EXPECT_EQ(pane->shownPosition, 825u);
    EXPECT_EQ(pane->beatCount, 2);
    EXPECT_EQ(pane->position[0], 1000u - 825u);
}

TEST_F(DocStripsTest, BeatsOfTheWindowWithMarksClassesAndSpikes) {
    std::vector<TEST_BEAT> beats = {
        {500, 2},
        {600, 0x0008, 0x1000, {{132, 4}, {136, 17}, {160, 0}, {164, 2}}, {{148, 10}, {115, 3}, {150, 7}}},
        {700, 0x0F02, 0x2000, {{132, 0xFFFFFFFE}, {160, 2}, {164, 1}}, {{149, 5}, {116, 0}}},
        {800, 2},
    };
    TEST_EXTRAS extras;
    extras.paceWords = {(3u << 11) | 40u, 200u, (1u << 11) | 150u};
    Load(beats, extras);
    // The window (550, 800] in samples: beats 600, 700, 800.
    ASSERT_EQ(LoadPaneSignal(doc.get(), pane.get(), 550 * 8, 800 * 8), 3);
    EXPECT_EQ(pane->position[0], 50u);
    EXPECT_EQ(pane->position[1], 150u);
    EXPECT_EQ(pane->label[0], 0x0008 | 0x0400);       // beat word bit 12 -> label bit 10
    EXPECT_EQ(pane->label[1], 0x0002 | 0x0800);       // bits 8..11 cleared, bit 13 -> bit 11
    EXPECT_EQ(pane->marks[0][0], 60u);
    EXPECT_EQ(pane->marks[1][0], 0u);
    EXPECT_EQ(pane->marks[2][0], 57u);
    EXPECT_EQ(pane->onsets[0][0], 50u - 3u + 10u);
    EXPECT_EQ(pane->onsets[2][0], 0u);                // onset byte 0
    EXPECT_EQ(pane->marks[1][1], 155u);
    EXPECT_EQ(pane->onsets[1][1], 0u);
    EXPECT_EQ(pane->classNumber[0], 17);
    EXPECT_EQ(pane->classFlag[0], 1);
    EXPECT_EQ(pane->classNumber[1], 258);
    EXPECT_EQ(pane->classNumber[2], 257);
    // Spikes: beat 600 has words 0 and 1 (distances 40, 200: 200 is not below 50), beat
    // 700 word 2 (distance 150 is not below 150).
    ASSERT_EQ(pane->spikeCount, 1);
    EXPECT_EQ(pane->spikePosition[0], 10u);
    EXPECT_EQ(pane->spikeFlags[0], 3);
    // Both ends: a beat exactly at from is skipped, one exactly at to is taken.
    EXPECT_EQ(LoadPaneSignal(doc.get(), pane.get(), 600 * 8, 700 * 8), 1);
    EXPECT_EQ(pane->position[0], 100u);
}

TEST_F(DocStripsTest, ShortGapsBehindLongFlaggedRunsAreFlagged) {
    // Flags from record bytes 79..82 against parameter bytes 89 and 90 (S = 45: L 1, G 1).
    auto beat = [](std::uint32_t p, bool flagged, std::uint16_t label = 2) {
        TEST_BEAT b{p, label};
        if (flagged) b.bytes = {{79, 20}, {80, 10}, {81, 30}, {82, 1}};
        return b;
    };
    TEST_EXTRAS extras;
    extras.parm89 = 25;
    extras.parm90 = 20;
    // Runs: F F . F F . . F | label 0x4000 gap: F F (x)
    Load({beat(100, true), beat(200, true), beat(300, false), beat(400, true), beat(500, true), beat(600, false),
          beat(700, false), beat(800, true), beat(900, true), beat(1000, true), beat(1100, false, 0x4002)},
         extras);
    ASSERT_EQ(LoadPaneSignal(doc.get(), pane.get(), 0, 2000 * 8), 11);
    std::vector<int> a(pane->flagA, pane->flagA + 11), b(pane->flagB, pane->flagB + 11);
    EXPECT_EQ(a, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(b, a);
}
