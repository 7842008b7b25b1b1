// The review side's window reads over both storage forms.
//   ReadEcgSamples, FreeBlockIndex, GetSignalLength, EcgSampleIndexBuilds
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/ecg_samples.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/undecodable_blocks.h"
#include "holdrix/recordings/z_block.h"
#include "platform/kernel/byte_order.h"

namespace {

// The plain minutes are read at scale word A 0 (not 9: the stored values are doubled) and
// midpoint word B 12 (one value per sample), so a minute fills exactly 7,500 values.
constexpr int kSampleScaleWordA = 0;
constexpr int kSampleMidpointWordB = 12;
constexpr int kPatternGroup = 25;

// The index of the recording last read, kept until the record changes.
struct KEPT_INDEX {
    std::unique_ptr<BLOCK_INDEX> index;
    std::string recording;
    int builds = 0;
} g_kept;

BLOCK_INDEX* KeptIndex(const char* recording) {
    if (g_kept.index && g_kept.recording == recording) return g_kept.index.get();
    // A different recording without FreeBlockIndex in between: its offsets would not fit.
    std::unique_ptr<BLOCK_INDEX> index(new (std::nothrow) BLOCK_INDEX());
    if (!index) return nullptr;
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t pacemakerTotal = 0;
    BuildBlockIndex(index.get(), header, recording, &pacemakerTotal);
    ++g_kept.builds;
    g_kept.index = std::move(index);
    g_kept.recording = recording;
    return g_kept.index.get();
}

struct OpenRecording {
    FileHandle handle;
    explicit OpenRecording(const char* path) : handle(xFileOpen(path, "rb")) {}
    ~OpenRecording() {
        if (handle) xFileClose(handle);
    }
};

// Calls piece(minute, offset, count, at) for the pieces of [from, to), at = where the piece
// goes in the output.
template <typename Piece>
void ForEachPiece(long from, long to, Piece piece) {
    long minute = from / kSamplesPerMinute;
    long offset = from % kSamplesPerMinute;
    long at = 0;
    while (at < to - from) {
        long count = std::min<long>(kSamplesPerMinute - offset, to - from - at);
        piece(minute, static_cast<int>(offset), static_cast<int>(count), at);
        at += count;
        ++minute;
        offset = 0;
    }
}

int ReadCompressed(BLOCK_INDEX* index, FileHandle handle, int lead, std::uint16_t* buffer, long from, long to) {
    std::unique_ptr<Z_CHANNEL_SET> set(new (std::nothrow) Z_CHANNEL_SET);
    std::unique_ptr<std::uint16_t[]> minuteBuffer(new (std::nothrow) std::uint16_t[kSamplesPerMinute]);
    if (!set || !minuteBuffer) return 0;
    InitChannelDecoder(set.get());
    // Only the ECG rings are read here: the other streams are not placed at all.
    BlockDecoderState& st = set->decoder;
    st.pace = st.value = nullptr;
    st.levelA = st.levelB = nullptr;
    for (auto& ring : st.lowRate) ring = nullptr;
    ForEachPiece(from, to, [&](long minute, int offset, int count, long at) {
        if (minute < index->rowCount) {
            std::uint32_t ring = 0;
            ReadZSignalBlock(set.get(), index, static_cast<int>(minute), handle, &ring);
            for (int i = 0; i < count; ++i)
                buffer[at + i] = static_cast<std::uint16_t>(set->ecg[lead][offset + i] * 2);
        } else {
            for (int i = 0; i < kSamplesPerMinute; ++i) minuteBuffer[i] = (i / kPatternGroup) % 2 ? 491 : 531;
            std::memcpy(buffer + at, minuteBuffer.get() + offset, count * sizeof(std::uint16_t));
        }
    });
    return static_cast<int>(to - from);
}

// A minute whose block does not decode is shown without signal (the flat line) and said once
// for the recording, not at every paint.
int ReadPlain(const char* recording, BLOCK_INDEX* index, FileHandle handle, int lead, std::uint16_t* buffer, long from,
              long to) {
    std::unique_ptr<PLAIN_BLOCK_BUFFER> block(new (std::nothrow) PLAIN_BLOCK_BUFFER);
    std::unique_ptr<std::uint16_t[]> minuteBuffer(new (std::nothrow) std::uint16_t[kSamplesPerMinute]);
    if (!block || !minuteBuffer) return 0;
    long undecodable = -1;
    ForEachPiece(from, to, [&](long minute, int offset, int count, long at) {
        std::uint16_t* m = minuteBuffer.get();
        for (int i = 0; i < kSamplesPerMinute; ++i) m[i] = 512;
        if (minute < index->rowCount) {
            UNDECODABLE_TALLY tally;
            ReadSignalBlock(index, block.get(), static_cast<int>(minute), lead + 1, handle, kSampleScaleWordA,
                            kSampleMidpointWordB, m, kSamplesPerMinute);
            if (!tally.positions.empty() && undecodable < 0) undecodable = minute;
        } else {
            for (int i = 0; i < kSamplesPerMinute; ++i) m[i] = (i / kPatternGroup) % 2 ? 492 : 532;
        }
        std::uint16_t* piece = buffer + at;
        std::memcpy(piece, m + offset, count * sizeof(std::uint16_t));
        // Smoothing: a sample close to the mean of its neighbours takes the mean.
        int before = piece[0];
        for (int i = 1; i <= count - 3; ++i) {
            const int original = piece[i];
            const int mean = (before + piece[i + 1]) / 2;
            if (mean - original < 4 && original - mean < 4) piece[i] = static_cast<std::uint16_t>(mean);
            before = original;
        }
        // The seam between two pieces takes the mean of its neighbours.
        if (at >= 2) buffer[at - 1] = static_cast<std::uint16_t>((buffer[at - 2] + buffer[at]) / 2);
    });
    if (undecodable >= 0) TellUndecodableShown(recording, undecodable);
    return static_cast<int>(to - from);
}

}  // namespace

int ReadEcgSamples(const char* recording, int lead, std::uint16_t* buffer, long from, long to) {
    if (from < 0 || from > to || lead < 0 || lead > 2) return 0;
    if (from == to) return 0;
    BLOCK_INDEX* index = KeptIndex(recording);
    if (!index) return 0;
    OpenRecording file(recording);
    if (!file.handle) return 0;
    if (index->zForm) return ReadCompressed(index, file.handle, lead, buffer, from, to);
    return ReadPlain(recording, index, file.handle, lead, buffer, from, to);
}

long RecordedSamples(const char* recording) {
    if (!recording || !*recording) return -1;
    BLOCK_INDEX* index = KeptIndex(recording);
    if (!index) return -1;
    return static_cast<long>(index->rowCount) * kSamplesPerMinute;
}

void FreeBlockIndex() {
    g_kept.index.reset();
    g_kept.recording.clear();
}

int EcgSampleIndexBuilds() { return g_kept.builds; }

long GetSignalLength(FileHandle handle) {
    const long size = WorkingFileLength(handle);
    if (size < 0) return 0;
    const long saved = xFileTell(handle);
    long length = size - 102;
    std::uint8_t header[kOldRecordHeaderSize];
    if (xFileSeek(handle, 0, 0) == 0 && xFileRead(header, sizeof header, 1, handle) == 1 && GetU16(header + 10) == 0) {
        std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kInfoBlockSize]);
        if (!block) {
            ReportRecordError("ih_ptr malloc error!");
            xFileSeek(handle, saved, 0);
            return -1;
        }
        if (xFileSeek(handle, kInfoBlockOffset, 0) == 0 && xFileRead(block.get(), kInfoBlockSize, 1, handle) == 1) {
            const std::uint32_t present = GetU32(block.get() + kIbBeatListPresent);
            const std::uint32_t dataEnd = GetU32(block.get() + kIbDataEnd);
            // A data end of 0 or beyond the file cannot be the signal's end: the file length stands.
            if ((present || dataEnd) && dataEnd != 0 && dataEnd <= static_cast<std::uint32_t>(size))
                length = static_cast<long>(dataEnd) - 102;
        }
    }
    xFileSeek(handle, saved, 0);
    return length < 0 ? 0 : length;
}
