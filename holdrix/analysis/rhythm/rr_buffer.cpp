// The RR buffer rewrite: the beats, labels and class marks that a recording's stored beat
// list holds are carried onto the beats of a new analysis.
//   LoadRrBuffer, MixClassOfLabel, TransferRrBuffer, ChgTheRR_Buff
//   (inside: NewInsertedBeat, ANALYSED_BEATS, InsertionPass, AlignmentPass)
#include "holdrix/analysis/rhythm/rr_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/info_block.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr const char* kOverflowJournal = "  ->-> ChgTheRR_Buff(1) error";
constexpr const char* kUnmatchedJournal = "  ->-> ChgTheRR_Buff(2) error";

int RrOf(std::uint16_t word) { return (word >> 1) & 0x3FF; }

std::uint16_t WithRr(std::uint16_t word, int rr) {
    return static_cast<std::uint16_t>((word & ~0x07FEu) | ((static_cast<unsigned>(rr) & 0x3FF) << 1));
}

// The beat a buffer entry puts into a slot: the slot's former content with the fields of
// an inserted beat.
BEAT_RECORD NewInsertedBeat(BEAT_RECORD beat, const RR_BUFFER_ENTRY& e, int rr) {
    beat.rrWord = static_cast<std::uint16_t>((e.w0 & 0xF800) | ((rr & 0x3FF) << 1));
    beat.label = beat.previousLabel = e.w1;
    beat.classIndex = 0;
    beat.mixItem = kMixItemInserted;
    beat.classNumber = 0;
    beat.classCode = static_cast<std::uint16_t>(e.w1 & 0x307F);
    beat.spikeIndex = 0;
    beat.spikeCount = 0;
    beat.bytes14[0] = beat.bytes14[1] = 0;                   // ST codes
    beat.bytes14[2] = beat.bytes14[5] = beat.bytes14[8] = 0;  // ST average present
    return beat;
}

std::uint32_t Distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

bool IsInserted(const RR_BUFFER_ENTRY& e) { return (e.w2 & kRrInsertedMask) == kRrInserted; }

// The analysed beats as the new analysis found them, each with whether a buffer beat has
// taken it already.
struct ANALYSED_BEATS {
    std::vector<std::uint32_t> positions;
    std::vector<bool> taken;

    explicit ANALYSED_BEATS(const BEAT_BLOCK_LIST& blocks) {
        for (const BEAT_BLOCK& block : blocks) {
            std::uint32_t p = block.basePosition;
            for (int i = 0; i < block.count; ++i) {
                p += static_cast<std::uint32_t>(RrOf(block.records[i].rrWord));
                positions.push_back(p);
            }
        }
        taken.assign(positions.size(), false);
    }
    // Takes the nearest beat within the match distance of q that no buffer beat took; false
    // when there is none.
    bool Take(std::uint32_t q) {
        const auto at = std::lower_bound(positions.begin(), positions.end(), q);
        std::size_t best = positions.size();
        const auto consider = [&](std::size_t i) {
            if (taken[i] || Distance(positions[i], q) >= static_cast<std::uint32_t>(kRrBufferMatch)) return;
            if (best == positions.size() || Distance(positions[i], q) < Distance(positions[best], q)) best = i;
        };
        const std::size_t from = static_cast<std::size_t>(at - positions.begin());
        for (std::size_t i = from; i < positions.size() && positions[i] - q < static_cast<std::uint32_t>(kRrBufferMatch); ++i)
            consider(i);
        for (std::size_t i = from; i > 0 && q - positions[i - 1] < static_cast<std::uint32_t>(kRrBufferMatch); --i)
            consider(i - 1);
        if (best == positions.size()) return false;
        taken[best] = true;
        return true;
    }
};

// Pass 1: each inserted buffer beat goes in front of the first analysed beat behind it.
// The entries come in position order, so the blocks are walked once for all of them.
// An inserted beat that the new analysis has already (an analysed beat within the match
// distance) is not inserted again; but an analysed beat near a beat the earlier analysis
// found is that beat's, so the operator's insert a few samples beside a found beat stays.
void InsertionPass(const std::vector<RR_BUFFER_ENTRY>& entries, BEAT_BLOCK_LIST& blocks,
                   std::vector<bool>& changed, RR_TRANSFER_RESULT* out) {
    ANALYSED_BEATS analysed(blocks);
    for (const RR_BUFFER_ENTRY& e : entries)
        if (!IsInserted(e)) analysed.Take(e.position);
    std::size_t b = 0;
    int k = 0;
    std::uint32_t blockSum = blocks.empty() ? 0 : blocks[0].basePosition;  // position of beat k - 1
    bool havePrevious = false;
    std::uint32_t previous = 0;  // position of the analysed (or inserted) beat before the cursor
    for (const RR_BUFFER_ENTRY& e : entries) {
        if (!IsInserted(e)) continue;
        const std::uint32_t q = e.position;
        if (analysed.Take(q)) continue;
        // The cursor moves to the first beat whose position exceeds q.
        while (b < blocks.size()) {
            if (k >= blocks[b].count) {
                ++b;
                k = 0;
                if (b < blocks.size()) blockSum = blocks[b].basePosition;
                continue;
            }
            const std::uint32_t p = blockSum + static_cast<std::uint32_t>(RrOf(blocks[b].records[k].rrWord));
            if (p > q) break;
            previous = p;
            havePrevious = true;
            blockSum = p;
            ++k;
        }
        // On the very sample of a beat it would have no interval of its own.
        if (havePrevious && q == previous) continue;
        if (b < blocks.size()) {
            BEAT_BLOCK& block = blocks[b];
            const std::uint32_t p = blockSum + static_cast<std::uint32_t>(RrOf(block.records[k].rrWord));
            const int oldRr = RrOf(block.records[k].rrWord);
            const int newRr = oldRr - static_cast<int>(p - q);
            if (block.count >= kBeatSlotsPerBlock) {
                ShowMessageBox(nullptr, "in ChgTheRR_Buff(1)!", "FATAL ERROR", 0);
                WriteJournal(kOverflowJournal);
                out->result = 0;
                return;
            }
            if (newRr <= 0) {  // q lies before the block's base: no slot has room for it
                WriteJournal(kOverflowJournal);
                ++out->leftOut;
                continue;
            }
            for (int j = block.count; j > k; --j) block.records[j] = block.records[j - 1];
            ++block.count;
            block.records[k + 1].rrWord = WithRr(block.records[k + 1].rrWord, static_cast<int>(p - q));
            block.records[k] = NewInsertedBeat(block.records[k], e, newRr);
            changed[b] = true;
            ++out->inserted;
            continue;  // the cursor stays on the new beat; the next entry lies behind it
        }
        // Behind the last analysed beat: appended to the last block when it has room and the
        // interval fits the RR bits, else left out.
        if (blocks.empty()) {
            WriteJournal(kOverflowJournal);
            ++out->leftOut;
            continue;
        }
        BEAT_BLOCK& last = blocks.back();
        const std::uint32_t lastPosition = havePrevious ? previous : last.basePosition;
        const std::uint32_t rr = q - lastPosition;
        if (last.count >= kBeatSlotsPerBlock || rr == 0 || rr > 1023) {
            WriteJournal(kOverflowJournal);
            ++out->leftOut;
            continue;
        }
        last.records[last.count] = NewInsertedBeat(BEAT_RECORD{}, e, static_cast<int>(rr));
        ++last.count;
        changed[blocks.size() - 1] = true;
        ++out->inserted;
        // The cursor stays at the end; the appended beat is the one before it now.
        b = blocks.size() - 1;
        k = last.count;
        blockSum = q;
        previous = q;
        havePrevious = true;
    }
}

void TakeBufferBeat(BEAT_RECORD& beat, const RR_BUFFER_ENTRY& e, QRSMIX_ITEM* items, std::uint32_t itemCount) {
    if (beat.mixItem == kMixItemInserted) return;
    beat.rrWord = static_cast<std::uint16_t>((e.w0 & 0xF800) | (beat.rrWord & 0x07FF));
    beat.label = beat.previousLabel = e.w1;
    beat.classNumber = static_cast<std::int16_t>(e.w2 & 0x3FFF);
    beat.classCode = static_cast<std::uint16_t>(e.w1 & 0x307F);
    if (beat.mixItem < itemCount && items) {
        QRSMIX_ITEM& item = items[beat.mixItem];
        item.classIndex = e.w2 & 0x3FFFu;
        item.classCode = beat.classCode;
        item.mark = 0;
    }
}

// Pass 2: every beat takes the buffer beat within the match distance; the others are
// marked in the QRS-mix list by their own label.
void AlignmentPass(const std::vector<RR_BUFFER_ENTRY>& entries, BEAT_BLOCK_LIST& blocks,
                   std::vector<bool>& changed, QRSMIX_ITEM* items, std::uint32_t itemCount, RR_TRANSFER_RESULT* out) {
    const std::size_t n = entries.size();
    std::size_t k = 0;
    for (std::size_t b = 0; b < blocks.size() && k < n; ++b) {
        BEAT_BLOCK& block = blocks[b];
        std::uint32_t p = block.basePosition;
        for (int i = 0; i < block.count && k < n; ++i) {
            BEAT_RECORD& beat = block.records[i];
            p += static_cast<std::uint32_t>(RrOf(beat.rrWord));
            std::size_t j = k;
            while (j + 1 < n && Distance(p, entries[j + 1].position) < Distance(p, entries[j].position)) ++j;
            if (Distance(p, entries[j].position) < static_cast<std::uint32_t>(kRrBufferMatch)) {
                TakeBufferBeat(beat, entries[j], items, itemCount);
                changed[b] = true;
                ++out->matched;
                k = j + 1;
                continue;
            }
            // Unmatched: the list goes on from the last entry before the beat.
            if (entries[j].position > p && j > k) --j;
            k = j;
            if (beat.mixItem == kMixItemInserted) {
                ShowMessageBox(nullptr, "in ChgTheRR_Buff(2)!", "ERROR", 0);
                WriteJournal(kUnmatchedJournal);
                ++out->unmatchedInserted;
            } else if (beat.mixItem < itemCount && items) {
                const MIX_CLASS c = MixClassOfLabel(beat.label);
                items[beat.mixItem].classIndex = c.mark;
                items[beat.mixItem].classCode = c.code;
                beat.classNumber = static_cast<std::int16_t>(c.mark);
                beat.classCode = c.code;
                changed[b] = true;
            }
        }
    }
}

}  // namespace

MIX_CLASS MixClassOfLabel(std::uint16_t label) {
    if (label & 0x1001) return {255, 4096};
    if (label & 0x0004) return {250, static_cast<std::uint16_t>((label & 0x0010) ? 20 : 6)};
    switch (label) {
        case 0x0002: return {248, 2};
        case 0x0008: return {252, 8};
        case 0x0010: return {249, 16};
        case 0x0020: return {251, 32};
        case 0x0040: return {253, 64};
        default: return {254, 8192};
    }
}

bool LoadRrBuffer(FileHandle recording, std::vector<RR_BUFFER_ENTRY>* entries, std::string* why) {
    entries->clear();
    std::uint8_t words[8];
    if (xFileSeek(recording, 0, 2) != 0) {
        *why = "the recording cannot be read";
        return false;
    }
    const long size = xFileTell(recording);
    if (size < kInfoBlockOffset + static_cast<long>(kInfoBlockSize) ||
        xFileSeek(recording, kInfoBlockOffset + static_cast<long>(kIbDataEnd), 0) != 0 ||
        xFileRead(words, sizeof words, 1, recording) != 1) {
        *why = "the recording is too short for its info block";
        return false;
    }
    const std::uint64_t at = GetU32(words), records = GetU32(words + 4);
    if (records == 0) return true;
    if (at < static_cast<std::uint64_t>(kInfoBlockOffset) + kInfoBlockSize ||
        at + records * kCompactBlockSize > static_cast<std::uint64_t>(size)) {
        *why = "the RR buffer (" + std::to_string(records) + " records at " + std::to_string(at) +
               ") does not fit the recording";
        return false;
    }
    std::vector<std::uint8_t> bytes(kCompactBlockSize);
    auto block = std::make_unique<COMPACT_BEAT_BLOCK>();
    try {
        entries->reserve(static_cast<std::size_t>(records) * kCompactBeatsPerBlock);
    } catch (const std::bad_alloc&) {
        *why = "ih_rr_fp malloc error!";
        return false;
    }
    std::uint32_t position = 0;
    for (std::uint64_t r = 0; r < records; ++r) {
        if (xFileSeek(recording, static_cast<long>(at + r * kCompactBlockSize), 0) != 0 ||
            xFileRead(bytes.data(), kCompactBlockSize, 1, recording) != 1) {
            *why = "RR buffer record " + std::to_string(r) + " cannot be read";
            return false;
        }
        const std::uint16_t count = GetU16(bytes.data() + 4);
        if (count > kCompactBeatsPerBlock) {
            *why = "RR buffer record " + std::to_string(r) + " holds " + std::to_string(count) + " items";
            entries->clear();
            return false;
        }
        DecodeCompactBlock(bytes.data(), block.get());
        if (r == 0) position = block->headWord;
        for (int i = 0; i < count; ++i) {
            const COMPACT_BEAT& c = block->beat[i];
            position += static_cast<std::uint32_t>(RrOf(c.beatWord));
            entries->push_back(RR_BUFFER_ENTRY{position, c.beatWord, c.label, c.classWord});
        }
    }
    return true;
}

RR_TRANSFER_RESULT TransferRrBuffer(const std::vector<RR_BUFFER_ENTRY>& entries, BEAT_BLOCK_LIST& blocks,
                                    QRSMIX_ITEM* items, std::uint32_t itemCount) {
    RR_TRANSFER_RESULT out;
    std::vector<bool> changed(blocks.size(), false);
    if (!entries.empty()) {
        InsertionPass(entries, blocks, changed, &out);
        if (out.result == 1) AlignmentPass(entries, blocks, changed, items, itemCount, &out);
    }
    for (std::uint32_t b = 0; b < changed.size(); ++b)
        if (changed[b]) out.changedBlocks.push_back(b);
    return out;
}

int ChgTheRR_Buff(FileHandle recording, FileHandle analysisFile, QRSMIX_ITEM* items, std::uint32_t itemCount) {
    std::vector<RR_BUFFER_ENTRY> entries;
    std::string why;
    if (!LoadRrBuffer(recording, &entries, &why)) {
        if (why.find("malloc") != std::string::npos) {
            ShowMessageBox(nullptr, why.c_str(), "ERROR", 0);
            return -1;
        }
        WriteJournal(("  ->-> ChgTheRR_Buff: " + why).c_str());
        return 1;
    }
    if (entries.empty()) return 1;
    BEAT_BLOCK_LIST blocks;
    try {
        ANALYSIS_FILE_HEADER h;
        if (!ReadAnalysisHeader(analysisFile, &h, nullptr)) return 1;
        blocks.reserve((h.beatListEnd - h.beatListStart) / kBeatBlockSize);
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "not enough memory (122)!", "ERROR", 0);
        return -1;
    }
    if (!WalkBeatBlocks(analysisFile, false, [&](BEAT_BLOCK& block, std::uint32_t) { blocks.push_back(block); }))
        return 1;
    const RR_TRANSFER_RESULT r = TransferRrBuffer(entries, blocks, items, itemCount);
    if (!r.changedBlocks.empty()) {
        std::size_t next = 0;
        WalkBeatBlocks(analysisFile, true, [&](BEAT_BLOCK& block, std::uint32_t index) {
            if (next < r.changedBlocks.size() && r.changedBlocks[next] == index) {
                block = blocks[index];
                ++next;
            }
        });
    }
    return r.result;
}
