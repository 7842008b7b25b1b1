// Record open and close.
//   WAVREC_RecordOpen, WAVREC_RecordClose, WAVREC_RecordIsPotentiallyRepairable,
//   WAVREC_RecordGetNumberOfSignalStreams
//   LoadRecordTables          (file-static) the trailer, block index and stream table of a read record
//   CompleteRecord            (file-static) end block, index, stream table and trailer at close
#include "wavrec/file_access.h"
#include "wavrec/last_error.h"
#include "wavrec/record.h"
#include "wavrec/record_header.h"
#include "wavrec/record_tail.h"

#include <cstring>
#include <new>

namespace wavrec {
namespace {

void CloseFiles(WavrecRecord* record) {
    if (record->index_file != nullptr) zelfclose(record->index_file);
    if (record->file != nullptr) zelfclose(record->file);
    record->index_file = nullptr;
    record->file = nullptr;
}

// Fails the open: closes what was opened, frees the handle and sets the last error.
WavrecRecord* FailOpen(WavrecRecord* record, int code) {
    CloseFiles(record);
    delete record;
    SetLastError(code);
    return nullptr;
}

// Reads and checks everything a reader relies on. Every offset and count of the trailer, the
// index and the stream table is checked against the file size and the tables before use:
// the data area must be exactly the blocks of the index, followed by the end block.
bool LoadRecordTables(WavrecRecord* record, uint32_t header_end) {
    uint32_t file_size = 0;
    if (!StreamSize(record->file, file_size)) return false;
    const uint64_t smallest = uint64_t{header_end} + kEndBlockSize + 4 + kTrailerSize;
    if (file_size < smallest) return false;

    uint8_t trailer_bytes[kTrailerSize];
    RecordTrailer t;
    if (!SeekTo(record->file, file_size - kTrailerSize) ||
        !ReadExact(record->file, trailer_bytes, sizeof trailer_bytes) || !DecodeTrailer(trailer_bytes, t)) {
        return false;
    }
    const uint64_t tail_start = file_size - kTrailerSize;
    const uint64_t index_end = uint64_t{t.index_offset} + uint64_t{t.block_count} * kIndexEntrySize;
    if (t.data_start < header_end || uint64_t{t.data_start} + kEndBlockSize > t.index_offset ||
        index_end + 4 != t.stream_table_offset || t.stream_table_offset > tail_start ||
        t.signal_stream_count > t.stream_count || t.stream_count >= kEndStream) {
        return false;
    }

    // The end block just before the index.
    uint8_t end_block[kEndBlockSize];
    uint8_t expected_end[kEndBlockSize];
    EncodeEndBlock(expected_end);
    if (!SeekTo(record->file, t.index_offset - kEndBlockSize) || !ReadExact(record->file, end_block, kEndBlockSize) ||
        std::memcmp(end_block, expected_end, kEndBlockSize) != 0) {
        return false;
    }

    // Block index: each block's offset is the data start plus the lengths before it.
    std::vector<uint8_t> index(static_cast<size_t>(index_end - t.index_offset));
    if (!ReadExact(record->file, index.data(), index.size())) return false;
    record->blocks.resize(t.block_count);
    uint64_t offset = t.data_start;
    const uint64_t data_area_end = t.index_offset - kEndBlockSize;
    for (uint32_t i = 0; i < t.block_count; ++i) {
        const BlockHead head = DecodeIndexEntry(index.data() + size_t{i} * kIndexEntrySize);
        if (head.length < kBlockHeadSize || offset + head.length > data_area_end || head.stream >= t.stream_count) {
            return false;
        }
        BlockTableEntry& block = record->blocks[i];
        block.stream = head.stream;
        block.offset = static_cast<uint32_t>(offset);
        block.length = head.length;
        block.items = head.items;
        block.tag = head.tag;
        offset += head.length;
    }
    if (offset != data_area_end) return false;

    // Stream table: entries in stream-number order, filling the room up to the trailer.
    uint8_t magic[4];
    if (!SeekTo(record->file, t.stream_table_offset - 4) || !ReadExact(record->file, magic, sizeof magic) ||
        GetU32(magic) != kStreamTableMagic) {
        return false;
    }
    std::vector<uint8_t> table(static_cast<size_t>(tail_start - t.stream_table_offset));
    if (!ReadExact(record->file, table.data(), table.size())) return false;
    size_t at = 0;
    uint32_t signal_count = 0;
    record->streams.resize(t.stream_count);
    for (uint32_t i = 0; i < t.stream_count; ++i) {
        StreamDescriptor& d = record->streams[i];
        size_t used = 0;
        if (!DecodeStreamDescriptor(table.data() + at, table.size() - at, d, used)) return false;
        at += used;
        if (d.number != i || d.descriptor_index >= t.block_count) return false;
        const BlockTableEntry& descriptor_block = record->blocks[d.descriptor_index];
        if (descriptor_block.tag != kTagDescriptor || descriptor_block.stream != i) return false;
        if (d.kind == kKindSignal) {
            if (d.parent != kNoParent) return false;
            ++signal_count;
        } else if (d.kind == kKindAnnotation) {
            if (d.parent >= i || record->streams[d.parent].kind != kKindSignal) return false;
        } else {
            return false;
        }
    }
    if (at != table.size() || signal_count != t.signal_stream_count) return false;

    record->data_start = t.data_start;
    record->data_end = static_cast<uint32_t>(data_area_end);
    record->index_offset = t.index_offset;
    record->stream_table_offset = t.stream_table_offset;
    record->block_count = t.block_count;
    record->stream_count = t.stream_count;
    record->signal_stream_count = t.signal_stream_count;
    return true;
}

// Writes the end block, copies the collected index behind it and adds the stream table and
// the trailer. false when any write fails.
bool CompleteRecord(WavrecRecord* record) {
    bool ok = zelfflush(record->file) == 0 && zelfflush(record->index_file) == 0;
    uint8_t end_block[kEndBlockSize];
    EncodeEndBlock(end_block);
    ok = ok && SeekTo(record->file, record->data_end) && WriteExact(record->file, end_block, sizeof end_block) &&
         zelfflush(record->file) == 0;
    if (!ok) return false;
    record->data_end += kEndBlockSize;
    record->index_offset = record->data_end;

    // The index was collected in the temporary file; copy it in pieces of 512 bytes.
    zelrewind(record->index_file);
    const uint64_t index_size = uint64_t{record->block_count} * kIndexEntrySize;
    uint64_t copied = 0;
    uint8_t piece[512];
    while (copied < index_size) {
        const size_t want = static_cast<size_t>(index_size - copied < sizeof piece ? index_size - copied : sizeof piece);
        if (!ReadExact(record->index_file, piece, want) || !WriteExact(record->file, piece, want)) return false;
        copied += want;
    }
    zelfclose(record->index_file);
    record->index_file = nullptr;

    RecordTail tail;
    if (!WriteRecordTail(record->file, record->data_start, record->index_offset, record->block_count, tail)) {
        return false;
    }
    record->stream_table_offset = tail.stream_table_offset;
    record->stream_count = tail.stream_count;
    record->signal_stream_count = tail.signal_stream_count;
    return zelfflush(record->file) == 0;
}

}  // namespace
}  // namespace wavrec

using namespace wavrec;

extern "C" {

WAVREC_API WavrecRecord* WAVREC_RecordOpen(const char* path, uint8_t flags) {
    const bool read = (flags & WAVREC_READ) != 0;
    const bool write = (flags & WAVREC_WRITE) != 0;
    const bool create = (flags & WAVREC_CREATE) != 0;
    // Write without create is refused: such a handle would not know where its data ends and
    // its first block would overwrite the header.
    if (path == nullptr || (create && !write) || (!read && !write) || (write && !create)) return nullptr;

    WavrecRecord* record = new (std::nothrow) WavrecRecord;
    if (record == nullptr) return nullptr;
    record->read = read;
    record->write = write;
    record->create = create;
    // A recorder that refused the file gives a stream with its device status set.
    record->file = zelfopen(path, write ? "w+b" : "rb");
    if (record->file == nullptr || zelferror(record->file) != 0) return FailOpen(record, WAVREC_ERROR_OPEN);

    try {
        if (create) {
            if (!WriteHeaderStrings(record->file)) record->failed = true;
            record->data_start = record->data_end = kHeaderSize;
            record->index_file = zeltmpfile();
            if (record->index_file == nullptr) return FailOpen(record, WAVREC_ERROR_TEMPORARY_FILE);
        } else {
            uint32_t header_end = 0;
            switch (CheckHeader(record->file, header_end)) {
                case HeaderCheck::kNotRecord: return FailOpen(record, WAVREC_ERROR_NOT_A_RECORD);
                case HeaderCheck::kTooNew: return FailOpen(record, WAVREC_ERROR_VERSION);
                case HeaderCheck::kOk: break;
            }
            if (!LoadRecordTables(record, header_end)) return FailOpen(record, WAVREC_ERROR_INDEX);
        }
    } catch (const std::bad_alloc&) {
        return FailOpen(record, WAVREC_ERROR_INDEX);
    }
    record->opened = true;
    SetLastError(WAVREC_ERROR_NONE);
    return record;
}

WAVREC_API int WAVREC_RecordClose(WavrecRecord* record) {
    if (record == nullptr) return 0;
    bool ok = true;
    if (record->write && record->opened) {
        ok = !record->failed;
        try {
            // A record whose writes failed is still completed as far as it can be, so that it
            // keeps every block that was written whole; close reports the failure all the same.
            if (!CompleteRecord(record)) ok = false;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    CloseFiles(record);
    delete record;
    return ok ? 0 : -1;
}

WAVREC_API int WAVREC_RecordIsPotentiallyRepairable(int code) { return code == WAVREC_ERROR_INDEX ? 1 : 0; }

WAVREC_API uint32_t WAVREC_RecordGetNumberOfSignalStreams(WavrecRecord* record) {
    return record == nullptr ? 0 : record->signal_stream_count;
}

}
