// Beat marks written from the strip panes, on the disk at once.
//   WalkToBeat, MarkUserEvent, SetBeatPrintMark
#include "holdrix/review/beat_marks.h"

#include <memory>
#include <new>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/analysis_summary.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/result_edit.h"

namespace {

enum class Match { kAtOrAfter, kExactly };

// Walks the beat blocks (positions as the strip loaders count them) to the first beat that
// matches, changes its first word by `change` and writes its block back through a result
// edit, on the disk at once (with the re-analysis `marks` of EndResultEdit). -1 without file or memory, else 1 when a beat was changed, 0
// when none matched.
template <typename Change>
int WalkToBeat(RECORD_DOC_TYPE* doc, long position, Match match, Change change, int marks) {
    if (!doc || doc->form != kDocFormX || !OpenDocFile(doc) || !doc->file) return -1;
    long listStart = 0, listEnd = 0;
    if (!BeatListSpan(doc, &listStart, &listEnd)) return -1;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) return -1;
    RESULT_EDIT edit;
    if (!BeginResultEdit(&edit, doc, 'Y')) return -1;
    int result = 0;
    for (long at = listStart; at + static_cast<long>(kBeatBlockSize) <= listEnd; at += static_cast<long>(kBeatBlockSize)) {
        if (xFileSeek(edit.file, at, 0) != 0 || xFileRead(block.get(), kBeatBlockSize, 1, edit.file) != 1) break;
        const int count = GetU16(block.get() + 4);
        if (count == 0 || count > 108) break;
        std::uint64_t halves = 2ull * GetU32(block.get());
        bool done = false;
        for (int i = 0; i < count && !done; ++i) {
            std::uint8_t* r = block.get() + kBeatBlockHeadSize + i * kBeatRecordSize;
            halves += GetU16(r) & 0x7FF;
            const long beat = static_cast<long>(halves / 2);
            if (match == Match::kExactly && beat > position) done = true;
            if (done || beat < position) continue;
            if (match == Match::kExactly && beat != position) continue;
            PutU16(r, change(GetU16(r)));
            result = xFileSeek(edit.file, at, 0) == 0 && f_FileWrite(block.get(), kBeatBlockSize, 1, edit.file) == 1;
            done = true;
        }
        if (done || count < 100) break;
    }
    if (!EndResultEdit(&edit, result == 1, marks)) return 0;
    return result;
}

std::uint32_t SecondsOfTheClock() {
    const plat::LocalTime t = plat::GetLocalTime();
    return static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
}

}  // namespace

int MarkUserEvent(RECORD_DOC_TYPE* doc, long position) {
    const int marked = WalkToBeat(doc, position, Match::kAtOrAfter,
                                  [](std::uint16_t w) { return static_cast<std::uint16_t>(w | 0xC000); }, kEditAsksEvent);
    if (marked < 0) return 0;
    if (marked == 1) {
        EventReanalysisNeeded = 1;
        ClassEditTime = SecondsOfTheClock();
        if (doc->panes[0]) doc->panes[0]->reloadBeats = 1;
    }
    return 1;
}

int SetBeatPrintMark(RECORD_DOC_TYPE* doc, long position, int on) {
    WalkToBeat(doc, position, Match::kExactly, [on](std::uint16_t w) {
        return static_cast<std::uint16_t>(on == 1 ? (w | 0x8000) : (w & ~0x8000));
    }, 0);
    return 1;
}
