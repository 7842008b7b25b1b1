// The least of the patient and archive dialogs that the dispatcher runs: the service
// information dialog is a plain OK/Cancel dialog until it is built.
//   every call of record_services.h
#include "holdrix/patients/record_services.h"

#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/plain_dialog.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

plat::INT_PTR ServiceInfoDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
