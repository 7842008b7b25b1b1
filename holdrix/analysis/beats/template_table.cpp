// The TemplateTable: entry codec, set-up clearing and the per-beat update.
//   EncodeTemplateEntry, DecodeTemplateEntry, EncodeTemplateTable, DecodeTemplateTable,
//   ClearTemplateTable, AddBeatToTemplate
#include "holdrix/analysis/beats/template_table.h"

#include <cstring>

#include "platform/kernel/byte_order.h"

// Ties the fixed offsets below to the sample count: 50 sums fill bytes 40 to 239, the final code
// sits at 240 and the entry ends at 242.
static_assert(40 + 4 * kTemplateSamples + 2 == kTemplateEntrySize);
static_assert(kTemplateTableBytes == 247808);

// Writes field by field at fixed offsets, so the stored form doesn't depend on the padding or
// member order of the struct. Any change here needs the same change in DecodeTemplateEntry.
void EncodeTemplateEntry(const TEMPLATE_ENTRY& e, std::uint8_t out[kTemplateEntrySize]) {
    PutU32(out + 0, e.count);
    PutU32(out + 4, e.durationSum);
    PutU32(out + 8, static_cast<std::uint32_t>(e.ectopySum));
    PutU32(out + 12, e.peakToPeakSum);
    PutU32(out + 16, e.onsetSum);
    PutU32(out + 20, e.jPointSum);
    PutU32(out + 24, static_cast<std::uint32_t>(e.areaSum));
    PutU16(out + 28, e.label);
    PutU16(out + 30, e.morphologyClass);
    PutU32(out + 32, e.otherCount);
    PutU32(out + 36, e.ventricularCount);
    for (int k = 0; k < kTemplateSamples; ++k) PutU32(out + 40 + 4 * k, e.sampleSums[k]);
    PutU16(out + 240, e.finalShapeCode);
}

TEMPLATE_ENTRY DecodeTemplateEntry(const std::uint8_t in[kTemplateEntrySize]) {
    TEMPLATE_ENTRY e{};
    e.count = GetU32(in + 0);
    e.durationSum = GetU32(in + 4);
    // The cast back to signed restores negative sums, which were stored as their unsigned bit
    // pattern.
    e.ectopySum = static_cast<std::int32_t>(GetU32(in + 8));
    e.peakToPeakSum = GetU32(in + 12);
    e.onsetSum = GetU32(in + 16);
    e.jPointSum = GetU32(in + 20);
    e.areaSum = static_cast<std::int32_t>(GetU32(in + 24));
    e.label = GetU16(in + 28);
    e.morphologyClass = GetU16(in + 30);
    e.otherCount = GetU32(in + 32);
    e.ventricularCount = GetU32(in + 36);
    for (int k = 0; k < kTemplateSamples; ++k) e.sampleSums[k] = GetU32(in + 40 + 4 * k);
    e.finalShapeCode = GetU16(in + 240);
    return e;
}

void EncodeTemplateTable(const TEMPLATE_ENTRY* table, std::uint8_t* out) {
    for (int i = 0; i < kTemplateEntries; ++i) EncodeTemplateEntry(table[i], out + i * kTemplateEntrySize);
}

void DecodeTemplateTable(const std::uint8_t* in, TEMPLATE_ENTRY* table) {
    for (int i = 0; i < kTemplateEntries; ++i) table[i] = DecodeTemplateEntry(in + i * kTemplateEntrySize);
}

void ClearTemplateTable(TEMPLATE_ENTRY* table) {
    for (int i = 0; i < kTemplateEntries; ++i) {
        table[i] = TEMPLATE_ENTRY{};
        // Zero would be a valid shape code, so an unused entry is marked with values that no node
        // can have.
        table[i].label = kNoTemplate;
        table[i].finalShapeCode = 0xFFFF;
    }
}

void AddBeatToTemplate(TEMPLATE_ENTRY* table, const BEAT_CONTEXT& c) {
    // Skips beats that ShapeTreeClassify gave no template, such as those of a lead without a tree.
    if (c.shapeCode >= kNoTemplate) return;
    TEMPLATE_ENTRY& e = table[c.shapeCode];
    // Aligns each beat's onset and J point on its dominant extreme.
    const int shift = 50 - (c.morphologyClass == 2 ? c.maximumIndex : c.minimumIndex);
    ++e.count;
    e.durationSum += c.qrsDuration;
    e.ectopySum += c.ectopyScoreCopy;
    e.peakToPeakSum += c.peakToPeak;
    // With the extreme at 46, shift is 4 and an onset at 30 adds 34. Sums of aligned positions can
    // be averaged even when the extreme sits elsewhere in each window.
    e.onsetSum += static_cast<std::uint32_t>(c.onsetIndex + shift);
    e.jPointSum += static_cast<std::uint32_t>(c.jIndex + shift);
    e.areaSum += c.totalArea;
    // Label and class aren't accumulated: the entry keeps those of the beat added last.
    e.label = c.labelWord;
    e.morphologyClass = c.morphologyClass;
    // Each beat raises exactly one of the two counters, so together they equal count.
    if (c.labelWord & kLabelV) ++e.ventricularCount;
    else ++e.otherCount;
    // These stay sums until AverageTemplate divides them by count.
    for (int k = 0; k < kTemplateSamples; ++k) e.sampleSums[k] += c.templateSamples[k];
}
