// Beat-by-beat comparison with reference beats.
//   ReadReferenceBeats, CompareBeats, CompareResultFile, Percent
#include "tools/beatcmp/beat_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "holdrix/analysis/beats/beat_list_reader.h"

namespace {

constexpr std::int64_t kWindow = 18;       // 150 ms at 125 samples a second
constexpr std::int64_t kSkip = 5 * 7500;   // the first five minutes

}  // namespace

bool ReadReferenceBeats(const std::string& path, std::vector<REFERENCE_BEAT>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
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

BEAT_COMPARISON CompareBeats(std::vector<REFERENCE_BEAT> reference, std::vector<REFERENCE_BEAT> detected) {
    auto byPosition = [](const REFERENCE_BEAT& a, const REFERENCE_BEAT& b) { return a.position < b.position; };
    std::sort(detected.begin(), detected.end(), byPosition);
    const std::int64_t end = detected.empty() ? 0 : detected.back().position + kWindow;
    auto outOfRange = [&](const REFERENCE_BEAT& b) { return b.position < kSkip || b.position > end; };
    reference.erase(std::remove_if(reference.begin(), reference.end(), outOfRange), reference.end());
    detected.erase(std::remove_if(detected.begin(), detected.end(), outOfRange), detected.end());
    std::sort(reference.begin(), reference.end(), byPosition);

    BEAT_COMPARISON c;
    c.referenceBeats = static_cast<long>(reference.size());
    c.detectedBeats = static_cast<long>(detected.size());
    std::vector<bool> used(detected.size(), false);
    std::size_t j = 0;
    for (const REFERENCE_BEAT& r : reference) {
        if (r.ventricular) ++c.referenceV;
        if (r.supra) ++c.referenceS;
        while (j < detected.size() && detected[j].position < r.position - kWindow) ++j;
        std::size_t best = detected.size();
        for (std::size_t k = j; k < detected.size() && detected[k].position <= r.position + kWindow; ++k) {
            if (used[k]) continue;
            if (best == detected.size() ||
                std::llabs(detected[k].position - r.position) < std::llabs(detected[best].position - r.position))
                best = k;
        }
        if (best == detected.size()) continue;
        used[best] = true;
        ++c.matched;
        if (r.ventricular && detected[best].ventricular) ++c.matchedV;
        if (r.supra && detected[best].supra) ++c.matchedS;
    }
    for (const REFERENCE_BEAT& d : detected) {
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
    if (!ReadBeatList(resultFile, &h, &list, error) || !ReadReferenceBeats(referenceFile, &reference, error))
        return false;
    for (const BEAT_LIST_ENTRY& e : list) {
        // Filler records (unmeasured, RR 1,000) stand for no beat.
        const bool filler = e.record.label == 0x1000 && ((e.record.rrWord >> 1) & 1023) == 1000;
        if (!filler)
            detected.push_back(REFERENCE_BEAT{e.position, (e.record.label & 0x1008) == 0x0008,
                                              (e.record.label & 0x1004) == 0x0004});
    }
    *out = CompareBeats(std::move(reference), std::move(detected));
    return true;
}

std::string Percent(long part, long whole) {
    if (whole == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}
