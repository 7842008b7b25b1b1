// The annotation stream handle and what its profile entries share with it.
//   WavrecAnnotationStream    descriptor, the block being filled (writing), the stream block
//                             list and the loaded block (reading), position and length
//   kAnnotationBlockCapacity  bytes of stored annotations in one block
//   AppendAnnotation          appends one annotation (and frees it)
//   ReadNextAnnotation        the annotation at the position, which then moves on
#pragma once

#include "wavrec/annotation.h"
#include "wavrec/include/wavrec.h"
#include "wavrec/stream_lookup.h"

#include <cstdint>
#include <vector>

namespace wavrec {
inline constexpr uint16_t kAnnotationBlockCapacity = 4096;
}  // namespace wavrec

struct WavrecAnnotationStream {
    WavrecSignalStream* signal = nullptr;
    WavrecRecord* record = nullptr;
    wavrec::StreamDescriptor descriptor;  // kind 1, parent the signal stream's number
    // Writing.
    std::vector<uint8_t> block;           // the block being filled
    uint16_t fill = 0;
    uint16_t capacity = wavrec::kAnnotationBlockCapacity;
    uint32_t block_items = 0;
    // Reading.
    wavrec::StreamBlockList list;
    std::vector<uint8_t> loaded;          // payload of the loaded block; grows for a larger block
    int loaded_entry = wavrec::kNoEntry;  // its entry in the list
    size_t offset = 0;                    // of the next stored annotation in the loaded block
    uint32_t passed = 0;                  // the loaded block's annotations before that offset
    uint32_t position = 0;                // next annotation number
    uint32_t length = 0;                  // annotations in the stream
    bool read = false;
    bool write = false;
    bool create = false;
    int open_count = 0;
    bool failed = false;                  // a block write failed; close reports it
};

namespace wavrec {

// On a stream not written, for a stored form longer than a block, or when a block write fails
// the annotation is refused (false). The annotation is freed in every case.
bool AppendAnnotation(WavrecAnnotationStream* stream, WavrecAnnotation* annotation);
// NULL at the end, on a stream not read, or when the block can't be read or is damaged; the
// position then stays.
WavrecAnnotation* ReadNextAnnotation(WavrecAnnotationStream* stream);

}  // namespace wavrec
