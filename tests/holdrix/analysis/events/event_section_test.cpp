// The event section, the minute records and the SVES minute row as the EVENT stage leaves
// them, a damaged beat list, and the trimming of the section on disk and in the working
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/resources/program_resources.h"
#include "platform/kernel/memory.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace {

void PutU16At(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::size_t BlockAt(int block) { return kBeatListStart + static_cast<std::size_t>(block) * kBeatBlockSize; }
std::size_t RecordAt(int minute) { return kMinuteRecordsAt + static_cast<std::size_t>(minute) * kMinuteRecordSize; }
// Sets all eleven event counters of a minute record.
void FillCounters(std::vector<std::uint8_t>& b, int minute, std::uint16_t value) {
    for (int k = 0; k < MinuteCounter::kCount; ++k) PutU16At(b, RecordAt(minute) + 8 + 2 * k, value);
}

class EventSection : public ::testing::Test {
protected:
    EVENT_RUN Run(const std::vector<BuiltBeat>& beats, const EVENT_SETUP& setup = {}) {
        return RunEventStage(path_, beats, setup);
    }
    testsupport::ScratchDir dir_;
    std::string path_ = dir_.str() + "/T.Y00";
};

TEST_F(EventSection, ARecordingWithoutEventsHasTheTableAlone) {
    const EVENT_RUN run = Run(Seq(std::string(300, 'N')));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.bytes.size(), run.sectionAt + kEventTableBytes);
    for (int k = 0; k < kEventKindCount; ++k) EXPECT_EQ(run.table.counts[k], 0u) << k;
    EXPECT_EQ(run.table.thresholds[7], 50);
}

TEST_F(EventSection, CountersGoToTheMinuteRecordsFromTheFirstWithBeats) {
    // A recording starting at minute 3: records 0..2 have no beats and keep what they hold.
    // Minute 3 has V and S beats, minute 4 one V; the TREND rows 49 and 73 reach bytes 32, 33.
    const auto beats = Seq(std::string(20, 'N') + "VNNVVNNSNN" + std::string(50, 'N') + "V" + std::string(80, 'N'));
    EVENT_SETUP setup;
    setup.startMinute = 3;
    setup.damage = [](std::vector<std::uint8_t>& b) {
        FillCounters(b, 1, 7);
        b[FileU32(b, 49) + 3] = 11;
        b[FileU32(b, 73) + 4] = 22;
    };
    const EVENT_RUN run = Run(beats, setup);
    EXPECT_EQ(run.minutes[1].eventCounters[MinuteCounter::kVes], 7) << "a record without beats is left alone";
    EXPECT_EQ(run.minutes[3].eventCounters[MinuteCounter::kVBeats], 3);
    EXPECT_EQ(run.minutes[3].eventCounters[MinuteCounter::kVes], 1);
    EXPECT_EQ(run.minutes[3].eventCounters[MinuteCounter::kVCouplets], 1);
    EXPECT_EQ(run.minutes[3].eventCounters[MinuteCounter::kSBeats], 1);
    EXPECT_EQ(run.minutes[3].eventCounters[MinuteCounter::kSves], 1);
    EXPECT_EQ(run.minutes[4].eventCounters[MinuteCounter::kVBeats], 1);
    EXPECT_EQ(run.minutes[4].eventCounters[MinuteCounter::kVes], 1);
    EXPECT_EQ(run.svesRow[3], 1);
    EXPECT_EQ(run.svesRow[2], 0);
    EXPECT_EQ(run.minutes[3].stSecondRow[0], 11);
    EXPECT_EQ(run.minutes[4].stSecondRow[1], 22);
    EXPECT_EQ(run.minutes[3].stSecondRow[2], 126) << "the third lead's byte is not copied";
}

TEST_F(EventSection, AGapOfThreeMinutesClosesThreeMinutes) {
    // Block 0: beats 0..99 (minute 0 and part of 1), a V at 20 and an S at 30. Block 1
    // starts three minutes later (32,500): its first beat, a V, and an S two beats on lie
    // in minute 4, the last minute.
    const auto beats = Seq(std::string(20, 'N') + "V" + std::string(9, 'N') + "S" + std::string(69, 'N') + "VNS" +
                           std::string(47, 'N'));
    EVENT_SETUP setup;
    setup.damage = [](std::vector<std::uint8_t>& b) {
        PutU32At(b, BlockAt(1), 10000 + 3 * 7500);
        for (int m = 1; m <= 4; ++m) FillCounters(b, m, 9);
    };
    const EVENT_RUN run = Run(beats, setup);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.minutes[0].eventCounters[MinuteCounter::kVBeats], 1);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(run.minutes[m].eventCounters[MinuteCounter::kVBeats], 0) << m;
    EXPECT_EQ(run.minutes[4].eventCounters[MinuteCounter::kVBeats], 1);
    EXPECT_EQ(run.minutes[4].eventCounters[MinuteCounter::kSBeats], 1);
    EXPECT_EQ(run.svesRow[0], 1);
    EXPECT_EQ(run.svesRow[4], 1) << "the last minute's S beats are stored too";
}

TEST_F(EventSection, NothingIsWrittenPastMinute1499) {
    // Block 1 starts at minute 1,505 of a recording that starts at minute 0.
    const auto beats = Seq(std::string(150, 'N') + "SNNSNN" + std::string(44, 'N'));
    std::vector<std::uint8_t> before;
    EVENT_SETUP setup;
    setup.damage = [&](std::vector<std::uint8_t>& b) {
        PutU32At(b, BlockAt(1), 1505u * 7500);
        before = b;
    };
    const EVENT_RUN run = Run(beats, setup);
    EXPECT_EQ(run.result, 1);
    // The beat list behind the minute section is as it was; the SVES row kept its size.
    EXPECT_TRUE(std::equal(before.begin() + kBeatListStart, before.begin() + FileU32(before, 5),
                           run.bytes.begin() + kBeatListStart));
    EXPECT_EQ(run.svesRow[1499], 0);
    EXPECT_EQ(run.minutes[1499].eventCounters[MinuteCounter::kSBeats], 0);
    EXPECT_EQ(run.table.counts[kEventSves], 2u);
}

TEST_F(EventSection, ADamagedBlockEndsTheWalkAndTheTableKeepsTheCountsSoFar) {
    // Three blocks with a single VES each; block 1 claims 109 beats.
    std::string labels(300, 'N');
    for (int b = 0; b < 3; ++b) labels[b * 100 + 50] = 'V';
    EVENT_SETUP setup;
    setup.damage = [](std::vector<std::uint8_t>& b) { PutU16At(b, BlockAt(1) + 4, 109); };
    const EVENT_RUN run = Run(Seq(labels), setup);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.table.counts[kEventVes], 1u);
    EXPECT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.Word(ExtremesWord::kVBeats + 1), 1u);
}

TEST_F(EventSection, AHeaderWithASectionOutsideTheFileGetsNothingWritten) {
    std::vector<std::uint8_t> laid;
    EVENT_SETUP setup;
    setup.damage = [&](std::vector<std::uint8_t>& b) {
        PutU32At(b, 205, static_cast<std::uint32_t>(b.size()) + 1);
        laid = b;
    };
    EXPECT_THROW(Run(Seq(std::string(200, 'N') + "VNN"), setup), std::out_of_range);
    EXPECT_EQ(ReadFileBytes(path_), laid);
}

// A result file of record T whose event section was written with Long 13 and then again
// with Long 16, which finds fewer long RR intervals.
class EventTrim : public EventSection {
protected:
    std::vector<BuiltBeat> Beats() {
        std::vector<BuiltBeat> beats = Seq(std::string(12, 'N'));
        for (int i = 0; i < 20; ++i) beats = beats + Seq(std::string(10, 'N')) + Seq("N", 140);
        return beats;
    }
    // Runs the stage again through the working-file layer with the given Long threshold in
    // the header copy; the table it wrote.
    EVENT_TABLE Rerun(std::uint16_t longRr) {
        FileHandle f = xFileOpen(path_.c_str(), "r+b");
        const std::uint8_t value[2] = {static_cast<std::uint8_t>(longRr), static_cast<std::uint8_t>(longRr >> 8)};
        EXPECT_EQ(xFileSeek(f, 246 + kParmsLongRr, 0), 0);
        EXPECT_EQ(f_FileWrite(value, 2, 1, f), 1u);
        const std::vector<std::uint8_t> header = TestRecordingHeader();
        EXPECT_EQ(AnalyseEvents(f, "", header.data()), 1);
        std::uint8_t head[kAnalysisHeaderSize], table[kEventTableBytes] = {};
        EXPECT_EQ(xFileSeek(f, 0, 0), 0);
        EXPECT_EQ(xFileRead(head, sizeof head, 1, f), 1u);
        const std::vector<std::uint8_t> h(head, head + sizeof head);
        EXPECT_EQ(xFileSeek(f, static_cast<long>(FileU32(h, 205)), 0), 0);
        EXPECT_EQ(xFileRead(table, sizeof table, 1, f), 1u);
        xFileClose(f);
        return DecodeEventTable(table);
    }
    std::string record_ = dir_.str() + "/T.X00";
};

TEST_F(EventTrim, AStricterRerunLeavesFewerRecordsAndTheTrimCutsBehindThem) {
    EVENT_SETUP setup;
    setup.parms = ParmsWith([](ANAL_PARMS_TYPE& p) { p.longRr = 13; });
    const EVENT_RUN first = Run(Beats(), setup);
    ASSERT_EQ(first.table.counts[kEventLongRr], 20u);
    const EVENT_TABLE second = Rerun(16);
    EXPECT_EQ(second.counts[kEventLongRr], 0u);
    EXPECT_EQ(ReadFileBytes(path_).size(), first.bytes.size()) << "the earlier records stay behind";
    EXPECT_EQ(TrimEventSection(record_.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path_).size(), first.sectionAt + kEventTableBytes + 1);
    EXPECT_EQ(TrimEventSection(record_.c_str()), 0) << "nothing more to cut";
}

TEST_F(EventTrim, TenBytesOrFewerBehindTheSectionAndCountsPastTheFileAreLeftAlone) {
    const EVENT_RUN run = Run(Beats());
    const std::size_t end = run.sectionAt + kEventTableBytes;
    std::vector<std::uint8_t> bytes = run.bytes;
    bytes.resize(end + 10, 0xAB);
    testsupport::WriteWholeFile(path_, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(TrimEventSection(record_.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path_), bytes);
    bytes.push_back(0xAB);
    testsupport::WriteWholeFile(path_, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(TrimEventSection(record_.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path_).size(), end + 1);
    // Counts whose records would run past the file, and a count whose 32-bit product wraps
    // to 5 bytes (47 x 91,382,283 = 2^32 + 5).
    for (std::uint32_t count : {1000u, 91382283u}) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> damaged = run.bytes;
        damaged.resize(end + 400, 0);
        PutU32At(damaged, run.sectionAt + 20 + 4 * kEventVes, count);
        testsupport::WriteWholeFile(path_, std::string(damaged.begin(), damaged.end()));
        EXPECT_EQ(TrimEventSection(record_.c_str()), 0);
        EXPECT_EQ(ReadFileBytes(path_), damaged);
    }
}

TEST_F(EventTrim, TheLoadedWorkingFileIsCutInRamAndReachesTheDiskAtTheWriteBack) {
    plat::ResetThreadUi();
    InstallProgramResources();
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1 << 16, 4 << 20, 1 << 16);
    AllocMemoryFiles();
    ASSERT_EQ(MemFiles.available, 1);
    EVENT_SETUP setup;
    setup.parms = ParmsWith([](ANAL_PARMS_TYPE& p) { p.longRr = 13; });
    const EVENT_RUN first = Run(Beats(), setup);
    testsupport::WriteWholeFile(record_, std::string(200, 'x'));
    ASSERT_EQ(LoadMemoryFiles(record_.c_str()), 1);
    ASSERT_EQ(MemFiles.ramMode, 1);
    // The rerun and the trim work on the buffer; the disk keeps the first run's file.
    EXPECT_EQ(Rerun(16).counts[kEventLongRr], 0u);
    EXPECT_EQ(TrimEventSection(record_.c_str()), 1);
    EXPECT_EQ(MemFiles.file[kMemY].modified, 1);
    EXPECT_EQ(MemFiles.file[kMemY].dataEnd - MemFiles.file[kMemY].start,
              static_cast<long>(first.sectionAt + kEventTableBytes + 1));
    EXPECT_EQ(ReadFileBytes(path_).size(), first.bytes.size());
    ASSERT_EQ(FlushMemoryFiles(), 1);
    const EVENT_RUN after = ReadEventRun(ReadFileBytes(path_));
    EXPECT_EQ(after.bytes.size(), first.sectionAt + kEventTableBytes + 1);
    EXPECT_EQ(after.table.counts[kEventLongRr], 0u);
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    plat::SetPhysicalMemoryOverride(0);
    plat::ResetThreadUi();
}

TEST_F(EventTrim, RecordsThatDoNotFitTheWorkingFileAreNeitherWrittenNorCounted) {
    EVENT_SETUP setup;
    setup.parms = ParmsWith([](ANAL_PARMS_TYPE& p) { p.longRr = 13; });
    const EVENT_RUN full = Run(Beats(), setup);
    ASSERT_EQ(full.table.counts[kEventLongRr], 20u);
    // The file as the stage found it, in a working-file buffer with room for two records.
    testsupport::WriteWholeFile(path_, std::string(full.bytes.begin(), full.bytes.begin() + full.sectionAt));
    testsupport::WriteWholeFile(record_, std::string(200, 'x'));
    plat::ResetThreadUi();
    InstallProgramResources();
    plat::SetMessageBoxEcho(false);
    plat::TakeShownMessageBoxes();
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1 << 16, full.sectionAt + kEventTableBytes + 2 * kEventRecordBytes + 1, 1 << 16);
    AllocMemoryFiles();
    ASSERT_EQ(LoadMemoryFiles(record_.c_str()), 1);
    FileHandle f = xFileOpen(path_.c_str(), "r+b");
    ASSERT_TRUE(IsMemoryFileHandle(f));
    const std::vector<std::uint8_t> header = TestRecordingHeader();
    EXPECT_EQ(AnalyseEvents(f, "", header.data()), 0);
    xFileClose(f);
    ASSERT_EQ(FlushMemoryFiles(), 1);
    std::vector<std::string> boxes;
    for (const auto& b : plat::TakeShownMessageBoxes()) boxes.push_back(b.caption + " | " + b.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"f_FileWrite | Not enough memory!"}));
    const EVENT_RUN run = ReadEventRun(ReadFileBytes(path_));
    EXPECT_EQ(run.table.counts[kEventLongRr], 2u);
    EXPECT_EQ(run.bytes.size(), run.sectionAt + kEventTableBytes + 2 * kEventRecordBytes);
    const auto expected = full.Pairs();
    EXPECT_EQ(run.Pairs(), decltype(expected)(expected.begin(), expected.begin() + 2));
    // The walk went on: the minute counters count all twenty.
    EXPECT_EQ(run.minutes[0].eventCounters[MinuteCounter::kLongRr] + run.minutes[1].eventCounters[MinuteCounter::kLongRr] +
                  run.minutes[2].eventCounters[MinuteCounter::kLongRr] + run.minutes[3].eventCounters[MinuteCounter::kLongRr],
              20);
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    plat::SetPhysicalMemoryOverride(0);
    plat::SetMessageBoxEcho(true);
    plat::ResetThreadUi();
}

}  // namespace
