// End to end: detection with the QRS mixer, then the template ranking, class merging,
// N/V classification, class re-learning and QRS-mix classes over the beat list, on a
// synthetic recording with ventricular beats and on MIT-BIH record 119.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "classify_run.h"
#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/base/settings.h"
#include "recording_samples.h"
#include "scratch_dir.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/wfdb2rec/wfdb_convert.h"

namespace fs = std::filesystem;

namespace {

// Positions are compared directly with those of the beat list, so both must count samples at the
// same rate. `ventricular` false stands for every other reference label, not just normal beats.
struct REF {
    std::int64_t position;
    bool ventricular;
};

// Matching is counted in both directions: found against reference shows missed beats, true against
// labelled shows false V labels. One pair alone could look perfect while the other is poor.
struct V_MATCH {
    int referenceV = 0, foundV = 0;   // reference V beats, those matched by a beat labelled V
    int labelledV = 0, trueV = 0;     // beats labelled V, those matched with a reference V
    int referenceN = 0, foundN = 0;   // other reference beats, those matched by a beat labelled N
};

// Nearest beat within 18 samples; beats of the first five minutes are left out.
V_MATCH CompareV(const std::vector<BEAT_LIST_ENTRY>& list, const std::vector<REF>& ref) {
    V_MATCH m;
    std::vector<const BEAT_LIST_ENTRY*> beats;
    // At 7500 samples a minute the cut lies at position 37500. The kept pointers refer into
    // `list`, which outlives them.
    for (const auto& e : list)
        if (e.record.label != 0x1000 && e.position >= 5 * 7500) beats.push_back(&e);
    // References beyond the last kept beat plus the 18-sample window are not scored. With no kept
    // beat the end is 0, so every reference is skipped and the counts stay 0.
    const std::int64_t end = beats.empty() ? 0 : beats.back()->position + 18;
    // The comparison is strict, so of two beats equally far away the earlier in the list wins.
    // Returns null when none lies within the window.
    auto nearest = [&](std::int64_t p) -> const BEAT_LIST_ENTRY* {
        const BEAT_LIST_ENTRY* best = nullptr;
        for (const auto* b : beats)
            if (std::llabs(static_cast<std::int64_t>(b->position) - p) <= 18 &&
                (!best || std::llabs(static_cast<std::int64_t>(b->position) - p) <
                              std::llabs(static_cast<std::int64_t>(best->position) - p)))
                best = b;
        return best;
    };
    for (const REF& r : ref) {
        if (r.position < 5 * 7500 || r.position > end) continue;
        const BEAT_LIST_ENTRY* b = nearest(r.position);
        // The mask asks for bit 8 set and bit 0x1000 clear: 8 passes, 0x1008 does not. N is
        // stricter below, as the label must equal 2 exactly.
        const bool v = b && (b->record.label & 0x1008) == 0x0008;
        if (r.ventricular) {
            ++m.referenceV;
            m.foundV += v;
        } else {
            ++m.referenceN;
            m.foundN += b && b->record.label == 2;
        }
    }
    // The reverse direction searches all references, also those before the cut, so a V beat just
    // past five minutes can still match one just before it. The break counts a beat once even if
    // two references are in reach.
    for (const auto* b : beats) {
        if ((b->record.label & 0x1008) != 0x0008) continue;
        ++m.labelledV;
        for (const REF& r : ref)
            if (r.ventricular && std::llabs(r.position - b->position) <= 18) {
                ++m.trueV;
                break;
            }
    }
    return m;
}

class ClassifiedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path release = testsupport::InstallRuntimeTree(runtime_.path());
        // The working directory has to be set up before the settings are read, because the ini
        // path is relative.
        cwd_ = std::make_unique<testsupport::WorkingDir>(release);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings_.get();
    }
    void TearDown() override {
        // The global points at the object owned by `settings_`, which dies with the fixture after
        // TearDown, so it is cleared first.
        Settings = nullptr;
        cwd_.reset();
    }
    // Runs the classified beat list of a recording; returns the beat list.
    std::vector<BEAT_LIST_ENTRY> Run(const std::string& recording, CLASSIFY_SUMMARY* sum) {
        // ASSERT macros need a void function, so failures here are recorded with EXPECT and the
        // run goes on to return whatever list it has.
        RECORDING_SAMPLES rec;
        std::string error;
        EXPECT_TRUE(ReadRecordingSamples(recording, &rec, &error)) << error;
        HARNESS_OPTIONS o;
        o.a = rec.a;
        o.b = rec.b;
        o.c = rec.c;
        const std::string y = (dir_.path() / "run.Y00").string();
        EXPECT_TRUE(RunClassifiedBeatList(rec.leads, o, y, sum, &error)) << error;
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> list;
        EXPECT_TRUE(ReadBeatList(y, &h, &list, &error)) << error;
        return list;
    }
    static std::string Lines(const CLASSIFY_SUMMARY& sum) {
        std::string all;
        for (const auto& l : sum.classLines) all += l + "\n";
        return all;
    }
    testsupport::ScratchDir runtime_;
    testsupport::ScratchDir dir_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
};

}  // namespace

TEST_F(ClassifiedRunTest, WideEctopicBeatsFormTheirOwnClassBesideTheDominantN) {
    SYNTHETIC_OPTIONS o;
    o.minutes = 10;
    o.ventricularEvery = 10;
    std::vector<SYNTHETIC_BEAT> beats;
    std::string error;
    ASSERT_TRUE(WriteSyntheticRecording(o, dir_.path().string(), "syn", &beats, &error)) << error;
    CLASSIFY_SUMMARY sum;
    const auto list = Run((dir_.path() / "syn.X00").string(), &sum);
    std::vector<REF> ref;
    for (const auto& b : beats) ref.push_back(REF{b.position, b.label == 'V'});
    const V_MATCH m = CompareV(list, ref);
    ASSERT_GT(m.referenceV, 30);  // 10 % of the beats after the first five minutes
    EXPECT_EQ(m.foundV, m.referenceV) << Lines(sum);
    EXPECT_EQ(m.trueV, m.labelledV) << Lines(sum);
    EXPECT_EQ(m.foundN, m.referenceN) << Lines(sum);
    // The dominant class is N; the ectopic beats form a class of their own labelled V.
    ASSERT_GE(sum.classLines.size(), 2u);
    // The trailing space in the search text keeps a longer number such as label=20 from matching.
    EXPECT_NE(sum.classLines[0].find("label=2 "), std::string::npos) << Lines(sum);
    EXPECT_EQ(sum.classCount[kRowN], 1) << Lines(sum);
    EXPECT_GE(sum.classCount[kRowV], 1) << Lines(sum);
    EXPECT_EQ(sum.classCount[kRowUndecided], 0) << Lines(sum);
    // Counts the whole list, including the first five minutes that CompareV leaves out, and takes
    // only labels equal to 8.
    const long allV = std::count_if(list.begin(), list.end(), [](const BEAT_LIST_ENTRY& e) { return e.record.label == 8; });
    EXPECT_EQ(sum.beatCount[kRowV], allV) << Lines(sum);
}

TEST_F(ClassifiedRunTest, Record119VentricularBeatsAgainstTheReference) {
    const fs::path data = fs::path(testsupport::SharedDataDir()) / "mitdb";
    if (!fs::exists(data / "119.hea")) GTEST_SKIP() << "no MIT-BIH data in " << data;
    WFDB_CONVERSION c;
    std::string error;
    ASSERT_TRUE(ConvertWfdbRecord((data / "119").string(), dir_.path().string(), &c, &error)) << error;
    std::vector<REF> ref;
    std::ifstream in(c.referencePath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        REF r{};
        std::string label;
        if (f >> r.position >> label) {
            // In MIT-BIH annotations V is a premature ventricular contraction and E a ventricular
            // escape beat; both count as ventricular.
            r.ventricular = label == "V" || label == "E";
            ref.push_back(r);
        }
    }
    CLASSIFY_SUMMARY sum;
    const auto list = Run(c.recordingPath, &sum);
    const V_MATCH m = CompareV(list, ref);
    ASSERT_GT(m.referenceV, 300);
    // The 98 % limits are checked in integers: 400 reference V beats need at least 392 found. No V
    // labels at all would satisfy the second check as 0 >= 0, but fails this one.
    EXPECT_GE(m.foundV * 100, m.referenceV * 98) << Lines(sum);
    EXPECT_GE(m.trueV * 100, m.labelledV * 98) << Lines(sum);
    EXPECT_GE(m.foundN * 100, m.referenceN * 98) << Lines(sum);
    EXPECT_NE(sum.classLines[0].find("label=2 "), std::string::npos) << Lines(sum);
}
