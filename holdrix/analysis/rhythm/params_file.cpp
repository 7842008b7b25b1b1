// The parameter file "PARAMS\parms.dat" and its copy into a recording.
//   PendingPacemakerValue, CreateParamsFile, WriteAnalysisParamFile
#include <cstring>
#include <string>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/file.h"
#include "platform/ui/system_message_box.h"

std::uint32_t PendingPacemakerValue = kNoPendingPacemaker;

namespace {

const char* ParmsPath() { return Settings ? Settings->ProgPath(kPathParms) : "..\\PARAMS\\parms.dat"; }

// parms.dat is replaced whole: the record goes into a temporary file beside it, which then
// takes its name, so a failed write never leaves a half-written or empty parameter file.
// Returns the result of the temporary file's close, or 0 when it could not be made.
int ReplaceParmsFile(const std::uint8_t bytes[kAnalParmsSize], bool* ok) {
    std::string path = ParmsPath();
    std::string temp = path + ".tmp";
    *ok = false;
    FileHandle file = FileOpen(temp.c_str(), "w+b");
    if (!file) return 0;
    bool written = FileWrite(bytes, kAnalParmsSize, 1, file) == 1;
    if (written) written = plat::KFileFlush(FileKernelHandle(file)) == 0;
    int closed = FileClose(file);
    if (written && plat::KFileReplace(temp, path)) {
        *ok = true;
        return closed;
    }
    FileDelete(temp.c_str());
    return 0;
}

}  // namespace

int CreateParamsFile() {
    std::uint8_t bytes[kAnalParmsSize];
    EncodeAnalParms(DefaultAnalParms(), bytes);
    bool ok = false;
    int result = ReplaceParmsFile(bytes, &ok);
    if (!ok) plat::SystemMessageBox("Params file can't created!", "ERROR");
    return result;
}

int WriteAnalysisParamFile(const char* recordPath, std::uint32_t mainWindow) {
    // The first progress message of the run must repaint the status line.
    ResetAnalysisPhaseDisplay();
    // The recording is written through its working copy: while the record is loaded, the
    // write-back at the end of the analysis replaces the disk file with that copy, and a
    // block written beside it on disk would be lost.
    MemFiles.analysisState = kMemStateParamsWritten;
    LoadMemoryFiles(recordPath);

    // Reading the record needs no write access: a settings folder that cannot be written
    // still gives every analysis its parameters. Only the pending value below is written,
    // whole, through a temporary file.
    std::uint8_t record[kAnalParmsSize];
    FileHandle parms = FileOpen(ParmsPath(), "rb");
    if (!parms) return 0;
    std::size_t got = FileRead(record, kAnalParmsSize, 1, parms);
    FileClose(parms);
    if (got != 1) {
        // A short parameter file would put unread bytes into the recording.
        ShowMessageBox(nullptr, "Params file is damaged!", "ERROR", 0);
        return 0;
    }
    if (PendingPacemakerValue != kNoPendingPacemaker) {
        ANAL_PARMS_TYPE decoded = DecodeAnalParms(record);
        decoded.pacemakerAnalysis = PendingPacemakerValue;
        EncodeAnalParms(decoded, record);
        bool ok = false;
        ReplaceParmsFile(record, &ok);
        PendingPacemakerValue = kNoPendingPacemaker;
        // The recording still gets the value; only the file keeps the old one, and says so.
        if (!ok) ShowMessageBox(nullptr, "Params file can't created!", "ERROR", 0);
    }

    FileHandle recording = xFileOpen(recordPath, "r+b");
    if (!recording) return 0;
    // A file too short to hold the block is no recording: writing at 161 would extend it.
    xFileSeek(recording, 0, 2);
    long size = xFileTell(recording);
    if (size < kRecordParamsOffset + static_cast<long>(kRecordParamsBlockSize)) {
        xFileClose(recording);
        ShowMessageBox(nullptr, "Recording file is too short for its parameter block!", "ERROR", 0);
        return 0;
    }
    RECORD_PARAMS_BLOCK block{};
    block.holdsParams = 1;
    block.parms = DecodeAnalParms(record);
    block.parms.notifyWindow = mainWindow;
    std::uint8_t bytes[kRecordParamsBlockSize];
    EncodeRecordParamsBlock(block, bytes);
    xFileSeek(recording, kRecordParamsOffset, 0);
    f_FileWrite(bytes, kRecordParamsBlockSize, 1, recording);
    return xFileClose(recording);
}
