// The ClassTable codec.
//   EncodeClassEntry, DecodeClassEntry, EncodeClassTable, DecodeClassTable
#include "holdrix/analysis/beats/class_table.h"

#include "holdrix/analysis/beats/class_table_file.h"
#include "platform/kernel/byte_order.h"

// Converts class entries between CLASS_ENTRY in memory and a fixed little-endian record of 484
// bytes. Fields are copied one by one to explicit offsets, so struct padding and host byte order
// do not reach the file. The encoder and decoder mirror each other, and any offset changed in one
// must change in the other. The assertions stop the build if the outline length, the entry size or
// the size used by the result file drift apart.
static_assert(284 + 4 * kOutlineValues == kClassEntrySize);
static_assert(kClassTableSize == 495616);
static_assert(kClassTableSize == kClassTableBytes);  // the section the result file stores

void EncodeClassEntry(const CLASS_ENTRY& e, std::uint8_t out[kClassEntrySize]) {
    PutU32(out + 0, e.population);
    PutU16(out + 4, e.state);
    // Per-lead pairs lie side by side, so lead 2 is one value further on: its code is at 6 + 2 =
    // 8.
    for (int l = 0; l < 2; ++l) {
        PutU16(out + 6 + 2 * l, e.code[l]);
        PutU16(out + 10 + 2 * l, e.relearnedCode[l]);
        PutU32(out + 16 + 4 * l, e.measure1[l]);
        PutU32(out + 24 + 4 * l, e.amplitude[l]);
        PutU32(out + 32 + 4 * l, e.onset[l]);
        PutU32(out + 40 + 4 * l, e.offset[l]);
        // The cast keeps the bit pattern, so negative values survive the round trip through the
        // decoder's cast back.
        PutU32(out + 48 + 4 * l, static_cast<std::uint32_t>(e.measure6[l]));
        PutU32(out + 56 + 4 * l, static_cast<std::uint32_t>(e.ectopyMean[l]));
        // Lead 2 starts at 84 + 200 = 284, and its last value at 480 fills the record exactly to
        // 484.
        for (int k = 0; k < kOutlineValues; ++k)
            PutU32(out + 84 + 200 * l + 4 * k, static_cast<std::uint32_t>(e.outline[l][k]));
    }
    PutU16(out + 14, e.jointGroup);
    PutU16(out + 64, e.atrialPercent);
    PutU16(out + 66, e.statsIndex);
    PutU16(out + 68, e.label);
    PutU16(out + 70, e.newLabel);
    for (int k = 0; k < 3; ++k) PutU32(out + 72 + 4 * k, e.counter[k]);
}

// Values are taken as stored, without range checks.
CLASS_ENTRY DecodeClassEntry(const std::uint8_t in[kClassEntrySize]) {
    CLASS_ENTRY e{};
    e.population = GetU32(in + 0);
    e.state = GetU16(in + 4);
    for (int l = 0; l < 2; ++l) {
        e.code[l] = GetU16(in + 6 + 2 * l);
        e.relearnedCode[l] = GetU16(in + 10 + 2 * l);
        e.measure1[l] = GetU32(in + 16 + 4 * l);
        e.amplitude[l] = GetU32(in + 24 + 4 * l);
        e.onset[l] = GetU32(in + 32 + 4 * l);
        e.offset[l] = GetU32(in + 40 + 4 * l);
        e.measure6[l] = static_cast<std::int32_t>(GetU32(in + 48 + 4 * l));
        e.ectopyMean[l] = static_cast<std::int32_t>(GetU32(in + 56 + 4 * l));
        for (int k = 0; k < kOutlineValues; ++k)
            e.outline[l][k] = static_cast<std::int32_t>(GetU32(in + 84 + 200 * l + 4 * k));
    }
    e.jointGroup = GetU16(in + 14);
    e.atrialPercent = GetU16(in + 64);
    e.statsIndex = GetU16(in + 66);
    e.label = GetU16(in + 68);
    e.newLabel = GetU16(in + 70);
    for (int k = 0; k < 3; ++k) e.counter[k] = GetU32(in + 72 + 4 * k);
    return e;
}

void EncodeClassTable(const CLASS_ENTRY* table, std::uint8_t* out) {
    // The last entry starts at 1023 * 484 = 495132.
    for (int i = 0; i < kClassEntries; ++i) EncodeClassEntry(table[i], out + i * kClassEntrySize);
}

void DecodeClassTable(const std::uint8_t* in, CLASS_ENTRY* table) {
    for (int i = 0; i < kClassEntries; ++i) table[i] = DecodeClassEntry(in + i * kClassEntrySize);
}
