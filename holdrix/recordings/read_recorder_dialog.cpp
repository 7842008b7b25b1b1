// READ RECORDER (268): a new or an old patient for the recording being downloaded. After a
// broken or failed transfer only Cancel ends it.
//   ReadRecorderDlgProc
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

plat::INT_PTR ReadRecorderDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        EnterReadDialog(dialog);
        SetDialogTexts(dialog, 78, {{IDC_NEW_PATIENT, 79}, {IDC_OLD_PATIENT, 80}, {IDCANCEL, 52}});
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDC_NEW_PATIENT || id == IDC_OLD_PATIENT) {
            if (TransferStatus <= kTransferDone) LeaveReadDialog(dialog, id);
            return 1;
        }
        if (id == IDCANCEL) {
            LeaveReadDialog(dialog, 0);
            return 1;
        }
        return 0;
    }
    default:
        return ReadDialogTail(dialog, message, wParam, lParam);
    }
}
