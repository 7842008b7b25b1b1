// The directory walk over a record's streams.
//   WavrecDirectory, WAVREC_DirectoryOpen, WAVREC_DirectoryClose, WAVREC_DirectoryNext,
//   WAVREC_DirectoryRight, WAVREC_DirectoryGetName, WAVREC_DirectoryGetFlags
//
// The walk relies on a stream's number being its position in the stream table. A record not
// opened for reading holds no stream table and walks as a record without streams.
#include "wavrec/record.h"

#include <new>

struct WavrecDirectory {
    WavrecRecord* record;
    uint16_t current;  // entry of the stream table, 0xFFFF none
    uint16_t parent;   // 0xFFFF the top level
};

namespace {

constexpr uint16_t kNone = 0xFFFF;

size_t StreamCount(const WavrecDirectory* d) { return d->record == nullptr ? 0 : d->record->streams.size(); }

const wavrec::StreamDescriptor* Current(const WavrecDirectory* d) {
    return d->current < StreamCount(d) ? &d->record->streams[d->current] : nullptr;
}

}  // namespace

extern "C" {

WAVREC_API WavrecDirectory* WAVREC_DirectoryOpen(WavrecRecord* record) {
    return new (std::nothrow) WavrecDirectory{record, kNone, kNone};
}

WAVREC_API void WAVREC_DirectoryClose(WavrecDirectory* directory) { delete directory; }

WAVREC_API int WAVREC_DirectoryNext(WavrecDirectory* d) {
    if (d == nullptr) return 0;
    const size_t count = StreamCount(d);
    // From the opened state (0xFFFF) the search starts at entry 0.
    for (size_t i = static_cast<uint16_t>(d->current + 1); i < count; ++i) {
        if (d->record->streams[i].parent == d->parent) {
            d->current = static_cast<uint16_t>(i);
            return 1;
        }
    }
    if (d->parent == kNone) {
        d->current = kNone;
    } else {
        d->current = d->parent;
        d->parent = d->parent < count ? d->record->streams[d->parent].parent : kNone;
    }
    return 0;
}

WAVREC_API int WAVREC_DirectoryRight(WavrecDirectory* d) {
    if (d == nullptr || Current(d) == nullptr) return 0;
    for (const wavrec::StreamDescriptor& s : d->record->streams) {
        if (s.parent == d->current) {
            d->parent = d->current;
            d->current = 0;
            return 1;
        }
    }
    return 0;
}

WAVREC_API const char* WAVREC_DirectoryGetName(WavrecDirectory* d) {
    const wavrec::StreamDescriptor* s = d == nullptr ? nullptr : Current(d);
    return s == nullptr ? nullptr : s->name.c_str();
}

WAVREC_API int WAVREC_DirectoryGetFlags(WavrecDirectory* d) {
    const wavrec::StreamDescriptor* s = d == nullptr ? nullptr : Current(d);
    if (s == nullptr) return 0;
    if (s->kind == wavrec::kKindSignal) return 1;
    if (s->kind == wavrec::kKindAnnotation) return 2;
    return 0;
}

}
