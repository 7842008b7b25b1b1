// The ClassTable: 1,024 merged classes of 484 bytes, built from both leads' templates,
// labelled by the N/V classification and stored in the analysis result file.
//   kClassEntries, kClassEntrySize, kClassTableSize, kNoClass
//   kLabelA, kLabelUndecided, kLabelNoWidth   class label words beside beat_context.h's
//   CLASS_ENTRY, EncodeClassEntry, DecodeClassEntry
//   EncodeClassTable, DecodeClassTable        whole tables, 495,616 bytes
//
// Stored layout (little-endian):
//    0 u32 population            4 u16 state word          6 / 8 u16 lead 1 / 2 shape code
//   10 / 12 u16 lead codes re-learned by QRS_CLASS_II    14 u16 joint group (65535 none)
//   16 / 20 u32 measure 1 (QRS duration)   24 / 28 u32 amplitude
//   32 / 36 u32 QRS onset (half-samples, the alignment index)   40 / 44 u32 QRS offset
//   48 / 52 i32 measure 6 (total area)     56 / 60 i32 mean ectopy score of the beats
//   64 u16 atrial percentage     66 u16 index of the class in the statistics list
//   68 u16 current label         70 u16 new label           72 / 76 / 80 u32 counters
//   84 50 x i32 lead 1 outline  284 50 x i32 lead 2 outline
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kClassEntries = 1024;
constexpr std::size_t kClassEntrySize = 484;
constexpr std::size_t kClassTableSize = kClassEntries * kClassEntrySize;
constexpr std::uint16_t kNoClass = 1023;
constexpr int kOutlineValues = 50;

constexpr std::uint16_t kLabelA = 0x1000;          // artefact
constexpr std::uint16_t kLabelUndecided = 0x2000;  // the class gives its beats no label
constexpr std::uint16_t kLabelNoWidth = 1;         // no QRS duration on either lead
constexpr std::uint16_t kLabelKeep = 0x0001;       // a beat label the classification leaves alone

struct CLASS_ENTRY {
    std::uint32_t population;
    std::uint16_t state;
    std::uint16_t code[2];
    std::uint16_t relearnedCode[2];
    std::uint16_t jointGroup;
    std::uint32_t measure1[2];
    std::uint32_t amplitude[2];
    std::uint32_t onset[2];
    std::uint32_t offset[2];
    std::int32_t measure6[2];
    std::int32_t ectopyMean[2];
    std::uint16_t atrialPercent;
    std::uint16_t statsIndex;
    std::uint16_t label;
    std::uint16_t newLabel;
    std::uint32_t counter[3];
    std::int32_t outline[2][kOutlineValues];
};

void EncodeClassEntry(const CLASS_ENTRY& e, std::uint8_t out[kClassEntrySize]);
CLASS_ENTRY DecodeClassEntry(const std::uint8_t in[kClassEntrySize]);
void EncodeClassTable(const CLASS_ENTRY* table, std::uint8_t* out);  // kClassTableSize bytes
void DecodeClassTable(const std::uint8_t* in, CLASS_ENTRY* table);
