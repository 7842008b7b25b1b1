// Reading a signal stream.
//   OpenForReading, CloseRead, DecodeEntry, DecodeRun (file-static)
//   WAVREC_SignalStreamRead, WAVREC_SignalStreamSeek, WAVREC_SignalStreamTell
//
// Data blocks are decoded in reset runs: a block's tag is its place in its run, so reading from
// any frame steps back to the run's first block and decodes from there, at most 64 blocks.
#include "wavrec/signal_stream_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wavrec {

namespace {

// Decodes the data block of this list entry into the decoded buffer; the decoder is reset first
// for a block that starts a run. A block of more than 4,096 frames, longer than the input
// buffer, or that does not decode leaves no decoded block.
bool DecodeEntry(WavrecSignalStream* s, int entry) {
    s->decoded_entry = kNoEntry;
    const StreamBlockEntry& e = s->list[entry];
    const BlockTableEntry& block = s->record->blocks[e.position];
    if (e.items > kSignalBlockFrames || block.length - kBlockHeadSize > s->input_capacity ||
        !RecordReadBlockPayload(s->record, e.position, s->input)) {
        return false;
    }
    if (e.tag == 0) s->coder->reset(s->coder);
    if (!s->coder->decode(s->coder, s->input.data(), s->input.size(), s->decoded.data(), e.items,
                          kSignalBlockFrames)) {
        return false;
    }
    s->decoded_entry = entry;
    s->decoded_first = e.first;
    s->decoded_count = static_cast<uint16_t>(e.items);
    return true;
}

// Decodes the run of the block at entry from its first block up to entry. The run's blocks
// must carry the places 0, 1, ... up to entry's tag.
bool DecodeRun(WavrecSignalStream* s, int entry) {
    const int tag = s->list[entry].tag;
    const int start = entry - tag;
    if (tag >= kResetRunBlocks || start < 2) return false;
    for (int e = start; e <= entry; ++e) {
        if (s->list[e].tag != e - start || !DecodeEntry(s, e)) {
            s->decoded_entry = kNoEntry;
            return false;
        }
    }
    return true;
}

// Decodes the block behind the decoded one: its run goes on, or it starts a new run.
bool DecodeNext(WavrecSignalStream* s) {
    const int previous = s->decoded_entry;
    const int next = NextListEntry(s->list, previous);
    if (next == kNoEntry) return false;
    const uint16_t tag = s->list[next].tag;
    if (tag != 0 && tag != s->list[previous].tag + 1) return false;
    return DecodeEntry(s, next);
}

uint32_t ReadFrames(WavrecSignalStream* s, short* buffer, int frames) {
    const unsigned channels = s->parameters.channels;
    std::memset(buffer, 0, sizeof(short) * size_t{channels} * static_cast<size_t>(frames));
    const bool outside = s->decoded_entry == kNoEntry || s->position < s->decoded_first ||
                         s->position > s->decoded_first + s->decoded_count;
    if (outside) {
        const int entry = FindDataBlock(s->list, s->position);
        if (entry == kNoEntry || !DecodeRun(s, entry)) return 0;
    }
    uint32_t delivered = 0;
    while (delivered < static_cast<uint32_t>(frames)) {
        if (s->position >= s->decoded_first + s->decoded_count) {
            if (!DecodeNext(s)) break;
            continue;
        }
        const uint32_t offset = s->position - s->decoded_first;
        const uint32_t take = std::min<uint32_t>(s->decoded_count - offset, static_cast<uint32_t>(frames) - delivered);
        for (unsigned c = 0; c < channels; ++c) {
            const int16_t* from = s->decoded.data() + size_t{c} * kSignalBlockFrames + offset;
            std::copy(from, from + take, buffer + size_t{c} * static_cast<size_t>(frames) + delivered);
        }
        s->position += take;
        delivered += take;
    }
    return delivered;
}

}  // namespace

WavrecSignalStream* OpenForReading(WavrecRecord* record, const char* name, uint8_t flags) {
    if (!RecordIsReadable(record)) return nullptr;
    const int number = FindStream(record, name, kNoParent);
    if (number == kNoEntry || record->streams[number].kind != kKindSignal) return nullptr;
    auto* s = new WavrecSignalStream;
    s->record = record;
    s->read = true;
    s->create = (flags & WAVREC_CREATE) != 0;
    s->descriptor = record->streams[number];
    std::vector<uint8_t> payload;
    SignalParameters& p = s->parameters;
    uint32_t length = 0;
    uint16_t annotation_streams = 0;
    // Parameter block, close block with the length of the data blocks, and settings this
    // library can decode: a rate (a rate of 0 has no time), 1 to 16 bits, method 0 or 1.
    const bool valid =
        BuildStreamBlockList(record, static_cast<uint16_t>(number), s->list) &&
        RecordReadBlockPayload(record, s->list[1].position, payload) &&
        DecodeSignalParameters(payload.data(), payload.size(), p) && s->list.back().tag == kTagSignalClose &&
        RecordReadBlockPayload(record, s->list.back().position, payload) &&
        DecodeSignalClose(payload.data(), payload.size(), length, annotation_streams) &&
        length == s->list.back().first && p.rate_x65536 != 0 && p.resolution >= 1 && p.resolution <= 16 &&
        (p.method == kMethodLossless || p.method == kMethodLossy);
    if (!valid) {
        FreeSignalStream(s);
        return nullptr;
    }
    s->length = length;
    s->annotation_stream_count = annotation_streams;
    CoderSettings settings{p.channels, p.resolution, p.rate_x65536, false};
    s->coder = NewCoder(p.method, settings);
    if (s->coder == nullptr) {
        FreeSignalStream(s);
        return nullptr;
    }
    s->coder->reset(s->coder);
    s->decoded.assign(size_t{p.channels} * kSignalBlockFrames, 0);
    s->input_capacity = static_cast<uint32_t>(BlockBufferSize(p.channels, p.resolution));

    s->info_read = WAVREC_AnnotationStreamOpen(s, "Info", WAVREC_READ);
    s->max_observed_error.resize(p.channels);
    for (unsigned c = 0; c < p.channels; ++c) {
        s->max_observed_error[c] =
            WAVREC_AnnotationStreamReadProfileU32(s->info_read, "MaxObservedError", 0xFFFFFFFFu, static_cast<int>(c + 1));
    }
    s->creation_time_utc = WAVREC_AnnotationStreamReadProfileU32(s->info_read, "SignalCreationTimeUTC", 0, 0);
    s->creation_time_local = WAVREC_AnnotationStreamReadProfileU32(s->info_read, "SignalCreationTimeLocal", 0, 0);
    return s;
}

void CloseRead(WavrecSignalStream* s) {
    if (s->info_read != nullptr) WAVREC_AnnotationStreamClose(s->info_read);
    s->info_read = nullptr;
}

}  // namespace wavrec

using namespace wavrec;

extern "C" {

WAVREC_API int WAVREC_SignalStreamRead(WavrecSignalStream* s, short* buffer, int frames) {
    if (s == nullptr || !s->read || buffer == nullptr || frames <= 0) return 0;
    try {
        return static_cast<int>(ReadFrames(s, buffer, frames));
    } catch (const std::bad_alloc&) {
        s->decoded_entry = kNoEntry;
        return 0;
    }
}

WAVREC_API int WAVREC_SignalStreamSeek(WavrecSignalStream* s, int sample, int whence) {
    if (whence < 1 || whence > 3) return 0;
    if (s == nullptr || !s->read) return 1;
    int64_t target = sample;
    if (whence == 2) target = int64_t{s->length} - sample;
    if (whence == 3) target = int64_t{s->position} + sample;
    if (target < 0 || target > s->length) return 1;
    s->position = static_cast<uint32_t>(target);
    return 0;
}

WAVREC_API uint32_t WAVREC_SignalStreamTell(WavrecSignalStream* s) { return s == nullptr ? 0 : s->position; }

}
