// Beat measurement and decision on real ECG: MIT-BIH records 100 (almost only normal beats)
// and 119 (many ventricular beats) made into recordings; every detected beat is measured
// and decided, and the results are counted against the reference labels.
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

// Converts the record into a recording in a scratch folder, reads its samples back, runs detection
// with classification on, and counts the results against the reference labels. The checks are
// EXPECTs because gtest's ASSERT cannot be used in a function that returns a value; after a
// failure the remaining steps still run.
CLASS_COUNTS ClassifyRecord(const std::string& name) {
    testsupport::ScratchDir dir;
    auto settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/none.ini").c_str());
    // The global points at an object owned by this function, so it is cleared straight after the
    // conversion; left set, it would dangle once the function returns.
    Settings = settings.get();
    WFDB_CONVERSION conversion;
    std::string error;
    const bool converted = ConvertWfdbRecord(MitdbFolder() + "/" + name, dir.str(), &conversion, &error);
    Settings = nullptr;
    EXPECT_TRUE(converted) << error;
    RECORDING_SAMPLES recording;
    EXPECT_TRUE(ReadRecordingSamples(conversion.recordingPath, &recording, &error)) << error;
    HARNESS_OPTIONS options;
    options.a = recording.a;
    options.b = recording.b;
    options.c = recording.c;
    options.classify = true;
    const auto detections = RunDetectionHarness(recording.leads, options);
    std::vector<REFERENCE_BEAT> reference;
    EXPECT_TRUE(ReadReferenceBeats(conversion.referencePath, &reference, &error)) << error;
    return CountClassified(detections, reference);
}

}  // namespace

TEST(RecordClassification, NormalAndVentricularBeatsOfRecords100And119) {
    if (!std::filesystem::exists(MitdbFolder() + "/119.hea"))
        GTEST_SKIP() << "the MIT-BIH records are not at " << MitdbFolder();
    // counts[reference V?][result N, V, none, other]
    const CLASS_COUNTS r100 = ClassifyRecord("100");
    // All four results are summed, so the limit below is a share of every non-V reference beat,
    // including those that got no result.
    const long normal100 = r100.counts[0][0] + r100.counts[0][1] + r100.counts[0][2] + r100.counts[0][3];
    EXPECT_GT(normal100, 2200);
    // Whole-number division rounds the limit down: 2,250 beats allow 22 wrong ones.
    EXPECT_LE(r100.counts[0][1], normal100 / 100) << "normal beats called ventricular";
    EXPECT_EQ(r100.counts[0][3], 0);

    const CLASS_COUNTS r119 = ClassifyRecord("119");
    const long normal119 = r119.counts[0][0] + r119.counts[0][1] + r119.counts[0][2] + r119.counts[0][3];
    const long ventricular119 = r119.counts[1][0] + r119.counts[1][1] + r119.counts[1][2] + r119.counts[1][3];
    EXPECT_GT(ventricular119, 400);
    // At least 90 % must be found, written as products to stay in whole numbers: of 440 beats 396
    // are enough, as 3,960 equals 440 times 9.
    EXPECT_GE(r119.counts[1][1] * 10, ventricular119 * 9) << "ventricular beats found: " << r119.counts[1][1];
    // Looser than for record 100: one in 50 instead of one in 100.
    EXPECT_LE(r119.counts[0][1], normal119 / 50) << "normal beats called ventricular";
    RecordProperty("V119", std::to_string(r119.counts[1][1]) + " of " + std::to_string(ventricular119));
}
