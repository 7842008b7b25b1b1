// hx-beatcmp YFILE REFFILE: compares the beat list of an analysis result file with a
// reference beat file (one beat a line: sample index and label) beat by beat: a beat
// matches a reference beat within 150 ms (18 samples at 125 a second); the first five
// minutes are left out on both sides. Filler records (unmeasured, RR 1,000) are no beats.
// Prints one line (and exits 1 when N is 0: no reference beat after the first five minutes,
// nothing compared):
//   beats=N Se=xx.xx +P=xx.xx VSe=xx.xx V+P=xx.xx SSe=xx.xx S+P=xx.xx
// N: the reference beats compared; VSe: reference V beats matched by beats labelled V;
// V+P: beats labelled V matched with reference V beats; SSe and S+P the same for
// supraventricular premature beats (reference A, a, J, S; beats labelled S) ("-" when there
// is nothing to count).
//
// hx-beatcmp --losses YFILE REFFILE: the same line, then where the reference V beats went
// and what the false detections are, by the step of the analysis that gave each beat its
// label (BeatFate): one line per fate,
//   v FATE COUNT classes=C:N,...      reference V beats (the six classes holding most of them)
//   fp FATE COUNT                     beats of the list that match no reference beat
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/beatcmp/beat_compare.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

void PrintLine(const BEAT_COMPARISON& c) {
    std::printf("beats=%ld Se=%s +P=%s VSe=%s V+P=%s SSe=%s S+P=%s\n", c.referenceBeats,
                Percent(c.matched, c.referenceBeats).c_str(), Percent(c.matched, c.detectedBeats).c_str(),
                Percent(c.matchedV, c.referenceV).c_str(), Percent(c.matchedV, c.detectedV).c_str(),
                Percent(c.matchedS, c.referenceS).c_str(), Percent(c.matchedS, c.detectedS).c_str());
}

void PrintLosses(const LOSS_REPORT& report) {
    for (const auto& [fate, count] : report.ventricular) {
        std::printf("v %s %ld", fate.c_str(), count);
        const auto found = report.ventricularClasses.find(fate);
        if (found != report.ventricularClasses.end()) {
            std::vector<std::pair<int, long>> classes(found->second.begin(), found->second.end());
            std::stable_sort(classes.begin(), classes.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            if (classes.size() > 6) classes.resize(6);
            const char* separator = " classes=";
            for (const auto& [c, n] : classes) {
                std::printf("%s%d:%ld", separator, c, n);
                separator = ",";
            }
        }
        std::printf("\n");
    }
    for (const auto& [fate, count] : report.falseDetections) std::printf("fp %s %ld\n", fate.c_str(), count);
}

// No reference beat after the first five minutes: the line's figures compare nothing.
bool NothingCompared(const BEAT_COMPARISON& c, const char* referenceFile) {
    if (c.referenceBeats > 0) return false;
    std::fprintf(stderr, "hx-beatcmp: %s holds no beat after the first five minutes: nothing was compared\n",
                 referenceFile);
    return true;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-beatcmp [--losses] YFILE REFFILE",
                          "Compares the beat list of an analysis result with a reference beat file, beat by beat."};

static int ToolMain(int argc, char** argv) {
    const bool losses = argc == 4 && std::strcmp(argv[1], "--losses") == 0;
    if (argc != 3 && !losses) {
        return UsageError(kUsage);
    }
    const char* resultFile = argv[argc - 2];
    const char* referenceFile = argv[argc - 1];
    std::string error;
    if (losses) {
        LOSS_REPORT report;
        if (!ExplainResultFile(resultFile, referenceFile, &report, &error)) {
            std::fprintf(stderr, "hx-beatcmp: %s\n", error.c_str());
            return 1;
        }
        PrintLine(report.counts);
        PrintLosses(report);
        return NothingCompared(report.counts, referenceFile) ? 1 : 0;
    }
    BEAT_COMPARISON c;
    if (!CompareResultFile(resultFile, referenceFile, &c, &error)) {
        std::fprintf(stderr, "hx-beatcmp: %s\n", error.c_str());
        return 1;
    }
    PrintLine(c);
    return NothingCompared(c, referenceFile) ? 1 : 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
