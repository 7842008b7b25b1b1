// The pages of the full disclosure (273): the page list alone. Its changes stand whichever
// way the dialog ends.
//   FullDisclosurePagesDlgProc
#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/reports/page_list_dialog.h"
#include "holdrix/reports/print_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Runs a dialog around the shared page list: opening it sets the heading and prepares the list's
// fields, and commands other than OK and Cancel go to PageListCommand. Messages not handled here
// fall to DialogTail.
constexpr int kStrHeading = 239;

}  // namespace

plat::INT_PTR FullDisclosurePagesDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                                         plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        const char* heading = LoadLangString(kStrHeading);
        // Without a heading string the window keeps the title it already has.
        if (heading && *heading) SetWindowText(dialog, heading);
        StartPageListFields(dialog);
        return 1;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // OK and Cancel differ only in the dialog's result, 1 or 0; neither stores or restores
        // anything here.
        case IDOK:
            EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            return PageListCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
