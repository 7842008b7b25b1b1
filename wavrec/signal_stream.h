// The signal stream handle, as far as the record and its annotation streams need it.
//   WavrecSignalStream        the record, the descriptor, the annotation streams made under it
//                             and its own "Info" stream
//
// A signal stream's own writer and reader (settings, sample coder, data blocks) keep their
// state here as well. Its "Info" stream is the first annotation stream opened for writing
// under it with that name; AnnotationStreamOpen notes it here and clears the note when that
// stream is finally closed.
#pragma once

#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"

#include <cstdint>

struct WavrecSignalStream {
    WavrecRecord* record = nullptr;
    wavrec::StreamDescriptor descriptor;          // kind 0, parent 0xFFFF
    uint16_t annotation_stream_count = 0;         // streams created under it
    WavrecAnnotationStream* info = nullptr;       // its own "Info" stream (writing)
    bool read = false;
    bool write = false;
    bool create = false;
};
