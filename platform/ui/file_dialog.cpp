// The file-open dialog's procedure (its template is one of the common dialogs).
//   GetOpenFileName
#include "platform/ui/file_dialog.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace plat {

namespace {

// Runs a modal dialog that lets the user walk folders and pick a file, then copies the path into
// the caller's buffers. GetOpenFileName puts this state on its stack and publishes it through
// g_state, where the dialog procedure and its helpers find it. Fill redraws both lists whenever
// the folder or filter changes; Choose checks the typed name and writes the result. The folder
// keeps its trailing separator throughout, because names are simply appended to it.
struct FileDialogState {
    OPENFILENAME* ofn = nullptr;
    std::string folder;  // ends with a backslash unless empty
    std::vector<std::string> patterns;
    int filter = 0;
    std::vector<std::string> folders;  // as listed in kFileDialogFolders
};

// Set only while GetOpenFileName runs on this thread; Fill, Choose and the procedure dereference
// it unchecked.
thread_local FileDialogState* g_state = nullptr;

// "D:\REC" becomes "D:\REC\". An empty folder stays empty, so a name appended to it remains
// relative rather than gaining a leading backslash.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// The parent of "D:\REC\SUB\" is "D:\REC\"; a folder without a parent stays.
std::string ParentFolder(const std::string& folder) {
    std::string f = folder;
    // The trailing separator goes first, so that the last folder name is the part SplitDirectory
    // cuts off.
    if (!f.empty()) f.pop_back();
    std::string parent = SplitDirectory(f);
    return parent.empty() ? folder : parent;
}

void Fill(HWND dialog) {
    FileDialogState& s = *g_state;
    SetDlgItemText(dialog, kFileDialogFolderText, s.folder.c_str());
    SendDlgItemMessage(dialog, kFileDialogFiles, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, kFileDialogFolders, LB_RESETCONTENT, 0, 0);
    s.folders.clear();
    // An empty folder is listed as the current directory. The slash is needed because the pattern
    // is appended directly.
    std::string where = NativePath(s.folder.empty() ? "." : s.folder);
    if (!where.empty() && where.back() != '/') where += '/';
    // Without filters the index is not used and each file matches.
    std::string pattern = s.patterns.empty() ? "*" : s.patterns[static_cast<std::size_t>(s.filter)];
    for (const FoundFile& f : FindFiles(where + pattern))
        if (!f.isDirectory)
            SendDlgItemMessage(dialog, kFileDialogFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
    // This vector is filled in the order the list box gets its strings, since the procedure turns
    // a selected index back into a name through it.
    s.folders.push_back("..");
    for (const FoundFile& f : FindFiles(where + "*"))
        if (f.isDirectory) s.folders.push_back(f.name);
    for (const std::string& name : s.folders)
        SendDlgItemMessage(dialog, kFileDialogFolders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// "D:\A.DAT" and "\A.DAT" count as full; "SUB\A.DAT" does not and is joined to the current folder.
bool IsFullPath(const std::string& name) {
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
}

// Returns false to keep the dialog open; the caller's buffers are written only after the checks
// have passed.
bool Choose(HWND dialog) {
    FileDialogState& s = *g_state;
    OPENFILENAME* ofn = s.ofn;
    std::string name = GetDlgItemTextString(dialog, kFileDialogName);
    if (name.empty()) return false;
    std::string full = IsFullPath(name) ? name : s.folder + name;
    // The name itself serves as the search pattern, so an empty result means that no such file
    // exists.
    if ((ofn->flags & kOfnFileMustExist) && FindFiles(NativePath(full)).empty()) {
        MessageBeep(0);
        return false;
    }
    if (ofn->flags & kOfnPathMustExist) {
        std::string dir = SplitDirectory(full);
        // The separator is cut before the lookup: "D:\REC\" is searched as "D:\REC". A root such
        // as "D:\" has just 3 characters and passes whatever the search finds.
        if (!dir.empty() && FindFiles(NativePath(dir.substr(0, dir.size() - 1))).empty() &&
            dir.size() > 3) {
            MessageBeep(0);
            return false;
        }
    }
    // Leaves room for the closing zero: with maxFile 260, a path of 259 characters fits and one of
    // 260 is refused.
    if (static_cast<int>(full.size()) >= ofn->maxFile) return false;
    std::memcpy(ofn->file, full.c_str(), full.size() + 1);
    if (ofn->fileTitle && ofn->maxFileTitle > 0) {
        std::string title = full.substr(SplitDirectory(full).size());
        // Unlike the full path, a long title is cut: a maxFileTitle of 13 keeps 12 characters and
        // the zero.
        std::size_t n = std::min(title.size(), static_cast<std::size_t>(ofn->maxFileTitle - 1));
        std::memcpy(ofn->fileTitle, title.data(), n);
        ofn->fileTitle[n] = 0;
    }
    return true;
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        FileDialogState& s = *g_state;
        if (s.ofn->title) SetWindowText(dialog, s.ofn->title);
        if (s.ofn->flags & kOfnShowHelp) ShowWindow(GetDlgItem(dialog, kFileDialogHelp), SW_SHOW);
        // Walks the pairs: "Text\0*.TXT\0\0" adds "Text" to the combo box and "*.TXT" to patterns.
        // A description with no pattern after it ends the walk before either is added.
        for (const char* p = s.ofn->filter; p && *p;) {
            const char* description = p;
            p += std::strlen(p) + 1;
            if (!*p) break;
            s.patterns.emplace_back(p);
            SendDlgItemMessage(dialog, kFileDialogFilter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description));
            p += std::strlen(p) + 1;
        }
        // Matches the initial s.filter of 0, which Fill uses next.
        SendDlgItemMessage(dialog, kFileDialogFilter, CB_SETCURSEL, 0, 0);
        Fill(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    FileDialogState& s = *g_state;
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    switch (id) {
    case IDOK:
        if (Choose(dialog)) EndDialog(dialog, 1);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    case kFileDialogFiles:
        // Either click only fills the name field; the file is accepted through IDOK.
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            LRESULT sel = SendDlgItemMessage(dialog, kFileDialogFiles, LB_GETCURSEL, 0, 0);
            char name[260] = {};
            if (sel >= 0) SendDlgItemMessage(dialog, kFileDialogFiles, LB_GETTEXT, static_cast<WPARAM>(sel),
                                             reinterpret_cast<LPARAM>(name));
            SetDlgItemText(dialog, kFileDialogName, name);
        }
        return 1;
    case kFileDialogFolders:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            LRESULT sel = SendDlgItemMessage(dialog, kFileDialogFolders, LB_GETCURSEL, 0, 0);
            if (sel < 0 || sel >= static_cast<LRESULT>(s.folders.size())) return 1;
            const std::string& name = s.folders[static_cast<std::size_t>(sel)];
            // name refers into s.folders, which Fill clears, so the new folder is worked out
            // before that call.
            s.folder = name == ".." ? ParentFolder(s.folder) : s.folder + name + "\\";
            Fill(dialog);
        }
        return 1;
    case kFileDialogFilter:
        if (code == CBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessage(dialog, kFileDialogFilter, CB_GETCURSEL, 0, 0);
            // The range check keeps s.filter a valid index for Fill, and at 0 when there are no
            // patterns.
            if (sel >= 0 && sel < static_cast<LRESULT>(s.patterns.size())) s.filter = static_cast<int>(sel);
            Fill(dialog);
        }
        return 1;
    default:
        return 0;
    }
}

}  // namespace

bool GetOpenFileName(OPENFILENAME* ofn) {
    if (!ofn || !ofn->file || ofn->maxFile <= 0) return false;
    SetCommonDialogResources(CommonDialogTable());
    FileDialogState state;
    state.ofn = ofn;
    state.folder = WithSeparator(ofn->initialDir ? ofn->initialDir : "");
    // Saved and restored so that a dialog opened while another runs on this thread gives the outer
    // one its state back.
    FileDialogState* outer = g_state;
    g_state = &state;
    INT_PTR result = DialogBoxParam(GetModuleHandle(kCommonDialogModule), kFileDialogId, ofn->owner, FileDialogProc, 0);
    g_state = outer;
    // Only the 1 passed at IDOK means a choice was made; Cancel ends with 0.
    return result == 1;
}

}  // namespace plat
