// ShowMessageBox, AskSaveOrDiscard, RunDialog with the open-dialog counter, and the plain and
// warning message procedures of dialogs 277, 262 and 287.
#include "holdrix/base/message_box.h"

#include <string>
#include <utility>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_fit.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"

std::atomic<int> OpenDialogCount{0};

namespace {

// The texts of the box being opened on this thread; read by the procedure at WM_INITDIALOG.
thread_local std::string t_caption;
thread_local std::string t_text;

// The plain and the warning procedure differ only in their colour.
plat::INT_PTR MessageProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                          int colorId) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        PercentBarLastWidth = 0;
        SetDlgItemText(dialog, IDC_CAPTION_TEXT, t_caption.c_str());
        SetDlgItemText(dialog, IDC_MESSAGE_TEXT, t_text.c_str());
        SetDlgItemText(dialog, IDOK, LoadLangString(IDS_OK));
        SetDlgItemText(dialog, IDCANCEL, LoadLangString(IDS_CANCEL));
        if (GetDlgItem(dialog, IDC_MESSAGE_DISCARD)) {
            // Its question concerns one thing the operator is working on: its caption is the
            // window's title too.
            SetWindowText(dialog, t_caption.c_str());
            // The template's own texts stay where the language has none.
            for (const auto& [item, text] : {std::pair{IDOK, IDS_SAVE}, std::pair{IDC_MESSAGE_DISCARD, IDS_DISCARD}})
                if (const char* t = LoadLangString(text); t && *t) SetDlgItemText(dialog, item, t);
        }
        // A long message is read whole: the box grows with its text.
        FitDialogToItemText(dialog, IDC_MESSAGE_TEXT);
        // The record takes the texts from the items, as the operator sees them.
        RecordMessageBox(ModalDialogTemplateId(dialog), GetDlgItemTextString(dialog, IDC_CAPTION_TEXT),
                         GetDlgItemTextString(dialog, IDC_MESSAGE_TEXT));
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDC_MESSAGE_DISCARD) {
            EndDialog(dialog, LOWORD(wParam));
            return 1;
        }
        return 0;
    default:
        return DialogTail(dialog, message, wParam, lParam, {colorId, IDCANCEL, DialogPainting.percentBar});
    }
}

}  // namespace

plat::INT_PTR PlainMessageProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return MessageProc(dialog, message, wParam, lParam, kPlainMessageColorId);
}

plat::INT_PTR WarningMessageProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return MessageProc(dialog, message, wParam, lParam, kWarningMessageColorId);
}

plat::INT_PTR RunDialog(plat::HINSTANCE module, int templateId, plat::HWND owner, plat::DLGPROC procedure) {
    ++OpenDialogCount;
    plat::INT_PTR result = plat::DialogBoxParam(module, templateId, owner, procedure, 0);
    --OpenDialogCount;
    return result;
}

int ShowMessageBox(plat::HWND owner, const char* text, const char* caption, int kind) {
    t_caption = caption ? caption : "";
    t_text = text ? text : "";
    int dialogId = kind == 0 ? IDD_MESSAGE_ONE : IDD_MESSAGE_TWO;
    plat::DLGPROC procedure = (kind == 0 || kind == 1) ? PlainMessageProc : WarningMessageProc;
    const int answer = static_cast<int>(RunDialog(plat::GetModuleHandle(nullptr), dialogId, owner, procedure));
    // A program without the dialog templates (the command-line tools) still says it.
    if (answer == -1) return plat::SystemMessageBox(t_text, t_caption);
    return answer;
}

int AskSaveOrDiscard(plat::HWND owner, const char* text, const char* caption) {
    t_caption = caption ? caption : "";
    t_text = text ? text : "";
    const int answer =
        static_cast<int>(RunDialog(plat::GetModuleHandle(nullptr), IDD_MESSAGE_SAVE, owner, WarningMessageProc));
    // Without the templates nobody can be asked: nothing is dropped and the command waits.
    if (answer == -1) {
        plat::SystemMessageBox(t_text, t_caption);
        return plat::IDCANCEL;
    }
    return answer;
}
