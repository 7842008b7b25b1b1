// The parameter file "PARAMS\parms.dat" and its copy into a recording.
//   PendingPacemakerValue, CreateParamsFile, CopyRecordParamsToFile, WriteAnalysisParamFile
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/error_number.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"

std::uint32_t PendingPacemakerValue = kNoPendingPacemaker;

namespace {

const char* ParmsPath() { return Settings ? Settings->ProgPath(kPathParms) : "..\\PARAMS\\parms.dat"; }

bool g_failureTold = false;  // the operator was told that parms.dat cannot be written

// A parms.dat that cannot be written (a settings folder without write access) fails every
// start, read-out and open alike: the operator is told once, naming the file and why, and
// each failure goes to the journal.
void TellParmsNotWritten(int error) {
    // Where the file is, and why it cannot be written: a folder this user may not write in
    // (a read-only settings folder) said so, other causes in the system's words.
    const std::filesystem::path file = std::filesystem::absolute(plat::NativePath(ParmsPath())).lexically_normal();
    const std::string folder = file.parent_path().string();
    const bool readOnly = (error == EACCES || error == EPERM || error == EROFS) && access(folder.c_str(), W_OK) != 0;
    std::string why(1, '"');
    why.append(file.string()).append("\" cannot be written: ");
    if (readOnly) why.append("its folder \"").append(folder).append("\" is read-only for this user");
    else why.append(std::strerror(error));
    why.append(" (error ").append(std::to_string(plat::SystemErrorNumber(error))).append(1, ')');
    WriteJournal(("  ->-> !!! parms.dat not written: " + why).c_str());
    if (g_failureTold) return;
    g_failureTold = true;
    plat::SystemMessageBox(("Params file can't created!\n" + why).c_str(), "ERROR");
}

// parms.dat is replaced whole: the record goes into a temporary file beside it, which then
// takes its name, so a failed write never leaves a half-written or empty parameter file.
// A failure is told (TellParmsNotWritten). Returns 0, the result of the file layer's close.
// A file that holds the record already is left as it is: every open of a record copies its
// parameters here, and a rewrite would put the disk's flush into each open.
int ReplaceParmsFile(const std::uint8_t bytes[kAnalParmsSize], bool* ok) {
    const std::string record(reinterpret_cast<const char*>(bytes), kAnalParmsSize);
    std::string now;
    *ok = (plat::KReadSmallFile(ParmsPath(), &now, kAnalParmsSize + 1) && now == record) ||
          plat::KWriteSmallFile(ParmsPath(), record);
    if (*ok)
        g_failureTold = false;
    else
        TellParmsNotWritten(plat::LastError());
    return 0;
}

}  // namespace

int CreateParamsFile() {
    std::uint8_t bytes[kAnalParmsSize];
    EncodeAnalParms(DefaultAnalParms(), bytes);
    bool ok = false;
    return ReplaceParmsFile(bytes, &ok);
}

bool CopyRecordParamsToFile(const std::uint8_t record[kAnalParmsSize]) {
    bool ok = false;
    ReplaceParmsFile(record, &ok);
    return ok;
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
        // The recording still gets the value; only the file keeps the old one, and says so.
        CopyRecordParamsToFile(record);
        PendingPacemakerValue = kNoPendingPacemaker;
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
