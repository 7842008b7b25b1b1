// Repair of a record whose writer stopped before close.
//   WAVREC_RecordRepair
//   ScanBlocks                (file-static) the scan of the data area up to the last whole block
//   TailFits, RebuildTail     (file-static) the check and the writing of the rebuilt tail
#include "wavrec/file_access.h"
#include "wavrec/last_error.h"
#include "wavrec/record.h"
#include "wavrec/record_header.h"
#include "wavrec/record_tail.h"

#include <new>
#include <vector>

namespace wavrec {
namespace {

// What the scan learns of one stream from its blocks.
struct RepairStream {
    uint8_t kind = 0;
    uint64_t item_total = 0;
    uint16_t annotation_streams = 0;
    uint32_t table_entry_size = 0;  // of its stream-table entry
};

// Payloads of the close blocks: u32 item total, and for a signal stream u16 annotation streams.
constexpr uint32_t kSignalClosePayload = 6;
constexpr uint32_t kAnnotationClosePayload = 4;

enum class ScanResult { kDone, kCancelled, kBadKind };

// Walks the blocks from the data start and stops at the first block that is not whole and
// sound: a failed seek, a wrong magic, a short head, a length that does not reach past its
// head or beyond the file, a payload that can't be read whole, a block of a stream whose
// descriptor has not come yet, a damaged descriptor, or the end block. The tables grow as
// blocks come (the block index has room for 2^32 entries and streams are numbered up to
// 0xFFFE), so a record with many streams and blocks is rebuilt whole.
ScanResult ScanBlocks(ZelStream* file, uint32_t data_start, uint32_t file_size, WavrecRepairProgress progress,
                      int user, std::vector<BlockHead>& blocks, std::vector<RepairStream>& streams,
                      uint32_t& data_end) {
    std::vector<uint8_t> payload;
    uint64_t offset = data_start;
    for (;;) {
        if (progress != nullptr && progress(user, static_cast<int>(offset * 100.0 / file_size)) != 0) {
            return ScanResult::kCancelled;
        }
        uint8_t head_bytes[kBlockHeadSize];
        BlockHead head;
        if (offset + kEndBlockSize > file_size || !SeekTo(file, offset) ||
            !ReadExact(file, head_bytes, kEndBlockSize) || GetU16(head_bytes) != kBlockMagic ||
            GetU16(head_bytes + 2) == kEndStream) {
            break;
        }
        if (offset + kBlockHeadSize > file_size || !ReadExact(file, head_bytes + kEndBlockSize, kBlockHeadSize - kEndBlockSize)) {
            break;
        }
        DecodeBlockHead(head_bytes, head);
        if (head.length < kBlockHeadSize || offset + head.length > file_size) break;
        if (head.tag == kTagDescriptor) {
            payload.resize(head.length - kBlockHeadSize);
            if (!ReadExact(file, payload.data(), payload.size())) break;
            StreamDescriptor descriptor;
            size_t used = 0;
            if (!DecodeStreamDescriptor(payload.data(), payload.size(), descriptor, used)) break;
            // Streams are numbered in the order of their descriptors.
            if (descriptor.number != streams.size() || descriptor.number != head.stream ||
                descriptor.number == kEndStream) {
                break;
            }
            if (descriptor.kind != kKindSignal && descriptor.kind != kKindAnnotation) return ScanResult::kBadKind;
            // The parent of an annotation stream is a signal stream written before it; a signal stream has none.
            if ((descriptor.kind == kKindSignal) != (descriptor.parent == kNoParent)) break;
            if (descriptor.parent != kNoParent &&
                (descriptor.parent >= streams.size() || streams[descriptor.parent].kind != kKindSignal)) {
                break;
            }
            RepairStream stream;
            stream.kind = descriptor.kind;
            stream.table_entry_size = static_cast<uint32_t>(EncodeStreamDescriptor(descriptor).size());
            streams.push_back(stream);
            if (descriptor.parent != kNoParent) ++streams[descriptor.parent].annotation_streams;
        } else {
            if (head.stream >= streams.size()) break;
            // The payload is not needed, only that it is there whole.
            uint8_t last = 0;
            if (head.length > kBlockHeadSize &&
                (!SeekTo(file, offset + head.length - 1) || !ReadExact(file, &last, 1))) {
                break;
            }
            streams[head.stream].item_total += head.items;
        }
        blocks.push_back(head);
        offset += head.length;
    }
    data_end = static_cast<uint32_t>(offset);
    return ScanResult::kDone;
}

uint32_t CloseBlockLength(const RepairStream& stream) {
    return kBlockHeadSize + (stream.kind == kKindSignal ? kSignalClosePayload : kAnnotationClosePayload);
}

// Whether the rebuilt tail can be written at all: every stream's item total fits its 32-bit
// close block and the whole file stays within the format's 32-bit offsets. Checked before the
// first byte is written, so that a record that can't be rebuilt is left as it was.
bool TailFits(uint32_t data_end, size_t block_count, const std::vector<RepairStream>& streams) {
    uint64_t size = data_end;
    uint64_t table = 0;
    for (const RepairStream& stream : streams) {
        if (stream.item_total > 0xFFFFFFFFull) return false;
        size += CloseBlockLength(stream);
        table += stream.table_entry_size;
    }
    size += kEndBlockSize + (uint64_t{block_count} + streams.size()) * kIndexEntrySize + 4 + table + kTrailerSize;
    return size <= 0xFFFFFFFFull;
}

// Appends the close blocks, the end block, the index, the stream table and the trailer at the
// data end; the new file size goes to end. false, with nothing written, when the tail does not
// fit (TailFits); false when a write fails.
bool RebuildTail(ZelStream* file, uint32_t data_start, uint32_t data_end, std::vector<BlockHead>& blocks,
                 const std::vector<RepairStream>& streams, uint32_t& end) {
    if (!TailFits(data_end, blocks.size(), streams)) return false;
    uint64_t offset = data_end;
    if (!SeekTo(file, offset)) return false;
    for (size_t number = 0; number < streams.size(); ++number) {
        const RepairStream& stream = streams[number];
        uint8_t payload[6];
        PutU32(payload, static_cast<uint32_t>(stream.item_total));
        PutU16(payload + 4, stream.annotation_streams);
        BlockHead head;
        head.stream = static_cast<uint16_t>(number);
        head.length = CloseBlockLength(stream);
        head.tag = stream.kind == kKindSignal ? kTagSignalClose : 0;
        uint8_t head_bytes[kBlockHeadSize];
        EncodeBlockHead(head, head_bytes);
        if (!WriteExact(file, head_bytes, sizeof head_bytes) ||
            !WriteExact(file, payload, head.length - kBlockHeadSize)) {
            return false;
        }
        blocks.push_back(head);
        offset += head.length;
    }
    uint8_t end_block[kEndBlockSize];
    EncodeEndBlock(end_block);
    if (!WriteExact(file, end_block, sizeof end_block)) return false;
    offset += kEndBlockSize;
    const uint64_t index_offset = offset;
    if (index_offset + uint64_t{blocks.size()} * kIndexEntrySize > 0xFFFFFFFFull) return false;
    std::vector<uint8_t> index(blocks.size() * kIndexEntrySize);
    for (size_t i = 0; i < blocks.size(); ++i) EncodeIndexEntry(blocks[i], index.data() + i * kIndexEntrySize);
    if (!WriteExact(file, index.data(), index.size()) || zelfflush(file) != 0) return false;

    RecordTail tail;
    if (!WriteRecordTail(file, data_start, static_cast<uint32_t>(index_offset), static_cast<uint32_t>(blocks.size()),
                         tail) ||
        zelfflush(file) != 0) {
        return false;
    }
    end = tail.end;
    return true;
}

// Rebuilds the record in the open file; on success end is the size it is to be cut to.
int Repair(ZelStream* file, WavrecRepairProgress progress, int user, uint32_t& end) {
    uint32_t data_start = 0;
    switch (CheckHeader(file, data_start)) {
        case HeaderCheck::kNotRecord: SetLastError(WAVREC_ERROR_NOT_A_RECORD); return WAVREC_ERROR_NOT_A_RECORD;
        case HeaderCheck::kTooNew: SetLastError(WAVREC_ERROR_VERSION); return WAVREC_ERROR_VERSION;
        case HeaderCheck::kOk: break;
    }
    uint32_t file_size = 0;
    if (!StreamSize(file, file_size)) return WAVREC_ERROR_REPAIR;

    std::vector<BlockHead> blocks;
    std::vector<RepairStream> streams;
    uint32_t data_end = 0;
    switch (ScanBlocks(file, data_start, file_size, progress, user, blocks, streams, data_end)) {
        case ScanResult::kCancelled: return WAVREC_ERROR_CANCELLED;
        case ScanResult::kBadKind: return WAVREC_ERROR_REPAIR;
        case ScanResult::kDone: break;
    }
    if (!RebuildTail(file, data_start, data_end, blocks, streams, end)) return WAVREC_ERROR_REPAIR;
    return 0;
}

}  // namespace
}  // namespace wavrec

using namespace wavrec;

extern "C" WAVREC_API int WAVREC_RecordRepair(const char* path, WavrecRepairProgress progress, int user) {
    if (path == nullptr) {
        SetLastError(WAVREC_ERROR_OPEN);
        return WAVREC_ERROR_OPEN;
    }
    ZelStream* file = zelfopen(path, "r+b");
    // A recorder that refused the file gives a stream with its device status set.
    if (file == nullptr || zelferror(file) != 0) {
        if (file != nullptr) zelfclose(file);
        SetLastError(WAVREC_ERROR_OPEN);
        return WAVREC_ERROR_OPEN;
    }
    int result = WAVREC_ERROR_REPAIR;
    uint32_t end = 0;
    try {
        result = Repair(file, progress, user, end);
    } catch (const std::bad_alloc&) {
        result = WAVREC_ERROR_REPAIR;
    }
    zelfclose(file);
    // Whatever followed the last good block is dropped.
    if (result == 0 && zeltruncate(path, static_cast<long>(end)) != nullptr) result = WAVREC_ERROR_REPAIR;
    return result;
}
