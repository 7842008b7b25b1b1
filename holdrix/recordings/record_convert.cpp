// Recording and admission-file conversions.
//   CopyBytes                  piecewise copy between two open files
//   ConvertRecordVersion       the shared road of the two info-block version steps
//   ConvertOldRecordFile, ConvertRecordV1toV2, ConvertRecordV2toV3, ConvertAdmissionFiles
#include "holdrix/recordings/record_convert.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/year_code.h"
#include "holdrix/recordings/admission_table_convert.h"
#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/ui/system_message_box.h"

namespace {

// Rewrites recordings and admission files into newer layouts, each through a temporary file that
// replaces the old one at the end. The recording converters return 1 when the file is not of the
// layout they handle, so they can be called in a row on the same path. The order matters: the old
// header layout first, then info block version 1 to 2, then 2 to 3, because a version step passes
// over the old layout and refuses a version below its own.
constexpr std::size_t kOldCopyPiece = 1000000;
constexpr std::size_t kVersionCopyPiece = 50000;
constexpr std::size_t kAdmissionFileHead = 16;

// Copies from the current positions of both files, so the caller seeks first. With a 50000-byte
// piece, 120000 bytes go as 50000, 50000 and 20000. The piece must not be empty, or the count
// would never fall; a count of zero or less copies nothing and succeeds.
bool CopyBytes(FileHandle from, FileHandle to, long bytes, std::vector<std::uint8_t>& piece) {
    while (bytes > 0) {
        std::size_t n = static_cast<std::size_t>(bytes) < piece.size() ? static_cast<std::size_t>(bytes) : piece.size();
        if (FileRead(piece.data(), n, 1, from) != 1 || FileWrite(piece.data(), n, 1, to) != 1) return false;
        bytes -= static_cast<long>(n);
    }
    return true;
}

long FileLength(FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    return file ? static_cast<long>(plat::KFileSize(file)) : -1;
}

// Copies a header text field into the admission table: the string up to its zero or the
// field's end, then a zero.
void CopyHeaderText(std::uint8_t* table, std::size_t tableOffset, const std::uint8_t* field, std::size_t size) {
    // The text may fill the field without a zero, so the search stops at size. The table needs
    // size + 1 bytes from tableOffset for the added zero.
    std::size_t n = strnlen(reinterpret_cast<const char*>(field), size);
    std::memcpy(table + tableOffset, field, n);
    table[tableOffset + n] = 0;
}

// Reads two characters counted from the end of the name, so a folder in front does not matter.
// Text that is not a number gives 0, as does a name shorter than fromEnd.
int TwoDigits(const std::string& name, std::size_t fromEnd) {
    if (name.size() < fromEnd) return 0;
    char text[3] = {name[name.size() - fromEnd], name[name.size() - fromEnd + 1], 0};
    return std::atoi(text);
}

// One version step as data. The growth must equal newTableSize - oldTableSize (4731 - 3744 = 987
// for the first step), since the stored file offsets are moved by it.
struct VERSION_STEP {
    std::uint16_t fromVersion;
    long growth;                 // bytes the admission table grows
    std::size_t oldTableSize;
    std::size_t newTableSize;
    void (*convert)(const std::uint8_t*, std::uint8_t*);
    const char* missingText;
};

int ConvertRecordVersion(const char* path, const VERSION_STEP& step) {
    FileHandle from = FileOpen(path, "rb");
    if (!from) {
        plat::SystemMessageBox(step.missingText, "ERROR");
        return -1;
    }
    std::uint8_t header[kRecordHeaderSize];
    std::uint8_t head[kSummaryHeadSize];
    if (FileRead(header, kRecordHeaderSize, 1, from) != 1 || FileRead(head, kSummaryHeadSize, 1, from) != 1 ||
        GetU16(header + 10) != 0) {
        FileClose(from);  // not a current-layout recording: nothing this step can do
        return 1;
    }
    std::uint16_t version = GetU16(head);
    if (version > step.fromVersion) {
        FileClose(from);
        return 1;
    }
    // Only a lower version gets here, as higher ones have returned 1 above. A version 1 file given
    // to the 2 to 3 step therefore ends in this error.
    if (version != step.fromVersion) {
        FileClose(from);
        ReportRecordError(std::string("The info block of \"") + path + "\" has the unknown version " +
                          std::to_string(version) + "; the recording was not changed.");
        return -1;
    }
    const long length = FileLength(from);
    // The recording is held while it is rewritten (as every rewrite of it is).
    const CLAIM_SCOPE claim(path, kRewriteWaitMilliseconds);
    if (!claim.held) {
        FileClose(from);
        ReportRecordError(claim.refusal);
        return -1;
    }
    // Taken from the open file before anything is written and handed to the replacement at the
    // end, which happens while the claim is still held.
    const std::uint64_t readId = RecordFileId(from);
    std::string temporary;
    FileHandle to = FileOpenTemporary(path, &temporary);
    if (!to) {
        FileClose(from);
        plat::SystemMessageBox("to-file can not open!", "ERROR");
        return -1;
    }
    std::vector<std::uint8_t> piece(kVersionCopyPiece);
    std::vector<std::uint8_t> oldTable(step.oldTableSize);
    std::vector<std::uint8_t> newTable(step.newTableSize);
    std::uint8_t parameters[136 + 935];
    std::uint8_t tail[32];
    // The admission table lies before the signal, so the signal offset in the header moves by the
    // growth of the table.
    PutU32(header + 14, GetU32(header + 14) + static_cast<std::uint32_t>(step.growth));
    PutU16(head, static_cast<std::uint16_t>(step.fromVersion + 1));
    // The reads follow the file order: parameters, tail, admission table. They must stay in this
    // sequence, because the signal copy starts where the last one ends.
    bool ok = FileRead(parameters, sizeof parameters, 1, from) == 1 && FileRead(tail, sizeof tail, 1, from) == 1 &&
              FileRead(oldTable.data(), oldTable.size(), 1, from) == 1;
    if (ok) {
        // The data end moves with the signal; 0 (not recorded) stays 0.
        std::uint32_t dataEnd = GetU32(tail + 4);
        if (dataEnd) PutU32(tail + 4, dataEnd + static_cast<std::uint32_t>(step.growth));
        step.convert(oldTable.data(), newTable.data());
        // Everything after the old table is carried over unchanged.
        const long rest = length - FileTell(from);
        ok = FileWrite(header, kRecordHeaderSize, 1, to) == 1 && FileWrite(head, kSummaryHeadSize, 1, to) == 1 &&
             FileWrite(parameters, sizeof parameters, 1, to) == 1 && FileWrite(tail, sizeof tail, 1, to) == 1 &&
             FileWrite(newTable.data(), newTable.size(), 1, to) == 1 && CopyBytes(from, to, rest, piece);
    }
    FileClose(from);
    FileClose(to);
    if (!ok) {
        plat::KFileDelete(temporary);
        plat::SystemMessageBox("malloc error!", "ERROR");
        return -1;
    }
    return ReplaceUnchangedRecordFile(temporary, path, readId);
}

}  // namespace

// Builds a current recording from one of the old layout, told by a nonzero word at header offset
// 10. The new file gets the header, a fresh info block holding the patient texts, and the signal
// data. A file that already has 0 there, or is too short for a header, returns 1 untouched.
int ConvertOldRecordFile(const char* path) {
    FileHandle source = FileOpen(path, "r+b");
    if (!source) return -1;
    const long length = FileLength(source);
    std::uint8_t oldHeader[kOldRecordHeaderSize];
    if (FileRead(oldHeader, kOldRecordHeaderSize, 1, source) != 1 || GetU16(oldHeader + 10) == 0) {
        FileClose(source);
        return 1;
    }
    const CLAIM_SCOPE claim(path, kRewriteWaitMilliseconds);
    if (!claim.held) {
        FileClose(source);
        ReportRecordError(claim.refusal);
        return -1;
    }
    const std::uint64_t readId = RecordFileId(source);
    std::string temporary;
    FileHandle target = FileOpenTemporary(path, &temporary);
    if (!target) {
        FileClose(source);
        return -1;
    }
    std::vector<std::uint8_t> piece;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kInfoBlockSize]);
    try {
        piece.resize(kOldCopyPiece);
    } catch (const std::bad_alloc&) {
        piece.clear();
    }
    // Both allocations report failure without throwing past this point, so the files can be closed
    // and the temporary one deleted here.
    if (piece.empty() || !block) {
        FileClose(source);
        FileClose(target);
        plat::KFileDelete(temporary);
        ReportRecordError(piece.empty() ? "b_ptr malloc error!" : "ih_ptr malloc error!");
        return -1;
    }
    NewInfoHeader(block.get());

    std::uint8_t header[kRecordHeaderSize] = {};
    long copyFrom = 0;
    bool ok = true;
    if (oldHeader[0] < 24 || oldHeader[0] == 32) {
        // A 126-byte header: the date words come from the dated file name.
        std::memcpy(header, oldHeader, kOldRecordHeaderSize);
        copyFrom = static_cast<long>(kOldRecordHeaderSize);
        const std::string name = path;
        char year[5];
        YearCodeToText(oldHeader[0], name.empty() ? ' ' : name.back(), year);
        PutU16(header + 126, static_cast<std::uint16_t>(std::atoi(year)));
        // Month and day are the first four characters of an 8.3 name: "05170930.X07" gives 05
        // twelve from the end and 17 ten from the end. The year comes from header byte 0 and the
        // last character, here 7.
        PutU16(header + 128, static_cast<std::uint16_t>(TwoDigits(name, 12)));
        PutU16(header + 130, static_cast<std::uint16_t>(TwoDigits(name, 10)));
    } else {
        // This header already holds the date words, so it is read again from the start at full
        // size and the signal copy begins after it.
        ok = FileSeek(source, 0, 0) == 0 && FileRead(header, kRecordHeaderSize, 1, source) == 1;
        copyFrom = static_cast<long>(kRecordHeaderSize);
    }
    // Marks the current layout; a second run then finds 0 here and returns 1.
    PutU16(header + 10, 0);
    PutU32(header + 14, kFirstSignalBlockOffset);
    std::uint8_t* table = block.get() + kIbIhTab;
    // The four header fields adjoin: 25 + 21 = 46, 46 + 13 = 59, 59 + 31 = 90 and 90 + 36 = 126,
    // the end of the old header.
    CopyHeaderText(table, 5, header + 25, 21);
    CopyHeaderText(table, 46, header + 46, 13);
    CopyHeaderText(table, 67, header + 59, 31);
    CopyHeaderText(table, 128, header + 90, 36);
    // Must follow the copies: the last text can run from 128 to 164, and the zero at 149 ends it
    // after 21 characters.
    for (std::size_t offset : {149, 170, 175, 178}) table[offset] = 0;

    // An unknown length (-1) or a file shorter than its header fails here, before anything is
    // written.
    ok = ok && length >= copyFrom && FileSeek(source, copyFrom, 0) == 0 &&
         FileWrite(header, kRecordHeaderSize, 1, target) == 1 && FileWrite(block.get(), kInfoBlockSize, 1, target) == 1 &&
         CopyBytes(source, target, length - copyFrom, piece);
    FileClose(source);
    if (ok) {
        // The data end is known only after the signal has been copied, so the block is first
        // written to hold its place and then written again with the final position.
        PutU32(block.get() + kIbDataEnd, static_cast<std::uint32_t>(FileTell(target)));
        ok = FileSeek(target, kInfoBlockOffset, 0) == 0 && FileWrite(block.get(), kInfoBlockSize, 1, target) == 1;
    }
    FileClose(target);
    if (!ok) {
        plat::KFileDelete(temporary);
        ReportRecordError(std::string("The recording \"") + path + "\" could not be converted; it was not changed.");
        return -1;
    }
    // An existing analysis of the old file is carried into the new block before the
    // converted file takes the old one's place.
    TransferAnalysisSummaryInto(temporary.c_str(), path);
    return ReplaceUnchangedRecordFile(temporary, path, readId);
}

int ConvertRecordV1toV2(const char* path) {
    return ConvertRecordVersion(path, {1, 987, kIhTabV1Size, kIhTabV2Size, ConvertAdmissionTableV1toV2,
                                       "from-file not exist!(2)"});
}

int ConvertRecordV2toV3(const char* path) {
    return ConvertRecordVersion(path, {2, 1372, kIhTabV2Size, kIhTabSize, ConvertAdmissionTableV2toV3,
                                       "from-file not exist!(3)"});
}

// Goes on to the next file after most failures and returns -1 if one occurred, but stops at once
// when a temporary file cannot be opened. No matching file counts as success.
int ConvertAdmissionFiles() {
    if (!Settings) return -1;
    const std::string folder = std::string(Settings->CorventaPath) + "adm\\";
    bool first = true;
    int result = 1;
    for (const plat::FoundFile& found : plat::FindFiles(folder + "??????????.S??")) {
        // Size alone tells the layouts apart: an old file has 16 + 4731 = 4747 bytes, a converted
        // one 16 + 6103 = 6119, so a second run skips it.
        if (found.isDirectory || found.size >= 6000) continue;
        const std::string path = folder + found.name;
        FileHandle from = FileOpen(path.c_str(), "rb");
        if (!from) {
            ReportRecordError(first ? "from-file not exist! (4)" : "from-file not exist!(5)");
            first = false;
            result = -1;
            continue;
        }
        first = false;
        std::string temporary;
        FileHandle to = FileOpenTemporary(path.c_str(), &temporary);
        if (!to) {
            FileClose(from);
            ReportRecordError("to-file can not open!");
            return -1;
        }
        std::uint8_t head[kAdmissionFileHead];
        std::vector<std::uint8_t> oldTable(kIhTabV2Size);
        std::vector<std::uint8_t> newTable(kIhTabSize);
        // A file with the still older 3744-byte table also passes the size test, but this read
        // fails and it is reported and left as it was.
        bool ok = FileRead(head, sizeof head, 1, from) == 1 && FileRead(oldTable.data(), oldTable.size(), 1, from) == 1;
        if (ok) {
            ConvertAdmissionTableV2toV3(oldTable.data(), newTable.data());
            ok = FileWrite(head, sizeof head, 1, to) == 1 && FileWrite(newTable.data(), newTable.size(), 1, to) == 1;
        }
        FileClose(from);
        FileClose(to);
        if (!ok) {
            plat::KFileDelete(temporary);
            ReportRecordError("The admission file \"" + path + "\" is too short to be converted; it was not changed.");
            result = -1;
            continue;
        }
        if (ReplaceRecordFile(temporary, path) != 1) result = -1;
    }
    return result;
}
