// hx-analyse on damaged recordings, each made from a small synthetic one: the lock, the
// header and info-block offsets checked before anything is written, a cut recording, and
// the leftovers of a killed run. Every case asserts the message, the exit code and the
// recording's bytes afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "scratch_dir.h"
#include "tools/synthrec/synthetic_recording.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

std::uint32_t U32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}
void PutU32At(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
constexpr std::size_t kDataEndAt = kInfoBlockOffset + kIbDataEnd;

struct RUN {
    int exit;
    std::string err;
};

class DamagedRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SYNTHETIC_OPTIONS o;
        o.minutes = 3;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        fs::create_directories(dir_.path() / "clean");
        SETTINGS_TYPE settings((dir_.path() / "no.ini").c_str());
        Settings = &settings;
        const bool written = WriteSyntheticRecording(o, (dir_.path() / "clean").string(), "rec", &beats, &error);
        Settings = nullptr;
        ASSERT_TRUE(written) << error;
        clean_ = testsupport::ReadWholeFile(dir_.path() / "clean" / "rec.X00");
        // The heads of the minutes, from the project's own block index.
        auto index = std::make_unique<BLOCK_INDEX>();
        std::uint8_t header[kOldRecordHeaderSize];
        std::uint32_t spikes = 0;
        ASSERT_EQ(BuildBlockIndex(index.get(), header, (dir_.path() / "clean" / "rec.X00").c_str(), &spikes), 3);
        for (int m = 0; m < 3; ++m) minuteHead_.push_back(index->row[m][0]);
    }

    // `largestFile` > 0: no file of the run may grow past that many bytes (a full disk for
    // the files that would: their writes fail with EFBIG).
    RUN Analyse(const fs::path& folder, const std::string& arguments = "", long largestFile = 0) {
        const std::string limit =
            largestFile > 0 ? "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(largestFile) + " " : "";
        const std::string command = "cd '" + folder.string() + "' && " + limit + "'" + std::string(HOLDRIX_BINARY_DIR) +
                                    "/bin/hx-analyse' " + arguments + " rec.X00 > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1000, testsupport::ReadWholeFile(folder / "err.txt")};
    }

    fs::path Folder(const std::string& name, const Bytes& recording) {
        const fs::path folder = dir_.path() / name;
        fs::create_directories(folder);
        testsupport::WriteWholeFile(folder / "rec.X00", recording);
        return folder;
    }

    testsupport::ScratchDir dir_;
    Bytes clean_;
    std::vector<std::uint32_t> minuteHead_;
};

struct REFUSED_CASE {
    const char* name;
    std::function<void(Bytes&, const std::vector<std::uint32_t>&)> damage;
    const char* message;
};

// Each damaged recording is refused before anything is written: the parameter block too
// stays as it was, and neither result file nor a temporary appears.
TEST_F(DamagedRecordingTest, ARecordingThatFailsTheCheckIsRefusedAndLeftByteForByte) {
    const std::vector<REFUSED_CASE> cases = {
        {"data end past the file", [](Bytes& b, auto&) { PutU32At(b, kDataEndAt, 0xFFFFFFFFu); },
         "its data end (4294967295) lies behind the end of the file"},
        {"data end on a minute inside the signal", [](Bytes& b, auto& m) { PutU32At(b, kDataEndAt, m[1]); },
         "lies inside the signal data; it was not changed."},
        {"data end inside a minute", [](Bytes& b, auto& m) { PutU32At(b, kDataEndAt, m[1] + 1000); },
         "lies inside the signal data or a block there is damaged"},
        {"data end before the signal", [](Bytes& b, auto&) { PutU32At(b, kDataEndAt, 5000); },
         "its data end (5000) lies before its first signal block"},
        {"first block past the file", [](Bytes& b, auto&) { PutU32At(b, 14, 0xFFFFFFF0u); },
         "its first signal block offset (4294967280) lies outside the signal data"},
        {"first block inside the info block", [](Bytes& b, auto&) { PutU32At(b, 14, 400); },
         "its first signal block offset (400) lies outside the signal data"},
        {"older layout marker", [](Bytes& b, auto&) { b[10] = 1; }, "has the older layout"},
        {"state byte of no recording", [](Bytes& b, auto&) { b[0] = 'x'; }, "its state byte (120) is not a recording's"},
        {"format mark of no recording", [](Bytes& b, auto&) { PutU32At(b, 1, 12345); },
         "its format mark (12345) is not a recording's"},
        {"cut inside the info block", [](Bytes& b, auto&) { b.resize(100000); }, "is too short to be a recording"},
        {"no whole minute", [](Bytes& b, auto& m) { b.resize(m[0] + 200); }, "holds no whole minute of signal"},
    };
    for (const REFUSED_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = clean_;
        c.damage(damaged, minuteHead_);
        const fs::path folder = Folder(std::string("refused-") + std::to_string(&c - cases.data()), damaged);
        const RUN run = Analyse(folder);
        EXPECT_EQ(run.exit, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.X00") == damaged) << "the recording changed";
        EXPECT_FALSE(fs::exists(folder / "rec.Y00"));
        EXPECT_FALSE(fs::exists(folder / "rec.Q00"));
        EXPECT_EQ(testsupport::FilesEndingIn(folder, ".tmp"), "");
    }
}

// A recording cut inside its third minute: the two whole minutes are analysed, the cut is
// said with its minute and exit 3, and the recording changes exactly so: the parameter
// block and the info block's result fields, the data end set to the cut, and the compact
// beat list appended there. Header and signal bytes stay as they were.
TEST_F(DamagedRecordingTest, ACutRecordingIsAnalysedUpToTheCutAndSaysWhere) {
    Bytes cut = clean_.substr(0, minuteHead_[2] + 1500);
    const fs::path folder = Folder("cut", cut);
    const RUN run = Analyse(folder);
    EXPECT_EQ(run.exit, 3) << run.err;
    EXPECT_NE(run.err.find("ends inside minute 3: its signal data is cut or damaged there. Only the 2 whole minutes"),
              std::string::npos)
        << run.err;
    EXPECT_NE(testsupport::ReadWholeFile(folder / "out.txt").find("minutes=2 "), std::string::npos);
    // Said once, as a warning: no error claims the cut recording was refused.
    EXPECT_EQ(run.err.find("[ERROR]"), std::string::npos) << run.err;
    const std::size_t said = run.err.find("ends inside minute 3");
    EXPECT_EQ(run.err.find("ends inside minute 3", said + 1), std::string::npos) << run.err;
    const Bytes after = testsupport::ReadWholeFile(folder / "rec.X00");
    ASSERT_GT(after.size(), cut.size());
    EXPECT_EQ((after.size() - cut.size()) % kCompactBlockSize, 0u);
    EXPECT_TRUE(after.compare(0, kRecordHeaderSize, cut, 0, kRecordHeaderSize) == 0) << "header";
    EXPECT_TRUE(after.compare(kFirstSignalBlockOffset, cut.size() - kFirstSignalBlockOffset, cut,
                              kFirstSignalBlockOffset, cut.size() - kFirstSignalBlockOffset) == 0)
        << "signal bytes";
    EXPECT_EQ(U32(after, kDataEndAt), cut.size());
    EXPECT_EQ(U32(after, kInfoBlockOffset + kIbBeatListPresent), 1u);
    EXPECT_EQ(U32(after, kInfoBlockOffset + kIbBeatListBlocks), (after.size() - cut.size()) / kCompactBlockSize);
    EXPECT_TRUE(fs::exists(folder / "rec.Y00"));
    EXPECT_TRUE(fs::exists(folder / "rec.Q00"));
    // Analysed again, the cut is said again and the list is written at the same place.
    const RUN again = Analyse(folder);
    EXPECT_EQ(again.exit, 3) << again.err;
    EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.X00") == after);
}

// Another run holding the recording: refused at once, nothing written. Leftovers of a
// killed run (its temporaries) with nobody holding the lock: removed, and the result is the
// clean run's, byte for byte.
TEST_F(DamagedRecordingTest, ARecordingBeingAnalysedIsRefusedAndLeftoversOfAKilledRunAreRemoved) {
    const fs::path reference = Folder("reference", clean_);
    ASSERT_EQ(Analyse(reference).exit, 0);

    const fs::path busy = Folder("busy", clean_);
    std::string refusal;
    ASSERT_EQ(ClaimRecording((busy / "rec.X00").c_str(), &refusal), 1) << refusal;
    const RUN refused = Analyse(busy);
    ReleaseRecording();
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.err.find("is being analysed by another run; it was not changed."), std::string::npos)
        << refused.err;
    EXPECT_TRUE(testsupport::ReadWholeFile(busy / "rec.X00") == clean_);
    EXPECT_FALSE(fs::exists(busy / "rec.Y00"));

    const fs::path left = Folder("left", clean_);
    testsupport::WriteWholeFile(left / "rec.Y00.tmp", "half a result file");
    testsupport::WriteWholeFile(left / "rec.Q00.tmp", "half a mix file");
    testsupport::WriteWholeFile(left / "rec.Q00", "an old mix file");
    const RUN run = Analyse(left);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(testsupport::FilesEndingIn(left, ".tmp"), "");
    for (const char* name : {"rec.X00", "rec.Y00", "rec.Q00"})
        EXPECT_TRUE(testsupport::ReadWholeFile(left / name) == testsupport::ReadWholeFile(reference / name)) << name;
}

// A disk that fills while the result is written: the stages' writes into the result file
// fail in the middle. The half result never takes the result's name (it used to, and the
// run failed only later, in the write-back into the recording, leaving the half result and
// a half beat list behind the signal): the run says the error and exits 1, the temporaries
// go, an earlier result stays byte for byte, and the recording keeps its length (only the
// parameter block may have been set to the defaults, as the message says). With room again
// the next run equals the clean run.
TEST_F(DamagedRecordingTest, AResultThatCannotBeWrittenWholeNeverTakesTheResultsName) {
    const fs::path reference = Folder("reference", clean_);
    ASSERT_EQ(Analyse(reference).exit, 0);
    const Bytes cleanX = testsupport::ReadWholeFile(reference / "rec.X00");
    const Bytes cleanY = testsupport::ReadWholeFile(reference / "rec.Y00");
    const Bytes cleanQ = testsupport::ReadWholeFile(reference / "rec.Q00");
    // Every file but the result fits: the result's writes fail in its last section, the
    // event list, which the event stage writes behind the class tables.
    const long limit = static_cast<long>(cleanY.size()) - 50;
    ASSERT_GT(limit, static_cast<long>(std::max(cleanX.size(), cleanQ.size())));
    struct CASE {
        const char* name;
        bool analysedBefore;
    } cases[] = {{"first analysis", false}, {"analysed before", true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(std::string("full-") + (c.analysedBefore ? "again" : "first"), clean_);
        if (c.analysedBefore) {
            testsupport::WriteWholeFile(folder / "rec.X00", cleanX);
            testsupport::WriteWholeFile(folder / "rec.Y00", cleanY);
            testsupport::WriteWholeFile(folder / "rec.Q00", cleanQ);
        }
        const Bytes before = testsupport::ReadWholeFile(folder / "rec.X00");
        const RUN run = Analyse(folder, "", limit);
        EXPECT_EQ(run.exit, 1) << run.err;
        EXPECT_NE(run.err.find("The analysis result could not be written (error 27); no result file was replaced."),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("only its parameter block was set to the defaults"), std::string::npos) << run.err;
        EXPECT_EQ(testsupport::FilesEndingIn(folder, ".tmp"), "");
        EXPECT_EQ(testsupport::FilesEndingIn(folder, ".old"), "");
        if (c.analysedBefore) {
            EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.Y00") == cleanY) << "the earlier result changed";
            EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.Q00") == cleanQ) << "the earlier mix file changed";
        } else {
            EXPECT_FALSE(fs::exists(folder / "rec.Y00"));
            EXPECT_FALSE(fs::exists(folder / "rec.Q00"));
        }
        Bytes after = testsupport::ReadWholeFile(folder / "rec.X00");
        ASSERT_EQ(after.size(), before.size());
        after.replace(161, 136, before.substr(161, 136));
        EXPECT_TRUE(after == before) << "the recording changed outside its parameter block";

        const RUN again = Analyse(folder);
        EXPECT_EQ(again.exit, 0) << again.err;
        if (!c.analysedBefore)
            for (const char* name : {"rec.X00", "rec.Y00", "rec.Q00"})
                EXPECT_TRUE(testsupport::ReadWholeFile(folder / name) == testsupport::ReadWholeFile(reference / name))
                    << name;
    }
}

// --keep-params analyses with the block as it stands: a block without its validity word
// is refused with "Invalid PARMS!" and nothing is written.
TEST_F(DamagedRecordingTest, KeptParametersThatAreInvalidChangeNothing) {
    Bytes bad = clean_;
    std::memset(&bad[161], 0, 4);
    const fs::path folder = Folder("parms", bad);
    const RUN run = Analyse(folder, "--keep-params");
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("Invalid PARMS!"), std::string::npos) << run.err;
    EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.X00") == bad);
    EXPECT_EQ(testsupport::FilesEndingIn(folder, ".tmp"), "");
}

}  // namespace
