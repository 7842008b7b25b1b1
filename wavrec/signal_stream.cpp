// The signal stream handle.
//   FreeSignalStream, ReadPhysicalRange
//   WAVREC_SignalStreamCreate, WAVREC_SignalStreamOpen, WAVREC_SignalStreamClose,
//   WAVREC_SignalStreamLength, WAVREC_SignalStreamGetNumberOfAnnotationStreams,
//   WAVREC_SignalStreamGetSampleRateX65536, WAVREC_SignalStreamGetResolution,
//   WAVREC_SignalStreamGetNumberOfChannels, WAVREC_SignalStreamGetStartTimeUTC,
//   WAVREC_SignalStreamGetStartTimeLocal, WAVREC_SignalStreamGetMaxObservedError
#include "wavrec/signal_stream_internal.h"

#include <algorithm>
#include <new>

namespace wavrec {

// Releases only the coder and the handle, so a live stream's "Info" must already be closed by
// CloseWritten or CloseRead. A null coder is expected here: OpenForReading also frees handles
// whose stored settings failed its checks before a coder was made.
void FreeSignalStream(WavrecSignalStream* s) {
    if (s == nullptr) return;
    if (s->coder != nullptr) s->coder->destroy(s->coder);
    delete s;
}

void ReadPhysicalRange(WavrecSignalStream* s) {
    // The flag, not the values, marks the range as read, because 0 .. 0 is also the result for a
    // record without these entries.
    if (s->physical_read) return;
    // A stream being written has no "Info" to read: its range stays 0 .. 0.
    s->physical_max = WAVREC_AnnotationStreamReadProfileDouble(s->info_read, "MaxEqualsPhys", 0.0, 0);
    s->physical_min = WAVREC_AnnotationStreamReadProfileDouble(s->info_read, "MinEqualsPhys", 0.0, 0);
    s->physical_read = true;
}

}  // namespace wavrec

using namespace wavrec;

extern "C" {

// The settings from rate_x65536 to max_samples matter only for writing; a reader takes them from
// the stored parameter block.
WAVREC_API WavrecSignalStream* WAVREC_SignalStreamCreate(WavrecRecord* record, const char* name,
                                                         uint32_t rate_x65536, uint8_t resolution, uint8_t channels,
                                                         uint32_t method, uint32_t max_error, uint32_t max_bytes,
                                                         uint32_t max_samples, uint8_t flags) {
    // Of the eight combinations of these bits two pass the check below: read alone, and write with
    // create.
    const bool read = (flags & WAVREC_READ) != 0;
    const bool write = (flags & WAVREC_WRITE) != 0;
    const bool create = (flags & WAVREC_CREATE) != 0;
    // Write requires create; read with create requires write; a stream is either written or
    // read, never both at once.
    if (record == nullptr || name == nullptr || (write && !create) || (read && create && !write) || read == write) {
        return nullptr;
    }
    // Allocation failures must not cross the C interface, so they become a null handle.
    try {
        if (write) {
            SignalParameters p;
            p.rate_x65536 = rate_x65536;
            p.resolution = resolution;
            p.channels = channels;
            p.method = method;
            p.max_error = max_error;
            p.max_bytes = max_bytes;
            p.max_samples = max_samples;
            return CreateForWriting(record, name, p, flags);
        }
        return OpenForReading(record, name, flags);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The zero settings are enough for reading only. With write and create flags CreateForWriting
// refuses a resolution below 8, so no stream can be made through this call.
WAVREC_API WavrecSignalStream* WAVREC_SignalStreamOpen(WavrecRecord* record, const char* name, uint8_t flags) {
    return WAVREC_SignalStreamCreate(record, name, 0, 0, 0, 0, 0, 0, 0, flags);
}

// The handle is freed whether the result is 0 or -1, so a failed close cannot be repeated.
WAVREC_API int WAVREC_SignalStreamClose(WavrecSignalStream* s) {
    if (s == nullptr) return 0;
    bool ok = true;
    try {
        if (s->write) {
            // Codes the frames still pending before the close block is appended; a block write
            // that failed earlier also comes back as false here.
            ok = CloseWritten(s);
        } else {
            CloseRead(s);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    FreeSignalStream(s);
    return ok ? 0 : -1;
}

// While writing, this includes pending frames that are not in a block yet.
WAVREC_API uint32_t WAVREC_SignalStreamLength(WavrecSignalStream* s) { return s == nullptr ? 0 : s->length; }

WAVREC_API uint16_t WAVREC_SignalStreamGetNumberOfAnnotationStreams(WavrecSignalStream* s) {
    return s == nullptr ? 0 : s->annotation_stream_count;
}

// Frames per second times 65536: 360 frames per second are returned as 23592960.
WAVREC_API uint32_t WAVREC_SignalStreamGetSampleRateX65536(WavrecSignalStream* s) {
    return s == nullptr ? 0 : s->parameters.rate_x65536;
}

WAVREC_API uint8_t WAVREC_SignalStreamGetResolution(WavrecSignalStream* s) {
    return s == nullptr ? 0 : s->parameters.resolution;
}

WAVREC_API uint8_t WAVREC_SignalStreamGetNumberOfChannels(WavrecSignalStream* s) {
    return s == nullptr ? 0 : s->parameters.channels;
}

WAVREC_API uint32_t WAVREC_SignalStreamGetStartTimeUTC(WavrecSignalStream* s) {
    return s == nullptr ? 0 : s->creation_time_utc;
}

WAVREC_API uint32_t WAVREC_SignalStreamGetStartTimeLocal(WavrecSignalStream* s) {
    return s == nullptr ? 0 : s->creation_time_local;
}

// Channels count from 1, and 0 asks for the largest error of all of them. With stored errors 3 and
// 7, channel 0 gives 7, channel 1 gives 3 and channel 3 gives 0xFFFFFFFF.
WAVREC_API uint32_t WAVREC_SignalStreamGetMaxObservedError(WavrecSignalStream* s, uint8_t channel) {
    if (s == nullptr) return 0;
    if (channel == 0) {
        uint32_t worst = 0;
        // A reader stores 0xFFFFFFFF for a channel without a "MaxObservedError" entry, so one such
        // channel decides the result.
        for (uint32_t e : s->max_observed_error) worst = std::max(worst, e);
        return worst;
    }
    // No such channel: the value of a channel whose error is not known.
    if (channel > s->max_observed_error.size()) return 0xFFFFFFFFu;
    return s->max_observed_error[channel - 1];
}

}
