// The result-file edits of the review screens, written to disk at once.
//   RecordFileName, BeginResultEdit, EndResultEdit, EditBeatBlocks
#include "holdrix/review/result_edit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"

namespace {

// The recording's lock: no edit while another run analyses it (that run's files would
// hide ours, or ours its).
bool AnotherRunHolds(const std::string& recording) {
    // An empty name or a file not on disk has no run to collide with, so the edit goes ahead
    // without a claim.
    if (recording.empty() || !plat::KFileExists(recording)) return false;
    CLAIM_SCOPE claim(recording.c_str());
    // Getting the claim shows that no other run has the recording; only a refused claim leads to
    // the message and stops the edit.
    if (claim.held) return false;
    ShowMessageBox(MainWindow, (recording + " is being analysed by another run; the change is not made.").c_str(),
                   "Warning!", 0);
    return true;
}

// The whole file copied into a new temporary file, left open for reading and writing.
FileHandle CopyToTemporary(const std::string& from, const std::string& to, bool create) {
    FileHandle out = FileOpen(to.c_str(), "w+b");
    // With create, the empty file just made is already the result, and the old content is not
    // read; a failed open returns 0 the same way.
    if (!out || create) return out;
    FileHandle in = FileOpen(from.c_str(), "rb");
    if (!in) {
        FileClose(out);
        FileDelete(to.c_str());
        return 0;
    }
    constexpr std::size_t kChunk = 1 << 20;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kChunk]);
    bool ok = buffer != nullptr;
    FileSeek(in, 0, 2);
    long left = FileTell(in);
    FileSeek(in, 0, 0);
    while (ok && left > 0) {
        // Full chunks first, then the rest: 2,500,000 bytes go as 1,048,576, 1,048,576 and
        // 402,848.
        const std::size_t n = left > static_cast<long>(kChunk) ? kChunk : static_cast<std::size_t>(left);
        // Each chunk is one item of n bytes, so a short read or write gives 0 instead of 1 and
        // ends the copy, and the partial temporary is deleted below.
        ok = FileRead(buffer.get(), n, 1, in) == 1 && FileWrite(buffer.get(), n, 1, out) == 1;
        left -= static_cast<long>(n);
    }
    FileClose(in);
    if (!ok) {
        FileClose(out);
        FileDelete(to.c_str());
        return 0;
    }
    FileSeek(out, 0, 0);
    return out;
}

// The three reanalysis flags as they stood before an edit, kept so that a failed write can restore
// them.
struct MARKS {
    int classMark, eventMark, qrsMark;
};

// Raises the flags whose bits are in marks, which may be combined, and returns their earlier
// values for PutMarksBack.
MARKS SetEditMarks(int marks) {
    const MARKS before{ClassReanalysisNeeded, EventReanalysisNeeded, QrsReanalysisNeeded};
    if (marks & kEditAsksClass) MarkClassEdit();
    if (marks & kEditAsksEvent) EventReanalysisNeeded = 1;
    if (marks & kEditAsksQrs) QrsReanalysisNeeded = 1;
    NotePendingReanalysis();
    return before;
}

void PutMarksBack(const MARKS& before) {
    ClassReanalysisNeeded = before.classMark;
    EventReanalysisNeeded = before.eventMark;
    QrsReanalysisNeeded = before.qrsMark;
    NotePendingReanalysis();
}

}  // namespace

// Empty for a null document or one not of form X, which the callers take as nothing to edit. For
// letter Y the document's ownPath, when set, goes before the name derived from the recording.
std::string RecordFileName(const RECORD_DOC_TYPE* doc, char letter) {
    if (!doc || doc->form != kDocFormX) return {};
    const char* recording = doc->recordingPath[0] ? doc->recordingPath : doc->path;
    if (letter == 'Y' && doc->ownPath[0]) return doc->ownPath;
    return MakeResultFileName(recording, letter);
}

// Opens the target for editing by one of two routes: the working file in memory, or a temporary
// copy that EndResultEdit puts in the target's place. After true the caller writes through
// edit->file and must finish with EndResultEdit, which closes it.
bool BeginResultEdit(RESULT_EDIT* edit, const RECORD_DOC_TYPE* doc, char letter, bool create) {
    *edit = RESULT_EDIT{};
    edit->target = RecordFileName(doc, letter);
    if (edit->target.empty()) return false;
    edit->recording = doc->recordingPath[0] ? doc->recordingPath : doc->path;
    if (AnotherRunHolds(edit->recording)) return false;
    // Opened without truncating: a file on disk is never written in place.
    edit->file = xFileOpen(edit->target.c_str(), "r+b");
    if (edit->file && IsMemoryFileHandle(edit->file)) {
        edit->memory = true;
        if (create) EmptyMemoryFile(edit->file);
        return true;
    }
    // Not held in the working files: the edit goes to a copy beside the file.
    if (edit->file) xFileClose(edit->file);
    // Cleared because the handle may just have been closed; from here the field holds only the
    // copy's handle.
    edit->file = 0;
    // Only an edit that creates the file may start without one on disk.
    if (!create && !plat::KFileExists(edit->target)) return false;
    edit->temporary = ResultTempName(edit->recording.c_str(), letter);
    edit->file = CopyToTemporary(edit->target, edit->temporary, create);
    return edit->file != 0;
}

// Finishes either route. Returns 1 when the change is stored or there was none, 0 without an open
// file or when storing fails.
int EndResultEdit(RESULT_EDIT* edit, bool changed, int marks) {
    if (!edit->file) return 0;
    const MARKS before = changed && marks ? SetEditMarks(marks) : MARKS{};
    if (edit->memory) {
        xFileClose(edit->file);
        edit->file = 0;
        // On a failed flush the marks stay set, since the change itself is still held in memory.
        if (!changed || FlushMemoryFiles() >= 0) return 1;
        ShowMessageBox(MainWindow,
                       ("The change of " + edit->target +
                        " could not be written to the disk now; it is kept and written when the record is closed.")
                           .c_str(),
                       "Warning!", 0);
        return 0;
    }
    // The copy is flushed while its handle is still open, and a failed flush keeps it from
    // replacing the target.
    bool ok = changed && plat::KFileFlush(FileKernelHandle(edit->file)) == 0;
    FileClose(edit->file);
    edit->file = 0;
    if (!changed) {
        FileDelete(edit->temporary.c_str());
        return 1;
    }
    // The document reads the file through its own handle: it opens the new file next time.
    if (RecordDoc) CloseDocFile(RecordDoc);
    if (ok) ok = plat::KFileReplace(edit->temporary, edit->target);
    if (ok) return 1;
    FileDelete(edit->temporary.c_str());
    // Here the change is lost with the temporary, so the reanalysis it asked for is withdrawn too.
    if (marks) PutMarksBack(before);
    ShowMessageBox(MainWindow, ("The change of " + edit->target + " could not be written; the file is as it was.").c_str(),
                   "Error!", 0);
    return 0;
}

// Shows visit each beat block in turn and writes back those for which it returns true. Returns the
// number written, 0 when none changed, -1 when the file cannot be read or its header is unusable,
// -2 when collecting or writing the changes fails. The buffer is reused, so visit must not keep
// the pointer, and what it alters while returning false is dropped.
int EditBeatBlocks(RECORD_DOC_TYPE* doc, const std::function<bool(std::uint8_t* block)>& visit) {
    const std::string target = RecordFileName(doc, 'Y');
    if (target.empty()) return -1;
    FileHandle file = xFileOpen(target.c_str(), "rb");
    if (!file) return -1;
    std::uint8_t header[kAnalysisHeaderSize];
    long size = 0;
    bool ok = xFileSeek(file, 0, 2) == 0 && (size = xFileTell(file)) >= 0 && xFileSeek(file, 0, 0) == 0 &&
              xFileRead(header, sizeof header, 1, file) == 1;
    const long start = static_cast<long>(GetU32(header + 1));
    // The header's end offset is capped at the real size, so a shortened file is not read past its
    // end.
    const long end = std::min(static_cast<long>(GetU32(header + 5)), size);
    if (!ok || start < static_cast<long>(kAnalysisHeaderSize)) {
        xFileClose(file);
        return -1;
    }
    std::vector<long> places;
    std::vector<std::uint8_t> changed;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) {
        xFileClose(file);
        return -1;
    }
    try {
        // Only whole blocks are visited: a range of two and a half blocks gives two.
        for (long at = start; at + static_cast<long>(kBeatBlockSize) <= end; at += static_cast<long>(kBeatBlockSize)) {
            if (xFileSeek(file, at, 0) != 0 || xFileRead(block.get(), kBeatBlockSize, 1, file) != 1) break;
            if (GetU16(block.get() + 4) > kBeatSlotsPerBlock) break;
            if (!visit(block.get())) continue;
            places.push_back(at);
            // Copies lie in the order of places: the block for places[2] starts at byte 2 *
            // kBeatBlockSize.
            changed.insert(changed.end(), block.get(), block.get() + kBeatBlockSize);
        }
    } catch (const std::bad_alloc&) {
        // Nothing has been written at this point, so the file is unchanged.
        xFileClose(file);
        return -2;
    }
    // Reading ends before BeginResultEdit opens the same target for writing.
    xFileClose(file);
    if (places.empty()) return 0;
    RESULT_EDIT edit;
    if (!BeginResultEdit(&edit, doc, 'Y')) return -2;
    bool written = true;
    for (std::size_t i = 0; written && i < places.size(); ++i)
        written = xFileSeek(edit.file, places[i], 0) == 0 &&
                  f_FileWrite(changed.data() + i * kBeatBlockSize, kBeatBlockSize, 1, edit.file) == 1;
    // EndResultEdit also returns 1 for an edit ended as unchanged, so written is tested as well.
    if (!EndResultEdit(&edit, written) || !written) return -2;
    return static_cast<int>(places.size());
}
