// Counts and sums of w of the marked and of the unmarked non-artefact entries in a window
// of the compact list, as steps A and C keep them. Each entry is counted as it was when it
// entered, so that it leaves the same way even when its mark changed in between.
//   WINDOW_STATS   Add, Remove, Remark, MarkedMean, UnmarkedMean
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/analysis/rhythm/fibrillation_marks.h"

struct WINDOW_STATS {
    long long markedSum = 0, unmarkedSum = 0;
    int markedCount = 0, unmarkedCount = 0;
    std::vector<std::int8_t> counted;  // per entry: 0 out, 1 in as marked, 2 in as unmarked

    void Add(const std::vector<RHYTHM_ENTRY>& list, int k) {
        if (list[k].label & 0x1000) return;
        if (counted.size() < list.size()) counted.resize(list.size(), 0);
        const bool marked = (list[k].flags & kEntryMarked) != 0;
        counted[k] = marked ? 1 : 2;
        Count(list[k].word & 0x07FF, marked, +1);
    }
    void Remove(const std::vector<RHYTHM_ENTRY>& list, int k) {
        if (static_cast<std::size_t>(k) >= counted.size() || counted[k] == 0) return;
        Count(list[k].word & 0x07FF, counted[k] == 1, -1);
        counted[k] = 0;
    }
    // An entry inside the window whose mark changed moves to its new side.
    void Remark(const std::vector<RHYTHM_ENTRY>& list, int k) {
        if (static_cast<std::size_t>(k) >= counted.size() || counted[k] == 0) return;
        Remove(list, k);
        Add(list, k);
    }
    int MarkedMean() const { return markedCount ? static_cast<int>(markedSum / markedCount) : 0; }
    int UnmarkedMean() const { return unmarkedCount ? static_cast<int>(unmarkedSum / unmarkedCount) : 0; }

private:
    void Count(int w, bool marked, int sign) {
        if (marked) {
            markedSum += sign * w;
            markedCount += sign;
        } else {
            unmarkedSum += sign * w;
            unmarkedCount += sign;
        }
    }
};
