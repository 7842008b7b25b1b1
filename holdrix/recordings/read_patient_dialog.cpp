// READ PATIENT DATA (274): the patient's data typed while the download runs; OK, once the
// transfer is done, opens the new recording and writes the patient into it.
//   kFields, FillFromSelected, ReadFields, AcceptPatient, ReadPatientDataDlgProc, TypedPatient
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/patient_block.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

std::uint8_t SelectedPatient[kPatientIdBlockSize] = {};
std::uint8_t TypedPatient[kPatientIdBlockSize] = {};
int NewPatientFlag = 1;

namespace {

struct FIELD {
    int item;
    int label;   // string id of its label
    int offset;  // in PATIENT_ID_BLOCK
    int size;    // with the terminator; the edit takes size - 1 characters
};

const FIELD kFields[] = {
    {IDC_READ_NAME, 83, kPidName, kPidNameSize},       {IDC_READ_ID, 84, kPidId, kPidIdSize},
    {IDC_READ_SEX, 86, kPidSex, kPidSexSize},          {IDC_READ_AGE, 87, kPidAge, kPidAgeSize},
    {IDC_READ_WEIGHT, 89, kPidWeight, kPidWeightSize}, {IDC_READ_HEIGHT, 88, kPidHeight, kPidHeightSize},
    {IDC_READ_ADDRESS, 90, kPidAddress, kPidAddressSize}, {IDC_READ_PHONE, 91, kPidPhone, kPidPhoneSize},
};

std::string FieldText(const FIELD& f) {
    const char* text = reinterpret_cast<const char*>(SelectedPatient + f.offset);
    return AnsiToUtf8(std::string(text, strnlen(text, static_cast<std::size_t>(f.size))));
}

void FillFromSelected(plat::HWND dialog) {
    for (const FIELD& f : kFields) plat::SetDlgItemText(dialog, f.item, FieldText(f).c_str());
    plat::SendDlgItemMessage(dialog, IDC_READ_NAME, plat::EM_SETREADONLY, 1, 0);
    plat::SendDlgItemMessage(dialog, IDC_READ_ID, plat::EM_SETREADONLY, 1, 0);
}

// Each text is cut to its field with its terminator (the recording keeps Windows-1250).
void ReadFields(plat::HWND dialog, std::uint8_t* block) {
    for (const FIELD& f : kFields) {
        const std::string text = Utf8ToAnsi(plat::GetDlgItemTextString(dialog, f.item));
        std::uint8_t* field = block + f.offset;
        std::memset(field, 0, static_cast<std::size_t>(f.size));
        std::memcpy(field, text.data(), std::min(text.size(), static_cast<std::size_t>(f.size - 1)));
    }
}

void AcceptPatient(plat::HWND dialog) {
    using namespace plat;
    if (TransferStatus != kTransferDone) return;
    ReadFields(dialog, SelectedPatient);
    if (SelectedPatient[kPidName] == 0 || SelectedPatient[kPidId] == 0) {
        ShowMessageBox(dialog, "Need to set the name and the ID!", "Warning", 0);
        return;
    }
    const bool present = IsDlgButtonChecked(dialog, IDC_PACEMAKER_YES) == BST_CHECKED;
    const bool absent = IsDlgButtonChecked(dialog, IDC_PACEMAKER_NO) == BST_CHECKED;
    if (present == absent) {
        ShowMessageBox(dialog, "Pacemaker present or no present!", "Warning", 0);
        return;
    }
    // A second OK, handled inside the load's own dialog loop, finds the dialog taken.
    if (!TakeReadDialog(dialog)) return;
    PacemakerPresent = present ? 1 : 0;
    OpenDownloadedRecord(dialog, SelectedPatient);
    if (RecordDoc) WritePatientIdBlock(RecordDoc, SelectedPatient);
    LeaveReadDialog(dialog, 1);
}

}  // namespace

plat::INT_PTR ReadPatientDataDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        EnterReadDialog(dialog);
        SetDialogTexts(dialog, 85, {{IDOK, 51}, {IDCANCEL, 52}});
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            SetDlgItemText(dialog, IDC_READ_LABEL + static_cast<int>(i), LoadLangString(kFields[i].label));
            SendDlgItemMessage(dialog, kFields[i].item, EM_LIMITTEXT, static_cast<WPARAM>(kFields[i].size - 1), 0);
        }
        if (NewPatientFlag == 0) FillFromSelected(dialog);
        CheckDlgButton(dialog, IDC_PACEMAKER_YES, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PACEMAKER_NO, BST_UNCHECKED);
        return 1;
    case WM_DESTROY:
        // What was typed outlives the dialog: a read ended without OK (an end signal, a lost
        // display) keeps it with the recording.
        ReadFields(dialog, TypedPatient);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            AcceptPatient(dialog);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            LeaveReadDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return ReadDialogTail(dialog, message, wParam, lParam);
    }
}
