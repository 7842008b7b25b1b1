// The least of the patient and archive dialogs that the dispatcher runs: the record browser
// lists the records of its folder; the archive dialogs are plain OK/Cancel dialogs until
// they are built.
//   every call of record_services.h
#include "holdrix/patients/record_services.h"

#include <cstring>
#include <string>
#include <vector>

#include "holdrix/frame/dialog_common.h"
#include "holdrix/frame/dispatch_state.h"
#include "holdrix/frame/plain_dialog.h"
#include "holdrix/frame/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

std::string BrowserFolder() {
    std::string folder = ImportFolderMode ? ImportFolder : (Settings ? Settings->DataPath : "");
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::vector<std::string> g_names;

}  // namespace

plat::INT_PTR RecordBrowserDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_INITDIALOG) {
        g_names.clear();
        std::string where = plat::NativePath(BrowserFolder().empty() ? "." : BrowserFolder());
        if (!where.empty() && where.back() != '/') where += '/';
        // The file road of Import lists compressed recorder files, the others recordings.
        const char* patterns[] = {RecordListMode ? "*.x??" : "*.f??", RecordListMode ? "*.d??" : nullptr};
        for (const char* pattern : patterns)
            if (pattern)
                for (const plat::FoundFile& f : plat::FindFiles(where + pattern))
                    if (!f.isDirectory) g_names.push_back(f.name);
        for (const std::string& name : g_names)
            plat::SendDlgItemMessage(dialog, kRecordNameCombo, plat::CB_ADDSTRING, 0,
                                     reinterpret_cast<plat::LPARAM>(name.c_str()));
        if (!g_names.empty()) plat::SendDlgItemMessage(dialog, kRecordNameCombo, plat::CB_SETCURSEL, 0, 0);
        return 1;
    }
    if (message != plat::WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, {});
    if (plat::LOWORD(wParam) == plat::IDOK) {
        plat::LRESULT sel = plat::SendDlgItemMessage(dialog, kRecordNameCombo, plat::CB_GETCURSEL, 0, 0);
        if (sel < 0 || sel >= static_cast<plat::LRESULT>(g_names.size())) return 1;
        std::string path = BrowserFolder() + g_names[static_cast<std::size_t>(sel)];
        std::strncpy(CurrentRecordPath, path.c_str(), sizeof CurrentRecordPath - 1);
        plat::EndDialog(dialog, 1);
        return 1;
    }
    if (plat::LOWORD(wParam) == plat::IDCANCEL) {
        plat::EndDialog(dialog, 0);
        return 1;
    }
    return 0;
}

plat::INT_PTR ArchiveManagerDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
plat::INT_PTR ServiceInfoDlgProc(plat::HWND d, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return PlainDialogProc(d, m, w, l);
}
