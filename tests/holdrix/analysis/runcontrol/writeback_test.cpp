#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "foreign_lock.h"
#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/result_writeback.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/analysis/run/reanalysis.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "platform/kernel/file.h"
#include "tests/holdrix/analysis/mixer/mixer_fixture.h"
#include "tests/holdrix/analysis/mixer/record_params_fixture.h"
#include "tools/synthrec/synthetic_recording.h"

namespace fs = std::filesystem;

namespace {

// Info-block offsets (the block starts at file offset 132).
constexpr long kInfoBlockOffset = 132;
constexpr std::size_t kIbBeatListPresent = 1100, kIbDataEnd = 1104, kIbBeatListBlocks = 1108;
constexpr std::size_t kIbClassSummariesFilled = 7235, kIbClassSummaries = 7259, kIbTrendSlots = 113755;
constexpr std::size_t kCompactBlockSize = 870;
constexpr std::uint16_t kCompactLabelMask = 0x337F;  // what a compact entry keeps of a label

std::uint32_t GetU32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

int Stages(int stage, long, void* user) {
    static_cast<std::vector<int>*>(user)->push_back(stage);
    return 1;
}

std::uint32_t U32(const std::string& file, std::size_t blockOffset) {
    return GetU32(reinterpret_cast<const std::uint8_t*>(file.data()) + kInfoBlockOffset + blockOffset);
}

// A synthetic recording analysed once.
class WriteBackTest : public AnalysisRuntimeTest {
protected:
    void SetUp() override {
        AnalysisRuntimeTest::SetUp();
        SetAnalysisProgressHook(Stages, &stages_);
        MakeRecording("wb", 4, 7);
    }
    // The synthetic recording of that name and length becomes rec_, with the default parameters.
    void MakeRecording(const std::string& name, int minutes, int ventricularEvery) {
        SYNTHETIC_OPTIONS o;
        o.minutes = minutes;
        o.ventricularEvery = ventricularEvery;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        ASSERT_TRUE(WriteSyntheticRecording(o, dir_.path().string(), name, &beats, &error)) << error;
        rec_ = (dir_.path() / (name + ".X00")).string();
        GiveParameters(false);
        originalSize_ = fs::file_size(rec_);
    }
    void TearDown() override {
        SetAnalysisProgressHook(nullptr, nullptr);
        AnalysisRuntimeTest::TearDown();
    }
    void GiveParameters(bool qrsMixSwitch) {
        RECORD_PARAMS_BLOCK block = DefaultParamsBlock();
        block.parms.flagsValid = kParmsValidMagic;
        block.parms.qrsMixClassification = qrsMixSwitch ? 1 : 0;
        WriteRecordParams(rec_, block);
    }
    std::vector<std::uint16_t> Labels() {
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> beats;
        std::string error;
        EXPECT_TRUE(ReadBeatList(MakeResultFileName(rec_, 'Y'), &h, &beats, &error)) << error;
        std::vector<std::uint16_t> labels;
        for (const auto& b : beats) labels.push_back(b.record.label);
        return labels;
    }
    std::vector<int> stages_;
    std::string rec_;
    std::uintmax_t originalSize_ = 0;
};

TEST_F(WriteBackTest, FirstWriteBackAppendsTheBeatListAndLaterOnesRewriteItInPlace) {
    EXPECT_EQ(IH_RR_test(rec_.c_str()), 1) << "no results yet";
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::vector<int> order = {0, 1, 2, 3, 3, 3, 3, 4, 5, 7, 6, 8, 9, 10};
    EXPECT_EQ(stages_, order);
    std::string file = testsupport::ReadWholeFile(rec_);
    const std::uint32_t blocks = U32(file, kIbBeatListBlocks);
    ASSERT_GT(blocks, 0u);
    EXPECT_EQ(U32(file, kIbBeatListPresent), 1u);
    EXPECT_EQ(U32(file, kIbDataEnd), originalSize_) << "the list starts at the recording's old end";
    EXPECT_EQ(file.size(), originalSize_ + blocks * kCompactBlockSize);
    EXPECT_EQ(U32(file, kIbClassSummariesFilled), 1u);
    EXPECT_EQ(IH_RR_test(rec_.c_str()), 0);

    // The compact list holds the beats of the result file.
    const auto* first = reinterpret_cast<const std::uint8_t*>(file.data()) + originalSize_;
    const std::uint16_t count = GetU16(first + 4);
    const auto labels = Labels();
    ASSERT_GT(count, 0);
    ASSERT_GE(labels.size(), count);
    for (int k = 0; k < count; ++k) EXPECT_EQ(GetU16(first + 6 + 8 * k + 2), labels[k] & kCompactLabelMask) << k;

    // A second run writes at the same place: the file does not grow.
    ASSERT_EQ(UpdateTheIH(rec_.c_str(), kUpdateFull), 1);
    file = testsupport::ReadWholeFile(rec_);
    EXPECT_EQ(U32(file, kIbDataEnd), originalSize_);
    EXPECT_EQ(file.size(), originalSize_ + blocks * kCompactBlockSize);
}

TEST_F(WriteBackTest, EventWriteBackKeepsClassStatisticsMinuteRowsAndTheDiagnosisTable) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    std::string file = testsupport::ReadWholeFile(rec_);
    // Mark the diagnosis table's tail, the class statistics and a minute row.
    const std::size_t marks[] = {7050, 7234, kIbClassSummariesFilled, kIbClassSummaries + 3, kIbTrendSlots + 20};
    for (std::size_t m : marks) file[kInfoBlockOffset + m] = 0x5A;
    testsupport::WriteWholeFile(rec_, file);
    ASSERT_EQ(UpdateTheIH(rec_.c_str(), kUpdateEvents), 1);
    file = testsupport::ReadWholeFile(rec_);
    for (std::size_t m : marks) EXPECT_EQ(static_cast<std::uint8_t>(file[kInfoBlockOffset + m]), 0x5A) << m;
    // A full write-back rebuilds the class statistics but never touches the diagnosis table.
    ASSERT_EQ(UpdateTheIH(rec_.c_str(), kUpdateFull), 1);
    file = testsupport::ReadWholeFile(rec_);
    EXPECT_EQ(static_cast<std::uint8_t>(file[kInfoBlockOffset + 7050]), 0x5A);
    EXPECT_EQ(static_cast<std::uint8_t>(file[kInfoBlockOffset + 7234]), 0x5A);
    EXPECT_EQ(U32(file, kIbClassSummariesFilled), 1u);
}

TEST_F(WriteBackTest, ClassReanalysisWithTheQrsMixSwitchChangesNoLabel) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const auto before = Labels();
    const std::string y = testsupport::ReadWholeFile(MakeResultFileName(rec_, 'Y'));
    GiveParameters(true);
    stages_.clear();
    ASSERT_EQ(ReanalyseClasses(rec_.c_str()), 1);
    EXPECT_EQ(stages_, (std::vector<int>{0, 10}));
    EXPECT_EQ(Labels(), before);
    EXPECT_EQ(testsupport::ReadWholeFile(MakeResultFileName(rec_, 'Y')), y) << "the result file is left as it was";
}

TEST_F(WriteBackTest, EachReanalysisRunsThroughItsStagesOnTheStoredClassTable) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    ASSERT_EQ(ReanalyseClasses(rec_.c_str()), 1);
    EXPECT_FALSE(Labels().empty());
    stages_.clear();
    ASSERT_EQ(ReanalyseMisc(rec_.c_str()), 1);
    EXPECT_EQ(stages_, (std::vector<int>{0, 7, 6, 8, 9, 10}));
    stages_.clear();
    ASSERT_EQ(ReanalyseEvents(rec_.c_str()), 1);
    EXPECT_EQ(stages_, (std::vector<int>{0, 8, 10}));
}

// While another process analyses the recording (it holds the recording's lock), every
// re-analysis refuses with the lock's message and leaves the recording and its result
// file byte for byte; once the lock is gone it runs.
TEST_F(WriteBackTest, AReanalysisOfARecordingAnotherRunHoldsIsRefusedAndChangesNothing) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string yName = MakeResultFileName(rec_, 'Y');
    const std::string x = testsupport::ReadWholeFile(rec_), y = testsupport::ReadWholeFile(yName);
    const struct {
        const char* name;
        int (*run)(const char*);
    } drivers[] = {{"class", ReanalyseClasses}, {"misc", ReanalyseMisc}, {"event", ReanalyseEvents}};
    {
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock(rec_, "recording"));
        ASSERT_TRUE(other.held());
        for (const auto& d : drivers) {
            SCOPED_TRACE(d.name);
            ExpectBoxes(1);
            stages_.clear();
            EXPECT_EQ(d.run(rec_.c_str()), 0);
            EXPECT_EQ(Boxes(), (std::vector<std::string>{"ERROR | The recording \"" + rec_ +
                                                         "\" is being analysed by another run; it was not changed."}));
            EXPECT_TRUE(stages_.empty()) << "no stage ran";
            EXPECT_EQ(testsupport::ReadWholeFile(rec_), x);
            EXPECT_EQ(testsupport::ReadWholeFile(yName), y);
        }
    }
    for (const auto& d : drivers) EXPECT_EQ(d.run(rec_.c_str()), 1) << d.name;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(WriteBackTest, ClassReanalysisKeepsTheLabelsTheOperatorSet) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    // The operator relabels beat 10 as V (0x0001 marks the operator's label).
    const std::string y = MakeResultFileName(rec_, 'Y');
    std::string file = testsupport::ReadWholeFile(y);
    const std::size_t at = 53226 + 10 + 10 * 169 + 4;
    file[at] = 0x09, file[at + 1] = 0;
    testsupport::WriteWholeFile(y, file);
    ASSERT_EQ(ReanalyseClasses(rec_.c_str()), 1);
    EXPECT_EQ(Labels()[10], 0x0009);
}

TEST_F(WriteBackTest, ALoadedRecordGetsItsResultInTheWorkingFilesAndTheOldFileStaysUntilTheWriteBack) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string y = MakeResultFileName(rec_, 'Y');
    const std::string before = testsupport::ReadWholeFile(y);
    const std::string q = MakeResultFileName(rec_, 'Q');
    const std::string qBefore = testsupport::ReadWholeFile(q);
    // Longer files from before are what the buffers hold: the new ones must not keep their tails.
    testsupport::WriteWholeFile(y, before + std::string(5000, 'T'));
    testsupport::WriteWholeFile(q, qBefore + std::string(5000, 'T'));
    SetMemoryFileSizes(40u << 20, 20u << 20, 4u << 20);
    AllocMemoryFiles();
    ASSERT_EQ(LoadMemoryFiles(rec_.c_str()), 1);
    ASSERT_TRUE(MemFiles.ramMode);
    // The disk's file keeps its longer contents from before the load until the write-back.
    // (It is not marked by a write after the load: the write-back leaves a file that another
    // program changed after the load as that program left it.)
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
    EXPECT_EQ(testsupport::ReadWholeFile(y), before + std::string(5000, 'T'))
        << "the old result stays on disk while the new one is in RAM";
    EXPECT_TRUE(MemFiles.file[kMemY].modified);
    EXPECT_EQ(FlushMemoryFiles(), 1);
    const std::string after = testsupport::ReadWholeFile(y);
    EXPECT_EQ(after.substr(0, 1), "3");
    EXPECT_EQ(after.size(), static_cast<std::size_t>(MemFiles.file[kMemY].dataEnd - MemFiles.file[kMemY].start));
    EXPECT_EQ(after.size(), before.size());
    // The same items without the old tail; the second run carried the first run's beat list
    // (the recording's RR buffer) onto them, so only their class words may differ.
    const std::string qAfter = testsupport::ReadWholeFile(q);
    ASSERT_EQ(qAfter.size(), qBefore.size());
    for (std::size_t item = 0; item + kQrsMixItemSize <= qAfter.size(); item += kQrsMixItemSize)
        ASSERT_EQ(qAfter.substr(item + 6, kQrsMixItemSize - 6), qBefore.substr(item + 6, kQrsMixItemSize - 6)) << item;
    // The recording's write-back went into its buffer and reached the disk with it.
    EXPECT_EQ(U32(testsupport::ReadWholeFile(rec_), kIbBeatListPresent), 1u);
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
}

TEST_F(WriteBackTest, AFailedWriteBackFailsTheRunBeforeItsEnd) {
    // The 'Q' name is taken by a folder: the QRS-mix file cannot be written.
    fs::create_directory(MakeResultFileName(rec_, 'Q'));
    ExpectBoxes(1);
    EXPECT_EQ(RunAnalysis(owner_, rec_.c_str()), 0);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ERROR | The QRS-mix file \"" + MakeResultFileName(rec_, 'Q') +
                            "\" could not be stored! The recording stays without a result.");
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
    EXPECT_TRUE(stages_.empty() || stages_.back() != 10);
    EXPECT_FALSE(fs::exists(MakeResultFileName(rec_, 'Y')) && IH_RR_test(rec_.c_str()) == 0);
}

// A QRS-mix file that cannot be stored after the new result was: the earlier result goes
// back beside its own QRS-mix file, and with no earlier result none is left; nothing of the
// run stays behind.
TEST_F(WriteBackTest, AFailedQrsMixRenamePutsTheEarlierResultBack) {
    const std::string yName = MakeResultFileName(rec_, 'Y'), qName = MakeResultFileName(rec_, 'Q');
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string earlierY = testsupport::ReadWholeFile(yName);
    // The 'Q' name taken by a folder (the earlier QRS-mix file moved aside): its rename fails.
    fs::rename(qName, qName + ".aside");
    fs::create_directory(qName);
    ExpectBoxes(1);
    EXPECT_EQ(RunAnalysis(owner_, rec_.c_str()), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"ERROR | The QRS-mix file \"" + qName +
                                                 "\" could not be stored! The recording keeps its earlier result."}));
    EXPECT_EQ(testsupport::ReadWholeFile(yName), earlierY);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".old"), "");

    // No earlier result.
    fs::remove(yName);
    ExpectBoxes(1);
    EXPECT_EQ(RunAnalysis(owner_, rec_.c_str()), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"ERROR | The QRS-mix file \"" + qName +
                                                 "\" could not be stored! The recording stays without a result."}));
    EXPECT_FALSE(fs::exists(yName));
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
}

// A run killed between the renames of the result and the QRS-mix file, with an earlier
// result kept under its second name: the next load puts the earlier result back beside its
// own QRS-mix file and says so; every leftover goes.
TEST_F(WriteBackTest, ALoadAfterAKillBetweenTheRenamesPutsTheEarlierResultBack) {
    const std::string yName = MakeResultFileName(rec_, 'Y'), qName = MakeResultFileName(rec_, 'Q');
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string earlierY = testsupport::ReadWholeFile(yName), earlierQ = testsupport::ReadWholeFile(qName);
    // What the kill left: the earlier result under its second name, a new result, the new
    // QRS-mix file under its temporary name.
    fs::copy_file(yName, ResultKeepName(rec_.c_str()));
    testsupport::WriteWholeFile(yName, "new result");
    testsupport::WriteWholeFile(ResultTempName(rec_.c_str(), 'Q'), "new mix");
    // And a copy of the recording that a whole rewrite (the admission check at an earlier
    // load) left when it was killed; another recording's copy, which a live run may be
    // writing now, is not this load's to remove.
    const std::string copy = rec_ + ".Ab12Cd.tmp";
    testsupport::WriteWholeFile(copy, "half a recording");
    testsupport::WriteWholeFile(dir_.path() / "other.X00.Ab12Cd.tmp", "another run's copy");
    const std::string text = CheckResultFilesAtLoad(rec_.c_str());
    EXPECT_NE(text.find("\"" + copy + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find("other.X00"), std::string::npos) << text;
    // Said as the kill between the renames it was, with what the repair did.
    EXPECT_NE(text.find("An analysis of this recording was killed between storing its result file and its QRS-mix "
                        "file. The result files were restored from what the dead run left: the earlier result \"" +
                        yName + "\" was put back beside its QRS-mix file \"" + qName + "\"; the dead run's files were removed:"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("temporary files were removed"), std::string::npos) << text;
    EXPECT_EQ(text.find("without its QRS-mix file"), std::string::npos) << text;
    EXPECT_EQ(testsupport::ReadWholeFile(yName), earlierY);
    EXPECT_EQ(testsupport::ReadWholeFile(qName), earlierQ);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "other.X00.Ab12Cd.tmp");
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".old"), "");
}

// The new pair is renamed into place and only then written into the recording. When that
// write fails (here the recording's data end word is spoilt while the run is at its last
// stage, so the write-back refuses the recording), the recording is left as it was and the
// earlier pair comes back byte for byte; a first analysis leaves no result. Nothing of the
// run stays ("*.tmp", "*.old"), and the message says which.
struct SPOIL_AT_HRV {
    std::string recording;
    std::string spoilt;  // the recording as the spoiling left it
};

int SpoilDataEndAtHrv(int stage, long, void* user) {
    auto* s = static_cast<SPOIL_AT_HRV*>(user);
    if (stage != kStageHrv) return 1;
    std::string bytes = testsupport::ReadWholeFile(s->recording);
    for (int i = 0; i < 4; ++i) bytes[kInfoBlockOffset + kIbDataEnd + i] = static_cast<char>(0xFF);
    testsupport::WriteWholeFile(s->recording, bytes);
    s->spoilt = bytes;
    return 1;
}

TEST_F(WriteBackTest, AResultThatCannotGoIntoTheRecordingPutsTheEarlierPairBack) {
    const std::string yName = MakeResultFileName(rec_, 'Y'), qName = MakeResultFileName(rec_, 'Q');
    const std::string original = testsupport::ReadWholeFile(rec_);
    const std::string failed = "ERROR | The analysis result could not be written into the recording!";
    SPOIL_AT_HRV spoil{rec_, ""};
    auto expectNothingLeft = [&] {
        EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
        EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".old"), "");
        EXPECT_TRUE(testsupport::ReadWholeFile(rec_) == spoil.spoilt) << "the recording changed";
    };

    // A first analysis: no result stays.
    SetAnalysisProgressHook(SpoilDataEndAtHrv, &spoil);
    ExpectBoxes(2);
    EXPECT_EQ(RunAnalysis(owner_, rec_.c_str()), 0);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("lies behind the end of the file"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], failed + " The recording stays without a result.");
    EXPECT_FALSE(fs::exists(yName));
    EXPECT_FALSE(fs::exists(qName));
    expectNothingLeft();

    // An analysed recording: its result and QRS-mix file come back.
    testsupport::WriteWholeFile(rec_, original);
    SetAnalysisProgressHook(Stages, &stages_);
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string earlierY = testsupport::ReadWholeFile(yName), earlierQ = testsupport::ReadWholeFile(qName);
    // Marked, so that the earlier pair cannot be taken for the second run's.
    testsupport::WriteWholeFile(yName, earlierY + "kept");
    testsupport::WriteWholeFile(qName, earlierQ + "kept");
    SetAnalysisProgressHook(SpoilDataEndAtHrv, &spoil);
    ExpectBoxes(2);
    EXPECT_EQ(RunAnalysis(owner_, rec_.c_str()), 0);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], failed + " The recording keeps its earlier result.");
    EXPECT_TRUE(testsupport::ReadWholeFile(yName) == earlierY + "kept");
    EXPECT_TRUE(testsupport::ReadWholeFile(qName) == earlierQ + "kept");
    expectNothingLeft();
}

// A write-back that fails part way (the file size limit stops the beat list where it grows
// the recording) gives the recording back every byte it overwrote: the earlier list in
// place, the info block, the length.
TEST_F(WriteBackTest, AWriteBackStoppedPartWayLeavesTheRecordingAsItWas) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    std::string recording = testsupport::ReadWholeFile(rec_);
    const std::uint32_t listAt = U32(recording, kIbDataEnd);
    ASSERT_GT(recording.size(), listAt + 2 * kCompactBlockSize);
    // An earlier list of other bytes, and shorter than the new one: the new list overwrites
    // it and then has to grow the file.
    recording.resize(listAt + kCompactBlockSize + 100);
    for (std::size_t i = listAt; i < recording.size(); ++i) recording[i] = static_cast<char>(0x5A + i % 7);
    testsupport::WriteWholeFile(rec_, recording);
    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = was;
    limit.rlim_cur = recording.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int result = UpdateTheIH(rec_.c_str(), kUpdateFull);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(testsupport::ReadWholeFile(rec_) == recording) << "the recording changed";
}

// One class summary of the info block (a summary is 416 bytes: code, count, then the two
// rows of 50 sums at 16 and 216).
struct SUMMARY {
    std::uint16_t classCode = 0;
    std::uint32_t beatCount = 0;
    std::uint32_t sums[100] = {};
    bool operator==(const SUMMARY&) const = default;
};
constexpr int kSummaryCount = 256;
constexpr std::size_t kSummarySize = 416;

SUMMARY SummaryAt(const std::string& recording, int k) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(recording.data()) + kInfoBlockOffset + kIbClassSummaries +
                    k * kSummarySize;
    SUMMARY s;
    s.classCode = GetU16(b);
    s.beatCount = GetU32(b + 2);
    for (int i = 0; i < 100; ++i) s.sums[i] = GetU32(b + 16 + 4 * i);
    return s;
}

// The summaries the beats of the result file give with the QRS-mix file read whole.
std::vector<SUMMARY> ExpectedSummaries(const std::string& yName, const std::string& items) {
    std::vector<SUMMARY> expected(kSummaryCount);
    const std::size_t itemCount = items.size() / kQrsMixItemSize;
    FileHandle y = FileOpen(yName.c_str(), "rb");
    EXPECT_TRUE(y);
    EXPECT_TRUE(WalkBeatBlocks(y, false, [&](BEAT_BLOCK& b, std::uint32_t) {
        for (int k = 0; k < b.count; ++k) {
            const BEAT_RECORD& r = b.records[k];
            const std::int32_t item = static_cast<std::int32_t>(r.mixItem);
            if (item < 0 || static_cast<std::size_t>(item) >= itemCount) continue;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(items.data()) + item * kQrsMixItemSize;
            SUMMARY& s = expected[r.classNumber & 0xFF];
            s.classCode = r.classCode;
            ++s.beatCount;
            for (int j = 0; j < 100; ++j) s.sums[j] += bytes[12 + j];
        }
    }));
    FileClose(y);
    return expected;
}

// The class summaries of a full write-back: each beat adds the QRS-mix item it names, from
// whichever part of a QRS-mix file of many items, in whatever order the beats name them.
TEST_F(WriteBackTest, EachBeatAddsTheQrsMixItemItNamesInAnyOrderAcrossTheWholeFile) {
    ASSERT_NO_FATAL_FAILURE(MakeRecording("long", 16, 5));
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string yName = MakeResultFileName(rec_, 'Y');
    const std::string items = testsupport::ReadWholeFile(MakeResultFileName(rec_, 'Q'));
    const std::size_t itemCount = items.size() / kQrsMixItemSize;
    ASSERT_GT(itemCount, 1024u) << "more items than two of the write-back's reads take (512 each)";
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the beats name the items from the last" : "the beats name the items in order");
        if (reversed) {
            // Every beat names the item as far from the end as its own lies from the start.
            FileHandle y = FileOpen(yName.c_str(), "r+b");
            ASSERT_TRUE(y);
            ASSERT_TRUE(WalkBeatBlocks(y, true, [&](BEAT_BLOCK& b, std::uint32_t) {
                for (int k = 0; k < b.count; ++k) {
                    const std::int32_t item = static_cast<std::int32_t>(b.records[k].mixItem);
                    if (item >= 0 && static_cast<std::size_t>(item) < itemCount)
                        b.records[k].mixItem = static_cast<std::uint32_t>(itemCount - 1 - item);
                }
            }));
            FileClose(y);
        }
        const std::vector<SUMMARY> expected = ExpectedSummaries(yName, items);
        ASSERT_EQ(UpdateTheIH(rec_.c_str(), kUpdateFull), 1);
        const std::string recording = testsupport::ReadWholeFile(rec_);
        int classes = 0;
        for (int k = 0; k < kSummaryCount; ++k) {
            EXPECT_TRUE(SummaryAt(recording, k) == expected[k]) << "class " << k;
            if (expected[k].beatCount) ++classes;
        }
        EXPECT_GE(classes, 2) << "normal and ventricular beats";
    }
}

}  // namespace

namespace {

struct DATA_END_CASE {
    const char* name;
    std::uint32_t (*dataEnd)(std::uint32_t signalEnd);
    const char* message;
};

}  // namespace

// The write-back takes its place from the data end word only when the word fits the
// signal: a word past the file (which grew the file to 4 GiB) or inside the signal (which
// overwrote ECG) is refused with its message, and the recording stays byte for byte.
TEST_F(WriteBackTest, ADataEndThatDoesNotFitTheSignalIsRefusedAndNothingIsWritten) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string analysed = testsupport::ReadWholeFile(rec_);
    const std::uint32_t signalEnd = U32(analysed, kIbDataEnd);
    ASSERT_EQ(signalEnd, originalSize_);
    const std::vector<DATA_END_CASE> cases = {
        {"past the file", [](std::uint32_t) { return 0xFFFFFFFFu; }, "lies behind the end of the file"},
        {"one minute before the end", [](std::uint32_t) { return 0u; }, "lies inside the signal data"},
        {"inside the last minute", [](std::uint32_t e) { return e - 3000; }, "lies inside the signal data"},
    };
    // The head of the last minute, where a data end would cut off one whole minute.
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t header[126];
    std::uint32_t spikes = 0;
    ASSERT_EQ(BuildBlockIndex(index.get(), header, rec_.c_str(), &spikes), 4);
    const std::uint32_t lastMinute = index->row[3][0];
    for (const DATA_END_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = analysed;
        std::uint32_t word = c.dataEnd(signalEnd);
        if (word == 0) word = lastMinute;
        for (int i = 0; i < 4; ++i) damaged[kInfoBlockOffset + kIbDataEnd + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
        testsupport::WriteWholeFile(rec_, damaged);
        Boxes();
        ExpectBoxes(1);
        EXPECT_EQ(UpdateTheIH(rec_.c_str(), kUpdateFull), -1);
        // (The block walk may say first which block runs past the word.)
        const std::vector<std::string> boxes = Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find(c.message), std::string::npos) << boxes.back();
        EXPECT_TRUE(testsupport::ReadWholeFile(rec_) == damaged) << "the recording changed";
    }
}

// A run killed between the renames of the result and the QRS-mix file leaves the new 'Y',
// no 'Q' and the temporary 'Q'. The next load removes the temporaries, tells the result
// without its QRS-mix file, and touches nothing else; while another run holds the
// recording, its temporaries are its own and stay.
TEST_F(WriteBackTest, ALoadRemovesTheLeftoversOfAKilledRunAndTellsAResultWithoutItsMixFile) {
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string y = MakeResultFileName(rec_, 'Y');
    const std::string q = MakeResultFileName(rec_, 'Q');
    EXPECT_EQ(CheckResultFilesAtLoad(rec_.c_str()), "") << "all in order";
    fs::remove(q);
    EXPECT_EQ(CheckResultFilesAtLoad(rec_.c_str()), "") << "no leftover: a 'Y' alone is not told";
    ASSERT_EQ(RunAnalysis(owner_, rec_.c_str()), 1);
    const std::string result = testsupport::ReadWholeFile(y);
    const std::string recording = testsupport::ReadWholeFile(rec_);

    fs::rename(q, q + ".tmp");
    testsupport::WriteWholeFile(y + ".tmp", "half a result");
    // Another run's lock: the lock file that stands for the recording, through a descriptor of its own.
    const int other = open(testsupport::StandingLock(rec_, "recording").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(other >= 0 && flock(other, LOCK_EX | LOCK_NB) == 0);
    EXPECT_EQ(CheckResultFilesAtLoad(rec_.c_str()), "");
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "wb.Q00.tmp wb.Y00.tmp");
    close(other);

    bool withoutMix = false;
    const std::string text = CheckResultFilesAtLoad(rec_.c_str(), &withoutMix);
    EXPECT_TRUE(withoutMix);
    EXPECT_NE(text.find("An analysis of this recording was killed between storing its result file and its QRS-mix "
                        "file: the result \"" + y + "\" stands without its QRS-mix file; the dead run's files were "
                        "removed: \"" + y + ".tmp\" \"" + q + ".tmp\"."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("has a result file without its QRS-mix file \"" + q +
                        "\": it is analysed again, which makes it anew and completes the result files; the beat list "
                        "as it stands, with the beats relabelled or inserted, is carried over."),
              std::string::npos)
        << text;
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
    EXPECT_TRUE(testsupport::ReadWholeFile(y) == result);
    EXPECT_TRUE(testsupport::ReadWholeFile(rec_) == recording);
    EXPECT_FALSE(fs::exists(q));
}
