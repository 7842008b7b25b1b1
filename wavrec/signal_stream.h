// The signal stream handle.
//   WavrecSignalStream        the record, the descriptor, the settings, the writer's pending
//                             frames and coder, the reader's block list, decoded block and
//                             decoder, the "Info" stream and what the stream keeps of it
//   kSignalBlockFrames        frames of a full data block
//   kResetRunBlocks           data blocks of one reset run
//   ReadPhysicalRange         the "MaxEqualsPhys"/"MinEqualsPhys" entries, read once
//
// Its "Info" stream, when written, is the first annotation stream opened for writing under it
// with that name; AnnotationStreamOpen notes it in `info` and clears the note when that stream
// is finally closed. A stream read keeps its "Info" stream in `info_read` instead, so that an
// open for writing never hands out a stream opened for reading.
#pragma once

#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"
#include "wavrec/signal_coder.h"
#include "wavrec/signal_parameters.h"
#include "wavrec/stream_lookup.h"

#include <cstdint>
#include <vector>

namespace wavrec {
inline constexpr uint32_t kSignalBlockFrames = 4096;
inline constexpr uint16_t kResetRunBlocks = 64;
}  // namespace wavrec

struct WavrecSignalStream {
    WavrecRecord* record = nullptr;
    wavrec::StreamDescriptor descriptor;          // kind 0, parent 0xFFFF
    uint16_t annotation_stream_count = 0;         // streams created under it
    WavrecAnnotationStream* info = nullptr;       // its own "Info" stream (writing)
    WavrecAnnotationStream* info_read = nullptr;  // its "Info" stream (reading)
    bool read = false;
    bool write = false;
    bool create = false;

    // Settings, as in the parameter block.
    wavrec::SignalParameters parameters;
    uint32_t position = 0;  // next frame to read
    uint32_t length = 0;    // frames written or stored

    WavrecCoder* coder = nullptr;  // the encoder (writing) or the decoder (reading)

    // Writing: pending frames, channel-major with a stride of 4,096 frames.
    std::vector<int16_t> pending;
    uint16_t pending_count = 0;
    std::vector<uint8_t> output;  // sized from channels x resolution
    uint16_t run_place = 0;       // of the next data block in its reset run, 0..63
    bool failed = false;          // a block write failed; close reports it

    // Reading.
    wavrec::StreamBlockList list;
    std::vector<uint8_t> input;      // payload of the block being decoded
    uint32_t input_capacity = 0;     // a longer block is refused
    std::vector<int16_t> decoded;    // channel-major, stride 4,096 frames
    int decoded_entry = wavrec::kNoEntry;
    uint32_t decoded_first = 0;
    uint16_t decoded_count = 0;

    uint32_t creation_time_utc = 0;
    uint32_t creation_time_local = 0;
    std::vector<uint32_t> max_observed_error;  // per channel
    double physical_max = 0;
    double physical_min = 0;
    bool physical_read = false;
};

namespace wavrec {

// Reads "MaxEqualsPhys" and "MinEqualsPhys" (channel 0, default 0) on first use.
void ReadPhysicalRange(WavrecSignalStream* stream);

}  // namespace wavrec
