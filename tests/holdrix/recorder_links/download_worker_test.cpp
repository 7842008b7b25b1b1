// The download worker without its dialogs: the dated names, the recovery of an interrupted
// download, the recovery name a road writes under, and the status of each ending.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "link_fixture.h"
#include "platform/kernel/file.h"

namespace {

namespace fs = std::filesystem;

class DownloadWorkerTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ReadDialogUp = 1;  // no dialog to wait for
    }
    // One worker run of a road, on this thread.
    int RunRoad(int type) {
        ResetDownloadState(type);
        ReadDialogUp = 1;
        RunDownload();
        return TransferStatus;
    }
    void ChooseFirstRecord() {
        std::uint8_t* entries = nullptr;
        ASSERT_EQ(ReadCvr5Directory(&entries), 1);
        std::memcpy(ChosenRecorderEntry, entries, kDirEntrySize);
        delete[] entries;
    }
    void Put(const std::string& name, const std::string& bytes) { testsupport::WriteWholeFile(DataFolder() + name, bytes); }
};

TEST_F(DownloadWorkerTest, DatedNamesCarryTheYearCode) {
    const struct {
        int year;
        char code;
    } cases[] = {{2003, '3'}, {2007, '7'}, {2008, 'a'}, {2009, 'b'}, {2019, 'l'}, {2020, 'm'}, {2026, 'm'}};
    for (const auto& c : cases) {
        plat::LocalTime t;
        t.year = c.year;
        t.month = 12;
        t.day = 8;
        t.hour = 14;
        t.minute = 32;
        t.second = 47;
        char name[13];
        DatedRecordName(t, 'X', name);
        EXPECT_EQ(std::string(name), std::string("12081432.X4") + c.code) << c.year;
    }
}

// A "d.tr" found at 14:32:47 on 8 December 2026 becomes 12081432.D4m; the recorder is not read.
TEST_F(DownloadWorkerTest, AFoundRecoveryFileTakesADatedNameWithoutAnyRead) {
    SetClock(2026, 12, 8, 14, 32, 47);
    Make(SIM_MAKE_OPTIONS{StreamKind::Cvr5}, {SampleRecord(7500, 1)});
    Put("d.tr", "an interrupted download");
    Put("x.tr", "a second one");
    EXPECT_EQ(RunRoad(64), kTransferDone);
    EXPECT_EQ(std::string(DownloadTargetPath), DataFolder() + "12081432.D4m");
    EXPECT_EQ(testsupport::ReadWholeFile(DataFolder() + "12081432.D4m"), "an interrupted download");
    EXPECT_FALSE(fs::exists(DataFolder() + "d.tr"));
    EXPECT_FALSE(fs::exists(SimFolder() + "/state.txt"));  // the recorder was never opened
    // The next read recovers the "x.tr" the same way.
    EXPECT_EQ(RunRoad(64), kTransferDone);
    EXPECT_EQ(std::string(DownloadTargetPath), DataFolder() + "12081432.X4m");
    EXPECT_FALSE(fs::exists(SimFolder() + "/state.txt"));  // the recorder was never opened
}

// Road 67 looks for "f.tr" (a memory image: it goes on to the Brevel import), every other
// road for "x.tr". An import that fails keeps the image under its dated 'F' name.
TEST_F(DownloadWorkerTest, TheBrevelRoadRecoversOnlyItsMemoryImage) {
    SetClock(2026, 12, 8, 14, 32, 47);
    Put("x.tr", "recording");
    Put("f.tr", "memory image");
    EXPECT_EQ(RunRoad(67), kTransferBreak);
    EXPECT_EQ(testsupport::ReadWholeFile(DataFolder() + "12081432.F4m"), "memory image");
    EXPECT_TRUE(fs::exists(DataFolder() + "x.tr"));
    EXPECT_EQ(RunRoad(65), kTransferDone);
    EXPECT_EQ(testsupport::ReadWholeFile(DataFolder() + "12081432.X4m"), "recording");
    EXPECT_EQ(DataFiles().size(), 2u);
}

// A road writes under "x.tr" and renames it when whole; what ends a read maps to its status.
TEST_F(DownloadWorkerTest, EachEndingHasItsStatus) {
    Make(SIM_MAKE_OPTIONS{StreamKind::Cvr5}, {SampleRecord(2 * 7500, 3)});
    ChooseFirstRecord();
    EXPECT_EQ(RunRoad(64), kTransferDone);
    EXPECT_EQ(TransferPercent.load(), 100);
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{fs::path(DownloadTargetPath).filename().string()}));
    EXPECT_EQ(ReadChannel(DownloadTargetPath, 1).size(), 2u * 7500);
    // No EZ-USB interface: 0xFFF6, failed.
    ResetDownloadState(66);
    ReadDialogUp = 1;
    EXPECT_EQ(DownloadRecorder(), kInterfaceNotOpened);
    EXPECT_EQ(RunRoad(66), kTransferError);
    // A code without a road: "Recorder type!", broken off.
    EXPECT_EQ(RunRoad(50), kTransferBreak);
    // The cable pulled half-way: broken off, and no "x.tr" is left.
    SIM_MAKE_OPTIONS pulled{StreamKind::Cvr5};
    pulled.pullAtPercent = 50;
    Make(pulled, {SampleRecord(4 * 7500, 4)});
    ChooseFirstRecord();
    plat::AdvanceTestClock(60000);
    EXPECT_EQ(RunRoad(64), kTransferBreak);
    EXPECT_EQ(DataFiles().size(), 1u);
    EXPECT_FALSE(fs::exists(DataFolder() + "x.tr"));
}

// A cancel asked after the last sector came in, while the writer closes the recording and
// before it takes its dated name, still leaves nothing: the cancel and the naming exclude
// each other.
TEST_F(DownloadWorkerTest, ACancelBeforeTheRecordingIsNamedLeavesNothing) {
    plat::UseRealClock();  // the writer's 600 ms wait at its close is the window
    Make(SIM_MAKE_OPTIONS{StreamKind::Cvr5}, {SampleRecord(2 * 7500, 3)});
    ChooseFirstRecord();
    ResetDownloadState(64);
    ReadDialogUp = 1;
    std::thread worker([] { RunDownload(); });
    // 100 % is set once every sector is written, before the writer closes the file.
    while (TransferPercent != 100 && TransferStatus <= kTransferRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AskReadCancel();
    worker.join();
    EXPECT_EQ(TransferStatus.load(), kTransferBreak);
    EXPECT_TRUE(DataFiles().empty());
    ResetDownloadState(0);
}

// A whole recording that cannot take its dated name (another file took it meanwhile) stays
// as "x.tr" with a message, and the next read recovers it under a fresh dated name.
TEST_F(DownloadWorkerTest, AWholeRecordingThatCannotTakeItsNameStaysForRecovery) {
    SIM_MAKE_OPTIONS slow{StreamKind::Cvr5};
    slow.rate = 100;  // sectors a second: the recording stays under "x.tr" for a while
    Make(slow, {SampleRecord(2 * 7500, 3)});
    ChooseFirstRecord();
    char dated[13];
    DatedRecordName(plat::GetLocalTime(), 'X', dated);
    const std::string taken = DataFolder() + dated, recovery = DataFolder() + "x.tr";
    // Once the recording is being written under "x.tr", another file takes its dated name.
    std::thread taker([&] {
        for (int i = 0; i < 10000 && !plat::KFileExists(recovery); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        testsupport::WriteWholeFile(taken, "someone else's");
    });
    plat::TakeShownMessageBoxes();
    const int status = RunRoad(64);
    taker.join();
    EXPECT_EQ(status, kTransferBreak);
    EXPECT_EQ(testsupport::ReadWholeFile(taken), "someone else's");
    ASSERT_TRUE(fs::exists(recovery));
    int refused = 0;
    for (const auto& b : plat::TakeShownMessageBoxes())
        refused += b.text.find("could not be named") != std::string::npos;
    EXPECT_EQ(refused, 1);
    plat::AdvanceTestClock(60000);
    EXPECT_EQ(RunRoad(64), kTransferDone);
    EXPECT_NE(std::string(DownloadTargetPath), taken);
    EXPECT_FALSE(fs::exists(recovery));
    EXPECT_EQ(ReadChannel(DownloadTargetPath, 1).size(), 2u * 7500);
}

TEST_F(DownloadWorkerTest, RecordListLinesWithAndWithoutTexts) {
    std::uint8_t entry[kDirEntrySize] = {};
    entry[0] = 0x7F;  // recorder 6015
    entry[1] = 0x17;
    entry[2] = 3;
    entry[4] = 7;
    const std::uint8_t start[5] = {26, 3, 14, 8, 30}, end[4] = {3, 15, 9, 5};
    std::memcpy(entry + kDirStart, start, 5);
    std::memcpy(entry + kDirEnd, end, 4);
    EXPECT_EQ(RecordListLine(entry), " 6015-0003  07  <03.14 08:30 - 03.15 09:05> ");
    entry[kDirPatientFlag] = 1;
    std::strcpy(reinterpret_cast<char*>(entry + 27), "Kov\xE1" "cs Anna");
    std::strcpy(reinterpret_cast<char*>(entry + 68), "Szeged");
    std::strcpy(reinterpret_cast<char*>(entry + 89), "1950");
    EXPECT_EQ(RecordListLine(entry), " 6015-0003  07  <03.14 08:30 - 03.15 09:05>  Kovács Anna  Szeged  1950");
    // The patient it brought, for the admission step.
    TakeEntryIdentity(entry);
    EXPECT_STREQ(reinterpret_cast<const char*>(DownloadedIdentity + 1), "Kov\xE1" "cs Anna");
    EXPECT_STREQ(reinterpret_cast<const char*>(DownloadedIdentity + 145), "Szeged");
    EXPECT_STREQ(reinterpret_cast<const char*>(DownloadedIdentity + 166), "1950");
    // Month and day as the programming writes them: "03" in three bytes, "15" filling its two.
    std::memcpy(entry + 94, "03", 3);
    std::memcpy(entry + 97, "15", 2);
    TakeEntryIdentity(entry);
    EXPECT_STREQ(reinterpret_cast<const char*>(DownloadedIdentity + 171), "03");
    EXPECT_STREQ(reinterpret_cast<const char*>(DownloadedIdentity + 174), "15");
}

}  // namespace
