// Beat-by-beat comparison with reference beats.
//   ReadReferenceBeats, CompareBeats, CompareResultFile, BeatFate, ExplainResultFile, Percent
#include "tools/beatcmp/beat_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "tools/input_file.h"

namespace {

// Scores the beats of a result file against a list of reference beats, and says what became of
// those that disagree. Both lists are reduced to positions with ventricular and supraventricular
// flags, cut to a common range and paired by position alone; labels are looked at only after
// pairing. One path turns the pairs into counts, the other follows each pair back to its beat
// record and class to name a fate. Both use the same pairing, so their figures agree. Positions
// are in samples throughout.
constexpr std::int64_t kWindow = 18;       // 150 ms at 125 samples a second
constexpr std::int64_t kSkip = 5 * 7500;   // the first five minutes
constexpr std::size_t kParmsArtefactPercent = 89;  // in the parameter record copy of the header

// Both lists cut to the compared range and sorted; pair[i] is the detected beat that
// reference beat i took (-1 none).
struct MATCHING {
    std::vector<REFERENCE_BEAT> reference, detected;
    std::vector<int> pair;
};

// Pairs one to one in time order: each reference beat takes the nearest free detected beat at most
// kWindow away, and an earlier choice is not revised for a later beat. For a reference at 40000
// the reach is 39982 to 40018, both included; detections at 39990 and 40010 are equally near, and
// the earlier one wins.
MATCHING MatchBeats(std::vector<REFERENCE_BEAT> reference, std::vector<REFERENCE_BEAT> detected) {
    auto byPosition = [](const REFERENCE_BEAT& a, const REFERENCE_BEAT& b) { return a.position < b.position; };
    std::sort(detected.begin(), detected.end(), byPosition);
    // Needs the sorted list, since back() must be the last detection. Reference beats beyond it
    // are not counted as missed; with no detections the end is 0, below kSkip, and both lists come
    // out empty.
    const std::int64_t end = detected.empty() ? 0 : detected.back().position + kWindow;
    auto outOfRange = [&](const REFERENCE_BEAT& b) { return b.position < kSkip || b.position > end; };
    reference.erase(std::remove_if(reference.begin(), reference.end(), outOfRange), reference.end());
    detected.erase(std::remove_if(detected.begin(), detected.end(), outOfRange), detected.end());
    std::sort(reference.begin(), reference.end(), byPosition);

    MATCHING m;
    m.pair.assign(reference.size(), -1);
    std::vector<bool> used(detected.size(), false);
    // j only moves forward, which is sound because both lists are sorted: a detection too early
    // for this reference beat is too early for all later ones.
    std::size_t j = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const REFERENCE_BEAT& r = reference[i];
        while (j < detected.size() && detected[j].position < r.position - kWindow) ++j;
        std::size_t best = detected.size();
        for (std::size_t k = j; k < detected.size() && detected[k].position <= r.position + kWindow; ++k) {
            // Windows of close reference beats overlap, so a beat already taken can turn up again
            // here.
            if (used[k]) continue;
            if (best == detected.size() ||
                std::llabs(detected[k].position - r.position) < std::llabs(detected[best].position - r.position))
                best = k;
        }
        if (best == detected.size()) continue;
        used[best] = true;
        m.pair[i] = static_cast<int>(best);
    }
    m.reference = std::move(reference);
    m.detected = std::move(detected);
    return m;
}

// The interval sits in bits 1 to 10 of rrWord, so 2000 and 2001 both read as 1000. The label must
// be exactly 0x1000; any further bit makes it a real beat.
bool IsFiller(const BEAT_RECORD& r) { return r.label == 0x1000 && ((r.rrWord >> 1) & 1023) == 1000; }

// The beat list of a result file as detected beats, each carrying its place in the list, and
// the reference beats of the '.ref' file.
bool ReadBothLists(const std::string& resultFile, const std::string& referenceFile, ANALYSIS_FILE_HEADER* h,
                   std::vector<BEAT_LIST_ENTRY>* list, std::vector<REFERENCE_BEAT>* reference,
                   std::vector<REFERENCE_BEAT>* detected, std::string* error) {
    if (!ReadBeatList(resultFile, h, list, error) || !ReadReferenceBeats(referenceFile, reference, error)) return false;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Bit 0x1000 cancels both flags: a beat labelled 0x1008 still counts as detected and can
        // be paired, but not as ventricular. The index kept is the place in the full list, fillers
        // included, so it still finds the record after sorting and cutting.
        const BEAT_LIST_ENTRY& e = (*list)[i];
        // Filler records (unmeasured, RR 1,000) stand for no beat.
        if (!IsFiller(e.record))
            detected->push_back(REFERENCE_BEAT{e.position, (e.record.label & 0x1008) == 0x0008,
                                               (e.record.label & 0x1004) == 0x0004, static_cast<int>(i)});
    }
    return true;
}

// Several bits may be set, and the first test that holds decides: 0x000C gives "V", and anything
// with 0x1000 gives "A".
const char* LabelLetter(std::uint16_t label) {
    if (label & 0x1000) return "A";
    if (label & 0x0008) return "V";
    if (label & 0x0004) return "S";
    if (label & 0x0010) return "B";
    if (label & 0x0020) return "F";
    if (label & 0x0040) return "P";
    if (label & 0x0002) return "N";
    return "other";
}

}  // namespace

// Appends to *out without clearing it; beats read before a faulty line remain there when it
// returns false.
bool ReadReferenceBeats(const std::string& path, std::vector<REFERENCE_BEAT>* out, std::string* error) {
    if (const std::string refusal = InputRefusal(path); !refusal.empty()) {
        *error = refusal;
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and '#' lines are skipped, so the error names the line as an editor
        // shows it.
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        REFERENCE_BEAT b{};
        std::string label;
        if (!(fields >> b.position >> label)) {
            *error = path + ":" + std::to_string(lineNo) + ": expected a position and a label";
            return false;
        }
        b.ventricular = label == "V" || label == "E";
        b.supra = label == "A" || label == "a" || label == "J" || label == "S";
        out->push_back(b);
    }
    if (out->empty()) {
        *error = path + " holds no reference beat (a position and a label a line)";
        return false;
    }
    return true;
}

void BEAT_COMPARISON::Add(const BEAT_COMPARISON& o) {
    referenceBeats += o.referenceBeats;
    detectedBeats += o.detectedBeats;
    matched += o.matched;
    referenceV += o.referenceV;
    detectedV += o.detectedV;
    matchedV += o.matchedV;
    referenceS += o.referenceS;
    detectedS += o.detectedS;
    matchedS += o.matchedS;
}

// Takes its lists by value because the matching sorts and cuts them. The totals are those after
// the cut, not the sizes passed in.
BEAT_COMPARISON CompareBeats(std::vector<REFERENCE_BEAT> reference, std::vector<REFERENCE_BEAT> detected) {
    const MATCHING m = MatchBeats(std::move(reference), std::move(detected));
    BEAT_COMPARISON c;
    c.referenceBeats = static_cast<long>(m.reference.size());
    c.detectedBeats = static_cast<long>(m.detected.size());
    for (std::size_t i = 0; i < m.reference.size(); ++i) {
        const REFERENCE_BEAT& r = m.reference[i];
        if (r.ventricular) ++c.referenceV;
        if (r.supra) ++c.referenceS;
        if (m.pair[i] < 0) continue;
        const REFERENCE_BEAT& d = m.detected[m.pair[i]];
        ++c.matched;
        // Both sides must carry the flag; a ventricular reference beat paired with a normal
        // detection adds to matched only.
        if (r.ventricular && d.ventricular) ++c.matchedV;
        if (r.supra && d.supra) ++c.matchedS;
    }
    for (const REFERENCE_BEAT& d : m.detected) {
        if (d.ventricular) ++c.detectedV;
        if (d.supra) ++c.detectedS;
    }
    return c;
}

bool CompareResultFile(const std::string& resultFile, const std::string& referenceFile, BEAT_COMPARISON* out,
                       std::string* error) {
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> list;
    std::vector<REFERENCE_BEAT> reference, detected;
    if (!ReadBothLists(resultFile, referenceFile, &h, &list, &reference, &detected, error)) return false;
    *out = CompareBeats(std::move(reference), std::move(detected));
    return true;
}

// The tests run in order and the first that holds names the fate, so "A:short-run" is simply what
// is left for an artefact none of the others explains. Noise needs both channels above their own
// limits. The class table is consulted only for beats that are neither artefact nor ventricular.
std::string BeatFate(const BEAT_RECORD& r, const CLASS_ENTRY* classes, const std::uint8_t artefactPercent[2]) {
    const int c = r.classIndex & 1023;
    if (r.label & 0x1000) {
        if (c == kNoClass) return "A:beat-check";
        if (r.previousLabel & 0x1000) return "A:single-beat-class";
        if (r.noiseScore[0] + r.shapeNoiseScore[0] > artefactPercent[0] &&
            r.noiseScore[1] + r.shapeNoiseScore[1] > artefactPercent[1])
            return "A:noise";
        return "A:short-run";
    }
    if (r.label & 0x0008) return "V";
    std::string fate = std::string(LabelLetter(r.label)) + "/class-";
    // Has to come before the lookup below: kNoClass marks the absence of a class and is no entry
    // to read.
    if (c == kNoClass) return fate + "none";
    const std::uint16_t classLabel = classes[c].newLabel;
    if (classLabel & kLabelUndecided) return fate + "undecided";
    return fate + LabelLetter(classLabel);
}

// The ventricular fates, "missed" included, add up to counts.referenceV, and the false detections
// to detectedBeats less matched. *out is set only on success.
bool ExplainResultFile(const std::string& resultFile, const std::string& referenceFile, LOSS_REPORT* out,
                       std::string* error) {
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> list;
    std::vector<REFERENCE_BEAT> reference, detected;
    if (!ReadBothLists(resultFile, referenceFile, &h, &list, &reference, &detected, error)) return false;
    std::ifstream in(resultFile, std::ios::binary);
    std::vector<std::uint8_t> bytes(kClassTableSize);
    if (h.classTableOffset == 0 || !in.seekg(h.classTableOffset) ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        *error = resultFile + ": no whole class table at offset " + std::to_string(h.classTableOffset);
        return false;
    }
    std::vector<CLASS_ENTRY> classes(kClassEntries);
    DecodeClassTable(bytes.data(), classes.data());
    // Points into h, which must outlive it; BeatFate reads two bytes there, one a channel.
    const std::uint8_t* artefactPercent = h.parms + kParmsArtefactPercent;

    LOSS_REPORT report;
    // Passes copies, since the matching after it moves the lists away; the two lines cannot change
    // places.
    report.counts = CompareBeats(reference, detected);
    const MATCHING m = MatchBeats(std::move(reference), std::move(detected));
    std::vector<bool> matched(m.detected.size(), false);
    for (std::size_t i = 0; i < m.reference.size(); ++i) {
        if (m.pair[i] >= 0) matched[m.pair[i]] = true;
        if (!m.reference[i].ventricular) continue;
        if (m.pair[i] < 0) {
            ++report.ventricular["missed"];
            continue;
        }
        // Two steps: the pair indexes the cut list, whose index field leads to the record in the
        // full one.
        const BEAT_RECORD& r = list[m.detected[m.pair[i]].index].record;
        const std::string fate = BeatFate(r, classes.data(), artefactPercent);
        ++report.ventricular[fate];
        ++report.ventricularClasses[fate][r.classIndex & 1023];
    }
    for (std::size_t k = 0; k < m.detected.size(); ++k)
        if (!matched[k]) ++report.falseDetections[BeatFate(list[m.detected[k].index].record, classes.data(), artefactPercent)];
    *out = std::move(report);
    return true;
}

std::string Percent(long part, long whole) {
    // Nothing to divide by gives "-", which keeps it apart from a true "0.00"; 1 of 3 gives
    // "33.33".
    if (whole == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}
