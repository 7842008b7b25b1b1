// hx-wfdb2wavrec on the real records: every sample and every reference annotation comes back
// through the record library's own read calls, with the "Info" entries the import reads
// (record 208 with its noise annotation of subtype -1).
#include "scratch_dir.h"

#include "tools/wfdb/wfdb_record.h"
#include "tools/wfdb2wavrec/wfdb_to_wavrec.h"
#include "wavrec/annotation.h"
#include "wavrec/include/wavrec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each record is converted into a scratch folder, then read twice: the source by the project's
// WFDB reader, the output by the wavrec calls. The two are compared sample by sample and
// annotation by annotation, in lockstep, after their lengths have been found equal. Streams are
// opened from the record down to its signal and annotations and closed in the reverse order. A
// last test runs the command itself, for its exit status and for what it leaves on disk.
std::string MitdbFolder() {
    return testsupport::SharedDataDir() + "/mitdb";
}

// The buffer is zeroed first, so if the call writes nothing the result is an empty string and not
// leftover stack bytes.
std::string ProfileText(WavrecAnnotationStream* info, const char* key) {
    char out[64] = {};
    WAVREC_AnnotationStreamReadProfileString(info, key, "", 0, out, sizeof out);
    return out;
}

// The parameter is the bare record name. It selects the source, names the output and is the value
// expected under "SignalCreatorSN".
class RealRecord : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(RealRecord, ReadsBackEqualToTheSource) {
    const std::string source = MitdbFolder() + "/" + GetParam();
    if (!std::filesystem::exists(source + ".hea")) GTEST_SKIP() << "no MIT-BIH records in " << MitdbFolder();
    testsupport::ScratchDir dir;
    const std::string output = dir.str() + "/" + GetParam() + ".wrc";
    std::string summary, error;
    ASSERT_TRUE(wfdb2wavrec::ConvertWfdbToWavrec(source, output, &summary, &error)) << error;
    // Nothing may be left under the temporary name once the conversion has succeeded.
    EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));

    WFDB_RECORD wfdb;
    std::vector<WFDB_ANNOTATION> reference;
    ASSERT_TRUE(ReadWfdbRecord(source, &wfdb, &error)) << error;
    ASSERT_TRUE(ReadMitAnnotations(source + ".atr", &reference, &error)) << error;

    WavrecRecord* record = WAVREC_RecordOpen(output.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr) << WAVREC_GetLastErrorString();
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 1u);
    WavrecSignalStream* signal = WAVREC_SignalStreamOpen(record, "default", WAVREC_READ);
    ASSERT_NE(signal, nullptr);
    // The rate is a fixed-point number in units of 1/65536, so 360 a second is 23,592,960.
    EXPECT_EQ(WAVREC_SignalStreamGetSampleRateX65536(signal), 360u << 16);
    EXPECT_EQ(WAVREC_SignalStreamGetResolution(signal), 11);
    ASSERT_EQ(WAVREC_SignalStreamGetNumberOfChannels(signal), 2);
    ASSERT_EQ(WAVREC_SignalStreamLength(signal), 650000u);
    EXPECT_EQ(WAVREC_SignalStreamGetStartTimeLocal(signal), wfdb2wavrec::kWavrecStartTime);
    EXPECT_EQ(WAVREC_SignalStreamGetStartTimeUTC(signal), wfdb2wavrec::kWavrecStartTime);
    // An observed error of 0 fits the loop below, which wants each sample equal and not merely
    // close.
    EXPECT_EQ(WAVREC_SignalStreamGetMaxObservedError(signal, 0), 0u);

    // As the import reads it: 4,096 frames at a time, channel-major.
    std::vector<short> buffer(2 * 4096);
    uint32_t frame = 0;
    int got = 0;
    // A result of 0 or less ends the loop, so a read that fails early shows up as a wrong frame
    // count after it. With full blocks, 158 reads give 647,168 frames and a short one gives the
    // last 2,832.
    while ((got = WAVREC_SignalStreamRead(signal, buffer.data(), 4096)) > 0) {
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < got; ++k) {
                // Channel 1 starts at 4,096, the size asked for, and not at `got`; this matters
                // only in a short block. ASSERT stops at the first difference instead of reporting
                // thousands.
                ASSERT_EQ(buffer[c * 4096 + k], wfdb.samples[c][frame + k]) << "channel " << c << " frame " << frame + k;
            }
        }
        frame += static_cast<uint32_t>(got);
    }
    EXPECT_EQ(frame, 650000u);
    // 1 mV (200 units above the baseline 1,024) is 1 mV again.
    EXPECT_NEAR(WAVREC_SignalStreamADUToPhys(signal, 1224), 1.0, 1e-6);
    // 1,024 - 0.5 x 200 = 924, the reverse direction of the check above.
    EXPECT_NEAR(WAVREC_SignalStreamPhysToADU(signal, -0.5), 924.0, 1e-6);

    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal, "Info", WAVREC_READ);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ProfileText(info, "SignalCreator"), "hx-wfdb2wavrec");
    EXPECT_EQ(ProfileText(info, "SignalCreatorSN"), GetParam());
    float gain = 0;
    // The text is scanned as a number behind "Gain=", so "1" and "1.000000" would both pass; the
    // two limits below are compared as text and their six decimals count.
    ASSERT_EQ(std::sscanf(("Gain=" + ProfileText(info, "Gain")).c_str(), "Gain=%f", &gain), 1);
    EXPECT_EQ(gain, 1.0f);
    // The limits are the ends of the 11-bit range in mV: (2,047 - 1,024) / 200 = 5.115 and (0 -
    // 1,024) / 200 = -5.12.
    EXPECT_EQ(ProfileText(info, "MaxEqualsPhys"), "5.115000");
    EXPECT_EQ(ProfileText(info, "MinEqualsPhys"), "-5.120000");
    WAVREC_AnnotationStreamClose(info);

    // No patient events; the reference labels in their own stream.
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_READ);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamLength(events), 0u);
    WAVREC_AnnotationStreamClose(events);
    WavrecAnnotationStream* atr = WAVREC_AnnotationStreamOpen(signal, "atr", WAVREC_READ);
    ASSERT_NE(atr, nullptr);
    // Has to hold before the loop, which reads one annotation for each reference entry.
    ASSERT_EQ(WAVREC_AnnotationStreamLength(atr), reference.size());
    size_t beats = 0, negative = 0;
    for (const WFDB_ANNOTATION& want : reference) {
        WavrecAnnotation* a = WAVREC_AnnotationStreamRead(atr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(WAVREC_AnnotationGetSample(a), static_cast<uint32_t>(want.sample));
        EXPECT_EQ(WAVREC_AnnotationGetType(a), want.code);
        // The subtype is a signed byte: a noise annotation's -1 comes back as -1.
        EXPECT_EQ(static_cast<int8_t>(a->subtype), want.subtype);
        negative += want.subtype < 0;
        EXPECT_EQ(a->channel, want.chan);
        EXPECT_EQ(a->num, want.num);
        const char* aux = static_cast<const char*>(WAVREC_AnnotationGetAux(a));
        // Built from pointer and length, so bytes after an embedded zero are compared too. A null
        // aux is replaced by "" because std::string must not be given a null pointer; its length
        // must then be 0.
        EXPECT_EQ(std::string(aux != nullptr ? aux : "", WAVREC_AnnotationGetAuxLength(a)), want.aux);
        // The codes were compared above; this asks the library's own beat test, and the total
        // below shows that it recognises them as beats.
        beats += WAVREC_AnnotationIsQRS(a);
        WAVREC_AnnotationClose(a);
    }
    // One read past the last entry must give null, the end of the stream.
    EXPECT_EQ(WAVREC_AnnotationStreamRead(atr), nullptr);
    EXPECT_GT(beats, 1500u);
    // Record 208 holds a noise annotation of subtype -1 (as do 101, 105, 203 and 210).
    if (std::string(GetParam()) == "208") {
        EXPECT_GE(negative, 1u);
    }
    WAVREC_AnnotationStreamClose(atr);
    EXPECT_EQ(WAVREC_SignalStreamClose(signal), 0);
    EXPECT_EQ(WAVREC_RecordClose(record), 0);
}

// Keep "208" in the list: the check for negative subtypes runs for that name alone.
INSTANTIATE_TEST_SUITE_P(Mitdb, RealRecord, ::testing::Values("100", "119", "208"));

TEST(Wfdb2WavrecTool, WritesTheRecordAndRefusesWhatItCantRead) {
    const std::string source = MitdbFolder() + "/100";
    if (!std::filesystem::exists(source + ".hea")) GTEST_SKIP() << "no MIT-BIH records in " << MitdbFolder();
    testsupport::ScratchDir dir;
    const std::string output = dir.str() + "/100.wrc";
    EXPECT_EQ(std::system((std::string(TOOL_FILE) + " " + source + " " + output + " > /dev/null").c_str()), 0);
    WavrecRecord* record = WAVREC_RecordOpen(output.c_str(), WAVREC_READ);
    EXPECT_NE(record, nullptr);
    WAVREC_RecordClose(record);
    // A record that is not there: an error, and nothing written.
    const std::string missing = dir.str() + "/missing.wrc";
    // Standard error is discarded because the message is expected; the exit status and the missing
    // output file are what count.
    EXPECT_NE(std::system((std::string(TOOL_FILE) + " " + dir.str() + "/nope " + missing + " 2> /dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_NE(std::system((std::string(TOOL_FILE) + " 2> /dev/null").c_str()), 0);
}
