// A recorder file with a damaged minute, imported and analysed as a user does it: record 106
// from 08:00 with 8 bytes of one minute's channel-1 block head zeroed, beside the sound record
// analysed alone. Record 106 holds 2,015 beats: one minute less takes it under the 2,000 beats
// the ST episode search asks of a recording.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "ydump_rows.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

bool HaveRecord106() { return fs::exists(testsupport::SharedDataDir() + "/mitdb/106.hea"); }

// The converted recording's bytes with the first 8 bytes of minute `minute`'s channel-1 block
// head zeroed (two blocks a minute); false when that head is not where the layout puts it.
bool ZeroChannel1Head(std::string* bytes, int minute) {
    std::size_t at = 0;
    for (int i = 3; i >= 0; --i) at = at << 8 | static_cast<unsigned char>((*bytes)[14 + i]);
    for (int block = 0; block < 2 * minute && at + 9 <= bytes->size(); ++block)
        at += 25 + (static_cast<unsigned char>((*bytes)[at + 5]) | static_cast<unsigned char>((*bytes)[at + 6]) << 8) +
              (static_cast<unsigned char>((*bytes)[at + 7]) | static_cast<unsigned char>((*bytes)[at + 8]) << 8);
    if (at + 8 > bytes->size() || (*bytes)[at] != 1) return false;
    bytes->replace(at, 8, 8, '\0');
    return true;
}

// Record 106 with minute `minute` damaged, imported by hx-import brevel as 12081432.X4m and
// analysed by hx-analyse, in `dir` (made once per build and damaged minute).
bool DamagedImport(int minute, const fs::path& dir) {
    const std::string key = "damaged-import-106-" + std::to_string(minute) + "-" + testsupport::ToolStamp("hx-wfdb2rec") +
                            "-" + testsupport::ToolStamp("hx-import") + "-" + testsupport::ToolStamp("hx-analyse");
    return testsupport::FromFixtureCache(key, dir, [&](const fs::path& into) {
        const testsupport::ScratchDir work;
        if (!testsupport::ConvertMitdbRecord("106", work.path(), "08:00")) return false;
        std::string bytes = testsupport::ReadWholeFile(work.path() / "106.X00");
        if (!ZeroChannel1Head(&bytes, minute)) return false;
        testsupport::WriteWholeFile(work.path() / "12081432.F4m", bytes);
        int code = 0;
        testsupport::RunCommand(kBin + "hx-import brevel '" + (work.path() / "12081432.F4m").string() + "' '" +
                                    into.string() + "' 2>/dev/null",
                                &code);
        return code == 1 && testsupport::AnalyseRecording(into, "12081432.X4m");
    });
}

using testsupport::YdumpRows;

class DamagedMinute : public ::testing::Test {
protected:
    testsupport::ScratchDir dir_;
    fs::path sound_ = dir_.path() / "sound", damaged_ = dir_.path() / "damaged";

    // The sound record and the import damaged at `minute`, both analysed.
    bool Make(int minute) {
        return testsupport::AnalyseMitdbRecord("106", sound_, "08:00") && DamagedImport(minute, damaged_);
    }
    static std::string Dump(const std::string& options, const fs::path& result) {
        int code = 0;
        const std::string out = testsupport::RunCommand(kBin + "hx-ydump " + options + " '" + result.string() + "'", &code);
        if (code != 0) ADD_FAILURE() << "hx-ydump " << options << " " << result;
        return out;
    }
    fs::path SoundResult() const { return sound_ / "106.Y00"; }
    fs::path DamagedResult() const { return damaged_ / "12081432.Y4m"; }
};

// Minute 0 without signal: the minute list counts from the recording's start, so minute 0 holds
// no beats and is left out, and every later minute holds its own beats and rates (the first
// seconds behind the zero line are the detector's to find again), its events too; the last
// minute is the record's last.
TEST_F(DamagedMinute, AFirstMinuteWithoutSignalKeepsEveryLaterMinuteAtItsClock) {
    if (!HaveRecord106()) GTEST_SKIP() << "no MIT-BIH data";
    ASSERT_TRUE(Make(0));
    // Columns: beats, max, mean, min rate, brady, asystole, long RR, V beats, ...
    const auto sound = YdumpRows(Dump("--minutes", SoundResult()));
    const auto damaged = YdumpRows(Dump("--minutes", DamagedResult()));
    ASSERT_EQ(sound.size(), 30u);
    EXPECT_EQ(damaged.count(0), 0u);
    ASSERT_EQ(damaged.size(), 29u);
    for (const auto& [minute, row] : damaged) {
        SCOPED_TRACE(minute);
        ASSERT_EQ(sound.count(minute), 1u);
        const std::vector<int>& was = sound.at(minute);
        ASSERT_EQ(row.size(), was.size());
        if (minute == 1) {
            EXPECT_LE(row[0], was[0]);
            EXPECT_GE(row[0], was[0] - 10);
        } else {
            EXPECT_EQ(row[0], was[0]);
        }
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(row[k], was[k], 1) << "rate column " << k;
        EXPECT_NEAR(row[7], was[7], 3) << "V beats";
    }
}

// Minute 10 without signal: the sound minutes keep the ST of the sound recording in both
// leads; the damaged minute itself has none.
TEST_F(DamagedMinute, AMinuteWithoutSignalLeavesTheStOfTheSoundMinutes) {
    if (!HaveRecord106()) GTEST_SKIP() << "no MIT-BIH data";
    ASSERT_TRUE(Make(10));
    for (const char* lead : {"1", "2"}) {
        SCOPED_TRACE(lead);
        const std::string option = std::string("--st ") + lead;
        const auto sound = YdumpRows(Dump(option, SoundResult()));
        const auto damaged = YdumpRows(Dump(option, DamagedResult()));
        ASSERT_TRUE(damaged.count(10));
        EXPECT_EQ(damaged.at(10)[0], 126) << "the damaged minute has no ST";
        int compared = 0, apart = 0;
        for (int minute = 0; minute < 30; ++minute) {
            if (minute == 10 || !sound.count(minute) || sound.at(minute)[0] == 126) continue;
            SCOPED_TRACE(minute);
            ASSERT_TRUE(damaged.count(minute));
            const int was = sound.at(minute)[0], now = damaged.at(minute)[0];
            ASSERT_NE(now, 126) << "the sound minute lost its ST";
            EXPECT_NEAR(now, was, 8);
            ++compared;
            apart += std::abs(now - was);
        }
        EXPECT_GE(compared, 20);
        EXPECT_LE(apart, compared) << "more than one unit apart on average";
    }
}

// The full-disclosure page prints "no data" in the row of the minute without signal, and
// nowhere on the sound recording's page.
TEST_F(DamagedMinute, TheFullDisclosureRowOfAMinuteWithoutSignalSaysNoData) {
    if (!HaveRecord106()) GTEST_SKIP() << "no MIT-BIH data";
    ASSERT_TRUE(Make(10));
    struct PRINTED {
        fs::path recording;
        bool noData;
    };
    for (const PRINTED& p : {PRINTED{damaged_ / "12081432.X4m", true}, PRINTED{sound_ / "106.X00", false}}) {
        SCOPED_TRACE(p.recording.string());
        const fs::path pdf = dir_.path() / (p.recording.stem().string() + ".pdf");
        int code = 0;
        // The page holds minutes 9 to 11 of the list's full-disclosure entry from 08:09.
        const std::string pages = testsupport::RunCommand(
            kBin + "hx-report --set A --fd 08:09-08:12 '" + p.recording.string() + "' '" + pdf.string() + "'", &code);
        ASSERT_EQ(code, 0) << pages;
        const std::string text = testsupport::RunCommand("pdftotext -layout '" + pdf.string() + "' -", &code);
        ASSERT_EQ(code, 0);
        const std::size_t page = text.find("Full Disclosure");
        ASSERT_NE(page, std::string::npos) << text;
        EXPECT_EQ(text.find("no data", page) != std::string::npos, p.noData) << text.substr(page);
    }
}

}  // namespace
