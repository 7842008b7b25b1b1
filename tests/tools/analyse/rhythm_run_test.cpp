// The SFIB stage through the tools, as a tester runs it: the fibrillation stretch and the S
// letters of a synthetic recording, and a recording analysed a second time, which takes back
// the beats and labels that its first analysis stored in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "analysed_record.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "scratch_dir.h"

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
constexpr long kMinute = 7500;

struct DUMP_BEAT {
    long position = 0;
    std::string label, letter;
};

// The beat lines of hx-ydump: n position rr label ... letter word0.
std::vector<DUMP_BEAT> Beats(const std::string& dump) {
    std::vector<DUMP_BEAT> beats;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::vector<std::string> w;
        for (std::string s; f >> s;) w.push_back(s);
        if (w.size() < 15) continue;
        beats.push_back(DUMP_BEAT{std::stol(w[1]), w[3], w[13]});
    }
    return beats;
}

bool Near(const std::vector<long>& sorted, long p) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), p - 5);
    return it != sorted.end() && *it <= p + 5;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

}  // namespace

// Minutes 10 to 20 in fibrillation, every 9th beat elsewhere premature. The marks lie inside
// those minutes and cover most of their beats; they begin and end within a minute of them.
// Outside them, the S letters fall on the premature beats and on no other.
TEST(RhythmRunTest, SyntheticFibrillationMinutesAreMarkedAndThePrematureBeatsAroundThemAreS) {
    testsupport::ScratchDir dir;
    const std::string d = dir.str();
    int code = -1;
    testsupport::RunCommand(kBin + "hx-synthrec --minutes 30 --af 10-20 --s-every 9 " + d + " syn", &code);
    ASSERT_EQ(code, 0);
    testsupport::RunCommand("cd " + d + " && " + kBin + "hx-analyse syn.X00 2>/dev/null", &code);
    ASSERT_EQ(code, 0);

    const std::string af = testsupport::RunCommand(kBin + "hx-ydump --af " + d + "/syn.Y00", &code);
    ASSERT_EQ(code, 0);
    long first = -1, last = -1;
    int stretchBeats = 0, total = -1, of = -1;
    std::istringstream in(af);
    for (std::string line; std::getline(in, line);) {
        long from = 0, to = 0;
        int beats = 0;
        if (std::sscanf(line.c_str(), "af %ld %ld %d", &from, &to, &beats) == 3) {
            if (first < 0) first = from;
            last = to;
            stretchBeats += beats;
        } else {
            std::sscanf(line.c_str(), "af_beats=%d of %d", &total, &of);
        }
    }
    ASSERT_GE(first, 0) << af;
    EXPECT_GE(first, 10 * kMinute) << af;
    EXPECT_LT(first, 11 * kMinute) << af;
    EXPECT_GT(last, 19 * kMinute) << af;
    EXPECT_LT(last, 20 * kMinute) << af;
    EXPECT_EQ(total, stretchBeats) << af;

    const std::vector<DUMP_BEAT> beats = Beats(testsupport::RunCommand(kBin + "hx-ydump " + d + "/syn.Y00", &code));
    ASSERT_EQ(static_cast<int>(beats.size()), of);
    int inside = 0;
    for (const DUMP_BEAT& b : beats) inside += b.position >= 10 * kMinute && b.position < 20 * kMinute;
    EXPECT_GT(total * 3, inside * 2) << "marked " << total << " of the " << inside << " beats of minutes 10 to 20";

    std::vector<long> premature, letters;
    std::istringstream ref(testsupport::ReadWholeFile(dir.path() / "syn.ref"));
    for (std::string line; std::getline(ref, line);) {
        long p = 0;
        char label = 0;
        if (std::sscanf(line.c_str(), "%ld %c", &p, &label) == 2 && label == 'S' &&
            (p < 10 * kMinute || p >= 20 * kMinute))
            premature.push_back(p);
    }
    for (const DUMP_BEAT& b : beats)
        if (b.letter == "S" && (b.position < 10 * kMinute || b.position >= 20 * kMinute)) letters.push_back(b.position);
    ASSERT_GT(premature.size(), 150u);
    for (long p : letters) EXPECT_TRUE(Near(premature, p)) << "S at " << p << " is no premature beat";
    // The SVES pass runs from the 37th beat to the 5th before the last, and its RR average
    // still holds the fibrillation's for a few beats after it: premature beats there may stay N.
    const long lastLabelled = beats[beats.size() - 5].position;
    for (long p : premature) {
        const bool open = p > beats[36].position && p <= lastLabelled &&
                          (p < 20 * kMinute || p > 20 * kMinute + 10 * 100);
        if (open) EXPECT_TRUE(Near(letters, p)) << "premature beat at " << p << " not labelled S";
    }
}

class RhythmRerunTest : public testsupport::AnalysedRecordSuite<RhythmRerunTest> {};

// The first analysis stores its beats in the recording's RR buffer; a second one reads them
// back onto its own beats: the same list, and a label edited in the buffer comes back.
TEST_F(RhythmRerunTest, ASecondAnalysisGivesTheFirstBeatListAndTakesTheLabelsStoredInTheRecording) {
    std::string firstDump, buffer, secondDump, thirdDump;
    ASSERT_EQ(Run(kBin + "hx-ydump " + Path("119.Y00"), &firstDump), 0);
    ASSERT_EQ(Run(kBin + "hx-recdump --rr-buffer " + Record(), &buffer), 0);
    const std::vector<DUMP_BEAT> first = Beats(firstDump);
    ASSERT_GT(first.size(), 1900u);

    // The buffer lists the first run's beats, position by position.
    std::vector<long> stored;
    std::istringstream in(buffer);
    for (std::string line; std::getline(in, line);) {
        long n = 0, p = 0;
        if (line[0] != '#' && std::sscanf(line.c_str(), "%ld %ld", &n, &p) == 2) stored.push_back(p);
    }
    ASSERT_EQ(stored.size(), first.size());
    for (std::size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], first[i].position) << i;

    ASSERT_EQ(Run("cd " + Path("") + " && " + kBin + "hx-analyse 119.X00", nullptr), 0);
    ASSERT_EQ(Run(kBin + "hx-ydump " + Path("119.Y00"), &secondDump), 0);
    EXPECT_EQ(secondDump, firstDump);

    // Beat 10 of the first record of the buffer relabelled V (label word 0x0008).
    std::string recording = testsupport::ReadWholeFile(Record());
    const std::size_t at = U32(recording, kInfoBlockOffset + kIbDataEnd);
    ASSERT_GE(U32(recording, kInfoBlockOffset + kIbBeatListBlocks), 1u);
    ASSERT_GE(static_cast<std::uint8_t>(recording.at(at + 4)), 11);
    ASSERT_EQ(first[10].label, "0x0002");
    recording.at(at + 6 + 10 * 8 + 2) = 0x08;
    recording.at(at + 6 + 10 * 8 + 3) = 0x00;
    testsupport::WriteWholeFile(Record(), recording);
    ASSERT_EQ(Run("cd " + Path("") + " && " + kBin + "hx-analyse 119.X00", nullptr), 0);
    ASSERT_EQ(Run(kBin + "hx-ydump " + Path("119.Y00"), &thirdDump), 0);
    const std::vector<DUMP_BEAT> third = Beats(thirdDump);
    ASSERT_EQ(third.size(), first.size());
    for (std::size_t i = 0; i < third.size(); ++i) {
        EXPECT_EQ(third[i].position, first[i].position) << i;
        EXPECT_EQ(third[i].label, i == 10 ? "0x0008" : first[i].label) << i;
    }
    EXPECT_EQ(third[10].letter, "V");
}
