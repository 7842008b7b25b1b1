// The document's tables: class and template entries from the analysis file, their
// numbering, the dominant class, and the event index of either form.
//   DocClassOfCode, LoadClassTable, LoadTemplateTables, NumberClassTemplates,
//   FindDominantClass, BuildXEventIndex, BuildDEventIndex, ReloadDocTables
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"

namespace {

// Class records: population u32 at 0, current label word at 68. Template records:
// population u32 at 0, label word at 28.
constexpr std::size_t kClassCodeOffset = 68;
constexpr std::size_t kTemplateCodeOffset = 28;
// Event record (47 bytes): kind at 0, sub-kind at 1, sample position u32 at 2, byte 6.
constexpr std::size_t kEventKindOffset = 0;
constexpr std::size_t kEventSubKindOffset = 1;
constexpr std::size_t kEventPositionOffset = 2;
constexpr std::size_t kEventByte6 = 6;
// Event table (104 bytes): ten u16 thresholds, then a u32 count per kind from byte 20.
constexpr std::size_t kEventCountsOffset = 20;
// D form: the stored strips begin on the first page behind the header's page.
constexpr long kDFirstStrip = 4096;
constexpr std::size_t kStripHeadSize = 8;

// Reads the whole table at once and keeps only its populated records, numbered within their
// classes. The table is cleared first, so an offset of 0, a table reaching past the end of the
// file or a failed read leaves it empty and returns 0.
int LoadTable(RECORD_DOC_TYPE* doc, std::uint32_t offset, std::size_t recordSize, std::size_t codeOffset,
              std::vector<DOC_TABLE_ENTRY>* table) {
    table->clear();
    const std::size_t bytes = kDocTableRecords * recordSize;
    if (!OpenDocFile(doc) || !doc->file || offset == 0 ||
        static_cast<long>(offset) + static_cast<long>(bytes) > doc->analysisSize)
        return 0;
    std::unique_ptr<std::uint8_t[]> records(new (std::nothrow) std::uint8_t[bytes]);
    if (!records || xFileSeek(doc->file, static_cast<long>(offset), 0) != 0 ||
        xFileRead(records.get(), bytes, 1, doc->file) != 1)
        return 0;
    for (int i = 0; i < kDocTableRecords; ++i) {
        const std::uint8_t* r = records.get() + i * recordSize;
        const std::uint32_t count = GetU32(r);
        if (count == 0) continue;
        DOC_TABLE_ENTRY e{};
        // Skipped records shift the vector, so each entry keeps its place in the file: with record
        // 0 empty, record 1 becomes the first entry and has indexPlusOne 2.
        e.fileOffset = offset + static_cast<std::uint32_t>(i * recordSize);
        e.codeWord = GetU16(r + codeOffset);
        e.count = count;
        e.indexPlusOne = static_cast<std::uint16_t>(i + 1);
        table->push_back(e);
    }
    NumberClassTemplates(table);
    return static_cast<int>(table->size());
}

std::uint32_t ClockOf(const RECORD_DOC_TYPE* doc, std::uint32_t position) {
    int h, m, s;
    return PosToClockTime(doc, static_cast<std::uint16_t>(position & 0xFFFF), static_cast<std::uint16_t>(position >> 16),
                          8, &h, &m, &s);
}

// Appends one item per event record of the analysis file. A missing or unreadable section counts
// as an empty index and returns 1; 0 means that the memory for the items could not be reserved.
int BuildXEventIndex(RECORD_DOC_TYPE* doc) {
    const std::uint32_t section = GetU32(doc->analysisHeader + 205);
    if (!doc->file || section == 0 || static_cast<long>(section + kEventTableSize) > doc->analysisSize) return 1;
    std::uint8_t table[kEventTableSize];
    if (xFileSeek(doc->file, static_cast<long>(section), 0) != 0 || xFileRead(table, kEventTableSize, 1, doc->file) != 1)
        return 1;
    std::uint64_t records = 0;
    // Added up in 64 bits, so large damaged counts cannot wrap to a small total and slip past the
    // check against the file's room.
    for (int k = 0; k < kEventKinds; ++k) records += GetU32(table + kEventCountsOffset + 4 * k);
    // Only the records the file holds are indexed.
    const std::uint64_t room =
        static_cast<std::uint64_t>(doc->analysisSize - static_cast<long>(section + kEventTableSize)) / kEventRecordSize;
    if (records > room) {
        ReportRecordError("The analysis file \"" + std::string(doc->ownPath) + "\" lists " + std::to_string(records) +
                          " events but holds only " + std::to_string(room) + "; only those are shown.");
        records = room;
    }
    try {
        doc->events.reserve(records);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    doc->eventCapacity = static_cast<std::uint32_t>(records);
    std::uint8_t record[kEventRecordSize];
    for (std::uint64_t i = 0; i < records; ++i) {
        const long at = static_cast<long>(section + kEventTableSize + i * kEventRecordSize);
        // A failed read ends the index but keeps the items gathered so far, so the number of
        // events can stay below eventCapacity.
        if (xFileSeek(doc->file, at, 0) != 0 || xFileRead(record, kEventRecordSize, 1, doc->file) != 1) break;
        const std::uint8_t kind = record[kEventKindOffset];
        // Counted from the records themselves, not from the table's counts. A kind out of range is
        // still indexed but must not touch the counters.
        if (kind < kEventKinds) ++doc->eventCounts[kind];
        const std::uint32_t position = GetU32(record + kEventPositionOffset);
        const std::uint8_t subKind = record[kEventSubKindOffset];
        EVENT_ITEM item{};
        item.clockTime = ClockOf(doc, position);
        // The copy is laid out like the head of a D-form strip, with 24 bits of position: 70,000
        // is stored as 4,464 in the low word and 1 in byte 2. item.position keeps all 32 bits.
        PutU16(item.copied, static_cast<std::uint16_t>(position & 0xFFFF));
        item.copied[2] = static_cast<std::uint8_t>((position >> 16) & 0xFF);
        item.copied[3] = kind;
        PutU16(item.copied + 4, static_cast<std::uint16_t>(doc->channelCount * 4000));
        item.copied[6] = subKind < 22 ? subKind : 219;
        item.copied[7] = record[kEventByte6];
        item.kind = 2;
        item.position = position;
        // The file offset of the record, through which its original bytes, such as a sub-kind
        // replaced above, can still be reached.
        item.eventRecord = static_cast<std::uint32_t>(at);
        doc->events.push_back(item);
    }
    return 1;
}

// Walks the stored strips from head to head, each head's length leading to the next one. A zero
// first header byte gives an empty index, which is no failure.
int BuildDEventIndex(RECORD_DOC_TYPE* doc) {
    if (!doc->file || doc->dHeader[0] == 0) return 1;
    const std::uint32_t reference = GetU32(doc->dHeader + 10);
    // The low 16 bits are a page of 4,096 bytes and bits 16 to 29 the offset in it: 0x00640002
    // gives 100 + 2 * 4,096 = 8,292. The top two bits are masked off.
    long end = static_cast<long>((reference >> 16) & 0x3FFF) + static_cast<long>(reference & 0xFFFF) * 4096;
    long at = kDFirstStrip;
    std::uint8_t head[kStripHeadSize];
    while (at + static_cast<long>(kStripHeadSize) <= end) {
        if (xFileSeek(doc->file, at, 0) != 0 || xFileRead(head, kStripHeadSize, 1, doc->file) != 1) break;
        const std::uint16_t length = GetU16(head + 4);
        // The length includes the head, so a smaller value is damage; a length of 0 would keep the
        // loop on the same strip forever.
        if (length < kStripHeadSize) {
            ReportRecordError("The record \"" + std::string(doc->ownPath) + "\" has a damaged strip at offset " +
                              std::to_string(at) + "; the strips behind it are not shown.");
            break;
        }
        const std::uint32_t position = GetU16(head) | (static_cast<std::uint32_t>(head[2]) << 16);
        EVENT_ITEM item{};
        item.clockTime = ClockOf(doc, position);
        std::memcpy(item.copied, head, kStripHeadSize);
        item.kind = 2;
        // Here position is the strip's file offset, whereas in the X form it is the sample
        // position; the sample position of a strip stays in the copied head.
        item.position = static_cast<std::uint32_t>(at);
        doc->events.push_back(item);
        ++doc->storedStripCount;
        at += length;
    }
    doc->eventCapacity = static_cast<std::uint32_t>(doc->events.size());
    return 1;
}

}  // namespace

// Bit 0x1000 wins over 0x2000, and both win over the low byte. The low byte must match exactly
// while other high bits are ignored: 0x0402 gives 1, but 6, with two bits set, gives 0.
int DocClassOfCode(std::uint16_t code) {
    if (code & 0x1000) return 7;
    if (code & 0x2000) return 8;
    switch (code & 0xFF) {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 16: return 4;
        case 32: return 5;
        case 64: return 6;
        default: return 0;
    }
}

void NumberClassTemplates(std::vector<DOC_TABLE_ENTRY>* table) {
    int seen[9] = {};
    // First each entry gets a number from 0 in table order within its class. Entries whose code
    // word carries extra bits, such as 0x0402, keep this number, because the second pass compares
    // whole words.
    for (auto& e : *table) e.numberInClass = static_cast<std::uint16_t>(seen[DocClassOfCode(e.codeWord)]++);
    const std::uint16_t codes[9] = {1, 2, 4, 8, 16, 32, 64, 4096, 8192};
    for (std::uint16_t code : codes) {
        std::vector<DOC_TABLE_ENTRY*> same;
        for (auto& e : *table)
            if (e.codeWord == code) same.push_back(&e);
        // Entries with a plain code are renumbered from 1 by falling count, and equal counts keep
        // table order: counts 50, 900 and 50 of code 2 get the numbers 2, 1 and 3.
        std::stable_sort(same.begin(), same.end(),
                         [](const DOC_TABLE_ENTRY* a, const DOC_TABLE_ENTRY* b) { return a->count > b->count; });
        for (std::size_t place = 0; place < same.size(); ++place)
            same[place]->numberInClass = static_cast<std::uint16_t>(place + 1);
    }
}

int LoadClassTable(RECORD_DOC_TYPE* doc) {
    return LoadTable(doc, GetU32(doc->analysisHeader + 193), kClassRecordSize, kClassCodeOffset, &doc->classTable);
}

// The two tables load independently, so one that is missing does not keep the other from being
// used; the result is the number of entries in both.
int LoadTemplateTables(RECORD_DOC_TYPE* doc) {
    int a = LoadTable(doc, GetU32(doc->analysisHeader + 185), kTemplateRecordSize, kTemplateCodeOffset,
                      &doc->templateTable[0]);
    int b = LoadTable(doc, GetU32(doc->analysisHeader + 189), kTemplateRecordSize, kTemplateCodeOffset,
                      &doc->templateTable[1]);
    return a + b;
}

int FindDominantClass(const RECORD_DOC_TYPE* doc) {
    // A record without a loaded class table counts as one of normal beats.
    if (!doc || doc->classTable.empty()) return 2;
    // The loaded table holds the populated records in table order.
    int best = 0;
    std::uint32_t bestCount = 0;
    for (const auto& e : doc->classTable) {
        // Codes with bit 0x1000 or 0x2000 cannot become dominant, however many beats they hold.
        if (e.codeWord & 0x3000) continue;
        // On equal counts the earlier entry stays. The result is a code word, not the class number
        // of DocClassOfCode.
        if (e.count > bestCount) {
            bestCount = e.count;
            best = e.codeWord;
        }
    }
    return best ? best : 2;
}

int ReloadDocTables(RECORD_DOC_TYPE* doc) {
    // The builders append items and add to the counters, so everything is reset first; otherwise a
    // reload would double the index. If the file cannot be opened, the event index stays empty.
    doc->events.clear();
    doc->eventCount = doc->eventCapacity = 0;
    std::memset(doc->eventCounts, 0, sizeof doc->eventCounts);
    doc->storedStripCount = 0;
    if (!OpenDocFile(doc)) return 0;
    int ok = doc->form == kDocFormX ? BuildXEventIndex(doc) : BuildDEventIndex(doc);
    doc->eventCount = static_cast<std::uint32_t>(doc->events.size());
    if (doc->form == kDocFormX) {
        LoadTemplateTables(doc);
        LoadClassTable(doc);
    }
    // Reports the event index only; a class or template table that failed to load shows as an
    // empty table.
    return ok;
}
