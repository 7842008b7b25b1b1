/*
 * Builds small result files in memory, damages chosen bytes, writes them to a scratch folder and
 * checks what the readers make of them. ResultFile lays out the header and beat blocks, TwoBlocks
 * is the usual good image, and SetWord overwrites one header word in it. The tests cover beat
 * positions, refused offsets and counts, agreement between the walk, the list and the check, and
 * the tables saved behind the sections.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "mixer_fixture.h"
#include "platform/kernel/byte_order.h"

namespace {

// A result file whose beat list holds `blocks` blocks, each filled by `fill`.
std::string ResultFile(int blocks, const std::function<void(int, BEAT_BLOCK*)>& fill) {
    // The space up to the first block is zero-filled, the encoded header then overwrites its front
    // without changing the length, and the blocks are appended. The first block therefore lands
    // exactly at kBeatListStart.
    std::string file(kBeatListStart, '\0');
    ANALYSIS_FILE_HEADER h = NewAnalysisHeader();
    h.beatListEnd = static_cast<std::uint32_t>(kBeatListStart + blocks * kBeatBlockSize);
    // Sections starting where the beat list ends means that no spike entries lie between them.
    h.sectionsStart = h.beatListEnd;
    std::uint8_t head[kAnalysisHeaderSize];
    EncodeAnalysisHeader(h, head);
    file.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    auto block = std::make_unique<BEAT_BLOCK>();
    auto bytes = std::make_unique<std::uint8_t[]>(kBeatBlockSize);
    for (int b = 0; b < blocks; ++b) {
        *block = BEAT_BLOCK{};
        // The block was just cleared, so fill sets the fields it needs and nothing carries over
        // from the block before.
        fill(b, block.get());
        EncodeBeatBlock(*block, bytes.get());
        file.append(reinterpret_cast<const char*>(bytes.get()), kBeatBlockSize);
    }
    return file;
}

// A result file of two written blocks (100 and 5 records, RR 100 from base 1,000).
std::string TwoBlocks() {
    return ResultFile(2, [](int b, BEAT_BLOCK* block) {
        block->basePosition = 1000 + 10000u * static_cast<std::uint32_t>(b);
        block->count = b == 0 ? 100 : 5;
        // The RR sits above bit 0, so 200 stands for 100 samples. Block 0 ends at 1000 + 100 * 100
        // = 11000, which is the base of block 1, so the positions run on without a jump.
        for (int i = 0; i < block->count; ++i) block->records[i].rrWord = 200;
    });
}

// Replaces four bytes in place, so the file keeps its length and everything behind the word stays
// where it was.
void SetWord(std::string* file, std::size_t at, std::uint32_t v) {
    std::uint8_t b[4];
    PutU32(b, v);
    file->replace(at, 4, reinterpret_cast<const char*>(b), 4);
}

}  // namespace

// A block's base is the position before its first beat: the first record gives 1000 + 100 = 1100,
// and record 100 starts again from base 11000 and gives 11100.
TEST(ResultFileTest, BeatListPositionsComeFromEachBlockBase) {
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "a.Y00";
    testsupport::WriteWholeFile(path, TwoBlocks());
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    ASSERT_TRUE(ReadBeatList(path.string(), &h, &beats, &error)) << error;
    ASSERT_EQ(beats.size(), 105u);
    EXPECT_EQ(beats[0].position, 1100u);
    EXPECT_EQ(beats[99].position, 11000u);
    EXPECT_EQ(beats[100].position, 11100u);
    EXPECT_EQ(beats[100].block, 1);
}

TEST(ResultFileTest, DamagedBeatListOffsetsAreRefused) {
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "a.Y00";
    const std::string good = TwoBlocks();
    // The word at offset 1 is the list's start and the word at 5 its end. Each case changes one of
    // them in an otherwise good file of two blocks, so an end three blocks on lies one block past
    // the data.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"end beyond the file", 5, static_cast<std::uint32_t>(kBeatListStart + 3 * kBeatBlockSize)},
        {"end before the start", 5, static_cast<std::uint32_t>(kBeatListStart - 1)},
        {"part of a block", 5, static_cast<std::uint32_t>(kBeatListStart + kBeatBlockSize + 7)},
        {"start inside the header", 1, 10},
        {"start beyond the end", 1, 0xFFFFFFF0u},
    };
    for (const auto& c : cases) {
        std::string file = good;
        SetWord(&file, c.at, c.value);
        testsupport::WriteWholeFile(path, file);
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> beats;
        std::string error;
        EXPECT_FALSE(ReadBeatList(path.string(), &h, &beats, &error)) << c.what;
        EXPECT_TRUE(beats.empty()) << c.what;
        // The message has to name the offsets, which shows that the file was refused for them and
        // not for something met later.
        EXPECT_NE(error.find("offsets"), std::string::npos) << c.what << ": " << error;
    }
    // A block counting more than its 108 slots, a file that is no result, a short file.
    std::string file = good;
    // The count follows the block's four-byte base position. Block 1 goes from 5 records to 109,
    // one more than fits.
    file[kBeatListStart + kBeatBlockSize + 4] = 109;
    testsupport::WriteWholeFile(path, file);
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    EXPECT_FALSE(ReadBeatList(path.string(), &h, &beats, &error));
    EXPECT_NE(error.find("108"), std::string::npos) << error;
    file = good;
    file[0] = 'x';
    testsupport::WriteWholeFile(path, file);
    EXPECT_FALSE(ReadBeatList(path.string(), &h, &beats, &error));
    // A hundred bytes end before the header words that lie at 185 and beyond.
    testsupport::WriteWholeFile(path, good.substr(0, 100));
    EXPECT_FALSE(ReadBeatList(path.string(), &h, &beats, &error));
}

// A list longer than one read of the walk (230 blocks of 3 records): the walk, the list and
// the check agree on every block, and a block counting more than its slots is named by all
// three, wherever it lies against the reads.
TEST(ResultFileTest, LongBeatListIsWalkedReadAndCheckedAlike) {
    constexpr int kBlocks = 230;
    const std::string good = ResultFile(kBlocks, [](int b, BEAT_BLOCK* block) {
        block->basePosition = 1000u * static_cast<std::uint32_t>(b);
        block->count = 3;
        // The records hold RR 1, 2 and 3, so a block's beats lie 1, 3 and 6 samples past its base.
        // The last beat of block 200 is at 200006.
        for (int i = 0; i < block->count; ++i) block->records[i].rrWord = static_cast<std::uint16_t>(2 * (i + 1));
    });
    testsupport::ScratchDir dir;
    const std::string path = (dir.path() / "a.Y00").string();
    testsupport::WriteWholeFile(path, good);
    ANALYSIS_FILE_HEADER h;
    std::string error;
    std::vector<std::uint64_t> visited;
    ASSERT_TRUE(WalkBeatList(path, &h, &error, [&](const std::uint8_t* b, std::uint64_t number) {
        // The walk hands over the raw block, whose first word is the base position. With bases of
        // 1000 times the block number, a block delivered under the wrong number shows up here.
        EXPECT_EQ(GetU32(b), 1000u * number);
        visited.push_back(number);
    })) << error;
    ASSERT_EQ(visited.size(), static_cast<std::size_t>(kBlocks));
    for (std::size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i], i);
    std::vector<BEAT_LIST_ENTRY> beats;
    ASSERT_TRUE(ReadBeatList(path, &h, &beats, &error)) << error;
    ASSERT_EQ(beats.size(), 3u * kBlocks);
    EXPECT_EQ(beats[3 * 200 + 2].position, 200000u + 1 + 2 + 3);
    EXPECT_EQ(beats[3 * 200 + 2].block, 200);
    EXPECT_TRUE(CheckResultFile(path, &error)) << error;

    for (int bad : {0, 111, 112, 113, kBlocks - 1}) {
        std::string file = good;
        file[kBeatListStart + static_cast<std::size_t>(bad) * kBeatBlockSize + 4] = 109;
        testsupport::WriteWholeFile(path, file);
        const std::string named = path + ": beat block " + std::to_string(bad) + " holds more than 108 records";
        std::string walked, read, checked;
        std::uint64_t reached = 0;
        // reached is one more than the last block visited, so it equals bad when the walk
        // delivered the blocks before the bad one and then stopped. For bad = 0 the callback never
        // runs and it stays 0.
        EXPECT_FALSE(WalkBeatList(path, &h, &walked, [&](const std::uint8_t*, std::uint64_t n) { reached = n + 1; }));
        EXPECT_EQ(reached, static_cast<std::uint64_t>(bad)) << bad;
        EXPECT_FALSE(ReadBeatList(path, &h, &beats, &read));
        // The beats in front of the bad block are kept, 336 of them for block 112. The vector
        // still holds the previous read's beats on entry, so this also shows that they are
        // dropped.
        EXPECT_EQ(beats.size(), 3u * static_cast<std::size_t>(bad));
        EXPECT_FALSE(CheckResultFile(path, &checked));
        EXPECT_EQ(walked, named);
        EXPECT_EQ(read, named);
        EXPECT_EQ(checked, named);
    }
}

TEST(ResultFileTest, TemplateAndClassTablesGoBehindTheSectionsAndComeBack) {
    testsupport::ScratchDir dir;
    const auto path = (dir.path() / "a.Y00").string();
    std::string file = TwoBlocks();
    const std::uint32_t sections = static_cast<std::uint32_t>(file.size());
    // Points the word at 185 to the present end of the file; the offsets checked after the save
    // count on from this value.
    SetWord(&file, 185, sections);
    testsupport::WriteWholeFile(path, file);

    std::vector<TEMPLATE_ENTRY> t1(kTemplateEntries), t2(kTemplateEntries);
    ClearTemplateTable(t1.data());
    ClearTemplateTable(t2.data());
    // Different counts in different slots tell the two tables apart, so a swap on saving would be
    // noticed.
    t1[3].count = 17;
    t2[5].count = 29;
    std::vector<std::uint8_t> classes(kClassTableBytes);
    // The pattern repeats only after 256 bytes, so a table read back a few bytes off would not
    // compare equal.
    for (std::size_t i = 0; i < classes.size(); ++i) classes[i] = static_cast<std::uint8_t>(i * 7);

    // Opened for update, because the mode must keep the blocks already in the file.
    FileHandle f = FileOpen(path.c_str(), "r+b");
    ASSERT_TRUE(f);
    ASSERT_TRUE(SaveTemplateAndClassTables(f, t1.data(), t2.data(), classes.data()));
    std::vector<std::uint8_t> back(kClassTableBytes);
    // Reads through the same handle, so the reload depends on the class-table offset that the save
    // has just put into the header.
    ASSERT_TRUE(ReloadClassTable(f, back.data()));
    FileClose(f);
    EXPECT_EQ(back, classes);

    const std::string saved = testsupport::ReadWholeFile(path);
    const auto* b = reinterpret_cast<const std::uint8_t*>(saved.data());
    // The order is first templates, second templates, class table. The words at 189 and 193 hold
    // the starts of the last two, and the word at 205 holds the end, which is also the file's
    // size.
    EXPECT_EQ(GetU32(b + 189), sections + kTemplateTableBytes);
    EXPECT_EQ(GetU32(b + 193), sections + 2 * kTemplateTableBytes);
    EXPECT_EQ(GetU32(b + 205), sections + 2 * kTemplateTableBytes + kClassTableBytes);
    EXPECT_EQ(saved.size(), sections + 2 * kTemplateTableBytes + kClassTableBytes);
    std::vector<TEMPLATE_ENTRY> read(kTemplateEntries);
    DecodeTemplateTable(b + sections + kTemplateTableBytes, read.data());
    EXPECT_EQ(read[5].count, 29u);

    // A class-table offset that leaves the table partly outside the file is refused.
    std::string cut = saved.substr(0, saved.size() - 1);
    // One missing byte leaves the stored offset inside the file but the table's last byte outside
    // it.
    testsupport::WriteWholeFile(path, cut);
    f = FileOpen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_FALSE(ReloadClassTable(f, back.data()));
    FileClose(f);
}
