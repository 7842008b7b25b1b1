// Writing the stream table and the trailer of a record.
//   WriteRecordTail
#include "wavrec/record_tail.h"

#include "wavrec/file_access.h"
#include "wavrec/record_layout.h"

#include <vector>

namespace wavrec {

// Builds the tail from what the file already holds, so closing a record and repairing one can
// share it. One pass over the index recovers each block's position and gathers the stream table in
// memory. Writing starts only once that pass and the size check have succeeded. The index must be
// in the file before the call, and tail is filled in only on success.
bool WriteRecordTail(ZelStream* file, uint32_t data_start, uint32_t index_offset, uint32_t block_count,
                     RecordTail& tail) {
    const uint64_t index_size = uint64_t{block_count} * kIndexEntrySize;
    std::vector<uint8_t> index(static_cast<size_t>(index_size));
    if (!SeekTo(file, index_offset) || !ReadExact(file, index.data(), index.size())) return false;

    std::vector<uint8_t> table;
    uint32_t stream_count = 0;
    uint32_t signal_count = 0;
    uint64_t offset = data_start;
    std::vector<uint8_t> payload;
    for (uint32_t i = 0; i < block_count; ++i) {
        const BlockHead head = DecodeIndexEntry(index.data() + size_t{i} * kIndexEntrySize);
        // The lower bound also keeps the payload size below from wrapping under zero.
        if (head.length < kBlockHeadSize || offset + head.length > index_offset) return false;
        if (head.tag == kTagDescriptor) {
            payload.resize(head.length - kBlockHeadSize);
            StreamDescriptor descriptor;
            size_t used = 0;
            if (!SeekTo(file, offset + kBlockHeadSize) || !ReadExact(file, payload.data(), payload.size()) ||
                !DecodeStreamDescriptor(payload.data(), payload.size(), descriptor, used)) {
                return false;
            }
            // LoadRecordTables looks the descriptor block up by this position and refuses the
            // record if it doesn't match.
            descriptor.descriptor_index = i;
            ++stream_count;
            if (descriptor.kind == kKindSignal) ++signal_count;
            const std::vector<uint8_t> entry = EncodeStreamDescriptor(descriptor);
            table.insert(table.end(), entry.begin(), entry.end());
        }
        // Index entries carry no offsets, so positions are summed: from data start 100, lengths 40
        // and 60 put the third block at 200.
        offset += head.length;
    }

    const uint64_t magic_offset = uint64_t{index_offset} + index_size;
    const uint64_t end = magic_offset + 4 + table.size() + kTrailerSize;
    // Checked before the first write; it also makes the 32-bit casts below lossless.
    if (end > 0xFFFFFFFFull) return false;

    RecordTrailer trailer;
    trailer.data_start = data_start;
    trailer.index_offset = index_offset;
    // Points past the magic: an index ending at 1000 gives 1004, and the reader steps back 4 to
    // check the magic.
    trailer.stream_table_offset = static_cast<uint32_t>(magic_offset + 4);
    trailer.block_count = block_count;
    trailer.stream_count = stream_count;
    trailer.signal_stream_count = signal_count;
    uint8_t magic[4];
    PutU32(magic, kStreamTableMagic);
    uint8_t trailer_bytes[kTrailerSize];
    EncodeTrailer(trailer, trailer_bytes);
    // Reading descriptors moved the file position into the data area, hence the seek.
    if (!SeekTo(file, magic_offset) || !WriteExact(file, magic, sizeof magic) ||
        !WriteExact(file, table.data(), table.size()) || !WriteExact(file, trailer_bytes, sizeof trailer_bytes)) {
        return false;
    }
    tail.stream_table_offset = trailer.stream_table_offset;
    tail.stream_count = stream_count;
    tail.signal_stream_count = signal_count;
    tail.end = static_cast<uint32_t>(end);
    return true;
}

}  // namespace wavrec
