// ReferenceHrv.
#include "tools/annhrv/reference_hrv.h"

#include <cmath>

// Walks the annotations once, passing over those that are not beats, and measures an interval
// wherever two neighbouring beats are both normal; the deviation takes a second pass, since it
// needs the finished mean.
REFERENCE_HRV ReferenceHrv(const std::vector<WFDB_ANNOTATION>& annotations, double frequency) {
    REFERENCE_HRV r;
    const int normal = MitCode("N");
    std::vector<double> nn;
    double sum = 0, squares = 0;
    const WFDB_ANNOTATION* previous = nullptr;
    bool previousWasNn = false;
    double previousNn = 0;
    for (const WFDB_ANNOTATION& a : annotations) {
        if (!MitIsBeat(a.code)) continue;
        const bool isNn = previous && previous->code == normal && a.code == normal;
        if (isNn) {
            const double ms = 1000.0 * static_cast<double>(a.sample - previous->sample) / frequency;
            nn.push_back(ms);
            sum += ms;
            if (previousWasNn) {
                const double d = ms - previousNn;
                squares += d * d;
                ++r.differences;
                if (std::fabs(d) > 50) ++r.nn50;
            }
            previousNn = ms;
        }
        // A beat that closes no NN interval breaks the chain: N N V N N gives two intervals but no
        // difference.
        previousWasNn = isNn;
        previous = &a;
    }
    r.nn = static_cast<int>(nn.size());
    if (r.nn > 0) r.mean = sum / r.nn;
    // A single interval leaves sdnn at 0, as the divisor would be zero.
    if (r.nn > 1) {
        double s = 0;
        for (double x : nn) s += (x - r.mean) * (x - r.mean);
        r.sdnn = std::sqrt(s / (r.nn - 1));
    }
    if (r.differences > 0) {
        r.rmssd = std::sqrt(squares / r.differences);
        r.pnn50 = 100.0 * r.nn50 / r.differences;
    }
    return r;
}
