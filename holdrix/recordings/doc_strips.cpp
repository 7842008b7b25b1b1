// Strip windows and the beats loaded into a pane.
//   StripWindowStart, PaceWords, SmoothFlags, LoadPaneSignal, LoadWindow,
//   ReadStripAtPosition, ReadExtremeStrip
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/doc_strips.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/ecg_samples.h"
#include "platform/kernel/byte_order.h"

namespace {

// Bytes 89 and 90 of this copy are the limits for flagA and flagB; SmoothFlags also adds them up
// to choose how readily gaps are closed.
constexpr std::size_t kParmsCopy = 246;   // the analysis parameter copy in the analysis header

// Up to 100 words of the pacemaker list from word `first`, within the list's bounds.
std::vector<std::uint16_t> PaceWords(RECORD_DOC_TYPE* doc, std::uint32_t first) {
    // The list's bounds are file offsets in the analysis header, and the end is cut to the file
    // size. The result is empty when the list is absent, when `first` lies beyond it or when the
    // read fails, so callers must check an index against size().
    std::vector<std::uint16_t> words;
    const long start = static_cast<long>(GetU32(doc->analysisHeader + 5));
    long end = static_cast<long>(GetU32(doc->analysisHeader + 9));
    if (end > doc->analysisSize) end = doc->analysisSize;
    const long at = start + 2L * static_cast<long>(first);
    if (start <= 0 || at >= end) return words;
    const long count = std::min<long>(kPaceWordsRead, (end - at) / 2);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(2 * count));
    if (count == 0 || xFileSeek(doc->file, at, 0) != 0 || xFileRead(bytes.data(), bytes.size(), 1, doc->file) != 1)
        return words;
    for (long i = 0; i < count; ++i) words.push_back(GetU16(bytes.data() + 2 * i));
    return words;
}

// Gaps of a few unflagged beats behind a long enough flagged run are flagged too.
void SmoothFlags(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane) {
    // The lower the two limits together, the more is filled. l is the run length less one and g
    // the longest gap filled: a sum of 30 gives l = 1 and g = 2, so a run of two beats fills a gap
    // of one or two, while from 100 on g = 0 fills nothing.
    const int s = doc->analysisHeader[kParmsCopy + 89] + doc->analysisHeader[kParmsCopy + 90];
    int l, g;
    if (s >= 100) { l = 4; g = 0; }
    else if (s >= 80) { l = 3; g = 1; }
    else if (s >= 60) { l = 2; g = 1; }
    else if (s >= 40) { l = 1; g = 1; }
    else if (s >= 20) { l = 1; g = 2; }
    else { l = 1; g = 4; }
    auto flagged = [&](int i) { return pane->flagA[i] == 1 && pane->flagB[i] == 1; };
    int i = 0;
    while (i < pane->beatCount) {
        if (!flagged(i)) {
            ++i;
            continue;
        }
        const int runFirst = i;
        while (i < pane->beatCount && flagged(i)) ++i;
        const int runLast = i - 1;
        if (i >= pane->beatCount) break;
        // The gap may also end at the last beat; no second run is needed. The outer loop goes on
        // behind it, so beats filled here do not count towards the length of the next run.
        const int gapFirst = i;
        while (i < pane->beatCount && !flagged(i)) ++i;
        const int gapLast = i - 1;
        if (runLast - runFirst >= l && gapLast - gapFirst < g) {
            for (int k = gapFirst; k <= gapLast; ++k) {
                // Beats with this label bit keep their flags but still count in the gap's length.
                if (pane->label[k] & 0x4000) continue;
                pane->flagA[k] = pane->flagB[k] = 1;
            }
        }
    }
}

// Fails unless each of the first three channels yields a full 4,000 samples; shownPosition and
// earlier channels may be overwritten by then. The number of beats is not checked, so a window
// without beats still returns 1.
int LoadWindow(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, long start) {
    if (doc->form != kDocFormX || !doc->recordingPath[0]) return 0;
    pane->shownPosition = static_cast<std::uint32_t>(start);
    for (std::uint32_t lead = 0; lead < doc->channelCount && lead < 3; ++lead)
        if (ReadEcgSamples(doc->recordingPath, static_cast<int>(lead), pane->samples[lead], start,
                           start + kStripWindowSamples) != kStripWindowSamples)
            return 0;
    LoadPaneSignal(doc, pane, static_cast<std::uint32_t>(start) * 8u,
                   static_cast<std::uint32_t>(start + kStripWindowSamples) * 8u);
    return 1;
}

}  // namespace

long StripWindowStart(long position, int before) {
    if (position < 0) return -1;
    // Within the first `before` samples the window starts at the position itself: with 375,
    // position 375 gives 375 and 376 gives 1.
    return position <= before ? position : position - before;
}

int LoadPaneSignal(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, std::uint32_t from, std::uint32_t to) {
    // Cleared before the checks, so a failed load leaves no beats of the previous window in the
    // pane.
    pane->beatCount = 0;
    pane->spikeCount = 0;
    if (doc->form != kDocFormX || !OpenDocFile(doc) || !doc->file) return 0;
    long listStart = 0;
    long listEnd = 0;
    if (!BeatListSpan(doc, &listStart, &listEnd)) return 0;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) return 0;
    const bool pacer = doc->channelFlags[3] != 0;
    const std::uint8_t limitA = doc->analysisHeader[kParmsCopy + 89];
    const std::uint8_t limitB = doc->analysisHeader[kParmsCopy + 90];
    std::vector<std::uint16_t> paceWords;
    std::uint32_t paceFirst = 0;
    bool paceRead = false;
    for (long at = listStart; at + static_cast<long>(kBeatBlockSize) <= listEnd; at += static_cast<long>(kBeatBlockSize)) {
        if (xFileSeek(doc->file, at, 0) != 0 || xFileRead(block.get(), kBeatBlockSize, 1, doc->file) != 1) break;
        const int count = GetU16(block.get() + 4);
        if (count == 0 || count > 108) break;
        std::uint64_t position = 2ull * GetU32(block.get());  // half samples
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* r = block.get() + kBeatBlockHeadSize + i * kBeatRecordSize;
            const std::uint16_t word = GetU16(r);
            // The low 11 bits are the distance from the beat before, so beats ahead of the window
            // must be added up too before they are skipped.
            position += word & 0x7FF;
            // Half samples times 4 are eighths of a sample. A beat exactly at `from` is left out,
            // one exactly at `to` is taken.
            if (position * 4 <= from) continue;
            if (position * 4 > to || pane->beatCount == kPaneMaxBeats) return pane->beatCount;
            const int n = pane->beatCount++;
            // With from = 8,000 (sample 1,000), a beat at half sample 2,101 lands at 1,050 - 1,000
            // = 50; one at 2,001 passes the test above but gives 0 and is raised to 1.
            const long inWindow = static_cast<long>(position / 2) - static_cast<long>(from / 8);
            const std::uint32_t p = static_cast<std::uint32_t>(inWindow < 1 ? 1 : inWindow);
            pane->position[n] = p;
            const std::uint16_t label = GetU16(r + 4);
            // Bits 8 to 11 of the stored label are replaced: bits 12 and 13 of the distance word
            // become bits 10 and 11, and bits 8 and 9 end up 0.
            pane->label[n] =
                static_cast<std::uint16_t>((label & ~0x0F00) | (((word >> 12) & 1) << 10) | (((word >> 13) & 1) << 11));
            pane->flagA[n] = r[79] + r[80] > limitA ? 1 : 0;
            pane->flagB[n] = r[81] + r[82] > limitB ? 1 : 0;
            for (int k = 0; k < 3; ++k) {
                const std::uint8_t mark = r[148 + k];
                const std::uint8_t onset = r[115 + k];
                pane->marks[k][n] = mark ? p + mark : 0;
                // The onset is counted back from the mark, not from the beat: p = 200, mark 30 and
                // onset 45 give 185. Without a mark there is no onset either.
                pane->onsets[k][n] = (mark && onset) ? p - onset + mark : 0;
            }
            const std::int32_t item = static_cast<std::int32_t>(GetU32(r + 132));
            if (item >= 0) {
                pane->classNumber[n] = GetU16(r + 136);
                pane->classFlag[n] = (word & 0x1000) ? 1 : 0;
            } else {
                pane->classNumber[n] = item == -2 ? 258 : 257;
                pane->classFlag[n] = 0;
            }
            if (pacer) {
                const std::uint32_t first = GetU32(r + 160);
                const std::uint32_t number = GetU32(r + 164);
                // The list is read once, from the first spike of the window's first beat; later
                // beats index into those words relative to paceFirst, and spikes beyond them are
                // dropped.
                if (!paceRead) {
                    paceWords = PaceWords(doc, first);
                    paceFirst = first;
                    paceRead = true;
                }
                for (std::uint32_t e = 0; e < number && pane->spikeCount < kPaneMaxSpikes; ++e) {
                    const std::uint64_t index = static_cast<std::uint64_t>(first) + e;
                    if (index < paceFirst || index - paceFirst >= paceWords.size()) break;
                    const std::uint16_t w = paceWords[index - paceFirst];
                    const std::uint32_t distance = w & 0x7FF;
                    // Spikes lie before their beat. With p = 50, the word 0x1814 has distance 20
                    // and flags 3, so the spike goes to 30; a distance of 50 or more would fall
                    // before the window and wrap the unsigned result.
                    if (distance >= p) continue;
                    pane->spikePosition[pane->spikeCount] = p - distance;
                    pane->spikeFlags[pane->spikeCount] = static_cast<std::uint16_t>(w >> 11);
                    ++pane->spikeCount;
                }
            }
        }
        // A block with fewer than 100 beats is taken as the last of the list.
        if (count < 100) break;
    }
    SmoothFlags(doc, pane);
    return pane->beatCount;
}

int ReadStripAtPosition(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, long position) {
    const long start = StripWindowStart(position, 375);
    return start < 0 ? 0 : LoadWindow(doc, pane, start);
}

int ReadExtremeStrip(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, int index) {
    if (index < 0 || index >= kExtremeCount) return 0;
    const std::uint8_t* entry = doc->extremes + 16 * index;
    // A zero first word marks an absent extreme.
    if (GetU32(entry) == 0) return 0;
    const long start = StripWindowStart(static_cast<long>(GetU32(entry + 8)), 250);
    return start < 0 ? 0 : LoadWindow(doc, pane, start);
}
