// "Import Data" (278): shown while an import runs on the download road; the first repaint of
// its bar after the import is done opens the new recording and ends the dialog with 1.
//   ImportDataDlgProc
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

std::string PatientText(int offset, int size) {
    const char* text = reinterpret_cast<const char*>(SelectedPatient + offset);
    // The field size bounds the scan, so a text that fills its field without a closing zero still
    // ends at the field's edge.
    return AnsiToUtf8(std::string(text, strnlen(text, static_cast<std::size_t>(size))));
}

}  // namespace

plat::INT_PTR ImportDataDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        EnterReadDialog(dialog);
        SetDialogTexts(dialog, 85, {{IDC_READ_LABEL, 83}, {IDC_READ_LABEL + 1, 84}, {IDCANCEL, 52}});
        SetDlgItemText(dialog, IDC_READ_NAME, PatientText(kPidName, kPidNameSize).c_str());
        SetDlgItemText(dialog, IDC_READ_ID, PatientText(kPidId, kPidIdSize).c_str());
        // Both boxes only show the patient, so they are locked against typing once filled.
        SendDlgItemMessage(dialog, IDC_READ_NAME, EM_SETREADONLY, 1, 0);
        SendDlgItemMessage(dialog, IDC_READ_ID, EM_SETREADONLY, 1, 0);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // Cancel ends with 0 and opens nothing, which sets it apart from the 1 of a finished
            // import.
            LeaveReadDialog(dialog, 0);
            return 1;
        }
        return 0;
    case WM_DRAWITEM: {
        // The drawing is handled first, while the dialog is still up, and its result is kept as
        // the answer to the message even when the dialog is then left.
        const INT_PTR drawn = ReadDialogTail(dialog, message, wParam, lParam);
        // Other owner-drawn items and repaints before the transfer is done stop at the first two
        // tests, so TakeReadDialog is called only for a finished import. Its answer decides
        // whether this repaint may open the record.
        if (static_cast<int>(wParam) == IDC_PERCENT_BAR && TransferStatus == kTransferDone &&
            TakeReadDialog(dialog)) {
            // Opening comes before leaving because it is handed this dialog's handle.
            OpenDownloadedRecord(dialog);
            LeaveReadDialog(dialog, 1);
        }
        return drawn;
    }
    default:
        return ReadDialogTail(dialog, message, wParam, lParam);
    }
}
