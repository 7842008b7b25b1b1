// Beat insertion and relabelling at the cursor marks of a strip pane.
//   BeatMarkOfLabel, InsertBeatAtCursor, RelabelBeatsInRange, and the blocks' walk
#include "holdrix/review/beat_edits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/qrs_mix.h"
#include "holdrix/review/result_edit.h"
#include "holdrix/review/wait_cursor.h"
#include "holdrix/review/review_services.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"

namespace {

// Beat record fields written here.
constexpr std::size_t kWord0 = 0, kSecondLabel = 2, kLabel = 4, kTemplateRef = 12, kWord14 = 14, kMixItem = 132,
                      kMarkClass = 136, kClassCode = 138, kSpikeIndex = 160, kSpikeCount = 164;
constexpr std::uint16_t kRrBits = 0x7FF;      // RR in half samples (4 ms)
// The five bits above the RR. Together with kRrBits they cover the whole word, so masking with one
// of them lets the RR be replaced while the flags stay, or the other way round.
constexpr std::uint16_t kFlagBits = 0xF800;
// Belongs to word 0 of a record. kLabelA has the same value but belongs to the label words, so the
// two must not be mixed up.
constexpr std::uint16_t kEdited = 0x1000;
constexpr std::uint16_t kFibrillation = 0x2000;

// Does no range check: callers first hold the block's count against kBeatSlotsPerBlock.
std::uint8_t* Record(std::uint8_t* block, int i) { return block + kBeatBlockHeadSize + i * kBeatRecordSize; }
// Signed, so that the -2 an inserted beat gets in kMixItem reads as negative and not as a huge
// item number.
std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
void PutI16(std::uint8_t* p, int v) { PutU16(p, static_cast<std::uint16_t>(v)); }

// The beat blocks of the edit's file: from header word 1 to word 5, whole blocks that
// lie inside the file.
bool BlockSpan(FileHandle file, long* start, long* end) {
    std::uint8_t header[kAnalysisHeaderSize];
    if (xFileSeek(file, 0, 2) != 0) return false;
    const long size = xFileTell(file);
    // The size was taken at the file's end, so the position has to go back to 0 before the header
    // is read. The two offsets stand at bytes 1 and 5, unaligned, and are therefore fetched with
    // GetU32 from the bytes.
    if (xFileSeek(file, 0, 0) != 0 || xFileRead(header, sizeof header, 1, file) != 1) return false;
    *start = static_cast<long>(GetU32(header + 1));
    *end = std::min(static_cast<long>(GetU32(header + 5)), size);
    // Equal start and end pass as an empty list; a start inside the header is refused.
    return *start >= static_cast<long>(kAnalysisHeaderSize) && *end >= *start;
}

bool ReadBlock(FileHandle file, long at, std::uint8_t* block) {
    return xFileSeek(file, at, 0) == 0 && xFileRead(block, kBeatBlockSize, 1, file) == 1;
}
// The block goes back whole to the offset it was read from, so the neighbouring blocks keep their
// places. It counts as one item, so a partial write reports false.
bool WriteBlock(FileHandle file, long at, const std::uint8_t* block) {
    return xFileSeek(file, at, 0) == 0 && f_FileWrite(block, kBeatBlockSize, 1, file) == 1;
}

DRAW_WIN_TYPE* CurrentPane(RECORD_DOC_TYPE* doc) {
    return DocPane(doc, doc->focusedPane);
}

// The mark of every edit: the re-analysis is asked for and the pane reads its beats again.
void EditDone(DRAW_WIN_TYPE* pane) {
    MarkClassEdit();
    if (pane) pane->reloadBeats = 1;
}

// S takes 20 when the beat was B-flavoured (0x10), else 6.
std::uint16_t StoredS(std::uint16_t oldLabel) { return (oldLabel & kLabelB) ? 20 : 6; }

// Mode 10: the ST trend's beat list (RR in half samples from the recording's start).
int RelabelStBeats(RECORD_DOC_TYPE* doc, long lo, long hi, int label) {
    ST_TREND_TYPE* st = doc->stTrend;
    if (!st) return 1;
    // Only N, S and B have a value in this list; with another label the function leaves without
    // touching a beat.
    const std::uint8_t value = label == kLabelN ? 3 : label == kLabelS ? 5 : label == kLabelB ? 1 : 0;
    if (!value) return 1;
    // The sum stays in half samples and is halved only for the comparison, so rounding does not
    // add up: RRs of 201 and 202 give 403 and the time 201, where halving each one first would
    // give 100 + 101 = 201 but drift on longer runs of odd RRs.
    std::uint64_t halves = 0;
    bool changed = false;
    const std::size_t n = std::min<std::size_t>(st->beatCount, st->STB.size());
    for (std::size_t i = 0; i < n; ++i) {
        halves += st->STB[i].rr & kRrBits;
        const long t = static_cast<long>(halves / 2);
        // Both borders belong to the range. The times never fall, so the first beat past hi ends
        // the walk.
        if (t < lo) continue;
        if (t > hi) break;
        st->STB[i].usable = value;
        changed = true;
    }
    if (changed) {
        st->recompute = 1;
        st->leadChanged = 1;
        EditDone(CurrentPane(doc));
    }
    return 1;
}

}  // namespace

// Expects a single label bit; a combination such as 6 falls to the default. oldLabel matters for S
// alone: with 0x10 set in it the result is {243, 20}, otherwise {243, 6}.
BEAT_MARK BeatMarkOfLabel(int label, std::uint16_t oldLabel) {
    switch (label) {
    case kLabelA: return {247, 0x1000};
    case kLabelS: return {243, StoredS(oldLabel)};
    case kLabelN: return {241, 2};
    case kLabelV: return {245, 8};
    case kLabelB: return {242, 16};
    case kLabelF: return {244, 32};
    case kLabelP: return {246, 64};
    default: return {254, 0x2000};
    }
}

// Adds up RRs to the first beat later than the cursor and splits that beat's RR in two, so later
// beats keep their times. With a block starting at sample 1000, RRs of 200 and 200 and the cursor
// at 1150, the beats lie at 1100 and 1200; the second keeps 2400 - 2300 = 100 and the new beat
// gets the other 100, which puts it at 1150.
int InsertBeatAtCursor(RECORD_DOC_TYPE* doc, int label) {
    if (!doc || doc->form != kDocFormX) return 0;
    DRAW_WIN_TYPE* pane = CurrentPane(doc);
    if (!pane) return 0;
    const long cursor = pane->rangeStart;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize + 10]);
    if (!block) return 0;
    WAIT_CURSOR_SCOPE wait;
    RESULT_EDIT edit;
    // From here on each way out passes through EndResultEdit, with false where no block was
    // written.
    if (!BeginResultEdit(&edit, doc, 'Y')) return 0;
    long start = 0, end = 0;
    if (!BlockSpan(edit.file, &start, &end)) {
        EndResultEdit(&edit, false);
        return 0;
    }
    for (long at = start; at + static_cast<long>(kBeatBlockSize) <= end; at += static_cast<long>(kBeatBlockSize)) {
        if (!ReadBlock(edit.file, at, block.get())) break;
        std::uint8_t* b = block.get();
        const int count = GetU16(b + 4);
        if (count > kBeatSlotsPerBlock) break;  // a damaged block ends the list
        // Each block carries its own start in samples, so the sum begins afresh here and does not
        // depend on the blocks before.
        std::int64_t halves = 2 * static_cast<std::int64_t>(GetU32(b));
        for (int k = 0; k < count; ++k) {
            const std::uint16_t w0 = GetU16(Record(b, k) + kWord0);
            const int rr = w0 & kRrBits;
            halves += rr;
            if (halves / 2 <= cursor) continue;
            if (count == kBeatSlotsPerBlock) {
                EndResultEdit(&edit, false);
                ShowMessageBox(MainWindow,
                               "The beat cannot be inserted here: the beats of this stretch already fill their block "
                               "of the result file (108 beats). The beats are as they were.",
                               "Warning!", 0);
                return 0;
            }
            // The old beat keeps the part of its RR after the cursor, the new one the rest;
            // a cursor on a beat's own time would give the new beat no RR at all.
            const int after = static_cast<int>(halves - 2 * static_cast<std::int64_t>(cursor));
            const int before = rr - after;
            // Also reached when the cursor lies at or before the start of this block: the first
            // beat's RR then does not reach back past the cursor.
            if (before <= 0) {
                EndResultEdit(&edit, false);
                return 1;
            }
            // Source and target overlap, hence memmove. With 5 beats and k = 2, records 2 to 4
            // move to 3 to 5, and the full-block test above guarantees the free slot. Slot k still
            // holds a copy of the following beat, so fields not written below are inherited from
            // it.
            std::memmove(Record(b, k + 1), Record(b, k), static_cast<std::size_t>(count - k) * kBeatRecordSize);
            PutU16(b + 4, static_cast<std::uint16_t>(count + 1));
            std::uint8_t* old = Record(b, k + 1);
            std::uint8_t* added = Record(b, k);
            PutU16(old + kWord0, static_cast<std::uint16_t>((w0 & kFlagBits) | after));
            // Of the old flags only the fibrillation bit passes to the new beat; the others stay
            // with the beat they were set on. before is smaller than rr, so it cannot reach into
            // the flag bits.
            std::uint16_t word0 = static_cast<std::uint16_t>(kEdited | (w0 & kFibrillation) | before);
            const std::uint16_t following = GetU16(old + kLabel);
            // Bits 0x300 come from the following beat, the rest from the command. S is stored as 6
            // here, so S before a beat labelled 0x102 gives 0x106.
            std::uint16_t newLabel = static_cast<std::uint16_t>((following & 0x300) | (label == kLabelS ? 6 : label));
            std::uint16_t second = newLabel;
            // An S beat does not keep the fibrillation flag. The second label records the change
            // with 0x100, the first label only while the QRS mix is in use.
            if (label == kLabelS && (word0 & kFibrillation)) {
                word0 &= static_cast<std::uint16_t>(~kFibrillation);
                second |= 0x100;
                if (QrsMixInUse) newLabel |= 0x100;
            }
            PutU16(added + kWord0, word0);
            PutU16(added + kLabel, newLabel);
            PutU16(added + kSecondLabel, second);
            // The mask drops the 0x300 bits, so a label of 0x106 gives class code 6.
            PutU16(added + kClassCode, static_cast<std::uint16_t>(newLabel & 0x307F));
            // These values were copied from the following beat and do not hold for the new one.
            PutU16(added + kTemplateRef, 0);
            PutU16(added + kWord14, 0);
            added[16] = added[19] = added[22] = 0;
            PutI16(added + kMarkClass, 0);
            PutU32(added + kSpikeIndex, 0);
            added[kSpikeCount] = 0;
            // Negative means no mix item: a later relabel then leaves this beat's mark class and
            // class code alone.
            PutU32(added + kMixItem, static_cast<std::uint32_t>(-2));
            const bool written = WriteBlock(edit.file, at, b);
            // EndResultEdit stands first in the condition so that the edit is closed even after a
            // failed write.
            if (EndResultEdit(&edit, written, kEditAsksClass) && written) EditDone(pane);
            return 1;
        }
    }
    EndResultEdit(&edit, false);
    return 1;
}

// Walks the blocks as the insertion does, changes the beats between the markers in memory and
// writes back just the blocks that hold such a beat. Screen mode 21 edits the fibrillation flag
// instead of setting the label.
int RelabelBeatsInRange(RECORD_DOC_TYPE* doc, int label) {
    if (!doc || doc->form != kDocFormX) return 0;
    DRAW_WIN_TYPE* pane = CurrentPane(doc);
    if (!pane) return 0;
    const long lo = std::min(pane->rangeStart, pane->rangeEnd), hi = std::max(pane->rangeStart, pane->rangeEnd);
    if (doc->screenMode == 10) return RelabelStBeats(doc, lo, hi, label);
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize + 10]);
    if (!block) return 0;
    WAIT_CURSOR_SCOPE wait;
    RESULT_EDIT edit;
    if (!BeginResultEdit(&edit, doc, 'Y')) return 0;
    long start = 0, end = 0;
    bool anyChanged = false, ok = true, past = false;
    // Without a usable span the loop is skipped, and the edit is still closed by the one
    // EndResultEdit below.
    if (!BlockSpan(edit.file, &start, &end)) past = true;
    const bool sFib = doc->screenMode == 21;
    for (long at = start; !past && at + static_cast<long>(kBeatBlockSize) <= end; at += static_cast<long>(kBeatBlockSize)) {
        std::uint8_t* b = block.get();
        if (!ReadBlock(edit.file, at, b)) break;
        const int count = GetU16(b + 4);
        if (count > kBeatSlotsPerBlock) break;
        std::int64_t halves = 2 * static_cast<std::int64_t>(GetU32(b));
        bool changed = false;
        for (int k = 0; k < count; ++k) {
            std::uint8_t* r = Record(b, k);
            std::uint16_t w0 = GetU16(r + kWord0);
            halves += w0 & kRrBits;
            const long t = static_cast<long>(halves / 2);
            if (t < lo) continue;
            // past stops the outer loop, but only after this block's earlier changes have been
            // written below.
            if (t > hi) {
                past = true;
                break;
            }
            // Kept before anything is written, since the S code and the blocked case depend on the
            // label the beat had.
            const std::uint16_t oldLabel = GetU16(r + kLabel);
            std::uint16_t second = GetU16(r + kSecondLabel);
            const bool mixed = QrsMixInUse && GetI32(r + kMixItem) >= 0;
            if (sFib) {
                if (label == kLabelN) {
                    w0 &= static_cast<std::uint16_t>(~kFibrillation);
                    second = static_cast<std::uint16_t>((second | 0x100) & ~0x200);
                } else if (!((w0 & kEdited) && (oldLabel & kLabelS))) {
                    w0 |= kFibrillation;
                    // A mixed S beat loses its S when it becomes fibrillation: label 20 turns into
                    // 16 with mark class 238, label 6 into 2 with 237.
                    if (mixed && (oldLabel & kLabelS)) {
                        const bool blocked = oldLabel & kLabelB;
                        PutU16(r + kLabel, blocked ? 16 : 2);
                        PutI16(r + kMarkClass, blocked ? 238 : 237);
                        PutU16(r + kClassCode, blocked ? 16 : 2);
                    }
                    second = static_cast<std::uint16_t>((second | 0x200) & ~0x100);
                }
            } else {
                w0 |= kEdited;
                if (mixed) {
                    const BEAT_MARK m = BeatMarkOfLabel(label, oldLabel);
                    PutI16(r + kMarkClass, m.markClass);
                    PutU16(r + kClassCode, m.code);
                }
                // The new label replaces the whole word, so 0x100 and 0x200 of the old one go too;
                // the second label keeps its own.
                std::uint16_t newLabel = static_cast<std::uint16_t>(label);
                if (label == kLabelS) {
                    newLabel = StoredS(oldLabel);
                    if (w0 & kFibrillation) {
                        w0 &= static_cast<std::uint16_t>(~kFibrillation);
                        second |= 0x100;
                        if (QrsMixInUse) newLabel |= 0x100;
                    }
                }
                PutU16(r + kLabel, newLabel);
            }
            PutU16(r + kWord0, w0);
            PutU16(r + kSecondLabel, second);
            changed = true;
        }
        if (changed) {
            // A failed write ends the walk and makes the final EndResultEdit receive false, even
            // when earlier blocks were written.
            if (!WriteBlock(edit.file, at, b)) {
                ok = false;
                break;
            }
            anyChanged = true;
        }
    }
    const int ended = EndResultEdit(&edit, anyChanged && ok, kEditAsksClass);
    if (anyChanged && ok && ended) {
        EditDone(pane);
        if (doc->screenMode == 37 && IsQrsMixOpen()) ReloadQrsMix();
    }
    return 1;
}
