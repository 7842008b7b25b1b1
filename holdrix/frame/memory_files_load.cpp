// Loading the open record's three files into the buffers, reloading them, and writing the
// modified ones back through temporary files.
//   LoadMemoryFiles, ReloadMemoryFiles, FlushMemoryFiles
#include "holdrix/frame/memory_files.h"

#include <cctype>
#include <cstring>
#include <string>

#include "holdrix/analysis/beats/analysis_claim.h"
#include "holdrix/frame/copy_progress.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

namespace {

const char* const kTempName[3] = {"tmp_x.__x", "tmp_y.__y", "tmp_q.__q"};
const char kLetter[3] = {'X', 'Y', 'Q'};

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

// Reads one file into its buffer: 1 when read whole, 0 when it does not fit or a read fell
// short, -1 when it does not exist.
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
    if (RecordDoc) CloseDocFile(RecordDoc);
    ClearMemFileHandles();
    std::size_t cut = path.find_last_of("\\/");
    CopyPath(MemFiles.folder, cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
    MemFiles.ramMode = 0;

    if (LoadOne(kMemX, path) != 1) return 0;
    for (int f : {kMemY, kMemQ})
        if (LoadOne(f, SiblingPath(path, f)) == 0) return 0;  // a missing file stays empty
    MemFiles.ramMode = 1;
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
    int result = 1;
    for (int f = kMemX; f <= kMemQ; ++f) {
        MEMFILE_BUFFER& file = MemFiles.file[f];
        if (!file.modified) continue;
        // The new contents go to a temporary file in the record's folder, reach the disk,
        // and then replace the record's file in one step: a failure at any point leaves the
        // old file as it was and the buffer still marked modified.
        std::string temp = std::string(MemFiles.folder) + kTempName[f];
        FileHandle h = FileOpen(temp.c_str(), "w+b");
        if (!h) {
            result = -1;
            continue;
        }
        std::size_t length = static_cast<std::size_t>(file.dataEnd - file.start);
        std::size_t written = length ? WriteWithProgress(file.start, 1, length, h, file.path) : 0;
        bool flushed = plat::KFileFlush(FileKernelHandle(h)) == 0;
        FileClose(h);
        if (written == length && flushed && plat::KFileReplace(temp, file.diskPath)) {
            file.modified = 0;
        } else {
            FileDelete(temp.c_str());
            result = -1;
        }
    }
    return result;
}
