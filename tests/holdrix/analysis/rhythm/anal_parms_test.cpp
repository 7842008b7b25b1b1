#include "holdrix/analysis/rhythm/anal_parms.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

using testsupport::InstallRuntimeTree;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WorkingDir;
using testsupport::WriteWholeFile;

namespace {

// The default record as it lies on disk, written out field by field.
std::string DefaultRecordBytes() {
    std::string b(92, '\0');
    auto u16 = [&](int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    auto u32 = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const int words[] = {8, 140, 8, 80, 5, 3, 16, 50, 250, 150, 3};
    for (int k = 0; k < 11; ++k) u16(2 * k, words[k]);
    u32(58, 291);
    u32(62, 1);
    for (int k = 0; k < 3; ++k) {
        b[86 + k] = char(80);
        b[89 + k] = char(30);
    }
    return b;
}

// A program folder with its settings record; parms.dat lies at ../PARAMS/parms.dat.
struct ProgramFolder {
    ScratchDir dir;
    std::filesystem::path release = InstallRuntimeTree(dir.path());
    WorkingDir cwd{release};
    SETTINGS_TYPE settings{"../params/Corventa.ini"};
    ProgramFolder() {
        Settings = &settings;
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        PendingPacemakerValue = kNoPendingPacemaker;
    }
    ~ProgramFolder() {
        Settings = nullptr;
        plat::SetMessageBoxEcho(true);
    }
    std::filesystem::path Parms() const { return dir.path() / "params" / "parms.dat"; }
    // A recording-sized file of marker bytes.
    std::filesystem::path MakeRecording(std::size_t size) const {
        std::filesystem::path p = dir.path() / "data" / "12011230.X26";
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 1);
        WriteWholeFile(p, bytes);
        return p;
    }
};

}  // namespace

TEST(AnalParms, DefaultsAreByteExactAndRoundTrip) {
    std::uint8_t bytes[kAnalParmsSize];
    EncodeAnalParms(DefaultAnalParms(), bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 92), DefaultRecordBytes());

    // Every byte of the record belongs to a field: any pattern survives decode and encode.
    std::uint8_t pattern[kAnalParmsSize];
    for (int i = 0; i < 92; ++i) pattern[i] = std::uint8_t(i * 37 + 11);
    std::uint8_t again[kAnalParmsSize];
    EncodeAnalParms(DecodeAnalParms(pattern), again);
    EXPECT_EQ(0, std::memcmp(pattern, again, 92));
    ANAL_PARMS_TYPE d = DecodeAnalParms(pattern);
    EXPECT_EQ(d.svesPrematurity, pattern[0] | pattern[1] << 8);
    EXPECT_EQ(d.stPointsLead2[1], std::uint32_t(pattern[38] | pattern[39] << 8 | pattern[40] << 16 | pattern[41] << 24));
    EXPECT_EQ(d.artefactPercent[2], pattern[91]);
}

TEST(AnalParms, SwitchesCountOnlyWith291) {
    ANAL_PARMS_TYPE p = DefaultAnalParms();
    p.intensivePtFilter = 1;
    EXPECT_TRUE(QrsMixClassificationOn(p));
    EXPECT_TRUE(IntensivePtFilterOn(p));
    p.flagsValid = 290;
    EXPECT_FALSE(QrsMixClassificationOn(p));
    EXPECT_FALSE(IntensivePtFilterOn(p));
    p.flagsValid = 291;
    p.qrsMixClassification = 0;
    p.intensivePtFilter = 0;
    EXPECT_FALSE(QrsMixClassificationOn(p));
    EXPECT_FALSE(IntensivePtFilterOn(p));
}

TEST(AnalParms, RecordBlockLayout) {
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = 1;
    block.parms = DefaultAnalParms();
    block.parms.notifyWindow = 0x01020304;
    std::uint8_t bytes[kRecordParamsBlockSize];
    std::memset(bytes, 0xEE, sizeof bytes);
    EncodeRecordParamsBlock(block, bytes);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    std::string expected = DefaultRecordBytes();
    expected[78] = 4, expected[79] = 3, expected[80] = 2, expected[81] = 1;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 4, 92), expected);
    for (int i = 96; i < 136; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Block offsets the analysis driver reads: 62 (291), 82 (the window), 90.. (percents).
    EXPECT_EQ(bytes[62] | bytes[63] << 8, 291);
    EXPECT_EQ(bytes[82], 4);
    EXPECT_EQ(bytes[90], 80);
    EXPECT_EQ(bytes[93], 30);
    RECORD_PARAMS_BLOCK back = DecodeRecordParamsBlock(bytes);
    EXPECT_EQ(back.holdsParams, 1u);
    EXPECT_EQ(back.parms.notifyWindow, 0x01020304u);
}

TEST(ParamsFile, CreateWritesTheDefaultsOverWhateverWasSaved) {
    ProgramFolder f;
    WriteWholeFile(f.Parms(), std::string(92, '\x55'));
    CreateParamsFile();
    EXPECT_EQ(ReadWholeFile(f.Parms()), DefaultRecordBytes());
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists(f.Parms().string() + ".tmp"));
}

// Each open copies its record's parameters here: a file that holds them already is not
// written again (no temporary file, no flush), so it keeps its inode, and a folder that
// cannot be written then gives no message.
TEST(ParamsFile, AFileThatHoldsTheParametersIsNotWrittenAgain) {
    ProgramFolder f;
    CreateParamsFile();
    const auto inode = [&] {
        struct stat st {};
        return ::stat(f.Parms().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    std::filesystem::create_directory(f.Parms().string() + ".tmp");
    CreateParamsFile();
    std::uint8_t record[kAnalParmsSize];
    std::memcpy(record, DefaultRecordBytes().data(), kAnalParmsSize);
    EXPECT_TRUE(CopyRecordParamsToFile(record));
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
    EXPECT_EQ(inode(), before);
    // A changed value is written: here it cannot be, and that is told.
    record[82] ^= 1;
    EXPECT_FALSE(CopyRecordParamsToFile(record));
    EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ReadWholeFile(f.Parms()), DefaultRecordBytes());
    std::filesystem::remove(f.Parms().string() + ".tmp");
    EXPECT_TRUE(CopyRecordParamsToFile(record));
    EXPECT_EQ(ReadWholeFile(f.Parms())[82], DefaultRecordBytes()[82] ^ 1);
}

// A parms.dat that cannot be written fails every start, read-out and open: one box names the
// file and the error, the failures after it go to the journal only, and a write that
// succeeds again lets the next failure be told.
TEST(ParamsFile, CreateFailureShowsTheMessageOnceAndKeepsTheFile) {
    ProgramFolder f;
    WriteWholeFile(f.Parms(), "old");
    // The temporary file beside it cannot be made: a folder holds its name.
    std::filesystem::create_directory(f.Parms().string() + ".tmp");
    const std::string told = "Params file can't created!\n\"" +
                             std::filesystem::absolute(f.Parms()).lexically_normal().string() +
                             "\" cannot be written: Is a directory (error 5)";
    for (int round = 0; round < 2; ++round) {
        CreateParamsFile();
        std::uint8_t record[kAnalParmsSize] = {};
        EXPECT_FALSE(CopyRecordParamsToFile(record));
        CreateParamsFile();
        auto boxes = plat::TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "ERROR");
        EXPECT_EQ(boxes[0].text, told);
        EXPECT_EQ(ReadWholeFile(f.Parms()), "old");
        // Written again, then failing again.
        std::filesystem::remove(f.Parms().string() + ".tmp");
        CreateParamsFile();
        EXPECT_EQ(ReadWholeFile(f.Parms()), DefaultRecordBytes());
        WriteWholeFile(f.Parms(), "old");
        std::filesystem::create_directory(f.Parms().string() + ".tmp");
    }
    const std::string journal = ReadWholeFile(f.dir.path() / "params" / "journal.txt");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = journal.find("parms.dat not written", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 6u) << journal;
}

TEST(ParamsFile, WriteAnalysisParamFileFillsTheBlockAt161) {
    ProgramFolder f;
    CreateParamsFile();
    auto rec = f.MakeRecording(2000);
    std::string before = ReadWholeFile(rec);
    EXPECT_EQ(WriteAnalysisParamFile(rec.string().c_str(), 0xA1B2C3D4), 0);
    std::string after = ReadWholeFile(rec);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 161), before.substr(0, 161));
    EXPECT_EQ(after.substr(297), before.substr(297));
    EXPECT_EQ(after.substr(161, 4), std::string("\x01\0\0\0", 4));
    std::string expected = DefaultRecordBytes();
    expected.replace(78, 4, "\xD4\xC3\xB2\xA1");
    EXPECT_EQ(after.substr(165, 92), expected);
    EXPECT_EQ(after.substr(257, 40), std::string(40, '\0'));
    // notifyWindow stays 0 in parms.dat.
    EXPECT_EQ(ReadWholeFile(f.Parms()), DefaultRecordBytes());
}

TEST(ParamsFile, PendingPacemakerValueIsAppliedOnce) {
    ProgramFolder f;
    CreateParamsFile();
    auto rec = f.MakeRecording(1000);
    PendingPacemakerValue = 1;
    WriteAnalysisParamFile(rec.string().c_str(), 0);
    EXPECT_EQ(PendingPacemakerValue, kNoPendingPacemaker);
    EXPECT_EQ(ReadWholeFile(f.Parms())[82], 1);
    EXPECT_EQ(ReadWholeFile(rec)[165 + 82], 1);

    // The dialog turns it off again; the next run without a patient read keeps that.
    std::string parms = ReadWholeFile(f.Parms());
    parms[82] = 0;
    WriteWholeFile(f.Parms(), parms);
    WriteAnalysisParamFile(rec.string().c_str(), 0);
    EXPECT_EQ(ReadWholeFile(rec)[165 + 82], 0);
    EXPECT_EQ(ReadWholeFile(f.Parms())[82], 0);
}

TEST(ParamsFile, BadFilesChangeNothing) {
    ProgramFolder f;
    plat::UseRealClock();
    plat::ResetThreadUi();
    plat::ClearAutomationScript();
    plat::TakeAutomationRecord();
    InstallProgramResources();
    const std::string ok = "dialog " + std::to_string(IDD_MESSAGE_ONE) + "\nclick 1\n";
    ASSERT_TRUE(plat::SetAutomationScript(ok + ok, nullptr));
    auto rec = f.MakeRecording(1000);
    std::string before = ReadWholeFile(rec);
    // No parms.dat: silent, nothing written.
    std::filesystem::remove(f.Parms());
    EXPECT_EQ(WriteAnalysisParamFile(rec.string().c_str(), 0), 0);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
    // A truncated parms.dat: reported, nothing written.
    WriteWholeFile(f.Parms(), DefaultRecordBytes().substr(0, 50));
    EXPECT_EQ(WriteAnalysisParamFile(rec.string().c_str(), 0), 0);
    EXPECT_EQ(ReadWholeFile(rec), before);
    // A missing recording: 0.
    CreateParamsFile();
    EXPECT_EQ(WriteAnalysisParamFile((f.dir.path() / "data" / "none.X26").string().c_str(), 0), 0);
    // A file too short to be a recording is not extended.
    auto small = f.MakeRecording(200);
    EXPECT_EQ(WriteAnalysisParamFile(small.string().c_str(), 0), 0);
    EXPECT_EQ(std::filesystem::file_size(small), 200u);
    EXPECT_TRUE(plat::AutomationFinished());
    std::vector<std::string> boxes;
    for (const auto& e : plat::TakeAutomationRecord())
        if (e.kind == "message-box") boxes.push_back(e.caption + " | " + e.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"ERROR | Params file is damaged!",
                                               "ERROR | Recording file is too short for its parameter block!"}));
    plat::ClearAutomationScript();
    plat::ResetThreadUi();
}

// While the record is loaded in the working files, the block goes into the working copy:
// the write-back at the end of the analysis replaces the disk file with that copy, and it
// must carry the block (marker 1 at 161) together with what the analysis changed there.
TEST(ParamsFile, WriteAnalysisParamFileWritesTheLoadedRecordsWorkingCopy) {
    ProgramFolder f;
    plat::ResetThreadUi();
    plat::ClearAutomationScript();
    InstallProgramResources();
    plat::SetTestClock({2026, 12, 12, 6, 8, 0, 0, 0});  // the copy worker's waits pass at once
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(8192, 8192, 8192);
    AllocMemoryFiles();
    ASSERT_EQ(MemFiles.available, 1);
    CreateParamsFile();
    std::string parms = ReadWholeFile(f.Parms());
    parms[2] = char(160);  // svtRate 160: criteria of the operator, not the defaults
    WriteWholeFile(f.Parms(), parms);
    auto rec = f.MakeRecording(2000);
    const std::string before = ReadWholeFile(rec);

    for (bool loadedFirst : {true, false}) {
        SCOPED_TRACE(loadedFirst ? "record loaded before" : "record not loaded yet");
        WriteWholeFile(rec, before);
        if (loadedFirst) {
            ASSERT_EQ(LoadMemoryFiles(rec.string().c_str()), 1);
            // The analysis changes the loaded recording too (its info block).
            FileHandle h = xFileOpen(rec.string().c_str(), "r+b");
            ASSERT_TRUE(IsMemoryFileHandle(h));
            ASSERT_EQ(xFileSeek(h, 1500, 0), 0);
            ASSERT_EQ(f_FileWrite("IB", 2, 1, h), 1u);
            xFileClose(h);
        } else {
            MemFiles.ramMode = 0;
        }
        EXPECT_EQ(WriteAnalysisParamFile(rec.string().c_str(), 0x00000102), 0);
        EXPECT_EQ(MemFiles.ramMode, 1);
        EXPECT_EQ(MemFiles.analysisState, kMemStateParamsWritten);
        EXPECT_STREQ(MemFiles.file[kMemX].diskPath, rec.string().c_str());
        ASSERT_EQ(FlushMemoryFiles(), 1);

        std::string after = ReadWholeFile(rec);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.substr(0, 161), before.substr(0, 161));
        EXPECT_EQ(after.substr(161, 4), std::string("\x01\0\0\0", 4));
        std::string expected = parms;
        expected.replace(78, 4, std::string("\x02\x01\0\0", 4));
        EXPECT_EQ(after.substr(165, 92), expected);
        EXPECT_EQ(after.substr(257, 40), std::string(40, '\0'));
        EXPECT_EQ(after.substr(1500, 2), loadedFirst ? "IB" : before.substr(1500, 2));
        EXPECT_EQ(after.substr(1502), before.substr(1502));
        FreeMemoryFiles();
        AllocMemoryFiles();
    }
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    plat::SetPhysicalMemoryOverride(0);
    plat::UseRealClock();
    plat::ResetThreadUi();
}
