// Damaged downloads as a user meets them: MIT-BIH record 100 (30 minutes from 08:00) in a
// simulated CVR-5 and CVR-4 recorder whose memory holds spoiled frames, read by hx-recread and
// analysed by hx-analyse beside the same road's sound download. A spoiled minute is every frame
// of it: a CVR-5 frame with one bit changed (its CRC-16 fails), a CVR-4 frame's bytes set to
// 0xA0 (its 8-bit frame number wraps every 256 frames). Flipped bytes change one bit in the
// middle of a frame. Whatever is damaged, the recording keeps the record's 30 minutes, every
// sound minute its samples, beats and ST at its own clock time, each damaged minute the zero
// line without beats, and the download says how many frames it lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "ydump_rows.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
constexpr int kMinutes = 30;
constexpr int kPerMinute = 7500;

bool HaveRecord100() { return fs::exists(testsupport::SharedDataDir() + "/mitdb/100.hea"); }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The recorder `kind` made in `work`/sim from record 100 with `simOptions`, its memory then
// changed by `spoil`, read by hx-recread into `work`/data: the recording renamed to dl.X00
// in `into`, hx-recread's stderr in `into`/told.txt and its exit code in `into`/exit.txt.
using Spoil = void (*)(const fs::path& sim);
bool Download(const char* kind, const std::string& simOptions, Spoil spoil, const fs::path& into) {
    const testsupport::ScratchDir work;
    const fs::path conv = work.path() / "conv", sim = work.path() / "sim", data = work.path() / "data";
    fs::create_directories(conv);
    fs::create_directories(data);
    if (!testsupport::ConvertMitdbRecord("100", conv, "08:00")) return false;
    int code = 0;
    testsupport::RunCommand(kBin + "hx-recsim make --kind " + kind + " " + simOptions + " " + Quoted(sim) + " " +
                                Quoted(conv / "100.X00") + " >/dev/null",
                            &code);
    if (code != 0) return false;
    if (spoil) spoil(sim);
    const fs::path told = into / "told.txt";
    const std::string path = Trimmed(testsupport::RunCommand(
        "HOLDRIX_RECORDER_SIM=" + Quoted(sim) + " " + kBin + "hx-recread " + kind + " " + Quoted(data), &code, told));
    testsupport::WriteWholeFile(into / "exit.txt", std::to_string(code));
    if (path.empty() || !fs::exists(path)) return false;
    fs::rename(path, into / "dl.X00");
    return testsupport::AnalyseRecording(into, "dl.X00");
}

std::string Stamps() {
    return testsupport::ToolStamp("hx-wfdb2rec") + "-" + testsupport::ToolStamp("hx-recsim") + "-" +
           testsupport::ToolStamp("hx-recread") + "-" + testsupport::ToolStamp("hx-analyse");
}

// The same road's sound download, analysed, made once per build.
bool SoundDownload(const char* kind, const fs::path& dir) {
    return testsupport::FromFixtureCache(std::string("sound-download-100-") + kind + "-" + Stamps(), dir,
                                         [&](const fs::path& into) { return Download(kind, "", nullptr, into); });
}

// One bit changed in the middle of each of 12 frames, one frame in each even minute from 2 to
// 24 of the record (its sectors as recorder.ini lists them); the frame's flags stay.
void FlipBytes(const fs::path& sim) {
    std::ifstream ini(sim / "recorder.ini");
    std::string key;
    std::uint32_t first = 0, end = 0;
    while (ini >> key)
        if (key == "record") {
            ini >> first >> end;
            break;
        }
    std::fstream memory(sim / "memory.bin", std::ios::binary | std::ios::in | std::ios::out);
    std::vector<char> bytes((end - first) * 512);
    memory.seekg(static_cast<std::streamoff>(first) * 512);
    memory.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream bytes in order, with their places in the memory.
    std::vector<std::size_t> at;
    for (std::size_t s = 0; s < bytes.size(); s += 512)
        for (std::size_t i = 2; i < 512; ++i) at.push_back(s + i);
    long frame = -1;
    for (std::size_t k = 0; k + 1 < at.size(); ++k) {
        if (bytes[at[k]] != '~' || bytes[at[k + 1]] == '~') continue;
        ++frame;
        if (frame % 300 != 150 || frame / 300 % 2 != 0 || frame / 300 < 2 || frame / 300 > 24) continue;
        std::size_t close = k + 1;
        while (close < at.size() && bytes[at[close]] != '~') ++close;
        char& b = bytes[at[(k + 1 + close) / 2]];
        b = static_cast<char>(b ^ (b == 0x7F ? 0x02 : 0x01));
    }
    memory.seekp(static_cast<std::streamoff>(first) * 512);
    memory.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using testsupport::YdumpRows;

std::string Tool(const std::string& command) {
    int code = 0;
    const std::string out = testsupport::RunCommand(kBin + command, &code);
    EXPECT_EQ(code, 0) << command;
    return out;
}

// Every sample's line of hx-recdump --samples ("position ch1 ch2 ch3"), minute by minute,
// without channel 3: record 100 has two leads, and the third is the recorder's fill pattern,
// whose steps the writer takes at most 100 at a time from whatever stood before.
std::vector<std::vector<std::string>> Minutes(const fs::path& recording) {
    std::vector<std::vector<std::string>> minutes;
    std::istringstream lines(Tool("hx-recdump --samples " + Quoted(recording)));
    long n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        if (n % kPerMinute == 0) minutes.emplace_back();
        minutes.back().push_back(line.substr(0, line.rfind(' ')));
    }
    return minutes;
}

// The patient-marker events of a result file ("kind K count N" lines of hx-ydump --events
// whose name says so).
std::string PatientEvents(const fs::path& result) {
    std::istringstream lines(Tool("hx-ydump --events " + Quoted(result)));
    std::string out;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("kind ", 0) == 0 && line.find("atient") != std::string::npos) out += line + "\n";
    return out;
}

struct ROW {
    const char* name;
    const char* kind;
    const char* damage;        // --damage-minutes, or "" for flipped bytes
    int from, to;              // the minutes without signal (-1: none)
    long frames;               // the frames the download says it lost
};

const ROW kRows[] = {
    {"cvr5-start", "cvr5", "0", 0, 0, 300},
    {"cvr5-middle", "cvr5", "12", 12, 12, 300},
    {"cvr5-run", "cvr5", "17-21", 17, 21, 1500},
    {"cvr5-last", "cvr5", "29", 29, 29, 300},
    {"cvr4-start", "cvr4", "0", 0, 0, 300},
    {"cvr4-middle", "cvr4", "12", 12, 12, 300},
    {"cvr4-run", "cvr4", "17-21", 17, 21, 1500},
    {"cvr4-last", "cvr4", "29", 29, 29, 300},
    {"cvr4-flipped", "cvr4", "", -1, -1, 12},
};

class DamagedDownload : public ::testing::TestWithParam<ROW> {
protected:
    testsupport::ScratchDir dir_;
};

TEST_P(DamagedDownload, EverySoundMinuteKeepsItsClockAndTheDamageIsToldAndCounted) {
    if (!HaveRecord100()) GTEST_SKIP() << "no MIT-BIH data";
    const ROW& row = GetParam();
    const fs::path sound = dir_.path() / "sound", damaged = dir_.path() / "damaged";
    ASSERT_TRUE(SoundDownload(row.kind, sound));
    const bool flipped = row.damage[0] == 0;
    fs::create_directories(damaged);
    ASSERT_TRUE(Download(row.kind, flipped ? "" : std::string("--damage-minutes ") + row.damage,
                         flipped ? FlipBytes : nullptr, damaged));
    const auto lost = [&](int minute) { return minute >= row.from && minute <= row.to; };

    // Told and counted: the frames, the samples and the seconds, and a download done.
    EXPECT_EQ(testsupport::ReadWholeFile(sound / "told.txt"), "");
    const std::string told = testsupport::ReadWholeFile(damaged / "told.txt");
    const long samples = row.frames * 25;
    const std::string count = std::to_string(row.frames) + " damaged frames (" + std::to_string(samples) + " samples, " +
                              std::to_string(samples / 125) + "." + std::to_string(samples % 125 * 10 / 125) + " seconds)";
    EXPECT_NE(told.find(count), std::string::npos) << told;
    EXPECT_EQ(testsupport::ReadWholeFile(damaged / "exit.txt"), "0");

    // The record's 30 minutes: each sound minute sample for sample as the sound download's
    // (a minute with a flipped frame but for that frame's 25 samples), each damaged one the
    // zero line.
    const auto was = Minutes(sound / "dl.X00"), now = Minutes(damaged / "dl.X00");
    ASSERT_EQ(was.size(), static_cast<std::size_t>(kMinutes));
    ASSERT_EQ(now.size(), was.size());
    for (int m = 0; m < kMinutes; ++m) {
        SCOPED_TRACE("minute " + std::to_string(m));
        int differ = 0;
        for (int i = 0; i < kPerMinute; ++i) {
            const std::string& line = now[m][i];
            if (lost(m))
                differ += line != std::to_string(m * kPerMinute + i) + " 255 255";
            else
                differ += line != was[m][i];
        }
        EXPECT_LE(differ, flipped && m % 2 == 0 && m >= 2 && m <= 24 ? 25 : 0);
    }

    // Beats: none in a damaged minute; each sound minute its own (the seconds beside a stretch
    // without signal are the detector's, which finds a few beats fewer there, as at a
    // recording's start and end).
    const auto beatsWas = YdumpRows(Tool("hx-ydump --minutes " + Quoted(sound / "dl.Y00")));
    const auto beatsNow = YdumpRows(Tool("hx-ydump --minutes " + Quoted(damaged / "dl.Y00")));
    ASSERT_EQ(beatsWas.size(), static_cast<std::size_t>(kMinutes));
    for (int m = 0; m < kMinutes; ++m) {
        SCOPED_TRACE("beats of minute " + std::to_string(m));
        if (lost(m)) {
            EXPECT_EQ(beatsNow.count(m), 0u);
            continue;
        }
        ASSERT_EQ(beatsNow.count(m), 1u);
        const int beats = beatsNow.at(m)[0], soundBeats = beatsWas.at(m)[0];
        if ((m > 0 && lost(m - 1)) || lost(m + 1)) {
            EXPECT_LE(beats, soundBeats);
            EXPECT_GE(beats, soundBeats - 10);
        } else {
            EXPECT_NEAR(beats, soundBeats, flipped ? 1 : 0);
        }
    }

    // ST in both leads: none in a damaged minute, the sound minutes' as the sound download's.
    for (const char* lead : {"1", "2"}) {
        SCOPED_TRACE(std::string("ST of lead ") + lead);
        const auto stWas = YdumpRows(Tool(std::string("hx-ydump --st ") + lead + " " + Quoted(sound / "dl.Y00")));
        const auto stNow = YdumpRows(Tool(std::string("hx-ydump --st ") + lead + " " + Quoted(damaged / "dl.Y00")));
        int compared = 0, apart = 0;
        for (int m = 0; m < kMinutes; ++m) {
            SCOPED_TRACE(m);
            ASSERT_TRUE(stNow.count(m));
            if (lost(m)) {
                EXPECT_EQ(stNow.at(m)[0], 126) << "a damaged minute has no ST";
                continue;
            }
            if (!stWas.count(m) || stWas.at(m)[0] == 126) continue;
            ASSERT_NE(stNow.at(m)[0], 126) << "the sound minute lost its ST";
            EXPECT_NEAR(stNow.at(m)[0], stWas.at(m)[0], 8);
            ++compared;
            apart += std::abs(stNow.at(m)[0] - stWas.at(m)[0]);
        }
        EXPECT_GE(compared, 20);
        EXPECT_LE(apart, compared) << "more than one unit apart on average";
    }

    // No patient-marker event the record never had.
    EXPECT_EQ(PatientEvents(damaged / "dl.Y00"), PatientEvents(sound / "dl.Y00"));
}

INSTANTIATE_TEST_SUITE_P(Roads, DamagedDownload, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ROW>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
