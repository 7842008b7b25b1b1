// The read-flow dialogs' common handling.
//   ReadDialogTail, SetDialogTexts, LeaveReadDialog, TakeReadDialog, EnterReadDialog,
//   OpenDownloadedRecord, WriteDownloadPatient
#include "holdrix/recordings/read_flow_common.h"

#include <cstring>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/recording_patient.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

plat::INT_PTR ReadDialogTail(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{kReadDialogColor, plat::IDCANCEL, DialogPainting.percentBar});
}

void SetDialogTexts(plat::HWND dialog, int caption, std::initializer_list<std::pair<int, int>> items) {
    if (caption) plat::SetWindowText(dialog, LoadLangString(caption));
    for (const auto& [item, text] : items) plat::SetDlgItemText(dialog, item, LoadLangString(text));
}

void LeaveReadDialog(plat::HWND dialog, plat::INT_PTR result) {
    TakeReadDialog(dialog);
    plat::EndDialog(dialog, result);
}

bool TakeReadDialog(plat::HWND dialog) {
    plat::HWND expected = dialog;
    return dialog && ReadDialogWindow.compare_exchange_strong(expected, nullptr);
}

void EnterReadDialog(plat::HWND dialog) {
    ReadDialogWindow = dialog;
    PercentBarLastWidth = 0;
}

void OpenDownloadedRecord(plat::HWND dialog, const std::uint8_t* patient) {
    const std::size_t length = std::strlen(DownloadTargetPath);
    if (length >= sizeof CurrentRecordPath) {
        const std::string text = "The recording's path is too long to open (at most " +
                                 std::to_string(sizeof CurrentRecordPath - 1) + " characters): " + DownloadTargetPath;
        ShowMessageBox(dialog, text.c_str(), "ERROR", 0);
        return;
    }
    std::memcpy(CurrentRecordPath, DownloadTargetPath, length + 1);
    // The patient reaches the recording on the disk before its first open and analysis (the
    // working files would hold it only until their write-back): a run killed during them
    // leaves the recording listed under its patient, never hidden by the writer's mark.
    if (patient) WriteDownloadPatient(DownloadTargetPath, patient);
    ClearPrintListEdited();
    FrameLoadEcgRecord(MainWindow);
}

bool WriteDownloadPatient(const char* path, const std::uint8_t* patient) {
    return WriteRecordingPatient(path, patient, nullptr, false) == 1;
}
