// The document's beat list views: the beat window and the mark blocks (X form from the
// analysis file's beat blocks, D form read from the record file).
//   BEAT_BLOCK_WALK, WalkBeatBlockHeads, BeatListSpan, LoadBeatWindow, ReadMarkBlocks
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"

namespace {

// Turns the beat list of an analysis file into two views held in the document: the beats of a time
// window, and packed mark blocks for the whole list. Both walk the block heads first to learn
// which blocks count, then read those blocks in full and add up the steps in the beat words to get
// positions. The D form has its mark blocks ready in the record file, and they are copied as they
// stand. Each call clears the earlier result before it starts.
constexpr int kBeatsPerFullBlock = 100;
constexpr int kMaxBeatsPerBlock = 108;
static_assert(kBeatBlockHeadSize + kMaxBeatsPerBlock * kBeatRecordSize == kBeatBlockSize);

// One beat block of the list: its offset, base position (samples) and count.
struct BEAT_BLOCK_HEAD {
    long offset;
    std::uint32_t base;
    int count;
};

// The heads of the beat blocks between header u32 at 1 and u32 at 5, each lying within the
// analysis file; a count of 0 or above 108 ends the walk, a block under 100 is the last.
std::vector<BEAT_BLOCK_HEAD> WalkBeatBlockHeads(RECORD_DOC_TYPE* doc) {
    std::vector<BEAT_BLOCK_HEAD> heads;
    if (!doc->file) return heads;
    long start = 0;
    long end = 0;
    if (!BeatListSpan(doc, &start, &end)) return heads;
    // A block that would reach past the end of the list is left out, so a list cut short by the
    // file size yields only whole blocks.
    for (long at = start; at + static_cast<long>(kBeatBlockSize) <= end; at += static_cast<long>(kBeatBlockSize)) {
        std::uint8_t head[kBeatBlockHeadSize];
        if (xFileSeek(doc->file, at, 0) != 0 || xFileRead(head, sizeof head, 1, doc->file) != 1) break;
        const int count = GetU16(head + 4);
        if (count == 0 || count > kMaxBeatsPerBlock) break;
        heads.push_back({at, GetU32(head), count});
        if (count < kBeatsPerFullBlock) break;
    }
    return heads;
}

bool ReadBeatBlock(RECORD_DOC_TYPE* doc, const BEAT_BLOCK_HEAD& head, std::uint8_t* block) {
    return xFileSeek(doc->file, head.offset, 0) == 0 && xFileRead(block, kBeatBlockSize, 1, doc->file) == 1;
}

// Bits 8-11 of the label are cleared, then bits 12 and 13 of the beat word move into bits 10 and
// 11. Example: label 0x0F01 with word 0x3000 gives 0x0C01.
std::uint16_t WindowLabel(std::uint16_t label, std::uint16_t word) {
    return static_cast<std::uint16_t>((label & ~0x0F00) | (((word >> 12) & 1) << 10) | (((word >> 13) & 1) << 11));
}

// Keeps the step (bits 0-10) and bits 12 and 13 of the beat word, and rebuilds the other bits from
// the label. Label bits 1, 2 and 3 are tested in that order and the first one set wins: word
// 0x0190 with label 0x0006 gives 0x4190, not 0x8190.
std::uint16_t BeatMark(std::uint16_t word, std::uint16_t label) {
    std::uint16_t mark = word & 0x37FF;
    if (label & 0x1001) mark |= 0x0800;
    if (label & 0x0002)
        mark |= 0x4000;
    else if (label & 0x0004)
        mark |= 0x8000;
    else if (label & 0x0008)
        mark |= 0xD000;
    return mark;
}

int ReadDMarkBlocks(RECORD_DOC_TYPE* doc) {
    // Mark blocks are looked for only when the first header byte is at least 19 and byte 492 is
    // not zero; otherwise the reference at 493 is not used.
    if (doc->dHeader[0] < 19 || doc->dHeader[492] == 0 || !doc->file) return 0;
    const std::uint32_t reference = GetU32(doc->dHeader + 493);
    // The low word counts pages of 4096 bytes and the high word, without its top two bits, is the
    // offset in the page: 0x00100002 gives 2 x 4096 + 16 = 8208.
    long at = static_cast<long>((reference >> 16) & 0x3FFF) + static_cast<long>(reference & 0xFFFF) * 4096;
    std::uint8_t block[kMarkBlockSize];
    while (xFileSeek(doc->file, at, 0) == 0 && xFileRead(block, kMarkBlockSize, 1, doc->file) == 1) {
        // A first word of 65535 closes the chain and is not stored; a failed read at the end of
        // the file closes it too.
        if (GetU16(block) == 65535) break;
        doc->markBlocks.insert(doc->markBlocks.end(), block, block + kMarkBlockSize);
        ++doc->markBlockCount;
        at += static_cast<long>(kMarkBlockSize);
    }
    return static_cast<int>(doc->markBlockCount);
}

}  // namespace

// Both bounds are set even when the result is false, which happens when the list would start
// inside the analysis header. The end is cut to the analysis size, so walks stay within the file.
bool BeatListSpan(const RECORD_DOC_TYPE* doc, long* start, long* end) {
    *start = static_cast<long>(GetU32(doc->analysisHeader + 1));
    *end = static_cast<long>(GetU32(doc->analysisHeader + 5));
    if (*end > doc->analysisSize) *end = doc->analysisSize;
    return *start >= static_cast<long>(kDocAnalysisHeaderSize);
}

int LoadBeatWindow(RECORD_DOC_TYPE* doc, std::uint32_t from) {
    doc->beatWindow.clear();
    doc->beatWindowCount = 0;
    if (doc->form != kDocFormX || !OpenDocFile(doc) || !doc->file) return 0;
    const std::vector<BEAT_BLOCK_HEAD> heads = WalkBeatBlockHeads(doc);
    // Start at the last block whose base lies below from; the running index counts the
    // beats of the blocks before it.
    std::size_t first = 0;
    std::uint32_t index = 0;
    // With bases 0, 1000 and 2000, 100 beats in each block and from 1500, the walk stops at the
    // third block: reading starts in the second with index 100.
    for (std::size_t b = 1; b < heads.size() && heads[b].base < from; ++b) {
        index += static_cast<std::uint32_t>(heads[b - 1].count);
        first = b;
    }
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) return 0;
    const std::uint64_t last = static_cast<std::uint64_t>(from) + kBeatWindowSamples;
    for (std::size_t b = first; b < heads.size(); ++b) {
        if (!ReadBeatBlock(doc, heads[b], block.get())) break;
        std::uint64_t position = heads[b].base;
        for (int i = 0; i < heads[b].count; ++i, ++index) {
            const std::uint8_t* record = block.get() + kBeatBlockHeadSize + i * kBeatRecordSize;
            const std::uint16_t word = GetU16(record);
            // Bits 1-10 are the step in whole samples; bit 0, the half sample, is dropped. A low
            // part of 401 moves on by 200 here, but by 401 half samples in ReadMarkBlocks. The sum
            // starts again from each block's base.
            position += (word >> 1) & 0x3FF;
            // Positions only grow within a block, so the first beat past the window ends the whole
            // search. A beat exactly at the last position still belongs to it.
            if (position > last) return static_cast<int>(doc->beatWindowCount);
            if (position < from) continue;
            doc->beatWindow.push_back({static_cast<std::uint16_t>(index), static_cast<std::uint16_t>(word & 0x7FF),
                                       WindowLabel(GetU16(record + 4), word),
                                       static_cast<std::uint16_t>(position & 0xFFFF),
                                       static_cast<std::uint16_t>(position >> 16)});
            ++doc->beatWindowCount;
        }
    }
    return static_cast<int>(doc->beatWindowCount);
}

int ReadMarkBlocks(RECORD_DOC_TYPE* doc) {
    doc->markBlocks.clear();
    doc->markBlockCount = 0;
    doc->markBeatCount = 0;
    if (!OpenDocFile(doc)) return 0;
    // The D form leaves markBeatCount at 0, as its blocks are copied without counting beats.
    if (doc->form == kDocFormD) return ReadDMarkBlocks(doc);
    const std::vector<BEAT_BLOCK_HEAD> heads = WalkBeatBlockHeads(doc);
    std::size_t beats = 0;
    for (const auto& h : heads) beats += static_cast<std::size_t>(h.count);
    const std::size_t blocks = (beats + kMarksPerBlock - 1) / kMarksPerBlock;
    try {
        // Filling with 0xFF leaves the unused mark places of the last block at 65535.
        doc->markBlocks.assign(blocks * kMarkBlockSize, 0xFF);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) return 0;
    std::size_t n = 0;
    for (const auto& h : heads) {
        if (!ReadBeatBlock(doc, h, block.get())) break;
        // Positions in half samples: twice the base, then bits 0..10 of each beat word.
        std::uint64_t position = 2ull * h.base;
        for (int i = 0; i < h.count; ++i, ++n) {
            const std::uint8_t* record = block.get() + kBeatBlockHeadSize + i * kBeatRecordSize;
            const std::uint16_t word = GetU16(record);
            position += word & 0x7FF;
            std::uint8_t* mark = doc->markBlocks.data() + (n / kMarksPerBlock) * kMarkBlockSize;
            // The head of a mark block holds the position of its first beat, with that beat's own
            // step already added. A reader must not add the step of the first mark again.
            if (n % kMarksPerBlock == 0) PutU32(mark, static_cast<std::uint32_t>(position));
            PutU16(mark + 4 + 2 * (n % kMarksPerBlock), BeatMark(word, GetU16(record + 4)));
        }
    }
    // Counted from the beats really converted: if a block could not be read, the blocks reserved
    // beyond n are cut off below.
    doc->markBlockCount = static_cast<std::uint32_t>((n + kMarksPerBlock - 1) / kMarksPerBlock);
    doc->markBeatCount = static_cast<std::uint32_t>(n);
    doc->markBlocks.resize(doc->markBlockCount * kMarkBlockSize);
    return static_cast<int>(doc->markBlockCount);
}
