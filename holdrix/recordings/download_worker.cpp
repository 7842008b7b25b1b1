// The download worker and its start and cancel on the UI thread.
//   g_worker               the worker's thread object, joined on the UI thread
//   RecoveryFound          a regular recovery file at DownloadRecoveryPath, opened
//   WaitForReadDialog      the worker's wait for the admission dialog
//   RunImportDataDialog / RunReadFlowDialogs   the patient steps (the admission: patient_hooks.h)
//   ReadOkaRoad, ReadBrevelMemoryRoad, StartRecorderRead, DownloadThreadProc, RunDownload, DownloadRecorder,
//   CancelRecorderRead, DeleteDownloadFile, WaitForDownloadWorker, ShowReadProgress, LogUsbPhaseError,
//   LastCancelDeleteTries, LastCancelStopMs, RecoverLeftDownload, DownloadDataFolder
#include "holdrix/recordings/download_worker.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/cut_intake.h"
#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/ezusb_link.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/patient_hooks.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/unnamed_download.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace {

std::unique_ptr<plat::Thread> g_worker;
int g_lastDeleteTries = 0;
int g_lastStopMs = -1;

bool RecoveryFound() {
    struct stat st{};
    if (stat(plat::NativePath(DownloadRecoveryPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FileHandle h = FileOpen(DownloadRecoveryPath, "rb");
    RecoveryFile = h;
    return h != 0;
}

void CloseRecoveryFile() {
    if (FileHandle h = RecoveryFile.exchange(0)) FileClose(h);
}

void CloseRawDownloadFile() {
    if (FileHandle h = RawDownloadFile.exchange(0)) FileClose(h);
}

bool CancelRequested() { return RecorderReadCancel != 0; }

// The admission dialog and a cancel wake the wait at once (the thread's cancel request signals
// with the flag); the bound is for a read that shows no such dialog.
void WaitForReadDialog() {
    plat::WaitUntil([] { return ReadDialogUp || CancelRequested(); }, kReadDialogWaits * kReadDialogWaitMs);
}

// The Brevel import of a memory image at DownloadTargetPath.
std::uint16_t ImportBrevelImage() {
    std::snprintf(BrevelSourcePath, sizeof BrevelSourcePath, "%s", DownloadTargetPath);
    WriteJournal("Start Brevel import");
    const int r = BrevelImport();
    WriteJournal("End Brevel import");
    return r != 1;
}

std::uint16_t ReadCvrRoad(bool cvr5) {
    WriteJournal(cvr5 ? "Start Read CVR-5" : "Start Read CVR-4");
    const int r = cvr5 ? ReadCvr5Recorder(ChosenRecorderEntry) : ReadCvr4Recorder(ChosenRecorderEntry);
    WriteJournal(cvr5 ? "End Read CVR-5" : "End Read CVR-4");
    return r != 1;
}

// The road's dialogs while the worker runs; 1 when the patient step was confirmed.
int RunImportDataDialog() {
    return RunDialog(ProgramInstance, IDD_IMPORT_DATA, MainWindow, ImportDataDlgProc) == 1 ? 1 : 0;
}

int RunReadFlowDialogs() {
    const plat::INT_PTR choice = RunDialog(ProgramInstance, IDD_READ_RECORDER, MainWindow, ReadRecorderDlgProc);
    if (choice == IDC_OLD_PATIENT) {
        NewPatientFlag = 0;
        if (RunDialog(ProgramInstance, IDD_SELECT_PATIENT, MainWindow, SelectPatientDlgProc) != 1) return 0;
    } else if (choice != IDC_NEW_PATIENT || NewPatientFlag != 1) {
        return 0;
    }
    return RunDialog(ProgramInstance, IDD_READ_PATIENT_DATA, MainWindow, ReadPatientDataDlgProc) == 1 ? 1 : 0;
}

bool RoadExists(int type) {
    switch (type) {
    case 44: case 45: case 64: case 65: case 66: case 67: case 99: return true;
    default: return false;
    }
}

// The end of StartRecorderRead: the worker has ended; the read goes on only with a recording.
int ReadGoesOn() {
    WaitForDownloadWorker();
    return TransferStatus == kTransferDone ? 1 : 0;
}

// A read the operator (or the end of the run) cancelled; a recording it read whole is never
// left hidden without a word.
int Cancelled() {
    CancelRecorderRead();
    SettleUnnamedDownload();
    return 0;
}

}  // namespace

std::uint16_t ReadOkaRoad() {
    if (!OpenEzusbInterface(kOkaInterface)) return kInterfaceNotOpened;
    const int slot = EzusbInterfaceSlot(kOkaInterface);
    SendEzusbCommand(slot, kEzusbPrepareOka);
    SendEzusbCommand(slot, kEzusbStart);
    const bool ready = WaitEzusbReady(PollOkaStatus);
    UsbTransferActive = 1;
    std::uint16_t result = 1;
    if (ready) {
        result = ReadEzusbRecorder() == 1 ? 0 : 1;
        SendEzusbCommand(slot, kEzusbEnd);
    }
    CloseEzusbInterface(kOkaInterface);
    UsbTransferActive = 0;
    return result;
}

std::uint16_t ReadBrevelMemoryRoad() {
    WriteJournal("Open USB-Brevel device");
    if (!OpenEzusbInterface(kBrevelInterface)) return kInterfaceNotOpened;
    const int slot = EzusbInterfaceSlot(kBrevelInterface);
    SendEzusbCommand(slot, kEzusbPrepareBrevel);
    SendEzusbCommand(slot, kEzusbStart);
    const bool ready = WaitEzusbReady(PollBrevelStatus);
    UsbTransferActive = 1;
    bool complete = false;
    if (ready) {
        // The image is written under "f.tr" and takes its dated 'F' name only when whole.
        MakeDatedCardName(DownloadTargetPath, 'F');
        MakeDownloadPath(DownloadRecoveryPath, kMemoryRecoveryName);
        complete = DownloadBrevelMemory(DownloadRecoveryPath) == 1;
        SendEzusbCommand(slot, kEzusbEnd);
    }
    CloseEzusbInterface(kBrevelInterface);
    WriteJournal("Close USB-Brevel device");
    UsbTransferActive = 0;
    // An image that did not arrive whole is not imported; a whole one that cannot take its
    // dated name stays as "f.tr" for the next read to recover.
    if (!complete) return 1;
    return NameDownloadedFile() == kNamed ? 0 : 1;
}

int StartRecorderRead(int type) {
    WaitForDownloadWorker();
    ResetDownloadState(type);
    g_worker = std::make_unique<plat::Thread>(DownloadThreadProc);
    DownloadWorker = g_worker.get();
    g_worker->Resume();
    NewPatientFlag = 1;
    // Nothing typed yet: an admission road types nothing at all.
    std::memset(TypedPatient, 0, sizeof TypedPatient);
    if (!RoadExists(type)) return ReadGoesOn();
    if (AdmissionMode) {
        const int r = PatientAdmissionStep(type);
        // No admission: cancelled as the read-flow dialogs cancel, the recording read whole
        // asked for by name.
        if (r == -1) return Cancelled();
        if (r == 0) {
            WaitForDownloadWorker();
            return 0;
        }
        return ReadGoesOn();
    }
    switch (type) {
    case 44:
    case 45:
    case 67:
        // The imports end by themselves: "Import Data" waits for them and opens the recording.
        return RunImportDataDialog() == 1 ? ReadGoesOn() : Cancelled();
    default:
        return RunReadFlowDialogs() == 1 ? ReadGoesOn() : Cancelled();
    }
}

std::uint32_t DownloadThreadProc(plat::Thread& /*self*/) {
    RunDownload();
    DownloadWorker = nullptr;
    return 0;
}

void RunDownload() {
    TransferStatus = kTransferRunning;
    // One download or import at a time writes into the data folder: the recovery names and
    // the new recording's dated name are the folder's, not the run's.
    FOLDER_CLAIM claim(DownloadDataFolder(), kDataFolderWriters);
    if (!claim.held) {
        WriteJournal(("  ->-> " + claim.refusal).c_str());
        ShowMessageBox(MainWindow, claim.refusal.c_str(), "Warning!", 0);
        TransferStatus = kTransferError;
        return;
    }
    const std::uint16_t r = DownloadRecorder();
    if (r == 0) {
        TransferStatus = kTransferDone;
        return;
    }
    // A broken or failed read leaves no partial file: only the file written under its
    // recovery name goes; a file that already took its dated name (a whole memory image
    // whose import failed) stays.
    CloseRawDownloadFile();
    CompressCloseFile();
    if (DownloadRecoveryPath[0] && plat::KFileExists(DownloadRecoveryPath)) FileDelete(DownloadRecoveryPath);
    TransferStatus = r == 1 ? kTransferBreak : kTransferError;
}

std::uint16_t DownloadRecorder() {
    const int type = RecorderTypeCode;
    TransferPercent = 0;
    bool memoryImage = false;
    const int recovered = RecoverLeftDownload(type, &memoryImage, nullptr);
    if (recovered < 0) return 1;
    if (recovered > 0) return memoryImage ? ImportBrevelImage() : 0;
    if (type != 45) WaitForReadDialog();
    if (CancelRequested()) return 1;
    switch (type) {
    case 44: return BrevelImport() != 1;
    case 45: return ImportVentrixFile() != 1;
    case 64: return ReadCvrRoad(true);
    case 65: return ReadCvrRoad(false);
    case 66: return ReadOkaRoad();
    case 67: {
        const std::uint16_t r = ReadBrevelMemoryRoad();
        return r != 0 ? r : ImportBrevelImage();
    }
    case 99: {
        WriteJournal("Start Read-RK450");
        const int r = ImportRk450Card();
        WriteJournal("End Read-RK450");
        return r != 1;
    }
    default:
        ShowMessageBox(MainWindow, "Recorder type!", "Error!", 0);
        return 1;
    }
}

int RecoverLeftDownload(int type, bool* memoryImage, std::string* told, bool atStart) {
    if (memoryImage) *memoryImage = false;
    MakeDatedDownloadName(DownloadTargetPath, 'D');
    MakeDownloadPath(DownloadRecoveryPath, kFoundRecoveryName);
    bool found = RecoveryFound();
    if (!found) {
        MakeDatedDownloadName(DownloadTargetPath, type == 67 ? 'F' : 'X');
        MakeDownloadPath(DownloadRecoveryPath, type == 67 ? kMemoryRecoveryName : kRecordingRecoveryName);
        found = RecoveryFound();
    }
    if (!found) return 0;
    // An interrupted download is never lost: it takes a fresh dated name before any read.
    CloseRecoveryFile();
    const bool image = type == 67 && std::strstr(DownloadRecoveryPath, kMemoryRecoveryName) != nullptr;
    if (memoryImage) *memoryImage = image;
    const std::string left = DownloadRecoveryPath;
    // At the start nobody read: what is said begins with what happened.
    const std::string cut = atStart ? "A download was cut short: the program ended before it was done. " : "";
    if (FileMove(DownloadRecoveryPath, DownloadTargetPath) != 0) {
        // It stays as it is for a later read (no failure path may delete it).
        const std::string text = cut + "The unfinished download \"" + left + "\" cannot take the name \"" +
                                 DownloadTargetPath + "\" (error " + std::to_string(plat::LastError()) +
                                 "); it is kept for a later read.";
        DownloadRecoveryPath[0] = 0;
        WriteJournal(("  ->-> " + text).c_str());
        if (!atStart) ShowMessageBox(MainWindow, text.c_str(), "Warning!", 0);
        if (told) *told = text;
        return -1;
    }
    DownloadRecoveryPath[0] = 0;
    TransferPercent = 100;
    // A recording whose writer was killed has no data end: it is ended behind its last whole
    // minute, and the operator learns that it holds only part of the record.
    int minutes = 0;
    const int mended = image ? -1 : MendCutRecording(DownloadTargetPath, &minutes);
    if (mended == 1 && minutes == 0) {
        // Nothing of the record arrived: there is no recording to keep, and this read goes on.
        const std::string text =
            cut + "The unfinished download \"" + left + "\" held no whole minute of signal; it was removed.";
        FileDelete(DownloadTargetPath);
        WriteJournal(("  ->-> " + text).c_str());
        if (told) *told = text;
        TransferPercent = 0;
        MakeDatedDownloadName(DownloadTargetPath, type == 67 ? 'F' : 'X');
        MakeDownloadPath(DownloadRecoveryPath, type == 67 ? kMemoryRecoveryName : kRecordingRecoveryName);
        return 0;
    }
    std::string text = cut + "The unfinished download \"" + left + "\" was recovered as \"" + DownloadTargetPath + "\"";
    // At the start the text already began with the cut: said once.
    if (mended == 1)
        text += std::string(atStart ? ": the recording" : ". Its download was cut short: the recording") +
                " is partial and holds " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
    else
        text += ".";
    if (atStart) {
        // No read goes on to ask for its patient: it is listed as it is, under no name.
        if (ListCutIntake(DownloadTargetPath))
            text += std::string(" It is listed under the name \"-\" until a patient is written into it") +
                    (mended == 1 ? "; read the recorder again for its whole record." : ".");
        else
            text += " It could not be listed (error " + std::to_string(plat::LastError()) + "); it is kept as it is.";
    } else if (!image) {
        text += " Nothing was read from the recorder this time; read it again for its record.";
    }
    WriteJournal(("  ->-> " + text).c_str());
    if (mended == 1 && !atStart) ShowMessageBox(MainWindow, text.c_str(), "Warning!", 0);
    if (told) *told = text;
    return 1;
}

std::string DownloadDataFolder() {
    char folder[kDownloadPathSize];
    MakeDownloadPath(folder, "");
    return folder;
}

void WaitForDownloadWorker() {
    if (!g_worker) return;
    plat::WaitHandlingSends([] { return g_worker->Finished(); });
    g_worker->Join();
    g_worker.reset();
    DownloadWorker = nullptr;
}

int CancelRecorderRead() {
    // Cancel is a request the worker takes between two transfers, so no device call and no
    // file write is cut in the middle; the UI thread waits for it, taking its sends.
    const auto asked = std::chrono::steady_clock::now();
    const bool running = g_worker && !g_worker->Finished();
    AskReadCancel();
    if (g_worker) g_worker->RequestCancel();
    WaitForDownloadWorker();
    g_lastStopMs = running ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - asked)
                                                  .count())
                           : -1;
    CloseRecoveryFile();
    CloseRawDownloadFile();
    CompressCloseFile();
    // The worker has ended: the request is taken, and a recording written later in this
    // program (a conversion) does not see it.
    RecorderReadCancel = 0;
    UsbCancelRequest = 0;
    g_lastDeleteTries = 0;
    if (!DownloadRecoveryPath[0] || !plat::KFileExists(DownloadRecoveryPath)) return 1;
    DeleteDownloadFile(DownloadRecoveryPath);
    return 1;
}

bool DeleteDownloadFile(const char* path) {
    g_lastDeleteTries = 1;
    if (FileDelete(path) == 0) return true;
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    bool deleted = false;
    for (int i = 0; i < kCancelDeleteRetries && !deleted; ++i) {
        // Kept: a file another program still holds is tried again after a pause; nothing
        // signals its release.
        plat::SleepHandlingSends(kCancelDeleteRetryMs);
        CloseRawDownloadFile();
        CompressCloseFile();
        ++g_lastDeleteTries;
        deleted = FileDelete(path) == 0;
    }
    plat::SetCursor(old);
    return deleted;
}

int ShowReadProgress() {
    plat::HWND dialog = ReadDialogWindow;
    if (!dialog) return 1;
    const int status = TransferStatus;
    const char* text = status >= kTransferRunning && status <= kTransferError ? LoadLangString(157 + status) : " ";
    plat::SetDlgItemText(dialog, IDC_READ_STATUS, text);
    plat::SetDlgItemText(dialog, IDC_PERCENT_BAR, " ");
    return 1;
}

void LogUsbPhaseError() {
    const int phase = UsbPhase;
    if (phase == 0) return;
    char line[96];
    std::snprintf(line, sizeof line, "->  ->  ->  ->  ->  ->  ->  ->  ->  -> USB phase ERROR !!! <%d>", phase);
    WriteJournal(line);
}

int LastCancelDeleteTries() { return g_lastDeleteTries; }

int LastCancelStopMs() { return g_lastStopMs; }
