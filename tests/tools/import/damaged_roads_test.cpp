// Damage on every road in, imported and analysed as a user does it: record 106 from 08:00
// through the Brevel file import, the Ventrix stream import (three files of ten minutes) and
// the RK450 card import (its record-library record at 360 samples a second), each with its
// minutes damaged at the start, in the middle, in a run, at the end (zeroed heads of the
// recorder files, zeroed blocks of the card), with zeroed blocks and with flipped bytes (the
// card's 11-bit samples read back within their range whatever bits flip, so a card's flipped
// block cannot be known), beside the same road's sound import analysed alone. Every sound minute
// keeps its clock time, its beats, rates and ST; the damaged minutes hold no signal (no
// rate, no ST, no asystole) and the import names them, counted from 0 as the clock counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "ydump_rows.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

bool HaveRecord106() { return fs::exists(testsupport::SharedDataDir() + "/mitdb/106.hea"); }

unsigned U16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

enum class Damage { kHead, kZeroed, kFlipped };

// The bytes of a plain-form recorder file (blocks from `first` on) with channel 1 of each of
// `minutes` (from 0 in this file) damaged: 8 bytes of its head zeroed, its parts zeroed, or
// every 17th byte of its data part flipped. False when a minute is not there.
bool DamagePlain(std::string* bytes, std::size_t first, const std::set<int>& minutes, Damage damage) {
    int minute = -1;
    std::set<int> done;
    for (std::size_t at = first; at + 25 <= bytes->size();) {
        const std::size_t data = U16(*bytes, at + 5), mask = U16(*bytes, at + 7);
        if ((*bytes)[at] == 1) ++minute;
        if ((*bytes)[at] == 1 && minutes.count(minute)) {
            if (damage == Damage::kHead) bytes->replace(at, 8, 8, '\0');
            if (damage == Damage::kZeroed) bytes->replace(at + 25, data + mask, data + mask, '\0');
            if (damage == Damage::kFlipped)
                for (std::size_t k = 0; k < data; k += 17) (*bytes)[at + 25 + k] ^= '\xA5';
            done.insert(minute);
        }
        at += 25 + data + mask;
    }
    return done == minutes;
}

// A record-library record's signal blocks of 4,096 frames (two channels of 11 bits: 6,144
// bytes a channel) that reach into `minutes` at 360 frames a second, zeroed. The output
// minutes those blocks reach (from 0), or an empty set when none was found.
constexpr std::size_t kWavrecHead = 14, kFrames = 4096, kPayload = 2 * 6144;
constexpr long kFramesPerMinute = 360 * 60;
std::set<int> DamageWavrec(std::string* bytes, const std::set<int>& minutes) {
    std::set<int> reached;
    long block = 0;
    for (std::size_t at = 49; at + kWavrecHead <= bytes->size();) {
        if (U16(*bytes, at) != 0xA5B4) break;
        const std::size_t length = U32(*bytes, at + 4);
        if (length < kWavrecHead) break;
        if (U32(*bytes, at + 8) == kFrames && length == kWavrecHead + kPayload) {
            const long from = block * static_cast<long>(kFrames), to = from + static_cast<long>(kFrames);
            bool hit = false;
            for (int m : minutes) hit = hit || (from < (m + 1) * kFramesPerMinute && to > m * kFramesPerMinute);
            if (hit) {
                bytes->replace(at + kWavrecHead, kPayload, kPayload, '\0');
                // An output minute M takes the frames 21,600 M to 21,600 M + 21,598.
                for (long m = from / kFramesPerMinute - 1; m <= to / kFramesPerMinute + 1; ++m)
                    if (m >= 0 && from <= m * kFramesPerMinute + kFramesPerMinute - 2 && to > m * kFramesPerMinute)
                        reached.insert(static_cast<int>(m));
            }
            ++block;
        }
        at += length;
    }
    return reached;
}

// "2, 4 to 9, 12" as the imports write a list of minutes.
std::string ListText(const std::set<int>& minutes) {
    const std::vector<int> u(minutes.begin(), minutes.end());
    std::string text;
    for (std::size_t i = 0; i < u.size();) {
        std::size_t j = i;
        while (j + 1 < u.size() && u[j + 1] == u[j] + 1) ++j;
        text += (i ? ", " : "") + std::to_string(u[i]);
        if (j >= i + 2) {
            text += " to " + std::to_string(u[j]);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return text;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The recording an hx-import run printed (its last line), or "".
std::string Printed(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const std::size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

struct ROAD_CASE {
    const char* road;  // "brevel", "ventrix", "rk450"
    const char* what;
    Damage damage;
    std::set<int> minutes;
};

class DamagedRoads : public ::testing::TestWithParam<ROAD_CASE> {
protected:
    testsupport::ScratchDir dir_;

    static std::string Run(const std::string& command, int* code, const fs::path& errors) {
        return testsupport::RunCommand(command, code, errors);
    }
    // The road's source files made in `into` from record 106 (sound), and the import of them
    // into `data`: the recording's path, "" after a failure; the import's stderr in *errors.
    static bool MakeSource(const std::string& road, const fs::path& into) {
        int code = 0;
        fs::create_directories(into);
        if (road == "rk450") {
            fs::create_directories(into / "card");
            Run(kBin + "hx-wfdb2wavrec --gain 0.5 " + Quoted(testsupport::SharedDataDir() + "/mitdb/106") + " " +
                    Quoted(into / "card/Stenvik.res"),
                &code, into / "make.err");
            return code == 0;
        }
        if (!testsupport::ConvertMitdbRecord("106", into / "conv", "08:00")) return false;
        if (road == "brevel") {
            fs::create_directories(into / "card");
            fs::copy_file(into / "conv/106.X00", into / "card/12081432.F4m");
            return true;
        }
        const std::string files = Run(kBin + "hx-ventrix make " + Quoted(into / "vtx") + " 2 'Kiss Pal' --closed " +
                                          Quoted(into / "conv/106.X00"),
                                      &code, into / "make.err");
        return code == 0 && !files.empty();
    }
    static std::string Import(const std::string& road, const fs::path& from, const fs::path& data, int* code,
                              std::string* errors) {
        fs::create_directories(data);
        std::string command = kBin + "hx-import ";
        if (road == "brevel") command += "brevel " + Quoted(from / "card/12081432.F4m");
        if (road == "rk450") command += "rk450 " + Quoted(from / "card");
        if (road == "ventrix") command += "ventrix " + Quoted(from / "vtx") + " 2 1 1";
        const fs::path err = data.parent_path() / (data.filename().string() + ".err");
        const std::string out = Run("timeout 120 " + command + " " + Quoted(data), code, err);
        *errors = testsupport::ReadWholeFile(err);
        return Printed(out);
    }
    // The Ventrix stream's files in order (the first is the stream's name in messages).
    static std::vector<fs::path> StreamFiles(const fs::path& vtx) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(vtx))
            if (e.is_regular_file() && e.path().extension().string().size() == 6) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // The road's sound import analysed, made once per build: its recording in `dir`.
    static fs::path SoundImport(const std::string& road, const fs::path& dir) {
        const std::string key = "damaged-roads-sound-" + road + "-" + testsupport::ToolStamp("hx-wfdb2rec") + "-" +
                                testsupport::ToolStamp("hx-wfdb2wavrec") + "-" + testsupport::ToolStamp("hx-ventrix") +
                                "-" + testsupport::ToolStamp("hx-import") + "-" + testsupport::ToolStamp("hx-analyse");
        const bool made = testsupport::FromFixtureCache(key, dir, [&](const fs::path& into) {
            const testsupport::ScratchDir work;
            int code = 0;
            std::string errors;
            if (!MakeSource(road, work.path())) return false;
            const std::string made = Import(road, work.path(), work.path() / "data", &code, &errors);
            if (code != 0 || made.empty()) return false;
            const fs::path recording = fs::path(made);
            fs::copy_file(recording, into / recording.filename());
            return testsupport::AnalyseRecording(into, recording.filename().string());
        });
        if (!made) return {};
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension().string().rfind(".X", 0) == 0) return e.path();
        return {};
    }
    static std::string Dump(const std::string& options, const fs::path& recording) {
        fs::path result = recording;
        std::string ext = result.extension().string();
        ext[1] = 'Y';
        result.replace_extension(ext);
        int code = 0;
        const std::string out = testsupport::RunCommand(kBin + "hx-ydump " + options + " " + Quoted(result), &code);
        if (code != 0) ADD_FAILURE() << "hx-ydump " << options << " " << result;
        return out;
    }
    static int Minutes(const fs::path& recording) {
        int code = 0;
        std::istringstream lines(testsupport::RunCommand(kBin + "hx-recdump " + Quoted(recording) + " 2>/dev/null", &code));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("  minutes", 0) == 0) return std::atoi(line.c_str() + 9);
        return -1;
    }
};

TEST_P(DamagedRoads, EverySoundMinuteKeepsItsClockAndTheDamageIsToldByItsMinutes) {
    const ROAD_CASE& c = GetParam();
    if (!HaveRecord106()) GTEST_SKIP() << "no MIT-BIH data";
    const fs::path sound = SoundImport(c.road, dir_.path() / "sound");
    ASSERT_FALSE(sound.empty()) << "the sound " << c.road << " import";
    const int minutes = Minutes(sound);
    ASSERT_GT(minutes, 20);

    // The damaged source, imported.
    const fs::path work = dir_.path() / "damaged";
    ASSERT_TRUE(MakeSource(c.road, work));
    std::set<int> damaged = c.minutes;
    std::string name;
    if (std::string(c.road) == "brevel") {
        const fs::path file = work / "card/12081432.F4m";
        std::string bytes = testsupport::ReadWholeFile(file);
        ASSERT_TRUE(DamagePlain(&bytes, U32(bytes, 14), c.minutes, c.damage));
        testsupport::WriteWholeFile(file, bytes);
        name = "The Brevel file \"12081432.F4m\"";
    } else if (std::string(c.road) == "ventrix") {
        const std::vector<fs::path> files = StreamFiles(work / "vtx");
        ASSERT_EQ(files.size(), 3u);
        for (std::size_t f = 0; f < files.size(); ++f) {
            std::set<int> here;
            for (int m : c.minutes)
                if (m / 10 == static_cast<int>(f)) here.insert(m % 10);
            if (here.empty()) continue;
            std::string bytes = testsupport::ReadWholeFile(files[f]);
            ASSERT_TRUE(DamagePlain(&bytes, 132 + 389, here, c.damage));
            testsupport::WriteWholeFile(files[f], bytes);
        }
        name = "The Ventrix stream \"" + files[0].filename().string() + "\"";
    } else {
        const fs::path file = work / "card/Stenvik.res";
        std::string bytes = testsupport::ReadWholeFile(file);
        damaged = DamageWavrec(&bytes, c.minutes);
        ASSERT_FALSE(damaged.empty());
        testsupport::WriteWholeFile(file, bytes);
        name = "The card's record \"Stenvik.res\"";
    }
    int code = 0;
    std::string errors;
    const std::string made = Import(c.road, work, work / "data", &code, &errors);
    ASSERT_FALSE(made.empty()) << errors;
    EXPECT_EQ(code, 1) << errors;
    const fs::path recording(made);
    EXPECT_EQ(Minutes(recording), minutes) << "every minute keeps its place";

    // Told once, by its minutes from 0, and counted.
    const std::size_t n = damaged.size();
    const std::string told = name + " is damaged: " + std::to_string(n) + " of its " + std::to_string(minutes) +
                             " minutes " + (n == 1 ? "has" : "have") + " a damaged block (minute" + (n == 1 ? " " : "s ") +
                             ListText(damaged) + ")";
    EXPECT_NE(errors.find(told), std::string::npos) << "wanted: " << told << "\n" << errors;

    // Analysed: every sound minute at its clock with its beats and ST. The analysis learns
    // anew behind a minute without signal, so a minute beside the damage may lose the beats
    // of its first or last seconds, and a later one differ by a beat or two; a minute shifted
    // by one differs by far more in most minutes of record 106.
    ASSERT_TRUE(testsupport::AnalyseRecording(recording.parent_path(), recording.filename().string()));
    const auto was = testsupport::YdumpRows(Dump("--minutes", sound));
    const auto now = testsupport::YdumpRows(Dump("--minutes", recording));
    const auto beside = [&](int m) { return damaged.count(m - 1) || damaged.count(m + 1); };
    // Columns: beats, max, mean, min rate, brady, asystole, long RR, V beats, ...
    int compared = 0, exact = 0, asystoleWas = 0, asystoleNow = 0;
    for (const auto& [minute, row] : was) {
        SCOPED_TRACE("minute " + std::to_string(minute));
        asystoleWas += damaged.count(minute) ? 0 : row[5];
        if (damaged.count(minute)) {
            if (now.count(minute)) {
                EXPECT_LE(now.at(minute)[0], 1) << "beats in a minute without signal";
                EXPECT_EQ(now.at(minute)[5], 0) << "an asystole made of no signal";
            }
            continue;
        }
        ASSERT_TRUE(now.count(minute)) << "a sound minute lost";
        const std::vector<int>& is = now.at(minute);
        ASSERT_EQ(is.size(), row.size());
        if (beside(minute)) {
            EXPECT_LE(is[0], row[0] + 1);
            EXPECT_GE(is[0], row[0] - 10);
            continue;
        }
        EXPECT_NEAR(is[0], row[0], 3) << "beats";
        EXPECT_NEAR(is[2], row[2], 3) << "mean rate";
        ++compared;
        exact += is[0] == row[0];
    }
    EXPECT_GE(exact * 4, compared * 3) << "fewer than three in four sound minutes keep their beats exactly";
    for (const auto& [minute, row] : now) {
        EXPECT_TRUE(was.count(minute)) << "minute " << minute << " the sound import lacks";
        asystoleNow += row[5];
    }
    EXPECT_EQ(asystoleNow, asystoleWas) << "asystoles the sound minutes lack";
    // ST in both leads where the damaged recording has any (the ST pass asks 2,000 beats of a
    // recording: a run of minutes without signal takes record 106 under them).
    for (const char* lead : {"1", "2"}) {
        SCOPED_TRACE(std::string("ST lead ") + lead);
        const auto stWas = testsupport::YdumpRows(Dump(std::string("--st ") + lead, sound));
        const auto stNow = testsupport::YdumpRows(Dump(std::string("--st ") + lead, recording));
        int stCompared = 0, near = 0, any = 0;
        for (const auto& [minute, row] : stNow) any += row[0] != 126;
        if (any == 0) continue;
        for (const auto& [minute, row] : stWas) {
            if (damaged.count(minute)) {
                if (stNow.count(minute)) {
                    EXPECT_EQ(stNow.at(minute)[0], 126) << "ST in minute " << minute;
                }
                continue;
            }
            if (row[0] == 126 || beside(minute)) continue;
            ASSERT_TRUE(stNow.count(minute));
            EXPECT_NE(stNow.at(minute)[0], 126) << "minute " << minute << " lost its ST";
            ++stCompared;
            near += std::abs(stNow.at(minute)[0] - row[0]) <= 8;
        }
        EXPECT_GE(near * 4, stCompared * 3) << "fewer than three in four sound minutes keep their ST within 8";
    }
}

std::string CaseName(const ::testing::TestParamInfo<ROAD_CASE>& info) {
    return std::string(info.param.road) + "_" + info.param.what;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DamagedRoads,
    ::testing::Values(ROAD_CASE{"brevel", "Start", Damage::kHead, {0, 1}},
                      ROAD_CASE{"brevel", "Middle", Damage::kHead, {10}},
                      ROAD_CASE{"brevel", "Run", Damage::kHead, {12, 13, 14, 15, 16, 17}},
                      ROAD_CASE{"brevel", "End", Damage::kHead, {29}},
                      ROAD_CASE{"brevel", "Zeroed", Damage::kZeroed, {20}},
                      ROAD_CASE{"brevel", "Flipped", Damage::kFlipped, {20}},
                      ROAD_CASE{"ventrix", "Start", Damage::kHead, {0, 1}},
                      ROAD_CASE{"ventrix", "Middle", Damage::kHead, {10}},
                      ROAD_CASE{"ventrix", "Run", Damage::kHead, {12, 13, 14, 15, 16, 17}},
                      ROAD_CASE{"ventrix", "End", Damage::kHead, {29}},
                      ROAD_CASE{"ventrix", "Zeroed", Damage::kZeroed, {20}},
                      ROAD_CASE{"ventrix", "Flipped", Damage::kFlipped, {20}},
                      ROAD_CASE{"rk450", "Start", Damage::kZeroed, {0, 1}},
                      ROAD_CASE{"rk450", "Middle", Damage::kZeroed, {10}},
                      ROAD_CASE{"rk450", "Run", Damage::kZeroed, {12, 13, 14, 15, 16, 17}},
                      ROAD_CASE{"rk450", "End", Damage::kZeroed, {29}}),
    CaseName);

}  // namespace
