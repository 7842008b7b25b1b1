// Header and summary-head codecs of the recording file and the shared services.
//   DecodeRecordHeader, EncodeRecordHeader, DecodeSummaryHead, EncodeSummaryHead
//   RecordSiblingName, WorkingFileLength, RecordSignalEnd, ReplaceRecordFile, RewriteRecordThroughCopy,
//   ReportRecordError, RecordFolderFile
#include "holdrix/recordings/record_file.h"

#include <cstring>
#include <vector>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/file_patch.h"
#include "holdrix/base/memory_files.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"

// Turns the 132-byte file header and the 29-byte summary head into structs and back, field by
// field at fixed offsets, and holds the steps by which a recording is measured and replaced. A
// change goes through RewriteRecordThroughCopy: claim the recording, note the file's identity,
// copy it, edit the copy, compare the identity again, rename. Until that rename these steps write
// only to the copy. The two functions that measure an open file put its position back, so callers
// can use them in the middle of reading.
void DecodeRecordHeader(const std::uint8_t* b, RECORD_HEADER* h) {
    h->stateByte = b[0];
    h->formatMark = GetU32(b + 1);
    h->recorderState = b[5];
    h->recorderNumber = GetU16(b + 6);
    h->recordNumber = GetU16(b + 8);
    h->oldLayoutMarker = GetU16(b + 10);
    h->startMinute = b[12];
    h->startHour = b[13];
    h->firstBlockOffset = GetU32(b + 14);
    for (int i = 0; i < 3; ++i) h->scaleWord[i] = GetU16(b + 18 + 2 * i);
    h->writerByte = b[24];
    // The texts are copied at full field width and no terminator is added, so readers must bound
    // them by 21, 13, 31 and 36 bytes.
    std::memcpy(h->text1, b + 25, 21);
    std::memcpy(h->text2, b + 46, 13);
    std::memcpy(h->text3, b + 59, 31);
    std::memcpy(h->text4, b + 90, 36);
    h->year = GetU16(b + 126);
    h->month = GetU16(b + 128);
    h->day = GetU16(b + 130);
}

// The fields cover the 132 bytes without a gap (text 4 ends at 90 + 36 = 126, where the year
// begins), so b need not be cleared first. An offset changed here must change in
// DecodeRecordHeader too.
void EncodeRecordHeader(const RECORD_HEADER& h, std::uint8_t* b) {
    b[0] = h.stateByte;
    PutU32(b + 1, h.formatMark);
    b[5] = h.recorderState;
    PutU16(b + 6, h.recorderNumber);
    PutU16(b + 8, h.recordNumber);
    PutU16(b + 10, h.oldLayoutMarker);
    b[12] = h.startMinute;
    b[13] = h.startHour;
    PutU32(b + 14, h.firstBlockOffset);
    for (int i = 0; i < 3; ++i) PutU16(b + 18 + 2 * i, h.scaleWord[i]);
    b[24] = h.writerByte;
    std::memcpy(b + 25, h.text1, 21);
    std::memcpy(b + 46, h.text2, 13);
    std::memcpy(b + 59, h.text3, 31);
    std::memcpy(b + 90, h.text4, 36);
    PutU16(b + 126, h.year);
    PutU16(b + 128, h.month);
    PutU16(b + 130, h.day);
}

void DecodeSummaryHead(const std::uint8_t* b, SUMMARY_HEAD* s) {
    s->version = GetU16(b + 0);
    s->recordId = GetU32(b + 2);
    s->checkMark = b[6];
    std::memcpy(s->zero7, b + 7, 2);
    s->openYear = GetU16(b + 9);
    s->openDay = GetU16(b + 11);
    std::memcpy(s->unused13, b + 13, 2);
    s->zForm = b[15];
    s->zCount = GetU16(b + 16);
    s->zWordP1 = GetU16(b + 18);
    s->unused20 = GetU16(b + 20);
    s->zWordP2 = GetU16(b + 22);
    std::memcpy(s->unused24, b + 24, 5);
}

void EncodeSummaryHead(const SUMMARY_HEAD& s, std::uint8_t* b) {
    PutU16(b + 0, s.version);
    PutU32(b + 2, s.recordId);
    b[6] = s.checkMark;
    // The bytes of zero7 and unused13 must be carried through as read: offsets 8, 13 and 14 hold
    // the database-copy marks, which writing zeros would erase.
    std::memcpy(b + 7, s.zero7, 2);
    PutU16(b + 9, s.openYear);
    PutU16(b + 11, s.openDay);
    std::memcpy(b + 13, s.unused13, 2);
    b[15] = s.zForm;
    PutU16(b + 16, s.zCount);
    PutU16(b + 18, s.zWordP1);
    PutU16(b + 20, s.unused20);
    PutU16(b + 22, s.zWordP2);
    std::memcpy(b + 24, s.unused24, 5);
}

std::string RecordSiblingName(const std::string& path, char letter) {
    std::string name = path;
    // Counted from the end: "100.X00" has seven characters, so index 4 is replaced and 'Y' gives
    // "100.Y00". A name under three characters comes back unchanged.
    if (name.size() >= 3) name[name.size() - 3] = letter;
    return name;
}

long WorkingFileLength(FileHandle handle) {
    const long saved = xFileTell(handle);
    // Nothing has moved yet if the position cannot be told; after the seek to the end, the saved
    // position must be restored.
    if (saved < 0 || xFileSeek(handle, 0, 2) != 0) return -1;
    const long length = xFileTell(handle);
    xFileSeek(handle, saved, 0);
    return length;
}

long RecordSignalEnd(FileHandle handle) {
    const long size = WorkingFileLength(handle);
    if (size < 0) return 0;
    const long saved = xFileTell(handle);
    std::uint8_t header[kRecordHeaderSize] = {};
    std::uint8_t dataEnd[4] = {};
    long end = size;
    // The length is tested first, so a file too short for the info block keeps its own length as
    // the end. The word at 10 must be 0, because an old-layout file has no info block at 132 and
    // its bytes at 132 + 1104 = 1236 mean something else.
    if (size >= static_cast<long>(kFirstSignalBlockOffset) && xFileSeek(handle, 0, 0) == 0 &&
        xFileRead(header, sizeof header, 1, handle) == 1 && GetU16(header + 10) == 0 &&
        xFileSeek(handle, kInfoBlockOffset + 1104, 0) == 0 && xFileRead(dataEnd, 4, 1, handle) == 1) {
        std::uint32_t stored = GetU32(dataEnd);
        // In a file of 500,000 bytes a stored 400,000 is taken, while 0 or 600,000 leaves the file
        // length, so the result never lies behind the file.
        if (stored != 0 && stored <= static_cast<std::uint32_t>(size)) end = static_cast<long>(stored);
    }
    xFileSeek(handle, saved, 0);
    return end;
}

int ReplaceRecordFile(const std::string& temporary, const std::string& path) {
    if (plat::KFileReplace(temporary, path)) return 1;
    ReportRecordError("The recording \"" + path + "\" could not be replaced by \"" + temporary +
                      "\" (error " + std::to_string(plat::LastError()) + "); both files are kept.");
    return -1;
}

int RewriteRecordThroughCopy(const char* path, const std::function<int(const char* copy)>& edit) {
    // The recording is held for the whole rewrite: a second writer (a tool, an analysis)
    // waits for it or is refused, so neither change is made on a copy that misses the other.
    const CLAIM_SCOPE claim(path, kRewriteWaitMilliseconds);
    if (!claim.held) {
        ReportRecordError(claim.refusal);
        return -1;
    }
    FileHandle from = FileOpen(path, "rb");
    if (!from) return -1;
    // Taken through the open handle rather than the path, so it names the very file whose bytes
    // are copied.
    const std::uint64_t readId = RecordFileId(from);
    std::string temporary;
    FileHandle to = FileOpenTemporary(path, &temporary);
    if (!to) {
        FileClose(from);
        return -1;
    }
    // The kernel copies the file; no copy of its bytes passes through the program.
    const bool ok = FileCopyRest(from, to) == 1;
    // Both handles are closed before the edit opens the copy by its path and before the rename.
    FileClose(from);
    FileClose(to);
    int result = ok ? edit(temporary.c_str()) : -1;
    if (result != 1) {
        plat::KFileDelete(temporary);
        return result;
    }
    return ReplaceUnchangedRecordFile(temporary, path, readId);
}

std::uint64_t RecordFileId(FileHandle handle) {
    plat::KFileInformation info{};
    plat::KFile* file = FileKernelHandle(handle);
    // 0 stands for an identity that could not be told, and it switches off the check in
    // ReplaceUnchangedRecordFile.
    return file && plat::KFileInfo(file, &info) ? info.fileId : 0;
}

int ReplaceUnchangedRecordFile(const std::string& temporary, const std::string& path, std::uint64_t readId) {
    // A file put in its place meanwhile (by a run that did not hold it) is not overwritten.
    plat::KFileInformation now{};
    // A path that can no longer be queried counts as changed too.
    if (readId != 0 && (!plat::KPathInfo(path, &now) || now.fileId != readId)) {
        plat::KFileDelete(temporary);
        ReportRecordError("The recording \"" + path +
                          "\" was replaced by another run while this change was made; it is kept as that run left "
                          "it, and this change was not written.");
        return -1;
    }
    // Here a failed rename keeps the temporary file, unlike the branch above, which deletes it.
    return ReplaceRecordFile(temporary, path) == 1 ? 1 : -1;
}

void ReportRecordError(const std::string& text) { plat::SystemMessageBox(text, "ERROR"); }

std::string RecordFolderFile(const std::string& path, const char* name) {
    return plat::SplitDirectory(path) + name;
}
