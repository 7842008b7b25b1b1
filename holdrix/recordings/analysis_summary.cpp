// The analysis summary transfer.
//   ReadQrsMix, CompactBeat, TransferAnalysisSummaryInto, TransferAnalysisSummary
#include "holdrix/recordings/analysis_summary.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"

namespace {

constexpr std::uint32_t kParmsValid = 291;

// Gives -1 when the handle has no kernel file, which makes the later range checks against the size
// fail.
long SizeOf(FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    return file ? static_cast<long>(plat::KFileSize(file)) : -1;
}

// The whole QRS-mix file cut to whole items; false only when memory fails.
bool ReadQrsMix(const std::string& name, std::vector<std::uint8_t>* items, bool* present) {
    *present = false;
    FileHandle q = FileOpen(name.c_str(), "rb");
    // A missing QRS-mix file is not an error: the transfer goes on and leaves the class summaries
    // unfilled.
    if (!q) return true;
    long size = SizeOf(q);
    // A trailing part of an item is dropped: 1000 bytes give 8 items, so 896 bytes are read.
    std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) / kQrsMixItemSize * kQrsMixItemSize : 0;
    try {
        items->assign(bytes + 10, 0);
    } catch (const std::bad_alloc&) {
        FileClose(q);
        return false;
    }
    *present = bytes == 0 || FileRead(items->data(), bytes, 1, q) == 1;
    // After a failed read the items are still returned, but `present` is false and the caller must
    // not use them.
    items->resize(bytes);
    FileClose(q);
    return true;
}

// Packs one beat record into three words, with the class word standing for either a class number
// or one of two marks for beats without a QRS-mix item.
COMPACT_BEAT CompactBeat(const std::uint8_t* record) {
    COMPACT_BEAT beat;
    beat.beatWord = GetU16(record);
    // Bits 8 and 9 come from the word at 2 and all others from the word at 4: 0x0123 and 0x0245
    // give 0x0145 before the mask.
    std::uint16_t label = static_cast<std::uint16_t>((GetU16(record + 4) & ~0x0300) | (GetU16(record + 2) & 0x0300));
    beat.label = label & kCompactLabelMask;
    std::int32_t item = static_cast<std::int32_t>(GetU32(record + 132));
    // An item number of 0 or more keeps the low 14 bits of the class, -2 becomes 0x4000 and the
    // other negative numbers become 0x8000.
    std::uint16_t cls = item >= 0 ? (GetU16(record + 136) & 0x3FFF) : item == -2 ? 0x4000 : 0x8000;
    beat.classWord = cls & kCompactClassMask;
    return beat;
}

}  // namespace

// Writes straight into `recording`, so a failure after the first beat block leaves it half
// changed; TransferAnalysisSummary therefore passes a copy. The sibling names are built from
// `record`, because the analysis files belong to the original path and not to the copy's.
int TransferAnalysisSummaryInto(const char* recording, const char* record) {
    const std::string yName = RecordSiblingName(record, 'Y');
    const std::string qName = RecordSiblingName(record, 'Q');
    FileHandle y = FileOpen(yName.c_str(), "rb");
    if (!y) return -1;
    std::vector<std::uint8_t> qrsmix;
    bool haveQrsMix = false;
    if (!ReadQrsMix(qName, &qrsmix, &haveQrsMix)) {
        FileClose(y);
        ReportRecordError("QRSMIX malloc error!");
        return 0;
    }
    std::uint8_t header[kAnalysisHeaderSize];
    // A first byte other than '3' ends the transfer with -1 and no journal line, unlike the damage
    // cases below.
    if (FileRead(header, kAnalysisHeaderSize, 1, y) != 1 || header[0] != '3') {
        FileClose(y);
        return -1;
    }
    const long ySize = SizeOf(y);
    const std::uint32_t listStart = GetU32(header + 1);
    const std::uint32_t listEnd = GetU32(header + 5);
    // The list must start behind the header, must not end before it starts and must lie inside the
    // file. These checks keep the block count below from wrapping around.
    if (listStart < kAnalysisHeaderSize || listEnd < listStart || static_cast<long>(listEnd) > ySize) {
        FileClose(y);
        ReportRecordError("The analysis file \"" + yName + "\" is damaged (its beat list lies outside the file).");
        return -1;
    }
    // The list is written in whole blocks: a part of a block is damage, not beats to leave out.
    if ((listEnd - listStart) % kBeatBlockSize != 0) {
        FileClose(y);
        ReportRecordError("The analysis file \"" + yName + "\" is damaged (its beat list does not end on a whole block).");
        return -1;
    }
    FileHandle x = FileOpen(recording, "r+b");
    if (!x) {
        FileClose(y);
        return -1;
    }
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kInfoBlockSize]);
    if (!block) {
        FileClose(x);
        FileClose(y);
        ReportRecordError("ih_ptr malloc error!");
        return -1;
    }
    std::uint8_t* b = block.get();
    // Use this for failures from here on, as both files are open and have to be closed. An empty
    // text fails without a journal line.
    auto fail = [&](const std::string& text) {
        FileClose(x);
        FileClose(y);
        if (!text.empty()) ReportRecordError(text);
        return -1;
    };
    std::uint8_t recordHeader[kRecordHeaderSize];
    // The order of the tests matters: the info block is read from where the header read stopped,
    // with no seek between them.
    if (FileSeek(x, 0, 0) != 0 || FileRead(recordHeader, kRecordHeaderSize, 1, x) != 1 ||
        GetU16(recordHeader + 10) != 0 || GetU32(recordHeader + 14) < kFirstSignalBlockOffset ||
        FileRead(b, kInfoBlockSize, 1, x) != 1)
        // A block of an older version ends with its admission table; the signal follows,
        // so there is no room for the summary.
        return fail(std::string("The recording \"") + recording +
                    "\" has no complete info block to hold the analysis summary.");

    // The parameter block.
    PutU32(b + kIbParameterBlock, 1);
    std::memcpy(b + kIbParameterRecord, header + 246, kAnalParmsSize);
    std::uint8_t* parms = b + kIbParameterRecord;
    // Without the valid mark both following fields are set to defaults. With it, the field at 66
    // keeps the value copied from the analysis.
    if (GetU32(parms + 58) != kParmsValid) {
        PutU32(parms + 58, kParmsValid);
        PutU32(parms + 62, 1);
        PutU32(parms + 66, 0);
    } else {
        PutU32(parms + 62, 1);
    }

    // The compact beat list goes behind the signal data: at the data end, which is
    // recorded here when it was not, so a later transfer writes over it and the readers
    // never take it for signal blocks.
    long listPosition = static_cast<long>(GetU32(b + kIbDataEnd));
    const long xSize = SizeOf(x);
    // An end of 0 or one past the file falls back to the file's size. A recorded end of 500,000 in
    // a file of 520,000 bytes puts the list at 500,000, over what an earlier transfer wrote.
    if (listPosition == 0 || listPosition > xSize) listPosition = xSize;
    PutU32(b + kIbDataEnd, static_cast<std::uint32_t>(listPosition));

    // Summaries of an earlier transfer would otherwise survive when there is no QRS-mix file this
    // time. The trend slots behind this range are each rewritten below.
    std::memset(b + kIbClassSummariesFilled, 0, kIbTrendSlots - kIbClassSummariesFilled);
    std::vector<CLASS_SUMMARY> classes(kClassSummaryCount);
    std::memset(static_cast<void*>(classes.data()), 0, classes.size() * sizeof(CLASS_SUMMARY));
    // The division is exact because partial blocks were refused above. An empty list gives 0
    // blocks and is still marked present.
    const long blocks = static_cast<long>((listEnd - listStart) / kBeatBlockSize);
    std::vector<std::uint8_t> beatBlock(kBeatBlockSize);
    std::uint8_t compact[kCompactBlockSize];
    long badItems = 0;
    if (FileSeek(x, listPosition, 0) != 0) return fail("");
    for (long k = 0; k < blocks; ++k) {
        if (FileSeek(y, static_cast<long>(listStart + k * kBeatBlockSize), 0) != 0 ||
            FileRead(beatBlock.data(), kBeatBlockSize, 1, y) != 1)
            return fail("The analysis file \"" + yName + "\" cannot be read whole.");
        // Zeroing the block gives the unused beat places of a short block a defined content, since
        // each compact block is written at full size.
        COMPACT_BEAT_BLOCK out{};
        out.headWord = GetU32(beatBlock.data());
        out.count = GetU16(beatBlock.data() + 4);
        // 108 records fill a block exactly: 10 + 108 * 169 = 18,262. A larger count would read
        // past beatBlock and write past out.beat.
        if (out.count > kCompactBeatsPerBlock)
            return fail("The analysis file \"" + yName + "\" is damaged (a beat block holds more than 108 beats).");
        for (int i = 0; i < out.count; ++i) {
            const std::uint8_t* record = beatBlock.data() + kBeatBlockHeadSize + kBeatRecordSize * i;
            out.beat[i] = CompactBeat(record);
            std::int32_t item = static_cast<std::int32_t>(GetU32(record + 132));
            // The beat is already in the compact list at this point; only its share in the class
            // summaries is skipped.
            if (!haveQrsMix || item < 0) continue;
            std::uint16_t cls = GetU16(record + 136);
            // The class is compared unmasked here, so a word with high bits set counts as bad
            // although CompactBeat cuts them off. Bad items are counted and do not stop the
            // transfer.
            if (cls >= kClassSummaryCount || static_cast<std::size_t>(item) >= qrsmix.size() / kQrsMixItemSize) {
                ++badItems;
                continue;
            }
            CLASS_SUMMARY& s = classes[cls];
            const std::uint8_t* bytes = qrsmix.data() + static_cast<std::size_t>(item) * kQrsMixItemSize;
            // Each beat overwrites the code, so the last beat of a class decides it.
            s.classCode = GetU16(record + 138);
            ++s.beatCount;
            // The two runs of 50 bytes end exactly at the item's end (62 + 50 = 112). The summary
            // holds sums, to be read together with beatCount.
            for (int j = 0; j < 50; ++j) {
                s.sumsA[j] += bytes[12 + j];
                s.sumsB[j] += bytes[62 + j];
            }
        }
        EncodeCompactBlock(out, compact);
        if (FileWrite(compact, kCompactBlockSize, 1, x) != 1) return fail("");
    }
    // Must be taken before the seek back to the info block, as it is the length the recording is
    // cut to.
    const long listEndInRecording = FileTell(x);

    PutU32(b + kIbBeatListPresent, 1);
    PutU32(b + kIbBeatListBlocks, static_cast<std::uint32_t>(blocks));
    PutU32(b + kIbClassSummariesFilled, haveQrsMix ? 1 : 0);
    if (haveQrsMix)
        for (int k = 0; k < kClassSummaryCount; ++k) EncodeClassSummary(classes[k], b + kIbClassSummaries + kClassSummarySize * k);
    for (int s = 0; s < kTrendSlotCount; ++s) {
        TREND_SLOT slot{};
        // The header field holds the row's offset in the analysis file: slot 0 takes it from
        // header byte 17, slot 4 from byte 49.
        std::uint32_t row = GetU32(header + kTrendSlotRowFields[s]);
        // A row the analysis did not store (or that lies outside its file) stays unfilled.
        if (row >= kAnalysisHeaderSize && static_cast<long>(row) + kTrendMinutes <= ySize &&
            FileSeek(y, static_cast<long>(row), 0) == 0 && FileRead(slot.minutes, kTrendMinutes, 1, y) == 1) {
            slot.filled = 1;
            slot.noValueCode = kTrendSlotNoValue[s];
        } else {
            // A failed read may have left part of a row in the slot, so the whole slot is cleared
            // again.
            std::memset(&slot, 0, sizeof slot);
        }
        EncodeTrendSlot(slot, b + kIbTrendSlots + kTrendSlotSize * s);
    }
    // The info block is written after the beat list, so its marks describe data that is already in
    // the file.
    if (FileSeek(x, kInfoBlockOffset, 0) != 0 || FileWrite(b, kInfoBlockSize, 1, x) != 1) return fail("");
    // Cuts off what remains of a longer list from an earlier transfer.
    plat::KFileTruncate(FileKernelHandle(x), listEndInRecording);
    FileClose(x);
    FileClose(y);
    if (badItems)
        ReportRecordError("The QRS-mix file \"" + qName + "\" does not hold every item its analysis names; " +
                          std::to_string(badItems) + " beats are missing from the class summaries.");
    return 1;
}

int TransferAnalysisSummary(const char* path) {
    {
        // Looking for the analysis first avoids copying the whole recording when there is nothing
        // to transfer.
        FileHandle y = FileOpen(RecordSiblingName(path, 'Y').c_str(), "rb");
        if (!y) return -1;
        FileClose(y);
    }
    // The summary goes into a copy that replaces the recording only when it is complete.
    return RewriteRecordThroughCopy(path, [path](const char* copy) { return TransferAnalysisSummaryInto(copy, path); });
}
