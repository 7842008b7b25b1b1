// The per-lead TemplateTable: 1,024 entries indexed by shape code (1023 = no template),
// filled beat by beat by the QRS mixer, read by the beat decision for template
// populations and stored in the analysis file as it stands (242 bytes an entry).
//   kTemplateEntries, kTemplateEntrySize, kTemplateTableBytes, kNoTemplate
//   TEMPLATE_ENTRY, EncodeTemplateEntry, DecodeTemplateEntry
//   EncodeTemplateTable, DecodeTemplateTable   whole tables, 247,808 bytes
//   ClearTemplateTable    the set-up of an analysis
//   AddBeatToTemplate     one beat into the entry of its shape code
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/analysis/beats/beat_context.h"

constexpr int kTemplateEntries = 1024;
constexpr std::size_t kTemplateEntrySize = 242;
constexpr std::size_t kTemplateTableBytes = kTemplateEntries * kTemplateEntrySize;
constexpr std::uint16_t kNoTemplate = 1023;

// Stored layout (little-endian):
//   0 u32 beat count            4 u32 sum of QRS durations    8 i32 sum of ectopy scores
//  12 u32 sum of peak-to-peaks 16 u32 sum of aligned onsets  20 u32 sum of aligned J points
//  24 i32 sum of total areas   28 u16 label                  30 u16 morphology class
//  32 u32 non-ventricular count 36 u32 ventricular count     40 u32 x 50 template sample sums
// 240 u16 final shape code (written by the template finalisation)
struct TEMPLATE_ENTRY {
    std::uint32_t count;
    std::uint32_t durationSum;
    std::int32_t ectopySum;
    std::uint32_t peakToPeakSum;
    std::uint32_t onsetSum;
    std::uint32_t jPointSum;
    std::int32_t areaSum;
    std::uint16_t label;
    std::uint16_t morphologyClass;
    std::uint32_t otherCount;
    std::uint32_t ventricularCount;
    std::uint32_t sampleSums[kTemplateSamples];
    std::uint16_t finalShapeCode;
};

void EncodeTemplateEntry(const TEMPLATE_ENTRY& e, std::uint8_t out[kTemplateEntrySize]);
TEMPLATE_ENTRY DecodeTemplateEntry(const std::uint8_t in[kTemplateEntrySize]);
void EncodeTemplateTable(const TEMPLATE_ENTRY* table, std::uint8_t* out);  // kTemplateTableBytes
void DecodeTemplateTable(const std::uint8_t* in, TEMPLATE_ENTRY* table);

// Counts and sums 0, label 1023, final shape code 65535.
void ClearTemplateTable(TEMPLATE_ENTRY* table);

// Adds the lead's beat to the entry at its shape code; a code outside 0..1022 adds nothing.
void AddBeatToTemplate(TEMPLATE_ENTRY* table, const BEAT_CONTEXT& c);
