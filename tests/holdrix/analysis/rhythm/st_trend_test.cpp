// ST measurement, minute rows, episodes and their write-back on small result files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/base/file_layer.h"
#include "result_file_builder.h"
#include "scratch_dir.h"

namespace {

std::vector<BuiltBeat> operator+(std::vector<BuiltBeat> a, const std::vector<BuiltBeat>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A usable N beat whose lead-1 ST profile is `profile` (12 values).
BuiltBeat StBeat(const std::vector<int>& profile, std::uint16_t label = 0x0002) {
    BuiltBeat b;
    b.label = label;
    b.more = [profile](BEAT_RECORD& r) {
        for (int k = 0; k < 12; ++k) r.levels[0].stLevels[k] = static_cast<std::int8_t>(profile[k]);
        r.levels[0].isoelectric = 0;
    };
    return b;
}

std::vector<int> Flat(int level) { return std::vector<int>(12, level); }

class StTrend : public ::testing::Test {
protected:
    void SetUp() override { RhythmRun = RHYTHM_RUN_VALUES{}; }
    // Builds the file with its trend part laid out (as the TREND stage leaves it).
    void Build(const std::vector<BuiltBeat>& beats, const std::uint8_t* parms = nullptr) {
        BuildResultFile(path_, beats, 0, parms);
        FileHandle f = FileOpen(path_.c_str(), "r+b");
        ASSERT_EQ(BuildTrends(f, rec_.data(), 1, ""), 1);
        FileClose(f);
    }
    // Measures lead 1 and builds its minute rows.
    int Rows(ST_TREND_TYPE* st) {
        FileHandle f = FileOpen(path_.c_str(), "rb");
        const int measured = MeasureSt(st, 1, f, 0, nullptr);
        FileClose(f);
        return measured ? BuildStMinuteRows(st, rec_.data()) : -1;
    }
    int Row(const ST_TREND_TYPE& st, int row, int minute) { return StRowValue(st.STT[row * 1500 + minute]); }
    testsupport::ScratchDir dir_;
    std::string path_ = dir_.str() + "/S.Y00";
    std::vector<std::uint8_t> rec_ = TestRecordingHeader(0);
};

TEST_F(StTrend, NineteenUsableBeatsGiveNoValueAndRow13) {
    // Minute 0 is beats 0..75: 19 of them usable, the rest artefacts; minute 1 all usable.
    std::vector<BuiltBeat> beats = Beats(57, StBeat(Flat(5), 0x1000)) + Beats(19, StBeat(Flat(5)));
    beats = beats + Beats(100, StBeat(Flat(5)));
    Build(beats);
    ST_TREND_TYPE st;
    ASSERT_EQ(Rows(&st), 1);
    for (int row = 0; row <= 11; ++row) EXPECT_EQ(Row(st, row, 0), 126) << row;
    EXPECT_EQ(Row(st, 13, 0), 1);
    EXPECT_EQ(Row(st, 0, 1), 5 * 24 / 6);
    EXPECT_EQ(Row(st, 13, 1), 0);
}

TEST_F(StTrend, DefaultPointsMeasureAtPositions64To144) {
    // A ramp of 2 a profile step: the value at position p is 2 p, the row 2 p / 6.
    std::vector<int> ramp(12);
    for (int k = 0; k < 12; ++k) ramp[k] = 2 * k;
    Build(Beats(160, StBeat(ramp)));
    ST_TREND_TYPE st;
    ASSERT_EQ(Rows(&st), 1);
    EXPECT_EQ(st.stPoints[0], 0u);
    const int positions[5] = {64, 84, 104, 124, 144};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Row(st, k, 0), 2 * positions[k] / 6) << k;
    EXPECT_EQ(Row(st, 11, 0), (2 * 144 / 6 - 2 * 64 / 6) * 25 / 20 > 38 ? 38 : (2 * 144 / 6 - 2 * 64 / 6) * 25 / 20);
}

TEST_F(StTrend, LevelsOf125OrMoreAreNoValue) {
    const struct {
        int level, row;
    } cases[] = {{31, 124}, {32, 126}, {-31, -124}, {-32, 126}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Build(Beats(160, StBeat(Flat(c.level))));
        ST_TREND_TYPE st;
        ASSERT_EQ(Rows(&st), 1);
        EXPECT_EQ(Row(st, 0, 0), c.row);
        EXPECT_EQ(Row(st, 4, 0), c.row);
    }
}

TEST_F(StTrend, AMeasuringPointPastTheProfileIsRefused) {
    // Points of 200 + 64 .. put the fifth point at profile index 17.
    std::uint8_t parms[92] = {};
    parms[26] = 100;
    parms[30] = 100;
    Build(Beats(160, StBeat(Flat(1))), parms);
    ST_TREND_TYPE st;
    EXPECT_EQ(Rows(&st), 0);
}

TEST_F(StTrend, ARateAdaptedPointPastTheProfileTakesItsLastPair) {
    // Points summing to 100: the fixed points lie at 164 .. 244 (profile index 10 at most);
    // the rate-adapted fifth point of a slow rhythm lies at 100 + 24 + 144 = 268 (index 11),
    // which takes the end of the last pair: profile[11] x 24.
    std::uint8_t parms[92] = {};
    parms[26] = 50;
    parms[30] = 50;
    std::vector<int> profile(12, 0);
    profile[11] = 10;
    BuiltBeat slow = StBeat(profile);
    slow.rr = 200;  // RR of 1.6 s: k = (200 + 40) x 100 / 145, clamped to 120
    const auto setProfile = slow.more;
    slow.more = [setProfile](BEAT_RECORD& r) {
        setProfile(r);
        r.peakToPeak[0] = 250;  // the amplitude scale byte
    };
    Build(Beats(160, slow), parms);
    ST_TREND_TYPE st;
    ASSERT_EQ(Rows(&st), 1);
    EXPECT_EQ(st.stPoints[1] + st.stPoints[2], 100u);
    // Rate-adapted fifth point: 10 x 24 x 125 / 250 / 6.
    EXPECT_EQ(Row(st, 10, 0), 20);
    EXPECT_EQ(Row(st, 4, 0), (10 * 4) / 6) << "fixed fifth point: index 10, fraction 4";
}

TEST_F(StTrend, ZeroSampleRateWordsGiveNoRows) {
    Build(Beats(160, StBeat(Flat(1))));
    rec_[18] = 0;
    ST_TREND_TYPE st;
    EXPECT_EQ(Rows(&st), 0);
}

// 4,000 beats at level 0 with a plateau of `width` beats at level 40 from beat 2,000.
std::vector<BuiltBeat> Plateau(int width, int level = 40) {
    return Beats(2000, StBeat(Flat(0))) + Beats(width, StBeat(Flat(level))) + Beats(2000 - width, StBeat(Flat(0)));
}

TEST_F(StTrend, APlateauOfMoreThan200BeatsIsAnElevationEpisode) {
    Build(Plateau(450));
    ST_TREND_TYPE st;
    ASSERT_EQ(Rows(&st), 1);
    ASSERT_EQ(CountStEpisodes(&st, rec_.data()), 1);
    int elevated = 0, peaks = 0, first = -1, last = -1;
    for (std::size_t i = 0; i < st.STB.size(); ++i) {
        if (st.STB[i].code == 2) {
            ++elevated;
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
        if (st.STB[i].code == 6) ++peaks;
    }
    EXPECT_EQ(peaks, 1);
    EXPECT_GT(elevated, 200);
    EXPECT_NEAR(first, 2000, 60);
    EXPECT_NEAR(last, 2450, 60);
    // Row 12 carries the code in the episode's minutes (75 beats a minute).
    EXPECT_EQ(Row(st, 12, 2200 / 76), 2);
    EXPECT_EQ(Row(st, 12, 1000 / 76), 0);
}

TEST_F(StTrend, ANarrowPlateauAndADepressionOfTheSameShape) {
    Build(Plateau(150));
    ST_TREND_TYPE st;
    ASSERT_EQ(Rows(&st), 1);
    ASSERT_EQ(CountStEpisodes(&st, rec_.data()), 1);
    for (const ST_BEAT& e : st.STB) EXPECT_EQ(e.code, 0);

    Build(Plateau(900, -40));
    ST_TREND_TYPE down;
    ASSERT_EQ(Rows(&down), 1);
    ASSERT_EQ(CountStEpisodes(&down, rec_.data()), 1);
    int depressed = 0;
    for (const ST_BEAT& e : down.STB) depressed += e.code == 4;
    EXPECT_GT(depressed, 800);
    // One episode of more than 5 minutes (about 860 beats at RR 100 ms x 8) at depth over 220.
    EXPECT_EQ(down.episodeCounters[16 + 2], 1);
    EXPECT_EQ(down.episodeCounters[19], 1);
    EXPECT_EQ(down.episodeCounters[4 + 2], 1);
    EXPECT_EQ(down.episodeCounters[7], 1);
    EXPECT_GE(down.episodeCounters[2], 10);
    EXPECT_EQ(down.episodeCounters[3], down.episodeCounters[0] + down.episodeCounters[1] + down.episodeCounters[2]);
}

TEST_F(StTrend, UnderTwoThousandBeatsTheStPassStoresNoRows) {
    Build(Beats(1999, StBeat(Flat(40))));
    const auto before = ReadFileBytes(path_);
    FileHandle f = FileOpen(path_.c_str(), "r+b");
    EXPECT_EQ(AnalyseSt(f, rec_.data(), nullptr), 0);
    FileClose(f);
    EXPECT_EQ(ReadFileBytes(path_), before);
}

// Fewer than 2,000 records, but a stretch of a minute or more without beats (a minute without
// signal: fillers of 1,000 samples cross it, or the recording goes on behind the last beat)
// counts as if it held beats at the rate of the rest: the sound minutes keep their ST rows.
TEST_F(StTrend, AStretchWithoutSignalCountsAsBeatsAtTheRateOfTheRest) {
    BuiltBeat filler = StBeat(Flat(5), 0x1000);
    filler.rr = 1000;
    struct CASE {
        const char* what;
        int fillers;     // in the middle, behind beat 1,000
        int minutes;     // the recording's length in minutes (0: not known)
        int leads;       // leads whose rows the ST pass stores
    } const kCases[] = {
        {"sixteen fillers: minute 14 without signal", 16, 0, 2},
        {"three fillers: no whole minute", 3, 0, 0},
        {"a minute and more behind the last beat", 0, 27, 2},
        {"less than a minute behind the last beat", 0, 26, 0},
    };
    for (const CASE& c : kCases) {
        SCOPED_TRACE(c.what);
        RhythmRun.minutes = c.minutes;
        Build(Beats(1000, StBeat(Flat(5))) + Beats(c.fillers, filler) + Beats(930, StBeat(Flat(5))));
        FileHandle f = FileOpen(path_.c_str(), "r+b");
        EXPECT_EQ(AnalyseSt(f, rec_.data(), nullptr), c.leads);
        FileClose(f);
        const auto bytes = ReadFileBytes(path_);
        EXPECT_EQ(StRowValue(FileRow(bytes, 45)[3]), c.leads ? 20 : 126) << "5 x 24 / 6";
        if (c.fillers == 16) {
            EXPECT_EQ(StRowValue(FileRow(bytes, 45)[14]), 126) << "the minute without signal";
        }
    }
}

TEST_F(StTrend, TheStPassWritesEachLeadsRows) {
    Build(Plateau(450));
    FileHandle f = FileOpen(path_.c_str(), "r+b");
    EXPECT_EQ(AnalyseSt(f, rec_.data(), nullptr), 2);
    FileClose(f);
    const auto bytes = ReadFileBytes(path_);
    EXPECT_EQ(StRowValue(FileRow(bytes, 45)[2200 / 76]), 126) << "40 x 24 / 6 is past 124";
    EXPECT_EQ(FileRow(bytes, 57)[2200 / 76], 2);
    EXPECT_EQ(FileRow(bytes, 69)[10], 0) << "lead 2 is flat";
    EXPECT_EQ(FileRow(bytes, 81)[2200 / 76], 0) << "and has no episode";
    EXPECT_EQ(FileRow(bytes, 93)[10], 126) << "no third lead";
}

TEST_F(StTrend, WriteStTrendStoresSixRowsThePointsAndTheBeatCodes) {
    Build(Beats(250, StBeat(Flat(0))));
    const std::string parms = dir_.str() + "/parms.dat";
    testsupport::WriteWholeFile(parms, std::string(92, '\0'));
    ST_TREND_TYPE st;
    st.lead = 2;
    st.STT.assign(14 * 1500, 0);
    for (int row = 0; row < 14; ++row) std::memset(st.STT.data() + row * 1500, 10 + row, 1500);
    st.stPoints[0] = 0xFFFFFFF8u, st.stPoints[1] = 2, st.stPoints[2] = 3;
    st.STB.resize(250);
    st.STB[1].code = 4;
    st.STB[249].code = 7;
    st.STB[249].avg60Valid = 1;
    st.STB[249].avg60 = -300;
    FileHandle f = FileOpen(path_.c_str(), "r+b");
    ASSERT_EQ(WriteStTrend(&st, f, parms.c_str()), 1);
    FileClose(f);
    const auto bytes = ReadFileBytes(path_);
    const int rows[6] = {0, 2, 4, 12, 11, 8};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(FileRow(bytes, 69 + 4 * k)[700], 10 + rows[k]) << k;
    EXPECT_EQ(FileRow(bytes, 45)[0], 126) << "lead 1 untouched";
    EXPECT_EQ(FileU32(bytes, 280), 0xFFFFFFF8u);
    EXPECT_EQ(FileU32(bytes, 284), 2u);
    EXPECT_EQ(FileU32(bytes, 288), 3u);
    EXPECT_EQ(FileU32(bytes, 268), 0u);
    const auto p = ReadFileBytes(parms);
    EXPECT_EQ(FileU32(p, 34), 0xFFFFFFF8u);
    EXPECT_EQ(FileU32(p, 42), 3u);
    EXPECT_EQ(FileU32(p, 22), 0u);
    // Beat 1 (block 0) and beat 249 (block 2, record 49): codes in bits 3..5 of word 14,
    // the 60-beat average at 19 / 20.
    auto record = [&](int block, int i) { return bytes.data() + kBeatListStart + block * kBeatBlockSize + 10 + i * 169; };
    EXPECT_EQ((record(0, 1)[14] | (record(0, 1)[15] << 8)), 4 << 3);
    const std::uint8_t* r = record(2, 49);
    EXPECT_EQ((r[14] | (r[15] << 8)), 7 << 3);
    EXPECT_EQ(r[19], 1);
    EXPECT_EQ(static_cast<std::int16_t>(r[20] | (r[21] << 8)), -300);
    EXPECT_EQ(WriteStTrend(&st, 0, ""), 0);
}

}  // namespace
