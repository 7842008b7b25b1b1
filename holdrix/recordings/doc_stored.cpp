// Stored strips, sections and class-beat strips of the document.
//   DocPageOffset, StripItem, ReadStoredStrip, ReadStripHead, WriteStripHead,
//   SectionReference, ReadDocSectionEntry, WriteDocSectionEntry, ReadStSection,
//   ReadClassBeatStrip
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/doc_stored.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/ecg_samples.h"
#include "platform/kernel/byte_order.h"

namespace {

// Reads and writes the strips, sections and beat excerpts a document shows. In the D form, header
// tables and event items lead to bytes stored in the file; in the X form, strips are cut from the
// ECG samples around positions taken from the screen, the event index or the beat list. Accesses
// at a stored offset go through two helpers that refuse a span reaching outside the file, while
// the beat list is walked block by block within its own bounds. The functions open the document's
// file themselves when they need it.
long SizeOf(FileHandle handle) {
    return WorkingFileLength(handle);
}

// The event index item n places before the last one, when it is a stored strip.
const EVENT_ITEM* StripItem(RECORD_DOC_TYPE* doc, int n) {
    if (n < 0 || static_cast<std::uint32_t>(n) >= doc->eventCount) return nullptr;
    // Counted from the end: with 5 events, n = 0 is events[4] and n = 4 is events[0]. The X form
    // takes events[n] directly, so the same n means different items in the two forms.
    const EVENT_ITEM& item = doc->events[doc->eventCount - 1 - static_cast<std::uint32_t>(n)];
    return item.kind == 2 ? &item : nullptr;
}

bool DFileReady(RECORD_DOC_TYPE* doc) { return doc->form == kDocFormD && OpenDocFile(doc) && doc->file; }

// File position of section entry n (table 118) or section block n (table 18); -1 when out of range.
long SectionReference(RECORD_DOC_TYPE* doc, int n, std::size_t table) {
    // Callers pass the -1 straight on: ReadBytesAt and WriteBytesAt refuse a negative position, so
    // a section number out of range ends as an ordinary failure.
    if (n < 0 || n >= kSectionCount || doc->dHeader[0] == 0) return -1;
    return DocPageOffset(GetU32(doc->dHeader + table + 4 * n));
}

bool ReadBytesAt(RECORD_DOC_TYPE* doc, long at, void* out, std::size_t size) {
    if (at < 0 || at + static_cast<long>(size) > SizeOf(doc->file)) return false;
    return xFileSeek(doc->file, at, 0) == 0 && xFileRead(out, size, 1, doc->file) == 1;
}

// The whole span must already exist, so a write replaces bytes in place and cannot lengthen the
// file.
bool WriteBytesAt(RECORD_DOC_TYPE* doc, long at, const void* in, std::size_t size) {
    if (at < 0 || at + static_cast<long>(size) > SizeOf(doc->file)) return false;
    return xFileSeek(doc->file, at, 0) == 0 && f_FileWrite(in, size, 1, doc->file) == 1;
}

int ReadXWindow(RECORD_DOC_TYPE* doc, std::uint32_t start, STORED_STRIP* strip) {
    strip->start = start;
    // The count stays 0 until every lead has been read, so a strip whose read failed shows no
    // samples.
    strip->sampleCount = 0;
    // A window of its own is described by its start and size.
    if (GetU16(strip->head + 4) == 0) {
        // The start is kept in 24 bits, low byte first: 0x012345 is stored as 45 23 01.
        PutU16(strip->head, static_cast<std::uint16_t>(start & 0xFFFF));
        strip->head[2] = static_cast<std::uint8_t>((start >> 16) & 0xFF);
        PutU16(strip->head + 4, static_cast<std::uint16_t>(doc->channelCount * kStripWindowSamples));
    }
    for (std::uint32_t lead = 0; lead < doc->channelCount && lead < 3; ++lead)
        if (ReadEcgSamples(doc->recordingPath, static_cast<int>(lead), strip->samples[lead], start,
                           start + kStripWindowSamples) != kStripWindowSamples)
            return 0;
    strip->sampleCount = kStripWindowSamples;
    return 1;
}

}  // namespace

// Low word times 4096, plus the high word without its top two bits: 0x01000003 gives 12288 + 256 =
// 12544.
long DocPageOffset(std::uint32_t reference) {
    return static_cast<long>((reference >> 16) & 0x3FFF) + static_cast<long>(reference & 0xFFFF) * 4096;
}

int ReadStoredStrip(RECORD_DOC_TYPE* doc, int n, std::uint32_t shownPosition, std::uint32_t firstPanePosition,
                    STORED_STRIP* strip) {
    // The head must be zero here, since ReadXWindow takes a zero size word as the sign to fill in
    // the start and size itself.
    std::memset(strip->head, 0, sizeof strip->head);
    strip->sampleCount = 0;
    if (!OpenDocFile(doc)) return 0;
    if (doc->form == kDocFormX) {
        // These screen modes show a window at a pane position and ignore n; in the others n must
        // name an event of kind 2.
        switch (doc->screenMode) {
            case 31: case 23: case 26: case 24: case 11: case 21:
                return ReadXWindow(doc, shownPosition, strip);
            case 10: case 28:
                return ReadXWindow(doc, firstPanePosition, strip);
            default: break;
        }
        if (n < 0 || static_cast<std::uint32_t>(n) >= doc->eventCount || doc->events[n].kind != 2) return 0;
        const EVENT_ITEM& item = doc->events[n];
        std::uint8_t record[kEventRecordSize];
        if (!doc->file || !ReadBytesAt(doc, static_cast<long>(item.eventRecord), record, sizeof record)) return 0;
        std::memcpy(strip->head, item.copied, 3);
        strip->head[3] = record[0];
        // Codes of 22 and above are replaced by 219.
        strip->head[6] = record[1] < 22 ? record[1] : 219;
        strip->head[7] = record[6];
        PutU16(strip->head + 4, static_cast<std::uint16_t>(doc->channelCount * kStripWindowSamples));
        // An event close to the start of the recording gets a window from sample 0; the test keeps
        // the subtraction from going below zero.
        const std::uint32_t start = item.position > kEventWindowBefore ? item.position - kEventWindowBefore : 0;
        return ReadXWindow(doc, start, strip);
    }
    const EVENT_ITEM* item = StripItem(doc, n);
    if (!item || !doc->file || !ReadBytesAt(doc, static_cast<long>(item->position), strip->head, kStripHeadBytes))
        return 0;
    const std::uint16_t length = GetU16(strip->head + 4);
    // The stored length includes the head, so a smaller value is refused before the head size is
    // taken off.
    if (length < kStripHeadBytes) return 0;
    // The strip's bytes beyond a pane's window are not read.
    const int count = std::min<int>(length - static_cast<int>(kStripHeadBytes), kStripWindowSamples);
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(count) + 1]);
    if (!bytes || !ReadBytesAt(doc, static_cast<long>(item->position + kStripHeadBytes), bytes.get(),
                               static_cast<std::size_t>(count)))
        return 0;
    // The D form stores one byte per sample for a single lead, so only samples[0] is filled. Each
    // value is multiplied by 4: 128 becomes 512 and 255 becomes 1020.
    for (int i = 0; i < count; ++i) strip->samples[0][i] = static_cast<std::uint16_t>(bytes[i] * 4);
    strip->sampleCount = count;
    return 1;
}

// The record-file form's event n: its index item's copy, the print flag being the event
// record's selected flag (byte 6).
static const EVENT_ITEM* XEventItem(RECORD_DOC_TYPE* doc, int n) {
    if (doc->form != kDocFormX || n < 0 || static_cast<std::uint32_t>(n) >= doc->eventCount) return nullptr;
    const EVENT_ITEM& item = doc->events[static_cast<std::size_t>(n)];
    return item.kind == 2 ? &item : nullptr;
}

// The X form answers from the event index in memory without touching the file; the D form reads
// the head from the file each time.
int ReadStripHead(RECORD_DOC_TYPE* doc, int n, std::uint8_t* head) {
    if (const EVENT_ITEM* item = XEventItem(doc, n)) {
        std::memcpy(head, item->copied, kStripHeadBytes);
        return 1;
    }
    if (!DFileReady(doc)) return 0;
    const EVENT_ITEM* item = StripItem(doc, n);
    return item && ReadBytesAt(doc, static_cast<long>(item->position), head, kStripHeadBytes) ? 1 : 0;
}

int WriteStripHead(RECORD_DOC_TYPE* doc, int n, const std::uint8_t* head) {
    if (const EVENT_ITEM* item = XEventItem(doc, n)) {
        if (!OpenDocFile(doc) || !doc->file) return 0;
        // For an X event only byte 7 of the head is stored; changes to its other bytes are
        // ignored.
        const std::uint8_t selected = head[7];
        if (!WriteBytesAt(doc, static_cast<long>(item->eventRecord) + 6, &selected, 1)) return 0;
        // The copy in memory follows only after the file write succeeded, so ReadStripHead does
        // not report a flag that the file lacks.
        doc->events[static_cast<std::size_t>(n)].copied[7] = selected;
        return 1;
    }
    if (!DFileReady(doc)) return 0;
    const EVENT_ITEM* item = StripItem(doc, n);
    // The length field stays: it chains the strips.
    std::uint8_t stored[kStripHeadBytes];
    if (!item || !ReadBytesAt(doc, static_cast<long>(item->position), stored, kStripHeadBytes)) return 0;
    std::uint8_t merged[kStripHeadBytes];
    std::memcpy(merged, head, kStripHeadBytes);
    merged[4] = stored[4];
    merged[5] = stored[5];
    return WriteBytesAt(doc, static_cast<long>(item->position), merged, kStripHeadBytes) ? 1 : 0;
}

int ReadDocSectionEntry(RECORD_DOC_TYPE* doc, int n, std::uint8_t* entry) {
    if (!DFileReady(doc)) return 0;
    return ReadBytesAt(doc, SectionReference(doc, n, 118), entry, kSectionEntrySize) ? 1 : 0;
}

int WriteDocSectionEntry(RECORD_DOC_TYPE* doc, int n, const std::uint8_t* entry) {
    if (!DFileReady(doc)) return 0;
    return WriteBytesAt(doc, SectionReference(doc, n, 118), entry, kSectionEntrySize) ? 1 : 0;
}

int ReadStSection(RECORD_DOC_TYPE* doc, int n, std::uint8_t* section) {
    if (!DFileReady(doc)) return 0;
    std::uint8_t entry[kSectionEntrySize];
    // Two marks mean that there is no section: 65535 in the entry's first word, or 255 in the
    // block's first byte. Both are tested before the data position is worked out.
    if (!ReadBytesAt(doc, SectionReference(doc, n, 118), entry, sizeof entry) || GetU16(entry) == 65535) return 0;
    std::uint8_t block[kSectionBlockSize];
    if (!ReadBytesAt(doc, SectionReference(doc, n, 18), block, sizeof block) || block[0] == 255) return 0;
    // Here the page and the offset are separate words, the page in bytes 3-4 and the offset in
    // bytes 5-6: page 2 with offset 256 gives 8448.
    const long at = static_cast<long>(GetU16(block + 5) & 0x3FFF) + static_cast<long>(GetU16(block + 3)) * 4096;
    return ReadBytesAt(doc, at, section, kStSectionSize) ? 1 : 0;
}

namespace {

// Walks the X form's beat list in order and hands each beat record with its position to
// visit, until visit returns true; true when it did.
template <class Visit>
bool WalkBeatList(RECORD_DOC_TYPE* doc, Visit visit) {
    if (doc->form != kDocFormX || !OpenDocFile(doc) || !doc->file) return false;
    long listStart = 0;
    long listEnd = 0;
    if (!BeatListSpan(doc, &listStart, &listEnd)) return false;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) return false;
    for (long at = listStart; at + static_cast<long>(kBeatBlockSize) <= listEnd; at += static_cast<long>(kBeatBlockSize)) {
        if (xFileSeek(doc->file, at, 0) != 0 || xFileRead(block.get(), kBeatBlockSize, 1, doc->file) != 1) break;
        const int count = GetU16(block.get() + 4);
        // The walk ends by the same rules as the one behind the beat window: a count of 0 or above
        // 108 is not used, and a block under 100 beats is the last. Change both together, or the
        // views will disagree on which beats exist.
        if (count == 0 || count > 108) break;
        std::uint64_t position = GetU32(block.get());
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* r = block.get() + kBeatBlockHeadSize + i * kBeatRecordSize;
            position += (GetU16(r) >> 1) & 0x3FF;
            // The record pointer leads into a buffer that the next block overwrites, so visit has
            // to copy what it wants to keep.
            if (visit(r, static_cast<long>(position))) return true;
        }
        if (count < 100) break;
    }
    return false;
}

}  // namespace

int ReadClassBeatStrip(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, int n, int selector, std::uint16_t code) {
    if (n < 0) return 0;
    // The selector picks which word of the beat record is compared with the code: 5 takes the one
    // at byte 12, 0 the one at byte 6, and other values the one at byte 8.
    const std::size_t field = selector == 5 ? 12 : selector == 0 ? 6 : 8;
    int matches = 0;
    long found = -1;
    WalkBeatList(doc, [&](const std::uint8_t* r, long position) {
        // Only the low 10 bits are compared. The counter moves only on a match, because the second
        // test is skipped otherwise: n = 2 passes over two matching beats and stops at the third.
        if ((GetU16(r + field) & 0x3FF) != (code & 0x3FF) || matches++ != n) return false;
        found = position;
        return true;
    });
    return found < 0 ? 0 : ReadStripAtPosition(doc, pane, found);
}

int ReadBeatComplex(RECORD_DOC_TYPE* doc, int lead, long position, BEAT_COMPLEX* out) {
    if (!doc || !out || lead < 0 || lead > 2 || position < 0) return 0;
    long beat = -1;
    int width = 0;
    WalkBeatList(doc, [&](const std::uint8_t* r, long at) {
        // Unmeasured beats and fillers have no complex to show.
        if ((GetU16(r + 12) & 0x3FF) == 1023) return false;
        // Noted before the position test, so the result is the first measured beat at or after the
        // position or, when none follows, the last measured one before it.
        beat = at;
        // Lead 0 has its own width byte; leads 1 and 2 share the next one.
        width = r[kBeatQrsWidth + (lead < 1 ? 0 : 1)];
        return at >= position;
    });
    if (beat < 0) return 0;
    // A beat near the start of the recording gets a window from sample 0. Its detection point then
    // stands nearer the left edge, which is why the onset is worked out from beat - from and not
    // from the fixed lead.
    const long from = std::max(0L, beat - kComplexLead);
    std::uint16_t samples[kComplexPoints];
    // A window that runs past the available samples fails as a whole, and out is left unchanged.
    if (ReadEcgSamples(doc->recordingPath, lead, samples, from, from + kComplexPoints) != kComplexPoints) return 0;
    // The sample access gives twice the stored value: halved, the zero line is 255.
    for (int i = 0; i < kComplexPoints; ++i) out->values[i] = static_cast<std::uint16_t>(samples[i] / 2);
    // In the analysis window's double resolution (4 ms a place) the detection point stands at
    // twice its distance from the start; the QRS is taken as lying half before it.
    const int detection = static_cast<int>(2 * (beat - from));
    // A beat 50 samples into the window with width 24 has its detection point at 100 and its onset
    // at 88. The onset is held at 0 when half the width would reach before the window.
    out->onset = std::max(0, detection - width / 2);
    out->width = width;
    out->position = beat;
    return 1;
}
