// The recording check before an analysis writes: CheckRecording
//   (inside: MinuteStartsAt, Quoted)
#include "holdrix/recordings/recording_check.h"

#include <memory>
#include <new>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/z_block.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr std::uint8_t kLastRecorderFormatNumber = 80;

std::string Quoted(const char* path) { return std::string("The recording \"") + path + "\""; }

// Whether a whole minute of signal blocks starts at `position`: a channel-1 head followed
// by a channel-2 head, both of the writer's sizes and inside the file (plain form), or a
// readable block with all its sub-blocks ('Z' form). A compact beat list never reads so.
bool MinuteStartsAt(FileHandle file, long position, long fileSize, bool zForm) {
    if (zForm) {
        auto block = std::make_unique<Z_BLOCK>();
        if (ReadZBlock(file, position, fileSize, block.get()) != 1) return false;
        return ForEachZSubBlock(*block, [](int, const std::uint8_t* bytes) { return bytes[0] >= kSubBlockHeadBytes; }) ==
               kZSubBlocks;
    }
    BLOCK_HEAD head;
    for (std::uint8_t type : {1, 2}) {
        if (!ReadPreparedHead(file, position, fileSize, &head) || head.type != type || head.dataLength > kPart1Size ||
            head.maskLength > kPart2Size || BlockEnd(position, head) > fileSize)
            return false;
        position = BlockEnd(position, head);
    }
    return true;
}

}  // namespace

RECORDING_CHECK CheckRecording(const char* path, BLOCK_INDEX* index, std::uint8_t* header, std::uint32_t* pacemakerTotal) {
    RECORDING_CHECK c;
    FileHandle file = xFileOpen(path, "rb");
    if (!file) {
        c.message = Quoted(path) + " cannot be opened.";
        return c;
    }
    struct Closer {
        FileHandle f;
        ~Closer() { xFileClose(f); }
    } closer{file};
    c.fileSize = WorkingFileLength(file);
    std::uint8_t head[kRecordHeaderSize] = {};
    std::uint8_t words[12] = {};
    if (c.fileSize < static_cast<long>(kFirstSignalBlockOffset) || xFileSeek(file, 0, 0) != 0 ||
        xFileRead(head, sizeof head, 1, file) != 1 ||
        xFileSeek(file, kInfoBlockOffset + static_cast<long>(kIbBeatListPresent), 0) != 0 ||
        xFileRead(words, sizeof words, 1, file) != 1) {
        c.message = Quoted(path) + " is too short to be a recording (" + std::to_string(c.fileSize) +
                    " bytes); it was not changed.";
        return c;
    }
    // Byte 0 is 'Q' once opened ('R' from '*'), or a recorder's format number (80 or less) or
    // '*' before the first open; the format mark is the writer's for downloads or conversions.
    const std::uint8_t state = head[0];
    if (state != 'Q' && state != 'R' && state != '*' && state > kLastRecorderFormatNumber) {
        c.message = Quoted(path) + " is not a recording: its state byte (" + std::to_string(state) +
                    ") is not a recording's; it was not changed.";
        return c;
    }
    const std::uint32_t mark = GetU32(head + 1);
    if (mark != kFormatMarkDownload && mark != kFormatMarkConverted) {
        c.message = Quoted(path) + " is not a recording: its format mark (" + std::to_string(mark) +
                    ") is not a recording's; it was not changed.";
        return c;
    }
    if (GetU16(head + 10) != 0) {
        c.message = Quoted(path) + " has the older layout, which is not analysed; it was not changed.";
        return c;
    }
    const std::uint32_t first = GetU32(head + 14);
    if (first < kFirstSignalBlockOffset || first > static_cast<std::uint32_t>(c.fileSize)) {
        c.message = Quoted(path) + " is damaged: its first signal block offset (" + std::to_string(first) +
                    ") lies outside the signal data; it was not changed.";
        return c;
    }
    c.dataEnd = GetU32(words + (kIbDataEnd - kIbBeatListPresent));
    if (c.dataEnd != 0 && c.dataEnd < first) {
        c.message = Quoted(path) + " is damaged: its data end (" + std::to_string(c.dataEnd) +
                    ") lies before its first signal block; it was not changed.";
        return c;
    }

    std::unique_ptr<BLOCK_INDEX> own;
    if (!index) {
        own.reset(new (std::nothrow) BLOCK_INDEX);
        if (!own) {
            c.message = Quoted(path) + " cannot be checked: out of memory.";
            return c;
        }
        index = own.get();
    }
    std::uint8_t ownHeader[kOldRecordHeaderSize];
    std::uint32_t ownSpikes = 0;
    c.minutes = BuildBlockIndex(index, header ? header : ownHeader, path, pacemakerTotal ? pacemakerTotal : &ownSpikes);
    c.wholeEnd = index->rowCount > 0 ? index->wholeEnd : static_cast<long>(first);
    if (c.minutes <= 0) {
        c.message = Quoted(path) + " holds no whole minute of signal; it was not changed.";
        return c;
    }
    const bool endInFile = c.dataEnd != 0 && c.dataEnd <= static_cast<std::uint32_t>(c.fileSize);
    const long signalEnd = endInFile ? static_cast<long>(c.dataEnd) : c.fileSize;
    const bool listPresent = GetU32(words) != 0;
    const long listBytes = static_cast<long>(GetU32(words + (kIbBeatListBlocks - kIbBeatListPresent))) *
                           static_cast<long>(kCompactBlockSize);
    if (c.dataEnd > static_cast<std::uint32_t>(c.fileSize) &&
        (c.wholeEnd == c.fileSize || (listPresent && c.wholeEnd + listBytes == c.fileSize))) {
        // Whole minutes up to the file's end, or up to the beat list that fills the rest of
        // it: the word is wrong, not the signal.
        c.message = Quoted(path) + " is damaged: its data end (" + std::to_string(c.dataEnd) +
                    ") lies behind the end of the file (" + std::to_string(c.fileSize) + " bytes); it was not changed.";
        return c;
    }
    if (endInFile && c.wholeEnd == signalEnd && signalEnd < c.fileSize &&
        MinuteStartsAt(file, signalEnd, c.fileSize, index->zForm != 0)) {
        // Writing the beat list there would overwrite the minutes behind it.
        c.message = Quoted(path) + " is damaged: its data end (" + std::to_string(c.dataEnd) +
                    ") lies inside the signal data; it was not changed.";
        return c;
    }
    if (c.minutes >= kBlockIndexRows && c.wholeEnd < signalEnd &&
        MinuteStartsAt(file, c.wholeEnd, c.fileSize, index->zForm != 0)) {
        // Whole minutes go on behind the last one a recording can hold: too long, not damaged.
        static_assert(kBlockIndexRows == 1500, "the text names the limit");
        c.message = Quoted(path) + " holds more than 1,500 minutes (25 hours), the most a recording can hold; it is "
                    "not analysed and was not changed.";
        return c;
    }
    if (endInFile && c.wholeEnd < signalEnd && MinuteStartsAt(file, c.wholeEnd, c.fileSize, index->zForm != 0)) {
        // A minute that reads whole up to the file's end but not up to the data end: the
        // word cuts the signal, and the beat list written there would overwrite it.
        c.message = Quoted(path) + " is damaged at offset " + std::to_string(c.wholeEnd) + " (minute " +
                    std::to_string(c.minutes + 1) + "): its data end (" + std::to_string(c.dataEnd) +
                    ") lies inside the signal data or a block there is damaged; it was not changed.";
        return c;
    }
    c.listAt = signalEnd;
    if (c.wholeEnd < signalEnd) {
        c.status = kRecordingCut;
        c.message = Quoted(path) + " ends inside minute " + std::to_string(c.minutes + 1) +
                    ": its signal data is cut or damaged there. Only the " + std::to_string(c.minutes) +
                    " whole minutes before it are analysed.";
        return c;
    }
    c.status = kRecordingSound;
    return c;
}
