// The record handle and what the stream writers and readers share of it.
//   BlockTableEntry           one block of a record opened for reading
//   WavrecRecord              the record handle
//   RecordNewStreamNumber     the number of the next stream a writer creates
//   RecordAppendBlock         appends one block at the data end and notes it in the index
//   RecordAppendDescriptor    appends a stream descriptor block
//   RecordFlush               flushes the record file
//   RecordReadBlockPayload    reads the payload of a block of a record opened for reading
//   RecordIsReadable          opened for reading without write (block and stream tables held)
//   RecordIsWritable          opened for writing with create and not failed
#pragma once

#include "wavrec/include/wavrec.h"
#include "wavrec/record_layout.h"
#include "wavrec/zel_streams.h"

#include <cstdint>
#include <vector>

namespace wavrec {

struct BlockTableEntry {
    uint16_t stream = 0;
    uint32_t offset = 0;  // file offset of the block head
    uint32_t length = 0;  // head included
    uint32_t items = 0;
    uint16_t tag = 0;
};

}  // namespace wavrec

struct WavrecRecord {
    ZelStream* file = nullptr;
    ZelStream* index_file = nullptr;  // writing: the block index collected until close
    uint32_t data_end = 0;            // where the next block goes
    uint32_t data_start = 0;
    uint32_t index_offset = 0;
    uint32_t stream_table_offset = 0;
    uint32_t block_count = 0;
    uint32_t stream_count = 0;
    uint32_t signal_stream_count = 0;
    std::vector<wavrec::BlockTableEntry> blocks;       // reading only
    std::vector<wavrec::StreamDescriptor> streams;     // reading only, in stream-number order
    bool read = false;
    bool write = false;
    bool create = false;
    bool opened = false;  // set only when the open completed
    bool failed = false;  // a read or write of a written record failed; close reports it
};

namespace wavrec {

bool RecordIsReadable(const WavrecRecord* record);
bool RecordIsWritable(const WavrecRecord* record);

// Takes the record's stream count as the new stream's number and raises it (and the signal
// stream count for kind 0). false when the record is not written or the numbers are used up.
bool RecordNewStreamNumber(WavrecRecord* record, uint8_t kind, uint16_t& number);

// Seeks to the data end, writes the block head, notes the head without its magic in the
// temporary index file, writes the payload; the data end moves behind the block and the block
// count grows by one. On failure the record is marked failed and nothing is counted.
bool RecordAppendBlock(WavrecRecord* record, uint16_t stream, const void* payload, uint32_t size,
                       uint32_t items, uint16_t tag);
// Appends the descriptor block of a stream (tag 0xFFF0, item count 0); its descriptor index
// is the block's position in the index.
bool RecordAppendDescriptor(WavrecRecord* record, const StreamDescriptor& descriptor);
bool RecordFlush(WavrecRecord* record);

// Reads the payload (length - 14 bytes) of the block at this position of the block table.
// false for a position beyond the block count or a failed read.
bool RecordReadBlockPayload(const WavrecRecord* record, uint32_t position, std::vector<uint8_t>& payload);

}  // namespace wavrec
