// The event stage through the tools, as a tester runs them on MIT-BIH record 119 (its
// ventricular bigeminy): hx-ydump --events and --extremes, and the headless re-analyses
// with thresholds set by hx-analyse --param.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/event_section.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Record 119 is converted and analysed once for the whole suite, and each test works on its own
// copy of the three resulting files. The tests run the command-line tools in that copy's folder
// and judge them by exit code, printed lines and the bytes of the result file, whose section
// offsets they read directly. Re-analyses rewrite the result file in place, so a test takes its
// "before" bytes or counts first and reads the file again after each run.
const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

// Little-endian: bytes 2C 01 00 00 give 300. at() throws when the file is too short, so a
// truncated result fails the test instead of reading past the end.
std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

struct RESULT {
    int exit = -1;
    std::string out, err;
};

// The conversion and analysis are shared through the static members, and nothing may write to
// pristine_: later tests copy from it, and one compares against it.
class EventTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pristine_ = new testsupport::ScratchDir;
        ready_ = testsupport::AnalyseMitdbRecord("119", pristine_->path());
    }
    static void TearDownTestSuite() {
        delete pristine_;
        pristine_ = nullptr;
        ready_ = false;
    }
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the bodies can rely on the
        // three files being there.
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
        for (const char* name : {"119.X00", "119.Y00", "119.Q00"}) fs::copy_file(pristine_->path() / name, dir_.path() / name);
    }
    // The command runs inside the scratch folder, so arguments use bare file names. Standard error
    // goes to one file that the next call overwrites, which is why it is read into the result
    // here.
    RESULT Tool(const std::string& arguments) {
        RESULT r;
        r.out = testsupport::RunCommand("cd " + dir_.str() + " && " + kBin + arguments, &r.exit, dir_.path() / "err.txt");
        r.err = testsupport::ReadWholeFile(dir_.path() / "err.txt");
        return r;
    }
    std::string Y() const { return testsupport::ReadWholeFile(dir_.path() / "119.Y00"); }
    // The event counts by kind from hx-ydump --events.
    std::vector<std::uint32_t> Counts() {
        // Only "kind" lines fill both fields; the thresholds and event lines fail at the first
        // word. The position in the vector is the kind, as the lines come in kind order. If the
        // tool fails, the vector is empty.
        std::vector<std::uint32_t> counts;
        std::istringstream lines(Tool("hx-ydump --events 119.Y00").out);
        for (std::string line; std::getline(lines, line);) {
            int kind = 0;
            unsigned count = 0;
            if (std::sscanf(line.c_str(), "kind %d count %u", &kind, &count) == 2) counts.push_back(count);
        }
        return counts;
    }

    static testsupport::ScratchDir* pristine_;
    static bool ready_;
    testsupport::ScratchDir dir_;
};
testsupport::ScratchDir* EventTools::pristine_ = nullptr;
bool EventTools::ready_ = false;

TEST_F(EventTools, EventsListTheThresholdsTheKindsAndTheBigeminy) {
    const RESULT r = Tool("hx-ydump --events 119.Y00");
    ASSERT_EQ(r.exit, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "thresholds 8 140 8 80 5 3 16 50 250 150");
    std::vector<std::string> kinds;
    std::uint64_t total = 0, bigeminyRecords = 0, records = 0;
    // The count is tested before getline, so the loop stops without taking the first event line,
    // which the loop further down needs.
    for (int k = 0; k < kEventKindCount && std::getline(lines, line); ++k) {
        int kind = -1;
        unsigned count = 0;
        char name[32] = {};
        // The name runs to the end of the line because it may hold spaces, as in "Patient marker";
        // 31 characters and the terminator fill the buffer.
        ASSERT_EQ(std::sscanf(line.c_str(), "kind %d count %u %31[^\n]", &kind, &count, name), 3) << line;
        EXPECT_EQ(kind, k);
        kinds.push_back(name);
        total += count;
        if (k == kEventVBigeminy) {
            EXPECT_GT(count, 50u) << "record 119 is a bigeminy";
        }
        if (k == 4 || k == 6 || k == 13 || k == 14) {
            EXPECT_EQ(count, 0u) << k;
        }
    }
    EXPECT_EQ(kinds[0], "Patient marker");
    EXPECT_EQ(kinds[kEventVBigeminy], "V_BIG");
    EXPECT_EQ(kinds[kEventArtefact], "ARTEF");
    while (std::getline(lines, line)) {
        unsigned i = 0, kind = 0, position = 0, selected = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "event %u kind %u position %u selected %u", &i, &kind, &position, &selected), 4)
            << line;
        // The printed numbers must run from 0 without gaps. The increment also makes the count
        // that is compared with the sum over the kinds.
        EXPECT_EQ(i, records++);
        if (kind == kEventVBigeminy) ++bigeminyRecords;
    }
    EXPECT_EQ(records, total);
    EXPECT_GT(bigeminyRecords, 50u);
    // The section ends with the last record.
    const std::string y = Y();
    // The word at 205 is the offset of the event section: a table of fixed size, then the records.
    EXPECT_EQ(y.size(), U32(y, 205) + kEventTableBytes + kEventRecordBytes * total);

    const RESULT e = Tool("hx-ydump --extremes 119.Y00");
    ASSERT_EQ(e.exit, 0) << e.err;
    EXPECT_EQ(std::count(e.out.begin(), e.out.end(), '\n'), 90);
    // The line breaks on both sides tie the match to a whole line, so a value of 10 would not pass
    // for 1.
    EXPECT_NE(e.out.find("\nextremes 56 1\n"), std::string::npos);
    EXPECT_NE(e.out.find("\nextremes 62 1\n"), std::string::npos);
}

// Whether the byte at `at` lies in a part the event re-analysis may change.
bool EventPart(const std::string& y, std::size_t at) {
    // Both bytes of the 16-bit bradycardia threshold in the parameter block at 246.
    if (at == 246 + kParmsBradyRate || at == 246 + kParmsBradyRate + 1) return true;
    if (at >= U32(y, 205)) return true;
    const std::size_t extremes = U32(y, 181), minutes = U32(y, 197);
    if (at >= extremes && at < extremes + 360) return true;
    if (at >= minutes && at < minutes + kMinuteRecordCount * kMinuteRecordSize) {
        // The offset inside one minute record. Only bytes 8 to 29 of each record may change; the
        // bytes before and after them may not.
        const std::size_t inRecord = (at - minutes) % kMinuteRecordSize;
        return inRecord >= 8 && inRecord < 30;
    }
    return false;
}

TEST_F(EventTools, EventReanalysisChangesOnlyTheEventParts) {
    const std::string before = Y();
    const RESULT r = Tool("hx-analyse --reanalyse event --param bradyRate=60 119.X00");
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::string after = Y();
    // EventPart takes its offsets from the new file, so the event section must not have moved or
    // the bytes would be judged by the wrong borders.
    ASSERT_EQ(U32(after, 205), U32(before, 205));
    std::size_t changed = 0;
    // The files may differ in length, as another threshold can give another number of events; the
    // common part is compared.
    for (std::size_t at = 0; at < std::min(before.size(), after.size()); ++at)
        if (before[at] != after[at]) {
            ++changed;
            EXPECT_TRUE(EventPart(after, at)) << "byte " << at << " changed";
        }
    // Without this a run that did nothing would pass.
    EXPECT_GT(changed, 0u);
    EXPECT_EQ(static_cast<std::uint8_t>(after[246 + kParmsBradyRate]), 60);
    // The first 40 characters are the whole thresholds line with its line break; the eighth
    // number, 50 before, is now 60.
    EXPECT_EQ(Tool("hx-ydump --events 119.Y00").out.substr(0, 40), "thresholds 8 140 8 80 5 3 16 60 250 150\n");
}

TEST_F(EventTools, AStricterRerunLeavesFewerRecordsAndTheMiscRunTrimsBehindThem) {
    // Lenient thresholds first: more R on T, pauses and long RR.
    ASSERT_EQ(Tool("hx-analyse --reanalyse event --param rOnT=6 --param pauseSeconds=2 --param longRr=13 119.X00").exit, 0);
    const std::vector<std::uint32_t> lenient = Counts();
    const std::size_t lenientSize = Y().size();
    ASSERT_EQ(Tool("hx-analyse --reanalyse event 119.X00").exit, 0);
    const std::vector<std::uint32_t> strict = Counts();
    // The loop below indexes 21 kinds, so the size is settled first.
    ASSERT_EQ(strict.size(), 21u);
    std::uint64_t nLenient = 0, nStrict = 0;
    for (int k = 0; k < 21; ++k) {
        nLenient += lenient[k];
        nStrict += strict[k];
    }
    EXPECT_LT(nStrict, nLenient);
    // An event run with fewer records does not shorten the file, so its size says nothing about
    // the number of events until the misc run has cut it.
    EXPECT_EQ(Y().size(), lenientSize) << "the earlier records stay behind the new ones";
    const RESULT misc = Tool("hx-analyse --reanalyse misc 119.X00");
    ASSERT_EQ(misc.exit, 0) << misc.err;
    const std::string y = Y();
    std::uint64_t n = 0;
    for (std::uint32_t c : Counts()) n += c;
    EXPECT_EQ(n, nStrict);
    // After the misc run exactly one byte follows the last record.
    EXPECT_EQ(y.size(), U32(y, 205) + kEventTableBytes + kEventRecordBytes * n + 1);
}

TEST_F(EventTools, AParameterBlockWithoutParametersIsRefused) {
    std::string x = testsupport::ReadWholeFile(dir_.path() / "119.X00");
    // The damage is done in the recording, while the comparison below is on the result file, which
    // the refused run must leave alone.
    for (int i = 0; i < 4; ++i) x[kRecordParamsOffset + i] = 0;
    testsupport::WriteWholeFile(dir_.path() / "119.X00", x);
    const std::string before = Y();
    const RESULT r = Tool("hx-analyse --keep-params --reanalyse event --param bradyRate=60 119.X00");
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("Invalid PARMS!"), std::string::npos) << r.err;
    EXPECT_EQ(Y(), before);
}

TEST_F(EventTools, ParamRefusesUnknownNamesAndValues) {
    // The name is case-sensitive, and 65536 is one above the 16-bit maximum. The last value would
    // be 60,000 and in range, so it is refused for the way it is written.
    for (const char* bad : {"bradyrate=60", "bradyRate", "bradyRate=", "bradyRate=-1", "bradyRate=65536", "bradyRate=6x", "bradyRate=000060000"}) {
        SCOPED_TRACE(bad);
        const RESULT r = Tool(std::string("hx-analyse --reanalyse event --param ") + bad + " 119.X00");
        // Bad arguments give 2, where the unusable parameter block above gave 1.
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find("hx-analyse: "), std::string::npos) << r.err;
    }
    // Compared after all seven refused runs, so none of them may have written to the recording.
    EXPECT_EQ(testsupport::ReadWholeFile(dir_.path() / "119.X00"), testsupport::ReadWholeFile(pristine_->path() / "119.X00"));
}

}  // namespace
