// Appending blocks to a written record and reading blocks of a read record.
//   RecordIsReadable, RecordIsWritable, RecordNewStreamNumber, RecordAppendBlock,
//   RecordAppendDescriptor, RecordFlush, RecordReadBlockPayload
#include "wavrec/file_access.h"
#include "wavrec/record.h"

namespace wavrec {

// A record opened with both read and write is not readable here, because the block table is filled
// only when reading.
bool RecordIsReadable(const WavrecRecord* record) {
    return record != nullptr && record->opened && record->read && !record->write;
}

// The failed flag is sticky for the functions here: after one bad write no stream number is given
// out and no block appended, so nothing lands behind a half-written block.
bool RecordIsWritable(const WavrecRecord* record) {
    return record != nullptr && record->opened && record->write && record->create && !record->failed;
}

// Numbers run from 0 to 0xFFFE, since 0xFFFF marks the end block and also stands for "no parent".
// A number counts as used at once, even if its descriptor is never appended.
bool RecordNewStreamNumber(WavrecRecord* record, uint8_t kind, uint16_t& number) {
    if (!RecordIsWritable(record) || record->stream_count >= kEndStream) return false;
    number = static_cast<uint16_t>(record->stream_count);
    ++record->stream_count;
    if (kind == kKindSignal) ++record->signal_stream_count;
    return true;
}

bool RecordAppendBlock(WavrecRecord* record, uint16_t stream, const void* payload, uint32_t size, uint32_t items,
                       uint16_t tag) {
    if (!RecordIsWritable(record)) return false;
    // Room must stay for the end block, the index entries, the stream table and the trailer
    // below the 32-bit offsets of the format; a generous reserve keeps the check simple.
    const uint64_t length = uint64_t{kBlockHeadSize} + size;
    // The sums are made in 64 bits because a 32-bit sum could wrap and pass the check. With 1,000
    // blocks the reserve is 12 x 1,001 + 16,777,216 = 16,789,228 bytes.
    const uint64_t reserve = uint64_t{kIndexEntrySize} * (uint64_t{record->block_count} + 1) + 0x1000000;
    if (uint64_t{record->data_end} + length + reserve > 0xFFFFFFFFull) {
        record->failed = true;
        return false;
    }
    BlockHead head;
    head.stream = stream;
    head.length = static_cast<uint32_t>(length);
    head.items = items;
    head.tag = tag;
    uint8_t head_bytes[kBlockHeadSize];
    EncodeBlockHead(head, head_bytes);
    // The index entry is the head from byte 2 on, so both copies come from the same bytes. If the
    // payload write fails, the index file may already hold an entry that block_count does not
    // cover; the failed flag keeps further entries from following it.
    if (!SeekTo(record->file, record->data_end) || !WriteExact(record->file, head_bytes, sizeof head_bytes) ||
        !WriteExact(record->index_file, head_bytes + 2, kIndexEntrySize) ||
        !WriteExact(record->file, payload, size)) {
        record->failed = true;
        return false;
    }
    // The length includes the head, so a payload of 100 bytes moves the data end by 114.
    record->data_end += head.length;
    ++record->block_count;
    return true;
}

bool RecordAppendDescriptor(WavrecRecord* record, const StreamDescriptor& descriptor) {
    if (descriptor.name.size() + 1 > 0xFFFF) return false;
    StreamDescriptor stored = descriptor;
    // The count before the append is the position this block gets: after five blocks the
    // descriptor stores 5 and becomes the sixth index entry. A block appended between this line
    // and the append would make it wrong.
    stored.descriptor_index = record->block_count;
    const std::vector<uint8_t> payload = EncodeStreamDescriptor(stored);
    return RecordAppendBlock(record, descriptor.number, payload.data(), static_cast<uint32_t>(payload.size()), 0,
                             kTagDescriptor);
}

bool RecordFlush(WavrecRecord* record) {
    if (record == nullptr || record->file == nullptr) return false;
    if (zelfflush(record->file) != 0) {
        // Only a written record is marked, as a failed flush of a read one loses no data.
        if (record->write) record->failed = true;
        return false;
    }
    return true;
}

bool RecordReadBlockPayload(const WavrecRecord* record, uint32_t position, std::vector<uint8_t>& payload) {
    if (!RecordIsReadable(record) || position >= record->blocks.size()) return false;
    const BlockTableEntry& block = record->blocks[position];
    payload.resize(block.length - kBlockHeadSize);
    // Each read seeks first, so blocks can be fetched in any order, but the file position moves
    // although the record is const. After a failed read the payload is already resized and its
    // bytes must not be used.
    return SeekTo(record->file, uint64_t{block.offset} + kBlockHeadSize) &&
           ReadExact(record->file, payload.data(), payload.size());
}

}  // namespace wavrec
