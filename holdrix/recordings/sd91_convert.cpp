// The outside reader's files into recordings.
//   Sd91StartTime, CopySd91Blocks, ConvertSd91File, ConvertSd91Files
#include "holdrix/recordings/sd91_convert.h"

#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/z_block.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"

namespace {

// The local time of the head's calendar seconds.
plat::LocalTime Sd91StartTime(std::uint32_t seconds) {
    // The conversion uses the time zone of the machine that runs it, so the same head can give a
    // different start time on another station. tm counts years from 1900 and months from 0:
    // tm_year 99 with tm_mon 0 becomes 1999 and 1.
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    plat::LocalTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.dayOfWeek = tm.tm_wday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return out;
}

// The text promises that the source is kept, which holds because ConvertSd91Files deletes a file
// only on a result of 1. A caller must therefore end in failure after this message, and it still
// has to close its own handles.
void ReportDamagedSd91(const char* path, const std::string& what) {
    ReportRecordError(std::string("The reader file \"") + path + "\" " + what +
                      "; it was not converted and is kept as it is.");
}

// Copies the blocks from 6,148 up to 10 bytes before the end, each bounded by the reader's
// buffer and the file. False after a message.
bool CopySd91Blocks(const char* path, FileHandle in, long size, FileHandle out) {
    std::unique_ptr<Z_BLOCK> block(new (std::nothrow) Z_BLOCK);
    if (!block) {
        ReportRecordError("malloc error!");
        return false;
    }
    // With a size of 6,300 the end is 6,290: a first block with 100 data bytes runs from 6,148
    // over 42 + 100 bytes and finishes exactly there. At the smallest accepted size, 6,158, the
    // loop does not run and the copy succeeds with no blocks.
    const long end = size - kSd91TailSize;
    long position = kSd91FirstBlock;
    while (position < end) {
        // A remainder of 1 to 41 bytes before the tail counts as damage, not as padding.
        if (position + static_cast<long>(kZBlockHeadSize) > end) {
            ReportDamagedSd91(path, "ends inside the head of a block at offset " + std::to_string(position));
            return false;
        }
        if (FileSeek(in, position, 0) != 0 || FileRead(block->head, kZBlockHeadSize, 1, in) != 1) {
            ReportDamagedSd91(path, "cannot be read at offset " + std::to_string(position));
            return false;
        }
        // The length comes from the file, so both limits are tested before any data is read into
        // block->data.
        const std::uint16_t length = GetU16(block->head + 2);
        if (length > kZMaxDataLength) {
            ReportDamagedSd91(path, "holds a block longer than a minute of the compressed form at offset " +
                                        std::to_string(position));
            return false;
        }
        if (position + static_cast<long>(kZBlockHeadSize) + length > end) {
            ReportDamagedSd91(path, "ends inside the block at offset " + std::to_string(position));
            return false;
        }
        // A block of length 0 is a head alone, and its data read and write are skipped. The data
        // follows the head directly, so no second seek is needed. The output is written from its
        // position on entry, as nothing here seeks in it.
        if ((length && FileRead(block->data, length, 1, in) != 1) ||
            FileWrite(block->head, kZBlockHeadSize, 1, out) != 1 || (length && FileWrite(block->data, length, 1, out) != 1)) {
            ReportDamagedSd91(path, "could not be copied at offset " + std::to_string(position));
            return false;
        }
        // Each step moves on by at least the head size, so the loop ends even if all lengths are
        // 0.
        position += static_cast<long>(kZBlockHeadSize) + length;
    }
    return true;
}

}  // namespace

// Reads table and head, opens the recording from them, copies the blocks, then patches the summary
// head and closes. Once CompressOpenConverted has succeeded, a failure has to pass through the
// close and delete below, or a partial recording would stay behind.
int ConvertSd91File(const char* path) {
    FileHandle in = FileOpen(path, "rb");
    if (!in) return -1;
    plat::KFile* kernel = FileKernelHandle(in);
    // Without a kernel handle the size is 0 and the test below rejects the file.
    const long size = kernel ? static_cast<long>(plat::KFileSize(kernel)) : 0;
    std::uint8_t table[kIhTabSize];
    std::uint8_t head[kSd91HeadSize];
    if (size < kSd91FirstBlock + kSd91TailSize || FileRead(table, kIhTabSize, 1, in) != 1 ||
        FileRead(head, kSd91HeadSize, 1, in) != 1) {
        FileClose(in);
        ReportDamagedSd91(path, "is shorter than its admission table and head");
        return -1;
    }
    // Only the copy in memory changes; it must be set before the table goes to
    // CompressOpenConverted.
    PutU32(table, 1);

    COMPRESS_PARAMS params{};
    params.streamFlags[kStreamCh1] = params.streamFlags[kStreamCh2] = params.streamFlags[kStreamPacer] = 1;
    params.stateByte = head[0];
    params.recorderNumber = GetU16(head + 16);
    params.recordNumber = GetU16(head + 24);
    for (int i = 0; i < 3; ++i) params.recordingParams[i] = GetU16(head + 28 + 2 * i);
    const plat::LocalTime start = Sd91StartTime(GetU32(head + 8));
    params.start[0] = static_cast<std::uint16_t>(start.year);
    params.start[1] = static_cast<std::uint16_t>(start.month);
    params.start[2] = static_cast<std::uint16_t>(start.day);
    params.start[3] = static_cast<std::uint16_t>(start.hour);
    params.start[4] = static_cast<std::uint16_t>(start.minute);
    params.formatMark = kFormatMarkConverted;
    if (CompressOpenConverted(&params, table, start) != 1) {
        FileClose(in);
        return -1;
    }
    // A copy of the path, so the message and the delete below still name this file if
    // DownloadTargetPath changes.
    const std::string output = DownloadTargetPath;
    FileHandle out = CompressOutputHandle();
    bool ok = CopySd91Blocks(path, in, size, out);
    FileClose(in);

    // The summary head marks the 'Z' form with its count and channel words.
    std::uint8_t summary[kSummaryHeadSize];
    if (ok) {
        // The summary head is read, altered and written back, so the bytes not set here keep their
        // values. If the read fails, the changes stay in the local buffer and are not written.
        ok = FileSeek(out, kInfoBlockOffset, 0) == 0 && FileRead(summary, kSummaryHeadSize, 1, out) == 1;
        summary[15] = 'Z';
        PutU16(summary + 16, GetU16(head + 34));
        PutU16(summary + 18, GetU16(head + 14));
        // The recorder field is shared: 0x05001234 gives recorder number 0x1234 above and 5 here.
        summary[20] = static_cast<std::uint8_t>((GetU32(head + 16) >> 24) & 0x0F);
        summary[22] = summary[23] = 0;
        // The read has moved the position, so a new seek is needed before the write. The last seek
        // returns to the end of the file before CompressClose runs.
        ok = ok && FileSeek(out, kInfoBlockOffset, 0) == 0 && FileWrite(summary, kSummaryHeadSize, 1, out) == 1 &&
             FileSeek(out, 0, 2) == 0;
        if (!ok) ReportDamagedSd91(path, "could not be written into \"" + output + "\"");
    }
    if (!ok) {
        // The recording is closed first and then deleted by its saved name.
        CompressCloseFile();
        FileDelete(output.c_str());
        return -1;
    }
    // The close writes the end position at file offset 1,236.
    CompressClose();
    return 1;
}

int ConvertSd91Files() {
    if (!Settings) return 1;
    // The selected-patient file handed to the reader has served its purpose.
    const std::string selected = plat::NativePath(Settings->ProgPath(kPathSelectedPatient));
    if (plat::KFileExists(selected)) FileDelete(selected.c_str());
    const std::string programFolder = plat::SplitDirectory(Settings->ProgPath(kPathProgram));
    const std::string folder = programFolder + "..\\params\\";
    for (const plat::FoundFile& found : plat::FindFiles(plat::NativePath(folder + "*.sd91"))) {
        if (found.isDirectory) continue;
        const std::string path = plat::NativePath(folder + found.name);
        // A file that fails stays in the folder and is tried again on the next call.
        if (ConvertSd91File(path.c_str()) == 1) FileDelete(path.c_str());
    }
    return 1;
}
