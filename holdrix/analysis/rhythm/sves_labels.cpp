// Step E: premature supraventricular beats outside the fibrillation stretches, from their
// interval against a four-beat RR average and the previous RR.
//   LabelSves, SfibMarksAndLabels
//   (inside: Codes, SvesLabel)
#include <algorithm>

#include "holdrix/analysis/rhythm/fibrillation_marks.h"

namespace {

// Beat codes of the step.
constexpr int kCodeNone = 0;
constexpr int kCodeS = 1;
constexpr int kCodeVentricular = 7;
constexpr int kCodePause = 15;
constexpr int kCodeLong = 16;
constexpr int kCodeArtefact = 20;
constexpr int kPrimeFirst = 4, kPrimeLast = 35;

// Bits 1 to 10 of the word, in 8-ms units: a word of 200 is an RR of 100, or 800 ms.
int RrOf(const RHYTHM_ENTRY& e) { return (e.word >> 1) & 0x3FF; }

bool In(int c, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// The four-slot average of RR (slots start at 75).
struct AVERAGE4 {
    // A start of 75 (600 ms) gives a usable mean before four beats have been taken.
    int slot[4] = {75, 75, 75, 75};
    int sum = 300;
    int next = 0;
    void push(int rr) {
        // Swaps the oldest RR for the new one, so the sum matches the slots without adding them up
        // again: pushing 95 first makes it 320, mean 80.
        sum += rr - slot[next];
        slot[next] = rr;
        next = (next + 1) % 4;
    }
    int mean() const { return sum / 4; }
};

// The label of a beat given code 1.
std::uint16_t SvesLabel(std::uint16_t label, int rhythmCode) {
    // Only the low byte is rewritten, apart from the added 0x1000. The codes in the next test keep
    // the label as it is.
    if (rhythmCode == 2) return static_cast<std::uint16_t>((label & 0xFF00) | 0x1000);
    if (In(rhythmCode, {3, 4, 11, 18, 31, 40})) return label;
    if ((label & 0x0014) == 0x0014) return static_cast<std::uint16_t>((label & 0xFF00) | 0x0014);
    return static_cast<std::uint16_t>((label & 0xFF00) | 0x0006);
}

}  // namespace

void LabelSves(std::vector<RHYTHM_ENTRY>& list, const SFIB_VALUES& v) {
    const int n = static_cast<int>(list.size());
    // Short lists are left alone. More than 150 entries also guarantees that priming up to entry
    // 35 stays inside the list.
    if (v.minutes <= 3 || n <= 150) return;
    // Both limits are in tenths: 9 asks for an RR below 90 percent of the reference, 13 for one
    // above 130 percent.
    int pf = v.svesThreshold, lf = v.longThreshold;
    if (In(v.rhythmCode, {10, 14, 25, 27, 30, 34, 37, 43})) pf = 9;
    if (v.rhythmCode == 33) pf = 7, lf = 13;
    const bool shortRules = (v.minutes >= 16 && v.minutes <= 34) || v.rhythmCode >= 0;
    std::vector<int> codes(static_cast<std::size_t>(n), kCodeNone);
    // The code a beat has from its label and RR alone. Artefact outranks the other labels, and a
    // pause replaces S or ventricular unless one of the two beats before is an artefact. It reads
    // codes already stored, so beats must be taken in order. With asySeconds 2 a pause needs an RR
    // above 250.
    auto baseCode = [&](int j) {
        const std::uint16_t label = list[j].label;
        int c = (label & 0x1001) ? kCodeArtefact : (label & 0x0004) ? kCodeS : (label & 0x0028) ? kCodeVentricular : kCodeNone;
        if (c != kCodeArtefact && (j < 1 || codes[j - 1] != kCodeArtefact) && (j < 2 || codes[j - 2] != kCodeArtefact) &&
            RrOf(list[j]) > v.asySeconds * 125)
            c = kCodePause;
        return c;
    };
    AVERAGE4 average;
    // Fills the codes the main loop looks back on and warms up the average; no label changes here.
    for (int j = 0; j <= kPrimeLast; ++j) {
        codes[j] = baseCode(j);
        if (j >= kPrimeFirst && codes[j - 1] == kCodeNone && codes[j - 2] == kCodeNone) average.push(RrOf(list[j]));
    }
    int sRunSum = 0, sRunCount = 0;
    int lastS = 0;
    // Stops four entries short of the end, which keeps the read of entry j + 1 in range.
    for (int j = kPrimeLast + 1; j <= n - 5; ++j) {
        RHYTHM_ENTRY& e = list[j];
        const int c1 = codes[j - 1], c2 = codes[j - 2], c3 = codes[j - 3], c4 = codes[j - 4];
        const int rr = RrOf(e), prev = RrOf(list[j - 1]);
        const int avg = average.mean();
        int code = baseCode(j);
        // 1. the mean RR of S runs
        const int sRunMean = sRunCount ? sRunSum / sRunCount : 0;
        // After three S codes in a row the previous RR joins the run mean if it is below 100 (800
        // ms) and less than mean + 5. The first four are taken without the mean test, since there
        // is little to compare with yet.
        if (c1 == kCodeS && c2 == kCodeS && c3 == kCodeS && prev < 100 && (prev < sRunMean + 5 || sRunCount < 4)) {
            sRunSum += prev;
            ++sRunCount;
        }
        const int runMean = sRunCount ? sRunSum / sRunCount : 0;
        // Marked entries and those with word bit 0x1000 get no new S code from rules 2 and 3,
        // though an S already in the label still stands.
        const bool open = (e.flags & kEntryMarked) == 0 && (e.word & 0x1000) == 0;
        // 2. prematurity against the average and the previous RR
        if (open && code == kCodeNone && !In(c1, {7, 16, 20, 15}) && !In(c2, {16, 20, 15}) && !In(c3, {20, 15}) &&
            c4 != kCodePause) {
            if (c1 == kCodeS) {
                // Inside a run the limit follows the run itself: with lastS 60 an RR of 66 passes
                // and lastS becomes 63.
                if (rr < lastS + 8) {
                    code = kCodeS;
                    lastS = (lastS + rr) / 2;
                }
            } else {
                // When the beat two back is ventricular, the previous RR adjoins it and is a poor
                // yardstick, so that beat's own RR is used.
                const int reference = c2 == kCodeVentricular ? RrOf(list[j - 2]) : prev;
                // Both tests must hold: with average and reference 100 and pf 8 the RR must be
                // below 80.
                if (rr < avg * pf / 10 && rr < reference * pf / 10) {
                    code = kCodeS;
                    lastS = rr;
                }
            }
        }
        // 3. the further rules of short recordings and recordings with a rhythm code
        if (shortRules && open && code == kCodeNone) {
            const int cs[4] = {c1, c2, c3, c4};
            int ones = 0, oneOrArtefact = 0, oneOrNone = 0;
            bool artefactOrV = false;
            for (int c : cs) {
                ones += c == kCodeS;
                oneOrArtefact += c == kCodeS || c == kCodeArtefact;
                oneOrNone += c == kCodeS || c == kCodeNone;
                artefactOrV = artefactOrV || c == kCodeArtefact || c == kCodeVentricular;
            }
            // Needs more than five RRs in the run mean and no artefact or ventricular code among
            // the last four beats.
            const bool a = sRunCount > 5 && !artefactOrV && rr < runMean + 10 &&
                           rr < (c1 == kCodeS ? lastS + 12 : prev * 8 / 10);
            // Admits mixed histories: the last four are all S or artefact, or all S or plain, with
            // at least two S.
            const bool b = sRunCount > 5 && (oneOrArtefact == 4 || oneOrNone == 4) && ones >= 2 &&
                           (rr < runMean + 10 || rr < lastS + 12);
            // A single short RR between longer ones: after 90 it must be below 80, and the next
            // above 100.
            const bool c = !In(v.rhythmCode, {5, 9, 21, 33}) && In(c1, {0, 16}) && In(c2, {0, 16}) && rr < prev - 10 &&
                           prev + 10 < RrOf(list[j + 1]);
            if (a || b || c) {
                code = kCodeS;
                lastS = (lastS + rr) / 2;
            }
        }
        // For rhythm code 27 the second S of a new run is withdrawn when the two RRs average more
        // than 90 percent of the mean.
        if (v.rhythmCode == 27 && code == kCodeS && c1 == kCodeS && c2 != kCodeS && (prev + rr) / 2 > avg * 9 / 10) {
            code = kCodeNone;
            lastS = (lastS + rr) / 2;
        }
        // 4. a long RR
        if (code == kCodeNone && c1 != kCodeArtefact && c2 != kCodeArtefact && c3 != kCodeArtefact &&
            c4 != kCodeArtefact && !In(c1, {7, 1}) && !In(c2, {7, 1}) && rr > avg * lf / 10 && rr > prev * lf / 10)
            code = kCodeLong;
        // 5. the average takes the RR of a beat between two plain ones
        if (code == kCodeNone && c1 == kCodeNone && c2 == kCodeNone) average.push(rr);
        // 6. the label
        if (code == kCodeS) e.label = SvesLabel(e.label, v.rhythmCode);
        // Stored after all rules have run, because the following four beats read this final code.
        codes[j] = code;
    }
}

// The marks must be settled before LabelSves, which tests each entry's mark flag to decide where
// new S codes may go.
void SfibMarksAndLabels(std::vector<RHYTHM_ENTRY>& list, const SFIB_VALUES& values) {
    MarkFibrillation(list);
    // Recordings of 15 to 35 minutes with a rhythm code take their own marking path in place of
    // the smoothing.
    if (values.minutes >= 15 && values.minutes <= 35 && values.rhythmCode >= 0)
        MarkShortRecording(list, values.rhythmCode);
    else
        SmoothFibrillationMarks(list);
    ApplyForcedMarks(list);
    LabelSves(list, values);
}
