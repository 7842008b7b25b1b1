// Loading the open record's three files into the buffers, reloading them, and writing the
// modified ones back as one set through temporary files; the next open puts back a set
// whose write-back was cut short.
//   LoadMemoryFiles, ReloadMemoryFiles, FlushMemoryFiles, RestoreWorkingFileSet
//
// The write-back of a set: every modified file is written whole to its temporary file
// first; then each file about to be replaced keeps its earlier contents under a second
// name ("<name>.old", a hard link), the set file "<X name>.set" tells which files the new
// set holds and which of them had an earlier file, and the temporary files are renamed over
// the record's files one by one. Only when all of them are in place do the set file and the
// second names go. A run killed anywhere in between leaves either the earlier set whole (no
// set file) or a set file from which the next open puts the earlier set back.
#include "holdrix/base/memory_files.h"

#include <signal.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/copy_progress.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files_fill.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"

namespace {

const char* const kTempName[3] = {"tmp_x.__x", "tmp_y.__y", "tmp_q.__q"};
const char kLetter[3] = {'X', 'Y', 'Q'};
const char kSetEnd[] = "end\n";

// What the disk held under each file's name when this run last read or wrote it: a file
// changed there since (by another program) is not overwritten by the buffer.
struct DISK_STAMP {
    bool exists = false;
    std::uint64_t fileId = 0;
    std::int64_t size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const DISK_STAMP&) const = default;
};
DISK_STAMP g_seen[3];
bool g_changeOnDiskTold = false;  // the operator was told for the loaded record

DISK_STAMP StampOf(const std::string& path) {
    DISK_STAMP stamp;
    plat::KFileInformation info;
    if (!plat::KPathInfo(path, &info)) return stamp;
    stamp.exists = true;
    stamp.fileId = info.fileId;
    stamp.size = info.size;
    stamp.seconds = info.modifiedSeconds;
    stamp.nanoseconds = info.modifiedNanoseconds;
    return stamp;
}

// Tests stop the process at one step of the write-back (HOLDRIX_WRITEBACK_KILL_STEP=N: the
// step before the Nth rename, or after the last), as a power cut or a kill would.
void WriteBackStep(int step) {
    const char* killStep = std::getenv("HOLDRIX_WRITEBACK_KILL_STEP");
    if (killStep && std::atoi(killStep) == step) raise(SIGKILL);
}

// Tests send the program SIGTERM at one step of a write-back (HOLDRIX_WRITEBACK_SIGNAL_STEP=N:
// the step before the Nth file's temporary write, counted on over the renames as the kill
// steps are, or after the last), as a logout or a service stop would; once a run.
void WriteBackSignalStep(int step) {
    static bool sent = false;
    const char* signalStep = std::getenv("HOLDRIX_WRITEBACK_SIGNAL_STEP");
    if (sent || !signalStep || std::atoi(signalStep) != step) return;
    sent = true;
    raise(SIGTERM);
}

std::string SetFileName(const std::string& xPath) { return xPath + ".set"; }
std::string KeepName(const std::string& path) { return path + ".old"; }

void CopyPath(char* to, const std::string& from) {
    std::strncpy(to, from.c_str(), kMemFilePathLength);
    to[kMemFilePathLength] = 0;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The path with the extension's first letter replaced, in the case the path had there.
std::string SiblingPath(const std::string& xPath, int f) {
    std::string s = xPath;
    char& c = s[s.size() - 3];
    c = std::islower(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(kLetter[f])) : kLetter[f];
    return s;
}

// Reads one file into its buffer (a long one is left to be read piece by piece): 1 when read
// whole or left so, 0 when it does not fit or a read fell short, -1 when it does not exist.
int LoadOne(int f, const std::string& diskPath) {
    MEMFILE_BUFFER& file = MemFiles.file[f];
    CopyPath(file.path, Upper(diskPath));
    CopyPath(file.diskPath, diskPath);
    file.dataEnd = file.start;
    file.modified = 0;
    FileHandle h = FileOpen(diskPath.c_str(), "rb");
    if (!h) return -1;
    FileSeek(h, 0, 2);
    long length = FileTell(h);
    if (length < 0 || static_cast<std::size_t>(length) >= static_cast<std::size_t>(file.capEnd - file.start)) {
        FileClose(h);
        return 0;
    }
    g_seen[f] = StampOf(diskPath);
    // In large pages, which take a few faults where small pages take thousands.
    plat::UseLargePages(file.start, static_cast<std::size_t>(length));
    if (static_cast<std::size_t>(length) > kMemFilePiece) {
        // A long file is read piece by piece, as its pieces are needed, through a handle of
        // its own: the open of a long record does not wait for what its screen never shows.
        if (plat::KFile* pieces = plat::KFileOpen(diskPath, plat::Access::Read, plat::Creation::OpenExisting)) {
            FileClose(h);
            DeferMemoryFile(f, pieces, static_cast<std::size_t>(length));
            file.dataEnd = file.start + length;
            return 1;
        }
    }
    FileSeek(h, 0, 0);
    std::size_t got = length ? ReadWithProgress(file.start, 1, static_cast<std::size_t>(length), h, file.path) : 0;
    FileClose(h);
    if (got < static_cast<std::size_t>(length)) return 0;
    file.dataEnd = file.start + length;
    return 1;
}

// Names each file whose changes did not reach the disk.
void ReportLostChanges() {
    for (const MEMFILE_BUFFER& file : MemFiles.file) {
        if (!file.modified) continue;
        std::string text = std::string("The changes of ") + file.diskPath +
                           " could not be written back; the file keeps its earlier contents.";
        plat::SystemMessageBox(text.c_str(), "FILE I/O");
    }
}

}  // namespace

int LoadMemoryFiles(const char* xPath) {
    if (!MemFiles.available) return 1;
    std::string path = xPath ? xPath : "";
    std::string upper = Upper(path);
    if (upper.size() < 3 || upper[upper.size() - 3] != 'X') {
        MemFiles.ramMode = 0;
        return 0;
    }
    if (MemFiles.ramMode) {
        if (upper == MemFiles.file[kMemX].path) return 1;
        // A file that could not be written back keeps its old contents on disk; the operator
        // is told which, and the other record is loaded all the same: refusing would keep
        // every later record out of the working files for as long as the write fails.
        if (FlushMemoryFiles() < 0) ReportLostChanges();
    }
    if (CloseDocumentFile) CloseDocumentFile();
    StopMemoryFill();
    ClearMemFileHandles();
    std::size_t cut = path.find_last_of("\\/");
    CopyPath(MemFiles.folder, cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
    MemFiles.ramMode = 0;
    for (DISK_STAMP& seen : g_seen) seen = DISK_STAMP{};
    g_changeOnDiskTold = false;

    if (LoadOne(kMemX, path) != 1) {
        StopMemoryFill();
        return 0;
    }
    for (int f : {kMemY, kMemQ})
        if (LoadOne(f, SiblingPath(path, f)) == 0) {  // a missing file stays empty
            StopMemoryFill();
            return 0;
        }
    MemFiles.ramMode = 1;
    StartMemoryFill();
    return 1;
}

int ReloadMemoryFiles() {
    if (!MemFiles.available) return 0;
    MemFiles.ramMode = 0;
    MemFiles.analysisState = 0;
    for (MEMFILE_BUFFER& f : MemFiles.file) f.modified = 0;
    std::string path = MemFiles.file[kMemX].diskPath;
    return LoadMemoryFiles(path.c_str());
}

namespace {

// The set file: one line "<letter> <1 when it had an earlier file, else 0>" per file of
// the new set, then "end". On the disk whole before the first rename.
bool WriteSetFile(const std::string& name, const bool (&inSet)[3], const bool (&earlier)[3]) {
    std::string text;
    for (int f = kMemX; f <= kMemQ; ++f)
        if (inSet[f]) text += std::string(1, kLetter[f]) + (earlier[f] ? " 1\n" : " 0\n");
    return plat::KWriteSmallFile(name, text + kSetEnd);
}

bool ReadSetFile(const std::string& name, bool (&inSet)[3], bool (&earlier)[3]) {
    std::string s;
    const std::size_t endLength = sizeof kSetEnd - 1;
    if (!plat::KReadSmallFile(name, &s, 64) || s.size() < endLength ||
        s.compare(s.size() - endLength, std::string::npos, kSetEnd) != 0)
        return false;
    for (int f = kMemX; f <= kMemQ; ++f) inSet[f] = earlier[f] = false;
    for (std::size_t at = 0; at + 4 <= s.size() - endLength; at += 4) {
        int f = kMemX;
        while (f <= kMemQ && kLetter[f] != s[at]) ++f;
        if (f > kMemQ || s[at + 1] != ' ' || (s[at + 2] != '0' && s[at + 2] != '1') || s[at + 3] != '\n') return false;
        inSet[f] = true;
        earlier[f] = s[at + 2] == '1';
    }
    return true;
}

// Puts the earlier set back over a set that was not written whole: each file of the set
// gets its second name back, or goes when it had no earlier file. False when a file could
// not be put back.
bool PutEarlierSetBack(const std::string (&path)[3], const bool (&inSet)[3], const bool (&earlier)[3]) {
    bool ok = true;
    for (int f = kMemX; f <= kMemQ; ++f) {
        if (!inSet[f]) continue;
        if (earlier[f])
            ok = plat::KFileReplace(KeepName(path[f]), path[f]) && ok;
        else if (plat::KFileExists(path[f]))
            ok = plat::KFileDelete(path[f]) && ok;
    }
    return ok;
}

std::string NamesOf(const std::string (&path)[3], const bool (&inSet)[3]) {
    std::string names;
    for (int f = kMemX; f <= kMemQ; ++f)
        if (inSet[f]) names += (names.empty() ? "\"" : ", \"") + path[f] + "\"";
    return names;
}

}  // namespace

int FlushMemoryFiles() {
    if (!MemFiles.ramMode) return 0;
    // Never over the files of a recording another run analyses now: its writes would go to
    // the files replaced here, and ours would hide them. The buffers stay modified.
    const std::string recording = MemFiles.file[kMemX].diskPath;
    const CLAIM_SCOPE claim(recording.c_str());
    if (!claim.held && plat::KFileExists(recording)) {
        for (const MEMFILE_BUFFER& file : MemFiles.file)
            if (file.modified) return -1;
        return 1;
    }
    bool inSet[3] = {}, earlier[3] = {};
    std::string path[3], temp[3];
    int count = 0;
    std::string changedOnDisk;
    for (int f = kMemX; f <= kMemQ; ++f) {
        path[f] = MemFiles.file[f].diskPath;
        temp[f] = std::string(MemFiles.folder) + kTempName[f];
        inSet[f] = MemFiles.file[f].modified != 0;
        if (!inSet[f]) continue;
        ++count;
        // A file that another program changed on the disk since this run read it keeps
        // that change: the buffer does not go over it.
        const DISK_STAMP now = StampOf(path[f]);
        if (!(now == g_seen[f])) changedOnDisk += " \"" + path[f] + "\"";
        earlier[f] = now.exists;
    }
    if (count == 0) return 1;
    if (!changedOnDisk.empty()) {
        if (!g_changeOnDiskTold) {
            g_changeOnDiskTold = true;
            WriteJournal(("  ->-> working files changed on the disk by another program:" + changedOnDisk).c_str());
            const std::string text = "Another program changed" + changedOnDisk +
                                     " on the disk after this record was opened. The changes made here were not "
                                     "written over it; open the record again to see that change.";
            plat::SystemMessageBox(text.c_str(), "FILE I/O");
        }
        return -1;
    }
    // 1. The new contents of every modified file reach the disk under temporary names: a
    // failure here leaves every file of the record as it was and every buffer modified.
    auto dropTemps = [&] {
        for (int f = kMemX; f <= kMemQ; ++f)
            if (inSet[f]) FileDelete(temp[f].c_str());
    };
    int signalStep = 0;
    for (int f = kMemX; f <= kMemQ; ++f) {
        if (!inSet[f]) continue;
        WriteBackSignalStep(++signalStep);
        FillWholeMemoryFile(f);
        MEMFILE_BUFFER& file = MemFiles.file[f];
        FileHandle h = FileOpen(temp[f].c_str(), "w+b");
        bool ok = h != 0;
        if (h) {
            std::size_t length = static_cast<std::size_t>(file.dataEnd - file.start);
            std::size_t written = length ? WriteWithProgress(file.start, 1, length, h, file.path) : 0;
            bool flushed = plat::KFileFlush(FileKernelHandle(h)) == 0;
            FileClose(h);
            ok = written == length && flushed;
        }
        if (!ok) {
            dropTemps();
            return -1;
        }
    }
    // 2. The earlier files keep second names, and the set file tells the set.
    const std::string setFile = SetFileName(path[kMemX]);
    auto dropKept = [&] {
        for (int f = kMemX; f <= kMemQ; ++f)
            if (inSet[f] && earlier[f]) plat::KFileDelete(KeepName(path[f]));
    };
    bool kept = true;
    for (int f = kMemX; f <= kMemQ && kept; ++f) {
        if (!inSet[f] || !earlier[f]) continue;
        plat::KFileDelete(KeepName(path[f]));
        kept = plat::KFileLink(path[f], KeepName(path[f]));
    }
    if (!kept || !WriteSetFile(setFile, inSet, earlier)) {
        dropKept();
        dropTemps();
        return -1;
    }
    // 3. The new files take the record's names one by one.
    int step = 0;
    bool replaced = true;
    for (int f = kMemX; f <= kMemQ && replaced; ++f) {
        if (!inSet[f]) continue;
        WriteBackStep(++step);
        WriteBackSignalStep(++signalStep);
        replaced = plat::KFileReplace(temp[f], path[f]);
    }
    if (!replaced) {
        // Not whole: the earlier set comes back at once.
        const bool back = PutEarlierSetBack(path, inSet, earlier);
        dropTemps();
        if (back) {
            dropKept();
            plat::KFileDelete(setFile);
        }
        WriteJournal(("  ->-> !!! working files not written back:" + NamesOf(path, inSet)).c_str());
        return -1;
    }
    WriteBackStep(++step);
    WriteBackSignalStep(++signalStep);
    // 4. The whole new set is in place: the set file goes first, then the second names.
    plat::KFileDelete(setFile);
    dropKept();
    for (int f = kMemX; f <= kMemQ; ++f) {
        if (!inSet[f]) continue;
        MemFiles.file[f].modified = 0;
        g_seen[f] = StampOf(path[f]);
    }
    return 1;
}

std::string RestoreWorkingFileSet(const char* xPath) {
    const std::string x = xPath ? xPath : "";
    const std::string upper = Upper(x);
    if (upper.size() < 3 || upper[upper.size() - 3] != 'X') return {};
    std::string path[3];
    for (int f = kMemX; f <= kMemQ; ++f) path[f] = f == kMemX ? x : SiblingPath(x, f);
    const std::string setFile = SetFileName(x);
    plat::KFileDelete(setFile + ".tmp");  // a set file killed while it was written
    bool inSet[3] = {}, earlier[3] = {};
    if (!plat::KFileExists(setFile) || !ReadSetFile(setFile, inSet, earlier)) {
        // No set file (or an unreadable one): no file was replaced yet, and the second names
        // made so far are only links to the files as they are.
        plat::KFileDelete(setFile);
        plat::KFileDelete(KeepName(x));
        return {};
    }
    // A file of the set took its new contents when its name no longer leads to the file its
    // second name keeps (or, without an earlier file, when it exists). The temporary files
    // do not tell: they are the folder's, not the record's.
    const std::string folder = plat::SplitDirectory(x);
    bool whole = true;
    for (int f = kMemX; f <= kMemQ; ++f) {
        if (!inSet[f]) continue;
        const DISK_STAMP now = StampOf(path[f]);
        if (earlier[f]) {
            const DISK_STAMP old = StampOf(KeepName(path[f]));
            if (!now.exists || !old.exists || now.fileId == old.fileId) whole = false;
        } else if (!now.exists) {
            whole = false;
        }
    }
    std::string text;
    if (whole) {
        // Every new file took its name before the run ended: the new set stays.
        for (int f = kMemX; f <= kMemQ; ++f)
            if (inSet[f]) plat::KFileDelete(KeepName(path[f]));
        plat::KFileDelete(setFile);
        text = "The last write-back of the working files " + NamesOf(path, inSet) +
               " was cut short after all of them were written; the record keeps them as written.";
    } else if (PutEarlierSetBack(path, inSet, earlier)) {
        // A second name whose file was not replaced yet names the same file as the record's
        // name (the rename above left both): it goes now.
        for (int f = kMemX; f <= kMemQ; ++f) {
            if (!inSet[f]) continue;
            plat::KFileDelete(KeepName(path[f]));
            FileDelete((folder + kTempName[f]).c_str());
        }
        plat::KFileDelete(setFile);
        text = "The last write-back of the working files " + NamesOf(path, inSet) +
               " was cut short between its files; the earlier files were put back, so that they match each other. "
               "The changes of that write-back are lost.";
    } else {
        // The set file stays, so that the next open tries again.
        text = "The last write-back of the working files " + NamesOf(path, inSet) +
               " was cut short between its files, and the earlier files could not be put back (error " +
               std::to_string(plat::LastError()) + "). Close the program and free the disk, then open the record again.";
    }
    WriteJournal(("  ->-> " + text).c_str());
    return text;
}
