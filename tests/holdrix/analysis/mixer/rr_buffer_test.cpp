/*
 * Checks how beats saved in a recording's RR buffer are carried over into the beat blocks of a new
 * analysis. Entries are matched to beats by position, hand over their label and class, and are
 * inserted as new beats if they are marked so and nothing matches. The first tests call
 * TransferRrBuffer on blocks in memory, later ones load the buffer from a recording, and the last
 * runs ChgTheRR_Buff on files. The headless box fixture lets the tests check the messages shown.
 */
#include <gtest/gtest.h>

#include <vector>

#include "holdrix/analysis/rhythm/rr_buffer.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "mixer_fixture.h"
#include "platform/kernel/byte_order.h"

namespace {

// One block of `count` beats 100 samples apart from position 0, mix items 0, 1, ...
BEAT_BLOCK_LIST Blocks(int count) {
    // One block, with beat i at 100 * (i + 1): the base is 0 and an rrWord of 200 is an RR of 100.
    // The first beat is therefore at 100, not at 0.
    BEAT_BLOCK_LIST blocks(1);
    blocks[0].basePosition = 0;
    blocks[0].count = static_cast<std::uint16_t>(count);
    for (int i = 0; i < count; ++i) {
        BEAT_RECORD& r = blocks[0].records[i];
        r.rrWord = 200;
        r.label = 0x0002;
        r.mixItem = static_cast<std::uint32_t>(i);
        r.classCode = 2;
    }
    return blocks;
}

// An entry is found by its position; the RR of 100 in its word stays the same wherever it is
// placed. Bit 0x2000 is a flag that the tests can follow into the beat. In w2 the low bits are the
// class number and 0x4000 marks an inserted beat.
RR_BUFFER_ENTRY Entry(std::uint32_t position, std::uint16_t label = 0x0006, std::uint16_t w2 = 17) {
    return RR_BUFFER_ENTRY{position, 0x2000 | 200, label, w2};
}

}  // namespace

using RrBufferTest = HeadlessBoxTest;

TEST_F(RrBufferTest, BeatsNineSamplesAwayMatchAndTenDoNot) {
    BEAT_BLOCK_LIST blocks = Blocks(4);
    std::vector<QRSMIX_ITEM> items(4);
    // Against beats at 100, 200, 300 and 400 the distances are +9, +10, -9 and 0, so the limit is
    // tried on both sides and the second entry alone misses.
    const std::vector<RR_BUFFER_ENTRY> entries = {Entry(109), Entry(210), Entry(291), Entry(400)};
    const RR_TRANSFER_RESULT r = TransferRrBuffer(entries, blocks, items.data(), 4);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.matched, 3);
    const BEAT_RECORD* b = blocks[0].records;
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(b[i].rrWord, 0x2000 | 200) << i;
        EXPECT_EQ(b[i].label, 0x0006);
        EXPECT_EQ(b[i].previousLabel, 0x0006);
        // The class number comes from the entry's w2, the class code from its label. The mix item
        // that the beat points to gets the same pair.
        EXPECT_EQ(b[i].classNumber, 17);
        EXPECT_EQ(b[i].classCode, 6);
        EXPECT_EQ(items[i].classIndex, 17u);
        EXPECT_EQ(items[i].classCode, 6);
    }
    // Ten samples away: the beat keeps its own label; its item is marked by the label.
    EXPECT_EQ(b[1].rrWord, 200);
    EXPECT_EQ(b[1].label, 0x0002);
    // Without an entry the pair is worked out from the beat's own label: 0x0002 gives mark 248 and
    // code 2.
    EXPECT_EQ(b[1].classNumber, 248);
    EXPECT_EQ(items[1].classIndex, 248u);
    EXPECT_EQ(items[1].classCode, 2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(RrBufferTest, UnmarkedBeatsTakeTheClassOfTheirLabel) {
    struct Case {
        // For most of these labels the code is the label's own value and the mark tells the kind.
        // 0x0006 and 0x0014 share bit 0x0004 and mark 250. The combination 0x000A falls to mark
        // 254 with code 8192, and 0x1000 and 0x0003 both give 255 with 4096.
        std::uint16_t label, mark, code;
    } cases[] = {{0x1000, 255, 4096}, {0x0003, 255, 4096}, {0x0006, 250, 6}, {0x0014, 250, 20}, {0x0002, 248, 2},
                 {0x0008, 252, 8},    {0x0010, 249, 16},   {0x0020, 251, 32}, {0x0040, 253, 64}, {0x000A, 254, 8192}};
    for (const Case& c : cases) {
        const MIX_CLASS m = MixClassOfLabel(c.label);
        EXPECT_EQ(m.mark, c.mark) << c.label;
        EXPECT_EQ(m.code, c.code) << c.label;
    }
}

TEST_F(RrBufferTest, InsertedBeatsGoInFrontOfTheNextBeat) {
    BEAT_BLOCK_LIST blocks = Blocks(5);
    std::vector<QRSMIX_ITEM> items(5);
    // The entry at 250 falls between the beats at 200 and 300, the one at 530 behind the last beat
    // at 500. Both carry 0x4000 and lie too far from any beat to match.
    const std::vector<RR_BUFFER_ENTRY> entries = {Entry(100), Entry(200), Entry(250, 0x0008, 0x4000 | 3), Entry(300),
                                                  Entry(400), Entry(500), Entry(530, 0x0002, 0x4000)};
    const RR_TRANSFER_RESULT r = TransferRrBuffer(entries, blocks, items.data(), 5);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.inserted, 2);
    const BEAT_BLOCK& b = blocks[0];
    ASSERT_EQ(b.count, 7);
    // The RR comes from the positions, not from the entry's word: 250 - 200 = 50.
    EXPECT_EQ((b.records[2].rrWord >> 1) & 1023, 50);
    EXPECT_EQ(b.records[2].rrWord & 0xF800, 0x2000);
    EXPECT_EQ(b.records[2].label, 0x0008);
    EXPECT_EQ(b.records[2].mixItem, kMixItemInserted);
    EXPECT_EQ(b.records[2].classCode, 8);
    // The beat at 300 now follows the inserted one, so its RR shrinks from 100 to 50. Without
    // that, it and every beat behind it would move 50 samples later.
    EXPECT_EQ((b.records[3].rrWord >> 1) & 1023, 50);
    // The shifted beat keeps its link to mix item 2, although it is now record 3. An inserted beat
    // has no item and carries kMixItemInserted instead.
    EXPECT_EQ(b.records[3].mixItem, 2u);
    // Behind the last analysed beat: appended.
    EXPECT_EQ((b.records[6].rrWord >> 1) & 1023, 30);
    EXPECT_EQ(b.records[6].mixItem, kMixItemInserted);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(RrBufferTest, FullBlockRefusesAnInsertionAndUnmatchedInsertedBeatsAreReportedOnce) {
    BEAT_BLOCK_LIST full = Blocks(kBeatSlotsPerBlock);
    // The script has to be in place before the transfers, since each of the two calls below shows
    // one box.
    ExpectBoxes(2);
    RR_TRANSFER_RESULT r = TransferRrBuffer({Entry(150, 0x0002, 0x4000)}, full, nullptr, 0);
    // A full block has no slot for the beat at 150, so the transfer fails, the count stays as it
    // was and no block is reported as changed.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(full[0].count, kBeatSlotsPerBlock);
    EXPECT_TRUE(r.changedBlocks.empty());
    BEAT_BLOCK_LIST blocks = Blocks(5);
    // Makes the beat at 300 an inserted one for which the buffer has no entry. This is reported in
    // a box and counted, but the transfer still succeeds.
    blocks[0].records[2].mixItem = kMixItemInserted;
    r = TransferRrBuffer({Entry(100), Entry(200), Entry(400), Entry(500)}, blocks, nullptr, 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.unmatchedInserted, 1);
    EXPECT_EQ(r.matched, 4);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"FATAL ERROR | in ChgTheRR_Buff(1)!", "ERROR | in ChgTheRR_Buff(2)!"}));
}

namespace {

// A recording of an info block only, whose RR buffer has `records` records at its end.
std::string Recording(std::uint32_t records, const std::vector<std::uint8_t>& buffer) {
    std::string file(kInfoBlockOffset + kInfoBlockSize, '\0');
    std::uint8_t w[8];
    // The two words side by side are the data end and the number of buffer records. The data end
    // is the file's length at this point, so the buffer appended next starts right there.
    PutU32(w, static_cast<std::uint32_t>(file.size()));
    PutU32(w + 4, records);
    file.replace(kInfoBlockOffset + kIbDataEnd, 8, reinterpret_cast<const char*>(w), 8);
    file.append(buffer.begin(), buffer.end());
    return file;
}

}  // namespace

TEST_F(RrBufferTest, BufferIsReadAndCheckedAgainstTheRecording) {
    testsupport::ScratchDir dir;
    COMPACT_BEAT_BLOCK c{};
    c.headWord = 1000;
    c.count = 3;
    // The RRs are 100, 101 and 102, which from a head word of 1000 gives the positions 1100, 1201
    // and 1303.
    for (int i = 0; i < 3; ++i) c.beat[i] = COMPACT_BEAT{static_cast<std::uint16_t>(200 + i * 2), 0x0002, 5};
    std::vector<std::uint8_t> bytes(kCompactBlockSize);
    EncodeCompactBlock(c, bytes.data());
    struct Case {
        std::uint32_t records;
        std::vector<std::uint8_t> buffer;
        bool ok;
        std::size_t entries;
    } cases[] = {
        {0, {}, true, 0},                 // empty
        {1, bytes, true, 3},
        {2, bytes, false, 0},             // a record behind the end
        {0x01000000, bytes, false, 0},    // an absurd count
    };
    std::vector<std::uint8_t> badCount = bytes;
    // The count lies behind the four-byte head word; 109 is one more than a block's 108 slots.
    PutU16(badCount.data() + 4, 109);
    for (const Case& k : cases) {
        testsupport::WriteWholeFile(dir.path() / "r.X00", Recording(k.records, k.buffer));
        FileHandle f = FileOpen((dir.path() / "r.X00").string().c_str(), "rb");
        std::vector<RR_BUFFER_ENTRY> entries;
        std::string why;
        EXPECT_EQ(LoadRrBuffer(f, &entries, &why), k.ok) << k.records;
        // A refused buffer must leave no entries behind, so a caller cannot go on with part of it.
        EXPECT_EQ(entries.size(), k.entries);
        if (k.entries == 3) {
            EXPECT_EQ(entries[0].position, 1100u);
            EXPECT_EQ(entries[2].position, 1100u + 101 + 102);
        }
        FileClose(f);
    }
    testsupport::WriteWholeFile(dir.path() / "r.X00", Recording(1, badCount));
    FileHandle f = FileOpen((dir.path() / "r.X00").string().c_str(), "rb");
    std::vector<RR_BUFFER_ENTRY> entries;
    std::string why;
    EXPECT_FALSE(LoadRrBuffer(f, &entries, &why));
    // The message gives the count that was found, which tells this refusal from one over the
    // buffer's length.
    EXPECT_NE(why.find("109 items"), std::string::npos) << why;
    FileClose(f);
}

TEST_F(RrBufferTest, AnInsertedBeatTheNewAnalysisHasIsNotInsertedAgain) {
    BEAT_BLOCK_LIST blocks = Blocks(5);
    const RR_TRANSFER_RESULT r =
        TransferRrBuffer({Entry(100), Entry(195, 0x0002, 0x4000), Entry(300), Entry(391, 0x0002, 0x4000)}, blocks, nullptr, 0);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(blocks[0].count, 5);
}

// The operator inserted beats a few samples beside beats the analysis found (7 behind one, 7
// before another): the new analysis finds those beats again, each of them is its buffer
// beat's, and the inserts go in beside them, relabels and all.
TEST_F(RrBufferTest, AnInsertedBeatBesideAFoundOneIsInsertedAgain) {
    BEAT_BLOCK_LIST blocks = Blocks(5);
    std::vector<QRSMIX_ITEM> items(5);
    // 207 and 293 are within nine samples of the beats at 200 and 300, but those beats have
    // entries at their exact positions. The closer entry gets the beat, and the marked one is left
    // to be inserted.
    const std::vector<RR_BUFFER_ENTRY> entries = {Entry(100), Entry(200), Entry(207, 0x0008, 0x4000), Entry(293, 0x0002, 0x4000),
                                                  Entry(300), Entry(400), Entry(500)};
    const RR_TRANSFER_RESULT r = TransferRrBuffer(entries, blocks, items.data(), 5);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(r.unmatchedInserted, 0);
    // The count covers the five found beats and the two inserted ones.
    EXPECT_EQ(r.matched, 7);
    const BEAT_BLOCK& b = blocks[0];
    ASSERT_EQ(b.count, 7);
    std::uint32_t p = b.basePosition;
    std::vector<std::uint32_t> positions;
    // Adds up the RRs from the base, which checks that each insertion split its interval
    // correctly: 100, 100, 7, 86, 7, 100, 100.
    for (int i = 0; i < b.count; ++i) positions.push_back(p += (b.records[i].rrWord >> 1) & 1023);
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{100, 200, 207, 293, 300, 400, 500}));
    EXPECT_EQ(b.records[2].mixItem, kMixItemInserted);
    EXPECT_EQ(b.records[2].label, 0x0008);
    EXPECT_EQ(b.records[3].mixItem, kMixItemInserted);
    EXPECT_EQ(b.records[3].label, 0x0002);
    for (int i : {0, 1, 4, 5, 6}) EXPECT_EQ(b.records[i].label, 0x0006) << i;
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(RrBufferTest, EmptyOrDamagedBufferLeavesTheResultFileAlone) {
    testsupport::ScratchDir dir;
    // A result file of one block of five beats.
    std::string y(kBeatListStart, '\0');
    ANALYSIS_FILE_HEADER h = NewAnalysisHeader();
    h.beatListEnd = static_cast<std::uint32_t>(kBeatListStart + kBeatBlockSize);
    h.sectionsStart = h.beatListEnd;
    std::uint8_t head[kAnalysisHeaderSize];
    EncodeAnalysisHeader(h, head);
    y.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    std::vector<std::uint8_t> block(kBeatBlockSize);
    EncodeBeatBlock(Blocks(5)[0], block.data());
    y.append(block.begin(), block.end());
    const auto yPath = dir.path() / "r.Y00";
    COMPACT_BEAT_BLOCK c{};
    c.count = 2;
    c.beat[0] = COMPACT_BEAT{200, 0x0006, 0x4000 | 9};  // marked inserted, but the analysis has it
    c.beat[1] = COMPACT_BEAT{200, 0x0006, 9};
    std::vector<std::uint8_t> bytes(kCompactBlockSize);
    EncodeCompactBlock(c, bytes.data());
    // Both recordings contain the same single record; the header count alone makes the buffer
    // empty or too short.
    for (std::uint32_t records : {0u, 2u}) {  // empty; one record more than the file holds
        testsupport::WriteWholeFile(dir.path() / "r.X00", Recording(records, bytes));
        testsupport::WriteWholeFile(yPath, y);
        FileHandle x = FileOpen((dir.path() / "r.X00").string().c_str(), "rb");
        FileHandle f = FileOpen(yPath.string().c_str(), "r+b");
        // The call returns 1 even for the damaged buffer, so the return value does not show that
        // anything was transferred. The byte comparison below does show that nothing was written.
        EXPECT_EQ(ChgTheRR_Buff(x, f, nullptr, 0), 1);
        FileClose(f);
        FileClose(x);
        EXPECT_EQ(testsupport::ReadWholeFile(yPath), y) << records;
    }
    // The same buffer with its one record: the beat at 100 takes the buffer's label.
    testsupport::WriteWholeFile(dir.path() / "r.X00", Recording(1, bytes));
    FileHandle x = FileOpen((dir.path() / "r.X00").string().c_str(), "rb");
    FileHandle f = FileOpen(yPath.string().c_str(), "r+b");
    EXPECT_EQ(ChgTheRR_Buff(x, f, nullptr, 0), 1);
    // Closed before the file is read back by path, so that the changes are on disk.
    FileClose(f);
    FileClose(x);
    ANALYSIS_FILE_HEADER back;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    ASSERT_TRUE(ReadBeatList(yPath.string(), &back, &beats, &error)) << error;
    // Still five beats: the entry at 100 is marked inserted but matches the beat already there.
    ASSERT_EQ(beats.size(), 5u);
    EXPECT_EQ(beats[0].record.label, 0x0006);
    EXPECT_EQ(beats[1].record.label, 0x0006);  // the buffer's second beat, at 200
    // The buffer has no entry for the beat at 300, so it keeps its label from the analysis.
    EXPECT_EQ(beats[2].record.label, 0x0002);
}
