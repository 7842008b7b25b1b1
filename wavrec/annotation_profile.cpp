// Profile entries of an annotation stream: annotations of code 53, sample 0, whose aux is the
// text "key=value" with its NUL, on channel 0 (the whole signal) or a channel number.
//   FindProfileValue          (file-static) the value of the first entry of a key
//   CopyTerminated            (file-static) a bounded copy that always ends in a NUL
//   WAVREC_AnnotationStreamReadProfileString, WAVREC_AnnotationStreamReadProfileU32,
//   WAVREC_AnnotationStreamReadProfileDouble, WAVREC_AnnotationStreamWriteProfileString,
//   WAVREC_AnnotationStreamWriteProfileU32
#include "wavrec/annotation_codes.h"
#include "wavrec/annotation_stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace wavrec {
namespace {

// Reads the stream from its start and takes the first profile entry on a matching channel
// whose key is exactly this key (the key followed by "="); the value is the aux bytes behind
// the "=", its NUL included. The stream's position is kept.
bool FindProfileValue(WavrecAnnotationStream* s, const char* key, int channel, std::string& value) {
    const size_t key_length = std::strlen(key);
    const uint32_t kept = s->position;
    s->position = 0;
    bool found = false;
    while (!found) {
        WavrecAnnotation* a = ReadNextAnnotation(s);
        if (a == nullptr) break;
        if (a->type == kCodeProfileString && WAVREC_AnnotationIsChannel(a, channel) &&
            a->aux_length > key_length && std::memcmp(a->aux, key, key_length) == 0 && a->aux[key_length] == '=') {
            value.assign(reinterpret_cast<const char*>(a->aux) + key_length + 1, a->aux_length - key_length - 1);
            found = true;
        }
        WAVREC_AnnotationClose(a);
    }
    s->position = kept;
    return found;
}

// Copies at most size bytes of text (length bytes, its NUL normally the last of them) into
// out and makes sure the copy ends in a NUL within size. Returns the bytes placed, NUL included.
uint16_t CopyTerminated(const char* text, size_t length, char* out, uint16_t size) {
    size_t n = length < size ? length : size;
    std::memcpy(out, text, n);
    if (n == 0 || out[n - 1] != '\0') {
        if (n < size) {
            out[n++] = '\0';
        } else {
            out[n - 1] = '\0';
        }
    }
    return static_cast<uint16_t>(n);
}

uint16_t ReadProfileString(WavrecAnnotationStream* s, const char* key, const char* default_text, int channel,
                           char* out, uint16_t size) {
    if (s == nullptr || !s->read || key == nullptr) return 0;
    const bool copy = out != nullptr && size != 0;
    std::string value;
    if (FindProfileValue(s, key, channel, value)) {
        const size_t length = value.size() < 0xFFFF ? value.size() : 0xFFFF;
        return copy ? CopyTerminated(value.data(), length, out, size) : static_cast<uint16_t>(length);
    }
    if (default_text == nullptr) return 0;
    size_t length = std::strlen(default_text) + 1;
    if (length > 0xFFFF) length = 0xFFFF;
    return copy ? CopyTerminated(default_text, length, out, size) : static_cast<uint16_t>(length);
}

}  // namespace
}  // namespace wavrec

using namespace wavrec;

extern "C" {

WAVREC_API uint16_t WAVREC_AnnotationStreamReadProfileString(WavrecAnnotationStream* s, const char* key,
                                                             const char* default_text, int channel, char* out,
                                                             uint16_t size) {
    try {
        return ReadProfileString(s, key, default_text, channel, out, size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

WAVREC_API uint32_t WAVREC_AnnotationStreamReadProfileU32(WavrecAnnotationStream* s, const char* key,
                                                          uint32_t default_value, int channel) {
    // The value is read into 32 bytes, like the texts the writer makes; without an entry the
    // default comes back as it was given.
    char text[32];
    if (WAVREC_AnnotationStreamReadProfileString(s, key, nullptr, channel, text, sizeof text) == 0) return default_value;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

WAVREC_API double WAVREC_AnnotationStreamReadProfileDouble(WavrecAnnotationStream* s, const char* key,
                                                           double default_value, int channel) {
    char text[32];
    if (WAVREC_AnnotationStreamReadProfileString(s, key, nullptr, channel, text, sizeof text) == 0) return default_value;
    return std::strtod(text, nullptr);
}

WAVREC_API uint16_t WAVREC_AnnotationStreamWriteProfileString(WavrecAnnotationStream* s, const char* key,
                                                              const char* value, int channel) {
    if (key == nullptr || value == nullptr) return 0;
    const size_t length = std::strlen(key) + std::strlen(value) + 2;
    if (length > 0xFFFF) return 0;
    std::string text;
    try {
        text.append(key).append("=").append(value);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const bool ok = AppendAnnotation(s, NewAnnotation(0, kCodeProfileString, static_cast<uint8_t>(channel), 0, 0,
                                                      static_cast<uint16_t>(length), text.c_str()));
    return ok ? static_cast<uint16_t>(length) : 0;
}

WAVREC_API uint16_t WAVREC_AnnotationStreamWriteProfileU32(WavrecAnnotationStream* s, const char* key,
                                                           uint32_t value, int channel) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    return WAVREC_AnnotationStreamWriteProfileString(s, key, text, channel);
}

}
