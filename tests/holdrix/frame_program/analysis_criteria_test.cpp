// The analysis criteria a recording carries in its parameter block (136 bytes at offset 161),
// followed through whole runs of the holdrix program: Open Data analyses the recording, the
// working files are written back at the end, and the block must still be there for the next
// analysis.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlockAt = 161, kBlockSize = 136, kRecordAt = 4, kRecordSize = 92, kWindowAt = 78;
constexpr std::size_t kHeaderCopyAt = 246;  // the result file's copy of the record

void PutU16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
std::uint32_t GetU32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The parameter record, field by field: the ten thresholds and the coarseness, the ST points,
// the switches behind the magic 291, and the per-channel percents (each channel's
// perChannelStep above the one before).
std::string Criteria(const unsigned (&words)[11], std::uint32_t qrsMix, std::uint32_t ptFilter, std::uint32_t pacer,
                     unsigned char match, unsigned char artefact, int perChannelStep) {
    std::string r(kRecordSize, '\0');
    for (int k = 0; k < 11; ++k) PutU16(r, 2 * k, words[k]);
    PutU32(r, 58, 291);
    PutU32(r, 62, qrsMix);
    PutU32(r, 66, ptFilter);
    PutU32(r, 82, pacer);
    for (int k = 0; k < 3; ++k) {
        r[86 + k] = char(match + k * perChannelStep);
        r[89 + k] = char(artefact + k * perChannelStep);
    }
    return r;
}

std::string DefaultCriteria() { return Criteria({8, 140, 8, 80, 5, 3, 16, 50, 250, 150, 3}, 1, 0, 0, 80, 30, 0); }

// The record with its window field blanked (the program writes its main window there).
std::string WithoutWindow(std::string record) {
    PutU32(record, kWindowAt, 0);
    return record;
}

class AnalysisCriteriaRun : public ::testing::Test {
protected:
    void SetUp() override {
        release = testsupport::InstallRuntimeTree(dir.path());
        const fs::path data = dir.path() / "data";
        const std::string command = "'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-synthrec' --minutes 2 '" +
                                    data.string() + "' 12011230 > '" + (dir.path() / "synth.out").string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadWholeFile(dir.path() / "synth.out");
        x = data / "12011230.X00";
        y = data / "12011230.Y00";
        q = data / "12011230.Q00";
        ASSERT_TRUE(fs::exists(x));
        // The record browser lists a recording that names its patient.
        const std::string tag = "'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-records' tag '" + x.string() +
                                "' 'Criteria Test' 12011230 > '" + (dir.path() / "tag.out").string() + "' 2>&1";
        ASSERT_EQ(std::system(tag.c_str()), 0) << testsupport::ReadWholeFile(dir.path() / "tag.out");
    }
    // Open Data on the only recording, its analysis, Exit: as the shipped analyse.script.
    void RunOpenData() {
        fs::remove(y);
        fs::remove(q);
        ASSERT_EQ(testsupport::RunProgram(release, "--script analyse.script"), 0)
            << testsupport::ReadWholeFile(release / "program.out");
        ASSERT_TRUE(fs::exists(y)) << testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    }
    std::string Block() { return testsupport::ReadWholeFile(x).substr(kBlockAt, kBlockSize); }
    std::string HeaderCopy() { return testsupport::ReadWholeFile(y).substr(kHeaderCopyAt, kRecordSize); }
    // The block as the program writes it: marker 1, the record with the main window, zeros.
    void ExpectBlockHolds(const std::string& record) {
        const std::string block = Block();
        EXPECT_EQ(GetU32(block, 0), 1u);
        EXPECT_EQ(WithoutWindow(block.substr(kRecordAt, kRecordSize)), WithoutWindow(record));
        EXPECT_NE(GetU32(block, kRecordAt + kWindowAt), 0u) << "the main window's id";
        EXPECT_EQ(block.substr(kRecordAt + kRecordSize), std::string(kBlockSize - kRecordAt - kRecordSize, '\0'));
        // The analysis took its criteria from this block.
        EXPECT_EQ(HeaderCopy(), block.substr(kRecordAt, kRecordSize));
    }

    testsupport::ScratchDir dir;
    fs::path release, x, y, q;
};

TEST_F(AnalysisCriteriaRun, TheBlockSurvivesTheWriteBackAndFeedsTheNextAnalysis) {
    // A recording never analysed: its first analysis writes the defaults into the block,
    // and the write-back at the end of the run keeps them there.
    ASSERT_EQ(GetU32(Block(), 0), 0u);
    RunOpenData();
    ExpectBlockHolds(DefaultCriteria());

    // The operator's criteria in the recording: none of them a default.
    const std::string criteria = Criteria({9, 160, 7, 100, 4, 5, 13, 40, 300, 200, 5}, 0, 1, 1, 70, 20, 5);
    std::string recording = testsupport::ReadWholeFile(x);
    std::string block(kBlockSize, '\0');
    PutU32(block, 0, 1);
    block.replace(kRecordAt, kRecordSize, criteria);
    recording.replace(kBlockAt, kBlockSize, block);
    testsupport::WriteWholeFile(x, recording);

    // Each program start writes the defaults into parms.dat; Open Data takes the recording's
    // criteria instead, analyses with them and writes them back byte for byte.
    RunOpenData();
    ExpectBlockHolds(criteria);
    const std::string afterFirst = Block();
    // A second analysis, in a new run, finds them again.
    RunOpenData();
    ExpectBlockHolds(criteria);
    EXPECT_EQ(Block(), afterFirst);
}

}  // namespace
