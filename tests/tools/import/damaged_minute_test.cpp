// A recorder file with a damaged minute, imported and analysed as a user does it: record 106
// (or another shared record) from 08:00 with 8 bytes of one minute's channel-1 block head
// zeroed, beside the sound record analysed alone. Record 106 holds 2,015 beats: one minute less
// takes it under the 2,000 beats the ST episode search asks of a recording.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "ydump_rows.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

bool HaveRecord(const std::string& name) { return fs::exists(testsupport::SharedDataDir() + "/mitdb/" + name + ".hea"); }
bool HaveRecord106() { return HaveRecord("106"); }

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

// Record `record` with minute `minute` damaged, imported by hx-import brevel as 12081432.X4m
// and analysed by hx-analyse, in `dir` (made once per build, record and damaged minute).
bool DamagedImport(int minute, const fs::path& dir, const std::string& record = "106") {
    const std::string key = "damaged-import-" + record + "-" + std::to_string(minute) + "-" +
                            testsupport::ToolStamp("hx-wfdb2rec") + "-" + testsupport::ToolStamp("hx-import") + "-" +
                            testsupport::ToolStamp("hx-analyse");
    return testsupport::FromFixtureCache(key, dir, [&](const fs::path& into) {
        const testsupport::ScratchDir work;
        if (!testsupport::ConvertMitdbRecord(record, work.path(), "08:00")) return false;
        std::string bytes = testsupport::ReadWholeFile(work.path() / (record + ".X00"));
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

// The records of an hx-ydump beat listing: position, RR, label word.
struct BEAT {
    long position;
    int rr;
    unsigned label;
    bool Filler() const { return label == 0x1000 && rr == 1000; }
};
std::vector<BEAT> Beats(const std::string& text) {
    std::vector<BEAT> beats;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        long n = 0;
        BEAT b{};
        std::string label;
        if (fields >> n >> b.position >> b.rr >> label) {
            b.label = static_cast<unsigned>(std::stoul(label, nullptr, 16));
            beats.push_back(b);
        }
    }
    return beats;
}

// The event records of an hx-ydump --events listing: kind and position.
std::vector<std::pair<int, long>> Events(const std::string& text) {
    std::vector<std::pair<int, long>> events;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string word, kind, position;
        int index = 0, k = 0;
        long at = 0;
        if (fields >> word >> index >> kind >> k >> position >> at && word == "event") events.emplace_back(k, at);
    }
    return events;
}

class DamagedMinute : public ::testing::Test {
protected:
    testsupport::ScratchDir dir_;
    fs::path sound_ = dir_.path() / "sound", damaged_ = dir_.path() / "damaged";

    std::string record_ = "106";

    // The sound record and the import damaged at `minute`, both analysed.
    bool Make(int minute, const std::string& record = "106") {
        record_ = record;
        return testsupport::AnalyseMitdbRecord(record, sound_, "08:00") && DamagedImport(minute, damaged_, record);
    }
    static std::string Dump(const std::string& options, const fs::path& result) {
        int code = 0;
        const std::string out = testsupport::RunCommand(kBin + "hx-ydump " + options + " '" + result.string() + "'", &code);
        if (code != 0) ADD_FAILURE() << "hx-ydump " << options << " " << result;
        return out;
    }
    fs::path SoundResult() const { return sound_ / (record_ + ".Y00"); }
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

namespace {

// A middle minute without signal holds no beat, none is made at its edges, and no event is
// made beside it that the sound recording lacks: the minutes on either side are analysed as at
// a recording's end and start, so no RR crosses the minute (record 100 had a bradycardia in the
// minute behind it, 106 a beat on the zero line's last sample). The sound minutes around it
// keep their beats but for those a recording's end and start leave out.
TEST_F(DamagedMinute, AMiddleMinuteWithoutSignalMakesNoBeatOrEventAtItsEdges) {
    struct CASE {
        const char* record;
        int minute;
    };
    for (const CASE& c : {CASE{"100", 10}, CASE{"106", 10}, CASE{"119", 10}}) {
        SCOPED_TRACE(std::string(c.record) + " minute " + std::to_string(c.minute));
        if (!HaveRecord(c.record)) GTEST_SKIP() << "no MIT-BIH data";
        ASSERT_TRUE(Make(c.minute, c.record));
        const long from = c.minute * 7500L, to = from + 7500;
        const std::vector<BEAT> sound = Beats(Dump("", SoundResult()));
        const std::vector<BEAT> damaged = Beats(Dump("", DamagedResult()));
        ASSERT_GT(sound.size(), 1000u);
        auto soundBeatNear = [&](long at) {
            for (const BEAT& b : sound)
                if (!b.Filler() && std::abs(b.position - at) <= 3) return true;
            return false;
        };
        int beside = 0;
        for (const BEAT& b : damaged) {
            if (b.position >= from && b.position < to) {
                EXPECT_TRUE(b.Filler()) << "a beat in the minute without signal at " << b.position;
            } else if (b.position >= from - 7500 && b.position < to + 7500 && !b.Filler()) {
                EXPECT_TRUE(soundBeatNear(b.position)) << "a beat the sound recording lacks at " << b.position;
                ++beside;
            }
        }
        EXPECT_GT(beside, 100) << "the sound minutes beside the gap lost their beats";

        // Events made of RR intervals (asystole, long RR, bradycardia) near the gap are the
        // sound recording's.
        const auto soundEvents = Events(Dump("--events", SoundResult()));
        for (const auto& [kind, at] : Events(Dump("--events", DamagedResult()))) {
            if (kind < 15 || kind > 17 || at < from - 7500 || at >= to + 7500) continue;
            bool found = false;
            for (const auto& [k, was] : soundEvents) found = found || (k == kind && std::abs(was - at) <= 250);
            EXPECT_TRUE(found) << "event kind " << kind << " at " << at << " the sound recording lacks";
        }
        // The minute list leaves the damaged minute out; the minutes beside it count no
        // bradycardia, asystole or long RR the sound ones do not.
        const auto soundMinutes = YdumpRows(Dump("--minutes", SoundResult()));
        const auto damagedMinutes = YdumpRows(Dump("--minutes", DamagedResult()));
        EXPECT_EQ(damagedMinutes.count(c.minute), 0u);
        for (int m : {c.minute - 1, c.minute + 1}) {
            ASSERT_TRUE(damagedMinutes.count(m) && soundMinutes.count(m)) << m;
            for (int k = 4; k <= 6; ++k) EXPECT_LE(damagedMinutes.at(m)[k], soundMinutes.at(m)[k]) << m << " column " << k;
        }
    }
}

// A last minute without signal is printed: a stretch that ends in it is in the recording, and
// its row says "no data".
TEST_F(DamagedMinute, AStretchEndingInALastMinuteWithoutSignalIsPrintedWithItsNoDataRow) {
    if (!HaveRecord106()) GTEST_SKIP() << "no MIT-BIH data";
    ASSERT_TRUE(Make(29));
    const fs::path pdf = dir_.path() / "last.pdf";
    for (const char* stretch : {"08:28-08:30", "08:29-08:30"}) {
        SCOPED_TRACE(stretch);
        int code = 0;
        const std::string out = testsupport::RunCommand(kBin + "hx-report --set A --fd " + stretch + " '" +
                                                            (damaged_ / "12081432.X4m").string() + "' '" + pdf.string() +
                                                            "' 2>&1",
                                                        &code);
        ASSERT_EQ(code, 0) << out;
        const std::string text = testsupport::RunCommand("pdftotext -layout '" + pdf.string() + "' -", &code);
        ASSERT_EQ(code, 0);
        const std::size_t page = text.find("Full Disclosure");
        ASSERT_NE(page, std::string::npos) << text;
        EXPECT_NE(text.find("no data", page), std::string::npos) << text.substr(page);
    }
}

}  // namespace
