// Label copy into the beat list.
//   PropagateLabels, RelabelFromClasses, RunLimitsFor, RelabelShortRuns, StoreClassTable
#include "holdrix/analysis/beats/label_copy.h"

#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/base/memory_files.h"

namespace {

// The low ten bits give 0 to 1023, so a table passed to ClassOf must reach entry 1023.
constexpr std::uint16_t kClassIndexMask = 0x03FF;
constexpr std::uint16_t kLabelFlagsKept = static_cast<std::uint16_t>(~0x0300);  // bits 8 and 9 cleared

CLASS_ENTRY& ClassOf(CLASS_ENTRY* classes, const BEAT_RECORD& r) { return classes[r.classIndex & kClassIndexMask]; }

bool Excluded(const BEAT_RECORD& r) { return (r.rrWord & kBeatExcluded) != 0; }

}  // namespace

// Takes each beat's label from its class's newLabel and records the result as the analysed state.
// A beat already carrying kLabelA keeps it, whatever its class says.
bool PropagateLabels(FileHandle file, const CLASS_ENTRY* classes) {
    return WalkBeatBlocks(file, true, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int k = 0; k < block.count; ++k) {
            BEAT_RECORD& r = block.records[k];
            // A beat without a class (class index 1023) has no class label to take.
            if (!(r.label & kLabelA) && (r.classIndex & kClassIndexMask) != kNoClass) {
                const std::uint16_t l = classes[r.classIndex & kClassIndexMask].newLabel;
                if (l != r.label && !(r.label & kLabelKeep) && !(l & kLabelUndecided) && !Excluded(r)) r.label = l;
            }
            // Set for every beat, relabelled or not, because RelabelFromClasses later falls back
            // to this value.
            r.previousLabel = r.label;
        }
    });
}

// Starts from previousLabel rather than the current label, so an earlier re-classification leaves
// no trace. Only classes in state 1 hand out newLabel; beats of other classes return to their
// analysed label.
bool RelabelFromClasses(FileHandle file, CLASS_ENTRY* classes) {
    // This changes the caller's table before the walk starts, so it stays changed even when the
    // walk fails.
    for (int c = 0; c < kClassEntries; ++c)
        if (classes[c].state == 0) classes[c].newLabel = classes[c].label;
    return WalkBeatBlocks(file, true, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int k = 0; k < block.count; ++k) {
            BEAT_RECORD& r = block.records[k];
            if (Excluded(r) || (r.label & kLabelKeep)) continue;
            const CLASS_ENTRY& c = ClassOf(classes, r);
            // Clears bits 8 and 9: a previousLabel of 0x0304 gives 0x0004.
            const std::uint16_t analysed = r.previousLabel & kLabelFlagsKept;
            if (c.state == 1)
                r.label = (c.newLabel & kLabelUndecided) ? analysed : c.newLabel;
            else
                r.label = analysed;
        }
    });
}

// Higher noise limits ask for a longer run and allow a shorter gap. A sum of 50 gives {1, 1}: two
// beats in the run, one in the gap. From 100 on, maximumGap 0 lets no gap pass.
RUN_LIMITS RunLimitsFor(int s) {
    if (s >= 100) return {4, 0};
    if (s >= 80) return {3, 1};
    if (s >= 60) return {2, 1};
    if (s >= 40) return {1, 1};
    if (s >= 20) return {1, 2};
    return {1, 4};
}

// Each block gets a noise pass, then a run pass over the labels just set. Runs are not followed
// from one block into the next.
bool RelabelShortRuns(FileHandle file, CLASS_ENTRY* classes, const std::uint8_t noiseLimit[2]) {
    for (int c = 0; c < kClassEntries; ++c) classes[c].counter[0] = classes[c].counter[1] = 0;
    const RUN_LIMITS limits = RunLimitsFor(noiseLimit[0] + noiseLimit[1]);
    const bool ok = WalkBeatBlocks(file, true, [&](BEAT_BLOCK& block, std::uint32_t) {
        // Noise pass.
        for (int k = 0; k < block.count; ++k) {
            BEAT_RECORD& r = block.records[k];
            CLASS_ENTRY& c = ClassOf(classes, r);
            if (c.population == 0) continue;
            if (r.label & (kLabelA | kLabelKeep)) {
                // Kept beats count with the artefacts, so they don't stop their class from
                // reaching its full population below.
                ++c.counter[0];
            } else if (!Excluded(r) && r.noiseScore[0] + r.shapeNoiseScore[0] > noiseLimit[0] &&
                       r.noiseScore[1] + r.shapeNoiseScore[1] > noiseLimit[1]) {
                r.label = kLabelA;
                ++c.counter[0];
            } else {
                ++c.counter[1];
            }
        }
        // Run pass: a short gap between artefact runs becomes artefact.
        int runFirst = -1, runLast = -1, gapFirst = -1;
        for (int k = 0; k < block.count; ++k) {
            const bool artefact = (block.records[k].label & kLabelA) != 0;
            if (!artefact) {
                if (runFirst >= 0 && gapFirst < 0) gapFirst = k;
                continue;
            }
            if (gapFirst >= 0) {
                const int gapLast = k - 1;
                // With limits {1, 1}, artefacts at 3, 4 and 6 fill beat 5: 4 - 3 >= 1 and 5 - 5 <
                // 1.
                if (runLast - runFirst >= limits.minimumRun && gapLast - gapFirst < limits.maximumGap) {
                    for (int g = gapFirst; g <= gapLast; ++g) {
                        BEAT_RECORD& r = block.records[g];
                        if (Excluded(r)) continue;
                        r.label = kLabelA;
                        CLASS_ENTRY& c = ClassOf(classes, r);
                        if (c.population == 0) continue;
                        ++c.counter[0];
                        // The beat moves from one counter to the other; the test keeps counter[1]
                        // from passing below zero.
                        if (c.counter[1] > 0) --c.counter[1];
                    }
                }
                // The next run starts here even if the gap was filled, so the beats before it add
                // nothing to its length.
                runFirst = k;
                gapFirst = -1;
            } else if (runFirst < 0) {
                runFirst = k;
            }
            runLast = k;
        }
    });
    for (int c = 0; c < kClassEntries; ++c) {
        CLASS_ENTRY& e = classes[c];
        // Only undecided-by-state classes (state 0) turn into artefact classes, and only when
        // counter[0] covers the whole population.
        if (e.state == 0 && e.newLabel != 1 && e.counter[0] == e.population) e.newLabel = kLabelA;
    }
    return ok;
}

bool StoreClassTable(FileHandle file, const CLASS_ENTRY* classes) {
    ANALYSIS_FILE_HEADER h;
    long size = 0;
    if (!ReadAnalysisHeader(file, &h, &size)) return false;
    // An offset inside the header would overwrite it; one equal to size passes and puts the table
    // at the file's end.
    if (h.classTableOffset < kAnalysisHeaderSize || static_cast<long>(h.classTableOffset) > size) return false;
    std::vector<std::uint8_t> bytes(kClassTableSize);
    EncodeClassTable(classes, bytes.data());
    // Written as one item, so success is a count of 1, not a number of bytes.
    return xFileSeek(file, static_cast<long>(h.classTableOffset), 0) == 0 &&
           f_FileWrite(bytes.data(), kClassTableSize, 1, file) == 1;
}
