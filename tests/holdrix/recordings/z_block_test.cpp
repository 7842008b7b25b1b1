// The compressed ('Z') form: index, minute readers and spike collection on recordings made
// with the test-side encoder, and the damaged blocks the readers must refuse.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/z_block.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"
#include "z_recording.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

// Each test takes its expected values from the minutes it had encoded, so a reader is checked
// against the encoder's input and not against stored figures. Index must run on a written file
// before a reader gets the index, and InitChannelDecoder must run on the set before the first
// minute is read.
class ZRecordingTest : public RecordingTest {
protected:
    // The path is the same on each call, so a second recording replaces the first and an index
    // built earlier no longer describes the file. The default words declare a third channel,
    // whatever number of channels the minutes hold.
    std::string Make(const std::vector<ztest::Z_MINUTE>& minutes, std::uint16_t p1 = 0x10, std::uint16_t p2 = 0) {
        std::string path = DataFolder() + "z.x00";
        ztest::WriteZRecording(path, minutes, p1, p2);
        return path;
    }
    // One generator runs through all the minutes, so they differ from each other, while the fixed
    // seed makes a failure repeatable.
    std::vector<ztest::Z_MINUTE> Random(int count, int channels, unsigned seed = 7) {
        std::mt19937 rng(seed);
        std::vector<ztest::Z_MINUTE> out;
        for (int i = 0; i < count; ++i) out.push_back(ztest::RandomZMinute(rng, channels));
        return out;
    }
    std::unique_ptr<Z_CHANNEL_SET> set = std::make_unique<Z_CHANNEL_SET>();
};

// The pointer goes straight into the string, with no bounds check. Resize the string first and
// call this afterwards, because a resize may move the bytes.
std::uint8_t* At(std::string& bytes, std::uint32_t offset) {
    return reinterpret_cast<std::uint8_t*>(bytes.data()) + offset;
}

}  // namespace

TEST_F(ZRecordingTest, MinutesDecodeBackThroughTheIndexWithMarksAndEvents) {
    auto minutes = Random(3, 3);
    std::string path = Make(minutes);
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 3);
    EXPECT_EQ(idx.zForm, 1);
    std::uint32_t spikes = 0;
    for (const auto& m : minutes)
        for (bool p : m.pace) spikes += p;
    EXPECT_EQ(pacemakerTotal, spikes);
    // A compressed minute is one block holding all its channels, so the four columns of a row must
    // give the same offset.
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 4; ++c) EXPECT_EQ(idx.row[r][c], idx.row[r][0]);
    EXPECT_EQ((std::vector<int>(idx.channelFlags, idx.channelFlags + 4)), (std::vector<int>{1, 1, 1, 1}));

    FileHandle h = FileOpen(path.c_str(), "rb");
    ASSERT_NE(h, 0);
    InitChannelDecoder(set.get());
    // Start near the ring's end so that every minute wraps at 8,191.
    std::uint32_t ring = 8000;
    // The ring starts are 8000, 7308 and 6616: 8000 + 7500 = 15500, less 8192 is 7308, and so on.
    // Each minute therefore runs past 8,191 once.
    for (int r = 0; r < 3; ++r) {
        const std::uint32_t start = ring;
        // Preset to a value no minute here can give, so the check below fails if the reader leaves
        // it unwritten.
        std::uint32_t event = 0xFFFFFFFF;
        ASSERT_EQ(ReadZSignalBlockWithPacer(set.get(), &idx, r, h, &ring, &event), 1);
        EXPECT_EQ(ring, (start + 7500) & 8191);
        // The event is a sample number counted from the start of the recording, at the first
        // sample of its sub-block. Sub-block 10 of minute 1 gives (300 + 10) * 25 = 7750.
        EXPECT_EQ(event, static_cast<std::uint32_t>((r * 300 + minutes[r].eventSubBlocks[0]) * 25));
        int wrong = 0, wrongMarks = 0;
        for (int i = 0; i < 7500; ++i) {
            const std::uint32_t p = (start + i) & 8191;
            for (int c = 0; c < 3; ++c) wrong += set->ecg[c][p] != minutes[r].ecg[c][i];
            // Bit 15 repeats one segment bit over the 25 samples of its sub-block; bit 0 belongs
            // to the single sample.
            std::uint16_t mark = (minutes[r].segment[i / 25] ? 0x8000 : 0) | (minutes[r].pace[i] ? 1 : 0);
            wrongMarks += set->marks[p] != mark;
        }
        EXPECT_EQ(wrong, 0) << "minute " << r;
        EXPECT_EQ(wrongMarks, 0) << "minute " << r;
    }
    // A row beyond the index is not read and leaves the position alone.
    std::uint32_t at = 5;
    EXPECT_EQ(ReadZSignalBlock(set.get(), &idx, 3, h, &at), 0);
    EXPECT_EQ(at, 5u);
    // The plain readers have nothing to read in a compressed recording.
    auto plain = std::make_unique<PLAIN_BLOCK_BUFFER>();
    // The 77s show that a refused read leaves the caller's buffer as it was.
    std::vector<std::uint16_t> out(7500, 77);
    EXPECT_EQ(ReadSignalBlock(&idx, plain.get(), 0, 1, h, 9, 12, out.data(), out.size()), 0);
    EXPECT_EQ(out[0], 77);
    FileClose(h);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

TEST_F(ZRecordingTest, ChannelWordsDecideTheThirdChannel) {
    struct Case {
        std::uint16_t p1, p2;
        int third;
    };
    // Bit 0x10 of the first word declares the channel. Bit 0x2000 of the second counts only when
    // the first word is zero, so 0xFFEF with 0xFFFF gives none: the first word is set but lacks
    // 0x10.
    const Case cases[] = {{0x10, 0, 1}, {0x01, 0x2000, 0}, {0, 0x2000, 1}, {0, 0, 0}, {0xFFEF, 0xFFFF, 0}};
    // The same two-channel minute serves every case, so the flag can only come from the words and
    // not from the coded data.
    auto minutes = Random(1, 2);
    for (const Case& c : cases) {
        std::string path = Make(minutes, c.p1, c.p2);
        BLOCK_INDEX& idx = Index(path);
        EXPECT_EQ(idx.rowCount, 1);
        EXPECT_EQ(idx.channelFlags[kFlagCh3], c.third) << c.p1 << " " << c.p2;
        EXPECT_EQ(idx.channelFlags[kFlagPacer], 1);
    }
    // A 'Z' mark with a zero count is not the compressed form.
    std::string path = Make(minutes);
    std::string bytes = ReadWholeFile(path);
    PutU16(At(bytes, kInfoBlockOffset + 16), 0);
    WriteWholeFile(path, bytes);
    // The return value only tells that the read worked; the answer itself is in ZFormatFlag.
    EXPECT_EQ(ReadZFormatFlag(path.c_str()), 1);
    EXPECT_EQ(ZFormatFlag, 0);
}

TEST_F(ZRecordingTest, SpikesStrictlyInsideTheWindowAreCollected) {
    auto minutes = Random(2, 2);
    // The random spikes are cleared so that the four set below are the only ones.
    for (auto& m : minutes) m.pace.assign(7500, false);
    // Spikes at samples 100, 200, 7,499 and (minute 1) 7,500 + 3.
    minutes[0].pace[100] = minutes[0].pace[200] = minutes[0].pace[7499] = true;
    minutes[1].pace[3] = true;
    std::string path = Make(minutes);
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 2);
    EXPECT_EQ(pacemakerTotal, 4u);
    struct Case {
        std::uint32_t from, to;  // samples
        int maximum;
        std::vector<std::uint32_t> expected;
    };
    // Expected positions are samples counted from the window's start: the spike at 7503 seen from
    // 7000 is 503.
    const Case cases[] = {
        {100, 200, 10, {}},                        // both ends excluded
        {99, 201, 10, {1, 101}},
        {0, 15000, 10, {100, 200, 7499, 7503}},
        {7000, 7600, 10, {499, 503}},              // across the minute boundary
        {0, 15000, 2, {100, 200}},                 // the maximum stops the collection
    };
    for (const Case& c : cases) {
        int count = -1;
        std::uint32_t positions[16] = {};
        // The window is passed in units of an eighth of a sample, hence the factor 8. An empty
        // result and a collection stopped by the maximum both still return 1.
        EXPECT_EQ(CollectPaceSpikes(&idx, path.c_str(), c.from * 8, c.to * 8, c.maximum, &count, positions), 1);
        EXPECT_EQ(std::vector<std::uint32_t>(positions, positions + count), c.expected) << c.from << ".." << c.to;
    }
}

TEST_F(ZRecordingTest, DamagedBlocksEndCleanlyWithAMessage) {
    auto minutes = Random(3, 2);
    const std::string clean = ztest::ZRecordingBytes(
        {ztest::EncodeZMinute(minutes[0]), ztest::EncodeZMinute(minutes[1]), ztest::EncodeZMinute(minutes[2])}, 0, 0);
    // Minute 1 begins after minute 0's 42-byte head and its data, whose length is the 16-bit word
    // at offset 2 of that head.
    const std::uint32_t block1 = kFirstSignalBlockOffset + 42 + GetU16(reinterpret_cast<const std::uint8_t*>(clean.data()) +
                                                                          kFirstSignalBlockOffset + 2);
    std::string path = DataFolder() + "z.x00";

    struct Damage {
        const char* what;
        void (*apply)(std::string& bytes, std::uint32_t block1);
        int rows;            // rows the index still finds
        bool indexMessage;   // the index build shows a message
    };
    const Damage damages[] = {
        {"data length beyond the reader's buffer",
         [](std::string& b, std::uint32_t at) { PutU16(At(b, at + 2), 34201); }, 1, true},
        {"file cut inside minute 2", [](std::string& b, std::uint32_t) { b.resize(b.size() - 100); }, 2, true},
        {"file cut inside the head of minute 1",
         [](std::string& b, std::uint32_t at) { b.resize(at + 20); PutU32(At(b, kInfoBlockOffset + 1104), 0); }, 1,
         false},
    };
    for (const Damage& d : damages) {
        std::string bytes = clean;
        d.apply(bytes, block1);
        WriteWholeFile(path, bytes);
        // Drops messages left from before, so that the count below belongs to this index build
        // alone.
        plat::TakeShownMessageBoxes();
        BLOCK_INDEX& idx = Index(path);
        EXPECT_EQ(idx.rowCount, d.rows) << d.what;
        EXPECT_EQ(plat::TakeShownMessageBoxes().size(), d.indexMessage ? 1u : 0u) << d.what;
    }

    // Sub-block 5 of minute 1 claims more bytes than it has: its minute decodes up to it and
    // the rest shows the missing-signal pattern; the minute after it is untouched.
    const Damage subBlockDamages[] = {
        {"sub-block cut short of its bit stream", [](std::string& b, std::uint32_t at) {
             // The first byte of a sub-block is its own length, so five hops from the end of the
             // block head reach sub-block 5.
             std::uint32_t sub = at + 42;
             for (int k = 0; k < 5; ++k) sub += *At(b, sub);
             *At(b, sub) = 11;  // the head and one byte: the channels run out of bits
         }, 3, false},
        {"empty sub-block", [](std::string& b, std::uint32_t at) {
             std::uint32_t sub = at + 42;
             for (int k = 0; k < 5; ++k) sub += *At(b, sub);
             *At(b, sub) = 0;
         }, 3, false},
    };
    for (const Damage& d : subBlockDamages) {
        std::string bytes = clean;
        d.apply(bytes, block1);
        WriteWholeFile(path, bytes);
        BLOCK_INDEX& idx = Index(path);
        // The damage changes one byte inside the data and leaves the block's length alone, so the
        // index still finds all three minutes.
        ASSERT_EQ(idx.rowCount, 3) << d.what;
        plat::TakeShownMessageBoxes();
        FileHandle h = FileOpen(path.c_str(), "rb");
        // The set is shared by both turns of the loop and must start afresh for each.
        InitChannelDecoder(set.get());
        std::uint32_t ring = 0;
        EXPECT_EQ(ReadZSignalBlock(set.get(), &idx, 0, h, &ring), 1);
        std::uint32_t start = ring;
        // A damaged minute returns -1 but still advances the ring by a full 7,500 samples, which
        // keeps later minutes at their proper place.
        EXPECT_EQ(ReadZSignalBlock(set.get(), &idx, 1, h, &ring), -1) << d.what;
        EXPECT_EQ(ring, (start + 7500) & 8191) << d.what;
        auto shown = plat::TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u) << d.what;
        EXPECT_NE(shown[0].text.find("sub-block 5"), std::string::npos) << shown[0].text;
        // Sub-blocks 0 to 4 come before the damage, and 5 * 25 = 125 samples must still be exact.
        for (int i = 0; i < 125; ++i) EXPECT_EQ(set->ecg[0][(start + i) & 8191], minutes[1].ecg[0][i]) << i;
        // The counter runs on from channel to channel: channel 1 uses 25 places, and 25 % 4 = 1
        // makes channel 2 begin with 235, where a restarted counter would give 275.
        const std::uint16_t fill[4] = {275, 235, 235, 275};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(set->ecg[0][(start + 125 + i) & 8191], fill[i % 4]) << i;
        // Channel 2 continues the pattern's counter: 275 235 235 275 from its 26th place on.
        EXPECT_EQ(set->ecg[1][(start + 125) & 8191], 235);
        start = ring;
        EXPECT_EQ(ReadZSignalBlock(set.get(), &idx, 2, h, &ring), 1);
        // A stride of 97 shares no factor with 25, so the samples fall on differing places within
        // the sub-blocks.
        for (int i = 0; i < 7500; i += 97) EXPECT_EQ(set->ecg[1][(start + i) & 8191], minutes[2].ecg[1][i]) << i;
        FileClose(h);
    }
}

TEST_F(ZRecordingTest, IndexDecoderRingWrapsAt65535) {
    // Ten minutes: the index decoder's pacemaker ring (65,536 entries) wraps in minute 8.
    auto minutes = Random(10, 2, 21);
    std::string path = Make(minutes);
    BLOCK_INDEX& idx = Index(path);
    ASSERT_EQ(idx.rowCount, 10);
    std::uint32_t spikes = 0;
    for (const auto& m : minutes)
        for (bool p : m.pace) spikes += p;
    EXPECT_EQ(pacemakerTotal, spikes);
    int count = 0;
    // The ten spare places keep the maximum above the true count, so surplus spikes would show up
    // instead of being cut off.
    std::vector<std::uint32_t> positions(spikes + 10);
    ASSERT_EQ(CollectPaceSpikes(&idx, path.c_str(), 0, 8u * 75000u, static_cast<int>(positions.size()), &count,
                                positions.data()),
              1);
    // The window's start is excluded, so a spike at sample 0 is left out here too. The end,
    // 75,000, lies one past the last sample and excludes nothing.
    std::vector<std::uint32_t> expected;
    for (int r = 0; r < 10; ++r)
        for (int i = 0; i < 7500; ++i)
            if (minutes[r].pace[i] && r * 7500 + i > 0) expected.push_back(static_cast<std::uint32_t>(r * 7500 + i));
    // Without this the unused zeros at the end would make the comparison fail.
    positions.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(positions, expected);
}
