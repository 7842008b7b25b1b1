#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "mixer_fixture.h"
#include "platform/kernel/byte_order.h"

namespace {

// A result file of two written blocks (100 and 5 records, RR 100 from base 1,000).
std::string TwoBlocks() {
    std::string file(kBeatListStart, '\0');
    ANALYSIS_FILE_HEADER h = NewAnalysisHeader();
    h.beatListEnd = static_cast<std::uint32_t>(kBeatListStart + 2 * kBeatBlockSize);
    h.sectionsStart = h.beatListEnd;
    std::uint8_t head[kAnalysisHeaderSize];
    EncodeAnalysisHeader(h, head);
    file.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    auto block = std::make_unique<BEAT_BLOCK>();
    auto bytes = std::make_unique<std::uint8_t[]>(kBeatBlockSize);
    for (int b = 0; b < 2; ++b) {
        *block = BEAT_BLOCK{};
        block->basePosition = 1000 + 10000u * static_cast<std::uint32_t>(b);
        block->count = b == 0 ? 100 : 5;
        for (int i = 0; i < block->count; ++i) block->records[i].rrWord = 200;
        EncodeBeatBlock(*block, bytes.get());
        file.append(reinterpret_cast<const char*>(bytes.get()), kBeatBlockSize);
    }
    return file;
}

void SetWord(std::string* file, std::size_t at, std::uint32_t v) {
    std::uint8_t b[4];
    PutU32(b, v);
    file->replace(at, 4, reinterpret_cast<const char*>(b), 4);
}

}  // namespace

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
        EXPECT_NE(error.find("offsets"), std::string::npos) << c.what << ": " << error;
    }
    // A block counting more than its 108 slots, a file that is no result, a short file.
    std::string file = good;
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
    testsupport::WriteWholeFile(path, good.substr(0, 100));
    EXPECT_FALSE(ReadBeatList(path.string(), &h, &beats, &error));
}

TEST(ResultFileTest, TemplateAndClassTablesGoBehindTheSectionsAndComeBack) {
    testsupport::ScratchDir dir;
    const auto path = (dir.path() / "a.Y00").string();
    std::string file = TwoBlocks();
    const std::uint32_t sections = static_cast<std::uint32_t>(file.size());
    SetWord(&file, 185, sections);
    testsupport::WriteWholeFile(path, file);

    std::vector<TEMPLATE_ENTRY> t1(kTemplateEntries), t2(kTemplateEntries);
    ClearTemplateTable(t1.data());
    ClearTemplateTable(t2.data());
    t1[3].count = 17;
    t2[5].count = 29;
    std::vector<std::uint8_t> classes(kClassTableBytes);
    for (std::size_t i = 0; i < classes.size(); ++i) classes[i] = static_cast<std::uint8_t>(i * 7);

    FileHandle f = FileOpen(path.c_str(), "r+b");
    ASSERT_TRUE(f);
    ASSERT_TRUE(SaveTemplateAndClassTables(f, t1.data(), t2.data(), classes.data()));
    std::vector<std::uint8_t> back(kClassTableBytes);
    ASSERT_TRUE(ReloadClassTable(f, back.data()));
    FileClose(f);
    EXPECT_EQ(back, classes);

    const std::string saved = testsupport::ReadWholeFile(path);
    const auto* b = reinterpret_cast<const std::uint8_t*>(saved.data());
    EXPECT_EQ(GetU32(b + 189), sections + kTemplateTableBytes);
    EXPECT_EQ(GetU32(b + 193), sections + 2 * kTemplateTableBytes);
    EXPECT_EQ(GetU32(b + 205), sections + 2 * kTemplateTableBytes + kClassTableBytes);
    EXPECT_EQ(saved.size(), sections + 2 * kTemplateTableBytes + kClassTableBytes);
    std::vector<TEMPLATE_ENTRY> read(kTemplateEntries);
    DecodeTemplateTable(b + sections + kTemplateTableBytes, read.data());
    EXPECT_EQ(read[5].count, 29u);

    // A class-table offset that leaves the table partly outside the file is refused.
    std::string cut = saved.substr(0, saved.size() - 1);
    testsupport::WriteWholeFile(path, cut);
    f = FileOpen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_FALSE(ReloadClassTable(f, back.data()));
    FileClose(f);
}
