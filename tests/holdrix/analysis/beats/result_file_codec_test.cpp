/*
 * Pins the byte layout of the beat record, beat block, QRS mix item and analysis header, and the
 * naming of result files. Two kinds of check complement each other: known field values are encoded
 * and looked up at fixed offsets, and pseudo-random bytes are decoded and encoded again, which
 * must return the same bytes. The first catches a moved field, the second a byte that no field
 * carries. Neither is enough alone, since two fields swapped in both directions would still
 * survive the round trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated from its seed. The
// bytes come from bits 16 to 23 of the generator's state because the low bits of such a generator
// repeat with short periods.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> b(n);
    unsigned x = seed;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

// Reads a little-endian word byte by byte, so odd offsets such as 27 need no aligned access.
int U16At(const std::uint8_t* b, int at) { return b[at] | b[at + 1] << 8; }

}  // namespace

TEST(BeatRecordCodec, EveryByteBelongsToAField) {
    for (unsigned seed = 1; seed < 20; ++seed) {
        auto in = Pattern(kBeatRecordSize, seed);
        std::uint8_t out[kBeatRecordSize];
        // The filler makes a byte that the encoder skips differ from the input, unless the input
        // happens to hold 0xCD there; the 19 seeds make such a coincidence harmless.
        std::memset(out, 0xCD, sizeof out);
        EncodeBeatRecord(DecodeBeatRecord(in.data()), out);
        EXPECT_EQ(0, std::memcmp(in.data(), out, kBeatRecordSize)) << seed;
    }
}

TEST(BeatRecordCodec, FieldsLieAtTheirOffsets) {
    BEAT_RECORD r{};
    r.rrWord = 2 * 125 | 0x0800;
    r.label = 0x9000;
    r.leadWord[0] = 2047;
    r.leadWord[2] = 0x1234;
    r.classIndex = 1022;
    r.levels[0].isoelectric = 0x0102;
    r.levels[1].stLevels[11] = -125;
    r.levels[2].prLevel = 126;
    r.shapeNoiseScore[2] = 84;
    // The file order differs from the array order: the two leads alternate within each wave. Width
    // [0][2] lies at 97 + 2 * 2 + 0 = 101 and [1][0] at 97 + 2 * 0 + 1 = 98; areas take two bytes
    // each from 103, so [1][2] lies at 103 + 2 * (2 * 2 + 1) = 113.
    r.waveWidth[0][2] = 101;   // lead 1 terminal
    r.waveWidth[1][0] = 98;    // lead 2 initial
    r.waveArea[0][1] = -2;     // lead 1 main at 107
    r.waveArea[1][2] = 0x4321; // lead 2 terminal at 113
    r.postAmplitudeLead3 = -3;
    r.mixItem = 0xFFFFFFFF;
    r.waveCheck[3] = 0xBEEF;
    r.spikeIndex = 0x11223344;
    r.spikeCount = 7;
    r.waveReason[1] = 103;
    std::uint8_t b[kBeatRecordSize];
    EncodeBeatRecord(r, b);
    struct Field {
        int at, width;
        long value;
    };
    // Expected values are the stored bits, unsigned: -125 in one byte reads as 0x83 and -2 in two
    // bytes as 0xFFFE. Four-byte fields are checked as two words, low word first.
    const Field fields[] = {
        {0, 2, 0x08FA}, {4, 2, 0x9000}, {6, 2, 2047}, {10, 2, 0x1234}, {12, 2, 1022},
        {27, 2, 0x0102}, {60, 1, 0x83}, {65, 1, 126}, {84, 1, 84}, {101, 1, 101}, {98, 1, 98},
        {107, 2, 0xFFFE}, {113, 2, 0x4321}, {128, 2, 0xFFFD}, {132, 2, 0xFFFF}, {134, 2, 0xFFFF},
        {157, 2, 0xBEEF}, {160, 2, 0x3344}, {162, 2, 0x1122}, {164, 1, 7}, {167, 2, 103},
    };
    for (const Field& f : fields) {
        long got = f.width == 1 ? b[f.at] : U16At(b, f.at);
        EXPECT_EQ(got, f.value) << "offset " << f.at;
    }
}

TEST(BeatBlockCodec, HeadSlotsAndDamagedCount) {
    static BEAT_BLOCK block{};
    block.basePosition = 123456;
    block.count = 100;
    for (int k = 0; k < kBeatSlotsPerBlock; ++k) block.records[k].rrWord = static_cast<std::uint16_t>(2 * (k + 1));
    static std::uint8_t bytes[kBeatBlockSize];
    EncodeBeatBlock(block, bytes);
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16, 123456);
    EXPECT_EQ(U16At(bytes, 4), 100);
    EXPECT_EQ(U16At(bytes, 6) | U16At(bytes, 8), 0);
    EXPECT_EQ(U16At(bytes, 10), 2);
    // The last slot is written although count is 100: slots from count upward are stored too, and
    // 2 * (107 + 1) = 216.
    EXPECT_EQ(U16At(bytes, 10 + 107 * 169), 216);

    static BEAT_BLOCK back{};
    ASSERT_TRUE(DecodeBeatBlock(bytes, &back));
    EXPECT_EQ(back.count, 100);
    EXPECT_EQ(back.records[50].rrWord, 102);

    bytes[4] = 109;
    // A value other than the 100 left by the earlier decode shows whether the refused one wrote to
    // the target.
    back.count = 7;
    EXPECT_FALSE(DecodeBeatBlock(bytes, &back));
    EXPECT_EQ(back.count, 7);  // untouched
    // 108 is the highest count accepted, equal to the number of slots.
    bytes[4] = 108;
    EXPECT_TRUE(DecodeBeatBlock(bytes, &back));
}

TEST(QrsMixItemCodec, Layout) {
    QRSMIX_ITEM item{};
    item.classIndex = 0xFFFFFFFF;
    item.classCode = 0x2000;
    item.position = 0x00ABCDEF;
    for (int k = 0; k < 50; ++k) item.wave[0][k] = static_cast<std::uint8_t>(k), item.wave[1][k] = static_cast<std::uint8_t>(200 + k);
    std::uint8_t b[kQrsMixItemSize];
    EncodeQrsMixItem(item, b);
    EXPECT_EQ(U16At(b, 0) & U16At(b, 2), 0xFFFF);
    EXPECT_EQ(U16At(b, 4), 0x2000);
    EXPECT_EQ(U16At(b, 6), 0);
    EXPECT_EQ(U16At(b, 8) | U16At(b, 10) << 16, 0x00ABCDEF);
    // The two waves lie back to back, 50 bytes each: 12 to 61 and 62 to 111.
    EXPECT_EQ(b[12 + 49], 49);
    EXPECT_EQ(b[62], 200);
    EXPECT_EQ(b[111], 249);
    auto in = Pattern(kQrsMixItemSize, 5);
    std::uint8_t again[kQrsMixItemSize];
    EncodeQrsMixItem(DecodeQrsMixItem(in.data()), again);
    EXPECT_EQ(0, std::memcmp(in.data(), again, kQrsMixItemSize));
}

TEST(AnalysisFileHeader, CreationImageAndRoundTrip) {
    std::uint8_t b[kAnalysisHeaderSize];
    // Nonzero filler makes the count of nonzero bytes below also prove that the encoder clears
    // what it has no value for.
    std::memset(b, 0xAA, sizeof b);
    EncodeAnalysisHeader(NewAnalysisHeader(), b);
    EXPECT_EQ(b[0], '3');
    EXPECT_EQ(U16At(b, 1) | U16At(b, 3) << 16, 53226);
    EXPECT_EQ(U16At(b, 197), 726);
    EXPECT_EQ(U16At(b, 201), 338);
    int nonzero = 0;
    for (std::size_t i = 0; i < kAnalysisHeaderSize; ++i) nonzero += b[i] != 0;
    EXPECT_EQ(nonzero, 7);  // '3', 53,226 = EA CF, 726 = D6 02, 338 = 52 01; all else zero

    auto in = Pattern(kAnalysisHeaderSize, 9);
    std::uint8_t again[kAnalysisHeaderSize];
    ANALYSIS_FILE_HEADER h = DecodeAnalysisHeader(in.data());
    EncodeAnalysisHeader(h, again);
    EXPECT_EQ(0, std::memcmp(in.data(), again, kAnalysisHeaderSize));
    EXPECT_EQ(h.sectionOffsets[kTemplateLead1Word], std::uint32_t(in[185] | in[186] << 8 | in[187] << 16 | in[188] << 24));
    EXPECT_EQ(h.sectionOffsets[kTemplateLead2Word], std::uint32_t(in[189] | in[190] << 8 | in[191] << 16 | in[192] << 24));
    EXPECT_EQ(h.parms[0], in[246]);
    EXPECT_EQ(h.spikeTotal, std::uint32_t(in[242] | in[243] << 8 | in[244] << 16 | in[245] << 24));
}

TEST(AnalysisFileHeader, ResultFileNames) {
    EXPECT_EQ(MakeResultFileName("C:\\data\\12011230.X26", 'Y'), "C:\\data\\12011230.Y26");
    EXPECT_EQ(MakeResultFileName("rec.x26", 'Q'), "rec.Q26");
    // A name without a dot has no extension to change and yields an empty string, even when the
    // whole name looks like one.
    EXPECT_EQ(MakeResultFileName("X26", 'Y'), "");
    EXPECT_EQ(MakeResultFileName("record", 'Y'), "");
}
