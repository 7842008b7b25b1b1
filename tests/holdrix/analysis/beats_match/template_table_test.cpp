/*
 * Pins the byte layout of template entries and the sums that beats add to them. The first test
 * encodes one filled entry, checks chosen bytes and decodes it again. The second checks a cleared
 * table's bytes, then feeds five beats with one shape code into entry 5, so the later expectations
 * are totals over all five.
 */
#include <gtest/gtest.h>

#include <vector>

#include "holdrix/analysis/beats/template_table.h"

namespace {

TEST(TemplateTable, EntryCodecAtItsOffsets) {
    TEMPLATE_ENTRY e{};
    e.count = 0x01020304;
    e.durationSum = 5;
    e.ectopySum = -7;
    e.peakToPeakSum = 9;
    e.onsetSum = 11;
    e.jPointSum = 13;
    e.areaSum = -15;
    e.label = 8;
    e.morphologyClass = 3;
    e.otherCount = 17;
    e.ventricularCount = 19;
    for (int k = 0; k < kTemplateSamples; ++k) e.sampleSums[k] = 1000u + static_cast<std::uint32_t>(k);
    e.finalShapeCode = 0xBEEF;
    std::uint8_t b[kTemplateEntrySize];
    EncodeTemplateEntry(e, b);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(b[8], 0xF9);  // -7
    EXPECT_EQ(b[11], 0xFF);
    EXPECT_EQ(b[28], 8);
    EXPECT_EQ(b[30], 3);
    EXPECT_EQ(b[36], 19);
    EXPECT_EQ(b[40] | (b[41] << 8), 1000);
    // Each sample sum takes four bytes from offset 40, so sample 49 starts at 40 + 49 x 4 = 236
    // and holds 1000 + 49.
    EXPECT_EQ(b[236] | (b[237] << 8), 1049);
    EXPECT_EQ(b[240], 0xEF);
    EXPECT_EQ(b[241], 0xBE);
    const TEMPLATE_ENTRY d = DecodeTemplateEntry(b);
    EXPECT_EQ(d.count, e.count);
    EXPECT_EQ(d.ectopySum, -7);
    EXPECT_EQ(d.areaSum, -15);
    EXPECT_EQ(d.sampleSums[49], 1049u);
    EXPECT_EQ(d.finalShapeCode, 0xBEEF);
}

TEST(TemplateTable, ClearedTableAndBeatUpdates) {
    std::vector<TEMPLATE_ENTRY> table(kTemplateEntries);
    ClearTemplateTable(table.data());
    std::vector<std::uint8_t> bytes(kTemplateTableBytes);
    EncodeTemplateTable(table.data(), bytes.data());
    EXPECT_EQ(bytes[1023 * kTemplateEntrySize + 28], 0xFF);  // label 1023
    EXPECT_EQ(bytes[1023 * kTemplateEntrySize + 29], 0x03);
    EXPECT_EQ(bytes[1023 * kTemplateEntrySize + 240], 0xFF);
    EXPECT_EQ(bytes[5 * kTemplateEntrySize + 0], 0);

    BEAT_CONTEXT c{};
    c.shapeCode = 5;
    c.qrsDuration = 18;
    c.ectopyScoreCopy = -30;
    c.peakToPeak = 90;
    c.onsetIndex = 40;
    c.jIndex = 64;
    c.totalArea = -500;
    c.maximumIndex = 52;
    c.minimumIndex = 47;
    for (int k = 0; k < kTemplateSamples; ++k) c.templateSamples[k] = static_cast<std::uint16_t>(200 + k);
    const struct { std::uint16_t label, cls; } beats[] = {{2, 2}, {8, 1}, {8, 3}, {2, 2}, {64, 2}};
    for (const auto& b : beats) {
        c.labelWord = b.label;
        c.morphologyClass = b.cls;
        AddBeatToTemplate(table.data(), c);
    }
    const TEMPLATE_ENTRY& e = table[5];
    EXPECT_EQ(e.count, 5u);
    EXPECT_EQ(e.otherCount + e.ventricularCount, e.count);
    EXPECT_EQ(e.ventricularCount, 2u);
    EXPECT_EQ(e.durationSum, 90u);
    EXPECT_EQ(e.ectopySum, -150);
    EXPECT_EQ(e.areaSum, -2500);
    // shift 50 - maximum index for class 2 (-2), 50 - minimum index otherwise (+3)
    EXPECT_EQ(e.onsetSum, 3u * 38 + 2u * 43);
    // J index 64 moves to 62 for the three class 2 beats and to 67 for the other two: 186 + 134 =
    // 320.
    EXPECT_EQ(e.jPointSum, 3u * 62 + 2u * 67);
    // Label and class are not summed: the entry ends with those of the fifth beat, {64, 2}.
    EXPECT_EQ(e.label, 64);
    EXPECT_EQ(e.morphologyClass, 2);
    // Samples are added unshifted, unlike the onset and J point: 5 x 200 = 1000 at index 0.
    EXPECT_EQ(e.sampleSums[0], 1000u);
    EXPECT_EQ(e.sampleSums[49], 5u * 249);
    // no template: nothing added
    c.shapeCode = kNoTemplate;
    AddBeatToTemplate(table.data(), c);
    // 1023 is a real row of the table, so a beat without a template would be counted there if it
    // were not turned away.
    EXPECT_EQ(table[1023].count, 0u);
}

}  // namespace
