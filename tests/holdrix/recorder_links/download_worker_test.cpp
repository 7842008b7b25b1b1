// The download worker without its dialogs: the dated names, the recovery of an interrupted
// download, the recovery name a road writes under, and the status of each ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foreign_lock.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "link_fixture.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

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

// While another run holds the data folder, a read is refused with words that say so; the
// folder and the other run's "x.tr" stay as they were, and the recorder is not opened.
TEST_F(DownloadWorkerTest, AReadIntoAFolderAnotherRunWritesIsRefusedAndChangesNothing) {
    Make(SIM_MAKE_OPTIONS{StreamKind::Cvr5}, {SampleRecord(7500, 1)});
    Put("x.tr", "another run's download");
    plat::TakeShownMessageBoxes();
    {
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock(DataFolder(), "folder"));
        ASSERT_TRUE(other.held());
        for (int road : {64, 44}) {
            SCOPED_TRACE(road);
            EXPECT_EQ(RunRoad(road), kTransferError);
            EXPECT_EQ(DataFiles(), std::vector<std::string>{"x.tr"});
            EXPECT_EQ(testsupport::ReadWholeFile(DataFolder() + "x.tr"), "another run's download");
            int refusals = 0;
            for (const auto& b : plat::TakeShownMessageBoxes())
                refusals += b.text.find("Another run (the program, a download or an import) is writing into the folder") !=
                            std::string::npos;
            EXPECT_EQ(refusals, 1);
        }
        EXPECT_FALSE(fs::exists(SimFolder() + "/state.txt"));
    }
    // Once it has ended, the next read recovers the file it left.
    EXPECT_EQ(RunRoad(64), kTransferDone);
    EXPECT_EQ(testsupport::ReadWholeFile(DownloadTargetPath), "another run's download");
}

// A left "x.tr" whose dated name another file holds stays as it was, with a message, and the
// read fails; it is recovered once the name is free.
TEST_F(DownloadWorkerTest, ALeftDownloadThatCannotTakeItsNameIsKept) {
    SetClock(2026, 12, 8, 14, 32, 47);
    Make(SIM_MAKE_OPTIONS{StreamKind::Cvr5}, {SampleRecord(7500, 1)});
    Put("x.tr", "an interrupted download");
    Put("12081432.X4m", "someone else's");
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(RunRoad(64), kTransferBreak);
    EXPECT_EQ(testsupport::ReadWholeFile(DataFolder() + "x.tr"), "an interrupted download");
    EXPECT_EQ(testsupport::ReadWholeFile(DataFolder() + "12081432.X4m"), "someone else's");
    int told = 0;
    for (const auto& b : plat::TakeShownMessageBoxes())
        told += b.text.find("cannot take the name \"" + DataFolder() + "12081432.X4m\" (error 17); it is kept for a "
                            "later read.") != std::string::npos;
    EXPECT_EQ(told, 1);
    plat::AdvanceTestClock(60000);
    EXPECT_EQ(RunRoad(64), kTransferDone);
    EXPECT_EQ(testsupport::ReadWholeFile(DownloadTargetPath), "an interrupted download");
}

// A download killed while it wrote "x.tr" left a file without its data end: the next read
// keeps its whole minutes under a dated name and says how many; a file with no whole minute
// goes and the read goes on.
TEST_F(DownloadWorkerTest, ACutDownloadIsRecoveredWithItsWholeMinutesAndTheirCount) {
    Make(SIM_MAKE_OPTIONS{StreamKind::Cvr5}, {SampleRecord(3 * 7500, 4)});
    ChooseFirstRecord();
    ASSERT_EQ(RunRoad(64), kTransferDone);
    const std::string whole = testsupport::ReadWholeFile(DownloadTargetPath);
    const std::vector<std::int16_t> samples = ReadChannel(DownloadTargetPath, 1);
    ASSERT_EQ(samples.size(), 3u * 7500);
    // Where each minute's blocks end.
    const std::uint32_t dataEnd = GetU32(reinterpret_cast<const std::uint8_t*>(whole.data()) + kInfoBlockOffset + kIbDataEnd);
    std::vector<std::size_t> minuteEnds, blockStarts;
    for (std::size_t at = kFirstSignalBlockOffset; at < dataEnd;) {
        BLOCK_HEAD head;
        DecodeBlockHead(reinterpret_cast<const std::uint8_t*>(whole.data()) + at, &head);
        if (head.type == 1 && at > kFirstSignalBlockOffset) minuteEnds.push_back(at);
        blockStarts.push_back(at);
        at += kBlockHeadSize + head.dataLength + head.maskLength;
    }
    minuteEnds.push_back(dataEnd);
    ASSERT_EQ(minuteEnds.size(), 3u);
    ASSERT_EQ(blockStarts.size() % 3, 0u);
    // The last block of the first minute, the first and the last block of the second.
    const std::size_t lastOfFirst = blockStarts[blockStarts.size() / 3 - 1];
    const std::size_t second = blockStarts[blockStarts.size() / 3];
    const std::size_t lastOfSecond = blockStarts[2 * blockStarts.size() / 3 - 1];
    const struct {
        std::size_t cut;
        int minutes;  // -1: removed, and the recorder read afresh
    } cases[] = {{0, -1},
                 {100, -1},
                 {kFirstSignalBlockOffset, -1},
                 {kFirstSignalBlockOffset + 40, -1},
                 // A first minute without its last stream, and one that may be: nothing
                 // in the file says which streams a minute has until the next one begins.
                 {lastOfFirst, -1},
                 {minuteEnds[0], -1},
                 {minuteEnds[0] + 30, 1},  // the next minute's first head stands whole
                 {minuteEnds[1] - 1, 1},
                 {lastOfSecond, 1},  // every block of the second minute but its last
                 {second + 30, 1},
                 {minuteEnds[1], 2},
                 {dataEnd, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        for (const std::string& name : DataFiles()) fs::remove(DataFolder() + name);
        std::string cut = whole.substr(0, c.cut);
        if (cut.size() >= kInfoBlockOffset + kIbDataEnd + 4) cut.replace(kInfoBlockOffset + kIbDataEnd, 4, 4, '\0');
        Put("x.tr", cut);
        plat::TakeShownMessageBoxes();
        ASSERT_EQ(RunRoad(64), kTransferDone);
        EXPECT_EQ(DataFiles().size(), 1u);
        const std::vector<std::int16_t> got = ReadChannel(DownloadTargetPath, 1);
        std::string said;
        for (const auto& b : plat::TakeShownMessageBoxes())
            if (b.text.find("download") != std::string::npos) said += b.text + "\n";
        if (c.minutes < 0) {
            EXPECT_EQ(said, "");
            EXPECT_TRUE(got == samples);
            continue;
        }
        const std::string held = std::to_string(c.minutes) + (c.minutes == 1 ? " minute." : " minutes.") +
                                 " Nothing was read from the recorder this time; read it again for its record.\n";
        EXPECT_NE(said.find("was recovered as"), std::string::npos) << said;
        EXPECT_EQ(said.substr(said.find(". Its") + 2), "Its download was cut short: the recording is partial and holds " + held);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(c.minutes) * 7500);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), samples.begin()));
        EXPECT_EQ(fs::file_size(DownloadTargetPath), minuteEnds[c.minutes - 1]);
    }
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
