// The tail of a record behind its block index: stream-table magic, stream table and trailer.
//   RecordTail, WriteRecordTail
#pragma once

#include "wavrec/zel_streams.h"

#include <cstdint>

namespace wavrec {

struct RecordTail {
    uint32_t stream_table_offset = 0;
    uint32_t stream_count = 0;
    uint32_t signal_stream_count = 0;
    uint32_t end = 0;  // offset behind the trailer: the size of the finished file
};

// The block index of block_count entries lies at index_offset and the blocks from data_start.
// Walks the index as written in the file, reads the payload of every descriptor block, and
// writes the stream table (each entry's descriptor index its position in the index) and the
// trailer behind the index. false when a read or write fails or a descriptor is damaged.
bool WriteRecordTail(ZelStream* file, uint32_t data_start, uint32_t index_offset, uint32_t block_count,
                     RecordTail& tail);

}  // namespace wavrec
