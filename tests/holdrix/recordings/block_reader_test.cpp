// The plain-form readers on damaged and unusual recordings.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/plain_decoder.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recording_check.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

std::vector<std::uint16_t> Ramp(int minutes, int seed) {
    std::vector<std::uint16_t> out;
    for (int i = 0; i < minutes * kSamplesPerMinute; ++i)
        out.push_back(static_cast<std::uint16_t>(100 + (i * seed / 7 + seed) % 300));
    return out;
}

std::uint8_t* At(std::string& bytes, std::uint32_t offset) {
    return reinterpret_cast<std::uint8_t*>(bytes.data()) + offset;
}

}  // namespace

TEST_F(RecordingTest, MinuteWithAWrongSecondHeadIsSkipped) {
    SYNTH_RECORDING r;
    r.channels = {Ramp(4, 3), Ramp(4, 5)};
    std::string path = Write(r);
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 4);
    std::uint32_t secondHead = idx.row[1][1];
    std::string bytes = ReadWholeFile(path);
    *At(bytes, secondHead) = 3;  // minute 1: channel 1 followed by a "channel 3" block
    WriteWholeFile(path, bytes);

    BLOCK_INDEX& damaged = Index(path);
    ASSERT_EQ(damaged.rowCount, 3);
    std::vector<std::uint32_t> firstSamples;
    for (int row = 0; row < 3; ++row) {
        BLOCK_HEAD h;
        DecodeBlockHead(At(bytes, damaged.row[row][0]), &h);
        firstSamples.push_back(h.firstSample);
    }
    EXPECT_EQ(firstSamples, (std::vector<std::uint32_t>{0, 15000, 22500}));
    // The minutes that remain read as written.
    std::vector<std::uint16_t> back = ReadChannel(path, 2);
    std::vector<std::uint16_t> expected = ExpectedStored(r.channels[1]);
    expected.erase(expected.begin() + kSamplesPerMinute, expected.begin() + 2 * kSamplesPerMinute);
    EXPECT_EQ(back, expected);
}

TEST_F(RecordingTest, DamagedBlocksAreRefusedWithAMessageAndLeftAlone) {
    SYNTH_RECORDING r;
    r.channels = {Ramp(3, 3), Ramp(3, 5)};
    std::string path = Write(r);
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 3);
    const std::uint32_t head1 = idx.row[1][0];
    const std::string original = ReadWholeFile(path);

    struct Damage {
        const char* what;
        void (*apply)(std::string& bytes, std::uint32_t head);
        int rowsLeft;   // rows the index still finds
        bool message;   // the index build shows a message
    };
    const Damage damages[] = {
        {"data length beyond the reader's buffer",
         [](std::string& b, std::uint32_t h) { PutU16(At(b, h + 5), 60000); }, 1, true},
        {"mask length beyond the reader's buffer",
         [](std::string& b, std::uint32_t h) { PutU16(At(b, h + 7), 5000); }, 1, true},
        // A cut recording: the walk ends quietly with the whole minutes (the recording check
        // says where it is cut, below).
        {"file cut inside minute 3", [](std::string& b, std::uint32_t) { b.resize(b.size() - 100); }, 2, false},
        {"unknown block type ends the walk", [](std::string& b, std::uint32_t h) { *At(b, h) = 9; }, 1, false},
        {"data end beyond the file is not trusted",
         [](std::string& b, std::uint32_t) { PutU32(At(b, 1236), 0x7FFFFFF0); }, 3, false},
    };
    for (const Damage& d : damages) {
        std::string bytes = original;
        d.apply(bytes, head1);
        WriteWholeFile(path, bytes);
        plat::TakeShownMessageBoxes();
        EXPECT_EQ(Index(path).rowCount, d.rowsLeft) << d.what;
        EXPECT_EQ(!plat::TakeShownMessageBoxes().empty(), d.message) << d.what;
        EXPECT_EQ(ReadWholeFile(path), bytes) << d.what;
    }

    // The cut is told once, by the check every analysis runs first: analysed up to the cut.
    {
        WriteWholeFile(path, original.substr(0, original.size() - 100));
        plat::TakeShownMessageBoxes();
        const RECORDING_CHECK check = CheckRecording(path.c_str());
        EXPECT_EQ(check.status, kRecordingCut);
        EXPECT_EQ(check.minutes, 2);
        EXPECT_NE(check.message.find("ends inside minute 3: its signal data is cut or damaged there"),
                  std::string::npos)
            << check.message;
        EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
    }

    // A block damaged after the index was built: the reader refuses it, the buffer stays.
    WriteWholeFile(path, original);
    BLOCK_INDEX& good = Index(path);
    std::string bytes = original;
    PutU16(At(bytes, head1 + 5), 17);  // too short for a minute of codes
    WriteWholeFile(path, bytes);
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> out(kSamplesPerMinute, 4242);
    FileHandle h = FileOpen(path.c_str(), "rb");
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(ReadSignalBlock(&good, buffer.get(), 1, 1, h, 9, 12, out.data(), out.size()), -1);
    EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);
    EXPECT_EQ(out, std::vector<std::uint16_t>(kSamplesPerMinute, 4242));
    // Rows at or beyond the row count leave the buffer untouched.
    EXPECT_EQ(ReadSignalBlock(&good, buffer.get(), 3, 1, h, 9, 12, out.data(), out.size()), 0);
    EXPECT_EQ(ReadSignalBlock(&good, buffer.get(), -1, 1, h, 9, 12, out.data(), out.size()), 0);
    // Channel 3 of a two-channel recording is absent.
    EXPECT_EQ(ReadSignalBlock(&good, buffer.get(), 0, 3, h, 9, 12, out.data(), out.size()), 0);
    EXPECT_EQ(out, std::vector<std::uint16_t>(kSamplesPerMinute, 4242));
    FileClose(h);
}

TEST_F(RecordingTest, MidpointsAndScaleOfTheLinearReader) {
    SYNTH_RECORDING r;
    r.channels = {Ramp(1, 3), Ramp(1, 5)};
    std::string path = Write(r);
    BLOCK_INDEX& idx = Index(path);
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> out(2 * kSamplesPerMinute);
    FileHandle h = FileOpen(path.c_str(), "rb");
    // Midpoint word other than 12: midpoint then value; scale word other than 9 doubles.
    ASSERT_EQ(ReadSignalBlock(&idx, buffer.get(), 0, 1, h, 8, 0, out.data(), out.size()), 1);
    FileClose(h);
    std::vector<std::uint16_t> v = ExpectedStored(r.channels[0]);
    int previous = 255;
    for (int i = 0; i < kSamplesPerMinute; ++i) {
        ASSERT_EQ(out[2 * i], (previous + v[i]) * 2 / 2) << i;
        ASSERT_EQ(out[2 * i + 1], v[i] * 2) << i;
        previous = v[i];
    }
    // A buffer too small for midpoints is refused.
    h = FileOpen(path.c_str(), "rb");
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(ReadSignalBlock(&idx, buffer.get(), 0, 1, h, 9, 0, out.data(), kSamplesPerMinute), -1);
    FileClose(h);
}

TEST(PlainDecoder, ValueLeavingTheRangeTurnsTheRestOfTheBlockInto255) {
    auto b = std::make_unique<PLAIN_BLOCK_BUFFER>();
    b->head = {};
    b->head.startValue = 500;
    // Codes: single +5 (505), single +20 (525: out of range), single -100, run of 2 base 0.
    // 1 00000101 | 1 00010100 | 1 10011100 | 0 0001 0000  -> 36 bits
    const char* bits = "100000101" "100010100" "110011100" "000010000";
    std::memset(b->data, 0, sizeof b->data);
    int n = 0;
    for (const char* p = bits; *p; ++p, ++n)
        if (*p == '1') b->data[n / 8] |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    b->head.dataLength = 5;  // 40 bits: 4 codes
    b->mask[0] = 0;
    b->head.maskLength = 1;
    ASSERT_EQ(DecodePlainChannel(b.get()), 5);
    EXPECT_EQ(b->values[0], 505);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(b->values[i], 255) << i;
    EXPECT_TRUE(b->overflow);

    // A run that needs more steps than the mask holds is damage, not a read past it.
    b->head.startValue = 100;
    b->head.maskLength = 0;
    EXPECT_EQ(DecodePlainChannel(b.get()), -1);
}

TEST_F(RecordingTest, IndexHoldsAtMost1500Minutes) {
    SYNTH_RECORDING r;
    r.channels = {Ramp(1, 3), Ramp(1, 5)};
    std::string path = Write(r);
    std::string bytes = ReadWholeFile(path);
    const std::string minute = bytes.substr(kFirstSignalBlockOffset);
    for (int m = 1; m < 1502; ++m) bytes += minute;  // 1,502 minutes
    PutU32(At(bytes, 1236), static_cast<std::uint32_t>(bytes.size()));
    WriteWholeFile(path, bytes);
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(Index(path).rowCount, kBlockIndexRows);
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("1,500 minutes"), std::string::npos);
    EXPECT_EQ(index->row[kBlockIndexRows - 1][0], kFirstSignalBlockOffset + (kBlockIndexRows - 1) * minute.size());
    // The analysis's check refuses it for its length, not as damaged at minute 1,501.
    const RECORDING_CHECK check = CheckRecording(path.c_str());
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(check.status, kRecordingRefused);
    EXPECT_EQ(check.message, "The recording \"" + path +
                                 "\" holds more than 1,500 minutes (25 hours), the most a recording can hold; it is not "
                                 "analysed and was not changed.");
}

// The walk reads the heads in large pieces: a minute damaged far behind the first piece is
// dropped as near the start, and every other minute keeps its offsets.
TEST_F(RecordingTest, AMinuteDamagedFarIntoTheFileIsSkippedAndTheOthersKeepTheirOffsets) {
    SYNTH_RECORDING r;
    r.channels = {Ramp(120, 3), Ramp(120, 5)};
    std::string path = Write(r);
    const BLOCK_INDEX whole = Index(path);
    ASSERT_EQ(whole.rowCount, 120);
    const int damagedMinute = 100;
    ASSERT_GT(whole.row[damagedMinute][1], 2u * 256u * 1024u) << "the damage lies behind the first pieces";
    std::string bytes = ReadWholeFile(path);
    *At(bytes, whole.row[damagedMinute][1]) = 3;
    WriteWholeFile(path, bytes);
    const BLOCK_INDEX& damaged = Index(path);
    ASSERT_EQ(damaged.rowCount, 119);
    for (int row = 0; row < 119; ++row) {
        const int from = row < damagedMinute ? row : row + 1;
        EXPECT_EQ(damaged.row[row][0], whole.row[from][0]) << row;
        EXPECT_EQ(damaged.row[row][1], whole.row[from][1]) << row;
    }
}

// The minutes read through a window of pieces are the minutes read block by block from the
// handle: every channel and the pacemaker marks, in order and after jumps back and far ahead
// (pieces refilled behind and across their ends), and a block damaged after the index was
// built is refused on both roads with one message.
TEST_F(RecordingTest, MinutesReadThroughAWindowAreTheMinutesReadFromTheHandle) {
    SYNTH_RECORDING r;
    const int minutes = 40;
    r.channels = {Ramp(minutes, 3), Ramp(minutes, 5), Ramp(minutes, 7)};
    r.pacer = true;
    for (int i = 0; i < minutes * kSamplesPerMinute; ++i) r.spike.push_back(i % 1777 == 5 ? 1 : 0);
    std::string path = Write(r);
    const BLOCK_INDEX index = Index(path);
    ASSERT_EQ(index.rowCount, minutes);
    ASSERT_GT(static_cast<std::size_t>(index.signalEnd), 3 * kHeadWindowPiece) << "the minutes span several pieces";
    std::string bytes = ReadWholeFile(path);
    // Damaged behind the index's back: minute 31's second channel names a mask longer than
    // any block, minute 39's a data part that runs past the signal's end.
    PutU16(At(bytes, index.row[31][1] + 7), 5000);
    PutU16(At(bytes, index.row[39][1] + 5), kPart1Size);
    WriteWholeFile(path, bytes);

    FileHandle handle = FileOpen(path.c_str(), "rb");
    FileHandle windowed = FileOpen(path.c_str(), "rb");
    ASSERT_TRUE(handle && windowed);
    HEAD_WINDOW window;
    window.handle = windowed;
    auto a = std::make_unique<PLAIN_BLOCK_BUFFER>();
    auto b = std::make_unique<PLAIN_BLOCK_BUFFER>();
    constexpr std::uint32_t kMask = 8191;
    std::vector<int> rows;
    for (int row = 0; row < minutes; ++row) rows.push_back(row);
    for (int row : {3, 0, 39, 12, 12, 40}) rows.push_back(row);
    int refused = 0;
    for (int row : rows)
        for (int column = 1; column <= 4; ++column) {
            std::vector<std::uint16_t> ringA(kMask + 1, 7), ringB(kMask + 1, 7);
            std::uint32_t atA = 100, atB = 100, markA = 1, markB = 1;
            plat::TakeShownMessageBoxes();
            const int fromHandle =
                ReadSignalBlockWithPacer(&index, a.get(), row, column, handle, &atA, kMask, ringA.data(), &markA);
            const std::size_t shownA = plat::TakeShownMessageBoxes().size();
            const int fromWindow =
                ReadSignalBlockWithPacer(&index, b.get(), row, column, &window, &atB, kMask, ringB.data(), &markB);
            const std::size_t shownB = plat::TakeShownMessageBoxes().size();
            ASSERT_EQ(fromWindow, fromHandle) << "row " << row << " column " << column;
            EXPECT_EQ(shownB, shownA) << "row " << row << " column " << column;
            EXPECT_EQ(atB, atA);
            EXPECT_EQ(markB, markA);
            EXPECT_EQ(ringB, ringA) << "row " << row << " column " << column;
            if (fromHandle < 0 && row < minutes) {
                ++refused;
                EXPECT_EQ(shownA, 1u);
            }
        }
    EXPECT_EQ(refused, 3);  // minute 31's second channel once, minute 39's twice
    FileClose(handle);
    FileClose(windowed);
}
