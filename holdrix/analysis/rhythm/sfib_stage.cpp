// The fibrillation marks and SVES labels on a result file: the compact list of all beats
// is built, steps A to E run over it, and each beat takes back its mark and label, with
// the QRS-mix class marks following a changed S label.
//   RhythmEntryOf, WriteBackRhythmEntry, AnalyseRhythm
#include <new>
#include <vector>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/fibrillation_marks.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/rhythm/rr_buffer.h"
#include "holdrix/analysis/rhythm/sfib_stage.h"
#include "holdrix/base/message_box.h"

// With the mix switch on, the S bit is cleared so that the fibrillation step decides it afresh.
// The record keeps its old label, which WriteBackRhythmEntry needs for comparison.
RHYTHM_ENTRY RhythmEntryOf(const BEAT_RECORD& r, bool mixSwitch) {
    RHYTHM_ENTRY e;
    e.word = r.rrWord;
    e.label = mixSwitch ? static_cast<std::uint16_t>(r.label & ~0x0004) : r.label;
    e.flags = 0;
    if (r.previousLabel & 0x0200) e.flags |= kEntryForcedFib;
    if (r.previousLabel & 0x0100) e.flags |= kEntryForcedNone;
    if (r.filteredAtrial[0] || r.filteredAtrial[1]) e.flags |= kEntryExcluded;
    return e;
}

void WriteBackRhythmEntry(const RHYTHM_ENTRY& e, bool mixSwitch, BEAT_RECORD& r) {
    if (e.flags & kEntryMarked)
        r.rrWord |= 0x2000;
    else
        r.rrWord &= static_cast<std::uint16_t>(~0x2000);
    // Taken before the overwrite: it still holds the S bit that RhythmEntryOf cleared in the
    // entry.
    const std::uint16_t before = r.label;
    r.label = e.label;
    if (!mixSwitch) return;
    // For these beats the class decides: its code replaces the low seven bits of the label,
    // whatever the step found.
    if (r.mixItem == kMixItemInserted || (r.rrWord & 0x1000)) {
        r.label = static_cast<std::uint16_t>((r.label & 0xFF80) + r.classCode);
        return;
    }
    const bool wasS = (before & 0x0004) != 0, isS = (r.label & 0x0004) != 0;
    // The S label is gone but the class still says S. A label of 6 that became 2 gives class 237
    // with code 2; with bit 0x0010 set it is 238 with code 16.
    if (wasS && !isS && (r.classCode & 0x0004)) {
        const bool b = (r.label & 0x0010) != 0;
        r.classNumber = static_cast<std::int16_t>(b ? 238 : 237);
        r.classCode = static_cast<std::uint16_t>(b ? 16 : 2);
    } else if (!wasS && isS && !(r.classCode & 0x0004)) {
        // The reverse case: a new S label on a class without S. Code 20 is 16 + 4, code 6 is 2 +
        // 4. If S did not change, the class stays as it is.
        r.classNumber = 239;
        r.classCode = static_cast<std::uint16_t>((r.label & 0x0014) == 0x0014 ? 20 : 6);
    }
}

// RhythmRun must hold the minutes, rhythm code and mix switch of this run before the call.
int AnalyseRhythm(FileHandle analysisFile) {
    ANALYSIS_FILE_HEADER h;
    if (!ReadAnalysisHeader(analysisFile, &h, nullptr)) return 1;
    const ANAL_PARMS_TYPE parms = DecodeAnalParms(h.parms);
    SFIB_VALUES values;
    values.minutes = RhythmRun.minutes;
    values.rhythmCode = RhythmRun.rhythmCode;
    values.svesThreshold = parms.svesPrematurity;
    values.asySeconds = parms.pauseSeconds;
    values.longThreshold = parms.longRr;
    const bool mixSwitch = RhythmRun.qrsMixSwitch != 0;
    const std::size_t blocks = (h.beatListEnd - h.beatListStart) / kBeatBlockSize;
    std::vector<RHYTHM_ENTRY> list;
    try {
        // Only a reservation estimated from the block count; the walk decides how many entries
        // there are.
        list.reserve((blocks * 3 + 3) * 180 / sizeof(RHYTHM_ENTRY));
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "not enough memory!", "ERROR", 0);
        return 1;
    }
    if (!WalkBeatBlocks(analysisFile, false, [&](BEAT_BLOCK& block, std::uint32_t) {
            for (int k = 0; k < block.count; ++k) list.push_back(RhythmEntryOf(block.records[k], mixSwitch));
        }))
        return 1;
    // Must neither reorder nor remove entries, since they find their records again by position
    // alone.
    SfibMarksAndLabels(list, values);
    std::size_t next = 0;
    // Visits the blocks as the first walk did, so entry number next belongs to record k; the size
    // check stops it at the end of the list.
    WalkBeatBlocks(analysisFile, true, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int k = 0; k < block.count && next < list.size(); ++k) WriteBackRhythmEntry(list[next++], mixSwitch, block.records[k]);
    });
    return 1;
}
