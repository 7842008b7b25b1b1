// The summary of an analysis carried into the recording's info block.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Doubles as the value of the size field at byte 1 and as the offset of the first beat block, so
// the list follows the file head without a gap.
constexpr std::uint32_t kListStart = 53226;
// One full block and one of 3 beats, 103 in all, so entries past a block's count can be tested as
// well.
constexpr int kBeats[2] = {100, 3};
// More than the highest item number a beat stores (102), so every non-negative reference finds its
// item.
constexpr int kItems = 200;

// The pointer goes into y's own storage and is good only until y is resized; AnalysisFile
// allocates the full size first for that reason.
std::uint8_t* Record(Bytes& y, int block, int i) {
    return y.data() + kListStart + block * kBeatBlockSize + kBeatBlockHeadSize + kBeatRecordSize * i;
}

// An analysis file with two beat blocks and sixteen of its seventeen trend rows.
Bytes AnalysisFile() {
    const std::uint32_t listEnd = kListStart + 2 * kBeatBlockSize;
    // Room for 17 rows, though the loop below sets 16 row offsets; the seventeenth offset stays
    // zero and stands for a row that was not stored.
    Bytes y(listEnd + 17 * 1500, 0);
    y[0] = '3';
    PutU32(y.data() + 1, kListStart);
    PutU32(y.data() + 5, listEnd);
    // Each byte differs from its neighbours, so a copy shifted by one would show: byte 70 holds
    // 71.
    for (int p = 0; p < 92; ++p) y[246 + p] = static_cast<std::uint8_t>(p + 1);
    // Overwrites parameter bytes 58 to 61 with a value the transfer must replace; the test expects
    // 291 there afterwards.
    PutU32(y.data() + 246 + 58, 7);  // not validated
    for (int s = 0; s < 16; ++s) {
        PutU32(y.data() + kTrendSlotRowFields[s], listEnd + 1500 * s);
        std::memset(y.data() + listEnd + 1500 * s, s + 1, 1500);
    }
    for (int b = 0; b < 2; ++b) {
        PutU32(y.data() + kListStart + b * kBeatBlockSize, 1000u + 50000u * b);
        PutU16(y.data() + kListStart + b * kBeatBlockSize + 4, static_cast<std::uint16_t>(kBeats[b]));
        for (int i = 0; i < kBeats[b]; ++i) {
            std::uint8_t* r = Record(y, b, i);
            int n = b * 100 + i;
            // The distance sits above bit 0, which stays clear: beat 0 stores 200, beat 102 stores
            // 404.
            PutU16(r, static_cast<std::uint16_t>(2 * (n + 100)));
            PutU16(r + 2, n % 2 ? 0x0300 : 0x0000);
            // All bits set in every third label shows which ones the transfer masks out and which
            // it takes from the word at offset 2.
            PutU16(r + 4, n % 3 == 0 ? 0xFFFF : 0x0002);
            // As signed values these are -2, -1 or the beat's own number: beat 5 gets -2, beat 6
            // gets -1, beat 7 gets item 7.
            PutU32(r + 132, n % 5 == 0 ? 0xFFFFFFFE : n % 5 == 1 ? 0xFFFFFFFF : static_cast<std::uint32_t>(n));
            PutU16(r + 136, static_cast<std::uint16_t>(n % 7));
            PutU16(r + 138, static_cast<std::uint16_t>(0xC000 + n % 7));
        }
    }
    return y;
}

// Byte k of item j is j + k modulo 256, so the expected class sums can be worked out without
// reading the file.
Bytes QrsMix() {
    Bytes q(kItems * kQrsMixItemSize + 50);  // a cut last item is not read
    for (int j = 0; j < kItems; ++j)
        for (std::size_t k = 0; k < kQrsMixItemSize; ++k) q[j * kQrsMixItemSize + k] = static_cast<std::uint8_t>(j + k);
    return q;
}

}  // namespace

TEST_F(RecordingTest, AnalysisSummaryGoesIntoTheInfoBlock) {
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(2 * 7500, 300), std::vector<std::uint16_t>(2 * 7500, 200)};
    const std::string path = Write(r);
    const std::string before = ReadWholeFile(path);
    Bytes y = AnalysisFile();
    WriteWholeFile(RecordSiblingName(path, 'Y'), std::string(y.begin(), y.end()));
    Bytes q = QrsMix();
    WriteWholeFile(RecordSiblingName(path, 'Q'), std::string(q.begin(), q.end()));

    ASSERT_EQ(TransferAnalysisSummary(path.c_str()), 1);
    std::string after = ReadWholeFile(path);
    const auto* x = reinterpret_cast<const std::uint8_t*>(after.data());
    const std::uint8_t* b = x + 132;
    // The compact blocks are appended while the info block is rewritten in place, so the file
    // grows by exactly two blocks.
    ASSERT_EQ(after.size(), before.size() + 2 * kCompactBlockSize);
    EXPECT_EQ(GetU32(b + 1104), before.size());  // the list starts at the data end
    EXPECT_EQ(GetU32(b + 1100), 1u);
    EXPECT_EQ(GetU32(b + 1108), 2u);
    EXPECT_EQ(GetU32(b + 7235), 1u);
    EXPECT_EQ(GetU32(b + 29), 1u);
    EXPECT_EQ(b[33], 1);
    EXPECT_EQ(GetU32(b + 33 + 58), 291u);
    EXPECT_EQ(GetU32(b + 33 + 62), 1u);
    EXPECT_EQ(GetU32(b + 33 + 66), 0u);
    EXPECT_EQ(b[33 + 70], 71);  // the other parameter bytes as the analysis had them

    // Compact beat list: label bits 8, 9 from the previous-label word, mask 0x337F;
    // class 0x4000 for item -2, 0x8000 for other negative items.
    for (int blk = 0; blk < 2; ++blk) {
        COMPACT_BEAT_BLOCK c;
        DecodeCompactBlock(x + before.size() + blk * kCompactBlockSize, &c);
        EXPECT_EQ(c.headWord, 1000u + 50000u * blk);
        ASSERT_EQ(c.count, kBeats[blk]);
        for (int i = 0; i < kBeats[blk]; ++i) {
            int n = blk * 100 + i;
            // Beat 3 is odd with label 0xFFFF and gives 0x337F; beat 6 is even, loses bits 8 and 9
            // and gives 0x307F.
            std::uint16_t label = n % 3 == 0 ? (n % 2 ? 0x337F : 0x307F) : (n % 2 ? 0x0302 : 0x0002);
            std::uint16_t cls = n % 5 == 0 ? 0x4000 : n % 5 == 1 ? 0x8000 : static_cast<std::uint16_t>(n % 7);
            EXPECT_EQ(c.beat[i].beatWord, 2 * (n + 100)) << n;
            EXPECT_EQ(c.beat[i].label, label) << n;
            EXPECT_EQ(c.beat[i].classWord, cls) << n;
        }
        for (int i = kBeats[blk]; i < kCompactBeatsPerBlock; ++i) EXPECT_EQ(c.beat[i].beatWord, 0) << i;
    }

    // Class summaries from the QRS-mix items.
    for (int k = 0; k < 7; ++k) {
        CLASS_SUMMARY expected{};
        for (int n = 0; n < 103; ++n) {
            // Beats with a negative item belong to no class sum. Beat 7 counts for class 0, beat 5
            // for none.
            if (n % 5 < 2 || n % 7 != k) continue;
            expected.classCode = static_cast<std::uint16_t>(0xC000 + k);
            ++expected.beatCount;
            for (int j = 0; j < 50; ++j) {
                // Bytes 12 to 61 of the item feed sumsA and bytes 62 to 111 sumsB. For beat 7 the
                // first addends are 19 and 69; the largest is 102 + 62 + 49 = 213, so the cast
                // cuts nothing here.
                expected.sumsA[j] += static_cast<std::uint8_t>(n + 12 + j);
                expected.sumsB[j] += static_cast<std::uint8_t>(n + 62 + j);
            }
        }
        CLASS_SUMMARY got;
        DecodeClassSummary(b + 7259 + 416 * k, &got);
        EXPECT_EQ(got.classCode, expected.classCode) << k;
        EXPECT_EQ(got.beatCount, expected.beatCount) << k;
        EXPECT_EQ(std::memcmp(got.sumsA, expected.sumsA, sizeof got.sumsA), 0) << k;
        EXPECT_EQ(std::memcmp(got.sumsB, expected.sumsB, sizeof got.sumsB), 0) << k;
    }
    // Classes run from 0 to 6 (n % 7), so summary 7 must stay empty.
    CLASS_SUMMARY empty;
    DecodeClassSummary(b + 7259 + 416 * 7, &empty);
    EXPECT_EQ(empty.beatCount, 0u);

    // Trend slots with their no-value codes; the row the analysis did not store stays empty.
    for (int s = 0; s < 17; ++s) {
        TREND_SLOT slot;
        DecodeTrendSlot(b + 113755 + 1515 * s, &slot);
        EXPECT_EQ(slot.filled, s < 16 ? 1u : 0u) << s;
        if (s < 16) {
            EXPECT_EQ(slot.noValueCode, kTrendSlotNoValue[s]) << s;
            EXPECT_EQ(slot.minutes[0], s + 1) << s;
            EXPECT_EQ(slot.minutes[1499], s + 1) << s;
        }
    }
    EXPECT_EQ(kTrendSlotNoValue[4], 126);
    EXPECT_EQ(kTrendSlotNoValue[14], 254);

    // The signal reads as before; a second transfer writes the same file.
    EXPECT_EQ(ReadChannel(path, 1), std::vector<std::uint16_t>(15000, 300));
    // The second run must replace the compact list instead of appending another, or the file would
    // grow again.
    ASSERT_EQ(TransferAnalysisSummary(path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path), after);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "xtmp.tmp"));
}

// The refused transfers come first and must leave the recording byte for byte as it was; the
// successful one comes last because it changes the file that the others compare with.
TEST_F(RecordingTest, AnalysisSummaryWithoutQrsMixOrWithoutAnalysis) {
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(7500, 300), std::vector<std::uint16_t>(7500, 200)};
    const std::string path = Write(r);
    const std::string before = ReadWholeFile(path);
    EXPECT_EQ(TransferAnalysisSummary(path.c_str()), -1);  // no 'Y' file
    EXPECT_EQ(ReadWholeFile(path), before);

    Bytes y = AnalysisFile();
    y[0] = '2';  // not analysed
    WriteWholeFile(RecordSiblingName(path, 'Y'), std::string(y.begin(), y.end()));
    EXPECT_EQ(TransferAnalysisSummary(path.c_str()), -1);
    EXPECT_EQ(ReadWholeFile(path), before);

    PutU32(y.data() + 5, static_cast<std::uint32_t>(y.size() + 1));  // beat list past the file
    // Restores the analysed mark, so that the refusal now comes from the list end and not from the
    // first byte.
    y[0] = '3';
    WriteWholeFile(RecordSiblingName(path, 'Y'), std::string(y.begin(), y.end()));
    // Empties the boxes collected so far, so the count below belongs to this call alone.
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(TransferAnalysisSummary(path.c_str()), -1);
    EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ReadWholeFile(path), before);

    y = AnalysisFile();
    // The end still lies inside the file, so this reaches the whole-block check and not the one
    // for an end past the file.
    PutU32(y.data() + 5, kListStart + 2 * kBeatBlockSize - 10);  // the last block cut short
    WriteWholeFile(RecordSiblingName(path, 'Y'), std::string(y.begin(), y.end()));
    EXPECT_EQ(TransferAnalysisSummary(path.c_str()), -1);
    const auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("whole block"), std::string::npos) << shown[0].text;
    EXPECT_EQ(ReadWholeFile(path), before);

    y = AnalysisFile();
    WriteWholeFile(RecordSiblingName(path, 'Y'), std::string(y.begin(), y.end()));
    ASSERT_EQ(TransferAnalysisSummary(path.c_str()), 1);
    std::string after = ReadWholeFile(path);
    const auto* b = reinterpret_cast<const std::uint8_t*>(after.data()) + 132;
    EXPECT_EQ(GetU32(b + 1108), 2u);
    EXPECT_EQ(GetU32(b + 7235), 0u);
    // The range covers all 256 class summaries of 416 bytes, since 7259 + 256 * 416 = 113755,
    // where the trend slots begin.
    for (std::size_t i = 7259; i < 113755; ++i) ASSERT_EQ(b[i], 0) << i;
}
