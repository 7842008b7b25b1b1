// Annotation objects and their stored form.
//   NewAnnotation, StoredAnnotationSize, EncodeAnnotation, DecodeAnnotation, SkipAnnotation
//   WAVREC_AnnotationCreate, WAVREC_AnnotationClose, WAVREC_AnnotationGet..., 
//   WAVREC_AnnotationIsQRS, WAVREC_AnnotationIsChannel
#include "wavrec/annotation.h"

#include "wavrec/annotation_codes.h"
#include "wavrec/record_layout.h"

#include <cstdlib>
#include <cstring>

namespace wavrec {

// Annotations are built on the C heap and converted to and from a variable-length stored form.
// PresenceFlags decides which optional fields are stored, and SizeFromFlags turns those flags into
// a size for the writer and the reader alike, so both follow one layout. DecodeAnnotation lets
// SkipAnnotation check the bounds, then reads the fields and hands them to NewAnnotation. The
// exported functions work on the same objects, which WAVREC_AnnotationClose frees together with
// their aux bytes.
WavrecAnnotation* NewAnnotation(uint32_t sample, uint8_t type, uint8_t channel, uint8_t subtype, uint8_t num,
                                uint16_t aux_length, const void* aux) {
    // The zero fill leaves aux NULL and aux_length 0 whenever the aux branch below is not taken.
    auto* a = static_cast<WavrecAnnotation*>(std::calloc(1, sizeof(WavrecAnnotation)));
    if (a == nullptr) return nullptr;
    a->sample = sample;
    a->type = type;
    a->channel = channel;
    a->subtype = subtype;
    a->num = num;
    // Both a pointer and a length are needed. A NULL aux with a nonzero length gives an annotation
    // without aux, so a nonzero aux_length always comes with bytes that EncodeAnnotation can copy.
    if (aux != nullptr && aux_length != 0) {
        a->aux = static_cast<uint8_t*>(std::malloc(aux_length));
        if (a->aux == nullptr) {
            std::free(a);
            return nullptr;
        }
        std::memcpy(a->aux, aux, aux_length);
        a->aux_length = aux_length;
    }
    return a;
}

namespace {
// The flags come from the values alone: a zero field is left out of the stored form and decodes as
// zero again.
uint8_t PresenceFlags(const WavrecAnnotation& a) {
    return static_cast<uint8_t>((a.subtype != 0 ? kHasSubtype : 0) | (a.channel != 0 ? kHasChannel : 0) |
                                (a.num != 0 ? kHasNum : 0) | (a.aux_length != 0 ? kHasAux : 0));
}

// Size of the stored form from its presence flags and aux length.
size_t SizeFromFlags(uint8_t flags, size_t aux_length) {
    size_t size = kStoredAnnotationMinSize;
    if (flags & kHasSubtype) ++size;
    if (flags & kHasChannel) ++size;
    if (flags & kHasNum) ++size;
    // The aux part adds its u16 length as well: subtype plus 5 aux bytes gives 6 + 1 + 2 + 5 = 14.
    if (flags & kHasAux) size += 2 + aux_length;
    return size;
}
}  // namespace

size_t StoredAnnotationSize(const WavrecAnnotation& a) { return SizeFromFlags(PresenceFlags(a), a.aux_length); }

// There is no bound check here, so out must have room for StoredAnnotationSize(a) bytes.
void EncodeAnnotation(const WavrecAnnotation& a, uint8_t* out) {
    const uint8_t flags = PresenceFlags(a);
    *out++ = flags;
    PutU32(out, a.sample);
    out += 4;
    *out++ = a.type;
    if (flags & kHasSubtype) *out++ = a.subtype;
    if (flags & kHasChannel) *out++ = a.channel;
    if (flags & kHasNum) *out++ = a.num;
    if (flags & kHasAux) {
        PutU16(out, a.aux_length);
        std::memcpy(out + 2, a.aux, a.aux_length);
    }
}

size_t SkipAnnotation(const uint8_t* in, size_t available) {
    if (available < kStoredAnnotationMinSize) return 0;
    const uint8_t flags = in[0];
    size_t aux_length = 0;
    if (flags & kHasAux) {
        // The aux length lies behind the optional single bytes, so the size without the aux bit is
        // its offset. With subtype, channel and aux set, that is 6 + 2 = 8, and 10 bytes must be
        // available before the length may be read.
        const size_t at = SizeFromFlags(flags & static_cast<uint8_t>(~kHasAux), 0);
        if (available < at + 2) return 0;
        aux_length = GetU16(in + at);
    }
    const size_t size = SizeFromFlags(flags, aux_length);
    // An exact fit is accepted. 0 can stand for failure because a stored annotation has at least 6
    // bytes.
    return size <= available ? size : 0;
}

WavrecAnnotation* DecodeAnnotation(const uint8_t* in, size_t available, size_t& used) {
    used = SkipAnnotation(in, available);
    // Past this point the whole annotation is known to lie within available, so the reads below
    // need no checks of their own. If only the allocation fails, the result is NULL but used keeps
    // the stored size.
    if (used == 0) return nullptr;
    const uint8_t flags = in[0];
    const uint32_t sample = GetU32(in + 1);
    const uint8_t type = in[5];
    const uint8_t* p = in + kStoredAnnotationMinSize;
    // p moves only past fields that are present, so these three lines must stay in stored order.
    const uint8_t subtype = (flags & kHasSubtype) ? *p++ : 0;
    const uint8_t channel = (flags & kHasChannel) ? *p++ : 0;
    const uint8_t num = (flags & kHasNum) ? *p++ : 0;
    uint16_t aux_length = 0;
    const uint8_t* aux = nullptr;
    if (flags & kHasAux) {
        aux_length = GetU16(p);
        aux = p + 2;
    }
    return NewAnnotation(sample, type, channel, subtype, num, aux_length, aux);
}

}  // namespace wavrec

extern "C" {

WAVREC_API WavrecAnnotation* WAVREC_AnnotationCreate(uint32_t sample, uint8_t type, uint8_t channel, uint8_t subtype,
                                                     uint8_t num, uint16_t aux_length, const void* aux) {
    return wavrec::NewAnnotation(sample, type, channel, subtype, num, aux_length, aux);
}

WAVREC_API void WAVREC_AnnotationClose(WavrecAnnotation* a) {
    if (a == nullptr) return;
    std::free(a->aux);
    std::free(a);
}

WAVREC_API uint32_t WAVREC_AnnotationGetSample(WavrecAnnotation* a) { return a == nullptr ? 0 : a->sample; }
WAVREC_API uint16_t WAVREC_AnnotationGetType(WavrecAnnotation* a) { return a == nullptr ? 0 : a->type; }
WAVREC_API char WAVREC_AnnotationGetMITType(WavrecAnnotation* a) {
    return a == nullptr ? 0 : static_cast<char>(a->type);
}
WAVREC_API uint16_t WAVREC_AnnotationGetAuxLength(WavrecAnnotation* a) { return a == nullptr ? 0 : a->aux_length; }
// The pointer still belongs to the annotation and ends with WAVREC_AnnotationClose.
WAVREC_API const void* WAVREC_AnnotationGetAux(WavrecAnnotation* a) { return a == nullptr ? nullptr : a->aux; }

WAVREC_API const char* WAVREC_AnnotationGetMnemonic(WavrecAnnotation* a) {
    // A NULL annotation is treated as code 0, so the caller gets a string and not NULL.
    return wavrec::AnnotationCodeOf(a == nullptr ? 0 : a->type).mnemonic;
}
WAVREC_API const char* WAVREC_AnnotationGetDescription(WavrecAnnotation* a) {
    return wavrec::AnnotationCodeOf(a == nullptr ? 0 : a->type).description;
}
WAVREC_API int WAVREC_AnnotationIsQRS(WavrecAnnotation* a) {
    return a != nullptr && wavrec::AnnotationCodeOf(a->type).is_qrs ? 1 : 0;
}

WAVREC_API int WAVREC_AnnotationIsChannel(WavrecAnnotation* a, int channel) {
    if (a == nullptr) return 0;
    // Channel numbers are single bytes; 0 on either side means all channels.
    return (a->channel == 0 || channel == 0 || a->channel == (channel & 0xFF)) ? 1 : 0;
}

}
