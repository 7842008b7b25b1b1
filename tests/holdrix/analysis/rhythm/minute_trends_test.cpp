// The TREND stage's minute trends on small result files built from beat descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/file_layer.h"
#include "result_file_builder.h"
#include "scratch_dir.h"

namespace {

constexpr std::uint16_t kN = 0x0002, kV = 0x0008, kArtefact = 0x1000, kNotRelabelled = 0x0001;

class MinuteTrends : public ::testing::Test {
protected:
    void SetUp() override { RhythmRun = RHYTHM_RUN_VALUES{}; }
    void TearDown() override { RhythmRun = RHYTHM_RUN_VALUES{}; }
    // Builds the file, runs the stage and returns the file's bytes.
    std::vector<std::uint8_t> Run(const std::vector<BuiltBeat>& beats, int startMinute = 0) {
        BuildResultFile(path_, beats);
        return Rerun(1, startMinute);
    }
    std::vector<std::uint8_t> Rerun(int firstRun, int startMinute = 0) {
        FileHandle f = FileOpen(path_.c_str(), "r+b");
        EXPECT_NE(f, 0);
        const std::vector<std::uint8_t> rec = TestRecordingHeader(startMinute);
        result_ = BuildTrends(f, rec.data(), firstRun, "");
        FileClose(f);
        return ReadFileBytes(path_);
    }
    testsupport::ScratchDir dir_;
    std::string path_ = dir_.str() + "/T.Y00";
    int result_ = 0;
};

std::vector<BuiltBeat> operator+(std::vector<BuiltBeat> a, const std::vector<BuiltBeat>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

BuiltBeat Beat(int rr, std::uint16_t label = kN) {
    BuiltBeat b;
    b.rr = rr;
    b.label = label;
    return b;
}

struct RateCase {
    const char* what;
    std::vector<BuiltBeat> beats;
    int mean, maxRate, minRate;
};

TEST_F(MinuteTrends, HeartRateOfAMinuteNeedsElevenFullWindowsAndStopsAt250) {
    // A run's ninth beat is its first full 8-RR window; beats 76 at RR 100 close minute 0.
    const std::vector<RateCase> cases = {
        {"75 a minute", Beats(200, Beat(100)), 74, 75, 75},  // 75 x 7500 / (1 + 7500)
        {"375 a minute stored as 250", Beats(900, Beat(20)), 250, 250, 250},
        {"10 full windows", Beats(18, Beat(100)) + Beats(57, Beat(100, kArtefact)) + Beats(1, Beat(100)) +
                                Beats(100, Beat(100)),
         0, 0, 0},
        {"11 full windows", Beats(19, Beat(100)) + Beats(56, Beat(100, kArtefact)) + Beats(1, Beat(100)) +
                                Beats(100, Beat(100)),
         18 * 7500 / 1801, 75, 75},
        {"slowest and fastest 8 RR", Beats(40, Beat(100)) + Beats(40, Beat(80)) + Beats(100, Beat(100)), 0, 93, 75},
        // Beats of RR 0 never pass the minute: the last minute closes with 8-RR sums of 0,
        // which give no rate rather than a division by zero.
        {"RR of 0", Beats(20, Beat(0)), 250, 0, 0},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Run(c.beats);
        ASSERT_EQ(result_, 1);
        if (std::string(c.what) != "slowest and fastest 8 RR") {
            EXPECT_EQ(FileRow(bytes, 9)[0], c.mean);
        }
        EXPECT_EQ(FileRow(bytes, 17)[0], c.maxRate);
        EXPECT_EQ(FileRow(bytes, 13)[0], c.minRate);
    }
}

TEST_F(MinuteTrends, AMinutePassedAtAnArtefactClosesAtTheNextBeatThatCounts) {
    // 74 beats (7,400), an artefact passes 7,500, a not-relabelled V does not close either;
    // the V after it closes minute 0 with both V beats and the artefact in it.
    const auto bytes = Run(Beats(74, Beat(100)) + Beats(1, Beat(150, kArtefact)) +
                           Beats(1, Beat(100, kV | kNotRelabelled)) + Beats(1, Beat(100, kV)) + Beats(80, Beat(100)));
    EXPECT_EQ(FileRow(bytes, 21)[0], 2);
    EXPECT_EQ(FileRow(bytes, 169)[0], 1);
    EXPECT_EQ(FileRow(bytes, 21)[1], 0);
    EXPECT_EQ(FileRow(bytes, 169)[1], 0);
    // The minute record's beat count: beats from the second of a run (73, and the second V
    // after the artefact).
    const auto record = DecodeMinuteRecord(bytes.data() + 726);
    EXPECT_EQ(record.beats, 73 + 1);
}

TEST_F(MinuteTrends, MinutesOfArtefactsOnlyCloseEmptyAndTheBeatsBehindKeepTheirMinute) {
    // Minute 0 closes at 7,600; fifteen artefacts (the fillers over a stretch without signal)
    // run to 22,600, past minutes 1 and 2; the beats behind them, every 100 from 22,700, lie in
    // minute 3, which closes at 30,100 with 74 of them (the first of the run is not counted).
    const auto bytes =
        Run(Beats(76, Beat(100)) + Beats(15, Beat(1000, kArtefact)) + Beats(74, Beat(100)) + Beats(80, Beat(100)));
    ASSERT_EQ(result_, 1);
    for (int m = 1; m <= 2; ++m) {
        SCOPED_TRACE(m);
        const MINUTE_RECORD r = DecodeMinuteRecord(bytes.data() + 726 + 35 * m);
        EXPECT_EQ(r.beats, 0);
        EXPECT_EQ(r.meanRate, 0);
        EXPECT_EQ(r.maxRate, 0);
        EXPECT_EQ(r.minRate, 0);
    }
    EXPECT_EQ(FileRow(bytes, 169)[1], 15);
    EXPECT_EQ(FileRow(bytes, 169)[2], 0);
    EXPECT_EQ(DecodeMinuteRecord(bytes.data() + 726 + 35 * 3).beats, 74);
    EXPECT_EQ(FileRow(bytes, 9)[3], 74 * 7500 / (1 + 74 * 100));
}

struct QtCase {
    const char* what;
    int valued;           // beats at the end of minute 0 that carry a QT value
    std::uint8_t a, last; // the values: a, then `last` on the minute's last beat
    int lead1, lead2;
};

TEST_F(MinuteTrends, QtNeedsTwentyValuesInItsWindow) {
    // Minute 0 is beats 0..75; the ring keeps the last 16 values: v = (15 a + last) / 2.
    const std::vector<QtCase> cases = {
        {"19 values", 19, 40, 40, 254, 254},
        {"20 values", 20, 40, 40, 100, 100},
        {"220 ms", 20, 27, 35, 254, 0},
        {"221 ms", 20, 27, 37, 1, 1},
        {"470 ms", 20, 59, 55, 250, 250},
        {"471 ms", 20, 59, 57, 254, 254},
    };
    for (const QtCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BuiltBeat> beats = Beats(160, Beat(100));
        for (int i = 76 - c.valued; i < 76; ++i) {
            const std::uint8_t v = i == 75 ? c.last : c.a;
            beats[i].qt[0] = beats[i].qt[1] = beats[i].qt[2] = v;
        }
        const auto bytes = Run(beats);
        EXPECT_EQ(FileRow(bytes, 133)[0], c.lead1);
        EXPECT_EQ(FileRow(bytes, 137)[0], c.lead2);
        EXPECT_EQ(FileRow(bytes, 141)[0], 254) << "no third lead";
        EXPECT_EQ(FileRow(bytes, 133)[1], 254) << "the next minute has no values";
    }
}

TEST_F(MinuteTrends, ThirdLeadQtIsWrittenWithAThirdLead) {
    RhythmRun.thirdLead = 1;
    std::vector<BuiltBeat> beats = Beats(160, Beat(100));
    for (auto& b : beats) b.qt[2] = 40;
    EXPECT_EQ(FileRow(Run(beats), 141)[0], 100);
}

TEST_F(MinuteTrends, SignalMeasuresAndTheMissingMinimum) {
    // Minute 0: lead-1 pairs 30 + 10, lead-2 pairs 80 + 50 (capped at 100). The last minute
    // has three beats: no fifth beat, so its minimum stays 1000 and is stored as 232.
    BuiltBeat b = Beat(100);
    b.measures[0] = 30, b.measures[1] = 10, b.measures[2] = 80, b.measures[3] = 50;
    BuiltBeat tail = Beat(100);
    tail.measures[0] = 20;
    const auto bytes = Run(Beats(76, b) + Beats(3, tail));
    EXPECT_EQ(FileRow(bytes, 145)[0], 40);
    EXPECT_EQ(FileRow(bytes, 149)[0], 40);
    EXPECT_EQ(FileRow(bytes, 153)[0], 100);
    EXPECT_EQ(FileRow(bytes, 157)[0], 100);
    EXPECT_EQ(FileRow(bytes, 145)[1], 232);
    EXPECT_EQ(FileRow(bytes, 149)[1], 20);
    EXPECT_EQ(FileRow(bytes, 153)[1], 232);
    EXPECT_EQ(FileRow(bytes, 157)[1], 0);
    EXPECT_EQ(FileRow(bytes, 145)[2], 0) << "no minute behind the last";
}

TEST_F(MinuteTrends, VArtefactAndFibrillationRows) {
    BuiltBeat fib = Beat(100);
    fib.flags = 0x2000;
    BuiltBeat artefactFib = Beat(100, kArtefact);
    artefactFib.flags = 0x2000;
    // Minute 0: 3 V, 2 artefacts; minute 1: a fibrillation beat; minute 2: only an
    // artefact beat has the flag.
    std::vector<BuiltBeat> beats = Beats(3, Beat(100, kV)) + Beats(2, Beat(100, kArtefact)) + Beats(71, Beat(100)) +
                                   Beats(1, fib) + Beats(74, Beat(100)) + Beats(1, artefactFib) + Beats(100, Beat(100));
    const auto bytes = Run(beats);
    EXPECT_EQ(FileRow(bytes, 21)[0], 3);
    EXPECT_EQ(FileRow(bytes, 169)[0], 2);
    EXPECT_EQ(FileRow(bytes, 161)[0], 0);
    EXPECT_EQ(FileRow(bytes, 161)[1], 1);
    EXPECT_EQ(FileRow(bytes, 161)[2], 0);
    EXPECT_EQ(FileRow(bytes, 169)[2], 1);
}

TEST_F(MinuteTrends, RowsStartAtTheRecordingsStartMinuteAndNothingPassesRow1499) {
    // A recording starting at minute 59 whose beats run 1,500 minutes: the last minutes have
    // no place and nothing lands behind a row.
    const auto bytes = Run(Beats(1500 * 76, Beat(100)), 59);
    ASSERT_EQ(result_, 1);
    const auto mean = FileRow(bytes, 9);
    EXPECT_EQ(mean[58], 0);
    EXPECT_EQ(mean[59], 74);
    EXPECT_EQ(mean[1499], 74);
    // Row 13 starts right behind row 9's last byte, and its first minutes are empty.
    EXPECT_EQ(FileRow(bytes, 13)[0], 0);
    EXPECT_EQ(FileRow(bytes, 13)[58], 0);
}

TEST_F(MinuteTrends, FirstRunLaysTheTrendPartAndResetsTheLaterSections) {
    const auto bytes = Run(Beats(300, Beat(100)));
    ASSERT_EQ(result_, 1);
    std::uint32_t at = FileU32(bytes, 9);
    for (int w = 9; w <= 181; w += 4) {
        SCOPED_TRACE(w);
        EXPECT_EQ(FileU32(bytes, w), at);
        at += w >= 33 && w <= 41 ? 3000 : w == 173 ? 768000 : w == 177 ? 127836 : w == 181 ? 360 : 1500;
    }
    EXPECT_EQ(FileU32(bytes, 185), at);
    EXPECT_EQ(bytes.size(), at);
    for (int lead = 0; lead < 3; ++lead)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(FileRow(bytes, 45 + 24 * lead + 4 * k)[700], k < 3 ? 126 : 0);
    for (int w : {33, 37, 41}) EXPECT_EQ(FileRow(bytes, w, 3000), std::vector<std::uint8_t>(3000, 0xFF));
    EXPECT_EQ(FileRow(bytes, 133)[900], 254);
    // The HRV block's empty pattern: word 0 is 0, the table words 1..208 no value, then zeros.
    const auto hrv = FileRow(bytes, 177, 127836);
    EXPECT_EQ(FileU32(hrv, 0), 0u);
    EXPECT_EQ(FileU32(hrv, 4), 0xFFFFFFFFu);
    EXPECT_EQ(FileU32(hrv, 4 * 208), 0xFFFFFFFFu);
    EXPECT_EQ(FileU32(hrv, 4 * 209), 0u);
    EXPECT_EQ(FileU32(hrv, 127832), 0u);
    EXPECT_EQ(FileRow(bytes, 181, 360), std::vector<std::uint8_t>(360, 0));
    EXPECT_EQ(FileRow(bytes, 173, 768000), std::vector<std::uint8_t>(768000, 0));
}

TEST_F(MinuteTrends, MinuteRecordsAreMadeFromTheRows) {
    const auto bytes = Run(Beats(76, Beat(100)) + Beats(200, Beat(60)));
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        const MINUTE_RECORD r = DecodeMinuteRecord(bytes.data() + 726 + 35 * m);
        EXPECT_EQ(r.meanRate, FileRow(bytes, 9)[m]);
        EXPECT_EQ(r.minRate, FileRow(bytes, 13)[m]);
        EXPECT_EQ(r.maxRate, FileRow(bytes, 17)[m]);
        EXPECT_EQ(r.pacemaker, FileRow(bytes, 165)[m]);
        EXPECT_EQ(r.stSecondRow[0], 126);
        EXPECT_EQ(r.stSecondRow[2], 126);
        for (std::uint16_t c : r.eventCounters) EXPECT_EQ(c, 0);
    }
    EXPECT_EQ(DecodeMinuteRecord(bytes.data() + 726).beats, 75);
    EXPECT_EQ(DecodeMinuteRecord(bytes.data() + 726 + 35 * 1).maxRate, 125);
    EXPECT_EQ(DecodeMinuteRecord(bytes.data() + 726 + 35 * 1000).beats, 0);
}

TEST_F(MinuteTrends, ReRunLeavesTheStRowsTheBlockMapAndWord185) {
    auto bytes = Run(Beats(300, Beat(100)));
    ASSERT_EQ(result_, 1);
    // The ST pass and the block map have written their rows; the tables lie behind word 185.
    for (int w : {29, 45, 57, 117, 129}) std::memset(bytes.data() + FileU32(bytes, w), 7, 1500);
    const std::uint32_t tables = FileU32(bytes, 185);
    bytes.resize(tables + 1000, 9);
    std::memset(bytes.data() + FileU32(bytes, 9), 0, 1500);
    testsupport::WriteWholeFile(path_, std::string(bytes.begin(), bytes.end()));
    const auto after = Rerun(0);
    ASSERT_EQ(result_, 1);
    EXPECT_EQ(after.size(), bytes.size());
    for (int w : {29, 45, 57, 117, 129}) EXPECT_EQ(FileRow(after, w), std::vector<std::uint8_t>(1500, 7)) << w;
    EXPECT_EQ(FileU32(after, 185), tables);
    EXPECT_EQ(FileRow(after, 9)[0], 74) << "the heart-rate rows are written again";
    EXPECT_EQ(after[tables], 9);
    EXPECT_EQ(DecodeMinuteRecord(after.data() + 726).stSecondRow[1], 126);
}

TEST_F(MinuteTrends, ReRunRefusesAHeaderWhoseRowsLieOutsideTheFile) {
    BuildResultFile(path_, Beats(300, Beat(100)));
    const auto before = ReadFileBytes(path_);
    const auto after = Rerun(0);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(after, before);
}

TEST(TrendRecords, CodecsKeepEveryField) {
    MINUTE_RECORD m{};
    m.beats = 0x0102, m.maxRate = 3, m.meanRate = 4, m.minRate = 5, m.pacemaker = 0x0A0B;
    for (int k = 0; k < 11; ++k) m.eventCounters[k] = static_cast<std::uint16_t>(0x1000 + k);
    m.stSecondRow[0] = 126, m.stSecondRow[1] = 0x80, m.stSecondRow[2] = 1;
    std::uint8_t bytes[35];
    EncodeMinuteRecord(m, bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[8], 0x00);
    EXPECT_EQ(bytes[9], 0x10);
    EXPECT_EQ(bytes[30], 0x0B);
    EXPECT_EQ(bytes[34], 1);
    const MINUTE_RECORD back = DecodeMinuteRecord(bytes);
    EXPECT_EQ(back.eventCounters[10], 0x100A);
    EXPECT_EQ(back.pacemaker, 0x0A0B);
    EXPECT_EQ(back.stSecondRow[1], 0x80);

    auto hrv = std::make_unique<HRV_TIME_BLOCK>();
    EmptyHrvTimeBlock(hrv.get());
    hrv->nnPairs[124][124] = 0x01020304;
    std::vector<std::uint8_t> out(kHrvTimeBlockSize);
    EncodeHrvTimeBlock(*hrv, out.data());
    EXPECT_EQ(FileU32(out, kHrvTimeBlockSize - 4), 0x01020304u);
    EXPECT_EQ(FileU32(out, 836), 0u);
    auto again = std::make_unique<HRV_TIME_BLOCK>();
    DecodeHrvTimeBlock(out.data(), again.get());
    EXPECT_EQ(again->tables[7][25], 0xFFFFFFFFu);
    EXPECT_EQ(again->nnPairs[124][124], 0x01020304u);

    EXTREMES_BLOCK e{};
    e.words[89] = 0xA1B2C3D4;
    std::uint8_t eb[360];
    EncodeExtremesBlock(e, eb);
    EXPECT_EQ(eb[356], 0xD4);
    EXPECT_EQ(DecodeExtremesBlock(eb).words[89], 0xA1B2C3D4u);
}

}  // namespace
