// The Brevel file import: a recorder file ("????????.f??") in the plain block form becomes
// the recording of the same name with 'X' as the first letter of its extension.
//   BrevelSourcePath       the file the import reads
//   BrevelOutputPath       the data folder + the source's name, extension letter 'X'
//   CopyPiece              bytes copied through the copy buffer; short reads end it
//   BrevelImport, CreateImportCopy
//
// The copy is written under "i.tr" in the data folder and takes its name only when whole, so
// an import that fails or is cut off leaves an earlier recording of that name as it was (and
// a download's "x.tr" waiting for recovery is never touched). The copy takes a name that is
// free only (a recording another run put there meanwhile is never replaced); an existing
// recording is replaced only when the operator agreed to it, and a run without an operator
// (a tool) refuses its name, naming the recording and its patient. A copy that cannot be converted
// or holds no minute of signal that can be read is no recording: it goes, and the import
// fails. A copy cut short, or with minutes that do not decode, is the recording all the same,
// and the import says (message and journal) where the file is cut and which minutes cannot
// be read. The import holds the data folder's lock throughout, so "i.tr" is one run's alone.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/first_open.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/plain_decoder.h"
#include "holdrix/recordings/record_convert.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/usable_minute.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"

char BrevelSourcePath[kDownloadPathSize] = {};
std::string BrevelPartText;
bool ImportAsksOverwrite = true;

namespace {

constexpr std::size_t kCopyBufferSize = 100000;
constexpr char kImportCopyName[] = "i.tr";

std::string FileNameOf(const char* path) {
    const std::string text = path;
    const std::size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A stored patient text of the header, within its field.
std::string HeaderText(const std::uint8_t* header, std::size_t offset, std::size_t size) {
    std::size_t n = 0;
    while (n < size && header[offset + n]) ++n;
    const std::string text(reinterpret_cast<const char*>(header + offset), n);
    return text == "-" ? "" : text;  // the writer's mark of a field not given
}

long SourceLength(FileHandle handle) {
    plat::KFile* file = FileKernelHandle(handle);
    return file ? static_cast<long>(plat::KFileSize(file)) : -1;
}

// Copies `bytes` through the buffer; false on a short read or a failed write.
bool CopyPiece(FileHandle from, FileHandle to, long bytes, std::uint8_t* buffer) {
    while (bytes > 0) {
        const std::size_t n = static_cast<std::size_t>(bytes) < kCopyBufferSize ? static_cast<std::size_t>(bytes)
                                                                                : kCopyBufferSize;
        if (FileRead(buffer, n, 1, from) != 1 || FileWrite(buffer, n, 1, to) != 1) return false;
        bytes -= static_cast<long>(n);
    }
    return true;
}

}  // namespace

std::string ImportOutputPath(const char* source, const char* suffix) {
    const std::string name = FileNameOf(source);
    char path[kDownloadPathSize];
    MakeDownloadPath(path, name.c_str());
    std::string out = path;
    const std::size_t dot = out.rfind('.');
    if (suffix) {
        out = out.substr(0, dot == std::string::npos ? out.size() : dot) + suffix;
    } else if (dot != std::string::npos && dot + 1 < out.size() && out.find_first_of("/\\", dot) == std::string::npos) {
        out[dot + 1] = 'X';
    }
    return out;
}

bool IsOpenRecording(const std::string& path) {
    if (!RecordDoc || !RecordDoc->recordingPath[0]) return false;
    return SameIgnoringCase(plat::NativePath(RecordDoc->recordingPath), plat::NativePath(path));
}

std::string TakenNameText(const std::string& output, const char* source) {
    // The patient as the header names it (name at 25, ID at 46).
    std::uint8_t header[kOldRecordHeaderSize] = {};
    std::string patient = "no patient named";
    if (FileHandle h = FileOpen(output.c_str(), "rb")) {
        if (FileRead(header, sizeof header, 1, h) == 1) {
            const std::string name = HeaderText(header, 25, 21);
            const std::string id = HeaderText(header, 46, 13);
            if (!name.empty() || !id.empty())
                patient = "patient \"" + name + "\"" + (id.empty() ? "" : ", ID \"" + id + "\"");
        }
        FileClose(h);
    }
    return "A recording named \"" + FileNameOf(output.c_str()) + "\" (" + patient + ") is already in the data folder \"" +
           plat::SplitDirectory(output) + "\": \"" + FileNameOf(source) +
           "\" was not imported and that recording was not changed.";
}

int FinishImportedRecording(const std::string& output, bool replace) {
    // The copy takes the name in one step (a cancel that deleted it first leaves the old
    // record whole); only then do the old record's result files go. Unless the operator
    // agreed to replace a recording, only a free name is taken: a recording another run
    // put there meanwhile stays as it is.
    if (RecorderReadCancel) return -1;
    if (!replace) {
        if (!plat::KFileMove(DownloadRecoveryPath, output)) {
            const bool taken = plat::LastError() == EEXIST;
            const std::string text = taken ? TakenNameText(output, BrevelSourcePath)
                                           : "The import's copy \"" + std::string(DownloadRecoveryPath) +
                                                 "\" could not take the name \"" + output + "\" (error " +
                                                 std::to_string(plat::LastError()) + ").";
            FileDelete(DownloadRecoveryPath);
            DownloadRecoveryPath[0] = 0;
            WriteJournal(text.c_str());
            ShowMessageBox(MainWindow, text.c_str(), "Error!", 0);
            return kNameTaken;
        }
    } else if (ReplaceRecordFile(DownloadRecoveryPath, output) != 1) {
        return -1;
    }
    DownloadRecoveryPath[0] = 0;
    for (char letter : {'Q', 'Y'}) {
        const std::string name = RecordSiblingName(output, letter);
        if (plat::KFileExists(name)) FileDelete(name.c_str());
    }
    // A copy that cannot be converted is no recording: it goes (the source stays). So does
    // one without a minute of signal that can be read.
    if (ConvertOldRecordFile(output.c_str()) != 1) {
        FileDelete(output.c_str());
        return -1;
    }
    if (!HoldsUsableMinute(output.c_str())) {
        FileDelete(output.c_str());
        return kNoUsableMinute;
    }
    FirstOpenRecord(output.c_str(), false);
    return 1;
}

void RemoveDeadImportCopy() {
    char path[kDownloadPathSize];
    MakeDownloadPath(path, kImportCopyName);
    // The lock is held: a copy standing here is what a killed import left.
    if (plat::KFileExists(path) && FileDelete(path) == 0)
        WriteJournal((std::string("  ->-> removed the copy \"") + path + "\" of an import cut short").c_str());
}

FileHandle CreateImportCopy(const char* failure) {
    RemoveDeadImportCopy();
    MakeDownloadPath(DownloadRecoveryPath, kImportCopyName);
    FileHandle to = FileOpen(DownloadRecoveryPath, "w+bx");
    if (!to) {
        DownloadRecoveryPath[0] = 0;
        ShowMessageBox(MainWindow, failure, "Error!", 0);
    }
    return to;
}

int BrevelImport() {
    BrevelPartText.clear();
    FOLDER_CLAIM claim(DownloadDataFolder(), kDataFolderWriters);
    if (!claim.held) {
        ShowMessageBox(MainWindow, claim.refusal.c_str(), "Warning!", 0);
        return -1;
    }
    RemoveDeadImportCopy();
    FileHandle from = FileOpen(BrevelSourcePath, "rb");
    if (!from) {
        ShowMessageBox(MainWindow, "BrevelImport open error", "Error!", 0);
        return -1;
    }
    const long size = SourceLength(from);
    SetupHeadTransform();
    const std::string output = ImportOutputPath(BrevelSourcePath, nullptr);
    // Only the operator replaces a recording: a run without one refuses the name.
    bool replace = false;
    if (plat::KFileExists(output)) {
        if (!ImportAsksOverwrite) {
            FileClose(from);
            const std::string text = TakenNameText(output, BrevelSourcePath);
            WriteJournal(text.c_str());
            ShowMessageBox(MainWindow, text.c_str(), "Error!", 0);
            return -1;
        }
        if (ShowMessageBox(MainWindow, "File already exist! Overwrite?", "Warning!", 1) != 1) {
            FileClose(from);
            return -1;
        }
        replace = true;
    }
    if (IsOpenRecording(output)) {
        FileClose(from);
        ShowMessageBox(MainWindow, "Can't overwrite! The selected record is same as the current!", "Warning!", 0);
        return -1;
    }
    std::snprintf(DownloadTargetPath, sizeof DownloadTargetPath, "%s", output.c_str());
    FileHandle to = CreateImportCopy("BrevelImport wr_open error");
    if (!to) {
        FileClose(from);
        return -1;
    }
    // Room for the largest block: two parts of up to 65,535 bytes each.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyBufferSize * 2 + 2]);
    if (!buffer) {
        FileClose(from);
        FileClose(to);
        ShowMessageBox(MainWindow, "malloc error5!", "ERROR", 0);
        return 0;
    }
    std::uint8_t header[kOldRecordHeaderSize];
    bool ok = FileRead(header, kOldRecordHeaderSize, 1, from) == 1;
    long firstBlock = 0;
    if (ok) {
        const bool oldLayout = GetU16(header + 10) != 0;
        firstBlock = static_cast<long>(GetU32(header + 14));
        // The older layout keeps only the low 8 bits of the offset.
        if (oldLayout) firstBlock &= 0xFF;
        ok = firstBlock <= size;
        PutU16(header + 6, TransformRecorderNumber(GetU16(header + 6)));
    }
    if (!ok) {
        FileClose(from);
        FileClose(to);
        ShowMessageBox(MainWindow, "BrevelImport: the file is not a recorder file (its header does not fit it)",
                       "Error!", 0);
        return -1;
    }
    ok = FileWrite(header, kOldRecordHeaderSize, 1, to) == 1;
    if (ok && firstBlock > static_cast<long>(kOldRecordHeaderSize))
        ok = CopyPiece(from, to, firstBlock - static_cast<long>(kOldRecordHeaderSize), buffer.get());
    // A file of the current layout says in its info block where its signal ends: the copy
    // reads no further, and its own end (its minutes may be shorter or longer than the file's
    // where heads were damaged) takes that place in the copy.
    long dataEnd = 0;
    std::uint8_t word[4];
    const long dataEndAt = kInfoBlockOffset + static_cast<long>(kIbDataEnd);
    if (ok && firstBlock >= dataEndAt + 4) {
        const long back = FileTell(to);
        ok = FileSeek(to, dataEndAt, 0) == 0 && FileRead(word, 4, 1, to) == 1 && FileSeek(to, back, 0) == 0;
        dataEnd = static_cast<long>(GetU32(word));
    }
    const long signalEnd = dataEnd > firstBlock && dataEnd <= size ? dataEnd : size;
    int cutMinute = 0;
    HEAD_DAMAGE damage;
    if (ok) ok = CopyBrevelBlocks(from, to, signalEnd, buffer.get(), &cutMinute, &damage) == 1;
    if (ok && dataEnd != 0) {
        PutU32(word, static_cast<std::uint32_t>(FileTell(to)));
        ok = FileSeek(to, dataEndAt, 0) == 0 && FileWrite(word, 4, 1, to) == 1;
        // What lay behind the file's signal (an appended beat list) is not copied.
        const std::uint8_t none[4] = {};
        for (long at : {kInfoBlockOffset + 1100L, kInfoBlockOffset + 1108L})
            if (ok && signalEnd < size) ok = FileSeek(to, at, 0) == 0 && FileWrite(none, 4, 1, to) == 1;
    }
    FileClose(from);
    if (FileClose(to) != 0) ok = false;
    buffer.reset();
    if (!ok) {
        ShowMessageBox(MainWindow, "BrevelImport: the recording could not be written", "Error!", 0);
        return -1;
    }
    // Minutes without signal in place of damaged ones are no signal of the file.
    int result = kNoUsableMinute;
    if (damage.soundMinutes > 0 || damage.silent.empty()) {
        result = FinishImportedRecording(output, replace);
    } else {
        FileDelete(DownloadRecoveryPath);
        DownloadRecoveryPath[0] = 0;
    }
    if (result == kNameTaken) return -1;
    if (result == kNoUsableMinute) {
        const std::string text = "The Brevel file \"" + FileNameOf(BrevelSourcePath) +
                                 "\" holds no minute of signal that can be read: it is damaged or no recorder file. "
                                 "Nothing was imported.";
        WriteJournal(text.c_str());
        ShowMessageBox(MainWindow, text.c_str(), "Error!", 0);
        return -1;
    }
    if (result != 1) return result;
    // The minutes that decode are the recording; the operator is told which do not, and
    // where the file is cut: the count of whole minutes is what the recording holds, and
    // the minute cut is the next one, counted from 0 as the recording's clock counts.
    MINUTE_SURVEY survey;
    SurveyMinutes(output.c_str(), &survey);
    std::string said;
    if (cutMinute > 0) {
        const int whole = survey.minutes;
        char text[300];
        std::snprintf(text, sizeof text,
                      "The Brevel file \"%s\" is cut at minute %d: only the %d whole minute%s before it %s imported.",
                      FileNameOf(BrevelSourcePath).c_str(), whole, whole, whole == 1 ? "" : "s",
                      whole == 1 ? "was" : "were");
        said = text;
    }
    const std::string lost = DamagedHeadsText(damage, survey.minutes);
    if (!lost.empty())
        said += std::string(said.empty() ? "" : " ") + "The Brevel file \"" + FileNameOf(BrevelSourcePath) +
                "\" is damaged: " + lost;
    const std::string unreadable = UnreadableMinutesText(survey, cutMinute > 0);
    if (!unreadable.empty())
        said += std::string(said.empty() ? "" : " ") + (lost.empty() ? "The Brevel file \"" + FileNameOf(BrevelSourcePath) +
                "\" is damaged: " : "Besides, ") + unreadable + ". The whole minutes were imported as they stand.";
    if (!said.empty()) {
        BrevelPartText = said;
        WriteJournal(said.c_str());
        ShowMessageBox(MainWindow, said.c_str(), "Warning!", 0);
    }
    return result;
}
