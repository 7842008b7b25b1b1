// The beat list as WFDB annotations.
//   AnnotationCodeOf, BeatListAnnotations
#include "tools/y2wfdb/beat_annotations.h"

#include <cmath>

namespace {

constexpr double kRecordingRate = 125.0;

// Tested in this order: the artefact bit first, as the comparison tools read a label.
struct LABEL_CODE {
    std::uint16_t bit;
    const char* mnemonic;
};
constexpr LABEL_CODE kLabelCodes[] = {
    {0x1000, "Q"}, {0x0008, "V"}, {0x0040, "/"}, {0x0020, "F"}, {0x0004, "A"}, {0x0002, "N"}, {0x0010, "N"},
};

}  // namespace

int AnnotationCodeOf(const BEAT_RECORD& r) {
    if (r.label == 0x1000 && ((r.rrWord >> 1) & 1023) == 1000) return 0;
    for (const LABEL_CODE& c : kLabelCodes)
        if (r.label & c.bit) return MitCode(c.mnemonic);
    return MitCode("Q");
}

std::vector<WFDB_ANNOTATION> BeatListAnnotations(const std::vector<BEAT_LIST_ENTRY>& beats, double frequency) {
    std::vector<WFDB_ANNOTATION> out;
    out.reserve(beats.size());
    for (const BEAT_LIST_ENTRY& b : beats) {
        const int code = AnnotationCodeOf(b.record);
        if (code == 0) continue;
        WFDB_ANNOTATION a;
        a.sample = std::lround(static_cast<double>(b.position) * frequency / kRecordingRate);
        a.code = code;
        out.push_back(a);
    }
    return out;
}
