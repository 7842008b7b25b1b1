// The QRS detector on real ECG: MIT-BIH record 100 made into a recording, its detections
// (before any classification) matched to the reference beats within 150 ms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "detect_harness.h"
#include "holdrix/base/settings.h"
#include "recording_samples.h"
#include "scratch_dir.h"
#include "tools/wfdb2rec/wfdb_convert.h"

namespace {

std::string MitdbFolder() {
    return testsupport::SharedDataDir() + "/mitdb";
}

}  // namespace

TEST(RecordDetection, Record100KeepsItsSensitivityFloor) {
    if (!std::filesystem::exists(MitdbFolder() + "/100.hea"))
        GTEST_SKIP() << "the MIT-BIH records are not at " << MitdbFolder();
    testsupport::ScratchDir dir;
    auto settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/none.ini").c_str());
    // Set for the conversion only. It is cleared before the ASSERT below, which leaves the test on
    // failure and would otherwise let the global outlive the object it points at.
    Settings = settings.get();
    WFDB_CONVERSION conversion;
    std::string error;
    bool converted = ConvertWfdbRecord(MitdbFolder() + "/100", dir.str(), &conversion, &error);
    Settings = nullptr;
    ASSERT_TRUE(converted) << error;

    RECORDING_SAMPLES recording;
    ASSERT_TRUE(ReadRecordingSamples(conversion.recordingPath, &recording, &error)) << error;
    // Fatal, because leads[0] is indexed further down.
    ASSERT_EQ(recording.leads.size(), 2u);
    EXPECT_EQ(recording.minutes, 30);
    HARNESS_OPTIONS options;
    options.a = recording.a;
    options.b = recording.b;
    options.c = recording.c;
    auto detections = RunDetectionHarness(recording.leads, options);

    std::vector<REFERENCE_BEAT> reference;
    ASSERT_TRUE(ReadReferenceBeats(conversion.referencePath, &reference, &error)) << error;
    // Reference beats in the last 187 samples are not counted: with 1,000 samples the bound is
    // 813, so a beat at 812 counts and one at 813 does not. The size is made signed before the
    // subtraction, so a shorter recording gives a negative bound and not a huge one.
    const std::int64_t examined = static_cast<std::int64_t>(recording.leads[0].size()) - 187;
    std::vector<std::int64_t> ref, det;
    // Reference entries that are not beats must go, or each would count as a missed beat.
    for (const auto& r : reference)
        if (IsBeatLabel(r.label) && r.position < examined) ref.push_back(r.position);
    for (const auto& d : detections) det.push_back(d.position);
    MATCH_RESULT m = MatchBeats(det, ref, 18, 0);
    // Keeps the percentages below from passing on a handful of beats; with 2,260 reference beats,
    // 95 % means at least 2,147 found.
    EXPECT_GT(m.reference, 2200);
    EXPECT_GE(m.sensitivity, 95.0) << m.truePositive << " of " << m.reference;
    EXPECT_GE(m.positivePredictivity, 95.0) << m.matchedDetections << " of " << m.detected;
    RecordProperty("Se", std::to_string(m.sensitivity));
    RecordProperty("PlusP", std::to_string(m.positivePredictivity));
}
