// Recording test, known-sequence recognition and the info-block write-back.
//   IH_RR_test, FindKnownBeatSequenceIn, FindKnownBeatSequence, UpdateTheIH
//   (inside: OPEN_FILES, CompactOf, CopyMinuteRows)
#include "holdrix/analysis/beats/result_writeback.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recording_check.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/ui/window.h"

namespace {

constexpr int kFirstSequenceBeat = 100;
constexpr int kSequenceBeats = 300;
constexpr int kSequenceStarts = 200;
constexpr int kMinuteRowCount = 14;
// Header offsets of the sections whose 1,500-byte rows go into the info block, in order.
constexpr std::size_t kMinuteRowFields[kMinuteRowCount] = {17, 9, 13, 161, 49, 73, 97, 25, 21, 165, 57, 81, 105, 169};

// The files of one write-back, closed on every way out.
struct OPEN_FILES {
    FileHandle recording = 0, result = 0, mix = 0;
    ~OPEN_FILES() {
        if (mix) xFileClose(mix);
        if (result) xFileClose(result);
        if (recording) xFileClose(recording);
    }
};

long SizeOf(FileHandle f) {
    if (xFileSeek(f, 0, 2) != 0) return -1;
    return xFileTell(f);
}

COMPACT_BEAT CompactOf(const BEAT_RECORD& r) {
    COMPACT_BEAT c;
    c.beatWord = r.rrWord;
    c.label = static_cast<std::uint16_t>(((r.label & ~0x0300) | (r.previousLabel & 0x0300)) & kCompactLabelMask);
    const std::int32_t item = static_cast<std::int32_t>(r.mixItem);
    c.classWord = item == -2 ? 0x4000 : item < 0 ? 0x8000 : static_cast<std::uint16_t>(r.classNumber & 0x3FFF & kCompactClassMask);
    return c;
}

std::uint32_t RowOffset(const ANALYSIS_FILE_HEADER& h, std::size_t field) {
    return field == 9 ? h.sectionsStart : h.sectionOffsets[SectionWord(field)];
}

// Rows whose section is not in the file (offset 0 or behind its end) stay cleared.
bool CopyMinuteRows(FileHandle result, const ANALYSIS_FILE_HEADER& h, long resultSize, std::uint8_t* block) {
    for (int r = 0; r < kMinuteRowCount; ++r) {
        const std::uint32_t at = RowOffset(h, kMinuteRowFields[r]);
        if (at < kAnalysisHeaderSize || static_cast<long>(at) + kTrendMinutes > resultSize) continue;
        TREND_SLOT slot{};
        slot.filled = 1;
        slot.noValueCode = (r >= 4 && r <= 6) ? '~' : 0;
        if (xFileSeek(result, static_cast<long>(at), 0) != 0 || xFileRead(slot.minutes, kTrendMinutes, 1, result) != 1)
            return false;
        EncodeTrendSlot(slot, block + kIbTrendSlots + r * kTrendSlotSize);
    }
    return true;
}

// A write-back that failed gives the recording back what it had: the bytes the new beat list
// overwrote (an earlier list), its info block, and its length, so that a list written only
// in part (a full disk) is not left behind the signal and the recording still matches the
// result files it had.
struct OVERWRITTEN {
    long listAt = 0, length = 0;
    std::vector<std::uint8_t> list;   // the recording's bytes from listAt to its end
    std::vector<std::uint8_t> block;  // its info block
};

int CutBack(FileHandle recording, const OVERWRITTEN& was) {
    if (!was.list.empty() && xFileSeek(recording, was.listAt, 0) == 0)
        f_FileWrite(was.list.data(), was.list.size(), 1, recording);
    if (!was.block.empty() && xFileSeek(recording, kInfoBlockOffset, 0) == 0)
        f_FileWrite(was.block.data(), was.block.size(), 1, recording);
    if (plat::KFile* file = FileKernelHandle(recording)) plat::KFileTruncate(file, was.length);
    return -1;
}

}  // namespace

int KnownBeatSequence = -1;

int IH_RR_test(const char* recordName) {
    FileHandle f = xFileOpen(recordName, "rb");
    if (!f) return 1;
    std::uint8_t head[kRecordHeaderSize];
    std::uint8_t present[4];
    const bool read = xFileRead(head, sizeof head, 1, f) == 1 &&
                      xFileSeek(f, kInfoBlockOffset + static_cast<long>(kIbBeatListPresent), 0) == 0 &&
                      xFileRead(present, sizeof present, 1, f) == 1;
    xFileClose(f);
    if (!read || head[10] != 0) return 1;
    return GetU32(present) != 0 ? 0 : 1;
}

int FindKnownBeatSequenceIn(FileHandle analysisFile, const KNOWN_SEQUENCE* table, int count) {
    std::uint8_t sequence[kSequenceBeats] = {};
    long number = 0;
    const bool read = WalkBeatBlocks(analysisFile, false, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int k = 0; k < block.count; ++k) {
            ++number;
            if (number >= kFirstSequenceBeat && number < kFirstSequenceBeat + kSequenceBeats)
                sequence[number - kFirstSequenceBeat] = static_cast<std::uint8_t>((block.records[k].rrWord >> 1) & 0x3FF);
        }
    });
    if (!read) return -1;
    if (count > kKnownSequenceTableSize) count = kKnownSequenceTableSize;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* sig = table[i].distance;
        bool match = false;
        for (int s = 0; s < kSequenceStarts; ++s)
            if (std::memcmp(sequence + s, sig, 5) == 0) match = std::memcmp(sequence + s, sig, kKnownSequenceLength) == 0;
        if (match) return i;
    }
    return -1;
}

int FindKnownBeatSequence(FileHandle analysisFile) {
    // No signatures are known yet; the table ends at its first (empty) entry.
    return FindKnownBeatSequenceIn(analysisFile, nullptr, 0);
}

int UpdateTheIH(const char* recordName, int kind) {
    const bool full = kind == kUpdateFull;
    plat::MessageBeep(0);
    // Every offset the write-back takes from the recording is checked first: the beat list
    // goes to the signal end the check found, never into the signal nor past the file.
    const RECORDING_CHECK check = CheckRecording(recordName);
    if (check.status == kRecordingRefused) {
        ShowMessageBox(nullptr, check.message.c_str(), "ERROR", 0);
        return -1;
    }
    OPEN_FILES files;
    const std::string yName = RecordSiblingName(recordName, 'Y');
    const std::string qName = RecordSiblingName(recordName, 'Q');
    files.recording = xFileOpen(recordName, "r+b");
    if (!files.recording) return -1;
    files.result = xFileOpen(yName.c_str(), "r+b");
    if (!files.result) return -1;
    if (full && !(files.mix = xFileOpen(qName.c_str(), "r+b"))) return -1;
    ANALYSIS_FILE_HEADER h;
    long resultSize = 0;
    if (!ReadAnalysisHeader(files.result, &h, &resultSize)) return -1;

    std::vector<std::uint8_t> items;
    std::size_t itemCount = 0;
    if (full) {
        const long size = SizeOf(files.mix);
        if (size < 0) return -1;
        itemCount = static_cast<std::size_t>(size) / kQrsMixItemSize;
        try {
            items.resize(itemCount * kQrsMixItemSize);
        } catch (const std::bad_alloc&) {
            ShowMessageBox(nullptr, "QRSMIX malloc error!", "ERROR", 0);
            return -1;
        }
        if (itemCount && (xFileSeek(files.mix, 0, 0) != 0 || xFileRead(items.data(), items.size(), 1, files.mix) != 1))
            return -1;
    }

    std::vector<std::uint8_t> block;
    try {
        block.resize(kInfoBlockSize);
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "ih_ptr malloc error!", "ERROR", 0);
        return -1;
    }
    const long recordingEnd = SizeOf(files.recording);
    if (recordingEnd < kInfoBlockOffset + static_cast<long>(kInfoBlockSize) ||
        xFileSeek(files.recording, kInfoBlockOffset, 0) != 0 ||
        xFileRead(block.data(), kInfoBlockSize, 1, files.recording) != 1)
        return -1;
    std::uint8_t* ib = block.data();
    const std::vector<std::uint8_t> blockAsItWas = block;
    // Cleared: 5 bytes at 24, the 20 bytes behind the block count, the 11 bytes between the
    // class-summary flag and the class summaries, the last 400 bytes; with kind 7 also the
    // class summaries with their flag and the minute rows. The diagnosis table (1132..7234)
    // is the operator's and is never cleared, nor the flag at 7235 by an event re-analysis.
    std::memset(ib + 24, 0, 5);
    std::memset(ib + 1112, 0, 20);
    std::memset(ib + kIbClassSummariesFilled + 4, 0, 7250 - (kIbClassSummariesFilled + 4));
    std::memset(ib + kInfoBlockSize - 400, 0, 400);
    if (full) {
        std::memset(ib + kIbClassSummariesFilled, 0, kIbTrendSlots - kIbClassSummariesFilled);
        std::memset(ib + kIbTrendSlots, 0, kMinuteRowCount * kTrendSlotSize);
    }

    const std::uint32_t blocks = (h.beatListEnd - h.beatListStart) / kBeatBlockSize;
    // The data end when it was recorded within the file, else the file's end (a recording
    // cut inside a minute keeps its last bytes; the list goes behind them).
    const std::uint32_t listAt = static_cast<std::uint32_t>(check.listAt);
    if (check.listAt < static_cast<long>(kFirstSignalBlockOffset) || check.listAt > recordingEnd) return -1;
    OVERWRITTEN was;
    was.listAt = check.listAt;
    was.length = recordingEnd;
    try {
        was.list.resize(static_cast<std::size_t>(recordingEnd - check.listAt));
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "ih_ptr malloc error!", "ERROR", 0);
        return -1;
    }
    if (!was.list.empty() && (xFileSeek(files.recording, was.listAt, 0) != 0 ||
                              xFileRead(was.list.data(), was.list.size(), 1, files.recording) != 1))
        return -1;
    PutU32(ib + kIbDataEnd, listAt);
    std::vector<CLASS_SUMMARY> summaries(kClassSummaryCount, CLASS_SUMMARY{});
    bool written = true;
    // The compact blocks follow one another in the list: they go out a run of them at a
    // time, not with a seek and a write each.
    constexpr std::uint32_t kBlocksAWrite = 16;
    std::vector<std::uint8_t> pending(kBlocksAWrite * kCompactBlockSize);
    std::uint32_t pendingFirst = 0, pendingCount = 0;
    auto writePending = [&]() {
        if (pendingCount == 0) return;
        const long at = static_cast<long>(listAt) + static_cast<long>(pendingFirst) * static_cast<long>(kCompactBlockSize);
        if (xFileSeek(files.recording, at, 0) != 0 ||
            f_FileWrite(pending.data(), static_cast<std::size_t>(pendingCount) * kCompactBlockSize, 1, files.recording) != 1)
            written = false;
        pendingCount = 0;
    };
    const bool walked = WalkBeatBlocks(files.result, false, [&](BEAT_BLOCK& b, std::uint32_t index) {
        COMPACT_BEAT_BLOCK c{};
        c.headWord = b.basePosition;
        c.count = b.count;
        for (int k = 0; k < b.count; ++k) {
            const BEAT_RECORD& r = b.records[k];
            c.beat[k] = CompactOf(r);
            const std::int32_t item = static_cast<std::int32_t>(r.mixItem);
            if (!full || item < 0 || static_cast<std::size_t>(item) >= itemCount) continue;
            CLASS_SUMMARY& s = summaries[r.classNumber & 0xFF];
            const std::uint8_t* bytes = items.data() + static_cast<std::size_t>(item) * kQrsMixItemSize;
            s.classCode = r.classCode;
            ++s.beatCount;
            for (int j = 0; j < 50; ++j) {
                s.sumsA[j] += bytes[12 + j];
                s.sumsB[j] += bytes[62 + j];
            }
        }
        if (pendingCount == 0) pendingFirst = index;  // the walk visits the blocks in order
        EncodeCompactBlock(c, pending.data() + static_cast<std::size_t>(pendingCount) * kCompactBlockSize);
        if (++pendingCount == kBlocksAWrite) writePending();
    });
    if (walked) writePending();
    if (!walked || !written) return CutBack(files.recording, was);
    PutU32(ib + kIbBeatListBlocks, blocks);
    PutU32(ib + kIbBeatListPresent, 1);
    if (full) {
        PutU32(ib + kIbClassSummariesFilled, 1);
        for (int k = 0; k < kClassSummaryCount; ++k) EncodeClassSummary(summaries[k], ib + kIbClassSummaries + k * kClassSummarySize);
        if (!CopyMinuteRows(files.result, h, resultSize, ib)) return CutBack(files.recording, was);
    }
    if (xFileSeek(files.recording, kInfoBlockOffset, 0) != 0 || f_FileWrite(ib, kInfoBlockSize, 1, files.recording) != 1) {
        was.block = blockAsItWas;
        return CutBack(files.recording, was);
    }
    plat::MessageBeep(0);
    return 1;
}
