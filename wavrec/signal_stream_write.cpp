// Writing a signal stream.
//   CreateForWriting (file-static), FlushPending, CloseWritten
//   WAVREC_SignalStreamWrite, WAVREC_SignalStreamFlush
//
// Blocks of a signal stream: its descriptor, the 22-byte parameter block, data blocks of at
// most 4,096 frames (item count = frames, tag = place in the reset run, 0..63, payload = the
// coder's output for every channel), and the close block (u32 length, u16 annotation streams,
// tag 0xFFF1). After each data block one annotation of code 51 per channel goes into "Info" at
// the block's first frame: "MCE:%d, MCB:%lu" for the first channel (its largest coding error
// in the block and the block's byte budget), "MCE:%d" for the others.
#include "wavrec/signal_stream_internal.h"

#include "wavrec/annotation_codes.h"
#include "wavrec/annotation_stream.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace wavrec {

namespace {

// The byte budget of the next block: what is left of the maximum bytes, shared out over the
// blocks still to come, less 24 bytes a block; 0 when less than 24 bytes a block are left.
uint32_t BlockBudget(const WavrecSignalStream* s) {
    const WavrecRecord* r = s->record;
    const int64_t projected = int64_t{r->data_end} + 14 * int64_t{r->block_count} + 40;
    const int64_t remaining = int64_t{s->parameters.max_bytes} - projected;
    int64_t ahead = int64_t{s->parameters.max_samples} - int64_t{s->length} + 4095;
    // Rounded down, and never fewer than one block: a maximum already passed (or 0, no
    // maximum) must not give a division by zero or a negative share.
    int64_t blocks_left = (ahead >= 0 ? ahead / 4096 : -((-ahead + 4095) / 4096)) + 1;
    if (blocks_left < 1) blocks_left = 1;
    if (remaining < 24 * blocks_left) return 0;
    const int64_t budget = remaining / blocks_left - 24;
    return budget > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(budget);
}

}  // namespace

WavrecSignalStream* CreateForWriting(WavrecRecord* record, const char* name, const SignalParameters& parameters,
                                     uint8_t flags) {
    // Only the lossless coder writes; it stores 8 to 16 bits, and a rate of 0 has no time.
    if (!RecordIsWritable(record) || parameters.method != kMethodLossless || parameters.resolution < 8 ||
        parameters.resolution > 16 || parameters.rate_x65536 == 0 || std::strlen(name) + 1 > 0xFFFF) {
        return nullptr;
    }
    auto* s = new WavrecSignalStream;
    s->record = record;
    s->write = true;
    s->create = (flags & WAVREC_CREATE) != 0;
    s->parameters = parameters;
    s->pending.assign(size_t{parameters.channels} * kSignalBlockFrames, 0);
    s->output.resize(BlockBufferSize(parameters.channels, parameters.resolution));
    s->max_observed_error.assign(parameters.channels, 0);
    CoderSettings settings{parameters.channels, parameters.resolution, parameters.rate_x65536, true};
    s->coder = NewCoder(parameters.method, settings);
    if (s->coder == nullptr) {
        delete s;
        return nullptr;
    }
    s->coder->reset(s->coder);
    s->descriptor.name = name;
    s->descriptor.kind = kKindSignal;
    s->descriptor.parent = kNoParent;
    uint8_t block[kSignalParametersSize];
    EncodeSignalParameters(parameters, block);
    if (!RecordNewStreamNumber(record, kKindSignal, s->descriptor.number) ||
        !RecordAppendDescriptor(record, s->descriptor) ||
        !RecordAppendBlock(record, s->descriptor.number, block, sizeof block, 0, 0)) {
        FreeSignalStream(s);
        return nullptr;
    }
    // Its "Info" stream starts with the limits it was made with, in their own first block.
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "Info", WAVREC_WRITE | WAVREC_CREATE);
    if (info == nullptr || WAVREC_AnnotationStreamWriteProfileU32(info, "SignalMaxBytes", parameters.max_bytes, 0) == 0 ||
        WAVREC_AnnotationStreamWriteProfileU32(info, "SignalMaxSamples", parameters.max_samples, 0) == 0 ||
        WAVREC_AnnotationStreamWriteProfileU32(info, "SignalMaxError", parameters.max_error, 0) == 0 ||
        WAVREC_AnnotationStreamFlush(info) != 0) {
        if (info != nullptr) WAVREC_AnnotationStreamClose(info);
        FreeSignalStream(s);
        return nullptr;
    }
    return s;
}

bool FlushPending(WavrecSignalStream* s) {
    if (s->pending_count == 0) return !s->failed;
    if (s->failed) return false;
    WavrecRecord* r = s->record;
    const uint32_t budget = BlockBudget(s);
    uint32_t errors[256] = {};
    size_t size = 0;
    const uint32_t first_frame = s->length - s->pending_count;
    const uint16_t count = s->pending_count;
    s->pending_count = 0;
    if (!s->coder->encode(s->coder, s->pending.data(), s->output.data(), s->output.size(), count, kSignalBlockFrames,
                          budget, errors, size) ||
        !RecordAppendBlock(r, s->descriptor.number, s->output.data(), static_cast<uint32_t>(size), count,
                           s->run_place) ||
        !RecordFlush(r)) {
        s->failed = true;
        return false;
    }
    s->coder->take_projected_size(s->coder, r->data_end + 14 * r->block_count + 40);
    for (unsigned c = 0; c < s->parameters.channels; ++c) {
        char text[48];
        if (c == 0) {
            std::snprintf(text, sizeof text, "MCE:%d, MCB:%lu", static_cast<int>(errors[c]),
                          static_cast<unsigned long>(budget));
        } else {
            std::snprintf(text, sizeof text, "MCE:%d", static_cast<int>(errors[c]));
        }
        // An "Info" closed for good by its other openers takes no more statistics; the samples
        // are not at stake.
        if (s->info != nullptr &&
            WAVREC_AnnotationStreamWrite(s->info, first_frame, kCodeInfo, static_cast<uint8_t>(c + 1), text) != 0) {
            s->failed = true;
        }
        if (errors[c] > s->max_observed_error[c]) s->max_observed_error[c] = errors[c];
    }
    // Every reset run holds at most 64 blocks and starts from a reset coder.
    if (++s->run_place == kResetRunBlocks) {
        s->run_place = 0;
        s->coder->reset(s->coder);
    }
    return !s->failed;
}

bool CloseWritten(WavrecSignalStream* s) {
    bool ok = FlushPending(s);
    uint8_t payload[kSignalCloseSize];
    EncodeSignalClose(s->length, s->annotation_stream_count, payload);
    ok = ok && RecordAppendBlock(s->record, s->descriptor.number, payload, sizeof payload, 0, kTagSignalClose);
    WavrecAnnotationStream* info = s->info;
    if (info != nullptr) {
        for (unsigned c = 0; c < s->parameters.channels; ++c) {
            ok = WAVREC_AnnotationStreamWriteProfileU32(info, "MaxObservedError", s->max_observed_error[c],
                                                        static_cast<int>(c + 1)) != 0 &&
                 ok;
        }
        ok = WAVREC_AnnotationStreamClose(info) == 0 && ok;
        // An opener that has not closed its "Info" yet keeps it; it no longer belongs to
        // this stream, which is going away.
        if (s->info != nullptr) {
            s->info->signal = nullptr;
            s->info = nullptr;
        }
    }
    return ok;
}

}  // namespace wavrec

using namespace wavrec;

extern "C" {

WAVREC_API int WAVREC_SignalStreamWrite(WavrecSignalStream* s, const short* samples, int frames) {
    if (s == nullptr || !s->write || s->failed || samples == nullptr || frames <= 0) return 0;
    const unsigned channels = s->parameters.channels;
    for (int k = 0; k < frames; ++k) {
        if (s->length == 0xFFFFFFFFu) return k;  // the length is a u32
        for (unsigned c = 0; c < channels; ++c) {
            s->pending[size_t{c} * kSignalBlockFrames + s->pending_count] = samples[size_t{c} * frames + k];
        }
        ++s->pending_count;
        ++s->length;
        if (s->pending_count == kSignalBlockFrames) {
            try {
                if (!FlushPending(s)) return k + 1;
            } catch (const std::bad_alloc&) {
                s->failed = true;
                return k + 1;
            }
        }
    }
    return frames;
}

WAVREC_API int WAVREC_SignalStreamFlush(WavrecSignalStream* s) {
    if (s == nullptr || !s->write) return -1;
    try {
        return FlushPending(s) ? 0 : -1;
    } catch (const std::bad_alloc&) {
        s->failed = true;
        return -1;
    }
}

}
