// Modal dialogs: building a dialog from its template, the modal loop, EndDialog, the
// dialog window procedure's defaults and the item helpers.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {
namespace detail {
namespace {

// Counts across all threads, while the modal stack is kept per thread. Atomic, so
// OpenModalDialogCount can read it without taking UiMutex.
std::atomic<int> g_openModal{0};

// Four kinds share the "Button" class; the BS_ type chosen in StyleOfItem tells them apart. An
// unlisted kind becomes a static.
const char* ClassOfItem(int kind) {
    switch (kind) {
    case kResEdit: return "Edit";
    case kResButton:
    case kResCheckBox:
    case kResRadioButton:
    case kResGroupBox: return "Button";
    case kResListBox: return "ListBox";
    case kResComboBox: return "ComboBox";
    default: return "Static";
    }
}

// The control style a template item stands for.
std::uint32_t StyleOfItem(const RES_DIALOG_ITEM& item) {
    const std::uint32_t f = item.flags;
    // Centre wins when an item carries both flags. The edit case uses these SS_ values too, since
    // ES_CENTER and ES_RIGHT have the same numbers in Win32.
    const std::uint32_t align = (f & kResCentre) ? SS_CENTER : (f & kResRight) ? SS_RIGHT : SS_LEFT;
    switch (item.kind) {
    case kResEdit:
        return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | align | ((f & kResReadOnly) ? ES_READONLY : 0) |
               ((f & kResPassword) ? ES_PASSWORD : 0) | ((f & kResMultiLine) ? (ES_MULTILINE | ES_AUTOVSCROLL) : 0);
    case kResButton:
        // Button types are values of one field, not bits to combine, so owner-draw wins over
        // default. Enter's search for BS_DEFPUSHBUTTON in DialogKey therefore passes over an
        // owner-drawn default button.
        return WS_TABSTOP | ((f & kResOwnerDraw) ? BS_OWNERDRAW : (f & kResDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case kResCheckBox: return WS_TABSTOP | BS_CHECKBOX;
    // Without WS_TABSTOP the Tab key skips radio buttons, and the first focus goes to one only
    // when no item is a tab stop.
    case kResRadioButton: return BS_RADIOBUTTON;
    case kResGroupBox: return BS_GROUPBOX;
    case kResListBox: return WS_BORDER | WS_TABSTOP | LBS_NOTIFY | ((f & kResOwnerDraw) ? LBS_OWNERDRAWFIXED : 0);
    case kResComboBox:
        return WS_TABSTOP | ((f & kResEditable) ? CBS_DROPDOWN : CBS_DROPDOWNLIST) |
               ((f & kResOwnerDraw) ? CBS_OWNERDRAWFIXED : 0);
    default: return (f & kResOwnerDraw) ? SS_OWNERDRAW : align;
    }
}

// Runs before DialogBoxParam stores the dialog procedure, so nothing sent while the items are
// created reaches that procedure.
void BuildItems(HWND dialog, const RES_DIALOG& t) {
    for (int i = 0; i < t.itemCount; ++i) {
        const RES_DIALOG_ITEM& item = t.items[i];
        std::uint32_t style = WS_CHILD | StyleOfItem(item);
        if (!(item.flags & kResHidden)) style |= WS_VISIBLE;
        if (item.flags & kResDisabled) style |= WS_DISABLED;
        // For a child window the menu argument carries the item id, the one GetDlgItem is later
        // asked for.
        HWND hwnd = CreateWindow(ClassOfItem(item.kind), item.text ? item.text : "", style, item.x, item.y, item.cx,
                                 item.cy, dialog, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)),
                                 nullptr, nullptr);
        // These two values are not CreateWindow arguments, so they are written straight into the
        // window record, found again by handle under the lock.
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (Window* w = FindWin(hwnd)) {
            w->textLimit = item.textLimit;
            w->group = item.group;
        }
    }
}

}  // namespace

// The procedure pointer is copied under the lock but called after its release, so a procedure that
// opens a nested dialog does not hold UiMutex for that dialog's whole life. A nonzero answer
// becomes the message's result; zero lets the defaults below run.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (Window* w = FindWin(hwnd)) proc = w->dlgProc;
    }
    INT_PTR handled = proc ? proc(hwnd, message, wParam, lParam) : 0;
    if (handled) return handled;
    switch (message) {
    case WM_CLOSE:
        // Closing is only a request: the dialog stays until its procedure answers IDCANCEL by
        // calling EndDialog.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
        PaintControlWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

}  // namespace detail

using namespace detail;

// Also returns -1 for a null procedure or when the window cannot be created. The window starts
// without WS_VISIBLE, so WM_INITDIALOG can fill and resize it before it is shown.
INT_PTR DialogBoxParam(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM initParam) {
    const RES_DIALOG* t = FindDialogTemplate(instance, templateId);
    if (!t || !proc) return -1;
    HWND dialog = CreateWindow("#32770", t->caption ? t->caption : "", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, t->cx,
                               t->cy, nullptr, nullptr, instance, nullptr);
    if (!dialog) return -1;
    BuildItems(dialog, *t);
    bool ownerWasEnabled = false;
    bool holdsOwnerPosts = false;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(dialog);
        w->dlgProc = proc;
        w->templateId = templateId;
        w->owner = owner;
        // The dialog stands in the middle of its owner (of the screen without one); the
        // display shows it there, so what ClientToScreen says of its items is where they are.
        RECT around{0, 0, 0, 0};
        GetScreenSize(&around.right, &around.bottom);
        if (Window* o = FindWin(owner)) around = o->rect;
        const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        // An owner spanning 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350. A
        // dialog wider than an owner at the left edge would get a negative x, which is raised to
        // 0.
        const int x = std::max<int>(0, around.left + (around.right - around.left - width) / 2);
        const int y = std::max<int>(0, around.top + (around.bottom - around.top - height) / 2);
        w->rect = RECT{x, y, x + width, y + height};
        if (Window* o = FindWin(owner)) {
            // Posts to the owner wait only when this loop would otherwise dispatch them; a
            // worker's box owned by the main window leaves the UI thread's queue alone.
            holdsOwnerPosts = o->thread == std::this_thread::get_id();
            // A count rather than a flag, because several dialogs can hold the same owner; each
            // takes back only its own step at the end.
            if (holdsOwnerPosts) o->modalDisabled++;
            // Remembered so that an owner already disabled, for instance by an outer dialog, is
            // not enabled when this one ends.
            ownerWasEnabled = o->enabled;
        }
        CurrentThreadUi().modalStack.push_back(dialog);
    }
    if (ownerWasEnabled) EnableWindow(owner, false);
    ++g_openModal;
    RecordAutomationEntry({"dialog", templateId, 0, "", ""});
    detail::AutomationDialogOpened(dialog, templateId);

    // The focus goes first to the first item the Tab key stops at (the first item when none does).
    HWND firstItem = nullptr;
    for (int i = 0; i < t->itemCount && !firstItem; ++i) {
        HWND item = GetDlgItem(dialog, t->items[i].id);
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (Window* w = FindWin(item); w && w->visible && w->enabled && (w->style & WS_TABSTOP)) firstItem = item;
    }
    // Second pass, when there is no tab stop: the first item that exists, even if hidden or
    // disabled.
    for (int i = 0; i < t->itemCount && !firstItem; ++i) firstItem = GetDlgItem(dialog, t->items[i].id);
    // A nonzero answer asks for the focus to be set here; zero leaves it where the procedure put
    // it. EndDialog called during this message only sets a flag, which the loop sees on its first
    // pass.
    if (CallProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstItem), initParam) && firstItem)
        SetFocus(firstItem);
    ShowWindow(dialog, SW_SHOW);

    // Stands when the loop ends without EndDialog: the window was destroyed or WM_QUIT arrived.
    INT_PTR result = IDCANCEL;
    for (;;) {
        NoteLooking();
        {
            // Checked before each message, so nothing more is dispatched from here once the dialog
            // has ended. The scope releases the lock before pumping or waiting.
            std::lock_guard<std::recursive_mutex> lock(UiMutex());
            Window* w = FindWin(dialog);
            if (!w) break;
            if (w->ended) {
                result = w->result;
                break;
            }
        }
        MSG msg;
        if (PumpOne(&msg, nullptr, 0, 0, true)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Keys the dialog takes, such as Tab, are never dispatched to the focused item.
            if (DialogKey(dialog, msg)) continue;
            DispatchMessage(&msg);
            continue;
        }
        // Automation gets a turn only when no message is ready, and the thread waits only when
        // neither had work.
        if (RunAutomationStep()) continue;
        WaitForWork(LoopWaitMs());
    }

    detail::AutomationDialogEnding(dialog, templateId);
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        std::erase(CurrentThreadUi().modalStack, dialog);
        // The owner is looked up again because it may have been destroyed while the dialog ran.
        if (Window* o = FindWin(owner); o && holdsOwnerPosts) o->modalDisabled--;
    }
    if (ownerWasEnabled) EnableWindow(owner, true);
    --g_openModal;
    DestroyWindow(dialog);
    RecordAutomationEntry({"end", templateId, result, "", ""});
    return result;
}

// Only records the result and wakes waiting threads; the modal loop does the teardown, so the
// window still exists when this returns. A second call before the loop looks replaces the result.
bool EndDialog(HWND dialog, INT_PTR result) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(dialog);
    if (!w || w->className != "#32770") return false;
    w->ended = true;
    w->result = result;
    UiCondition().notify_all();
    return true;
}

int OpenModalDialogCount() { return g_openModal.load(); }

HWND CurrentModalDialog() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    auto& stack = CurrentThreadUi().modalStack;
    return stack.empty() ? nullptr : stack.back();
}

std::vector<HWND> ModalDialogsOfAllThreads() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return InnermostModalDialogs();
}

int ModalDialogTemplateId(HWND dialog) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(dialog);
    return w ? w->templateId : 0;
}

bool SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    return item && SetWindowText(item, text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    // Emptied first, so a missing item leaves an empty string rather than old contents.
    if (buffer && size > 0) buffer[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    return item ? GetWindowText(item, buffer, size) : 0;
}

std::string GetDlgItemTextString(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? GetWindowTextString(item) : std::string();
}

bool SetDlgItemInt(HWND dialog, int id, int value, bool isSigned) {
    char text[24];
    // The unsigned form prints the same bits: -1 becomes "4294967295".
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", value);
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return SetDlgItemText(dialog, id, text);
}

int GetDlgItemInt(HWND dialog, int id, bool* ok, bool isSigned) {
    std::string text = GetDlgItemTextString(dialog, id);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The number must reach the end of the text: "12" passes, while "12a" and an empty text fail,
    // as does "-5" when unsigned. A missing item reads as empty, so only `ok` tells a failure from
    // a real 0.
    bool good = !text.empty() && end && *end == 0 && (isSigned || value >= 0);
    if (ok) *ok = good;
    return good ? static_cast<int>(value) : 0;
}

// A missing item answers 0, which IsDlgButtonChecked therefore reports as unchecked.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

bool CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return false;
    SendMessage(item, BM_SETCHECK, check, 0);
    return true;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Ids in the range with no item are skipped. With 10 to 12 and checkId 11, items 10 and 12 are
// cleared; a checkId outside the range clears them all.
bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id)) SendMessage(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
}

}  // namespace plat
