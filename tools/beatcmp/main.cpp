// hx-beatcmp YFILE REFFILE: compares the beat list of an analysis result file with a
// reference beat file (one beat a line: sample index and label) beat by beat: a beat
// matches a reference beat within 150 ms (18 samples at 125 a second); the first five
// minutes are left out on both sides. Filler records (unmeasured, RR 1,000) are no beats.
// Prints one line:
//   beats=N Se=xx.xx +P=xx.xx VSe=xx.xx V+P=xx.xx SSe=xx.xx S+P=xx.xx
// N: the reference beats compared; VSe: reference V beats matched by beats labelled V;
// V+P: beats labelled V matched with reference V beats; SSe and S+P the same for
// supraventricular premature beats (reference A, a, J, S; beats labelled S) ("-" when there
// is nothing to count).
#include <cstdio>
#include <string>

#include "tools/beatcmp/beat_compare.h"
#include "tools/tool_exit.h"

static int ToolMain(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hx-beatcmp YFILE REFFILE\n");
        return 2;
    }
    BEAT_COMPARISON c;
    std::string error;
    if (!CompareResultFile(argv[1], argv[2], &c, &error)) {
        std::fprintf(stderr, "hx-beatcmp: %s\n", error.c_str());
        return 1;
    }
    std::printf("beats=%ld Se=%s +P=%s VSe=%s V+P=%s SSe=%s S+P=%s\n", c.referenceBeats,
                Percent(c.matched, c.referenceBeats).c_str(), Percent(c.matched, c.detectedBeats).c_str(),
                Percent(c.matchedV, c.referenceV).c_str(), Percent(c.matchedV, c.detectedV).c_str(),
                Percent(c.matchedS, c.referenceS).c_str(), Percent(c.matchedS, c.detectedS).c_str());
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(ToolMain(argc, argv)); }
