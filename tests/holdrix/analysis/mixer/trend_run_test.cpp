// The TREND stage inside the full analysis: the result file's layout, the tables at header
// word 185, the block map of a recording, and the beat blocks' time base on real records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "holdrix/analysis/beats/beat_context.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/analysis/run/reanalysis.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "mixer_fixture.h"
#include "record_params_fixture.h"
#include "result_file_builder.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/wfdb2rec/wfdb_convert.h"

namespace fs = std::filesystem;

namespace {

int Go(int, long, void*) { return 1; }

// Every section lies inside the file and after the one before it.
void ExpectNoOverlap(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t end = 0;
    for (const RESULT_SECTION& s : ListResultSections(bytes.data(), static_cast<long>(bytes.size()))) {
        EXPECT_GE(s.offset, end) << s.name << " overlaps the section before it";
        EXPECT_LE(static_cast<std::uint64_t>(s.offset) + s.size, bytes.size()) << s.name;
        end = static_cast<std::uint64_t>(s.offset) + s.size;
    }
}

class TrendRun : public AnalysisRuntimeTest {
protected:
    void SetUp() override {
        AnalysisRuntimeTest::SetUp();
        SetAnalysisProgressHook(Go, nullptr);
    }
    void TearDown() override {
        SetAnalysisProgressHook(nullptr, nullptr);
        AnalysisRuntimeTest::TearDown();
    }
    std::string Synthetic(int minutes, const std::string& name, SYNTHETIC_OPTIONS o = SYNTHETIC_OPTIONS{}) {
        o.minutes = minutes;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        EXPECT_TRUE(WriteSyntheticRecording(o, dir_.str(), name, &beats, &error)) << error;
        const std::string path = dir_.str() + "/" + name + ".X00";
        WriteRecordParams(path, DefaultParamsBlock());
        return path;
    }
};

TEST_F(TrendRun, TheResultFileHoldsEverySectionOnceAndTheTablesBehindTheTrendPart) {
    const std::string rec = Synthetic(6, "lay");
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    const std::string y = MakeResultFileName(rec, 'Y');
    const auto bytes = ReadFileBytes(y);
    const auto sections = ListResultSections(bytes.data(), static_cast<long>(bytes.size()));
    ExpectNoOverlap(bytes);
    EXPECT_EQ(sections.size(), 12u + 41u) << "header .. events and the 41 rows";
    EXPECT_EQ(FileU32(bytes, 185), FileU32(bytes, 181) + 360);
    EXPECT_EQ(FileU32(bytes, 189), FileU32(bytes, 185) + 247808);
    // The class table reloads from where it was stored.
    std::vector<std::uint8_t> table(kClassTableBytes);
    FileHandle f = FileOpen(y.c_str(), "rb");
    EXPECT_TRUE(ReloadClassTable(f, table.data()));
    FileClose(f);
    // Beats at 75 a minute: the rows begin at the recording's start minute.
    const int start = ReadFileBytes(rec)[12];
    EXPECT_EQ(FileRow(bytes, 9)[(start + 2) % 1500], 74);
    EXPECT_EQ(FileRow(bytes, 17)[(start + 2) % 1500], 75);
}

TEST_F(TrendRun, TheBlockMapTakesTheStatusByteOfEachMinutesFirstBlock) {
    const std::string rec = Synthetic(5, "map");
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t header[126];
    std::uint32_t spikes = 0;
    ASSERT_EQ(BuildBlockIndex(index.get(), header, rec.c_str(), &spikes), 5);
    std::string file = testsupport::ReadWholeFile(rec);
    for (int m = 0; m < 5; ++m) file[index->row[m][0] + 21] = static_cast<char>(m + 1);
    testsupport::WriteWholeFile(rec, file);

    const std::string y = dir_.str() + "/map.Y00";
    BuildResultFile(y, ::Beats(10, BuiltBeat{}));
    const std::vector<std::uint8_t> recHeader(header, header + 126);
    FileHandle f = FileOpen(y.c_str(), "r+b");
    ASSERT_EQ(BuildTrends(f, recHeader.data(), 1, rec.c_str()), 1);
    EXPECT_EQ(BuildMinuteBlockMap(f, recHeader.data(), rec.c_str()), 5);
    EXPECT_EQ(BuildMinuteBlockMap(f, recHeader.data(), (dir_.str() + "/none.X00").c_str()), 0);
    FileClose(f);
    const auto map = FileRow(ReadFileBytes(y), 29);
    const int start = header[12];
    for (int m = 0; m < 5; ++m) EXPECT_EQ(map[start + m], m + 1) << m;
    EXPECT_EQ(map[start + 5], 0);
}

TEST_F(TrendRun, EachBlockStartsAtTheRrSumBeforeIt) {
    const fs::path data = fs::path(testsupport::SharedDataDir()) / "mitdb";
    if (!fs::exists(data / "100.hea") || !fs::exists(data / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << data;
    for (const char* name : {"100", "119"}) {
        SCOPED_TRACE(name);
        WFDB_CONVERSION c;
        std::string error;
        ASSERT_TRUE(ConvertWfdbRecord((data / name).string(), dir_.str(), &c, &error)) << error;
        WriteRecordParams(c.recordingPath, DefaultParamsBlock());
        ASSERT_EQ(RunAnalysis(owner_, c.recordingPath.c_str()), 1);
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> beats;
        ASSERT_TRUE(ReadBeatList(MakeResultFileName(c.recordingPath, 'Y'), &h, &beats, &error)) << error;
        ASSERT_GT(beats.size(), 1500u);
        std::uint32_t sum = 0;
        int blocks = 0;
        for (std::size_t i = 0; i < beats.size(); ++i) {
            const std::uint32_t rr = (beats[i].record.rrWord >> 1) & 1023;
            if (i == 0 || beats[i].block != beats[i - 1].block) {
                EXPECT_EQ(beats[i].position - rr, sum) << "block " << beats[i].block;
                ++blocks;
            }
            sum += rr;
        }
        EXPECT_GT(blocks, 15);
    }
}

// A recording whose ST segment is raised by 400 uV in minutes 20 to 35: the analysis marks
// one elevation episode there on lead 1, and its minutes carry the code in the stored row.
TEST_F(TrendRun, AnStShiftOfMinutes20To35IsAnElevationEpisode) {
    SYNTHETIC_OPTIONS o;
    o.stShiftMicrovolts = 400, o.stShiftFrom = 20, o.stShiftTo = 35;
    o.startHour = 8, o.startMinute = 0;
    const std::string rec = Synthetic(60, "st", o);
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    const std::string y = MakeResultFileName(rec, 'Y');
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    ASSERT_TRUE(ReadBeatList(y, &h, &beats, &error)) << error;
    long first = -1, last = -1;
    int peaks = 0;
    for (const BEAT_LIST_ENTRY& b : beats) {
        const int code = b.record.bytes14[0] & 7;
        if (code == 2 || code == 6) {
            if (first < 0) first = b.position;
            last = b.position;
        }
        peaks += code == 6;
    }
    ASSERT_GE(first, 0) << "no elevation marked";
    EXPECT_NEAR(first / 7500.0, 20, 2);
    EXPECT_NEAR(last / 7500.0, 35, 2);
    EXPECT_EQ(peaks, 1);
    const auto bytes = ReadFileBytes(y);
    EXPECT_EQ(FileRow(bytes, 57)[28] & 0x7F, 2) << "row 12 of lead 1";
    EXPECT_EQ(FileRow(bytes, 57)[45] & 0x7F, 0);
    EXPECT_GT(static_cast<std::int8_t>(FileRow(bytes, 45)[28]), static_cast<std::int8_t>(FileRow(bytes, 45)[45]) + 50);
}

// The synthetic lead-1 T wave is a Gaussian (centre 30 samples after R, sigma 6): its
// steepest fall lies one sigma past the centre, and the tangent there meets the baseline at
// centre + 2 sigma, 42 samples after R; the QRS starts about 4 samples before R, so QT is
// about 46 samples, 368 ms (lead 2: centre 32, onset about 5.5 before, about 50 samples). The
// beats carry it in whole samples and in 2-ms units, and the TREND rows as ms - 220.
TEST_F(TrendRun, TheQtOfTheSyntheticTWaveReachesTheBeatsAndTheMinuteRows) {
    const std::string rec = Synthetic(6, "qt");
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    const std::string y = MakeResultFileName(rec, 'Y');
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    ASSERT_TRUE(ReadBeatList(y, &h, &beats, &error)) << error;
    const int expected[2] = {46, 50};
    int normal = 0, near[2] = {};
    for (std::size_t i = 10; i < beats.size(); ++i) {
        const BEAT_RECORD& r = beats[i].record;
        if (r.label != kLabelN) continue;
        ++normal;
        for (int l = 0; l < 2; ++l) {
            const int samples = r.postFit2[l], units = static_cast<std::uint16_t>(r.postFit3[l]);
            // the word adds the fraction of the end's sample, and half a sample more where
            // the onset's window index is even
            if (std::abs(samples - expected[l]) <= 2 && units - 4 * samples >= 0 && units - 4 * samples < 6) ++near[l];
        }
    }
    ASSERT_GT(normal, 300);
    EXPECT_GE(near[0], normal * 95 / 100);
    EXPECT_GE(near[1], normal * 95 / 100);
    const auto bytes = ReadFileBytes(y);
    const int start = ReadFileBytes(rec)[12];
    for (int m = 1; m <= 4; ++m) {
        EXPECT_NEAR(FileRow(bytes, 133)[(start + m) % 1500], 8 * expected[0] - 220, 16) << m;
        EXPECT_NEAR(FileRow(bytes, 137)[(start + m) % 1500], 8 * expected[1] - 220, 16) << m;
    }
}

// Record 119 starting at 10:37: the rows begin at place 37, the file's sections do not
// overlap, and a class re-analysis still finds the class table where it was stored.
TEST_F(TrendRun, ARecordStartingAt1037FillsItsRowsFromPlace37) {
    const fs::path data = fs::path(testsupport::SharedDataDir()) / "mitdb";
    if (!fs::exists(data / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << data;
    WFDB_CONVERSION c;
    std::string error;
    ASSERT_TRUE(ConvertWfdbRecord((data / "119").string(), dir_.str(), &c, &error, 10, 37)) << error;
    WriteRecordParams(c.recordingPath, DefaultParamsBlock());
    ASSERT_EQ(RunAnalysis(owner_, c.recordingPath.c_str()), 1);
    const std::string y = MakeResultFileName(c.recordingPath, 'Y');
    const auto bytes = ReadFileBytes(y);
    const auto mean = FileRow(bytes, 9);
    int firstSet = -1;
    for (int m = 0; m < 1500 && firstSet < 0; ++m)
        if (mean[m]) firstSet = m;
    EXPECT_EQ(firstSet, 37);
    EXPECT_EQ(mean[37 + 30], 0) << "30 minutes long";
    ExpectNoOverlap(bytes);
    EXPECT_EQ(ReanalyseClasses(c.recordingPath.c_str()), 1);
    EXPECT_EQ(ReanalyseMisc(c.recordingPath.c_str()), 1);
    const auto after = ReadFileBytes(y);
    EXPECT_EQ(FileRow(after, 9), mean) << "the re-run writes the same rows";
    EXPECT_EQ(FileU32(after, 185), FileU32(bytes, 185));
}

// The measuring template of lead 1 from the first ten minutes of a recording: the first
// accumulator past 30 beats, its 50 samples centred on the beats' peak.
TEST_F(TrendRun, TheStTemplateAveragesTheFirstUsableBeats) {
    const std::string rec = Synthetic(3, "tpl");
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    const std::string y = MakeResultFileName(rec, 'Y');
    ST_TREND_TYPE st;
    FileHandle f = FileOpen(y.c_str(), "rb");
    ASSERT_EQ(MeasureSt(&st, 1, f, 1, rec.c_str()), 1);
    FileClose(f);
    ASSERT_EQ(st.templateValid, 1u);
    // The synthetic lead-1 R wave peaks at the template's middle (sample 25) over its ends.
    const int peak = st.stTemplate[25], edge = st.stTemplate[0];
    EXPECT_GT(std::abs(peak - edge), 50) << peak << " " << edge;
    ST_TREND_TYPE none;
    f = FileOpen(y.c_str(), "rb");
    ASSERT_EQ(MeasureSt(&none, 1, f, 0, rec.c_str()), 1);
    FileClose(f);
    EXPECT_EQ(none.templateValid, 0u);
}

// A paced recording analysed with the pacemaker analysis on: each minute record keeps the
// spikes the block index finds in its minute (one before each beat, 75 a minute), and the
// pacemaker rows count the spikes of the beats.
TEST_F(TrendRun, APacedRecordingGivesEachMinuteItsSpikes) {
    SYNTHETIC_OPTIONS o;
    o.paced = true;
    o.startHour = 8, o.startMinute = 0;
    const std::string rec = Synthetic(4, "paced", o);
    RECORD_PARAMS_BLOCK block = DefaultParamsBlock();
    block.parms.pacemakerAnalysis = 1;
    WriteRecordParams(rec, block);
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    EXPECT_TRUE(PacerTrendWanted(RhythmRun));
    const auto bytes = ReadFileBytes(MakeResultFileName(rec, 'Y'));
    for (int m = 1; m <= 2; ++m) {
        SCOPED_TRACE(m);
        const MINUTE_RECORD r = DecodeMinuteRecord(bytes.data() + 726 + 35 * m);
        EXPECT_NEAR(r.pacemaker, 75, 2);
    }
    EXPECT_EQ(DecodeMinuteRecord(bytes.data() + 726 + 35 * 5).pacemaker, 0) << "past the recording";
    const auto total = FileRow(bytes, 165);
    EXPECT_EQ(total[1], FileRow(bytes, 117)[1] + FileRow(bytes, 121)[1] + FileRow(bytes, 125)[1]);
}

}  // namespace
