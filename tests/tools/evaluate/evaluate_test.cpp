// The beat-by-beat comparison and hx-evaluate, which sums its counts over records.
#include "tools/beatcmp/beat_compare.h"

#include <gtest/gtest.h>

#include "tools/afcmp/af_episodes.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "analysed_record.h"
#include "scratch_dir.h"

namespace {

// Five minutes at 125 samples a second: 5 * 7500 = 37500. A beat at 37499 is dropped from both
// lists before anything is counted.
constexpr std::int64_t kStart = 37500;  // the first five minutes are left out

}  // namespace

TEST(BeatCompare, CountsByTheWindowAndTheRange) {
    struct CASE {
        const char* name;
        // Each beat is a sample position and whether it is a V beat. The rows are filled by
        // position, so the order of the fields here must stay that of the table.
        std::vector<REFERENCE_BEAT> reference, detected;
        // Six expected counts, in the order of each row's last six numbers. The V counts of the
        // two sides are taken apart from the matching; matchedV needs a pair with V on both sides.
        long referenceBeats, detectedBeats, matched, referenceV, detectedV, matchedV;
    };
    // The base lies 1000 samples behind the cut, so only the row that names kStart - 1 tests the
    // cut itself.
    const std::int64_t t = kStart + 1000;
    // The window is 18 samples, both ends included. In the third row the last detected beat is t +
    // 1, so reference beats count up to t + 19 and the one at t + 20 does not. In the fourth, t +
    // 9 is nearer to the V beat at t + 10, but the reference beat at t takes it first: one match,
    // and no V match.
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
    // Nothing out of nothing is "-" and not 0.00, so a record without V or S beats does not look
    // like one where all were missed.
    EXPECT_EQ(Percent(0, 0), "-");
}

// Each beat is named by the step that gave it its label: an artefact without a class by the
// beat check, one whose label before the copy was already an artefact by the single-beat
// class rule, one whose noise scores exceed the artefact percentages on both leads by the
// noise pass, any other by the short-run pass; the rest by its label and its class's label.
TEST(BeatFate, NamesTheStepThatGaveTheLabel) {
    // Only classes 5 to 8 get a label; the rows below refer to these by index, so a changed label
    // here changes the fates expected there.
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    classes[5].newLabel = 0x0002;
    classes[6].newLabel = kLabelUndecided;
    classes[7].newLabel = 0x0008;
    classes[8].newLabel = 0x1000;
    // One limit for each lead, compared with that lead's two noise scores taken together: 10 and
    // 21 are each below 30, but their 31 is above it.
    const std::uint8_t percent[2] = {30, 30};
    struct CASE {
        const char* name;
        // previous is the label before the label copy. It tells an artefact that was there already
        // from one that a later pass made.
        std::uint16_t label, previous, classIndex;
        std::uint8_t noise[2][2];  // per lead: noise score, shape noise score
        const char* fate;
    };
    // The rows also fix the order of the checks. The beats without a class have an artefact as
    // previous label too, so the missing class must be looked at first. The row with 50 and 50 on
    // both leads is above the limits and still goes to the single-beat rule, so that comes before
    // the noise. The V beat with 40 and 40 shows that noise scores don't matter unless the label
    // is an artefact. 0x9000 is 0x1000 with one more bit set and must count as an artefact as
    // well.
    const CASE cases[] = {
        {"a V beat", 0x0008, 0x0008, 7, {{40, 40}, {40, 40}}, "V"},
        {"no usable lead", 0x1000, 0x1000, kNoClass, {{0, 0}, {0, 0}}, "A:beat-check"},
        {"an artefact-marked stretch", 0x9000, 0x9000, kNoClass, {{0, 0}, {0, 0}}, "A:beat-check"},
        {"artefact before the label copy", 0x1000, 0x1000, 5, {{50, 50}, {50, 50}}, "A:single-beat-class"},
        {"both leads above the percentages", 0x1000, 0x0008, 7, {{10, 21}, {0, 31}}, "A:noise"},
        {"lead 2 at its percentage, not above", 0x1000, 0x0008, 7, {{10, 21}, {0, 30}}, "A:short-run"},
        {"only lead 1 above", 0x1000, 0x0002, 5, {{90, 90}, {0, 0}}, "A:short-run"},
        {"a normal beat of a normal class", 0x0002, 0x0002, 5, {{0, 0}, {0, 0}}, "N/class-N"},
        {"relabelled S in a normal class", 0x0006, 0x0002, 5, {{0, 0}, {0, 0}}, "S/class-N"},
        {"the beat check's label in an undecided class", 0x0002, 0x0002, 6, {{0, 0}, {0, 0}}, "N/class-undecided"},
        {"a normal beat of a class that became an artefact class", 0x0002, 0x0002, 8, {{0, 0}, {0, 0}},
         "N/class-A"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so that the fate can depend only on the fields set below.
        BEAT_RECORD r{};
        r.label = c.label;
        r.previousLabel = c.previous;
        r.classIndex = c.classIndex;
        for (int l = 0; l < 2; ++l) {
            r.noiseScore[l] = c.noise[l][0];
            r.shapeNoiseScore[l] = c.noise[l][1];
        }
        EXPECT_EQ(BeatFate(r, classes.data(), percent), c.fate);
    }
}

namespace {

// The suite names itself as the template argument, so its base is a type of its own and shares no
// static member with another suite's base.
class BeatLossesTest : public testsupport::AnalysedRecordSuite<BeatLossesTest> {};

}  // namespace

// Record 119 (bigeminy): --losses gives the comparison line of the plain run, and its fates
// account for every reference V beat and every false detection of that comparison.
TEST_F(BeatLossesTest, FatesAccountForTheComparison) {
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-beatcmp ";
    const std::string files = Path("119.Y00") + " " + Path("119.ref");
    std::string plain, losses, errors;
    ASSERT_EQ(Run(bin + files, &plain), 0);
    ASSERT_EQ(Run(bin + "--losses " + files, &losses, &errors), 0) << errors;
    BEAT_COMPARISON c;
    std::string error;
    // The same comparison made inside the test gives the totals that the printed fates must add up
    // to.
    ASSERT_TRUE(CompareResultFile(Path("119.Y00"), Path("119.ref"), &c, &error)) << error;
    // Without enough V beats the sums below could agree at zero and prove nothing.
    ASSERT_GT(c.referenceV, 100);
    std::istringstream lines(losses);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line + "\n", plain);
    long ventricular = 0, foundV = 0, falseDetections = 0, classed = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, fate, classes;
        // A count that is not a number reads as 0 and one that is absent stays -1; the check for
        // at least 1 stops on both.
        long count = -1;
        fields >> kind >> fate >> count >> classes;
        ASSERT_GE(count, 1) << line;
        if (kind == "v") {
            ventricular += count;
            if (fate == "V") foundV = count;
            // A missed beat has no detected beat and so no class list to read. It is added to the
            // sum before this, as it is still a reference V beat.
            if (fate == "missed") continue;
            // the classes holding most of them: "classes=C:N,...", at most the fate's count
            ASSERT_EQ(classes.rfind("classes=", 0), 0u) << line;
            // The 8 characters of "classes=" are cut off, then the number behind each colon is
            // added: "5:12,7:3" gives 15.
            std::istringstream list(classes.substr(8));
            std::string item;
            long sum = 0;
            while (std::getline(list, item, ',')) sum += std::stol(item.substr(item.find(':') + 1));
            EXPECT_LE(sum, count) << line;
            classed += sum;
        } else {
            ASSERT_EQ(kind, "fp") << line;
            falseDetections += count;
        }
    }
    EXPECT_EQ(ventricular, c.referenceV);
    EXPECT_EQ(foundV, c.matchedV);
    // Class lists that are all empty would pass the upper limit on each line, so at least one must
    // hold beats.
    EXPECT_GT(classed, 0);
    EXPECT_EQ(falseDetections, c.detectedBeats - c.matched);

    // A reference file in the place of the result file must end with exit 1 and a message that
    // begins with the tool's name.
    ASSERT_EQ(Run(bin + "--losses " + Path("119.ref") + " " + Path("119.ref"), nullptr, &errors), 1);
    EXPECT_NE(errors.find("hx-beatcmp: "), std::string::npos) << errors;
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
    // "none" is the record that cannot be converted. Its message goes to stderr, which is dropped
    // here, so the output holds the table alone.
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
        // The percentages and durations stay text: they are compared as printed, and a percentage
        // may be "-", which would not read as a number.
        std::string se, pp, vse, vpp, sse, spp, afRef, afDet, afSe, afPp;
        // bar takes up the "|" between the groups of columns; a column added to the tool's table
        // must be added here in the same place.
        fields >> name >> beats >> bar >> tp >> fn >> fp >> se >> pp >> bar >> vtp >> vfn >> vfp >> vse >> vpp >> bar >>
            stp >> sfn >> sfp >> sse >> spp >> bar >> afRef >> afDet >> afSe >> afPp;
        EXPECT_EQ(name, record);
        // the same files through the comparison of hx-beatcmp
        BEAT_COMPARISON c;
        std::string error;
        // The --work folder keeps each record's files under its own name, as in 100/100.Y00, which
        // lets the test compare them again after the tool has ended.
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
        // The spaces around the figures make the match whole: without the last one, "AF+P=9" would
        // also be found in "AF+P=99.10".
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
        // Durations are added up here, not percentages, for the gross line's fibrillation columns.
        sumAf.Add(CompareAfDurations(annotations, frequency, positions, marked));
        const std::string beatcmp = testsupport::RunCommand(bin + "hx-beatcmp " + folder + ".Y00 " + folder + ".ref", &status);
        EXPECT_EQ(beatcmp, "beats=" + std::to_string(beats) + " Se=" + se + " +P=" + pp + " VSe=" + vse + " V+P=" + vpp +
                               " SSe=" + Percent(c.matchedS, c.referenceS) +
                               " S+P=" + Percent(c.matchedS, c.detectedS) + "\n");
        EXPECT_GT(c.referenceBeats, 1500);
        // Gross figures come from summed counts, so a long record weighs more: 1 of 2 and 9 of 10
        // give 10 of 12, 83.33, where the mean of the two percentages would be 70.
        sum.Add(c);
    }
    ASSERT_TRUE(std::getline(lines, gross));
    char expected[300];
    // The durations are sums of samples, divided by 125 for seconds. Time marked during flutter is
    // added to the overlap in the last figure only, the share of detected time that is right; the
    // sensitivity before it counts the fibrillation overlap alone.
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
    // The gross line is the last one, so the failed record has left no row of its own.
    EXPECT_FALSE(std::getline(lines, line)) << line;

    // A folder without any record name is a usage error, exit 2, unlike the exit 1 of a record
    // that failed.
    testsupport::RunCommand(bin + "hx-evaluate " + data + " 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}
