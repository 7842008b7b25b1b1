// The recording writer and its per-stream encoders.
//   BIT_SINK, STREAM_ENCODER, the writer state (one static instance)
//   PutBits / FlushBits      MSB-first packing; a last partial byte is left-aligned so
//                            that the readers, which read MSB first, see its bits first
//   AddDelta                 the run finder
//   WriteStreamBlock         one minute of one stream
//   OpenWriterOutput         header and info block of a new recording
//   CompressOpen, CompressOpenConverted, CompressOpenRefusal, CompressOutputHandle, CompressWrite,
//   CompressMarkNoSignal, CompressMinuteStartValues, CompressClose, CompressCloseFile, MendCutRecording
#include "holdrix/recordings/record_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/ih_tab.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"

namespace {

struct BIT_SINK {
    std::uint8_t* bytes;
    int capacity;
    int length;
    std::uint8_t byte;
    int bits;
};

struct STREAM_ENCODER {
    BLOCK_HEAD head;
    std::uint8_t pending[18];   // queued deltas, each stored as delta + 128
    int pendingCount;
    std::uint8_t part1Bytes[kPart1Size];
    std::uint8_t part2Bytes[kPart2Size];
    BIT_SINK part1;
    BIT_SINK part2;
    std::uint16_t previous;
};

constexpr int kLongestRun = 16;
constexpr int kLargestBase = 7;
constexpr int kLargestStep = 3;
constexpr int kLargestDelta = 127;    // a single code's 8 bits hold delta + 128
constexpr int kSmallestDelta = -128;

struct WRITER_STATE {
    COMPRESS_PARAMS params;
    FileHandle output;
    std::uint16_t minuteIndex;
    std::uint32_t recordCounter;
    std::uint32_t minuteStart;
    bool failed;
    bool renameAtClose;  // the output is the recovery name until the recording is whole
    bool noSignal;        // the samples written now belong to a no-signal stretch
    bool noSignalMarked;  // some stretch was marked: the header then says 'R'
    STREAM_ENCODER encoder[kStreamCount];
};

WRITER_STATE g_writer;

void PutBits(BIT_SINK& sink, unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        sink.byte = static_cast<std::uint8_t>((sink.byte << 1) | ((value >> i) & 1));
        if (++sink.bits == 8) {
            if (sink.length < sink.capacity) sink.bytes[sink.length++] = sink.byte;
            sink.byte = 0;
            sink.bits = 0;
        }
    }
}

void FlushBits(BIT_SINK& sink) {
    if (sink.bits == 0) return;
    if (sink.length < sink.capacity) sink.bytes[sink.length++] = static_cast<std::uint8_t>(sink.byte << (8 - sink.bits));
    sink.byte = 0;
    sink.bits = 0;
}

void ResetSink(BIT_SINK& sink, std::uint8_t* bytes, int capacity) { sink = {bytes, capacity, 0, 0, 0}; }

void StartBlock(STREAM_ENCODER& e, std::uint8_t type, std::uint16_t startValue) {
    e.head = {};
    e.head.type = type;
    e.head.startValue = startValue;
    e.head.scaleByte = 9;
    // A pacemaker block whose minute starts inside a no-signal stretch says so in bit 7.
    if (type == kStreamPacer + 1 && g_writer.noSignal) e.head.scaleByte |= 0x80;
    const std::uint8_t codes[5] = {12, 4, 4, 2, 3};
    std::memcpy(e.head.codeBytes, codes, 5);
    e.head.eventOffset = kNoEvent;
    e.pendingCount = 0;
    ResetSink(e.part1, e.part1Bytes, kPart1Size);
    ResetSink(e.part2, e.part2Bytes, kPart2Size);
}

void WriteSingle(STREAM_ENCODER& e, std::uint8_t stored) {
    PutBits(e.part1, 0x100u | static_cast<std::uint8_t>(stored ^ 0x80), 9);
}

void DropPending(STREAM_ENCODER& e, int count) {
    std::memmove(e.pending, e.pending + count, static_cast<std::size_t>(e.pendingCount - count));
    e.pendingCount -= count;
}

// The run finder: with 17 deltas queued, the longest stretch from the first delta whose
// values lie within a base of -7..7 and three steps above it becomes one run code.
void AddDelta(STREAM_ENCODER& e, int delta) {
    e.pending[e.pendingCount++] = static_cast<std::uint8_t>(delta + 128);
    if (e.pendingCount <= kLongestRun) return;
    int lo = e.pending[0] - 128;
    int hi = lo;
    int k = 0;
    for (int j = 1; j <= kLongestRun; ++j) {
        int d = e.pending[j] - 128;
        int nlo = d < lo ? d : lo;
        int nhi = d > hi ? d : hi;
        if (nlo < -kLargestBase || nlo > kLargestBase || nhi - nlo > kLargestStep) break;
        lo = nlo;
        hi = nhi;
        k = j;
    }
    if (k == 0) {
        WriteSingle(e, e.pending[0]);
        DropPending(e, 1);
        return;
    }
    int base = lo;  // the smallest of the first k + 1 deltas
    PutBits(e.part1, static_cast<unsigned>(((k - 1) << 4) | (base & 0x0F)), 9);
    for (int i = 0; i < k; ++i) PutBits(e.part2, static_cast<unsigned>(e.pending[i] - 128 - base), 2);
    DropPending(e, k);
}

bool WriteHeadAndParts(STREAM_ENCODER& e) {
    e.head.firstSample = g_writer.minuteStart;
    e.head.dataLength = static_cast<std::uint16_t>(e.part1.length);
    e.head.maskLength = static_cast<std::uint16_t>(e.part2.length);
    std::uint8_t head[kBlockHeadSize];
    EncodeBlockHead(e.head, head);
    ApplyHeadTransform(head);
    bool ok = FileWrite(head, kBlockHeadSize, 1, g_writer.output) == 1;
    if (ok && e.part1.length) ok = FileWrite(e.part1.bytes, static_cast<std::size_t>(e.part1.length), 1, g_writer.output) == 1;
    if (ok && e.part2.length) ok = FileWrite(e.part2.bytes, static_cast<std::size_t>(e.part2.length), 1, g_writer.output) == 1;
    return ok;
}

bool WriteStreamBlock(int stream) {
    STREAM_ENCODER& e = g_writer.encoder[stream];
    if (stream == kStreamPacer) {
        bool ok = WriteHeadAndParts(e);
        StartBlock(e, static_cast<std::uint8_t>(stream + 1), 255);
        return ok;
    }
    for (int i = 0; i < e.pendingCount; ++i) WriteSingle(e, e.pending[i]);
    e.pendingCount = 0;
    FlushBits(e.part1);
    FlushBits(e.part2);
    bool ok = WriteHeadAndParts(e);
    StartBlock(e, static_cast<std::uint8_t>(stream + 1), e.previous);
    return ok;
}

std::string g_openRefusal;  // why the last open failed

// A failed open says why, in a box and for the caller that keeps the link's message.
int Refuse(const std::string& text) {
    g_openRefusal = text;
    ReportRecordError(text);
    return -1;
}

// Creates the recording with its header and info block and makes it the writer's output:
// under its recovery name DownloadRecoveryPath when `underRecoveryName` (CompressClose gives
// it DownloadTargetPath), else at DownloadTargetPath. table (6,103 bytes) is copied into the
// block and its texts into the header when given (converted files); writerByte is header
// byte 24.
int OpenWriterOutput(const COMPRESS_PARAMS* params, const std::uint8_t* table, std::uint8_t writerByte,
                     bool underRecoveryName) {
    g_openRefusal.clear();
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kInfoBlockSize]);
    if (!block) return Refuse("ih_ptr malloc error!");
    NewInfoHeader(block.get());
    SetupHeadTransform();
    // A download's name is the time of its read (to ten seconds): a read again once the
    // clock has moved on takes a name of its own.
    const std::string again =
        underRecoveryName ? " Nothing was read from the recorder; read it again in ten seconds: the new recording then "
                            "takes the next dated name."
                          : "";
    if (plat::KFileExists(DownloadTargetPath))
        return Refuse(std::string("A recording named \"") + DownloadTargetPath + "\" already exists; it is not overwritten." +
                      again);
    const char* created = underRecoveryName ? DownloadRecoveryPath : DownloadTargetPath;
    // Made only when the name is free: a file standing there is never truncated or shared.
    FileHandle output = FileOpen(created, "w+bx");
    if (!output && plat::LastError() == EEXIST) {
        if (underRecoveryName) {
            // An interrupted download: the next read recovers it; it is never overwritten.
            const std::string path = created;
            DownloadRecoveryPath[0] = 0;  // not this read's file: no failure path deletes it
            return Refuse("An unfinished download \"" + path +
                          "\" is in the data folder; it was not overwritten. The next read recovers it.");
        }
        return Refuse(std::string("A recording named \"") + created + "\" already exists; it is not overwritten.");
    }
    if (!output)
        return Refuse(std::string("The recording \"") + created + "\" cannot be made (error " +
                      std::to_string(plat::LastError()) + ").");

    std::uint8_t header[kRecordHeaderSize] = {};
    header[0] = 'Q';
    PutU32(header + 1, params->formatMark);
    header[5] = params->stateByte;
    PutU16(header + 6, TransformRecorderNumber(params->recorderNumber));
    PutU16(header + 8, params->recordNumber);
    header[12] = static_cast<std::uint8_t>(params->start[4]);
    header[13] = static_cast<std::uint8_t>(params->start[3]);
    PutU32(header + 14, kFirstSignalBlockOffset);
    for (int i = 0; i < 3; ++i) PutU16(header + 18 + 2 * i, params->recordingParams[i]);
    header[24] = writerByte;
    header[25] = header[46] = header[59] = '-';
    if (table) {
        // Each text stays within its header field with its terminator.
        const struct {
            std::size_t headerOffset, tableOffset, size;
        } texts[3] = {{25, 5, 21}, {46, 46, 13}, {59, 67, 30}};
        for (const auto& t : texts) {
            std::size_t n = 0;
            while (n + 1 < t.size && t.tableOffset + n < kIhTabSize && table[t.tableOffset + n]) ++n;
            std::memcpy(header + t.headerOffset, table + t.tableOffset, n);
            header[t.headerOffset + n] = 0;
        }
        std::memcpy(block.get() + kIbIhTab, table, kIhTabSize);
    }
    header[89] = 0xFF;
    PutU16(header + 126, params->start[0]);
    PutU16(header + 128, params->start[1]);
    PutU16(header + 130, params->start[2]);
    if (FileWrite(header, kRecordHeaderSize, 1, output) != 1 || FileWrite(block.get(), kInfoBlockSize, 1, output) != 1) {
        const int error = plat::LastError();
        FileClose(output);
        FileDelete(created);
        return Refuse(std::string("The header of the recording \"") + created + "\" cannot be written (error " +
                      std::to_string(error) + "); no recording was made.");
    }

    g_writer.params = *params;
    g_writer.renameAtClose = underRecoveryName;
    g_writer.output = output;
    g_writer.minuteIndex = 0;
    g_writer.recordCounter = 0;
    g_writer.minuteStart = 0;
    g_writer.failed = false;
    g_writer.noSignal = false;
    g_writer.noSignalMarked = false;
    for (int s = 0; s < kStreamCount; ++s) {
        STREAM_ENCODER& e = g_writer.encoder[s];
        e.previous = 255;
        StartBlock(e, static_cast<std::uint8_t>(s + 1), 255);
    }
    return 1;
}

}  // namespace

int CompressOpen(const COMPRESS_PARAMS* params) {
    MakeDatedDownloadName(DownloadTargetPath, 'X');
    MakeDownloadPath(DownloadRecoveryPath, kRecordingRecoveryName);
    return OpenWriterOutput(params, nullptr, 0xFF, true);
}

int CompressOpenConverted(const COMPRESS_PARAMS* params, const std::uint8_t* table, const plat::LocalTime& start) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d_%04d.x%02d", (start.year - 2000) % 100, start.month % 100,
                  start.day % 100, start.hour % 100, start.minute % 100, params->recorderNumber % 10000,
                  start.second % 100);
    MakeDownloadPath(DownloadTargetPath, name);
    return OpenWriterOutput(params, table, 0, false);
}

FileHandle CompressOutputHandle() { return g_writer.output; }

std::string CompressOpenRefusal() { return g_openRefusal; }

int CompressWrite(std::uint16_t ch1, std::uint16_t ch2, std::uint16_t ch3, std::uint16_t spike, std::uint16_t event,
                  std::uint16_t stream5, std::uint16_t stream6, std::uint8_t value) {
    if (!g_writer.output) return -1;
    const std::uint16_t channel[3] = {ch1, ch2, ch3};
    for (int c = 0; c < 3; ++c) {
        if (!g_writer.params.streamFlags[c]) continue;
        STREAM_ENCODER& e = g_writer.encoder[c];
        // Samples stay within 0..511: the readers turn any excursion into 255.
        int sample = channel[c] > 511 ? 511 : channel[c];
        int previous = e.previous;
        if (sample > previous + kMaxSampleStep)
            sample = previous + kMaxSampleStep;
        else if (sample < previous - kMaxSampleStep)
            sample = previous - kMaxSampleStep;
        AddDelta(e, sample - previous);
        e.previous = static_cast<std::uint16_t>(sample);
        if (c == 0) {
            e.head.status = value;
            if (event) e.head.eventOffset = g_writer.minuteIndex;
        }
    }
    if (g_writer.params.streamFlags[kStreamPacer] && spike) {
        STREAM_ENCODER& e = g_writer.encoder[kStreamPacer];
        if (e.part1.length < kPacerPositionLimit) {
            PutU16(e.part1.bytes + e.part1.length, g_writer.minuteIndex);
            e.part1.length += 2;
        }
    }
    const std::uint16_t extra[2] = {stream5, stream6};
    for (int s = 0; s < 2; ++s) {
        if (!g_writer.params.streamFlags[kStream5 + s]) continue;
        STREAM_ENCODER& e = g_writer.encoder[kStream5 + s];
        // A delta is stored in 8 bits: a larger step is taken over the following samples,
        // so that no code ever stands for a step it does not hold.
        int delta = static_cast<int>(extra[s]) - static_cast<int>(e.previous);
        if (delta > kLargestDelta) delta = kLargestDelta;
        if (delta < kSmallestDelta) delta = kSmallestDelta;
        AddDelta(e, delta);
        e.previous = static_cast<std::uint16_t>(e.previous + delta);
    }
    ++g_writer.minuteIndex;
    ++g_writer.recordCounter;
    if (g_writer.minuteIndex == kSamplesPerMinute) {
        for (int s = 0; s < kStreamCount; ++s)
            if (g_writer.params.streamFlags[s] && !WriteStreamBlock(s)) g_writer.failed = true;
        g_writer.minuteStart = g_writer.recordCounter;
        g_writer.minuteIndex = 0;
    }
    return g_writer.failed ? -1 : 1;
}

int CompressMarkNoSignal(bool on) {
    if (!g_writer.output || !g_writer.params.streamFlags[kStreamPacer]) return -1;
    if (g_writer.noSignal == on) return 1;
    STREAM_ENCODER& e = g_writer.encoder[kStreamPacer];
    if (e.part2.length + 2 > kPart2Size) return -1;
    PutU16(e.part2.bytes + e.part2.length,
           static_cast<std::uint16_t>((g_writer.minuteIndex & 0x7FFF) | (on ? kSegmentMarked : 0)));
    e.part2.length += 2;
    g_writer.noSignal = on;
    g_writer.noSignalMarked = g_writer.noSignalMarked || on;
    return 1;
}

int CompressMinuteStartValues(std::uint16_t ch1, std::uint16_t ch2, std::uint16_t ch3) {
    if (!g_writer.output || g_writer.minuteIndex != 0) return -1;
    const std::uint16_t value[3] = {ch1, ch2, ch3};
    for (int c = 0; c < 3; ++c) {
        STREAM_ENCODER& e = g_writer.encoder[c];
        const std::uint16_t v = value[c] > 511 ? 511 : value[c];
        e.head.startValue = v;
        e.previous = v;
    }
    return 1;
}

int CompressClose() {
    const bool named = g_writer.output && g_writer.renameAtClose;
    g_writer.renameAtClose = false;
    if (g_writer.output) {
        // The data end goes into the info block, so that a beat list appended later is
        // never taken for signal blocks.
        long end = FileTell(g_writer.output);
        std::uint8_t word[4];
        PutU32(word, static_cast<std::uint32_t>(end));
        if (end > 0 && FileSeek(g_writer.output, kInfoBlockOffset + 1104, 0) == 0) FileWrite(word, 4, 1, g_writer.output);
        // The readers honour the segment words of an 'R' recording only. Set last, so that
        // a run killed before this point leaves the writer's 'Q' that its mending expects.
        const std::uint8_t reopened = kStateReopened;
        if (g_writer.noSignalMarked && end > 0 && FileSeek(g_writer.output, 0, 0) == 0)
            FileWrite(&reopened, 1, 1, g_writer.output);
        FileClose(g_writer.output);
        g_writer.output = 0;
    }
    // Kept: the recorder road's pause after the close; nothing signals here. A cancel asked
    // meanwhile still removes the closed recording before it takes its dated name.
    plat::Sleep(600);
    // The whole recording takes its dated name last: until then it is only the recovery file,
    // which a cancel asked meanwhile deletes.
    return !named || NameDownloadedFile() == kNamed ? 1 : -1;
}

int CompressCloseFile() {
    if (g_writer.output) {
        FileClose(g_writer.output);
        g_writer.output = 0;
    }
    return 1;
}

int MendCutRecording(const char* path, int* minutes) {
    if (minutes) *minutes = 0;
    plat::KFile* file = plat::KFileOpen(path ? path : "", plat::Access::ReadWrite, plat::Creation::OpenExisting);
    if (!file) return -1;
    std::uint8_t header[kRecordHeaderSize];
    std::uint8_t word[4];
    const std::int64_t size = plat::KFileSize(file);
    const std::int64_t headerBytes = plat::KFileRead(file, header, sizeof header);
    // Killed before its header and info block were down: no minute to keep.
    if (size < static_cast<std::int64_t>(kFirstSignalBlockOffset) &&
        (headerBytes < 1 || (header[0] == 'Q' && (headerBytes < 18 || GetU32(header + 14) == kFirstSignalBlockOffset)))) {
        plat::KFileClose(file);
        return 1;
    }
    bool ok = headerBytes == static_cast<std::int64_t>(sizeof header) && header[0] == 'Q' &&
              GetU32(header + 14) == kFirstSignalBlockOffset &&
              plat::KFileSeek(file, kInfoBlockOffset + kIbDataEnd, plat::SeekFrom::Begin) >= 0 &&
              plat::KFileRead(file, word, 4) == 4;
    if (!ok) {
        plat::KFileClose(file);
        return -1;
    }
    if (GetU32(word) != 0) {
        plat::KFileClose(file);
        return 0;
    }
    // The blocks that are there whole, and the number of them in each minute (from its
    // channel-1 block on).
    std::vector<std::int64_t> minuteStarts;
    std::vector<int> minuteBlocks;
    std::vector<bool> minuteMarked;
    std::int64_t position = kFirstSignalBlockOffset;
    bool nextMinuteBegun = false;  // a channel-1 head stands whole behind the last whole block
    for (;;) {
        std::uint8_t bytes[kBlockHeadSize];
        if (plat::KFileSeek(file, position, plat::SeekFrom::Begin) < 0 ||
            plat::KFileRead(file, bytes, kBlockHeadSize) != static_cast<std::int64_t>(kBlockHeadSize))
            break;
        UndoHeadTransform(bytes);
        BLOCK_HEAD head;
        DecodeBlockHead(bytes, &head);
        if (head.type < 1 || head.type > kStreamCount || head.dataLength > kPart1Size || head.maskLength > kPart2Size)
            break;
        const std::int64_t end = position + static_cast<std::int64_t>(kBlockHeadSize) + head.dataLength + head.maskLength;
        if (end > size) {
            nextMinuteBegun = head.type == 1;
            break;
        }
        if (head.type == 1) {
            minuteStarts.push_back(position);
            minuteBlocks.push_back(0);
            minuteMarked.push_back(false);
        }
        if (!minuteBlocks.empty()) ++minuteBlocks.back();
        // A pacemaker block with segment words, or one that starts inside a stretch, holds
        // a stretch marked as without signal.
        if (head.type == kStreamPacer + 1 && !minuteMarked.empty() && ((head.scaleByte & 0x80) != 0 || head.maskLength > 0))
            minuteMarked.back() = true;
        position = end;
    }
    // The writer puts a minute's blocks of every stream down together: a minute with fewer
    // blocks than the first was cut in the middle, and it ends what is kept. The header does
    // not say which streams the recording has, so the first minute is known whole only once
    // the next one has begun; a lone first minute may lack its last streams and is none.
    int whole = 0;
    if (minuteBlocks.size() > 1 || (minuteBlocks.size() == 1 && nextMinuteBegun))
        while (whole < static_cast<int>(minuteBlocks.size()) && minuteBlocks[whole] == minuteBlocks[0]) ++whole;
    // The torn block goes first, so that the block index sees only whole blocks.
    ok = plat::KFileTruncate(file, position) == 0;
    ok = plat::KFileClose(file) == 0 && ok;
    if (!ok) return -1;
    // No more than the minutes every reader finds whole (a first minute cut short is none).
    std::unique_ptr<BLOCK_INDEX> index(new (std::nothrow) BLOCK_INDEX);
    std::uint8_t indexHeader[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = index ? BuildBlockIndex(index.get(), indexHeader, path, &spikes) : -1;
    if (rows < 0) return -1;
    const int kept = rows < whole ? rows : whole;
    const std::int64_t dataEnd = kept == 0                                         ? kFirstSignalBlockOffset
                                 : kept < static_cast<int>(minuteStarts.size()) ? minuteStarts[kept]
                                                                                  : position;
    file = plat::KFileOpen(path, plat::Access::ReadWrite, plat::Creation::OpenExisting);
    if (!file) return -1;
    PutU32(word, static_cast<std::uint32_t>(dataEnd));
    ok = plat::KFileTruncate(file, dataEnd) == 0 &&
         plat::KFileSeek(file, kInfoBlockOffset + kIbDataEnd, plat::SeekFrom::Begin) >= 0 &&
         plat::KFileWrite(file, word, 4) == 4;
    // The state the writer would have set at its close: the readers honour the marks of
    // the minutes kept only in an 'R' recording.
    bool marked = false;
    for (int m = 0; m < kept; ++m) marked = marked || minuteMarked[static_cast<std::size_t>(m)];
    const std::uint8_t reopened = kStateReopened;
    if (ok && marked)
        ok = plat::KFileSeek(file, 0, plat::SeekFrom::Begin) >= 0 && plat::KFileWrite(file, &reopened, 1) == 1;
    ok = ok && plat::KFileFlush(file) == 0;
    ok = plat::KFileClose(file) == 0 && ok;
    if (!ok) return -1;
    if (minutes) *minutes = kept;
    return 1;
}
