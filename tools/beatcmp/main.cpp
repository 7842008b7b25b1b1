// hx-beatcmp YFILE REFFILE: compares the beat list of an analysis result file with a
// reference beat file (one beat a line: sample index and label) beat by beat: a beat
// matches a reference beat within 150 ms (18 samples at 125 a second); the first five
// minutes are left out on both sides. Filler records (unmeasured, RR 1,000) are no beats.
// Prints one line:
//   beats=N Se=xx.xx +P=xx.xx VSe=xx.xx V+P=xx.xx
// N: the reference beats compared; VSe: reference V beats matched by beats labelled V;
// V+P: beats labelled V matched with reference V beats ("-" when there is nothing to count).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"

namespace {

constexpr std::int64_t kWindow = 18;
constexpr std::int64_t kSkip = 5 * 7500;

struct BEAT {
    std::int64_t position;
    bool ventricular;
};

bool ReadReference(const std::string& path, std::vector<BEAT>* out, std::string* error) {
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
        BEAT b{};
        std::string label;
        if (!(fields >> b.position >> label)) {
            *error = path + ":" + std::to_string(lineNo) + ": expected a position and a label";
            return false;
        }
        b.ventricular = label == "V" || label == "E";
        out->push_back(b);
    }
    return true;
}

std::string Percent(int part, int whole) {
    if (whole == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 100.0 * part / whole);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hx-beatcmp YFILE REFFILE\n");
        return 2;
    }
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> list;
    std::vector<BEAT> ref, det;
    std::string error;
    if (!ReadBeatList(argv[1], &h, &list, &error) || !ReadReference(argv[2], &ref, &error)) {
        std::fprintf(stderr, "hx-beatcmp: %s\n", error.c_str());
        return 1;
    }
    for (const BEAT_LIST_ENTRY& e : list) {
        const bool filler = e.record.label == 0x1000 && ((e.record.rrWord >> 1) & 1023) == 1000;
        if (!filler) det.push_back(BEAT{e.position, (e.record.label & 0x1008) == 0x0008});
    }
    // Compare only up to the last beat of the list plus the window: the analysis holds back
    // the last beats of a recording.
    const std::int64_t end = det.empty() ? 0 : det.back().position + kWindow;
    auto inRange = [&](const BEAT& b) { return b.position >= kSkip && b.position <= end; };
    std::vector<BEAT> r, d;
    std::copy_if(ref.begin(), ref.end(), std::back_inserter(r), inRange);
    std::copy_if(det.begin(), det.end(), std::back_inserter(d), inRange);
    auto byPosition = [](const BEAT& a, const BEAT& b) { return a.position < b.position; };
    std::sort(r.begin(), r.end(), byPosition);
    std::sort(d.begin(), d.end(), byPosition);
    std::vector<int> matchOf(r.size(), -1);
    std::vector<bool> used(d.size(), false);
    std::size_t j = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        while (j < d.size() && d[j].position < r[i].position - kWindow) ++j;
        std::size_t best = d.size();
        for (std::size_t k = j; k < d.size() && d[k].position <= r[i].position + kWindow; ++k) {
            if (used[k]) continue;
            if (best == d.size() ||
                std::llabs(d[k].position - r[i].position) < std::llabs(d[best].position - r[i].position))
                best = k;
        }
        if (best != d.size()) {
            used[best] = true;
            matchOf[i] = static_cast<int>(best);
        }
    }
    int tp = 0, refV = 0, detV = 0, vv = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i].ventricular) ++refV;
        if (matchOf[i] < 0) continue;
        ++tp;
        if (r[i].ventricular && d[static_cast<std::size_t>(matchOf[i])].ventricular) ++vv;
    }
    for (const BEAT& b : d)
        if (b.ventricular) ++detV;
    std::printf("beats=%zu Se=%s +P=%s VSe=%s V+P=%s\n", r.size(), Percent(tp, static_cast<int>(r.size())).c_str(),
                Percent(tp, static_cast<int>(d.size())).c_str(), Percent(vv, refV).c_str(), Percent(vv, detV).c_str());
    return 0;
}
