// Modal dialogs built by template id from a module's resources, and their items.
//   DialogBoxParam / EndDialog    the modal loop: disables the owner, keeps handling sends,
//                                 timers, paints and the posted messages of other windows,
//                                 and returns the value given to EndDialog
//   OpenModalDialogCount          dialogs of this process inside their modal loop now
//   CurrentModalDialog / ModalDialogTemplateId
//   ModalDialogsOfAllThreads      the innermost modal dialog of every thread (a worker's
//                                 message box beside the UI thread's dialog)
//   SetDlgItemText / GetDlgItemText / SetDlgItemInt / GetDlgItemInt / SendDlgItemMessage
//   CheckDlgButton / IsDlgButtonChecked / CheckRadioButton
//   DRAWITEMSTRUCT                what WM_DRAWITEM carries for an owner-drawn item
// A dialog procedure answers nonzero for what it handled; unhandled WM_CLOSE posts
// WM_COMMAND IDCANCEL. Items send WM_COMMAND (id low word, notification high word, item
// window as lParam) to the dialog. An owner-drawn item asks the dialog to draw it with
// WM_DRAWITEM when it is painted.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace plat {

// Returns the dialog result; -1 when the template does not exist. A WM_QUIT that arrives
// inside the loop ends the dialog with IDCANCEL and is posted again for the outer loop.
INT_PTR DialogBoxParam(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM initParam);
bool EndDialog(HWND dialog, INT_PTR result);

int OpenModalDialogCount();
// The innermost modal dialog of this thread (null when none) and a dialog's template id.
HWND CurrentModalDialog();
int ModalDialogTemplateId(HWND dialog);
std::vector<HWND> ModalDialogsOfAllThreads();

bool SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
std::string GetDlgItemTextString(HWND dialog, int id);
bool SetDlgItemInt(HWND dialog, int id, int value, bool isSigned);
int GetDlgItemInt(HWND dialog, int id, bool* ok, bool isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
bool CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    void* hDC = nullptr;  // the drawing layer's device context, clipped to the item (none without it)
    RECT rcItem;
    LPARAM itemData = 0;  // an owner-drawn list entry's item data
};

}  // namespace plat
