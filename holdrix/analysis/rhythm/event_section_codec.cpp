// Codecs of the event section.
//   EncodeEventTable / DecodeEventTable, EncodeEventRecord / DecodeEventRecord,
//   NewEventRecord, EventRecordTotal, EventSectionEnd
#include <cstring>

#include "holdrix/analysis/rhythm/event_section.h"
#include "platform/kernel/byte_order.h"

// Converts event tables and records between structs and their packed file bytes, and derives from
// a table's counts where its section ends. Fields are placed one by one at fixed offsets, so
// struct padding never reaches the file; encoder and decoder must change together.
void EncodeEventTable(const EVENT_TABLE& table, std::uint8_t out[kEventTableBytes]) {
    for (int k = 0; k < kEventThresholds; ++k) PutU16(out + 2 * k, table.thresholds[k]);
    for (int k = 0; k < kEventKindCount; ++k) PutU32(out + 2 * kEventThresholds + 4 * k, table.counts[k]);
}

EVENT_TABLE DecodeEventTable(const std::uint8_t in[kEventTableBytes]) {
    EVENT_TABLE t{};
    for (int k = 0; k < kEventThresholds; ++k) t.thresholds[k] = GetU16(in + 2 * k);
    // Counts follow the 20 threshold bytes, so kind 7 is read from offset 48.
    for (int k = 0; k < kEventKindCount; ++k) t.counts[k] = GetU32(in + 2 * kEventThresholds + 4 * k);
    return t;
}

void EncodeEventRecord(const EVENT_RECORD& r, std::uint8_t out[kEventRecordBytes]) {
    out[0] = r.kind;
    out[1] = r.secondKind;
    PutU32(out + 2, r.position);
    out[6] = r.selected;
    std::memcpy(out + 7, r.text, kEventTextBytes);
}

EVENT_RECORD DecodeEventRecord(const std::uint8_t in[kEventRecordBytes]) {
    EVENT_RECORD r{};
    r.kind = in[0];
    r.secondKind = in[1];
    // The position starts at offset 2, directly behind the two kind bytes.
    r.position = GetU32(in + 2);
    r.selected = in[6];
    std::memcpy(r.text, in + 7, kEventTextBytes);
    return r;
}

EVENT_RECORD NewEventRecord(std::uint8_t kind, std::uint32_t position, std::uint8_t selected) {
    // Zeroing the record first leaves 39 zero bytes behind the "?", which end the text.
    EVENT_RECORD r{};
    r.kind = kind;
    r.secondKind = kEventNoSecondKind;
    r.position = position;
    r.selected = selected;
    r.text[0] = '?';
    return r;
}

std::uint64_t EventRecordTotal(const EVENT_TABLE& table) {
    std::uint64_t n = 0;
    for (std::uint32_t c : table.counts) n += c;
    return n;
}

std::uint64_t EventSectionEnd(std::uint32_t sectionAt, const EVENT_TABLE& table) {
    // With three records at offset 1000 the end is 1000 + 104 + 3 * 47 = 1245.
    return static_cast<std::uint64_t>(sectionAt) + kEventTableBytes + kEventRecordBytes * EventRecordTotal(table);
}
