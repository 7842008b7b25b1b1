// Samples written through the recording writer come back from the plain-form readers.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

// A signal that mixes quiet stretches (run codes), slopes and large jumps (single codes)
// in a different proportion every minute, so blocks of many lengths arise.
std::vector<std::uint16_t> MixedSignal(int minutes, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> out;
    int v = 255;
    for (int m = 0; m < minutes; ++m) {
        // The share of jumps changes with the minute: 0 in minute 0, 37 per thousand in minute 1,
        // 370 in minute 10 and, after the wrap at 400, 7 in minute 11.
        int jumpsPerThousand = (m * 37) % 400;
        for (int i = 0; i < kSamplesPerMinute; ++i) {
            int r = static_cast<int>(rng() % 1000);
            // Jumps reach from -80 to 80, below the step of 100 at which the writer starts
            // limiting. A further 200 draws in a thousand give small steps of -1 to 2; the rest
            // leave the value as it is.
            if (r < jumpsPerThousand)
                v += static_cast<int>(rng() % 161) - 80;
            else if (r < jumpsPerThousand + 200)
                v += static_cast<int>(rng() % 4) - 1;
            // The limits keep the signal away from both ends of the stored range, whose top is
            // 511.
            if (v < 20) v = 20;
            if (v > 490) v = 490;
            out.push_back(static_cast<std::uint16_t>(v));
        }
    }
    return out;
}

// Decodes the head of each row's block in one column, counted from 0. The column must have a block
// in each row, because an offset of 0 stands for an empty place and would decode the start of the
// file.
std::vector<BLOCK_HEAD> HeadsOf(const std::string& path, const BLOCK_INDEX& idx, int column) {
    std::string bytes = ReadWholeFile(path);
    std::vector<BLOCK_HEAD> heads;
    for (int r = 0; r < idx.rowCount; ++r) {
        BLOCK_HEAD h;
        DecodeBlockHead(reinterpret_cast<const std::uint8_t*>(bytes.data()) + idx.row[r][column], &h);
        heads.push_back(h);
    }
    return heads;
}

}  // namespace

TEST_F(RecordingTest, ThreeChannelsRoundTripWithEveryPartialByte) {
    SYNTH_RECORDING r;
    // Three channels of 24 minutes give 72 blocks, enough lengths to meet all eight remainders
    // checked below.
    const int minutes = 24;
    r.channels = {MixedSignal(minutes, 1), MixedSignal(minutes, 2), MixedSignal(minutes, 3)};
    std::string path = Write(r);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadChannel(path, c + 1), ExpectedStored(r.channels[c])) << "channel " << c + 1;
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, minutes);
    EXPECT_EQ(idx.channelFlags[kFlagCh3], 1);
    EXPECT_EQ(idx.channelFlags[kFlagPacer], 0);
    // The last byte of the code part held every possible number of bits (1..8).
    std::set<int> partialBits;
    for (int c = 0; c < 3; ++c)
        for (const BLOCK_HEAD& h : HeadsOf(path, idx, c)) {
            // A code has 9 bits and the part is rounded up to whole bytes, so at most 7 bits are
            // padding and the division recovers the count. Ten codes are 90 bits in 12 bytes; 96 /
            // 9 gives 10 again, and 90 % 8 = 2 bits are in the last byte.
            long codes = h.dataLength * 8L / 9;
            partialBits.insert(static_cast<int>((codes * 9) % 8));
            // Each block starts on a whole minute.
            EXPECT_EQ(h.firstSample % kSamplesPerMinute, 0u);
        }
    EXPECT_EQ(partialBits.size(), 8u);
}

TEST_F(RecordingTest, TwoChannelsLeaveColumnsThreeAndFourEmpty) {
    SYNTH_RECORDING r;
    r.channels = {MixedSignal(3, 4), MixedSignal(3, 5)};
    std::string path = Write(r);
    EXPECT_EQ(ReadChannel(path, 1), ExpectedStored(r.channels[0]));
    EXPECT_EQ(ReadChannel(path, 2), ExpectedStored(r.channels[1]));
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 3);
    for (int row = 0; row < 3; ++row) {
        // An offset of 0 means no block; a real one can't begin there, since the file starts with
        // its header.
        EXPECT_EQ(idx.row[row][2], 0u);
        EXPECT_EQ(idx.row[row][3], 0u);
    }
    EXPECT_EQ(idx.channelFlags[kFlagCh3], 0);
}

TEST_F(RecordingTest, ConstantSignalGivesRunsOfSixteen) {
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(kSamplesPerMinute, 255), std::vector<std::uint16_t>(kSamplesPerMinute, 255)};
    std::string path = Write(r);
    // Compared with the input itself, because a constant signal has no step to limit.
    EXPECT_EQ(ReadChannel(path, 1), r.channels[0]);
    BLOCK_INDEX& idx = Index(path);
    std::string bytes = ReadWholeFile(path);
    const auto* head = reinterpret_cast<const std::uint8_t*>(bytes.data()) + idx.row[0][0];
    BLOCK_HEAD h;
    DecodeBlockHead(head, &h);
    // 7,500 deltas: 468 runs of 16 (one delta stays queued each time), then the last
    // 12 queued deltas as single codes.
    EXPECT_EQ(h.dataLength, (468 * 9 + 12 * 9 + 7) / 8);
    // Each of the 7,488 samples in runs has a 2-bit step in the mask part, 1,872 bytes in all;
    // single codes have none.
    EXPECT_EQ(h.maskLength, 468 * 16 * 2 / 8);
    EXPECT_EQ(h.startValue, 255);
    // The first code: '0', count 15, base 0 -> 0 1111 0000.
    EXPECT_EQ(head[kBlockHeadSize], 0x78);
    // The ninth bit of the first code, the last bit of its base, is the top bit of the next byte.
    EXPECT_EQ(head[kBlockHeadSize + 1] & 0x80, 0);
    // The mask part directly follows the code part; with base 0 and a flat signal each step is 0.
    for (int i = 0; i < h.maskLength; ++i) ASSERT_EQ(head[kBlockHeadSize + h.dataLength + i], 0) << i;
}

TEST_F(RecordingTest, LargeStepsAreLimitedAndSamplesStayInRange) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> samples;
        std::vector<std::uint16_t> stored;
    };
    // A step is limited to 100 and measured from the stored sample, not from the input before it.
    // The stored signal therefore catches up over several samples: from 100 to 400 by way of 200
    // and 300.
    const Case cases[] = {
        {"a rise of 300 is stored as +100, the next sample compared with that", {255, 555 - 255 + 255, 555}, {255, 355, 455}},
        {"a jump from 100 to 400", {155, 100, 400, 400, 400}, {155, 100, 200, 300, 400}},
        {"a fall of 250", {300, 50, 50}, {300, 200, 100}},
        {"samples above 511 are kept at 511", {355, 455, 700, 65535}, {355, 455, 511, 511}},
    };
    for (const Case& c : cases) {
        SYNTH_RECORDING r;
        // The last value fills up the minute, because an unfinished one would give no block.
        std::vector<std::uint16_t> ch(kSamplesPerMinute, c.samples.back());
        std::copy(c.samples.begin(), c.samples.end(), ch.begin());
        r.channels = {ch, ch};
        std::string path = Write(r);
        std::vector<std::uint16_t> back = ReadChannel(path, 2);
        // Has to hold before the first samples are cut out of the result below.
        ASSERT_EQ(back.size(), static_cast<std::size_t>(kSamplesPerMinute)) << c.what;
        // These values are worked out by hand, so they also check ExpectedStored, which covers the
        // whole minute in the next line.
        EXPECT_EQ(std::vector<std::uint16_t>(back.begin(), back.begin() + c.stored.size()), c.stored) << c.what;
        EXPECT_EQ(back, ExpectedStored(ch)) << c.what;
    }
}

TEST_F(RecordingTest, EventsStatusAndPacemakerSpikes) {
    SYNTH_RECORDING r;
    const int n = 3 * kSamplesPerMinute;
    r.channels = {MixedSignal(3, 6), MixedSignal(3, 7), MixedSignal(3, 8)};
    r.pacer = true;
    r.spike.assign(n, 0);
    r.event.assign(n, 0);
    r.status.assign(n, 0);
    // The spikes include both sides of a minute boundary (7499 and 7500) and the first and last
    // sample of the recording.
    const int spikes[] = {0, 10, 7499, 7500, 9000, 15001, 22499};
    for (int s : spikes) r.spike[s] = 1;
    r.event[kSamplesPerMinute + 1234] = 1;
    // The last sample of minute 1, so the status value belongs to the block read below.
    r.status[2 * kSamplesPerMinute - 1] = 77;
    std::string path = Write(r);
    EXPECT_EQ(ReadChannel(path, 3), ExpectedStored(r.channels[2]));

    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 3);
    EXPECT_EQ(idx.channelFlags[kFlagPacer], 1);
    EXPECT_EQ(pacemakerTotal, std::size(spikes));

    // The ring reader: values, the event as a mark position, the status byte.
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    // The size is a power of two, so "& 8191" wraps a position, and one minute of 7,500 samples
    // fits.
    std::vector<std::uint16_t> ring(8192, 0);
    FileHandle h = FileOpen(path.c_str(), "rb");
    // Starting at 8000 makes the block wrap after 192 samples; it ends at 15500 - 8192 = 7308.
    std::uint32_t position = 8000;
    std::uint32_t mark = 0xFFFFFFFF;
    EXPECT_EQ(ReadSignalBlockWithPacer(&idx, buffer.get(), 1, 1, h, &position, 8191, ring.data(), &mark), 77);
    // The mark is a sample number counted from the start of the recording, 8734, and not a place
    // in the ring.
    EXPECT_EQ(mark, static_cast<std::uint32_t>(kSamplesPerMinute + 1234));
    EXPECT_EQ(position, (8000u + kSamplesPerMinute) & 8191);
    std::vector<std::uint16_t> expected = ExpectedStored(r.channels[0]);
    for (int i = 0; i < kSamplesPerMinute; ++i)
        ASSERT_EQ(ring[(8000 + i) & 8191], expected[kSamplesPerMinute + i]) << i;
    // Set back first, so that the old mark can't be taken for a new one and an untouched value
    // shows.
    mark = 0xFFFFFFFF;
    ReadSignalBlockWithPacer(&idx, buffer.get(), 0, 1, h, &position, 8191, ring.data(), &mark);
    EXPECT_EQ(mark, 0xFFFFFFFFu);  // no event in minute 0

    // Pacemaker marks of minute 1: bit 0 at offsets 0 (7500) and 1500 (9000) only.
    position = 100;
    // Column 4 holds the pacemaker marks. They go into bit 0 of the ring entries from the given
    // position, which is not moved on, unlike when samples are read.
    EXPECT_GE(ReadSignalBlockWithPacer(&idx, buffer.get(), 1, 4, h, &position, 8191, ring.data(), &mark), 0);
    EXPECT_EQ(position, 100u);
    int marked = 0;
    // The ring still holds samples from the reads above, so a total of 2 also requires bit 0 to be
    // clear in the unmarked entries.
    for (int i = 0; i < kSamplesPerMinute; ++i) marked += ring[(100 + i) & 8191] & 1;
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(ring[100] & 1, 1);
    EXPECT_EQ(ring[100 + 1500] & 1, 1);
    FileClose(h);

    // Spikes strictly inside the window, relative to its start (positions in eighths).
    std::uint32_t found[16];
    int count = 0;
    // The window is given in eighths of a sample, but the results are whole samples from its
    // start: 7499 - 10 = 7489.
    ASSERT_EQ(CollectPaceSpikes(&idx, path.c_str(), 10 * 8, 15001 * 8, 16, &count, found), 1);
    ASSERT_EQ(count, 3);  // 7499, 7500, 9000; 10 and 15001 lie on the window's edges
    EXPECT_EQ(found[0], 7489u);
    EXPECT_EQ(found[1], 7490u);
    EXPECT_EQ(found[2], 8990u);
    // Six spikes lie inside this window, and collecting stops at the maximum of 2.
    ASSERT_EQ(CollectPaceSpikes(&idx, path.c_str(), 0, 22500 * 8, 2, &count, found), 1);
    EXPECT_EQ(count, 2);  // the maximum
}

TEST_F(RecordingTest, UnfinishedMinuteGivesNoBlock) {
    // One sample short of a minute, exactly a minute, and one short of two: 0, 1 and 1 rows.
    for (int samples : {kSamplesPerMinute - 1, kSamplesPerMinute, 2 * kSamplesPerMinute - 1}) {
        SYNTH_RECORDING r;
        r.channels = {std::vector<std::uint16_t>(samples, 300), std::vector<std::uint16_t>(samples, 200)};
        std::string path = Write(r);
        int minutes = samples / kSamplesPerMinute;
        EXPECT_EQ(Index(path).rowCount, minutes) << samples;
        if (minutes == 0) {
            EXPECT_EQ(std::filesystem::file_size(path), kFirstSignalBlockOffset);
        }
        // The data end is recorded at block offset 1104 and is the file's length.
        std::string bytes = ReadWholeFile(path);
        // The block begins at byte 132 of the file, and 132 + 1104 = 1236.
        EXPECT_EQ(GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 1236), bytes.size());
    }
}

TEST_F(RecordingTest, HeaderOfANewRecording) {
    SYNTH_RECORDING r;
    // Ten samples are enough, since the header is there even without a signal block.
    r.channels = {std::vector<std::uint16_t>(10, 255), std::vector<std::uint16_t>(10, 255)};
    std::string path = Write(r);
    // The name begins with the month, day, hour and minute of the start: 03, 14, 08 and 30.
    EXPECT_EQ(std::filesystem::path(path).filename().string(), "03140830.X0m");
    std::string bytes = ReadWholeFile(path);
    // Must hold before the decoders below read at fixed offsets.
    ASSERT_GE(bytes.size(), kFirstSignalBlockOffset);
    RECORD_HEADER h;
    DecodeRecordHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), &h);
    EXPECT_EQ(h.stateByte, 'Q');
    EXPECT_EQ(h.formatMark, kFormatMarkDownload);
    EXPECT_EQ(h.recorderState, 0xFF);
    EXPECT_EQ(h.recorderNumber, 6100);
    EXPECT_EQ(h.recordNumber, 7);
    EXPECT_EQ(h.oldLayoutMarker, 0);
    EXPECT_EQ(h.startHour, 8);
    EXPECT_EQ(h.startMinute, 30);
    EXPECT_EQ(h.firstBlockOffset, kFirstSignalBlockOffset);
    EXPECT_EQ(h.scaleWord[0], 350);
    EXPECT_EQ(h.scaleWord[1], 512);
    EXPECT_EQ(h.scaleWord[2], 2500);
    EXPECT_EQ(h.writerByte, 0xFF);
    EXPECT_STREQ(h.text1, "-");
    EXPECT_STREQ(h.text2, "-");
    EXPECT_STREQ(h.text3, "-");
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[89]), 0xFF);
    EXPECT_EQ(h.year, 2026);
    EXPECT_EQ(h.month, 3);
    EXPECT_EQ(h.day, 14);
    SUMMARY_HEAD s;
    DecodeSummaryHead(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 132, &s);
    EXPECT_EQ(s.version, 3);
}

TEST_F(RecordingTest, AnExistingRecordingIsNeverOverwritten) {
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(10, 255), std::vector<std::uint16_t>(10, 255)};
    std::string first = Write(r);
    plat::LocalTime again = plat::GetLocalTime();
    again.second -= 10;  // the same ten seconds again
    // Moving the clock back makes the new recording ask for the name of the first one.
    plat::SetTestClock(again);
    std::string kept = ReadWholeFile(first);
    COMPRESS_PARAMS p{};
    p.streamFlags[0] = p.streamFlags[1] = 1;
    EXPECT_EQ(CompressOpen(&p), -1);
    // Opening has to fail before anything is written: the file still has the same bytes.
    EXPECT_EQ(ReadWholeFile(first), kept);
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("already exists"), std::string::npos);
}

TEST(InfoBlock, NewInfoHeaderIsVersionThreeWithAMixedRecordId) {
    plat::LocalTime t;
    t.year = 2026;
    plat::SetTestClock(t, 0x5A);
    // Filled with 0xEE, so a byte that NewInfoHeader leaves out fails the check for zeros.
    std::vector<std::uint8_t> block(kInfoBlockSize, 0xEE);
    // The id comes from the real time and not the test clock. A second may pass during the call,
    // so the times before and after are both accepted.
    std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
    ASSERT_EQ(NewInfoHeader(block.data()), 1);
    std::uint32_t after = static_cast<std::uint32_t>(std::time(nullptr));
    plat::UseRealClock();
    EXPECT_EQ(GetU16(block.data()), 3);
    // XOR with the same bytes undoes the mixing and gives the plain time back.
    std::uint32_t id = GetU32(block.data() + 2) ^ 0x5A5A5A5Au;  // each byte mixed with the tick's low byte
    EXPECT_TRUE(id == before || id == after) << id;
    // The version takes 2 bytes and the id 4, so the zeros start at byte 6.
    for (std::size_t i = 6; i < kInfoBlockSize; ++i) ASSERT_EQ(block[i], 0) << i;
}
