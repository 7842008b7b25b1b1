// Annotation streams.
//   AppendAnnotation, ReadNextAnnotation
//   WAVREC_AnnotationStreamOpen, WAVREC_AnnotationStreamClose, WAVREC_AnnotationStreamRead,
//   WAVREC_AnnotationStreamSeek, WAVREC_AnnotationStreamTell, WAVREC_AnnotationStreamLength,
//   WAVREC_AnnotationStreamFlush, WAVREC_AnnotationStreamWrite, WAVREC_AnnotationStreamWriteEx,
//   WAVREC_AnnotationStreamWriteMIT
//
// Blocks of an annotation stream: its descriptor, one empty block, data blocks of at most
// 4,096 bytes of stored annotations (item count = annotations in the block, tag 0), and the
// close block (u32 total annotations, tag 0).
#include "wavrec/annotation_stream.h"

#include "wavrec/signal_stream.h"

#include <cctype>
#include <cstring>
#include <new>

namespace wavrec {
namespace {

// Annotation streams are written into and read from a record. A writer collects encoded
// annotations in a buffer, which goes out as a block when the next one does not fit, on a flush or
// on a close; the last close adds the total count. A reader finds the block holding its position
// in a block list, loads it and steps through its annotations. A signal keeps its "info" writer,
// recognised here without regard to case, and further write opens share it through open_count.
bool IsInfoName(const char* name) {
    static const char kInfo[] = "info";
    // sizeof counts the NUL, so five characters are compared: "info2" fails at its last one, and a
    // shorter name fails at its own NUL before anything behind it is read.
    for (size_t i = 0; i < sizeof kInfo; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != kInfo[i]) return false;
    }
    return true;
}

// Writes the block being filled (if any) and flushes the record file.
bool WriteFilledBlock(WavrecAnnotationStream* s) {
    // With nothing pending no block is written, so repeated flushes add no empty blocks; the
    // record is not flushed either.
    if (s->fill == 0) return true;
    const bool ok = RecordAppendBlock(s->record, s->descriptor.number, s->block.data(), s->fill, s->block_items, 0) &&
                    RecordFlush(s->record);
    // The buffer is emptied even when the write failed. Its annotations are then lost, and failed
    // makes AppendAnnotation refuse any more.
    s->fill = 0;
    s->block_items = 0;
    if (!ok) s->failed = true;
    return ok;
}

WavrecAnnotationStream* OpenForWriting(WavrecSignalStream* signal, const char* name) {
    if (!RecordIsWritable(signal->record) || std::strlen(name) + 1 > 0xFFFF) return nullptr;
    auto* s = new WavrecAnnotationStream;
    s->signal = signal;
    s->record = signal->record;
    s->write = true;
    s->block.resize(kAnnotationBlockCapacity);
    s->descriptor.name = name;
    s->descriptor.kind = kKindAnnotation;
    s->descriptor.parent = signal->descriptor.number;
    // The order matters: the descriptor needs the new number, and the empty block follows the
    // descriptor. The first step that fails ends the open.
    if (!RecordNewStreamNumber(s->record, kKindAnnotation, s->descriptor.number) ||
        !RecordAppendDescriptor(s->record, s->descriptor) ||
        !RecordAppendBlock(s->record, s->descriptor.number, nullptr, 0, 0, 0)) {
        delete s;
        return nullptr;
    }
    ++signal->annotation_stream_count;
    // Only the first open info writer is remembered; WAVREC_AnnotationStreamOpen hands it to later
    // openers.
    if (signal->info == nullptr && IsInfoName(name)) signal->info = s;
    return s;
}

WavrecAnnotationStream* OpenForReading(WavrecSignalStream* signal, const char* name) {
    WavrecRecord* record = signal->record;
    const int number = FindStream(record, name, signal->descriptor.number);
    if (number == kNoEntry) return nullptr;
    auto* s = new WavrecAnnotationStream;
    s->signal = signal;
    s->record = record;
    s->read = true;
    s->descriptor = record->streams[number];
    // The close block holds the length, which must be the annotations of the data blocks.
    std::vector<uint8_t> close_payload;
    // The payload size is checked before its count is read. With data blocks of 100 and 40
    // annotations, the stored count and the first index of the last list entry must both be 140.
    if (!BuildStreamBlockList(record, static_cast<uint16_t>(number), s->list) ||
        !RecordReadBlockPayload(record, s->list[LastListEntry(s->list)].position, close_payload) ||
        close_payload.size() < 4 || GetU32(close_payload.data()) != s->list.back().first) {
        delete s;
        return nullptr;
    }
    s->length = GetU32(close_payload.data());
    return s;
}

}  // namespace

// Takes over the annotation and frees it on success and failure alike, so callers can pass the
// result of NewAnnotation directly, even when it is NULL.
bool AppendAnnotation(WavrecAnnotationStream* s, WavrecAnnotation* annotation) {
    bool ok = false;
    if (annotation != nullptr && s != nullptr && s->write && RecordIsWritable(s->record) && !s->failed) {
        const size_t size = StoredAnnotationSize(*annotation);
        // An annotation that does not fit in an empty block has no place in the stream.
        if (size <= s->capacity && (size <= size_t{s->capacity} - s->fill || WriteFilledBlock(s))) {
            EncodeAnnotation(*annotation, s->block.data() + s->fill);
            s->fill = static_cast<uint16_t>(s->fill + size);
            ++s->block_items;
            // The length includes annotations still waiting in the buffer; the last close stores
            // it as the total.
            ++s->length;
            ok = true;
        }
    }
    WAVREC_AnnotationClose(annotation);
    return ok;
}

WavrecAnnotation* ReadNextAnnotation(WavrecAnnotationStream* s) {
    if (s == nullptr || !s->read || s->position >= s->length) return nullptr;
    // Sequential reads stay in the loaded block, whose first and last indexes are both inclusive,
    // and need no new file access.
    const bool inside = s->loaded_entry != kNoEntry && s->position >= s->list[s->loaded_entry].first &&
                        s->position <= s->list[s->loaded_entry].last;
    if (!inside) {
        const int entry = FindDataBlock(s->list, s->position);
        // Cleared before the read, so that after a failure the next call loads a block again and
        // does not rely on the contents of loaded.
        s->loaded_entry = kNoEntry;
        if (entry == kNoEntry || !RecordReadBlockPayload(s->record, s->list[entry].position, s->loaded)) {
            return nullptr;
        }
        s->loaded_entry = entry;
        s->offset = 0;
        s->passed = 0;
    }
    const uint32_t first = s->list[s->loaded_entry].first;
    // Stored annotations vary in size and can't be walked backwards, so after a seek back within
    // the block the walk restarts at its beginning.
    if (s->position < first + s->passed) {
        s->offset = 0;
        s->passed = 0;
    }
    // offset is the byte position behind the first passed annotations of the block. With first
    // 100, passed 0 and position 103, three annotations are skipped; in a sequential read none
    // are.
    while (first + s->passed < s->position) {
        const size_t size = SkipAnnotation(s->loaded.data() + s->offset, s->loaded.size() - s->offset);
        if (size == 0) return nullptr;
        s->offset += size;
        ++s->passed;
    }
    size_t used = 0;
    WavrecAnnotation* a = DecodeAnnotation(s->loaded.data() + s->offset, s->loaded.size() - s->offset, used);
    if (a == nullptr) return nullptr;
    s->offset += used;
    ++s->passed;
    // The position moves only after a successful decode, so a failed read leaves it where it was.
    ++s->position;
    return a;
}

}  // namespace wavrec

using namespace wavrec;

extern "C" {

WAVREC_API WavrecAnnotationStream* WAVREC_AnnotationStreamOpen(WavrecSignalStream* signal, const char* name,
                                                               uint8_t flags) {
    const bool read = (flags & WAVREC_READ) != 0;
    const bool write = (flags & WAVREC_WRITE) != 0;
    // A stream is either written or read, never both at once.
    if (signal == nullptr || name == nullptr || read == write) return nullptr;
    WavrecAnnotationStream* s = nullptr;
    try {
        if (write) {
            // Each open of the shared info writer needs its own close. It is returned as it
            // stands, without a new descriptor or a change to its create flag.
            if (signal->info != nullptr && IsInfoName(name)) {
                ++signal->info->open_count;
                return signal->info;
            }
            s = OpenForWriting(signal, name);
        } else {
            s = OpenForReading(signal, name);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (s == nullptr) return nullptr;
    s->create = (flags & WAVREC_CREATE) != 0;
    s->open_count = 1;
    return s;
}

WAVREC_API int WAVREC_AnnotationStreamClose(WavrecAnnotationStream* s) {
    if (s == nullptr) return 0;
    if (s->write) {
        // The pending block goes out even when other openers remain.
        WriteFilledBlock(s);
        // WriteFilledBlock does not flush when the buffer is empty, so the record is flushed here
        // as well.
        if (!s->failed && !RecordFlush(s->record)) s->failed = true;
    }
    if (--s->open_count > 0) return s->failed ? -1 : 0;
    // Only the last closer writes the total, after the pending block has gone out. A failed stream
    // gets no close block.
    if (s->write && !s->failed) {
        uint8_t payload[4];
        PutU32(payload, s->length);
        if (!RecordAppendBlock(s->record, s->descriptor.number, payload, sizeof payload, 0, 0)) s->failed = true;
    }
    // The signal must forget the stream before it is deleted, or the next open of "info" for
    // writing would return a dangling pointer.
    if (s->signal != nullptr && s->signal->info == s) s->signal->info = nullptr;
    const int result = s->failed ? -1 : 0;
    delete s;
    return result;
}

WAVREC_API WavrecAnnotation* WAVREC_AnnotationStreamRead(WavrecAnnotationStream* s) {
    try {
        return ReadNextAnnotation(s);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

WAVREC_API int WAVREC_AnnotationStreamSeek(WavrecAnnotationStream* s, int index, int whence) {
    if (whence < 1 || whence > 3) return 0;
    if (s == nullptr || !s->read) return 1;
    // 64 bits keep the sums below from overflowing. Whence 1 takes index as the position, 2 counts
    // back from the end (length 10 and index 3 give 7), and 3 moves relative to the current
    // position.
    int64_t target = index;
    if (whence == 2) target = int64_t{s->length} - index;
    if (whence == 3) target = int64_t{s->position} + index;
    // A target equal to the length is allowed; the next read there returns NULL. The block itself
    // is looked up only by that read.
    if (target < 0 || target > s->length) return 1;
    s->position = static_cast<uint32_t>(target);
    return 0;
}

WAVREC_API uint32_t WAVREC_AnnotationStreamTell(WavrecAnnotationStream* s) { return s == nullptr ? 0 : s->position; }

WAVREC_API uint32_t WAVREC_AnnotationStreamLength(WavrecAnnotationStream* s) { return s == nullptr ? 0 : s->length; }

WAVREC_API int WAVREC_AnnotationStreamFlush(WavrecAnnotationStream* s) {
    if (s == nullptr || !s->write) return -1;
    // This ends the current block early, so the next annotation starts a new one.
    return WriteFilledBlock(s) ? 0 : -1;
}

WAVREC_API int WAVREC_AnnotationStreamWrite(WavrecAnnotationStream* s, uint32_t sample, uint8_t type, uint8_t channel,
                                            const char* text) {
    // The NUL is stored with the text: "abc" takes 4 aux bytes and an empty text takes 1, while
    // NULL means no aux.
    size_t aux_length = text == nullptr ? 0 : std::strlen(text) + 1;
    if (aux_length > 0xFFFF) return -1;
    return AppendAnnotation(s, NewAnnotation(sample, type, channel, 0, 0, static_cast<uint16_t>(aux_length), text))
               ? 0
               : -1;
}

WAVREC_API int WAVREC_AnnotationStreamWriteEx(WavrecAnnotationStream* s, uint32_t sample, uint8_t type,
                                              uint8_t channel, uint16_t aux_length, const void* aux) {
    // The aux bytes are taken as given, with no NUL added.
    return AppendAnnotation(s, NewAnnotation(sample, type, channel, 0, 0, aux_length, aux)) ? 0 : -1;
}

WAVREC_API int WAVREC_AnnotationStreamWriteMIT(WavrecAnnotationStream* s, uint32_t sample, uint8_t type,
                                               uint8_t subtype, uint8_t channel, uint8_t num, const char* aux) {
    // aux starts with its own length byte: 3, 'a', 'b', 'c' stores the three letters. The cast
    // keeps lengths of 128 to 255 positive where char is signed.
    const uint8_t aux_length = aux == nullptr ? 0 : static_cast<uint8_t>(aux[0]);
    return AppendAnnotation(s, NewAnnotation(sample, type, channel, subtype, num, aux_length,
                                             aux == nullptr ? nullptr : aux + 1))
               ? 0
               : -1;
}

}
