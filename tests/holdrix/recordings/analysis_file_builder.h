// Test-side builder of analysis files ('Y') with the parts the open-record document reads:
// header offsets, beat blocks, extremes block, template and class tables and the event
// section. Only what a test sets is filled; the rest is zero.
//   TEST_BEAT, TEST_EVENT, TEST_TABLE_ENTRY, AnalysisFileBytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/kernel/byte_order.h"

namespace doctest {

struct TEST_BEAT {
    std::uint32_t position;   // samples; distances to the previous beat below 1,024
    std::uint16_t label;
    std::uint16_t flags = 0;  // beat word bits 12..13
    std::vector<std::pair<int, std::uint32_t>> fields = {};  // (record offset, u32 value) or bytes below
    std::vector<std::pair<int, std::uint8_t>> bytes = {};
};
// Extras: the pacemaker list behind the beat blocks and the parameter bytes 89 and 90.
struct TEST_EXTRAS {
    std::vector<std::uint16_t> paceWords;
    std::uint8_t parm89 = 0, parm90 = 0;
};
struct TEST_EVENT {
    std::uint8_t kind, subKind;
    std::uint32_t position;
    std::uint8_t byte6;
};
struct TEST_TABLE_ENTRY {
    int index;
    std::uint32_t count;
    std::uint16_t code;
};

inline std::string AnalysisFileBytes(const std::vector<TEST_BEAT>& beats, const std::vector<TEST_EVENT>& events,
                                     const std::vector<TEST_TABLE_ENTRY>& classes,
                                     const std::vector<TEST_TABLE_ENTRY>& templates,
                                     const TEST_EXTRAS& extras = {}) {
    std::vector<std::uint8_t> f(53226, 0);
    f[0] = '3';
    f[246 + 89] = extras.parm89;
    f[246 + 90] = extras.parm90;
    PutU32(&f[1], 53226);
    // Beat blocks of 100 records; the base is the position before the block's first beat.
    std::uint32_t previous = beats.empty() ? 0 : (beats[0].position > 500 ? beats[0].position - 500 : 0);
    for (std::size_t first = 0; first < beats.size(); first += 100) {
        std::vector<std::uint8_t> block(kBeatBlockSize, 0);
        std::size_t count = std::min<std::size_t>(100, beats.size() - first);
        PutU32(&block[0], previous);
        PutU16(&block[4], static_cast<std::uint16_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const TEST_BEAT& b = beats[first + i];
            std::uint8_t* r = &block[kBeatBlockHeadSize + i * kBeatRecordSize];
            PutU16(r, static_cast<std::uint16_t>(((b.position - previous) << 1) | b.flags));
            PutU16(r + 4, b.label);
            PutU32(r + 132, 0xFFFFFFFF);  // no QRS-mix item unless a test sets one
            for (const auto& [offset, value] : b.fields) PutU32(r + offset, value);
            for (const auto& [offset, value] : b.bytes) r[offset] = value;
            previous = b.position;
        }
        f.insert(f.end(), block.begin(), block.end());
    }
    PutU32(&f[5], static_cast<std::uint32_t>(f.size()));
    for (std::uint16_t w : extras.paceWords) {
        f.push_back(static_cast<std::uint8_t>(w));
        f.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    PutU32(&f[9], static_cast<std::uint32_t>(f.size()));
    PutU32(&f[181], static_cast<std::uint32_t>(f.size()));
    std::vector<std::uint8_t> extremes(kExtremesBlockSize, 0);
    PutU32(&extremes[0], 1);
    PutU32(&extremes[8], 12345);
    f.insert(f.end(), extremes.begin(), extremes.end());
    auto table = [&](int headerField, std::size_t recordSize, std::size_t codeOffset,
                     const std::vector<TEST_TABLE_ENTRY>& entries) {
        PutU32(&f[headerField], static_cast<std::uint32_t>(f.size()));
        std::vector<std::uint8_t> t(kDocTableRecords * recordSize, 0);
        for (const auto& e : entries) {
            PutU32(&t[e.index * recordSize], e.count);
            PutU16(&t[e.index * recordSize + codeOffset], e.code);
        }
        f.insert(f.end(), t.begin(), t.end());
    };
    table(185, kTemplateRecordSize, 28, templates);
    table(189, kTemplateRecordSize, 28, {});
    table(193, kClassRecordSize, 68, classes);
    PutU32(&f[205], static_cast<std::uint32_t>(f.size()));
    std::vector<std::uint8_t> counts(kEventTableSize, 0);
    // Ten thresholds, then the counts by kind from byte 20.
    for (const auto& e : events) PutU32(&counts[20 + 4 * e.kind], GetU32(&counts[20 + 4 * e.kind]) + 1);
    f.insert(f.end(), counts.begin(), counts.end());
    for (const auto& e : events) {
        std::vector<std::uint8_t> r(kEventRecordSize, 0);
        r[0] = e.kind;
        r[1] = e.subKind;
        PutU32(&r[2], e.position);
        r[6] = e.byte6;
        f.insert(f.end(), r.begin(), r.end());
    }
    return std::string(f.begin(), f.end());
}

}  // namespace doctest
