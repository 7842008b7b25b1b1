// The beat-by-beat comparison and hx-evaluate, which sums its counts over records.
#include "tools/beatcmp/beat_compare.h"

#include <gtest/gtest.h>

#include "tools/afcmp/af_episodes.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "scratch_dir.h"

namespace {

constexpr std::int64_t kStart = 37500;  // the first five minutes are left out

}  // namespace

TEST(BeatCompare, CountsByTheWindowAndTheRange) {
    struct CASE {
        const char* name;
        std::vector<REFERENCE_BEAT> reference, detected;
        long referenceBeats, detectedBeats, matched, referenceV, detectedV, matchedV;
    };
    const std::int64_t t = kStart + 1000;
    const CASE cases[] = {
        {"18 samples off matches, 19 does not", {{t, false}, {t + 200, false}}, {{t + 18, false}, {t + 219, false}},
         2, 2, 1, 0, 0, 0},
        {"the first five minutes are left out on both sides", {{kStart - 1, true}, {t, true}},
         {{kStart - 1, true}, {t, true}}, 1, 1, 1, 1, 1, 1},
        {"reference beats behind the last beat and its window are left out",
         {{t, false}, {t + 19, false}, {t + 20, false}}, {{t + 1, false}}, 2, 1, 1, 0, 0, 0},
        {"each detected beat matches once, taken by the earlier reference beat", {{t, false}, {t + 10, true}},
         {{t + 9, true}}, 2, 1, 1, 1, 1, 0},
        {"V on both sides counts; V against N counts against +P", {{t, true}, {t + 100, false}, {t + 200, true}},
         {{t, true}, {t + 100, true}, {t + 200, false}}, 3, 3, 3, 2, 2, 1},
        {"no beats", {}, {}, 0, 0, 0, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const BEAT_COMPARISON r = CompareBeats(c.reference, c.detected);
        EXPECT_EQ(r.referenceBeats, c.referenceBeats);
        EXPECT_EQ(r.detectedBeats, c.detectedBeats);
        EXPECT_EQ(r.matched, c.matched);
        EXPECT_EQ(r.referenceV, c.referenceV);
        EXPECT_EQ(r.detectedV, c.detectedV);
        EXPECT_EQ(r.matchedV, c.matchedV);
    }
    EXPECT_EQ(Percent(1, 3), "33.33");
    EXPECT_EQ(Percent(0, 0), "-");
}

// Two real records: one line each with the figures hx-beatcmp gives for the same files and
// the fibrillation durations against the record's rhythm annotations, and a gross line from
// the summed counts; a record that cannot be converted is reported and left out of the
// gross line, and the exit status says so.
TEST(EvaluateTool, PerRecordAndGrossFiguresFromSummedCounts) {
    const std::string data = testsupport::SharedDataDir() + "/mitdb";
    if (!std::filesystem::exists(data + "/100.hea") || !std::filesystem::exists(data + "/119.hea"))
        GTEST_SKIP() << "no MIT-BIH records 100 and 119 at " << data;
    testsupport::ScratchDir dir;
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    int status = -1;
    const std::string output =
        testsupport::RunCommand(bin + "hx-evaluate --work '" + dir.str() + "' " + data + " 100 119 none 2>/dev/null", &status);
    EXPECT_EQ(status, 1) << output;
    std::istringstream lines(output);
    std::string header, line;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("record ", 0), 0u) << header;
    BEAT_COMPARISON sum;
    AF_DURATION sumAf;
    std::string gross;
    for (const char* record : {"100", "119"}) {
        ASSERT_TRUE(std::getline(lines, line)) << output;
        std::istringstream fields(line);
        std::string name, bar;
        long beats = 0, tp = 0, fn = 0, fp = 0, vtp = 0, vfn = 0, vfp = 0, stp = 0, sfn = 0, sfp = 0;
        std::string se, pp, vse, vpp, sse, spp, afRef, afDet, afSe, afPp;
        fields >> name >> beats >> bar >> tp >> fn >> fp >> se >> pp >> bar >> vtp >> vfn >> vfp >> vse >> vpp >> bar >>
            stp >> sfn >> sfp >> sse >> spp >> bar >> afRef >> afDet >> afSe >> afPp;
        EXPECT_EQ(name, record);
        // the same files through the comparison of hx-beatcmp
        BEAT_COMPARISON c;
        std::string error;
        const std::string folder = dir.str() + "/" + record + "/" + record;
        ASSERT_TRUE(CompareResultFile(folder + ".Y00", folder + ".ref", &c, &error)) << error;
        EXPECT_EQ(beats, c.referenceBeats);
        EXPECT_EQ(tp, c.matched);
        EXPECT_EQ(fn, c.referenceBeats - c.matched);
        EXPECT_EQ(fp, c.detectedBeats - c.matched);
        EXPECT_EQ(vtp, c.matchedV);
        EXPECT_EQ(vfn, c.referenceV - c.matchedV);
        EXPECT_EQ(vfp, c.detectedV - c.matchedV);
        EXPECT_EQ(stp, c.matchedS);
        EXPECT_EQ(sfn, c.referenceS - c.matchedS);
        EXPECT_EQ(sfp, c.detectedS - c.matchedS);
        EXPECT_EQ(sse, Percent(c.matchedS, c.referenceS));
        EXPECT_EQ(spp, Percent(c.matchedS, c.detectedS));
        // the fibrillation durations as hx-afcmp gives them for the same files
        const std::string afcmp = testsupport::RunCommand(
            bin + "hx-afcmp " + folder + ".Y00 " + data + "/" + record, &status);
        std::istringstream afFields(afcmp);
        std::string word;
        afFields >> word;
        EXPECT_EQ(word, "ref_af=" + afRef) << afcmp;
        afFields >> word;
        EXPECT_EQ(word, "det_af=" + afDet) << afcmp;
        EXPECT_NE(afcmp.find(" AFSe=" + afSe + " AF+P=" + afPp + " "), std::string::npos) << afcmp;
        std::vector<WFDB_ANNOTATION> annotations;
        double frequency = 0;
        long samples = 0;
        ASSERT_TRUE(ReadRecordRhythm(data + "/" + record, &annotations, &frequency, &samples, &error)) << error;
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> list;
        ASSERT_TRUE(ReadBeatList(folder + ".Y00", &h, &list, &error)) << error;
        std::vector<std::int64_t> positions;
        std::vector<bool> marked;
        FibrillationMarksOf(list, &positions, &marked);
        sumAf.Add(CompareAfDurations(annotations, frequency, positions, marked));
        const std::string beatcmp = testsupport::RunCommand(bin + "hx-beatcmp " + folder + ".Y00 " + folder + ".ref", &status);
        EXPECT_EQ(beatcmp, "beats=" + std::to_string(beats) + " Se=" + se + " +P=" + pp + " VSe=" + vse + " V+P=" + vpp +
                               " SSe=" + Percent(c.matchedS, c.referenceS) +
                               " S+P=" + Percent(c.matchedS, c.detectedS) + "\n");
        EXPECT_GT(c.referenceBeats, 1500);
        sum.Add(c);
    }
    ASSERT_TRUE(std::getline(lines, gross));
    char expected[300];
    std::snprintf(expected, sizeof expected,
                  "%-8s %6ld | %6ld %5ld %5ld %7s %7s | %5ld %5ld %5ld %7s %7s | %5ld %5ld %5ld %7s %7s | %7.1f %7.1f %7s %7s",
                  "gross", sum.referenceBeats, sum.matched, sum.referenceBeats - sum.matched,
                  sum.detectedBeats - sum.matched, Percent(sum.matched, sum.referenceBeats).c_str(),
                  Percent(sum.matched, sum.detectedBeats).c_str(), sum.matchedV, sum.referenceV - sum.matchedV,
                  sum.detectedV - sum.matchedV, Percent(sum.matchedV, sum.referenceV).c_str(),
                  Percent(sum.matchedV, sum.detectedV).c_str(), sum.matchedS, sum.referenceS - sum.matchedS,
                  sum.detectedS - sum.matchedS, Percent(sum.matchedS, sum.referenceS).c_str(),
                  Percent(sum.matchedS, sum.detectedS).c_str(), static_cast<double>(sumAf.reference) / 125,
                  static_cast<double>(sumAf.detected) / 125, Percent(sumAf.overlap, sumAf.reference).c_str(),
                  Percent(sumAf.overlap + sumAf.flutterOverlap, sumAf.detected).c_str());
    EXPECT_EQ(gross, expected);
    EXPECT_FALSE(std::getline(lines, line)) << line;

    testsupport::RunCommand(bin + "hx-evaluate " + data + " 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}
