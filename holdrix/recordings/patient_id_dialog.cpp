// The "PATIENT ID" dialog.
//   PatientIdBlock, PatientIdDlgProc
#include "holdrix/recordings/patient_id_dialog.h"

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/recordings/ih_tab.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

std::uint8_t* PatientIdBlock = nullptr;

static_assert(sizeof(PATIENT_IDENTITY) == kIdentityBlockSize);

plat::INT_PTR PatientIdDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        if (!PatientIdBlock) {
            EndDialog(dialog, IDCANCEL);
            return 1;
        }
        ShowIdentityItems(dialog, PatientIdBlock);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Typed text is stored in Windows-1250, as every identity of the program is: a
            // character it can't hold is refused, not stored as '?'.
            const std::string unstorable = UnstorableIdentityText(dialog);
            if (!unstorable.empty()) {
                ShowMessageBox(dialog, unstorable.c_str(), "Warning", 0);
                return 1;
            }
            ReadIdentityItems(dialog, PatientIdBlock);
            if (const char* refusal = CheckIdentity(PatientIdBlock)) {
                ShowMessageBox(dialog, refusal, "Warning", 0);
                return 1;
            }
            PatientIdBlock[0] = 0;  // the identity is accepted
            EndDialog(dialog, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
