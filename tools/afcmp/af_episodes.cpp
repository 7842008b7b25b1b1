// Fibrillation episodes and their overlap: ReferenceRhythmSpans, DetectedFibrillation,
// Clip, LengthOf, OverlapOf, UnionOf, ReferenceBeatEntries, ReadRecordRhythm,
// FibrillationMarksOf, CompareAfDurations.
#include "tools/afcmp/af_episodes.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Turns rhythm annotations and marked beats into lists of sample spans on one 125-a-second scale
// and measures how far they agree. Spans are built through Append, which joins neighbours and
// drops empty ones, so ordered input gives the sorted, disjoint lists that OverlapOf needs.
// CompareAfDurations runs the whole chain: reference spans, detected spans, clipping to the
// compared stretch, then lengths and overlaps. The marked beats come from FibrillationMarksOf for
// a result file, or from ReferenceBeatEntries and the marking step run on its entries.
constexpr int kRhythmCode = 28;
constexpr double kRate = 125.0;
// 7500 is one minute at kRate (60 * 125), so this must change with the rate; the skip is 37500
// samples.
constexpr std::int64_t kSkip = 5 * 7500;  // the first five minutes

// The label of an MIT beat annotation code; 0 for annotations that are no beat.
std::uint16_t LabelOfBeatCode(int code) {
    if (!MitIsBeat(code)) return 0;
    switch (code) {
        case 5:   // premature ventricular
        case 10:  // ventricular escape
        case 41:  // R-on-T
            return 0x0008;
        case 6:   // fusion of ventricular and normal
        case 38:  // fusion of paced and normal
            return 0x0020;
        case 12:  // paced
            return 0x0040;
        case 13:  // unclassifiable
        case 30:  // learning
            return 0x1000;
        default:
            return 0x0002;
    }
}

// Only the last span is looked at, so callers must add spans in ascending order of start. After
// {100, 200}, adding 200 to 300 gives {100, 300}, while adding 250 to 300 starts a new span. The
// max keeps a longer span from being cut by one that lies inside it.
void Append(std::vector<SPAN>* spans, std::int64_t from, std::int64_t to) {
    if (to <= from) return;
    if (!spans->empty() && spans->back().to >= from) {
        spans->back().to = std::max(spans->back().to, to);
        return;
    }
    spans->push_back(SPAN{from, to});
}

}  // namespace

void ReferenceRhythmSpans(const std::vector<WFDB_ANNOTATION>& annotations, double frequency, std::int64_t end,
                          std::vector<SPAN>* fibrillation, std::vector<SPAN>* flutter) {
    fibrillation->clear();
    flutter->clear();
    std::string rhythm;
    std::int64_t since = 0;
    // The rhythm is empty until the first rhythm annotation, so the time before it counts as
    // neither fibrillation nor flutter.
    auto close = [&](std::int64_t at) {
        if (rhythm == "(AFIB") Append(fibrillation, since, at);
        if (rhythm == "(AFL") Append(flutter, since, at);
    };
    for (const WFDB_ANNOTATION& a : annotations) {
        if (a.code != kRhythmCode || a.aux.empty()) continue;
        // The comparison in close is exact, so padding at the end of the text would make a rhythm
        // go unrecognised.
        std::string aux = a.aux;
        while (!aux.empty() && (aux.back() == '\0' || aux.back() == ' ')) aux.pop_back();
        // At 250 samples a second, sample 1000 becomes 500.
        const std::int64_t at = std::llround(static_cast<double>(a.sample) * kRate / frequency);
        close(at);
        rhythm = aux;
        since = at;
    }
    // The last rhythm has no successor to end it. If it starts at or after the end, Append drops
    // it.
    close(end);
}

std::vector<SPAN> DetectedFibrillation(const std::vector<std::int64_t>& positions, const std::vector<bool>& marked) {
    std::vector<SPAN> out;
    // The first beat has no interval before it, so its mark adds nothing.
    for (std::size_t i = 1; i < positions.size() && i < marked.size(); ++i)
        if (marked[i]) Append(&out, positions[i - 1], positions[i]);
    return out;
}

std::vector<SPAN> Clip(const std::vector<SPAN>& spans, std::int64_t from, std::int64_t to) {
    std::vector<SPAN> out;
    // A span wholly outside the range comes out with its end at or before its start, and Append
    // drops it.
    for (const SPAN& s : spans) Append(&out, std::max(s.from, from), std::min(s.to, to));
    return out;
}

std::int64_t LengthOf(const std::vector<SPAN>& spans) {
    std::int64_t n = 0;
    for (const SPAN& s : spans) n += s.to - s.from;
    return n;
}

// Walks both lists once. j passes the spans of b that end before the current span of a, and never
// goes back because a is sorted; k starts again from j because one span of b can reach into
// several of a. With a = {0, 100}, {150, 300} and b = {50, 200}, each span of a gives 50, in total
// 100.
std::int64_t OverlapOf(const std::vector<SPAN>& a, const std::vector<SPAN>& b) {
    std::int64_t n = 0;
    std::size_t j = 0;
    for (const SPAN& s : a) {
        while (j < b.size() && b[j].to <= s.from) ++j;
        for (std::size_t k = j; k < b.size() && b[k].from < s.to; ++k)
            n += std::max<std::int64_t>(0, std::min(s.to, b[k].to) - std::max(s.from, b[k].from));
    }
    return n;
}

std::vector<SPAN> UnionOf(const std::vector<SPAN>& a, const std::vector<SPAN>& b) {
    std::vector<SPAN> all(a);
    all.insert(all.end(), b.begin(), b.end());
    // Append joins only with the last span, so the merged list must be in order of start.
    std::sort(all.begin(), all.end(), [](const SPAN& x, const SPAN& y) { return x.from < y.from; });
    std::vector<SPAN> out;
    for (const SPAN& s : all) Append(&out, s.from, s.to);
    return out;
}

std::vector<RHYTHM_ENTRY> ReferenceBeatEntries(const std::vector<WFDB_ANNOTATION>& annotations, double frequency,
                                               std::vector<std::int64_t>* positions) {
    std::vector<RHYTHM_ENTRY> out;
    positions->clear();
    long before = 0;
    for (const WFDB_ANNOTATION& a : annotations) {
        const std::uint16_t label = LabelOfBeatCode(a.code);
        if (label == 0) continue;
        // Twice kRate gives units of 4 ms: 200 samples at 250 a second are 0.8 s, or 200 units.
        // Skipped annotations don't move `before`, so the interval runs from beat to beat; the
        // first beat's is counted from sample 0.
        const long units = std::lround(static_cast<double>(a.sample - before) * 2 * kRate / frequency);
        before = a.sample;
        out.push_back(RHYTHM_ENTRY{static_cast<std::uint16_t>(std::clamp(units, 0L, 2047L)), label, 0});
        // Converted from the absolute sample, so rounding errors don't add up along the record.
        positions->push_back(std::llround(static_cast<double>(a.sample) * kRate / frequency));
    }
    return out;
}

bool ReadRecordRhythm(const std::string& record, std::vector<WFDB_ANNOTATION>* annotations, double* frequency,
                      long* samples, std::string* error) {
    if (!ReadMitAnnotations(record + ".atr", annotations, error)) return false;
    // An annotation file of no annotation (its end mark first, as in a file of zeros) gives
    // nothing to compare.
    if (annotations->empty()) {
        *error = record + ".atr holds no annotation: nothing to compare";
        return false;
    }
    // The rate from the header alone: the samples are not needed.
    std::ifstream hea(record + ".hea");
    std::string name;
    int signals = 0;
    *frequency = 0;
    *samples = 0;
    if (!(hea >> name >> signals >> *frequency) || *frequency <= 0) {
        *error = record + ".hea gives no sampling frequency";
        return false;
    }
    // A header without a sample count is no error: the count is then 0 and the call still
    // succeeds.
    hea >> *samples;
    return true;
}

void FibrillationMarksOf(const std::vector<BEAT_LIST_ENTRY>& list, std::vector<std::int64_t>* positions,
                         std::vector<bool>* marked) {
    // Adds to both lists without clearing them, so they must come in empty, or at least equally
    // long, for positions and marks to stay paired.
    for (const BEAT_LIST_ENTRY& e : list) {
        positions->push_back(e.position);
        marked->push_back((e.record.rrWord & 0x2000) != 0);
    }
}

AF_DURATION CompareAfDurations(const std::vector<WFDB_ANNOTATION>& annotations, double frequency,
                               const std::vector<std::int64_t>& positions, const std::vector<bool>& marked) {
    // With no beats, or a last beat within the first five minutes, every clipped list is empty and
    // all durations are 0.
    const std::int64_t end = positions.empty() ? 0 : positions.back();
    std::vector<SPAN> fibrillation, flutter;
    ReferenceRhythmSpans(annotations, frequency, end, &fibrillation, &flutter);
    fibrillation = Clip(fibrillation, kSkip, end);
    flutter = Clip(flutter, kSkip, end);
    // Clipped like the reference, so an interval across the limit counts in part: 37400 to 37600
    // leaves 100 samples.
    const std::vector<SPAN> detected = Clip(DetectedFibrillation(positions, marked), kSkip, end);
    AF_DURATION t;
    t.reference = LengthOf(fibrillation);
    t.detected = LengthOf(detected);
    t.overlap = OverlapOf(detected, fibrillation);
    t.flutterOverlap = OverlapOf(detected, flutter);
    return t;
}
