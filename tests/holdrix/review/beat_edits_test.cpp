// Beat insertion and relabelling on small result files written here: the RR split of an
// insertion, the refusals, the range in either order, the re-analysis mark and its journal
// line, the ST trend's own list in mode 10, and every edit on the disk at once (through
// the working files too).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/review/beat_edits.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/automation.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 18262, kRecord = 169, kHead = 10, kFirstBlock = 338;

// A result file: the header, then blocks of beats, each beat's RR (samples) given.
std::string ResultFile(const std::vector<std::vector<int>>& blocks, int mixed = 1) {
    std::string bytes(kFirstBlock + blocks.size() * kBlock, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
    b[0] = '3';
    PutU32(b + 1, kFirstBlock);
    PutU32(b + 5, static_cast<std::uint32_t>(kFirstBlock + blocks.size() * kBlock));
    std::uint32_t at = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        std::uint8_t* block = b + kFirstBlock + k * kBlock;
        PutU32(block, at);
        PutU16(block + 4, static_cast<std::uint16_t>(blocks[k].size()));
        for (std::size_t i = 0; i < blocks[k].size(); ++i) {
            std::uint8_t* r = block + kHead + i * kRecord;
            PutU16(r, static_cast<std::uint16_t>(2 * blocks[k][i]));
            PutU16(r + 4, 2);  // N
            PutU16(r + 12, 17);
            PutU32(r + 132, mixed ? static_cast<std::uint32_t>(k * 100 + i) : 0xFFFFFFFFu);
            PutU16(r + 136, 3);
            PutU16(r + 138, 2);
            r[164] = 1;
            at += static_cast<std::uint32_t>(blocks[k][i]);
        }
    }
    return bytes;
}

const std::uint8_t* Beat(const std::string& file, int block, int i) {
    return reinterpret_cast<const std::uint8_t*>(file.data()) + kFirstBlock + block * kBlock + kHead + i * kRecord;
}

class BeatEditsTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        ResetDispatchState();
        journal_ = release_.parent_path() / "params" / "journal.txt";
    }
    // A record-form document on the result file; pane 0 is the current pane.
    RECORD_DOC_TYPE* Open(const std::string& bytes) {
        RECORD_DOC_TYPE* doc = MakeDocument(true);
        recording_ = dir_.path() / "r.X00";
        result_ = dir_.path() / "r.Y00";
        testsupport::WriteWholeFile(recording_, std::string(4000, 'x'));
        testsupport::WriteWholeFile(result_, bytes);
        std::snprintf(doc->recordingPath, sizeof doc->recordingPath, "%s", recording_.c_str());
        std::snprintf(doc->path, sizeof doc->path, "%s", recording_.c_str());
        std::snprintf(doc->ownPath, sizeof doc->ownPath, "%s", result_.c_str());
        doc->focusedPane = 0;
        return doc;
    }
    std::string OnDisk() { return testsupport::ReadWholeFile(result_); }
    int AnalNeedLines() {
        const std::string text = testsupport::ReadWholeFile(journal_);
        int n = 0;
        for (std::size_t at = 0; (at = text.find("anal_need", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    fs::path journal_, recording_, result_;
};

TEST_F(BeatEditsTest, AnInsertionFortySamplesBeforeABeatOfRr100SplitsItsRrIntoSixtyAndForty) {
    RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}}));
    Pane(0)->rangeStart = 160;  // 40 before the beat at 200
    EXPECT_EQ(InsertBeatAtCursor(doc, kLabelV), 1);
    const std::string file = OnDisk();
    EXPECT_EQ(GetU16(reinterpret_cast<const std::uint8_t*>(file.data()) + kFirstBlock + 4), 4);
    const std::uint8_t* added = Beat(file, 0, 1);
    const std::uint8_t* old = Beat(file, 0, 2);
    EXPECT_EQ((GetU16(added) & 0x7FE) >> 1, 60);
    EXPECT_EQ((GetU16(old) & 0x7FE) >> 1, 40);
    EXPECT_EQ(GetU16(added) & 0x1000, 0x1000);
    EXPECT_EQ(GetU16(added + 4), 8);
    EXPECT_EQ(GetU16(added + 2), 8);
    EXPECT_EQ(GetU16(added + 138), 8);
    EXPECT_EQ(static_cast<std::int32_t>(GetU32(added + 132)), -2);
    EXPECT_EQ(GetU16(added + 12) + GetU16(added + 136) + added[164], 0);
    EXPECT_EQ(GetU16(Beat(file, 0, 3)) >> 1, 100);  // the beats after it as they were
    EXPECT_EQ(ClassReanalysisNeeded, 1);
    EXPECT_EQ(Pane(0)->reloadBeats, 1);
    EXPECT_EQ(AnalNeedLines(), 1);
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".tmp"), "");
}

TEST_F(BeatEditsTest, InsertionsThatCannotBeMadeChangeNothing) {
    std::vector<int> full(108, 50);
    // A block that holds its 108 beats already says so; the others are no insert to refuse.
    const struct {
        const char* what;
        std::vector<std::vector<int>> blocks;
        int cursor, result;
        const char* said;
    } cases[] = {
        {"a full block", {full}, 1000, 0, "already fill their block of the result file (108 beats)"},
        {"on a beat's own time: an RR of 0", {{100, 100, 100}}, 200, 1, nullptr},
        {"past the last beat", {{100, 100, 100}}, 400, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDispatchState();
        RECORD_DOC_TYPE* doc = Open(ResultFile(c.blocks));
        const std::string before = OnDisk();
        Pane(0)->rangeStart = c.cursor;
        std::string error;
        ASSERT_TRUE(plat::SetAutomationScript(c.said ? "timeout 3000\ndialog 277\nclick 1\n" : "", &error)) << error;
        plat::TakeAutomationRecord();
        EXPECT_EQ(InsertBeatAtCursor(doc, kLabelN), c.result);
        EXPECT_TRUE(OnDisk() == before);
        EXPECT_EQ(ClassReanalysisNeeded, 0);
        std::vector<std::string> said;
        for (const plat::AutomationEntry& e : plat::TakeAutomationRecord())
            if (e.kind == "message-box") said.push_back(e.caption + " | " + e.text);
        plat::SetAutomationScript("", &error);
        if (!c.said) {
            EXPECT_TRUE(said.empty()) << said.front();
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    }
    EXPECT_EQ(AnalNeedLines(), 0);
}

TEST_F(BeatEditsTest, ARangeRelabelsTheSameBeatsWithItsMarksInEitherOrder) {
    QrsMixInUse = 1;
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "right to left" : "left to right");
        RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}, {100, 100}}));
        Pane(0)->rangeStart = reversed ? 410 : 190;
        Pane(0)->rangeEnd = reversed ? 190 : 410;
        EXPECT_EQ(RelabelBeatsInRange(doc, kLabelV), 1);
        const std::string file = OnDisk();
        // Beats at 100, 200, 300 | 400, 500: 200, 300 and 400 become V.
        const std::uint8_t* beats[] = {Beat(file, 0, 0), Beat(file, 0, 1), Beat(file, 0, 2), Beat(file, 1, 0), Beat(file, 1, 1)};
        const int labels[] = {2, 8, 8, 8, 2};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(GetU16(beats[i] + 4), labels[i]) << i;
            EXPECT_EQ(GetU16(beats[i]) & 0x1000, labels[i] == 8 ? 0x1000 : 0) << i;
            EXPECT_EQ(GetU16(beats[i] + 136), labels[i] == 8 ? 245 : 3) << i;
            EXPECT_EQ(GetU16(beats[i] + 138), labels[i] == 8 ? 8 : 2) << i;
        }
    }
    QrsMixInUse = 0;
}

TEST_F(BeatEditsTest, ASecondEditStampsTheTimeButWritesNoSecondJournalLine) {
    RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}}));
    Pane(0)->rangeStart = 150;
    Pane(0)->rangeEnd = 250;
    RelabelBeatsInRange(doc, kLabelS);
    EXPECT_EQ(GetU16(Beat(OnDisk(), 0, 1) + 4), 6);  // S is stored as 6
    ClassEditTime = 999999;
    Pane(0)->rangeStart = 50;
    Pane(0)->rangeEnd = 120;
    RelabelBeatsInRange(doc, kLabelA);
    EXPECT_EQ(GetU16(Beat(OnDisk(), 0, 0) + 4), 0x1000);
    EXPECT_NE(ClassEditTime, 999999u);
    EXPECT_EQ(AnalNeedLines(), 1);
}

TEST_F(BeatEditsTest, ModeTenRelabelsOnlyTheStTrendsBeatList) {
    RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}}));
    const std::string before = OnDisk();
    doc->screenMode = 10;
    ST_TREND_TYPE st;
    st.STB.resize(3);
    for (ST_BEAT& b : st.STB) b.rr = 200, b.usable = 1;
    st.beatCount = 3;
    doc->stTrend = &st;
    Pane(0)->rangeStart = 250;
    Pane(0)->rangeEnd = 350;
    EXPECT_EQ(RelabelBeatsInRange(doc, kLabelS), 1);
    EXPECT_EQ(st.STB[0].usable, 1);
    EXPECT_EQ(st.STB[1].usable, 1);
    EXPECT_EQ(st.STB[2].usable, 5);
    EXPECT_EQ(st.recompute, 1u);
    EXPECT_TRUE(OnDisk() == before);
    doc->stTrend = nullptr;
}

TEST_F(BeatEditsTest, AnEditOfAResultHeldInTheWorkingFilesReachesTheDiskAtOnce) {
    SetMemoryFileSizes(1 << 20, 1 << 20, 1 << 20);
    AllocMemoryFiles();
    RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}}));
    ASSERT_EQ(LoadMemoryFiles(recording_.c_str()), 1);
    ASSERT_EQ(MemFiles.ramMode, 1);
    Pane(0)->rangeStart = 190;
    Pane(0)->rangeEnd = 210;
    RelabelBeatsInRange(doc, kLabelF);
    EXPECT_EQ(GetU16(Beat(OnDisk(), 0, 1) + 4), 0x20);
    EXPECT_FALSE(MemoryFilesModified());
    EXPECT_EQ(testsupport::FilesEndingIn(dir_.path(), ".__y"), "");
    CloseRecordDocument();
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
}

// Two sessions one after another on the same record, each with the working files: the second
// loads what the first wrote back and keeps it beside its own edit. Each edit leaves the mark
// of its re-analysis beside the recording until the re-analysis has run and its results are
// on the disk.
TEST_F(BeatEditsTest, TwoSessionsOneAfterAnotherKeepBothEditsAndTheirReanalysisMark) {
    SetMemoryFileSizes(1 << 20, 1 << 20, 1 << 20);
    RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}}));
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", recording_.c_str());
    const fs::path pending = recording_.string() + ".pending";
    const struct {
        long from, to;
        int label, stored;
    } sessions[] = {{190, 210, kLabelF, 0x20}, {290, 310, kLabelV, 8}};
    for (const auto& s : sessions) {
        ResetDispatchState();
        AllocMemoryFiles();
        ASSERT_EQ(LoadMemoryFiles(recording_.c_str()), 1);
        Pane(0)->rangeStart = s.from;
        Pane(0)->rangeEnd = s.to;
        EXPECT_EQ(RelabelBeatsInRange(doc, s.label), 1);
        EXPECT_EQ(testsupport::ReadWholeFile(pending),
                  "class 1\nevent 0\nqrs 0\nfull0 0\nfull1 0\nqrsmix 0\nartefact 0\nmixfile 0\n");
        FreeMemoryFiles();  // the session ends without the re-analysis (a kill)
    }
    const std::string file = OnDisk();
    EXPECT_EQ(GetU16(Beat(file, 0, 0) + 4), 2);
    EXPECT_EQ(GetU16(Beat(file, 0, 1) + 4), 0x20);
    EXPECT_EQ(GetU16(Beat(file, 0, 2) + 4), 8);

    // A third session finds the mark. The re-analysis clears the marks, but its results in the
    // working files keep the file until the write-back.
    ResetDispatchState();
    AllocMemoryFiles();
    ASSERT_EQ(LoadMemoryFiles(recording_.c_str()), 1);
    EXPECT_TRUE(TakePendingReanalysis(recording_.c_str()));
    EXPECT_EQ(ClassReanalysisNeeded, 1);
    ClassReanalysisNeeded = 0;
    FileHandle y = xFileOpen(result_.c_str(), "r+b");
    f_FileWrite("3", 1, 1, y);
    xFileClose(y);
    NotePendingReanalysis();
    EXPECT_TRUE(fs::exists(pending));
    EXPECT_EQ(FlushMemoryFiles(), 1);
    NotePendingReanalysis();
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_FALSE(TakePendingReanalysis(recording_.c_str()));
    CloseRecordDocument();
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    CurrentRecordPath[0] = 0;
}

// An edit's write-back and the note of its re-analysis are two steps: a run killed right after
// the write-back (the last rename of the set) still leaves the mark for the next open.
TEST_F(BeatEditsTest, AnEditKilledRightAfterItsWriteBackLeavesItsReanalysisMark) {
    SetMemoryFileSizes(1 << 20, 1 << 20, 1 << 20);
    const struct {
        const char* what;
        std::function<void(RECORD_DOC_TYPE*)> edit;
        int beat, stored;  // the beat of the first block the edit changes, and its label
        const char* marks;
    } cases[] = {
        {"a range relabelled",
         [this](RECORD_DOC_TYPE* doc) {
             Pane(0)->rangeStart = 190;
             Pane(0)->rangeEnd = 210;
             RelabelBeatsInRange(doc, kLabelV);
         },
         1, 8, "class 1\nevent 0\nqrs 0\nfull0 0\nfull1 0\nqrsmix 0\nartefact 0\nmixfile 0\n"},
        {"a beat inserted",
         [this](RECORD_DOC_TYPE* doc) {
             Pane(0)->rangeStart = 160;
             InsertBeatAtCursor(doc, kLabelV);
         },
         1, 8, "class 1\nevent 0\nqrs 0\nfull0 0\nfull1 0\nqrsmix 0\nartefact 0\nmixfile 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDispatchState();
        RECORD_DOC_TYPE* doc = Open(ResultFile({{100, 100, 100}}));
        const fs::path pending = recording_.string() + ".pending";
        fs::remove(pending);
        std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", recording_.c_str());
        AllocMemoryFiles();
        ASSERT_EQ(LoadMemoryFiles(recording_.c_str()), 1);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("HOLDRIX_WRITEBACK_KILL_STEP", "2", 1);  // after the rename of the only file
            c.edit(doc);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The next open keeps the written set and finds the mark.
        RestoreWorkingFileSet(recording_.c_str());
        EXPECT_EQ(GetU16(Beat(OnDisk(), 0, c.beat) + 4), c.stored);
        EXPECT_EQ(fs::exists(pending) ? testsupport::ReadWholeFile(pending) : "(none)", c.marks);
        fs::remove(pending);
        CloseRecordDocument();
        FreeMemoryFiles();
    }
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    CurrentRecordPath[0] = 0;
}

// Which marks a file of an earlier session sets, and whether Reanalysis is to run for them.
TEST_F(BeatEditsTest, TheMarksOfAnEarlierSessionAreReadLineByLine) {
    const fs::path recording = dir_.path() / "m.X00";
    const struct {
        const char* text;
        bool runs;
        int class_, event, qrs, mix, full1, mixFile = 0;
    } cases[] = {
        {"class 1\nevent 0\n", true, 1, 0, 0, 0, 0},
        {"event 1\n", true, 0, 1, 0, 0, 0},
        {"qrs 1\n", false, 0, 0, 1, 0, 0},  // runs when a class view is chosen
        {"qrsmix 1\n", true, 0, 0, 0, 1, 0},
        {"full1 1\n", true, 0, 0, 0, 0, 1},
        {"mixfile 1\n", true, 0, 0, 0, 0, 0, 1},
        {"class 0\nxclass 1\n", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ResetDispatchState();
        testsupport::WriteWholeFile(recording.string() + ".pending", c.text);
        EXPECT_EQ(TakePendingReanalysis(recording.c_str()), c.runs);
        EXPECT_EQ(ClassReanalysisNeeded, c.class_);
        EXPECT_EQ(EventReanalysisNeeded, c.event);
        EXPECT_EQ(QrsReanalysisNeeded, c.qrs);
        EXPECT_EQ(QrsMixSwitchChanged, c.mix);
        EXPECT_EQ(FullAnalysisNeeded[1], c.full1);
        EXPECT_EQ(MixFileNeeded, c.mixFile);
    }
    ResetDispatchState();
    fs::remove(recording.string() + ".pending");
    EXPECT_FALSE(TakePendingReanalysis(recording.c_str()));
}

// The file this run noted stays until the re-analysis's results are on the disk; an open of
// the recording meanwhile takes the marks as they are now, so what ran is not run again.
TEST_F(BeatEditsTest, ThisRunsOwnMarksFileAsksForNothingThatRanAlready) {
    const fs::path recording = dir_.path() / "m.X00";
    ResetDispatchState();
    std::strncpy(CurrentRecordPath, recording.c_str(), sizeof CurrentRecordPath - 1);
    MixFileNeeded = 1;
    NotePendingReanalysis();
    const std::string noted = testsupport::ReadWholeFile(recording.string() + ".pending");
    ASSERT_NE(noted.find("mixfile 1\n"), std::string::npos) << noted;
    EXPECT_TRUE(TakePendingReanalysis(recording.c_str())) << "asked for and not run yet";
    EXPECT_EQ(MixFileNeeded, 1);
    // The analysis ran; its results are not written back yet, so the file stays as it was.
    MixFileNeeded = 0;
    EXPECT_FALSE(TakePendingReanalysis(recording.c_str()));
    EXPECT_EQ(MixFileNeeded, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(recording.string() + ".pending"), noted);
    // Another run finds it as an earlier session left it.
    ResetDispatchState();
    EXPECT_TRUE(TakePendingReanalysis(recording.c_str()));
    EXPECT_EQ(MixFileNeeded, 1);
    ResetDispatchState();
    fs::remove(recording.string() + ".pending");
}

// A QRS-mix file made anew by the full analysis its mark asked for, with its results still in
// the working files when another recording is opened (before Exit): the mark goes with the
// results' write-back, so the next open of the first recording does not analyse it again.
TEST_F(BeatEditsTest, TheMarkOfAQrsMixFileMadeAnewGoesWhenAnotherRecordingIsOpened) {
    SetMemoryFileSizes(1 << 20, 1 << 20, 1 << 20);
    Open(ResultFile({{100, 100, 100}}));
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", recording_.c_str());
    const fs::path pending = recording_.string() + ".pending";
    ResetDispatchState();
    AllocMemoryFiles();
    ASSERT_EQ(LoadMemoryFiles(recording_.c_str()), 1);
    MixFileNeeded = 1;
    NotePendingReanalysis();
    ASSERT_TRUE(fs::exists(pending));
    // The full analysis ran and made the file anew: its results are in the working files.
    MixFileNeeded = 0;
    FileHandle y = xFileOpen(result_.c_str(), "r+b");
    f_FileWrite("3", 1, 1, y);
    xFileClose(y);
    NotePendingReanalysis();
    EXPECT_TRUE(fs::exists(pending));
    // Another recording is opened.
    const fs::path other = dir_.path() / "o.X00";
    testsupport::WriteWholeFile(other, std::string(4000, 'x'));
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", other.c_str());
    KeepMarksWithTheirRecording(CurrentRecordPath);
    ASSERT_EQ(LoadMemoryFiles(other.c_str()), 1);
    EXPECT_FALSE(MemoryFilesModified());
    EXPECT_FALSE(fs::exists(pending));
    // The next open of the first recording asks for nothing.
    ResetDispatchState();
    EXPECT_FALSE(TakePendingReanalysis(recording_.c_str()));
    EXPECT_EQ(MixFileNeeded, 0);
    CloseRecordDocument();
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    CurrentRecordPath[0] = 0;
}

}  // namespace
}  // namespace reviewtest
