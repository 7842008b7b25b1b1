// Steps B, C and D of the fibrillation marks: the marks of short recordings with a rhythm
// code, the closing of short gaps and islands, and the operator's forced flags.
//   MarkShortRecording, SmoothFibrillationMarks, ApplyForcedMarks
//   (inside: MoveTransition)
#include <algorithm>

#include "holdrix/analysis/rhythm/fibrillation_marks.h"
#include "holdrix/analysis/rhythm/fibrillation_window.h"

namespace {

constexpr int kWindow = 200;
constexpr int kSearch = 160;   // entries k .. k + 159
constexpr int kMinority = 59;  // 1 .. 59 entries of the other kind
constexpr int kMajority = 100;
constexpr int kNearGap = 20;   // entries between the two ends

bool IsArtefact(const RHYTHM_ENTRY& e) { return (e.label & 0x1000) != 0; }
bool IsMarked(const RHYTHM_ENTRY& e) { return (e.flags & kEntryMarked) != 0; }
void SetMark(RHYTHM_ENTRY& e, bool on) {
    if (on)
        e.flags |= kEntryMarked;
    else
        e.flags &= static_cast<std::uint8_t>(~kEntryMarked);
}

// Among the non-artefact entries k .. k + 159: the first run of entries without mark `to`
// that lies between two entries with it, and the entry that ends the run. When at most 20
// entries lie between the run's first entry and that entry (artefacts counted) or
// `meansAgree`, the entries of the run take mark `to`. A run that reaches back to k began
// before the search and is no gap or island of it: it is passed over, except at k = 1,
// where the start of the list bounds it (step A marks none of the first entries, also in
// a recording that begins in fibrillation). Excluded entries keep their mark and neither
// begin nor end a run, so that one of them at the edge of a gap does not hold the gap open
// for good.
void MoveTransition(std::vector<RHYTHM_ENTRY>& list, WINDOW_STATS& window, int k, bool to, bool meansAgree) {
    const int end = std::min<int>(k + kSearch, static_cast<int>(list.size()));
    bool bounded = k == 1;  // an entry with mark `to`, or the list's start, came before the run
    int runStart = -1;
    for (int j = k; j < end; ++j) {
        if (IsArtefact(list[j]) || (list[j].flags & kEntryExcluded)) continue;
        if (IsMarked(list[j]) != to) {
            if (runStart < 0) runStart = j;
            continue;
        }
        if (runStart < 0 || !bounded) {
            bounded = true;
            runStart = -1;
            continue;
        }
        const int before = runStart;
        if (j - before - 1 > kNearGap && !meansAgree) return;
        for (int r = before; r < j; ++r) {
            if (list[r].flags & kEntryExcluded) continue;
            SetMark(list[r], to);
            if (r > k && r <= k + kWindow) window.Remark(list, r);
        }
        return;
    }
}

}  // namespace

void MarkShortRecording(std::vector<RHYTHM_ENTRY>& list, int rhythmCode) {
    const int n = static_cast<int>(list.size());
    switch (rhythmCode) {
        case 23:
        case 28:
        case 35:
            for (RHYTHM_ENTRY& e : list) SetMark(e, true);
            return;
        case 21:
        case 22:
        case 33:
        case 36:
            break;
        default:
            for (RHYTHM_ENTRY& e : list) SetMark(e, false);
            return;
    }
    WINDOW_STATS all;
    for (int i = 0; i < n; ++i) all.Add(list, i);
    const int m = (all.UnmarkedMean() + all.MarkedMean()) / 2;
    int upper = m + 10, lower = m - 10;
    if (rhythmCode == 22) upper = m + 3, lower = m - 17;
    if (rhythmCode == 33) upper = m + 20, lower = m;
    for (int s = 4; s + 8 < n; ++s) {
        int count = 0, sum = 0;
        for (int j = s; j < s + 8; ++j)
            if (!IsArtefact(list[j])) {
                ++count;
                sum += list[j].word & 0x07FF;
            }
        if (count <= 4) continue;
        const int mean = sum / count;
        if (mean > upper)
            for (int j = s; j < s + 8; ++j) SetMark(list[j], false);
        else if (mean < lower)
            SetMark(list[s + 8], true);
    }
}

void SmoothFibrillationMarks(std::vector<RHYTHM_ENTRY>& list) {
    const int n = static_cast<int>(list.size());
    if (n < kWindow + 2) return;
    WINDOW_STATS window;
    for (int j = 2; j <= 1 + kWindow; ++j) window.Add(list, j);
    for (int k = 1; k + kWindow < n; ++k) {
        if (k > 1) {  // the window moves from k .. k + 199 to k + 1 .. k + 200
            window.Remove(list, k);
            window.Add(list, k + kWindow);
        }
        const int unmarked = window.unmarkedCount, marked = window.markedCount;
        if (unmarked >= 1 && unmarked <= kMinority && marked > kMajority) {
            const bool agree = window.UnmarkedMean() * 10 < window.MarkedMean() * 12;
            MoveTransition(list, window, k, true, agree);
        } else if (marked >= 1 && marked <= kMinority && unmarked > kMajority) {
            const bool agree = window.MarkedMean() * 10 > window.UnmarkedMean() * 8;
            MoveTransition(list, window, k, false, agree);
        }
    }
}

void ApplyForcedMarks(std::vector<RHYTHM_ENTRY>& list) {
    for (RHYTHM_ENTRY& e : list) {
        if (e.flags & kEntryForcedFib) SetMark(e, true);
        if (e.flags & kEntryForcedNone) SetMark(e, false);
    }
}
