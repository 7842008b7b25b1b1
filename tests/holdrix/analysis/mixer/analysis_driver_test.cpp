#include "holdrix/analysis/run/analysis_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/base/settings.h"
#include "mixer_fixture.h"
#include "record_params_fixture.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/wfdb2rec/wfdb_convert.h"

namespace fs = std::filesystem;

namespace {

struct Reports {
    std::vector<std::pair<int, long>> seen;
    int breakStage = -1;
    long breakValue = -1;
};

int Record(int stage, long value, void* user) {
    auto* r = static_cast<Reports*>(user);
    r->seen.emplace_back(stage, value);
    return stage == r->breakStage && value == r->breakValue ? 0 : 1;
}

class AnalysisDriverTest : public AnalysisRuntimeTest {
protected:
    void SetUp() override {
        AnalysisRuntimeTest::SetUp();
        SetAnalysisProgressHook(Record, &reports_);
    }
    void TearDown() override {
        SetAnalysisProgressHook(nullptr, nullptr);
        AnalysisRuntimeTest::TearDown();
    }
    // The default parameters in the recording's block (validity word 1).
    void GiveParameters(const std::string& path, std::uint32_t validity = 1, bool pacemaker = false) {
        RECORD_PARAMS_BLOCK block = DefaultParamsBlock(validity);
        block.parms.pacemakerAnalysis = pacemaker ? 1 : 0;
        WriteRecordParams(path, block);
    }
    std::string Synthetic(const SYNTHETIC_OPTIONS& o, const std::string& name, std::vector<SYNTHETIC_BEAT>* beats) {
        std::string error;
        EXPECT_TRUE(WriteSyntheticRecording(o, dir_.path().string(), name, beats, &error)) << error;
        const std::string path = (dir_.path() / (name + ".X00")).string();
        GiveParameters(path);
        return path;
    }
    std::vector<BEAT_LIST_ENTRY> Beats(const std::string& recording, ANALYSIS_FILE_HEADER* header = nullptr) {
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> beats;
        std::string error;
        EXPECT_TRUE(ReadBeatList(MakeResultFileName(recording, 'Y'), &h, &beats, &error)) << error;
        if (header) *header = h;
        return beats;
    }
    Reports reports_;
};

bool IsFiller(const BEAT_RECORD& r) { return r.label == 0x1000 && ((r.rrWord >> 1) & 1023) == 1000; }

// Every written beat lies within `tolerance` of a generated beat, and every generated
// beat after the first `skipped` and before the last `held` of those the detector reached
// (187 samples before the end) has a written beat.
void ExpectMatches(const std::vector<BEAT_LIST_ENTRY>& list, const std::vector<SYNTHETIC_BEAT>& all, int minutes,
                   int skipped, int held, int tolerance) {
    std::vector<SYNTHETIC_BEAT> beats;
    for (const SYNTHETIC_BEAT& b : all)
        if (b.position < static_cast<std::int64_t>(minutes) * 7500 - 187) beats.push_back(b);
    std::vector<std::int64_t> written;
    for (const auto& b : list)
        if (!IsFiller(b.record)) written.push_back(b.position);
    std::size_t j = 0, matched = 0;
    for (std::int64_t w : written) {
        while (j < beats.size() && beats[j].position < w - tolerance) ++j;
        const bool near = j < beats.size() && std::llabs(beats[j].position - w) <= tolerance;
        EXPECT_TRUE(near) << "written beat at " << w;
        if (near) ++matched;
    }
    EXPECT_EQ(matched, beats.size() - static_cast<std::size_t>(skipped + held));
}

}  // namespace

TEST_F(AnalysisDriverTest, TenMinutesOfTwoLeadsGiveTheGeneratedBeats) {
    SYNTHETIC_OPTIONS o;
    std::vector<SYNTHETIC_BEAT> beats;
    const std::string rec = Synthetic(o, "syn2", &beats);
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    // The detector drops its first two peaks, the mixer's ring takes four more before it
    // decides, and the last four stay in the ring or are held at the end.
    ExpectMatches(Beats(rec), beats, 10, 6, 4, 2);
    EXPECT_TRUE(fs::exists(MakeResultFileName(rec, 'Q')));
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
    // Stage reports: start, allocation, fill with the minutes, one per minute, then the rest.
    std::vector<std::pair<int, long>> expected = {{0, 0}, {1, 0}, {2, 10}};
    for (long m = 0; m < 10; ++m) expected.emplace_back(3, m);
    for (int s : {4, 5, 7, 6, 8, 9, 10}) expected.emplace_back(s, 0);
    EXPECT_EQ(reports_.seen, expected);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AnalysisDriverTest, ThreeLeadsAndVentricularBeats) {
    SYNTHETIC_OPTIONS o;
    o.leads = 3;
    o.ventricularEvery = 7;
    std::vector<SYNTHETIC_BEAT> beats;
    const std::string rec = Synthetic(o, "syn3", &beats);
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    const auto list = Beats(rec);
    ExpectMatches(list, beats, 10, 6, 4, 3);
    int thirdLead = 0, ventricular = 0;
    for (const auto& b : list) {
        if (b.record.leadWord[2] != 1023 && b.record.levels[2].isoelectric != 126) ++thirdLead;
        if (b.record.label == 0x0008) ++ventricular;
    }
    EXPECT_GT(thirdLead, static_cast<int>(list.size()) * 9 / 10);
    // Every seventh beat is wide, inverted and early.
    EXPECT_GT(ventricular, static_cast<int>(list.size()) / 7 - 10);
}

TEST_F(AnalysisDriverTest, PacedRecordingKeepsItsSpikesAndMarks) {
    SYNTHETIC_OPTIONS o;
    o.paced = true;
    std::vector<SYNTHETIC_BEAT> beats;
    const std::string rec = Synthetic(o, "pace", &beats);
    GiveParameters(rec, 1, true);  // the pacemaker analysis keeps the spikes
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    ANALYSIS_FILE_HEADER h;
    const auto list = Beats(rec, &h);
    // One spike 10 samples before every beat; each written beat carries its own.
    EXPECT_GT(h.spikeTotal, 700u);
    int withSpike = 0, attached = 0, marked = 0;
    for (const auto& b : list) {
        if (b.record.spikeCount == 1) ++withSpike;
        attached += b.record.spikeCount;
        if (b.record.rrWord & 0x0800) ++marked;
    }
    EXPECT_GT(withSpike, static_cast<int>(list.size()) - 3);
    // The spikes before the first written beats all go to the first beat that takes spikes;
    // the list also holds the spike of the beat held at the end, which is not written.
    ASSERT_EQ(h.sectionsStart - h.beatListEnd, 2u * static_cast<std::uint32_t>(attached + 1));
    ASSERT_GT(withSpike, 0);
    // The first spike of each minute marks its lead block: one mark a minute.
    EXPECT_GE(marked, 9);
    EXPECT_LE(marked, 10);
    const std::string bytes = testsupport::ReadWholeFile(MakeResultFileName(rec, 'Y'));
    // The last written beat's spike: 10 samples before it (the beat is found a sample late).
    const std::size_t at = h.sectionsStart - 4;
    const unsigned last = static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    EXPECT_NEAR(static_cast<int>(last & 0x7FF), 10, 2);
}

TEST_F(AnalysisDriverTest, ABreakLeavesThePreviousResultFile) {
    SYNTHETIC_OPTIONS o;
    o.minutes = 4;
    std::vector<SYNTHETIC_BEAT> beats;
    const std::string rec = Synthetic(o, "brk", &beats);
    const std::string y = MakeResultFileName(rec, 'Y');
    testsupport::WriteWholeFile(y, "the previous analysis");
    reports_.breakStage = 3;
    reports_.breakValue = 2;
    EXPECT_EQ(RunAnalysis(owner_, rec.c_str()), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(y), "the previous analysis");
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
    EXPECT_EQ(reports_.seen.back(), (std::pair<int, long>{3, 2}));
}

TEST_F(AnalysisDriverTest, AZeroValidityWordStopsBeforeAnything) {
    SYNTHETIC_OPTIONS o;
    o.minutes = 2;
    std::vector<SYNTHETIC_BEAT> beats;
    const std::string rec = Synthetic(o, "bad", &beats);
    GiveParameters(rec, 0);
    ExpectBoxes(1);
    EXPECT_EQ(RunAnalysis(owner_, rec.c_str()), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"ERROR | Invalid PARMS!"}));
    EXPECT_TRUE(reports_.seen.empty());
    EXPECT_FALSE(fs::exists(MakeResultFileName(rec, 'Y')));
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
}

namespace {

struct REF_BEAT {
    std::int64_t position;
    bool ventricular;
};

// Sensitivity and positive predictivity (percent) past the first five minutes, 150 ms.
void Compare(const std::vector<BEAT_LIST_ENTRY>& list, const std::vector<REF_BEAT>& ref, double* se, double* pp) {
    std::vector<std::int64_t> det;
    for (const auto& b : list)
        if (!IsFiller(b.record) && b.position >= 37500) det.push_back(b.position);
    const std::int64_t end = det.empty() ? 0 : det.back() + 18;
    std::vector<bool> used(det.size(), false);
    int refs = 0, tp = 0;
    std::size_t j = 0;
    for (const REF_BEAT& r : ref) {
        if (r.position < 37500 || r.position > end) continue;
        ++refs;
        while (j < det.size() && det[j] < r.position - 18) ++j;
        for (std::size_t k = j; k < det.size() && det[k] <= r.position + 18; ++k)
            if (!used[k]) {
                used[k] = true;
                ++tp;
                break;
            }
    }
    *se = refs ? 100.0 * tp / refs : 0;
    *pp = det.empty() ? 0 : 100.0 * tp / static_cast<double>(det.size());
}

std::vector<REF_BEAT> ReadRef(const std::string& path, int repeatMinutes, int totalMinutes) {
    std::vector<REF_BEAT> once, out;
    std::ifstream in(path);
    std::int64_t p;
    std::string label;
    while (in >> p >> label) once.push_back(REF_BEAT{p, label == "V"});
    const std::int64_t period = static_cast<std::int64_t>(repeatMinutes) * 7500;
    for (std::int64_t base = 0; base < static_cast<std::int64_t>(totalMinutes) * 7500; base += period)
        for (const REF_BEAT& r : once)
            if (r.position < period) out.push_back(REF_BEAT{base + r.position, r.ventricular});
    return out;
}

}  // namespace

TEST_F(AnalysisDriverTest, RealRecordsAreFoundBeatByBeat) {
    const fs::path data = fs::path(testsupport::SharedDataDir()) / "mitdb";
    if (!fs::exists(data / "100.hea") || !fs::exists(data / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << data;
    const std::string out = dir_.path().string();
    for (const char* name : {"100", "119"}) {
        WFDB_CONVERSION c;
        std::string error;
        ASSERT_TRUE(ConvertWfdbRecord((data / name).string(), out, &c, &error)) << error;
    }
    // Record 119 as it is (30 minutes), record 100 repeated to 42 minutes: a recording of
    // more than 41 blocks keeps the detection set of its parameters.
    std::string error;
    ASSERT_TRUE(WriteRepeatedRecording(out + "/100.X00", 42, 2, out, "long100", &error)) << error;
    const struct {
        std::string recording, ref;
        int minutes;
    } cases[] = {{out + "/119.X00", out + "/119.ref", 30}, {out + "/long100.X00", out + "/100.ref", 42}};
    for (const auto& c : cases) {
        GiveParameters(c.recording);
        ASSERT_EQ(RunAnalysis(owner_, c.recording.c_str()), 1) << c.recording;
        double se = 0, pp = 0;
        Compare(Beats(c.recording), ReadRef(c.ref, 30, c.minutes), &se, &pp);
        EXPECT_GT(se, 99.5) << c.recording;
        EXPECT_GT(pp, 99.5) << c.recording;
    }
}

// The beat check excludes a lead by the match percentages of the parameters (80 by
// default) and the short-run relabelling by the artefact percentages (30): a beat whose
// noise sums lie between the two on both leads is measured and classified, and only the
// relabelling makes it an artefact, its analysed label (word 2) keeping its class's label.
// Premature wide beats often are such beats; record 233 has many in its first minutes.
TEST_F(AnalysisDriverTest, NoisyBeatsAreClassifiedAndOnlyTheShortRunRelabellingMakesThemArtefacts) {
    const fs::path data = fs::path(testsupport::SharedDataDir()) / "mitdb";
    if (!fs::exists(data / "233.hea")) GTEST_SKIP() << "no MIT-BIH record 233 in " << data;
    const ANAL_PARMS_TYPE defaults = DefaultAnalParms();
    ASSERT_EQ(defaults.matchPercent[0], 80);
    ASSERT_EQ(defaults.matchPercent[1], 80);
    ASSERT_EQ(defaults.artefactPercent[0], 30);
    ASSERT_EQ(defaults.artefactPercent[1], 30);
    const std::string out = dir_.path().string();
    WFDB_CONVERSION c;
    std::string error;
    ASSERT_TRUE(ConvertWfdbRecord((data / "233").string(), out, &c, &error)) << error;
    ASSERT_TRUE(WriteRepeatedRecording(out + "/233.X00", 6, 2, out, "short233", &error)) << error;
    const std::string rec = out + "/short233.X00";
    GiveParameters(rec);
    ASSERT_EQ(RunAnalysis(owner_, rec.c_str()), 1);
    int between = 0;
    for (const BEAT_LIST_ENTRY& b : Beats(rec)) {
        const BEAT_RECORD& r = b.record;
        if (IsFiller(r)) continue;
        const int sum1 = r.noiseScore[0] + r.shapeNoiseScore[0], sum2 = r.noiseScore[1] + r.shapeNoiseScore[1];
        if (sum1 <= 30 || sum1 > 80 || sum2 <= 30 || sum2 > 80) continue;
        ++between;
        EXPECT_TRUE(r.previousLabel != 0 && (r.previousLabel & 0x1000) == 0)
            << "beat at " << b.position << " analysed as 0x" << std::hex << r.previousLabel;
        EXPECT_EQ(r.label, 0x1000) << "beat at " << b.position;
    }
    EXPECT_GT(between, 20);
}
