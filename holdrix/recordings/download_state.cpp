// The download state words.
//   UsbTransferActive, DownloadWorker, ReadDialogWindow, RecoveryFile, RawDownloadFile,
//   RecorderTypeCode, TransferStatus, TransferPercent,
//   PacemakerPresent, ReadDialogUp, UsbCancelRequest, UsbPhase, AdmissionMode,
//   ChosenRecorderEntry, SelectedRecorderRecord, DownloadedIdentity, ImportFilePath,
//   ImportPatientText, ResetDownloadState, TakeEntryIdentity, AskReadCancel, NameDownloadedFile
#include "holdrix/recordings/download_state.h"

#include <cstring>
#include <mutex>
#include <string>

#include "holdrix/base/progress_bars.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"

std::atomic<int> UsbTransferActive{0};
std::atomic<plat::Thread*> DownloadWorker{nullptr};
std::atomic<plat::HWND> ReadDialogWindow{nullptr};
std::atomic<FileHandle> RecoveryFile{0};
std::atomic<FileHandle> RawDownloadFile{0};
std::atomic<int> RecorderTypeCode{0};
std::atomic<std::int16_t> TransferStatus{kTransferIdle};
// The read dialogs' bar is the program's shared percentage bar.
std::atomic<std::int16_t>& TransferPercent = SharedPercent;
std::atomic<int> PacemakerPresent{0};
std::atomic<int> ReadDialogUp{0};
std::atomic<int> UsbCancelRequest{0};
std::atomic<int> UsbPhase{0};
int AdmissionMode = 0;

std::uint8_t ChosenRecorderEntry[kChosenEntrySize] = {};
int SelectedRecorderRecord = 0;
std::uint8_t DownloadedIdentity[kDownloadedIdentitySize] = {};
char ImportFilePath[260] = {};
char ImportPatientText[kImportPatientTextSize] = {};

namespace {

// Held while a cancel is asked and while the worker checks for one and names its file.
std::mutex g_completion;

}  // namespace

void ResetDownloadState(int type) {
    UsbPhase = 0;
    UsbTransferActive = 0;
    UsbCancelRequest = 0;
    RecorderReadCancel = 0;
    TransferStatus = kTransferIdle;
    TransferPercent = 0;
    ReadDialogWindow = nullptr;
    ReadDialogUp = 0;
    RecoveryFile = 0;
    RawDownloadFile = 0;
    DownloadRecoveryPath[0] = 0;
    DownloadTargetPath[0] = 0;
    RecorderTypeCode = type;
}

void AskReadCancel() {
    std::lock_guard<std::mutex> lock(g_completion);
    RecorderReadCancel = 1;
    UsbCancelRequest = 1;
}

DownloadNaming NameDownloadedFile() {
    {
        std::lock_guard<std::mutex> lock(g_completion);
        if (RecorderReadCancel || UsbCancelRequest) {
            FileDelete(DownloadRecoveryPath);
            return kNamingCancelled;
        }
        if (FileMove(DownloadRecoveryPath, DownloadTargetPath) == 0) {
            DownloadRecoveryPath[0] = 0;
            return kNamed;
        }
    }
    ReportRecordError(std::string("The download \"") + DownloadRecoveryPath + "\" could not be named \"" +
                      DownloadTargetPath + "\"; it is kept for the next Read Recorder to recover.");
    DownloadRecoveryPath[0] = 0;
    return kNamingRefused;
}

void TakeEntryIdentity(const std::uint8_t* entry) {
    std::memset(DownloadedIdentity, 0, sizeof DownloadedIdentity);
    if (!entry || entry[kDirPatientFlag] == 0) return;
    // The entry keeps the patient as the recorder was programmed: name 41, place of birth
    // 21, year 5, month 3, day 2 from byte 27, and a 0 behind them. Each text is read within
    // its entry field and kept within its identity field (the day's holds three bytes, so
    // a two-digit day stays whole) with its terminator.
    const struct {
        int from, width, to, room;
    } fields[] = {{27, 41, 1, 41}, {68, 21, 145, 21}, {89, 5, 166, 5}, {94, 3, 171, 3}, {97, 2, 174, 3}};
    for (const auto& f : fields) {
        std::size_t n = strnlen(reinterpret_cast<const char*>(entry + f.from), static_cast<std::size_t>(f.width));
        if (n >= static_cast<std::size_t>(f.room)) n = static_cast<std::size_t>(f.room - 1);
        std::memcpy(DownloadedIdentity + f.to, entry + f.from, n);
    }
}
