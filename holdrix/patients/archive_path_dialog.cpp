// The archive folder: "PARAMS\ac_path.dat" (200 bytes) and its dialog (264).
//   ReadArchivePath, WriteArchivePath, ArchivePathDlgProc
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_dialogs.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

// Keeps the archive folder in a fixed-size, zero-padded file and lets the user change it in a
// dialog. ReadArchivePath fills the dialog's text field, with the data folder as fallback. OK
// hands the edited text to WriteArchivePath, which closes it with a separator and replaces the
// file whole. Both take the file name from ArchivePathFile, which is empty while Settings is null.
const char* ArchivePathFile() { return Settings ? Settings->ProgPath(kPathArchivePath) : ""; }

}  // namespace

// Returns 1 only when the path came from the file and 0 when the fallback was used; the buffer
// ends up terminated either way.
int ReadArchivePath(char path[kArchivePathSize]) {
    std::memset(path, 0, kArchivePathSize);
    FileHandle f = FileOpen(ArchivePathFile(), "rb");
    if (f) {
        const bool read = FileRead(path, kArchivePathSize, 1, f) == 1;
        FileClose(f);
        // A block filled to its last byte carries no terminator of its own.
        path[kArchivePathSize - 1] = 0;
        // The block is read as one item, so a shorter file counts as unread and the fallback
        // overwrites whatever bytes arrived.
        if (read && path[0]) return 1;
    }
    std::snprintf(path, kArchivePathSize, "%s", Settings ? Settings->DataPath : "");
    return 0;
}

int WriteArchivePath(const char* folder) {
    char bytes[kArchivePathSize] = {};
    std::string text = folder ? folder : "";
    // "D:\arch" is stored as "D:\arch\"; an empty text stays empty, which ReadArchivePath later
    // answers with the fallback.
    if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '\\';
    // One byte must remain for the terminator: of 200 bytes, 199 can be text.
    if (text.size() >= kArchivePathSize) return 0;
    std::memcpy(bytes, text.data(), text.size());
    // Through a temporary file renamed over the old one: a failed write keeps the old path.
    return FileReplaceWhole(ArchivePathFile(), bytes, sizeof bytes) == 1 ? 1 : 0;
}

plat::INT_PTR ArchivePathDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_INITDIALOG) {
        SetLangText(dialog, 0, 218);
        SetLangText(dialog, IDC_AC_PATH_LABEL, 213);
        SetLangText(dialog, IDC_AC_BROWSE, 219);
        SetLangText(dialog, IDOK, 51);
        SetLangText(dialog, IDCANCEL, 52);
        char path[kArchivePathSize];
        ReadArchivePath(path);
        SetDlgItemText(dialog, IDC_AC_PATH, path);
        return 1;
    }
    if (message != WM_COMMAND) return DialogTail(dialog, message, wParam, lParam, {});
    switch (LOWORD(wParam)) {
    case IDC_AC_BROWSE: {
        // The record file dialog chooses a file; its drive and folder are taken. The current
        // record path it sets is put back.
        char saved[sizeof CurrentRecordPath];
        std::memcpy(saved, CurrentRecordPath, sizeof saved);
        if (FrameBrowseRecordFile()) SetDlgItemText(dialog, IDC_AC_PATH, plat::SplitDirectory(CurrentRecordPath).c_str());
        std::memcpy(CurrentRecordPath, saved, sizeof saved);
        return 1;
    }
    case IDOK: {
        std::string text = GetDlgItemTextString(dialog, IDC_AC_PATH);
        // Two bytes are held back for the separator and the terminator: 198 characters plus a
        // separator make 199, which WriteArchivePath still accepts.
        if (text.size() > kArchivePathSize - 2) text.resize(kArchivePathSize - 2);
        if (!WriteArchivePath(text.c_str())) {
            const std::string caption = LoadLangString(IDS_WARNING);
            const std::string said = LoadLangString(220);
            ShowMessageBox(dialog, said.empty() ? "Path name can't write!" : said.c_str(),
                           caption.empty() ? "Warning" : caption.c_str(), 1);
        }
        EndDialog(dialog, 1);
        return 1;
    }
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
