// The Brevel file import on the download road (code 44): a recorder file becomes the
// recording of its name with 'X' in its extension, sample for sample; the overwrite
// question, the open record, a file cut inside a block, the older layout, and blocks whose
// two parts together pass 65,535 bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Slow waves with a sharp beat now and then.
std::vector<std::uint16_t> Waves(std::size_t samples, int seed) {
    std::vector<std::uint16_t> v(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const int beat = static_cast<int>((i + static_cast<std::size_t>(seed) * 17) % 110);
        int value = 250 + static_cast<int>(6 * ((i / 9 + static_cast<std::size_t>(seed)) % 7));
        if (beat >= 50 && beat < 54) value += (beat - 50) * 25;
        v[i] = static_cast<std::uint16_t>(value);
    }
    return v;
}

class BrevelImportTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        fs::create_directories(SourceFolder());
        RecorderReadCancel = 0;
    }
    void TearDown() override {
        RecordDoc = nullptr;
        RecordingTest::TearDown();
    }
    std::string SourceFolder() const { return dir.str() + "/card/"; }
    // A three-minute, two-channel recording placed as the recorder file `name`.
    std::string MakeSource(const std::string& name, int minutes = 3) {
        SYNTH_RECORDING r;
        r.channels = {Waves(static_cast<std::size_t>(minutes) * 7500, 1), Waves(static_cast<std::size_t>(minutes) * 7500, 4)};
        const std::string written = Write(r);
        const std::string source = SourceFolder() + name;
        fs::rename(written, source);
        return source;
    }
    // One run of road 44 on this thread, as the worker runs it.
    int Import(const std::string& source) {
        std::snprintf(BrevelSourcePath, sizeof BrevelSourcePath, "%s", source.c_str());
        ResetDownloadState(44);
        ReadDialogUp = 1;
        RunDownload();
        return TransferStatus;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : plat::TakeShownMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    // The offset just behind the n-th block (from 0) of a plain-form file.
    static long BlockEnd(const Bytes& file, long first, int n) {
        long at = first;
        for (int i = 0; i <= n; ++i) at += 25 + GetU16(file.data() + at + 5) + GetU16(file.data() + at + 7);
        return at;
    }
};

// 12081432.F4m becomes 12081432.X4m in the data folder, every channel sample for sample;
// the source stays.
TEST_F(BrevelImportTest, ARecorderFileBecomesItsRecordingSampleForSample) {
    const std::string source = MakeSource("12081432.F4m");
    const std::string before = testsupport::ReadWholeFile(source);
    ASSERT_EQ(Import(source), kTransferDone) << ::testing::PrintToString(Texts());
    const std::string output = DataFolder() + "12081432.X4m";
    EXPECT_EQ(std::string(DownloadTargetPath), output);
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(TransferPercent.load(), 100);
    for (int channel : {1, 2}) EXPECT_EQ(ReadChannel(output, channel), ReadChannel(source, channel)) << channel;
    EXPECT_EQ(testsupport::ReadWholeFile(source), before);
    EXPECT_FALSE(fs::exists(DataFolder() + "i.tr"));
    EXPECT_TRUE(Texts().empty());
}

// An existing recording of that name: Cancel keeps both files as they were; OK replaces the
// recording and removes its old result files.
TEST_F(BrevelImportTest, TheOverwriteQuestionKeepsBothOnCancel) {
    const std::string source = MakeSource("03140830.F3b");
    const std::string output = DataFolder() + "03140830.X3b";
    testsupport::WriteWholeFile(output, "an earlier recording");
    testsupport::WriteWholeFile(DataFolder() + "03140830.Y3b", "its result");
    testsupport::WriteWholeFile(DataFolder() + "03140830.Q3b", "its classes");
    plat::QueueMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(Import(source), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"File already exist! Overwrite?"});
    EXPECT_EQ(testsupport::ReadWholeFile(output), "an earlier recording");
    EXPECT_TRUE(fs::exists(DataFolder() + "03140830.Y3b"));
    EXPECT_TRUE(fs::exists(source));

    plat::QueueMessageBoxAnswer(plat::IDOK);
    EXPECT_EQ(Import(source), kTransferDone);
    EXPECT_EQ(ReadChannel(output, 1), ReadChannel(source, 1));
    EXPECT_FALSE(fs::exists(DataFolder() + "03140830.Y3b"));
    EXPECT_FALSE(fs::exists(DataFolder() + "03140830.Q3b"));
}

// The recording open in the document is refused, whatever the answer, and nothing changes.
TEST_F(BrevelImportTest, TheOpenRecordIsRefusedUntouched) {
    const std::string source = MakeSource("03140830.F3b");
    const std::string output = DataFolder() + "03140830.X3b";
    testsupport::WriteWholeFile(output, "the open recording");
    RECORD_DOC_TYPE doc;
    std::snprintf(doc.recordingPath, sizeof doc.recordingPath, "%s", (DataFolder() + "03140830.x3B").c_str());
    RecordDoc = &doc;
    plat::QueueMessageBoxAnswer(plat::IDOK);
    EXPECT_EQ(Import(source), kTransferBreak);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"File already exist! Overwrite?",
                                                 "Can't overwrite! The selected record is same as the current!"}));
    EXPECT_EQ(testsupport::ReadWholeFile(output), "the open recording");
    EXPECT_FALSE(fs::exists(DataFolder() + "i.tr"));
}

// A file cut inside a block keeps every whole block before the cut and ends as done, saying
// the minute where it is cut; a
// missing file and a file shorter than its header are failures that leave nothing.
TEST_F(BrevelImportTest, AFileCutInsideABlockKeepsTheBlocksBefore) {
    const std::string source = MakeSource("03140830.F3b");
    const std::string kept = SourceFolder() + "whole.F3b";
    fs::copy_file(source, kept);
    Bytes file = AsBytes(testsupport::ReadWholeFile(source));
    // Blocks: minute 1 channels 1 and 2, minute 2 channels 1 and 2, ...: cut inside the
    // fourth (minute 2, channel 2).
    const long third = BlockEnd(file, kFirstSignalBlockOffset, 2);
    file.resize(static_cast<std::size_t>(third + 40));
    testsupport::WriteWholeFile(source, AsString(file));
    ASSERT_EQ(Import(source), kTransferDone);
    EXPECT_EQ(Texts().back(),
              "The Brevel file \"03140830.F3b\" is cut at minute 1: only the 1 whole minute before it was imported.");
    const std::string output = DataFolder() + "03140830.X3b";
    const Bytes copied = AsBytes(testsupport::ReadWholeFile(output));
    ASSERT_EQ(copied.size(), static_cast<std::size_t>(third));
    // The readers take only minutes whose every channel is there: the first.
    const std::vector<std::uint16_t> whole = ReadChannel(kept, 2);
    EXPECT_EQ(ReadChannel(output, 2), std::vector<std::uint16_t>(whole.begin(), whole.begin() + 7500));

    // Cut between two blocks, its second minute without its channel 2: cut all the same.
    fs::remove(output);
    file.resize(static_cast<std::size_t>(third));
    testsupport::WriteWholeFile(source, AsString(file));
    ASSERT_EQ(Import(source), kTransferDone);
    EXPECT_EQ(Texts(), std::vector<std::string>{"The Brevel file \"03140830.F3b\" is cut at minute 1: only the 1 whole "
                                                "minute before it was imported."});

    fs::remove(output);
    EXPECT_EQ(Import(SourceFolder() + "03140831.F3b"), kTransferBreak);
    EXPECT_EQ(Texts().back(), "BrevelImport open error");
    testsupport::WriteWholeFile(SourceFolder() + "03140832.F3b", std::string(100, 'Q'));
    EXPECT_EQ(Import(SourceFolder() + "03140832.F3b"), kTransferBreak);
    EXPECT_NE(Texts().back().find("not a recorder file"), std::string::npos);
    EXPECT_FALSE(fs::exists(DataFolder() + "03140832.X3b"));
    EXPECT_FALSE(fs::exists(DataFolder() + "i.tr"));
}

// A file cut at any point: the message counts the whole minutes the recording holds, each
// read back as the source's; a cut between two minutes is a shorter file, and a cut inside
// the first block leaves nothing to import.
TEST_F(BrevelImportTest, ACutFileSaysTheWholeMinutesItsRecordingHolds) {
    const std::string whole = MakeSource("whole.F3b", 6);
    const Bytes file = AsBytes(testsupport::ReadWholeFile(whole));
    const std::vector<std::uint16_t> channel1 = ReadChannel(whole, 1);
    const long first = kFirstSignalBlockOffset;
    // Blocks: channel 1 and channel 2 of each minute in turn.
    const struct {
        const char* where;
        long cut;
        int minutes;  // whole minutes before the cut; -1: nothing imported
        bool said;
    } cases[] = {
        {"inside the head of minute 3's first block", BlockEnd(file, first, 3) + 10, 2, true},
        {"inside the parts of minute 3's first block", BlockEnd(file, first, 3) + 25 + 100, 2, true},
        {"inside minute 3's second block", BlockEnd(file, first, 4) + 40, 2, true},
        {"between the two blocks of minute 5", BlockEnd(file, first, 8), 4, true},
        {"inside the head of minute 2's first block", BlockEnd(file, first, 1) + 5, 1, true},
        {"between minutes 3 and 4", BlockEnd(file, first, 5), 3, false},
        {"inside the first block", first + 10, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string source = SourceFolder() + "03140830.F3b";
        testsupport::WriteWholeFile(source, std::string(file.begin(), file.begin() + c.cut));
        const std::string output = DataFolder() + "03140830.X3b";
        fs::remove(output);
        const int status = Import(source);
        const std::vector<std::string> said = Texts();
        if (c.minutes < 0) {
            EXPECT_EQ(status, kTransferBreak);
            EXPECT_NE(said.back().find("holds no minute of signal that can be read"), std::string::npos);
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_EQ(status, kTransferDone) << ::testing::PrintToString(said);
        EXPECT_EQ(Index(output).rowCount, c.minutes);
        EXPECT_EQ(ReadChannel(output, 1),
                  std::vector<std::uint16_t>(channel1.begin(), channel1.begin() + c.minutes * 7500));
        const std::string expected = "The Brevel file \"03140830.F3b\" is cut at minute " + std::to_string(c.minutes) +
                                     ": only the " + std::to_string(c.minutes) + " whole minute" +
                                     (c.minutes == 1 ? " before it was imported." : "s before it were imported.");
        EXPECT_EQ(said, c.said ? std::vector<std::string>{expected} : std::vector<std::string>{});
        EXPECT_EQ(BrevelPartText, c.said ? expected : "");
    }
}

// The copy's own count of the minute where the file is cut, for the same cut points.
TEST_F(BrevelImportTest, TheCopyCountsTheMinuteWhereTheFileIsCut) {
    const std::string whole = MakeSource("whole.F3b", 4);
    const Bytes file = AsBytes(testsupport::ReadWholeFile(whole));
    const long first = kFirstSignalBlockOffset;
    const struct {
        long cut;
        int minute;
    } cases[] = {
        {BlockEnd(file, first, 3) + 10, 3}, {BlockEnd(file, first, 3) + 125, 3}, {BlockEnd(file, first, 4) + 40, 3},
        {BlockEnd(file, first, 4), 3},      {BlockEnd(file, first, 5), 0},       {static_cast<long>(file.size()), 0},
    };
    SetupHeadTransform();
    std::vector<std::uint8_t> buffer(200002);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        const std::string source = SourceFolder() + "cut.F3b", copy = SourceFolder() + "copy.bin";
        testsupport::WriteWholeFile(source, std::string(file.begin() + first, file.begin() + c.cut));
        FileHandle from = FileOpen(source.c_str(), "rb");
        FileHandle to = FileOpen(copy.c_str(), "w+b");
        ASSERT_TRUE(from && to);
        int cutMinute = -1;
        EXPECT_EQ(CopyBrevelBlocks(from, to, c.cut - first, buffer.data(), &cutMinute), 1);
        FileClose(from);
        FileClose(to);
        EXPECT_EQ(cutMinute, c.minute);
    }
}

// Damaged signal blocks: every minute is kept at its place, those that decode read as the
// source's and those that do not as minutes without signal (the zero line in every channel);
// the import ends as done and says which minutes (from 0) were damaged.
TEST_F(BrevelImportTest, MinutesThatDoNotDecodeAreKeptAndSaid) {
    const std::string whole = MakeSource("whole.F3b", 6);
    Bytes file = AsBytes(testsupport::ReadWholeFile(whole));
    const std::vector<std::uint16_t> channel1 = ReadChannel(whole, 1);
    // Channel 1 of minutes 1, 3 and 4, channel 2 of minute 5 (from 0): data parts of all ones.
    for (int block : {2, 6, 8, 11}) {
        const long at = BlockEnd(file, kFirstSignalBlockOffset, block - 1);
        std::fill_n(file.begin() + at + 25, GetU16(file.data() + at + 5), 0xFF);
    }
    const std::string source = SourceFolder() + "03140830.F3b";
    testsupport::WriteWholeFile(source, AsString(file));
    ASSERT_EQ(Import(source), kTransferDone);
    const std::string expected = "The Brevel file \"03140830.F3b\" is damaged: 4 of its 6 minutes have a damaged block "
                                 "(minutes 1, 3 to 5): they are kept as minutes without signal (no data), every minute "
                                 "behind them at its own time.";
    EXPECT_EQ(Texts(), std::vector<std::string>{expected});
    EXPECT_EQ(BrevelPartText, expected);
    const std::string output = DataFolder() + "03140830.X3b";
    BLOCK_INDEX& index = Index(output);
    ASSERT_EQ(index.rowCount, 6);
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(7500);
    FileHandle h = FileOpen(output.c_str(), "rb");
    for (int row : {0, 2}) {
        ASSERT_EQ(ReadSignalBlock(&index, buffer.get(), row, 1, h, 9, 12, minute.data(), minute.size()), 1);
        EXPECT_TRUE(std::equal(minute.begin(), minute.end(), channel1.begin() + row * 7500)) << row;
    }
    for (int row : {1, 3, 4, 5})
        for (int lead : {1, 2}) {
            ASSERT_EQ(ReadSignalBlock(&index, buffer.get(), row, lead, h, 9, 12, minute.data(), minute.size()), 1);
            EXPECT_TRUE(std::all_of(minute.begin(), minute.end(), [&](std::uint16_t v) { return v == minute[0]; }))
                << row << " " << lead;
        }
    FileClose(h);
    plat::TakeShownMessageBoxes();

    // Every minute damaged: nothing to keep.
    for (int block = 0; block < 12; block += 2) {
        const long at = BlockEnd(file, kFirstSignalBlockOffset, block - 1);
        std::fill_n(file.begin() + at + 25, GetU16(file.data() + at + 5), 0xFF);
    }
    testsupport::WriteWholeFile(source, AsString(file));
    fs::remove(output);
    EXPECT_EQ(Import(source), kTransferBreak);
    EXPECT_EQ(Texts().back(), "The Brevel file \"03140830.F3b\" holds no minute of signal that can be read: it is "
                              "damaged or no recorder file. Nothing was imported.");
    EXPECT_FALSE(fs::exists(output));
}

// A file of the older layout (a 126-byte header, marker at byte 10, the offset's low 8 bits)
// is converted after the copy: header, info block, the same samples.
TEST_F(BrevelImportTest, AnOlderLayoutIsConvertedAfterTheCopy) {
    const std::string written = MakeSource("written.F3b", 2);
    const Bytes now = AsBytes(testsupport::ReadWholeFile(written));
    Bytes old(now.begin(), now.begin() + 126);
    old[0] = 20;
    PutU16(old.data() + 10, 1);
    PutU32(old.data() + 14, 0x1200 + 126);  // only the low 8 bits count
    old.insert(old.end(), now.begin() + kFirstSignalBlockOffset, now.end());
    const std::string source = SourceFolder() + "03140830.F3b";
    testsupport::WriteWholeFile(source, AsString(old));
    ASSERT_EQ(Import(source), kTransferDone) << ::testing::PrintToString(Texts());
    const std::string output = DataFolder() + "03140830.X3b";
    const Bytes converted = AsBytes(testsupport::ReadWholeFile(output));
    RECORD_HEADER h;
    DecodeRecordHeader(converted.data(), &h);
    EXPECT_EQ(h.oldLayoutMarker, 0);
    EXPECT_EQ(h.firstBlockOffset, kFirstSignalBlockOffset);
    ASSERT_EQ(converted.size(), kFirstSignalBlockOffset + old.size() - 126);
    for (int channel : {1, 2}) EXPECT_EQ(ReadChannel(output, channel), ReadChannel(written, channel)) << channel;
}

// The two part lengths are summed past 16 bits, but no writer makes a block of 40,000 +
// 40,000 bytes: the copy takes its head for damage and looks behind it for a minute that stands
// whole. There is none (the block behind has no channel 2), so the copy holds one minute
// without signal and says the rest is lost; no minute of the file's signal is in it, and the
// import refuses the file and leaves nothing.
TEST_F(BrevelImportTest, PartLengthsAreSummedPastSixteenBits) {
    Bytes file(126, 0);
    file[0] = 50;
    PutU32(file.data() + 14, 126);
    for (std::uint16_t part : {40000, 12}) {
        Bytes head(25, 0);
        head[0] = 1;
        PutU16(head.data() + 5, part);
        PutU16(head.data() + 7, part);
        file.insert(file.end(), head.begin(), head.end());
        for (int i = 0; i < 2 * part; ++i) file.push_back(static_cast<std::uint8_t>(i * 7 + part));
    }
    const std::string source = SourceFolder() + "03140830.F3b";
    testsupport::WriteWholeFile(source, AsString(file));
    const std::string copy = SourceFolder() + "copy.bin";
    FileHandle from = FileOpen(source.c_str(), "rb");
    FileHandle to = FileOpen(copy.c_str(), "w+b");
    ASSERT_TRUE(from && to);
    SetupHeadTransform();
    std::vector<std::uint8_t> buffer(200002);
    int cutMinute = -1;
    HEAD_DAMAGE damage;
    const bool copied = FileRead(buffer.data(), 126, 1, from) == 1 && FileWrite(buffer.data(), 126, 1, to) == 1 &&
                        CopyBrevelBlocks(from, to, static_cast<long>(file.size()), buffer.data(), &cutMinute, &damage) == 1;
    FileClose(from);
    FileClose(to);
    ASSERT_TRUE(copied);
    EXPECT_EQ(cutMinute, 0);
    EXPECT_EQ(damage.silent, std::vector<int>{0});
    EXPECT_TRUE(damage.restLost);
    EXPECT_EQ(damage.soundMinutes, 0);
    const Bytes written = AsBytes(testsupport::ReadWholeFile(copy));
    ASSERT_GT(written.size(), 126u + 25u);
    EXPECT_EQ(written[126], 1);
    EXPECT_NE(GetU16(written.data() + 126 + 5), 40000);
    EXPECT_EQ(Import(source), kTransferBreak);
    const std::vector<std::string> said = Texts();
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "The Brevel file \"03140830.F3b\" holds no minute of signal that can be read: it is damaged or no "
                        "recorder file. Nothing was imported."),
              said.end())
        << ::testing::PrintToString(said);
    EXPECT_FALSE(fs::exists(DataFolder() + "03140830.X3b"));
    EXPECT_FALSE(fs::exists(DataFolder() + "i.tr"));
}

// Damaged block heads in a six-minute file (8 bytes zeroed, part lengths no writer makes, a
// first sample out of step): the copy finds the next minute that stands whole, every sound
// minute keeps its own time and samples, the damaged span stays as minutes of the zero line,
// and the one message counts the minutes lost. Damage in the last minute loses only it.
TEST_F(BrevelImportTest, ADamagedBlockHeadKeepsEveryLaterMinuteAtItsTime) {
    const std::string whole = MakeSource("whole.F3b", 6);
    const Bytes sound = AsBytes(testsupport::ReadWholeFile(whole));
    const std::vector<std::uint16_t> channel1 = ReadChannel(whole, 1), channel2 = ReadChannel(whole, 2);
    // Blocks: channel 1 and channel 2 of each minute in turn; block 2m is minute m's channel 1.
    const auto headAt = [&](int block) { return block == 0 ? static_cast<long>(kFirstSignalBlockOffset)
                                                           : BlockEnd(sound, kFirstSignalBlockOffset, block - 1); };
    const auto zero = [&](Bytes& f, int block, int from) { std::fill_n(f.begin() + headAt(block) + from, 8, 0); };
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::vector<int> silent;  // minutes from 0, as the clock counts them
        std::string said;
    } cases[] = {
        {"minute 2's channel-1 head zeroed", [&](Bytes& f) { zero(f, 4, 0); }, {2},
         "1 of its 6 minutes has a damaged block (minute 2): it is kept as a minute without signal (no data), "
         "every minute behind it at its own time."},
        {"minute 2's channel-2 head zeroed", [&](Bytes& f) { zero(f, 5, 0); }, {2},
         "1 of its 6 minutes has a damaged block (minute 2): it is kept as a minute without signal (no data), "
         "every minute behind it at its own time."},
        {"minute 1's first sample and lengths zeroed", [&](Bytes& f) { zero(f, 2, 1); }, {1},
         "1 of its 6 minutes has a damaged block (minute 1): it is kept as a minute without signal (no data), "
         "every minute behind it at its own time."},
        {"minutes 1 to 3 each with a part no writer makes",
         [&](Bytes& f) { for (int block : {2, 5, 6}) PutU16(f.data() + headAt(block) + 5, 60000); }, {1, 2, 3},
         "3 of its 6 minutes have a damaged block (minutes 1 to 3): they are kept as minutes without signal (no "
         "data), every minute behind them at its own time."},
        {"the last minute's channel-1 head zeroed", [&](Bytes& f) { zero(f, 10, 0); }, {5},
         "1 of its 6 minutes has a damaged block (minute 5): it is kept as a minute without signal (no data), "
         "and no block behind minute 5 can be read: the file's minutes from there on are lost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = sound;
        c.spoil(file);
        const std::string source = SourceFolder() + "03140830.F3b";
        testsupport::WriteWholeFile(source, AsString(file));
        const std::string output = DataFolder() + "03140830.X3b";
        fs::remove(output);
        ASSERT_EQ(Import(source), kTransferDone);
        const std::string expected = "The Brevel file \"03140830.F3b\" is damaged: " + c.said;
        // Said once, and no reader's box about a block no writer makes.
        EXPECT_EQ(Texts(), std::vector<std::string>{expected});
        EXPECT_EQ(BrevelPartText, expected);
        BLOCK_INDEX& index = Index(output);
        ASSERT_EQ(index.rowCount, 6);
        const std::vector<std::uint16_t> read1 = ReadChannel(output, 1), read2 = ReadChannel(output, 2);
        ASSERT_EQ(read1.size(), channel1.size());
        for (int m = 0; m < 6; ++m) {
            SCOPED_TRACE(m);
            const auto at = [m](const std::vector<std::uint16_t>& v) { return v.begin() + m * 7500; };
            const bool silent = std::find(c.silent.begin(), c.silent.end(), m) != c.silent.end();
            if (silent) {
                EXPECT_TRUE(std::all_of(at(read1), at(read1) + 7500, [&](std::uint16_t v) { return v == read1[m * 7500]; }));
                EXPECT_TRUE(std::all_of(at(read2), at(read2) + 7500, [&](std::uint16_t v) { return v == read2[m * 7500]; }));
            } else {
                EXPECT_TRUE(std::equal(at(read1), at(read1) + 7500, at(channel1)));
                EXPECT_TRUE(std::equal(at(read2), at(read2) + 7500, at(channel2)));
            }
        }
        // Each head carries its own minute's first sample.
        FileHandle h = FileOpen(output.c_str(), "rb");
        for (int m = 0; m < 6; ++m) {
            std::uint8_t head[25];
            ASSERT_EQ(FileSeek(h, static_cast<long>(index.row[m][1]), 0), 0);
            ASSERT_EQ(FileRead(head, 25, 1, h), 1u);
            EXPECT_EQ(GetU32(head + 1), static_cast<std::uint32_t>(m * 7500)) << m;
        }
        FileClose(h);
    }
}

}  // namespace
