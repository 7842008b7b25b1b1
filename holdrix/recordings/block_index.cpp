// The form test, the channel flags, the block index and the spike collection.
//   ZFormatFlag, ZChannelWordP1, ZChannelWordP2
//   ReadZFormatFlag, ReadChannelFlags, BuildBlockIndex, CollectPaceSpikes
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_index.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/z_block.h"
#include "platform/kernel/byte_order.h"

int ZFormatFlag = 0;
std::uint16_t ZChannelWordP1 = 0;
std::uint16_t ZChannelWordP2 = 0;

namespace {

// A head whose parts cannot be a block of the writer: the walk must not trust its lengths.
bool OversizedBlock(long position, const BLOCK_HEAD& head) {
    if (head.dataLength <= kPart1Size && head.maskLength <= kPart2Size) return false;
    ReportDamagedBlock(position, "is longer than any block the writer makes");
    return true;
}

// Closes a file-layer handle at the end of a scope.
struct OpenFile {
    FileHandle handle;
    explicit OpenFile(const char* path) : handle(xFileOpen(path, "rb")) {}
    ~OpenFile() {
        if (handle) xFileClose(handle);
    }
};

// The first head and the signal end of an open recording; false when the file did not
// open, the header cannot be read or it names no place for signal blocks.
bool LocateSignal(FileHandle handle, std::uint8_t* header, long* first, long* end) {
    if (!handle) return false;
    if (xFileSeek(handle, 0, 0) != 0 || xFileRead(header, kOldRecordHeaderSize, 1, handle) != 1) return false;
    std::uint32_t offset = GetU32(header + 14);
    bool old = GetU16(header + 10) != 0;
    *first = old ? (offset & 0xFF) : static_cast<long>(offset);
    *end = RecordSignalEnd(handle);
    return *first >= static_cast<long>(kOldRecordHeaderSize);
}

// The 'Z' half of the index: one block a minute, its head in all four columns; the
// pacemaker total counts the flagged samples of the flagged sub-blocks.
int BuildZBlockIndex(BLOCK_INDEX* index, std::uint8_t* header, const char* path, std::uint32_t* pacemakerTotal) {
    index->zForm = 1;
    ReadChannelFlags(index->channelFlags, header, path);
    OpenFile file(path);
    long position = 0;
    long end = 0;
    if (!LocateSignal(file.handle, header, &position, &end)) return 0;
    index->signalEnd = end;
    index->wholeEnd = position;
    index->stateByte = header[0];
    // Not zeroed: the decoder writes every pacemaker flag before it is read.
    std::unique_ptr<Z_INDEX_DECODER> decoder(new (std::nothrow) Z_INDEX_DECODER);
    if (!decoder) {
        ReportRecordError("The block index of the recording cannot be built: out of memory.");
        return 0;
    }
    InitIndexDecoder(decoder.get());
    BlockDecoderState& st = decoder->decoder;
    std::uint32_t ringPosition = 0;
    while (ReadZBlock(file.handle, position, end, &decoder->block) == 1) {
        if (index->rowCount == kBlockIndexRows) {
            ReportRecordError(std::string("The recording \"") + path + "\" holds more than 1,500 minutes; only the first " +
                              "1,500 minutes are read.");
            break;
        }
        for (auto& column : index->row[index->rowCount]) column = static_cast<std::uint32_t>(position);
        ++index->rowCount;
        const int whole = ForEachZSubBlock(decoder->block, [&](int, const std::uint8_t* bytes) {
            if (bytes[0] < kSubBlockHeadBytes) return false;
            if (GetU16(bytes + 8) & kZPace) {
                st.source = bytes;
                st.position = static_cast<std::uint16_t>(ringPosition);
                int ones = DecodePaceFlags(&st);
                if (ones < 0) return false;
                *pacemakerTotal += static_cast<std::uint32_t>(ones);
            }
            ringPosition = (ringPosition + kSubBlockSamples) & kZIndexRingMask;
            return true;
        });
        if (whole < kZSubBlocks)
            ReportDamagedBlock(position, ("has a malformed sub-block " + std::to_string(whole) +
                                          "; its pacemaker spikes from there on are not counted").c_str());
        position += static_cast<long>(kZBlockHeadSize) + decoder->block.dataLength;
        index->wholeEnd = position;
    }
    return index->rowCount;
}

// The 'Z' half of the spike collection: the flagged samples of the flagged sub-blocks.
int CollectZPaceSpikes(const BLOCK_INDEX* index, FileHandle handle, std::uint32_t first, std::uint32_t last,
                       long firstRow, long lastRow, int maximum, int* count, std::uint32_t* positions) {
    std::unique_ptr<Z_INDEX_DECODER> decoder(new (std::nothrow) Z_INDEX_DECODER);
    if (!decoder) return 1;
    InitIndexDecoder(decoder.get());
    BlockDecoderState& st = decoder->decoder;
    for (long r = firstRow; r <= lastRow && *count < maximum; ++r) {
        const long position = static_cast<long>(index->row[r][0]);
        if (ReadZBlock(handle, position, index->signalEnd, &decoder->block) != 1) continue;
        const int whole = ForEachZSubBlock(decoder->block, [&](int k, const std::uint8_t* bytes) {
            if (bytes[0] < kSubBlockHeadBytes) return false;
            if (!(GetU16(bytes + 8) & kZPace)) return true;
            st.source = bytes;
            st.position = 0;
            if (DecodePaceFlags(&st) < 0) return false;
            for (int i = 0; i < kSubBlockSamples && *count < maximum; ++i) {
                if (decoder->pace[i] != kPaceMark) continue;
                std::uint32_t spike = static_cast<std::uint32_t>(r) * kSamplesPerMinute +
                                      static_cast<std::uint32_t>(k * kSubBlockSamples + i);
                if (spike > first && spike < last) positions[(*count)++] = spike - first;
            }
            return *count < maximum;
        });
        if (whole < kZSubBlocks && *count < maximum)
            ReportDamagedBlock(position, ("has a malformed sub-block " + std::to_string(whole) +
                                          "; its pacemaker spikes from there on are not collected").c_str());
    }
    return 1;
}

}  // namespace

int ReadZFormatFlag(const char* path) {
    ZFormatFlag = 0;
    OpenFile file(path);
    if (!file.handle) return -1;
    std::uint8_t bytes[kSummaryHeadSize];
    if (xFileSeek(file.handle, kInfoBlockOffset, 0) != 0 || xFileRead(bytes, kSummaryHeadSize, 1, file.handle) != 1)
        return 1;
    SUMMARY_HEAD head;
    DecodeSummaryHead(bytes, &head);
    if (head.zForm == 'Z' && head.zCount > 0) {
        ZFormatFlag = 1;
        ZChannelWordP1 = head.zWordP1;
        ZChannelWordP2 = head.zWordP2;
    }
    return 1;
}

int ReadChannelFlags(std::uint8_t* flags, std::uint8_t* header, const char* path) {
    std::memset(flags, 0, 4);
    if (ZFormatFlag) {
        flags[kFlagCh1] = flags[kFlagCh2] = flags[kFlagPacer] = 1;
        flags[kFlagCh3] = ZChannelWordP1 ? ((ZChannelWordP1 >> 4) & 1) : ((ZChannelWordP2 >> 13) & 1);
        return 1;
    }
    OpenFile file(path);
    long position = 0;
    long end = 0;
    if (!LocateSignal(file.handle, header, &position, &end)) return -1;
    BLOCK_HEAD head;
    if (!ReadPreparedHead(file.handle, position, end, &head) || head.type != 1) return 1;
    flags[kFlagCh1] = 1;
    position = BlockEnd(position, head);
    if (!ReadPreparedHead(file.handle, position, end, &head) || head.type != 2) return 1;
    flags[kFlagCh2] = 1;
    position = BlockEnd(position, head);
    if (!ReadPreparedHead(file.handle, position, end, &head)) return 1;
    if (head.type == 3) {
        flags[kFlagCh3] = 1;
        position = BlockEnd(position, head);
        if (!ReadPreparedHead(file.handle, position, end, &head)) return 1;
    }
    if (head.type == 4) flags[kFlagPacer] = 1;
    return 1;
}

int BuildBlockIndex(BLOCK_INDEX* index, std::uint8_t* header, const char* path, std::uint32_t* pacemakerTotal) {
    index->rowCount = 0;
    index->wholeEnd = 0;
    *pacemakerTotal = 0;
    index->zForm = 0;
    ReadZFormatFlag(path);
    if (ZFormatFlag) return BuildZBlockIndex(index, header, path, pacemakerTotal);
    if (ReadChannelFlags(index->channelFlags, header, path) != 1) {
        ReportRecordError(std::string("The recording \"") + path + "\" cannot be read.");
        return 0;
    }
    index->stateByte = header[0];
    OpenFile file(path);
    long position = 0;
    long end = 0;
    if (!LocateSignal(file.handle, header, &position, &end)) return 0;
    index->signalEnd = end;
    index->wholeEnd = position;

    // The block types that must follow a channel-1 head, in order.
    std::uint8_t expected[3];
    int expectedCount = 0;
    expected[expectedCount++] = 2;
    if (index->channelFlags[kFlagCh3]) expected[expectedCount++] = 3;
    if (index->channelFlags[kFlagPacer]) expected[expectedCount++] = 4;

    HEAD_WINDOW window;
    window.handle = file.handle;
    BLOCK_HEAD head;
    while (ReadPreparedHead(&window, position, end, &head)) {
        // Streams 5 and 6 are passed over like any block that does not start a minute.
        if (head.type == 0 || head.type > 6 || OversizedBlock(position, head)) break;
        long behind = BlockEnd(position, head);
        if (head.type != 1) {
            // A whole block of the extra streams behind a minute still belongs to it.
            if (behind <= end && position == index->wholeEnd) index->wholeEnd = behind;
            position = behind;
            continue;
        }
        std::uint32_t row[4] = {static_cast<std::uint32_t>(position), 0, 0, 0};
        std::uint32_t spikes = 0;
        bool complete = true;
        bool ended = false;
        position = behind;
        for (int i = 0; i < expectedCount; ++i) {
            if (!ReadPreparedHead(&window, position, end, &head) || head.type == 0 || head.type > 6 ||
                OversizedBlock(position, head)) {
                ended = true;
                break;
            }
            behind = BlockEnd(position, head);
            if (head.type != expected[i]) {
                // The minute is dropped; the walk goes on behind the mismatching block.
                complete = false;
                position = behind;
                break;
            }
            row[expected[i] - 1] = static_cast<std::uint32_t>(position);
            if (head.type == 4) spikes = head.dataLength / 2u;
            position = behind;
        }
        if (ended) break;
        if (!complete) continue;
        // A minute that runs past the end of the signal (a cut recording) ends the walk
        // quietly: the index holds the whole minutes before it, and the recording check
        // that every analysis runs first says where it is cut, once.
        if (position > end) break;
        if (index->rowCount == kBlockIndexRows) {
            ReportRecordError(std::string("The recording \"") + path + "\" holds more than 1,500 minutes; only the first " +
                              "1,500 minutes are read.");
            break;
        }
        std::memcpy(index->row[index->rowCount++], row, sizeof row);
        index->wholeEnd = position;
        *pacemakerTotal += spikes;
    }
    return index->rowCount;
}

int CollectPaceSpikes(const BLOCK_INDEX* index, const char* path, std::uint32_t from, std::uint32_t to, int maximum,
                      int* count, std::uint32_t* positions) {
    *count = 0;
    OpenFile file(path);
    if (!file.handle) return -1;
    const std::uint32_t first = from / 8;
    const std::uint32_t last = to / 8;
    long firstRow = static_cast<long>(first / kSamplesPerMinute);
    long lastRow = static_cast<long>((static_cast<std::uint64_t>(last) + kSamplesPerMinute - 1) / kSamplesPerMinute);
    if (lastRow > index->rowCount - 1) lastRow = index->rowCount - 1;
    if (index->zForm) return CollectZPaceSpikes(index, file.handle, first, last, firstRow, lastRow, maximum, count,
                                                positions);
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    for (long r = firstRow; r <= lastRow && *count < maximum; ++r) {
        long position = static_cast<long>(index->row[r][3]);
        if (!position) continue;
        if (!ReadPreparedHead(file.handle, position, index->signalEnd, &buffer->head) || buffer->head.type != 4) continue;
        if (!ReadBlockParts(file.handle, position, index->signalEnd, buffer.get())) return 1;
        for (int i = 0; i < buffer->head.dataLength / 2 && *count < maximum; ++i) {
            std::uint32_t spike = buffer->head.firstSample + GetU16(buffer->data + 2 * i);
            if (spike > first && spike < last) positions[(*count)++] = spike - first;
        }
    }
    return 1;
}
