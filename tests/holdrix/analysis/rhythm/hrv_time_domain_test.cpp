// The END stage's time domain: the NN pass, the 5-minute segments, hours and whole
// recording, checked against definitions coded here on their own, and the stage on a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/rhythm/hrv_time_domain.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "result_file_builder.h"
#include "scratch_dir.h"

namespace {

constexpr std::uint16_t kN = 0x0002, kS = 0x0004, kV = 0x0008;
constexpr int kCount = HrvTable::kNnCount, kMean = HrvTable::kMeanNn, kSdnn = HrvTable::kSdnn,
              kSdann = HrvTable::kSdann, kSdnnIndex = HrvTable::kSdnnIndex, kNn50 = HrvTable::kNn50,
              kPnn50 = HrvTable::kPnn50, kRmssd = HrvTable::kRmssd;

struct List {
    std::vector<COMPACT_BEAT_ENTRY> beats;
    void Add(int count, int rr4, std::uint16_t label = kN) {
        for (int i = 0; i < count; ++i) beats.push_back(CompactEntryOf(static_cast<std::uint16_t>(rr4), label));
    }
    int size() const { return static_cast<int>(beats.size()); }
};

// The stage's two passes over a list, as AnalyseHrv runs them.
struct Result {
    std::unique_ptr<HRV_TIME_BLOCK> block{new HRV_TIME_BLOCK};
    std::vector<std::uint16_t> minRow = std::vector<std::uint16_t>(1500), maxRow = minRow, sdnnRow = minRow;
    std::uint32_t At(int table, int word) const { return block->tables[table][word]; }
};

Result RunStage(const List& list, int startMinute) {
    Result r;
    EmptyHrvTimeBlock(r.block.get());
    NnMinutePass(list.beats.data(), list.size(), startMinute, r.minRow.data(), r.maxRow.data(), r.block.get());
    ComputeRrStatistics(list.beats.data(), r.block.get(), r.sdnnRow.data(), list.size(), startMinute);
    return r;
}

// Sample standard deviation in ms of values in 4-ms units, as a real number.
double SdMs(const std::vector<int>& v4) {
    double mean = 0;
    for (int x : v4) mean += 4.0 * x;
    mean /= static_cast<double>(v4.size());
    double sum = 0;
    for (int x : v4) sum += (4.0 * x - mean) * (4.0 * x - mean);
    return std::sqrt(sum / static_cast<double>(v4.size() - 1));
}

TEST(HrvTimeDomainTest, ARecordingFromTenThirtySevenStartsAtRowThirtySevenAndSegmentTenThirtyFive) {
    // RR alternating 832 / 768 ms for 224 beats, then 800 ms. Segment 10:35 starts with two
    // minutes (30,000 units) counted: 224 beats fill it, and the 225th opens 10:40.
    List list;
    for (int i = 0; i < 224; ++i) list.Add(1, i % 2 ? 192 : 208);
    list.Add(3000, 200);
    const Result r = RunStage(list, 37);
    EXPECT_EQ(r.minRow[36], kNoMinuteValue);
    EXPECT_EQ(r.minRow[37], 768);
    EXPECT_EQ(r.maxRow[37], 832);
    EXPECT_EQ(r.minRow[38], 768);
    std::vector<int> segment;
    for (int i = 1; i < 224; ++i) segment.push_back(list.beats[i].rrWord);
    const int sd = static_cast<int>(SdMs(segment));
    EXPECT_GT(sd, 0);
    EXPECT_EQ(r.sdnnRow[34], kNoMinuteValue);
    for (int m = 35; m <= 39; ++m) EXPECT_EQ(r.sdnnRow[m], sd) << m;
    for (int m = 40; m <= 44; ++m) EXPECT_EQ(r.sdnnRow[m], 0) << m;
    // The first hour ends at 11:00, 23 minutes (172,500 units of 8 ms) in: beat 1,724 is
    // the first of hour 1.
    EXPECT_EQ(r.At(kCount, 1), 1723u);
    EXPECT_EQ(r.block->hourCount, 2u);
    EXPECT_EQ(r.At(kCount, 2), static_cast<std::uint32_t>(list.size() - 1 - 1723));
    EXPECT_EQ(r.At(kCount, 3), kNoHrvValue);
    EXPECT_EQ(r.At(kSdnn, 3), kNoHrvValue) << "hours the recording does not reach keep no value";
}

TEST(HrvTimeDomainTest, AnIsolatedEctopicBeatRemovesTwoNnIntervalsAndThreeDifferences) {
    // RR alternating 800 / 856 ms: every successive difference (56 ms) counts in NN50.
    for (std::uint16_t ectopic : {kS, kV, std::uint16_t{0}}) {
        SCOPED_TRACE(ectopic);
        List list;
        for (int i = 0; i < 400; ++i) list.Add(1, i % 2 ? 214 : 200, i == 200 ? (ectopic ? ectopic : kN) : kN);
        const Result r = RunStage(list, 0);
        const int removedNn = ectopic ? 2 : 0, removedDifferences = ectopic ? 3 : 0;
        EXPECT_EQ(r.At(kCount, 0), static_cast<std::uint32_t>(399 - removedNn));
        EXPECT_EQ(r.At(kNn50, 0), static_cast<std::uint32_t>(398 - removedDifferences));
        EXPECT_EQ(r.At(kPnn50, 0), 100u);
        EXPECT_EQ(r.At(kRmssd, 0), 56u);
    }
}

// One hour of 12 segments at 800 ms; segment 1 holds k NN intervals of 960 ms among 375
// beats, the rest V beats placed so that the segments keep their clock.
List HourWithSparseSegment(int k) {
    List list;
    list.Add(373, 200);
    list.Add(1, 200, kV);
    list.Add(k + 1, 240);
    list.Add(k + 1, 160, kV);
    list.Add(375 - 2 * (k + 1), 200, kV);
    list.Add(3750, 200);
    return list;
}

TEST(HrvTimeDomainTest, ASegmentOfTwentyPercentNnLeavesTheHourButStaysInSdann) {
    for (int k : {75, 79}) {
        SCOPED_TRACE(k);
        const List list = HourWithSparseSegment(k);
        const Result r = RunStage(list, 0);
        ASSERT_EQ(r.block->hourCount, 1u);
        // SDANN over the twelve segment means: eleven of 800 ms and one of 960 ms.
        std::vector<int> means(11, 200);
        means.push_back(240);
        const auto sdann = static_cast<std::uint32_t>(SdMs(means));
        EXPECT_EQ(r.At(kSdann, 0), sdann);
        EXPECT_EQ(r.At(kSdann, 1), sdann) << "table 316 holds the hour's SDANN";
        EXPECT_EQ(r.At(kSdnnIndex, 0), 0u);
        EXPECT_EQ(r.At(kSdnnIndex, 1), 0u);
        std::vector<int> counted;
        for (int i = 1; i < list.size(); ++i)
            if ((list.beats[i].hrvFlags & kHrvNormal) && (list.beats[i - 1].hrvFlags & kHrvNormal) &&
                (k == 79 || list.beats[i].rrWord == 200))
                counted.push_back(list.beats[i].rrWord);
        const auto sdnn = static_cast<std::uint32_t>(SdMs(counted));
        EXPECT_EQ(r.At(kSdnn, 0), sdnn);
        EXPECT_EQ(r.At(kSdnn, 1), sdnn);
        if (k == 75) EXPECT_EQ(sdnn, 0u) << "75 of 375 beats is 20 %: the segment does not count";
        else EXPECT_GT(sdnn, 0u) << "79 of 375 is 21 %";
        // The NN pass counts every NN interval, whatever its segment.
        EXPECT_EQ(r.At(kCount, 0), static_cast<std::uint32_t>(372 + k + 3749));
    }
}

TEST(HrvTimeDomainTest, AnExcludedFirstSegmentDoesNotShiftTheSdnn) {
    // Segment 0: 74 NN intervals of 960 ms among 375 beats (19 %); then 800 / 840 ms.
    List list;
    list.Add(75, 240);
    list.Add(75, 160, kV);
    list.Add(224, 200, kV);
    for (int i = 0; i < 4125; ++i) list.Add(1, i % 2 ? 190 : 210);
    const Result r = RunStage(list, 0);
    std::vector<int> later;
    for (int i = 375; i < list.size(); ++i) later.push_back(list.beats[i].rrWord);
    EXPECT_EQ(r.At(kSdnn, 0), static_cast<std::uint32_t>(SdMs(later)));
    EXPECT_EQ(r.At(kSdnn, 1), static_cast<std::uint32_t>(SdMs(later)));
}

TEST(HrvTimeDomainTest, RrOfTwoSecondsOrMoreCountsInTheMeanButInNoHistogram) {
    List list;
    list.Add(100, 200);
    list.Add(1, 500);  // 250 units of 8 ms
    list.Add(100, 200);
    list.Add(1, 498);  // 249
    list.Add(100, 200);
    const Result r = RunStage(list, 0);
    std::uint32_t rrTotal = 0, nnTotal = 0, pairs = 0, nnPairs = 0;
    for (int b = 0; b < kHrvHistogramBins; ++b) {
        rrTotal += r.block->rrHistogram[b];
        nnTotal += r.block->nnHistogram[b];
    }
    for (int a = 0; a < kHrvGridSide; ++a)
        for (int b = 0; b < kHrvGridSide; ++b) {
            pairs += r.block->rrPairs[a][b];
            nnPairs += r.block->nnPairs[a][b];
        }
    EXPECT_EQ(r.block->rrHistogram[100], 299u);
    EXPECT_EQ(r.block->rrHistogram[249], 1u);
    EXPECT_EQ(rrTotal, 300u);
    EXPECT_EQ(nnTotal, 300u);
    EXPECT_EQ(r.block->rrPairs[124][50], 1u);
    EXPECT_EQ(r.block->rrPairs[50][124], 1u);
    EXPECT_EQ(pairs, 300u - 2u) << "pairs from beat 2 on, none with the 2-s interval";
    EXPECT_EQ(nnPairs, 300u - 2u);
    EXPECT_EQ(r.At(kCount, 0), 301u);
    EXPECT_EQ(r.At(kMean, 0), static_cast<std::uint32_t>((299 * 100 + 250 + 249) * 8 / 301));
}

TEST(HrvTimeDomainTest, AMinuteWithoutNnAndTheRowEndsHoldNoValue) {
    List list;
    // Minute 5 closes at beat 74 (60 s), minute 6 at beat 149, minute 7 at beat 224.
    list.Add(74, 200);
    list.Add(75, 200, kV);
    list.Add(91, 200);
    const Result r = RunStage(list, 5);
    for (int m = 0; m < 5; ++m) EXPECT_EQ(r.minRow[m], kNoMinuteValue);
    EXPECT_EQ(r.minRow[5], 800);
    EXPECT_EQ(r.minRow[6], kNoMinuteValue) << "beats 74 .. 148 have no NN interval";
    EXPECT_EQ(r.maxRow[6], kNoMinuteValue);
    EXPECT_EQ(r.minRow[7], 800);
    EXPECT_EQ(r.minRow[8], kNoMinuteValue) << "the minute open at the end is not stored";
    EXPECT_EQ(r.sdnnRow[4], kNoMinuteValue);
    EXPECT_EQ(r.sdnnRow[5], 0);
}

TEST(HrvTimeDomainTest, BeatsPastTheTimelineCountNowhere) {
    // From 23:50 the timeline ends 24 h 10 min after the start: the beats behind it are out.
    List list;
    list.Add(25 * 60 * 75, 200);
    const int within = BeatsWithinTimeline(list.beats.data(), list.size(), 50);
    EXPECT_EQ(within, (1500 - 50) * 75 - 1);
    const Result r = RunStage(List{std::vector<COMPACT_BEAT_ENTRY>(list.beats.begin(), list.beats.begin() + within)}, 50);
    EXPECT_EQ(r.block->hourCount, 25u);
    EXPECT_EQ(r.minRow[1498], 800);
    EXPECT_EQ(r.sdnnRow[1499], 0);
}

TEST(HrvTimeDomainTest, AFigureWithoutItsValuesStaysNoValueNotZero) {
    // An hour whose every 5-minute segment holds 2 NN intervals among 15 beats (13 %, none
    // counts in the hour): SDNN has no interval, while one successive difference a group
    // still gives rMSSD, and the segments still give SDANN and the SDNN index.
    List sparse;
    for (int g = 0; g < 280; ++g) {
        sparse.Add(1, 200);
        sparse.Add(1, g % 2 ? 190 : 210);
        sparse.Add(1, g % 2 ? 215 : 185);
        sparse.Add(12, 200, kV);
    }
    const Result r = RunStage(sparse, 0);
    ASSERT_EQ(r.block->hourCount, 1u);
    for (int word : {0, 1}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(r.At(kCount, word), 560u);
        EXPECT_EQ(r.At(kSdnn, word), kNoHrvValue) << "no segment counts: SDNN was not computed";
        EXPECT_NE(r.At(kRmssd, word), kNoHrvValue);
        EXPECT_EQ(r.At(kRmssd, word), 100u) << "every difference 25 units, 100 ms";
        EXPECT_NE(r.At(kPnn50, word), kNoHrvValue);
    }
    EXPECT_NE(r.At(kSdann, 0), kNoHrvValue);
    EXPECT_NE(r.At(kSdnnIndex, 0), kNoHrvValue);

    // Only V beats: no figure at all is computed, and none reads as 0.
    List ventricular;
    ventricular.Add(4500, 200, kV);
    const Result v = RunStage(ventricular, 0);
    for (int word : {0, 1})
        for (int table : {kMean, kSdnn, kSdann, kSdnnIndex, kNn50, kPnn50, kRmssd})
            EXPECT_EQ(v.At(table, word), kNoHrvValue) << "table " << table << " word " << word;
    EXPECT_EQ(v.At(kCount, 0), 0u) << "a count of none is a count";
    for (int m = 0; m < 60; ++m) ASSERT_EQ(v.sdnnRow[m], kNoMinuteValue) << m;

    // Ten minutes of one NN interval each: segments of a single interval have no SD, and two
    // segment means are the least for SDANN.
    List single;
    for (int segment = 0; segment < 2; ++segment) {
        single.Add(2, 200);
        single.Add(373, 200, kV);
    }
    const Result s = RunStage(single, 0);
    EXPECT_EQ(s.At(kSdnnIndex, 0), kNoHrvValue);
    EXPECT_EQ(s.sdnnRow[0], kNoMinuteValue) << "a segment of one interval has no SD";
    EXPECT_NE(s.At(kSdann, 0), kNoHrvValue) << "two segments, two means";
}

struct TaskForce {
    double mean = 0, sdnn = 0, sdann = 0, sdnnIndex = 0, rmssd = 0, pnn50 = 0;
    int nn = 0, nn50 = 0;
};

// The Task Force (1996) measures of a series of normal beats, RR in 4-ms units, over the
// beats whose NN interval ends in [from, to) (units of 4 ms from the clock hour's start),
// 5-minute segments on the clock; a successive difference belongs to the window in which
// the first of its three beats ends.
TaskForce TaskForceOf(const List& list, int startMinute, long from, long to) {
    TaskForce tf;
    std::vector<double> nn;
    std::vector<std::vector<double>> segments(300);
    std::vector<double> diffs;
    std::vector<long> ends;
    long t = startMinute * 15000L;
    for (int i = 0; i < list.size(); ++i) {
        t += list.beats[i].rrWord;
        ends.push_back(t);
        const double ms = 4.0 * list.beats[i].rrWord;
        if (i >= 1 && t >= from && t < to) {
            nn.push_back(ms);
            segments[t / 75000].push_back(ms);
        }
        if (i >= 2 && ends[i - 2] >= from && ends[i - 2] < to) diffs.push_back(ms - 4.0 * list.beats[i - 1].rrWord);
    }
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return s / static_cast<double>(v.size());
    };
    auto sd = [&](const std::vector<double>& v) {
        const double m = mean(v);
        double s = 0;
        for (double x : v) s += (x - m) * (x - m);
        return std::sqrt(s / static_cast<double>(v.size() - 1));
    };
    tf.nn = static_cast<int>(nn.size());
    tf.mean = mean(nn);
    tf.sdnn = sd(nn);
    std::vector<double> means, sds;
    for (const auto& s : segments)
        if (!s.empty()) {
            means.push_back(std::floor(mean(s)));
            sds.push_back(std::floor(sd(s)));
        }
    tf.sdann = sd(means);
    tf.sdnnIndex = mean(sds);
    double squares = 0;
    for (double d : diffs) {
        squares += d * d;
        if (std::fabs(d) > 50) ++tf.nn50;
    }
    tf.rmssd = std::sqrt(squares / static_cast<double>(diffs.size()));
    tf.pnn50 = 100.0 * tf.nn50 / static_cast<double>(diffs.size());
    return tf;
}

TEST(HrvTimeDomainTest, ACleanSeriesMatchesTheTaskForceDefinitions) {
    // Two and a half hours of normal beats from 07:23, RR at random from 600 to 1,200 ms
    // in steps of 8 ms.
    List list;
    std::mt19937 random(1996);
    std::uniform_int_distribution<int> rr8(75, 150);
    long units = 0;
    while (units < 150L * 15000) {
        const int rr4 = 2 * rr8(random);
        list.Add(1, rr4);
        units += rr4;
    }
    const int start = 23;
    const Result r = RunStage(list, start);
    struct Window {
        int word;
        long from, to;
    };
    // The whole recording, and hour 1 (08:00 .. 09:00) whole inside it.
    for (const Window& w : {Window{0, 0, 1L << 40}, Window{2, 900000, 1800000}}) {
        SCOPED_TRACE(w.word);
        const TaskForce tf = TaskForceOf(list, start, w.from, w.to);
        EXPECT_EQ(r.At(kCount, w.word), static_cast<std::uint32_t>(tf.nn));
        EXPECT_EQ(r.At(kMean, w.word), static_cast<std::uint32_t>(tf.mean));
        EXPECT_EQ(r.At(kSdnn, w.word), static_cast<std::uint32_t>(tf.sdnn));
        EXPECT_EQ(r.At(kSdann, w.word), static_cast<std::uint32_t>(tf.sdann));
        EXPECT_EQ(r.At(kSdnnIndex, w.word), static_cast<std::uint32_t>(tf.sdnnIndex));
        EXPECT_EQ(r.At(kRmssd, w.word), static_cast<std::uint32_t>(tf.rmssd));
        EXPECT_EQ(r.At(kPnn50, w.word), static_cast<std::uint32_t>(tf.pnn50));
        EXPECT_GT(tf.sdnn, 100);
    }
    EXPECT_EQ(r.block->hourCount, 3u);
}

TEST(HrvStatisticsTest, RoutinesOnTheirEdges) {
    const std::uint16_t one[] = {200};
    EXPECT_EQ(MeanNn(one, 0), 0);
    EXPECT_EQ(MeanNn(one, 1), 800);
    EXPECT_EQ(SdNn(one, 1), 0);
    const std::uint16_t two[] = {200, 203};
    EXPECT_EQ(MeanNn(two, 2), 806);                              // 806.0
    EXPECT_EQ(SdNn(two, 2), static_cast<int>(std::sqrt(4.5) * 4));  // 8.48 -> 8
    const std::int16_t d[] = {12, -13, 14, -12, 0};
    EXPECT_EQ(CountNn50(d, 5), 2);
    EXPECT_EQ(RmssdOf(d, 0), 0.0);
    EXPECT_DOUBLE_EQ(RmssdOf(d, 1), 48.0);
    HRV_SEGMENT s[3];
    s[0].mean = 800;
    s[1].mean = 0;
    s[2].mean = 900;
    s[0].sd = 30;
    s[2].sd = 45;
    EXPECT_EQ(SdOfSegmentMeans(s, 3), static_cast<int>(std::sqrt(5000.0)));
    EXPECT_EQ(SdOfSegmentMeans(s, 2), 0) << "one mean";
    EXPECT_EQ(MeanOfSegmentSds(s, 3), 37);
    EXPECT_EQ(MeanOfSegmentSds(s + 1, 1), 0);
}

// The stage on a result file laid out by the TREND stage.
class HrvStage : public ::testing::Test {
protected:
    void SetUp() override {
        RhythmRun = RHYTHM_RUN_VALUES{};
        // The program's tree, so that the journal has its folder.
        const std::filesystem::path release = testsupport::InstallRuntimeTree(runtime_.path());
        cwd_ = std::make_unique<testsupport::WorkingDir>(release);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings_.get();
    }
    void TearDown() override {
        Settings = nullptr;
        cwd_.reset();
    }
    std::vector<std::uint8_t> Build(const std::vector<BuiltBeat>& beats, int startMinute) {
        BuildResultFile(path_, beats);
        rec_ = TestRecordingHeader(startMinute);
        FileHandle f = FileOpen(path_.c_str(), "r+b");
        EXPECT_EQ(BuildTrends(f, rec_.data(), 1, ""), 1);
        FileClose(f);
        return ReadFileBytes(path_);
    }
    std::vector<std::uint8_t> Analyse() {
        FileHandle f = FileOpen(path_.c_str(), "r+b");
        EXPECT_EQ(AnalyseHrv(f, rec_.data()), 1);
        FileClose(f);
        return ReadFileBytes(path_);
    }
    testsupport::ScratchDir runtime_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    testsupport::ScratchDir dir_;
    std::string path_ = dir_.str() + "/T.Y00";
    std::vector<std::uint8_t> rec_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
};

std::vector<BuiltBeat> Alternating(int count) {
    std::vector<BuiltBeat> beats(count);
    for (int i = 0; i < count; ++i) beats[i].rr = i % 2 ? 100 : 107;
    return beats;
}

TEST_F(HrvStage, WritesTheSpectraTheRowsAndTheBlockAndAgainTheSame) {
    const auto before = Build(Alternating(20 * 75), 7);
    const auto after = Analyse();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[209] | (after[210] << 8), 800);
    const std::uint32_t hrv = FileU32(after, 177);
    EXPECT_EQ(FileU32(after, hrv), 1u) << "one hour";
    EXPECT_EQ(FileU32(after, hrv + 4), 20u * 75 - 1) << "NN count";
    EXPECT_EQ(FileU32(after, hrv + 524), 20u * 75 - 2) << "NN50: every difference is 56 ms";
    const auto minRow = FileRow(after, 37, 3000);
    EXPECT_EQ(minRow[2 * 7] | (minRow[2 * 7 + 1] << 8), 800);
    const auto sdnnRow = FileRow(after, 33, 3000);
    EXPECT_EQ(sdnnRow[0] | (sdnnRow[1] << 8), kNoMinuteValue);
    EXPECT_EQ(sdnnRow[2 * 5] | (sdnnRow[2 * 5 + 1] << 8), 28) << "SD of 800 / 856 ms";
    const std::uint32_t spectra = FileU32(after, 173);
    int marked = 0;
    for (int row = 0; row < 1500; ++row) marked += after[spectra + row * 512 + 510];
    EXPECT_GT(marked, 0);
    // A re-analysis runs the TREND stage (which lays the block anew) before this one.
    FileHandle f = FileOpen(path_.c_str(), "r+b");
    ASSERT_EQ(BuildTrends(f, rec_.data(), 0, ""), 1);
    FileClose(f);
    EXPECT_EQ(Analyse(), after) << "a second run writes the same bytes";
}

TEST_F(HrvStage, ARecordingInFibrillationStoresItsFiguresAsNotComputed) {
    // Every beat flagged as fibrillation: no NN interval, so no figure of the time domain
    // is computed, and the stored block says so rather than 0.
    std::vector<BuiltBeat> beats = Alternating(20 * 75);
    for (BuiltBeat& b : beats) b.flags = 0x2000;
    Build(beats, 0);
    const auto after = Analyse();
    const std::uint32_t hrv = FileU32(after, 177);
    EXPECT_EQ(FileU32(after, hrv + 4), 0u) << "NN count";
    for (int table : {108, 212, 316, 420, 524, 628, 732})
        EXPECT_EQ(FileU32(after, hrv + table), kNoHrvValue) << "table " << table;
    const auto sdnnRow = FileRow(after, 33, 3000);
    EXPECT_EQ(sdnnRow[0] | (sdnnRow[1] << 8), kNoMinuteValue);
}

TEST_F(HrvStage, ASectionOutsideTheFileLeavesTheFileAsItWasAndAJournalLine) {
    for (int word : {33, 37, 41, 173, 177}) {
        SCOPED_TRACE(word);
        Build(Alternating(12 * 75), 0);
        auto bytes = ReadFileBytes(path_);
        const std::uint32_t beyond = static_cast<std::uint32_t>(bytes.size()) - 100;
        bytes[word] = static_cast<std::uint8_t>(beyond);
        bytes[word + 1] = static_cast<std::uint8_t>(beyond >> 8);
        bytes[word + 2] = static_cast<std::uint8_t>(beyond >> 16);
        bytes[word + 3] = static_cast<std::uint8_t>(beyond >> 24);
        {
            FileHandle f = FileOpen(path_.c_str(), "wb");
            FileWrite(bytes.data(), 1, bytes.size(), f);
            FileClose(f);
        }
        EXPECT_EQ(Analyse(), bytes);
        const std::string text = testsupport::ReadWholeFile(runtime_.path() / "params" / "journal.txt");
        EXPECT_NE(text.find("AnalyseHrv: the section of header word " + std::to_string(word)), std::string::npos);
    }
}

}  // namespace
